#include "Procedures.h"

#include "platform/db/StoredProc.h"
#include "platform/core/Text.h"
#include "platform/registry/Registry.h"

namespace his::server {

namespace {


QString amountText(const Money& m) { return m.rounded(2).toString(2); }

// SF_SF_YBFPJE: the text of one insurance fund line of a settlement: kind 1 the pooled fund,
// 2 and 3 the social pooled fund, 4 the civil-servant subsidy (not kept here: empty), 5 both
// funds together. A fund that paid nothing prints "0.00" on line 1 and nothing elsewhere.
void insuranceFundLine(db::ProcCall& call)
{
    const db::ResultSet rows =
        call.db().query(S("SELECT COALESCE(TCJJZF, 0) AS TCJJZF, COALESCE(SBTCJJ, 0) AS SBTCJJ FROM SF_JZB000 "
                            "WHERE JZDH00 = :jz"),
                        {{S("jz"), call.integer(S("AD_JZDH00"))}});
    const Money pooled = rows.empty() ? Money() : rows.first().money(u"TCJJZF");
    const Money social = rows.empty() ? Money() : rows.first().money(u"SBTCJJ");
    const QString kind = call.str(S("AS_LX0000")).trimmed();
    QString text;
    if (kind == u"1")
        text = amountText(pooled);
    else if ((kind == u"2" || kind == u"3") && !social.isZero())
        text = amountText(social);
    else if (kind == u"5")
        text = amountText(pooled + social);
    call.out(S("XSNR00"), text);
}

// sf_js_dyghrq: the visit date and time of the settlement's registration.
void visitTime(db::ProcCall& call)
{
    const db::ResultSet rows = call.db().query(
        S("SELECT g.GHRQ00, g.GHSJ00 FROM SF_JZB000 j JOIN SF_BRXXB0 g ON g.GHID00 = j.MZID00 WHERE j.JZDH00 = :jz"),
        {{S("jz"), call.integer(S("AD_JZDH00"))}});
    call.out(S("GHRQ00"), rows.empty() ? QString()
                                         : (rows.first().str(u"GHRQ00") + u' ' + rows.first().str(u"GHSJ00")).trimmed());
}

// SF_SF_FPXSPDXH: where the settlement's prescriptions are dispensed: pharmacy and window of each
// queue row, joined by ",".
void pharmacyQueueText(db::ProcCall& call)
{
    const db::ResultSet rows = call.db().query(
        S("SELECT DISTINCT COALESCE(c.YFMC00, '') || COALESCE(c.CKMC00, '') || '窗口' AS FYCK00 "
            "FROM SF_BRFY00 a JOIN YF_MZCF00 b ON b.DJH000 = a.DJH000 JOIN YF_CFDL00 c ON c.CFLSH0 = b.CFLSH0 "
            "WHERE a.JZDH00 = :jz ORDER BY 1"),
        {{S("jz"), call.integer(S("AD_JZDH00"))}});
    QStringList texts;
    for (const db::Row& r : rows)
        texts << r.str(u"FYCK00");
    call.out(S("PDXLMC"), texts.join(u','));
}

// The patient's deposit movements up to a settlement's moment.
Money balanceAfterSettlement(db::Connection& db, qint64 settlement)
{
    return db.queryValue(S("SELECT COALESCE(SUM(d.JFJE00), 0) FROM SF_BRJFB0 d JOIN SF_JZB000 j ON j.BRID00 = d.BRID00 "
                             "WHERE j.JZDH00 = :jz AND d.JFLBID = 1 AND COALESCE(d.JFRQ00, '') || COALESCE(d.JFSJ00, '') "
                             "<= COALESCE(j.JZRQ00, '') || COALESCE(j.JZSJ00, '')"),
                         {{S("jz"), settlement}})
        .toMoney();
}

// SF_SF_GETJZSBRYE: the deposit balance as of a settlement (AD_JZDH00); without a settlement, the
// patient's (AD_BRID00) current balance.
void depositBalanceAt(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 settlement = call.integer(S("AD_JZDH00"));
    Money balance;
    if (settlement != 0) {
        balance = balanceAfterSettlement(db, settlement);
    } else {
        balance = db.queryValue(S("SELECT COALESCE(MAX(ZYE000), 0) FROM SF_BRZHXX WHERE JFLBID = 1 AND BRID00 = :brid"),
                                {{S("brid"), call.integer(S("AD_BRID00"))}})
                      .toMoney();
    }
    call.out(S("RESULT"), balance);
}

// SF_SF_GETJZSYJECSJE: how far a settlement overdrew the deposit ("0.00"); empty when the deposit
// covered it.
void depositExcess(db::ProcCall& call)
{
    const Money balance = balanceAfterSettlement(call.db(), call.integer(S("AD_JZDH00")));
    call.out(S("RESULT"), balance < Money() ? amountText(Money() - balance) : QString());
}

} // namespace

void registerInvoiceFunctions(Registry& r)
{
    const auto in = [](const char* name) { return db::ProcParam{S(name), db::ParamDir::In, {}}; };
    const auto in0 = [](const char* name) { return db::ProcParam{S(name), db::ParamDir::In, 0}; };
    const auto out = [](const char* name) { return db::ProcParam{S(name), db::ParamDir::Out, {}}; };
    r.procedure({S("SF_SF_YBFPJE"), {in("AD_JZDH00"), in("AS_LX0000"), out("XSNR00")}, insuranceFundLine,
                 db::ProcAccess::Reads});
    r.procedure({S("sf_js_dyghrq"), {in("AD_JZDH00"), out("GHRQ00")}, visitTime, db::ProcAccess::Reads});
    r.procedure({S("SF_SF_FPXSPDXH"), {in("AD_JZDH00"), out("PDXLMC")}, pharmacyQueueText, db::ProcAccess::Reads});
    r.procedure({S("SF_SF_GETJZSBRYE"), {in0("AD_BRID00"), in0("AD_JZDH00"), out("RESULT")}, depositBalanceAt,
                 db::ProcAccess::Reads});
    r.procedure({S("SF_SF_GETJZSYJECSJE"), {in("AD_JZDH00"), out("RESULT")}, depositExcess, db::ProcAccess::Reads});
}

} // namespace his::server
