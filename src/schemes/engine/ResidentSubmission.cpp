/*
 * Takes one charge through the centre's calls and keeps a row in SF_PYJMYB in step with them, so
 * that a reversal can be resumed from what was stored. submit writes the mark, registers, uploads,
 * settles and records; once the visit is registered, its failure paths end in reverse. Which steps
 * reverse sends is decided by m_registered, m_settleSent, m_settleBusinessNo and m_reversed, and
 * reverseLeft refills these from a stored row for RecoverResidentSubmissions. After a settled
 * outcome the charge's save calls joinSettlement, and charged then drops the claim to reverse.
 */
#include "ResidentSubmission.h"

#include "PanyuQueries.h"

#include "SchemeSubmission.h"

#include "charge/engine/FeeBill.h"
#include "interfaces/engine/ResidentBridge.h"
#include "platform/core/GbkCut.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <exception>

namespace his::schemes {

namespace {

// The reply's text values stored with the settlement, with the bytes each column keeps.
const std::pair<const char*, int> ResidentReplyTexts[] = {
    {"XM", 20},  {"XB", 3},   {"CSNY", 8}, {"GMSFHM", 20}, {"DWMC", 40}, {"LXRDH", 20}, {"ZKBH", 20}, {"ZYH", 12},
    {"BQDM", 3}, {"RYRQ", 8}, {"CYRQ", 8}, {"RYZD", 40},   {"CYZD", 40}, {"BZDM", 3},   {"ZFYY", 100}, {"DEJSBZ", 3}};

const QString ResidentRowSaveFailed = QStringLiteral("记录提交番禺居民医保信息时发生错误:");

// How the centre refuses a reversal step it already took.
const std::pair<const char*, const char*> ResidentRepeatedRefusals[] = {
    {"2005", "该结算已撤消"}, {"2010", "该就医登记已撤消"}, {"2003", "该就医登记已取消"}};

// A text counts only for its own step: the 2010 wording in an answer to 2003 is an ordinary
// refusal. An unanswered call is never taken as repeated, since nothing is known of it.
bool refusedAsRepeated(const QString& step, const interfaces::BridgeReply& reply)
{
    if (!reply.answered)
        return false;
    for (const auto& [leg, text] : ResidentRepeatedRefusals)
        if (step == QLatin1String(leg))
            return reply.message.contains(QString::fromUtf8(text));
    return false;
}

} // namespace

// Drugs and other items are numbered in separate tables, so the flag decides what the number
// means. An id that is not a whole number, such as "A12" or an empty text, gives an empty code
// without a query.
QString hospitalItemCode(db::Connection& db, const QString& itemId, bool drug)
{
    const QString id = itemId.trimmed();
    bool number = false;
    const qint64 n = id.toLongLong(&number);
    if (!number)
        return {};
    return db.queryValue(drug ? QStringLiteral("SELECT YPBM00 FROM BM_YD0000 WHERE YPNM00 = :id")
                              : QStringLiteral("SELECT WBSM00 FROM BM_YYSFXM WHERE SFXMID = :id"),
                         {{QStringLiteral("id"), n}})
        .toString()
        .trimmed();
}

std::vector<ResidentLine> residentLinesOf(db::Connection& db, const charge::FeeBill& bill)
{
    std::vector<ResidentLine> out;
    for (const charge::FeeLine& l : bill.lines()) {
        ResidentLine r;
        // A grid row without an item still yields an empty ResidentLine. Dropping it would shift
        // the rows after it, and submit derives the upload's row numbers from their positions.
        if (l.hasItem()) {
            r.name = l.name;
            r.insItemCode = l.insItemCode;
            r.hospitalCode = hospitalItemCode(db, l.itemId, l.rowKind == charge::RowKindRx);
            r.invoiceItemCode = l.invoiceItemCode;
            r.selfPayRatio = l.selfPayRatio.text();
            r.price = charge::FeeColumns::cellText(l, charge::FeeColumns::Price);
            r.quantity = charge::FeeColumns::cellText(l, charge::FeeColumns::Quantity);
            r.amount = charge::FeeColumns::cellText(l, charge::FeeColumns::Amount);
        }
        out.push_back(r);
    }
    return out;
}

ResidentSubmission::ResidentSubmission(db::Connection& db, Ask& ask, ResidentVisitCopy visit, session::Operator cashier)
    : m_db(db), m_ask(ask), m_visit(std::move(visit)), m_cashier(std::move(cashier))
{
}

// Empty until a settlement reply was taken, and empty again after a successful reversal or a
// stored charge.
std::optional<PanyuSettledSums> ResidentSubmission::sums() const
{
    if (!m_settlement)
        return std::nullopt;
    return PanyuSettledSums{m_settlement->visitRecordNo, m_settlement->settleBusinessNo, m_settlement->YLFYZE, m_settlement->SBZFJE};
}

ResidentOutcome ResidentSubmission::submit(const ResidentSubmissionInput& in)
{
    // Nothing of an earlier submission is sent with this one.
    m_settlement.reset();
    m_registered = false;
    m_visitRecordNo.clear();
    m_settleBusinessNo.clear();
    m_settleSent = false;
    m_reversed.clear();
    m_patientId = in.patientId;

    // The pending mark, committed before the centre hears of the visit.
    {
        db::SaveScope mark(m_db);
        // This number ties everything together: the later updates, the reversal and the check for
        // a stored bill find the row by it. The 0 in JZDH00 and the '9' in CXZT00 are what the
        // search at login looks for.
        ChargeBillNo = m_db.nextValue(QStringLiteral("SQ_SF_BRJFB0_DJH000"));
        // The charge's day and time: the settlement query lists the residents' charges by them.
        mark.exec(QStringLiteral("INSERT INTO SF_PYJMYB (BRID00, BRXM00, JZDH00, PYWLSH, PTZSPH, PBZDM0, JZLB00, RYLB, CXZT00, SKR000, "
                                 "TJRQ00, TJSJ00) VALUES (:patient, :name, 0, :bill, :approval, :disease, '12', :category, '9', :op, "
                                 ":day, :time)"),
                  {{QStringLiteral("patient"), in.patientId},
                   {QStringLiteral("day"), in.today},
                   {QStringLiteral("time"), m_db.serverNow().time().toString(QStringLiteral("HH:mm:ss"))},
                   {QStringLiteral("name"), in.patientName},
                   {QStringLiteral("bill"), QString::number(ChargeBillNo)},
                   {QStringLiteral("approval"), m_visit.diseaseApprovalNo.trimmed()},
                   {QStringLiteral("disease"), m_visit.diseaseCode.trimmed()},
                   {QStringLiteral("category"), m_visit.personCategory.trimmed()},
                   {QStringLiteral("op"), m_cashier.id}});
        mark.commit();
    }

    // 2040: the visit, by the positions of the installation's parameter names.
    const QString diseaseName =
        m_visit.diseaseCode.isEmpty() ? QString() : interfaces::GetHnBridgeDiseaseName(m_visit.diseaseCode);
    // The values are matched by position, so the empty texts hold the places of parameters that
    // are not filled. Removing one would move all that follow it to the wrong names.
    const QStringList visit{QStringLiteral("2040"), m_visit.idCardNo, QString(), QStringLiteral("12"), QStringLiteral("1"),
                            in.registrationNo.trimmed(), in.today, in.today, diseaseName, QString(), QString(), QString(),
                            in.doctorLicenceNo, m_visit.diseaseApprovalNo};
    const interfaces::BridgeReply registered = interfaces::CallHnBridge(m_ask, ResFnRegisterVisit, visit);
    if (registered.lost()) {
        // The centre may have registered a visit whose number never came: the mark stays for the
        // next login, and the cashier is told.
        m_ask.tell(QStringLiteral("错误"),
                   QStringLiteral("番禺居民医保中心未答复,单据%1的就医登记情况未明,提交标记已保留,请与医保中心核对!").arg(ChargeBillNo),
                   Icon::Critical);
        return ResidentOutcome::NotRegistered;
    }
    if (!registered.ok()) {
        // A refusal: no visit was registered.
        dropMark();
        return ResidentOutcome::NotRegistered;
    }
    // Set before the visit number is saved: if that save throws, standing still reports the visit
    // and cancel can still reverse it with the number held in memory.
    m_registered = true;
    m_visitRecordNo = registered.value(QStringLiteral("JZJLH"));
    {
        db::SaveScope save(m_db);
        save.exec(QStringLiteral("UPDATE SF_PYJMYB SET PJZJLH = :visit WHERE PYWLSH = :bill AND CXZT00 = '9'"),
                  {{QStringLiteral("visit"), m_visitRecordNo.trimmed()}, {QStringLiteral("bill"), QString::number(ChargeBillNo)}});
        save.commit();
    }

    // 3001: one dataset row per grid row, numbered by the grid.
    std::vector<interfaces::BridgeRow> rows;
    for (size_t r = 0; r < in.lines.size(); ++r) {
        const ResidentLine& l = in.lines[r];
        // The blank row keeps its place but carries no number: with the second of three grid rows
        // empty, the upload holds XMXH 1, an empty row and XMXH 3.
        if (l.name.trimmed().isEmpty()) {
            rows.emplace_back();
            continue;
        }
        rows.push_back({{QStringLiteral("JZJLH"), m_visitRecordNo}, {QStringLiteral("XMXH"), QString::number(r + 1)},
                        {QStringLiteral("FYRQ"), in.today},        {QStringLiteral("XMBH"), l.insItemCode},
                        {QStringLiteral("YYXMBH"), l.hospitalCode}, {QStringLiteral("XMMC"), l.name},
                        {QStringLiteral("SPMC"), {}},              {QStringLiteral("FLDM"), l.invoiceItemCode},
                        {QStringLiteral("YPGG"), {}},              {QStringLiteral("YPJX"), {}},
                        {QStringLiteral("YPYF"), {}},              {QStringLiteral("YPJL"), {}},
                        {QStringLiteral("JG"), l.price},           {QStringLiteral("MCYL"), l.quantity},
                        {QStringLiteral("ZFBL"), l.selfPayRatio},  {QStringLiteral("JE"), l.amount},
                        {QStringLiteral("BZ"), {}}});
    }
    // m_settleSent is still false here, so the reversal skips 2005 and the query for a settlement
    // number and sends only 2010 and 2003.
    if (!interfaces::CallHnBridge(m_ask, ResFnUpload, {QStringLiteral("3001")}, rows).ok())
        return reverseAfterFailure();

    // 2004: the settlement. From here on the centre may hold one whose number was not taken.
    m_settleSent = true;
    const interfaces::BridgeReply reply = interfaces::CallHnBridge(
        m_ask, ResFnSettle, {QStringLiteral("2004"), m_visitRecordNo, QStringLiteral("1"), QString()});
    // No settlement number was taken at this point, whether the call was refused or lost. The
    // reversal therefore asks the centre with 4006 before it decides whether 2005 is needed.
    if (!reply.ok())
        return reverseAfterFailure();

    ResidentSettlement s;
    s.visitRecordNo = m_visitRecordNo;
    // The number is also kept in the member, because reverse works from that and not from the
    // settlement.
    s.settleBusinessNo = m_settleBusinessNo = reply.value(QStringLiteral("JSYWH"));
    bool readable = true;
    // A missing or unreadable amount becomes zero and clears the flag for good; the remaining
    // amounts are still read, and the decision falls after the last one.
    const auto take = [&](const char* name, Money& into) {
        const std::optional<Money> m = reply.amount(QString::fromLatin1(name));
        readable = readable && m.has_value();
        into = m.value_or(Money());
    };
    take("YLFYZE", s.YLFYZE);
    take("SBZFJE", s.SBZFJE);
    take("QFJE", s.QFJE);
    take("GRZFJE1", s.GRZFJE1);
    take("GRZFJE2", s.GRZFJE2);
    take("CXZFJE", s.CXZFJE);
    // The parts are compared only with a total above zero. A zero total therefore stays readable
    // and reaches its own message further down, instead of being reported as an unreadable reply.
    readable = readable && (s.YLFYZE <= Money() || schemePartsWithin(s.YLFYZE, {s.SBZFJE, s.QFJE, s.GRZFJE1, s.GRZFJE2, s.CXZFJE}));
    // The limits are GBK bytes, so a Chinese character counts as two: XM with 20 bytes keeps at
    // most ten of them. Trimming comes after the cut and removes blanks left at its end.
    for (const auto& [name, bytes] : ResidentReplyTexts)
        s.texts.emplace_back(QString::fromLatin1(name),
                             text::leftGbkBytes(reply.value(QString::fromLatin1(name)), bytes).trimmed());
    if (!readable) {
        // Only the numbers to reverse it by are kept of a reply not believed.
        ResidentSettlement numbers;
        numbers.visitRecordNo = s.visitRecordNo;
        numbers.settleBusinessNo = s.settleBusinessNo;
        s = numbers;
    }
    // Must precede record, which reads the settlement from the member without checking that there
    // is one.
    m_settlement = s;

    // The reply is taken: the submission row in its own short save, whatever follows.
    const bool recorded = record();
    // Tested before the zero total: an unreadable reply was reduced to its numbers above, so its
    // total is zero as well and would otherwise get the wrong message.
    if (!readable) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("医保返回的金额无法识别,系统操作终止！并撤消所提交的医保费用。"), Icon::Critical);
        return reverseAfterFailure();
    }
    if (s.YLFYZE <= Money()) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("医保返回总金额为0,操作终止！具体情况请与系统管理员联系"), Icon::Critical);
        return reverseAfterFailure();
    }
    if (!schemeSameTotal(s.YLFYZE, in.windowTotal)) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("医保返回的总费用：") + s.YLFYZE.plainText() + QStringLiteral(" 与本次收费金额：") +
                                             in.windowTotalText +
                                             QStringLiteral(" 不一致，系统操作终止！并撤消所提交的医保费用。具体情况请与系统管理员联系"),
                   Icon::Critical);
        return reverseAfterFailure();
    }
    // The failed save was already told by record. It is checked last so that a wrong amount is
    // reported first; a settlement without its submission row is not allowed to stand.
    if (!recorded)
        return reverseAfterFailure();
    return ResidentOutcome::Settled;
}

ResidentOutcome ResidentSubmission::reverseAfterFailure()
{
    return cancel() ? ResidentOutcome::Reversed : ResidentOutcome::Stranded;
}

bool ResidentSubmission::cancel()
{
    return reverseTellingErrors(m_ask, [this] { return reverse(); });
}

// Needs m_settlement to be set. A database error is told and returned as false, so that submit can
// go on to the reversal instead of leaving by an exception with the settlement standing at the
// centre.
bool ResidentSubmission::record()
{
    const ResidentSettlement& s = *m_settlement;
    try {
        db::Params values{{QStringLiteral("PJZJLH"), s.visitRecordNo.trimmed()},
                          {QStringLiteral("PJSYWH"), s.settleBusinessNo.trimmed()},
                          {QStringLiteral("YLFYZE"), s.YLFYZE},
                          {QStringLiteral("SBZFJE"), s.SBZFJE},
                          {QStringLiteral("QFJE"), s.QFJE},
                          {QStringLiteral("GRZFJE1"), s.GRZFJE1},
                          {QStringLiteral("GRZFJE2"), s.GRZFJE2},
                          {QStringLiteral("CXZFJE"), s.CXZFJE}};
        for (const auto& [name, value] : s.texts)
            values.push_back({name, value});
        recordSchemeSettlement(m_db, residentBook(), ChargeBillNo, values);
        return true;
    } catch (const db::DbError& e) {
        m_ask.tell(QStringLiteral("错误!"), ResidentRowSaveFailed + e.text(), Icon::Critical);
        return false;
    }
}

// Used only after a refused 2040, when the centre has nothing to reverse.
void ResidentSubmission::dropMark()
{
    dropSchemeMark(m_db, residentBook(), ChargeBillNo);
}

// May be called again after a failure: m_registered stays true and accepted steps are remembered.
// If 2005 and 2010 were accepted and 2003 was refused, the next call sends only 2003. Without a
// registered visit, which includes a second call after success, it returns false and tells
// nothing.
bool ResidentSubmission::reverse()
{
    if (!m_registered)
        return false;
    // Needed because stepAccepted clears the settlement number once 2005 is accepted. Without this
    // test the empty number would look like one that was never taken, and the centre would be
    // asked for it again.
    const bool withdrawn = m_reversed.contains(QStringLiteral("2005"));
    // A settlement sent whose number was never taken is reversed by the number the centre gives
    // for the visit; while the centre cannot be asked nothing is reversed and the row stays.
    if (m_settleSent && !withdrawn && m_settleBusinessNo.trimmed().isEmpty()) {
        const std::optional<QString> found = standingSettlementIn(interfaces::CallHnBridge(
            m_ask, ResFnSettlement, {QStringLiteral("4006"), m_visit.idCardNo, m_visitRecordNo, QString()}));
        // No value means the centre's state could not be established. An empty number is a
        // different answer: no settlement stands, so 2005 is skipped and the visit's own steps go
        // ahead.
        if (!found) {
            m_ask.tell(QStringLiteral("错误"), QStringLiteral("番禺居民医保中心的结算情况未能核对,提交记录已保留,下次登录时将再次撤消!"),
                       Icon::Critical);
            return false;
        }
        m_settleBusinessNo = *found;
        if (!m_settleBusinessNo.isEmpty()) {
            // Saved before 2005 is sent, so a later login finds the number in the row if the
            // program ends in between.
            db::SaveScope keep(m_db);
            keep.exec(QStringLiteral("UPDATE SF_PYJMYB SET PJSYWH = :business WHERE PYWLSH = :bill AND CXZT00 IN ('0', '9')"),
                      {{QStringLiteral("business"), m_settleBusinessNo}, {QStringLiteral("bill"), QString::number(ChargeBillNo)}});
            keep.commit();
        }
    }
    // 2005 only for a settlement the centre holds; 2010 and 2003 are sent whatever each answers.
    // A step the centre accepted is recorded at once and never sent again, and the row goes only
    // when the centre accepted all.
    bool all = true;
    if (!withdrawn && !m_settleBusinessNo.trimmed().isEmpty()) {
        QStringList first{QStringLiteral("2005"), m_visitRecordNo};
        // The installation's parameter list decides how often the number is repeated after the two
        // fixed values: four names give 2005, the visit number and the settlement number twice.
        // The size is made signed before the subtraction, so a short list gives no repeats instead
        // of a huge count.
        const int more = int(interfaces::LoadHnBridgeParamNames(ResFnReverseSettle).names.size()) - 2;
        for (int i = 0; i < more; ++i)
            first << m_settleBusinessNo;
        all = reverseStep(QStringLiteral("2005"), ResFnReverseSettle, first);
    }
    // The call stands to the left of the &&, so it is made even when an earlier step failed; the
    // other way round a failed 2005 would suppress it.
    all = reverseStep(QStringLiteral("2010"), ResFnReverseVisit, {QStringLiteral("2010"), m_visitRecordNo, QString()}) && all;
    all = reverseStep(QStringLiteral("2003"), ResFnCancelVisit, {QStringLiteral("2003"), m_visitRecordNo, QString()}) && all;
    if (!all) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("撤消番禺居民医保提交未成功,提交记录已保留,请重新撤消!"), Icon::Critical);
        return false;
    }
    m_ask.tell(QStringLiteral("提示"), QStringLiteral("撤消提交成功！"));
    // The state is cleared before the local row is touched, because the centre has accepted the
    // reversal by now. An error in the save below is told but the result stays true; a row left
    // behind lists its accepted steps, and a later login does not send those again.
    m_registered = false;
    m_settlement.reset();
    try {
        forgetWithdrawnSettlement(m_db, residentBook(), QStringLiteral("BRID00 = :patient AND PYWLSH = :bill AND CXZT00 IN ('0', '9')"),
                                  {{QStringLiteral("patient"), m_patientId}, {QStringLiteral("bill"), QString::number(ChargeBillNo)}});
    } catch (const db::DbError& e) {
        m_ask.tell(QStringLiteral("错误!"), QStringLiteral("记录撤消番禺居民医保信息时发生错误:") + e.text(), Icon::Critical);
    }
    return true;
}

// True means the step is done: accepted now, accepted earlier, or shown as done by the centre.
// After a lost answer it returns false and the step is sent again next time, which is how a
// refusal as already done can arise.
bool ResidentSubmission::reverseStep(const QString& step, int position, const QStringList& values)
{
    if (m_reversed.contains(step))
        return true;
    const interfaces::BridgeReply reply = interfaces::CallHnBridge(m_ask, position, values);
    if (!reply.ok()) {
        if (!refusedAsRepeated(step, reply))
            return false;
        // Refused as done already: believed only where the centre's own book shows it, which it
        // offers for settlements alone.
        if (step != u"2005" || !centreShowsWithdrawn()) {
            m_ask.tell(QStringLiteral("错误"),
                       QStringLiteral("番禺居民医保中心答复单据%1(就医登记号%2)的撤消%3已做过:%4,未能核对,提交记录已保留,请与医保中心核对!")
                           .arg(QString::number(ChargeBillNo), m_visitRecordNo, step, reply.message),
                       Icon::Critical);
            return false;
        }
    }
    stepAccepted(step);
    return true;
}

// The accepted steps are stored as one text in order of acceptance, for example "2005,2010", which
// reverseLeft splits again.
void ResidentSubmission::stepAccepted(const QString& step)
{
    // Noted in memory before the save, so an error while saving does not make this object send the
    // step twice.
    m_reversed << step;
    // A settlement the centre holds reversed is no longer named by the row it may keep.
    const bool withdrawn = step == u"2005";
    // Cleared only now, since centreShowsWithdrawn needs the number to find its row in the
    // centre's answer.
    if (withdrawn)
        m_settleBusinessNo.clear();
    db::SaveScope keep(m_db);
    keep.exec(withdrawn ? QStringLiteral("UPDATE SF_PYJMYB SET CXYWC0 = :done, PJSYWH = NULL WHERE PYWLSH = :bill AND CXZT00 IN ('0', '9')")
                        : QStringLiteral("UPDATE SF_PYJMYB SET CXYWC0 = :done WHERE PYWLSH = :bill AND CXZT00 IN ('0', '9')"),
              {{QStringLiteral("done"), m_reversed.join(QLatin1Char(','))}, {QStringLiteral("bill"), QString::number(ChargeBillNo)}});
    keep.commit();
}

// Both conditions must hold in the same row: the settlement number is ours and JSBZ is "3". A
// query that fails counts as not shown, so the doubtful step stays open and the local row is kept.
bool ResidentSubmission::centreShowsWithdrawn()
{
    const interfaces::BridgeReply state = interfaces::CallHnBridge(
        m_ask, ResFnSettlement, {QStringLiteral("4006"), m_visit.idCardNo, m_visitRecordNo, QString()});
    if (!state.ok())
        return false;
    for (const interfaces::BridgeRow& row : state.rows)
        if (interfaces::bridgeFieldValue(row, QStringLiteral("JSYWH")).trimmed() == m_settleBusinessNo.trimmed() &&
            interfaces::bridgeFieldValue(row, QStringLiteral("JSBZ")).trimmed() == u"3")
            return true;
    return false;
}

bool ResidentSubmission::reverseLeft(qint64 billNo, qint64 patientId, const QString& visitRecordNo,
                                     const QString& settleBusinessNo, const QString& reversedSteps)
{
    ChargeBillNo = billNo;
    m_patientId = patientId;
    m_visitRecordNo = visitRecordNo;
    m_settleBusinessNo = settleBusinessNo;
    // Empty parts are skipped so that an empty column means no step done, not one step without a
    // name. From "2005,2010" two steps are restored and only 2003 is left to send.
    m_reversed = reversedSteps.split(QLatin1Char(','), Qt::SkipEmptyParts);
    m_registered = true;
    // What the workstation left may have been settled without its number taken.
    m_settleSent = true;
    // Calls reverse directly and not through cancel, so an error that reverse does not catch goes
    // on to the caller.
    return reverse();
}

bool ResidentSubmission::joinSettlement(db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 paymentDocNo,
                                        QString& message, QString& detail) const
{
    // Without a settlement the values passed are empty or zero, and the separate flag tells the
    // shared routine so. The members are left unchanged because the surrounding save may still
    // fail; charged is the step that ends the submission.
    const ResidentSettlement s = m_settlement.value_or(ResidentSettlement{});
    return joinSchemeSettlement(db, residentBook(), m_settlement.has_value(), m_patientId, settlementNo,
                                panyuJoinValues(ChargeBillNo, s.visitRecordNo, s.settleBusinessNo, fundDocNo, s.SBZFJE,
                                                paymentDocNo, s.selfPaid()),
                                message, detail);
}

// From here reverse refuses to run, so this object can no longer withdraw a settlement that
// belongs to a stored charge.
void ResidentSubmission::charged()
{
    m_settlement.reset();
    m_registered = false;
}

bool ResidentSubmission::standing()
{
    if (!m_registered)
        return false;
    // The stored bill decides, not the flag alone: a charge may have been saved without charged
    // being called, and reversing it then would withdraw a settlement in use.
    if (residentBillStored(m_db, ChargeBillNo))
        charged();
    return m_registered;
}

bool residentBillStored(db::Connection& db, qint64 billNo)
{
    return schemeBillStored(db, residentBook(), billNo);
}

void RecoverResidentSubmissions(Ask& ask, db::Connection& db, qint64 operatorId)
{
    const db::ResultSet left = db.query(
        QStringLiteral("SELECT BRID00, BRXM00, PYWLSH, PJZJLH, PJSYWH, CXZT00, CXYWC0 FROM SF_PYJMYB "
                       "WHERE SKR000 = :op AND JZDH00 = 0 AND CXZT00 IN ('0', '9') ORDER BY PYWLSH"),
        {{QStringLiteral("op"), operatorId}});
    if (left.empty())
        return;
    QStringList told;
    for (const db::Row& r : left) {
        const QString bill = r.str(u"PYWLSH");
        // A row can still look open although its bill was stored. Such a charge is complete and
        // must not be reversed, so it is passed over without a message.
        if (residentBillStored(db, bill.toLongLong()))
            continue;
        if (r.str(u"PJZJLH").trimmed().isEmpty()) {
            // 2040's visit number never came; 2003 cancels only by it, and no function finds it.
            askToCloseUnansweredMark(ask, db, residentBook(), bill,
                                     QStringLiteral("病人%1的单据%2已向番禺居民医保登记就医但未取得答复,就医登记号未知,无法取消该就医登记。\n"
                                                    "请与番禺居民医保中心核对:中心已登记的,请中心取消该就医登记。")
                                         .arg(r.str(u"BRXM00"), bill));
            continue;
        }
        // Asked only once a row really needs the centre, so a login without such rows does not
        // touch the bridge. On failure the row stays as it is and the next one is still tried.
        if (!interfaces::PrepareHnBridge(ask, db)) {
            told << QStringLiteral("病人%1的单据%2未能撤消(医保接口未能登录),提交记录已保留!").arg(r.str(u"BRXM00"), bill);
            continue;
        }
        // A new object for each row keeps the numbers and accepted steps of one bill out of the
        // reversal of the next.
        ResidentSubmission s(db, ask, ResidentVisitCopy{}, {operatorId, {}, 0, {}});
        const bool ok = s.reverseLeft(bill.toLongLong(), r.integer(u"BRID00"), r.str(u"PJZJLH"), r.str(u"PJSYWH"),
                                      r.str(u"CXYWC0"));
        // The three texts go into a single arg call, which replaces all places in one pass; a
        // percent sign in a patient's name is then not mistaken for a placeholder.
        told << (ok ? QStringLiteral("病人%1的单据%2(就医登记号%3)未完成收费,已撤消番禺居民医保提交。")
                    : QStringLiteral("病人%1的单据%2(就医登记号%3)未完成收费,撤消番禺居民医保提交未成功,提交记录已保留!"))
                      .arg(r.str(u"BRXM00"), bill, r.str(u"PJZJLH"));
    }
    if (!told.isEmpty())
        ask.tell(QStringLiteral("提示"), QStringLiteral("上次未完成的番禺居民医保收费:\n") + told.join(QLatin1Char('\n')));
}

} // namespace his::schemes
