#pragma once

#include "interfaces/engine/InsuranceCall.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// An insured patient at the registration window: his insurance card read through the insurance
// client, and the registration and settlement with the insurer inside the registration's save,
// with the reversals when the hospital side fails after the insurer acted.
namespace his::registration {

// The birth date of an insured patient: the reply's own date; else the identity number's date
// when the year it gives agrees with the reply's age within one year; else today's month and day
// in the year the age gives. A number that forms no valid date also falls back to the age.
QDate InsuredBirthDate(const QString& birthText, const QString& personId, const QString& ageText, const QDate& today);

// What the insured kind's card read fills on the other page.
struct InsuredCard {
    enum class Result { NotWritten, NoReply, CentreMissing, Read } result = Result::NoReply;
    QString caption;          // the window caption with the account balance
    Money balance;            // the insurance account's balance
    QString name, cardNo, personId, centreName, classCode, ruralFlag, patientClass;
    bool railway = false;     // the railway client's folder answered
    QString sex;              // "男" or "女"
    QDate birthDate;
    int age = 0;
    QString recordNo;         // an existing record of the person, else empty
    QString employer;
};

// ApplyRegistrationKind for the insured kind: asks for the card (and, where railway insurance
// exists, which client), reads it through the exchange and fills the page's values. Reply values
// are bound, never pasted into a statement.
InsuredCard ReadInsuredCard(db::Connection& db, Ask& ask, const QString& deptName, const QString& modeCaption,
                            const QDate& today, const interfaces::InsuranceWaitFn& wait);

// Before an insured card patient's registration on the card page, where insured patients may owe:
// the insurance account balance read through the client (0 without a reply). Nothing when the
// request could not be written (told): the save does not go on. The registration itself is saved
// as one without insurance.
std::optional<Money> ReadCardPageInsuranceBalance(Ask& ask, const QString& insClass, const QString& deptName,
                                                  const interfaces::InsuranceWaitFn& wait);

// The settlement request of an insured registration, as its own format gives it.
struct SettlementRequestInput {
    QString regNo;
    QString insRegSerialNo;
    QString deptName;          // tells a check-up registration
    qint64 tempChargeId = 0;
    QString cardNo, personId;
    QString ruralFlag;         // of the patient's insurance class
    QString diseaseCode;       // the special diseases chosen, ";"-separated
    QString deptCode, doctorCertNo; // the doctor's codes for the insurer ("Yyksbm=", "yszjhm=")
    QDate today;
};
struct SettlementRequest {
    QStringList lines;
    int itemCount = 0;
    Money total;
    QString specialDiseaseCode; // what the settlement stores as its special disease
    QString folder;             // where request.txt goes
};
// Nothing when the temporary charge holds no fee item (the registration is then not settled).
std::optional<SettlementRequest> BuildSettlementRequest(db::Connection& db, const SettlementRequestInput& in);

// What the registration window lends the insured steps: its waits, the card prompt, the insurance
// printer and the special-disease choice.
struct InsuredDesk {
    interfaces::InsuranceWaitFn wait;
    // The chosen doctor's department code and certificate number for the insurer.
    QString insDeptCode, insDoctorCertNo;
    std::function<void()> promptInsertCard;
    std::function<void(bool insurancePrinter)> switchPrinter;
    // The diseases chosen for the settlement ("请输入病种名称"); nothing when none was chosen.
    std::function<std::optional<QString>(const QString& regNo, const QString& insClass)> specialDiseases;
};

// The insured patient's values of the other page that the insured steps send.
struct InsuredPatient {
    qint64 patientId = 0;
    QString name, cardNo, personId, classCode, ruralFlag, patientClass, centreName;
    QString deptName;
    Money regFee;       // the class fee of the page
    Money pageTotal;    // the page's fee edit
    qint64 operatorId = 0;
};

// The document numbers SP_SF_BRGHXX gave back.
struct RegistrationDocs {
    QString regNo;
    qint64 settlementNo = 0, selfPayDocNo = 0, tjdjh = 0, grdjh = 0, sbzhdh = 0, sbtjdh = 0, jjdjh = 0;
};

// How the insured steps ended: on failure the save is to be rolled back and the form shown.
struct InsuredOutcome {
    bool ok = false;
    QString caption, message, detail; // the error form; empty message: the steps' own box was shown
    Money selfPay;
    QString insRegSerialNo, insDocNo;
    bool settled = false;
};

// The insured steps of one registration's save, run inside its open save after SP_SF_BRGHXX.
// From the registration's answer on, the insurer's side is undone by reversals when the hospital's
// save does not complete; the send mark written before the first request says what is left to
// undo should the program end before.
class InsuredRegistrationExchange {
public:
    InsuredRegistrationExchange(db::Connection& db, Ask& ask, const InsuredDesk& desk, const InsuredPatient& patient)
        : m_db(db), m_ask(ask), m_desk(desk), m_patient(patient)
    {
    }
    InsuredOutcome run(const RegistrationDocs& docs);
    // After the save was rolled back: the reversals of what the insurer did; the text to add to
    // the failure's message when a reversal failed (empty when all went through).
    QString reverse();
    // After the save committed: the mark is no longer needed.
    void finish();
    bool insurerActed() const { return !m_serialNo.isEmpty() || !m_docNo.isEmpty(); }

private:
    InsuredOutcome fail(const QString& caption, const QString& message, const QString& detail = {});
    bool checkup() const;
    void cashDue(const RegistrationDocs& docs, Money amount);

    db::Connection& m_db;
    Ask& m_ask;
    const InsuredDesk& m_desk;
    InsuredPatient m_patient;
    QString m_serialNo, m_docNo;
    bool m_marked = false;
    // The settlement's reply, which the finished mark's log line names.
    interfaces::InsuranceReply m_settlement;
};

// The send mark of a registration the program did not finish (it ended after the insurer
// answered): the insurer's settlement and registration are reversed and the case recorded, as
// the registration window starts. False when a reversal failed (the mark stays for the next start).
bool ReconcileRegistrationMark(db::Connection& db, Ask& ask, qint64 operatorId, const interfaces::InsuranceWaitFn& wait);

// Sends the reversals of a registration the insurer took: the settlement's document first (when
// there is one), then the registration; empty when the client confirmed both, else the clerk's
// note of what is left to reverse at the insurer.
QString ReverseInsuredRegistration(Ask& ask, const QString& docNo, const QString& serialNo, const QString& cardNo,
                                const QString& personId, const QString& ruralMark, bool checkup,
                                const interfaces::InsuranceWaitFn& wait);

} // namespace his::registration
