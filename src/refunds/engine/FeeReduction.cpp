/*
 * Loads one patient's unsettled fee lines and reduces them, either line by line or by one amount
 * on the total. LoadPatientFees finds the patient and reload fills m_lines with the two sums,
 * m_reducible and m_selfPay, that the start methods test. Each way then runs in steps: a start
 * method builds a setup from the current lines, the typed entry is checked against that setup, and
 * a stored procedure writes the reduction inside a save. The setup holds copies of the sums, so it
 * should be built from freshly loaded lines.
 */
#include "FeeReduction.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/core/TypedAmount.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "session/Parameter.h"

#include <QDateTime>

namespace his::refunds {

namespace {

// Shared by the per-line and the by-total amount checks.
const QString InvalidReductionText = QStringLiteral("您所输入的减免金额不是有效的数值,请重新输入!");

// The line procedures' inputs shared by the per-line and the by-total runs.
void setReductionInputs(db::StoredProc& p, const session::Operator& op, qint64 lineId, Money amount, const ReductionApprover& approver,
                        const QString& reason, const QString& day, const QString& flag)
{
    p.set(S("AD_CZY000"), op.id);
    p.set(S("AS_CZYXM0"), op.name);
    p.set(S("AD_CZYKS0"), op.departmentId);
    p.set(S("AD_MXID00"), lineId);
    p.set(S("AD_JMJE00"), amount);
    p.set(S("AS_JMSHR0"), approver.name.trimmed());
    p.set(S("AD_PZRID0"), approver.id);
    p.set(S("AS_JMYY00"), reason.trimmed());
    p.set(S("AS_JMRQ00"), day);
    // "1" or "2". The per-line run derives it from the mode, the by-total run from the button that
    // was pressed.
    p.set(S("AS_CZBZ00"), flag);
}

} // namespace

FeeReduction::FeeReduction(db::Connection& db, Ask& ask, session::Operator op) : m_db(db), m_ask(ask), m_op(std::move(op)) {}

// Any text other than 优惠 falls back to 减免, so m_mode holds one of these two words after the call.
// It goes into the captions and serves as the default reason.
void FeeReduction::SetMode(const QString& mode) { m_mode = mode == u"优惠" ? mode : S("减免"); }

QString FeeReduction::caption() const { return S("病人费用") + m_mode + S("处理"); }
QString FeeReduction::lineButton() const { return S("分项目") + m_mode + S("(&O)"); }
QString FeeReduction::totalButton() const { return S("按总金额") + m_mode + S("(&T)"); }

bool FeeReduction::totalButtonShown() const
{
    // While reducing, the parameter is not asked; otherwise the button needs it set to "Y".
    return reducing() || session::parameterValue(S("SF_FYYFNFAZEYF"), S("N")).trimmed() == u"Y";
}

bool FeeReduction::LoadPatientFees(const QString& cardNo, const QString& registrationNo)
{
    const QString card = cardNo.trimmed();
    const QString reg = registrationNo.trimmed();
    if (card.isEmpty() && reg.isEmpty()) {
        m_ask.tell(S("提示"), S("请输入病人的就诊卡号或病人挂号号!"));
        return false;
    }
    QString sql = S("SELECT p.*, y.YBMC00 FROM BM_BRXXB0 p JOIN IC_YBBRLB y ON y.YBLB00 = p.YBLB00 AND y.FBBH00 = p.FBBH00 WHERE 1 = 1");
    db::Params params;
    // The card takes precedence: when both are given, the registration number is ignored.
    if (!card.isEmpty()) {
        sql += S(" AND p.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");
        params.push_back({S("card"), card});
    } else {
        sql += S(" AND p.BRID00 IN (SELECT BRID00 FROM SF_BRXXB0 WHERE GHH000 = :reg)");
        params.push_back({S("reg"), reg});
    }
    // Patients with FBBH00 3 are left out while reducing, which is why the message below also
    // mentions insured patients. A null FBBH00 counts as 0 and stays in.
    if (reducing())
        sql += S(" AND COALESCE(p.FBBH00, 0) <> 3");
    const db::ResultSet rows = m_db.query(sql + S(" ORDER BY p.BRID00"), params);
    // Cleared before the result is looked at, so a failed lookup cannot leave the previous
    // patient's lines and sums on display.
    m_lines.clear();
    m_reducible = m_selfPay = Money();
    if (rows.empty()) {
        m_patient = db::Row();
        m_patientId = 0;
        m_ask.tell(S("提示"), reducing() ? S("查找不到该病人的信息或该病人的为医保病人,请重新输入条件查询!")
                                        : S("查找不到该病人的信息,请重新输入条件查询!"));
        return false;
    }
    m_patient = rows.first();
    m_patientId = m_patient.integer(u"BRID00");
    reload();
    // The patient was found and stays loaded although the result is false; only the lines are
    // missing.
    if (m_lines.empty()) {
        m_ask.tell(S("提示"), S("该病人没有可以免收的费用!"));
        return false;
    }
    return true;
}

// Rebuilds the lines and both sums from the database for m_patientId; id 0 leaves them empty. The
// sums start from zero each time, so repeated calls do not add up.
void FeeReduction::reload()
{
    m_lines.clear();
    m_reducible = m_selfPay = Money();
    if (m_patientId == 0)
        return;
    const db::ResultSet rows = m_db.query(S("SELECT m.*, b.MZH000, b.CZYXM0 FROM SF_BRFY00 b JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 "
                                            "WHERE b.BRID00 = :brid AND b.JZDH00 = 0 AND m.CXBZ00 = 'Z' ORDER BY m.DJH000, m.MXID00"),
                                          {{S("brid"), m_patientId}});
    m_lines.assign(rows.begin(), rows.end());
    for (const db::Row& r : m_lines) {
        // A line without a flag (blank or "0") adds its full amount, and a flagged one takes its
        // self-paid amount off. An unflagged line of 100.00 with 80.00 self-paid and a flagged one
        // with 30.00 self-paid give m_reducible 100 - 30 = 70.00 and m_selfPay 80 + 30 = 110.00.
        if (r.str(u"JMBZ00").trimmed().isEmpty() || r.str(u"JMBZ00").trimmed() == u"0")
            m_reducible += r.money(u"HJJE00");
        else
            m_reducible -= r.money(u"ZFJE00");
        m_selfPay += r.money(u"ZFJE00");
    }
}

std::optional<LineReductionSetup> FeeReduction::startLineReduction(int current, const std::vector<int>& selected)
{
    if (m_reducible <= Money()) {
        m_ask.tell(S("信息提示"), S("病人没有必要进行免收操作!"));
        return std::nullopt;
    }
    // No current line ends the call without a message, as does a current line that already carries
    // a reduction flag, tested below.
    if (current < 0 || current >= int(m_lines.size()))
        return std::nullopt;
    const db::Row& line = m_lines[size_t(current)];
    if (line.money(u"HJJE00") < Money()) {
        m_ask.tell(S("信息提示"), S("病人的金额为负的,没有必要进行免收操作!"));
        return std::nullopt;
    }
    const QString flag = line.str(u"JMBZ00").trimmed();
    if (!flag.isEmpty() && flag != u"0")
        return std::nullopt;
    LineReductionSetup s;
    s.kindFlag = reducing() ? S("1") : S("2");
    s.reason = m_mode;
    // This stays the current line even for a batch, and checkLineEntry takes the self-pay ratio
    // from it.
    s.feeLineId = line.integer(u"MXID00");
    s.selfPayLimit = m_selfPay;
    // With fewer than two rows selected the current line counts, whatever the selection holds.
    // From two on, totals and earlier reductions are summed over the selected rows.
    if (selected.size() < 2) {
        s.total = line.money(u"HJJE00");
        s.prior = line.money(u"JMJE00");
        s.itemName = line.str(u"XMMC00").trimmed();
    } else {
        for (int r : selected) {
            if (r < 0 || r >= int(m_lines.size()))
                continue;
            s.total += m_lines[size_t(r)].money(u"HJJE00");
            s.prior += m_lines[size_t(r)].money(u"JMJE00");
        }
        s.itemName = S("批量减免");
    }
    return s;
}

// The checks run from the cheapest to the one that needs a query and stop at the first failure.
// Nothing is written here; runLineReduction does that.
bool FeeReduction::checkLineEntry(const LineReductionSetup& setup, const QString& cardNo, const QString& amountText, ReductionHooks& hooks)
{
    if (!hooks.cardMatchesPatient(cardNo))
        return false;
    if (amountText.trimmed().isEmpty()) {
        m_ask.tell(S("提示"), S("请输入减免金额!"));
        return false;
    }
    const std::optional<Money> amount = typedAmount(amountText.trimmed());
    if (!amount) {
        m_ask.tell(S("提示"), InvalidReductionText);
        return false;
    }
    // One unit is the smallest positive amount, so this refuses zero and negative entries.
    if (*amount < Money::fromUnits(1)) {
        m_ask.tell(S("提示"), S("减免金额应为大于零的数值,请重新输入!"));
        return false;
    }
    // Earlier reductions count towards the limit. With a total of 100.00 and 30.00 already
    // reduced, 70.00 passes and 70.01 is refused.
    if (*amount + setup.prior > setup.total) {
        hooks.showForm(S("操作失败"), S("减免的累计金额不能大于原合计金额!"), S("历史累计的减免金额为:") + setup.prior.plainText());
        return false;
    }
    const db::ResultSet ratio = m_db.query(S("SELECT ZFBL00 FROM SF_FYMX00 WHERE MXID00 = :id"), {{S("id"), setup.feeLineId}});
    // A missing line or a null ratio counts as 1, so the whole amount is then taken as self-paid.
    const Money selfRatio = ratio.empty() || ratio.first().isNull(u"ZFBL00") ? Money::fromYuan(1) : ratio.first().money(u"ZFBL00");
    // Only the self-paid share of the amount is held against the patient's self-paid sum: 50.00 at
    // a ratio of 0.2 counts as 10.00.
    if (amount->timesRatio(selfRatio.units()) > setup.selfPayLimit) {
        m_ask.tell(S("提示"), S("减免金额超过可减免数值,请重新输入!"));
        return false;
    }
    if (setup.kindFlag != u"1" && setup.kindFlag != u"2") {
        m_ask.tell(S("信息提示"), S("非法操作,系统无法判断您所操作的类型!"));
        return false;
    }
    return true;
}

// The ratio is passed in ten-thousandths, hence percent times 100. For 80.00 at 25 percent that is
// 2500, which gives 20.00; the result is rounded to two decimals.
Money FeeReduction::ratioOf(Money total, int percent) { return total.timesRatio(qint64(percent) * 100).rounded(2); }

Money FeeReduction::lineReduction(Money lineTotal, const LineReductionEntry& entry)
{
    // By ratio the amount follows each line's own total: at 10 percent, lines of 40.00 and 100.00
    // get 4.00 and 10.00. A typed amount is passed on unchanged.
    return entry.byRatio ? ratioOf(lineTotal, entry.percent) : entry.amount;
}

// True only after the commit. An empty selection, a refusal and a database error all give false,
// and the first of these shows no message.
bool FeeReduction::runLineReduction(const std::vector<int>& selected, const LineReductionEntry& entry, ReductionHooks& hooks)
{
    bool saved = false;
    try {
        std::vector<db::Row> chosen;
        for (int r : selected)
            if (r >= 0 && r < int(m_lines.size()))
                chosen.push_back(m_lines[size_t(r)]);
        if (!chosen.empty()) {
            // One save for the batch: each line is checked by the procedure, and one refused
            // line leaves every line as it was.
            db::SaveScope save(m_db);
            QString message, detail;
            for (const db::Row& line : chosen) {
                db::StoredProc p(m_db, S("SP_SF_FYMX00_JM0000"));
                setReductionInputs(p, m_op, line.integer(u"MXID00"), lineReduction(line.money(u"HJJE00"), entry), entry.approver,
                                   entry.reason, entry.approvalDate, reducing() ? S("1") : S("2"));
                p.execProc();
                // The first refusal ends the loop, since the whole batch is going to be rolled
                // back and further calls would be wasted.
                if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
                    message = p.str(S("AS_YHMSG0"));
                    detail = p.str(S("AS_SYSMSG"));
                    break;
                }
            }
            if (message.isEmpty()) {
                save.commit();
                saved = true;
            } else {
                // Rolled back before the form is shown, so the save is not held open while the
                // user reads it.
                save.rollback();
                hooks.showForm(S("操作失败"), message, detail);
            }
        }
    } catch (const db::DbError& e) {
        hooks.showDbError(S("操作失败"), S("系统操作失败!"), e.text());
    }
    // Done whatever the outcome, so the lines and sums match the database again. It stands outside
    // the try, so an error here reaches the caller.
    reload();
    return saved;
}

std::optional<TotalReductionSetup> FeeReduction::startTotalReduction(int current, bool reductionButton, ReductionHooks& hooks)
{
    // A reduction on the total needs this charge item in the master data, under exactly this name
    // and with FLAG00 "1".
    if (m_db.query(S("SELECT SFXMID FROM BM_YYSFXM WHERE XMMC00 = '项目总额减免费' AND FLAG00 = '1'")).empty()) {
        hooks.showForm(S("收费项目不完整"),
                       S("系统查找不到收费项目名称为:<项目总额减免费>的收费项目,请与系统维护人员联系,添加该收费项目!"),
                       S("收费项目不完整,请与系统维护人员联系!"));
        return std::nullopt;
    }
    // Ten fen is 0.10 yuan; a smaller self-paid sum is not worth a reduction and is refused.
    if (m_selfPay < Money::fromFen(10)) {
        m_ask.tell(S("提示"), S("该病人没有可减少的项目!"));
        return std::nullopt;
    }
    TotalReductionSetup s;
    s.operationFlag = reductionButton ? S("1") : S("2");
    s.available = m_selfPay;
    // Without a current line the id keeps its default; confirmTotalReduction refuses any id below
    // 1.
    if (current >= 0 && current < int(m_lines.size()))
        s.feeLineId = m_lines[size_t(current)].integer(u"MXID00");
    return s;
}

bool FeeReduction::confirmTotalReduction(const TotalReductionSetup& setup, const QString& cardNo, const QString& amountText,
                                         const QString& reason, const QDateTime& approvalTime, ReductionHooks& hooks)
{
    if (!hooks.cardMatchesPatient(cardNo))
        return false;
    if (setup.feeLineId < 1) {
        m_ask.tell(S("提示"), S("非法操作,系统无法得到要减免的费用对应的信息,请稍候再试!"));
        return false;
    }
    const std::optional<Money> amount = typedAmount(amountText.trimmed());
    if (!amount) {
        m_ask.tell(S("提示"), InvalidReductionText);
        return false;
    }
    // An amount equal to the available sum passes, so the whole self-paid sum can be reduced.
    if (*amount > setup.available) {
        m_ask.tell(S("提示"), S("您所输入的减免金额不能大于可减免的总额,请重新输入!"));
        return false;
    }
    // Only a time already past raises the question, because it would change earlier reports. The
    // preset answer is no.
    if (his::clock().now() > approvalTime &&
        !m_ask.yes(S("确认"), S("您所输入的批准时间(既执行时间)比当前时间早,这将影响以前的报表,是否继续吗?"), Answer::No))
        return false;
    // Asked last, once the entry has passed the checks above. No approver ends the call without a
    // message, before any save is opened.
    const std::optional<ReductionApprover> approver = hooks.approver();
    if (!approver)
        return false;
    try {
        db::SaveScope save(m_db);
        db::StoredProc p(m_db, S("SP_SF_FYXX00_XMZJE0"));
        setReductionInputs(p, m_op, setup.feeLineId, *amount, *approver, reason, approvalTime.toString(S("yyyyMMdd")),
                           setup.operationFlag);
        // The available sum goes along as it stood when the setup was built, not as it is now.
        p.set(S("ad_KJMJE0"), setup.available);
        p.execProc();
        if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            save.rollback();
            hooks.showForm(S("操作失败"), p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG")));
            return false;
        }
        // Unlike runLineReduction, this does not reload, so m_lines and the sums still show the
        // state before the save.
        save.commit();
    } catch (const db::DbError& e) {
        hooks.showDbError(S("操作失败"), S("系统操作失败!"), e.text());
        return false;
    }
    return true;
}

} // namespace his::refunds
