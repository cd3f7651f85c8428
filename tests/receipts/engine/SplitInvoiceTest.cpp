// Splitting an invoice: the shares, the receipt-form split's amounts and checks, the template-form
// split's computation, serials, and the registration of the new invoices in one save.
#include "invoice/engine/GuangzhouInvoice.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "receipts/engine/SplitGuangzhouModel.h"
#include "receipts/engine/SplitInvoiceModel.h"
#include "receipts/engine/SplitRegistration.h"
#include "server/procedures/InvoiceSplitRules.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <gtest/gtest.h>

#include <atomic>

namespace his::receipts {
namespace {

// Checks how one invoice is divided, from the bare arithmetic up to the rows in the database. The
// share functions fix the rounding, the two form models build on them and are driven as a user
// would, by loading, adding and typing, and the registration tests then write the new invoices and
// look at the source, the book and the lines. The amounts of the parts have to equal the source to
// the fen at each level. The database tests share one settled invoice of 100.00 and one book, and
// look both at what a split changes and at what a refusal leaves alone.
Money yuan(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

// Two decimals for each share, so a failed comparison shows readable amounts and 0 appears as
// "0.00".
QStringList texts(const std::vector<Money>& shares)
{
    QStringList out;
    for (Money m : shares)
        out << m.toString(2);
    return out;
}

// Each share but the last is the rounded quotient, and the last takes what is left: 0.50 / 4
// rounds to 0.13, and 0.50 - 3 × 0.13 = 0.11.
TEST(SplitShares, SpreadTheRestOnTheLastAndNeverBelowZero)
{
    struct Case {
        const char* amount;
        int n;
        QStringList shares;
    };
    // For 0.05 over ten, the rounded 0.01 taken nine times would be 0.09 and leave the last at
    // -0.04. The shares therefore become 0.00 and the last takes all of it. With 0.01 over two the
    // rounded share just fits and the last is 0.00. A negative amount mirrors the positive one.
    for (const Case& c : {Case{"100.00", 3, {S("33.33"), S("33.33"), S("33.34")}},
                          Case{"0.50", 4, {S("0.13"), S("0.13"), S("0.13"), S("0.11")}},
                          Case{"10.50", 2, {S("5.25"), S("5.25")}},
                          Case{"0.05", 10, {S("0.00"), S("0.00"), S("0.00"), S("0.00"), S("0.00"), S("0.00"), S("0.00"), S("0.00"),
                                            S("0.00"), S("0.05")}},
                          Case{"0.01", 2, {S("0.01"), S("0.00")}},
                          Case{"-0.05", 10, {S("0.00"), S("0.00"), S("0.00"), S("0.00"), S("0.00"), S("0.00"), S("0.00"), S("0.00"),
                                             S("0.00"), S("-0.05")}}})
        EXPECT_EQ(texts(server::SplitShares(yuan(c.amount), c.n)), c.shares) << c.amount << " / " << c.n;
    // Even means that the last share equals the others, not merely that the sum is right.
    EXPECT_TRUE(server::SplitIsEven(yuan("10.00"), 2));
    EXPECT_FALSE(server::SplitIsEven(yuan("100.00"), 3));
    EXPECT_FALSE(server::SplitIsEven(yuan("0.01"), 2));
}

// The shares must agree in both directions: the lines of one invoice add up to its share of the
// total, and the parts of one line add up to that line.
TEST(SplitShares, LinesAddUpPerLineAndPerInvoice)
{
    const std::vector<Money> lines{yuan("50.00"), yuan("50.00"), yuan("0.01")};
    const auto shares = server::SplitLines(lines, 3);
    // 100.01 / 3 rounds to 33.34, so the invoices are 33.34, 33.34 and 33.33: here the last is the
    // smaller one.
    const std::vector<Money> totals = server::SplitShares(yuan("100.01"), 3);
    for (size_t i = 0; i < 3; ++i) {
        Money invoice;
        // The first index is the invoice, the second the line.
        for (Money m : shares[i]) {
            invoice += m;
            EXPECT_GE(m, Money());
        }
        EXPECT_EQ(invoice, totals[i]) << i;
    }
    for (size_t j = 0; j < lines.size(); ++j)
        EXPECT_EQ(shares[0][j] + shares[1][j] + shares[2][j], lines[j]) << j;
}

// k counts from 1, and 1 gives the serial itself: "0099" with k = 3 becomes "0101".
TEST(SplitShares, SerialsNumberOnKeepingTheirWidth)
{
    struct Case {
        const char* serial;
        int k;
        const char* expected;
    };
    // Leading zeros are kept, and the number grows by a digit when it has to. The twenty-digit
    // cases do not fit a signed 64-bit integer, so the sum cannot go through one. Text in front of
    // the digits stays, and a serial without digits gives an empty text.
    for (const Case& c : {Case{"0099", 3, "0101"}, Case{"99", 3, "101"}, Case{"000123", 2, "000124"},
                          Case{"00056780", 2, "00056781"}, Case{"99999999999999999999", 2, "100000000000000000000"},
                          Case{"12345678901234567890", 3, "12345678901234567892"}, Case{"[补打]000123", 2, "[补打]000124"},
                          Case{"0099", 1, "0099"}, Case{"", 2, ""}, Case{"ABC", 2, ""}})
        EXPECT_EQ(server::SplitSerialNo(S(c.serial), c.k), S(c.expected)) << c.serial;
}

// Puts the whole amount in the first fee column, so column and total are the same and each share
// can be read from column 1. The ratio decides whether the form may split: 10000 allows it and
// 2000 does not.
invoice::GuangzhouReceipt receiptOf(const char* column1, qint64 ratio = 10000)
{
    invoice::GuangzhouReceipt g;
    g.serialNo = S("000123");
    g.date = S("20261214");
    g.patientLine = S("周子涵");
    // The array counts from 0, while amountText() and setAmount() count columns from 1.
    g.columns[0] = S(column1);
    g.total = g.selfPayTotal = S(column1);
    g.difference = S("0.00");
    g.operatorName = S("收费员甲");
    g.selfPayRatio = ratio;
    return g;
}

TEST(SplitInvoiceModel, SpreadsTypesTotalsAndChecks)
{
    SplitInvoiceModel m;
    m.load(receiptOf("100.00"), 8801, 9901);
    m.setFormMode(S("1"));
    ASSERT_TRUE(m.splitMode());
    m.setSerials(S("000123"), {});
    // setCount() returns a message only when it refuses, so false here means that the count was
    // taken and the amounts were spread.
    EXPECT_FALSE(m.setCount(3));
    m.fillHeaders(S("张敏"));
    EXPECT_EQ(m.amountText(1, 1), S("33.33"));
    EXPECT_EQ(m.amountText(2, 1), S("33.33"));
    EXPECT_EQ(m.amountText(3, 1), S("33.34"));
    EXPECT_EQ(m.page(2).serial, S("000124")) << "the width is kept";
    EXPECT_EQ(m.status(), S("发票金额:100.00、拆分发票总额:100.00、拆分发票后剩余金额:0.00"));
    // An empty result means that the invoices may be printed.
    EXPECT_FALSE(m.check());

    // "7" typed into an empty counted column of new invoice 2: totals, capitals and status follow.
    m.setAmount(2, 9, S("7"));
    EXPECT_EQ(m.page(2).total, S("40.33"));
    EXPECT_EQ(m.page(2).personal, S("40.33"));
    EXPECT_EQ(m.page(2).billed, S("0.00"));
    EXPECT_EQ(m.page(2).capitals, S("肆拾元零叁角叁分"));
    // The typed 7.00 is not taken from the other invoices, so the parts come to 107.00 and the
    // rest falls below zero. check() then refuses with both sums in its message.
    EXPECT_TRUE(m.status().endsWith(S("剩余金额:-7.00")));
    EXPECT_EQ(m.amountText(2, 9), S("7.00")) << "on leaving";
    EXPECT_EQ(m.check().value_or(QString()), S("收费票据打印失败！\r新收费票据的总金额[107.00元]应该与原收费票据[100.00元]的金额相等！\r"
                                                "请仔细核对后再打印！"));
    EXPECT_FALSE(SplitInvoiceModel::acceptsKey(S("7.5"), u'.'));
    // One decimal point is allowed: the key is taken while the text has none and refused once it
    // has.
    EXPECT_TRUE(SplitInvoiceModel::acceptsKey(S("7"), u'.'));
    EXPECT_FALSE(SplitInvoiceModel::acceptsKey(S("7"), u'a'));
    // Emptied again, so that the parts come to 100.00 and the next check() can pass.
    m.setAmount(2, 9, {});

    // The parts of the examination and treatment fees are not counted.
    for (int c : {7, 8, 17, 18})
        m.setAmount(1, c, S("5"));
    EXPECT_EQ(m.page(1).total, S("33.33"));
    EXPECT_FALSE(m.check());

    // Count 3 lowered to 2: invoice 3 emptied, the rest spread again.
    EXPECT_FALSE(m.setCount(2));
    EXPECT_FALSE(m.pageVisible(3));
    EXPECT_EQ(m.amountText(3, 1), QString());
    EXPECT_EQ(m.amountText(2, 1), S("50.00"));
    // A refused count changes nothing, so the form stays at 2.
    EXPECT_EQ(m.setCount(11), S("系统设置收费票据最多的张数为10张！"));
    EXPECT_EQ(m.count(), 2);

    // A shown invoice of 0 is refused, whichever it is.
    EXPECT_FALSE(m.setCount(3));
    m.setAmount(3, 1, S("0"));
    m.setAmount(2, 1, S("66.67"));
    EXPECT_EQ(m.check(), S("打印失败，请核对[新发票3]的内容，系统不允许打印空白发票！"));
}

// Rounding up would give nine invoices 0.01 and leave -0.04 for the tenth; the model must follow
// the share functions here.
TEST(SplitInvoiceModel, ASpreadOfFiveFenNeverGoesBelowZeroAndARatioNotOneDoesNotSplit)
{
    SplitInvoiceModel m;
    m.load(receiptOf("0.05"), 8801, 9901);
    m.setFormMode(S("1"));
    m.setCount(10);
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(m.amountText(k, 1), S("0.00")) << k;
    EXPECT_EQ(m.amountText(10, 1), S("0.05"));

    SplitInvoiceModel other;
    other.load(receiptOf("100.00", 2000), 8801, 9901);
    other.setFormMode(S("1"));
    EXPECT_FALSE(other.splitMode());
    EXPECT_FALSE(other.statusVisible());
    other.setCount(3);
    EXPECT_EQ(other.amountText(2, 1), QString()) << "nothing spread";
}

// The remaining fee is the total less the medicine fee, so the fee fields add up to the total
// whatever pair a case passes in.
invoice::GuangzhouNewInvoice newInvoiceOf(const char* total, const char* medicine)
{
    invoice::GuangzhouNewInvoice v;
    v.invoiceNo = S("9901");
    v.serialNo = S("0099");
    v.patientName = S("周子涵");
    v.date = S("20141005");
    v.cashPaid = S(total);
    v.selfPaid = S(total);
    v.billedAmount = S("0.00");
    v.medicineFee = S(medicine);
    v.consultFee = S("0.00");
    v.treatmentFee = S("0.00");
    v.otherFee = (yuan(total) - yuan(medicine)).toString(2);
    v.selfPayDrugs = v.selfPayItems = v.selfPayTotal = S("0.00");
    return v;
}

TEST(GuangzhouSplitModel, FieldsAddUpSerialsAndChecks)
{
    // An empty refusal stands for a split that may be printed; the even flag concerns the totals
    // alone.
    struct Case {
        const char* total;
        const char* medicine;
        int n;
        bool even;
        QStringList totals, medicines;
        const char* refusal;
    };
    // In the second case 3.00 divides evenly though its medicine fee of 1.00 does not, and the
    // split still counts as even. In the last case both fields put the single fen on the first
    // invoice, so the second is blank and refused.
    for (const Case& c : {Case{"10.00", "10.00", 2, true, {S("5.00"), S("5.00")}, {S("5.00"), S("5.00")}, ""},
                          Case{"3.00", "1.00", 3, true, {S("1.00"), S("1.00"), S("1.00")}, {S("0.33"), S("0.33"), S("0.34")}, ""},
                          Case{"100.00", "100.00", 3, false, {S("33.33"), S("33.33"), S("33.34")}, {S("33.33"), S("33.33"), S("33.34")}, ""},
                          Case{"0.01", "0.01", 2, false, {S("0.01"), S("0.00")}, {S("0.01"), S("0.00")},
                               "打印失败，请核对[新发票2]的内容，系统不允许打印空白发票！"}}) {
        GuangzhouSplitModel m;
        // Mode and reprint flag are set before open(), which decides by them what the form starts
        // with.
        m.splitMode = S("Y");
        m.reprintFlag = S("N");
        m.open(newInvoiceOf(c.total, c.medicine), true);
        ASSERT_EQ(m.count(), 0);
        // Each add() opens one more invoice, and the amounts read below are those spread over all
        // n.
        for (int i = 0; i < c.n; ++i)
            EXPECT_FALSE(m.add());
        QStringList totals, medicines;
        for (int k = 1; k <= c.n; ++k) {
            totals << m.tab(k).amount(GzSplitField::Total);
            medicines << m.tab(k).amount(GzSplitField::Medicine);
        }
        EXPECT_EQ(totals, c.totals) << c.total;
        EXPECT_EQ(medicines, c.medicines) << c.total;
        EXPECT_EQ(m.even(c.n), c.even) << c.total;
        EXPECT_EQ(m.CheckSplitTotals().value_or(QString()), S(c.refusal)) << c.total;
        EXPECT_EQ(m.tab(1).serial, S("0099"));
        // The last tab must carry the number that the serial function gives for its position, so
        // form and registration number alike.
        EXPECT_EQ(m.tab(c.n).serial, server::SplitSerialNo(S("0099"), c.n));
        EXPECT_EQ(m.tab(1).pickerDate, QDate(2014, 10, 5));
    }
    GuangzhouSplitModel m;
    m.splitMode = S("Y");
    m.reprintFlag = S("N");
    m.open(newInvoiceOf("10.00", "10.00"), true);
    for (int i = 0; i < 5; ++i)
        m.add();
    // This form stops at five invoices, the other one at ten.
    EXPECT_EQ(m.add(), S("系统设置一张收费票据最多的张数为5张！"));
    EXPECT_EQ(m.tab(3).serial, S("0101"));
    // The date belongs to a single tab: the record of tab 2 changes, while tab 3 keeps the date of
    // the source.
    m.setDate(2, QDate(2026, 12, 15));
    EXPECT_EQ(m.CopyTabToInvoiceRecord(2).date, S("20261215"));
    EXPECT_EQ(m.CopyTabToInvoiceRecord(3).date, S("20141005"));
    // Takes away the last tab and empties its fields, so no old name or amount remains behind a
    // hidden tab.
    m.remove();
    EXPECT_FALSE(m.tabShown(5));
    EXPECT_EQ(m.tab(5).name, QString()) << "cleared";

    GuangzhouSplitModel reprint;
    reprint.splitMode = S("Y");
    reprint.reprintFlag = S("Y");
    reprint.invoiceSerial = S("0099");
    reprint.open(newInvoiceOf("10.00", "10.00"), true);
    // A reprint opens with one tab already active and unsplit, where the other forms above start
    // at 0. The mark is added to the serial shown.
    EXPECT_EQ(reprint.count(), 1);
    EXPECT_EQ(reprint.activeTab(), 1);
    EXPECT_EQ(reprint.tab(1).serial, S("0099(补打)"));
    EXPECT_EQ(reprint.tab(1).amount(GzSplitField::Total), S("10.00"));

    GuangzhouSplitModel view;
    view.splitMode = S("Y");
    view.reprintFlag = S("M");
    view.open(newInvoiceOf("10.00", "10.00"), true);
    EXPECT_FALSE(view.countControls());
    EXPECT_FALSE(view.printVisible());
}

// ---- the registration, on both databases ----

class SplitRegistrationTest : public test::EngineDbTest {
protected:
    // One settlement of 100.00 with its invoice 9901, two lines of 60 and 40, and a book whose
    // next number is 000124, just after the source's 000123. The split amounts and the expected
    // serials all derive from these values.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, MZDYXH, GZFPID) VALUES (1, '西药费', 1, 31), (6, '检查费', 6, 32)"));
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00) VALUES (701, 'BL701', '周子涵', 1)"));
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, ZFJE00, "
                    "JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00) VALUES (8801, 9901, 0, 701, '20261214', '09:30:00', 0, 0, "
                    "100, 100, 100, 0, 0, 100, 1001, '收费员甲', 1)"));
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00, XM0000) "
                    "VALUES (9901, 9901, '000123', '0', '1', 'N', 701, '周子涵')"));
        save.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (9901, 1, '西药费', 60, 1), "
                    "(9901, 6, '检查费', 40, 1)"));
        save.exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
                    "VALUES (31, '1001', 'Y', '1', '000124', '000100', '000199')"));
        save.commit();
    }
    QString one(const QString& sql) { return db().queryValue(sql).toString().trimmed(); }
    // A function, so each test gets its own copy and can change the reprint flag without affecting
    // another.
    SplitRequest request() const { return {9901, S("N"), false, 1001, S("张敏"), 10000}; }
    // Divides by column as well as by invoice. The invoices are 33.33, 26.67 + 6.66 = 33.33 and
    // 33.34; column 0 gives 33.33 + 26.67 = 60 and column 5 gives 6.66 + 33.34 = 40, the two lines
    // of the source.
    static std::vector<SplitInvoiceInput> threeWays()
    {
        std::vector<SplitInvoiceInput> in(3);
        in[0].columns[0] = yuan("33.33");
        in[1].columns[0] = yuan("26.67");
        in[1].columns[5] = yuan("6.66");
        in[2].columns[5] = yuan("33.34");
        return in;
    }
};

TEST_F(SplitRegistrationTest, ASplitIntoThreeGivesThreeRowsOnTheNextNumbersAndReplacesTheSource)
{
    const SplitRegistration r = RegisterColumnSplit(db(), request(), threeWays());
    ASSERT_TRUE(r.ok()) << r.message.toStdString() << r.detail.toStdString();
    // The first new invoice keeps the source's number and two come from the book, so the book
    // moves on from 000124 to 000126.
    EXPECT_EQ(r.serials, (std::vector<QString>{S("000123"), S("000124"), S("000125")}));
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 31")), S("000126"));
    // The source row stays but leaves the valid state, and the new rows point back to it. That
    // changed state is what stops a second split.
    EXPECT_EQ(one(S("SELECT PJZT00 FROM SF_PJSYQK WHERE PJH000 = 9901")), S("3"));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE YPJH00 = 9901 AND PJZT00 = '0' AND FZPJH0 = 9901")), S("3"));
    EXPECT_EQ(db().queryValue(S("SELECT SUM(XMJE00) FROM SF_PJSYMX WHERE PJH000 IN (SELECT PJH000 FROM SF_PJSYQK WHERE YPJH00 = 9901)"))
                  .toMoney()
                  .rounded(2),
              yuan("100.00"));
    EXPECT_EQ(db().queryValue(S("SELECT SUM(XMJE00) FROM SF_PJSYMX WHERE PJH000 = :id"), {{S("id"), r.ids[1]}}).toMoney().rounded(2),
              yuan("33.33"));
    // The settlement's invoices are now the three.
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM VW_SF_FP0000 WHERE JZDH00 = 8801")), S("3"));

    // The split is fixed: a second split of the same invoice is refused and leaves nothing.
    const SplitRegistration again = RegisterColumnSplit(db(), request(), threeWays());
    EXPECT_EQ(again.message, S("该发票已经拆分或作废,不能再拆分!"));
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 31")), S("000126"));
}

// Each case fails for another reason, and the checks after it are the same: no new rows, no number
// used, the source unchanged.
TEST_F(SplitRegistrationTest, ARefusalOnAnyInvoiceLeavesNothing)
{
    struct Case {
        const char* name;
        std::function<void(db::Connection&)> arrange;
        std::vector<SplitInvoiceInput> invoices;
        const char* message;
    };
    // 33.33 + 33.33 + 33.33 = 99.99, one fen below the source.
    std::vector<SplitInvoiceInput> short3 = threeWays();
    short3[2].columns[5] = yuan("33.33");
    // In the first case the book ends at 000124. The second invoice can still take that number and
    // the third finds none, so the refusal comes when part of the work is done and has to be
    // undone.
    for (const Case& c : std::vector<Case>{
             {"book used up at the third", [](db::Connection& d) { d.exec(S("UPDATE BM_PJLYQK SET PJZZH0 = '000124'")); }, threeWays(),
              "当前操作员没有可用的发票,请先领用发票!"},
             {"no book", [](db::Connection& d) { d.exec(S("UPDATE BM_PJLYQK SET SYBZ00 = 'N'")); }, threeWays(),
              "当前操作员没有可用的发票,请先领用发票!"},
             {"a fen short", [](db::Connection&) {}, short3, "拆分后的发票总金额与原发票金额不符,不能拆分!"},
             {"voided", [](db::Connection& d) { d.exec(S("UPDATE SF_PJSYQK SET PJZT00 = '1'")); }, threeWays(),
              "该发票已经拆分或作废,不能再拆分!"}}) {
        {
            db::SaveScope save(db());
            // Book and source are put back before each arrangement, since the change made for one
            // case is committed and would reach the next.
            save.exec(S("UPDATE BM_PJLYQK SET PJZZH0 = '000199', SYBZ00 = 'Y', PJDQH0 = '000124'"));
            save.exec(S("UPDATE SF_PJSYQK SET PJZT00 = '0' WHERE PJH000 = 9901"));
            c.arrange(db());
            save.commit();
        }
        // Read after the arrangement, because the voided case starts from '1' and not '0'; the
        // refusal must leave whichever state it found.
        const QString state = one(S("SELECT PJZT00 FROM SF_PJSYQK WHERE PJH000 = 9901"));
        const SplitRegistration r = RegisterColumnSplit(db(), request(), c.invoices);
        EXPECT_EQ(r.message, S(c.message)) << c.name;
        EXPECT_TRUE(r.ids.empty()) << c.name;
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE YPJH00 = 9901")), S("0")) << c.name;
        EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 31")), S("000124")) << c.name;
        EXPECT_EQ(one(S("SELECT PJZT00 FROM SF_PJSYQK WHERE PJH000 = 9901")), state) << c.name;
    }
}

// Here the caller passes a count instead of amounts, and the shares come from the stored lines.
TEST_F(SplitRegistrationTest, TheTemplateFormSpreadsTheLinesAndAReprintTakesEveryNumberFromTheBook)
{
    SplitRequest r = request();
    r.reprintFlag = S("Y");
    const SplitRegistration done = RegisterTemplateSplit(db(), r, 3, false);
    ASSERT_TRUE(done.ok()) << done.message.toStdString();
    // On a reprint the first invoice does not keep 000123: all three numbers come from the book,
    // 000124 to 000126.
    EXPECT_EQ(done.serials, (std::vector<QString>{S("000124"), S("000125"), S("000126")}));
    QStringList totals;
    // Adding up the lines of each new invoice shows that the spreading reached the stored rows, in
    // the order of the returned ids.
    for (qint64 id : done.ids)
        totals << db().queryValue(S("SELECT SUM(XMJE00) FROM SF_PJSYMX WHERE PJH000 = :id"), {{S("id"), id}}).toMoney().toString(2);
    EXPECT_EQ(totals, (QStringList{S("33.33"), S("33.33"), S("33.34")}));
    EXPECT_EQ(one(S("SELECT SFBD00 FROM SF_PJSYQK WHERE YPJH00 = 9901 ORDER BY PJH000 LIMIT 1")), S("Y"));
}

TEST_F(SplitRegistrationTest, TwoStationsSplittingOneInvoiceOneWinsAndNoNumberIsTakenTwice)
{
    // An empty clause means that the database has no row locks for this race to exercise, so there
    // is nothing to test there.
    if (db().dialect().forUpdate().isEmpty())
        GTEST_SKIP() << "one writer at a time on the embedded database";
    // Both stations count their result at the same time, hence the atomics; the comparisons wait
    // until the two have finished.
    std::atomic<int> won{0}, refused{0};
    const int failures = test::runStations(2, [&](db::Connection& station, int) {
        const SplitRegistration r = RegisterColumnSplit(station, request(), threeWays());
        (r.ok() ? won : refused)++;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(won.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    // Two numbers used, by the winner alone. Had the loser kept some, the book would stand beyond
    // 000126.
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 31")), S("000126"));
    EXPECT_EQ(one(S("SELECT COUNT(DISTINCT PJXH00) FROM SF_PJSYQK WHERE YPJH00 = 9901")), S("3"));
}

} // namespace
} // namespace his::receipts
