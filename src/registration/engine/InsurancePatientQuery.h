#pragma once

#include "interfaces/engine/InsuranceCall.h"
#include "platform/core/Ask.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace his::db {
class Connection;
}

// The insured person's card read through the insurance client and shown as the insurer knows him;
// the hospital record brought in line with it; and the insurer's registration of a visit at no
// registration fee.
namespace his::registration {

// What the card query shows, every value trimmed.
struct InsuredCardView {
    QString cardNo, personId, centreName, name, sex, age, employerName, workState, areaName, valid, cardStateName,
        accountBalance, healthAccountBalance;
};

struct InsuredCardQuery {
    enum class Result { NoLink, Declined, NotWritten, NoReply, Read } result = Result::NoLink;
    InsuredCardView view;   // filled when Read
};

// The card query: the link setting, the reader question, the railway question, the exchange and
// the fields. Every refusal is told through ask.
InsuredCardQuery QueryInsuredCard(db::Connection& db, Ask& ask, const interfaces::InsuranceWaitFn& wait,
                                  const QDate& today);

// The sex an insurer's code stands for: the railway client's "2" is "女"; else the insurer's code
// for male (SF_YBBRXB) when the card number differs from the person id outside the rural scheme,
// otherwise the hospital's own (ZY_NBBRXB).
QString InsuredSexText(const QString& code, bool railway, bool ownCard, const QString& ruralFlag);

// Brings the card owner's record in line with the insurer's view; asks before changing anything
// and tells every outcome. True when the record was changed.
bool SyncPatientRecord(db::Connection& db, Ask& ask, qint64 patientId, const InsuredCardView& view);

// The insured patient the zero-fee registration is for.
struct ZeroFeePatient {
    qint64 patientId = 0;
    QString name, recordNo, cardNo, personId, insClass;
};

// By record number: the refusal's text, or the one patient.
struct PatientLookup {
    std::optional<ZeroFeePatient> patient;
    QString message;   // shown in a "提示" box when there is no patient
};
PatientLookup FindInsuredPatientByRecordNo(db::Connection& db, const QString& recordNo);
// The patient of a picker row (BRID00, BRXM00, BRBLH0, YBKH00, YBID00, YBLB00).
ZeroFeePatient ZeroFeePatientOfRow(db::Connection& db, qint64 patientId);
// The window's caption once a patient is found.
QString ZeroFeeCaption(const ZeroFeePatient& p);

struct ZeroFeeOutcome {
    enum class Result { AlreadyRegistered, NoDepartment, NotWritten, NoReply, Registered, BadReply } result =
        Result::NoDepartment;
    QString serialNo;      // the insurer's registration serial
    int marked = 0;        // today's registrations marked with it
};

// The zero-fee registration: refused when the patient has a registration of today that the
// insurer already numbered; the department from `chooseDepartment` (nothing: stop); the exchange;
// the serial marked on the patient's registrations of today only, in one save. Tells every outcome.
ZeroFeeOutcome RegisterAtZeroFee(db::Connection& db, Ask& ask, const ZeroFeePatient& patient,
                                 const std::function<std::optional<QString>()>& chooseDepartment,
                                 const interfaces::InsuranceWaitFn& wait);

// The result memo's first line after "清空信息".
QString ZeroFeeMemoHeader(const QString& hospitalShortName, const QDate& today);
// Saves the memo as "预结算情况.txt" in the workstation folder; false when it cannot.
bool SaveZeroFeeMemo(const QString& text);

} // namespace his::registration
