/*
 * Writes and changes the invoice paper rows of SF_PJSYQK and their items in SF_PJSYMX. A paper in
 * state '0' is current, '1' is given to voided, replaced or taken-back ones, and '3' to one that
 * was split. NEWPJH leads from an old paper to its successor, and FZPJH0 files papers under a main
 * one. Several methods run more than one statement and none opens a transaction, so the caller
 * needs one around them to keep papers and items in step.
 */
#include "InvoiceUsage.h"

#include "RowInsert.h"

using namespace Qt::StringLiterals;

namespace his::tables {

qint64 InvoiceUsage::insert(db::Connection& db, const Paper& p)
{
    // A caller that already drew a number passes it in, as voidRecord does; 0 means draw one here.
    const qint64 id = p.id != 0 ? p.id : db.nextValue(u"SQ_SF_PJSYQK_PJH000"_s);
    RowInsert values;
    values.set(u"PJH000", id);
    // A paper that is its own main cannot name itself through mainId when its number is drawn only
    // here, hence the flag.
    if (p.mainIsItself)
        values.set(u"FZPJH0", id);
    else
        values.setIf(u"FZPJH0", p.mainId);
    values.set(u"PJXH00", p.number);
    values.set(u"PJZT00", p.state);
    values.set(u"PLBH00", p.type);
    values.setIf(u"PLMC00", p.typeName);
    values.setIf(u"SFDY00", p.printed);
    values.setIf(u"SFBD00", p.reprint);
    values.setIf(u"DYRQ00", p.date);
    values.setIf(u"DYSJ00", p.time);
    values.setIf(u"XM0000", p.name);
    values.setIf(u"XB0000", p.sex);
    values.setIf(u"BRID00", p.patientId);
    values.setIf(u"PJLYID", p.bookId);
    values.setIf(u"CZY000", p.operatorId);
    values.setIf(u"CZYXM0", p.operatorName);
    values.setIf(u"XJJE00", p.cash);
    values.setIf(u"ZZJE00", p.transfer);
    values.setIf(u"YHKJE0", p.card);
    values.setIf(u"DZQBJE", p.wallet);
    values.setIf(u"CZYKS0", p.department);
    values.setIf(u"FBBH00", p.feeClass);
    values.setIf(u"JKDID0", p.sheet);
    values.setIf(u"YPJH00", p.source);
    values.setIf(u"OLDPJH", p.settlement);
    values.exec(db, "SF_PJSYQK");
    return id;
}

// Adds a counter-record to a paper and returns the record's number. The original row is only read,
// so changing its state is left to the caller.
qint64 InvoiceUsage::voidRecord(db::Connection& db, qint64 paperId, qint64 settlement, qint64 operatorId,
                                const QString& operatorName, const QString& date, const QString& time)
{
    const db::ResultSet rows = db.query(u"SELECT * FROM SF_PJSYQK WHERE PJH000 = :pj"_s, {{u"pj"_s, paperId}});
    Paper v;
    v.id = db.nextValue(u"SQ_SF_PJSYQK_PJH000"_s);
    // With no such paper nothing is written, yet the drawn number is still returned, so a nonzero
    // result does not prove that a row exists.
    if (rows.empty())
        return v.id;
    const db::Row& o = rows.first();
    // Keeps a NULL column unset instead of turning it into the number 0.
    const auto number = [&o](const char16_t* column) {
        return o.isNull(column) ? std::optional<qint64>() : std::optional<qint64>(o.integer(column));
    };
    v.mainIsItself = true;
    v.number = o.str(u"PJXH00");
    // State '1' from the start keeps the record out of renumberSettlement and putOnSlip, which
    // take only '0'.
    v.state = u"1"_s;
    v.type = o.str(u"PLBH00");
    v.printed = u"N"_s;
    v.date = date;
    v.time = time;
    v.name = o.str(u"XM0000");
    v.patientId = number(u"BRID00");
    v.bookId = number(u"PJLYID");
    // Negated so that the pair cancels out in a sum: a paper with 25.00 cash gets a record with
    // -25.00.
    v.cash = -o.money(u"XJJE00");
    v.transfer = -o.money(u"ZZJE00");
    v.card = -o.money(u"YHKJE0");
    v.operatorId = operatorId;
    v.operatorName = operatorName;
    // Stored in OLDPJH, which markSheet compares with a settlement's CXJZDH to find such records.
    v.settlement = settlement;
    return insert(db, v);
}

// Copies the old paper into a new current one marked as printed and reprinted, then retires the
// old one. The copy is an INSERT from a SELECT, so an unknown oldId adds no row although a number
// is still returned.
qint64 InvoiceUsage::replace(db::Connection& db, const Replacement& r)
{
    const qint64 id = db.nextValue(u"SQ_SF_PJSYQK_PJH000"_s);
    const qint64 main = r.mainIsItself ? id : r.mainId;
    // A NULL :lx keeps the old paper's type, and the cast gives that parameter a type the database
    // can resolve. JKDID0 goes over with NULL turned into 0, because markSheet looks for exactly
    // 0.
    db.exec(u"INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, SFBD00, DYRQ00, DYSJ00, XM0000, BRID00, "
            "PJLYID, CZY000, CZYXM0, XJJE00, ZZJE00, YHKJE0, DZQBJE, CZYKS0, FBBH00, GFJE00, JKDID0) SELECT :id, :fz, :xh, '0', "
            "COALESCE(CAST(:lx AS TEXT), PLBH00), 'Y', 'Y', :rq, :sj, XM0000, BRID00, :book, :czy, :czyxm, XJJE00, ZZJE00, YHKJE0, "
            "DZQBJE, CZYKS0, FBBH00, GFJE00, COALESCE(JKDID0, 0) FROM SF_PJSYQK WHERE PJH000 = :old"_s,
            {{u"id"_s, id},
             {u"fz"_s, main != 0 ? db::Value(main) : db::Value()},
             {u"xh"_s, r.number},
             {u"lx"_s, r.type},
             {u"rq"_s, r.date},
             {u"sj"_s, r.time},
             {u"book"_s, r.bookId != 0 ? db::Value(r.bookId) : db::Value()},
             {u"czy"_s, r.operatorId},
             {u"czyxm"_s, r.operatorName},
             {u"old"_s, r.oldId}});
    // Items are copied, not moved, so the retired paper keeps its own list.
    if (r.withItems)
        db.exec(u"INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00, QZFJE0) "
                "SELECT :id, XMBH00, XMMC00, XMJE00, ZFBL00, QZFJE0 FROM SF_PJSYMX WHERE PJH000 = :old"_s,
                {{u"id"_s, id}, {u"old"_s, r.oldId}});
    retire(db, r.oldId, id, r.date, r.time, r.operatorName);
    return id;
}

// Folds an old paper into one that already exists. Call it once for each old paper: a second call
// would add its items and amounts again.
void InvoiceUsage::absorb(db::Connection& db, qint64 mergedId, qint64 oldId, const QString& date, const QString& time,
                          const QString& operatorName)
{
    // Items are appended without merging, so an item found on two absorbed papers gives two rows.
    db.exec(u"INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00, QZFJE0) "
            "SELECT :id, XMBH00, XMMC00, XMJE00, ZFBL00, QZFJE0 FROM SF_PJSYMX WHERE PJH000 = :old"_s,
            {{u"id"_s, mergedId}, {u"old"_s, oldId}});
    // With 30.00 cash on the merged paper and 12.50 on the old one, the result is 42.50. The
    // hand-in sheet is taken over only while the merged paper has none, so the first absorbed
    // paper that has a sheet decides it.
    db.exec(u"UPDATE SF_PJSYQK SET XJJE00 = COALESCE(XJJE00, 0) + COALESCE((SELECT o.XJJE00 FROM SF_PJSYQK o WHERE o.PJH000 = :old), 0), "
            "ZZJE00 = COALESCE(ZZJE00, 0) + COALESCE((SELECT o.ZZJE00 FROM SF_PJSYQK o WHERE o.PJH000 = :old), 0), "
            "JKDID0 = CASE WHEN COALESCE(JKDID0, 0) = 0 THEN COALESCE((SELECT o.JKDID0 FROM SF_PJSYQK o WHERE o.PJH000 = :old), 0) "
            "ELSE JKDID0 END WHERE PJH000 = :id"_s,
            {{u"id"_s, mergedId}, {u"old"_s, oldId}});
    retire(db, oldId, mergedId, date, time, operatorName);
}

// Changes only the state, the link to the successor and the take-back stamp. The amounts stay on
// the row, so a sum over papers has to look at PJZT00 to avoid counting both old and new.
void InvoiceUsage::retire(db::Connection& db, qint64 oldId, qint64 newId, const QString& date, const QString& time,
                          const QString& operatorName)
{
    db.exec(u"UPDATE SF_PJSYQK SET PJZT00 = '1', NEWPJH = :id, HSRQ00 = :rq, HSSJ00 = :sj, HSCZXM = :xm WHERE PJH000 = :old"_s,
            {{u"id"_s, newId}, {u"rq"_s, date}, {u"sj"_s, time}, {u"xm"_s, operatorName}, {u"old"_s, oldId}});
}

// Only the first new paper is linked through NEWPJH; CFZS00 holds how many there are.
void InvoiceUsage::markSplit(db::Connection& db, qint64 sourceId, int count, qint64 firstNew)
{
    db.exec(u"UPDATE SF_PJSYQK SET PJZT00 = '3', CFZS00 = :n, NEWPJH = :new WHERE PJH000 = :src"_s,
            {{u"n"_s, count}, {u"new"_s, firstNew}, {u"src"_s, sourceId}});
}

void InvoiceUsage::setMoney(db::Connection& db, qint64 id, Money cash, Money transfer, Money card, Money wallet)
{
    db.exec(u"UPDATE SF_PJSYQK SET XJJE00 = :xj, ZZJE00 = :zz, YHKJE0 = :yhk, DZQBJE = :qb WHERE PJH000 = :id"_s,
            {{u"xj"_s, cash}, {u"zz"_s, transfer}, {u"yhk"_s, card}, {u"qb"_s, wallet}, {u"id"_s, id}});
}

// Stamps like retire, but names no successor and leaves NEWPJH as it was.
void InvoiceUsage::takeBack(db::Connection& db, qint64 id, const QString& date, const QString& time,
                            const QString& operatorName)
{
    db.exec(u"UPDATE SF_PJSYQK SET PJZT00 = '1', HSRQ00 = :rq, HSSJ00 = :sj, HSCZXM = :xm WHERE PJH000 = :pjh"_s,
            {{u"rq"_s, date}, {u"sj"_s, time}, {u"xm"_s, operatorName}, {u"pjh"_s, id}});
}

void InvoiceUsage::issue(db::Connection& db, qint64 id, const QString& number, qint64 bookId, qint64 operatorId,
                         const QString& operatorName, qint64 departmentId)
{
    db.exec(u"UPDATE SF_PJSYQK SET PJXH00 = :xh, PJLYID = :book, CZY000 = :czy, CZYXM0 = :xm, CZYKS0 = :ks, SFDY00 = 'Y' "
            "WHERE PJH000 = :pjh"_s,
            {{u"xh"_s, number}, {u"book"_s, bookId}, {u"czy"_s, operatorId}, {u"xm"_s, operatorName},
             {u"ks"_s, departmentId}, {u"pjh"_s, id}});
}

// Reaches the current papers filed under the settlement's main paper. The main paper itself
// changes only if its FZPJH0 holds its own number, and a settlement without a paper changes
// nothing, since a comparison with NULL is never true.
void InvoiceUsage::renumberSettlement(db::Connection& db, qint64 settlement, const QString& number)
{
    db.exec(u"UPDATE SF_PJSYQK SET PJXH00 = :xh WHERE PJZT00 = '0' AND FZPJH0 = "
            "(SELECT PJH000 FROM SF_JZB000 WHERE JZDH00 = :jz)"_s,
            {{u"xh"_s, number}, {u"jz"_s, settlement}});
}

void InvoiceUsage::setNumber(db::Connection& db, qint64 id, const QString& number)
{
    db.exec(u"UPDATE SF_PJSYQK SET PJXH00 = :xh WHERE PJH000 = :id"_s, {{u"xh"_s, number}, {u"id"_s, id}});
}

// Puts the sheet on papers reached from its SF_BRJFB0 rows: directly, through the settlement's
// paper, through papers filed under that one except type '11', and through records whose OLDPJH is
// the settlement it cancelled. Those rows must carry JKBID0 before the call. Only JKDID0 = 0 is
// taken, so a paper already on another sheet stays there.
void InvoiceUsage::markSheet(db::Connection& db, qint64 sheet)
{
    db.exec(u"UPDATE SF_PJSYQK SET JKDID0 = :sheet WHERE JKDID0 = 0 AND (PJH000 IN (SELECT PJH000 FROM SF_BRJFB0 "
            "WHERE JKBID0 = :sheet AND PJH000 IS NOT NULL) OR PJH000 IN (SELECT z.PJH000 FROM SF_JZB000 z JOIN SF_BRJFB0 j "
            "ON j.JZDH00 = z.JZDH00 WHERE j.JKBID0 = :sheet AND j.JZDH00 <> 0 AND z.PJH000 IS NOT NULL) "
            "OR (COALESCE(PLBH00, '1') <> '11' AND FZPJH0 IN (SELECT z.PJH000 FROM SF_JZB000 z JOIN SF_BRJFB0 j "
            "ON j.JZDH00 = z.JZDH00 WHERE j.JKBID0 = :sheet AND j.JZDH00 <> 0 AND z.PJH000 IS NOT NULL)) "
            "OR (OLDPJH <> 0 AND OLDPJH IN (SELECT z.CXJZDH FROM SF_JZB000 z JOIN SF_BRJFB0 j ON j.JZDH00 = z.JZDH00 "
            "WHERE j.JKBID0 = :sheet AND j.JZDH00 <> 0 AND z.CXJZDH IS NOT NULL)))"_s,
            {{u"sheet"_s, sheet}});
}

void InvoiceUsage::stampFirstPrint(db::Connection& db, qint64 id, const PrintStamp& s)
{
    db.exec(u"UPDATE SF_PJSYQK SET SFDY00 = 'Y', DYRQ00 = :rq, DYSJ00 = :sj, CZY000 = :czy, CZYXM0 = :czyxm, XJJE00 = :je "
            "WHERE PJH000 = :pj"_s,
            {{u"rq"_s, s.date}, {u"sj"_s, s.time}, {u"czy"_s, s.operatorId}, {u"czyxm"_s, s.operatorName}, {u"je"_s, s.cash},
             {u"pj"_s, id}});
}

// Zeroes the transfer amount along with setting the cash, unlike stampFirstPrint, and leaves the
// printed flag SFDY00 alone.
void InvoiceUsage::stampCashInvoice(db::Connection& db, qint64 id, const PrintStamp& s)
{
    db.exec(u"UPDATE SF_PJSYQK SET XJJE00 = :xj, ZZJE00 = 0, CZY000 = :czy, CZYXM0 = :czyxm, DYRQ00 = :rq, DYSJ00 = :sj "
            "WHERE PJH000 = :pj"_s,
            {{u"xj"_s, s.cash}, {u"czy"_s, s.operatorId}, {u"czyxm"_s, s.operatorName}, {u"rq"_s, s.date}, {u"sj"_s, s.time},
             {u"pj"_s, id}});
}

// SQL reads the row's old values on the right-hand side, so the amount is moved before it is
// cleared: cash 40.00 becomes transfer 40.00 and cash 0. The target is replaced, not added to, so
// a second call would set it to 0.
void InvoiceUsage::moveCash(db::Connection& db, qint64 id, CashTo to)
{
    db.exec(to == CashTo::Transfer ? u"UPDATE SF_PJSYQK SET ZZJE00 = XJJE00, XJJE00 = 0 WHERE PJH000 = :pj"_s
                                   : u"UPDATE SF_PJSYQK SET YHKJE0 = XJJE00, XJJE00 = 0 WHERE PJH000 = :pj"_s,
            {{u"pj"_s, id}});
}

void InvoiceUsage::addItem(db::Connection& db, qint64 id, const Item& item)
{
    db.exec(u"INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00, QZFJE0) VALUES (:id, :xm, :mc, :je, :bl, 0)"_s,
            {{u"id"_s, id}, {u"xm"_s, item.item}, {u"mc"_s, item.name}, {u"je"_s, item.amount}, {u"bl"_s, item.ratio}});
}

void InvoiceUsage::itemsOfSettlement(db::Connection& db, qint64 id, qint64 settlement)
{
    db.exec(u"INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) "
            "SELECT :pj, XMBH00, XMMC00, XMJE00, ZFBL00 FROM SF_JZMX00 WHERE JZDH00 = :jz"_s,
            {{u"pj"_s, id}, {u"jz"_s, settlement}});
}

// Appends to whatever items the target already has, so calling it twice doubles them.
void InvoiceUsage::copyItems(db::Connection& db, qint64 toId, qint64 fromId)
{
    db.exec(u"INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) SELECT :id, XMBH00, XMMC00, XMJE00, ZFBL00 "
            "FROM SF_PJSYMX WHERE PJH000 = :old"_s,
            {{u"id"_s, toId}, {u"old"_s, fromId}});
}

// The check and the write are one statement, so a paper cannot be claimed by two slips. False
// means the paper is unknown, not current, or has a GYJZD0 other than 0, and the caller must not
// count it on the slip.
bool InvoiceUsage::putOnSlip(db::Connection& db, qint64 id, qint64 slip)
{
    return db.exec(u"UPDATE SF_PJSYQK SET GYJZD0 = :slip WHERE PJH000 = :pj AND PJZT00 = '0' AND GYJZD0 = 0"_s,
                   {{u"slip"_s, slip}, {u"pj"_s, id}})
           == 1;
}

// Goes back to 0 rather than NULL, since putOnSlip accepts only 0.
void InvoiceUsage::clearSlip(db::Connection& db, qint64 slip)
{
    db.exec(u"UPDATE SF_PJSYQK SET GYJZD0 = 0 WHERE GYJZD0 = :id"_s, {{u"id"_s, slip}});
}

void InvoiceUsage::setElectronicState(db::Connection& db, qint64 id, const QString& state, const std::optional<QString>& number)
{
    // Without a number the paper keeps the one it has; only the flag changes.
    if (number)
        db.exec(u"UPDATE SF_PJSYQK SET PJXH00 = :xh, FSJKBZ = :flag WHERE PJH000 = :pj"_s,
                {{u"xh"_s, *number}, {u"flag"_s, state}, {u"pj"_s, id}});
    else
        db.exec(u"UPDATE SF_PJSYQK SET FSJKBZ = :flag WHERE PJH000 = :pj"_s, {{u"flag"_s, state}, {u"pj"_s, id}});
}

// Links the successor like retire, but leaves the take-back date, time and operator untouched.
void InvoiceUsage::supersede(db::Connection& db, qint64 oldId, qint64 newId)
{
    db.exec(u"UPDATE SF_PJSYQK SET PJZT00 = '1', NEWPJH = :id WHERE PJH000 = :old"_s, {{u"id"_s, newId}, {u"old"_s, oldId}});
}

void InvoiceUsage::refile(db::Connection& db, qint64 oldMain, qint64 newMain)
{
    // The old main paper is excluded so that it stays filed as it was: with 10 as main of 11 and
    // 12, refiling to 20 moves 11 and 12 only.
    db.exec(u"UPDATE SF_PJSYQK SET FZPJH0 = :id WHERE FZPJH0 = :old AND PJH000 <> :old"_s,
            {{u"id"_s, newMain}, {u"old"_s, oldMain}});
}

} // namespace his::tables
