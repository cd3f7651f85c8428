#include "Road.h"

#include "platform/libs/Library.h"
#include "platform/core/Text.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace his::test {
namespace {


// The four card stock windows of the card menu, each walked by keys: a magnetic card swiped into
// stock, a blank stock card cancelled, a void card taken back and another hospital's card
// registered. The card library's stand-in decodes the stripes and reads the outside card.
class CardStockRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), workstationDir.filePath(libs::libraryFileName(S("ICK_DLL.dll")))));
        QFile ini(workstationDir.filePath(S("ICK_DLL.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[PORT1]\r\nCard=1\r\nCardNo=W5001\r\nInnerNo=X200002000777\r\n");
    }
    QString stateOf(const QString& card)
    {
        return db().queryValue(S("SELECT ZT0000 FROM IC_YHXX00 WHERE ICKH00 = :k"), {{S("k"), card}}).toString();
    }
    // The number as a stripe reader types it, ended by Enter, into the focused card-number edit.
    void swipe(QDialog& window, const QString& number)
    {
        auto* edit = child<QLineEdit>(&window, "edICKH00");
        ASSERT_TRUE(edit);
        ASSERT_EQ(focused(), edit);
        typeText(number);
        press(Qt::Key_Return);
    }
};

TEST_F(CardStockRoad, CardsGoIntoAndOutOfStockFromTheCardMenu)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        // A new magnetic card of this hospital swiped into stock; No to the next card.
        nextModal([&](QDialog& window) {
            EXPECT_EQ(window.windowTitle(), S("院内卡(磁卡)入库登记"));
            swipe(window, S("9100001000777"));
            ASSERT_TRUE(child<QPushButton>(&window, "btnAdd")->isEnabled());
            answer(ui::Answer::No);
            press(Qt::Key_Q, Qt::AltModifier);
        });
        click(S("Action_card_YNKRK"));
        EXPECT_EQ(stateOf(S("9100001000777")), S("0"));

        // A blank stock card given to nobody leaves the stock.
        nextModal([&](QDialog& window) {
            EXPECT_EQ(window.windowTitle(), S("就诊卡取消登记入库"));
            swipe(window, S("9100001900001"));
            answer(ui::Answer::Ok);   // 恭喜，院外卡取消入库操作成功！
            press(Qt::Key_C, Qt::AltModifier);
            EXPECT_TRUE(child<QLineEdit>(&window, "edICKH00")->text().isEmpty());
            press(Qt::Key_X, Qt::AltModifier);
        });
        click(S("Action_card_YWKRK_CANCEL"));
        EXPECT_TRUE(stateOf(S("9100001900001")).isEmpty());

        // 黄丽's void card taken back: its 10.00 deposit goes to her deposit account.
        nextModal([&](QDialog& window) {
            EXPECT_EQ(window.windowTitle(), S("院内失效卡回收"));
            swipe(window, S("66910902"));
            answer(ui::Answer::Yes);  // 确定对该失效卡进行回收登记吗?
            answer(ui::Answer::Ok);   // 恭喜,失效卡回收成功...
            press(Qt::Key_A, Qt::AltModifier);
        });
        click(S("Action_card_ZFKHS"));
        EXPECT_EQ(stateOf(S("66910902")), S("4"));
        EXPECT_EQ(db().queryValue(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 910002 AND JFLBID = 1")).toMoney(),
                  *Money::parse(u"210"));

        // Another hospital's card read and registered blank under the kind chosen.
        click(S("Action_card_YWKRK"));
        QWidget* outside = activeChild();
        ASSERT_TRUE(outside && outside->objectName() == S("frmIC_YWKDJ"));
        auto* other = child<QRadioButton>(outside, "rbQTYYK");
        QTest::mouseClick(other, Qt::LeftButton);
        settle();
        ASSERT_TRUE(other->isChecked());
        auto* kinds = child<QComboBox>(outside, "cbKLDH00");
        press(Qt::Key_2, Qt::AltModifier);
        ASSERT_EQ(focused(), kinds);
        for (int i = 0; i < kinds->count() && kinds->currentText() != S("院内IC卡"); ++i)
            press(Qt::Key_Down);
        ASSERT_EQ(kinds->currentData().toString(), S("SLE4442"));
        press(Qt::Key_R, Qt::AltModifier);
        EXPECT_EQ(child<QLineEdit>(outside, "edICKH00")->text(), S("W5001"));
        answer(ui::Answer::No);   // 其他医院卡登记成功,是否对下一张卡登记
        press(Qt::Key_D, Qt::AltModifier);
        settle();
        EXPECT_EQ(stateOf(S("W5001")), S("0"));
        EXPECT_EQ(db().queryValue(S("SELECT KLDH00 FROM IC_YHXX00 WHERE ICKH00 = 'W5001'")).toString(), S("SLE4442"));
        EXPECT_EQ(activeChild(), nullptr);
    });
}

} // namespace
} // namespace his::test
