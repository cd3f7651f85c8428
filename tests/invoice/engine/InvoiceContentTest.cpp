/*
 * Checks what an invoice, its full copy, the charge certificate and the settlement statement show,
 * and which outputs the print entry calls for. A test seeds settlements, sets the global charge
 * parameters, has InvoiceContent fill a sheet and reads the result back by label name. InvoiceFill
 * covers mainly the fixed layouts, and TemplateInvoice adds the template invoice and the site
 * options. The dispatch test puts a Recorder in place of real output and compares the calls in
 * order. Questions go through ask, so an answer is queued before the call that raises the
 * question.
 */
#include "invoice/InvoiceSeed.h"
#include "invoice/engine/InvoiceContent.h"
#include "invoice/engine/InvoiceDispatch.h"
#include "invoice/engine/SettlementStatement.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::invoice {
namespace {

using namespace test::invoice_seed;

// Starts each test with settlement 7001 and its invoice 8001 of 100.50 for patient 501. Tests that
// need other cases add settlements under numbers of their own.
class InvoiceFill : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        seedPatients(db());
        seedInvoice(db(), 7001, 8001, SelfPay, S("0009001"), twoItems());
    }

    InvoiceContent content()
    {
        // The deposit text comes through a callback, so a test can set it without deposit rows. A
        // patient missing from the map yields an empty string.
        return InvoiceContent(db(), ask, [this](qint64 patient) { return depositLines.value(patient); });
    }

    // Keyed by patient id and looked up when the callback runs, so entries have to be in place
    // before a sheet is filled.
    QMap<qint64, QString> depositLines;
};

TEST_F(InvoiceFill, EveryLayoutShowsTheInvoice)
{
    depositLines[SelfPay] = S("诊疗卡押金:10");
    // The middle letter N or O picks the new or old format, and a final P marks a print form. The
    // eight codes are the combinations of S or A, O or N, and V or P.
    for (const char* code : {"SOV", "SOP", "SNV", "SNP", "AOV", "AOP", "ANV", "ANP"}) {
        SCOPED_TRACE(code);
        const InvoiceLayout layout = InvoiceLayout::fromCode(QLatin1String(code));
        // Turning the code into a layout and back guards against a letter that is read wrongly yet
        // still gives some valid layout.
        ASSERT_EQ(layout.code(), QLatin1String(code));
        const auto sheet = content().fillInvoice(layout, S("0009001"), S("1"), 8001);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->text(S("qrlbName")), S("张三"));
        EXPECT_EQ(sheet->text(S("qrlbGHH")), S("BL501(MZ0001)"));
        EXPECT_EQ(sheet->text(S("qrlbFPH")), S("8001"));
        EXPECT_EQ(sheet->text(S("qrlbFPXH00")), S("0009001"));
        EXPECT_EQ(sheet->text(S("qrlbHJJE")), S("100.50"));
        EXPECT_EQ(sheet->text(S("qrlbHJDXJE")), S("壹佰元零伍角整"));
        EXPECT_EQ(sheet->text(S("qrlbGRZF")), S("100.50"));
        EXPECT_EQ(sheet->text(S("qrlbXJJE")), S("100.50"));
        // Year, month and day sit in three labels; joined, they must give back the settlement
        // date.
        EXPECT_EQ(sheet->text(S("qrlbYear")) + sheet->text(S("qrlbY")) + sheet->text(S("qrlbR")), S("20261214"));
        EXPECT_EQ(sheet->text(S("qrlbickje")), S("诊疗卡押金:10"));
        // The third argument "1" stands for a settlement from the deposit, which is why a balance
        // line is printed at all.
        EXPECT_EQ(sheet->text(S("qrlbZHYE00")), S("预交金账户余额:0.00"));
        ASSERT_EQ(sheet->items.size(), 2u);
        EXPECT_EQ(sheet->items[1].name, S("检查费"));
        EXPECT_EQ(sheet->items[1].amount, S("40.50"));
        EXPECT_EQ(sheet->total, Money::fromFen(10050));
        // The paper width depends on the format alone: 194 mm for the new one and 179 mm for the
        // old, on both S and A forms.
        EXPECT_EQ(sheet->widthMm, layout.newFormat ? 194 : 179);
        // The settle-kind line only on the standard forms, when the parameter asks for it.
        EXPECT_EQ(sheet->settleKind, QString());
    }
    // An ordinary invoice with a total and items raises no question in any of the eight layouts.
    EXPECT_EQ(ask.shown().size(), 0u);
}

TEST_F(InvoiceFill, SettleKindLineAndCashSettlement)
{
    // This parameter switches the settle-kind line on; without it the previous test finds
    // settleKind empty.
    session::chargeParameters.invoice.fpdyxs = S("Y");
    auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SNV")), S("1"), S("1"), 8001);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(S("QR_FPDYXS")), S("预交金结算"));
    EXPECT_EQ(sheet->settleKind, S("1"));
    // The same invoice with "0" in place of "1" counts as a cash settlement, so both the kind line
    // and the balance line change.
    sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SNV")), S("1"), S("0"), 8001);
    EXPECT_EQ(sheet->text(S("QR_FPDYXS")), S("现金结算"));
    EXPECT_EQ(sheet->text(S("qrlbZHYE00")), QString()) << "a cash settlement prints no balance";
}

// A clearing or card return names itself after the deposit balance; a card return printed after
// its refunds shows the emptied account.
TEST_F(InvoiceFill, TheDepositLineOfAClearingOrCardReturn)
{
    // One way of ending a settlement, with the parameter that affects it and the deposit line
    // expected for the two.
    struct Case {
        const char* returnCard;
        const char* suffix;
        const char* balanceBeforeClearing; // SF_JSJZTKFPSFXSQZQYJJYE
        const char* line;
    };
    // The balance is 0.00 throughout, so the rows differ in their ending alone. A clearing appends
    // its suffix (清账). A card return with the parameter at N prints 0.00元 and drops the suffix;
    // with Y it prints the balance followed by (退卡).
    const Case cases[] = {
        {"N", "", "N", "预交金账户余额:0.00"},
        {"N", "(清账)", "N", "预交金账户余额:0.00(清账)"},
        {"Y", "(退卡)", "N", "预交金账户余额:0.00元"},
        {"Y", "(退卡)", "Y", "预交金账户余额:0.00(退卡)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The empty third member means that the insurer reported no balance for this ending.
        const SettlementEnding ending{c.returnCard[0] == 'Y', QString::fromUtf8(c.suffix), std::nullopt};
        session::chargeParameters.invoicePaper.showDepositBalanceOnInvoice = QString::fromLatin1(c.balanceBeforeClearing);
        for (const char* code : {"SNV", "AOP"}) {
            const auto sheet =
                content().fillInvoice(InvoiceLayout::fromCode(QLatin1String(code)), S("0009001"), S("1"), 8001, ending);
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->text(S("qrlbZHYE00")), QString::fromUtf8(c.line)) << code;
        }
    }
    // The parameter is a global, so the last row's Y is put back to N when the loop is done.
    session::chargeParameters.invoicePaper.showDepositBalanceOnInvoice = S("N");
}

TEST_F(InvoiceFill, ARefundShowsItsCapitalsWithoutSign)
{
    seedInvoice(db(), 7002, 8002, SelfPay, S("0009002"), {{"西药费", -Money::fromFen(10050)}});
    const auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SOV")), S("0009002"), S("0"), 8002);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(S("qrlbHJJE")), S("-100.50"));
    // The capitals are written from the absolute amount, and the suffix (退款) takes the place of
    // the minus sign shown in the figures.
    EXPECT_EQ(sheet->text(S("qrlbHJDXJE")), S("壹佰元零伍角整(退款)"));
}

TEST_F(InvoiceFill, AZeroTotalIsAskedAndNeverPrintedOverThePaper)
{
    // The two items cancel out, 5.00 - 5.00 = 0.00, so the invoice has items but no total.
    seedInvoice(db(), 7003, 8003, SelfPay, S("0009003"), {{"西药费", Money::fromYuan(5)}, {"退药", -Money::fromYuan(5)}});
    const QString f2 = S("发票的合计金额为零,是否打印该发票?");
    ask.answer(Answer::Yes);
    auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SNV")), S("x"), S("0"), 8003);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(ask.last().text, f2);
    EXPECT_EQ(sheet->text(S("qrlbHJDXJE")), S("零元"));

    // With No the fill returns nothing, so a caller has to test the result before using the sheet.
    ask.answer(Answer::No);
    EXPECT_FALSE(content().fillInvoice(InvoiceLayout::fromCode(S("SNV")), S("x"), S("0"), 8003));

    // The print form: Yes at the question still ends with the zero-total refusal.
    ask.answer(Answer::Yes).answer(Answer::Ok);
    // Two answers are used up here: Yes for the question and Ok for the refusal that follows it.
    EXPECT_FALSE(content().fillInvoice(InvoiceLayout::fromCode(S("SNP")), S("x"), S("0"), 8003));
    EXPECT_EQ(ask.last().caption, S("发票提示"));
    EXPECT_EQ(ask.last().text, S("结账单号:8003该发票的合计金额为零,系统自动不打印该发票"));
}

TEST_F(InvoiceFill, ThirteenItemsAreAllKept)
{
    seedInvoice(db(), 7004, 8004, SelfPay, S("0009004"), items(13));
    const auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SOP")), S("0009004"), S("0"), 8004);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->items.size(), 13u);
    EXPECT_EQ(sheet->items.back().name, S("项目13"));
    // The printed amounts are added up again, 1 + 2 + ... + 13 = 91.00, so an item lost or altered
    // on the way to the sheet would show against the total.
    Money sum;
    for (const InvoiceItem& i : sheet->items)
        sum = sum + *Money::parse(i.amount);
    EXPECT_EQ(sum.toString(2), sheet->text(S("qrlbHJJE")));
}

TEST_F(InvoiceFill, AnAuditCopyCarriesItsMarkOnTheNewPaper)
{
    // The audit copy is recognised by the prefix NO: of its serial, as the fills below show; this
    // margin is what its position is compared with.
    session::chargeParameters.invoicePaper.invoiceLeftMargin = 10;
    auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SNV")), S("NO:0009001"), S("1"), 8001);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(S("qrlbJI")) + sheet->text(S("qrlbHE")) + sheet->text(S("qrlbLIAN")), S("稽核联"));
    // With the margin set to 10, the audit copy on the new paper starts at 4 mm, while the old
    // format below keeps the full 10.
    EXPECT_DOUBLE_EQ(sheet->leftMm, 4);
    sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SOV")), S("NO:0009001"), S("1"), 8001);
    EXPECT_EQ(sheet->text(S("qrlbJI")), QString());
    EXPECT_DOUBLE_EQ(sheet->leftMm, 10);
    session::chargeParameters.invoicePaper.invoiceLeftMargin = 5;
    sheet = content().fillInvoice(InvoiceLayout::fromCode(S("ANP")), S("NO:0009001"), S("1"), 8001);
    EXPECT_DOUBLE_EQ(sheet->leftMm, 5);
    // On this layout the mark is checked through a flag of the sheet, where SNV has it in three
    // labels of one character each.
    EXPECT_TRUE(sheet->auditMark);
}

TEST_F(InvoiceFill, TheSerialLabelMayShowTheNumber)
{
    // With "1" the label shows the invoice number 8001 in place of the serial. An audit copy keeps
    // a prefix in front of it.
    session::chargeParameters.invoice.fzfpdypjxhlx = S("1");
    EXPECT_EQ(SerialLabelText(S("NO:0009001"), 8001), S("N0: 8001"));
    EXPECT_EQ(SerialLabelText(S("0009001"), 8001), S("8001"));
}

TEST_F(InvoiceFill, MissingInvoiceAndMissingItems)
{
    // One answer for each of the two messages: no such invoice, then no items.
    ask.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_FALSE(content().fillInvoice(InvoiceLayout::fromCode(S("SOV")), S("x"), S("0"), 9999));
    EXPECT_EQ(ask.last().text, S("系统查找不到满足条件的发票信息!"));
    {
        db::SaveScope s(db());
        // Just the items go; the invoice row stays. The next fill therefore gets past the invoice
        // lookup and stops at the items.
        db().exec(S("DELETE FROM SF_PJSYMX WHERE PJH000 = 8001"));
        s.commit();
    }
    EXPECT_FALSE(content().fillInvoice(InvoiceLayout::fromCode(S("SNV")), S("x"), S("0"), 8001));
    EXPECT_EQ(ask.last().caption, S("发票显示"));
    EXPECT_EQ(ask.last().text, S("系统无法找到该发票对应的项目的信息!"));
    // The print forms go on with empty slots.
    const auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SNP")), S("x"), S("0"), 8001);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->items.empty());
}

TEST_F(InvoiceFill, TheFullCopyIsForOtherFeeClassesOnly)
{
    // The full copy has to be switched on by this parameter; the end of the test turns it off and
    // gets neither a copy nor a question.
    session::chargeParameters.invoice.dyqbfp = S("Y");
    // Self-pay shares of 0, 100 and 0 percent leave two covered items, 30.00 + 7.00 = 57.00. The
    // examination at 100 percent is left out of the list and of the total.
    seedInvoice(db(), 7005, 8005, Contract, S("0009005"),
                {{"西药费", Money::fromYuan(30), 0}, {"检查费", Money::fromYuan(20), 100}, {"治疗费", Money::fromYuan(7), 0}});
    ask.answer(Answer::Yes);
    const auto copy = content().fillFullCopy(false, true, S("0009005"), S("0"), 8005);
    ASSERT_TRUE(copy);
    EXPECT_EQ(ask.last().text, S("是否要打印该病人的全部发票(用空白纸)"));
    EXPECT_EQ(copy->slotsPerPage, 10);
    ASSERT_EQ(copy->items.size(), 2u) << "only the fully covered items";
    EXPECT_EQ(copy->items[1].name, S("治疗费"));
    EXPECT_EQ(copy->text(S("qrlbHJJE")), S("57.00"));
    EXPECT_EQ(copy->text(S("qrlbJI")), QString());

    // Fee classes 1 and 3: no question at all.
    ask.clear();
    // Patient 503 is of fee class 3 and patient 501, whose invoice 8001 already exists, of fee
    // class 1, so the two calls below try both excluded classes.
    seedInvoice(db(), 7006, 8006, Insured, S("0009006"), twoItems());
    EXPECT_FALSE(content().fillFullCopy(false, true, S("0009001"), S("0"), 8001));
    EXPECT_FALSE(content().fillFullCopy(false, false, S("0009006"), S("0"), 8006));
    EXPECT_TRUE(ask.shown().empty());

    // Invoice 8005 was copied above, so it is the parameter alone that stops it now.
    session::chargeParameters.invoice.dyqbfp = S("N");
    EXPECT_FALSE(content().fillFullCopy(false, true, S("0009005"), S("0"), 8005));
    EXPECT_TRUE(ask.shown().empty());
}

TEST_F(InvoiceFill, TheCertificateSumsEveryInvoiceOfTheSettlement)
{
    seedInvoice(db(), 7007, 8007, SelfPay, S("0009007"), {{"西药费", Money::fromYuan(10)}, {"检查费", Money::fromYuan(5)}});
    // Passing false adds invoice 8008 to settlement 7007 without a second settlement row, and 8007
    // is named as its main invoice.
    seedInvoice(db(), 7007, 8008, SelfPay, S("0009008"), {{"西药费", Money::fromYuan(3)}}, false, 8007);
    // The certificate takes a settlement number where fillInvoice() takes an invoice number, and
    // it prints that number in the invoice number label.
    const auto sheet = content().fillCertificate(S("0009007"), 7007);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title, S("门诊收费证明"));
    EXPECT_EQ(sheet->text(S("qrlbFPH")), S("7007"));
    EXPECT_EQ(sheet->text(S("QR_FPDYXS")), QString());
    EXPECT_EQ(sheet->text(S("qrlbZHYE00")), QString());
    // Items of the same name are merged across the invoices: 西药费 is 10.00 + 3.00 = 13.00, so three
    // stored items become two lines.
    ASSERT_EQ(sheet->items.size(), 2u);
    EXPECT_EQ(sheet->items[0].name, S("西药费"));
    EXPECT_EQ(sheet->items[0].amount, S("13.00"));
}

TEST_F(InvoiceFill, ThePharmacyQueueIsMarkedOnlyWhenAsked)
{
    session::chargeParameters.invoicePaper.paramMzfpsfxsqyxx = S("Y");
    {
        db::SaveScope s(db());
        // The three rows form the chain from settlement to queue: charge 91 belongs to settlement
        // 7001, prescription C1 to charge 91, and queue row 5 to C1.
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, BRID00) VALUES (91, 7001, 0, 'MZ0001', 501)"));
        db().exec(S("INSERT INTO YF_MZCF00 (CFLSH0, DJH000, BRID00) VALUES ('C1', 91, 501)"));
        db().exec(S("INSERT INTO YF_CFDL00 (DLXH00, CFLSH0, YFMC00, CKMC00, PHBZ00) VALUES (5, 'C1', '西药房', '1号', '0')"));
        s.commit();
    }
    const auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SOV")), S("x"), S("0"), 8001);
    ASSERT_TRUE(sheet);
    // Pharmacy name and window name are joined and 窗口 is added: 西药房 and 1号 give 西药房1号窗口.
    EXPECT_EQ(sheet->text(S("QRFYCK00")), S("西药房1号窗口"));
    // Filling the sheet reads the queue but leaves its flag at 0, so a sheet that is not printed
    // marks nothing. The rows found travel in queueRows and get flag 3 in the separate call below.
    EXPECT_EQ(db().queryValue(S("SELECT PHBZ00 FROM YF_CFDL00 WHERE DLXH00 = 5")).toString(), S("0"));
    MarkPharmacyQueue(db(), sheet->queueRows);
    EXPECT_EQ(db().queryValue(S("SELECT PHBZ00 FROM YF_CFDL00 WHERE DLXH00 = 5")).toString(), S("3"));
}

TEST_F(InvoiceFill, TheStatementReadsItsRowAndItems)
{
    seedInvoice(db(), 7009, 8009, SelfPay, S("0009009"), items(13));
    // The 1 passed here makes the sheet a reprint.
    const auto sheet = ReadSettlementStatement(db(), ask, 1, 7009);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->reprint);
    EXPECT_EQ(sheet->items.size(), 13u);
    // Thirteen items of 1 to 13 yuan come to 91 yuan, written here in capitals.
    EXPECT_EQ(sheet->capitals, S("玖拾壹元整"));
    EXPECT_EQ(sheet->fields.value(S("BRXM00")), S("张三"));
    EXPECT_FALSE(sheet->fields.value(S("LSH000")).isEmpty());
    // Settlement 4242 was never seeded, so the read below shows one message and returns nothing.
    ask.answer(Answer::Ok);
    EXPECT_FALSE(ReadSettlementStatement(db(), ask, 0, 4242));
    EXPECT_EQ(ask.last().text, S("系统无法找到该发票对应的项目的信息!"));
}

// The template invoice: the old standard preview's content with its own differences.
class TemplateInvoice : public InvoiceFill {
protected:
    void exec(const char* sql, const db::Params& params = {})
    {
        // Each statement is committed by itself, so a test can change rows between two fills and
        // have the next one read them.
        db::SaveScope s(db());
        db().exec(S(sql), params);
        s.commit();
    }

    // Patient 503 of fee class 3 with an insurance id but no insurance-category row, settled on 7006.
    void seedInsured()
    {
        seedInvoice(db(), 7006, 8006, Insured, S("0009006"), twoItems());
        // No category row has the code '9', so a join on the category finds nothing while the
        // insurance id is there.
        exec("UPDATE BM_BRXXB0 SET YBID00 = 'YB503', YBLB00 = '9' WHERE BRID00 = 503");
        // The parts add up to the invoice total: 30 + 20 + 1 + 5 + 0 + 2.5 + 42 = 100.50.
        exec("UPDATE SF_JZB000 SET TCJJZF = 30, GRZHZF = 20, SBGRZH = 1, SBTCJJ = 5, SBZFE0 = 0, BJZFE0 = 2.5, "
             "ZFJE00 = 42 WHERE JZDH00 = 7006");
    }

    std::optional<InvoiceSheet> standard(qint64 invoice)
    {
        // Serves as the fixed layout to set against the template invoice; its "1" means settled
        // from the deposit.
        return content().fillInvoice(InvoiceLayout::fromCode(S("SOV")), S("x"), S("1"), invoice);
    }
};

TEST_F(TemplateInvoice, WritesOnlyTheTemplatesMemos)
{
    // The sheet names the operator of the session, not 收费员甲, who is stored with the settlement.
    session::gOperatorName = S("操作员乙");
    // On the standard forms this would print the settle-kind line. It is switched on to show that
    // the template invoice leaves the line out.
    session::chargeParameters.invoice.fpdyxs = S("Y");
    const auto sheet = content().fillTemplateInvoice(S("0009001"), 8001);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(S("MemoCZRQ00")), S("2026年12月14日"));
    EXPECT_EQ(sheet->text(S("MemoCZYXM0")), S("操作员乙"));
    EXPECT_EQ(sheet->text(S("qrlbHJJE")), S("100.50"));
    EXPECT_EQ(sheet->text(S("qrlbHJDXJE")), S("壹佰元零伍角整"));
    // A label outside the two lists would have no memo on the template to go to, so each one
    // written is looked up in both.
    for (const QString& label : sheet->labels.keys())
        EXPECT_TRUE(InvoiceContent::TemplateMemos().contains(label) || InvoiceContent::TemplateOptionalMemos().contains(label))
            << label.toStdString();
    EXPECT_FALSE(sheet->labels.contains(S("QR_FPDYXS")));
    EXPECT_FALSE(sheet->labels.contains(S("QRLabel29")));
    ASSERT_EQ(sheet->items.size(), 2u);
}

TEST_F(TemplateInvoice, InsuredOnlyByTheInsuranceId)
{
    seedInsured();
    const auto tmpl = content().fillTemplateInvoice(S("0009006"), 8006);
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->text(S("qrlbBD")), S("YB503")) << "no insurance-category join";
    EXPECT_EQ(tmpl->text(S("qrlbTCZF")), S("30.00"));
    // Two account amounts are added, GRZHZF 20 and SBGRZH 1, for 21.00.
    EXPECT_EQ(tmpl->text(S("qrlbGRZH")), S("21.00"));
    EXPECT_EQ(tmpl->text(S("qrlbGRZF")), S("42.00"));
    EXPECT_EQ(tmpl->text(S("qrlbSBTCJJ")), S("商保基金支付:5.00元"));
    // A zero amount prints no line, while the 2.5 of the next label does.
    EXPECT_EQ(tmpl->text(S("qrlbSBZFE0")), QString());
    EXPECT_EQ(tmpl->text(S("qrlbBJZFE0")), S("保健基金:2.50元"));
    // Fee class 3 paid in cash (account class 0).
    EXPECT_EQ(tmpl->text(S("qrlbGHH")), S("BL503(MZ0003)(现)"));

    // The fixed layout finds no insurance category, so neither the id nor the class.
    const auto fixed = standard(8006);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->text(S("qrlbBD")), QString());
    EXPECT_EQ(fixed->text(S("qrlbGHH")), S("BL503(MZ0003)"));

    // A record of fee class 3 without an insurance id counts as not insured here.
    exec("UPDATE BM_BRXXB0 SET YBID00 = NULL WHERE BRID00 = 503");
    // The settlement row now has fee class 3 in place of the 1 it was seeded with. The fixed
    // layout goes by this class and still shows 30.00; the template goes by the insurance id just
    // removed and shows 0.00.
    exec("UPDATE SF_JZB000 SET FBBH00 = 3, ZFJE00 = 100.5 WHERE JZDH00 = 7006");
    const auto plain = content().fillTemplateInvoice(S("0009006"), 8006);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->text(S("qrlbTCZF")), S("0.00"));
    EXPECT_EQ(plain->text(S("qrlbSBTCJJ")), QString());
    const auto fixedInsured = standard(8006);
    EXPECT_EQ(fixedInsured->text(S("qrlbTCZF")), S("30.00")) << "the fixed layouts take the record's fee class";
}

// The insured balance line shows what the insurer reported at the end of the save that printed it,
// not the balance stored with the settlement; a later print (a reprint) shows the stored one.
TEST_F(TemplateInvoice, TheBalanceLineShowsWhatTheInsurerReportedAtTheSave)
{
    seedInsured();
    // The stored balance of 300.00 differs from the reported 1200.50, so the printed line tells
    // which source was used.
    exec("UPDATE SF_JZB000 SET YBZHYE = 300 WHERE JZDH00 = 7006");
    session::chargeParameters.invoice.invoicePrintsInsAccountBalance = true;
    session::chargeParameters.invoice.xnhbrbxsybzhje = S("N");
    // A default SettlementEnding carries no insurer balance, and the fill then falls back to the
    // stored one.
    SettlementEnding reported;
    reported.insAccountBalance = Money::fromFen(120050);
    struct Case {
        const char* layout;
        bool fromTheSave;
        const char* shown;
    };
    // Each layout is filled twice, with and without the reported balance; nothing else changes
    // between the two.
    for (const Case& c : {Case{"ANV", true, "医保账户余额:1200.50"}, Case{"ANV", false, "医保账户余额:300.00"},
                          Case{"AOP", true, "医保账户余额:1200.50"}, Case{"AOP", false, "医保账户余额:300.00"}}) {
        const auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S(c.layout)), S("x"), S("1"), 8006,
                                                 c.fromTheSave ? reported : SettlementEnding{});
        ASSERT_TRUE(sheet) << c.layout;
        EXPECT_EQ(sheet->text(S("qrlbYBZHYE")), QString::fromUtf8(c.shown)) << c.layout << c.fromTheSave;
    }
    const auto tmpl = content().fillTemplateInvoice(S("0009006"), 8006, reported);
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->text(S("qrlbYBZHYE")), S("医保账户余额:1200.50"));
}

TEST_F(TemplateInvoice, AZeroTotalAnsweredYesIsFilled)
{
    // The same zero total as in the test of the fixed layouts. There a print form ends with a
    // refusal even after Yes; here Yes is enough, and one question is all that is shown.
    seedInvoice(db(), 7003, 8003, SelfPay, S("0009003"), {{"西药费", Money::fromYuan(5)}, {"退药", -Money::fromYuan(5)}});
    ask.answer(Answer::Yes);
    const auto sheet = content().fillTemplateInvoice(S("x"), 8003);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(S("qrlbHJDXJE")), S("零元"));
    EXPECT_EQ(ask.shown().size(), 1u);
}

TEST_F(TemplateInvoice, SiteLinesAndFeeDates)
{
    exec("UPDATE SF_JZB000 SET ZZFKJE = 3 WHERE JZDH00 = 7001");
    // The charges are dated 12 and 13 December and the settlement 14 December, so a date range
    // shows by its end which of them it was taken from.
    exec("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, BRID00, CZRQ00) VALUES "
         "(91, 7001, 0, 'MZ0001', 501, '20261212'), (92, 7001, 0, 'MZ0001', 501, '20261213')");
    // Just the reduction of -4 with CXBZ00 'Z' counts towards the discount line; the -1 with 'C'
    // does not, which gives 优惠:4.00元.
    exec("INSERT INTO SF_FYMX00 (DJH000, XMMC00, HJJE00, JMBZ00, CXBZ00) VALUES (91, '减免', -4, '2', 'Z'), "
         "(92, '减免', -1, '2', 'C'), (92, '西药', 9, '0', 'Z')");
    // The amount is stored as -10 and appears without its sign, as 10.00, on the sheet of one site
    // below.
    exec("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, JZDH00) VALUES "
         "(95, 501, 1, -10, '20261214', '09:00:00', 0)");
    // The settings of one fill, followed by the one label to look at and its expected text.
    struct Case {
        const char* site;
        const char* hospital;
        const char* dates;
        const char* label;
        const char* expected;
    };
    // Rows with site 970001 show that a line is absent elsewhere. The transfer row depends on the
    // hospital id, not the site id. With "Y" the dates run over the charges, 12 to 13 December;
    // with "YN" the caption changes and the range ends on the settlement date, 14 December.
    const std::vector<Case> cases = {
        {"970437", "", "", "QRLBRFB", "方式:自费"},
        {"970001", "", "", "QRLBRFB", ""},
        {"970641", "", "", "qrlbJECSTS", "10.00"},
        {"970641", "", "", "qrlbYHJE00", "优惠:4.00元"},
        {"970001", "", "", "qrlbYHJE00", ""},
        {"", "970871", "", "qrlbXJJE", "100.50(转3.00)"},
        {"", "", "Y", "qrlbFYRQ00", "费用日期：2026.12.12--2026.12.13"},
        {"", "", "YN", "qrlbFYRQ00", "结算日期：2026.12.12--2026.12.14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.site) + c.hospital + "/" + c.dates + "/" + c.label);
        // Both ids and the date setting are assigned in each round, empty ones included, so
        // nothing carries over from the row before.
        session::gSiteHospitalId = S(c.site);
        session::gHospitalId = S(c.hospital);
        session::chargeParameters.invoice.fzfpsfdyfyqzrq = S(c.dates);
        const auto sheet = content().fillTemplateInvoice(S("x"), 8001);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->text(S(c.label)), S(c.expected));
    }
    // The fixed layouts keep the half-width colon.
    session::chargeParameters.invoice.fzfpsfdyfyqzrq = S("Y");
    EXPECT_EQ(standard(8001)->text(S("qrlbFYRQ00")), S("费用日期:2026.12.12--2026.12.13"));
}

TEST_F(TemplateInvoice, EachInvoiceOfASplitSettlementTotalsItsOwnItems)
{
    seedInvoice(db(), 7010, 8010, SelfPay, S("A"), twoItems());
    seedInvoice(db(), 7010, 8011, SelfPay, S("A"), {{"治疗费", Money::fromYuan(3)}}, false, 8010);
    // seedInvoice() stored the first invoice's 100.50 as the settlement total. The settlement
    // really covers 100.50 + 3.00 = 103.50, which differs from the total of either invoice.
    exec("UPDATE SF_JZB000 SET HJJE00 = 103.5, BRZJE0 = 103.5, ZFJE00 = 103.5 WHERE JZDH00 = 7010");
    struct Case {
        qint64 invoice;
        const char* total;
    };
    for (const Case& c : {Case{8010, "100.50"}, Case{8011, "3.00"}}) {
        SCOPED_TRACE(c.invoice);
        const auto sheet = standard(c.invoice);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->text(S("qrlbHJJE")), S(c.total));
        EXPECT_EQ(content().fillTemplateInvoice(S("A"), c.invoice)->text(S("qrlbHJJE")), S(c.total));
    }
    // A settlement of one invoice keeps the settlement's total; a certificate stands for all.
    exec("UPDATE SF_JZB000 SET BRZJE0 = 99 WHERE JZDH00 = 7001");
    // The items still add up to 100.50, so 99.00 shows that a settlement of one invoice prints its
    // stored total.
    EXPECT_EQ(standard(8001)->text(S("qrlbHJJE")), S("99.00"));
    EXPECT_EQ(content().fillCertificate(S("A"), 7010)->text(S("qrlbHJJE")), S("103.50"));
    EXPECT_EQ(ReadSettlementStatement(db(), ask, 0, 7010)->capitals, S("壹佰零叁元伍角整"));
}

// Site options of the fixed layouts.
TEST_F(TemplateInvoice, CashAndTransferAtOneSite)
{
    exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (99, '体检')");
    exec("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('1', 99, '体检病人')");
    // Patient 501 moves to the new fee class 99, whose category row above keeps the join on the
    // insurance category working.
    exec("UPDATE BM_BRXXB0 SET FBBH00 = 99 WHERE BRID00 = 501");
    // Cash and transfer split the total: 70.50 + 30.00 = 100.50.
    exec("UPDATE SF_JZB000 SET XJFKJE = 70.5, ZZFKJE = 30 WHERE JZDH00 = 7001");
    session::gSiteHospitalId = S("970925");
    session::chargeParameters.invoice.dyqbfp = S("N");
    struct Case {
        const char* code;
        const char* cash;
        const char* transfer;
    };
    // The S layouts print the two parts. The A layouts print the whole 100.50 as cash and leave
    // the transfer empty on AOV or at 0.00 on ANP.
    for (const Case& c : {Case{"SOV", "70.50", "30.00"}, Case{"SNP", "70.50", "30.00"}, Case{"AOV", "100.50", ""},
                          Case{"ANP", "100.50", "0.00"}}) {
        SCOPED_TRACE(c.code);
        const auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S(c.code)), S("x"), S("1"), 8001);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->text(S("qrlbXJJE")), S(c.cash));
        EXPECT_EQ(sheet->text(S("qrlbZZJE")), S(c.transfer));
    }
    // At another site the same settlement on SOV shows the whole amount as cash, so the split
    // belongs to the site.
    session::gSiteHospitalId = S("970001");
    EXPECT_EQ(standard(8001)->text(S("qrlbXJJE")), S("100.50"));
}

TEST_F(TemplateInvoice, ThePublicMedicalSiteNamesTheUnit)
{
    exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (15, '公医')");
    exec("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('1', 15, '公医病人')");
    exec("UPDATE BM_BRXXB0 SET FBBH00 = 15 WHERE BRID00 = 501");
    session::gSiteHospitalId = S("970437");
    // A null unit means that the patient has no unit row; the other fields are the layout and the
    // two lines expected on it.
    struct Case {
        const char* code;
        const char* unit;
        const char* caption;
        const char* way;
    };
    // Without a unit the caption falls back to 财政厅公医办. A unit name is cut to its first eight
    // characters, so 省直机关事务管理局财务处 prints as 省直机关事务管理. AOV keeps a caption of its own even with a
    // unit, and of these four layouts SOP alone prints the payment way.
    const std::vector<Case> cases = {
        {"SOV", nullptr, "财政厅公医办", ""},
        {"SOP", nullptr, "财政厅公医办", "方式:公医"},
        {"SNV", "省直机关事务管理局财务处", "省直机关事务管理", ""},
        {"AOV", "省直机关事务管理局财务处", "个人医疗帐户支付:", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Clears the unit of the previous round, so that rows without one really start without.
        exec("DELETE FROM BM_TYDWB0");
        exec("UPDATE BM_BRXXB0 SET TYDWID = NULL WHERE BRID00 = 501");
        if (c.unit) {
            exec("INSERT INTO BM_TYDWB0 (DWID00, DWMC00) VALUES (1, :mc)", {{S("mc"), S(c.unit)}});
            exec("UPDATE BM_BRXXB0 SET TYDWID = 1 WHERE BRID00 = 501");
        }
        const auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S(c.code)), S("x"), S("1"), 8001);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->text(S("QRLabel14")), S(c.caption));
        EXPECT_EQ(sheet->text(S("QRLBRFB")), S(c.way));
    }
    // The full copy carries both lines.
    session::chargeParameters.invoice.dyqbfp = S("Y");
    // The full copy takes fully covered items, and the seeded ones are all self-pay. Setting the
    // share to 0 gives it something to list.
    exec("UPDATE SF_JZMX00 SET ZFBL00 = 0 WHERE JZDH00 = 7001");
    ask.answer(Answer::Yes);
    const auto copy = content().fillFullCopy(false, false, S("x"), S("1"), 8001);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text(S("QRLabel14")), S("省直机关事务管理"));
    EXPECT_EQ(copy->text(S("QRLBRFB")), S("方式:公医"));
}

// The print entry's decisions, recorded.
struct Recorder : InvoiceOutput {
    // Holds the calls in the order made, so a test can compare sequence and arguments in one step.
    QStringList calls;
    void previewInvoice(bool n, const QString& s, const QString& k, qint64 id) override
    {
        // N stands for the new format and O for the old, followed by serial, settle kind and
        // invoice number.
        calls << S("preview %1 %2 %3 %4").arg(n ? "N" : "O", s, k).arg(id);
    }
    void printInvoice(bool n, const QString& s, const QString& k, qint64 id) override
    {
        calls << S("print %1 %2 %3 %4").arg(n ? "N" : "O", s, k).arg(id);
    }
    void fullCopy(bool n, const QString&, const QString&, qint64 id) override
    {
        calls << S("copy %1 %2").arg(n ? "N" : "O").arg(id);
    }
    void chargeCertificate(const QString& s, qint64 no) override { calls << S("certificate %1 %2").arg(s).arg(no); }
    // Recorded like the others, so that an output reported as not built would fail the comparison
    // instead of passing unseen.
    void notBuilt(const QString& what) override { calls << S("not built ") + what; }
    void xiamenInvoice(bool preview, const QString&, qint64 no) override
    {
        calls << S("xiamen %1 %2").arg(preview ? "preview" : "print").arg(no);
    }
    void xiamenCertificate(qint64 no) override { calls << S("xiamen certificate %1").arg(no); }
    void guangzhouReceipt(bool direct) override { calls << S("receipt %1").arg(direct ? "direct" : "preview"); }
    void guangzhouTemplateInvoice(const QString&, const QString&, const QString&, const QString&, int, const QString&,
                                  const QString&, const QString&) override
    {
        calls << S("template");
    }
    void portInvoice(const QString&, qint64 id) override { calls << S("port %1").arg(id); }
    void splitWindow(const QString&, qint64 jz) override { calls << S("split %1").arg(jz); }
    void templateSplitWindow(const QString&, const QString&, const QString&, const QString&, const QString&,
                             const QString&) override
    {
        calls << S("template split");
    }
    void reissuedInvoice(const QString&, const QString&, qint64 id) override { calls << S("reissued %1").arg(id); }
};

TEST_F(InvoiceFill, TheEntryDecidesInItsOrder)
{
    // One settlement with three invoices, 8010 to 8012, the last two grouped under the first.
    seedInvoice(db(), 7010, 8010, SelfPay, S("A"), twoItems());
    seedInvoice(db(), 7010, 8011, SelfPay, S("A"), twoItems(), false, 8010);
    seedInvoice(db(), 7010, 8012, SelfPay, S("A"), twoItems(), false, 8010);
    struct Case {
        const char* fyjsfpdylx;
        const char* mzfp;
        const char* format;
        QStringList calls;
        QStringList texts;
    };
    // The first setting decides first: N gives nothing and M a certificate, whatever the second
    // says. For Y the format then picks the output: 0 the invoices one by one, 1 the xiamen form,
    // 2 the receipt. The second setting N turns printing into preview. With format 0 each invoice
    // is followed at once by its copy, and printing adds a request for paper per invoice, so three
    // invoices show 1 + 3 = 4 messages.
    const std::vector<Case> cases = {
        {"N", "", "0", {}, {}},
        {"M", "", "0", {S("certificate A 7010")}, {}},
        {"M", "", "1", {S("xiamen certificate 7010")}, {}},
        {"Y", "N", "0",
         {S("preview O A 0 8010"), S("copy O 8010"), S("preview O A 0 8011"), S("copy O 8011"), S("preview O A 0 8012"),
          S("copy O 8012")},
         {S("本次有3张发票！")}},
        {"Y", "", "0",
         {S("print O A 0 8010"), S("copy O 8010"), S("print O A 0 8011"), S("copy O 8011"), S("print O A 0 8012"),
          S("copy O 8012")},
         {S("本次有3张发票！"), S("请准备好发票，开始打印！"), S("请准备好发票，开始打印！"), S("请准备好发票，开始打印！")}},
        {"Y", "", "2", {S("receipt direct")}, {S("   您是否要拆分发票！")}},
        {"Y", "", "1", {S("xiamen print 7010")}, {}},
        {"Y", "N", "1", {S("xiamen preview 7010")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fyjsfpdylx + std::string("/") + c.mzfp + "/" + c.format);
        session::chargeParameters.invoice.fyjsfpdylx = QLatin1String(c.fyjsfpdylx);
        session::chargeParameters.operatorPrinting.printInvoiceDirect = QLatin1String(c.mzfp);
        session::chargeParameters.invoicePaper.invoiceTypeFlag = QLatin1String(c.format);
        ask.clear();
        // As many answers are queued as texts are expected. The question about splitting also gets
        // Ok, which is not Yes, so the receipt is produced without a split.
        for (int i = 0; i < c.texts.size(); ++i)
            ask.answer(Answer::Ok);
        // A new recorder for each row keeps the calls of one row out of the next.
        Recorder out;
        InvoiceDispatch(db(), ask, out).PrintOutpatientInvoice(S("A"), S("0"), 7010);
        EXPECT_EQ(out.calls, c.calls);
        QStringList texts;
        for (const auto& d : ask.shown())
            texts << d.text;
        EXPECT_EQ(texts, c.texts);
    }
    // Nothing to print.
    session::chargeParameters.invoice.fyjsfpdylx = S("Y");
    session::chargeParameters.invoicePaper.invoiceTypeFlag = S("0");
    ask.clear();
    ask.answer(Answer::Ok);
    Recorder out;
    // This entry is called directly, and the unknown settlement 4242 has no invoices. It shows a
    // message and reaches no output.
    InvoiceDispatch(db(), ask, out).PrintInvoicesByFormat(S("A"), S("0"), 4242);
    EXPECT_TRUE(out.calls.isEmpty());
    EXPECT_EQ(ask.last().text, S("没有发票可打印！"));
}

TEST_F(InvoiceFill, TheNewLayoutIsChosenByBothSettings)
{
    struct Case {
        bool system;
        const char* own;
        bool expected;
    };
    // The operator's own setting wins when it is filled in, and an empty one follows the system:
    // true with "" is true, true with "N" is false. The value is not trimmed, so " Y" with a
    // leading blank does not count as Y.
    for (const Case& c : {Case{true, "", true}, Case{true, "Y", true}, Case{true, "N", false}, Case{false, "", false},
                          Case{false, "Y", true}, Case{false, " Y", false}}) {
        session::chargeParameters.invoicePaper.paramNewfpgs = c.system;
        session::chargeParameters.operatorPrinting.useNewInvoiceFormat = QLatin1String(c.own);
        EXPECT_EQ(UseNewInvoiceFormat(), c.expected) << c.system << " '" << c.own << "'";
    }
}

} // namespace
} // namespace his::invoice
