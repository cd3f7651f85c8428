/*
 * Takes a month's quota items through building, printing, exporting, fetching again and
 * cancelling, with a scripted bridge answering in place of the centre. The fixture commits two
 * disease classes and installs the bridge with the scripted rows before a test begins; a test can
 * replace the script between steps to change the next answer. Checks compare the grids with the
 * scripted figures, the bridge's ledger with the requests sent, and the table SF_PYJJYX with the
 * requests left open. Replies to boxes are queued before the button or window opening that raises
 * them.
 */
#include "Road.h"

#include "common/engine/MoneyConversions.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "printing/ui/GridData.h"
#include "support/EmployeeBridgeStandIn.h"
#include "support/PageAssert.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace his::test {
namespace {

// The month's quota-item handover with the Panyu employee scheme: the stand-in of the bridge
// plays the centre, answering two disease classes and three settlements for any number.
class QuotaHandoverRoad : public Road {
protected:
    // The base set-up comes first because the inserts need its database. Rows is initialised when
    // the fixture is constructed, so it is ready here although it is declared last.
    void SetUp() override
    {
        Road::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_PYBZBM (BZDM00, BZMC00, JCXMLB) VALUES ('Q01', '限额肿瘤', '1'), ('Q02', '限额肾移植', '0')"));
        save.commit();
        ASSERT_TRUE(installEmployeeBridge(Rows));
    }
    // The reference points at rows held by the grid's model, so read it again after a step that
    // refills the grid. The grid must hold a ResultSetModel.
    static const db::ResultSet& rowsOf(QWidget* w, const char* grid)
    {
        return qobject_cast<printing::ResultSetModel*>(child<QTableView>(w, grid)->model())->rows();
    }
    // "生成新费用汇总统计" with the cut-off date typed over the proposed one; `boxes` message
    // boxes after it answered with OK.
    void buildByKeys(QWidget* w, const QString& cutOff, int boxes = 0)
    {
        nextModal([&](QDialog& input) {
            EXPECT_EQ(input.objectName(), S("frmInputDialog"));
            auto* edit = child<QLineEdit>(&input, "edtInput");
            ASSERT_TRUE(edit);
            // The proposed date is the server's own day. Selecting all of it makes the typed date
            // replace it instead of being added to it.
            EXPECT_EQ(edit->text(), db().serverNow().date().toString(S("yyyyMMdd")));
            edit->setFocus();
            edit->selectAll();
            typeText(cutOff);
            press(Qt::Key_Return);
        });
        // Pass exactly the number of boxes expected: these replies are queued before the button is
        // pressed and are used up as the boxes appear.
        for (int i = 0; i < boxes; ++i)
            answer(ui::Answer::Ok);
        pressButton(w, "btn2201");
    }

    // The figures agree with each other: for Q01 the pooled amounts 250.00 and 90.00 make the
    // 340.00 applied for, and its details of 170.00 and 80.00 make the 250.00. The details are
    // deliberately not in order of record number or date.
    const QString Rows = S("[QUOTAROWS]\nCount=2\n"
                           "Row1=BZDM=Q01|ZZRC=2|ZZYLFYZE=300.00|ZZZFJE=20.00|ZZTCJZJE=250.00|TXRC=1|TXYLFYZE=100.00|TXZFJE=0|"
                           "TXTCJZJE=90.00|ZRC=3|SQJJBFJE=340.00|BZ=\n"
                           "Row2=BZDM=Q02|TXRC=1|TXYLFYZE=80.00|TXZFJE=5.00|TXTCJZJE=60.50|ZRC=1|SQJJBFJE=60.50|BZ=\n"
                           "Details=3\n"
                           "Detail1=XH=7|ZGXM=Zhang Yi|ZGLB=1|SDYWH=S002|JZJLH=J2|JZRQ=20261120|BZDM=Q01|YLFZE=200.00|ZFJE=10.00|TCJZJE=170.00\n"
                           "Detail2=XH=8|ZGXM=Li Er|ZGLB=1|SDYWH=S001|JZJLH=J1|JZRQ=20261110|BZDM=Q01|YLFZE=100.00|ZFJE=12.00|TCJZJE=80.00\n"
                           "Detail3=XH=9|ZGXM=Wang San|ZGLB=2|SDYWH=S003|JZJLH=J3|JZRQ=20261115|BZDM=Q02|YLFZE=100.00|ZFJE=0|TCJZJE=60.50\n");
};

TEST_F(QuotaHandoverRoad, AMonthIsHandedOverPrintedExportedFetchedAgainAndCancelled)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* w = openWindow("Action_BB_XEXMFYHZXX", "frmMZSF_XEXMFYHZXX");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("限额项目费用汇总信息"));
        EXPECT_FALSE(child<QPushButton>(w, "btnPrint")->isEnabled());

        buildByKeys(w, S("20261130"));
        // Exactly one 2201 request reached the bridge, carrying the typed cut-off date and the
        // handover number that the grid shows next.
        EXPECT_EQ(employeeBridgeLedger(S("QUOTA|2201")), QStringList{S("QUOTA|2201|TJLB=3|TJJZRQ=20261130|JJYWH=QX000001|rows=0")});
        ASSERT_EQ(rowsOf(w, "dbgrd1").size(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(rowsOf(w, "dbgrd1")[0].str(u"JJYWH"), S("QX000001"));
        const db::ResultSet& sums = rowsOf(w, "dbgrdSBB");
        // Two classes and a total row. The total is 340.00 + 60.50 = 400.50, which is 40050 fen.
        ASSERT_EQ(sums.size(), 3);
        EXPECT_EQ(sums[2].str(u"BZMC00"), S("合计"));
        EXPECT_EQ(sums[2].money(u"SQJJBFJE"), Money::fromFen(40050));
        auto* summaryGrid = child<QTableView>(w, "dbgrdSBB");
        EXPECT_EQ(summaryGrid->model()->index(2, 10).data().toString(), S("400.50"));
        auto* detailGrid = child<QTableView>(w, "dbgrdMXB");
        // Two rows more than the three scripted details.
        ASSERT_EQ(detailGrid->model()->rowCount(), 5);
        // "自付金额" over the self-paid amount, "基本统筹金额" over the pooled one.
        const QString first = detailGrid->model()->index(0, 1).data().toString();
        // Li Er comes second in the script but first in the grid, so the rows are not simply shown
        // in the order received.
        EXPECT_EQ(first, S("Li Er"));
        EXPECT_EQ(detailGrid->model()->headerData(9, Qt::Horizontal).toString(), S("自付金额"));
        EXPECT_EQ(detailGrid->model()->index(0, 9).data().toString(), S("12.00"));
        EXPECT_EQ(detailGrid->model()->headerData(10, Qt::Horizontal).toString(), S("基本统筹金额"));
        EXPECT_EQ(detailGrid->model()->index(0, 10).data().toString(), S("80.00"));

        // The declaration form: the two-level header and the amount applied for in capitals.
        report::Document form;
        // The document is copied into a variable that outlives the dialog, so its pages can be
        // checked after the preview has closed.
        nextModal([&](QDialog& d) {
            auto* p = qobject_cast<report::PreviewDialog*>(&d);
            ASSERT_TRUE(p);
            form = p->view().document();
            press(Qt::Key_Escape);
        });
        pressButton(w, "btnPrint");
        ASSERT_EQ(form.pageCount(), 1);
        const QString texts = pageTexts(form.pages[0]).join(u'|');
        for (const QString& t : {S("广州市番禺区医疗保险定点医疗机构医疗费月结申报表（门特限额项目）"), S("2026年11月"), S("交接业务号：QX000001"),
                                 S("申请拨付金额合计（大写）：") + *common::MoneyToChinese(Money::fromFen(40050)), S("制表人：张敏"), S("限额肿瘤"), S("340.00"), S("合计"), S("400.50")})
            EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << texts.toStdString();

        // The detail exported: its sheet saved as .xlsx and read back.
        auto* tabs = child<QTabWidget>(w, "pgc1");
        tabs->tabBar()->setFocus();
        // The right arrow moves from the first tab to the second; the index is checked before the
        // export, which is to take the detail.
        press(Qt::Key_Right);
        settle();
        ASSERT_EQ(tabs->currentIndex(), 1);
        // The checks inside the handler count only if it ran; this flag proves that the export
        // dialog did open.
        bool exported = false;
        nextModal([&](QDialog& d) {
            exported = true;
            const QString all = savedSheetCells(d).join(u'|');
            for (const QString& t : {S("广州市番禺区医疗保险定点医疗机构医疗费用明细表（门特限额项目）"), S("交接业务号:QX000001   单位：元"),
                                     S("自付金额"), S("Wang San"), S("小计"), S("复核人:")})
                EXPECT_TRUE(all.contains(t)) << t.toStdString() << " in " << all.toStdString();
            press(Qt::Key_Escape);
        });
        pressButton(w, "btnTSDY");
        EXPECT_TRUE(exported);

        // Fetched again: the centre now answers one class only.
        scriptEmployeeBridge(S("[QUOTAROWS]\nCount=1\nRow1=BZDM=Q02|ZRC=1|SQJJBFJE=60.50\nDetails=0\n"));
        answer(ui::Answer::Ok);
        pressButton(w, "btnSBBMXB");
        EXPECT_EQ(messages().last(), S("提示|重新生成限额项目费用汇总信息成功!"));
        // One class and the total remain, while the list of handovers still has its single row:
        // the new answer replaces the old figures and adds no handover.
        EXPECT_EQ(rowsOf(w, "dbgrdSBB").size(), 2);
        EXPECT_EQ(rowsOf(w, "dbgrd1").size(), 1);

        // Cancelled after the question that names it.
        answer(ui::Answer::Yes);
        // Replies are used in the order queued: Yes for the question, then OK for the message of
        // success.
        answer(ui::Answer::Ok);
        pressButton(w, "btnCXJJYWH");
        EXPECT_TRUE(messages().contains(S("确认|确定要取消交接业务号为QX000001的费用汇总统计吗？"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(messages().last(), S("提示|取消费用汇总统计成功！"));
        EXPECT_EQ(rowsOf(w, "dbgrd1").size(), 0);
        // With no handover left in the list there is nothing to cancel, so the button is disabled.
        EXPECT_FALSE(child<QPushButton>(w, "btnCXJJYWH")->isEnabled());

        pressButton(w, "btnClose");
    });
}

// The centre took 2201 but its answer was lost: the request stays committed, and every opening
// tells the cashier of it until he clears it after checking with the centre.
TEST_F(QuotaHandoverRoad, AHandoverWhoseAnswerWasLostIsShownAtTheNextOpeningUntilCleared)
{
    scriptEmployeeBridge(S("[QUOTA:2201]\nMode=late\n"));
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* w = openWindow("Action_BB_XEXMFYHZXX", "frmMZSF_XEXMFYHZXX");
        ASSERT_TRUE(w);
        // The bridge's own box, then the window's.
        buildByKeys(w, S("20261130"), 2);
        // The request did reach the bridge although the window reports an error, so the centre may
        // hold a handover that the grid does not show.
        EXPECT_EQ(employeeBridgeLedger(S("QUOTA|2201")).size(), 1);
        EXPECT_TRUE(messages().last().startsWith(S("错误|在进行费用汇总统计时出错"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(rowsOf(w, "dbgrd1").size(), 0);
        // The one row left here is what the next opening reads to tell the cashier about the
        // stopped run.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYJJYX")).toInt(), 1);
        pressButton(w, "btnClose");

        // Opened again: the stopped run is told; kept while the cashier has not checked it.
        const int before = messages().size();
        // The question comes up while the window is opening, so its answer is queued before
        // openWindow. No keeps the row, as the count below shows.
        answer(ui::Answer::No);
        w = openWindow("Action_BB_XEXMFYHZXX", "frmMZSF_XEXMFYHZXX");
        ASSERT_TRUE(w);
        ASSERT_EQ(messages().size(), before + 1);
        const QString told = messages().last();
        EXPECT_TRUE(told.contains(S("截止日期20261130")) && told.contains(S("未得到医保中心的答复"))) << told.toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYJJYX")).toInt(), 1);
        pressButton(w, "btnClose");

        answer(ui::Answer::Yes);
        w = openWindow("Action_BB_XEXMFYHZXX", "frmMZSF_XEXMFYHZXX");
        ASSERT_TRUE(w);
        // One message for each of the two openings. The Yes given this time removes the row, so
        // the count of open requests falls to zero.
        EXPECT_EQ(messages().size(), before + 2);
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYJJYX")).toInt(), 0);
        EXPECT_EQ(rowsOf(w, "dbgrd1").size(), 0);
        pressButton(w, "btnClose");
    });
}

} // namespace
}
