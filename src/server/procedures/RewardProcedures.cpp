/*
 * Four stored procedures are registered here, and they pass their work on through tables rather
 * than memory. The two statistic procedures turn their parameters into a RewardRun, check it, and
 * let rewardStatistic total the figures and store them in BM_YYSFTJ under a new batch number,
 * which goes back to the caller. The take-over needs that number to copy the batch's doctor rows
 * into a month of BM_GZJLTJ. The recount then fills in the totals the take-over leaves out and
 * builds the summary rows, so it has to run after it. Column names and the count rule come from
 * tables::Rewards throughout.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/DoctorDays.h"
#include "server/tables/Registrations.h"
#include "server/tables/Rewards.h"

#include <QDate>
#include <map>
#include <tuple>

// The outpatient doctors' workload rewards of a month: the statistic batches of what each doctor
// ordered per category and kind of day, the month's take-over into BM_GZJLTJ and its recount.
// Saturdays and Sundays are holidays; the categories and rates come from BM_GZJLXM.
namespace his::server {

using tables::Rewards;

namespace {

using db::ProcCall;

// Four figures per category, indexed by base / 10.
struct RewardFigures {
    // The second index runs normal amount, normal reward, holiday amount, holiday reward. An even
    // index is thus an amount and the odd one after it its reward, which the totals in
    // rewardStatistic rely on.
    Money v[9][4];
};

// Qt numbers Monday 1 to Sunday 7, so 20240302, a Saturday, gives 6 and counts as a holiday. Text
// that is no date counts as a normal day.
bool rewardHoliday(const QString& day)
{
    const QDate d = QDate::fromString(day, QStringLiteral("yyyyMMdd"));
    return d.isValid() && d.dayOfWeek() >= 6;
}

// Dates are yyyyMMdd text. In the class, department and branch "-1" means no restriction, and
// rewardFilters then adds no condition.
struct RewardRun {
    QString from, to, doctorClass, department, branch;
    int days = -1;   // -1 every day; 0 normal shifts; 1 holidays (their figures in the first pair)
};

// Appends to a statement whose WHERE has already begun, and which must join BM_YGBM00 as y and
// BM_BMBM00 as d, because the conditions name those aliases. The values are bound, and only the
// column name in dept is pasted into the text.
void rewardFilters(const RewardRun& run, const QString& doctor, const QString& dept, QString& sql, db::Params& p)
{
    if (run.doctorClass != u"-1") {
        // The stored class is folded to two values: '1' stays '1', and everything else, blank and
        // NULL included, becomes '0'. The take-over uses the same expression for YSLB00, so the
        // two must change together.
        sql += Utf8(" AND (CASE WHEN TRIM(COALESCE(y.YSPQLB, '')) = '1' THEN '1' ELSE '0' END) = :rcls");
        p.push_back({Utf8("rcls"), run.doctorClass});
    }
    if (run.department != u"-1") {
        sql += Utf8(" AND ") + dept + Utf8(" = :rdept");
        // A text that is no number would become 0 here; rewardPeriodValid refuses such a
        // department beforehand.
        p.push_back({Utf8("rdept"), run.department.toLongLong()});
    }
    if (run.branch != u"-1") {
        sql += Utf8(" AND TRIM(d.YYID00) = :rbranch");
        p.push_back({Utf8("rbranch"), run.branch});
    }
    Q_UNUSED(doctor);
}

// The day `text` ("yyyyMMdd"), or when no such day the last of its month ("20240231" the 29th).
QString lastDayUpTo(const QString& text)
{
    if (QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid())
        return text;
    const QDate first = QDate::fromString(text.left(6) + Utf8("01"), QStringLiteral("yyyyMMdd"));
    // Only a day part sorting after "28" is pulled back to the month's end; "20240200" is returned
    // unchanged.
    return first.isValid() && text.mid(6) > Utf8("28") ? first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd")) : text;
}

// Gathers the figures per department and doctor from two sources, the daily order sums for
// categories below 60 and the afternoon registrations for category 60, then writes doctor,
// department and grand total rows under one batch number. With no data at all the grand total row
// is still written and a valid number returned.
qint64 rewardStatistic(db::Connection& db, const RewardRun& run)
{
    std::map<std::pair<qint64, qint64>, RewardFigures> doctors;   // (department, doctor)
    // A holidays-only run puts its figures into the first pair, index 0. A run over every day puts
    // normal days at 0 and holidays at 2.
    const auto slot = [&](bool holiday) { return run.days == 1 ? 0 : (holiday ? 2 : 0); };
    // With days 0 only non-holidays pass, with days 1 only holidays, and with -1 both do.
    const auto counted = [&](bool holiday) { return run.days < 0 || (run.days == 1) == holiday; };
    {
        // The lines by day (closed days from their sums); a month's end given as its 31st reads
        // the month's last day.
        const auto query = [&](const tables::Fragment& days) {
            // The rate JLBL00 is part of the grouping, so each row carries one rate for its whole
            // sum. Categories from 60 up are left out because the afternoons below are counted
            // from registrations, not from ordered amounts.
            tables::Fragment q{Utf8("SELECT a.KDKS00, a.KDYS00, a.CZRQ00, m.LB0000, m.JLBL00, SUM(a.HJJE00) AS JE FROM ") + days.sql +
                                   Utf8(" a JOIN BM_GZJLXM m ON m.FPXMID = a.MZFPID AND m.LB0000 < 60 JOIN BM_YGBM00 y ON y.YGBH00 = a.KDYS00 "
                                        "JOIN BM_BMBM00 d ON d.BMBH00 = a.KDKS00 WHERE 1 = 1"),
                               days.params};
            rewardFilters(run, Utf8("a.KDYS00"), Utf8("a.KDKS00"), q.sql, q.params);
            q.sql += Utf8(" GROUP BY a.KDKS00, a.KDYS00, a.CZRQ00, m.LB0000, m.JLBL00");
            return q;
        };
        for (const db::Row& r : tables::DoctorDays::read(db, run.from, lastDayUpTo(run.to), Utf8("rw"), query)) {
            const bool holiday = rewardHoliday(r.str(u"CZRQ00"));
            if (!counted(holiday))
                continue;
            // Integer division folds a category into its tens: 42 lands in row 4 together with 40.
            const int cat = int(r.integer(u"LB0000")) / 10;
            if (cat < 0 || cat > 5)
                continue;
            const Money amount = r.money(u"JE");
            RewardFigures& f = doctors[{r.integer(u"KDKS00"), r.integer(u"KDYS00")}];
            f.v[cat][slot(holiday)] += amount;
            // The reward is rounded to two decimals per grouped row, before it is added. Grouping
            // the query differently could therefore shift the result by cents.
            f.v[cat][slot(holiday) + 1] += amount.timesRatio(r.money(u"JLBL00").units()).rounded(2);
        }
    }
    {
        // One flat sum is paid per afternoon; if several rows carry category 60, the highest
        // applies.
        const Money perAfternoon = db.queryValue(Utf8("SELECT MAX(JLJE00) FROM BM_GZJLXM WHERE LB0000 = 60")).toMoney();
        // Grouping by department, doctor and date yields one row per afternoon worked, however
        // many patients registered: thirty registrations after noon on one day still count once.
        // The same doctor in two departments that day counts once in each.
        QString sql = Utf8("SELECT r.GHKS00, r.JZYS00, r.GHRQ00 FROM SF_BRXXB0 r JOIN BM_YGBM00 y ON y.YGBH00 = r.JZYS00 "
                           "JOIN BM_BMBM00 d ON d.BMBH00 = r.GHKS00 WHERE r.GHRQ00 BETWEEN :rfrom AND :rto AND r.GHSJ00 >= '12:00:00' AND ")
                      + tables::Registrations::notCancelled(u"r");
        // The end date is bound as given, without lastDayUpTo. Compared as text, "20240231" sorts
        // after "20240229", so the whole month is covered.
        db::Params p = Binds({{"rfrom", run.from}, {"rto", run.to}});
        rewardFilters(run, Utf8("r.JZYS00"), Utf8("r.GHKS00"), sql, p);
        sql += Utf8(" GROUP BY r.GHKS00, r.JZYS00, r.GHRQ00");
        for (const db::Row& r : db.query(sql, p)) {
            const bool holiday = rewardHoliday(r.str(u"GHRQ00"));
            if (!counted(holiday))
                continue;
            // A doctor who had registrations but no ordered amounts gets an entry here for the
            // first time.
            RewardFigures& f = doctors[{r.integer(u"GHKS00"), r.integer(u"JZYS00")}];
            // The number of afternoons is kept as Money so that it fits the common grid: three
            // afternoons stand as 3.00. Such counts must stay out of the amount totals, which
            // isCount sees to in write.
            f.v[6][slot(holiday)] += Money::fromYuan(1);
            f.v[6][slot(holiday) + 1] += perAfternoon;
        }
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    // Writes one row of the batch. BMBH00 takes the doctor, SFXM200 the department and SFXM201 the
    // kind of row: 0 doctor, 1 department, 2 grand total. Names, placeholders and bindings grow
    // side by side and have to stay in step.
    const auto write = [&](qint64 doctor, qint64 dept, int kind, const RewardFigures& f) {
        QString names = Utf8("ID0000, BMBH00, SFXM200, SFXM201"), values = Utf8(":id, :bm, :dept, :kind");
        db::Params b = Binds({{"id", batch}, {"bm", doctor}, {"dept", dept}, {"kind", kind}});
        Money totals[6];
        for (int c = 0; c < 9; ++c)
            for (int k = 0; k < 4; ++k) {
                // Rows 7 and 8 receive nothing in the loops above, yet their columns are written
                // too.
                const QString col = Rewards::batchColumn(c * 10, k + 1);
                names += Utf8(", ") + col;
                values += Utf8(", :") + col;
                b.push_back({col, f.v[c][k]});
                // An odd k is a reward and always counts; an even k is an amount and is skipped
                // for count categories, so that afternoons are not added up as money.
                if (k % 2 == 1 || !Rewards::isCount(c * 10))
                    totals[k] += f.v[c][k];
            }
        // With amounts 100 and 40 and rewards 5 and 2, the first four totals are 100, 5, 40, 2,
        // these two become 140 and 7, and XMHJ00 gets 147.
        totals[4] = totals[0] + totals[2];
        totals[5] = totals[1] + totals[3];
        for (int t = 0; t < 6; ++t) {
            const QString col = Rewards::totalColumn(t + 1);
            names += Utf8(", ") + col;
            values += Utf8(", :") + col;
            b.push_back({col, totals[t]});
        }
        names += Utf8(", XMHJ00");
        values += Utf8(", :hj");
        b.push_back({Utf8("hj"), totals[4] + totals[5]});
        db.exec(Utf8("INSERT INTO BM_YYSFTJ (") + names + Utf8(") VALUES (") + values + u')', b);
    };
    const auto add = [](RewardFigures& into, const RewardFigures& f) {
        for (int c = 0; c < 9; ++c)
            for (int k = 0; k < 4; ++k)
                into.v[c][k] += f.v[c][k];
    };
    RewardFigures all;
    std::map<qint64, RewardFigures> depts;
    for (const auto& [key, f] : doctors) {
        // The key is (department, doctor) while write expects the doctor first, hence the swapped
        // order.
        write(key.second, key.first, 0, f);
        add(depts[key.first], f);
        add(all, f);
    }
    // Total rows carry doctor 0, and the grand total also department 0.
    for (const auto& [dept, f] : depts)
        write(0, dept, 1, f);
    write(0, 0, 2, all);
    return batch;
}

bool rewardMonthText(const QString& text)
{
    // Adding "01" lets the date parser check the month: "202402" passes, "202413" does not.
    return text.size() == 6 && QDate::fromString(text + Utf8("01"), QStringLiteral("yyyyMMdd")).isValid();
}

RewardRun rewardRunOf(ProcCall& call, int days)
{
    const auto value = [&](const char* name) {
        const QString v = call.str(Utf8(name)).trimmed();
        // A parameter sent blank means the same as one left at its default, no restriction.
        return v.isEmpty() ? Utf8("-1") : v;
    };
    return {call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_JSRQ00")).trimmed(), value("AS_YSLB00"), value("AS_KDKS00"),
            value("AS_YYID00"), days};
}

bool rewardPeriodValid(ProcCall& call, const RewardRun& run)
{
    const QDate from = QDate::fromString(run.from, QStringLiteral("yyyyMMdd"));
    bool deptNumber = true;
    // The department is tested as a number only when one was given; "-1" leaves the flag true.
    if (run.department != u"-1")
        run.department.toLongLong(&deptNumber);
    // The month's end is given as its 31st whatever its length.
    if (from.isValid() && run.to.size() == 8 && run.to.left(6) >= run.from.left(6) && deptNumber)
        return true;
    call.refuse(Utf8("统计参数不正确!"), run.from + u' ' + run.to + u' ' + run.department);
    return false;
}

// SP_SF_CWJJSHTJ_ALL: every day of the period.
void spRewardsAllDays(ProcCall& call)
{
    // The number is set to 0 first, so a refused call still returns a defined value that names no
    // batch.
    call.out(Utf8("AD_ID0000"), 0);
    const RewardRun run = rewardRunOf(call, -1);
    if (rewardPeriodValid(call, run))
        call.out(Utf8("AD_ID0000"), rewardStatistic(call.db(), run));
}

// SP_SF_CWJJSHTJ: normal shifts (as_TJFS00 "0") or holidays ("1"), in the first pair of each category.
void spRewardsByShift(ProcCall& call)
{
    call.out(Utf8("AD_ID0000"), 0);
    // Any value other than "1" is taken as normal shifts.
    const RewardRun run = rewardRunOf(call, call.str(Utf8("AS_TJFS00")).trimmed() == u"1" ? 1 : 0);
    if (rewardPeriodValid(call, run))
        call.out(Utf8("AD_ID0000"), rewardStatistic(call.db(), run));
}

QString rewardMonthColumns()
{
    // The take-over's select list and the recount's sums are matched to these columns by position,
    // so the order, categories outside and the four figures inside, is binding. The recount also
    // splits the text at ", " again.
    QStringList cols;
    for (int base : Rewards::Categories)
        for (int k = 1; k <= 4; ++k)
            cols << Rewards::monthColumn(base, k);
    return cols.join(Utf8(", "));
}

// SP_BM_GZJLTJ_INSERT: the doctor rows of a batch become the month's open rows. A month already
// taken over is refused; two stations racing meet the table's unique key at their saves.
void spRewardsTakeOver(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString month = call.str(Utf8("AS_TJRQ00")).trimmed();
    // Refusals are thrown here instead of set through call.refuse; this procedure is registered
    // without withMessages.
    if (!rewardMonthText(month))
        throw db::DbError::refusal(Utf8("统计月份不正确!"), Utf8("SP_BM_GZJLTJ_INSERT"));
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM BM_GZJLTJ WHERE TJRQ00 = :m"), Binds({{"m", month}})).toInt() > 0)
        throw db::DbError::refusal(Utf8("本月数据已提取，不允许重复操作！"), Utf8("SP_BM_GZJLTJ_INSERT"));
    const QDateTime now = db.serverNow();
    QStringList from;
    // Same loop order as rewardMonthColumns, because INSERT ... SELECT pairs columns by position
    // only.
    for (int base : Rewards::Categories)
        for (int k = 1; k <= 4; ++k)
            from << Utf8("COALESCE(a.%1, 0)").arg(Rewards::batchColumn(base, k));
    // The left joins keep a doctor whose employee or department record is gone, with class '0' and
    // branch '-1'. Status '0' marks the rows open, and SFXM201 = 0 keeps the batch's own total
    // rows out. The total columns are not filled here but by spRewardsRecount.
    db.exec(Utf8("INSERT INTO BM_GZJLTJ (TJRQ00, BMBH00, SFXM200, SFXM201, YSLB00, YYID00, ID0000, ZT0000, CZRQ00, CZSJ00, CZR000, ")
                + rewardMonthColumns() + Utf8(") SELECT :m, a.BMBH00, a.SFXM200, 0, "
                                              "CASE WHEN TRIM(COALESCE(y.YSPQLB, '')) = '1' THEN '1' ELSE '0' END, "
                                              "COALESCE(NULLIF(TRIM(d.YYID00), ''), '-1'), a.ID0000, '0', :rq, :sj, :czy, ")
                + from.join(Utf8(", "))
                + Utf8(" FROM BM_YYSFTJ a LEFT JOIN BM_YGBM00 y ON y.YGBH00 = a.BMBH00 LEFT JOIN BM_BMBM00 d ON d.BMBH00 = a.SFXM200 "
                       "WHERE a.ID0000 = :id AND a.SFXM201 = 0"),
            Binds({{"m", month}, {"rq", now.toString(Utf8("yyyyMMdd"))}, {"sj", now.toString(Utf8("HH:mm:ss"))},
                   {"czy", call.integer(Utf8("AS_CZY000"))}, {"id", call.integer(Utf8("AS_ID0000"))}}));
}

// SP_SF_CWJJSHTJ_MODIFY: the month's doctor rows get their totals again and the total rows are
// written anew from them; a total row is audited when all its doctor rows are.
void spRewardsRecount(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString month = call.str(Utf8("AS_KSRQ00")).trimmed();
    if (!rewardMonthText(month)) {
        call.refuse(Utf8("统计失败!"), Utf8("统计月份不正确: ") + month);
        return;
    }
    QStringList normalAmount, normalReward, holidayAmount, holidayReward;
    for (int base : Rewards::Categories) {
        // Same rule as in the batch: count categories add nothing to the amounts, but their
        // rewards do count.
        if (!Rewards::isCount(base)) {
            normalAmount << Utf8("COALESCE(%1, 0)").arg(Rewards::monthColumn(base, 1));
            holidayAmount << Utf8("COALESCE(%1, 0)").arg(Rewards::monthColumn(base, 3));
        }
        normalReward << Utf8("COALESCE(%1, 0)").arg(Rewards::monthColumn(base, 2));
        holidayReward << Utf8("COALESCE(%1, 0)").arg(Rewards::monthColumn(base, 4));
    }
    const QString t1 = normalAmount.join(u'+'), t2 = normalReward.join(u'+'), t3 = holidayAmount.join(u'+'),
                  t4 = holidayReward.join(u'+');
    // The sums are spelled out again for SFXM115, SFXM116 and XMHJ00 because an UPDATE reads the
    // old column values; referring to SFXM111 would pick up the total from before the recount.
    // This must precede the inserts below, which add up these totals.
    db.exec(Utf8("UPDATE BM_GZJLTJ SET SFXM111 = %1, SFXM112 = %2, SFXM113 = %3, SFXM114 = %4, SFXM115 = %1 + %3, "
                 "SFXM116 = %2 + %4, XMHJ00 = %1 + %2 + %3 + %4 WHERE TJRQ00 = :m AND SFXM201 = 0")
                .arg(t1, t2, t3, t4),
            Binds({{"m", month}}));
    // Old total rows go first, otherwise a repeated recount would add a second set.
    db.exec(Utf8("DELETE FROM BM_GZJLTJ WHERE TJRQ00 = :m AND SFXM201 <> 0"), Binds({{"m", month}}));
    QStringList sums;
    for (const QString& c : rewardMonthColumns().split(Utf8(", ")))
        sums << Utf8("SUM(COALESCE(%1, 0))").arg(c);
    for (int t = 1; t <= 6; ++t)
        sums << Utf8("SUM(COALESCE(%1, 0))").arg(Rewards::totalColumn(t));
    sums << Utf8("SUM(COALESCE(XMHJ00, 0))");
    // Must list the columns in the order in which sums was built: month columns, six totals,
    // overall total.
    const QString columns = rewardMonthColumns() + Utf8(", SFXM111, SFXM112, SFXM113, SFXM114, SFXM115, SFXM116, XMHJ00");
    // kind, department, class, branch of each total row
    const std::tuple<int, const char*, const char*, const char*> kinds[] = {
        {2, "0", "'-1'", "'-1'"},        {3, "0", "'-1'", "YYID00"},   {4, "SFXM200", "YSLB00", "YYID00"},
        {5, "SFXM200", "'-1'", "YYID00"}, {6, "0", "YSLB00", "YYID00"}, {7, "0", "YSLB00", "'-1'"},
    };
    // Kind 2 covers the whole month, 3 each branch, 4 department with class and branch, 5
    // department with branch, 6 class with branch, 7 each class. All of them read only rows of
    // kind 0, so totals already inserted are never summed again.
    for (const auto& [kind, dept, cls, branch] : kinds) {
        QStringList group;
        // An entry starting with a letter is a column to group by; "0" and "'-1'" are constants.
        // Kind 5 thus groups by SFXM200 and YYID00, and kind 2 by nothing. Without GROUP BY an
        // aggregate returns a row even for no input, which the HAVING clause suppresses for an
        // empty month.
        for (const char* g : {dept, cls, branch})
            if (QString::fromLatin1(g).at(0).isLetter())
                group << QString::fromLatin1(g);
        // MIN finds any open row: statuses '1', '1', '0' give '0', and the audit date, time and
        // person stay NULL. Only when no doctor row is open does the total become '1' and take
        // over audit data.
        db.exec(Utf8("INSERT INTO BM_GZJLTJ (TJRQ00, BMBH00, SFXM200, SFXM201, YSLB00, YYID00, ID0000, ZT0000, SHRQ00, SHSJ00, SHR000, "
                     "CZRQ00, CZSJ00, CZR000, ")
                    + columns
                    + Utf8(") SELECT :m, 0, %1, %2, %3, %4, MAX(ID0000), CASE WHEN MIN(COALESCE(ZT0000, '0')) = '0' THEN '0' ELSE '1' END, "
                           "CASE WHEN MIN(COALESCE(ZT0000, '0')) = '0' THEN NULL ELSE MAX(SHRQ00) END, "
                           "CASE WHEN MIN(COALESCE(ZT0000, '0')) = '0' THEN NULL ELSE MAX(SHSJ00) END, "
                           "CASE WHEN MIN(COALESCE(ZT0000, '0')) = '0' THEN NULL ELSE MAX(SHR000) END, "
                           "MAX(CZRQ00), MAX(CZSJ00), MAX(CZR000), ")
                          .arg(QString::fromLatin1(dept), QString::number(kind), QString::fromLatin1(cls), QString::fromLatin1(branch))
                    + sums.join(Utf8(", ")) + Utf8(" FROM BM_GZJLTJ WHERE TJRQ00 = :m AND SFXM201 = 0")
                    + (group.isEmpty() ? Utf8(" HAVING COUNT(*) > 0") : Utf8(" GROUP BY ") + group.join(Utf8(", "))),
                Binds({{"m", month}}));
    }
}

} // namespace

// The parameter names must match those the handlers read, and the "-1" defaults mean no
// restriction.
void registerRewardProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_CWJJSHTJ_ALL"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_YSLB00", Utf8("-1")), inParam("AS_KDKS00", Utf8("-1")),
                               inParam("AS_YYID00", Utf8("-1")), outParam("AD_ID0000")}),
                 spRewardsAllDays, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_CWJJSHTJ"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_YSLB00", Utf8("-1")), inParam("AS_KDKS00", Utf8("-1")),
                               inParam("AS_TJFS00", Utf8("0")), inParam("AS_YYID00", Utf8("-1")), outParam("AD_ID0000")}),
                 spRewardsByShift, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_BM_GZJLTJ_INSERT"), {inParam("AS_TJRQ00"), inParam("AS_CZY000", 0), inParam("AS_ID0000", 0)}, spRewardsTakeOver,
                 db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_CWJJSHTJ_MODIFY"), withMessages({inParam("AS_KSRQ00")}), spRewardsRecount, db::ProcAccess::Writes});
}

} // namespace his::server
