#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Value.h"

namespace his::tables {

// SF_FYMX00: the lines of a fee bill.
struct FeeLines {
    // One line as written: item, texts, unit price, quantity, the amount and its parts (cash, account,
    // other payer, wholly self-paid), the self-pay ratio, the ordering and executing department and
    // doctor, and the priced flag. A value left empty is stored as NULL.
    struct New {
        db::Value item{}, name{}, spec{}, unit{}, unitPrice{}, quantity{};
        db::Value total{}, cash{}, account{}, other{}, wholeSelf{}, ratio{};
        db::Value orderingDept{}, orderingDoctor{}, execDept{}, execDoctor{}, priced{};
    };
    // One unit of a fee at its price, paid wholly in cash (a card's or a registration's fee).
    static New cashFee(const db::Value& item, const db::Value& name, Money amount)
    {
        return {.item = item, .name = name, .unitPrice = amount, .quantity = 1, .total = amount, .cash = amount,
                .account = 0, .other = 0, .ratio = 1};
    }
    // Writes the line under the bill with the next line id, stamped with the given date and time.
    static void insert(db::Connection& db, qint64 billNo, const New& line, const QString& date, const QString& time);
    // The same, of an item of the catalogue (BM_YYSFXM): false, and nothing written, when it has no such item.
    static bool insertOfCatalogueItem(db::Connection& db, qint64 billNo, const New& line, const QString& date,
                                      const QString& time);
};

} // namespace his::tables
