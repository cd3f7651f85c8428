#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;

namespace his::shell {

// "窗口设置": another cashier window of the login department taken while logged in.
class TFrmCKSZ : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCKSZ(QWidget* parent = nullptr);
    void BtnOKClick();

    QComboBox* EpCmbBoxCK;
    QPushButton *BtnOK, *BtnCancel;
};

// "窗口状态设置": the state of the held cashier window.
class TFrmCKZTSZ : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCKZTSZ(QWidget* parent = nullptr);
    void BtnOKClick();

    QGroupBox* RdGroupZT;
    QButtonGroup* m_states;
    QPushButton *BtnOK, *BtnCancel;
};

} // namespace his::shell
