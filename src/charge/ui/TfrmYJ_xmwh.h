#pragma once

#include "TfrmYJ_xmsq.h"
#include "platform/db/ResultSet.h"

class QDate;
class QDateEdit;

namespace his::db {
class StoredProc;
}

namespace his::charge {

// "医技项目维护": the medical-technology orders of a patient (or of every patient of one kind) over
// a date range, for the opener's department; orders and their detail items are deleted, grouped
// into one specimen, ungrouped and edited (TfrmYJ_XmEdit). The opener sets ExcludedSlipList,
// OpenerDeptId and SetDateRange, finds the patient (TBtnReadICKClick, or the number into
// UMEdtZYHGHH and UMEdtZYHGHHKeyDown(Qt::Key_Return)), shows it through ui::runModal and, on
// Accepted, takes ReturnedSlipNumbers.
class TfrmYJ_xmwh : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYJ_xmwh(db::Connection& db, QWidget* parent = nullptr);
    ~TfrmYJ_xmwh() override;

    QString ExcludedSlipList = QStringLiteral("0"); // "0", then " , " and each slip already on the bill
    int OpenerDeptId = 0;
    std::array<QString, MaxReturnedSlips> ReturnedSlipNumbers;
    void SetDateRange(const QDate& from, const QDate& to);

    // Handlers, public so the opener and tests can drive them as the controls do.
    void FormShow();
    void TBtnReadICKClick();   // BtnReadCardClick
    void EdtKHKeyPress(int key);
    void UMEdtZYHGHHKeyDown(int key);
    void RBtnClick(bool inpatient);
    void TBtnDeleteClick();
    void TBtnEditClick();
    void TBtnTZClick();
    void TBtnQxtzClick();
    void TBtnRefreshClick();
    void TBtnExitClick();
    void LookupPatientByNumber();
    void RefreshOrderList();

    qint64 visitId() const { return m_visitId; }
    qint64 patientId() const { return m_patientId; }
    bool cardRead() const { return m_cardRead; }
    bool ordersOpen() const { return m_ordersOpen; }
    const db::ResultSet& orders() const { return m_orders; }
    const db::ResultSet& details() const { return m_details; }

    // Tool bar.
    QToolButton *TBtnReadICK, *TBtnAdd, *TBtnDelete, *TBtnEdit, *TBtnImport, *TBtnTZ, *TBtnQxtz, *TlBtnZX, *TBtnRefresh,
        *TBtnPrint, *TBtnExit, *TBtnHelp;
    // Patient panel.
    QLineEdit *UMEdtZYHGHH, *EdtKH, *Edtxm, *Edtxb, *UMEdtCsrq, *EdtCh, *EdtKb, *EdtFb, *EdtZhye;
    QRadioButton *RBtnMz, *RBtnZY;
    QDateEdit *DTPFrom, *DTPEnd;
    // Orders and the detail items of the current one.
    QTableWidget *DBGridEhYw, *DBGridEhYwmx;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lookUpByPatientId(qint64 patientId, bool cardFeeClass);
    void listCardPatient(qint64 patientId, bool cardFeeClass);
    void showPatient(const db::StoredProc& sp, bool inpatient, const QString& feeClassColumn);
    void regroup(qint64 head, const QList<int>& rows);
    void lookupFailed(const QString& text);
    void clearPatient();
    void closeQueries();
    void showDetails(int row);
    bool CheckCardReadForRow(int row);
    bool cardRuleRefuses(const QString& patientId, const QString& number) const;
    void selectSlip(qint64 slip, qint64 fallback);
    QList<int> selectedRows() const;

    db::Connection& m_db;
    qint64 m_visitId = 0, m_patientId = 0;
    QString m_number, m_kind = QStringLiteral("0");
    bool m_cardRead = false;
    bool m_settingNumber = false;
    bool m_ordersOpen = false;
    QTableWidget* m_activeGrid = nullptr;
    db::ResultSet m_orders, m_details;
};

// "修改医技项目": changes one order (SlipNo) and its detail items. Created by the
// maintenance window with OpenerDeptId, loaded by FormShow (on showing), saved by BtnSaveClick.
class TfrmYJ_XmEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYJ_XmEdit(db::Connection& db, QWidget* parent = nullptr);
    ~TfrmYJ_XmEdit() override;

    int OpenerDeptId = 0;
    qint64 SlipNo = 0;   // the slip to edit, set by the opener before FormShow

    void FormShow();
    void InpEdtSqxmMChange();
    void InpEdtSqxmKeyDown(int key);
    void LstVwMxxmSelect();
    void Edit1Exit();
    void BtnSaveClick();
    bool loaded() const { return m_loaded; }

    QLineEdit *EdtZyhghh, *Edtxm, *Edtxb, *UMEdtCsrq, *EdtBrlb, *EdtKb, *EdtBz, *UMEdtSL, *Edit1;
    QComboBox *CmbBoxYe, *ECmbBQ, *ECmbJcks;
    widgets::TInputEditBDE *InpEdtSqxm, *InpEdtLczd, *InpEdtBwmc, *InpEdtYS, *InpEdtKdks;
    QCheckBox* ChkBoxJz;
    QTreeWidget* LstVwMxxm;
    QPushButton *BtnSave, *BtnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupLookups();
    void addEntry(const QString& caption, const QString& quantity, const QString& itemId, const QString& code, bool ticked);
    void LoadExecutingDeptChoices(const QString& ownName);
    bool saveChecks();
    bool saveOrder();

    db::Connection& m_db;
    qint64 m_slip = 0, m_visitId = 0, m_patientId = 0, m_itemId = 0, m_doctorId = 0, m_deptId = 0, m_execDeptId = 0;
    QString m_flag, m_itemCode, m_execDeptName;
    bool m_loaded = false;
    bool m_loading = false;
};

} // namespace his::charge
