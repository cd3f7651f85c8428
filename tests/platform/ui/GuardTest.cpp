/*
 * Checks that ui::guard turns a thrown exception into a false result and a report to the user, and
 * that scripted dialogs can stand in for that user. Replies are queued on the fixture's dialogs
 * before the code that opens a dialog runs; what was shown is compared afterwards.
 */
#include "support/Fixtures.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QDialog>
#include <gtest/gtest.h>

using namespace his;

namespace {

class Guard : public test::AppTest {};

TEST_F(Guard, ShowsADatabaseErrorAndKeepsTheEventLoopSafe)
{
    dialogs.answer(ui::Answer::Ok);
    const bool ok = ui::guard(nullptr, [] { throw db::DbError::refusal(QStringLiteral("余额不足")); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("错误"));
    // The bare refusal text 余额不足 is shown with ORA-20001 in front and !* behind.
    EXPECT_EQ(dialogs.last().text, QStringLiteral("ORA-20001: 余额不足!*"));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
}

TEST_F(Guard, AnInstalledPresenterTakesOver)
{
    QString seen;
    // No reply is queued here, because the error goes to this callback instead of a message box.
    ui::setErrorPresenter([&](QWidget*, const std::exception& e) { seen = QString::fromUtf8(e.what()); });
    EXPECT_FALSE(ui::guard(nullptr, [] { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(seen, "disk full");
    EXPECT_TRUE(ui::guard(nullptr, [] {}));
}

TEST_F(Guard, ScriptedDialogsAnswerInOrderAndRecordTheirWords)
{
    // The replies are used up in this order, so the calls below must run as message, input, modal
    // dialog.
    dialogs.answer(ui::Answer::Yes).type(QStringLiteral("1234")).drive([](QDialog& d) {
        d.setProperty("seen", true);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ui::message(nullptr, QStringLiteral("提示"), QStringLiteral("继续吗?"), ui::Icon::Question,
                          ui::Buttons::YesNo), ui::Answer::Yes);
    EXPECT_EQ(ui::input(nullptr, QStringLiteral("密码"), QStringLiteral("请输入密码"), {}, true), QStringLiteral("1234"));
    QDialog d;
    d.setObjectName(QStringLiteral("TfrmTest"));
    EXPECT_EQ(ui::runModal(d), QDialog::Accepted);
    EXPECT_TRUE(d.property("seen").toBool());
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.shown()[1].kind, test::ShownDialog::Kind::Input);
    // A modal dialog is recorded under its object name.
    EXPECT_EQ(dialogs.shown()[2].text, QStringLiteral("TfrmTest"));
}

} // namespace
