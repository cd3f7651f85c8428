#include "ChargeSave.h"

#include "interfaces/engine/WalletPayment.h"
#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/engine/InsuranceSendMark.h"

#include "ChargeGlobals.h"
#include "FeeDocumentRules.h"
#include "common/Lookups.h"
#include "common/MoneyConversions.h"
#include "invoice/engine/EBillService.h"
#include "invoice/engine/InvoicingSystem.h"
#include "common/SharedRoutines.h"
#include "platform/core/Ask.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

#include <QDateTime>
#include <algorithm>

namespace his::charge {

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

const QString ChargeMode = S("收费登记");
const QString SpecialPatientMode = S("特约病人费用登记");
const QString FailedCaption = S("操作失败");
const Money Epsilon = Money::fromUnits(1); // the 0.00001 of the account tests, in money units

QString listOf(const std::array<QString, MaxLines>& numbers)
{
    QString list = S("0");
    for (const QString& n : numbers)
        if (!n.trimmed().isEmpty() && n.trimmed() != u"0")
            list += S(" , ") + n.trimmed();
    return list;
}

QStringList entriesOf(const std::array<QString, MaxLines>& numbers)
{
    QStringList out;
    for (const QString& n : numbers)
        if (!n.trimmed().isEmpty() && n.trimmed() != u"0")
            out << n.trimmed();
    return out;
}

qint64 idOf(const QString& text) { return text.trimmed().toLongLong(); }

// "-12.5" as the general format with at most two decimals writes it.
QString generalText(Money m)
{
    QString t = m.rounded(2).toString(2);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

} // namespace

// One procedure call of the save: its messages are kept; false when it refused.
class ProcRun {
public:
    ProcRun(db::Connection& db, const char* name) : proc(db, QString::fromUtf8(name)) {}
    ProcRun& set(const char* name, const db::Value& v)
    {
        proc.set(QString::fromUtf8(name), v);
        return *this;
    }
    db::StoredProc proc;
};

ChargeSave::ChargeSave(FeeEntry& entry, ChargeForm& form, Ask& ask, ChargeDesk& desk)
    : m_entry(entry), m_form(form), m_ask(ask), m_desk(desk)
{
}

bool ChargeSave::question(const QString& text, const QString& caption, bool noByDefault)
{
    return m_ask.message(caption, text, Icon::Question, Buttons::YesNo, noByDefault ? Answer::No : Answer::Yes)
           == Answer::Yes;
}

void ChargeSave::tell(const QString& text, const QString& caption)
{
    m_ask.message(caption, text, Icon::Question, Buttons::Ok, Answer::Ok);
}

bool ChargeSave::letteredSite() const { return session::gSiteHospitalId >= u"A"; }

bool ChargeSave::insuredVisit() const { return m_entry.visit().insured(); }

Money ChargeSave::loadRefundableDeposit()
{
    RefundableDeposit = Money();
    if (m_entry.visit().AccountClassId != 0) {
        const db::ResultSet rows = m_entry.db().query(S("SELECT TYJE01 FROM VW_SF_BRZHXX WHERE BRID00 = :lvBRID00"),
                                                       {{S("lvBRID00"), m_entry.visit().PatientId}});
        if (!rows.empty())
            RefundableDeposit = rows.first().money(u"TYJE01");
    }
    return RefundableDeposit;
}

Money ChargeSave::adjustRefundableDeposit(bool add, qint64 patientId)
{
    const Money amount =
        Money::parse(session::parameterValue(S("SF_YBBRFYDJKYJE_PT"), S("0"))).value_or(Money());
    if (amount <= Money())
        return amount;
    db::Connection& db = m_entry.db();
    // Added in the database, so two desks adjusting the same account lose neither change.
    const db::Params byPatient{{S("lvBRID00"), patientId}};
    db.exec(S("UPDATE SF_BRZHXX SET TYJE00 = COALESCE(TYJE00, 0) + :delta WHERE BRID00 = :lvBRID00 AND JFLBID = 1"),
            {{S("delta"), add ? amount : Money() - amount}, {S("lvBRID00"), patientId}});
    const db::ResultSet rows = db.query(S("SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00 = :lvBRID00 AND JFLBID = 1"), byPatient);
    const Money now = rows.empty() ? (add ? amount : Money() - amount) : rows.first().money(u"TYJE00");
    BalanceAdjusted = true;
    return now;
}

PaymentRequest ChargeSave::paymentRequest(Money cashDue, qint64 paymentDocNo) const
{
    const FeeVisit& v = m_entry.visit();
    PaymentRequest r;
    r.patientId = v.PatientId;
    r.paymentDocNo = paymentDocNo;
    r.total = m_entry.bill().totals().amount;
    r.due = common::RoundMoneyIfSet(cashDue);
    r.account = m_entry.bill().totals().account;
    const QString depositPays = session::parameterValue(S("SF_XJJZSFSYYJJ"), S("N"));
    Money cash = cashDue, deposit;
    if (depositPays == u"Y" && m_form.accountBalance > Money()) {
        const Money due = common::RoundMoneyIfSet(cashDue);
        if (m_form.accountBalance > due) {
            deposit = due;
            cash = Money();
        } else {
            deposit = m_form.accountBalance;
            cash = due - m_form.accountBalance;
        }
    }
    if (cash > Money()) {
        PaymentRequest::Row row{S("现金"), S("人民币"), common::RoundMoneyIfSet(cash), 2};
        if (session::gParamSswutscl == u"Y") {
            row.amount = session::gRoundUpToJiao ? (cash + Money::fromUnits(490)).rounded(1) : cash.rounded(1);
            row.decimals = 1;
        }
        r.rows.push_back(row);
    }
    if (deposit > Money())
        r.rows.push_back({S("预交金"), S("人民币"), deposit, 2});
    r.depositMayPay = depositPays;
    const QChar mode = session::gParamMzsfFybxjjzyxqc.isEmpty() ? QChar() : session::gParamMzsfFybxjjzyxqc.at(0);
    if (v.AccountClassId == 0 && mode == u'Y' && v.FeeClassNo != 3)
        r.showCancel = true;
    if (v.AccountClassId == 0 && mode == u'G') {
        r.showCancel = true;
        r.cancelWidth = 80;
    }
    return r;
}

// Steps 6 to 13 of the confirm: the entries themselves.
bool ChargeSave::checkEntries(ChargeOutcome& out)
{
    const QString system = S("系统提示");
    if (m_form.patientName.trimmed().isEmpty()) {
        tell(S("病人的姓名为空,请先输入病人的姓名后再进行费用登记!"), system);
        out.focus = ChargeFocus::Name;
        return false;
    }
    if (m_form.sex.trimmed().isEmpty()) {
        tell(S("病人的性别为空,请先输入病人的性别后再进行费用登记!"), system);
        out.focus = ChargeFocus::Sex;
        return false;
    }
    if (m_form.accountClassName.isEmpty()) {
        tell(S("请先选择病人账户类别"), S("提示"));
        return false;
    }
    if (session::gParamTsbrfydj == u"Y" && m_form.recordNo.trimmed().isEmpty())
        m_form.recordNo = newTempRecordNo(m_entry.db());

    FeeBill& bill = m_entry.bill();
    bill.recalcTotals();
    const QString reductionItem = session::gParamTjZejmxmid.trimmed();
    for (int row = 0; row < bill.lineCount(); ++row) {
        FeeLine& l = bill.line(row);
        if (!l.hasItem())
            continue;
        const bool negative = l.quantity < Fixed4() || l.cash < Money() || l.account < Money() || l.other < Money();
        if (negative && !(l.itemId.trimmed() == reductionItem && !reductionItem.isEmpty())) {
            tell(S("金额出现负值，非法操作！请重新输入！"), S("非法操作"));
            out.focus = ChargeFocus::Grid, out.row = row, out.column = 5;
            return false;
        }
        if (l.execDeptName.trimmed().isEmpty()) {
            tell(S("请在第%1行输入科室名称！").arg(row + 1), S("输入不完整"));
            out.focus = ChargeFocus::Grid, out.row = row, out.column = 11;
            return false;
        }
        if (l.doctorName.trimmed().isEmpty()) {
            if (session::gFeeEntryDoctorOptional)
                l.doctorId = S("0");
            else if (l.docNo.trimmed().isEmpty()) {
                tell(S("请在第%1行输入医生名称！").arg(row + 1), S("输入不完整"));
                out.focus = ChargeFocus::Grid, out.row = row, out.column = 12;
                return false;
            }
        }
    }

    // The account part compared as a number: "0.00" is no account part.
    const int limit = int(session::gCreditDailyInvoiceLimit);
    if (limit > 0 && bill.totals().account > Money()) {
        const db::ResultSet rows = m_entry.db().query(
            S("SELECT a.JZJE00, b.PJZT00 FROM SF_JZB000 a, SF_PJSYQK b WHERE a.PJH000 = b.PJH000 AND b.PJZT00 = '0' "
              "AND a.JZJE00 > 0 AND b.SFDY00 = 'Y' AND a.BRID00 = :lvBRID00 AND b.DYRQ00 = :lvDYRQ00"),
            {{S("lvBRID00"), m_entry.visit().PatientId},
             {S("lvDYRQ00"), m_entry.db().serverNow().toString(S("yyyyMMdd"))}});
        if (rows.size() >= limit) {
            tell(S("该记帐病人当天已有打印%1张发票，系统限制不能再进行当天费用登记结算").arg(limit), S("提示"));
            return false;
        }
    }
    if (bill.totals().amount.isZero()) {
        m_ask.message(S("非法操作"), S("病人登记的总费用为零,请重新输入收费项目!"), Icon::None, Buttons::Ok);
        return false;
    }
    return true;
}

// Steps 15 to 19: whether the patient's account carries the bill.
bool ChargeSave::checkAccount()
{
    FeeVisit& v = m_entry.visit();
    const Totals& t = m_entry.bill().totals();
    loadRefundableDeposit();
    const Money available = m_form.walletBalance + (m_form.accountBalance - RefundableDeposit) + Epsilon;
    if (t.amount <= available || (m_form.mode == ChargeMode && v.AccountClassId == 0))
        return true;
    const qint64 accountClass =
        (m_form.mode == ChargeMode || m_form.mode == SpecialPatientMode) ? v.AccountClassId : v.ProxyAccountClassId;
    const db::ResultSet rows = m_entry.db().query(
        S("SELECT XJYE00, ZZYE00, YXQFJE, YBZHYE FROM SF_BRZHXX WHERE JFLBID = :lb AND BRID00 = :id"),
        {{S("lb"), accountClass}, {S("id"), v.PatientId}});
    if (!rows.empty()) {
        const db::Row& r = rows.first();
        m_form.accountBalance = r.money(u"XJYE00") + r.money(u"ZZYE00");
        m_form.arrearsAllowed = r.money(u"YXQFJE") + (session::gParamYbgrzhzwyxqfje == u"Y" ? r.money(u"YBZHYE") : Money());
        v.InsAccountBalance = (session::parameterValue(S("SF_MZBRFYDJSFSYYBZHYE"), S("N")) == u"Y"
                               && session::gParamYbgrzhzwyxqfje != u"Y")
                                  ? r.money(u"YBZHYE")
                                  : Money();
    }
    if (insuredVisit())
        return insuredAccountCarries();
    const Money arrears = session::gParamBjjesfbkkqfje == u"Y" ? Money() : m_form.arrearsAllowed;
    const Money d = m_form.walletBalance + m_form.accountBalance + arrears - t.cash - RefundableDeposit;
    if (d + Epsilon < Money()) {
        if (!question(S("病人账户金额不够,请补交预交金后再进行本操作!至少要交:") + generalText(-d) + S("\n\r")
                          + S("是否要先交足够的预交金后再进行本操作?"),
                      S("金额不足"), true))
            return false;
        if (!m_desk.takeDeposit(v.PatientId))
            return false;
    }
    return true;
}

// Step 18: an insured patient's account, counting what the insurer pays. The swipe and the
// registration with the insurer are kept in saves of their own; the deposit reserve is only
// released inside the charge's save.
bool ChargeSave::insuredAccountCarries()
{
    FeeVisit& v = m_entry.visit();
    const Totals& t = m_entry.bill().totals();
    InsuredState& st = *m_insured;
    InsuredCharge insured(m_entry, m_form, st, m_ask, m_desk);
    if (!insured.swipeCardAtSettlement())
        return false;
    Money preBalance, swipeBalance;
    const bool noOwnCard = v.PatientInsCardNo == v.PatientInsId || v.IsClassCPatient == u"Y" || v.RuralCoopFlag == u"1";
    if (st.PreSettledAmount != Money()) {
        preBalance = st.PreSettledAmount - t.amount;
    } else if (noOwnCard) {
        st.InsPrepaidAmount = Money();
        st.DepositCoverAmount = t.amount;
    } else if (session::gParamSfyjsgnzdqy == u"Y") {
        if (!insured.registerAndSwipeForAccount(swipeBalance))
            return false;
        st.InsPrepaidAmount = Money();
        RefundableDeposit = Money();
        m_form.arrearsAllowed = Money();
        v.InsAccountBalance = Money();
        st.DepositCoverAmount = m_form.checkupDiseaseCode.isEmpty() ? t.amount : t.cash;
    } else {
        if (!question(S("该医保病人尚未进行过预结算,本次医保支付的费用是否先从病人的预交金账户上扣除吗?"), S("确认")))
            return false;
        st.InsPrepaidAmount = Money();
        st.DepositCoverAmount = t.amount;
    }
    st.PublicPartAmount = session::gParamSfxybfsjmje == u"N" ? t.other : Money();
    st.ArrearsAllowance = session::gParamBjjesfbkkqfje == u"Y" ? Money() : m_form.arrearsAllowed;
    const Money reserve = refundableAfterRelease(v.PatientId);
    const Money covered = m_form.walletBalance + m_form.accountBalance + preBalance + st.PublicPartAmount
                          + st.ArrearsAllowance - st.DepositCoverAmount + swipeBalance + v.InsAccountBalance;
    if (covered - reserve + Epsilon >= Money())
        return true;
    const Money shortfall = covered - RefundableDeposit;
    const Money owed = shortfall < Money() ? Money() - shortfall : shortfall;
    const QString wallet =
        m_form.walletBalance > Money() ? S(",电子钱包余额:") + m_form.walletBalance.plainText() : QString();
    if (!question(S("病人账户金额不够(其中账户余额:") + m_form.accountBalance.toString(2) + wallet + S(",医保预支付:")
                      + st.InsPrepaidAmount.plainText() + S(")") + S("\n\r") + S("请补交预交金后再进行本操作!")
                      + S("至少要交:【") + owed.plainText() + S("元】") + S("\n\r") + S("是否要先交足够的预交金后再进行本操作?"),
                  S("金额不足"), true))
        return false;
    return m_desk.takeDeposit(v.PatientId);
}

// What AdjustRefundableDeposit("0") will leave refundable, without touching the account yet.
Money ChargeSave::refundableAfterRelease(qint64 patientId)
{
    m_releaseReserve = false;
    const Money amount = Money::parse(session::parameterValue(S("SF_YBBRFYDJKYJE_PT"), S("0"))).value_or(Money());
    if (amount <= Money())
        return amount;
    m_releaseReserve = true;
    const db::ResultSet rows = m_entry.db().query(S("SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00 = :lvBRID00 AND JFLBID = 1"),
                                                  {{S("lvBRID00"), patientId}});
    return (rows.empty() ? Money() : rows.first().money(u"TYJE00")) - amount;
}

// The settlement questions of an account bill, put before the save so
// that a No saves nothing. False when the operator declined; `asked` says whether it was put.
bool ChargeSave::settlementAsked(bool& asked)
{
    asked = false;
    const FeeVisit& v = m_entry.visit();
    if (v.AccountClassId == 0)
        return true;
    if (m_form.deptHospitalId == u"970391" && v.FeeClassNo == 11) {
        asked = true;
        return question(S("由于该病人是公费病人,系统将继续进行费用结算，是否继续?"), S("提示"));
    }
    const QString insId = v.PatientInsId.trimmed();
    if (insId.isEmpty() || insId == u"0")
        return true;
    const QString letters = session::parameterValue(S("SF_SFFYDJTZFYJS"), S("N")).toUpper();
    const bool code = !m_form.checkupDiseaseCode.trimmed().isEmpty() || !m_form.specialDiseaseCode.trimmed().isEmpty();
    const bool rural = v.RuralCoopFlag == u"1";
    const bool classC = v.IsClassCPatient == u"Y";
    bool ask = false;
    if (!rural && !classC)
        ask = true;
    else if (!rural)
        ask = code || letters.contains(u'M');
    else if (!classC)
        ask = code || letters.contains(u'Q');
    else
        ask = code || letters.contains(u'Q') || letters.contains(u'M');
    if (!ask)
        return true;
    asked = true;
    return question(S("病人费用登记成功! 由于该病人是医保持卡病人,系统将继续进行医保费用结算，是否继续?"), S("提示"));
}

ChargeOutcome ChargeSave::confirm()
{
    ChargeOutcome out;
    FeeVisit& v = m_entry.visit();
    BalanceAdjusted = false;

    InsuredCharge insured(m_entry, m_form, *m_insured, m_ask, m_desk);
    insured.prepareRequestValues();
    // Leftover send marks, and wallet money an earlier run took without booking, come first.
    if (!insured.pendingRecordsClear())
        return out;
    m_insured->PreSettleRequest = S("N");
    if (session::parameterValue(S("SF_YBBRFYDJKYJE_PT"), S("0")) != u"0" && !session::gInsSettleImmediately) {
        m_ask.message(session::appTitle(), S("系统参数:SF_YBBRFYDJKYJE_PT<>0时,SF_YBFYDJSFLJJS值不能为N"), Icon::None);
        return out;
    }
    if (!checkEntries(out) || !checkAccount())
        return out;
    out.okEnabled = false;

    db::Connection& db = m_entry.db();
    if (!m_form.registrationNo.trimmed().isEmpty()) {
        QString list = S("0");
        db::Params params{{S("brid"), v.PatientId}, {S("ghh"), m_form.registrationNo}};
        QStringList marks;
        int i = 0;
        for (const QString& n : entriesOf(m_entry.bill().orderNumbers())) {
            const QString name = S("o%1").arg(i++);
            marks << S(":") + name;
            params.push_back({name, idOf(n)});
        }
        const QString notIn = marks.isEmpty() ? QString() : S(" AND YJDJH0 NOT IN (%1)").arg(marks.join(S(", ")));
        const db::ResultSet rows = db.query(
            S("SELECT YJDJH0 FROM VW_SF_YJYW00 WHERE (CXDJH0 IS NULL OR CXDJH0 = 0) AND COALESCE(SFDJH0, 0) = 0 "
              "AND XMZT00 = '1' AND BRID00 = :brid AND GHH000 = :ghh") + notIn,
            params);
        if (!rows.empty()
            && question(S("该病人还有医技单未记账,是否先添加医技单后,再继续?"), S("还有未记账的医技单"))) {
            out.okEnabled = true;
            return out;
        }
    }
    if (session::parameterValue(S("SF_SFTSSCWJSGGF"), S("N")) == u"Y" && insuredVisit()) {
        const db::ResultSet rows = db.query(
            S("SELECT DISTINCT GHRQ00 FROM SF_BRXXB0 a WHERE BRID00 = :brid AND FBBH00 = 3 AND GHID00 <> :ghid AND "
              "(EXISTS (SELECT 1 FROM YJ_YW0000 b, BM_GHFXM0 c WHERE b.ZYGHID = a.GHID00 AND b.ZLXMID = c.ZLXMID "
              "AND c.LBBH00 = a.GHLB00 AND b.SFDJH0 = 0) OR EXISTS (SELECT 1 FROM YJ_YW0000 b, BM_GHXMDY c "
              "WHERE b.ZYGHID = a.GHID00 AND b.ZLXMID = c.ZLXMID AND c.LBBH00 = a.GHLB00 AND b.SFDJH0 = 0))"),
            {{S("brid"), v.PatientId}, {S("ghid"), v.RegistrationId}});
        QString dates;
        for (const db::Row& r : rows)
            dates += r.str(u"GHRQ00") + S("，");
        if (!dates.isEmpty())
            m_ask.message(S("提示"), S("该病人在") + dates + S("还有未结算挂号记录！"), Icon::Warning);
    }
    // The day's registration with the insurer before a cash bill, in its own short save.
    if (v.AccountClassId == 0 && !letteredSite()) {
        insured.chooseExchangeFolder();
        if ((insuredVisit() && !insured.swipeCardAtSettlement()) || !insured.registerBeforeCashBill()) {
            out.okEnabled = true;
            return out;
        }
    }
    invoice::EBillService bills(db, m_ask);
    invoice::gEBillServiceMode = bills.GetBillServiceMode();
    if (v.AccountClassId == 0) {
        if (!bills.CheckBeforeSave(invoice::gEBillServiceMode, gCurrentBookIssued, m_form.invoiceNo))
            return out;
        if (invoice::InvoicingSystemOn() && invoice::gEBillServiceMode == -1
            && invoice::InvoicingSystem(db, m_ask).ConnectInvoicingSystem() == 0) {
            m_ask.message(S("错误"), S("连接开票软件未成功，请检查系统！"), Icon::Critical);
            return out;
        }
    }

    bool asked = false;
    if (!settlementAsked(asked)) {
        out.closeWindow = true;
        return out;
    }
    try {
        applyAccountCeiling();
        save(out, asked);
    } catch (const std::exception& e) {
        m_desk.showForm({FailedCaption, S("系统错误,操作失败!请查看详细信息了解错误原因!"), QString::fromUtf8(e.what())});
        out.okEnabled = false;
    }
    return out;
}

void ChargeSave::applyAccountCeiling()
{
    m_entry.options.visitSequence = m_form.visitSequence;
    if (const auto notices = m_entry.applyAccountCeiling(m_form.accountCeiling))
        for (const QString& notice : *notices)
            m_ask.tell(session::appTitle(), notice);
}

bool ChargeSave::refused(db::SaveScope& scope, ChargeOutcome& out, const QString& message)
{
    m_desk.showForm({FailedCaption, message.isEmpty() ? LastUserMessage : message, LastSystemMessage});
    scope.rollback();
    out.focus = ChargeFocus::Grid;
    out.okEnabled = true;
    return false;
}

bool ChargeSave::runProc(ProcRun& run)
{
    run.proc.execProc();
    LastUserMessage = run.proc.str(S("AS_YHMSG0"));
    LastSystemMessage = run.proc.str(S("AS_SYSMSG"));
    return LastUserMessage.isEmpty();
}

void ChargeSave::save(ChargeOutcome& out, bool settlementAgreed)
{
    FeeVisit& v = m_entry.visit();
    FeeBill& bill = m_entry.bill();
    db::Connection& db = m_entry.db();
    SettlementNo = 0;
    PaymentDocNo = 0;
    CashDue = Money();
    const QString rxList = listOf(bill.rxNumbers());
    const QString orderList = listOf(bill.orderNumbers());
    const QStringList rxs = entriesOf(bill.rxNumbers());
    const QStringList orders = entriesOf(bill.orderNumbers());
    const qint64 op = m_form.operatorId;
    const QString opName = m_form.operatorName;
    const qint64 opDept = m_form.operatorDeptId;
    const QString windowNo = m_form.cashierWindowNo.trimmed().isEmpty() ? S("0") : m_form.cashierWindowNo;

    db::SaveScope scope(db);
    // What the confirm decided for the account is written here, so a confirm that stops leaves
    // the account as it was.
    if (insuredVisit() && m_insured->PreSettledAmount > Money())
        interfaces::UpdateAccountInsuranceAmounts(db, v.PatientId);
    if (m_releaseReserve)
        adjustRefundableDeposit(false, v.PatientId);
    if (insuredVisit() && session::gInsSettleBySpecialDisease == u"Y" && !m_form.specialDiseaseCode.trimmed().isEmpty()) {
        QStringList found;
        for (const QString& rx : rxs) {
            ProcRun p(db, "SP_SF_TSBZWMLTS");
            p.set("PBRID00", v.PatientId).set("PTSBZBH", m_form.specialDiseaseCode.trimmed())
                .set("PGHH000", m_form.registrationNo.trimmed()).set("PJZDH00", 0).set("PTEMPID", 0).set("as_CFLSH0", rx);
            p.proc.execProc();
            const QString names = p.proc.str(S("PYPMCS0")).trimmed();
            if (!names.isEmpty())
                found << names;
        }
        if (!found.isEmpty()) {
            m_ask.message(session::appTitle(), found.join(S("\r")), Icon::None);
            scope.rollback();
            out.okEnabled = true;
            return;
        }
    }

    bool ownerUpdate = false;
    if (v.PatientId == 0) {
        if (m_form.recordNo.trimmed().isEmpty())
            m_form.recordNo = S("0");
        ProcRun p(db, "SP_SF_BRXXB0_ADD000");
        p.set("AD_CZY000", op).set("AS_BRXM00", m_form.patientName.trimmed()).set("AS_BRXB00", m_form.sex.trimmed())
            .set("AS_BRBLH0", m_form.recordNo.trimmed());
        if (!runProc(p)) {
            v.PatientId = 0;
            refused(scope, out);
            return;
        }
        v.PatientId = p.proc.integer(S("AD_BRID00"));
        const ImportState& imp = m_entry.importState();
        if (v.RegistrationId == 0 && session::gTempRxNameEntry == u"Y" && imp.ImportMark == u"0")
            db.exec(S("UPDATE YF_MZCF00 SET BRXM00 = :name, XB0000 = :sex WHERE CFLSH0 = :cf"),
                    {{S("name"), m_form.patientName.trimmed()}, {S("sex"), m_form.sex}, {S("cf"), imp.LastImportedDocNo}});
        ownerUpdate = true;
    }
    if (v.FeeClassNo == 3 && session::gParamYjjghzxj && v.AccountClassId == 0) {
        ProcRun p(db, "SP_SF_YJJGHZXJ_EDIT00");
        p.set("AD_GHID00", v.RegistrationId).set("AD_CZBZ00", 1);
        if (!runProc(p)) {
            refused(scope, out);
            out.okEnabled = false;
            return;
        }
    }
    // The wallet's balance is held back from the deposit account while the bill is written.
    WalletAmountAtSave = AccountBalanceAtSave = Money();
    if (v.AccountClassId != 0 && m_form.walletBalance > Money() && session::gUseEWallet == u"1"
        && !(insuredVisit() && session::parameterValue(S("SF_YBBRFYDJKYJE_PT"), S("0")) != u"0")) {
        WalletAmountAtSave = m_form.walletBalance;
        AccountBalanceAtSave = Money::parse(common::GetAccountBalance(QString::number(v.PatientId))).value_or(Money());
        common::AddAccountTyje(v.PatientId, Money() - WalletAmountAtSave);
    }
    // Marks of the imported documents (cash flags, decoctions) belong to this save.
    m_entry.importState().marks.apply(db);

    const qint64 billNo = db.nextValue(S("SQ_SF_BRJFB0_DJH000"));
    const qint64 visitDept = m_form.visitDeptId;
    const auto keyed = [&bill](int row) { return bill.line(row).hasItem() && bill.line(row).docNo.trimmed().isEmpty(); };
    int keyedLines = 0;
    for (int row = 0; row < bill.lineCount(); ++row)
        keyedLines += keyed(row) ? 1 : 0;
    // The keyed lines' ids in one step rather than one by one.
    db.reserveValues(S("SQ_SF_FYMX00_MXID00"), keyedLines);
    for (int row = 0; row < bill.lineCount(); ++row) {
        if (!keyed(row))
            continue;
        FeeLine& l = bill.line(row);
        if (l.registerFlag.trimmed().isEmpty())
            l.registerFlag = S("1");
        ProcRun p(db, "SP_SF_FYMX00_REG000");
        p.set("AD_DJH000", billNo).set("AD_XMBH00", idOf(l.itemId)).set("AS_XMMC00", l.name).set("AS_XMGG00", l.spec)
            .set("AS_XMDW00", l.unit).set("AD_XMDJ00", l.price).set("AD_XMSL00", l.quantity.toDouble())
            .set("AD_HJJE00", l.amount).set("AD_ZFJE00", l.cash).set("AD_JZJE00", l.account).set("AD_GFJE00", l.other)
            .set("AD_QZFJE0", l.selfPaid).set("AD_KDKS00", visitDept != 0 ? visitDept : idOf(l.execDeptId))
            .set("AD_KDYS00", m_form.visitDoctorId != 0 ? m_form.visitDoctorId : idOf(l.doctorId))
            .set("AD_ZXKS00", idOf(l.execDeptId)).set("AD_ZXYS00", idOf(l.doctorId)).set("AS_SFYDJ0", l.registerFlag)
            .set("AS_ZFBL00", l.selfPayRatio.text());
        if (!runProc(p)) {
            refused(scope, out);
            return;
        }
    }
    if (m_form.looseRxFlag == u"1" && session::gParamMzlscfsfcsmfh == u"Y") {
        db.exec(S("UPDATE YF_MZCF00 SET GHH000 = :ghh WHERE CFLSH0 = :cf"),
                {{S("ghh"), m_form.registrationNo.trimmed()}, {S("cf"), m_entry.importState().LastImportedDocNo}});
        ownerUpdate = true;
    }

    const bool choose = session::gPublicCashChooseCategory == u"Y" || session::gPublicCashChooseRatio == u"Y";
    const bool wasInsured = v.saved.feeClassNo.trimmed() == u"3" && v.current.feeClassNo.trimmed() != u"3";
    // The parts and ratios of a document's imported lines; the last matching line is returned.
    auto documentLines = [&](const QString& no, const char* kind, int& lastRow) {
        lastRow = -1;
        for (int row = 0; row < bill.lineCount(); ++row) {
            const FeeLine& l = bill.line(row);
            if (l.docNo.trimmed() != no)
                continue;
            lastRow = row;
            ProcRun p(db, "SP_SF_YJCF00_QZFJE0");
            p.set("ad_BRID00", v.PatientId).set("AD_ID0000", idOf(l.detailId)).set("AD_JE0000", l.selfPaid)
                .set("ad_JZJE00", (v.FeeClassNo != 3 && v.FeeClassNo != 1) ? l.account : Money())
                .set("AS_BZ0000", QString::fromUtf8(kind));
            if (!runProc(p))
                return false;
            if (choose) {
                ProcRun r(db, "SP_SF_YJCF00_XGZFBL");
                r.set("AD_ID0000", idOf(l.detailId)).set("AS_YJCFH0", no).set("AD_SFXMID", idOf(l.itemId))
                    .set("AD_DJH000", billNo).set("AD_ZFBL00", l.shownRatio.toDouble()).set("AS_BZ0000", QString::fromUtf8(kind))
                    .set("AD_CZY000", op).set("AS_CZYXM0", opName).set("as_XGYY00", m_entry.RatioChangeReason)
                    .set("ad_OLDYB0", wasInsured ? 1 : 0);
                if (!runProc(r))
                    return false;
            }
        }
        return true;
    };
    auto letteredSteps = [&](const QString& no, const char* kind, const char* drugFlag) {
        ProcRun p(db, "SP_SF_YJCF00_XGZXKS");
        p.set("AS_YJCFH0", no).set("AS_BZ0000", QString::fromUtf8(kind)).set("AD_DLKSBH", opDept).set("AD_CZY000", op);
        runProc(p);
        const QDateTime now = db.serverNow();
        db.exec(S("UPDATE SF_YHBRJL SET JZRQ00 = :rq, JZSJ00 = :sj WHERE SFYP00 = :yp AND YJCFH0 = :no"),
                {{S("rq"), now.toString(S("yyyyMMdd"))}, {S("sj"), now.toString(S("HH:mm:ss"))},
                 {S("yp"), QString::fromUtf8(drugFlag)}, {S("no"), no}});
        return LastUserMessage.isEmpty();
    };

    for (const QString& rx : rxs) {
        if (ownerUpdate)
            db.exec(S("UPDATE YF_MZCF00 SET BRID00 = :brid WHERE CFLSH0 = :cf"), {{S("brid"), v.PatientId}, {S("cf"), rx}});
        int last = -1;
        if (!documentLines(rx, "0", last) || (letteredSite() && !letteredSteps(rx, "0", "Y"))) {
            refused(scope, out);
            return;
        }
        ProcRun p(db, "SP_SF_YFCF00");
        p.set("AS_CFLSH0", rx).set("AD_DJH000", billNo).set("AD_SFCKBH", idOf(windowNo))
            .set("AS_SFQZF0", S("N"));
        if (!runProc(p)) {
            refused(scope, out);
            return;
        }
    }
    for (const QString& order : orders) {
        int last = -1;
        if (!documentLines(order, "1", last) || (letteredSite() && !letteredSteps(order, "1", "N"))) {
            refused(scope, out);
            return;
        }
        const FeeLine* lastLine = last >= 0 ? &bill.line(last) : nullptr;
        ProcRun p(db, "SP_SF_YJDJ00");
        p.set("AD_YJDJH0", idOf(order)).set("AD_DJH000", billNo)
            .set("AD_ZXKS00", lastLine ? idOf(lastLine->execDeptId) : 0).set("AD_ZXYS00", lastLine ? idOf(lastLine->doctorId) : 0);
        if (!runProc(p)) {
            refused(scope, out);
            return;
        }
        if (letteredSite()) {
            ProcRun e(db, "SP_YJ_YWZXGD");
            e.set("PYJDJH0", order).set("PZXJLID", 0).set("PZXR000", op).set("PZXKS00", opDept).set("PZXSL00", 0)
                .set("PXTZDZX", S("Y")).set("PCOMMIT", S("N"));
            try {
                e.proc.execProc();
            } catch (const db::DbError& err) {
                scope.rollback();
                m_desk.showForm({S("费用登记"), err.text(), {}});
                out.okEnabled = true;
                return;
            }
        }
    }

    {
        ProcRun p(db, "SP_SF_BRFY00_REG000");
        p.set("AS_YBDJH0", S("0"))
            .set("AS_MZH000", m_form.registrationNo.trimmed().isEmpty() ? S("0") : m_form.registrationNo)
            .set("AD_MZID00", v.RegistrationId).set("AS_JFLBMC", m_form.accountClassName).set("AD_BRID00", v.PatientId)
            .set("AS_XM0000", m_form.patientName).set("AD_BRFB00", idOf(v.current.feeClassNo)).set("AD_CZY000", op)
            .set("AS_CZYXM0", opName).set("AD_CZYKS0", opDept).set("AD_DJH000", billNo);
        if (!runProc(p)) {
            refused(scope, out, S("病人费用登记失败,请核对病人的账户金额是否足够或查看详细信息查找登记失败原因!"));
            return;
        }
    }
    out.billNo = billNo;
    CashDue = bill.totals().cash;

    if (v.AccountClassId == 0) {
        const Totals t = bill.totals();
        const QString regNo = v.InsuranceRegNo.trimmed();
        const bool registeredWithInsurer = !regNo.isEmpty() && regNo != u"0";
        if (registeredWithInsurer)
            CashDue = CashDue.rounded(session::gInsMoneyRoundFormat == u"0.0" ? 1 : 2);
        const Money total = t.account + CashDue + t.other;
        ProcRun h(db, "SP_SF_JFJZB0_REG000");
        h.set("AD_BRID00", v.PatientId).set("AS_JFLBMC", m_form.accountClassName).set("AD_TCJJZF", 0).set("AD_GRZHZF", 0)
            .set("AD_ZFJE00", CashDue).set("AD_JZJE00", t.account).set("AS_ZPZH00", v.current.category).set("AD_JFCZY0", op)
            .set("AS_CZYXM0", opName).set("AS_SFYB00", registeredWithInsurer ? S("Y") : S("N")).set("AS_SFJF00", S("Y"));
        if (!runProc(h)) {
            refused(scope, out);
            return;
        }
        SettlementNo = h.proc.integer(S("AD_JZDH00"));
        const qint64 paymentDoc = h.proc.integer(S("AD_DJH000"));
        for (const FeeLine& l : bill.lines()) {
            if (l.docNo.trimmed() != RegFeeDocText)
                continue;
            ProcRun p(db, "SP_SF_BRGHXX_ADD000");
            p.set("AD_DJH000", idOf(l.itemId)).set("AD_JZDH00", SettlementNo).set("AD_CZY000", op).set("AS_CZYXM0", opName)
                .set("AD_CZYKS0", opDept);
            if (!runProc(p)) {
                refused(scope, out);
                return;
            }
        }
        const bool noInvoice = session::gPrintSettlementMode != u"N"
                               || (session::gHospitalId.trimmed() == u"970263" && v.FeeClassNo == 22);
        const QString unknown = S("未知");
        ProcRun d(db, "SP_SF_JZMX00_REG000");
        d.set("AD_BRID00", v.PatientId)
            .set("AS_BRXM00", m_form.patientName.trimmed().isEmpty() ? unknown : m_form.patientName)
            .set("AS_BRXB00", m_form.sex.trimmed().isEmpty() ? unknown : m_form.sex).set("AD_MZID00", v.RegistrationId)
            .set("AD_JFDJH0", paymentDoc).set("AD_DJH000", billNo).set("AD_JZDH00", SettlementNo)
            .set("AS_YJJXH0", noInvoice ? S("0") : m_form.invoiceNo.trimmed()).set("AD_JFCZY0", op).set("AS_CZYXM0", opName)
            .set("AD_BRZJE0", total).set("AD_HJJE00", total).set("AD_JZJE00", t.account).set("AD_GFJE00", t.other)
            .set("AD_JMJE00", 0).set("AD_GRZHZF", 0).set("AD_TCJJZF", 0).set("AD_ZFJE00", common::RoundMoneyIfSet(CashDue))
            .set("AD_XJFKJE", CashDue).set("AD_ZZFKJE", 0).set("AS_JMYY00", QString())
            .set("AD_FBBH00", idOf(v.current.feeClassNo)).set("AS_YBLB00", v.current.category)
            .set("AS_YBBRLB", v.current.patientClass).set("as_SFJSD0", session::gPrintSettlementMode);
        if (!runProc(d)) {
            refused(scope, out);
            return;
        }
        if (choose) {
            ProcRun c(db, "SP_SF_YJCF00_XGZFBL_ADD");
            c.set("AD_DJH000", billNo).set("AD_JZDH00", SettlementNo).set("AD_YFBBH0", idOf(v.saved.feeClassNo))
                .set("AD_XFBBH0", idOf(v.current.feeClassNo)).set("AS_BZ0000", m_entry.InsClassChangeReason)
                .set("AD_CZY000", op).set("AS_CZYXM0", opName);
            runProc(c);
        }
        if (letteredSite() && v.current.feeClassName.contains(S("市公医"))) {
            ProcRun g(db, "SP_SF_GYBRFYBB_RZ0000");
            g.set("AD_BRID00", v.PatientId).set("AS_XM0000", m_form.patientName.trimmed()).set("AD_JZDH00", SettlementNo)
                .set("AD_CZY000", op).set("AS_CZYXM0", opName).set("AS_SXH000", m_form.publicMedicalSerial)
                .set("AS_JKDH00", S("0")).set("AS_GYZH00", m_entry.PublicMedicalCertNo)
                .set("AS_SFYJK0", m_form.publicMedicalSerialIsNew);
            if (!runProc(g)) {
                refused(scope, out);
                return;
            }
        }
        if (registeredWithInsurer && !letteredSite() && !m_form.notSendToInsurer) {
            InsuredCharge::HeaderDocs docs;
            docs.djh = paymentDoc;
            docs.tjdjh = h.proc.integer(S("AD_TJDJH0"));
            docs.gzdjh = h.proc.integer(S("AD_GZDJH0"));
            docs.sbzhdh = h.proc.integer(S("AD_SBZHDH"));
            docs.sbtjdh = h.proc.integer(S("AD_SBTJDH"));
            docs.jjdjh = h.proc.integer(S("AD_JJDJH0"));
            docs.sydjh = h.proc.integer(S("AD_SYDJH0"));
            docs.sbdjh = h.proc.integer(S("AD_SBDJH0"));
            docs.bjdjh = h.proc.integer(S("AD_BJDJH0"));
            docs.gwydjh = h.proc.integer(S("AD_GWYDJH"));
            QString insuranceDoc;
            InsuredCharge insured(m_entry, m_form, *m_insured, m_ask, m_desk);
            if (!insured.settle(scope, SettlementNo, docs, CashDue, insuranceDoc)) {
                out.okEnabled = true;
                out.focus = ChargeFocus::Grid;
                return;
            }
        }
        const QChar mode = session::gParamMzsfFybxjjzyxqc.isEmpty() ? QChar() : session::gParamMzsfFybxjjzyxqc.at(0);
        // An insured bill is committed with the insurer's settlement; the dialog then only pays.
        const bool dialogCommits = (mode == u'Y' || mode == u'G') && !scope.finished();
        if (!dialogCommits && !scope.finished())
            scope.commit();

        const db::ResultSet booked =
            db.query(S("SELECT HJJE00, ZFJE00, JZJE00 FROM SF_JZB000 WHERE JZDH00 = :lvJZDH00"), {{S("lvJZDH00"), SettlementNo}});
        if (!booked.empty()) {
            Totals b = t;
            b.amount = booked.first().money(u"HJJE00");
            b.cash = booked.first().money(u"ZFJE00");
            b.account = booked.first().money(u"JZJE00");
            out.booked = b;
            CashDue = b.cash;
        }
        PaymentDocNo = paymentDoc;
        out.saved = true;
        out.settlementNo = SettlementNo;
        if (session::parameterValue(S("SF_XJJSSFXSZFFS"), S("Y")) == u"N") {
            m_desk.showCashChange(CashDue);
            // Nothing stays open once the cashier has the change.
            if (!scope.finished())
                scope.commit();
        } else if (isDue(CashDue)) {
            // The dialog ends the charge's own save when the commit is left to it, else a save of
            // its own for the payment rows.
            bool paid = false;
            if (dialogCommits) {
                paid = m_desk.pay(paymentRequest(CashDue, PaymentDocNo), scope);
            } else {
                db::SaveScope payment(db);
                paid = m_desk.pay(paymentRequest(CashDue, PaymentDocNo), payment);
            }
            if (!paid) {
                if (!scope.finished())
                    scope.rollback();
                if (dialogCommits)
                    out.saved = false, out.booked.reset(), out.settlementNo = 0;
                out.okEnabled = true;
                return;
            }
        } else if (!scope.finished()) {
            scope.commit();
        }
    } else {
        QString record;
        if (!walletHandedOver(settlementAgreed) && !payWalletShare(scope, out, record))
            return;
        scope.commit();
        if (!record.isEmpty())
            interfaces::WalletRecovery().drop(record);
        out.saved = true;
    }
    followUp(out, billNo, settlementAgreed, rxList, orderList);
}

namespace {

// PrintSettlementInvoices: the e-bill, then the invoice on paper or through the invoicing system.
void PrintSettlementInvoices(db::Connection& db, Ask& ask, ChargeDesk& desk, qint64 patientId, qint64 settlementNo,
                             const QString& invoiceNo)
{
    if (invoice::gEBillServiceMode >= 0) {
        if (!invoice::EBillService(db, ask).IssueSettlementBill(invoice::gEBillServiceMode, patientId, settlementNo, invoiceNo))
            return;
        gPrintInvoiceAfterBill = invoice::gEBillCallArgs.PrintPaperInvoice;
    }
    if (gPrintInvoiceAfterBill != u"Y")
        return;
    if (session::gInvoiceTypeFlag != u"2" && invoice::InvoicingSystemOn()) {
        invoice::InvoicingSystem kp(db, ask);
        const QString kpInvoiceNo = kp.GetInvoicingCurrentNo(session::gKpInvoiceTypeCode.trimmed());
        kp.TransferInvoiceToInvoicingSystem(session::gKpInvoiceTypeCode, kpInvoiceNo, int(session::gKpTransferPrintMode),
                                            settlementNo);
        return;
    }
    desk.printInvoices(settlementNo);
}

} // namespace

// A public-expense bill goes on to the settlement window with its wallet reserve, which the
// settlement releases and pays (TopUpFromEWallet).
bool ChargeSave::walletHandedOver(bool settlementAgreed) const
{
    return settlementAgreed && WalletAmountAtSave > Money() && m_form.deptHospitalId == u"970391"
           && m_entry.visit().FeeClassNo == 11;
}

// The wallet pays what the bill took beyond the deposit balance: the reserve is released, the
// shortfall credited to the deposit account and, last in the save, taken from the card. Any
// failure rolls the whole bill back, so nothing is taken without the bill nor the bill kept
// without its money.
bool ChargeSave::payWalletShare(db::SaveScope& scope, ChargeOutcome& out, QString& record)
{
    if (WalletAmountAtSave <= Money())
        return true;
    const qint64 patient = m_entry.visit().PatientId;
    common::AddAccountTyje(patient, WalletAmountAtSave);
    if (session::gUseEWallet != u"1" || session::gAllowEWallet != u"Y")
        return true;
    const Money now = Money::parse(common::GetAccountBalance(QString::number(patient))).value_or(Money());
    const Money share = std::min(WalletAmountAtSave, AccountBalanceAtSave - now);
    if (share <= Money())
        return true;
    interfaces::WalletRecovery recovery;
    qint64 documentNo = 0;
    if (interfaces::TopUpDepositFromWallet(m_ask, m_entry.db(), recovery, share, patient, documentNo, record))
        return true;
    scope.rollback();
    out.focus = ChargeFocus::Grid;
    out.okEnabled = true;
    return false;
}

void ChargeSave::followUp(ChargeOutcome& out, qint64 billNo, bool settlementAgreed, const QString& rxList,
                          const QString& orderList)
{
    FeeVisit& v = m_entry.visit();
    db::Connection& db = m_entry.db();
    if (BalanceAdjusted) {
        db::SaveScope s(db);
        adjustRefundableDeposit(true, v.PatientId);
        s.commit();
    }
    const int open = int(db.queryValue(
                             S("SELECT COUNT(*) FROM SF_BRXXB0 a, YF_MZCF00 b WHERE a.GHID00 = b.GHID00 AND b.CFZT00 = '0' "
                               "AND a.BRID00 = :lvBRID00 AND a.GHRQ00 > :since"),
                             {{S("lvBRID00"), v.PatientId},
                              {S("since"), db.serverNow().date().addDays(-session::gRegistrationValidDays).toString(S("yyyyMMdd"))}})
                             .toInt());
    if (open > 0)
        tell(S("在挂号有效期内该病人还有处方未处理"), S("提示"));
    if (v.AccountClassId == 0) {
        try {
            const QString insuranceReg = v.InsuranceRegNo.trimmed();
            if (session::gPrintSettlementMode == u"N" && !insuranceReg.isEmpty() && insuranceReg != u"0"
                && !m_form.notSendToInsurer) {
                // The client shows the card's balance before the insurer's invoice.
                interfaces::RequestRegistrationCardSwipe(m_ask, v.RuralCoopFlag, v.PatientId);
                if (session::gPrintInsuranceInvoice == u"1" || interfaces::InsuranceClientSkipsInvoice(v.PatientId))
                    PrintSettlementInvoices(db, m_ask, m_desk, v.PatientId, SettlementNo, m_form.invoiceNo);
            } else if (session::gPrintSettlementMode == u"N") {
                PrintSettlementInvoices(db, m_ask, m_desk, v.PatientId, SettlementNo, m_form.invoiceNo);
            } else if (session::gPrintSettlementMode == u"Y") {
                m_desk.printSettlementStatement(SettlementNo);
            }
            if (session::gPrintItemList.trimmed() == u"Y")
                m_desk.printPrescriptionList(SettlementNo, m_form.registrationNo);
            if (session::gSiteHospitalId == u"970437" && question(S("是否打印本次的费用清单!"), S("提示")))
                m_desk.printFeeList(SettlementNo);
        } catch (const std::exception&) {
            tell(S("打印失败，请重新补打本发票!"), S("打印失败"));
        }
    }
    m_desk.printTreatmentSlips(billNo, v.PatientId);
    if (session::parameterValue(S("JK_MZZYSFXZSCXX"), S("N,N")).startsWith(u'Y') && SettlementNo != 0 && v.FeeClassNo == 3)
        m_desk.healthRecordOptions(v.PatientId, v.RegistrationId, SettlementNo);

    out.closeWindow = true;
    SettlementHandOver hand;
    hand.accountClassId = v.AccountClassId;
    hand.patientId = v.PatientId;
    hand.registrationNo = m_form.registrationNo;
    hand.refundMark = m_form.refundMark;
    hand.specialDiseaseCode = m_form.specialDiseaseCode;
    hand.rxList = rxList;
    hand.orderList = orderList;
    hand.maternity = m_form.maternity;
    const bool perRegistration = false; // settles per registration: a rule of the settlement window
    if (settlementAgreed) {
        if (m_form.deptHospitalId == u"970391" && v.FeeClassNo == 11) {
            hand.registrationOnly = true;
            hand.walletAmount = WalletAmountAtSave;
            hand.balanceBeforeCharge = AccountBalanceAtSave;
        }
        else
            hand.withRegistration = perRegistration;
        m_desk.openSettlement(hand);
        return;
    }
    const QString insId = v.PatientInsId.trimmed();
    const bool hasInsId = !insId.isEmpty() && insId != u"0";
    if (v.AccountClassId == 0 && hasInsId) {
        const Money open = db.queryValue(S("SELECT SUM(b.HJJE00) FROM SF_FYMX00 b, SF_BRFY00 a WHERE a.DJH000 = b.DJH000 "
                                           "AND b.XMBH00 <> :icsfdm AND a.JFLBID = :lvJFLBID AND a.JZDH00 = 0 "
                                           "AND a.BRID00 = :lvBRID00"),
                                         {{S("icsfdm"), qint64(session::gCardFeeItemId)},
                                          {S("lvJFLBID"), v.OpenerAccountClass},
                                          {S("lvBRID00"), v.PatientId}})
                               .toMoney();
        if (open > Money()) {
            if (question(S("病人还有费用未结算,是否进行费用结算！"), S("系统提示"))) {
                hand.accountClassId = v.OpenerAccountClass;
                m_desk.openSettlement(hand);
                return;
            }
        } else {
            return;
        }
    } else {
        const QString letters = session::parameterValue(S("SF_SFFYDJTZFYJS"), S("N")).toUpper();
        if (letters.contains(u'Y') && v.FeeClassNo == 1
            && question(S("病人费用登记成功! 由于系统设置自费病人登记完跳转到费用结算,系统将继续进行费用结算，是否继续?"), S("提示"))) {
            hand.withRegistration = perRegistration;
            m_desk.openSettlement(hand);
            return;
        }
        const db::ResultSet rest = db.query(S("SELECT DJLSH0 FROM VW_SF_WJZCF a WHERE a.BRID00 = :lvBRID00 AND a.GHH000 = :lvGHH000"),
                                            {{S("lvBRID00"), v.PatientId}, {S("lvGHH000"), m_form.registrationNo.trimmed()}});
        if (!rest.empty()) {
            if (!question(S("病人费用登记成功! 该病人本次挂号还有费用未记帐，是否继续对该病人进行收费登记吗?"), S("提示")))
                return;
            if (session::gSiteHospitalId != u"970437")
                m_desk.nextPatient();
            return;
        }
    }
    if (session::gSiteHospitalId == u"970437")
        return;
    if (question(S("病人费用登记成功! 是否继续对其它病人进行收费登记吗?"), S("提示")))
        m_desk.nextPatient();
}

} // namespace his::charge
