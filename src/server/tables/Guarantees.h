#pragma once

#include "Fragment.h"
#include "platform/db/Connection.h"

#include <optional>
#include <vector>

namespace his::tables {

// SF_BRDB00: the guarantees ("1") and allowed arrears ("2") granted on a patient's account. A
// valid row ('Y') counts towards the account's arrears allowed until it is cancelled or its end
// date passes; the account's owner (Accounts) writes these rows under the account's row lock, so
// the sum it keeps in YXQFJE never disagrees with them.
struct Guarantees {
    static constexpr QLatin1String Table{"SF_BRDB00"};

    struct Grant {
        qint64 approverId = 0, classId = 0, patientId = 0;
        Money amount;
        qint64 operatorId = 0;
        QString operatorName, kind, remark, endDate, endTime;
    };
    struct Row {
        qint64 id = 0, patientId = 0, classId = 0;
        Money amount;
        QString kind, valid;
    };

    static std::optional<Row> find(db::Connection& db, qint64 id);
    // The valid rows of one account.
    static Fragment validOn(qint64 patientId, qint64 classId);
    static Money validSum(db::Connection& db, qint64 patientId, qint64 classId);
    // The new row's id; the caller holds the account's lock.
    static qint64 insert(db::Connection& db, const Grant& grant, const QString& date, const QString& time);
    // The row made invalid when it is still valid; false when it was not (cancelled or expired
    // already, also by another station).
    static bool cancel(db::Connection& db, qint64 id, qint64 operatorId, const QString& operatorName, const QString& date,
                       const QString& time);
    // The valid rows ending before `today`, by account; one of them made invalid when still valid.
    static std::vector<Row> expiring(db::Connection& db, const QString& today);
    static bool expire(db::Connection& db, qint64 id);
};

} // namespace his::tables
