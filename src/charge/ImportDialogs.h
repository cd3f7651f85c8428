/*
 * Declares two dialogs for picking a patient's prescriptions and technology slips, and two
 * functions that work on a fee window passed by reference. The dialogs share one shape: they take
 * a patient id, let rows be marked, and hold the outcome in public fixed-size string arrays that a
 * caller can read.
 */
#pragma once

#include "FeeBill.h"

#include <QDialog>
#include <QStringList>
#include <array>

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
    void LoadPrescriptions(double patientId);
    void RefreshPrescriptions();
    void btnSelectClick();
    void btnAllClick();

    QLineEdit *edGHH000, *edCFH000;
    QPushButton *BtnConfirm, *BtnCancel, *btnSelect, *btnAll;
    QTableWidget *DBGridEh1, *DBGrid2;

    double PatientId = 0;
    QStringList ExcludedPrescriptionNos;
    // Has MaxLines slots whatever the number of rows; a slot starts as an empty string.
    std::array<QString, MaxLines> SelectedPrescriptionNos;
    QString CurrentPrescriptionNo;

private:
    void showLines();
    // A reference, so the connection must outlive the dialog.
    db::Connection& m_db;
};

// "添加病人医技单信息": the patient's unbilled medical-technology orders.
class TfrmZYSF_YJDJXX_ADD000 : public QDialog {
    Q_OBJECT
public:
    TfrmZYSF_YJDJXX_ADD000(db::Connection& db, QWidget* parent = nullptr);
    void LoadSlips(double patientId);
    void RefreshSlips();
    void btnSelectClick();
    void btnAllClick();

    QLineEdit *edGHH000, *edCFH000;
    QPushButton *BtnConfirm, *BtnCancel, *btnSelect, *btnAll;
    QTableWidget *DBGridEh1, *DBGrid2;

    double PatientId = 0;
    QString InsuredCategory;
    QStringList ExcludedSlipNos;
    // Both arrays have the same MaxLines slots, each starting as an empty string.
    std::array<QString, MaxLines> SelectedSlipNos, LinkedPrescriptionNos;
    QString CurrentSlipNo, CurrentLinkedPrescriptionNo;

private:
    void showLines();
    db::Connection& m_db;
    QStringList m_linked;
};

// "添加处方单" and "添加医技单" of the fee window after its class checks.
void pickPrescriptions(TfrmMZSF_FYXX00_REG000& window);
void pickOrders(TfrmMZSF_FYXX00_REG000& window);

} // namespace his::charge
