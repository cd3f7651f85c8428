#pragma once

#include "CardLibrary.h"

#include "platform/core/Ask.h"
#include "platform/core/Money.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace his::db {
class Connection;
}

// Payments from the electronic wallet of the patient's card. The card is debited only inside the
// caller's save after every other step of it has succeeded; a recovery record per payment stays
// on disk from before the debit until the save that journals it is committed, so money taken
// from a card whose save then failed (or whose station died) is credited to the patient's
// deposit account by RecoverWalletPayment, once.
namespace his::interfaces {

// The card library's result code with its own text, as the boxes show it ("27:电子钱包余额不足").
QString WalletCardError(int code);

// SBK_YKT_ICPURCHASE through the card library; -1 when the library file is missing.
int CallSbkYktIcPurchase(const QString& hospitalId, int amountFen, const QString& time, WalletPurchase& out);

// The wallet's holder as the journal keeps him.
struct WalletHolder {
    qint64 patientId = 0;
    QString cardNo;      // the patient's valid card (IC_YHXX00, state "1")
    QString name;
    QString sex;
    QString birthDate;
};
// The holder of the patient's valid card; the error text when there is none.
std::optional<WalletHolder> LoadWalletOwner(db::Connection& db, qint64 patientId, QString& error);

// One wallet payment: what is asked and what the card answered.
struct WalletPayment {
    WalletHolder holder;
    qint64 documentNo = 0;      // the caller's payment document
    int amountFen = 0;
    int balanceBeforeFen = 0;
    QString date;               // YYYYMMDD
    QString time;               // HHMMSS
    QString journalClass;       // JFLBMC: "现金结算" for the payment-modes dialog
    bool refund = false;        // money given back to the wallet: no card call, a negative row
    qint64 operatorId = 0;
    QString operatorName;
    WalletPurchase purchase;
    // A refund read from the card: the holder's identity-document type and bank card number.
    QString documentType, bankCardNo;
    QString terminal() const;   // characters 31-42 of JYFJY0, trimmed
};

// An amount in yuan as whole fen; nothing when it is not a whole number of fen or does not fit.
std::optional<int> walletFen(Money amount);

// The SF_DZQBLS row of a payment (or of a credit, with the receipt number as its document).
void insertWalletJournal(db::Connection& db, const WalletPayment& p, qint64 documentNo);

// The daily wallet log "DZQB<YYYYMMDD>.txt" in `folder`: the six lines of the payment appended.
void WriteWalletLog(const QString& folder, const WalletPayment& p, const QString& today);

// The recovery records: "<folder>/DZQB/*.ini", one per payment; archived under "DZQB_LOG".
class WalletRecovery {
public:
    // The folder: gEWalletLogDir, else the workstation folder.
    explicit WalletRecovery(QString folder = {});
    const QString& folder() const { return m_folder; }
    QStringList records() const;

    // Before the debit: the record of what is about to be taken. Throws when it cannot be written
    // (the card must then not be debited).
    QString before(const WalletPayment& p);
    // After the debit: the purchase's answer is added.
    void debited(const QString& record, const WalletPayment& p);
    // The card was not debited, or the save that journals the payment is committed.
    void drop(const QString& record);

    // RecoverWalletPayment: every record left behind is credited to the deposit account (or found
    // credited already) with its exception row, after the cashier agrees. True when nothing is
    // left to recover.
    bool recover(Ask& ask, db::Connection& db, qint64 operatorId, const QString& operatorName);

private:
    bool recoverOne(Ask& ask, db::Connection& db, const QString& record, qint64 operatorId, const QString& operatorName);
    void archive(const QString& record, const QString& name);
    QString m_folder;
};

// PayRowByWallet: one wallet row of the payment-modes dialog, in the caller's open save: the
// record, the debit, the daily log and the journal row. The card's refusal is shown through the
// Ask; false when nothing was taken. The record is left for the caller to drop after its commit.
bool PayRowByWallet(Ask& ask, db::Connection& db, WalletRecovery& recovery, WalletPayment& p, QString& record);

// PayByWallet: in mode "0" takes `amount` from the wallet of the patient's card for the deposit
// document, journalled in the caller's open save; any other mode does nothing. False when
// nothing was taken or the journal refused the row (the caller rolls back; the record then
// stays for RecoverWalletPayment). The record is the caller's to drop after its commit. The
// operator is the caller's, as its session gives it.
bool PayByWallet(Ask& ask, db::Connection& db, WalletRecovery& recovery, const QString& mode, Money amount,
                 qint64 documentNo, qint64 patientId, QString& record, qint64 operatorId, const QString& operatorName);

// CreditDepositFromWallet: `amount` credited to the patient's outpatient deposit account as wallet
// money in the caller's open save, with its receipt number; false after the refusal was shown
// (the caller rolls back).
bool CreditDepositFromWallet(Ask& ask, db::Connection& db, Money amount, qint64 patientId, qint64& receiptNo,
                             qint64 operatorId, const QString& operatorName);

// A deposit top-up paid from the wallet, in the caller's open save: the credit first, the card's
// debit last, so the two are committed together. The receipt number goes to `documentNo`; the
// record is the caller's to drop after its commit. False when nothing was taken or the journal
// refused (the caller rolls back; a record left then goes to RecoverWalletPayment).
bool TopUpDepositFromWallet(Ask& ask, db::Connection& db, WalletRecovery& recovery, Money amount, qint64 patientId,
                            qint64& documentNo, QString& record, qint64 operatorId, const QString& operatorName);

// A deposit paid from the wallet or given back to it, in the caller's open save right after the
// booking of the deposit document: a debit takes the money from the card (its recovery record
// written first, the daily log after) and journals it; a refund calls no card (the card centre
// pays it back) and journals a negative row, logged by the caller once committed. Amounts are
// whole fen. False after the refusal was shown; the record is the caller's to drop after its commit.
bool DepositWalletTransaction(Ask& ask, db::Connection& db, WalletRecovery& recovery, WalletPayment& p, Money amount,
                              QString& record);

} // namespace his::interfaces
