/*
 * Checks that the command table, the window registry and the list of windows not yet built agree.
 * The class names are gathered from the commands and looked up in the other two: one test collects
 * names found in neither, the next collects listed names that are registered as well. The
 * remaining tests pin down windows, procedures and demo subsystems by name, so that a dropped
 * registration is noticed.
 */
#include "platform/registry/Registry.h"
#include "shell/engine/Commands.h"
#include "support/Fixtures.h"

namespace his::test {
namespace {

using shell::CommandDef;

// Every window class a command may open: its own, the alternative a parameter chooses, and the
// classes OpenChildByName may open.
QStringList commandWindowClasses()
{
    QStringList classes;
    for (const CommandDef& c : shell::commandTable()) {
        if (!c.windowClass.isEmpty())
            classes << c.windowClass;
        // The choice is optional, and its window may be blank; a blank name would otherwise be
        // reported as a window nobody registered.
        if (c.choice && !c.choice->windowClass.isEmpty())
            classes << c.choice->windowClass;
    }
    classes << shell::openByNameClasses();
    // Several commands may open the same class; each is counted and reported once.
    classes.removeDuplicates();
    return classes;
}

using CommandWindows = AppTest;

TEST_F(CommandWindows, EveryCommandOpensARegisteredWindowOrAListedPlaceholder)
{
    const QStringList classes = commandWindowClasses();
    // Guards the loop below, which would pass without checking anything if the command table came
    // back empty.
    ASSERT_GT(classes.size(), 200);
    QStringList neither;
    for (const QString& c : classes)
        if (!registry().hasWindow(c) && !shell::notBuiltWindowClasses().contains(c))
            neither << c;
    EXPECT_TRUE(neither.isEmpty()) << neither.join(u' ').toStdString();
}

// Once a window is registered its name must leave the placeholder list, or this fails and prints
// it.
TEST_F(CommandWindows, NoListedPlaceholderIsRegistered)
{
    QStringList both;
    for (const QString& c : shell::notBuiltWindowClasses())
        if (registry().hasWindow(c))
            both << c;
    EXPECT_TRUE(both.isEmpty()) << "built windows still listed as not built: " << both.join(u' ').toStdString();
}

TEST_F(CommandWindows, TheBuiltCommandWindowsAreRegistered)
{
    // Unlike the first test, being on the placeholder list does not help here: these classes must
    // be registered.
    for (const char* c : {"TfrmMZSF_FYXX00_REG000", "TfrmMZSF_FYXX00_Search", "TfrmChangePasswd", "TfrmMZSF_YSGHHB",
                          "TfrmMZSF_YSPBB0", "TfrmMZSF_GHLB00", "TfrmMZSF_PBSJ00", "TfrmMZSF_YSTZQR", "TfrmMZSF_BRGH00",
                          "TfrmMZSF_BuyCardInfo", "TfrmIC_YWKDJ", "TfrmMZSF_YWKRK0_CANCEL", "TfrmMZSF_CKRKDJ",
                          "TfrmMZSF_CARD00_ZFKHS0", "TfrmZYSF_FBEDIT",
                          "TfrmMZSF_SearchPerson", "TfrmMZSF_YYGH00", "TfrmMZSF_YYBRGL", "TfrmMZSF_IKYYGHHB",
                          "TfrmMZSF_FYXX00_TuiKuan", "TfrmMZSF_UserCheck", "TfrmZYSF_YJJTK0_TKSH00_REG000"})
        EXPECT_TRUE(registry().hasWindow(QString::fromLatin1(c))) << c;
}

TEST_F(CommandWindows, ProceduresAndDemoRowsComeFromTheSubsystems)
{
    EXPECT_TRUE(registry().procedures().contains(QStringLiteral("SP_YJ_XMWH")));
    EXPECT_TRUE(registry().procedures().contains(QStringLiteral("SP_SF_BRZFMX")));
    EXPECT_TRUE(registry().procedures().contains(QStringLiteral("SP_SF_BRXX00_REG000")));
    // The whole list is compared, order included, so adding, removing or moving a subsystem with
    // demo rows means changing it here too.
    EXPECT_EQ(registry().demoSubsystems(), (QStringList{QStringLiteral("shell"), QStringLiteral("charge"), QStringLiteral("settle"),
                                                       QStringLiteral("invoice"), QStringLiteral("registration"),
                                                       QStringLiteral("accounts"), QStringLiteral("cards"),
                                                       QStringLiteral("slips"), QStringLiteral("cashier"),
                                                       QStringLiteral("refunds"), QStringLiteral("templates"),
                                                       QStringLiteral("receipts"), QStringLiteral("schemes"),
                                                       QStringLiteral("settings"),
                                                       QStringLiteral("closing"),
                                                       QStringLiteral("reports"), QStringLiteral("insured work states")}));
}

} // namespace
} // namespace his::test
