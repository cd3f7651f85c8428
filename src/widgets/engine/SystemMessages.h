#pragma once

#include "platform/db/ResultSet.h"

#include <QString>

namespace his::db {
class Connection;
}

namespace his::widgets {

// Who reads: the login's operator, department and system, today's date as "YYYYMMDD", and
// XT_SFTPTSXXGN ("Y": plain messages are polled and counted too).
struct MessageReader {
    qint64 operatorId = 0;
    qint64 departmentId = 0;
    QString systemCode;
    QString today;
    bool plainMessages = false;
};

// The reader of the current login (the date from the server, the switch from the parameter cache).
MessageReader currentMessageReader(db::Connection& db);

// Messages waiting at a login: valid today, for the department, notices of this or every system
// (and plain messages when the switch is on).
qint64 CountWaitingMessages(db::Connection& db, const MessageReader& reader);

// Unread valid messages of the operator in the department (the pop-up's rows), by number.
db::ResultSet UnreadMessages(db::Connection& db, const MessageReader& reader);

// The browser's list.
enum class MessageKind { All, Notice, Plain };
struct MessageFilter {
    bool expired = false;
    MessageKind kind = MessageKind::Notice;
    qint64 publishingDepartment = 0;   // 0 every department
    QString fromDate, toDate;          // "YYYYMMDD" both, or empty for no date range
    bool descending = false;
};
db::ResultSet BrowseMessages(db::Connection& db, const MessageReader& reader, const MessageFilter& filter);
// Publishing departments of the messages the reader may see (number, name).
db::ResultSet PublishingDepartments(db::Connection& db, const MessageReader& reader);

// Records the reading of a message in its own short save (after an open save, when one is open).
// False when the insert failed: the message stays unread.
bool WriteMessageLog(db::Connection& db, const MessageReader& reader, const QString& number, const QString& systemCode);


// The polling switch and interval (ms); interval 0 when the switch is off or the interval no number.
struct PollingSettings {
    bool on = false;
    int intervalMs = 10000;
};
PollingSettings ReadPollingSettings(db::Connection& db);

} // namespace his::widgets
