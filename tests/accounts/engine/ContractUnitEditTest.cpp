// The units and account patients as their dialogs save them: every refusal in the procedure's
// words, a patient in one unit at most, typed values kept as values.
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

} // namespace
} // namespace his
