#pragma once

#include "common/engine/PublicMedicalCost.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "schemes/engine/GuangzhouExchange.h"

#include <QString>
#include <optional>

namespace his::db {
class Connection;
}

// The exchange-database installation refunds in the insurer's own client first, which writes a
// refund batch (a negative total) of the visit; the refund takes that batch over. The batch is
// claimed as a charge claims its settlement (0/2 -> 1 with a local mark in a short save of its
// own) before the refund's save, kept once the refund is committed and given back otherwise; a
// run stopped in between is settled at the next login with the charges' claims.
namespace his::refunds {

class ExchangeRefund {
public:
    ExchangeRefund(db::Connection& his, Ask& ask, qint64 operatorId);
    ~ExchangeRefund();

    // Before the save: the visit's latest free refund batch found, checked against the refund of
    // `refunded` from settlement `settlementNo` and claimed under the refund's bill `billNo`.
    // False after its message (caption, text, detail through `tell`).
    bool claim(db::Connection& exchange, const QString& visitNo, qint64 settlementNo, Money refunded, qint64 billNo);
    // Inside the save: the batch's figures recorded with the settlement of what remains; false
    // with the procedure's messages.
    bool record(qint64 newSettlementNo, QString& message, QString& detail);
    // The refund was committed: the batch stays taken.
    void keep();
    // The refund was not saved: the batch is free again (the destructor does it when neither ran).
    void giveBack();

    // Why the batch cannot be this refund's; nothing when it can.
    static std::optional<QString> batchRefusal(const schemes::GuangzhouSettlement& batch, Money refunded,
                                               const std::optional<schemes::GuangzhouSettlement>& settled);

private:
    db::Connection& m_his;
    Ask& m_ask;
    qint64 m_operatorId;
    db::Connection* m_exchange = nullptr;
    QString m_visitNo;
    qint64 m_billNo = 0;
    schemes::GuangzhouSettlement m_batch;
};

// A public-medical (fee class 7) settlement refunded in the exchange-database installation enters
// the cost list inside the refund's save: `entry` names the refunded settlement, and the entry
// names `newSettlementNo` when the patient's total changed (both totals read only when the
// refunded settlement has an invoice row), else -1. False with the procedure's messages.
bool enterPublicMedicalRefund(db::Connection& his, common::PublicMedicalCostEntry entry, qint64 newSettlementNo,
                              QString& message, QString& detail);

} // namespace his::refunds
