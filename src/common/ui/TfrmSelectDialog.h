#pragma once

#include "platform/ui/ExpandComboBox.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace his::common {

// The one-line chooser: the result travels in hint (the chosen text) and showHint (confirmed).
class TfrmSelectDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectDialog(QWidget* parent = nullptr);
    QLabel* LblPrompt;
    ui::TExpandComboBox* edtInput;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QString hint;
    bool showHint = false;

    void BtnOKClick();
};

} // namespace his::common
