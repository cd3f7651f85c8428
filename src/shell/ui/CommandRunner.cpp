#include "shell/engine/Commands.h"
#include "widgets/ui/Messages.h"
#include "session/Parameter.h"
#include "session/StaffCard.h"
#include "shell/ui/TfrmPlaceholder.h"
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
    static CommandParameterSource source;
    return source;
}

QString parameterValue(const QString& name, const QString& defaultValue)
{
    if (parameterSource())
        return parameterSource()(name, defaultValue).trimmed();
    return session::gParameter ? session::gParameter->GetCS(name, defaultValue).trimmed() : defaultValue;
}

bool choiceApplies(const CommandChoice& choice)
{
    const bool equal = parameterValue(choice.parameter, choice.defaultValue) == choice.value;
    return equal == choice.whenEqual;
}

// Exact class names, found without case as the original's class list found them.
QStringList& openByNameRegistry()
{
    static QStringList names;
    return names;
}

void applyOne(QWidget& window, const SetupCall& call)
{
    if (auto* own = dynamic_cast<CommandWindow*>(&window); own && own->applySetup(call))
        return;
    if (call.name == QLatin1String("SetCaption")) {
        window.setWindowTitle(call.argument);
        return;
    }
    if (call.name == QLatin1String("SetTag")) {
        window.setProperty("tag", call.argument.toInt());
        return;
    }
    if (call.name == QLatin1String("HideControl") || call.name == QLatin1String("SetActiveControl")) {
        if (auto* control = window.findChild<QWidget*>(call.argument)) {
            if (call.name == QLatin1String("HideControl"))
                control->hide();
            else
                control->setFocus();
            return;
        }
    }
    throw std::runtime_error(QStringLiteral("窗口%1不能执行设置%2!").arg(window.objectName(), call.name).toStdString());
}

// A new window with its set-up calls applied; freed when a call fails.
std::unique_ptr<QWidget> create(const QString& className, OpenHow how, const QStringList& setup, ChildHost& host,
                                const QString& caption)
{
    std::unique_ptr<QWidget> window(createWindow(className, host.hostWidget()));
    if (auto* placeholder = qobject_cast<TfrmPlaceholder*>(window.get()))
        placeholder->recordOpening(caption, how);
    for (const QString& call : setup)
        applyOne(*window, parseSetupCall(call));
    return window;
}

QWidget* showAsChild(std::unique_ptr<QWidget> window, ChildHost& host)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    host.showChild(window.get());
    return window.release();
}

QWidget* openChildByName(const QString& name, ChildHost& host, const QString& caption)
{
    if (QWidget* open = host.findChildWindow(name)) {
        host.bringForward(open);
        return open;
    }
    const QString wanted = QLatin1Char('T') + name;
    for (const QString& className : openByNameRegistry())
        if (className.compare(wanted, Qt::CaseInsensitive) == 0)
            return showAsChild(create(className, OpenHow::ByName, {}, host, caption), host);
    widgets::ShowErrorBox(name + QStringLiteral("没有注册,请在TfrmMain.FormShow中注册! "));
    return nullptr;
}

QWidget* staffCardIssue(const CommandDef& command, ChildHost& host)
{
    int tag = 0;
    QString patientName;
    const int result = runModalWindow(command.windowClass, command.setup, host, command.caption,
                                      [&](QWidget& staff, int) {
                                          tag = staff.property("tag").toInt();
                                          if (auto* edit = staff.findChild<QLineEdit*>(QStringLiteral("edBRXM00")))
                                              patientName = edit->text();
                                      });
    if (result != QDialog::Accepted)
        return nullptr;
    // The ordinary card window, whatever SF_FPLXBZ0 says.
    const CommandDef& card = *findCommand(QStringLiteral("Action_BR_dj0000"));
    QWidget* window = openWindow(card.windowClass, card.how, card.setup, host, card.caption);
    applyOne(*window, {QStringLiteral("SetTag"), QString::number(tag)});
    applyOne(*window, {QStringLiteral("SetPatientName"), patientName});
    return window;
}

} // namespace

void setCommandParameterSource(CommandParameterSource source)
{
    parameterSource() = std::move(source);
}

void ChildHost::closeChild(QWidget* window)
{
    window->close();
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

void registerOpenByNameClass(const QString& className)
{
    if (!openByNameRegistry().contains(className, Qt::CaseInsensitive))
        openByNameRegistry() << className;
}

void clearOpenByNameClasses()
{
    openByNameRegistry().clear();
}

QWidget* OpenChildByName(const QString& name, ChildHost& host)
{
    return openChildByName(name, host, QString());
}

int runModalWindow(const QString& className, const QStringList& setup, ChildHost& host, const QString& caption,
                   const std::function<void(QWidget& window, int result)>& done)
{
    std::unique_ptr<QWidget> window = create(className, OpenHow::Modal, setup, host, caption);
    auto* dialog = qobject_cast<QDialog*>(window.get());
    if (!dialog)
        throw std::logic_error("a modal window must be a dialog: " + className.toStdString());
    // A window whose set-up found nothing to show (a cancelled question) is not shown.
    if (window->property("declined").toBool())
        return QDialog::Rejected;
    const int result = ui::runModal(*dialog);
    if (done)
        done(*window, result);
    return result;
}

QWidget* openWindow(const QString& className, OpenHow how, const QStringList& setup, ChildHost& host,
                    const QString& caption)
{
    switch (how) {
    case OpenHow::One:
        if (QWidget* open = host.findChildWindow(componentNameOf(className))) {
            host.bringForward(open);
            return open;
        }
        return showAsChild(create(className, how, setup, host, caption), host);
    case OpenHow::Child:
        return showAsChild(create(className, how, setup, host, caption), host);
    case OpenHow::Modal:
        runModalWindow(className, setup, host, caption);
        return nullptr;
    case OpenHow::Window: {
        std::unique_ptr<QWidget> window = create(className, how, setup, host, caption);
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (!window->isWindow())
            window->setWindowFlag(Qt::Window);
        window->show();
        return window.release();
    }
    case OpenHow::ByName:
        return openChildByName(componentNameOf(className), host, caption);
    case OpenHow::Special:
        break;
    }
    throw std::logic_error("a special command opens no window by itself: " + className.toStdString());
}

QWidget* runCommand(const CommandDef& command, ChildHost& host)
{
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
        if (!choice.refusal.isEmpty()) {
            ui::message(host.hostWidget(), choice.refusalCaption, choice.refusal, ui::Icon::Information);
            return nullptr;
        }
        return openWindow(choice.windowClass, choice.how, choice.setup, host, command.caption);
    }
    return openWindow(command.windowClass, command.how, command.setup, host, command.caption);
}

} // namespace his::shell
