#pragma once

#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceWait.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace his::db {
class Connection;
}

// The insured side of a settlement in the settlement window: the insurer's checks and work rows,
// the day's visit registration, the request built from the settled bills, the wait for the
// client, the patient's share, the store of the insurer's settlement and the reversal whenever
// the hospital side cannot keep what the insurer settled.
namespace his::settle {

class SettlementAccount;
class SettleDesk;

// The document numbers SP_SF_BRFY00_JS0000 gives for the insurance parts.
struct SettlementDocs {
    qint64 zf = 0, gr = 0, tj = 0, sbzh = 0, sbtj = 0, jj = 0, sy = 0, sb = 0, bj = 0, gwy = 0;
};

// How the insurance leg ended.
enum class InsuredLeg {
    Stop,       // rolled back (and reversed where the insurer had settled); the window stays open
    Completion, // the insurer settled and it is stored, or the visit goes on as self-pay
};

class InsuredSettlement {
public:
    InsuredSettlement(db::Connection& db, SettlementAccount& account, Ask& ask, SettleDesk& desk);

    // Check-up visits use the insurer's check-up requests.
    bool isCheckup() const;
    // The patient has a card of his own and is not of the rural scheme: the insurance folder.
    bool ownCard() const;
    // The start of a run for an insured patient: the referral flag and the visit's codes the
    // request sends.
    void prepareRequestValues();
    // Whether this settlement goes to the insurer at all (the routing before the leg); may ask
    // whether to settle as self-pay.
    bool goesToInsurer();
    // The centre check before the settlement; false when the cashier chose to stop (the window closes).
    bool centreCheckPasses();

    // Inside the open save after the settlement procedure: the database's checks and the work
    // rows. False after its message (the caller rolls back).
    bool prepare(qint64 settlementNo);
    // The leg inside the open save: registration, request, wait, share, reductions and store. On
    // Completion the save is still open; on Stop it was rolled back through `rollback`.
    InsuredLeg settle(qint64 settlementNo, Money billTotal, const SettlementDocs& docs, const std::function<void()>& rollback);
    // The pre-settlement's part inside the open save: registration and request. False stops.
    bool preparePreSettlement(qint64 settlementNo, Money billTotal, const std::function<void()>& rollback);
    // After the pre-settlement's rollback: the request, the wait, the share and the message.
    void sendPreSettlement();

    // BuildInsuranceRequest into RequestLines; false after its message (the caller rolls back).
    bool BuildInsuranceRequest(qint64 settlementNo, Money billTotal);
    // SendInsuranceReversal of the insurer's document: true when the client confirmed it. The
    // send mark is cleared then, and kept (with a notice) when it was not.
    bool SendInsuranceReversal(const QString& docNo);
    // The reversal request of the document and its wait, nothing else: true when confirmed.
    bool reverseDocument(const QString& docNo);
    // After the save ended: the mark goes with a commit.
    void settled();
    // After any rollback: the insurer's visit registration of this run is kept in its own save.
    void keepRegistration();

    // What the leg found.
    QString InsSerialNo;
    bool InsRegisteredNow = false;
    // The over-limit visit goes on as self-pay (the cashier agreed).
    bool SelfPay = false;
    QString InsuranceDocNo = QStringLiteral("0");
    Money PatientShare;
    QString CashBalance, TransferBalance;   // from the store
    qint64 InsuranceRunId = 0;
    QString PreSettleMode = QStringLiteral("0");
    QStringList RequestLines;
    QString RequestItemCount = QStringLiteral("0");
    Money InsuranceItemTotal;
    // The amount the item selection left out of the send (gPreSettleAmount of the window).
    Money PreSettleAmount;
    // The day's charge count sent as bcsfcs; ChargeCountChanged when the cashier typed it.
    int ChargeCount = 0;
    QString ChargeCountText;
    bool ChargeCountChanged = false;
    // chkcxzbox1 ("超限制") ticked.
    bool OverLimitChecked = false;
    // The request values of the run (referral flag, the visit's codes), set by prepareRequestValues.
    interfaces::InsuranceRequest Request;
    // The last reply the leg's waits read (empty after a wait that read none); the settlement's
    // own after a settlement, its total including what the selection kept back.
    interfaces::InsuranceReply LastReply;
    // The visit registration's reply and visit kind, which keepRegistration stores.
    interfaces::InsuranceReply RegistrationReply;
    QString RegistrationVisitKind;

private:
    bool registerVisit(bool& selfPay);
    int exchange(const QString& operation, interfaces::InsuranceRequest& request, const QString& ruralMark,
                 interfaces::SplashTimer timer, const QString& failure, bool& written);
    int wait(interfaces::SplashTimer timer);
    // The patient has no card of his own: his card number is his insurance id.
    bool cardless() const;
    // The visit registration's request for the account's patient.
    interfaces::InsuranceRequest registrationRequest(const QString& regNo) const;
    void log(const QString& step, const QString& state, const QString& settlementNo = QStringLiteral("0"));
    bool store(qint64 settlementNo, const SettlementDocs& docs, const interfaces::InsuranceReply& reply);
    QString folder() const;
    QString checkupDept() const;

    db::Connection& m_db;
    SettlementAccount& m_account;
    Ask& m_ask;
    SettleDesk& m_desk;
    bool m_railway = false;
};

} // namespace his::settle
