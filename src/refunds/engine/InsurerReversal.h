#pragma once

#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceWait.h"
#include "platform/core/Ask.h"

#include <QString>

namespace his::db {
class Connection;
}

// The reversal of a whole insured settlement at the insurer for a refund or a cancel: sent only
// when no accepted reversal of the document is recorded yet, and recorded in its own short save
// the moment the insurer accepts it, so a later local failure keeps it and a retry sends nothing.
namespace his::refunds {

class InsurerDesk {
public:
    virtual ~InsurerDesk() = default;
    virtual void promptInsertCard() = 0;
    // The wait for the client's reply, modal: 1 when it arrived with success.
    virtual int waitInsurance(interfaces::SplashTimer timer, interfaces::InsuranceReply& reply) = 0;
};

struct InsuredPatient {
    QString cardNo, personId, insClass, ruralFlag;
    bool checkup = false;       // the check-up reversal
    bool overLimit = false;     // chkcxzbox1
};

enum class ReversalSend { Failed, Sent, AlreadyRecorded };

class InsurerReversal {
public:
    InsurerReversal(db::Connection& db, Ask& ask, InsurerDesk& desk, qint64 operatorId);

    // The kind the record is kept under.
    QString operation = QStringLiteral("门诊退款_门诊收费_冲销");
    // The reply of the sent reversal (its document number in docSerialNo); empty when none was sent.
    interfaces::InsuranceReply reply;

    // An accepted reversal of the document is recorded and not yet used.
    bool recorded(qint64 patientId, const QString& docNo) const;
    // Sends the reversal unless one is recorded; Failed after its message.
    ReversalSend send(qint64 patientId, const QString& docNo, const InsuredPatient& patient, const QString& referralFlag,
                      const QString& failureText);
    // Inside the caller's save: the patient's recorded reversals are used ("2").
    void markUsed(qint64 patientId);

private:
    db::Connection& m_db;
    Ask& m_ask;
    InsurerDesk& m_desk;
    qint64 m_operator;
};

} // namespace his::refunds
