// The audit windows' prints and chart: the dynamic analysis's chart rendered offscreen (a bar set
// per day, a bar per department) and emptied by "停止(&T)"; the list prints of the patient fees and
// the fee change audit (the title and the period queried); the charge item audit's prints naming
// the criteria of its last run, whatever the pickers show afterwards.
#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/registry/Registry.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "reports/ui/FeeAuditWindows.h"
#include "reports/ui/TfrmZYSF_SRCUBE_FX0000.h"
#include "session/LoginValues.h"
#include "support/Fixtures.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace his::reports {
namespace {

// Runs the audit windows against a small set of fees and checks what they show, chart and print.
// SetUp stores two bills whose three lines cover two departments and two days; open creates a
// window by its registered name and shows it. Each test sets the pickers, presses the window's own
// query or start button and then reads the grids, chart or print texts. The pickers must be set
// before the button, because the results and the charge item titles belong to the run and not to
// what the pickers show later.
class FeeAuditWindowsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, FLAG00) VALUES (9501, '稽核内科', '1'), (9502, '稽核外科', '1')"));
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00) VALUES (9501, 'A9501', '吴稽核', 1)"));
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRID00, HJJE00, CZYXM0, CZRQ00, CZSJ00) VALUES "
                    "(9501, 0, 0, 9501, 60, '甲', '20261213', '09:00:00'), (9502, 0, 0, 9501, 25, '甲', '20261214', '09:00:00')"));
        // Bill, line id, department, yuan and day. 稽核内科 has 40 on the 13th and 25 on the 14th,
        // 稽核外科 has 20 on the 13th, so the total is 85 and the first bill's 40 + 20 matches its 60.
        const std::tuple<qint64, qint64, qint64, int, const char*> lines[] = {
            {9501, 9501, 9501, 40, "20261213"}, {9501, 9502, 9502, 20, "20261213"}, {9502, 9503, 9501, 25, "20261214"}};
        for (const auto& [bill, id, dept, amount, day] : lines)
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMSL00, HJJE00, ZFJE00, KDKS00, ZXKS00, JMBZ00, JMJE00, CZRQ00, "
                        "CZSJ00) VALUES (:b, :id, 1, '稽核项目', 1, :hj, :hj, :ks, :ks, :jm, :jmje, :rq, '09:00:00')"),
                      {{S("b"), bill}, {S("id"), id}, {S("ks"), dept}, {S("hj"), Money::fromYuan(amount)},
                       {S("jm"), id == 9502 ? S("2") : QString()}, {S("jmje"), Money::fromYuan(id == 9502 ? 2 : 0)},
                       {S("rq"), S(day)}});
        save.commit();
    }
    template <class T>
    std::unique_ptr<T> open(const char* className)
    {
        // The registry hands back a pointer to a creating function; it is called without a parent,
        // so the unique_ptr is the sole owner.
        std::unique_ptr<T> w(qobject_cast<T*>((*registry().findWindow(S(className)))(nullptr)));
        // With delete-on-close left on, closing the window would free it and the unique_ptr would
        // free it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }
};

TEST_F(FeeAuditWindowsTest, TheAnalysisChartHoldsABarSetPerDayAndStopEmptiesIt)
{
    const auto w = open<TfrmZYSF_SRCUBE_FX0000>("TfrmZYSF_SRCUBE_FX0000");
    w->edFromDate->setDate(QDate(2026, 12, 13));
    w->edToDate->setDate(QDate(2026, 12, 14));
    // The doctor out of the table by his key in the rows.
    w->PivotRows->setCurrentRow(1);
    QTest::keyClick(w->PivotRows, Qt::Key_Delete);
    EXPECT_EQ(w->PivotUnused->item(0)->text(), S("医生"));
    w->BitBtnStart->click();
    ASSERT_EQ(w->chart()->series().size(), 1);
    auto* bars = qobject_cast<QBarSeries*>(w->chart()->series().first());
    ASSERT_TRUE(bars);
    // The count of a QBarSeries is its number of bar sets, here one for each of the two days.
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets()[0]->label(), S("20261213"));
    // 稽核内科 then 稽核外科 (by their GBK bytes): the 13th 40 and 20, the 14th 25 and nothing.
    EXPECT_DOUBLE_EQ(bars->barSets()[0]->at(0) + bars->barSets()[0]->at(1), 60.0);
    EXPECT_DOUBLE_EQ(bars->barSets()[1]->at(0) + bars->barSets()[1]->at(1), 25.0);
    EXPECT_EQ(w->DecisionGrid1->rowCount(), 3) << "two departments and the total";
    // With the doctor removed the columns are department, 13th, 14th and total, so row 2, column 3
    // is the grand total: 40 + 20 + 25 = 85.
    EXPECT_EQ(w->DecisionGrid1->item(2, 3)->text(), S("85.00"));
    // Changing the summary redraws the grid without another start. Three lines with a quantity of
    // 1 each give 3.
    w->PivotSummary->setCurrentText(S("数量"));
    EXPECT_EQ(w->DecisionGrid1->item(2, 3)->text(), S("3"));
    w->PageControl1->setCurrentIndex(1);
    // Grabbing the second tab forces it to paint, so the chart is really drawn even though no
    // screen shows it.
    EXPECT_FALSE(w->grab().isNull());
    w->BitBtn1->click();
    EXPECT_TRUE(w->chart()->series().isEmpty());
    EXPECT_EQ(w->DecisionGrid1->rowCount(), 0);
}

TEST_F(FeeAuditWindowsTest, TheDimensionsMoveBetweenRowsColumnsAndTheUnusedOnes)
{
    const auto w = open<TfrmZYSF_SRCUBE_FX0000>("TfrmZYSF_SRCUBE_FX0000");
    w->edFromDate->setDate(QDate(2026, 12, 13));
    w->edToDate->setDate(QDate(2026, 12, 14));
    w->BitBtnStart->click();
    const auto headers = [&] {
        QStringList out;
        for (int c = 0; c < w->DecisionGrid1->columnCount(); ++c)
            out << w->DecisionGrid1->horizontalHeaderItem(c)->text();
        return out;
    };
    const auto texts = [](QListWidget* l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    };
    // The starting layout: department and doctor as rows, the day as the column dimension, and a
    // total at the end.
    EXPECT_EQ(headers(), (QStringList{S("科室"), S("医生"), S("20261213"), S("20261214"), S("合计")}));
    struct Step {
        QListWidget* list;
        int row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList rows, columns, unused;
    };
    // The steps form a chain: each starts from the lists the previous one left, so reordering or
    // dropping one changes what the later ones must expect. The last step moves the bottom row
    // down and must change nothing.
    const Step steps[] = {
        // The department to the columns: the day it held goes to the rows.
        {w->PivotRows, 0, Qt::Key_Right, Qt::ControlModifier, {S("医生"), S("操作日期")}, {S("科室")}, {}},
        // The day before the doctor.
        {w->PivotRows, 1, Qt::Key_Up, Qt::ControlModifier, {S("操作日期"), S("医生")}, {S("科室")}, {}},
        // The columns emptied, then the department back to the rows.
        {w->PivotColumns, 0, Qt::Key_Delete, Qt::NoModifier, {S("操作日期"), S("医生")}, {}, {S("科室")}},
        {w->PivotUnused, 0, Qt::Key_Left, Qt::ControlModifier, {S("操作日期"), S("医生"), S("科室")}, {}, {}},
        {w->PivotRows, 2, Qt::Key_Down, Qt::ControlModifier, {S("操作日期"), S("医生"), S("科室")}, {}, {}},
    };
    for (const Step& s : steps) {
        // The key acts on the current item, so the row has to be selected again before each press.
        s.list->setCurrentRow(s.row);
        QTest::keyClick(s.list, s.key, s.modifiers);
        EXPECT_EQ(texts(w->PivotRows), s.rows);
        EXPECT_EQ(texts(w->PivotColumns), s.columns);
        EXPECT_EQ(texts(w->PivotUnused), s.unused);
        // The layout the window reports must agree with the visible list after each move, not just
        // at the end.
        EXPECT_EQ(w->layoutChosen().rows, s.rows);
    }
    // Without a column dimension the summary is the one column.
    EXPECT_EQ(headers(), (QStringList{S("操作日期"), S("医生"), S("科室"), S("金额"), S("合计")}));
    // The department leaves the rows and its two names become column headings. Start is not
    // pressed again, so the grid is laid out anew from the data already read.
    w->moveDimension(S("科室"), w->PivotColumns, 0);
    EXPECT_EQ(headers(), (QStringList{S("操作日期"), S("医生"), S("稽核内科"), S("稽核外科"), S("合计")}));
}

TEST_F(FeeAuditWindowsTest, ListPrintsNameThePeriodQueried)
{
    session::gHospitalShortName = S("岚舟医院");
    const auto fees = open<ReportWindow>("TfrmZYSF_ZYBRFY_TJ0000");
    fees->edFromDate->setDate(QDate(2026, 12, 13));
    fees->edFromTime->setTime(QTime(0, 0));
    fees->edToTime->setTime(QTime(23, 59, 59));
    // Index 1 of this combo is chosen before the query, since the print title names the criteria.
    fees->combo(S("edZFLBMC"))->setCurrentIndex(1);
    fees->BtnQuery->click();
    ASSERT_TRUE(fees->BtnPrint->isEnabled());
    auto form = fees->listPrintForm();
    EXPECT_EQ(form->label(S("QRLabel1")).text, S("岚舟医院(全部)门诊(现金)病人费用统计表"));
    // The test leaves edToDate alone, so the 14th in this text is supplied by the window.
    EXPECT_EQ(form->label(S("lblYY")).text, S("统计时间:2026-12-13 00:00:00 至 2026-12-14 23:59:59"));

    const auto audit = open<FeeChangeWindow>("TfrmZYSF_FYYHTJ");
    audit->edFromDate->setDate(QDate(2026, 12, 1));
    audit->combo(S("edBDYY00"))->setEditText(S("费用优惠"));
    audit->BtnQuery->click();
    ASSERT_EQ(audit->result().rows.size(), 1);
    EXPECT_EQ(audit->result().rows.first().money(u"HJJE00"), Money::fromYuan(2));
    auto list = audit->listPrintForm();
    EXPECT_EQ(list->label(S("QRLabel1")).text, S("岚舟医院费用变动费用优惠统计表"));
    // This window's period has dates without times, unlike the patient fees print above.
    EXPECT_EQ(list->label(S("lblYY")).text, S("统计时间:2026-12-01 至 2026-12-14"));
    EXPECT_EQ(audit->specialTexts().title, S("岚舟医院门诊费用变动(费用优惠)统计表"));
}

TEST_F(FeeAuditWindowsTest, ChargeItemPrintsKeepTheirRunsCriteria)
{
    session::gHospitalShortName = S("岚舟医院");
    const auto w = open<TfrmZYSF_YLXM00_JH0000>("TfrmZYSF_YLXM00_JH0000");
    w->edFromDate->setDate(QDate(2026, 12, 13));
    w->edFromTime->setTime(QTime(0, 0));
    w->edToTime->setTime(QTime(23, 59, 59));
    w->edZXKSMC->setEditText(S("稽核内科"));
    w->BtnQuery->click();
    ASSERT_TRUE(w->BtnPrint->isEnabled());
    // 稽核内科 has two lines of the same item, so the summary grid holds one row and the detail grid
    // two.
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 1);
    EXPECT_EQ(w->DBGridEh2->model()->rowCount(), 2);
    // Both pickers are changed after the run without a new query; the title must still say 稽核内科
    // and the period still start on the 13th.
    w->edFromDate->setDate(QDate(2026, 12, 1));
    w->edZXKSMC->setEditText(S("稽核外科"));
    EXPECT_EQ(w->printTitle(false), S("岚舟医院稽核内科门诊收费项目汇总表"));
    EXPECT_EQ(w->printPeriod(), S("统计时间:2026-12-13 00:00:00 至 2026-12-14 23:59:59"));
    w->PageControl1->setCurrentIndex(1);
    // The detail title carries no department, neither the one queried nor the one now in the
    // picker.
    EXPECT_EQ(w->printTitle(true), S("岚舟医院门诊收费项目明细表"));
}

} // namespace
} // namespace his::reports
