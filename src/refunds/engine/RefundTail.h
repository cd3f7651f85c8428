#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "session/Operator.h"

#include <QMap>
#include <QString>
#include <optional>

namespace his::db {
class Connection;
}

// The pieces of a refund around its save: the reversed prescriptions' waiting dispensing entries,
// the wallet part paid back to the card centre, the closing message, the refund's settlement
// statement and the evaluation record.
namespace his::refunds {

// Inside the refund's save: the prescription's dispensing entries the pharmacy has not taken up
// yet (state '0') go with it; entries already being dispensed stay.
void DropWaitingDispensing(db::Connection& db, const QString& prescription);

// The wallet part of a new settlement: its negative wallet row (mode 18), if any.
struct WalletRefundRow {
    Money amount;          // negative
    qint64 documentNo = 0;
    QString paidAt;        // JFRQ00 followed by JFSJ00
};
std::optional<WalletRefundRow> FindWalletRefund(db::Connection& db, qint64 settlementNo);

// The social-security card's holder as the card library answers, cut at its GBK byte positions.
struct CardHolderInfo {
    QString name, sex, birthDate, documentType, documentNo, bankCardNo, socialCardNo;
};
CardHolderInfo ParseCardHolderInfo(const QString& info);

// RecordEWalletRefund: the card in the reader is read (its refusal shown as "code:text") and,
// with flag "1", the refund journalled in SF_DZQBLS in a save of its own (the refund is committed
// already). False when the card could not be read or the row not written; `error` then holds
// what the database said (empty after a card refusal, which was shown).
bool RecordEWalletRefund(Ask& ask, db::Connection& db, const session::Operator& op, qint64 patientId,
                         const QString& flag, const QString& paidAt, Money amount, qint64 documentNo, QString& error);

// The closing message of a refund paid in cash, with the wallet line when a wallet part exists.
QString RefundClosingMessage(Money cashDifference, Money walletAmount);

// The refund's settlement statement: the template memos and their texts, the serial drawn.
QMap<QString, QString> ReadRefundStatement(db::Connection& db, qint64 settlementNo);

// The evaluation record of a refund attempt (module "06"), in its own save; the refusal's text
// when the evaluation system refused it.
struct EvaluationRefusal {
    QString message, detail;
};
std::optional<EvaluationRefusal> RecordRefundEvaluation(db::Connection& db, qint64 operatorId, qint64 patientId);

} // namespace his::refunds
