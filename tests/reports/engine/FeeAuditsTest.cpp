// The finance audits over the report month with its changes, each against the test's own sums of
// the stored rows: the income recheck's lines, subtotals and total (lines with and without an
// amount, period edges by time, the department by either basis); the fee changes per reason, by
// whole days or by time, operator and branch; the charge items by reduction mark; the contracted
// units by charge and by settlement; and the dynamic analysis's cross table and chart.
#include "AuditMonth.h"
#include "reports/engine/DaySumWorker.h"
#include "reports/engine/FeeAudits.h"
#include "reports/engine/IncomeAnalysis.h"
#include "server/tables/FeeLines.h"

#include <cmath>
#include <map>

namespace his::test {
namespace {

using reports::ReportInputs;
using Sums = std::map<QString, Money>;

// Fixed-width text, so that dates compare in calendar order as plain strings.
QString ymd(const QDate& d) { return d.toString(S("yyyyMMdd")); }
// Both ends belong to the period. Date and time are joined into one stamp, so the times cut only
// the first and the last day: from 00:00:01 on the 1st, a line at 2026110100:00:00 is out, but one
// at midnight of the 2nd is in.
bool within(const ReportMonth::Line& l, const ReportInputs& in)
{
    return l.stamp() >= ymd(in.fromDate) + in.fromTime.toString(S("HH:mm:ss")) && l.stamp() <= ymd(in.toDate) + in.toTime.toString(S("HH:mm:ss"));
}
// A line counts with its amount, or with what paid it where its amount is 0.
Money recheckAmount(const ReportMonth::Line& l) { return l.total.isZero() ? l.selfPaid + l.charged : l.total; }

// Each test works out its expectation from the stored lines in plain C++ and compares it with the
// report as a map keyed by the row's identity. Map equality catches a missing row, an extra row
// and a wrong amount alike, but says nothing about the order of rows, which is checked apart where
// it matters.
class FeeAuditsTest : public AuditMonthTest {};

TEST_F(FeeAuditsTest, RecheckLinesSubtotalsAndTotalAddUpAtThePeriodEdges)
{
    // A department of "-1" sets no filter. The basis says which department of a line is compared:
    // "0" the ordering one, "1" the executing one.
    struct Case {
        ReportInputs in;
        QString dept, basis;
    };
    const QDate first(2026, 11, 1), last(2026, 11, 30);
    // The December period is there for the summary rows, which must appear even when nothing was
    // charged.
    const Case cases[] = {{period(first, last), S("-1"), S("0")},
                          {period(first, last, QTime(0, 0, 1)), S("-1"), S("0")},                    // the first second left out
                          {period(first, QDate(2026, 11, 3), QTime(0, 0), QTime(23, 59, 58)), S("-1"), S("0")},   // the last second
                          {period(first, last), QString::number(ReportMonth::DeptInternal), S("0")},
                          {period(first, last), QString::number(ReportMonth::DeptLab), S("1")},
                          {period(QDate(2026, 12, 1), QDate(2026, 12, 2)), S("-1"), S("0")}};
    const std::vector<ReportMonth::Line> lines = ReportMonth::lines(db());
    // Guards the fixture: without a line whose amount is 0, the fallback in recheckAmount would
    // never be exercised and the test would pass without proving it.
    bool zeroLineSeen = false;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.in.fromDate.toString() + c.in.fromTime.toString() + c.dept + c.basis).toStdString());
        ReportInputs in = c.in;
        in.values.insert(S("ksComboBox"), c.dept);
        in.values.insert(S("kdKS00"), c.basis);
        Sums details;
        Money drugs, medical, total;
        for (const ReportMonth::Line& l : lines) {
            if (!within(l, in))
                continue;
            // The basis is looked at only when a department is set.
            if (c.dept != u"-1" && (c.basis == u"0" ? l.orderingDept : l.execDept) != c.dept.toLongLong())
                continue;
            const Money a = recheckAmount(l);
            zeroLineSeen = zeroLineSeen || l.total.isZero();
            // Several lines of one item add up under one key. Invoice codes 01 to 03 go to the
            // drugs, every other code to the medical subtotal.
            details[l.invoiceCode + u'|' + l.itemName] += a;
            (QStringList{S("01"), S("02"), S("03")}.contains(l.invoiceCode) ? drugs : medical) += a;
            total += a;
        }
        const reports::StatisticResult r = run(reports::incomeRecheck(), in);
        Sums shown;
        std::map<QString, Money> summary;
        for (const db::Row& row : r.rows) {
            // A name of exactly two blanks marks a summary row. The code alone can't tell, because
            // 01 and 04 may be the codes of ordinary lines too; the name must therefore be
            // compared before it is trimmed.
            if (row.str(u"XMMC00") == u"  ")
                summary[row.str(u"FPXMBH")] = row.money(u"ZJE000");
            else
                shown[row.str(u"FPXMBH").trimmed() + u'|' + row.str(u"XMMC00").trimmed()] += row.money(u"ZJE000");
        }
        EXPECT_EQ(shown, details);
        // This has to stop the test: the lookups below would insert a zero for a missing summary
        // row, and the last row is read by index.
        ASSERT_EQ(summary.size(), 3u) << "the three summary rows, also for an empty period";
        EXPECT_EQ(summary[S("01")], drugs);
        EXPECT_EQ(summary[S("04")], medical);
        EXPECT_EQ(summary[S("99")], total);
        EXPECT_EQ(summary[S("01")] + summary[S("04")], summary[S("99")]) << "the subtotals make the total";
        EXPECT_EQ(r.rows[r.rows.size() - 1].str(u"FPXMBH"), u"99") << "the total last";
    }
    EXPECT_TRUE(zeroLineSeen) << "a line without an amount was counted by what paid it";
}

// The recheck can be answered from stored day and month sums or from the lines themselves, and
// which way is taken depends on the clock. The test reads the same period at two moments, requires
// equal results, and follows the number of stored sums to see when they are made and dropped.
TEST_F(FeeAuditsTest, TheRecheckReadFromItsDaySumsEqualsItsLinesAndALateLineDropsItsDay)
{
    const auto summedDays = [this] { return db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZT")).toInt(); };
    // Every row by its code and name: the quantity and the amount.
    const auto read = [&](const QDateTime& at, const ReportInputs& in) {
        // The clock is set before the run because it decides which days are closed. It stays there
        // afterwards, so a later sumDays runs at the moment of the last read unless the clock is
        // set again.
        fixedClock.set(at);
        std::map<QString, std::pair<double, Money>> out;
        // Quantities are rounded to four decimals, since doubles added up by day and then together
        // can differ in their last bits from the same lines added in one go. The name isn't
        // trimmed, so the grand total has the key "99|  ".
        for (const db::Row& r : run(reports::incomeRecheck(), in).rows)
            out[r.str(u"FPXMBH").trimmed() + u'|' + r.str(u"XMMC00")] = {std::round(r.value(u"ZSL000").toDouble() * 1e4) / 1e4,
                                                                          r.money(u"ZJE000")};
        return out;
    };
    // At the first moment the month has only begun; at the second all of it lies in the past.
    const QDateTime before(QDate(2026, 11, 1), QTime(9, 0)), after(QDate(2026, 12, 14), QTime(9, 30));
    const QDate first(2026, 11, 1), last(2026, 11, 30);
    // The laboratory as the executing department, to show that the sums also answer this basis.
    ReportInputs byLab = period(first, last);
    byLab.values = {{S("ksComboBox"), QString::number(ReportMonth::DeptLab)}, {S("kdKS00"), S("1")}};
    const auto summedMonths = [this] { return db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHYT WHERE NY0000 = '202611'")).toInt(); };
    // The month summed on December 14th, as the background day sums sum it.
    fixedClock.set(after);
    // The return value is the number of days newly summed, here all 30 of November.
    ASSERT_EQ(reports::DaySumWorker::sumDays(db(), S("20261101"), S("20261130")), 30);
    // The second period starts at 8:00 on the 1st and ends at 12:00 on the 30th, so its edge days
    // are only partly covered and their whole-day sums don't fit.
    for (const ReportInputs& in : {period(first, last), period(first, last, QTime(8, 0), QTime(12, 0)), byLab}) {
        // On the 1st no day of the month is closed: every line is read as it is.
        const auto fromLines = read(before, in);
        const auto fromSums = read(after, in);
        // Reading leaves the stored sums as they were.
        EXPECT_EQ(summedDays(), 30);
        EXPECT_EQ(summedMonths(), 1) << "the month summed with its last day";
        // More than the three summary rows, so that two results without any detail can't pass as
        // equal.
        EXPECT_GT(fromLines.size(), 3u);
        EXPECT_EQ(fromSums, fromLines);
    }
    // The whole month from its month sums between summed days of October and December.
    const ReportInputs around = period(QDate(2026, 10, 25), QDate(2026, 12, 2));
    // The last read of the loop already left the clock here; setting it again keeps this step
    // independent of the loop.
    fixedClock.set(after);
    // October 25th to 31st are 7 days and December 1st and 2nd are 2. November was summed before
    // and isn't counted again.
    EXPECT_EQ(reports::DaySumWorker::sumDays(db(), S("20261025"), S("20261202")), 7 + 2);
    EXPECT_EQ(read(after, around), read(before, around));
    // A line of 100.00 written later for the 2nd drops that day and its month, and counts.
    const Money total = read(after, period(first, last))[S("99|  ")].second;
    {
        db::SaveScope save(db());
        tables::FeeLines::insert(db(), 900, {.item = 8001, .name = S("后补项目"), .quantity = 1, .total = Money::fromYuan(100)},
                                 S("20261102"), S("16:00:00"));
        save.commit();
    }
    // Only the 2nd is gone, 30 to 29; the 7 and 2 days of the neighbouring months stay.
    EXPECT_EQ(summedDays(), 29 + 7 + 2);
    // A month's sum can't outlive one of its days, or the late line would be missing from every
    // period that covers the whole month.
    EXPECT_EQ(summedMonths(), 0);
    // Read at once, the dropped day from its lines; then summed again, from the month's sums.
    const auto later = read(after, period(first, last));
    // Still 29: the read used the lines of the dropped day but didn't store a new sum for it.
    EXPECT_EQ(summedDays(), 29 + 7 + 2);
    EXPECT_EQ(later.at(S("99|  ")).second, total + Money::fromYuan(100));
    // Only the one dropped day is left to sum, and the month's sum comes back with it.
    EXPECT_EQ(reports::DaySumWorker::sumDays(db(), S("20261101"), S("20261130")), 1);
    EXPECT_EQ(summedDays(), 30 + 7 + 2);
    EXPECT_EQ(summedMonths(), 1);
    // Three ways to the same figures: with one day read from its lines, wholly from the sums, and
    // wholly from the lines.
    EXPECT_EQ(read(after, period(first, last)), later);
    EXPECT_EQ(later, read(before, period(first, last)));
}

TEST_F(FeeAuditsTest, FeeChangesPerReasonPeriodOperatorAndBranch)
{
    // The blanks around the reason are ignored, and a text that is no known reason gives an empty
    // name.
    EXPECT_EQ(reports::feeChangeView(S(" 费用退款 ")), u"VW_SF_TK0000");
    EXPECT_TRUE(reports::feeChangeView(S("费用退款' or '1'='1")).isEmpty()) << "another reason names no view";
    // The inputs are taken by value, so the reason, operator and branch of one call don't reach
    // the next. Rows are keyed by date, time and item name; equal keys add up.
    const auto rows = [&](const reports::ReportDescription& d, ReportInputs in, const char* reason, const QString& op = {},
                          const QString& branch = {}) {
        in.texts.insert(S("edBDYY00"), S(reason));
        in.values.insert(S(reports::OperatorInput), op);
        // The branch needs its value and a selected index together; without a branch neither is
        // set.
        if (!branch.isEmpty()) {
            in.values.insert(S("edYYJC00"), branch);
            in.indexes.insert(S("edYYJC00"), 1);
        }
        Sums out;
        for (const db::Row& r : run(d, in).rows)
            out[r.str(u"CZRQ00") + r.str(u"CZSJ00") + u' ' + r.str(u"XMMC00").trimmed()] += r.money(u"HJJE00");
        return out;
    };
    // Builds the same key as the rows above, with the item name read from the stored line.
    const auto key = [&](const char* date, const char* time, const db::Row& line) {
        return S(date) + S(time) + u' ' + db().queryValue(S("SELECT XMMC00 FROM SF_FYMX00 WHERE MXID00 = :id"), {{S("id"), line.integer(u"MXID00")}})
                                               .toString()
                                               .trimmed();
    };
    const ReportInputs month = period(QDate(2026, 11, 1), QDate(2026, 11, 30));
    const Sums refund{{key("20261115", "10:00:00", settled), -settled.money(u"HJJE00")}};
    // The month's own refund at the refund window (by 王收费): every line of the refunded
    // settlement negated at its moment, by the branch of its ordering department.
    ASSERT_EQ(this->month.refunds.size(), 1u);
    const ReportMonth::Refund& r = this->month.refunds.front();
    Sums windowRefund;
    std::map<QString, Sums> windowRefundByBranch;
    // Only positive lines from before the day of the refund are taken, which keeps the refund's
    // own negative lines out of the expectation.
    for (const db::Row& l : db().query(S("SELECT m.XMMC00, m.HJJE00, d.YYID00 FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
                                         "JOIN BM_BMBM00 d ON d.BMBH00 = m.KDKS00 WHERE b.MZH000 = :ghh AND m.CZRQ00 < :rq AND m.HJJE00 > 0"),
                                       {{S("ghh"), registrationNo(r.visit)}, {S("rq"), r.at.toString(S("yyyyMMdd"))}})) {
        // The blank at the end of the format separates the time from the name, as in the other
        // keys.
        const QString k = r.at.toString(S("yyyyMMddHH:mm:ss ")) + l.str(u"XMMC00").trimmed();
        windowRefund[k] -= l.money(u"HJJE00");
        windowRefundByBranch[l.str(u"YYID00").trimmed()][k] -= l.money(u"HJJE00");
    }
    // Makes sure the refund has lines at all, since an empty map would make the comparisons below
    // meaningless.
    ASSERT_EQ(windowRefund.size(), 2u);
    // Works on a copy of the first map, so refund can be used again unchanged.
    const auto with = [](Sums a, const Sums& b) {
        for (const auto& [k, v] : b)
            a[k] += v;
        return a;
    };
    const Sums correction{{key("20261122", "11:00:00", open), -open.money(u"HJJE00")}};
    EXPECT_EQ(rows(reports::feeChangeAudit(), month, "费用退款"), with(refund, windowRefund));
    EXPECT_EQ(rows(reports::feeChangeAudit(), month, "费用更正"), correction);
    // The reduction of the month (3.50 on visit 25's item 7) and the discount (1.50).
    Money reduced, discounted;
    // Only the sum matters here, so the keys are ignored; 350 fen are 3.50 yuan.
    for (const auto& [k, v] : rows(reports::feeChangeAudit(), month, "费用减免"))
        reduced += v;
    for (const auto& [k, v] : rows(reports::feeChangeAudit(), month, "费用优惠"))
        discounted += v;
    EXPECT_EQ(reduced, Money::fromFen(350));
    EXPECT_EQ(discounted, Money::fromFen(150));
    // Whole days in the audit, the times in the daily report.
    const ReportInputs day = period(QDate(2026, 11, 15), QDate(2026, 11, 15), QTime(10, 0, 1), QTime(17, 0));
    EXPECT_EQ(rows(reports::feeChangeAudit(), day, "费用退款"), refund);
    EXPECT_TRUE(rows(reports::feeChangeDaily(), day, "费用退款").empty());
    EXPECT_EQ(rows(reports::feeChangeDaily(), period(QDate(2026, 11, 15), QDate(2026, 11, 15), QTime(10, 0), QTime(10, 0)), "费用退款"), refund);
    // The operator and the branch, bound as typed.
    EXPECT_EQ(rows(reports::feeChangeDaily(), month, "费用退款", S("李收费")), refund);
    EXPECT_EQ(rows(reports::feeChangeDaily(), month, "费用退款", S("王收费")), windowRefund);
    // The quoted text is compared as an operator's name. Nobody has that name, so the run succeeds
    // without rows.
    EXPECT_TRUE(rows(reports::feeChangeDaily(), month, "费用退款", S("x' or '1'='1")).empty());
    // The branch of a change is that of the ordering department on its line, so it is looked up
    // the same way here.
    const QString branch = db().queryValue(S("SELECT d.YYID00 FROM SF_FYMX00 m JOIN BM_BMBM00 d ON d.BMBH00 = m.KDKS00 WHERE m.MXID00 = :id"),
                                           {{S("id"), settled.integer(u"MXID00")}})
                               .toString()
                               .trimmed();
    const QString other = branch == S(ReportMonth::BranchMain) ? S(ReportMonth::BranchSouth) : S(ReportMonth::BranchMain);
    // A branch without a window refund gives an empty map, which adds nothing.
    EXPECT_EQ(rows(reports::feeChangeAudit(), month, "费用退款", {}, branch), with(refund, windowRefundByBranch[branch]));
    EXPECT_EQ(rows(reports::feeChangeAudit(), month, "费用退款", {}, other), windowRefundByBranch[other]);
}

TEST_F(FeeAuditsTest, ChargeItemsByReductionMark)
{
    // The empty operator and 所有科室 set no filter; the later checks change this one object step by
    // step.
    reports::ChargeItemCriteria c{S("20261101"), S("00:00:00"), S("20261130"), S("23:59:59"), QString(), S("所有科室")};
    // The test's own sums of the stored lines by item and mark, and of each department's.
    std::map<QString, std::pair<Money, Money>> expected;
    Money deptTotal;
    // The date and time come from the bill b, not from the line m, so a line belongs to the period
    // of its bill.
    for (const db::Row& r : db().query(S("SELECT m.XMBH00, m.JMBZ00, m.HJJE00, m.XMSL00, m.KDKS00, b.CZRQ00, b.CZSJ00 FROM SF_FYMX00 m "
                                         "JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000"))) {
        const QString stamp = r.str(u"CZRQ00") + r.str(u"CZSJ00");
        if (stamp < S("2026110100:00:00") || stamp > S("2026113023:59:59"))
            continue;
        // Any other mark becomes a single blank, which the report must show too because its mark
        // isn't trimmed below.
        const QString mark = r.str(u"JMBZ00") == u"1" ? S("减免") : r.str(u"JMBZ00") == u"2" ? S("优惠") : S(" ");
        // The first of the pair is the amount, the second the quantity, which is also held as
        // Money.
        auto& e = expected[r.str(u"XMBH00") + u'|' + mark];
        e.first += r.money(u"HJJE00");
        e.second += r.money(u"XMSL00");
        // The ordering department decides, matching the department filter 外科 used further down.
        if (r.integer(u"KDKS00") == ReportMonth::DeptSurgery)
            deptTotal += r.money(u"HJJE00");
    }
    std::map<QString, std::pair<Money, Money>> shown;
    // Assigned and not added, so two rows for the same item and mark would overwrite each other
    // and fail the comparison.
    for (const db::Row& r : reports::chargeItemSummary(db(), c))
        shown[r.str(u"XMBH00") + u'|' + r.str(u"JMBZ00")] = {r.money(u"HJJE00"), r.money(u"SL0000")};
    EXPECT_EQ(shown, expected);
    int marked = 0;
    for (const auto& [k, v] : shown)
        marked += k.endsWith(S("减免")) || k.endsWith(S("优惠"));
    EXPECT_EQ(marked, 2) << "the reduction and the discount each on a row of their own";
    c.department = S("外科");
    Money lines;
    for (const db::Row& r : reports::chargeItemLines(db(), c))
        lines += r.money(u"HJJE00");
    EXPECT_EQ(lines, deptTotal);
    c.operatorName = S("x' or '1'='1");
    EXPECT_TRUE(reports::chargeItemSummary(db(), c).empty());
    // The operator is cleared first, so that the unknown department alone must empty the result.
    // It may not be taken for all departments.
    c.operatorName.clear();
    c.department = S("无此科室");
    EXPECT_TRUE(reports::chargeItemSummary(db(), c).empty());
}

TEST_F(FeeAuditsTest, ContractedUnitsByChargeAndBySettlement)
{
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_TYDWB0 (DWID00, DWMC00, DWBH00, SFYX00) VALUES (1, '甲单位', 'A1', 'Y'), (2, '乙单位', 'B2', 'Y')"));
        // Patients with an even number belong to 甲单位, the odd ones to 乙单位; unitOf below repeats
        // this rule and must change with it.
        db().exec(S("UPDATE BM_BRXXB0 SET TYDWID = CASE WHEN BRID00 % 2 = 0 THEN 1 ELSE 2 END "
                    "WHERE BRID00 IN (SELECT BRID00 FROM SF_BRFY00)"));
        // One settlement's receipt no longer valid.
        db().exec(S("UPDATE SF_PJSYQK SET PJZT00 = '1' WHERE FZPJH0 = (SELECT MIN(PJH000) FROM SF_JZB000 WHERE PJH000 IS NOT NULL)"));
        save.commit();
    }
    ReportInputs in = period(QDate(2026, 11, 1), QDate(2026, 11, 30));
    const auto unitOf = [](qint64 patient) { return patient % 2 == 0 ? S("甲单位") : S("乙单位"); };
    Sums byCharge, bySettlement, settlementRows;
    // Bills count by charge only where JFLBID is at most 1.
    for (const db::Row& r : db().query(S("SELECT BRID00, JFLBID, HJJE00, CZRQ00 FROM SF_BRFY00")))
        if (r.integer(u"JFLBID") <= 1 && r.str(u"CZRQ00").startsWith(S("202611")))
            byCharge[unitOf(r.integer(u"BRID00"))] += r.money(u"HJJE00");
    for (const db::Row& r : db().query(S("SELECT j.BRID00, j.JFLBID, j.BRZJE0, j.JZRQ00, q.PJZT00 FROM SF_JZB000 j "
                                         "LEFT JOIN SF_PJSYQK q ON q.FZPJH0 = j.PJH000"))) {
        if (!r.str(u"JZRQ00").startsWith(S("202611")))
            continue;
        // The two sums follow different rules. The summary looks at JFLBID and ignores the
        // receipt, while the detail needs a receipt in state 0 and ignores JFLBID.
        if (r.integer(u"JFLBID") <= 1)
            bySettlement[unitOf(r.integer(u"BRID00"))] += r.money(u"BRZJE0");
        if (r.str(u"PJZT00") == u"0")
            settlementRows[unitOf(r.integer(u"BRID00"))] += r.money(u"BRZJE0");
    }
    const auto sums = [](const reports::StatisticResult& r) {
        Sums out;
        for (const db::Row& row : r.rows)
            out[row.str(u"DWMC00").trimmed()] += row.money(u"AMOUNT");
        return out;
    };
    // "0" takes the charges as the basis, "1" the settlements.
    in.values.insert(S("ckbsfjz"), S("0"));
    EXPECT_EQ(sums(run(reports::unitFees(), in)), byCharge);
    EXPECT_EQ(sums(run(reports::unitFeeDetails(), in)), byCharge);
    in.values.insert(S("ckbsfjz"), S("1"));
    EXPECT_EQ(sums(run(reports::unitFees(), in)), bySettlement);
    const reports::StatisticResult detail = run(reports::unitFeeDetails(), in);
    EXPECT_EQ(sums(detail), settlementRows) << "a settlement whose receipt is not in state 0 is left out";
    Money all;
    for (const auto& [u, m] : settlementRows)
        all += m;
    EXPECT_EQ(reports::unitTotalText(detail.rows), S("合计:") + all.toString(2) + S(" 元"));
    // The settlement basis is still set, so the expected amount comes from settlementRows.
    in.values.insert(S(reports::UnitInput), S("甲单位"));
    EXPECT_EQ(sums(run(reports::unitFeeDetails(), in)), Sums({{S("甲单位"), settlementRows[S("甲单位")]}}));
}

TEST_F(FeeAuditsTest, AnalysisCrossTableAndChartByDayDepartmentAndDoctor)
{
    const std::vector<ReportMonth::Line> lines = ReportMonth::lines(db());
    // Read once and laid out three times: the pivot works on the rows already fetched, without a
    // new query.
    const db::ResultSet read = reports::readIncomeAnalysis(db(), QDate(2026, 11, 1), QDate(2026, 11, 3));
    // By department and day: each cell the sum of that department's lines of the day (whole days).
    reports::AnalysisLayout byDay;
    byDay.rows = {S("科室")};
    byDay.column = S("操作日期");
    const reports::Pivot p = reports::analysisPivot(read, byDay);
    std::map<QString, Money> expected, count;
    for (const ReportMonth::Line& l : lines)
        if (l.date >= u"20261101" && l.date <= u"20261103") {
            // The plain amount is summed, without the fallback for lines of amount 0 that the
            // recheck uses.
            expected[ReportMonth::deptName(l.orderingDept) + u'|' + l.date] += l.total;
            // Cells of the pivot are Money even for a count, so each line counts as 1 yuan and
            // seven lines compare as 7.00.
            count[l.date] += Money::fromYuan(1);
        }
    std::map<QString, Money> shown;
    // Subtotals and totals are skipped. A cell without lines reads as zero just like one whose
    // lines add up to zero, so zeros are left out here and from the expected map below.
    for (size_t i = 0; i < p.lines.size(); ++i)
        if (p.lines[i].kind == reports::PivotLine::Detail)
            for (int c = 0; c < p.columns.size(); ++c)
                if (!p.cells[i][size_t(c)].isZero())
                    shown[p.lines[i].keys.join(u'|') + u'|' + p.columns[c]] = p.cells[i][size_t(c)];
    std::map<QString, Money> nonZero;
    for (const auto& [k, v] : expected)
        if (!v.isZero())
            nonZero[k] = v;
    EXPECT_EQ(shown, nonZero);
    // The chart: one series per day, a value per department.
    const reports::AnalysisChart chart = reports::analysisChart(p);
    ASSERT_EQ(int(chart.series.size()), p.columns.size());
    // The series follow the pivot's columns, with the earliest day first.
    EXPECT_EQ(chart.series.front().name, u"20261101");
    // Counted by day alone: the lines of each day.
    reports::AnalysisLayout counted;
    counted.rows = {S("操作日期")};
    // Without a column field the pivot has a single column, named after the summary.
    counted.column.clear();
    counted.summary = S("数量");
    const reports::Pivot n = reports::analysisPivot(read, counted);
    ASSERT_EQ(n.columns, QStringList{S("数量")});
    std::map<QString, Money> perDay;
    for (size_t i = 0; i < n.lines.size(); ++i)
        if (n.lines[i].kind == reports::PivotLine::Detail)
            perDay[n.lines[i].keys.first()] = n.cells[i][0];
    EXPECT_EQ(perDay, count);
    // A count is shown as a whole number, without the decimals of an amount.
    EXPECT_EQ(reports::analysisCell(Money::fromYuan(7), S("数量")), u"7");
    // By doctor within the department: the subtotals add to the total.
    reports::AnalysisLayout byDoctor;
    // Two row fields make the pivot add a subtotal for each department. The last cell of the last
    // line is the grand total.
    byDoctor.rows = {S("科室"), S("医生")};
    byDoctor.column.clear();
    const reports::Pivot d = reports::analysisPivot(read, byDoctor);
    Money subtotals;
    for (size_t i = 0; i < d.lines.size(); ++i)
        if (d.lines[i].kind == reports::PivotLine::Subtotal)
            subtotals += d.cells[i].back();
    EXPECT_EQ(subtotals, d.cells.back().back());
    // A day without lines gives an empty pivot, not one with a total of zero.
    EXPECT_TRUE(reports::analysisPivot(reports::readIncomeAnalysis(db(), QDate(2026, 12, 5), QDate(2026, 12, 5)), byDay).empty());
}

} // namespace
} // namespace his::test
