/*
 * Runs the workstation's database connect against prepared data and checks what it leaves behind.
 * A test stores password texts or writes INI files, queues an answer where a message box is
 * expected, then calls connect(). Afterwards it looks at the result, the boxes shown,
 * gTerminateRequested and the named connections: "Login" is gone after success, and "His_DB" must
 * not exist after a refusal. Some expectations depend on the backend, because the embedded file
 * has no accounts or passwords.
 */
#include "ShellFixture.h"
#include "shell/ui/DataModule.h"
#include "session/LoginIni.h"
#include "session/PasswordForms.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::shell;
using namespace his::widgets;

namespace {

class ConnectDatabaseTest : public test::ConnectedWorkstation {
protected:
    // Expects exactly one critical box with this full text, plus the request to terminate. The
    // ASSERT leaves this helper, not the calling test, and keeps last() from being read when no
    // box was shown.
    void expectFailure(const char* text)
    {
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.last().caption, QStringLiteral("岚舟门诊收费管理台"));
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(text));
        EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
        EXPECT_TRUE(gTerminateRequested);
    }
};

TEST_F(ConnectDatabaseTest, ConnectsInTwoStepsAndLogsBothWithoutSecrets)
{
    ASSERT_TRUE(connect());
    EXPECT_FALSE(db::hasConnection(QStringLiteral("Login")));
    db::Connection& work = dm->DBHis();
    // Postgres folds an unquoted role name to lower case, so HIS_MZSF_01 is reported as
    // his_mzsf_01.
    if (work.backend() == db::Backend::Postgres) {
        EXPECT_EQ(work.queryValue(QStringLiteral("SELECT current_user")).toString(), "his_mzsf_01");
    }
    // Sorting by BZ0000 fixes the row order whichever step logged first: "HIS_MZSF_01@..." comes
    // before "scott@...", with or without regard to case.
    const db::ResultSet log = work.query(QStringLiteral("SELECT XTDM00, PROGRAM, SID000, LJRQ00, LJSJ00, BZ0000 FROM XT_XTLJ00 ORDER BY BZ0000"));
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].str(u"BZ0000").startsWith(QStringLiteral("HIS_MZSF_01@a1001:")));
    EXPECT_TRUE(log[1].str(u"BZ0000").startsWith(QStringLiteral("scott@a1001:")));
    for (const db::Row& r : log) {
        EXPECT_EQ(r.str(u"XTDM00"), "4");
        EXPECT_EQ(r.str(u"LJRQ00"), "20261214");
        EXPECT_EQ(r.str(u"LJSJ00"), "09:30:00");
        EXPECT_TRUE(r.str(u"PROGRAM").endsWith(QStringLiteral("+岚舟门诊收费管理台")));
        EXPECT_FALSE(r.str(u"SID000").isEmpty());
        // Neither the hash nor the plain word may reach the log text.
        EXPECT_FALSE(r.str(u"BZ0000").contains(session::HashPassword(7, QStringLiteral("secret"))));
        EXPECT_FALSE(r.str(u"BZ0000").contains(QStringLiteral("secret")));
    }
    EXPECT_FALSE(gTerminateRequested);
}

TEST_F(ConnectDatabaseTest, TheModeQuestionConnectsWithoutAnOperator)
{
    // With "0" as the user, the log text ends in "@0:0", where a named operator gives "@a1001:"
    // and more.
    EXPECT_TRUE(connect(QStringLiteral("0")));
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_XTLJ00 WHERE BZ0000 = 'HIS_MZSF_01@0:0'")).toInt(), 1);
}

TEST_F(ConnectDatabaseTest, AnUnknownUserFailsSilentlyAndLeavesNoWorkingConnection)
{
    // Unlike the other failures here, this one shows no box and does not ask the program to
    // terminate, so no answer is queued.
    EXPECT_FALSE(connect(QStringLiteral("NOBODY")));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(gTerminateRequested);
    EXPECT_FALSE(db::hasConnection(QStringLiteral("His_DB")));
}

TEST_F(ConnectDatabaseTest, AKeyTextThatIsNoHospitalIsRefused)
{
    // The password itself is right and just the key text 999999 is wrong, so the refusal must come
    // from the check of the key text.
    storePassword(session::EncodePassword(QStringLiteral("999999"), schemaPassword), QString());
    dialogs.answer(ui::Answer::Ok);
    EXPECT_FALSE(connect());
    expectFailure("无法连接数据库！");
    EXPECT_FALSE(db::hasConnection(QStringLiteral("His_DB")));
}

TEST_F(ConnectDatabaseTest, ABlankEncodingFallsBackToTheLegacyFormAndSkipsTheHospitalCheck)
{
    // The legacy form is encoded from the password alone. It carries no key text that could be
    // compared with a hospital.
    storePassword(QString(), session::LegacyEncodePassword(schemaPassword));
    EXPECT_TRUE(connect());
}

TEST_F(ConnectDatabaseTest, ABlankPasswordCannotOpenAServerThatAsksForOne)
{
    storePassword(QString(), QString());
    if (test::backendUnderTest() != db::Backend::Postgres) {
        EXPECT_TRUE(connect());   // the embedded file has no passwords
        return;
    }
    dialogs.answer(ui::Answer::Ok);
    EXPECT_FALSE(connect());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // Compares just the start, since more text may follow; expectFailure() would demand the whole
    // text.
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("数据库连接失败！")));
    EXPECT_TRUE(gTerminateRequested);
}

TEST_F(ConnectDatabaseTest, ASchemaWithoutThePasswordColumnUsesTheLegacyForm)
{
    db::Connection& owner = test::database().owner();
    // Each ALTER is committed in its own scope, so that the connection under test sees the changed
    // table.
    auto alter = [&](const QString& ddl) {
        db::SaveScope save(owner);
        owner.execDdl(ddl);
        save.commit();
    };
    storePassword(QString(), session::LegacyEncodePassword(schemaPassword));
    alter(QStringLiteral("ALTER TABLE XT_DBMS00 DROP COLUMN SJKKL0"));
    // The result is kept and checked after the column is back. An ASSERT here would return early
    // on failure and leave the table without SJKKL0.
    const bool ok = connect();
    alter(QStringLiteral("ALTER TABLE XT_DBMS00 ADD COLUMN SJKKL0 TEXT"));
    EXPECT_TRUE(ok);
}

TEST_F(ConnectDatabaseTest, AnUnknownAliasFailsTheFirstStep)
{
    write(QStringLiteral("Login.INI"), "[MAIN]\r\nSERVERNAME=NOWHERE\r\nUSERNAME=HIS_MZSF_01\r\n");
    dialogs.answer(ui::Answer::Ok);
    EXPECT_FALSE(connect());
    expectFailure("第一次连接数据库失败！");
}

TEST_F(ConnectDatabaseTest, AWrongBootstrapPasswordFailsTheFirstStepOnAServer)
{
    if (test::backendUnderTest() != db::Backend::Postgres)
        GTEST_SKIP() << "the embedded file has no accounts";
    // Name and password are each encoded with their own key text. The name is the one that works
    // elsewhere, so the password alone causes the failure.
    write(QStringLiteral("FirstLogin.INI"),
          "[MAIN]\r\nFirstName=" + session::EncodePassword(QStringLiteral("k1"), QStringLiteral("scott")).toUtf8() +
              "\r\nFirstPass=" + session::EncodePassword(QStringLiteral("k2"), QStringLiteral("wrong")).toUtf8() + "\r\n");
    dialogs.answer(ui::Answer::Ok);
    EXPECT_FALSE(connect());
    expectFailure("第一次连接数据库失败！");
}

} // namespace
