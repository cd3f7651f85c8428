/*
 * Runs the outpatient deposit desk, taking and refunding prepaid money. The mode is set first,
 * then findPatient or loadPatient fills the members that later steps rely on: patient, account
 * state, amount held back, card flag and approver. The confirm step checks the entry against them
 * and calls SaveDeposit, which books through a stored procedure and joins the bank terminal, the
 * POS journal and the wallet to the same save. Messages, the evaluation row and the printed slip
 * follow after the commit. Refund amounts are negative from SaveDeposit on, while the cashier may
 * type them without a sign.
 */
#include "DepositDesk.h"

#include "interfaces/engine/Evaluation.h"
#include "platform/core/Host.h"
#include "platform/core/TypedAmount.h"

#include "DepositQuery.h"
#include "platform/core/Text.h"
#include "PendingVisits.h"
#include "cards/engine/CardFeeItem.h"

#include "common/engine/DateConversions.h"
#include "common/engine/Lookups.h"
#include "common/engine/MoneyConversions.h"
#include "interfaces/engine/PosJournal.h"
#include "interfaces/engine/WalletPayment.h"
#include "settle/engine/PosPanel.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "server/tables/Accounts.h"

#include <QDate>
#include <QSet>
#include <exception>

namespace his::accounts {

using common::FormatMoneyText;
using common::YmdToChineseDate;

namespace {


// Compared with the caller's context: a top-up must cover the shown shortfall, skips the insured
// patient's balance move and writes no evaluation row.
const char* TopUp = "预交金补交";
// These kinds are compared with the trimmed payment kind, which also goes to the procedure as
// AS_ZFFSMC. They must therefore match the names that paymentKinds reads from the database.
const char* Cash = "现金";
const char* BankCard = "银行卡";
const char* Wallet = "电子钱包";

// A typed or shown amount; text that is no number counts 0.
Money amountOf(const QString& text) { return common::SafeStrToMoney(text.trimmed()); }
Money absolute(Money m) { return m < Money() ? -m : m; }
// Two decimals are fixed here because confirm compares a pending amount with the text "0.00".
QString shown(Money m) { return m.toString(2); }

} // namespace

// Takes a snapshot of the parameters, so a desk keeps the values it was built with. Note the
// direction of each test: `!= "N"` is on for a blank or unknown value, `== "Y"` is off for it.
DepositSettings DepositSettings::load()
{
    using session::parameterValue;
    DepositSettings s;
    s.posInterface = session::chargeParameters.payments.usePos == u"Y";
    s.walletInUse = session::chargeParameters.payments.useEWallet == u"1";
    s.walletForDeposit = session::chargeParameters.accounts.dzqbsfzyjj != u"N";
    s.walletRefundRule = parameterValue(S("SF_DZQBTKFS"), S("0")).trimmed();
    s.receiptNoFromBook = session::chargeParameters.numberBooks.autoReceiptNo == u"1";
    s.refundOnBookTwo = session::chargeParameters.numberBooks.paramYjjpj0 == u"N";
    s.refundColour = session::chargeParameters.accounts.yjjtkqkyspzsz;
    s.refundCardEditable = parameterValue(S("SF_MZYJJTKSFYXSRKH"), S("Y")).trimmed() != u"N";
    s.receiveByRecordNo = parameterValue(S("SF_MZYJJJKSYBLH"), S("N")).trimmed() == u"Y";
    // Kept as text because findPatient compares it with the patient's fee class written as text.
    s.cardlessFeeClass = QString::number(session::chargeParameters.patients.paramXtBrbykfb);
    s.refundByRecordNo = parameterValue(S("SF_MZTYJJSFKZSYBLH"), S("N")).trimmed() == u"Y";
    s.occupationAddressCheck = session::chargeParameters.accounts.yjjZyjtdzwksfts == u"Y";
    s.refundWholeBalance = session::chargeParameters.accounts.tyjjdyye;
    s.pendingShownAtOnce = session::chargeParameters.accounts.zySfzdxs;
    s.pendingDays = parameterValue(S("SF_MZYJJJKJMHQDJZJETS"), S("N")).trimmed();
    s.pendingBySelfPaid = session::chargeParameters.accounts.yjjclcesfazfjs != u"N";
    s.balanceQuery = parameterValue(S("SF_SFQYKYECX"), S("N")).trimmed() == u"Y";
    // Upper case, since checkPhones compares with capital letters.
    s.phoneCheck = session::chargeParameters.patients.phoneNumberCheck.trimmed().toUpper();
    s.depositLimit = session::chargeParameters.payments.depositLimitAmount;
    // The first letter decides, so text after the "Y" does not matter; a lower-case "y" does not
    // count.
    s.overLimitAsked = session::chargeParameters.accounts.depositOverLimitConfirm.startsWith(u'Y');
    s.transferRefundAllowed = session::chargeParameters.payments.allowTotalAdjust;
    s.cashRefundLessTransfer = session::chargeParameters.accounts.zzsrsfnyxjtc == u"Y";
    s.nonCashMinimum = session::chargeParameters.payments.depositNonCashLimit;
    s.successShown = session::chargeParameters.accounts.jyjjsftsjfcg != u"N";
    s.insuredMove = parameterValue(S("SF_YBBRFYDJKYJE_PT"), S("0")).trimmed();
    s.todayOrders = session::chargeParameters.accounts.wzxyjsfyjjtk;
    s.searchReadsCard = session::chargeParameters.patients.useVisitCard.trimmed() == u"Y";
    s.site = session::gSiteHospitalId.trimmed();
    return s;
}

DepositDesk::DepositDesk(db::Connection& db, Ask& ask, DepositSettings settings, session::Operator op)
    : m_db(db), m_ask(ask), m_settings(std::move(settings)), m_operator(std::move(op))
{
}

// The flag is later sent to the booking procedure as AS_CZBZ00, and any text but the two known
// modes clears it. The text itself is kept for the POS refund hook and the evaluation row.
void DepositDesk::setMode(const QString& modeText)
{
    m_modeText = modeText;
    if (modeText == u"收预交金")
        m_modeFlag = S("0");
    else if (modeText == u"退预交金")
        m_modeFlag = S("1");
    else
        m_modeFlag.clear();
}

QString DepositDesk::caption() const { return refund() ? S("门诊预交金退款处理") : S("门诊预交金收款处理"); }

// This number is for display. SaveDeposit replaces the entry's number with the one the procedure
// returns, which can differ when another desk has booked in between.
QString DepositDesk::receiptNumber() const
{
    const DepositReceiptNumbers n =
        CurrentDepositReceiptNumbers(m_db, m_operator.id, m_settings.receiptNoFromBook, m_settings.refundOnBookTwo);
    return refund() ? n.refund : n.receipt;
}

QStringList DepositDesk::banks() const
{
    QStringList out;
    for (const db::Row& r : m_db.query(S("SELECT YHKMC0 FROM BM_YHKDM0")))
        out << r.str(u"YHKMC0").trimmed();
    return out;
}

QStringList DepositDesk::accountClasses() const
{
    QStringList out;
    for (const db::Row& r : m_db.query(S("SELECT JFLBMC FROM VW_SF_BRJFLB WHERE JFLBID <> 0 ORDER BY JFLBID")))
        out << r.str(u"JFLBMC").trimmed();
    return out;
}

// With the wallet in use but not taken for deposits, mode "0" lists every kind except 18, while a
// refund still offers it, so wallet money can go back.
QStringList DepositDesk::paymentKinds() const
{
    // The wallet is offered only where it is in use and, for receipts, taken as a deposit.
    const bool noWallet = !m_settings.walletInUse || (!m_settings.walletForDeposit && m_modeFlag == u"0");
    QStringList out;
    for (const db::Row& r : m_db.query(noWallet ? S("SELECT ZFFSMC FROM VW_BM_BRZFFS WHERE ZFFSBH <> 18 ORDER BY ZFFSBH")
                                                : S("SELECT ZFFSMC FROM VW_BM_BRZFFS ORDER BY ZFFSBH")))
        out << r.str(u"ZFFSMC").trimmed();
    return out;
}

QStringList DepositDesk::transferUnits() const
{
    QStringList out;
    for (const db::Row& r : m_db.query(S("SELECT MC0000 FROM BM_TYZD00 WHERE ZDMC00 = :zd AND COALESCE(TRIM(MC0000), '') <> '' "
                                         "AND YXBZ00 = '1' ORDER BY BH0000"),
                                       {{S("zd"), S("预交金转账单位维护")}}))
        out << r.str(u"MC0000");
    return out;
}

QString DepositDesk::insuranceKind(qint64 patientId) const
{
    const db::ResultSet rows = m_db.query(S("SELECT TBLBMC FROM VW_BM_BRXXB2 WHERE BRID00 = :id"), {{S("id"), patientId}});
    return rows.empty() ? QString() : rows[0].str(u"TBLBMC");
}

// An account row as the five amount edits show it; its limits are its own.
DepositAccountView DepositDesk::accountView(const db::Row& r)
{
    DepositAccountView v;
    // Besides building the view this sets the member that accountStateText and confirm read, so
    // the account shown last decides whether a booking is allowed.
    m_accountState = r.str(u"SFDJ00").trimmed();
    v.state = m_accountState;
    v.cash = shown(r.money(u"XJYE00"));
    v.transfer = shown(r.money(u"ZZYE00"));
    v.alarm = shown(r.money(u"BJJE00"));
    v.stop = shown(r.money(u"TYJE00"));
    v.arrears = shown(r.money(u"YXQFJE"));
    return v;
}

// A patient without a deposit account gets state "9", which accountStateText words as a new
// account and confirm lets through.
DepositAccountView DepositDesk::depositAccount(qint64 patientId)
{
    DepositAccountView v;
    const db::ResultSet rows = m_db.query(S("SELECT * FROM SF_BRZHXX WHERE JFLBID = 1 AND BRID00 = :id"), {{S("id"), patientId}});
    if (rows.empty()) {
        m_accountState = S("9");
        v.state = m_accountState;
        return v;
    }
    return accountView(rows[0]);
}

// The row of the lowest account class supplies all three values. The stop amount limits refunds
// and enters the pending difference; the card flag decides whether the wallet may be used.
void DepositDesk::readAccountView(qint64 patientId)
{
    const db::ResultSet rows =
        m_db.query(S("SELECT TYJE01, YBSBK0, ICKH00 FROM VW_SF_BRZHXX WHERE BRID00 = :id ORDER BY JFLBID"), {{S("id"), patientId}});
    if (rows.empty())
        return;
    m_stopAmount = rows[0].money(u"TYJE01");
    m_socialCardFlag = rows[0].str(u"YBSBK0").trimmed();
    m_accountCardNo = rows[0].str(u"ICKH00").trimmed();
}

namespace {

// Expects a row of PatientWithFeeClass, since FBMC00 comes from the joined fee-class table. The
// contact address is left to the callers: findPatient fills it and loadPatient clears it.
void fillPatient(DepositPatient& p, const db::Row& r)
{
    p.id = r.integer(u"BRID00");
    p.feeClassId = r.integer(u"FBBH00");
    p.name = r.str(u"BRXM00");
    p.sex = r.str(u"BRXB00");
    p.birthDate = YmdToChineseDate(r.str(u"BRCSRQ"));
    p.feeClass = r.str(u"FBMC00");
    p.certNo = r.str(u"BRZJBH");
    p.certKind = r.str(u"BRZJLX");
    p.recordNo = r.str(u"BRBLH0");
    p.homePhone = r.str(u"BRDH00");
    p.contactPhone = r.str(u"BRLXDH");
    // Trimmed, as is the home address, so that findPatient's check for missing data sees a field
    // of blanks as empty.
    p.occupation = r.str(u"BRZY00").trimmed();
    p.homeAddress = r.str(u"BRJTDZ").trimmed();
}

// Ends inside the WHERE clause so callers can append AND conditions. The join is inner: a patient
// whose fee class has no row is not found.
const char* PatientWithFeeClass = "SELECT A.*, B.FBMC00 FROM BM_BRXXB0 A, BM_BRFBB0 B WHERE A.FBBH00 = B.FBBH00";

} // namespace

// Loads a patient already known by id, without the card and approval rules of findPatient. The
// approver is reset, so an approval given for an earlier patient cannot be sent with this one's
// refund.
DepositFind DepositDesk::loadPatient(qint64 patientId)
{
    DepositFind out;
    const db::ResultSet rows = m_db.query(S(PatientWithFeeClass) + S(" AND A.BRID00 = :id"), {{S("id"), patientId}});
    if (rows.empty()) {
        m_ask.message(S("信息框"), S("系统查找不到病人信息,请重新输入查询条件！"), Icon::Question);
        return out;
    }
    out.found = true;
    fillPatient(out.patient, rows[0]);
    out.patient.contactAddress.clear();
    m_patientId = out.patient.id;
    m_approverId = 0;
    // SaveDeposit reads this fee class when it decides on the insured patient's balance move.
    m_loadedFeeClassId = out.patient.feeClassId;
    out.patient.insuranceKind = insuranceKind(m_patientId);
    out.account = depositAccount(m_patientId);
    readAccountView(m_patientId);
    // Must come after readAccountView, which sets the card flag.
    out.walletPanel = m_settings.walletInUse && m_socialCardFlag == u"1";
    out.focus = S("edYJJE00");
    return out;
}

// Finds the patient by card, record number or both, in which case both must match, then applies
// the card rules, reads the account and fills the members. The card rules come before m_patientId
// is set, so a refused search leaves no patient for confirm to book on.
DepositFind DepositDesk::findPatient(const QString& cardNo, const QString& recordNo, DepositHooks& hooks)
{
    DepositFind out;
    // Cleared before the search: confirm refuses any id below 1, so an earlier patient cannot be
    // booked by mistake after a failed search.
    m_patientId = 0;
    m_approverId = 0;
    qint64 approvedBy = 0;
    QString sql = S(PatientWithFeeClass);
    db::Params binds;
    if (!cardNo.trimmed().isEmpty()) {
        // Cards in another state than '1' do not find their patient.
        sql += S(" AND A.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");
        binds.push_back({S("card"), cardNo});
    }
    if (!recordNo.trimmed().isEmpty()) {
        // Record numbers are kept blank-filled by some desks: compared without the blanks.
        sql += S(" AND A.BRID00 IN (SELECT BRID00 FROM BM_BRXXB0 WHERE TRIM(BRBLH0) = :blh)");
        binds.push_back({S("blh"), recordNo.trimmed()});
    }
    const db::ResultSet rows = m_db.query(sql, binds);
    const auto refuse = [&](const char* caption, const char* text, const char* focus) {
        m_ask.message(S(caption), S(text), Icon::Question);
        out.clear = true;
        out.focus = S(focus);
        m_patientId = 0;
        return out;
    };
    if (rows.empty())
        return refuse("信息框", "系统查找不到病人信息,请重新输入查询条件！", "");
    const db::Row& row = rows[0];
    const qint64 id = row.integer(u"BRID00");
    m_foundFeeClassId = row.integer(u"FBBH00");
    const db::ResultSet cards =
        m_db.query(S("SELECT ICKH00 FROM IC_YHXX00 WHERE BRID00 = :id AND ZT0000 = '1'"), {{S("id"), id}});
    // A valid card row is demanded even when the patient was found by record number. The row may
    // still carry a blank number or "0", which the test below takes as holding no card.
    if (cards.empty())
        return refuse("信息框", "系统查找不到该病人对应的持卡信息,请先补购卡后再交预交金!", "");
    const QString patientCard = cards[0].str(u"ICKH00").trimmed();
    const bool typedCard = !cardNo.trimmed().isEmpty();
    const bool hasCard = !patientCard.isEmpty() && patientCard != u"0";
    bool cardRequired = true;
    if (!refund()) {
        // For receipts the card is waived by the site setting or for the one fee class that works
        // without cards. In a refund it stays required unless refundByRecordNo opens the branch
        // below.
        cardRequired = !(m_settings.receiveByRecordNo || QString::number(m_foundFeeClassId) == m_settings.cardlessFeeClass);
    } else if (m_settings.refundByRecordNo) {
        // A card holder's refund without his card always needs a second person's approval.
        if (!hasCard || typedCard) {
            cardRequired = false;
        } else {
            const qint64 approver = hooks.refundApprover();
            if (approver > 0 && approver == m_operator.id)
                m_ask.message(S("系统提示"), S("审核人不能是当前操作员本人!"), Icon::Warning);
            // A result of 0 or less means nobody approved and ends without a further message; the
            // operator's own id was already answered above. Either way the search stops and
            // m_approverId stays 0.
            if (approver <= 0 || approver == m_operator.id) {
                out.clear = true;
                out.focus = S("edICKH00");
                return out;
            }
            cardRequired = false;
            approvedBy = approver;
        }
    }
    // Refuses just one combination: the patient holds a card, the rules require it and none was
    // typed. A patient with card number "0" passes.
    if (hasCard && cardRequired && !typedCard)
        return refuse("系统提示", "该病人是持卡病人，请输入就诊卡号进行操作!", "edICKH00");

    out.found = true;
    m_patientId = id;
    // SaveDeposit sends this id with a refund as AD_SHCZY0.
    m_approverId = approvedBy;
    fillPatient(out.patient, row);
    out.patient.contactAddress = row.str(u"BRLXDZ");
    out.patient.insuranceKind = insuranceKind(id);
    if (m_settings.occupationAddressCheck) {
        const bool noJob = out.patient.occupation.isEmpty();
        const bool noAddress = out.patient.homeAddress.isEmpty();
        const char* text = noJob && noAddress ? "该病人的职业,家庭地址信息为空,请填写完整(是:退出,否:继续操作)!"
                           : noJob            ? "该病人的职业信息为空,请填写完整(是:退出,否:继续操作)!"
                           : noAddress        ? "该病人的家庭地址信息为空,请填写完整(是:退出,否:继续操作)!"
                                              : nullptr;
        // Yes means stop and complete the data, no means carry on. A stop returns before the
        // account is read, so the result has patient data but no balances.
        if (text && m_ask.yes(S("系统提示"), S(text))) {
            out.focus = S("edBRBLH0_1");
            return out;
        }
    }
    // Has to precede accountStateText below, which words the state that this call stores.
    out.account = depositAccount(id);
    // Cash of 120.50 and transfer of 30.00 prefill 150.50.
    if (refund() && m_settings.refundWholeBalance)
        out.prefillAmount = shown(amountOf(out.account.cash) + amountOf(out.account.transfer));
    out.focus = S("edYJJE00");
    const QString state = accountStateText();
    // The state is recognised by its wording, so a change to these texts in accountStateText must
    // be made here too. New and valid accounts go on.
    if (state == u"账户已冻结" || state == u"账户已停用") {
        m_ask.message(S("系统提示"), S("病人的") + state + S(",请先将病人的账户设置成有效的状态后,再进行本操作!"), Icon::Question);
        out.focus = S("edBRBLH0_1");
        return out;
    }
    readAccountView(id);
    out.pending = m_settings.pendingShownAtOnce;
    out.walletPanel = m_settings.walletInUse && m_socialCardFlag == u"1";
    return out;
}

// Used when the cashier picks another account class. `limitsEditable` is set for a missing patient
// or account; an existing account returns its own view instead. A missing account gets state "0"
// here, which confirm accepts just as it does "9".
DepositAccountView DepositDesk::accountOfClass(const QString& className)
{
    DepositAccountView v;
    v.limitsEditable = true;
    if (m_patientId == 0)
        return v;
    const db::ResultSet rows = m_db.query(S("SELECT * FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID IN "
                                            "(SELECT JFLBID FROM BM_BRJFLB WHERE JFLBMC = :mc)"),
                                          {{S("id"), m_patientId}, {S("mc"), className}});
    if (rows.empty()) {
        m_accountState = S("0");
        v.state = m_accountState;
        return v;
    }
    return accountView(rows[0]);
}

// Any state other than blank, "9", "0" and "1" reads as stopped, so an unknown code blocks the
// booking instead of letting it through.
QString DepositDesk::accountStateText() const
{
    if (m_accountState.isEmpty() || m_accountState == u"9")
        return S("新增加账户");
    if (m_accountState == u"0")
        return S("账户有效");
    if (m_accountState == u"1")
        return S("账户已冻结");
    return S("账户已停用");
}

// Adds up the unbilled prescriptions and orders of the patient's current visits and derives how
// much is still lacking. Without a patient the default result is returned and nothing is queried.
PendingCharges DepositDesk::pendingCharges(const QString& cashShown, const QString& transferShown) const
{
    PendingCharges out;
    if (m_patientId < 1)
        return out;
    const QSet<qint64> visits = CurrentVisits(m_db, m_patientId, m_settings.pendingDays);
    // The statements group by visit and the visit filter is applied here, so each must select
    // GHID00 and bind nothing but :id.
    const auto sum = [&](const QString& sql, const char16_t* column) {
        Money total;
        for (const db::Row& r : m_db.query(sql, {{S("id"), m_patientId}}))
            if (visits.contains(r.integer(u"GHID00")))
                total += r.money(column);
        return total;
    };
    // The fragment continues an existing WHERE clause, which is why statements without a condition
    // of their own carry "WHERE 1 = 1".
    const QString rxOpen = UnbilledPrescriptions(S("A")) + S(" GROUP BY A.GHID00");
    const QString ordersOpen = UnbilledOrders(S("A")) + S(" GROUP BY A.GHID00");
    const Money prescriptions =
        sum(S("SELECT A.GHID00, SUM(COALESCE(A.CFZJE0, 0) + COALESCE(A.ZYDJFY, 0)) AS JE0000 FROM VW_SF_YFMZCF A WHERE 1 = 1") + rxOpen,
            u"JE0000");
    const Money decoction =
        sum(S("SELECT A.GHID00, SUM(COALESCE(A.ZYDJFY, 0)) AS JE0000 FROM VW_SF_YFMZCF A WHERE 1 = 1") + rxOpen, u"JE0000");
    const Money orders = sum(S("SELECT A.GHID00, SUM(A.ZJE000) AS JE0000 FROM VW_SF_YJYW00 A WHERE 1 = 1") + ordersOpen, u"JE0000");
    // Each line is rounded to two decimals before the self-paid share is applied: 3 units at 1.111
    // give 3.33, and a share of 0.5 makes 1.665.
    const Money selfPaidRx =
        sum(S("SELECT A.GHID00, SUM(ROUND(B.YPZSL0 * B.LSDJ00, 2) * B.ZFBL00) AS JE0000 FROM VW_SF_YFMZCF A, YF_MZCFMX B "
              "WHERE A.CFLSH0 = B.CFLSH0")
                + rxOpen,
            u"JE0000");
    const Money selfPaidOrders = sum(S("SELECT A.GHID00, SUM(B.ZFJE00) AS JE0000 FROM VW_SF_YJYW00 A, YJ_YWJJ00 B "
                                       "WHERE A.YJDJH0 = B.YJDJH0")
                                         + ordersOpen,
                                     u"JE0000");
    out.prescriptions = shown(prescriptions);
    out.orders = shown(orders);
    const Money base = m_settings.pendingBySelfPaid ? selfPaidRx + selfPaidOrders : prescriptions + orders;
    Money difference;
    if (!cashShown.trimmed().isEmpty()) {
        difference = base + decoction - amountOf(cashShown) - amountOf(transferShown) + m_stopAmount;
        // With a base of 80, no decoction fee, cash 50, transfer 10 and a stop amount of 5 the
        // difference is 25. With cash 200 it would be -125 and is shown as 0, because a surplus is
        // not a claim.
        if (difference < Money())
            difference = Money();
    } else {
        difference = base + m_stopAmount;
    }
    out.difference = shown(difference);
    return out;
}

// Rules "M" and "W" ask and let the cashier go on, "Y" and "Q" refuse, and any other value checks
// nothing. An empty contact phone is accepted; one that is filled in needs at least 8 characters,
// as the home phone does.
bool DepositDesk::checkPhones(const DepositEntry& entry)
{
    const QString rule = m_settings.phoneCheck;
    const QString home = entry.homePhone.trimmed();
    const QString contact = entry.contactPhone.trimmed();
    if (rule == u"M" || rule == u"W") {
        if (entry.homePhone.isEmpty() && !m_ask.yes(S("提示"), S("提示：病人信息里的家庭电话号码为空，是否继续")))
            return false;
        if ((home.size() < 8 || (!contact.isEmpty() && contact.size() < 8))
            && !m_ask.yes(S("提示"), S("提示：病人信息里的电话号码小于8位，是否继续")))
            return false;
    } else if (rule == u"Y" || rule == u"Q") {
        if (entry.homePhone.isEmpty()) {
            m_ask.message(S("提示"), S("家庭电话必须填写！请先修改病人信息再操作!"), Icon::Warning);
            return false;
        }
        if (home.size() < 8 || (!contact.isEmpty() && contact.size() <= 7)) {
            m_ask.message(S("提示"), S("病人信息里的电话号码不能小于8位，请修改完再操作!"), Icon::Warning);
            return false;
        }
    }
    return true;
}

// Checks run from the cheapest to those that query or open dialogs, and the first failure ends the
// click. The entry is passed by reference because SaveDeposit writes the signed amount and the
// final receipt number back into it.
DepositClick DepositDesk::confirm(DepositEntry& entry, DepositHooks& hooks)
{
    DepositClick click;
    // Shows the text and returns the shared result; `enable` tells the caller whether the OK
    // button may be pressed again for the same entry.
    const auto refuse = [&](const char* caption, const QString& text, const char* focus, bool enable = true) {
        m_ask.message(S(caption), text, Icon::Warning);
        click.focus = S(focus);
        click.enableOk = enable;
        return click;
    };
    if (!hooks.cardMatchesPatient(entry.cardNo)) {
        click.reread = true;
        return click;
    }
    if (!hooks.vipRight(QString::number(m_foundFeeClassId), refund() ? S("4VIPTK") : S("4VIPCZ"))) {
        click.focus = S("btnOK");
        return click;
    }
    if (!checkPhones(entry))
        return click;
    const QString kind = entry.kind.trimmed();
    // Tests for "0" exactly. SaveDeposit in turn treats a payment as a wallet one just when the
    // flag is "1".
    if (m_settings.walletInUse && m_socialCardFlag == u"0" && kind == S(Wallet))
        return refuse("非法操作", S("非社保卡,付款方式不允许选择\"电子钱包\"!"), "edBRZFFS");
    const Money typed = amountOf(entry.amount);
    // A limit of 0 switches the rule off. With a limit of 5000, an amount of 5000 passes and
    // 5000.01 is refused here, or put to the cashier further down when overLimitAsked is set.
    if (m_settings.depositLimit > Money() && !m_settings.overLimitAsked && typed > m_settings.depositLimit)
        return refuse("非法操作", S("交入的预交金超过限额,请重新输入!"), "edYJJE00");
    // In a top-up the cash field holds the shortfall. With "-35.00" shown, 30 is refused and 35
    // accepted; signs are ignored on both sides.
    if (m_callerContext == S(TopUp) && absolute(amountOf(entry.cash)) > absolute(typed))
        return refuse("系统提示", S("该病人至少要补交 ") + absolute(amountOf(entry.cash)).plainText() + S(" 元 ") + S("请重新输入金额!"),
                      "edYJJE00", false);
    if (m_settings.depositLimit > Money() && m_settings.overLimitAsked && typed > m_settings.depositLimit
        && !m_ask.yes(S("询问"), S("交入的预交金:") + entry.amount.trimmed() + S(",是否确定交该笔金额？"))) {
        click.focus = S("edYJJE00");
        click.enableOk = true;
        return click;
    }
    if (m_patientId < 1)
        return refuse("非法操作", S("系统无法得到要进行预交金操作的病人信息,请重新查找病人!"), "edBRBLH0_1");
    // Lets through the same states that accountStateText words as new or valid.
    if (!m_accountState.isEmpty() && m_accountState != u"0" && m_accountState != u"9")
        return refuse("程序入口不对", S("该病人的账户的状态不是有效的状态,操作失败"), "");
    // An empty amount ends the click without a message. It is tested before the number check,
    // which would otherwise report it as invalid.
    if (entry.amount.trimmed().isEmpty())
        return click;
    // amountOf turns text that is no number into 0, so this test must precede the zero test or the
    // cashier would be told the wrong reason.
    if (!typedAmount(entry.amount.trimmed()))
        return refuse("系统提示", S("您所输入的金额不是有效的数值型数据，请重新输入！!"), "");
    if (typed.isZero())
        return refuse("信息提示", S("病人的预交金额不能为零!"), "edYJJE00");
    // When the patient paid by card today the cashier may send the refund through the terminal
    // first. A failed terminal refund stops here before anything is booked; answering no goes on
    // with the kind already chosen.
    if (m_settings.posInterface && refund() && !entry.terminalRefund && (kind == S(Cash) || kind == S(BankCard))) {
        const db::ResultSet sales = m_db.query(S("SELECT * FROM VW_SF_POSLSZ WHERE JYLX00 = '00' AND ZT0000 = '1' "
                                                 "AND BRID00 = :brid AND CZRQ00 = :rq"),
                                               {{S("brid"), m_patientId}, {S("rq"), m_db.serverNow().toString(S("yyyyMMdd"))}});
        if (!sales.empty()
            && m_ask.yes(S("退款操作提示"), S("该病人当天有银行卡刷卡交款,[是][否]以银行卡方式退款？选[是]银行刷卡退款[否]现金退款！"))
            && !hooks.posRefund(m_modeText, m_patientId, entry.amount.trimmed()))
            return click;
    }
    click = SaveDeposit(entry, hooks);
    if (m_settings.site == u"970925" && entry.pendingPrescriptions.trimmed() != u"0.00"
        && m_ask.yes(S("提示"), S("该病人有未记帐处方,是否直接进行处方费用处理？"))) {
        hooks.openFeeSearch();
        click.closeWindow = true;
    }
    return click;
}

// Called by SaveDeposit for refunds. Setting "Y" blocks while today's orders are open, "M" lists
// them and asks, and any other value passes.
bool DepositDesk::CheckTodayOrders()
{
    const QString today = m_db.serverNow().toString(S("yyyyMMdd"));
    if (m_settings.todayOrders == u"Y") {
        const int open = m_db.queryValue(S("SELECT COUNT(1) FROM YJ_YW0000 WHERE BRID00 = :id AND KDRQ00 = :rq AND MZZYBZ = '0' "
                                           "AND XMZT00 IN ('0', '1', '2')"),
                                         {{S("id"), m_patientId}, {S("rq"), today}})
                             .toInt();
        if (open > 0) {
            m_ask.message(S("系统提示"), S("今天有医技项目开单未执行，请去医技科室执行或作废处理!"), Icon::Warning);
            return false;
        }
        return true;
    }
    if (m_settings.todayOrders == u"M") {
        // Narrower than the "Y" rule: state '2' is left out, and the ordering department must also
        // be the performing one.
        const db::ResultSet rows =
            m_db.query(S("SELECT DISTINCT a.ZLXMJC, a.KDKSBH, a.YJKSBH, a.XMZT00, b.BMMC00 FROM YJ_YW0000 a, BM_BMBM00 b "
                         "WHERE a.KDKSBH = a.YJKSBH AND a.BRID00 = :id AND a.KDRQ00 = :rq AND a.YJKSBH = b.BMBH00 "
                         "AND a.XMZT00 IN ('0', '1') AND a.MZZYBZ = '0' ORDER BY a.YJKSBH"),
                       {{S("id"), m_patientId}, {S("rq"), today}});
        if (rows.empty())
            return true;
        QString text = S("当天");
        for (const db::Row& r : rows)
            text += u' ' + r.str(u"BMMC00").trimmed() + r.str(u"ZLXMJC").trimmed();
        text += S(" 项目未扣费 [是][否]继续做退款操作！");
        return m_ask.message(S("系统提示"), text, Icon::Warning, Buttons::YesNo, Answer::Yes) == Answer::Yes;
    }
    return true;
}

// Judges one typed character against the text before it. In "12.34" a digit at cursor 1 is
// accepted, as it lengthens the whole part, while one at cursor 5 would be a third decimal and is
// refused. A minus sign and control keys give false too, so the caller must handle keys such as
// backspace itself.
bool DepositAmountCharAllowed(const QString& text, int cursor, QChar c)
{
    if (c == u'.')
        return !text.contains(u'.');
    if (!c.isDigit())
        return false;
    const qsizetype point = text.indexOf(u'.');
    return point < 0 || cursor <= point || text.size() - point - 1 < 2;
}

// Attributes the balance to the newest payments first, by document number. For a balance of 100
// with a marked payment of 60 and an older other one of 70, the parts are 60 and 40, returned as
// "40|60": other first, marked second.
QString SplitBalanceByKind(db::Connection& db, Money balance, qint64 patientId, int markedKind)
{
    Money marked, other;
    for (const db::Row& r : db.query(S("SELECT ZFFS00, JFJE00 FROM SF_BRJFB0 WHERE BRID00 = :id AND ZFFS00 IN (1, 2, 8, 18) "
                                       "ORDER BY DJH000 DESC"),
                                     {{S("id"), patientId}})) {
        const Money held = marked + other;
        const Money paid = r.money(u"JFJE00");
        Money& part = r.integer(u"ZFFS00") == markedKind ? marked : other;
        // The payment that reaches the balance is counted just for the part still open, 40 of the
        // 70 in that example. If the payments never reach the balance, the two parts add up to
        // less than it.
        if (paid + held >= balance) {
            part += balance - held;
            break;
        }
        part += paid;
    }
    return other.plainText() + u'|' + marked.plainText();
}

// Leaves the wallet's refundable sum in m_walletRefundable, which SaveDeposit tests next. Rule "0"
// keeps it at 0, "1" blocks a refund by another kind while wallet money is in the balance, and "2"
// asks about it.
bool DepositDesk::CheckWalletRefund(const DepositEntry& entry, Money amount)
{
    const QString kind = entry.kind.trimmed();
    const QString rule = m_settings.walletRefundRule;
    m_walletRefundable = Money();
    if (rule != u"0")
        m_walletRefundable = m_db.queryValue(S("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE ZFFS00 = 18 AND BRID00 = :id"),
                                             {{S("id"), m_patientId}})
                                 .toMoney();
    // Passing here does not allow a wallet refund: with nothing refundable SaveDeposit refuses
    // that kind itself. Other kinds go on to their own checks.
    if (m_walletRefundable <= Money())
        return true;
    if (kind == S(Wallet)) {
        if (absolute(amount) <= m_walletRefundable)
            return true;
        m_ask.message(S("提示"), S("电子钱包最高退款限额：") + m_walletRefundable.plainText() + S("\r") + S("请输入小等于该限额的金额才可操作!"),
                      Icon::Warning);
        return false;
    }
    if (rule != u"1" && rule != u"2")
        return true;
    const QStringList split = SplitBalanceByWallet(m_db, absolute(amountOf(entry.cash)) + absolute(amountOf(entry.transfer)), m_patientId).split(u'|');
    // No wallet money is left in the current balance, so there is nothing to refund separately.
    if (split.value(1) == u"0")
        return true;
    const QString text = S("所退款金额之中包含:\r  非电子钱包可退：") + split.value(0) + S("元") + S("\r") + S("  电子钱包可退  ：")
                         + split.value(1) + S("元") + S("\r") + S("请分别进行退款操作!");
    if (rule == u"1") {
        m_ask.message(S("提示"), text, Icon::Information);
        return false;
    }
    return m_ask.yes(S("提示"), text + S("\r") + S("\r") + S("是否继续退款？"));
}

// Applies the limits in turn: the account must exist, its own refund rule must agree, the patient
// must have paid by card, and the amount must fit both the card payments on record and their share
// of today's balance.
bool DepositDesk::CheckBankCardRefund(const DepositEntry& entry, Money amount)
{
    const auto no = [&](const QString& text) {
        m_ask.message(S("提示"), text, Icon::Information);
        return false;
    };
    // A card deposit is booked to the transfer balance: card money goes back from what the
    // account holds in all less the amount held back, as the account itself checks a card refund.
    const db::Value accountClass =
        m_db.queryValue(S("SELECT JFLBID FROM BM_BRJFLB WHERE TRIM(JFLBMC) = :mc"), {{S("mc"), entry.accountClass.trimmed()}});
    // The account is read from the database, so these limits do not rest on the balances the form
    // has been showing.
    const std::optional<tables::Accounts::Row> stored =
        accountClass.isNull() ? std::nullopt : tables::Accounts::find(m_db, m_patientId, accountClass.toInt());
    if (!stored)
        return no(S("病人账户不存在,不能退款!"));
    tables::Accounts::Refund back;
    back.from = tables::Accounts::RefundFrom::CardPayments;
    back.amount = absolute(amount);
    const QString refusal = tables::Accounts::refundRefusal(*stored, back);
    if (!refusal.isEmpty())
        return no(refusal);
    const Money cash = stored->cash;
    const db::ResultSet paid = m_db.query(S("SELECT COALESCE(SUM(JFJE00), 0) AS YHKZJE, COUNT(*) AS JKSL00 FROM SF_BRJFB0 "
                                            "WHERE ZFFS00 = 8 AND BRID00 = :id"),
                                          {{S("id"), m_patientId}});
    // The statement aggregates and returns a row even without payments, so the count is what tells
    // that no card was ever used.
    if (paid.empty() || paid[0].integer(u"JKSL00") == 0)
        return no(S("病人未使用银行卡缴款过，退款时不能选择银行卡退款方式！"));
    const Money byCard = paid[0].money(u"YHKZJE");
    // The total on record alone would allow too much. With 200 once paid by card, then 40 in cash,
    // and a balance of 100, the split is "40|60": a refund of 80 is within the 200 but exceeds the
    // 60 and is refused.
    const QStringList split = SplitBalanceByBankCard(m_db, cash + stored->transfer, m_patientId).split(u'|');
    if (absolute(amount) > byCard)
        return no(S("病人历史银行卡缴款仅: ") + byCard.plainText() + S(" 元") + S("\r") + S(" 请核对退款操作!"));
    if (amountOf(split.value(1)) < absolute(amount))
        return no(S("病人可退余额信息:\r  非银行卡可退：") + split.value(0) + S("元") + S("\r") + S("  银行卡可退  ：") + split.value(1)
                  + S("元") + S("\r") + S("请分别进行退款操作!"));
    return true;
}

// The texts are positional, so their order must match what the slip printer expects. Call it after
// the booking, when m_documentNo and the entry's receipt number are final.
QStringList DepositDesk::slipTexts(const DepositEntry& entry, Money amount) const
{
    const Money cash = amountOf(entry.cash);
    const Money cardDeposit = CardDeposit;
    const bool withCardDeposit = !refund() && CardDepositCheck == 1;
    QString balance;
    // The amount is negative in a refund: cash 200 and -50 print 150. A receipt of 100 on cash 50
    // with a card deposit of 20 prints 130.
    if (refund())
        balance = (cash + amount).plainText();
    else
        balance = (amount + cash - (withCardDeposit ? cardDeposit : Money())).plainText();
    return {entry.kind.trimmed(),
            entry.name,
            entry.recordNo,
            amount.plainText(),
            refund() ? entry.certNo : QString(),
            entry.unit,
            entry.bank,
            entry.chequeNo,
            QString::number(m_documentNo),
            entry.receiptNo,
            balance,
            withCardDeposit ? cardDeposit.plainText() : QString(),
            withCardDeposit ? S("1") : S("0")};
}

// Checks and questions come first; then one save holds the booking, the terminal refund, the
// journal row and the wallet debit, so a failure in one rolls back the others. Slip and messages
// wait for the commit.
DepositClick DepositDesk::SaveDeposit(DepositEntry& entry, DepositHooks& hooks)
{
    DepositClick click;
    const auto refuse = [&](const QString& text, const char* focus, Icon icon = Icon::Warning) {
        m_ask.message(S("系统提示"), text, icon);
        click.focus = S(focus);
        click.enableOk = true;
        return click;
    };
    Money amount = amountOf(entry.amount);
    // A typed 50 becomes -50. The signed amount is written back to the entry, and the test for a
    // positive value keeps a second click after a refusal from turning it round again.
    if (refund() && amount > Money()) {
        amount = -amount;
        entry.amount = amount.plainText();
        click.amountShown = entry.amount;
    }
    const QString kind = entry.kind.trimmed();
    const bool cash = kind == S(Cash);
    // Every kind but cash and wallet needs this field. For a bank card it carries the terminal's
    // reference, which is looked up in the POS journal below.
    if (!cash && entry.chequeNo.trimmed().isEmpty() && kind != S(Wallet))
        return refuse(S("请输入支票号码!"), "edZPHM00");
    const bool walletCard = m_settings.walletInUse && m_socialCardFlag == u"1";
    const bool byWallet = walletCard && kind == S(Wallet);
    if (walletCard && refund()) {
        // Has to run before the next test, because it sets m_walletRefundable.
        if (!CheckWalletRefund(entry, amount)) {
            click.enableOk = true;
            return click;
        }
        // Catches the cases CheckWalletRefund lets pass, such as rule "0", where the refundable
        // sum stays 0.
        if (byWallet && (m_walletRefundable <= Money() || absolute(amount) > m_walletRefundable)) {
            hooks.showForm(S("提示"), S("所扣电子钱包金额不足以退还!"), QString());
            click.enableOk = true;
            return click;
        }
    }
    interfaces::WalletRecovery walletRecords;
    // Money an earlier run took from a card and did not book is credited first.
    if (byWallet && !refund() && !walletRecords.recover(m_ask, m_db, m_operator.id, m_operator.name)) {
        click.enableOk = true;
        return click;
    }
    interfaces::WalletPayment wallet;
    QString walletRecord;
    // A card payment books the terminal's approved transaction of that reference, once.
    const bool posCard = m_settings.posInterface && kind == S(BankCard);
    // A refund asked at the panel has no reference yet: the terminal gives it inside the booking.
    const bool atTerminal = posCard && refund() && entry.terminalRefund;
    int posRows = 0;
    if (posCard && !atTerminal) {
        const interfaces::PosReferenceCheck check = interfaces::CheckPosReference(m_db, m_patientId, entry.chequeNo, refund());
        posRows = check.rows;
        if (posRows > 0 && !check.refusal.isEmpty()) {
            m_ask.message(S("POS系统参考号错误"), check.refusal, Icon::Warning);
            click.focus = S("edZPHM00");
            click.enableOk = true;
            return click;
        }
        // No journal row was found, so the cashier decides, with no as the default. After a yes
        // posRows stays 0 and the booking below does not try to mark a journal row.
        if (posRows == 0
            && !m_ask.yes(S("POS系统参考号错误"),
                          S("该系统参考号[") + entry.chequeNo.trimmed() + S("]所对应POS刷卡的记录未找到,[是][否]继续做交款操作？"),
                          Answer::No)) {
            click.enableOk = true;
            return click;
        }
    }
    if (!refund()) {
        if (amount < Money())
            return refuse(S("您所输入的交款金额应该为大于0的值,请重新输入!"), "edYJJE00");
        // A receipt that includes the card deposit must at least cover it.
        if (CardDepositCheck == 1 && amount < CardDeposit)
            return refuse(S("您所输入的交款金额应该为大于诊疗卡押金值,请重新输入!"), "edYJJE00");
    } else {
        if (!CheckTodayOrders()) {
            click.enableOk = true;
            return click;
        }
        // These are the balances as the form shows them, good for an early answer. The procedure
        // can still refuse when it books.
        const Money shownCash = amountOf(entry.cash);
        const Money transfer = amountOf(entry.transfer);
        const Money back = absolute(amount);
        if (!cash) {
            // Transfer money may go back where the setting allows it or where the POS interface is
            // in use.
            if (!m_settings.transferRefundAllowed && !amount.isZero() && !m_settings.posInterface)
                return refuse(S("操作终止,系统限制不允许退转帐金额!"), "edYJJE00");
            // With transfer 100 and a stop amount of 20, a patient who also holds cash can get
            // back the full 100, while one without cash can get 80, as the amount held back must
            // then stay in the transfer balance. The first case leaves wallet and bank card to
            // their own checks.
            if (!shownCash.isZero()) {
                if (back > transfer && kind != S(Wallet) && kind != S(BankCard))
                    return refuse(S("您所输入的退款金额超过病人的转账余额,请重新输入!"), "edYJJE00");
            } else if (back > transfer - m_stopAmount) {
                return refuse(S("您所输入的退款金额超过病人的转账余额与停用限额差,请重新输入!"), "edYJJE00");
            }
        } else {
            // What may go back in cash is the cash balance less the amount held back.
            const Money over = back - (shownCash - m_stopAmount) - (m_settings.cashRefundLessTransfer ? transfer : Money());
            // Cash 120 with 30 held back allows 90, so 100 is 10 over and refused. With
            // cashRefundLessTransfer set, a transfer balance of 15 raises the limit to 105 and the
            // same refund passes.
            if (over > Money())
                return refuse(S("您所输入的退款金额超过病人的现金余额与停用限额差,请重新输入!"), "edYJJE00");
        }
    }
    if (!cash && kind != S(Wallet) && absolute(amount) < m_settings.nonCashMinimum)
        return refuse(S("不能收/退金额小于") + m_settings.nonCashMinimum.plainText() + S("的") + kind + S("金额,请重新输入!"),
                      "edYJJE00");
    if (refund() && kind == S(BankCard) && !CheckBankCardRefund(entry, amount)) {
        click.enableOk = true;
        return click;
    }
    // Where no success message is shown afterwards, the cashier confirms the amount beforehand.
    if (!m_settings.successShown
        && !m_ask.yes(S("确认"), S("应收现金:") + FormatMoneyText(amount) + S("\n\r") + S("实收现金:") + FormatMoneyText(amount)
                                     + S("\n\r") + S("现金找零:") + S("0.00") + S("，是否确认"))) {
        click.enableOk = true;
        return click;
    }

    try {
        db::SaveScope scope(m_db);
        db::StoredProc p(m_db, S("SP_SF_BRZHXX"));
        p.set(S("AD_BRID00"), m_patientId);
        p.set(S("AD_CZY000"), m_operator.id);
        p.set(S("AS_CZYXM0"), m_operator.name);
        p.set(S("AS_JFLBMC"), entry.accountClass);
        // The signed amount goes to one balance and 0 to the other: a cash refund of 50 sends -50
        // for cash and 0 for transfer, a bank card receipt the reverse way round.
        p.set(S("AD_XJYE00"), cash ? amount : Money());
        p.set(S("AD_ZZYE00"), cash ? Money() : amount);
        p.set(S("AD_BJJE00"), amountOf(entry.alarm));
        p.set(S("AD_TYJE00"), amountOf(entry.stop));
        p.set(S("AD_YXQFJE"), amountOf(entry.arrears));
        p.set(S("AS_ZFFSMC"), kind);
        p.set(S("AS_ZPH000"), entry.chequeNo);
        p.set(S("AS_ZPKHYH"), entry.bank);
        p.set(S("AS_ZPDWMC"), entry.unit);
        p.set(S("AS_YJJXH0"), entry.receiptNo);
        // A number from the book is taken at the save: the one shown may have gone to another desk.
        p.set(S("as_ZDQH00"), m_settings.receiptNoFromBook ? S("Y") : S("N"));
        p.set(S("AS_CZBZ00"), m_modeFlag);
        // An approver belongs to refunds; it is 0 when the card rules did not call for one.
        p.set(S("AD_SHCZY0"), refund() ? m_approverId : 0);
        p.set(S("AD_CZYKS0"), session::gDepartmentId);
        // The commit is left to the scope, because the terminal, journal and wallet steps below
        // must still be able to undo this booking.
        p.set(S("as_COMMIT"), S("N"));
        p.execProc();
        // A blank AS_YHMSG0 means the procedure has booked; any text is its reason for refusing.
        const QString refusal = p.str(S("AS_YHMSG0")).trimmed();
        if (!refusal.isEmpty()) {
            // Rolled back before the dialog opens, so the save does not stay open while the
            // cashier reads and answers.
            scope.rollback();
            if (posCard) {
                // The bank has the money: the cashier may give it back at once.
                if (m_ask.yes(S("POS刷卡消费门诊预交金操作失败"), S("门诊预交金操作失败,[是][否]撤销消费刷卡?")))
                    hooks.posCancelLastSale();
            } else {
                hooks.showForm(S("门诊预交金操作失败!"), refusal, p.str(S("AS_SYSMSG")));
            }
            click.enableOk = true;
            return click;
        }
        // This number ties the journal row, the wallet transaction, the evaluation row and the
        // slip to the booked payment.
        m_documentNo = p.integer(S("AD_PJH000"));
        // Every check of the booking has passed, the account's under its lock: only now does the
        // bank pay, and what it approved is booked in this save or the cashier is told.
        if (atTerminal) {
            // The terminal gets the amount without its sign. An empty result means it paid
            // nothing, so the booking is undone quietly and the click can be repeated.
            const std::optional<TerminalRefund> paid = hooks.refundAtTerminal(scope, absolute(amount));
            if (!paid) {
                scope.rollback();
                click.enableOk = true;
                return click;
            }
            // If the bank paid another amount, the journal row is not touched at all. In both
            // failures the booking is rolled back although the bank has paid, which is why the
            // message gives both amounts and the reference for a later entry.
            if (paid->amount != absolute(amount)
                || interfaces::BookPosTransaction(m_db, m_patientId, paid->reference, S("02"), m_documentNo, amount) != 1) {
                scope.rollback();
                hooks.showForm(S("POS刷卡退款门诊预交金操作失败"),
                               S("银行已退款") + paid->amount.toString(2) + S("元,院内退款") + absolute(amount).toString(2)
                                   + S("元未能入账,该笔银行退款已记入POS流水账,请核对后用[POS补退]入账!"),
                               S("参考号:") + paid->reference);
                click.enableOk = true;
                return click;
            }
        }
        // Exactly the one unbooked journal row is taken; another desk that booked it first wins.
        if (posCard && posRows > 0
            && interfaces::BookPosTransaction(m_db, m_patientId, entry.chequeNo, refund() ? S("02") : S("00"), m_documentNo, amount) != 1) {
            scope.rollback();
            // Asked again after the rollback, so the text explains the reference's present state
            // and not the one seen before the save.
            const QString taken = interfaces::CheckPosReference(m_db, m_patientId, entry.chequeNo, refund()).refusal;
            m_ask.message(S("POS系统参考号错误"), taken, Icon::Warning);
            click.focus = S("edZPHM00");
            click.enableOk = true;
            return click;
        }
        // The procedure may return another receipt number than the one shown. The slip is printed
        // from the entry, so it has to be updated here.
        if (!p.str(S("AS_PJXH00")).trimmed().isEmpty())
            entry.receiptNo = p.str(S("AS_PJXH00")).trimmed();
        // An insured patient's transfer pays his cash debt first: both become one transfer balance.
        const Money cashBefore = amountOf(entry.cash);
        // Applies to a plain transfer by a patient of fee class 3 whose cash was below 0 before
        // this deposit. It runs in the same save, so deposit and move are committed together.
        if (m_settings.insuredMove != u"0" && m_loadedFeeClassId == 3 && m_callerContext != S(TopUp) && cashBefore < Money()
            && kind == u"转账") {
            const db::Value accountClass = m_db.queryValue(S("SELECT JFLBID FROM BM_BRJFLB WHERE JFLBMC = :mc"),
                                                           {{S("mc"), entry.accountClass.trimmed()}});
            if (!accountClass.isNull())
                tables::Accounts::moveCashToTransfer(m_db, m_patientId, accountClass.toInt());
        }
        // The card is debited last, when nothing of the booking can fail any more but the commit.
        if (byWallet) {
            wallet.holder.patientId = m_patientId;
            wallet.documentNo = m_documentNo;
            wallet.journalClass = entry.accountClass.trimmed();
            wallet.operatorId = m_operator.id;
            wallet.operatorName = m_operator.name;
            wallet.refund = refund();
            // The call fills walletRecord with the record to drop later. A failure rolls back the
            // whole booking, so no deposit stays without its debit.
            if (!interfaces::DepositWalletTransaction(m_ask, m_db, walletRecords, wallet, amount, walletRecord)) {
                scope.rollback();
                hooks.showForm(S("提示"), refund() ? S("电子钱包退款不成功!操作失败") : S("电子钱包扣费不成功!操作失败"), QString());
                click.enableOk = true;
                return click;
            }
        }
        scope.commit();
        if (byWallet && refund())
            interfaces::WriteWalletLog(walletRecords.folder(), wallet, wallet.date);
        // The record is dropped after the commit. If the commit throws, this step is skipped and
        // the record remains for the recovery at the start of a later wallet deposit.
        if (!walletRecord.isEmpty())
            walletRecords.drop(walletRecord);
    } catch (const std::exception& e) {
        // Covers errors from every step inside the save, the commit included. `saved` has not been
        // set at this point, so the caller can tell that the click did not succeed.
        hooks.showForm(S("错误"), S("门诊预交金操作失败"), QString::fromUtf8(e.what()));
        click.enableOk = true;
        return click;
    }
    // Set once the commit is through; trouble with the evaluation row or the slip no longer
    // changes it.
    click.saved = true;

    // The evaluation row, in its own save after the deposit's commit; a top-up inside a charge is not rated.
    if (m_callerContext != S(TopUp)) {
        const QString module = refund() ? S("03") : S("02");
        // A failed evaluation record is shown to the cashier, but the deposit stands.
        if (interfaces::EvaluationEnabled(m_db, module))
            if (const auto failed = interfaces::SaveEvaluationRecord(m_db, host::GetLocalIpAddress(), S("门诊") + m_modeText, m_patientId,
                                                                     m_operator.id, m_documentNo))
                hooks.showForm(S("插入评价数据失败"), failed->message, failed->detail);
    }

    if (m_settings.successShown) {
        m_ask.message(S("恭喜"), S("病人预交金处理成功,请确认已放好预交金收据！"), Icon::Information);
        // Refund amounts are negative here, so the change dialog opens for receipts alone, and for
        // those just above this amount.
        if (amount > Money::fromUnits(10))
            hooks.cashChange(FormatMoneyText(amount));
    }
    click.cardFee = ChargeCardFee == u"1" ? cards::cardFeeItem(m_db).price : Money();
    click.closeWindow = true;
    // The booked amount read back: a payment row that differs from what was typed is not printed.
    if (!m_settings.posInterface) {
        // Reads the committed row back by its document number. The comparison is signed, so a
        // refund of 50 must be stored as -50. On a difference the click still counts as saved and
        // closes the window, but no slip is printed.
        const db::ResultSet booked = m_db.query(S("SELECT COALESCE(JFJE00, 0) AS JFJE00 FROM SF_BRJFB0 WHERE DJH000 = :djh"),
                                                {{S("djh"), m_documentNo}});
        if (booked.empty() || booked[0].money(u"JFJE00") != amount)
            return click;
    }
    hooks.printSlip(refund(), slipTexts(entry, amount), click.cardFee);
    return click;
}

// Combines the payment dialog's rights with the desk's state. Without the POS interface's panel
// the default, hidden set of buttons is returned.
DepositPosButtons DepositPosPanel(bool posInterface, bool refund, bool patientLoaded,
                                  const std::function<bool(const QString& right)>& holds)
{
    // The payment dialog's rights, with the patient and the mode of the desk on top.
    const settle::PosPanelSetup rights = settle::SetupPosPanel(posInterface, holds);
    DepositPosButtons b;
    if (!rights.shown)
        return b;
    b.shown = true;
    b.width = 683;
    b.signIn = rights.signIn;
    // One button serves both directions: in a refund it needs the right "4POS03", otherwise the
    // sale right of the payment dialog.
    b.sale = patientLoaded && (refund ? holds(S("4POS03")) : rights.sale);
    b.saleCaption = refund ? S("刷卡退款(F2)") : S("刷卡消费(F2)");
    b.payInCaption = refund ? S("POS补退(F7)") : S("POS补交(F7)");
    // Cancelling a sale is offered for receipts alone.
    b.cancel = patientLoaded && !refund && rights.cancel;
    b.balance = patientLoaded && rights.balance;
    b.reprint = patientLoaded && rights.reprint;
    // Settling, like signing in, concerns the terminal and not a patient, so neither waits for one
    // to be loaded.
    b.settle = rights.settle;
    // Needs a loaded patient but no right of its own.
    b.payIn = patientLoaded;
    return b;
}

} // namespace his::accounts
