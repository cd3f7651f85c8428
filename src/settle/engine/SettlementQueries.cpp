/*
 * Turns the loaded settlement account into requests for the insurance client. InsuranceVisitOf
 * copies the account's values into a plain SettleInsuranceVisit, which both senders read in place
 * of the account. The diagnosis request is passed straight on, while the item query first lets a
 * stored procedure prepare rows and reads them back under the run number it returns.
 */
#include "SettlementQueries.h"

#include "interfaces/engine/InsuranceDiagnoses.h"
#include "platform/core/Text.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/LoginIni.h"

namespace his::settle {

namespace {
} // namespace

bool SettleInsuranceVisit::ownCard() const
{
    // Both numbers are trimmed first, so padding alone never makes a card count as the patient's
    // own; a ruralCoopFlag of "1" rules it out whatever the numbers say.
    return insCardNo.trimmed() != insuranceId.trimmed() && ruralCoopFlag != u"1";
}

SettleInsuranceVisit InsuranceVisitOf(const SettlementAccount& a)
{
    // settlementNo is not filled from the account: it stays 0, and goes to the item query's
    // procedure as 0, unless the caller sets it.
    SettleInsuranceVisit v;
    v.patientId = a.patientId();
    v.accountType = a.accountType();
    v.settleRegNo = a.settleRegNo();
    v.centreName = a.insCentreName();
    v.diseaseCode = a.settleDiseaseCode();
    v.insCardNo = a.insCardNo();
    v.insuranceId = a.insuranceId();
    v.ruralCoopFlag = a.ruralCoopFlag();
    v.insSerialNo = a.insSerialNo();
    return v;
}

bool SendDiagnosisRequest(Ask& ask, const SettleInsuranceVisit& visit, const interfaces::VisitDiagnoses& diagnoses)
{
    return interfaces::WriteDiagnosisRequest(ask, diagnoses, visit.insSerialNo, visit.insCardNo, visit.ownCard());
}

ItemQueryRequest WriteSettlementItemQuery(db::Connection& db, Ask& ask, const SettleInsuranceVisit& visit)
{
    ItemQueryRequest out;
    db::SaveScope scope(db);
    db::StoredProc p(db, S("SP_SF_MZSF00_YBJK00"));
    p.set(S("AD_BRID00"), visit.patientId);
    p.set(S("AD_JFLBID"), visit.accountType);
    p.set(S("AS_GHH000"), visit.settleRegNo.trimmed());
    p.set(S("AS_YBMC00"), visit.centreName.trimmed());
    p.set(S("AD_JZDH00"), visit.settlementNo);
    p.set(S("AD_ID0000"), qint64(0));
    p.set(S("as_TSBZBH"), visit.diseaseCode);
    p.execProc();
    out.runId = p.integer(S("AD_ID0000"));
    // A non-blank message is the procedure's refusal: the result goes back with written false and
    // no lines, though runId is already set.
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        out.message = p.str(S("AS_YHMSG0"));
        out.detail = p.str(S("AS_SYSMSG"));
        return out;
    }
    const db::ResultSet drugs =
        db.query(S("SELECT XMBH00, XMMC00 FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :lvID0000 "
                   "AND FPXMMC IN ('西药费', '成药费', '草药费') ORDER BY SFXMID, XMBH00"),
                 {{S("lvID0000"), out.runId}});
    // Must stay after the query: it drops the prepared rows, and from here on only the copy in
    // `drugs` is used.
    scope.rollback();
    out.itemCount = int(drugs.size());
    out.lines << S("[xmsfcx]") << S("request=TRUE") << S("cardno=") + visit.insCardNo << S("jsfsbh=01")
              << S("cfxms0=") + QString::number(out.itemCount) << S("[xmsfmx]");
    // Two lines per item, number then name, so cfxms0=3 is followed by six lines under [xmsfmx].
    for (const db::Row& r : drugs)
        out.lines << r.str(u"XMBH00").trimmed() << r.str(u"XMMC00").trimmed();
    out.written = interfaces::SaveInsuranceRequest(ask, out.lines, session::loginIni.insuranceClient.exchangeDir);
    return out;
}

} // namespace his::settle
