/*
 * Checks the regional invoice code against a seeded database: the Xiamen receipt and certificate,
 * the Guangzhou receipt records and template memos, the dispatcher that picks a print route, and
 * the text pages for the printer port. Tests write settlements through settle(), adjust single
 * columns with direct SQL, run an engine class and compare the texts it yields. The Guangzhou
 * loaders leave their results in shared records read through gRatioInv() and gInv(), so a load has
 * to come before the assertions on it. Dialogs are answered in advance through ask, and printing
 * ends in a recorder or a lambda instead of a device.
 */
#include "invoice/InvoiceSeed.h"
#include "invoice/engine/GuangzhouInvoice.h"
#include "invoice/engine/InvoiceDispatch.h"
#include "invoice/engine/InvoiceValues.h"
#include "invoice/engine/PortInvoice.h"
#include "invoice/engine/XiamenInvoice.h"
#include "interfaces/engine/InsuranceReply.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "slips/engine/RegistrationSlipRules.h"
#include "support/EngineFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace his::invoice {
namespace {

using namespace test::invoice_seed;

// One charge line as settle() stores it. Its full price is amount plus wholeSelfPay; the patient's
// share is amount times ratio plus wholeSelfPay, so 100 yuan at ratio 0.2 leaves the patient 20.
struct Line {
    int itemClass;
    const char* name;
    Money amount;
    // The patient's part of amount, with 1 meaning all of it. A line written with three values is
    // therefore paid wholly by the patient.
    double ratio = 1;
    Money wholeSelfPay = {};
};

// Adds seeded patients and a settlement writer to the database fixture. An invoice starts out as a
// group of its own; a test that needs two invoices under one settlement changes FZPJH0 afterwards.
class RegionalInvoice : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        seedPatients(db());
        // These records and values live outside the fixture, so results of an earlier test could
        // otherwise pass for results of this one.
        resetGuangzhouRecords();
        resetInvoiceValues();
    }

    // A settlement with one invoice of the given lines (XMBH00 as given).
    void settle(qint64 jz, qint64 pj, qint64 patient, const QString& serial, const std::vector<Line>& lines,
                qint64 reverses = 0, int feeClass = 1)
    {
        // One scope spans the inserts into all five tables, so the settlement is committed as a
        // whole at the end.
        db::SaveScope s(db());
        Money total, self;
        for (const Line& l : lines) {
            total += l.amount + l.wholeSelfPay;
            // timesRatio is given the ratio in ten-thousandths, 0.2 becoming 2000. Rounding
            // matters because the product of two doubles may fall just short of the whole number.
            self += l.amount.timesRatio(qRound64(l.ratio * 10000)) + l.wholeSelfPay;
            // The same parameters serve both inserts below, although the first has no use for :pj
            // and :qz.
            const db::Params p{{S("jz"), jz}, {S("pj"), pj}, {S("bh"), l.itemClass}, {S("mc"), S(l.name)},
                               {S("je"), l.amount + l.wholeSelfPay}, {S("bl"), l.ratio}, {S("qz"), l.wholeSelfPay}};
            db().exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:jz, :bh, :mc, :je, :bl)"),
                      p);
            db().exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00, QZFJE0) "
                        "VALUES (:pj, :bh, :mc, :je, :bl, :qz)"), p);
        }
        // The total goes into two columns and the patient's share into two others; JZJE00 takes
        // the rest. Lines of 100 at ratio 0.2 and 20 at ratio 1 give 120, 40 and 80. The visit id
        // follows from the patient id, 501 giving 601.
        db().exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, "
                    "BRZJE0, ZFJE00, JZJE00, XJFKJE, JZY000, CZYXM0, FBBH00, YBLB00) VALUES (:jz, :pj, :cx, :br, "
                    "'20261214', '09:30:00', :mz, 0, :je, :je, :zf, :jzje, :zf, 1001, '收费员甲', :fb, '1')"),
                  {{S("jz"), jz}, {S("pj"), pj}, {S("cx"), reverses}, {S("br"), patient},
                   {S("mz"), 600 + (patient - 500)}, {S("je"), total}, {S("zf"), self}, {S("jzje"), total - self},
                   {S("fb"), feeClass}});
        // The payment row carries the full total, not the patient's share. That is why a test that
        // switches ZFFS00 to 8 sees a bank card amount of 120 beside a share of 40.
        db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JZDH00, ZFFS00, PJH000) "
                    "VALUES (:djh, :br, 0, :je, :jz, 1, :pj)"),
                  {{S("djh"), jz}, {S("br"), patient}, {S("je"), total}, {S("jz"), jz}, {S("pj"), pj}});
        // FZPJH0 points to the invoice itself, which makes it a group of one. The date is a day
        // later than the settlement's, so the expected 20261215 shows that receipts take their
        // date from this row.
        db().exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00, XM0000, CZYXM0, "
                    "DYRQ00, CZY000) VALUES (:pj, :pj, :xh, '0', '1', 'Y', :br, '张三', '收费员甲', '20261215', 1001)"),
                  {{S("pj"), pj}, {S("xh"), serial}, {S("br"), patient}});
        s.commit();
    }

    void exec(const char* sql) { execP(S(sql), {}); }
    // Commits at once in its own scope, so the change is in place before the next engine call.
    void execP(const QString& sql, const db::Params& params)
    {
        db::SaveScope s(db());
        db().exec(sql, params);
        s.commit();
    }
};

// ---- Xiamen receipt ----

TEST_F(RegionalInvoice, TheXiamenReceiptSumsItsClassesAndListsItsItems)
{
    // Class 1 appears twice and sums to 30.00. Classes 10, 12 and 16 are expected together in
    // field 12, 3 + 4 + 5 = 12.00, while class 4 has a field of its own. All lines together make
    // 43.00.
    settle(7101, 8101, SelfPay, S("XM0001"),
           {{1, "西药一", Money::fromYuan(10)}, {1, "西药二", Money::fromYuan(20)}, {10, "材料", Money::fromYuan(3)},
            {12, "其他甲", Money::fromYuan(4)}, {16, "其他乙", Money::fromYuan(5)}, {4, "挂号", Money::fromYuan(1)}});
    exec("INSERT INTO SF_BRFY00 (DJH000, JZDH00, MZH000, JFLBID) VALUES (9101, 7101, 'MZ0001', 0)");
    // An odd number of items leaves the last memo line half filled, which is the case the length
    // checks below need.
    for (int i = 1; i <= 5; ++i)
        execP(S("INSERT INTO SF_FYMX00 (DJH000, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFBL00) "
                    "VALUES (9101, :bh, :mc, 2.5, 2, 5, 1)"),
                  {{S("bh"), i}, {S("mc"), S("药品名称很长的第") + QString::number(i) + S("项")}});
    const session::ParamDef* margins = nullptr;
    // The definition is found by the address of the parameter it writes to, not by its name.
    // get_if yields null for definitions of another type, so the type test has to precede the
    // dereference.
    for (const session::ParamDef& d : session::systemParameterDefs())
        if (std::get_if<double*>(&d.target) && *std::get_if<double*>(&d.target) == &session::chargeParameters.invoice.mzFpgs00A)
            margins = &d;
    ASSERT_TRUE(margins);
    // The text is not a pair of numbers, yet the conversion must succeed, and the sheet must still
    // report 12 and 10 as its margins.
    ASSERT_TRUE(session::convertParameter(*margins, S("x,y")));
    // Preview and print have to fill the sheet alike, so each path runs against the same
    // expectations.
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        const auto sheet = XiamenInvoice(db(), ask).fill(preview, 7101, S("0"));
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->text(S("qrlbFeeMoney_1")), S("30.00"));
        EXPECT_EQ(sheet->text(S("qrlbFeeMoney_12")), S("12.00"));
        EXPECT_EQ(sheet->text(S("xmghf0")), S("挂号费:1.00"));
        EXPECT_EQ(sheet->text(S("qrlbZYH")), S("BL501(现金结算)"));
        EXPECT_EQ(sheet->text(S("qrlbFPH")), S("MZ0001"));
        EXPECT_EQ(sheet->text(S("qrlbFPXH00")), S("XM0001"));
        EXPECT_EQ(sheet->text(S("qrlbHJJE")), S("43.00"));
        EXPECT_EQ(sheet->text(S("qrlbHJDXJE")), S("肆拾叁元整"));
        EXPECT_EQ(sheet->text(S("qrlbYear")) + sheet->text(S("qrlbY")) + sheet->text(S("qrlbR")), S("20261215"));
        EXPECT_TRUE(sheet->text(S("qrlbZHYE00")).isEmpty());
        // Five items fill three memo lines; the last holds one item; every cell is 49 GBK bytes.
        ASSERT_EQ(sheet->memoLines.size(), 3);
        // Two cells of 49 bytes and two further bytes make 100. Lengths are counted in GBK, where
        // a Chinese character takes two bytes, so QString::size() would give a different figure.
        EXPECT_EQ(text::gbkLength(sheet->memoLines[0]), 49 * 2 + 2);
        EXPECT_EQ(text::gbkLength(sheet->memoLines[2]), 49);
        // The long item name is cut to five characters, 10 bytes in GBK, and then padded with
        // spaces.
        EXPECT_TRUE(sheet->memoLines[0].startsWith(S("药品名称很           ")));
        EXPECT_EQ(sheet->topMm, 12);
        EXPECT_EQ(sheet->leftMm, 10);
        EXPECT_EQ(sheet->settlementNo, 7101);
    }
}

// Two refusals with different messages: a total of zero, and a total above zero with no charge
// lines behind it. A settlement number that does not exist is expected to end in the first one.
TEST_F(RegionalInvoice, TheXiamenReceiptRefusesAZeroTotalAndNoItems)
{
    settle(7102, 8102, SelfPay, S("XM0002"), {{1, "西药", Money()}});
    // One answer for each of the three refusals, since each of them shows a message.
    for (int i = 0; i < 3; ++i)
        ask.answer(Answer::Ok);
    EXPECT_FALSE(XiamenInvoice(db(), ask).fill(true, 7102));
    EXPECT_EQ(ask.last().text, S("发票的合计金额为零,系统自动不打印该发票!"));
    EXPECT_EQ(ask.last().caption, S("系统提示"));
    EXPECT_FALSE(XiamenInvoice(db(), ask).fill(true, 4242));
    EXPECT_EQ(ask.last().text, S("发票的合计金额为零,系统自动不打印该发票!"));
    settle(7103, 8103, SelfPay, S("XM0003"), {{1, "西药", Money::fromYuan(9)}});
    // Both detail tables are emptied while the settlement row keeps its 9 yuan. The zero total
    // check is passed that way and the search for items is what fails.
    exec("DELETE FROM SF_PJSYMX WHERE PJH000 = 8103");
    exec("DELETE FROM SF_JZMX00 WHERE JZDH00 = 7103");
    EXPECT_FALSE(XiamenInvoice(db(), ask).fill(false, 7103));
    EXPECT_EQ(ask.last().text, S("应用程序查找不到打印的收费项目，发票打印失败！"));
}

TEST_F(RegionalInvoice, AnInsuredXiamenReceiptPrintsItsLinesTheSameOnBothPaths)
{
    // The trailing arguments are no reversal and fee class 3; the updates below add the payment
    // category and the visit count that the insured lines depend on.
    settle(7104, 8104, Insured, S("XM0004"), {{1, "西药", Money::fromYuan(50)}}, 0, 3);
    exec("UPDATE SF_BRJFB0 SET JFLBID = 1 WHERE JZDH00 = 7104");
    exec("UPDATE SF_JZB000 SET BCKBCS = 3 WHERE JZDH00 = 7104");
    for (const bool preview : {true, false}) {
        const auto sheet = XiamenInvoice(db(), ask).fill(preview, 7104);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->text(S("qrlbbckbcs")), S("就诊次数:3"));
        EXPECT_TRUE(sheet->text(S("qrlbSYBX")).isEmpty()) << "no commercial line without commercial insurance";
        EXPECT_TRUE(sheet->text(S("qrlbZHYE00")).startsWith(S("预交金余额:")));
    }
    // With an amount in this column the commercial insurance label and value appear; before the
    // update the label had to be empty.
    exec("UPDATE SF_JZB000 SET SYBXZF = 7.5 WHERE JZDH00 = 7104");
    for (const bool preview : {true, false}) {
        const auto sheet = XiamenInvoice(db(), ask).fill(preview, 7104);
        EXPECT_EQ(sheet->text(S("qrlbSYBX")) + sheet->text(S("qrlbSYBXZF")), S("商业保险:7.50元"));
    }
}

TEST_F(RegionalInvoice, TheCertificatePrintsTheFirstSixteenByItemCode)
{
    settle(7110, 8110, SelfPay, S("XM0010"), {{1, "西药", Money::fromYuan(17)}});
    exec("INSERT INTO SF_BRFY00 (DJH000, JZDH00, MZH000, JFLBID) VALUES (9110, 7110, 'MZ0001', 0)");
    // Items are inserted from code 117 down to 101, so neither insertion order nor a missing limit
    // can yield the expected 101 to 116.
    for (int i = 17; i >= 1; --i)
        execP(S("INSERT INTO SF_FYMX00 (DJH000, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFBL00) "
                    "VALUES (9110, :bh, :mc, 1.25, 1, 1, 1)"),
                  {{S("bh"), 100 + i}, {S("mc"), S("项目") + QString::number(i)}});
    const auto c = ReadXiamenCertificate(db(), ask, 7110);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->items.size(), 16);
    EXPECT_EQ(c->items[0].str(u"XMBH00"), S("101"));
    EXPECT_EQ(c->items[15].str(u"XMBH00"), S("116"));
    // Unit prices print with four decimals and quantities with two.
    EXPECT_EQ(c->items[0].str(u"XMDJ00"), S("1.2500"));
    EXPECT_EQ(c->items[0].str(u"XMSL00"), S("1.00"));
    EXPECT_EQ(c->memos.value(S("M_Title")), S("门诊收费证明"));
    // The total stays at 17 although the list stops after sixteen items.
    EXPECT_EQ(c->memos.value(S("M_HJJE00")), S("￥:17"));
    EXPECT_EQ(c->memos.value(S("M_DXJE00")), S("合计人民币(大写): 壹拾柒元整"));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(ReadXiamenCertificate(db(), ask, 4242));
    EXPECT_EQ(ask.last().text, S("未找到需要打印的发票详细信息！"));
}

// ---- Guangzhou receipt ----

class GuangzhouData : public RegionalInvoice {
protected:
    void SetUp() override
    {
        RegionalInvoice::SetUp();
        db::SaveScope s(db());
        static const char* const names[18] = {"西药", "中成药", "中草药", "诊察费", "治疗费", "检查费", "CT", "MRI", "手术费",
                                              "化验费", "其他", "特需", "自费药", "比例", "自费项目", "床位费", "输血费", "输氧费"};
        // Creates invoice classes 201 to 218, one for each receipt column. Classes 1 to 3 share
        // account 31, 4 and 5 have accounts 32 and 33, and the rest go to 34.
        for (int i = 1; i <= 18; ++i)
            execP(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000, SYBZ00, MZDYXH, GZFPID) "
                        "VALUES (:id, :mc, :id, '0', :id, :gz)"),
                      {{S("id"), 200 + i}, {S("mc"), S(names[i - 1])},
                       {S("gz"), i <= 3 ? 31 : i == 4 ? 32 : i == 5 ? 33 : 34}});
        // Turns the class id into the receipt column, 201 becoming 1 and 218 becoming 18; the
        // insert had put the full id there.
        exec("UPDATE BM_FPXM00 SET MZDYXH = FPXMID - 200 WHERE FPXMID > 200");
        exec("INSERT INTO BM_CWKM00 (CWKMID, CWKMMC) VALUES (31, '药品'), (32, '诊察'), (33, '治疗'), (34, '其他')");
        s.commit();
    }
    // Returns a copy of the shared record, so a later load does not alter a receipt the test
    // already holds.
    GuangzhouReceipt load(qint64 pj, qint64 jz)
    {
        GuangzhouInvoiceData(db()).LoadGuangzhouInvoiceData(pj, jz);
        return gRatioInv();
    }
};

// Runs one settlement per case through the loader and compares the whole receipt, including the
// columns that must stay empty.
TEST_F(GuangzhouData, TheLoadersFillTheReceipt)
{
    struct Case {
        const char* what;
        std::vector<Line> lines;
        int feeClass;
        const char* feeClassName;   // renamed for the case
        QString insurance, text1, total, selfPayTotal;
        std::map<int, QString> columns;
        // Compared with the entire summary despite the name, so a case that leaves it empty
        // demands that no summary is written.
        QString summaryStart;
    };
    // In the first case the patient pays 20 + 50 + 30 = 100, which is expected in total, while
    // selfPayTotal holds the full price of 180. Column 1 has both medicines, 130; columns 13 to 15
    // split the patient's share into 30, 20 and 50. Those three stay empty where all ratios are 1,
    // in fee class 3, and under the Panyu name. CT is counted twice, in its own column and within
    // the examination column, 100 + 50 = 150.
    const std::vector<Case> cases = {
        {"ratio 0.2 and 1",
         {{201, "西药甲", Money::fromYuan(100), 0.2}, {205, "治疗", Money::fromYuan(50), 1}, {201, "自费药", Money::fromYuan(30), 1}},
         1, nullptr, S("自费病人(自付:20%)"), S("自付20%"), S("100.00"), S("180.00"),
         {{1, S("130.00")}, {5, S("50.00")}, {13, S("30.00")}, {14, S("20.00")}, {15, S("50.00")}}, {}},
        {"self-pay only", {{201, "西药", Money::fromYuan(10)}}, 1, nullptr, S("自费病人"), {}, S("10.00"), S("10.00"),
         {{1, S("10.00")}}, {}},
        {"consultation", {{204, "诊察费", Money::fromYuan(10)}, {205, "治疗", Money::fromYuan(5)}}, 1, nullptr,
         S("自费病人"), {}, S("15.00"), S("15.00"), {{4, S("10.00")}, {5, S("5.00")}},
         S(" 姓名:张三 发票号:GZ0001 公医号:诊察费:10元 自付率: 0% 自付: 0.00元 记账:10.00元 ")},
        {"CT under examination", {{206, "检查", Money::fromYuan(100)}, {207, "CT", Money::fromYuan(50)}}, 1, nullptr,
         S("自费病人"), {}, S("150.00"), S("150.00"), {{6, S("150.00")}, {7, S("50.00")}}, {}},
        {"fee class 3", {{201, "西药", Money::fromYuan(100), 0.2}}, 3, nullptr, S("职工医保"), {}, S("20.00"),
         S("100.00"), {{1, S("100.00")}}, {}},
        {"Panyu", {{201, "西药", Money::fromYuan(100), 0.2}}, 1, "番禺医保", S("自费病人(自付:20%)"), {}, S("20.00"),
         S("100.00"), {{1, S("100.00")}}, {}},
    };
    qint64 jz = 7200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++jz;
        // Undoes a rename by an earlier case, so the order of the cases does not matter.
        exec("UPDATE BM_BRFBB0 SET FBMC00 = '自费' WHERE FBBH00 = 1");
        if (c.feeClassName)
            execP(S("UPDATE BM_BRFBB0 SET FBMC00 = :mc WHERE FBBH00 = 1"), {{S("mc"), S(c.feeClassName)}});
        // The invoice number is the settlement number plus 1000, which keeps both unique across
        // cases. Fee class 3 needs the insured patient so that settlement and patient agree;
        // otherwise the ratio label checked below would differ.
        settle(jz, jz + 1000, c.feeClass == 3 ? Insured : SelfPay, S("GZ0001"), c.lines, 0, c.feeClass);
        const GuangzhouReceipt g = load(jz + 1000, jz);
        EXPECT_EQ(g.insuranceName, c.insurance);
        EXPECT_EQ(g.text1, c.text1);
        EXPECT_EQ(g.total, c.total);
        EXPECT_EQ(g.selfPayTotal, c.selfPayTotal);
        // Columns count from 1 in the case table and from 0 in the record. A column the case does
        // not list must be an empty string, not 0.00.
        for (int i = 1; i <= 18; ++i)
            EXPECT_EQ(g.columns[size_t(i - 1)], c.columns.count(i) ? c.columns.at(i) : QString()) << "column " << i;
        EXPECT_EQ(g.summary, c.summaryStart);
        EXPECT_EQ(g.ratioLabel, S("自付比例:"));
        EXPECT_EQ(g.serialNo, S("GZ0001"));
        EXPECT_EQ(g.date, S("20261215"));
    }
}

// Three settlements are linked by CXJZDH, 7303 to 7302 to 7301, and the bank card amount is
// gathered along that chain.
TEST_F(GuangzhouData, AReversalChainShowsItsBankCardAndTheByIdLoaderStartsAfresh)
{
    settle(7301, 8301, SelfPay, S("GZ0301"), {{201, "西药", Money::fromYuan(40)}});
    settle(7302, 8302, SelfPay, S("GZ0302"), {{201, "西药", Money::fromYuan(40)}}, 7301);
    settle(7303, 8303, SelfPay, S("GZ0303"), {{201, "西药", Money::fromYuan(25)}}, 7302);
    exec("UPDATE SF_BRJFB0 SET ZFFS00 = 8 WHERE JZDH00 IN (7301, 7303)");
    // Another patient's card payment never joins the chain.
    exec("UPDATE SF_JZB000 SET BRID00 = 502 WHERE JZDH00 = 7302");
    exec("UPDATE SF_BRJFB0 SET ZFFS00 = 8 WHERE JZDH00 = 7302");
    // 25 of 7303 and 40 of 7301 make 65. The 40 of 7302 would raise it to 105 but belongs to
    // another patient; the chain still continues past it to 7301. The remark names just the
    // invoice directly before, GZ0302.
    const GuangzhouReceipt g = load(8303, 7303);
    EXPECT_EQ(g.paidAmount, S("(其中银行卡65.00)"));
    EXPECT_EQ(g.remark, S("退发票号:GZ0302"));
    EXPECT_EQ(PrintMzfpTexts(g, false)[2], S("GZ0303退发票号:GZ0302"));
    // The by-id loader leaves no remark of the previous invoice behind.
    GuangzhouInvoiceData(db()).LoadGuangzhouInvoiceDataById(8301);
    EXPECT_TRUE(gRatioInv().remark.isEmpty());
    // This loader puts a space before the bracket, which the other one does not.
    EXPECT_EQ(gRatioInv().paidAmount, S(" (其中银行卡40.00)"));
    EXPECT_EQ(gRatioInv().total, S("40.00"));
    EXPECT_EQ(gRatioInv().difference, S("0.00"));
    // A settlement in another fee class than the patient's present one.
    exec("UPDATE BM_BRXXB0 SET FBBH00 = 14 WHERE BRID00 = 501");
    // The settlement keeps fee class 1 while the patient now has 14, and this mismatch switches
    // the label from ratio to settlement class.
    EXPECT_EQ(load(8301, 7301).ratioLabel, S("结算类别:"));
}

// The settlement has a full price of 120, a patient's share of 20 + 20 = 40 and hence 80 charged
// to the account. The payment is switched to bank card, so the card amount is the full 120.
TEST_F(GuangzhouData, TheReceiptLibraryGetsTheRecordAndTheTemplateItsMemos)
{
    settle(7401, 8401, SelfPay, S("GZ0401"), {{201, "西药", Money::fromYuan(100), 0.2}, {205, "治疗", Money::fromYuan(20)}});
    exec("UPDATE SF_BRJFB0 SET ZFFS00 = 8 WHERE JZDH00 = 7401");
    const GuangzhouReceipt g = load(8401, 7401);
    const auto direct = PrintMzfpTexts(g, true);
    const auto preview = PrintMzfpTexts(g, false);
    // The direct path indents this text by three spaces; the preview path gives it without them.
    EXPECT_EQ(direct[25], S("   40.00(其中银行卡120.00)"));
    EXPECT_EQ(preview[25], S("40.00(其中银行卡120.00)"));
    EXPECT_EQ(preview[0], S("自付20%"));
    EXPECT_EQ(preview[5], S("100.00"));
    EXPECT_EQ(preview[29], S("120.00"));
    EXPECT_EQ(preview[30], S("80.00"));

    // The print entry hands the record's own invoice and patient over.
    gInv().invoiceNo = S("8401");
    gInv().patientId = S("501");
    // Invoice and patient are passed straight from the record that the loader is about to fill, so
    // it must not lose them by clearing the record first. With N the last argument has no effect
    // and the serial number comes from the database.
    GuangzhouInvoiceData(db()).LoadGuangzhouNewInvoiceView(S("7401"), gInv().invoiceNo, gInv().patientId, S("N"),
                                                           S("ignored"));
    // Bound to the shared record, so the checks through v have to come before the next load.
    const GuangzhouNewInvoice& v = gInv();
    EXPECT_EQ(v.serialNo, S("GZ0401"));
    EXPECT_EQ(v.medicineFee, S("100.00"));
    EXPECT_EQ(v.treatmentFee, S("20.00"));
    // The patient's share over the full price, 40 / 120, rounded to two decimals.
    EXPECT_EQ(v.selfPayRatioText, S("自付比率(0.33)"));
    const QMap<QString, QString> m = GuangzhouTemplateMemos(v, gRatioInv(), S("N"), 1, S("7401"));
    EXPECT_EQ(m.value(S("M_FPBH00")), S("NO:GZ0401"));
    EXPECT_EQ(m.value(S("M_YEAR")) + m.value(S("M_MONTH")) + m.value(S("M_DAY")), S("20261215"));
    EXPECT_EQ(m.value(S("M_YHKJS")), S("其中银行卡: 120.00"));
    EXPECT_EQ(m.value(S("M_ZFYJE0")), S("其中自费药: 20.00"));
    EXPECT_EQ(m.value(S("M_zfxmje")), S("其中自费项目: 20.00"));
    EXPECT_EQ(m.value(S("M_JEXX00")), S("40.00"));
    EXPECT_EQ(m.value(S("M_JEDX00")), S("肆拾元整"));
    // With Y the last argument replaces the stored serial number.
    GuangzhouInvoiceData(db()).LoadGuangzhouNewInvoiceView(S("7401"), S("8401"), S("501"), S("Y"), S("补888"));
    EXPECT_EQ(gInv().serialNo, S("补888"));
    // No items: no division by zero.
    GuangzhouInvoiceData(db()).LoadGuangzhouNewInvoiceData(4242);
    EXPECT_EQ(gInv().selfPayRatioText, S("自付比率(0)"));
}

// The print entry's regional decisions, recorded.
struct RegionalRecorder : InvoiceOutput {
    QStringList calls;
    void previewInvoice(bool, const QString&, const QString&, qint64 id) override { calls << S("preview %1").arg(id); }
    void printInvoice(bool, const QString&, const QString&, qint64 id) override { calls << S("print %1").arg(id); }
    void fullCopy(bool, const QString&, const QString&, qint64) override {}
    void chargeCertificate(const QString&, qint64 no) override { calls << S("certificate %1").arg(no); }
    void notBuilt(const QString& what) override
    {
        // The invoice number is appended when one is current; zero means none.
        calls << S("not built ") + what + (gCurrentInvoiceNo ? S(" %1").arg(gCurrentInvoiceNo) : QString());
    }
    void xiamenInvoice(bool preview, const QString&, qint64 no) override
    {
        calls << S("xiamen %1 %2").arg(preview ? "preview" : "print").arg(no);
    }
    void xiamenCertificate(qint64 no) override { calls << S("xiamen certificate %1").arg(no); }
    void guangzhouReceipt(bool direct) override
    {
        // The call brings no invoice number, so the serial in the shared record is what tells
        // which receipt was loaded at that moment.
        calls << S("Print_MZFP %1 %2").arg(direct ? "direct" : "preview", gRatioInv().serialNo);
    }
    void guangzhouTemplateInvoice(const QString& jz, const QString& pj, const QString&, const QString& mode, int,
                                  const QString&, const QString&, const QString&) override
    {
        calls << S("template %1 %2 %3").arg(jz, pj, mode);
    }
    void portInvoice(const QString& serial, qint64 id) override { calls << S("port %1 %2").arg(serial).arg(id); }
    void splitWindow(const QString& serial, qint64 jz) override
    {
        // Records the current invoice as well, since both rows of one settlement arrive here with
        // the same arguments.
        calls << S("split %1 %2 %3").arg(serial).arg(jz).arg(gCurrentInvoiceNo);
    }
    void templateSplitWindow(const QString& jz, const QString& pj, const QString&, const QString& mode, const QString& reprint,
                             const QString&) override
    {
        calls << S("template split %1 %2 %3 %4").arg(jz, pj, mode, reprint);
    }
    void reissuedInvoice(const QString& serial, const QString&, qint64 n) override { calls << S("reissued %1 %2").arg(serial).arg(n); }
};

// Shows how PrintFromPreview chooses: the port switch, format 1 and format 2 each have their own
// route, and with format 0 the reissue flag decides between a reissued and an ordinary print.
TEST_F(GuangzhouData, ThePreviewPrintsByFormat)
{
    settle(7501, 8501, SelfPay, S("GZ0501"), {{201, "西药", Money::fromYuan(5)}});
    gRatioInv().serialNo = S("GZ0501");
    struct Case {
        const char* port;
        const char* format;
        const char* reissued;
        QString call;
    };
    for (const Case& c : {Case{"Y", "0", "N", S("port A 8501")}, Case{"N", "1", "N", S("xiamen print 8501")},
                          Case{"N", "2", "N", S("Print_MZFP preview GZ0501")},
                          Case{"N", "0", "Y", S("reissued A 8501")}, Case{"N", "0", "N", S("print 8501")}}) {
        SCOPED_TRACE(c.format);
        // All three switches are set for each case, so none depends on what the case before left
        // behind.
        session::chargeParameters.invoicePaper.printReceiptToPort = QLatin1String(c.port);
        session::chargeParameters.invoicePaper.invoiceTypeFlag = QLatin1String(c.format);
        gReissuedInvoicePreview = QLatin1String(c.reissued);
        RegionalRecorder out;
        InvoiceDispatch(db(), ask, out).PrintFromPreview(S("A"), S("0"), 8501);
        EXPECT_EQ(out.calls, QStringList{c.call});
    }
}

TEST_F(GuangzhouData, EachInvoiceRowOfASettlementPrintsItsOwnReceipt)
{
    settle(7601, 8601, SelfPay, S("GZ0601"), {{201, "西药", Money::fromYuan(5)}});
    settle(7602, 8602, SelfPay, S("GZ0602"), {{201, "西药", Money::fromYuan(6)}});
    // Puts invoice 8602 into the group of 8601, which gives settlement 7601 two invoice rows.
    exec("UPDATE SF_PJSYQK SET FZPJH0 = 8601 WHERE PJH000 = 8602");
    exec("UPDATE SF_JZB000 SET PJH000 = 8601 WHERE JZDH00 = 7601");
    exec("UPDATE SF_JZB000 SET JZDH00 = 7699 WHERE JZDH00 = 7602");
    session::chargeParameters.invoicePaper.invoiceTypeFlag = S("2");
    session::chargeParameters.invoice.fyjsfpdylx = S("Y");
    session::chargeParameters.operatorPrinting.printInvoiceDirect = S("Y");
    session::chargeParameters.invoicePaper.printReceiptToPort = S("N");
    // Each row in turn is the current invoice; with two rows the split window's turn comes.
    RegionalRecorder out;
    // Two rows lead to the split window once per row without a question. The calls differ in the
    // current invoice, first 8601 and then 8602.
    InvoiceDispatch(db(), ask, out).PrintSettlementInvoices(S("A"), S("0"), 7601);
    EXPECT_EQ(out.calls, QStringList({S("split A 7601 8601"), S("split A 7601 8602")}));
    EXPECT_EQ(gInvoiceFormMode, S("1"));
    EXPECT_EQ(gSettlementInvoiceCount, 2);
    EXPECT_TRUE(ask.shown().empty());
    // One row: the question, and No prints that row's receipt.
    exec("UPDATE SF_PJSYQK SET FZPJH0 = 8602 WHERE PJH000 = 8602");
    exec("UPDATE SF_JZB000 SET JZDH00 = 7602 WHERE JZDH00 = 7699");
    for (qint64 jz : {7601, 7602}) {
        ask.answer(Answer::No);
        RegionalRecorder one;
        InvoiceDispatch(db(), ask, one).PrintSettlementInvoices(S("A"), S("0"), jz);
        EXPECT_EQ(ask.last().text, S("   您是否要拆分发票！"));
        EXPECT_EQ(ask.last().caption, S("提示框"));
        // The last digit follows the settlement, 7601 giving GZ0601 and 7602 giving GZ0602, so a
        // receipt left loaded from the previous pass would fail here.
        EXPECT_EQ(one.calls, QStringList{S("Print_MZFP direct GZ060") + QString::number(jz - 7600)});
    }
}

// Walks PrintOutpatientInvoice through the template invoice, the split form and the certificate by
// changing the session switches between calls.
TEST_F(GuangzhouData, TheNewInvoiceAsksToSplitAndNoPrints)
{
    settle(7701, 8701, SelfPay, S("GZ0701"), {{201, "西药", Money::fromYuan(5)}});
    session::chargeParameters.invoicePaper.invoiceTypeFlag = S("2");
    session::chargeParameters.invoicePaper.useNewRegionalInvoice = S("Y");
    session::chargeParameters.operatorPrinting.printInvoiceDirect = S("Y");
    RegionalRecorder out;
    ask.answer(Answer::No);
    InvoiceDispatch(db(), ask, out).PrintOutpatientInvoice(S("A"), S("0"), 7701);
    EXPECT_EQ(out.calls, QStringList{S("template 7701 8701 Y")});
    EXPECT_EQ(gInv().patientId, S("501"));
    // Each invoice row of a settlement is its own invoice.
    gCurrentInvoiceNo = 8702;
    ask.answer(Answer::No);
    RegionalRecorder row;
    InvoiceDispatch(db(), ask, row).PrintOutpatientInvoice(S("A"), S("0"), 7701);
    EXPECT_EQ(row.calls, QStringList{S("template 7701 8702 Y")});
    gCurrentInvoiceNo = 0;
    // Previewing first opens the split form without a question.
    session::chargeParameters.operatorPrinting.printInvoiceDirect = S("N");
    // Forgets the questions asked so far; otherwise the check that nothing was shown would count
    // them.
    ask.clear();
    RegionalRecorder preview;
    InvoiceDispatch(db(), ask, preview).PrintOutpatientInvoice(S("A"), S("0"), 7701);
    EXPECT_TRUE(ask.shown().empty());
    EXPECT_EQ(preview.calls, QStringList{S("template split 7701 8701 N N")});
    // The Xiamen certificate in place of invoices.
    session::chargeParameters.invoicePaper.useNewRegionalInvoice = S("N");
    session::chargeParameters.invoicePaper.invoiceTypeFlag = S("1");
    session::chargeParameters.invoice.fyjsfpdylx = S("M");
    RegionalRecorder cert;
    InvoiceDispatch(db(), ask, cert).PrintOutpatientInvoice(S("A"), S("0"), 7701);
    EXPECT_EQ(cert.calls, QStringList{S("xiamen certificate 7701")});
}

// ---- Text invoice to the printer port ----

QByteArray portBytes(const std::vector<PortPage>& pages)
{
    QByteArray bytes;
    // A form feed follows each page, the last one included, so the number of pages shows in the
    // compared bytes.
    for (const PortPage& p : pages)
        bytes += slips::PortBytes(p) + '\f';
    return bytes;
}

// Compares the exact printer bytes with stored files. The item counts 13, 14 and 15 surround the
// page limit: fourteen lines fit on one page and the fifteenth starts a second.
TEST_F(RegionalInvoice, ThePortTextMatchesItsGoldenPages)
{
    session::gOperatorName = S("收费员甲");
    session::chargeParameters.invoicePaper.invoiceTypeFlag = S("0");
    struct Case {
        const char* file;
        int items;
        qint64 invoice;
        // Replaces the name of the first line only; null keeps the common name.
        const char* firstName;
        // A negative value becomes the amount of the lines, here -12.50 yuan for the refund. A
        // positive one merely selects the usual amounts of 1, 2, 3 yuan and so on.
        Money sign;
    };
    const Case cases[] = {{"port_1.txt", 1, 8801, nullptr, Money::fromYuan(1)},
                          {"port_13.txt", 13, 8802, nullptr, Money::fromYuan(1)},
                          {"port_14.txt", 14, 8803, nullptr, Money::fromYuan(1)},
                          {"port_15.txt", 15, 8804, nullptr, Money::fromYuan(1)},
                          {"port_name10.txt", 2, 8805, "五个汉字名", Money::fromYuan(1)},
                          {"port_id16.txt", 1, 1234567890123456, nullptr, Money::fromYuan(1)},
                          {"port_refund.txt", 1, 8807, nullptr, Money::fromFen(-1250)}};
    qint64 jz = 7800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<Line> lines;
        for (int i = 0; i < c.items; ++i)
            lines.push_back({201 + i % 18, i == 0 && c.firstName ? c.firstName : "项目", c.sign < Money() ? c.sign : Money::fromYuan(i + 1)});
        ++jz;
        settle(jz, c.invoice, SelfPay, S("P") + QString::number(jz), lines);
        std::vector<std::vector<PortPage>> written;
        // The writer keeps the pages instead of sending them, one entry per write. The
        // settlement's pages must arrive together in a single write.
        PortInvoice port(db(), ask, [&](const std::vector<PortPage>& p) { written.push_back(p); });
        ask.answer(Answer::Ok);
        port.PrintSettlementInvoicesToPort(S("0012345"), S("0"), jz);
        ASSERT_EQ(written.size(), 1u);
        const QByteArray bytes = portBytes(written[0]);
        const QString golden = QDir(QString::fromUtf8(HIS_GOLDEN_DIR)).filePath(QLatin1String(c.file));
        // With this variable set the expected file is rewritten from the current output and then
        // read back, so the comparison cannot fail. A real check needs a run without it.
        if (qEnvironmentVariableIsSet("HIS_UPDATE_GOLDEN")) {
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        QFile in(golden);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), bytes);
        EXPECT_EQ(written[0].size(), c.items > 14 ? 2u : 1u);
    }
}

// Covers a port failure within a group of two invoices, the refusal of a regional format, and a
// zero total that the user declines to print.
TEST_F(RegionalInvoice, ThePortNamesTheInvoicesItCouldNotPrint)
{
    settle(7901, 8901, SelfPay, S("P1"), {{201, "西药", Money::fromYuan(1)}});
    settle(7902, 8902, SelfPay, S("P2"), {{201, "西药", Money::fromYuan(2)}});
    exec("UPDATE SF_PJSYQK SET FZPJH0 = 8901 WHERE PJH000 = 8902");
    exec("UPDATE SF_JZB000 SET JZDH00 = 7999 WHERE JZDH00 = 7902");
    session::chargeParameters.invoicePaper.invoiceTypeFlag = S("0");
    int writes = 0;
    PortInvoice port(db(), ask, [&](const std::vector<PortPage>&) {
        // Only the first write fails. A second attempt would succeed, so the message naming both
        // 8901 and 8902 shows that printing stops at the first failure and lists the invoices
        // still open.
        if (++writes == 1)
            throw std::runtime_error("port busy");
    });
    for (int i = 0; i < 4; ++i)
        ask.answer(Answer::Ok);
    // The message does not swallow the error: the exception has to reach the caller too.
    EXPECT_THROW(port.PrintSettlementInvoicesToPort(S("A"), S("0"), 7901), std::runtime_error);
    EXPECT_EQ(ask.last().text, S("端口打印失败(port busy)，以下发票未打印：8901、8902"));
    // The regional formats are refused.
    session::chargeParameters.invoicePaper.invoiceTypeFlag = S("1");
    port.PrintInvoiceToPort(S("A"), 8901);
    EXPECT_EQ(ask.last().text, S("对不起，本系统暂不支持对厦门格式的发票的端口打印，\r请与系统管理员联系,更改打印参数类型！"));
    // A zero total asks whether to print; No prints nothing.
    session::chargeParameters.invoicePaper.invoiceTypeFlag = S("0");
    settle(7903, 8903, SelfPay, S("P3"), {{201, "西药", Money()}});
    // Starting from 5 keeps the writer from reaching the count at which it throws, and an
    // unchanged 5 at the end proves that nothing was written.
    writes = 5;
    ask.answer(Answer::Ok);
    ask.answer(Answer::No);
    port.PrintInvoiceToPort(S("A"), 8903);
    EXPECT_EQ(ask.last().text, S("发票的合计金额为零,是否打印该发票?"));
    EXPECT_EQ(writes, 5);
}

} // namespace
} // namespace his::invoice
