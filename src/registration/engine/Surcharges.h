#pragma once

#include "ClassDictionary.h"
#include "SaveRun.h"

#include "platform/db/Connection.h"

#include <QString>
#include <optional>

namespace his::registration {

// The surcharge list's filters as typed: visit kind name, class name, department name.
struct SurchargeFilter {
    QString visitKind;
    QString className;
    QString department;
};

// The list statement: every non-blank filter as an equality, ordered by visit kind, class, department.
std::pair<QString, db::Params> surchargeListQuery(const SurchargeFilter& filter);

// One surcharge definition as the edit dialog holds it; numbers as their texts.
struct SurchargeForm {
    QString id;
    QString visitKind;  // "初诊" or "复诊"
    QString className;
    QString department; // number, empty for every department
    QString item;       // number
    QString itemName;
    bool everyDepartment = false; // the tick box shown and ticked
    QString hospital;
};

// How "确定(&Q)" ended: refused before the procedure (caption and text), or the procedure's outcome.
struct SurchargeOutcome {
    std::optional<Question> refusal;
    SaveOutcome save;
};

// Checks the form, then runs SP_SF_FJGHF0_EDIT00 with the flag ("1" add, "2" change, "3" delete)
// in a save of its own.
SurchargeOutcome saveSurcharge(db::Connection& db, const SurchargeForm& form, const QString& flag);

} // namespace his::registration
