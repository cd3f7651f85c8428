#pragma once

#include "common/engine/DictionaryEntries.h"

#include <QString>

// Two lists of the general dictionary BM_TYZD00: the patient blacklist and the insured patients
// registered as self-paying.
namespace his::common {

// SF_GET_HMDBR0 of the patient: kind "0" is not 0 when the patient has a blacklist entry (valid
// or not), other kinds when a valid one. Database errors reach the caller.
double GetBlacklistFlag(const QString& patientId, const QString& kind);
// Matching rows of the self-pay list: every row of the code, only valid rows for flag "1".
int CountSelfPayInsuredEntries(const QString& code, const QString& flag);

// The saves: a new entry is added only with valid flag "1"; an existing one gets the flag.
// Each is its own save; while another save is open it runs after that one ends. A failure rolls
// back, is shown in the error form and gives false; nothing is shown on success. A save with
// nothing to write sends nothing and gives true.
bool SaveBlacklistEntry(const QString& patientId, const QString& name, const QString& remark,
                        const QString& validFlag);
// mode "ADD" adds a code not listed yet (valid or not); "EDIT" sets the flag of a listed code.
bool SaveSelfPayInsuredEntry(const QString& code, const QString& name, const QString& remark,
                             const QString& validFlag, const QString& mode);

} // namespace his::common
