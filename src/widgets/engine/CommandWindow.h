#pragma once

#include <QString>

namespace his::widgets {

// One set-up call of a command row: "SetMode:门诊病人购卡" is {"SetMode", "门诊病人购卡"}.
struct SetupCall {
    QString name;
    QString argument;
};
SetupCall parseSetupCall(const QString& text);

// What a real window implements to take the set-up calls of the rows that open it. The calls
// run after the window is created and before it is shown, in the row's order.
class CommandWindow {
public:
    virtual ~CommandWindow() = default;
    // False when the window has no such call; the runner then tries the calls every window
    // takes (SetCaption, SetTag, HideControl, SetActiveControl) and otherwise fails.
    virtual bool applySetup(const SetupCall& call) = 0;
};

} // namespace his::widgets
