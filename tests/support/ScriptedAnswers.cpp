/*
 * Answers message boxes, input boxes and modal dialogs from one queue of steps that a test fills
 * beforehand. Each question is recorded first and then compared with the step at the front, which
 * is removed only when its kind matches. A mismatch is counted and reported through ADD_FAILURE,
 * which lets the test run on with a fallback reply. Timed notices are recorded without touching
 * the queue.
 */
#include "ScriptedAnswers.h"

#include <gtest/gtest.h>

namespace his::test {

const ShownDialog& ScriptedAnswers::last() const
{
    // Lets last() return a reference even when no dialog was shown. A reference into m_shown goes
    // stale once another dialog is recorded or clear() is called.
    static const ShownDialog none{ShownDialog::Kind::Message, {}, {}, Icon::None, Buttons::Ok};
    return m_shown.empty() ? none : m_shown.back();
}

void ScriptedAnswers::clear()
{
    m_script.clear();
    m_shown.clear();
    m_unexpected = 0;
}

Answer ScriptedAnswers::message(const QString& caption, const QString& text, Icon icon, Buttons buttons, Answer)
{
    m_shown.push_back({ShownDialog::Kind::Message, caption, text, icon, buttons});
    // A step of another kind stays queued: with type("5") in front, a message box gets the
    // fallback and the next input box still receives "5".
    if (m_script.empty() || !std::holds_alternative<Answer>(m_script.front())) {
        ++m_unexpected;
        ADD_FAILURE() << "unexpected message box [" << caption.toStdString() << "] " << text.toStdString();
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
    const Answer a = std::get<Answer>(m_script.front());
    m_script.pop_front();
    return a;
}

std::optional<QString> ScriptedAnswers::input(const QString& caption, const QString& prompt, const QString&, bool)
{
    m_shown.push_back({ShownDialog::Kind::Input, caption, prompt, Icon::None, Buttons::OkCancel});
    // The step is itself an optional, so a scripted cancel returns nullopt without counting as
    // unexpected.
    if (m_script.empty() || !std::holds_alternative<std::optional<QString>>(m_script.front())) {
        ++m_unexpected;
        ADD_FAILURE() << "unexpected input box [" << caption.toStdString() << "] " << prompt.toStdString();
        return std::nullopt;
    }
    const std::optional<QString> step = std::get<std::optional<QString>>(m_script.front());
    m_script.pop_front();
    return step;
}

void ScriptedAnswers::timedNotice(const QString& text, int seconds)
{
    m_shown.push_back({ShownDialog::Kind::Notice, QString(), text, Icon::None, Buttons::Ok, seconds});
}

std::optional<ScriptedAnswers::ModalDriver> ScriptedAnswers::takeDriver(const QString& caption, const QString& name)
{
    m_shown.push_back({ShownDialog::Kind::Modal, caption, name, Icon::None, Buttons::Ok});
    if (m_script.empty() || !std::holds_alternative<ModalDriver>(m_script.front())) {
        ++m_unexpected;
        ADD_FAILURE() << "unexpected modal dialog " << name.toStdString();
        return std::nullopt;
    }
    // Taken out before the caller runs it, so questions asked while the dialog is driven meet the
    // following step.
    ModalDriver driver = std::get<ModalDriver>(m_script.front());
    m_script.pop_front();
    return driver;
}

} // namespace his::test
