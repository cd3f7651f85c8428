#pragma once

#include <QString>
#include <optional>

namespace his {

enum class Icon { None, Information, Warning, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

// How a rule puts a question to the operator in the middle of a routine without knowing any
// window: the program answers it with a real dialog, an engine test with a script.
class Ask {
public:
    virtual ~Ask() = default;
    virtual Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons = Buttons::Ok,
                           Answer defaultAnswer = Answer::Ok) = 0;
    // The typed text, or nothing when the operator cancelled.
    virtual std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial = {},
                                         bool password = false) = 0;

    // A yes/no question; true on yes.
    bool yes(const QString& caption, const QString& text, Answer defaultAnswer = Answer::Yes)
    {
        return message(caption, text, Icon::Question, Buttons::YesNo, defaultAnswer) == Answer::Yes;
    }
    void tell(const QString& caption, const QString& text, Icon icon = Icon::Information)
    {
        message(caption, text, icon, Buttons::Ok, Answer::Ok);
    }
    // A notice that closes itself after the given seconds; where there is none, a plain box.
    virtual void timedNotice(const QString& text, int seconds)
    {
        Q_UNUSED(seconds);
        message(QString(), text, Icon::Information, Buttons::Ok, Answer::Ok);
    }
};

// The operator's question channel for rules that warn outside a routine handed an Ask: the current
// one when set, else the program's (the shell installs it), else a silent one that logs each
// question and takes its default answer.
Ask& operatorAsk();
// nullptr goes back to the program's.
void setOperatorAsk(Ask* ask);
void setProgramAsk(Ask* ask);
// nullptr when the program installed none.
Ask* programAsk();

} // namespace his
