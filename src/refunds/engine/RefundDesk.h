#pragma once

#include "interfaces/engine/InsuranceItemRules.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceWait.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"
#include "session/Operator.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
class StoredProc;
}

namespace his::refunds {

// The pages of the refund window, in their order.
enum class RefundPage { Prescriptions = 0, Orders = 1, FeeLines = 2, Approved = 3 };

inline const QString PrescriptionKind = QStringLiteral("处方退款");
inline const QString OrderKind = QStringLiteral("医技项目退款");

// One row of the approved list: the id the refund takes (the charged prescription, the charged
// order or the fee line), settlement, document, registration, name, date, time, amount, kind
// and invoice serial.
struct ApprovedItem {
    QString id, settlement, document, registrationNo, name, date, time, amount, kind, invoiceSerial;
    bool isPrescription() const { return kind == PrescriptionKind; }
    bool isOrder() const { return kind == OrderKind; }
};

// The refund's approval and the approver recorded with it.
struct RefundApproval {
    QString reason, approver;
};

// The payment-modes dialog's set-up for a refund's difference: the rows the refund booked on the
// new settlement, in their order, under its payment document.
struct PayoutSetup {
    Money difference;
    qint64 paymentDocNo = 0;
    qint64 patientId = 0;
    Money lockedAmount;   // what bank cards paid: those rows stay as they are
    int lockedRows = 1;
    bool depositAllowed = false;
    struct Row {
        QString mode, category;
        Money amount;
        QString cardNo;
    };
    std::vector<Row> rows;
};

// What the refund window lends the refund: the card check, the auditor, the approval prompt, the
// error form, the payout dialog, the printer and the insurer's exchange database.
class RefundHooks {
public:
    virtual ~RefundHooks() = default;
    virtual bool cardMatchesPatient() = 0;
    // CheckAuditorIfRequired; `auditor` gets the verified auditor's name when one was asked for.
    virtual bool checkAuditor(QString& auditor) = 0;
    virtual std::optional<RefundApproval> approvalPrompt() = 0;
    virtual void showForm(const QString& caption, const QString& message, const QString& detail) = 0;
    virtual void payOut(const PayoutSetup& setup) = 0;
    // `insAccountBalance`: what the insurer reported at the end of the refund, for the invoice to
    // show (none: the balance stored with the settlement).
    virtual void printInvoice(const QString& serial, const QString& accountClass, qint64 settlementNo,
                              const std::optional<Money>& insAccountBalance) = 0;
    // The refund's settlement statement (previewed first unless printed directly), the deposit
    // balance slip of an insured patient whose invoice the insurance client prints, and the
    // prescription list.
    virtual void printStatement(qint64 /*settlementNo*/, bool /*direct*/) {}
    virtual void printDepositBalance(const QString& /*serial*/, qint64 /*settlementNo*/, qint64 /*patientId*/) {}
    virtual void printPrescriptionList(const QString& /*settlementNo*/, const QString& /*registrationNo*/) {}
    // PromptInsertCard for the insurance card, and the modal wait for the insurance client's
    // reply (1 when it arrived with success).
    virtual void promptInsertCard() {}
    virtual int waitInsurance(interfaces::SplashTimer, interfaces::InsuranceReply&) { return 0; }
    // The special-disease box before the rest is settled again, the settlement's code ticked; the
    // code chosen, or empty when the box was cancelled or is switched off.
    virtual QString specialDisease(const QString& registrationNo, const QString& insClass, const QString& preset) { return {}; }
    // The item selection window when the rest costs more than the send limit: prepared (its run
    // in `newRunId`) and shown; true when the cashier confirmed a choice.
    virtual bool selectItems(const interfaces::ItemSelectionSetup&, qint64& newRunId)
    {
        newRunId = 0;
        return false;
    }
    // The insurer's exchange database of the exchange-database installation, opened on first use;
    // none (after the connection's own message) abandons the refund.
    virtual db::Connection* insuranceExchange() { return nullptr; }
};

// The insured visit's values the insurance steps of a refund use.
struct InsuredVisit {
    QString cardNo, personId, insClass, centreClass, centreName, ruralFlag, regDeptName, regClassName;
    QString diseaseCode;
    bool skipReversal = false;
    bool checkup = false;
    bool ownCard() const { return cardNo.trimmed() != personId.trimmed() && ruralFlag.trimmed() != u"1"; }
};

// How a refund run ended.
// Refunded: stored and all that follows done, the window closes. RefundedStopped: stored, but a
// step after the commit (the wallet, the e-bill, the void) failed and said so: the window stays
// open with its approvals emptied.
enum class RefundResult { Refused, Failed, Refunded, RefundedStopped };

// The refund window's rules: the settled items of a visit, their approval into one settlement's
// refund, the checks before it, the refund as one save, and what follows its commit.
class RefundDesk {
public:
    RefundDesk(db::Connection& db, Ask& ask, session::Operator op);

    // The opener's values.
    qint64 PatientId = 0;
    QString InsuranceRegNo = QStringLiteral("0");
    QString SpecialRefund;
    QString registrationNo, patientName, sex, feeClassNo, feeClassName, accountClass, regKindName, cardNo;
    QString invoiceSerial = QStringLiteral("0");   // edFPH000
    QString invoiceBookSent;                       // the operator's book's sent flag

    // cbYBCX, ChBBFSYB and chkcxzbox1 of an insured visit.
    bool noInsuranceReversal = false, noInsuranceResettle = false, overLimit = false;
    // The re-settlement's request and its items' amount (WriteRemainderSettleRequest).
    QStringList RequestLines;
    Money RemainderItemsAmount;
    qint64 InsuranceBatchId = 0;
    Money PatientShare;
    // The cashier chose the lines sent (InsuranceBatchId is then the choice's run), and what the
    // lines left out cost: the insurer's share counts them as reimbursed.
    bool ItemsChosen = false;
    Money PreSettleAmount;

    qint64 ChosenSettlementNo = 0;
    qint64 LoadedPatientId = 0;
    qint64 NewSettlementNo = 0;
    Money CashDifference;
    // The wallet's part of the refund (negative; zero when none).
    Money WalletRefundAmount;
    // The refunded settlement's facts, read by the fee-class check (fee class -1 when not read).
    qint64 SettleFeeClass = -1, SettleRegId = 0;
    QString SettleInsClass = QStringLiteral("0"), SettleInsPersonClass = QStringLiteral("0");

    // The patient's insurance as the loading read it: card, person id and class start "0".
    struct LoadedInsurance {
        QString cardNo = QStringLiteral("0"), personId = QStringLiteral("0"), insClass = QStringLiteral("0");
        QString centreClass, centreName, ruralFlag;
    };
    LoadedInsurance Insured;
    bool MaternityInsApplies = false;

    // LoadSettledFees: false after its box (the window then closes).
    bool LoadSettledFees(qint64 patientId);
    // The invoice serial and its book when the window shows.
    void ReadInvoiceBook();
    const std::vector<db::Row>& pending(RefundPage page) const;

    // Approves the given rows of a pending page (ApproveRefundLines); false after its box.
    bool ApproveRefundLines(RefundPage page, const std::vector<int>& rows);
    // Undoes the approved row and its group.
    void UndoApproval(int row);
    const std::vector<ApprovedItem>& approved() const { return m_approved; }
    QString approvedTotalText() const;

    // btnOKClick: the checks, then PerformRefund.
    RefundResult btnOKClick(RefundHooks& hooks);
    // The refund itself; the checks have passed.
    RefundResult PerformRefund(RefundHooks& hooks);

private:
    QString parameter(const char* name, const char* fallback) const;
    void ReloadPendingLists();
    bool IsSettlingCashier(qint64 settlement, QString& settlingName);
    bool IsSettlementHandedIn(qint64 settlement);
    QStringList operatorRuleMessages();
    void approvePrescription(const db::Row& master);
    void approveOrder(const db::Row& master);
    // False when a step failed and said so.
    bool afterCommit(RefundHooks& hooks, const InsuredVisit& visit);
    // Checks 11 and 12: a settlement charged with a changed fee class or ratio is refunded whole,
    // and a partial refund not reversed at the insurer is confirmed; false after the box.
    bool CheckWholeSettlementRules(Money approvedTotal);
    // The wallet part of an insured refund journalled; false after the failure was shown.
    bool RefundWalletPart(RefundHooks& hooks);
    // The invoices or the statement of the new settlement, with the insured patient's card swipe,
    // balance slip and the prescription list; false when the cashier stopped the tail.
    bool PrintRefundDocuments(RefundHooks& hooks, const InsuredVisit& visit, bool insuredHere);
    // What the evaluation system is told after a refund attempt.
    void SaveRefundEvaluation(RefundHooks& hooks);
    void payOut(RefundHooks& hooks, qint64 paymentDocNo);
    void AutoApprovePending();
    bool insuredVisit() const;
    // Step 5: the whole insured settlement reversed before any write; false stops the refund.
    bool reverseAtInsurer(RefundHooks& hooks, InsuredVisit& visit, QString& reversalDoc);
    // Under the settlement's row lock: why it can no longer be refunded (gone, or refunded by
    // another desk meanwhile); nothing when it still can.
    std::optional<QString> settlementAlreadyRefunded();
    // Step 15 inside the open save; false after its message (the caller rolls back).
    bool resettle(RefundHooks& hooks, InsuredVisit& visit, const db::StoredProc& docs, QString& settledDoc);
    bool registerToday(RefundHooks& hooks, InsuredVisit& visit);
    // The lines the re-settlement sends: the chosen ones of the selection's run, else the batch.
    QString sentItems() const;
public:
    bool WriteRemainderSettleRequest(const InsuredVisit& visit);
private:

    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_op;
    std::vector<db::Row> m_prescriptions, m_orders, m_feeLines;
    std::vector<ApprovedItem> m_approved;
    int m_billMode = -1;
};

} // namespace his::refunds
