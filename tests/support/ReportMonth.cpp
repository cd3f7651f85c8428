/*
 * Plays a scripted month of cashier work against a database through the program's own charge,
 * registration, refund, reduction and hand-in code, so that reports can be compared with rows that
 * code wrote. standard fills in the script. build seeds and commits the master data, then runs the
 * events in time order, setting the clock for each and slipping the hand-ins in between. lines
 * reads the fee lines back and sum adds up a selection. The event helpers report through
 * GoogleTest: a failed ASSERT leaves only the helper it stands in, and build goes on.
 */
#include "ReportMonth.h"

#include "PayingDesk.h"
#include "cashier/engine/HandIn.h"
#include "charge/engine/ChargeSave.h"
#include "charge/engine/FeeEntry.h"
#include "platform/core/Ask.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "refunds/engine/FeeReduction.h"
#include "refunds/engine/RefundDesk.h"
#include "session/ChargeParameters.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <set>

namespace his::test {

const char* const ReportMonth::BranchMain = "000001";
const char* const ReportMonth::BranchSouth = "000002";

namespace {

const std::pair<qint64, const char*> MonthDepartments[] = {
    {ReportMonth::DeptInternal, "内科"}, {ReportMonth::DeptSurgery, "外科"}, {ReportMonth::DeptLab, "检验科"},
    {ReportMonth::DeptBranchClinic, "南院门诊"}};

QString nameOfDept(qint64 dept)
{
    // An id outside the table gives an empty name, not an error.
    for (const auto& [id, name] : MonthDepartments)
        if (id == dept)
            return S(name);
    return {};
}

// F12 on a cash bill of the charge's lines, by its cashier at a desk that pays as offered.
void saveCharge(db::Connection& c, const MonthSize& month, const ReportMonth::Charge& ch)
{
    // The logged-in operator is process-wide and cashiers alternate during the month, so it is set
    // again for each charge; the payment sheet is opened with it.
    setUpCashDesk(ch.cashier);
    const qint64 patient = patientOf(ch.visit, month);
    charge::FeeEntry entry(c);
    charge::FeeVisit& v = entry.visit();
    v.PatientId = patient;
    v.RegistrationId = ch.visit;
    v.RegistrationNo = registrationNo(ch.visit);
    v.FeeClassNo = ch.feeClass;
    // Class 1 is the JFLBID under which build opens the deposit accounts.
    if (ch.deposit)
        v.AccountClassId = 1;
    v.current.feeClassNo = QString::number(ch.feeClass);
    v.current.feeClassName = ch.feeClass == ReportMonth::FeeClassSelf ? S("自费") : S("公费");
    v.saved = v.current;
    charge::FeeBill& bill = entry.bill();
    int row = 0;
    for (const auto& [item, qty, execDept] : ch.lines)
        bill.placeLine(row, catalogueLine(item, qty, QString::number(execDept), nameOfDept(execDept)));
    bill.recalcTotals();
    Cashier cashier = Cashier::at(ch.cashier);
    cashier.name = ReportMonth::cashierName(ch.cashier);
    charge::ChargeForm form = chargeForm(patient, v.RegistrationNo, cashier);
    form.accountClassName = ch.deposit ? S("门诊预交金") : S("现金结算");
    // 500000 fen are 5000 yuan, the balance build writes into SF_BRZHXX. The form keeps showing
    // this opening figure, however much earlier charges drew.
    if (ch.deposit)
        form.accountBalance = Money::fromFen(500000);
    form.visitDeptId = ch.orderingDept;
    PayingDesk desk;
    desk.cashier.operatorId = ch.cashier;
    desk.cashier.name = ReportMonth::cashierName(ch.cashier);
    charge::ChargeSave save(entry, form, desk.ask, desk, session::chargeParameters);
    const charge::ChargeOutcome out = save.confirm();
    // A cash charge has to reach the payment sheet exactly once and a deposit charge not at all,
    // so a deposit bill that asks for cash fails here even though it was saved.
    ASSERT_TRUE(out.saved && desk.payments.size() == (ch.deposit ? 0u : 1u))
        << "charge of visit " << ch.visit << ": " << (desk.forms.empty() ? std::string() : desk.forms.front().message.toStdString());
}

// The reduction window's hooks: finance approves; a box is a failure of the month.
class ApprovingFinance : public refunds::ReductionHooks {
public:
    bool cardMatchesPatient(const QString&) override { return true; }
    std::optional<refunds::ReductionApprover> approver() override
    {
        return refunds::ReductionApprover{ReportMonth::Finance, ReportMonth::cashierName(ReportMonth::Finance)};
    }
    void showForm(const QString& caption, const QString& message, const QString&) override
    {
        ADD_FAILURE() << caption.toStdString() << ": " << message.toStdString();
    }
    void showDbError(const QString& caption, const QString&, const QString& error) override
    {
        ADD_FAILURE() << caption.toStdString() << ": " << error.toStdString();
    }
};

void reduce(db::Connection& c, const ReportMonth::Reduction& r)
{
    refunds::FeeReduction window(c, operatorAsk(), {ReportMonth::CashierA, ReportMonth::cashierName(ReportMonth::CashierA), 30, S("kA")});
    ASSERT_TRUE(window.LoadPatientFees({}, registrationNo(r.visit)));
    int row = -1;
    // There is no break, so the last matching row wins when an item stands on the visit twice; -1
    // remains when none matches.
    for (size_t i = 0; i < window.lines().size(); ++i)
        if (window.lines()[i].integer(u"XMBH00") == r.item)
            row = int(i);
    ASSERT_GE(row, 0) << "no open line of item " << r.item;
    refunds::LineReductionEntry entry;
    entry.amount = r.amount;
    entry.approver = {ReportMonth::Finance, ReportMonth::cashierName(ReportMonth::Finance)};
    entry.reason = S("困难减免");
    // Eight digits without separators: 21 November 2026 becomes 20261121.
    entry.approvalDate = r.at.toString(S("yyyyMMdd"));
    ApprovingFinance hooks;
    ASSERT_TRUE(window.runLineReduction({row}, entry, hooks));
}

// The registration desk's save of one registration, by its clerk at the clock's moment.
void registerAtDesk(db::Connection& c, const ReportMonth::Registration& r)
{
    db::SaveScope save(c);
    db::StoredProc p(c, S("SP_SF_BRGHXX"));
    p.set(S("AD_BRID00"), r.patient);
    p.set(S("AS_GHLBMC"), S("普通门诊"));
    p.set(S("AS_FBMC00"), S("自费"));
    p.set(S("AS_XM0000"), patientName(r.patient));
    // A card's deposit is charged together with the fee, and the same sum goes into both amount
    // parameters below.
    const Money total = r.fee + (r.card ? ReportMonth::cardFee() : Money());
    p.set(S("AD_GHF000"), total);
    p.set(S("AD_ZFJE00"), total);
    p.set(S("AD_GHKS00"), r.dept);
    p.set(S("AD_JZYS00"), 3);
    p.set(S("AS_JZYSXM"), S("李医生"));
    p.set(S("AD_GHY000"), r.clerk);
    p.set(S("AS_GHYXM0"), ReportMonth::cashierName(r.clerk));
    p.set(S("AD_CZYKS0"), 30);
    if (r.deposit)
        p.set(S("AS_CZBZ00"), S("0"));
    if (r.card)
        p.set(S("AS_ICKH00"), S(r.card));
    p.execProc();
    // A refusal comes back as text in AS_YHMSG0, and blank means success. On a refusal the ASSERT
    // returns before the commit, so the registration is not committed.
    ASSERT_TRUE(p.str(S("AS_YHMSG0")).trimmed().isEmpty()) << "registration of patient " << r.patient << ": "
                                                           << p.str(S("AS_YHMSG0")).toStdString();
    save.commit();
}

// The refund window's hooks: the card matches, no auditor is asked for, finance approves; a box
// is a failure of the month.
class ApprovingRefund : public refunds::RefundHooks {
public:
    bool cardMatchesPatient() override { return true; }
    bool checkAuditor(QString&) override { return true; }
    std::optional<refunds::RefundApproval> approvalPrompt() override
    {
        return refunds::RefundApproval{S("病人要求退费"), ReportMonth::cashierName(ReportMonth::Finance)};
    }
    void showForm(const QString& caption, const QString& message, const QString&) override
    {
        ADD_FAILURE() << caption.toStdString() << ": " << message.toStdString();
    }
    void payOut(const refunds::PayoutSetup&) override {}
    void printInvoice(const QString&, const QString&, qint64, const std::optional<Money>&) override {}
};

void refundLine(db::Connection& c, const MonthSize& month, const ReportMonth::Refund& r)
{
    setUpCashDesk(r.cashier);
    AgreeingAsk ask;
    refunds::RefundDesk desk(c, ask, session::Operator{r.cashier, ReportMonth::cashierName(r.cashier), 30, S("k%1").arg(r.cashier)});
    const qint64 patient = patientOf(r.visit, month);
    desk.PatientId = patient;
    desk.registrationNo = registrationNo(r.visit);
    desk.patientName = patientName(patient);
    // The fee class is fixed, so a refund in the script has to name a self-paying charge. Visit 13
    // is one, as 13 % 4 is 1 and only multiples of 4 are public.
    desk.feeClassNo = S("1");
    desk.feeClassName = S("自费");
    desk.accountClass = S("0");
    desk.ReadInvoiceBook();
    ASSERT_TRUE(desk.LoadSettledFees(patient));
    const std::vector<db::Row>& pending = desk.pending(refunds::RefundPage::FeeLines);
    int row = -1;
    // The fees were loaded by patient, who may have several visits, so the registration number is
    // compared along with the item.
    for (size_t i = 0; i < pending.size(); ++i)
        if (pending[i].integer(u"XMBH00") == r.item && pending[i].str(u"MZH000").trimmed() == registrationNo(r.visit))
            row = int(i);
    ASSERT_GE(row, 0) << "no settled line of item " << r.item << " on visit " << r.visit;
    // btnOKClick is given no line; the approval made here decides what it refunds.
    ASSERT_TRUE(desk.ApproveRefundLines(refunds::RefundPage::FeeLines, {row}));
    ApprovingRefund hooks;
    // The collected notices are printed on failure, because AgreeingAsk answers them without
    // showing anything.
    ASSERT_EQ(desk.btnOKClick(hooks), refunds::RefundResult::Refunded) << ask.texts.join(u'|').toStdString();
}

} // namespace

// The charge's own time is not applied here: saveCharge does not look at ch.at, so a caller who
// wants that moment sets the clock first.
void ReportMonth::save(db::Connection& c, const Charge& ch) const { saveCharge(c, size, ch); }

QString ReportMonth::cashierName(qint64 cashier)
{
    // An id other than the two cashiers' gets the finance name.
    return cashier == CashierA ? S("王收费") : cashier == CashierB ? S("李收费") : S("赵财务");
}

QString ReportMonth::deptName(qint64 dept) { return nameOfDept(dept); }

std::vector<ReportMonth::AccountingItem> ReportMonth::accountingItems()
{
    // Column order is not code order; code "05" is left out of the order table.
    return {{"01", "西药", "02"}, {"02", "检查", "01"}, {"03", "治疗", "03"}, {"04", "化验", "10"}};
}

QString ReportMonth::accountingCodeOf(qint64 item)
{
    // The codes go round by item number: item 5 has index 0 and code 01, item 7 index 2 and code
    // 03, item 9 index 4 and code 05.
    static const char* const codes[] = {"01", "02", "03", "04", "05"};
    return S(codes[item % 5]);
}

ReportMonth ReportMonth::standard()
{
    ReportMonth m;
    const qint64 depts[] = {DeptInternal, DeptSurgery, DeptBranchClinic};
    const qint64 exec[] = {DeptInternal, DeptLab, DeptSurgery, DeptBranchClinic};
    for (qint64 v = 1; v <= 24; ++v) {
        Charge ch;
        ch.visit = v;
        // Two charges a day from the 1st on; every fifth at the day's last second, the first at its first.
        const int day = int((v - 1) / 2) + 1;
        // The remaining visits spread over the hours 8 to 16: visit 13 gets hour 8 + 4 and minute
        // 91 % 60, so 12:31 on the 7th.
        const QTime t = v % 5 == 0 ? QTime(23, 59, 59) : v == 1 ? QTime(0, 0, 0) : QTime(8 + int(v % 9), int(v * 7 % 60), 0);
        ch.at = QDateTime(QDate(2026, 11, day), t);
        // Cashier, ordering department and number of lines all follow v % 3, so in this loop
        // cashier B has only one-line bills ordered by DeptInternal.
        ch.cashier = v % 3 == 0 ? CashierB : CashierA;
        ch.orderingDept = depts[v % 3];
        ch.feeClass = v % 4 == 0 ? FeeClassPublic : FeeClassSelf;
        // Visits 2, 8, 14 and 20 pay from the deposit account. None is a multiple of 3, so all
        // four are cashier A's.
        ch.deposit = v % 6 == 2;
        const int n = int(v % 3) + 1;
        // Items depend on the catalogue size. Visit 13 has two lines, 65 % items + 1 and 72 %
        // items + 1, and one of them has to be item 18, which the refund below names; changing the
        // formula or the size means choosing that item anew.
        for (int j = 0; j < n; ++j)
            ch.lines.emplace_back((v * 5 + j * 7) % m.size.items + 1, j % 2 + 1, exec[(v + j) % 4]);
        m.charges.push_back(ch);
    }
    // Each cashier hands in twice (the 5th and the 10th, end of day); finance confirms all but
    // cashier B's second sheet. Cashier A's second hand-in settles the open account bills first.
    // A deposit charge after the last settling hand-in, left unsettled and reduced the next day.
    Charge late;
    late.visit = 25;
    late.at = QDateTime(QDate(2026, 11, 20), QTime(10, 15, 0));
    late.cashier = CashierA;
    late.orderingDept = DeptSurgery;
    late.feeClass = FeeClassSelf;
    late.deposit = true;
    late.lines = {{7, 2, DeptSurgery}, {9, 1, DeptLab}};
    m.charges.push_back(late);
    // Takes 3.50 yuan off item 7, which has to be among the lines of the late charge above, since
    // reduce looks it up by number.
    m.reductions = {{25, QDateTime(QDate(2026, 11, 21), QTime(9, 0, 0)), 7, Money::fromFen(350)}};
    // Cashier A refunds a line of visit 13's cash charge (the 7th) a week later.
    m.refunds = {{13, QDateTime(QDate(2026, 11, 14), QTime(10, 30, 0)), CashierA, 18}};
    // Registrations by both cashiers at the desk: cash, from the deposit account (at a day's last
    // second), and two with a card given out, whose deposit is billed with the fee.
    m.registrations = {{3, QDateTime(QDate(2026, 11, 2), QTime(8, 30, 0)), CashierA, DeptInternal, Money::fromFen(500)},
                       {8, QDateTime(QDate(2026, 11, 6), QTime(9, 10, 0)), CashierB, DeptSurgery, Money::fromFen(500), false, "RC0001"},
                       {2, QDateTime(QDate(2026, 11, 8), QTime(23, 59, 59)), CashierA, DeptBranchClinic, Money::fromFen(1500), true},
                       {12, QDateTime(QDate(2026, 11, 12), QTime(10, 0, 0)), CashierB, DeptInternal, Money::fromFen(1500), false,
                        "RC0002"}};
    // Keep these in order of cut-off: build walks the list forward once and does not sort it.
    m.handIns = {{CashierA, QDateTime(QDate(2026, 11, 5), QTime(23, 59, 59)), true},
                 {CashierB, QDateTime(QDate(2026, 11, 5), QTime(23, 59, 59)), true},
                 {CashierA, QDateTime(QDate(2026, 11, 10), QTime(23, 59, 59)), true, true},
                 {CashierB, QDateTime(QDate(2026, 11, 10), QTime(23, 59, 59)), false}};
    return m;
}

void ReportMonth::build(db::Connection& c, FixedClock& clock)
{
    // This seeds an empty database and comes first, because the statements below update patients
    // and departments that must already exist.
    generateMonth(c, size);
    {
        // The master data form one save, committed before the first event, as the events open
        // saves of their own.
        db::SaveScope save(c);
        c.exec(S("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00) VALUES (:a, '第一人民医院', '本院'), (:b, '第一人民医院南院', '南院')"),
               {{S("a"), S(BranchMain)}, {S("b"), S(BranchSouth)}});
        // Ids from 200 up belong to the southern branch. PXXH00 is 300 minus the id, so department
        // order runs against id order, and a report sorting by the wrong one shows it.
        for (const auto& [id, name] : MonthDepartments)
            c.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, FLAG00, BMXZ00, YYID00, PXXH00) VALUES (:id, :mc, '1', :xz, :yy, :px)"),
                   {{S("id"), id}, {S("mc"), S(name)}, {S("xz"), id == DeptLab ? S("3") : S("1")},
                    {S("yy"), S(id >= 200 ? BranchSouth : BranchMain)}, {S("px"), 300 - id}});
        // These two departments are updated rather than inserted; 30 is the one the cashiers work
        // in.
        c.exec(S("UPDATE BM_BMBM00 SET YYID00 = :yy WHERE BMBH00 IN (30, 41)"), {{S("yy"), S(BranchMain)}});
        c.exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (2, '公费')"));
        // The deposit accounts of the patients whose charges go to their account.
        std::set<qint64> accounts;
        // The set gives a patient one account row even when several of his charges or
        // registrations use the account.
        for (const Charge& ch : charges)
            if (ch.deposit)
                accounts.insert(patientOf(ch.visit, size));
        for (const Registration& r : registrations)
            if (r.deposit)
                accounts.insert(r.patient);
        for (const qint64 patient : accounts)
            c.exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE) VALUES (:id, 1, 5000, 5000, 0, 0)"),
                   {{S("id"), patient}});
        c.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB) VALUES ('10', 1, '普通病人', '10'), "
                 "('20', 2, '公费病人', '20')"));
        // The reduction and refund windows find a patient through his insurance class.
        std::set<qint64> classed;
        for (const Reduction& r : reductions)
            classed.insert(patientOf(r.visit, size));
        for (const Refund& r : refunds)
            classed.insert(patientOf(r.visit, size));
        for (const qint64 patient : classed)
            c.exec(S("UPDATE BM_BRXXB0 SET YBLB00 = '10', FBBH00 = 1 WHERE BRID00 = :id"), {{S("id"), patient}});

        // An item goes into the master table and, with its column number, into BM_PARAMS: code 02
        // has column 01 and so stands ahead of code 01 with column 02.
        for (const AccountingItem& a : accountingItems()) {
            c.exec(S("INSERT INTO BM_YYHSXM (BH0000, HXXMMC, HSXMID, HSXMMC) VALUES (:bh, :mc, :id, :mc)"),
                   {{S("bh"), S(a.code)}, {S("mc"), S(a.name)}, {S("id"), S(a.code).toLongLong()}});
            c.exec(S("INSERT INTO BM_PARAMS (ID0000, BH0000, XMMC00, XGBH00, XLH000) VALUES (:id, :bh, :mc, :bh, :xl)"),
                   {{S("id"), S(a.code).toLongLong()}, {S("bh"), S(a.code)}, {S("mc"), S(a.name)}, {S("xl"), S(a.column)}});
        }
        // Code 05 gets no BM_PARAMS row, yet items are mapped to it, among them item 9 of the late
        // charge. The month therefore holds money under a code that has no column.
        c.exec(S("INSERT INTO BM_YYHSXM (BH0000, HXXMMC, HSXMID, HSXMMC) VALUES ('05', '其它收入', 5, '其它收入')"));
        // The card deposit and the registration fee, billed under 其他费 and 治疗费.
        for (const auto& [item, name, invoice] : {std::tuple{CardFeeItem, "诊疗卡押金", 8}, {RegistrationFeeItem, "挂号费", 5}})
            c.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000, PYSM00, BH0000) VALUES (:id, :mc, :je, :fp, '次', "
                     ":py, :bh)"),
                   {{S("id"), item}, {S("mc"), S(name)}, {S("je"), itemPrice(item)}, {S("fp"), invoice}, {S("py"), S("XM%1").arg(item)},
                    {S("bh"), QString::number(1000000 + item).mid(1)}});
        c.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('IC_SFDM', :v, '999')"), {{S("v"), QString::number(CardFeeItem)}});
        c.exec(S("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00) VALUES (1, '普通门诊')"));
        c.exec(S("INSERT INTO BM_GHFXM0 (GHFID0, LBBH00, ZLXMID, SFYY00) VALUES (1, 1, :id, 'N')"), {{S("id"), RegistrationFeeItem}});
        // A card handed out at registration needs its row before registerAtDesk passes the number
        // on.
        for (const Registration& r : registrations)
            if (r.card)
                c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ZT0000, ICKJE0) VALUES (:kh, '0', :je)"), {{S("kh"), S(r.card)}, {S("je"), cardFee()}});
        // The loop runs to RegistrationFeeItem instead of the catalogue's end, so the registration
        // fee has an accounting code too. Without a mapping, lines would return an empty code for
        // it.
        for (qint64 item = 1; item <= RegistrationFeeItem; ++item)
            c.exec(S("INSERT INTO BM_YYHSXMMX (SFXMID, BH0000) VALUES (:id, :bh)"), {{S("id"), item}, {S("bh"), accountingCodeOf(item)}});
        for (const qint64 who : {CashierA, CashierB, Finance})
            c.exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, BMBH00, YGXZ00) VALUES (:id, :xm, :xkh, 30, :xz)"),
                   {{S("id"), who}, {S("xm"), cashierName(who)}, {S("xkh"), S("k%1").arg(who)}, {S("xz"), who == Finance ? S("2") : S("1")}});
        for (const auto& [code, name] : {std::pair{"1", "门诊发票"}, {"2", "预交金退款单"}, {"5", "缴款单"}, {"7", "预交金收据"}})
            c.exec(S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00) VALUES (:bh, :mc)"), {{S("bh"), S(code)}, {S("mc"), S(name)}});
        // The right to confirm hand-ins is given through a group: module 4JKQR0 goes to CW and
        // Finance is made a member. confirmSheet is later called in that name.
        c.exec(S("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, BZ0000) VALUES ('4', '4JKQR0', '缴款确认', '1')"));
        c.exec(S("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', 'CW', '4JKQR0')"));
        c.exec(S("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (:id, 'CW')"), {{S("id"), Finance}});
        save.commit();
    }
    // The two books do not overlap, so an invoice number alone tells which cashier issued it.
    addInvoiceBook(c, 9101, CashierA, 1, 999);
    addInvoiceBook(c, 9102, CashierB, 1001, 1999);

    // Charges and hand-ins in time order.
    size_t h = 0;
    // Runs the hand-ins whose cut-off lies strictly before t; h outlives the call, so the next one
    // continues where this stopped. Because the comparison is strict, a charge made at the cut-off
    // second still comes before the hand-in: visit 10 is charged at 23:59:59 on the 5th, the very
    // moment of the first two cut-offs.
    const auto handInsUpTo = [&](const QDateTime& t) {
        for (; h < handIns.size() && handIns[h].cutOff < t; ++h) {
            const HandIn& in = handIns[h];
            // The sheet is made ten minutes after the cut-off, for 23:59:59 at 00:09:59 of the
            // next day, so the day of making and the day covered differ. The cut-off itself is
            // passed on separately.
            clock.set(in.cutOff.addSecs(600));
            const cashier::Registered r =
                cashier::commitHandIn(c, cashier::HandInSettings{}, Finance, cashierName(Finance), cashier::cashierById(c, in.cashier),
                                      in.cutOff.date(), in.cutOff.time().toString(S("HH:mm:ss")), S("J%1").arg(h + 1), in.settleFirst);
            ASSERT_TRUE(r.ok()) << r.message.toStdString() << " " << r.detail.toStdString();
            // Sheet numbers are kept in the order of handIns, whether confirmed or not, so the two
            // lists can be matched by index.
            sheets.push_back(r.sheet.toLongLong());
            if (in.confirmed) {
                const cashier::Confirmed ok = cashier::confirmSheet(c, r.sheet.toLongLong(), Finance, cashierName(Finance), false);
                ASSERT_TRUE(ok.ok()) << ok.message.toStdString();
            }
        }
    };
    // Charges, registrations and reductions in time order (a charge before a registration of
    // the same moment).
    std::vector<std::pair<QDateTime, std::function<void()>>> events;
    // The lambdas refer to elements of the member vectors, so those vectors must not change until
    // the loop below has run.
    for (const Charge& ch : charges)
        events.emplace_back(ch.at, [&c, this, &ch] { saveCharge(c, size, ch); });
    for (const Registration& r : registrations)
        events.emplace_back(r.at, [&c, &r] { registerAtDesk(c, r); });
    for (const Refund& r : refunds)
        events.emplace_back(r.at, [&c, this, &r] { refundLine(c, size, r); });
    for (const Reduction& r : reductions)
        events.emplace_back(r.at, [&c, &r] { reduce(c, r); });
    // The script is not in time order: visit 5 is charged at 23:59:59 on the 3rd and visit 6 at
    // 14:42 that day. The stable sort leaves events of the same moment as they were added:
    // charges, registrations, refunds, reductions.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, save] : events) {
        // Hand-ins that are due move the clock themselves, so the event's own time is set after
        // them.
        handInsUpTo(at);
        clock.set(at);
        save();
    }
    // Makes the hand-ins that no later event has triggered, up to the end of December.
    handInsUpTo(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
    // The clock stays at the morning after the month, whatever the last hand-in or event set.
    clock.set(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
}

std::vector<ReportMonth::Line> ReportMonth::lines(db::Connection& c)
{
    std::vector<Line> out;
    // The left joins keep a line whose item lacks a catalogue, invoice or accounting entry, with
    // those codes empty. A second BM_YYHSXMMX row for an item would return its lines twice; build
    // writes one for each. Ordering by MXID00 makes the result repeatable.
    for (const db::Row& r : c.query(S("SELECT m.DJH000, m.XMBH00, m.XMMC00, m.KDKS00, m.ZXKS00, m.CZRQ00, m.CZSJ00, m.HJJE00, m.ZFJE00, "
                                      "m.JZJE00, m.GFJE00, m.JMJE00, m.XMSL00, b.BRFB00, b.JFLBID, b.CZYXM0, b.BRID00, b.JZDH00, f.BH0000 AS FPBH, "
                                      "f.XMMC00 AS FPMC, h.BH0000 AS HSBH FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
                                      "LEFT JOIN BM_YYSFXM i ON i.SFXMID = m.XMBH00 LEFT JOIN BM_FPXM00 f ON f.FPXMID = i.MZFPID "
                                      "LEFT JOIN BM_YYHSXMMX h ON h.SFXMID = m.XMBH00 ORDER BY m.MXID00"))) {
        Line l;
        l.bill = r.integer(u"DJH000");
        l.item = r.integer(u"XMBH00");
        l.itemName = r.str(u"XMMC00").trimmed();
        l.orderingDept = r.integer(u"KDKS00");
        l.execDept = r.integer(u"ZXKS00");
        l.date = r.str(u"CZRQ00");
        l.time = r.str(u"CZSJ00");
        l.total = r.money(u"HJJE00");
        l.selfPaid = r.money(u"ZFJE00");
        // Two columns are joined into one figure, so a test that needs JZJE00 or GFJE00 alone
        // cannot get it from a Line.
        l.charged = r.money(u"JZJE00") + r.money(u"GFJE00");
        l.reduced = r.money(u"JMJE00");
        // Read through the money accessor like the amounts, so sum can add quantities too.
        l.quantity = r.money(u"XMSL00");
        l.feeClass = r.integer(u"BRFB00");
        l.accountClass = r.integer(u"JFLBID");
        l.patient = r.integer(u"BRID00");
        l.settlement = r.integer(u"JZDH00");
        l.cashierName = r.str(u"CZYXM0").trimmed();
        l.invoiceCode = r.str(u"FPBH").trimmed();
        l.invoiceName = r.str(u"FPMC").trimmed();
        l.accountingCode = r.str(u"HSBH").trimmed();
        out.push_back(l);
    }
    return out;
}

// The lines are filtered and added in memory, which gives a test an expected total that does not
// depend on a report's own query. When no line passes keep, the result is a default Money.
Money ReportMonth::sum(const std::vector<Line>& lines, const std::function<bool(const Line&)>& keep,
                       const std::function<Money(const Line&)>& value)
{
    Money s;
    for (const Line& l : lines)
        if (keep(l))
            s += value(l);
    return s;
}

} // namespace his::test
