/*
 * Lets Alt+letter and Alt+digit reach the controls of the active MDI child before shortcuts
 * elsewhere can claim them. The event filter catches ShortcutOverride, which Qt sends ahead of the
 * key press, gathers the child's controls that answer to the key and activates one. It then
 * remembers the key in m_pendingKey so that the press that follows is swallowed and not handled
 * twice. When the focus is outside the active child or nothing there answers, the event takes its
 * normal way.
 */
#include "shell/ui/ChildMnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>

namespace his::shell {

namespace {

// Alt must be the sole modifier, so Alt+Shift+S is left alone.
bool isMnemonicKey(const QKeyEvent* key)
{
    if (key->modifiers() != Qt::AltModifier)
        return false;
    const int k = key->key();
    return (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9);
}

bool hasMnemonic(const QString& text, const QKeySequence& wanted)
{
    // mnemonic() turns "&Save" into Alt+S and gives an empty sequence for text without a marked
    // letter, which cannot equal the wanted key.
    return !text.isEmpty() && QKeySequence::mnemonic(text) == wanted;
}

bool reachable(const QWidget* w)
{
    // Both tests include the ancestors, so controls on a hidden tab page or in a disabled group do
    // not answer.
    return w->isVisible() && w->isEnabled();
}

// Every control in the child that answers to the key, in the child's own order.
QList<QWidget*> takers(QWidget* root, const QKeySequence& wanted)
{
    QList<QWidget*> found;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!reachable(w))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (hasMnemonic(button->text(), wanted))
                found << w;
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label answers on behalf of its buddy, so the buddy has to be reachable as well.
            if (label->buddy() && reachable(label->buddy()) && hasMnemonic(label->text(), wanted))
                found << w;
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (hasMnemonic(group->title(), wanted))
                found << w;
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabEnabled(i) && hasMnemonic(tabs->tabText(i), wanted))
                    found << w;
        }
        // The contains() test keeps a control that matches by text and by action from being listed
        // twice; a second entry would make the key look ambiguous and the button would not be
        // clicked.
        for (QAction* action : w->actions())
            if (action->isEnabled() && action->shortcut() == wanted && !found.contains(w))
                found << w;
    }
    return found;
}

void focusBy(QWidget* w)
{
    if (w->focusPolicy() != Qt::NoFocus)
        w->setFocus(Qt::ShortcutFocusReason);
    // Marks the focus change as made by keyboard, so that styles which hide the focus frame until
    // then draw it.
    w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
}

// Does what the control itself does on its mnemonic; when several answer, the key moves the focus
// between them without acting, as within any window.
void activate(QWidget* w, const QKeySequence& wanted, bool ambiguous)
{
    // A matching action takes precedence: it is triggered and the control's own reaction is
    // skipped.
    for (QAction* action : w->actions())
        if (action->isEnabled() && action->shortcut() == wanted) {
            action->trigger();
            return;
        }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        focusBy(button);
        if (!ambiguous)
            button->animateClick();
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        // Not null here, since takers() lists a label by its text only when it has a buddy.
        QWidget* buddy = label->buddy();
        focusBy(buddy);
        auto* button = qobject_cast<QAbstractButton*>(buddy);
        if (button && !ambiguous)
            button->animateClick();
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (group->isCheckable() && !ambiguous)
            group->setChecked(!group->isChecked());
        // Focus goes to the next widget in the focus chain, provided it lies inside the group;
        // otherwise the focus stays where it is.
        if (QWidget* first = group->nextInFocusChain(); first && group->isAncestorOf(first))
            focusBy(first);
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabEnabled(i) && hasMnemonic(tabs->tabText(i), wanted)) {
                tabs->setCurrentIndex(i);
                break;
            }
    }
}

} // namespace

// The area becomes the parent and deletes this object, so m_area stays valid for as long as the
// filter lives.
ChildMnemonics::ChildMnemonics(QMdiArea* area) : QObject(area), m_area(area) {}

// Returns the child's content widget only while the focus lies inside the active subwindow; null
// tells takeOverride to leave the key to others.
QWidget* ChildMnemonics::activeChildRoot(QWidget* focus) const
{
    QMdiSubWindow* active = m_area->activeSubWindow();
    if (!focus || !active || !active->widget() || !active->isAncestorOf(focus))
        return nullptr;
    return active->widget();
}

bool ChildMnemonics::takeOverride(QKeyEvent* key)
{
    QWidget* root = activeChildRoot(QApplication::focusWidget());
    if (!root)
        return false;
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, Qt::Key(key->key())));
    const QList<QWidget*> found = takers(root, wanted);
    if (found.isEmpty())
        return false;
    QWidget* target = found.first();
    if (found.size() > 1) {
        // The one after the control that holds the focus now, so repeated presses walk the set.
        const int at = found.indexOf(QApplication::focusWidget());
        // With three takers and the focus on the last, (2 + 1) % 3 gives 0 and the walk starts
        // over; when the focus is on none of them, the first is taken.
        target = found.at(at < 0 ? 0 : (at + 1) % found.size());
    }
    m_target = target;
    // Set before activate(), because a triggered action may run its own event loop before it
    // returns.
    m_pendingKey = key->key();
    activate(target, wanted, found.size() > 1);
    return true;
}

bool ChildMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isMnemonicKey(key) && takeOverride(key)) {
            // Accepted: no shortcut runs, and the key press that follows is swallowed below.
            key->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && m_pendingKey) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == m_pendingKey && key->modifiers() == Qt::AltModifier) {
            // Alt+S sets m_pendingKey in the override, and its first press clears it again. An
            // auto-repeated press leaves it set, so further repeats are swallowed too.
            if (!key->isAutoRepeat())
                m_pendingKey = 0;
            return true;
        }
        // A different key ends the wait, and its press is passed on as usual.
        m_pendingKey = 0;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace his::shell
