#pragma once

#include <QString>

// The workstation's warnings for rules that know no window; they go through his::operatorAsk().
namespace his::session {

// A warning box captioned with the program's title.
void ShowWarningBox(const QString& text);

// Reports through the workstation's error channel (Login.INI ICK CWXSFS): "0" a warning box,
// "1" a one-line file "error_<yyyyMMddHHmmss>.txt" in the workstation folder, "2" a timed notice of
// CWXSSJ seconds (at least two); any other mode does nothing.
void ReportError(const QString& text, const QString& mode);

} // namespace his::session
