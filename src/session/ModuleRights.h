#pragma once

#include "platform/db/Connection.h"

#include <QString>

// The database side of the finer rights: which modules an operator holds.
namespace his::session {

// Whether the operator holds the module: a group of his (VW_XT_YHZB00) has it in XT_ZBQX00 and
// the module is not flagged BZ0000 "0". Operator 0 has no exception here.
bool OperatorHoldsModule(db::Connection& db, const QString& systemCode, qint64 operatorId, const QString& moduleCode);
// The same for the logged-in operator and this system, on "His_DB".
bool HasModuleRight(const QString& moduleCode);

// The operation name of a VIP module code ("4VIPJS" -> "费用结算"); empty for another code.
QString VipOperationName(const QString& moduleCode);

} // namespace his::session
