#pragma once

#include "platform/core/Ask.h"

#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace his::ui {

using his::Answer;
using his::Buttons;
using his::Icon;

// Every message box, question, input box and modal dialog of the program goes through one
// service: real Qt dialogs in the program, a script in tests.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual Answer message(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                           Buttons buttons, Answer defaultAnswer) = 0;
    // The typed text, or nothing when the operator cancelled.
    virtual std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                         const QString& initial, bool password) = 0;
    virtual int runModal(QDialog& dialog) = 0;
};

DialogService& dialogs();
// Installs a service for the whole process; nullptr restores the real dialogs.
void setDialogService(DialogService* service);

Answer message(QWidget* parent, const QString& caption, const QString& text, Icon icon,
               Buttons buttons = Buttons::Ok, Answer defaultAnswer = Answer::Ok);
std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                             const QString& initial = {}, bool password = false);
int runModal(QDialog& dialog);

// The error form: a short text with its details to unfold; an empty caption gives the program's
// title. The shell's registration installs its form; until then a plain error box shows the message.
using MessageForm = std::function<int(const QString& caption, const QString& message, const QString& detail,
                                      bool showDetails)>;
void setMessageForm(MessageForm form);
int ShowMessageForm(const QString& caption, const QString& message, const QString& detail = {},
                    bool showDetails = false);

// An engine's questions put through the dialog service, over the given window.
class DialogAsk : public Ask {
public:
    explicit DialogAsk(QWidget* parent = nullptr) : m_parent(parent) {}
    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons = Buttons::Ok,
                   Answer defaultAnswer = Answer::Ok) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial = {},
                                 bool password = false) override;

private:
    QWidget* m_parent;
};

} // namespace his::ui
