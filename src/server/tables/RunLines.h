#pragma once

#include "Fragment.h"

namespace his::tables {

// The fee lines of a run of closed days grouped once, with their bill and its settlement, at the
// finest grain any day sum needs, into a work table of the summing's save: each day sum is then a
// small grouping of it instead of another read of the month's lines. Columns: the line's CZRQ00,
// XMBH00, XMMC00, XMDW00, XMDJ00, KDKS00, KDYS00, ZXKS00, ZXYS00 as they are; JMBZ00 the
// reduction flag ('1' or '2', else '0'); DJBZ00 '1' when the line's bill row exists, '0' when not
// (its bill columns then NULL); the bill's JFLBID and BRFB00; JSBZ00 1 when the bill is
// settled and its settlement row exists, with how it was paid (JSLB00, YJJBZ0 as
// IncomeLines::settledBy and paidFromAccount give them); and the sums HJJE00, ZFJE00, JMJE00,
// XMSL00 (NULL where every line's is), JZJE00 (the account and other-payer parts, never NULL) and
// SRJE00 (the recheck's amount: the line's, or its income where the amount is 0).
struct RunLines {
    // The work table's name, unqualified.
    static QString table();
    // The work table as `w` with each row's item (`it`, BM_YYSFXM) and accounting item (`hs`,
    // BM_YYHSXMMX), for a FROM clause.
    static QString withItems();
    // The second work table: the run's bills (DJH000) by the day (CZRQ00) and ordering department
    // (KDKS00, 0 when none) of their lines.
    static QString billDays();
    // The stretch of bill numbers the run's lines carry (over `b`), and of settlement numbers those
    // bills carry (over `j`): a join of the bills or settlements within it reads no other month's.
    struct Keys {
        Fragment bills, settlements;
    };
    // Fills the work tables with the lines of the days `from` to `to` ("yyyyMMdd"), each read once.
    // Inside the save.
    static Keys group(db::Connection& db, const QString& from, const QString& to);
    // Drops the work tables.
    static void drop(db::Connection& db);
    // The recheck's amount of a fee line `m`: its amount, or its income where the amount is 0.
    static QString recheckAmount();
};

} // namespace his::tables
