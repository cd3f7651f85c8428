#include "Road.h"

#include "platform/db/StoredProc.h"
#include "platform/libs/Library.h"
#include "platform/core/Text.h"
#include "platform/report/Preview.h"
#include "printing/ui/LayoutForm.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "support/PageAssert.h"
#include "support/PdfTools.h"
#include "widgets/ui/TFrmMsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QColor>
#include <QDir>
#include <QTextEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QRegularExpression>
#include <QTest>
#include <QTableView>

namespace his::test {
namespace {


// The deposit desk from the main window's keys: 黄丽 (card 66910002, 200.00 in cash) pays in
// 100.00 at F9 and takes 50.00 back at F11.
class DepositRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // The card edit takes typed card numbers through the card library.
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), workstationDir.filePath(libs::libraryFileName(S("ICK_DLL.dll")))));
        recordPrinting();
    }
    Money cash()
    {
        return db().queryValue(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 910002 AND JFLBID = 1")).toMoney();
    }
    // Her card typed into the focused card edit and the patient found.
    void findByCard(QDialog& window)
    {
        auto* card = child<QLineEdit>(&window, "edICKH00");
        ASSERT_EQ(focused(), card);
        typeText(S("66910002"));
        press(Qt::Key_Return);
        EXPECT_EQ(child<QLineEdit>(&window, "edBRXM00")->text(), S("黄丽"));
        EXPECT_EQ(child<QLineEdit>(&window, "edZHZT00")->text(), S("账户有效"));
        EXPECT_EQ(child<QLineEdit>(&window, "edXJYE00")->text(), cash().toString(2));
        ASSERT_EQ(focused(), child<QLineEdit>(&window, "edYJJE00"));
    }
};

TEST_F(DepositRoad, ADepositIsTakenAndPaidBackFromTheMainWindowsKeys)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        nextModal([&](QDialog& window) {
            EXPECT_EQ(window.windowTitle(), S("门诊预交金收款处理"));
            EXPECT_EQ(child<QComboBox>(&window, "edBRZFFS")->currentText(), S("现金"));
            EXPECT_EQ(child<QComboBox>(&window, "edJFLBMC")->currentText(), S("门诊预交金"));
            EXPECT_EQ(child<QLineEdit>(&window, "edYJJPJH")->text(), S("7170001"));
            findByCard(window);
            // A letter is not an amount; two decimals are the most.
            typeText(S("1x00.505"));
            EXPECT_EQ(child<QLineEdit>(&window, "edYJJE00")->text(), S("100.50"));
            press(Qt::Key_Return);
            ASSERT_EQ(focused(), child<QPushButton>(&window, "btnOK"));
            answer(ui::Answer::Ok);   // 病人预交金处理成功
            nextModal([&](QDialog& change) {
                EXPECT_EQ(child<QLineEdit>(&change, "edYSXJ00")->text(), S("100.50"));
                press(Qt::Key_Return);
            });
            press(Qt::Key_Q, Qt::AltModifier);
        });
        press(Qt::Key_F9);
        EXPECT_EQ(cash(), *Money::parse(u"300.5"));
        EXPECT_EQ(db().queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLXBM = '7' AND PJSYR0 = '1001'")).toString(), S("7170002"));

        nextModal([&](QDialog& window) {
            EXPECT_EQ(window.windowTitle(), S("门诊预交金退款处理"));
            EXPECT_EQ(child<QPushButton>(&window, "btnOK")->text(), S("退款(&A)"));
            findByCard(window);
            typeText(S("50"));
            press(Qt::Key_Return);
            answer(ui::Answer::Ok);   // 病人预交金处理成功
            press(Qt::Key_A, Qt::AltModifier);
        });
        press(Qt::Key_F11);
        EXPECT_EQ(cash(), *Money::parse(u"250.5"));
        EXPECT_EQ(db().queryValue(S("SELECT JFJE00 FROM SF_BRJFB0 WHERE BRID00 = 910002 AND JFBZ00 = '1'")).toMoney(),
                  *Money::parse(u"-50"));
        // Her receipt and refund slip went to the printer.
        ASSERT_EQ(printed.size(), 2u);
        EXPECT_EQ(test::findText(printed[0], S("壹佰元零伍角整(￥100.50)")).size(), 1u);
        EXPECT_EQ(test::findText(printed[1], S("伍拾元整(￥50.00)")).size(), 1u);
        EXPECT_EQ(test::findText(printed[1], S("4401910002")).size(), 1u);
        // Cash has no transfer unit to print, and the balance keeps its fen.
        for (const report::Document& paper : printed)
            EXPECT_TRUE(test::findText(paper, S("华南电力公司")).empty());
        EXPECT_EQ(test::findText(printed[0], S("预交金账户余额:300.50")).size(), 1u);

        // The day's deposits of her card in the deposit query, then its refunds alone.
        click(S("Action_BR_YYJ_Cir"));
        QWidget* query = activeChild();
        ASSERT_TRUE(query && query->objectName() == S("frmMZSF_MZYJJ0_Cir000"));
        auto* card = child<QLineEdit>(query, "edICKH00");
        card->setFocus();
        settle();
        typeText(S("66910002"));
        press(Qt::Key_Return);
        auto* list = child<QTableView>(query, "DBGridEh1");
        ASSERT_EQ(list->model()->rowCount(), 2);
        EXPECT_EQ(list->model()->index(0, 1).data().toString(), S("退款"));
        EXPECT_EQ(list->model()->index(1, 6).data().toString(), S("100.50"));
        // The legend shows each colour beside its text.
        for (const auto& [name, colour] : {std::pair{"shpVoid", QColor(Qt::red)}, std::pair{"shpRefund", QColor(Qt::blue)}}) {
            auto* swatch = child<QWidget>(query, name);
            ASSERT_TRUE(swatch);
            EXPECT_TRUE(swatch->isVisible()) << name;
            EXPECT_EQ(swatch->palette().color(QPalette::Window), colour) << name;
        }
        QTest::mouseClick(child<QCheckBox>(query, "ckYJJTK"), Qt::LeftButton);
        settle();
        ASSERT_EQ(list->model()->rowCount(), 1);
        EXPECT_EQ(list->model()->index(0, 6).data().toString(), S("-50.00"));
        // Her refund slip printed again on the next number of the refund book.
        const QString before = db().queryValue(S("SELECT PJXH00 FROM SF_BRJFB0 WHERE BRID00 = 910002 AND JFBZ00 = '1'")).toString();
        press(Qt::Key_P, Qt::AltModifier);
        EXPECT_TRUE(messages().filter(S("尚未实现")).isEmpty());
        ASSERT_EQ(printed.size(), 3u);
        EXPECT_EQ(test::findText(printed[2], S("伍拾元整(￥50.00)")).size(), 1u);
        const QString after = db().queryValue(S("SELECT PJXH00 FROM SF_BRJFB0 WHERE BRID00 = 910002 AND JFBZ00 = '1'")).toString();
        EXPECT_NE(after, before);
        EXPECT_EQ(db().queryValue(S("SELECT SFBD00 FROM SF_PJSYQK WHERE PJXH00 = :xh AND PJZT00 = '0'"), {{S("xh"), after}}).toString(),
                  S("Y"));
    });
}

// Where the site prints receipts from its report file, F9's receipt comes from that file with her
// deposit row and the amounts in capitals.
TEST_F(DepositRoad, TheSitesReportFileReceiptPrintsAfterADeposit)
{
    {
        db::SaveScope s(db());
        db().exec(S("DELETE FROM XT_XTCS00 WHERE NAME00 = 'SF_YJJFPSFSYXGS'"));
        db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_YJJFPSFSYXGS', 'Y', '999')"));
        s.commit();
    }
    QFile file(workstationDir.filePath(S("门诊预缴金格式.fr3")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"paper": {"widthMm": 180, "lengthMm": 90}, "objects": [
        {"name": "M_XLH00", "x": 140, "y": 0, "w": 30, "h": 5},
        {"name": "Who", "x": 0, "y": 10, "w": 120, "h": 5, "text": "[BRXM00] [ZFFSMC]", "fixed": true},
        {"name": "M_jkdx", "x": 0, "y": 20, "w": 80, "h": 5},
        {"name": "M_zhjedx", "x": 0, "y": 30, "w": 80, "h": 5}]})");
    file.close();
    start(loginAs(S("1001"), S("1234")), [&] {
        nextModal([&](QDialog& window) {
            findByCard(window);
            typeText(S("20"));
            press(Qt::Key_Return);
            answer(ui::Answer::Ok);   // 病人预交金处理成功
            nextModal([&](QDialog&) { press(Qt::Key_Return); });
            press(Qt::Key_Q, Qt::AltModifier);
        });
        press(Qt::Key_F9);
        EXPECT_EQ(cash(), *Money::parse(u"220"));
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(test::findText(printed[0], S("7170001")).size(), 1u);
        EXPECT_EQ(test::findText(printed[0], S("贰拾元整")).size(), 1u);
        EXPECT_EQ(test::findText(printed[0], S("贰佰贰拾元整")).size(), 1u);
        EXPECT_EQ(test::findText(printed[0], S("黄丽 现金")).size(), 1u);
    });
}

// A deposit taken at F9 by mistake is voided in "门诊预交金作废处理": her card finds it, the button voids
// it after the question, and the money and the receipt are taken back.
TEST_F(DepositRoad, ADepositTakenByMistakeIsVoidedByItsCashier)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        nextModal([&](QDialog& window) {
            findByCard(window);
            typeText(S("100"));
            press(Qt::Key_Return);
            answer(ui::Answer::Ok);   // 病人预交金处理成功
            nextModal([&](QDialog&) { press(Qt::Key_Return); });
            press(Qt::Key_Q, Qt::AltModifier);
        });
        press(Qt::Key_F9);
        EXPECT_EQ(cash(), *Money::parse(u"300"));

        click(S("Action_BR_YYJ_ZuoFei"));
        QWidget* window = activeChild();
        ASSERT_TRUE(window && window->objectName() == S("frmZYSF_YJJ000_TSCL00"));
        EXPECT_EQ(window->windowTitle(), S("门诊预交金作废处理"));
        ASSERT_EQ(focused(), child<QLineEdit>(window, "edICKH00"));
        typeText(S("66910002"));
        press(Qt::Key_Return);
        auto* list = child<QTableView>(window, "DBGridEh1");
        ASSERT_EQ(list->model()->rowCount(), 1);
        EXPECT_EQ(list->model()->index(0, 1).data().toString(), S("7170001"));
        EXPECT_EQ(list->model()->index(0, 7).data().toString(), S("100.00"));
        answer(ui::Answer::Yes);   // 确定作废该预交金票据吗?
        answer(ui::Answer::Ok);    // the list searched again is empty
        // Alt+F belongs to the main window's menu while a child window is open: the button is clicked.
        QTest::mouseClick(child<QPushButton>(window, "btnVoid"), Qt::LeftButton);
        settle();
        EXPECT_EQ(messages().filter(S("查找不到满足条件的病人预交金的信息!")).size(), 1);
        EXPECT_EQ(list->model()->rowCount(), 0);
        EXPECT_FALSE(child<QPushButton>(window, "btnVoid")->isEnabled());
        EXPECT_EQ(cash(), *Money::parse(u"200"));
        EXPECT_EQ(db().queryValue(S("SELECT PJZT00 FROM SF_PJSYQK WHERE PJXH00 = '7170001'")).toString(), S("1"));
    });
}

// Without a printer the receipt goes into a PDF: a notice tells the cashier where, and the file's
// text holds the receipt's characters (金 and 户 themselves, not Kangxi radicals).
TEST_F(DepositRoad, AReceiptWithoutAPrinterGoesToAPdfAndTheCashierIsToldWhere)
{
    if (report::hasPrinters())
        GTEST_SKIP() << "this machine has a printer";
    printing::setPrintOutput({});
    start(loginAs(S("1001"), S("1234")), [&] {
        nextModal([&](QDialog& window) {
            findByCard(window);
            typeText(S("100"));
            press(Qt::Key_Return);
            answer(ui::Answer::Ok);   // 病人预交金处理成功
            nextModal([&](QDialog&) { press(Qt::Key_Return); });
            press(Qt::Key_Q, Qt::AltModifier);
        });
        press(Qt::Key_F9);
        settle();
        const QFileInfoList files = QDir(workstationDir.filePath(S("output"))).entryInfoList({S("*.pdf")}, QDir::Files);
        ASSERT_EQ(files.size(), 1) << messages().join(u'\n').toStdString();
        QString notice;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<TFrmMsgBox*>(w); box && box->isVisible()) {
                notice = box->mmo1->toPlainText();
                // Above the maximised main window, also while a question of the desk is open.
                EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                EXPECT_EQ(box->parentWidget(), mainWindow());
                EXPECT_FALSE(box->isModal()) << "the notice leaves the desk's question answerable";
            }
        EXPECT_TRUE(notice.contains(files.first().fileName())) << notice.toStdString();
        const QString text = test::pdfText(files.first().absoluteFilePath());
        EXPECT_TRUE(text.contains(S("预交金账户余额:300.00"))) << text.toStdString();
    });
}

// With the bank's terminal at the desk: F9, her card, 100 typed and F2 swipes it at the terminal;
// the approved sale carries on into the booking, which takes its journal row.
class DepositPosRoad : public DepositRoad {
protected:
    void SetUp() override
    {
        DepositRoad::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_SFQYPOSJK', 'Y', '999'), "
                    "('SF_YJJFXJZFZDXE', '0', '999')"));
        grantModules(save, "1001", {"4POS00", "4POS01", "4POS02", "4POS04", "4POS05", "4POS06", "4POS07"});
        save.commit();
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_BANK_POS_LIB), workstationDir.filePath(libs::libraryFileName(S("BankPos.dll")))));
    }
    // F9, her card, 100 typed and F2: the sale at the terminal carried on into the booking.
    void payInByCard()
    {
        nextModal([&](QDialog& window) {
            EXPECT_TRUE(child<QWidget>(&window, "plPOS")->isVisible());
            findByCard(window);
            typeText(S("100"));
            nextModal([&](QDialog& amount) {
                EXPECT_EQ(amount.objectName(), S("FrmMZSF_POS"));
                EXPECT_EQ(child<QLineEdit>(&amount, "Edit01")->text(), S("100"));
                press(Qt::Key_Return);
            });
            answer(ui::Answer::Ok);   // pos消费交易成功,请继续做院内交款操作！
            answer(ui::Answer::Ok);   // 病人预交金处理成功
            nextModal([&](QDialog&) { press(Qt::Key_Return); });
            press(Qt::Key_F2);
            settle();
        });
        press(Qt::Key_F9);
        settle();
    }
    // Her one journal row of the transaction, booked on her one payment row of `amount` by card.
    void expectBookedByCard(const char* transaction, Money amount)
    {
        const db::ResultSet journal =
            db().query(S("SELECT ZT0000, DJH000 FROM SF_POSLSZ WHERE BRID00 = 910002 AND JYLX00 = :t"), {{S("t"), S(transaction)}});
        ASSERT_EQ(journal.size(), 1);
        EXPECT_EQ(journal[0].str(u"ZT0000"), S("1"));
        const db::ResultSet paid =
            db().query(S("SELECT DJH000, ZFFS00 FROM SF_BRJFB0 WHERE BRID00 = 910002 AND JFJE00 = :je"), {{S("je"), amount}});
        ASSERT_EQ(paid.size(), 1);
        EXPECT_EQ(paid[0].integer(u"DJH000"), journal[0].integer(u"DJH000"));
        EXPECT_EQ(paid[0].integer(u"ZFFS00"), 8);
    }
    // F11, her card, 100 and F2: the sale's MIS serial, date and reference typed into the
    // terminal's dialog; `answers` queued for the boxes that follow, `after` in the window then.
    void refundSaleAtF11(std::initializer_list<ui::Answer> answers, const std::function<void(QDialog&)>& after = {})
    {
        const db::ResultSet sale = db().query(S("SELECT MISLSH, JYRQ00, XTCKH0 FROM SF_POSLSZ WHERE BRID00 = 910002 AND JYLX00 = '00'"));
        ASSERT_EQ(sale.size(), 1);
        nextModal([&](QDialog& window) {
            EXPECT_EQ(window.windowTitle(), S("门诊预交金退款处理"));
            EXPECT_EQ(child<QPushButton>(&window, "bt_pos_xf")->text(), S("刷卡退款(F2)"));
            findByCard(window);
            typeText(S("100"));
            nextModal([&](QDialog& amount) {
                EXPECT_EQ(amount.objectName(), S("FrmMZSF_POS"));
                EXPECT_EQ(child<QLineEdit>(&amount, "Edit01")->text(), S("100"));
                press(Qt::Key_Return);
                typeText(sale[0].str(u"MISLSH").trimmed());
                press(Qt::Key_Return);
                typeText(sale[0].str(u"JYRQ00").trimmed());
                press(Qt::Key_Return);
                typeText(sale[0].str(u"XTCKH0").trimmed());
                press(Qt::Key_Return);
            });
            for (const ui::Answer a : answers)
                answer(a);
            press(Qt::Key_F2);
            settle();
            if (after)
                after(window);
        });
        press(Qt::Key_F11);
        settle();
    }
    // The terminal's calls in order, "code|amount|..." each.
    QStringList terminalCalls() const
    {
        QFile calls(workstationDir.filePath(S("BankPos.calls")));
        if (!calls.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(calls.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Her account holds only what she pays by card (on the transfer balance), and 1001 may refund at the terminal.
    void onlyCardMoneyAndRefundRight()
    {
        db::SaveScope save(db());
        grantModules(save, "1001", {"4POS03"});
        save.exec(S("UPDATE SF_BRZHXX SET XJYE00 = 0, ZYE000 = ZZYE00 WHERE BRID00 = 910002 AND JFLBID = 1"));
        save.commit();
    }
};

TEST_F(DepositPosRoad, F2SwipesTheDepositAtTheTerminalAndBooksIt)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        payInByCard();
        EXPECT_TRUE(messages().contains(S("pos交易成功|pos消费交易成功,请继续做院内交款操作！"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_POSLSZ WHERE BRID00 = 910002")).toInt(), 1);
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE BRID00 = 910002")).toInt(), 1);
        expectBookedByCard("00", Money::fromYuan(100));
    });
}

// The card deposit paid back to her card: her account holds only the 100.00 she paid by card
// (on the transfer balance); F11, her card, 100 and F2 asks the sale's numbers; the refund is
// booked and the terminal refunds it inside that booking.
TEST_F(DepositPosRoad, F2RefundsACardDepositToTheCardWithinTheBooking)
{
    onlyCardMoneyAndRefundRight();
    start(loginAs(S("1001"), S("1234")), [&] {
        payInByCard();
        EXPECT_EQ(db().queryValue(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 910002 AND JFLBID = 1")).toMoney(), Money::fromYuan(100));
        // pos退款交易成功, then 病人预交金处理成功.
        refundSaleAtF11({ui::Answer::Ok, ui::Answer::Ok});
        EXPECT_TRUE(messages().contains(S("pos交易成功|pos退款交易成功,请继续做院内退款操作！"))) << messages().join(u'\n').toStdString();
        expectBookedByCard("02", -Money::fromYuan(100));
        EXPECT_EQ(db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 910002 AND JFLBID = 1")).toMoney(), Money());
        // The terminal was called once for the sale and once for the refund.
        const QStringList lines = terminalCalls();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[1].startsWith(S("02|000000010000|"))) << lines[1].toStdString();
    });
}

// The terminal refuses the refund: the cashier reads the bank's reason, the window stays open on
// her with the amount emptied, and the booking it was made in is undone: no refund row, no journal
// row, the account and the refund receipt book as they were.
TEST_F(DepositPosRoad, ARefundTheTerminalRefusesLeavesTheDepositWhereItWas)
{
    onlyCardMoneyAndRefundRight();
    start(loginAs(S("1001"), S("1234")), [&] {
        payInByCard();
        const auto books = [&] {
            QStringList numbers;
            for (const db::Row& r : db().query(S("SELECT PJLXBM, PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' ORDER BY PJLXBM")))
                numbers << r.str(u"PJLXBM").trimmed() + u':' + r.str(u"PJDQH0").trimmed();
            return numbers;
        };
        const QStringList booksBefore = books();
        {
            QFile ini(workstationDir.filePath(S("BankPos.ini")));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("[POS]\nResult=refuse\n");
        }
        refundSaleAtF11({ui::Answer::Ok}, [&](QDialog& window) {
            EXPECT_TRUE(window.isVisible()) << "the refused refund leaves the window to the cashier";
            EXPECT_EQ(child<QLineEdit>(&window, "edYJJE00")->text(), QString());
            EXPECT_EQ(child<QLineEdit>(&window, "edBRXM00")->text(), S("黄丽"));
            EXPECT_TRUE(child<QComboBox>(&window, "edBRZFFS")->isEnabled()) << "the payment kind is free again";
            press(Qt::Key_X, Qt::AltModifier);
        });
        EXPECT_TRUE(messages().contains(S("pos刷卡交易失败|POS刷卡错误原因:余额不足"))) << messages().join(u'\n').toStdString();
        const QStringList lines = terminalCalls();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[1].startsWith(S("02|000000010000|"))) << lines[1].toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_POSLSZ WHERE BRID00 = 910002 AND JYLX00 = '02'")).toInt(), 0);
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE BRID00 = 910002")).toInt(), 1);
        expectBookedByCard("00", Money::fromYuan(100));
        EXPECT_EQ(db().queryValue(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 910002 AND JFLBID = 1")).toMoney(), Money::fromYuan(100));
        EXPECT_EQ(db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 910002 AND JFLBID = 1")).toMoney(), Money::fromYuan(100));
        EXPECT_EQ(books(), booksBefore);
    });
}

} // namespace
} // namespace his::test

namespace his::test {
namespace {

// The day's deposit reports from the main window's menu: 黄丽 pays in 100.50 at F9, takes 50.00
// back at F11 and pays 20.00 that her cashier voids; the daily receipt report lists the 100.50 and
// the void records in red, the refund report the 50.00 and the receipt taken back, the void report
// the void, and the balance report per cashier rolls the balance forward by the 50.50 taken in.
TEST_F(DepositRoad, TheDaysDepositReportsAddUpTheDesksTakings)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        nextModal([&](QDialog& window) {
            findByCard(window);
            typeText(S("100.50"));
            press(Qt::Key_Return);
            answer(ui::Answer::Ok);   // 病人预交金处理成功
            nextModal([&](QDialog&) { press(Qt::Key_Return); });
            press(Qt::Key_Q, Qt::AltModifier);
        });
        press(Qt::Key_F9);
        nextModal([&](QDialog& window) {
            findByCard(window);
            typeText(S("50"));
            press(Qt::Key_Return);
            answer(ui::Answer::Ok);   // 病人预交金处理成功
            press(Qt::Key_A, Qt::AltModifier);
        });
        press(Qt::Key_F11);
        ASSERT_EQ(cash(), *Money::parse(u"250.5"));
        // 20.00 more at F9, voided by its cashier: a void record and its counter row.
        nextModal([&](QDialog& window) {
            findByCard(window);
            typeText(S("20"));
            press(Qt::Key_Return);
            answer(ui::Answer::Ok);   // 病人预交金处理成功
            nextModal([&](QDialog&) { press(Qt::Key_Return); });
            press(Qt::Key_Q, Qt::AltModifier);
        });
        press(Qt::Key_F9);
        {
            db::SaveScope save(db());
            db::StoredProc p(db(), S("SP_SF_BRYJJ0_ZUOFEI"));
            p.set(S("AD_DJH000"), db().queryValue(S("SELECT DJH000 FROM SF_BRJFB0 WHERE BRID00 = 910002 AND JFJE00 = 20")));
            p.set(S("AD_CZY000"), 1001);
            p.set(S("AS_CZYXM0"), S("张敏"));
            p.execProc();
            ASSERT_EQ(p.str(S("AS_YHMSG0")), QString());
            save.commit();
        }
        ASSERT_EQ(cash(), *Money::parse(u"250.5"));

        const auto runReport = [&](const char* action, const char* form) {
            click(S(action));
            QWidget* w = activeChild();
            // A second window of one class carries a numbered name of its own.
            EXPECT_TRUE(w && QRegularExpression(S("^") + S(form) + S("(_\\d+)?$")).match(w->objectName()).hasMatch())
                << (w ? w->objectName().toStdString() : "none");
            if (!w)
                return w;
            auto* run = child<QPushButton>(w, "btnQuery");
            EXPECT_FALSE(child<QPushButton>(w, "btnSpecialPrint")->isEnabled());
            // Alt+U is the main window's "系统维护(&U)": the button is reached by Tab and pressed by Space.
            for (int i = 0; i < 20 && focused() != run; ++i)
                press(Qt::Key_Tab);
            EXPECT_EQ(focused(), run);
            press(Qt::Key_Space);
            settle();
            return w;
        };
        QWidget* receipts = runReport("Action_BB_SFYYJJSK", "frmMZSF_MZYJJSK_BB");
        ASSERT_TRUE(receipts);
        EXPECT_EQ(receipts->windowTitle(), S("门诊预交金收款日报表"));
        auto* grid = child<QTableView>(receipts, "DBGrid1");
        ASSERT_EQ(grid->model()->rowCount(), 3);
        QStringList amounts, red;
        for (int r = 0; r < 3; ++r) {
            amounts << grid->model()->index(r, 4).data().toString();
            if (grid->model()->index(r, 0).data(Qt::BackgroundRole).value<QColor>() == QColor(Qt::red))
                red << grid->model()->index(r, 4).data().toString();
            EXPECT_EQ(grid->model()->index(r, 6).data().toString(), S("张敏"));
        }
        amounts.sort();
        red.sort();
        EXPECT_EQ(amounts, (QStringList{S("-20.00"), S("100.50"), S("20.00")}));
        EXPECT_EQ(red, (QStringList{S("-20.00"), S("20.00")})) << "the void records are red";
        EXPECT_EQ(child<QLabel>(receipts, "StatusBar1")->text(), S("合计:100.50元,红色为作废记录"));
        EXPECT_TRUE(child<QPushButton>(receipts, "btnPrint")->isEnabled());
        // The list print previews the grid under the hospital's title with the status text as its total.
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            const report::Document& list = p->view().document();
            for (const char* t : {"岚舟一院(全部)门诊预交金收款日报表", "合计:100.50元,红色为作废记录", "100.50", "张敏"})
                EXPECT_FALSE(findText(list, S(t)).empty()) << t;
            press(Qt::Key_Escape);
        });
        press(Qt::Key_P, Qt::AltModifier);
        settle();
        // The special print hands the grid to the spreadsheet print window; Alt+T is the main
        // window's "统计(&T)", so the button is reached by Tab.
        nextModal([&](QDialog& sheetWindow) {
            auto* w = qobject_cast<printing::TfrmPrintGrid*>(&sheetWindow);
            ASSERT_TRUE(w);
            QStringList texts;
            for (const auto& [at, cell] : w->sheet().cells())
                texts << cell.text;
            EXPECT_TRUE(texts.contains(S("岚舟一院(全部)门诊预交金收款日报表"))) << texts.join(u'|').toStdString();
            EXPECT_TRUE(texts.contains(S("100.50"))) << texts.join(u'|').toStdString();
            press(Qt::Key_Escape);
        });
        auto* special = child<QPushButton>(receipts, "btnSpecialPrint");
        for (int i = 0; i < 20 && focused() != special; ++i)
            press(Qt::Key_Tab);
        ASSERT_EQ(focused(), special);
        press(Qt::Key_Space);
        settle();

        QWidget* refunds = runReport("Action_BB_SFYYJJTK", "frmMZSF_MZYJJSK_BB");
        ASSERT_TRUE(refunds);
        EXPECT_EQ(refunds->windowTitle(), S("门诊预交金退款日报表"));
        auto* refundGrid = child<QTableView>(refunds, "DBGrid1");
        // The refund and the receipt taken back by the void.
        ASSERT_EQ(refundGrid->model()->rowCount(), 2);
        EXPECT_EQ(refundGrid->model()->index(0, 4).data().toString(), S("-50.00"));
        EXPECT_EQ(refundGrid->model()->index(1, 4).data().toString(), S("20.00"));
        EXPECT_EQ(child<QLabel>(refunds, "StatusBar1")->text(), S("合计:-50.00元,红色为作废记录"));

        QWidget* voids = runReport("Action_BB_SFYYJJZF", "frmMZSF_MZYJJSK_BB");
        ASSERT_TRUE(voids);
        EXPECT_EQ(voids->windowTitle(), S("发票作废日报表"));
        // The void record without its counter row, and the receipt taken back.
        auto* voidGrid = child<QTableView>(voids, "DBGrid1");
        ASSERT_EQ(voidGrid->model()->rowCount(), 2);
        EXPECT_EQ(voidGrid->model()->index(0, 4).data().toString(), S("20.00"));
        EXPECT_EQ(voidGrid->model()->index(1, 4).data().toString(), S("20.00"));
        EXPECT_FALSE(voidGrid->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
        EXPECT_EQ(child<QLabel>(voids, "StatusBar1")->text(), S("合计:20.00元"));

        QWidget* balance = runReport("Action_BB_MZYJJYE", "frmMZSF_MZYJJYE_SFY000");
        ASSERT_TRUE(balance);
        auto* rows = child<QTableView>(balance, "DBGridEh1");
        ASSERT_EQ(rows->model()->rowCount(), 2);
        // Receipts and refunds are not counted apart here: the receipt split is hidden.
        EXPECT_TRUE(rows->isColumnHidden(2));
        EXPECT_EQ(rows->model()->headerData(7, Qt::Horizontal).toString(), S("其中|现金收退"));
        EXPECT_EQ(rows->model()->index(1, 0).data().toString(), S("合计"));
        EXPECT_EQ(rows->model()->index(1, 1).data().toString(), S("100.50"));
        EXPECT_EQ(rows->model()->index(1, 6).data().toString(), S("-50.00"));
        EXPECT_EQ(child<QLabel>(balance, "lbBQSTHJ")->text(), S("本期预交金收退合计: 50.50 元"));
        const auto amountOf = [&](const char* label) {
            const QString text = child<QLabel>(balance, label)->text();
            return *Money::parse(text.section(u' ', 1, 1).remove(u','));
        };
        EXPECT_TRUE(child<QLabel>(balance, "lbSQJC00")->text().startsWith(S("预交金上期结存: ")));
        EXPECT_EQ(amountOf("lbBQYE00"), amountOf("lbSQJC00") + *Money::parse(u"50.5") - amountOf("lbBQJS00"));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_GHKSTJ")).toInt(), 0);
        EXPECT_TRUE(messages().filter(S("合计行")).isEmpty());
    });
}

} // namespace
} // namespace his::test
