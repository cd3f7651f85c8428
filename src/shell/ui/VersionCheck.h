#pragma once

#include "platform/db/Value.h"

#include <QString>

namespace his::shell {

// The program and the schema are released together: the login checks both versions right after
// the first accepted user name.

inline constexpr auto ProgramVersion = "05.00.140816.002";
inline constexpr auto RequiredDatabaseVersion = "05.00.140816";

// XT_YYXT00 XTBB00 of this system, read by CheckSoftwareVersion.
extern QString gRequiredSoftwareVersion;

// The first field of the first row as text on "His_DB": empty without a row, "-1" when the
// statement fails. The failure is undone alone, so an open save goes on.
QString QueryFirstText(const QString& sql, const db::Params& params = {});

// Field `number` (from 1) of the trimmed text split by the separator; a number beyond the last
// field gives the last field.
QString GetListField(const QString& text, const QString& separator, int number);

// The first three "."-fields of a version, after anything from the first "-" on is cut off.
QString VersionKey(const QString& version);

// XT_DBMS00 DBBB00 against RequiredDatabaseVersion; an equal or newer minor version passes.
// A mismatch shows its box, asks the program to end and gives false.
bool CheckDatabaseVersion();

// CheckDatabaseVersion, then the program version the database requires for gSystemCode.
// Fills allowedDeptKinds (BMXZ00) and gRequiredSoftwareVersion and may set gTestBuild ("N" on a
// match, "Z" for an old version marker). A mismatch writes the error file
// "error<yyyyMMddHHmmss>.log" into the workstation folder, shows its box, asks the program to
// end and gives false. A failing XT_YYXT00 query throws DbError.
bool CheckSoftwareVersion(QString& allowedDeptKinds);

void resetVersionValues();

} // namespace his::shell
