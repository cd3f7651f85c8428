/*
 * Tests the database and program version checks by storing versions in XT_DBMS00 and XT_YYXT00 and
 * then looking at the result, the dialog, the error file and the globals the checks change.
 * CheckSoftwareVersion goes through the database check first, so a test of the program version
 * needs a database version that passes; SetUp stores a passing pair and each test changes what it
 * needs. To make a query fail, shadowTable hides a real table behind one without the expected
 * columns. The last two tests cover the helpers GetListField and QueryFirstText.
 */
#include "support/Fixtures.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "shell/ui/DataModule.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "shell/ui/VersionCheck.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace his;
using namespace his::shell;

namespace {

// Both texts stop before the actual version, which the cases append with the closing "。". TooLow
// is for an older third field or no version at all, Wrong for other leading fields, even lower
// ones such as 04.10.
const QString TooLow = QStringLiteral("数据库版本低，软件无法运行，请联系管理员！\r\n本软件运行要求的数据库版本为：05.00.140816，实际的数据库版本为：");
const QString Wrong = QStringLiteral("数据库版本错误，软件无法运行，请联系管理员！\r\n本软件运行要求的数据库版本为：05.00.140816，实际的数据库版本为：");

class VersionCheck : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        resetVersionValues();
        gTerminateRequested = false;
        setDatabaseVersion(QStringLiteral("05.00.140816"));
        setRequiredVersion(QStringLiteral("05.00.140816.002"));
    }
    void TearDown() override
    {
        gTerminateRequested = false;
        resetVersionValues();
        DbTest::TearDown();
    }
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        db().exec(sql, params);
        save.commit();
    }
    // No value leaves the table without a row, while an empty QString stores a row without a
    // version text; the check has to refuse both.
    void setDatabaseVersion(const std::optional<QString>& version)
    {
        exec(QStringLiteral("DELETE FROM XT_DBMS00"));
        if (version)
            exec(QStringLiteral("INSERT INTO XT_DBMS00 (SJKYH0, SYZT00, DBBB00) VALUES ('his_mzsf_01', '1', :v)"),
                 {{QStringLiteral("v"), *version}});
    }
    void setRequiredVersion(const QString& version)
    {
        exec(QStringLiteral("DELETE FROM XT_YYXT00"));
        exec(QStringLiteral("INSERT INTO XT_YYXT00 (XTDM00, XTBB00, BBXH00, BMXZ00) VALUES ('4', :v, '1', '0a')"),
             {{QStringLiteral("v"), version}});
    }
    QStringList errorFiles() const
    {
        return QDir(workstation::folder()).entryList({QStringLiteral("error*.log")}, QDir::Files);
    }
    // Makes "His_DB" a fresh connection (nothing prepared on it) inside an open save, and shadows
    // the table with a temporary one that lacks the program's columns.
    std::unique_ptr<db::SaveScope> shadowTable(const QString& table)
    {
        db::addConnection(test::database().connect());
        // The scope opens after the connection is replaced, since db() must already give the new
        // one, and before the table is created, so that a rollback removes it. An unqualified name
        // finds the temporary table before the real one. The caller must hold the returned scope
        // while the shadow is needed.
        auto save = std::make_unique<db::SaveScope>(db());
        db().execDdl(QStringLiteral("CREATE TEMP TABLE %1 (OTHER0 TEXT)").arg(table));
        return save;
    }
};

TEST_F(VersionCheck, DatabaseVersionsPassWhenEqualOrNewerInTheSameMajorVersion)
{
    struct Case { std::optional<QString> stored; bool passes; QString message; };
    // The required version is 05.00.140816. 05.00.150101 passes because 150101 is above 140816,
    // and the "-rc2" tail does no harm. 06.00.140816 is refused although it is newer, because its
    // first field differs.
    const Case cases[] = {
        {QStringLiteral("05.00.140816"), true, {}},
        {QStringLiteral("05.00.150101"), true, {}},
        {QStringLiteral("05.00.140816-rc2"), true, {}},
        {QStringLiteral("05.00.140101"), false, TooLow + QStringLiteral("05.00.140101。")},
        {QStringLiteral("06.00.140816"), false, Wrong + QStringLiteral("06.00.140816。")},
        {QStringLiteral("04.10.140816"), false, Wrong + QStringLiteral("04.10.140816。")},
        {std::nullopt, false, TooLow + QStringLiteral("。")},
        {QString(), false, TooLow + QStringLiteral("。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<no row>")).toStdString());
        setDatabaseVersion(c.stored);
        // Dialogs and the terminate flag carry over from the previous case, so both are cleared
        // for the checks below to count this case alone.
        dialogs.clear();
        gTerminateRequested = false;
        if (!c.passes)
            dialogs.answer(ui::Answer::Ok);
        EXPECT_EQ(CheckDatabaseVersion(), c.passes);
        EXPECT_EQ(gTerminateRequested, !c.passes);
        if (c.passes) {
            EXPECT_TRUE(dialogs.shown().empty());
            continue;
        }
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.last().caption, QStringLiteral("警告"));
        EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
        EXPECT_EQ(dialogs.last().text, c.message);
    }
}

TEST_F(VersionCheck, ASchemaWithoutTheVersionColumnIsRefusedAndTheOpenSaveGoesOn)
{
    // Without DBBB00 the version query fails instead of finding no row, and that has its own
    // message.
    auto save = shadowTable(QStringLiteral("XT_DBMS00"));
    dialogs.answer(ui::Answer::Ok);
    EXPECT_FALSE(CheckDatabaseVersion());
    EXPECT_EQ(dialogs.last().text, QStringLiteral("本软件已升级为对数据库版本的控制\r\n请联系管理员！\r\n"));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("警告"));
    EXPECT_TRUE(gTerminateRequested);
    // The failed statement did not abort the transaction around it.
    db().exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (1, 'x')"));
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_LOG")).toInt(), 1);
    // Takes back both the TST_LOG row and the shadow table.
    save->rollback();
}

TEST_F(VersionCheck, ProgramVersionsCompareByTheirFirstThreeFields)
{
    struct Case { QString required; QString testBuild; bool passes; QString testBuildAfter; };
    // The program is 05.00.140816.002. Required .001 passes because the fourth field is not
    // compared, and 05.00.140817 passes only with the test build flag at "Y", which then stays; on
    // a match "Y" falls back to "N". "7.0版" and "3.1版" pass whatever the program's version and set
    // "Z", but "6.0版" is refused.
    const Case cases[] = {
        {QStringLiteral("05.00.140816.002"), QStringLiteral("N"), true, QStringLiteral("N")},
        {QStringLiteral("05.00.140816.002"), QStringLiteral("Y"), true, QStringLiteral("N")},
        {QStringLiteral("05.00.140816.001"), QStringLiteral("N"), true, QStringLiteral("N")},
        {QStringLiteral(" 05.00.140816-hotfix "), QStringLiteral("N"), true, QStringLiteral("N")},
        {QStringLiteral("05.00.140817"), QStringLiteral("Y"), true, QStringLiteral("Y")},
        {QStringLiteral("7.0版"), QStringLiteral("N"), true, QStringLiteral("Z")},
        {QStringLiteral("3.1版 "), QStringLiteral("N"), true, QStringLiteral("Z")},
        {QStringLiteral("6.0版"), QStringLiteral("N"), false, QStringLiteral("N")},
        {QStringLiteral("05.00.140817"), QStringLiteral("N"), false, QStringLiteral("N")},
        {QString(), QStringLiteral("N"), false, QStringLiteral("N")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.required.toStdString() + " / " + c.testBuild.toStdString());
        setRequiredVersion(c.required);
        // A refused case leaves an error file, which would spoil the count for the next one.
        for (const QString& f : errorFiles())
            QFile::remove(QDir(workstation::folder()).filePath(f));
        dialogs.clear();
        gTerminateRequested = false;
        session::gTestBuild = c.testBuild;
        if (!c.passes)
            dialogs.answer(ui::Answer::Ok);
        QString kinds;
        EXPECT_EQ(CheckSoftwareVersion(kinds), c.passes);
        // The kinds and the required version are handed out on a refusal too, the version with its
        // surrounding blanks kept.
        EXPECT_EQ(kinds, QStringLiteral("0a"));
        EXPECT_EQ(gRequiredSoftwareVersion, c.required);
        EXPECT_EQ(session::gTestBuild, c.testBuildAfter);
        EXPECT_EQ(gTerminateRequested, !c.passes);
        EXPECT_EQ(errorFiles().size(), c.passes ? 0 : 1);
    }
}

TEST_F(VersionCheck, AProgramMismatchLeavesTheErrorFileAndShowsTheSameText)
{
    setRequiredVersion(QStringLiteral("05.00.140817"));
    dialogs.answer(ui::Answer::Ok);
    QString kinds;
    EXPECT_FALSE(CheckSoftwareVersion(kinds));
    const QString text = QStringLiteral("软件版本错误，软件无法运行，请联系管理员！\n要求的版本为:05.00.140817\n"
                                        "本软件版本为:05.00.140816.002\n测试信息：4");
    EXPECT_EQ(dialogs.last().text, text);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("警告"));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
    QFile f(QDir(workstation::folder()).filePath(QStringLiteral("error20261214093000.log")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds the dialog's text in GBK with CRLF line ends and one more CRLF at the end.
    // replace() changes its string in place, so it works on a copy.
    EXPECT_EQ(text::fromGbk(f.readAll()), QString(text).replace(u'\n', QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

TEST_F(VersionCheck, ADatabaseMismatchStopsBeforeTheProgramCheck)
{
    setDatabaseVersion(QStringLiteral("06.00.140816"));
    // Both versions are wrong here, so the dialog that appears shows which check ran first.
    setRequiredVersion(QStringLiteral("05.00.140817"));
    gRequiredSoftwareVersion = QStringLiteral("untouched");
    dialogs.answer(ui::Answer::Ok);
    QString kinds = QStringLiteral("untouched");
    EXPECT_FALSE(CheckSoftwareVersion(kinds));
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("数据库版本错误")));
    EXPECT_TRUE(errorFiles().isEmpty());
    EXPECT_EQ(kinds, QStringLiteral("untouched"));
    EXPECT_EQ(gRequiredSoftwareVersion, QStringLiteral("untouched"));
}

TEST_F(VersionCheck, AFailingSystemQueryReachesTheCaller)
{
    // XT_DBMS00 stays real, so the database check passes and the error comes from the program
    // query. It is thrown to the caller and does not request termination.
    auto save = shadowTable(QStringLiteral("XT_YYXT00"));
    QString kinds;
    EXPECT_THROW(CheckSoftwareVersion(kinds), db::DbError);
    EXPECT_FALSE(gTerminateRequested);
    save->rollback();
}

TEST_F(VersionCheck, ListFieldsCountFromOneAndStopAtTheLast)
{
    struct Case { const char* text; const char* sep; int number; const char* field; };
    // Number 0 gives the first field and a number past the end the last: field 4 of "05.00.140816"
    // is "140816". Empty fields inside the text count, as in "a;;c", but a separator at the very
    // end adds none, so " 05.00.140816. " also ends at "140816". "--" is one separator of two
    // characters.
    const Case cases[] = {
        {"05.00.140816.002", ".", 1, "05"},
        {"05.00.140816.002", ".", 3, "140816"},
        {"05.00.140816", ".", 4, "140816"},
        {" 05.00.140816. ", ".", 9, "140816"},
        {"a;;c", ";", 2, ""},
        {"abc", ".", 1, "abc"},
        {"abc", ".", 0, "abc"},
        {"", ".", 2, ""},
        {"甲,乙,丙", ",", 2, "乙"},
        {"x--y--z", "--", 3, "z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetListField(QString::fromUtf8(c.text), QString::fromUtf8(c.sep), c.number), QString::fromUtf8(c.field))
            << c.text << " #" << c.number;
}

TEST_F(VersionCheck, QueryFirstTextGivesTheFirstFieldEmptyOrMinusOne)
{
    EXPECT_EQ(QueryFirstText(QStringLiteral("SELECT DBBB00, SJKYH0 FROM XT_DBMS00")), QStringLiteral("05.00.140816"));
    // The quotes stay part of the bound value, so no hospital matches and the count comes back as
    // the text "0".
    EXPECT_EQ(QueryFirstText(QStringLiteral("SELECT COUNT(1) FROM XT_YYXX00 WHERE YYID00 IN (:id)"),
                             {{QStringLiteral("id"), QStringLiteral("x') OR ('1'='1")}}),
              QStringLiteral("0"));
    // An unset field and a missing row both give an empty text, so a caller cannot tell them
    // apart; a failing statement gives "-1".
    EXPECT_EQ(QueryFirstText(QStringLiteral("SELECT SJKKL0 FROM XT_DBMS00")), QString());
    EXPECT_EQ(QueryFirstText(QStringLiteral("SELECT DBBB00 FROM XT_DBMS00 WHERE SJKYH0 = 'nobody'")), QString());
    EXPECT_EQ(QueryFirstText(QStringLiteral("SELECT NOSUCH FROM XT_DBMS00")), QStringLiteral("-1"));

    // Inside an open save the failure is undone alone.
    db::SaveScope save(db());
    db().exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (1, 'kept')"));
    EXPECT_EQ(QueryFirstText(QStringLiteral("SELECT NOSUCH FROM XT_DBMS00")), QStringLiteral("-1"));
    // Reading the row after the failure shows that the earlier insert survived and that the
    // transaction still accepts statements.
    EXPECT_EQ(QueryFirstText(QStringLiteral("SELECT TEXT00 FROM TST_LOG")), QStringLiteral("kept"));
    save.commit();
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_LOG")).toInt(), 1);
}

} // namespace
