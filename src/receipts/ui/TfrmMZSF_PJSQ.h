#pragma once

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::receipts {

// "门诊票据领用申请": the cashier's requests for receipt stock, and their withdrawal.
class TfrmMZSF_PJSQ : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_PJSQ(QWidget* parent = nullptr);

    void AdvCmbPJLXChange();
    void BtnConfirmClick();
    void BtnCancelClick();
    void ReadList();

    QComboBox *AdvCmbPJLX, *AdvCmbPJDW;
    QLineEdit *AdvEdtSL, *AdvEdtPJK;
    QPushButton *BtnConfirm, *BtnCancel;
    QTableWidget* AdvGrdPJSQ;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "当前票据核对": at start-up the operator types the number of the form in the printer for each
// of his books; the start goes on only when every one agrees. Cancel ends the program.
class TfrmMZSF_PJSYHD : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_PJSYHD(QWidget* parent = nullptr);

    void Button1Click();
    void Button3Click();
    QTableWidget* SGrid1;
    QPushButton *Button1, *Button2, *Button3;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<QString> m_current;
    bool m_shown = false;
};

} // namespace his::receipts
