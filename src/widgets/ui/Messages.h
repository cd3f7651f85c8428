#pragma once

#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QString>

class QPrinter;
class QWidget;

// How every window speaks to the operator: boxes captioned with the program's title, questions,
// the error form, the timed notice, the card routines' error channel and the one-line input boxes.
// All of them go through his::ui, so tests answer them.
namespace his::widgets {

// A box with the caller's caption and the icon of the kind: 0 warning, 1 error, 2 information.
void ShowBoxWithCaption(const QString& caption, const QString& text, int kind);
void ShowErrorBoxWithCaption(const QString& caption, const QString& text);
// A custom paper size in tenths of a millimetre on the job's printer. False (with the error form
// already shown) when the printer is not usable.
bool SetPrinterPaperSize(QPrinter& printer, int widthTenthsMm, int lengthTenthsMm);
// Kind 0 warning, 1 error, 2 information; any other kind shows no icon.
void ShowAppMessage(const QString& text, int kind);
void ShowWarningBox(const QString& text);
void ShowErrorBox(const QString& text);
void ShowInfoBox(const QString& text);
// The notice of a path that a later part of the program builds.
QString NotBuiltText(const QString& what);
void ShowNotBuilt(const QString& what);
// True exactly when the operator chose Yes.
bool AskYesNo(const QString& text, const QString& caption);

// The error form, modal; an empty caption gives the program's title. The result is 0 whichever
// way the form is closed.
int ShowMessageForm(const QString& caption, const QString& message, const QString& detail = {},
                    bool showDetails = false);
// What the error form shows above its buttons: when the message holds a "*", the text between
// the first ":" and the first "*" (the text before the "*" when there is no ":", nothing when the
// ":" comes after the "*"); otherwise the whole message.
QString MessageShortText(const QString& message);
// What the error form keeps in its details: the message, a line break, the detail.
QString MessageDetailsText(const QString& message, const QString& detail);

// Reports through the workstation's error channel (Login.INI ICK CWXSFS): "0" a warning box,
// "1" a one-line file "error_<yyyyMMddHHmmss>.txt" in the workstation folder, "2" the timed notice
// over the main window; any other mode does nothing. The rule is session::ReportError.
void ReportError(const QString& text, const QString& mode);

// The program's question channel for rules without a window (his::operatorAsk): the dialog
// service, with the timed notice over the main window.
class ShellAsk : public ui::DialogAsk {
public:
    void timedNotice(const QString& text, int seconds) override;
};
// Opens a notice that counts its seconds down in its caption and closes itself; position "1"
// puts it at the owner's bottom-right corner, anything else centres it on the owner.
void ShowTimedNotice(QWidget* owner, const QString& text, const QString& position, int seconds);

// One-line input boxes: true when confirmed; the text is the trimmed entry when confirmed, empty
// otherwise.
bool InputText(const QString& prompt, QString& text);
bool InputPassword(const QString& prompt, QString& text);
bool InputTextWithDefault(const QString& prompt, const QString& defaultText, QString& text);

// True when every character is a digit, "." or "-" (so also for the empty text).
bool IsNumberText(const QString& text);
// "9:5:30" for 09:05:30: hours, minutes and seconds without leading zeros.
QString TimeOfDayText(const QDateTime& dateTime);

} // namespace his::widgets
