#pragma once

#include "platform/db/ResultSet.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace his::db {
class Connection;
}

namespace his::receipts {

// Receipt requisitions (PJ_SLB000 with one line in PJ_SLMXB0): a cashier asks his hospital's
// store for receipt stock of an overprint type of this system, in one of the type's units.
class Requisitions {
public:
    Requisitions(db::Connection& db, qint64 operatorId, QString hospitalId)
        : m_db(db), m_operator(operatorId), m_hospital(std::move(hospitalId)) {}

    // Overprint types whose system codes contain "4", in the database's order.
    QStringList typeNames();
    // The type's stock unit, measuring unit and minimum unit, in this order.
    QStringList unitsOf(const QString& typeName);
    // The number of single receipts of a quantity in a unit of the type.
    static qint64 receiptCount(qint64 quantity, const QString& unit, const QString& measuringUnit, qint64 perMeasuringUnit,
                               const QString& stockUnit, qint64 perStockUnit);
    // The operator's own requisitions (requester kind "0"), newest first: SLPJID, PLMC00, SL0000,
    // DW0000, SLRQ00, SLSJ00, SQZT01, ZWXM00, SLZY00, YYJC00.
    db::ResultSet list();

    // One requisition, header and line in one save. Refused (its message, nothing written) for
    // a quantity that is not above 0 or a type that is not offered.
    struct Outcome {
        bool ok = false;
        QString message;
        qint64 number = 0;
    };
    Outcome add(const QString& typeName, const QString& quantity, const QString& unit);
    // Withdraws the operator's requisition, header and lines in one save; only one still
    // requested ("0") may be withdrawn.
    Outcome withdraw(qint64 number);

private:
    db::Connection& m_db;
    qint64 m_operator;
    QString m_hospital;
};

// The start-up check: the operator's books in use of the overprint types of this system at the
// login department's hospital, with their current numbers.
struct BookToCheck {
    QString typeName;
    QString current;
};
std::vector<BookToCheck> booksToCheck(db::Connection& db, qint64 operatorId, const QString& hospitalId);
// Whether the check is due: the operator holds a book in use of such a type (any hospital).
bool currentReceiptCheckDue(db::Connection& db, qint64 operatorId);
// The first row, from the top, whose typed number differs from the book's (exact text).
std::optional<int> firstMismatch(const std::vector<BookToCheck>& books, const QStringList& typed);

} // namespace his::receipts
