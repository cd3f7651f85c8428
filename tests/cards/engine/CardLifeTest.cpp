/*
 * Runs the card operations, card changes, passwords, staff cards, record-book fees and hand-out
 * ledger against a test database and checks the rows they leave. The fixture seeds two patients,
 * the fee classes, the deposit class and the priced items; small helpers then write cards and
 * accounts straight into the tables and read back state, balance and journal. A card's state runs
 * through the tests as a one-character text: 0 blank, 1 valid, 2 lost, 3 void, 4 returned.
 * Refusals are checked by their exact message and, in many tests, by the rows that must stay as
 * they were.
 */
#include "CardCheckFixture.h"

#include "cards/engine/CardIssue.h"
#include "cards/engine/CardLife.h"
#include "server/tables/Accounts.h"
#include "interfaces/engine/CardLibrary.h"
#include "platform/core/Workstation.h"

#include <QFile>
#include "platform/core/Text.h"
#include "support/ScriptedAnswers.h"
#include "support/Stations.h"
#include "support/TestDatabase.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

using namespace his;
using namespace his::cards;
using his::test::CardCheckTest;

namespace {

const session::Operator Clerk{7, S("收费员"), 11, S("7")};

// A reversible "legacy" form standing for the shell's: reversed text with a marker.
QString legacyEncode(const QString& plain)
{
    // Reversed on a copy, so the argument stays intact: "2468" is stored as "L:8642". A stored
    // text without the "L:" marker can therefore equal no encoded password.
    QString r = plain;
    std::reverse(r.begin(), r.end());
    return S("L:") + r;
}

// Adds the seed rows and row helpers that the tests below share. The helpers write SQL directly
// instead of calling the code under test, so a starting state can be one that no operation would
// produce, such as state 9.
class CardLifeTest : public CardCheckTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so that the inserts below add to what it has prepared.
        CardCheckTest::SetUp();
        // patient() uses fee class 1 unless told otherwise; class 3 is the one given to the
        // insured patient in ReissueFeeRules.
        exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费'), (3, '医保')"));
        // account() writes and balance() reads deposit class 1, so this id must stay in step with
        // both.
        exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC) VALUES (1, '门诊预交金')"));
        // The two settings inserted next name these items by id. The 3 of item 9202 is the
        // record-book fee: the test for it takes a balance of 5 down to 2.
        exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (9201, '诊疗卡', 10), (9202, '病历本', 3)"));
        exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('IC_SFDM', '9201'), ('SF_BLGBFSFXMBH', '9202')"));
        patient(1, S("张三"), S("A001"));
        patient(2, S("李四"), S("A002"));
    }
    // BRZJBH is built from the record number, "4401A001" for A001, so patients with different
    // record numbers get different values there too.
    void patient(qint64 id, const QString& name, const QString& recordNo, int feeClass = 1)
    {
        exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRBLH0, FBBH00, BRZJBH) VALUES (:b, :xm, '男', :blh, :fb, :zj)"),
             {{S("b"), id}, {S("xm"), name}, {S("blh"), recordNo}, {S("fb"), feeClass}, {S("zj"), S("4401") + recordNo}});
    }
    // The balance goes into both ZYE000 and XJYE00 with ZZYE00 at 0, which keeps the total equal
    // to its parts. The arrears text becomes YXQFJE, the amount the account may fall below zero.
    // Both texts must parse as money, since the result is dereferenced unchecked.
    void account(qint64 id, const char* balance, const char* arrears = "0")
    {
        exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00) VALUES (:b, 1, :y, :y, 0, :q, '0')"),
             {{S("b"), id}, {S("y"), *Money::parse(S(balance))}, {S("q"), *Money::parse(S(arrears))}});
    }
    // One number serves as both ICKH00 and ICKNBH. A patient of 0 is stored as NULL, which is how
    // a blank card without a holder looks. The price is kept on the card row, and a charged change
    // takes that amount.
    void card(const QString& no, const char* state, qint64 patient = 0, const char* price = "10")
    {
        exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, ZT0000, BRID00, ICKJE0, KLDH00, ICKLB0) VALUES (:k, :k, :z, :b, :p, 'M1', '0')"),
             {{S("k"), no}, {S("z"), S(state)}, {S("b"), patient > 0 ? db::Value(patient) : db::Value()},
              {S("p"), *Money::parse(S(price))}});
    }
    // A card without a row reads as an empty text; the health card test relies on this to show
    // that no stock row was left.
    QString state(const QString& no)
    {
        return db().queryValue(S("SELECT ZT0000 FROM IC_YHXX00 WHERE ICKH00 = :k"), {{S("k"), no}}).toString();
    }
    Money balance(qint64 id)
    {
        return db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = :b AND JFLBID = 1"), {{S("b"), id}}).toMoney();
    }
    // Gives one "code/amount" text per journal row in the order of YWID00, for example "1/10.00"
    // for a card given at 10. Comparing the whole list also catches an extra or a missing row.
    QStringList journal(const QString& no)
    {
        QStringList out;
        for (const db::Row& r : db().query(S("SELECT YWCZ00, FSJE00 FROM IC_YWLS00 WHERE ICKH00 = :k ORDER BY YWID00"), {{S("k"), no}}))
            out << r.str(u"YWCZ00") + u'/' + r.money(u"FSJE00").toString(2);
        return out;
    }
    // An empty oldNo makes this a reissue instead of an exchange. The settings are the defaults,
    // so tests of other settings call the functions directly.
    CardProcOutcome change(const QString& oldNo, const QString& newNo, qint64 id, bool fee)
    {
        CardChangeInput in;
        in.patientId = id;
        in.oldCardNo = oldNo;
        in.newCardNo = newNo;
        in.chargeFee = fee;
        return SaveCardChange(db(), ask, CardChangeSettings{}, in, Clerk);
    }
};

// Each operation from each state: the state after it, or the refusal that leaves the card as it was.
TEST_F(CardLifeTest, CardOperationsChangeOnlyTheStatesTheyAreFor)
{
    // Where a refusal text is given, the state after equals the state before; an empty refusal
    // means that the operation must succeed. Code 3 reports a loss, 4 voids, 5 returns and 6
    // restores, while 0 changes no state and is refused.
    struct Case {
        const char *from, *code, *after, *refusal;
    } cases[] = {
        {"1", "3", "2", ""},
        {"2", "3", "2", "该卡不是有效卡,不能挂失!"},
        {"1", "4", "3", ""},
        {"2", "4", "3", ""},
        {"3", "4", "3", "该卡不是有效卡或挂失卡,不能作废!"},
        {"1", "5", "4", ""},
        {"2", "5", "2", "该卡不是有效卡,不能退卡!"},
        {"2", "6", "1", ""},
        {"3", "6", "3", "该卡不是挂失卡,不能恢复!"},
        {"1", "0", "1", "该操作不改变就诊卡的状态!"},
        {"0", "3", "0", "该卡不是有效卡,不能挂失!"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString no = S("C%1").arg(++n);
        // A blank card has no holder, so state 0 gets patient 0, stored as NULL; the other cards
        // belong to patient 1.
        card(no, c.from, std::strcmp(c.from, "0") == 0 ? 0 : 1);
        const CardProcOutcome out = RunCardOperation(db(), no, S(c.code), Clerk.id);
        // The first character of an empty refusal is the terminator, so the comparison is true
        // exactly for the cases that must succeed.
        EXPECT_EQ(out.done, *c.refusal == 0) << n;
        EXPECT_EQ(out.message, S(c.refusal)) << n;
        EXPECT_EQ(state(no), S(c.after)) << n;
        // A success writes one journal row with the code and a zero amount; a refusal writes none.
        EXPECT_EQ(journal(no), out.done ? QStringList{S(c.code) + S("/0.00")} : QStringList{}) << n;
        // Takes the card away from patient 1 before the next case, so that the patient does not
        // gather several cards over the loop.
        exec(S("UPDATE IC_YHXX00 SET BRID00 = NULL WHERE ICKH00 = :k"), {{S("k"), no}});
    }
    // Neither the successes nor the refusals may leave a save open on the connection.
    EXPECT_FALSE(db().inSave());
}

// Lost: the reader's check and the swipe refuse it; restored: both take it again. Void: for good.
TEST_F(CardLifeTest, ALostCardIsRefusedUntilRestoredAndAVoidCardForGood)
{
    insertCard(S("L1"), S("L1"), 1, 1);
    addAccount(1, S("0"));
    // Shows that the card reads normally at first, so the refusal further down can be put down to
    // the loss report.
    ASSERT_EQ(ReadAndCheckIcCard(S("1")).cardNo, S("L1"));
    ASSERT_TRUE(RunCardOperation(db(), S("L1"), S("3"), Clerk.id).done);
    // The refusal shows a message that waits for an answer, so the answer is queued before the
    // read that brings it up.
    answers().answer(Answer::Ok);
    EXPECT_TRUE(ReadAndCheckIcCard(S("1")).cardNo.isEmpty());
    EXPECT_EQ(answers().last().text, S("此IC卡是挂失卡！"));
    EXPECT_TRUE(GetValidCardNo(1).isEmpty());
    ASSERT_TRUE(RunCardOperation(db(), S("L1"), S("6"), Clerk.id).done);
    EXPECT_EQ(ReadAndCheckIcCard(S("1")).cardNo, S("L1"));
    EXPECT_EQ(GetValidCardNo(1), S("L1"));

    ASSERT_TRUE(RunCardOperation(db(), S("L1"), S("4"), Clerk.id).done);
    // Restoring works from the lost state alone. The card is void by now, so the same call that
    // succeeded above is refused.
    EXPECT_EQ(RunCardOperation(db(), S("L1"), S("6"), Clerk.id).message, S("该卡不是挂失卡,不能恢复!"));
    answers().answer(Answer::Ok);
    EXPECT_TRUE(ReadAndCheckIcCard(S("1")).cardNo.isEmpty());
    EXPECT_EQ(answers().last().text, S("此IC卡是作废卡！"));
    EXPECT_EQ(state(S("L1")), S("3"));
}

// Two desks reporting the same card lost at once: one commits, the other finds it lost already.
TEST_F(CardLifeTest, OneOfTwoStationsReportingACardLostCommits)
{
    card(S("R1"), "1", 1);
    // Both threads add to these counters, hence the atomics.
    std::atomic<int> done{0}, refused{0}, failed{0};
    std::vector<std::thread> stations;
    // The station number is captured by value because the loop goes on changing it while the
    // threads run. Each thread opens its own connection, named Lost0 or Lost1, so the two saves
    // really compete in the database.
    for (int d = 0; d < 2; ++d)
        stations.emplace_back([&, d] {
            auto conn = his::test::database().connect(S("Lost%1").arg(d));
            // An exception leaving a thread function would end the whole process, so it is counted
            // here and reported as a failed expectation after the join.
            try {
                (RunCardOperation(*conn, S("R1"), S("3"), Clerk.id).done ? done : refused)++;
            } catch (...) {
                failed++;
            }
        });
    // Joining comes before the counters are read, and it keeps the locals captured by reference
    // alive for as long as the threads use them.
    for (std::thread& t : stations)
        t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    // A single journal row shows that the refused station wrote nothing.
    EXPECT_EQ(journal(S("R1")), QStringList{S("3/0.00")});
}

// Two desks reissuing a card to the same patient at once, each with its own blank card: one
// commits, the other finds the card the first gave; the patient never holds two valid cards.
TEST_F(CardLifeTest, TwoStationsReissuingGiveThePatientOneCard)
{
    // Whether two saves really overlap depends on timing, so the race is run several times, with a
    // new patient and two new blank cards in each trial.
    constexpr int Trials = 8;
    for (int t = 0; t < Trials; ++t) {
        SCOPED_TRACE(t);
        const qint64 who = 100 + t;
        patient(who, S("王补卡"), S("B%1").arg(who));
        const QString blank[2] = {S("RB%1A").arg(t), S("RB%1B").arg(t)};
        card(blank[0], "0");
        card(blank[1], "0");
        std::atomic<int> done{0}, refused{0};
        // Each station writes its own slot of a vector whose size is already fixed, so the
        // messages need no lock.
        std::vector<QString> messages(2);
        const int failed = his::test::runStations(2, [&](db::Connection& conn, int station) {
            // No old card number is set, which makes this a reissue. Both stations name the same
            // patient but a different blank card, so the blank card's own state cannot decide the
            // race; the patient's cards must.
            CardChangeInput in;
            in.patientId = who;
            in.newCardNo = blank[station];
            const CardProcOutcome out = SaveCardChange(conn, ask, CardChangeSettings{}, in, Clerk);
            (out.done ? done : refused)++;
            messages[size_t(station)] = out.message;
        });
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(done.load(), 1);
        EXPECT_EQ(refused.load(), 1);
        // Which station loses is left to timing, so either slot may hold the refusal.
        EXPECT_TRUE(messages[0] == S("该病人已有有效的就诊卡,不能补卡!") || messages[1] == S("该病人已有有效的就诊卡,不能补卡!"));
        // Counts in the table itself, since two outcomes that look right would not prove that just
        // one card became valid.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM IC_YHXX00 WHERE BRID00 = :b AND ZT0000 = '1'"), {{S("b"), who}}).toInt(), 1);
    }
}

// The change takes the new card's price once from the account; a repeat finds the old card void.
TEST_F(CardLifeTest, AChangeTakesTheFeeOnceAndLeavesNoHalfState)
{
    account(1, "30");
    card(S("OLD1"), "1", 1);
    card(S("NEW1"), "0");
    card(S("NEW2"), "0");
    // The price of NEW1 is 10, so the balance goes from 30 to 20.
    const CardProcOutcome out = change(S("OLD1"), S("NEW1"), 1, true);
    ASSERT_TRUE(out.done) << out.message.toStdString();
    EXPECT_EQ(balance(1), *Money::parse(u"20"));
    EXPECT_EQ(state(S("OLD1")), S("3"));
    EXPECT_EQ(state(S("NEW1")), S("1"));
    // The old card's row has code C with no amount; the fee stands on the new card's row, so
    // adding up both journals counts it once.
    EXPECT_EQ(journal(S("OLD1")), QStringList{S("C/0.00")});
    EXPECT_EQ(journal(S("NEW1")), QStringList{S("1/10.00")});
    // The outcome's number is the key of the settlement row, whose amount must equal the fee
    // taken.
    EXPECT_EQ(db().queryValue(S("SELECT BRZJE0 FROM SF_JZB000 WHERE JZDH00 = :j"), {{S("j"), out.number}}).toMoney(),
              *Money::parse(u"10"));

    // A second blank card is used so that the refusal comes from the old card, void since the
    // first change, and not from a new card already given.
    const CardProcOutcome again = change(S("OLD1"), S("NEW2"), 1, true);
    EXPECT_EQ(again.message, S("原卡不是该病人的有效卡或挂失卡,不能换卡!"));
    EXPECT_EQ(balance(1), *Money::parse(u"20"));
    EXPECT_EQ(state(S("NEW2")), S("0"));
    EXPECT_FALSE(db().inSave());
}

// At the edge: a balance equal to the price pays it; one fen short is refused with nothing changed.
TEST_F(CardLifeTest, TheFeeIsTakenOnlyWhenTheAccountCoversIt)
{
    // The fee of 10 is covered when balance plus allowed arrears reaches it: 5 + 5 = 10 passes and
    // leaves -5.00, while 9.99 + 0 and 5 + 0 fall short and stay as they were.
    struct Case {
        const char *balance, *arrears;
        bool done;
        const char* after;
    } cases[] = {{"10", "0", true, "0.00"}, {"9.99", "0", false, "9.99"}, {"5", "5", true, "-5.00"}, {"5", "0", false, "5.00"}};
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        account(100 + n, c.balance, c.arrears);
        patient(100 + n, S("P%1").arg(n), S("R%1").arg(n));
        // The old card is a lost one here, which shows that a lost card can be exchanged as well
        // as a valid one.
        card(S("O%1").arg(n), "2", 100 + n);
        card(S("N%1").arg(n), "0");
        const CardProcOutcome out = change(S("O%1").arg(n), S("N%1").arg(n), 100 + n, true);
        EXPECT_EQ(out.done, c.done) << n;
        EXPECT_EQ(balance(100 + n).toString(2), S(c.after)) << n;
        // Old card, new card and balance must move together: after a refusal the old card is still
        // lost and the new one still blank.
        EXPECT_EQ(state(S("O%1").arg(n)), c.done ? S("3") : S("2")) << n;
        EXPECT_EQ(state(S("N%1").arg(n)), c.done ? S("1") : S("0")) << n;
        if (!c.done) {
            EXPECT_EQ(out.message, S("病人预交金账户余额不足,不能收取卡费!")) << n;
        }
    }
}

// A card that is no blank stock card, or a reissue to a patient still holding one, is refused.
TEST_F(CardLifeTest, ChangesToCardsThatAreNotBlankOrToHoldersAreRefused)
{
    account(1, "30");
    card(S("A1"), "1", 1);
    card(S("U1"), "1", 2);
    card(S("L2"), "2", 2);
    // U1 is valid and held by patient 2, so it cannot serve as the new card; NONE has no row at
    // all and gets a message of its own.
    EXPECT_EQ(change(S("A1"), S("U1"), 1, false).message, S("该卡不是空白卡,不能换卡!"));
    EXPECT_EQ(change(S("A1"), S("NONE"), 1, false).message, S("新卡没有入库,不能换卡!"));
    card(S("B1"), "0");
    // With no old number this is a reissue, refused because patient 1 still holds A1.
    EXPECT_EQ(change(QString(), S("B1"), 1, false).message, S("该病人已有有效的就诊卡,不能补卡!"));
    // U1 is valid but belongs to patient 2: the old card's holder is checked as well as its state.
    EXPECT_EQ(change(S("U1"), S("B1"), 1, false).message, S("原卡不是该病人的有效卡或挂失卡,不能换卡!"));
    EXPECT_EQ(state(S("B1")), S("0"));
    EXPECT_EQ(balance(1), *Money::parse(u"30"));
}

// 5.00 does not cover the 10.00 card: the desk asks for a top-up first. The top-up is its own save
// and stands when the change after it is refused; the change then goes on without asking again.
TEST_F(CardLifeTest, ATopUpStandsWhateverTheChangeAfterItDoes)
{
    account(1, "5");
    card(S("OLD5"), "1", 1);
    card(S("NEW5"), "0");
    card(S("USED5"), "1", 2);
    const CardChangeSettings settings;
    CardChangeState st = CardChangeSetup(db(), settings, S("就诊卡换卡"), 1);
    // The fee box is ticked by hand, as the operator would do, so that the balance question
    // applies to this change.
    st.feeTicked = true;
    // The price is optional and dereferenced here, so NEW5 has to be in stock before this line. A
    // balance of 5 against 10 falls short.
    EXPECT_TRUE(CheckCardFeeBalance(db(), settings, st, 1, *BlankCardPrice(db(), S("NEW5"))).shortOfFee);
    {
        // The inner block closes the save before the change opens its own. After the commit the
        // balance is 5 + 10 = 15, which a later rollback cannot undo.
        db::SaveScope topUp(db());
        tables::Accounts::credit(db(), 1, tables::Accounts::DepositClass, *Money::parse(u"10"), Money());
        topUp.commit();
    }
    EXPECT_FALSE(CheckCardFeeBalance(db(), settings, st, 1, *BlankCardPrice(db(), S("NEW5"))).shortOfFee);
    // USED5 is held by patient 2, so the change is refused although the fee is covered; the 15
    // stays. The valid change after it takes 10 and leaves 5.
    EXPECT_EQ(change(S("OLD5"), S("USED5"), 1, true).message, S("该卡不是空白卡,不能换卡!"));
    EXPECT_EQ(balance(1), *Money::parse(u"15"));
    ASSERT_TRUE(change(S("OLD5"), S("NEW5"), 1, true).done);
    EXPECT_EQ(balance(1), *Money::parse(u"5"));
}

// The one-card service issuing the health card "JK0001" of institution 350201.
class HealthCardService : public interfaces::CardLibrary {
public:
    // Lets the test check that one change asks the service exactly once.
    int calls = 0;
    int readCard(const QString&, int, const QString&, const QString&, QString&, QString&) override { return 24; }
    QString errorString(int code, const QString&, const QString&) override { return S("错误") + QString::number(code); }
    int cardInfo(const QString&, int, QString&, int&) override { return -1; }
    // The answer travels through a file in the workstation's folder, while the return value says
    // only whether the call worked: 0 when the reply is written, 9 when the file cannot be opened.
    // The QFile destructor closes the file on return, so the caller finds the reply complete.
    int oneCardService() override
    {
        ++calls;
        QFile reply(workstation::filePath(S("reply_ykt.txt")));
        if (!reply.open(QIODevice::WriteOnly))
            return 9;
        reply.write("[YKT-JK]\r\nFLAG=1\r\nCARDNO=JK0001\r\nDEPTID=350201\r\n");
        return 0;
    }
};

// A change to a city health card: the card is put into the stock and given in the same save, its
// face number the service's institution and card; a refusal after it leaves no stock row.
TEST_F(CardLifeTest, AHealthCardIsStockedAndGivenThroughTheOneCardService)
{
    HealthCardService service;
    interfaces::setCardLibrary(&service);
    account(1, "0");
    card(S("OLDH"), "1", 1);
    CardChangeInput in;
    in.patientId = 1;
    in.oldCardNo = S("OLDH");
    // The card number is the health card's id with SMK in front, whereas the face number checked
    // below joins issuer and id as "350201#JK0001". No stock row is inserted beforehand; the save
    // has to add it.
    in.newCardNo = S("SMKJK0001");
    in.healthCard = true;
    in.healthCardId = S("JK0001");
    in.issuerCode = S("350201");
    const CardProcOutcome out = SaveCardChange(db(), ask, CardChangeSettings{}, in, Clerk);
    // The library holds a pointer to a local object. It is cleared before the ASSERT, because a
    // failing ASSERT returns at once and would leave the pointer dangling for later tests.
    interfaces::setCardLibrary(nullptr);
    ASSERT_TRUE(out.done) << out.message.toStdString();
    EXPECT_EQ(service.calls, 1);
    EXPECT_EQ(state(S("SMKJK0001")), S("1"));
    EXPECT_EQ(state(S("OLDH")), S("3"));
    EXPECT_EQ(db().queryValue(S("SELECT KMH000 FROM IC_YHXX00 WHERE ICKH00 = 'SMKJK0001'")).toString(), S("350201#JK0001"));

    // Given to nobody else: a second patient's change to it finds it taken, and no stock row is added.
    card(S("OLDH2"), "1", 2);
    in.patientId = 2;
    in.oldCardNo = S("OLDH2");
    EXPECT_EQ(SaveCardChange(db(), ask, CardChangeSettings{}, in, Clerk).message, S("该卡不是空白卡！"));
    in.newCardNo = S("SMKJK0002");
    // A void old card cannot be exchanged, so this change must be refused, and SMKJK0002 may not
    // stay in the stock.
    exec(S("UPDATE IC_YHXX00 SET ZT0000 = '3' WHERE ICKH00 = 'OLDH2'"));
    EXPECT_FALSE(SaveCardChange(db(), ask, CardChangeSettings{}, in, Clerk).done);
    EXPECT_TRUE(state(S("SMKJK0002")).isEmpty()) << "the refused change took its stock row back";
}

// The reissue's fee box and balance question by SF_MZBKMZFSFSQKF and the void cards held.
TEST_F(CardLifeTest, ReissueFeeRules)
{
    account(1, "0");
    account(2, "0");
    card(S("V1"), "3", 2);
    // Patient 1 has no card and patient 2 holds the void V1. The box is ticked when the setting
    // always charges or a void card is held, so it stays clear just for patient 1 without the
    // setting.
    struct Case {
        qint64 patient;
        bool alwaysCharges;
        bool ticked, checkDeposit, asks;
    } cases[] = {
        {1, true, true, true, true},
        {1, false, false, false, false},
        {2, false, true, true, true},
        {2, true, true, true, true},
    };
    for (const Case& c : cases) {
        CardChangeSettings s;
        s.reissueAlwaysCharges = c.alwaysCharges;
        const CardChangeState st = CardChangeSetup(db(), s, S("就诊卡补卡"), c.patient);
        // The flag and the locked fee box are the same in all four cases: on a reissue the
        // operator cannot change the tick.
        EXPECT_EQ(st.cardFlag, S("2"));
        EXPECT_FALSE(st.feeEnabled);
        EXPECT_EQ(st.feeTicked, c.ticked) << c.patient << c.alwaysCharges;
        EXPECT_EQ(st.checkDeposit, c.checkDeposit) << c.patient << c.alwaysCharges;
        // The price passed is 0 and the balance is 0. In the second case the deposit check is off,
        // so the fee check applies but reports no shortage.
        const CardFeeCheck fee = CheckCardFeeBalance(db(), s, st, c.patient, Money());
        EXPECT_TRUE(fee.applies);
        EXPECT_EQ(fee.shortOfFee, c.asks) << "a balance of 0 always asks, even for a price of 0";
    }
    // An insured patient with arrears allowed is never asked.
    patient(3, S("王五"), S("A003"), 3);
    // Patient 3 has fee class 3 and no account row; with arrears allowed for insured patients the
    // check does not apply at all.
    CardChangeSettings insured;
    insured.insuredArrearsAllowed = true;
    EXPECT_FALSE(CheckCardFeeBalance(db(), insured, CardChangeSetup(db(), insured, S("就诊卡补卡"), 3), 3, Money()).applies);
}

// A reissue gives the blank card with the fee even when the patient holds only void cards.
TEST_F(CardLifeTest, AReissueGivesABlankCardToAPatientWithoutValidCards)
{
    account(2, "12");
    card(S("V2"), "3", 2);
    // The card's price of 12 differs from the 10 of the card fee item. The balance must end at 0,
    // which shows that the price of the card row is charged.
    card(S("B2"), "0", 0, "12");
    ASSERT_TRUE(change(QString(), S("B2"), 2, true).done);
    EXPECT_EQ(state(S("B2")), S("1"));
    EXPECT_EQ(balance(2), Money());
    EXPECT_EQ(journal(S("B2")), QStringList{S("1/12.00")});
    EXPECT_EQ(state(S("V2")), S("3"));
}

// Passwords: verified against the one-way form; a wrong one is refused; an older reversible row is
// verified against its stored form (the typed password encoded, the stored text never read back)
// and rehashed; a stored text of no known form refuses every password; nothing readable is stored; the save refuses a card changed meanwhile.
TEST_F(CardLifeTest, CardPasswordsAreVerifiedNeverStoredReadably)
{
    card(S("P1"), "1", 1);
    exec(S("UPDATE IC_YHXX00 SET ICKMM0 = :l WHERE ICKH00 = 'P1'"), {{S("l"), legacyEncode(S("2468"))}});

    // The wrong password comes first, while the reversible form is still stored; a successful
    // lookup replaces it, and this path could no longer be reached.
    EXPECT_TRUE(LookUpCardHolder(db(), S("P1"), S("1111"), true, legacyEncode).wrongPassword);
    // This lookup also writes: after the match it stores the one-way form and clears ICKMM0. Its
    // result carries the password form as seen then, which SaveCardPassword later compares with
    // the row.
    const CardHolderLookup shown = LookUpCardHolder(db(), S("P1"), S("2468"), true, legacyEncode);
    ASSERT_TRUE(shown.found);
    EXPECT_FALSE(shown.wrongPassword);
    const db::Row rehashed = db().query(S("SELECT ICKMMH, ICKMM0, ICKWMM FROM IC_YHXX00 WHERE ICKH00 = 'P1'")).first();
    EXPECT_TRUE(rehashed.isNull(u"ICKMM0"));
    EXPECT_TRUE(rehashed.str(u"ICKMMH").startsWith(S("pbkdf2$")));
    EXPECT_FALSE(rehashed.str(u"ICKMMH").contains(S("2468")));
    // No legacy encoder is passed, so the match can come from the one-way form alone.
    EXPECT_TRUE(CardPasswordMatches(db(), S("P1"), S("2468"), {}));

    ASSERT_TRUE(SaveCardPassword(db(), shown, S("P1"), S("1357")).done);
    const QString stored = db().queryValue(S("SELECT ICKMMH FROM IC_YHXX00 WHERE ICKH00 = 'P1'")).toString();
    EXPECT_FALSE(stored.contains(S("1357")));
    EXPECT_TRUE(CardPasswordMatches(db(), S("P1"), S("1357"), {}));
    EXPECT_FALSE(CardPasswordMatches(db(), S("P1"), S("2468"), {}));

    // The form shown is stale now: the save refuses rather than overwrite the newer password.
    EXPECT_EQ(SaveCardPassword(db(), shown, S("P1"), QString()).message, S("就诊卡口令已被修改,请重新查询!"));
    // A new lookup with the current password picks up the current form, and the save refused just
    // before now goes through.
    const CardHolderLookup fresh = LookUpCardHolder(db(), S("P1"), S("1357"), true, {});
    // An empty password is a valid choice: ICKWMM becomes Y, and afterwards the empty text
    // matches.
    ASSERT_TRUE(SaveCardPassword(db(), fresh, S("P1"), QString()).done);
    EXPECT_EQ(db().queryValue(S("SELECT ICKWMM FROM IC_YHXX00 WHERE ICKH00 = 'P1'")).toString(), S("Y"));
    EXPECT_TRUE(CardPasswordMatches(db(), S("P1"), QString(), {}));

    // A stored text the legacy form never wrote: whatever is typed, it is a wrong password.
    card(S("P2"), "1", 1);
    exec(S("UPDATE IC_YHXX00 SET ICKMM0 = '2468' WHERE ICKH00 = 'P2'"));
    // The three texts encode to "L:8642", "L:2468" and "L:", none of which equals the stored
    // "2468". Typing the stored text itself must not open the card either.
    for (const char* typed : {"2468", "8642", ""})
        EXPECT_TRUE(LookUpCardHolder(db(), S("P2"), S(typed), true, legacyEncode).wrongPassword) << typed;
}

// Follows a staff card from the form check through the employee search to the save. The one form
// object is reused and changed step by step, so later steps depend on the fields set by earlier
// ones.
TEST_F(CardLifeTest, StaffCardChecksAndSave)
{
    exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BRID00, XB0000) VALUES (501, 'G501', '张三', 1, '男'), "
           "(502, 'G502', '李四', 2, '男')"));
    StaffCardForm f;
    f.staffId = 501;
    f.patientId = 1;
    f.name = S("张三");
    f.sex = S("男");
    f.recordNo = S("A001");
    f.feeClass = S("自费");
    f.accountClass = S("门诊预交金");
    // The number is checked before the limit: 50.001 has a third decimal and is refused as no
    // valid amount although it exceeds 50. The limit of 50 binds transfers only, so 0 passes
    // without a transfer, 49.99 fails with one and exactly 50 passes.
    struct Check {
        const char *deposit;
        bool transfer;
        const char* text;
    } checks[] = {{"abc", false, "您所输入的预交金额不是有效的数值,请重新输入!"},
                  {"50.001", true, "您所输入的预交金额不是有效的数值,请重新输入!"},
                  {"-1", false, "您所输入的预交金额应该是大于零的数值,请重新输入!"},
                  {"49.99", true, "银行卡或转账金额不能低于系统参数设置的最低限额 50元,请重新输入!"},
                  {"0", false, ""},
                  {"50", true, ""}};
    for (const Check& c : checks) {
        f.deposit = S(c.deposit);
        f.transfer = c.transfer;
        EXPECT_EQ(CheckStaffCard(f, *Money::parse(u"50")).text, S(c.text)) << c.deposit;
    }
    // The form's case number was not set above and reads "0" after the checks.
    EXPECT_EQ(f.caseNo, S("0"));
    // The patient row's own YGBH00 does not hide the employee's number.
    exec(S("UPDATE BM_BRXXB0 SET YGBH00 = 77 WHERE BRID00 = 1"));
    const db::ResultSet found = FindEmployee(db(), S("G501"), QString(), QString());
    ASSERT_EQ(found.size(), 1u);
    // The employee's number is read from YGBH01, because the patient row brings a YGBH00 of its
    // own, set to 77 above.
    EXPECT_EQ(found.first().integer(u"YGBH01"), 501);
    EXPECT_EQ(found.first().integer(u"BRID00"), 1);

    card(S("S1"), "1", 2);
    card(S("S2"), "0");
    // The check loop left a transfer of 50 in the form; both fields are reset so that the save
    // starts without a deposit.
    f.transfer = false;
    f.deposit = S("0");
    f.cardNo = S("S1");
    EXPECT_EQ(SaveStaffCard(db(), f, Clerk).message, S("该卡为非法卡或不是空白卡！"));
    f.cardNo = S("S2");
    const CardProcOutcome ok = SaveStaffCard(db(), f, Clerk);
    ASSERT_TRUE(ok.done) << ok.message.toStdString();
    EXPECT_EQ(state(S("S2")), S("1"));
    EXPECT_EQ(db().queryValue(S("SELECT YGBH00 FROM IC_YHXX00 WHERE ICKH00 = 'S2'")).toInt(), 501);
    EXPECT_EQ(journal(S("S2")), QStringList{S("1/0.00")});
    // S3 is blank and would be accepted, so the refusal comes from employee 501 already owning S2.
    card(S("S3"), "0");
    f.cardNo = S("S3");
    EXPECT_EQ(SaveStaffCard(db(), f, Clerk).message, S("该员工已拥有对应的就诊卡!"));
    // Employee 502 is linked to patient 2, while the form still describes patient 1.
    f.staffId = 502;
    EXPECT_EQ(SaveStaffCard(db(), f, Clerk).message, S("系统查找不到该员工对应的病人信息!"));
}

// The record-book fee: a balance that cannot pay is refused before anything is charged; a paying
// balance is charged once.
TEST_F(CardLifeTest, TheRecordBookFeeIsChargedOnceFromABalanceThatCoversIt)
{
    account(1, "0");
    account(2, "5");
    // The balance is 0 and the fee 3, so nothing is charged. This refusal is reported through the
    // box caption, the empty patient id through the box text.
    RecordBookFeeOutcome none = ChargeRecordBookFee(db(), S("1"), S("A001"), Clerk);
    EXPECT_FALSE(none.charged);
    EXPECT_EQ(none.boxCaption, S("余额不足"));
    EXPECT_EQ(ChargeRecordBookFee(db(), QString(), S("A001"), Clerk).boxText, S("系统未找到该病人对应的ID号！"));
    // 5 - 3 = 2 is left, which no longer covers a second fee, so the repeat below is refused and
    // the balance stays at 2.
    const RecordBookFeeOutcome paid = ChargeRecordBookFee(db(), S("2"), S("A002"), Clerk);
    ASSERT_TRUE(paid.charged) << paid.message.toStdString();
    EXPECT_EQ(balance(2), *Money::parse(u"2"));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE BRID00 = 2")).toInt(), 1);
    const RecordBookFeeOutcome shortOf = ChargeRecordBookFee(db(), S("2"), S("A002"), Clerk);
    EXPECT_FALSE(shortOf.charged);
    EXPECT_EQ(shortOf.message, S("操作失败,该病人的预交金账户余额不够,请先补交足够的预交金后再进行本操作!"));
    EXPECT_EQ(balance(2), *Money::parse(u"2"));
    // Record A001 belongs to patient 1. The balance of 2 would be too low as well, so this message
    // shows that the record number is checked before the balance.
    EXPECT_EQ(ChargeRecordBookFee(db(), S("2"), S("A001"), Clerk).message, S("病历号与病人不符,请重新输入!"));
}

// Hand-outs: overlapping ranges are refused; the balances follow received - given + taken back.
TEST_F(CardLifeTest, TheHandOutLedgerRefusesOverlapsAndBalancesAsAFormula)
{
    exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00) VALUES (7, '7', '收费员'), (8, '8', '保管员')"));
    ASSERT_TRUE(SaveIssueBatch(db(), {0, 7, S("0001"), S("0050"), S("50")}, 8).done);
    // Sets a fixed hand-out date, so the expected balances do not depend on the day the test runs.
    exec(S("UPDATE BM_ICLYQK SET ICFFRQ = '20260302'"));
    // Both ends of a range belong to it: sharing just 0050 or just 0001 is already an overlap,
    // while 0051 directly after 0050 is accepted.
    struct Range {
        const char *first, *last;
        const char* refusal;
    } ranges[] = {{"0050", "0060", "该号段与已领用的号段(0001-0050)重叠,请重新输入!"},
                  {"0000", "0001", "该号段与已领用的号段(0001-0050)重叠,请重新输入!"},
                  {"0060", "0051", "终止号不能小于起始号!"},
                  {"0051", "0060", ""}};
    for (const Range& r : ranges)
        EXPECT_EQ(SaveIssueBatch(db(), {0, 7, S(r.first), S(r.last), S("10")}, 8).message, S(r.refusal)) << r.first;

    // Day 2: three cards out, one change taking a card back; day 3: ten more received.
    const auto row = [&](const char* code, const char* date) {
        // Writes a journal row for employee 7 directly, with the next free YWID00, because the
        // ledger counts by date and the date has to be chosen here. Code 1 counts as a card given,
        // C as one taken back.
        exec(S("INSERT INTO IC_YWLS00 (YWID00, ICKH00, YWCZ00, FSJE00, YGBH00, CZRQ00, CZSJ00) "
               "VALUES ((SELECT COALESCE(MAX(YWID00),0)+1 FROM IC_YWLS00), 'X', :c, 0, 7, :d, '10:00:00')"),
             {{S("c"), S(code)}, {S("d"), S(date)}});
    };
    row("1", "20260302");
    row("1", "20260302");
    row("1", "20260302");
    row("C", "20260302");
    exec(S("UPDATE BM_ICLYQK SET ICFFRQ = '20260303' WHERE ICQSH0 = '0051'"));
    const db::ResultSet ledger = QueryIssues(db(), S("20260301"), S("20260331"), QString(), QString());
    ASSERT_EQ(ledger.size(), 2u);
    EXPECT_EQ(ledger.first().str(u"SYRXM0"), S("收费员"));
    EXPECT_EQ(ledger.first().str(u"CZYXM0"), S("保管员"));
    // Each row satisfies before - given + back + received = after: 0 - 3 + 1 + 60 = 58 for the
    // month, 48 - 0 + 0 + 10 = 58 for the third, and 0 - 3 + 1 + 50 = 48 up to the second.
    struct Period {
        const char *from, *to;
        qint64 before, given, back, received, after;
    } periods[] = {{"20260301", "20260331", 0, 3, 1, 60, 58},
                   {"20260303", "20260303", 48, 0, 0, 10, 58},
                   {"20260301", "20260302", 0, 3, 1, 50, 48}};
    for (const Period& p : periods) {
        const db::Row b = IssueBalance(db(), 7, S("收费员"), S(p.from), S(p.to));
        EXPECT_EQ(b.integer(u"SQYE00"), p.before) << p.from;
        EXPECT_EQ(b.integer(u"BQFS00"), p.given) << p.from;
        EXPECT_EQ(b.integer(u"BQTC00"), p.back) << p.from;
        EXPECT_EQ(b.integer(u"BQLICK"), p.received) << p.from;
        EXPECT_EQ(b.integer(u"BQYE00"), p.after) << p.from;
    }
}

// A day's opening balance follows from every earlier day, whichever periods were asked before:
// a fresh ledger asked for one day first, then for the month, then for the day again.
TEST_F(CardLifeTest, TheOpeningBalanceFollowsFromEveryEarlierDayWhateverWasAskedBefore)
{
    exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00) VALUES (7, '7', '收费员'), (8, '8', '保管员')"));
    ASSERT_TRUE(SaveIssueBatch(db(), {0, 7, S("0001"), S("0050"), S("50")}, 8).done);
    ASSERT_TRUE(SaveIssueBatch(db(), {0, 7, S("0051"), S("0060"), S("10")}, 8).done);
    exec(S("UPDATE BM_ICLYQK SET ICFFRQ = '20260302' WHERE ICQSH0 = '0001'"));
    exec(S("UPDATE BM_ICLYQK SET ICFFRQ = '20260303' WHERE ICQSH0 = '0051'"));
    for (const char* code : {"1", "1", "1", "C"})
        exec(S("INSERT INTO IC_YWLS00 (YWID00, ICKH00, YWCZ00, FSJE00, YGBH00, CZRQ00, CZSJ00) "
               "VALUES ((SELECT COALESCE(MAX(YWID00),0)+1 FROM IC_YWLS00), 'X', :c, 0, 7, '20260302', '10:00:00')"),
             {{S("c"), S(code)}});
    // The opening of the third is 50 - 3 + 1 = 48 both before and after the month is asked. The
    // fourth has no movements, so it opens and closes at 58; the second has no earlier day and
    // opens at 0.
    struct Ask {
        const char *from, *to;
        qint64 before, after;
    } asks[] = {{"20260303", "20260303", 48, 58}, {"20260301", "20260331", 0, 58}, {"20260303", "20260303", 48, 58},
                {"20260304", "20260304", 58, 58}, {"20260302", "20260302", 0, 48}};
    for (const Ask& a : asks) {
        // The result is dropped on purpose: the query stands for what the user asked before, and
        // it must not shift the balance read next.
        QueryIssues(db(), S(a.from), S(a.to), QString(), QString());
        const db::Row b = IssueBalance(db(), 7, S("收费员"), S(a.from), S(a.to));
        EXPECT_EQ(b.integer(u"SQYE00"), a.before) << a.from << "-" << a.to;
        EXPECT_EQ(b.integer(u"BQYE00"), a.after) << a.from << "-" << a.to;
    }
}

// State 9 has no name of its own and is shown as another kind of card. The kind NOKIND gives an
// empty kind name, but the card must still be listed and not drop out for lack of a matching kind.
TEST_F(CardLifeTest, CardDetailsNameEveryStateAndKeepCardsOfUnknownKinds)
{
    card(S("D0"), "0");
    card(S("D9"), "9", 1);
    exec(S("UPDATE IC_YHXX00 SET KLDH00 = 'NOKIND' WHERE ICKH00 = 'D9'"));
    const db::ResultSet all = QueryCardDetails(db(), QString());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.first().str(u"ZTMC00"), S("空白卡"));
    EXPECT_EQ(all[1].str(u"ZTMC00"), S("其它卡"));
    EXPECT_TRUE(all[1].str(u"KLWBMC").isEmpty());
    EXPECT_TRUE(QueryCardDetails(db(), S("nothing")).empty());
}

// The reissue search lists patients without a valid or lost card, with empty card columns.
TEST_F(CardLifeTest, SearchesFollowTheModesFilters)
{
    card(S("K1"), "1", 1);
    card(S("K2"), "2", 2);
    // The mode decides which states are found: restoring takes the lost K2 alone, voiding takes
    // the valid K1 and the lost K2.
    EXPECT_EQ(SearchCards(db(), CardOperationModeOf(S("就诊卡恢复")), {}).size(), 1u);
    EXPECT_EQ(SearchCards(db(), CardOperationModeOf(S("就诊卡作废")), {}).size(), 2u);
    CardSearchFields byRecord;
    // A00 is the common start of A001 and A002, so the record number matches both patients; the
    // loss mode then leaves just the valid K1.
    byRecord.recordNo = S("A00");
    EXPECT_EQ(SearchCards(db(), CardOperationModeOf(S("就诊卡挂失")), byRecord).size(), 1u);
    // With K2 void, patient 2 holds neither a valid nor a lost card and becomes the one reissue
    // candidate. The card number stays empty, although the void card still has a row.
    exec(S("UPDATE IC_YHXX00 SET ZT0000 = '3' WHERE ICKH00 = 'K2'"));
    const db::ResultSet reissue = SearchCards(db(), CardOperationModeOf(S("就诊卡补卡")), {});
    ASSERT_EQ(reissue.size(), 1u);
    EXPECT_EQ(reissue.first().integer(u"BRID00"), 2);
    EXPECT_TRUE(reissue.first().str(u"ICKH00").isEmpty());
    EXPECT_EQ(CardOperationModeOf(S("就诊卡补卡")).caption, S("病人补购卡登记"));
}

} // namespace
