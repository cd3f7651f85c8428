#include "InsuranceShare.h"

#include "InsuranceReply.h"
#include "platform/core/Text.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "server/tables/Accounts.h"

namespace his::interfaces {

namespace {


void setReplyValues(db::StoredProc& f, Money total, qint64 patientId, int mode1, int mode2)
{
    f.set(S("AD_BCBXF0"), total);
    f.set(S("AD_JJZFE0"), gInsFundPaid);
    f.set(S("AD_ZHZFE0"), gInsAccountPaid);
    f.set(S("AD_DBZHZF"), gInsSeriousAccountPaid);
    f.set(S("AD_DBJJZF"), gInsSeriousFundPaid);
    f.set(S("AD_BJJJZF"), gInsCareFundPaid);
    f.set(S("AD_GWYBZ0"), gInsCivilServantSubsidy);
    f.set(S("AD_DBGRZF"), gInsSeriousSelfPaid);
    f.set(S("AD_GRZFE0"), gInsSelfPaid);
    f.set(S("AD_BRID00"), patientId);
    for (int i = 0; i < 30; ++i)
        f.set(S("AD_YBYL%1").arg(i + 1, 2, 10, QLatin1Char('0')), gInsExtraAmounts[size_t(i)]);
    f.set(S("AD_SYBXZF"), gInsMaternityPaid);
    f.set(S("AD_MODE01"), mode1);
    f.set(S("AD_MODE02"), mode2);
}

Money shareOn(db::Connection& db, Money total, qint64 patientId, int mode1, int mode2)
{
    db::StoredProc f(db, S("SF_SF_YBFYJS"));
    setReplyValues(f, total, patientId, mode1, mode2);
    f.execProc();
    return f.money(S("ZFJE00"));
}

} // namespace

Money InsuranceShareOf(Money total, qint64 patientId, int mode1, int mode2)
{
    return shareOn(db::connection(S("His_DB")), total, patientId, mode1, mode2);
}

void UpdateAccountInsuranceAmounts(db::Connection& db, qint64 patientId)
{
    const Money share = shareOn(db, gInsReimbursed, patientId, 2, 0);
    tables::Accounts::setInsuranceShares(db, patientId, gInsReimbursed, share);
}

} // namespace his::interfaces
