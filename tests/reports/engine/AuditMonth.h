/*
 * Builds the standard report month in the test database and then adds the audited changes on top,
 * in one save. SetUp picks one settled and one unsettled line, and for each it writes a new bill
 * with changeBill and a reversing line with negate. The picked rows stay in the fixture, so a test
 * can trace a change back to its source. Tests then build their inputs with period and execute a
 * report description through run.
 */
#pragma once

// The report month with the changes the audits list: a discount, a refund of a settled bill made
// later, a correction of an unsettled bill, a line whose amount is 0 but which was paid, and two
// contracted units with members. Every test sums the stored rows itself.
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "reports/engine/ReportDescription.h"
#include "reports/engine/StatisticRun.h"
#include "support/EngineFixtures.h"
#include "support/ReportMonth.h"

#include <gtest/gtest.h>

namespace his::test {

class AuditMonthTest : public EngineDbTest {
protected:
    // These bill numbers are fixed so that tests can look the two change bills up directly.
    static constexpr qint64 RefundBill = 900001, CorrectionBill = 900002;
    void SetUp() override
    {
        EngineDbTest::SetUp();
        month = ReportMonth::standard();
        // The month must be stored before the steps below, which update, select and copy its rows.
        month.build(db(), fixedClock);
        db::SaveScope save(db());
        // A discount on the first line of visit 3's bill.
        db().exec(S("UPDATE SF_FYMX00 SET JMBZ00 = '2', JMJE00 = 1.5, JMSHR0 = '赵财务', JMYY00 = '职工优惠', JMRQ00 = CZRQ00 "
                    "WHERE MXID00 = (SELECT MIN(m.MXID00) FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
                    "WHERE b.MZID00 = 3)"));
        // JZDH00 other than 0 marks the settled bill. The ordering makes the pick repeatable: the
        // lowest bill, then its lowest line. The month must contain such a line, because first()
        // is taken without a check.
        settled = db().query(S("SELECT b.DJH000, b.BRID00, b.JZDH00, m.MXID00, m.XMBH00, m.HJJE00 FROM SF_BRFY00 b JOIN SF_FYMX00 m "
                               "ON m.DJH000 = b.DJH000 WHERE b.JZDH00 <> 0 ORDER BY b.DJH000, m.MXID00 LIMIT 1"))
                      .first();
        // Read before the change bills are added, because changeBill writes JZDH00 as 0 and its
        // bills would match this condition too.
        open = db().query(S("SELECT b.DJH000, b.BRID00, m.MXID00, m.HJJE00 FROM SF_BRFY00 b JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 "
                            "WHERE b.JZDH00 = 0 ORDER BY b.DJH000, m.MXID00 LIMIT 1"))
                   .first();
        changeBill(RefundBill, settled.integer(u"DJH000"), "20261115", "10:00:00");
        negate(RefundBill, settled, "20261115", "10:00:00", 990001);
        changeBill(CorrectionBill, open.integer(u"DJH000"), "20261122", "11:00:00");
        negate(CorrectionBill, open, "20261122", "11:00:00", 990002);
        // A paid line whose amount was left 0.
        db().exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, "
                    "KDKS00, ZXKS00, CXBZ00, CZRQ00, CZSJ00) SELECT DJH000, 990003, XMBH00, XMMC00, XMDW00, XMDJ00, 1, 0, 2, 1, 0, "
                    "KDKS00, ZXKS00, 'Z', '20261112', '12:00:00' FROM SF_FYMX00 WHERE MXID00 = :id"),
                  {{S("id"), settled.integer(u"MXID00")}});
        save.commit();
    }
    // Copies the patient, visit and fee class of the source bill and keeps its number in CXDJH0,
    // which links the change to what it changes.
    void changeBill(qint64 bill, qint64 from, const char* date, const char* time)
    {
        // The four header amounts are stored as 0 and negate does not update them, so the value of
        // a change is found in its line alone.
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, "
                    "GFJE00, CXDJH0, CXPJR0, CZYXM0, CZY000, CZRQ00, CZSJ00) SELECT :djh, 0, JFLBID, MZH000, MZID00, BRID00, XM0000, "
                    "BRFB00, 0, 0, 0, 0, DJH000, '赵财务', '李收费', 12, :rq, :sj FROM SF_BRFY00 WHERE DJH000 = :from"),
                  {{S("djh"), bill}, {S("rq"), S(date)}, {S("sj"), S(time)}, {S("from"), from}});
    }
    // Only the line's MXID00 is used; everything else is copied from the stored row.
    void negate(qint64 bill, const db::Row& line, const char* date, const char* time, qint64 id)
    {
        // Quantity and amounts change sign while the unit price stays. A line of 2 at 10 becomes
        // -2 at 10 with -20, so the pair adds up to zero. CXMXID points back to the original line.
        db().exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, "
                    "KDKS00, KDYS00, ZXKS00, CXBZ00, CZRQ00, CZSJ00, CXMXID) SELECT :djh, :id, XMBH00, XMMC00, XMDW00, XMDJ00, -XMSL00, "
                    "-HJJE00, -ZFJE00, -JZJE00, -GFJE00, KDKS00, KDYS00, ZXKS00, 'C', :rq, :sj, MXID00 FROM SF_FYMX00 WHERE MXID00 = :mx"),
                  {{S("djh"), bill}, {S("id"), id}, {S("rq"), S(date)}, {S("sj"), S(time)}, {S("mx"), line.integer(u"MXID00")}});
        // The original keeps its amounts and is only marked 'T'; the reversing line carries 'C'.
        db().exec(S("UPDATE SF_FYMX00 SET CXBZ00 = 'T' WHERE MXID00 = :mx"), {{S("mx"), line.integer(u"MXID00")}});
    }
    // Without times the period covers whole days, from 00:00:00 on the first to 23:59:59 on the
    // last.
    static reports::ReportInputs period(QDate from, QDate to, QTime fromTime = QTime(0, 0), QTime toTime = QTime(23, 59, 59))
    {
        reports::ReportInputs in;
        in.fromDate = from;
        in.toDate = to;
        in.fromTime = fromTime;
        in.toTime = toTime;
        return in;
    }
    reports::StatisticResult run(const reports::ReportDescription& d, const reports::ReportInputs& in)
    {
        reports::StatisticRun r(db(), d);
        reports::StatisticResult out = r.run(in);
        // A non-fatal check, because GoogleTest's fatal assertions cannot be used in a function
        // that returns a value. The test goes on with the result even after a failure.
        EXPECT_TRUE(out.ok) << out.message.toStdString() << " " << out.detail.toStdString();
        return out;
    }

    ReportMonth month;
    db::Row settled, open;
};

} // namespace his::test
