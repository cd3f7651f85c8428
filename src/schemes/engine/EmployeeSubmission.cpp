/*
 * Sends one charge to the insurance centre and keeps track of what the centre settled until the
 * charge is stored or the settlement is withdrawn. submit commits a pending mark under a new bill
 * number before it calls the bridge; the reply then decides whether record, dropMark or
 * checkLostEmployeeSubmission deals with that mark. joinSettlement ties the settlement to the
 * stored charge, and standing tells whether one is still waiting for it.
 * RecoverEmployeeSubmissions takes up rows an operator left behind and checks or withdraws them.
 * The functions on FeeBill check and convert its lines for sending.
 */
#include "EmployeeSubmission.h"

#include "EmployeeTherapy.h"
#include "EmployeeVisit.h"
#include "SchemeSubmission.h"
#include "charge/engine/FeeBill.h"
#include "interfaces/engine/EmployeeBridge.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "session/EmployeeInsurance.h"

namespace his::schemes {

namespace {

const QString TwoClassesText = QStringLiteral("本次发送医保存在有两种或两种以上处方类别，医保不允许！请分开收费!");

// A source not listed here keeps the class of the line before, so it does not by itself split the
// charge into two classes. On the first line it gives an empty class.
QString rxClassOf(const QString& source, const QString& before)
{
    if (source == u"4")
        return QStringLiteral("1");
    if (source == u"0" || source == u"1")
        return QStringLiteral("3");
    if (source == u"2")
        return QStringLiteral("2");
    return before;
}

} // namespace

// An unknown doctor and a blank permit number both give "12345", so the result is not empty.
QString doctorPermitNo(db::Connection& db, qint64 doctorId)
{
    const QString no =
        db.queryValue(QStringLiteral("SELECT XKH000 FROM BM_YGBM00 WHERE YGBH00 = :doctor"), {{QStringLiteral("doctor"), doctorId}})
            .toString()
            .trimmed();
    return no.isEmpty() ? QStringLiteral("12345") : no;
}

// Reads the amounts through a table of member pointers and goes on after a bad one, so s is filled
// as far as the reply allows; an unreadable amount becomes zero and makes the result false. With a
// positive total, a part that does not fit within it also gives false. A total of zero or less
// passes here when all amounts are readable, so the caller has to test for it.
bool takeEmployeeSettlement(const interfaces::BridgeReply& reply, EmployeeSettlement& s)
{
    s.settleBusinessNo = reply.value(QStringLiteral("JSYWH"));
    bool readable = true;
    const std::pair<const char*, Money EmployeeSettlement::*> amounts[] = {
        {"ZYZJE", &EmployeeSettlement::ZYZJE},     {"SBZFJE", &EmployeeSettlement::SBZFJE},   {"ZDZFJE", &EmployeeSettlement::ZDZFJE},
        {"ZHZFJE", &EmployeeSettlement::ZHZFJE},   {"QFJE", &EmployeeSettlement::QFJE},       {"GRZFJE1", &EmployeeSettlement::GRZFJE1},
        {"GRZFJE2", &EmployeeSettlement::GRZFJE2}, {"GRZFJE3", &EmployeeSettlement::GRZFJE3}, {"CXZFJE", &EmployeeSettlement::CXZFJE},
        {"BCZFJE", &EmployeeSettlement::BCZFJE},   {"BCYLZF", &EmployeeSettlement::BCYLZF}};
    for (const auto& [name, member] : amounts) {
        const std::optional<Money> m = reply.amount(QString::fromLatin1(name));
        readable = readable && m.has_value();
        s.*member = m.value_or(Money());
    }
    // A settled total's parts are each within it (a zero total is refused on its own).
    return readable && (s.ZYZJE <= Money() ||
                        schemePartsWithin(s.ZYZJE, {s.SBZFJE, s.ZDZFJE, s.ZHZFJE, s.QFJE, s.GRZFJE1, s.GRZFJE2, s.GRZFJE3,
                                                    s.CXZFJE, s.BCZFJE, s.BCYLZF}));
}

// Without a settlement there are no sums at all, which keeps that case apart from a settlement of
// zero.
std::optional<PanyuSettledSums> employeeSums(const std::optional<EmployeeSettlement>& s)
{
    if (!s)
        return std::nullopt;
    return PanyuSettledSums{s->visitRecordNo, s->settleBusinessNo, s->ZYZJE, s->SBZFJE};
}

std::optional<PanyuSettledSums> EmployeeSubmission::sums() const
{
    return employeeSums(m_settlement);
}

EmployeeVisitCopy EmployeeVisitCopy::fromSession()
{
    const session::EmployeeInsurance& e = session::employeeInsurance();
    EmployeeVisitCopy c;
    c.idCardNo = e.gEmpInsIdCardNo;
    c.refNo = e.gEmpInsRefNo;
    c.personCategory = e.gEmpInsPersonCategory;
    c.diseaseCode = e.gEmpInsDiseaseCode;
    c.diseaseApprovalNo = e.gEmpInsDiseaseApprovalNo;
    c.diseaseFlag = e.gEmpInsDiseaseFlag;
    // An empty category in the session does not overwrite the value a new copy starts with.
    if (!e.gEmpInsMedicalCategory.isEmpty())
        c.medicalCategory = e.gEmpInsMedicalCategory;
    return c;
}

// All lines have to fall into one class. Sources "0" and "1" both give class 3 and pass together;
// a "2" after them gives class 2 and ends with nullopt. A blank source counts as "4", which is
// class 1. days receives the largest number of days, at least 1, so "3", blank and "7" give "7".
// It is written only on success; with no lines the class is empty and days is "1".
std::optional<QString> submissionRxClass(const std::vector<SubmissionLine>& lines, QString& days)
{
    QString chargeClass, lineClass;
    int most = 1;
    bool first = true;
    for (const SubmissionLine& l : lines) {
        const QString source = l.rxClassSource.trimmed().isEmpty() ? QStringLiteral("4") : l.rxClassSource.trimmed();
        const QString d = l.days.trimmed().isEmpty() ? QStringLiteral("1") : l.days.trimmed();
        lineClass = rxClassOf(source, lineClass);
        // A flag marks the first line because the class itself may be empty and could not tell
        // whether it has been set.
        if (first) {
            chargeClass = lineClass;
            first = false;
        } else if (lineClass != chargeClass) {
            return std::nullopt;
        }
        // toInt gives 0 for text that is not a number, so such a line leaves the maximum as it is.
        most = std::max(most, d.toInt());
    }
    days = QString::number(most);
    return chargeClass;
}

EmployeeSubmission::EmployeeSubmission(db::Connection& db, Ask& ask, EmployeeVisitCopy visit, session::Operator cashier)
    : m_db(db), m_ask(ask), m_visit(std::move(visit)), m_cashier(std::move(cashier))
{
}

// The order matters: mixed classes are refused while nothing has been written, then come the mark,
// the bridge call, the settlement in memory, its record and only then the judgement of the
// amounts. A settlement refused at the end thus already has the numbers that withdraw needs.
// Withdrawn means the centre confirmed taking it back, Stranded that withdraw got no such
// confirmation.
SubmitOutcome EmployeeSubmission::submit(const SubmissionInput& in)
{
    QString days;
    const std::optional<QString> rxClass = submissionRxClass(in.lines, days);
    if (!rxClass) {
        m_ask.tell(QStringLiteral("错误!"), TwoClassesText, Icon::Critical);
        return SubmitOutcome::TwoClasses;
    }
    m_patientId = in.patientId;
    // A settlement left from an earlier call must not survive a failure of this one, or sums and
    // standing would report it as the present charge's.
    m_settlement.reset();

    // The pending mark, committed before the centre hears of the bill.
    {
        db::SaveScope mark(m_db);
        ChargeBillNo = m_db.nextValue(QStringLiteral("SQ_SF_BRJFB0_DJH000"));
        // JZDH00 = 0, state '9' and the cashier's id are what RecoverEmployeeSubmissions searches
        // for. If the program ends during the bridge call, this row is the trace by which the bill
        // can still be checked.
        mark.exec(QStringLiteral("INSERT INTO SF_PYYBDJ (JZDH00, CXZT00, PYWLSH, BRID00, BRXM00, TJRQ00, TJSJ00, JZLB00, GMSFZH, "
                                 "SKR000, SKRXM0) VALUES (0, '9', :bill, :patient, :name, :day, :time, :category, :id, :op, :opName)"),
                  {{QStringLiteral("bill"), QString::number(ChargeBillNo)},
                   {QStringLiteral("patient"), in.patientId},
                   {QStringLiteral("name"), in.patientName},
                   {QStringLiteral("day"), in.today},
                   {QStringLiteral("time"), in.now},
                   {QStringLiteral("category"), m_visit.medicalCategory},
                   {QStringLiteral("id"), m_visit.idCardNo},
                   {QStringLiteral("op"), m_cashier.id},
                   {QStringLiteral("opName"), m_cashier.name}});
        mark.commit();
    }

    // The list is positional. Empty values, such as the one between the disease code and the
    // class, keep their place so that the later parameters do not move up.
    const QStringList params{QStringLiteral("2018"), QString::number(ChargeBillNo), m_visit.idCardNo, m_visit.medicalCategory,
                             in.today, m_visit.diseaseApprovalNo, in.today, m_visit.diseaseCode, QString(), *rxClass, days,
                             in.doctorPermitNo};
    std::vector<interfaces::BridgeRow> rows;
    for (size_t r = 0; r < in.lines.size(); ++r) {
        const SubmissionLine& l = in.lines[r];
        // XMXH numbers the lines from 0. Fields without a value are sent empty rather than left
        // out, so the rows all have the same columns.
        rows.push_back({{QStringLiteral("XMXH"), QString::number(r)}, {QStringLiteral("XMBH"), l.insItemCode},
                        {QStringLiteral("XMMC"), l.name},             {QStringLiteral("FLDM"), l.invoiceItemCode},
                        {QStringLiteral("YPGG"), {}},                 {QStringLiteral("YPJX"), {}},
                        {QStringLiteral("JG"), l.price},              {QStringLiteral("MCYL"), l.quantity},
                        {QStringLiteral("JE"), l.amount},             {QStringLiteral("BZ1"), {}},
                        {QStringLiteral("BZ2"), {}},                  {QStringLiteral("BZ3"), {}},
                        {QStringLiteral("YPLY"), {}},                 {QStringLiteral("SYCS"), {}},
                        {QStringLiteral("SYYL"), {}}});
    }
    const interfaces::BridgeReply reply = interfaces::CallHnHisBridge(m_ask, EmpFnSettle, params, rows);
    // This has to be tested before ok(), because a reply that is merely not ok counts below as a
    // refusal and drops the mark.
    if (reply.lost()) {
        // The centre may have settled: its state decides, and the mark stays until it is known.
        const LostSubmission found = checkLostEmployeeSubmission(m_ask, m_db, m_visit.idCardNo, ChargeBillNo);
        // After NothingSettled and Reversed the bill can be submitted again, so they show as a
        // warning. The other two states leave the mark standing and show as critical. The outcome
        // is BridgeFailed for each of them, as no settlement is left to charge against.
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("番禺医保中心未答复,") + lostSubmissionText(found, QString::number(ChargeBillNo)),
                   found.state == LostState::NothingSettled || found.state == LostState::Reversed ? Icon::Warning : Icon::Critical);
        return SubmitOutcome::BridgeFailed;
    }
    if (!reply.ok()) {
        // A refusal: the centre settled nothing.
        dropMark();
        return SubmitOutcome::BridgeFailed;
    }

    EmployeeSettlement s;
    s.visitRecordNo = reply.value(QStringLiteral("JZJLH"));
    const bool readable = takeEmployeeSettlement(reply, s);
    if (!readable) {
        // Only the numbers to withdraw it by are kept of a reply not believed.
        EmployeeSettlement numbers;
        numbers.visitRecordNo = s.visitRecordNo;
        numbers.settleBusinessNo = s.settleBusinessNo;
        s = numbers;
    }
    m_settlement = s;

    // The reply is taken: the submission row in its own short save, whatever follows.
    const bool recorded = record(in);
    if (!readable) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("医保返回的金额无法识别,系统操作终止！并撤消所提交的医保费用。"), Icon::Critical);
        return withdraw() ? SubmitOutcome::Withdrawn : SubmitOutcome::Stranded;
    }
    // Tested after readable, since an unreadable total has been replaced by zero and would
    // otherwise be reported as a zero total.
    if (s.ZYZJE <= Money()) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("医保返回总金额为0,操作终止！具体情况请与系统管理员联系"), Icon::Critical);
        return withdraw() ? SubmitOutcome::Withdrawn : SubmitOutcome::Stranded;
    }
    if (!schemeSameTotal(s.ZYZJE, in.windowTotal)) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("医保返回的总费用：") + s.ZYZJE.plainText() + QStringLiteral(" 与本次收费金额：") +
                                             in.windowTotal.plainText() +
                                             QStringLiteral(" 不一致，系统操作终止！并撤消所提交的医保费用。具体情况请与系统管理员联系"),
                   Icon::Critical);
        return withdraw() ? SubmitOutcome::Withdrawn : SubmitOutcome::Stranded;
    }
    // The amounts agree, but a settlement that could not be saved here is not left standing at the
    // centre. record has already told the cashier about the error.
    if (!recorded)
        return withdraw() ? SubmitOutcome::Withdrawn : SubmitOutcome::Stranded;
    return SubmitOutcome::Settled;
}

// The keys name the columns of the submission row. ZFJE00 is not read from the reply but computed
// by selfPaid(), and the doctor's permit number comes from the submission's input.
db::Params employeeRowValues(const EmployeeSettlement& s, const EmployeeVisitCopy& visit, const QString& doctorPermitNo)
{
    return {{QStringLiteral("PTZSPH"), visit.diseaseApprovalNo},
            {QStringLiteral("PBZDM0"), visit.diseaseCode},
            {QStringLiteral("PJZJLH"), s.visitRecordNo},
            {QStringLiteral("PJSYWH"), s.settleBusinessNo},
            {QStringLiteral("PZJE00"), s.ZYZJE},
            {QStringLiteral("SBZFJE"), s.SBZFJE},
            {QStringLiteral("ZFJE00"), s.selfPaid()},
            {QStringLiteral("PYSGH0"), doctorPermitNo},
            {QStringLiteral("ZDZFJE"), s.ZDZFJE},
            {QStringLiteral("ZHZFJE"), s.ZHZFJE},
            {QStringLiteral("QFJE"), s.QFJE},
            {QStringLiteral("GRZFJE1"), s.GRZFJE1},
            {QStringLiteral("GRZFJE2"), s.GRZFJE2},
            {QStringLiteral("GRZFJE3"), s.GRZFJE3},
            {QStringLiteral("CXZFJE"), s.CXZFJE},
            {QStringLiteral("BCZFJE"), s.BCZFJE},
            {QStringLiteral("BCYLZF"), s.BCYLZF},
            {QStringLiteral("JCXMLB"), visit.diseaseFlag},
            {QStringLiteral("ZGLB00"), visit.personCategory},
            {QStringLiteral("YBKH00"), visit.refNo}};
}

// A database error becomes a message and false instead of leaving submit, which can then still
// withdraw. m_settlement must be set before the call, as it is read without a test.
bool EmployeeSubmission::record(const SubmissionInput& in)
{
    try {
        recordSchemeSettlement(m_db, employeeBook(), ChargeBillNo, employeeRowValues(*m_settlement, m_visit, in.doctorPermitNo));
        return true;
    } catch (const db::DbError& e) {
        m_ask.tell(QStringLiteral("错误!"), QStringLiteral("记录提交番禺医保信息时发生错误:") + e.text(), Icon::Critical);
        return false;
    }
}

void EmployeeSubmission::dropMark()
{
    dropSchemeMark(m_db, employeeBook(), ChargeBillNo);
}

// The bridge's own parameter list decides the length: after "2005" and the visit record number,
// each remaining place takes the settlement number. Five names give three copies of it; two names
// or fewer give none, and the two leading values stay.
QStringList employeeWithdrawalParams(const QString& visitRecordNo, const QString& settleBusinessNo)
{
    QStringList params{QStringLiteral("2005"), visitRecordNo};
    const int more = int(interfaces::LoadHnHisBridgeParamNames(EmpFnWithdraw).names.size()) - 2;
    for (int i = 0; i < more; ++i)
        params << settleBusinessNo;
    return params;
}

// Asks the centre about the bill and reverses what it reports as settled, which is a row with JSBZ
// "2". Without a usable answer the state is Unknown and the mark is not touched. The mark is
// dropped only if each withdrawal succeeded or none was needed. With two settled rows and one
// failed withdrawal the result is ReversalFailed, and it names both visits.
LostSubmission checkLostEmployeeSubmission(Ask& ask, db::Connection& db, const QString& idCardNo, qint64 billNo)
{
    LostSubmission out;
    const QString bill = QString::number(billNo);
    const interfaces::BridgeReply state =
        interfaces::CallHnHisBridge(ask, EmpFnSettlementState, {QStringLiteral("4006"), idCardNo, QString(), bill});
    if (!state.ok()) {
        out.state = LostState::Unknown;
        return out;
    }
    bool all = true;
    for (const interfaces::BridgeRow& row : state.rows) {
        if (interfaces::bridgeFieldValue(row, QStringLiteral("JSBZ")).trimmed() != u"2")
            continue;
        const QString visit = interfaces::bridgeFieldValue(row, QStringLiteral("JZJLH")).trimmed();
        const QString business = interfaces::bridgeFieldValue(row, QStringLiteral("JSYWH")).trimmed();
        out.visitRecordNos << visit;
        // The centre's numbers go on the mark before the reversal is sent.
        db::SaveScope keep(db);
        // The state condition limits the update to a row that is still a mark. If the withdrawal
        // is cut off, the numbers can be read from this row afterwards.
        keep.exec(QStringLiteral("UPDATE SF_PYYBDJ SET PJZJLH = :visit, PJSYWH = :business WHERE PYWLSH = :bill AND CXZT00 = '9'"),
                  {{QStringLiteral("visit"), visit}, {QStringLiteral("business"), business}, {QStringLiteral("bill"), bill}});
        keep.commit();
        // The call stands left of the && so that it is made for each settled row. With all in
        // front, one failure would skip the withdrawals after it.
        all = interfaces::CallHnHisBridge(ask, EmpFnWithdraw, employeeWithdrawalParams(visit, business)).ok() && all;
    }
    if (!all) {
        out.state = LostState::ReversalFailed;
        return out;
    }
    dropSchemeMark(db, employeeBook(), billNo);
    out.state = out.visitRecordNos.isEmpty() ? LostState::NothingSettled : LostState::Reversed;
    return out;
}

// Several visits are joined by commas into one placeholder. Unknown leaves the switch for the text
// after it, so each path returns a message.
QString lostSubmissionText(const LostSubmission& found, const QString& bill)
{
    const QString visits = found.visitRecordNos.join(QLatin1Char(','));
    switch (found.state) {
    case LostState::NothingSettled:
        return QStringLiteral("经核对单据%1未在医保中心结算,可重新提交。").arg(bill);
    case LostState::Reversed:
        return QStringLiteral("经核对单据%1已在医保中心结算(就医登记号%2),已撤消该结算,请重新提交。").arg(bill, visits);
    case LostState::ReversalFailed:
        return QStringLiteral("经核对单据%1已在医保中心结算(就医登记号%2),撤消未成功,结算标记已保留,下次登录时将再次撤消!")
            .arg(bill, visits);
    case LostState::Unknown:
        break;
    }
    return QStringLiteral("单据%1是否已在医保中心结算未能核对,结算标记已保留,下次登录时将再次核对!").arg(bill);
}

// The result follows the centre's answer: a database error after a confirmed withdrawal is told,
// but the result is still true.
bool EmployeeSubmission::withdraw()
{
    if (!m_settlement)
        return false;
    const EmployeeSettlement& s = *m_settlement;
    const QStringList params = employeeWithdrawalParams(s.visitRecordNo, s.settleBusinessNo);
    const interfaces::BridgeReply reply = interfaces::CallHnHisBridge(m_ask, EmpFnWithdraw, params);
    // m_settlement stays in place on this path, so a further call can send the same numbers again.
    if (!reply.ok()) {
        m_ask.tell(QStringLiteral("错误"), QStringLiteral("撤消番禺医保提交未成功,提交记录已保留,请重新撤消!"), Icon::Critical);
        return false;
    }
    m_ask.tell(QStringLiteral("提示"), QStringLiteral("撤消提交成功！"));
    m_settlement.reset();
    try {
        forgetWithdrawnSettlement(m_db, employeeBook(),
                                  QStringLiteral("(BRID00 = :BRID00 AND PJZJLH = :PJZJLH AND PJSYWH = :PJSYWH AND CXZT00 = '0') "
                                                 "OR (PYWLSH = :bill AND CXZT00 = '9')"),
                                  {{QStringLiteral("BRID00"), m_patientId},
                                   {QStringLiteral("PJZJLH"), s.visitRecordNo},
                                   {QStringLiteral("PJSYWH"), s.settleBusinessNo},
                                   {QStringLiteral("bill"), QString::number(ChargeBillNo)}});
    } catch (const db::DbError& e) {
        m_ask.tell(QStringLiteral("错误!"), QStringLiteral("记录撤消番禺医保信息时发生错误:") + e.text(), Icon::Critical);
    }
    return true;
}

// The shared join is told by a flag whether there is a settlement at all. Without one, a default
// EmployeeSettlement supplies the values, so the empty optional is not read.
bool EmployeeSubmission::joinSettlement(db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 paymentDocNo,
                                        QString& message, QString& detail) const
{
    const EmployeeSettlement s = m_settlement.value_or(EmployeeSettlement{});
    return joinSchemeSettlement(db, employeeBook(), m_settlement.has_value(), m_patientId, settlementNo,
                                panyuJoinValues(ChargeBillNo, s.visitRecordNo, s.settleBusinessNo, fundDocNo, s.SBZFJE,
                                                paymentDocNo, s.selfPaid()),
                                message, detail);
}

// This is more than a query: if the bill turns out to be stored, the settlement belongs to that
// charge and is forgotten here, so a later withdraw returns false without calling the centre and
// sums gives nothing.
bool EmployeeSubmission::standing()
{
    if (!m_settlement)
        return false;
    if (billStored(m_db, ChargeBillNo))
        m_settlement.reset();
    return m_settlement.has_value();
}

bool billStored(db::Connection& db, qint64 billNo)
{
    return schemeBillStored(db, employeeBook(), billNo);
}

// Lines without an item are left out, so positions here may differ from those on the bill. A drug
// line with a document number takes its source from the prescription's category, at the cost of
// one query per such line. Other lines, and prescriptions without a category, count as "4". The
// days are "1" throughout.
std::vector<SubmissionLine> submissionLinesOf(db::Connection& db, const charge::FeeBill& bill)
{
    std::vector<SubmissionLine> out;
    for (const charge::FeeLine& l : bill.lines()) {
        if (!l.hasItem())
            continue;
        SubmissionLine s;
        s.name = l.name;
        s.insItemCode = l.insItemCode;
        s.invoiceItemCode = l.invoiceItemCode;
        s.price = charge::FeeColumns::cellText(l, charge::FeeColumns::Price);
        s.quantity = charge::FeeColumns::cellText(l, charge::FeeColumns::Quantity);
        s.amount = charge::FeeColumns::cellText(l, charge::FeeColumns::Amount);
        s.rxClassSource = QStringLiteral("4");
        s.days = QStringLiteral("1");
        if (l.rowKind == charge::RowKindRx && !l.docNo.trimmed().isEmpty()) {
            const QString category = db.queryValue(QStringLiteral("SELECT YPDLBH FROM YF_MZCF00 WHERE CFLSH0 = :no"),
                                                   {{QStringLiteral("no"), l.docNo.trimmed()}})
                                         .toString()
                                         .trimmed();
            s.rxClassSource = category.isEmpty() ? QStringLiteral("4") : category;
        }
        out.push_back(s);
    }
    return out;
}

std::optional<LineRefusal> checkSubmissionLines(charge::FeeBill& bill, bool doctorOptional)
{
    for (int i = 0; i < bill.lineCount(); ++i) {
        charge::FeeLine& l = bill.line(i);
        if (!l.hasItem())
            continue;
        if (l.execDeptName.trimmed().isEmpty())
            return LineRefusal{i, charge::FeeColumns::Dept, QStringLiteral("请在第%1行输入科室名称！").arg(i + 1)};
        if (l.doctorName.trimmed().isEmpty()) {
            if (doctorOptional)
                l.doctorId = QStringLiteral("0");
            else if (l.docNo.trimmed().isEmpty())
                return LineRefusal{i, charge::FeeColumns::Doctor, QStringLiteral("请在第%1行输入医生名称！").arg(i + 1)};
        }
    }
    return std::nullopt;
}

// Tells whether the view still holds uncharged orders for this patient and registration that the
// bill does not carry. Each order number adds a condition with its own parameter, so two of them
// give YJDJH0 <> :o1 AND YJDJH0 <> :o2. Blank numbers are skipped before the counter moves, which
// keeps names and values in step.
bool pendingOrdersWaiting(db::Connection& db, qint64 patientId, const QString& registrationNo, const charge::FeeBill& bill)
{
    // The orders already on the bill are bound one by one, never pasted into the statement.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM VW_SF_YJYW00 WHERE CXDJH0 IS NULL AND COALESCE(SFDJH0, 0) = 0 AND XMZT00 = '1' "
                                 "AND BRID00 = :patient AND GHH000 = :reg");
    db::Params params{{QStringLiteral("patient"), patientId}, {QStringLiteral("reg"), registrationNo.trimmed()}};
    int n = 0;
    for (const QString& order : bill.orderNumbers()) {
        if (order.trimmed().isEmpty())
            continue;
        const QString name = QStringLiteral("o%1").arg(++n);
        sql += QStringLiteral(" AND YJDJH0 <> :") + name;
        params.push_back({name, order.trimmed().toLongLong()});
    }
    return db.queryValue(sql, params).toInt() > 0;
}

// Drugs and other items have their names in different tables and their mappings under different
// SFYP00 letters, so rowKind selects the statement. An item is listed when the mapping row found
// for it has a blank code. One query runs per line, and an item standing on two lines can be
// listed twice.
QStringList itemsWithoutInsuranceCode(db::Connection& db, const charge::FeeBill& bill, const QString& schemeFeeClassName)
{
    QStringList missing;
    for (const charge::FeeLine& l : bill.lines()) {
        if (!l.hasItem())
            continue;
        const bool drug = l.rowKind == charge::RowKindRx;
        const db::ResultSet rows = db.query(
            drug ? QStringLiteral("SELECT NULLIF(TRIM(a.YBXMBH), '') AS YBXMBH, b.YPMC00 AS MC FROM BM_YBSFDY a, BM_YD0000 b, BM_BRFBB0 c "
                                  "WHERE a.SFXMID = b.YPNM00 AND a.FBBH00 = c.FBBH00 AND a.SFYP00 = 'Y' AND c.FBMC00 = :scheme "
                                  "AND b.YPNM00 = :item LIMIT 1")
                 : QStringLiteral("SELECT NULLIF(TRIM(a.YBXMBH), '') AS YBXMBH, b.XMMC00 AS MC FROM BM_YBSFDY a, BM_YYSFXM b, BM_BRFBB0 c "
                                  "WHERE a.SFXMID = b.SFXMID AND a.FBBH00 = c.FBBH00 AND a.SFYP00 = 'N' AND c.FBMC00 = :scheme "
                                  "AND b.SFXMID = :item LIMIT 1"),
            {{QStringLiteral("scheme"), schemeFeeClassName}, {QStringLiteral("item"), l.itemId.trimmed().toLongLong()}});
        if (!rows.empty() && rows.first().str(u"YBXMBH").isEmpty())
            missing << rows.first().str(u"MC");
    }
    return missing;
}

// Goes through the operator's rows that were not joined to a charge. Rows in state '9' have no
// reply taken and are checked at the centre; rows in state '0' hold a recorded settlement, which
// is withdrawn unless its charge was stored after all. If the bridge cannot be prepared, the row
// stays as it is and can be taken up by a later run. The messages are gathered and shown together
// at the end.
void RecoverEmployeeSubmissions(Ask& ask, db::Connection& db, qint64 operatorId)
{
    // The IS NOT NULL in the subquery is needed: a single null in a NOT IN list keeps the
    // condition from being true, and no row would be found.
    const db::ResultSet left = db.query(
        QStringLiteral("SELECT BRID00, BRXM00, PYWLSH, PJZJLH, PJSYWH, GMSFZH, CXZT00 FROM SF_PYYBDJ "
                       "WHERE SKR000 = :op AND JZDH00 = 0 AND CXZT00 IN ('0', '9') "
                       "AND PYWLSH NOT IN (SELECT PYWLSH FROM SF_YBMTBJ WHERE PYWLSH IS NOT NULL) ORDER BY PYWLSH"),
        {{QStringLiteral("op"), operatorId}});
    if (left.empty())
        return;
    QStringList told;
    for (const db::Row& r : left) {
        const QString bill = r.str(u"PYWLSH");
        if (r.str(u"CXZT00") == u"9") {
            // The reply was never taken: the centre is asked what it holds under the bill.
            const QString lead = QStringLiteral("病人%1的单据已提交番禺医保但未取得答复,").arg(r.str(u"BRXM00"));
            if (!interfaces::PrepareHnHisBridge(ask, db)) {
                told << lead + lostSubmissionText({LostState::Unknown, {}}, bill);
                continue;
            }
            told << lead + lostSubmissionText(checkLostEmployeeSubmission(ask, db, r.str(u"GMSFZH").trimmed(), bill.toLongLong()), bill);
            continue;
        }
        // The charge exists, so its settlement has to stand and there is nothing to tell.
        if (billStored(db, bill.toLongLong()))
            continue;
        if (!interfaces::PrepareHnHisBridge(ask, db)) {
            told << QStringLiteral("病人%1的单据%2未能撤消(医保接口未能登录),提交记录已保留!").arg(r.str(u"BRXM00"), bill);
            continue;
        }
        // A withdrawal needs the bill number, the patient and the centre's two numbers, all taken
        // from the row. The visit data can stay empty because nothing new is submitted.
        EmployeeVisitCopy none;
        EmployeeSubmission s(db, ask, none, {operatorId, {}, 0, {}});
        s.ChargeBillNo = bill.toLongLong();
        const bool ok = [&] {
            EmployeeSettlement settled;
            settled.visitRecordNo = r.str(u"PJZJLH");
            settled.settleBusinessNo = r.str(u"PJSYWH");
            return s.withdrawLeft(settled, r.integer(u"BRID00"));
        }();
        told << (ok ? QStringLiteral("病人%1的单据%2(就医登记号%3)未完成收费,已撤消番禺医保提交。")
                    : QStringLiteral("病人%1的单据%2(就医登记号%3)未完成收费,撤消番禺医保提交未成功,提交记录已保留!"))
                      .arg(r.str(u"BRXM00"), bill, r.str(u"PJZJLH"));
    }
    // No message appears when each row found already had its charge stored.
    if (!told.isEmpty())
        ask.tell(QStringLiteral("提示"), QStringLiteral("上次未完成的番禺医保收费:\n") + told.join(QLatin1Char('\n')));
}

} // namespace his::schemes
