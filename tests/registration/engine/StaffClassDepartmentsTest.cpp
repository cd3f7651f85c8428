#include "Seed.h"
#include "platform/core/Text.h"

#include "registration/engine/StaffClassDepartments.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::registration {
namespace {

class StaffClassDepartmentsTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        test::seedDictionaries(db());
        db::SaveScope s(db());
        db().exec(S("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, GHQXBZ, SFYX00) VALUES (5, '职工门诊', 0, 'Y'), (6, '续诊', 0, 'Y')"));
        s.commit();
    }
    QString pairing(qint64 id)
    {
        return db().queryValue(S("SELECT BMMC00 || '/' || LBMC00 || '/' || YQBZ00 FROM BM_ZGLBKS WHERE KSGHID = :id"), {{S("id"), id}})
            .toString();
    }
};

// Only staff and continuing-visit classes are offered; a pairing is added, an edit of it is
// stored, and 删除 or 停用 only switches it between stopped and in use.
TEST_F(StaffClassDepartmentsTest, PairingsAreAddedEditedAndSwitched)
{
    const auto classes = staffClasses(db());
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].first, S("职工门诊"));
    EXPECT_EQ(classes[1].first, S("续诊"));
    EXPECT_TRUE(staffPairingRefusal({0, S("内科"), 5, S("职工门诊")}));
    EXPECT_TRUE(staffPairingRefusal({11, S("内科"), 0, QString()}));

    // Names are bound as they are: a quote in one is stored, not run.
    const qint64 id = saveStaffPairing(db(), S("1"), 0, {11, S("内'科"), 5, S("职工门诊")});
    EXPECT_EQ(pairing(id), S("内'科/职工门诊/1"));
    EXPECT_EQ(saveStaffPairing(db(), S("2"), id, {12, S("外科"), 6, S("续诊")}), id);
    EXPECT_EQ(pairing(id), S("外科/续诊/1"));
    toggleStaffPairing(db(), id, S("停用"));
    EXPECT_EQ(pairing(id), S("外科/续诊/0"));
    toggleStaffPairing(db(), id, S("启用"));
    EXPECT_EQ(pairing(id), S("外科/续诊/1"));
    EXPECT_EQ(db().query(staffPairingListSql()).first().str(u"YQBZZW"), S("有效"));
    EXPECT_EQ(test::count(db(), S("SELECT COUNT(*) FROM BM_ZGLBKS")), 1);
}

} // namespace
} // namespace his::registration
