#include "Road.h"
#include "support/Stations.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"
#include "session/PasswordForms.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// A cash charge at F12 whose invoice goes to the electronic-bill service or to the outside
// invoicing system, through their stand-in libraries in the workstation folder.
class EBillRoad : public Road {
protected:
    void install(const char* built, const char* name, const QString& script)
    {
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(built), libs::libraryPath(QString::fromLatin1(name))));
        QFile f(workstationDir.filePath(QString::fromLatin1(name).replace(QStringLiteral(".dll"), QStringLiteral(".ini"))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
    }
    QStringList calls(const char* file)
    {
        QFile f(workstationDir.filePath(QString::fromLatin1(file)));
        QStringList lines;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    lines << text::fromGbk(line);
        return lines;
    }

    // F5 and the demo's fifth visit of today: its fee window.
    QWidget* chargeOneItem()
    {
        return feeWindowOnVisit(QStringLiteral("20261214%1").arg(5, 4, 10, QChar(u'0')));
    }
    void nextModalPickFirst(const QString& more)
    {
        nextModal([more](QDialog& picker) {
            typeText(more);
            auto* rows = child<QTableWidget>(&picker, "DBGrid1");
            ASSERT_TRUE(rows && rows->rowCount() > 0);
            press(Qt::Key_Return);
        });
    }
    // One item with its doctor, then F12 paid in cash: Yes to the payment, no paper invoice, Yes
    // to the next patient and Esc on its search.
    void keyAnItemAndCharge()
    {
        nextModalPickFirst(QStringLiteral("dt"));
        press(Qt::Key_X);
        nextModalPickFirst(QStringLiteral("q"));
        press(Qt::Key_Z);
        nextModal([&](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), QStringLiteral("frmMZSF_CASHZF"));
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes);
        answer(ui::Answer::Yes);
        nextModal([](QDialog&) { press(Qt::Key_Escape); });
        press(Qt::Key_F12);
        settle();
    }
    // The settlement the charge booked on the cashier's book.
    db::Row charged(const QString& serial)
    {
        const db::ResultSet rows = db().query(
            QStringLiteral("SELECT j.JZDH00, j.PJH000, p.FSJKBZ, p.PJXH00 FROM SF_JZB000 j JOIN SF_PJSYQK p "
                           "ON p.PJH000 = j.PJH000 WHERE p.PJXH00 = :no"),
            {{QStringLiteral("no"), serial}});
        return rows.empty() ? db::Row() : rows.first();
    }
};

// Service in use and reachable: the charge is issued as an electronic bill, no paper is printed,
// and the receipt is flagged as sent.
TEST_F(EBillRoad, F12IssuesTheElectronicBill)
{
    commitSystemParameters(db(), {QStringLiteral("SF_SFQYXPJJK"), QStringLiteral("y")});
    install(HIS_EBILL_LIB, "HisCallBillPrint.dll", QStringLiteral("[SERVICE]\r\nBillNo=EB20261214\r\n"));
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        const QString serial = db().queryValue(QStringLiteral("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1'")).toString();
        ASSERT_TRUE(chargeOneItem());
        keyAnItemAndCharge();
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << "the fee window stays open after the charge";
        const QStringList shown = messages();
        EXPECT_FALSE(shown.join(u'\n').contains(QStringLiteral("请准备好发票"))) << shown.join(u'\n').toStdString();

        const db::Row bill = charged(serial);
        ASSERT_GT(bill.columnCount(), 0);
        EXPECT_EQ(bill.str(u"PJXH00"), serial);
        EXPECT_EQ(bill.str(u"FSJKBZ"), QStringLiteral("1"));
        const db::ResultSet sent = db().query(QStringLiteral("SELECT FSZT00, FHPJH0, JKLXBH FROM SF_PJFSXX WHERE JZDH00 = :jz"),
                                              {{QStringLiteral("jz"), bill.integer(u"JZDH00")}});
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().str(u"FSZT00"), QStringLiteral("1"));
        EXPECT_EQ(sent.first().str(u"FHPJH0"), QStringLiteral("EB20261214"));
        EXPECT_EQ(sent.first().integer(u"JKLXBH"), 0);
        const QStringList lib = calls("HisCallBillPrint.log");
        ASSERT_FALSE(lib.isEmpty());
        EXPECT_TRUE(lib.last().startsWith(QStringLiteral("PCallBillService|no connection|no parameters|"))) << lib.last().toStdString();
    });
}

// Outside invoicing system in use: the captions show its state, F12 transfers the invoice under
// the system's current number, and the main window disconnects at its first showing and at exit.
TEST_F(EBillRoad, F12TransfersTheInvoiceToTheInvoicingSystem)
{
    {
        db::SaveScope save(db());
        save.exec(QStringLiteral("INSERT INTO BM_KPYHDY (XKH000, SYZT00, USER00, TZH000, PWS000) VALUES ('1001', '1', "
                                 "'kp1001', 'TAX9', :pw)"),
                  {{QStringLiteral("pw"), session::LegacyEncodePassword(QStringLiteral("kp-secret"))}});
        save.commit();
    }
    // The link is switched on for the hospital and in the cashier's own settings.
    commitSystemParameters(db(), {QStringLiteral("SF_SFQYCZPJKPJK"), QStringLiteral("Y"), QStringLiteral("SF_KP_MZFPDYPLBH"), QStringLiteral("01")});
    {
        db::SaveScope save(db());
        save.exec(QStringLiteral("INSERT INTO XT_YHCS00 (YGBH00, NAME00, VALUE0) VALUES (1001, 'SF_QYKPXT', 'Y')"));
        save.commit();
    }
    install(HIS_KPJK_LIB, "KpJk.dll",
            QStringLiteral("[KP]\r\nUser=kp1001\r\nTaxNo=TAX9\r\nPassword=kp-secret\r\nCurrentNo=00005678\r\n"));
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        EXPECT_TRUE(mainWindow()->windowTitle().endsWith(QStringLiteral("-连接开票系统成功!")))
            << mainWindow()->windowTitle().toStdString();
        QWidget* fee = chargeOneItem();
        ASSERT_TRUE(fee);
        EXPECT_TRUE(fee->windowTitle().endsWith(QStringLiteral("-连接开票系统成功!,当前可用票号:00005678")))
            << fee->windowTitle().toStdString();
        keyAnItemAndCharge();
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << "the fee window stays open after the charge";

        const db::ResultSet log = db().query(QStringLiteral("SELECT * FROM SF_ZRKPQK"));
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log.first().str(u"PLBH00"), QStringLiteral("01"));
        EXPECT_EQ(log.first().str(u"PJXH00"), QStringLiteral("00005678"));
        EXPECT_EQ(log.first().str(u"CGBZ00"), QStringLiteral("1"));
        const qint64 settlement = log.first().integer(u"JZDH00");
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT p.PJXH00 FROM SF_PJSYQK p JOIN SF_JZB000 j ON j.PJH000 = p.FZPJH0 "
                                                 "WHERE j.JZDH00 = :jz"),
                                  {{QStringLiteral("jz"), settlement}})
                      .toString(),
                  QStringLiteral("00005678"));
        const QStringList lib = calls("KpJk.log");
        ASSERT_FALSE(lib.isEmpty());
        EXPECT_EQ(lib.first(), QStringLiteral("PDisConnect"));
        EXPECT_TRUE(lib.contains(QStringLiteral("PAdvConnect|kp1001|TAX9|password ok|1")));
        EXPECT_TRUE(lib.last().startsWith(QStringLiteral("PZrPj|1|01||<&票据><&票据头>流水号=") + QString::number(settlement)))
            << lib.last().toStdString();
        // Leaving the program disconnects again.
        answer(ui::Answer::Yes);
        mainWindow()->close();
        settle();
        EXPECT_EQ(calls("KpJk.log").last(), QStringLiteral("PDisConnect"));
    });
}

} // namespace
} // namespace his::test
