/*
 * Drives the hospital program's main window with clicks and key presses, then checks both what the
 * widgets show and what was written to the database. The fixture seeds one patient visit, numbered
 * 9399010001, with an unsettled bill, a settled bill and a prescription, and the tests reach
 * everything by typing that number. Each test logs in as 1001 and does its work in the callback
 * given to start(). Replies to modal dialogs are set up with answer() or nextModal() before the
 * key press that raises the dialog. Reversals are checked as rows with negative amounts that point
 * back at the seeded row.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "platform/core/Workstation.h"

#include <QColor>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// An order reversed at the desk ("医技(处方)项目冲销") with the second person's check and the
// quantity, then corrected in the fee correction window before settlement; and a settlement
// cancelled from "门诊病人取消结算", whose second cancel is refused.
class ReversalRoad : public Road {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the next line already queries db().
        Road::SetUp();
        // Looked up from 1001, the same number the tests log in with, so the seeded bills,
        // settlement and payment carry the logged-in user as their operator.
        cashierId = db().queryValue(S("SELECT YGBH00 FROM BM_YGBM00 WHERE XKH000 = '1001'")).toInt();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_MZFYGZTFCL', 'N', '999')"));
        // 1002 is the second person who signs the check dialog in the first test; the tests
        // themselves log in as 1001.
        grantModules(save, "1002", {"4XMCY"});
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, YBLB00, YBID00, BRCSRQ) VALUES "
                    "(939901, 'B939901', '冲销甲', '男', 1, '0', '0', '19800101')"));
        // The department is the smallest BMBH00 already in BM_BMBM00, so the seed depends on that
        // table having rows; on an empty table MIN gives NULL.
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHKS00, LBBH00, SFYY00, YBGHH0) VALUES "
                    "(939901, '9399010001', 939901, '20261214', (SELECT MIN(BMBH00) FROM BM_BMBM00), 1, 'N', '0')"));
        // Two units of an examination charged and not settled; a settled bill of the same visit.
        const std::pair<qint64, qint64> bills[] = {{939901, 0}, {939902, 939902}};
        // JZDH00 is 0 on the unsettled bill 939901, while bill 939902 carries the number of the
        // settlement inserted further down. Keep these pairs in step with that row.
        for (const auto& [djh, jz] : bills) {
            save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
                        "JZJE00, GFJE00, YBDJH0, CZY000, CZRQ00, CZSJ00) VALUES (:djh, :jz, 1, '9399010001', 939901, 939901, '冲销甲', 1, "
                        "80, 80, 0, 0, '0', :czy, '20261214', '09:00:00')"),
                      {{S("djh"), djh}, {S("jz"), jz}, {S("czy"), cashierId}});
            // One :djh binding fills both DJH000 and MXID00, so the detail line has the same
            // number as its bill. The amounts must agree with the bill: 40 x 2 = 80.
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, "
                        "CXBZ00, SFYDJ0, CZRQ00, CZSJ00) VALUES (:djh, :djh, 1, 'CT检查', 40, 2, 80, 80, 0, 0, 'Z', '1', '20261214', "
                        "'09:00:00')"),
                      {{S("djh"), djh}});
        }
        // The order hangs on the unsettled bill 939901 through SFDJH0. It starts with 2 units and
        // CXSL00 at 0, which is why the quantity dialog is later expected to offer 2.
        save.exec(S("INSERT INTO YJ_YW0000 (YJDJH0, YJFZH0, BRID00, ZYGHID, ZYHGHH, ZLXMJC, SFDJH0, XMZT00, KDKSBH, KDYSXM, KDRQ00, "
                    "KDSJ00, SL0000, CXSL00) VALUES (939001, 939001, 939901, 939901, '9399010001', 'CT检查', 939901, '1', "
                    "(SELECT MIN(BMBH00) FROM BM_BMBM00), '钱医生', '20261214', '08:00:00', 2, 0)"));
        save.exec(S("INSERT INTO YJ_YWJJ00 (ID0000, YJDJH0, YJFZH0, SFXMID, SFCS00, JJJE00, ZFJE00, JZJE00, GFJE00, JMJE00, QZFJE0, "
                    "CXBZ00) VALUES (939001, 939001, 939001, 1, 2, 40, 80, 0, 0, 0, 0, '0')"));
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, XM0000, BRID00, XJJE00, ZZJE00) "
                    "VALUES (939902, 939902, 'F939902', '0', '1', 'N', '冲销甲', 939901, 80, 0)"));
        // CXJZDH is 0 here, so the later lookup by CXJZDH = 939902 finds only a row written by the
        // cancellation, not this one.
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, "
                    "ZFJE00, JZJE00, GFJE00, JZY000, CZYXM0, FBBH00, YBLB00, SFYB00) VALUES (939902, 939902, 0, 939901, '20261214', "
                    "'09:00:00', 939901, '0', 1, 80, 80, 80, 0, 0, :czy, '张敏', 1, '0', 'N')"),
                  {{S("czy"), cashierId}});
        // This is the patient's only seeded payment, 80, so the sum over the patient can reach
        // zero only if the cancellation offsets it in full.
        save.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00, JFCZY0) VALUES "
                    "(939903, 939901, 0, 80, '20261214', '09:00:00', 1, '现金', 939902, :czy)"),
                  {{S("czy"), cashierId}});
        // A charged drug prescription of the visit for the refund request.
        save.exec(S("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, GHID00, GHH000, BRXM00, XB0000, SRRQ00, SRSJ00, CFZJE0, DJH000, "
                    "SSKS00, GHKS00, CZY000, SFKSLY, YSXM00, YPDLBH, YFBMBH) VALUES ('939911', '1', 939901, 939901, '9399010001', '冲销甲', "
                    "'男', '20261214', '08:20:00', 24, 939902, (SELECT MIN(BMBH00) FROM BM_BMBM00), (SELECT MIN(BMBH00) FROM BM_BMBM00), "
                    ":czy, 'N', '钱医生', '1', (SELECT MIN(BMBH00) FROM BM_BMBM00))"),
                  {{S("czy"), cashierId}});
        // The line price has to match the prescription total, 12 x 2 = 24; the window's two
        // footers are both compared with 24.00.
        save.exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPMC00, LSDJ00, YPZSL0, SFZBY0, CFDW00, YPNM00, YBLB00) VALUES "
                    "(939911, '939911', '阿莫西林胶囊', 12, 2, 'N', '盒', 939911, '4')"));
        // Shares YPNM00 939911 with the prescription line; the alias is expected in the status bar
        // of the refund window.
        save.exec(S("INSERT INTO BM_YPBM00 (YPNM00, BMMC00) VALUES (939911, '阿莫仙')"));
        // Committed before the test body runs, so the windows opened there find the whole visit.
        save.commit();
    }
    qint64 cashierId = 0;
};

TEST_F(ReversalRoad, AnOrderReversedAtTheDeskIsCorrectedBeforeSettlement)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Act_FY_YJXMCX"));
        QPointer<QWidget> w = activeChild();
        // A failed ASSERT returns from this lambda only, which stops the remaining steps from
        // using a null window.
        ASSERT_TRUE(w && w->objectName() == QLatin1String("frmYJ_Xmcx"));
        EXPECT_EQ(w->windowTitle(), S("医技项目冲销"));
        auto* reg = child<QLineEdit>(w, "UMEdtZYHGHH");
        auto* pending = child<QTableWidget>(w, "DBGridEhYw");
        ASSERT_TRUE(reg && pending);
        // typeText and press take no target widget, so the field is given the focus before the
        // keys are sent.
        reg->setFocus();
        typeText(S("9399010001"));
        press(Qt::Key_Return);
        // The examination and the charged prescription of the visit; the examination first.
        ASSERT_EQ(pending->rowCount(), 2);
        EXPECT_EQ(pending->item(0, 7)->text(), S("CT检查"));
        // The replies below are written for the examination, so it has to be the current row when
        // Alt+A is pressed.
        ASSERT_EQ(pending->currentRow(), 0);

        // The replies are set up in the order the dialogs come: confirmation, second user's check,
        // quantity, print question. Alt+A starts the chain only after all of them are in place.
        answer(ui::Answer::Yes);   // 确实要冲销"CT检查"诊疗单吗?
        nextModal([](QDialog& check) {
            EXPECT_EQ(check.windowTitle(), S("项目冲销核对用户验证"));
            typeText(S("1002"));
            press(Qt::Key_Return);
            typeText(S("abcd"));
            press(Qt::Key_Y, Qt::AltModifier);
        });
        // The field offers the full 2 units, and the test enters 1, so half of the order stays
        // valid.
        nextModal([](QDialog& quantity) {
            EXPECT_EQ(quantity.windowTitle(), S("请确认冲销:\"CT检查\"数量!"));
            EXPECT_EQ(child<QLineEdit>(&quantity, "UserMaskEdit1")->text(), S("2"));
            typeText(S("1"));
            press(Qt::Key_Return);
            press(Qt::Key_S, Qt::AltModifier);
        });
        answer(ui::Answer::No);    // 项目冲销成功,[是][否]打印冲销单？
        press(Qt::Key_A, Qt::AltModifier);
        // The reversal is a separate row that names the original in CXDJH0. SL0000 is a quantity,
        // merely read through the Money type: -1 here means one unit, not one yuan.
        EXPECT_EQ(db().queryValue(S("SELECT SL0000 FROM YJ_YW0000 WHERE CXDJH0 = 939001")).toMoney(), -Money::fromYuan(1));
        // The QPointer turns null only when the window is really destroyed, not just hidden, so
        // events are allowed to settle before it is checked.
        press(Qt::Key_X, Qt::AltModifier);
        settle();
        EXPECT_TRUE(w.isNull());

        // This part depends on the reversal above: the corrected order 939001 is the one that had
        // a unit taken back.
        click(S("Action_FY_TF"));
        QPointer<QWidget> c = activeChild();
        ASSERT_TRUE(c && c->objectName() == QLatin1String("frmMZSF_FYXX00_TuiFei"));
        child<QLineEdit>(c, "edMZH001")->setFocus();
        typeText(S("9399010001"));
        press(Qt::Key_Return);
        auto* pages = child<QTabWidget>(c, "PageControl1");
        auto* orders = child<QTableWidget>(c, "DBGrid5");
        ASSERT_TRUE(pages && orders);
        // The orders are on the second page, reached as a user would, with the right arrow on the
        // tab bar.
        pages->tabBar()->setFocus();
        press(Qt::Key_Right);
        ASSERT_EQ(pages->currentIndex(), 1);
        ASSERT_EQ(orders->rowCount(), 1);
        EXPECT_EQ(orders->item(0, 0)->text(), S("939001"));
        // Alt+Q is used twice: here it answers the prompt, and below it is sent to the window to
        // start the correction. The prompt's handler must therefore be registered first.
        nextModal([](QDialog& prompt) { press(Qt::Key_Q, Qt::AltModifier); });
        answer(ui::Answer::Ok);
        press(Qt::Key_Q, Qt::AltModifier);
        EXPECT_TRUE(messages().join(u'\n').contains(S("非处方项目更正处理成功1条,失败0条"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(orders->rowCount(), 0);
        // One of two units at 40 was reversed, so the correcting bill is -40 against the original
        // 80, linked through CXDJH0.
        EXPECT_EQ(db().queryValue(S("SELECT HJJE00 FROM SF_BRFY00 WHERE CXDJH0 = 939901")).toMoney(), -Money::fromYuan(40));
    });
}

// The lists narrow by a column's condition (a double-click on the column); 刷新 clears it; Ctrl+F12
// opens the declaration's template in the report designer.
TEST_F(ReversalRoad, TheListsFilterByColumnAndTheDeclarationOpensInTheDesigner)
{
    // The template is written before the program starts, under the exact file name the designer's
    // title is compared with at the end.
    QFile declaration(workstation::folder() + S("/项目执行遗失声明单.fr3"));
    ASSERT_TRUE(declaration.open(QIODevice::WriteOnly));
    declaration.write(QByteArray(R"({"objects": [{"name": "Title", "x": 10, "y": 0, "w": 100, "h": 8, "text": "项目执行单遗失声明单"}]})"));
    // Closing flushes the buffered text to disk, so the designer can read the complete template.
    declaration.close();
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Act_FY_YJXMCX"));
        QPointer<QWidget> w = activeChild();
        ASSERT_TRUE(w && w->objectName() == QLatin1String("frmYJ_Xmcx"));
        child<QLineEdit>(w, "UMEdtZYHGHH")->setFocus();
        typeText(S("9399010001"));
        press(Qt::Key_Return);
        auto* pending = child<QTableWidget>(w, "DBGridEhYw");
        ASSERT_TRUE(pending);
        ASSERT_EQ(pending->rowCount(), 2);
        // Filtering hides rows instead of removing them, so rowCount() would stay at 2; only the
        // rows not hidden are counted.
        const auto visible = [pending] {
            int n = 0;
            for (int r = 0; r < pending->rowCount(); ++r)
                n += pending->isRowHidden(r) ? 0 : 1;
            return n;
        };
        // 名称 of the examination: only rows whose name holds "CT" stay.
        nextModal([](QDialog& condition) {
            EXPECT_EQ(condition.windowTitle(), S("查询条件"));
            // Selects whatever the input already holds, so that CT replaces it and is not
            // appended.
            press(Qt::Key_A, Qt::ControlModifier);
            typeText(S("CT"));
            press(Qt::Key_Return);
        });
        const QModelIndex name = pending->model()->index(0, 7);
        // Column 7 may lie outside the visible part of the grid. Without scrolling first, the
        // centre of its rectangle could fall outside the viewport and the clicks would miss.
        pending->scrollTo(name);
        settle();
        const QRect cell = pending->visualRect(name);
        // visualRect() gives viewport coordinates, so the mouse events go to the viewport and not
        // to the table itself.
        QTest::mouseClick(pending->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(pending->viewport(), Qt::LeftButton, {}, cell.center());
        settle();
        EXPECT_EQ(visible(), 1);
        EXPECT_FALSE(pending->isRowHidden(0));
        EXPECT_EQ(pending->item(0, 7)->text(), S("CT检查"));
        press(Qt::Key_R, Qt::AltModifier);   // 刷新(&R)
        EXPECT_EQ(visible(), 2);

        // Filled by the handler while the dialog is open and compared afterwards. If no dialog
        // appears it stays empty and the comparison fails.
        QString designer;
        nextModal([&](QDialog& d) {
            designer = d.windowTitle();
            press(Qt::Key_Escape);
        });
        pending->setFocus();
        press(Qt::Key_F12, Qt::ControlModifier);
        EXPECT_EQ(designer, S("报表设计 - 项目执行遗失声明单.fr3"));
    });
}

TEST_F(ReversalRoad, ASettlementIsCancelledOnceFromItsWindow)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_FY_CXJS00"));
        QPointer<QWidget> w = activeChild();
        ASSERT_TRUE(w && w->objectName() == QLatin1String("frmMZSF_CANCEL_BRJS00"));
        EXPECT_EQ(w->windowTitle(), S("病人取消结算"));
        child<QLineEdit>(w, "edGHH000")->setFocus();
        typeText(S("9399010001"));
        press(Qt::Key_Return);
        auto* grid = child<QTableWidget>(w, "DBGrid1");
        ASSERT_TRUE(grid);
        ASSERT_EQ(grid->rowCount(), 1);
        // Alt+C is the main window's "查询(&C)" menu: the button is reached by focus and Space.
        auto* cancel = child<QPushButton>(w, "BtnPrint");
        ASSERT_TRUE(cancel && cancel->isEnabled());
        answer(ui::Answer::Ok);   // 恭喜! 病人结算取消操作成功!
        cancel->setFocus();
        press(Qt::Key_Space);
        EXPECT_TRUE(messages().join(u'\n').contains(S("恭喜! 病人结算取消操作成功!"))) << messages().join(u'\n').toStdString();
        // The cancellation is a new settlement row of -80 that names the original in CXJZDH.
        EXPECT_EQ(db().queryValue(S("SELECT HJJE00 FROM SF_JZB000 WHERE CXJZDH = 939902")).toMoney(), -Money::fromYuan(80));
        EXPECT_EQ(db().queryValue(S("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE BRID00 = 939901")).toMoney(), Money());
        // Again: refused, nothing more written.
        QString form;
        // The title is kept outside the handler, so the test also fails if the second attempt
        // raises no dialog at all.
        nextModal([&](QDialog& f) {
            form = f.windowTitle();
            press(Qt::Key_Escape);
        });
        cancel->setFocus();
        press(Qt::Key_Space);
        EXPECT_EQ(form, S("操作失败"));
        // The count is still 1, so the refused attempt added no second cancelling row.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_JZB000 WHERE CXJZDH = 939902")).toInt(), 1);
    });
}

TEST_F(ReversalRoad, ARefundRequestIsFiledForACharegedPrescription)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_YF_CFTFSQ"));
        QPointer<QWidget> w = activeChild();
        ASSERT_TRUE(w && w->objectName() == QLatin1String("frmYF_MZCFTYSQ"));
        EXPECT_EQ(w->windowTitle(), S("门诊处方退费申请"));
        // No setFocus here: the window itself must put the focus in the number field, and the
        // typing below relies on it.
        ASSERT_EQ(focused(), child<QLineEdit>(w, "UEdtGHH"));
        typeText(S("9399010001"));
        press(Qt::Key_Return);
        auto* list = child<QTableWidget>(w, "DBGridEh2");
        ASSERT_TRUE(list);
        ASSERT_EQ(list->rowCount(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(list->item(0, 0)->text(), S("939911"));
        auto* lines = child<QTableWidget>(w, "DBGridEh1");
        EXPECT_EQ(lines->rowCount(), 1);
        EXPECT_EQ(child<QLabel>(w, "footerMaster")->text(), S("合  计 24.00"));
        EXPECT_EQ(child<QLabel>(w, "footerLines")->text(), S("合  计 24.00"));
        EXPECT_EQ(child<QPushButton>(w, "nbLast")->toolTip(), S("末记录"));
        EXPECT_EQ(list->item(0, 7)->text(), S("已记账"));
        EXPECT_EQ(lines->item(0, 0)->text(), S("正常"));
        EXPECT_EQ(lines->item(0, 13)->text(), S("甲类"));
        EXPECT_EQ(lines->item(0, 1)->foreground().color(), QColor(Qt::darkGreen));
        auto* status = mainWindow()->findChild<QStatusBar*>();
        ASSERT_TRUE(status);
        // The hint label is not looked up by name, so every label in the status bar is compared.
        // The match is exact, including the run of spaces and the trailing comma after the alias.
        bool aliasShown = false;
        for (QLabel* l : status->findChildren<QLabel*>())
            aliasShown = aliasShown || l->text() == S("请输入挂号号然后回车     药品别名:阿莫仙, ");
        EXPECT_TRUE(aliasShown);
        answer(ui::Answer::Ok);   // 退费申请,保存成功
        press(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(messages().join(u'\n').contains(S("退费申请,保存成功"))) << messages().join(u'\n').toStdString();
        // The request is stored as a prescription of its own for the full amount, -24, tied to the
        // original by BCCFH0.
        EXPECT_EQ(db().queryValue(S("SELECT CFZJE0 FROM YF_MZCF00 WHERE BCCFH0 = '939911'")).toMoney(), -Money::fromYuan(24));
        // Once filed, the prescription leaves the list, so it can't be picked there for a second
        // request.
        EXPECT_EQ(list->rowCount(), 0);
    });
}

} // namespace
} // namespace his::test
