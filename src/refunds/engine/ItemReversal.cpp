/*
 * Lists order lines that can be reversed or already were, and reverses them or takes a reversal
 * back through stored procedures. The lists share one view query built from the filter, and a row
 * from them is handed to reverse, which sends it down the prescription or the item path by CFBZ00.
 * Both paths and undo ask the user, then have a second person confirm when that is switched on,
 * and only then open a save. The slip functions return a query with its bound values, not rows.
 */
#include "ItemReversal.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "session/LoginValues.h"
#include "session/ModuleRights.h"
#include "session/Parameter.h"

namespace his::refunds {

namespace {

QString reversalParameter(const char* name, const char* fallback)
{
    return session::parameterValue(QString::fromLatin1(name), QString::fromUtf8(fallback)).trimmed();
}

void warnReversal(Ask& ask, const QString& text) { ask.message(session::appTitle(), text, Icon::Warning); }

// The text ends inside its WHERE clause, so listSql can append further conditions with AND; the
// order goes on last.
const char* const ReversalView = "SELECT * FROM vw_SF_YJXMCX WHERE KDRQ00 >= :kdrq00 AND KDRQ00 <= :EDrq00";
const char* const ReversalOrder = " ORDER BY BRID00, GHH000, CFLSH0, CFMC00";

} // namespace

// Returns the message to show, or an empty text when the second person is accepted. The employee
// id and name are cleared first and filled only on success, so a refusal leaves no half-checked
// person behind.
QString CheckReversalUser(db::Connection& db, const QString& systemCode, qint64 operatorId, const QString& badge,
                          const QString& password, const std::function<int(const QString&, const QString&)>& verify,
                          qint64& employeeId, QString& employeeName)
{
    employeeId = 0;
    employeeName.clear();
    // The badge is compared in capitals in the database, but verify gets it as typed, only
    // trimmed.
    const QString user = badge.trimmed().toUpper();
    if (user.isEmpty())
        return S("请输入用户名（胸卡号）！");
    const db::ResultSet staff =
        db.query(S("SELECT YGBH00, ZWXM00 FROM BM_YGBM00 WHERE UPPER(XKH000) = :user"), {{S("user"), user}});
    if (staff.empty())
        return S("胸卡号错误，请重新输入");
    const qint64 id = staff.first().integer(u"YGBH00");
    // verify returns an employee id, and it must be the one the badge belongs to; a valid login of
    // somebody else fails here.
    if (verify(badge.trimmed(), password.trimmed()) != id)
        return S("密码错误!");
    // The second person is someone other than the one who reverses.
    if (id == operatorId || !session::OperatorHoldsModule(db, systemCode, id, S("4XMCY")))
        return S("身份核对错误，请确认是否有权限冲销");
    employeeId = id;
    employeeName = staff.first().str(u"ZWXM00").trimmed();
    return {};
}

// One negative value is enough: a row with quantity -1 and amount 0 counts as a reversal, a row
// with zeros does not.
bool IsReversalRow(const db::Row& r) { return r.money(u"SL0000") < Money() || r.money(u"CFZJE0") < Money(); }

ItemReversal::ItemReversal(db::Connection& db, Ask& ask, session::Operator op, QString systemCode)
    : m_db(db), m_ask(ask), m_op(std::move(op)), m_systemCode(std::move(systemCode))
{
}

// The lock needs both the 4YJCX0 right and a YGXZ00 without a 5, so an operator whose YGXZ00
// contains 5 is not locked. reverseItem reads the result, so this has to run before it.
void ItemReversal::LoadExecutedItemLock()
{
    executedLock = session::OperatorHoldsModule(m_db, m_systemCode, m_op.id, S("4YJCX0")) &&
                   m_db.query(S("SELECT 1 FROM BM_YGBM00 WHERE YGBH00 = :op AND YGXZ00 LIKE '%5%'"), {{S("op"), m_op.id}}).empty();
}

// Builds the statement and replaces whatever params held. The fixed part goes in as plain SQL, so
// callers must pass constant text there and not typed input.
QString ItemReversal::listSql(const QString& fixed, db::Params& params) const
{
    QString sql = S(ReversalView);
    params = {{S("kdrq00"), filter.fromDate}, {S("EDrq00"), filter.toDate}};
    // The typed texts are bound as patterns, never pasted into the statement.
    const std::pair<const char*, QString> likes[] = {{"GHH000", filter.registrationNo},
                                                     {"ICKH00", filter.cardNo},
                                                     {"CFLSH0", filter.prescriptionNo},
                                                     {"BRXM00", filter.name}};
    for (const auto& [column, text] : likes) {
        if (text.trimmed().isEmpty())
            continue;
        // The placeholder takes its name from the column, which keeps the four apart: registration
        // number 123 becomes GHH000 LIKE :lkGHH000 with the value %123%.
        const QString name = S("lk") + QString::fromLatin1(column);
        sql += S(" AND ") + QString::fromLatin1(column) + S(" LIKE :") + name;
        params.push_back({name, S("%") + text.trimmed() + S("%")});
    }
    // "-1" stands for no restriction, here and for the branch below. An empty department is not
    // the same: it converts to 0 and filters on it.
    if (filter.department.trimmed() != u"-1") {
        sql += S(" AND KDKSBH = :ks");
        params.push_back({S("ks"), filter.department.trimmed().toLongLong()});
    }
    if (filter.branch.trimmed() != u"-1") {
        sql += S(" AND YYID00 = :yy");
        params.push_back({S("yy"), filter.branch.trimmed()});
    }
    return sql + fixed + S(ReversalOrder);
}

db::ResultSet ItemReversal::LoadPendingItems()
{
    db::Params params;
    // A partly reversed line stays in the list: quantity 3 with 1 reversed still shows, 3 with 3
    // does not. Negative rows are kept out by the quantity and amount tests.
    const QString sql = listSql(S(" AND SL0000 > CXSL00 AND SL0000 > 0 AND CFZJE0 > 0 AND CXBZ00 = 'Z'"), params);
    return m_db.query(sql, params);
}

db::ResultSet ItemReversal::LoadReversedItems()
{
    db::Params params;
    // The flag switches between two views of a reversal: the orders whose CXBZ00 is no longer 'Z',
    // or the rows that refer to another order through CXCFH0.
    const QString sql = listSql(filter.reversedOrders ? S(" AND CXBZ00 <> 'Z'") : S(" AND (CXCFH0 <> '0' AND CXCFH0 IS NOT NULL)"), params);
    return m_db.query(sql, params);
}

db::ResultSet ItemReversal::detail(const db::Row& row)
{
    const QString no = row.str(u"CFLSH0").trimmed();
    const db::Params p{{S("no"), no}};
    db::ResultSet rows = row.str(u"CFBZ00").trimmed() == u"1"
                             ? m_db.query(S("SELECT * FROM VW_YS_BSCFMX WHERE TRIM(CFLSH0) = :no"), p)
                             : m_db.query(S("SELECT * FROM VW_YS_BSZLMX WHERE TRIM(CFLSH0) = :no"), p);
    // When the view has no rows, the prescription lines are read directly. The aliases and blank
    // columns give the result column names the caller can expect.
    if (rows.empty())
        rows = m_db.query(S("SELECT ZB0000, YPMC00 AS YPMCGG, YPGG00, ZJYFMC AS XYYF00, YPZSL0, ' ' AS XMYFMC, "
                            "' ' AS BZ0000 FROM YF_MZCFMX WHERE TRIM(CFLSH0) = :no"),
                          p);
    return rows;
}

// True means the reversal may go on. The check is on by default, and a parameter value other than
// "Y" switches it off.
bool ItemReversal::checker(ReversalHooks& hooks)
{
    if (reversalParameter("SF_XMCXSFYFYZ", "Y") != u"Y")
        return true;
    return hooks.verifyReversalUser();
}

// A kind other than "1" or "2" stops without a message and changes nothing.
ReversalOutcome ItemReversal::reverse(const db::Row& row, ReversalHooks& hooks)
{
    const QString kind = row.str(u"CFBZ00").trimmed();
    if (kind == u"1")
        return reversePrescription(row, hooks);
    if (kind == u"2")
        return reverseItem(row, hooks);
    return ReversalOutcome::Stopped;
}

ReversalOutcome ItemReversal::reversePrescription(const db::Row& row, ReversalHooks& hooks)
{
    const QString no = row.str(u"CFLSH0").trimmed();
    const db::ResultSet rx = m_db.query(S("SELECT CFZT00, YSGZH0, THBZ00, YPDLBH, ZYDJS0, GHH000 FROM YF_MZCF00 WHERE TRIM(CFLSH0) = :no"),
                                        {{S("no"), no}});
    // The state is read again from the prescription itself, because the listed row may be out of
    // date by now. Only state "1" goes on.
    if (rx.empty() || rx.first().str(u"CFZT00").trimmed() != u"1") {
        warnReversal(m_ask, S("该处方不是收过费且未发药状态无法作冲销操作！"));
        return ReversalOutcome::Stopped;
    }
    const db::Row& head = rx.first();
    const QString rule = reversalParameter("YS_SFTHHCCX", "N");
    const bool herbal = head.str(u"YPDLBH").trimmed() == u"2";
    // Rule "Y" blocks when the YF_CFDL00 row has a DYRQ00 and the prescription's THBZ00 is still
    // "0". "M" looks at herbal prescriptions, "T" at herbal ones with ZYDJS0 above 0. With the
    // default "N" none of these tests runs.
    if (rule == u"Y") {
        if (!m_db.query(S("SELECT THBZ00 FROM YF_CFDL00 WHERE TRIM(CFLSH0) = :no AND DYRQ00 IS NOT NULL"), {{S("no"), no}}).empty() &&
            head.str(u"THBZ00").trimmed() == u"0") {
            warnReversal(m_ask, S("该处方未由药房退回，无法作冲销操作！"));
            return ReversalOutcome::Stopped;
        }
    } else if ((rule == u"M" && herbal) || (rule == u"T" && herbal && head.integer(u"ZYDJS0") > 0)) {
        // One printed row is enough to stop. The comparison is between texts, so an empty state
        // sorts before "0" and does not block.
        for (const db::Row& q : m_db.query(S("SELECT ZT0000 FROM YF_CFDL00 WHERE TRIM(CFLSH0) = :no"), {{S("no"), no}}))
            if (q.str(u"ZT0000").trimmed() > S("0")) {
                warnReversal(m_ask, S("该中药处方已经打印，无法作冲销操作！"));
                return ReversalOutcome::Stopped;
            }
    }
    if (!m_ask.yes(S("询问"), S("确实要冲销该处方吗?")))
        return ReversalOutcome::Stopped;
    // The procedure gets the line ids as one text with a star after each, the last included: 12
    // and 15 become "12*15*".
    QString ids;
    for (const db::Row& d : m_db.query(S("SELECT B.CFID00, A.GHH000 FROM YF_MZCF00 A, YF_MZCFMX B WHERE A.CFLSH0 = B.CFLSH0 "
                                         "AND TRIM(A.CFLSH0) = :cflsh0 ORDER BY B.CFID00"),
                                       {{S("cflsh0"), no}}))
        ids += d.str(u"CFID00").trimmed() + u'*';
    if (!checker(hooks))
        return ReversalOutcome::Stopped;
    try {
        // The save holds just the procedure call. The questions and the second person's check come
        // before it, so no transaction stays open while somebody is typing.
        db::SaveScope save(m_db);
        db::StoredProc p(m_db, S("SP_YS_CFTY"));
        // The number was trimmed for the queries and is filled up again to 16 characters with
        // blanks here; a longer one would pass uncut.
        p.set(S("P_CFLSH0"), no.leftJustified(16, u' '));
        p.set(S("PS_CFID00"), ids);
        p.set(S("P_CZYBH0"), m_op.id);
        p.set(S("P_SFCP"), 0);
        p.execProc();
        save.commit();
    } catch (const db::DbError& e) {
        hooks.showForm(S("冲销时出错"), e.text());
        return ReversalOutcome::Failed;
    }
    // Asked after the commit, so neither the answer nor the printing can undo the reversal.
    if (m_ask.message(S("打印确认["), S("项目冲销成功,[是][否]打印冲销单？"), Icon::Question, Buttons::YesNo) == Answer::Yes)
        hooks.printSlip(head.str(u"GHH000").trimmed(), no);
    return ReversalOutcome::Done;
}

ReversalOutcome ItemReversal::reverseItem(const db::Row& row, ReversalHooks& hooks)
{
    const QString name = row.str(u"CFMC00");
    // State "3" blocks only while executedLock is set; other operators may reverse the item.
    if (executedLock && row.str(u"ZT0000").trimmed() == u"3") {
        warnReversal(m_ask, name + S(" 项目已执行不允许冲销！"));
        return ReversalOutcome::Stopped;
    }
    if (!m_ask.yes(S("询问"), S("确实要冲销\"") + name + S("\"诊疗单吗?")))
        return ReversalOutcome::Stopped;
    if (!checker(hooks))
        return ReversalOutcome::Stopped;
    // What is left is offered as the default quantity: 5 ordered and 2 reversed give 3. More
    // reversed than ordered gives 0 instead of a negative number.
    Money remaining = row.money(u"SL0000") - row.money(u"CXSL00");
    if (remaining < Money())
        remaining = Money();
    const std::optional<QString> typed =
        hooks.quantity(S("请确认冲销:\"") + name.trimmed() + S("\"数量!"), remaining.plainText());
    // No value means the quantity box was cancelled, which ends quietly; an empty or unreadable
    // entry gets a warning instead.
    if (!typed)
        return ReversalOutcome::Stopped;
    const std::optional<Money> quantity = Money::parse(typed->trimmed());
    if (!quantity || typed->trimmed().isEmpty()) {
        warnReversal(m_ask, S("冲消数量不正确请重新输入"));
        return ReversalOutcome::Stopped;
    }
    try {
        db::SaveScope save(m_db);
        db::StoredProc p(m_db, S("SP_YJ_YWCX00"));
        p.set(S("PYJDJH0"), row.str(u"CFLSH0").trimmed().toLongLong());
        p.set(S("PCZY000"), m_op.id);
        p.set(S("PCZYKS0"), m_op.departmentId);
        // Only the parameter's first character counts, and the procedure receives exactly "Y" or
        // "N".
        p.set(S("PSFZJTF"), reversalParameter("YJ_XMCXZJTF", "N").left(1) == u"Y" ? S("Y") : S("N"));
        p.set(S("PCXSL00"), *quantity);
        p.execProc();
        save.commit();
    } catch (const db::DbError& e) {
        hooks.showForm(S("冲销时出错"), e.text());
        return ReversalOutcome::Failed;
    }
    if (m_ask.message(S("打印确认"), S("项目冲销成功,[是][否]打印冲销单？"), Icon::Question, Buttons::YesNo) == Answer::Yes)
        hooks.printSlip(row.str(u"GHH000").trimmed(), row.str(u"CFLSH0").trimmed());
    return ReversalOutcome::Done;
}

// Takes the selected row's reversal back after the same question and second-person check as a
// reversal. It does not look at CFBZ00, so both kinds go to the same procedure.
ReversalOutcome ItemReversal::undo(const db::Row& row, ReversalHooks& hooks)
{
    if (!m_ask.yes(S("询问"), S("是否撤消项目") + row.str(u"CFMC00")))
        return ReversalOutcome::Stopped;
    if (!checker(hooks))
        return ReversalOutcome::Stopped;
    try {
        // The undo ends its own save: a failure rolls it back.
        db::SaveScope save(m_db);
        db::StoredProc p(m_db, S("SP_YJ_CXCX00_BFCX00"));
        p.set(S("PYJDJH0"), row.str(u"CFLSH0").trimmed().toLongLong());
        p.set(S("PCZY000"), m_op.id);
        p.set(S("PCZYKS0"), m_op.departmentId);
        p.execProc();
        save.commit();
    } catch (const db::DbError& e) {
        hooks.showForm(QString(), e.text());
        return ReversalOutcome::Failed;
    }
    m_ask.message(session::appTitle(), S("撤消完成！"), Icon::Information);
    return ReversalOutcome::Done;
}

// Returns the dates in ascending order, because BETWEEN with the later date first matches nothing.
// The filter itself is not changed.
std::pair<QString, QString> ItemReversal::period() const
{
    return filter.fromDate > filter.toDate ? std::pair{filter.toDate, filter.fromDate} : std::pair{filter.fromDate, filter.toDate};
}

// The number may be the original order's or the reversal's own. Rows that refer to it through
// CXCFH0 are tried first; without them it is taken as the row's CFLSH0.
ItemReversal::Query ItemReversal::slipQuery(const QString& registrationNo, const QString& number)
{
    const db::Params p{{S("ghh"), registrationNo.trimmed()}, {S("no"), number.trimmed()}};
    if (!m_db.query(S("SELECT 1 FROM vw_SF_YJXMCX WHERE TRIM(GHH000) = :ghh AND TRIM(CXCFH0) = :no"), p).empty())
        return {S("SELECT * FROM vw_SF_YJXMCX WHERE TRIM(GHH000) = :ghh AND TRIM(CXCFH0) = :no"), p};
    return {S("SELECT * FROM vw_SF_YJXMCX WHERE TRIM(GHH000) = :ghh AND TRIM(CFLSH0) = :no"), p};
}

namespace {

// "IN (:n0, :n1 ...)" over the numbers, each bound.
QString boundList(const QStringList& numbers, db::Params& params)
{
    QStringList names;
    for (int i = 0; i < numbers.size(); ++i) {
        names << S(":n") + QString::number(i);
        // The placeholder and its value are added in the same pass, so the two stay paired: three
        // numbers give :n0,:n1,:n2. The names must not clash with d1 and d2, which the callers
        // bind too.
        params.push_back({S("n") + QString::number(i), numbers[i]});
    }
    return names.join(u',');
}

} // namespace

// Of the given rows only those with a negative amount are used. Nothing is returned when none is
// left, because an empty IN () would not be a valid statement.
std::optional<ItemReversal::Query> ItemReversal::selectedSlipQuery(const std::vector<db::Row>& rows)
{
    QStringList numbers;
    for (const db::Row& r : rows)
        if (r.money(u"CFZJE0") < Money())
            numbers << r.str(u"CFLSH0").trimmed();
    if (numbers.isEmpty())
        return std::nullopt;
    const auto [from, to] = period();
    db::Params p{{S("d1"), from}, {S("d2"), to}};
    const QString in = boundList(numbers, p);
    return Query{S("SELECT * FROM vw_SF_YJXMCX WHERE TRIM(CFLSH0) IN (") + in +
                     S(") AND (SL0000 < 0 OR CFZJE0 < 0) AND KDRQ00 BETWEEN :d1 AND :d2"),
                 p};
}

// Unlike the slip query, this takes the numbers of the given rows whatever their sign and puts no
// sign condition on the result.
std::optional<ItemReversal::Query> ItemReversal::declarationQuery(const std::vector<db::Row>& rows)
{
    QStringList numbers;
    for (const db::Row& r : rows)
        numbers << r.str(u"CFLSH0").trimmed();
    if (numbers.isEmpty())
        return std::nullopt;
    const auto [from, to] = period();
    db::Params p{{S("d1"), from}, {S("d2"), to}};
    const QString in = boundList(numbers, p);
    return Query{S("SELECT * FROM vw_SF_YJXMCX WHERE TRIM(CFLSH0) IN (") + in + S(") AND KDRQ00 BETWEEN :d1 AND :d2"), p};
}

} // namespace his::refunds
