#pragma once

#include <QDateTime>
#include <QString>

namespace his::shell {

// True when the text converts to a floating-point number.
bool IsNumberValue(const QString& text);

// The idle-lock minutes of a SF_XTZDZXSJJG value: its first comma-separated field when that is a
// whole number above 0, else -1 (the idle lock is off).
int IdleLockMinutes(const QString& parameterValue);

// The clock panel: "2026年3月5日 08:04:09" (date without leading zeros).
QString ClockPanelText(const QDateTime& now);

// Whether a running process of the workstation has that program file name or full path, letters'
// case ignored. False when the process list cannot be read.
bool IsProcessRunning(const QString& name);

// Replaces the file with the text as one line ending in CR LF.
void SaveTextToFile(const QString& text, const QString& fileName);

} // namespace his::shell
