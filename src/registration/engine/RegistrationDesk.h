#pragma once

#include "RegistrationCommit.h"

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "slips/engine/RegistrationSlipValues.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <vector>

namespace his::db {
class SaveScope;
}

namespace his::registration {

// What the registration window fills its lists with when it shows.
struct RegistrationLists {
    QStringList accountClasses;      // the cash class, with the deposit account unless slips are of type 9
    QStringList feeClasses;          // VW_BM_BRFBB0
    QStringList priorities;          // BM_HZLB00, without "预约" unless an appointment is taken
    QString firstPriority;           // the table's first, shown even when left out of the list
    QStringList occupations, nations;
};
RegistrationLists LoadRegistrationLists(db::Connection& db, const RegistrationSettings& settings, bool fromAppointment);

// The department filter of the department look-ups: the listed numbers of SF_MZGHKSXS, else
// the departments of kind "1" (and "5" at one site).
QString RegistrationDepartmentFilter(const QString& listed, const QString& hospitalId);

// An appointment accepted at the card page: the patient's valid card and the class, department
// and doctor it was booked with.
struct AppointmentToAccept {
    QString cardNo;                  // empty: the patient holds no valid card
    bool booked = false;             // the registration row was found
    QString className, deptNo, deptName, doctorNo, doctorName;
};
AppointmentToAccept FindAppointmentToAccept(db::Connection& db, qint64 regId);

// The account box's class typed or chosen by name: unknown, or its id and the patient's balance
// in it (none when he has no account of that class).
struct AccountOfClass {
    bool known = false;
    qint64 classId = 0;
    bool hasAccount = false;
    Money balance;
};
AccountOfClass FindAccountOfClass(db::Connection& db, const QString& className, qint64 patientId);

// The server's own check of a public-fee registration runs where the accounts are kept ("Y").
QString RegistrationServerCheck(db::Connection& db, const RegistrationSettings& settings);

// What a page's fee is computed from, out of the entry of that page.
FeeInput RegistrationFeeInput(const RegistrationSettings& settings, const RegistrationState& state, const RegistrationEntry& entry);

// The cash of the saved registrations offered to the payment-modes dialog, under the payment
// document the last save wrote.
struct RegistrationPayment {
    qint64 patientId = 0;
    Money total, cash, account;
    qint64 paymentDocNo = 0;
};

// What "挂号(F4)" asks of the registration window beyond the rules: the card read again, the
// public-fee account routine, the insurer's waits, the dialogs it opens and the prints. The
// rules decide when; the window shows and reads.
class RegistrationDesk {
public:
    virtual ~RegistrationDesk() = default;
    // CheckCardMatchesPatient: the card read again belongs to the patient.
    virtual bool cardMatchesPatient(const QString& cardNo) = 0;
    // CheckPublicFeeAccount of the fee class and the account (1 passes).
    virtual int publicFeeAccount(const QString& feeClass, const QString& account) = 0;
    // The entries the checks normalised, shown back; where a check left the clerk.
    virtual void showEntry(const RegistrationEntry& entry) = 0;
    virtual void focus(const CheckStop& stop) = 0;
    // The page's fee as computed again before the saves (shown while a class is chosen).
    virtual void showFee(bool card, const PageFee& fee) = 0;
    // The insurer's waits and dialogs; the chosen doctor's codes are the rules' to fill.
    virtual InsuredDesk insured() = 0;
    // The codes the insurer is sent, kept by the window for later requests.
    virtual void keepDoctorCodes(const InsuranceDoctorCodes& codes) { (void)codes; }
    // "挂号(F4)" off while the saves run, on again after.
    virtual void enableSave(bool enabled) = 0;
    // A refusal ("操作失败" unless the save names another caption) and a database error.
    virtual void showForm(const QString& caption, const QString& message, const QString& detail) = 0;
    virtual void showDbError(const QString& caption, const QString& message, const QString& detail) = 0;
    // The slip number the bottom strip shows after a save.
    virtual void showSlipNumber(const QString& slipNo) = 0;
    // The cash change dialog for the cash left of a registration the deposit helped to pay.
    virtual void showCashChange(Money cash) = 0;
    // The payment-modes dialog, modal; it ends `scope` (commit on confirmation, rollback on cancel).
    virtual void pay(const RegistrationPayment& payment, db::SaveScope& scope) = 0;
    virtual void setCaption(const QString& caption) = 0;
    // The hint window of the saved registration (slips printed elsewhere).
    virtual void showSavedHint(const QString& regNo, const QString& name, const QString& className, const QString& feeText) = 0;
    // The slips of the saves, in order; `toPort` prints the batch as text on the printer port.
    virtual void printSlips(const std::vector<slips::RegistrationSlipValues>& slips, bool toPort) = 0;
    // The medical-record first page overprinted: record number, name, sex, age, marital status,
    // occupation, unit or address.
    virtual void printFirstPageOverprint(const QStringList& fields) = 0;
    // The outpatient invoice of an insured registration's settlement.
    virtual void printInvoice(const QString& receiptNo, qint64 settlementNo) = 0;
    // The page emptied for the next patient.
    virtual void clearForNextPatient() = 0;
    // The steps after the saves are committed: an error is shown and the window stays.
    virtual void runShowingErrors(const std::function<void()>& step) { step(); }
};

// How F4 ended for the window.
struct RegistrationConfirmation {
    std::optional<CheckStop> stop;  // a check stopped it
    bool saved = false;             // at least one registration was saved
    bool closeWindow = false;       // an accepted appointment is taken: the window closes
    bool applySpecial = false;      // the other page takes the special registration's defaults again
};

// "挂号(F4)": the checks of the active page, the insured card page's balance, the page's fee
// once more, one save per registration asked for, then the change, the payment, the caption,
// the hint or the slips, the first page and the invoice, the next patient, the longer validity
// and an accepted appointment taken. Questions and messages go through the Ask; windows and
// prints through the desk.
RegistrationConfirmation ConfirmRegistration(db::Connection& db, Ask& ask, RegistrationDesk& desk,
                                             const RegistrationSettings& settings, RegistrationState& state,
                                             RegistrationContext context, RegistrationEntry entry);

} // namespace his::registration
