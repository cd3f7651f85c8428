#include "ScriptedDialogs.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace his::test {

const ShownDialog& ScriptedDialogs::last() const
{
    static const ShownDialog none{ShownDialog::Kind::Message, {}, {}, ui::Icon::None, ui::Buttons::Ok};
    return m_shown.empty() ? none : m_shown.back();
}

void ScriptedDialogs::clear()
{
    m_script.clear();
    m_shown.clear();
    m_unexpected = 0;
}

ui::Answer ScriptedDialogs::message(QWidget*, const QString& caption, const QString& text, ui::Icon icon,
                                    ui::Buttons buttons, ui::Answer)
{
    m_shown.push_back({ShownDialog::Kind::Message, caption, text, icon, buttons});
    if (m_script.empty() || !std::holds_alternative<ui::Answer>(m_script.front())) {
        ++m_unexpected;
        ADD_FAILURE() << "unexpected message box [" << caption.toStdString() << "] " << text.toStdString();
        return buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Cancel;
    }
    const ui::Answer a = std::get<ui::Answer>(m_script.front());
    m_script.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::input(QWidget*, const QString& caption, const QString& prompt,
                                              const QString&, bool)
{
    m_shown.push_back({ShownDialog::Kind::Input, caption, prompt, ui::Icon::None, ui::Buttons::OkCancel});
    if (m_script.empty() || !std::holds_alternative<std::optional<QString>>(m_script.front())) {
        ++m_unexpected;
        ADD_FAILURE() << "unexpected input box [" << caption.toStdString() << "] " << prompt.toStdString();
        return std::nullopt;
    }
    const auto& step = std::get<std::optional<QString>>(m_script.front());
    const bool typed = step.has_value();
    const QString text = step.value_or(QString());
    m_script.pop_front();
    if (!typed)
        return std::nullopt;
    return text;
}

int ScriptedDialogs::runModal(QDialog& dialog)
{
    m_shown.push_back({ShownDialog::Kind::Modal, dialog.windowTitle(), dialog.objectName(), ui::Icon::None,
                       ui::Buttons::Ok});
    if (m_script.empty() || !std::holds_alternative<ModalDriver>(m_script.front())) {
        ++m_unexpected;
        ADD_FAILURE() << "unexpected modal dialog " << dialog.objectName().toStdString();
        return QDialog::Rejected;
    }
    ModalDriver driver = std::get<ModalDriver>(m_script.front());
    m_script.pop_front();
    return driver(dialog);
}

} // namespace his::test
