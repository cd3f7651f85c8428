// The special patient groups, the settled fees, the settlement query, the deposit audit, the
// health-care fees, the in-house preparations and the fee control table, run through the report
// frame over the report month: every cell against the test's own sum of the stored lines.
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "reports/engine/PatientGroupReports.h"
#include "reports/engine/StatisticRun.h"
#include "support/EngineFixtures.h"
#include "support/ReportMonth.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>

namespace his::reports {
namespace {

using test::ReportMonth;
using Line = ReportMonth::Line;
using Cells = std::map<QString, Money>;   // field -> amount, zero cells left out

// An inclusive span whose ends are fixed-width strings, yyyyMMdd and HH:mm:ss. Because of the
// fixed width, comparing text gives the same order as comparing moments, so both formats must keep
// their leading zeros.
struct Period {
    const char *fromDate, *fromTime, *toDate, *toTime;
    bool holds(const QString& date, const QString& time) const
    {
        // Joining date and time makes one sortable key. For Cut, a line at 2026110100:00:00 falls
        // one second before the start and is left out, while 2026110523:59:59 equals the end and
        // is kept. An empty date sorts before the start date and is rejected.
        return date >= S(fromDate) && date <= S(toDate) && date + time >= S(fromDate) + S(fromTime) && date + time <= S(toDate) + S(toTime);
    }
};
const Period Month{"20261101", "00:00:00", "20261130", "23:59:59"};
// Through two days' edges: a charge at 00:00:00 on the 1st and ones at 23:59:59.
const Period Cut{"20261101", "00:00:01", "20261105", "23:59:59"};

// Gives the field name of a numbered cell, padded to two digits: 7 becomes SFXM07 and 35 becomes
// SFXM35. The tests' cell maps are keyed by these names, so the padding has to match the reports'
// own field names.
QString column(int n)
{
    return QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Builds one standard month of charges for each test and keeps its stored lines in memory. A test
// runs a report through run(), turns the rows into cell maps with cellsOf(), and compares them
// with maps added up in C++ from those lines, so that the report's SQL and the expected sums are
// worked out independently.
class PatientGroupReportsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        month = ReportMonth::standard();
        month.build(db(), fixedClock);
        db::SaveScope save(db());
        // The public fee class makes the retired cadres, the staff dependants and the charity
        // patients; the self-paying one the foreign-affairs patients.
        db().exec(S("INSERT INTO BM_TSRQFB (TSRQ00, FBBH00) VALUES ('LX', 2), ('ZG', 2), ('CS', 2), ('WS', 1)"));
        save.commit();
        // Read back from the database after the month is built, so the expected sums rest on what
        // was stored and not on what the builder meant to store.
        lines = ReportMonth::lines(db());
        // Guards against comparisons that would agree because both sides are nearly empty. A fatal
        // failure in SetUp also keeps the test body from running.
        ASSERT_GT(lines.size(), 40u);
    }

    // Turns a Period into the inputs of the report frame. The control settings travel in two
    // separate maps, values and texts, and a test has to put each control into the map its report
    // reads.
    static ReportInputs inputs(const Period& p, QHash<QString, QString> values = {}, QHash<QString, QString> texts = {})
    {
        ReportInputs in;
        in.fromDate = QDate::fromString(S(p.fromDate), S("yyyyMMdd"));
        in.toDate = QDate::fromString(S(p.toDate), S("yyyyMMdd"));
        in.fromTime = QTime::fromString(S(p.fromTime), S("HH:mm:ss"));
        in.toTime = QTime::fromString(S(p.toTime), S("HH:mm:ss"));
        in.values = std::move(values);
        in.texts = std::move(texts);
        return in;
    }

    // Each call makes a new StatisticRun, so no state passes from one run to the next. A failed
    // run that carries a message is recorded here with its detail; one that failed without a
    // message passes this check, which is why several tests assert ok themselves.
    StatisticResult run(const ReportDescription& d, const ReportInputs& in)
    {
        StatisticRun r(db(), d);
        StatisticResult result = r.run(in);
        EXPECT_TRUE(result.ok || result.message.isEmpty()) << result.message.toStdString() << result.detail.toStdString();
        return result;
    }

    // The row's non-zero numbered cells and XMHJ00.
    static Cells cellsOf(const db::Row& r, const QStringList& fields)
    {
        // A field that the result lacks and a field holding zero are both left out and so compare
        // as equal. The expected maps have to drop their zero cells in the same way.
        Cells c;
        for (const QString& f : fields)
            if (r.has(f) && !r.money(f).isZero())
                c[f] = r.money(f);
        return c;
    }

    // The lines of the fee class in the period per patient, by column (the column of a line from
    // `columnOf`, 0: none), with XMHJ00.
    std::map<qint64, Cells> expected(qint64 feeClass, const Period& p, const std::function<int(const Line&)>& columnOf) const
    {
        // Keyed by patient, with -1 for the sum over the whole group. No patient may therefore
        // have the number -1.
        std::map<qint64, Cells> out;
        for (const Line& l : lines) {
            if (l.feeClass != feeClass || !p.holds(l.date, l.time))
                continue;
            // Adds the line twice, once to its patient and once to the group, so the totals row is
            // checked against the lines themselves and not against the report's own rows.
            for (const qint64 key : {l.patient, qint64(-1)}) {
                out[key][S("XMHJ00")] += l.total;
                // A line without a column still counts in XMHJ00, so the total of a row may be
                // larger than the sum of its numbered cells.
                if (const int n = columnOf(l))
                    out[key][column(n)] += l.total;
            }
        }
        // Charges and refunds can cancel out to zero, and cellsOf() leaves such cells out. Only
        // the cell is dropped: the patient's key stays with an empty map, so the report is still
        // expected to show a row for that patient.
        for (auto& [key, cells] : out)
            std::erase_if(cells, [](const auto& e) { return e.second.isZero(); });
        return out;
    }

    // The group reports are matched by patient name, so the patients of one group need different
    // names; two with the same name would fall into one map entry.
    QString nameOf(qint64 patient)
    {
        return db().queryValue(S("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = :id"), {{S("id"), patient}}).toString();
    }

    // The month's description and, below it, the snapshot of its lines taken at the end of SetUp.
    // Rows that a test inserts afterwards are not in the snapshot, so such a test works out its
    // expected figures on its own.
    ReportMonth month;
    std::vector<Line> lines;
};

// XMHJ00 and SFXM01 to the last (and one more column, when given).
QStringList numberedFields(int last, int more = 0)
{
    // For example numberedFields(20, 80) gives XMHJ00, SFXM01 to SFXM20 and then SFXM80, 22 names
    // in all. With more left at 0 the list ends at the last regular column.
    QStringList out{S("XMHJ00")};
    for (int n = 1; n <= last; ++n)
        out << column(n);
    if (more)
        out << column(more);
    return out;
}

// Runs three descriptions over both periods. Comparing whole maps means that a row too many fails
// just as a missing row or a wrong amount does.
TEST_F(PatientGroupReportsTest, EachGroupSumsItsPatientsLinesByInvoiceItem)
{
    struct Case {
        const ReportDescription& d;
        qint64 feeClass;
        const char* totalName;   // the totals row's name; none: no totals row
        // Also decides about the extra column: the value 20 means that SFXM80 is checked as well,
        // while 35 means there is none.
        int lastColumn;
    } cases[] = {{charityPatients(), 2, nullptr, 35}, {retiredCadres(), 2, "合  计", 20}, {foreignAffairs(), 1, "合  计", 20}};
    for (const Case& c : cases)
        for (const Period& p : {Month, Cut}) {
            SCOPED_TRACE(c.d.caption.toStdString() + " " + p.fromTime);
            const StatisticResult r = run(c.d, inputs(p));
            ASSERT_TRUE(r.ok);
            // With 20 columns, an item with code 15 goes to SFXM15 and one with code 80 to SFXM80,
            // but code 33 counts in XMHJ00 alone. A code that is no number converts to 0, which
            // expected() takes as no column.
            const auto want = expected(c.feeClass, p, [&](const Line& l) {
                const int n = l.invoiceCode.toInt();
                return n <= c.lastColumn || (c.lastColumn == 20 && n == 80) ? n : 0;
            });
            const QStringList fields = numberedFields(c.lastColumn, c.lastColumn == 20 ? 80 : 0);
            // Both maps are keyed by the name shown in the row, which lets the totals row be
            // compared in the same map under its caption.
            std::map<QString, Cells> got, wanted;
            for (const db::Row& row : r.rows)
                got[row.str(u"BRXM00")] = cellsOf(row, fields);
            // The key -1 has no patient name to look up; it is entered below under the totals
            // caption, and only for reports that have such a row. For the charity list a totals
            // row would show up as an unexpected name.
            for (const auto& [patient, cells] : want)
                if (patient != -1)
                    wanted[nameOf(patient)] = cells;
            if (c.totalName) {
                // The totals row is expected even when the group has no lines in the period, then
                // with all its cells zero.
                wanted[S(c.totalName)] = want.count(-1) ? want.at(-1) : Cells();
                // The totals row comes first.
                EXPECT_EQ(r.rows.first().str(u"BRXM00"), S(c.totalName));
            }
            EXPECT_EQ(got, wanted);
        }
}

TEST_F(PatientGroupReportsTest, TheCharityListNumbersItsRowsAndLeavesTheHandwrittenColumnsBlank)
{
    const StatisticResult r = run(charityPatients(), inputs(Month));
    // Without rows the loop below would check nothing and still pass.
    ASSERT_FALSE(r.empty());
    for (int i = 0; i < r.rows.size(); ++i) {
        EXPECT_EQ(r.rows[i].integer(u"XH0000"), i + 1);
        // Trimmed because a blank cell may hold spaces; what counts is that nothing readable is
        // printed there.
        EXPECT_EQ(r.rows[i].str(u"CSYSK0").trimmed(), QString());
        EXPECT_EQ(r.rows[i].str(u"BZ0000").trimmed(), QString());
    }
    const std::vector<ResultColumn> columns = resultColumns(charityPatients(), r);
    for (const ResultColumn& c : columns) {
        // These two columns are empty in the rows above and must nevertheless stay visible, since
        // they are there to be filled in by hand.
        if (c.field == u"CSYSK0" || c.field == u"BZ0000") {
            EXPECT_TRUE(c.visible);
        }
        // Slots without an invoice item are hidden.
        if (c.field.startsWith(S("SFXM"))) {
            // mid(4) cuts the prefix off, so SFXM07 looks up the code '07'. The digits are bound
            // as text with their leading zero, as column() writes them, and the slot must be
            // visible exactly when an invoice item has that code.
            EXPECT_EQ(c.visible, db().queryValue(S("SELECT COUNT(*) FROM BM_FPXM00 WHERE BH0000 = :n"), {{S("n"), c.field.mid(4)}}).toInt() > 0)
                << c.field.toStdString();
        }
    }
}

// Runs the same report before and after a single assignment is stored. The doctor column is
// expected to be missing altogether at first, not merely empty.
TEST_F(PatientGroupReportsTest, TheTwinsShowTheDoctorInChargeOnlyWhileOneIsAssigned)
{
    const auto doctorColumn = [&] {
        const StatisticResult r = run(retiredCadres(), inputs(Month));
        return r.rows.columns().contains(S("ZWXM00"), Qt::CaseInsensitive);
    };
    EXPECT_FALSE(doctorColumn());
    // Fee class 2 is the class that SetUp gives to this group, so the patient found here is one
    // the report selects by fee class.
    const qint64 patient = std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.feeClass == 2; })->patient;
    const qint64 doctor = db().queryValue(S("SELECT MIN(YGBH00) FROM BM_YGBM00")).toInt();
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO SF_LXFZYS (BRID00, YGBH00, QYBZ00) VALUES (:b, :y, '1')"), {{S("b"), patient}, {S("y"), doctor}});
        save.commit();
    }
    const StatisticResult r = run(retiredCadres(), inputs(Month));
    // The presence of the column is settled first, since the loop reads it from each row.
    ASSERT_TRUE(r.rows.columns().contains(S("ZWXM00"), Qt::CaseInsensitive));
    const QString doctorName = db().queryValue(S("SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :y"), {{S("y"), doctor}}).toString();
    // Just the assigned patient's row may name the doctor. The other patients and the totals row,
    // whose caption is not this patient's name, must have an empty cell.
    for (const db::Row& row : r.rows)
        EXPECT_EQ(row.str(u"ZWXM00"), row.str(u"BRXM00") == nameOf(patient) ? doctorName : QString()) << row.str(u"BRXM00").toStdString();
}

// Covers both ways of spreading the amounts over columns, and the second one again narrowed to one
// accounting item. The last three columns do not depend on the spread: self-paid amount, charged
// amount and number of invoices.
TEST_F(PatientGroupReportsTest, StaffDependantsSpreadByInvoiceOrAccountingItemWithTheirParts)
{
    // Builds the text of the item box in the form name(code). The bare code is fetched separately
    // with the same ordering, so both belong to the same item.
    const QString firstItem = db().queryValue(S("SELECT TRIM(XMMC00) || '(' || TRIM(BH0000) || ')' FROM BM_PARAMS ORDER BY BH0000 LIMIT 1")).toString();
    const QString firstCode = db().queryValue(S("SELECT TRIM(BH0000) FROM BM_PARAMS ORDER BY BH0000 LIMIT 1")).toString();
    // Maps settlements to their invoice numbers. Settlements without a positive number are not in
    // the map and so add nothing to the invoice count.
    std::map<qint64, qint64> invoiceOf;
    for (const db::Row& r : db().query(S("SELECT JZDH00, PJH000 FROM SF_JZB000 WHERE COALESCE(PJH000, 0) > 0")))
        invoiceOf[r.integer(u"JZDH00")] = r.integer(u"PJH000");
    // Maps an accounting code to its serial, which is the number of its column under spread 1. The
    // codes are trimmed here so that they can be compared with those of the lines.
    std::map<QString, int> serialOf;
    for (const db::Row& r : db().query(S("SELECT TRIM(BH0000) AS BH, XLH000 FROM BM_PARAMS")))
        serialOf[r.str(u"BH")] = r.str(u"XLH000").trimmed().toInt();
    // One setting of the report together with the test's own rule for it: columnOf places a line
    // in a column and keeps decides whether the line counts at all. Under spread 0 codes above 77
    // get no column, because 78 to 80 are taken by the fixed figures. The third case keeps lines
    // whose accounting code begins with the chosen code, so lower items are included.
    struct Case {
        const char* spread;
        QString item;
        std::function<int(const Line&)> columnOf;
        std::function<bool(const Line&)> keeps;
    } cases[] = {
        {"0", QString(), [](const Line& l) { return l.invoiceCode.toInt() <= 77 ? l.invoiceCode.toInt() : 0; }, [](const Line&) { return true; }},
        {"1", QString(), [&](const Line& l) { return serialOf.count(l.accountingCode) ? serialOf[l.accountingCode] : 0; },
         [](const Line&) { return true; }},
        {"1", firstItem, [&](const Line& l) { return serialOf.count(l.accountingCode) ? serialOf[l.accountingCode] : 0; },
         [&](const Line& l) { return l.accountingCode.startsWith(firstCode); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spread) + " " + c.item.toStdString());
        const StatisticResult r =
            run(staffDependants(), inputs(Month, {{S("ckFPXM"), S(c.spread)}}, {{S("edHSXM00"), c.item}, {S("edCZY000"), QString()}}));
        ASSERT_TRUE(r.ok);
        std::map<qint64, Cells> want;
        // A set, because an invoice that covers several settlements counts once. The totals key
        // gathers its own set, so an invoice shared by two patients would count once for each of
        // them but only once in the total.
        std::map<qint64, std::set<qint64>> invoices;
        for (const Line& l : lines) {
            if (l.feeClass != 2 || !Month.holds(l.date, l.time) || !c.keeps(l))
                continue;
            // 9999999999 is the number that the totals row carries in BMBH00, in place of a
            // patient number.
            for (const qint64 key : {l.patient, qint64(9999999999LL)}) {
                want[key][S("XMHJ00")] += l.total;
                if (const int n = c.columnOf(l))
                    want[key][column(n)] += l.total;
                want[key][S("SFXM78")] += l.selfPaid;
                want[key][S("SFXM79")] += l.charged;
                if (invoiceOf.count(l.settlement))
                    invoices[key].insert(invoiceOf[l.settlement]);
            }
        }
        for (auto& [key, cells] : want) {
            // The count is held as a Money value because cellsOf() reads each cell as money: three
            // invoices become 3.00. It has to be set before the zero cells are erased, so that a
            // patient without invoices has no SFXM80 entry.
            cells[S("SFXM80")] = Money::fromYuan(qint64(invoices[key].size()));
            std::erase_if(cells, [](const auto& e) { return e.second.isZero(); });
        }
        // The report shows its totals row even when no line passes the filter, so the expected map
        // needs the key with empty cells.
        if (!want.count(9999999999LL))
            want[9999999999LL] = {};
        std::map<qint64, Cells> got;
        for (const db::Row& row : r.rows)
            got[row.integer(u"BMBH00")] = cellsOf(row, numberedFields(80));
        EXPECT_EQ(got, want);
        // The fixed captions stay; a chosen item leaves only its own and lower items captioned.
        for (const ResultColumn& col : resultColumns(staffDependants(), r)) {
            if (col.field == u"SFXM78") {
                EXPECT_EQ(col.caption, S("自付金额"));
            }
            if (col.field == u"SFXM80") {
                EXPECT_EQ(col.caption, S("发票张数"));
            }
            if (QLatin1String(c.spread) == QLatin1String("1") && col.field.startsWith(S("SFXM")) && col.field.mid(4).toInt() < 78) {
                // Goes back from column number to accounting code. A column whose number is no
                // item's serial finds nothing and is expected to be hidden.
                const auto code = std::find_if(serialOf.begin(), serialOf.end(), [&](const auto& e) { return e.second == col.field.mid(4).toInt(); });
                // With an item chosen, a column stays visible only if its code begins with the
                // chosen one; without a choice each column that belongs to an item is shown.
                const bool captioned = code != serialOf.end() && (c.item.isEmpty() || code->first.startsWith(firstCode));
                EXPECT_EQ(col.visible, captioned) << col.field.toStdString();
            }
        }
    }
}

// Here the time of the settlement decides whether a line falls in the period, not the time of the
// charge. A line charged on the 4th and settled on the 10th is outside Cut although its own date
// is inside.
TEST_F(PatientGroupReportsTest, TheSettledFeeReportSumsEachPatientsSettledBillsAndCountsThemWithoutTheTotalsRow)
{
    std::map<qint64, std::pair<QString, QString>> settledAt;
    for (const db::Row& r : db().query(S("SELECT JZDH00, JZRQ00, JZSJ00 FROM SF_JZB000")))
        settledAt[r.integer(u"JZDH00")] = {r.str(u"JZRQ00"), r.str(u"JZSJ00")};
    for (const Period& p : {Month, Cut}) {
        SCOPED_TRACE(p.fromTime);
        const StatisticResult r = run(settledFeeReport(), inputs(p, {{S("rbFPXM"), S("0")}, {S("EX_BRLB"), S("-1")}}));
        ASSERT_TRUE(r.ok);
        std::map<qint64, Cells> want;
        for (const Line& l : lines) {
            // Unsettled lines have settlement 0 and are skipped before the lookup. A number that
            // is not in the map would yield empty strings, which holds() rejects.
            if (!l.settlement || !p.holds(settledAt[l.settlement].first, settledAt[l.settlement].second))
                continue;
            for (const qint64 key : {l.patient, qint64(9999999999LL)}) {
                want[key][S("XMHJ00")] += l.total;
                // Codes outside 1 to 80, and text that converts to 0, have no column and count in
                // XMHJ00 only. There is no test of the fee class, so the lines of all patients are
                // summed.
                if (const int n = l.invoiceCode.toInt(); n >= 1 && n <= 80)
                    want[key][column(n)] += l.total;
            }
        }
        for (auto& [key, cells] : want)
            std::erase_if(cells, [](const auto& e) { return e.second.isZero(); });
        std::map<qint64, Cells> got;
        for (const db::Row& row : r.rows)
            got[row.integer(u"BMBH00")] = cellsOf(row, numberedFields(80));
        // Has to come before the head count below, which takes one off the size of the map for
        // this key.
        if (!want.count(9999999999LL))
            want[9999999999LL] = {};
        EXPECT_EQ(got, want);
        // In this report the totals row comes last, whereas the group reports put it first.
        EXPECT_EQ(r.rows[r.rows.size() - 1].integer(u"BMBH00"), 9999999999LL);
        // One entry of the map is the totals row, so with five entries the text must speak of four
        // people.
        EXPECT_EQ(settledPatientCount(r), S("合计人数:%1人").arg(want.size() - 1));
    }
    // A period without settlements: the totals row alone, and no patient counted.
    const StatisticResult none = run(settledFeeReport(), inputs({"20261201", "00:00:00", "20261201", "23:59:59"}, {{S("rbFPXM"), S("0")}}));
    EXPECT_EQ(none.rows.size(), 1);
    EXPECT_EQ(settledPatientCount(none), S("合计人数:0人"));
    // Column 96 is the drug share whatever the invoice items hold.
    for (const ResultColumn& c : resultColumns(settledFeeReport(), none))
        if (c.field == u"SFXM96") {
            EXPECT_EQ(c.caption, S("药品比例"));
        }
}

TEST_F(PatientGroupReportsTest, TheSettlementQueryListsThePeriodsSettlementsAndTheFirst24InvoiceItems)
{
    // Compares dates alone, which agrees with the report because Month runs from the first to the
    // last second of its days.
    const qint64 inMonth = db().queryValue(S("SELECT COUNT(*) FROM SF_JZB000 WHERE JZRQ00 BETWEEN '20261101' AND '20261130'")).toInt();
    ASSERT_GT(inMonth, 0);
    const StatisticResult all = run(settlementQuery(), inputs(Month, {{S("edBRFB"), QString()}}));
    EXPECT_EQ(qint64(all.rows.size()), inMonth);
    // The first fee class narrows the list; a typed operator is bound, not pasted.
    const StatisticResult self = run(settlementQuery(), inputs(Month, {{S("edBRFB"), S("1")}}, {{S("edCZY000"), S("x' OR '1'='1")}}));
    EXPECT_TRUE(self.empty());
    const qint64 settlement = all.rows.first().integer(u"JZDH00");
    {
        db::SaveScope save(db());
        // The settlement's existing items are removed first, so that the 26 rows stored next are
        // all it has and their positions are known.
        db().exec(S("DELETE FROM SF_JZMX00 WHERE JZDH00 = :jz"), {{S("jz"), settlement}});
        // Two more than the 24 that are returned, so the cut is really exercised. The amount
        // equals the item number, which makes a shifted item visible at once.
        for (int n = 1; n <= 26; ++n)
            db().exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) VALUES (:jz, :n, :mc, :je)"),
                      {{S("jz"), settlement}, {S("n"), n}, {S("mc"), S("项目%1").arg(n)}, {S("je"), Money::fromYuan(n)}});
        save.commit();
    }
    const auto cells = settlementInvoiceItems(db(), settlement);
    ASSERT_TRUE(cells.has_value());
    ASSERT_EQ(cells->size(), 24u);
    EXPECT_EQ(cells->at(0).row, 1);
    // Index 5 is the first cell of the second row, so a row holds five cells, with rows and
    // columns counted from 1.
    EXPECT_EQ(cells->at(5).row, 2);
    EXPECT_EQ(cells->at(5).column, 1);
    // The last cell is item 24, which shows that the items come in number order and that 25 and 26
    // are the ones dropped.
    EXPECT_EQ(cells->at(23).name, S("项目24"));
    EXPECT_EQ(cells->at(23).amount, S("24.00"));
    // Without a settlement the answer is no value at all, which is different from a settlement
    // with an empty list.
    EXPECT_FALSE(settlementInvoiceItems(db(), 0).has_value());
}

TEST_F(PatientGroupReportsTest, TheDepositAuditSumsReceiptsRefundsAndModes)
{
    {
        db::SaveScope save(db());
        // A negative amount is a refund. The dates lie on both sides of the year's end: 9103 falls
        // on the last day of December and 9104 on the day after, which must not be counted with
        // it. All are stored at 23:59:59.
        const struct {
            qint64 id;
            const char* date;
            int fen, mode;
            const char* modeName;
        } payments[] = {{9101, "20261202", 50000, 1, "现金"}, {9102, "20261203", 20000, 8, "银行卡"}, {9103, "20261231", -15000, 1, "现金"},
                        {9104, "20270101", 9900, 1, "现金"}};
        for (const auto& p : payments)
            db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC) "
                        "VALUES (:id, 1, 1, :je, :rq, '23:59:59', :fs, :mc)"),
                      {{S("id"), p.id}, {S("je"), Money::fromFen(p.fen)}, {S("rq"), S(p.date)}, {S("fs"), p.mode}, {S("mc"), S(p.modeName)}});
        save.commit();
    }
    // Flattens each row to caption=amount, so one list comparison checks order, captions and
    // figures together.
    const auto items = [&](const Period& p) {
        QStringList out;
        for (const db::Row& row : run(depositAudit(), inputs(p)).rows)
            out << row.str(u"XMMC00") + u'=' + row.money(u"XMJE00").toString(2);
        return out;
    };
    // Whole days: the times play no part.
    EXPECT_EQ(items({"20261201", "12:00:00", "20261231", "00:00:00"}),
              (QStringList{S("预交金收款合计=700.00"), S("预交金退款合计=-150.00"), S("预交金收退净额=550.00"), S("其中:现金=350.00"),
                           S("其中:银行卡=200.00")}));
    EXPECT_EQ(items({"20270101", "00:00:00", "20270101", "23:59:59"}),
              (QStringList{S("预交金收款合计=99.00"), S("预交金退款合计=0.00"), S("预交金收退净额=99.00"), S("其中:现金=99.00")}));
    // The three sums are listed even without payments, while a mode gets a line only if it was
    // used.
    EXPECT_EQ(items({"20250101", "00:00:00", "20250101", "23:59:59"}).size(), 3);
}

TEST_F(PatientGroupReportsTest, HealthCareFeesListEachPatientThenTheCountAndTheTotal)
{
    // Distinct patients in the order of their first line. The settlements below refer to them by
    // position, hence the check for at least three.
    std::vector<qint64> patients;
    for (const Line& l : lines)
        if (std::find(patients.begin(), patients.end(), l.patient) == patients.end())
            patients.push_back(l.patient);
    ASSERT_GE(patients.size(), 3u);
    {
        db::SaveScope save(db());
        // Placed around the edges of Cut: 9201 is one second too early, 9202 is on the last
        // second, 9204 is a day late. 9205 adds nothing, so patient 1 must still have 7.00.
        const struct {
            qint64 id;
            size_t patient;
            const char *date, *time;
            int fen;
        } settlements[] = {{9201, 0, "20261101", "00:00:00", 1000}, {9202, 0, "20261105", "23:59:59", 2550}, {9203, 1, "20261103", "10:00:00", 700},
                           {9204, 2, "20261106", "10:00:00", 900}, {9205, 1, "20261104", "10:00:00", 0}};
        for (const auto& s : settlements)
            db().exec(S("INSERT INTO SF_JZB000 (JZDH00, BRID00, JZRQ00, JZSJ00, JJZFE0) VALUES (:id, :br, :rq, :sj, :je)"),
                      {{S("id"), s.id}, {S("br"), patients[s.patient]}, {S("rq"), S(s.date)}, {S("sj"), S(s.time)}, {S("je"), Money::fromFen(s.fen)}});
        save.commit();
    }
    const StatisticResult r = run(healthCareFees(), inputs(Cut));
    QStringList got;
    for (const db::Row& row : r.rows)
        got << QString::number(row.integer(u"BRID00")) + u':' + row.str(u"BRXM00") + u'=' + row.money(u"HJJE00").toString(2);
    const auto label = [&](size_t n) { return QString::number(patients[n]) + u':' + nameOf(patients[n]); };
    // Patient 0 keeps 25.50, since the 10.00 of 9201 is outside; had it counted, the sum would be
    // 35.50.
    QStringList want{label(0) + S("=25.50"), label(1) + S("=7.00")};
    // The report lists patients by ascending number, while the positions follow the order of the
    // lines.
    if (patients[1] < patients[0])
        std::swap(want[0], want[1]);
    // The two closing rows carry 1 in BRID00. The head count sits in the amount column and so
    // reads as 2.00 for two patients; the total is 25.50 + 7.00 = 32.50.
    EXPECT_EQ(got, (want + QStringList{S("1:总人数=2.00"), S("1:总金额=32.50")}));
    const StatisticResult none = run(healthCareFees(), inputs({"20250101", "00:00:00", "20250101", "23:59:59"}));
    ASSERT_EQ(none.rows.size(), 2);
    EXPECT_EQ(none.rows[0].money(u"HJJE00"), Money());
    // A sum over no rows stays null, whereas the count in the row before it is a real zero.
    EXPECT_TRUE(none.rows[1].isNull(u"HJJE00"));
}

TEST_F(PatientGroupReportsTest, InHousePreparationsSumRoundedLinesPerDoctorAndDepartment)
{
    const qint64 doctor = db().queryValue(S("SELECT MIN(YGBH00) FROM BM_YGBM00")).toInt();
    const QString doctorName = db().queryValue(S("SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :y"), {{S("y"), doctor}}).toString();
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_YD0000 (YPNM00, YPMC00, ZJBZ00) VALUES (9999999981, '制剂', '1'), (9999999982, '外购', '0')"));
        // R1 and R2 lie exactly on the two edges of Cut and belong to different departments. R3 is
        // one second too early, and R4 is in the period but its drug is marked '0' in ZJBZ00, so
        // neither may appear.
        const struct {
            const char* rx;
            qint64 dept;
            const char *date, *time;
            qint64 drug;
            const char* quantity;
        } rows[] = {{"R1", ReportMonth::DeptInternal, "20261101", "00:00:01", 9999999981, "3"},
                    {"R2", ReportMonth::DeptBranchClinic, "20261105", "23:59:59", 9999999981, "1"},
                    {"R3", ReportMonth::DeptInternal, "20261101", "00:00:00", 9999999981, "5"},
                    {"R4", ReportMonth::DeptInternal, "20261102", "10:00:00", 9999999982, "7"}};
        qint64 id = 9300;
        for (const auto& r : rows) {
            db().exec(S("INSERT INTO YF_MZCF00 (CFLSH0, YSGZH0, GHKS00, FYRQ00, FYSJ00) VALUES (:cf, :ys, :ks, :rq, :sj)"),
                      {{S("cf"), S(r.rx)}, {S("ys"), doctor}, {S("ks"), r.dept}, {S("rq"), S(r.date)}, {S("sj"), S(r.time)}});
            // 2.125 a unit: each line is rounded before it is summed.
            db().exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, LSDJ00, YPZSL0) VALUES (:id, :cf, :yp, 2.125, :sl)"),
                      {{S("id"), ++id}, {S("cf"), S(r.rx)}, {S("yp"), r.drug}, {S("sl"), S(r.quantity)}});
        }
        save.commit();
    }
    const auto rowsOf = [&](const QString& branch) {
        QStringList out;
        for (const db::Row& row : run(inHousePreparations(), inputs(Cut, {{S("edYYJC00"), branch}})).rows)
            out << row.str(u"ZWXM00") + u'|' + row.str(u"BMMC00") + u'=' + row.money(u"JE0000").toString(2);
        return out;
    };
    const QString internal = ReportMonth::deptName(ReportMonth::DeptInternal), clinic = ReportMonth::deptName(ReportMonth::DeptBranchClinic);
    QStringList all = rowsOf(S("0"));
    // 3 × 2.125 = 6.375 becomes 6.38 and 1 × 2.125 becomes 2.13, together 8.51. Rounding after the
    // sum would give 8.50, so the figure tells the two ways apart.
    ASSERT_EQ(all.size(), 4);
    // The total, the doctor's subtotal, then his departments (in the database's order of names).
    EXPECT_EQ(all.mid(0, 2), (QStringList{S(" 合计|=8.51"), doctorName + S("| 小计=8.51")}));
    QStringList departments = all.mid(2);
    departments.sort();
    QStringList wanted{doctorName + u'|' + clinic + S("=2.13"), doctorName + u'|' + internal + S("=6.38")};
    wanted.sort();
    EXPECT_EQ(departments, wanted);
    // Narrowed to the main branch, the clinic's 2.13 must vanish from the total and the subtotal
    // too, not merely lose its own row.
    EXPECT_EQ(rowsOf(S(ReportMonth::BranchMain)),
              (QStringList{S(" 合计|=6.38"), doctorName + S("| 小计=6.38"), doctorName + u'|' + internal + S("=6.38")}));
}

TEST_F(PatientGroupReportsTest, TheFeeControlTableRecomputesItsTotalsAndLeavesUndefinedRatiosBlank)
{
    const StatisticResult r = run(feeControl(), inputs(Month, {{S("edYYJC00"), S("0")}, {S("RBMonth"), S("0")}}));
    ASSERT_TRUE(r.ok);
    // The sum covers the lines of all fee classes, as the table's first line is not limited to one
    // group.
    Money income;
    for (const Line& l : lines)
        if (Month.holds(l.date, l.time))
            income += l.total;
    FeeControlLines table = FeeControlLines::fromResult(r.rows);
    for (const int n : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 17, 19, 20, 21, 22, 23, 24, 25})
        ASSERT_TRUE(table.period.count(n)) << n;
    EXPECT_EQ(table.period[1], income);
    EXPECT_EQ(table.base1Period, income);
    ASSERT_GT(table.period[10].value_or(Money()), Money());

    // V3 = 100 and V4 = 20.5: line 1 becomes the statistic's value plus both, the ratios follow.
    table.period[3] = Money::fromYuan(100);
    table.period[4] = Money::fromFen(2050);
    table.period[11] = Money();
    table.recompute();
    const Money v1 = income + Money::fromFen(12050);
    EXPECT_EQ(table.period[1], v1);
    const Money v10 = *table.period[10];
    const Money numerator12 = v1 + *table.period[6] + *table.period[8] + *table.period[9];
    // Money counts in units of 1/Scale, and dividing units by units would cancel that factor.
    // Multiplying by Scale first keeps it: 6.00 over 4.00 gives 1.50. The product is formed in 128
    // bits because it may not fit in 64, and the quotient is then rounded to two places.
    EXPECT_EQ(table.period[12], Money::fromUnits(roundedDiv(__int128(numerator12.units()) * Money::Scale, v10.units())).rounded(2));
    // Exactly at the turn: V11 equal to V10 leaves line 15 blank, not its numerator.
    table.period[11] = v10;
    table.recompute();
    EXPECT_FALSE(table.period[15].has_value());
    // No visits at all: line 12 is blank, not divided by 1; the inpatient side has none either.
    table.period[10] = Money();
    table.period[11] = Money();
    table.recompute();
    EXPECT_FALSE(table.period[12].has_value());
    EXPECT_FALSE(table.period[15].has_value());
    EXPECT_FALSE(table.period[26].has_value());
    EXPECT_FALSE(table.period[29].has_value());
    // Line 17 takes its base plus V19.
    table.period[19] = Money::fromYuan(7);
    table.recompute();
    EXPECT_EQ(table.period[17], table.base17Period + Money::fromYuan(7));
}

TEST_F(PatientGroupReportsTest, TheFeeControlMonthIsThePreviousCalendarMonth)
{
    // January goes back into December of the year before. From 31 March the month before ends on
    // the 28th, so the day of the month must not be carried over. With the flag set, the period is
    // the given day alone.
    EXPECT_EQ(feeControlPeriod(QDate(2027, 1, 15), false), std::pair(QDate(2026, 12, 1), QDate(2026, 12, 31)));
    EXPECT_EQ(feeControlPeriod(QDate(2027, 3, 31), false), std::pair(QDate(2027, 2, 1), QDate(2027, 2, 28)));
    EXPECT_EQ(feeControlPeriod(QDate(2027, 3, 31), true), std::pair(QDate(2027, 3, 31), QDate(2027, 3, 31)));
    EXPECT_TRUE(feeControlEntryLine(3) && feeControlEntryLine(23) && !feeControlEntryLine(12));
    EXPECT_TRUE(feeControlComputedLine(29) && !feeControlComputedLine(1));
}

} // namespace
} // namespace his::reports
