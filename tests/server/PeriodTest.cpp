// A record is within a report's period by its date and time: from the first day's time to the
// last day's, every time of the days between, a record without a time on none of them.
#include "support/EngineFixtures.h"
#include "platform/core/Text.h"
#include "server/tables/HandIns.h"

#include <gtest/gtest.h>

#include <set>

using namespace his;
using namespace his::tables;

namespace period_test {

class PeriodTest : public test::EngineDbTest {
protected:
    // The base class runs first because the save below already goes through its db().
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        // Rows sit one second to either side of the bounds the cases use: 2 and 3 around 08:00:00
        // on the first day, 7 and 8 around 17:30:00 on the last. Rows 5, 10 and 11 have no time,
        // one on each day from 1 to 3 November, and belong in no expected set.
        const struct {
            qint64 id;
            const char* date;
            const char* time;   // nullptr: no time
        } lines[] = {{1, "20261031", "23:59:59"}, {2, "20261101", "07:59:59"}, {3, "20261101", "08:00:00"}, {4, "20261102", "00:00:00"},
                     {5, "20261102", nullptr},    {6, "20261102", "23:59:59"}, {7, "20261103", "17:30:00"}, {8, "20261103", "17:30:01"},
                     {9, "20261104", "00:00:00"}, {10, "20261101", nullptr},   {11, "20261103", nullptr}};
        // A null time pointer is bound as an empty db::Value, because building a string from it
        // would store a text and not a missing time.
        for (const auto& l : lines)
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, HJJE00, CZRQ00, CZSJ00) VALUES (1, :id, 500, 1, :rq, :sj)"),
                      {{S("id"), l.id}, {S("rq"), S(l.date)}, {S("sj"), l.time ? db::Value(S(l.time)) : db::Value()}});
        save.commit();
    }

    std::set<qint64> linesWithin(const HandIns::Period& p)
    {
        // The condition names its columns through the alias m, so the query has to use that alias
        // too. Text and parameters of the fragment belong together and are passed on as a pair.
        const Fragment w = HandIns::within(p, S("m.CZRQ00"), S("m.CZSJ00"), S("pt"));
        std::set<qint64> out;
        for (const db::Row& r : db().query(S("SELECT m.MXID00 FROM SF_FYMX00 m WHERE ") + w.sql, w.params))
            out.insert(r.integer(u"MXID00"));
        return out;
    }
};

TEST_F(PeriodTest, takesTheFirstAndLastDayFromTheirTimesAndEveryTimeBetween)
{
    // In the first case 3 and 7 lie exactly on the bounds and count, while 2 and 8 miss them by a
    // second. Rows 4 and 6 count although 00:00:00 is before 08:00:00 and 23:59:59 is after
    // 17:30:00, since the day between is taken whole. The last case runs backwards and gives an
    // empty set, not an error.
    const struct {
        HandIns::Period period;
        std::set<qint64> lines;
    } cases[] = {
        {{S("20261101"), S("08:00:00"), S("20261103"), S("17:30:00")}, {3, 4, 6, 7}},
        {{S("20261101"), S("00:00:00"), S("20261103"), S("23:59:59")}, {2, 3, 4, 6, 7, 8}},
        {{S("20261101"), S("07:59:59"), S("20261101"), S("08:00:00")}, {2, 3}},
        {{S("20261102"), S("00:00:00"), S("20261102"), S("23:59:59")}, {4, 6}},
        {{S("20261102"), S("00:00:01"), S("20261102"), S("23:59:58")}, {}},
        {{S("20261031"), S("23:59:59"), S("20261104"), S("00:00:00")}, {1, 2, 3, 4, 6, 7, 8, 9}},
        {{S("20261103"), S("00:00:00"), S("20261101"), S("23:59:59")}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesWithin(c.period), c.lines) << qPrintable(c.period.fromDate + u' ' + c.period.fromTime + u' ' + c.period.toDate + u' ' +
                                                               c.period.toTime);
}

} // namespace period_test
