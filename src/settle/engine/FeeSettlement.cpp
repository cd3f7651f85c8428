/*
 * Settles an outpatient's open fees at the cashier's desk. confirm() runs the checks, then
 * settleFees() books the bills through a stored procedure, lets the insurer settle its part, takes
 * the patient's share from the wallet and commits; refunds, invoices and slips follow the commit.
 * Booking, insurer leg, card renumbering and wallet share run in one save, so a refusal rolls them
 * back together, and an insurer that has already settled is sent a reversal. The steps hand
 * results on through members such as SettlementNo, BillTotal, PrintPaperInvoice and m_insSerialNo,
 * so their order matters. The account's form is both input and output: balances and the invoice
 * number are written back to it. btnYJS000Click() uses the same booking for a trial that is rolled
 * back.
 */
#include "FeeSettlement.h"

#include "interfaces/engine/OneCardService.h"

#include "interfaces/engine/Evaluation.h"
#include "platform/core/Host.h"

#include "SettlementQueries.h"
#include "platform/core/Text.h"
#include "interfaces/engine/InsuranceDiagnoses.h"

#include "interfaces/engine/CitizenCards.h"
#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/engine/InsuranceSendMark.h"

#include "InsuredSettlement.h"
#include "PendingWork.h"
#include "SettlementServices.h"
#include "invoice/engine/EBillService.h"
#include "invoice/engine/InvoicingSystem.h"
#include "common/engine/Lookups.h"
#include "common/engine/MoneyConversions.h"
#include "common/engine/SharedRoutines.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/engine/Wallet.h"
#include "interfaces/engine/WalletPayment.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "server/procedures/SettlementBills.h"
#include "server/tables/Registrations.h"
#include "session/ChargeParameters.h"
#include "session/HealthCard.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "server/tables/Accounts.h"
#include "server/tables/Payments.h"

#include <algorithm>

namespace his::settle {

namespace {


// The form's amount texts are the program's own: blank or no number is 0.
Money numberOf(const QString& text)
{
    return common::SafeStrToMoney(text);
}

// How a settlement of this kind ends, as its invoice shows it.
invoice::SettlementEnding EndingOf(SettleKind kind, std::optional<Money> insAccountBalance)
{
    // A kept settlement gets neither a suffix nor returnsCard. The insurance balance is passed on
    // for each kind and stays empty when none was reported, which is different from a balance of
    // zero.
    invoice::SettlementEnding ending;
    if (kind == SettleKind::Clear)
        ending.balanceSuffix = S("(清账)");
    if (kind == SettleKind::ReturnCard) {
        ending.returnsCard = true;
        ending.balanceSuffix = S("(退卡)");
    }
    ending.insAccountBalance = insAccountBalance;
    return ending;
}

// The shortest decimal form of a number: 2 rather than 2.0.
QString shortest(double value)
{
    // Fifteen significant digits are what a double reliably holds of a decimal number, so 0.1
    // prints as 0.1 without a binary tail, and the 'g' format drops trailing zeros.
    return QString::number(value, 'g', 15);
}

} // namespace

// Without automatic numbering the answer is the constant "0". checks() compares the form's invoice
// number with this answer, so in that mode the form has to hold "0" as well.
QString GetOperatorCurrentInvoiceNo(db::Connection& db, qint64 operatorId)
{
    if (session::chargeParameters.numberBooks.autoReceiptNo != u"1")
        return S("0");
    return common::GetCurrentReceiptNo(db, S("1"), operatorId);
}

void installOpenBillSelector()
{
    // The lambda captures nothing and works on the connection and query handed to it, so it can
    // stay registered after this function has returned.
    server::setOpenBillSelector([](db::Connection& db, const server::OpenBillQuery& q) {
        // The parameters give the base selection; the caller's values then replace the patient,
        // account type, dates, registration and disease fields. What the query does not carry
        // keeps its parameter setting.
        FeeSelection s = selectionFromParameters();
        s.patientId = q.patientId;
        s.accountType = q.accountType;
        s.fromDate = q.fromDate;
        s.toDate = q.toDate;
        s.registrationNo = q.registrationNo;
        s.mode = q.diseaseMode;
        // The bills of the disease the caller passed, as its window listed them.
        s.diseaseCode = q.diseaseName.trimmed();
        UnsettledFees fees(db, s);
        fees.totals(); // works out whether whole bills are taken
        return fees.billNumbers();
    });
}

FeeSettlement::FeeSettlement(db::Connection& db, SettlementAccount& account, Ask& ask, SettleDesk& desk)
    : m_db(db), m_account(account), m_ask(ask), m_desk(desk), m_operator(account.deskOperator())
{
}

bool FeeSettlement::question(const QString& caption, const QString& text, Icon icon, bool noByDefault)
{
    // Only an explicit Yes counts as consent. noByDefault changes just the default answer handed
    // to the box, used where going on is the riskier choice.
    return m_ask.message(caption, text, icon, Buttons::YesNo, noByDefault ? Answer::No : Answer::Yes) == Answer::Yes;
}

void FeeSettlement::tell(const QString& caption, const QString& text, Icon icon)
{
    m_ask.message(caption, text, icon, Buttons::Ok, Answer::Ok);
}

// A refused check returns before anything is booked. Errors thrown by settleFees() are shown here
// and do not reach the window; `out` then still holds what checks() left in it, which does not
// include `settled`, so no evaluation row is written for them.
SettleOutcome FeeSettlement::confirm()
{
    SettleOutcome out;
    m_depositRefund = Money();
    if (!checks(out))
        return out;
    try {
        out = settleFees();
    } catch (const db::DbError& e) {
        m_desk.showForm(S("操作失败"), S("系统操作失败!"), e.text());
    } catch (const std::exception& e) {
        m_desk.showForm(S("操作失败"), S("系统操作失败!"), QString::fromUtf8(e.what()));
    }
    // The evaluation row, in its own save after the settlement's commit.
    if (out.settled && interfaces::EvaluationEnabled(m_db, S("04")))
        if (const auto failed = interfaces::SaveEvaluationRecord(m_db, host::GetLocalIpAddress(), S("门诊费用结算"), m_account.patientId(),
                                                                 m_operator.id, out.settlementNo))
            m_desk.showForm(S("插入评价数据失败"), failed->message, failed->detail);
    // Runs after a saved, a refused and a failed settlement alike; only a refusal in checks()
    // skips it.
    const QString remaining = WarnRemainingFees(m_db, m_account);
    if (!remaining.isEmpty())
        tell(S("结算提示"), remaining);
    return out;
}

// The first refusal ends the run. On the way the checks fill what later steps read: the form's
// invoice number, the client's interface kind, m_pendingWarning, m_operation, BillServiceMode and
// PrintPaperInvoice. `out` is touched only for a missing VIP right, to put the focus back on the
// confirm button.
bool FeeSettlement::checks(SettleOutcome& out)
{
    SettleForm& f = m_account.form();
    if (!sendMarksClear(m_account.openedAfterCharge()))
        return false;
    if (!m_desk.cardMatchesPatient(f.cardNo))
        return false;
    // A card return needs both rights: the general settling right "4VIPJS" first, then "4VQZTK".
    if (!m_desk.vipModuleRight(m_account.feeClass(), S("4VIPJS"))
        || (f.kind == SettleKind::ReturnCard && !m_desk.vipModuleRight(m_account.feeClass(), S("4VQZTK")))) {
        out.focusConfirm = true;
        return false;
    }
    // The number on the form may have been used since it was shown. If the form says 1005 and the
    // operator's book now stands at 1006, Yes puts 1006 into the form and goes on, while No stops
    // the settlement with the form unchanged.
    const QString current = GetOperatorCurrentInvoiceNo(m_db, m_operator.id).trimmed();
    if (current != f.invoiceNo.trimmed()) {
        if (!question(S("票据序号错误提示"),
                      S("发票序号[") + f.invoiceNo + S("]已被使用,请确认[是][否]重新生成新发票序号？新发票序号[") + current + S("]"),
                      Icon::Warning))
            return false;
        f.invoiceNo = current;
    }
    // This is session-wide state, so it is written on each run: the empty text clears the "sy" an
    // earlier maternity settlement left behind.
    session::loginIni.insuranceClient.interfaceKind = f.maternityChecked ? S("sy") : QString();

    if (session::chargeParameters.settle.mzjssfkycztydw == u"Y" && !f.unitLimitChecked) {
        const db::ResultSet rows = m_db.query(S("SELECT a.FBBH00, a.YBLB00, b.YBMC00 FROM BM_BRXXB0 a, IC_YBBRLB b "
                                                "WHERE a.FBBH00 = b.FBBH00 AND a.YBLB00 = b.YBLB00 AND a.BRID00 = :lvBRID00"),
                                              {{S("lvBRID00"), m_account.patientId()}});
        // The refusals for classes 14 and 22 apply only while both clearing and card return are
        // enabled on the form. The welfare card refusal below does not look at this.
        const bool bothKinds = f.clearEnabled && f.returnCardEnabled;
        for (const db::Row& r : rows) {
            QString refusal;
            if (r.integer(u"FBBH00") == 14 && bothKinds)
                refusal = S("此病人为特约单位的病人，不能进行结算!");
            else if (r.integer(u"FBBH00") == 22 && bothKinds)
                refusal = S("此病人为医疗救助的病人，不能进行结算!");
            else if (r.str(u"YBMC00").contains(S("福利卡")) && r.str(u"YBLB00") == u"Y")
                refusal = S("此病人为福利卡病人，不能进行结算!");
            if (!refusal.isEmpty()) {
                tell(S("提示"), refusal);
                return false;
            }
        }
    }
    // Only a card of class "0" may be returned. A blank card number skips the test, since there is
    // then no card to look up.
    if (f.kind == SettleKind::ReturnCard && !f.cardNo.trimmed().isEmpty()) {
        const QString cardClass = m_db.queryValue(S("SELECT ICKLB0 FROM IC_YHXX00 WHERE ICKH00 = :lvICKH00"),
                                                  {{S("lvICKH00"), f.cardNo.trimmed()}})
                                      .toString()
                                      .trimmed();
        if (cardClass != u"0") {
            tell(S("提示"), S("该病人所使用的卡不是本院卡,系统无法进行退卡操作!"));
            return false;
        }
    }
    // The limit below reads f.account and the final confirmation reads f.total, so the form's
    // amounts are brought up to date before either of them is used.
    m_account.refreshTotals();

    const double limit = session::chargeParameters.feeDesk.creditDailyInvoiceLimit;
    // The dates are compared as text, which orders them rightly only while ymd() gives year, month
    // and day in a fixed width. A period that ended before today is not limited.
    const QString today = ymd(m_db.serverNow().date());
    // The account part is compared as a number: "-5" or "0.00" is no account part.
    if (limit > 0 && numberOf(f.account) > Money() && ymd(f.toDate) >= today) {
        // Counts today's printed invoices with an account part for this patient; patients of fee
        // class 10 are left out by the query. With a limit of 3, two printed invoices let the
        // settlement go on and three refuse it. A limit of 0 or less switches the check off.
        const int printed =
            int(m_db.queryValue(S("SELECT COUNT(*) FROM SF_JZB000 a, SF_PJSYQK b, BM_BRXXB0 c WHERE a.PJH000 = b.PJH000 "
                                  "AND b.PJZT00 = '0' AND a.JZJE00 > 0 AND b.SFDY00 = 'Y' AND a.BRID00 = :lvBRID00 "
                                  "AND b.DYRQ00 = :lvDYRQ00 AND a.BRID00 = c.BRID00 AND c.FBBH00 <> 10"),
                                {{S("lvBRID00"), m_account.patientId()}, {S("lvDYRQ00"), today}})
                    .toInt());
        if (printed >= limit) {
            tell(S("提示"), S("该记帐病人当天已有打印") + shortest(limit) + S("张发票，系统限制不能再进行当天费用结算"));
            return false;
        }
    }
    // The order is needed: pendingOrders() stores m_pendingWarning, and pendingCorrections() does
    // nothing when that text is blank.
    if (!pendingOrders() || !pendingCorrections())
        return false;

    const SettleKind kind = f.kind;
    m_operation = kind == SettleKind::Keep ? S("费用结算") : kind == SettleKind::Clear ? S("结算清账") : S("清账退卡");
    if (!confirmSettlement(m_operation, numberOf(f.total)))
        return false;

    // A trial settlement works with "1". The real one has to run with "0", or settleFees() would
    // skip its test for other open accounts.
    PreSettleMode = S("0");
    invoice::EBillService bills(m_db, m_ask, m_operator);
    // Kept in a member because issueSettlementInvoice() needs the same mode after the commit: 0
    // and above issue an e-bill there, -1 goes straight to the other ways of printing.
    BillServiceMode = bills.GetBillServiceMode();
    if (!bills.CheckBeforeSave(BillServiceMode, m_account.invoiceBookIssued(), f.invoiceNo))
        return false;
    // The e-bill service stands in for an invoicing system that cannot be reached.
    if (invoice::InvoicingSystemOn() && invoice::InvoicingSystem(m_db, m_ask, m_operator).ConnectInvoicingSystem() == 0
        && BillServiceMode == -1) {
        tell(S("错误"), S("连接开票软件未成功，请检查系统！"), Icon::Critical);
        return false;
    }
    // An invoice is issued only in print mode "N", so the other modes set "N" here without asking.
    // bookSettlement() then gives the procedure "0" in place of the invoice number.
    if (session::chargeParameters.operatorPrinting.printSettlementMode != u"N")
        PrintPaperInvoice = S("N");
    else if (session::chargeParameters.invoicePaper.askPrintPaperInvoice != u"Y")
        PrintPaperInvoice = S("Y");
    else
        PrintPaperInvoice = question(S("打印发票"), S("是否打印正式发票")) ? S("Y") : S("N");
    return true;
}

// The prescriptions and slips still pending around the patient's visits, and whether they stop
// the settlement.
bool FeeSettlement::pendingOrders()
{
    SettleForm& f = m_account.form();
    // Reads the parameter straight from its table. A value that is not a whole number becomes 0
    // days, because that is what toInt() returns for it.
    auto days = [this](const char* name) {
        return m_db.queryValue(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = :name"), {{S("name"), QString::fromLatin1(name)}})
            .toString()
            .trimmed()
            .toInt();
    };
    PendingListsQuery q;
    q.patientId = m_account.patientId();
    q.today = m_db.serverNow().date();
    q.prescriptionDays = days("YF_MZCFBLTS");
    q.slipDays = days("YJ_XMYXTS");
    // Only mode "M" tells the search to treat uncorrected items as blocking; that is also the only
    // mode below that looks at the blocking text.
    q.uncorrectedBlock = session::chargeParameters.settle.sfkyqztkcz == u"M";
    q.undispensed = m_account.checkUnbilledPrescriptions();
    const PendingLists lists = FindPendingLists(m_db, q);
    const QString& warning = lists.warning;
    const QString& blocking = lists.blocking;
    // Stored before any early return, so pendingCorrections() sees the warning even when this
    // method lets the settlement pass.
    m_pendingWarning = warning;

    if (warning.isEmpty() && blocking.isEmpty())
        return true;
    const QString site = session::gHospitalId.trimmed();
    // A kept settlement leaves the account open, so pending work does not stop it, except at the
    // two sites named here, which treat it like a clearing or card return.
    if (f.kind == SettleKind::Keep && site != u"970768" && site != u"970517")
        return true;
    // The mode decides what the findings do. "N" refuses on any warning, "Y" asks, "M" refuses on
    // blocking work and otherwise asks, and any other value lets the settlement go on.
    const QString mode = session::chargeParameters.settle.sfkyqztkcz;
    auto refuse = [&](const QString& text) {
        tell(S("提示"), S("该病人还有") + text + S("请找相关医生解决,然后再进行操作"));
        return false;
    };
    // A blank warning passes without a question, so in mode "Y" a finding that is only blocking
    // does not hold up the settlement. When it does ask, the default answer is No.
    auto askGoOn = [&] {
        return warning.trimmed().isEmpty() || question(S("提示信息"), S("该病人") + warning + S("是否继续?"), Icon::Question, true);
    };
    if (mode == u"N")
        return warning.trimmed().isEmpty() || refuse(warning);
    if (mode == u"Y")
        return askGoOn();
    if (mode == u"M")
        return blocking.isEmpty() ? askGoOn() : refuse(blocking);
    return true;
}

// Returns false only when several uncorrected items were found and the cashier chose to correct
// them first. A single one is handled on the spot and the settlement then goes on.
bool FeeSettlement::pendingCorrections()
{
    SettleForm& f = m_account.form();
    if (session::chargeParameters.settle.sffygzts != u"M" || m_pendingWarning.trimmed().isEmpty())
        return true;
    const PendingCorrections found = FindPendingCorrections(m_db, f.registrationNo.trimmed(), ymd(f.fromDate), ymd(f.toDate),
                                                            m_account.patientId());
    // The correction window is opened for one registration, so a single finding without a
    // registration number is passed over without a question.
    if (found.count == 1 && !found.registrationNo.isEmpty()) {
        if (question(S("提示信息"), S("该病人还有费用未更正,是否做更正,选[是]转入更正界面[否]继续结算操作?"))) {
            const db::ResultSet reg = m_db.query(
                S("SELECT A.*, D.BMMC00 AS GHKSMC, E.LBMC00 AS GHLBMC FROM SF_BRXXB0 A JOIN BM_BMBM00 D ON A.GHKS00 = D.BMBH00 "
                  "LEFT JOIN BM_GHLBB0 E ON A.GHLB00 = E.LBBH00 WHERE A.BRID00 = :Lvbrid00 AND A.GHH000 = :lvGHH000"),
                {{S("Lvbrid00"), m_account.patientId()}, {S("lvGHH000"), found.registrationNo}});
            // If the registration row is not found, no window opens and the settlement simply
            // continues.
            if (!reg.empty())
                m_desk.correctFees(reg.first());
        }
    } else if (found.count > 1) {
        if (question(S("提示信息"), S("该病人还有费用未更正,是否做更正,选[是]更正后结算[否]继续结算操作!") + S("\r") + found.text))
            return false;
    }
    // The correction window may have changed the fees. confirmSettlement() picks its question by
    // the sign of the total, so the amounts are fetched again first.
    m_account.refreshTotals();
    return true;
}

bool FeeSettlement::confirmSettlement(const QString& operation, Money total)
{
    const SettleForm& f = m_account.form();
    // A patient of fee class 1 who has insured entries is offered a change of class first. Yes
    // ends this run, because the settlement would otherwise be booked under the class just being
    // changed.
    if (m_account.feeClass() == 1 && m_desk.selfPayInsuredEntries(m_account.patientId()) != 0) {
        if (question(S("提示"), session::parameterValue(S("SF_BNGHYY_FYJSTS")) + S("[是][否]进行费别修改操作?"))) {
            m_desk.changeFeeClass();
            return false;
        }
    }
    // A cancelled registration does not stop the settlement; it only puts a notice in front of the
    // ordinary question.
    QString notice;
    if (!text::isBlankOrZero(f.registrationNo) && tables::Registrations::isCancelled(f.refundMark))
        notice = S("该挂号号已做退号申请!");
    // Zero belongs to the ordinary question. A negative total such as -12.50 gets a question of
    // its own whose default answer is No, so pressing on without reading does not settle it.
    if (total >= Money())
        return question(S("结算确认"), notice + S("确定要对病人进行") + operation + S("吗?"));
    return question(S("结算确认[是]结算[否]不结算"), S("该病人发票总金额为负数,[是][否]进行") + operation + S("吗？"), Icon::Question,
                    true);
}

// Work left open around the visit that the settlement, clearing or card return would leave
// behind: refused, asked about, or let through.
bool FeeSettlement::pendingItems()
{
    const SettleForm& f = m_account.form();
    // Clearing and card return pay the balances out, so a transfer balance left on the account
    // refuses them unless the installation allows the total to be adjusted. This is tested before
    // any search for pending work.
    if (f.kind != SettleKind::Keep && !session::chargeParameters.payments.allowTotalAdjust && numberOf(f.transferBalance) > Money()) {
        tell(S("警告"), S("该病人还有转帐余额,系统不允许进行清帐或退卡"), Icon::Warning);
        return false;
    }
    PendingItemsQuery q;
    q.patientId = m_account.patientId();
    q.registrationNo = f.registrationNo.trimmed();
    q.kind = f.kind;
    q.undispensed = m_account.checkUnbilledPrescriptions();
    q.correctionsOnSettle = session::chargeParameters.settle.sffygzts == u"Y";
    // Registration dates are asked for in mode "M" only, which is the one mode that refuses on
    // them below.
    q.datesByRegistration = session::chargeParameters.settle.sfkyqztkcz == u"M";
    const PendingItems found = FindPendingItems(m_db, q);
    if (found.pending.isEmpty() && found.registrationDates.isEmpty())
        return true;
    const QString mode = session::chargeParameters.settle.sfkyqztkcz;
    // One site applies the card return rules to a kept settlement as well. A plain clearing is not
    // included, so it can only be asked about, not refused, from here on.
    const bool asCardReturn = f.kind == SettleKind::ReturnCard
                              || (f.kind == SettleKind::Keep && session::gHospitalId.trimmed() == u"970517");
    const QString askText = S("该病人还有") + found.pending + S(",是否要结算!");
    if (asCardReturn && mode == u"N" && !found.pending.isEmpty()) {
        tell(S("提示"), S("该病人还有") + found.pending + S("然后再进行退卡操作"));
        return false;
    }
    if (asCardReturn && mode == u"M" && !found.registrationDates.isEmpty()) {
        tell(S("提示"), S("该病人还有挂号日期为") + found.registrationDates + S("然后再进行退卡操作"));
        return false;
    }
    // Reached when no rule refused. Registration dates alone do not raise a question; only pending
    // work does.
    return found.pending.isEmpty() || question(S("结算确认"), askText);
}

// RefreshDepositBalance into the form.
static void refreshBalances(db::Connection& db, SettlementAccount& account)
{
    // When no balance row comes back, the form keeps the texts it had.
    if (const auto b = RefreshDepositBalance(db, account.patientId())) {
        account.form().cashBalance = b->cash;
        account.form().transferBalance = b->transfer;
    }
}

// Works out how much of the reserved amount the charge really used, and takes that from the
// wallet. The result is left in the form: a top-up that fails stays in walletTopUpAmount, where
// topUpBeforeSettling() tries it again.
void FeeSettlement::TopUpFromEWallet(Money amount)
{
    SettleForm& f = m_account.form();
    const qint64 patient = m_account.patientId();
    {
        // The reserve goes back on its own: a card that then refuses must not leave it held.
        db::SaveScope release(m_db);
        tables::Accounts::addStopAmount(m_db, patient, amount);
        release.commit();
    }
    const Money balance = numberOf(common::GetAccountBalance(QString::number(patient)));
    // What is owed is the drop in the balance, capped at the reserved amount. With 100 before the
    // charge, 70 now and 50 reserved, 30 is owed; with 20 now the drop is 80, so 50 is owed. A
    // balance that did not drop gives zero or less and ends the top-up below.
    f.walletTopUpAmount = std::min(f.balanceBeforeCharge - balance, amount);
    if (f.walletTopUpAmount <= Money()) {
        f.walletTopUpAmount = Money();
        return;
    }
    if (payWalletTopUp())
        refreshBalances(m_db, m_account);
}

// The wallet top-up still owed: payments left behind are recovered first, then the credit and
// the card's debit are committed together and the record goes. False leaves the amount owed.
bool FeeSettlement::payWalletTopUp()
{
    SettleForm& f = m_account.form();
    interfaces::WalletRecovery recovery;
    // Recovery comes first so that a debit left unfinished by an earlier run is resolved before
    // the wallet is charged again.
    if (!recovery.recover(m_ask, m_db, m_operator.id, m_operator.name))
        return false;
    QString record;
    qint64 documentNo = 0;
    {
        db::SaveScope save(m_db);
        if (!interfaces::TopUpDepositFromWallet(m_ask, m_db, recovery, f.walletTopUpAmount, m_account.patientId(),
                                                documentNo, record, m_operator.id, m_operator.name)) {
            // walletTopUpAmount is left as it is, so the same amount can be tried again later.
            save.rollback();
            return false;
        }
        save.commit();
    }
    // The record is dropped only after the commit. If the program stops in between, it is still
    // there for the next recovery to find.
    recovery.drop(record);
    // Zeroing the amount keeps a second call from charging the wallet again; the document number
    // stays so that settleFees() can attach the deposit to the settlement.
    f.walletTopUpAmount = Money();
    f.walletTopUpDocNo = documentNo;
    return true;
}

// An insured patient's share (or a self-pay run's payment) taken from the card's wallet as far
// as its balance goes, inside the settlement's save: the deposit credited, the card debited last.
// True when nothing was due or the wallet paid; false after a refusal was shown.
bool FeeSettlement::payShareFromWallet(Money share, interfaces::WalletRecovery& recovery, QString& record, qint64& documentNo)
{
    // Only patients of fee class 3 pay this way, and only with the wallet switched on. For others
    // this step is a success with nothing done.
    if (share <= Money() || m_account.feeClass() != 3 || session::chargeParameters.payments.useEWallet != u"1")
        return true;
    // A wallet that cannot be read or is empty is not a refusal. The unpaid share then shows up in
    // the deposit balance that settleFees() tests before it commits.
    const std::optional<Money> balance = interfaces::ReadWalletBalance(session::gHospitalId);
    if (!balance || *balance <= Money())
        return true;
    // With a share of 80 and a wallet of 50, 50 is taken and the remaining 30 stays against the
    // deposit.
    return interfaces::TopUpDepositFromWallet(m_ask, m_db, recovery, share <= *balance ? share : *balance,
                                              m_account.patientId(), documentNo, record, m_operator.id, m_operator.name);
}

// Where insured patients may owe, the arrears they may run up are set again after a settlement:
// none after a card return, else the insurance account balance and the card fee, 1,000.00 more
// for the contract unit the installation names (SF_YBQFTSDWMC). Its own save.
void FeeSettlement::resetInsuredArrears()
{
    if (!session::chargeParameters.insurance.allowArrears)
        return;
    const qint64 patient = m_account.patientId();
    Money limit;
    if (m_account.form().kind != SettleKind::ReturnCard) {
        const QString unit =
            m_db.queryValue(S("SELECT TYDWMC FROM BM_BRXXB0 WHERE BRID00 = :id"), {{S("id"), patient}}).toString().trimmed();
        const QString privileged = session::parameterValue(S("SF_YBQFTSDWMC"), QString()).trimmed();
        // A balance the insurer did not report counts as zero. With 200.00 on the insurance
        // account and a card fee of 5.00 the limit is 205.00, and 1,205.00 for the named unit.
        limit = m_insAccountBalance.value_or(Money()) + session::gCardFeeAmount;
        // The test for a blank parameter matters: without it, patients with no contract unit would
        // match an unset name and get the higher limit.
        if (!privileged.isEmpty() && unit == privileged)
            limit += Money::fromFen(100000);
    }
    db::SaveScope save(m_db);
    tables::Accounts::setArrearsAllowed(m_db, patient, limit);
    save.commit();
}

// A negative deposit balance the account's guarantees and allowed arrears cover, by the stored row.
bool FeeSettlement::coveredByArrears()
{
    // Having no stored row, or no allowed arrears, means not covered, even if the guarantees alone
    // would do. settleFees() also calls this inside its open save, where the row already carries
    // the booking.
    const auto stored = tables::Accounts::find(m_db, m_account.patientId(), tables::Accounts::DepositClass);
    return stored && stored->arrearsAllowed > Money() && tables::Accounts::shortfall(*stored).isZero();
}

// Tries to bring a negative cash balance up before the settlement's save opens: first the wallet
// top-up still owed, then the deposit window. True only means the settlement may be tried;
// settleFees() tests the balance again before committing.
bool FeeSettlement::topUpBeforeSettling()
{
    SettleForm& f = m_account.form();
    Money balance = numberOf(f.cashBalance);
    // Patients of fee class 3 are let through here because payShareFromWallet() sees to their
    // share once the insurer's part is known.
    if (balance >= Money() || m_account.feeClass() == 3 || coveredByArrears())
        return true;
    if (f.walletTopUpAmount > Money() && session::chargeParameters.payments.useEWallet == u"1") {
        // A wallet payment that fails ends the settlement here instead of falling through to the
        // deposit window; the amount stays owed.
        if (!payWalletTopUp())
            return false;
        refreshBalances(m_db, m_account);
        balance = numberOf(f.cashBalance);
        if (balance >= Money())
            return true;
    }
    tell(S("系统提示"), S("病人账户出现负值,请向该病人补交金额: ") + balance.toString(2) + S(" 元! "));
    // The deposit window commits on its own: it runs before the settlement's save opens.
    if (m_desk.takeDeposit(m_account.patientId())) {
        refreshBalances(m_db, m_account);
        // The new balance is not compared with what was asked for. A deposit that is too small is
        // caught by the balance test at the end of settleFees().
        return true;
    }
    // No deposit was taken. Fee classes that may settle in arrears still go on, and settleFees()
    // asks the cashier before committing such a balance.
    return ArrearsSettleAllowed(m_account.feeClass());
}

SettleOutcome FeeSettlement::settleFees()
{
    SettleOutcome out;
    SettleForm& f = m_account.form();
    // Cleared so that a run without a booking does not carry the number or total of an earlier
    // settlement into the printing.
    SettlementNo = 0;
    BillTotal = Money();
    const qint64 patient = m_account.patientId();
    interfaces::WalletRecovery walletRecovery;
    QString walletRecord;
    qint64 walletPayDocNo = 0;
    // Returning the card ends every account of the patient, so unsettled bills (JZDH00 = 0) under
    // another account type refuse it. A trial does not make this test.
    if (f.kind == SettleKind::ReturnCard && m_account.accountCount() > 1 && PreSettleMode != u"1"
        && !m_db.query(S("SELECT DJH000 FROM SF_BRFY00 WHERE BRID00 = :lvBRID00 AND JFLBID <> :lvJFLBID AND JZDH00 = 0"),
                       {{S("lvBRID00"), patient}, {S("lvJFLBID"), m_account.accountType()}})
                .empty()) {
        tell(S("警告"), S("该病人还有其它账户未结,请先结清其它账户后,再退卡!"));
        return out;
    }
    if (session::chargeParameters.settle.sftswf && !pendingItems())
        return out;
    if (!topUpBeforeSettling())
        return out;
    InsuredSettlement insured(m_db, m_account, m_ask, m_desk);
    // Has to come before Request is read below, since it fills the values the request is built
    // from.
    insured.prepareRequestValues();
    m_insSendsDeptCode = insured.Request.sendsDeptCode;
    // The balance and serial of an earlier settlement must not reach this one's invoice or arrears
    // limit. Both are set again below once the insurer has answered.
    m_insAccountBalance.reset();
    m_insSerialNo = m_account.feeClass() == 3 ? m_account.insSerialNo() : QString();
    if (!insured.centreCheckPasses()) {
        out.closeWindow = true;
        return out;
    }

    // Start values for the case where the total is empty and nothing is booked; otherwise the
    // procedure, and after it the insurer's leg, replaces them.
    QString cashText = f.cashBalance, transferText = f.transferBalance;
    bool committed = false;
    bool insurerSettled = false;
    {
        // The save lives in this inner block so that it has ended before the insurer's follow-up
        // and the printing below.
        db::SaveScope scope(m_db);
        // An error after the insurer settled ends the save like any other failure: reversed first.
        struct Reverser {
            FeeSettlement& self;
            db::SaveScope& scope;
            InsuredSettlement& insured;
            bool armed = true;
            // It is declared after `scope` and so destroyed before it, which lets the reversal run
            // while the save can still be rolled back by name. It does nothing once the save is
            // finished, when no insurer document exists ("0") or in a self-pay run. The inner
            // catch is needed because an exception leaving a destructor during unwinding ends the
            // program.
            ~Reverser()
            {
                if (armed && !scope.finished() && insured.InsuranceDocNo != u"0" && !insured.SelfPay) {
                    try {
                        self.undoInsurer(scope, insured);
                    } catch (const std::exception&) {
                    }
                }
            }
        } reverser{*this, scope, insured};
        // An empty total skips booking and insurer. A clearing or card return with nothing to
        // settle still goes on to the commit and the refunds, with SettlementNo left at 0.
        if (!f.total.isEmpty()) {
            SettlementDocs docs;
            // bookSettlement() has already rolled the save back when it returns false, so only the
            // return is left to do.
            if (!bookSettlement(scope, docs, cashText, transferText))
                return out;
            if (insured.goesToInsurer()) {
                if (!insured.prepare(SettlementNo)) {
                    scope.rollback();
                    return out;
                }
                // The rollback is handed in as a callback, so the insurer's leg can end the save
                // itself at the point where it needs to. Stop therefore means that nothing more
                // may be done with this save.
                if (insured.settle(SettlementNo, BillTotal, docs, [&] { scope.rollback(); }) == InsuredLeg::Stop)
                    return out;
                // From here on this flag decides how a refusal is undone: with undoInsurer() when
                // the insurer holds a document, with a plain rollback when it does not.
                insurerSettled = !insured.SelfPay && insured.InsuranceDocNo != u"0";
                // A self-pay run clears the serial, so the later steps that test it treat the
                // visit as uninsured: no diagnoses are sent and the arrears limit is not set
                // again.
                m_insSerialNo = insured.SelfPay ? QString() : insured.InsSerialNo;
                m_insAccountBalance = interfaces::ReportedAccountBalance(insured.LastReply);
                if (insurerSettled) {
                    cashText = insured.CashBalance;
                    transferText = insured.TransferBalance;
                }
            }
        }
        // Inside the save, so the card row gets its new number only if the settlement is kept.
        if (f.kind == SettleKind::ReturnCard && session::IsHealthCardNo(f.cardNo) && !renumberHealthCard(f.cardNo.trimmed())) {
            if (insurerSettled)
                undoInsurer(scope, insured);
            else
                scope.rollback();
            return out;
        }
        // When the insurer settled, only the patient's share is due; otherwise it is the whole
        // bill. A refusal leaves through afterCommitDecision(), which puts the stored balances
        // back into the form and closes the window.
        if (!payShareFromWallet(insurerSettled ? insured.PatientShare : BillTotal, walletRecovery, walletRecord, walletPayDocNo)) {
            if (insurerSettled)
                undoInsurer(scope, insured);
            else
                scope.rollback();
            return afterCommitDecision(out, false);
        }
        // The texts of the procedure or insurer go in first and serve if no stored balance is
        // found; a stored balance replaces them.
        f.cashBalance = cashText;
        f.transferBalance = transferText;
        if (const auto b = RefreshDepositBalance(m_db, patient)) {
            f.cashBalance = b->cash;
            f.transferBalance = b->transfer;
        }
        // Read while the save is still open, so this is the balance the commit would leave behind.
        const Money balance = numberOf(f.cashBalance);
        if (balance >= Money() || coveredByArrears()) {
            // The wallet's deposit document (the later of the top-up's and the share's) belongs to
            // this settlement.
            const qint64 walletDoc = std::max(f.walletTopUpDocNo, walletPayDocNo);
            // Done before the commit, so the deposit's link to the settlement is kept or lost
            // together with the settlement. Without a booked settlement there is nothing to join.
            if (SettlementNo > 0 && walletDoc > 0)
                tables::Payments::joinSettlement(m_db, walletDoc, SettlementNo);
            scope.commit();
            committed = true;
        } else if (ArrearsSettleAllowed(m_account.feeClass())) {
            // Asked while the save is open, so No can still take everything back. A balance of
            // -35.50 is shown as 35.50 to be paid.
            if (question(S("结算提示信息"),
                         S("病人院内账户不足,至少需要补交金额:") + (-balance).toString(2)
                             + S("元![是][否]继续结算？[是]结算并打印发票[否]取消结算！"))) {
                scope.commit();
                committed = true;
            } else if (insurerSettled) {
                undoInsurer(scope, insured);
            } else {
                scope.rollback();
            }
        } else {
            // Said rather than rolled back in silence: the cashier sees why nothing was settled.
            // The deposit window never opens inside the open settlement: the cashier tops up and
            // settles again.
            if (insurerSettled)
                undoInsurer(scope, insured);
            else
                scope.rollback();
            tell(S("系统提示"), S("病人账户出现负值,请向该病人补交金额: ") + balance.toString(2) + S(" 元! "));
        }
    }
    // The insurer's follow-up waits for the commit, because until then the settlement could still
    // be reversed.
    if (committed && insurerSettled)
        insured.settled();
    // A debit whose save was not kept stays recorded for the recovery.
    if (committed && !walletRecord.isEmpty())
        walletRecovery.drop(walletRecord);
    return afterCommitDecision(out, committed);
}

// The trial books as the real settlement does, builds the insurer's request from the booked rows,
// then rolls the booking back and only afterwards sends the request. No number, balance or invoice
// of the booking remains.
void FeeSettlement::btnYJS000Click()
{
    SettleForm& f = m_account.form();
    InsuredSettlement insured(m_db, m_account, m_ask, m_desk);
    if (insured.isCheckup()) {
        m_ask.message(S("预结算"), S("公务员体检、职工体检或居民体检接口不能进行预结算！"), Icon::Warning);
        return;
    }
    if (!question(S("预结算"), S("确定要对病人进行费用预结算吗?")))
        return;
    // With false, a pending mark goes to the full check here, even one whose send has no document
    // number.
    if (!sendMarksClear(false))
        return;
    // Set on both objects, since this class and the insurer's leg each hold a mode of their own.
    PreSettleMode = S("1");
    insured.PreSettleMode = S("1");
    insured.prepareRequestValues();
    session::loginIni.insuranceClient.interfaceKind = f.maternityChecked ? S("sy") : QString();
    m_account.refreshTotals();
    SettlementNo = 0;
    BillTotal = Money();
    bool ready = false;
    try {
        // The settlement only prepares the rows the request is built from: it never commits.
        db::SaveScope scope(m_db);
        SettlementDocs docs;
        QString cash, transfer;
        if (!f.total.isEmpty() && bookSettlement(scope, docs, cash, transfer)) {
            // A visit that does not go to the insurer has nothing to trial, so `ready` stays false
            // and nothing is sent.
            if (!insured.goesToInsurer() || !insured.prepare(SettlementNo))
                scope.rollback();
            else
                ready = insured.preparePreSettlement(SettlementNo, BillTotal, [&] { scope.rollback(); });
        }
        // Each path that does not throw passes here, also those where the booking or the insurer's
        // leg has already ended the save.
        scope.rollback();
    } catch (...) {
        // Put back before the error goes on, so that the object is not left in trial mode with the
        // number of a rolled-back booking.
        PreSettleMode = S("0");
        SettlementNo = 0;
        throw;
    }
    PreSettleMode = S("0");
    SettlementNo = 0;
    // The insurer registered the visit: its serial stays on the registration, nothing else.
    insured.keepRegistration();
    // The request is sent with no save open, so waiting for the insurer does not hold up the
    // database.
    if (ready)
        insured.sendPreSettlement();
}

bool FeeSettlement::sendMarksClear(bool afterCharge)
{
    if (!interfaces::InsuranceSendMarkPending())
        return true;
    // Right after a charge the fee window's own send is not asked about again; a mark of a send
    // the insurer settled is always resolved first.
    if (afterCharge) {
        const auto mark = interfaces::ReadInsuranceSendMark();
        if (mark && mark->docNo.isEmpty())
            return true;
    }
    // The callback reverses the document named in the mark. It builds its own InsuredSettlement
    // because this check runs before the settlement has created one.
    return interfaces::CheckInsuranceSendMark(m_ask, m_db, m_operator.id, [this](const interfaces::InsuranceSendMark& m) {
        InsuredSettlement insured(m_db, m_account, m_ask, m_desk);
        return insured.reverseDocument(m.docNo);
    });
}

// The order matters. The rollback ends the save first, the registration is then kept outside it
// where it is not undone, and the reversal goes to the insurer last, for the document the
// rolled-back settlement had obtained.
void FeeSettlement::undoInsurer(db::SaveScope& scope, InsuredSettlement& insured)
{
    scope.rollback();
    insured.keepRegistration();
    insured.SendInsuranceReversal(insured.InsuranceDocNo);
}

// Needs an open save from the caller, who also decides whether it is kept. On success it sets
// SettlementNo, BillTotal, the balance texts and the document numbers; on a refusal it rolls the
// save back itself, shows the procedure's words and leaves those outputs untouched.
bool FeeSettlement::bookSettlement(db::SaveScope& scope, SettlementDocs& docs, QString& cashText, QString& transferText)
{
    SettleForm& f = m_account.form();
    const qint64 patient = m_account.patientId();
    UnsettledFees fees = m_account.fees();
    {
        fees.redatePlaceholderBills();
        // The same amount goes into both AD_HJJE00 and AD_ZFJE00 below. AD_GRZHZF and AD_TCJJZF
        // are sent as 0, as the insurer's leg runs only after this booking.
        const Money cash = numberOf(f.cash);
        db::StoredProc p(m_db, S("SP_SF_BRFY00_JS0000"));
        const bool noInvoice = PrintPaperInvoice == u"N"
                               || (session::gHospitalId.trimmed() == u"970263" && m_account.feeClass() == 22);
        // The procedure's codes are 0 for a kept settlement, 1 for a card return and 2 for a
        // clearing.
        const QString kindFlag = f.kind == SettleKind::Keep ? S("0") : f.kind == SettleKind::ReturnCard ? S("1") : S("2");
        // Names and values are kept in pairs so that one loop can set them. AS_TSBZBH is padded
        // with blanks to 12 characters: a code of three letters gets nine blanks, while a longer
        // one is passed uncut, because leftJustified() does not truncate by default.
        const std::pair<const char*, db::Value> inputs[] = {
            {"AS_YBDJH0", S("0")},
            {"AS_KSRQ00", ymd(f.fromDate)},
            {"AS_JSRQ00", ymd(f.toDate)},
            {"AS_GHH000", text::isBlankOrZero(m_account.settleRegNo()) ? S("0") : m_account.settleRegNo().trimmed()},
            {"AS_ICKH00", f.cardNo},
            {"AD_BRID00", patient},
            {"AD_JFLBID", m_account.accountType()},
            {"AS_XM0000", f.name},
            {"AS_XB0000", f.sex},
            {"AD_BRFB00", m_account.feeClass()},
            {"AD_BRZJE0", numberOf(f.total)},
            {"AD_JZJE00", numberOf(f.account)},
            {"AD_GFJE00", numberOf(f.other)},
            {"AD_HJJE00", cash},
            {"AD_JMJE00", 0},
            {"AS_ZPZH00", m_account.insClass()},
            {"AD_GRZHZF", 0},
            {"AD_TCJJZF", 0},
            {"AD_ZFJE00", cash},
            {"AD_JZY000", m_operator.id},
            {"AS_JZYXM0", m_operator.name},
            {"AD_JZYKS0", m_operator.departmentId},
            {"AS_JMYY00", QString()},
            {"AS_YJJXH0", noInvoice ? S("0") : f.invoiceNo.trimmed()},
            {"AS_CZBZ00", kindFlag},
            {"AS_SFYB00", text::isBlankOrZero(m_account.insuranceId()) ? S("N") : S("Y")},
            {"AS_TSBZBH", m_account.specialDisease().pending.trimmed().leftJustified(12, u' ')},
            {"AS_BZJSLX", m_account.diseaseSettleMode()},
            {"as_SFDYFP", session::chargeParameters.operatorPrinting.printSettlementMode == u"N" || session::chargeParameters.operatorPrinting.printSettlementMode == u"M" ? S("Y") : S("N")}};
        for (const auto& [name, value] : inputs)
            p.set(QString::fromUtf8(name), value);
        p.execProc();
        // The procedure reports a refusal as text and not as an exception; an empty message means
        // it accepted. The outputs may be read only after this test.
        const QString message = p.str(S("AS_YHMSG0")).trimmed();
        if (!message.isEmpty()) {
            scope.rollback();
            m_desk.showForm(S("操作失败"), message, p.str(S("AS_SYSMSG")));
            return false;
        }
        cashText = common::FormatMoneyText(p.money(S("AD_XJYE00")));
        transferText = common::FormatMoneyText(p.money(S("AD_ZZYE00")));
        SettlementNo = p.integer(S("AD_JZDH00"));
        BillTotal = p.money(S("AD_HJJE01"));
        // The values are assigned by position, so their order has to match the fields of
        // SettlementDocs.
        docs = {p.integer(S("AD_ZFDJH0")), p.integer(S("AD_GRDJH0")), p.integer(S("AD_TJDJH0")), p.integer(S("AD_SBZHDH")),
                p.integer(S("AD_SBTJDH")), p.integer(S("AD_JJDJH0")), p.integer(S("AD_SYDJH0")), p.integer(S("AD_SBDJH0")),
                p.integer(S("AD_BJDJH0")), p.integer(S("AD_GWYDJH"))};
    }
    return true;
}

// Ends both kept and undone settlements and fills the outcome for the window, which is closed
// either way. The refunds and printing run from here, after the save has ended, so they cannot
// undo the settlement.
SettleOutcome FeeSettlement::afterCommitDecision(SettleOutcome out, bool committed)
{
    SettleForm& f = m_account.form();
    const qint64 patient = m_account.patientId();
    m_depositRefund = Money();
    out.closeWindow = true;
    if (committed) {
        out.settled = true;
        out.settlementNo = SettlementNo;
        // Runs before the balances are copied to `out` below, because the refunds change the
        // form's cash and transfer balances.
        documentsAfterCommit(f.kind != SettleKind::Keep);
        out.refunded = m_depositRefund;
    } else {
        // Zero also switches off the health record upload below. The form still shows balances
        // from the save that was undone, so the stored ones are read again.
        SettlementNo = 0;
        if (const auto b = RefreshDepositBalance(m_db, patient)) {
            f.cashBalance = b->cash;
            f.transferBalance = b->transfer;
        }
    }
    out.cashBalance = f.cashBalance;
    out.transferBalance = f.transferBalance;
    // The returned hospital card is rewritten for its next holder when recycling is switched on;
    // it commits on its own and its outcome does not change the settlement's.
    if (f.kind == SettleKind::ReturnCard && !f.cardNo.trimmed().isEmpty() && !session::IsHealthCardNo(f.cardNo))
        interfaces::RecycleIcCard(m_ask, m_db, f.cardNo.trimmed(), session::gOperatorId);

    const QString upload = session::parameterValue(S("JK_MZZYSFXZSCXX"), S("N"));
    if (upload.startsWith(u'Y') && SettlementNo != 0 && (session::IsHealthCardNo(f.cardNo) || m_account.feeClass() == 3)) {
        // The settlement is already committed at this point, so a failing upload is dropped and
        // the outcome is still returned.
        try {
            m_desk.healthRecordOptions(m_account.settleRegNo(), patient, SettlementNo);
        } catch (const std::exception&) {
        }
    }
    return out;
}

// The returned health card: the citizen-card service gives the patient's card row a new number and
// the old number comes back as a blank card. A refusal, a missing service library or a failed
// update ends the settlement (the caller rolls back).
bool FeeSettlement::renumberHealthCard(const QString& oldNo)
{
    interfaces::CitizenAnswer answer;
    try {
        // The service is given the card number without the installation's prefix.
        answer = interfaces::CallSmkPWebChangeSSID(oldNo.mid(session::gHealthCardPrefixLen), QString());
    } catch (const interfaces::CitizenCardError& e) {
        // An exception is turned into an answer, so a failed call and a reply from the service go
        // through the same refusal test and message.
        answer.called = true;
        answer.text = QString::fromUtf8(e.what()) + S(" error");
    }
    if (answer.refused()) {
        tell(session::appTitle(), S("提交数据中心失败，请重试！") + answer.text, Icon::Warning);
        return false;
    }
    const QString newNo = answer.text.trimmed();
    // The order is needed: the update moves the patient's row from the old number to the new one,
    // which frees the old number, and the insert then copies that row back under it. With old A
    // and new B, the patient ends on B, and A is a new row of class '0' and state '0'.
    const bool moved = m_db.attempt([&] {
        m_db.exec(S("UPDATE IC_YHXX00 SET ICKH00 = :new, ICKNBH = :new WHERE ICKH00 = :old"), {{S("new"), newNo}, {S("old"), oldNo}});
        m_db.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKMM0, YGBH00, KLDH00, ICKLB0, ICKSX0, ZT0000, SFDM00, ICKJE0, ICKNBH, KMH000) "
                    "SELECT :old, ICKMM0, YGBH00, KLDH00, '0', ICKSX0, '0', SFDM00, ICKJE0, :old, KMH000 FROM IC_YHXX00 "
                    "WHERE ICKH00 = :new"),
                  {{S("old"), oldNo}, {S("new"), newNo}});
    });
    if (!moved) {
        m_desk.showForm(S("更新回收卡号失败！"), m_db.lastError(), QString());
        return false;
    }
    return true;
}

// One refund of a clearing inside the refunds' save; a refusal gives the procedure's words.
bool FeeSettlement::refund(const char* kind, Money amount, QString& receiptNo, qint64& receiptId, RefundRefusal& refusal)
{
    // This number is only what is offered to the procedure. The one it returns in AS_PJXH00
    // replaces it below and is the one printed on the slip.
    receiptNo = GetDepositReceiptNo(m_db, m_operator.id);
    db::StoredProc p(m_db, S("SP_SF_BRZHXX"));
    p.set(S("AD_BRID00"), m_account.patientId());
    p.set(S("AD_CZY000"), m_operator.id);
    p.set(S("AS_CZYXM0"), m_operator.name);
    p.set(S("AS_JFLBMC"), m_account.form().accountClassName);
    // A refund is a negative entry: 50.00 paid out is sent as -50.00. Cash and transfer refunds
    // both use this field, and AS_ZFFSMC tells them apart.
    p.set(S("AD_XJYE00"), -amount);
    p.set(S("AD_ZZYE00"), 0);
    p.set(S("AD_BJJE00"), 0);
    p.set(S("AD_TYJE00"), 0);
    p.set(S("AD_YXQFJE"), 0);
    p.set(S("AS_ZFFSMC"), QString::fromUtf8(kind));
    p.set(S("AS_ZPH000"), QString());
    p.set(S("AS_ZPKHYH"), QString());
    p.set(S("AS_ZPDWMC"), QString());
    p.set(S("AS_YJJXH0"), receiptNo);
    p.set(S("as_ZDQH00"), session::chargeParameters.numberBooks.autoReceiptNo == u"1" ? S("Y") : S("N"));
    // A returned card closes the account: nothing is held back.
    p.set(S("as_XHZH00"), m_account.form().kind == SettleKind::ReturnCard ? S("Y") : S("N"));
    p.set(S("AS_CZBZ00"), S("1"));
    p.execProc();
    // The save is not rolled back here. refundBalances() owns it and has to take back the other
    // refund too.
    refusal.message = p.str(S("AS_YHMSG0")).trimmed();
    if (!refusal.message.isEmpty()) {
        refusal.detail = p.str(S("AS_SYSMSG"));
        return false;
    }
    receiptId = p.integer(S("AD_PJH000"));
    receiptNo = p.str(S("AS_PJXH00")).trimmed();
    return true;
}

// The cash and transfer refunds of a clearing or card return in one save, committed before any
// slip prints: a transfer refund that fails takes the cash refund back with it.
bool FeeSettlement::refundBalances(int& refunds)
{
    SettleForm& f = m_account.form();
    const qint64 patient = m_account.patientId();
    QString receipt;
    qint64 receiptId = 0;
    RefundRefusal refusal;
    Money refunded;
    bool done = false;
    // Slips of an earlier settlement must not be printed with this one's.
    m_refundSlips.clear();
    // Each refund's slip: method, name, record number, amount, its receipt row and number, and the
    // balance left after it.
    const Money balanceBefore = numberOf(f.cashBalance) + numberOf(f.transferBalance);
    // Captures by reference, so it has to be called after refund() has filled the receipt and
    // after `refunded` has grown. With cash 100 and transfer 50, the cash slip shows 50 left and
    // the transfer slip 0.
    const auto slip = [&](const char* kind, Money amount) {
        m_refundSlips.push_back({QString::fromUtf8(kind), f.name, f.recordNo, amount.plainText(), QString(), QString(), QString(), QString(),
                                 QString::number(receiptId), receipt, (balanceBefore - refunded).plainText(), QString(),
                                 QString()});
    };
    {
        db::SaveScope scope(m_db);
        Money cash = numberOf(f.cashBalance);
        Money transfer = numberOf(f.transferBalance);
        // A clearing keeps the account's held amount back once: from the cash first, what the cash
        // does not cover from the transfer. Only an amount above zero is refunded.
        Money held = f.kind == SettleKind::Clear ? GetAccountTyje01(m_db, patient) : Money();
        if (held < Money())
            held = Money();
        // Lowers the balance and the amount still to be held together, so nothing is held twice.
        // With 30 held, cash 20 and transfer 50, all the cash is kept and no cash refund is made;
        // the last 10 come off the transfer, which pays out 40.
        const auto keepBack = [&held](Money& balance) {
            if (held.isZero() || balance <= Money())
                return;
            const Money kept = held < balance ? held : balance;
            balance -= kept;
            held -= kept;
        };
        bool ok = true;
        if (cash > Money()) {
            if (f.kind == SettleKind::Clear) {
                keepBack(cash);
                f.cashBalance = cash.toString(2);
            }
        }
        if (cash > Money()) {
            ok = refund("现金", cash, receipt, receiptId, refusal);
            if (ok) {
                refunded += cash;
                ++refunds;
                slip("现金", cash);
            }
        }
        // Skipped when the cash refund failed, since the whole save is then rolled back anyway.
        if (ok && transfer > Money() && f.kind == SettleKind::Clear) {
            keepBack(transfer);
            f.transferBalance = transfer.toString(2);
        }
        if (ok && transfer > Money()) {
            ok = refund("转账", transfer, receipt, receiptId, refusal);
            if (ok) {
                refunded += transfer;
                ++refunds;
                slip("转账", transfer);
            }
        }
        // With nothing above zero to refund, `ok` is still true: the save is committed empty and
        // the method succeeds with a count of 0.
        if (ok) {
            scope.commit();
            done = true;
        } else {
            // The count and slips are cleared with the rollback, so no slip is left for a refund
            // that did not take place.
            scope.rollback();
            refunds = 0;
            m_refundSlips.clear();
        }
    }
    // Read after the save has ended either way. This replaces the reduced amounts put into the
    // form above with what the account really holds.
    if (const auto b = RefreshDepositBalance(m_db, patient)) {
        f.cashBalance = b->cash;
        f.transferBalance = b->transfer;
    }
    if (!done) {
        m_desk.showForm(S("病人退款操作失败,请稍侯再试!"), refusal.message, refusal.detail);
        return false;
    }
    // Set only once the refunds are committed. It goes into the outcome and to the invoicing
    // system.
    m_depositRefund = refunded;
    return true;
}

void FeeSettlement::documentsAfterCommit(bool clearing)
{
    // Mode "N" issues the invoice, "Y" prints a statement, and any other mode prints neither.
    auto printByMode = [&] {
        if (session::chargeParameters.operatorPrinting.printSettlementMode == u"N")
            issueSettlementInvoice();
        else if (session::chargeParameters.operatorPrinting.printSettlementMode == u"Y")
            m_desk.printStatement(SettlementNo);
    };
    // An invoice that shows the deposit balance has to be printed before the refunds empty it.
    // m_depositRefund is still zero at that moment, so such an invoice carries no refund amount.
    const bool printFirst = session::chargeParameters.invoicePaper.showDepositBalanceOnInvoice == u"Y";
    if (!clearing || printFirst)
        printByMode();
    int refunds = 0;
    if (clearing) {
        // A failed refund has been shown already and ends the follow-up here; the settlement
        // itself stays committed.
        if (!refundBalances(refunds))
            return;
        if (!printFirst)
            printByMode();
    }
    // The visit's diagnoses follow a kept settlement to the insurer, unless the item-level checks
    // already carry them.
    if (m_insSendsDeptCode && !text::isBlankOrZero(m_insSerialNo)) {
        const SettleForm& f = m_account.form();
        const interfaces::VisitDiagnoses diagnoses =
            interfaces::LoadVisitDiagnoses(f.registrationNo.trimmed(), f.fromDate.toString(S("yyyyMMdd")),
                                           f.toDate.toString(S("yyyyMMdd")), m_account.patientId());
        if (!session::chargeParameters.insurance.paramSfxmybjk) {
            // The account may still carry an older serial, so the one this settlement got from the
            // insurer replaces it before sending.
            SettleInsuranceVisit visit = InsuranceVisitOf(m_account);
            if (!text::isBlankOrZero(m_insSerialNo))
                visit.insSerialNo = m_insSerialNo;
            SendDiagnosisRequest(m_ask, visit, diagnoses);
        }
    }
    if (session::chargeParameters.feeDesk.printItemList.trimmed() == u"Y" && question(S("清单打印"), S("是否要打印门诊病人的处方清单吗?")))
        m_desk.printPrescriptionList(QString::number(SettlementNo), m_account.settleRegNo());
    if (session::chargeParameters.operatorPrinting.printDepositRefundSlip == u"Y" && refunds > 0) {
        // The printer notice appears once, ahead of all the slips, and can be switched off by
        // parameter.
        if (session::parameterValue(S("SF_FYJSSFTSDYJ"), S("Y")) == u"Y")
            tell(S("打印提示"), S("请准备好打印机,放入退款单!"), Icon::Information);
        for (const QStringList& texts : m_refundSlips)
            m_desk.printDepositRefundSlip(texts);
    }
}

void FeeSettlement::issueSettlementInvoice()
{
    const SettleForm& f = m_account.form();
    // No number means nothing was booked, as after a clearing without fees. Settlements with a
    // total of zero get no invoice when the parameter is "Y".
    if (SettlementNo == 0 || (session::chargeParameters.settle.sfyxjewljs == u"Y" && numberOf(f.total).isZero()))
        return;
    // The e-bill comes first. The paper steps below go on only if it was issued and its answer
    // says that a paper invoice follows.
    if (BillServiceMode >= 0) {
        const invoice::SettlementBill bill = invoice::EBillService(m_db, m_ask, m_operator)
                                                 .IssueSettlementBill(BillServiceMode, m_account.patientId(), SettlementNo, f.invoiceNo);
        if (!bill.issued() || !bill.paperInvoiceFollows)
            return;
    }
    // Errors of the printing leave the committed settlement as it is.
    try {
        if (!text::isBlankOrZero(m_insSerialNo)) {
            // Called before the card swipe, so the limit rests on the balance from the
            // settlement's own reply. The swipe below may replace that balance for the invoice.
            resetInsuredArrears();
            // The insured visit: the card swipe through the client, and the invoice the client
            // prints itself unless it is told to skip it.
            const interfaces::InsuranceReply swipe = interfaces::RequestRegistrationCardSwipe(
                m_ask, m_account.ruralCoopFlag(), m_account.patientId(), m_account.insCardNo(), m_account.insuranceId());
            if (const std::optional<Money> balance = interfaces::ReportedAccountBalance(swipe))
                m_insAccountBalance = balance;
            // In this case the client prints the invoice, so only the slip with the deposit
            // balance is offered, and the return keeps a second invoice from being printed.
            if (session::chargeParameters.insurance.printInsuranceInvoice != u"1" && !interfaces::InsuranceClientSkipsInvoice(m_account.patientId())) {
                if (question(S("预交金余额打印"), S("是否要打印该医保病人的预交金余额吗?\n\r若要打印预交金余额,请重新放入发票!")))
                    m_desk.printDepositBalanceSlip(f.invoiceNo, SettlementNo, m_account.patientId());
                return;
            }
        }
        // Exactly one of the two ways is taken: the settlement is handed to the invoicing system
        // under its own current number, or the desk prints the invoice itself.
        if (invoice::InvoicingSystemOn()) {
            invoice::InvoicingSystem kp(m_db, m_ask, m_operator);
            const QString current = kp.GetInvoicingCurrentNo(session::chargeParameters.numberBooks.kpInvoiceTypeCode.trimmed());
            kp.TransferInvoiceToInvoicingSystem(session::chargeParameters.numberBooks.kpInvoiceTypeCode, current,
                                                int(session::chargeParameters.numberBooks.kpTransferPrintMode), SettlementNo, m_depositRefund,
                                                m_insAccountBalance);
        } else {
            // "0" stands in for the invoice number when no paper invoice was chosen, the same
            // value the booking gave the procedure.
            m_desk.printInvoice(PrintPaperInvoice != u"Y" ? S("0") : f.invoiceNo, S("1"), SettlementNo,
                                EndingOf(f.kind, m_insAccountBalance));
        }
    } catch (const std::exception&) {
    }
}

} // namespace his::settle
