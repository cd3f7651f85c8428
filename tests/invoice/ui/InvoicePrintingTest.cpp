/*
 * Follows a clinic invoice from seeded database rows to finished report pages and checks the text,
 * its place in millimetres and the paper width. The fixture swaps the print output for a recorder,
 * so no printer is needed, and each modal window is met by an answer or callback given to the
 * dialogs object beforehand. A test therefore sets the session values, lines up its answers in the
 * order the windows will open, makes the call and only then reads the recorded pages. The later
 * tests do the same for the certificate, the statement, the regional invoices, PDF output and the
 * text sent to the port.
 */
#include "invoice/InvoiceSeed.h"
#include "invoice/ui/InvoiceForms.h"
#include "invoice/ui/InvoicePrinting.h"
#include "invoice/ui/TFormRpPreview.h"
#include "invoice/ui/TfrmSelectButton.h"
#include "platform/core/Workstation.h"
#include "platform/report/Printing.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"
#include "support/PdfTools.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace his::invoice {
namespace {

using namespace test::invoice_seed;
using test::hasPageCount;
using test::hasTextAt;
using test::pageTexts;

// Shared ground of these tests: patients, settlement 7001 with invoice 8001 and serial 0009001,
// and a recorder in place of the print output.
class InvoicePages : public test::DbTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the seeding below works through db().
        DbTest::SetUp();
        seedPatients(db());
        seedInvoice(db(), 7001, 8001, SelfPay, S("0009001"), twoItems());
        session::gInvoicePrinter = S("发票打印机");
        // The recorder keeps a copy of the document and answers with the job's own printer name.
        // It holds this fixture by pointer, which is why TearDown has to take it out again.
        printing::setPrintOutput([this](const report::Document& d, const report::PrintJob& job) {
            printed.push_back(d);
            printers << job.printerName;
            return report::PrintOutcome{job.printerName, {}};
        });
    }
    void TearDown() override
    {
        // Clears the recorder before the fixture goes; left in place, a later print would write
        // into a destroyed object.
        printing::setPrintOutput({});
        DbTest::TearDown();
    }

    // Builds a fresh content object on each call; its lookup callback answers with an empty string
    // whatever number it is given.
    InvoiceContent content() { return InvoiceContent(db(), dialogs, [](qint64) { return QString(); }); }

    // Goes round InvoicePrinter: the rows fill a sheet, the sheet chooses and fills the form, and
    // the form builds the pages. Without a sheet the document comes back empty, so a test must
    // assert the page count before it touches pages[0].
    report::Document pages(const QString& code, const QString& serial = S("0009001"), qint64 invoice = 8001)
    {
        const auto sheet = content().fillInvoice(InvoiceLayout::fromCode(code), serial, S("1"), invoice);
        if (!sheet)
            return {};
        InvoiceLayoutForm form(sheet->layout);
        form.apply(*sheet);
        return form.build();
    }

    // Runs the next modal window: the preview's document is kept and, when asked, it prints.
    void nextPreview(bool print, std::function<void(TFormRpPreview&)> look = {})
    {
        // Runs only when a window opens, long after nextPreview has returned, hence print and look
        // are captured by value.
        dialogs.drive([this, print, look](QDialog& d) {
            auto* p = dynamic_cast<TFormRpPreview*>(&d);
            EXPECT_TRUE(p) << d.objectName().toStdString();
            if (!p)
                return int(QDialog::Rejected);
            // Copied out first, since the window and its document may be gone when the test
            // compares.
            previewed = p->document();
            if (look)
                look(*p);
            // The click follows look, so the checks in look see the window as it opened and not as
            // the print left it.
            if (print)
                p->BtnPrintClick();
            return int(p->result());
        });
    }

    // Filled together by the recorder: printed[i] went to printers[i].
    std::vector<report::Document> printed;
    QStringList printers;
    report::Document previewed;
};

// The second letter of a code decides the paper width and the third the form: V is the full form,
// P the overprint on pre-printed paper. SNV, for one, is a full form 194 mm wide.
TEST_F(InvoicePages, EightLayoutsPutTheValuesInTheirBoxes)
{
    for (const char* code : {"SOV", "SOP", "SNV", "SNP", "AOV", "AOP", "ANV", "ANP"}) {
        SCOPED_TRACE(code);
        const report::Document doc = pages(QLatin1String(code));
        ASSERT_TRUE(hasPageCount(doc, 1));
        const report::Page& p = doc.pages[0];
        const bool preview = code[2] == 'V';
        // Margins 10 mm; the full form's places, or the boxes of the pre-printed paper.
        const auto at = [preview](double vx, double vy, double px, double py) {
            // Adds the margin to the place inside the form. The serial is thus expected at (135.7,
            // 19.5) on the full form and at (132.8, 17.7) on the overprint.
            return preview ? QPointF(vx + 10, vy + 10) : QPointF(px + 10, py + 10);
        };
        EXPECT_TRUE(hasTextAt(p, S("张三"), at(14.6, 10.1, 14.6, 10.1)));
        EXPECT_TRUE(hasTextAt(p, S("BL501(MZ0001)"), at(79.4, 10.1, 81.8, 10.1)));
        EXPECT_TRUE(hasTextAt(p, S("0009001"), at(125.7, 9.5, 122.8, 7.7)));
        // The full form lists the items down a column; the paper alternates left and right.
        EXPECT_TRUE(hasTextAt(p, S("西药费"), at(4.2, 25.9, 15.1, 27.0)));
        EXPECT_TRUE(hasTextAt(p, S("检查费"), at(4.2, 31.5, 61.9, 27.0)));
        // The same total twice, once in Chinese capital numerals and once in digits; both must
        // agree with the two items, 60.00 and 40.50.
        EXPECT_TRUE(hasTextAt(p, S("壹佰元零伍角整"), at(36.5, 61.1, 44.2, 59.0)));
        EXPECT_TRUE(hasTextAt(p, S("100.50"), at(129.6, 61.4, 121.4, 59.8)));
        EXPECT_TRUE(hasTextAt(p, S("预交金账户余额:0.00"), at(40.7, 72.8, 40.7, 71.4)));
        // The heading must be there on the full form and absent from the overprint, whose paper
        // already carries it.
        EXPECT_EQ(!test::findText(doc, S("福建省医疗机构门诊收费票据")).empty(), preview);
        EXPECT_EQ(p.paper.widthMm, code[1] == 'N' ? 194 : 179);
    }
}

TEST_F(InvoicePages, ThirteenItemsRunOnToASecondPage)
{
    // A separate settlement and invoice, so the two-item one from SetUp stays as the other tests
    // expect it.
    seedInvoice(db(), 7004, 8004, SelfPay, S("0009004"), items(13));
    const report::Document doc = pages(S("SOP"), S("0009004"), 8004);
    ASSERT_TRUE(hasPageCount(doc, 2));
    // The thirteenth item starts again in the first item box of the overprint, (15.1, 27.0) plus
    // the 10 mm margins.
    EXPECT_TRUE(hasTextAt(doc.pages[1], S("项目13"), {25.1, 37.0}));
    Money sum;
    // Adds up the twelve money cells of both pages. Cells that are missing or blank on the second
    // page are skipped, because parsing an empty text gives no amount to dereference. A total of
    // 91.00 shows that no item was lost or printed twice at the page break.
    for (int k = 1; k <= 12; ++k)
        for (const report::Page& page : doc.pages)
            if (const auto* t = test::textNamed(page, S("qrlbFeeMoney_") + QString::number(k)); t && !t->text.isEmpty())
                sum = sum + *Money::parse(t->text);
    EXPECT_EQ(sum.toString(2), S("91.00"));
}

// The NO: in front of the serial is what makes this an audit copy; the invoice number stays 8001.
TEST_F(InvoicePages, AnAuditCopyPrintsItsMarkInTheMargin)
{
    session::chargeParameters.invoicePaper.invoiceLeftMargin = 10;
    const report::Document doc = pages(S("SNV"), S("NO:0009001"));
    ASSERT_TRUE(hasPageCount(doc, 1));
    // Down the right margin; the audit copy's page starts 4 mm from the edge.
    EXPECT_TRUE(hasTextAt(doc.pages[0], S("稽"), {181.3, 36.5}));
    EXPECT_TRUE(hasTextAt(doc.pages[0], S("联"), {181.3, 49.2}));
    // The name moves sideways only: 14.6 + 4 gives 18.6 where an ordinary copy has 24.6, and the
    // height stays at 20.1.
    EXPECT_TRUE(hasTextAt(doc.pages[0], S("张三"), {18.6, 20.1}));
}

TEST_F(InvoicePages, PrintingFromThePreviewGivesTheDirectPrint)
{
    // The direct print comes first and serves as the measure for the print made from the preview.
    InvoicePrinter printer;
    printer.printInvoice(false, S("0009001"), S("1"), 8001);
    ASSERT_EQ(printed.size(), 1u);
    const QStringList direct = pageTexts(printed[0].pages[0]);

    // The ticked box means that only the variable part is printed. The document keys checked here
    // are what the window passes on when its print button is pressed.
    nextPreview(true, [](TFormRpPreview& p) {
        EXPECT_TRUE(p.cdPrintPart->isChecked());
        EXPECT_EQ(p.DocKind, S("1"));
        EXPECT_EQ(p.DocNo, S("8001"));
    });
    printer.previewInvoice(false, S("0009001"), S("1"), 8001);
    // The preview shows the full form with its heading, although the print that leaves it must
    // match the overprint.
    EXPECT_TRUE(test::findText(previewed, S("福建省医疗机构门诊收费票据")).size() == 1);
    ASSERT_EQ(printed.size(), 2u);
    // Compares the texts of the first pages, not their places.
    EXPECT_EQ(pageTexts(printed[1].pages[0]), direct);
    EXPECT_EQ(printers, QStringList({S("发票打印机"), S("发票打印机")}));
}

TEST_F(InvoicePages, ThePreviewHandsItsOwnKeysToThePrint)
{
    // The serial label shows the number, yet the print gets the audit copy's serial and marks it.
    session::chargeParameters.invoice.fzfpdypjxhlx = S("1");
    session::chargeParameters.operatorPrinting.useNewInvoiceFormat = S("Y");
    // Checks the key inside the open window, before the click uses it.
    nextPreview(true, [](TFormRpPreview& p) { EXPECT_EQ(p.DocSerial, S("NO:0009001")); });
    InvoicePrinter().previewInvoice(true, S("NO:0009001"), S("1"), 8001);
    // This label is spelt with the digit zero, N0, and shows the invoice number; the audit serial
    // begins with the letters NO. A search for one does not find the other.
    EXPECT_EQ(test::findText(previewed, S("N0: 8001")).size(), 1u);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(test::findText(printed[0], S("稽")).size(), 1u);
}

TEST_F(InvoicePages, TheTemplateInvoiceComesFromTheWorkstationFolder)
{
    // With this setting the invoice is drawn from a template file in the workstation folder and no
    // longer from the built-in layouts. The site id is one for which no chooser opens.
    session::chargeParameters.invoice.fpgs00 = S("FR3");
    session::gSiteHospitalId = S("970001");
    InvoicePrinter printer;
    // Not installed yet: the template is missing.
    dialogs.answer(Answer::Ok);
    printer.PrintInvoiceFr3(S("0009001"), false, 8001);
    EXPECT_EQ(dialogs.last().text, S("省财政厅门诊发票.fr3 打印模板不存在，请和管理员联系！"));
    // A missing template ends in the message alone; nothing may reach the printer.
    EXPECT_TRUE(printed.empty());

    InstallDefaultTemplates(workstation::folder());
    nextPreview(false);
    // The ordinary preview call takes the template too: the name now stands at (30, 24), where the
    // built-in form has (24.6, 20.1).
    printer.previewInvoice(false, S("0009001"), S("1"), 8001);
    ASSERT_TRUE(hasPageCount(previewed, 1));
    EXPECT_TRUE(hasTextAt(previewed.pages[0], S("张三"), {30, 24}));
    EXPECT_TRUE(hasTextAt(previewed.pages[0], S("壹佰元零伍角整"), {50, 78}));
    EXPECT_TRUE(hasTextAt(previewed.pages[0], S("2026年12月14日"), {98, 30}));
}

TEST_F(InvoicePages, TheChooserPicksTheSiteTemplate)
{
    session::chargeParameters.invoice.fpgs00 = S("FR3");
    // The chooser opens for sites in this comma-separated list, and the site id set next is its
    // second entry.
    session::chargeParameters.invoice.mzfpxzyyidwh = S("970641,970642");
    session::gSiteHospitalId = S("970642");
    InstallDefaultTemplates(workstation::folder());
    // Prepares the answer to one chooser window: checks its wording, then clicks the named button.
    // With a null name nothing is clicked, and the dialog's result stays at Rejected.
    const auto press = [this](const char* button) {
        dialogs.drive([button](QDialog& d) {
            auto* chooser = dynamic_cast<TfrmSelectButton*>(&d);
            EXPECT_TRUE(chooser);
            if (!chooser)
                return int(QDialog::Rejected);
            EXPECT_EQ(chooser->windowTitle(), S("选择确认框"));
            EXPECT_EQ(chooser->LblPrompt->text(), S("请选择门诊发票格式:"));
            if (button)
                chooser->findChild<QPushButton*>(QLatin1String(button))->click();
            return int(chooser->result());
        });
    };
    InvoicePrinter printer;
    // The second button leads to a form with a different heading, which tells the templates apart
    // in the recorded print.
    press("Btn2");
    printer.PrintInvoiceFr3(S("0009001"), false, 8001);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(test::findText(printed[0], S("莆田市医疗机构门诊收费票据")).size(), 1u);

    // Removes just the template behind the first button, so the choice succeeds and the loading
    // fails. The chooser opens before the message, and the two answers are given in that order.
    QFile::remove(workstation::filePath(S("院内非正式门诊发票.fr3")));
    press("Btn1");
    dialogs.answer(Answer::Ok);
    printer.PrintInvoiceFr3(S("0009001"), false, 8001);
    EXPECT_EQ(dialogs.last().text, S("院内非正式门诊发票.fr3 打印模板不存在，请和管理员联系！"));

    press(nullptr);
    dialogs.answer(Answer::Ok);
    printer.PrintInvoiceFr3(S("0009001"), false, 8001);
    EXPECT_EQ(dialogs.last().text, S("未选择发票格式！"));
    // Still one: neither the missing template nor the refused choice printed anything.
    EXPECT_EQ(printed.size(), 1u);

    // Only whole site ids count: a part of a listed id takes the provincial template, no chooser.
    session::gSiteHospitalId = S("97064");
    // 97064 is the beginning of both listed ids, so a plain substring search would match it. No
    // chooser answer is prepared, as none may be asked for.
    printer.PrintInvoiceFr3(S("0009001"), false, 8001);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(test::findText(printed[1], S("福建省医疗机构门诊收费票据")).size(), 1u);
}

// Drops the named objects from a template of the workstation folder.
void dropTemplateObjects(const QString& name, const QStringList& objects)
{
    QFile file(workstation::filePath(name));
    // An assertion that fails in this helper ends the helper only; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray kept;
    // Copies over each object whose name is not listed, by exact and case-sensitive comparison,
    // and keeps their order.
    for (const QJsonValue& o : root.value(QLatin1String("objects")).toArray())
        if (!objects.contains(o.toObject().value(QLatin1String("name")).toString()))
            kept.append(o);
    root.insert(QLatin1String("objects"), kept);
    // Truncation matters because the new text is usually shorter, and the old tail would spoil the
    // JSON.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson());
}

TEST_F(InvoicePages, ATemplateMustHoldWhatTheInvoiceWrites)
{
    session::chargeParameters.invoice.fpgs00 = S("FR3");
    session::gSiteHospitalId = S("970001");
    InstallDefaultTemplates(workstation::folder());
    InvoicePrinter printer;
    // The date memo found by its exact name is simply left out.
    dropTemplateObjects(S("省财政厅门诊发票.fr3"), {S("MemoCZRQ00")});
    printer.PrintInvoiceFr3(S("0009001"), false, 8001);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(test::findText(printed[0], S("2026年12月14日")).empty());
    // The total is still printed, so leaving out the date did not disturb the rest of the page.
    EXPECT_EQ(test::findText(printed[0], S("壹佰元零伍角整")).size(), 1u);

    // Any other memo the invoice writes must be there.
    dropTemplateObjects(S("省财政厅门诊发票.fr3"), {S("qrlbHJJE")});
    // The file lacks both objects by now, since the second removal worked on the result of the
    // first. The message names only the one that is required.
    dialogs.answer(Answer::Ok);
    printer.PrintInvoiceFr3(S("0009001"), false, 8001);
    EXPECT_EQ(dialogs.last().text, S("省财政厅门诊发票.fr3 打印模板缺少 qrlbHJJE"));
    EXPECT_EQ(printed.size(), 1u);
}

TEST_F(InvoicePages, TheFullCopyIsOfferedForFeeClass14OnBlankPaper)
{
    session::chargeParameters.invoice.dyqbfp = S("Y");
    // The two items, 30 and 20 yuan, make the 50.00 looked for on the full copy.
    seedInvoice(db(), 7005, 8005, Contract, S("0009005"), {{"西药费", Money::fromYuan(30), 0}, {"检查费", Money::fromYuan(20), 0}});
    InvoicePrinter printer;
    // The question comes before the preview; only a Yes leads on to the window.
    dialogs.answer(Answer::Yes);
    nextPreview(false, [](TFormRpPreview& p) {
        // Unticked and hidden: the user cannot turn this copy back into an overprint.
        EXPECT_FALSE(p.cdPrintPart->isChecked());
        EXPECT_TRUE(p.cdPrintPart->isHidden());
    });
    printer.fullCopy(true, S("0009005"), S("0"), 8005);
    ASSERT_TRUE(hasPageCount(previewed, 1));
    // The place of the total on the full form, (129.6, 61.4), plus 10 mm each way.
    EXPECT_TRUE(hasTextAt(previewed.pages[0], S("50.00"), {139.6, 71.4}));

    // Fee class 1: no question, no copy.
    dialogs.clear();
    // The dialogs were cleared just before, so an empty list afterwards proves that this call
    // opened no window.
    printer.fullCopy(true, S("0009001"), S("0"), 8001);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(InvoicePages, TheCertificatePrintsAsACompletePage)
{
    InvoicePrinter printer;
    nextPreview(false, [](TFormRpPreview& p) {
        EXPECT_EQ(p.DocKind, S("1-1"));
        EXPECT_FALSE(p.cdPrintPart->isChecked());
    });
    // Takes the settlement number 7001, not the invoice number 8001, and that number is what the
    // page shows.
    printer.chargeCertificate(S("0009001"), 7001);
    ASSERT_TRUE(hasPageCount(previewed, 1));
    EXPECT_EQ(test::findText(previewed, S("门诊收费证明")).size(), 1u);
    EXPECT_TRUE(hasTextAt(previewed.pages[0], S("7001"), {24.6, 24.6}));
}

TEST_F(InvoicePages, TheStatementAndItsReprintMark)
{
    // Prints at once without a preview, so only the missing-template message needs an answer.
    session::chargeParameters.operatorPrinting.printStatementDirect = S("Y");
    dialogs.answer(Answer::Ok);
    PrintSettlementStatement(0, 7001);
    EXPECT_EQ(dialogs.last().text, S("[门诊医疗费用结算单]模板不存在，请和管理员联系！"));
    InstallDefaultTemplates(workstation::folder());
    // The first argument tells a first print, 0, from a reprint, 1. Only the reprint carries the
    // mark, and the earlier failed call adds nothing to the two recorded documents.
    PrintSettlementStatement(0, 7001);
    PrintSettlementStatement(1, 7001);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_TRUE(test::findText(printed[0], S("(补打)")).empty());
    EXPECT_EQ(test::findText(printed[1], S("(补打)")).size(), 1u);
    EXPECT_EQ(test::findText(printed[0], S("壹佰元零伍角整")).size(), 1u);
    EXPECT_EQ(test::findTextContaining(printed[0], S("姓名:张三")).size(), 1u);
    EXPECT_EQ(printers.first(), S("发票打印机"));
}

// The other tests read text objects, which exist even if no glyph is drawn. This one rasterizes
// the written file and looks for ink.
TEST_F(InvoicePages, APdfShowsTheChineseText)
{
    if (QStandardPaths::findExecutable(S("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    const report::Document doc = pages(S("SOV"));
    const QString path = workstation::filePath(S("invoice.pdf"));
    report::writePdf(doc, path);
    const QImage image = test::rasterizePdfPage(path, 1, 150);
    // The name's box holds ink; an empty box beside it none.
    EXPECT_GT(test::darkPixelsInMm(image, 150, QRectF(25, 20.5, 6, 3.5)), 20);
    // The empty area guards against a page that is dark all over, which would satisfy the first
    // check. Both checks pass the 150 used for rasterizing, so that millimetres meet the right
    // pixels.
    EXPECT_EQ(test::darkPixelsInMm(image, 150, QRectF(60, 95, 20, 4)), 0);
}

} // namespace
} // namespace his::invoice

namespace his::invoice {
namespace {

TEST_F(InvoicePages, AXiamenPreviewPrintsThroughTheOverprintForm)
{
    session::chargeParameters.invoicePaper.invoiceTypeFlag = S("1");
    session::chargeParameters.invoicePaper.printReceiptToPort = S("N");
    nextPreview(true, [](TFormRpPreview& p) {
        EXPECT_EQ(p.DocKind, S("1"));
        // Here the document number is the settlement's, 7001, where the ordinary preview hands on
        // the invoice's, 8001.
        EXPECT_EQ(p.DocNo, S("7001"));
        EXPECT_EQ(p.DocSerial, S("0009001"));
        EXPECT_TRUE(p.cdPrintPart->isChecked());
    });
    InvoicePrinter().xiamenInvoice(true, S("0"), 7001);
    ASSERT_TRUE(hasPageCount(previewed, 1));
    EXPECT_EQ(test::findText(previewed, S("福建省医疗机构门诊收费票据")).size(), 1u);
    // The width of the preview page is taken from the session parameters.
    EXPECT_EQ(previewed.pages[0].paper.widthMm, session::chargeParameters.invoicePaper.invoicePageWidth);
    // The print button with the box ticked prints the settlement on the overprint form.
    ASSERT_EQ(printed.size(), 1u);
    const report::Document& doc = printed[0];
    EXPECT_TRUE(test::findText(doc, S("福建省医疗机构门诊收费票据")).empty());
    const auto* western = test::textNamed(doc.pages[0], S("qrlbFeeMoney_1"));
    // Stops here when the cell is missing, as the next line reads through the pointer.
    ASSERT_TRUE(western);
    EXPECT_EQ(western->text, S("60.00"));
    // The second amount sits in cell 4, not in cell 2, so these cells are not simply filled one
    // after the other.
    EXPECT_EQ(test::textNamed(doc.pages[0], S("qrlbFeeMoney_4"))->text, S("40.50"));
    EXPECT_EQ(test::textNamed(doc.pages[0], S("qrlbHJDXJE"))->text, S("壹佰元零伍角整"));
}

TEST_F(InvoicePages, TheXiamenCertificateAndTheGuangzhouInvoiceComeFromTheirTemplates)
{
    session::chargeParameters.operatorPrinting.printInvoiceDirect = S("Y");
    {
        db::SaveScope s(db());
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, MZH000, JFLBID) VALUES (9001, 7001, 'MZ0001', 0)"));
        // Item 2 is inserted ahead of item 1 on purpose; otherwise the order check below would
        // pass without any sorting.
        db().exec(S("INSERT INTO SF_FYMX00 (DJH000, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFBL00) VALUES "
                    "(9001, 2, '血常规', 12.5, 2, 25, 1), (9001, 1, '阿莫西林', 3.25, 4, 13, 1)"));
        s.commit();
    }
    InvoicePrinter printer;
    dialogs.answer(Answer::Ok);
    printer.xiamenCertificate(7001);
    EXPECT_EQ(dialogs.last().text, S("厦门门诊发票证明.fr3 打印模板不存在，请和管理员联系！"));
    InstallDefaultTemplates(workstation::folder());
    printer.xiamenCertificate(7001);
    ASSERT_EQ(printed.size(), 1u);
    const QStringList texts = pageTexts(printed[0].pages[0]);
    EXPECT_TRUE(texts.contains(S("门诊收费证明")));
    EXPECT_TRUE(texts.contains(S("阿莫西林")));
    EXPECT_TRUE(texts.contains(S("12.5000")));
    // indexOf gives -1 for a text that is absent, which would pass as smaller; the contains check
    // above rules that out.
    EXPECT_LT(texts.indexOf(S("阿莫西林")), texts.indexOf(S("血常规"))) << "by item code";
    EXPECT_TRUE(texts.contains(S("开票单位:") + session::gHospitalFullName));

    printer.guangzhouTemplateInvoice(S("7001"), S("8001"), S("501"), S("Y"), 1, S("N"), S("N"), {});
    ASSERT_EQ(printed.size(), 2u);
    const QStringList gz = pageTexts(printed[1].pages[0]);
    // The serial was not among the arguments, so it has to be found through the numbers passed in.
    EXPECT_TRUE(gz.contains(S("NO:0009001")));
    EXPECT_TRUE(gz.contains(S("张三")));
}

// Works without database rows: the receipt is filled by hand, applied to the form and then laid
// out.
TEST_F(InvoicePages, TheGuangzhouLayoutShowsTheReceiptRecord)
{
    GuangzhouReceipt g;
    g.serialNo = S("GZ01");
    g.remark = S("退发票号:GZ00");
    g.patientLine = S("张三");
    g.columns[0] = S("12.00");
    // The array counts from zero and the cells from one, so index 13 must appear in qrlbJE0014.
    g.columns[13] = S("2.40");
    g.text1 = S("自付20%");
    g.total = S("2.40");
    g.selfPayTotal = S("12.00");
    TfrmMZSF_FP0000_GZ form;
    form.apply(g, S("7001"));
    const report::Document doc = form.prepare();
    ASSERT_TRUE(hasPageCount(doc, 1));
    // Serial and remark share one cell and are joined without a separator.
    EXPECT_EQ(test::textNamed(doc.pages[0], S("qrlbFPXH"))->text, S("GZ01退发票号:GZ00"));
    EXPECT_EQ(test::textNamed(doc.pages[0], S("qrlbJE0014"))->text, S("2.40"));
    EXPECT_EQ(test::textNamed(doc.pages[0], S("qrlbFJ01"))->text, S("自付20%"));
    EXPECT_EQ(test::findText(doc, S("广东省医疗收费专用收据（门诊）")).size(), 1u);
    EXPECT_EQ(doc.pages[0].paper.widthMm, 133.62);
}

TEST_F(InvoicePages, ThePortGetsTheTextInvoiceWithItsFormFeed)
{
    session::chargeParameters.invoicePaper.invoiceTypeFlag = S("0");
    dialogs.answer(Answer::Ok);
    PrintSettlementInvoicesToPort(S("0009001"), S("1"), 7001);
    // The port is an ordinary file named LPT1 in the workstation folder, which lets the test read
    // back the bytes.
    QFile port(workstation::filePath(S("LPT1")));
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));
    const QByteArray bytes = port.readAll();
    // The form feed has to be the very last byte, after a finished line, so that the printer
    // ejects the page there.
    EXPECT_TRUE(bytes.endsWith("\r\n\f"));
    EXPECT_TRUE(text::fromGbk(bytes).contains(S("西药费")));
}

} // namespace
} // namespace his::invoice
