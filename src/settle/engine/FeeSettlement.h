#pragma once

#include "SettlementAccount.h"
#include "interfaces/engine/InsuranceItemRules.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceWait.h"
#include "interfaces/engine/WalletPayment.h"
#include "invoice/engine/SettlementEnding.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "session/Operator.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace his::db {
class Connection;
class SaveScope;
}

// "确定" of the settlement window: the checks before a settlement, the settlement in one save
// (the open bills booked onto a new settlement, the deposit account charged), the refunds of a
// clearing or card return after its commit, and the documents. Questions go to the Ask; the
// windows and printouts the run opens go to the desk.
namespace his::settle {

class SettleDesk {
public:
    virtual ~SettleDesk() = default;
    // CheckCardMatchesPatient; false after its own message.
    virtual bool cardMatchesPatient(const QString& cardNo) = 0;
    // CheckVipModuleRight for the fee class and module; false after its own message.
    virtual bool vipModuleRight(qint64 feeClass, const QString& module) = 0;
    // CountSelfPayInsuredEntries of the patient with the flag "1".
    virtual int selfPayInsuredEntries(qint64 patientId) = 0;
    // The fee-class change window "门诊病人费别修改", modal; the window then reads the card again.
    virtual void changeFeeClass() = 0;
    // The fee-correction window for the registration row, modal.
    virtual void correctFees(const db::Row& registration) = 0;
    // The deposit window receiving a top-up for the patient, modal: true when it ended with OK.
    // It commits on its own, so it is never opened while the settlement's save is open.
    virtual bool takeDeposit(qint64 patientId) = 0;
    // PrintOutpatientInvoice (with how the settlement ends) and PrintSettlementStatement; may throw.
    virtual void printInvoice(const QString& invoiceNo, const QString& accountType, qint64 settlementNo,
                              const invoice::SettlementEnding& ending) = 0;
    virtual void printStatement(qint64 settlementNo) = 0;
    // The health-record options window "居民健康档案选项".
    virtual void healthRecordOptions(const QString& registrationNo, qint64 patientId, qint64 settlementNo) = 0;
    // The error form.
    virtual void showForm(const QString& caption, const QString& message, const QString& detail) = 0;
    // A path that a later part of the program builds.
    virtual void notBuiltYet(const QString& what) = 0;
    // The settlement's prescription list; a failed print never undoes the settlement.
    virtual void printPrescriptionList(const QString& settlementNo, const QString& registrationNo) = 0;
    // The refund slip of one deposit refund, with its thirteen slip texts.
    virtual void printDepositRefundSlip(const QStringList& texts) = 0;
    // The patient's deposit balance on the invoice paper, after the invoice.
    virtual void printDepositBalanceSlip(const QString& invoiceSerial, qint64 settlementNo, qint64 patientId) = 0;
    // The wait for the insurance client's reply, modal: 1 when the reply arrived with success.
    // A desk without the client never gets one.
    virtual int waitInsurance(interfaces::SplashTimer, interfaces::InsuranceReply&) { return 0; }
    // PromptInsertCard for the insurance card.
    virtual void promptInsertCard() {}
    // The item selection over the send limit, modal: true on OK with the new run.
    virtual bool selectItems(const interfaces::ItemSelectionSetup&, qint64&) { return false; }
};

struct SettlementDocs;
class InsuredSettlement;

// How a confirm ended, for the window.
struct SettleOutcome {
    bool settled = false;       // the settlement committed
    bool closeWindow = false;   // the commit decision was reached: the window closes
    qint64 settlementNo = 0;
    QString cashBalance, transferBalance;
    Money refunded;             // what the clearing or card return paid out
    bool focusConfirm = false;  // a refused rights check puts the focus on "确定"
};

class FeeSettlement {
public:
    // Who settles is the account's operator.
    FeeSettlement(db::Connection& db, SettlementAccount& account, Ask& ask, SettleDesk& desk);

    // BtnConfirmClick: the checks in order, then the settlement.
    SettleOutcome confirm();
    // ConfirmSettlement: the last question before the settlement; true goes on.
    bool confirmSettlement(const QString& operation, Money total);
    // SettleFees: nothing is left open when it returns.
    SettleOutcome settleFees();
    // btnYJS000Click: the insurer's pre-settlement of the open bills; nothing of it stays in the
    // database but the account's insurance figures.
    void btnYJS000Click();
    // TopUpFromEWallet: the wallet money of the fee window's account bill. Its reserve on the
    // deposit account is released; what the deposit fell short is credited and taken from the
    // card in one save. What could not be taken waits for the settlement.
    void TopUpFromEWallet(Money amount);

    // What the last run wrote.
    qint64 SettlementNo = 0;
    int BillServiceMode = -1;   // GetBillServiceMode at the confirm
    Money BillTotal;
    QString PreSettleMode = QStringLiteral("0");
    QString PrintPaperInvoice = QStringLiteral("Y");

private:
    bool checks(SettleOutcome& out);
    bool pendingOrders();
    bool pendingCorrections();
    bool pendingItems();
    bool topUpBeforeSettling();
    void resetInsuredArrears();
    bool coveredByArrears();
    bool payShareFromWallet(Money share, interfaces::WalletRecovery& recovery, QString& record, qint64& documentNo);
    // SP_SF_BRFY00_JS0000 in the open save; false after its refusal was shown (rolled back).
    bool bookSettlement(db::SaveScope& scope, SettlementDocs& docs, QString& cashText, QString& transferText);
    // The insurer's settlement cannot stay: rolled back, then reversed (or the mark kept).
    void undoInsurer(db::SaveScope& scope, InsuredSettlement& insured);
    SettleOutcome afterCommitDecision(SettleOutcome out, bool committed);
    // The unfinished insurance send is cleared (or, right after a charge, one the insurer did not
    // answer is left); false when the cashier stops.
    bool sendMarksClear(bool afterCharge);
    struct RefundRefusal {
        QString message, detail;
    };
    bool renumberHealthCard(const QString& oldNo);
    bool refund(const char* kind, Money amount, QString& receiptNo, qint64& receiptId, RefundRefusal& refusal);
    bool refundBalances(int& refunds);
    // The slips of the refunds just committed.
    std::vector<QStringList> m_refundSlips;
    bool payWalletTopUp();
    void documentsAfterCommit(bool clearing);
    void issueSettlementInvoice();
    bool question(const QString& caption, const QString& text, Icon icon = Icon::Question, bool noByDefault = false);
    void tell(const QString& caption, const QString& text, Icon icon = Icon::Question);
    QString ymd(const QDate& d) const { return d.toString(QStringLiteral("yyyyMMdd")); }

    db::Connection& m_db;
    SettlementAccount& m_account;
    Ask& m_ask;
    SettleDesk& m_desk;
    const session::Operator& m_operator;
    QString m_operation;
    QString m_pendingWarning;
    QString m_insSerialNo;   // the insured visit's serial of this run; empty when none
    Money m_depositRefund;   // what the run's clearing or card return paid out; its invoice carries it
    bool m_insSendsDeptCode = false; // the run's requests carry the department code (ksbm00)
    // The personal account balance the insurer last reported in this run, which its invoice prints.
    std::optional<Money> m_insAccountBalance;
};

// GetOperatorCurrentInvoiceNo: the operator's current invoice number with automatic numbers,
// else "0" (also without a book in use).
QString GetOperatorCurrentInvoiceNo(db::Connection& db, qint64 operatorId);

// The settlement's rule of open bills, installed for the settlement procedure.
void installOpenBillSelector();

} // namespace his::settle
