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

// The modules whose component names (MKNBMC) enable the main window's actions for the operator:
// every module of the system for operator 0, else those his groups hold and not flagged "0".
db::ResultSet OperatorActionModules(db::Connection& db, const QString& systemCode, qint64 operatorId);
// Whether the operator holds the right of the main window's action of that component name.
bool OperatorHoldsAction(db::Connection& db, const QString& systemCode, qint64 operatorId, const QString& actionName);

// The operation name of a VIP module code ("4VIPJS" -> "费用结算"); empty for another code.
QString VipOperationName(const QString& moduleCode);

} // namespace his::session
