#pragma once

#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>
#include <optional>

namespace his::db {
class Connection;
}
namespace his::invoice {
class EBillService;
}

namespace his::receipts {

// The fields each part of an electronic bill carries (SF_PJFPDY).
struct MappingEntry {
    QString part, fieldCode, fieldName, typeText, source, order;
    bool send = true;
};
db::ResultSet listMappings(db::Connection& db);
// "otherInfo" 辅助信息, "chrgDetail" 收费项目明细内容, "itemOtherInfo" 其他信息; else empty.
QString billPartName(const QString& code);
std::optional<QString> checkMapping(const MappingEntry& e);
// A new row (id 0) or the row with that id, in one save; the row's id.
qint64 saveMapping(db::Connection& db, const MappingEntry& e, qint64 id);
void deleteMapping(db::Connection& db, qint64 id);

// The e-bill sending log (VW_SF_PJFSXX) and the upload of bills issued, voided or left blank
// while the platform was out of reach.
enum class EmergencyKind { Issued, Voided, Blank };
EmergencyKind emergencyKindOf(const QString& text);   // "应急开票票据", "应急作废票据", anything else
int loggedCode(EmergencyKind k);                      // 1, 12, 13
int uploadCode(EmergencyKind k);                      // 4, 6, 7

db::ResultSet querySendingLog(db::Connection& db, const QDate& from, const QDate& to, const QString& operatorName);
db::ResultSet queryEmergencyLog(db::Connection& db, const QDate& from, const QDate& to, const QString& operatorName,
                                EmergencyKind kind);
db::ResultSet sentItems(db::Connection& db, qint64 callId);
db::ResultSet sentInvoiceLines(db::Connection& db, qint64 callId);
// Which bottom page a log row shows: the details for issues (codes 0, 10, 1), else the contents.
bool showsDetails(int code);

// Uploads the listed emergency rows in one batch call (their ids joined by ","). Refused, with
// its message, unless the platform is connected; a failed call is told to the operator.
struct Upload {
    bool sent = false;
    int result = -1;
};
Upload uploadEmergency(invoice::EBillService& service, Ask& ask, const QList<qint64>& ids, EmergencyKind kind, bool all);

} // namespace his::receipts
