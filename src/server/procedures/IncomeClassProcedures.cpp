/*
 * Answers two report procedures that share one course: check the period, turn the inputs into a
 * filter and extra SQL conditions, sum the matching lines by group, gather the sums in a map of
 * ClassRow, then write them under a fresh batch number. AD_ID0000 is set to 0 at the start and
 * gets the batch number only after the query, so a refused call hands back 0.
 */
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

// The outpatient income by class, under new BM_GHKSTJ batches:
// - the classification summary: per cashier (GHRQ00 his name, the bill's cashier), the lines of
//   the bills settled in the period of one payment category, spread over GHKSnn by invoice item
//   code, the column captions in BM_GHKSTJ_KSDY00. "记账单" are bills charged to an account
//   (account class not 0); "银行卡" cash-class bills whose settlement took a bank-card payment;
//   "现金" the other cash-class bills.
// - the income by patient class: per insurance patient class (GHRQ00 its code, BEIZHU its short
//   name), the lines charged in the period: XMHJ00 total, GHKS01 self-paid, GHKS02 charged to a
//   payer; the totals row "99".
namespace his::server {

using tables::HandIns;
using tables::IncomeLines;

namespace {

using db::ProcCall;

// On false the call has already been refused, so the caller only has to return. The period is
// filled in either way.
bool readIncomeClassPeriod(ProcCall& call, HandIns::Period& p)
{
    p = {call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(), call.str(Utf8("AS_JSRQ00")).trimmed(),
         call.str(Utf8("AS_JSSJ00")).trimmed()};
    // A time passes only if normalTime leaves it unchanged; one in another form is refused, not
    // corrected. Whether the start lies before the end is not tested here.
    if (HandIns::isDate(p.fromDate) && HandIns::isDate(p.toDate) && HandIns::normalTime(p.fromTime) == p.fromTime
        && HandIns::normalTime(p.toTime) == p.toTime)
        return true;
    call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
    return false;
}

// One output row while it is being summed. The columns are keyed by the number in GHKSnn and hold
// only numbers that received an amount; the remark is used by the patient class report alone.
struct ClassRow {
    QString remark;
    Money total;
    std::map<int, Money> columns;
};

void incomeClassSummary(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_ID0000"), 0);
    IncomeLines::Filter f;
    if (!readIncomeClassPeriod(call, f.period))
        return;
    f.bySettlement = true;
    // A blank name means the same as "所有收费员": no limit on the cashier.
    if (const QString who = call.str(Utf8("AS_CZYXM0")).trimmed(); !who.isEmpty() && who != u"所有收费员")
        f.cashierName = who;
    const QString category = call.str(Utf8("AS_TJLB00")).trimmed();
    // EXISTS instead of a join keeps a settlement with two card payments from counting its lines
    // twice in the SUM. A bill paid partly by card falls under "银行卡" with its full amount.
    const QString card = Utf8("EXISTS (SELECT 1 FROM SF_BRJFB0 pj WHERE pj.JZDH00 = b.JZDH00 AND pj.ZFFS00 = :fl_card)");
    tables::Fragment w = IncomeLines::where(f);
    // A missing account class counts as 0, thus as cash class. The two cash categories differ only
    // by the NOT, so no bill falls into both; any other category, blank included, is refused
    // before anything is queried.
    if (category == u"记账单")
        w = w && tables::Fragment{Utf8("COALESCE(b.JFLBID, 0) <> 0"), {}};
    else if (category == u"银行卡" || category == u"现金")
        w = w && tables::Fragment{Utf8("COALESCE(b.JFLBID, 0) = 0 AND ") + (category == u"现金" ? Utf8("NOT ") : QString()) + card,
                                  Binds({{"fl_card", tables::PayMode::BankCard}})};
    else
        return call.refuse(Utf8("统计类别不正确!"), Utf8("AS_TJLB00=") + category);

    std::map<QString, ClassRow> rows;
    std::map<int, QString> captions;
    // MIN picks one caption per code and cashier, so differing item names under one code do not
    // split the group.
    for (const db::Row& r : db.query(Utf8("SELECT b.CZYXM0 AS CZY, fp.BH0000 AS COL, MIN(fp.XMMC00) AS MC, SUM(") +
                                         IncomeLines::amount(IncomeLines::FeeKind::All) + Utf8(") AS JE FROM ") + IncomeLines::from() +
                                         Utf8(" WHERE ") + w.sql + Utf8(" GROUP BY b.CZYXM0, fp.BH0000"),
                                     w.params)) {
        ClassRow& row = rows[r.str(u"CZY").trimmed()];
        const Money amount = r.money(u"JE");
        // Added before the column is checked, so the total can exceed the sum of the columns:
        // 30.00 under code "07" and 5.00 under "A1" give a total of 35.00 with only 30.00 in
        // GHKS07.
        row.total += amount;
        bool ok = false;
        const int n = r.str(u"COL").trimmed().toInt(&ok);
        if (ok && n >= 1 && n <= 99) {
            row.columns[n] += amount;
            captions[n] = r.str(u"MC").trimmed();
        }
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    // Captions belong to the batch, not to a cashier, and their number is padded to two digits: 7
    // is written as "07".
    for (const auto& [n, caption] : captions)
        db.exec(Utf8("INSERT INTO BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSMC) VALUES (:id, :bh, :mc)"),
                Binds({{"id", batch}, {"bh", Utf8("%1").arg(n, 2, 10, QLatin1Char('0'))}, {"mc", caption}}));
    for (const auto& [cashier, row] : rows)
        insertNumberedRow(db, Utf8("BM_GHKSTJ"), Utf8("GHKS"), {{Utf8("ID0000"), batch}, {Utf8("GHRQ00"), cashier}, {Utf8("XMHJ00"), row.total}},
                          row.columns);
}

void incomeByPatientClass(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_ID0000"), 0);
    IncomeLines::Filter f;
    if (!readIncomeClassPeriod(call, f.period))
        return;
    // Each conversion sets ok before its condition is tested, so blank or non-numeric text leaves
    // the filter off just as -1 does, while "0" does filter.
    bool ok = false;
    if (const qint64 fee = call.str(Utf8("AD_FBBH00")).trimmed().toLongLong(&ok); ok && fee != -1)
        f.feeClass = fee;
    tables::Fragment w = IncomeLines::where(f);
    if (const qint64 who = call.str(Utf8("AD_SFY000")).trimmed().toLongLong(&ok); ok && who != -1)
        w = w && tables::Fragment{Utf8("b.CZY000 = :lb_czy"), Binds({{"lb_czy", who}})};
    const QString state = call.str(Utf8("AD_TJLB00")).trimmed();
    // "1" keeps lines of bills with settlement number 0, "2" those with another number; any other
    // value adds no condition.
    if (state == u"1")
        w = w && tables::Fragment{Utf8("b.JZDH00 = 0"), {}};
    else if (state == u"2")
        w = w && tables::Fragment{Utf8("b.JZDH00 <> 0"), {}};
    // A condition on p also drops the bills without a patient record, which the LEFT JOIN below
    // would otherwise keep.
    if (const QString cls = call.str(Utf8("AS_YBBRLB")).trimmed(); cls != u"-1" && !cls.isEmpty())
        w = w && tables::Fragment{Utf8("TRIM(p.YBBRLB) = :lb_lb"), Binds({{"lb_lb", cls}})};
    if (const QString centre = call.str(Utf8("AS_YBZXLB")).trimmed(); centre != u"-1" && !centre.isEmpty())
        w = w && tables::Fragment{Utf8("TRIM(p.YBBRLB) IN (SELECT TRIM(YBBRLB) FROM BM_YBBRLB WHERE TRIM(YBZXLB) = :lb_zx)"),
                                  Binds({{"lb_zx", centre}})};

    std::map<QString, ClassRow> rows;
    ClassRow total;
    for (const db::Row& r : db.query(
             Utf8("SELECT COALESCE(TRIM(p.YBBRLB), '') AS LB, SUM(") + IncomeLines::amount(IncomeLines::FeeKind::All) + Utf8(") AS JE, SUM(") +
                 IncomeLines::amount(IncomeLines::FeeKind::SelfPaid) + Utf8(") AS ZF, SUM(") + IncomeLines::amount(IncomeLines::FeeKind::Charged) +
                 Utf8(") AS JZ FROM ") + IncomeLines::from() + Utf8(" LEFT JOIN BM_BRXXB0 p ON p.BRID00 = b.BRID00 WHERE ") + w.sql +
                 Utf8(" GROUP BY COALESCE(TRIM(p.YBBRLB), '')"),
             w.params)) {
        ClassRow& row = rows[r.str(u"LB")];
        // Each sum goes into its class row and the totals row alike. Classes with 100 (40
        // self-paid, 60 charged) and 50 (50 and 0) give totals of 150, 90 and 60.
        for (ClassRow* each : {&row, &total}) {
            each->total += r.money(u"JE");
            each->columns[1] += r.money(u"ZF");
            each->columns[2] += r.money(u"JZ");
        }
    }
    // Runs before the totals row joins the map, so "99" is not looked up as a class and keeps its
    // own label. A code without an entry gets an empty remark.
    for (auto& [code, row] : rows)
        row.remark = db.queryValue(Utf8("SELECT MIN(BRLBJC) FROM BM_YBBRLB WHERE TRIM(YBBRLB) = :lb"), Binds({{"lb", code}})).toString().trimmed();
    total.remark = Utf8("合计");
    // Added even when the query found nothing, so the batch still holds a totals row.
    rows[Utf8("99")] = total;

    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    for (const auto& [code, row] : rows)
        insertNumberedRow(db, Utf8("BM_GHKSTJ"), Utf8("GHKS"),
                          {{Utf8("ID0000"), batch}, {Utf8("GHRQ00"), code}, {Utf8("BEIZHU"), row.remark}, {Utf8("XMHJ00"), row.total}},
                          row.columns);
}

} // namespace

void registerIncomeClassProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_SFYTJ0_MXSR00"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_KSSJ00", Utf8("00:00:00")), inParam("AS_JSRQ00"),
                               inParam("AS_JSSJ00", Utf8("23:59:59")), inParam("AS_CZYXM0", Utf8("所有收费员")), inParam("AS_TJLB00"),
                               outParam("AD_ID0000")}),
                 incomeClassSummary, db::ProcAccess::Writes});
    // "-1" stands for no limit in the four selection inputs, and AD_TJLB00 "0" takes bills
    // whatever their settlement number.
    r.procedure({Utf8("SP_SF_MZBRLBSRTJB"),
                 withMessages({inParam("AS_YBZXLB", Utf8("-1")), inParam("AS_YBBRLB", Utf8("-1")), inParam("AD_FBBH00", Utf8("-1")),
                               inParam("AD_SFY000", Utf8("-1")), inParam("AD_TJLB00", Utf8("0")), inParam("AS_KSRQ00"),
                               inParam("AS_KSSJ00", Utf8("00:00:00")), inParam("AS_JSRQ00"), inParam("AS_JSSJ00", Utf8("23:59:59")),
                               outParam("AD_ID0000")}),
                 incomeByPatientClass, db::ProcAccess::Writes});
}

} // namespace his::server
