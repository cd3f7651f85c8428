/*
 * Turns marked hand-in sheets into report rows, and also records cash advances, confirmations,
 * corrected amounts and reprinted sheet receipts. A statistic reads its period from the call,
 * checks it, narrows the sheets with an SQL fragment on alias j, draws a batch number, writes its
 * rows under that number and hands it back for the report to read. The daily report has no sheets
 * to read yet, so it has markHandInSheet build them first, passing arguments through the call's
 * own parameters. The editing procedures lock the row they depend on before testing its state, and
 * a refusal is left on the call as a message.
 */
#include "HandInSheets.h"
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"
#include "server/tables/ReceiptBooks.h"

#include <map>

// The procedures behind the hand-in reports, run in the caller's save and never committing.
// The statistics write their rows under a new batch number of BM_GHKSTJ (or SF_SFYJKB) and change
// nothing else; the daily report builds provisional sheets that its caller rolls back.
namespace his::server {

using tables::HandIns;

namespace {

using db::ProcCall;

// Gathers the four period parameters trimmed but unchecked, so validPeriod has to pass before the
// values reach a query.
HandIns::Period periodOf(ProcCall& call)
{
    return {call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(), call.str(Utf8("AS_JSRQ00")).trimmed(),
            call.str(Utf8("AS_JSSJ00")).trimmed()};
}

// Besides a real date, each time must already be in the form normalTime gives back. A time it
// cannot read yields an empty optional, which never equals a string, so unreadable and merely
// unusual spellings are both refused.
bool validPeriod(ProcCall& call, const HandIns::Period& p)
{
    if (HandIns::isDate(p.fromDate) && HandIns::isDate(p.toDate) && HandIns::normalTime(p.fromTime) == p.fromTime
        && HandIns::normalTime(p.toTime) == p.toTime)
        return true;
    // The refusal is placed on the call here, so a caller just returns on false and adds no
    // message of its own.
    call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
    return false;
}

// One BM_GHKSTJ row: its label, numbered amounts (GHKS01 ...) and the named extras.
void writeBatchRow(db::Connection& db, qint64 batch, int order, const QString& label, const std::vector<Money>& amounts,
                   const std::map<QString, db::Value>& extras = {})
{
    // The row's order goes into both XH0000 and DYID00 through the one bind :xh.
    QString columns = Utf8("ID0000, XH0000, DYID00, GHRQ00"), values = Utf8(":id, :xh, :xh, :label");
    db::Params binds = Binds({{"id", batch}, {"xh", order}});
    binds.push_back({Utf8("label"), label});
    for (size_t i = 0; i < amounts.size(); ++i) {
        // The number is padded to two digits, so index 0 gives GHKS01 and index 11 gives GHKS12.
        // The same text names the column and its bind, which keeps the two lists in step.
        const QString column = Utf8("GHKS%1").arg(int(i) + 1, 2, 10, QLatin1Char('0'));
        columns += Utf8(", ") + column;
        values += Utf8(", :") + column;
        binds.push_back({column, amounts[i]});
    }
    // Extra column names become part of the SQL text while their values are bound, so the names
    // have to be literals from the code and never input. None may repeat a column already listed.
    for (const auto& [column, value] : extras) {
        columns += Utf8(", ") + column;
        values += Utf8(", :") + column;
        binds.push_back({column, value});
    }
    db.exec(Utf8("INSERT INTO BM_GHKSTJ (") + columns + Utf8(") VALUES (") + values + u')', binds);
}

// SP_SF_SFYJK0_RBB000: the provisional sheets of the period's cashier (or of every cashier with
// open payments taken in the period), by the hand-in's own rule, copied under a new batch number
// into SF_SFYJKB: one row per receipt kind, or per cashier when AS_SFASFY is "Y".
void dailyReport(ProcCall& call)
{
    db::Connection& db = call.db();
    // Set before the first check, so a refused period leaves batch number 0 and not an unset
    // result.
    call.out(Utf8("AS_JKDH00"), Utf8("0"));
    const HandIns::Period p = periodOf(call);
    if (!validPeriod(call, p))
        return;
    // Either the fixed text for all cashiers, which is also the registered default, or one cashier
    // as "name_badge".
    const QString who = call.str(Utf8("AS_SFY000")).trimmed();
    const bool perCashier = call.str(Utf8("AS_SFASFY")).trimmed() == u"Y";
    const tables::Fragment taken = HandIns::within(p, Utf8("j.JFRQ00"), Utf8("j.JFSJ00"), Utf8("rb"));
    db::Params binds = taken.params;
    // The period's start serves just to pick the cashiers, through their payments not yet on a
    // sheet (JKBID0 = 0). The sheets built below get the period's end alone as their cut-off, as a
    // real hand-in would.
    QString sql = Utf8("SELECT DISTINCT b.YGBH00, b.ZWXM00 FROM SF_BRJFB0 j JOIN BM_YGBM00 b ON b.YGBH00 = j.JFCZY0 "
                       "WHERE j.JKBID0 = 0 AND ") + taken.sql;
    if (who != u"所有收费员") {
        // Both parts are wrapped in COALESCE because a null would make the whole concatenation
        // null in standard SQL and the cashier could not be matched. Someone without a badge is
        // found as "name_".
        sql += Utf8(" AND COALESCE(b.ZWXM00, '') || '_' || COALESCE(b.XKH000, '') = :who");
        binds.push_back({Utf8("who"), who});
    }
    const db::ResultSet cashiers = db.query(sql + Utf8(" ORDER BY b.YGBH00"), binds);
    const qint64 batch = db.nextValue(Utf8("SQ_SF_SFYJKB_JKDH00"));
    // Returned before any sheet is built, so a period without open payments still gives a batch
    // number, with no rows under it.
    call.out(Utf8("AS_JKDH00"), QString::number(batch));
    // The hand-in procedure's parameters for each cashier: the cut-off is the period's end.
    call.out(Utf8("AS_JSRQ00"), p.toDate);
    // markHandInSheet reads its arguments from the call, so the checked and trimmed values are
    // written back to the parameters it looks up. The date and time are the same for every cashier
    // and are set once.
    call.out(Utf8("AS_JSSJ00"), p.toTime);
    std::vector<qint64> sheets;
    for (const db::Row& c : cashiers) {
        // The one argument that changes per cashier; it must be set before the call that marks his
        // sheet.
        call.out(Utf8("AD_SFY000"), c.integer(u"YGBH00"));
        const qint64 sheet = markHandInSheet(call, true);
        // A 0 from a provisional sheet can simply mean nothing was open, so a refusal is
        // recognised by the message text and not by the number. It ends the whole report, while an
        // empty cashier is skipped.
        if (!call.str(Utf8("AS_YHMSG0")).isEmpty())
            return;
        if (sheet != 0)
            sheets.push_back(sheet);
    }
    for (const qint64 sheet : sheets) {
        // A sheet belongs to one cashier, so grouping it by his name folds its receipt kinds into
        // one row, and grouping by PJBH00 keeps a row per kind. Sheets are copied one at a time,
        // so two cashiers of the same name are not added together.
        const QString group = perCashier ? Utf8("SFYXM0") : Utf8("PJBH00");
        // A sheet's rows of the hand-in receipt's own kind are left out. The number range is kept
        // for a row per kind, but is NULL for a row per cashier, which spans several kinds of
        // paper.
        db.exec(Utf8("INSERT INTO SF_SFYJKB (JKDH00, PJBH00, PJMC00, PJQSH0, PJZZH0, CZYXM0, PJHJJE, XJJE00, ZZJE00, YHKJE0, JZJE00, "
                     "GFJE00, YBZF00, DZQBJE, GWYBZ0, SBTCJJ, PJZFH0, PJZFJE, HSZFH0, HSZFJE, JKJE00) "
                     "SELECT :batch, ") +
                    (perCashier ? Utf8("'', '', NULL, NULL, SFYXM0, ") : Utf8("PJBH00, MAX(PJMC00), MIN(PJQSH0), MAX(PJZZH0), MAX(SFYXM0), ")) +
                    Utf8("SUM(PJHJJE), SUM(XJJE00), SUM(ZZJE00), SUM(YHKJE0), SUM(JZJE00), SUM(GFJE00), SUM(YBZF00), SUM(DZQBJE), 0, 0, "
                         "SUM(PJZFH0), SUM(PJZFJE), SUM(HSZFH0), SUM(HSZFJE), SUM(JKJE00) FROM VW_SF_JKB000 WHERE JKDH00 = :sheet "
                         "AND PJBH00 <> :handin GROUP BY ") + group,
                Binds({{"batch", batch}, {"sheet", sheet}, {"handin", QString(tables::ReceiptBooks::HandInSheets)}}));
    }
    // One sheet already has a single row per kind and needs no merging. With two, kind "1" holding
    // 100 in cash from one cashier and 50 from another becomes a single row of 150.
    if (!perCashier && sheets.size() > 1) {
        // Every cashier's rows of one receipt kind become one row of the kind; the number ranges
        // of several books make no range.
        const db::ResultSet merged = db.query(
            Utf8("SELECT PJBH00, MAX(PJMC00) AS PJMC00, SUM(PJHJJE) AS PJHJJE, "
                 "SUM(XJJE00) AS XJJE00, SUM(ZZJE00) AS ZZJE00, SUM(YHKJE0) AS YHKJE0, SUM(JZJE00) AS JZJE00, SUM(GFJE00) AS GFJE00, "
                 "SUM(YBZF00) AS YBZF00, SUM(DZQBJE) AS DZQBJE, SUM(PJZFH0) AS PJZFH0, SUM(PJZFJE) AS PJZFJE, SUM(HSZFH0) AS HSZFH0, "
                 "SUM(HSZFJE) AS HSZFJE, SUM(JKJE00) AS JKJE00 FROM SF_SFYJKB WHERE JKDH00 = :batch GROUP BY PJBH00"),
            Binds({{"batch", batch}}));
        // The sums above come from these same rows, so they must be read before the delete. The
        // merged rows then go in under the same batch number, which the caller has already been
        // given.
        db.exec(Utf8("DELETE FROM SF_SFYJKB WHERE JKDH00 = :batch"), Binds({{"batch", batch}}));
        // A merged row belongs to no single cashier, so it carries the selection text the report
        // was asked for in place of a name.
        for (const db::Row& r : merged)
            db.exec(Utf8("INSERT INTO SF_SFYJKB (JKDH00, PJBH00, PJMC00, PJQSH0, PJZZH0, CZYXM0, PJHJJE, XJJE00, ZZJE00, YHKJE0, "
                         "JZJE00, GFJE00, YBZF00, DZQBJE, GWYBZ0, SBTCJJ, PJZFH0, PJZFJE, HSZFH0, HSZFJE, JKJE00) VALUES (:batch, "
                         ":bh, :mc, NULL, NULL, :who, :hj, :xj, :zz, :yhk, :jz, :gf, :yb, :qb, 0, 0, :zfh, :zfje, :hsh, :hsje, :jk)"),
                    Binds({{"batch", batch}, {"bh", r.str(u"PJBH00")}, {"mc", r.str(u"PJMC00")}, {"who", who}, {"hj", r.money(u"PJHJJE")}, {"xj", r.money(u"XJJE00")},
                           {"zz", r.money(u"ZZJE00")}, {"yhk", r.money(u"YHKJE0")}, {"jz", r.money(u"JZJE00")},
                           {"gf", r.money(u"GFJE00")}, {"yb", r.money(u"YBZF00")}, {"qb", r.money(u"DZQBJE")},
                           {"zfh", r.integer(u"PJZFH0")}, {"zfje", r.money(u"PJZFJE")}, {"hsh", r.integer(u"HSZFH0")},
                           {"hsje", r.money(u"HSZFJE")}, {"jk", r.money(u"JKJE00")}}));
    }
}

// SP_SF_SFYXJ0_YJREG0: a cashier's cash advance to the finance office, a payment row of account
// class 5 in cash that his next hand-in takes off the cash still due.
void cashAdvance(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 cashier = call.integer(Utf8("AD_SFY000"));
    const Money amount = call.money(Utf8("AD_YJJE00"));
    const QString where = Utf8("SFY000=%1 YJJE00=%2").arg(cashier).arg(amount.toString(2));
    // A negative advance would raise the cash due instead of lowering it, since the hand-in
    // subtracts the amount. Zero passes this check.
    if (amount < Money())
        return call.refuse(Utf8("现金预交金额应该不能是负值!"), where);
    // The cashier number defaults to 0, so the first test catches a call that left it out without
    // asking the database.
    if (cashier <= 0
        || db.queryValue(Utf8("SELECT COUNT(*) FROM BM_YGBM00 WHERE YGBH00 = :id"), Binds({{"id", cashier}})).toInt() == 0)
        return call.refuse(Utf8("收费员不存在!"), where);
    const Stamp t = stampNow(db);
    // The cashier's advance: account class 5, on no patient.
    tables::PaymentRow advance;
    // This class makes markHandInSheet book the row as an advance, outside the totals and before
    // it looks at the payment mode. With 500 taken in cash and an advance of 200, the cash to hand
    // in is 500 + 0 - 200 = 300.
    advance.accountClass = 5;
    advance.amount = amount;
    advance.mode = tables::PayMode::Cash;
    advance.operatorId = cashier;
    advance.operatorName = call.str(Utf8("AS_SFYXM0")).trimmed();
    advance.date = t.date;
    advance.time = t.time;
    // Sheet 0 marks the payment as open, so a later hand-in can pick it up.
    advance.sheet = 0;
    tables::Payments::insert(db, advance);
}

// One hand-in sheet with its rows per receipt kind added together; due is the cash it owes and
// handedIn the amount recorded under item "07".
struct SheetFigures {
    qint64 sheet = 0;
    QString cashierNo, cashierName;
    Money due, handedIn, card, transfer, wallet;
    bool confirmed = false;
};

// Folds the rows of each selected sheet into one entry, in sheet number order. The condition must
// use the alias j. Takings are summed over the kinds, but the item "07" amount and the
// confirmation repeat on each joined row, so they use MAX: 300 handed in on a sheet of three kinds
// stays 300, where SUM would give 900. The left joins keep sheets that have neither.
std::vector<SheetFigures> sheetFigures(db::Connection& db, const tables::Fragment& which)
{
    std::vector<SheetFigures> list;
    for (const db::Row& r : db.query(Utf8("SELECT j.JKDH00, MAX(j.SFY000) AS SFY000, MAX(j.SFYXM0) AS SFYXM0, SUM(j.JKJE00) AS JKJE00, "
                                          "SUM(j.YHKJE0) AS YHKJE0, SUM(j.ZZJE00) AS ZZJE00, SUM(j.DZQBJE) AS DZQBJE, "
                                          "MAX(k.XMJE00) AS XMJE00, MAX(c.JKDH00) AS QR FROM BM_JKB000 j "
                                          "LEFT JOIN BM_JKKJMX k ON k.JKDH00 = j.JKDH00 AND k.XMBH00 = '07' "
                                          "LEFT JOIN BM_JKQR00 c ON c.JKDH00 = j.JKDH00 WHERE ") +
                                         which.sql + Utf8(" GROUP BY j.JKDH00 ORDER BY j.JKDH00"),
                                     which.params)) {
        SheetFigures f;
        f.sheet = r.integer(u"JKDH00");
        f.cashierNo = r.str(u"SFY000").trimmed();
        f.cashierName = r.str(u"SFYXM0").trimmed();
        f.due = r.money(u"JKJE00");
        f.handedIn = r.money(u"XMJE00");
        f.card = r.money(u"YHKJE0");
        f.transfer = r.money(u"ZZJE00");
        f.wallet = r.money(u"DZQBJE");
        // The joined sheet number is null exactly when the left join found no confirmation.
        f.confirmed = !r.isNull(u"QR");
        list.push_back(f);
    }
    return list;
}

// SP_SF_SFJKQR_TJ0000: one row per outpatient sheet of the period (by hand-in or confirmation
// time): the balance the cashier carried over from his earlier sheets (what was due and not
// handed in), the sheet's deposit cash in and out and its cash settlements, the cash due and
// handed in, and the card, transfer and wallet takings. XMHJ00 holds the sheet number, BEIZHU
// "0" while it is unconfirmed, BEIZH1 its period.
void confirmationStatistics(ProcCall& call)
{
    db::Connection& db = call.db();
    const HandIns::Period p = periodOf(call);
    if (!validPeriod(call, p))
        return;
    const bool byConfirmation = call.str(Utf8("AS_TJFS00")).trimmed() == u"1";
    tables::Fragment which = HandIns::sheetsIn(u"j", p, byConfirmation);
    const qint64 cashier = call.integer(Utf8("AS_SFY000"));
    // The cashier number is bound as text because the sheet rows store it that way. A value of 0
    // leaves the selection open to all cashiers.
    if (cashier != 0)
        which = which && tables::Fragment{Utf8("j.SFY000 = :only"), Binds({{"only", QString::number(cashier)}})};
    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    int order = 0;
    for (const SheetFigures& f : sheetFigures(db, which)) {
        // Earlier means a lower sheet number, whatever the report's period, so the carried balance
        // reaches back to the cashier's first outpatient sheet. It is worked out anew for each row
        // and does not depend on which sheets are listed.
        const tables::Fragment earlier{Utf8("j.MZBZ00 = '0' AND j.SFY000 = :sfy AND j.JKDH00 < :jk"),
                                       Binds({{"sfy", f.cashierNo}, {"jk", f.sheet}})};
        // A shortfall adds to the balance and a surplus takes from it. Earlier sheets with 500 due
        // and 450 handed in, then 300 due and 320 handed in, carry 50 - 20 = 30.
        Money carried;
        for (const SheetFigures& e : sheetFigures(db, earlier))
            carried += e.due - e.handedIn;
        Money depositIn, depositOut, settled;
        // Reads the sheet's payments in cash (mode 1) singly, because the split below needs each
        // one's account class and sign, which the sheet's sums no longer show.
        for (const db::Row& r : db.query(Utf8("SELECT JFLBID, JFJE00 FROM SF_BRJFB0 WHERE JKBID0 = :jk AND ZFFS00 = 1"),
                                         Binds({{"jk", f.sheet}}))) {
            const Money a = r.money(u"JFJE00");
            // Deposits are parted by sign, and money paid back stays negative in depositOut. Class
            // 5, the cash advance, is in neither figure: it is no settlement and has already
            // lowered the cash due.
            if (r.integer(u"JFLBID") == 1)
                (a < Money() ? depositOut : depositIn) += a;
            else if (r.integer(u"JFLBID") != 5)
                settled += a;
        }
        const auto [from, to] = HandIns::sheetPeriod(db, f.sheet);
        // What the cashier owes by now. With 30 carried and 200 due this is 230, and handing in
        // 200 leaves 30 in the eighth column.
        const Money actual = carried + f.due;
        // Position decides the column, so GHKS01 is the carried balance, GHKS08 what is still owed
        // and GHKS12 the wallet. The empty amount holds GHKS11 in place; dropping it would move
        // the wallet to the wrong column. The sheet number is passed as Money because XMHJ00
        // otherwise carries amounts.
        writeBatchRow(db, batch, ++order, f.cashierName,
                      {carried, depositIn, depositOut, settled, f.due, actual, f.handedIn, actual - f.handedIn, f.card, f.transfer,
                       Money(), f.wallet},
                      {{Utf8("XMHJ00"), Money::fromYuan(f.sheet)},
                       {Utf8("BEIZHU"), f.confirmed ? Utf8("1") : Utf8("0")},
                       {Utf8("BEIZH1"), from + Utf8("至") + to}});
    }
    call.out(Utf8("AD_ID0000"), batch);
    call.out(Utf8("AS_KSSJSJ"), p.fromDate + p.fromTime);
}

// SP_SF_BRJKQR_EDIT00: a sheet confirmed ("1") or the cash actually handed in on it changed
// ("2", item "07"), under the sheet's row lock; a confirmed sheet is never changed again.
void confirmationEdit(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 sheet = call.integer(Utf8("AD_JKDH00"));
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    const QString kind = call.str(Utf8("AD_CZBZ00")).trimmed();
    const Money amount = call.money(Utf8("AD_JRJE00"));
    const QString where = Utf8("JKDH00=%1 CZY000=%2 CZBZ00=%3 JRJE00=%4").arg(sheet).arg(op).arg(kind, amount.toString(2));
    if (kind != u"1" && kind != u"2")
        return call.refuse(Utf8("操作标志[%1]不正确!").arg(kind), where);
    // The lock comes before the confirmation test. Of two edits at once, the second waits here and
    // then sees the confirmation the first one made; testing first would let both through.
    if (db.query(Utf8("SELECT JKDH00 FROM BM_JKB000 WHERE JKDH00 = :jk") + db.dialect().forUpdate(), Binds({{"jk", sheet}})).empty())
        return call.refuse(Utf8("缴款单[%1]不存在!").arg(sheet), where);
    if (!db.query(Utf8("SELECT JKDH00 FROM BM_JKQR00 WHERE JKDH00 = :jk"), Binds({{"jk", sheet}})).empty())
        return call.refuse(Utf8("缴款单[%1]已确认,不能再修改!").arg(sheet), where);
    // Confirming takes the operator's name from the staff table and not from the call, and ignores
    // the amount passed along.
    if (kind == u"1") {
        const Stamp t = stampNow(db);
        const db::Value name = db.queryValue(Utf8("SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :id"), Binds({{"id", op}}));
        tables::HandIns::confirm(db, sheet, t.date, t.time, op, name.toString().trimmed());
        return;
    }
    // Tested just for a change of amount. Negative amounts are refused together with zero.
    if (amount <= Money())
        return call.refuse(Utf8("今日上交金额不能为零！"), where);
    // Replaces the figure stored when the sheet was marked, which was the cash due. Any difference
    // then shows up as a carried balance in confirmationStatistics.
    tables::HandIns::setHandedIn(db, sheet, amount);
}

// SP_SF_MZSFYJK_HZBB00: per cashier of the outpatient sheets made in the period, what the receipts
// took (GHKS01) and what refunds paid out (GHKS02, positive); of one cashier by name and of one
// branch when given ("0" all).
void handInSummary(ProcCall& call)
{
    db::Connection& db = call.db();
    const HandIns::Period p = periodOf(call);
    if (!validPeriod(call, p))
        return;
    // The last argument selects by the time the sheet was made, not by its confirmation.
    tables::Fragment which = HandIns::sheetsIn(u"j", p, false);
    const QString name = call.str(Utf8("AS_CZYXM0")).trimmed();
    // Blank and "0" both mean no restriction, here and for the branch below.
    if (!name.isEmpty() && name != u"0")
        which = which && tables::Fragment{Utf8("TRIM(j.SFYXM0) = :name"), {{Utf8("name"), name}}};
    const QString branch = call.str(Utf8("as_YYID00")).trimmed();
    if (!branch.isEmpty() && branch != u"0")
        which = which && tables::Fragment{Utf8("TRIM(j.YYID00) = :branch"), {{Utf8("branch"), branch}}};
    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    int order = 0;
    // Grouped by cashier number with the name merely carried along, so two cashiers of the same
    // name keep separate rows.
    for (const db::Row& r : db.query(Utf8("SELECT j.SFY000, MAX(j.SFYXM0) AS SFYXM0, SUM(COALESCE(j.ZJJE00, 0)) AS ZJ, "
                                          "SUM(COALESCE(j.TKXJ00, 0)) AS TK FROM BM_JKB000 j WHERE ") +
                                         which.sql + Utf8(" GROUP BY j.SFY000 ORDER BY j.SFY000"),
                                     which.params)) {
        const Money refunds = r.money(u"TK");
        // Refunds are stored as negative amounts and are already inside the total, so subtracting
        // them restores what was taken. A total of 900 with refunds of -100 gives 1000 taken and
        // 100 paid out.
        writeBatchRow(db, batch, ++order, r.str(u"SFYXM0").trimmed(), {r.money(u"ZJ") - refunds, -refunds});
    }
    call.out(Utf8("AD_ID0000"), batch);
}

// SP_SF_SFYJK0_TJ0000: the hand-in items in accounting format: one row per item (DYID00 its
// order, XMHJ00 the row's total) and one numbered column per cashier, named in
// BM_GHKSTJ_KSDY00; of the sheets made (AS_TJLB00 "0") or confirmed ("1") in the period.
void accountingStatistics(ProcCall& call)
{
    db::Connection& db = call.db();
    const HandIns::Period p = periodOf(call);
    if (!validPeriod(call, p))
        return;
    tables::Fragment which = HandIns::sheetsIn(u"j", p, call.str(Utf8("AS_TJLB00")).trimmed() == u"1");
    const qint64 only = call.integer(Utf8("AS_SFY000"));
    if (only != 0)
        which = which && tables::Fragment{Utf8("j.SFY000 = :only"), Binds({{"only", QString::number(only)}})};
    // A report row's label and the sheet column summed for it.
    struct Item {
        const char* name;
        const char* sum;
    };
    // The order here is the order of the report rows and also numbers the sums S0 to S6, so a
    // label and its column must move together.
    static const Item items[] = {{"现金", "j.XJJE00"},       {"转账", "j.ZZJE00"},   {"银行卡", "j.YHKJE0"},
                                 {"电子钱包", "j.DZQBJE"},   {"医保", "j.YBZF00"},   {"退费", "j.TKXJ00"},
                                 {"应缴现金", "j.JKJE00"}};
    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    QString sums;
    // The item's index comes from its address, which works because i is a reference into the
    // array; a copy would give a meaningless difference.
    for (const Item& i : items)
        sums += Utf8(", SUM(COALESCE(%1, 0)) AS S%2").arg(Utf8(i.sum)).arg(&i - items);
    const db::ResultSet cashiers = db.query(Utf8("SELECT j.SFY000, MAX(j.SFYXM0) AS SFYXM0") + sums +
                                                Utf8(" FROM BM_JKB000 j WHERE ") + which.sql +
                                                Utf8(" GROUP BY j.SFY000 ORDER BY j.SFY000"),
                                            which.params);
    // The amount handed in (item "07") of each cashier's sheets, each sheet once.
    std::map<QString, Money> handedIn;
    // A sheet has a row per receipt kind, so its number is made distinct before the join.
    // Otherwise the amount handed in would be counted once per kind.
    for (const db::Row& r : db.query(Utf8("SELECT s.SFY000, SUM(k.XMJE00) AS JE FROM (SELECT DISTINCT j.JKDH00, j.SFY000 FROM BM_JKB000 j "
                                          "WHERE ") + which.sql + Utf8(") s JOIN BM_JKKJMX k ON k.JKDH00 = s.JKDH00 AND k.XMBH00 = '07' "
                                                                       "GROUP BY s.SFY000"),
                                     which.params))
        handedIn[r.str(u"SFY000").trimmed()] = r.money(u"JE");
    // Column numbers have two digits, which limits the report to 99 cashiers. The row totals add
    // up these same columns.
    const int columns = std::min<int>(int(cashiers.size()), 99);
    // Records which cashier stands behind which column: BH0000 "01" names the owner of GHKS01, so
    // both loops must run over the cashiers in the same order.
    for (int c = 0; c < columns; ++c)
        db.exec(Utf8("INSERT INTO BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSMC) VALUES (:id, :bh, :mc)"),
                Binds({{"id", batch}, {"bh", Utf8("%1").arg(c + 1, 2, 10, QLatin1Char('0'))}, {"mc", cashiers[c].str(u"SFYXM0").trimmed()}}));
    const int itemCount = int(std::size(items));
    // Runs one step past the items: with seven of them, i = 7 is the extra last row, the cash
    // actually handed in.
    for (int i = 0; i <= itemCount; ++i) {
        std::vector<Money> amounts;
        Money total;
        for (int c = 0; c < columns; ++c) {
            // The extra row comes from the separate map, since that amount is not a column of the
            // sheet rows. A cashier with no recorded amount gets a zero entry.
            const Money a = i < itemCount ? cashiers[c].money(Utf8("S%1").arg(i)) : handedIn[cashiers[c].str(u"SFY000").trimmed()];
            amounts.push_back(a);
            total += a;
        }
        writeBatchRow(db, batch, i + 1, i < itemCount ? Utf8(items[i].name) : Utf8("实际上缴"), amounts, {{Utf8("XMHJ00"), total}});
    }
    call.out(Utf8("AD_ID0000"), batch);
}

} // namespace

// Puts an existing sheet on new paper: the old receipt is voided in favour of the new one and the
// sheet pointed at it. The payments marked with the sheet and its figures stay as they are.
void reprintHandInSheet(ProcCall& call, qint64 old, qint64 op, const QString& where)
{
    db::Connection& db = call.db();
    // The sheet's hand-in receipt locked: a second reprint of it waits and then finds it voided.
    const db::ResultSet receipt = db.query(Utf8("SELECT JKDID0 FROM SF_PJSYQK WHERE PJH000 = :pjh AND PJZT00 = '0' AND PLBH00 = :lx") +
                                               db.dialect().forUpdate(),
                                           Binds({{"pjh", old}, {"lx", QString(tables::ReceiptBooks::HandInSheets)}}));
    // Empty for an unknown receipt, for one already voided and for one of another kind; the three
    // share this message.
    if (receipt.empty())
        return call.refuse(Utf8("您所要补打的缴款单票据已作废,系统不能再进行票据补打!"), where);
    const qint64 sheet = receipt.first().integer(u"JKDID0");
    // Sheet 0 means the receipt belongs to no sheet, and the count also catches a sheet number
    // that has no rows.
    if (sheet == 0 || db.queryValue(Utf8("SELECT COUNT(*) FROM BM_JKB000 WHERE JKDH00 = :jk"), Binds({{"jk", sheet}})).toInt() == 0)
        return call.refuse(Utf8("您所要补打的记录不是缴款单,不能打印!"), where);
    QString serial = call.str(Utf8("AS_YJJXH0")).trimmed();
    qint64 book = 0;
    // With generated numbers the typed serial is replaced by the next one of the operator's book,
    // and having no book is a refusal here. The first hand-in is more lenient and goes on with the
    // typed serial in that case.
    if (systemParameter(db, "SF_PJHSC0", QString()) == u"1") {
        const auto taken = takeFromBook(call, tables::ReceiptBooks::HandInSheets, op, Utf8("当前操作员没有可用的缴款单,请先领用!"),
                                        Utf8("当前缴款单已用完,请领用新的缴款单!"));
        if (!taken)
            return;
        serial = taken->number;
        book = taken->bookId;
    } else if (serial.isEmpty()) {
        return call.refuse(Utf8("请先输入缴款单序号！"), where);
    }
    const Stamp t = stampNow(db);
    const QString name = call.str(Utf8("AS_CZYXM0")).trimmed();
    tables::InvoiceUsage::Paper paper = handInSheetPaper(serial, op, name, t, sheet);
    paper.reprint = Utf8("Y");
    paper.bookId = book;
    // Inserted first, because both the voided receipt and the sheet have to refer to the new
    // receipt's id.
    const qint64 id = tables::InvoiceUsage::insert(db, paper);
    tables::InvoiceUsage::retire(db, old, id, t.date, t.time, name);
    tables::HandIns::setReceipt(db, sheet, id, serial);
    call.out(Utf8("AD_NEWPJH"), id);
    call.out(Utf8("AS_PJXH00"), serial);
}

void registerHandInStatisticsProcedures(Registry& r)
{
    // Puts the four parameters periodOf reads in front of a procedure's own and adds the message
    // parameters.
    const auto period = [](std::vector<db::ProcParam> more) {
        std::vector<db::ProcParam> p{inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"), inParam("AS_JSSJ00")};
        p.insert(p.end(), more.begin(), more.end());
        return withMessages(std::move(p));
    };
    // The hand-in procedure's own parameters are set by the daily report for each cashier.
    r.procedure({Utf8("SP_SF_SFYJK0_RBB000"),
                 period({inParam("AS_SFY000", Utf8("所有收费员")), inParam("AS_SFASFY", Utf8("N")), outParam("AS_JKDH00"),
                         inParam("AD_CZY000", 0), inParam("AS_CZYXM0"), inParam("AD_SFY000", 0), inParam("AS_YJJXH0", Utf8("0"))}),
                 dailyReport, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_SFYXJ0_YJREG0"), withMessages({inParam("AD_SFY000", 0), inParam("AD_YJJE00", 0), inParam("AS_SFYXM0")}),
                 cashAdvance, db::ProcAccess::Writes});
    // AS_SFY000 is an employee number here, with 0 for all cashiers, while the daily report takes
    // a name text under the same parameter name.
    r.procedure({Utf8("SP_SF_SFJKQR_TJ0000"),
                 period({inParam("AS_SFY000", 0), outParam("AS_KSSJSJ"), outParam("AD_ID0000"), inParam("AS_TJFS00", Utf8("0"))}),
                 confirmationStatistics, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BRJKQR_EDIT00"),
                 withMessages({inParam("AD_JKDH00", 0), inParam("AD_JRJE00", 0), inParam("AD_CZY000", 0), inParam("AD_CZBZ00")}),
                 confirmationEdit, db::ProcAccess::Writes});
    // The branch parameter is registered in the same lower-case spelling that handInSummary reads
    // it by.
    r.procedure({Utf8("SP_SF_MZSFYJK_HZBB00"), period({inParam("AS_CZYXM0", Utf8("0")), inParam("as_YYID00", Utf8("0")), outParam("AD_ID0000")}),
                 handInSummary, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_SFYJK0_TJ0000"), period({inParam("AS_SFY000", 0), inParam("AS_TJLB00", Utf8("0")), outParam("AD_ID0000")}),
                 accountingStatistics, db::ProcAccess::Writes});
}

} // namespace his::server
