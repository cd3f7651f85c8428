/*
 * Puts up the program's message boxes, detail form, input prompts and timed notice, and holds a
 * few small text and printer helpers. The short box functions pass a numeric kind through
 * ShowAppMessage to ShowBoxWithCaption, which picks the icon. The three input functions share
 * runInputDialog. The timed notice is the one that does not wait for the user: it is shown, and a
 * one-second timer is started on it.
 */
#include "widgets/ui/Messages.h"

#include "session/LoginValues.h"
#include "session/ErrorChannel.h"
#include "session/LoginIni.h"
#include "widgets/ui/TFrmMsgBox.h"
#include "widgets/ui/TfrmInputDialog.h"
#include "widgets/ui/TfrmMessage.h"
#include "platform/core/Clock.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QPageSize>
#include <QPrinter>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QTextEdit>
#include <stdexcept>

namespace his::widgets {

void ShowBoxWithCaption(const QString& caption, const QString& text, int kind)
{
    using his::ui::Icon;
    // An unlisted kind is not an error: the box appears without an icon.
    const Icon icon = kind == 0 ? Icon::Warning : kind == 1 ? Icon::Critical : kind == 2 ? Icon::Information : Icon::None;
    his::ui::message(nullptr, caption, text, icon);
}

void ShowErrorBoxWithCaption(const QString& caption, const QString& text)
{
    ShowBoxWithCaption(caption, text, 1);
}

// Sizes are in tenths of a millimetre: 2100 by 2970 becomes 210 by 297 mm, which is A4. An invalid
// printer is reported to the user and left unchanged.
bool SetPrinterPaperSize(QPrinter& printer, int widthTenthsMm, int lengthTenthsMm)
{
    if (!printer.isValid()) {
        ShowMessageForm(QStringLiteral("打印设置"), QStringLiteral("获取打印设备时出错!"));
        return false;
    }
    // ExactMatch keeps a custom form at its given size; a looser policy could replace it with a
    // standard size close to it.
    printer.setPageSize(QPageSize(QSizeF(widthTenthsMm / 10.0, lengthTenthsMm / 10.0), QPageSize::Millimeter,
                                  QString(), QPageSize::ExactMatch));
    return true;
}

namespace {

QWidget* activeWindow()
{
    return QApplication::activeWindow();
}

// Returns null when no QMainWindow exists, in which case the timed notice is placed on the primary
// screen.
QWidget* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

// Writes the dialog's confirmedText to text whether or not the input was confirmed, so callers
// must go by the return value and not expect their old text to survive a cancel.
bool runInputDialog(const QString& prompt, const QString& defaultText, bool password, QString& text)
{
    TfrmInputDialog dialog(activeWindow());
    dialog.LblPrompt->setText(prompt);
    if (password) {
        dialog.edtInput->setEchoMode(QLineEdit::Password);
        // 42 is the character code of "*", shown in place of the style's usual password mark.
        dialog.edtInput->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    dialog.edtInput->setText(defaultText);
    dialog.confirmedText.clear();
    dialog.confirmed = false;
    try {
        ui::runModal(dialog);
    } catch (...) {
        // The caller's text is set before the exception goes on, as it is on a normal return.
        text = dialog.confirmedText;
        throw;
    }
    text = dialog.confirmedText;
    return dialog.confirmed;
}

} // namespace

void ShowAppMessage(const QString& text, int kind)
{
    ShowBoxWithCaption(session::appTitle(), text, kind);
}

void ShowWarningBox(const QString& text) { ShowAppMessage(text, 0); }
void ShowErrorBox(const QString& text) { ShowAppMessage(text, 1); }
QString NotBuiltText(const QString& what)
{
    return what + QStringLiteral("\n\n对不起,该功能尚未实现!");
}

void ShowNotBuilt(const QString& what) { ShowInfoBox(NotBuiltText(what)); }

void ShowInfoBox(const QString& text) { ShowAppMessage(text, 2); }

bool AskYesNo(const QString& text, const QString& caption)
{
    return ui::message(activeWindow(), caption, text, ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::Yes)
           == ui::Answer::Yes;
}

// Takes the part between the first colon and the first star: "E1:Bad*x" gives "Bad". Without a
// star the whole message is returned, and without a colon the part before the star. If the first
// colon comes after the star, as in "Bad*x:y", the result is empty.
QString MessageShortText(const QString& message)
{
    const qsizetype star = message.indexOf(u'*');
    if (star < 0)
        return message;
    const qsizetype colon = message.indexOf(u':');
    if (colon < 0)
        return message.left(star);
    if (colon > star)
        return {};
    return message.mid(colon + 1, star - colon - 1);
}

QString MessageDetailsText(const QString& message, const QString& detail)
{
    return message + QStringLiteral("\r\n") + detail;
}

// Returns the form's tag when it was accepted and 0 otherwise. The short text and the full text
// with details are both handed over, and showDetails is set before the form runs.
int ShowMessageForm(const QString& caption, const QString& message, const QString& detail, bool showDetails)
{
    TfrmMessage form(activeWindow());
    form.setWindowTitle(caption.isEmpty() ? session::appTitle() : caption);
    form.setTexts(MessageShortText(message), MessageDetailsText(message, detail));
    form.showDetails = showDetails;
    return ui::runModal(form) == QDialog::Accepted ? form.tag : 0;
}

void ReportError(const QString& text, const QString& mode)
{
    // The session:: qualifier matters: without it the function would call itself.
    session::ReportError(text, mode);
}

void ShellAsk::timedNotice(const QString& text, int seconds)
{
    ShowTimedNotice(mainWindow(), text, QStringLiteral("0"), seconds);
}

// Empty text shows nothing, and a time below one second is raised to 1. The position "1" means the
// lower right corner of the owner's window or, without an owner, of the primary screen; other
// values mean the centre.
void ShowTimedNotice(QWidget* owner, const QString& text, const QString& position, int seconds)
{
    if (text.isEmpty())
        return;
    seconds = std::max(seconds, 1);
    QWidget* ownerWindow = owner ? owner->window() : nullptr;
    auto* notice = new TFrmMsgBox(ownerWindow);
    FrmMsgBox = notice;

    QRect area;
    if (ownerWindow)
        area = ownerWindow->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    const QSize size = notice->frameGeometry().size();
    // For an area of 1000 by 800 at the origin and a notice of 300 by 200, this gives (700, 600),
    // and the centred case gives (350, 300).
    if (position == u"1")
        notice->move(area.left() + area.width() - size.width(), area.top() + area.height() - size.height());
    else
        notice->move(area.left() + area.width() / 2 - size.width() / 2, area.top() + area.height() / 2 - size.height() / 2);

    notice->mmo1->setPlainText(text);
    notice->tmr1->stop();
    notice->show();
    // The shared count is set before the timer starts, so the first tick already finds the new
    // value.
    gNoticeSecondsLeft = seconds;
    notice->tmr1->start(1000);
}

bool InputText(const QString& prompt, QString& text)
{
    return runInputDialog(prompt, {}, false, text);
}

bool InputPassword(const QString& prompt, QString& text)
{
    return runInputDialog(prompt, {}, true, text);
}

bool InputTextWithDefault(const QString& prompt, const QString& defaultText, QString& text)
{
    return runInputDialog(prompt, defaultText, false, text);
}

// Checks the characters, not the form: empty text and "1-2.." pass, while "+5" and "1e3" do not. A
// caller that converts the text must still check the conversion.
bool IsNumberText(const QString& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'; });
}

// The parts are not zero-filled: 09:05:07 becomes "9:5:7", so these texts do not sort by time.
QString TimeOfDayText(const QDateTime& dateTime)
{
    const QTime t = dateTime.time();
    return QStringLiteral("%1:%2:%3").arg(t.hour()).arg(t.minute()).arg(t.second());
}

} // namespace his::widgets
