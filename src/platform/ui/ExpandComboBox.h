#pragma once

#include <QComboBox>
#include <QStringList>

namespace his::ui {

// A drop-down list whose items carry codes beside their shown names.
class TExpandComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TExpandComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    QStringList Values;
    // The code of the current item; empty when none.
    QString currentValue() const { return Values.value(currentIndex()); }
};

} // namespace his::ui
