// The patient fee statistic over the report month, each cell against the test's own sums of the
// stored lines: per patient, per patient and day and per patient and month, spread by invoice item
// and by accounting item, the account column and the total row; the filters; and the hand-over
// to settlement by fee class and by the operator's right.
#include "reports/engine/PatientFees.h"
#include "reports/engine/StatisticRun.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"
#include "support/ReportMonth.h"

#include <gtest/gtest.h>
#include <map>

namespace his::test {
namespace {

using reports::ReportInputs;
using Cells = std::map<QString, Money>;

// Compares the patient fee statistic with sums made independently from the stored lines of a
// generated month. Both sides are reduced to the same map of cells: expected adds up the lines,
// shown runs the statistic and collects its non-zero amounts, and a test holds one against the
// other for the same inputs. The bills map, filled once the month is built, links a line to its
// patient. A last test sets fee classes and rights itself and checks which patients and operators
// are let through to settlement.
class PatientFeesTest : public EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        month = ReportMonth::standard();
        month.build(db(), fixedClock);
        // The join supplies the patient's record number and name for each bill. Both are trimmed,
        // as shown trims the record number it reads, so that the keys of the two maps can match.
        for (const db::Row& r : db().query(S("SELECT b.DJH000, b.BRID00, b.JFLBID, p.BRBLH0, p.BRXM00 FROM SF_BRFY00 b "
                                             "JOIN BM_BRXXB0 p ON p.BRID00 = b.BRID00")))
            bills[r.integer(u"DJH000")] = {r.str(u"BRBLH0").trimmed(), r.str(u"BRXM00").trimmed(), r.integer(u"JFLBID")};
    }
    // Covers the whole of November 2026 to its last second, with no filter set. Mode 0 gives a row
    // per patient, 1 per patient and day, 2 per patient and month; level 0 spreads by invoice item
    // and 1 by accounting item.
    static ReportInputs inputs(const QString& mode, const QString& level)
    {
        ReportInputs in;
        in.fromDate = QDate(2026, 11, 1);
        in.toDate = QDate(2026, 11, 30);
        in.fromTime = QTime(0, 0);
        in.toTime = QTime(23, 59, 59);
        for (const auto& [k, v] : {std::pair{"edZFLBMC", "0"}, {"edYBLB00", "-1"}, {"edYYJC00", "0"}})
            in.values.insert(S(k), S(v));
        in.values.insert(S("rbBR00"), mode);
        in.values.insert(S("edJBMC00"), level);
        return in;
    }
    // The test's own cells: "record|when|column" for every non-zero sum, the total row as "合计".
    Cells expected(const ReportInputs& in, const std::function<bool(const ReportMonth::Line&)>& keep = {})
    {
        Cells c;
        const QString mode = in.value(S("rbBR00"));
        for (const ReportMonth::Line& l : ReportMonth::lines(db())) {
            if (keep && !keep(l))
                continue;
            // at throws for a bill that SetUp did not find together with its patient, so such a
            // line cannot slip out of the sums unnoticed.
            const Bill& b = bills.at(l.bill);
            // A line dated 20261105 gets the key part "20261105" by day, "202611" by month and an
            // empty one per patient.
            const QString when = mode == u"1" ? l.date : mode == u"2" ? l.date.left(6) : QString();
            const QString code = in.value(S("edJBMC00")) == u"1" ? l.accountingCode.left(2) : l.invoiceCode;
            // Each line is added twice, to its patient's row and to the total row, whose date part
            // stays empty in all modes.
            for (const QString& who : {b.record + u'|' + when, S("合计|")}) {
                c[who + S("|XMHJ00")] += l.total;
                c[who + S("|GHKS99")] += l.charged;
                // Codes outside 1 to 30, and texts that are no number (toInt gives 0), have no
                // item column; such a line still counts in XMHJ00 and GHKS99.
                if (code.toInt() >= 1 && code.toInt() <= 30)
                    c[who + S("|GHKS") + code] += l.total;
            }
        }
        // Adding creates a cell even when its sum comes to zero, while shown leaves zero cells
        // out; the maps would differ without this step.
        std::erase_if(c, [](const auto& e) { return e.second.isZero(); });
        return c;
    }
    Cells shown(const ReportInputs& in)
    {
        reports::StatisticRun run(db(), reports::patientFees());
        const reports::StatisticResult r = run.run(in);
        EXPECT_TRUE(r.ok) << r.message.toStdString() << r.detail.toStdString();
        Cells c;
        for (const db::Row& row : r.rows) {
            const QString who = row.str(u"BRBLH0").trimmed() + u'|' + row.str(u"GHRQ00").trimmed();
            for (const QString& column : r.rows.columns())
                if ((column == u"XMHJ00" || column.startsWith(S("GHKS"))) && !row.money(column).isZero())
                    c[who + u'|' + column] = row.money(column);
        }
        // A filter may leave no rows, and then there is no total row to look for.
        if (!r.rows.empty()) {
            EXPECT_EQ(r.rows[r.rows.size() - 1].str(u"BRBLH0"), u"合计") << "the total row last";
        }
        return c;
    }
    // SetUp fills this by position, so the order of the members matters.
    struct Bill {
        QString record, name;
        qint64 accountClass;
    };
    ReportMonth month;
    // Keyed by bill number and therefore sorted, so begin() in the tests is the bill with the
    // lowest number.
    std::map<qint64, Bill> bills;
};

TEST_F(PatientFeesTest, PerPatientDayAndMonthInBothSpreads)
{
    for (const char* mode : {"0", "1", "2"})
        for (const char* level : {"0", "1"}) {
            SCOPED_TRACE(std::string(mode) + "/" + level);
            const ReportInputs in = inputs(S(mode), S(level));
            const Cells e = expected(in);
            EXPECT_EQ(shown(in), e);
            // Two empty maps would also be equal, so this makes sure that there was something to
            // compare.
            EXPECT_GT(e.size(), 10u);
        }
}

TEST_F(PatientFeesTest, CaptionsNameTheItemsAndTheAccountColumn)
{
    reports::StatisticRun run(db(), reports::patientFees());
    // Mode 1 is needed for the date column, and level 1 makes the captions those of accounting
    // items.
    const reports::StatisticResult r = run.run(inputs(S("1"), S("1")));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.captions.value(S("99")), u"记账");
    EXPECT_EQ(r.captions.value(S("01")), u"西药");
    const std::vector<reports::ResultColumn> columns = reports::resultColumns(reports::patientFees(), r);
    for (const reports::ResultColumn& c : columns) {
        if (c.field == u"GHRQ00") {
            EXPECT_TRUE(c.visible && c.caption == u"日期");
        } else if (c.field == u"GHKS20") {
            EXPECT_FALSE(c.visible) << "an item column without an item is hidden";
        } else if (c.field == u"GHKS99") {
            EXPECT_TRUE(c.visible && c.caption == u"记账");
        }
    }
}

TEST_F(PatientFeesTest, FiltersNarrowTheLines)
{
    ReportInputs in = inputs(S("0"), S("0"));
    // The input is the account class plus one: 2 keeps class 1, 1 keeps class 0, and 0 filters
    // nothing.
    in.values.insert(S("edZFLBMC"), S("2"));
    EXPECT_EQ(shown(in), expected(in, [&](const ReportMonth::Line& l) { return l.accountClass == 1; }));
    in.values.insert(S("edZFLBMC"), S("1"));
    EXPECT_EQ(shown(in), expected(in, [&](const ReportMonth::Line& l) { return l.accountClass == 0; }));
    // The same inputs are used throughout, so each filter is cleared before the next one is tried
    // by itself.
    in.values.insert(S("edZFLBMC"), S("0"));
    in.values.insert(S(reports::PatientOperatorInput), ReportMonth::cashierName(ReportMonth::CashierB));
    EXPECT_EQ(shown(in), expected(in, [&](const ReportMonth::Line& l) { return l.cashierName == ReportMonth::cashierName(ReportMonth::CashierB); }));
    in.values.insert(S(reports::PatientOperatorInput), QString());
    const QString name = bills.begin()->second.name;
    // Dropping the first character shows that a part inside the name is enough to match, and the
    // added spaces show that the typed text is trimmed.
    in.values.insert(S(reports::PatientNameInput), u' ' + name.mid(1) + u' ');
    EXPECT_EQ(shown(in), expected(in, [&](const ReportMonth::Line& l) { return bills.at(l.bill).name.contains(name.mid(1)); }));
    in.values.insert(S(reports::PatientNameInput), S("%"));
    EXPECT_TRUE(shown(in).empty()) << "a typed % matches itself only";
}

TEST_F(PatientFeesTest, SettlementHandOverByFeeClassAndRight)
{
    const QString a = bills.begin()->second.record, b = std::next(bills.begin(), 3)->second.record;
    // Two bills may belong to one patient; the second update below would then overwrite the class
    // set by the first.
    ASSERT_NE(a, b);
    {
        db::SaveScope save(db());
        db().exec(S("UPDATE BM_BRXXB0 SET FBBH00 = 1 WHERE BRBLH0 = :a"), {{S("a"), a}});
        db().exec(S("UPDATE BM_BRXXB0 SET FBBH00 = 2 WHERE BRBLH0 = :b"), {{S("b"), b}});
        // The right runs through three rows: the module with its action, the group JS that holds
        // the module, and the user's membership in JS. Just CashierA is put into the group here.
        db().exec(S("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, BZ0000) VALUES ('4', '4FYJS0', 'Action_FY_FYREG', '1')"));
        db().exec(S("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', 'JS', '4FYJS0')"));
        db().exec(S("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (:id, 'JS')"), {{S("id"), ReportMonth::CashierA}});
        save.commit();
    }
    using Kind = reports::SettlementPatient::Kind;
    // A patient passes when the fee class equals cardless or stands in the list: a has class 1 and
    // passes by cardless 1, b has class 2 and needs the list "3, 2". A list that is not made of
    // plain numbers admits nobody, even if it begins with 2. The total row's caption and a blank
    // record number are no patient, whatever the list holds.
    const struct {
        QString record;
        qint64 cardless;
        const char* list;
        Kind kind;
    } cases[] = {{a, 1, "0", Kind::Found},          {b, 1, "0", Kind::NotAllowed},    {b, 1, "3, 2", Kind::Found},
                 {b, 1, "2) or (1=1", Kind::NotAllowed}, {u' ' + a + u' ', 1, "0", Kind::Found}, {S("合计"), 1, "1,2", Kind::None},
                 {S("  "), 1, "1,2", Kind::None},    {a, 0, "x", Kind::NotAllowed}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.record + u'/' + S(c.list)).toStdString());
        const reports::SettlementPatient p = reports::settlementPatient(db(), c.record, c.cardless, S(c.list));
        EXPECT_EQ(p.kind, c.kind);
        if (c.kind == Kind::Found) {
            // The record number is trimmed here as well, because one of the found cases passes it
            // with spaces around it.
            EXPECT_EQ(p.patientId, db().queryValue(S("SELECT BRID00 FROM BM_BRXXB0 WHERE BRBLH0 = :r"), {{S("r"), c.record.trimmed()}}).toInt());
        }
    }
    EXPECT_TRUE(reports::maySettle(db(), S("4"), ReportMonth::CashierA));
    EXPECT_FALSE(reports::maySettle(db(), S("4"), ReportMonth::CashierB));
}

} // namespace
} // namespace his::test
