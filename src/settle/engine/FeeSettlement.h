#pragma once

#include "SettlementAccount.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"

#include <QString>

namespace his::db {
class Connection;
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
    // PrintOutpatientInvoice and PrintSettlementStatement; may throw.
    virtual void printInvoice(const QString& invoiceNo, const QString& accountType, qint64 settlementNo) = 0;
    virtual void printStatement(qint64 settlementNo) = 0;
    // The health-record options window "居民健康档案选项".
    virtual void healthRecordOptions(const QString& registrationNo, qint64 patientId, qint64 settlementNo) = 0;
    // The error form.
    virtual void showForm(const QString& caption, const QString& message, const QString& detail) = 0;
    // A path that a later part of the program builds.
    virtual void notBuiltYet(const QString& what) = 0;
};

// How a confirm ended, for the window.
struct SettleOutcome {
    bool settled = false;       // the settlement committed
    bool closeWindow = false;   // the commit decision was reached: the window closes
    qint64 settlementNo = 0;
    QString cashBalance, transferBalance;
    Money refunded;             // gDepositRefundAmount
    bool focusConfirm = false;  // a refused rights check puts the focus on "确定"
};

class FeeSettlement {
public:
    FeeSettlement(db::Connection& db, SettlementAccount& account, Ask& ask, SettleDesk& desk);

    // BtnConfirmClick: the checks in order, then the settlement.
    SettleOutcome confirm();
    // ConfirmSettlement: the last question before the settlement; true goes on.
    bool confirmSettlement(const QString& operation, Money total);
    // SettleFees: nothing is left open when it returns.
    SettleOutcome settleFees();
    // TopUpFromEWallet: the wallet money of the fee window's account bill. Its reserve on the
    // deposit account is released; what the deposit fell short is credited and taken from the
    // card in one save. What could not be taken waits for the settlement.
    void TopUpFromEWallet(Money amount);

    // What the last run wrote.
    qint64 SettlementNo = 0;
    Money BillTotal;
    QString PreSettleMode = QStringLiteral("0");
    QString PrintPaperInvoice = QStringLiteral("Y");

private:
    bool checks(SettleOutcome& out);
    bool pendingOrders();
    bool pendingCorrections();
    bool pendingItems();
    bool topUpBeforeSettling();
    struct RefundRefusal {
        QString message, detail;
    };
    bool renumberHealthCard(const QString& oldNo);
    bool refund(const char* kind, Money amount, QString& receiptNo, qint64& receiptId, RefundRefusal& refusal);
    bool refundBalances(int& refunds);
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
    QString m_operation;
    QString m_pendingWarning;
};

// GetOperatorCurrentInvoiceNo: the operator's current invoice number with automatic numbers,
// else "0" (also without a book in use).
QString GetOperatorCurrentInvoiceNo(db::Connection& db);

// The settlement's rule of open bills, installed for the settlement procedure.
void installOpenBillSelector();

} // namespace his::settle
