/*
 * Checks how a database error is cut down to the message a user should read, and how that message
 * reaches the error form. CutDbErrorText is tested on plain strings first; the ErrorForm cases
 * then open the real TfrmMessage through a scripted dialog driver and compare what it displays.
 * The same fixture covers errors caught by ui::guard, single-value queries and the yes/no
 * question.
 */
#include "common/ui/DbErrorDisplay.h"
#include "platform/db/DbError.h"
#include "platform/ui/Guard.h"
#include "widgets/engine/DbRoutines.h"
#include "widgets/ui/TfrmMessage.h"
#include "support/Fixtures.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace his;
using namespace his::common;

namespace {

// Brings all line ends to a bare line feed so that texts can be compared. The pair must be
// replaced before the single carriage return, or each CRLF would turn into two line feeds.
QString lines(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

TEST(DbErrorText, CutToTheCoreMessage)
{
    struct Case { const char* caller; const char* error; const char* shown; };
    // In the first case the text is cut at "!*" and then after the last colon before it, which
    // leaves the blank that followed the colon; a carriage return joins it to the caller's
    // message. With an empty caller no carriage return is put in front. ORA-00001 and ORA-00009
    // yield to the caller's message, unlike ORA-00942, which shows its own text.
    const Case cases[] = {
        // the program's own procedures: the text after the last ":" before "!*", below the caller's
        {"保存失败", "ORA-20001: SP_X: 病人不存在!* ORA-06512: at line 5", "保存失败\r 病人不存在"},
        {"保存失败", "余额不足!*", "保存失败\r余额不足"},
        // PLS and PL/SQL lines up to the next ORA
        {"x", "ORA-06550: line 1, column 7:\nPLS-00201: identifier SP_X must be declared\nORA-06550: line 1, column 7:",
         " identifier SP_X must be declared\n"},
        {"x", "ORA-06550: line 2:\nPL/SQL: Statement ignored", " Statement ignored"},
        // ORA- messages up to the next ORA-
        {"x", "ORA-01400: cannot insert NULL into (X.Y)\nORA-06512: at line 3", " cannot insert NULL into (X.Y)\n"},
        {"x", "ORA-00942: table or view does not exist", " table or view does not exist"},
        // no Oracle error: the caller's message
        {"读取失败", "ORA-00001: unique constraint violated", "读取失败"},
        {"读取失败", "ORA-00009: whatever", "读取失败"},
        {"读取失败", "connection lost", "读取失败"},
        // without a message of the caller
        {"", "ORA-20001: 病人不存在!*", " 病人不存在"},
        {"", "connection lost", "connection lost"},
    };
    for (const Case& c : cases) {
        const DbErrorText t = CutDbErrorText(QString::fromUtf8(c.caller), QString::fromUtf8(c.error));
        EXPECT_EQ(t.shown, QString::fromUtf8(c.shown)) << c.error;
        // The details keep both texts uncut, and the line break stands between them even when the
        // caller's message is empty.
        EXPECT_EQ(t.details, QString::fromUtf8(c.caller) + QStringLiteral("\r\n") + QString::fromUtf8(c.error));
    }
}

class ErrorForm : public test::DbTest {
protected:
    struct Seen {
        QString caption, shortText, details;
        // Starts as true so that a later false proves the form was really read.
        bool detailsShown = true;
    };
    // Must be called before the action that opens the form, since it just registers the callback.
    // The callback writes through a reference, so seen has to outlive the dialog. Any dialog other
    // than TfrmMessage makes the cast throw.
    void readForm(Seen& seen)
    {
        dialogs.drive([&seen](QDialog& d) {
            auto& form = dynamic_cast<TfrmMessage&>(d);
            form.show();
            seen = {form.windowTitle(), form.MemoMsg->toPlainText(), form.memoMsgDetails->toPlainText(), form.showDetails};
            return 0;
        });
    }
    void TearDown() override
    {
        // The presenter installed by a test is global to ui, so it is taken out here before the
        // next test runs.
        ui::setErrorPresenter(nullptr);
        DbTest::TearDown();
    }
};

TEST_F(ErrorForm, ShowDbErrorShowsTheCoreAndKeepsTheWholeText)
{
    Seen seen;
    readForm(seen);
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("保存失败"), QStringLiteral("ORA-20001: SP_X: 病人不存在!* ORA-06512: at line 5"));
    EXPECT_EQ(seen.caption, "操作失败");
    EXPECT_EQ(lines(seen.shortText), "保存失败\n 病人不存在");
    // Compares the end alone, which leaves room for text the form puts ahead of the error.
    EXPECT_TRUE(lines(seen.details).endsWith("保存失败\nORA-20001: SP_X: 病人不存在!* ORA-06512: at line 5")) << seen.details.toStdString();
    EXPECT_FALSE(seen.detailsShown);
}

TEST_F(ErrorForm, HandlerFailuresGoThroughShowDbError)
{
    InstallDbErrorPresenter();
    Seen seen;
    readForm(seen);
    // guard returns false because the handler threw; the exception itself does not get out, and
    // the form is filled through the installed presenter.
    EXPECT_FALSE(ui::guard(nullptr, [] { throw db::DbError::refusal(QStringLiteral("病人已结算")); }));
    EXPECT_EQ(seen.caption, "错误");
    EXPECT_EQ(lines(seen.shortText).trimmed(), "病人已结算");

    // The driver is registered anew for the second form. This exception is not a DbError, yet its
    // text arrives the same way.
    readForm(seen);
    EXPECT_FALSE(ui::guard(nullptr, [] { throw std::runtime_error("磁盘已满"); }));
    EXPECT_EQ(lines(seen.shortText), "磁盘已满");
}

TEST_F(ErrorForm, OneValueQueriesTellErrorsFromValues)
{
    // A real "-1" is a value; an error is a DbError, never "-1"; no row is an empty text.
    EXPECT_EQ(widgets::QueryValue(QStringLiteral("SELECT CAST(:v AS TEXT)"), {{QStringLiteral("v"), QStringLiteral("-1")}}).toString(), "-1");
    EXPECT_EQ(widgets::QueryValue(QStringLiteral("SELECT NAME00 FROM XT_XTCS00 WHERE NAME00 = :n"), {{QStringLiteral("n"), QStringLiteral("none")}}).toString(), QString());
    EXPECT_THROW(widgets::QueryValue(QStringLiteral("SELECT NOSUCHCOLUMN FROM XT_XTCS00")), db::DbError);
}

TEST_F(ErrorForm, ConfirmYesNoAsksWithTheCallersCaption)
{
    // The answers are used up in order, Yes for the first question and No for the second.
    dialogs.answer(ui::Answer::Yes).answer(ui::Answer::No);
    EXPECT_TRUE(ConfirmYesNo(QStringLiteral("确定作废吗?"), QStringLiteral("确认")));
    EXPECT_FALSE(ConfirmYesNo(QStringLiteral("确定作废吗?"), QStringLiteral("确认")));
    EXPECT_EQ(dialogs.last().caption, "确认");
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Question);
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::YesNo);
}

} // namespace
