/*
 * Keeps the login's row in XT_XTRZ00 from start to end. WriteLoginLog inserts it, remembers its
 * number in session::gLoginLogRowNo and loads the department's hospital values into the session
 * globals; CloseLoginLogRow and CloseSession later use that number to enter the exit time. The
 * writes go through RunOwnWrite with lambdas that hold copies of their values, because a write may
 * be queued and the globals may have changed by the time it runs.
 */
#include "shell/ui/LoginLog.h"

#include "shell/ui/CashierWindow.h"
#include "shell/ui/DataModule.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "widgets/ui/Messages.h"
#include "shell/engine/OwnWrite.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

#include <memory>

namespace his::shell {

namespace {


// The log note's column holds 100 bytes of the system code page.
QString cutToGbkBytes(const QString& text, int bytes)
{
    QString out;
    // Goes forward by whole characters and measures the text including the next one, so neither a
    // surrogate pair nor a double-byte character is split. With a limit of 5, "中文a中" counts 2, 4,
    // 5 and then 7 bytes, and "中文a" is returned.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString next = text.mid(i, n);
        if (text::gbkLength(out + next) > bytes)
            break;
        out += next;
        i += n;
    }
    return out;
}

// The working connection as its XT_XTLJ00 row recorded it: address#sid:serial@program.
QString connectionNote(db::Connection& c, const db::SessionInfo& session)
{
    // Session id and serial together pick the row that ConnectDatabase logged for this connection.
    // Without such a row the note is empty and the login goes on.
    const db::ResultSet rows = c.query(
        QStringLiteral("SELECT IP0000, SID000, SERIAL, PROGRAM FROM XT_XTLJ00 WHERE SID000 = :sid AND SERIAL = :serial LIMIT 1"),
        {{QStringLiteral("sid"), session.sid}, {QStringLiteral("serial"), session.serial}});
    if (rows.empty())
        return {};
    const db::Row& r = rows.first();
    const QString note = r.str(u"IP0000").trimmed() + u'#' + r.str(u"SID000").trimmed() + u':' +
                         r.str(u"SERIAL").trimmed() + u'@' + r.str(u"PROGRAM").trimmed();
    // Trimmed again because the cut can leave a blank at the end.
    return cutToGbkBytes(note, 100).trimmed();
}

void closeLogRow(db::Connection& c)
{
    // Copied before the write is handed over, so a later resetLoginLogValues cannot turn the
    // update to another row number.
    const qint64 row = session::gLoginLogRowNo;
    RunOwnWrite(c, QStringLiteral("XT_XTRZ00 exit"), [row](db::Connection& conn) {
        const QDateTime now = conn.serverNow();
        conn.exec(QStringLiteral("UPDATE XT_XTRZ00 SET TCRQ00 = :rq, TCSJ00 = :sj WHERE LSH000 = :lsh"),
                  {{QStringLiteral("rq"), now.toString(QStringLiteral("yyyyMMdd"))},
                   {QStringLiteral("sj"), now.toString(QStringLiteral("HH:mm:ss"))},
                   {QStringLiteral("lsh"), row}});
    });
}

} // namespace

bool WriteLoginLog()
{
    db::Connection& c = hisDb();
    const db::SessionInfo info = c.sessionInfo();
    session::gDbSessionId = info.sid.trimmed();
    const QString note = connectionNote(c, info);

    // The row number is drawn inside the row's own save, so a queued write cannot reuse a number.
    const auto written = std::make_shared<bool>(true);
    const qint64 operatorId = session::gOperatorId;
    const qint64 departmentId = session::gDepartmentId;
    const QString workstation = session::gWorkstationName;
    const QString systemCode = session::gSystemCode;
    // An empty session id is stored as a single blank in the row; the global itself stays empty.
    const QString sessionId = session::gDbSessionId.isEmpty() ? QStringLiteral(" ") : session::gDbSessionId;
    RunOwnWrite(
        c, QStringLiteral("XT_XTRZ00 login"),
        [=](db::Connection& conn) {
            const qint64 row = conn.nextValue(QStringLiteral("SQ_XT_XTRZ00_LSH000"));
            conn.exec(QStringLiteral("INSERT INTO XT_XTRZ00 (LSH000, YGBH00, DLJSJ0, XTDM00, JCID00, BZ0000, DLKS00) "
                                     "VALUES (:lsh, :ygbh, :jsj, :xtdm, :jcid, :bz, :dlks)"),
                      {{QStringLiteral("lsh"), row}, {QStringLiteral("ygbh"), operatorId},
                       {QStringLiteral("jsj"), workstation}, {QStringLiteral("xtdm"), systemCode},
                       {QStringLiteral("jcid"), sessionId}, {QStringLiteral("bz"), note},
                       {QStringLiteral("dlks"), departmentId}});
            // Set only after the insert has gone through, so a failed insert leaves no number for
            // the closing update to use.
            session::gLoginLogRowNo = row;
        },
        [written](const QString& error) {
            *written = false;
            widgets::ShowMessageForm(QString(), QStringLiteral("系统登陆失败！") + error);
            RequestTerminate();
        });
    if (!*written)
        return false;

    // Cleared before the query, as are the hospital values further down, so that a missing row
    // leaves them empty and does not keep those of an earlier login.
    session::gDeptHospitalId.clear();
    const db::ResultSet dept = c.query(QStringLiteral("SELECT YYID00 FROM BM_BMBM00 WHERE BMBH00 = :bmbh"),
                                       {{QStringLiteral("bmbh"), departmentId}});
    if (!dept.empty())
        session::gDeptHospitalId = dept.first().str(u"YYID00");

    session::gDeptHospitalFlag1.clear();
    session::gDeptHospitalFlag2.clear();
    session::gDeptHospitalFullName.clear();
    session::gDeptHospitalShortName.clear();
    const db::ResultSet hospital = c.query(
        QStringLiteral("SELECT YYBZ10, YYBZ20, YYQC00, YYJC00, YYFZ00 FROM XT_YYXX00 WHERE YYID00 = :yyid"),
        {{QStringLiteral("yyid"), session::gDeptHospitalId}});
    if (!hospital.empty()) {
        const db::Row& h = hospital.first();
        session::gDeptHospitalFlag1 = h.str(u"YYBZ10");
        session::gDeptHospitalFlag2 = h.str(u"YYBZ20");
        session::gDeptHospitalFullName = h.str(u"YYQC00");
        session::gDeptHospitalShortName = h.str(u"YYJC00");
    }

    // The reads above let a DbError through to the caller; this call handles its own errors. On
    // failure gLoginSiteHospitalId keeps the value it had.
    try {
        db::StoredProc site(c, QStringLiteral("SF_SF_GETYYID00"));
        site.execProc();
        session::gLoginSiteHospitalId = site.str(QStringLiteral("YYID00"));
    } catch (const db::DbError& e) {
        widgets::ShowAppMessage(e.text(), -1);
    } catch (const std::exception& e) {
        widgets::ShowAppMessage(QString::fromUtf8(e.what()), -1);
    }
    return true;
}

void CloseLoginLogRow()
{
    closeLogRow(hisDb());
}

void CloseSession()
{
    db::Connection& c = hisDb();
    closeLogRow(c);

    // The machine number is trimmed and copied for the lambda, like the row number in closeLogRow.
    const QString machine = gMachineNo.trimmed();
    RunOwnWrite(c, QStringLiteral("XT_SQIPDZ exit"), [machine](db::Connection& conn) {
        conn.exec(QStringLiteral("UPDATE XT_SQIPDZ SET ZT0000 = '0' WHERE JQBH00 = :jqbh"),
                  {{QStringLiteral("jqbh"), machine}});
    });

    // The state is "3" unless the window is to be stopped, which needs both the "Y" setting and a
    // chosen window number; then it is "2", the same value the update writes. It is set before the
    // update runs and does not depend on its outcome.
    gCashierWindowState = QStringLiteral("3");
    if (session::gStopOldCashierWindow == u"Y" && !session::gCashierWindowNo.isEmpty()) {
        gCashierWindowState = QStringLiteral("2");
        const QString window = session::gCashierWindowNo.trimmed();
        RunOwnWrite(c, QStringLiteral("BM_CKBM00 exit"), [window](db::Connection& conn) {
            conn.exec(QStringLiteral("UPDATE BM_CKBM00 SET ZT0000 = '2' WHERE CKBH00 = :ckbh"),
                      {{QStringLiteral("ckbh"), window}});
            // Logged only once the stop itself has succeeded.
            WriteOperationLog(window, QString(), QStringLiteral("2"));
        });
    }
}

// Belongs after CloseLoginLogRow or CloseSession: both read gLoginLogRowNo when they are called,
// and a reset before them would leave them with 0.
void resetLoginLogValues()
{
    session::gDbSessionId.clear();
    session::gLoginLogRowNo = 0;
    session::gDeptHospitalId.clear();
    session::gDeptHospitalFlag1.clear();
    session::gDeptHospitalFlag2.clear();
    session::gDeptHospitalFullName.clear();
    session::gDeptHospitalShortName.clear();
}

} // namespace his::shell
