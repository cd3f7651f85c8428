/*
 * Checks that one call to resetSession returns the whole session state to its defaults. The test
 * writes Login.INI, stores system parameters and an operator setting, loads them all and changes
 * some globals directly. It then resets and compares single values, whole structs and each entry
 * of the two definition tables. The atDefault helpers do that last comparison for targets of
 * different types.
 */
#include "SessionFixture.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "session/LoginIni.h"
#include "session/Session.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::session;

namespace {

class Session : public test::SessionTest {};

// The default must hold the same type as the target points to. get_if gives null on a mismatch, so
// a definition with the wrong default type fails the check instead of throwing.
template <class T>
bool atDefault(const ParamDef& d)
{
    const T* value = std::get<T*>(d.target);
    const auto* def = std::get_if<T>(&d.defaultValue);
    return def && *value == *def;
}

bool atDefault(const ParamDef& d)
{
    // The visitor receives a typed pointer; stripping the pointer gives the T by which the
    // template reads both target and default.
    return std::visit([&d](auto* p) { return atDefault<std::remove_pointer_t<decltype(p)>>(d); }, d.target);
}

TEST_F(Session, OneResetRestoresEveryDefault)
{
    // Every group filled the way a start-up and a login fill it.
    QFile ini(workstation::filePath(QStringLiteral("Login.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(text::toGbk(QStringLiteral(
        "[MAIN]\r\nSERVERNAME=OTHER\r\nLoginType=1\r\n[ICK]\r\nYB96=3\r\nCWXSSJ=9\r\n[Printer]\r\nFPPrint=P1\r\n"
        "[OTHER]\r\nSFZDKDK=4\r\nYBJKLB=gz\r\n[特殊挂号]\r\n费别=自费\r\n")));
    ini.close();
    ReadLoginIni();
    ReadChargeIniKeys();
    setParameter(QStringLiteral("SF_EJBBCFHS"), QStringLiteral("40"));
    setParameter(QStringLiteral("SF_FPHeigh"), QStringLiteral("99.5"));
    setParameter(QStringLiteral("SF_MZYJJXZ"), QStringLiteral("500"));
    setParameter(QStringLiteral("XT_JEQZ00"), QStringLiteral("角"));
    setSetting(7, QStringLiteral("RTNRUM"), QStringLiteral("20"));
    EXPECT_TRUE(load().empty());
    gOperatorName = QStringLiteral("张三");
    gDepartmentId = 12;
    gSystemCode = QStringLiteral("9");
    // These assertions show that the values have left their defaults. Without them the checks
    // after the reset could pass although nothing had been loaded.
    ASSERT_EQ(gServerName, "OTHER");
    ASSERT_EQ(loginIni.insuranceClient.card96Mode, 3);
    ASSERT_EQ(gIdCardReaderPort, 4);
    ASSERT_EQ(chargeParameters.lists.subReportSplitRows, 40);
    ASSERT_EQ(chargeParameters.operatorLookup.lookupRecordCount, 20);
    ASSERT_EQ(chargeParameters.specialRegistration.feeClass, "自费");
    ASSERT_TRUE(gParameter);

    resetSession();

    EXPECT_EQ(gOperatorId, 0);
    EXPECT_EQ(gDepartmentId, 0);
    EXPECT_TRUE(gOperatorName.isEmpty());
    EXPECT_TRUE(gHospitalId.isEmpty());
    EXPECT_EQ(gSystemCode, QStringLiteral("4"));
    EXPECT_TRUE(loginValues == LoginValues{});

    EXPECT_TRUE(gServerName.isEmpty());
    EXPECT_TRUE(gLoginType.isEmpty());
    EXPECT_TRUE(gErrorNoticeSeconds.isEmpty());
    EXPECT_TRUE(gInvoicePrinter.isEmpty());
    EXPECT_TRUE(loginIni.insuranceClient.interfaceKind.isEmpty());
    EXPECT_EQ(loginIni.insuranceClient.card96Mode, 0);
    EXPECT_EQ(gIdCardReaderPort, 1);
    EXPECT_TRUE(loginIni == LoginIniValues{});

    EXPECT_FALSE(gParameter);

    // Walking the definition tables means that a newly added definition is checked without a
    // change here.
    for (const ParamDef& d : systemParameterDefs())
        EXPECT_TRUE(atDefault(d)) << d.name.toStdString();
    for (const ParamDef& d : operatorSettingDefs())
        EXPECT_TRUE(atDefault(d)) << d.name.toStdString();
    EXPECT_EQ(gHealthCardPrefix, "N");
    EXPECT_EQ(gHealthCardPrefixLen, 0);
    EXPECT_TRUE(chargeParameters.specialRegistration.feeClass.isEmpty());
    EXPECT_EQ(gCardFeeAmount, Money());
    // The whole-struct comparison also catches fields that no definition table lists.
    EXPECT_TRUE(chargeParameters == ChargeParameters{});
}

TEST(LoginValues, TheProgramsTitle)
{
    EXPECT_EQ(appTitle(), QStringLiteral("岚舟门诊收费管理台"));
}

} // namespace
