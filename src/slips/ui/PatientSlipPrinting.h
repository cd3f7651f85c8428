#pragma once

#include "printing/ui/LayoutForm.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace his::slips {

// The prescription list ("门诊费用清单") of a settlement. An empty settlement number is a voided
// settlement and is refused; a registration number holding "补" prints as a reprint ("[补打]").
void PrintPrescriptionList(const QString& settlementNo, const QString& registrationNo, QWidget* parent = nullptr);

// The fee list of a settlement on the day-list layout (the fee window at site 970437).
void PrintFeeList(qint64 settlementNo, QWidget* parent = nullptr);

// One treatment slip per slip item of the charge document (SF_SFDYZLD "Y"), each under a serial
// taken and committed before it is shown.
void PrintTreatmentSlips(qint64 patientId, qint64 chargeDocNo, QWidget* parent = nullptr);

// The record-book label; any failure is told as "打印门诊病历本操作失败,请稍候再试!".
void PrintMedicalRecordCover(const QString& name, const QString& sex, const QString& birthDate, const QString& recordNo,
                             const QString& maritalStatus, const QString& phone, QWidget* parent = nullptr);

// The medical-record first page from the template "MZBLSY.fr3" of the workstation folder.
void PrintMedicalRecordFirstPageFr3(const QString& recordNo, QWidget* parent = nullptr);

// The prescription-list layout (the _TOLU variant adds the deposit and balance lines).
class TfrmMZSF_CFQD00_Preview : public printing::LayoutForm {
public:
    explicit TfrmMZSF_CFQD00_Preview(bool tolu = false);
    // The registration-number barcode (Code 128 C) drawn as bars on the page header; shifts the
    // title 40 screen units to the right.
    void showBarcode(const QString& registrationNo);
};

// The record-book label and the treatment slip.
class TfrmMZSF_PrintBRBLXX : public printing::LayoutForm {
public:
    explicit TfrmMZSF_PrintBRBLXX(bool treatmentSlip);

protected:
    bool QuickRepPreview(printing::OverprintDocument& document) override;

private:
    bool m_slip;
};

} // namespace his::slips
