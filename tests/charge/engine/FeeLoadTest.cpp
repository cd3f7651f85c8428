/*
 * Runs FeeEntry on seeded visits and compares what it decides with tables of expected values.
 * Where a visit is needed, an entry gets its options and patient first, then load reads the visit,
 * and calls such as loadView or openAccount give the results to compare, some of which also change
 * the visit and its balances. The grid tests skip the load and fill a bare bill by hand, and some
 * rules are static functions that need no entry.
 */
#include "charge/engine/FeeEntry.h"
#include "charge/rows/VisitRows.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace his;
using namespace his::charge;
using namespace his::test;

// What the fee window decides once a visit is loaded: the controls, the caption, the special
// disease and maternity, the account the visit opens on, and the grid's Enter walk.
namespace {

class FeeLoad : public EngineDbTest {
protected:
    // The base class goes first because seeding needs its connection; the commit ends the save
    // before a test starts its own work.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        seedVisitRows(db());
        save.commit();
    }
    // The entry was built on the fixture's connection, so it is released before the base class
    // takes that down.
    void TearDown() override
    {
        entry.reset();
        EngineDbTest::TearDown();
    }
    // The entry as the opener leaves it, loaded with the opener's account class.
    FeeEntry& load(qint64 patientId, qint64 accountClass = 0, const FeeEntryOptions& options = {})
    {
        // Replaces the previous entry, so a reference returned by an earlier load() is invalid
        // from here on. Tests that need two visits finish with the first before loading the
        // second.
        entry = std::make_unique<FeeEntry>(db());
        // Options go in before the load, so that load already works under the case's settings.
        entry->options = options;
        FeeVisit& v = entry->visit();
        v.PatientId = patientId;
        v.RegistrationId = registrationOf(patientId);
        // The name is read from the patient's row and put on the visit by hand, as the captions
        // tested below contain it.
        v.PatientName = db().queryValue(QStringLiteral("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = :id"),
                                        {{QStringLiteral("id"), patientId}})
                            .toString();
        entry->load(accountClass);
        return *entry;
    }

    std::unique_ptr<FeeEntry> entry;
};

} // namespace

// Each case pairs a patient with site options and class names and compares the whole LoadView, so
// a rule that switches on a control for the wrong class shows up as well.
TEST_F(FeeLoad, TheLoadedVisitDecidesTheControlsOfTheWindow)
{
    struct Case {
        const char* what;
        qint64 patient;
        bool sequence, lettered, itemQuery, showPartial;
        const char* insName;
        const char* feeClassName;
        bool ceilingPanel;
        double defaultRatio;
        bool itemButton, hardship;
        // Three states: an empty value means that the view says nothing about the box, which is
        // not the same as false, hidden or unticked.
        std::optional<bool> partialVisible, partialChecked;
        bool serial;
    };
    const Case cases[] = {
        {"cash: no ceiling for fee class 1", CashPatient, true, false, true, false, "自费", "自费", false, 0, false, false, {}, {}, false},
        {"public: the ceiling with its ratio", PublicPatient, true, false, false, false, "公费医疗", "公费", true, 0.2, false, false, {}, {}, false},
        {"contract: ratio 0.5", ContractPatient, true, false, false, false, "特约", "特约", true, 0.5, false, false, {}, {}, false},
        {"contract without the sequence", ContractPatient, false, false, false, false, "特约", "特约", false, 0, false, false, {}, {}, false},
        {"insured with his own card: the box as the parameter says", InsuredPatient, true, false, true, false, "医保", "医保", false, 0, true, false, false, {}, false},
        {"insured, box for everyone", InsuredPatient, false, false, false, true, "医保", "医保", false, 0, false, false, true, {}, false},
        {"class C without his own card: shown and ticked", PartialPatient, false, false, false, false, "医保", "医保", false, 0, false, false, true, true, false},
        {"hardship on a lettered site", PublicPatient, false, true, false, false, "(T)特困", "特困", false, 0, false, true, {}, {}, false},
        {"hardship elsewhere", PublicPatient, false, false, false, false, "(T)特困", "特困", false, 0, false, false, {}, {}, false},
        {"city public medical on a lettered site", PublicPatient, false, true, false, false, "公医", "市公医", false, 0, false, false, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FeeEntryOptions o;
        o.visitSequence = c.sequence;
        o.letteredSite = c.lettered;
        o.itemQueryInterface = c.itemQuery;
        o.showPartialInsurance = c.showPartial;
        // Kept off, so the tick in the class C case comes from the patient's class and not from
        // this option.
        o.partialCaseNotSent = false;
        // Built by hand instead of through load(), because the class names must be on the visit
        // before it is loaded. This lets PublicPatient serve for the public, hardship and city
        // public medical cases.
        entry = std::make_unique<FeeEntry>(db());
        entry->options = o;
        entry->visit().PatientId = c.patient;
        entry->visit().current.insName = QString::fromUtf8(c.insName);
        entry->visit().current.feeClassName = QString::fromUtf8(c.feeClassName);
        entry->load(0);
        const LoadView v = entry->loadView();
        EXPECT_EQ(v.ceilingPanel, c.ceilingPanel);
        EXPECT_DOUBLE_EQ(v.defaultSelfPayRatio, c.defaultRatio);
        EXPECT_EQ(v.itemQueryButton, c.itemButton);
        EXPECT_EQ(v.hardshipButton, c.hardship);
        EXPECT_EQ(v.partialBoxVisible, c.partialVisible);
        EXPECT_EQ(v.partialBoxChecked, c.partialChecked);
        EXPECT_EQ(v.publicMedicalSerial, c.serial);
        EXPECT_FALSE(v.insClassLookup);
    }
    // A partial case not of class C takes SF_SFXNHBFSYBBDG: "N" ticks the box.
    db::SaveScope save(db());
    // Class 'A' in place of 'C' takes away the rule that ticks the box regardless of the option,
    // which leaves the option to decide.
    save.exec(QStringLiteral("UPDATE BM_BRXXB0 SET YBBRLB = 'A' WHERE BRID00 = :id"), {{QStringLiteral("id"), qint64(PartialPatient)}});
    save.commit();
    for (const bool notSent : {true, false}) {
        FeeEntryOptions o;
        o.partialCaseNotSent = notSent;
        // For false the view must state false; an empty optional would not compare equal.
        EXPECT_EQ(load(PartialPatient, 0, o).loadView().partialBoxChecked, notSent);
    }
}

// Two wordings are covered: the plain one with the account balance and, on a lettered site, the
// one with the insured patient's self-paid amount of the year.
TEST_F(FeeLoad, TheCaptionNamesThePatientOrTheInsuredPatientsSelfPaidYear)
{
    FeeEntry& cash = load(InsuredPatient);
    // The balance text is trimmed before use. The blank after 12.50 belongs to the fixed wording,
    // as the caption for "0" at the end of the test has it too.
    EXPECT_EQ(cash.chargeCaption(QStringLiteral(" 12.50 ")),
              QStringLiteral("门诊病人费用登记 -- [医保账户余额:12.50 、姓名:李秀英、类别:在职、单位:广州市第一机械厂]"));
    EXPECT_TRUE(cash.PtResultText.isEmpty());

    FeeEntryOptions lettered;
    lettered.letteredSite = true;
    FeeEntry& insured = load(InsuredPatient, 0, lettered);
    EXPECT_EQ(insured.chargeCaption(QString()), QStringLiteral("费用登记 -- [普通医保本年自付:0.00元 、姓名:李秀英、类别:医保]"));
    // Building this caption also stores its text on the entry. That copy is what the next call
    // falls back on for patient 999999.
    EXPECT_EQ(insured.PtResultText, QStringLiteral("普通医保本年自付:0.00元"));
    // A patient the function does not know keeps the text read last.
    insured.visit().PatientId = 999999;
    EXPECT_EQ(insured.chargeCaption(QString()), QStringLiteral("费用登记 -- [普通医保本年自付:0.00元 、姓名:李秀英、类别:医保]"));
    // Other fee classes keep the plain caption on a lettered site.
    EXPECT_EQ(load(ContractPatient, 0, lettered).chargeCaption(QStringLiteral("0")),
              QStringLiteral("门诊病人费用登记 -- [医保账户余额:0 、姓名:孙丽、单位:华南电力公司]"));
}

// diseaseOutcome is static and gets its inputs as arguments, so these cases need neither a loaded
// visit nor seeded rows.
TEST_F(FeeLoad, SpecialDiseaseAndMaternityDecideTheBoxesAndTheImportTypes)
{
    struct Case {
        const char* what;
        bool feeClass3, walkIn;
        VisitDisease disease;
        const char* interfaceKind;
        const char* settleType;
        bool applies, maternityDisease;
        bool cleared, shown, checked, appliesOut, sy;
        // The import rounds in their order: settlement type "5" gives {2, 5}, no counted disease
        // gives {0}, and a walk-in gives an empty list.
        std::vector<int> types;
        bool byDisease;
    };
    const VisitDisease none;
    const VisitDisease chosen{true, 1, QStringLiteral("M00301")};
    const Case cases[] = {
        {"fee class 1: no box", false, false, chosen, "SY", "2", true, true, false, false, false, false, false, {2}, true},
        {"SY interface: shown and ticked", true, false, none, "SY", "", false, false, false, true, true, false, true, {0}, false},
        {"maternity applies, disease listed", true, false, chosen, "", "2", true, true, true, true, true, true, true, {2}, true},
        {"maternity applies, disease not listed", true, false, chosen, "", "3", true, false, true, true, false, true, true, {3}, true},
        {"maternity off", true, false, none, "", "", false, true, false, false, false, false, false, {0}, false},
        {"settlement type 5: type 2 first", true, false, chosen, "", "5", false, false, true, false, false, false, false, {2, 5}, true},
        {"chosen but none counted", true, false, {true, 0, QString()}, "", "", false, false, false, false, false, false, false, {0}, false},
        {"a walk-in imports nothing", true, true, chosen, "SY", "2", false, false, true, true, true, false, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int asked = 0;
        // The two rules are passed as functions. This lets the test count how often the maternity
        // parameter is read and check that the disease rule receives the chosen disease's code.
        const DiseaseOutcome d = FeeEntry::diseaseOutcome(
            c.feeClass3, c.walkIn, c.disease, QString::fromLatin1(c.interfaceKind), QString::fromLatin1(c.settleType),
            [&] { ++asked; return c.applies; },
            [&](const QString& code) { EXPECT_EQ(code, c.disease.code); return c.maternityDisease; });
        EXPECT_EQ(d.partialBoxCleared, c.cleared);
        EXPECT_EQ(d.maternityShown, c.shown);
        EXPECT_EQ(d.maternityChecked, c.checked);
        EXPECT_EQ(d.maternityApplies, c.appliesOut);
        EXPECT_EQ(d.maternityInterface, c.sy);
        EXPECT_EQ(d.importTypes, c.types);
        EXPECT_EQ(d.byDisease, c.byDisease);
        // The maternity parameter is read only for fee class 3 off the SY interface.
        EXPECT_EQ(asked, c.feeClass3 && QByteArray(c.interfaceKind) != "SY" ? 1 : 0);
    }
    // A settlement type that is no whole number stops the load.
    EXPECT_THROW(FeeEntry::diseaseOutcome(true, false, chosen, QString(), QStringLiteral("x"), [] { return false; },
                                          [](const QString&) { return false; }),
                 std::exception);
}

// Loads the visit with the opener's class and then opens the account on it, comparing the names to
// show, the amounts, and the class the visit is left with.
TEST_F(FeeLoad, AnAccountVisitOpensOnTheOpenersAccountOrOnCash)
{
    struct Case {
        const char* what;
        qint64 patient, accountClass;
        bool byOpener, cashOnly, keepsList, regFeesAsCash;
        // Empty stands for no value: the checks turn a missing result into an empty string, so the
        // two are not told apart here.
        const char* cashClass;  // empty: none
        const char* shownClass; // empty: none
        const char* balance;
        const char* arrears;
        bool cardHolderCash;
        qint64 classAfter;
    };
    const Case cases[] = {
        {"contract account", ContractPatient, 4, true, false, false, false, "", "合同单位记账", "500.00", "100.00", false, 4},
        {"deposit of an insured patient", InsuredPatient, 1, true, false, false, false, "", "门诊预交金", "500.00", "0.00", false, 1},
        {"insured patients charge to no account", InsuredPatient, 1, true, true, false, false, "现金结算", "门诊预交金", "500.00", "0.00", false, 0},
        {"the list stays for insured patients", InsuredPatient, 1, true, false, true, false, "", "", "500.00", "0.00", false, 1},
        {"own card with registration fees in cash", InsuredPatient, 1, true, false, false, true, "", "门诊预交金", "500.00", "0.00", true, 0},
        {"class C is no card holder", PartialPatient, 1, true, false, false, true, "", "", "0.00", "0.00", false, 1},
        {"not by the opener: the proxy class (none)", ContractPatient, 4, false, false, false, false, "", "", "0.00", "0.00", false, 4},
        {"a cash-only rule leaves the uninsured alone", ContractPatient, 4, true, true, true, true, "", "合同单位记账", "500.00", "100.00", false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FeeEntryOptions o;
        o.insuredCashOnly = c.cashOnly;
        o.insuredKeepsClassList = c.keepsList;
        o.regFeesAsCash = c.regFeesAsCash;
        FeeEntry& e = load(c.patient, c.accountClass, o);
        const OpeningAccount a = e.openAccount(c.accountClass, c.byOpener);
        EXPECT_EQ(a.cashClass.value_or(QString()), QString::fromUtf8(c.cashClass));
        EXPECT_EQ(a.shownClass.value_or(QString()), QString::fromUtf8(c.shownClass));
        EXPECT_EQ(a.account.balance.toString(2), QString::fromLatin1(c.balance));
        EXPECT_EQ(a.account.allowedArrears.toString(2), QString::fromLatin1(c.arrears));
        EXPECT_EQ(a.cardHolderCash, c.cardHolderCash);
        // Two cases turn 1 into 0: insured patients limited to cash, and a patient with his own
        // card while registration fees are in cash. The contract patient keeps 4 even with both
        // options set.
        EXPECT_EQ(e.visit().AccountClassId, c.classAfter);
    }
}

// Groups five small rules, each tried with its condition met and then with a condition taken away.
TEST_F(FeeLoad, CheckupDiseaseRegistrationLinesWalletReminderAndDepositFollowTheParameters)
{
    FeeEntryOptions cash;
    cash.regFeesAsCash = true;
    // A checkup disease turns a partial case not sent to the insurer to cash; nobody else.
    EXPECT_TRUE(load(PartialPatient, 1, cash).checkupTurnsToCash(QStringLiteral("M00301"), false));
    // From here each call departs from the accepted one in one point: the second argument, an
    // empty disease code, another patient, and the options left at their defaults.
    EXPECT_FALSE(entry->checkupTurnsToCash(QStringLiteral("M00301"), true));
    EXPECT_FALSE(entry->checkupTurnsToCash(QString(), false));
    EXPECT_FALSE(load(InsuredPatient, 1, cash).checkupTurnsToCash(QStringLiteral("M00301"), false));
    EXPECT_FALSE(load(PartialPatient, 1).checkupTurnsToCash(QStringLiteral("M00301"), false));

    // The registration's account lines: a cash bill of fee class 3, once.
    FeeEntry& insured = load(InsuredPatient, 1, cash);
    // Not due yet, since the visit was loaded with account class 1; setting it to 0 below makes
    // the bill a cash bill.
    EXPECT_FALSE(insured.registrationLinesDue());
    insured.visit().AccountClassId = 0;
    EXPECT_TRUE(insured.registrationLinesDue());
    // Marks the lines as added, so the same visit must not get them a second time.
    insured.visit().RegLinesAdded = 1;
    EXPECT_FALSE(insured.registrationLinesDue());
    EXPECT_FALSE(load(ContractPatient, 0, cash).registrationLinesDue());
    // The same patient in cash but with the option at its default: the fee class and the cash bill
    // alone are not enough.
    EXPECT_FALSE(load(InsuredPatient, 0).registrationLinesDue());

    // The wallet flag is read only while the wallet is in use.
    FeeEntryOptions wallet;
    wallet.useEWallet = true;
    // The insured patient's flag is "1", as the next line shows, yet "0" is returned as long as
    // the wallet option is off.
    EXPECT_EQ(load(InsuredPatient).walletCardFlag(), QStringLiteral("0"));
    EXPECT_EQ(load(InsuredPatient, 0, wallet).walletCardFlag(), QStringLiteral("1"));
    EXPECT_EQ(load(CashPatient, 0, wallet).walletCardFlag(), QStringLiteral("0"));

    // The ceiling reminder for the listed fee classes.
    struct Reminder {
        // Entries are compared as whole numbers: fee class 4 is found in "2,4" but not in "2,14".
        // The cash patient gets no text although his class 1 is listed.
        const char* list;
        qint64 patient;
        const char* text;
    };
    const Reminder reminders[] = {{"2,4", ContractPatient, "该病人费别为特约,请记得输入记账上限200元"},
                                  {"2,14", ContractPatient, ""},
                                  {"", ContractPatient, ""},
                                  {"1,2,3", CashPatient, ""}};
    for (const Reminder& r : reminders) {
        SCOPED_TRACE(r.list);
        FeeEntryOptions o;
        o.ceilingFeeClasses = QString::fromLatin1(r.list);
        EXPECT_EQ(load(r.patient, 4, o).ceilingReminder().value_or(QString()), QString::fromUtf8(r.text));
    }

    // A cash visit shows the deposit only when asked, and only when there is one.
    FeeEntryOptions deposit;
    deposit.cashShowsDeposit = true;
    EXPECT_EQ(load(CashPatient, 0, deposit).cashVisitDeposit(), Money::fromYuan(80));
    EXPECT_FALSE(load(CashPatient).cashVisitDeposit());
    // Without a deposit the result is empty, so a caller can tell "nothing to show" from an amount
    // of zero.
    EXPECT_FALSE(load(PublicPatient, 0, deposit).cashVisitDeposit());
}

namespace {

// A bill of `filled` lines with items (the first at price 0) and an empty last one.
void fillBill(FeeBill& b, int filled)
{
    // A bill starts with one empty line. Each turn fills the last line and appends another, so
    // filled = 2 leaves 3 lines with the empty one at index 2.
    for (int i = 0; i < filled; ++i) {
        // Fetched anew in each turn, because appending a line may move the lines and leave an old
        // reference dangling.
        FeeLine& l = b.line(b.lineCount() - 1);
        l.name = QStringLiteral("血常规");
        l.price = i == 0 ? Money() : Money::fromYuan(18);
        l.quantity = Fixed4::whole(1);
        l.execDeptName = i == 1 ? QStringLiteral("检验科") : QString();
        l.doctorName = i == 1 ? QStringLiteral("陈立") : QString();
        b.appendLine();
    }
}

} // namespace

// Each case makes one step from a given cell. Where it leads depends on what that line holds: an
// empty name or doctor keeps the cursor in place, a filled doctor moves on to the next line.
TEST_F(FeeLoad, TheEnterKeyWalksThroughTheCellsAndOpensANewLine)
{
    using C = FeeColumns;
    struct Case {
        const char* what;
        bool ratioKeyed, toDept;
        int row, column;
        int toRow, toColumn;
        int lines; // after the step
    };
    // Line 0 has price 0, line 1 a department, line 2 is empty.
    const Case cases[] = {
        {"name of a zero price: the price", false, false, 0, C::Name, 0, C::Price, 3},
        {"name of a priced item: the quantity", false, false, 1, C::Name, 1, C::Quantity, 3},
        {"name of an empty line stays", false, false, 2, C::Name, 2, C::Name, 3},
        {"quantity: the self-paid cell", false, false, 1, C::Quantity, 1, C::SelfPaid, 3},
        {"quantity on the two sites: the department", false, true, 1, C::Quantity, 1, C::Dept, 3},
        {"price: the next cell", false, false, 0, C::Price, 0, C::Quantity, 3},
        {"self-paid with text: the department", false, false, 1, C::SelfPaid, 1, C::Dept, 3},
        {"department with text: the doctor", false, false, 1, C::Dept, 1, C::Doctor, 3},
        {"doctor filled, past the limit: the next line", false, false, 1, C::Doctor, 2, C::Name, 3},
        {"doctor empty, past the limit: stays", false, false, 0, C::Doctor, 0, C::Doctor, 3},
        {"ratios keyed: the doctor walks to the ratio", true, false, 1, C::Doctor, 1, C::Ratio, 3},
        {"ratios keyed: the ratio is the last", true, false, 1, C::Ratio, 1, C::Ratio, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        entry = std::make_unique<FeeEntry>(db());
        entry->options.ratioColumnsKeyed = c.ratioKeyed;
        entry->options.quantityWalksToDept = c.toDept;
        fillBill(entry->bill(), 2);
        const GridStep step = entry->enterStep(c.row, c.column);
        EXPECT_FALSE(step.refusal);
        EXPECT_EQ(step.row, c.toRow);
        EXPECT_EQ(step.column, c.toColumn);
        EXPECT_EQ(entry->bill().lineCount(), c.lines);
    }
    // From a filled last line a new one is added; a full bill refuses with the system's words.
    entry = std::make_unique<FeeEntry>(db());
    fillBill(entry->bill(), 1);
    entry->bill().removeLine(1);
    ASSERT_EQ(entry->bill().lineCount(), 1);
    entry->bill().line(0).doctorName = QStringLiteral("陈立");
    GridStep step = entry->enterStep(0, C::Doctor);
    EXPECT_EQ(step.row, 1);
    EXPECT_EQ(entry->bill().lineCount(), 2);
    entry = std::make_unique<FeeEntry>(db());
    // MaxLines - 1 filled lines and the empty one after them make MaxLines, a full bill.
    fillBill(entry->bill(), MaxLines - 1);
    ASSERT_TRUE(entry->bill().isFull());
    entry->bill().line(0).doctorName = QStringLiteral("陈立");
    // Row 0 has lines below it, yet a full bill refuses the step and the row stays 0.
    step = entry->enterStep(0, C::Doctor);
    EXPECT_EQ(step.refusal, QStringLiteral("您所输入的网格的行数已超出!"));
    EXPECT_EQ(step.row, 0);
}

// The result is the row to go to, or empty when the cursor should stay where the import left it.
// On a filled last line the call also appends a line.
TEST_F(FeeLoad, AfterAnImportTheCursorGoesToAnEmptyLine)
{
    entry = std::make_unique<FeeEntry>(db());
    fillBill(entry->bill(), 2);
    FeeBill& b = entry->bill();
    // On the empty last line: it stays there.
    EXPECT_EQ(entry->rowAfterImport(2), 2);
    // On a filled line that is not the last: the cursor stays.
    EXPECT_EQ(entry->rowAfterImport(1), std::nullopt);
    // On a filled last line: a new line after it.
    b.removeLine(2);
    ASSERT_EQ(b.lineCount(), 2);
    EXPECT_EQ(entry->rowAfterImport(1), 2);
    EXPECT_EQ(b.lineCount(), 3);
    // A full bill takes no line.
    entry = std::make_unique<FeeEntry>(db());
    fillBill(entry->bill(), MaxLines - 1);
    // Naming the one empty line makes it a filled last line, the case that would need a new line,
    // but the bill has no room for it.
    entry->bill().line(MaxLines - 1).name = QStringLiteral("尿常规");
    EXPECT_EQ(entry->rowAfterImport(MaxLines - 1), std::nullopt);
}

// What a charge is checked against is what the entry loaded: the opening's cash and transfer
// parts, a class's whole balance after a change, nothing for a class without an account, only the
// deposit on a cash visit, and a wallet balance that a new load forgets.
TEST_F(FeeLoad, TheBalancesAChargeIsCheckedAgainstAreTheOnesTheEntryLoaded)
{
    struct Case {
        const char* what;
        // The last two steps open the account first, which brings 500.00 and 100.00, so the 0.00
        // expected after them shows that the balances were cleared and not just never set.
        std::function<void(FeeEntry&)> step;
        const char* account;
        const char* arrears;
    };
    const Case cases[] = {
        {"the opening", [](FeeEntry& e) { e.openAccount(4, true); }, "500.00", "100.00"},
        {"a class change", [](FeeEntry& e) { e.readAccount(4); }, "500.00", "100.00"},
        {"a class without an account", [](FeeEntry& e) { e.openAccount(4, true), e.readAccount(1); }, "0.00", "0.00"},
        {"a cash visit without the deposit shown", [](FeeEntry& e) { e.openAccount(4, true), e.cashVisitDeposit(); }, "0.00",
         "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FeeEntry& e = load(ContractPatient, 4);
        c.step(e);
        EXPECT_EQ(e.balances.account.toString(2), QString::fromLatin1(c.account));
        EXPECT_EQ(e.balances.arrearsAllowed.toString(2), QString::fromLatin1(c.arrears));
    }
    FeeEntryOptions deposit;
    deposit.cashShowsDeposit = true;
    FeeEntry& cash = load(CashPatient, 0, deposit);
    // Called for its effect: besides returning the deposit it stores it in balances.account.
    cash.cashVisitDeposit();
    EXPECT_EQ(cash.balances.account, Money::fromYuan(80));
    cash.balances.wallet = Money::fromYuan(12);
    // Loads the same entry again; the fixture's load() would build a new one, whose wallet balance
    // would be zero in any case.
    cash.load(0);
    EXPECT_EQ(cash.balances.wallet, Money());
}

// The fee window's field checks: the registration class's limits, the special entry's name and
// sex, and the department and doctor a discount goes to.
TEST_F(FeeLoad, TheFieldChecksOfTheFeeWindow)
{
    struct Limit {
        // Works like two flags added together: 1 bars prescriptions, 2 bars orders, and 3 = 1 + 2
        // bars both. 0 was not given a refusal.
        int limit;
        bool orders;
        const char* refusal;
    };
    const Limit limits[] = {{0, false, ""},
                            {1, false, "该号别不能开处方单！"},
                            {1, true, ""},
                            {2, true, "该号别不能开医技单！"},
                            {2, false, ""},
                            {3, false, "该号别不能开处方单！"},
                            {3, true, "该号别不能开医技单！"}};
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.limit);
        EXPECT_EQ(FeeEntry::regKindRefusal(l.limit, l.orders).value_or(QString()), QString::fromUtf8(l.refusal));
    }
    // A name made of blanks counts as missing.
    EXPECT_EQ(FeeEntry::patientNameRefusal(QStringLiteral("  ")), QStringLiteral("请选择病人姓名"));
    EXPECT_FALSE(FeeEntry::patientNameRefusal(QStringLiteral("张三")));
    EXPECT_TRUE(FeeEntry::sexAccepted(QStringLiteral("男")));
    EXPECT_TRUE(FeeEntry::sexAccepted(QStringLiteral("女")));
    EXPECT_FALSE(FeeEntry::sexAccepted(QStringLiteral("未知")));
    EXPECT_FALSE(FeeEntry::sexAccepted(QString()));

    FeeEntry& e = load(CashPatient);
    FeeLine& line = e.bill().line(0);
    line.execDeptId = QStringLiteral("21");
    line.doctorId = QStringLiteral("301");
    // With no department or doctor set by hand on the entry, the pair comes from the bill line,
    // whose text ids "21" and "301" are turned into numbers.
    EXPECT_EQ(e.repricingDoctor(0), (std::pair<qint64, qint64>{21, 301}));
    e.VisitDeptId = 11;
    e.VisitDoctorId = 101;
    // Once the visit has its own department and doctor they win over the line's, so 11 and 101
    // replace 21 and 301.
    EXPECT_EQ(e.repricingDoctor(0), (std::pair<qint64, qint64>{11, 101}));
}
