#pragma once

#include "platform/db/Value.h"

#include <QString>

namespace his::registration {

// " AND <column> = :<param>" with the trimmed text, when the text is not blank.
void addNameFilter(QString& sql, db::Params& params, const char* column, const char* param, const QString& text);
// Only rows of the login department's hospital, when `loginDepartment` is not 0.
void addHospitalFilter(QString& sql, db::Params& params, qint64 loginDepartment, const char* column = "YYID00");

} // namespace his::registration
