#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/InvoiceUsage.h"

#include <map>

// Public-medical account slips: the slip classes, the invoices merged onto slips, and the batches
// that the slip print, the slip statistics and the reimbursement reports list.
namespace his::server {

namespace {

using db::ProcCall;

// A line's self-paid part: its amount times its self-pay ratio (a missing ratio is 1), to the fen.
Money selfPaidPart(const db::Row& line)
{
    const std::int64_t ratio = line.isNull(u"ZFBL00") ? Money::Scale : line.money(u"ZFBL00").units();
    return line.money(u"XMJE00").timesRatio(ratio).rounded(2);
}

// SP_SF_GYBRJZD_EDIT00: one patient class of a slip class. Modes "1" and "2" write the row (an
// edit's old rows were removed by the caller in the same save); "3" makes it invalid, so the
// class's name still heads the slips made under it.
void slipClassEdit(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString mode = call.str(Utf8("AS_CZBZ00")).trimmed();
    const QString name = call.str(Utf8("AS_LBMC00")).trimmed();
    const db::Params key = Binds({{"id", call.integer(Utf8("AD_LBBH00"))},
                                  {"lb", call.str(Utf8("AS_YBBRLB")).trimmed()},
                                  {"fb", call.integer(Utf8("AS_FBBH00"))}});
    if (mode == u"3") {
        db.exec(Utf8("UPDATE BM_GYFPHZ SET SFYX00 = 'N' WHERE HZDLB0 = :id AND BRLB00 = :lb AND FBBH00 = :fb"), key);
        return;
    }
    if (mode != u"1" && mode != u"2")
        return call.refuse(Utf8("操作标志不正确!"), Utf8("AS_CZBZ00=%1").arg(mode));
    if (name.isEmpty())
        return call.refuse(Utf8("记账单名称不能为空!"));
    // A patient class belongs to one valid slip class only: its invoices go on one kind of slip.
    const QString other = db.queryValue(Utf8("SELECT MIN(HZDMC0) FROM BM_GYFPHZ WHERE BRLB00 = :lb AND FBBH00 = :fb "
                                             "AND SFYX00 = 'Y' AND HZDLB0 <> :id"),
                                        key)
                              .toString();
    if (!other.isEmpty())
        return call.refuse(Utf8("该病人类别已属于记账单\"%1\"!").arg(other));
    db.exec(Utf8("DELETE FROM BM_GYFPHZ WHERE HZDLB0 = :id AND BRLB00 = :lb AND FBBH00 = :fb"), key);
    db::Params p = key;
    p.push_back({Utf8("mc"), name});
    p.push_back({Utf8("py"), call.str(Utf8("AS_PY0000")).trimmed()});
    p.push_back({Utf8("wb"), call.str(Utf8("AS_WB0000")).trimmed()});
    db.exec(Utf8("INSERT INTO BM_GYFPHZ (HZDLB0, HZDMC0, HZDPY0, HZDWB0, BRLB00, FBBH00, SFYX00) "
                 "VALUES (:id, :mc, :py, :wb, :lb, :fb, 'Y')"),
            p);
}

// SP_SF_GYJZDHZ: the invoice onto the slip: linked only while it is on no slip (so it is on one
// slip at most), its item lines added to the slip's lines by name, counted in FPZS00.
void slipInvoiceAdd(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 slip = call.integer(Utf8("AD_GYJZD0"));
    const qint64 invoice = call.integer(Utf8("AD_PJH000"));
    if (!tables::InvoiceUsage::putOnSlip(db, invoice, slip))
        return call.refuse(Utf8("发票已作废或已在其他记帐单上!"), Utf8("PJH000=%1").arg(invoice));
    const db::ResultSet lines = db.query(Utf8("SELECT XMMC00, XMJE00, ZFBL00 FROM SF_PJSYMX WHERE PJH000 = :pj ORDER BY XMBH00"),
                                         Binds({{"pj", invoice}}));
    for (const db::Row& l : lines) {
        const Money amount = l.money(u"XMJE00");
        const Money self = selfPaidPart(l);
        const db::Params p = Binds({{"slip", slip}, {"mc", l.str(u"XMMC00")}, {"je", amount}, {"zf", self}});
        if (db.exec(Utf8("UPDATE SF_GYZDMX SET XMJE00 = XMJE00 + :je, XMZFJE = XMZFJE + :zf WHERE GYJZD0 = :slip AND XMMC00 = :mc"), p) == 0)
            db.exec(Utf8("INSERT INTO SF_GYZDMX (GYJZD0, XMMC00, XMJE00, XMZFJE) VALUES (:slip, :mc, :je, :zf)"), p);
    }
    db.exec(Utf8("UPDATE SF_GYJZDH SET FPZS00 = FPZS00 + 1 WHERE GYJZD0 = :slip"), Binds({{"slip", slip}}));
}

// The totals of a set of invoices: count, amount, self-paid part and amount by invoice item code.
struct ItemTotals {
    qint64 count = 0;
    Money total, self;
    std::map<int, Money> items;
    void add(const ItemTotals& o)
    {
        count += o.count;
        total += o.total;
        self += o.self;
        for (const auto& [k, v] : o.items)
            items[k] += v;
    }
};

// The slips' invoices' item lines, totalled per key (the slip, or the certificate head).
std::map<QString, ItemTotals> slipTotals(db::Connection& db, const QString& where, const db::Params& params,
                                         const QString& key)
{
    const db::ResultSet lines = db.query(
        Utf8("SELECT %1 AS KEY0, q.PJH000, m.XMJE00, m.ZFBL00, f.BH0000 FROM SF_GYJZDH h "
             "JOIN SF_PJSYQK q ON q.GYJZD0 = h.GYJZD0 AND q.PJZT00 = '0' "
             "LEFT JOIN BM_BRXXB0 b ON b.BRID00 = q.BRID00 "
             "LEFT JOIN SF_PJSYMX m ON m.PJH000 = q.PJH000 LEFT JOIN BM_FPXM00 f ON f.FPXMID = m.XMBH00 WHERE ")
                .arg(key)
            + where + Utf8(" ORDER BY 1, q.PJH000"),
        params);
    std::map<QString, ItemTotals> out;
    std::map<QString, qint64> lastInvoice;
    for (const db::Row& l : lines) {
        const QString k = l.str(u"KEY0").trimmed();
        ItemTotals& t = out[k];
        if (lastInvoice[k] != l.integer(u"PJH000")) {
            lastInvoice[k] = l.integer(u"PJH000");
            ++t.count;
        }
        if (l.isNull(u"XMJE00"))
            continue;
        const Money amount = l.money(u"XMJE00");
        t.total += amount;
        t.self += selfPaidPart(l);
        const int code = l.str(u"BH0000").trimmed().toInt();
        if (code >= 1 && code <= 30)
            t.items[code] += amount;
    }
    return out;
}

// One row of a BM_YYSFTJ batch: BMBH00, SFXM51 (the slip), SFXM50 (invoices), XMHJ00, YPHJ00 (self-paid), SFXM01..30.
void writeSlipRow(db::Connection& db, qint64 batch, int order, qint64 bmbh, const db::Value& slip, const ItemTotals& t)
{
    QString columns = Utf8("ID0000, XH0000, BMBH00, SFXM51, SFXM50, XMHJ00, YPHJ00");
    QString values = Utf8(":id, :xh, :bm, :slip, :n, :hj, :zf");
    db::Params p = Binds({{"id", batch}, {"xh", order}, {"bm", bmbh}, {"slip", slip}, {"n", t.count}, {"hj", t.total}, {"zf", t.self}});
    for (const auto& [code, amount] : t.items) {
        columns += Utf8(", SFXM%1").arg(code, 2, 10, QLatin1Char('0'));
        values += Utf8(", :k%1").arg(code);
        p.push_back({Utf8("k%1").arg(code), amount});
    }
    db.exec(Utf8("INSERT INTO BM_YYSFTJ (") + columns + Utf8(") VALUES (") + values + Utf8(")"), p);
}

// SP_SF_GYJZDZBBT: the print batch of one slip: its row and the total row (BMBH00 9999).
void slipPrintBatch(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 slip = call.integer(Utf8("AD_JZDH00"));
    if (db.query(Utf8("SELECT GYJZD0 FROM SF_GYJZDH WHERE GYJZD0 = :id"), Binds({{"id", slip}})).empty())
        return call.refuse(Utf8("找不到该记帐单!"), Utf8("GYJZD0=%1").arg(slip));
    const auto totals = slipTotals(db, Utf8("h.GYJZD0 = :id"), Binds({{"id", slip}}), Utf8("h.GYJZD0"));
    const ItemTotals t = totals.empty() ? ItemTotals{} : totals.begin()->second;
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    writeSlipRow(db, batch, 1, slip, slip, t);
    writeSlipRow(db, batch, 2, 9999, db::Value(), t);
    call.out(Utf8("AD_ID0000"), batch);
}

QString periodWhere()
{
    return Utf8("h.HBRQ00 || COALESCE(h.HBSJ00, '') >= :ks AND h.HBRQ00 || COALESCE(h.HBSJ00, '') <= :js");
}
db::Params periodParams(ProcCall& call)
{
    return Binds({{"ks", call.str(Utf8("AS_KSRQ00")).trimmed() + call.str(Utf8("AS_KSSJ00")).trimmed()},
                  {"js", call.str(Utf8("AS_JSRQ00")).trimmed() + call.str(Utf8("AS_JSSJ00")).trimmed()}});
}

// SP_SF_GYJZDTJZB: one row per slip merged in the period (no total row: the window sums).
void slipGroupBatch(ProcCall& call)
{
    db::Connection& db = call.db();
    const auto totals = slipTotals(db, periodWhere(), periodParams(call), Utf8("CAST(h.GYJZD0 AS TEXT)"));
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    std::map<qint64, const ItemTotals*> bySlip;
    for (const auto& [k, t] : totals)
        bySlip[k.toLongLong()] = &t;
    int order = 0;
    for (const auto& [slip, t] : bySlip)
        writeSlipRow(db, batch, ++order, 0, slip, *t);
    call.out(Utf8("AD_ID0000"), batch);
}

// SP_SF_GYJZDTJZT: one BM_GHKSTJ row per certificate head (GHRQ00) over the slips merged in the
// period. A certificate is counted under the longest head it begins with; one without a head
// under its first two characters.
void slipHeadBatch(ProcCall& call)
{
    db::Connection& db = call.db();
    QStringList heads;
    for (const db::Row& r : db.query(Utf8("SELECT DISTINCT ZTBH00 FROM BM_GYZTWH WHERE SFYX00 = 'Y'")))
        heads << r.str(u"ZTBH00").trimmed();
    const auto byCertificate = slipTotals(db, periodWhere(), periodParams(call), Utf8("COALESCE(b.BRGFZH, '')"));
    std::map<QString, ItemTotals> byHead;
    for (const auto& [certificate, t] : byCertificate) {
        QString head = certificate.left(2);
        int best = -1;
        for (const QString& h : heads)
            if (!h.isEmpty() && certificate.startsWith(h) && h.size() > best) {
                head = h;
                best = int(h.size());
            }
        byHead[head].add(t);
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    int order = 0;
    for (const auto& [head, t] : byHead) {
        QString columns = Utf8("ID0000, XH0000, GHRQ00, GHKS50, XMHJ00, GHKS51");
        QString values = Utf8(":id, :xh, :rq, :n, :hj, :zf");
        db::Params p = Binds({{"id", batch}, {"xh", ++order}, {"rq", head}, {"n", t.count}, {"hj", t.total}, {"zf", t.self}});
        for (const auto& [code, amount] : t.items) {
            columns += Utf8(", GHKS%1").arg(code, 2, 10, QLatin1Char('0'));
            values += Utf8(", :k%1").arg(code);
            p.push_back({Utf8("k%1").arg(code), amount});
        }
        db.exec(Utf8("INSERT INTO BM_GHKSTJ (") + columns + Utf8(") VALUES (") + values + Utf8(")"), p);
    }
    call.out(Utf8("AD_ID0000"), batch);
}

// Per patient: visits or invoices (SFXM78), total, self-paid and the amounts by column.
struct PatientTotals {
    std::map<qint64, bool> counted;
    Money total, self, account, drugs;
    std::map<int, Money> items;
};

void writePatientRows(db::Connection& db, qint64 batch, const std::map<qint64, PatientTotals>& rows,
                      bool reimbursement)
{
    PatientTotals sum;
    qint64 sumCount = 0;
    int order = 0;
    const auto write = [&](qint64 patient, const PatientTotals& t, qint64 count) {
        // The reimbursement table: SFXM79 self-paid, SFXM80 the account part; the unit summary:
        // SFXM79 the account part, SFXM80 self-paid.
        QString columns = Utf8("ID0000, XH0000, BMBH00, XMHJ00, YPHJ00, SFXM78, SFXM79, SFXM80");
        QString values = Utf8(":id, :xh, :bm, :hj, :yp, :n, :s79, :s80");
        db::Params p = Binds({{"id", batch}, {"xh", ++order}, {"bm", patient}, {"hj", t.total}, {"yp", t.drugs}, {"n", count},
                              {"s79", reimbursement ? t.self : t.account}, {"s80", reimbursement ? t.total - t.self : t.self}});
        for (const auto& [code, amount] : t.items) {
            columns += Utf8(", SFXM%1").arg(code, 2, 10, QLatin1Char('0'));
            values += Utf8(", :k%1").arg(code);
            p.push_back({Utf8("k%1").arg(code), amount});
        }
        db.exec(Utf8("INSERT INTO BM_YYSFTJ (") + columns + Utf8(") VALUES (") + values + Utf8(")"), p);
    };
    for (const auto& [patient, t] : rows) {
        write(patient, t, qint64(t.counted.size()));
        sumCount += qint64(t.counted.size());
        sum.total += t.total;
        sum.self += t.self;
        sum.account += t.account;
        sum.drugs += t.drugs;
        for (const auto& [k, v] : t.items)
            sum.items[k] += v;
    }
    write(9999999999LL, sum, sumCount);
}

// SP_SF_GYFYHZ_BXB000: the public-medical invoices printed in the range, per patient, of the
// provincial (AS_TJLB00 "0": patient classes named with "省") or the city patients ("1": the
// other public-medical classes, GYYB00 "0"). SFXM78 the visits; invoice items named for drugs go
// to YPHJ00, for examinations and tests to SFXM01, for consultations to SFXM02... as the table's
// columns: 检查费 SFXM01, 治疗费 SFXM02 (also every other item), 诊察费 SFXM03.
void reimbursementBatch(ProcCall& call)
{
    db::Connection& db = call.db();
    const bool provincial = call.str(Utf8("AS_TJLB00")).trimmed() == u"0";
    const db::ResultSet lines = db.query(
        Utf8("SELECT q.BRID00, f.MZID00, m.XMJE00, m.ZFBL00, COALESCE(i.XMMC00, m.XMMC00) AS XMMC00 "
             "FROM VW_SF_FP0000 f JOIN SF_PJSYQK q ON q.PJH000 = f.PJH000 JOIN BM_BRXXB0 b ON b.BRID00 = q.BRID00 "
             "JOIN IC_YBBRLB k ON k.YBLB00 = b.YBLB00 AND k.FBBH00 = b.FBBH00 "
             "JOIN SF_PJSYMX m ON m.PJH000 = q.PJH000 LEFT JOIN BM_FPXM00 i ON i.FPXMID = m.XMBH00 "
             "WHERE k.GYYB00 = '0' AND f.FPDYRQ >= :ks AND f.FPDYRQ <= :js "
             "AND (CASE WHEN k.YBMC00 LIKE '%省%' THEN 1 ELSE 0 END) = :prov ORDER BY q.BRID00"),
        Binds({{"ks", call.str(Utf8("AS_KSRQ00")).trimmed()}, {"js", call.str(Utf8("AS_JSRQ00")).trimmed()}, {"prov", provincial ? 1 : 0}}));
    std::map<qint64, PatientTotals> rows;
    for (const db::Row& l : lines) {
        PatientTotals& t = rows[l.integer(u"BRID00")];
        t.counted[l.integer(u"MZID00")] = true;
        const Money amount = l.money(u"XMJE00");
        t.total += amount;
        t.self += selfPaidPart(l);
        const QString name = l.str(u"XMMC00");
        if (name.contains(u'药'))
            t.drugs += amount;
        else if (name.contains(Utf8("检查")) || name.contains(Utf8("化验")))
            t.items[1] += amount;
        else if (name.contains(Utf8("诊")))
            t.items[3] += amount;
        else
            t.items[2] += amount;
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    writePatientRows(db, batch, rows, true);
    call.out(Utf8("AD_ID0000"), batch);
}

// SP_SF_TYDWHZ_BB0000: the settlements in the range of contracted units' patients, per patient:
// SFXM78 the invoices, SFXM79 the account part, SFXM80 self-paid; item columns by the invoice
// item's number (AS_JBMC00 0), the first-level accounting code (1, the first two characters of
// the item's accounting code) or the accounting item's display order (2).
void unitSummaryBatch(ProcCall& call)
{
    db::Connection& db = call.db();
    const int level = int(call.integer(Utf8("AS_JBMC00")));
    const db::Params range = Binds({{"ks", call.str(Utf8("AS_KSRQ00")).trimmed()}, {"js", call.str(Utf8("AS_JSRQ00")).trimmed()}});
    const QString settlements = Utf8("FROM SF_JZB000 j JOIN BM_BRXXB0 b ON b.BRID00 = j.BRID00 JOIN BM_TYDWB0 u ON u.DWID00 = b.TYDWID "
                                     "WHERE j.JZRQ00 >= :ks AND j.JZRQ00 <= :js");
    std::map<qint64, PatientTotals> rows;
    for (const db::Row& s : db.query(Utf8("SELECT j.BRID00, j.JZDH00, COALESCE(j.PJH000, 0) AS PJH000, COALESCE(j.JZJE00, 0) AS JZJE00, "
                                          "COALESCE(j.ZFJE00, 0) AS ZFJE00, COALESCE(j.BRZJE0, 0) AS BRZJE0 ")
                                         + settlements,
                                     range)) {
        PatientTotals& t = rows[s.integer(u"BRID00")];
        if (s.integer(u"PJH000") != 0)
            t.counted[s.integer(u"PJH000")] = true;
        t.account += s.money(u"JZJE00");
        t.self += s.money(u"BRZJE0") - s.money(u"JZJE00");
        t.total += s.money(u"BRZJE0");
    }
    const QString lines = level == 0
        ? Utf8("SELECT j.BRID00, m.XMJE00 AS JE0000, f.BH0000 AS COL0, f.XMMC00 ")
              + Utf8("FROM SF_JZB000 j JOIN BM_BRXXB0 b ON b.BRID00 = j.BRID00 JOIN BM_TYDWB0 u ON u.DWID00 = b.TYDWID "
                     "JOIN SF_JZMX00 m ON m.JZDH00 = j.JZDH00 LEFT JOIN BM_FPXM00 f ON f.FPXMID = m.XMBH00 "
                     "WHERE j.JZRQ00 >= :ks AND j.JZRQ00 <= :js")
        : Utf8("SELECT j.BRID00, x.HJJE00 AS JE0000, %1 AS COL0, x.XMMC00 "
               "FROM SF_JZB000 j JOIN BM_BRXXB0 b ON b.BRID00 = j.BRID00 JOIN BM_TYDWB0 u ON u.DWID00 = b.TYDWID "
               "JOIN SF_BRFY00 d ON d.JZDH00 = j.JZDH00 JOIN SF_FYMX00 x ON x.DJH000 = d.DJH000 "
               "LEFT JOIN BM_YYHSXMMX s ON s.SFXMID = x.XMBH00 LEFT JOIN BM_YYHSXM h ON h.BH0000 = s.BH0000 "
               "WHERE j.JZRQ00 >= :ks AND j.JZRQ00 <= :js")
              .arg(level == 1 ? Utf8("SUBSTR(h.BH0000, 1, 2)") : Utf8("h.XMXLH0"));
    for (const db::Row& l : db.query(lines, range)) {
        PatientTotals& t = rows[l.integer(u"BRID00")];
        const Money amount = l.money(u"JE0000");
        if (l.str(u"XMMC00").contains(u'药'))
            t.drugs += amount;
        const int code = l.str(u"COL0").trimmed().toInt();
        if (code >= 1 && code <= 77)
            t.items[code] += amount;
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    writePatientRows(db, batch, rows, false);
    call.out(Utf8("AD_ID0000"), batch);
}

} // namespace

void registerPublicMedicalProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_GYBRJZD_EDIT00"),
                 withMessages({inParam("AD_LBBH00"), inParam("AS_LBMC00"), inParam("AS_PY0000"), inParam("AS_WB0000"),
                               inParam("AS_YBBRLB"), inParam("AS_FBBH00"), inParam("AS_CZBZ00")}),
                 slipClassEdit, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_GYJZDHZ"),
                 withMessages({inParam("ad_GYJZD0"), inParam("ad_PJH000"), inParam("ad_JZDLB0"), inParam("ad_BRID00")}),
                 slipInvoiceAdd, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_GYJZDZBBT"), withMessages({inParam("ad_JZDH00"), outParam("ad_ID0000")}), slipPrintBatch,
                 db::ProcAccess::Writes});
    const auto period = [] {
        return withMessages({inParam("AS_KSRQ00"), inParam("AS_KSSJ00", Utf8("00:00:00")), inParam("AS_JSRQ00"),
                             inParam("AS_JSSJ00", Utf8("23:59:59")), outParam("AD_ID0000")});
    };
    r.procedure({Utf8("SP_SF_GYJZDTJZT"), period(), slipHeadBatch, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_GYJZDTJZB"), period(), slipGroupBatch, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_GYFYHZ_BXB000"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_TJLB00", Utf8("0")), outParam("AD_ID0000")}),
                 reimbursementBatch, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_TYDWHZ_BB0000"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_JBMC00", 0), outParam("AD_ID0000")}),
                 unitSummaryBatch, db::ProcAccess::Writes});
}

} // namespace his::server
