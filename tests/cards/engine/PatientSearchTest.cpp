/*
 * Checks how searchPatients picks and orders patients and which accounts hasDepositAccount
 * accepts, on three patients inserted before each test. The names helper runs one query and keeps
 * only BRXM00 in result order, so the expected lists check the order as well as the members. A
 * query goes either by card or by name and record number, and its last flag lifts the limit to
 * holders of a valid card.
 */
#include "cards/engine/PatientSearch.h"
#include "support/EngineFixtures.h"
#include "platform/core/Text.h"

#include <gtest/gtest.h>

namespace his::cards {
namespace {


// 张伟 holds a valid card, 张丽 a cancelled one, 王芳 none; only 张伟 has a deposit account.
class PatientSearchTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope s(db());
        db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y')"));
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00) VALUES (1, 'BL1', '张伟', 1), (2, 'BL12', '张丽', 1), "
                    "(3, 'BL3', '王芳', 1)"));
        db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C1', 1, '1'), ('C2', 2, '2')"));
        db().exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00) VALUES (1, 1, 10, 10), (3, 0, 0, 0)"));
        s.commit();
    }
    QStringList names(const PatientQuery& q)
    {
        QStringList out;
        for (const db::Row& r : searchPatients(db(), q))
            out << r.str(u"BRXM00");
        return out;
    }
};

TEST_F(PatientSearchTest, ByCardByNameAndRecordNumber)
{
    EXPECT_EQ(names({true, S("C1"), {}, {}, false}), QStringList{S("张伟")});
    EXPECT_TRUE(names({true, S("C2"), {}, {}, false}).isEmpty()) << "a cancelled card finds nobody";
    // Were the quote to end the literal, the OR would match and 张伟 would be found.
    EXPECT_TRUE(names({true, S("C1' OR '1'='1"), {}, {}, false}).isEmpty());
    EXPECT_EQ(names({false, {}, S("张"), {}, false}), QStringList{S("张伟")}) << "only holders of a valid card";
    EXPECT_EQ(names({false, {}, S("张"), {}, true}), (QStringList{S("张丽"), S("张伟")})) << "everyone, newest first";
    // BL1 matches BL1 and BL12 but not BL3.
    EXPECT_EQ(names({false, {}, {}, S("BL1"), true}), (QStringList{S("张丽"), S("张伟")})) << "record numbers as prefixes";
    EXPECT_TRUE(names({false, {}, S("%"), {}, true}).isEmpty()) << "typed wildcards are literal";
}

TEST_F(PatientSearchTest, AnAppointmentNeedsADepositAccount)
{
    EXPECT_TRUE(hasDepositAccount(db(), 1));
    // Patient 3 does have an account, but of class 0; only class 1 counts as a deposit account.
    EXPECT_FALSE(hasDepositAccount(db(), 3));
    EXPECT_FALSE(hasDepositAccount(db(), 2));
}

} // namespace
} // namespace his::cards
