#include "InvoiceBook.h"
#include "NumberedRows.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"
#include "server/tables/IncomeLines.h"
#include "server/tables/PaymentModes.h"

#include <map>

// The charge distribution per cashier: one BM_YYSFTJ row per cashier (BMBH00 his employee number,
// BMMC00 his department), his takings spread over SFXM01..96 by invoice item code or accounting
// item column (BM_PARAMS.XLH000), the cash, bank-card and transfer payments in SFXM97..99, the
// rounding of the payments he took (YPHJ00) and a total row 9999999999. By charge date the lines are those charged in the period and the
// payments those taken in it; by hand-in the payments are those marked on outpatient sheets
// confirmed in the period, and the lines those of the settlements they paid.
namespace his::server {

using tables::HandIns;
using tables::IncomeLines;

namespace {

using db::ProcCall;

constexpr qint64 SpreadTotalKey = 9999999999LL;
constexpr int SpreadMaxColumn = 96;

struct SpreadRow {
    Money total, rounding;
    std::map<int, Money> columns;
};

struct SpreadChoices {
    HandIns::Period period;
    QString cashier;        // a cashier's name; empty: every cashier
    QString payClass;       // "0" all, "1" cash, "2" deposit (by charge date) or account (by hand-in)
    std::optional<qint64> feeClass;
    QString department;     // the cashier's department by name; empty: every one
    QString branch;         // the cashier's department's hospital; empty: every one
    bool byAccounting = false;
    QString accountingItem;   // the chosen accounting item's code; empty: every item
};

bool readSpreadChoices(ProcCall& call, SpreadChoices& c, bool withItem)
{
    c.period = {call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(), call.str(Utf8("AS_JSRQ00")).trimmed(),
                call.str(Utf8("AS_JSSJ00")).trimmed()};
    const HandIns::Period& p = c.period;
    if (!HandIns::isDate(p.fromDate) || !HandIns::isDate(p.toDate) || HandIns::normalTime(p.fromTime) != p.fromTime
        || HandIns::normalTime(p.toTime) != p.toTime) {
        call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
        return false;
    }
    if (const QString who = call.str(Utf8("AS_CZYXM0")).trimmed(); who != u"0")
        c.cashier = who;
    c.payClass = call.str(Utf8("AS_TJLB00")).trimmed();
    if (c.payClass != u"1" && c.payClass != u"2")
        c.payClass = Utf8("0");
    bool ok = false;
    const qint64 fee = call.str(Utf8("AS_BRFB00")).trimmed().toLongLong(&ok);
    if (ok && fee != -1)
        c.feeClass = fee;
    if (const QString dept = call.str(Utf8("as_KSMC00")).trimmed(); dept != u"所有科室")
        c.department = dept;
    if (const QString branch = call.str(Utf8("as_YYID00")).trimmed(); branch != u"%" && branch != u"0")
        c.branch = branch;
    c.byAccounting = call.str(Utf8("AS_XXLB00")).trimmed() == u"1";
    // "name(code)": the code between the last parentheses.
    const QString item = withItem ? call.str(Utf8("AS_HSXMMC")).trimmed() : QString();
    if (item.endsWith(u')') && item.lastIndexOf(u'(') >= 0)
        c.accountingItem = item.mid(item.lastIndexOf(u'(') + 1).chopped(1).trimmed();
    return true;
}

// The cashier's own conditions over BM_YGBM00 `e` and his department BM_BMBM00 `ed`.
tables::Fragment spreadCashierWhere(const SpreadChoices& c)
{
    tables::Fragment w{Utf8("1 = 1"), {}};
    if (!c.cashier.isEmpty())
        w = w && tables::Fragment{Utf8("e.ZWXM00 = :sp_czy"), Binds({{"sp_czy", c.cashier}})};
    if (!c.department.isEmpty())
        w = w && tables::Fragment{Utf8("ed.BMMC00 = :sp_ks"), Binds({{"sp_ks", c.department}})};
    if (!c.branch.isEmpty())
        w = w && tables::Fragment{Utf8("TRIM(ed.YYID00) = :sp_yy"), Binds({{"sp_yy", c.branch}})};
    return w;
}

// Left joins: a bill or payment of no staff cashier (an insurer's settlement) still counts, on a
// row of its own and in the total.
QString spreadCashierJoins(const QString& cashierColumn)
{
    return Utf8(" LEFT JOIN BM_YGBM00 e ON e.YGBH00 = ") + cashierColumn + Utf8(" LEFT JOIN BM_BMBM00 ed ON ed.BMBH00 = e.BMBH00");
}

// The column a line's item takes (COL) and, for the accounting spread, its join.
QString spreadColumn(const SpreadChoices& c) { return c.byAccounting ? Utf8("pa.XLH000") : IncomeLines::invoiceCode(); }
QString spreadColumnJoin(const SpreadChoices& c)
{
    return c.byAccounting ? Utf8(" LEFT JOIN BM_PARAMS pa ON pa.BH0000 = ") + IncomeLines::accountingCode() : QString();
}

tables::Fragment spreadItemWhere(const SpreadChoices& c)
{
    if (!c.byAccounting || c.accountingItem.isEmpty())
        return {Utf8("1 = 1"), {}};
    return {IncomeLines::accountingCode() + Utf8(" LIKE :sp_hs"), Binds({{"sp_hs", c.accountingItem + u'%'}})};
}

// Adds the (CZY, COL, JE) rows of a read to the cashiers' rows.
void addSpreadItems(std::map<qint64, SpreadRow>& rows, const db::ResultSet& read)
{
    for (const db::Row& r : read) {
        const Money amount = r.money(u"JE");
        bool ok = false;
        const int column = r.str(u"COL").trimmed().toInt(&ok);
        for (const qint64 key : {r.integer(u"CZY"), SpreadTotalKey}) {
            SpreadRow& row = rows[key];
            row.total += amount;
            if (ok && column >= 1 && column <= SpreadMaxColumn)
                row.columns[column] += amount;
        }
    }
}

// The (CZY, MODE, JE, SW) sums of the payments SF_BRJFB0 `j` the condition keeps: SW the rounding
// the payment dialog dropped from their change, stored on each of a payment's mode rows alike.
tables::Fragment spreadPaymentSums(const QString& from, const tables::Fragment& w)
{
    return {Utf8("SELECT j.JFCZY0 AS CZY, j.ZFFS00 AS MODE, SUM(j.JFJE00) AS JE, SUM(COALESCE((SELECT z.SSWRJE FROM SF_BRZFMX z ") +
                Utf8("WHERE z.DJH000 = j.DJH000 ORDER BY z.DYCS00 LIMIT 1), 0)) AS SW FROM ") + from + Utf8(" WHERE ") + w.sql +
                Utf8(" GROUP BY j.JFCZY0, j.ZFFS00"),
            w.params};
}

// Adds the (CZY, MODE, JE, SW) payments to the cash, card and transfer columns and the rounding.
void addSpreadPayments(std::map<qint64, SpreadRow>& rows, const db::ResultSet& read)
{
    for (const db::Row& r : read) {
        for (const qint64 key : {r.integer(u"CZY"), SpreadTotalKey})
            rows[key].rounding += r.money(u"SW");
        using tables::PayMode::Category;
        const Category mode = tables::PayMode::category(int(r.integer(u"MODE")));
        const int column = mode == Category::Cash ? 97 : mode == Category::BankCard ? 98 : mode == Category::Transfer ? 99 : 0;
        if (column == 0)
            continue;
        for (const qint64 key : {r.integer(u"CZY"), SpreadTotalKey})
            rows[key].columns[column] += r.money(u"JE");
    }
}

void writeSpread(ProcCall& call, const std::map<qint64, SpreadRow>& rows)
{
    db::Connection& db = call.db();
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    std::map<qint64, QString> departments;
    for (const db::Row& r : db.query(Utf8("SELECT e.YGBH00, d.BMMC00 FROM BM_YGBM00 e LEFT JOIN BM_BMBM00 d ON d.BMBH00 = e.BMBH00")))
        departments[r.integer(u"YGBH00")] = r.str(u"BMMC00").trimmed();
    for (const auto& [key, row] : rows)
        insertNumberedRow(db, Utf8("BM_YYSFTJ"), Utf8("SFXM"),
                          {{Utf8("ID0000"), batch},
                           {Utf8("BMBH00"), key},
                           {Utf8("BMMC00"), key == SpreadTotalKey ? QString() : departments[key]},
                           {Utf8("XMHJ00"), row.total},
                           {Utf8("YPHJ00"), row.rounding}},
                          row.columns);
}

void spreadByChargeDate(ProcCall& call)
{
    call.out(Utf8("AD_ID0000"), 0);
    SpreadChoices c;
    if (!readSpreadChoices(call, c, true))
        return;
    db::Connection& db = call.db();
    IncomeLines::Filter f;
    f.period = c.period;
    f.pay = IncomeLines::payClass(c.payClass);
    f.feeClass = c.feeClass;
    const tables::Fragment w = IncomeLines::where(f) && spreadCashierWhere(c) && spreadItemWhere(c);
    std::map<qint64, SpreadRow> rows;
    addSpreadItems(rows, db.query(Utf8("SELECT b.CZY000 AS CZY, ") + spreadColumn(c) + Utf8(" AS COL, SUM(") +
                                IncomeLines::amount(IncomeLines::FeeKind::All) + Utf8(") AS JE FROM ") + IncomeLines::from() +
                                spreadColumnJoin(c) + spreadCashierJoins(Utf8("b.CZY000")) + Utf8(" WHERE ") + w.sql +
                                Utf8(" GROUP BY b.CZY000, ") + spreadColumn(c),
                            w.params));
    tables::Fragment paid = HandIns::within(c.period, Utf8("j.JFRQ00"), Utf8("j.JFSJ00"), Utf8("sp")) && spreadCashierWhere(c);
    if (c.payClass != u"0")
        paid = paid && tables::Fragment{Utf8("j.JFLBID = :sp_lb"), Binds({{"sp_lb", qint64(c.payClass == u"1" ? 0 : 1)}})};
    const tables::Fragment payments = spreadPaymentSums(Utf8("SF_BRJFB0 j") + spreadCashierJoins(Utf8("j.JFCZY0")), paid);
    addSpreadPayments(rows, db.query(payments.sql, payments.params));
    writeSpread(call, rows);
}

void spreadByHandIn(ProcCall& call)
{
    call.out(Utf8("AD_ID0000"), 0);
    SpreadChoices c;
    if (!readSpreadChoices(call, c, false))
        return;
    c.byAccounting = false;
    db::Connection& db = call.db();
    // The payments marked on outpatient sheets confirmed in the period. A sheet has a row per
    // receipt kind, so it is looked up, not joined: a payment counts once.
    const tables::Fragment sheet = HandIns::sheetsIn(u"k", c.period, true);
    tables::Fragment marked = tables::Fragment{Utf8("EXISTS (SELECT 1 FROM BM_JKB000 k WHERE k.JKDH00 = j.JKBID0 AND ") + sheet.sql + u')',
                                               sheet.params}
                              && spreadCashierWhere(c);
    if (c.payClass == u"1")
        marked = marked && tables::Fragment{Utf8("j.JFLBID = 0"), {}};
    else if (c.payClass == u"2")
        marked = marked && tables::Fragment{Utf8("j.JFLBID <> 0"), {}};
    const QString payments = Utf8("SF_BRJFB0 j") + spreadCashierJoins(Utf8("j.JFCZY0"));
    tables::Fragment lines = marked;
    if (c.feeClass)
        lines = lines && tables::Fragment{Utf8("b.BRFB00 = :sp_fb"), Binds({{"sp_fb", *c.feeClass}})};
    std::map<qint64, SpreadRow> rows;
    // Each settlement's lines once for the cashier who took it, however many payments paid it.
    addSpreadItems(rows, db.query(Utf8("SELECT s.CZY, ") + IncomeLines::invoiceCode() + Utf8(" AS COL, SUM(") +
                                IncomeLines::amount(IncomeLines::FeeKind::All) + Utf8(") AS JE FROM ") + IncomeLines::from() +
                                Utf8(" JOIN (SELECT DISTINCT j.JFCZY0 AS CZY, j.JZDH00 FROM ") + payments +
                                Utf8(" WHERE j.JZDH00 <> 0 AND ") + marked.sql + Utf8(") s ON s.JZDH00 = b.JZDH00 WHERE ") +
                                (c.feeClass ? Utf8("b.BRFB00 = :sp_fb") : Utf8("1 = 1")) + Utf8(" GROUP BY s.CZY, ") +
                                IncomeLines::invoiceCode(),
                            lines.params));
    const tables::Fragment sums = spreadPaymentSums(payments, marked);
    addSpreadPayments(rows, db.query(sums.sql, sums.params));
    writeSpread(call, rows);
}

} // namespace

void registerChargeSpreadProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_SFYMX0_BB0000"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_KSSJ00", Utf8("00:00:00")),
                               inParam("AS_JSSJ00", Utf8("23:59:59")), inParam("AS_HSXMMC", Utf8("所有项目")), inParam("AS_CZYXM0", Utf8("0")),
                               inParam("AS_XXLB00", Utf8("0")), inParam("AS_TJLB00", Utf8("0")), inParam("AS_BRFB00", Utf8("-1")),
                               inParam("as_KSMC00", Utf8("所有科室")), inParam("as_YYID00", Utf8("%")), outParam("AD_ID0000")}),
                 spreadByChargeDate, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_SFJKMX_BB0000"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_KSSJ00", Utf8("00:00:00")),
                               inParam("AS_JSSJ00", Utf8("23:59:59")), inParam("AS_CZYXM0", Utf8("0")), inParam("AS_XXLB00", Utf8("0")),
                               inParam("AS_BRFB00", Utf8("-1")), inParam("AS_TJLB00", Utf8("0")), inParam("as_KSMC00", Utf8("所有科室")),
                               inParam("as_YYID00", Utf8("%")), outParam("AD_ID0000")}),
                 spreadByHandIn, db::ProcAccess::Writes});
}

} // namespace his::server
