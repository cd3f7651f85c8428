/*
 * Checks how registration slips leave the program: printed directly, previewed, passed to the slip
 * library, laid out by a site template or written as text to the printer port. A test sets the
 * global charge parameters that choose the route, calls a printing routine and inspects what the
 * fixture's hooks caught, or the library's log or port file in the workstation directory. Dialogs
 * are modal, so their answers and handlers are queued before the call that opens them. The last
 * tests turn to the overprint preview window and the first page.
 */
#include "slips/SlipSeed.h"
#include "slips/engine/ReceiptPrintingLibrary.h"
#include "platform/core/Text.h"
#include "platform/libs/Library.h"
#include "platform/report/Preview.h"
#include "printing/ui/LayoutForm.h"
#include "printing/ui/TFormRpPreview.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "slips/ui/FirstPagePrinting.h"
#include "slips/ui/RegistrationSlipPrinting.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include "templates/TemplateSeed.h"
#include "templates/ui/TemplatePrinting.h"

#include <gtest/gtest.h>

namespace his::slips {
namespace {

using namespace test::slip_seed;
using test::hasPageCount;
using test::hasTextAt;
using test::textNamed;

// Replaces the print output with a recorder, so no printer is needed and tests can look into the
// documents.
class SlipPrinting : public test::DbTest {
protected:
    RegistrationSlipValues registrationSlip; // the record the registration window hands over
    void SetUp() override
    {
        DbTest::SetUp();
        seedRegistration(db());
        fillSlip(registrationSlip);
        // Keeps a copy of the document and answers with the job's own printer name, so the caller
        // goes on as after a real print.
        printing::setPrintOutput([this](const report::Document& d, const report::PrintJob& job) {
            printed.push_back(d);
            return report::PrintOutcome{job.printerName, {}};
        });
    }
    void TearDown() override
    {
        // Both hooks outlive the test and hold a pointer to this fixture; left in place, the next
        // print would write into a destroyed object.
        printing::setPrintOutput({});
        printing::setOverprintPreviewOpener({});
        DbTest::TearDown();
    }
    // Previews go to a recorder instead of the window.
    void recordPreviews()
    {
        printing::setOverprintPreviewOpener(
            [this](const report::Document& d, const printing::OverprintDocument& o, QWidget*) {
                // Both lists grow together, so previewed[i] and opened[i] belong to the same
                // preview.
                previewed.push_back(d);
                opened.push_back(o);
            });
    }
    // The test library writes one line per call to this log, with the arguments separated by bars
    // and the count last.
    QStringList libraryCalls() { return loggedCalls(workstationDir.filePath(QStringLiteral("PJDY.log"))); }

    std::vector<report::Document> printed;
    std::vector<report::Document> previewed;
    std::vector<printing::OverprintDocument> opened;
};

// The remark pairs as the three-part slips write them, the amount indented below its name. The
// amounts add up to the 18.00元 expected on the standard slip.
const QString RemarkBox = S("挂号费:\n  5.00元\n诊疗费:\n  10.00元\n诊察费:\n  3.00元");

// Each slip type printed directly: its paper, and values where the pre-printed paper wants them.
TEST_F(SlipPrinting, EveryLayoutPutsItsValuesInPlace)
{
    struct Expect {
        const char* text;
        QPointF at;
    };
    struct Case {
        const char* type;
        QSizeF paper;
        std::vector<Expect> texts;
    };
    // The empty type is the standard slip. The same value moves with the type: 张三 stands at
    // 21.6/38.3 on the standard slip and at 37.5/40.2 on type 2, so the positions cannot be shared
    // between layouts.
    const Case cases[] = {
        {"", {224.1, 85.73}, {{"张三", {21.6, 38.3}}, {"5.00元", {149.4, 68.5}}, {"18.00元", {59.5, 68.5}}, {"0012345", {186.2, 17.9}}}},
        {"2", {260.72, 100.0}, {{"张三", {37.5, 40.2}}, {"202612140001", {77.7, 68.2}}, {"0012345", {217.4, 25.9}}}},
        {"4", {224.1, 99.75}, {{"张三", {21.6, 35.7}}, {"李医生", {21.6, 57.9}}, {"Y007", {21.6, 65.8}}, {"202612140001", {59.5, 57.9}}}},
        {"5", {130.0, 210.0}, {{"张三", {27.7, 32.2}}, {"BL501", {92.3, 32.2}}, {"13.00", {63.4, 45.5}}, {"2026-12-14", {92.3, 39.1}}}},
        {"6", {103.98, 85.73}, {{"张三", {21.6, 38.3}}, {"男", {59.5, 46.0}}, {"36", {59.5, 52.9}}, {"18.00元", {59.5, 68.5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        session::chargeParameters.regSlip.regSlipType = S(c.type);
        // The slip paper of the workstation (the prescription and visit slips keep their own).
        session::chargeParameters.slips.regSlipPageWidth = c.paper.width();
        session::chargeParameters.slips.regSlipPageHeight = c.paper.height();
        // Without this the count below would include the slips of the earlier cases.
        printed.clear();
        PrintRegistrationSlipDirect(registrationSlip);
        ASSERT_EQ(printed.size(), 1u);
        ASSERT_TRUE(hasPageCount(printed[0], 1));
        const report::Page& page = printed[0].pages[0];
        EXPECT_EQ(page.paper.sizeMm(), c.paper);
        for (const Expect& e : c.texts)
            EXPECT_TRUE(hasTextAt(page, S(e.text), e.at)) << e.text;
        // The paper already carries its captions; printing them again would put them over the
        // pre-printed ones. The previews do show this heading.
        EXPECT_TRUE(test::findText(printed[0], S("门 诊 就 诊 凭 证")).empty()) << "values alone on the paper";
    }
}

TEST_F(SlipPrinting, TheThreePartSlipsListEveryRemarkPairInTheirBox)
{
    struct Case {
        const char* type;
        QPointF box;
    };
    // The paper is the same for all three types, so a different place of the box comes from the
    // layout alone.
    for (const Case& c : {Case{"", {184.1, 28.5}}, Case{"2", {212.7, 34.3}}, Case{"4", {184.1, 25.9}}}) {
        SCOPED_TRACE(c.type);
        session::chargeParameters.regSlip.regSlipType = S(c.type);
        session::chargeParameters.slips.regSlipPageWidth = 260.72;
        session::chargeParameters.slips.regSlipPageHeight = 100;
        printed.clear();
        PrintRegistrationSlipDirect(registrationSlip);
        ASSERT_EQ(printed.size(), 1u);
        // Found by its object name, so that a missing box and a wrong text fail at different
        // checks.
        const report::TextItem* box = textNamed(printed[0].pages[0], S("qrrtBZ0000"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text, RemarkBox);
        EXPECT_NEAR(box->rect.left(), c.box.x(), 0.2);
        EXPECT_NEAR(box->rect.top(), c.box.y(), 0.2);
    }
}

TEST_F(SlipPrinting, TheSlipWithAddressAndVisitCountPrintsAndPreviewsTheSameForm)
{
    session::chargeParameters.regSlip.regSlipType = S("7");
    session::chargeParameters.slips.regSlipPageWidth = 220;
    session::chargeParameters.slips.regSlipPageHeight = 152;
    session::chargeParameters.patients.registrationValidDays = 3;
    // Emptied so that the routine has to supply the time itself; fillSlip sets the record up in
    // SetUp.
    registrationSlip.gRegSlipTime.clear();
    PrintRegistrationSlipDirect(registrationSlip);
    ASSERT_EQ(printed.size(), 1u);
    const report::Page& page = printed[0].pages[0];
    EXPECT_EQ(page.paper.sizeMm(), QSizeF(220, 152));
    // The 3 is registrationValidDays from above, put into the sentence.
    EXPECT_TRUE(hasTextAt(page, S("本单自挂号日起3天内有效！"), {12.4, 13.2}));
    EXPECT_TRUE(hasTextAt(page, S("今日第1人次"), {171.4, 91.2}));
    EXPECT_TRUE(hasTextAt(page, S("电话：13800000000"), {130.9, 44.4}));
    // This form keeps name and amount on one line, unlike RemarkBox, and its text begins with the
    // 挂号费 pair twice; both are part of what must stay.
    EXPECT_EQ(textNamed(page, S("qrrtBZ0000"))->text, S("挂号费:5.00元\n挂号费:5.00元\n诊疗费:10.00元\n诊察费:3.00元"));
    // An empty time becomes the current one, and the record keeps it.
    EXPECT_EQ(registrationSlip.gRegSlipTime, S("09:30:00"));
    EXPECT_TRUE(hasTextAt(page, S("09:30:00"), {104.7, 125.1}));

    // Its preview is the band-report layer's own.
    dialogs.drive([](QDialog& d) {
        EXPECT_TRUE(dynamic_cast<report::PreviewDialog*>(&d));
        return int(QDialog::Rejected);
    });
    PreviewRegistrationSlip(registrationSlip);
    // For a driven dialog the recorder holds PreviewDialog as its text, so this also shows that a
    // preview opened at all.
    EXPECT_EQ(dialogs.last().text, S("PreviewDialog"));
}

TEST_F(SlipPrinting, PreviewsCarryTheCaptionsAndOpenTheOverprintPreviewAsASlip)
{
    recordPreviews();
    struct Case {
        const char* type;
        const char* caption;
        const char* value;
        QPointF at;
    };
    const Case cases[] = {
        {"", "门 诊 就 诊 凭 证", "张三", {17.7, 32.0}},
        {"2", "门 诊 挂 号 凭 证", "张三", {17.7, 32.0}},   // the wide slip previews as the standard one
        {"4", "专  科", "202612140001", {61.1, 56.0}},
        {"5", "门诊处方笺", "13.00", {52.6, 48.6}},
        {"6", "此联由患者交医师", "BL501", {57.4, 38.3}},
        {"9", "广东省医疗机构（挂号、诊金）收费收据", "10.00元", {75.4, 40.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        session::chargeParameters.regSlip.regSlipType = S(c.type);
        // The routines write back into the record, for example an empty time is filled and a
        // serial of zero is cleared, so each case starts from a fresh one.
        fillSlip(registrationSlip);
        previewed.clear();
        opened.clear();
        PreviewRegistrationSlip(registrationSlip);
        ASSERT_EQ(previewed.size(), 1u);
        EXPECT_FALSE(test::findText(previewed[0], S(c.caption)).empty());
        EXPECT_TRUE(hasTextAt(previewed[0].pages[0], S(c.value), c.at)) << c.value;
        // Kind 0 is what the preview window shows as 门诊挂号单.
        EXPECT_EQ(opened[0].DocKind, S("0"));
        // The preview needs this callable to print the slip again in its direct form, so it must
        // not be empty.
        EXPECT_TRUE(bool(opened[0].overprint));
    }
    EXPECT_TRUE(printed.empty());
}

TEST_F(SlipPrinting, TheGuangzhouPreviewClearsASerialOfZero)
{
    recordPreviews();
    session::chargeParameters.regSlip.regSlipType = S("9");
    // The blanks matter: the serial has to count as zero although the text is not exactly "0".
    registrationSlip.gRegSlipSerialNo = S(" 0 ");
    PreviewRegistrationSlip(registrationSlip);
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(textNamed(previewed[0].pages[0], S("qrlbGHDXH0"))->text, QString());
    // The record is changed as well as the drawn label, so whoever uses it after the preview sees
    // an empty serial.
    EXPECT_TRUE(registrationSlip.gRegSlipSerialNo.isEmpty());
}

// Walks through the choices in order: N always previews, Y prints only in mode 0, and the port
// setting then ends in a message. The record is the same throughout, so only the parameters
// decide.
TEST_F(SlipPrinting, TheEntryPointChoosesPreviewDirectOrNothing)
{
    recordPreviews();
    session::chargeParameters.operatorPrinting.printRegSlipDirect = S("N");
    session::chargeParameters.regSlip.regSlipPrintMode = S("1");
    PrintRegistrationSlip(registrationSlip, RegNo);
    EXPECT_EQ(previewed.size(), 1u) << "a preview whatever the print mode says";

    session::chargeParameters.operatorPrinting.printRegSlipDirect = S("Y");
    PrintRegistrationSlip(registrationSlip, RegNo);
    EXPECT_TRUE(printed.empty()) << "print mode other than 0: nothing";

    session::chargeParameters.regSlip.regSlipPrintMode = S("0");
    PrintRegistrationSlip(registrationSlip, RegNo);
    // The first slip printed so far; the check after the port message expects the same 1, which
    // means that nothing was added.
    EXPECT_EQ(printed.size(), 1u);

    session::chargeParameters.invoicePaper.printReceiptToPort = S("Y");
    dialogs.answer(Answer::Ok);
    PrintRegistrationSlip(registrationSlip, RegNo);
    EXPECT_EQ(dialogs.last().text, S("本系统不支持瑞口打印！"));
    EXPECT_EQ(printed.size(), 1u);
}

TEST_F(SlipPrinting, LibrarySlipsPassTheCountAndAMissingLibraryIsShown)
{
    session::chargeParameters.regSlip.regSlipType = S("9");
    session::chargeParameters.regSlip.regSlipPrintMode = S("0");
    dialogs.answer(Answer::Ok);
    // The library has not been copied into place yet, so this print must end in the failure
    // message.
    PrintRegistrationSlip(registrationSlip, RegNo);
    EXPECT_TRUE(dialogs.last().text.startsWith(S("挂号单打印失败:"))) << dialogs.last().text.toStdString();

    // The test's own library is put under the name and path where the program looks for the real
    // one.
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_PJDY_LIB), libs::libraryPath(S("PJDY.dll"))));
    // Dropped after the copy, so that the next print can take up the file that is there now.
    setReceiptPrintingLibrary(nullptr);
    PrintRegistrationSlip(registrationSlip, RegNo);
    PrintRegistrationSlip(registrationSlip, RegNo);
    const QStringList calls = libraryCalls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[0].startsWith(S("Print_MZGHD|9|张三|")) && calls[0].endsWith(S("|1")));
    // The second print passes 2, so the count goes on from one slip to the next and is not fixed
    // per call.
    EXPECT_TRUE(calls[1].endsWith(S("|2")));

    // Kind 3 previews through the library with last argument 0.
    session::chargeParameters.regSlip.regSlipType = S("3");
    PreviewRegistrationSlip(registrationSlip);
    EXPECT_TRUE(libraryCalls().last().startsWith(S("Print_MZGHD|3|")));
    EXPECT_TRUE(libraryCalls().last().endsWith(S("|0")));
    // The preview was logged with 0 and the last printed slip with 2, yet the count stands at 4;
    // it is not simply the last number passed to the library.
    EXPECT_EQ(gRegSlipPrintCount, 4);
}

TEST_F(SlipPrinting, ASiteTemplatePrintsTheRegistrationSlip)
{
    // The template is seeded under number 2, which printghhfzdxzdy must name below for the direct
    // routine to use it.
    test::TemplateSeed t(db(), 2);
    t.header({{S("F_WIDTH"), 120}, {S("F_HEIGHT"), 80}, {S("F_DATASRC"), S("1")}});
    // The field joins its parts at the double bars. Column names give their values and other parts
    // print as they are: BRXM00, GHNIAN, 年, GHYUE0, 月 become 张三2026年12月.
    t.edit({{S("F_SEQUENCE"), 1}, {S("F_FIELD"), S("BRXM00||GHNIAN||年||GHYUE0||月")}, {S("F_LEFT"), 100},
            {S("F_TOP"), 100}, {S("F_WIDTH"), 800}, {S("F_HEIGHT"), 60}});
    t.label({{S("F_SEQUENCE"), 2}, {S("F_FIELD"), S("GHKSMC")}, {S("F_LEFT"), 100}, {S("F_TOP"), 200},
             {S("F_WIDTH"), 800}, {S("F_HEIGHT"), 60}});
    session::chargeParameters.slips.printghhfzdxzdy = 2;
    session::chargeParameters.operatorPrinting.printRegSlipDirect = S("");
    PrintRegistrationSlipDirect(registrationSlip);
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_EQ(printed[0].pageCount(), 1);
    EXPECT_EQ(test::findText(printed[0], S("张三2026年12月")).size(), 1u);
    EXPECT_EQ(test::findText(printed[0], S("内科")).size(), 1u);
    // The width comes from F_WIDTH of the template header and not from the slip paper of the
    // workstation.
    EXPECT_NEAR(printed[0].pages[0].paper.widthMm, 120, 0.01);

    // Without a template number the routine says so and prints nothing.
    printed.clear();
    session::chargeParameters.slips.printghhfzdxzdy = 0;
    dialogs.answer(Answer::Ok);
    templates::PrintRegistrationSlipTemplate(registrationSlip.gRegSlipRegNo);
    EXPECT_EQ(dialogs.last().caption, S("模版"));
    EXPECT_EQ(dialogs.last().text, S("没有生成相应的模版"));
    EXPECT_EQ(dialogs.last().icon, Icon::Question);
    EXPECT_TRUE(printed.empty());
}

// The overprint preview itself: a slip opened through the real window.
TEST_F(SlipPrinting, TheOverprintPreviewPrintsASlipAgainOnItsPaperOrToThePort)
{
    session::chargeParameters.operatorPrinting.printRegSlipDirect = S("N");
    dialogs.drive([](QDialog& d) {
        auto* w = dynamic_cast<printing::TFormRpPreview*>(&d);
        EXPECT_TRUE(w);
        // Returning ends the modal dialog, where going on would use a null pointer.
        if (!w)
            return int(QDialog::Rejected);
        EXPECT_EQ(w->StatusKind->text(), S("门诊挂号单"));
        EXPECT_EQ(w->StatusCount->text(), S("共 1 页"));
        EXPECT_TRUE(w->cdPrintPart->isChecked());
        w->BtnPrintClick();
        // BtnPrintClick sets the window's result, and the handler hands that on as the way the
        // dialog closed.
        return int(w->result());
    });
    PrintRegistrationSlip(registrationSlip, RegNo);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(test::findText(printed[0], S("门 诊 就 诊 凭 证")).empty()) << "the direct form";
    // With the box ticked the slip is laid out again: this is the place of the direct form, not
    // the 17.7/32.0 of the preview on screen.
    EXPECT_TRUE(hasTextAt(printed[0].pages[0], S("张三"), {21.6, 38.3}));

    // To the port when receipts print as text: one empty line, then the slip.
    session::chargeParameters.invoicePaper.printReceiptToPort = S("Y");
    session::gPrinterPortFileName = S("slip-port.txt");
    dialogs.drive([](QDialog& d) {
        auto& w = static_cast<printing::TFormRpPreview&>(d);
        w.BtnPrintClick();
        return int(w.result());
    });
    PrintRegistrationSlip(registrationSlip, RegNo);
    QFile port(workstationDir.filePath(S("slip-port.txt")));
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));
    // The port text is GBK with CRLF line ends, so it is decoded before it is split.
    const QStringList lines = text::fromGbk(port.readAll()).split(S("\r\n"));
    // Has to stop the test when it fails, since lines are read by index below.
    ASSERT_GE(lines.size(), 20);
    EXPECT_TRUE(lines[0].isEmpty());
    // The serial stands once on each of the three parts. Counted in characters from 0 it begins at
    // 17, at 17 + 7 + 39 = 63 and at 63 + 7 + 24 = 94.
    EXPECT_EQ(lines[5], QString(17, u' ') + S("0012345") + QString(39, u' ') + S("0012345") + QString(24, u' ') +
                            S("0012345"));
    // Still the one from the first print: a slip sent to the port does not go to the printer too.
    EXPECT_EQ(printed.size(), 1u);

    // Unticked by SF_GHDSFTD: the pages print as shown.
    session::chargeParameters.printing.ghdsftd = S("N");
    dialogs.drive([](QDialog& d) {
        auto& w = static_cast<printing::TFormRpPreview&>(d);
        EXPECT_FALSE(w.cdPrintPart->isChecked());
        w.BtnPrintClick();
        return int(w.result());
    });
    PrintRegistrationSlip(registrationSlip, RegNo);
    // printReceiptToPort is still Y, but with the box unticked the shown pages go to the printer,
    // captions included.
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(test::findText(printed[1], S("门 诊 就 诊 凭 证")).size(), 1u);
}

// A batch of registrations goes to the port as one text: an empty line, then each slip with the
// serial its caller gave it.
TEST_F(SlipPrinting, ABatchGoesToThePortOneSlipAfterAnotherWithItsOwnSerial)
{
    session::gPrinterPortFileName = S("batch-port.txt");
    // The serial is set after fillSlip, which writes the whole record and would replace it. The
    // lambda returns a copy, so a later refill does not change a slip already handed over.
    const auto fillWith = [this](int serial) {
        fillSlip(registrationSlip);
        registrationSlip.gRegSlipSerialNo = QString::number(serial);
        return registrationSlip;
    };
    // One empty line opens the whole batch; it is not repeated before the second slip.
    QByteArray expected = "\r\n";
    for (int serial : {41, 42}) {
        fillWith(serial);
        QBuffer one;
        one.open(QIODevice::WriteOnly);
        // Uses the same writer as the batch, so the test compares how slips are joined and leaves
        // the line layout to the test above.
        WriteRegistrationSlipLines(one, registrationSlip);
        expected += one.data();
    }
    // Counted up in the callback, so the file matches only if the slips are asked for in order and
    // once each: 41, then 42.
    int serial = 41;
    QStringList filled;
    PrintRegistrationSlipsToPort({RegNo, RegNo}, [&](const QString& no) {
        filled << no;
        return fillWith(serial++);
    });
    // The same registration twice gives two slips; equal numbers are not merged.
    EXPECT_EQ(filled, QStringList({RegNo, RegNo}));
    QFile port(workstationDir.filePath(S("batch-port.txt")));
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));
    const QByteArray written = port.readAll();
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(text::fromGbk(written).contains(S("41")));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SlipPrinting, ThePreviewSetsItsBoxAndPanelsByDocumentKind)
{
    struct Case {
        const char* kind;
        const char* panel;
        bool ticked;
        bool enabled;
    };
    session::chargeParameters.printing.jkdsftd = S("Y");
    session::chargeParameters.printing.yjjdsftd = S("N");
    // Ticked and enabled are separate: kind 4 starts unticked but can be ticked by the user, while
    // kind 3 is unticked and locked.
    const Case cases[] = {
        {"0", "门诊挂号单", true, true},      {"1", "门诊发票", true, true},   {"2", "门诊预约挂号单", true, true},
        {"3", "门诊缴款单", false, false},    {"4", "预交金单据", false, true}, {"5", "预交金退款单据", true, true},
        {"9", "报表信息", false, false},      {"20", "诊疗单", false, false},   {"1-1", "票据信息显示", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        printing::TFormRpPreview w(report::Document{S("x"), {report::Page{}}});
        // The kind has to be set before ShowPageStatus, which takes the panel texts and the state
        // of the box from it.
        w.DocKind = S(c.kind);
        w.ShowPageStatus();
        EXPECT_EQ(w.StatusKind->text(), S(c.panel));
        EXPECT_EQ(w.StatusPage->text(), S("第 1 页"));
        EXPECT_EQ(w.cdPrintPart->isChecked(), c.ticked);
        EXPECT_EQ(w.cdPrintPart->isEnabled(), c.enabled);
    }
    // The one site where hand-in sheets overprint.
    session::gSiteHospitalId = S("970745");
    // Same kind and same parameters as in the loop, so only the hospital id can have changed the
    // outcome.
    printing::TFormRpPreview w(report::Document{S("x"), {report::Page{}}});
    w.DocKind = S("3");
    w.ShowPageStatus();
    EXPECT_TRUE(w.cdPrintPart->isChecked() && w.cdPrintPart->isEnabled());
}

TEST_F(SlipPrinting, AnInvoiceWithoutANumericNumberIsNotOverprinted)
{
    printing::TFormRpPreview w(report::Document{S("x"), {report::Page{}}});
    w.DocKind = S("1");
    // The callback below takes the number as qint64, and 12A has none, so the message must come
    // before it is called.
    w.DocNo = S("12A");
    int again = 0;
    w.printAgain = [&](const QString&, const QString&, qint64) { ++again; };
    dialogs.answer(Answer::Ok);
    w.BtnPrintClick();
    EXPECT_EQ(dialogs.last().text, S("发票打印失败,请稍候再试!"));
    EXPECT_EQ(again, 0);
    // The button is usable after the failure, so the user can try again without reopening the
    // window.
    EXPECT_TRUE(w.BtnPrint->isEnabled());
    // A kind without a direct routine prints nothing and stays.
    w.DocKind = S("3");
    w.BtnPrintClick();
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(w.result(), 0);
}

// Saves a preview, reads it back into another window and compares the texts of the page and one
// position.
TEST_F(SlipPrinting, ASavedReportOpensAgain)
{
    session::chargeParameters.regSlip.regSlipType = S("6");
    recordPreviews();
    PreviewRegistrationSlip(registrationSlip);
    ASSERT_EQ(previewed.size(), 1u);
    // Given without an extension; saving appends .QR, and opening below names the full file.
    const QString path = workstationDir.filePath(S("slip"));
    printing::TFormRpPreview w(previewed[0]);
    dialogs.drive([&](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(path);
        return int(QDialog::Accepted);
    });
    // Queued after the file dialog's handler, in the order in which the two dialogs appear.
    dialogs.answer(Answer::Ok);
    w.BtnSaveClick();
    EXPECT_EQ(dialogs.last().text, S("存盘成功!"));
    ASSERT_TRUE(QFile::exists(path + S(".QR")));

    // Starts with an empty page, so the texts compared below can only come from the file.
    printing::TFormRpPreview other(report::Document{S("x"), {report::Page{}}});
    dialogs.drive([&](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(path + S(".QR"));
        return int(QDialog::Accepted);
    });
    other.BtnOpenClick();
    EXPECT_EQ(test::pageTexts(other.document().pages[0]), test::pageTexts(previewed[0].pages[0]));
    EXPECT_TRUE(hasTextAt(other.document().pages[0], S("张三"), {22.7, 38.3}));
}

TEST_F(SlipPrinting, TheFirstPageCarriesItsValuesAndTheServerDate)
{
    // The fields are filled by position: a new member in the middle of FirstPageFields would shift
    // the values after it without a compile error where the types agree.
    FirstPageFields f{S("BL501"), S("张三"), S("男"), S("36"), S("已婚"), S("教师"), S("岚舟一中")};
    PrintFirstPageOverprint(f);
    ASSERT_EQ(printed.size(), 1u);
    const report::Page& page = printed[0].pages[0];
    EXPECT_EQ(page.paper.sizeMm(), QSizeF(165.4, 178.1));
    EXPECT_TRUE(hasTextAt(page, S("BL501"), {54.5, 81.5}));
    EXPECT_TRUE(hasTextAt(page, S("张三"), {41.8, 104.2}));
    EXPECT_TRUE(hasTextAt(page, S("36"), {117.2, 104.2}));
    EXPECT_TRUE(hasTextAt(page, S("教师"), {111.9, 114.8}));
    EXPECT_TRUE(hasTextAt(page, S("岚舟一中"), {49.7, 124.6}));
    // The date is not among the fields passed in. The blanks between year, month and day are part
    // of the text and set the parts at their distance.
    EXPECT_TRUE(hasTextAt(page, S("2026          12          14"), {40.5, 141.6}));
    EXPECT_EQ(textNamed(page, S("QRL_xm"))->font.pointSize, 12);

    // The first page follows the deposit slip's switch, not the one for registration slips: N
    // turns the print into a preview.
    session::chargeParameters.operatorPrinting.printDepositSlipDirect = S("N");
    dialogs.drive([](QDialog&) { return int(QDialog::Rejected); });
    PrintFirstPageOverprint(f);
    EXPECT_EQ(printed.size(), 1u);
    EXPECT_EQ(dialogs.last().text, S("PreviewDialog"));
}

} // namespace
} // namespace his::slips
