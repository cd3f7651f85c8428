#pragma once

#include <QKeyEvent>
#include <QString>
#include <vector>

class QWidget;

namespace his::ui {

// The keys an operator typed ahead while a window was still being made ready. Keys already on
// their way are taken out of the queue (a modal dialog would otherwise block them at the window
// they were typed into, and they would be lost): the printable ones as text, the first other key
// and everything after it kept in order, to be replayed into the new window once it shows.
class TypeAhead {
public:
    // Delivers the events that wait and keeps their keys instead of letting them through.
    static TypeAhead take();

    const QString& text() const { return m_text; }
    // Posts the kept keys to `target`; they arrive once its event loop runs.
    void replay(QWidget* target);

private:
    class Catcher;
    struct Key {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    QString m_text;
    std::vector<Key> m_rest;
};

} // namespace his::ui
