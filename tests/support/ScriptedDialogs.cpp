/*
 * Drops the parent widget and passes each call to the scripted queue, so questions asked with or
 * without a window use up one script in order.
 */
#include "ScriptedDialogs.h"

#include <QDialog>

namespace his::test {

Answer ScriptedDialogs::message(QWidget*, const QString& caption, const QString& text, Icon icon, Buttons buttons,
                                Answer defaultAnswer)
{
    return ScriptedAnswers::message(caption, text, icon, buttons, defaultAnswer);
}

std::optional<QString> ScriptedDialogs::input(QWidget*, const QString& caption, const QString& prompt,
                                              const QString& initial, bool password)
{
    return ScriptedAnswers::input(caption, prompt, initial, password);
}

int ScriptedDialogs::runModal(QDialog& dialog)
{
    // The driver works on the dialog directly and its return value becomes the modal result;
    // exec() is not called here.
    const auto driver = takeDriver(dialog.windowTitle(), dialog.objectName());
    return driver ? (*driver)(dialog) : int(QDialog::Rejected);
}

} // namespace his::test
