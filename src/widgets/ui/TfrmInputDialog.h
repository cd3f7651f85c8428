#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The one-line input box. It keeps its outcome on itself: the confirmed text and whether the
// operator confirmed.
class TfrmInputDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInputDialog(QWidget* parent = nullptr);

    QLabel* LblPrompt;
    QLineEdit* edtInput;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

    QString confirmedText;
    bool confirmed = false;

    void BtnOKClick();
    // Cancel, Escape and the close box.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
