#pragma once

#include <QString>

// Database errors as the operator reads them, and the yes/no question of the business windows.
// The one-value query is the widget floor's QueryValue: an error there is a DbError, never the text "-1".
namespace his::common {

struct DbErrorText {
    QString shown;    // what the error form shows
    QString details;  // the caller's message, CR LF and the whole error text
};

// Cuts an error text to its core: the program's own procedures' "…: text!*" (below the caller's
// message), a "PLS"/"PL/SQL" line, an "ORA-" message (ORA-0000n counts as none), else the caller's
// message. With no message of the caller, the core alone (or the whole text) is shown.
DbErrorText CutDbErrorText(const QString& callerMessage, const QString& errorText);
// The error form, modal, with the cut text and the whole text in its folded details.
void ShowDbError(const QString& caption, const QString& callerMessage, const QString& errorText);

// True when the operator answers Yes.
bool ConfirmYesNo(const QString& question, const QString& caption);

// Makes every window handler's failure show in the error form: database errors through
// ShowDbError, others with their text. The start-up calls it once.
void InstallDbErrorPresenter();

} // namespace his::common
