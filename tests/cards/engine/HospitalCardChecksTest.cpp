/*
 * Runs ReadAndCheckIcCard, ReadRegisteredCard and GetValidCardNo against database rows, a reader
 * library and a client whose contents the test sets, and message boxes whose answers it queues. A
 * test puts the card, its record and the holder's account in place, queues an answer, makes the
 * call, then compares the returned ReadCard with what ask recorded. A refusal comes back as an
 * empty cardNo, and the box tells which check refused. Where cases run in a loop they share the
 * fixture's state, so each round clears or overwrites what the last one left before it queues its
 * answer.
 */
#include "CardCheckFixture.h"

using namespace his;
using namespace his::cards;
using his::test::CardCheckTest;

namespace {

// Card and Inner differ, so a mix-up of cardNo and faceNo would show in the comparisons.
const QString Card = QStringLiteral("M100200300");
const QString Inner = QStringLiteral("IN100200300");
constexpr qint64 Patient = 4711;

using ReadAndCheck = CardCheckTest;

TEST_F(ReadAndCheck, AValidCardOfAnAccountHolderIsAccepted)
{
    insertCard(Card, Inner, 1, Patient);
    // Account state "0" lets the card through without a box; the deposit account test below uses
    // "1" for one that raises a question.
    addAccount(Patient, QStringLiteral("0"));
    const ReadCard card = ReadAndCheckIcCard(QStringLiteral("1"));
    EXPECT_EQ(card.cardNo, Card);
    EXPECT_EQ(card.faceNo, Inner);
    EXPECT_EQ(card.patientId, QStringLiteral("4711"));
    EXPECT_TRUE(ask.shown().empty());
}

TEST_F(ReadAndCheck, RefusesCardsThatMayNotBeUsedWithTheirWords)
{
    struct Case {
        const char* name;
        int state;          // -1: the card is not registered
        QString wjksfqyxts; // SF_BRWJKSFQYXTS; null: no parameter row
        QString text;
    } cases[] = {
        {"blank", 0, {}, QStringLiteral("此IC卡是空白卡！")},
        {"lost", 2, {}, QStringLiteral("此IC卡是挂失卡！")},
        {"void", 3, {}, QStringLiteral("此IC卡是作废卡！")},
        {"returned", 4, {}, QStringLiteral("此IC卡已退，请回收初始化！")},
        {"unregistered", -1, {}, QStringLiteral("在数据库中不存在此IC卡,请入库登记！")},
        {"unregistered, parameter N", -1, QStringLiteral("N"), QStringLiteral("在数据库中不存在此IC卡,请入库登记！")},
        {"unregistered, other hospitals' cards asked for", -1, QStringLiteral("Y"),
         QStringLiteral("此卡为外院卡或在本院未登记,请到收费处建卡登记！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case registers the same card number, so the previous row has to go first; for the
        // unregistered cases the table must be empty.
        exec(QStringLiteral("DELETE FROM IC_YHXX00"));
        // Without this the "N" set by one case would still be stored when the next one sets the
        // same parameter to "Y".
        exec(QStringLiteral("DELETE FROM XT_XTCS00"));
        ask.clear();
        // The card lies in the reader even for the unregistered cases, so the read itself succeeds
        // and the refusal comes from the lookup.
        library.readers[1] = {QStringLiteral("M1"), Card, Inner};
        if (c.state >= 0)
            addCard(Card, Inner, c.state, 0, Patient, QStringLiteral("M1"));
        // isNull() tells "no parameter row" apart from a given value; the default {} of the first
        // five cases is a null QString.
        if (!c.wjksfqyxts.isNull())
            setCachedParameter(QStringLiteral("SF_BRWJKSFQYXTS"), c.wjksfqyxts);
        ask.answer(Answer::Ok);

        EXPECT_EQ(ReadAndCheckIcCard(QStringLiteral("1")).cardNo, QString());
        // Exactly one box per case; the assertion also stops the test before last() is used on an
        // empty list.
        ASSERT_EQ(ask.shown().size(), 1u);
        EXPECT_EQ(ask.last().text, c.text);
        EXPECT_EQ(ask.last().icon, Icon::Warning);
        EXPECT_EQ(ask.last().caption, session::appTitle());
    }
}

TEST_F(ReadAndCheck, TheHoldersDepositAccountDecides)
{
    struct Case {
        const char* name;
        QString accountState;   // null: no deposit account (only a class 2 account)
        std::optional<Answer> answer;
        QString result;
        QString text;
    } cases[] = {
        {"no deposit account", {}, std::nullopt, QString(), QStringLiteral("系统查找不到该病人的账户信息!")},
        {"frozen, go on", QStringLiteral("1"), Answer::Yes, Card, QStringLiteral("该持卡病人的账户状态不是有效的状态,是否继续?")},
        {"frozen, stop", QStringLiteral("1"), Answer::No, QString(), QStringLiteral("该持卡病人的账户状态不是有效的状态,是否继续?")},
    };
    insertCard(Card, Inner, 1, Patient);
    // The class 2 account outlives the loop, which deletes only JFLBID 1. The first case therefore
    // shows that such an account does not stand in for the deposit account.
    addAccount(Patient, QStringLiteral("0"), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM SF_BRZHXX WHERE JFLBID = 1"));
        if (!c.accountState.isNull())
            addAccount(Patient, c.accountState);
        ask.clear();
        // The case without a question still shows a box, which is answered with Ok.
        ask.answer(c.answer.value_or(Answer::Ok));

        EXPECT_EQ(ReadAndCheckIcCard(QStringLiteral("1")).cardNo, c.result);
        ASSERT_EQ(ask.shown().size(), 1u);
        EXPECT_EQ(ask.last().text, c.text);
        EXPECT_EQ(ask.last().icon, Icon::Question);
        // A case with an answer is the yes/no question about a frozen account; the one without is
        // a plain notice, and caption and buttons follow that split.
        EXPECT_EQ(ask.last().caption, c.answer ? QStringLiteral("确认") : QStringLiteral("提示"));
        EXPECT_EQ(ask.last().buttons, c.answer ? Buttons::YesNo : Buttons::Ok);
    }
}

TEST_F(ReadAndCheck, AFailedReadSaysSoAndLeavesNoCardBehind)
{
    // Both globals start with an old number, so finding them empty afterwards proves that the
    // failed read cleared them.
    interfaces::gCardNo = QStringLiteral("EARLIER");
    interfaces::gCardNoCopy = QStringLiteral("EARLIER");
    expectBoxes(2);   // the reader's own report, then the routine's
    EXPECT_EQ(ReadAndCheckIcCard(QStringLiteral("1")).cardNo, QString());
    ASSERT_EQ(ask.shown().size(), 2u);
    EXPECT_EQ(ask.last().text, QStringLiteral("读卡操作失败,请稍候再试!"));
    EXPECT_EQ(ask.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(ask.last().icon, Icon::Question);
    EXPECT_TRUE(interfaces::gCardNo.isEmpty());
    EXPECT_TRUE(interfaces::gCardNoCopy.isEmpty());
}

TEST_F(ReadAndCheck, AnEmptyNumberOffersToSwitchThePortState)
{
    // An insurance card swiped through the client that gives no number.
    addKind(QStringLiteral("YB-FZYB"), QStringLiteral("1"), {}, QStringLiteral("6"));
    configure(QStringLiteral("1;"), QStringLiteral("YKT-1;"), QStringLiteral("YB-FZYB;"));
    client.running = true;
    // The client reports a successful read, but no number is set for it, which separates this path
    // from the failed read above.
    client.readOk = true;
    struct Case {
        QString before;
        Answer answer;
        QString after;
    } cases[] = {
        {QStringLiteral("0"), Answer::Yes, QStringLiteral("1")},
        {QStringLiteral("1"), Answer::Yes, QStringLiteral("0")},
        {QStringLiteral("0"), Answer::No, QStringLiteral("0")},
        {QStringLiteral("1"), Answer::No, QStringLiteral("1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.toStdString() + (c.answer == Answer::Yes ? " yes" : " no"));
        session::gCardPortInUse = c.before;
        ask.clear();
        ask.answer(c.answer);
        EXPECT_EQ(ReadAndCheckIcCard(QStringLiteral("1")).cardNo, QString());
        // Yes flips the state, "0" to "1" or "1" to "0", and No keeps it. The call returns no card
        // in either case, so a Yes does not itself bring a new read's result.
        EXPECT_EQ(session::gCardPortInUse, c.after);
        EXPECT_EQ(ask.last().text, QStringLiteral("系统读卡操作失败,是否要改变端口的状态后再重新读卡?"));
        EXPECT_EQ(ask.last().caption, QStringLiteral("读卡确认"));
        EXPECT_EQ(ask.last().buttons, Buttons::YesNo);
    }
}

class AllInOneReader : public CardCheckTest {
protected:
    void SetUp() override
    {
        CardCheckTest::SetUp();
        configure(QStringLiteral("1;"), QStringLiteral("UZ-NH-YKT;"), QStringLiteral("SLE4442;"));
        library.readers[1] = {QStringLiteral("SLE4442"), OwnCard, OwnInner};
    }
    // The initialisers run when the fixture object is built, before gtest calls SetUp, so SetUp
    // can already use both numbers.
    const QString OwnCard = QStringLiteral("1100001000000123");
    const QString OwnInner = QStringLiteral("2100001ABCDEF@99");
};

TEST_F(AllInOneReader, AValidCardGoesStraightToTheChecks)
{
    addCard(OwnCard, OwnInner, 1, 0, Patient);
    addAccount(Patient, QStringLiteral("0"));
    const ReadCard card = ReadAndCheckIcCard(QStringLiteral("1"));
    EXPECT_EQ(card.cardNo, OwnCard);
    EXPECT_EQ(card.patientId, QStringLiteral("4711"));
    // Mode "1" is the client's card read; a count of zero shows that a card with a valid record is
    // not read a second time.
    EXPECT_FALSE(std::count(client.modes.begin(), client.modes.end(), QStringLiteral("1")));
}

TEST_F(AllInOneReader, ACardWithoutAValidRecordIsReadAgainThroughTheClient)
{
    const QString cpu = QStringLiteral("CPUK778899");
    // State 2 would be refused with a box in the plain setup; here it sends the routine to the
    // client instead.
    addCard(OwnCard, OwnInner, 2, 0, Patient);
    addCard(cpu, cpu, 1, 0, Patient);
    addAccount(Patient, QStringLiteral("0"));
    client.readOk = true;
    // The client's number is trimmed and given the prefix CPUK, so " 778899 " becomes CPUK778899,
    // the card registered with state 1 above.
    client.cardNo = QStringLiteral(" 778899 ");
    EXPECT_EQ(ReadAndCheckIcCard(QStringLiteral("1")).cardNo, cpu);
    // Guards the index below: size() is unsigned, and size() - 2 would wrap around with fewer than
    // two calls.
    ASSERT_GE(client.modes.size(), 2u);
    EXPECT_EQ(client.modes[client.modes.size() - 2], QStringLiteral("0"));   // the port first
    EXPECT_EQ(client.modes.back(), QStringLiteral("1"));
    EXPECT_TRUE(ask.shown().empty());
}

TEST_F(AllInOneReader, ACardTheClientCannotReadAgainIsRefused)
{
    addCard(OwnCard, OwnInner, 3, 0, Patient);
    addAccount(Patient, QStringLiteral("0"));
    client.readOk = false;
    ask.answer(Answer::Ok);
    EXPECT_EQ(ReadAndCheckIcCard(QStringLiteral("1")).cardNo, QString());
    // The box speaks of the failed second read, not of the void state 3 that led to it.
    EXPECT_EQ(ask.last().text, QStringLiteral("系统重新读取该病人的卡号失败!"));
    EXPECT_EQ(ask.last().caption, QStringLiteral("提示"));
}

using RegisteredCard = CardCheckTest;

TEST_F(RegisteredCard, GivesTheRecordOfACardInAnyState)
{
    // State 2 and no account at all: ReadAndCheckIcCard would refuse this card, while
    // ReadRegisteredCard hands out the record and leaves the judgement to its caller.
    insertCard(Card, Inner, 2, Patient);
    const ReadCard card = ReadRegisteredCard(QStringLiteral("1"));
    EXPECT_EQ(card.cardNo, Card);
    EXPECT_EQ(card.state, 2);
    EXPECT_EQ(card.patientId, QStringLiteral("4711"));
    // The face number comes out as "F-" plus the card number, whereas ReadAndCheckIcCard gave the
    // inner number in this field.
    EXPECT_EQ(card.faceNo, QStringLiteral("F-") + Card);

    library.readers.clear();
    expectBoxes(1);   // the reader's own report
    EXPECT_EQ(ReadRegisteredCard(QStringLiteral("1")).cardNo, QString());
}

TEST_F(RegisteredCard, TheValidCardOfAPatient)
{
    addCard(QStringLiteral("LOST01"), QStringLiteral("LOST01"), 2, 0, Patient);
    // A lost card does not count, so the patient has no valid number until GOOD01 is added with
    // state 1.
    EXPECT_EQ(GetValidCardNo(Patient), QString());
    addCard(QStringLiteral("GOOD01"), QStringLiteral("GOOD01"), 1, 0, Patient);
    EXPECT_EQ(GetValidCardNo(Patient), QStringLiteral("GOOD01"));
    EXPECT_EQ(GetValidCardNo(Patient + 1), QString());
}

} // namespace
