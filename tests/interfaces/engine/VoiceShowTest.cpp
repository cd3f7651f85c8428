/*
 * Checks SendVoiceShow through the files it leaves in the test's workstation folder: VoiceShow.ini
 * holds the settings, VoiceShowRequest.ini the request and VoiceShowReply.ini the answer to it.
 * The fixture sets the session values from which hospital and operator are taken. Comparisons
 * cover whole file contents, so key order and CRLF line ends count. The call returns 1 when a
 * request is written and 0 when none is.
 */
#include "support/EngineFixtures.h"
#include "interfaces/engine/VoiceShow.h"
#include "platform/core/Text.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::interfaces;

namespace {

class VoiceShow : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        session::gUseVoiceShow = QStringLiteral("Y");
        // Blanks at both ends let the settings test see that the name is trimmed before it is
        // written.
        session::gHospitalShortName = QStringLiteral(" 岚舟一院 ");
        session::gOperatorBadgeNo = QStringLiteral("A1001");
    }
    void TearDown() override
    {
        EngineTest::TearDown();
    }
    QString path(const char* name) const { return workstationDir.filePath(QString::fromLatin1(name)); }
    // A file that cannot be opened reads as a null QString, which compares equal to an empty one,
    // so absence is tested with QFile::exists.
    QString read(const char* name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? text::fromGbk(f.readAll()) : QString();
    }
    void write(const char* name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(VoiceShow, OffWritesNothing)
{
    session::gUseVoiceShow = QStringLiteral("N");
    EXPECT_EQ(SendVoiceShow(QStringLiteral("1"), QStringLiteral("张三 男")), 0);
    EXPECT_FALSE(QFile::exists(path("VoiceShowRequest.ini")));
}

TEST_F(VoiceShow, LoginRewritesTheSettingsKeepingThePort)
{
    write("VoiceShow.ini", "[MAIN]\r\ncomport= 3 \r\nUserNo=OLD\r\n");
    EXPECT_EQ(SendVoiceShow(QStringLiteral("0"), QString()), 1);
    EXPECT_EQ(read("VoiceShow.ini"), QStringLiteral("[MAIN]\r\ncomport=3\r\nHOSPITAL=岚舟一院\r\nUserNo=A1001\r\n"));
    EXPECT_EQ(read("VoiceShowRequest.ini"), QStringLiteral("[Request]\r\nAct=0\r\nOutString=\r\n"));
}

TEST_F(VoiceShow, ARequestNotYetTakenDropsTheNextAndAReplyLetsItThrough)
{
    EXPECT_EQ(SendVoiceShow(QStringLiteral("3"), QStringLiteral(" 12.50 ")), 1);
    // The first request has no reply yet, so this one returns 0 and the file keeps act 3.
    EXPECT_EQ(SendVoiceShow(QStringLiteral("5"), QStringLiteral("20.00-7.50")), 0);
    EXPECT_EQ(read("VoiceShowRequest.ini"), QStringLiteral("[Request]\r\nAct=3\r\nOutString=12.50\r\n"));

    write("VoiceShowReply.ini", "[Reply]\r\n");
    // The reply is deleted as the new request goes out, so it opens the way once.
    EXPECT_EQ(SendVoiceShow(QStringLiteral("Z"), QString()), 1);
    EXPECT_FALSE(QFile::exists(path("VoiceShowReply.ini")));
    EXPECT_EQ(read("VoiceShowRequest.ini"), QStringLiteral("[Request]\r\nAct=Z\r\nOutString=\r\n"));
    // Without an earlier settings file the port stays empty; act "Z" has no UserNo.
    EXPECT_EQ(read("VoiceShow.ini"), QStringLiteral("[MAIN]\r\ncomport=\r\nHOSPITAL=岚舟一院\r\n"));
}

} // namespace
