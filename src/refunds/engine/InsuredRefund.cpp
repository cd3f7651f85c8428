// The insured side of a refund: the whole settlement reversed at the insurer before any write,
// and what remains of it settled with the insurer again inside the refund's save.
#include "InsurerReversal.h"
#include "platform/core/GbkCut.h"
#include "RefundDesk.h"

#include "interfaces/engine/InsuranceDiagnoses.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceItemRules.h"
#include "interfaces/engine/InsuranceRequestRows.h"
#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/engine/InsuranceShare.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"

namespace his::refunds {

namespace {

// Hands the refund's hooks to the reversal as its insurer desk.
class RefundInsurerDesk : public InsurerDesk {
public:
    // The desk borrows the hooks by reference, so it must not outlive them; reverseAtInsurer keeps
    // it on the stack next to the InsurerReversal that calls it.
    explicit RefundInsurerDesk(RefundHooks& hooks) : m_hooks(hooks) {}
    void promptInsertCard() override { m_hooks.promptInsertCard(); }
    int waitInsurance(interfaces::SplashTimer timer, interfaces::InsuranceReply& reply) override
    {
        return m_hooks.waitInsurance(timer, reply);
    }

private:
    RefundHooks& m_hooks;
};

// The value is trimmed because callers compare it exactly with texts such as "Y" or "0", which a
// padded value would fail. The fallback is read as UTF-8, the name as Latin-1.
QString insuredParameter(const char* name, const char* fallback)
{
    return session::parameterValue(QString::fromLatin1(name), QString::fromUtf8(fallback)).trimmed();
}

// The day comes from the database server, not the workstation, so a wrong local clock cannot move
// a refund to another day. It is bound as eight digits, 20240305 for 5 March 2024, against JZRQ00
// and GHRQ00.
QString insuredToday(db::Connection& db) { return db.serverNow().date().toString(S("yyyyMMdd")); }

} // namespace

// Both an empty number and "0" mean not registered with the insurer. registerToday also writes "0"
// when its wait fails, so the visit then counts as uninsured here.
bool RefundDesk::insuredVisit() const
{
    const QString t = InsuranceRegNo.trimmed();
    return !t.isEmpty() && t != u"0";
}

// Fills the visit from the patient and registration data, finds the settlement's insurer document
// and reverses it. True also covers the cases where nothing has to be sent; false comes after a
// message. The visit is passed on to resettle, so its fields must be complete before the early
// returns.
bool RefundDesk::reverseAtInsurer(RefundHooks& hooks, InsuredVisit& visit, QString& reversalDoc)
{
    // The LEFT JOIN keeps the patient's card number, person id and class even when no IC_YBBRLB
    // row matches; an inner join would lose them too.
    const db::ResultSet p = m_db.query(S("SELECT a.YBKH00, a.YBID00, a.YBLB00, b.YBZXLB, b.YBMC00, b.SFXNH0 FROM BM_BRXXB0 a "
                                         "LEFT JOIN IC_YBBRLB b ON b.FBBH00 = a.FBBH00 AND b.YBLB00 = a.YBLB00 WHERE a.BRID00 = :brid"),
                                       {{S("brid"), PatientId}});
    if (!p.empty()) {
        const db::Row& r = p.first();
        visit.cardNo = r.str(u"YBKH00").trimmed();
        visit.personId = r.str(u"YBID00").trimmed();
        visit.insClass = r.str(u"YBLB00").trimmed();
        visit.centreClass = r.str(u"YBZXLB").trimmed();
        visit.centreName = r.str(u"YBMC00").trimmed();
        visit.ruralFlag = r.str(u"SFXNH0").trimmed();
    }
    // Several registrations may carry the same number; the highest GHID00 comes first and is the
    // one used.
    const db::ResultSet reg = m_db.query(S("SELECT GHKSMC, GHLBMC FROM VW_SF_BRGH00 WHERE TRIM(GHH000) = :ghh ORDER BY GHID00 DESC"),
                                         {{S("ghh"), registrationNo.trimmed()}});
    visit.regDeptName = reg.empty() ? QString() : reg.first().str(u"GHKSMC").trimmed();
    // Without a registration row the department stays empty and the class falls back to
    // regKindName, so the visit can then be a check-up by its class alone.
    visit.regClassName = reg.empty() ? regKindName.trimmed() : reg.first().str(u"GHLBMC").trimmed();
    // One of three department names makes the visit a check-up. The class name counts only while
    // SF_YBZGTJHSFYZMTJJK is "Y", and its default is "N".
    visit.checkup = visit.regDeptName == S("公务员体检") || visit.regDeptName == S("职工体检") || visit.regDeptName == S("居民体检") ||
                    (insuredParameter("SF_YBZGTJHSFYZMTJJK", "N") == u"Y" && visit.regClassName == S("体检号"));

    hooks.promptInsertCard();
    const bool railway = visit.insClass.toUpper() == u"Z";
    // The exchange folder is shared login state and is set here before the early returns below.
    // InsurerReversal::send sets it again only when it really sends, and resettle later reads it
    // for its own request.
    session::loginIni.insuranceClient.exchangeDir = railway ? session::gRailwayInsuranceDir : session::loginIni.insuranceClient.defaultDir;
    reversalDoc = m_db.queryValue(S("SELECT MAX(YBDJH0) AS YBDJH0 FROM SF_BRFY00 WHERE TRIM(MZH000) = :ghh AND JZDH00 = :jz"),
                                  {{S("ghh"), registrationNo.trimmed()}, {S("jz"), ChosenSettlementNo}})
                      .toString()
                      .trimmed();
    // Empty and "0" differ: an empty number stops the refund, while "0" goes on below with no
    // reversal sent.
    if (reversalDoc.isEmpty()) {
        m_ask.tell(S("提示"), S("医保收费冲销生成接口文件失败，查找不到对应的医保冲销单据号！"));
        return false;
    }
    // GetSettlementSpecialDisease.
    visit.diseaseCode = m_db.queryValue(S("SELECT TSBZBH FROM SF_JZB000 WHERE JZDH00 = :jz AND BRID00 = :brid"),
                                        {{S("jz"), ChosenSettlementNo}, {S("brid"), PatientId}})
                            .toString()
                            .trimmed();
    // The settlement's own disease code comes first; the prescriptions billed under the settlement
    // are asked only when it has none.
    if (visit.diseaseCode.isEmpty())
        visit.diseaseCode = m_db.queryValue(S("SELECT MAX(a.TSBZBH) FROM YF_MZCF00 a JOIN SF_BRFY00 c ON a.DJH000 = c.DJH000 "
                                              "WHERE c.JZDH00 = :jz AND a.BRID00 = :brid"),
                                            {{S("jz"), ChosenSettlementNo}, {S("brid"), PatientId}})
                                .toString()
                                .trimmed();
    // This changes shared login state: WriteRemainderSettleRequest later takes interfaceKind as
    // its section prefix. It has to happen before the return below, because a skipped reversal may
    // still be followed by a new settlement.
    if (MaternityInsApplies && interfaces::IsMaternityDisease(visit.diseaseCode))
        session::loginIni.insuranceClient.interfaceKind = S("sy");
    // The flag stays in the visit for later steps. In both skipped cases reversalDoc keeps the
    // number read from the fee lines.
    visit.skipReversal = reversalDoc == u"0";
    if (visit.skipReversal || noInsuranceReversal)
        return true;
    InsuredPatient insured{visit.cardNo, visit.personId, visit.insClass, visit.ruralFlag, visit.checkup, overLimit};
    RefundInsurerDesk desk(hooks);
    InsurerReversal send(m_db, m_ask, desk, m_op.id);
    // The referral flag is looked up for this registration and goes into the request; send
    // replaces an empty one with "N".
    const ReversalSend sent = send.send(PatientId, reversalDoc, insured, interfaces::GetVisitReferralFlag(registrationNo.trimmed(), PatientId),
                                        S("医保接口文件生成失败,医保操作失败!"));
    // Only Failed stops the refund. AlreadyRecorded passes like Sent, since the insurer accepted
    // this reversal on an earlier attempt.
    if (sent == ReversalSend::Failed) {
        m_ask.tell(S("提示"), S("警告:系统在医保中心冲消操作失败!,请核对后再冲消"), Icon::Warning);
        return false;
    }
    // After AlreadyRecorded the reply is empty, so the number found in SF_BRFY00 remains.
    // Overwriting it without this test would lose the document number.
    if (!send.reply.docSerialNo.trimmed().isEmpty())
        reversalDoc = send.reply.docSerialNo.trimmed();
    return true;
}

// Registers the visit with the insurer during the refund and leaves the new number in
// InsuranceRegNo, which the settle request then sends. On false the caller must stop; the cases
// are a request that could not be written and a wait that did not end in success.
bool RefundDesk::registerToday(RefundHooks& hooks, InsuredVisit& visit)
{
    m_ask.tell(S("医保登记确认"), S("该医保病人本日就诊尚未在医保中心登记,先登记后再做本操作!"));
    interfaces::InsuranceRequest request;
    request.regDeptName = visit.regDeptName;
    request.regFee = S("0.00");
    request.cardNo = visit.cardNo;
    request.personId = visit.personId;
    request.regOutpatientNo = registrationNo.trimmed();
    QString operation = S("门诊挂号_挂号"), rural = visit.ruralFlag;
    interfaces::SplashTimer timer = interfaces::SplashTimer::Timer_GH00;
    // A check-up uses its own operation, timer and request fields, and the rural flag is cleared
    // for it. The staff check-up is the default, so a visit recognised by its class name alone is
    // sent as one.
    if (visit.checkup) {
        operation = S("体检挂号_挂号"), rural.clear(), timer = interfaces::SplashTimer::Timer_TJGH;
        request.checkupDeptName = S("职工体检"), request.diseaseCode = S("000003000006");
        if (visit.regDeptName == S("居民体检"))
            request.checkupDeptName = visit.regDeptName, request.diseaseCode = S("000003000007");
        else if (visit.regDeptName == S("公务员体检"))
            request.checkupDeptName = visit.regDeptName, request.diseaseCode = S("000003000005");
    }
    bool written = false;
    // A runtime_error while writing is handled like a plain false, so the cashier gets one message
    // and the exception does not leave the refund.
    try {
        written = interfaces::WriteInsuranceRequestFile(m_ask, operation, request, rural, PatientId);
    } catch (const std::runtime_error&) {
        written = false;
    }
    if (!written) {
        m_ask.tell(S("提示"), S("医保病人医保登记(挂号)接口文件生成失败,医保操作失败!"));
        return false;
    }
    interfaces::InsuranceReply reply;
    // Only 1 means a successful reply. The number is set to "0" so that no registration is assumed
    // after a failed or abandoned wait.
    if (hooks.waitInsurance(timer, reply) != 1) {
        InsuranceRegNo = S("0");
        return false;
    }
    // The insurer returns the check-up number and the ordinary registration number in different
    // reply fields; reading the wrong one would leave the visit without its number.
    InsuranceRegNo = (visit.checkup ? reply.checkupSerialNo : reply.regSerialNo).trimmed();
    // The reply's values are bound, never pasted into the statement.
    m_db.exec(S("UPDATE SF_BRXXB0 SET YBGHH0 = :ybghh, BXLB00 = :bxlb, GWZHYE = :gwzhye WHERE TRIM(GHH000) = :ghh"),
              {{S("ybghh"), InsuranceRegNo},
               {S("bxlb"), request.visitKind},
               {S("gwzhye"), reply.civilServantBalance},
               {S("ghh"), registrationNo.trimmed()}});
    return true;
}

// Gives the table and its condition as the text after FROM. Queries built on it must bind
// lvID0000, and ItemsChosen and InsuranceBatchId must change together, because the number is
// looked up in the table that ItemsChosen picks.
QString RefundDesk::sentItems() const
{
    return ItemsChosen ? S("BM_SFCFMX_TEMP01 WHERE YJSBZ0 = 1 AND ID0000 = :lvID0000") : S("BM_SFCFMX_TEMP00 WHERE ID0000 = :lvID0000");
}

// Builds the request in RequestLines; resettle writes it out. True with RemainderItemsAmount at
// zero means there is nothing to settle, and the lines are then an unfinished head that must not
// be sent. False means an amount without item rows.
bool RefundDesk::WriteRemainderSettleRequest(const InsuredVisit& visit)
{
    using namespace interfaces;
    // The split decides which code AppendDiseaseKeys gets: the visit's own disease code, or the
    // one derived by GetRuralCoopDiagnosisCode.
    const bool split = UsesSingleDiseaseKeys(PatientId);
    RequestLines.clear();
    QStringList& lines = RequestLines;
    QString prefix;
    const QString kind = m_db.queryValue(S("SELECT BXLB00 FROM SF_BRXXB0 WHERE BRID00 = :brid AND TRIM(GHH000) = :ghh ORDER BY GHID00 DESC LIMIT 1"),
                                         {{S("brid"), PatientId}, {S("ghh"), registrationNo.trimmed()}})
                             .toString()
                             .trimmed();
    if (kind == S("工伤") || kind == S("生育"))
        prefix = S("sy");
    // A set interfaceKind overrides the prefix taken from the visit kind. With kind 生育 and a blank
    // interfaceKind the sections are [symzsf] and [symzsfmx]; with neither they are [mzsf] and
    // [mzsfmx].
    if (!session::loginIni.insuranceClient.interfaceKind.trimmed().isEmpty())
        prefix = session::loginIni.insuranceClient.interfaceKind.trimmed();
    const QString today = insuredToday(m_db);
    const bool itemChecks = session::chargeParameters.insurance.paramSfxmybjk;
    bool overLimitSection = false;
    if (visit.checkup) {
        lines << S("[tjsf]") << S("request=TRUE") << S("success=TRUE") << S("error=") << S("cardno=") + visit.cardNo
              << S("tjlsh0=") + InsuranceRegNo;
        if (visit.regDeptName == S("居民体检"))
            lines << S("bqbm00=000003000007") << S("bqbmmc=居民体检");
        else if (visit.regDeptName == S("公务员体检"))
            lines << S("bqbm00=000003000005") << S("bqbmmc=公务员体检");
        else
            lines << S("bqbm00=000003000006") << S("bqbmmc=职工体检");
        lines << S("sfrq00=") + today << S("sfyhzc=") + today << S("ndtjxe=");
    } else {
        // The question appears only when item checks are on and the over-limit choice is set. The
        // answer is kept because the head and the item section below must both use the over-limit
        // names or both the ordinary ones.
        overLimitSection = itemChecks && overLimit && m_ask.yes(S("确认"), S("是否要进行超限制收费?"));
        lines << (overLimitSection ? S("[mzcxzsf]") : S("[") + prefix + S("mzsf]")) << S("request=TRUE");
        if (visit.ownCard())
            lines << S("cardno=") + visit.cardNo;
        else
            lines << S("id0000=") + visit.personId << S("cardno=") + visit.cardNo;
        // This is the number resettle has just looked up or registered, so the lookup must come
        // before this request is built.
        lines << S("mzlsh0=") + InsuranceRegNo;
        const QString code = GetRuralCoopDiagnosisCode(registrationNo.trimmed(), visit.diseaseCode, PatientId);
        AppendDiseaseKeys(lines, split ? visit.diseaseCode : code, split, visit.centreClass);
        // Visits without their own card also send a visit type, P without a disease code and T
        // with one, and the new settlement number once it is known.
        if (!visit.ownCard()) {
            lines << (visit.diseaseCode.isEmpty() ? S("mzlx00=P") : S("mzlx00=T"));
            if (NewSettlementNo != 0)
                lines << S("yy_djlsh0=") + QString::number(NewSettlementNo);
        }
    }
    const QString regNo = registrationNo.trimmed();
    const bool sendsDept = SendsInsuranceDeptCode(PatientId);
    // Two independent settings want the department code under different keys. The lookup runs once
    // if either is on, and the doctor's code goes out only with the first.
    if (session::chargeParameters.insurance.sendRegDeptCode == u"Y" || sendsDept) {
        const QString dept = GetVisitInsuranceCode(regNo, 0, PatientId), doctor = GetVisitInsuranceCode(regNo, 1, PatientId);
        if (session::chargeParameters.insurance.sendRegDeptCode == u"Y")
            lines << S("Yyksbm=") + dept << S("yszjhm=") + doctor;
        if (sendsDept)
            lines << S("Ksbm00=") + dept;
    }
    lines << S("ghksmc=") + visit.regDeptName << S("sfzrzy=") + GetVisitReferralFlag(regNo, PatientId);
    if (insuredParameter("SF_FYJSFSZDBM", "N") == u"Y") {
        const VisitDiagnoses d = LoadVisitDiagnoses(regNo, today, today, PatientId);
        lines << S("bqzdbm=") + d.codes[0] << S("bqzdms=") + d.names[0] << S("Bqzd01=") + d.codes[1] << S("Zdms01=") + d.names[1]
              << S("Bqzd02=") + d.codes[2] << S("Zdms02=") + d.names[2];
    }
    if (itemChecks) {
        const VisitKindCodes kinds = LoadVisitKindCodes(regNo, PatientId);
        lines << S("mzlb00=") + kinds.kind << S("yszjdj=") + kinds.doctorGrade;
    }
    // An aggregate without GROUP BY returns one row even for an empty batch, so first() has a row;
    // COALESCE turns the missing sum into 0.
    const db::Row items = m_db.query(S("SELECT COUNT(*) AS NUM, COALESCE(SUM(XMJE00), 0) AS XMJE00 FROM ") + sentItems(),
                                     {{S("lvID0000"), InsuranceBatchId}})
                              .first();
    RemainderItemsAmount = items.money(u"XMJE00");
    // The amount is tested before the count: an empty batch has sum 0 and count 0 and must end as
    // a whole refund, not as the failure below.
    if (RemainderItemsAmount.isZero())
        return true;
    if (items.integer(u"NUM") < 1)
        return false;
    lines << S("cfxms0=") + QString::number(items.integer(u"NUM"));
    QString countSql = S("SELECT COUNT(*) AS ZJL, COALESCE(SUM(CASE WHEN HJJE00 < 0 THEN 1 ELSE 0 END), 0) AS CXJL FROM SF_JZB000 "
                         "WHERE YBDJH0 <> '0' AND BRID00 = :lvBRID AND MZID00 IN (SELECT GHID00 FROM SF_BRXXB0 WHERE TRIM(GHH000) = :lvGHH000)");
    db::Params countParams{{S("lvBRID"), PatientId}, {S("lvGHH000"), regNo}};
    // Unless the parameter is "Y", only settlements of today count towards the charge number.
    if (insuredParameter("SF_YBTKSFSYYGH", "N") != u"Y") {
        countSql += S(" AND JZRQ00 = :today");
        countParams.push_back({S("today"), today});
    }
    const db::Row counts = m_db.query(countSql, countParams).first();
    // A negative settlement cancels itself and an earlier one, so it takes two off the count, and
    // 1 is added for the settlement being sent. Three rows with one negative give 3 - 2 + 1 = 2:
    // one bill still stands and this is the second.
    lines << S("bcsfcs=") + NormalizeChargeCount(QString::number(counts.integer(u"ZJL") - 2 * counts.integer(u"CXJL") + 1));
    // The summary must come from the same pair of tables as sentItems, chosen or complete, or its
    // sections would not match the item lines.
    if (visit.insClass.toUpper() != u"Z")
        AppendSummarySections(m_db, lines, ItemsChosen ? S("BM_SFCF00_TEMP01") : S("BM_SFCF00_TEMP00"), InsuranceBatchId,
                              visit.ownCard());
    const db::ResultSet detail = m_db.query(S("SELECT * FROM ") + sentItems() + S(" ORDER BY SFXMID, XMBH00"),
                                            {{S("lvID0000"), InsuranceBatchId}});
    if (!detail.empty()) {
        // The same three-way choice as for the head section; a change to one name has to be made
        // in both places.
        lines << (visit.checkup ? S("[tjsfmx]") : overLimitSection ? S("[mzcxzsfmx]") : S("[") + prefix + S("mzsfmx]"));
        for (const db::Row& r : detail) {
            // Item values go out without keys, so their order is their meaning. A value added or
            // dropped here shifts the ones after it.
            lines << RequestItemValues(m_db, r, false) << r.str(u"YSXM00").trimmed();
            if (sendsDept) {
                // The two layouts differ in order: frequency, dose, days with item checks,
                // otherwise dose, days, frequency, YSZJHM. In the second, an empty dose, days "0"
                // and an empty frequency become "*", "1" and "*". The dose is cut to 12 GBK bytes,
                // room for six Chinese characters.
                const QString freq = r.str(u"YPPL00").trimmed(), dose = r.str(u"YPYL00").trimmed(), days = r.str(u"YPTS00").trimmed();
                if (itemChecks)
                    lines << (freq.isEmpty() ? S("无") : freq) << text::leftGbkBytes(dose, 12) << days;
                else
                    lines << (dose.isEmpty() ? S("*") : text::leftGbkBytes(dose, 12)) << ((days.isEmpty() || days == u"0") ? S("1") : days)
                          << (freq.isEmpty() ? S("*") : freq) << r.str(u"YSZJHM").trimmed();
            }
        }
    }
    // The no-print section is left out for a rural patient unless both exchange folders are the
    // same. Otherwise one of the three settings is enough to add it.
    const bool sameFolders = session::gRuralCoopExchangeDir == session::loginIni.insuranceClient.exchangeDir;
    if ((visit.ruralFlag != u"1" || sameFolders) &&
        (insuredParameter("SF_SFDYJSD_TK", "N") != u"N" || session::chargeParameters.insurance.printInsuranceInvoice == u"1" || InsuranceClientSkipsInvoice(PatientId)))
        lines << S("[sfdyfp]") << S("fpsfdy=N");
    session::gCardPortInUse = S("1");
    return true;
}

// Settles what is left under NewSettlementNo, whose fee lines must already be stored, since the
// procedure and queries here read them. The order is disease, item batch, line choice,
// registration, request, reply, booking. True with an empty settledDoc is the normal end of a
// whole refund.
bool RefundDesk::resettle(RefundHooks& hooks, InsuredVisit& visit, const db::StoredProc& docs, QString& settledDoc)
{
    using namespace interfaces;
    settledDoc.clear();
    hooks.promptInsertCard();
    // The cashier may name the visit's special disease again; no answer keeps the settlement's,
    // so a special-disease visit is never settled again at the ordinary rates.
    const QString disease = hooks.specialDisease(registrationNo.trimmed(), visit.insClass, visit.diseaseCode).trimmed();
    if (!disease.isEmpty()) {
        visit.diseaseCode = disease;
        if (MaternityInsApplies && interfaces::IsMaternityDisease(visit.diseaseCode))
            session::loginIni.insuranceClient.interfaceKind = S("sy");
    }
    // A positive class means an account bill. Without one the value is 0, and the procedure below
    // is given the registration number instead.
    const qint64 accountClass =
        m_db.queryValue(S("SELECT MAX(JFLBID) FROM SF_BRFY00 WHERE JZDH00 = :jz"), {{S("jz"), NewSettlementNo}}).toInt();
    {
        db::StoredProc p(m_db, S("SP_SF_MZSF00_YBJK00"));
        p.set(S("AD_BRID00"), PatientId);
        p.set(S("AD_JFLBID"), accountClass);
        // A cash bill's items are found by its registration.
        p.set(S("AS_GHH000"), accountClass > 0 ? S("0") : registrationNo.trimmed());
        p.set(S("AS_YBMC00"), visit.centreName);
        p.set(S("AD_JZDH00"), NewSettlementNo);
        // Goes in as 0 and comes back as the number of the batch the procedure filled; the later
        // sums and item rows are read by it.
        p.set(S("AD_ID0000"), 0);
        p.set(S("as_TSBZBH"), visit.diseaseCode);
        p.execProc();
        InsuranceBatchId = p.integer(S("AD_ID0000"));
        // The procedure reports a refusal as text in AS_YHMSG0, not as an error, so a call that
        // returned normally must still be checked.
        if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            hooks.showForm(S("医保病人门诊收费冲销接口生成失败!"), p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG")));
            return false;
        }
    }
    // Over the send limit the cashier chooses the lines that go; the choice stays in this save.
    PreSettleAmount = Money();
    // Both values belong to the object, so they are cleared before the choice. A leftover true
    // would send sentItems to the chosen-lines table with a number from the complete one.
    ItemsChosen = false;
    if (insuredParameter("SF_YBBRFSJE", "0") != u"0" && feeClassNo.trimmed() == u"3") {
        // The visit id is read from the settlement being refunded, not from the new one.
        const qint64 regId = m_db.queryValue(S("SELECT MZID00 FROM SF_JZB000 WHERE JZDH00 = :jzdh00"), {{S("jzdh00"), ChosenSettlementNo}})
                                 .toInt();
        const ItemChoice choice = SelectItemsOverSendLimit(
            registrationNo.trimmed(), PatientId, regId, InsuranceBatchId, SendFromRefund, 0,
            [&hooks](const ItemSelectionSetup& setup, qint64& fresh) { return hooks.selectItems(setup, fresh); });
        // After a confirmed choice the run's number replaces the batch number, so the sums, the
        // request and the summary use the chosen lines. Without one the complete batch goes out
        // and PreSettleAmount stays zero.
        if (choice.confirmed) {
            ItemsChosen = true;
            InsuranceBatchId = choice.runId;
            PreSettleAmount = SumInsuranceTempItems(InsuranceBatchId, 0, SendFromRefund);
            m_db.exec(S("UPDATE BM_SFCF00_BRFY00 SET JZDH00 = :lvJZDH00 WHERE ID0000 = :lvid0000"),
                      {{S("lvJZDH00"), NewSettlementNo}, {S("lvid0000"), InsuranceBatchId}});
        }
    }
    // Today's registration with the insurer.
    const QString oldReg = InsuranceRegNo;
    QString regSql = S("SELECT COALESCE(MAX(A.YBGHH0), '0') AS YBGHH0 FROM SF_BRXXB0 A WHERE TRIM(A.YBGHH0) <> '0' AND A.BRID00 = :lvBRID00");
    db::Params regParams{{S("lvBRID00"), PatientId}};
    // By default the registration must be from today, which is why an older visit may have to be
    // registered again; "Y" accepts an earlier one.
    if (insuredParameter("SF_YBTKSFSYYGH", "N") != u"Y") {
        regSql += S(" AND A.GHRQ00 = :today");
        regParams.push_back({S("today"), insuredToday(m_db)});
    }
    if (!text::isBlankOrZero(registrationNo)) {
        regSql += S(" AND TRIM(A.GHH000) = :lvGHH000");
        regParams.push_back({S("lvGHH000"), registrationNo.trimmed()});
    }
    InsuranceRegNo = m_db.queryValue(regSql, regParams).toString().trimmed();
    RemainderItemsAmount = m_db.queryValue(S("SELECT COALESCE(SUM(XMJE00), 0) FROM ") + sentItems(),
                                           {{S("lvID0000"), InsuranceBatchId}})
                               .toMoney();
    // With nothing left to settle, no new registration is needed and the visit gets its earlier
    // number back instead of "0".
    if (RemainderItemsAmount.isZero() && InsuranceRegNo == u"0")
        InsuranceRegNo = oldReg;
    // The amount is tested before registerToday is called, so a whole refund does not register the
    // patient anew.
    if ((InsuranceRegNo.isEmpty() || InsuranceRegNo == u"0") && !RemainderItemsAmount.isZero() && !registerToday(hooks, visit))
        return false;

    // Cleared so that the test after the request sees the amount the request itself worked out,
    // not the sum from the registration step.
    RemainderItemsAmount = Money();
    if (!WriteRemainderSettleRequest(visit)) {
        m_ask.tell(S("医保接口"), S("医保病人门诊收费接口文件生成失败!"));
        return false;
    }
    if (RemainderItemsAmount.isZero())
        return true;   // a whole refund: nothing to settle again
    // Own-card visits use the folder chosen in reverseAtInsurer; the others use the rural
    // cooperative's folder.
    const QString folder = visit.ownCard() ? session::loginIni.insuranceClient.exchangeDir : session::gRuralCoopExchangeDir;
    if (!SaveInsuranceRequest(m_ask, RequestLines, folder, RemainderItemsAmount))
        return false;
    SplashTimer timer = SplashTimer::Timer_MZSF;
    if (visit.checkup)
        timer = SplashTimer::Timer_TJSF;
    else if (session::chargeParameters.insurance.paramSfxmybjk && overLimit)
        timer = SplashTimer::Timer_MZCXZSF;
    InsuranceReply reply;
    if (hooks.waitInsurance(timer, reply) != 1)
        return false;
    settledDoc = reply.docSerialNo.trimmed();
    // PreSettleAmount is added to the reimbursement before the patient's share is worked out; it
    // is zero unless lines were chosen.
    PatientShare = InsuranceShareOf(reply, reply.reimbursed + PreSettleAmount, PatientId, 1, 1);
    // Reductions of the new settlement come off the patient's share only when both parameters are
    // "Y".
    if (insuredParameter("SF_SFSYSFXMZMYHJM", "N") == u"Y" && insuredParameter("SF_SFXYBFSJMJE", "N") == u"Y")
        PatientShare -= SettlementReductions(m_db, NewSettlementNo);
    // Books the insurer's answer against the document numbers that the earlier procedure handed
    // over in docs.
    db::StoredProc p(m_db, S("SP_SF_YBJSDJ"));
    const std::pair<const char*, db::Value> inputs[] = {
        {"AS_YBDJH0", settledDoc},   {"AD_JZDH00", NewSettlementNo},
        {"AS_YBLB00", visit.insClass}, {"AD_ZFDJH0", docs.integer(S("AD_ZFDJH0"))},
        {"AD_TJDJH0", docs.integer(S("AD_TJDJH0"))}, {"AD_GZDJH0", docs.integer(S("AD_GRDJH0"))},
        {"AD_ZFJE00", PatientShare}, {"AD_SBTJDH", docs.integer(S("AD_SBTJDH"))},
        {"AD_SBZHDH", docs.integer(S("AD_SBZHDH"))}, {"AD_SBZFJE", 0},
        {"AS_YBZHYE", ReadReplyNumber(reply.accountBalance).amount}, {"AS_TSBZBH", visit.diseaseCode},
        {"AD_JJDJH0", docs.integer(S("AD_JJDJH0"))}, {"AD_SYDJH0", docs.integer(S("AD_SYDJH0"))},
        {"AD_SBDJH0", docs.integer(S("AD_SBDJH0"))}, {"AD_BJDJH0", docs.integer(S("AD_BJDJH0"))},
        {"AD_GWYDJH", docs.integer(S("AD_GWYDJH"))}};
    for (const auto& [name, value] : inputs)
        p.set(QString::fromUtf8(name), value);
    // Adds the reply's own values to those set above, so it has to run before execProc.
    BindInsuranceReply(p, reply, ReplyBinding::Settlement);
    p.execProc();
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        hooks.showForm(S("操作失败"), p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG")));
        return false;
    }
    return true;
}

} // namespace his::refunds
