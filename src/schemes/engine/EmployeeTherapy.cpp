/*
 * Takes an examination charge through the centre's calls in a fixed order (register, upload,
 * examine, settle) and undoes it when anything on the way fails. submit() drives the run. After
 * registration it keeps two records of what has to be undone: m_undo in memory, which reverse()
 * works from, and the journal row in the database, which is widened before the upload and
 * settlement calls go out. Reversal needs VisitRecordNo and SettleBusinessNo, so both are stored
 * as soon as a reply gives them. A run ends either through reversal or through charged(), which
 * forgets the legs without calling the centre.
 */
#include "EmployeeTherapy.h"

#include "EmployeeVisit.h"
#include "PanyuDesignatedOutpatient.h"
#include "PanyuQueries.h"

#include "charge/engine/FeeBill.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"


namespace his::schemes {

namespace {

// The three leg codes serve twice: as the entries kept in m_undo and the journal, and as the first
// value sent in the matching reversal call.
const QString LegReverseVisit = QStringLiteral("2010");
const QString LegReverseSettle = QStringLiteral("2005");
const QString LegCancelVisit = QStringLiteral("2003");

// Tells a field the centre returned empty from one it left out; value() alone is not relied on for
// that. Names match in either case.
bool replied(const interfaces::BridgeReply& reply, const QString& name)
{
    for (const interfaces::BridgeField& f : reply.values)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Starts from the employee policy, so whatever is not set here follows changes made there.
charge::FeeSchemePolicy employeeTherapyFeePolicy()
{
    charge::FeeSchemePolicy p = employeeFeePolicy();
    p.windowCaption = QStringLiteral("门诊病人费用登记(番禺门特)");
    p.submitCaption = QStringLiteral("提交番禺医保");
    p.pricesOnSelect = p.coloursByRatio = p.keepsAddress = true;
    p.countLabel = false;
    return p;
}

// Gives one entry per bill line, blank ones included, so that an entry's index is its grid row.
// With an item, a blank line and an item, submit() sends the numbers 0 and 2 with an empty row
// between them. Dropping the blanks would renumber the upload.
std::vector<TherapyLine> therapyLinesOf(const charge::FeeBill& bill)
{
    std::vector<TherapyLine> out;
    for (const charge::FeeLine& l : bill.lines()) {
        using C = charge::FeeColumns;
        if (l.hasItem() && !l.name.trimmed().isEmpty())
            out.push_back({l.name, l.insItemCode, l.invoiceItemCode, C::cellText(l, C::Price), C::cellText(l, C::Quantity),
                           C::cellText(l, C::Amount)});
        else
            out.emplace_back();
    }
    return out;
}

EmployeeTherapySubmission::EmployeeTherapySubmission(db::Connection& db, Ask& ask, EmployeeVisitCopy visit, session::Operator cashier)
    : m_db(db), m_ask(ask), m_visit(std::move(visit)), m_cashier(std::move(cashier))
{
}

std::optional<PanyuSettledSums> EmployeeTherapySubmission::sums() const
{
    return employeeSums(m_settlement);
}

// Writes the numbers as they stand now along with the legs, so VisitRecordNo and SettleBusinessNo
// must be up to date before the call.
void EmployeeTherapySubmission::journal(const QStringList& legs)
{
    writeSpecialJournal(m_db, m_journalId, VisitRecordNo, SettleBusinessNo, legs);
}

bool EmployeeTherapySubmission::send(int position, const QStringList& values, const std::vector<interfaces::BridgeRow>& rows)
{
    return interfaces::CallHnHisBridge(m_ask, position, values, rows).ok();
}

// Each step that fails after registration leaves through reverseAfterFailure(), which relies on
// m_undo naming just the legs accepted so far. A new step therefore has to widen the journal
// before its call and m_undo after it.
TherapyOutcome EmployeeTherapySubmission::submit(const TherapyInput& in)
{
    m_settlement.reset();
    m_undo.clear();
    m_firstReversal = true;
    m_patientId = in.patientId;

    // The bill number and the journal, committed before the centre hears of the visit.
    ChargeBillNo = m_db.nextValue(QStringLiteral("SQ_SF_BRJFB0_DJH000"));
    // The id returned here is the key for later journal updates and for deleting the row. The bill
    // number also goes into the submission row and is what standing() looks up.
    m_journalId = openSpecialJournal(m_db, QStringLiteral("YB"), in.patientId, in.patientName, QString::number(ChargeBillNo), false,
                                     m_cashier.id, in.today);

    // 2001: the examination visit, by the positions of the installation's parameter names.
    const QStringList visit{QStringLiteral("2001"), m_visit.idCardNo, in.registrationNo, QStringLiteral("22"), in.today, QString(),
                            QString(), QString(), QString(), m_visit.diseaseApprovalNo, m_visit.diseaseFlag, in.address, in.phone,
                            QString()};
    const interfaces::BridgeReply registered = interfaces::CallHnHisBridge(m_ask, EmpFnRegisterVisit, visit);
    // With registration refused m_undo is still empty, so standing() answers false and a later
    // reverse() sends nothing.
    if (!registered.ok()) {
        dropSpecialJournal(m_db, m_journalId);
        return TherapyOutcome::NotRegistered;
    }
    // A value the centre does not return leaves the window's earlier one.
    if (replied(registered, QStringLiteral("JZJLH")))
        VisitRecordNo = registered.value(QStringLiteral("JZJLH"));
    if (replied(registered, QStringLiteral("SFECFY")))
        SecondReturnFlag = registered.value(QStringLiteral("SFECFY"));
    if (replied(registered, QStringLiteral("SFZZZY")))
        ReferralFlag = registered.value(QStringLiteral("SFZZZY"));
    // A number left from an earlier run would make reverse() withdraw the wrong settlement. Blank
    // also has a meaning there: with 2005 open it makes reverse() ask the centre for the number.
    SettleBusinessNo.clear();
    m_undo = {LegCancelVisit};
    journal(m_undo);

    // Any flag other than exactly "0" needs the cashier's consent, an empty one included.
    const auto accepted = [&](const QString& flag, const QString& question) {
        return flag == u"0" || m_ask.yes(QStringLiteral("提示"), question);
    };
    // The second question is not asked once the first has been declined.
    if (!accepted(SecondReturnFlag, QStringLiteral("医保返回该病人为二次返院，确定继续操作吗？")) ||
        !accepted(ReferralFlag, QStringLiteral("医保返回该病人为转诊转院，确定继续操作吗？"))) {
        // Nothing has been uploaded yet, so 2003 alone is enough; a first reverse() would send
        // 2010 as well. Declined is returned even if the centre refuses the cancellation, and
        // openLegs() then still holds 2003.
        CancelVisitRegistration();
        return TherapyOutcome::Declined;
    }

    // 5002: one row per grid row, numbered by the grid.
    std::vector<interfaces::BridgeRow> rows;
    for (size_t r = 0; r < in.lines.size(); ++r) {
        const TherapyLine& l = in.lines[r];
        if (l.name.trimmed().isEmpty()) {
            rows.emplace_back();
            continue;
        }
        rows.push_back({{QStringLiteral("FYRQ"), in.today},        {QStringLiteral("XMXH"), QString::number(r)},
                        {QStringLiteral("XMBH"), l.insItemCode},    {QStringLiteral("XMMC"), l.name},
                        {QStringLiteral("FLDM"), l.invoiceItemCode}, {QStringLiteral("YPGG"), {}},
                        {QStringLiteral("YPJX"), {}},               {QStringLiteral("JG"), l.price},
                        {QStringLiteral("MCYL"), l.quantity},       {QStringLiteral("JE"), l.amount},
                        {QStringLiteral("YPLY"), {}}});
    }
    journal({LegReverseVisit, LegCancelVisit});
    // If the upload fails, m_undo holds 2003 alone. The first reversal still sends 2010 but
    // ignores a refusal of it, skips 2005 because there is no settlement number, and needs only
    // 2003 to be accepted.
    if (!send(EmpFnUploadItems, {QStringLiteral("5002"), interfaces::HnHisBridgeHospitalNo(), VisitRecordNo}, rows))
        return reverseAfterFailure();
    m_undo = {LegReverseVisit, LegCancelVisit};

    // 2006: the examination step.
    if (!send(EmpFnExamination, {QStringLiteral("2006"), VisitRecordNo, in.today, QStringLiteral("放化疗"), QString(), QString(), QString(),
                                 QStringLiteral("5"), QString(), QStringLiteral("0"), QString(), QString()}))
        return reverseAfterFailure();

    // 5001: the settlement. Until its answer is taken the journal counts it as made.
    journal({LegReverseVisit, LegReverseSettle, LegCancelVisit});
    const interfaces::BridgeReply reply =
        interfaces::CallHnHisBridge(m_ask, EmpFnSettleVisit, {QStringLiteral("5001"), VisitRecordNo, QStringLiteral("2")});
    if (!reply.ok())
        return reverseAfterFailure();
    // Set before the reply is read, so a settlement with unreadable amounts or no number is still
    // withdrawn.
    m_undo = {LegReverseVisit, LegReverseSettle, LegCancelVisit};

    EmployeeSettlement s;
    s.visitRecordNo = VisitRecordNo;
    const bool readable = takeEmployeeSettlement(reply, s);
    SettleBusinessNo = s.settleBusinessNo;
    // Stored before the checks below because record() reads it; a reversal that gets as far as
    // sending its legs clears it again.
    m_settlement = s;
    journal(m_undo); // the settlement's number, for a reversal at the next login

    if (!readable) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("医保返回的金额无法识别,系统操作终止！并撤消所提交的医保费用。"), Icon::Critical);
        return reverseAfterFailure();
    }
    // A settlement of nothing is reversed too: it would otherwise stand at the centre unrecorded.
    if (s.ZYZJE <= Money()) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("医保返回总金额为0,操作终止！具体情况请与系统管理员联系"), Icon::Critical);
        return reverseAfterFailure();
    }
    if (!schemeSameTotal(s.ZYZJE, in.windowTotal)) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("医保返回的总费用：") + s.ZYZJE.plainText() + QStringLiteral(" 与本次收费金额：") +
                                             in.windowTotalText +
                                             QStringLiteral(" 不一致，系统操作终止！并撤消所提交的医保费用。具体情况请与系统管理员联系"),
                   Icon::Critical);
        return reverseAfterFailure();
    }
    // Without its row the charge could not be joined to the settlement: it is reversed.
    if (!record(in))
        return reverseAfterFailure();
    return TherapyOutcome::Settled;
}

// Needs m_settlement to be set. Column list and bind names both come from the parameter names, so
// BRID00 yields column BRID00 and bind :BRID00. A name added below that employeeRowValues()
// already supplies would appear twice in the INSERT.
bool EmployeeTherapySubmission::record(const TherapyInput& in)
{
    db::Params values = employeeRowValues(*m_settlement, m_visit, in.doctorPermitNo);
    const std::pair<const char*, db::Value> more[] = {
        {"BRID00", in.patientId},       {"BRXM00", in.patientName},    {"JZDH00", 0},
        {"PYWLSH", QString::number(ChargeBillNo)}, {"TJRQ00", in.today}, {"TJSJ00", in.now},
        {"JZLB00", QStringLiteral("22")}, {"GMSFZH", m_visit.idCardNo}, {"SKR000", m_cashier.id},
        {"SKRXM0", m_cashier.name}};
    for (const auto& [name, value] : more)
        values.push_back({QString::fromLatin1(name), value});
    QStringList columns, binds;
    for (const auto& [name, value] : values) {
        columns << name;
        binds << QLatin1Char(':') + name;
    }
    // The centre has already settled at this point, so a database error is told and turned into
    // false, which makes submit() reverse the settlement.
    try {
        db::SaveScope save(m_db);
        save.exec(QStringLiteral("INSERT INTO SF_PYYBDJ (%1) VALUES (%2)").arg(columns.join(QLatin1Char(',')), binds.join(QLatin1Char(','))),
                  values);
        save.commit();
        return true;
    } catch (const db::DbError& e) {
        m_ask.tell(QStringLiteral("错误!"), QStringLiteral("记录提交番禺医保信息时发生错误:") + e.text(), Icon::Critical);
        return false;
    }
}

TherapyOutcome EmployeeTherapySubmission::reverseAfterFailure()
{
    return cancel() ? TherapyOutcome::Reversed : TherapyOutcome::Stranded;
}

bool EmployeeTherapySubmission::cancel()
{
    return reverseTellingErrors(m_ask, [this] { return reverse(); });
}

// False means either that no leg was open or that something is still open; openLegs() tells the
// two apart. Suppose the first pass has 2010 and 2003 accepted and 2005 refused: m_undo becomes
// {2005}, and the next call sends 2005 alone.
bool EmployeeTherapySubmission::reverse()
{
    if (m_undo.isEmpty())
        return false;
    // A settlement sent whose number was never taken is reversed by the number the centre gives.
    if (m_undo.contains(LegReverseSettle) && SettleBusinessNo.trimmed().isEmpty()) {
        // The last value is left blank because the settlement number is what is being looked for.
        const std::optional<QString> found = standingSettlementIn(interfaces::CallHnHisBridge(
            m_ask, EmpFnSettlementState, {QStringLiteral("4006"), m_visit.idCardNo, VisitRecordNo, QString()}));
        // No answer means it is unknown whether a settlement stands, so no leg is sent.
        // m_firstReversal is untouched, and the next attempt is still the full first pass.
        if (!found) {
            journal(m_undo);
            m_ask.tell(QStringLiteral("错误"), QStringLiteral("撤消番禺医保提交未成功,提交记录已保留,请重新撤消!"), Icon::Critical);
            return false;
        }
        // An empty number is a definite answer that no settlement stands, so 2005 is dropped and
        // the loop below skips it.
        if (found->isEmpty())
            m_undo.removeAll(LegReverseSettle);
        SettleBusinessNo = *found;
    }
    // Cleared before anything is sent, so a pass broken off by an error still counts as the first.
    // m_undo is replaced only after the loop and then still lists every leg that was needed.
    const bool all = m_firstReversal;
    m_firstReversal = false;
    // A settlement the centre was asked to reverse is no longer one to charge.
    m_settlement.reset();
    QStringList left;
    for (const QString& leg : {LegReverseVisit, LegReverseSettle, LegCancelVisit}) {
        const bool needed = m_undo.contains(leg);
        if (!needed && !all)
            continue;
        // No settlement was made or found: there is none to reverse.
        if (leg == LegReverseSettle && !needed && SettleBusinessNo.trimmed().isEmpty())
            continue;
        bool ok = false;
        if (leg == LegReverseVisit)
            ok = send(EmpFnReverseVisit, {leg, VisitRecordNo});
        else if (leg == LegReverseSettle)
            ok = send(EmpFnWithdraw, {leg, VisitRecordNo, SettleBusinessNo});
        else
            ok = send(EmpFnCancelVisit, {leg, VisitRecordNo});
        // Only legs the centre had accepted can stay open. A refusal of one sent merely because
        // this is the first pass is ignored.
        if (!ok && needed)
            left << leg;
    }
    m_undo = left;
    if (!left.isEmpty()) {
        journal(left);
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("撤消番禺医保提交未成功,提交记录已保留,请重新撤消!"), Icon::Critical);
        return false;
    }
    try {
        // Submission row and journal row go in one save, so neither is left without the other. The
        // '0' condition spares a row already joined to a settlement, and deleting nothing is fine
        // when record() never wrote a row.
        db::SaveScope save(m_db);
        save.exec(QStringLiteral("DELETE FROM SF_PYYBDJ WHERE BRID00 = :BRID00 AND PJZJLH = :PJZJLH AND PJSYWH = :PJSYWH AND CXZT00 = '0'"),
                  {{QStringLiteral("BRID00"), m_patientId},
                   {QStringLiteral("PJZJLH"), VisitRecordNo},
                   {QStringLiteral("PJSYWH"), SettleBusinessNo}});
        save.exec(QStringLiteral("DELETE FROM SF_YBMTBJ WHERE ID0000 = :id"), {{QStringLiteral("id"), m_journalId}});
        save.commit();
    } catch (const db::DbError& e) {
        m_ask.tell(QStringLiteral("错误!"), QStringLiteral("记录撤消番禺医保信息时发生错误:") + e.text(), Icon::Critical);
    }
    return true;
}

// Meant for a visit without uploaded items. Clearing m_firstReversal makes a later reverse() send
// only the 2003 that was refused, not all the legs.
bool EmployeeTherapySubmission::CancelVisitRegistration()
{
    m_firstReversal = false;
    m_settlement.reset();
    if (!send(EmpFnCancelVisit, {LegCancelVisit, VisitRecordNo})) {
        m_undo = {LegCancelVisit};
        journal(m_undo);
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("撤消番禺医保提交未成功,提交记录已保留,请重新撤消!"), Icon::Critical);
        return false;
    }
    m_undo.clear();
    dropSpecialJournal(m_db, m_journalId);
    return true;
}

// Works on the connection passed in, not on m_db, so the join belongs to the caller's save. The
// patient's part is the total less SBZFJE: 100.00 with 70.00 from the fund leaves 30.00.
bool EmployeeTherapySubmission::joinSettlement(db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 paymentDocNo,
                                               QString& message, QString& detail) const
{
    const EmployeeSettlement s = m_settlement.value_or(EmployeeSettlement{});
    return joinSchemeSettlement(db, employeeBook(), m_settlement.has_value(), m_patientId, settlementNo,
                                panyuJoinValues(ChargeBillNo, s.visitRecordNo, s.settleBusinessNo, fundDocNo, s.SBZFJE,
                                                paymentDocNo, s.selfPaid()),
                                message, detail);
}

// Call it only once the charge is stored, since it drops the legs and the journal that a reversal
// would need. A second call finds m_undo empty and does nothing.
void EmployeeTherapySubmission::charged()
{
    m_settlement.reset();
    if (m_undo.isEmpty())
        return;
    m_undo.clear();
    dropSpecialJournal(m_db, m_journalId);
}

// Not a pure query: when the bill turns out to be stored, it closes the run through charged() and
// answers false.
bool EmployeeTherapySubmission::standing()
{
    if (m_undo.isEmpty())
        return false;
    if (billStored(m_db, ChargeBillNo))
        charged();
    return !m_undo.isEmpty();
}

// Rows in state '1' are the ones reverse() leaves alone, as it deletes only those in state '0'.
db::ResultSet listEmployeeSettlements(db::Connection& db, const QDate& from, const QDate& to, const QString& visitNo)
{
    return listSchemeSettlements(db, QStringLiteral("SELECT A.* FROM SF_PYYBDJ A WHERE 1 = 1 AND A.CXZT00 IN ('1')"),
                                 QStringLiteral("A.PJZJLH"), from, to, visitNo);
}

// The bridge must be prepared before the call. The row has to carry GMSFZH, PJZJLH and PJSYWH;
// unlike the lookup in reverse(), the settlement number is known and sent.
std::optional<QStringList> askEmployeeSettlement(Ask& ask, db::Connection& db, const db::Row& settlement)
{
    if (!interfaces::PrepareHnHisBridge(ask, db))
        return std::nullopt;
    return settlementStateLines(
        ask, interfaces::CallHnHisBridge(ask, EmpFnSettlementState,
                                         {QStringLiteral("4006"), settlement.str(u"GMSFZH").trimmed(),
                                          settlement.str(u"PJZJLH").trimmed(), settlement.str(u"PJSYWH").trimmed()}));
}

} // namespace his::schemes
