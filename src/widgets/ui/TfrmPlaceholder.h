#pragma once

#include "widgets/engine/CommandWindow.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;

namespace his::widgets {

// Stands in for a window a later step builds: says so, and opens nothing else. It carries the
// component name the real window will have, and keeps how it was opened and the set-up calls it
// was given.
class TfrmPlaceholder : public QDialog, public CommandWindow {
    Q_OBJECT
public:
    TfrmPlaceholder(const QString& className, QWidget* parent = nullptr);

    QLabel* lblMessage;
    QPushButton* btnClose;  // closes with Cancel: nothing was done

    const QString& className() const { return m_className; }
    const QString& commandCaption() const { return m_caption; }
    std::optional<OpenHow> openedAs() const { return m_openedAs; }
    // The calls as the rows write them, in the order given ("SetMode:收费登记").
    const QStringList& setupCalls() const { return m_setupCalls; }

    // The runner tells it which command opened it and how.
    void recordOpening(const QString& caption, OpenHow how);
    bool applySetup(const SetupCall& call) override;

private:
    void updateText();

    QString m_className;
    QString m_caption;
    std::optional<OpenHow> m_openedAs;
    QStringList m_setupCalls;
};

} // namespace his::widgets
