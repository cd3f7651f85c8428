/*
 * Cancels one insurer document through a request file and keeps a database record of the accepted
 * answer. send asks recorded first, and only without an open record does it write the request,
 * wait at the desk and store the record. The member operation links these steps: the lookup, the
 * stored record and markUsed share its text, so it must not change between them.
 */
#include "InsurerReversal.h"

#include "interfaces/engine/InsuranceExchange.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/LoginIni.h"

namespace his::refunds {

InsurerReversal::InsurerReversal(db::Connection& db, Ask& ask, InsurerDesk& desk, qint64 operatorId)
    : m_db(db), m_ask(ask), m_desk(desk), m_operator(operatorId)
{
}

// State '1' is an accepted reversal still waiting for its refund. One stored under another
// operation text is not found.
bool InsurerReversal::recorded(qint64 patientId, const QString& docNo) const
{
    return !m_db.query(S("SELECT 1 FROM BM_YBJS00 WHERE TRIM(CZLBMC) = :op AND MZZYBZ = '0' AND JSZT00 = '1' AND BRID00 = :brid "
                         "AND TRIM(YBDJH0) = :doc"),
                       {{S("op"), operation}, {S("brid"), patientId}, {S("doc"), docNo.trimmed()}})
                .empty();
}

ReversalSend InsurerReversal::send(qint64 patientId, const QString& docNo, const InsuredPatient& patient, const QString& referralFlag,
                                   const QString& failureText)
{
    // Cleared first, so a skipped or failed send cannot leave an earlier reply for the caller to
    // read.
    reply = {};
    if (recorded(patientId, docNo))
        return ReversalSend::AlreadyRecorded;
    m_desk.promptInsertCard();
    const bool railway = patient.insClass.trimmed().toUpper() == u"Z";
    session::loginIni.insuranceClient.exchangeDir = railway ? session::gRailwayInsuranceDir : session::loginIni.insuranceClient.defaultDir;
    interfaces::InsuranceRequest request;
    request.cardNo = patient.cardNo;
    request.personId = patient.personId;
    request.cancelDocNo = docNo.trimmed();
    request.maternityDiseaseFlag = referralFlag.isEmpty() ? S("N") : referralFlag;
    QString operation = S("门诊收费_冲销");
    QString rural = patient.ruralFlag;
    interfaces::SplashTimer timer = interfaces::SplashTimer::Timer_SFCX;
    // The check-up test comes first, so a check-up that is also over the limit is sent as a
    // check-up.
    if (patient.checkup) {
        operation = S("体检收费_冲销"), rural.clear(), timer = interfaces::SplashTimer::Timer_TJSFCX;
    } else if (patient.overLimit) {
        operation = S("门诊超限制收费_冲销"), timer = interfaces::SplashTimer::tmrMZCXZCX;
    }
    bool written = false;
    try {
        written = interfaces::WriteInsuranceRequestFile(m_ask, operation, request, rural, patientId);
    } catch (const std::runtime_error&) {
        written = false;
    }
    if (!written) {
        m_ask.tell(S("提示"), failureText);
        return ReversalSend::Failed;
    }
    interfaces::InsuranceReply answer;
    if (m_desk.waitInsurance(timer, answer) != 1)
        return ReversalSend::Failed;
    reply = answer;
    // Kept whatever the local save does next: the insurer has reversed.
    db::SaveScope save(m_db);
    db::StoredProc p(m_db, S("SP_ZY_YBREPLY_REG000"));
    p.set(S("AD_ID0000"), 0);
    p.set(S("AD_MZZYBZ"), S("0"));
    p.set(S("AD_BRID00"), patientId);
    // this-> is needed: the local operation names the request sent, while the record must carry
    // the member's text or recorded would not find it.
    p.set(S("AD_CZLBMC"), this->operation);
    p.set(S("AD_QSDJH0"), 0);
    p.set(S("AD_JSDJH0"), 0);
    p.set(S("AD_YBDJH0"), docNo.trimmed());
    p.set(S("AD_CZY000"), m_operator);
    p.set(S("AD_CZBZ00"), S("1"));
    p.set(S("AD_YBXX00"), QString());
    p.execProc();
    save.commit();
    return ReversalSend::Sent;
}

// Closes the patient's open records of this operation, whatever their document; afterwards
// recorded no longer finds them.
void InsurerReversal::markUsed(qint64 patientId)
{
    m_db.exec(S("UPDATE BM_YBJS00 SET JSZT00 = '2' WHERE BRID00 = :brid AND JSZT00 = '1' AND MZZYBZ = '0' AND TRIM(CZLBMC) = :op"),
              {{S("brid"), patientId}, {S("op"), operation}});
}

} // namespace his::refunds
