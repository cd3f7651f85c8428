// The units and account patients as their dialogs save them: every refusal in the procedure's
// words, a patient in one unit at most, typed values kept as values.
#include "accounts/engine/ContractUnits.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his {
namespace {

class ContractUnitEditTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y'), (4, '记账', 'Y')"));
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) VALUES (951, 'B951', '钟立', '男', 1)"));
        save.commit();
    }
    QString unit(const char* flag, qint64 id, const char* number, const char* name)
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_TYDWB0_EDIT00"));
        p.set(S("AD_DWID00"), id);
        p.set(S("AS_DWBH00"), S(number));
        p.set(S("AS_DWMC00"), S(name));
        p.set(S("AS_DWQC00"), S(name));
        p.set(S("AS_DWZL00"), S("事业"));
        p.set(S("AS_DWBXBH"), S("X01"));
        p.set(S("AS_DWQYRQ"), S("20261214"));
        p.set(S("AS_CZBZ00"), S(flag));
        p.execProc();
        const QString refusal = p.str(S("AS_YHMSG0"));
        if (refusal.isEmpty())
            save.commit();
        return refusal;
    }
    QString patient(const char* flag, qint64 account, qint64 patientId, qint64 unitId, const char* accountNo, const char* name)
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_JZBRB0_EDIT00"));
        p.set(S("AD_JZBRID"), account);
        p.set(S("AD_BRID00"), patientId);
        p.set(S("AS_BRBLH0"), S("0"));
        p.set(S("AS_MRN000"), S("0"));
        p.set(S("AS_BRGFZH"), S(accountNo));
        p.set(S("AS_KSRQ00"), S("20261201"));
        p.set(S("AS_JSRQ00"), S("20271231"));
        p.set(S("AD_JZSX00"), *Money::parse(u"5000"));
        p.set(S("AS_BRXM00"), S(name));
        p.set(S("AS_BRXB00"), S("女"));
        p.set(S("AS_FBMC00"), S("记账"));
        p.set(S("AD_TYDWID"), unitId);
        p.set(S("AS_BRLX00"), S("初诊"));
        p.set(S("AD_CZY000"), 1001);
        p.set(S("AS_CZYXM0"), S("王收费"));
        p.set(S("AS_CZBZ00"), S(flag));
        p.execProc();
        const QString refusal = p.str(S("AS_YHMSG0"));
        if (refusal.isEmpty())
            save.commit();
        return refusal;
    }
    qint64 unitId(const char* number)
    {
        return db().queryValue(S("SELECT DWID00 FROM BM_TYDWB0 WHERE DWBH00 = :bh"), {{S("bh"), S(number)}}).toInt();
    }
};

TEST_F(ContractUnitEditTest, UnitsAreAddedChangedAndStopped)
{
    EXPECT_EQ(unit("1", 0, "TY01", "岚舟港务集团"), QString());
    EXPECT_EQ(unit("1", 0, "TY01", "另一家"), S("单位编号[TY01]已存在!"));
    const qint64 id = unitId("TY01");
    EXPECT_EQ(unit("2", id, "TY01", "岚舟港务集团有限公司"), QString());
    EXPECT_EQ(db().queryValue(S("SELECT DWMC00 FROM BM_TYDWB0 WHERE DWID00 = :id"), {{S("id"), id}}).toString(), S("岚舟港务集团有限公司"));
    EXPECT_EQ(unit("3", id, "TY01", "x"), QString());
    EXPECT_EQ(db().queryValue(S("SELECT SFYX00 FROM BM_TYDWB0 WHERE DWID00 = :id"), {{S("id"), id}}).toString(), S("N"));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM VW_BM_TYDWB0")).toInt(), 0) << "a stopped unit is offered nowhere";
    EXPECT_EQ(unit("2", 999, "TY09", "无"), S("系统找不到该特约单位!"));
}

// A typed-in patient is created with the unit; a patient of another unit is refused; the patient
// type "初诊" is kept; a delete ends the account and frees the patient.
TEST_F(ContractUnitEditTest, AccountPatientsBelongToOneUnit)
{
    ASSERT_EQ(unit("1", 0, "TY01", "岚舟港务集团"), QString());
    ASSERT_EQ(unit("1", 0, "TY02", "岚舟纺织厂"), QString());
    const qint64 first = unitId("TY01"), second = unitId("TY02");
    EXPECT_EQ(patient("1", 0, 0, first, "GF001", "新病人"), QString());
    const db::Row created = db().query(S("SELECT * FROM VW_BM_JZBRXX WHERE BRGFZH = 'GF001'"))[0];
    EXPECT_EQ(created.str(u"BRXM00"), S("新病人"));
    EXPECT_EQ(created.str(u"TYDWMC"), S("岚舟港务集团"));
    EXPECT_EQ(created.str(u"BRLX00"), S("初诊"));
    EXPECT_EQ(created.str(u"FBMC00"), S("记账"));
    EXPECT_EQ(patient("1", 0, 951, first, "GF001", "钟立"), S("记账号[GF001]已存在!"));
    EXPECT_EQ(patient("1", 0, 951, first, "GF002", "钟立"), QString());
    EXPECT_EQ(patient("1", 0, 951, second, "GF003", "钟立"), S("该病人已拥有对应的特约单位!特约单位名称: 岚舟港务集团"));
    const qint64 account = db().queryValue(S("SELECT JZBRID FROM BM_JZBRB0 WHERE BRID00 = 951")).toInt();
    EXPECT_EQ(patient("3", account, 951, first, "GF002", "钟立"), QString());
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM VW_BM_JZBRXX WHERE SFYX00 = 'Y'")).toInt(), 1);
    EXPECT_TRUE(db().queryValue(S("SELECT TYDWID FROM BM_BRXXB0 WHERE BRID00 = 951")).isNull());
}

// The account-patient dialog's chained lists: a fee class gives its insurance classes, and the
// patient classes follow the fee class or, after an insurance-class change, the insurance class.
TEST_F(ContractUnitEditTest, FeeAndInsuranceClassesChainThePatientClasses)
{
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, PXH000) VALUES "
                    "('41', 4, '单位记账', '41', 1), ('42', 4, '单位统筹', '42', 2), ('11', 1, '普通自费', '11', 1)"));
        // Patient classes of centre 41 under fee class 4, and one under fee class 1 on the same centre.
        db().exec(S("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC) VALUES "
                    "('41', '01', 4, '在职职工'), ('41', '02', 4, '退休职工'), ('41', '09', 1, '自费挂靠'), ('42', '01', 4, '统筹人员')"));
        save.commit();
    }
    using accounts::AccountPatientClasses;
    using accounts::InsuranceClassesOfFeeClass;
    EXPECT_EQ(InsuranceClassesOfFeeClass(db(), S("记账")), (QStringList{S("单位记账"), S("单位统筹")}));
    EXPECT_EQ(InsuranceClassesOfFeeClass(db(), S("自费")), (QStringList{S("普通自费")}));
    EXPECT_TRUE(InsuranceClassesOfFeeClass(db(), S("记账' OR '1'='1")).isEmpty());
    EXPECT_EQ(AccountPatientClasses(db(), S("记账"), S("单位记账"), true), (QStringList{S("在职职工"), S("退休职工")}));
    EXPECT_EQ(AccountPatientClasses(db(), S("记账"), S("单位统筹"), true), (QStringList{S("统筹人员")}));
    // Tied to the insurance class, every fee class's patient classes of its centre come along.
    EXPECT_EQ(AccountPatientClasses(db(), S("记账"), S("单位记账"), false).size(), 3);
    EXPECT_TRUE(AccountPatientClasses(db(), S("自费"), S("普通自费"), true).isEmpty());
}

} // namespace
} // namespace his
