#pragma once

#include "IncomeLines.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace his::tables {

// The outpatient income of closed days (before the server's today), summed once per day into
// SF_SRRHZ0 by the keys the department income summary groups by, into SF_SRRHZ1 by those of the
// day sheet (settled bills only) and into SF_SRRHZ2/3 by those of the department income by item
// (and into DoctorDays', RecheckDays', SettlementDays' and WorkloadDays' tables);
// SF_SRRHZT lists the days held. Only this class writes these tables. A summed day stays right
// because every save that adds or changes a fee line, or a bill's account class, drops the days
// of that bill (forgetBill), a save that settles bills or changes how they were paid drops the
// days of its settlement (forgetSettlement), and the day is read from its lines until it is
// summed again. On PostgreSQL the summing locks
// SF_SRRHZT against those drops, so a save that changes a day while it is summed waits for it
// (or it for the save) and the sum never misses the change.
struct IncomeDays {
    // Drops every summed day that holds a line of the bill. Call it in the save, after the write.
    // A dropped day's rows stay until the day is summed again and are never read meanwhile.
    static void forgetBill(db::Connection& db, qint64 bill);
    // Drops the summed day ("yyyyMMdd") a new line is stamped with.
    static void forgetDay(db::Connection& db, const QString& day);
    // Drops every summed day that holds a line of a bill the settlement settled. Call it in the
    // save that settles bills or changes the settlement's insurer registration, after the write.
    static void forgetSettlement(db::Connection& db, qint64 settlement);
    // Sums `day` ("yyyyMMdd") when it is closed and not summed yet; true when it did.
    static bool summarise(db::Connection& db, const QString& day);
    // Sums the first run of consecutive whole closed days of the period not summed yet, at most
    // `most` of them, their lines read once (RunLines); the days summed, in order (none
    // when every such day is summed).
    static QStringList summariseRun(db::Connection& db, const HandIns::Period& p, int most);
    // The summed days among the period's whole days, in order.
    static QStringList summedDays(db::Connection& db, const HandIns::Period& p);
    // How many of the period's whole closed days are not summed.
    static int unsummedDays(db::Connection& db, const HandIns::Period& p);
    // Whether lines chosen by `f` can be read from the sums (charge time, executing department,
    // no filter on a key the sums do not keep).
    static bool covers(const IncomeLines::Filter& f);

    // The period cut into runs of consecutive days: those in `summed` and the rest (each keeping
    // the period's own times on its first and last day).
    struct Runs {
        std::vector<HandIns::Period> summed, live;
    };
    static Runs runs(const HandIns::Period& p, const QStringList& summed);

    // Over SF_SRRHZ0 as `s`: the sum of a kind, the department, and the filter's conditions on
    // the summed rows of the days of `run`.
    static QString amount(IncomeLines::FeeKind kind);
    static QString department() { return QStringLiteral("s.ZXKS00"); }
    static Fragment where(const IncomeLines::Filter& f, const HandIns::Period& run, const QString& tag);
    // The days of `run` over `s`.CZRQ00, for any of the summed tables.
    static Fragment days(const HandIns::Period& run, const QString& tag);

    // Reads a statistic whose whole closed days come from their sums when `covered`: `query`
    // builds it from the summed days (none when not covered). A day dropped by a save between
    // reading which days are summed and reading the sums is read again from its lines.
    static db::ResultSet read(db::Connection& db, const HandIns::Period& p, bool covered,
                              const std::function<Fragment(const QStringList& summed)>& query);
    // Runs `step` with the summed days of the period (none when not covered; `again` on a second
    // try) until no day it was given was dropped meanwhile; the third try takes no summed day.
    static void attempt(db::Connection& db, const HandIns::Period& p, bool covered,
                        const std::function<void(const QStringList& summed, bool again)>& step);
    // The parts of a statistic, one after another (UNION ALL).
    static Fragment unionAll(const std::vector<Fragment>& parts);

    // The period's runs as one derived table: `summedRun` and `liveRun` give the SELECT of run i,
    // binding the values of the fragments they use through `take`; `none` is a SELECT of no row,
    // for a period that ends before it starts.
    using Take = std::function<QString(const Fragment&)>;
    using RunSelect = std::function<QString(const HandIns::Period& run, size_t i, const Take& take)>;
    static Fragment overRuns(const HandIns::Period& p, const QStringList& summed, const RunSelect& summedRun, const RunSelect& liveRun,
                             const QString& none);
    // The same over runs already cut (such as summed runs with some days read another way).
    static Fragment overRuns(const Runs& cut, const RunSelect& summedRun, const RunSelect& liveRun, const QString& none);
};

} // namespace his::tables
