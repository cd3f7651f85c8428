/*
 * Runs the saving of a registration and the F4 path against a test database and reads back the
 * rows they leave. Three entry points are covered: SaveRegistration, which writes one registration
 * or refuses it with a message; CheckRegistration, which tests and tidies the clerk's entry
 * beforehand; and ConfirmRegistration, which runs check, saves, payment and printing through a
 * desk object. The fixture seeds patients, fees, a slip book and a number table, and its entry and
 * state builders match those rows, so a test changes only what it is about. Messages and questions
 * are answered from scripted answers queued before the call.
 */
#include "Seed.h"
#include "../../settle/engine/WalletCard.h"
#include "platform/core/Text.h"

#include "interfaces/engine/WalletPayment.h"
#include "registration/engine/RegistrationCommit.h"
#include "registration/engine/RegistrationDesk.h"
#include "support/EngineFixtures.h"

#include <QSet>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace his::registration {
namespace {

// The parse result is dereferenced unchecked, so an empty or malformed text must not reach it;
// tables that leave an amount empty read it only on the path where it is filled.
Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Two self-pay patients (one with a deposit account of 200), the fee items of 普通门诊, the record
// book's item, a stock card with a deposit, operator 7's registration-slip book and one number
// table of 张三 with 8 ordinary numbers left.
class RegistrationSaveTest : public his::test::EngineDbTest {
protected:
    // The base set-up and the dictionaries come first, then this fixture's own rows in one save,
    // then the number table. The numbers are chosen to fit together: table 500 has a quota of 10
    // with 2 used, so 8 are left, and the ordinary class costs 5.00 plus 1.00 for the record book,
    // the 6.00 that the entries and states below carry.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::seedDictionaries(db());
        db::SaveScope seed(db());
        // The items hang together by number: class 1 charges item 71, and the two XT_XTCS00 rows
        // point to 990001 for the record book and 990002 for the card deposit. Changing an item's
        // number in one row without the others breaks the fee. The slip book runs from 00100 to
        // 00199 and belongs to user '7', the operator set below.
        const char* rows[] = {
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC) VALUES (0, '现金结算'), (1, '门诊预交金')",
            "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y'), (3, '医保', 'Y')",
            "INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('0', 1, '自费')",
            "INSERT INTO BM_FPXM00 (FPXMID, XMMC00) VALUES (7, '挂号费'), (6, '材料费'), (9, '卡费')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID) VALUES (71, '普通挂号', 5, 7), (990001, '病历工本费', 1, 6), "
            "(990002, '诊疗卡押金', 10, 9)",
            "INSERT INTO BM_GHFXM0 (GHFID0, LBBH00, ZLXMID, SFYY00, YDJM00) VALUES (1, 1, 71, 'N', 'N'), (2, 1, 71, 'Y', 'N')",
            "INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('SF_BLGBFSFXMBH', '990001'), ('IC_SFDM', '990002')",
            "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00) VALUES "
            "(1, 'BL1', '张伟', '男', '19800229', 1, '0', '0', '0'), (2, 'BL2', '黄丽', '女', '19751012', 1, '0', '0', '0')",
            "INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000, ICKJE0) VALUES ('C1', 1, '1', 0), ('C2', 2, '1', 0), ('S9', NULL, '0', 10)",
            "INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE) VALUES (2, 1, 200, 200, 0, 0)",
            "INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
            "VALUES (1, '7', 'Y', '0', '00100', '00100', '00199')",
        };
        for (const char* sql : rows)
            db().exec(S(sql));
        // Committed so that the rows can also be read from other connections, which the racing
        // desks open for themselves.
        seed.commit();
        test::addTable(db(), {500, "20261214", "08:00:00", "12:00:00", 10, 2});
        context.operatorId = 7;
        context.operatorName = S("收费员");
        context.departmentId = 11;
        // A fixed day instead of the clock: it matches the day of table 500 and is the prefix
        // expected in the registration numbers.
        context.today = QDate(2026, 12, 14);
    }

    // Gives each change a save of its own and commits it at once, so that no save is still open on
    // this connection when the code under test starts one.
    void write(const QString& sql)
    {
        db::SaveScope save(db());
        db().exec(sql);
        save.commit();
    }
    // Also used for a single numeric column, such as the table's used count, not just for
    // COUNT(*).
    int count(const char* sql) { return test::count(db(), S(sql)); }
    QString text(const QString& sql, const db::Params& params = {}) { return db().queryValue(sql, params).toString(); }

    // A complete card-page entry for patient 1 that passes the F4 checks as it stands. Tests start
    // from it and spoil or change one field, so a refusal can be put down to that field.
    static RegistrationEntry cardEntry()
    {
        RegistrationEntry e;
        e.card = true;
        e.accountText = S("现金结算");
        e.accountClass = S("0");
        e.slipNo = S("00100");
        e.cardNo = S("C1");
        e.recordNo = S("BL1");
        e.name = S("张伟");
        e.sex = S("男");
        e.birthDate = QDate(1980, 2, 29);
        e.feeClass = S("自费");
        e.visitKind = S("复诊");
        e.preferential = S("否");
        e.priority = S("普通");
        // The choices the window offers for these fields. The checks refuse a priority or
        // preferential text such as "x", so a test that needs another accepted value has to add it
        // here as well as set it in the field.
        e.preferentialItems = {S("否"), S("是")};
        e.priorityItems = {S("普通"), S("优先"), S("预约")};
        e.visitKindItems = {S("初诊"), S("复诊")};
        e.feeClassItems = {S("自费"), S("医保")};
        e.className = S("普通门诊");
        e.deptName = S("内科");
        e.deptNo = S("11");
        e.doctorName = S("张三");
        e.doctorNo = S("101");
        e.total = S("6.00");
        e.recordBook = true;
        e.balance = S("0");
        return e;
    }
    // The same entry turned into a new patient on the other page. The "*" before the record number
    // marks it as a new one; the save stores it without the star, as 123.
    static RegistrationEntry otherEntry()
    {
        RegistrationEntry e = cardEntry();
        e.card = false;
        e.cardNo.clear();
        e.recordNo = S("*123");
        e.name = S("新病人");
        e.age = S("30");
        e.visitKind = S("初诊");
        return e;
    }
    // What the window would know after picking table 500: 8 numbers left, no extra numbers, 6.00
    // to pay. Pass 0 for the other page, whose patient is held in OtherPatientId instead. These
    // are the window's copies and don't follow later changes to the table in the database.
    RegistrationState cardState(qint64 patient = 1) const
    {
        RegistrationState s;
        s.CardPatientId = patient;
        s.numberTable.NumberTableId = 500;
        s.numberTable.NumbersLeft = 8;
        s.numberTable.ExtraNumbersAllowed = S("0");
        s.SelfPayAmount = yuan("6");
        return s;
    }
    // Goes straight to the save, without the F4 checks. It uses the fixture's settings and
    // context, so a test alters those members before calling it.
    RegistrationSaved save(const RegistrationEntry& e, const RegistrationState& s)
    {
        return SaveRegistration(db(), ask, settings, s, context, e);
    }

    // GoogleTest builds a new fixture object for each test, so a change to these members lasts for
    // one test only; within a table loop it stays until the next row sets it again.
    RegistrationSettings settings;
    RegistrationContext context;
};

// A card patient paid in cash: the registration, its bill with the record book's own line, the
// settlement, the cash document, the table's count and the slip number from the clerk's book.
TEST_F(RegistrationSaveTest, ACardPatientPaidInCashBooksEveryRow)
{
    const RegistrationSaved saved = save(cardEntry(), cardState());
    // Everything below looks rows up by the numbers the save returned, so there is no point in
    // going on after a refusal.
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(saved.patientId, 1);
    // Numbered by the day and a number of the day, as the twelve-character numbers the desk reads.
    EXPECT_EQ(saved.regNo.size(), 12) << saved.regNo.toStdString();
    EXPECT_TRUE(saved.regNo.startsWith(S("20261214"))) << saved.regNo.toStdString();
    const db::Params byNo{{S("no"), saved.regNo}};
    EXPECT_EQ(text(S("SELECT BRID00 || '/' || GHLB00 || '/' || GHKS00 || '/' || JZYS00 || '/' || THBZ00 || '/' || GHRQ00 "
                     "FROM SF_BRXXB0 WHERE GHH000 = :no"),
                   byNo),
              S("1/1/11/101/1/20261214"));
    // Bill lines carry no registration number of their own here; they are reached through the
    // bill, whose MZH000 holds it. Sorting by item puts the fee, 71, before the record book,
    // 990001, which the fixed indexes below depend on.
    const db::ResultSet lines = db().query(S("SELECT m.XMBH00, m.HJJE00 FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
                                             "WHERE b.MZH000 = :no ORDER BY m.XMBH00"),
                                           byNo);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].integer(u"XMBH00"), 71);
    EXPECT_EQ(lines[0].money(u"HJJE00"), yuan("5"));
    EXPECT_EQ(lines[1].integer(u"XMBH00"), 990001);
    EXPECT_EQ(lines[1].money(u"HJJE00"), yuan("1"));
    const db::Row settlement =
        db().query(S("SELECT HJJE00, ZFJE00, XJFKJE, JZJE00, TCJJZF FROM SF_JZB000 WHERE JZDH00 = :jz"), {{S("jz"), saved.settlementNo}})
            .first();
    // 5.00 and 1.00 meet in one settlement of 6.00. All of it stands in the cash column XJFKJE,
    // and the other two payment columns must be zero.
    EXPECT_EQ(settlement.money(u"HJJE00"), yuan("6"));
    EXPECT_EQ(settlement.money(u"XJFKJE"), yuan("6"));
    EXPECT_EQ(settlement.money(u"JZJE00"), Money());
    EXPECT_EQ(settlement.money(u"TCJJZF"), Money());
    // Found by the document number the save returned; its JZDH00 must lead back to the same
    // settlement, tying the payment to the bill it pays.
    const db::Row document = db().query(S("SELECT JFJE00, ZFFS00, JZDH00, JFLBID FROM SF_BRJFB0 WHERE DJH000 = :djh"),
                                        {{S("djh"), saved.paymentDocNo}})
                                 .first();
    EXPECT_EQ(document.money(u"JFJE00"), yuan("6"));
    EXPECT_EQ(document.integer(u"ZFFS00"), 1);
    EXPECT_EQ(document.integer(u"JZDH00"), saved.settlementNo);
    EXPECT_EQ(registrationCash(db(), {saved.settlementNo}), yuan("6"));
    EXPECT_EQ(count("SELECT GHYGHS FROM SF_YSGHHB WHERE GHHBID = 500"), 3);
    // The slip used is the book's current number, 00100, and the book then moves on to 00101, the
    // number for the next registration.
    EXPECT_EQ(text(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PLBH00 = '0'")), S("00100"));
    EXPECT_EQ(text(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1")), S("00101"));
}

// The deposit account pays all; a cash registration with the deposit marker lets the balance pay
// first and only the rest is cash; an account short of the amount is refused.
TEST_F(RegistrationSaveTest, TheDepositAccountAndTheCashMarker)
{
    // An empty refusal means the save is expected to succeed. The cash text is empty on the
    // refused row, where there is no settlement to read it from.
    struct Case {
        const char* name;
        const char* accountClass;
        bool cashOnly;
        const char* balance;
        const char* refusal;
        const char* depositAfter;
        const char* cash;
    };
    // With 6.00 to pay: the deposit account goes from 200 to 194; with the marker a balance of 4
    // is used up and 2 is left as cash; without it the 4 stays and all 6 is cash; and 5 in the
    // account is refused and stays 5.
    const Case cases[] = {
        {"deposit account", "1", false, "200", "", "194", "0"},
        {"cash, deposit pays first", "0", true, "4", "", "0", "2"},
        {"cash without the marker", "0", false, "4", "", "4", "6"},
        {"deposit account short", "1", false, "5", "病人预交金账户余额不足,不能挂号!", "5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each row, since a successful row has already drawn on the balance.
        // QString::arg fills both places marked %1, so the two columns stay equal.
        write(S("UPDATE SF_BRZHXX SET ZYE000 = %1, XJYE00 = %1 WHERE BRID00 = 2").arg(S(c.balance)));
        settings.cashOnly = c.cashOnly;
        RegistrationEntry e = cardEntry();
        e.accountClass = S(c.accountClass);
        e.balance = S(c.balance);
        // The entry still names patient 1, but the state carries patient 2, and it is patient 2's
        // account that moves: the id in the state decides who pays.
        const RegistrationSaved saved = save(e, cardState(2));
        EXPECT_EQ(saved.message, S(c.refusal));
        EXPECT_EQ(db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 2")).toMoney(), yuan(c.depositAfter));
        if (saved.ok) {
            EXPECT_EQ(registrationCash(db(), {saved.settlementNo}), yuan(c.cash));
        }
    }
}

// The account's open bills are settled later whatever the balance is then: a registration may
// take from the deposit account only what they leave, arrears allowed included, and a cash
// registration with the deposit marker lets the deposit pay only beyond them.
TEST_F(RegistrationSaveTest, TheDepositAccountKeepsWhatItsOpenBillsHold)
{
    struct Case {
        const char* name;
        const char* accountClass;
        bool cashOnly;
        const char* billClass;
        const char* billSettlement;
        const char* billCash;
        const char* refusal;
        const char* depositAfter;
        const char* cash;
    };
    // Balance 90.00 and 3.00 arrears allowed; the registration is 6.00.
    const Case cases[] = {
        {"open bill leaves exactly enough", "1", false, "1", "0", "87.00", "", "84", "0"},
        {"open bill leaves a fen too little", "1", false, "1", "0", "87.01", "病人预交金账户余额不足,不能挂号!", "90", ""},
        {"settled bill holds nothing", "1", false, "1", "77", "87.01", "", "84", "0"},
        {"cash bill holds nothing", "1", false, "0", "0", "87.01", "", "84", "0"},
        {"deposit pays first beyond the open bill", "0", true, "1", "0", "87.00", "", "87", "3"},
        {"open bill takes the whole balance", "0", true, "1", "0", "90.00", "", "90", "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row puts in bill 900 again, so the one from the row before has to go first, its
        // line before the bill itself.
        write(S("DELETE FROM SF_FYMX00 WHERE DJH000 = 900"));
        write(S("DELETE FROM SF_BRFY00 WHERE DJH000 = 900"));
        write(S("UPDATE SF_BRZHXX SET ZYE000 = 90, XJYE00 = 90, YXQFJE = 3 WHERE BRID00 = 2"));
        // What the bill holds is its ZFJE00, the amount the rows vary. The total of 120 and the
        // parts of 20 and 12.5 are there to show that they don't count: holding 120 would refuse
        // the first row, which has to succeed.
        write(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRID00, MZH000, HJJE00, ZFJE00, JZJE00, GFJE00) "
                "VALUES (900, %1, %2, 2, '0', 120, %3, 20, 12.5)")
                  .arg(S(c.billSettlement), S(c.billClass), S(c.billCash)));
        // The bill's one line repeats its amounts, so that bill and line agree.
        write(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMSL00, XMDJ00, HJJE00, ZFJE00, JZJE00, GFJE00) "
                "VALUES (900, 9001, 71, '普通挂号', 1, 120, 120, %1, 20, 12.5)")
                  .arg(S(c.billCash)));
        settings.cashOnly = c.cashOnly;
        RegistrationEntry e = cardEntry();
        e.accountClass = S(c.accountClass);
        e.balance = S("90");
        const RegistrationSaved saved = save(e, cardState(2));
        EXPECT_EQ(saved.message, S(c.refusal));
        EXPECT_EQ(db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 2")).toMoney(), yuan(c.depositAfter));
        if (saved.ok) {
            EXPECT_EQ(registrationCash(db(), {saved.settlementNo}), yuan(c.cash));
        }
    }
}

// A card with a wallet: what the registration took from the deposit account is paid from the
// wallet in the same save (the deposit is whole again, the card debited once, the journal row
// written, no recovery record left); a wallet that refuses leaves no registration.
TEST_F(RegistrationSaveTest, TheWalletPaysWhatTheDepositPaid)
{
    // The card counts in fen: 1000 is 10.00, and the purchase of 600 expected below is the
    // registration's 6.00.
    his::test::WalletCard card;
    card.balanceFen = 1000;
    // The library keeps pointing at this local card until it is reset, so the reset has to come
    // before the end of the test. Only EXPECT checks stand between the two, since a failing ASSERT
    // would return early and leave the pointer behind.
    interfaces::setCardLibrary(&card);
    write(S("UPDATE SF_BRZHXX SET YBSBK0 = '1' WHERE BRID00 = 2"));
    context.useWallet = true;
    RegistrationEntry e = cardEntry();
    e.accountClass = S("1");
    // One answer is queued for each save that asks; the refused save further down needs its own.
    ask.answer(Answer::Ok);
    const RegistrationSaved saved = save(e, cardState(2));
    EXPECT_TRUE(saved.ok) << saved.message.toStdString();
    // Exactly one debit. The deposit reads 200 again in the next check because the 6.00 taken by
    // the registration was put back from the wallet.
    EXPECT_EQ(card.purchases, std::vector<int>{600});
    EXPECT_EQ(db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 2 AND JFLBID = 1")).toMoney(), yuan("200"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_DZQBLS"), 1);
    EXPECT_TRUE(interfaces::WalletRecovery().records().isEmpty());

    card.refuse = 27;
    ask.answer(Answer::Ok);
    const RegistrationSaved refused = save(e, cardState(2));
    interfaces::setCardLibrary(nullptr);
    EXPECT_FALSE(refused.ok);
    // Besides failing, the result asks for the save button to stay off, which the ordinary
    // refusals don't show in these tests.
    EXPECT_TRUE(refused.keepDisabled);
    // The one registration counted is from the first, successful save, and the deposit is likewise
    // back at 200.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRXXB0"), 1);
    EXPECT_EQ(db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 2 AND JFLBID = 1")).toMoney(), yuan("200"));
}

// A new patient on the other page: made from the entries under the record number without its
// "*", and the registration is his.
TEST_F(RegistrationSaveTest, ANewPatientOnTheOtherPage)
{
    RegistrationState s = cardState(0);
    // Neither page has a patient yet, which makes the save create one.
    s.OtherPatientId = 0;
    const RegistrationSaved saved = save(otherEntry(), s);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    // The seed uses ids 1 and 2, so a higher id can only be a patient made by this save; the count
    // of three below confirms that just one was added.
    EXPECT_GT(saved.patientId, 2);
    EXPECT_EQ(text(S("SELECT BRXM00 || '/' || BRBLH0 || '/' || FBBH00 FROM BM_BRXXB0 WHERE BRID00 = :id"), {{S("id"), saved.patientId}}),
              S("新病人/123/1"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_BRXXB0"), 3);
}

// A "体检号" registration of the page being registered makes its patient a check-up person, counted
// above his earlier check-ups.
TEST_F(RegistrationSaveTest, ACheckupRegistrationRecordsTheCheckupPerson)
{
    write(S("UPDATE BM_BRXXB0 SET BRCSRQ = '19800615', BRXX00 = 'A' WHERE BRID00 = 1"));
    write(S("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, GHQXBZ, SFYX00) VALUES (3, '体检号', 0, 'Y')"));
    // The check-up class needs a fee item of its own; it shares item 71, so the total of 6.00 in
    // the entry and state still holds.
    write(S("INSERT INTO BM_GHFXM0 (GHFID0, LBBH00, ZLXMID, SFYY00, YDJM00) VALUES (3, 3, 71, 'N', 'N')"));
    RegistrationEntry e = cardEntry();
    e.className = S("体检号");
    RegistrationSaved saved = save(e, cardState());
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    // Joins five values with "/" so they can be compared in one go. The last one is 1 when the
    // check-up row points to the same GHID00 as the registration just saved, which ties the two
    // together.
    const QString row = text(S("SELECT BRXM00 || '/' || XX0000 || '/' || DWTJCS || '/' || DWID00 || '/' || "
                               "CAST(GHID00 = (SELECT GHID00 FROM SF_BRXXB0 WHERE GHH000 = :no) AS INT) FROM TJ_BRXXB0 "
                               "WHERE BRID00 = 1"),
                             {{S("no"), saved.regNo}});
    // section() counts from 0: part 1 is the 'A' copied from the patient's BRXX00, and parts 2 to
    // 4 are a first check-up, DWID00 0 and the matching registration.
    EXPECT_EQ(row.section(u'/', 1, 1), S("A"));
    EXPECT_EQ(row.section(u'/', 2, 4), S("1/0/1"));
    EXPECT_FALSE(text(S("SELECT BRNL00 FROM TJ_BRXXB0 WHERE BRID00 = 1")).isEmpty());
    // The same patient again: the highest count goes from 1 to 2.
    saved = save(e, cardState());
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(count("SELECT MAX(DWTJCS) FROM TJ_BRXXB0 WHERE BRID00 = 1"), 2);

    // Another class records no one.
    const int people = count("SELECT COUNT(*) FROM TJ_BRXXB0");
    ASSERT_TRUE(save(cardEntry(), cardState()).ok);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TJ_BRXXB0"), people);

}

// The stock card issued with a registration becomes the patient's; its deposit is billed and
// cleared on the card in the same save.
TEST_F(RegistrationSaveTest, ACardIssuedWithTheRegistrationIsBilledOnce)
{
    // The other page used for a known patient: record number BL1 goes with OtherPatientId 1 in the
    // state, so no new patient is made.
    RegistrationEntry e = otherEntry();
    e.recordNo = S("BL1");
    e.reissueShown = e.reissueTicked = true;
    e.reissueCardNo = S("S9");
    // 5.00 for the class, 1.00 for the record book and 10.00 deposit for the card make 16.00; the
    // state's amount to pay has to agree.
    e.total = S("16.00");
    RegistrationState s = cardState(0);
    s.OtherPatientId = 1;
    s.SelfPayAmount = yuan("16");
    const RegistrationSaved saved = save(e, s);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    // Card S9 was seeded with status 0, no patient and 10 on it. Afterwards it has status 1 and
    // belongs to patient 1, and the next two checks show the 10 moved from the card to a single
    // bill line.
    EXPECT_EQ(text(S("SELECT ZT0000 || '/' || BRID00 || '/' || SFDM00 FROM IC_YHXX00 WHERE ICKH00 = 'S9'")), S("1/1/0"));
    EXPECT_EQ(db().queryValue(S("SELECT ICKJE0 FROM IC_YHXX00 WHERE ICKH00 = 'S9'")).toMoney(), Money());
    EXPECT_EQ(db().queryValue(S("SELECT HJJE00 FROM SF_FYMX00 WHERE XMBH00 = 990002")).toMoney(), yuan("10"));
}

// The table's numbers: ordinary numbers left, extra numbers where allowed, appointment numbers
// for an appointment, none on a stopped table.
TEST_F(RegistrationSaveTest, TheNumberTableDecides)
{
    struct Case {
        const char* name;
        int used;
        const char* extra;
        const char* stop;
        const char* priority;
        const char* refusal;
    };
    // Extra numbers help only against a full table: 10 used of 10 passes with them, but a table
    // whose numbers are stopped refuses either way. The last row is refused although 8 ordinary
    // numbers are left, because an appointment draws on its own quota, set to 0 here.
    const Case cases[] = {
        {"numbers left", 2, "0", "0", "普通", ""},
        {"full, no extra numbers", 10, "0", "0", "普通", "您所选择的医生的挂号号表的号数已不够用!"},
        {"full, extra numbers", 10, "1", "0", "普通", ""},
        {"stopped", 2, "0", "1", "普通", "所选择的医生已停诊,不能挂号!"},
        {"numbers stopped", 2, "0", "2", "普通", "所选择的医生已停号,不能挂号!"},
        {"numbers stopped, extra numbers", 2, "1", "2", "普通", "所选择的医生已停号,不能挂号!"},
        {"appointment numbers used up", 2, "0", "0", "预约", "您所选择的医生的挂号号表的预约号数已不够用!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(S("UPDATE SF_YSGHHB SET GHYGHS = %1, SFZJGH = '%2', TZBZ00 = '%3', YYXHS0 = 0, GHYYHS = 0 WHERE GHHBID = 500")
                  .arg(c.used)
                  .arg(S(c.extra), S(c.stop)));
        RegistrationEntry e = cardEntry();
        e.priority = S(c.priority);
        // The state says 8 numbers left in each row, even for the full table, so the refusals come
        // from the table as it stands in the database and not from the window's copy.
        const RegistrationSaved saved = save(e, cardState());
        EXPECT_EQ(saved.message, S(c.refusal));
        // A saved registration takes exactly one number and a refused one takes none.
        EXPECT_EQ(count("SELECT GHYGHS FROM SF_YSGHHB WHERE GHHBID = 500"), c.used + (saved.ok ? 1 : 0));
    }
}

// A refusal at each step of the save leaves no row behind: no patient, registration, bill,
// settlement, document, receipt or count.
TEST_F(RegistrationSaveTest, AFailureAtEachStepLeavesNoRow)
{
    struct Case {
        const char* name;
        std::function<void(RegistrationEntry&, RegistrationState&)> change;
        const char* refusal;
    };
    // The row that uses up the slip book changes the database for good: 00200 lies past the book's
    // last number, 00199. It has to stay last, or later rows could be refused for the slip instead
    // of their own reason. Card C2 is refused because it already belongs to patient 2, and the
    // deposit row fails because patient 1 has no deposit account.
    const std::vector<Case> cases = {
        {"unknown fee class", [](RegistrationEntry& e, RegistrationState&) { e.feeClass = S("公费"); },
         "您所输入的费别不是有效的费别,请重新输入!"},
        {"unknown patient", [](RegistrationEntry&, RegistrationState& s) { s.CardPatientId = 99; }, "病人信息不存在,不能挂号!"},
        {"record number taken by another patient",
         [](RegistrationEntry& e, RegistrationState& s) {
             e.card = false;
             e.recordNo = S("BL2");
             s.OtherPatientId = 0;
         },
         "病历号[BL2]已被其他病人使用,请重新输入!"},
        {"card not in stock",
         [](RegistrationEntry& e, RegistrationState& s) {
             e.card = false;
             e.reissueTicked = true;
             e.reissueCardNo = S("C2");
             s.OtherPatientId = 1;
         },
         "非法卡,该卡未在数据库中登记过。请重新输入卡号!"},
        {"deposit short", [](RegistrationEntry& e, RegistrationState&) { e.accountClass = S("1"); }, "病人预交金账户余额不足,不能挂号!"},
        {"slip book used up", [this](RegistrationEntry&, RegistrationState&) {
             write(S("UPDATE BM_PJLYQK SET PJDQH0 = '00200' WHERE PJLYID = 1"));
         },
         "当前挂号单已用完,请领用新的挂号单!"},
    };
    const char* const tables[] = {"BM_BRXXB0", "SF_BRXXB0", "SF_BRFY00", "SF_FYMX00", "SF_JZB000", "SF_BRJFB0", "SF_PJSYQK"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each row and compared table by table after the refusal, so a row left
        // behind is reported with its table's name.
        std::vector<int> before;
        for (const char* t : tables)
            before.push_back(test::count(db(), S("SELECT COUNT(*) FROM ") + S(t)));
        RegistrationEntry e = cardEntry();
        RegistrationState s = cardState();
        c.change(e, s);
        const RegistrationSaved saved = save(e, s);
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(saved.message, S(c.refusal));
        for (size_t i = 0; i < std::size(tables); ++i)
            EXPECT_EQ(test::count(db(), S("SELECT COUNT(*) FROM ") + S(tables[i])), before[i]) << tables[i];
        EXPECT_EQ(count("SELECT GHYGHS FROM SF_YSGHHB WHERE GHHBID = 500"), 2);
        // Card S9 still holds its 10 and no save is left open on the connection, which would
        // otherwise reach into the next row.
        EXPECT_EQ(text(S("SELECT ICKJE0 FROM IC_YHXX00 WHERE ICKH00 = 'S9'")).toDouble(), 10.0);
        EXPECT_FALSE(db().inSave());
    }
}

// Count 3: three registrations with consecutive slip numbers, then all three valid two days longer.
TEST_F(RegistrationSaveTest, CountThreeMakesThreeRegistrationsValidTwoDaysLonger)
{
    RegistrationEntry e = cardEntry();
    QStringList numbers;
    // Does by hand what F4 does for a count of 3: one save after another, each with a fresh state,
    // so each one draws its own registration number and slip number.
    for (int i = 0; i < 3; ++i) {
        const RegistrationSaved saved = save(e, cardState());
        ASSERT_TRUE(saved.ok) << saved.message.toStdString();
        numbers << saved.regNo;
    }
    // A set drops repeats, so equal sizes mean that no number was given twice.
    EXPECT_EQ(numbers.size(), QSet<QString>(numbers.begin(), numbers.end()).size()) << "each its own number";
    // The list starts with a "0" entry, which registrationNumbers drops along with empty entries;
    // the last check of this test shows the same on "0,,12,0,13". GHYXTS then holds the 3 passed
    // here.
    ExtendValidity(db(), registrationNumbers(S("0,") + numbers.join(u',')), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRXXB0 WHERE GHYXTS = 3"), 3);
    EXPECT_EQ(count("SELECT GHYGHS FROM SF_YSGHHB WHERE GHHBID = 500"), 5);
    const db::ResultSet slips = db().query(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PLBH00 = '0' ORDER BY PJXH00"));
    ASSERT_EQ(slips.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(slips[i].str(u"PJXH00"), S("0010%1").arg(i));
    EXPECT_EQ(registrationNumbers(S("0,,12,0,13")), (QStringList{S("12"), S("13")}));
}

// Desks registering on one table at once, each on its own connection, never pass its quota and
// share the slip book without gaps.
TEST_F(RegistrationSaveTest, RacingDesksNeverPassTheQuota)
{
    // Four desks with three tries each make 12 attempts on a quota of 5, so exactly 5 are saved
    // and 7 refused, in whatever order the threads run.
    write(S("UPDATE SF_YSGHHB SET GHXHS0 = 5, GHYGHS = 0, YYXHS0 = 0 WHERE GHHBID = 500"));
    std::atomic<int> saved{0}, refused{0}, failed{0};
    std::vector<std::thread> desks;
    for (int d = 0; d < 4; ++d)
        desks.emplace_back([&, d] {
            auto conn = his::test::database().connect(S("Desk%1").arg(d));
            for (int i = 0; i < 3; ++i) {
                // An exception that leaves a thread's function ends the whole program, so it is
                // caught and counted, and the test then fails on that count instead.
                try {
                    // Each try has its own answers, as the fixture's single object would be shared
                    // between the threads.
                    his::test::ScriptedAnswers answers;
                    const RegistrationSaved r = SaveRegistration(*conn, answers, settings, cardState(), context, cardEntry());
                    (r.ok ? saved : refused)++;
                } catch (...) {
                    failed++;
                }
            }
        });
    // All threads must have ended before the counters are read and before the locals they refer to
    // go out of scope.
    for (std::thread& t : desks)
        t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(saved.load(), 5);
    EXPECT_EQ(refused.load(), 7);
    EXPECT_EQ(count("SELECT GHYGHS FROM SF_YSGHHB WHERE GHHBID = 500"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRXXB0"), 5);
    // Five registrations starting at 00100 end at 00104, so the seven refusals used up no slip
    // number.
    EXPECT_EQ(text(S("SELECT MAX(PJXH00) FROM SF_PJSYQK")), S("00104"));
}

// The slip record of a saved registration: its date, the doctor's badge, the fee texts.
TEST_F(RegistrationSaveTest, TheSlipRecordOfARegistration)
{
    RegistrationState s = cardState();
    // The fee parts are set by hand because the slip prints them separately: 5.00 for the class
    // and 1.00 surcharge, next to the 6.00 taken from the entry's total.
    s.cardFee.classFee = yuan("5");
    s.cardFee.surcharge = yuan("1");
    s.cardFee.surchargeText = S("诊查费:1.00元;");
    const RegistrationEntry e = cardEntry();
    const RegistrationSaved saved = save(e, s);
    ASSERT_TRUE(saved.ok);
    const slips::RegistrationSlipValues v = FillRegSlipValues(db(), settings, s, e, saved.regNo, S("0007"), QDate(2026, 12, 14));
    EXPECT_EQ(v.gRegSlipRegNo, saved.regNo);
    EXPECT_EQ(v.gRegSlipDate, S("2026-12-14"));
    // The badge differs from the entry's doctor number, 101, so the slip doesn't simply repeat
    // what was typed.
    EXPECT_EQ(v.gRegSlipDoctorBadgeNo, S("0101"));
    EXPECT_EQ(v.gRegSlipBirthDate, S("1980-02-29"));
    // Born on 29 February 1980, the patient has turned 46 by the slip's date, 14 December 2026.
    EXPECT_EQ(v.gRegSlipAge, S("46"));
    EXPECT_EQ(v.gRegSlipFeeText, S("6.00元"));
    EXPECT_EQ(v.gRegSlipFeeText2, S("5.00元"));
    EXPECT_EQ(v.gRegSlipOtherAmount, S("1.00"));
    EXPECT_EQ(v.gRegSlipRemark, S("诊查费:1.00元;"));
    EXPECT_EQ(v.gRegSlipOperator, S("0007"));
    EXPECT_EQ(v.gRegSlipSerialNo, S("00100"));
    // The caption describes the registration before the current one, from these Saved fields and
    // the registration number in the state.
    s.RegNo = saved.regNo;
    s.SavedPatientName = S("张伟");
    s.SavedClassName = S("普通门诊");
    s.SavedFeeText = S("6.00");
    EXPECT_EQ(RegistrationCaption(S("门诊病人特殊挂号"), s),
              S("门诊病人特殊挂号 -- [前一病人的挂号号:") + saved.regNo + S("、张伟、普通门诊、挂号费:6.00]"));
}

// F4's refusals in their order, each with its words and the field it leaves the clerk in.
TEST_F(RegistrationSaveTest, F4RefusalsAsATable)
{
    // Each row spoils one thing in an entry that would pass and names the last message shown and
    // the field to return to. The answer defaults to Ok, which closes a plain message; rows that
    // end in a question answer No.
    struct Case {
        const char* name;
        std::function<void(RegistrationEntry&, RegistrationState&)> change;
        const char* caption;
        const char* message;
        const char* focus;
        Answer answer = Answer::Ok;
    };
    const auto none = [](RegistrationEntry&, RegistrationState&) {};
    const std::vector<Case> cases = {
        {"no account", [](RegistrationEntry& e, RegistrationState&) { e.accountClass.clear(); }, "提示", "请选择病人的账户类别！",
         "edYJJZH0"},
        {"count not a number", [](RegistrationEntry& e, RegistrationState&) { e.count = S("x"); }, "提示",
         "您所输入的病人挂号次数不正确,请重新输入!", "edGHCS00"},
        {"total 0", [](RegistrationEntry& e, RegistrationState&) { e.total = S("0"); }, "提示",
         "非法操作,系统入口错误,本处只允许挂号合计费不为零的病人挂号!", "edGHLBMC"},
        {"special mode, not the record book's fee",
         [](RegistrationEntry& e, RegistrationState& s) {
             // The special mode takes only the record book's fee. The fixture leaves that fee at
             // its default here, so a total of 2 is refused.
             s.Mode = S("1");
             e.total = S("2");
         },
         "提示", "非法操作,系统入口错误,本处只允许挂号合计费为零的病人挂号!", "edGHLBMC"},
        {"no record number", [](RegistrationEntry& e, RegistrationState&) { e.recordNo = S("0"); }, "提示", "请输入病人的病历号！",
         "edBRBLH0"},
        {"no class", [](RegistrationEntry& e, RegistrationState&) { e.className.clear(); }, "提示", "请先输入挂号类别!", "edGHLBMC"},
        {"no department", [](RegistrationEntry& e, RegistrationState&) { e.deptNo.clear(); }, "提示", "请先输入挂号科室!", "edGHKSMC"},
        {"preferential", [](RegistrationEntry& e, RegistrationState&) { e.preferential = S("x"); }, "提示",
         "老年优待的内容输入不正确,请重新输入！", "edLNYD00"},
        {"priority", [](RegistrationEntry& e, RegistrationState&) { e.priority = S("x"); }, "提示",
         "优先级别的内容输入不正确,请重新输入！", "edYXJB00"},
        {"no numbers left",
         [](RegistrationEntry&, RegistrationState& s) { s.numberTable.NumbersLeft = 0; }, "提示",
         "您所选择的医生的挂号号表的号数已不够用!", "edGHCS00"},
        {"extra number declined",
         [](RegistrationEntry&, RegistrationState& s) {
             s.numberTable.NumbersLeft = 0;
             s.numberTable.ExtraNumbersAllowed = S("1");
             // Two numbers have already gone out over the quota, so the question offers the third.
             s.numberTable.NumbersOverQuota = 2;
         },
         "增加挂号确认", "限号已满，是否挂出第 (3)号加号!,是否增加?", "edGHCS00", Answer::No},
        {"insured patient, count 2",
         [](RegistrationEntry& e, RegistrationState& s) {
             e.count = S("2");
             s.InsPersonId = S("P3");
         },
         "提示", "医保病人的挂号不能是多次一起挂号,请先修改挂号次数后,再进行挂号操作!", "edGHCS00"},
        {"confirmation declined", none, "挂号确认", "确认对该病人进行挂号登记吗?", "edBRXM00", Answer::No},
        {"other page: no name",
         [](RegistrationEntry& e, RegistrationState&) {
             // Replaces the whole entry, which also switches the case to the other page; the field
             // names expected there end in "_2".
             e = otherEntry();
             e.name.clear();
         },
         "提示", "请先输入病人姓名!", "edBRXM00_2"},
        {"other page: visit kind",
         [](RegistrationEntry& e, RegistrationState&) {
             e = otherEntry();
             e.visitKind = S("x");
         },
         "提示", "是否初诊只能填写初诊或复诊！", "edSFCZ00_2"},
        {"other page: insured fee class on the other road",
         [](RegistrationEntry& e, RegistrationState&) {
             e = otherEntry();
             e.feeClass = S("医保");
         },
         "提示", "病人费别不正确,请重新输入病人的费别!", "edBRFBMC_2"},
        {"other page: age 0",
         [](RegistrationEntry& e, RegistrationState&) {
             e = otherEntry();
             e.age = S("0");
         },
         "提示", "年龄不能为零，请重新输入", "edBRLL00_2"},
        {"other page: re-issue without a card",
         [](RegistrationEntry& e, RegistrationState&) {
             e = otherEntry();
             e.reissueShown = e.reissueTicked = true;
         },
         "卡号未输入", "您所输入的数据不完整,请输入卡号!", "edICKH00_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegistrationEntry e = cardEntry();
        RegistrationState s = cardState();
        c.change(e, s);
        // New for each row, so the last message shown can't be one from the row before.
        his::test::ScriptedAnswers answers;
        answers.answer(c.answer);
        const auto stop = CheckRegistration(db(), answers, settings, s, context, e, {});
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->focus, S(c.focus));
        // Stops here if nothing was shown, since the next lines read the last message.
        ASSERT_FALSE(answers.shown().empty());
        EXPECT_EQ(answers.last().caption, S(c.caption));
        EXPECT_EQ(answers.last().text, S(c.message));
    }
}

// What passes: the checks end in the confirmation; "提前" becomes "普通", blanks their defaults,
// a "*" a new record number; the special mode takes the record book's fee alone.
TEST_F(RegistrationSaveTest, AnEntryThatPassesIsConfirmed)
{
    RegistrationEntry e = cardEntry();
    e.priority = S("提前");
    e.count.clear();
    e.preferential.clear();
    // Added to the offered choices so that "提前" counts as a valid priority; the check then turns
    // it into "普通".
    e.priorityItems << S("提前");
    his::test::ScriptedAnswers answers;
    answers.answer(Answer::Yes);
    // An empty result means nothing stopped the entry. The check also writes to the entry it is
    // given, which is how the defaults looked at below get there: count "1" and preferential "否".
    EXPECT_FALSE(CheckRegistration(db(), answers, settings, cardState(), context, e, {}));
    EXPECT_EQ(e.priority, S("普通"));
    EXPECT_EQ(e.count, S("1"));
    EXPECT_EQ(e.preferential, S("否"));

    RegistrationEntry other = otherEntry();
    other.recordNo = S("*");
    answers.answer(Answer::Yes);
    EXPECT_FALSE(CheckRegistration(db(), answers, settings, cardState(), context, other, {}));
    // The star stays in front of the number made here, so the entry still says that the patient's
    // number is new; the save is what takes it off.
    EXPECT_TRUE(other.recordNo.startsWith(u'*') && other.recordNo.size() > 1) << other.recordNo.toStdString();

    RegistrationEntry special = cardEntry();
    special.total = S("1");
    RegistrationState s = cardState();
    s.Mode = S("1");
    // With the record book's fee at 1, a total of 1 is just what the special mode accepts.
    settings.recordBookFee = yuan("1");
    answers.answer(Answer::Yes);
    EXPECT_FALSE(CheckRegistration(db(), answers, settings, s, context, special, {}));
    // Three Yes answers were queued for three checks and none is left over, so each confirmation
    // was really asked.
    EXPECT_EQ(answers.pending(), 0);
}

// The registration window's part of F4, as a log of what it was asked to show and print.
class LoggingRegistrationDesk : public RegistrationDesk {
public:
    // Agrees to every card, so the tests using this desk aren't stopped by the comparison of card
    // and patient.
    bool cardMatchesPatient(const QString&) override { return true; }
    int publicFeeAccount(const QString&, const QString&) override { return 1; }
    void showEntry(const RegistrationEntry&) override { log << S("entry"); }
    void focus(const CheckStop& stop) override { log << S("focus ") + stop.focus; }
    void showFee(bool, const PageFee& fee) override { log << S("fee ") + fee.totalText(); }
    InsuredDesk insured() override { return {}; }
    void enableSave(bool enabled) override { log << (enabled ? S("F4 on") : S("F4 off")); }
    void showForm(const QString& caption, const QString& message, const QString&) override
    {
        log << S("form ") + caption + u' ' + message;
    }
    void showDbError(const QString& caption, const QString&, const QString&) override { log << S("db error ") + caption; }
    void showSlipNumber(const QString& slipNo) override { log << S("slip no ") + slipNo; }
    void showCashChange(Money cash) override { log << S("change ") + cash.toString(2); }
    // Receives the save still open and commits it itself, so the payment and its save end together
    // at the desk. The payment is kept for the test to compare afterwards.
    void pay(const RegistrationPayment& payment, db::SaveScope& scope) override
    {
        log << S("pay %1 of %2").arg(payment.cash.toString(2), payment.total.toString(2));
        paid = payment;
        scope.commit();
    }
    void setCaption(const QString&) override { log << S("caption"); }
    void showSavedHint(const QString&, const QString& name, const QString&, const QString& fee) override
    {
        log << S("hint ") + name + u' ' + fee;
    }
    // Logs only how many slips were printed and whether they went to the port; the registration
    // numbers are collected apart, because they are different for each run's saves.
    void printSlips(const std::vector<slips::RegistrationSlipValues>& printed, bool toPort) override
    {
        log << S("slips %1%2").arg(printed.size()).arg(toPort ? S(" to port") : QString());
        for (const slips::RegistrationSlipValues& v : printed)
            slipRegNos << v.gRegSlipRegNo;
    }
    // value(0) gives an empty text for an empty list, so logging can't fail on it.
    void printFirstPageOverprint(const QStringList& fields) override { log << S("first page ") + fields.value(0); }
    void printInvoice(const QString&, qint64) override { log << S("invoice"); }
    void clearForNextPatient() override { log << S("next patient"); }

    QStringList log, slipRegNos;
    RegistrationPayment paid;
};

// F4 at the window: a check that stops it leaves no row and opens nothing beyond the check's own
// words; the entries are shown back and the clerk is left in the check's field.
TEST_F(RegistrationSaveTest, F4StopsAtACheckBeforeAnySave)
{
    struct Case {
        const char* name;
        std::function<void(RegistrationEntry&)> change;
        const char* focus;
        Answer answer = Answer::Ok;
    };
    const std::vector<Case> cases = {
        {"other page without a name",
         [](RegistrationEntry& e) {
             e = otherEntry();
             e.name.clear();
         },
         "edBRXM00_2"},
        {"count not a number", [](RegistrationEntry& e) { e.count = S("x"); }, "edGHCS00"},
        {"confirmation declined", [](RegistrationEntry&) {}, "edBRXM00", Answer::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegistrationEntry e = cardEntry();
        c.change(e);
        RegistrationState s = cardState();
        LoggingRegistrationDesk desk;
        his::test::ScriptedAnswers answers;
        answers.answer(c.answer);
        const RegistrationConfirmation done = ConfirmRegistration(db(), answers, desk, settings, s, context, e);
        ASSERT_TRUE(done.stop.has_value());
        EXPECT_FALSE(done.saved);
        // Compares the whole log, not just its end: after the entry is shown back and the focus
        // set, no fee, button change or print may follow.
        EXPECT_EQ(desk.log.join(u'|').toStdString(), (S("entry|focus ") + S(c.focus)).toStdString());
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRXXB0"), 0);
        // The table keeps the 2 used numbers it was seeded with.
        EXPECT_EQ(count("SELECT GHYGHS FROM SF_YSGHHB WHERE GHHBID = 500"), 2);
    }
}

// Two registrations at once: each its own save and slip number from the clerk's book, then the
// slips of both, the next patient, and both valid a day longer; a table that filled up behind
// the window's back refuses the second, and only the first is printed.
TEST_F(RegistrationSaveTest, F4SavesEachRegistrationThenPrintsItsSlips)
{
    struct Case {
        const char* name;
        int usedBehind;     // the table's numbers taken by other desks since the window looked
        int saved;
        QStringList log;
    };
    // One slip book for both: the second case goes on from the first's numbers.
    const Case cases[] = {
        {"two saved", 2, 2,
         {S("entry"), S("fee 5.00"), S("F4 off"), S("slip no 00101"), S("slip no 00102"), S("caption"), S("slips 2"),
          S("next patient"), S("F4 on")}},
        {"the second refused", 9, 1,
         {S("entry"), S("fee 5.00"), S("F4 off"), S("slip no 00103"),
          S("form 操作失败 您所选择的医生的挂号号表的号数已不够用!"), S("F4 on"), S("caption"), S("slips 1"),
          S("next patient"), S("F4 on")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the registrations of the case before, so the counts below are this case's alone;
        // the slip book is left as it is.
        write(S("DELETE FROM SF_BRXXB0"));
        write(S("UPDATE SF_YSGHHB SET GHYGHS = %1 WHERE GHHBID = 500").arg(c.usedBehind));
        RegistrationEntry e = cardEntry();
        e.count = S("2");
        RegistrationState s = cardState();
        RegistrationContext ctx = context;
        ctx.autoReceiptNo = true;
        LoggingRegistrationDesk desk;
        his::test::ScriptedAnswers answers;
        // One confirmation covers both registrations; the check on pending answers shows that no
        // more and no fewer were asked.
        answers.answer(Answer::Yes);
        const RegistrationConfirmation done = ConfirmRegistration(db(), answers, desk, settings, s, ctx, e);
        EXPECT_FALSE(done.stop.has_value());
        // Set as soon as one registration went through, even when the second was refused.
        EXPECT_TRUE(done.saved);
        EXPECT_FALSE(done.closeWindow);
        EXPECT_EQ(desk.log.join(u'|').toStdString(), c.log.join(u'|').toStdString());
        EXPECT_EQ(answers.pending(), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRXXB0"), c.saved);
        // The validity follows the count the clerk asked for, 2, and not the number saved: the
        // single registration of the second case gets 2 as well.
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRXXB0 WHERE GHYXTS = 2"), c.saved);
        // Slips are printed for exactly the registrations collected in the state's list, in the
        // same order.
        EXPECT_EQ(desk.slipRegNos, registrationNumbers(s.RegNoList));
        EXPECT_EQ(s.SavedFlag, S("1"));
        EXPECT_EQ(s.LastPatientName, S("张伟"));
    }
}

// The other page takes the cash through the payment-modes dialog under the last save's payment
// document; an accepted appointment is taken and the window closes.
TEST_F(RegistrationSaveTest, F4PaysOnTheOtherPageAndClosesAnAcceptedAppointment)
{
    // A copy, so that paying at registration is switched on for this test's calls without touching
    // the fixture's context.
    RegistrationContext ctx = context;
    ctx.payAtRegistration = true;
    {
        RegistrationEntry e = otherEntry();
        RegistrationState s = cardState(0);
        LoggingRegistrationDesk desk;
        his::test::ScriptedAnswers answers;
        answers.answer(Answer::Yes);
        const RegistrationConfirmation done = ConfirmRegistration(db(), answers, desk, settings, s, ctx, e);
        ASSERT_TRUE(done.saved);
        EXPECT_TRUE(done.applySpecial);
        EXPECT_TRUE(desk.log.contains(S("pay 5.00 of 5.00"))) << desk.log.join(u'|').toStdString();
        // The dialog gets the document and patient that the save wrote back into the state. The
        // state started without a patient, so an id above 0 is that of the patient just made.
        EXPECT_EQ(desk.paid.paymentDocNo, s.SelfPayDocNo);
        EXPECT_EQ(desk.paid.patientId, s.OtherPatientId);
        EXPECT_GT(desk.paid.patientId, 0);
    }
    {
        // The appointment to be accepted: an earlier registration of patient 1 with THBZ00 '0',
        // which the state points to by its id, 900. Taking it turns that mark into '2'.
        write(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00) VALUES (900, '202612140900', 1, '0')"));
        RegistrationEntry e = cardEntry();
        RegistrationState s = cardState();
        s.AppointmentRegId = 900;
        LoggingRegistrationDesk desk;
        his::test::ScriptedAnswers answers;
        answers.answer(Answer::Yes);
        const RegistrationConfirmation done = ConfirmRegistration(db(), answers, desk, settings, s, ctx, e);
        ASSERT_TRUE(done.saved);
        EXPECT_TRUE(done.closeWindow);
        // With the window about to close, the log ends at clearing for the next patient; F4 isn't
        // switched on again as it is after an ordinary save.
        EXPECT_EQ(desk.log.last(), S("next patient"));
        EXPECT_EQ(text(S("SELECT THBZ00 FROM SF_BRXXB0 WHERE GHID00 = 900")), S("2"));
    }
}

} // namespace
} // namespace his::registration
