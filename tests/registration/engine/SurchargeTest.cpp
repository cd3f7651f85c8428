/*
 * Exercises saving and listing surcharges. A form is either refused with a caption and text before
 * anything is stored, or passed on to a save whose own result carries success or a message. The
 * tests therefore look at the refusal first and at the save result second. The list is checked
 * through the query and parameters the engine builds, run on the rows that earlier saves have
 * left.
 */
#include "Seed.h"

#include "registration/engine/Surcharges.h"
#include "platform/core/Text.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::registration {
namespace {

using test::count;

class SurchargeTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::seedDictionaries(db());
        db::SaveScope seed(db());
        // The fee item that form() refers to by its number, 8.
        db().exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (8, '诊查费', 5)"));
        seed.commit();
    }
    // An empty first field, the id, makes the form a new surcharge; a test sets it to change an
    // existing one.
    SurchargeForm form(const char* kind, const char* cls, const char* dept, const char* itemName = "诊查费")
    {
        return {QString(), S(kind), S(cls), S(dept), S("8"), S(itemName), false, S("01")};
    }
    // Joins kind, class and department without a separator, so a surcharge without a department
    // shows as kind and class alone.
    QStringList listed(const SurchargeFilter& filter)
    {
        const auto [sql, params] = surchargeListQuery(filter);
        QStringList out;
        for (const db::Row& r : db().query(sql, params))
            out << r.str(u"BRLBMC") + r.str(u"LBMC00") + r.str(u"BMMC00");
        return out;
    }
};

TEST_F(SurchargeTest, AnIncompleteFormOrAnotherVisitKindIsRefusedBeforeTheProcedure)
{
    const struct { SurchargeForm form; const char* text; } refused[] = {
        {form("", "专家门诊", ""), "你所输入的数据不完整,请重新输入!"},
        {form("初诊", " ", ""), "你所输入的数据不完整,请重新输入!"},
        {form("初诊", "专家门诊", "", " "), "你所输入的数据不完整,请重新输入!"},
        {form("急诊", "专家门诊", ""), "病人类别只能输入初诊或复诊类别!"},
    };
    for (const auto& r : refused) {
        const SurchargeOutcome outcome = saveSurcharge(db(), r.form, S("1"));
        // An assertion, since the next lines read through the refusal.
        ASSERT_TRUE(outcome.refusal) << r.text;
        EXPECT_EQ(outcome.refusal->caption, S("提示"));
        EXPECT_EQ(outcome.refusal->text, S(r.text));
    }
    // One count after the loop is enough to show that none of the four forms left a row.
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM BM_FJGHF0")), 0);
}

TEST_F(SurchargeTest, AReturnVisitWithoutDepartmentIsSavedForEveryDepartmentAndChangedByItsNumber)
{
    const SurchargeOutcome added = saveSurcharge(db(), form("复诊", "专家门诊", ""), S("1"));
    ASSERT_FALSE(added.refusal);
    ASSERT_TRUE(added.save.ok) << added.save.message.toStdString();
    // A return visit is stored as '1' and the blank department as NULL, not as an empty string.
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM BM_FJGHF0 WHERE FJBRLB = '1' AND FJGHKS IS NULL")), 1);

    SurchargeForm change = form("初诊", "普通门诊", "12");
    // Only one row exists at this point, so the query needs no condition to find its id.
    change.id = db().queryValue(S("SELECT FJID00 FROM BM_FJGHF0")).toString();
    ASSERT_TRUE(saveSurcharge(db(), change, S("2")).save.ok);
    EXPECT_EQ(listed({}), QStringList{S("初诊普通门诊外科")});
    // A procedure's refusal comes back with its words and leaves the row as it was.
    const SurchargeOutcome missing = saveSurcharge(db(), form("初诊", "不存在", ""), S("1"));
    EXPECT_EQ(missing.save.message, S("挂号类别不存在!"));
    EXPECT_EQ(count(db(), S("SELECT COUNT(*) FROM BM_FJGHF0")), 1);
}

TEST_F(SurchargeTest, TheListTakesEachFilledFilterAndIsOrderedByKindClassAndDepartment)
{
    // Saved out of order on purpose, so that the expected lists prove the sorting and not the
    // order of insertion.
    for (const SurchargeForm& f : {form("复诊", "专家门诊", "11"), form("初诊", "专家门诊", ""), form("初诊", "普通门诊", "12"),
                                   form("初诊", "专家门诊", "12")})
        ASSERT_TRUE(saveSurcharge(db(), f, S("1")).save.ok);
    // Blanks around a filter are ignored, and a department filter leaves out surcharges saved
    // without one. Within a kind and class, the row without a department comes first. The quoted
    // name matches nothing and must not break the query.
    const struct { SurchargeFilter filter; QStringList rows; } cases[] = {
        {{}, {S("初诊普通门诊外科"), S("初诊专家门诊"), S("初诊专家门诊外科"), S("复诊专家门诊内科")}},
        {{S("复诊"), {}, {}}, {S("复诊专家门诊内科")}},
        {{S(" 初诊 "), S("专家门诊"), {}}, {S("初诊专家门诊"), S("初诊专家门诊外科")}},
        {{{}, {}, S("外科")}, {S("初诊普通门诊外科"), S("初诊专家门诊外科")}},
        {{{}, {}, S("外'科")}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listed(c.filter), c.rows) << c.filter.visitKind.toStdString() << c.filter.department.toStdString();
}

} // namespace
} // namespace his::registration
