#include "invoice/InvoiceSeed.h"
#include "invoice/engine/InvoiceContent.h"
#include "invoice/engine/InvoiceDispatch.h"
#include "invoice/engine/InvoiceValues.h"
#include "invoice/engine/SettlementStatement.h"
#include "session/ChargeParameters.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::invoice {
namespace {

using namespace test::invoice_seed;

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
        return InvoiceContent(db(), ask, [this](qint64 patient) { return depositLines.value(patient); });
    }

    QMap<qint64, QString> depositLines;
};

TEST_F(InvoiceFill, EveryLayoutShowsTheInvoice)
{
    depositLines[SelfPay] = S("诊疗卡押金:10");
    for (const char* code : {"SOV", "SOP", "SNV", "SNP", "AOV", "AOP", "ANV", "ANP"}) {
        SCOPED_TRACE(code);
        const InvoiceLayout layout = InvoiceLayout::fromCode(QLatin1String(code));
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
        EXPECT_EQ(sheet->text(S("qrlbYear")) + sheet->text(S("qrlbY")) + sheet->text(S("qrlbR")), S("20261214"));
        EXPECT_EQ(sheet->text(S("qrlbickje")), S("诊疗卡押金:10"));
        EXPECT_EQ(sheet->text(S("qrlbZHYE00")), S("预交金账户余额:0"));
        ASSERT_EQ(sheet->items.size(), 2u);
        EXPECT_EQ(sheet->items[1].name, S("检查费"));
        EXPECT_EQ(sheet->items[1].amount, S("40.50"));
        EXPECT_EQ(gInvTotalAmount, Money::fromFen(10050));
        EXPECT_EQ(sheet->widthMm, layout.newFormat ? 194 : 179);
        // The settle-kind line only on the standard forms, when the parameter asks for it.
        EXPECT_EQ(sheet->settleKind, QString());
    }
    EXPECT_EQ(ask.shown().size(), 0u);
}

TEST_F(InvoiceFill, SettleKindLineAndCashSettlement)
{
    session::gParamFpdyxs = S("Y");
    auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SNV")), S("1"), S("1"), 8001);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(S("QR_FPDYXS")), S("预交金结算"));
    EXPECT_EQ(sheet->settleKind, S("1"));
    sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SNV")), S("1"), S("0"), 8001);
    EXPECT_EQ(sheet->text(S("QR_FPDYXS")), S("现金结算"));
    EXPECT_EQ(sheet->text(S("qrlbZHYE00")), QString()) << "a cash settlement prints no balance";
}

TEST_F(InvoiceFill, ARefundShowsItsCapitalsWithoutSign)
{
    seedInvoice(db(), 7002, 8002, SelfPay, S("0009002"), {{"西药费", -Money::fromFen(10050)}});
    const auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SOV")), S("0009002"), S("0"), 8002);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(S("qrlbHJJE")), S("-100.50"));
    EXPECT_EQ(sheet->text(S("qrlbHJDXJE")), S("壹佰元零伍角整(退款)"));
}

TEST_F(InvoiceFill, AZeroTotalIsAskedAndNeverPrintedOverThePaper)
{
    seedInvoice(db(), 7003, 8003, SelfPay, S("0009003"), {{"西药费", Money::fromYuan(5)}, {"退药", -Money::fromYuan(5)}});
    const QString f2 = S("发票的合计金额为零,是否打印该发票?");
    ask.answer(Answer::Yes);
    auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SNV")), S("x"), S("0"), 8003);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(ask.last().text, f2);
    EXPECT_EQ(sheet->text(S("qrlbHJDXJE")), S("零元"));

    ask.answer(Answer::No);
    EXPECT_FALSE(content().fillInvoice(InvoiceLayout::fromCode(S("SNV")), S("x"), S("0"), 8003));

    // The print form: Yes at the question still ends with the zero-total refusal.
    ask.answer(Answer::Yes).answer(Answer::Ok);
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
    Money sum;
    for (const InvoiceItem& i : sheet->items)
        sum = sum + *Money::parse(i.amount);
    EXPECT_EQ(sum.toString(2), sheet->text(S("qrlbHJJE")));
}

TEST_F(InvoiceFill, AnAuditCopyCarriesItsMarkOnTheNewPaper)
{
    session::gInvoiceLeftMargin = 10;
    auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SNV")), S("NO:0009001"), S("1"), 8001);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(S("qrlbJI")) + sheet->text(S("qrlbHE")) + sheet->text(S("qrlbLIAN")), S("稽核联"));
    EXPECT_DOUBLE_EQ(sheet->leftMm, 4);
    sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SOV")), S("NO:0009001"), S("1"), 8001);
    EXPECT_EQ(sheet->text(S("qrlbJI")), QString());
    EXPECT_DOUBLE_EQ(sheet->leftMm, 10);
    session::gInvoiceLeftMargin = 5;
    sheet = content().fillInvoice(InvoiceLayout::fromCode(S("ANP")), S("NO:0009001"), S("1"), 8001);
    EXPECT_DOUBLE_EQ(sheet->leftMm, 5);
    EXPECT_TRUE(sheet->auditMark);
}

TEST_F(InvoiceFill, TheSerialLabelMayShowTheNumber)
{
    session::gParamFzfpdypjxhlx = S("1");
    EXPECT_EQ(SerialLabelText(S("NO:0009001"), 8001), S("N0: 8001"));
    EXPECT_EQ(SerialLabelText(S("0009001"), 8001), S("8001"));
}

TEST_F(InvoiceFill, MissingInvoiceAndMissingItems)
{
    ask.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_FALSE(content().fillInvoice(InvoiceLayout::fromCode(S("SOV")), S("x"), S("0"), 9999));
    EXPECT_EQ(ask.last().text, S("系统查找不到满足条件的发票信息!"));
    {
        db::SaveScope s(db());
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
    session::gParamDyqbfp = S("Y");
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
    seedInvoice(db(), 7006, 8006, Insured, S("0009006"), twoItems());
    EXPECT_FALSE(content().fillFullCopy(false, true, S("0009001"), S("0"), 8001));
    EXPECT_FALSE(content().fillFullCopy(false, false, S("0009006"), S("0"), 8006));
    EXPECT_TRUE(ask.shown().empty());

    session::gParamDyqbfp = S("N");
    EXPECT_FALSE(content().fillFullCopy(false, true, S("0009005"), S("0"), 8005));
    EXPECT_TRUE(ask.shown().empty());
}

TEST_F(InvoiceFill, TheCertificateSumsEveryInvoiceOfTheSettlement)
{
    seedInvoice(db(), 7007, 8007, SelfPay, S("0009007"), {{"西药费", Money::fromYuan(10)}, {"检查费", Money::fromYuan(5)}});
    seedInvoice(db(), 7007, 8008, SelfPay, S("0009008"), {{"西药费", Money::fromYuan(3)}}, false, 8007);
    const auto sheet = content().fillCertificate(S("0009007"), 7007);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title, S("门诊收费证明"));
    EXPECT_EQ(sheet->text(S("qrlbFPH")), S("7007"));
    EXPECT_EQ(sheet->text(S("QR_FPDYXS")), QString());
    EXPECT_EQ(sheet->text(S("qrlbZHYE00")), QString());
    ASSERT_EQ(sheet->items.size(), 2u);
    EXPECT_EQ(sheet->items[0].name, S("西药费"));
    EXPECT_EQ(sheet->items[0].amount, S("13.00"));
}

TEST_F(InvoiceFill, ThePharmacyQueueIsMarkedOnlyWhenAsked)
{
    session::gParamMzfpsfxsqyxx = S("Y");
    {
        db::SaveScope s(db());
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, BRID00) VALUES (91, 7001, 0, 'MZ0001', 501)"));
        db().exec(S("INSERT INTO YF_MZCF00 (CFLSH0, DJH000, BRID00) VALUES ('C1', 91, 501)"));
        db().exec(S("INSERT INTO YF_CFDL00 (DLXH00, CFLSH0, YFMC00, CKMC00, PHBZ00) VALUES (5, 'C1', '西药房', '1号', '0')"));
        s.commit();
    }
    const auto sheet = content().fillInvoice(InvoiceLayout::fromCode(S("SOV")), S("x"), S("0"), 8001);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(S("QRFYCK00")), S("西药房1号窗口"));
    EXPECT_EQ(db().queryValue(S("SELECT PHBZ00 FROM YF_CFDL00 WHERE DLXH00 = 5")).toString(), S("0"));
    MarkPharmacyQueue(db(), sheet->queueRows);
    EXPECT_EQ(db().queryValue(S("SELECT PHBZ00 FROM YF_CFDL00 WHERE DLXH00 = 5")).toString(), S("3"));
}

TEST_F(InvoiceFill, TheStatementReadsItsRowAndItems)
{
    seedInvoice(db(), 7009, 8009, SelfPay, S("0009009"), items(13));
    const auto sheet = ReadSettlementStatement(db(), ask, 1, 7009);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->reprint);
    EXPECT_EQ(sheet->items.size(), 13u);
    EXPECT_EQ(sheet->capitals, S("玖拾壹元整"));
    EXPECT_EQ(sheet->fields.value(S("BRXM00")), S("张三"));
    EXPECT_FALSE(sheet->fields.value(S("LSH000")).isEmpty());
    ask.answer(Answer::Ok);
    EXPECT_FALSE(ReadSettlementStatement(db(), ask, 0, 4242));
    EXPECT_EQ(ask.last().text, S("系统无法找到该发票对应的项目的信息!"));
}

// The print entry's decisions, recorded.
struct Recorder : InvoiceOutput {
    QStringList calls;
    void previewInvoice(bool n, const QString& s, const QString& k, qint64 id) override
    {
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
    void notBuilt(const QString& what) override { calls << S("not built ") + what; }
};

TEST_F(InvoiceFill, TheEntryDecidesInItsOrder)
{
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
    const std::vector<Case> cases = {
        {"N", "", "0", {}, {}},
        {"M", "", "0", {S("certificate A 7010")}, {}},
        {"M", "", "1", {S("not built 厦门格式发票打印")}, {}},
        {"Y", "N", "0",
         {S("preview O A 0 8010"), S("copy O 8010"), S("preview O A 0 8011"), S("copy O 8011"), S("preview O A 0 8012"),
          S("copy O 8012")},
         {S("本次有3张发票！")}},
        {"Y", "", "0",
         {S("print O A 0 8010"), S("copy O 8010"), S("print O A 0 8011"), S("copy O 8011"), S("print O A 0 8012"),
          S("copy O 8012")},
         {S("本次有3张发票！"), S("请准备好发票，开始打印！"), S("请准备好发票，开始打印！"), S("请准备好发票，开始打印！")}},
        {"Y", "", "2", {S("not built 发票拆分")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fyjsfpdylx + std::string("/") + c.mzfp + "/" + c.format);
        session::gParamFyjsfpdylx = QLatin1String(c.fyjsfpdylx);
        session::gPrintInvoiceDirect = QLatin1String(c.mzfp);
        session::gInvoiceTypeFlag = QLatin1String(c.format);
        ask.clear();
        for (int i = 0; i < c.texts.size(); ++i)
            ask.answer(Answer::Ok);
        Recorder out;
        InvoiceDispatch(db(), ask, out).PrintOutpatientInvoice(S("A"), S("0"), 7010);
        EXPECT_EQ(out.calls, c.calls);
        QStringList texts;
        for (const auto& d : ask.shown())
            texts << d.text;
        EXPECT_EQ(texts, c.texts);
    }
    // Nothing to print.
    session::gParamFyjsfpdylx = S("Y");
    session::gInvoiceTypeFlag = S("0");
    ask.clear();
    ask.answer(Answer::Ok);
    Recorder out;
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
    for (const Case& c : {Case{true, "", true}, Case{true, "Y", true}, Case{true, "N", false}, Case{false, "", false},
                          Case{false, "Y", true}, Case{false, " Y", false}}) {
        session::gParamNewfpgs = c.system;
        session::gUseNewInvoiceFormat = QLatin1String(c.own);
        EXPECT_EQ(UseNewInvoiceFormat(), c.expected) << c.system << " '" << c.own << "'";
    }
}

} // namespace
} // namespace his::invoice
