#pragma once

#include "registration/engine/PatientRegistration.h"
#include "registration/engine/WebBookings.h"
#include "registration/engine/RegistrationCommit.h"
#include "registration/engine/RegistrationDesk.h"
#include "registration/engine/RegistrationFields.h"
#include "widgets/engine/CommandWindow.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::registration {

// A registration window has been shown since the last reset.
extern bool gRegistrationFormOpen;
void resetRegistrationWindowValues();

// "门诊病人挂号登记": finds the patient on the card page or the other page, takes a doctor's number
// table or a doctor freely, and shows the fee; the rules are in PatientRegistration.
class TfrmMZSF_BRGH00 : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_BRGH00(QWidget* parent = nullptr);

    bool applySetup(const widgets::SetupCall& call) override;
    void SetMode(const QString& mode);
    void AcceptAppointment(qint64 regId);
    // Lets the clerk take over a web booking (forced: the list opens even when none is his).
    void PickWebAppointment(const QString& cardNo, const QString& name, bool force);
    void ClearForNextPatient();
    // The workstation's special-registration defaults on the other page, with their open number table.
    void ApplySpecialRegistration();
    // The chosen doctor's codes for the insurance client (m_insDeptCode, m_insDoctorCertNo).
    void LoadInsuranceDoctorCodes();
    const RegistrationState& state() const { return m_state; }
    const RegistrationSettings& settings() const { return m_settings; }
    // "挂号(F4)": the checks, one save per registration asked for, the payment and the slips.
    void BitBtn2Click();
    // The captions of the required plain edits and combo boxes left empty (mzjksetfocus.INI); the
    // first of them takes the focus.
    QString ListEmptyRequiredFields();

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QPushButton* BtnIKYYGH;
    // card page
    QLineEdit* edICKH00;
    QPushButton* BitBtn1;
    QPushButton* SpeedButton8;
    QLineEdit* edICKMM0;
    QLineEdit *edSFYBGH, *edBRBLH0, *edBRXM00, *edBRXB00, *edBRZJBH, *edBRZJLX, *edBRFBMC_0, *edBRZTQK, *edBRZY00, *edBRMZ00,
        *edYBZXMC, *edBRJTDZ, *edBRDH00, *edGFZH00, *edTYDWMC, *edBRHYZK, *edSFCZ00;
    QDateEdit* edBRCSRQ;
    widgets::TInputEditBDE* edBRFBMC;
    QComboBox *edLNYD00, *edYXJB00;
    QCheckBox* CheckBox1;
    QTimeEdit* JZSJ01;
    QLineEdit *edYSXM00, *edYSXKH0, *edGHKSBH, *edGHF000, *edGHFJF0;
    widgets::TInputEditBDE *edGHKSMC, *edGHLBMC, *edYSXM00_2_1, *edYSXM00_2_4;
    QLabel* LBCARD;
    // other page
    QRadioButton *rbFYBGH0, *rbYBBRGH;
    QPushButton* btnGHSK;
    QLineEdit *edBRBLH0_2, *edBRXM00_2, *edBRLL00_2, *edBRZJBH_2, *edBRZJLX_2, *edBRJTDZ_2, *edBRDH00_2, *edGFZH00_2, *edTYDWMC_2;
    QComboBox *edBRXB00_2, *edBRFBMC_21, *edBRZY00_2, *edBRMZ00_2, *edYBZXMC_2, *edBRHYZK_2, *edSFCZ00_2, *edLNYD00_2, *edYXJB00_2;
    QDateEdit* edBRCSRQ_2;
    widgets::TInputEditBDE* edBRFBMC_2;
    QCheckBox* CheckBox2;
    QTimeEdit* JZSJ02;
    QLineEdit *edYSXM00_2, *edYSXKH0_2, *edGHKSBH_2, *edGHF000_2, *edGHFJF0_2, *edICKH00_2;
    widgets::TInputEditBDE *edGHKSMC_2, *edGHLBMC_2, *edYSXM00_2_2, *edYSXM00_2_3;
    widgets::TInputEditBDE *EditZCMC, *Edit_DZMC;
    QCheckBox* ckBRBGK0;
    // bottom
    QLineEdit *edGHDXH0, *edFPXH00, *edGHCS00;
    QPushButton* SpeedButton5;
    QCheckBox* ckGetBLF000;
    QPushButton* sptZHLBMC;
    QComboBox* edYJJZH0;
    QLineEdit *edZHYE00, *edJFLBID, *edDZQB;
    QPushButton *BitBtn2, *BitBtn3;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls a page chooses its number table, doctor and fee with: the same on both pages, so
    // one routine builds and serves either page through them.
    struct Choice {
        QComboBox*& preferential;
        QComboBox*& priority;
        QCheckBox*& timed;
        QTimeEdit*& time;
        QLineEdit*& doctor;
        QLineEdit*& doctorNo;
        widgets::TInputEditBDE*& dept;
        QLineEdit*& deptNo;
        widgets::TInputEditBDE*& klass;
        QLineEdit*& fee;
        QLineEdit*& note;
        widgets::TInputEditBDE*& freeDoctor;
        widgets::TInputEditBDE*& freeActiveDoctor;
        QLineEdit*& address;
        widgets::TInputEditBDE*& addressLookup;
        PageFee& shownFee;
    };
    Choice choice(bool card);
    // Read only: the pointers are the window's own either way.
    Choice choice(bool card) const { return const_cast<TfrmMZSF_BRGH00*>(this)->choice(card); }
    // A page's patient fields; the card page shows in plain edits what the other page offers in lists.
    struct PatientControls {
        QLineEdit* recordNo;
        QLineEdit* name;
        QWidget* sex;
        QDateEdit* birthDate;
        QWidget* insuranceClass;
        QLineEdit* certNo;
        QLineEdit* certKind;
        QLineEdit* publicAccount;
        QWidget* nation;
        QWidget* occupation;
        QLineEdit* unit;
        QLineEdit* address;
        QLineEdit* phone;
        QWidget* marital;
        QWidget* visitKind;
    };
    PatientControls patient(bool card) const;
    void buildChoice(bool card, QWidget* sheet, const std::function<void()>& beforeNote);
    void placePatientTail(bool card, QGridLayout* grid, int row);
    void placeChoice(bool card, QGridLayout* grid, int row);
    void connectChoice(bool card);
    void showPatient(bool card, const PatientFields& p);
    // A number table taken: class, department and doctor filled in, the fee reckoned.
    void showNumberTable(bool card, const NumberTableChoice& c, bool deptEnabled);
    void recomputeFee(bool card);
    void resetChoice(bool card);
    WebAppointment m_webAppointment;
    // Set up by the opener: opened to accept an appointment ("Y"), and the doctor picker starting
    // in its department search ("Y").
    QString m_regFromAppointment, m_regProvinceMode;
    bool cardPage() const;
    void FormShow();
    void applyMode();
    void BitBtn1Click();
    void BitBtn3Click();
    void LoadPatientByCard();
    void LoadCardPatientByRecordNo();
    void LoadOtherPatient(int kind);
    void showCardLookup(const CardLookup& found);
    void emptyCardPage();
    FeeInput feeInput(bool card) const;
    void departmentChanged(bool card);
    void classChanged(bool card);
    void openNumberTablePicker(bool card, QChar typed);
    void startFreeDoctorEntry(bool card);
    void freeDoctorChosen(widgets::TInputEditBDE* lookup, bool card);
    void recordBookToggled(bool ticked);
    void cardReissueToggled(bool ticked);
    void accountChanged();
    void ageChanged();
    void birthDateChanged();
    void visitKind2Changed();
    void pageChanged();
    void pickUnit();
    void pickAddress(bool card);
    void addressChosen(bool card);
    void LoadReceiptNumbers(bool slipFromBook);
    void edBRFBMC_2Change();
    void showVisitTime(bool card);
    void visitTimeToggled(bool card, bool ticked);
    void clearChoice(bool card);
    EnterFacts enterFacts() const;
    // Enter's step from a field, taken at once or once the field's own handler lets it go on.
    void stepFrom(const QObject* from);
    void notBuilt(const QString& what);
    // The other page's kind: insured (the card read through the insurance client) or not.
    void rbYBBRGHClick();
    void ApplyRegistrationKind();
    void emptyOtherPatient();
    InsuredDesk insuredDesk();
    RegistrationEntry entry() const;
    RegistrationEntry entryOf(bool card) const;
    friend class RegistrationWindowDesk;
    RegistrationContext context() const;
    void showEntry(const RegistrationEntry& e);
    void focusStop(const CheckStop& stop);

    RegistrationSettings m_settings;
    RegistrationState m_state;
    // The chosen doctor's department code and certificate number for the insurer.
    QString m_insDeptCode, m_insDoctorCertNo;
    bool m_shown = false;
    bool m_modeSet = false;
    bool m_filling = false;
};

} // namespace his::registration
