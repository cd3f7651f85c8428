#pragma once

#include "platform/core/Ask.h"

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QDialog;

namespace his::test {

// What a dialog showed, for a test to assert the system's exact words.
struct ShownDialog {
    enum class Kind { Message, Input, Modal, Notice } kind;
    QString caption;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    int seconds = 0;   // of a timed notice
};

// Answers questions in the order the test scripted them and records each. A question without a
// scripted answer fails the test (and is answered with Cancel, or Ok for a plain box).
class ScriptedAnswers : public Ask {
public:
    using ModalDriver = std::function<int(QDialog&)>;

    ScriptedAnswers& answer(Answer a) { m_script.emplace_back(a); return *this; }
    ScriptedAnswers& type(const QString& text) { m_script.emplace_back(std::optional<QString>(text)); return *this; }
    ScriptedAnswers& cancelInput() { m_script.emplace_back(std::optional<QString>()); return *this; }
    ScriptedAnswers& drive(ModalDriver driver) { m_script.emplace_back(std::move(driver)); return *this; }

    const std::vector<ShownDialog>& shown() const { return m_shown; }
    const ShownDialog& last() const;
    int pending() const { return int(m_script.size()); }
    int unexpected() const { return m_unexpected; }
    void clear();

    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons = Buttons::Ok,
                   Answer defaultAnswer = Answer::Ok) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial = {},
                                 bool password = false) override;
    // Recorded; it needs no answer.
    void timedNotice(const QString& text, int seconds) override;

protected:
    // The next scripted step when it drives a modal dialog; records the dialog either way.
    std::optional<ModalDriver> takeDriver(const QString& caption, const QString& name);

private:
    using Step = std::variant<Answer, std::optional<QString>, ModalDriver>;
    std::deque<Step> m_script;
    std::vector<ShownDialog> m_shown;
    int m_unexpected = 0;
};

} // namespace his::test
