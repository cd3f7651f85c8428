/*
 * Works out the patient's share of a bill by passing the amounts of an insurer's reply to the
 * database function SF_SF_YBFYJS and reading back ZFJE00. Both public functions go through
 * shareOn; one uses the His_DB connection, the other the caller's, and then stores the result on
 * the account.
 */
#include "InsuranceShare.h"

#include "InsuranceReply.h"
#include "platform/core/Text.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "server/tables/Accounts.h"

namespace his::interfaces {

namespace {


void setReplyValues(db::StoredProc& f, const InsuranceReply& r, Money total, qint64 patientId, int mode1, int mode2)
{
    f.set(S("AD_BCBXF0"), total);
    f.set(S("AD_JJZFE0"), r.fundPaid);
    f.set(S("AD_ZHZFE0"), r.accountPaid);
    f.set(S("AD_DBZHZF"), r.seriousAccountPaid);
    f.set(S("AD_DBJJZF"), r.seriousFundPaid);
    f.set(S("AD_BJJJZF"), r.careFundPaid);
    f.set(S("AD_GWYBZ0"), r.civilServantSubsidy);
    f.set(S("AD_DBGRZF"), r.seriousSelfPaid);
    f.set(S("AD_GRZFE0"), r.selfPaid);
    f.set(S("AD_BRID00"), patientId);
    // Parameter names count from 01 in two digits: i = 0 sets AD_YBYL01 and i = 29 sets AD_YBYL30,
    // so extraAmounts needs at least 30 elements.
    for (int i = 0; i < 30; ++i)
        f.set(S("AD_YBYL%1").arg(i + 1, 2, 10, QLatin1Char('0')), r.extraAmounts[size_t(i)]);
    f.set(S("AD_SYBXZF"), r.maternityPaid);
    f.set(S("AD_MODE01"), mode1);
    f.set(S("AD_MODE02"), mode2);
}

Money shareOn(db::Connection& db, const InsuranceReply& reply, Money total, qint64 patientId, int mode1, int mode2)
{
    db::StoredProc f(db, S("SF_SF_YBFYJS"));
    setReplyValues(f, reply, total, patientId, mode1, mode2);
    f.execProc();
    return f.money(S("ZFJE00"));
}

} // namespace

Money InsuranceShareOf(const InsuranceReply& reply, Money total, qint64 patientId, int mode1, int mode2)
{
    return shareOn(db::connection(S("His_DB")), reply, total, patientId, mode1, mode2);
}

void UpdateAccountInsuranceAmounts(db::Connection& db, const InsuranceReply& reply, qint64 patientId)
{
    // The reimbursed amount stands in for the total here. Using db for both steps keeps the
    // calculation and the update in the caller's transaction.
    const Money share = shareOn(db, reply, reply.reimbursed, patientId, 2, 0);
    tables::Accounts::setInsuranceShares(db, patientId, reply.reimbursed, share);
}

} // namespace his::interfaces
