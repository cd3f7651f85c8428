#include "CardDesk.h"

#include "platform/core/Text.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace his::test {
namespace {

// The card desk after the issue, on the demo's own holders (罗小梅 953001, 钟国强 953002,
// 蔡丽华 953005): a card reported lost and restored, a card changed with its fee from the account,
// a password changed, the record-book fee charged and the card list looked at.
class CardLifeRoad : public CardDeskRoad {
protected:
    QString stateOf(const char* card)
    {
        return db().queryValue(S("SELECT ZT0000 FROM IC_YHXX00 WHERE ICKH00 = :k"), {{S("k"), S(card)}}).toString();
    }
    Money balanceOf(qint64 id)
    {
        return db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = :b AND JFLBID = 1"), {{S("b"), id}}).toMoney();
    }
    // "(&Q)" of the operations window: one press of Alt+Q runs it, "健康卡更换" shown beside it or not.
    void confirm(QWidget* w)
    {
        EXPECT_TRUE(child<QPushButton>(w, "BtnXMJKK")->isVisible()) << "the health card change shares the window";
        const qsizetype before = messages().size();
        press(Qt::Key_Q, Qt::AltModifier);
        EXPECT_GT(messages().size(), before) << "Alt+Q asked nothing";
        if (messages().size() > before) {
            EXPECT_TRUE(messages()[before].startsWith(S("确认|确定对就诊卡进行 -"))) << messages()[before].toStdString();
        }
    }
    // The operations window of the command, its list filled by the record number and Enter.
    QWidget* cardsOf(const char* action, const char* recordNo)
    {
        click(S(action));
        QWidget* w = activeChild();
        EXPECT_TRUE(w && w->objectName() == S("frmMZSF_LostCardInfo")) << (w ? w->objectName().toStdString() : "none");
        if (!w)
            return nullptr;
        QTest::mouseClick(child<QLineEdit>(w, "edBRBLH0"), Qt::LeftButton);
        typeText(S(recordNo));
        press(Qt::Key_Return);
        settle();
        auto* grid = child<QTableView>(w, "DBGrid1");
        EXPECT_TRUE(grid && grid->model()->rowCount() == 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(focused(), grid);
        return w;
    }
};

TEST_F(CardLifeRoad, ACardIsReportedLostRestoredAndChangedWithItsFee)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        // 罗小梅's card reported lost: the window closes after the operation.
        QWidget* lost = cardsOf("Action_card_GuaShi", "953001");
        ASSERT_TRUE(lost);
        EXPECT_EQ(lost->windowTitle(), S("就诊卡挂失登记"));
        answer(ui::Answer::Yes);  // 确定对就诊卡进行 -就诊卡挂失操作吗?
        confirm(lost);
        settle();
        EXPECT_EQ(stateOf("95300101"), S("2"));
        EXPECT_EQ(activeChild(), nullptr);

        // A lost card is not offered for another loss report.
        click(S("Action_card_GuaShi"));
        QWidget* again = activeChild();
        ASSERT_TRUE(again);
        QTest::mouseClick(child<QLineEdit>(again, "edBRBLH0"), Qt::LeftButton);
        typeText(S("953001"));
        answer(ui::Answer::Ok);   // 系统查找不到满足条件的记录！
        press(Qt::Key_Return);
        settle();
        EXPECT_FALSE(child<QPushButton>(again, "btnOK")->isEnabled());
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        // Restored.
        QWidget* restore = cardsOf("Action_card_HuiFu", "953001");
        ASSERT_TRUE(restore);
        answer(ui::Answer::Yes);
        confirm(restore);
        settle();
        EXPECT_EQ(stateOf("95300101"), S("1"));

        // Changed for the blank card 95309001 with the fee ticked: 30.00 becomes 20.00.
        QWidget* change = cardsOf("Action_card_HuanKa", "953001");
        ASSERT_TRUE(change);
        answer(ui::Answer::Yes);  // 确定对就诊卡进行 -就诊卡换卡操作吗?
        nextModal([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), S("就诊卡换卡"));
            EXPECT_EQ(child<QLineEdit>(&dialog, "edBRXM00")->text(), S("罗小梅"));
            QTest::mouseClick(child<QLineEdit>(&dialog, "edICKH00"), Qt::LeftButton);
            typeText(S("95309001"));
            press(Qt::Key_Return);
            settle();
            ASSERT_EQ(child<QLineEdit>(&dialog, "edICKH00")->text(), S("95309001")) << messages().join(u'\n').toStdString();
            press(Qt::Key_S, Qt::AltModifier);
            ASSERT_TRUE(child<QCheckBox>(&dialog, "ckSQKF")->isChecked());
            answer(ui::Answer::Ok);  // 恭喜,就诊卡换卡操作成功!
            press(Qt::Key_Q, Qt::AltModifier);
        });
        confirm(change);
        settle();
        EXPECT_EQ(stateOf("95300101"), S("3"));
        EXPECT_EQ(stateOf("95309001"), S("1"));
        EXPECT_EQ(balanceOf(953001), *Money::parse(u"20"));
        EXPECT_TRUE(messages().join(u'\n').contains(S("恭喜,就诊卡换卡操作成功!"))) << messages().join(u'\n').toStdString();
        // The list shows the new card in place of the old one.
        auto* grid = child<QTableView>(change, "DBGrid1");
        ASSERT_EQ(grid->model()->rowCount(), 1);
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

TEST_F(CardLifeRoad, APasswordIsChangedAndTheRecordBookFeeCharged)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        // 蔡丽华's card opens with 2468; the new password is kept as its one-way form only.
        click(S("Action_card_EditPass"));
        QWidget* pass = activeChild();
        ASSERT_TRUE(pass && pass->objectName() == S("frmMZSF_BackCardInfo"));
        QTest::mouseClick(child<QLineEdit>(pass, "edICKH00"), Qt::LeftButton);
        typeText(S("95300501"));
        press(Qt::Key_Return);
        settle();
        ASSERT_EQ(focused(), child<QLineEdit>(pass, "edICKMM0")) << messages().join(u'\n').toStdString();
        typeText(S("1111"));
        answer(ui::Answer::Ok);  // 你所输入的就诊卡的密码不对
        press(Qt::Key_Return);
        settle();
        EXPECT_FALSE(child<QPushButton>(pass, "btnOK")->isEnabled());
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(S("2468"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(child<QLineEdit>(pass, "edBRXM00")->text(), S("蔡丽华"));
        ASSERT_EQ(focused(), child<QLineEdit>(pass, "edNewPass"));
        typeText(S("8642"));
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        const QString stored = db().queryValue(S("SELECT ICKMMH FROM IC_YHXX00 WHERE ICKH00 = '95300501'")).toString();
        EXPECT_TRUE(stored.startsWith(S("pbkdf2$")));
        EXPECT_FALSE(stored.contains(S("8642")));
        EXPECT_NE(stored, S("pbkdf2$20000$ZGVtby1jYXJkLTk1MzAwNQ==$G+NQsi7LhEhyEbOA5P1hb2Ur8IKCB01RE/DjOZiEioA="));

        // 钟国强's record-book fee from his 100.00.
        click(S("Action_GH_BSBLB"));
        QWidget* book = activeChild();
        ASSERT_TRUE(book && book->objectName() == S("frmMZSF_ADD_BLB000"));
        QTest::mouseClick(child<QLineEdit>(book, "edBRBLH0"), Qt::LeftButton);
        typeText(S("953002"));
        press(Qt::Key_Return);
        settle();
        ASSERT_EQ(child<QTableView>(book, "DBGrid1")->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
        const Money before = balanceOf(953002);
        nextModal([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), S("门诊病人补病历本"));
            EXPECT_EQ(child<QLineEdit>(&dialog, "edBRBLH0")->text(), S("953002"));
            press(Qt::Key_Return);
            ASSERT_EQ(focused(), child<QPushButton>(&dialog, "BtnConfirm"));
            answer(ui::Answer::No);  // 病历本费补收成功![是][否]打印病历首页
            press(Qt::Key_Space);
        });
        // Alt+B is the menu bar's: Tab from the list reaches "补病历本费(&B)".
        auto* feeButton = child<QPushButton>(book, "btnBBLBF");
        for (int i = 0; i < 4 && focused() != feeButton; ++i)
            press(Qt::Key_Tab);
        ASSERT_EQ(focused(), feeButton);
        press(Qt::Key_Space);
        settle();
        const Money fee = db().queryValue(S("SELECT SFJE00 FROM BM_YYSFXM WHERE SFXMID = 990001")).toMoney();
        EXPECT_GT(fee, Money());
        EXPECT_EQ(balanceOf(953002), before - fee);
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        // Every card, with the names of their states.
        click(S("Action_Card_CirInfo"));
        QWidget* details = activeChild();
        ASSERT_TRUE(details && details->objectName() == S("frmIC_KXXXXCX"));
        QTest::mouseClick(child<QLineEdit>(details, "edICKH00"), Qt::LeftButton);
        typeText(S("95300501"));
        press(Qt::Key_Return);
        settle();
        auto* cards = child<QTableView>(details, "DBGrid1");
        ASSERT_EQ(cards->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(child<QTableView>(details, "DBGrid2")->model()->rowCount(), 1);
    });
}

// The keeper's ledger: today's batch listed with 张敏's balance, then its count corrected in the
// hand-out dialog; a range overlapping the demo's batch is refused there.
TEST_F(CardLifeRoad, TheKeeperCorrectsABatchInTheLedger)
{
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_ICLYQK (ICLYID, ICQSH0, ICZZH0, ICKLYS, ICFFRQ, ICSYR0, CZY000) "
                    "VALUES (953009, '95320001', '95320020', 20, :today, 1001, 953090)"),
                  {{S("today"), QDate::currentDate().toString(S("yyyyMMdd"))}});
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_XT_ICGL00"));
        QWidget* ledger = activeChild();
        ASSERT_TRUE(ledger && ledger->objectName() == S("FrmMZSF_ICLYQK"));
        QTest::mouseClick(child<QPushButton>(ledger, "btnQuery"), Qt::LeftButton);
        settle();
        auto* grid = child<QTableView>(ledger, "DBGrid1");
        ASSERT_EQ(grid->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
        auto* balance = child<QTableView>(ledger, "DBGrid2");
        ASSERT_EQ(balance->model()->rowCount(), 1);
        nextModal([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), S("IC领用情况维护"));
            // Overlapping the demo's batch 95310051-95310080: refused, the dialog stays.
            QTest::mouseClick(child<QLineEdit>(&dialog, "edICQSH0"), Qt::LeftButton);
            press(Qt::Key_A, Qt::ControlModifier);
            typeText(S("95310080"));
            answer(ui::Answer::Yes);  // 确认要进行修改操作?
            QString form;
            nextModal([&](QDialog& f) {  // the procedure's refusal
                form = f.windowTitle();
                press(Qt::Key_Escape);
            });
            press(Qt::Key_E, Qt::AltModifier);
            settle();
            EXPECT_EQ(form, S("操作失败"));
            EXPECT_TRUE(dialog.isVisible());
            QTest::mouseClick(child<QLineEdit>(&dialog, "edICQSH0"), Qt::LeftButton);
            press(Qt::Key_A, Qt::ControlModifier);
            typeText(S("95320001"));
            QTest::mouseClick(child<QLineEdit>(&dialog, "edICLYSL"), Qt::LeftButton);
            press(Qt::Key_A, Qt::ControlModifier);
            typeText(S("2x5"));
            EXPECT_EQ(child<QLineEdit>(&dialog, "edICLYSL")->text(), S("25")) << "the count takes digits only";
            answer(ui::Answer::Yes);
            press(Qt::Key_E, Qt::AltModifier);
        });
        QTest::mouseClick(child<QPushButton>(ledger, "btnEdit"), Qt::LeftButton);
        settle();
        EXPECT_EQ(db().queryValue(S("SELECT ICKLYS FROM BM_ICLYQK WHERE ICLYID = 953009")).toInt(), 25);
        EXPECT_EQ(db().queryValue(S("SELECT ICSYR0 FROM BM_ICLYQK WHERE ICLYID = 953009")).toInt(), 1001);
    });
}

} // namespace
} // namespace his::test
