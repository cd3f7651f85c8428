/*
 * Checks the routines behind a window's card number field: the prompt to insert a card, the
 * comparison of the card in the reader with the patient's, the set-up of button and edit, and the
 * deposit line and fee reset. The routines take their switches from global session and interface
 * values, so the cases set those first and then look at the result, the boxes shown, the calls to
 * the reader library or the rows in the database. The fee tests extend the common fixture with a
 * patient and helpers for bills.
 */
#include "cards/engine/CardCheckFixture.h"
#include "cards/ui/CardNoEntry.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

using namespace his;
using namespace his::cards;

namespace {

constexpr qint64 Patient = 4711;
// The id is larger than a 32-bit integer can hold (at most 4294967295 unsigned), so a routine that
// narrowed it would not find the fee rows.
constexpr qint64 FeeItem = 8000000001;

// The card routines of the windows.
class CardNoEntryTest : public his::test::CardCheckTestOn<his::test::DbTest> {};

using CardPrompts = CardNoEntryTest;

TEST_F(CardPrompts, AskForTheCardOnlyWhereTheSiteReadsCardsThatWay)
{
    // The prompt needs sfsyybykt off and sfsyygkj on, and then kind 1 or 2 picks the text; kind 3
    // stays silent. The last two rows turn one switch the other way and expect nothing for kinds
    // that otherwise prompt.
    struct Case {
        bool sfsyybykt;
        bool sfsyygkj;
        int kind;
        QString text;   // null: nothing shown
    } cases[] = {
        {false, true, 1, QStringLiteral("请往读卡器中插入院内卡!")},
        {false, true, 2, QStringLiteral("请往读卡器中插入医保卡!")},
        {false, true, 3, {}},
        {true, true, 1, {}},
        {false, false, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        session::chargeParameters.cards.sfsyybykt = c.sfsyybykt;
        session::chargeParameters.insurance.paramSfsyygkj = c.sfsyygkj;
        dialogs.clear();
        if (!c.text.isNull())
            dialogs.answer(ui::Answer::Ok);
        PromptInsertCard(c.kind);
        if (c.text.isNull()) {
            EXPECT_TRUE(dialogs.shown().empty());
            continue;
        }
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.last().text, c.text);
        EXPECT_EQ(dialogs.last().caption, QStringLiteral("确认"));
        EXPECT_EQ(dialogs.last().buttons, ui::Buttons::Ok);
    }
}

TEST_F(CardPrompts, TheCardInTheReaderMustBeThePatientsWhenTheReReadIsOn)
{
    const QString card = QStringLiteral("M1000777");
    insertCard(card, card, 1, Patient);
    addAccount(Patient, QStringLiteral("0"));
    // The first three rows pass a number that is not the card's and still expect true, with reads
    // false: the switch, the CK mode or a blank number ends the check before the reader is
    // touched. The next row has reads true, which tells a real match from a skipped check, and its
    // surrounding blanks must not matter.
    struct Case {
        const char* name;
        QString commitReadick;
        QString cardMode;
        QString given;
        bool readerHasCard;
        bool result;
        bool reads;
        QString box;
    } cases[] = {
        {"re-read off", QStringLiteral("N"), QStringLiteral("ICK"), QStringLiteral("OTHER"), true, true, false, {}},
        {"magnetic card", QStringLiteral("Y"), QStringLiteral("CK"), QStringLiteral("OTHER"), true, true, false, {}},
        {"no card number", QStringLiteral("Y"), QStringLiteral("ICK"), QStringLiteral("  "), true, true, false, {}},
        {"same card, blanks around", QStringLiteral("Y"), QStringLiteral("ICK"), u' ' + card + u' ', true, true, true, {}},
        {"another card", QStringLiteral("Y"), QStringLiteral("ICK"), QStringLiteral("M1000888"), true, false, true,
         QStringLiteral("当前病人信息与IC卡信息不一致,请重新读卡再操作!")},
        {"no card in the reader", QStringLiteral("Y"), QStringLiteral("ICK"), card, false, false, true,
         QStringLiteral("读卡操作失败,请稍候再试!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session::chargeParameters.cards.commitReadick = c.commitReadick;
        interfaces::gCardMode = c.cardMode;
        if (c.readerHasCard)
            library.readers[1] = {QStringLiteral("M1"), card, card};
        else
            library.readers.clear();
        library.calls.clear();
        dialogs.clear();
        // An empty reader is expected to bring two boxes and a wrong card one; the text compared
        // below is that of the last box.
        if (!c.box.isNull())
            expectBoxes(c.readerHasCard ? 1 : 2);
        EXPECT_EQ(CheckCardMatchesPatient(c.given), c.result);
        EXPECT_EQ(!library.calls.empty(), c.reads);
        if (c.box.isNull()) {
            EXPECT_TRUE(dialogs.shown().empty());
        } else {
            EXPECT_EQ(dialogs.last().text, c.box);
            if (c.readerHasCard) {
                EXPECT_EQ(dialogs.last().caption, QStringLiteral("卡非法"));
            }
        }
    }
}

TEST_F(CardPrompts, AHiddenReadButtonLeavesItsPlaceToTheEdit)
{
    // Only the list keywords: no IC kind to read and no magnetic kind to swipe.
    exec(QStringLiteral("DELETE FROM IC_KLDM00 WHERE KLDH00 NOT IN ('ALL')"));
    QWidget window;
    auto* button = new QToolButton(&window);
    auto* edit = new QLineEdit(&window);
    edit->setFixedWidth(100);
    SetupCardNoEdit(button, edit);
    // The window is never shown, so isVisible() would be false for both buttons; isHidden() tells
    // an explicitly hidden one apart.
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(edit->width(), 152);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Window));

    // With IC kinds the button stays and so does the width.
    addKind(QStringLiteral("M1"), QStringLiteral("0"), {}, QStringLiteral("3"));
    auto* edit2 = new QLineEdit(&window);
    auto* button2 = new QToolButton(&window);
    edit2->setFixedWidth(100);
    SetupCardNoEdit(button2, edit2);
    EXPECT_FALSE(button2->isHidden());
    EXPECT_EQ(edit2->width(), 100);
}

class CardFees : public CardNoEntryTest {
protected:
    void SetUp() override
    {
        CardNoEntryTest::SetUp();
        session::chargeParameters.patients.cardFeeItemId = FeeItem;
        // The patient gets fee class 1, the number that the class lists further down are matched
        // against.
        exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, FBBH00) VALUES (:b, 1)"), {{QStringLiteral("b"), Patient}});
    }
    // Makes the item known in two places, as the value of IC_SFDM and as a priced row in
    // BM_YYSFXM, both under the id that SetUp put into cardFeeItemId.
    void addFeeItem(const QString& name, const QString& price)
    {
        exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('IC_SFDM', :v, '999')"),
             {{QStringLiteral("v"), QString::number(FeeItem)}});
        exec(QStringLiteral("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (:id, :n, :p)"),
             {{QStringLiteral("id"), FeeItem}, {QStringLiteral("n"), name}, {QStringLiteral("p"), Money::parse(price).value()}});
    }
    // Writes a bill of the patient with one line. A settlement of 0 leaves the bill unsettled;
    // another number, such as 55, marks it settled.
    void addBillLine(qint64 bill, qint64 settlement, qint64 item, const QString& amount)
    {
        exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, BRID00) VALUES (:d, :j, :b)"),
             {{QStringLiteral("d"), bill}, {QStringLiteral("j"), settlement}, {QStringLiteral("b"), Patient}});
        exec(QStringLiteral("INSERT INTO SF_FYMX00 (DJH000, XMBH00, HJJE00) VALUES (:d, :x, :h)"),
             {{QStringLiteral("d"), bill}, {QStringLiteral("x"), item}, {QStringLiteral("h"), Money::parse(amount).value()}});
    }
};

TEST_F(CardFees, TheInvoiceLineOfAnUnsettledCardFee)
{
    // Settled card fees and other items do not count.
    addBillLine(1, 55, FeeItem, QStringLiteral("10"));
    addBillLine(2, 0, 123, QStringLiteral("7"));
    // Bill 1 is settled and bill 2 carries item 123, so there is no line; the label still falls
    // back to the default name.
    const CardDepositLine none = GetCardDepositLine(Patient);
    EXPECT_EQ(none.text, QString());
    EXPECT_EQ(none.label, QStringLiteral("诊疗卡押金:"));
    EXPECT_EQ(GetCardDepositAmount(Patient), QStringLiteral("0"));

    // Without the item the line names the deposit with fee 0.
    addBillLine(3, 0, FeeItem, QStringLiteral("10"));
    EXPECT_EQ(GetCardDepositLine(Patient).text, QStringLiteral("诊疗卡押金:0"));
    EXPECT_EQ(GetCardDepositAmount(Patient), QStringLiteral("0"));

    addFeeItem(QStringLiteral("就诊卡工本费"), QStringLiteral("10.50"));
    const CardDepositLine priced = GetCardDepositLine(Patient);
    // The same price appears in two forms: the line drops the trailing zero of 10.50, while the
    // amount keeps two decimals.
    EXPECT_EQ(priced.text, QStringLiteral("就诊卡工本费:10.5"));
    EXPECT_EQ(priced.label, QStringLiteral("就诊卡工本费:"));
    EXPECT_EQ(GetCardDepositAmount(Patient), QStringLiteral("10.50"));
}

TEST_F(CardFees, ListedFeeClassesAndReturnedCardsPrintNoLine)
{
    addFeeItem(QStringLiteral("诊疗卡"), QStringLiteral("5"));
    addBillLine(1, 0, FeeItem, QStringLiteral("5"));
    addCard(QStringLiteral("M1000777"), QStringLiteral("M1000777"), 1, 0, Patient, QStringLiteral("M1"));
    // The patient's fee class is 1 and the bill stays the same throughout. A list holding 1,
    // quoted or not, suppresses the line, and so does card state 4 when a list is set, even one
    // without 1. With N the card state does not count, and at state 1 a text that is not a plain
    // list suppresses nothing.
    struct Case {
        const char* name;
        QString list;
        int cardState;
        QString line;
    } cases[] = {
        {"class not listed", QStringLiteral("3,4"), 1, QStringLiteral("诊疗卡:5")},
        {"class listed", QStringLiteral("1,3"), 1, QString()},
        {"class listed in quotes", QStringLiteral("'3','1'"), 1, QString()},
        {"card returned", QStringLiteral("3"), 4, QString()},
        {"switch off", QStringLiteral("N"), 4, QStringLiteral("诊疗卡:5")},
        {"a list that is no list", QStringLiteral("1) OR (1=1"), 1, QStringLiteral("诊疗卡:5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00 = 'SF_BXSICKYJFB'"));
        exec(QStringLiteral("UPDATE IC_YHXX00 SET ZT0000 = :z"), {{QStringLiteral("z"), QString::number(c.cardState)}});
        setCachedParameter(QStringLiteral("SF_BXSICKYJFB"), c.list);
        EXPECT_EQ(GetCardDepositLine(Patient).text, c.line);
    }
}

TEST_F(CardFees, ResettingTheCardFeeIsPartOfTheCallersSave)
{
    addCard(QStringLiteral("M1000777"), QStringLiteral("M1000777"), 1, 0, Patient, QStringLiteral("M1"));
    exec(QStringLiteral("UPDATE IC_YHXX00 SET ICKJE0 = 10, SFDM00 = '8000000001'"));
    const auto fee = [&] {
        return db().query(QStringLiteral("SELECT ICKJE0, SFDM00 FROM IC_YHXX00")).first().money(u"ICKJE0").toString(2);
    };

    session::chargeParameters.patients.useIcCard = QStringLiteral("N");
    {
        db::SaveScope save(db());
        // With useIcCard at N the call reports 0 and changes nothing, so even the commit leaves
        // 10.00.
        EXPECT_EQ(ResetCardDepositFee(QStringLiteral("M1000777")), 0);
        save.commit();
    }
    EXPECT_EQ(fee(), QStringLiteral("10.00"));

    session::chargeParameters.patients.useIcCard = QStringLiteral("Y");
    {
        db::SaveScope save(db());
        // The routine takes part in the open save and must not commit by itself: after the
        // rollback the fee is 10.00 again, after the later commit 0.00. The blanks around the
        // number have to be ignored for the second result.
        ResetCardDepositFee(QStringLiteral(" M1000777 "));
        save.rollback();   // the caller's save decides
    }
    EXPECT_EQ(fee(), QStringLiteral("10.00"));
    {
        db::SaveScope save(db());
        ResetCardDepositFee(QStringLiteral(" M1000777 "));
        save.commit();
    }
    EXPECT_EQ(fee(), QStringLiteral("0.00"));
    // The reset clears the item id along with the amount: 8000000001 becomes 0.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT SFDM00 FROM IC_YHXX00")).toString(), QStringLiteral("0"));
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
