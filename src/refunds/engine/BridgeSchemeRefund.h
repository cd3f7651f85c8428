#pragma once

#include "platform/core/Ask.h"
#include "platform/db/Value.h"
#include "session/Operator.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace his::db {
class Connection;
}

// The refund of a settlement made through a scheme's bridge (Panyu employees, Panyu residents,
// railway): the scheme cancels the whole settlement before the refund writes anything, and that
// accepted cancellation is marked on the scheme's record ('2') in a save of its own, so a refund
// that then fails keeps it and its retry sends nothing to the scheme again. The refund's own save
// adds the negated copy and marks the record reversed ('-1').
namespace his::refunds {

enum class BridgeScheme { None, Employee, Resident, Railway };

// The bridge scheme of the visit's fee class name, when its switch is on.
BridgeScheme bridgeSchemeOf(const QString& feeClassName);
// What refuses a partial refund of the scheme's settlement.
QString partialRefundRefusal(BridgeScheme scheme);

class BridgeSchemeRefund {
public:
    BridgeSchemeRefund(db::Connection& db, Ask& ask, session::Operator op, BridgeScheme scheme);

    // Before the refund's save: false after its message (nothing written, the refund stops).
    bool reverse(qint64 patientId, qint64 settlementNo);
    // The scheme has cancelled the settlement (now or at an earlier try): a refund that fails
    // from here on leaves the cancellation standing.
    bool cancelledAtScheme() const { return m_cancelled; }
    // What the scheme's own bookkeeping refused inside the refund's save.
    struct Refusal {
        QString message, detail;
    };
    // Inside the refund's save: the negated copy and '-1', and for a special-outpatient
    // settlement its refunded-items row; a database error propagates.
    std::optional<Refusal> writeReversal(const QString& date, const QString& time);
    // "记录撤消…信息时发生错误:" of the scheme.
    QString recordErrorText() const;

private:
    struct Record {
        qint64 patientId = 0;
        qint64 settlementNo = 0;
        QString examKind;
        QString visitNo, businessNo, visitClass, serial, type, person;
    };
    bool callScheme(const Record& r);
    static QStringList cancelSettleParams(const Record& r, int names);
    void markCancelled(const Record& r);
    db::Params keyParams(const Record& r) const;

    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_op;
    BridgeScheme m_scheme;
    std::optional<Record> m_record;
    bool m_cancelled = false;
};

} // namespace his::refunds
