#include "CardDesk.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "support/PageAssert.h"

#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace his::test {
namespace {

// The staff cards and the restricted card change, on the demo's own people: 柯文杰 (953006, badge
// 9530) works here and holds no card; 蔡丽华's card is valid, 温晓燕's void.
class StaffCardRoad : public CardDeskRoad {
protected:
    // A blank chip card of this hospital (its id in the number), put into the stock by the road.
    static constexpr const char* BlankChip = "9100001953903";
    void SetUp() override
    {
        CardDeskRoad::SetUp();
        recordPrinting();
    }
    QString cardValue(const char* column, const char* card)
    {
        return db()
            .queryValue(S("SELECT %1 FROM IC_YHXX00 WHERE ICKH00 = :k").arg(S(column)), {{S("k"), S(card)}})
            .toString()
            .trimmed();
    }
    // The card the reader's stand-in holds next.
    void cardInReader(const char* card)
    {
        QFile ini(workstationDir.filePath(S("ICK_DLL.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray("[PORT1]\r\nCard=1\r\nCardNo=") + card + "\r\nInnerNo=" + card + "\r\n");
    }
    // The badge typed into a look-up and Enter: the one employee it names is taken.
    static void pickBadge(QLineEdit* lookup, const char* badge)
    {
        QTest::mouseClick(lookup, Qt::LeftButton);
        typeText(S(badge));
        press(Qt::Key_Return);
        settle();
    }
};

// The main window's "本院职工建卡登记": the picker takes 柯文杰 by his badge and hands him to the
// card issue window; Cancel hands nobody.
TEST_F(StaffCardRoad, ThePickerHandsTheEmployeeToTheCardIssueWindow)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        nextModal([&](QDialog& picker) {
            EXPECT_EQ(picker.windowTitle(), S("本院职工建卡登记"));
            press(Qt::Key_C, Qt::AltModifier);
        });
        click(S("Action_BR_BYZGJKDJ"));
        settle();
        EXPECT_EQ(activeChild(), nullptr) << "cancelled: no card issue window";

        nextModal([&](QDialog& picker) {
            auto* name = child<QLineEdit>(&picker, "edBRXM00");
            ASSERT_EQ(focused(), name);
            pickBadge(name, "9530");
            EXPECT_EQ(name->text(), S("柯文杰"));
            EXPECT_EQ(child<QLineEdit>(&picker, "edXKH000")->text(), S("9530"));
            ASSERT_EQ(focused(), child<QPushButton>(&picker, "btnOK")) << messages().join(u'\n').toStdString();
            press(Qt::Key_Space);
        });
        click(S("Action_BR_BYZGJKDJ"));
        settle();
        QWidget* issue = activeChild();
        ASSERT_TRUE(issue && issue->objectName() == S("frmMZSF_BuyCardInfo"))
            << (issue ? issue->objectName().toStdString() : "none");
        auto* name = child<QLineEdit>(issue, "edBRXM00");
        EXPECT_EQ(name->text(), S("柯文杰"));
        // His record and card made there carry his employee number.
        QTest::mouseClick(name, Qt::LeftButton);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QLineEdit>(issue, "edBRLL00_2"));
        typeText(S("40"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QLineEdit>(issue, "edBRBLH0"));
        typeText(S("*"));
        press(Qt::Key_Return);
        QTest::mouseClick(child<QLineEdit>(issue, "edYJJE00"), Qt::LeftButton);
        typeText(S("10"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QPushButton>(issue, "BtnConfirm"));
        nextModal(buyCard(S("95309005")));
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(cardValue("YGBH00", "95309005"), S("953090")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT p.YGBH00 FROM BM_BRXXB0 p JOIN IC_YHXX00 c ON c.BRID00 = p.BRID00 "
                                    "WHERE c.ICKH00 = '95309005'"))
                      .toInt(),
                  953090);
        if (QWidget* still = mdi()->findChild<QWidget*>(S("frmMZSF_BuyCardInfo")))
            still->close();
        settle();

        // 确定 without a picked employee: an ordinary patient's card window.
        nextModal([&](QDialog&) { press(Qt::Key_Q, Qt::AltModifier); });
        click(S("Action_BR_BYZGJKDJ"));
        settle();
        issue = activeChild();
        ASSERT_TRUE(issue && issue->objectName() == S("frmMZSF_BuyCardInfo"));
        EXPECT_TRUE(child<QLineEdit>(issue, "edBRXM00")->text().isEmpty());
    });
}

// The card issue window's "本院员工(&V)" opens the staff card window: 柯文杰 found by his badge,
// a blank chip card read and 20.00 in cash; the card is his, the deposit on his account and its
// receipt printed. Found again, he already holds a card.
TEST_F(StaffCardRoad, AnEmployeeBuysACardInTheStaffCardWindow)
{
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, ZT0000, ICKLB0, KLDH00, ICKJE0) VALUES (:k, :k, :k, '0', '0', "
                    "'CK', 10)"),
                  {{S("k"), S(BlankChip)}});
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        mainWindow()->activateWindow();
        press(Qt::Key_F10);
        settle();
        QWidget* issue = activeChild();
        ASSERT_TRUE(issue && issue->objectName() == S("frmMZSF_BuyCardInfo"));
        auto* staffKind = child<QRadioButton>(issue, "ckFZBR");
        ASSERT_TRUE(staffKind->isVisible());
        staffKind->setFocus();
        press(Qt::Key_Space);
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_YGGICK")) << (w ? w->objectName().toStdString() : "none");
        EXPECT_EQ(w->windowTitle(), S("本院员工购卡登记"));
        EXPECT_TRUE(child<QRadioButton>(issue, "ckFYBCZ")->isChecked()) << "the card issue window is back to its plain kind";
        auto* confirm = child<QPushButton>(w, "BtnConfirm");
        EXPECT_FALSE(confirm->isEnabled());

        // Nothing to search by.
        answer(ui::Answer::Ok);
        child<QPushButton>(w, "btnFind")->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_TRUE(messages().join(u'\n').contains(S("请输入条件查询员工信息!")));
        // Nobody of that name: told, the fields left empty.
        QTest::mouseClick(child<QLineEdit>(w, "edBRXM00_1"), Qt::LeftButton);
        typeText(S("无此人"));
        answer(ui::Answer::Ok);
        child<QPushButton>(w, "btnFind")->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_TRUE(messages().join(u'\n').contains(S("提示|系统查找不到满足条件的信息！"))) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(child<QLineEdit>(w, "edBRXM00")->text().isEmpty());
        EXPECT_EQ(focused(), child<QLineEdit>(w, "edCZY000"));

        pickBadge(child<QLineEdit>(w, "edCZY000"), "9530");
        EXPECT_EQ(child<QLineEdit>(w, "edBRXM00_1")->text(), S("柯文杰"));
        EXPECT_EQ(child<QLineEdit>(w, "edBRXM00")->text(), S("柯文杰"));
        EXPECT_EQ(child<QLineEdit>(w, "edBRBLH0")->text(), S("953006"));
        EXPECT_TRUE(child<QPushButton>(w, "BitBtn1")->isEnabled());
        auto* deposit = child<QLineEdit>(w, "edYJJE00");
        ASSERT_EQ(focused(), deposit) << messages().join(u'\n').toStdString();
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(S("20"));
        // A swipe of the blank card is taken: it is the card to be bought.
        auto* cardNo = child<QLineEdit>(w, "edICKH00");
        QTest::mouseClick(cardNo, Qt::LeftButton);
        settle();
        typeText(S(BlankChip));
        press(Qt::Key_Return);
        EXPECT_EQ(cardNo->text(), S(BlankChip)) << messages().join(u'\n').toStdString();
        EXPECT_EQ(focused(), confirm);
        cardNo->clear();
        // The blank card read with "读卡(&R)".
        cardInReader(BlankChip);
        child<QPushButton>(w, "BitBtn1")->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(child<QLineEdit>(w, "edICKH00")->text(), S(BlankChip)) << messages().join(u'\n').toStdString();
        ASSERT_TRUE(confirm->isEnabled());
        confirm->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(cardValue("ZT0000", BlankChip), S("1")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(cardValue("BRID00", BlankChip), S("953006"));
        EXPECT_EQ(cardValue("YGBH00", BlankChip), S("953090"));
        EXPECT_EQ(db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 953006 AND JFLBID = 1")).toMoney(),
                  *Money::parse(u"20"));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM IC_YWLS00 WHERE ICKH00 = :k AND YWCZ00 = '1'"), {{S("k"), S(BlankChip)}}).toInt(), 1);
        EXPECT_EQ(mdi()->findChild<QWidget*>(S("frmMZSF_YGGICK")), nullptr) << "the window closes after the purchase";
        ASSERT_EQ(printed.size(), 1u) << "the deposit's receipt";
        EXPECT_EQ(findText(printed[0], S("柯文杰")).size(), 1u);

        // Found again: he holds a card now.
        staffKind->setFocus();
        press(Qt::Key_Space);
        settle();
        w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_YGGICK"));
        answer(ui::Answer::Ok);
        pickBadge(child<QLineEdit>(w, "edCZY000"), "9530");
        EXPECT_TRUE(messages().join(u'\n').contains(S("该员工已拥有对应的就诊卡!")));
        EXPECT_FALSE(child<QPushButton>(w, "BitBtn1")->isEnabled());
        EXPECT_TRUE(child<QLineEdit>(w, "edICKH00")->text().isEmpty());
        EXPECT_FALSE(child<QPushButton>(w, "BtnConfirm")->isEnabled());
    });
}

// "就诊卡换卡登记（限制读卡）": a void card read fills the patient but lists nothing; 蔡丽华's
// card read, confirmed and changed for the blank 95309004 in the change dialog; the list then
// shows her new card.
TEST_F(StaffCardRoad, TheRestrictedChangeFindsThePatientOnlyByHerCard)
{
    // Chip cards of this hospital (its id in the number) in place of the demo's two cards.
    {
        db::SaveScope save(db());
        for (const auto& [from, to] : {std::pair{"95300301", "9100001953301"}, std::pair{"95300501", "9100001953501"}})
            save.exec(S("UPDATE IC_YHXX00 SET ICKH00 = :to, ICKNBH = :to, KMH000 = :to WHERE ICKH00 = :from"),
                      {{S("to"), S(to)}, {S("from"), S(from)}});
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_HK_XZDK"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("Form_Jzkhkdj_xzdk"));
        EXPECT_EQ(w->windowTitle(), S("就诊卡换卡登记（限制读卡）"));
        auto* grid = child<QTableView>(w, "DBGrid1");
        auto* read = child<QPushButton>(w, "BitBtn1");

        cardInReader("9100001953301");
        answer(ui::Answer::Ok);  // 系统查找不到满足条件的记录！
        read->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(child<QLineEdit>(w, "edBRXM00")->text(), S("温晓燕")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(child<QLineEdit>(w, "edICKH00")->text(), S("9100001953301"));
        EXPECT_EQ(grid->model()->rowCount(), 0);
        EXPECT_TRUE(messages().join(u'\n').contains(S("系统查找不到满足条件的记录！")));
        EXPECT_EQ(focused(), child<QLineEdit>(w, "edBRBLH0"));
        const qsizetype before = messages().size();
        child<QPushButton>(w, "btnOK")->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(messages().size(), before) << "确定 on an empty list does nothing";

        cardInReader("9100001953501");
        read->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(child<QLineEdit>(w, "edBRXM00")->text(), S("蔡丽华")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(child<QLineEdit>(w, "edBRBLH0")->text(), S("953005"));
        ASSERT_EQ(grid->model()->rowCount(), 1);
        ASSERT_EQ(focused(), grid);

        // Cancelled in the dialog: nothing changes.
        answer(ui::Answer::Yes);  // 确定对就诊卡进行 -就诊卡换卡登记操作吗?
        nextModal([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), S("就诊卡换卡"));
            press(Qt::Key_Escape);
        });
        child<QPushButton>(w, "btnOK")->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(cardValue("ZT0000", "9100001953501"), S("1"));
        EXPECT_EQ(grid->model()->rowCount(), 1);

        answer(ui::Answer::Yes);
        nextModal([&](QDialog& dialog) {
            EXPECT_EQ(child<QLineEdit>(&dialog, "edBRXM00")->text(), S("蔡丽华"));
            EXPECT_EQ(child<QLineEdit>(&dialog, "edBRBLH0")->text(), S("953005"));
            QTest::mouseClick(child<QLineEdit>(&dialog, "edICKH00"), Qt::LeftButton);
            typeText(S("95309004"));
            press(Qt::Key_Return);
            settle();
            ASSERT_EQ(child<QLineEdit>(&dialog, "edICKH00")->text(), S("95309004")) << messages().join(u'\n').toStdString();
            answer(ui::Answer::Ok);  // 恭喜,就诊卡换卡操作成功!
            press(Qt::Key_Q, Qt::AltModifier);
        });
        child<QPushButton>(w, "btnOK")->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(cardValue("ZT0000", "9100001953501"), S("3")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(cardValue("ZT0000", "95309004"), S("1"));
        EXPECT_EQ(cardValue("BRID00", "95309004"), S("953005"));
        // Reloaded by her record number: the new card in place of the old one.
        ASSERT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(grid->model()->index(0, 0).data().toString().trimmed(), S("95309004"));
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

// "删除就诊卡口令" on 蔡丽华's card (password 2468) where deleting without the password needs an
// auditor: no password and the auditor box cancelled shows nobody; with her password the
// password is deleted.
TEST_F(StaffCardRoad, APasswordIsDeletedOnlyWithItOrAnAuditor)
{
    {
        db::SaveScope save(db());
        save.exec(S("DELETE FROM XT_XTCS00 WHERE NAME00 = 'SF_SHRXKHWH'"));
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_SHRXKHWH', 'KHWH', '999')"));
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_card_DelPassword"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_BackCardInfo"));
        EXPECT_FALSE(child<QLineEdit>(w, "edNewPass")->isVisible());
        QTest::mouseClick(child<QLineEdit>(w, "edICKH00"), Qt::LeftButton);
        typeText(S("95300501"));
        press(Qt::Key_Return);
        settle();
        ASSERT_EQ(focused(), child<QLineEdit>(w, "edICKMM0"));
        bool audited = false;
        nextModal([&](QDialog&) {
            audited = true;
            press(Qt::Key_Escape);
        });
        press(Qt::Key_Return);
        settle();
        EXPECT_TRUE(audited) << "no password: an auditor is asked for";
        EXPECT_TRUE(child<QLineEdit>(w, "edBRXM00")->text().isEmpty());
        EXPECT_FALSE(child<QPushButton>(w, "btnOK")->isEnabled());

        typeText(S("2468"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(child<QLineEdit>(w, "edBRXM00")->text(), S("蔡丽华")) << messages().join(u'\n').toStdString();
        auto* ok = child<QPushButton>(w, "btnOK");
        ASSERT_TRUE(ok->isEnabled());
        ok->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(cardValue("ICKWMM", "95300501"), S("Y")) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(cardValue("ICKMMH", "95300501").isEmpty());
    });
}

} // namespace
} // namespace his::test
