#pragma once

#include <QString>

class QWidget;

// The per-workstation field rules of the card-issue windows from mzjksetfocus.INI in the
// workstation folder: captions by component name, required fields and locked fields. A missing
// file, section or key reads as its default (no caption, not required, not locked).
namespace his::common {

inline constexpr auto FieldRulesIniName = "mzjksetfocus.INI";

// Mode "0" the card-issue window, "1" the citizen-card window; any other mode has no rules.
// When required edits and combo boxes are empty, list becomes " caption1, caption2" (a blank
// before each caption) and the first of them takes the focus when enabled; otherwise list is
// left as it was.
void CheckRequiredControls(QWidget* window, const QString& mode, QString& list);
// Locks (read-only, or disabled for combo boxes and date pickers) or unlocks every captioned
// field by the rules of the mode; kind "3" (insured patients) in mode "0" prefers the _YB rules.
void ApplyControlLocksFromIni(QWidget* window, const QString& mode, const QString& kind);

} // namespace his::common
