#pragma once

#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"
#include "platform/db/Value.h"
#include "session/Operator.h"

#include <QString>
#include <functional>
#include <optional>

namespace his::db {
class Connection;
}

// The item reversal window's rules: the charged prescriptions and medical-technology orders of a
// period, their reversal into reversal rows, the undo of a reversal, the second person who
// checks both, and the queries of the reversal slip and the lost-slip declaration.
namespace his::refunds {

// The search panel as the window hands it over; "-1" is "all" for department and branch.
struct ReversalFilter {
    QString fromDate, toDate;   // "yyyyMMdd"
    QString registrationNo, cardNo, prescriptionNo, name;
    QString department = QStringLiteral("-1"), branch = QStringLiteral("-1");
    bool reversedOrders = false;   // CBCXYD
};

// What the reversal borrows from its window.
class ReversalHooks {
public:
    virtual ~ReversalHooks() = default;
    // The second-person check dialog: true when it closed with OK.
    virtual bool verifyReversalUser() = 0;
    // The quantity dialog: the typed text, nothing on Cancel.
    virtual std::optional<QString> quantity(const QString& caption, const QString& proposed) = 0;
    // The error form (empty detail).
    virtual void showForm(const QString& caption, const QString& message) = 0;
    virtual void printSlip(const QString& registrationNo, const QString& number) = 0;
};

// The checker of a reversal or undo: an employee by badge who passes the password check, holds
// module 4XMCY and is not the operator himself. `verify` is the login check of the system
// (above 0 the employee's number). Empty on success (`employeeId` then set), else the error box.
QString CheckReversalUser(db::Connection& db, const QString& systemCode, qint64 operatorId, const QString& badge,
                          const QString& password, const std::function<int(const QString&, const QString&)>& verify,
                          qint64& employeeId, QString& employeeName);

// A reversal row: its quantity or amount below 0 (drawn red, the only rows undone or printed).
bool IsReversalRow(const db::Row& row);

enum class ReversalOutcome { Stopped, Failed, Done };

class ItemReversal {
public:
    ItemReversal(db::Connection& db, Ask& ask, session::Operator op, QString systemCode);

    ReversalFilter filter;
    // The executed-item lock: the operator holds 4YJCX0 and is not of staff kind 5.
    bool executedLock = false;
    void LoadExecutedItemLock();

    db::ResultSet LoadPendingItems();
    db::ResultSet LoadReversedItems();
    // The lines under a row (prescription or item detail).
    db::ResultSet detail(const db::Row& row);

    // "冲销(&A)" on a pending row.
    ReversalOutcome reverse(const db::Row& row, ReversalHooks& hooks);
    // "撤消(&C)" on a reversal row.
    ReversalOutcome undo(const db::Row& row, ReversalHooks& hooks);

    // The reversal slip's detail query of one reversal; the selected reversal rows' query.
    struct Query {
        QString sql;
        db::Params params;
    };
    Query slipQuery(const QString& registrationNo, const QString& number);
    // Numbers of the rows to print (only reversal rows, amount below 0); nothing when none.
    std::optional<Query> selectedSlipQuery(const std::vector<db::Row>& rows);
    // The lost execution slips of the selected rows.
    std::optional<Query> declarationQuery(const std::vector<db::Row>& rows);

private:
    QString listSql(const QString& fixed, db::Params& params) const;
    bool checker(ReversalHooks& hooks);
    ReversalOutcome reversePrescription(const db::Row& row, ReversalHooks& hooks);
    ReversalOutcome reverseItem(const db::Row& row, ReversalHooks& hooks);
    std::pair<QString, QString> period() const;

    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_op;
    QString m_systemCode;
};

} // namespace his::refunds
