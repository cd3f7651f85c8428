#pragma once

#include "ScriptedAnswers.h"
#include "platform/ui/Dialogs.h"

namespace his::test {

// The scripted answers behind the program's dialog service: message boxes, input boxes and
// modal dialogs of the windows, in the order the test scripted them.
class ScriptedDialogs : public ScriptedAnswers, public ui::DialogService {
public:
    using ScriptedAnswers::input;
    using ScriptedAnswers::message;

    ScriptedDialogs& answer(Answer a) { ScriptedAnswers::answer(a); return *this; }
    ScriptedDialogs& type(const QString& text) { ScriptedAnswers::type(text); return *this; }
    ScriptedDialogs& cancelInput() { ScriptedAnswers::cancelInput(); return *this; }
    ScriptedDialogs& drive(ModalDriver driver) { ScriptedAnswers::drive(std::move(driver)); return *this; }

    Answer message(QWidget* parent, const QString& caption, const QString& text, Icon icon, Buttons buttons,
                   Answer defaultAnswer) override;
    std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& initial, bool password) override;
    int runModal(QDialog& dialog) override;
};

} // namespace his::test
