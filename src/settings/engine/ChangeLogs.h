#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <utility>
#include <vector>

// The read-only queries over the change logs: patients' fee-class changes and the system
// operation log.
namespace his::settings {

// The fee-class changes of the days from `from` to `to` (none when `to` is earlier), by record
// number and date.
db::ResultSet FeeClassChanges(db::Connection& db, const QDate& from, const QDate& to);

// The table choices of the operation log: the shown text and the table code ("%" every table).
const std::vector<std::pair<QString, QString>>& OperationLogTables();
// The operation types: "全部" (-1) then "新增" 0, "修改" 1, "删除" 2, "换卡" 3.
const QStringList& OperationTypes();

struct OperationLogQuery {
    QString tableCode = QStringLiteral("%");   // a choice's code; "%" for every table
    int type = -1;                             // -1 every type
    QString content;                           // a part of the content text
    QDateTime first, second;                   // the period, in either order
};
// The six columns "表", "操作类型", "日期", "时间", "员工", "操作内容" by the log's order.
db::ResultSet OperationLog(db::Connection& db, const OperationLogQuery& q);

} // namespace his::settings

namespace his::settings {

// The insurance interface exchange log of a period; a card number finds its active holder (none:
// patient 0), name and registration number narrow by equality. Blanks do not narrow.
struct ExchangeLogQuery {
    QDateTime from, to;
    QString cardNo, name, regNo;
};
db::ResultSet InsuranceExchangeLog(db::Connection& db, const ExchangeLogQuery& q);

} // namespace his::settings
