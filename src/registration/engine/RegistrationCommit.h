#pragma once

#include "InsuredRegistration.h"
#include "PatientRegistration.h"

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "slips/engine/RegistrationSlipValues.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>

namespace his::registration {

// What the clerk entered on the active page and the bottom strips, as F4 reads it. The checks
// normalise some entries (blank count, preferential and priority; a generated record number)
// and the window shows them back.
struct RegistrationEntry {
    bool card = true; // the card page is active
    // bottom strips
    QString accountText, accountClass; // edYJJZH0, edJFLBID
    bool accountEnabled = false;
    QString count = QStringLiteral("1");
    bool countVisible = true;
    QString slipNo = QStringLiteral("0"), receiptNo = QStringLiteral("0");
    bool recordBook = false;
    QString balance; // edZHYE00
    // the page
    QString recordNo, name, sex, age;
    QDate birthDate;
    QString feeClass, publicAccount, phone, marital, occupation, nation, certKind, certNo, unit, address, visitKind;
    QString preferential, priority;
    QStringList preferentialItems, priorityItems, visitKindItems, feeClassItems, insuranceClassItems;
    bool insuranceClassListEnabled = false;
    QString insuranceClass;
    QString className, deptName, deptNo, doctorName, doctorNo, total;
    bool visitTimeTicked = false;
    QTime visitTime;
    // other page
    bool reissueShown = false, reissueTicked = false, cardSwiped = false;
    QString reissueCardNo;
    // A card re-issued to a patient who holds one: its fee goes on the card for the save to bill.
    bool chargeCardFee = false;
    Money cardFee;
    qint64 cardChargeCode = 0;
    bool insuredChosen = false;
    QString emptyRequired; // ListEmptyRequiredFields' text, worked out by the window
    // card page: the card number, for the card-patient check
    QString cardNo;
    // the checks' own text of the department look-up's chosen code (other page)
    QString chosenDeptNo;
    // other page: the address look-up's chosen name (Edit_DZMC), printed before the typed address
    QString addressName;
};

// The parts of the checks that only the window can do (reading the card again, the public-fee
// account function, the insurance send marker).
struct RegistrationCheckServices {
    std::function<bool()> insuranceSendMarkCleared = [] { return true; };
    std::function<bool(const QString& cardNo)> cardMatchesPatient = [](const QString&) { return true; };
    std::function<int(const QString& feeClass, const QString& account)> publicFeeAccount = [](const QString&, const QString&) {
        return 1;
    };
};

// Where a check leaves the clerk: the control's name, emptied or selected when it says so.
struct CheckStop {
    QString focus;
    enum class How { Focus, Clear, Select } how = How::Focus;
};

// The process-wide values the checks and the save read, copied once per F4.
struct RegistrationContext {
    qint64 operatorId = 0;
    QString operatorName;
    qint64 departmentId = 0;
    QString hospitalId;
    QDate today;
    QString lastPatientName, lastDeptName;
    QString insSendMark = QStringLiteral("N");        // SF_SFCLYBJKDFS
    QString serverCheck = QStringLiteral("N");        // gRegValidationEnabled
    QString publicAccountCheck = QStringLiteral("N"); // SF_GYZHPDBZ
    bool insuredCashRefused = true;                   // XT_YBFSJK "Y"
    bool doctorMayBeBlank = true;                     // SF_GHSYSXMSFYXWK "Y"
    bool manualCardNo = true;                         // XT_SGLRKH not "N"
    bool icCards = false;                             // SF_SFSYICK not "N"
    bool autoRecordNo = false;                        // SF_BLHSFZDSC "Y"
    bool useWallet = false;                           // SF_SFQYDZQB "1"
    QString regFromAppointment;                       // the window's set-up
    qint64 webAppointmentId = 0;                      // the appointment id of gWebAppointment
    Money insAccountBalance;                          // an insured card patient's, read before the save
    // What F4 does after the checks.
    bool insAllowArrears = false;                     // SF_YBSFYXQF: the insured card page reads the balance
    bool sendDoctorCodes = false;                     // SF_YBSFFSGHKSBM "Y"
    bool payAtRegistration = false;                   // SF_GHCKSFTSZFCK: the payment-modes dialog follows
    bool autoReceiptNo = false;                       // SF_PJHSC0 "1": slip numbers from the books
    QString slipPrintMode = QStringLiteral("0");      // SF_GHD000_PRINT0: other than "0" the hint window
    bool slipsToPort = false;                         // MZGHD0 "Y": a batch goes to the printer port
    bool firstPageOverprint = false;                  // SF_MZBLH0 "1" and SF_MZBLSYGS "1"
    QString operatorBadgeNo;
};

// The context as the session and its parameters set it: the operator, the hospital and every
// setting above; the day, the last patient, the appointment and the balance are the window's.
void LoadSessionContext(RegistrationContext& c, db::Connection& db, const RegistrationSettings& settings);

// BitBtn2Click's checks of the active page, in their order, with the quota check and the
// clerk's confirmation; nothing when the registration may be saved.
std::optional<CheckStop> CheckRegistration(db::Connection& db, Ask& ask, const RegistrationSettings& settings,
                                           const RegistrationState& state, const RegistrationContext& context,
                                           RegistrationEntry& entry, const RegistrationCheckServices& services);

// CheckNumbersLeft: nothing when the request fits the chosen table (or the clerk takes an extra
// number); the count may be cut down to the numbers left.
std::optional<CheckStop> CheckNumbersLeft(Ask& ask, const RegistrationState& state, RegistrationEntry& entry);

// What one save of SP_SF_BRGHXX gave back.
struct RegistrationSaved {
    bool ok = false;
    QString message, systemMessage; // AS_YHMSG0 / AS_SYSMSG of a refusal
    QString regNo;
    qint64 settlementNo = 0;
    qint64 paymentDocNo = 0;
    qint64 patientId = 0;
    bool keepDisabled = false; // the wallet failed: F4 stays off until the clerk looks into it
    QString caption;           // the failure form's caption when not the usual one
    // An insured registration: registered (and settled) with the insurer, what the patient pays.
    bool insured = false, insuredSettled = false;
    Money selfPay;
    QString insRegSerialNo, insDocNo;
    // PrintInsInvoice: the window prints the outpatient invoice of the settlement.
    bool printInvoice = false;
};

// PrintInsInvoice of a committed save: a single registration of an insured patient takes the
// outpatient invoice here when the site prints insured invoices (SF_DYYBFP "1") or the insurer's
// client prints none for him; on the other page the site layout "970391" always does.
bool RegistrationInvoiceWanted(const RegistrationState& state, const RegistrationEntry& e, qint64 patientId);
// The slip paper asked for before the slips of an insured patient: always on the card page, on
// the other page when the fees went through the insurer (SF_YBGHFJF "Y").
bool AsksForSlipPaper(const RegistrationSettings& settings, const RegistrationState& state, bool card);

// AddCheckupPerson: the patient of a "体检号" registration becomes a check-up person, his count
// one above his earlier ones; inside the caller's save, errors propagate.
void AddCheckupPerson(db::Connection& db, const QString& regNo, qint64 operatorId, const QString& operatorName,
                      const QDate& today);

// SaveRegistration: one registration of the active page in one save, rolled back on any refusal
// or error (errors propagate after the rollback). A patient whose card carries a wallet pays what
// the registration took from his deposit account from the wallet, in the same save; the wallet's
// own messages go through the Ask. An insured patient of the other page is registered and settled
// with the insurer through `insured` inside the save; once the insurer acted, a failure rolls the
// save back, sends the reversals and comes back as a failure (no error propagates).
RegistrationSaved SaveRegistration(db::Connection& db, Ask& ask, const RegistrationSettings& settings,
                                   const RegistrationState& state, const RegistrationContext& context,
                                   const RegistrationEntry& entry, const InsuredDesk* insured = nullptr);

// After several registrations at once: they stay valid one more day for each after the first.
void ExtendValidity(db::Connection& db, const QStringList& regNos, int count);
// An accepted appointment is taken (any id above 0).
void MarkAppointmentTaken(db::Connection& db, qint64 appointmentRegId);

// The registration numbers of RegNoList ("0,n1,n2"), empty items and "0" left out.
QStringList registrationNumbers(const QString& regNoList);

// The cash of the registrations' settlements (their payment documents' cash part).
Money registrationCash(db::Connection& db, const QList<qint64>& settlements);
// The registration-slip number the save of a settlement took (its slip's usage row); empty when
// it took none.
QString savedSlipNumber(db::Connection& db, qint64 settlementNo);

// FillRegSlipValues: the slip record of one registration of the active page.
slips::RegistrationSlipValues FillRegSlipValues(db::Connection& db, const RegistrationSettings& settings,
                                                const RegistrationState& state, const RegistrationEntry& entry,
                                                const QString& regNo, const QString& operatorBadgeNo, const QDate& today);

// The caption after a registration.
QString RegistrationCaption(const QString& modeCaption, const RegistrationState& state);

} // namespace his::registration
