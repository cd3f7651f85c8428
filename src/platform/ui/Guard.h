#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace his::ui {

// How a handler's failure reaches the operator. The default shows the error text in a box
// captioned "错误"; the error form takes over once the shell installs it.
using ErrorPresenter = std::function<void(QWidget* context, const std::exception& error)>;
void setErrorPresenter(ErrorPresenter presenter);
void presentError(QWidget* context, const std::exception& error);

// Runs a window handler: any failure is caught (an open save has already rolled back as its
// scope unwound), logged and shown; nothing crosses Qt's event loop. True when it succeeded.
bool guard(QWidget* context, const std::function<void()>& handler);

} // namespace his::ui
