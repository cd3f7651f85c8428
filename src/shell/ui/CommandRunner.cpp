/*
 * Turns a CommandDef into an action on the child host. runCommand tests the command's fields in a
 * fixed order: two cases end at once, then the preparations run, then exactly one way of opening a
 * window is taken. Where a command has a choice, a parameter value selects between its windows;
 * that value comes from an installed source function or, without one, from session::gParameter.
 * The staff card handler has its own path, a modal dialog whose entries are passed on to the card
 * window.
 */
#include "shell/engine/Commands.h"
#include "widgets/ui/Messages.h"
#include "session/Parameter.h"
#include "session/StaffCard.h"
#include "platform/ui/Dialogs.h"

#include <QDialog>
#include <QLineEdit>
#include <QWidget>
#include <memory>
#include <stdexcept>

namespace his::shell {

namespace {

CommandParameterSource& parameterSource()
{
    // Built on first use and returned by reference, so setCommandParameterSource replaces it in
    // place and may run before any command does.
    static CommandParameterSource source;
    return source;
}

QString parameterValue(const QString& name, const QString& defaultValue)
{
    // An installed source wins outright and session::gParameter is then not asked. Both answers
    // are trimmed; the default is returned as given when neither exists.
    if (parameterSource())
        return parameterSource()(name, defaultValue).trimmed();
    return session::gParameter ? session::gParameter->GetCS(name, defaultValue).trimmed() : defaultValue;
}

bool choiceApplies(const CommandChoice& choice)
{
    // With value "1" and whenEqual false, a parameter of "0" gives equal = false, which matches
    // whenEqual, so the choice applies; a parameter of "1" does not.
    const bool equal = parameterValue(choice.parameter, choice.defaultValue) == choice.value;
    return equal == choice.whenEqual;
}

QWidget* staffCardIssue(const CommandDef& command, ChildHost& host)
{
    int tag = 0;
    QString patientName;
    const int result = runModalWindow(command.windowClass, command.setup, host, command.caption,
                                      [&](QWidget& staff, int) {
                                          // The entries are copied out inside the callback, while
                                          // the dialog's widgets can be reached. A missing edit
                                          // field leaves the name empty.
                                          tag = staff.property("tag").toInt();
                                          if (auto* edit = staff.findChild<QLineEdit*>(QStringLiteral("edBRXM00")))
                                              patientName = edit->text();
                                      });
    if (result != QDialog::Accepted)
        return nullptr;
    // The ordinary card window, whatever SF_FPLXBZ0 says.
    const CommandDef& card = *findCommand(QStringLiteral("Action_BR_dj0000"));
    QWidget* window = openWindow(card.windowClass, card.how, card.setup, host, card.caption);
    // These calls come after card.setup because the tag and name are known only once the dialog
    // was accepted.
    widgets::applySetupCall(*window, {QStringLiteral("SetTag"), QString::number(tag)});
    widgets::applySetupCall(*window, {QStringLiteral("SetPatientName"), patientName});
    return window;
}

} // namespace

void setCommandParameterSource(CommandParameterSource source)
{
    parameterSource() = std::move(source);
}

const QStringList& openByNameClasses()
{
    static const QStringList classes = {
        QStringLiteral("TfrmYJ_Xmcx"),       QStringLiteral("TFrmMZSF_CYJJHS"),
        QStringLiteral("TFrmMZSF_POSLSZCX"), QStringLiteral("TFrmMZSF_SFJSD0"),
        QStringLiteral("TfrmMZSF_PJLXGL"),   QStringLiteral("TfrmMZSF_MZZFBRFYJS"),
    };
    return classes;
}

QWidget* runCommand(const CommandDef& command, ChildHost& host)
{
    // Handler::Nothing and OpenHow::Special return before the display reset and the closing of the
    // registration window, so those two flags have no effect on such commands.
    if (command.handler == Handler::Nothing)
        return nullptr;
    if (command.how == OpenHow::Special) {
        host.runSpecial(command);
        return nullptr;
    }
    if (command.displayReset)
        session::staffCardReader().SendVoiceShow(QStringLiteral("2"), QStringLiteral(" "));
    if (command.closeRegistrationFirst)
        if (QWidget* registration = host.findChildWindow(QString::fromLatin1(RegistrationWindowName)))
            host.closeChild(registration);
    if (command.handler == Handler::StaffCardIssue)
        return staffCardIssue(command, host);
    if (command.choice && choiceApplies(*command.choice)) {
        const CommandChoice& choice = *command.choice;
        // A refusal text turns the choice into a message with no window. Otherwise the choice
        // supplies class, opening mode and setup, while the caption stays the command's own.
        if (!choice.refusal.isEmpty()) {
            ui::message(host.hostWidget(), choice.refusalCaption, choice.refusal, ui::Icon::Information);
            return nullptr;
        }
        return openWindow(choice.windowClass, choice.how, choice.setup, host, command.caption);
    }
    return openWindow(command.windowClass, command.how, command.setup, host, command.caption);
}

} // namespace his::shell
