#include "Procedures.h"

#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/FeeLines.h"

namespace his::server {

namespace {

// SP_SF_PYYBSF_BCREG0: the employee scheme's submission joins the settlement that charged it: its
// row (the bill serial, visit and business numbers of this patient, not yet charged) takes the
// settlement number and becomes valid ('1'), and the settlement books the fund's share to the
// account part, leaving the self-paid part as its cash. A submission that is no longer standing
// (withdrawn meanwhile) refuses the save. Never commits.
// The settlement books the fund's share to the account part and leaves the self-paid part as its
// cash; its bills' lines carry the same split, so the income by fee kind counts the fund's money as
// charged to a payer and not as self-paid.
void bookSchemeShare(db::ProcCall& call)
{
    const qint64 jzdh = call.integer(QStringLiteral("AD_JZDH00"));
    const Money self = call.money(QStringLiteral("AD_ZFJE00"));
    call.db().exec(QStringLiteral("UPDATE SF_JZB000 SET ZFJE00 = :self, JZJE00 = COALESCE(JZJE00, 0) + :fund WHERE JZDH00 = :jzdh"),
                   {{QStringLiteral("self"), self},
                    {QStringLiteral("fund"), call.money(QStringLiteral("AD_SBZFJE"))},
                    {QStringLiteral("jzdh"), jzdh}});
    tables::FeeLines::leaveSelfPaid(call.db(), jzdh, self);
}

void joinEmployeeSubmission(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const int n = db.exec(QStringLiteral("UPDATE SF_PYYBDJ SET JZDH00 = :jzdh, CXZT00 = '1' WHERE BRID00 = :brid AND PYWLSH = :bill "
                                         "AND PJZJLH = :visit AND PJSYWH = :business AND CXZT00 = '0' AND JZDH00 = 0"),
                          {{QStringLiteral("jzdh"), call.integer(QStringLiteral("AD_JZDH00"))},
                           {QStringLiteral("brid"), call.integer(QStringLiteral("AD_BRID00"))},
                           {QStringLiteral("bill"), call.str(QStringLiteral("AS_PYWLSH")).trimmed()},
                           {QStringLiteral("visit"), call.str(QStringLiteral("AS_PJZJLH")).trimmed()},
                           {QStringLiteral("business"), call.str(QStringLiteral("AS_PJSYWH")).trimmed()}});
    if (n != 1)
        return call.refuse(QStringLiteral("番禺医保提交记录不存在或已撤消,不能收费!"));
    bookSchemeShare(call);
}

// SP_SF_PYJMYBSF_BCREG0: the residents' submission ('0', not yet charged, of this patient, bill,
// visit and business numbers) joins its settlement as SP_SF_PYYBSF_BCREG0 does for the employees.
void joinResidentSubmission(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const int n = db.exec(QStringLiteral("UPDATE SF_PYJMYB SET JZDH00 = :jzdh, CXZT00 = '1' WHERE BRID00 = :brid AND PYWLSH = :bill "
                                         "AND PJZJLH = :visit AND PJSYWH = :business AND CXZT00 = '0' AND JZDH00 = 0"),
                          {{QStringLiteral("jzdh"), call.integer(QStringLiteral("AD_JZDH00"))},
                           {QStringLiteral("brid"), call.integer(QStringLiteral("AD_BRID00"))},
                           {QStringLiteral("bill"), call.str(QStringLiteral("AS_PYWLSH")).trimmed()},
                           {QStringLiteral("visit"), call.str(QStringLiteral("AS_PJZJLH")).trimmed()},
                           {QStringLiteral("business"), call.str(QStringLiteral("AS_PJSYWH")).trimmed()}});
    if (n != 1)
        return call.refuse(QStringLiteral("番禺居民医保提交记录不存在或已撤消,不能收费!"));
    bookSchemeShare(call);
}

std::vector<db::ProcParam> schemeJoinParams()
{
    return {{QStringLiteral("AD_BRID00"), db::ParamDir::In, 0},
            {QStringLiteral("AD_JZDH00"), db::ParamDir::In, 0},
            {QStringLiteral("AS_PYWLSH"), db::ParamDir::In, {}},
            {QStringLiteral("AS_PJZJLH"), db::ParamDir::In, {}},
            {QStringLiteral("AS_PJSYWH"), db::ParamDir::In, {}},
            {QStringLiteral("AD_SBDJH0"), db::ParamDir::In, 0},
            {QStringLiteral("AD_SBZFJE"), db::ParamDir::In, 0},
            {QStringLiteral("AD_ZFDJH0"), db::ParamDir::In, 0},
            {QStringLiteral("AD_ZFJE00"), db::ParamDir::In, 0},
            {QStringLiteral("AS_YHMSG0"), db::ParamDir::Out, {}},
            {QStringLiteral("AS_SYSMSG"), db::ParamDir::Out, {}}};
}

} // namespace

void registerEmployeeSchemeProcedures(Registry& r)
{
    r.procedure({QStringLiteral("SP_SF_PYYBSF_BCREG0"), schemeJoinParams(), joinEmployeeSubmission, db::ProcAccess::Writes});
    r.procedure({QStringLiteral("SP_SF_PYJMYBSF_BCREG0"), schemeJoinParams(), joinResidentSubmission, db::ProcAccess::Writes});
}

} // namespace his::server
