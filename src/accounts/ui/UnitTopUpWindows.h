/*
 * Declares a confirmation dialog and the window that tops up the cards of one unit's members. The
 * window keeps the units, two table models and the locating state as members. Its button handlers
 * are public, so code outside the class can run them directly. ticked(), tickedIds() and context()
 * are const and return by value, so what they gather is a snapshot that later ticking does not
 * alter.
 */
#pragma once

#include "accounts/engine/UnitTopUp.h"

#include <QDialog>
#include <QWidget>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
}

namespace his::accounts {

class MemberRowsModel;

// "特约单位就诊卡充值验证": a second person's badge and password; OK once confirmed.
class TfrmMZSF_DWJKYZ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_DWJKYZ(QWidget* parent = nullptr);
    void btnOKClick();

    QLineEdit *edtUser, *edtPasswd;
    QPushButton *btnOK, *btnExit;

protected:
    void showEvent(QShowEvent* event) override;
    // Sees events only of objects this dialog was installed on as a filter; returning true keeps
    // the event from its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "特约单位就诊卡充值": one unit's members, the transfer booked on every ticked member, the balance
// void, and the membership of the unit.
class TFRMMZSF_DWJK00 : public QWidget {
    Q_OBJECT
public:
    explicit TFRMMZSF_DWJK00(QWidget* parent = nullptr);

    // If connected straight to QPushButton::clicked(bool), tickAll would receive the button's
    // checked state, which is false for a button that is not checkable.
    void BitBtn_cxClick(bool tickAll = false);
    void Bitn_okClick();
    void BitBtn2Click();
    void BitBtn8Click();
    void BitBtn5Click();
    void BitBtn9Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn1Click();

    QComboBox *Com_dwmc, *com_sex;
    QLineEdit *Edit_qnl, *Edit_znl, *Edit_kh, *Edit_xm, *Edit_nf, *EditKH, *EditXM, *Edit_je, *Edit_locate;
    QPushButton *BitBtn_cx, *BitBtn_tc, *BitBtn8, *BitBtn6, *BitBtn7, *Bitn_ok, *BitBtn4, *BitBtn2, *BitBtn5, *BitBtn9, *BitBtn3;
    QLabel* Label13;
    QTableView* DBGridEh1;
    QWidget* Panel6;
    QCheckBox* CheckBox1;
    QWidget* Panel4;
    QLineEdit *Edit_nf00, *Edit_kh00, *Edit_xm00;
    QPushButton* BitBtn1;
    QTableView* DBGridEh2;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<TopUpMember> ticked() const;
    std::vector<qint64> tickedIds() const;
    bool verified();
    void report(const TopUpRun& run);
    TopUpContext context() const;
    void yearChanged();
    void showDetailOf(int row);
    std::vector<TopUpUnit> m_units;
    MemberRowsModel* m_model;
    printing::ResultSetModel* m_detail;
    // Stays 0 until a patient has been set.
    qint64 m_foundPatient = 0;
    bool m_checkingYear = false;  // a birth year's refusal is being shown
    QString m_locateColumn = QStringLiteral("ICKH00");
    bool m_shown = false;
};

} // namespace his::accounts
