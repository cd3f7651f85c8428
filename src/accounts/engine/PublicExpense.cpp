/*
 * Settles a contracted unit's fee lines in one summary, reads such a settlement back, and lists or
 * splits public-medical cost rows. UnitFeeLines supplies the lines for both the preview in
 * UnitItemSummary and the write in SettleUnitFees, so the two follow the same selection.
 * ReadSummarySettlement works from the rows SettleUnitFees stored and does not go back to the fee
 * lines. Cost rows are a separate table: CostRows filters it, and SplitCostRow moves amounts from
 * one of its rows to a new one.
 */
#include "PublicExpense.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "server/tables/IncomeDays.h"
#include "server/tables/ReceiptBooks.h"

#include <map>
#include <set>
#include <stdexcept>

namespace his::accounts {

namespace {

// The predicates of a unit's unsettled public-expense fee lines (bill D, line A, patient E).
QString unitFeeWhere()
{
    // Starts with AND because it is appended to the WHERE 1 = 1 of UnitFeeLineSql. The dates are
    // compared as text, which follows calendar order for YYYYMMDD, and both end days are included.
    // A patient whose FBBH00 is NULL drops out, since a comparison with NULL is not true.
    return S(" AND A.XMBH00 <> :card AND D.JZDH00 = 0 AND E.FBBH00 <> 1 AND E.FBBH00 <> 3 AND E.TYDWID = :unit "
             "AND D.CZRQ00 >= :ks AND D.CZRQ00 <= :js");
}
db::Params unitFeeParams(const UnitFeeRange& r)
{
    return {{S("card"), r.cardFeeItem}, {S("unit"), r.unit}, {S("ks"), r.from}, {S("js"), r.to}};
}
// The LEFT JOIN keeps a fee line whose charge item has no invoice item; its FPXMID then comes back
// NULL, which itemSums has to handle.
const char* const UnitFeeLineSql =
    "SELECT A.DJH000, A.XMBH00, A.XMMC00, A.XMDW00, A.XMDJ00, A.XMSL00, A.HJJE00, A.ZFJE00, A.JZJE00, A.GFJE00, A.CZRQ00, A.CZSJ00, "
    "D.CZYXM0, E.BRBLH0, E.BRXM00, C.FPXMID, C.XMMC00 AS FPXMMC "
    "FROM SF_FYMX00 A JOIN BM_YYSFXM B ON A.XMBH00 = B.SFXMID LEFT JOIN BM_FPXM00 C ON B.MZFPID = C.FPXMID "
    "JOIN SF_BRFY00 D ON A.DJH000 = D.DJH000 JOIN BM_BRXXB0 E ON D.BRID00 = E.BRID00 WHERE 1 = 1";

} // namespace

db::ResultSet UnitFeeLines(db::Connection& db, const UnitFeeRange& r)
{
    return db.query(S(UnitFeeLineSql) + unitFeeWhere() + S(" ORDER BY E.BRBLH0, A.CZRQ00, A.CZSJ00, A.DJH000"), unitFeeParams(r));
}

UnitFeeTotals SumUnitFees(const db::ResultSet& lines)
{
    UnitFeeTotals t;
    for (const db::Row& l : lines) {
        t.total += l.money(u"HJJE00");
        t.self += l.money(u"ZFJE00");
        t.account += l.money(u"JZJE00");
        t.reduction += l.money(u"GFJE00");
    }
    return t;
}

namespace {

struct ItemSum {
    qint64 id = 0;
    QString name;
    Money amount;
};
std::vector<ItemSum> itemSums(const db::ResultSet& lines)
{
    // The map adds up the lines per invoice item and also fixes the output order, ascending by
    // FPXMID, whatever order the lines come in.
    std::map<qint64, ItemSum> by;
    for (const db::Row& l : lines) {
        // A line without an invoice item has no key to be grouped under. SumUnitFees still counts
        // it, so the item amounts can add up to less than the total.
        if (l.isNull(u"FPXMID"))
            continue;
        ItemSum& s = by[l.integer(u"FPXMID")];
        s.id = l.integer(u"FPXMID");
        s.name = l.str(u"FPXMMC");
        s.amount += l.money(u"HJJE00");
    }
    std::vector<ItemSum> out;
    for (const auto& [id, s] : by)
        out.push_back(s);
    return out;
}

// The bill's sums from its lines.
void sumBill(db::Connection& db, qint64 bill)
{
    db.exec(S("UPDATE SF_BRFY00 SET HJJE00 = (SELECT COALESCE(SUM(HJJE00), 0) FROM SF_FYMX00 WHERE DJH000 = :djh), "
              "ZFJE00 = (SELECT COALESCE(SUM(ZFJE00), 0) FROM SF_FYMX00 WHERE DJH000 = :djh), "
              "JZJE00 = (SELECT COALESCE(SUM(JZJE00), 0) FROM SF_FYMX00 WHERE DJH000 = :djh), "
              "GFJE00 = (SELECT COALESCE(SUM(GFJE00), 0) FROM SF_FYMX00 WHERE DJH000 = :djh) WHERE DJH000 = :djh"),
            {{S("djh"), bill}});
}

// The card-fee lines the unit's settlement leaves out move to a bill of their own that stays
// open, so settling the rest of their bill does not settle them too.
void keepCardFeesOpen(db::Connection& db, qint64 bill, qint64 cardFeeItem)
{
    // A bill without a card-fee line stays as it is, and no bill number is drawn for it.
    if (db.queryValue(S("SELECT COUNT(*) FROM SF_FYMX00 WHERE DJH000 = :djh AND XMBH00 = :card"),
                      {{S("djh"), bill}, {S("card"), cardFeeItem}})
            .toInt()
        == 0)
        return;
    const qint64 open = db.nextValue(S("SQ_SF_BRJFB0_DJH000"));
    // The new bill copies the header of the old one but sets JZDH00 to 0 itself: by this time the
    // old bill already carries the settlement's mark, and copying that would settle the card fee
    // as well.
    db.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, "
              "GFJE00, YBDJH0, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00) SELECT :open, 0, JFLBID, MZH000, MZID00, BRID00, XM0000, "
              "BRFB00, 0, 0, 0, 0, YBDJH0, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00 FROM SF_BRFY00 WHERE DJH000 = :djh"),
            {{S("open"), open}, {S("djh"), bill}});
    db.exec(S("UPDATE SF_FYMX00 SET DJH000 = :open WHERE DJH000 = :djh AND XMBH00 = :card"),
            {{S("open"), open}, {S("djh"), bill}, {S("card"), cardFeeItem}});
    // Must follow the move of the lines, because sumBill reads them. A bill of 100 with a card fee
    // of 5 ends as 95 on the settled bill and 5 on the open one. Both bills have changed, so both
    // are passed to forgetBill.
    for (const qint64 b : {bill, open}) {
        sumBill(db, b);
        tables::IncomeDays::forgetBill(db, b);
    }
}

} // namespace

db::ResultSet UnitItemSummary(db::Connection& db, const UnitFeeRange& r, Money total)
{
    db::ResultSet out(QStringList{S("FPXMID"), S("XMMC00"), S("JE0000")});
    // The total is the one the caller hands in, not a sum of the rows below it; the lines are
    // queried again for the item rows.
    out.append({qint64(0), S("合计"), total});
    for (const ItemSum& s : itemSums(UnitFeeLines(db, r)))
        out.append({s.id, s.name, s.amount});
    return out;
}

UnitSettlement SettleUnitFees(db::Connection& db, const UnitFeeRange& r, qint64 operatorId)
{
    UnitSettlement out;
    // Opened before the read so that reading, marking and writing belong to one save. Leaving by
    // return or exception before commit keeps none of it.
    db::SaveScope save(db);
    const db::ResultSet lines = UnitFeeLines(db, r);
    if (lines.empty())
        return out;
    // Drawn only once there is something to settle, so an empty range uses up no number.
    // Settlement 12 marks its bills with JZDH00 = -12.
    out.number = db.nextValue(S("SQ_SF_TYBRJZ_TYJZDH"));
    // A set, because several lines can share a bill. Marking the same bill twice would find JZDH00
    // no longer 0 the second time and refuse the save by mistake.
    std::set<qint64> bills;
    for (const db::Row& l : lines)
        bills.insert(l.integer(u"DJH000"));
    // A bill another station settled since the read is no longer 0: the whole save is refused.
    for (qint64 bill : bills)
        if (db.exec(S("UPDATE SF_BRFY00 SET JZDH00 = :no WHERE DJH000 = :djh AND JZDH00 = 0"),
                    {{S("no"), -out.number}, {S("djh"), bill}})
            != 1)
            throw std::runtime_error(S("费用已被其他操作员结算,请重新查询!").toStdString());
    // Runs after all bills are marked. The lines read above already leave out the card fee item,
    // so moving those lines does not change the totals or item sums written below.
    for (qint64 bill : bills)
        keepCardFeesOpen(db, bill, r.cardFeeItem);
    out.totals = SumUnitFees(lines);
    const QDateTime now = db.serverNow();
    db.exec(S("INSERT INTO SF_TYBRJZ (TYJZDH, TYDWID, HJJE00, ZFJE00, JZJE00, GFJE00, TYJZRQ, TYJZSJ, TYJZCZ, FYQSRQ, FYZZRQ) "
              "VALUES (:no, :dw, :hj, :zf, :jz, :gf, :rq, :sj, :cz, :ks, :js)"),
            {{S("no"), out.number},
             {S("dw"), r.unit},
             {S("hj"), out.totals.total},
             {S("zf"), out.totals.self},
             {S("jz"), out.totals.account},
             {S("gf"), out.totals.reduction},
             {S("rq"), now.toString(S("yyyyMMdd"))},
             {S("sj"), now.toString(S("HH:mm:ss"))},
             {S("cz"), operatorId},
             {S("ks"), r.from},
             {S("js"), r.to}});
    // Uses the same result set as the totals, so the header and its item rows describe the same
    // lines.
    for (const ItemSum& s : itemSums(lines))
        db.exec(S("INSERT INTO SF_TYJZMX (TYJZDH, TYXMBH, TYXMMC, TYXMJE) VALUES (:no, :bh, :mc, :je)"),
                {{S("no"), out.number}, {S("bh"), s.id}, {S("mc"), s.name}, {S("je"), s.amount}});
    save.commit();
    return out;
}

SummaryReceipt ReadSummarySettlement(db::Connection& db, qint64 number)
{
    SummaryReceipt out;
    // The LEFT JOIN lets a settlement still be read when its unit is not in BM_TYDWB0; only the
    // name is missing then.
    const db::ResultSet head = db.query(S("SELECT b.DWMC00, a.* FROM SF_TYBRJZ a LEFT JOIN BM_TYDWB0 b ON a.TYDWID = b.DWID00 "
                                          "WHERE a.TYJZDH = :no"),
                                        {{S("no"), number}});
    // An unknown number gives an empty receipt whose number stays 0, which is how a caller can
    // tell.
    if (head.empty())
        return out;
    const db::Row& h = head.first();
    out.unitName = h.str(u"DWMC00");
    out.number = h.integer(u"TYJZDH");
    out.total = h.money(u"HJJE00");
    out.self = h.money(u"ZFJE00");
    out.account = h.money(u"JZJE00");
    out.reduction = h.money(u"GFJE00");
    out.from = h.str(u"FYQSRQ");
    out.to = h.str(u"FYZZRQ");
    for (const db::Row& l : db.query(S("SELECT TYXMMC, TYXMJE FROM SF_TYJZMX WHERE TYJZDH = :no ORDER BY TYXMBH"), {{S("no"), number}}))
        out.items.push_back({l.str(u"TYXMMC"), l.money(u"TYXMJE")});
    return out;
}

// Each filter that is filled in adds its condition and its parameter together, so the text and the
// bound names stay in step; a blank one adds neither.
db::ResultSet CostRows(db::Connection& db, const CostRowFilter& f)
{
    // The LEFT JOIN on the hand-in table keeps rows without a matching hand-in; their JKRQ00 is
    // NULL. The join on the cashier is an inner one, so a row whose CZY000 is unknown there is not
    // listed.
    QString sql = S("SELECT a.YYBH00, a.SXH000, a.RQ0000, b.ZWXM00, b.XKH000, a.XM0000, a.YLZH00, a.JZDM00, a.JKDH00, a.ZYF000, a.XYF000, "
                    "a.ZLF000, a.JCF000, a.CWF000, a.HLF000, a.SSF000, a.SXF000, a.GJF000, a.HYF000, a.ZCF000, a.ZD0000, a.JZHJ00, "
                    "a.ZFBL00, a.GFZFJE, a.GFJZJE, a.GRZFJE, a.HJJE00, a.YSXH00, "
                    "CASE a.CXBZ00 WHEN 'Z' THEN '正常' WHEN '+' THEN '被冲' ELSE '其他' END AS CXBZ01, a.CZY000, a.BRID00, a.CXBZ00, c.JKRQ00 "
                    "FROM SF_GYBB00 a JOIN BM_YGBM00 b ON a.CZY000 = b.YGBH00 "
                    "LEFT JOIN BM_JKB000 c ON c.PJBH00 = '1' AND a.JKDH00 = c.JKDH00 WHERE 1 = 1");
    db::Params p;
    if (!f.sheet.trimmed().isEmpty()) {
        // The number is cast to text so that a typed beginning works: "12" finds 12, 120 and 1234.
        // Typed % and _ are escaped and match only themselves.
        sql += S(" AND CAST(a.JKDH00 AS TEXT) LIKE :jk ESCAPE '\\'");
        p.push_back({S("jk"), db::escapeLike(f.sheet.trimmed()) + S("%")});
    }
    if (!f.serial.trimmed().isEmpty()) {
        sql += S(" AND a.SXH000 LIKE :sxh ESCAPE '\\'");
        p.push_back({S("sxh"), db::escapeLike(f.serial.trimmed()) + S("%")});
    }
    if (!f.cashier.trimmed().isEmpty()) {
        sql += S(" AND a.CZY000 = :czy");
        p.push_back({S("czy"), f.cashier.trimmed().toLongLong()});
    }
    if (!f.showZero)
        sql += S(" AND a.HJJE00 > 0");
    if (f.onlyN)
        sql += S(" AND a.YLZH00 LIKE 'N%'");
    QStringList ors;
    // "A,B" becomes (… LIKE :zt0 … OR … LIKE :zt1 …). Empty parts, as in "A,,B" or a blank filter,
    // are skipped because their pattern would be a bare "%", which matches any certificate.
    for (const QString& prefix : f.prefixes.trimmed().split(u',')) {
        if (prefix.isEmpty())
            continue;
        ors << S("a.YLZH00 LIKE :zt%1 ESCAPE '\\'").arg(ors.size());
        p.push_back({S("zt%1").arg(ors.size() - 1), db::escapeLike(prefix) + S("%")});
    }
    // The brackets are needed: AND binds tighter than OR, so without them the second prefix would
    // escape the other filters.
    if (!ors.isEmpty())
        sql += S(" AND (") + ors.join(S(" OR ")) + S(")");
    if (!f.branch.trimmed().isEmpty()) {
        sql += S(" AND b.BMBH00 IN (SELECT BMBH00 FROM BM_BMBM00 WHERE YYID00 = :yy)");
        p.push_back({S("yy"), f.branch.trimmed()});
    }
    // Date and time are joined into one text, so the times bound the first and last day only and
    // the days between count in full. COALESCE keeps a hand-in without a time comparable by its
    // date.
    if (f.byHandInTime) {
        sql += S(" AND a.JKDH00 IN (SELECT JKDH00 FROM BM_JKB000 WHERE JKRQ00 >= :ks AND JKRQ00 <= :js "
                 "AND JKRQ00 || COALESCE(JKSJ00, '') >= :kss AND JKRQ00 || COALESCE(JKSJ00, '') <= :jss)");
        p.push_back({S("ks"), f.fromDate});
        p.push_back({S("js"), f.toDate});
        p.push_back({S("kss"), f.fromDate + f.fromTime});
        p.push_back({S("jss"), f.toDate + f.toTime});
    }
    return db.query(sql + S(" ORDER BY c.JKRQ00, b.XKH000, a.RQ0000, a.SXH000"), p);
}

FeeSplit SplitCostRow(db::Connection& db, const QString& serial, Money chinese, Money western)
{
    FeeSplit out;
    const QString old = serial.trimmed();
    // Checked before the save opens. A negative amount would pass the upper checks below and then
    // raise the old row instead of lowering it. Zero is accepted.
    if (chinese < Money() || western < Money()) {
        out.refusal = S("拆分金额不能为负数!");
        return out;
    }
    db::SaveScope save(db);
    // The row is read with the dialect's locking clause, so the amounts checked here are still the
    // ones the UPDATE subtracts from.
    const db::ResultSet row = db.query(S("SELECT ZYF000, XYF000 FROM SF_GYBB00 WHERE SXH000 = :sxh") + db.dialect().forUpdate(),
                                       {{S("sxh"), old}});
    if (row.empty()) {
        out.refusal = S("找不到要拆分的记录!");
        return out;
    }
    if (row.first().money(u"ZYF000") < chinese) {
        out.refusal = S("你输入的中药费大于所要拆分的记录的中药费金额");
        return out;
    }
    if (row.first().money(u"XYF000") < western) {
        out.refusal = S("你输入的西药费大于所要拆分的记录的西药费金额");
        return out;
    }
    constexpr int CounterDigits = 3;
    // Cutting the last three characters leaves the part the new serial shares with the old one:
    // "AB012" gives "AB", and the counter is taken anew.
    out.newSerial = tables::ReceiptBooks::takeSerial(db, S("SF_GYBB00"), S("SXH000"), old.chopped(CounterDigits), CounterDigits);
    const Money moved = chinese + western;
    // Splitting 30 and 20 from a row with ZYF000 80, XYF000 50 and both HJJE00 and GRZFJE 130
    // leaves 50, 30, 80 and 80. The other fee columns stay with the old row.
    db.exec(S("UPDATE SF_GYBB00 SET XYF000 = COALESCE(XYF000, 0) - :xy, ZYF000 = COALESCE(ZYF000, 0) - :zy, "
              "HJJE00 = COALESCE(HJJE00, 0) - :sum, GRZFJE = COALESCE(GRZFJE, 0) - :sum WHERE SXH000 = :sxh"),
            {{S("xy"), western}, {S("zy"), chinese}, {S("sum"), moved}, {S("sxh"), old}});
    // The new row gets its amounts from the parameters, not from the row just reduced. The whole
    // moved sum counts as GRZFJE, so with the figures above the new row holds 30, 20, 50 and 50,
    // and the two rows add up to the old one.
    db.exec(S("INSERT INTO SF_GYBB00 (YYBH00, SXH000, RQ0000, XM0000, YLZH00, JZDM00, ZYF000, XYF000, JKDH00, CZY000, BRID00, ZFBL00, "
              "HJJE00, GRZFJE, YSXH00, CXBZ00) SELECT YYBH00, :new, RQ0000, XM0000, YLZH00, JZDM00, :zy, :xy, JKDH00, CZY000, BRID00, "
              "ZFBL00, :sum, :sum, :sxh, 'Z' FROM SF_GYBB00 WHERE SXH000 = :sxh"),
            {{S("new"), out.newSerial}, {S("zy"), chinese}, {S("xy"), western}, {S("sum"), moved}, {S("sxh"), old}});
    save.commit();
    return out;
}

} // namespace his::accounts
