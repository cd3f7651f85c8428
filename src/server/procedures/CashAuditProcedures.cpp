#include "HandInSheets.h"
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"
#include "server/tables/PaymentModes.h"

#include <algorithm>
#include <functional>
#include <map>

// The cashiers' cash income audit: the cash the cashiers took in a period, one row per receipt
// kind (by the hand-in's own rule, so a sheet's figures and the audit's agree), the cash refunds
// and the cash to hand in, one numbered column per cashier. Written under a new batch of
// BM_GHKSTJ; nothing else changes.
namespace his::server {

using tables::HandIns;

namespace {

using db::ProcCall;

constexpr qint64 CashAdvanceClass = 5;   // passed to the finance office already: not income
constexpr int MaxAuditColumns = 99;

struct AuditCashier {
    qint64 id = 0;
    QString name;
    std::map<QString, Money> byKind;   // cash taken, by receipt kind
    Money refunds;                     // cash paid back (negative)
    Money advances;                    // cash passed to the finance office ahead of the hand-in
    bool hasAny = false;               // any payment in the period, cash or not
};

void cashAudit(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_ID0000"), 0);
    const HandIns::Period p{call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(),
                            call.str(Utf8("AS_JSRQ00")).trimmed(), call.str(Utf8("AS_JSSJ00")).trimmed()};
    if (!HandIns::isDate(p.fromDate) || !HandIns::isDate(p.toDate) || HandIns::normalTime(p.fromTime) != p.fromTime
        || HandIns::normalTime(p.toTime) != p.toTime)
        return call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
    const QStringList flags = call.str(Utf8("as_TJFS00")).split(u',');
    const bool withAmountsOnly = flags.value(0).trimmed() != u"0";
    const bool byFormula = flags.value(1).trimmed() == u"1";
    const QString who = call.str(Utf8("AS_SFY000")).trimmed();
    const QString branch = call.str(Utf8("as_YYID00")).trimmed();

    const tables::Fragment taken = HandIns::within(p, Utf8("j.JFRQ00"), Utf8("j.JFSJ00"), Utf8("ca"));
    db::Params binds = taken.params;
    QString sql = Utf8("SELECT j.JFCZY0, b.ZWXM00, j.ZFFS00, j.JFLBID, j.JFBZ00, j.JFJE00, ") + Utf8(PaymentKind) +
                  Utf8(" AS KIND FROM SF_BRJFB0 j ") + Utf8(PaymentKindJoins) +
                  Utf8(" JOIN BM_YGBM00 b ON b.YGBH00 = j.JFCZY0 LEFT JOIN BM_BMBM00 d ON d.BMBH00 = b.BMBH00 WHERE ") + taken.sql;
    if (!who.isEmpty() && who != u"所有收费员") {
        sql += Utf8(" AND COALESCE(b.ZWXM00, '') || '_' || COALESCE(b.XKH000, '') = :who");
        binds.push_back({Utf8("who"), who});
    }
    if (!branch.isEmpty() && branch != u"0") {
        sql += Utf8(" AND TRIM(d.YYID00) = :branch");
        binds.push_back({Utf8("branch"), branch});
    }
    std::map<qint64, AuditCashier> cashiers;
    std::map<QString, bool> kinds;
    for (const db::Row& r : db.query(sql, binds)) {
        AuditCashier& c = cashiers[r.integer(u"JFCZY0")];
        c.id = r.integer(u"JFCZY0");
        c.name = r.str(u"ZWXM00").trimmed();
        c.hasAny = true;
        if (tables::PayMode::category(int(r.integer(u"ZFFS00"))) != tables::PayMode::Category::Cash)
            continue;
        if (r.integer(u"JFLBID") == CashAdvanceClass) {
            c.advances += r.money(u"JFJE00");
            continue;
        }
        if (r.str(u"JFBZ00").trimmed() == u"1") {
            c.refunds += r.money(u"JFJE00");
            continue;
        }
        const QString kind = r.str(u"KIND").trimmed();
        c.byKind[kind] += r.money(u"JFJE00");
        kinds[kind] = true;
    }
    std::vector<const AuditCashier*> columns;
    for (const auto& [id, c] : cashiers) {
        if ((withAmountsOnly && c.byKind.empty() && c.refunds.isZero() && c.advances.isZero()) || int(columns.size()) >= MaxAuditColumns)
            continue;
        columns.push_back(&c);
    }

    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    for (size_t i = 0; i < columns.size(); ++i)
        db.exec(Utf8("INSERT INTO BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSMC) VALUES (:id, :bh, :mc)"),
                Binds({{"id", batch}, {"bh", Utf8("%1").arg(int(i) + 1, 2, 10, QLatin1Char('0'))}, {"mc", columns[i]->name}}));
    int order = 0;
    const auto writeRow = [&](const QString& label, const std::function<Money(const AuditCashier&)>& amountOf, const QString& remark) {
        QString names = Utf8("ID0000, XH0000, DYID00, GHRQ00, XMHJ00, BEIZHU"), values = Utf8(":id, :xh, :xh, :label, :total, :remark");
        Money total;
        db::Params row = Binds({{"id", batch}, {"xh", ++order}, {"label", label}, {"remark", remark}});
        for (size_t i = 0; i < columns.size(); ++i) {
            const QString column = Utf8("GHKS%1").arg(int(i) + 1, 2, 10, QLatin1Char('0'));
            const Money amount = amountOf(*columns[i]);
            total += amount;
            names += Utf8(", ") + column;
            values += Utf8(", :") + column;
            row.push_back({column, amount});
        }
        row.push_back({Utf8("total"), total});
        db.exec(Utf8("INSERT INTO BM_GHKSTJ (") + names + Utf8(") VALUES (") + values + u')', row);
    };
    // The registration slips' kinds: what the formula takes out of the cash to hand in.
    std::map<QString, bool> registrationKinds;
    for (const auto& [kind, used] : kinds) {
        const QString name = db.queryValue(Utf8("SELECT PLMC00 FROM BM_PJLXB0 WHERE TRIM(PLBH00) = :kind"), Binds({{"kind", kind}}))
                                 .toString()
                                 .trimmed();
        registrationKinds[kind] = name.contains(Utf8("挂号"));
        writeRow(Utf8("(%1)%2现金").arg(kind, name.isEmpty() ? Utf8("票据") : name),
                 [k = kind](const AuditCashier& c) {
                     const auto it = c.byKind.find(k);
                     return it == c.byKind.end() ? Money() : it->second;
                 },
                 {});
    }
    writeRow(Utf8("票据退款"), [](const AuditCashier& c) { return c.refunds; }, {});
    // The advance is cash the hand-in takes off what is still due: so does the audit.
    if (std::any_of(columns.begin(), columns.end(), [](const AuditCashier* c) { return !c->advances.isZero(); }))
        writeRow(Utf8("现金预交"), [](const AuditCashier& c) { return -c.advances; }, {});
    const auto handedIn = [&](const AuditCashier& c) {
        Money cash = c.refunds - c.advances;
        for (const auto& [kind, amount] : c.byKind)
            if (!byFormula || !registrationKinds[kind])
                cash += amount;
        return cash;
    };
    writeRow(Utf8("实交现金"), handedIn, byFormula ? Utf8("不含挂号单收入") : QString());
    // The totals row: each cashier's cash to hand in.
    writeRow(Utf8("999999"), handedIn, {});
}

} // namespace

void registerCashAuditProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_JKKJXX_TJ0000"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_KSSJ00", Utf8("00:00:00")),
                               inParam("AS_JSSJ00", Utf8("23:59:59")), inParam("AS_SFY000", Utf8("所有收费员")),
                               inParam("as_YYID00", Utf8("0")), outParam("AD_ID0000"), inParam("as_TJFS00", Utf8("1,0"))}),
                 cashAudit, db::ProcAccess::Writes});
}

} // namespace his::server
