/*
 * Declares six Qt windows for the card desk: three dialogs, which can hand an accepted or rejected
 * result to a modal caller, and three plain widgets. The input controls and buttons are public
 * members, so code outside a class can fill, read or press them, while result models and flags
 * stay private. User actions arrive through the public handlers and, where a class overrides them,
 * through showEvent and eventFilter. Control pointers have no initial value here, so a constructor
 * has to create the controls before anything reads them.
 */
#pragma once

#include "cards/engine/CardLife.h"
#include "widgets/ui/WindowHost.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
}
namespace his::widgets {
class TInputEditBDE;
}

namespace his::cards {

// "门诊病人补病历本": the record-book fee from the patient's deposit account.
class TfrmMZSF_BRGBF0_ADD0000 : public QDialog {
    Q_OBJECT
public:
    // With a parent given, Qt deletes the window together with that parent; with the null default
    // the caller has to see to its deletion.
    explicit TfrmMZSF_BRGBF0_ADD0000(QWidget* parent = nullptr);
    void BtnConfirmClick();

    QLineEdit *edBRBLH0, *edBRXM00, *edBRXB00, *edBRID00;
    QPushButton *BtnConfirm, *BtnCancel;

protected:
    // Qt calls this at each showing, also after a hide, so work meant for the first showing needs
    // a flag; this class declares none.
    void showEvent(QShowEvent* event) override;
    // Sees events only from objects on which installEventFilter was called with this window;
    // returning true keeps the event from reaching the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "补收病历本费": finds the card holder whose record-book fee is charged afterwards.
class TfrmMZSF_ADD_BLB000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_ADD_BLB000(QWidget* parent = nullptr);
    void RunSearch();
    void btnBBLBFClick();

    QLineEdit *edBRXM00, *edBRBLH0, *edSFZH00, *edICKH00, *edICKMM0;
    QComboBox* edBRXB00;
    QPushButton *BitBtn1, *BitBtn3, *btnBBLBF, *BitBtn2;
    QTableView* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    printing::ResultSetModel* m_model;
    bool m_shown = false;
};

// "IC领用情况维护": one batch of blank cards handed to a cashier.
class TFrmMZSF_ICGL00_Edit00 : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMZSF_ICGL00_Edit00(QWidget* parent = nullptr);
    // Mode is a public field too, so assigning it directly bypasses whatever this method does
    // besides.
    void SetMode(const QString& mode);
    void btnOKClick();

    qint64 IssueRecordId = 0, CardUserId = 0;
    QString Mode;
    QLineEdit *edICQSH0, *edICZZH0, *edICLYSL, *edZWXM00;
    widgets::TInputEditBDE* edICSYR0;
    QPushButton *btnOK, *btnExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableOk();
    void takeChosenCashier();
};

// "IC领用情况": the ledger of blank cards handed to the cashiers, with each one's balance.
class TFrmMZSF_ICLYQK : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_ICLYQK(QWidget* parent = nullptr);
    void QueryIssues();

    widgets::TInputEditBDE *edSYRXM0, *edCZYXM0;
    QDateEdit *dtpFrom, *dtpTo;
    QPushButton *btnQuery, *btnExit, *btnAdd, *btnEdit, *btnPrint;
    QTableView *DBGrid1, *DBGrid2;

private:
    void rowChanged();
    void edit(bool change);
    QString from() const;
    QString to() const;
    printing::ResultSetModel *m_ledger, *m_balance;
};

// "本院职工建卡登记": picks the employee before the card issue window makes his record.
class TfrmMZSF_YGJK : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_YGJK(QWidget* parent = nullptr);

    QLineEdit *edXKH000, *edBM0000;
    widgets::TInputEditBDE* edBRXM00;
    QPushButton *btnOK, *btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takePicked();
};

// "本院员工购卡登记": a blank card bound to an employee's existing patient record.
class TfrmMZSF_YGGICK : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_YGGICK(QWidget* parent = nullptr);
    void FindEmployee();
    void SaveStaffCard();
    void PrintDepositSlip(const StaffCardForm& form);

    qint64 DepositDocNo = 0;

    widgets::TInputEditBDE* edCZY000;
    QLineEdit *edBRXM00_1, *edBRXM00, *edBRBLH0, *edBRFBMC, *edBRZJBH, *edBRJTDZ, *edBRDH00, *edYJJE00, *edZPH000, *edZPYH00,
        *edZZDW00, *edBJJE00, *edTYJE00, *edYXQFJE, *edICKH00, *edKL0000, *edYJJPJH;
    QComboBox *edBRXB00_1, *edBRXB00, *edJFLBMC;
    QRadioButton *rbCash00, *rbYHZZ00;
    QPushButton *btnFind, *btnCancel, *BitBtn1, *BtnConfirm;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableConfirm();
    // Held by value, so the complete StaffCardForm must come in through an include; a forward
    // declaration like those above would not be enough.
    StaffCardForm m_form;
    bool m_shown = false;
};

} // namespace his::cards
