#pragma once

#include "PatientRegistration.h"

#include "interfaces/engine/InsuranceCall.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "session/Operator.h"
#include "slips/engine/RegistrationSlipValues.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace his::registration {

inline const QString ChangeMode = QStringLiteral("挂号修改");
inline const QString CancelMode = QStringLiteral("挂号退号");
inline const QString ViewMode = QStringLiteral("挂号查询");
inline const QString DaysMode = QStringLiteral("改有效天数");

// The registration list's search boxes, bound as they are typed (keys padded as compared).
struct RegistrationListCriteria {
    QDate from, to;
    QString cardNo, recordNo, regNo, name, sex;
};
// The list of valid registrations (no appointment, not cancelled) matching the criteria.
std::pair<QString, db::Params> registrationListQuery(const RegistrationListCriteria& c);

// OK on a listed registration: refused (caption, text) when its card is not in the card box, or a
// change is not allowed here; nothing when the task may start. `validCard`: the patient's valid card.
struct ListRefusal {
    QString caption, text;
    bool closeList = false;
};
std::optional<ListRefusal> listChoiceRefusal(const QString& mode, qint64 paymentClass, const QString& insuranceRegNo,
                                             qint64 registeredBy, const QString& cardBox, const QString& validCard,
                                             qint64 operatorId, bool onlyRegisteringOperator);

// The validity days typed into the dialog, stored as their own save. Only digits count: any other
// text is refused (nothing stored) instead of being stored as 0.
struct DaysOutcome {
    bool ok = false;
    QString message; // "  修改成功!", "  修改不成功!" or the refusal
};
DaysOutcome SaveValidityDays(db::Connection& db, qint64 regId, const QString& typed);

// The cash the registration's payments hold now (its card and account parts left out).
Money registrationCashPaid(db::Connection& db, const QString& regNo);

// The class names a department may register (its own classes when it is limited to them).
QStringList changeClassNames(db::Connection& db, const QString& deptNo);
// A replacement card's number: a card of the stock (state "0") in the card register.
bool BlankCardInStock(db::Connection& db, const QString& cardNo);
// The priority class names, in their order.
QStringList priorityNames(db::Connection& db);

// The registration as its opener hands it over.
struct ChangeEntry {
    QString recordNo, name, sex, birthDate /* YYYYMMDD */, feeClass, visitKind, className, deptNo, deptName, doctorNo,
        doctorName, preferential = QStringLiteral("否"), priority = QStringLiteral("普通"), regNo, slipNo = QStringLiteral("0");
    bool recordBook = false;
    bool replacementCard = false;
    QString replacementCardNo;
    bool cardSwiped = true; // the replacement card's number came from the reader, not the keyboard
    bool sendReversal = false;
};

// The change and cancellation window's state and rules: what the registration was charged, the
// fee recomputed while the clerk edits, the save of a change or a cancellation.
class RegistrationChange {
public:
    RegistrationChange(db::Connection& db, Ask& ask, const RegistrationSettings& settings);

    QString Mode;
    QString OperationFlag = QStringLiteral("1");
    qint64 PatientId = 0;
    qint64 PaymentClass = 0;
    QString InsuranceRegNo = QStringLiteral("0");
    QString InsuranceClass = QStringLiteral("0");
    QString SlipType;
    qint64 FeeClassId = 0;
    Money PaidAtRegistration, ExtraPaid, SettledCash;
    PageFee fee;
    Money CardFee;
    qint64 CardFeeItemId = 0;
    bool HasCardRecord = false;
    qint64 NumberTableId = 0;
    ChangeEntry entry;
    // An insured registration's reversal: the patient's insurance card and person, the class's
    // rural flag, the site's hospital id (reversals only where it sorts below "A") and the wait.
    QString InsuranceCardNo, InsurancePersonId, RuralCoopFlag, HospitalId = QStringLiteral("0");
    QString NewInsuranceRegNo = QStringLiteral("0");
    interfaces::InsuranceWaitFn wait;
    // The cash desk the bank's terminal is told (the workstation's IPv4 address).
    QString CashDesk;

    void SetMode(const QString& mode);
    void LoadPatient(qint64 id);
    // The registration number filled: what its settlements paid (edZFJE00).
    void RegistrationNumberChanged();
    // Showing: what the registration was charged and the fee now (ExtraPaid fixed here).
    void Show();
    void RecomputeFees();
    // "补卡(&B)" clicked: the card fee item (IC_SFDM) and its price, loaded only for a patient who
    // has a card record; 0 otherwise.
    void LoadCardFee();
    Money total() const { return fee.classFee + fee.surcharge; }
    bool okEnabled() const;

    // The OK button: checks, then the save; the cash prompt after the commit. True when saved.
    struct Refusal {
        QString caption, text;
        QString focus;
        QString detail; // AS_SYSMSG of a procedure's refusal, shown in the error form
    };
    std::optional<Refusal> lastRefusal;
    QString cashPrompt, cashPromptCaption;
    bool Save(qint64 operatorId, const QString& operatorName, qint64 departmentId);
    // PrintChangeSlip's values: the new slip of a saved change.
    slips::RegistrationSlipValues ChangeSlipValues(const QString& operatorName, const QDate& today) const;

private:
    bool reversalWanted() const;
    bool reverseAtInsurer(Money& selfPaid);
    void clearReversalMark();
    QString reversalLeftText() const;
    bool refuse(const QString& caption, const QString& text, const QString& focus = {});
    std::optional<int> firstCount(const QString& sql);

    db::Connection& m_db;
    Ask& m_ask;
    RegistrationSettings m_settings;
};

// The bank-card parts of a registration's payments still held (reference number, amount).
struct RegistrationCardPart {
    QString reference;
    Money amount;
};
std::vector<RegistrationCardPart> registrationCardParts(db::Connection& db, const QString& regNo);

// The card parts of cancelled registrations marked to send (one registration's, or all when
// `regNo` is empty), each paid back at the bank's terminal once: marked sent before the call,
// paid back with the terminal's journal row when the bank approves, marked to send again when
// the bank refused. The texts for the clerk of those not paid back.
QStringList SendRegistrationCardRefunds(db::Connection& db, Ask& ask, const session::Operator& op, const QString& cashDesk,
                                        const QString& regNo = {});
// At a session's start: the card refunds an earlier run committed but never sent are sent now;
// one sent and never answered is paid back when the journal holds the bank's refund, else handed
// to the clerk to look up at the terminal (never sent twice). The texts for the clerk.
QStringList FinishPendingCardRefunds(db::Connection& db, Ask& ask, const session::Operator& op, const QString& cashDesk);

// What the start of a session found of the insurer reversals an earlier run left marked
// (SF_GHCXBJ) and what it did, one text per mark: a reversal the insurer confirmed finishes its
// cancellation here without a second request; a cancellation already committed only clears its
// mark; a request whose reply never came stays marked and the clerk is told to check it with the
// insurer before cancelling again.
QStringList FinishPendingReversals(db::Connection& db, Ask& ask, const RegistrationSettings& settings, const QString& hospitalId,
                                   qint64 operatorId, const QString& operatorName, qint64 departmentId);

} // namespace his::registration
