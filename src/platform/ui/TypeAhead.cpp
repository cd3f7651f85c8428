/*
 * Collects waiting key events through a filter on the whole application while one round of events
 * is processed, then posts the kept ones to a chosen widget. The text gathered before the first
 * other key is not replayed; the caller reads it from text().
 */
#include "platform/ui/TypeAhead.h"

#include <QCoreApplication>
#include <QWidget>

namespace his::ui {

class TypeAhead::Catcher : public QObject {
public:
    explicit Catcher(TypeAhead& into) : m_into(into) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::ShortcutOverride) {
            // Accepted, so no shortcut of the window underneath fires on a key meant for the new one.
            event->accept();
            return true;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool printable = key->text().size() == 1 && key->text()[0].isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Typing 1, 2, Enter, 3 gives the text "12" and keeps Enter and 3 in order. Releases
        // before the first kept key are dropped, as their presses became text.
        if (m_into.m_rest.empty() && (printable || type == QEvent::KeyRelease)) {
            if (type == QEvent::KeyPress)
                m_into.m_text += key->text();
            return true;
        }
        m_into.m_rest.push_back({type, key->key(), key->modifiers(), key->text()});
        return true;
    }

private:
    TypeAhead& m_into;
};

TypeAhead TypeAhead::take()
{
    TypeAhead typed;
    Catcher catcher(typed);
    QCoreApplication::instance()->installEventFilter(&catcher);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&catcher);
    return typed;
}

void TypeAhead::replay(QWidget* target)
{
    for (const Key& k : m_rest)
        QCoreApplication::postEvent(target, new QKeyEvent(k.type, k.key, k.modifiers, k.text));
    // Cleared so that a second replay does not post the same keys again.
    m_rest.clear();
}

} // namespace his::ui
