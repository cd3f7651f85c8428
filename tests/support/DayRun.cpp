#include "DayRun.h"

#include "DayRailway.h"
#include "EngineFixtures.h"
#include "PayingDesk.h"
#include "ReportMonth.h"
#include "Stations.h"
#include "accounts/engine/DepositDesk.h"
#include "accounts/engine/DepositQuery.h"
#include "accounts/engine/DepositVoid.h"
#include "cashier/engine/HandIn.h"
#include "cards/engine/CardIssue.h"
#include "cards/engine/CardLife.h"
#include "cards/engine/RegionalCardIssue.h"
#include "charge/engine/ChargeSave.h"
#include "charge/engine/FeeEntry.h"
#include "closing/engine/ChargeSpread.h"
#include "closing/engine/DailyIncome.h"
#include "closing/engine/IncomeClasses.h"
#include "interfaces/engine/BankPos.h"
#include "interfaces/engine/CardLibrary.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "receipts/engine/FPPrintReprint.h"
#include "receipts/engine/SplitRegistration.h"
#include "refunds/engine/FeeReduction.h"
#include "registration/engine/RegistrationChange.h"
#include "registration/engine/RegistrationDesk.h"
#include "refunds/engine/RefundDesk.h"
#include "refunds/engine/SettlementCancel.h"
#include "reports/engine/IncomeSummaryDaily.h"
#include "reports/engine/StatisticRun.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "settle/engine/FeeSettlement.h"
#include "settle/engine/PaymentSheet.h"
#include "settle/engine/PosPanel.h"
#include "settle/engine/SettleDoubles.h"
#include "settle/engine/SettlementAccount.h"
#include "server/tables/Accounts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <mutex>
#include <random>
#include <set>

namespace his::test {

thread_local qint64 DayClock::t_stationMs = -1;

namespace {

// The day's cashiers: one per station (on SQLite one station plays all three in turn), the
// cashier whose child stations are killed, and finance, who registers and confirms the sheets.
constexpr qint64 CashierA = ReportMonth::CashierA, CashierB = ReportMonth::CashierB, CashierC = 13, KilledCashier = 14;
constexpr qint64 Finance = ReportMonth::Finance;
const qint64 DayCashiers[] = {CashierA, CashierB, CashierC};
constexpr qint64 DeptOffice = 30;

// The payment modes as the payment rows code them.
constexpr int ModeCash = 1, ModeTransfer = 3, ModeCard = 8, ModeWallet = 18, ModeDeposit = 19;
const int DrawerModes[] = {ModeCash, ModeTransfer, ModeCard, ModeWallet, ModeDeposit};
// Transfers come in kinds (2 to 4): the drawer counts them as one.
int drawerMode(int mode) { return mode >= 2 && mode <= 4 ? ModeTransfer : mode; }

// The operations and checks left out of the run for a fault not yet fixed, each under its fault:
// take a name out once its fault is fixed and the run passes with it.
const std::set<QString> KnownFaults = {
};

bool knownFault(const QString& name) { return KnownFaults.count(name) > 0; }

QString cashierName(qint64 id)
{
    switch (id) {
    case CashierC: return S("张收费");
    case KilledCashier: return S("陈收费");
    default: return ReportMonth::cashierName(id);
    }
}

session::Operator operatorOf(qint64 id) { return {id, cashierName(id), DeptOffice, S("k%1").arg(id)}; }

QString cardOf(qint64 patient) { return S("DC%1").arg(patient, 5, 10, QChar(u'0')); }

const MonthSize& daySize()
{
    static const MonthSize size = ReportMonth().size;
    return size;
}

// A visit belongs to one cashier's desk (and so does its patient): a charge, a reduction and a
// deposit of the patient are his; only refunds cross desks.
int deskOfVisit(qint64 visit) { return int(visit % 3); }
int deskOfPatient(qint64 patient) { return int(patient % 3); }

// What went into and out of each drawer, by cashier and mode, as the desks handed it over.
struct Drawer {
    std::mutex lock;
    std::map<std::pair<qint64, int>, Money> taken;
    void add(qint64 cashier, int mode, Money amount)
    {
        std::lock_guard g(lock);
        taken[{cashier, mode}] += amount;
    }
};

// The wallet on the patients' cards, as strict as the card library: refuses beyond the balance,
// keeps a ledger of every debit.
class DayWallet : public interfaces::CardLibrary {
public:
    int readCard(const QString&, int, const QString&, const QString&, QString&, QString&) override { return 24; }
    QString errorString(int code, const QString&, const QString&) override
    {
        return code == 27 ? S("电子钱包余额不足") : S("读卡器错误");
    }
    int cardInfo(const QString&, int, QString& info, int& fen) override
    {
        std::lock_guard g(m_lock);
        info.clear();
        fen = m_balanceFen;
        return 0;
    }
    int purchase(const QString&, int amountFen, const QString& time, interfaces::WalletPurchase& out) override
    {
        std::lock_guard g(m_lock);
        if (amountFen <= 0 || amountFen > m_balanceFen)
            return 27;
        m_balanceFen -= amountFen;
        m_debitedFen += amountFen;
        ++m_count;
        out.JYSCXX = S("UP") + time;
        out.JYJSQ0 = m_count;
        out.JYHYE0 = m_balanceFen;
        out.DZQBZH = S("QB0001");
        out.ZJHM00 = S("440101199001010022");
        out.SBKH00 = S("SB7654321");
        out.JYFJY0 = QString(30, u'0') + S("ZD0000000001") + S("00");
        return 0;
    }
    Money debited()
    {
        std::lock_guard g(m_lock);
        return Money::fromFen(m_debitedFen);
    }

private:
    std::mutex m_lock;
    int m_balanceFen = 100000000;
    qint64 m_debitedFen = 0;
    int m_count = 0;
};

// The bank's terminal, as strict as the bank library: approves sales of a positive amount with a
// reference of its own, keeps a ledger of what it approved.
class DayTerminal : public interfaces::BankPosLibrary {
public:
    bool present() override { return true; }
    int bankcbc(QByteArray& exchange) override
    {
        std::lock_guard g(m_lock);
        const interfaces::PosRequest q = interfaces::decodePosRequest(exchange);
        interfaces::PosReply r;
        const std::optional<Money> amount = interfaces::ParsePosAmount(q.SKJE00);
        const QString kind = q.JYLX00.trimmed();
        // A cancellation names a sale of its amount not cancelled yet by its serial.
        const auto sale = m_open.find(q.SKLSH0.trimmed());
        const bool cancels = kind == u"01" && amount && sale != m_open.end() && sale->second == *amount;
        if ((kind != u"00" && !cancels) || !amount || *amount <= Money()) {
            r.returnCode = S("05");
            r.CWSM00 = S("交易失败");
        } else {
            ++m_count;
            r.returnCode = S("00");
            r.JYJE00 = q.SKJE00;
            // The serials fill their six places: a cancellation names the sale by its serial.
            r.MISLSH = S("M%1").arg(m_count, 5, 10, QChar(u'0'));
            r.ZDLSH0 = r.MISLSH;
            r.JYRQ00 = S("1214");
            r.XTCKH0 = S("CK%1").arg(m_count, 10, 10, QChar(u'0'));
            if (cancels) {
                m_sold -= *amount;
                m_open.erase(sale);
            } else {
                m_sold += *amount;
                m_open[r.MISLSH] = *amount;
            }
        }
        exchange.replace(interfaces::PosRequestSize, interfaces::PosReplySize, interfaces::encodePosReply(r));
        return 0;
    }
    Money sold()
    {
        std::lock_guard g(m_lock);
        return m_sold;
    }

private:
    std::mutex m_lock;
    int m_count = 0;
    Money m_sold;
    std::map<QString, Money> m_open;   // sales not cancelled, by their serial
};

// A settled cash charge a refund may take lines of: shared by the stations.
struct Settled {
    qint64 visit = 0, cashier = 0, settlement = 0;
    bool split = false;
    bool deposit = false;   // paid partly from the deposit account: refunded, never cancelled
};

// A railway settlement charged: what a refund of it pays back.
struct RailwaySettled {
    qint64 visit = 0, settlement = 0;
    int lines = 0;
    Money cash;
};

struct Shared {
    DayClock* clock = nullptr;
    Drawer drawer;
    RailwayCentre railway;
    std::vector<RailwaySettled> railwaySettled;   // under `lock`
    std::mutex lock;
    std::vector<Settled> settled;
    QStringList log;
    QStringList failures;
    std::atomic<int> done{0}, refused{0}, kills{0};
    // What each deposit slip printed: its payment's number and the receipt number on the paper.
    std::vector<std::pair<qint64, QString>> slips;
    std::vector<std::pair<qint64, QString>> invoicesPrinted;   // invoice id, number printed
    struct RegistrationSlip {
        qint64 clerk = 0;
        QString regNo, slipNo, offered;   // as printed on the slip, and the slip number offered next
    };
    std::vector<RegistrationSlip> registrationSlips;
    void printed(const QStringList& slip)
    {
        std::lock_guard g(lock);
        slips.emplace_back(slip.value(8).toLongLong(), slip.value(9));
    }
    void note(const QString& line, const DayOptions& o)
    {
        std::lock_guard g(lock);
        log << line;
        if (o.print)
            o.print(line);
    }
    void fail(const QString& line, const DayOptions& o)
    {
        std::lock_guard g(lock);
        failures << line;
        if (o.print)
            o.print(S("FAILED ") + line);
    }
};

// Every box of an engine: counted as a refusal of the operation.
class DayAsk : public Ask {
public:
    Answer message(const QString&, const QString& text, Icon, Buttons buttons, Answer) override
    {
        texts << text;
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
    }
    std::optional<QString> input(const QString&, const QString&, const QString& initial, bool) override { return initial; }
    QStringList texts;
};

// The questions engines put through the process's operator ask, from any station: agreed to.
class LockedAsk : public Ask {
public:
    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons, Answer answer) override
    {
        std::lock_guard g(m_lock);
        return m_ask.message(caption, text, icon, buttons, answer);
    }
    std::optional<QString> input(const QString& caption, const QString& label, const QString& initial, bool password) override
    {
        std::lock_guard g(m_lock);
        return m_ask.input(caption, label, initial, password);
    }

private:
    std::mutex m_lock;
    DayAsk m_ask;
};

class DeskRefundHooks : public refunds::RefundHooks {
public:
    bool cardMatchesPatient() override { return true; }
    bool checkAuditor(QString&) override { return true; }
    std::optional<refunds::RefundApproval> approvalPrompt() override
    {
        return refunds::RefundApproval{S("病人要求退费"), cashierName(Finance)};
    }
    void showForm(const QString& caption, const QString& message, const QString&) override { forms << caption + u':' + message; }
    void payOut(const refunds::PayoutSetup&) override {}
    void printInvoice(const QString&, const QString&, qint64, const std::optional<Money>&) override {}
    QStringList forms;
};

class DeskReductionHooks : public refunds::ReductionHooks {
public:
    bool cardMatchesPatient(const QString&) override { return true; }
    std::optional<refunds::ReductionApprover> approver() override { return refunds::ReductionApprover{Finance, cashierName(Finance)}; }
    void showForm(const QString& caption, const QString& message, const QString&) override { forms << caption + u':' + message; }
    void showDbError(const QString& caption, const QString&, const QString& error) override { forms << caption + u':' + error; }
    QStringList forms;
};

class DeskDepositHooks : public accounts::DepositHooks {
public:
    bool cardMatchesPatient(const QString&) override { return true; }
    void rereadCard() override {}
    bool vipRight(const QString&, const QString&) override { return true; }
    bool posRefund(const QString&, qint64, const QString&) override { return false; }
    void showForm(const QString& caption, const QString& message, const QString&) override { forms << caption + u':' + message; }
    void cashChange(const QString&) override {}
    void printSlip(bool, const QStringList& texts, const Money&) override { slip = texts; }
    void openFeeSearch() override {}
    qint64 refundApprover() override { return Finance; }
    // The cashier agreed to give the bank's money back at once: the sale is cancelled at the
    // terminal from the panel that made it.
    void posCancelLastSale() override
    {
        if (!pos)
            return;
        DayAsk ask;
        db::SaveScope save(*db);
        cancelled = pos->CancelLastSale(ask, save);
        save.commit();
    }
    void notBuilt(const QString& what) override { forms << S("not built:") + what; }
    QStringList forms, slip;
    settle::PosPanel* pos = nullptr;
    db::Connection* db = nullptr;
    bool cancelled = false;
};

// How a charge is paid at the payment-modes dialog; by the bank's terminal, the card row names
// the sale made at the fee window's POS panel before the save. Deposit: a cash bill whose
// dialog offers the deposit account's balance first (as far as it goes) when the cash class may
// use the deposit, the rest in cash.
enum class Pay { Cash, Card, PosCard, Wallet, Account, Deposit };

std::optional<QString> posSale(db::Connection& c, settle::PosPanel& panel, qint64 patient, Money amount, QString& why);

// F12 on a bill of `lines` items for the visit, by the cashier, paid as `pay` says.
struct ChargeDone {
    bool saved = false;
    qint64 settlement = 0;
    Money total;
    Money balance;           // the deposit account's balance the fee window showed
    Money fromDeposit;       // what the payment-modes dialog offered to take from it
    bool depositOffered = false;   // the dialog listed the deposit among its modes
    QString why;
};

ChargeDone chargeVisit(db::Connection& c, qint64 cashier, qint64 visit, int lines, int salt, Pay pay)
{
    const qint64 patient = patientOf(visit, daySize());
    charge::FeeEntry entry(c);
    loadSelfPayingVisit(entry, patient, visit);
    charge::FeeVisit& v = entry.visit();
    if (pay == Pay::Account)
        v.AccountClassId = 1;
    charge::FeeBill& bill = entry.bill();
    int row = 0;
    for (int j = 0; j < lines; ++j)
        bill.placeLine(row, catalogueLine((visit * 7 + salt * 5 + j * 3) % daySize().items + 1, 1 + (salt + j) % 2,
                                          QString::number(ReportMonth::DeptInternal), ReportMonth::deptName(ReportMonth::DeptInternal)));
    bill.recalcTotals();
    ChargeDone done;
    done.total = bill.totals().amount;
    QString reference = S("6222020200112233");
    if (pay == Pay::PosCard) {
        settle::PosPanel panel(c, operatorOf(cashier));
        const std::optional<QString> sold = posSale(c, panel, patient, done.total, done.why);
        if (!sold)
            return done;
        reference = *sold;
    }
    Cashier desk0 = Cashier::at(cashier);
    desk0.name = cashierName(cashier);
    desk0.deptId = DeptOffice;
    charge::ChargeForm form = chargeForm(patient, v.RegistrationNo, desk0);
    form.operatorBadgeNo = S("k%1").arg(cashier);
    form.visitDeptId = ReportMonth::DeptInternal;
    if (pay == Pay::Account) {
        form.accountClassName = S("门诊预交金");
        form.accountBalance = c.queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = 1"), {{S("id"), patient}}).toMoney();
    } else if (pay == Pay::Deposit) {
        // The cash bill's window shows the deposit account's cash and transfer balances together.
        form.accountBalance = c.queryValue(S("SELECT COALESCE(XJYE00, 0) + COALESCE(ZZYE00, 0) FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = 1"),
                                           {{S("id"), patient}}).toMoney();
        done.balance = form.accountBalance;
    }
    PayingDesk desk;
    desk.cashier.operatorId = cashier;
    desk.cashier.name = cashierName(cashier);
    if (pay == Pay::Card || pay == Pay::PosCard)
        desk.beforeConfirm = [reference](settle::PaymentSheet& sheet) {
            sheet.setCell(1, settle::ColMode, S("银行卡"));
            sheet.setCell(1, settle::ColCategory, S("工商银行"));
            sheet.setCell(1, settle::ColCardNo, reference);
        };
    else if (pay == Pay::Wallet)
        desk.beforeConfirm = [](settle::PaymentSheet& sheet) { sheet.setCell(1, settle::ColMode, S("电子钱包")); };
    else if (pay == Pay::Deposit)
        desk.beforeConfirm = [&done](settle::PaymentSheet& sheet) { done.depositOffered = sheet.modes().contains(S("预交金")); };
    charge::ChargeSave save(entry, form, desk.ask, desk, session::chargeParameters.charge);
    const charge::ChargeOutcome out = save.confirm();
    done.settlement = out.settlementNo;
    done.saved = out.saved && desk.payments.size() == (pay == Pay::Account ? 0u : 1u);
    for (const charge::PaymentRequest& r : desk.payments)
        for (const charge::PaymentRequest::Row& row : r.rows)
            if (row.mode == u"预交金")
                done.fromDeposit += row.amount;
    for (const charge::FailureForm& f : desk.forms)
        done.why += f.message + u' ';
    done.why += desk.ask.texts.join(u'|');
    if (pay == Pay::PosCard && !done.saved)
        done.why = S("the terminal sold %1 for the bill but the charge was refused: ").arg(reference) + done.why;
    return done;
}

// The refund window: the approved lines of one settled visit refunded by the cashier; what he
// paid back, or nothing when the desk refused.
std::optional<Money> refundVisit(db::Connection& c, qint64 cashier, qint64 visit, bool whole, QString& why, bool fromAccount = false,
                                 const QString& feeClassNo = S("1"), const QString& feeClassName = S("自费"))
{
    DayAsk ask;
    refunds::RefundDesk desk(c, ask, operatorOf(cashier));
    const qint64 patient = visit >= RailwayVisitFirst ? railwayPatientOf(visit) : patientOf(visit, daySize());
    desk.PatientId = patient;
    desk.registrationNo = registrationNo(visit);
    desk.patientName = patientName(patient);
    desk.feeClassNo = feeClassNo;
    desk.feeClassName = feeClassName;
    desk.accountClass = fromAccount ? S("1") : S("0");
    desk.ReadInvoiceBook();
    if (!desk.LoadSettledFees(patient)) {
        why = ask.texts.join(u'|');
        return std::nullopt;
    }
    const std::vector<db::Row>& pending = desk.pending(refunds::RefundPage::FeeLines);
    // The visit's newest settlement (a refund settles what is left anew): its last line alone, or all of them.
    // Lines of the visit's cash bills, or of its bills settled on the deposit account.
    const auto open = [&](const db::Row& r) {
        const QString mark = r.str(u"CXBZ00").trimmed();
        return r.str(u"MZH000").trimmed() == registrationNo(visit) && r.integer(u"JFLBID") == (fromAccount ? 1 : 0) &&
               (mark.isEmpty() || mark == u"Z");
    };
    qint64 settlement = 0;
    for (const db::Row& r : pending)
        if (open(r))
            settlement = std::max(settlement, r.integer(u"JZDH00"));
    std::vector<int> rows;
    for (size_t i = 0; i < pending.size(); ++i) {
        if (!open(pending[i]) || pending[i].integer(u"JZDH00") != settlement)
            continue;
        if (whole)
            rows.push_back(int(i));
        else
            rows = {int(i)};
    }
    if (rows.empty()) {
        why = S("nothing left to refund");
        return std::nullopt;
    }
    if (!desk.ApproveRefundLines(refunds::RefundPage::FeeLines, rows)) {
        why = ask.texts.join(u'|');
        return std::nullopt;
    }
    // The approved lines are listed negated: what goes back to the patient.
    Money amount;
    for (const refunds::ApprovedItem& a : desk.approved())
        amount += Money::parse(a.amount).value_or(Money());
    if (amount < Money())
        amount = -amount;
    DeskRefundHooks hooks;
    const refunds::RefundResult r = desk.btnOKClick(hooks);
    if (r != refunds::RefundResult::Refunded) {
        why = hooks.forms.join(u'|') + u'|' + ask.texts.join(u'|');
        return std::nullopt;
    }
    return amount;
}

// A reduction of the last open line of the visit's account bills, approved by finance.
bool reduceVisit(db::Connection& c, qint64 cashier, qint64 visit, QString& why)
{
    DayAsk ask;
    refunds::FeeReduction window(c, ask, operatorOf(cashier));
    if (!window.LoadPatientFees({}, registrationNo(visit)) || window.lines().empty()) {
        why = S("no open line ") + ask.texts.join(u'|');
        return false;
    }
    const int row = int(window.lines().size()) - 1;
    refunds::LineReductionEntry entry;
    entry.amount = Money::fromFen(100);
    entry.approver = {Finance, cashierName(Finance)};
    entry.reason = S("困难减免");
    entry.approvalDate = clock().now().toString(S("yyyyMMdd"));
    DeskReductionHooks hooks;
    if (!window.runLineReduction({row}, entry, hooks)) {
        why = hooks.forms.join(u'|') + u'|' + ask.texts.join(u'|');
        return false;
    }
    return true;
}

// The registration window's part of "挂号(F4)": prints to a capture, pays nothing more, shows
// nothing; what it printed, the fee it showed and the slip number it offers next are kept.
class CapturingRegistrationDesk : public registration::RegistrationDesk {
public:
    bool cardMatchesPatient(const QString&) override { return true; }
    int publicFeeAccount(const QString&, const QString&) override { return 1; }
    void showEntry(const registration::RegistrationEntry&) override {}
    void focus(const registration::CheckStop& stop) override { forms << S("stopped at ") + stop.focus; }
    void showFee(bool, const registration::PageFee& shown) override { fee = shown.classFee + shown.surcharge; }
    registration::InsuredDesk insured() override { return {}; }
    void enableSave(bool) override {}
    void showForm(const QString& caption, const QString& message, const QString&) override { forms << caption + u':' + message; }
    void showDbError(const QString& caption, const QString&, const QString& detail) override { forms << caption + u':' + detail; }
    void showSlipNumber(const QString& slipNo) override { offered = slipNo; }
    void showCashChange(Money) override {}
    void pay(const registration::RegistrationPayment&, db::SaveScope& scope) override { scope.commit(); }
    void setCaption(const QString&) override {}
    void showSavedHint(const QString&, const QString&, const QString&, const QString&) override { forms << S("hint instead of a slip"); }
    void printSlips(const std::vector<slips::RegistrationSlipValues>& printed, bool) override { slips = printed; }
    void printFirstPageOverprint(const QStringList&) override {}
    void printInvoice(const QString&, qint64) override {}
    void clearForNextPatient() override {}
    QStringList forms;
    Money fee;
    QString offered;
    std::vector<slips::RegistrationSlipValues> slips;
};

struct RegistrationDone {
    bool saved = false;
    QString regNo;
    QString printedRegNo, slipNo, offered;   // the slip's numbers as printed, and the slip number offered next
    Money fee;                        // what the window showed and the clerk took
};

// The registration window's "挂号(F4)" on the card page: the patient's card read, the day's
// ordinary class of the internal department, the fee in cash or from the deposit account, its
// slip numbered from the clerk's slip book.
RegistrationDone registerPatient(db::Connection& c, qint64 clerk, qint64 patient, bool fromAccount, QString& why)
{
    DayAsk ask;
    registration::RegistrationSettings settings;
    settings.slipNumbersFromBook = true;
    const QDate today = clock().now().date();
    const registration::CardLookup found = registration::RegistrationLookups(c, ask, settings, today).LoadPatientByCard(cardOf(patient));
    RegistrationDone done;
    if (found.result != registration::CardLookup::Result::Found) {
        why = S("card not found ") + ask.texts.join(u'|');
        return done;
    }
    registration::RegistrationState state;
    state.TakeCardPatient(found.patient);
    registration::RegistrationContext context;
    context.operatorId = clerk;
    context.operatorName = cashierName(clerk);
    context.departmentId = DeptOffice;
    context.today = today;
    context.autoReceiptNo = true;
    context.operatorBadgeNo = S("k%1").arg(clerk);
    registration::RegistrationEntry e;
    e.card = true;
    e.cardNo = cardOf(patient);
    e.accountText = fromAccount ? S("门诊预交金") : S("现金结算");
    e.accountClass = fromAccount ? S("1") : S("0");
    e.balance = found.account.balance.toString(2);
    e.slipNo = registration::LoadReceiptNumbers(c, true, true, clerk).slipNo;
    e.recordNo = found.patient.recordNo;
    e.name = found.patient.name;
    e.sex = found.patient.sex;
    e.birthDate = found.patient.birthDate;
    e.feeClass = found.patient.feeClass;
    e.visitKind = S("复诊");
    e.preferential = S("否");
    e.priority = S("普通");
    e.preferentialItems = {S("否"), S("是")};
    e.priorityItems = {S("普通"), S("优先")};
    e.visitKindItems = {S("初诊"), S("复诊")};
    e.className = S("普通门诊");
    e.deptNo = QString::number(ReportMonth::DeptInternal);
    e.deptName = ReportMonth::deptName(ReportMonth::DeptInternal);
    e.doctorName = S("李医生");
    e.doctorNo = S("3");
    state.cardFee = registration::RecomputeFee(c, settings, registration::RegistrationFeeInput(settings, state, e), {});
    e.total = state.cardFee.totalText();
    CapturingRegistrationDesk desk;
    const registration::RegistrationConfirmation out = registration::ConfirmRegistration(c, ask, desk, settings, state, context, e);
    if (!out.saved || desk.slips.size() != 1) {
        why = desk.forms.join(u'|') + u'|' + ask.texts.join(u'|');
        return done;
    }
    done.saved = true;
    done.regNo = state.RegNo.trimmed();
    done.slipNo = desk.slips.front().gRegSlipSerialNo.trimmed();
    done.offered = desk.offered.trimmed();
    done.printedRegNo = desk.slips.front().gRegSlipRegNo.trimmed();
    done.fee = desk.fee;
    return done;
}

// The registration window's "挂号退号" of the patient's registration by the clerk.
bool cancelRegistration(db::Connection& c, qint64 clerk, qint64 patient, const QString& regNo, QString& why)
{
    DayAsk ask;
    registration::RegistrationChange w(c, ask, registration::RegistrationSettings{});
    w.SetMode(registration::CancelMode);
    w.LoadPatient(patient);
    w.entry.regNo = regNo;
    w.entry.visitKind = S("复诊");
    w.RegistrationNumberChanged();
    w.Show();
    if (!w.Save(clerk, cashierName(clerk), DeptOffice)) {
        why = (w.lastRefusal ? w.lastRefusal->text : QString()) + u' ' + ask.texts.join(u'|');
        return false;
    }
    return true;
}

// The deposit desk: a receipt ("收预交金") or a refund ("退预交金") of `amount` in `kind`.
bool depositAtDesk(db::Connection& c, qint64 cashier, qint64 patient, bool refund, const QString& kind, Money amount, bool drawn,
                   int skip, const QString& posReference, settle::PosPanel* pos, QStringList& slip, QString& why)
{
    DayAsk ask;
    accounts::DepositSettings settings;
    settings.receiptNoFromBook = drawn;
    settings.posInterface = !posReference.isEmpty();
    accounts::DepositDesk d(c, ask, settings, operatorOf(cashier));
    d.setMode(refund ? S("退预交金") : S("收预交金"));
    DeskDepositHooks hooks;
    hooks.pos = pos;
    hooks.db = &c;
    const accounts::DepositFind f = d.findPatient(cardOf(patient), QString(), hooks);
    if (!f.found) {
        why = S("patient not found ") + hooks.forms.join(u'|') + ask.texts.join(u'|');
        return false;
    }
    accounts::DepositEntry e;
    e.cardNo = cardOf(patient);
    e.kind = kind;
    e.accountClass = S("门诊预交金");
    e.cash = f.account.cash;
    e.transfer = f.account.transfer;
    e.alarm = f.account.alarm;
    e.stop = f.account.stop;
    e.arrears = f.account.arrears;
    // Drawn from the book, or typed by the cashier from the paper in the printer: the book's next,
    // or one further on when a form was spoiled in the printer.
    const accounts::DepositReceiptNumbers paper = accounts::CurrentDepositReceiptNumbers(c, cashier, true, settings.refundOnBookTwo);
    QString typed = refund ? paper.refund : paper.receipt;
    if (skip > 0 && !typed.isEmpty() && typed != u"0")
        typed = QString::number(typed.toLongLong() + skip).rightJustified(typed.size(), u'0');
    e.receiptNo = drawn ? d.receiptNumber() : typed;
    e.name = f.patient.name;
    e.recordNo = f.patient.recordNo;
    e.certNo = f.patient.certNo;
    if (kind == u"银行卡") {
        e.bank = S("工商银行");
        e.chequeNo = posReference.isEmpty() ? S("6222020200112233") : posReference;
    } else if (kind == u"转账") {
        e.chequeNo = S("ZZ%1").arg(patient);
    }
    e.amount = amount.toString(2);
    const accounts::DepositClick click = d.confirm(e, hooks);
    if (!click.saved) {
        why = hooks.forms.join(u'|') + u'|' + ask.texts.join(u'|') + (hooks.cancelled ? S(" (the sale cancelled at the terminal)") : QString());
        return false;
    }
    slip = hooks.slip;
    return true;
}

// The collector's slip of the patient's newest listed deposit printed again on his book's next number.
std::optional<QStringList> reprintDeposit(db::Connection& c, qint64 cashier, qint64 patient, QString& why)
{
    accounts::DepositVoidFilter filter;
    filter.from = clock().now().date().addDays(-3);
    filter.to = clock().now().date().addDays(1);
    filter.cardNo = cardOf(patient);
    for (const db::Row& r : accounts::DepositsToVoid(c, filter)) {
        if (r.integer(u"JFCZY0") != cashier)
            continue;
        const accounts::DepositReprint done = accounts::RegisterDepositReprint(c, r, cashier, cashierName(cashier), QString(), true);
        if (!done.message.isEmpty()) {
            why = done.message + u' ' + done.detail;
            return std::nullopt;
        }
        return done.texts;
    }
    why = S("no valid receipt of the cashier");
    return std::nullopt;
}

// The card desk: a new self-paying patient with a blank card of the stock and an opening deposit
// in cash; the card's fee is billed to his account. The receipt's texts, or nothing when refused.
std::optional<QStringList> issueCard(db::Connection& c, qint64 cashier, const QString& cardNo, int serial, Money deposit, qint64& patient,
                                     QString& why)
{
    cards::CardIssueForm f;
    f.name = S("新病人%1").arg(serial);
    f.sex = serial % 2 ? S("男") : S("女");
    f.birthDate = QDate(1980, 1, 1).addDays(serial);
    f.openedDate = clock().now().date();
    f.years = S("40");
    f.recordNo = S("N%1").arg(serial, 7, 10, QChar(u'0'));
    f.feeClassId = 1;
    f.deposit = deposit.toString(2);
    f.province = S("芸台省");
    f.homePhone = S("020%1").arg(88000000 + serial);
    f.receiptSerial = accounts::CurrentDepositReceiptNumbers(c, cashier, true, true).receipt;
    cards::CardIssueInput in;
    in.cardNo = cardNo;
    DayAsk ask;
    const cards::CardIssueOutcome out = cards::SaveCardIssue(c, ask, f, in, operatorOf(cashier));
    if (!out.saved) {
        why = out.message + u' ' + out.detail + u' ' + ask.texts.join(u'|');
        return std::nullopt;
    }
    patient = out.patientId;
    return cards::CardIssueReceiptTexts(c, f, out, cardNo);
}

// The regional card desk: a new self-paying patient typed in, a blank card of the stock whose fee
// is settled at once; what the cashier collects for it in cash, or nothing when refused.
std::optional<Money> issueRegionalCard(db::Connection& c, qint64 cashier, const QString& cardNo, int serial, QString& why)
{
    cards::RegionalCardForm r;
    cards::CardIssueForm& f = r.base;
    f.name = S("区病人%1").arg(serial);
    f.sex = S("女");
    f.birthDate = QDate(1990, 3, 4);
    f.openedDate = clock().now().date();
    f.recordNo = S("R%1").arg(serial, 7, 10, QChar(u'0'));
    f.feeClass = S("自费");
    f.insuranceCategory = S("普通病人");
    f.accountClass = S("门诊预交金");
    f.contactPhone = S("138%1").arg(10000000 + serial);
    f.certNo = S("44010119900304%1").arg(serial % 10000, 4, 10, QChar(u'0'));
    f.buyCard = true;
    r.cardNo = cardNo;
    r.age = S("36");
    r.feeClasses = QStringList{S("自费")};
    r.accountClasses = QStringList{S("门诊预交金")};
    cards::CardIssueInput in;
    in.cardNo = cardNo;
    DayAsk ask;
    const cards::CardIssueOutcome out = cards::SaveRegionalCardIssue(c, ask, r, in, operatorOf(cashier));
    if (!out.saved) {
        why = out.message + u' ' + out.detail + u' ' + ask.texts.join(u'|');
        return std::nullopt;
    }
    return cards::CardFeeToCollect(c, out.settlementNo).value_or(Money());
}

// The card change: the patient's card for a blank one of the stock, its fee from his deposit account.
bool changeCard(db::Connection& c, qint64 cashier, qint64 patient, const QString& oldCard, const QString& newCard, QString& why)
{
    cards::CardChangeInput in;
    in.patientId = patient;
    in.oldCardNo = oldCard;
    in.newCardNo = newCard;
    in.chargeFee = true;
    in.feeItemId = ReportMonth::CardFeeItem;
    DayAsk ask;
    const cards::CardProcOutcome out = cards::SaveCardChange(c, ask, cards::CardChangeSettings{}, in, operatorOf(cashier));
    if (!out.done)
        why = out.message + u' ' + out.detail + u' ' + ask.texts.join(u'|');
    return out.done;
}

// The patient's invoices the reprint window lists, of this cashier.
std::vector<db::Row> invoicesOf(db::Connection& c, qint64 cashier, qint64 patient)
{
    receipts::InvoiceSearch search;
    search.recordNo = S("B%1").arg(patient);
    search.from = clock().now().date().addDays(-3);
    search.to = clock().now().date();
    std::vector<db::Row> out;
    for (const db::Row& r : receipts::SearchInvoices(c, search))
        if (r.integer(u"CZYBH0") == cashier)
            out.push_back(r);
    return out;
}

// An invoice printed again on the next number of the cashier's book: the new invoice and the
// number printed on it.
std::optional<std::pair<qint64, QString>> reprintInvoice(db::Connection& c, qint64 cashier, const db::Row& row, QString& why)
{
    DayAsk ask;
    const receipts::CurrentReceiptNo current = receipts::LoadCurrentReceiptNo(c, cashier, true);
    receipts::ReprintSettings settings;
    settings.bookSent = current.bookSent;
    receipts::InvoiceReprint reprint(c, ask, operatorOf(cashier));
    const std::optional<receipts::ReprintDone> done = reprint.reprint(row, current.number, settings);
    if (!done) {
        why = ask.texts.join(u'|');
        return std::nullopt;
    }
    return std::pair{done->invoiceId, done->serial};
}

// The cancel window's desk: no insurer is asked (the day's patients pay for themselves).
class QuietCancelDesk : public refunds::CancelDesk {
public:
    void promptInsertCard() override {}
    int waitInsurance(interfaces::SplashTimer, interfaces::InsuranceReply&) override { return 0; }
    void showForm(const QString& caption, const QString& message, const QString&) override { forms << caption + u':' + message; }
    QStringList forms;
};

// The cancel window ("取消结算"): the settlement `settlement` of the visit, or the settlement of
// the rest a refund made of it, found by the visit's registration number among the cashier's and
// cancelled. Its self-paid part as the list showed it (paid back in cash, or to the account), or
// nothing when refused.
std::optional<Money> cancelSettlement(db::Connection& c, qint64 cashier, qint64 visit, qint64 settlement, QString& why)
{
    // A refund reverses a settlement and settles what is left anew, naming the one it reverses.
    for (int hops = 0; hops < 100; ++hops) {
        const db::Value rest = c.queryValue(S("SELECT MAX(JZDH00) FROM SF_JZB000 WHERE CXJZDH = :jz AND HJJE00 > 0"), {{S("jz"), settlement}});
        if (rest.isNull() || rest.toInt() == 0)
            break;
        settlement = rest.toInt();
    }
    DayAsk ask;
    refunds::SettlementCancel window(c, ask, operatorOf(cashier));
    window.filter.fromDate = clock().now().date().addDays(-3).toString(S("yyyyMMdd"));
    window.filter.toDate = clock().now().date().toString(S("yyyyMMdd"));
    window.filter.registrationNo = registrationNo(visit);
    std::optional<db::Row> chosen;
    for (const db::Row& r : window.FindSettlements())
        if (r.integer(u"JZDH00") == settlement && r.integer(u"CZYBH0") == cashier)
            chosen = r;
    if (!chosen) {
        why = S("settlement %1 not listed for the cashier ").arg(settlement) + ask.texts.join(u'|');
        return std::nullopt;
    }
    window.settlementChosen(*chosen);
    QuietCancelDesk desk;
    if (window.cancel(*chosen, desk) != refunds::CancelResult::Cancelled) {
        why = S("settlement %1: ").arg(settlement) + desk.forms.join(u'|') + u'|' + ask.texts.join(u'|');
        return std::nullopt;
    }
    return chosen->money(u"ZFJE00");
}

// The settlement window's desk: prints nothing, opens nothing, tells its forms.
class QuietSettleDesk : public settle::SettleDesk {
public:
    bool cardMatchesPatient(const QString&) override { return true; }
    bool vipModuleRight(qint64, const QString&) override { return true; }
    int selfPayInsuredEntries(qint64) override { return 0; }
    void changeFeeClass() override {}
    void correctFees(const db::Row&) override {}
    bool takeDeposit(qint64) override { return false; }
    void printInvoice(const QString&, const QString&, qint64, const invoice::SettlementEnding&) override {}
    void printStatement(qint64) override {}
    void healthRecordOptions(const QString&, qint64, qint64) override {}
    void showForm(const QString& caption, const QString& message, const QString&) override { forms << caption + u':' + message; }
    void notBuiltYet(const QString& what) override { forms << S("not built:") + what; }
    void printPrescriptionList(const QString&, const QString&) override {}
    void printDepositRefundSlip(const QStringList&) override {}
    void printDepositBalanceSlip(const QString&, qint64, qint64) override {}
    QStringList forms;
};

// F4: the patient's open account bills settled by the cashier, or settled and the rest of the
// account paid out in cash (clearing). What the clearing paid out, or nothing when refused.
std::optional<Money> settleAccount(db::Connection& c, qint64 cashier, qint64 patient, bool clear, QString& why)
{
    settle::SettlementAccount account(c, operatorOf(cashier));
    account.setAccountType(1);
    account.prepare();
    account.form().fromDate = clock().now().date().addDays(-3);
    account.form().toDate = clock().now().date();
    test::DefaultAsk loading;
    test::NoChoosers none;
    account.loadPatient(patient, loading, none);
    account.form().kind = clear ? settle::SettleKind::Clear : settle::SettleKind::Keep;
    DayAsk ask;
    QuietSettleDesk desk;
    settle::FeeSettlement settlement(c, account, ask, desk);
    const settle::SettleOutcome out = settlement.confirm();
    if (!out.settled) {
        why = desk.forms.join(u'|') + u'|' + ask.texts.join(u'|');
        return std::nullopt;
    }
    return out.refunded;
}

// A sale at the bank's terminal from the deposit window's POS panel, journalled in a save of its
// own: the reference the deposit then names, or nothing when the bank refused.
std::optional<QString> posSale(db::Connection& c, settle::PosPanel& panel, qint64 patient, Money amount, QString& why)
{
    DayAsk ask;
    panel.setPatient(patient, patientName(patient));
    settle::PosEntry entry;
    entry.amount = interfaces::FormatPosAmount(amount.toString(2)).value_or(QString());
    std::optional<QString> reference;
    db::SaveScope save(c);
    const settle::PosOutcome out = panel.RunPosTransaction(ask, save, S("00"), entry, [&](Money, const interfaces::PosReply& reply) {
        reference = reply.XTCKH0.trimmed();
    });
    if (!save.finished())
        save.commit();
    if (!out.approved || !reference) {
        why = out.formText + u' ' + ask.texts.join(u'|');
        return std::nullopt;
    }
    return reference;
}

// The void of the patient's newest valid deposit receipt taken by the cashier: its mode and amount.
std::optional<std::pair<int, Money>> voidDeposit(db::Connection& c, qint64 cashier, qint64 patient, QString& why)
{
    accounts::DepositVoidFilter filter;
    filter.from = clock().now().date().addDays(-3);
    filter.to = clock().now().date().addDays(1);
    filter.cardNo = cardOf(patient);
    for (const db::Row& r : accounts::DepositsToVoid(c, filter)) {
        if (r.integer(u"JFCZY0") != cashier || r.money(u"JFJE00") <= Money())
            continue;
        DayAsk ask;
        const accounts::DepositVoidOutcome out = accounts::VoidDeposit(c, ask, r, cashier, cashierName(cashier));
        if (out.kind != accounts::DepositVoidOutcome::Voided) {
            why = out.message + u' ' + out.detail + u' ' + ask.texts.join(u'|');
            return std::nullopt;
        }
        return std::pair{int(r.integer(u"ZFFS00")), r.money(u"JFJE00")};
    }
    why = S("no open receipt of the cashier");
    return std::nullopt;
}

// The cashier's hand-in up to ten minutes ago, registered by finance (after the day's settlement
// of the open account bills when `settleFirst`), and confirmed by finance when `confirm`.
std::optional<qint64> handIn(db::Connection& c, qint64 cashier, bool settleFirst, bool confirm, QString& why)
{
    const QDateTime cut = clock().now().addSecs(-600);
    const cashier::Registered r = cashier::commitHandIn(c, cashier::HandInSettings{}, Finance, cashierName(Finance),
                                                        cashier::cashierById(c, cashier), cut.date(),
                                                        cut.time().toString(S("HH:mm:ss")), S("0"), settleFirst);
    if (!r.ok()) {
        why = r.message + u' ' + r.detail;
        return std::nullopt;
    }
    if (confirm) {
        const cashier::Confirmed ok = cashier::confirmSheet(c, r.sheet.toLongLong(), Finance, cashierName(Finance), false);
        if (!ok.ok()) {
            why = S("confirmation: ") + ok.message;
            return std::nullopt;
        }
    }
    return r.sheet.toLongLong();
}

// The procedures a cash charge's save runs, in its order: the child stops inside one of them. The
// keyed lines are written before the first (by the save itself), so it stops with them written.
const char* const ChargeProcedures[] = {"SP_SF_BRFY00_REG000", "SP_SF_JFJZB0_REG000", "SP_SF_JZMX00_REG000", "SP_SF_BRZFMX"};
constexpr qint64 KillVisit = 59;   // the killed cashier's visit: no desk charges it

const char* const ChildOrderEnv = "HIS_DAY_CHILD_ORDER";
const char* const ChildReadyEnv = "HIS_DAY_CHILD_READY";
const char* const ChildDatabaseEnv = "HIS_DAY_CHILD_DB";

// What a killed child may have left of its save: its cashier's rows and his invoice book.
QString killedTrace(db::Connection& c)
{
    const db::Params who{{S("czy"), KilledCashier}};
    QStringList parts;
    parts << S("bills %1").arg(c.queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE CZY000 = :czy"), who).toInt());
    parts << S("payments %1").arg(c.queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JFCZY0 = :czy"), who).toInt());
    parts << S("settlements %1").arg(c.queryValue(S("SELECT COUNT(*) FROM SF_JZB000 WHERE JZY000 = :czy"), who).toInt());
    parts << S("book %1").arg(c.queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 9204")).toString());
    return parts.join(S(", "));
}

// A child station charging the killed cashier's visit, killed inside `procedure`; the parent
// checks that nothing of its save is left and the book did not move.
bool killChild(db::Connection& c, const DayOptions& o, const QString& procedure, QString& why)
{
    const QString before = killedTrace(c);
    QTemporaryDir dir;
    const QString ready = dir.filePath(S("ready"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S(ChildOrderEnv), procedure + u' ' + QString::number(clock().now().toMSecsSinceEpoch()));
    env.insert(S(ChildReadyEnv), ready);
    env.insert(S(ChildDatabaseEnv), whereOf(database().programParams()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(o.childProgram, o.childArguments);
    if (!child.waitForStarted()) {
        why = S("child did not start");
        return false;
    }
    for (int i = 0; i < 600 && !QFile::exists(ready) && child.state() == QProcess::Running; ++i)
        child.waitForFinished(100);
    if (!QFile::exists(ready)) {
        child.kill();
        child.waitForFinished(10000);
        why = S("child never reached ") + procedure + u' ' + QString::fromUtf8(child.readAll().right(2000));
        return false;
    }
    child.kill();
    if (!child.waitForFinished(10000) || child.exitStatus() != QProcess::CrashExit) {
        why = S("child did not end by the kill");
        return false;
    }
    const QString after = killedTrace(c);
    if (after != before) {
        why = S("the killed save left ") + after + S(" (before: ") + before + u')';
        return false;
    }
    return true;
}

// One station's share of the day: its desks (cashiers) and what they have charged so far.
struct Station {
    int index = 0;
    std::vector<int> desks;   // indexes into DayCashiers
    std::mt19937_64 random;
    int operations = 0;
    std::set<int> killAt;   // the operations at which a child station is killed instead
    std::map<int, std::vector<qint64>> accountVisits;   // desk -> visits with an open account bill
    std::map<int, std::vector<qint64>> accountSettled;  // desk -> visits with an account bill settled
    std::map<int, std::vector<qint64>> depositors;      // desk -> patients it took a deposit from
    std::set<qint64> cardDepositors;                    // patients who paid a deposit by bank card or transfer
    std::set<qint64> cleared;                           // patients whose account was cleared
    struct Registered {
        qint64 patient = 0;
        QString regNo;
        Money fee;
        bool fromAccount = false;
    };
    std::map<int, std::vector<Registered>> registrations;   // desk -> registrations not cancelled
    std::map<int, std::map<qint64, QString>> carded;    // desk -> patients it gave a card, and their card now
    int stockCards = 0;                                 // the station's blank cards given out
    QString nextStockCard() { return S("SK%1%2").arg(index).arg(++stockCards, 5, 10, QChar(u'0')); }
    int draw(int n) { return int(random() % quint64(n)); }
    // One of the patients the desk took a deposit from.
    std::optional<qint64> depositor(int desk)
    {
        const std::vector<qint64>& from = depositors[desk];
        return from.empty() ? std::nullopt : std::optional<qint64>(from[size_t(draw(int(from.size())))]);
    }
};

// The visits of a desk: visit v is desk v % 3's, but the killed cashier's.
qint64 visitOfDesk(Station& s, int desk)
{
    for (;;) {
        const qint64 v = s.draw(daySize().visits) + 1;
        if (deskOfVisit(v) == desk && v != KillVisit)
            return v;
    }
}

qint64 patientOfDesk(Station& s, int desk)
{
    for (;;) {
        const qint64 p = s.draw(daySize().patients()) + 1;
        if (deskOfPatient(p) == desk && p != patientOf(KillVisit, daySize()))
            return p;
    }
}

// A cancellation at the cancel window: a cash charge of the cashier (its cash paid back), or a
// settlement of the deposit account (given back to the account, the bills open on it again).
bool playSettlementCancel(db::Connection& c, Station& s, Shared& shared, int desk, qint64 cashier, QString& what, QString& why)
{
    if (s.draw(2) == 0) {
        std::vector<qint64>& settled = s.accountSettled[desk];
        std::vector<size_t> fit;
        for (size_t i = 0; i < settled.size(); ++i)
            if (!s.cleared.count(patientOf(settled[i], daySize())))
                fit.push_back(i);
        if (fit.empty()) {
            why = S("no account settlement");
            return false;
        }
        const size_t i = fit[size_t(s.draw(int(fit.size())))];
        const qint64 visit = settled[i];
        settled.erase(settled.begin() + std::ptrdiff_t(i));
        what += S(" account visit %1").arg(visit);
        const qint64 settlement = c.queryValue(S("SELECT MAX(JZDH00) FROM SF_BRFY00 WHERE MZH000 = :mzh AND JFLBID = 1 AND JZDH00 <> 0 AND HJJE00 > 0"),
                                               {{S("mzh"), registrationNo(visit)}}).toInt();
        const std::optional<Money> back = cancelSettlement(c, cashier, visit, settlement, why);
        if (!back)
            return false;
        what += S(" back to the account ") + back->toString(2);
        s.accountVisits[desk].push_back(visit);
        return true;
    }
    std::optional<Settled> pick;
    {
        std::lock_guard g(shared.lock);
        std::vector<size_t> fit;
        for (size_t i = 0; i < shared.settled.size(); ++i)
            if (shared.settled[i].cashier == cashier && !shared.settled[i].split && !shared.settled[i].deposit)
                fit.push_back(i);
        if (!fit.empty()) {
            const size_t i = fit[size_t(s.draw(int(fit.size())))];
            pick = shared.settled[i];
            shared.settled.erase(shared.settled.begin() + std::ptrdiff_t(i));
        }
    }
    if (!pick) {
        why = S("no settled charge");
        return false;
    }
    what += S(" visit %1").arg(pick->visit);
    what += S(" settlement %1").arg(pick->settlement);
    const std::optional<Money> paid = cancelSettlement(c, cashier, pick->visit, pick->settlement, why);
    if (!paid)
        return false;
    what += S(" paid back ") + paid->toString(2);
    shared.drawer.add(cashier, ModeCash, -*paid);
    return true;
}

enum class Op {
    CashCharge, CardCharge, PosCardCharge, WalletCharge, AccountCharge, DepositCharge, PartRefund, WholeRefund, CrossRefund, AccountRefund, Reduction,
    CashRegistration, AccountRegistration, CashDeposit, CardDeposit, TransferDeposit, DepositRefund, DepositVoid, DepositReprint, HandIn, SettlingHandIn,
    Split, CardIssue, RegionalCard, CardChange, Settlement, Clearing, CancelRegistration, InvoiceReprint, InvoiceMerge, RailwayCharge,
    RailwayRefund, SettlementCancel, Kill
};

struct OpWeight {
    Op op;
    const char* name;
    int weight;
};
const OpWeight Ops[] = {{Op::CashCharge, "cash-charge", 20},       {Op::CardCharge, "card-charge", 5},
                        {Op::PosCardCharge, "pos-card-charge", 4},
                        {Op::WalletCharge, "wallet-charge", 5},    {Op::AccountCharge, "account-charge", 8},
                        {Op::DepositCharge, "deposit-charge", 5},
                        {Op::PartRefund, "part-refund", 6},        {Op::WholeRefund, "whole-refund", 3},
                        {Op::CrossRefund, "cross-refund", 2},      {Op::AccountRefund, "account-refund", 2},
                        {Op::Reduction, "reduction", 3},
                        {Op::CashRegistration, "cash-registration", 4}, {Op::AccountRegistration, "account-registration", 2},
                        {Op::CashDeposit, "cash-deposit", 5},      {Op::CardDeposit, "card-deposit", 3},
                        {Op::TransferDeposit, "transfer-deposit", 2},
                        {Op::DepositRefund, "deposit-refund", 3},  {Op::DepositVoid, "deposit-void", 2},
                        {Op::DepositReprint, "deposit-reprint", 2},
                        {Op::HandIn, "hand-in", 3},                {Op::SettlingHandIn, "settling-hand-in", 2},
                        {Op::Split, "invoice-split", 2},           {Op::CardIssue, "card-issue", 2},
                        {Op::CardChange, "card-change", 1},        {Op::RegionalCard, "regional-card", 1},        {Op::Settlement, "settlement", 3},
                        {Op::Clearing, "clearing", 1},             {Op::CancelRegistration, "registration-cancel", 2},
                        {Op::InvoiceReprint, "invoice-reprint", 2}, {Op::InvoiceMerge, "invoice-merge", 1},
                        {Op::RailwayCharge, "railway-charge", 4}, {Op::RailwayRefund, "railway-refund", 2},
                        {Op::SettlementCancel, "settlement-cancel", 4}};
const OpWeight KillOp{Op::Kill, "kill", 0};

// HIS_RECON_ONLY (names by commas) narrows a replay to some operations.
bool chosen(const OpWeight& w)
{
    static const QStringList only = qEnvironmentVariable("HIS_RECON_ONLY").split(u',', Qt::SkipEmptyParts);
    return only.isEmpty() || only.contains(S(w.name));
}

const OpWeight& drawOp(Station& s)
{
    int total = 0;
    for (const OpWeight& w : Ops)
        total += chosen(w) ? w.weight : 0;
    int n = s.draw(total);
    for (const OpWeight& w : Ops) {
        if (!chosen(w))
            continue;
        if (n < w.weight)
            return w;
        n -= w.weight;
    }
    return Ops[0];
}

// A railway patient's charge at the desk: the centre settles its share, the patient pays the
// cash part, and that alone goes into the drawer.
bool railwayCharge(db::Connection& c, Station& s, Shared& shared, const DayOptions& o, int desk, int number, QString& what, QString& why)
{
    const qint64 cashier = DayCashiers[desk];
    qint64 visit = 0;
    do
        visit = RailwayVisitFirst + s.draw(RailwayVisits);
    while (deskOfVisit(visit) != desk);
    const int lines = 1 + s.draw(3);
    what += S(" visit %1 lines %2").arg(visit).arg(lines);
    const auto turn = shared.railway.turn();
    const RailwayCharged done = shared.railway.charge(c, operatorOf(cashier), visit, lines, number);
    why = done.why;
    if (!done.saved) {
        // A charge the centre settled ends charged or withdrawn, and asks the cashier once.
        if (why.startsWith(S("saved, but")) || why.startsWith(S("the charge failed and its settlement")))
            shared.fail(what + S(": ") + why, o);
        return false;
    }
    what += S(" serial %1 total %2: funds %3, account %4, cash %5")
                .arg(done.serial, done.total.toString(2), done.fund.toString(2), done.account.toString(2), done.cash.toString(2));
    shared.drawer.add(cashier, ModeCash, done.cash);
    std::lock_guard g(shared.lock);
    shared.railwaySettled.push_back({visit, done.settlement, done.lines, done.cash});
    return true;
}

// A railway settlement refunded by any cashier: the centre reverses it whole, the patient gets
// the cash part back. A part of a bill of several lines is refused by the centre's rule.
bool railwayRefund(db::Connection& c, Station& s, Shared& shared, const DayOptions& o, int desk, QString& what, QString& why)
{
    const qint64 cashier = DayCashiers[desk];
    const bool whole = s.draw(3) != 0;
    const auto turn = shared.railway.turn();
    std::optional<RailwaySettled> pick;
    {
        std::lock_guard g(shared.lock);
        if (!shared.railwaySettled.empty()) {
            // The refund window takes the visit's newest settlement.
            const qint64 visit = shared.railwaySettled[size_t(s.draw(int(shared.railwaySettled.size())))].visit;
            for (const RailwaySettled& r : shared.railwaySettled)
                if (r.visit == visit && (!pick || r.settlement > pick->settlement))
                    pick = r;
        }
    }
    if (!pick) {
        why = S("no railway settlement");
        return false;
    }
    what += S(" visit %1 settlement %2 %3").arg(pick->visit).arg(pick->settlement).arg(whole ? S("whole") : S("last line"));
    const std::optional<Money> refunded = refundVisit(c, cashier, pick->visit, whole, why, false, S("85"), S("广铁医保"));
    if (!whole && pick->lines > 1) {
        if (refunded)
            shared.fail(what + S(": a part of a railway settlement was refunded"), o);
        return false;
    }
    if (!refunded)
        return false;
    what += S(" cash paid back ") + pick->cash.toString(2);
    shared.drawer.add(cashier, ModeCash, -pick->cash);
    std::lock_guard g(shared.lock);
    std::erase_if(shared.railwaySettled, [&](const RailwaySettled& r) { return r.settlement == pick->settlement; });
    return true;
}

// The day's two halves: whether the cash class may pay from the deposit account
// (SF_XJJZSFSYYJJ), set between them while no station runs.
std::atomic<bool> depositPaysCash{false};

// A cash bill paid at the payment-modes dialog as it is offered: while the cash class may use the
// deposit, its balance first, as far as it goes, and the rest in cash; else all in cash, the
// deposit not among the modes. Now and then the patient first takes back his deposit down to less
// than the bill (or exactly the bill) at the deposit desk, so the balance runs out on the bill.
bool depositCharge(db::Connection& c, Station& s, Shared& shared, const DayOptions& o, int desk, int number, QString& what, QString& why)
{
    const qint64 cashier = DayCashiers[desk];
    const qint64 visit = visitOfDesk(s, desk);
    const qint64 patient = patientOf(visit, daySize());
    const int lines = 1 + s.draw(3);
    const bool pays = depositPaysCash.load();
    what += S(" visit %1 lines %2 deposit %3").arg(visit).arg(lines).arg(pays ? S("may pay") : S("may not pay"));
    if (s.draw(3) == 0) {
        // The bill's total before it is charged: its lines as chargeVisit places them.
        Money total;
        for (int j = 0; j < lines; ++j)
            total += itemPrice((visit * 7 + number * 5 + j * 3) % daySize().items + 1) * (1 + (number + j) % 2);
        const db::Row a = c.query(S("SELECT XJYE00, ZZYE00, TYJE00 FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = 1"), {{S("id"), patient}}).first();
        const Money left = s.draw(4) == 0 ? total : Money::fromFen(1 + s.draw(int(std::max<qint64>(1, total.units() / 100 - 1))));
        const Money back = a.money(u"XJYE00") - left;
        if (a.money(u"ZZYE00").isZero() && left >= a.money(u"TYJE00") && back > Money() &&
            tables::Accounts::heldByOpenBills(c, patient, tables::Accounts::DepositClass).isZero()) {
            QStringList slip;
            QString refused;
            if (depositAtDesk(c, cashier, patient, true, S("现金"), back, true, 0, QString(), nullptr, slip, refused)) {
                shared.printed(slip);
                shared.drawer.add(cashier, ModeCash, -back);
                what += S(" (deposit taken back down to %1: %2)").arg(left.toString(2), back.toString(2));
            } else {
                what += S(" (deposit not taken back: %1)").arg(refused);
            }
        }
    }
    const ChargeDone done = chargeVisit(c, cashier, visit, lines, number, Pay::Deposit);
    why = done.why;
    if (!done.saved)
        return false;
    // What the dialog should have offered: the balance the window showed, up to the bill.
    const Money due = pays && done.balance > Money() ? std::min(done.balance, done.total) : Money();
    what += S(" total %1 balance %2: deposit %3, cash %4").arg(done.total.toString(2), done.balance.toString(2), due.toString(2),
                                                                (done.total - due).toString(2));
    if (done.fromDeposit != due || done.depositOffered != pays)
        shared.fail(what + S(": the dialog offered %1 from the deposit and %2 the deposit as a mode")
                               .arg(done.fromDeposit.toString(2), done.depositOffered ? S("listed") : S("did not list")), o);
    shared.drawer.add(cashier, ModeDeposit, due);
    shared.drawer.add(cashier, ModeCash, done.total - due);
    std::lock_guard g(shared.lock);
    shared.settled.push_back({visit, cashier, done.settlement, false, !due.isZero()});
    return true;
}

// One operation of the station: drawn, played, told, and its money put in the drawer.
void playOne(db::Connection& c, Station& s, Shared& shared, const DayOptions& o, int number)
{
    const OpWeight& w = s.killAt.count(number) ? KillOp : drawOp(s);
    const int desk = s.desks[size_t(s.draw(int(s.desks.size())))];
    const qint64 cashier = DayCashiers[desk];
    shared.clock->advanceSecs(1 + s.draw(6));
    QString what = S("%1 station %2 #%3 %4 cashier %5").arg(clock().now().toString(S("yyyyMMdd HH:mm:ss"))).arg(s.index).arg(number)
                       .arg(S(w.name)).arg(cashier);
    if (knownFault(S(w.name))) {
        shared.note(what + S(": left out (known fault)"), o);
        return;
    }
    QString why;
    bool ok = false;
    switch (w.op) {
    case Op::CashCharge:
    case Op::CardCharge:
    case Op::PosCardCharge:
    case Op::WalletCharge:
    case Op::AccountCharge: {
        const Pay pay = w.op == Op::CashCharge      ? Pay::Cash
                        : w.op == Op::CardCharge    ? Pay::Card
                        : w.op == Op::PosCardCharge ? Pay::PosCard
                        : w.op == Op::WalletCharge  ? Pay::Wallet
                                                    : Pay::Account;
        const qint64 visit = visitOfDesk(s, desk);
        const int lines = 1 + s.draw(3);
        what += S(" visit %1 lines %2").arg(visit).arg(lines);
        const ChargeDone done = chargeVisit(c, cashier, visit, lines, number, pay);
        ok = done.saved;
        why = done.why;
        if (ok) {
            what += S(" total ") + done.total.toString(2);
            if (pay == Pay::Account) {
                s.accountVisits[desk].push_back(visit);
            } else {
                shared.drawer.add(cashier, pay == Pay::Cash ? ModeCash : pay == Pay::Wallet ? ModeWallet : ModeCard, done.total);
                if (pay == Pay::Cash) {
                    std::lock_guard g(shared.lock);
                    shared.settled.push_back({visit, cashier, done.settlement});
                }
            }
        }
        break;
    }
    case Op::PartRefund:
    case Op::WholeRefund:
    case Op::CrossRefund: {
        std::optional<Settled> pick;
        {
            std::lock_guard g(shared.lock);
            std::vector<size_t> fit;
            for (size_t i = 0; i < shared.settled.size(); ++i)
                if ((shared.settled[i].cashier == cashier) == (w.op != Op::CrossRefund))
                    fit.push_back(i);
            if (!fit.empty()) {
                const size_t i = fit[size_t(s.draw(int(fit.size())))];
                pick = shared.settled[i];
                if (w.op == Op::WholeRefund)
                    shared.settled.erase(shared.settled.begin() + std::ptrdiff_t(i));
            }
        }
        if (!pick) {
            why = S("no settled charge");
            break;
        }
        what += S(" visit %1 charged by %2").arg(pick->visit).arg(pick->cashier);
        const std::optional<Money> paid = refundVisit(c, cashier, pick->visit, w.op == Op::WholeRefund, why);
        ok = paid.has_value();
        if (ok) {
            what += S(" paid back ") + paid->toString(2);
            shared.drawer.add(cashier, ModeCash, -*paid);
        }
        break;
    }
    case Op::AccountRefund: {
        // A bill settled on the deposit account: its refund goes back to the account.
        std::vector<qint64>& settled = s.accountSettled[desk];
        if (settled.empty()) {
            why = S("no settled account bill");
            break;
        }
        const size_t i = size_t(s.draw(int(settled.size())));
        const qint64 visit = settled[i];
        settled.erase(settled.begin() + std::ptrdiff_t(i));
        what += S(" visit %1").arg(visit);
        const std::optional<Money> paid = refundVisit(c, cashier, visit, true, why, true);
        ok = paid.has_value();
        if (ok)
            what += S(" back to the account ") + paid->toString(2);
        break;
    }
    case Op::Reduction: {
        std::vector<qint64>& open = s.accountVisits[desk];
        if (open.empty()) {
            why = S("no open account bill");
            break;
        }
        const qint64 visit = open[size_t(s.draw(int(open.size())))];
        what += S(" visit %1").arg(visit);
        ok = reduceVisit(c, cashier, visit, why);
        break;
    }
    case Op::CashRegistration:
    case Op::AccountRegistration: {
        const qint64 patient = patientOfDesk(s, desk);
        what += S(" patient %1").arg(patient);
        const RegistrationDone done = registerPatient(c, cashier, patient, w.op == Op::AccountRegistration, why);
        ok = done.saved;
        if (ok) {
            what += S(" fee %1 no %2 slip %3 (next offered %4)").arg(done.fee.toString(2), done.regNo, done.slipNo, done.offered);
            s.registrations[desk].push_back({patient, done.regNo, done.fee, w.op == Op::AccountRegistration});
            if (w.op == Op::CashRegistration)
                shared.drawer.add(cashier, ModeCash, done.fee);
            std::lock_guard g(shared.lock);
            shared.registrationSlips.push_back({cashier, done.printedRegNo, done.slipNo, done.offered});
        }
        break;
    }
    case Op::CashDeposit:
    case Op::CardDeposit:
    case Op::TransferDeposit:
    case Op::DepositRefund: {
        const qint64 patient = patientOfDesk(s, desk);
        const Money amount = Money::fromFen(1000 * (1 + s.draw(20)));
        const bool refund = w.op == Op::DepositRefund;
        const QString kind = w.op == Op::CardDeposit ? S("银行卡") : w.op == Op::TransferDeposit ? S("转账") : S("现金");
        const int mode = w.op == Op::CardDeposit ? ModeCard : w.op == Op::TransferDeposit ? ModeTransfer : ModeCash;
        const bool drawn = s.draw(2) == 0;
        const int skip = !drawn && s.draw(8) == 0 ? 1 : 0;
        what += S(" patient %1 amount %2 receipt %3").arg(patient).arg(amount.toString(2), drawn ? S("drawn") : skip ? S("typed ahead") : S("typed"));
        QString reference;
        std::optional<settle::PosPanel> panel;
        if (w.op == Op::CardDeposit && s.draw(2) == 0) {
            panel.emplace(c, operatorOf(cashier));
            const std::optional<QString> sold = posSale(c, *panel, patient, amount, why);
            if (!sold)
                break;
            reference = *sold;
            what += S(" by the terminal ") + reference;
        }
        QStringList slip;
        ok = depositAtDesk(c, cashier, patient, refund, kind, amount, drawn, skip, reference, panel ? &*panel : nullptr, slip, why);
        if (ok) {
            shared.printed(slip);
            shared.drawer.add(cashier, mode, refund ? -amount : amount);
            if (!refund)
                s.depositors[desk].push_back(patient);
            if (w.op != Op::CashDeposit && !refund)
                s.cardDepositors.insert(patient);
        }
        break;
    }
    case Op::DepositVoid:
    case Op::DepositReprint: {
        const std::optional<qint64> depositor = s.depositor(desk);
        if (!depositor) {
            why = S("no deposit taken");
            break;
        }
        const qint64 patient = *depositor;
        what += S(" patient %1").arg(patient);
        if (w.op == Op::DepositReprint) {
            const std::optional<QStringList> slip = reprintDeposit(c, cashier, patient, why);
            ok = slip.has_value();
            if (ok) {
                what += S(" payment %1 on %2").arg(slip->value(8), slip->value(9));
                shared.printed(*slip);
            }
            break;
        }
        const auto voided = voidDeposit(c, cashier, patient, why);
        ok = voided.has_value();
        if (ok) {
            what += S(" mode %1 amount %2").arg(voided->first).arg(voided->second.toString(2));
            shared.drawer.add(cashier, drawerMode(voided->first), -voided->second);
        }
        break;
    }
    case Op::HandIn:
    case Op::SettlingHandIn: {
        const bool confirm = s.draw(10) < 7;
        const std::optional<qint64> sheet = handIn(c, cashier, w.op == Op::SettlingHandIn, confirm, why);
        ok = sheet.has_value();
        if (ok) {
            what += S(" sheet %1%2").arg(*sheet).arg(confirm ? S(" confirmed") : QString());
            if (w.op == Op::SettlingHandIn)
                for (auto& [d, visits] : s.accountVisits)
                    visits.clear();
        }
        break;
    }
    case Op::Split: {
        std::optional<Settled> pick;
        {
            std::lock_guard g(shared.lock);
            std::vector<Settled*> fit;
            for (Settled& d : shared.settled)
                if (d.cashier == cashier && !d.split && d.settlement != 0)
                    fit.push_back(&d);
            if (!fit.empty()) {
                Settled* d = fit[size_t(s.draw(int(fit.size())))];
                d->split = true;
                pick = *d;
            }
        }
        if (!pick) {
            why = S("no invoice to split");
            break;
        }
        const qint64 invoice = c.queryValue(S("SELECT PJH000 FROM SF_JZB000 WHERE JZDH00 = :jz"), {{S("jz"), pick->settlement}}).toInt();
        const int parts = 2 + s.draw(2);
        what += S(" settlement %1 invoice %2 into %3").arg(pick->settlement).arg(invoice).arg(parts);
        const receipts::SplitRegistration r =
            receipts::RegisterTemplateSplit(c, {invoice, S("N"), false, cashier, cashierName(cashier), 10000}, parts, false);
        ok = r.ok();
        why = r.message + u' ' + r.detail;
        break;
    }
    case Op::CardIssue: {
        const QString card = s.nextStockCard();
        const Money deposit = Money::fromFen(5000 + 1000 * s.draw(20));
        qint64 patient = 0;
        what += S(" card %1 deposit %2").arg(card, deposit.toString(2));
        const std::optional<QStringList> receipt = issueCard(c, cashier, card, s.index * 100000 + number, deposit, patient, why);
        ok = receipt.has_value();
        if (ok) {
            what += S(" patient %1 receipt %2").arg(patient).arg(receipt->value(9));
            shared.drawer.add(cashier, ModeCash, deposit);
            shared.printed(*receipt);
            s.carded[desk][patient] = card;
            s.depositors[desk].push_back(patient);
        }
        break;
    }
    case Op::RegionalCard: {
        const QString card = s.nextStockCard();
        what += S(" card %1").arg(card);
        const std::optional<Money> fee = issueRegionalCard(c, cashier, card, s.index * 100000 + number, why);
        ok = fee.has_value();
        if (ok) {
            what += S(" fee collected in cash ") + fee->toString(2);
            shared.drawer.add(cashier, ModeCash, *fee);
        }
        break;
    }
    case Op::CardChange: {
        std::map<qint64, QString>& carded = s.carded[desk];
        if (carded.empty()) {
            why = S("no card given out");
            break;
        }
        auto it = carded.begin();
        std::advance(it, s.draw(int(carded.size())));
        const QString card = s.nextStockCard();
        what += S(" patient %1 card %2 for %3").arg(it->first).arg(it->second, card);
        ok = changeCard(c, cashier, it->first, it->second, card, why);
        if (ok)
            it->second = card;
        break;
    }
    case Op::Settlement:
    case Op::Clearing: {
        std::vector<qint64>& open = s.accountVisits[desk];
        if (open.empty()) {
            why = S("no open account bill");
            break;
        }
        const qint64 patient = patientOf(open[size_t(s.draw(int(open.size())))], daySize());
        what += S(" patient %1").arg(patient);
        // The drawer knows clearing as cash paid out: a patient who paid by card or transfer is
        // paid back partly in those modes, which it does not split.
        if (w.op == Op::Clearing && s.cardDepositors.count(patient)) {
            why = S("paid a deposit by card or transfer");
            break;
        }
        const std::optional<Money> paidOut = settleAccount(c, cashier, patient, w.op == Op::Clearing, why);
        ok = paidOut.has_value();
        if (ok) {
            for (const qint64 v : open)
                if (patientOf(v, daySize()) == patient)
                    s.accountSettled[desk].push_back(v);
            std::erase_if(open, [&](qint64 v) { return patientOf(v, daySize()) == patient; });
            if (w.op == Op::Clearing) {
                s.cleared.insert(patient);
                const Money back = *paidOut < Money() ? -*paidOut : *paidOut;
                what += S(" paid out ") + back.toString(2);
                shared.drawer.add(cashier, ModeCash, -back);
            }
        }
        break;
    }
    case Op::CancelRegistration: {
        std::vector<Station::Registered>& regs = s.registrations[desk];
        if (regs.empty()) {
            why = S("no registration");
            break;
        }
        const size_t i = size_t(s.draw(int(regs.size())));
        const Station::Registered r = regs[i];
        regs.erase(regs.begin() + std::ptrdiff_t(i));
        what += S(" patient %1 no %2 fee %3%4").arg(r.patient).arg(r.regNo, r.fee.toString(2), r.fromAccount ? S(" from the account") : QString());
        ok = cancelRegistration(c, cashier, r.patient, r.regNo, why);
        if (ok && !r.fromAccount)
            shared.drawer.add(cashier, ModeCash, -r.fee);
        break;
    }
    case Op::InvoiceReprint:
    case Op::InvoiceMerge: {
        const qint64 patient = patientOfDesk(s, desk);
        const std::vector<db::Row> invoices = invoicesOf(c, cashier, patient);
        what += S(" patient %1").arg(patient);
        if (invoices.size() < (w.op == Op::InvoiceMerge ? 2u : 1u)) {
            why = S("too few invoices");
            break;
        }
        if (w.op == Op::InvoiceReprint) {
            const db::Row& row = invoices[size_t(s.draw(int(invoices.size())))];
            what += S(" invoice %1 (%2)").arg(row.integer(u"PJH000")).arg(row.str(u"FPBH00").trimmed());
            const auto done = reprintInvoice(c, cashier, row, why);
            ok = done.has_value();
            if (ok) {
                what += S(" on %1").arg(done->second);
                std::lock_guard g(shared.lock);
                shared.invoicesPrinted.emplace_back(done->first, done->second);
            }
        } else {
            const std::vector<qint64> ids{invoices[0].integer(u"PJH000"), invoices[1].integer(u"PJH000")};
            what += S(" invoices %1 and %2").arg(ids[0]).arg(ids[1]);
            DayAsk ask;
            const auto done = receipts::MergeInvoices(c, ask, operatorOf(cashier), ids,
                                                      receipts::LoadCurrentReceiptNo(c, cashier, true).number);
            ok = done.has_value();
            why = ask.texts.join(u'|');
            if (ok) {
                what += S(" into %1 on %2").arg(done->invoiceId).arg(done->serial);
                std::lock_guard g(shared.lock);
                shared.invoicesPrinted.emplace_back(done->invoiceId, done->serial);
            }
        }
        break;
    }
    case Op::DepositCharge:
        ok = depositCharge(c, s, shared, o, desk, number, what, why);
        break;
    case Op::RailwayCharge:
        ok = railwayCharge(c, s, shared, o, desk, number, what, why);
        break;
    case Op::RailwayRefund:
        ok = railwayRefund(c, s, shared, o, desk, what, why);
        break;
    case Op::SettlementCancel:
        ok = playSettlementCancel(c, s, shared, desk, cashier, what, why);
        break;
    case Op::Kill: {
        if (o.childProgram.isEmpty()) {
            why = S("no child program");
            break;
        }
        const QString proc = S(ChargeProcedures[s.draw(int(std::size(ChargeProcedures)))]);
        what += S(" inside ") + proc;
        ok = killChild(c, o, proc, why);
        if (ok)
            ++shared.kills;
        else
            shared.fail(what + S(": ") + why, o);
        break;
    }
    }
    if (!ok && w.op == Op::PosCardCharge && why.startsWith(S("the terminal sold")))
        shared.fail(what + S(": ") + why, o);
    if (ok)
        ++shared.done;
    else
        ++shared.refused;
    shared.note(what + (ok ? S(": saved") : S(": refused (") + why.simplified().left(200) + u')'), o);
}

// ---------------------------------------------------------------------------------------------
// The reconciliation.

struct Checker {
    db::Connection& c;
    DayResult& result;
    void check(const QString& name, bool ok, const QString& detail)
    {
        result.checks << name;
        if (!ok && !knownFault(name))
            result.failures << name + S(": ") + detail;
    }
    Money money(const QString& sql, const db::Params& p = {}) { return c.queryValue(sql, p).toMoney(); }
};

// The drawer: each cashier's payment rows by mode are what he took and paid out.
void checkDrawer(Checker& k, Drawer& drawer)
{
    std::map<std::pair<qint64, int>, Money> rows;
    for (const db::Row& r : k.c.query(S("SELECT JFCZY0, ZFFS00, SUM(JFJE00) AS JE FROM SF_BRJFB0 GROUP BY JFCZY0, ZFFS00")))
        rows[{r.integer(u"JFCZY0"), drawerMode(int(r.integer(u"ZFFS00")))}] += r.money(u"JE");
    for (const qint64 cashier : DayCashiers)
        for (const int mode : DrawerModes) {
            const Money want = drawer.taken[{cashier, mode}], got = rows[{cashier, mode}];
            k.check(S("drawer-mode-%1").arg(mode), want == got,
                    S("cashier %1 mode %2: the desks took %3, the payment rows hold %4").arg(cashier).arg(mode).arg(want.toString(2), got.toString(2)));
        }
    for (const auto& [key, sum] : rows) {
        const bool known = std::find(std::begin(DrawerModes), std::end(DrawerModes), key.second) != std::end(DrawerModes) &&
                           std::find(std::begin(DayCashiers), std::end(DayCashiers), key.first) != std::end(DayCashiers);
        k.check(S("drawer-other-rows"), known || sum.isZero(),
                S("cashier %1 mode %2 holds %3 that no desk took").arg(key.first).arg(key.second).arg(sum.toString(2)));
    }
}

// What no payment row holds, the account/insurer part (记账) and the other part, and the
// self-paid part (ZF) of the settlements the payment rows `paid` selects (their JZDH00) paid,
// with the negation and the settlement of what is left beside a refund's or a cancellation's
// payout; `only` narrows the settlements counted.
db::Row settledParts(Checker& k, const QString& paid, const QString& only, const db::Params& p)
{
    return k.c.query(S("SELECT COALESCE(SUM(z.JZJE00), 0) AS JZ, COALESCE(SUM(z.GFJE00), 0) AS GF, COALESCE(SUM(z.ZFJE00), 0) AS ZF "
                       "FROM SF_JZB000 z WHERE (z.JZDH00 IN (%1) "
                       "OR z.CXJZDH IN (SELECT y.CXJZDH FROM SF_JZB000 y WHERE y.CXJZDH <> 0 AND y.JZDH00 IN (%1))) AND %2").arg(paid, only),
                     p)
        .first();
}

// The sheets: each payment row on one sheet at most (a receipt too), each sheet's figures the sums of its rows.
void checkSheets(Checker& k)
{
    const Money marked = k.money(S("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE JKBID0 <> 0"));
    const Money onSheets = k.money(S("SELECT COALESCE(SUM(ZJJE00), 0) FROM BM_JKB000"));
    k.check(S("sheets-total"), marked == onSheets, S("payments marked %1, sheets' totals %2").arg(marked.toString(2), onSheets.toString(2)));
    const int orphans = k.c.queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0 j WHERE j.JKBID0 <> 0 AND NOT EXISTS "
                                         "(SELECT 1 FROM BM_JKB000 b WHERE b.JKDH00 = j.JKBID0)")).toInt();
    k.check(S("sheets-orphans"), orphans == 0, S("%1 payments marked with a sheet that does not exist").arg(orphans));
    for (const db::Row& sheet : k.c.query(S("SELECT JKDH00, SFY000, SUM(ZJJE00) AS ZJ, SUM(XJJE00) AS XJ, SUM(YHKJE0) AS YHK, "
                                            "SUM(DZQBJE) AS QB, SUM(ZZJE00) AS ZZ, SUM(HSZFJE) AS TKXJ, SUM(HSYHK0) AS TKYHK, SUM(HSZFH0) AS TKS, "
                                            "SUM(JZJE00) AS JZ, SUM(GFJE00) AS GF, SUM(PJHJJE) AS HJ, SUM(SKJZJE) AS SKJZ, SUM(TKJZJE) AS TKJZ "
                                            "FROM BM_JKB000 GROUP BY JKDH00, SFY000 ORDER BY JKDH00"))) {
        const qint64 id = sheet.integer(u"JKDH00");
        const db::Params p{{S("jk"), id}};
        const QString label = S("sheet %1 of cashier %2").arg(id).arg(sheet.str(u"SFY000").trimmed());
        const int strangers = k.c.queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JKBID0 = :jk AND CAST(JFCZY0 AS TEXT) <> "
                                               "(SELECT MAX(SFY000) FROM BM_JKB000 WHERE JKDH00 = :jk)"), p).toInt();
        k.check(S("sheet-cashier"), strangers == 0, label + S(": %1 payments of another cashier").arg(strangers));
        const auto rows = [&](const char* where) {
            return k.money(S("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE JKBID0 = :jk AND JFLBID <> 5 AND ") + S(where), p);
        };
        // The receipts' subtotal: the money taken (cash and card refunds apart) and the parts the
        // settlements of the sheet's rows hold beside it.
        const db::Row parts = settledParts(k, S("SELECT j.JZDH00 FROM SF_BRJFB0 j WHERE j.JKBID0 = :jk AND j.JFLBID <> 5 AND j.JZDH00 <> 0"),
                                           S("1 = 1"), p);
        const Money subtotal = rows("NOT (COALESCE(JFBZ00, '0') = '1' AND ZFFS00 IN (1, 8))") + parts.money(u"JZ") + parts.money(u"GF");
        const struct {
            const char* name;
            Money sheet, rows;
        } figures[] = {
            {"sheet-total", sheet.money(u"ZJ"), rows("1 = 1")},
            {"sheet-account", sheet.money(u"JZ"), parts.money(u"JZ")},
            {"sheet-other", sheet.money(u"GF"), parts.money(u"GF")},
            {"sheet-subtotal", sheet.money(u"HJ"), subtotal},
            {"sheet-cash", sheet.money(u"XJ") + sheet.money(u"TKXJ"), rows("ZFFS00 = 1")},
            {"sheet-card", sheet.money(u"YHK") + sheet.money(u"TKYHK"), rows("ZFFS00 = 8")},
            {"sheet-wallet", sheet.money(u"QB"), rows("ZFFS00 = 18")},
            {"sheet-transfer", sheet.money(u"ZZ"), rows("ZFFS00 IN (2, 3, 4)")},
            {"sheet-deposit", sheet.money(u"SKJZ") + sheet.money(u"TKJZ"), rows("ZFFS00 = 19")},
            {"sheet-cash-refunds", sheet.money(u"TKXJ"), rows("ZFFS00 = 1 AND JFJE00 < 0 AND COALESCE(JFBZ00, '0') <> '2'")},
        };
        for (const auto& f : figures)
            k.check(S(f.name), f.sheet == f.rows, label + S(": %1 on the sheet, %2 in its rows").arg(f.sheet.toString(2), f.rows.toString(2)));
        // The papers voided on the sheet when it was made (one taken back later stays on it,
        // voided since), for the money each stood for: an invoice taken back by a refund or a
        // cancellation for its settlement's self-paid part (what its negation took back), any
        // other paper for the money it carried.
        const Money voided = k.money(S("SELECT COALESCE(SUM(CASE WHEN n.JZDH00 IS NOT NULL THEN -n.ZFJE00 ELSE "
                                       "COALESCE(q.XJJE00, 0) + COALESCE(q.ZZJE00, 0) END), 0) FROM SF_PJSYQK q "
                                       "LEFT JOIN SF_JZB000 n ON n.PJH000 = q.PJH000 AND n.CXJZDH = q.OLDPJH AND q.OLDPJH <> 0 "
                                       "WHERE q.JKDID0 = :jk AND q.PJZT00 NOT IN ('0', '3') AND (q.HSRQ00 IS NULL OR "
                                       "q.HSRQ00 || q.HSSJ00 <= (SELECT s.DYRQ00 || s.DYSJ00 FROM SF_PJSYQK s WHERE s.PJH000 = "
                                       "(SELECT MAX(b.PJH000) FROM BM_JKB000 b WHERE b.JKDH00 = :jk)))"), p);
        const Money onSheet = k.money(S("SELECT COALESCE(SUM(PJZFJE), 0) FROM BM_JKB000 WHERE JKDH00 = :jk"), p);
        k.check(S("sheet-voided"), onSheet == voided,
                label + S(": voided %1 on the sheet, its voided papers stood for %2").arg(onSheet.toString(2), voided.toString(2)));
        const int refunds = k.c.queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JKBID0 = :jk AND JFJE00 < 0 AND COALESCE(JFBZ00, '0') <> '2'"),
                                           p).toInt();
        k.check(S("sheet-refund-count"), sheet.integer(u"TKS") == refunds,
                label + S(": %1 refunds on the sheet, %2 negative rows").arg(sheet.integer(u"TKS")).arg(refunds));
    }
    const int left = k.c.queryValue(S("SELECT COUNT(*) FROM VW_SF_FP0000 f JOIN SF_PJSYQK q ON q.PJH000 = f.PJH000 WHERE q.JKDID0 = 0 "
                                      "AND COALESCE(q.PLBH00, '1') = '1' AND EXISTS (SELECT 1 FROM SF_BRJFB0 j WHERE j.JZDH00 = f.JZDH00 "
                                      "AND j.JKBID0 <> 0)")).toInt();
    k.check(S("invoice-on-sheet"), left == 0, S("%1 valid invoices of handed-in settlements on no sheet").arg(left));
    const int loose = k.c.queryValue(S("SELECT COUNT(*) FROM SF_PJSYQK q WHERE q.JKDID0 = 0 AND q.PJZT00 = '0' AND EXISTS (SELECT 1 FROM SF_BRJFB0 j "
                                       "WHERE j.PJH000 = q.PJH000 AND j.JKBID0 <> 0)")).toInt();
    k.check(S("receipt-on-sheet"), loose == 0, S("%1 valid receipts of handed-in payments on no sheet").arg(loose));
    const int twice = k.c.queryValue(S("SELECT COUNT(*) FROM SF_PJSYQK q WHERE q.JKDID0 <> 0 AND q.PLBH00 <> '5' AND EXISTS (SELECT 1 "
                                       "FROM SF_BRJFB0 j WHERE j.PJH000 = q.PJH000 AND j.JFJE00 > 0 AND j.JKBID0 <> 0 AND j.JKBID0 <> q.JKDID0)")).toInt();
    k.check(S("receipt-one-sheet"), twice == 0, S("%1 receipts on another sheet than the payment they took").arg(twice));
}

// The charge distribution by hand-in: each cashier's cash and bank-card columns over the day are
// what his confirmed sheets hold.
void checkSpreadByHandIn(Checker& k, const QDate& from, const QDate& to)
{
    reports::ReportInputs in;
    in.fromDate = from;
    in.toDate = to;
    in.fromTime = QTime(0, 0);
    in.toTime = QTime(23, 59, 59);
    in.values = {{S("ckSFRQ00"), S("1")}, {S("ckFPXM"), S("0")}, {S("edZFLBMC"), S("0")}, {S("EC_BRFB"), S("-1")},
                 {S("edZXKSMC"), S("所有科室")}, {S("edYYJC00"), S("%")}};
    in.texts = {{S("edZXKSMC"), S("所有科室")}};
    const reports::StatisticResult r = reports::StatisticRun(k.c, closing::chargeSpreadReport()).run(in);
    k.check(S("report-spread-runs"), r.ok, r.message + u' ' + r.detail);
    if (!r.ok)
        return;
    std::map<QString, std::pair<Money, Money>> report;
    for (const db::Row& row : r.rows)
        report[row.str(u"ZWXM00").trimmed()] = {row.money(u"SFXM97"), row.money(u"SFXM98")};
    for (const qint64 cashier : DayCashiers) {
        const db::Params p{{S("sfy"), QString::number(cashier)}};
        const Money cash = k.money(S("SELECT COALESCE(SUM(b.XJJE00 + b.HSZFJE), 0) FROM BM_JKB000 b JOIN BM_JKQR00 q ON q.JKDH00 = b.JKDH00 "
                                     "WHERE b.SFY000 = :sfy"), p);
        const Money card = k.money(S("SELECT COALESCE(SUM(b.YHKJE0 + b.HSYHK0), 0) FROM BM_JKB000 b JOIN BM_JKQR00 q ON q.JKDH00 = b.JKDH00 "
                                     "WHERE b.SFY000 = :sfy"), p);
        const auto got = report.count(cashierName(cashier)) ? report.at(cashierName(cashier)) : std::pair<Money, Money>{};
        k.check(S("report-spread-cash"), got.first == cash,
                S("cashier %1: confirmed sheets' cash %2, the distribution by hand-in %3").arg(cashier).arg(cash.toString(2), got.first.toString(2)));
        k.check(S("report-spread-card"), got.second == card,
                S("cashier %1: confirmed sheets' card %2, the distribution by hand-in %3").arg(cashier).arg(card.toString(2), got.second.toString(2)));
    }
}

// The income reports over the day on the same rows as the sheets: per cashier the income by
// category (cash and bank card) and the income summary of the cash class are the charge payments
// his sheets marked and the insurer's share of the settlements they paid; the day sheet's total is
// every settled charge, in cash, by the insurer or from an account.
void checkIncomeReports(Checker& k, const QDate& from, const QDate& to)
{
    const auto period = [&] {
        reports::ReportInputs in;
        in.fromDate = from;
        in.toDate = to;
        in.fromTime = QTime(0, 0);
        in.toTime = QTime(23, 59, 59);
        return in;
    };
    std::map<qint64, Money> marked;
    for (const db::Row& r : k.c.query(S("SELECT JFCZY0, SUM(JFJE00) AS JE FROM SF_BRJFB0 WHERE JFLBID = 0 AND JZDH00 <> 0 AND JKBID0 <> 0 "
                                        "GROUP BY JFCZY0")))
        marked[r.integer(u"JFCZY0")] = r.money(u"JE");
    // The settlements whose charge payments are on the sheets `which` names, and the negations
    // that came with a refund paid out there.
    const auto paidOn = [](const char* which) {
        return S("SELECT j.JZDH00 FROM SF_BRJFB0 j WHERE j.JFLBID = 0 AND j.JZDH00 <> 0 AND j.JKBID0 <> 0 AND ") + S(which);
    };
    // The insurer's share of the railway ones.
    const auto insurerShare = [&](const char* which, const db::Params& p) {
        return settledParts(k, paidOn(which),
                            S("(z.JZDH00 IN (SELECT g.JZDH00 FROM SF_GTYBDJ g WHERE g.JZDH00 <> 0) OR z.CXJZDH IN (SELECT g.JZDH00 "
                              "FROM SF_GTYBDJ g WHERE g.JZDH00 <> 0))"),
                            p)
            .money(u"JZ");
    };
    for (const qint64 cashier : DayCashiers)
        marked[cashier] += insurerShare("j.JFCZY0 = :sfy", {{S("sfy"), cashier}});

    std::map<QString, Money> byCategory;
    for (const char* category : {"现金", "银行卡"}) {
        reports::ReportInputs in = period();
        in.values = {{S("edTJLBMC"), S(category)}};
        in.texts = {{S("edTJLBMC"), S(category)}};
        const reports::StatisticResult r = reports::StatisticRun(k.c, closing::incomeClassSummary()).run(in);
        k.check(S("report-income-classes-runs"), r.ok, r.message + u' ' + r.detail);
        for (const db::Row& row : r.rows)
            byCategory[row.str(u"GHRQ00").trimmed()] += row.money(u"XMHJ00");
    }
    for (const qint64 cashier : DayCashiers) {
        const Money sheets = marked[cashier];
        k.check(S("report-income-classes"), byCategory[cashierName(cashier)] == sheets,
                S("cashier %1: his sheets' charge payments %2, the income by category %3").arg(cashier).arg(sheets.toString(2),
                                                                                                      byCategory[cashierName(cashier)].toString(2)));
        // The income summary of the cash class over the day, the cashier's, of a fee kind: the
        // sum of its items' subtotals.
        const auto summary = [&](const char* feeKind) {
            reports::ReportInputs in = period();
            in.values = {{S("edZFLBMC"), S("1")}, {S("ckKDKS"), S("0")}, {S("Ra_all"), S(feeKind)}};
            in.texts = {{S("edZFLBMC"), S("现金")}, {S("edCZY000"), cashierName(cashier)}};
            const reports::StatisticResult r = reports::StatisticRun(k.c, reports::incomeSummaryDaily()).run(in);
            k.check(S("report-income-summary-runs"), r.ok, r.message + u' ' + r.detail);
            Money subtotals;
            for (const db::Row& row : r.rows)
                if (row.str(u"XMMC01") == u" 小计")
                    subtotals += row.money(u"XMJE01");
            return subtotals;
        };
        const Money subtotals = summary("0");
        k.check(S("report-income-summary"), subtotals == sheets,
                S("cashier %1: his sheets' charge payments %2, the income summary %3").arg(cashier).arg(sheets.toString(2), subtotals.toString(2)));
        // By fee kind: its self-paid column is what those settlements left the patients to pay,
        // its charged column what the insurer took of them.
        // Those of the cash class: the deposit account's settle no cash bills.
        const db::Row parts = settledParts(k, paidOn("j.JFCZY0 = :sfy"), S("COALESCE(z.JFLBID, 0) = 0"), {{S("sfy"), cashier}});
        const struct {
            const char *kind, *name;
            Money settled;
        } kinds[] = {{"1", "self-paid", parts.money(u"ZF")}, {"2", "charged", parts.money(u"JZ") + parts.money(u"GF")}};
        for (const auto& fee : kinds) {
            const Money column = summary(fee.kind);
            k.check(S("report-income-%1").arg(S(fee.name)), column == fee.settled,
                    S("cashier %1: the %2 part of the settlements his sheets took %3, the income summary's %4")
                        .arg(cashier).arg(S(fee.name), fee.settled.toString(2), column.toString(2)));
        }
    }

    // Each sheet on its own period: from the cashier's previous cut-off to its own.
    std::map<qint64, QString> previous;
    for (const db::Row& sheet : k.c.query(S("SELECT JKDH00, MAX(SFY000) AS SFY, MAX(JKRQ00) AS RQ, MAX(JKSJ00) AS SJ FROM BM_JKB000 "
                                            "GROUP BY JKDH00 ORDER BY MAX(JKRQ00), MAX(JKSJ00), JKDH00"))) {
        const qint64 cashier = sheet.str(u"SFY").trimmed().toLongLong();
        const QDateTime cut = QDateTime::fromString(sheet.str(u"RQ").trimmed() + sheet.str(u"SJ").trimmed(), S("yyyyMMddHH:mm:ss"));
        const QDateTime after = previous.count(cashier) ? QDateTime::fromString(previous[cashier], S("yyyyMMddHH:mm:ss")).addSecs(1)
                                                        : QDateTime(from, QTime(0, 0));
        previous[cashier] = cut.toString(S("yyyyMMddHH:mm:ss"));
        if (!cut.isValid() || after > cut)
            continue;
        const db::Params onSheet{{S("jk"), sheet.integer(u"JKDH00")}};
        const Money rows = k.money(S("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE JKBID0 = :jk AND JFLBID = 0 AND JZDH00 <> 0"), onSheet) +
                           insurerShare("j.JKBID0 = :jk", onSheet);
        reports::ReportInputs in;
        in.fromDate = after.date();
        in.fromTime = after.time();
        in.toDate = cut.date();
        in.toTime = cut.time();
        in.values = {{S("edZFLBMC"), S("1")}, {S("ckKDKS"), S("0")}, {S("Ra_all"), S("0")}};
        in.texts = {{S("edZFLBMC"), S("现金")}, {S("edCZY000"), cashierName(cashier)}};
        Money summary;
        for (const db::Row& row : reports::StatisticRun(k.c, reports::incomeSummaryDaily()).run(in).rows)
            if (row.str(u"XMMC01") == u" 小计")
                summary += row.money(u"XMJE01");
        const QString label = S("sheet %1 of cashier %2 (%3 to %4)").arg(sheet.integer(u"JKDH00")).arg(cashier)
                                  .arg(after.toString(S("HH:mm:ss")), cut.toString(S("HH:mm:ss")));
        k.check(S("report-income-summary-sheet"), summary == rows,
                label + S(": charge payments %1, the income summary %2").arg(rows.toString(2), summary.toString(2)));
        Money classes;
        for (const char* category : {"现金", "银行卡"}) {
            reports::ReportInputs c = in;
            c.values = {{S("edTJLBMC"), S(category)}};
            c.texts = {{S("edTJLBMC"), S(category)}};
            for (const db::Row& row : reports::StatisticRun(k.c, closing::incomeClassSummary()).run(c).rows)
                if (row.str(u"GHRQ00").trimmed() == cashierName(cashier))
                    classes += row.money(u"XMHJ00");
        }
        k.check(S("report-income-classes-sheet"), classes == rows,
                label + S(": charge payments %1, the income by category %2").arg(rows.toString(2), classes.toString(2)));
    }

    reports::ReportInputs in = period();
    in.values = {{S("ComboBox1"), S("0")}, {S("EX_YBLB"), S("全部")}};
    const reports::StatisticResult r = reports::StatisticRun(k.c, closing::dailyIncomeReport()).run(in);
    k.check(S("report-day-sheet-runs"), r.ok, r.message + u' ' + r.detail);
    // Its total row holds the reductions inside the total and apart in their column.
    const Money total = r.rows.empty() ? Money() : r.rows[r.rows.size() - 1].money(u"HJJE00") - r.rows[r.rows.size() - 1].money(u"JMJE00");
    Money settled = k.money(S("SELECT COALESCE(SUM(ZFJE00), 0) FROM SF_JZB000 WHERE JFLBID = 1"));
    for (const auto& [cashier, sum] : marked)
        settled += sum;
    k.check(S("report-day-sheet"), total == settled,
            S("the day's charge payments, the insurer's share and account settlements %1, the day sheet's total less reductions %2").arg(settled.toString(2), total.toString(2)));
}

// Every account: its balances the sum of its moves, never past its arrears.
void checkAccounts(Checker& k, const std::map<qint64, Money>& opening)
{
    for (const db::Row& a : k.c.query(S("SELECT BRID00, ZYE000, XJYE00, ZZYE00, YXQFJE FROM SF_BRZHXX WHERE JFLBID = 1 ORDER BY BRID00"))) {
        const qint64 patient = a.integer(u"BRID00");
        const db::Params p{{S("id"), patient}};
        const Money total = a.money(u"ZYE000");
        k.check(S("account-parts"), total == a.money(u"XJYE00") + a.money(u"ZZYE00"),
                S("patient %1: total %2, cash %3 and transfer %4").arg(patient).arg(total.toString(2), a.money(u"XJYE00").toString(2),
                                                                           a.money(u"ZZYE00").toString(2)));
        const Money paidIn =
            k.money(S("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE BRID00 = :id AND JFLBID = 1 AND ZFFS00 <> 19"), p);
        const Money settled = k.money(S("SELECT COALESCE(SUM(ZFJE00), 0) FROM SF_JZB000 WHERE BRID00 = :id AND JFLBID = 1"), p);
        // Cash bills paid from the account at the payment-modes dialog, less what went back to it.
        const Money paidFrom = k.money(S("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE BRID00 = :id AND ZFFS00 = 19"), p);
        const Money start = opening.count(patient) ? opening.at(patient) : Money();
        k.check(S("account-moves"), total == start + paidIn - settled - paidFrom,
                S("patient %1: balance %2, opening %3 + paid in %4 - settled from it %5 - paid from it %6")
                    .arg(patient)
                    .arg(total.toString(2), start.toString(2), paidIn.toString(2), settled.toString(2), paidFrom.toString(2)));
        k.check(S("account-limit"), total + a.money(u"YXQFJE") >= Money(),
                S("patient %1: balance %2 past the arrears allowed %3").arg(patient).arg(total.toString(2), a.money(u"YXQFJE").toString(2)));
    }
}

// Every number: unique in its book, inside it, and the book's next number past every used one.
void checkNumbers(Checker& k)
{
    for (const char* name : {"number-unique-invoice", "number-unique-receipt", "number-in-book"})
        k.check(S(name), true, {});
    for (const db::Row& r : k.c.query(S("SELECT PJLYID, PJXH00, COUNT(*) AS N FROM SF_PJSYQK WHERE PJLYID IS NOT NULL AND PJXH00 IS NOT NULL "
                                        "AND PJZT00 = '0' AND OLDPJH = 0 GROUP BY PJLYID, PJXH00 HAVING COUNT(*) > 1")))
        k.check(S("number-unique-invoice"), false,
                S("book %1: number %2 used %3 times").arg(r.integer(u"PJLYID")).arg(r.str(u"PJXH00")).arg(r.integer(u"N")));
    for (const db::Row& r : k.c.query(S("SELECT JFCZY0, PLBH00, PJXH00, COUNT(*) AS N FROM SF_BRJFB0 WHERE JFLBID = 1 AND PJXH00 IS NOT NULL "
                                        "AND PJXH00 <> '0' AND JFJE00 <> 0 GROUP BY JFCZY0, PLBH00, PJXH00, SIGN(JFJE00) HAVING COUNT(*) > 1")))
        k.check(S("number-unique-receipt"), false,
                S("cashier %1 kind %2: receipt %3 on %4 payments").arg(r.integer(u"JFCZY0")).arg(r.str(u"PLBH00"), r.str(u"PJXH00")).arg(r.integer(u"N")));
    for (const db::Row& b : k.c.query(S("SELECT PJLYID, PJQSH0, PJDQH0, PJZZH0 FROM BM_PJLYQK ORDER BY PJLYID"))) {
        const QString first = b.str(u"PJQSH0").trimmed(), next = b.str(u"PJDQH0").trimmed();
        const db::Params p{{S("id"), b.integer(u"PJLYID")}};
        for (const db::Row& u : k.c.query(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PJLYID = :id AND PJXH00 IS NOT NULL"), p)) {
            const QString no = u.str(u"PJXH00").trimmed();
            const bool inside = no.size() == first.size() && no >= first && no < next;
            k.check(S("number-in-book"), inside,
                    S("book %1 (%2, next %3): number %4 used outside what it gave out").arg(b.integer(u"PJLYID")).arg(first, next, no));
        }
    }
}

// The terminal's approved sales are the sales the hospital journalled, each booked on a card
// payment of its amount or cancelled at once: a deposit's names the sale's reference as its cheque, a charge's as the
// card row's number.
void checkTerminal(Checker& k, DayTerminal& terminal)
{
    // Its sales less the sales cancelled at once.
    const Money journal = k.money(S("SELECT COALESCE(SUM(CASE WHEN JYLX00 = '01' THEN -JYJE00 ELSE JYJE00 END), 0) FROM SF_POSLSZ "
                                    "WHERE JYLX00 IN ('00', '01')"));
    // What the hospital holds of those sales: their card payments, less any paid back on them.
    const Money booked = k.money(S("SELECT COALESCE(SUM(j.JFJE00), 0) FROM SF_BRJFB0 j WHERE j.ZFFS00 = 8 AND (j.ZPH000 IN "
                                   "(SELECT p.XTCKH0 FROM SF_POSLSZ p WHERE p.JYLX00 = '00') OR j.ZPZH00 IN "
                                   "(SELECT p.XTCKH0 FROM SF_POSLSZ p WHERE p.JYLX00 = '00'))"));
    const Money sold = terminal.sold();
    k.check(S("terminal-ledger"), journal == sold && booked == sold,
            S("the terminal took %1, the journal holds %2, the card payments of its sales %3").arg(sold.toString(2), journal.toString(2),
                                                                                                    booked.toString(2)));
    for (const db::Row& r : k.c.query(S("SELECT XTCKH0, JYJE00, JFJE00, ZT0000 FROM SF_POSLSZ WHERE JYLX00 = '00' AND "
                                        "COALESCE(ZT0000, '0') <> '2' AND (COALESCE(ZT0000, '0') <> '1' OR JFJE00 IS NULL OR JFJE00 <> JYJE00)")))
        k.check(S("terminal-sale-booked"), false,
                S("sale %1 of %2: state %3, booked %4").arg(r.str(u"XTCKH0").trimmed(), r.money(u"JYJE00").toString(2),
                                                          r.str(u"ZT0000"), r.money(u"JFJE00").toString(2)));
    for (const db::Row& r : k.c.query(S("SELECT XTCKH0, COUNT(*) AS N FROM SF_POSLSZ GROUP BY XTCKH0 HAVING COUNT(*) > 1")))
        k.check(S("terminal-journal-once"), false, S("the terminal's transaction %1 journalled %2 times").arg(r.str(u"XTCKH0").trimmed()).arg(r.integer(u"N")));
    k.check(S("terminal-journal-once"), true, {});
    k.check(S("terminal-sale-booked"), true, {});
}

// What the deposit slips printed is what the payments hold: the last slip of each payment.
void checkPrinted(Checker& k, const std::vector<std::pair<qint64, QString>>& slips)
{
    k.check(S("printed-number"), true, {});
    std::map<qint64, QString> last;
    for (const auto& [payment, number] : slips)
        last[payment] = number;
    for (const auto& [payment, number] : last) {
        // A payment handed in keeps its receipt: a slip printed again after the hand-in is the
        // paper that replaced it (a receipt taken back points to its replacement).
        qint64 receipt = k.c.queryValue(S("SELECT PJH000 FROM SF_BRJFB0 WHERE DJH000 = :djh"), {{S("djh"), payment}}).toInt();
        QString stored;
        for (int hops = 0; receipt != 0 && hops < 100; ++hops) {
            const db::ResultSet r = k.c.query(S("SELECT PJXH00, PJZT00, NEWPJH FROM SF_PJSYQK WHERE PJH000 = :id"), {{S("id"), receipt}});
            if (r.empty())
                break;
            stored = r.first().str(u"PJXH00").trimmed();
            receipt = r.first().str(u"PJZT00").trimmed() == u"0" ? 0 : r.first().integer(u"NEWPJH");
        }
        k.check(S("printed-number"), stored == number.trimmed(),
                S("payment %1: the slip printed %2, its receipt holds %3").arg(payment).arg(number, stored));
    }
}

// What the invoice reprints and merges printed is what their invoices hold.
void checkInvoicesPrinted(Checker& k, const std::vector<std::pair<qint64, QString>>& printed)
{
    k.check(S("printed-invoice"), true, {});
    for (const auto& [invoice, number] : printed) {
        const QString stored = k.c.queryValue(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PJH000 = :id"), {{S("id"), invoice}}).toString().trimmed();
        k.check(S("printed-invoice"), stored == number.trimmed(),
                S("invoice %1: printed %2, stored %3").arg(invoice).arg(number, stored));
    }
}

// Each registration slip printed the slip number its registration stored, from the clerk's slip
// book, once; the window offered the next patient a number after it.
void checkRegistrationSlips(Checker& k, const std::vector<Shared::RegistrationSlip>& printed)
{
    k.check(S("printed-slip"), true, {});
    k.check(S("printed-slip-once"), true, {});
    std::set<std::pair<qint64, QString>> seen;
    for (const Shared::RegistrationSlip& p : printed) {
        const db::ResultSet stored = k.c.query(S("SELECT p.PJXH00, b.PJSYR0 FROM SF_BRXXB0 g JOIN SF_JZB000 j ON j.MZID00 = g.GHID00 "
                                                 "JOIN SF_PJSYQK p ON p.PJH000 = j.PJH000 LEFT JOIN BM_PJLYQK b ON b.PJLYID = p.PJLYID "
                                                 "WHERE g.GHH000 = :no AND p.PLBH00 = '0' ORDER BY j.JZDH00 LIMIT 1"),
                                               {{S("no"), p.regNo}});
        const QString number = stored.empty() ? QString() : stored.first().str(u"PJXH00").trimmed();
        const QString holder = stored.empty() ? QString() : stored.first().str(u"PJSYR0").trimmed();
        k.check(S("printed-slip"), number == p.slipNo && holder == QString::number(p.clerk) && p.offered > p.slipNo,
                S("registration %1: the slip printed %2, its registration stored %3 of %4's book, the window offered %5 next")
                    .arg(p.regNo, p.slipNo, number, holder.isEmpty() ? S("no") : holder, p.offered));
        k.check(S("printed-slip-once"), seen.insert({p.clerk, p.slipNo}).second,
                S("clerk %1: slip number %2 printed twice").arg(p.clerk).arg(p.slipNo));
    }
}

// The wallet stand-in's debits are the wallet payments the hospital booked.
void checkWallet(Checker& k, DayWallet& wallet)
{
    const Money rows = k.money(S("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE ZFFS00 = 18"));
    const Money debited = wallet.debited();
    k.check(S("wallet-ledger"), rows == debited, S("the wallet debited %1, the wallet payments hold %2").arg(debited.toString(2), rows.toString(2)));
}

} // namespace

quint64 daySeed()
{
    const QByteArray env = qgetenv("HIS_RECON_SEED");
    bool ok = false;
    const quint64 seed = env.toULongLong(&ok);
    return ok ? seed : QRandomGenerator::global()->generate64();
}

void seedDay(db::Connection& c)
{
    ReportMonth month;
    FixedClock notUsed(QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    month.build(c, notUsed);
    db::SaveScope save(c);
    // Books large enough for a long day, each cashier his own.
    c.exec(S("DELETE FROM BM_PJLYQK"));
    const qint64 cashiers[] = {CashierA, CashierB, CashierC, KilledCashier};
    for (size_t i = 0; i < std::size(cashiers); ++i) {
        const qint64 who = cashiers[i];
        const auto book = [&](qint64 id, const char* kind, int width, qint64 first) {
            c.exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) VALUES (:id, :op, 'Y', :lx, :first, :first, :last)"),
                   {{S("id"), id}, {S("op"), QString::number(who)}, {S("lx"), S(kind)},
                    {S("first"), QString::number(first).rightJustified(width, u'0')},
                    {S("last"), QString::number(first + 99998).rightJustified(width, u'0')}});
        };
        book(9201 + qint64(i), "1", 6, 100001 + 100000 * qint64(i));
        book(9301 + qint64(i), "7", 7, 1000001 + 100000 * qint64(i));
        book(9401 + qint64(i), "2", 7, 2000001 + 100000 * qint64(i));
        book(9501 + qint64(i), "0", 7, 8000001 + 100000 * qint64(i));
    }
    for (const qint64 who : {CashierC, KilledCashier})
        c.exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, BMBH00, YGXZ00) VALUES (:id, :xm, :xkh, 30, '1')"),
               {{S("id"), who}, {S("xm"), cashierName(who)}, {S("xkh"), S("k%1").arg(who)}});
    // The payment modes by their one coding.
    c.exec(S("DELETE FROM BM_BRZFFS"));
    for (const auto& [id, name] : {std::pair{1, "现金"}, {2, "支票"}, {3, "转账"}, {8, "银行卡"}, {18, "电子钱包"}, {19, "预交金"}})
        c.exec(S("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (:id, :mc)"), {{S("id"), id}, {S("mc"), S(name)}});
    c.exec(S("INSERT INTO BM_YHKDM0 (YHKBH0, YHKMC0) VALUES (1, '工商银行')"));
    // Every patient with a card, in the class the refund and reduction windows find, and a
    // deposit account.
    c.exec(S("UPDATE BM_BRXXB0 SET YBLB00 = '10', FBBH00 = 1"));
    // Blank cards of the stock, each station its own run of them.
    for (int station = 0; station < 3; ++station)
        for (int n = 1; n <= 600; ++n)
            c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KLDH00, ZT0000, ICKLB0, ICKJE0) VALUES (:kh, :kh, 'CK', '0', '0', 10)"),
                   {{S("kh"), S("SK%1%2").arg(station).arg(n, 5, 10, QChar(u'0'))}});
    seedRailwayVisits(c);
    for (qint64 p = 1; p <= daySize().patients(); ++p) {
        c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000, ICKLB0) VALUES (:kh, :kh, :id, '1', '0')"),
               {{S("kh"), cardOf(p)}, {S("id"), p}});
        c.exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00, TYJE00, BJJE00) "
                 "VALUES (:id, 1, 5000, 5000, 0, 0, '0', 0, 0)"),
               {{S("id"), p}});
    }
    save.commit();
}

namespace {

// The process-wide values every station shares, set once before the stations start: they read
// them, none writes them.
void setUpStations()
{
    setUpCashDesk(CashierA);
    session::gUseEWallet = S("1");
    session::gHospitalId = S("100001");
    // The fee window's card rows may name a sale of the bank's terminal.
    session::gUsePos = S("Y");
    session::gAutoReceiptNo = S("1");
    session::gPrintSettlementMode = S("N");
    session::gPrintItemList = S("N");
    session::gPrintDepositRefundSlip = S("N");
}

} // namespace

DayResult playDay(const DayOptions& o)
{
    DayResult result;
    auto owner = database().connect(S("DayOwner"));
    DayClock dayClock(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    Clock* before = &clock();
    setClock(&dayClock);
    db::setServerClock(&dayClock);
    QTemporaryDir walletLogs;
    session::gEWalletLogDir = walletLogs.path() + u'/';
    DayWallet wallet;
    interfaces::setCardLibrary(&wallet);
    DayTerminal terminal;
    interfaces::setBankPosLibrary(&terminal);
    LockedAsk agreeing;
    Ask* askBefore = &operatorAsk();
    setOperatorAsk(&agreeing);
    setUpStations();

    // A refund may be made by another cashier than the one who charged.
    setSystemParameter(*owner, "SF_TKPAR0_CZY000", "N");
    Shared shared;
    QString centreWhy;
    if (!shared.railway.open(*owner, centreWhy))
        result.failures << S("railway centre: ") + centreWhy;
    std::map<qint64, Money> opening;
    for (const db::Row& r : owner->query(S("SELECT BRID00, ZYE000 FROM SF_BRZHXX WHERE JFLBID = 1")))
        opening[r.integer(u"BRID00")] = r.money(u"ZYE000");

    shared.clock = &dayClock;
    shared.note(S("reconciliation run: seed %1, %2 operations, %3 station(s); replay with HIS_RECON_SEED=%1")
                    .arg(o.seed).arg(o.operations).arg(o.stations), o);
    std::vector<Station> stations(size_t(o.stations));
    for (int i = 0; i < o.stations; ++i) {
        Station& s = stations[size_t(i)];
        s.index = i;
        s.random.seed(o.seed * 1000003 + quint64(i));
        if (o.stations == 1)
            s.desks = {0, 1, 2};
        else
            s.desks = {i % 3};
        s.operations = o.operations / o.stations + (i < o.operations % o.stations ? 1 : 0);
        if (i == 0)
            while (int(s.killAt.size()) < std::min(o.kills, s.operations))
                s.killAt.insert(s.draw(s.operations) + 1);
    }
    QElapsedTimer timer;
    timer.start();
    // The day in two halves, the cash class allowed to pay from the deposit in one of them (the
    // seed says which first): the parameter changes while no station runs.
    int threw = 0;
    for (int half = 0; half < 2; ++half) {
        const bool pays = (half == 0) == (o.seed % 2 == 0);
        setSystemParameter(*owner, "SF_XJJZSFSYYJJ", pays ? "Y" : "N");
        depositPaysCash = pays;
        shared.note(S("half %1: the cash class %2 pay from the deposit account (SF_XJJZSFSYYJJ %3)")
                        .arg(half + 1).arg(pays ? S("may") : S("may not"), pays ? S("Y") : S("N")), o);
        threw += runStations(o.stations, [&](db::Connection& c, int index) {
            Station& s = stations[size_t(index)];
            dayClock.beginStation();
            const int first = half == 0 ? 1 : s.operations / 2 + 1, last = half == 0 ? s.operations / 2 : s.operations;
            for (int n = first; n <= last; ++n) {
                try {
                    playOne(c, s, shared, o, n);
                } catch (const std::exception& e) {
                    shared.fail(S("station %1 #%2 threw: %3").arg(index).arg(n).arg(QString::fromUtf8(e.what())), o);
                    if (c.inSave()) {
                        dayClock.endStation();
                        throw;
                    }
                }
            }
            dayClock.endStation();
        });
    }
    result.seconds = double(timer.elapsed()) / 1000.0;
    if (threw)
        result.failures << S("%1 station(s) stopped on an error").arg(threw);
    result.done = shared.done;
    result.refused = shared.refused;
    result.kills = shared.kills;
    result.failures << shared.failures;

    // A last hand-in of every cashier, so the sheets hold the whole day.
    dayClock.advanceSecs(3600);
    for (const qint64 cashier : DayCashiers) {
        QString why;
        handIn(*owner, cashier, false, true, why);
    }

    if (qEnvironmentVariableIsSet("HIS_RECON_DUMP") && o.print)
        for (const db::Row& r : owner->query(S("SELECT DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JZDH00, JFCZY0, JFBZ00, "
                                               "PJXH00, PLBH00, JKBID0 FROM SF_BRJFB0 ORDER BY DJH000")))
            o.print(S("row %1 patient %2 class %3 amount %4 at %5 %6 mode %7 settlement %8 cashier %9 flag %10 receipt %11/%12 sheet %13")
                        .arg(r.integer(u"DJH000")).arg(r.integer(u"BRID00")).arg(r.integer(u"JFLBID")).arg(r.money(u"JFJE00").toString(2))
                        .arg(r.str(u"JFRQ00"), r.str(u"JFSJ00")).arg(r.integer(u"ZFFS00")).arg(r.integer(u"JZDH00")).arg(r.integer(u"JFCZY0"))
                        .arg(r.str(u"JFBZ00"), r.str(u"PJXH00"), r.str(u"PLBH00")).arg(r.integer(u"JKBID0")));
    if (qEnvironmentVariableIsSet("HIS_RECON_DUMP") && o.print)
        for (const db::Row& r : owner->query(S("SELECT JZDH00, CXJZDH, BRID00, HJJE00, ZFJE00, JZJE00, JZY000 FROM SF_JZB000 ORDER BY JZDH00")))
            o.print(S("settlement %1 reverses %2 patient %3 total %4 self-paid %5 charged %6 cashier %7").arg(r.integer(u"JZDH00"))
                        .arg(r.integer(u"CXJZDH")).arg(r.integer(u"BRID00")).arg(r.money(u"HJJE00").toString(2), r.money(u"ZFJE00").toString(2),
                        r.money(u"JZJE00").toString(2)).arg(r.integer(u"JZY000")));
    Checker k{*owner, result};
    checkDrawer(k, shared.drawer);
    checkSheets(k);
    checkSpreadByHandIn(k, QDate(2026, 12, 14), dayClock.now().date());
    checkIncomeReports(k, QDate(2026, 12, 14), dayClock.now().date());
    checkAccounts(k, opening);
    checkNumbers(k);
    checkWallet(k, wallet);
    checkTerminal(k, terminal);
    checkPrinted(k, shared.slips);
    checkInvoicesPrinted(k, shared.invoicesPrinted);
    checkRegistrationSlips(k, shared.registrationSlips);
    shared.railway.reconcile(*owner, [&k](const QString& name, bool ok, const QString& detail) { k.check(name, ok, detail); });
    shared.railway.close();
    result.checks.removeDuplicates();
    for (const QString& name : KnownFaults)
        result.leftOut << name;

    interfaces::setCardLibrary(nullptr);
    interfaces::setBankPosLibrary(nullptr);
    setOperatorAsk(askBefore);
    db::setServerClock(nullptr);
    setClock(before);
    return result;
}

bool runDayChild()
{
    const QString order = qEnvironmentVariable(ChildOrderEnv);
    if (order.isEmpty())
        return false;
    const QStringList parts = order.split(u' ');
    auto c = db::Connection::open(S("His_DB"), databaseAt(qEnvironmentVariable(ChildDatabaseEnv)));
    FixedClock at(QDateTime::fromMSecsSinceEpoch(parts.value(1).toLongLong()));
    setClock(&at);
    db::setServerClock(&at);
    session::gParameter = std::make_unique<session::Tparameter>(*c, S("MZSF"));
    setUpStations();
    waitAfterProcedure(parts.value(0), qEnvironmentVariable(ChildReadyEnv));
    chargeVisit(*c, KilledCashier, KillVisit, 3, 0, Pay::Cash);
    std::abort();   // the save went by the procedure without stopping
}

} // namespace his::test
