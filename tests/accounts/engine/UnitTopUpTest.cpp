// The contracted-unit top-up: every ticked member booked in one save with a receipt of his own, a
// refusal for one leaving the others booked, a failure booking nobody, the balance void, and the
// second person.
#include "accounts/engine/UnitTopUp.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "support/EngineFixtures.h"
#include "support/FailingInserts.h"

#include <gtest/gtest.h>

namespace his::accounts {
namespace {

// The parse result is dereferenced unchecked, so only well-formed amounts may be passed; a leading
// minus is accepted, as the debit cases use it.
Money topUpYuan(const char* t) { return *Money::parse(QString::fromUtf8(t)); }

TEST(UnitTopUpBirthYear, AYearIsBlankOrAWholeNumberAndEachBoundHasItsOwnText)
{
    struct Case {
        const char* text;
        bool toYear;
        const char* refusal;
    };
    // Blank means no bound and blanks around a year are ignored, while a letter or a decimal point
    // is refused. The two refusals differ only in the closing exclamation mark, which the upper
    // bound has and the lower one lacks.
    const Case cases[] = {{"", false, ""},         {" 1980 ", true, ""},          {"1980", false, ""},
                          {"19a0", false, "请输入合法年份"}, {"19a0", true, "请输入合法年份!"}, {"19.5", false, "请输入合法年份"}};
    for (const Case& c : cases)
        EXPECT_EQ(BirthYearRefusal(S(c.text), c.toYear), S(c.refusal)) << c.text << (c.toYear ? " to" : " from");
}

// Seeds one unit with three members whose transfer balances are 120, 0 and 60. The member at zero
// is there for the debit that must be refused and for the void that must pass him over.
class UnitTopUpTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // These parameters live outside the database, so the seeding below does not touch them;
        // they are set before each test so that no test depends on what ran earlier.
        session::chargeParameters.numberBooks.autoReceiptNo = S("1");
        session::chargeParameters.numberBooks.paramYjjpj0 = S("N");
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00) VALUES (1, '门诊预交金', '1')"));
        db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('SF_YJJPJ0', 'N')"));
        // The second unit is marked N, and TopUpUnits must leave it out: the listing test expects
        // one unit.
        db().exec(S("INSERT INTO BM_TYDWB0 (DWID00, DWBH00, DWMC00, SFYX00) VALUES (1, 'TY01', '岚舟港务集团', 'Y'), "
                    "(2, 'TY02', '岚舟纺织厂', 'N')"));
        const struct {
            qint64 id;
            const char* name;
            const char* birth;
            const char* balance;
        } members[] = {{901, "林海生", "19720301", "120"}, {902, "苏雅琴", "19800612", "0"}, {903, "方志远", "19650917", "60"}};
        for (const auto& m : members) {
            // All three are men of unit 1, which is why the filter for women finds nobody.
            db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, TYDWID, TYDWMC) VALUES (:id, :bl, :xm, '男', :cs, 1, "
                        "'岚舟港务集团')"),
                      {{S("id"), m.id}, {S("bl"), S("BL%1").arg(m.id)}, {S("xm"), S(m.name)}, {S("cs"), S(m.birth)}});
            // The card number is 66 followed by the patient id, so 901 holds card 66901.
            db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES (:card, :id, '1')"),
                      {{S("card"), S("66%1").arg(m.id)}, {S("id"), m.id}});
            // The opening balance goes into both ZZYE00 and ZYE000 with the cash part XJYE00 at 0,
            // which keeps the total equal to cash plus transfer.
            db().exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00, TYJE00, BJJE00) "
                        "VALUES (:id, 1, :zz, 0, :zz, 0, '0', 0, 0)"),
                      {{S("id"), m.id}, {S("zz"), topUpYuan(m.balance)}});
        }
        // Two books of operator 1001: top-ups draw on type 7 and debits on type 2. PJDQH0 is the
        // next number to give out, so the first top-up receives 0000041 itself.
        db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) VALUES "
                    "(1, '1001', 'Y', '7', '0000041', '0000001', '0000999'), (2, '1001', 'Y', '2', '0000008', '0000001', '0000999')"));
        save.commit();
    }
    // Each entry carries the transfer balance as it stood when read. Tests that book more than
    // once call this again before each run, so the list does not go stale.
    std::vector<TopUpMember> all()
    {
        std::vector<TopUpMember> out;
        for (const db::Row& r : UnitMembers(db(), {1, {}, {}, {}, S("全部"), {}, S("2026"), true}))
            out.push_back({r.integer(u"BRID00"), r.str(u"BRXM00"), r.str(u"DWMC00"), r.money(u"ZZYE00")});
        return out;
    }
    // Reads the transfer part of account class 1 only, not the account total ZYE000.
    Money balance(qint64 id)
    {
        return db().queryValue(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = 1"), {{S("id"), id}}).toMoney();
    }
    // The operator number must match PJSYR0 of the seeded receipt books.
    TopUpContext ctx{1001, S("王收费"), false, false};
};

TEST_F(UnitTopUpTest, TheMembersOfOneUnitAreListedByTheFilters)
{
    EXPECT_EQ(TopUpUnits(db()).size(), 1u);
    EXPECT_EQ(TopUpUnits(db())[0].itemText(), S("(TY01)岚舟港务集团"));
    // The birth years are 1972, 1980 and 1965. The range 1970 to 1980 finds two of them, so the
    // upper year counts as inside although that birthday falls in June.
    EXPECT_EQ(UnitMembers(db(), {1, S("1970"), S("1980"), {}, S("全部"), {}, S("2026"), false}).size(), 2);
    EXPECT_EQ(UnitMembers(db(), {1, S("1970"), {}, {}, S("全部"), {}, S("2026"), false}).size(), 3) << "one bound alone: no filter";
    EXPECT_EQ(UnitMembers(db(), {1, {}, {}, S("66902"), S("全部"), {}, S("2026"), false}).size(), 1);
    // The quote is part of the card number looked for; read as SQL, the condition would match
    // members instead of none.
    EXPECT_EQ(UnitMembers(db(), {1, {}, {}, S("66902' OR '1'='1"), S("全部"), {}, S("2026"), false}).size(), 0);
    EXPECT_EQ(UnitMembers(db(), {1, {}, {}, {}, S("女"), {}, S("2026"), false}).size(), 0);
}

// Three members topped up by 50.00: each balance 50.00 more, three transfer rows whose receipt
// numbers follow each other from the operator's book.
TEST_F(UnitTopUpTest, ThreeMembersToppedUpGetGaplessReceipts)
{
    const TopUpRun run = TopUpMembers(db(), all(), S("50"), ctx);
    ASSERT_EQ(run.bookings.size(), 3u);
    QStringList receipts;
    for (const MemberBooking& b : run.bookings) {
        EXPECT_TRUE(b.booked) << b.message.toStdString();
        receipts << b.receipt;
    }
    // The numbers are compared in the order of the bookings, so this checks both that none is
    // skipped and that members are served in list order.
    EXPECT_EQ(receipts, (QStringList{S("0000041"), S("0000042"), S("0000043")}));
    EXPECT_EQ(balance(901), topUpYuan("170"));
    EXPECT_EQ(balance(902), topUpYuan("50"));
    EXPECT_EQ(balance(903), topUpYuan("110"));
    // Counting on method, amount and unit name together shows that each of the three rows is a
    // transfer of exactly 50 with the unit as payer.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE ZFFSMC = '转账' AND JFJE00 = 50 AND ZPDWMC = '岚舟港务集团'"))
                  .toInt(),
              3);
    EXPECT_EQ(UnitMembers(db(), {1, {}, {}, S("66901"), S("全部"), {}, S("2026"), false})[0].money(u"JFJE00"), topUpYuan("50"));
    EXPECT_FALSE(db().inSave());
}

// A debit of 50.00 refused for the member who has nothing: the others are booked and every
// outcome is listed.
TEST_F(UnitTopUpTest, ARefusalForOneMemberLeavesTheOthersBooked)
{
    // 120 - 50 = 70 and 60 - 50 = 10 can be booked; 0 - 50 would go below zero and is refused. The
    // refused member keeps his place in the list, with a message that starts with his name.
    const TopUpRun run = TopUpMembers(db(), all(), S("-50"), ctx);
    ASSERT_EQ(run.bookings.size(), 3u);
    EXPECT_TRUE(run.bookings[0].booked);
    EXPECT_FALSE(run.bookings[1].booked);
    EXPECT_TRUE(run.bookings[1].message.startsWith(S("苏雅琴"))) << run.bookings[1].message.toStdString();
    EXPECT_TRUE(run.bookings[2].booked);
    EXPECT_EQ(run.bookings[0].receipt, S("0000008")) << "a debit takes its slip from the type 2 book";
    // 0000009 follows 0000008 directly: the refused member between the two used up no slip number.
    EXPECT_EQ(run.bookings[2].receipt, S("0000009"));
    EXPECT_EQ(balance(901), topUpYuan("70"));
    EXPECT_EQ(balance(902), Money());
    EXPECT_EQ(balance(903), topUpYuan("10"));
}

TEST_F(UnitTopUpTest, NothingIsBookedForARefusedAmount)
{
    // Text that is no number and amounts with a third decimal get the same refusal as zero; 50.005
    // is not rounded to 50.01 or 50.00. The last case is a valid amount refused only because the
    // restricted operator may enter negative ones alone.
    const struct {
        const char* amount;
        bool restricted;
        const char* refusal;
    } cases[] = {{"0", false, "充值额不能为零！"},      {"abc", false, "充值额不能为零！"}, {"50.005", false, "充值额不能为零！"},
                 {"0.001", false, "充值额不能为零！"}, {"10", true, "充值额只能为负数！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        TopUpContext restricted = ctx;
        restricted.restricted = c.restricted;
        const TopUpRun run = TopUpMembers(db(), all(), S(c.amount), restricted);
        EXPECT_EQ(run.refusal, S(c.refusal));
        EXPECT_TRUE(run.bookings.empty());
    }
    // An empty list has its own refusal, tried with an amount that would otherwise pass.
    EXPECT_EQ(TopUpMembers(db(), {}, S("10"), ctx).refusal, S("请选中要充值的病人！"));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0")).toInt(), 0);
}

// The database failing at the third member: nobody is booked, so the retry books each member once.
TEST_F(UnitTopUpTest, AFailurePartWayBooksNobodyAndTheRetryBooksEachOnce)
{
    // The order matters. The first round leaves member 902 with 50, so the debit of 10 can be
    // booked for all three in the second; starting from his opening 0 it would be refused.
    for (const char* amount : {"50", "-10"}) {
        SCOPED_TRACE(amount);
        // Taken anew in each round, since the second starts from 170, 50 and 110.
        const Money before[] = {balance(901), balance(902), balance(903)};
        const int rows = db().queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0")).toInt();
        {
            // Only the insert for 903, the last in the list, fails, so 901 and 902 have already
            // been worked on when the error comes. The block ends the forced failure before the
            // retry.
            test::FailingInserts failing("SF_BRJFB0", "INSERT", "NEW.BRID00 = 903");
            EXPECT_THROW(TopUpMembers(db(), all(), S(amount), ctx), db::DbError);
        }
        // The exception must also have closed the save; the retry needs the connection free.
        EXPECT_FALSE(db().inSave());
        EXPECT_EQ(balance(901), before[0]);
        EXPECT_EQ(balance(902), before[1]);
        EXPECT_EQ(balance(903), before[2]);
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0")).toInt(), rows);
        const TopUpRun retry = TopUpMembers(db(), all(), S(amount), ctx);
        ASSERT_EQ(retry.bookings.size(), 3u);
        const Money moved = topUpYuan(amount);
        EXPECT_EQ(balance(901), before[0] + moved);
        EXPECT_EQ(balance(903), before[2] + moved);
    }
}

// The void brings every positive balance to 0.00 and passes over the rest.
TEST_F(UnitTopUpTest, TheVoidClearsPositiveBalancesOnly)
{
    const TopUpRun run = VoidMemberBalances(db(), all(), ctx);
    // Member 902 with balance 0 gets no entry at all, not even a refusal, so two bookings come
    // back for three members.
    ASSERT_EQ(run.bookings.size(), 2u);
    for (const MemberBooking& b : run.bookings)
        EXPECT_TRUE(b.booked) << b.message.toStdString();
    for (const qint64 id : {901, 902, 903})
        EXPECT_EQ(balance(id), Money());
    // A void is written as a negative amount: -120 and -60 make -180.
    EXPECT_EQ(db().queryValue(S("SELECT SUM(JFJE00) FROM SF_BRJFB0")).toMoney(), -topUpYuan("180"));
}

// A member whose cash went below zero keeps his debt covered: only what the account holds in all
// is voided, from the transfer.
TEST_F(UnitTopUpTest, TheVoidLeavesACashDebtCovered)
{
    struct Case {
        const char *cash, *transfer, *voided;
    };
    // The voided amount is cash plus transfer, at most the transfer and at least 0. So -30 + 100
    // gives 70, -100 + 100 gives 0, -130 + 100 is negative and gives 0, and 25 + 100 = 125 is
    // capped at 100.
    for (const Case& c : {Case{"-30", "100", "70"}, Case{"-100", "100", "0"}, Case{"-130", "100", "0"}, Case{"25", "100", "100"}}) {
        SCOPED_TRACE(c.cash);
        {
            db::SaveScope save(db());
            // Each round starts without bookings, because the sum at its end must show this
            // round's void alone.
            db().exec(S("DELETE FROM SF_BRJFB0"));
            db().exec(S("UPDATE SF_BRZHXX SET XJYE00 = :xj, ZZYE00 = :zz, ZYE000 = :zy WHERE BRID00 = 901"),
                      {{S("xj"), topUpYuan(c.cash)}, {S("zz"), topUpYuan(c.transfer)}, {S("zy"), topUpYuan(c.cash) + topUpYuan(c.transfer)}});
            save.commit();
        }
        // The void is limited to member 901; the 60 of member 903 would otherwise be voided as
        // well and spoil the count and the sum.
        std::vector<TopUpMember> one;
        for (const TopUpMember& m : all())
            if (m.patientId == 901)
                one.push_back(m);
        const TopUpRun run = VoidMemberBalances(db(), one, ctx);
        // With nothing to void the run returns no booking, so the first entry may be looked at
        // only when an amount is expected.
        const bool voided = topUpYuan(c.voided) > Money();
        ASSERT_EQ(run.bookings.size(), voided ? 1u : 0u);
        if (voided) {
            EXPECT_TRUE(run.bookings[0].booked) << run.bookings[0].message.toStdString();
        }
        // In the first case 100 - 70 = 30 stays on the transfer side, just what the cash debt of
        // 30 needs.
        EXPECT_EQ(balance(901), topUpYuan(c.transfer) - topUpYuan(c.voided));
        EXPECT_EQ(db().queryValue(S("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0")).toMoney(), -topUpYuan(c.voided));
    }
}

// The second person: his badge in any case, never the operator, his password, and module 416A.
TEST_F(UnitTopUpTest, TheVerifierIsRefusedAsTheTableSays)
{
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00) VALUES (1001, 'SF01', '王收费'), (2001, 'CW01', '李会计'), "
                    "(2002, 'SF02', '赵收费')"));
        db().exec(S("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, BZ0000) VALUES ('4', '416A', '冲销', '1')"));
        db().exec(S("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', 'CW', '416A')"));
        // The operator 1001 is put in the group that holds module 416A, so his own badge is
        // refused for being his and not for a missing right. 2002 is in a group without the
        // module.
        db().exec(S("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (2001, 'CW'), (2002, 'SF'), (1001, 'CW')"));
        save.commit();
    }
    const struct {
        const char* name;
        const char* badge;
        // What the password check returns: a staff number, or a negative value on failure. It must
        // equal the number of the badge's owner, so CW01 answered with 2002 is refused just like
        // -4.
        int verified;
        bool confirmed;
        const char* error;
    } cases[] = {
        {"blank", "  ", 2001, false, "请输入用户名（胸卡号）！"},
        {"unknown", "XX99", 2001, false, "胸卡号错误，请重新输入"},
        {"own badge in lower case", "sf01", 1001, false, "验证人不能是本人！"},
        {"wrong password", "CW01", -4, false, "密码错误!"},
        {"another's number", "CW01", 2002, false, "密码错误!"},
        {"no right", "SF02", 2002, false, "身份核对错误，请确认是否有权限冲销"},
        {"lower case badge", "cw01", 2001, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback ignores the badge and password and hands back the number of the case, so no
        // real login takes part.
        const VerifierEntry e =
            ConfirmTopUpVerifier(db(), S(c.badge), S("pw"), 1001, S("4"), [&](const QString&, const QString&) { return c.verified; });
        EXPECT_EQ(e.confirmed, c.confirmed);
        EXPECT_EQ(e.error, S(c.error));
    }
}

TEST_F(UnitTopUpTest, MembersMoveInAndOut)
{
    // Both calls take a member out of the unit's list, which leaves only 903. Adding 902 and 901
    // again brings the count back to 3, so neither call may destroy the patient himself.
    DeleteUnitMembers(db(), {901});
    RemoveUnitMembers(db(), {902});
    EXPECT_EQ(UnitMembers(db(), {1, {}, {}, {}, S("全部"), {}, S("2026"), false}).size(), 1);
    AddUnitMember(db(), 902, 1, S("岚舟港务集团"));
    AddUnitMember(db(), 901, 1, S("岚舟港务集团"));
    EXPECT_EQ(UnitMembers(db(), {1, {}, {}, {}, S("全部"), {}, S("2026"), false}).size(), 3);
}

// One member's transfers of a year, found by card or, without one, by name.
TEST_F(UnitTopUpTest, OneMembersTopUpsOfAYearAreListed)
{
    const std::vector<TopUpMember> members = all();
    const std::vector<TopUpMember> lin{members[0]};
    // The bookings and the card number below are meant for 901, so the test stops if the list ever
    // starts with somebody else.
    ASSERT_EQ(lin[0].patientId, 901);
    ASSERT_TRUE(TopUpMembers(db(), lin, S("50"), ctx).bookings[0].booked);
    ASSERT_TRUE(TopUpMembers(db(), lin, S("20"), ctx).bookings[0].booked);
    // The year comes from the database server's clock rather than this machine's, which may differ
    // around New Year.
    const QString year = db().serverNow().toString(S("yyyy"));

    const MemberTopUpDetail byCard = MemberTopUps(db(), year, S("66901"), {});
    EXPECT_TRUE(byCard.error.isEmpty());
    ASSERT_EQ(byCard.rows.size(), 2);
    // The two amounts are added up so that the check does not depend on the order of the rows.
    EXPECT_EQ(byCard.rows[0].money(u"JFJE00") + byCard.rows[1].money(u"JFJE00"), topUpYuan("70"));
    EXPECT_EQ(byCard.rows[0].str(u"BRXM00"), S("林海生"));
    EXPECT_EQ(MemberTopUps(db(), year, {}, S("林海生")).rows.size(), 2);
    EXPECT_EQ(MemberTopUps(db(), QString::number(year.toInt() - 1), S("66901"), {}).rows.size(), 0);
    // A known member without top-ups gives an empty list and no error; an unknown name or card, as
    // in the cases below, gives an error.
    const MemberTopUpDetail nothingBooked = MemberTopUps(db(), year, {}, S("苏雅琴"));
    EXPECT_TRUE(nothingBooked.error.isEmpty());
    EXPECT_EQ(nothingBooked.rows.size(), 0);

    // Blanks count as nothing entered and get the prompt to enter something, while an entry that
    // finds nobody gets the other text.
    const struct {
        const char* card;
        const char* name;
        const char* error;
    } refused[] = {{"", "", "请输入卡号或姓名!"},
                   {" ", " ", "请输入卡号或姓名!"},
                   {"66999", "", "请输入卡号或姓名不正确!"},
                   {"66901' OR '1'='1", "", "请输入卡号或姓名不正确!"},
                   {"", "无此人", "请输入卡号或姓名不正确!"}};
    for (const auto& r : refused)
        EXPECT_EQ(MemberTopUps(db(), year, S(r.card), S(r.name)).error, S(r.error)) << r.card << "/" << r.name;
}

} // namespace
} // namespace his::accounts
