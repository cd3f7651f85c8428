#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QMdiArea;
class QWidget;

namespace his::shell {

// An MDI child shares the main window's shortcut scope, so a child button's Alt+letter and a main menu
// title with the same letter were ambiguous and the menu won. The window the cashier works in comes
// first, as on the desktop the system was used to: when the active child has a control with that
// mnemonic, the child takes the key; otherwise the main menu does.
class ChildMnemonics : public QObject {
public:
    explicit ChildMnemonics(QMdiArea* area);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* activeChildRoot(QWidget* focus) const;
    bool takeOverride(QKeyEvent* key);

    QMdiArea* m_area;
    QPointer<QWidget> m_target;
    int m_pendingKey = 0;
};

} // namespace his::shell
