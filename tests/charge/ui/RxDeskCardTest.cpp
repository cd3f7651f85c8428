// The prescription desk's card read (F2 and the card button), its herbal dose edits and its Tab walk.
#include "ChargeDbTest.h"

#include "charge/ui/TfrmYF_MZCFGJ.h"
#include "interfaces/engine/CardFixture.h"
#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceWait.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "session/ChargeParameters.h"
#include "platform/core/Text.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace his::test {
namespace {

// The visible number and the inner number of the test card. The fake reader and the card row both
// get this pair, so a read and the row agree.
const QString DeskCardNo = QStringLiteral("1100001000000123");
const QString DeskCardInner = QStringLiteral("2100001ABCDEF@99");

class RxDeskCardTest : public CardTestOn<ChargeDbTest> {
protected:
    // The base runs first, because the settings and the reader below are put on top of what it
    // prepares.
    void SetUp() override
    {
        CardTestOn<ChargeDbTest>::SetUp();
        configure(S("1;"), S("MW-RD-UZ;"), S("SLE4442;"));
        // Slot 1 holds a card of kind SLE4442, the same kind configure() names just above.
        library.readers[1] = {S("SLE4442"), DeskCardNo, DeskCardInner};
    }
};

// Runs the same read through the key and through the button and expects the same result. A card in
// state 1 loads its visit, while one in state 3 shows a box and leaves both edits empty.
TEST_F(RxDeskCardTest, F2AndTheCardButtonLoadTheVisitOfAValidCardOnly)
{
    struct Case {
        const char* name;
        int state;
        bool byKey;
        const char* regNo;    // the visit loaded, empty for none
        const char* message;  // the box shown, empty for none
    } cases[] = {{"F2 reads a valid card", 1, true, "202612140003", ""},
                 {"the button reads a valid card", 1, false, "202612140003", ""},
                 {"a cancelled card loads nothing", 3, false, "", "此卡为作废卡"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same card number is added again in each round with another state, so the row of the
        // round before has to go first.
        exec(S("DELETE FROM IC_YHXX00"));
        addCard(DeskCardNo, DeskCardInner, c.state, 0, 900003);
        answers().clear();
        if (*c.message)
            expectBoxes(1);
        // The window lives on the stack, so closing it must not delete it; that is why
        // WA_DeleteOnClose is turned off.
        charge::TfrmYF_MZCFGJ w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        // Keyboard focus only takes effect in the active window, so the window is activated before
        // setFocus.
        QApplication::setActiveWindow(&w);
        w.UEdtGHH->setFocus();
        if (c.byKey)
            QTest::keyClick(w.UEdtGHH, Qt::Key_F2);
        else
            w.BitBtn1->click();
        EXPECT_EQ(w.UEdtGHH->text().trimmed(), S(c.regNo));
        EXPECT_EQ(w.edICKH00->text().trimmed(), *c.regNo ? DeskCardNo : QString());
        // The whole list of boxes is compared, so a box that appears on a valid card fails the
        // case too.
        EXPECT_EQ(shownTexts(), *c.message ? QStringList{S(c.message)} : QStringList{});
    }
}

// An insured card holder's insurance card is swiped before the visit loads, and the caption keeps
// the account balance, unless the balance is shown elsewhere (SFYBZHYE "Y").
TEST_F(RxDeskCardTest, AnInsuredCardHoldersInsuranceCardIsSwipedAndItsBalanceCaptioned)
{
    // The wait hook below writes to this list by reference, so the hook is replaced before the
    // test returns.
    QStringList waits;
    // Answers the wait at once with a fixed balance and a work state padded with blanks. The
    // caption expected below has the state without them, which shows that the window trims it.
    interfaces::setInsuranceWaitDialog([&](interfaces::SplashTimer timer, interfaces::InsuranceReply& reply) {
        waits << interfaces::SplashTimerName(timer);
        reply.accountBalance = S("88.50");
        reply.workState = S(" 在职 ");
        return true;
    });
    QTemporaryDir exchange;
    // The exchange directory is temporary and vanishes with the test, so the setting is cleared
    // again at the end.
    session::loginIni.insuranceClient.exchangeDir = exchange.path();
    struct Case {
        const char* name;
        int feeClass;
        bool balanceElsewhere;
        bool swiped;
    } cases[] = {{"insured", 3, false, true}, {"insured, balance shown elsewhere", 3, true, false}, {"self-pay", 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(S("DELETE FROM IC_YHXX00"));
        addCard(DeskCardNo, DeskCardInner, 1, 0, 900003);
        // The fee class decides about the swipe: class 3 is asked for the insurance card, class 1
        // is not. It is written before the window is built, so the card read meets the new class.
        exec(S("UPDATE BM_BRXXB0 SET FBBH00 = :f WHERE BRID00 = 900003"), {{S("f"), c.feeClass}});
        session::chargeParameters.insurance.paramSfybzhye = c.balanceElsewhere;
        waits.clear();
        answers().clear();
        charge::TfrmYF_MZCFGJ w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QApplication::setActiveWindow(&w);
        w.BitBtn1->click();
        // One entry means exactly one wait. With the balance shown elsewhere the list stays empty
        // even for class 3, and the caption stays plain.
        EXPECT_EQ(waits, c.swiped ? QStringList{S("Timer_GouKa")} : QStringList{});
        EXPECT_EQ(w.windowTitle(), c.swiped ? S("门诊处方划价 、医保账户余额:88.50、类别:在职") : S("门诊处方划价"));
        EXPECT_EQ(w.UEdtGHH->text().trimmed(), S("202612140003")) << "the visit loads after the swipe";
    }
    // These settings are global and outlive the test, so they are put back for the tests that
    // follow.
    session::chargeParameters.insurance.paramSfybzhye = true;
    session::loginIni.insuranceClient.exchangeDir.clear();
    interfaces::setInsuranceWaitDialog({});
}

// The stripe decoder in process: the number is the stripe without its sentinels.
class RxStripeLibrary : public interfaces::MagneticCardLibrary {
public:
    int decodeStripe(const QString&, const QString& stripe, QString& number) override
    {
        // Works on a copy, because remove() changes the string it is called on. The stripe
        // ";600000000777?" gives 600000000777.
        number = QString(stripe).remove(u';').remove(u'?');
        return 0;
    }
};

// A swiped or typed card number: Enter or leaving the edit loads the card's visit; a card that is
// not valid is refused and the edit emptied.
TEST_F(RxDeskCardTest, ASwipedCardNumberLoadsItsVisitOnEnterOrOnLeavingTheEdit)
{
    // The decoder is a local object that the interface code reaches by pointer, so the pointer is
    // reset to null before the test ends.
    RxStripeLibrary stripes;
    interfaces::setMagneticCardLibrary(&stripes);
    exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('XT_SGLRKH', 'Y')"));
    struct Case {
        const char* name;
        int state;
        bool leave;          // leave the edit instead of Enter
        const char* regNo;   // the visit loaded, empty for none
        const char* message; // the box shown, empty for none
    } cases[] = {{"Enter on a valid card", 1, false, "202612140003", ""},
                 {"leaving the edit", 1, true, "202612140003", ""},
                 {"a lost card", 2, false, "", "该卡为非法卡或不是有效卡！"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(S("DELETE FROM IC_YHXX00"));
        addCard(S("600000000777"), S("600000000777"), c.state, 0, 900003, S("CK"));
        // The values of the last swipe are kept outside the window; without the reset a case could
        // start with the card of the case before.
        interfaces::resetMagneticCardValues();
        answers().clear();
        if (*c.message)
            expectBoxes(1);
        charge::TfrmYF_MZCFGJ w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_FALSE(w.edICKH00->isReadOnly()) << "a magnetic card kind lets the edit take keys";
        w.edICKH00->setFocus();
        QTest::keyClicks(w.edICKH00, S(";600000000777?"));
        if (c.leave) {
            // Takes the focus away as the Tab key would, then lets pending events run, so that a
            // load started by leaving the edit is finished before the checks.
            w.UEdtCFH->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
        } else {
            QTest::keyClick(w.edICKH00, Qt::Key_Return);
        }
        EXPECT_EQ(w.UEdtGHH->text().trimmed(), S(c.regNo));
        // The edit ends up with the decoded number, without the ";" and "?" that were typed.
        EXPECT_EQ(w.edICKH00->text().trimmed(), *c.regNo ? S("600000000777") : QString());
        EXPECT_EQ(shownTexts(), *c.message ? QStringList{S(c.message)} : QStringList{});
    }
    interfaces::setMagneticCardLibrary(nullptr);
    interfaces::resetMagneticCardValues();
}

// The lowest accepted values are 1 for the doses and 0 for the decoctions. Empty text has a
// message of its own, apart from the one for a number that is too small.
TEST_F(RxDeskCardTest, LeavingAWrongDosesOrDecoctionsEditWarnsAndKeepsTheFocus)
{
    charge::TfrmYF_MZCFGJ w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QApplication::setActiveWindow(&w);
    w.UEdtGHH->setText(S("202612140003"));
    w.UEdtGHHEnter();
    ASSERT_NE(w.desk().EditMode, 0) << "a visit without a prescription starts a new one";
    w.ApplyKind(S("2"));
    QApplication::processEvents();
    ASSERT_TRUE(w.UEdtTS->isVisible());
    struct Case {
        bool doses;
        const char* text;
        const char* message;  // empty: leaving is fine
    } cases[] = {{true, "", "中药贴数不能为空!"},  {true, "0", "中药贴数必须为大于1的整数!"}, {true, "-2", "中药贴数必须为大于1的整数!"},
                 {true, "1", ""},                  {false, "", "中药代煎数不能为空!"},        {false, "-1", "中药代煎数必须为大于0的整数!"},
                 {false, "0", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.doses ? "doses " : "decoctions ") + c.text);
        QLineEdit* edit = c.doses ? w.UEdtTS : w.UEdtJS;
        // Both edits get accepted values before the focus moves, so that setFocus cannot raise a
        // warning that belongs to no case.
        w.UEdtTS->setText(S("1"));
        w.UEdtJS->setText(S("0"));
        edit->setFocus();
        QApplication::processEvents();
        answers().clear();
        if (*c.message)
            expectBoxes(1);
        edit->setText(S(c.text));
        (c.doses ? w.UEdtJS : w.UEdtTS)->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(shownTexts(), *c.message ? QStringList{S(c.message)} : QStringList{});
        // The focus stays in the edit exactly in the cases that show a message; otherwise it has
        // moved to the other edit.
        EXPECT_EQ(QApplication::focusWidget() == edit, bool(*c.message));
    }
}

// Tab moves right and goes on in the next row, but after the last cell it returns to column 0 of
// the same last row. Shift+Tab mirrors this: from the first cell it goes to the last column of row
// 0.
TEST_F(RxDeskCardTest, TabWalksTheGridCellsAndStaysInTheGrid)
{
    charge::TfrmYF_MZCFGJ w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QApplication::setActiveWindow(&w);
    QTableWidget* g = w.DBGridEh1;
    // Two rows are the least that show both a step to another row and the turn at either end.
    g->setRowCount(2);
    const int last = g->columnCount() - 1;
    g->setFocus();
    struct Step {
        int row, column;
        Qt::KeyboardModifiers modifiers;
        int toRow, toColumn;
    } steps[] = {{0, 0, Qt::NoModifier, 0, 1},   {0, last, Qt::NoModifier, 1, 0}, {1, last, Qt::NoModifier, 1, 0},
                 {1, 0, Qt::ShiftModifier, 0, last}, {0, 0, Qt::ShiftModifier, 0, last}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.row << "," << s.column << (s.modifiers ? " shift" : ""));
        g->setCurrentCell(s.row, s.column);
        QTest::keyClick(g, Qt::Key_Tab, s.modifiers);
        EXPECT_EQ(g->currentRow(), s.toRow);
        EXPECT_EQ(g->currentColumn(), s.toColumn);
        EXPECT_EQ(QApplication::focusWidget(), g);
    }
}

} // namespace
} // namespace his::test
