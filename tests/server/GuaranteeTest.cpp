// Guarantees and allowed arrears: the account's arrears allowed is always the sum of its valid
// rows (and its own limit), kept in the same save as the rows, also when stations act at once.
#include "support/EngineFixtures.h"
#include "support/Stations.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "server/tables/Accounts.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace his;
using namespace his::tables;

namespace {

constexpr qint64 GuaranteedPatient = 701;

Money yuanOf(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

// SP_SF_BRDB00_REG000 in a save of its own: its refusal, empty when registered.
QString registerOn(db::Connection& c, const char* kind, Money amount, qint64 approver = 2001, const char* end = "20261219")
{
    db::SaveScope save(c);
    db::StoredProc p(c, S("SP_SF_BRDB00_REG000"));
    p.set(S("AD_YGBH00"), approver);
    p.set(S("AD_JFLBID"), 1);
    p.set(S("AD_BRID00"), GuaranteedPatient);
    p.set(S("AD_DBJE00"), amount);
    p.set(S("AD_CZY000"), 1001);
    p.set(S("AS_CZYXM0"), S("王收费"));
    p.set(S("AS_SSLB00"), S(kind));
    p.set(S("AS_DBYY00"), S("住院押金未到"));
    p.set(S("AS_DBJSRQ"), S(end));
    p.set(S("AS_DBJSSJ"), S("09:30:00"));
    p.execProc();
    const QString refusal = p.str(S("AS_YHMSG0")).trimmed();
    if (refusal.isEmpty())
        save.commit();
    return refusal;
}

QString cancelOn(db::Connection& c, qint64 id, const char* kind = "1")
{
    db::SaveScope save(c);
    db::StoredProc p(c, S("SP_SF_BRDB00_CANCEL"));
    p.set(S("AD_BRDBID"), id);
    p.set(S("AS_SSLB00"), S(kind));
    p.set(S("AD_CZY000"), 1001);
    p.set(S("AS_CZYXM0"), S("王收费"));
    p.execProc();
    const QString refusal = p.str(S("AS_YHMSG0")).trimmed();
    if (refusal.isEmpty())
        save.commit();
    return refusal;
}

class Guarantee : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00) VALUES (701, 'BL701', '陈保', '男')"));
        db().exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00, TYJE00, BJJE00) "
                    "VALUES (701, 1, 0, 0, 0, 0, '0', 0, 0)"));
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00) VALUES (2001, 'DB01', '李主任'), (2002, 'QF01', '赵科长')"));
        db().exec(S("INSERT INTO ZY_DBQXB0 (YGBH00, BZ0000, DBKLHX) VALUES (2001, '1', 'X'), (2002, '2', 'Y')"));
        save.commit();
    }
    Money allowed() { return db().queryValue(S("SELECT YXQFJE FROM SF_BRZHXX WHERE BRID00 = 701")).toMoney(); }
    qint64 lastRow() { return db().queryValue(S("SELECT MAX(BRDBID) FROM SF_BRDB00")).toInt(); }
};

// Two stations registering 100.00 each at once: both rows count.
TEST_F(Guarantee, TwoStationsRegisteringAtOnceAddUp)
{
    EXPECT_EQ(test::runStations(2, [](db::Connection& c, int) { EXPECT_EQ(registerOn(c, "1", yuanOf("100")), QString()); }), 0);
    EXPECT_EQ(allowed(), yuanOf("200"));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRDB00 WHERE SFYX00 = 'Y'")).toInt(), 2);
}

// A cancelled row leaves the sum once; cancelled again, also by two stations at once, it is refused.
TEST_F(Guarantee, ACancelledRowIsNeverCancelledAgain)
{
    ASSERT_EQ(registerOn(db(), "1", yuanOf("200")), QString());
    const qint64 first = lastRow();
    ASSERT_EQ(registerOn(db(), "2", yuanOf("50"), 2002), QString());
    EXPECT_EQ(allowed(), yuanOf("250"));
    EXPECT_EQ(cancelOn(db(), first, "2"), S("系统找不到该担保欠费记录!")) << "the arrears list cannot cancel a guarantee";
    std::atomic<int> done{0}, refused{0};
    EXPECT_EQ(test::runStations(2, [&](db::Connection& c, int) { (cancelOn(c, first).isEmpty() ? done : refused)++; }), 0);
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(cancelOn(db(), first), S("该担保欠费记录已失效,不能重复取消!"));
    EXPECT_EQ(allowed(), yuanOf("50"));
    EXPECT_EQ(db().queryValue(S("SELECT JSRXM0 FROM VW_SF_BRDB00 WHERE BRDBID = :id"), {{S("id"), first}}).toString(), S("王收费"));
}

// Rows ending before today leave the sum at the listing's refresh; one ending today stays.
TEST_F(Guarantee, ExpiredRowsLeaveTheArrears)
{
    ASSERT_EQ(registerOn(db(), "1", yuanOf("100"), 2001, "20261213"), QString());
    ASSERT_EQ(registerOn(db(), "1", yuanOf("30"), 2001, "20261214"), QString());
    EXPECT_EQ(allowed(), yuanOf("130"));
    {
        db::SaveScope save(db());
        db::StoredProc(db(), S("SP_SF_BRDB00_CIR000")).execProc();
        save.commit();
    }
    EXPECT_EQ(allowed(), yuanOf("30"));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRDB00 WHERE SFYX00 = 'N'")).toInt(), 1);
}

// The account's own limit (the insurer's, set after a settlement) and the rows add up; neither
// overwrites the other.
TEST_F(Guarantee, TheOwnLimitAndTheRowsAddUp)
{
    ASSERT_EQ(registerOn(db(), "1", yuanOf("200")), QString());
    {
        db::SaveScope save(db());
        Accounts::setArrearsAllowed(db(), GuaranteedPatient, yuanOf("1205.5"));
        save.commit();
    }
    EXPECT_EQ(allowed(), yuanOf("1405.5"));
    ASSERT_EQ(cancelOn(db(), lastRow()), QString());
    EXPECT_EQ(allowed(), yuanOf("1205.5"));
}

// Who may approve which kind, and amounts: refused with nothing written; 0 is accepted.
TEST_F(Guarantee, RegistrationRefusals)
{
    const struct {
        const char* kind;
        const char* amount;
        qint64 approver;
        const char* refusal;
    } cases[] = {
        {"2", "10", 2001, "该审核人没有审批权限!"},
        {"1", "10", 2002, "该审核人没有审批权限!"},
        {"1", "-0.01", 2001, "金额不能为负的,请重新输入金额!"},
        {"3", "10", 2001, "担保类别[3]不正确!"},
        {"1", "0", 2001, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        EXPECT_EQ(registerOn(db(), c.kind, yuanOf(c.amount), c.approver), S(c.refusal));
    }
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRDB00")).toInt(), 1);
    EXPECT_EQ(allowed(), Money());
}

} // namespace
