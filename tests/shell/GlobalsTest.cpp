/*
 * Dirties the login globals, calls the reset and checks that the operator is cleared while the
 * system code becomes "4", not empty.
 */
#include "shell/Globals.h"

#include <gtest/gtest.h>

using namespace his::shell;

TEST(LoginValues, ResetLeavesOnlyTheSystemCode)
{
    gOperatorId = 7;
    gOperatorName = QStringLiteral("张三");
    gSystemCode = QStringLiteral("9");
    his::shell::resetLoginValues();
    EXPECT_EQ(gOperatorId, 0);
    EXPECT_TRUE(gOperatorName.isEmpty());
    EXPECT_EQ(gSystemCode, QStringLiteral("4"));
    EXPECT_EQ(his::shell::appTitle(), QStringLiteral("岚舟门诊收费管理台"));
}
