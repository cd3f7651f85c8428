/*
 * Checks the stored procedures that maintain registration fees and surcharges. The helpers fill in
 * the parameters and call runProcedure, whose outcome carries either success or the refusal text.
 * The tests then read the result back through the views and count the table rows to see that
 * refused or repeated calls added nothing.
 */
#include "Seed.h"

#include "platform/db/StoredProc.h"
#include "platform/core/Text.h"
#include "registration/engine/SaveRun.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::registration {
namespace {

using test::count;

class FeeTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::seedDictionaries(db());
        db::SaveScope seed(db());
        db().exec(S("UPDATE BM_BMBM00 SET BMXZ00 = '1'"));
        db().exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (7, '挂号费', 1), (8, '诊查费', 5)"));
        // Item 9 is given no price, so that the refusal of items without an amount can be
        // provoked.
        db().exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00) VALUES (9, '未定价项目')"));
        seed.commit();
    }
    // The defaults, operation "1" with id 0, add a fee. Operation "3" deletes the row named by id.
    SaveOutcome fee(const char* cls, qint64 item, const char* appointment, const char* op = "1", qint64 id = 0)
    {
        db::StoredProc p(db(), S("SP_SF_GHF000_EDIT00"));
        p.set(S("AD_GHFID0"), id);
        p.set(S("AS_LBMC00"), S(cls));
        p.set(S("AD_SFXMID"), item);
        p.set(S("AS_SFYY00"), S(appointment));
        p.set(S("AS_YDJM00"), S("N"));
        p.set(S("AS_CZBZ00"), S(op));
        return runProcedure(db(), p);
    }
    SaveOutcome surcharge(const char* kind, qint64 dept, const char* everyDept, const char* hospital = "01")
    {
        db::StoredProc p(db(), S("SP_SF_FJGHF0_EDIT00"));
        p.set(S("AS_FJBRLB"), S(kind));
        p.set(S("AS_LBMC00"), S("专家门诊"));
        // A department of 0 is passed as null, which the procedure stores as a surcharge that is
        // not tied to one department.
        p.set(S("AD_FJGHKS"), dept > 0 ? db::Value(dept) : db::Value());
        p.set(S("AD_FJFFBH"), 8);
        p.set(S("AS_SYBZ00"), S(everyDept));
        p.set(S("AS_CZBZ00"), S("1"));
        p.set(S("as_FYID00"), S(hospital));
        return runProcedure(db(), p);
    }
};

TEST_F(FeeTest, ClassFeesAreListedWithTheirItemsAndPrices)
{
    ASSERT_TRUE(fee("普通门诊", 7, "N").ok);
    ASSERT_TRUE(fee("普通门诊", 8, "Y").ok);
    const db::ResultSet rows = db().query(S("SELECT * FROM VW_SF_GHF000 ORDER BY GHFID0"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].str(u"GHLBMC"), S("普通门诊"));
    EXPECT_EQ(rows[0].str(u"XMMC00"), S("挂号费"));
    EXPECT_EQ(rows[1].str(u"SFYY00"), S("Y"));
    EXPECT_EQ(rows[1].money(u"SFJE00").toString(), S("5.00"));

    // Each of these calls has one wrong argument, so the message can be traced to it.
    const struct { const char* cls; qint64 item; const char* appointment; const char* message; } refused[] = {
        {"不存在", 7, "N", "挂号类别不存在!"},
        {"普通门诊", 9, "N", "该收费项目没有金额,系统操作非法!"},
        {"普通门诊", 7, "X", "预约使用只能填写 Y 或 N !"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(fee(r.cls, r.item, r.appointment).message, S(r.message));
    EXPECT_TRUE(fee("普通门诊", 7, "N", "3", rows[0].integer(u"GHFID0")).ok);
    // Two fees were added and one deleted, so a count of 1 also shows that the three refused calls
    // wrote nothing.
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM BM_GHFXM0")), 1);
}

TEST_F(FeeTest, ASurchargeForEveryDepartmentOfAHospitalIsWrittenOnce)
{
    ASSERT_TRUE(surcharge("0", 0, "Y").ok);
    // With everyDept set to Y, the procedure writes one row per department of the hospital, here
    // two. The same call repeated must leave the total at 2.
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM VW_SF_FJGHF0 WHERE BRLBMC = '初诊' AND BMMC00 IN ('内科', '外科')")), 2);
    ASSERT_TRUE(surcharge("0", 0, "Y").ok);
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM BM_FJGHF0")), 2);

    // Without a department it stands for every department.
    ASSERT_TRUE(surcharge("1", 0, "N").ok);
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM VW_SF_FJGHF0 WHERE FJGHKS IS NULL AND BRLBMC = '复诊'")), 1);
    EXPECT_EQ(surcharge("2", 11, "N").message, S("病人类别只能输入初诊或复诊类别!"));
    // Two rows from the first call and one without a department make 3; the refused kind "2" added
    // none.
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM BM_FJGHF0")), 3);
}

} // namespace
} // namespace his::registration
