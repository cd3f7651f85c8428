/*
 * Takes a filled-in fee entry from the cashier's confirm to a written bill, its settlement, its
 * payment and its printouts. confirm() runs the checks and puts the questions, then save() opens
 * one SaveScope and passes a SaveRun through the steps: patient, keyed lines, prescriptions,
 * orders, the bill, and last the cash or the account settlement. A step that returns false ends
 * save(), and followUp() runs when the settlement step has reported success. Members such as
 * RefundableDeposit, m_releaseReserve, WalletAmountAtSave and CashDue carry what one step decided
 * to a later one, so the order of the calls matters. The database procedures report a refusal as a
 * user message, which runProc() keeps for refused() to show.
 */
#include "ChargeSave.h"

#include "interfaces/engine/WalletPayment.h"
#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/engine/InsuranceSendMark.h"

#include "FeeDocumentRules.h"
#include "common/engine/Lookups.h"
#include "common/engine/MoneyConversions.h"
#include "common/engine/PublicMedicalCost.h"
#include "invoice/engine/EBillService.h"
#include "invoice/engine/InvoiceValues.h"
#include "invoice/engine/InvoicingSystem.h"
#include "common/engine/SharedRoutines.h"
#include "platform/core/Ask.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/HealthCard.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "server/tables/Accounts.h"
#include "server/tables/DiscountRecords.h"
#include "server/tables/FeeLines.h"
#include "server/procedures/InvoiceBook.h"

#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace his::charge {

namespace {

// The mode texts are compared with m_form.mode in checkAccount, so they have to match the window's
// text character for character.
const QString ChargeMode = u"收费登记"_s;
const QString SpecialPatientMode = u"特约病人费用登记"_s;
const QString FailedCaption = u"操作失败"_s;
// Added to the side that has to cover a bill, so a difference of one money unit does not refuse
// it.
const Money Epsilon = Money::fromUnits(1); // the 0.00001 of the account tests, in money units

// The leading 0 keeps the list from being empty. Slots holding 12, blank, 0 and 15 give "0 , 12 ,
// 15".
QString listOf(const std::array<QString, MaxLines>& numbers)
{
    QString list = u"0"_s;
    for (const QString& n : numbers)
        if (!n.trimmed().isEmpty() && n.trimmed() != u"0")
            list += u" , "_s + n.trimmed();
    return list;
}

// The same filter as listOf, but without the leading 0, because the save loops over the result and
// calls a procedure for each number. Slots holding 12, blank, 0 and 15 give two entries, 12 and
// 15.
QStringList entriesOf(const std::array<QString, MaxLines>& numbers)
{
    QStringList out;
    for (const QString& n : numbers) {
        if (n.isEmpty())
            continue;   // most of the slots
        // A slot holding nothing but spaces passes the test above, so emptiness is tested again
        // after trimming.
        const QString number = n.trimmed();
        if (!number.isEmpty() && number != u"0")
            out << number;
    }
    return out;
}

// Text that is empty or no whole number gives 0, because toLongLong returns 0 when it cannot
// convert.
qint64 idOf(const QString& text) { return text.trimmed().toLongLong(); }

// "-12.5" as the general format with at most two decimals writes it.
QString generalText(Money m)
{
    // Rounding comes before the trimming of zeros, so the text has at most two decimals: 12.50
    // becomes "12.5" and 12.00 becomes "12".
    QString t = m.rounded(2).toString(2);
    if (t.contains(u'.')) {
        // Zeros are cut only when a decimal point was found. Without that test a whole amount such
        // as 100 would shrink to 1.
        while (t.endsWith(u'0'))
            t.chop(1);
        // Once both decimals are gone the bare point is left at the end and has to go too.
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

} // namespace

// One procedure call of the save: its messages are kept; false when it refused.
class ProcRun {
public:
    ProcRun(db::Connection& db, const QString& name) : proc(db, name) {}
    // Returns the object itself so that a call's arguments can be chained; nothing runs until
    // execProc.
    ProcRun& set(const QString& name, const db::Value& v)
    {
        proc.set(name, v);
        return *this;
    }
    db::StoredProc proc;
};

ChargeSave::ChargeSave(FeeEntry& entry, ChargeForm& form, Ask& ask, ChargeDesk& desk, const session::ChargeSettings& settings)
    : m_entry(entry), m_form(form), m_ask(ask), m_desk(desk), m_settings(settings)
{
}

// True only for an explicit Yes. noByDefault moves the preselected answer to No, which the
// questions about a short account use so that a quick Enter does not start a deposit.
bool ChargeSave::question(const QString& text, const QString& caption, bool noByDefault)
{
    return m_ask.message(caption, text, Icon::Question, Buttons::YesNo, noByDefault ? Answer::No : Answer::Yes)
           == Answer::Yes;
}

// A notice with a single button; the answer is dropped, so callers decide for themselves whether
// to stop.
void ChargeSave::tell(const QString& text, const QString& caption)
{
    m_ask.message(caption, text, Icon::Question, Buttons::Ok, Answer::Ok);
}

// A text comparison: digits sort before letters, so an id such as 970391 gives false, an id
// starting with a capital letter gives true, and an empty id gives false.
bool ChargeSave::letteredSite() const { return session::gSiteHospitalId >= u"A"; }

bool ChargeSave::insuredVisit() const { return m_entry.visit().insured(); }

Money ChargeSave::loadRefundableDeposit()
{
    // Cleared first, so a visit of account class 0 or a patient without a row ends with zero
    // rather than the amount of the patient before.
    RefundableDeposit = Money();
    if (m_entry.visit().AccountClassId != 0) {
        const db::ResultSet rows = m_entry.db().query(u"SELECT TYJE01 FROM VW_SF_BRZHXX WHERE BRID00 = :lvBRID00"_s,
                                                       {{u"lvBRID00"_s, m_entry.visit().PatientId}});
        if (!rows.empty())
            RefundableDeposit = rows.first().money(u"TYJE01");
    }
    return RefundableDeposit;
}

// Moves the configured reserve onto the account (add) or off it. With the parameter at 200, add
// passes 200 and a release passes -200 to addStopAmount. The result is what addStopAmount reports,
// or the signed change when it reports nothing.
Money ChargeSave::adjustRefundableDeposit(bool add, qint64 patientId)
{
    const Money amount =
        Money::parse(session::parameterValue(u"SF_YBBRFYDJKYJE_PT"_s, u"0"_s)).value_or(Money());
    // A parameter that is zero, negative or not a number leaves the account alone and
    // BalanceAdjusted unset, so followUp has nothing to put back.
    if (amount <= Money())
        return amount;
    db::Connection& db = m_entry.db();
    // Added in the database, so two desks adjusting the same account lose neither change.
    const Money now = tables::Accounts::addStopAmount(db, patientId, add ? amount : Money() - amount)
                          .value_or(add ? amount : Money() - amount);
    // Tells followUp to put the reserve back once the charge is through; confirm clears it at the
    // start.
    BalanceAdjusted = true;
    return now;
}

// Builds what the payment window shows: the amounts, a proposed split into cash and deposit rows,
// and whether a cancel button appears. It is const and writes nothing; settleCash hands the result
// to the desk together with the open save.
PaymentRequest ChargeSave::paymentRequest(Money cashDue, qint64 paymentDocNo) const
{
    const FeeVisit& v = m_entry.visit();
    PaymentRequest r;
    r.patientId = v.PatientId;
    r.paymentDocNo = paymentDocNo;
    r.total = m_entry.bill().totals().amount;
    r.due = common::RoundMoneyIfSet(cashDue);
    r.account = m_entry.bill().totals().account;
    const QString depositPays = session::parameterValue(u"SF_XJJZSFSYYJJ"_s, u"N"_s);
    // Without the deposit option the whole due stays cash and there is no deposit row.
    Money cash = cashDue, deposit;
    if (depositPays == u"Y" && m_form.accountBalance > Money()) {
        const Money due = common::RoundMoneyIfSet(cashDue);
        // With a due of 30, a balance of 50 gives a deposit row of 30 and no cash row, while a
        // balance of 20 gives a deposit row of 20 and a cash row of 10. A balance of exactly 30
        // takes the second branch and leaves cash at zero, which also drops the cash row.
        if (m_form.accountBalance > due) {
            deposit = due;
            cash = Money();
        } else {
            deposit = m_form.accountBalance;
            cash = due - m_form.accountBalance;
        }
    }
    if (cash > Money()) {
        PaymentRequest::Row row{u"现金"_s, u"人民币"_s, common::RoundMoneyIfSet(cash), 2};
        // The scheme windows give the cash row in jiao under the half-up rounding, the base window
        // under the one-decimal cash rows.
        const bool jiao = m_entry.schemePolicy().cashRowInJiaoByHalfUp ? session::gUseRoundHalfUp == u"Y"
                                                                        : session::gParamSswutscl == u"Y";
        if (jiao) {
            // Both ways end at one decimal. The 490 units added first lift some amounts that plain
            // rounding would take down.
            row.amount = session::gRoundUpToJiao ? (cash + Money::fromUnits(490)).rounded(1) : cash.rounded(1);
            // The row's decimals follow its amount, which has just been rounded to one place.
            row.decimals = 1;
        }
        r.rows.push_back(row);
    }
    if (deposit > Money())
        r.rows.push_back({u"预交金"_s, u"人民币"_s, deposit, 2});
    r.depositMayPay = depositPays;
    // Only the first character of the setting counts. An empty setting gives a null character that
    // matches neither letter below, and the test keeps at(0) from being called on an empty string.
    const QChar mode = m_settings.mzsfFybxjjzyxqc.isEmpty() ? QChar() : m_settings.mzsfFybxjjzyxqc.at(0);
    // Y offers the cancel button on cash visits except those of fee class 3; G, below, offers it
    // on cash visits whatever the fee class and sets the button's width as well.
    if (v.AccountClassId == 0 && mode == u'Y' && v.FeeClassNo != 3)
        r.showCancel = true;
    if (v.AccountClassId == 0 && mode == u'G') {
        r.showCancel = true;
        r.cancelWidth = 80;
    }
    return r;
}

// Tests name, sex and account class in that order and returns the first refusal, or nothing when
// all three are filled. It touches no state, and leaves it to the caller to show the text and move
// the focus.
std::optional<PatientFieldRefusal> patientFieldsRefusal(const QString& name, const QString& sex, const QString& accountClassName)
{
    if (name.trimmed().isEmpty())
        return PatientFieldRefusal{u"系统提示"_s, u"病人的姓名为空,请先输入病人的姓名后再进行费用登记!"_s, ChargeFocus::Name};
    if (sex.trimmed().isEmpty())
        return PatientFieldRefusal{u"系统提示"_s, u"病人的性别为空,请先输入病人的性别后再进行费用登记!"_s, ChargeFocus::Sex};
    if (accountClassName.isEmpty())
        return PatientFieldRefusal{u"提示"_s, u"请先选择病人账户类别"_s, ChargeFocus::None};
    return std::nullopt;
}

// Steps 6 to 13 of the confirm: the entries themselves.
bool ChargeSave::checkEntries(ChargeOutcome& out)
{
    // The refusal carries its own caption and focus, so the window can put the cursor on the field
    // that is missing.
    if (const auto refusal = patientFieldsRefusal(m_form.patientName, m_form.sex, m_form.accountClassName)) {
        tell(refusal->text, refusal->caption);
        out.focus = refusal->focus;
        return false;
    }
    // The number is written back into the form, so later steps such as registerWalkIn use the same
    // one.
    if (m_settings.tsbrfydj == u"Y" && m_form.recordNo.trimmed().isEmpty())
        m_form.recordNo = newTempRecordNo(m_entry.db());

    FeeBill& bill = m_entry.bill();
    // The totals are worked out again before they are tested, since the zero test here and the
    // account test in checkAccount both read them.
    bill.recalcTotals();
    // The one item whose line may be negative. When the setting is blank no line is exempt.
    const QString reductionItem = m_settings.tjZejmxmid.trimmed();
    for (int row = 0; row < bill.lineCount(); ++row) {
        FeeLine& l = bill.line(row);
        if (!l.hasItem())
            continue;
        // One negative part is enough: a line with quantity 1, cash -5 and account 5 is refused
        // although its parts add up to zero.
        const bool negative = l.quantity < Fixed4() || l.cash < Money() || l.account < Money() || l.other < Money();
        if (negative && !(l.itemId.trimmed() == reductionItem && !reductionItem.isEmpty())) {
            tell(u"金额出现负值，非法操作！请重新输入！"_s, u"非法操作"_s);
            out.focus = ChargeFocus::Grid, out.row = row, out.column = 5;
            return false;
        }
        if (l.execDeptName.trimmed().isEmpty()) {
            tell(u"请在第%1行输入科室名称！"_s.arg(row + 1), u"输入不完整"_s);
            out.focus = ChargeFocus::Grid, out.row = row, out.column = 11;
            return false;
        }
        // Where the doctor is optional a missing name sets the id to 0. Otherwise a keyed line
        // must name a doctor, while a line that came from a document (docNo filled) may go without
        // one.
        if (l.doctorName.trimmed().isEmpty()) {
            if (m_settings.feeEntryDoctorOptional)
                l.doctorId = u"0"_s;
            else if (l.docNo.trimmed().isEmpty()) {
                tell(u"请在第%1行输入医生名称！"_s.arg(row + 1), u"输入不完整"_s);
                out.focus = ChargeFocus::Grid, out.row = row, out.column = 12;
                return false;
            }
        }
    }

    // The account part compared as a number: "0.00" is no account part.
    const int limit = int(session::gCreditDailyInvoiceLimit);
    // A limit of zero or less switches the test off, and a bill without an account part is not
    // counted against it.
    if (limit > 0 && bill.totals().account > Money()) {
        const db::ResultSet rows = m_entry.db().query(
            u"SELECT a.JZJE00, b.PJZT00 FROM SF_JZB000 a, SF_PJSYQK b WHERE a.PJH000 = b.PJH000 AND b.PJZT00 = '0' "
              "AND a.JZJE00 > 0 AND b.SFDY00 = 'Y' AND a.BRID00 = :lvBRID00 AND b.DYRQ00 = :lvDYRQ00"_s,
            {{u"lvBRID00"_s, m_entry.visit().PatientId},
             {u"lvDYRQ00"_s, m_entry.db().serverNow().toString(u"yyyyMMdd"_s)}});
        // The invoices already printed today are counted. With a limit of 3, a patient who has 3
        // is refused the next bill. The day comes from the database server, so a wrong clock at a
        // desk does not shift it.
        if (rows.size() >= limit) {
            tell(u"该记帐病人当天已有打印%1张发票，系统限制不能再进行当天费用登记结算"_s.arg(limit), u"提示"_s);
            return false;
        }
    }
    // Tested after the lines, so a bad line is reported as such rather than as an empty bill.
    if (bill.totals().amount.isZero()) {
        m_ask.message(u"非法操作"_s, u"病人登记的总费用为零,请重新输入收费项目!"_s, Icon::None, Buttons::Ok);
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
    // What the patient has at hand without arrears or insurance money. A wallet of 20, a balance
    // of 100 and a refundable deposit of 30 give 90, plus the one unit of tolerance.
    const Money available = m_form.walletBalance + (m_form.accountBalance - RefundableDeposit) + Epsilon;
    // Enough money passes without another read of the account, and so does a cash visit in the
    // ordinary charge mode, which pays at the desk.
    if (t.amount <= available || (m_form.mode == ChargeMode && v.AccountClassId == 0))
        return true;
    // The two registration modes look at the visit's own account class; any other mode looks at
    // the proxy account class.
    const qint64 accountClass =
        (m_form.mode == ChargeMode || m_form.mode == SpecialPatientMode) ? v.AccountClassId : v.ProxyAccountClassId;
    const db::ResultSet rows = m_entry.db().query(
        u"SELECT XJYE00, ZZYE00, YXQFJE, YBZHYE FROM SF_BRZHXX WHERE JFLBID = :lb AND BRID00 = :id"_s,
        {{u"lb"_s, accountClass}, {u"id"_s, v.PatientId}});
    // Without an account row the balance and the arrears already in the form stay as they are.
    if (!rows.empty()) {
        const db::Row& r = rows.first();
        m_form.accountBalance = r.money(u"XJYE00") + r.money(u"ZZYE00");
        // The insurance balance is counted once at most. With this setting at Y it goes into the
        // arrears allowed and InsAccountBalance below becomes zero; otherwise it may go into
        // InsAccountBalance, if the parameter says so.
        m_form.arrearsAllowed = r.money(u"YXQFJE") + (m_settings.ybgrzhzwyxqfje == u"Y" ? r.money(u"YBZHYE") : Money());
        v.InsAccountBalance = (session::parameterValue(u"SF_MZBRFYDJSFSYYBZHYE"_s, u"N"_s) == u"Y"
                               && m_settings.ybgrzhzwyxqfje != u"Y")
                                  ? r.money(u"YBZHYE")
                                  : Money();
    }
    // From here an insured visit is judged by its own sum, which also counts what the insurer
    // pays.
    if (insuredVisit())
        return insuredAccountCarries();
    // With this setting at Y the arrears allowed do not count, and the bill has to be covered by
    // real money.
    const Money arrears = m_settings.bjjesfbkkqfje == u"Y" ? Money() : m_form.arrearsAllowed;
    // Compared with the cash part, not with the whole bill. A wallet of 0, a balance of 50,
    // arrears of 10 and a cash part of 80 give -20, and the question then asks for at least 20.
    const Money d = m_form.walletBalance + m_form.accountBalance + arrears - t.cash - RefundableDeposit;
    if (d + Epsilon < Money()) {
        if (!question(u"病人账户金额不够,请补交预交金后再进行本操作!至少要交:"_s + generalText(-d) + u"\n\r"_s
                          + u"是否要先交足够的预交金后再进行本操作?"_s,
                      u"金额不足"_s, true))
            return false;
        // A deposit that was taken passes the check without computing the sum again. For an
        // account visit that is not insured, registerBill compares the stored balance once more
        // under a lock.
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
    InsuredCharge insured(m_entry, m_form, st, m_ask, m_desk, m_settings);
    // The card comes first, because the sums below use balances that a swipe may bring in.
    if (!insured.swipeCardAtSettlement())
        return false;
    Money preBalance, swipeBalance;
    // Any one of the three marks is enough to treat the patient as having no card of his own to
    // swipe for the account.
    const bool noOwnCard = v.PatientInsCardNo == v.PatientInsId || v.IsClassCPatient == u"Y" || v.RuralCoopFlag == u"1";
    // One case applies, in this order: a pre-settlement already made, no own card, registration
    // with the insurer now, or a question to the cashier. With a pre-settled amount of 80 and a
    // bill of 100, preBalance is -20, so the account has to carry the 20 the insurer does not.
    if (st.PreSettledAmount != Money()) {
        preBalance = st.PreSettledAmount - t.amount;
    } else if (noOwnCard) {
        st.InsPrepaidAmount = Money();
        st.DepositCoverAmount = t.amount;
    } else if (m_settings.sfyjsgnzdqy == u"Y") {
        // Fills swipeBalance, which enters the sum below. The deposit, arrears and insurance
        // balance are then set to zero, so that they do not count beside it.
        if (!insured.registerAndSwipeForAccount(swipeBalance))
            return false;
        st.InsPrepaidAmount = Money();
        RefundableDeposit = Money();
        m_form.arrearsAllowed = Money();
        v.InsAccountBalance = Money();
        // With a check-up disease code the account has to cover only the cash part; without one,
        // the whole bill.
        st.DepositCoverAmount = m_form.checkupDiseaseCode.isEmpty() ? t.amount : t.cash;
    } else {
        // With no pre-settlement to go by, the whole bill is put on the deposit if the cashier
        // agrees; a No stops the confirm here.
        if (!question(u"该医保病人尚未进行过预结算,本次医保支付的费用是否先从病人的预交金账户上扣除吗?"_s, u"确认"_s))
            return false;
        st.InsPrepaidAmount = Money();
        st.DepositCoverAmount = t.amount;
    }
    // The other part counts as covered only when the parameter is N; otherwise it stays in the
    // amount to be carried.
    st.PublicPartAmount = session::gParamSfxybfsjmje == u"N" ? t.other : Money();
    st.ArrearsAllowance = m_settings.bjjesfbkkqfje == u"Y" ? Money() : m_form.arrearsAllowed;
    // Besides giving the figure this call sets m_releaseReserve, and save() does the release
    // itself when the charge is really written.
    const Money reserve = refundableAfterRelease(v.PatientId);
    // Everything that can pay, less what the deposit must cover. A balance of 100, arrears of 20
    // and a bill of 130 with nothing else give -10, which leads to the question about a deposit.
    const Money covered = m_form.walletBalance + m_form.accountBalance + preBalance + st.PublicPartAmount
                          + st.ArrearsAllowance - st.DepositCoverAmount + swipeBalance + v.InsAccountBalance;
    if (covered - reserve + Epsilon >= Money())
        return true;
    const Money shortfall = covered - RefundableDeposit;
    const Money owed = shortfall < Money() ? Money() - shortfall : shortfall;
    // The wallet is mentioned only when it holds money, so other patients get the shorter text.
    const QString wallet =
        m_form.walletBalance > Money() ? u",电子钱包余额:"_s + m_form.walletBalance.plainText() : QString();
    if (!question(u"病人账户金额不够(其中账户余额:"_s + m_form.accountBalance.toString(2) + wallet + u",医保预支付:"_s
                      + st.InsPrepaidAmount.plainText() + u")"_s + u"\n\r"_s + u"请补交预交金后再进行本操作!"_s
                      + u"至少要交:【"_s + owed.plainText() + u"元】"_s + u"\n\r"_s + u"是否要先交足够的预交金后再进行本操作?"_s,
                  u"金额不足"_s, true))
        return false;
    return m_desk.takeDeposit(v.PatientId);
}

// What AdjustRefundableDeposit("0") will leave refundable, without touching the account yet.
Money ChargeSave::refundableAfterRelease(qint64 patientId)
{
    // Cleared first, so that a parameter of zero or less does not leave a release noted from an
    // earlier call.
    m_releaseReserve = false;
    const Money amount = Money::parse(session::parameterValue(u"SF_YBBRFYDJKYJE_PT"_s, u"0"_s)).value_or(Money());
    if (amount <= Money())
        return amount;
    m_releaseReserve = true;
    // A patient without a row of class 1 counts as having zero on hold. With 250 on hold and a
    // parameter of 200 the result is 50; without a row it is -200.
    const db::ResultSet rows = m_entry.db().query(u"SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00 = :lvBRID00 AND JFLBID = 1"_s,
                                                  {{u"lvBRID00"_s, patientId}});
    return (rows.empty() ? Money() : rows.first().money(u"TYJE00")) - amount;
}

// The settlement questions of an account bill, put before the save so
// that a No saves nothing. False when the operator declined; `asked` says whether it was put.
bool ChargeSave::settlementAsked(bool& asked)
{
    // Set before any return, so that the caller can tell "not asked" from "asked and agreed": both
    // return true, and the difference decides in followUp whether the settlement window opens.
    asked = false;
    const FeeVisit& v = m_entry.visit();
    // A scheme that settles every class leaves no account bill for the settlement window.
    if (v.AccountClassId == 0 || m_scheme.settlesEveryClass)
        return true;
    // This case has its own question and comes before the insurance id is looked at.
    // walletHandedOver and followUp test the same pair, so the three have to be changed together.
    if (m_form.deptHospitalId == u"970391" && v.FeeClassNo == 11) {
        asked = true;
        return question(u"由于该病人是公费病人,系统将继续进行费用结算，是否继续?"_s, u"提示"_s);
    }
    // Blank and 0 both mean that the patient has no insurance id, and then there is nothing to
    // ask.
    const QString insId = v.PatientInsId.trimmed();
    if (insId.isEmpty() || insId == u"0")
        return true;
    const QString letters = session::parameterValue(u"SF_SFFYDJTZFYJS"_s, u"N"_s).toUpper();
    const bool code = !m_form.checkupDiseaseCode.trimmed().isEmpty() || !m_form.specialDiseaseCode.trimmed().isEmpty();
    const bool rural = v.RuralCoopFlag == u"1";
    const bool classC = v.IsClassCPatient == u"Y";
    bool ask = false;
    // A patient who is neither rural nor class C is always asked. The others need a disease code
    // or a letter in the parameter: M for class C, Q for rural, either letter for both. A rural
    // patient without a code is asked with "NQ" but not with "NM".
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
    return question(u"病人费用登记成功! 由于该病人是医保持卡病人,系统将继续进行医保费用结算，是否继续?"_s, u"提示"_s);
}

// Checks first, then one save. The steps before save() either change nothing or keep what they do
// in short saves of their own, so a confirm that stops on the way leaves no bill. out.saved is set
// by the settlement steps alone, and a caller must not take a closed window for a saved charge.
ChargeOutcome ChargeSave::confirm()
{
    ChargeOutcome out;
    FeeVisit& v = m_entry.visit();
    // Otherwise followUp could put back a reserve that this confirm has not taken off.
    BalanceAdjusted = false;

    InsuredCharge insured(m_entry, m_form, *m_insured, m_ask, m_desk, m_settings);
    insured.prepareRequestValues();
    // Leftover send marks, and wallet money an earlier run took without booking, come first.
    if (!insured.pendingRecordsClear())
        return out;
    // Starts without a pre-settlement request; an earlier confirm's value must not carry over.
    m_insured->PreSettleRequest = u"N"_s;
    // A reserve other than 0 needs immediate settlement with the insurer. The two settings are
    // compared before the entries are looked at, and a clash stops the confirm.
    if (session::parameterValue(u"SF_YBBRFYDJKYJE_PT"_s, u"0"_s) != u"0" && !session::chargeParameters.insurance.settleImmediately) {
        m_ask.message(session::appTitle(), u"系统参数:SF_YBBRFYDJKYJE_PT<>0时,SF_YBFYDJSFLJJS值不能为N"_s, Icon::None);
        return out;
    }
    // The order matters: checkEntries works out the totals that checkAccount compares, and a
    // refused entry skips the account test with its deposit question.
    if (!checkEntries(out) || !checkAccount())
        return out;
    // OK stays disabled from here on, and the branches that let the cashier try again switch it
    // back on.
    out.okEnabled = false;

    db::Connection& db = m_entry.db();
    if (!m_form.registrationNo.trimmed().isEmpty()) {
        QString list = u"0"_s;
        db::Params params{{u"brid"_s, v.PatientId}, {u"ghh"_s, m_form.registrationNo}};
        QStringList marks;
        int i = 0;
        // Each order already in the bill becomes a parameter of its own. Orders 12 and 15 give
        // "YJDJH0 NOT IN (:o0, :o1)", with the numbers passed as values instead of being put into
        // the SQL text.
        for (const QString& n : entriesOf(m_entry.bill().orderNumbers())) {
            const QString name = u"o%1"_s.arg(i++);
            marks << u":"_s + name;
            params.push_back({name, idOf(n)});
        }
        // Without orders the condition is left out, since an empty NOT IN () is not valid SQL.
        const QString notIn = marks.isEmpty() ? QString() : u" AND YJDJH0 NOT IN (%1)"_s.arg(marks.join(u", "_s));
        const db::ResultSet rows = db.query(
            u"SELECT YJDJH0 FROM VW_SF_YJYW00 WHERE (CXDJH0 IS NULL OR CXDJH0 = 0) AND COALESCE(SFDJH0, 0) = 0 "
              "AND XMZT00 = '1' AND BRID00 = :brid AND GHH000 = :ghh"_s + notIn,
            params);
        // Yes goes back to the window with OK enabled so that the orders can be added; No carries
        // on without them.
        if (!rows.empty()
            && question(u"该病人还有医技单未记账,是否先添加医技单后,再继续?"_s, u"还有未记账的医技单"_s)) {
            out.okEnabled = true;
            return out;
        }
    }
    // A notice only: registrations still unsettled are listed by date and the confirm goes on.
    if (session::parameterValue(u"SF_SFTSSCWJSGGF"_s, u"N"_s) == u"Y" && insuredVisit()) {
        const db::ResultSet rows = db.query(
            u"SELECT DISTINCT GHRQ00 FROM SF_BRXXB0 a WHERE BRID00 = :brid AND FBBH00 = 3 AND GHID00 <> :ghid AND "
              "(EXISTS (SELECT 1 FROM YJ_YW0000 b, BM_GHFXM0 c WHERE b.ZYGHID = a.GHID00 AND b.ZLXMID = c.ZLXMID "
              "AND c.LBBH00 = a.GHLB00 AND b.SFDJH0 = 0) OR EXISTS (SELECT 1 FROM YJ_YW0000 b, BM_GHXMDY c "
              "WHERE b.ZYGHID = a.GHID00 AND b.ZLXMID = c.ZLXMID AND c.LBBH00 = a.GHLB00 AND b.SFDJH0 = 0))"_s,
            {{u"brid"_s, v.PatientId}, {u"ghid"_s, v.RegistrationId}});
        QString dates;
        for (const db::Row& r : rows)
            dates += r.str(u"GHRQ00") + u"，"_s;
        if (!dates.isEmpty())
            m_ask.message(u"提示"_s, u"该病人在"_s + dates + u"还有未结算挂号记录！"_s, Icon::Warning);
    }
    // The day's registration with the insurer before a cash bill, in its own short save.
    if (v.AccountClassId == 0 && !letteredSite() && !m_scheme.insurerApart) {
        insured.chooseExchangeFolder();
        // The swipe is for insured visits, while registerBeforeCashBill runs for any cash visit
        // that gets here. Because of the short circuit a failed swipe also skips the registration.
        if ((insuredVisit() && !insured.swipeCardAtSettlement()) || !insured.registerBeforeCashBill()) {
            out.okEnabled = true;
            return out;
        }
    }
    invoice::EBillService bills(db, m_ask, m_form.cashier());
    // Kept in a member because followUp prints by it after the commit. PrintSettlementInvoices
    // takes zero or more as a mode that issues an e-bill; a negative one goes straight to the
    // invoice.
    BillServiceMode = bills.GetBillServiceMode();
    if (v.AccountClassId == 0) {
        if (!bills.CheckBeforeSave(BillServiceMode, m_form.invoiceBookIssued, m_form.invoiceNo))
            return out;
        // The invoicing system is tried before anything is written, so that a dead connection is
        // found while there is still no bill. Other modes skip the attempt.
        if (invoice::InvoicingSystemOn() && BillServiceMode == -1
            && invoice::InvoicingSystem(db, m_ask, m_form.cashier()).ConnectInvoicingSystem() == 0) {
            m_ask.message(u"错误"_s, u"连接开票软件未成功，请检查系统！"_s, Icon::Critical);
            return out;
        }
    }

    bool asked = false;
    // A declined settlement closes the window with no bill written.
    if (!settlementAsked(asked)) {
        out.closeWindow = true;
        return out;
    }
    // An exception from either call ends in the error window with OK disabled, whatever a step had
    // set before it was thrown.
    try {
        applyAccountCeiling();
        save(out, asked);
    } catch (const std::exception& e) {
        m_desk.showForm({FailedCaption, u"系统错误,操作失败!请查看详细信息了解错误原因!"_s, QString::fromUtf8(e.what())});
        out.okEnabled = false;
    }
    return out;
}

void ChargeSave::applyAccountCeiling()
{
    // The visit's sequence goes into the options before the ceiling is applied. This runs ahead of
    // save(), which reads the bill as it stands afterwards.
    m_entry.options.visitSequence = m_form.visitSequence;
    if (const auto notices = m_entry.applyAccountCeiling())
        for (const QString& notice : *notices)
            m_ask.tell(session::appTitle(), notice);
}

// Ends a step that was refused: shows the reason, rolls the whole save back and enables OK again.
// It returns false every time, so a step can write "return refused(...)". A given message replaces
// the procedure's user text, while the system text is shown as the detail in both cases.
bool ChargeSave::refused(db::SaveScope& scope, ChargeOutcome& out, const QString& message)
{
    m_desk.showForm({FailedCaption, message.isEmpty() ? LastUserMessage : message, LastSystemMessage});
    scope.rollback();
    out.focus = ChargeFocus::Grid;
    out.okEnabled = true;
    return false;
}

// An empty user message means success. Both messages are overwritten by the next call, so a
// refusal has to be shown before another procedure runs.
bool ChargeSave::runProc(ProcRun& run)
{
    run.proc.execProc();
    LastUserMessage = run.proc.str(u"AS_YHMSG0"_s);
    LastSystemMessage = run.proc.str(u"AS_SYSMSG"_s);
    return LastUserMessage.isEmpty();
}

// One save's working values, handed from step to step.
struct ChargeSave::SaveRun {
    SaveRun(db::SaveScope& s, ChargeOutcome& o) : scope(s), out(o) {}
    db::SaveScope& scope;
    ChargeOutcome& out;
    QStringList rxs, orders;
    qint64 op = 0;
    QString opName;
    qint64 opDept = 0;
    QString windowNo;
    // Zero until the walk-in and registration steps are through; lines, documents and the bill are
    // then all written under the same number.
    qint64 billNo = 0;
    bool ownerUpdate = false; // a walk-in became a patient: the documents get their owner
    bool choose = false;      // the cashier chooses the public-medical category or ratio
    bool wasInsured = false;  // the visit was insured and is no longer
    // The cash settlement's header values.
    Totals totals;
    // Set in settleCash and false for an account visit, whose settlement header is then written as
    // not insured.
    bool registeredWithInsurer = false;
    qint64 paymentDoc = 0;
    // The document numbers that writeSettlement gets from the header procedure, needed later by
    // the insurer's settlement and the scheme's own records.
    InsuredCharge::HeaderDocs docs;
};

void ChargeSave::save(ChargeOutcome& out, bool settlementAgreed)
{
    FeeVisit& v = m_entry.visit();
    FeeBill& bill = m_entry.bill();
    db::Connection& db = m_entry.db();
    // Results of an earlier run are cleared, because followUp takes a SettlementNo other than 0 as
    // proof that this save wrote a settlement.
    SettlementNo = 0;
    PaymentDocNo = 0;
    CashDue = Money();
    m_insAccountBalance.reset();
    // Both lists are taken before the save and handed unchanged to the settlement window by
    // followUp.
    const QString rxList = listOf(bill.rxNumbers());
    const QString orderList = listOf(bill.orderNumbers());

    db::SaveScope scope(db);
    SaveRun run(scope, out);
    run.rxs = entriesOf(bill.rxNumbers());
    run.orders = entriesOf(bill.orderNumbers());
    run.op = m_form.operatorId;
    run.opName = m_form.operatorName;
    run.opDept = m_form.operatorDeptId;
    // The window number goes to the prescription procedure as a number, so a blank one is sent as
    // 0.
    run.windowNo = m_form.cashierWindowNo.trimmed().isEmpty() ? u"0"_s : m_form.cashierWindowNo;
    run.choose = m_settings.publicCashChooseCategory == u"Y" || m_settings.publicCashChooseRatio == u"Y";
    // True when the stored fee class was 3 and the one chosen now is another. The ratio procedure
    // gets it as 1 or 0.
    run.wasInsured = v.saved.feeClassNo.trimmed() == u"3" && v.current.feeClassNo.trimmed() != u"3";

    // What the confirm decided for the account is written here, so a confirm that stops leaves
    // the account as it was.
    if (insuredVisit() && m_insured->PreSettledAmount > Money())
        interfaces::UpdateAccountInsuranceAmounts(db, m_insured->PreSettleReply, v.PatientId);
    // Does what refundableAfterRelease only counted with. As part of this save it is undone with
    // the bill when a later step refuses.
    if (m_releaseReserve)
        adjustRefundableDeposit(false, v.PatientId);
    // The walk-in step may give the visit its patient id, which the following steps write into
    // their rows. The first step that returns false skips the rest.
    if (!specialDiseaseDrugsAllowed(run) || !registerWalkIn(run) || !settleInsuredRegistrationCash(run))
        return;
    // Comes before any line is written, since it records the balance that payWalletShare later
    // compares with.
    holdWalletBalance();
    // Marks of the imported documents (cash flags, decoctions) belong to this save.
    m_entry.importState().marks.apply(db);

    // A bill number supplied by the scheme is used as it is; otherwise the sequence gives a new
    // one.
    run.billNo = m_scheme.billNo != 0 ? m_scheme.billNo : db.nextValue(u"SQ_SF_BRJFB0_DJH000"_s);
    // The bill comes last because its procedure and the account test after it look at lines
    // already stored under this number.
    if (!registerLines(run) || !chargePrescriptions(run) || !chargeOrders(run) || !registerBill(run))
        return;
    out.billNo = run.billNo;
    // Starts as the bill's cash part; settleCash may round it and then replace it with the amount
    // actually booked.
    CashDue = bill.totals().cash;

    if (v.AccountClassId == 0) {
        if (!settleCash(run))
            return;
    } else if (!settleAccount(run, settlementAgreed)) {
        return;
    }
    followUp(out, run.billNo, settlementAgreed, rxList, orderList);
}

// The special-disease drug check of an insured visit: drugs outside the disease's list stop the save.
bool ChargeSave::specialDiseaseDrugsAllowed(SaveRun& run)
{
    // Needs an insured visit, the setting and a disease code; when one is missing the drugs are
    // not checked.
    if (!(insuredVisit() && session::chargeParameters.insurance.settleBySpecialDisease == u"Y" && !m_form.specialDiseaseCode.trimmed().isEmpty()))
        return true;
    db::Connection& db = m_entry.db();
    QStringList found;
    for (const QString& rx : run.rxs) {
        ProcRun p(db, u"SP_SF_TSBZWMLTS"_s);
        p.set(u"PBRID00"_s, m_entry.visit().PatientId).set(u"PTSBZBH"_s, m_form.specialDiseaseCode.trimmed())
            .set(u"PGHH000"_s, m_form.registrationNo.trimmed()).set(u"PJZDH00"_s, 0).set(u"PTEMPID"_s, 0).set(u"as_CFLSH0"_s, rx);
        // Run directly and not through runProc, because the answer here is a list of drug names
        // rather than a refusal message.
        p.proc.execProc();
        const QString names = p.proc.str(u"PYPMCS0"_s).trimmed();
        // The loop goes through all prescriptions before it stops, so the cashier sees the drugs
        // of every one in a single message.
        if (!names.isEmpty())
            found << names;
    }
    if (found.isEmpty())
        return true;
    m_ask.message(session::appTitle(), found.join(u"\r"_s), Icon::None);
    // The save is already open and may have changed the account by now, so the stop has to roll it
    // back.
    run.scope.rollback();
    run.out.okEnabled = true;
    return false;
}

// A walk-in becomes a patient; a temporary prescription takes the typed name.
bool ChargeSave::registerWalkIn(SaveRun& run)
{
    FeeVisit& v = m_entry.visit();
    // A visit with a patient id is registered already, and its documents keep their owner.
    if (v.PatientId != 0)
        return true;
    db::Connection& db = m_entry.db();
    if (m_form.recordNo.trimmed().isEmpty())
        m_form.recordNo = u"0"_s;
    ProcRun p(db, u"SP_SF_BRXXB0_ADD000"_s);
    p.set(u"AD_CZY000"_s, run.op).set(u"AS_BRXM00"_s, m_form.patientName.trimmed()).set(u"AS_BRXB00"_s, m_form.sex.trimmed())
        .set(u"AS_BRBLH0"_s, m_form.recordNo.trimmed());
    if (!runProc(p)) {
        // Left at 0 so that the next confirm tries the registration again.
        v.PatientId = 0;
        return refused(run.scope, run.out);
    }
    v.PatientId = p.proc.integer(u"AD_BRID00"_s);
    const ImportState& imp = m_entry.importState();
    // Limited to a visit without a registration where the setting and the import mark allow it,
    // and then it renames just the last imported prescription.
    if (v.RegistrationId == 0 && m_settings.tempRxNameEntry == u"Y" && imp.ImportMark == u"0")
        db.exec(u"UPDATE YF_MZCF00 SET BRXM00 = :name, XB0000 = :sex WHERE CFLSH0 = :cf"_s,
                {{u"name"_s, m_form.patientName.trimmed()}, {u"sex"_s, m_form.sex}, {u"cf"_s, imp.LastImportedDocNo}});
    // chargePrescriptions reads this and writes the new patient id into each prescription of the
    // bill.
    run.ownerUpdate = true;
    return true;
}

// An insured cash visit's registration turns to cash where the parameter says so.
bool ChargeSave::settleInsuredRegistrationCash(SaveRun& run)
{
    const FeeVisit& v = m_entry.visit();
    // All three conditions must hold; other visits pass through with nothing changed.
    if (!(v.FeeClassNo == 3 && m_settings.yjjghzxj && v.AccountClassId == 0))
        return true;
    ProcRun p(m_entry.db(), u"SP_SF_YJJGHZXJ_EDIT00"_s);
    p.set(u"AD_GHID00"_s, v.RegistrationId).set(u"AD_CZBZ00"_s, 1);
    if (!runProc(p)) {
        refused(run.scope, run.out);
        // Must come after refused(), which enables OK: this refusal keeps the button disabled.
        run.out.okEnabled = false;
        return false;
    }
    return true;
}

// The wallet's balance is held back from the deposit account while the bill is written.
void ChargeSave::holdWalletBalance()
{
    const FeeVisit& v = m_entry.visit();
    // Zero means that nothing is held, and payWalletShare and walletHandedOver then do nothing.
    WalletAmountAtSave = AccountBalanceAtSave = Money();
    // For account visits with money in the wallet while the wallet is in use. An insured visit
    // with a reserve parameter other than 0 is left out.
    if (v.AccountClassId != 0 && m_form.walletBalance > Money() && session::gUseEWallet == u"1"
        && !(insuredVisit() && session::parameterValue(u"SF_YBBRFYDJKYJE_PT"_s, u"0"_s) != u"0")) {
        WalletAmountAtSave = m_form.walletBalance;
        // Read before the stop amount changes, so the figure is the balance as it was without the
        // wallet's share.
        AccountBalanceAtSave = Money::parse(common::GetAccountBalance(QString::number(v.PatientId))).value_or(Money());
        // The wallet's amount is entered with a minus here, and payWalletShare enters the same
        // amount with a plus, so the two cancel out.
        tables::Accounts::addStopAmount(m_entry.db(), v.PatientId, Money() - WalletAmountAtSave);
    }
}

// The keyed lines (those of no document) as lines of the bill.
bool ChargeSave::registerLines(SaveRun& run)
{
    FeeBill& bill = m_entry.bill();
    db::Connection& db = m_entry.db();
    const qint64 visitDept = m_form.visitDeptId;
    // A line with an item and no document number. Lines of prescriptions and orders are charged in
    // their own steps, so taking them here would charge them twice.
    const auto keyed = [&bill](int row) { return bill.line(row).hasItem() && bill.line(row).docNo.trimmed().isEmpty(); };
    // Counted beforehand, so that exactly as many sequence values are reserved as lines are
    // written.
    int keyedLines = 0;
    for (int row = 0; row < bill.lineCount(); ++row)
        keyedLines += keyed(row) ? 1 : 0;
    // The keyed lines' ids in one step rather than one by one.
    db.reserveValues(u"SQ_SF_FYMX00_MXID00"_s, keyedLines);
    // Written together: the bill's items looked up once and the lines in a few statements, with
    // the values and the refusal the line procedure (SP_SF_FYMX00_REG000) would give each.
    std::vector<tables::FeeLines::New> lines;
    lines.reserve(size_t(keyedLines));
    for (int row = 0; row < bill.lineCount(); ++row) {
        if (!keyed(row))
            continue;
        FeeLine& l = bill.line(row);
        // Written back into the bill's line, not just into the copy that is sent.
        if (l.registerFlag.trimmed().isEmpty())
            l.registerFlag = u"1"_s;
        // The ordering department and doctor come from the visit when it has them; otherwise the
        // line's executing department and doctor stand in. A visit department of 0 with an
        // executing department of 45 stores 45 for both.
        lines.push_back({.item = idOf(l.itemId),
                         .name = l.name,
                         .spec = l.spec,
                         .unit = l.unit,
                         .unitPrice = db::Value(l.price).toDouble(),
                         .quantity = l.quantity.toDouble(),
                         .total = l.amount,
                         .cash = l.cash,
                         .account = l.account,
                         .other = l.other,
                         .wholeSelf = l.selfPaid,
                         .ratio = l.selfPayRatio.toDouble(),
                         .orderingDept = visitDept != 0 ? visitDept : idOf(l.execDeptId),
                         .orderingDoctor = m_form.visitDoctorId != 0 ? m_form.visitDoctorId : idOf(l.doctorId),
                         .execDept = idOf(l.execDeptId),
                         .execDoctor = idOf(l.doctorId),
                         .priced = l.registerFlag});
    }
    // One refusal stops the whole batch. It is split into the two members so that refused() can
    // show it like a procedure's.
    if (const auto refusal = server::addBillLines(db, run.billNo, lines)) {
        LastUserMessage = refusal->first;
        LastSystemMessage = refusal->second;
        return refused(run.scope, run.out);
    }
    if (m_form.looseRxFlag == u"1" && m_settings.mzlscfsfcsmfh == u"Y") {
        db.exec(u"UPDATE YF_MZCF00 SET GHH000 = :ghh WHERE CFLSH0 = :cf"_s,
                {{u"ghh"_s, m_form.registrationNo.trimmed()}, {u"cf"_s, m_entry.importState().LastImportedDocNo}});
        // Makes chargePrescriptions write the patient id into the prescriptions, as for a walk-in.
        run.ownerUpdate = true;
    }
    return true;
}

// The parts and ratios of a document's imported lines; `lastRow` is its last line (-1: none).
bool ChargeSave::chargeDocumentLines(SaveRun& run, const QString& no, const char* kind, int& lastRow)
{
    const FeeVisit& v = m_entry.visit();
    const FeeBill& bill = m_entry.bill();
    db::Connection& db = m_entry.db();
    // Stays -1 when no line of the bill belongs to the document; chargeOrders depends on that.
    lastRow = -1;
    for (int row = 0; row < bill.lineCount(); ++row) {
        const FeeLine& l = bill.line(row);
        if (l.docNo.trimmed() != no)
            continue;
        lastRow = row;
        // Stores the line's self-paid amount. The account part goes along only for fee classes
        // other than 1 and 3, which send zero.
        ProcRun p(db, u"SP_SF_YJCF00_QZFJE0"_s);
        p.set(u"ad_BRID00"_s, v.PatientId).set(u"AD_ID0000"_s, idOf(l.detailId)).set(u"AD_JE0000"_s, l.selfPaid)
            .set(u"ad_JZJE00"_s, (v.FeeClassNo != 3 && v.FeeClassNo != 1) ? l.account : Money())
            .set(u"AS_BZ0000"_s, QString::fromUtf8(kind));
        // Returns without a rollback; the callers do that through refused(), which shows the
        // message kept by runProc.
        if (!runProc(p))
            return false;
        // The ratio shown to the cashier is stored line by line, with the reason, when a setting
        // lets him choose the category or the ratio.
        if (run.choose) {
            ProcRun r(db, u"SP_SF_YJCF00_XGZFBL"_s);
            r.set(u"AD_ID0000"_s, idOf(l.detailId)).set(u"AS_YJCFH0"_s, no).set(u"AD_SFXMID"_s, idOf(l.itemId))
                .set(u"AD_DJH000"_s, run.billNo).set(u"AD_ZFBL00"_s, l.shownRatio.toDouble()).set(u"AS_BZ0000"_s, QString::fromUtf8(kind))
                .set(u"AD_CZY000"_s, run.op).set(u"AS_CZYXM0"_s, run.opName).set(u"as_XGYY00"_s, m_entry.RatioChangeReason)
                .set(u"ad_OLDYB0"_s, run.wasInsured ? 1 : 0);
            if (!runProc(r))
                return false;
        }
    }
    return true;
}

// A lettered site's document: its executing department, and its record's charge time.
bool ChargeSave::letteredDocumentSteps(SaveRun& run, const QString& no, const char* kind, const char* drugFlag)
{
    db::Connection& db = m_entry.db();
    ProcRun p(db, u"SP_SF_YJCF00_XGZXKS"_s);
    p.set(u"AS_YJCFH0"_s, no).set(u"AS_BZ0000"_s, QString::fromUtf8(kind)).set(u"AD_DLKSBH"_s, run.opDept).set(u"AD_CZY000"_s, run.op);
    // The result is not tested on the spot: LastUserMessage keeps it, and the return below turns
    // it into success or failure after the charge time is stamped.
    runProc(p);
    tables::DiscountRecords::stampCharged(db, QByteArrayView(drugFlag) == "Y", no, db.serverNow());
    return LastUserMessage.isEmpty();
}

bool ChargeSave::chargePrescriptions(SaveRun& run)
{
    db::Connection& db = m_entry.db();
    // Each prescription goes through the same order: its owner if that changed, its lines, the
    // lettered site's extra steps, and then its own charge under the bill number.
    for (const QString& rx : run.rxs) {
        if (run.ownerUpdate)
            db.exec(u"UPDATE YF_MZCF00 SET BRID00 = :brid WHERE CFLSH0 = :cf"_s, {{u"brid"_s, m_entry.visit().PatientId}, {u"cf"_s, rx}});
        int last = -1;
        // The extra steps run at a lettered site and only when the lines went through. Either
        // failure leaves its message for refused().
        if (!chargeDocumentLines(run, rx, "0", last) || (letteredSite() && !letteredDocumentSteps(run, rx, "0", "Y")))
            return refused(run.scope, run.out);
        ProcRun p(db, u"SP_SF_YFCF00"_s);
        p.set(u"AS_CFLSH0"_s, rx).set(u"AD_DJH000"_s, run.billNo).set(u"AD_SFCKBH"_s, idOf(run.windowNo))
            .set(u"AS_SFQZF0"_s, u"N"_s);
        if (!runProc(p))
            return refused(run.scope, run.out);
    }
    return true;
}

bool ChargeSave::chargeOrders(SaveRun& run)
{
    db::Connection& db = m_entry.db();
    for (const QString& order : run.orders) {
        int last = -1;
        if (!chargeDocumentLines(run, order, "1", last) || (letteredSite() && !letteredDocumentSteps(run, order, "1", "N")))
            return refused(run.scope, run.out);
        // The order takes its executing department and doctor from its last line in the bill; an
        // order without lines sends 0 for both. Rows 2, 3 and 6 of one order mean row 6 decides.
        const FeeLine* lastLine = last >= 0 ? &m_entry.bill().line(last) : nullptr;
        ProcRun p(db, u"SP_SF_YJDJ00"_s);
        p.set(u"AD_YJDJH0"_s, idOf(order)).set(u"AD_DJH000"_s, run.billNo)
            .set(u"AD_ZXKS00"_s, lastLine ? idOf(lastLine->execDeptId) : 0).set(u"AD_ZXYS00"_s, lastLine ? idOf(lastLine->doctorId) : 0);
        if (!runProc(p))
            return refused(run.scope, run.out);
        if (letteredSite()) {
            ProcRun e(db, u"SP_YJ_YWZXGD"_s);
            e.set(u"PYJDJH0"_s, order).set(u"PZXJLID"_s, 0).set(u"PZXR000"_s, run.op).set(u"PZXKS00"_s, run.opDept).set(u"PZXSL00"_s, 0)
                .set(u"PXTZDZX"_s, u"Y"_s).set(u"PCOMMIT"_s, u"N"_s);
            // This procedure's failure is taken from a DbError instead of a user message, so it is
            // caught here and rolled back by hand. Any other exception goes up to confirm().
            try {
                e.proc.execProc();
            } catch (const db::DbError& err) {
                run.scope.rollback();
                m_desk.showForm({u"费用登记"_s, err.text(), {}});
                run.out.okEnabled = true;
                return false;
            }
        }
    }
    return true;
}

// The bill itself, against the patient's account class.
bool ChargeSave::registerBill(SaveRun& run)
{
    const FeeVisit& v = m_entry.visit();
    ProcRun p(m_entry.db(), u"SP_SF_BRFY00_REG000"_s);
    p.set(u"AS_YBDJH0"_s, u"0"_s)
        .set(u"AS_MZH000"_s, m_form.registrationNo.trimmed().isEmpty() ? u"0"_s : m_form.registrationNo)
        .set(u"AD_MZID00"_s, v.RegistrationId).set(u"AS_JFLBMC"_s, m_form.accountClassName).set(u"AD_BRID00"_s, v.PatientId)
        .set(u"AS_XM0000"_s, m_form.patientName).set(u"AD_BRFB00"_s, idOf(v.current.feeClassNo)).set(u"AD_CZY000"_s, run.op)
        .set(u"AS_CZYXM0"_s, run.opName).set(u"AD_CZYKS0"_s, run.opDept).set(u"AD_DJH000"_s, run.billNo);
    // The second test runs after the bill is stored, so that this bill is among the open ones it
    // adds up. Both refusals show the same text, and the detail from LastSystemMessage tells them
    // apart. Cash and insured visits skip the second test.
    if (!runProc(p) || (v.AccountClassId != 0 && !insuredVisit() && !accountCarriesOpenBills(run.billNo)))
        return refused(run.scope, run.out, u"病人费用登记失败,请核对病人的账户金额是否足够或查看详细信息查找登记失败原因!"_s);
    return true;
}

// An account bill waits for its settlement, which takes the cash part of every open bill of the
// account whatever the balance is then: under the account's lock, the stored balance, the arrears
// allowed and the wallet's share to come must carry them all, this bill with them.
bool ChargeSave::accountCarriesOpenBills(qint64 billNo)
{
    db::Connection& db = m_entry.db();
    const qint64 patient = m_entry.visit().PatientId;
    // The procedure was given the account class by name, so its id is read back from the stored
    // bill.
    const db::ResultSet bill = db.query(u"SELECT JFLBID FROM SF_BRFY00 WHERE DJH000 = :djh"_s, {{u"djh"_s, billNo}});
    const qint64 accountClass = bill.empty() ? 0 : bill.first().integer(u"JFLBID");
    if (accountClass == 0)
        return true;
    // The lock comes before the sum. Without it two desks could both count the same balance and
    // each find its bill covered.
    const std::optional<tables::Accounts::Row> account = tables::Accounts::lock(db, patient, accountClass);
    if (!account)
        return true;
    const Money owed = tables::Accounts::heldByOpenBills(db, patient, accountClass);
    const Money arrears = m_settings.bjjesfbkkqfje == u"Y" ? Money() : account->arrearsAllowed;
    // With a balance of 100, arrears of 20 and a wallet share of 10, open bills of 130 pass and
    // 130.01 are refused.
    if (owed <= account->total + arrears + WalletAmountAtSave)
        return true;
    // Just the detail text is set here; registerBill supplies the message above it.
    LastSystemMessage = u"病人账户金额不够! 余额:%1 允许欠费:%2 未结算费用:%3"_s.arg(account->total.toString(2), arrears.toString(2),
                                                                               owed.toString(2));
    return false;
}

// A cash visit's settlement: its header, registration fees and details, the ratio change and the
// public-medical record.
bool ChargeSave::writeSettlement(SaveRun& run)
{
    const FeeVisit& v = m_entry.visit();
    db::Connection& db = m_entry.db();
    const Totals& t = run.totals;
    // Added up from the parts, not taken from the bill's amount, so that the total agrees with a
    // CashDue that settleCash has rounded. An account part of 20, cash of 12.3 and another part of
    // 5 give 37.3.
    const Money total = t.account + CashDue + t.other;
    ProcRun h(db, u"SP_SF_JFJZB0_REG000"_s);
    h.set(u"AD_BRID00"_s, v.PatientId).set(u"AS_JFLBMC"_s, m_form.accountClassName).set(u"AD_TCJJZF"_s, 0).set(u"AD_GRZHZF"_s, 0)
        .set(u"AD_ZFJE00"_s, CashDue).set(u"AD_JZJE00"_s, t.account).set(u"AS_ZPZH00"_s, v.current.category).set(u"AD_JFCZY0"_s, run.op)
        .set(u"AS_CZYXM0"_s, run.opName).set(u"AS_SFYB00"_s, run.registeredWithInsurer ? u"Y"_s : u"N"_s).set(u"AS_SFJF00"_s, u"Y"_s);
    if (!runProc(h))
        return refused(run.scope, run.out);
    // Goes to the member because printing and the hand-over in followUp need it after SaveRun is
    // gone.
    SettlementNo = h.proc.integer(u"AD_JZDH00"_s);
    run.paymentDoc = h.proc.integer(u"AD_DJH000"_s);
    InsuredCharge::HeaderDocs& docs = run.docs;
    docs.djh = run.paymentDoc;
    docs.tjdjh = h.proc.integer(u"AD_TJDJH0"_s);
    docs.gzdjh = h.proc.integer(u"AD_GZDJH0"_s);
    docs.sbzhdh = h.proc.integer(u"AD_SBZHDH"_s);
    docs.sbtjdh = h.proc.integer(u"AD_SBTJDH"_s);
    docs.jjdjh = h.proc.integer(u"AD_JJDJH0"_s);
    docs.sydjh = h.proc.integer(u"AD_SYDJH0"_s);
    docs.sbdjh = h.proc.integer(u"AD_SBDJH0"_s);
    docs.bjdjh = h.proc.integer(u"AD_BJDJH0"_s);
    docs.gwydjh = h.proc.integer(u"AD_GWYDJH"_s);
    for (const FeeLine& l : m_entry.bill().lines()) {
        // Registration fees are recognised by their document text. For these lines the item id
        // holds the registration's document number, which is what the procedure receives.
        if (l.docNo.trimmed() != RegFeeDocText)
            continue;
        ProcRun p(db, u"SP_SF_BRGHXX_ADD000"_s);
        p.set(u"AD_DJH000"_s, idOf(l.itemId)).set(u"AD_JZDH00"_s, SettlementNo).set(u"AD_CZY000"_s, run.op)
            .set(u"AS_CZYXM0"_s, run.opName).set(u"AD_CZYKS0"_s, run.opDept);
        if (!runProc(p))
            return refused(run.scope, run.out);
    }
    // An account bill's settlement takes no invoice number: none is printed for it.
    const bool noInvoice = session::gPrintSettlementMode != u"N" || v.AccountClassId != 0
                           || (session::gHospitalId.trimmed() == u"970263" && v.FeeClassNo == 22);
    // The details procedure gets this word in place of a blank name or sex.
    const QString unknown = u"未知"_s;
    ProcRun d(db, u"SP_SF_JZMX00_REG000"_s);
    d.set(u"AD_BRID00"_s, v.PatientId)
        .set(u"AS_BRXM00"_s, m_form.patientName.trimmed().isEmpty() ? unknown : m_form.patientName)
        .set(u"AS_BRXB00"_s, m_form.sex.trimmed().isEmpty() ? unknown : m_form.sex).set(u"AD_MZID00"_s, v.RegistrationId)
        .set(u"AD_JFDJH0"_s, run.paymentDoc).set(u"AD_DJH000"_s, run.billNo).set(u"AD_JZDH00"_s, SettlementNo)
        .set(u"AS_YJJXH0"_s, noInvoice ? u"0"_s : m_form.invoiceNo.trimmed()).set(u"AD_JFCZY0"_s, run.op).set(u"AS_CZYXM0"_s, run.opName)
        .set(u"AD_BRZJE0"_s, total).set(u"AD_HJJE00"_s, total).set(u"AD_JZJE00"_s, t.account).set(u"AD_GFJE00"_s, t.other)
        .set(u"AD_JMJE00"_s, 0).set(u"AD_GRZHZF"_s, 0).set(u"AD_TCJJZF"_s, 0).set(u"AD_ZFJE00"_s, common::RoundMoneyIfSet(CashDue))
        .set(u"AD_XJFKJE"_s, CashDue).set(u"AD_ZZFKJE"_s, 0).set(u"AS_JMYY00"_s, QString())
        .set(u"AD_FBBH00"_s, idOf(v.current.feeClassNo)).set(u"AS_YBLB00"_s, v.current.category)
        .set(u"AS_YBBRLB"_s, v.current.patientClass).set(u"as_SFJSD0"_s, session::gPrintSettlementMode);
    if (!runProc(d))
        return refused(run.scope, run.out);
    if (run.choose) {
        // Records the fee class as stored and as chosen now, next to the ratio changes that
        // chargeDocumentLines wrote line by line.
        ProcRun c(db, u"SP_SF_YJCF00_XGZFBL_ADD"_s);
        c.set(u"AD_DJH000"_s, run.billNo).set(u"AD_JZDH00"_s, SettlementNo).set(u"AD_YFBBH0"_s, idOf(v.saved.feeClassNo))
            .set(u"AD_XFBBH0"_s, idOf(v.current.feeClassNo)).set(u"AS_BZ0000"_s, m_entry.InsClassChangeReason)
            .set(u"AD_CZY000"_s, run.op).set(u"AS_CZYXM0"_s, run.opName);
        runProc(c);
    }
    if (letteredSite() && v.current.feeClassName.contains(u"市公医"_s)) {
        ProcRun g(db, u"SP_SF_GYBRFYBB_RZ0000"_s);
        common::SetPublicMedicalCostArgs(g.proc, {v.PatientId, m_form.patientName, SettlementNo, run.op, run.opName,
                                                  m_form.publicMedicalSerial, m_entry.PublicMedicalCertNo,
                                                  m_form.publicMedicalSerialIsNew});
        if (!runProc(g))
            return refused(run.scope, run.out);
    }
    return true;
}

// A cash visit: the settlement, the insurer's share and the payment, committed together.
bool ChargeSave::settleCash(SaveRun& run)
{
    const FeeVisit& v = m_entry.visit();
    db::Connection& db = m_entry.db();
    ChargeOutcome& out = run.out;
    db::SaveScope& scope = run.scope;
    run.totals = m_entry.bill().totals();
    const QString regNo = v.InsuranceRegNo.trimmed();
    // Blank and 0 both mean no registration with the insurer.
    run.registeredWithInsurer = !regNo.isEmpty() && regNo != u"0";
    // Rounded before the header is written, so that the header, the details and the insurer work
    // from the same cash amount. With the format "0.0" an amount of 12.34 becomes 12.3; with any
    // other it keeps two decimals.
    if (run.registeredWithInsurer)
        CashDue = CashDue.rounded(session::chargeParameters.insurance.moneyRoundFormat == u"0.0" ? 1 : 2);
    if (!writeSettlement(run))
        return false;
    // The scheme's hooks are optional. They write their own texts into the two message members,
    // which is why refused() can be called without a message.
    if (m_scheme.record && !m_scheme.record(db, SettlementNo, run.docs.tjdjh, run.paymentDoc, LastUserMessage, LastSystemMessage))
        return refused(scope, out);
    if (m_scheme.recordWithAccount && !m_scheme.recordWithAccount(db, SettlementNo, run.docs.tjdjh, run.docs.gzdjh, run.paymentDoc,
                                                                  LastUserMessage, LastSystemMessage))
        return refused(scope, out);
    // The insurer's settlement joins the charge's save: it is committed with the payment, and
    // reversed when the payment fails.
    std::optional<InsuredCharge> insured;
    QString insuranceDoc;
    if (run.registeredWithInsurer && !letteredSite() && !m_form.notSendToInsurer && !m_scheme.insurerApart) {
        // Left empty when the bill does not go to the insurer, and the steps after the payment use
        // that to tell whether there is anything to complete or reverse.
        insured.emplace(m_entry, m_form, *m_insured, m_ask, m_desk, m_settings);
        if (!insured->settle(scope, SettlementNo, run.docs, CashDue, insuranceDoc)) {
            out.okEnabled = true;
            out.focus = ChargeFocus::Grid;
            return false;
        }
        m_insAccountBalance = interfaces::ReportedAccountBalance(m_insured->LastReply);
    }

    // The stored settlement is read back, because the insurer's share may have changed the amounts
    // since writeSettlement. What is booked is also what the cashier collects.
    const db::ResultSet booked =
        db.query(u"SELECT HJJE00, ZFJE00, JZJE00 FROM SF_JZB000 WHERE JZDH00 = :lvJZDH00"_s, {{u"lvJZDH00"_s, SettlementNo}});
    if (!booked.empty()) {
        Totals b = run.totals;
        b.amount = booked.first().money(u"HJJE00");
        b.cash = booked.first().money(u"ZFJE00");
        b.account = booked.first().money(u"JZJE00");
        out.booked = b;
        CashDue = b.cash;
    }
    PaymentDocNo = run.paymentDoc;
    // The bill and its payment are one save in every mode: the payment-modes dialog commits it
    // with the payment rows, and a payment that fails (or is cancelled) leaves no bill behind.
    bool paid = true;
    // With N there is no payment window: the change is shown and the save is committed at once.
    if (session::parameterValue(u"SF_XJJSSFXSZFFS"_s, u"Y"_s) == u"N") {
        m_desk.showCashChange(CashDue);
        scope.commit();
    } else if (isDue(CashDue)) {
        // The window gets the open save and may finish it together with its payment rows, so the
        // commit below first asks whether that has happened.
        paid = m_desk.pay(paymentRequest(CashDue, PaymentDocNo), scope);
        if (paid && !scope.finished())
            scope.commit();
    } else {
        // Nothing left to pay, for instance when the insurer carries everything: the bill is
        // committed without a payment window.
        scope.commit();
    }
    if (!paid) {
        if (!scope.finished())
            scope.rollback();
        // The insurer's settlement is not undone by the database rollback, so it is reversed
        // separately, and only once the bill itself is gone.
        if (insured)
            insured->reverseAfterRollback(insuranceDoc);
        // The booked totals belonged to the settlement just rolled back and must not be shown.
        out.booked.reset();
        out.focus = ChargeFocus::Grid;
        out.okEnabled = true;
        return false;
    }
    // Comes after the commit, when the bill can no longer disappear.
    if (insured)
        insured->completed();
    out.saved = true;
    out.settlementNo = SettlementNo;
    return true;
}

// An account visit: the wallet's share, then the commit.
bool ChargeSave::settleAccount(SaveRun& run, bool settlementAgreed)
{
    QString record;
    // A scheme of this kind writes a settlement for an account visit too. SettlementNo is then not
    // 0, which lets the later steps that test it run.
    if (m_scheme.settlesEveryClass) {
        run.totals = m_entry.bill().totals();
        if (!writeSettlement(run))
            return false;
        db::Connection& db = m_entry.db();
        if (m_scheme.record && !m_scheme.record(db, SettlementNo, run.docs.tjdjh, run.paymentDoc, LastUserMessage, LastSystemMessage))
            return refused(run.scope, run.out);
        if (m_scheme.recordWithAccount && !m_scheme.recordWithAccount(db, SettlementNo, run.docs.tjdjh, run.docs.gzdjh,
                                                                      run.paymentDoc, LastUserMessage, LastSystemMessage))
            return refused(run.scope, run.out);
        run.out.settlementNo = SettlementNo;
    }
    if (m_scheme.recordAccount && !m_scheme.recordAccount(m_entry.db(), LastUserMessage, LastSystemMessage))
        return refused(run.scope, run.out);
    // Either the settlement window takes the wallet's share over or it is paid now. A failed
    // payment has already rolled the save back.
    if (!walletHandedOver(settlementAgreed) && !payWalletShare(run.scope, run.out, record))
        return false;
    run.scope.commit();
    // Dropped only after the commit. If the program stops in between, the record is still there to
    // show that wallet money was taken.
    if (!record.isEmpty())
        interfaces::WalletRecovery().drop(record);
    run.out.saved = true;
    return true;
}

namespace {

// A settlement split over invoices: each invoice row in turn, and where there are several the
// self-pay ratio of each before it.
void PrintSplitInvoices(db::Connection& db, Ask& ask, ChargeDesk& desk, qint64 settlementNo)
{
    invoice::gInvoiceFormMode = u"1"_s;
    // All invoices of the settlement's group, in number order, found through the invoice number
    // stored with the settlement.
    const db::ResultSet rows = db.query(u"SELECT A.PJH000, A.SFDY00 FROM SF_PJSYQK A, SF_JZB000 B "
                                         "WHERE B.PJH000 = A.FZPJH0 AND B.JZDH00 = :lvJZDH00 ORDER BY A.PJH000"_s,
                                        {{u"lvJZDH00"_s, settlementNo}});
    invoice::gSettlementInvoiceCount = int(rows.size());
    int k = 1;
    for (const db::Row& r : rows) {
        // Set before each print call, so the global always names the invoice of the current row.
        invoice::gCurrentInvoiceNo = r.integer(u"PJH000");
        if (rows.size() > 1) {
            const db::ResultSet lines = db.query(u"SELECT ZFBL00 FROM SF_PJSYMX WHERE PJH000 = :pjh"_s,
                                                 {{u"pjh"_s, invoice::gCurrentInvoiceNo}});
            // An invoice without detail lines counts as ratio 0. A stored 0.2 is shown as 20%.
            const double ratio = lines.empty() ? 0.0 : lines.first().number(u"ZFBL00");
            ask.tell(session::appTitle(), u"第"_s + QString::number(k++) + u"发票自付比率:"_s + QString::number(ratio * 100) + u"%"_s);
        }
        desk.printInvoiceRow(settlementNo);
    }
}

// PrintSettlementInvoices: the e-bill, then the invoice on paper or through the invoicing system.
// `insAccountBalance`: what the insurer reported at the end of the save, which the invoice shows.
void PrintSettlementInvoices(db::Connection& db, Ask& ask, ChargeDesk& desk, int billServiceMode, qint64 patientId,
                             qint64 settlementNo, const QString& invoiceNo, const session::Operator& cashier,
                             const std::optional<Money>& insAccountBalance)
{
    // A negative mode skips the e-bill and goes straight to the invoice.
    if (billServiceMode >= 0) {
        const invoice::SettlementBill bill =
            invoice::EBillService(db, ask, cashier).IssueSettlementBill(billServiceMode, patientId, settlementNo, invoiceNo);
        // Paper follows only an e-bill that was issued and asks for it; otherwise printing ends
        // here.
        if (!bill.issued() || !bill.paperInvoiceFollows)
            return;
    }
    // One of three ways is taken: split invoices, the invoicing system, or the ordinary print. The
    // split type wins even when the invoicing system is on.
    if (session::gInvoiceTypeFlag == u"2") {
        PrintSplitInvoices(db, ask, desk, settlementNo);
        return;
    }
    if (invoice::InvoicingSystemOn()) {
        invoice::InvoicingSystem kp(db, ask, cashier);
        const QString kpInvoiceNo = kp.GetInvoicingCurrentNo(session::gKpInvoiceTypeCode.trimmed());
        kp.TransferInvoiceToInvoicingSystem(session::gKpInvoiceTypeCode, kpInvoiceNo, int(session::gKpTransferPrintMode),
                                            settlementNo, Money(), insAccountBalance);
        return;
    }
    desk.printInvoices(settlementNo, insAccountBalance);
}

} // namespace

// A public-expense bill goes on to the settlement window with its wallet reserve, which the
// settlement releases and pays (TopUpFromEWallet).
bool ChargeSave::walletHandedOver(bool settlementAgreed) const
{
    // The same hospital and fee class as the first question in settlementAsked. With a positive
    // amount on hold the reserve stays in place, and followUp passes the amount on.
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
    // Put back before the balance is read, so that "now" can be compared with the balance taken
    // before the hold.
    tables::Accounts::addStopAmount(m_entry.db(), patient, WalletAmountAtSave);
    if (session::gUseEWallet != u"1" || m_settings.allowEWallet != u"Y")
        return true;
    const Money now = Money::parse(common::GetAccountBalance(QString::number(patient))).value_or(Money());
    // What the balance lost, but no more than the wallet held. A wallet of 50 and a balance that
    // fell from 100 to 70 give 30; a fall to 20 gives 50.
    const Money share = std::min(WalletAmountAtSave, AccountBalanceAtSave - now);
    // The deposit covered the bill, and the wallet is not touched.
    if (share <= Money())
        return true;
    interfaces::WalletRecovery recovery;
    qint64 documentNo = 0;
    // Fills in the name of the recovery record, which settleAccount drops once the save is
    // committed.
    if (interfaces::TopUpDepositFromWallet(m_ask, m_entry.db(), recovery, share, patient, documentNo, record,
                                           m_form.operatorId, m_form.operatorName))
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
    // The charge is committed by now, so the reserve goes back in a short save of its own.
    if (BalanceAdjusted) {
        db::SaveScope s(db);
        adjustRefundableDeposit(true, v.PatientId);
        s.commit();
    }
    // Counts prescriptions still open from registrations within the valid days, measured from the
    // server's date. With 3 valid days, registrations dated after the day three days ago count.
    const int open = int(db.queryValue(
                             u"SELECT COUNT(*) FROM SF_BRXXB0 a, YF_MZCF00 b WHERE a.GHID00 = b.GHID00 AND b.CFZT00 = '0' "
                               "AND a.BRID00 = :lvBRID00 AND a.GHRQ00 > :since"_s,
                             {{u"lvBRID00"_s, v.PatientId},
                              {u"since"_s, db.serverNow().date().addDays(-session::gRegistrationValidDays).toString(u"yyyyMMdd"_s)}})
                             .toInt());
    if (open > 0)
        tell(u"在挂号有效期内该病人还有处方未处理"_s, u"提示"_s);
    if (v.AccountClassId == 0) {
        // The charge is already committed, so an error while printing becomes a notice to print
        // again and must not look like a failed save.
        try {
            const QString insuranceReg = v.InsuranceRegNo.trimmed();
            if (session::gPrintSettlementMode == u"N" && !insuranceReg.isEmpty() && insuranceReg != u"0"
                && !m_form.notSendToInsurer && !m_scheme.insurerApart) {
                // The client shows the card's balance before the insurer's invoice.
                const interfaces::InsuranceReply swipe =
                    interfaces::RequestRegistrationCardSwipe(m_ask, v.RuralCoopFlag, v.PatientId, v.PatientInsCardNo, v.PatientInsId);
                // A reply without a balance leaves the one from the settlement in place.
                if (const std::optional<Money> balance = interfaces::ReportedAccountBalance(swipe))
                    m_insAccountBalance = balance;
                if (session::gPrintInsuranceInvoice == u"1" || interfaces::InsuranceClientSkipsInvoice(v.PatientId))
                    PrintSettlementInvoices(db, m_ask, m_desk, BillServiceMode, v.PatientId, SettlementNo, m_form.invoiceNo,
                                            m_form.cashier(), m_insAccountBalance);
            } else if (session::gPrintSettlementMode == u"N") {
                PrintSettlementInvoices(db, m_ask, m_desk, BillServiceMode, v.PatientId, SettlementNo, m_form.invoiceNo,
                                        m_form.cashier(), m_insAccountBalance);
            } else if (session::gPrintSettlementMode == u"Y") {
                m_desk.printSettlementStatement(SettlementNo);
            }
            if (session::gPrintItemList.trimmed() == u"Y")
                m_desk.printPrescriptionList(SettlementNo, m_form.registrationNo);
            if (session::gSiteHospitalId == u"970437" && question(u"是否打印本次的费用清单!"_s, u"提示"_s))
                m_desk.printFeeList(SettlementNo);
        } catch (const std::exception&) {
            tell(u"打印失败，请重新补打本发票!"_s, u"打印失败"_s);
        }
    }
    // Outside the cash branch and its error handling, so it runs for account visits as well.
    m_desk.printTreatmentSlips(billNo, v.PatientId);
    // A scheme that returns false here ends the follow-up before the window is told to close and
    // before any settlement is opened.
    if (m_scheme.afterSlips && SettlementNo != 0 && !m_scheme.afterSlips(SettlementNo))
        return;
    // Looks at the first character of the parameter only, and needs a settlement to refer to.
    if (session::parameterValue(u"JK_MZZYSFXZSCXX"_s, u"N,N"_s).startsWith(u'Y') && SettlementNo != 0) {
        // The patient's valid hospital card tells a residents' health card holder.
        const QString card = db.queryValue(u"SELECT ICKH00 FROM IC_YHXX00 WHERE BRID00 = :lvBRID00 AND ZT0000 = '1'"_s,
                                           {{u"lvBRID00"_s, v.PatientId}})
                                 .toString();
        if (session::IsHealthCardNo(card) || v.FeeClassNo == 3)
            m_desk.healthRecordOptions(v.PatientId, v.RegistrationId, SettlementNo);
    }

    // From here on every path closes the window; what remains decides which one comes next.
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
    // A patient who settles by registration takes this visit's number (and its state) along.
    const bool perRegistration = interfaces::SettlesPerRegistration(v.PatientId);
    // The cashier agreed before the save, so the settlement window opens without another question.
    if (settlementAgreed) {
        if (m_form.deptHospitalId == u"970391" && v.FeeClassNo == 11) {
            // The wallet's amount and the balance before the charge go along, because
            // payWalletShare was skipped for this bill.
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
    // A cash bill of a patient with an insurance id: what is still open under the account class
    // the visit was opened with is looked up, leaving out the card fee.
    if (v.AccountClassId == 0 && hasInsId) {
        const Money open = db.queryValue(u"SELECT SUM(b.HJJE00) FROM SF_FYMX00 b, SF_BRFY00 a WHERE a.DJH000 = b.DJH000 "
                                           "AND b.XMBH00 <> :icsfdm AND a.JFLBID = :lvJFLBID AND a.JZDH00 = 0 "
                                           "AND a.BRID00 = :lvBRID00"_s,
                                         {{u"icsfdm"_s, qint64(session::gCardFeeItemId)},
                                          {u"lvJFLBID"_s, v.OpenerAccountClass},
                                          {u"lvBRID00"_s, v.PatientId}})
                               .toMoney();
        if (open > Money()) {
            if (question(u"病人还有费用未结算,是否进行费用结算！"_s, u"系统提示"_s)) {
                // The hand-over was filled with this visit's class 0, but the open fees lie under
                // the opener's class.
                hand.accountClassId = v.OpenerAccountClass;
                m_desk.openSettlement(hand);
                return;
            }
        } else {
            // Nothing is open, so the follow-up ends without the question about a next patient.
            return;
        }
    } else {
        const QString letters = session::parameterValue(u"SF_SFFYDJTZFYJS"_s, u"N"_s).toUpper();
        // The question is put only when the parameter contains Y and the fee class is 1; a No goes
        // on to the documents left over.
        if (letters.contains(u'Y') && v.FeeClassNo == 1
            && question(u"病人费用登记成功! 由于系统设置自费病人登记完跳转到费用结算,系统将继续进行费用结算，是否继续?"_s, u"提示"_s)) {
            hand.withRegistration = perRegistration;
            m_desk.openSettlement(hand);
            return;
        }
        // Looks for documents of the same registration that are still not charged.
        const db::ResultSet rest = db.query(u"SELECT DJLSH0 FROM VW_SF_WJZCF a WHERE a.BRID00 = :lvBRID00 AND a.GHH000 = :lvGHH000"_s,
                                            {{u"lvBRID00"_s, v.PatientId}, {u"lvGHH000"_s, m_form.registrationNo.trimmed()}});
        if (!rest.empty()) {
            if (!question(u"病人费用登记成功! 该病人本次挂号还有费用未记帐，是否继续对该病人进行收费登记吗?"_s, u"提示"_s))
                return;
            if (session::gSiteHospitalId != u"970437")
                m_desk.nextPatient();
            return;
        }
    }
    if (session::gSiteHospitalId == u"970437")
        return;
    // Reached when no earlier branch has opened a settlement or returned.
    if (question(u"病人费用登记成功! 是否继续对其它病人进行收费登记吗?"_s, u"提示"_s))
        m_desk.nextPatient();
}

} // namespace his::charge
