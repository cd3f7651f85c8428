#pragma once

#include "interfaces/engine/DiseaseQueries.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableWidget;

namespace his::db {
class Connection;
}

// The two check-list dialogs of the insured patient's special disease: the picker of the
// diseases already on the patient's documents, and the disease input box. A special disease is
// listed as code + "→" + name of BM_TSBZB0 for the patient's insurance centre class.
namespace his::interfaces {

// "特殊病种": the patient's pending special diseases, the first one ticked in the list of the
// centre's diseases; the cashier picks the one to send.
class TfrmMZSF_FYJS00_tsbz : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYJS00_tsbz(db::Connection& db, QWidget* parent = nullptr);

    void SetInsuranceClass(const QString& insuranceClass);
    void SetBillScope(const QString& scope) { m_billScope = scope; }
    void SetRegistrationNo(const QString& no) { m_registrationNo = no; }
    void SetFromDate(const QString& date) { m_fromDate = date; }
    void SetToDate(const QString& date) { m_toDate = date; }
    void LoadDiseaseList(const QString& insuranceClass, const QString& code);
    void LoadPendingDiseases(qint64 patientId);
    void btnSelectClick();

    QListWidget* ckTSBZ00;
    QTableWidget* DBGrid1;
    QPushButton* btnSelect;
    QPushButton* BtnClock;

    // Results on OK: the ticked entry's code (the current pending row's when none is ticked), and
    // the current pending row's code.
    QString DiseaseCode;
    QString ListedDiseaseCode;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void srcSearchGHXX00DataChange();
    QString currentPendingCode() const;

    db::Connection& m_db;
    QString m_insuranceClass, m_billScope, m_registrationNo, m_fromDate, m_toDate;
    qint64 m_patientId = 0;
};

// "请输入病种名称": the special diseases of the patient's centre as a check list, with the
// registration's pending or last recorded disease ticked; OK records the ticked one on the
// registration (in the caller's save); chosenCode() then holds it.
class TfrmMZSF_InputBox : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_InputBox(db::Connection& db, QWidget* parent = nullptr);

    void SetRegistration(const QString& registrationNo);
    void SetBillScope(const QString& scope) { m_billScope = scope; }
    void SetFromDate(const QString& date) { m_fromDate = date; }
    void SetToDate(const QString& date) { m_toDate = date; }
    void SetPatientId(qint64 patientId) { m_patientId = patientId; }
    void LoadDiseases(const QString& insuranceClass);
    // "-1" or "0" every disease of the centre, "1" those of SF_MZTSBZGXBM, "2" only the one
    // pending code, "3" several pending codes with those of SF_MZTSBZGXBM.
    QString GetDiseaseScope(const QString& patientIdText, const QString& registrationIdText);
    void BtnConfirmClick();
    void BtnCancelClick();
    void ckTSBZ00ClickCheck(QListWidgetItem* item);

    QListWidget* ckTSBZ00;
    QPushButton* BtnConfirm;
    QPushButton* BtnCancel;

    // Set by the caller before LoadDiseases.
    QString PrescriptionNos;     // comma list, "0" none
    QString SlipNos;             // comma list, "0" none
    QString DiseaseFilter;       // one code
    QString PresetDiseaseCode;   // code to tick; cleared when the box closes
    QString ReadOnly;            // "Y": the ticks cannot be changed
    bool ToggleOnClick = false;  // a click on an entry's text toggles its tick

    const QString& registrationId() const { return m_ghid; }
    const QString& patientIdText() const { return m_brid; }
    const QStringList& listedCodes() const { return m_codes; }
    // The code OK recorded (empty when nothing was ticked or the box was cancelled).
    const QString& chosenCode() const { return m_chosenCode; }

    void done(int result) override;

private:
    db::Connection& m_db;
    QString m_registrationNo, m_ghid, m_brid, m_billScope, m_fromDate, m_toDate;
    qint64 m_patientId = 0;
    QString m_scope;
    QStringList m_scopeCodes;   // pending codes found by GetDiseaseScope
    QStringList m_codes;        // code of each listed entry
    bool m_restoring = false;
    QString m_chosenCode;
};

} // namespace his::interfaces
