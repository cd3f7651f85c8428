// The department income by item over the report month: every department's cell is the sum of its
// lines under the column's item, the columns are named by the batch's map (or, in the reduced
// window, invoice columns by their own number), and the income line splits the period's bills.
#include "closing/engine/DeptItemIncome.h"
#include "reports/engine/DaySumWorker.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "ClosingMonthTest.h"
#include "support/ClosingMonth.h"
#include "support/EngineFixtures.h"
#include "CellDiff.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace his::closing {
namespace {

using test::ClosingMonth;
using test::ReportMonth;
using Cells = std::map<std::string, std::string>;

// Lists the cells that differ, one a line.
void expectSameDeptCells(const std::map<std::string, std::string>& got, const std::map<std::string, std::string>& want, const std::string& what)
{
    EXPECT_EQ(cellDiff(got, want), "") << what;
}

class DeptItemIncomeTest : public ClosingMonthTest {
protected:
    void SetUp() override
    {
        ClosingMonthTest::SetUp();
        readLines();
        for (const db::Row& r : db().query(S("SELECT BMBH00, YYID00 FROM BM_BMBM00")))
            branchOf[r.integer(u"BMBH00")] = r.str(u"YYID00").trimmed();
        for (const db::Row& r : db().query(S("SELECT BH0000, XMMC00 FROM BM_FPXM00")))
            invoiceNames[r.str(u"BH0000").trimmed()] = r.str(u"XMMC00").trimmed();
        for (const db::Row& r : db().query(S("SELECT BH0000, HXXMMC FROM BM_YYHSXM")))
            accountingNames[r.str(u"BH0000").trimmed()] = r.str(u"HXXMMC").trimmed();
    }
    void readLines()
    {
        lines = ReportMonth::lines(db());
        for (const db::Row& r : db().query(S("SELECT DJH000, MZID00 FROM SF_BRFY00 WHERE MZID00 IS NOT NULL")))
            visitOf[r.integer(u"DJH000")] = r.integer(u"MZID00");
    }
    bool inBranch(const ReportMonth::Line& l, const QString& branch) const
    {
        return branch == u"0" || (branchOf.count(l.orderingDept) && branchOf.at(l.orderingDept) == branch);
    }
    QString deptLabel(const ReportMonth::Line& l) const { return l.orderingDept == 0 ? S("其 它") : ReportMonth::deptName(l.orderingDept); }
    reports::ReportInputs inputs(const char* level, const char* branch = "0", const char* mode = "1") const
    {
        reports::ReportInputs in;
        in.fromDate = QDate(2026, 11, 1);
        in.toDate = QDate(2026, 11, 30);
        in.fromTime = QTime(0, 0);
        in.toTime = QTime(23, 59, 59);
        in.values = {{S("edJBMC00"), S(level)}, {S("ExpandComboBox2"), S("00")}, {S("ECB_brlb"), S("-1")},
                     {S("edYYJC00"), S(branch)}, {S("RBQB"), S(mode)}};
        in.texts = {{S("edJBMC00"), S("票据项目")}, {S("ECB_brlb"), S("所有病人")}, {S("edYYJC00"), S("全部")}};
        return in;
    }
    // The test's own table: department name | item name -> amount, and the totals.
    Cells expected(const QString& level, const QString& branch) const
    {
        std::map<QString, Money> c;
        for (const ReportMonth::Line& l : lines) {
            if (l.date < u"20261101" || l.date > u"20261130" || !inBranch(l, branch))
                continue;
            const QString dept = deptLabel(l);
            QString item;
            if (level == u"0")
                item = invoiceNames.count(l.invoiceCode) ? invoiceNames.at(l.invoiceCode) : QString();
            else
                item = accountingNames.count(l.accountingCode.left(level == u"1" ? 2 : 4))
                           ? accountingNames.at(l.accountingCode.left(level == u"1" ? 2 : 4))
                           : QString();
            for (const QString& d : {dept, S("总 计")}) {
                c[d + S("|合 计")] += l.total;
                if (!item.isEmpty())
                    c[d + u'|' + item] += l.total;
            }
        }
        Cells out;
        for (const auto& [k, m] : c)
            if (m != Money())
                out[k.toStdString()] = m.toString().toStdString();
        return out;
    }
    // Each department's visits (人 次) and the total's: a visit counted once however many bills and days.
    std::map<QString, qint64> expectedVisits(const QString& branch) const
    {
        std::map<QString, std::set<qint64>> seen;
        for (const ReportMonth::Line& l : lines)
            if (l.date >= u"20261101" && l.date <= u"20261130" && inBranch(l, branch))
                for (const QString& d : {deptLabel(l), S("总 计")})
                    if (std::set<qint64>& visits = seen[d]; visitOf.count(l.bill))
                        visits.insert(visitOf.at(l.bill));
        std::map<QString, qint64> out;
        for (const auto& [d, visits] : seen)
            out[d] = qint64(visits.size());
        return out;
    }
    static std::map<QString, qint64> visitsOf(const reports::StatisticResult& r)
    {
        std::map<QString, qint64> out;
        for (const db::Row& row : r.rows)
            out[row.str(u"BMMC00")] = row.integer(u"YPHJ00");
        return out;
    }
    // Every level, all branches and one: the cells and visits the lines give.
    void expectEveryCell()
    {
        for (const char* level : {"0", "1", "2"})
            for (const char* branch : {"0", ReportMonth::BranchSouth}) {
                const std::string what = std::string("level ") + level + " branch " + branch;
                reports::StatisticRun run(db(), deptItemIncomeReport());
                const reports::StatisticResult r = run.run(inputs(level, branch));
                ASSERT_TRUE(r.ok) << what << r.message.toStdString() << r.detail.toStdString();
                expectSameDeptCells(cellsOf(deptItemIncomeReport(), r), expected(S(level), S(branch)), what);
                EXPECT_EQ(visitsOf(r), expectedVisits(S(branch))) << what;
                ASSERT_FALSE(r.rows.empty());
                EXPECT_EQ(r.rows[r.rows.size() - 1].str(u"BMMC00"), S("总 计")) << what << ": the total row last on both databases";
            }
    }
    static Cells cellsOf(const reports::ReportDescription& d, const reports::StatisticResult& r)
    {
        Cells out;
        const std::vector<reports::ResultColumn> columns = reports::resultColumns(d, r);
        for (const db::Row& row : r.rows)
            for (size_t i = 0; i < columns.size(); ++i)
                if (columns[i].visible && (columns[i].field.startsWith(u"SFXM") || columns[i].field == u"XMHJ00"))
                    if (const Money m = row.at(int(i)).toMoney(); m != Money())
                        out[(row.str(u"BMMC00") + u'|' + columns[i].caption).toStdString()] = m.toString().toStdString();
        return out;
    }

    std::vector<ReportMonth::Line> lines;
    std::map<qint64, QString> branchOf;
    std::map<QString, QString> invoiceNames, accountingNames;
    std::map<qint64, qint64> visitOf;   // bill -> visit, for the bills of a visit
};

TEST_F(DeptItemIncomeTest, EveryDepartmentsCellIsTheSumOfItsLinesUnderTheColumnsItem)
{
    expectEveryCell();
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_YYSFTJ")).toInt(), 0) << "the batch is scratch";
}

// On December 1st the whole month is read from its day sums, with the same cells and visits as its
// lines; a visit charged again three days later in its department still counts once.
TEST_F(DeptItemIncomeTest, TheDaySumsGiveTheCellsAndVisitsOfTheLines)
{
    ReportMonth::Charge again = month.charges.front();
    again.deposit = false;
    again.at = again.at.addDays(3);
    ASSERT_EQ(again.at.date().month(), 11);
    fixedClock.set(again.at);
    month.save(db(), again);
    fixedClock.set(QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    readLines();
    // The month summed as the background day sums sum it.
    EXPECT_EQ(reports::DaySumWorker::sumDays(db(), S("20261101"), S("20261130")), 30);
    expectEveryCell();
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZT")).toInt(), 30);
    EXPECT_GT(db().queryValue(S("SELECT COUNT(*) FROM SF_SRRHZ3")).toInt(), 0);
}

// "显示所有项目" (the procedure receives "0") gives every item a column, with income or not; with
// "显示有费用项目" an item without income has none.
TEST_F(DeptItemIncomeTest, TheDisplayModeDecidesWhichItemsTakeAColumn)
{
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (970, '未用费', '70')"));
        save.commit();
    }
    EXPECT_EQ(reports::StatisticRun::procedureInputs(deptItemIncomeReport(), inputs("0", "0", "0")).value(S("as_XSFS00")), S("0"));
    EXPECT_EQ(reports::StatisticRun::procedureInputs(deptItemIncomeReport(), inputs("0")).value(S("AS_HSXMBH")), S("00"));
    const auto shown = [&](const char* mode) {
        reports::StatisticRun run(db(), deptItemIncomeReport());
        const reports::StatisticResult r = run.run(inputs("0", "0", mode));
        EXPECT_TRUE(r.ok);
        QStringList captions;
        for (const reports::ResultColumn& c : reports::resultColumns(deptItemIncomeReport(), r))
            if (c.visible && c.field.startsWith(u"SFXM"))
                captions << c.caption;
        return captions;
    };
    EXPECT_FALSE(shown("1").contains(S("未用费")));
    EXPECT_TRUE(shown("0").contains(S("未用费")));
}

// The reduced window names an invoice column by the invoice item of its own number, and its
// second-level columns by the second-level items of the batch's map.
TEST_F(DeptItemIncomeTest, TheReducedWindowNamesInvoiceColumnsByTheirOwnNumber)
{
    reports::StatisticRun run(db(), deptItemIncomeReportTD());
    const reports::StatisticResult r = run.run(inputs("0"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    for (const auto& [code, name] : invoiceNames) {
        if (code.size() == 2) {
            EXPECT_EQ(r.captions.value(code), name) << code.toStdString();
        }
    }
    EXPECT_EQ(r.rows[r.rows.size() - 1].str(u"BMMC00"), S("合计"));
    const std::vector<bool> empty = emptyResultFields(r.rows);
    const QStringList& fields = r.rows.columns();
    ASSERT_EQ(int(empty.size()), fields.size());
    EXPECT_TRUE(empty[size_t(fields.indexOf(S("SFXM98")))]) << "no item has column 98";
    EXPECT_FALSE(empty[size_t(fields.indexOf(S("XMHJ00")))]);
    const reports::StatisticResult second = reports::StatisticRun(db(), deptItemIncomeReportTD()).run(inputs("2"));
    ASSERT_TRUE(second.ok);
    QStringList named = second.captions.values();
    named.sort();
    QStringList want;
    for (const auto& [code, name] : accountingNames)
        for (const ReportMonth::Line& l : lines)
            if (l.accountingCode == code) {
                want << name;
                break;
            }
    want.sort();
    EXPECT_EQ(named, want);
}

// The income line: settled cash bills, insured settlements, and the rest of the period's bills
// (unsettled ones included) as card income; empty sums count 0.
TEST_F(DeptItemIncomeTest, TheIncomeLineSplitsThePeriodsBills)
{
    Money cash, insurance, all;
    std::map<qint64, QString> registration;
    for (const db::Row& r : db().query(S("SELECT JZDH00, YBDJH0 FROM SF_JZB000")))
        registration[r.integer(u"JZDH00")] = r.str(u"YBDJH0").trimmed();
    for (const db::Row& b : db().query(S("SELECT JZDH00, JFLBID, HJJE00, CZRQ00 FROM SF_BRFY00"))) {
        if (b.str(u"CZRQ00") < u"20261101" || b.str(u"CZRQ00") > u"20261130")
            continue;
        all += b.money(u"HJJE00");
        if (b.integer(u"JFLBID") == 0 && b.integer(u"JZDH00") != 0)
            cash += b.money(u"HJJE00");
        if (registration.count(b.integer(u"JZDH00")) && registration[b.integer(u"JZDH00")] != u"0")
            insurance += b.money(u"HJJE00");
    }
    const DeptIncomeLine l = deptIncomeLine(db(), inputs("0"), S("-1"));
    EXPECT_EQ(l.cash, cash);
    EXPECT_EQ(l.insurance, insurance);
    EXPECT_EQ(l.card, all - cash - insurance);
    EXPECT_GT(l.card, Money()) << "the deposit bills left unsettled count as card income";
    EXPECT_TRUE(l.text().startsWith(S("现金收入：")));
    reports::ReportInputs none = inputs("0");
    none.fromDate = none.toDate = QDate(2020, 1, 1);
    EXPECT_EQ(deptIncomeLine(db(), none, S("-1")).text(), S("现金收入：0        持卡收入：0      医保收入:0"));
}

} // namespace
} // namespace his::closing
