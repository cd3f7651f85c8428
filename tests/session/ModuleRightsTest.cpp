/*
 * Checks which modules an operator may open, by seeding modules, one group's grants and one
 * membership and then asking for a table of operator and module pairs. The fixture writes the rows
 * before each of its tests, and the test moves gOperatorId alone, so the same rows answer for a
 * member, an outsider and operator 0. Display names are checked apart from the fixture, by module
 * code.
 */
#include "SessionFixture.h"
#include "session/ModuleRights.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::session;

namespace {

// Operator no. 7 in group 05, which holds 4VIPJS and the flagged 4VIPTK.
class ModuleRights : public test::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        exec(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, BZ0000) VALUES "
                            "('4', '4VIPJS', 'vipjs', '1'), ('4', '4VIPTK', 'viptk', '0'), ('4', '4VIPCZ', 'vipcz', '1')"));
        exec(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', '05', '4VIPJS'), ('4', '05', '4VIPTK')"));
        exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (7, '05')"));
    }
};

TEST_F(ModuleRights, AModuleIsHeldThroughAGroupUnlessItIsFlagged)
{
    struct Case { qint64 op; const char* module; bool held; };
    // 4VIPTK is granted to group 05 but carries BZ0000 '0', so operator 7 is refused it; 4VIPCZ
    // carries '1' but has no grant. Operator 0 gets no exemption from either condition.
    const Case cases[] = {{7, "4VIPJS", true}, {7, "4VIPTK", false}, {7, "4VIPCZ", false}, {7, "NONE", false},
                          {8, "4VIPJS", false}, {0, "4VIPJS", false}, {0, "4VIPTK", false}};
    for (const Case& c : cases) {
        gOperatorId = c.op;
        EXPECT_EQ(HasModuleRight(QString::fromLatin1(c.module)), c.held) << c.op << " " << c.module;
    }
    // Another system's code holds nothing of system 4.
    EXPECT_FALSE(OperatorHoldsModule(db(), QStringLiteral("5"), 7, QStringLiteral("4VIPJS")));
}

TEST(VipOperations, NamedByTheirModuleCode)
{
    EXPECT_EQ(VipOperationName(QStringLiteral("4VIPTK")), QStringLiteral("预交金退款"));
    EXPECT_EQ(VipOperationName(QStringLiteral("4VIPJS")), QStringLiteral("费用结算"));
    EXPECT_TRUE(VipOperationName(QStringLiteral("4XXXXX")).isEmpty());
}

} // namespace
