#include "Road.h"

#include "platform/db/Connection.h"
#include "platform/libs/Library.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace his::test {
namespace {

// Card numbers typed by hand (the clock moves on between keys, so no swipe) into the settlement
// (F4) and registration (F2) windows: refused with the reason where only a reader may enter one,
// taken where the setting lets them be typed.
class CardTypingRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        QFile::remove(libs::libraryPath(QStringLiteral("ICK_DLL.dll")));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), libs::libraryPath(QStringLiteral("ICK_DLL.dll"))));
    }
    void allowTyping(bool allowed)
    {
        db::SaveScope save(db::connection(QStringLiteral("His_DB")));
        save.exec(QStringLiteral("UPDATE XT_XTCS00 SET VALUE0 = :v WHERE NAME00 = 'XT_SGLRKH'"),
                  {{QStringLiteral("v"), allowed ? QStringLiteral("Y") : QStringLiteral("N")}});
        save.commit();
    }
    static QString text(QWidget* w, const char* name)
    {
        auto* e = child<QLineEdit>(w, name);
        return e ? e->text() : QString();
    }
    QWidget* openBy(int key, const char* objectName)
    {
        mainWindow()->activateWindow();
        press(key);
        settle();
        QWidget* w = activeChild();
        if (!w || w->objectName() != QLatin1String(objectName))
            ADD_FAILURE() << "the key opened " << (w ? w->objectName().toStdString() : std::string("nothing"));
        return w;
    }
    // The card number typed into the focused card edit and Enter; the refusal answered when expected.
    void typeCard(QWidget* w, const char* edit, const QString& card, bool refused)
    {
        auto* e = child<QLineEdit>(w, edit);
        ASSERT_TRUE(e);
        QTest::mouseClick(e, Qt::LeftButton);
        settle();
        ASSERT_EQ(focused(), e);
        typeByHand(card);
        if (refused)
            answer(ui::Answer::Ok);
        press(Qt::Key_Return);
        settle();
    }
    const QString refusal = QStringLiteral("非法卡号|您所输入的卡号非法,系统要求从读卡器中读取!");
};

TEST_F(CardTypingRoad, F4TellsWhyATypedCardIsRefusedAndTakesItWhereTypingIsAllowed)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        allowTyping(false);
        QWidget* w = openBy(Qt::Key_F4, "frmMZSF_FYJS00");
        ASSERT_TRUE(w);
        typeCard(w, "edICKH00", QStringLiteral("YK900101"), true);
        EXPECT_EQ(messages().count(refusal), 1) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(text(w, "edICKH00").isEmpty());
        EXPECT_TRUE(text(w, "edBRXM00").isEmpty());

        allowTyping(true);
        answer(ui::Answer::No);   // every open bill, not today's only
        typeCard(w, "edICKH00", QStringLiteral("YK900101"), false);
        EXPECT_EQ(messages().count(refusal), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(text(w, "edBRXM00"), QStringLiteral("陈志强")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(text(w, "edXJYE00"), QStringLiteral("300.00")) << "a balance shows its fen";
    });
}

TEST_F(CardTypingRoad, F2TellsWhyATypedCardIsRefusedAndTakesItWhereTypingIsAllowed)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        allowTyping(false);
        QWidget* w = openBy(Qt::Key_F2, "frmMZSF_BRGH00");
        ASSERT_TRUE(w);
        typeCard(w, "edICKH00", QStringLiteral("66910001"), true);
        EXPECT_EQ(messages().count(refusal), 1) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(text(w, "edICKH00").isEmpty());
        EXPECT_TRUE(text(w, "edBRXM00").isEmpty());

        allowTyping(true);
        typeCard(w, "edICKH00", QStringLiteral("66910001"), false);
        EXPECT_EQ(messages().count(refusal), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(text(w, "edBRXM00"), QStringLiteral("张伟")) << messages().join(u'\n').toStdString();
    });
}

// A card refused after another patient was loaded leaves nothing of him behind: his record
// number does not stay in 病历号 under what the cashier types next, 确定 is off, and the record
// number typed, Enter and Enter again on 刷新 find the account.
TEST_F(CardTypingRoad, F4ARefusedCardLeavesNoEarlierPatientBehind)
{
    start(loginAs(QStringLiteral("1001"), QStringLiteral("1234")), [&] {
        QWidget* w = openBy(Qt::Key_F4, "frmMZSF_FYJS00");
        ASSERT_TRUE(w);
        answer(ui::Answer::No);   // every open bill, not today's only
        typeCard(w, "edICKH00", QStringLiteral("YK900102"), false);
        ASSERT_EQ(text(w, "edBRXM00"), QStringLiteral("黄美玲")) << messages().join(u'\n').toStdString();

        // Another card over it: selected and typed anew, unknown.
        auto* card = child<QLineEdit>(w, "edICKH00");
        QTest::mouseClick(card, Qt::LeftButton);
        press(Qt::Key_A, Qt::ControlModifier);
        typeByHand(QStringLiteral("YK999999"));
        answer(ui::Answer::Ok);
        press(Qt::Key_Return);
        settle();
        EXPECT_TRUE(messages().last().endsWith(QStringLiteral("该卡为非法卡或不是有效卡！"))) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(text(w, "edBRXM00").isEmpty());
        EXPECT_TRUE(text(w, "edBRBLH0").isEmpty());
        EXPECT_FALSE(child<QPushButton>(w, "BtnConfirm")->isEnabled());

        auto* record = child<QLineEdit>(w, "edBRBLH0");
        QTest::mouseClick(record, Qt::LeftButton);
        settle();
        ASSERT_EQ(focused(), record);
        typeText(QStringLiteral("BL900101"));
        answer(ui::Answer::No);   // every open bill, not today's only
        press(Qt::Key_Return);
        settle();
        EXPECT_FALSE(messages().join(u'\n').contains(QStringLiteral("系统查找不到该病人预交金账户信息")))
            << messages().join(u'\n').toStdString();
        EXPECT_EQ(text(w, "edBRXM00"), QStringLiteral("陈志强")) << messages().join(u'\n').toStdString();
    });
}

} // namespace
} // namespace his::test
