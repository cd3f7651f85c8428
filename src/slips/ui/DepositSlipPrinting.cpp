/*
 * Turns a list of deposit texts, addressed by position, into a printed or previewed receipt or
 * refund slip. The public functions for slips built from such a list funnel into print(), which
 * tries three routes in order: the database templates or the report file, then the
 * receipt-printing library, then the layout forms. The session's charge parameters pick the route,
 * the layout, the page offset and, for some entry points, whether to preview first. The
 * report-file receipt can also be called on its own, and the balance slip on invoice paper is
 * built apart from print().
 */
#include "slips/ui/DepositSlipPrinting.h"

#include "cards/engine/CardFeeItem.h"
#include "platform/core/Text.h"
#include "common/engine/Lookups.h"
#include "platform/core/Ask.h"
#include "platform/core/Clock.h"
#include "platform/core/Workstation.h"
#include "session/DefaultPrinter.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/Messages.h"
#include "slips/engine/DepositSlipRules.h"
#include "slips/engine/ReceiptPrintingLibrary.h"
#include "platform/db/Connection.h"
#include "slips/ui/DepositSlipLayouts.h"

#include "common/ui/HostAndPrinter.h"
#include "platform/report/Preview.h"
#include "platform/report/ReportError.h"
#include "platform/report/Template.h"
#include "printing/ui/LayoutForm.h"
#include "templates/engine/TemplateRules.h"
#include "templates/ui/TemplatePrinting.h"

#include <QFileInfo>
#include <exception>
#include <memory>

namespace his::slips {

namespace {


const char* const DepositReceiptFileName = "门诊预缴金格式.fr3";

// Gathers what the label builders and the library need from the texts and the session. The balance
// is looked up afresh by record number with the set-aside card fee passed along, and kept in
// balanceText apart from the balance that came in with the texts.
DepositSlipInputs inputsOf(const QStringList& texts, const Money& cardFeeAside)
{
    DepositSlipInputs in;
    in.texts = texts;
    // Short lists are padded with blanks to thirteen entries, so code that reads in.texts by
    // position finds every slot; a list of ten gets three blanks.
    while (in.texts.size() < 13)
        in.texts << QString();
    in.today = his::clock().now().date().toString(S("yyyy-MM-dd"));
    in.operatorName = session::gOperatorName;
    in.balanceText = common::GetBalanceByRecordNo(texts.value(2), cardFeeAside);
    in.moneyFormat = session::chargeParameters.rounding.moneyRoundFormat;
    in.showsDocumentNo = session::chargeParameters.slips.depositSlipPrintsReceiptNo;
    in.refundWithMinus = session::chargeParameters.slips.yjjtkjesfxsfs == u"Y";
    return in;
}

// The layouts printed outside the layout forms: the database templates and the report file.
bool templateOrFileLayout(bool refund, bool preview, const QStringList& texts)
{
    // Returns true when the slip has been dealt with here, which tells print() to stop; false
    // sends it on to the library or the forms.
    const QString code = session::chargeParameters.slips.yjjdgs0.trimmed();
    // Receipts and refunds share code "0" but have their own second code, "20" and "21". Code "6"
    // counts for a receipt preview alone, so printing a code "6" receipt directly falls through to
    // the later routes.
    const bool plain = code == u"0" || (refund ? code == u"21" : code == u"20") || (!refund && preview && code == u"6");
    // The matching template setting, one for refunds and one for receipts, must also be at least
    // 1; otherwise even code "0" goes on to the next check.
    if (plain && (refund ? session::chargeParameters.slips.printyjjpjtkzdy : session::chargeParameters.slips.printyjjpjzdy) >= 1) {
        // A receipt whose serial begins with "补打" prints marked as a reprint.
        if (!refund && texts.value(9).startsWith(S("补打")))
            templates::gDepositSlipReprint = S("Y");
        try {
            templates::PrintDepositSlipTemplate(texts.value(8), preview ? S("0") : S("1"), refund ? S("1") : S("0"));
        } catch (const std::exception&) {
            // The reprint mark is shared state outside this function, so a failed print puts it
            // back to "N" lest it mark a later receipt.
            templates::gDepositSlipReprint = S("N");
            operatorAsk().message(S("提示"), S("打印预交金票据失败，请补打预交金票据！"), Icon::Question);
        }
        // Reached after a reported failure too, so that the same slip is not printed a second time
        // through another layout.
        return true;
    }
    // Refunds do not take this route. The mode handed over is the operator's setting, from which
    // PrintDepositReceiptFr3 itself decides between the preview and the printer.
    if (!refund && (code == u"0" || code == u"20") && session::chargeParameters.slips.yjjfpsfsyxgs == u"Y") {
        PrintDepositReceiptFr3(texts.value(8), texts.value(9), texts.value(1), texts.value(2), session::chargeParameters.operatorPrinting.printDepositSlipDirect);
        return true;
    }
    return false;
}

// A layout the receipt-printing library draws itself.
void printByLibrary(int layout, bool refund, bool preview, const QStringList& texts, const Money& cardFeeAside)
{
    db::Connection& db = db::connection(S("His_DB"));
    // The shared inputs are completed here with what the library route adds: the patient's
    // identity number, the operator's login and badge, the card deposit caption and the time.
    DepositSlipInputs in = inputsOf(texts, cardFeeAside);
    const DepositSlipPatient patient = LookUpDepositSlipPatient(db, texts.value(2));
    in.identityNo = patient.identityNo;
    in.loginName = session::gLoginUserName;
    in.badgeNo = session::gOperatorBadgeNo;
    in.cardDepositLabel = cards::CardDepositCaption(cards::cardFeeItem(db));
    in.timeNow = his::clock().now().time().toString(S("hh:mm:ss"));
    // Layout 11 also shows how many deposits the patient has made. The count is skipped when the
    // serial is exactly "补打", apart from surrounding blanks; a serial that merely begins with it
    // is still counted.
    if (layout == 11 && texts.value(9).trimmed() != u"补打")
        in.depositCount = DepositPaymentCount(db, patient.patientId);
    // Drawing errors end here as a message to the operator. The lookups above are outside the try,
    // so their exceptions travel on to the caller.
    try {
        receiptPrintingLibrary().MZSF_MZYJJD0_Print(layout, refund ? 1 : 0, preview ? 1 : 0,
                                                    LibraryDepositTexts(layout, refund, preview, in));
    } catch (const std::exception&) {
        operatorAsk().message(S("提示"), S("打印预交金票据失败，请补打预交金票据！"), Icon::Warning);
    }
}

// Common path of receipts and refund slips. The order of the checks matters: each route that takes
// the slip returns at once, and the forms get what is left over.
void print(bool refund, bool preview, const QStringList& texts, const Money& cardFeeAside = {})
{
    // The amount is the fourth text. A list too short to have one reads as blank and also ends
    // here, before anything is looked up.
    if (texts.value(3).trimmed().isEmpty())
        return;
    const DepositSlipVariant variant = refund ? RefundVariant(session::chargeParameters.slips.yjjdgs0) : ReceiptVariant(session::chargeParameters.slips.yjjdgs0);
    if (templateOrFileLayout(refund, preview, texts))
        return;
    // Zero means that the code names no library layout; any other number is the layout to draw.
    if (const int layout = LibraryDepositLayout(session::chargeParameters.slips.yjjdgs0)) {
        printByLibrary(layout, refund, preview, texts, cardFeeAside);
        return;
    }
    const DepositSlipInputs in = inputsOf(texts, cardFeeAside);
    std::unique_ptr<DepositLayoutForm> form;
    // Code "4" is tested before the variant, so it selects the two-copy form whatever variant the
    // code maps to.
    const bool twoCopy = session::chargeParameters.slips.yjjdgs0.trimmed() == u"4";
    if (twoCopy) {
        // The first arm names the base pointer type because two make_unique results of different
        // form classes have no common type and the conditional would not compile.
        form = preview ? std::unique_ptr<DepositLayoutForm>(std::make_unique<TfrmMZSF_YJJD004_Preview>(refund))
                       : std::make_unique<TfrmMZSF_YJJD004_Print>(refund);
        form->fill(TwoCopyLabels(in, refund, preview, session::gHospitalShortName));
    } else if (variant == DepositSlipVariant::Other) {
        form = preview ? std::unique_ptr<DepositLayoutForm>(std::make_unique<TfrmMZSF_YJJFK0_Preview>(refund))
                       : std::make_unique<TfrmMZSF_YJJFK0_Print>(refund);
        form->fill(TwoPartLabels(in, refund, preview));
    } else {
        if (refund)
            form = preview ? std::unique_ptr<DepositLayoutForm>(std::make_unique<TfrmMZSF_PrintYJJTKSheet>(variant))
                           : std::make_unique<TfrmMZSF_PrintYJJTKSheet_Print>(variant);
        else
            form = preview ? std::unique_ptr<DepositLayoutForm>(std::make_unique<TfrmMZSF_PrintYJJSheet>(variant))
                           : std::make_unique<TfrmMZSF_PrintYJJSheet_Print>(variant);
        form->fill(refund ? RefundLabels(in, variant, preview) : ReceiptLabels(in, variant, preview));
    }
    // Receipts and refund slips have separate offset settings. The parsed offset is reused below
    // for the bank notice, so both sheets shift alike.
    const SlipPageAdjust adjust = ParseSlipPageAdjust(refund ? session::chargeParameters.slips.tyjjdlefttop : session::chargeParameters.slips.yjjdlefttop);
    form->adjustPage(adjust);
    if (preview) {
        // "套打(&T)" prints this slip's texts again on the pre-printed paper.
        const QStringList kept = KeptDepositSlipTexts(texts);
        // The callbacks hold their own copy of the texts and go back through print() with preview
        // off, so the overprint picks its layout afresh instead of reusing the previewed form.
        form->overprint = refund ? std::function<void()>([kept] { PrintDepositRefundSlipDirect(kept); })
                                 : std::function<void()>([kept] { PrintDepositReceiptDirect(kept); });
        form->preview();
        // A refund paid back other than in cash may also want the bank's refund notice.
        if (refund && variant != DepositSlipVariant::Other && texts.value(0) != u"现金"
            && operatorAsk().yes(S("确认"), S("打印门诊预交金银行退款通知单吗?"), Answer::No)) {
            TfrmMZSF_PrintYJJTKSheet_ZZ notice;
            notice.fill(BankRefundNoticeLabels(in));
            notice.adjustPage(adjust);
            notice.preview();
        }
        return;
    }
    // The two-copy form is excluded here, so its failures are reported to the operator below even
    // if its variant is Other.
    if (variant == DepositSlipVariant::Other && !twoCopy) {
        form->printDirect({});   // the two-part form's failure reaches the caller
        return;
    }
    try {
        form->printDirect({});
    } catch (const std::exception&) {
        operatorAsk().message(S("提示"), S("打印预交金票据失败，请补打预交金票据！"), Icon::Warning);
    }
}

} // namespace

namespace {

// Previews first when the operator's setting is "N".
bool previewsFirst()
{
    // A blank or any other value prints straight away; the comparison ignores surrounding blanks
    // but not case.
    return session::chargeParameters.operatorPrinting.printDepositSlipDirect.trimmed() == u"N";
}

} // namespace

void PrintDepositReceipt(const QStringList& texts, const Money& cardFeeAside)
{
    print(false, previewsFirst(), texts, cardFeeAside);
}
void PrintDepositRefundSlip(const QStringList& texts) { print(true, previewsFirst(), texts); }
void PrintDepositReceiptFr3(const QString& documentNo, const QString& serial, const QString& name, const QString&,
                            const QString& mode)
{
    // The receipt goes to the invoice printer; the start-up's printer takes the jobs again however it ends.
    common::SwitchDefaultPrinter(session::gInvoicePrinter);
    // The destructor does the switching back, so it also covers the early return for a missing
    // report file and the exception for a missing memo. It is declared after the switch and must
    // live to the end of the function.
    struct Restore {
        ~Restore() { common::SwitchDefaultPrinter(session::gDefaultPrinterName); }
    } restore;
    const DepositReceiptFile data = DepositReceiptFileOf(db::connection(S("His_DB")), documentNo, serial, name,
                                                         his::clock().now().date());
    const QString path = workstation::folder() + S("/") + S(DepositReceiptFileName);
    if (!QFileInfo::exists(path)) {
        operatorAsk().message(QString(), S(DepositReceiptFileName) + S(" 打印模板不存在，请和管理员联系！"), Icon::Information);
        return;
    }
    report::Template t = report::Template::load(path);
    const std::pair<const char*, QString> memos[] = {
        {"M_XLH00", data.serial}, {"M_jkdx", data.amountWords}, {"M_zhjedx", data.balanceWords}};
    for (const auto& [memo, text] : memos) {
        // Each of the three memos has to exist in the site's file. A missing one stops the job
        // with an error naming it, before a receipt lacking its serial or amounts in words can
        // come out.
        report::TemplateObject* o = t.find(S(memo));
        if (!o)
            throw report::ReportError(S(DepositReceiptFileName) + S(" 打印模板缺少 ") + S(memo));
        o->text = text;
    }
    report::Document document;
    document.title = S("门诊预缴金");
    // Template columns are matched trimmed and in upper case, so " xm0000 " finds the key
    // "XM0000". A column without data prints blank.
    document.pages.push_back(t.build([&data](const QString& column) {
        const auto it = data.fields.find(column.trimmed().toUpper());
        return it == data.fields.end() ? QString() : it->second;
    }));
    report::PrintJob job;
    // "N" shows the preview and ends; any other mode prints at once.
    if (mode.trimmed() == u"N") {
        job.printerName = printing::jobPrinter({});
        report::showPreview(document, job);
        return;
    }
    printing::printJob(document, job);
}

void PrintDepositBalanceSlip(const QString& invoiceSerial, qint64 settlementNo, qint64 patientId)
{
    const DepositBalanceSlip slip = DepositBalanceSlipOf(db::connection(S("His_DB")), invoiceSerial, settlementNo, patientId,
                                                         session::chargeParameters.invoicePaper.paramMzfpsfxsqyxx == u"Y");
    // The new paper where the workstation uses it; a blank setting follows the system's format.
    const QString own = session::chargeParameters.operatorPrinting.useNewInvoiceFormat.trimmed();
    // The workstation's setting wins: "Y" gives the new paper and "N" the old one, even if the
    // system says otherwise. The system's flag counts when the setting is blank.
    const bool newFormat = own == u"Y" || (own.isEmpty() && session::chargeParameters.invoicePaper.paramNewfpgs);
    // Width and height follow the chosen format, while the top and left margins are the same
    // settings for both.
    TfrmMZSF_PrintYJJZHYE form(newFormat, newFormat ? session::chargeParameters.invoicePaper.paramNewfpwidth : session::chargeParameters.invoicePaper.invoicePageWidth,
                                newFormat ? session::chargeParameters.invoicePaper.paramNewfpheigh : session::chargeParameters.invoicePaper.invoicePageHeight, session::chargeParameters.invoicePaper.invoiceTopMargin,
                                session::chargeParameters.invoicePaper.invoiceLeftMargin);
    // Two of the label names carry "_NEW" on the new paper and the queue label does not. The
    // suffix must follow the same flag the form was built with, or the names no longer match its
    // labels.
    const QString suffix = newFormat ? S("_NEW") : QString();
    form.fill({{S("qrlbFPXH00") + suffix, slip.serial}, {S("qrlbZHYE00") + suffix, slip.balanceLine}, {S("QRFYCK00"), slip.queueText}});
    form.printDirect({});
}

// These four fix preview or direct printing for print() in place of the operator's setting. The
// two direct ones also serve the overprint button of a preview.
void PreviewDepositReceipt(const QStringList& texts, const Money& cardFeeAside) { print(false, true, texts, cardFeeAside); }
void PrintDepositReceiptDirect(const QStringList& texts, const Money& cardFeeAside) { print(false, false, texts, cardFeeAside); }
void PreviewDepositRefundSlip(const QStringList& texts) { print(true, true, texts); }
void PrintDepositRefundSlipDirect(const QStringList& texts) { print(true, false, texts); }

} // namespace his::slips
