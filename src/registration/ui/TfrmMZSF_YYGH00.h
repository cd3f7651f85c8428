#pragma once

#include "registration/engine/Appointments.h"
#include "printing/ui/LayoutForm.h"
#include "widgets/engine/CommandWindow.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace his::registration {

// "门诊预约挂号通知单": when and where the patient is to come, valid until the visit date.
class TfrmMZSF_PrintYYGHSheet : public printing::LayoutForm {
public:
    TfrmMZSF_PrintYYGHSheet();
    void fill(const AppointmentNotice& notice);
};

// "门诊病人预约挂号": books a patient with a deposit account onto a later clinic day, saved through
// the registration procedure as an appointment, and prints its notice. The patient search opens it
// with SetPatientId.
class TfrmMZSF_YYGH00 : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_YYGH00(QWidget* parent = nullptr);

    bool applySetup(const widgets::SetupCall& call) override;
    // Takes the patient and fills rows 1 to 5 from his record.
    void SetPatientId(qint64 patientId);

    qint64 PatientId = 0;
    qint64 NumberTableId = 0;

    QLineEdit *edBRBLH0_2, *edBRXM00_2, *edBRXB00_2, *edBRZJBH_2, *edBRZJLX_2, *edBRFBMC_2, *edBRMZ00_2, *edBRZY00_2,
        *edTYDWMC_2, *edBRJTDZ_2, *edSFCZ00_2, *edGHKSMC_2, *edGHKSBH_2, *edYSXM00_2, *edYSXKH0_2, *edGHF000_2, *edGHFJF0_2,
        *edBRDH00;
    QDateEdit *edBRCSRQ_2, *edGHRQ00;
    QComboBox *edLNYD00_2, *edYXJB00_2, *edGHLBMC_2;
    QCheckBox* CheckBox1;
    QTimeEdit *edFromTime, *edTotime;
    QPushButton *btnOK, *btnExit;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void ComputeFee();
    void enableOk();
    void classChanged();
    void departmentChanged();
    void pickDoctor(const QString& typed);
    void btnOKClick();
    AppointmentEntry entry() const;
    bool m_shown = false;
    bool m_filling = false;
    QString m_siteId;
};

} // namespace his::registration
