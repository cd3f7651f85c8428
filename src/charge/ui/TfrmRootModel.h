#pragma once

#include <QWidget>

class QKeyEvent;

namespace his::charge {

// Base of the business windows: derived windows add their key handling through FormKeyDown,
// which here does nothing.
class TfrmRootModel : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRootModel(QWidget* parent = nullptr);

protected:
    virtual void FormKeyDown(QKeyEvent* event);
    void keyPressEvent(QKeyEvent* event) override;
};

// Base of the maximised business child windows; adds nothing else.
class TfrmOperateModel : public TfrmRootModel {
    Q_OBJECT
public:
    explicit TfrmOperateModel(QWidget* parent = nullptr);
};

} // namespace his::charge
