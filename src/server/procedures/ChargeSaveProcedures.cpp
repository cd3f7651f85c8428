#include "Procedures.h"
#include "InvoiceBook.h"

#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/FeeBills.h"
#include "server/tables/Orders.h"

#include <QDateTime>

// The procedures a charge's save calls, in the order it calls them. Each runs inside the caller's
// save and refuses through AS_YHMSG0 / AS_SYSMSG; nothing here commits.
namespace his::server {

namespace {

using db::ParamDir;
using db::ProcCall;

QString S(const char* text) { return QString::fromUtf8(text); }

db::ProcParam in(const char* name, db::Value def = {}) { return inParam(name, std::move(def)); }
db::ProcParam out(const char* name) { return outParam(name); }

Stamp now(db::Connection& db) { return stampNow(db); }

db::Params P(std::initializer_list<std::pair<const char*, db::Value>> values) { return Binds(values); }

// SP_SF_BRXXB0_ADD000: a record for a patient charged without one.
void addPatient(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString name = call.str(S("AS_BRXM00")).trimmed();
    call.out(S("AD_BRID00"), 0);
    if (name.isEmpty())
        return call.refuse(S("病人姓名不能为空!"));
    const qint64 id = db.nextValue(S("SQ_BM_BRXXB0_BRID00"));
    QString record = call.str(S("AS_BRBLH0")).trimmed();
    if (record.isEmpty())
        record = S("0");
    db.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) VALUES (:id, :blh, :name, :sex, 1)"),
            P({{"id", id}, {"blh", record}, {"name", name}, {"sex", call.str(S("AS_BRXB00")).trimmed()}}));
    call.out(S("AD_BRID00"), id);
}

// SP_SF_FYMX00_REG000: one line keyed at the desk. Its item is checked by the insert itself:
// no row written is an item the catalogue does not have.
void addBillLine(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 bill = call.integer(S("AD_DJH000"));
    const qint64 item = call.integer(S("AD_XMBH00"));
    if (bill == 0)
        return call.refuse(S("费用单据号不能为零!"));
    const Stamp t = now(db);
    const int written = db.exec(
        S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, "
          "JZJE00, GFJE00, QZFJE0, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, SFYDJ0, CZRQ00, CZSJ00) SELECT :djh, :mxid, "
          "SFXMID, :mc, :gg, :dw, :dj, :sl, :hj, :zf, :jz, :gf, :qzf, :bl, :kdks, :kdys, :zxks, :zxys, :ydj, :rq, :sj "
          "FROM BM_YYSFXM WHERE SFXMID = :item"),
        P({{"djh", bill},
           {"mxid", db.nextValue(S("SQ_SF_FYMX00_MXID00"))},
           {"item", item},
           {"mc", call.str(S("AS_XMMC00"))},
           {"gg", call.str(S("AS_XMGG00"))},
           {"dw", call.str(S("AS_XMDW00"))},
           {"dj", call.in(S("AD_XMDJ00")).toDouble()},
           {"sl", call.in(S("AD_XMSL00")).toDouble()},
           {"hj", call.money(S("AD_HJJE00"))},
           {"zf", call.money(S("AD_ZFJE00"))},
           {"jz", call.money(S("AD_JZJE00"))},
           {"gf", call.money(S("AD_GFJE00"))},
           {"qzf", call.money(S("AD_QZFJE0"))},
           {"bl", call.in(S("AS_ZFBL00")).toDouble()},
           {"kdks", call.integer(S("AD_KDKS00"))},
           {"kdys", call.integer(S("AD_KDYS00"))},
           {"zxks", call.integer(S("AD_ZXKS00"))},
           {"zxys", call.integer(S("AD_ZXYS00"))},
           {"ydj", call.str(S("AS_SFYDJ0"))},
           {"rq", t.date},
           {"sj", t.time}}));
    if (written == 0)
        call.refuse(S("收费项目[%1]不存在!").arg(item), S("SFXMID=%1").arg(item));
}

// SP_SF_YJCF00_QZFJE0: the wholly self-paid and account parts the window gave an imported line.
void setLineParts(ProcCall& call)
{
    db::Connection& db = call.db();
    const bool order = call.str(S("AS_BZ0000")).trimmed() == u"1";
    const qint64 id = call.integer(S("AD_ID0000"));
    // An account part of 0 keeps an order line's own and lets a prescription line's follow its ratio.
    const Money account = call.money(S("ad_JZJE00"));
    QString sql = order ? S("UPDATE YJ_YWJJ00 SET QZFJE0 = :je") : S("UPDATE YF_MZCFMX SET QZFJE0 = :je");
    db::Params params{{S("je"), call.money(S("AD_JE0000"))}, {S("id"), id}};
    if (!account.isZero()) {
        sql += S(", JZJE00 = :jz");
        params.push_back({S("jz"), account});
    } else if (!order) {
        sql += S(", JZJE00 = NULL");
    }
    sql += order ? S(" WHERE ID0000 = :id") : S(" WHERE CFID00 = :id");
    if (db.exec(sql, params) == 0)
        call.refuse(order ? S("医技单明细不存在!") : S("处方明细不存在!"), S("ID0000=%1").arg(id));
}

// SP_SF_YJCF00_XGZFBL: the self-pay ratio the cashier chose for an imported line.
void setLineRatio(ProcCall& call)
{
    db::Connection& db = call.db();
    const bool order = call.str(S("AS_BZ0000")).trimmed() == u"1";
    const qint64 id = call.integer(S("AD_ID0000"));
    const double ratio = call.in(S("AD_ZFBL00")).toDouble();
    if (ratio < 0 || ratio > 1)
        return call.refuse(S("自付比例必须在0到1之间!"), S("ZFBL00=%1").arg(ratio));
    const QString sql = order ? S("UPDATE YJ_YWJJ00 SET ZFBL00 = :bl WHERE ID0000 = :id")
                              : S("UPDATE YF_MZCFMX SET ZFBL00 = :bl WHERE CFID00 = :id");
    if (db.exec(sql, P({{"bl", ratio}, {"id", id}})) == 0)
        call.refuse(order ? S("医技单明细不存在!") : S("处方明细不存在!"), S("ID0000=%1").arg(id));
}

// SP_SF_YJCF00_XGZFBL_ADD: a settlement charged under another fee class than the patient's is
// recorded with its reason.
void recordClassChange(ProcCall& call)
{
    db::Connection& db = call.db();
    if (call.integer(S("AD_YFBBH0")) == call.integer(S("AD_XFBBH0")))
        return;
    const db::Value patient = db.queryValue(S("SELECT BRID00 FROM SF_JZB000 WHERE JZDH00 = :jz"),
                                            P({{"jz", call.integer(S("AD_JZDH00"))}}));
    if (patient.isNull())
        return call.refuse(S("结算单不存在!"), S("JZDH00=%1").arg(call.integer(S("AD_JZDH00"))));
    db.exec(S("INSERT INTO SF_JSFBXG (BRID00, XGRQ00, XGYY00) VALUES (:id, :rq, :yy)"),
            P({{"id", patient}, {"rq", now(db).date}, {"yy", call.str(S("AS_BZ0000"))}}));
}

// SP_SF_YFCF00: a prescription charged on the bill: its lines become bill lines with the parts
// the window gave them, and the prescription is marked charged. A prescription already charged,
// replaced or not open is refused, so two desks cannot charge it twice.
void chargePrescription(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString rx = call.str(S("AS_CFLSH0")).trimmed();
    const qint64 bill = call.integer(S("AD_DJH000"));
    const db::ResultSet heads =
        db.query(S("SELECT CFLSH0, DJH000, CFZT00, BCCFH0, YFBMBH, YSGZH0 FROM YF_MZCF00 WHERE CFLSH0 = :cf") + db.dialect().forUpdate(),
                 P({{"cf", rx}}));
    if (heads.empty())
        return call.refuse(S("处方[%1]不存在!").arg(rx), S("CFLSH0=%1").arg(rx));
    const db::Row& h = heads.first();
    if (h.integer(u"DJH000") != 0 || !h.isNull(u"BCCFH0") || !(h.str(u"CFZT00").trimmed() == u"0" || h.str(u"CFZT00").trimmed() == u"5"))
        return call.refuse(S("处方[%1]已收费或已作废,不能再收费!").arg(rx), S("CFLSH0=%1").arg(rx));
    const Stamp t = now(db);
    const db::ResultSet lines = db.query(
        S("SELECT CFID00, YPNM00, YPMC00, YPGG00, CFDW00, LSDJ00, YPZSL0, COALESCE(ZFBL00, 1) AS ZFBL00, "
          "COALESCE(GFJE00, 0) AS GFJE00, COALESCE(QZFJE0, 0) AS QZFJE0, JZJE00 FROM YF_MZCFMX WHERE CFLSH0 = :cf "
          "AND COALESCE(THBZ00, '0') = '0' ORDER BY CFID00"),
        P({{"cf", rx}}));
    for (const db::Row& l : lines) {
        const Money amount = Money::fromDouble(l.number(u"LSDJ00") * l.number(u"YPZSL0")).rounded(2);
        const Money other = l.money(u"GFJE00");
        Money account;
        if (!l.isNull(u"JZJE00"))
            account = l.money(u"JZJE00");
        else
            account = amount - amount.timesRatio(qRound64(l.number(u"ZFBL00") * 10000)).rounded(2) - other;
        const Money cash = amount - account - other;
        db.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, "
                  "JZJE00, GFJE00, QZFJE0, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, SFYDJ0, CZRQ00, CZSJ00) VALUES (:djh, "
                  ":mxid, :item, :mc, :gg, :dw, :dj, :sl, :hj, :zf, :jz, :gf, :qzf, :bl, :ks, :ys, :ks, :ys, '0', :rq, :sj)"),
                P({{"djh", bill},
                   {"mxid", db.nextValue(S("SQ_SF_FYMX00_MXID00"))},
                   {"item", l.value(u"YPNM00")},
                   {"mc", l.value(u"YPMC00")},
                   {"gg", l.value(u"YPGG00")},
                   {"dw", l.value(u"CFDW00")},
                   {"dj", l.value(u"LSDJ00")},
                   {"sl", l.value(u"YPZSL0")},
                   {"hj", amount},
                   {"zf", cash},
                   {"jz", account},
                   {"gf", other},
                   {"qzf", l.money(u"QZFJE0")},
                   {"bl", l.value(u"ZFBL00")},
                   {"ks", h.value(u"YFBMBH")},
                   {"ys", h.value(u"YSGZH0")},
                   {"rq", t.date},
                   {"sj", t.time}}));
    }
    db.exec(S("UPDATE YF_MZCF00 SET DJH000 = :djh, CFZT00 = '1', SFCKBH = :ck WHERE CFLSH0 = :cf"),
            P({{"djh", bill}, {"ck", call.integer(S("AD_SFCKBH"))}, {"cf", rx}}));
}

// SP_SF_YJDJ00: an order charged on the bill with its executing department and doctor. An order
// already charged or reversed is refused.
void chargeOrder(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 slip = call.integer(S("AD_YJDJH0"));
    const qint64 bill = call.integer(S("AD_DJH000"));
    const auto order = tables::Orders::find(db, slip, true);
    if (!order)
        return call.refuse(S("医技单[%1]不存在!").arg(slip), S("YJDJH0=%1").arg(slip));
    if (order->billNo != 0 || order->reverses != 0 || tables::Orders::isReversed(db, slip))
        return call.refuse(S("医技单[%1]已收费或已作废,不能再收费!").arg(slip), S("YJDJH0=%1").arg(slip));
    const Stamp t = now(db);
    const db::ResultSet lines = db.query(
        S("SELECT d.SFXMID, i.XMMC00, i.GG0000, i.DW0000, d.JJJE00, d.SFCS00, COALESCE(d.ZFBL00, 1) AS ZFBL00, "
          "COALESCE(d.ZFJE00, 0) AS ZFJE00, COALESCE(d.JZJE00, 0) AS JZJE00, COALESCE(d.GFJE00, 0) AS GFJE00, "
          "COALESCE(d.QZFJE0, 0) AS QZFJE0 FROM YJ_YWJJ00 d LEFT JOIN BM_YYSFXM i ON i.SFXMID = d.SFXMID "
          "WHERE d.YJDJH0 = :no AND COALESCE(d.CXBZ00, '0') = '0' ORDER BY d.ID0000"),
        P({{"no", slip}}));
    for (const db::Row& l : lines) {
        const Money amount = Money::fromDouble(l.number(u"JJJE00") * l.number(u"SFCS00")).rounded(2);
        const Money account = l.money(u"JZJE00");
        const Money other = l.money(u"GFJE00");
        db.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, "
                  "JZJE00, GFJE00, QZFJE0, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, SFYDJ0, CZRQ00, CZSJ00) VALUES (:djh, "
                  ":mxid, :item, :mc, :gg, :dw, :dj, :sl, :hj, :zf, :jz, :gf, :qzf, :bl, :kdks, :kdys, :zxks, :zxys, '0', "
                  ":rq, :sj)"),
                P({{"djh", bill},
                   {"mxid", db.nextValue(S("SQ_SF_FYMX00_MXID00"))},
                   {"item", l.value(u"SFXMID")},
                   {"mc", l.value(u"XMMC00")},
                   {"gg", l.value(u"GG0000")},
                   {"dw", l.value(u"DW0000")},
                   {"dj", l.value(u"JJJE00")},
                   {"sl", l.value(u"SFCS00")},
                   {"hj", amount},
                   {"zf", amount - account - other},
                   {"jz", account},
                   {"gf", other},
                   {"qzf", l.money(u"QZFJE0")},
                   {"bl", l.value(u"ZFBL00")},
                   {"kdks", order->orderingDept},
                   {"kdys", order->doctor},
                   {"zxks", call.integer(S("AD_ZXKS00"))},
                   {"zxys", call.integer(S("AD_ZXYS00"))},
                   {"rq", t.date},
                   {"sj", t.time}}));
    }
    db.exec(S("UPDATE YJ_YW0000 SET SFDJH0 = :djh, ZXKS00 = :ks, ZXYS00 = :ys WHERE YJDJH0 = :no"),
            P({{"djh", bill}, {"ks", call.integer(S("AD_ZXKS00"))}, {"ys", call.integer(S("AD_ZXYS00"))}, {"no", slip}}));
}

// SP_SF_YJCF00_XGZXKS: at lettered sites a document is executed by the department that charges
// it; only its existence is checked here, the department is the one of the charge's lines.
void checkExecutingDept(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString no = call.str(S("AS_YJCFH0")).trimmed();
    const bool order = call.str(S("AS_BZ0000")).trimmed() == u"1";
    const int found = order ? int(db.queryValue(S("SELECT COUNT(*) FROM YJ_YW0000 WHERE CAST(YJDJH0 AS TEXT) = :no"),
                                                P({{"no", no}})).toInt())
                            : int(db.queryValue(S("SELECT COUNT(*) FROM YF_MZCF00 WHERE CFLSH0 = :no"), P({{"no", no}})).toInt());
    if (found == 0)
        call.refuse(order ? S("医技单[%1]不存在!").arg(no) : S("处方[%1]不存在!").arg(no));
}

// SP_YJ_YWZXGD: the order is executed as it is charged (lettered sites).
void executeOrder(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 slip = call.str(S("PYJDJH0")).trimmed().toLongLong();
    const db::Value name = db.queryValue(S("SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :op"),
                                         P({{"op", call.integer(S("PZXR000"))}}));
    if (db.exec(S("UPDATE YJ_YW0000 SET ZXRXM0 = :name WHERE YJDJH0 = :no"), P({{"name", name}, {"no", slip}})) == 0)
        throw db::DbError::refusal(S("医技单[%1]不存在").arg(slip), S("SP_YJ_YWZXGD"));
}

// SP_SF_BRFY00_REG000: the bill's header over the lines written under its number. A bill of an
// account class needs the patient's account of that class.
void addBillHeader(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 bill = call.integer(S("AD_DJH000"));
    const qint64 patient = call.integer(S("AD_BRID00"));
    const QString className = call.str(S("AS_JFLBMC")).trimmed();
    for (const char* o : {"AD_HJJE00", "AD_ZFJE00", "AD_JZJE00", "AD_GFJE00"})
        call.out(S(o), Money());
    const db::Value classId =
        db.queryValue(S("SELECT JFLBID FROM BM_BRJFLB WHERE TRIM(JFLBMC) = :mc"), P({{"mc", className}}));
    if (classId.isNull())
        return call.refuse(S("账户类别[%1]不存在!").arg(className), S("JFLBMC=%1").arg(className));
    const qint64 accountClass = classId.toInt();
    if (accountClass != 0
        && db.queryValue(S("SELECT COUNT(*) FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = :lb"),
                         P({{"id", patient}, {"lb", accountClass}})).toInt() == 0)
        return call.refuse(S("病人没有[%1]账户!").arg(className), S("BRID00=%1 JFLBID=%2").arg(patient).arg(accountClass));
    const db::ResultSet sums = db.query(
        S("SELECT COUNT(*) AS N, COALESCE(SUM(HJJE00), 0) AS HJ, COALESCE(SUM(ZFJE00), 0) AS ZF, "
          "COALESCE(SUM(JZJE00), 0) AS JZ, COALESCE(SUM(GFJE00), 0) AS GF FROM SF_FYMX00 WHERE DJH000 = :djh"),
        P({{"djh", bill}}));
    const db::Row& s = sums.first();
    if (s.integer(u"N") == 0)
        return call.refuse(S("费用明细为空,不能登记!"), S("DJH000=%1").arg(bill));
    const Stamp t = now(db);
    db.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
              "JZJE00, GFJE00, YBDJH0, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00) VALUES (:djh, 0, :lb, :mzh, :mzid, :brid, "
              ":xm, :fb, :hj, :zf, :jz, :gf, :ybdjh, :czyxm, :czy, :ks, :rq, :sj)"),
            P({{"djh", bill},
               {"lb", accountClass},
               {"mzh", call.str(S("AS_MZH000")).trimmed()},
               {"mzid", call.integer(S("AD_MZID00"))},
               {"brid", patient},
               {"xm", call.str(S("AS_XM0000")).trimmed()},
               {"fb", call.integer(S("AD_BRFB00"))},
               {"hj", s.money(u"HJ")},
               {"zf", s.money(u"ZF")},
               {"jz", s.money(u"JZ")},
               {"gf", s.money(u"GF")},
               {"ybdjh", call.str(S("AS_YBDJH0"))},
               {"czyxm", call.str(S("AS_CZYXM0"))},
               {"czy", call.integer(S("AD_CZY000"))},
               {"ks", call.integer(S("AD_CZYKS0"))},
               {"rq", t.date},
               {"sj", t.time}}));
    call.out(S("AD_HJJE00"), s.money(u"HJ"));
    call.out(S("AD_ZFJE00"), s.money(u"ZF"));
    call.out(S("AD_JZJE00"), s.money(u"JZ"));
    call.out(S("AD_GFJE00"), s.money(u"GF"));
}

// SP_SF_JFJZB0_REG000: the settlement of a cash bill and its payment document (the cash the
// patient pays, under which the payment rows are booked).
void addSettlement(ProcCall& call)
{
    db::Connection& db = call.db();
    for (const char* o : {"AD_DJH000", "AD_TJDJH0", "AD_GZDJH0", "AD_SBZHDH", "AD_SBTJDH", "AD_JJDJH0", "AD_SYDJH0",
                          "AD_SBDJH0", "AD_BJDJH0", "AD_GWYDJH", "AD_JZDH00"})
        call.out(S(o), 0);
    const qint64 patient = call.integer(S("AD_BRID00"));
    const QString className = call.str(S("AS_JFLBMC")).trimmed();
    const db::Value classId =
        db.queryValue(S("SELECT JFLBID FROM BM_BRJFLB WHERE TRIM(JFLBMC) = :mc"), P({{"mc", className}}));
    if (classId.isNull())
        return call.refuse(S("账户类别[%1]不存在!").arg(className), S("JFLBMC=%1").arg(className));
    const qint64 settlement = db.nextValue(S("SQ_SF_JZB000_JZDH00"));
    const qint64 payment = db.nextValue(S("SQ_SF_BRJFB0_DJH000"));
    const Stamp t = now(db);
    const Money cash = call.money(S("AD_ZFJE00"));
    db.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, YBDJH0, JFLBID, ZFJE00, JZJE00, "
              "TCJJZF, GRZHZF, JZY000, CZYXM0, YBLB00, SFYB00) VALUES (:jz, 0, 0, :brid, :rq, :sj, '0', :lb, :zf, :jzje, "
              ":tc, :gr, :czy, :czyxm, :yblb, :sfyb)"),
            P({{"jz", settlement},
               {"brid", patient},
               {"rq", t.date},
               {"sj", t.time},
               {"lb", classId},
               {"zf", cash},
               {"jzje", call.money(S("AD_JZJE00"))},
               {"tc", call.money(S("AD_TCJJZF"))},
               {"gr", call.money(S("AD_GRZHZF"))},
               {"czy", call.integer(S("AD_JFCZY0"))},
               {"czyxm", call.str(S("AS_CZYXM0"))},
               {"yblb", call.str(S("AS_ZPZH00"))},
               {"sfyb", call.str(S("AS_SFYB00"))}}));
    db.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JZDH00, JFCZY0, CZYXM0, "
              "JFBZ00) VALUES (:djh, :brid, 0, :je, :rq, :sj, 1, :jz, :czy, :czyxm, '0')"),
            P({{"djh", payment},
               {"brid", patient},
               {"je", cash},
               {"rq", t.date},
               {"sj", t.time},
               {"jz", settlement},
               {"czy", call.integer(S("AD_JFCZY0"))},
               {"czyxm", call.str(S("AS_CZYXM0"))}}));
    call.out(S("AD_DJH000"), payment);
    call.out(S("AD_JZDH00"), settlement);
}

// SP_SF_BRGHXX_ADD000: the visit's registration bill joins the settlement.
void settleRegistrationBill(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 bill = call.integer(S("AD_DJH000"));
    const db::ResultSet rows =
        db.query(S("SELECT JZDH00 FROM SF_BRFY00 WHERE DJH000 = :djh") + db.dialect().forUpdate(), P({{"djh", bill}}));
    if (rows.empty())
        return call.refuse(S("挂号费用单[%1]不存在!").arg(bill), S("DJH000=%1").arg(bill));
    if (rows.first().integer(u"JZDH00") != 0)
        return call.refuse(S("挂号费用单[%1]已结算!").arg(bill), S("DJH000=%1").arg(bill));
    db.exec(S("UPDATE SF_BRFY00 SET JZDH00 = :jz, JFLBID = 0 WHERE DJH000 = :djh"),
            P({{"jz", call.integer(S("AD_JZDH00"))}, {"djh", bill}}));
}

// SP_SF_JZMX00_REG000: the bill joins the settlement, whose amounts must be those of its bills;
// the invoice items are summed and, unless no invoice is printed ("0"), the invoice number is
// taken from the operator's book.
void settleBill(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 settlement = call.integer(S("AD_JZDH00"));
    const qint64 bill = call.integer(S("AD_DJH000"));
    const db::ResultSet heads =
        db.query(S("SELECT JZDH00 FROM SF_JZB000 WHERE JZDH00 = :jz") + db.dialect().forUpdate(), P({{"jz", settlement}}));
    if (heads.empty())
        return call.refuse(S("结算单[%1]不存在!").arg(settlement), S("JZDH00=%1").arg(settlement));
    if (db.exec(S("UPDATE SF_BRFY00 SET JZDH00 = :jz WHERE DJH000 = :djh AND JZDH00 = 0"),
                P({{"jz", settlement}, {"djh", bill}})) == 0)
        return call.refuse(S("费用单[%1]不存在或已结算!").arg(bill), S("DJH000=%1").arg(bill));
    const Money booked = db.queryValue(S("SELECT COALESCE(SUM(HJJE00), 0) FROM SF_BRFY00 WHERE JZDH00 = :jz"),
                                       P({{"jz", settlement}})).toMoney();
    const Money total = call.money(S("AD_HJJE00"));
    if (booked != total)
        return call.refuse(S("结算金额与费用明细不符!"),
                           S("HJJE00=%1 SF_BRFY00=%2").arg(total.toString(), booked.toString()));

    bookSettlementItems(db, settlement);
    // The book's row stays locked until the commit: its number is taken last.
    qint64 invoiceId = 0;
    const QString invoiceText = call.str(S("AS_YJJXH0")).trimmed();
    if (!invoiceText.isEmpty() && invoiceText != u"0") {
        const auto invoice = issueInvoice(call, settlement, call.integer(S("AD_JFCZY0")), call.str(S("AS_BRXM00")),
                                          call.integer(S("AD_BRID00")));
        if (!invoice)
            return;
        invoiceId = *invoice;
    }
    db.exec(S("UPDATE SF_JZB000 SET PJH000 = :pj, MZID00 = :mzid, HJJE00 = :hj, BRZJE0 = :zje, ZFJE00 = :zf, "
              "XJFKJE = :xj, JZJE00 = :jzje, GFJE00 = :gf, GRZHZF = :gr, TCJJZF = :tc, FBBH00 = :fb, YBLB00 = :yblb, "
              "YBBRLB = :ybbrlb, SFJSD0 = :jsd WHERE JZDH00 = :jz"),
            P({{"pj", invoiceId},
               {"mzid", call.integer(S("AD_MZID00"))},
               {"hj", total},
               {"zje", call.money(S("AD_BRZJE0"))},
               {"zf", call.money(S("AD_ZFJE00"))},
               {"xj", call.money(S("AD_XJFKJE"))},
               {"jzje", call.money(S("AD_JZJE00"))},
               {"gf", call.money(S("AD_GFJE00"))},
               {"gr", call.money(S("AD_GRZHZF"))},
               {"tc", call.money(S("AD_TCJJZF"))},
               {"fb", call.integer(S("AD_FBBH00"))},
               {"yblb", call.str(S("AS_YBLB00"))},
               {"ybbrlb", call.str(S("AS_YBBRLB"))},
               {"jsd", call.str(S("as_SFJSD0"))},
               {"jz", settlement}}));
}

// SP_SF_GYBRFYBB_RZ0000: a public-medical patient's settlement enters the cost list.
void publicMedicalCost(ProcCall& call)
{
    call.db().exec(S("INSERT INTO SF_GYBB00 (SXH000, BRID00, CZY000, JKDH00) VALUES (:sxh, :brid, :czy, 0)"),
                   P({{"sxh", call.str(S("AS_SXH000")).trimmed()},
                      {"brid", call.integer(S("AD_BRID00"))},
                      {"czy", call.integer(S("AD_CZY000"))}}));
}

void registerWrite(Registry& r, const char* name, std::vector<db::ProcParam> params, void (*body)(ProcCall&),
                   bool messages = true)
{
    r.procedure({S(name), messages ? withMessages(std::move(params)) : std::move(params), body, db::ProcAccess::Writes});
}

} // namespace

// SP_SF_TSBZWMLTS: the drugs of a prescription that the special disease's insurance does not pay
// for, by name; nothing when the disease lists no drugs.
void prescriptionSpecialDiseaseDrugs(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString disease = call.str(S("PTSBZBH")).trimmed();
    call.out(S("PYPMCS0"), QString());
    if (db.queryValue(S("SELECT COUNT(*) FROM BM_TSBZYP WHERE TRIM(TSBZBH) = :bz"), P({{"bz", disease}})).toInt() == 0)
        return;
    const db::ResultSet rows = db.query(
        S("SELECT d.YPMC00 FROM YF_MZCFMX d WHERE d.CFLSH0 = :cf AND NOT EXISTS (SELECT 1 FROM BM_TSBZYP t "
          "WHERE TRIM(t.TSBZBH) = :bz AND t.YPNM00 = d.YPNM00) ORDER BY d.CFID00"),
        P({{"cf", call.str(S("as_CFLSH0")).trimmed()}, {"bz", disease}}));
    QStringList names;
    for (const db::Row& r : rows)
        names << r.str(u"YPMC00").trimmed();
    if (!names.isEmpty())
        call.out(S("PYPMCS0"), S("处方[%1]中的药品%2不在特殊病种[%3]的用药范围内")
                                   .arg(call.str(S("as_CFLSH0")).trimmed(), names.join(S("、")), disease));
}

void registerChargeSaveProcedures(Registry& r)
{
    registerWrite(r, "SP_SF_BRXXB0_ADD000",
                  {in("AD_CZY000", 0), in("AS_BRXM00"), in("AS_BRXB00"), in("AS_BRBLH0", S("0")), out("AD_BRID00")},
                  addPatient);
    registerWrite(r, "SP_SF_FYMX00_REG000",
                  {in("AD_DJH000", 0), in("AD_XMBH00", 0), in("AS_XMMC00"), in("AS_XMGG00"), in("AS_XMDW00"),
                   in("AD_XMDJ00", 0), in("AD_XMSL00", 0), in("AD_HJJE00", 0), in("AD_ZFJE00", 0), in("AD_JZJE00", 0),
                   in("AD_GFJE00", 0), in("AD_QZFJE0", 0), in("AD_KDKS00", 0), in("AD_KDYS00", 0), in("AD_ZXKS00", 0),
                   in("AD_ZXYS00", 0), in("AS_SFYDJ0", S("1")), in("AS_ZFBL00", S("1"))},
                  addBillLine);
    registerWrite(r, "SP_SF_YJCF00_QZFJE0",
                  {in("ad_BRID00", 0), in("AD_ID0000", 0), in("AD_JE0000", 0), in("ad_JZJE00", 0), in("AS_BZ0000", S("0"))},
                  setLineParts);
    registerWrite(r, "SP_SF_YJCF00_XGZFBL",
                  {in("AD_ID0000", 0), in("AS_YJCFH0"), in("AD_SFXMID", 0), in("AD_DJH000", 0), in("AD_ZFBL00", 1),
                   in("AS_BZ0000", S("0")), in("AD_CZY000", 0), in("AS_CZYXM0"), in("as_XGYY00"), in("ad_OLDYB0", 0)},
                  setLineRatio);
    registerWrite(r, "SP_SF_YJCF00_XGZFBL_ADD",
                  {in("AD_DJH000", 0), in("AD_JZDH00", 0), in("AD_YFBBH0", 0), in("AD_XFBBH0", 0), in("AS_BZ0000"),
                   in("AD_CZY000", 0), in("AS_CZYXM0")},
                  recordClassChange);
    registerWrite(r, "SP_SF_YFCF00",
                  {in("AS_CFLSH0"), in("AD_DJH000", 0), in("AD_SFCKBH", 0), in("AS_SFQZF0", S("N"))}, chargePrescription);
    registerWrite(r, "SP_SF_YJDJ00", {in("AD_YJDJH0", 0), in("AD_DJH000", 0), in("AD_ZXKS00", 0), in("AD_ZXYS00", 0)},
                  chargeOrder);
    registerWrite(r, "SP_SF_YJCF00_XGZXKS",
                  {in("AS_YJCFH0"), in("AS_BZ0000", S("0")), in("AD_DLKSBH", 0), in("AD_CZY000", 0)}, checkExecutingDept);
    registerWrite(r, "SP_YJ_YWZXGD",
                  {in("PYJDJH0"), in("PZXJLID", 0), in("PZXR000", 0), in("PZXKS00", 0), in("PZXSL00", 0),
                   in("PXTZDZX", S("Y")), in("PCOMMIT", S("N"))},
                  executeOrder, false);
    registerWrite(r, "SP_SF_BRFY00_REG000",
                  {in("AS_YBDJH0", S("0")), in("AS_MZH000", S("0")), in("AD_MZID00", 0), in("AS_JFLBMC"),
                   in("AD_BRID00", 0), in("AS_XM0000"), in("AD_BRFB00", 0), in("AD_CZY000", 0), in("AS_CZYXM0"),
                   in("AD_CZYKS0", 0), in("AD_DJH000", 0), out("AD_HJJE00"), out("AD_ZFJE00"), out("AD_JZJE00"),
                   out("AD_GFJE00")},
                  addBillHeader);
    registerWrite(r, "SP_SF_JFJZB0_REG000",
                  {in("AD_BRID00", 0), in("AS_JFLBMC"), in("AD_TCJJZF", 0), in("AD_GRZHZF", 0), in("AD_ZFJE00", 0),
                   in("AD_JZJE00", 0), in("AS_ZPZH00"), in("AD_JFCZY0", 0), in("AS_CZYXM0"), in("AS_SFYB00", S("N")),
                   in("AS_SFJF00", S("Y")), out("AD_DJH000"), out("AD_TJDJH0"), out("AD_GZDJH0"), out("AD_SBZHDH"),
                   out("AD_SBTJDH"), out("AD_JJDJH0"), out("AD_SYDJH0"), out("AD_SBDJH0"), out("AD_BJDJH0"),
                   out("AD_GWYDJH"), out("AD_JZDH00")},
                  addSettlement);
    registerWrite(r, "SP_SF_BRGHXX_ADD000",
                  {in("AD_DJH000", 0), in("AD_JZDH00", 0), in("AD_CZY000", 0), in("AS_CZYXM0"), in("AD_CZYKS0", 0)},
                  settleRegistrationBill);
    registerWrite(r, "SP_SF_JZMX00_REG000",
                  {in("AD_BRID00", 0), in("AS_BRXM00"), in("AS_BRXB00"), in("AD_MZID00", 0), in("AD_JFDJH0", 0),
                   in("AD_DJH000", 0), in("AD_JZDH00", 0), in("AS_YJJXH0", S("0")), in("AD_JFCZY0", 0), in("AS_CZYXM0"),
                   in("AD_BRZJE0", 0), in("AD_HJJE00", 0), in("AD_JZJE00", 0), in("AD_GFJE00", 0), in("AD_JMJE00", 0),
                   in("AD_GRZHZF", 0), in("AD_TCJJZF", 0), in("AD_ZFJE00", 0), in("AD_XJFKJE", 0), in("AD_ZZFKJE", 0),
                   in("AS_JMYY00"), in("AD_FBBH00", 0), in("AS_YBLB00"), in("AS_YBBRLB"), in("as_SFJSD0", S("N"))},
                  settleBill);
    registerWrite(r, "SP_SF_GYBRFYBB_RZ0000",
                  {in("AD_BRID00", 0), in("AS_XM0000"), in("AD_JZDH00", 0), in("AD_CZY000", 0), in("AS_CZYXM0"),
                   in("AS_SXH000"), in("AS_JKDH00", S("0")), in("AS_GYZH00"), in("AS_SFYJK0")},
                  publicMedicalCost);
}

} // namespace his::server
