/*
 * Checks where an error report ends up for each display mode: a timed notice, a message box, a
 * file in the workstation folder, or nowhere. The fixture's ask object records the dialogs and
 * supplies the answers, so nothing is really shown. The last test takes that object away to see
 * what callers get when nobody can answer, and then puts it back for the fixture.
 */
#include "platform/core/Ask.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "session/ErrorChannel.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "support/EngineFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using test::ShownDialog;

namespace {

class ErrorChannel : public test::EngineTest {
protected:
    // Counts by name pattern in the workstation folder, so it sees every error file there and not
    // just the latest.
    int errorFiles() const
    {
        return int(QDir(workstation::folder()).entryList({QStringLiteral("error_*")}, QDir::Files).size());
    }
};

TEST_F(ErrorChannel, EachModeReachesTheOperatorItsOwnWay)
{
    // Mode 2 shows a notice for the set seconds, with 0 and an empty text both giving 2. Mode 0
    // shows a message box, which has no time limit even when 7 is set.
    struct Case {
        const char* mode;
        const char* noticeSeconds;
        ShownDialog::Kind kind;
        int seconds;
    } cases[] = {
        {"2", "0", ShownDialog::Kind::Notice, 2},
        {"2", "", ShownDialog::Kind::Notice, 2},
        {"2", "7", ShownDialog::Kind::Notice, 7},
        {"0", "7", ShownDialog::Kind::Message, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + "/" + c.noticeSeconds);
        ask.clear();
        session::gErrorNoticeSeconds = QString::fromLatin1(c.noticeSeconds);
        // Only the message box waits for an answer, so one is queued for that case alone.
        if (c.kind == ShownDialog::Kind::Message)
            ask.answer(Answer::Ok);
        session::ReportError(QStringLiteral("读卡失败"), QString::fromLatin1(c.mode));
        ASSERT_EQ(ask.shown().size(), 1u);
        EXPECT_EQ(ask.last().kind, c.kind);
        EXPECT_EQ(ask.last().text, QStringLiteral("读卡失败"));
        EXPECT_EQ(ask.last().seconds, c.seconds);
        if (c.kind == ShownDialog::Kind::Message) {
            EXPECT_EQ(ask.last().caption, session::appTitle());
            EXPECT_EQ(ask.last().icon, Icon::Warning);
        }
    }
    EXPECT_EQ(errorFiles(), 0);
}

TEST_F(ErrorChannel, ModeOneWritesTheErrorFileAndOtherModesStaySilent)
{
    session::ReportError(QStringLiteral("读卡器未连接"), QStringLiteral("1"));
    // An unknown mode and an empty one drop the report altogether, which the single error file
    // counted at the end confirms.
    for (const char* mode : {"3", ""})
        session::ReportError(QStringLiteral("无声"), QString::fromLatin1(mode));
    EXPECT_TRUE(ask.shown().empty());
    // The name is built from the time to the second, so this relies on the fixture's clock
    // standing at 2026-12-14 09:30:00.
    QFile f(workstation::filePath(QStringLiteral("error_20261214093000.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text::toGbk(QStringLiteral("读卡器未连接\r\n")));
    EXPECT_EQ(errorFiles(), 1);
}

TEST_F(ErrorChannel, WithoutAnyoneToAskTheDefaultAnswerIsTaken)
{
    // The fallback is only reached when neither the program nor the operator side has an ask
    // object, so the first half is made sure of here.
    ASSERT_EQ(programAsk(), nullptr);   // no shell in an engine test
    setOperatorAsk(nullptr);
    EXPECT_EQ(operatorAsk().message(QStringLiteral("确认"), QStringLiteral("继续?"), Icon::Question, Buttons::YesNo,
                                    Answer::No),
              Answer::No);
    EXPECT_FALSE(operatorAsk().input(QStringLiteral("输入框"), QStringLiteral("请输入")).has_value());
    session::ShowWarningBox(QStringLiteral("无人应答"));
    // Put back before the check, which shows that none of the three calls above reached it.
    setOperatorAsk(&ask);
    EXPECT_TRUE(ask.shown().empty());
}

} // namespace
