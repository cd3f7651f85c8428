#pragma once

#include "platform/db/Connection.h"
#include "session/ModuleRights.h"

#include <QString>

namespace his::widgets {

// The class of the auditor confirmation dialog: its label LbUser, edits EdtUser and EdtPasswd;
// accepted when the auditor confirms.
inline constexpr auto AuditorDialogClass = "TfrmMZSF_UserCheck";

using session::HasModuleRight;
using session::OperatorHoldsModule;
using session::VipOperationName;

// 1 allowed, 0 refused (after the error box): a fee class listed in SF_KZMZFBBRBNTK needs the module.
int CheckVipModuleRight(const QString& feeClassId, const QString& moduleCode);

// Why an auditor is not accepted.
enum class AuditorRefusal { None, IsOperator, NotListed, UnknownBadge, WrongPassword };
// The auditor's badge and password checked as a login; never the operator himself. `allowed`
// (comma list of badges) limits who may confirm when it is not empty.
AuditorRefusal CheckAuditor(db::Connection& db, const QString& badge, const QString& password,
                            const QString& allowed = {});

// When the named parameter differs from its default, an auditor among the badges it lists must
// confirm in the dialog. True when no confirmation is needed or the auditor is accepted.
// `auditorName`, when given, gets the accepted auditor's name (empty when none was asked for).
bool CheckAuditorIfRequired(const QString& caption, const QString& label, const QString& parameterName,
                            const QString& defaultValue, QString* auditorName = nullptr);
// An auditor must confirm in the dialog; true when he is accepted. `employeeId` and `employeeName`,
// when given, get the accepted auditor's.
bool VerifyAuditor(const QString& caption, const QString& label, qint64* employeeId = nullptr, QString* employeeName = nullptr);

} // namespace his::widgets
