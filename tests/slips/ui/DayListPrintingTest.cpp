// The day lists, prescription lists, treatment slips and record-book prints as the desks print
// them: the page models of the layouts on seeded visits, the templates and their messages.
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "platform/report/Template.h"
#include "printing/ui/LayoutForm.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "slips/DayListSeed.h"
#include "slips/engine/DayLists.h"
#include "slips/ui/DayListLayouts.h"
#include "slips/ui/DayListPrinting.h"
#include "slips/ui/PatientSlipPrinting.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"
#include "support/Stations.h"
#include "session/Parameter.h"

#include <QDialog>
#include <QFile>
#include <gtest/gtest.h>

namespace his::slips {
namespace {

using test::findText;
using test::findTextContaining;
using test::textNamed;

// Runs the print functions with the printer and the overprint preview replaced, so a test reads
// the page model instead of paper. Documents sent straight to a printer land in printed; preview
// dialogs are answered by a handler the test queues in dialogs before the call.
class DayListPrinting : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::day_list_seed::seedDayLists(db());
        session::gOperatorName = S("张敏");
        session::gHospitalFullName = S("岚舟医院");
        // Empty means print directly; a test that sets N gets the preview dialog instead and must
        // queue a handler for it.
        session::chargeParameters.operatorPrinting.printDailyListDirect = QString();
        printing::setPrintOutput([this](const report::Document& d, const report::PrintJob& job) {
            printed.push_back(d);
            return report::PrintOutcome{job.printerName, {}};
        });
        printing::setOverprintPreviewOpener([this](const report::Document& d, const printing::OverprintDocument& o, QWidget*) {
            previewed.push_back(d);
            opened.push_back(o);
        });
    }
    void TearDown() override
    {
        // Both handlers capture this fixture, so they are removed before it goes; left in place, a
        // later print would write into a destroyed object.
        printing::setPrintOutput({});
        printing::setOverprintPreviewOpener({});
        DbTest::TearDown();
    }
    // Takes the row from QueryDayLists rather than building one by hand, so the print functions
    // get the fields a real query gives. A missing row is recorded as a failure and an empty row
    // returned, as ASSERT cannot be used in a function with a result.
    db::Row list(const char* date, qint64 patient)
    {
        DayListCriteria c;
        c.from = QDate(2026, 12, 12);
        c.to = QDate(2026, 12, 14);
        for (const db::Row& r : QueryDayLists(db(), DayListConditionOf(c)))
            if (r.str(u"QDH000") == QLatin1String(date) && r.integer(u"MZID00") == patient)
                return r;
        ADD_FAILURE() << "no list";
        return {};
    }
    // More lines on patient 801's list of 12-14, numbered from 1.
    void addLines(int count)
    {
        // Each line costs 1.00 at a self-pay ratio of 0, so the call raises the list's total by
        // count and leaves its self-pay as it was. The ids run from 101.
        db::SaveScope s(db());
        for (int i = 1; i <= count; ++i)
            db().exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFBL00) "
                        "VALUES (4002, :id, 303, :name, '次', 1, 1, 1, 0)"),
                      {{S("id"), 100 + i}, {S("name"), S("项目%1").arg(i)}});
        s.commit();
    }
    void exec(const QString& sql)
    {
        db::SaveScope s(db());
        db().exec(sql);
        s.commit();
    }
    report::Document preview()
    {
        report::Document shown;
        dialogs.drive([&shown](QDialog& d) {
            shown = static_cast<report::PreviewDialog&>(d).view().document();
            return int(QDialog::Rejected);
        });
        return shown;
    }
    // These grow through a test, so one that prints twice clears them or reads the next index.
    // previewed and opened are filled together and share their index.
    std::vector<report::Document> printed, previewed;
    std::vector<printing::OverprintDocument> opened;
};

// A missing label gives a marker text and a blank one gives an empty text, so a comparison with
// QString() also proves that the label is there.
QString textOf(const report::Document& d, const char* name, int page = 0)
{
    const report::TextItem* t = textNamed(d.pages.at(size_t(page)), S(name));
    return t ? t->text : S("<none>");
}

// Patient 801's self-pay is 12.35 × 0.20 = 2.47, and the price heading names that part. For fee
// class 3 the self-pay label stays on the page but is blank, and the heading loses its second
// half. The time span has equal ends because the list has one line.
TEST_F(DayListPrinting, TheStandardListShowsTheSelfPayPartsByFeeClass)
{
    session::chargeParameters.slips.rqdzz0Setup0 = S("N");
    PrintCurrentDayList(list("20261214", 801));
    ASSERT_EQ(printed.size(), 1u);
    const report::Document& d = printed[0];
    EXPECT_EQ(textOf(d, "qrlbName"), S("王五"));
    EXPECT_EQ(textOf(d, "qrlbMZH"), S("BL801"));
    EXPECT_EQ(textOf(d, "qrlbDate"), S("2026年12月14日"));
    EXPECT_EQ(textOf(d, "qrlbSumAmount"), S("12.35 元"));
    EXPECT_EQ(textOf(d, "qrlbzfje00"), S("自付金额:2.47元"));
    EXPECT_EQ(textOf(d, "QRLabel8"), S("单价(元)/自付"));
    EXPECT_EQ(textOf(d, "qrlbSJD"), S("09:10:00至09:10:00"));
    EXPECT_EQ(findText(d, S("阿莫西林")).size(), 1u);

    printed.clear();
    PrintCurrentDayList(list("20261214", 802));   // fee class 3
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(textOf(printed[0], "qrlbzfje00"), QString());
    EXPECT_EQ(textOf(printed[0], "QRLabel8"), S("单价(元)"));
}

// The first pair prints as a normal row and the last pair goes into the labels of the summary line
// in reverse: the fourth item is in the third label and the third item in the fourth.
TEST_F(DayListPrinting, TheTwoUpListPutsTheLastItemsOnTheSummaryLine)
{
    session::chargeParameters.slips.rqdzz0Setup0 = S("Y");
    addLines(3);   // four items: 阿莫西林, 项目1, 项目2, 项目3
    PrintCurrentDayList(list("20261214", 801));
    ASSERT_EQ(printed.size(), 1u);
    const report::Document& d = printed[0];
    EXPECT_EQ(textOf(d, "L_MC"), S("阿莫西林"));
    EXPECT_EQ(textOf(d, "R_MC"), S("项目1"));
    EXPECT_EQ(textOf(d, "qrlbMC_3"), S("项目3"));   // the last on the left
    EXPECT_EQ(textOf(d, "qrlbMC_4"), S("项目2"));
    EXPECT_EQ(textOf(d, "qrlbJE_3"), S("1.00"));
    EXPECT_EQ(findText(d, S("项目3")).size(), 1u) << "printed once";
}

TEST_F(DayListPrinting, PrintAllRepeatsTheListHeaderOnEachPageAndTotalsEachList)
{
    session::chargeParameters.slips.rqdzz0Setup0 = S("N");
    // A page 100 mm high is too short for the 31 lines of patient 801's list, which forces it over
    // several pages.
    session::chargeParameters.operatorPrinting.userPageWidth = S("210");
    session::chargeParameters.operatorPrinting.userPageHeight = S("100");
    session::chargeParameters.operatorPrinting.userPageOrientation = S("0");
    addLines(30);
    DayListCriteria c;
    c.from = QDate(2026, 12, 12);
    c.to = QDate(2026, 12, 14);
    PrintAllDayLists(DayListConditionOf(c), 801);
    ASSERT_EQ(printed.size(), 1u);
    const report::Document& d = printed[0];
    ASSERT_GE(d.pageCount(), 3);
    // The long list of 12-14 starts on page 1 and continues with its header again.
    const auto headers = findText(d, S("2026年12月14日"));
    EXPECT_GE(headers.size(), 3u);
    // Each list's total is the sum of its lines: 30.00; 12.35 + 30 × 1.00; 7.00.
    EXPECT_EQ(findText(d, S("30.00")).size() >= 1u, true);
    EXPECT_EQ(findText(d, S("42.35")).size(), 1u);
    EXPECT_EQ(findText(d, S("7.00")).size() >= 1u, true);
    // Fee class 3 prints no self-pay line; fee class 2 does.
    EXPECT_EQ(findText(d, S("自付金额:")).size(), 2u);
    EXPECT_EQ(findText(d, S("2.47")).size(), 1u);
}

TEST_F(DayListPrinting, TheTwoColumnListFillsItsFooterInListOrder)
{
    session::chargeParameters.slips.rqdzz0Setup0 = S("Y");
    addLines(4);   // five items
    DayListCriteria c;
    c.from = QDate(2026, 12, 14);
    c.to = QDate(2026, 12, 14);
    // Patient 802 has a list that day as well; the name keeps it out, so the first page holds the
    // items of one patient.
    c.name = S("王");
    PrintAllDayLists(DayListConditionOf(c), 801);
    ASSERT_EQ(printed.size(), 1u);
    const report::Document& d = printed[0];
    const report::Page& p = d.pages[0];
    QStringList left, right;
    for (const report::TextItem* t : p.texts()) {
        if (t->name == u"L_MC")
            left << t->text;
        if (t->name == u"R_MC")
            right << t->text;
    }
    // Rows fill from left to right, so items 1 and 3 stand left and 2 and 4 right. The fifth has
    // no partner and goes into the first footer cell, leaving the second blank. Unlike the two-up
    // current list, the footer keeps the list order.
    EXPECT_EQ(left, (QStringList{S("阿莫西林"), S("项目2")}));
    EXPECT_EQ(right, (QStringList{S("项目1"), S("项目3")}));
    EXPECT_EQ(textOf(d, "F3_MC"), S("项目4"));
    EXPECT_EQ(textOf(d, "F4_MC"), QString());
    EXPECT_EQ(textOf(d, "SUMTEXT"), S("16.35"));
    EXPECT_EQ(textOf(d, "SELFPAYTEXT"), S("2.47"));
}

// Both lists of 12-14 print, so the title is found twice. With the two sum switches at N, neither
// the self-pay nor the reduction line may appear in either.
TEST_F(DayListPrinting, TheNewLayoutsHideTheirSumsAndPrintTheDayOfPrinting)
{
    session::chargeParameters.slips.rqdzz0Setup0 = S("YN");
    session::chargeParameters.slips.mzqdsfxszfje = S("N");
    session::chargeParameters.slips.mzqdsfxsjmje = S("N");
    DayListCriteria c;
    c.from = QDate(2026, 12, 14);
    c.to = QDate(2026, 12, 14);
    PrintAllDayLists(DayListConditionOf(c), 801);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(findText(printed[0], S("自付金额:")).empty());
    EXPECT_TRUE(findText(printed[0], S("减免金额:")).empty());
    EXPECT_EQ(findText(printed[0], S("岚舟医院门诊费用日清单")).size(), 2u);
    EXPECT_EQ(findText(printed[0], S("20")).size(), 1u) << "the ratio 0.20 in the % column";

    session::chargeParameters.slips.rqdzz0Setup0 = S("RASKEN");
    PrintCurrentDayList(list("20261214", 801));
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(textOf(printed[1], "QRLabel17"), S("芸台省岚舟医院门诊费用日清单"));
    EXPECT_EQ(textOf(printed[1], "qrlbDate1"), S("2026年12月14日"));
    EXPECT_EQ(textOf(printed[1], "qrlbSumAmount1"), S("12.35 元"));
}

// The summary adds up the days of one patient: 30.00 and 12.35 give 42.35, and the self-pay of
// 2.47 comes from the 12.35 alone.
TEST_F(DayListPrinting, TheSummaryCoversTheRangeAndItsTotals)
{
    session::chargeParameters.slips.rqdzz0Setup0 = S("N");
    report::Document shown;
    session::chargeParameters.operatorPrinting.printDailyListDirect = S("N");
    // The dialog runs inside the print call, so its handler has to be queued first. It copies the
    // document out while the dialog still stands and then closes it.
    dialogs.drive([&shown](QDialog& d) {
        shown = static_cast<report::PreviewDialog&>(d).view().document();
        return int(QDialog::Rejected);
    });
    PrintSummaryDayList(list("20261214", 801), QDate(2026, 12, 12), QDate(2026, 12, 14));
    ASSERT_EQ(shown.pageCount(), 1);
    EXPECT_EQ(textOf(shown, "qrlbDate"), S("2026年12月12日 至 2026年12月14日"));
    EXPECT_EQ(textOf(shown, "qrlbSumAmount"), S("42.35 元"));
    EXPECT_EQ(textOf(shown, "qrlbzfje00"), S("自付金额:2.47元"));

    dialogs.drive([&shown](QDialog& d) {
        shown = static_cast<report::PreviewDialog&>(d).view().document();
        return int(QDialog::Rejected);
    });
    // A range without fees is not refused: it shows a page with a blank name and a total of 0.00.
    PrintSummaryDayList(list("20261214", 801), QDate(2026, 12, 1), QDate(2026, 12, 2));
    EXPECT_EQ(textOf(shown, "qrlbName"), QString());
    EXPECT_EQ(textOf(shown, "qrlbSumAmount"), S("0.00 元"));
    EXPECT_TRUE(findText(shown, S("阿莫西林")).empty());
}

// The current, summary and print-all lists each have their own message for a missing template; the
// call ends after it and nothing is printed. The test then writes a template for the current list
// and prints with it.
TEST_F(DayListPrinting, TheTemplatesAreReadFromTheWorkstationFolder)
{
    session::chargeParameters.slips.rqdzz0Setup0 = S("FYQD");
    dialogs.answer(Answer::Ok);
    PrintCurrentDayList(list("20261214", 801));
    EXPECT_EQ(dialogs.last().text, S("门诊日清单打印模板不存在，请和管理员联系！"));
    dialogs.answer(Answer::Ok);
    PrintSummaryDayList(list("20261214", 801), QDate(2026, 12, 12), QDate(2026, 12, 14));
    EXPECT_EQ(dialogs.last().text, S("[门诊汇总清单.fr3]打印模板不存在，请和管理员联系！"));
    dialogs.answer(Answer::Ok);
    DayListCriteria c;
    c.from = QDate(2026, 12, 14);
    c.to = QDate(2026, 12, 14);
    PrintAllDayLists(DayListConditionOf(c), 801);
    EXPECT_EQ(dialogs.last().text, S("门诊费用日清单打印模板不存在，请和管理员联系！"));
    EXPECT_TRUE(printed.empty());

    report::Template t;
    t.paper = {210, 148};
    report::TemplateObject title;
    // The title and operator objects have no text and are not fixed, so the printing code fills
    // them by their names. Fixed objects keep their own text, in which the bracketed fields are
    // replaced by values of the list.
    title.name = S("Memo17");
    title.rect = QRectF(0, 0, 190, 8);
    report::TemplateObject who;
    who.name = S("MemoCZYXM");
    who.rect = QRectF(0, 10, 100, 5);
    report::TemplateObject name;
    name.name = S("MemoName");
    name.rect = QRectF(0, 16, 100, 5);
    name.text = S("姓名:[XM0000]");
    name.fixed = true;
    report::TemplateObject item;
    item.name = S("MemoItem");
    item.band = S("detail");
    item.rect = QRectF(0, 0, 100, 5);
    item.text = S("[XMMC00] [HJJE00]");
    item.fixed = true;
    t.objects() = {title, who, name, item};
    // Name and folder must be those the current list looks for. The template then opens in the
    // preview, even though the setting for direct printing is still empty.
    t.save(workstation::folder() + S("/MZFYRQD.fr3"));
    report::Document shown;
    dialogs.drive([&shown](QDialog& d) {
        shown = static_cast<report::PreviewDialog&>(d).view().document();
        return int(QDialog::Rejected);
    });
    PrintCurrentDayList(list("20261214", 801));
    ASSERT_EQ(shown.pageCount(), 1);
    EXPECT_EQ(findText(shown, S("岚舟医院门诊费用日清单")).size(), 1u);
    EXPECT_EQ(findText(shown, S("操作员:张敏")).size(), 1u);
    EXPECT_EQ(findText(shown, S("姓名:王五")).size(), 1u);
    EXPECT_EQ(findTextContaining(shown, S("阿莫西林")).size(), 1u);
}

// The leading 补 marks a reprint: it puts [补打] into the title and is taken off before the
// registration number is printed.
TEST_F(DayListPrinting, ThePrescriptionListWithBarcodeAndReprintMark)
{
    session::chargeParameters.slips.brcfqdsfxstxm = S("Y");
    session::chargeParameters.slips.mzqdxjsfxszdyh = S("Y");
    session::chargeParameters.operatorPrinting.printInvoiceDirect = QString();
    PrintPrescriptionList(S("5001"), S("补202612120061"));
    ASSERT_EQ(printed.size(), 1u);
    const report::Document& d = printed[0];
    EXPECT_EQ(textOf(d, "QRLabel2"), S("    门   诊   费   用   清   单    [补打]"));
    EXPECT_EQ(textOf(d, "qrlbBRXM"), S("王五"));
    EXPECT_EQ(textOf(d, "qrlbGHH0"), S("202612120061(C801)"));
    EXPECT_EQ(textOf(d, "qrlbHJJE"), S("42.35"));
    EXPECT_EQ(textOf(d, "qrlbFPXX"), S("发票流水号:5001"));
    EXPECT_EQ(textOf(d, "qrlbCZY0"), S("张敏"));
    // The bars of the registration number: start, six pairs, check, stop; three bars each, four for the stop.
    int bars = 0;
    // A bar is recognised as a vertical line that starts 11 mm from the top. The twelve digits of
    // the number give eight symbols of three bars and a stop of four, 28 in all.
    for (const report::Item& item : d.pages[0].items)
        if (const auto* line = std::get_if<report::LineItem>(&item))
            if (line->from.x() == line->to.x() && line->from.y() == 5 + 6)
                ++bars;
    EXPECT_EQ(bars, 8 * 3 + 4);
    // Each fee group's heading line ("西药费 ", "治疗费 ") is underlined as far as its first space.
    std::vector<double> underlines;
    // An underline is recognised as a horizontal line with a pen of 6 pixels at 96 dpi, 1.5875 mm;
    // its length of 70 pixels is about 18.52 mm. Both are compared with a tolerance because they
    // come from floating-point conversion.
    for (const report::Item& item : d.pages[0].items)
        if (const auto* line = std::get_if<report::LineItem>(&item))
            if (line->from.y() == line->to.y() && std::abs(line->widthMm - 6 * 25.4 / 96) < 1e-9)
                underlines.push_back(line->to.x() - line->from.x());
    ASSERT_EQ(underlines.size(), 2u);
    for (double length : underlines)
        EXPECT_NEAR(length, 70 * 25.4 / 96, 1e-6);
    EXPECT_EQ(findText(d, S("阿莫西林 0.25g")).size(), 1u);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_MZCFQD_TEMP00")).toInt(), 0);
}

// The two arguments are tried one at a time. With 5001 alone the list prints, takes the fee class
// 自费 and leaves department and age blank; with the registration number alone the call ends in the
// message and printed stays at one.
TEST_F(DayListPrinting, APrescriptionListWithoutARegistrationAndAVoidedSettlement)
{
    {
        db::SaveScope s(db());
        db().exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, XM0000) VALUES (6001, 6001, '601', '0', '王五')"));
        s.commit();
    }
    PrintPrescriptionList(S("5001"), QString());
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(textOf(printed[0], "qrlbBRFB"), S("自费"));
    EXPECT_EQ(textOf(printed[0], "qrlbJZKS"), QString());
    EXPECT_EQ(textOf(printed[0], "qrlbBRNL"), QString());
    EXPECT_EQ(textOf(printed[0], "qrlbJZSJ"), S("2026年12月14日"));

    dialogs.answer(Answer::Ok);
    PrintPrescriptionList(QString(), S("202612120061"));
    EXPECT_EQ(dialogs.last().text, S("该结算已作废,系统不允许打印该结算对应的清单信息!"));
    EXPECT_EQ(printed.size(), 1u);
}

// Item 302 is tied to a treatment whose next serial is 41. The slip shows 41 and the table holds
// 42 afterwards, so showing a slip uses its serial up and a second call would get the next one.
TEST_F(DayListPrinting, TreatmentSlipsTakeTheirSerialsBeforeTheyShow)
{
    {
        db::SaveScope s(db());
        db().exec(S("INSERT INTO BM_YYHSXM (BH0000, HXXMMC, XMXLH0) VALUES ('Z1', '换药室', 41)"));
        db().exec(S("INSERT INTO BM_YYHSXMMX (SFXMID, BH0000) VALUES (302, 'Z1')"));
        s.commit();
    }
    session::chargeParameters.slips.printTreatmentSlips = true;
    session::gOperatorBadgeNo = S("G01");
    PrintTreatmentSlips(801, 4002);   // no slip items: nothing, no message
    EXPECT_TRUE(dialogs.shown().empty());
    dialogs.answer(Answer::Ok);
    PrintTreatmentSlips(801, 4001);
    EXPECT_EQ(dialogs.last().text, S("请准备好打印机,放入诊疗单打印!"));
    // Treatment slips open through the overprint preview, not the printer, so they arrive in
    // previewed with their overprint settings in opened.
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(opened[0].DocKind, S("20"));
    EXPECT_EQ(textOf(previewed[0], "hsxm01"), S("序列号:41"));
    EXPECT_EQ(textOf(previewed[0], "hsxm05"), S("项目:  换药室"));
    EXPECT_EQ(textOf(previewed[0], "hsxm07"), S("操作员:G01"));
    EXPECT_EQ(db().queryValue(S("SELECT XMXLH0 FROM BM_YYHSXM")).toInt(), 42);
}

TEST_F(DayListPrinting, TheRecordBookLabelAndTheFirstPage)
{
    session::chargeParameters.slips.dybrxxTopleft = S("15,20");
    report::Document shown;
    dialogs.drive([&shown](QDialog& d) {
        shown = static_cast<report::PreviewDialog&>(d).view().document();
        return int(QDialog::Rejected);
    });
    PrintMedicalRecordCover(S("王五"), S("男"), S("1980年01月01日"), S("BL801"), S("已婚"), S("13800000000"));
    ASSERT_EQ(shown.pageCount(), 1);
    const report::TextItem* name = textNamed(shown.pages[0], S("qrlb_XM0000"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text, S("王五"));
    EXPECT_NEAR(name->rect.left(), 20 + 50.3, 0.01);
    EXPECT_NEAR(name->rect.top(), 15 + 6.9, 0.01);

    // A part that is no number ends in the failure message instead of a label at some default
    // place.
    session::chargeParameters.slips.dybrxxTopleft = S("x,20");
    dialogs.answer(Answer::Ok);
    PrintMedicalRecordCover(S("王五"), S("男"), QString(), S("BL801"), QString(), QString());
    EXPECT_EQ(dialogs.last().text, S("打印门诊病历本操作失败,请稍候再试!"));

    dialogs.answer(Answer::Ok);
    PrintMedicalRecordFirstPageFr3(S("BL801"));
    EXPECT_EQ(dialogs.last().text, S("门诊病历首页模板不存在，请和管理员联系！"));
}

TEST_F(DayListPrinting, TheFeeListOfASettlement)
{
    session::chargeParameters.operatorPrinting.userPageWidth = S("210");
    session::chargeParameters.operatorPrinting.userPageHeight = S("140");
    PrintFeeList(5001);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(textOf(printed[0], "QRLabel1"), S("岚舟医院门诊费用清单"));
    EXPECT_EQ(textOf(printed[0], "qrlbSumAmount"), S("42.35 元"));
    EXPECT_EQ(findText(printed[0], S("换药")).size(), 1u);
}

// The invoice windows' day list of 王五's settlement 5001 (42.35, 12.35 of it at a ratio of 0.20).
class InvoiceDayListPrinting : public DayListPrinting {
protected:
    // Adds the row 6001 that usage() reads. Its two paid parts, 40 and 2.35, make up the 42.35,
    // and the cashier is written to the settlement as well, where the layouts' cashier label can
    // pick it up.
    void SetUp() override
    {
        DayListPrinting::SetUp();
        db::SaveScope s(db());
        db().exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, DYRQ00, DYSJ00, XM0000, BRID00, XJJE00, "
                    "ZZJE00, YHKJE0, CZYXM0) VALUES (6001, 6001, '00601', '0', '1', 'Y', '20261214', '08:30:00', '王五', 801, 40, 2.35, 0, "
                    "'收费甲')"));
        db().exec(S("UPDATE SF_JZB000 SET CZYXM0 = '收费甲' WHERE JZDH00 = 5001"));
        s.commit();
        session::chargeParameters.operatorPrinting.userPageWidth = S("210");
        session::chargeParameters.operatorPrinting.userPageHeight = S("140");
        session::chargeParameters.invoicePaper.splitInvoices = S("N");
    }
    // These settings are global: layout and hospital id go back to neutral values so that the next
    // test does not start with another hospital's layout.
    void TearDown() override
    {
        session::chargeParameters.slips.rqdzz0Setup0 = S("N");
        session::gHospitalId = QString();
        DayListPrinting::TearDown();
    }
    db::Row invoice() { return db().query(S("SELECT * FROM VW_SF_FP0000 WHERE JZDH00 = 5001")).first(); }
    db::Row usage() { return db().query(S("SELECT * FROM VW_SF_PJSYQK WHERE PJH000 = 6001")).first(); }
};

// Runs one settlement through the layouts, so differences in the labels come from the layout
// setting and the hospital id alone. With N, hospital 970809 prints the fee span in the date label
// and the settlement date in a label of its own; FYQD prints for 970683 and returns false without
// a hospital id.
TEST_F(InvoiceDayListPrinting, EachLayoutSettingFillsItsLabels)
{
    struct Case {
        const char* setup;
        const char* hospital;
        std::vector<std::pair<const char*, const char*>> texts;
    };
    // Taken from the server's year against a birth year of 1980, so the expected age moves along
    // with the clock.
    const int age = db().serverNow().date().year() - 1980;
    const Case cases[] = {
        {"N", "", {{"QRLabel1", "岚舟医院门诊费用结算清单"}, {"qrlbYYMC", "岚舟医院"}, {"QRLabel4", "结算日期:"},
                   {"qrlbDate", "2026年12月14日"}, {"qrlbSumAmount", "42.35 元"}, {"qrlbzfje00", "自付金额:2.47 元"},
                   {"QRLabel8", "单价/自付"}, {"qrlbMZH", "BL801"}, {"qrlbBRXB", "男"}, {"qrlbCZYXM", "收费甲"}}},
        {"FYQD", "970683", {{"QRLabel1", "岚舟医院门诊费用结算清单"}, {"qrlbzfje00", "自付金额:2.47 元"}}},
        {"N", "970809", {{"QRLabel4", "费用时间段:"}, {"qrlbDate", "2026121208:00:00~2026121409:10:00"},
                         {"qrlbFYRQ00", "结算日期:2026年12月14日"}}},
        {"Y", "", {{"QRLabel1", "岚舟医院门诊费用结算清单"}, {"qrlbDate", "2026年12月14日"}, {"qrlbSumAmount", "42.35 元"},
                   {"qrlbzfje00", "自付金额:2.47 元"}, {"QRLabel8", "单价/自付"}, {"QRLabel8_2", "单价/自付"}, {"L_MC", "换药"},
                   {"R_MC", "阿莫西林"}}},
        {"YN", "", {{"QRLabel1", "岚舟医院门诊费用结算清单"}, {"QRLabel4", "结算日期:"}, {"qrlbDate", "2026年12月14日"},
                    {"qrlbName", "王五"}, {"qrlbSumAmount", "42.35 元"}}},
        {"RASKEN", "", {{"QRLabel17", "福建省岚舟医院门诊费用日清单"}, {"qrlbName1", "王五"}, {"qrlbSumAmount1", "42.35 元"},
                        {"qrlbCZYXM1", "收费甲"}}},
        {"YNY", "", {{"QRLabel1", "岚舟医院门诊费用结算清单"}, {"qrlbYYMC", "结算日期:2026年12月14日 08:30:00"},
                     {"qrlbSumAmount", "42.35 元"}, {"qrlbName", "王五"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " " + c.hospital);
        session::chargeParameters.slips.rqdzz0Setup0 = S(c.setup);
        session::gHospitalId = S(c.hospital);
        printed.clear();
        EXPECT_TRUE(PrintInvoiceDayList(invoice()));
        ASSERT_EQ(printed.size(), 1u);
        for (const auto& [name, text] : c.texts)
            EXPECT_EQ(textOf(printed[0], name), S(text)) << name;
        if (QByteArray(c.setup) == "YNY") {
            EXPECT_EQ(textOf(printed[0], "qrlbNL"), QString::number(age));
        }
    }
    // The template list is the invoice windows' own: nothing prints here.
    session::chargeParameters.slips.rqdzz0Setup0 = S("FYQD");
    session::gHospitalId = QString();
    printed.clear();
    EXPECT_FALSE(PrintInvoiceDayList(invoice()));
    EXPECT_TRUE(printed.empty());
}

// Fee class 1 blanks the self-pay label and shortens the price heading, although the fee line
// keeps its ratio of 0.20.
TEST_F(InvoiceDayListPrinting, FeeClassOneHasNoSelfPayAndTheSpanRunsFromTheFirstFee)
{
    session::chargeParameters.slips.rqdzz0Setup0 = S("N");
    exec(S("UPDATE SF_JZB000 SET FBBH00 = 1 WHERE JZDH00 = 5001"));
    EXPECT_TRUE(PrintInvoiceDayList(invoice()));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(textOf(printed[0], "qrlbzfje00"), QString());
    EXPECT_EQ(textOf(printed[0], "QRLabel8"), S("单价"));

    session::chargeParameters.slips.rqdzz0Setup0 = S("YN");
    // With this parameter the YN layout puts the whole fee span into QRLabel4 and clears qrlbDate,
    // which otherwise holds the settlement date.
    test::setSystemParameter(db(), "SF_FPBDJSRQSFXSQSRQ", "Y");
    printed.clear();
    EXPECT_TRUE(PrintInvoiceDayList(invoice()));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(textOf(printed[0], "QRLabel4"), S("结算日期：2026年12月12日--2026年12月14日"));
    EXPECT_EQ(textOf(printed[0], "qrlbDate"), QString());
    session::gParameter.reset();
}

TEST_F(InvoiceDayListPrinting, TheAuditsFeeListFollowsTheSettlementChain)
{
    // 5001 reverses 5002: the list holds the lines of both.
    exec(S("UPDATE SF_JZB000 SET CXJZDH = 5002, TCJJZF = 10 WHERE JZDH00 = 5001"));
    // The chain starts with the settlement asked for and follows the link one way: 5001 leads to
    // 5002, while 5002 has no link back and stands alone.
    EXPECT_EQ(SettlementChain(db(), 5001), (std::vector<qint64>{5001, 5002}));
    EXPECT_EQ(SettlementChain(db(), 5002), (std::vector<qint64>{5002}));
    const report::Document insured = [&] {
        // Shared ownership, because the queued handler can outlive this lambda and must not refer
        // to a local that is gone.
        auto shown = std::make_shared<report::Document>();
        dialogs.drive([shown](QDialog& d) {
            *shown = static_cast<report::PreviewDialog&>(d).view().document();
            return int(QDialog::Rejected);
        });
        PreviewFeeList(usage(), 5001);
        return *shown;
    }();
    ASSERT_GE(insured.pageCount(), 1);
    EXPECT_EQ(textOf(insured, "QRLabel1"), S("岚舟医院门诊费用清单"));
    EXPECT_EQ(textOf(insured, "qrlbPJXH"), S("票据序号:00601"));
    EXPECT_EQ(textOf(insured, "qrlbSumAmount"), S("42.35 元"));
    EXPECT_EQ(textOf(insured, "qrlbzfje00"), S("自付金额:2.47 元"));
    EXPECT_EQ(textOf(insured, "QRLabel8"), S("单价/自付"));
    EXPECT_EQ(textOf(insured, "qrlbFYRQ00"), S("费用日期：2026.12.12--2026.12.14"));
    EXPECT_EQ(textOf(insured, "qrlbMZH"), S("BL801"));
    EXPECT_EQ(textOf(insured, "qrlbDate"), S("2026年12月14日"));
    for (const char* item : {"换药", "阿莫西林", "注射"})
        EXPECT_EQ(findText(insured, S(item)).size(), 1u) << item;
    EXPECT_TRUE(printed.empty()) << "previewed, never printed directly";

    // The fee lines are unchanged; TCJJZF going from 10 to 0 is what blanks the self-pay label and
    // shortens the heading.
    exec(S("UPDATE SF_JZB000 SET TCJJZF = 0 WHERE JZDH00 = 5001"));
    report::Document plain;
    dialogs.drive([&plain](QDialog& d) {
        plain = static_cast<report::PreviewDialog&>(d).view().document();
        return int(QDialog::Rejected);
    });
    PreviewFeeList(usage(), 5001);
    EXPECT_EQ(textOf(plain, "qrlbzfje00"), QString());
    EXPECT_EQ(textOf(plain, "QRLabel8"), S("单价"));
}

// The text 乙20% is the item's class with its ratio of 0.20; the YN layout prints it while
// rqdzfblsftxnjyy is Y and drops it at N.
TEST_F(DayListPrinting, TheYNListsPrintTheItemsClassAndTheSummaryWrapsBySwitch)
{
    session::chargeParameters.slips.rqdzz0Setup0 = S("YN");
    session::chargeParameters.slips.rqdzfblsftxnjyy = S("Y");
    PrintCurrentDayList(list("20261214", 801));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(findText(printed[0], S("乙20%")).size(), 1u);
    session::chargeParameters.slips.rqdzfblsftxnjyy = S("N");
    printed.clear();
    PrintCurrentDayList(list("20261214", 801));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(findText(printed[0], S("乙20%")).empty());

    // A long name makes the switch visible: with Y it is broken up by blanks and the text item
    // wraps, with N it stays in one piece and does not wrap.
    exec(S("UPDATE SF_FYMX00 SET XMMC00 = '阿莫西林胶囊零点二五克每盒' WHERE MXID00 = 2"));
    for (const char* wraps : {"Y", "N"}) {
        SCOPED_TRACE(wraps);
        session::chargeParameters.slips.zyQddysfgjnrcdzdhh = S(wraps);
        printed.clear();
        PrintSummaryDayList(list("20261214", 801), QDate(2026, 12, 12), QDate(2026, 12, 14));
        ASSERT_EQ(printed.size(), 1u);
        const report::TextItem* name = nullptr;
        // Blanks are removed before the comparison, since with Y the name on the page contains
        // inserted ones and would not be found as stored.
        for (const report::TextItem* t : printed[0].pages[0].texts())
            if (QString(t->text).remove(u' ') == S("阿莫西林胶囊零点二五克每盒"))
                name = t;
        ASSERT_TRUE(name);
        EXPECT_EQ(name->wrap, QByteArray(wraps) == "Y");
        EXPECT_EQ(name->text.contains(u' '), QByteArray(wraps) == "Y") << name->text.toStdString();
    }
    // Put back to N because the settings are shared with the tests that follow.
    session::chargeParameters.slips.rqdzz0Setup0 = S("N");
    session::chargeParameters.slips.zyQddysfgjnrcdzdhh = S("N");
}

} // namespace
} // namespace his::slips
