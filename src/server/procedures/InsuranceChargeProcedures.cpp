#include "Procedures.h"
#include "InvoiceBook.h"
#include "platform/core/Text.h"

#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Accounts.h"
#include "server/tables/IncomeDays.h"

// The database side of an insured charge at the fee window: the request's work rows, the
// patient's share of an insurer's answer and the insurance settlement record. Nothing commits.
namespace his::server {

namespace {

using db::ProcCall;


db::Params P(std::initializer_list<std::pair<const char*, db::Value>> values) { return Binds(values); }

// The 43 arguments of SF_SF_YBFYJS, in their order.
std::vector<db::ProcParam> shareParams()
{
    std::vector<db::ProcParam> p;
    for (const char* n : {"AD_BCBXF0", "AD_JJZFE0", "AD_ZHZFE0", "AD_DBZHZF", "AD_DBJJZF", "AD_BJJJZF", "AD_GWYBZ0",
                          "AD_DBGRZF", "AD_GRZFE0", "AD_BRID00"})
        p.push_back(inParam(n, 0));
    static const QList<QByteArray> extra = [] {
        QList<QByteArray> names;
        for (int i = 1; i <= 30; ++i)
            names << QStringLiteral("AD_YBYL%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        return names;
    }();
    for (int i = 0; i < 13; ++i)
        p.push_back(inParam(extra[i].constData(), 0));
    p.push_back(inParam("AD_SYBXZF", 0));
    p.push_back(inParam("AD_MODE01", 1));
    p.push_back(inParam("AD_MODE02", 0));
    for (int i = 13; i < 30; ++i)
        p.push_back(inParam(extra[i].constData(), 0));
    p.push_back(outParam("ZFJE00"));
    return p;
}

// SF_SF_YBFYJS: what the patient pays of the total himself: the total less every part the
// insurer's funds and accounts pay (the care fund pays out of the patient's own part); never
// below nothing. The configured amounts and the mode constants do not change it here.
void patientShare(ProcCall& call)
{
    Money paid;
    for (const char* n : {"AD_JJZFE0", "AD_ZHZFE0", "AD_DBZHZF", "AD_DBJJZF", "AD_BJJJZF", "AD_GWYBZ0", "AD_SYBXZF"})
        paid += call.money(S(n));
    const Money share = call.money(S("AD_BCBXF0")) - paid;
    call.out(S("ZFJE00"), share < Money() ? Money() : share);
}

// SF_SF_GetYYKSBM: the visit's code for the insurance client: kind 0 the registration
// department's number, kind 1 the visiting doctor's certificate number.
void visitInsuranceCode(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(S("YYKSBM"), QString());
    const db::ResultSet rows = db.query(
        S("SELECT a.GHKS00, b.YSZJHM FROM SF_BRXXB0 a LEFT JOIN BM_YGBM00 b ON b.YGBH00 = a.JZYS00 "
          "WHERE a.BRID00 = :brid AND TRIM(a.GHH000) = :ghh"),
        P({{"brid", call.integer(S("AD_BRID00"))}, {"ghh", call.str(S("AS_GHH000")).trimmed()}}));
    if (rows.empty())
        return;
    call.out(S("YYKSBM"), call.integer(S("AD_KIND00")) == 1 ? rows.first().str(u"YSZJHM").trimmed()
                                                             : rows.first().str(u"GHKS00").trimmed());
}

// The settlement window stages nothing itself: the lines of the bills booked onto the settlement
// (before it, the account's open bills) become the request's rows under a new id, with their sums
// by invoice item and insured flag. A line the patient pays wholly himself goes as not insured.
qint64 stageSettlementRows(db::Connection& db, qint64 patient, qint64 settlement, qint64 accountType)
{
    const qint64 id = db.nextValue(S("SQ_SF_TEMP00_ID0000"));
    db.exec(S("INSERT INTO BM_SFCFMX_TEMP00 (ID0000, XMBH00, SFYB00, FPXMMC, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, XMJE00, "
              "YSXM00, ZFBL00, SFXMID, YPTS00, YSZJHM) "
              "SELECT :id, COALESCE(NULLIF(TRIM(b.GJBM00), ''), CAST(a.XMBH00 AS TEXT)), "
              "CASE WHEN COALESCE(a.ZFBL00, 0) >= 1 THEN 'N' ELSE 'Y' END, COALESCE(c.XMMC00, ''), a.XMMC00, a.XMGG00, "
              "a.XMDW00, a.XMDJ00, a.XMSL00, a.HJJE00, COALESCE(NULLIF(TRIM(y.ZWXM00), ''), '系统用户'), a.ZFBL00, "
              "CAST(a.XMBH00 AS TEXT), '1', y.YSZJHM "
              "FROM SF_FYMX00 a JOIN SF_BRFY00 d ON a.DJH000 = d.DJH000 LEFT JOIN BM_YYSFXM b ON a.XMBH00 = b.SFXMID "
              "LEFT JOIN BM_FPXM00 c ON b.MZFPID = c.FPXMID LEFT JOIN BM_YGBM00 y ON y.YGBH00 = a.KDYS00 "
              "WHERE d.JZDH00 = :jz AND d.BRID00 = :brid")
                + (settlement > 0 ? QString() : S(" AND d.JFLBID = :lb")),
            settlement > 0 ? P({{"id", id}, {"jz", settlement}, {"brid", patient}})
                           : P({{"id", id}, {"jz", 0}, {"brid", patient}, {"lb", accountType}}));
    db.exec(S("INSERT INTO BM_SFCF00_TEMP00 (ID0000, NAME00, VALUE0, BZ0000) SELECT ID0000, FPXMMC, SUM(XMJE00), SFYB00 "
              "FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :id GROUP BY ID0000, FPXMMC, SFYB00"),
            P({{"id", id}}));
    return id;
}

// The fee items of a registration's settlement under a new temporary id, grouped by invoice item.
qint64 stageSettlementItems(db::Connection& db, qint64 settlement, const QString& regNo)
{
    const qint64 id = db.nextValue(S("SQ_SF_TEMP00_ID0000"));
    db.exec(S("INSERT INTO BM_SFCFMX_TEMP00 (ID0000, XMBH00, SFYB00, FPXMMC, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, XMJE00, "
              "YSXM00, ZFBL00, SFXMID) SELECT :id, COALESCE(NULLIF(TRIM(i.GJBM00), ''), CAST(f.XMBH00 AS TEXT)), 'Y', "
              "COALESCE(p.XMMC00, ''), f.XMMC00, i.GG0000, i.DW0000, f.XMDJ00, f.XMSL00, f.HJJE00, r.JZYSXM, 1, "
              "CAST(f.XMBH00 AS TEXT) FROM SF_FYMX00 f JOIN SF_BRFY00 b ON b.DJH000 = f.DJH000 "
              "JOIN SF_BRXXB0 r ON r.GHID00 = b.MZID00 LEFT JOIN BM_YYSFXM i ON i.SFXMID = f.XMBH00 "
              "LEFT JOIN BM_FPXM00 p ON p.FPXMID = i.MZFPID WHERE b.JZDH00 = :jz AND r.GHH000 = :ghh AND f.XMBH00 NOT IN "
              "(SELECT v.SFXMID FROM VW_SF_GHF000 v WHERE v.GHLB00 = r.GHLB00 AND v.SFXMID IS NOT NULL)"),
            P({{"id", id}, {"jz", settlement}, {"ghh", regNo}}));
    db.exec(S("INSERT INTO BM_SFCF00_TEMP00 (ID0000, NAME00, VALUE0, BZ0000) SELECT ID0000, FPXMMC, SUM(XMJE00), SFYB00 "
              "FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :id GROUP BY ID0000, FPXMMC, SFYB00"),
            P({{"id", id}}));
    return id;
}

// SP_SF_TSBZWMLTS: the drug lines of the settlement (or, given one, of the prescription) that the
// special disease's catalogue does not list; a disease without a catalogue limits nothing.
void checkDiseaseCatalogue(ProcCall& call)
{
    if (!call.str(S("as_CFLSH0")).trimmed().isEmpty())
        return prescriptionSpecialDiseaseDrugs(call);
    db::Connection& db = call.db();
    call.out(S("PYPMCS0"), QString());
    const QString disease = call.str(S("PTSBZBH")).trimmed();
    if (disease.isEmpty()
        || db.queryValue(S("SELECT COUNT(*) FROM BM_TSBZYP WHERE TRIM(TSBZBH) = :bz"), P({{"bz", disease}})).toInt() == 0)
        return;
    const db::ResultSet rows = db.query(
        S("SELECT DISTINCT a.XMMC00 FROM SF_FYMX00 a JOIN SF_BRFY00 d ON a.DJH000 = d.DJH000 "
          "JOIN BM_YYSFXM b ON a.XMBH00 = b.SFXMID JOIN BM_FPXM00 c ON b.MZFPID = c.FPXMID "
          "WHERE d.JZDH00 = :jz AND d.BRID00 = :brid AND c.XMMC00 IN ('西药费', '成药费', '草药费') "
          "AND NOT EXISTS (SELECT 1 FROM BM_TSBZYP t WHERE TRIM(t.TSBZBH) = :bz AND t.YPNM00 = a.XMBH00) ORDER BY a.XMMC00"),
        P({{"jz", call.integer(S("PJZDH00"))}, {"brid", call.integer(S("PBRID00"))}, {"bz", disease}}));
    QStringList names;
    for (const db::Row& r : rows)
        names << r.str(u"XMMC00").trimmed();
    if (!names.isEmpty())
        call.out(S("PYPMCS0"), S("以下药品不在特殊病种用药目录内:") + names.join(S("、")));
}

// SP_SF_MZSF00_YBJK00 / 02: the request the window staged under AD_ID0000 is checked before it
// goes out: an insured patient, lines present, no negative amount, and the invoice-item sums
// matching the lines. The id comes back unchanged.
void checkRequestRows(ProcCall& call)
{
    db::Connection& db = call.db();
    qint64 id = call.integer(S("AD_ID0000"));
    const qint64 patient = call.integer(S("AD_BRID00"));
    call.out(S("AD_ID0000"), id);
    const qint64 settlement = call.integer(S("AD_JZDH00"));
    const db::Value feeClass = db.queryValue(S("SELECT FBBH00 FROM BM_BRXXB0 WHERE BRID00 = :id"), P({{"id", patient}}));
    if (feeClass.isNull() || feeClass.toInt() != 3)
        return call.refuse(S("该病人不是医保病人,不能生成医保接口数据!"), S("BRID00=%1").arg(patient));
    // Nothing staged: a cash registration (class 0) sends its settlement's fee items but the
    // registration class's fee, which the insurer's registration covers, and none at all is no
    // refusal; the settlement window sends the lines of the bills it booked.
    // Before a settlement (the item query) the account's open bills go.
    if (id == 0 && (settlement > 0 || call.integer(S("AD_JFLBID")) > 0)) {
        if (call.integer(S("AD_JFLBID")) == 0) {
            id = stageSettlementItems(db, settlement, call.str(S("AS_GHH000")).trimmed());
            call.out(S("AD_ID0000"), id);
            if (db.queryValue(S("SELECT COUNT(*) FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :id"), P({{"id", id}})).toInt() == 0)
                return;
        } else {
            id = stageSettlementRows(db, patient, settlement, call.integer(S("AD_JFLBID")));
            call.out(S("AD_ID0000"), id);
        }
    }
    const db::ResultSet lines =
        db.query(S("SELECT COUNT(*) AS N, COALESCE(SUM(CASE WHEN XMJE00 < 0 THEN 1 ELSE 0 END), 0) AS NEG, "
                   "COALESCE(SUM(XMJE00), 0) AS TOTAL FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :id"),
                 P({{"id", id}}));
    if (lines.first().integer(u"N") == 0)
        return call.refuse(S("没有需要发送给医保的费用明细!"), S("ID0000=%1").arg(id));
    if (lines.first().integer(u"NEG") > 0)
        return call.refuse(S("医保费用明细中有负数金额,不能发送!"), S("ID0000=%1").arg(id));
    const Money sums = db.queryValue(S("SELECT COALESCE(SUM(VALUE0), 0) FROM BM_SFCF00_TEMP00 WHERE ID0000 = :id"),
                                     P({{"id", id}}))
                           .toMoney();
    if (sums != lines.first().money(u"TOTAL"))
        return call.refuse(S("医保费用汇总与明细不符!"), S("ID0000=%1").arg(id));
}

// SP_SF_WSPYPTS: lines sent with a zero amount are worth a notice; the rest goes on.
void checkRequestDrugs(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(S("V_RETURN"), 0);
    call.out(S("V_ERROR0"), QString());
    const db::ResultSet rows = db.query(S("SELECT XMMC00 FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :id AND XMJE00 = 0 ORDER BY XMMC00"),
                                        P({{"id", call.integer(S("PTEMPID"))}}));
    QStringList names;
    for (const db::Row& r : rows)
        names << r.str(u"XMMC00").trimmed();
    if (!names.isEmpty()) {
        call.out(S("V_RETURN"), 1);
        call.out(S("V_ERROR0"), S("以下项目金额为零:") + names.join(S("、")));
    }
}

// The insurer's settlement stored with a settlement: its row in BM_YBJS00 and its parts on the
// settlement. One insurance document settles one settlement once. Returns false after a refusal.
struct InsuranceStoreNames {
    const char* document;       // the bill or payment document the row names
    const char* accountBalance; // the insurance account balance after the settlement
    const char* illnessLevel;   // nullptr where the caller passes none
};

bool storeSettlementParts(ProcCall& call, const InsuranceStoreNames& names)
{
    db::Connection& db = call.db();
    const QString doc = call.str(S("AS_YBDJH0")).trimmed();
    const qint64 settlement = call.integer(S("AD_JZDH00"));
    if (doc.isEmpty() || doc == u"0") {
        call.refuse(S("医保单据号为空,不能保存医保结算信息!"));
        return false;
    }
    if (db.query(S("SELECT JZDH00 FROM SF_JZB000 WHERE JZDH00 = :jz") + db.dialect().forUpdate(), P({{"jz", settlement}}))
            .empty()) {
        call.refuse(S("结算单不存在!"), S("JZDH00=%1").arg(settlement));
        return false;
    }
    if (!db.query(S("SELECT JSID00 FROM BM_YBJS00 WHERE YBDJH0 = :doc AND JSZT00 = '1' AND MZZYBZ = '0'"), P({{"doc", doc}}))
             .empty()) {
        call.refuse(S("医保单据[%1]已经结算过!").arg(doc));
        return false;
    }
    const db::ResultSet head = db.query(S("SELECT BRID00 FROM SF_JZB000 WHERE JZDH00 = :jz"), P({{"jz", settlement}}));
    db.exec(S("INSERT INTO BM_YBJS00 (JSID00, CZLBMC, MZZYBZ, JSZT00, BRID00, YBDJH0, JZDH00, DJH000, YBLB00, ZFJE00, "
              "TCJJZF, GRZHZF, YBXJZF, SBTJJE, SBZHJE, JJZFE0, SYBXZF, GWYBZ0, SBZFE0, BJZFE0, FYBJE0, YLZFJE, CFDXJE, "
              "YBZHYE, BCKBCS, YBJZRQ, YBJZSJ, TSBZBH, BJJBIE, YBSM06) VALUES (:id, :op, '0', '1', :brid, :doc, :jz, :djh, "
              ":yblb, :zf, :tc, :zh, :xj, :sbtj, :sbzh, :jj, :sy, :gwy, :sbzf, :bjzf, :fyb, :ylzf, :cfdx, :ye, :cs, :rq, :sj, "
              ":tsbz, :bjjb, :sm06)"),
            P({{"id", db.nextValue(S("SQ_BM_YBJS00_JSID00"))},
               {"op", S("门诊收费_门诊收费")},
               {"brid", head.first().integer(u"BRID00")},
               {"doc", doc},
               {"jz", settlement},
               {"djh", call.integer(S(names.document))},
               {"yblb", call.str(S("AS_YBLB00"))},
               {"zf", call.money(S("AD_ZFJE00"))},
               {"tc", call.money(S("AD_TCJJZF"))},
               {"zh", call.money(S("AD_GRZHZF"))},
               {"xj", call.money(S("AD_YBXJZF"))},
               {"sbtj", call.money(S("AD_SBTJJE"))},
               {"sbzh", call.money(S("AD_SBZHJE"))},
               {"jj", call.money(S("AD_JJZFE0"))},
               {"sy", call.money(S("AD_SYBXZF"))},
               {"gwy", call.money(S("AD_GWYBZ0"))},
               {"sbzf", call.money(S("AD_SBZFE0"))},
               {"bjzf", call.money(S("AD_BJZFE0"))},
               {"fyb", call.money(S("AD_FYBJE0"))},
               {"ylzf", call.money(S("AD_YLZFJE"))},
               {"cfdx", call.money(S("AD_CFDXJE"))},
               {"ye", call.money(S(names.accountBalance))},
               {"cs", call.integer(S("AD_BCKBCS"))},
               {"rq", call.str(S("AS_YBJZRQ"))},
               {"sj", call.str(S("AS_YBJZSJ"))},
               {"tsbz", call.str(S("AS_TSBZBH"))},
               {"bjjb", names.illnessLevel ? call.str(S(names.illnessLevel)) : QString()},
               {"sm06", call.str(S("ad_YBSM06"))}}));
    db.exec(S("UPDATE SF_JZB000 SET YBDJH0 = :doc, TCJJZF = :tc, GRZHZF = :zh, SBTCJJ = :sbtj, SBGRZH = :sbzh, "
              "YBZHYE = :ye, TSBZBH = :tsbz WHERE JZDH00 = :jz"),
            P({{"doc", doc},
               {"tc", call.money(S("AD_TCJJZF"))},
               {"zh", call.money(S("AD_GRZHZF"))},
               {"sbtj", call.money(S("AD_SBTJJE"))},
               {"sbzh", call.money(S("AD_SBZHJE"))},
               {"ye", call.money(S(names.accountBalance))},
               {"tsbz", call.str(S("AS_TSBZBH"))},
               {"jz", settlement}}));
    tables::IncomeDays::forgetSettlement(db, settlement);
    return true;
}

// SP_SF_YBSF00_BCREG0: the fee window's cash bill, paid at the desk: the patient's share is
// what he pays.
void storeInsuranceSettlement(ProcCall& call)
{
    if (!storeSettlementParts(call, {"AD_DJH000", "AD_YBZHYE", "AS_BJJBIE"}))
        return;
    call.db().exec(S("UPDATE SF_JZB000 SET ZFJE00 = :zf, XJFKJE = :zf WHERE JZDH00 = :jz"),
                   P({{"zf", call.money(S("AD_ZFJE00"))}, {"jz", call.integer(S("AD_JZDH00"))}}));
}

// SP_SF_YBJSDJ: a settlement of the settlement window or a registration. What the insurer paid
// of the part the settlement took from the patient's account (ZHKKJE) goes back to that
// account; the balances after it are returned.
void storeSettlementInsurance(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(S("AD_XJYE00"), 0);
    call.out(S("AD_ZZYE00"), 0);
    const qint64 settlement = call.integer(S("AD_JZDH00"));
    if (!storeSettlementParts(call, {"AD_ZFDJH0", "AS_YBZHYE", nullptr}))
        return;
    const db::Row row = db.query(S("SELECT BRID00, JFLBID, COALESCE(ZFJE00, 0) AS ZFJE00, COALESCE(XJFKJE, 0) AS XJFKJE, "
                                   "COALESCE(ZHKKJE, 0) AS ZHKKJE FROM SF_JZB000 WHERE JZDH00 = :jz"),
                                 P({{"jz", settlement}}))
                            .first();
    const Money share = call.money(S("AD_ZFJE00"));
    const Money before = row.money(u"ZFJE00");
    const Money fromAccount = row.money(u"ZHKKJE");
    Money giveBack = before - share;
    if (giveBack < Money())
        giveBack = Money();
    if (giveBack > fromAccount)
        giveBack = fromAccount;
    const Money accountAfter = fromAccount - giveBack;
    // A settlement that booked the whole self part on the account keeps XJFKJE equal to what
    // the patient pays; a registration keeps there only what was paid in cash.
    Money cash = row.money(u"XJFKJE") == before ? share : share - accountAfter;
    if (cash < Money())
        cash = Money();
    db.exec(S("UPDATE SF_JZB000 SET ZFJE00 = :zf, XJFKJE = :xj, ZHKKJE = :zh WHERE JZDH00 = :jz"),
            P({{"zf", share}, {"xj", cash}, {"zh", accountAfter}, {"jz", settlement}}));
    // A cash registration's account part comes from the deposit account (class 1).
    const qint64 accountClass = row.integer(u"JFLBID") > 0 ? row.integer(u"JFLBID") : 1;
    const auto balances = giveBack.isZero()
                              ? tables::Accounts::find(db, row.integer(u"BRID00"), accountClass)
                              : tables::Accounts::credit(db, row.integer(u"BRID00"), accountClass, giveBack, Money());
    if (balances) {
        call.out(S("AD_XJYE00"), balances->cash);
        call.out(S("AD_ZZYE00"), balances->transfer);
    }
}

// SP_SF_SFXMFS: the cashier's choice of the lines that go to the insurer. Operation 0 copies the
// request under a new id with nothing chosen; 1 sums the chosen lines by invoice item; 2 drops
// the copy.
void chooseSentItems(ProcCall& call)
{
    db::Connection& db = call.db();
    const int op = int(call.integer(S("AD_CZLX00")));
    const qint64 id = call.integer(S("AD_ID0000"));
    const bool settlement = call.integer(S("AD_FSLX00")) == 1;
    call.out(S("AD_IDNEW0"), id);
    if (op == 0) {
        const qint64 fresh = db.nextValue(S("SQ_SF_TEMP00_ID0000"));
        db.exec(S("INSERT INTO BM_SFCFMX_TEMP01 (ID0000, XMBH00, SFYB00, FPXMMC, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, "
                  "XMJE00, YSXM00, ZFBL00, SFXMID, YPTS00, YPPL00, YPYL00, YSZJHM, JSBZ00, YJSBZ0) SELECT :fresh, XMBH00, "
                  "SFYB00, FPXMMC, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, XMJE00, YSXM00, ZFBL00, SFXMID, YPTS00, YPPL00, "
                  "YPYL00, YSZJHM, 0, 0 FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :id"),
                P({{"fresh", fresh}, {"id", id}}));
        call.out(S("AD_IDNEW0"), fresh);
        return;
    }
    db.exec(S("DELETE FROM BM_SFCF00_TEMP01 WHERE ID0000 = :id"), P({{"id", id}}));
    db.exec(S("DELETE FROM BM_SFCF00_BRFY00 WHERE ID0000 = :id"), P({{"id", id}}));
    if (op == 2)
        return;
    // The chosen run is linked to its settlement; the caller moves the link to the new one.
    db.exec(S("INSERT INTO BM_SFCF00_BRFY00 (ID0000, JZDH00) VALUES (:id, :jz)"),
            P({{"id", id}, {"jz", call.integer(S("AD_JZDH00"))}}));
    db.exec(S("INSERT INTO BM_SFCF00_TEMP01 (ID0000, NAME00, VALUE0, BZ0000) SELECT ID0000, FPXMMC, SUM(XMJE00), SFYB00 "
              "FROM BM_SFCFMX_TEMP01 WHERE ID0000 = :id AND ") + S(settlement ? "JSBZ00" : "YJSBZ0")
                + S(" = 1 GROUP BY ID0000, FPXMMC, SFYB00"),
            P({{"id", id}}));
}

} // namespace

void registerInsuranceChargeProcedures(Registry& r)
{
    r.procedure({S("SF_SF_YBFYJS"), shareParams(), patientShare, db::ProcAccess::Reads});
    r.procedure({S("SF_SF_GetYYKSBM"), {inParam("AD_BRID00", 0), inParam("AS_GHH000"), inParam("AD_KIND00", 0), outParam("YYKSBM")},
                 visitInsuranceCode, db::ProcAccess::Reads});
    for (const char* name : {"SP_SF_MZSF00_YBJK00", "SP_SF_MZSF00_YBJK02"})
        r.procedure({S(name),
                     withMessages({inParam("AD_BRID00", 0), inParam("AD_JFLBID", 0), inParam("AS_GHH000"), inParam("AS_YBMC00"),
                                   inParam("AD_JZDH00", 0), {S("AD_ID0000"), db::ParamDir::InOut, 0}, inParam("as_TSBZBH")}),
                     checkRequestRows, db::ProcAccess::Writes});
    r.procedure({S("SP_SF_TSBZWMLTS"),
                 withMessages({inParam("PTSBZBH"), inParam("PBRID00", 0), inParam("PTEMPID", 0), inParam("PGHH000"), inParam("PJZDH00", 0),
                               inParam("as_CFLSH0"), outParam("PYPMCS0")}),
                 checkDiseaseCatalogue, db::ProcAccess::Reads});
    r.procedure({S("SP_SF_WSPYPTS"),
                 {inParam("PBRID00", 0), inParam("PGHH000"), inParam("PJZDH00", 0), inParam("PTEMPID", 0), outParam("V_RETURN"), outParam("V_ERROR0")},
                 checkRequestDrugs, db::ProcAccess::Reads});
    std::vector<db::ProcParam> settle{inParam("AS_YBDJH0"), inParam("AD_DJH000", 0), inParam("AD_TJDJH0", 0), inParam("AD_GZDJH0", 0),
                                      inParam("AD_JZDH00", 0), inParam("AS_YBLB00"), inParam("AD_ZFJE00", 0), inParam("AD_TCJJZF", 0),
                                      inParam("AD_GRZHZF", 0), inParam("AD_YBXJZF", 0), inParam("AD_SBTJDH", 0), inParam("AD_SBZHDH", 0),
                                      inParam("AD_SBZFJE", 0), inParam("AD_SBTJJE", 0), inParam("AD_SBZHJE", 0), inParam("AS_YBJZRQ"),
                                      inParam("AS_YBJZSJ"), inParam("AD_YBZHYE", 0), inParam("AS_TSBZBH"), inParam("AS_BJJBIE"),
                                      inParam("AD_JJZFE0", 0), inParam("AD_JJDJH0", 0), inParam("AD_SYBXZF", 0), inParam("AD_SYDJH0", 0),
                                      inParam("AD_BCKBCS", 0), inParam("AD_GWYBZ0", 0), inParam("AD_FYBJE0", 0), inParam("AD_YLZFJE", 0),
                                      inParam("AD_CFDXJE", 0), inParam("AD_SBZFE0", 0), inParam("AD_SBDJH0", 0), inParam("AD_BJZFE0", 0),
                                      inParam("AD_BJDJH0", 0), inParam("AD_GWYDJH", 0)};
    static const QList<QByteArray> extras = [] {
        QList<QByteArray> names;
        for (int i = 1; i <= 30; ++i)
            names << QStringLiteral("ad_YBYL%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        for (int i = 1; i <= 8; ++i)
            names << QStringLiteral("ad_YBSM%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        return names;
    }();
    for (const QByteArray& n : extras)
        settle.push_back(inParam(n.constData(), n.contains("YBYL") ? db::Value(0) : db::Value()));
    r.procedure({S("SP_SF_YBSF00_BCREG0"), withMessages(std::move(settle)), storeInsuranceSettlement, db::ProcAccess::Writes});
    // Every caller's list in one: a shorter call leaves the rest at their defaults.
    std::vector<db::ProcParam> store{inParam("AS_YBDJH0"), inParam("AD_JZDH00", 0), inParam("AS_YBLB00"), inParam("AD_ZFDJH0", 0),
                                     inParam("AD_TJDJH0", 0), inParam("AD_GZDJH0", 0), inParam("AD_ZFJE00", 0), inParam("AD_TCJJZF", 0),
                                     inParam("AD_GRZHZF", 0), inParam("AD_YBXJZF", 0), inParam("AD_SBTJDH", 0), inParam("AD_SBZHDH", 0),
                                     inParam("AD_SBZFJE", 0), inParam("AD_SBTJJE", 0), inParam("AD_SBZHJE", 0), inParam("AS_YBJZRQ"),
                                     inParam("AS_YBJZSJ"), inParam("AS_YBZHYE", 0), inParam("AS_TSBZBH"), inParam("AD_JJZFE0", 0),
                                     inParam("AD_JJDJH0", 0), inParam("AD_BCKBCS", 0), inParam("AD_GWYBZ0", 0), inParam("AD_SYDJH0", 0),
                                     inParam("AD_SYBXZF", 0), inParam("AD_FYBJE0", 0), inParam("AD_YLZFJE", 0), inParam("AD_CFDXJE", 0),
                                     inParam("AD_SBZFE0", 0), inParam("AD_SBDJH0", 0), inParam("AD_BJZFE0", 0), inParam("AD_BJDJH0", 0),
                                     inParam("AD_GWYDJH", 0), outParam("AD_XJYE00"), outParam("AD_ZZYE00")};
    for (const QByteArray& n : extras)
        store.push_back(inParam(n.constData(), n.contains("YBYL") ? db::Value(0) : db::Value()));
    r.procedure({S("SP_SF_YBJSDJ"), withMessages(std::move(store)), storeSettlementInsurance, db::ProcAccess::Writes});
    r.procedure({S("SP_SF_SFXMFS"),
                 withMessages({inParam("AD_BRID00", 0), inParam("AD_GHID00", 0), inParam("AD_GHH000"), inParam("AD_ID0000", 0),
                               inParam("AD_JZDH00", 0), inParam("AD_CZLX00", 0), inParam("AD_FSLX00", 0), outParam("AD_IDNEW0")}),
                 chooseSentItems, db::ProcAccess::Writes});
}

} // namespace his::server
