#pragma once

#include "shell/engine/Commands.h"

#include <QPointer>
#include <QWidget>
#include <vector>

namespace his::test {

// A main window stand-in for the command runner: it shows child windows and keeps them for the test.
class RecordingHost : public shell::ChildHost {
public:
    QWidget* findChildWindow(const QString&) override { return nullptr; }
    void showChild(QWidget* window) override
    {
        shown.push_back(window);
        window->show();
    }
    void bringForward(QWidget*) override {}
    QWidget* hostWidget() override { return &main; }
    void runSpecial(const shell::CommandDef&) override {}
    QWidget main;
    std::vector<QPointer<QWidget>> shown;
};

} // namespace his::test
