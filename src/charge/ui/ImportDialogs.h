/*
 * Declares two dialogs of the same shape and the two functions that work on the fee window. A load
 * call takes the patient id, and the choice is exposed in public arrays that can be read while the
 * dialog object exists. The lists of excluded numbers are public as well, so a caller can fill
 * them before loading. Each dialog keeps its database connection by reference, so the connection
 * must outlive it.
 */
#pragma once

#include "charge/engine/FeeBill.h"
#include "platform/db/ResultSet.h"

#include <QDialog>
#include <QStringList>
#include <array>
#include <vector>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::db {
class Connection;
}

namespace his::charge {

class TfrmMZSF_FYXX00_REG000;

// "添加病人处方信息": the patient's uncharged prescriptions; marked rows are returned.
class TfrmZYSF_YFCFXX_ADD000 : public QDialog {
    Q_OBJECT
public:
    TfrmZYSF_YFCFXX_ADD000(db::Connection& db, QWidget* parent = nullptr);
    void LoadPrescriptions(qint64 patientId);
    void RefreshPrescriptions();
    void btnSelectClick();
    void btnAllClick();
    void BtnEditClick();
    void btnSaveClick();

    QLineEdit *edGHH000, *edCFH000, *edYPMC00, *edSL0000;
    QPushButton *BtnConfirm, *BtnCancel, *btnSelect, *btnAll, *BtnEdit, *btnSave;
    QTableWidget *DBGridEh1, *DBGrid2;
    QLabel* footer;

    qint64 PatientId = 0;
    QStringList ExcludedPrescriptionNos;
    // Fixed at MaxLines slots that start as empty strings, so size() is the capacity and not the
    // number of prescriptions chosen.
    std::array<QString, MaxLines> SelectedPrescriptionNos;
    QString CurrentPrescriptionNo;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showLines();
    void showLine();
    db::Connection& m_db;
    std::vector<qint64> m_lineIds;
};

// "添加病人医技单信息": the patient's unbilled medical-technology orders.
class TfrmZYSF_YJDJXX_ADD000 : public QDialog {
    Q_OBJECT
public:
    TfrmZYSF_YJDJXX_ADD000(db::Connection& db, QWidget* parent = nullptr);
    void LoadSlips(qint64 patientId);
    void RefreshSlips();
    void btnSelectClick();
    void btnAllClick();

    void BtnAddClick();
    void BtnDeleteClick();
    void BtnEditClick();

    QLineEdit *edGHH000, *edCFH000, *edYJJJ00_YBLB00, *edYJJJ00_YBZXLB, *edYJJJ00_FBBH00;
    QPushButton *BtnConfirm, *BtnCancel, *btnSelect, *btnAll, *BtnAdd, *BtnDelete, *BtnEdit;
    QTableWidget *DBGridEh1, *DBGrid2;
    QLabel* footer;

    qint64 PatientId = 0;
    QString InsuredCategory;
    QStringList ExcludedSlipNos;
    // Both arrays have MaxLines slots, so an index that is in range for one is in range for the
    // other.
    std::array<QString, MaxLines> SelectedSlipNos, LinkedPrescriptionNos;
    QString CurrentSlipNo, CurrentLinkedPrescriptionNo;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLines();
    void editLine(const QString& operation);
    db::Connection& m_db;
    QStringList m_linked;
    db::ResultSet m_lines;
};

// "添加处方单" and "添加医技单" of the fee window after its class checks.
void pickPrescriptions(TfrmMZSF_FYXX00_REG000& window);
void pickOrders(TfrmMZSF_FYXX00_REG000& window);

} // namespace his::charge
