/*
 * Carries a month's doctor reward figures through their stages: a stored procedure computes a
 * batch, the batch is taken over into BM_GZJLTJ, its open doctor rows are edited in memory, and an
 * audit marks the rows. The table itself holds the state: statistic() recomputes a month without
 * rows there and reads back a month that has them. Edits live in m_rows from beginEdit() until
 * save() or endEdit(). Taking over, saving edits and deleting a stored doctor call recountInSave()
 * before their commit, so a message from that procedure undoes the whole step.
 */
#include "DoctorRewards.h"
#include "StatisticRun.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "server/tables/Rewards.h"

namespace his::reports {

using tables::Rewards;

namespace {

// The month's figures the editing grid keys in and the save writes.
const QStringList& rewardEditedColumns()
{
    // Built once on first use. The order matters to save(), which joins this one list both as the
    // INSERT's column names and as its placeholders.
    static const QStringList cols = [] {
        QStringList c;
        // Figures 1 and 2 can be edited in each category; bases 10 and 40 add figures 3 and 4.
        // Base 10 therefore gives four columns and base 20 gives two.
        for (int base : Rewards::Categories) {
            c << Rewards::monthColumn(base, 1) << Rewards::monthColumn(base, 2);
            if (base == 10 || base == 40)
                c << Rewards::monthColumn(base, 3) << Rewards::monthColumn(base, 4);
        }
        return c;
    }();
    return cols;
}

// The row kinds' labels in the name column.
QString rewardNameCase()
{
    // The kinds named here must cover the total kinds shownKinds() lets through; a total kind
    // missing from both lists would be shown under an employee's name or blank.
    return S("CASE WHEN a.SFXM201 IN (1, 4, 5) THEN '科室合计' WHEN a.SFXM201 IN (2, 3, 6, 7) THEN '总合计' ELSE b.ZWXM00 END");
}

// In the reward rows BMBH00 holds the employee number and SFXM200 the department, while in
// BM_BMBM00 the column BMBH00 is the department. The left joins keep total rows, whose number need
// not match an employee.
QString rewardJoins(const QString& table)
{
    return S(" FROM ") + table + S(" a LEFT JOIN BM_YGBM00 b ON a.BMBH00 = b.YGBH00 LEFT JOIN BM_BMBM00 c ON a.SFXM200 = c.BMBH00");
}

// The filters of a month's read: branch, department, doctor class, bound.
void rewardMonthFilters(const RewardFilter& f, QString& sql, db::Params& p, bool department = true)
{
    // Starts the WHERE clause, so the caller's text must end before it and further conditions
    // follow with AND. "-1" in a filter field adds no condition. The table must be aliased a, and
    // the department condition also needs alias c from rewardJoins().
    sql += S(" WHERE a.TJRQ00 = :m");
    p.push_back({S("m"), f.month()});
    if (f.branch != u"-1") {
        sql += S(" AND a.YYID00 = :h");
        p.push_back({S("h"), f.branch});
    }
    if (department && f.department != u"-1") {
        sql += S(" AND c.BMBH00 = :d");
        p.push_back({S("d"), f.department.toLongLong()});
    }
    if (f.doctorClass != u"-1") {
        sql += S(" AND a.YSLB00 = :l");
        p.push_back({S("l"), f.doctorClass});
    }
}

// Within one SFXM200 the ascending kind puts the doctor rows (0) before the total rows.
QString rewardOrder() { return S(" ORDER BY a.SFXM200 DESC, a.SFXM201, a.BMBH00"); }

// Leaves `out` untouched when the text is no number, so the caller can keep its old value.
// Surrounding blanks are accepted.
bool rewardNumber(const QString& text, Money& out)
{
    const std::optional<Money> m = Money::parse(text.trimmed());
    if (!m)
        return false;
    out = *m;
    return true;
}

} // namespace

// `base` is the offset handed to batchColumn() and monthColumn(), and names[k] becomes the SQL
// alias of figure k + 1. Reordering the four names would put amounts under the wrong grid column
// without an error.
const std::vector<RewardCategory>& rewardCategories()
{
    static const std::vector<RewardCategory> c = {
        {0, "检查", {"jcfy00", "jcfyjj", "jcfy00_1", "jcfyjj_1"}},
        {10, "治疗", {"zlfy00", "zlfyjj", "zlfy00_1", "zlfyjj_1"}},
        {20, "制剂", {"zjfy00", "zjfyjj", "zjfy00_1", "zjfyjj_1"}},
        {30, "会诊", {"hzfy00", "hzfyjj", "hzfy00_1", "hzfyjj_1"}},
        {40, "诊疗", {"zlfhj0", "zlfjj0", "zlfhj0_1", "zlfjj0_1"}},
        {50, "中医辨证论治", {"BZLZ01", "BZLZ02", "BZLZ01_1", "BZLZ02_1"}},
        {60, "下午出诊奖励", {"XWCZ01", "XWCZ02", "XWCZ01_1", "XWCZ02_1"}},
        {70, "预约挂号奖励", {"YYGH01", "YYGH02", "YYGH01_1", "YYGH02_1"}},
        {80, "病历协诊奖励", {"BLXZ01", "BLXZ02", "BLXZ01_1", "BLXZ02_1"}},
    };
    return c;
}

// The position is the link: entry t is the alias of totalColumn(t + 1), and statistic() reads
// exactly six of them.
QStringList rewardTotalNames()
{
    return {S("HJJE01"), S("HJJE02"), S("HJJE01_1"), S("HJJE02_1"), S("HJJE11"), S("HJJE12")};
}

// Looks the column up without inserting it, so a missing column and a null both have to be handled
// as empty text by callers such as save(). The names are upper case, as beginEdit() stores them.
QString RewardEditRow::text(const QString& column) const
{
    const auto it = values.find(column);
    return it == values.end() ? QString() : it->second.toString().trimmed();
}

DoctorRewards::DoctorRewards(db::Connection& db, Ask& ask, qint64 operatorId) : m_db(db), m_ask(ask), m_operator(operatorId) {}

// One row is enough, whatever its branch or status, so a month counts as taken over for the whole
// hospital at once.
bool DoctorRewards::takenOver(const QString& month)
{
    return m_db.queryValue(S("SELECT COUNT(*) FROM BM_GZJLTJ WHERE TJRQ00 = :m"), {{S("m"), month}}).toInt() > 0;
}

// A single audited row makes the whole month Audited, even when the audit covered one branch and
// the rows of the others are still open.
RewardMonthState DoctorRewards::state(const QString& month)
{
    if (!takenOver(month))
        return RewardMonthState::NotTakenOver;
    const qint64 audited = m_db.queryValue(S("SELECT COUNT(*) FROM BM_GZJLTJ a WHERE a.TJRQ00 = :m AND ") + Rewards::audited(S("a")),
                                           {{S("m"), month}}).toInt();
    return audited > 0 ? RewardMonthState::Audited : RewardMonthState::Open;
}

QList<int> DoctorRewards::shownKinds(const RewardFilter& f)
{
    // The view holds several kinds of total rows side by side, and showing them together would
    // repeat the totals. Each list has the doctor rows (0), two department total kinds and exactly
    // one grand total: 2 with no restriction, 3 for one branch, 6 for one branch and one class, 7
    // for one class in all branches.
    const bool oneBranch = f.branch != u"-1", oneClass = f.doctorClass != u"-1";
    if (!oneClass)
        return oneBranch ? QList<int>{0, 1, 3, 5} : QList<int>{0, 1, 2, 5};
    return oneBranch ? QList<int>{0, 1, 4, 6} : QList<int>{0, 1, 4, 7};
}

// Both paths deliver the same display names, so the grid need not know which one ran. A fresh
// batch is read from BM_YYSFTJ through batchColumn(), a month taken over from the view through
// monthColumn(). On failure the rows stay empty and batch stays 0.
DoctorRewards::Statistic DoctorRewards::statistic(const RewardFilter& f)
{
    Statistic out;
    const QString month = f.month();
    QString figures;
    for (const RewardCategory& c : rewardCategories())
        for (int k = 0; k < 4; ++k)
            figures += S(", a.%1 AS %2").arg(Rewards::batchColumn(c.base, k + 1), QString::fromLatin1(c.names[k]));
    const QStringList totals = rewardTotalNames();
    for (int t = 0; t < 6; ++t)
        figures += S(", a.%1 AS %2").arg(Rewards::totalColumn(t + 1), totals[t]);
    if (!takenOver(month)) {
        // The month's closed days are read from their day sums.
        const QDate first = QDate::fromString(month + S("01"), S("yyyyMMdd"));
        // The real last day is found by adding a month and going back a day: for 202402 the first
        // is 20240201, a month later 20240301, a day back 20240229.
        sumClosedDays(m_db, S("SP_SF_SRRHZ0_ADD000"),
                      {{S("AS_KSRQ00"), month + S("01")}, {S("AS_KSSJ00"), S("00:00:00")},
                       {S("AS_JSRQ00"), first.addMonths(1).addDays(-1).toString(S("yyyyMMdd"))}, {S("AS_JSSJ00"), S("23:59:59")}});
        // The procedure writes its rows inside this scope, so that a message it returns can undo
        // them together.
        db::SaveScope save(m_db);
        db::StoredProc proc(m_db, f.days < 0 ? S("SP_SF_CWJJSHTJ_ALL") : S("SP_SF_CWJJSHTJ"));
        proc.set(S("AS_KSRQ00"), month + S("01"));
        proc.set(S("AS_JSRQ00"), month + S("31"));
        proc.set(S("AS_YSLB00"), f.doctorClass);
        proc.set(S("AS_KDKS00"), f.department);
        proc.set(S("AS_YYID00"), f.branch);
        // The procedure for all days has no day-kind argument set; the other one gets "0" for
        // normal shifts and "1" for holidays.
        if (f.days >= 0)
            proc.set(S("AS_TJFS00"), f.days == 0 ? S("0") : S("1"));
        proc.execProc();
        if (!proc.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            save.rollback();
            out.failure = RewardOutcome::error(S("财务奖金核算统计!"), proc.str(S("AS_YHMSG0")), proc.str(S("AS_SYSMSG")));
            return out;
        }
        // The batch stays for the month's take-over.
        save.commit();
        out.batch = proc.integer(S("AD_ID0000"));
        // This batch knows just the total kinds 1 and 2, hence the shorter CASE than in
        // rewardNameCase(). ZT0000 is given as '0' because a fresh figure has no status column to
        // read, and rows with a zero total are left out.
        out.rows = m_db.query(S("SELECT a.BMBH00, CASE a.SFXM201 WHEN 1 THEN '科室合计' WHEN 2 THEN '总合计' ELSE b.ZWXM00 END AS ysxm00, "
                                "b.XKH000, c.BMMC00, a.XMHJ00")
                                  + figures + S(", '0' AS ZT0000") + rewardJoins(S("BM_YYSFTJ"))
                                  + S(" WHERE a.ID0000 = :id AND a.XMHJ00 <> 0") + rewardOrder(),
                              {{S("id"), out.batch}});
        return out;
    }
    out.takenOver = true;
    QString monthFigures;
    for (const RewardCategory& c : rewardCategories())
        for (int k = 0; k < 4; ++k)
            monthFigures += S(", a.%1 AS %2").arg(Rewards::monthColumn(c.base, k + 1), QString::fromLatin1(c.names[k]));
    for (int t = 0; t < 6; ++t)
        monthFigures += S(", a.%1 AS %2").arg(Rewards::totalColumn(t + 1), totals[t]);
    QString sql = S("SELECT a.BMBH00, ") + rewardNameCase() + S(" AS ysxm00, b.XKH000, c.BMMC00, a.XMHJ00") + monthFigures
                  + S(", a.ZT0000") + rewardJoins(S("VW_BM_GZJLTJ"));
    db::Params p;
    // Unlike the fresh batch, this read keeps rows whose total is zero, and the kinds must be
    // narrowed by shownKinds() or totals of other filters would appear.
    rewardMonthFilters(f, sql, p);
    QStringList kinds;
    for (int k : shownKinds(f))
        kinds << QString::number(k);
    sql += S(" AND a.SFXM201 IN (") + kinds.join(u',') + S(")") + rewardOrder();
    out.rows = m_db.query(sql, p);
    return out;
}

// The month is stored once for everyone, so the batch must have been computed with every day kind,
// class and department; the checks refuse a narrower filter. The branch is not checked. Without a
// shown statistic, or when the operator declines, the outcome is Nothing and no box appears.
RewardOutcome DoctorRewards::takeOver(const RewardFilter& f, qint64 batch, bool statisticShown)
{
    if (!statisticShown)
        return {};
    const QString month = f.month();
    if (takenOver(month))
        return RewardOutcome::warning(S("本月数据已提取，不允许重复操作！"));
    if (f.days >= 0)
        return RewardOutcome::warning(S("请选择全部进行统计后再提取数据！"));
    if (f.doctorClass != u"-1")
        return RewardOutcome::warning(S("请选择医生类别为全部！"));
    if (f.department != u"-1")
        return RewardOutcome::warning(S("请选择所有科室！"));
    if (!m_ask.yes(S("确认操作"), S("是否提取本月数据？")))
        return {};
    try {
        // Insertion and recount share one scope: a failed recount also removes the inserted rows,
        // and the month stays not taken over.
        db::SaveScope save(m_db);
        db::StoredProc insert(m_db, S("SP_BM_GZJLTJ_INSERT"));
        insert.set(S("as_TJRQ00"), month);
        insert.set(S("as_CZY000"), m_operator);
        insert.set(S("as_ID0000"), batch);
        insert.execProc();
        bool failed = false;
        RewardOutcome o = recountInSave(month, failed);
        if (failed) {
            save.rollback();
            return o;
        }
        save.commit();
    } catch (const db::DbError& e) {
        return RewardOutcome::error(S("提取数据出错！"), e.text());
    }
    return {RewardOutcome::Done, {}, {}, {}, false};
}

// Must be called inside the caller's open save scope; it neither commits nor rolls back. Failure
// is decided by AS_SYSMSG, not by the user text, and reported through `failed`, since a successful
// outcome is plain Nothing.
RewardOutcome DoctorRewards::recountInSave(const QString& month, bool& failed)
{
    db::StoredProc modify(m_db, S("SP_SF_CWJJSHTJ_MODIFY"));
    modify.set(S("AS_KSRQ00"), month);
    modify.execProc();
    failed = !modify.str(S("AS_SYSMSG")).trimmed().isEmpty();
    if (failed)
        return RewardOutcome::error(modify.str(S("AS_YHMSG0")), modify.str(S("AS_SYSMSG")));
    return {};
}

// The two row choices differ: beginEdit() looks at doctor rows, including those with a zero total,
// while audit() looks at rows of any kind with a total other than zero.
bool DoctorRewards::anyAudited(const RewardFilter& f, bool doctorRowsOnly, bool withDepartment)
{
    QString sql = S("SELECT COUNT(*)") + rewardJoins(S("VW_BM_GZJLTJ"));
    db::Params p;
    rewardMonthFilters(f, sql, p, withDepartment);
    if (doctorRowsOnly)
        sql += S(" AND a.SFXM201 = 0");
    else
        sql += S(" AND a.XMHJ00 <> 0");
    sql += S(" AND ") + Rewards::audited(S("a"));
    return m_db.queryValue(sql, p).toInt() > 0;
}

// Refusals come before m_rows is touched, so rows already being edited survive a refused call. The
// select must name each column of rewardEditedColumns(), because save() reads them with at(),
// which throws on a missing one.
RewardOutcome DoctorRewards::beginEdit(const RewardFilter& f)
{
    if (anyAudited(f, true, true))
        return RewardOutcome::warning(S("数据已审核，不允许修改！"));
    QString sql = S("SELECT a.BMBH00, b.ZWXM00 AS YSXM00, b.XKH000, c.BMMC00, a.XMHJ00, ") + rewardEditedColumns().join(S(", "))
                  + S(", a.SFXM111, a.SFXM112, a.SFXM113, a.SFXM114, a.SFXM115, a.SFXM116, a.SFXM200, a.SFXM201, a.YSLB00, a.ZT0000, "
                      "a.CZRQ00, a.TJRQ00, a.CZSJ00, a.SHRQ00, a.SHR000, a.CZR000, a.LX0000, a.SHSJ00, a.YYID00, a.ID0000")
                  + rewardJoins(S("VW_BM_GZJLTJ"));
    db::Params p;
    rewardMonthFilters(f, sql, p);
    sql += S(" AND a.SFXM201 = 0 AND ") + Rewards::open(S("a")) + rewardOrder();
    const db::ResultSet rows = m_db.query(sql, p);
    if (rows.empty())
        return RewardOutcome::warning(S("请选提取本月数据再进行修改！"));
    m_rows.clear();
    for (const db::Row& r : rows) {
        RewardEditRow e;
        // Upper-casing makes the lookups independent of how the database spells its column names.
        for (int i = 0; i < r.columnCount(); ++i)
            e.values[rows.columns()[i].toUpper()] = r.at(i);
        // save() finds the stored row by this copy and not by `values`, so the grid's values can
        // change without losing the row.
        for (const char* k : {"TJRQ00", "BMBH00", "SFXM201", "YYID00", "YSLB00"})
            e.original[S(k)] = e.values[S(k)];
        m_rows.push_back(std::move(e));
    }
    m_editing = true;
    return {RewardOutcome::Done, {}, {}, {}, false};
}

// Taking a doctor also fills in his own department, and through it the branch. An unknown employee
// leaves the row as it was; a doctor without a department keeps whatever department the row had.
bool DoctorRewards::setDoctor(int row, qint64 employee)
{
    if (row < 0 || row >= int(m_rows.size()) || !keyEditable(m_rows[size_t(row)]))
        return false;
    const db::ResultSet who = m_db.query(S("SELECT YGBH00, ZWXM00, XKH000, BMBH00 FROM BM_YGBM00 WHERE YGBH00 = :y"), {{S("y"), employee}});
    if (who.empty())
        return false;
    RewardEditRow& e = m_rows[size_t(row)];
    // The row's BMBH00 is the doctor, whereas the BMBH00 read from BM_YGBM00 below is his
    // department.
    e.values[S("BMBH00")] = employee;
    e.values[S("YSXM00")] = who.first().str(u"ZWXM00").trimmed();
    e.values[S("XKH000")] = who.first().str(u"XKH000").trimmed();
    e.changed = true;
    if (!who.first().isNull(u"BMBH00"))
        setDepartment(row, who.first().integer(u"BMBH00"));
    return true;
}

bool DoctorRewards::setDepartment(int row, qint64 department)
{
    if (row < 0 || row >= int(m_rows.size()) || !keyEditable(m_rows[size_t(row)]))
        return false;
    const db::ResultSet d = m_db.query(S("SELECT BMBH00, BMMC00, YYID00 FROM BM_BMBM00 WHERE BMBH00 = :d"), {{S("d"), department}});
    if (d.empty())
        return false;
    RewardEditRow& e = m_rows[size_t(row)];
    e.values[S("SFXM200")] = department;
    e.values[S("BMMC00")] = d.first().str(u"BMMC00").trimmed();
    const QString branch = d.first().str(u"YYID00").trimmed();
    // The branch follows from the department and is part of the row's key, so a department without
    // one stores "-1" instead of an empty value.
    e.values[S("YYID00")] = branch.isEmpty() ? S("-1") : branch;
    e.changed = true;
    return true;
}

// Accepts columns of rewardEditedColumns() in either letter case. Text that is no number is
// refused and the figure keeps its value, but if it was typed into a count column, the reward
// beside it goes to zero.
bool DoctorRewards::setFigure(int row, const QString& column, const QString& text)
{
    const QString col = column.toUpper();
    if (row < 0 || row >= int(m_rows.size()) || !rewardEditedColumns().contains(col))
        return false;
    RewardEditRow& e = m_rows[size_t(row)];
    Money value;
    if (!rewardNumber(text, value)) {
        for (int base : {Rewards::Appointments, Rewards::Assistances})
            if (col == Rewards::monthColumn(base, 1))
                e.values[Rewards::monthColumn(base, 2)] = Money();
        return false;
    }
    e.values[col] = value;
    e.changed = true;
    for (int base : {Rewards::Appointments, Rewards::Assistances})
        if (col == Rewards::monthColumn(base, 1)) {
            // A count is whole: its reward is counted per visit.
            const qint64 count = value.units() / Money::Scale;
            e.values[Rewards::monthColumn(base, 2)] = Rewards::keyedReward(base, count);
        }
    return true;
}

// A new row needs a definite doctor class, because the class is part of the key by which the row
// is later updated or deleted. The row exists in memory until save() inserts it.
RewardOutcome DoctorRewards::addRow(const RewardFilter& f)
{
    if (!m_editing)
        return {};
    if (f.doctorClass == u"-1")
        return RewardOutcome::warning(S("请选择医生类别！"));
    QString sql = S("SELECT COUNT(*) FROM VW_BM_GZJLTJ a WHERE a.TJRQ00 = :m AND ") + Rewards::audited(S("a"));
    db::Params p{{S("m"), f.month()}};
    if (f.branch != u"-1") {
        sql += S(" AND a.YYID00 = :h");
        p.push_back({S("h"), f.branch});
    }
    if (m_db.queryValue(sql, p).toInt() > 0)
        return RewardOutcome::warning(S("数据已审核，不允许删除！"));
    // The new row joins the month's highest batch number, or 0 when the month has no rows.
    const db::Value batch = m_db.queryValue(S("SELECT MAX(ID0000) FROM BM_GZJLTJ WHERE TJRQ00 = :m"), {{S("m"), f.month()}});
    RewardEditRow e;
    e.added = true;
    e.changed = true;
    // The zeros are needed: save() reads these columns with at(), also those the operator never
    // touched.
    for (const QString& c : rewardEditedColumns())
        e.values[c] = Money();
    for (int t = 1; t <= 6; ++t)
        e.values[Rewards::totalColumn(t)] = Money();
    e.values[S("ZT0000")] = S("0");
    e.values[S("TJRQ00")] = f.month();
    e.values[S("CZR000")] = m_operator;
    e.values[S("ID0000")] = batch.isNull() ? db::Value(0) : batch;
    e.values[S("YSLB00")] = f.doctorClass;
    e.values[S("YYID00")] = f.branch;
    // Kind 0 marks a doctor row; the total rows are left to the recount.
    e.values[S("SFXM201")] = 0;
    m_rows.push_back(std::move(e));
    return {RewardOutcome::Done, {}, {}, {}, false};
}

RewardOutcome DoctorRewards::save(const RewardFilter& f)
{
    if (!m_editing || m_rows.empty())
        return {};
    // One trailing row with neither doctor nor department is taken as an unused new row and
    // dropped. A blank row further up is refused below for its missing doctor name.
    const RewardEditRow& last = m_rows.back();
    if (last.text(S("BMBH00")).isEmpty() && last.text(S("SFXM200")).isEmpty())
        m_rows.pop_back();
    // Checked over unchanged rows too, and before the scope opens, so a refusal has written
    // nothing.
    for (const RewardEditRow& e : m_rows)
        if (e.text(S("YSXM00")).isEmpty())
            return RewardOutcome::warning(S("医生不能为空！"));
    try {
        db::SaveScope save(m_db);
        const QStringList& cols = rewardEditedColumns();
        for (const RewardEditRow& e : m_rows) {
            if (!e.changed)
                continue;
            db::Params p;
            for (const QString& c : cols)
                p.push_back({c, e.values.at(c)});
            if (!e.added) {
                QStringList sets;
                for (const QString& c : cols)
                    sets << c + S(" = :") + c;
                // The prefix keeps the key's parameter names apart from those of the figures. The
                // WHERE clause also demands an open row, so a row audited since beginEdit() is
                // left alone.
                for (const char* k : {"TJRQ00", "BMBH00", "SFXM201", "YYID00", "YSLB00"})
                    p.push_back({S("OLD_") + S(k), e.original.at(S(k))});
                // Only the figures: an existing row keeps its doctor, department and branch.
                save.exec(S("UPDATE BM_GZJLTJ SET ") + sets.join(S(", "))
                              + S(" WHERE TJRQ00 = :OLD_TJRQ00 AND BMBH00 = :OLD_BMBH00 AND SFXM201 = :OLD_SFXM201 "
                                  "AND YYID00 = :OLD_YYID00 AND YSLB00 = :OLD_YSLB00 AND ")
                              + Rewards::open(S("BM_GZJLTJ")),
                          p);
                continue;
            }
            const QDateTime now = m_db.serverNow();
            // A value never set, such as the department of a row with a doctor only, is written as
            // null.
            for (const char* k : {"BMBH00", "TJRQ00", "YYID00", "ID0000", "SFXM200", "YSLB00"})
                p.push_back({S(k), e.values.count(S(k)) ? e.values.at(S(k)) : db::Value()});
            p.push_back({S("CZRQ00"), now.toString(S("yyyyMMdd"))});
            p.push_back({S("CZSJ00"), now.toString(S("HH:mm:ss"))});
            p.push_back({S("CZR000"), m_operator});
            save.exec(S("INSERT INTO BM_GZJLTJ (BMBH00, ZT0000, TJRQ00, CZRQ00, CZSJ00, CZR000, YYID00, SFXM201, ") + cols.join(S(", "))
                          + S(", ID0000, SFXM200, YSLB00) VALUES (:BMBH00, '0', :TJRQ00, :CZRQ00, :CZSJ00, :CZR000, :YYID00, 0, :")
                          + cols.join(S(", :")) + S(", :ID0000, :SFXM200, :YSLB00)"),
                      p);
        }
        // The recount runs once, after all rows are written, because it works on the whole month.
        bool failed = false;
        RewardOutcome o = recountInSave(f.month(), failed);
        if (failed) {
            save.rollback();
            return o;
        }
        save.commit();
    } catch (const db::DbError& e) {
        return RewardOutcome::error(S("保存数据出错！"), e.text());
    }
    // Reached on success only: after a database error or a failed recount the edited rows stay in
    // memory and can be saved again.
    endEdit();
    return {RewardOutcome::Done, {}, {}, {}, true};
}

// The key is doctor, month and class without department or branch, so all open rows of that doctor
// and class in the month go. While editing, the row comes from `editRow`; otherwise from `shown`,
// and a missing one ends in Nothing.
RewardOutcome DoctorRewards::deleteDoctor(const RewardFilter& f, const db::Row* shown, int editRow)
{
    if (f.doctorClass == u"-1")
        return RewardOutcome::warning(S("请先选择医生类别再进行删除！"));
    qint64 doctor = 0;
    QString name;
    if (m_editing) {
        if (editRow < 0 || editRow >= int(m_rows.size()))
            return {};
        doctor = m_rows[size_t(editRow)].values[S("BMBH00")].toInt();
        name = m_rows[size_t(editRow)].text(S("YSXM00"));
    } else {
        if (!shown)
            return {};
        doctor = shown->integer(u"BMBH00");
        name = shown->str(u"ysxm00").trimmed();
    }
    const QString question = S("是否删除所选") + f.doctorClassText + S("医生\"") + name + S("\"数据？");
    const db::Params key{{S("bm"), doctor}, {S("m"), f.month()}, {S("l"), f.doctorClass}};
    // While editing this check is skipped, since beginEdit() loaded open rows only; the DELETE
    // repeats the condition in either case.
    if (!m_editing
        && m_db.queryValue(S("SELECT COUNT(*) FROM BM_GZJLTJ a WHERE a.BMBH00 = :bm AND a.TJRQ00 = :m AND NOT (")
                               + Rewards::open(S("a")) + S(") AND a.YSLB00 = :l"),
                           key).toInt() > 0)
        return RewardOutcome::warning(S("已审核不允许删除！"));
    if (!m_ask.yes(S("删除确认"), question))
        return {};
    if (m_editing && m_rows[size_t(editRow)].added) {
        // A row not saved yet is only dropped: nothing of it is in the table.
        m_rows.erase(m_rows.begin() + editRow);
        return {RewardOutcome::Done, {}, {}, {}, false};
    }
    // While editing, the deletion of a stored row is committed at once and does not wait for
    // save(). Changes to the other rows stay in memory.
    try {
        db::SaveScope save(m_db);
        save.exec(S("DELETE FROM BM_GZJLTJ WHERE BMBH00 = :bm AND TJRQ00 = :m AND ") + Rewards::open(S("BM_GZJLTJ"))
                      + S(" AND YSLB00 = :l"),
                  key);
        bool failed = false;
        RewardOutcome o = recountInSave(f.month(), failed);
        if (failed) {
            save.rollback();
            return o;
        }
        save.commit();
    } catch (const db::DbError& e) {
        return RewardOutcome::error(S("删除数据出错！"), e.text());
    }
    if (m_editing)
        m_rows.erase(m_rows.begin() + editRow);
    // During editing no rerun is asked for, as the grid then shows m_rows and not the statistic.
    return {RewardOutcome::Done, {}, {}, {}, !m_editing};
}

// Works on the whole month and ignores branch, class and department, so one audited row anywhere
// in it refuses the deletion. There is no recount, and afterwards statistic() computes the month
// afresh.
RewardOutcome DoctorRewards::deleteMonth(const RewardFilter& f)
{
    if (!takenOver(f.month()))
        return RewardOutcome::warning(S("本月数据未提取！"));
    if (m_db.queryValue(S("SELECT COUNT(*) FROM VW_BM_GZJLTJ a WHERE a.TJRQ00 = :m AND ") + Rewards::audited(S("a")),
                        {{S("m"), f.month()}}).toInt() > 0)
        return RewardOutcome::warning(S("数据已审核，不允许删除！"));
    if (!m_ask.yes(S("删除确认"), S("是否删除本月数据？")))
        return {};
    try {
        db::SaveScope save(m_db);
        save.exec(S("DELETE FROM BM_GZJLTJ WHERE TJRQ00 = :m AND ") + Rewards::open(S("BM_GZJLTJ")), {{S("m"), f.month()}});
        save.commit();
    } catch (const db::DbError& e) {
        return RewardOutcome::error(S("删除数据出错！"), e.text());
    }
    RewardOutcome done{RewardOutcome::Done, {}, {}, {}, false};
    done.rerun = m_ask.yes(S("操作确认"), S("本朋数据删除成功！是否重新统计数据?"));
    return done;
}

// The branch may narrow an audit, class and department may not. The check for an earlier audit
// comes before that refusal and uses the full filter, so with a narrow filter the operator may see
// either warning.
RewardOutcome DoctorRewards::audit(const RewardFilter& f)
{
    if (!takenOver(f.month()))
        return RewardOutcome::warning(S("本月数据未提取不能审核！"));
    if (anyAudited(f, false, true))
        return RewardOutcome::warning(S("数据已审核！"));
    if (f.doctorClass != u"-1" || f.department != u"-1")
        return RewardOutcome::warning(S("医生类别请选择全部，科室名称选择所有科室！"));
    if (!m_ask.yes(S("信息提示"), S("审核后数据无法修改，是否审核？")))
        return {};
    try {
        db::SaveScope save(m_db);
        // Date and time come from one reading of the server clock, so they belong to the same
        // moment even around midnight.
        const QDateTime now = m_db.serverNow();
        QString sql = S("UPDATE BM_GZJLTJ SET SHRQ00 = :rq, SHSJ00 = :sj, ZT0000 = '1', SHR000 = :shr WHERE TJRQ00 = :m");
        db::Params p{{S("rq"), now.toString(S("yyyyMMdd"))}, {S("sj"), now.toString(S("HH:mm:ss"))}, {S("shr"), m_operator},
                     {S("m"), f.month()}};
        // A branch's audit is recorded on that branch's rows, as every later check reads them.
        if (f.branch != u"-1") {
            sql += S(" AND YYID00 = :h");
            p.push_back({S("h"), f.branch});
        }
        save.exec(sql, p);
        save.commit();
    } catch (const db::DbError& e) {
        return RewardOutcome::error(S("审核出错！"), e.text());
    }
    return {RewardOutcome::Done, {}, {}, {}, true};
}

QString DoctorRewards::printTitle(const QString& hospitalShortName, int days)
{
    if (days == 0)
        return hospitalShortName + S("门诊医生工作量奖励统计(正常工作日)");
    if (days == 1)
        return hospitalShortName + S("门诊医生工作量奖励统计(节假日)");
    return hospitalShortName + S("门诊医生工作量奖励统计");
}

// Expects the yyyyMM form of RewardFilter::month(): "202403" becomes "统计月份:2024-03".
QString DoctorRewards::printSubtitle(const QString& month)
{
    return S("统计月份:") + month.left(4) + u'-' + month.mid(4, 2);
}

QString DoctorRewards::printFooter(const QString& operatorName, const QDate& today)
{
    return S("审核人:          制表人:") + operatorName + S(" 制表时间:") + today.toString(S("yyyy-MM-dd"));
}

// Figures count from 1 here, while RewardCategory::names counts from 0.
QString DoctorRewards::monthColumn(int base, int figure)
{
    return tables::Rewards::monthColumn(base, figure);
}

QString DoctorRewards::totalColumn(int figure)
{
    return tables::Rewards::totalColumn(figure);
}

bool DoctorRewards::countsCategory(int base)
{
    return tables::Rewards::isCount(base);
}

} // namespace his::reports
