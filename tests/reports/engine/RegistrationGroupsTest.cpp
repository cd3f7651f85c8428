// Registrations counted by a free grouping over a month: every group and the total row against the
// test's own counts; filters, a grouping of nothing, an empty period and a cancelled registration.
#include "platform/core/Text.h"
#include "reports/RegistrationMonth.h"
#include "reports/engine/RegistrationGroups.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <map>

namespace his::reports {
namespace {

using Reg = RegistrationMonth::Registration;

// Checks registrationGroups() against figures recomputed in memory from
// RegistrationMonth::registrations(), the same month that SetUp seeds into the database. A test
// takes the filter from month(), picks grouping columns with only(), reduces the returned rows
// with actual() and compares them through expectSame() with what expected() sums up. Both sides
// are maps from a group key to a Sum, so row order plays no part in that comparison. Tests on row
// layout, cancellation marks and refused columns read the result directly instead.
class RegistrationGroupsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        RegistrationMonth::seed(db());
    }
    static RegistrationGroupFilter month()
    {
        // The first four values are the period with both ends included; the four blanks are the
        // class, clerk, branch and cancellation mark, which filter nothing until a test sets them.
        return {S("20261101"), S("00:00:00"), S("20261130"), S("23:59:59"), {}, {}, {}, {}};
    }
    // Items come out in the order of the names passed in, not in the order of
    // registrationGroupItems(). A name missing from that list is dropped silently, so a misspelt
    // column leaves a smaller grouping rather than an error.
    static std::vector<RegistrationGroupItem> only(const QStringList& columns)
    {
        std::vector<RegistrationGroupItem> items;
        for (const QString& c : columns)
            for (RegistrationGroupItem i : registrationGroupItems())
                if (i.column == c) {
                    // The flag is set on the loop's own copy of the item.
                    i.selected = true;
                    items.push_back(i);
                }
        return items;
    }
    struct Sum {
        qint64 count = 0;
        Money fee;
    };
    // The valid registrations the filter keeps, summed by key.
    static std::map<QString, Sum> expected(const std::function<QString(const Reg&)>& key, const std::function<bool(const Reg&)>& keep)
    {
        std::map<QString, Sum> out;
        for (const Reg& r : RegistrationMonth::registrations())
            if (!r.cancelled && keep(r)) {
                // The first access to a key creates a zero Sum. A key whose registrations are all
                // cancelled or filtered out gets no entry, which matches actual() leaving out rows
                // that net to nothing.
                out[key(r)].count += 1;
                out[key(r)].fee += Money::fromFen(r.fen);
            }
        return out;
    }
    // The detail rows by key (rows netting to nothing left out) and the total row.
    static std::pair<std::map<QString, Sum>, Sum> actual(const RegistrationGroups& g, const std::function<QString(const db::Row&)>& key)
    {
        std::map<QString, Sum> out;
        Sum total;
        int totals = 0;
        for (const db::Row& r : g.rows) {
            // Null cells are read as zero because the sums of the total row are null when the
            // period holds no registration.
            const Sum s{r.isNull(u"SL0000") ? 0 : r.integer(u"SL0000"), r.isNull(u"GHJE00") ? Money() : r.money(u"GHJE00")};
            // The total row is known by its label, leading blank included, in the first field. It
            // is tested before the zero count, so a total of 0 is still taken as the total, and
            // its null grouping cells never reach key().
            if (r.str(g.fields.front()) == u" 合计") {
                total = s;
                ++totals;
                continue;
            }
            // A registration and its cancellation count +1 and -1, so a group holding just that
            // pair arrives with count 0. Its fee must then cancel out too.
            if (s.count == 0) {
                EXPECT_EQ(s.fee, Money()) << "a cancelled registration nets to nothing";
                continue;
            }
            // Assigned, not added: a group wrongly split over two rows keeps only the last part
            // instead of being summed back together unnoticed.
            out[key(r)] = s;
        }
        EXPECT_EQ(totals, 1);
        return {out, total};
    }
    static void expectSame(const std::map<QString, Sum>& want, const std::map<QString, Sum>& got, const Sum& total)
    {
        // Equal sizes plus each wanted key being present make the two key sets equal. A failed
        // ASSERT leaves only this function; the calling test carries on.
        ASSERT_EQ(want.size(), got.size());
        Sum all;
        for (const auto& [k, s] : want) {
            ASSERT_TRUE(got.count(k)) << k.toStdString();
            EXPECT_EQ(got.at(k).count, s.count) << k.toStdString();
            EXPECT_EQ(got.at(k).fee, s.fee) << k.toStdString();
            // The total row is held against the sum of the expected groups, not of the returned
            // ones, so an error in both the rows and the total can't cancel itself out.
            all.count += s.count;
            all.fee += s.fee;
        }
        EXPECT_EQ(total.count, all.count);
        EXPECT_EQ(total.fee, all.fee);
    }
};

TEST_F(RegistrationGroupsTest, TheFirstGroupingCountsEachDayDepartmentAndVisitKindWithOneTotalRow)
{
    // The items are passed on untouched, so the selection preset in registrationGroupItems()
    // decides the grouping: day, department and visit kind.
    std::vector<RegistrationGroupItem> items = registrationGroupItems();
    const RegistrationGroups g = registrationGroups(db(), items, month());
    EXPECT_EQ(g.fields, (QStringList{S("CZRQ00"), S("GHKSMC"), S("SFCZMC"), S("SL0000"), S("GHJE00")}));
    EXPECT_EQ(g.captions, (QStringList{S("挂号日期"), S("挂号科室"), S("病人类别"), S("数量"), S("挂号金额")}));
    const auto [got, total] = actual(g, [](const db::Row& r) { return r.str(u"CZRQ00") + u'|' + r.str(u"GHKSMC") + u'|' + r.str(u"SFCZMC"); });
    for (const db::Row& r : g.rows) {
        if (r.str(u"CZRQ00") == u" 合计") {
            // The total row carries its label in the first grouping column and null in the other
            // two.
            EXPECT_TRUE(r.isNull(u"GHKSMC") && r.isNull(u"SFCZMC"));
        }
    }
    expectSame(expected([](const Reg& r) { return r.date + u'|' + RegistrationMonth::deptName(r.dept) + u'|' + (r.firstVisit ? S("初诊") : S("复诊")); },
                        [](const Reg&) { return true; }),
               got, total);
}

TEST_F(RegistrationGroupsTest, EachAttributeGroupsOnItsOwnAndFiltersNarrowTheCount)
{
    // A case states one filter twice: filter sets it for the engine, keep picks the same
    // registrations from the test's own list. The two must agree.
    struct Case {
        const char* column;
        std::function<QString(const Reg&)> key;
        std::function<void(RegistrationGroupFilter&)> filter;
        std::function<bool(const Reg&)> keep;
    };
    const auto all = [](RegistrationGroupFilter&) {};
    const auto any = [](const Reg&) { return true; };
    const Case cases[] = {
        {"GHLBMC", [](const Reg& r) { return RegistrationMonth::className(r.regClass); }, all, any},
        {"JZYSXM", [](const Reg& r) { return RegistrationMonth::doctorName(r.doctor); }, all, any},
        {"GHYXM0", [](const Reg& r) { return r.clerk; }, all, any},
        {"FBMC00", [](const Reg& r) { return RegistrationMonth::feeClassName(r.feeClass); }, all, any},
        {"NLYDMC", [](const Reg& r) { return r.elderly ? S("是") : S("否"); }, all, any},
        {"GHKSMC", [](const Reg& r) { return RegistrationMonth::deptName(r.dept); },
         [](RegistrationGroupFilter& f) { f.registrationClass = S("挂号专家"); }, [](const Reg& r) { return r.regClass == 38; }},
        {"GHKSMC", [](const Reg& r) { return RegistrationMonth::deptName(r.dept); },
         [](RegistrationGroupFilter& f) { f.clerk = S("挂号员乙"); }, [](const Reg& r) { return r.clerk == u"挂号员乙"; }},
        // The registering department's branch, not the doctor's.
        {"JZYSXM", [](const Reg& r) { return RegistrationMonth::doctorName(r.doctor); },
         [](RegistrationGroupFilter& f) { f.branch = S("7802"); }, [](const Reg& r) { return r.dept == RegistrationMonth::DeptSouth; }},
        // Blank texts and the first branch entry ("0") are no filter.
        {"GHLBMC", [](const Reg& r) { return RegistrationMonth::className(r.regClass); },
         [](RegistrationGroupFilter& f) {
             f.registrationClass = S("  ");
             f.clerk = S(" ");
             f.branch = S("0");
         },
         any},
        // The period ends at the second it names, both ends included.
        {"CZRQ00", [](const Reg& r) { return r.date; },
         [](RegistrationGroupFilter& f) {
             // Date and time bound the period as one moment, not as a daily window: November 4th
             // at 15:00:00 is inside although it is later than 10:05:00. Comparing the joined
             // texts works because both parts have a fixed width.
             f.fromDate = S("20261103");
             f.fromTime = S("07:00:00");
             f.toDate = S("20261105");
             f.toTime = S("10:05:00");
         },
         [](const Reg& r) { return r.date + r.time >= S("2026110307:00:00") && r.date + r.time <= S("2026110510:05:00"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Each case starts from a fresh month(), so no filter carries over from the case before.
        RegistrationGroupFilter f = month();
        c.filter(f);
        const RegistrationGroups g = registrationGroups(db(), only({S(c.column)}), f);
        const auto [got, total] = actual(g, [&](const db::Row& r) { return r.str(S(c.column)); });
        expectSame(expected(c.key, c.keep), got, total);
    }
}

TEST_F(RegistrationGroupsTest, AGroupingOfNothingGivesTwoEqualTotalsAndAnEmptyPeriodOnlyTheTotalRow)
{
    const RegistrationGroups g = registrationGroups(db(), only({}), month());
    // With no grouping column there is no label to find the total row by, so both rows are read by
    // position and actual() is not used.
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_EQ(g.rows[0].integer(u"SL0000"), g.rows[1].integer(u"SL0000"));
    EXPECT_EQ(g.rows[0].money(u"GHJE00"), g.rows[1].money(u"GHJE00"));

    RegistrationGroupFilter none = month();
    none.fromDate = none.toDate = S("20261201");
    for (const QStringList& columns : {QStringList{}, QStringList{S("GHKSMC"), S("CZRQ00")}}) {
        const RegistrationGroups e = registrationGroups(db(), only(columns), none);
        ASSERT_EQ(e.rows.size(), 1u);
        // An empty period gives null sums, not zeros.
        EXPECT_TRUE(e.rows[0].isNull(u"SL0000"));
        EXPECT_TRUE(e.rows[0].isNull(u"GHJE00"));
        if (!columns.isEmpty()) {
            EXPECT_EQ(e.rows[0].str(u"GHKSMC"), S(" 合计")) << "the first grouping column of the list order";
            EXPECT_TRUE(e.rows[0].isNull(u"CZRQ00"));
        }
    }
}

TEST_F(RegistrationGroupsTest, ACancelledRegistrationIsCountedByNoGroup)
{
    // The first cancelled registration of the month, cancelled on its own day.
    const std::vector<Reg> regs = RegistrationMonth::registrations();
    const auto cancelled = std::find_if(regs.begin(), regs.end(), [](const Reg& r) { return r.cancelled; });
    // The iterator is dereferenced below and inside the last lambda, so the test stops here if the
    // month has no cancelled registration.
    ASSERT_NE(cancelled, regs.end());
    RegistrationGroupFilter day = month();
    day.fromDate = day.toDate = cancelled->date;
    const RegistrationGroups g = registrationGroups(db(), only({S("GHKSMC")}), day);
    const auto [got, total] = actual(g, [](const db::Row& r) { return r.str(u"GHKSMC"); });
    expectSame(expected([](const Reg& r) { return RegistrationMonth::deptName(r.dept); },
                        [&](const Reg& r) { return r.date == cancelled->date; }),
               got, total);
}

TEST_F(RegistrationGroupsTest, TheCancellationMarkTellsRegistrationsFromTheirCancellations)
{
    // A cancellation is a row of its own with a negative count, and the registration it cancels
    // stays under 正常. With 10 registrations of which 2 are cancelled, the marks give 10 and -2,
    // and the total row 8.
    qint64 registered = 0, cancelled = 0;
    for (const Reg& r : RegistrationMonth::registrations()) {
        ++registered;
        cancelled += r.cancelled ? 1 : 0;
    }
    ASSERT_GT(cancelled, 0);
    const RegistrationGroups g = registrationGroups(db(), only({S("BZ0000")}), month());
    std::map<QString, qint64> got;
    for (const db::Row& r : g.rows)
        got[r.str(u"BZ0000")] = r.integer(u"SL0000");
    EXPECT_EQ(got, (std::map<QString, qint64>{{S(" 合计"), registered - cancelled}, {S("正常"), registered}, {S("已冲销"), -cancelled}}));
    // The filter "已冲销" keeps the cancellations alone.
    RegistrationGroupFilter f = month();
    // Without their registrations to offset them, the cancellations show as a negative count, and
    // the first row must hold the whole of it.
    f.cancelMark = S("已冲销");
    const RegistrationGroups cancellations = registrationGroups(db(), only({S("GHKSMC")}), f);
    EXPECT_EQ(cancellations.rows.first().integer(u"SL0000"), -cancelled);
}

TEST_F(RegistrationGroupsTest, OnlyTheListedAttributesAreColumns)
{
    // This item is built by hand rather than taken from registrationGroupItems();
    // registrationGroups() has to check the column text itself and throw.
    RegistrationGroupItem bad{S("x"), S("GHKSMC; DELETE FROM SF_BRXXB0"), S("x"), true};
    EXPECT_THROW(registrationGroups(db(), {bad}, month()), std::invalid_argument);
}

} // namespace
} // namespace his::reports
