#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/registry/Registry.h"
#include "server/tables/FeeLines.h"
#include "server/tables/IncomeDays.h"

namespace his::server {

namespace {

// SP_SF_GDYB_HIS_MZXM;1 and SP_SF_GDYB_HIS_CFXM;1, on the exchange database: one charge item row
// of the visit, in state 0. A number the visit already has is refused by the table's key.
void storeExchangeItem(db::ProcCall& call, const QString& table)
{
    call.db().exec(QStringLiteral("INSERT INTO ") + table +
                       QStringLiteral(" (JYDJH, XMXH, XMBH, XMMC, FLDM, YPGG, YPJX, JG, MCYL, JE, BZ1, BZ2, BZ3, YPLY, DRBZ) "
                                      "VALUES (:jydjh, :xmxh, :xmbh, :xmmc, :fldm, :ypgg, :ypjx, :jg, :mcyl, :je, :bz1, :bz2, :bz3, :yply, 0)"),
                   Binds({{"jydjh", call.str(Utf8("JYDJH"))},
                          {"xmxh", call.in(Utf8("XMXH"))},
                          {"xmbh", call.str(Utf8("XMBH"))},
                          {"xmmc", call.str(Utf8("XMMC"))},
                          {"fldm", call.in(Utf8("FLDM"))},
                          {"ypgg", call.str(Utf8("YPGG"))},
                          {"ypjx", call.str(Utf8("YPJX"))},
                          {"jg", call.in(Utf8("JG"))},
                          {"mcyl", call.in(Utf8("MCYL"))},
                          {"je", call.in(Utf8("JE"))},
                          {"bz1", call.str(Utf8("BZ1"))},
                          {"bz2", call.str(Utf8("BZ2"))},
                          {"bz3", call.str(Utf8("BZ3"))},
                          {"yply", call.str(Utf8("YPLY"))}}));
}

std::vector<db::ProcParam> exchangeItemParams()
{
    std::vector<db::ProcParam> p;
    for (const char* name : {"JYDJH", "XMXH", "XMBH", "XMMC", "FLDM", "YPGG", "YPJX", "JG", "MCYL", "JE", "BZ1", "BZ2", "BZ3", "YPLY"})
        p.push_back(inParam(name));
    return p;
}

// SP_SF_GDYBSF00_BCREG0: the insurer's settlement joins the charge that took it: its batch and
// parts recorded with the settlement, whose cash becomes the patient's part and whose account the
// fund's and the hospital's. An account bill has no settlement (0): the parts are recorded under
// its bill (AD_DJH000) alone. A refund batch (AS_SFXZZF "Y", its total in AD_TKHJJE) joins the
// settlement of what remains: the refunded settlement's parts less the refunded ones, so the
// refund's payout is the patient's part the insurer gave back. A charge's bills' lines keep as
// self-paid only the patient's part, the rest charged to a payer, so the income by fee kind counts
// the insurer's money as it is settled. Never commits.
void recordGuangzhouSettlement(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 jzdh = call.integer(Utf8("AD_JZDH00"));
    const qint64 bill = call.integer(Utf8("AD_DJH000"));
    Money self = call.money(Utf8("AD_ZFJE00"));
    const Money fund = call.money(Utf8("AD_TCJJZF"));
    const Money hospital = call.money(Utf8("AD_YYFDJE"));
    const bool refund = call.str(Utf8("AS_SFXZZF")).trimmed() == u"Y";
    Money account = fund + hospital;
    if (jzdh == 0) {
        if (refund || bill == 0 ||
            db.queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_BRFY00 WHERE DJH000 = :djh"), Binds({{"djh", bill}})).toInt() == 0)
            return call.refuse(Utf8("记账单不存在!"), QStringLiteral("DJH000=%1").arg(bill));
    } else {
        const db::ResultSet heads = db.query(QStringLiteral("SELECT CXJZDH FROM SF_JZB000 WHERE JZDH00 = :jzdh"), Binds({{"jzdh", jzdh}}));
        if (heads.size() != 1)
            return call.refuse(Utf8("结算单不存在!"), QStringLiteral("JZDH00=%1").arg(jzdh));
        if (refund) {
            const db::ResultSet refunded = db.query(QStringLiteral("SELECT COALESCE(ZFJE00, 0) AS ZFJE00, COALESCE(JZJE00, 0) AS JZJE00 "
                                                                   "FROM SF_JZB000 WHERE JZDH00 = :old"),
                                                    Binds({{"old", heads.first().integer(u"CXJZDH")}}));
            if (refunded.empty() || heads.first().integer(u"CXJZDH") == 0)
                return call.refuse(Utf8("退款结算单没有对应的原结算单!"), QStringLiteral("JZDH00=%1").arg(jzdh));
            self += refunded.first().money(u"ZFJE00");
            account += refunded.first().money(u"JZJE00");
        }
    }
    db.exec(QStringLiteral("INSERT INTO SF_GDYBJS (JZDH00, DJH000, YBDJH0, ZFJE00, TCJJZF, YYFDJE, YBJZRQ, YBJZSJ, TKHJJE) "
                           "VALUES (:jzdh, :djh, :batch, :self, :fund, :hospital, :rq, :sj, :tk)"),
            Binds({{"jzdh", jzdh},
                   {"djh", bill},
                   {"batch", qint64(call.in(Utf8("AS_YBDJH0")).toDouble())},
                   {"self", call.money(Utf8("AD_ZFJE00"))},
                   {"fund", fund},
                   {"hospital", hospital},
                   {"rq", call.str(Utf8("AS_YBJZRQ"))},
                   {"sj", call.str(Utf8("AS_YBJZSJ"))},
                   {"tk", refund ? call.money(Utf8("AD_TKHJJE")) : Money()}}));
    if (jzdh == 0)
        return;
    db.exec(QStringLiteral("UPDATE SF_JZB000 SET ZFJE00 = :self, JZJE00 = :account WHERE JZDH00 = :jzdh"),
            Binds({{"self", self}, {"account", account}, {"jzdh", jzdh}}));
    if (refund)
        tables::IncomeDays::forgetSettlement(db, jzdh);
    else
        tables::FeeLines::leaveSelfPaid(db, jzdh, self);
}

// SP_SF_JMYBFY00_REG000: a resident's charge of the Guangzhou window, counted by the upload limits
// under the patient's identity number and the day.
void recordResidentCharge(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    const QString id =
        db.queryValue(QStringLiteral("SELECT BRZJBH FROM BM_BRXXB0 WHERE BRID00 = :id"), Binds({{"id", patient}})).toString().trimmed();
    db.exec(QStringLiteral("INSERT INTO SF_JMYBB0 (JZDH00, DJH000, BRID00, BRXM00, BRSFBH, YBGHH0, YBKH00, SFRQ00, ZJE000, YBZFJE, "
                           "JZLB00, CZY000, CZYXM0) VALUES (:jzdh, :djh, :brid, :xm, :sfbh, :ghh, :kh, :rq, :zje, :ybzf, :jzlb, :czy, "
                           ":czyxm)"),
            Binds({{"jzdh", call.integer(Utf8("AD_JZDH00"))},
                   {"djh", call.integer(Utf8("AD_DJH000"))},
                   {"brid", patient},
                   {"xm", call.str(Utf8("AD_BRXM00"))},
                   {"sfbh", id},
                   {"ghh", call.str(Utf8("AD_YBGHH0")).trimmed()},
                   {"kh", call.str(Utf8("AD_YBKH00")).trimmed()},
                   {"rq", stampNow(db).date},
                   {"zje", call.money(Utf8("AD_BRZJE0"))},
                   {"ybzf", call.money(Utf8("AD_YBZFJE"))},
                   {"jzlb", call.str(Utf8("AD_JZLB00")).trimmed()},
                   {"czy", call.integer(Utf8("AD_CZY000"))},
                   {"czyxm", call.str(Utf8("AD_CZYXM0"))}}));
}

} // namespace

void registerGuangzhouSchemeProcedures(Registry& r)
{
    r.procedure({QStringLiteral("SP_SF_GDYB_HIS_MZXM;1"), exchangeItemParams(),
                 [](db::ProcCall& call) { storeExchangeItem(call, QStringLiteral("HIS_MZXM")); }, db::ProcAccess::Writes});
    r.procedure({QStringLiteral("SP_SF_GDYB_HIS_CFXM;1"), exchangeItemParams(),
                 [](db::ProcCall& call) { storeExchangeItem(call, QStringLiteral("HIS_CFXM")); }, db::ProcAccess::Writes});
    r.procedure({QStringLiteral("SP_SF_GDYBSF00_BCREG0"),
                 withMessages({inParam("AS_YBDJH0", 0), inParam("AD_JZDH00", 0), inParam("AD_ZFJE00", 0), inParam("AD_TCJJZF", 0),
                               inParam("AD_YYFDJE", 0), inParam("AS_YBJZRQ"), inParam("AS_YBJZSJ"),
                               // ours: the bill, for an account bill that has no settlement
                               inParam("AD_DJH000", 0), inParam("AS_SFXZZF", Utf8("N")), inParam("AD_TKHJJE", 0)}),
                 recordGuangzhouSettlement, db::ProcAccess::Writes});
    r.procedure({QStringLiteral("SP_SF_JMYBFY00_REG000"),
                 withMessages({inParam("AD_BRID00", 0), inParam("AD_BRXM00"), inParam("AD_YBGHH0"), inParam("AD_YBKH00"),
                               inParam("AD_CZY000", 0), inParam("AD_CZYXM0"), inParam("AD_BRZJE0", 0), inParam("AD_YBZFJE", 0),
                               inParam("AD_JZDH00", 0), inParam("AD_JZLB00"), inParam("AD_DJH000", 0)}),
                 recordResidentCharge, db::ProcAccess::Writes});
}

} // namespace his::server
