#pragma once

#include <QString>

namespace his::widgets {

// How a command opens its window.
enum class OpenHow {
    Child,    // a new child window each time
    One,      // the one child window of its kind: brought forward when open
    Modal,    // a modal dialog
    Window,   // a separate window, not modal
    ByName,   // OpenChildByName with the window's component name
    Special,  // the main window handles it itself (tool bar, lock, re-login, exit, calculator ...)
};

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
