/*
 * Checks how keystrokes in an edit become a magnetic card. A swipe arrives as fast typing, so the
 * fixture feeds keys to MagneticCardKeyPress on a clock it advances itself and ends with
 * MagneticCardKeyEntry for Enter. An accepted stripe is decoded by the installed
 * MagneticCardLibrary, looked up in the test database, and shown in the edit and in gCardNo. A
 * refusal empties both and shows one warning. Most tests use an in-process decoder; the last
 * fixture swaps in the built library.
 */
#include "interfaces/engine/CardFixture.h"
#include "support/Fixtures.h"

#include "interfaces/engine/MagneticCardEntry.h"
#include "interfaces/ui/CardEntryControls.h"
#include "platform/core/Workstation.h"
#include "platform/libs/Library.h"

#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

using namespace his;
using namespace his::interfaces;
using CardTest = his::test::CardTestOn<his::test::DbTest>;

namespace {

// The stripe decoder in process: drops the sentinels ";" and "?"; refuses texts with "BAD".
class FakeStripeLibrary : public MagneticCardLibrary {
public:
    // Kinds passed to the decoder, in call order. An empty list proves that a refusal came before
    // decoding.
    QStringList kinds;
    // Returns 0 for an accepted stripe and 1 for a refused one, in which case number is left as it
    // was. For ;123456789012? it gives 123456789012.
    int decodeStripe(const QString& kind, const QString& stripe, QString& number) override
    {
        kinds << kind;
        if (stripe.contains(u"BAD"))
            return 1;
        number = QString(stripe).remove(u';').remove(u'?');
        return 0;
    }
};

const QString Stripe = QStringLiteral(";123456789012?");
const QString CardNo = QStringLiteral("123456789012");
constexpr qint64 Owner = 5001;

class MagneticCard : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        // These values are globals shared by all tests, so they are reset on the way in and again
        // in TearDown.
        resetMagneticCardValues();
        setMagneticCardLibrary(&stripes);
        // The fixture's dictionary has CK; JMCK tests swap it.
        addCard(CardNo, CardNo, 1, 0, Owner, QStringLiteral("CK"));
        // This patient row supplies record number BL0099 for display 2.
        exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0) VALUES (:b, 'BL0099')"), {{QStringLiteral("b"), Owner}});
        setManualEntry(QStringLiteral("N"));
    }
    void TearDown() override
    {
        // The decoder is a member of this fixture, so it is unhooked before it is destroyed.
        setMagneticCardLibrary(nullptr);
        resetMagneticCardValues();
        CardTest::TearDown();
    }
    // The old row goes first, so there is never more than one. A null value leaves no row at all,
    // which is a case of its own, while an empty but non-null string would be stored.
    void setManualEntry(const QString& value)
    {
        exec(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00 = 'XT_SGLRKH'"));
        if (!value.isNull())
            exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('XT_SGLRKH', :v)"), {{QStringLiteral("v"), value}});
    }
    // Removes both magnetic kinds before adding one, so that at most one is in use. An empty kind
    // leaves none.
    void useMagneticKind(const QString& kind)
    {
        exec(QStringLiteral("DELETE FROM IC_KLDM00 WHERE KLDH00 IN ('CK','JMCK')"));
        if (!kind.isEmpty())
            addKind(kind, QStringLiteral("0"), {}, QStringLiteral("4"));
    }
    // Types the text into the edit a key every gapMs, as the edit's key handler sees it, then
    // Enter enterMs after the last key. The result of the Enter key.
    bool enter(const QString& text, qint64 gapMs, qint64 enterMs, const QString& state = QStringLiteral("1"),
               const QString& display = QStringLiteral("1"))
    {
        edit.clear();
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (i > 0)
                fixedClock.advanceMs(gapMs);
            // The handler sees the edit as it was before the key, as in a real key press. It must
            // return false for these keys, and the character is then inserted by hand because no
            // key event is sent.
            EXPECT_FALSE(MagneticCardKeyPress(state, display, &edit, text[i].unicode()));
            edit.insert(text.mid(i, 1));
        }
        fixedClock.advanceMs(enterMs);
        const auto card = MagneticCardKeyEntry(state, display, &edit, Qt::Key_Return);
        // On refusal lastCard becomes a default outcome, so a test cannot mistake the card of an
        // earlier Enter for this one.
        lastCard = card.value_or(MagneticCardOutcome{});
        return card.has_value();
    }
    MagneticCardOutcome lastCard; // the card the last Enter accepted

    FakeStripeLibrary stripes;
    QLineEdit edit;
};

TEST_F(MagneticCard, ASwipeIsToldFromTypingByItsSpeed)
{
    // The speed matters only where hand entry is barred: by N or no row for CK, and in any case
    // for JMCK. A gap of 19 ms gives 12 * 19 + 10 = 238 and passes; 20 ms gives 250 and is already
    // too slow.
    struct Case {
        const char* name;
        QString kind;
        QString manual;         // XT_SGLRKH; null: no row (hand entry forbidden)
        qint64 gapMs;
        bool accepted;
    } cases[] = {
        // 14 keys: the clock starts at the second key, so a gap g gives 12g + 10 ms at Enter.
        {"swipe, hand entry forbidden", QStringLiteral("CK"), QStringLiteral("N"), 15, true},
        {"swipe just inside the window", QStringLiteral("CK"), QStringLiteral("N"), 19, true},    // 238 ms
        {"typed at the window's end", QStringLiteral("CK"), QStringLiteral("N"), 20, false},      // 250 ms
        {"typed, hand entry forbidden", QStringLiteral("CK"), QStringLiteral("N"), 150, false},
        {"typed, no parameter row", QStringLiteral("CK"), QString(), 150, false},
        {"typed, hand entry allowed", QStringLiteral("CK"), QStringLiteral("Y"), 150, true},
        {"typed, JMCK must be swiped", QStringLiteral("JMCK"), QStringLiteral("Y"), 150, false},
        {"swiped JMCK", QStringLiteral("JMCK"), QStringLiteral("Y"), 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useMagneticKind(c.kind);
        setManualEntry(c.manual);
        stripes.kinds.clear();
        dialogs.clear();
        // A leftover number shows that a refusal clears gCardNo and does not merely leave it
        // unset.
        gCardNo = QStringLiteral("EARLIER");
        if (!c.accepted)
            expectBoxes(1);
        EXPECT_EQ(enter(Stripe, c.gapMs, 10), c.accepted);
        // The mode is CK in every case, even when the kind in the dictionary is JMCK; the real
        // kind shows only in what the decoder is given.
        EXPECT_EQ(gCardMode, QStringLiteral("CK"));
        if (c.accepted) {
            EXPECT_TRUE(dialogs.shown().empty());
        } else {
            // A typed number where only the reader may enter one is refused with the reason.
            ASSERT_EQ(shownTexts(), QStringList{QStringLiteral("您所输入的卡号非法,系统要求从读卡器中读取!")});
            EXPECT_EQ(dialogs.last().caption, QStringLiteral("非法卡号"));
            EXPECT_EQ(dialogs.last().icon, ui::Icon::Warning);
        }
        if (c.accepted) {
            // Typed text takes the same way as a swipe once it is allowed, so it too goes through
            // the decoder and loses its sentinels.
            EXPECT_EQ(stripes.kinds, QStringList{c.kind});
            EXPECT_EQ(edit.text(), CardNo);
            EXPECT_EQ(gCardNo, CardNo);
            EXPECT_EQ(gCardNoCopy, CardNo);
            EXPECT_EQ(lastCard.ownerId, QString::number(Owner));
            EXPECT_EQ(lastCard.faceNo, QStringLiteral("F-") + CardNo);
        } else {
            // Too slow an entry is turned away before the stripe is decoded, so the decoder has
            // seen no kind.
            EXPECT_TRUE(stripes.kinds.isEmpty());
            EXPECT_EQ(edit.text(), QString());
            EXPECT_EQ(gCardNo, QString());
        }
    }
}

TEST_F(MagneticCard, RefusesWithTheSystemsWords)
{
    // State 3 makes this card fail when state 1 is asked for. The card below belongs to owner
    // 5002, who has no patient row, so it fails only when display 2 needs the record number.
    addCard(QStringLiteral("777"), QStringLiteral("777"), 3, 0, Owner, QStringLiteral("CK"));
    addCard(QStringLiteral("888"), QStringLiteral("888"), 1, 0, Owner + 1, QStringLiteral("CK"));   // no patient row
    struct Case {
        const char* name;
        QString text;
        QString state;
        QString display;
        QString box;
    } cases[] = {
        {"the library refuses the stripe", QStringLiteral(";BAD1?"), QStringLiteral("1"), QStringLiteral("1"),
         QStringLiteral("该卡为非法卡！")},
        {"void card asked as valid", QStringLiteral(";777?"), QStringLiteral("1"), QStringLiteral("1"),
         QStringLiteral("该卡为非法卡或不是有效卡！")},
        {"valid card asked as blank", Stripe, QStringLiteral("0"), QStringLiteral("1"),
         QStringLiteral("该卡为非法卡或不是空白卡！")},
        {"unknown card", QStringLiteral(";999?"), QStringLiteral("1"), QStringLiteral("1"),
         QStringLiteral("该卡为非法卡或不是有效卡！")},
        {"record number of a missing patient", QStringLiteral(";888?"), QStringLiteral("1"), QStringLiteral("2"),
         QStringLiteral("该病人不存在！")},
        {"unregistered card of another hospital", QStringLiteral(";1999999000?"), QStringLiteral("9"), QStringLiteral("1"),
         QStringLiteral("该卡为非法卡或者不是本院卡！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        gCardNo = QStringLiteral("EARLIER");
        expectBoxes(1);
        // Gaps of 5 ms stay far inside the swipe window: 14 keys take 12 * 5 + 5 = 65 ms. What is
        // refused here is therefore refused for its content, not its speed.
        EXPECT_FALSE(enter(c.text, 5, 5, c.state, c.display));
        EXPECT_EQ(shownTexts(), QStringList{c.box});
        EXPECT_EQ(dialogs.last().icon, ui::Icon::Warning);
        EXPECT_EQ(edit.text(), QString());
        EXPECT_EQ(gCardNo, QString());
        EXPECT_EQ(lastCard.ownerId, QString());
    }

    // Without any magnetic kind in the dictionary even a good swipe fails, with a message that
    // points to the administrator and not to the card.
    useMagneticKind({});
    dialogs.clear();
    expectBoxes(1);
    EXPECT_FALSE(enter(Stripe, 5, 5));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("在数据库中不存在磁卡类型，请联系管理员！")});
}

TEST_F(MagneticCard, TheEditShowsTheNumberTheWindowAsksFor)
{
    // The display value picks the number: 0 the face number, 1 the card number, 2 the patient's
    // record number. For state 9, characters 2 to 7 of 1100001000 are 100001, the own hospital; in
    // the refusal test 1999999000 gives 999999 and is turned away.
    struct Case {
        QString state;
        QString display;
        QString shown;
    } cases[] = {
        {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("F-") + CardNo},
        {QStringLiteral("1"), QStringLiteral("1"), CardNo},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("BL0099")},
        {QStringLiteral("2"), QStringLiteral("1"), CardNo},
        // An unregistered card of the own hospital (characters 2-7).
        {QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("1100001000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.state + u'/' + c.display).toStdString());
        const QString stripe = c.state == u"9" ? QStringLiteral(";1100001000?") : Stripe;
        EXPECT_TRUE(enter(stripe, 5, 5, c.state, c.display));
        EXPECT_EQ(edit.text(), c.shown);
    }
    // The loop ends with the unregistered card, so the number is known but there is no owner.
    EXPECT_EQ(gCardNo, QStringLiteral("1100001000"));
    EXPECT_EQ(lastCard.ownerId, QString());
}

TEST_F(MagneticCard, ShortNumbersAreLeftToTheWindowInStateTwo)
{
    // False here does not mean a refusal: seven characters in state 2 are neither decoded nor
    // cleared nor reported, so the window can handle them itself.
    EXPECT_FALSE(enter(QStringLiteral("1234567"), 5, 5, QStringLiteral("2")));
    EXPECT_EQ(edit.text(), QStringLiteral("1234567"));   // untouched
    EXPECT_TRUE(stripes.kinds.isEmpty());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(MagneticCard, OtherControlsAndKeysGiveNoCard)
{
    // A successful swipe fills gCardNo first; without it, the clearing by the next call could not
    // be seen.
    EXPECT_TRUE(enter(Stripe, 5, 5));
    QWidget notAnEdit;
    EXPECT_FALSE(MagneticCardKeyPress(QStringLiteral("1"), QStringLiteral("1"), &notAnEdit, Qt::Key_Return));
    EXPECT_EQ(gCardNo, QString());
    EXPECT_TRUE(enter(Stripe, 5, 5));
    // Even an ordinary key in the right edit drops the card read before, so a number never
    // outlives the start of a new entry.
    EXPECT_FALSE(MagneticCardKeyPress(QStringLiteral("1"), QStringLiteral("1"), &edit, Qt::Key_A));
    EXPECT_EQ(gCardNo, QString());
}

TEST_F(MagneticCard, TheCardEditFollowsTheKindsInUse)
{
    // In these rows the button and the mask go together with the IC kinds, while the edit is
    // read-only exactly when there is no magnetic kind, since nothing could then be swiped or
    // typed into it.
    struct Case {
        const char* name;
        QString magnetic;       // empty: none
        bool icKinds;
        QString manual;
        bool buttonShown;
        bool masked;
        bool readOnly;
    } cases[] = {
        {"no magnetic kind, IC kinds", {}, true, QStringLiteral("Y"), true, true, true},
        {"no kind at all", {}, false, QStringLiteral("Y"), false, false, true},
        {"JMCK", QStringLiteral("JMCK"), true, QStringLiteral("Y"), true, true, false},
        {"CK, hand entry", QStringLiteral("CK"), false, QStringLiteral("Y"), false, false, false},
        {"CK, swipe only", QStringLiteral("CK"), true, QStringLiteral("N"), true, true, false},
    };
    const QColor grey(200, 200, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the kinds left by the previous row and by the fixture, so that only those named
        // in the case are in use.
        exec(QStringLiteral("DELETE FROM IC_KLDM00 WHERE KLDH00 NOT IN ('ALL')"));
        if (c.icKinds)
            addKind(QStringLiteral("SLE4442"), QStringLiteral("0"), {}, QStringLiteral("1"));
        useMagneticKind(c.magnetic);
        setManualEntry(c.manual);
        QWidget window;
        auto* button = new QToolButton(&window);
        auto* cardEdit = new QLineEdit(&window);
        ApplyCardEntryMode(button, cardEdit, grey);
        // The window is never shown, so isVisible() would be false for every child; isHidden()
        // reports the button's own state.
        EXPECT_EQ(!button->isHidden(), c.buttonShown);
        EXPECT_EQ(cardEdit->echoMode() == QLineEdit::Password, c.masked);
        EXPECT_EQ(cardEdit->isReadOnly(), c.readOnly);
        EXPECT_EQ(cardEdit->focusPolicy() == Qt::StrongFocus, !c.readOnly);   // in the tab order
        if (c.readOnly) {
            EXPECT_EQ(cardEdit->palette().color(QPalette::Base), grey);
        }
    }
}

class RealStripeLibrary : public MagneticCard {
protected:
    void SetUp() override
    {
        MagneticCard::SetUp();
        // Replaces the fake that the base SetUp installed; the inherited TearDown unhooks this one
        // too. The library file has to be in place before the first swipe.
        setMagneticCardLibrary(&real);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), libs::libraryPath(QStringLiteral("ICK_DLL.dll"))));
    }
    CkDkhLibrary real;   // its own instance: it stays bound to this test's folder
};

TEST_F(RealStripeLibrary, DecodesAndRefusesThroughTheStandIn)
{
    EXPECT_TRUE(enter(Stripe, 5, 5));
    EXPECT_EQ(gCardNo, CardNo);

    QFile f(workstationDir.filePath(QStringLiteral("ICK_DLL.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[CK]\r\nRefuse=1\r\n");
    // Closing puts the Refuse entry on disk before the next swipe. The same library instance must
    // then refuse, so the setting takes effect between two calls.
    f.close();
    expectBoxes(1);
    EXPECT_FALSE(enter(Stripe, 5, 5));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("该卡为非法卡！")});
}

} // namespace
