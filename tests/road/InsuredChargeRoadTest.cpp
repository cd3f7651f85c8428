/*
 * Runs the program from log-in to a settled bill in the fee window, with a separate insurance
 * client process answering requests through files. SetUp puts the settings, the exchange folder
 * and the client in place before the test body runs inside start's callback. Dialogs are met by
 * handlers queued with nextModal and answer, in the order the dialogs come, before the key that
 * opens them is pressed. The results are then checked in three places: the text on the screen, the
 * database rows and the received.txt of the exchange folder.
 */
#include "Road.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTest>
#include <QThread>

namespace his::test {
namespace {


// The insured patient of the demo (黄保全, registered with the insurer today) at the fee window:
// F1 pre-settles his bill and F12 settles it with the insurer, the insurance client stand-in
// answering through its exchange folder.
class InsuredChargeRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // No special disease is asked for at this desk.
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_YBJSSAZTSBZ', 'N', '999')"));
        save.commit();
        // Login.INI gets this folder as a full path while the scenario below names it plain ybjk,
        // so the two must be changed together.
        exchange = QDir(workstationDir.path()).filePath(S("ybjk"));
        QDir().mkpath(exchange);
        ini::IniFile login(QDir(workstationDir.path()).filePath(S("Login.INI")));
        login.writeString(S("YBJK"), S("DIR"), exchange);
        login.save();
        const QString scenario = QDir(workstationDir.path()).filePath(S("YYSFJK.ini"));
        QFile f(scenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The pre-settlement amounts are fixed here, 50.00 + 30.00 + 20.00 = 100.00, and differ on
        // purpose from the 20.00 of the bill: the text shown after F1 can then only come from the
        // client's answer.
        f.write(S("[MAIN]\nDIR=ybjk\nPOLLMS=20\n\n"
                  "[mzsfyjs]\nanswer=success\nbcbxf0=100.00\njjzfe0=50.00\nzhzfe0=30.00\ngrzfe0=20.00\n\n"
                  "[mzsf]\nanswer=success\namounts=request\nsfrq00=20261214\nsfsj00=093000\ngrzhye=1200.50\n\n"
                  "[mzsfcx]\nanswer=success\namounts=document\n")
                    .toUtf8());
        // Closing writes the buffered text to disk before the client is started on it.
        f.close();
        // With the channels merged, a line on standard error also ends the waitForReadyRead below.
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(S(HIS_INSURANCE_CLIENT), {scenario});
        ASSERT_TRUE(client.waitForStarted(5000));
        ASSERT_TRUE(client.waitForReadyRead(5000)) << "the stand-in never watched its folder";
    }
    void TearDown() override
    {
        client.kill();
        client.waitForFinished(5000);
        Road::TearDown();
    }

    // The wait dialog: time moves on in its 100 ms polls while the stand-in answers.
    std::function<void(QDialog&)> waitForTheClient()
    {
        // Two clocks run here: each round sleeps 20 ms of real time for the client process and
        // moves the program's timers by 100 ms. The 15 s limit is real time, so at most about 750
        // rounds, or 75 s of program time, pass before it gives up.
        return [this](QDialog& wait) {
            EXPECT_EQ(wait.objectName(), S("frmMZSF_Splash"));
            QElapsedTimer spent;
            spent.start();
            while (wait.isVisible() && spent.elapsed() < 15000) {
                QThread::msleep(20);
                manualTimers->advanceMs(100);
                settle();
            }
        };
    }
    QString received() const
    {
        // A file that cannot be opened gives an empty string, so the contains checks fail with a
        // message.
        QFile f(QDir(exchange).filePath(S("received.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder gbk("GBK");
        return gbk.decode(f.readAll());
    }

    QString exchange;
    QProcess client;
};

TEST_F(InsuredChargeRoad, F1PreSettlesAndF12SettlesWithTheInsurer)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        const QString visit = db().queryValue(S("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = 800601")).toString();
        QWidget* fee = feeWindowOnVisit(visit);
        ASSERT_TRUE(fee);
        // Two entries bring the bill to its total: X opens the dialog for "dt", Z the one for "q".
        for (const char* more : {"dt", "q"}) {
            nextModal([more](QDialog&) {
                typeText(QString::fromLatin1(more));
                press(Qt::Key_Return);
            });
            press(more[0] == 'd' ? Qt::Key_X : Qt::Key_Z);
        }
        ASSERT_EQ(money(fee, "edHJJE00"), S("20.00"));
        ASSERT_TRUE(child<QPushButton>(fee, "btnYJS000")->isVisible());

        // F1: the question, the wait for the client, and the result.
        QString result, topUp;
        answer(ui::Answer::Yes);
        nextModal(waitForTheClient());
        nextModal([&](QDialog& shown) {
            result = child<QPlainTextEdit>(&shown, "MemoMsg")->toPlainText();
            topUp = child<QLabel>(&shown, "Label1")->text();
            EXPECT_EQ(shown.windowTitle(), S("医保预结算成功"));
            press(Qt::Key_Return);
        });
        press(Qt::Key_F1);
        settle();
        EXPECT_TRUE(messages().contains(S("预结算|确定要进行预结算吗?"))) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(result.startsWith(S("医保预结算结果:本次结算总费用：100.00 元,其中个人现金支付：20.00 元,统筹基金支付：50.00 元")))
            << result.toStdString();
        EXPECT_EQ(topUp, S("应补交: 0.00 元"));
        EXPECT_TRUE(received().contains(S("[mzsfyjs]")));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_SFCFMX_TEMP00")).toInt(), 0) << "the pre-settlement saves nothing";

        // F12: the wait for the settlement, then the payment of the patient's part.
        QString due;
        nextModal(waitForTheClient());
        nextModal([&](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            // The amount is read before confirmPayment, while the form still holds it.
            due = child<QLineEdit>(&pay, "edYFJE00")->text();
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        press(Qt::Key_F12);
        settle();
        const QString shown = messages().join(u'\n');
        const db::ResultSet s = db().query(S("SELECT YBDJH0, HJJE00, ZFJE00, TCJJZF, GRZHZF FROM SF_JZB000 WHERE BRID00 = 900601"));
        // An assertion, since first() below needs a row.
        ASSERT_EQ(s.size(), 1) << shown.toStdString();
        const db::Row& r = s.first();
        EXPECT_TRUE(r.str(u"YBDJH0").startsWith(S("DJ")));
        EXPECT_EQ(r.money(u"HJJE00").toString(2), S("20.00"));
        // Only the sum of the three parts is fixed, 20.00; how the client splits it is left open.
        EXPECT_EQ((r.money(u"ZFJE00") + r.money(u"TCJJZF") + r.money(u"GRZHZF")).toString(2), S("20.00"));
        EXPECT_EQ(due, r.money(u"ZFJE00").toString(2));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_YBJS00 WHERE BRID00 = 900601 AND JSZT00 = '1'")).toInt(), 1);
        EXPECT_TRUE(received().contains(S("[mzsf]\r\nrequest=TRUE\r\n"))) << received().toStdString();
        // The line breaks at both ends make the card and visit numbers match as whole lines.
        EXPECT_TRUE(received().contains(S("\r\ncardno=YBK90601\r\nmzlsh0=GH900601\r\n")));
        EXPECT_FALSE(QFile::exists(QDir(exchange).filePath(S("request_ycjl.ini")))) << "the mark goes with the commit";
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << shown.toStdString();
        EXPECT_FALSE(db().inSave());
    });
}

} // namespace
} // namespace his::test
