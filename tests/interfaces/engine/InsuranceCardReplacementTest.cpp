/*
 * Replaces an insured patient's hospital card with his insurance card and checks the card rows,
 * the patient row and the dialogs shown. The fixture stores one patient with one card in use and
 * scripts both readings of the new card: the insurance client's through the wait-dialog hook, the
 * hospital's through the fake reader library. A test queues the dialog answers in the order they
 * will be asked, runs the replacement and reads the card states back: '1' in use, '2' lost, '3'
 * void.
 */
#include "CardFixture.h"
#include "FakeInsuranceClient.h"

#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/engine/InsuranceReply.h"
#include "session/ChargeParameters.h"

namespace his::test {
namespace {

using namespace his::interfaces;

// Insured patient 88 (王'五) holds card OLD88; the insurance client reads his new insurance card
// YB0001 and the hospital reader reads it too.
class InsuranceCardReplacementTest : public CardTest {
protected:
    // The link and the wait hook are program-wide, so they are set here for each test and taken
    // back in TearDown.
    void SetUp() override
    {
        CardTest::SetUp();
        setInsuranceClientLink(&link);
        session::loginIni.insuranceClient.exchangeDir = QStringLiteral("/ybjk");
        session::gRuralCoopExchangeDir.clear();
        session::loginIni.insuranceClient.cardType = QStringLiteral("YB-SBK");
        session::chargeParameters.insurance.paramYbbrxb = QStringLiteral("1");
        // The hook stands in for waiting: it fills the reply at once and returns true, so no reply
        // file has to be put into the folder. Its sex code 1 differs on purpose from the stored 女,
        // which makes the update of the patient row visible.
        setInsuranceWaitDialog([](SplashTimer, InsuranceReply& reply) {
            reply.cardNo = QStringLiteral("YB0001");
            reply.personId = QStringLiteral("P88");
            reply.name = QStringLiteral("王'五");
            reply.sex = QStringLiteral("1");
            reply.centreName = QStringLiteral("医保");
            reply.accountBalance = QStringLiteral("12.50");
            return true;
        });
        exec(QStringLiteral("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (3, '医保')"));
        // The doubled quote is SQL for a single one, so the stored name equals the client's 王'五
        // and the quote passes through the replacement's own statements.
        exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRXB00, FBBH00, YBLB00) VALUES (88, '王''五', '女', 3, '1')"));
        addCard(QStringLiteral("OLD88"), QStringLiteral("OLD88"), 1, 0, 88);
        configure(QStringLiteral("1;"), QStringLiteral("MW-RD-UZ;"), QStringLiteral("YB-SBK;"));
        library.readers[1] = {QStringLiteral("YB-SBK"), QStringLiteral("YB0001"), QStringLiteral("IN0001")};
    }
    void TearDown() override
    {
        // The hook and the link are cleared before the base class tears down; the link is a member
        // of this fixture and must not stay registered after it is destroyed.
        setInsuranceWaitDialog({});
        setInsuranceClientLink(nullptr);
        CardTest::TearDown();
    }
    QString stateOf(const QString& card)
    {
        return db().queryValue(QStringLiteral("SELECT ZT0000 FROM IC_YHXX00 WHERE ICKH00 = :k"), {{QStringLiteral("k"), card}})
            .toString();
    }
    FakeInsuranceClient link;
};

TEST_F(InsuranceCardReplacementTest, TheNewCardIsStockedAndGivenAndTheOldOneVoided)
{
    // One answer per dialog, in order: Yes confirms the card is in the insurance reader, the first
    // Ok follows the prompt for the hospital reader, the second closes the success message.
    answers().answer(Answer::Yes).answer(Answer::Ok).answer(Answer::Ok);
    ASSERT_TRUE(ReplaceInsuranceCard(ask, 88)) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(shownTexts(), (QStringList{"确认已将医保病人的医保卡放入医保读卡器中,确认吗?", "请将医保卡放入院内读卡器中！",
                                         "医保卡更换成功！"}));
    // The hospital reader's number carries the kind's prefix.
    EXPECT_EQ(stateOf(QStringLiteral("SBYB0001")), QStringLiteral("1"));
    EXPECT_EQ(stateOf(QStringLiteral("OLD88")), QStringLiteral("3"));
    const db::Row p = db().query(QStringLiteral("SELECT YBKH00, YBID00, BRXB00 FROM BM_BRXXB0 WHERE BRID00 = 88")).first();
    EXPECT_EQ(p.str(u"YBKH00"), QStringLiteral("YB0001"));
    EXPECT_EQ(p.str(u"YBID00"), QStringLiteral("P88"));
    // The client's code 1 has replaced the stored 女 with 男.
    EXPECT_EQ(p.str(u"BRXB00"), QStringLiteral("男"));
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT KMH000 FROM IC_YHXX00 WHERE ICKH00 = 'SBYB0001'")).toString(),
              QStringLiteral("YB0001")) << "the face number is the insurance card number";
}

TEST_F(InsuranceCardReplacementTest, ACardGivenToAPatientAlreadyIsNotRegisteredAgain)
{
    // The number that patient 88's new card would get, SBYB0001, already belongs to patient 77.
    addCard(QStringLiteral("SBYB0001"), QStringLiteral("SBIN0001"), 1, 0, 77, QStringLiteral("YB-SBK"));
    answers().answer(Answer::Yes).answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_FALSE(ReplaceInsuranceCard(ask, 88));
    EXPECT_EQ(shownTexts().last(), QStringLiteral("该医保卡已经注册给患者了，不能再次注册！"));
    // The refusal comes before the old card is voided, so the patient keeps a card that works.
    EXPECT_EQ(stateOf(QStringLiteral("OLD88")), QStringLiteral("1"));
}

// An insured patient's lost card is replaced once: the lost card void, the insurance card his; the
// same card read again finds it given already and changes nothing.
TEST_F(InsuranceCardReplacementTest, ALostCardIsReplacedOnce)
{
    exec(QStringLiteral("UPDATE IC_YHXX00 SET ZT0000 = '2' WHERE ICKH00 = 'OLD88'"));
    answers().answer(Answer::Yes).answer(Answer::Ok).answer(Answer::Ok);
    ASSERT_TRUE(ReplaceInsuranceCard(ask, 88)) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(stateOf(QStringLiteral("OLD88")), QStringLiteral("3"));
    EXPECT_EQ(stateOf(QStringLiteral("SBYB0001")), QStringLiteral("1"));
    // The second run asks the same questions; its last Ok closes the refusal instead of the
    // success message.
    answers().answer(Answer::Yes).answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_FALSE(ReplaceInsuranceCard(ask, 88));
    EXPECT_EQ(shownTexts().last(), QStringLiteral("该医保卡已经注册给患者了，不能再次注册！"));
    // Exactly one card in use shows that the second run neither added a card nor voided the one
    // just given.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM IC_YHXX00 WHERE BRID00 = 88 AND ZT0000 = '1'")).toInt(), 1);
}

} // namespace
} // namespace his::test
