#include "Procedures.h"

#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/FeeLines.h"
#include "server/tables/Payments.h"

namespace his::server {

namespace {

// SP_SF_GTYBSF00_BCREG0: the railway settlement joins the charge that stored it: its row (the
// serial of this patient, recorded and not yet charged) takes the settlement number and becomes
// valid ('1'), and the settlement books the fund and personal-account shares to the account part,
// leaving the cash share as its cash, which is all its payment document's cash row holds: the
// cashier takes no more. The bills' lines carry the same split, so the income by fee kind counts
// the scheme's money as charged to a payer and not as self-paid. A settlement no longer standing (withdrawn meanwhile) refuses the save.
// Never commits.
void joinRailwaySettlement(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 jzdh = call.integer(QStringLiteral("AD_JZDH00"));
    const int n = db.exec(QStringLiteral("UPDATE SF_GTYBDJ SET JZDH00 = :jzdh, CXZT00 = '1' WHERE BRID00 = :brid AND PWYXLH = :serial "
                                         "AND CXZT00 = '0' AND JZDH00 = 0"),
                          {{QStringLiteral("jzdh"), jzdh},
                           {QStringLiteral("brid"), call.integer(QStringLiteral("AD_BRID00"))},
                           {QStringLiteral("serial"), call.str(QStringLiteral("AS_PWYXLH")).trimmed()}});
    if (n != 1)
        return call.refuse(QStringLiteral("广铁医保结算记录不存在或已撤消,不能收费!"));
    db.exec(QStringLiteral("UPDATE SF_JZB000 SET ZFJE00 = :cash, JZJE00 = COALESCE(JZJE00, 0) + :fund + :account WHERE JZDH00 = :jzdh"),
            {{QStringLiteral("cash"), call.money(QStringLiteral("AD_ZFJE00"))},
             {QStringLiteral("fund"), call.money(QStringLiteral("AD_SBZFJE"))},
             {QStringLiteral("account"), call.money(QStringLiteral("AD_GRZHJE"))},
             {QStringLiteral("jzdh"), jzdh}});
    tables::FeeLines::leaveSelfPaid(db, jzdh, call.money(QStringLiteral("AD_ZFJE00")));
    tables::Payments::setCashAmount(db, call.integer(QStringLiteral("AD_ZFDJH0")), call.money(QStringLiteral("AD_ZFJE00")));
}

} // namespace

void registerRailwaySchemeProcedures(Registry& r)
{
    r.procedure({QStringLiteral("SP_SF_GTYBSF00_BCREG0"),
                 {{QStringLiteral("AD_BRID00"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_JZDH00"), db::ParamDir::In, 0},
                  {QStringLiteral("AS_PWYXLH"), db::ParamDir::In, {}},
                  {QStringLiteral("AD_SBDJH0"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_SBZFJE"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_GRDJH0"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_GRZHJE"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_ZFDJH0"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_ZFJE00"), db::ParamDir::In, 0},
                  {QStringLiteral("AS_YHMSG0"), db::ParamDir::Out, {}},
                  {QStringLiteral("AS_SYSMSG"), db::ParamDir::Out, {}}},
                 joinRailwaySettlement,
                 db::ProcAccess::Writes});
}

} // namespace his::server
