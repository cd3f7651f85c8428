#include "Road.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"
#include "platform/report/Format.h"
#include "session/ChargeParameters.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

namespace his::test {
namespace {

// 张敏's (1001) morning as a finance clerk checks it: a charge paid by bank card whose invoice she
// splits in two, a charge paid in cash, and a refund of 30.00 of the blood count that 王芳 (2001)
// charged; then her hand-in sheet against the income summary of the same period.
class DayBalanceRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        recordPrinting();
        // The split invoices print through the receipt-printing library's stand-in.
        QFile::remove(libs::libraryPath(S("PJDY.dll")));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_PJDY_LIB), libs::libraryPath(S("PJDY.dll"))));
        db::SaveScope save(db());
        // The hand-in closes up to the clock's minute; another cashier's bills may be refunded.
        save.exec(S("DELETE FROM XT_XTCS00 WHERE NAME00 IN ('XT_JKTQSJ', 'SF_TKPAR0_CZY000', 'SF_TKAZFFS')"));
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('XT_JKTQSJ', '0', '999'), "
                    "('SF_TKPAR0_CZY000', 'N', '999'), ('SF_TKAZFFS', 'Y', '999')"));
        // The demo's cash-paid visit was 王芳's, at eight.
        const qint64 settlement = db().queryValue(S("SELECT JZDH00 FROM SF_JZB000 WHERE BRID00 = 930001")).toInt();
        const db::Params at{{S("jz"), settlement}, {S("t"), S("08:00:00")}};
        save.exec(S("UPDATE SF_JZB000 SET JZY000 = 2001, CZYXM0 = '王芳', JZSJ00 = :t WHERE JZDH00 = :jz"), at);
        save.exec(S("UPDATE SF_BRFY00 SET CZY000 = 2001, CZYXM0 = '王芳', CZSJ00 = :t WHERE JZDH00 = :jz"), at);
        save.exec(S("UPDATE SF_FYMX00 SET CZSJ00 = :t WHERE DJH000 IN (SELECT DJH000 FROM SF_BRFY00 WHERE JZDH00 = :jz)"), at);
        save.exec(S("UPDATE SF_BRJFB0 SET JFCZY0 = 2001, CZYXM0 = '王芳', JFSJ00 = :t WHERE JZDH00 = :jz"), at);
        save.exec(S("UPDATE SF_PJSYQK SET CZY000 = 2001, CZYXM0 = '王芳', DYSJ00 = :t WHERE PJH000 = "
                    "(SELECT PJH000 FROM SF_JZB000 WHERE JZDH00 = :jz)"),
                  at);
        // Her takings before this road were handed in on an earlier sheet.
        save.exec(S("UPDATE SF_BRJFB0 SET JKBID0 = 1 WHERE JFCZY0 = 1001 AND JKBID0 = 0"));
        save.exec(S("UPDATE SF_PJSYQK SET JKDID0 = 1 WHERE CZY000 = 1001 AND JKDID0 = 0"));
        save.commit();
        today = db().serverNow().date().toString(S("yyyyMMdd"));
    }

    // F5 on the demo's fifth visit, the 20.00 examination keyed by its pinyin.
    void keyExamination()
    {
        keyItemOnVisit(QStringLiteral("202612140005"), QStringLiteral("dt"));
    }

    // In the payment-modes dialog the cash row becomes the bank-card row by the mode list.
    static void payByCard(QDialog& pay)
    {
        ASSERT_NO_FATAL_FAILURE(chooseFirstRowMode(pay, S("银行卡")));
        auto* rows = child<QTableWidget>(&pay, "SGrid");
        EXPECT_EQ(rows->item(0, 5)->text(), S("20.00"));
        // The card's number typed into its cell, Enter stores it.
        const QRect cardCell = rows->visualItemRect(rows->item(0, 6));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, cardCell.center());
        settle();
        ASSERT_EQ(rows->currentColumn(), 6);
        typeText(S("6222000011112222"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(rows->item(0, 6)->text(), S("6222000011112222"));
    }

    // F7 on the demo's cash-paid visit: 血常规 (30.00) approved, refunded and paid out in cash.
    void refundTheBloodCount()
    {
        QPointer<QWidget> w = refundWindowOnVisit(S("202612149301"));
        ASSERT_TRUE(w);
        auto* pages = child<QTabWidget>(w, "PageControl1");
        auto* lines = child<QTableWidget>(w, "DBGridEh3");
        ASSERT_TRUE(pages && lines);
        press(Qt::Key_N, Qt::AltModifier);
        ASSERT_EQ(lines->rowCount(), 2);
        ASSERT_EQ(lines->item(0, 5)->text(), S("血常规"));
        lines->setFocus();
        lines->selectRow(0);
        press(Qt::Key_P, Qt::AltModifier);
        pages->tabBar()->setFocus();
        press(Qt::Key_Right);
        ASSERT_EQ(pages->currentIndex(), 3);
        nextModal([](QDialog& prompt) { press(Qt::Key_Q, Qt::AltModifier); });
        nextModal([&](QDialog& pay) {
            auto* rows = child<QTableWidget>(&pay, "SGrid");
            ASSERT_TRUE(rows);
            EXPECT_EQ(rows->item(0, 1)->text() + u' ' + rows->item(0, 5)->text(), S("现金 -30.00"));
            answer(ui::Answer::Yes);
            press(Qt::Key_Q, Qt::AltModifier);
        });
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_TRUE(w.isNull()) << messages().join(u'\n').toStdString();
    }

    // "门诊收入汇总日报表" for 张敏 over the clock's minute, every operation of this road being
    // stamped at 09:30:00: the sum of its item subtotals, read from its grid; the window closed.
    Money incomeSummaryOfHer()
    {
        QWidget* income = openWindow("Action_BB_MZKSHZ", "frmMZSF_MZSRHZ_RBB000");
        EXPECT_TRUE(income);
        if (!income)
            return Money::fromYuan(999999);
        child<QTimeEdit>(income, "edFromTime")->setTime(QTime(9, 30, 0));
        child<QTimeEdit>(income, "edToTime")->setTime(QTime(9, 30, 0));
        auto* cashier = child<QComboBox>(income, "edCZY000");
        cashier->lineEdit()->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(S("张敏"));
        child<QPushButton>(income, "BtnQuery")->setFocus();
        press(Qt::Key_Space);
        settle();
        auto* grid = child<QTableView>(income, "DBGridEh1");
        Money total;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 1).data().toString() == S(" 小计"))
                total += amount(grid->model()->index(r, 2).data().toString());
        income->close();
        settle();
        return total;
    }
    QSet<qint64> settlements()
    {
        QSet<qint64> all;
        for (const db::Row& r : db().query(S("SELECT JZDH00 FROM SF_JZB000")))
            all.insert(r.integer(u"JZDH00"));
        return all;
    }
    // The one settlement made since `before`; 0 when none or several.
    qint64 newSettlement(const QSet<qint64>& before)
    {
        const QSet<qint64> made = settlements() - before;
        return made.size() == 1 ? *made.begin() : 0;
    }
    Money sheetSum(const char* column, const QString& sheet)
    {
        return db().queryValue(S("SELECT COALESCE(SUM(%1), 0) FROM BM_JKB000 WHERE JKDH00 = :s").arg(S(column)), {{S("s"), sheet}})
            .toMoney();
    }
    static Money amount(const QString& text)
    {
        QString t = text.trimmed();
        t.remove(u',');
        return Money::parse(t).value_or(Money::fromYuan(999999));
    }
    QString today;
};

TEST_F(DayBalanceRoad, TheSheetOfACardChargeASplitAndAnotherCashiersRefundEqualsTheIncomeSummary)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        session::chargeParameters.operatorPrinting.printInvoiceDirect = S("N");
        session::chargeParameters.invoicePaper.printReceiptToPort = S("N");
        const Money incomeBefore = incomeSummaryOfHer();

        // 1. The examination paid by bank card; its invoice split in two and printed.
        session::chargeParameters.invoicePaper.invoiceTypeFlag = S("2");
        const QSet<qint64> before = settlements();
        keyExamination();
        nextModal([&](QDialog& pay) {
            ASSERT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            payByCard(pay);
            QTest::mouseClick(child<QPushButton>(&pay, "BtnConfirm"), Qt::LeftButton);
        });
        answer(ui::Answer::Yes);   // the received total
        nextModal([&](QDialog& w) {
            ASSERT_EQ(w.objectName(), S("frmMZSF_FP0000_CF0000"));
            auto* count = child<QSpinBox>(&w, "edFPZS00");
            ASSERT_TRUE(count);
            count->setFocus();
            press(Qt::Key_A, Qt::ControlModifier);
            typeText(S("2"));
            press(Qt::Key_Return);
            press(Qt::Key_P, Qt::AltModifier);
        });
        for (int i = 0; i < 2; ++i)
            answer(ui::Answer::Ok);   // 请确认在打印机中已放好发票！继续吗？
        answer(ui::Answer::No);       // no next patient
        press(Qt::Key_F12);
        settle();
        const qint64 cardBill = newSettlement(before);
        ASSERT_GT(cardBill, 0) << messages().join(u'\n').toStdString();
        const qint64 split = db().queryValue(S("SELECT PJH000 FROM SF_JZB000 WHERE JZDH00 = :j"), {{S("j"), cardBill}}).toInt();
        ASSERT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE YPJH00 = :s"), {{S("s"), split}}).toInt(), 2)
            << messages().join(u'\n').toStdString();

        // 2. The same examination again, paid in cash, on one invoice printed directly.
        session::chargeParameters.invoicePaper.invoiceTypeFlag = S("0");
        session::chargeParameters.operatorPrinting.printInvoiceDirect = S("Y");
        keyExamination();
        nextModal([&](QDialog& pay) {
            settle();
            auto* modes = child<QComboBox>(&pay, "edZFFSMC");
            if (modes && modes->view()->isVisible())
                press(Qt::Key_Escape);
            QTest::mouseClick(child<QPushButton>(&pay, "BtnConfirm"), Qt::LeftButton);
        });
        answer(ui::Answer::Yes);   // the received total
        answer(ui::Answer::Ok);   // the invoice paper
        answer(ui::Answer::No);
        press(Qt::Key_F12);
        settle();

        // 3. 30.00 of 王芳's charge refunded by her colleague.
        refundTheBloodCount();

        // 4. The hand-in: the open payments by mode, then the sheet registered.
        click(S("Action_FY_JK"));
        QWidget* window = activeChild();
        ASSERT_TRUE(window && window->objectName() == S("frmMZSF_SFY000_Settle"));
        EXPECT_EQ(child<QLineEdit>(window, "edToTime")->text(), S("09:30:00"));
        press(Qt::Key_R, Qt::AltModifier);
        const QString modes = child<QLabel>(window, "Label5")->text();
        EXPECT_TRUE(modes.contains(S("现金: -10.00元; ")) && modes.contains(S("银行卡: 20.00元; "))) << modes.toStdString();
        answer(ui::Answer::Yes);   // 确定要对门诊收费员进行缴款登记吗?
        answer(ui::Answer::No);    // 是否要打印作废发票清单吗?
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        const QString sheet = db().queryValue(S("SELECT MAX(JKBID0) FROM SF_BRJFB0 WHERE JZDH00 = :j"), {{S("j"), cardBill}}).toString();
        ASSERT_NE(sheet.toLongLong(), 0) << messages().join(u'\n').toStdString();

        // 5. The income summary of the same period, for her, again: what it grew by is her day.
        const Money incomeAfter = incomeSummaryOfHer();
        // The sheet: 40.00 charged, 20.00 of it by card, one refund of 30.00 in cash, the split's
        // two invoices and the cash invoice issued, the refunded invoice voided; and what it holds
        // is what the income summary counts for her.
        EXPECT_EQ(sheetSum("YHKJE0", sheet), *Money::parse(S("20")));
        EXPECT_EQ(sheetSum("XJJE00", sheet), *Money::parse(S("20")));
        EXPECT_EQ(sheetSum("HSZFH0", sheet), Money::fromYuan(1));
        EXPECT_EQ(sheetSum("HSZFJE", sheet), *Money::parse(S("-30")));
        EXPECT_EQ(sheetSum("ZJJE00", sheet), *Money::parse(S("10")));
        EXPECT_EQ(incomeAfter - incomeBefore, sheetSum("ZJJE00", sheet));
        const db::Row invoices =
            db().query(S("SELECT MIN(PJQSH0) AS QSH, MAX(PJZZH0) AS ZZH, SUM(PJZFH0) AS ZFH, SUM(PJZFJE) AS ZFJE FROM BM_JKB000 "
                         "WHERE JKDH00 = :s AND PJBH00 = '1'"),
                       {{S("s"), sheet}})
                .first();
        // Her invoices: the split's two (the first keeping the charge's number) and the cash charge's;
        // voided on her sheet, the split's source and the void of the refunded 100.00 invoice, which
        // is hers and counts the money it stood for.
        EXPECT_EQ(invoices.str(u"QSH"), S("0001001"));
        EXPECT_EQ(invoices.str(u"ZZH"), S("0001003"));
        EXPECT_EQ(invoices.integer(u"ZFH"), 2);
        EXPECT_EQ(invoices.money(u"ZFJE"), Money::fromYuan(100));
    });
}

} // namespace
} // namespace his::test
