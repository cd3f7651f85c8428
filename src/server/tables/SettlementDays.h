#pragma once

#include "IncomeDays.h"

namespace his::tables {

// What the insured settlement report takes from each insured settlement's lines and items, kept
// for the settlements of closed days (by settlement date) in SF_JSRHZ0: the registration
// department (the one that ordered the first fee line of its bills), the drug fee (invoice items
// named with "药") and the amounts of the invoice items 1 to 29, a reversal's from the settlement
// it reverses, negated. Only this class writes the table, from IncomeDays::summarise, so it holds
// exactly the days SF_SRRHZT lists; a save that changes a settled bill's lines or a settlement
// drops the settlement's day (and its reversals' days) with the line days, through IncomeDays.
struct SettlementDays {
    static constexpr int Items = 29;

    // Writes the figures of the settlements of the days `from` to `to` ("yyyyMMdd"), replacing what
    // the table held for them. Called only by IncomeDays' summing, in its save.
    static void summarise(db::Connection& db, const QString& from, const QString& to);
    // The days (CZRQ00) of settlement :jz and of its reversals, which IncomeDays drops with the
    // line days of its bills.
    static QString daysOfSettlement();

    // A settlement of SF_JZB000 `s` that is insured (its insurance type set, not '0').
    static QString insured();
    // Whether settlement `alias` of SF_JZB000 reverses the one it names (CXJZDH): negative, or
    // exactly its negation. The re-settlement of what a partial refund left names the refunded
    // settlement too, but is a settlement of its own with its own bills and items.
    static QString reversal(const QString& alias);
    // The settlement whose bills and items `alias` carries (the reversed one for a reversal), and
    // its sign (-1 on a reversal).
    static QString source(const QString& alias);
    static QString sign(const QString& alias);
    // The figures of the settlements of the table expression `settlements` (columns JZDH00, SRC the
    // settlement whose bills and items it carries, SIGN -1 on a reversal): columns JZDH00, KDKS00
    // (0 when none), YPJE00 and XM01 to XM29 (NULL where it has no such item). Those of a summed
    // day are read from their sums, the others from their lines and items; one statement, so a
    // day dropped while it runs is read from its lines.
    static QString figures(const QString& settlements);
};

} // namespace his::tables
