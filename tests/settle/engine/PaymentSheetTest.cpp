/*
 * Exercises the settlement payment sheet against a seeded test database, and the cash change
 * calculation without one. The fixture seeds payment modes, currencies and a card class, and its
 * helper builds a filled sheet whose totals the tests then read, edit and recompute. Booking tests
 * open a save scope, usually write the caller's header row into it, queue the cashier's answer and
 * call confirm. That call either commits the whole save, rolls it all back, or leaves it open when
 * a check or a No stops it. Settings are session globals, so tests assign them before they build
 * the sheet.
 */
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "settle/engine/CashChange.h"
#include "settle/engine/PaymentSheet.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::settle {
namespace {

// The parse result is dereferenced unchecked, so pass nothing but literals that parse as money.
// The text is read as Latin-1, which is enough for digits, point and minus.
Money yuan(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Shared by the tests that need a sheet. It keeps the sheet between the helper call and the end of
// the test, so the tests can work with plain references.
class PaymentSheetTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the seeding below already works through db().
        EngineDbTest::SetUp();
        // The seed rows get a save of their own, committed before the test starts. A test that
        // later rolls its save back therefore loses its own rows but keeps these lists.
        db::SaveScope seed(db());
        // The first number is the mode's key in the dictionary. A booked cash row is expected to
        // carry 1 in ZFFSBH, and the mode list tests delete mode 2, so changing a key here breaks
        // those tests.
        const std::pair<int, const char*> modes[] = {{1, "现金"}, {2, "转账"}, {3, "银行卡"}, {18, "电子钱包"}};
        for (const auto& [id, name] : modes)
            db().exec(QStringLiteral("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (:id, :n)"),
                      {{QStringLiteral("id"), id}, {QStringLiteral("n"), QString::fromUtf8(name)}});
        const std::pair<const char*, const char*> currencies[] = {{"人民币", "1"}, {"美元", "7.10"}};
        // The keys follow the array order because of the pre-increment: 人民币 gets 1 and 美元 gets 2.
        int id = 0;
        for (const auto& [name, rate] : currencies)
            db().exec(QStringLiteral("INSERT INTO BM_WBHLB0 (WBHLID, WBHLMC, WBHLBL) VALUES (:id, :n, :r)"),
                      {{QStringLiteral("id"), ++id}, {QStringLiteral("n"), QString::fromUtf8(name)},
                       {QStringLiteral("r"), yuan(rate)}});
        db().exec(QStringLiteral("INSERT INTO BM_YHKDM0 (YHKBH0, YHKMC0) VALUES (1, '工商银行卡')"));
        seed.commit();
        // The sheet is built with session::loggedInOperator(), and booked rows are expected to
        // carry this number and name unless setOperator replaces them.
        session::gOperatorId = 7;
        session::gOperatorName = QStringLiteral("收费员");
    }

    // A sheet as a caller sets it up: the amounts, the first rows, the document number, the lists.
    PaymentSheet& sheet(const char* due, const std::vector<std::array<const char*, 3>>& rows)
    {
        // The fixture owns the sheet. Calling the helper a second time in one test destroys the
        // earlier sheet and leaves any reference to it dangling.
        m_sheet = std::make_unique<PaymentSheet>(db(), session::loggedInOperator());
        m_sheet->setAmounts(yuan(due), yuan(due), Money());
        m_sheet->presetChange(QStringLiteral("人民币"), QStringLiteral("1.00"), QStringLiteral("0"));
        // Sheet rows count from 1. A new sheet already has its first row, so a row is appended
        // from the second entry on; with an empty list the sheet keeps that one blank row.
        int n = 0;
        for (const auto& [mode, category, amount] : rows) {
            if (++n > 1)
                m_sheet->appendRow();
            m_sheet->setCell(n, ColMode, QString::fromUtf8(mode));
            m_sheet->setCell(n, ColCategory, QString::fromUtf8(category));
            m_sheet->setCell(n, ColAmount, QString::fromUtf8(amount));
            m_sheet->setCell(n, ColRate, QStringLiteral("1.00"));
        }
        m_sheet->setPaymentDocNo(5001);
        // Tests read totals as soon as the helper returns, so the set-up has already computed them
        // once. A bad amount among the rows is therefore met here, and its notice is not passed on
        // to the test.
        m_sheet->loadLists();
        return *m_sheet;
    }

    // The table name is joined into the statement as it stands, so pass fixed names only. Called
    // while a save is open, the count includes that save's own rows.
    int count(const QString& table)
    {
        return int(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt());
    }

    // The caller's part of the save: its payment header.
    void callerRows()
    {
        // The number 5001 matches the one the helper gives the sheet. Nothing is committed here:
        // the insert belongs to the save scope the test has opened, and its fate shows whether
        // confirm or cancel settled the caller's work too.
        db().exec(QStringLiteral("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00) VALUES (5001, 1, 0, 100)"));
    }

    std::unique_ptr<PaymentSheet> m_sheet;
};

TEST_F(PaymentSheetTest, CashChargeOfHundredPaidWithHundredTwentyBooksOneRowAndCommitsTheCallersSave)
{
    // 120 received against 100 due leaves 20 change, and both amounts are shown with two decimals.
    PaymentSheet& s = sheet("100", {{"现金", "人民币", "120"}});
    EXPECT_EQ(s.receivedText(), "120.00");
    EXPECT_EQ(s.changeText(), "20.00");
    EXPECT_EQ(s.dueLabel(), "应付(元)");
    EXPECT_EQ(s.receivedLabel(), "合计实收(￥)");

    db::SaveScope save(db());
    callerRows();
    // The answer must be queued before confirm, which puts its question to the cashier during the
    // call.
    ask.answer(Answer::Yes);
    const ConfirmOutcome out = s.confirm(ask, save);
    ASSERT_EQ(out.kind, ConfirmOutcome::Kind::Paid);
    EXPECT_EQ(ask.last().text, "确认合计实收[折合人民币]为：120.00 元！");
    // The announced text is the received amount, a hyphen and the change, here 120.00 and 20.00.
    EXPECT_EQ(out.voiceText, "120.00-20.00");
    // A paid outcome means confirm has finished the save that the caller opened. The caller has
    // nothing left to commit, and the header row counted at the end of the test has gone in with
    // the payment row.
    EXPECT_TRUE(save.finished());
    EXPECT_FALSE(db().inSave());
    const db::ResultSet rows = db().query(QStringLiteral("SELECT * FROM SF_BRZFMX"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().integer(u"DJH000"), 5001);
    // The row stores the full 120 handed over, not the 100 due; the 20 given back stands beside it
    // in ZHHBJE.
    EXPECT_EQ(rows.first().money(u"ZFJE00"), yuan("120"));
    EXPECT_EQ(rows.first().money(u"ZHHBJE"), yuan("20"));
    EXPECT_EQ(rows.first().integer(u"DYCS00"), 1);
    EXPECT_EQ(rows.first().integer(u"ZFFSBH"), 1);
    EXPECT_EQ(rows.first().str(u"CZYXM0"), "收费员");
    EXPECT_EQ(rows.first().integer(u"CZY000"), 7);
    EXPECT_EQ(count(QStringLiteral("SF_BRJFB0")), 1);
}

// A workstation among several in one process books its rows as its own cashier.
TEST_F(PaymentSheetTest, TheRowsAreBookedByTheOperatorTheCallerNames)
{
    PaymentSheet& s = sheet("100", {{"现金", "人民币", "100"}});
    // Replaces the logged-in operator 7 that the sheet received when it was built. It has to come
    // before confirm, since the number and name are written with the rows.
    s.setOperator(8, QStringLiteral("收费员乙"));
    db::SaveScope save(db());
    callerRows();
    ask.answer(Answer::Yes);
    ASSERT_EQ(s.confirm(ask, save).kind, ConfirmOutcome::Kind::Paid);
    const db::ResultSet rows = db().query(QStringLiteral("SELECT CZY000, CZYXM0 FROM SF_BRZFMX"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().integer(u"CZY000"), 8);
    EXPECT_EQ(rows.first().str(u"CZYXM0"), "收费员乙");
}

// The rounding is the exact change less the rounded change. With 0.25 rounded to 0.20 it is 0.05,
// and with 0.25 rounded to 0.30 it is -0.05.
struct RoundingCase {
    const char* name;
    bool toJiao;
    bool upToJiao;
    const char* paid;      // against 100.00 due
    bool chooseCurrency;   // the change currency chosen again afterwards
    const char* change;
    const char* rounding;
};

// WithParamInterface adds the parameter to a fixture that already is a test class; TestWithParam
// would bring in a second test base.
class ChangeRounding : public PaymentSheetTest, public ::testing::WithParamInterface<RoundingCase> {};

TEST_P(ChangeRounding, RoundsTheChangeAsItsSettingsSay)
{
    const RoundingCase& c = GetParam();
    // The settings go in before the sheet is built because the set-up already computes the change.
    session::gParamSswutscl = c.toJiao ? QStringLiteral("Y") : QStringLiteral("N");
    session::gRoundUpToJiao = c.upToJiao;
    // Paid by transfer, since a cash row is itself rounded to one decimal under this setting.
    // 100.25 in cash would count as 100.3, and there would be no odd fen left in the change to
    // round.
    PaymentSheet& s = sheet("100", {{"转账", "人民币", c.paid}});
    if (c.chooseCurrency) {
        EXPECT_FALSE(s.chooseChangeCurrency(QStringLiteral("人民币")));
    }
    EXPECT_EQ(s.change(), yuan(c.change));
    EXPECT_EQ(s.rounding(), yuan(c.rounding));
    EXPECT_EQ(s.changeText(), yuan(c.change).toString(2));
}

// Plain rounding settles a tie on the even jiao: 0.25 becomes 0.20, while 0.35 becomes 0.40.
// Choosing the change currency again settles the same 0.25 away from zero, at 0.30. Rounding up
// takes 0.21 to 0.30 on both paths and leaves a whole 0.20 alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeRounding,
    ::testing::Values(RoundingCase{"tiesToEven", true, false, "100.25", false, "0.20", "0.05"},
                      RoundingCase{"currencyChosenTiesAway", true, false, "100.25", true, "0.30", "-0.05"},
                      RoundingCase{"upToJiao", true, true, "100.21", false, "0.30", "-0.09"},
                      RoundingCase{"upToJiaoKeepsWholeJiao", true, true, "100.20", false, "0.20", "0"},
                      RoundingCase{"upToJiaoCurrencyChosen", true, true, "100.21", true, "0.30", "-0.09"},
                      RoundingCase{"oddJiaoTieGoesUp", true, false, "100.35", false, "0.40", "-0.05"},
                      RoundingCase{"noRounding", false, false, "100.25", false, "0.25", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaymentSheetTest, ChangeInAForeignCurrencyIsTheYuanChangeOverItsRate)
{
    // 171 less 100 leaves 71 yuan of change, and 71 / 7.10 gives 10.00 dollars.
    PaymentSheet& s = sheet("100", {{"现金", "人民币", "171"}});
    EXPECT_FALSE(s.chooseChangeCurrency(QStringLiteral("美元")));
    EXPECT_EQ(s.changeRateText(), "7.10");
    EXPECT_EQ(s.changeText(), "10.00");
    // A currency that is not in the list is answered with words to show, and the chosen change
    // currency is emptied. An accepted choice returns nothing.
    EXPECT_EQ(s.chooseChangeCurrency(QStringLiteral("日元")), QStringLiteral("请选择系统所设置的货币类型！"));
    EXPECT_EQ(s.changeCurrency(), "");
}

TEST_F(PaymentSheetTest, CashRowsCarryOneDecimalWhenCashIsRoundedToTheJiao)
{
    session::gParamSswutscl = QStringLiteral("Y");
    // The cash row counts as 12.3 and the transfer keeps 12.34, so the total is 24.64. The total
    // adds the converted amounts of the rows, not the amounts as typed.
    PaymentSheet& s = sheet("10", {{"现金", "人民币", "12.34"}, {"转账", "人民币", "12.34"}});
    EXPECT_EQ(s.cell(1, ColYuan), "12.3");
    EXPECT_EQ(s.cell(2, ColYuan), "12.34");
    EXPECT_EQ(s.receivedText(), "24.64");
}

TEST_F(PaymentSheetTest, ForeignAmountsAreTakenAtTheRowsRate)
{
    PaymentSheet& s = sheet("100", {{"现金", "人民币", "1"}});
    // Choosing the category also fills the row's rate, so 20 dollars at 7.10 become 142.00 yuan at
    // the next computation.
    EXPECT_FALSE(s.chooseCategory(1, QStringLiteral("美元")));
    s.setCell(1, ColAmount, QStringLiteral("20"));
    EXPECT_FALSE(s.recomputeTotals());
    EXPECT_EQ(s.cell(1, ColRate), "7.10");
    EXPECT_EQ(s.cell(1, ColYuan), "142.00");
    // An unknown category gives no notice here, unlike an unknown change currency. The row shows
    // it instead: the category is emptied and the rate goes back to 1.
    EXPECT_FALSE(s.chooseCategory(1, QStringLiteral("日元")));
    EXPECT_EQ(s.cell(1, ColCategory), "");
    EXPECT_EQ(s.cell(1, ColRate), "1");
}

struct CapCase {
    const char* name;
    const char* usePos;
    bool capped;
};

class BankCardCap : public PaymentSheetTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(BankCardCap, BankCardsMayNotPayMoreThanIsDueWithoutThePos)
{
    session::gUsePos = QString::fromLatin1(GetParam().usePos);
    // The set-up stays within the cap at 60. The second amount is typed afterwards so that the
    // test receives the notice itself, not the set-up's own computation.
    PaymentSheet& s = sheet("100", {{"银行卡", "工商银行卡", "60"}, {"银行卡", "工商银行卡", "0"}});
    s.setCell(2, ColAmount, QStringLiteral("50"));
    const auto notice = s.recomputeTotals();
    if (GetParam().capped) {
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text, "系统要求银行卡金额不能大于应付金额,请重新输入!");
        // 60 fits under the 100 due and 60 + 50 = 110 does not, so the second row is the one
        // named. Its amount is set to 0, not cut down to the 40 that would still fit, and the
        // first row stays.
        EXPECT_EQ(notice->row, 2);
        EXPECT_EQ(notice->column, ColAmount);
        EXPECT_EQ(s.cell(2, ColAmount), "0");
        EXPECT_EQ(s.cell(2, ColYuan), "0");
        EXPECT_EQ(s.receivedText(), "60.00");
    } else {
        EXPECT_FALSE(notice);
        EXPECT_EQ(s.receivedText(), "110.00");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BankCardCap,
                         ::testing::Values(CapCase{"withoutPos", "N", true}, CapCase{"withPos", "Y", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two flags say which of the sheet's two rows the lock is expected to fix.
struct LockCase {
    const char* name;
    const char* amount;
    int rows;
    bool first;
    bool second;
};

class LockedRows : public PaymentSheetTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockedRows, TheCallersLockFixesRows)
{
    PaymentSheet& s = sheet("100", {{"银行卡", "工商银行卡", "80"}, {"现金", "人民币", "20"}});
    // The terms are the refund mark, the locked amount and the number of locked rows.
    s.setTerms({0, yuan(GetParam().amount), GetParam().rows});
    EXPECT_EQ(s.isFixed(1), GetParam().first);
    EXPECT_EQ(s.isFixed(2), GetParam().second);
    EXPECT_EQ(s.canType(1, ColAmount), !GetParam().first);
}

// A lock of 80 over one row fixes the first row and leaves the second open. A negative amount
// fixes both rows although the row count still says 1, so the sign outweighs the count.
INSTANTIATE_TEST_SUITE_P(Cases, LockedRows,
                         ::testing::Values(LockCase{"none", "0", 0, false, false},
                                           LockCase{"firstRow", "80", 1, true, false},
                                           LockCase{"negativeFixesAll", "-1", 1, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaymentSheetTest, AFilledModeLeavesOnlyModeCategoryAmountAndCardNumberToType)
{
    PaymentSheet& s = sheet("100", {{"现金", "人民币", "100"}});
    // The appended row has no mode yet and takes typing in columns 1 to 6. The filled first row
    // shows what a mode closes: the rate, the yuan amount and the row number.
    s.appendRow();
    for (int c : {1, 2, 3, 4, 5, 6})
        EXPECT_TRUE(s.canType(2, c)) << c;
    EXPECT_TRUE(s.canType(1, ColCardNo));
    EXPECT_FALSE(s.canType(1, ColRate));
    EXPECT_FALSE(s.canType(1, ColYuan));
    EXPECT_FALSE(s.canType(1, ColNo));
}

TEST_F(PaymentSheetTest, AmountKeysAreDigitsOnePointAndALeadingMinus)
{
    // The first argument is the text already in the cell, the second the key about to be added. A
    // second point is refused, and so is a minus once there is text; backspace must pass or
    // nothing could be corrected.
    EXPECT_TRUE(PaymentSheet::amountKeyAllowed(QStringLiteral("12"), u'5'));
    EXPECT_TRUE(PaymentSheet::amountKeyAllowed(QStringLiteral("12"), u'.'));
    EXPECT_FALSE(PaymentSheet::amountKeyAllowed(QStringLiteral("1.2"), u'.'));
    EXPECT_TRUE(PaymentSheet::amountKeyAllowed(QString(), u'-'));
    EXPECT_FALSE(PaymentSheet::amountKeyAllowed(QStringLiteral("-1"), u'-'));
    EXPECT_FALSE(PaymentSheet::amountKeyAllowed(QString(), u'a'));
    EXPECT_TRUE(PaymentSheet::amountKeyAllowed(QString(), u'\b'));
}

TEST_F(PaymentSheetTest, DeletingRowsMovesTheRestUpAndKeepsOneRow)
{
    PaymentSheet& s = sheet("100", {{"现金", "人民币", "10"}, {"转账", "人民币", "20"}, {"现金", "人民币", "30"}});
    // Without the 10 of the first row, 20 + 30 = 50.00 remain. The old second row becomes row 1
    // and its number cell is rewritten to match.
    EXPECT_FALSE(s.deletePaymentRow(1));
    ASSERT_EQ(s.rowCount(), 2);
    EXPECT_EQ(s.cell(1, ColMode), "转账");
    EXPECT_EQ(s.cell(1, ColNo), "1");
    EXPECT_EQ(s.receivedText(), "50.00");
    // Deleted from the bottom up, so the numbers still fit. The last remaining row is blanked, not
    // removed, so code that reads row 1 keeps working.
    s.deletePaymentRow(2);
    s.deletePaymentRow(1);
    ASSERT_EQ(s.rowCount(), 1);
    EXPECT_EQ(s.cell(1, ColMode), "");
    EXPECT_EQ(s.receivedText(), "0.00");
}

TEST_F(PaymentSheetTest, EnterMovesThroughTheRowAndAddsRowsUpToTheLimit)
{
    PaymentSheet& s = sheet("100", {{"现金", "人民币", "100"}});
    EXPECT_EQ(s.enterInGrid(1, ColAmount).column, ColCardNo);
    // With an empty amount, Enter stays on the amount; the row before this held 100 and moved on
    // to the card number.
    s.setCell(1, ColAmount, QString());
    EXPECT_EQ(s.enterInGrid(1, ColAmount).column, ColAmount);
    const GridMove added = s.enterInGrid(1, ColCardNo);
    EXPECT_EQ(added.row, 2);
    EXPECT_EQ(added.column, ColMode);
    EXPECT_EQ(s.rowCount(), 2);
    // Row 2 exists by now, so Enter at the end of row 1 leaves the focus in row 1.
    EXPECT_EQ(s.enterInGrid(1, ColCardNo).row, 1);
    // The loop ends only because Enter on the last row keeps adding rows. Should that stop without
    // a notice, this test would hang and not fail. At 201 grid rows the next Enter brings the
    // notice and adds nothing.
    while (s.gridRowCount() < 201)
        EXPECT_FALSE(s.enterInGrid(s.rowCount(), ColCardNo).notice);
    EXPECT_EQ(s.enterInGrid(s.rowCount(), ColCardNo).notice, QStringLiteral("您所输入的网格的行数已超出!"));
    EXPECT_EQ(s.gridRowCount(), 201);
}

TEST_F(PaymentSheetTest, AnAmountThatIsNoNumberStopsTheComputationAndIsEmptied)
{
    PaymentSheet& s = sheet("100", {{"现金", "人民币", "12-3"}});
    const auto notice = s.recomputeTotals();
    ASSERT_FALSE(notice);  // the set-up's recomputation met it first
    // The cell reads 0 at this point, whereas directly after a refusal, as at the end of this
    // test, it is empty.
    EXPECT_EQ(s.cell(1, ColAmount), "0");
    s.setCell(1, ColAmount, QStringLiteral("1-2"));
    const auto again = s.recomputeTotals();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text, "系统要求输入的是数值,请重新输入!");
    EXPECT_EQ(s.cell(1, ColAmount), "");
}

// An amount below a fen or past the columns is no amount either: refused with the same words,
// never booked as typed nor rounded behind the cashier's back.
TEST_F(PaymentSheetTest, AnAmountBelowAFenOrPastTheColumnsIsNoNumber)
{
    PaymentSheet& s = sheet("100", {{"现金", "人民币", "100"}});
    // The first three carry a non-zero digit below the fen, and the last is one fen more than
    // 999999999999.99. Trailing zeros alone do no harm: 48.50000 is accepted further down and
    // shown as 48.50.
    for (const char* typed : {"48.50100", "0.001", "0.005", "1000000000000.00"}) {
        SCOPED_TRACE(typed);
        // The amount has to be typed anew for each text, because every refusal empties the cell.
        s.setCell(1, ColAmount, QString::fromLatin1(typed));
        const auto notice = s.recomputeTotals();
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text, "系统要求输入的是数值,请重新输入!");
        EXPECT_EQ(s.cell(1, ColAmount), "");
    }
    s.setCell(1, ColAmount, QStringLiteral("48.50000"));
    EXPECT_FALSE(s.recomputeTotals());
    EXPECT_EQ(s.cell(1, ColYuan), "48.50");
}

// The cash change dialog's two amounts: whole fen, or the field's own words.
TEST(CashChangeRule, AnAmountBelowAFenIsNoNumber)
{
    CashChange c;
    c.setDue(QStringLiteral("60.00"));
    c.setGiven(QStringLiteral("100"));
    ASSERT_FALSE(c.show());
    EXPECT_EQ(c.changeText(), "40.00");
    // A refused amount leaves the last change of 100 - 60 = 40.00 standing. The next valid one,
    // 60.50, replaces it with 0.50.
    const auto given = c.givenChanged(QStringLiteral("60.50100"));
    ASSERT_TRUE(given);
    EXPECT_EQ(given->text, "实收病人现金的数值不是有效的数值，请重新输入！");
    EXPECT_EQ(c.changeText(), "40.00") << "the change stays what the last amount gave";
    EXPECT_FALSE(c.givenChanged(QStringLiteral("60.50")));
    EXPECT_EQ(c.changeText(), "0.50");
    // A fresh calculation with a valid given amount, so that the due amount alone can cause the
    // refusal. The notice's field tells the dialog which input to return to.
    CashChange d;
    d.setDue(QStringLiteral("12.505"));
    d.setGiven(QStringLiteral("20"));
    const auto due = d.show();
    ASSERT_TRUE(due);
    EXPECT_EQ(due->text, "应收病人现金的数值不是有效的数值，请重新输入！");
    EXPECT_EQ(due->field, CashChange::Field::Due);
}

struct ModeListCase {
    const char* name;
    const char* onlyCash;
    bool deposit;
    bool withoutTransfer;
    QStringList expected;
    bool depositInDictionary = false;   // the site's mode dictionary names the deposit too
};

class ModeList : public PaymentSheetTest, public ::testing::WithParamInterface<ModeListCase> {};

TEST_P(ModeList, ListsTheModesAsTheSettingsSay)
{
    // The setting and any change to the dictionary must be in place before loadLists reads them,
    // which is why these tests build the sheet by hand and skip the fixture's helper.
    session::chargeParameters.settle.ghjfyclxjbrzyxyxjzffs = QString::fromLatin1(GetParam().onlyCash);
    if (GetParam().withoutTransfer) {
        db::SaveScope save(db());
        db().exec(QStringLiteral("DELETE FROM BM_BRZFFS WHERE ZFFSBH = 2"));
        save.commit();
    }
    if (GetParam().depositInDictionary) {
        db::SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (19, '预交金')"));
        save.commit();
    }
    PaymentSheet s(db(), session::loggedInOperator());
    // Goes before loadLists, which decides with it whether the deposit is offered.
    s.setDepositAllowed(GetParam().deposit);
    s.loadLists();
    EXPECT_EQ(s.modes(), GetParam().expected);
    EXPECT_EQ(s.currencies(), (QStringList{QStringLiteral("人民币"), QStringLiteral("美元")}));
    EXPECT_EQ(s.cardClasses(), QStringList{QStringLiteral("工商银行卡")});
}

// The dictionary holds transfer as 2 and bank card as 3, yet the list shows the bank card first:
// the two change places. Without a transfer mode there is nothing to swap and the rest keep their
// order. The cash setting cuts the list down to 现金 whatever else is seeded.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeList,
    ::testing::Values(
        ModeListCase{"swapped", "N", false, false, {"现金", "银行卡", "转账", "电子钱包"}},
        ModeListCase{"withoutTransferUnchanged", "N", false, true, {"现金", "银行卡", "电子钱包"}},
        ModeListCase{"depositAppended", "N", true, false, {"现金", "银行卡", "转账", "电子钱包", "预交金"}},
        ModeListCase{"onlyCash", "Y", false, false, {"现金"}},
        // The deposit is offered only when the caller allows it, once, last, whatever the
        // dictionary holds.
        ModeListCase{"depositOfTheDictionaryLeftOut", "N", false, false, {"现金", "银行卡", "转账", "电子钱包"}, true},
        ModeListCase{"depositOfTheDictionaryOnceLast", "N", true, false, {"现金", "银行卡", "转账", "电子钱包", "预交金"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaymentSheetTest, OtherCardClassSettingGivesTheTwoFixedClasses)
{
    // With this setting the seeded card class is not offered; the two classes come from the sheet
    // itself.
    session::chargeParameters.settle.yhklb = QStringLiteral("Y");
    PaymentSheet s(db(), session::loggedInOperator());
    s.loadLists();
    EXPECT_EQ(s.cardClasses(), (QStringList{QStringLiteral("信用卡"), QStringLiteral("医保卡")}));
}

TEST_F(PaymentSheetTest, ChoosingAModeFillsTheFittingCategory)
{
    PaymentSheet& s = sheet("100", {});
    // An empty choice falls back to cash, with 人民币 as its category. Moving to the bank card
    // replaces that category with a card class, since a category left from the old mode would not
    // fit the new one.
    s.chooseMode(1, QString());
    EXPECT_EQ(s.cell(1, ColMode), "现金");
    EXPECT_EQ(s.cell(1, ColCategory), "人民币");
    s.chooseMode(1, QStringLiteral("银行卡"));
    EXPECT_EQ(s.cell(1, ColCategory), "工商银行卡");
    EXPECT_EQ(s.categoriesFor(1), QStringList{QStringLiteral("工商银行卡")});
}

TEST_F(PaymentSheetTest, DepositPartIsShownApartAndNamedInTheQuestion)
{
    // 30 from the deposit and 70 in cash cover the 100. The question names the 70.00 to be
    // collected, not the full 100.00.
    PaymentSheet& s = sheet("100", {{"预交金", "人民币", "30"}, {"现金", "人民币", "70"}});
    EXPECT_TRUE(s.cashPartShown());
    EXPECT_EQ(s.cashPartText(), "70.00");
    db::SaveScope save(db());
    ask.answer(Answer::No);
    const ConfirmOutcome out = s.confirm(ask, save);
    EXPECT_EQ(out.kind, ConfirmOutcome::Kind::Stay);
    EXPECT_EQ(ask.last().text, "确认合计实收[折合人民币]为：70.00 元！");
    // A No leaves the save open, so the caller can let the cashier correct the sheet and confirm
    // again, or cancel.
    EXPECT_FALSE(save.finished());
}

struct CheckCase {
    const char* name;
    const char* due;
    std::vector<std::array<const char*, 3>> rows;
    const char* text;
};

class ConfirmChecks : public PaymentSheetTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ConfirmChecks, ACheckStopsTheConfirmationWithItsWords)
{
    PaymentSheet& s = sheet(GetParam().due, GetParam().rows);
    db::SaveScope save(db());
    callerRows();
    // A failed check shows a notice, which is answered with Ok; the Yes and No answers belong to
    // the question before booking.
    ask.answer(Answer::Ok);
    const ConfirmOutcome out = s.confirm(ask, save);
    EXPECT_EQ(out.kind, ConfirmOutcome::Kind::Stay);
    EXPECT_EQ(ask.last().caption, "提示");
    EXPECT_EQ(ask.last().text, QString::fromUtf8(GetParam().text));
    // The checks run before anything is booked: no payment row exists, and the caller's header row
    // still waits in the open save.
    EXPECT_FALSE(save.finished());
    EXPECT_EQ(count(QStringLiteral("SF_BRZFMX")), 0);
}

// The first case has the full amount but no card number. In the second, 90 falls short of 100. In
// the third, 60 is handed back where 50 is owed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfirmChecks,
    ::testing::Values(CheckCase{"cardNumber", "100", {{"银行卡", "工商银行卡", "100"}}, "系统要求输入银行卡号!"},
                      CheckCase{"tooLittle", "100", {{"现金", "人民币", "90"}},
                                "病人交费金额不足，请提示病人补交不足部分的金额！"},
                      CheckCase{"refundTooMuch", "-50", {{"现金", "人民币", "-60"}}, "多退病人退款金额，请修改退款金额!"}),
    [](const auto& info) { return std::string(info.param.name); });

// Money goes back to a card only through the card's refund call: wallet rows never below 0, a
// bank-card row below 0 only in a refund, for a POS refund journalled under its reference with
// that amount. Cash may be given back.
struct NegativeRowCase {
    const char* name;
    const char* due;
    bool refund;
    std::vector<std::array<const char*, 4>> rows; // mode, category, amount, card number
    const char* refused;                          // nullptr: booked
};

class NegativeCardRows : public PaymentSheetTest, public ::testing::WithParamInterface<NegativeRowCase> {};

TEST_P(NegativeCardRows, OnlyARefundWithItsCardCallGoesBelowZero)
{
    const NegativeRowCase& c = GetParam();
    {
        db::SaveScope seed(db());
        // The patient's POS refund of 50.00, journalled under RF0002.
        db().exec(QStringLiteral("INSERT INTO SF_POSLSZ (XTGZH0, BRID00, JYLX00, JYJE00, XTCKH0, ZT0000) "
                                 "VALUES (1, 1, '02', -50, 'RF0002', '0')"));
        // The journal entry is committed in a save of its own before the test's save begins, so it
        // does not depend on how that one ends.
        seed.commit();
    }
    std::vector<std::array<const char*, 3>> rows;
    // The helper takes three texts per row, so the card number is left out here and set on the
    // finished sheet below.
    for (const auto& r : c.rows)
        rows.push_back({r[0], r[1], r[2]});
    PaymentSheet& s = sheet(c.due, rows);
    s.setTerms({c.refund ? 1 : 0, Money(), 0});
    // The journalled refund belongs to patient 1, so the sheet has to name the same patient.
    s.setPatient(1);
    for (int n = 1; n <= int(c.rows.size()); ++n)
        s.setCell(n, ColCardNo, QString::fromUtf8(c.rows[size_t(n - 1)][3]));
    s.recomputeTotals();
    db::SaveScope save(db());
    callerRows();
    ask.answer(c.refused ? Answer::Ok : Answer::Yes);
    const ConfirmOutcome out = s.confirm(ask, save);
    if (c.refused) {
        EXPECT_EQ(out.kind, ConfirmOutcome::Kind::Stay);
        EXPECT_EQ(ask.last().text, QString::fromUtf8(c.refused));
        // The focus returned with the refusal points at the amount, the cell the cashier has to
        // change.
        EXPECT_EQ(out.focus.column, ColAmount);
        EXPECT_FALSE(save.finished());
        EXPECT_EQ(count(QStringLiteral("SF_BRZFMX")), 0);
        return;
    }
    EXPECT_EQ(out.kind, ConfirmOutcome::Kind::Paid) << ask.last().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("SF_BRZFMX")), int(c.rows.size()));
}

// In every case the rows add up to the amount due, for example 150 - 100 = 50, so neither the
// shortfall check nor the refund limit can be what stops it. RF0009 has no journal entry, and -40
// does not match the -50 journalled under RF0002. Zero is allowed for a wallet.
INSTANTIATE_TEST_SUITE_P(
    Cases, NegativeCardRows,
    ::testing::Values(
        NegativeRowCase{"walletBelowZeroInACharge", "50", false, {{"现金", "人民币", "150", ""}, {"电子钱包", "人民币", "-100", ""}},
                        "电子钱包的支付金额不能为负数,请重新输入!"},
        NegativeRowCase{"cardBelowZeroInACharge", "50", false, {{"现金", "人民币", "150", ""}, {"银行卡", "工商银行卡", "-100", "RF0002"}},
                        "银行卡的支付金额为负数时必须有该卡的刷卡退款交易,请重新输入!"},
        NegativeRowCase{"walletRefund", "-50", true, {{"电子钱包", "人民币", "-50", ""}}, "电子钱包的支付金额不能为负数,请重新输入!"},
        NegativeRowCase{"cardRefundWithoutItsCall", "-50", true, {{"银行卡", "工商银行卡", "-50", "RF0009"}},
                        "银行卡的支付金额为负数时必须有该卡的刷卡退款交易,请重新输入!"},
        NegativeRowCase{"cardRefundOfAnotherAmount", "-40", true, {{"银行卡", "工商银行卡", "-40", "RF0002"}},
                        "银行卡的支付金额为负数时必须有该卡的刷卡退款交易,请重新输入!"},
        NegativeRowCase{"cardRefundWithItsCall", "-50", true, {{"银行卡", "工商银行卡", "-50", "RF0002"}}, nullptr},
        NegativeRowCase{"cashRefund", "-50", true, {{"现金", "人民币", "-50", ""}}, nullptr},
        NegativeRowCase{"walletAtZero", "0", false, {{"电子钱包", "人民币", "0", ""}}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaymentSheetTest, ARefundIsLabelledAsOne)
{
    // The change is received less due with the signs kept: -60 - (-50) = -10.00. A negative due
    // amount is enough to switch both labels.
    PaymentSheet& s = sheet("-50", {{"现金", "人民币", "-60"}});
    EXPECT_EQ(s.dueLabel(), "应退(元)");
    EXPECT_EQ(s.receivedLabel(), "合计实退(￥)");
    EXPECT_EQ(s.changeText(), "-10.00");
}

// SP_SF_BRZFMX refusing its second row, for as long as the test runs.
class RefuseSecondRow {
public:
    // The procedure must already be registered, because the result is dereferenced at once.
    RefuseSecondRow() : m_original(db::findProcedure(QStringLiteral("SP_SF_BRZFMX")))
    {
        db::ProcedureDef def = *m_original;
        // The closure holds its own copy of the original body. Looking the procedure up by name
        // during the call would find this wrapper again and recurse without end.
        def.body = [body = m_original->body](db::ProcCall& call) {
            // AD_DYCS00 carries the row's place on the sheet, so row 1 goes through to the real
            // body and is written before row 2 is refused.
            if (call.integer(QStringLiteral("AD_DYCS00")) == 2)
                return call.refuse(QStringLiteral("支付方式错误!"), QStringLiteral("row 2"));
            body(call);
        };
        db::registerProcedure(def);
    }
    // Restoring in the destructor also covers a test that leaves early through an ASSERT; later
    // tests in the same process would otherwise meet the refusing procedure.
    ~RefuseSecondRow() { db::registerProcedure(*m_original); }

private:
    // Shared ownership keeps the original definition alive while the replacement stands in the
    // registry.
    std::shared_ptr<const db::ProcedureDef> m_original;
};

TEST_F(PaymentSheetTest, ARefusedSecondRowRollsBackEverythingIncludingTheCallersRows)
{
    PaymentSheet& s = sheet("100", {{"现金", "人民币", "50"}, {"转账", "人民币", "50"}});
    // Declared outside the inner block, so it outlives the save and is still in force during the
    // whole confirmation.
    RefuseSecondRow refuse;
    {
        db::SaveScope save(db());
        callerRows();
        ask.answer(Answer::Yes);
        const ConfirmOutcome out = s.confirm(ask, save);
        ASSERT_EQ(out.kind, ConfirmOutcome::Kind::Failed);
        EXPECT_EQ(out.caption, "操作失败");
        // The two texts given to refuse come back apart: the first as the message for the cashier,
        // the second as the detail.
        EXPECT_EQ(out.message, "支付方式错误!");
        EXPECT_EQ(out.detail, "row 2");
        EXPECT_TRUE(save.finished());
    }
    // Row 1 had been accepted, so a zero here shows that it was undone together with the caller's
    // header.
    EXPECT_EQ(count(QStringLiteral("SF_BRZFMX")), 0);
    EXPECT_EQ(count(QStringLiteral("SF_BRJFB0")), 0);
}

TEST_F(PaymentSheetTest, CancelRollsTheCallersSaveBack)
{
    {
        db::SaveScope save(db());
        callerRows();
        // Cancel is static and works on the save alone, so no sheet is needed. It finishes the
        // scope, and the caller must not use it for further writes.
        PaymentSheet::cancel(save);
        EXPECT_TRUE(save.finished());
    }
    EXPECT_EQ(count(QStringLiteral("SF_BRJFB0")), 0);
}

TEST_F(PaymentSheetTest, TwoRowsAreBookedInOrderWithTheSameChangeAndRounding)
{
    session::gParamSswutscl = QStringLiteral("Y");
    // The cash counts as 40.3 because 40.25 goes to one decimal, so 60 + 40.3 - 100 leaves 0.3
    // change. That is already whole jiao and the rounding is zero.
    PaymentSheet& s = sheet("100", {{"银行卡", "工商银行卡", "60"}, {"现金", "人民币", "40.25"}});
    s.setCell(1, ColCardNo, QStringLiteral("6222"));
    db::SaveScope save(db());
    ask.answer(Answer::Yes);
    ASSERT_EQ(s.confirm(ask, save).kind, ConfirmOutcome::Kind::Paid);
    const db::ResultSet rows = db().query(QStringLiteral("SELECT * FROM SF_BRZFMX ORDER BY DYCS00"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].str(u"YHKH00"), "6222");
    EXPECT_EQ(rows[0].str(u"WBHLMC"), "工商银行卡");
    EXPECT_EQ(rows[1].money(u"ZFJE00"), yuan("40.3"));
    for (const db::Row& r : rows) {
        // The change belongs to the whole sheet and is repeated on both rows. Adding ZHHBJE over
        // the rows of one payment would count 0.3 twice.
        EXPECT_EQ(r.money(u"ZHHBJE"), yuan("0.3"));
        EXPECT_EQ(r.money(u"SSWRJE"), Money());
    }
}

struct CashCase {
    const char* name;
    const char* due;
    const char* given;
    const char* change;
    const char* paid;
};

// Needs neither database nor session, so it takes the parameter straight from TestWithParam.
class CashChangeRule : public ::testing::TestWithParam<CashCase> {};

TEST_P(CashChangeRule, ShowsTheChangeAndTheAnnouncedText)
{
    CashChange rule;
    rule.setDue(QString::fromLatin1(GetParam().due));
    rule.setGiven(QString::fromLatin1(GetParam().given));
    EXPECT_FALSE(rule.show());
    EXPECT_EQ(rule.changeText(), QString::fromLatin1(GetParam().change));
    EXPECT_EQ(rule.paidText(), QString::fromLatin1(GetParam().paid));
}

// The change is given less due and may be negative. The announced text keeps the given amount as
// typed and appends the change after a hyphen, so 10 against 12.50 reads 10--2.50 with two signs.
// Empty cash counts as 0.
INSTANTIATE_TEST_SUITE_P(Cases, CashChangeRule,
                         ::testing::Values(CashCase{"change", "12.50", "20", "7.50", "20-7.50"},
                                           CashCase{"tooLittle", "12.50", "10", "-2.50", "10--2.50"},
                                           CashCase{"emptyCash", "12.50", "", "-12.50", "0--12.50"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CashChangeNotices, TextsThatAreNoNumbersAreRefused)
{
    CashChange rule;
    rule.setDue(QStringLiteral("x"));
    auto notice = rule.show();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text, "应收病人现金的数值不是有效的数值，请重新输入！");
    EXPECT_EQ(notice->field, CashChange::Field::Due);
    rule.setDue(QStringLiteral("5"));
    // The given amount is judged as it changes, without another call of show. Once 8 is accepted,
    // the change is computed directly from the new due amount: 8 - 5 = 3.00.
    notice = rule.givenChanged(QStringLiteral("1a"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text, "实收病人现金的数值不是有效的数值，请重新输入！");
    EXPECT_FALSE(rule.givenChanged(QStringLiteral("8")));
    EXPECT_EQ(rule.changeText(), "3.00");
}

// An amount beyond what a money column holds is no number, in either field; the largest one is
// shown and its change computed exactly.
TEST(CashChangeNotices, AnAmountBeyondTheColumnsIsRefusedAndTheLargestShown)
{
    CashChange rule;
    rule.setDue(QStringLiteral("12345678901234.56"));
    auto notice = rule.show();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text, "应收病人现金的数值不是有效的数值，请重新输入！");
    EXPECT_EQ(notice->field, CashChange::Field::Due);

    rule.setDue(QStringLiteral("12.50"));
    rule.setGiven(QStringLiteral("20"));
    ASSERT_FALSE(rule.show());
    // One fen above the largest amount accepted below. The change of 20 - 12.50 = 7.50 stays on
    // display.
    notice = rule.givenChanged(QStringLiteral("1000000000000"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text, "实收病人现金的数值不是有效的数值，请重新输入！");
    EXPECT_EQ(rule.changeText(), "7.50") << "the last change stands";

    EXPECT_FALSE(rule.givenChanged(QStringLiteral("999999999999.99")));
    EXPECT_EQ(rule.changeText(), "999999999987.49");
    EXPECT_EQ(rule.paidText(), "999999999999.99-999999999987.49");
    // The limit holds for the two inputs, not for their difference: 999999999999.99 less its own
    // negative gives 1999999999999.98, which is still shown to the fen.
    rule.setDue(QStringLiteral("-999999999999.99"));
    ASSERT_FALSE(rule.show());
    EXPECT_EQ(rule.changeText(), "1999999999999.98");
}

} // namespace
} // namespace his::settle
