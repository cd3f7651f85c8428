/*
 * Refunds one line of a bill already settled with the insurer, and checks the money, the messages
 * and what the insurance client was sent. SetUp seeds a whole paid settlement under the number
 * 939921, so no test has to charge the patient first. The first three tests go through
 * refundTheAssay, which queues an answer for each dialog of the refund before the key that sets it
 * off; payFiveFromTheWallet changes the seeded payment before log-in for the two wallet tests. The
 * last test adds a third line to the bill and walks the steps itself, because one more dialog
 * appears. The new settlement is found each time as the row with CXJZDH 939921 and a positive
 * total.
 */
#include "InsuranceClientStation.h"
#include "Road.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// An insured visit's line refunded from "门诊费用退款处理" in its look-up mode: the insurance
// client's stand-in reverses the whole settlement, settles the rest again, and the cashier pays
// back the change in the patient's own share.
class InsuredRefundRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // The number of the cashier who later logs in as 1001; the seeded bill, settlement and
        // payment are entered in that name.
        const qint64 cashier = db().queryValue(S("SELECT YGBH00 FROM BM_YGBM00 WHERE XKH000 = '1001'")).toInt();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_MZFYGZTFCL', 'N', '999')"));
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, YBLB00, YBBRLB, YBID00, YBKH00, BRCSRQ) VALUES "
                    "(939921, 'B939921', '医保退', '男', 3, '1', 'A', 'P939921', '440100939921', '19700101')"));
        // GHROAD21 is the visit's serial with the insurer; the first test looks for it in the
        // request as mzlsh0.
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHKS00, LBBH00, SFYY00, YBGHH0, FBBH00) VALUES "
                    "(939921, '9399210001', 939921, '20261214', (SELECT MIN(BMBH00) FROM BM_BMBM00), 1, 'N', 'GHROAD21', 3)"));
        // The two lines, 70 and 30, add up to the 100 of the bill and of the settlement below. The
        // one refunded is the 30.
        save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, CXBZ00, "
                    "SFYDJ0, CZRQ00, CZSJ00, ZFBL00) VALUES (939921, 9399211, 100000, '检查费', 70, 1, 70, 70, 0, 0, 'Z', '1', '20261214', "
                    "'09:00:00', 0), (939921, 9399212, 100100, '化验费', 30, 1, 30, 30, 0, 0, 'Z', '1', '20261214', '09:00:00', 0)"));
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, "
                    "GFJE00, YBDJH0, CZY000, CZRQ00, CZSJ00) VALUES (939921, 939921, 0, '9399210001', 939921, 939921, '医保退', 3, "
                    "100, 100, 0, 0, 'DJROAD21', :czy, '20261214', '09:00:00')"),
                  {{S("czy"), cashier}});
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, XM0000, BRID00, XJJE00, ZZJE00) VALUES "
                    "(939921, 939921, 'F939921', '0', '1', 'N', '医保退', 939921, 30, 0)"));
        // The settlement has to balance: 30 from the patient, 50 in TCJJZF and 20 in GRZHZF make
        // the 100 of HJJE00. The 30 is also the cash on the receipt and in the payment row, so a
        // change to one figure means changing the others.
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, "
                    "ZFJE00, JZJE00, GFJE00, TCJJZF, GRZHZF, JZY000, CZYXM0, FBBH00, YBLB00, SFYB00) VALUES (939921, 939921, 0, "
                    "939921, '20261214', '09:00:00', 939921, 'DJROAD21', 0, 100, 100, 30, 0, 0, 50, 20, :czy, '张敏', 3, '1', 'Y')"),
                  {{S("czy"), cashier}});
        save.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00, JFCZY0) VALUES "
                    "(9399219, 939921, 0, 30, '20261214', '09:00:00', 1, '现金', 939921, :czy)"),
                  {{S("czy"), cashier}});
        save.commit();
        ASSERT_TRUE(client.addToLoginIni());
        // DJROAD21 was written straight into the database and never issued by this client; the
        // section for the reversal carries unknown=accept. The second section answers for the
        // lines that are left.
        ASSERT_TRUE(client.start("[mzsfcx]\nanswer=success\namounts=document\nunknown=accept\n\n"
                                 "[mzsf]\nanswer=success\namounts=request\nsfrq00=20261214\nsfsj00=094000\n"));
    }
    std::function<void(QDialog&)> waitForTheClient()
    {
        return [this](QDialog& wait) { InsuranceClientStation::pump(wait, *manualTimers); };
    }
    // A QPointer turns null by itself when the window is destroyed, so a test can still ask about
    // it after closing.
    QPointer<QWidget> refundWindow;   // the refund window refundTheAssay opened
    // The wallet on, 5.00 of the share paid from it, and the stand-in card reader set up as `reader`.
    void payFiveFromTheWallet(const QByteArray& reader)
    {
        {
            db::SaveScope save(db());
            save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_SFQYDZQB', '1', '999')"));
            // The 30 of the patient's share is only split anew, 25 in cash and 5 from the wallet,
            // so the settlement row can stay as it is.
            save.exec(S("UPDATE SF_BRJFB0 SET JFJE00 = 25 WHERE DJH000 = 9399219"));
            save.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JZDH00) VALUES "
                        "(9399218, 939921, 0, 5, '20261214', '09:00:00', 18, '电子钱包', 939921)"));
            save.commit();
        }
        // A failed assertion ends only this helper, which is why the tests call it inside
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), workstationDir.filePath(libs::libraryFileName(S("ICK_DLL.dll")))));
        QFile ini(workstationDir.filePath(S("ICK_DLL.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(reader);
        ini.close();
    }
    QString received() const
    {
        // The file is read afresh at each call; if it cannot be opened the result is empty and the
        // checks on it fail.
        QFile f(QDir(workstationDir.path()).filePath(S("ybjk/received.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder gbk("GBK");
        return gbk.decode(f.readAll());
    }
    // "门诊费用退款处理" by the main window's command, the visit by its number, 化验费 approved and
    // refunded: the client reverses the whole settlement and settles the rest again. With
    // `failureForm` a step after the commit fails: its form's text goes there.
    void refundTheAssay(QString* failureForm = nullptr)
    {
        click(S("Action_FY_TK"));
        QPointer<QWidget> w = activeChild();
        ASSERT_TRUE(w && w->objectName() == QLatin1String("frmMZSF_FYXX00_TuiKuan")) << messages().join(u'\n').toStdString();
        refundWindow = w;
        child<QLineEdit>(w, "edMZH001")->setFocus();
        typeText(S("9399210001"));
        press(Qt::Key_Return);
        auto* pages = child<QTabWidget>(w, "PageControl1");
        auto* lines = child<QTableWidget>(w, "DBGridEh3");
        ASSERT_TRUE(pages && lines);
        // Alt+N comes before the count, which expects both seeded lines in the grid.
        press(Qt::Key_N, Qt::AltModifier);
        ASSERT_EQ(lines->rowCount(), 2) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(child<QWidget>(w, "cbYBCX")->isVisible());
        lines->setFocus();
        // Row 1 is the second of the two seeded lines, 化验费. This holds only while the bill has
        // these lines in this order; the last test, with three lines, looks the row up by name.
        lines->selectRow(1);
        press(Qt::Key_P, Qt::AltModifier);
        // The tab bar needs the focus for the arrow key to turn the page; page 3 is where Alt+Q
        // below starts the refund.
        pages->tabBar()->setFocus();
        press(Qt::Key_Right);
        ASSERT_EQ(pages->currentIndex(), 3);
        // From here to the end of the branch the dialogs are queued in the order they appear. A
        // handler added, dropped or moved would meet the wrong dialog.
        nextModal([](QDialog&) { press(Qt::Key_Q, Qt::AltModifier); });
        nextModal(waitForTheClient());   // the reversal
        nextModal([](QDialog& box) {     // the special disease: the cashier names none
            EXPECT_EQ(box.objectName(), S("frmMZSF_InputBox"));
            press(Qt::Key_Q, Qt::AltModifier);
        });
        nextModal(waitForTheClient());   // the rest settled again
        if (failureForm) {
            answer(ui::Answer::Ok);   // the card reader's refusal
            // The text is copied out before the click closes the form. The string behind the
            // pointer belongs to the caller and must live until the refund is over.
            nextModal([failureForm](QDialog& form) {
                EXPECT_EQ(form.objectName(), S("frmMessage"));
                *failureForm = child<QPlainTextEdit>(&form, "MemoMsg")->toPlainText();
                QTest::mouseClick(child<QPushButton>(&form, "btnOK"), Qt::LeftButton);
            });
        } else {
            answer(ui::Answer::Ok);   // what to hand back
        }
        // This key sets off the whole chain queued above.
        press(Qt::Key_Q, Qt::AltModifier);
    }
    InsuranceClientStation client{workstationDir.path()};
};

TEST_F(InsuredRefundRoad, ALineOfAnInsuredSettlementIsRefundedThroughTheInsurer)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        refundTheAssay();
        const QString sent = received();
        EXPECT_TRUE(sent.contains(S("cxdjh0=DJROAD21"))) << sent.toStdString();
        EXPECT_TRUE(sent.contains(S("mzlsh0=GHROAD21"))) << sent.toStdString();
        EXPECT_TRUE(messages().join(u'\n').contains(S("退款操作成功,请退还多收的病人现金:"))) << messages().join(u'\n').toStdString();
        // The reversal and the new settlement have to be told apart, hence the positive total.
        // Without such a row the number is 0, which the next line catches.
        const qint64 fresh = db().queryValue(S("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = 939921 AND HJJE00 > 0")).toInt();
        ASSERT_NE(fresh, 0);
        const Money share = db().queryValue(S("SELECT ZFJE00 FROM SF_JZB000 WHERE JZDH00 = :jz"), {{S("jz"), fresh}}).toMoney();
        // The patient had paid 30, so the payments of the new settlement come to its share less
        // 30. If the share were 21, they would be 21 - 30 = -9, that is, 9 to hand back.
        EXPECT_EQ(db().queryValue(S("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE JZDH00 = :jz"), {{S("jz"), fresh}}).toMoney(),
                  share - Money::fromYuan(30));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_YBJS00 WHERE JSZT00 = '2' AND YBDJH0 = 'DJROAD21'")).toInt(), 1);
    });
}

// The patient paid 5.00 of his share from the card's wallet: with the wallet on, the change goes
// back to the wallet first, the card in the stand-in reader is read and the refund journalled, and
// the closing message names the wallet's part beside the cash.
TEST_F(InsuredRefundRoad, TheWalletsPartIsNamedInTheClosingMessageAndJournalled)
{
    // The identity and social card numbers set here are the ones the journal row must show at the
    // end.
    ASSERT_NO_FATAL_FAILURE(payFiveFromTheWallet("[SBK]\r\nCard=1\r\nBalance=1500\r\nIdNo=440101197001010033\r\nSocialCardNo=SB939921\r\n"));
    start(loginAs(S("1001"), S("1234")), [&] {
        refundTheAssay();
        const qint64 fresh = db().queryValue(S("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = 939921 AND HJJE00 > 0")).toInt();
        ASSERT_NE(fresh, 0) << messages().join(u'\n').toStdString();
        const db::Params jz{{S("jz"), fresh}};
        const Money wallet = db().queryValue(S("SELECT JFJE00 FROM SF_BRJFB0 WHERE ZFFS00 = 18 AND JZDH00 = :jz"), jz).toMoney();
        const Money cash = db().queryValue(S("SELECT JFJE00 FROM SF_BRJFB0 WHERE ZFFS00 = 1 AND JZDH00 = :jz"), jz).toMoney();
        // The wallet gets back no more than the 5.00 taken from it, and cash covers the rest. With
        // a change of 9, for example, the rows would be -5 and -4.
        EXPECT_EQ(wallet, Money::fromYuan(-5));
        // The message below is built with -cash, so the amount must be negative for the text to
        // make sense.
        ASSERT_LT(cash, Money());
        // The cash figure comes from the payment row, so this also checks that the cashier is told
        // the amount that was booked.
        const QString closing = S("退款操作成功,请退还多收的病人现金:") + (-cash).toString() + S("元!同时请病人在票据上签字!\r") +
                                S("电子钱包:-5.00元,隔天退还到病人的磁条帐户!");
        EXPECT_TRUE(messages().contains(S("退款提示|") + closing)) << messages().join(u'\n').toStdString();
        const db::ResultSet journal = db().query(S("SELECT JYJE00, SBKH00, ZJHM00, CZBZ00 FROM SF_DZQBLS WHERE BRID00 = '939921'"));
        ASSERT_EQ(journal.size(), 1u);
        // The journal keeps the amount in hundredths: -5.00 is written as -500.
        EXPECT_EQ(journal.first().str(u"JYJE00"), S("-500"));
        EXPECT_EQ(journal.first().str(u"SBKH00"), S("SB939921"));
        EXPECT_EQ(journal.first().str(u"ZJHM00"), S("440101197001010033"));
        EXPECT_EQ(journal.first().str(u"CZBZ00"), S("1"));
    });
}

// The wallet's card cannot be read after the refund's commit: the refund stands, the failure form
// says the wallet's part is left, and the window stays open with its approvals emptied.
TEST_F(InsuredRefundRoad, AWalletThatCannotBeReadLeavesTheRefundAndTheWindowOpen)
{
    ASSERT_NO_FATAL_FAILURE(payFiveFromTheWallet("[SBK]\r\nCard=0\r\n"));   // no card in the reader
    start(loginAs(S("1001"), S("1234")), [&] {
        QString form;
        refundTheAssay(&form);
        EXPECT_TRUE(form.contains(S("电子钱包退款不成功，请联系管理员处理！操作失败"))) << form.toStdString();
        // The wallet fails after the commit, so the new settlement must still be there, while the
        // journal below has no entry.
        EXPECT_NE(db().queryValue(S("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = 939921 AND HJJE00 > 0")).toInt(), 0);
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_DZQBLS WHERE BRID00 = '939921'")).toInt(), 0);
        QPointer<QWidget> w = refundWindow;
        ASSERT_TRUE(w && w->isVisible()) << "the window stays open\n" << messages().join(u'\n').toStdString();
        auto* approved = child<QTableWidget>(w, "SGridSFXM00");
        EXPECT_EQ(approved->rowCount(), 1) << "only the grid's empty row at the end";
        EXPECT_EQ(approved->item(0, 0), nullptr);
        // Nothing approved is left to lose: the window closes without asking.
        w->activateWindow();
        child<QPushButton>(w, "BitBtn2")->setFocus();
        // No answer is queued for this key, since no question is expected.
        press(Qt::Key_X, Qt::AltModifier);
        settle();
        // Closing may destroy the window or only hide it; both count as closed.
        EXPECT_TRUE(w.isNull() || !w->isVisible());
    });
}

// Over the send limit the cashier chooses in "收费项目选择" the lines the insurer settles again:
// only the chosen one goes to the client.
TEST_F(InsuredRefundRoad, TheRestOverTheSendLimitIsSentAsTheCashierChose)
{
    {
        db::SaveScope save(db());
        // The limit of 80 works together with the third line of 20: after the refund of 30 from
        // 120, 90 is left, which is over it. With the two lines of SetUp only 70 would be left and
        // the choice would not come up.
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_YBBRFSJE', '80', '999')"));
        save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, CXBZ00, "
                    "SFYDJ0, CZRQ00, CZSJ00, ZFBL00) VALUES (939921, 9399213, 100200, '治疗费', 20, 1, 20, 20, 0, 0, 'Z', '1', "
                    "'20261214', '09:00:00', 0)"));
        // The extra 20 falls wholly on the patient, so his share goes from 30 to 50 in the
        // settlement, the payment and the receipt, and 50 + 50 + 20 again makes the total of 120.
        save.exec(S("UPDATE SF_BRFY00 SET HJJE00 = 120, ZFJE00 = 120 WHERE DJH000 = 939921"));
        save.exec(S("UPDATE SF_JZB000 SET HJJE00 = 120, BRZJE0 = 120, ZFJE00 = 50 WHERE JZDH00 = 939921"));
        save.exec(S("UPDATE SF_BRJFB0 SET JFJE00 = 50 WHERE DJH000 = 9399219"));
        save.exec(S("UPDATE SF_PJSYQK SET XJJE00 = 50 WHERE PJH000 = 939921"));
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_FY_TK"));
        QPointer<QWidget> w = activeChild();
        ASSERT_TRUE(w && w->objectName() == QLatin1String("frmMZSF_FYXX00_TuiKuan")) << messages().join(u'\n').toStdString();
        child<QLineEdit>(w, "edMZH001")->setFocus();
        typeText(S("9399210001"));
        press(Qt::Key_Return);
        auto* pages = child<QTabWidget>(w, "PageControl1");
        auto* lines = child<QTableWidget>(w, "DBGridEh3");
        ASSERT_TRUE(pages && lines);
        press(Qt::Key_N, Qt::AltModifier);
        ASSERT_EQ(lines->rowCount(), 3) << messages().join(u'\n').toStdString();
        // Searches every cell for the name, passing over cells without an item; -1 means the line
        // is not in the grid.
        int assay = -1;
        for (int r = 0; r < lines->rowCount(); ++r)
            for (int c = 0; c < lines->columnCount(); ++c)
                if (lines->item(r, c) && lines->item(r, c)->text() == S("化验费"))
                    assay = r;
        ASSERT_GE(assay, 0);
        lines->setFocus();
        lines->selectRow(assay);
        press(Qt::Key_P, Qt::AltModifier);
        pages->tabBar()->setFocus();
        press(Qt::Key_Right);
        ASSERT_EQ(pages->currentIndex(), 3);
        // Same order as in refundTheAssay, with the choice of lines put in between the special
        // disease and the second wait.
        nextModal([](QDialog&) { press(Qt::Key_Q, Qt::AltModifier); });
        nextModal(waitForTheClient());   // the reversal
        nextModal([](QDialog&) { press(Qt::Key_Q, Qt::AltModifier); });   // no special disease
        nextModal([](QDialog& choice) {
            EXPECT_EQ(choice.windowTitle(), S("收费项目选择"));
            auto* all = child<QTableWidget>(&choice, "DBGridEh1");
            auto* chosen = child<QTableWidget>(&choice, "DBGridEh2");
            ASSERT_TRUE(all && chosen);
            int exam = -1;
            for (int r = 0; r < all->rowCount(); ++r)
                if (all->item(r, 0)->text() == S("检查费"))
                    exam = r;
            ASSERT_GE(exam, 0);
            // The click goes to the middle of the cell as a cashier's would, so the grid itself
            // makes the selection that BTXZDG then works on.
            QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, all->visualRect(all->model()->index(exam, 0)).center());
            QTest::mouseClick(child<QPushButton>(&choice, "BTXZDG"), Qt::LeftButton);
            ASSERT_EQ(chosen->rowCount(), 2);   // the line and the footer
            EXPECT_EQ(chosen->item(0, 0)->text(), S("检查费"));
            QTest::mouseClick(child<QPushButton>(&choice, "BtOk"), Qt::LeftButton);
        });
        nextModal(waitForTheClient());   // the chosen line settled again
        answer(ui::Answer::Ok);          // what to hand back
        press(Qt::Key_Q, Qt::AltModifier);
        const QString sent = received();
        // Keeps only the last settlement request, because the text before it also holds the
        // reversal. The closing bracket keeps the search from stopping at [mzsfcx]. The name hides
        // the settle() helper for the rest of this block.
        const QString settle = sent.mid(sent.lastIndexOf(S("[mzsf]")));
        // One line is announced and it is 检查费; 治疗费 stayed unchosen and must not appear.
        EXPECT_TRUE(settle.contains(S("cfxms0=1"))) << sent.toStdString();
        EXPECT_TRUE(settle.contains(S("检查费"))) << sent.toStdString();
        EXPECT_FALSE(settle.contains(S("治疗费"))) << sent.toStdString();
        const qint64 fresh = db().queryValue(S("SELECT JZDH00 FROM SF_JZB000 WHERE CXJZDH = 939921 AND HJJE00 > 0")).toInt();
        ASSERT_NE(fresh, 0) << messages().join(u'\n').toStdString();
        // The new settlement is tied to a single row here, in step with the one line sent.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_SFCF00_BRFY00 WHERE JZDH00 = :jz"), {{S("jz"), fresh}}).toInt(), 1);
    });
}

} // namespace
} // namespace his::test
