#pragma once

#include "platform/db/ResultSet.h"

#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableWidget;
class QToolButton;
class QTreeWidget;

namespace his::db {
class Connection;
}
namespace his::widgets {
class TInputEditBDE;
}

namespace his::charge {

inline constexpr int MaxReturnedSlips = 200;

// Fills `box` with the departments that may execute `itemId` for `requestingDeptId` and returns
// the one to use: the login department when the ordering department executes the item itself,
// else the item's fixed department, else those taking it from the requester, else those that can
// execute it, else the requester (named `patientDeptName`). The previous choice stays selected
// when still offered; a single choice is selected; several leave none selected.
int ResolveExecutingDept(db::Connection& db, qint64 itemId, int requestingDeptId, QComboBox* box,
                         const QString& patientDeptName);

// "增加医技项目": the cashier writes medical-technology orders for the fee window's patient.
// The opener sets ExcludedSlipList, OpenerDeptId and SetOpenerRegistrationNo, finds the patient
// (TBtnReadICKClick, or the number into UMEdtZYHGHH and UMEdtZYHGHHKeyDown(Qt::Key_Return)), shows
// it through ui::runModal and, on Accepted, takes ReturnedSlipNumbers.
class TfrmYJ_xmsq : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYJ_xmsq(db::Connection& db, QWidget* parent = nullptr);
    ~TfrmYJ_xmsq() override;

    void SetOpenerRegistrationNo(const QString& number) { m_openerRegistrationNo = number; }
    QString ExcludedSlipList = QStringLiteral("0"); // "0", then " , " and each slip already on the bill
    int OpenerDeptId = 0;
    std::array<QString, MaxReturnedSlips> ReturnedSlipNumbers;

    // Handlers, public so the opener and tests can drive them as the controls do.
    void FormShow();
    void TBtnReadICKClick();
    void UMEdtZYHGHHKeyDown(int key);
    void RBtnZyClick();
    void InpEdtSqxmMChange();
    void InpEdtSqxmExit();
    void BtnSaveClick();
    void BtnExitClick();
    void BtnCancelClick();
    void ArrangeDetailGrids();
    void RefreshOrderList();

    qint64 visitId() const { return m_visitId; }
    qint64 patientId() const { return m_patientId; }
    bool ordersOpen() const { return m_ordersOpen; }
    const db::ResultSet& orders() const { return m_orders; }

    // Patient panel.
    QLineEdit *UMEdtZYHGHH, *EdtKH, *Edtxm, *Edtxb, *UMEdtCsrq, *EdtKb, *EdtZhlb, *EdtKyje, *EdtFb;
    QRadioButton *RBtnMz, *RBtnZy;
    QToolButton* TBtnReadICK;
    QComboBox* CmbBoxYe;
    QCheckBox *ChkJJ, *ChkMX;
    // Entry panel.
    widgets::TInputEditBDE *InpEdtSqxm, *InpEdtLczd, *InpEdtKdks, *InpEdtYS, *InpEdtBwmc;
    QLineEdit *EdtBz, *UMEdtSL;
    QComboBox *ECmbBQ, *ECmbJcks;
    QCheckBox *ChkBoxTz, *ChkBoxJz;
    QTreeWidget* LstVwMxxm;
    QPushButton *BtnSave, *BtnExit, *BtnCancel;
    // Orders, their detail items and estimates.
    QSplitter *SplitterMain, *SplitterPnl;
    QWidget* Pnl;
    QTableWidget *DBGridEh1, *DBGridEhYwmx, *DBGridEhYwjj;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lookUpByNumber(bool cardRule);
    void lookUpByPatientId(qint64 patientId);
    void ShowLookedUpPatient(const db::Row& out);
    bool CheckVisitStillValid();
    void lookupFailed(const QString& text);
    void ClearPatient();
    void ClearItemEntry();
    void closeQueries();
    void setPatientEditable(bool editable);
    void UpdateInpatientChoice(qint64 patientId);
    void LoadWardChoices();
    void setItemSource();
    void showOrder(int row);
    bool saveChecks(qint64& groupWith);
    bool saveOrder(qint64 groupWith);
    void setupLookups();
    void restrictDoctorsToDepartment();

    db::Connection& m_db;
    QString m_openerRegistrationNo;
    qint64 m_visitId = 0, m_patientId = 0;
    QString m_flag = QStringLiteral("0"), m_registrationNo, m_insKind = QStringLiteral("0"),
            m_insPatientClass = QStringLiteral("0"), m_feeClassNo = QStringLiteral("1");
    int m_doctorId = 0, m_deptId = 0;
    QString m_diagnosisCode, m_infantName, m_emergency;
    QString m_detailParam;       // YJ_MXXMSFQX
    bool m_saveLocked = false;   // a visit failed its validity check
    bool m_settingNumber = false;
    bool m_ordersOpen = false;
    db::ResultSet m_orders;
};

} // namespace his::charge
