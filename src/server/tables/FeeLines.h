#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Value.h"

#include <optional>
#include <vector>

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
    // The same for lines of items of the catalogue (BM_YYSFXM), in their order: the items looked up
    // in one statement. The item of the first line the catalogue lacks, and nothing written, when
    // there is one.
    static std::optional<qint64> insertOfCatalogueItems(db::Connection& db, qint64 billNo, const std::vector<New>& lines,
                                                        const QString& date, const QString& time);
    // An insurer settled the settlement's bills and left the patient `selfPaid` of them: the open
    // lines' self-paid parts (ZFJE00) are cut to that in proportion, to the fen, and what each
    // gives up goes to its payer's part (JZJE00), so the lines and their bills say what the
    // settlement says; a line's wholly self-paid part never stays above its self-paid part.
    // Nothing changes when the lines hold no more self-paid money than that.
    static void leaveSelfPaid(db::Connection& db, qint64 settlement, Money selfPaid);
    // A WITH clause naming the days that have lines, FYRQ(RQ), from the day bound to `from` (the
    // first day of all when empty) until the first day not before the one bound to `to` (a NULL
    // row may end it): one probe of the index by day each, so a few items' lines of many days are
    // read by (day, item) instead of by scanning the days' lines.
    static QString days(const QString& from, const QString& to);
};

} // namespace his::tables
