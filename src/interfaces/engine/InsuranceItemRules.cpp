/*
 * Decides which fee lines of a patient go into one insurance request and answers look-ups about
 * the patient's visit and earlier settlements. SelectItemsOverSendLimit hands over to a window
 * callback when the lines cost too much; ItemSelection holds the logic of such a window. A
 * selection runs LoadItems, then the marking methods, then BtOkClick or BtCancelClick. NewRunId
 * ties these steps together, and the choice itself lives in a flag column of BM_SFCFMX_TEMP01, not
 * in the object.
 */
#include "InsuranceItemRules.h"

#include "platform/db/Connection.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "session/Parameter.h"

namespace his::interfaces {

namespace {



QString itemRuleParameter(const char* name, const char* def)
{
    const QString d = QString::fromLatin1(def);
    return session::gParameter ? session::gParameter->GetCS(QString::fromLatin1(name), d) : d;
}

} // namespace

ItemChoice SelectItemsOverSendLimit(const QString& registrationNo, qint64 patientId, qint64 registrationId, qint64 sendId,
                              int sendType, qint64 settlementNo, const ItemSelectionWindow& window)
{
    // A limit that is no number counts as none.
    const Money limit = Money::parse(itemRuleParameter("SF_YBBRFSJE", "0").trimmed()).value_or(Money());
    // Without a limit the total stays zero and the query is spared. With a limit of 500.00, lines
    // worth 500.00 pass and 500.01 opens the window.
    Money total;
    if (limit > Money())
        total = hisDb()
                    .queryValue(S("SELECT COALESCE(SUM(XMJE00), 0) FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :LV_ID0000"),
                                {{S("LV_ID0000"), sendId}})
                    .toMoney();
    if (!(limit < total) || !window)
        return {};
    qint64 fresh = 0;
    const bool ok = window({patientId, registrationId, registrationNo, sendType, settlementNo, sendId}, fresh);
    // The run id is passed on even when the window was not confirmed, so callers test confirmed
    // first.
    return {ok, fresh};
}

Money SumInsuranceTempItems(qint64 sendId, int flagValue, int sendType)
{
    // Must name the same column as ItemSelection::flagColumn for the three send types, or
    // BtOkClick would sum another flag than MarkItem sets. A column name cannot be a bound
    // parameter, so it is joined in from fixed literals.
    const QString column = (sendType == SendFromFeeWindow || sendType == SendFromRefund) ? S("YJSBZ0") : S("JSBZ00");
    return hisDb()
        .queryValue(S("SELECT SUM(XMJE00) FROM BM_SFCFMX_TEMP01 WHERE ID0000 = :lvid0000 AND ") + column + S(" = :lvYJSBZ0"),
                    {{S("lvid0000"), sendId}, {S("lvYJSBZ0"), flagValue}})
        .toMoney();
}

QString GetVisitInsuranceCode(const QString& registrationNo, int kind, qint64 patientId)
{
    if (registrationNo.trimmed().isEmpty())
        return {};
    db::Connection& db = hisDb();
    if (db.queryValue(S("SELECT FBBH00 FROM BM_BRXXB0 WHERE BRID00 = :id"), {{S("id"), patientId}}).toInt() != 3)
        return {};
    db::StoredProc f(db, S("SF_SF_GetYYKSBM"));
    f.set(S("AD_BRID00"), patientId);
    f.set(S("AS_GHH000"), registrationNo);
    f.set(S("AD_KIND00"), kind);
    f.execProc();
    return f.str(S("YYKSBM"));
}

bool InsuranceSettlementExists(const QString& operation, const QString& inpatientFlag, const QString& documentNo,
                               qint64 patientId)
{
    QString sql = S("SELECT 1 FROM BM_YBJS00 WHERE TRIM(CZLBMC) = :op AND MZZYBZ = :flag AND JSZT00 = '1' AND BRID00 = :brid");
    db::Params params{{S("op"), operation.trimmed()}, {S("flag"), inpatientFlag}, {S("brid"), patientId}};
    // Only for this operation does documentNo narrow the search; for others it is ignored.
    if (operation.trimmed() == S("门诊退款_门诊收费_冲销")) {
        sql += S(" AND TRIM(YBDJH0) = :doc");
        params.push_back({S("doc"), documentNo.trimmed()});
    }
    return !hisDb().query(sql + S(" LIMIT 1"), params).empty();
}

// The connection is kept by reference and must outlive this object; the setup is copied.
ItemSelection::ItemSelection(db::Connection& db, const ItemSelectionSetup& setup) : m_db(db), m_setup(setup) {}

QString ItemSelection::flagColumn() const { return m_setup.sendType == SendFromSettlement ? S("JSBZ00") : S("YJSBZ0"); }

bool ItemSelection::RunSendProcedure(int operation)
{
    db::StoredProc p(m_db, S("SP_SF_SFXMFS"));
    p.set(S("AD_BRID00"), m_setup.patientId);
    p.set(S("AD_GHID00"), m_setup.registrationId);
    p.set(S("AD_GHH000"), m_setup.registrationNo);
    // Preparing passes the caller's run; confirming and cancelling pass the run an earlier call
    // returned. Each call then replaces NewRunId, so LoadItems has to come first.
    p.set(S("AD_ID0000"), operation == 0 ? m_setup.runId : NewRunId);
    p.set(S("AD_JZDH00"), m_setup.settlementNo);
    p.set(S("AD_CZLX00"), operation);
    p.set(S("AD_FSLX00"), m_setup.sendType);
    p.execProc();
    NewRunId = p.integer(S("AD_IDNEW0"));
    LastUserMessage = p.str(S("AS_YHMSG0"));
    LastSystemMessage = p.str(S("AS_SYSMSG"));
    // Only a blank user message means success; LastSystemMessage alone does not make the call
    // fail.
    return LastUserMessage.trimmed().isEmpty();
}

bool ItemSelection::LoadItems() { return RunSendProcedure(0); }

db::ResultSet ItemSelection::allItems() const
{
    return m_db.query(S("SELECT * FROM BM_SFCFMX_TEMP01 WHERE ID0000 = :lvid0000 ORDER BY SFXMID"), {{S("lvid0000"), NewRunId}});
}

db::ResultSet ItemSelection::chosenItems() const
{
    return m_db.query(S("SELECT * FROM BM_SFCFMX_TEMP01 WHERE ID0000 = :lvid0000 AND ") + flagColumn()
                          + S(" = 1 ORDER BY SFXMID"),
                      {{S("lvid0000"), NewRunId}});
}

void ItemSelection::MarkAllItems(int flag)
{
    m_db.exec(S("UPDATE BM_SFCFMX_TEMP01 SET ") + flagColumn() + S(" = :LVYJSBZ0 WHERE ID0000 = :LVID0000"),
              {{S("LVYJSBZ0"), flag}, {S("LVID0000"), NewRunId}});
}

void ItemSelection::MarkItem(const QString& code, const QString& name, int flag)
{
    m_db.exec(S("UPDATE BM_SFCFMX_TEMP01 SET ") + flagColumn()
                  + S(" = :LVYJSBZ0 WHERE ID0000 = :LVID0000 AND XMBH00 = :lvXMBH00 AND XMMC00 = :LVXMMC00"),
              {{S("LVYJSBZ0"), flag}, {S("LVID0000"), NewRunId}, {S("lvXMBH00"), code}, {S("LVXMMC00"), name}});
}

bool ItemSelection::BtOkClick()
{
    // A choice is judged by the sum of the marked lines, not by their number: 30.00 and 12.50 give
    // 42.50 and confirm the run. False can also mean that the procedure refused, with its reason
    // in LastUserMessage.
    if (SumInsuranceTempItems(NewRunId, 1, m_setup.sendType) > Money())
        return RunSendProcedure(1);
    return false;
}

void ItemSelection::BtCancelClick()
{
    // The procedure's answer is not tested, so the lines are unmarked even after a refusal.
    RunSendProcedure(2);
    MarkAllItems(0);
}

} // namespace his::interfaces
