#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his::charge {

// "选择新的单据号": a patient who comes with prescription numbers or a slip number is charged in
// the base fee window; Accepted when that window is open.
class TfrmZYSF_SelectDJH000 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZYSF_SelectDJH000(QWidget* parent = nullptr);

    void RBClick();
    void BtnConfirmClick();

    QRadioButton *RBCFDH00, *RBYJDH00;
    QLabel *Label1, *Label2;
    QLineEdit *edCFDH00, *edYJDH00;
    QPushButton *BtnConfirm, *BtnCancel;
};

} // namespace his::charge
