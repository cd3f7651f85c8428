/*
 * Tests the login log against a connected test database: writing a row at login, stamping the exit
 * date and time when it is closed, and tidying up the workstation at session end. The code under
 * test takes its input from global session values and leaves its results there, so SetUp resets
 * and refills them before every test. A box must have its answer queued before the call that
 * raises it. Checks then compare the globals with the rows read back from the tables.
 */
#include "ShellFixture.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "shell/ui/CashierWindow.h"
#include "session/LoginValues.h"
#include "shell/ui/LoginLog.h"
#include "widgets/ui/TfrmMessage.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace his;
using namespace his::shell;
using namespace his::widgets;

namespace {

class LoginLog : public test::ConnectedWorkstation {
protected:
    void SetUp() override
    {
        ConnectedWorkstation::SetUp();
        // The globals outlive a test, so they are cleared before the known operator, department
        // and workstation are filled in. The inserts further down need the connection made here.
        resetLoginLogValues();
        resetCashierWindowValues();
        ASSERT_TRUE(connect());
        session::gOperatorId = 7;
        session::gOperatorName = QStringLiteral("张敏");
        session::gDepartmentId = 11;
        session::gWorkstationName = QStringLiteral("SFC-01");
        exec(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, FLAG00, YYID00) VALUES (11, '门诊收费处', '1', :id)"),
             {{QStringLiteral("id"), test::Hospital}});
        // Department 12 points at a hospital number for which no flags or names are expected to
        // load, unlike department 11.
        exec(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, FLAG00, YYID00) VALUES (12, '分院收费处', '1', '999999')"));
        // There is no WHERE, so every hospital row gets the flags A and B, which the first test
        // expects back in the session values.
        exec(QStringLiteral("UPDATE XT_YYXX00 SET YYBZ10 = 'A', YYBZ20 = 'B'"));
    }
    void TearDown() override
    {
        resetLoginLogValues();
        resetCashierWindowValues();
        ConnectedWorkstation::TearDown();
    }
    // The site function belongs to the database side; until it is there the login shows the
    // database's refusal and goes on.
    void expectSiteFunctionBox()
    {
        // One queued answer serves one login, so this has to be called again before each further
        // WriteLoginLog.
        if (!db::findProcedure(QStringLiteral("SF_SF_GETYYID00")))
            dialogs.answer(ui::Answer::Ok);
    }
    db::ResultSet logRows()
    {
        // Sorting by row number gives the indexes a fixed meaning; rows[0] is the lowest number.
        return db().query(QStringLiteral("SELECT * FROM XT_XTRZ00 ORDER BY LSH000"));
    }
};

TEST_F(LoginLog, WritesTheLoginRowAndLoadsTheDepartmentHospital)
{
    expectSiteFunctionBox();
    ASSERT_TRUE(WriteLoginLog());
    EXPECT_FALSE(gTerminateRequested);

    const db::ResultSet rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    const db::Row& r = rows[0];
    // The number written to the row must also be left in gLoginLogRowNo, which the tests use to
    // tell which row a login wrote.
    EXPECT_EQ(r.integer(u"LSH000"), session::gLoginLogRowNo);
    EXPECT_GT(session::gLoginLogRowNo, 0);
    EXPECT_EQ(r.integer(u"YGBH00"), 7);
    EXPECT_EQ(r.str(u"DLJSJ0"), QStringLiteral("SFC-01"));
    EXPECT_EQ(r.str(u"XTDM00"), QStringLiteral("4"));
    EXPECT_EQ(r.integer(u"DLKS00"), 11);
    EXPECT_FALSE(session::gDbSessionId.isEmpty());
    EXPECT_EQ(r.str(u"JCID00"), session::gDbSessionId);
    // A login that is still open has an empty exit date and time.
    EXPECT_TRUE(r.str(u"TCRQ00").isEmpty());
    EXPECT_TRUE(r.str(u"TCSJ00").isEmpty());

    // The note names the working connection's own row of the connection log.
    const db::SessionInfo session = db().sessionInfo();
    const db::Row ljRow = db().query(QStringLiteral("SELECT * FROM XT_XTLJ00 WHERE BZ0000 LIKE 'HIS_MZSF_01@%'")).first();
    EXPECT_EQ(ljRow.str(u"SID000"), session.sid);
    EXPECT_EQ(r.str(u"BZ0000"), ljRow.str(u"IP0000") + u'#' + session.sid + u':' + session.serial + u'@' +
                                    ljRow.str(u"PROGRAM"));

    EXPECT_EQ(session::gDeptHospitalId, test::Hospital);
    EXPECT_EQ(session::gDeptHospitalFlag1, QStringLiteral("A"));
    EXPECT_EQ(session::gDeptHospitalFlag2, QStringLiteral("B"));
    EXPECT_EQ(session::gDeptHospitalFullName, QStringLiteral("岚舟市第一人民医院"));
    EXPECT_EQ(session::gDeptHospitalShortName, QStringLiteral("岚舟一院"));
    // Only a database without the function leaves a box to inspect; where it exists, the site
    // hospital number is not checked here.
    if (!db::findProcedure(QStringLiteral("SF_SF_GETYYID00"))) {
        EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("SF_SF_GETYYID00")));
        EXPECT_EQ(dialogs.last().caption, session::appTitle());
        EXPECT_EQ(dialogs.last().icon, ui::Icon::None);
        EXPECT_TRUE(session::gLoginSiteHospitalId.isEmpty());
    }
}

TEST_F(LoginLog, TheNoteIsCutToOneHundredBytesOfTheColumn)
{
    // One single-byte letter and 80 two-byte characters make 161 bytes in GBK, so the program name
    // alone already exceeds the limit of 100.
    exec(QStringLiteral("UPDATE XT_XTLJ00 SET PROGRAM = :p WHERE BZ0000 LIKE 'HIS_MZSF_01@%'"),
         {{QStringLiteral("p"), QStringLiteral("x") + QString(80, QChar(0x6536))}});   // 80 × 收
    expectSiteFunctionBox();
    ASSERT_TRUE(WriteLoginLog());
    const QString note = logRows()[0].str(u"BZ0000");
    EXPECT_LE(text::gbkLength(note), 100);
    // The cut must not split a two-byte character. With 21 bytes before the run, 79 remain, 39
    // characters use 78 of them and the note ends at 99; with 20 before it, exactly 100 are used.
    EXPECT_GE(text::gbkLength(note), 99);
    EXPECT_TRUE(note.endsWith(QChar(0x6536)));
    EXPECT_TRUE(note.contains(u'#'));
}

TEST_F(LoginLog, AReLoginClosesTheFirstRowAndTheExitTheSecond)
{
    expectSiteFunctionBox();
    ASSERT_TRUE(WriteLoginLog());
    // Copied now because the second login overwrites the global.
    const qint64 first = session::gLoginLogRowNo;
    fixedClock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 15, 20)));
    CloseLoginLogRow();
    expectSiteFunctionBox();
    ASSERT_TRUE(WriteLoginLog());
    const qint64 second = session::gLoginLogRowNo;
    EXPECT_NE(first, second);
    // Five seconds past midnight on the next day checks the change of date and the leading zeros.
    // The first row keeping its own stamp proves that the second close leaves it alone.
    fixedClock.set(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 5)));
    CloseSession();

    const db::ResultSet rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].integer(u"LSH000"), first);
    EXPECT_EQ(rows[0].str(u"TCRQ00"), QStringLiteral("20261214"));
    EXPECT_EQ(rows[0].str(u"TCSJ00"), QStringLiteral("10:15:20"));
    EXPECT_EQ(rows[1].integer(u"LSH000"), second);
    EXPECT_EQ(rows[1].str(u"TCRQ00"), QStringLiteral("20261215"));
    EXPECT_EQ(rows[1].str(u"TCSJ00"), QStringLiteral("00:00:05"));
}

TEST_F(LoginLog, ADepartmentWithoutAHospitalRowLeavesTheHospitalValuesEmpty)
{
    struct Case { int department; const char* hospital; };
    // Department 12 has a row, so its hospital number is loaded although the details stay empty;
    // department 99 has none, so the number is emptied too.
    const Case cases[] = {{12, "999999"}, {99, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.department);
        session::gDepartmentId = c.department;
        // Filled in beforehand so that a value left over from an earlier login cannot pass for one
        // that was cleared.
        session::gDeptHospitalId = session::gDeptHospitalFlag1 = session::gDeptHospitalFlag2 = QStringLiteral("stale");
        session::gDeptHospitalFullName = session::gDeptHospitalShortName = QStringLiteral("stale");
        expectSiteFunctionBox();
        ASSERT_TRUE(WriteLoginLog());
        EXPECT_EQ(session::gDeptHospitalId, QString::fromUtf8(c.hospital));
        EXPECT_TRUE(session::gDeptHospitalFlag1.isEmpty());
        EXPECT_TRUE(session::gDeptHospitalFlag2.isEmpty());
        EXPECT_TRUE(session::gDeptHospitalFullName.isEmpty());
        EXPECT_TRUE(session::gDeptHospitalShortName.isEmpty());
    }
}

TEST_F(LoginLog, AFailedWriteShowsTheErrorFormEndsTheProgramAndStops)
{
    // The next row number is taken already.
    const qint64 next = db().nextValue(QStringLiteral("SQ_XT_XTRZ00_LSH000")) + 1;
    exec(QStringLiteral("INSERT INTO XT_XTRZ00 (LSH000, YGBH00) VALUES (:n, 1)"), {{QStringLiteral("n"), next}});
    session::gDeptHospitalId = QStringLiteral("stale");
    QString shown;
    // The text is copied while the form is open. The reference cast throws if a different dialog
    // appears.
    dialogs.drive([&shown](QDialog& d) {
        shown = dynamic_cast<TfrmMessage&>(d).MemoMsg->toPlainText();
        return 0;
    });
    EXPECT_FALSE(WriteLoginLog());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("系统登陆失败！ORA-")));
    EXPECT_EQ(dialogs.last().caption, session::appTitle());
    EXPECT_TRUE(gTerminateRequested);
    // The old value surviving shows that the hospital is not loaded after a failed write; the
    // single row counted next is the planted one.
    EXPECT_EQ(session::gDeptHospitalId, QStringLiteral("stale"));
    EXPECT_EQ(logRows().size(), 1);
}

TEST_F(LoginLog, ClosingDuringSomeonesSaveWaitsForItAndCommitsNoneOfIt)
{
    expectSiteFunctionBox();
    ASSERT_TRUE(WriteLoginLog());
    {
        // While this save is open, the close is queued instead of joining it, so the exit date
        // still reads empty. Rolling back drops the other insert, yet the queued close is carried
        // out afterwards with the fixture's unchanged clock time.
        db::SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (1, 'theirs')"));
        CloseLoginLogRow();
        EXPECT_EQ(db().queuedWrites(), 1);
        EXPECT_TRUE(logRows()[0].str(u"TCRQ00").isEmpty());
        save.rollback();
    }
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_LOG")).toInt(), 0);
    EXPECT_EQ(logRows()[0].str(u"TCSJ00"), QStringLiteral("09:30:00"));
}

TEST_F(LoginLog, TheSessionEndFreesTheMachineAndStopsTheWindowWhenSetUpForIt)
{
    struct Case { const char* stopOld; const char* window; const char* windowState; const char* stateAfter; bool logged; };
    // Only stopOld Y together with a window number sets the window row to 2 and logs it. With
    // either one lacking, the row keeps 0, nothing is logged and the state in memory becomes 3.
    const Case cases[] = {
        {"Y", "3", "2", "2", true},
        {"Y", "", "0", "3", false},
        {"0", "3", "0", "3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stopOld) + "/" + c.window);
        // All cases share one database, so each pass starts from emptied tables.
        exec(QStringLiteral("DELETE FROM XT_SQIPDZ"));
        exec(QStringLiteral("DELETE FROM BM_CKBM00"));
        exec(QStringLiteral("DELETE FROM XT_XTCZRZ"));
        exec(QStringLiteral("INSERT INTO XT_SQIPDZ (JQBH00, IP0000, ZT0000) VALUES ('M07', '10.0.0.5', '1')"));
        exec(QStringLiteral("INSERT INTO XT_SQIPDZ (JQBH00, IP0000, ZT0000) VALUES ('M08', '10.0.0.6', '1')"));
        exec(QStringLiteral("INSERT INTO BM_CKBM00 (CKBH00, CKMC00, ZT0000, BMBH00, FLAG00) VALUES ('3', '三号窗口', '0', 11, '1')"));
        // The trailing blank must not prevent the match with M07, while M08 has to stay at 1.
        gMachineNo = QStringLiteral("M07 ");
        gLocalIpAddress = QStringLiteral("10.0.0.5");
        session::gStopOldCashierWindow = QString::fromUtf8(c.stopOld);
        session::gCashierWindowNo = QString::fromUtf8(c.window);
        gCashierWindowState = QStringLiteral("0");
        CloseSession();
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT ZT0000 FROM XT_SQIPDZ WHERE JQBH00 = 'M07'")).toString(), "0");
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT ZT0000 FROM XT_SQIPDZ WHERE JQBH00 = 'M08'")).toString(), "1");
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT ZT0000 FROM BM_CKBM00")).toString(), QString::fromUtf8(c.windowState));
        EXPECT_EQ(gCashierWindowState, QString::fromUtf8(c.stateAfter));
        const db::ResultSet log = db().query(QStringLiteral("SELECT CZNR00, DATAID FROM XT_XTCZRZ"));
        ASSERT_EQ(log.size(), c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_EQ(log[0].str(u"CZNR00"), QStringLiteral("XTDM:4 操作员:张敏 操作员机器ip:10.0.0.5 操作内容：窗口3状态->2"));
            // DATAID carries the window number as an integer.
            EXPECT_EQ(log[0].integer(u"DATAID"), 3);
        }
    }
}

} // namespace
