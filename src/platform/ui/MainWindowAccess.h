#pragma once

#include <QString>

namespace his::ui {

// What shared routines may ask of the program's main window without knowing its class; they find
// it as the window of the widget that asks.
class MainWindowAccess {
public:
    virtual ~MainWindowAccess() = default;
    // The fifth panel of the status bar.
    virtual void setStatusText(const QString& text) = 0;
    // A child window with that component name (without case) is open.
    virtual bool isChildOpen(const QString& componentName) const = 0;
};

} // namespace his::ui
