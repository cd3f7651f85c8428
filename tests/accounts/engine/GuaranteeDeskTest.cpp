// The guarantee and arrears windows' rules: the registration's checks in order, the approver's
// stored password forms, the lists and the cancel.
#include "accounts/engine/GuaranteeDesk.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::accounts {
namespace {

// Stand-ins for the stored forms: what matters here is which form is compared.
const PasswordForms Forms{[](qint64 id, const QString& pw) { return S("H%1:").arg(id) + pw; },
                          [](const QString& pw) { return S("L:") + pw; }};

// Each test starts from one patient with an account at zero and four approvers, and changes one
// thing at a time in the valid guarantee that entry() builds. RegisterGrant, ListGrants and
// CancelGrant then work on the same database, so what one call writes the next one sees.
class GuaranteeDeskTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // The seed rows are written under one save, which the commit at the end of the method
        // keeps.
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y')"));
        db().exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00) VALUES (1, '门诊预交金', '1')"));
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, MRN000, BRXM00, BRXB00, FBBH00, TYDWMC) "
                    "VALUES (801, 'BL801', 'MR801', '周担保', '女', 1, '华南电力公司')"));
        // Both cards belong to patient 801 and differ only in ZT0000, so when C802 finds nothing
        // the cause is the card's state and not a missing patient.
        db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C801', 801, '1'), ('C802', 801, '4')"));
        // YXQFJE starts at 0, so what allowed() returns later comes from the registrations alone.
        db().exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00) VALUES (801, 1, 0, 0, 0, 0, '0')"));
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00) VALUES (2001, 'DB01', '李主任'), (2002, 'DB02', '钱主任'), "
                    "(2003, 'DB03', '孙主任'), (2004, 'QF01', '赵科长')"));
        // 2001 holds the hash, 2002 only the older form, 2003 neither; 2004 approves arrears.
        db().exec(S("INSERT INTO ZY_DBQXB0 (YGBH00, BZ0000, DBKLHX, DBKL00) VALUES (2001, '1', 'H2001:abc', NULL), "
                    "(2002, '1', NULL, 'L:xyz'), (2003, '1', NULL, NULL), (2004, '2', 'H2004:qf', NULL)"));
        save.commit();
    }
    // Picks the approver from the list of the given kind, so an id of the other kind is not found:
    // 2004 is reached only through Arrears.
    GrantApprover approver(GrantKind kind, qint64 id)
    {
        for (const GrantApprover& a : GrantApprovers(db(), kind))
            if (a.id == id)
                return a;
        // ADD_FAILURE marks the test failed but lets it run on; the fatal ASSERT macros can't be
        // used in a function that returns a value.
        ADD_FAILURE() << "no approver " << id;
        return {};
    }
    GrantEntry entry()
    {
        GrantEntry e;
        e.patient = FindGrantPatient(db(), S("C801"));
        e.approver = approver(GrantKind::Guarantee, 2001);
        e.password = S("abc");
        e.amountText = S("200");
        e.endDate = QDate(2026, 12, 19);
        e.endTime = QTime(9, 30, 0);
        return e;
    }
    Money allowed() { return db().queryValue(S("SELECT YXQFJE FROM SF_BRZHXX WHERE BRID00 = 801")).toMoney(); }
};

TEST_F(GuaranteeDeskTest, ThePatientIsFoundByAValidCardOnly)
{
    const auto p = FindGrantPatient(db(), S("C801"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->recordNo, S("BL801"));
    EXPECT_EQ(p->unit, S("华南电力公司"));
    EXPECT_FALSE(FindGrantPatient(db(), S("C802")));
    // Only 2004 carries BZ0000 '2'; the other three carry '1', so a list that ignored the kind
    // would have four entries.
    EXPECT_EQ(GrantApprovers(db(), GrantKind::Arrears).size(), 1u);
}

// Each check in its order, with its words and the control it focuses; nothing is written.
TEST_F(GuaranteeDeskTest, TheRegistrationChecksInOrder)
{
    // Each change spoils one field of a valid entry. The changes are std::function because some
    // lambdas capture the fixture to call approver(). Among the amounts, 200.001 and 0.0050 have
    // more than two decimals, and 1000000000000.00 is one cent above 999999999999.99.
    const struct {
        std::function<void(GrantEntry&)> change;
        const char* caption;
        const char* message;
        const char* focus;
    } cases[] = {
        {[](GrantEntry& e) { e.patient.reset(); }, "提示", "请先输入病人信息！", "edICKH00"},
        {[](GrantEntry& e) { e.approver.reset(); }, "提示", "请先输入姓    名信息！", "edZWXM00"},
        {[](GrantEntry& e) { e.password = S("abd"); }, "提示", "口令不正确！", "edDBKL00"},
        {[this](GrantEntry& e) { e.approver = approver(GrantKind::Guarantee, 2002); }, "提示", "口令不正确！", "edDBKL00"},
        {[this](GrantEntry& e) {
             e.approver = approver(GrantKind::Guarantee, 2003);
             // Approver 2003 has neither form stored, so an empty password must not pass as equal
             // to the missing value.
             e.password.clear();
         },
         "提示", "口令不正确！", "edDBKL00"},
        {[](GrantEntry& e) { e.amountText = S("  "); }, "提示", "请输入金额!", "edDBJE00"},
        {[](GrantEntry& e) { e.amountText = S("2x"); }, "提示", "请输入正确的担保金额!", "edDBJE00"},
        {[](GrantEntry& e) { e.amountText = S("200.001"); }, "提示", "请输入正确的担保金额!", "edDBJE00"},
        {[](GrantEntry& e) { e.amountText = S("0.0050"); }, "提示", "请输入正确的担保金额!", "edDBJE00"},
        {[](GrantEntry& e) { e.amountText = S("1000000000000.00"); }, "提示", "请输入正确的担保金额!", "edDBJE00"},
        {[](GrantEntry& e) { e.amountText = S("-0.01"); }, "提示", "金额不能为负的,请重新输入金额!", "edDBJE00"},
        {[](GrantEntry& e) {
             e.endDate = QDate(2026, 12, 14);
             // One second before the 9:30:00 that the next test accepts as an end time on the same
             // day.
             e.endTime = QTime(9, 29, 59);
         },
         "输入非法", "请重新输入截止时间,系统要求截止时间不能小于当前时间!", "edEndDate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh entry for each case keeps the change of one case from hiding the check of the
        // next.
        GrantEntry e = entry();
        c.change(e);
        const GrantOutcome out = RegisterGrant(db(), GrantKind::Guarantee, e, Forms, 1001, S("王收费"));
        EXPECT_FALSE(out.registered);
        EXPECT_EQ(out.caption, S(c.caption));
        EXPECT_EQ(out.message, S(c.message));
        EXPECT_EQ(out.focus, S(c.focus));
    }
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRDB00")).toInt(), 0);
}

// The older form is encoded and compared; an end exactly now and an amount of 0 are accepted.
TEST_F(GuaranteeDeskTest, RegisteredRowsBecomeTheArrearsAllowed)
{
    GrantEntry e = entry();
    e.approver = approver(GrantKind::Guarantee, 2002);
    // 2002 has no hash, so the older form decides: xyz becomes L:xyz, which is what is stored. The
    // abc of entry() would give L:abc and be refused.
    e.password = S("xyz");
    e.endDate = QDate(2026, 12, 14);
    e.endTime = QTime(9, 30, 0);
    EXPECT_TRUE(RegisterGrant(db(), GrantKind::Guarantee, e, Forms, 1001, S("王收费")).registered);
    GrantEntry zero = entry();
    zero.amountText = S("0");
    EXPECT_TRUE(RegisterGrant(db(), GrantKind::Guarantee, zero, Forms, 1001, S("王收费")).registered);
    // 200 + 0 = 200: the second registration adds a row but leaves the sum as it was.
    EXPECT_EQ(allowed(), *Money::parse(u"200"));
    // An arrears approver is no guarantee approver: the procedure refuses, nothing stays.
    GrantEntry wrongKind = entry();
    wrongKind.approver = approver(GrantKind::Arrears, 2004);
    // The password is right for 2004 (H2004:qf), so the refusal comes from the approver's kind and
    // arrives in formMessage, not in message.
    wrongKind.password = S("qf");
    const GrantOutcome refused = RegisterGrant(db(), GrantKind::Guarantee, wrongKind, Forms, 1001, S("王收费"));
    EXPECT_FALSE(refused.registered);
    EXPECT_EQ(refused.formMessage, S("该审核人没有审批权限!"));
    EXPECT_FALSE(db().inSave());

    const db::ResultSet listed = ListGrants(db(), GrantKind::Guarantee, {true, S("C801"), QString()});
    // The 200 and the 0 are listed; the refused entry is not.
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].str(u"YGXM00"), S("钱主任"));
    // Spaces after the record number don't keep it from matching.
    EXPECT_EQ(ListGrants(db(), GrantKind::Guarantee, {true, QString(), S("BL801  ")}).size(), 2);
    EXPECT_TRUE(ListGrants(db(), GrantKind::Arrears, {true, QString(), QString()}).empty());
    EXPECT_TRUE(ListGrants(db(), GrantKind::Guarantee, {true, S("C802"), QString()}).empty());
}

// The approver is a second person: the operator approving his own guarantee is refused, as are
// guarantees that would carry the arrears allowed past what the column holds; nothing stays.
TEST_F(GuaranteeDeskTest, TheOperatorIsNoApproverAndTheArrearsStayWithinTheColumn)
{
    // Operator 2001 is also the approver in entry(), and the password is correct, so nothing but
    // the identity of the two can cause the refusal.
    const GrantOutcome own = RegisterGrant(db(), GrantKind::Guarantee, entry(), Forms, 2001, S("李主任"));
    EXPECT_FALSE(own.registered);
    EXPECT_EQ(own.formMessage, S("审核人不能是当前操作员本人!"));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRDB00")).toInt(), 0);

    // The cases build on each other, so their order matters. After 999999999999.98, adding 0.02
    // would make 1000000000000.00 and is refused; 0.01 brings the sum to 999999999999.99, and a
    // further 0.01 is refused.
    const struct {
        const char* amount;
        bool registered;
    } cases[] = {{"999999999999.98", true}, {"0.02", false}, {"0.01", true}, {"0.01", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        GrantEntry e = entry();
        e.amountText = S(c.amount);
        const GrantOutcome out = RegisterGrant(db(), GrantKind::Guarantee, e, Forms, 1001, S("王收费"));
        EXPECT_EQ(out.registered, c.registered);
        EXPECT_EQ(out.formMessage, c.registered ? QString() : S("金额溢出."));
        EXPECT_FALSE(db().inSave());
    }
    EXPECT_EQ(allowed(), *Money::parse(u"999999999999.99"));
    // Two of the four amounts were accepted, and the refused ones left no row behind.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRDB00")).toInt(), 2);
}

// Cancel: asked first; No leaves the row; a cancelled row is refused with the list's words.
TEST_F(GuaranteeDeskTest, CancelAsksAndRefusesAnInvalidRow)
{
    ASSERT_TRUE(RegisterGrant(db(), GrantKind::Guarantee, entry(), Forms, 1001, S("王收费")).registered);
    db::Row row = ListGrants(db(), GrantKind::Guarantee, {true, {}, {}})[0];
    // The answer is set before the call, because CancelGrant asks while it runs.
    ask.answer(Answer::No);
    EXPECT_FALSE(CancelGrant(db(), ask, GrantKind::Guarantee, row, 1001, S("王收费")).cancelled);
    EXPECT_EQ(allowed(), *Money::parse(u"200"));
    // The same row can be used again, since No changed nothing.
    ask.answer(Answer::Yes);
    EXPECT_TRUE(CancelGrant(db(), ask, GrantKind::Guarantee, row, 1001, S("王收费")).cancelled);
    EXPECT_EQ(ask.last().text, S("确定取消该病人的担保的金额设置吗?"));
    // Cancelling takes the 200 back out of the sum.
    EXPECT_EQ(allowed(), Money());
    // The row is read again, now with false as the first filter value, to get it in its cancelled
    // state.
    row = ListGrants(db(), GrantKind::Guarantee, {false, {}, {}})[0];
    ask.answer(Answer::Ok);
    EXPECT_FALSE(CancelGrant(db(), ask, GrantKind::Guarantee, row, 1001, S("王收费")).cancelled);
    EXPECT_EQ(ask.last().text, S("您所选择的设置担保的记录已失效！"));
}

} // namespace
} // namespace his::accounts
