/*
 * Builds the queries for messages by joining shared conditions to a base statement, and records
 * which messages were read. A reader, taken once from the login and the server's date, supplies
 * the values for the conditions. The queries start from one common parameter list and remove or
 * add entries until it fits their text. Reading a message adds a log row, and that row takes the
 * message out of the unread list for the same operator and department.
 */
#include "widgets/engine/SystemMessages.h"

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

namespace his::widgets {

namespace {

// The stored list and the wanted number are both wrapped in commas, so department 12 is found in
// "3,12,45" but not in "3,112". A null list admits every department.
const QString DepartmentCondition =
    QStringLiteral(" AND (a.JSKSBH IS NULL OR (',' || a.JSKSBH || ',') LIKE :deptlike)");
// The system restriction applies to the '1' rows alone; '0' rows pass for any system. Text that
// includes this condition needs :sys bound.
const QString NoticeOrPlain =
    QStringLiteral(" AND ((a.XXXZ00 = '1' AND (a.XTDM00 = '-1' OR a.XTDM00 = :sys)) OR a.XXXZ00 = '0')");
const QString NoticeOnly = QStringLiteral(" AND a.XXXZ00 = '1' AND (a.XTDM00 = '-1' OR a.XTDM00 = :sys)");

// The order today, sys, deptlike matters: UnreadMessages and PublishingDepartments remove entries
// by position.
db::Params readerParams(const MessageReader& r)
{
    return {{QStringLiteral("today"), r.today},
            {QStringLiteral("sys"), r.systemCode},
            {QStringLiteral("deptlike"), QStringLiteral("%,") + QString::number(r.departmentId) + QStringLiteral(",%")}};
}

} // namespace

MessageReader currentMessageReader(db::Connection& db)
{
    MessageReader r;
    r.operatorId = session::gOperatorId;
    r.departmentId = session::gDepartmentId;
    r.systemCode = session::gSystemCode;
    // The server's date, so a wrong clock on the workstation does not change which messages are
    // valid.
    r.today = db.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    // Without a parameter cache the switch counts as off.
    r.plainMessages = session::gParameter &&
                      session::gParameter->GetCS(QStringLiteral("XT_SFTPTSXXGN"), QStringLiteral("N")) == u"Y";
    return r;
}

qint64 CountWaitingMessages(db::Connection& db, const MessageReader& reader)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM VW_HT_XTTSXX a WHERE a.YXQ000 >= :today") + DepartmentCondition +
                        (reader.plainMessages ? NoticeOrPlain : NoticeOnly);
    return db.queryValue(sql, readerParams(reader)).toInt();
}

db::ResultSet UnreadMessages(db::Connection& db, const MessageReader& reader)
{
    QString sql = QStringLiteral("SELECT a.XH0000, a.XTDM00, a.CZYKSM, a.CZRQ00, a.XXNR00, a.XXNR01 FROM VW_HT_XTTSXX a "
                                 "WHERE a.YXQ000 >= :today");
    sql += reader.plainMessages ? QStringLiteral(" AND a.XXXZ00 = '0'") : NoticeOrPlain;
    sql += DepartmentCondition;
    // A log row counts only for the same operator and department, so a message read in one
    // department is still unread for that operator in another.
    sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM XT_YHXXRZ b WHERE b.XH0000 = a.XH0000 AND b.JSYGBH = :op "
                          "AND b.JSKSBH = :dept) ORDER BY a.XH0000");
    db::Params p = readerParams(reader);
    // Index 1 is sys in the list from readerParams. It goes because this branch's text has no
    // :sys; the other branch keeps it.
    if (reader.plainMessages)
        p.erase(p.begin() + 1);   // no system code in the plain-only query
    p.emplace_back(QStringLiteral("op"), reader.operatorId);
    p.emplace_back(QStringLiteral("dept"), QString::number(reader.departmentId));
    return db.query(sql, p);
}

db::ResultSet BrowseMessages(db::Connection& db, const MessageReader& reader, const MessageFilter& f)
{
    QString sql = QStringLiteral("SELECT * FROM VW_BM_SYSTEMMESSAGE a WHERE (a.XTDM00 = '-1' OR a.XTDM00 = :sys) AND ");
    sql += f.expired ? QStringLiteral("a.YXQ000 < :today") : QStringLiteral("a.YXQ000 >= :today");
    // The base text already uses :sys, so the parameter stays needed even for Plain, whose own
    // condition does not name it.
    switch (f.kind) {
    case MessageKind::All: sql += NoticeOrPlain; break;
    case MessageKind::Notice: sql += NoticeOnly; break;
    case MessageKind::Plain: sql += QStringLiteral(" AND a.XXXZ00 = '0'"); break;
    }
    db::Params p = readerParams(reader);
    if (f.publishingDepartment != 0) {
        sql += QStringLiteral(" AND a.CZYKS0 = :czyks");
        p.emplace_back(QStringLiteral("czyks"), f.publishingDepartment);
    }
    // The start date alone switches the range on, so toDate must be filled with it. Both ends are
    // included, and "YYYYMMDD" texts of equal length sort in date order.
    if (!f.fromDate.isEmpty()) {
        sql += QStringLiteral(" AND a.CZRQ00 BETWEEN :fromdate AND :todate");
        p.emplace_back(QStringLiteral("fromdate"), f.fromDate);
        p.emplace_back(QStringLiteral("todate"), f.toDate);
    }
    sql += DepartmentCondition;
    sql += f.descending ? QStringLiteral(" ORDER BY a.XH0000 DESC") : QStringLiteral(" ORDER BY a.XH0000");
    return db.query(sql, p);
}

db::ResultSet PublishingDepartments(db::Connection& db, const MessageReader& reader)
{
    // Index 0 is today, which this query does not use. "WHERE 1 = 1" is there so that the shared
    // conditions, which begin with AND, can follow.
    db::Params p = readerParams(reader);
    p.erase(p.begin());   // no date here
    return db.query(QStringLiteral("SELECT DISTINCT a.CZYKS0, b.BMMC00 FROM VW_BM_SYSTEMMESSAGE a JOIN BM_BMBM00 b "
                                   "ON a.CZYKS0 = b.BMBH00 WHERE 1 = 1") +
                        DepartmentCondition + (reader.plainMessages ? NoticeOrPlain : NoticeOnly) +
                        QStringLiteral(" ORDER BY a.CZYKS0"),
                    p);
}

bool WriteMessageLog(db::Connection& db, const MessageReader& reader, const QString& number, const QString& systemCode)
{
    // Captures copies, because a deferred write runs after this function has returned. It takes
    // the connection as an argument for the same reason.
    const auto write = [reader, number, systemCode](db::Connection& c) {
        // One reading of the time fills both date and time, so they cannot fall on different sides
        // of midnight.
        const QDateTime now = c.serverNow();
        c.exec(QStringLiteral("INSERT INTO XT_YHXXRZ (ID0000, XH0000, XTDM00, JSKSBH, JSYGBH, JSRQ00, JSSJ00) "
                              "VALUES (:id, :xh, :xtdm, :ks, :yg, :rq, :sj)"),
               {{QStringLiteral("id"), c.nextValue(QStringLiteral("SQ_XT_YHXXRZ_ID0000"))},
                {QStringLiteral("xh"), number.trimmed().toLongLong()},
                {QStringLiteral("xtdm"), systemCode},
                {QStringLiteral("ks"), QString::number(reader.departmentId)},
                {QStringLiteral("yg"), reader.operatorId},
                {QStringLiteral("rq"), now.toString(QStringLiteral("yyyyMMdd"))},
                {QStringLiteral("sj"), now.toString(QStringLiteral("HH:mm:ss"))}});
    };
    if (db.inSave()) {
        // Someone else's save is open: the reading is written after it, whichever way it ends.
        db.afterSave(QStringLiteral("message read"), write);
        // True here means queued, not written: a later failure of the insert is not reported
        // through this result.
        return true;
    }
    try {
        // The scope covers the id and the insert; an exception skips the commit and becomes false
        // below.
        db::SaveScope save(db);
        write(db);
        save.commit();
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "message read log failed:" << e.what();
        return false;
    }
}

PollingSettings ReadPollingSettings(db::Connection& db)
{
    PollingSettings s;
    try {
        const db::ResultSet on = db.query(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'HT_SFQYXTXXTSGN'"));
        s.on = !on.empty() && on[0].str(u"VALUE0").trimmed() == u"Y";
        const db::ResultSet interval = db.query(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'HT_XTXXTSSJJG'"));
        // No interval row keeps the default of 10000.
        if (!interval.empty()) {
            bool ok = false;
            s.intervalMs = interval[0].str(u"VALUE0").trimmed().toInt(&ok);
            // toInt leaves 0 for text such as "abc", so the default is put back and polling is
            // turned off.
            if (!ok) {
                s.on = false;
                s.intervalMs = 10000;
            }
        }
    } catch (const std::exception&) {
        // Drops a half-read result: if the switch was "Y" but the interval query failed, polling
        // is off.
        s = PollingSettings{};
    }
    return s;
}

} // namespace his::widgets
