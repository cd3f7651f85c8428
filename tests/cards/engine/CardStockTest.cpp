/*
 * Runs the card stock operations against a test database, with a scripted card reader and a queue
 * of prepared answers standing in for the clerk. Each test sets up cards or reader data, calls the
 * operation, then checks its result, the text of the last box and the card row left behind.
 * Answers must be queued before the call that opens the box. Steps within a test build on each
 * other, since a card stocked or taken back early is the starting point for the later refusals.
 */
#include "CardCheckFixture.h"

#include "cards/engine/CardStock.h"

using namespace his;
using namespace his::cards;
using his::test::CardCheckTest;

namespace {

class CardStockTest : public CardCheckTest {
protected:
    void SetUp() override
    {
        CardCheckTest::SetUp();
        // The hospital is found from the six digits after the X of a card's inner number:
        // X200002000777 leads to 200002, the other hospital. The row with BZ0000 0 is this
        // hospital, whose cards are refused as outside cards.
        exec(QStringLiteral("INSERT INTO IC_YYID00 (YYID00, YYMC00, BZ0000) VALUES ('100001', '本院', '0'), "
                            "('200002', '友邻医院', '1')"));
        addKind(QStringLiteral("YY-ZS"), QStringLiteral("0"), {}, QStringLiteral("6"));
    }
    // The last box's text; a procedure's refusal shows its message first, its detail below.
    QString told() { return ask.shown().empty() ? QString() : ask.last().text.section(u'\n', 0, 0); }
    // Reads the card straight from the table, so a test sees what was stored and not what the
    // operation reported. An empty result means that no such card exists.
    db::ResultSet card(const QString& no)
    {
        return db().query(QStringLiteral("SELECT ICKNBH, ZT0000, KLDH00, KMH000, BRID00 FROM IC_YHXX00 WHERE ICKH00 = :k"),
                          {{QStringLiteral("k"), no}});
    }
};

TEST_F(CardStockTest, AnOtherHospitalsCardIsRegisteredBlankUnderTheChosenKindOnce)
{
    // The reader's second value comes back as the card number, and the third is the inner number
    // used for the hospital and duplicate checks.
    library.readers[1] = {QString(), QStringLiteral("W5001"), QStringLiteral("X200002000777")};
    const std::optional<OutsideCard> read = ReadOutsideCard(ask, OutsideCardClass::OtherHospital, QStringLiteral("YY-ZS"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->cardNo, QStringLiteral("W5001"));
    // The second kind of the list, as the clerk chose it.
    ASSERT_TRUE(RegisterOutsideCard(ask, OutsideCardClass::OtherHospital, QStringLiteral("YY-ZS"), *read, session::loggedInOperator()));
    const db::ResultSet rows = card(QStringLiteral("W5001"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.first().str(u"ZT0000"), QStringLiteral("0"));
    EXPECT_EQ(rows.first().str(u"KLDH00"), QStringLiteral("YY-ZS"));
    EXPECT_EQ(rows.first().str(u"KMH000"), QStringLiteral("W5001"));

    ask.answer(Answer::Ok);
    // The same card is still on the reader, but it is now registered. The refusal quotes the inner
    // number, not W5001.
    EXPECT_FALSE(ReadOutsideCard(ask, OutsideCardClass::OtherHospital, QStringLiteral("YY-ZS")));
    EXPECT_EQ(told(), QStringLiteral("该卡号：X200002000777在数据库中已经存在，请确认"));
}

TEST_F(CardStockTest, OutsideCardsOfThisOrAnUnknownHospitalAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* inner;
        QString text;
    } cases[] = {
        {"X100001000001", QStringLiteral("该卡号：X100001000001是本院卡不能当外院卡登记，请确认")},
        {"X300003000001", QStringLiteral("该卡号X300003000001不能在本院登记，请确认")},
    };
    for (const Case& c : cases) {
        // The card number W1 is the same in both cases, so the inner number alone decides: 100001
        // is this hospital, and 300003 has no hospital row.
        library.readers[1] = {QString(), QStringLiteral("W1"), QString::fromLatin1(c.inner)};
        ask.answer(Answer::Ok);
        EXPECT_FALSE(ReadOutsideCard(ask, OutsideCardClass::OtherHospital, QStringLiteral("YY-ZS")));
        EXPECT_EQ(told(), c.text);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IC_YHXX00")), 0);
    // SetUp here adds just one kind, so this count also depends on the kinds seeded by the base
    // fixture.
    EXPECT_EQ(StockCardKinds(QStringLiteral("0")).size(), 4u) << "in-use hospital kinds without the group codes";
}

TEST_F(CardStockTest, OnlyABlankStockCardIsCancelled)
{
    addCard(QStringLiteral("B1"), QStringLiteral("B1"), 0);
    // The third argument is the card's state: 0 is a blank card, and 1 is one in use, here held by
    // patient 4711.
    addCard(QStringLiteral("V1"), QStringLiteral("V1"), 1, 0, 4711);
    EXPECT_TRUE(StockCardCancellable(ask, QStringLiteral("B1")));
    ask.answer(Answer::Ok);
    ASSERT_TRUE(CancelStockCard(ask, QStringLiteral("B1"), session::loggedInOperator()));
    EXPECT_EQ(told(), QStringLiteral("恭喜，院外卡取消入库操作成功！"));
    EXPECT_TRUE(card(QStringLiteral("B1")).empty());

    ask.answer(Answer::Ok);
    EXPECT_FALSE(StockCardCancellable(ask, QStringLiteral("V1")));
    EXPECT_EQ(told(), QStringLiteral("卡号为:V1也被使用，系统不允许进行取消入库登记！"));
    ask.answer(Answer::Ok);
    // Cancelling refuses by itself, even though the caller goes on after a failed check, and the
    // row must survive.
    EXPECT_FALSE(CancelStockCard(ask, QStringLiteral("V1"), session::loggedInOperator()));
    EXPECT_EQ(card(QStringLiteral("V1")).size(), 1u);
    ask.answer(Answer::Ok);
    // N1 was never added; a missing card has its own message, distinct from that for a used one.
    EXPECT_FALSE(StockCardCancellable(ask, QStringLiteral("N1")));
    EXPECT_EQ(told(), QStringLiteral("系统查找不到卡号为:N1对应的卡的信息！"));
}

TEST_F(CardStockTest, AMagneticCardIsStockedOnlyWhenSwipedWhereTypingIsForbidden)
{
    exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('XT_SGLRKH', 'N', '999')"));
    const QString no = QStringLiteral("9100001000123");
    ask.answer(Answer::Ok);
    // With the setting at N, the false for "not swiped" is enough to refuse. No row may be left,
    // or the swiped attempt below would meet a duplicate.
    EXPECT_EQ(StockMagneticCard(ask, no, false, session::loggedInOperator()), MagneticStockResult::Refused);
    EXPECT_EQ(told(), QStringLiteral("您所输入的卡号非法,系统要求从读卡器中读取!"));
    EXPECT_TRUE(card(no).empty());

    ASSERT_EQ(StockMagneticCard(ask, no, true, session::loggedInOperator()), MagneticStockResult::Stocked);
    const db::ResultSet rows = card(no);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.first().str(u"ZT0000"), QStringLiteral("0"));
    // The caller passes no kind; the operation files the card under CK itself.
    EXPECT_EQ(rows.first().str(u"KLDH00"), QStringLiteral("CK"));

    ask.answer(Answer::Ok);
    EXPECT_FALSE(MagneticCardIsNew(ask, no));
    EXPECT_EQ(told(), QStringLiteral("该卡号：9100001000123在数据库中已经存在，请确认"));
    ask.answer(Answer::Ok);
    // A duplicate gives Failed, whereas the typing rule gives Refused, so callers can tell the two
    // apart.
    EXPECT_EQ(StockMagneticCard(ask, no, true, session::loggedInOperator()), MagneticStockResult::Failed);
}

TEST_F(CardStockTest, AVoidCardIsTakenBackWithItsDepositIntoTheDepositAccount)
{
    // State 3 marks the void card. Its deposit of 10 and the patient's balance of 5.50 are set
    // apart, so the transfer shows in the sum.
    addCard(QStringLiteral("OLD1"), QStringLiteral("OLD1"), 3, 0, 4711);
    exec(QStringLiteral("UPDATE IC_YHXX00 SET ICKJE0 = 10 WHERE ICKH00 = 'OLD1'"));
    exec(QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, XJYE00, ZYE000) VALUES (4711, 1, 5.5, 5.5)"));
    addCard(QStringLiteral("NEW1"), QStringLiteral("NEW1"), 1, 0, 4711);

    // Yes answers the question and Ok closes the success box, which is the one told() reads.
    ask.answer(Answer::Yes).answer(Answer::Ok);
    ASSERT_TRUE(RecoverVoidCard(ask, QStringLiteral("OLD1"), session::loggedInOperator()));
    EXPECT_EQ(told(), QStringLiteral("恭喜,失效卡回收成功,该卡对应的卡的押金已转入到病人的预交金账户中!"));
    EXPECT_EQ(card(QStringLiteral("OLD1")).first().str(u"ZT0000"), QStringLiteral("4"));
    // 5.50 + 10 = 15.50: the deposit is added to the balance and does not replace it.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 4711")).toMoney(),
              *Money::parse(u"15.50"));

    // A valid card is no void card; a No leaves it.
    ask.answer(Answer::Yes).answer(Answer::Ok);
    // The Yes is needed here as well, because the refusal of a card in state 1 comes only after
    // the question.
    EXPECT_FALSE(RecoverVoidCard(ask, QStringLiteral("NEW1"), session::loggedInOperator()));
    EXPECT_EQ(told(), QStringLiteral("该卡不是失效卡,非法操作!"));
    ask.answer(Answer::No);
    EXPECT_FALSE(RecoverVoidCard(ask, QStringLiteral("OLD1"), session::loggedInOperator()));
    EXPECT_EQ(card(QStringLiteral("NEW1")).first().str(u"ZT0000"), QStringLiteral("1"));
}

} // namespace
