#include "platform/core/Text.h"

#include "cards/engine/PatientEditor.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::cards {
namespace {

// Two self-pay patients (张伟 with a valid card, 黄丽), an insured one of 市医保, and 黄丽 in
// hospital.
class PatientEditorTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope s(db());
        for (const char* sql :
             {"INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y'), (3, '医保', 'Y')",
              "INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('1', 3, '市医保')",
              "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00) VALUES "
              "(1, 'BL1', '张伟', '男', '19800229', 1, '0', '0', '0'), (2, 'BL2', '黄丽', '女', '19751012', 1, '0', '0', '0'), "
              "(3, 'BL3', '陈明', '男', '19900101', 3, '1', 'P3', 'K3')",
              "INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C1', 1, '1')",
              "INSERT INTO ZY_BRXXB0 (ZYID00, BRID00, RYRQ00) VALUES (1, 2, '20261201')"})
            db().exec(S(sql));
        s.commit();
    }
    static PatientEditForm form(qint64 id, const char* name, const char* record)
    {
        PatientEditForm f;
        f.patientId = id;
        f.name = S(name);
        f.sex = S("男");
        f.recordNo = S(record);
        f.feeClass = S("自费");
        f.visitKind = S("复诊");
        f.birthDate = QDate(1980, 2, 29);
        return f;
    }
    PatientSaveOutcome save(const PatientEditForm& f, PatientSaveHooks hooks = {})
    {
        return SavePatientRecord(db(), ask, f, 0, f.name, QString(), 7, S("收费员"), false, hooks);
    }
    QString value(const char* sql) { return db().queryValue(S(sql)).toString(); }
};

// Blank insurance fields and certificate kind are saved as their defaults; the operator's name
// goes with the record; the citizen data of the valid card go out after the commit.
TEST_F(PatientEditorTest, BlanksAreSavedAsTheirDefaultsAndTheCitizenDataFollow)
{
    QString uploaded;
    PatientSaveHooks hooks;
    hooks.submitCitizenInfo = [&](const QString& card) { uploaded = card; };
    PatientEditForm f = form(1, " 张伟 ", "BL1");
    f.phone = S("555'1");
    ASSERT_TRUE(save(f, hooks).saved);
    EXPECT_EQ(value("SELECT BRXM00 || '/' || YBKH00 || '/' || YBID00 || '/' || BRZJLX || '/' || BRGFZH || '/' || BRDH00 || '/' || "
                    "CZYXM0 FROM BM_BRXXB0 WHERE BRID00 = 1"),
              S("张伟/0/0/身份证/0/555'1/收费员"));
    EXPECT_TRUE(value("SELECT YBLB00 FROM BM_BRXXB0 WHERE BRID00 = 1").isEmpty());
    EXPECT_EQ(uploaded, S("C1"));
}

// The refusals before the procedure: a visit kind not in the list, a centre no class carries; a
// patient in hospital is saved only on Yes, and then without the citizen upload.
TEST_F(PatientEditorTest, RefusalsAndTheInpatientQuestion)
{
    PatientEditForm f = form(1, "张伟", "BL1");
    f.visitKind = S("再诊");
    ask.answer(Answer::Ok);
    EXPECT_EQ(save(f).message, S("您所选择的初复诊不是有效的名称,请重新输入!"));
    f = form(1, "张伟改", "BL1");
    f.centre = S("省医保");
    ask.answer(Answer::Ok);
    EXPECT_EQ(save(f).message, S("病人的医保中心的名称不存在!"));
    EXPECT_EQ(value("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = 1"), S("张伟"));

    bool uploaded = false;
    PatientSaveHooks hooks;
    hooks.submitCitizenInfo = [&](const QString&) { uploaded = true; };
    ask.answer(Answer::No);
    EXPECT_FALSE(save(form(2, "黄丽改", "BL2"), hooks).saved);
    EXPECT_EQ(value("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = 2"), S("黄丽"));
    ask.answer(Answer::Yes);
    EXPECT_TRUE(save(form(2, "黄丽改", "BL2"), hooks).saved);
    EXPECT_EQ(value("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = 2"), S("黄丽改"));
    EXPECT_FALSE(uploaded);

    // A record number another patient holds is refused by the procedure.
    const PatientSaveOutcome taken = save(form(1, "张伟", "BL3"));
    EXPECT_FALSE(taken.saved);
    EXPECT_EQ(taken.caption, S("操作失败"));
}

// The photo read in one editor is stored with its own patient only, and a patient who has one keeps it.
TEST_F(PatientEditorTest, ThePhotoStaysWithItsPatient)
{
    PatientEditForm f = form(1, "张伟", "BL1");
    f.photo = QByteArray("JPEG-1");
    ASSERT_TRUE(save(f).saved);
    ASSERT_TRUE(save(form(3, "陈明", "BL3")).saved);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BM_BRZPXX WHERE BRID00 = 3"), S("0"));
    f.photo = QByteArray("JPEG-2");
    ASSERT_TRUE(save(f).saved);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BM_BRZPXX WHERE BRID00 = 1"), S("1"));
    EXPECT_EQ(value("SELECT EPHOTO FROM BM_BRZPXX WHERE BRID00 = 1"), QString::fromLatin1(QByteArray("JPEG-1").toBase64()));
}

// The insurance class of a patient, the card panel's module and the account link's refusals.
TEST_F(PatientEditorTest, InsuranceInfoModuleAndAccountLinks)
{
    EXPECT_EQ(LoadPatientInsuranceInfo(db(), S("1"), S("医保")).feeClassNo, 3);
    EXPECT_EQ(LoadPatientInsuranceInfo(db(), S("1"), S("医保")).centreName, S("市医保"));
    EXPECT_EQ(LoadPatientInsuranceInfo(db(), S("9"), S("医保")).feeClassNo, 0);
    EXPECT_EQ(CentresOfFeeClass(db(), S("医保")), QStringList{S("市医保")});
    EXPECT_FALSE(HoldsCardPanelModule(db(), 0));

    const struct { qint64 linked; const char* feeClass; const char* refusal; } cases[] = {
        {0, "1", "没有有效的自费账户，请重新读卡!"},
        {1, "1", "不能将相同的两个账户进行对应，请重新读卡!"},
        {3, "3", "只能对应自费账户，请重新读卡!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkSelfPayAccount(db(), 1, c.linked, S(c.feeClass)).value_or(QString()), S(c.refusal)) << c.refusal;
    EXPECT_FALSE(LinkSelfPayAccount(db(), 1, 2, S("1")));
    EXPECT_EQ(LinkSelfPayAccount(db(), 1, 2, S("1")).value_or(QString()), S("自费账户已经对应,不能对应多个自费账户!"));
    EXPECT_EQ(LinkSelfPayAccount(db(), 3, 2, S("1")).value_or(QString()), S("一个自费帐户只能被对应一次，不能被多个帐户对应!"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM BM_BRXTB0"), S("1"));
}

// With the blacklist in use the entry is written inside the record's save: ticked adds it, unticked
// ends it; a record the procedure refuses leaves no entry.
TEST_F(PatientEditorTest, TheBlacklistEntryIsSavedWithTheRecord)
{
    const auto entry = [&] {
        return value("SELECT COALESCE(MAX(YXBZ00), '-') FROM BM_TYZD00 WHERE BH0000 = '1' AND ZDMC00 = '黑名单病人信息维护'");
    };
    PatientEditForm f = form(1, "张伟", "BL3");
    f.blacklisted = true;
    EXPECT_FALSE(SavePatientRecord(db(), ask, f, 0, f.name, QString(), 7, S("收费员"), true, {}).saved);
    EXPECT_EQ(entry(), S("-"));
    f.recordNo = S("BL1");
    ASSERT_TRUE(SavePatientRecord(db(), ask, f, 0, f.name, QString(), 7, S("收费员"), true, {}).saved);
    EXPECT_EQ(entry(), S("1"));
    EXPECT_EQ(value("SELECT BZ0000 FROM BM_TYZD00 WHERE BH0000 = '1'"), S("男"));
    f.blacklisted = false;
    ASSERT_TRUE(SavePatientRecord(db(), ask, f, 0, f.name, QString(), 7, S("收费员"), true, {}).saved);
    EXPECT_EQ(entry(), S("0"));
    EXPECT_FALSE(db().inSave());
}

// The age typed gives the birth date: the birth day kept, a month at or below 0 borrows a year, a
// day the month lacks becomes the 28th.
TEST_F(PatientEditorTest, TheBirthDateFollowsTheAge)
{
    const QDate today(2026, 12, 16);
    const struct { QDate birth; int years, months; QDate expected; } cases[] = {
        {QDate(1980, 2, 29), 10, 0, QDate(2016, 12, 29)},
        {QDate(1980, 2, 29), 5, 12, QDate(2020, 12, 29)},
        {QDate(1990, 1, 31), 30, 10, QDate(1996, 2, 28)},
        {QDate(1990, 1, 31), 0, 0, QDate(2026, 12, 31)},
        {QDate(1990, 3, 15), 1, 11, QDate(2025, 1, 15)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BirthDateFromAge(today, c.birth, c.years, c.months), c.expected) << c.years << "/" << c.months;
}

// The reply's sex code by client, card and scheme; the insured fields locked by SF_SFYXXGXM.
TEST_F(PatientEditorTest, TheInsuranceReplyDecidesSexAndLocks)
{
    const struct { const char* code; bool railway, ownCard, rural; const char* sex; } sexes[] = {
        {"2", true, true, false, "女"}, {"1", true, true, false, "男"},   {"0", false, true, false, "男"},
        {"1", false, true, false, "女"}, {"1", false, false, false, "男"}, {"1", false, true, true, "男"},
    };
    for (const auto& c : sexes)
        EXPECT_EQ(InsuranceReplySex(S(c.code), c.railway, c.ownCard, c.rural, S("0"), S("1")), S(c.sex)) << c.code;
    const struct { qint64 feeClassNo; const char* setting; const char* rural; bool locked; } locks[] = {
        {3, "N", "0", true}, {3, "P", "0", true}, {3, "P", "1", false}, {3, "M", "1", true},
        {3, "M", "0", false}, {3, "Y", "0", false}, {1, "N", "0", false},
    };
    for (const auto& c : locks)
        EXPECT_EQ(InsuredFieldsLocked(c.feeClassNo, S(c.setting), S(c.rural)), c.locked) << c.setting << c.rural;
}

} // namespace
} // namespace his::cards
