#pragma once

#include "platform/ui/Dialogs.h"

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace his::test {

// What a dialog showed, for a test to assert the system's exact words.
struct ShownDialog {
    enum class Kind { Message, Input, Modal } kind;
    QString caption;
    QString text;
    ui::Icon icon = ui::Icon::None;
    ui::Buttons buttons = ui::Buttons::Ok;
};

// Answers dialogs in the order the test scripted them and records each. A dialog without a
// scripted answer fails the test (and is answered with Cancel, or Ok for a plain box).
class ScriptedDialogs : public ui::DialogService {
public:
    using ModalDriver = std::function<int(QDialog&)>;

    ScriptedDialogs& answer(ui::Answer a) { m_script.emplace_back(a); return *this; }
    ScriptedDialogs& type(const QString& text) { m_script.emplace_back(std::optional<QString>(text)); return *this; }
    ScriptedDialogs& cancelInput() { m_script.emplace_back(std::optional<QString>()); return *this; }
    ScriptedDialogs& drive(ModalDriver driver) { m_script.emplace_back(std::move(driver)); return *this; }

    const std::vector<ShownDialog>& shown() const { return m_shown; }
    const ShownDialog& last() const;
    int pending() const { return int(m_script.size()); }
    int unexpected() const { return m_unexpected; }
    void clear();

    ui::Answer message(QWidget* parent, const QString& caption, const QString& text, ui::Icon icon,
                       ui::Buttons buttons, ui::Answer defaultAnswer) override;
    std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& initial, bool password) override;
    int runModal(QDialog& dialog) override;

private:
    using Step = std::variant<ui::Answer, std::optional<QString>, ModalDriver>;
    std::deque<Step> m_script;
    std::vector<ShownDialog> m_shown;
    int m_unexpected = 0;
};

} // namespace his::test
