#pragma once

#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace his::ui {

enum class Icon { None, Information, Warning, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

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

} // namespace his::ui
