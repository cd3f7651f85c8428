#include "IncomeDays.h"

#include "DoctorDays.h"
#include "RecheckDays.h"
#include "RecheckMonths.h"
#include "RunLines.h"
#include "SettlementDays.h"
#include "WorkloadDays.h"

#include <QDate>

#include <algorithm>

namespace his::tables {

namespace {

const QString DayFormat = QStringLiteral("yyyyMMdd");

QDate dayOf(const QString& text) { return QDate::fromString(text, DayFormat); }

// The first and the last whole day of the period that is closed; an invalid pair when none.
std::pair<QDate, QDate> wholeClosedDays(db::Connection& db, const HandIns::Period& p)
{
    QDate first = dayOf(p.fromDate), last = dayOf(p.toDate);
    if (!first.isValid() || !last.isValid())
        return {};
    if (p.fromTime > QLatin1String("00:00:00"))
        first = first.addDays(1);
    if (p.toTime < QLatin1String("23:59:59"))
        last = last.addDays(-1);
    last = std::min(last, db.serverNow().date().addDays(-1));
    return first <= last ? std::pair{first, last} : std::pair<QDate, QDate>{};
}

// Drops the summed days among `days` ("yyyyMMdd") and the recheck's months that hold them. Each
// day once a save: the first drop holds off a summing until the save ends (PostgreSQL's lock on
// SF_SRRHZT, SQLite's write lock), so the day cannot be summed again meanwhile. A day that was not
// listed has no summed month either: a month is summed only while every day of it is listed.
QString forgotten(const QString& day) { return QStringLiteral("IncomeDays.forget ") + day; }

void forgetDays(db::Connection& db, const QStringList& days)
{
    QStringList distinct = days;
    distinct.removeDuplicates();
    for (const QString& day : distinct) {
        if (day.isEmpty() || !db.firstInSave(forgotten(day)))
            continue;
        if (db.exec(QStringLiteral("DELETE FROM SF_SRRHZT WHERE CZRQ00 = :rq"), {{QStringLiteral("rq"), day}}) > 0)
            RecheckMonths::forget(db, day);
    }
}

QStringList daysOf(db::Connection& db, const QString& sql, const db::Params& params)
{
    QStringList out;
    for (const db::Row& r : db.query(sql, params))
        out << r.str(u"CZRQ00").trimmed();
    return out;
}

} // namespace

// Each a probe of an index by the bill or the settlement (the reversals' through the index of
// reversals alone): one statement joining them let a planner scan the month's settlements.
void IncomeDays::forgetBill(db::Connection& db, qint64 bill)
{
    const db::Params b{{QStringLiteral("djh"), bill}};
    QStringList days = daysOf(db, QStringLiteral("SELECT CZRQ00 FROM SF_FYMX00 WHERE DJH000 = :djh"), b);
    if (const qint64 settlement = db.queryValue(QStringLiteral("SELECT JZDH00 FROM SF_BRFY00 WHERE DJH000 = :djh"), b).toInt())
        days += daysOf(db, SettlementDays::daysOfSettlement(), {{QStringLiteral("jz"), settlement}});
    forgetDays(db, days);
}

void IncomeDays::forgetSettlement(db::Connection& db, qint64 settlement)
{
    const db::Params s{{QStringLiteral("jz"), settlement}};
    forgetDays(db, daysOf(db, QStringLiteral("SELECT DISTINCT m.CZRQ00 AS CZRQ00 FROM SF_BRFY00 b JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 "
                                             "WHERE b.JZDH00 = :jz"),
                          s) +
                       daysOf(db, SettlementDays::daysOfSettlement(), s));
}

void IncomeDays::forgetDay(db::Connection& db, const QString& day)
{
    forgetDays(db, {day});
}

namespace {

void sumRun(db::Connection& db, const QString& from, const QString& to)
{
    // The run's lines are read once, grouped into RunLines' table; each sum table is one
    // statement over that, grouped by day.
    const db::Params days{{QStringLiteral("ra"), from}, {QStringLiteral("rb"), to}};
    const RunLines::Keys keysOfRun = RunLines::group(db, from, to);
    for (const char* table : {"SF_SRRHZ0", "SF_SRRHZ1", "SF_SRRHZ2", "SF_SRRHZ3"})
        db.exec(QStringLiteral("DELETE FROM %1 WHERE CZRQ00 >= :ra AND CZRQ00 <= :rb").arg(QLatin1String(table)), days);
    // The lines with their bill, as IncomeLines::from() joins them.
    const QString billed = RunLines::withItems() + QStringLiteral(" WHERE w.DJBZ00 = '1'");
    const QString keys = QStringLiteral("w.CZRQ00, COALESCE(w.JFLBID, 0), COALESCE(w.ZXKS00, 0), it.MZFPID, hs.BH0000");
    db.exec(QStringLiteral("INSERT INTO SF_SRRHZ0 (CZRQ00, JFLBID, ZXKS00, MZFPID, HSBH00, HJJE00, ZFJE00, JZJE00, JMJE00) SELECT ") + keys +
            QStringLiteral(", SUM(COALESCE(w.HJJE00, 0)), SUM(COALESCE(w.ZFJE00, 0)), SUM(w.JZJE00), SUM(COALESCE(w.JMJE00, 0)) FROM ") + billed +
            QStringLiteral(" GROUP BY ") + keys);
    // The day sheet's: the settled bills' lines by item, fee class and how the bill was paid.
    const QString settledKeys = QStringLiteral("w.CZRQ00, it.MZFPID, hs.BH0000, w.BRFB00, w.JSLB00, w.YJJBZ0");
    db.exec(QStringLiteral("INSERT INTO SF_SRRHZ1 (CZRQ00, MZFPID, HSBH00, BRFB00, JSLB00, YJJBZ0, HJJE00, JMJE00) SELECT ") + settledKeys +
            QStringLiteral(", SUM(COALESCE(w.HJJE00, 0)), SUM(COALESCE(w.JMJE00, 0)) FROM ") + billed +
            QStringLiteral(" AND w.JSBZ00 = 1 GROUP BY ") + settledKeys);
    // The department income by item's: by ordering department and item, and its visits.
    const QString deptKeys = QStringLiteral("w.CZRQ00, COALESCE(w.KDKS00, 0), it.MZFPID, hs.BH0000");
    db.exec(QStringLiteral("INSERT INTO SF_SRRHZ2 (CZRQ00, KDKS00, MZFPID, HSBH00, HJJE00) SELECT ") + deptKeys +
            QStringLiteral(", SUM(COALESCE(w.HJJE00, 0)) FROM ") + billed + QStringLiteral(" GROUP BY ") + deptKeys);
    // The visits apart, from the run's bills by day and ordering department: kept in the
    // grouping, they would split it into nearly a row per line.
    db.exec(QStringLiteral("INSERT INTO SF_SRRHZ3 (CZRQ00, KDKS00, MZID00) SELECT DISTINCT t.CZRQ00, t.KDKS00, b.MZID00 FROM ") +
                RunLines::billDays() + QStringLiteral(" t JOIN SF_BRFY00 b ON b.DJH000 = t.DJH000 WHERE ") + keysOfRun.bills.sql +
                QStringLiteral(" AND b.MZID00 IS NOT NULL"),
            keysOfRun.bills.params);
    DoctorDays::summarise(db, from, to);
    RecheckDays::summarise(db, from, to);
    SettlementDays::summarise(db, from, to);
    WorkloadDays::summarise(db, from, to);
    RunLines::drop(db);
}

} // namespace

bool IncomeDays::summarise(db::Connection& db, const QString& day)
{
    const QDate d = dayOf(day);
    if (!d.isValid() || d >= db.serverNow().date())
        return false;
    return !summariseRun(db, {day, QStringLiteral("00:00:00"), day, QStringLiteral("23:59:59")}, 1).isEmpty();
}

QStringList IncomeDays::summariseRun(db::Connection& db, const HandIns::Period& p, int most)
{
    if (most < 1)
        return {};
    if (db.dialect().isPostgres()) {
        db.execDdl(QStringLiteral("LOCK TABLE SF_SRRHZT IN SHARE ROW EXCLUSIVE MODE"));
        // A run groups a week's lines into far fewer rows than the planner expects (it takes them
        // for as many groups as lines): with less work memory it sorted them instead of hashing.
        db.execDdl(QStringLiteral("SET LOCAL work_mem = '256MB'"));
        // Costed as big statements, the run's groupings would be compiled just in time first: on a
        // busy server the compiling took longer than the groupings themselves.
        db.execDdl(QStringLiteral("SET LOCAL jit = off"));
    }
    // Read under the lock: a day another station summed meanwhile is passed over.
    const auto [first, last] = wholeClosedDays(db, p);
    if (!first.isValid())
        return {};
    const QStringList held = summedDays(db, p);
    QDate from = first;
    while (from <= last && held.contains(from.toString(DayFormat)))
        from = from.addDays(1);
    if (from > last)
        return {};
    QDate to = from;
    while (to < last && from.daysTo(to) + 1 < most && !held.contains(to.addDays(1).toString(DayFormat)))
        to = to.addDays(1);
    const QString a = from.toString(DayFormat), z = to.toString(DayFormat);
    sumRun(db, a, z);
    QStringList days;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        days << d.toString(DayFormat);
        db.exec(QStringLiteral("INSERT INTO SF_SRRHZT (CZRQ00) VALUES (:rq)"), {{QStringLiteral("rq"), days.last()}});
        // Listed again: a later change of the day in this save must drop it again.
        db.againInSave(forgotten(days.last()));
    }
    for (QDate m(from.year(), from.month(), 1); m <= to; m = m.addMonths(1))
        RecheckMonths::summariseIfWhole(db, std::min(m.addMonths(1).addDays(-1), to).toString(DayFormat));
    return days;
}

QStringList IncomeDays::summedDays(db::Connection& db, const HandIns::Period& p)
{
    const auto [first, last] = wholeClosedDays(db, p);
    QStringList out;
    if (!first.isValid())
        return out;
    for (const db::Row& r : db.query(QStringLiteral("SELECT CZRQ00 FROM SF_SRRHZT WHERE CZRQ00 >= :a AND CZRQ00 <= :b ORDER BY CZRQ00"),
                                     {{QStringLiteral("a"), first.toString(DayFormat)}, {QStringLiteral("b"), last.toString(DayFormat)}}))
        out << r.str(u"CZRQ00").trimmed();
    return out;
}

int IncomeDays::unsummedDays(db::Connection& db, const HandIns::Period& p)
{
    const auto [first, last] = wholeClosedDays(db, p);
    if (!first.isValid())
        return 0;
    const qint64 held = db.queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_SRRHZT WHERE CZRQ00 >= :a AND CZRQ00 <= :b"),
                                      {{QStringLiteral("a"), first.toString(DayFormat)}, {QStringLiteral("b"), last.toString(DayFormat)}})
                            .toInt();
    return int(first.daysTo(last) + 1 - held);
}

bool IncomeDays::covers(const IncomeLines::Filter& f)
{
    return !f.bySettlement && f.basis == IncomeLines::DeptBasis::Executing && !f.feeClass && f.feeClassName.isEmpty()
           && f.patientClass.isEmpty() && f.cashierName.isEmpty() && !f.drugsLeftOut && !f.specialty;
}

IncomeDays::Runs IncomeDays::runs(const HandIns::Period& p, const QStringList& summed)
{
    Runs out;
    const QDate first = dayOf(p.fromDate), last = dayOf(p.toDate);
    if (!first.isValid() || !last.isValid())
        return out;
    for (QDate d = first; d <= last;) {
        const bool isSummed = summed.contains(d.toString(DayFormat));
        QDate end = d;
        while (end < last && summed.contains(end.addDays(1).toString(DayFormat)) == isSummed)
            end = end.addDays(1);
        HandIns::Period run{d.toString(DayFormat), QStringLiteral("00:00:00"), end.toString(DayFormat), QStringLiteral("23:59:59")};
        if (d == first)
            run.fromTime = p.fromTime;
        if (end == last)
            run.toTime = p.toTime;
        (isSummed ? out.summed : out.live).push_back(run);
        d = end.addDays(1);
    }
    return out;
}

QString IncomeDays::amount(IncomeLines::FeeKind kind)
{
    switch (kind) {
    case IncomeLines::FeeKind::SelfPaid:
        return QStringLiteral("s.ZFJE00");
    case IncomeLines::FeeKind::Charged:
        return QStringLiteral("s.JZJE00");
    case IncomeLines::FeeKind::Reduced:
        return QStringLiteral("s.JMJE00");
    case IncomeLines::FeeKind::All:
        break;
    }
    return QStringLiteral("s.HJJE00");
}

Fragment IncomeDays::days(const HandIns::Period& run, const QString& tag)
{
    return {QStringLiteral("s.CZRQ00 >= :") + tag + QStringLiteral("_a AND s.CZRQ00 <= :") + tag + QStringLiteral("_b"),
            {{tag + QStringLiteral("_a"), run.fromDate}, {tag + QStringLiteral("_b"), run.toDate}}};
}

Fragment IncomeDays::where(const IncomeLines::Filter& f, const HandIns::Period& run, const QString& tag)
{
    return days(run, tag) && IncomeLines::keys(f, QStringLiteral("s.JFLBID"), department(), tag);
}

db::ResultSet IncomeDays::read(db::Connection& db, const HandIns::Period& p, bool covered,
                               const std::function<Fragment(const QStringList& summed)>& query)
{
    db::ResultSet found;
    attempt(db, p, covered, [&](const QStringList& summed, bool) {
        const Fragment q = query(summed);
        found = db.query(q.sql, q.params);
    });
    return found;
}

void IncomeDays::attempt(db::Connection& db, const HandIns::Period& p, bool covered,
                         const std::function<void(const QStringList& summed, bool again)>& step)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QStringList summed = attempt < 2 && covered ? summedDays(db, p) : QStringList();
        step(summed, attempt > 0);
        const QStringList still = summedDays(db, p);
        if (std::all_of(summed.begin(), summed.end(), [&](const QString& d) { return still.contains(d); }))
            break;
    }
}

Fragment IncomeDays::unionAll(const std::vector<Fragment>& parts)
{
    Fragment all;
    for (size_t i = 0; i < parts.size(); ++i) {
        all.sql += (i ? QStringLiteral(" UNION ALL ") : QString()) + parts[i].sql;
        all.params.insert(all.params.end(), parts[i].params.begin(), parts[i].params.end());
    }
    return all;
}

Fragment IncomeDays::overRuns(const HandIns::Period& p, const QStringList& summed, const RunSelect& summedRun, const RunSelect& liveRun,
                              const QString& none)
{
    return overRuns(runs(p, summed), summedRun, liveRun, none);
}

Fragment IncomeDays::overRuns(const Runs& cut, const RunSelect& summedRun, const RunSelect& liveRun, const QString& none)
{
    Fragment out;
    const Take take = [&out](const Fragment& f) {
        out.params.insert(out.params.end(), f.params.begin(), f.params.end());
        return f.sql;
    };
    QStringList parts;
    for (size_t i = 0; i < cut.summed.size(); ++i)
        parts << summedRun(cut.summed[i], i, take);
    for (size_t i = 0; i < cut.live.size(); ++i)
        parts << liveRun(cut.live[i], i, take);
    if (parts.isEmpty())
        parts << none;
    out.sql = u'(' + parts.join(QStringLiteral(" UNION ALL ")) + u')';
    return out;
}

} // namespace his::tables
