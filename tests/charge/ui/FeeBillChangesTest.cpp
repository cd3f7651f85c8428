/*
 * Drives the fee window's handlers directly against a seeded database: changing the self-pay
 * ratio, flagging prescriptions as cash, loading a patient by card, and handing out temporary
 * record numbers. A test opens a window through the fixture, writes visit and bill state into it,
 * calls a handler, then checks the window, its bill and sometimes the tables. Dialogs are answered
 * from a queue, so the answers must be queued before the handler runs and in the order in which
 * the dialogs appear. The window belongs to the fixture, and tests hold only references to it.
 */
#include "charge/rows/ChargeRows.h"
#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/FeeDocumentRules.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "charge/engine/VisitLoading.h"
#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/FeeDocumentRules.h"
#include "charge/engine/VisitLoading.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "session/ChargeParameters.h"
#include "common/ui/TfrmSelectDialog.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "shell/engine/RequiredRows.h"
#include "session/LoginValues.h"
#include "shell/engine/RequiredRows.h"
#include "session/PasswordForms.h"
#include "widgets/ui/TfrmInputDialog.h"
#include "ChargeDbTest.h"
#include "support/Fixtures.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace his;
using namespace his::charge;

namespace {

// The same day that rx() puts before its suffixes, so visit numbers and prescription numbers built
// in these tests share one date.
const QString BillToday = QStringLiteral("20261214");
using test::m;
using test::rx;
// The parse result is dereferenced unchecked, so the text must be a valid number.
Fixed4 fx(const char* text) { return *Fixed4::parse(QString::fromLatin1(text)); }

constexpr qint64 BillBloodRoutine = 100300; // 血常规 18.00
constexpr qint64 BillInjection = 101300;    // 肌肉注射 2.50
constexpr int BillOperator = 3001;

// Keeps one window at a time and puts back the session globals after each test, since
// loginOperator overwrites them and they outlive the fixture.
class FeeBillChanges : public test::ChargeDbTest {
protected:
    void SetUp() override
    {
        ChargeDbTest::SetUp();
        savedOperator = session::gOperatorId;
        savedBadge = session::gOperatorBadgeNo;
        savedSystem = session::gSystemCode;
    }
    void TearDown() override
    {
        // The window goes first, before the base class resets the charge entry values and ends the
        // database fixture under it.
        window.reset();
        session::gOperatorId = savedOperator;
        session::gOperatorBadgeNo = savedBadge;
        session::gSystemCode = savedSystem;
        ChargeDbTest::TearDown();
    }

    // Sets up a visit of patient 900001 by hand, without loading it. The fee class goes into the
    // edit, the saved visit, the current visit and the bill's context, so that whichever one a
    // handler reads, it finds the same class. The new window is constructed before the assignment
    // destroys the old one; loops that end a pass with window.reset() avoid that overlap. A
    // reference from an earlier call is dead after this.
    TfrmMZSF_FYXX00_REG000& open(const QString& feeClass, const QString& feeName, const QString& insName)
    {
        window = std::make_unique<TfrmMZSF_FYXX00_REG000>();
        window->edFBBH00->setText(feeClass);
        window->edFBMC00->setText(feeName);
        window->edYBMC00->setText(insName);
        window->edMZH000->setText(BillToday + QStringLiteral("0001"));
        window->visit().PatientId = 900001;
        window->visit().saved.feeClassNo = feeClass;
        window->visit().current = {insName, feeClass, feeName, QString(), QString(), QStringLiteral("0")};
        window->bill().context.feeClassNo = feeClass;
        window->bill().context.feeClassName = feeName;
        window->edYJJZH0->clear();
        window->edYJJZH0->addItem(QStringLiteral("记账"));
        window->edYJJZH0->addItem(QStringLiteral("现金结算"));
        return *window;
    }

    // The operator of the session with the password "pw", in password mode.
    void loginOperator()
    {
        // The system row may or may not exist already. Either branch ends with the same two
        // settings for code '4', the code that gSystemCode is given below.
        if (db().queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_YYXT00 WHERE XTDM00 = '4'")).toInt() == 0)
            exec(QStringLiteral("INSERT INTO XT_YYXT00 (XTDM00, DLFS00, MMXSF0) VALUES ('4', '0', '1')"));
        else
            exec(QStringLiteral("UPDATE XT_YYXT00 SET DLFS00 = '0', MMXSF0 = '1' WHERE XTDM00 = '4'"));
        // The hash takes the operator's id as well as the password, so the id hashed here must be
        // the id of the row being updated. The card number stored must also equal the badge number
        // put into the session below.
        exec(QStringLiteral("UPDATE BM_YGBM00 SET XKH000 = 'C3001', YHKL00 = :h, MMQRRQ = '20260101' WHERE YGBH00 = :id"),
             {{QStringLiteral("h"), session::HashPassword(BillOperator, QStringLiteral("pw"))}, {QStringLiteral("id"), BillOperator}});
        session::gOperatorId = BillOperator;
        session::gOperatorBadgeNo = QStringLiteral("C3001");
        session::gSystemCode = QStringLiteral("4");
    }

    // Two keyed lines (ratio 0.2 and 1) and a registration account line (ratio 0.3).
    void fillLines(TfrmMZSF_FYXX00_REG000& w)
    {
        ASSERT_TRUE(w.enterItem(QString::number(BillBloodRoutine)));
        FeeLine& a = w.bill().line(0);
        // Both ratios are set before pricing, so the line is split by the new one: 18.00 at 0.2
        // gives 3.60 cash.
        a.shownRatio = a.selfPayRatio = fx("0.2");
        w.bill().priceLine(0);
        w.bill().appendLine();
        if (w.bill().lineCount() < 2)
            w.bill().appendLine(); // the empty line the Enter walk opens
        // enterItem takes no row, so the second line has to be selected before the next item is
        // entered.
        w.SelectCell(1, 1);
        ASSERT_TRUE(w.enterItem(QString::number(BillInjection)));
        FeeLine& b = w.bill().line(1);
        b.shownRatio = b.selfPayRatio = Fixed4::whole(1);
        w.bill().priceLine(1);
        w.bill().appendLine();
        FeeLine& reg = w.bill().line(2);
        // This line is filled by hand and never priced here, so its figures must agree by
        // themselves: 5.00 at 0.3 is 1.50 cash, and the other 3.50 goes to the account.
        reg.docNo = RegAccountDocText;
        reg.rowKind = RowKindRegAccount;
        reg.name = QStringLiteral("挂号费");
        reg.price = reg.amount = m("5.00");
        reg.cash = m("1.50");
        reg.account = m("3.50");
        reg.shownRatio = reg.selfPayRatio = fx("0.3");
        // The registration line's amounts were written straight into the bill, so the totals have
        // to be worked out again to include them.
        w.RecalcGridTotals();
    }

    // Answers the program's input box with the text, confirmed.
    void typeInBox(const QString& text)
    {
        // The function runs later, when the dialog appears, so the text is captured by copy. If a
        // different dialog comes up, the cast throws instead of typing into the wrong one.
        dialogs.drive([text](QDialog& d) {
            auto& box = dynamic_cast<TfrmInputDialog&>(d);
            box.edtInput->setText(text);
            box.BtnOK->click();
            return box.result();
        });
    }

    int savedOperator = 0;
    QString savedBadge, savedSystem;
    std::unique_ptr<TfrmMZSF_FYXX00_REG000> window;
};

} // namespace

// A successful change passes three dialogs in this order: the new ratio, the reason, and the
// operator's password. The keyed line at 0.2 takes the new ratio, while the line at ratio 1 and
// the registration line keep their figures.
TEST_F(FeeBillChanges, TheRatioChangeRepricesTheBillButLeavesRatioOneAndRegistrationLines)
{
    auto& w = open(QStringLiteral("2"), QStringLiteral("公医"), QStringLiteral("(G)公医"));
    fillLines(w);
    loginOperator();
    // A copy, not a reference, because it must hold the figures from before the click.
    const FeeLine injectionBefore = w.bill().line(1);
    typeInBox(QStringLiteral("0.5"));
    dialogs.drive([](QDialog& d) {
            auto& s = dynamic_cast<common::TfrmSelectDialog&>(d);
            EXPECT_EQ(s.LblPrompt->text(), QStringLiteral("该选择修改病人自费比例的原因!"));
            s.hint = QStringLiteral("病人要求");
            s.showHint = true;
            return int(QDialog::Accepted);
        });
    typeInBox(QStringLiteral("pw"));
    w.btnXGGYZFBLClick();

    EXPECT_EQ(w.entry().RatioChangeReason, QStringLiteral("病人要求"));
    const FeeLine& a = w.bill().line(0);
    EXPECT_EQ(a.shownRatio, fx("0.5"));
    EXPECT_EQ(a.selfPayRatio, fx("0.5"));
    EXPECT_EQ(a.amount, m("18.00"));
    // 18.00 at the new ratio 0.5 is 9.00 in cash, leaving 9.00 for the account.
    EXPECT_EQ(a.cash, m("9.00"));
    EXPECT_EQ(a.account, m("9.00"));
    const FeeLine& b = w.bill().line(1);
    EXPECT_EQ(b.shownRatio, Fixed4::whole(1));
    EXPECT_EQ(b.cash, injectionBefore.cash);
    EXPECT_EQ(b.other, injectionBefore.other);
    EXPECT_EQ(b.amount, injectionBefore.amount);
    const FeeLine& reg = w.bill().line(2);
    EXPECT_EQ(reg.shownRatio, fx("0.3"));
    EXPECT_EQ(reg.cash, m("1.50"));
    EXPECT_EQ(reg.account, m("3.50"));
    // The ratio only moves money between cash and account, so the total is still the plain sum of
    // the three lines' amounts.
    EXPECT_EQ(w.bill().totals().amount, m("18.00") + b.amount + m("5.00"));
}

// The refusals' rules are the entry's (FeeEntryRules); here the window shows their words.
TEST_F(FeeBillChanges, TheRatioChangeRefusesWithTheSystemsWords)
{
    // The rows stop at successive steps: the wrong kind of patient, a ratio that is no number, no
    // reason chosen, a wrong password. The first row is refused before the input box, so nothing
    // is queued for typing there.
    struct Case {
        const char* insName;
        const char* typed;   // nullptr: the input is cancelled
        bool reasonAsked;
        bool reasonConfirmed;
        const char* password;
        const char* caption; // nullptr: no box
        const char* text;
    } cases[] = {
        {"(Z)自费", nullptr, false, false, nullptr, "提示", "该病人不是公医病人,不允许修改自费比例!"},
        {"(T)特困", "x", false, false, nullptr, "输入错误", "您所输入新的自费比例无效,请重新输入!"},
        {"(G)公医", "0.5", true, false, nullptr, "提示", "未选择修改病人自费比例的原因！"},
        {"(G)公医", "0.5", true, true, "wrong", "警告", "密码不对!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((QString::fromUtf8(c.insName) + QString::fromLatin1(c.typed ? c.typed : "-")).toStdString());
        dialogs.clear();
        auto& w = open(QStringLiteral("2"), QStringLiteral("公医"), QString::fromUtf8(c.insName));
        fillLines(w);
        loginOperator();
        // Only these two kinds of insurance name get as far as the ratio box. An answer queued for
        // the self-pay row would be left over and fail the pending check.
        if (QString::fromUtf8(c.insName).contains(QStringLiteral("公医")) || QString::fromUtf8(c.insName).contains(QStringLiteral("特困")))
            typeInBox(QString::fromLatin1(c.typed));
        // Confirms the message box of the first two rows. The other rows meet the reason dialog
        // before their message, so their Ok is queued further down to keep the order.
        if (c.caption && QString::fromUtf8(c.caption) != QStringLiteral("警告") && !c.reasonAsked)
            dialogs.answer(ui::Answer::Ok);
        // The dialog is accepted in both cases. What makes the reason count as not chosen is the
        // empty hint with showHint false, not a cancelled dialog.
        if (c.reasonAsked)
            dialogs.drive([ok = c.reasonConfirmed](QDialog& d) {
                auto& s = dynamic_cast<common::TfrmSelectDialog&>(d);
                s.hint = ok ? QStringLiteral("病人要求") : QString();
                s.showHint = ok;
                return int(QDialog::Accepted);
            });
        if (c.reasonAsked && !c.reasonConfirmed)
            dialogs.answer(ui::Answer::Ok);
        if (c.password)
        {
            // The password box comes first, then the warning that it was wrong, which needs its
            // own Ok.
            typeInBox(QString::fromLatin1(c.password));
            dialogs.answer(ui::Answer::Ok);
        }
        w.btnXGGYZFBLClick();
        // An empty queue shows that each prepared dialog really appeared, so the handler went as
        // far as the row expects and did not stop earlier.
        EXPECT_EQ(dialogs.pending(), 0);
        if (c.caption) {
            EXPECT_EQ(dialogs.last().caption, QString::fromUtf8(c.caption));
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.text));
        }
        EXPECT_EQ(w.bill().line(0).shownRatio, fx("0.2")) << "nothing changed";
        // Still 18.00 at the old ratio 0.2, so a refused change has not repriced the line either.
        EXPECT_EQ(w.bill().line(0).cash, m("3.60"));
    }
}

// Account class 0 marks the prescriptions "1" and class 1 marks them "0". The marks live in the
// window's import state, while the flag helper reads the table to show that its stored value stays
// as it was.
TEST_F(FeeBillChanges, TheCashFlagIsRecordedForTheSaveAndNeverWrittenByTheWindow)
{
    // A NULL flag reads as '0', so the value can be compared as text before and after.
    auto flag = [this](const QString& no) {
        return db().queryValue(QStringLiteral("SELECT COALESCE(SFXJJZ, '0') FROM YF_MZCF00 WHERE CFLSH0 = :rx"),
                               {{QStringLiteral("rx"), no}}).toString();
    };
    struct Case {
        double accountClass;
        const char* expected;
    } cases[] = {{0, "1"}, {1, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accountClass);
        auto& w = open(QStringLiteral("1"), QStringLiteral("自费"), QStringLiteral("(Z)自费"));
        w.AddPrescriptionsAndOrders(rx(RxDrugs), QStringLiteral("0"));
        w.AddPrescriptionsAndOrders(rx(RxHerbal), QStringLiteral("0"));
        ASSERT_TRUE(w.bill().isRxOnBill(rx(RxDrugs)));
        ASSERT_TRUE(w.bill().isRxOnBill(rx(RxHerbal)));
        // A hand-altered line is put back to the prescription's amounts; an order line that
        // happens to carry the same detail number is not the prescription's.
        w.bill().line(0).cash = m("0.01");
        ASSERT_TRUE(w.bill().appendLine());
        FeeLine& order = w.bill().line(w.bill().lineCount() - 1);
        order.name = QStringLiteral("血常规");
        order.docNo = QStringLiteral("700001");
        order.rowKind = RowKindOrder;
        order.detailId = w.bill().line(0).detailId;
        order.price = order.amount = order.cash = m("18.00");
        const int orderRow = w.bill().lineCount() - 1;
        const QString before = flag(rx(RxDrugs));
        // Adding the prescriptions may have left marks behind. With them cleared, the two entries
        // counted below come from ApplyRxCashFlags alone.
        w.importState().marks.clear();

        w.visit().AccountClassId = c.accountClass;
        w.ApplyRxCashFlags();
        // The 0.01 written above is gone, and cash is back to the full 25.20 of the line's amount.
        EXPECT_EQ(w.bill().line(0).cash, m("25.20"));
        EXPECT_EQ(w.bill().line(0).amount, m("25.20"));
        EXPECT_EQ(w.bill().line(orderRow).cash, m("18.00"));
        EXPECT_EQ(w.bill().line(orderRow).price, m("18.00"));
        // A reference into the window's state, so the checks after ResetRxCashFlags see the
        // changed entries without fetching them again. It must not be used once the window is
        // destroyed.
        const auto& flags = w.importState().marks.cashFlags;
        ASSERT_EQ(flags.size(), 2u) << "once per prescription";
        EXPECT_EQ(flags[0], std::make_pair(rx(RxDrugs), QString::fromLatin1(c.expected)));
        EXPECT_EQ(flags[1], std::make_pair(rx(RxHerbal), QString::fromLatin1(c.expected)));
        EXPECT_EQ(flag(rx(RxDrugs)), before) << "nothing is written outside the save";
        EXPECT_FALSE(db().inSave());

        // Closing: a cash bill's prescriptions go back to cleared; another bill keeps its marks.
        w.ResetRxCashFlags();
        // The reset rewrites the entries in place and neither adds nor removes any. In the class 0
        // pass they go from "1" to "0"; in the class 1 pass they were "0" already and stay so.
        EXPECT_EQ(flags.size(), 2u);
        EXPECT_EQ(flags[0].second, QStringLiteral("0"));
        EXPECT_EQ(flags[1].second, QStringLiteral("0"));
        EXPECT_EQ(flag(rx(RxDrugs)), before);
        window.reset();
    }
}

TEST_F(FeeBillChanges, ACashBillClosedWithoutSavingLeavesThePrescriptionsCleared)
{
    // Gives the flag a definite '0' first, since the query at the end reads the column without a
    // fallback for NULL.
    exec(QStringLiteral("UPDATE YF_MZCF00 SET SFXJJZ = '0' WHERE CFLSH0 = :rx"), {{QStringLiteral("rx"), rx(RxDrugs)}});
    auto& w = open(QStringLiteral("1"), QStringLiteral("自费"), QStringLiteral("(Z)自费"));
    w.AddPrescriptionsAndOrders(rx(RxDrugs), QStringLiteral("0"));
    w.visit().AccountClassId = 0;
    w.ApplyRxCashFlags();
    // Closing does not destroy the window, which the fixture still owns, so its marks can be read
    // until window.reset().
    w.close();
    ASSERT_FALSE(w.importState().marks.cashFlags.empty());
    // Just one prescription was added, so the last entry is its mark: "1" for the cash account
    // class, then "0" after the close.
    EXPECT_EQ(w.importState().marks.cashFlags.back().second, QStringLiteral("0"));
    window.reset();
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT SFXJJZ FROM YF_MZCF00 WHERE CFLSH0 = :rx"),
                              {{QStringLiteral("rx"), rx(RxDrugs)}}).toString(),
              QStringLiteral("0"));
}

// Looks up patients by the card number in the visit number edit. A card that finds no one empties
// the name, sex and record number and shows 2000年01月01日 as the birth date.
TEST_F(FeeBillChanges, TheCardFillsThePatientEditsAndAnUnknownCardLeavesThemEmpty)
{
    exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ) VALUES (990001, 'B0001', :n, :s, '19800203')"),
         {{QStringLiteral("n"), QStringLiteral("李四")}, {QStringLiteral("s"), QStringLiteral("女")}});
    exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C0009', 990001, '1')"));
    // The third card number contains quotes and must be compared as one plain value, so it finds
    // no one, just like C9999.
    struct Case {
        const char* card;
        const char* name;
        const char* sex;
        const char* birth;
        const char* record;
    } cases[] = {
        {"C0009", "李四", "女", "1980年02月03日", "B0001"},
        {"C9999", "", "", "2000年01月01日", ""},
        {"C0009' OR '1'='1", "", "", "2000年01月01日", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        auto& w = open(QStringLiteral("1"), QStringLiteral("自费"), QStringLiteral("(Z)自费"));
        // 1234 is neither the card's patient nor the id that open() sets, so a write to the id by
        // the load would show.
        w.visit().PatientId = 1234;
        w.edMZH000->setText(QString::fromLatin1(c.card));
        w.LoadPatientByCard();
        EXPECT_EQ(w.edBRXM00->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(w.edXB0000->currentText(), QString::fromUtf8(c.sex));
        EXPECT_EQ(w.edCSRQ00->text(), QString::fromUtf8(c.birth));
        EXPECT_EQ(w.edBRBLH0->text(), QString::fromLatin1(c.record));
        EXPECT_EQ(w.visit().PatientId, 1234) << "the patient id is not changed";
        window.reset();
    }
    // A number kept for the load wins over the edit's text.
    auto& w = open(QStringLiteral("1"), QStringLiteral("自费"), QStringLiteral("(Z)自费"));
    w.edMZH000->setText(QStringLiteral("C9999"));
    w.state().CardNoForLoad = QStringLiteral("C0009");
    w.LoadPatientByCard();
    EXPECT_EQ(w.edBRXM00->text(), QStringLiteral("李四"));
}

TEST_F(FeeBillChanges, AnEnterWithinTheSwipeWindowCountsAsSwipedAndLoadsThePatient)
{
    exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ) VALUES (990001, 'B0001', :n, :s, '19800203')"),
         {{QStringLiteral("n"), QStringLiteral("李四")}, {QStringLiteral("s"), QStringLiteral("女")}});
    exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C0009', 990001, '1')"));
    // The rows at 199 and 200 ms fix the limit: 199 still counts as swiped, 200 does not. A slow
    // Enter loads the patient all the same and differs only in the flag, whereas Tab loads nothing
    // however quickly it comes.
    struct Case {
        qint64 ms;
        int key;
        const char* swiped;
        bool loads;
    } cases[] = {{0, Qt::Key_Return, "Y", true},   {199, Qt::Key_Enter, "Y", true}, {200, Qt::Key_Return, "N", true},
                 {1500, Qt::Key_Return, "N", true}, {50, Qt::Key_Tab, "N", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        auto& w = open(QStringLiteral("1"), QStringLiteral("自费"), QStringLiteral("(Z)自费"));
        w.BitBtn1->setVisible(true);
        // open() has already put a visit number into the edit. Emptying it makes the "C" below a
        // first character, which is what starts the timing.
        w.edMZH000->clear();
        w.edMZH000->setText(QStringLiteral("C"));
        // Copied because the global could be overwritten by the next change of text, and the check
        // below compares the two.
        const QDateTime first = gCardNoFirstKeyTime;
        EXPECT_EQ(first, fixedClock.now());
        w.edMZH000->setText(QStringLiteral("C0009"));
        EXPECT_EQ(gCardNoFirstKeyTime, first) << "only the first character starts the timing";
        // The fixed clock stands still otherwise, so the time between the first character and the
        // key is exactly the row's milliseconds.
        fixedClock.advanceMs(c.ms);
        w.edMZH000KeyDown(c.key);
        EXPECT_EQ(gCardNoSwiped, QString::fromLatin1(c.swiped));
        EXPECT_EQ(w.edBRXM00->text(), c.loads ? QStringLiteral("李四") : QString());
        window.reset();
    }
    // A negative span, as when the clock is set back, is not a swipe even though it lies below the
    // limit.
    EXPECT_EQ(cardSwipedFlag(-1), QStringLiteral("N"));
}

TEST_F(FeeBillChanges, TemporaryRecordNumbersComeFromTheSequence)
{
    auto& w = open(QStringLiteral("1"), QStringLiteral("自费"), QStringLiteral("(Z)自费"));
    const QString a = w.NewTempRecordNo();
    const QString b = w.NewTempRecordNo();
    ASSERT_TRUE(a.startsWith(QStringLiteral("HZF")));
    ASSERT_TRUE(b.startsWith(QStringLiteral("HZF")));
    bool okA = false, okB = false;
    // Skips the three letters of the prefix. The conversion reports failure if the rest is empty
    // or holds anything but a number.
    const qint64 na = a.mid(3).toLongLong(&okA);
    const qint64 nb = b.mid(3).toLongLong(&okB);
    EXPECT_TRUE(okA && okB);
    // Only the order is checked, not a step of one, because a sequence may skip values.
    EXPECT_GT(nb, na);
    EXPECT_FALSE(db().inSave());
}

TEST_F(FeeBillChanges, EnterInTheRecordNumberGivesATemporaryNumberOnlyWhenTheNameCanBeKeyed)
{
    // A number is given only when the key is Return or Enter and the name edit is enabled. Each of
    // the last two rows breaks one of these conditions and must leave the text alone.
    struct Case {
        bool nameEnabled;
        int key;
        bool numbered;
    } cases[] = {{true, Qt::Key_Return, true}, {true, Qt::Key_Enter, true}, {false, Qt::Key_Return, false}, {true, Qt::Key_Tab, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto& w = open(QStringLiteral("1"), QStringLiteral("自费"), QStringLiteral("(Z)自费"));
        // A known starting text, so an edit left alone can be told from one that was emptied or
        // renumbered.
        w.edBRBLH0->setText(QStringLiteral("OLD"));
        w.edBRXM00->setEnabled(c.nameEnabled);
        w.edBRBLH0KeyPress(c.key);
        if (c.numbered)
            EXPECT_TRUE(w.edBRBLH0->text().startsWith(QStringLiteral("HZF")));
        else
            EXPECT_EQ(w.edBRBLH0->text(), QStringLiteral("OLD"));
        // Taking a number must not leave a save open behind the handler, and this holds for the
        // rows that take none as well.
        EXPECT_FALSE(db().inSave());
        window.reset();
    }
}
