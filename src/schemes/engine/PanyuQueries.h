#pragma once

#include "interfaces/engine/EmployeeBridge.h"
#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"
#include "schemes/engine/PanyuIdentity.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// The Panyu schemes' query windows: the insured person and his approvals at the bridge, and the
// residents' settlements beside the scheme's record of them. They write nothing.
namespace his::schemes {

// Function position of the residents' settlement record.
inline constexpr int ResFnSettlement = 3; // 4006

struct InsuredQueryAnswer {
    QString idNo;                                 // as typed, else the reply's GMSFHM
    interfaces::BridgeRow person;                 // the last person row
    std::vector<interfaces::BridgeRow> approvals; // the rows of 1001
    int approvalColumns = 0;
};

// 4002 by the identity number (entry 1) and the card number (every further entry), every row's
// paying state checked, then 1001 with the identity number and today. Nothing when it stops; the
// refusals are told through `ask` (the bridge's own failures by the bridge).
std::optional<InsuredQueryAnswer> QueryInsuredPerson(Ask& ask, db::Connection& db, PanyuScheme scheme,
                                                     const QString& idNo, const QString& cardNo, const QString& today);

// A scheme's recorded settlements (`selectFrom`, its table as A): of one visit number in
// `visitColumn` when given (bound; the dates then do not count), else of the charge dates, both
// days included; by name and visit number.
db::ResultSet listSchemeSettlements(db::Connection& db, const QString& selectFrom, const QString& visitColumn, const QDate& from,
                                    const QDate& to, const QString& visitNo);
// Narrows a list of settled registrations (alias A) to the typed visit number, bound, when there
// is one (the dates then do not count), else to the charge dates, both ends included.
void filterByVisitOrDates(QString& sql, db::Params& params, const QDate& from, const QDate& to, const QString& visitNo,
                          const QString& visitColumn = QStringLiteral("TRIM(A.PJZJLH)"));

// The residents' settled registrations: of one visit number when given (the dates then do not
// count), else of the charge dates; by name and visit number. ZFJE00 is the patient's part.
db::ResultSet listResidentSettlements(db::Connection& db, const QDate& from, const QDate& to, const QString& visitNo);

// The scheme's record of a listed settlement (4006), one text line per reply row; nothing when
// the call failed (told through `ask`).
std::optional<QStringList> askResidentSettlement(Ask& ask, db::Connection& db, const db::Row& settlement);

// A 4006 reply as its lines; a failed call is told as "在进行费用汇总统计时出错" and gives nothing.
std::optional<QStringList> settlementStateLines(Ask& ask, const interfaces::BridgeReply& reply);

// One reply row as its line: "|label=value" per column; JSBZ as its text.
QString residentSettlementLine(const interfaces::BridgeRow& row, int columns);

} // namespace his::schemes
