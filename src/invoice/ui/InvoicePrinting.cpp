/*
 * Carries out the printing and previewing of invoices, receipts, certificates and settlement
 * statements. The free functions are entry points: many build a DialogAsk and an InvoicePrinter
 * and hand both to InvoiceDispatch, while others do the work directly. An output routine typically
 * has the content filled from the database, stops quietly when it gets none, puts it on a layout
 * form or a workstation template, and then sends it to the invoice printer or opens a modal
 * preview. The Guangzhou paths also share the records behind gInv() and gRatioInv(), which must be
 * loaded before they are printed.
 */
#include "InvoicePrinting.h"

#include "InvoiceForms.h"
#include "platform/core/Text.h"
#include "TFormRpPreview.h"
#include "TfrmSelectButton.h"
#include "cards/ui/CardNoEntry.h"
#include "invoice/engine/SettlementStatement.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/report/ReportError.h"
#include "platform/report/Template.h"
#include "platform/ui/Dialogs.h"
#include "printing/ui/LayoutForm.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "widgets/ui/Messages.h"
#include "invoice/engine/InvoiceValues.h"
#include "invoice/engine/PortInvoice.h"
#include "invoice/engine/ReissuedInvoice.h"
#include "common/engine/MoneyConversions.h"
#include "platform/registry/Registry.h"
#include "templates/ui/TemplatePrinting.h"
#include "slips/engine/ReceiptPrintingLibrary.h"
#include "slips/engine/RegistrationSlipRules.h"
#include "slips/ui/RegistrationSlipPrinting.h"
#include "slips/ui/ReportLayout.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <memory>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>

// Stays outside any namespace because Q_INIT_RESOURCE cannot be used inside one; it makes the
// embedded templates known even when this code is linked from a static library.
static void initInvoiceTemplates() { Q_INIT_RESOURCE(invoice_templates); }

namespace his::invoice {

namespace {



// The shipped templates: resource name and the name the workstation folder holds.
struct Shipped {
    // Path of the embedded file, and the file name under which the workstation folder holds it.
    // The name has to match the one workstationTemplate() is asked for.
    const char* resource;
    const char* name;
};
const Shipped ShippedTemplates[] = {
    {":/invoice/templates/provincial.fr3", "省财政厅门诊发票.fr3"},
    {":/invoice/templates/informal.fr3", "院内非正式门诊发票.fr3"},
    {":/invoice/templates/putian.fr3", "莆田医疗机构门诊发票.fr3"},
    {":/invoice/templates/statement.fr3", "门诊医疗费用结算单.fr3"},
    {":/invoice/templates/guangzhou.fr3", "琮溪中医院门诊发票.fr3"},
    {":/invoice/templates/xiamen_certificate.fr3", "厦门门诊发票证明.fr3"},
    {":/invoice/templates/cancelled_settlement.fr3", "取消结算发票打印.fr3"},
    {":/invoice/templates/day_list.fr3", "门诊发票日清单.fr3"},
};

// Gives each fill the same set-up: the database, the caller's dialogs and a lookup that supplies
// the text of a patient's card deposit line.
InvoiceContent content(ui::DialogAsk& ask)
{
    return InvoiceContent(hisDb(), ask, [](qint64 patientId) { return cards::GetCardDepositLine(patientId).text; });
}

report::PrintJob invoiceJob()
{
    report::PrintJob job;
    job.printerName = session::gInvoicePrinter;
    return job;
}

// The item slots of a template page: names and amounts of `items` from `first` on.
void fillSlots(report::Template& t, const std::vector<InvoiceItem>& items, int first)
{
    // All twelve slots are written, so a further page does not keep texts of the one before. With
    // 14 items and first = 12, slots 1 and 2 take items 13 and 14 and the others become empty. A
    // slot the template lacks is skipped.
    for (int k = 0; k < 12; ++k) {
        const int i = first + k;
        const bool filled = i < int(items.size());
        if (report::TemplateObject* o = t.find(S("qrlbFeeItem_") + QString::number(k + 1)))
            o->text = filled ? items[size_t(i)].name : QString();
        if (report::TemplateObject* o = t.find(S("qrlbFeeMoney_") + QString::number(k + 1)))
            o->text = filled ? items[size_t(i)].amount : QString();
    }
}

// Every page of a template: the items run on to further pages, so none is lost.
report::Document templatePages(report::Template& t, const std::vector<InvoiceItem>& items,
                               const std::function<QString(const QString&)>& field, const QString& title)
{
    report::Document document;
    document.title = title;
    // The first pass runs even without items, so the invoice still gets its one page; 24 items
    // give two pages and 25 give three. The step of 12 has to equal the number of slots
    // fillSlots() writes.
    for (int first = 0; first == 0 || first < int(items.size()); first += 12) {
        fillSlots(t, items, first);
        document.pages.push_back(t.build(field));
    }
    return document;
}

// A template of the workstation folder, by its full path there; nothing when it is missing or unreadable.
std::optional<report::Template> workstationTemplate(const QString& name)
{
    // A missing file and one that fails to load give the same empty result, so callers show one
    // message for both. Only ReportError is turned into that result; other exceptions go on to the
    // caller.
    const QString path = workstation::filePath(name);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    try {
        return report::Template::load(path);
    } catch (const report::ReportError&) {
        return std::nullopt;
    }
}

// The text invoice's pages to the printer port: GBK, CR LF, a form feed after each page; the port is
// opened anew for each invoice. Throws when the port cannot be written.
void writePortPages(const std::vector<PortPage>& pages)
{
    // Handed to PortInvoice as its output, so the pages are composed there and only written here.
    // A failure partway throws, though earlier pages may already have gone out.
    QFile port(slips::PrinterPortPath());
    if (!port.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(port.errorString().toStdString());
    for (const PortPage& page : pages) {
        const QByteArray bytes = slips::PortBytes(page) + '\f';
        // A short write counts as a failure, not only an error return.
        if (port.write(bytes) != bytes.size())
            throw std::runtime_error(port.errorString().toStdString());
    }
    // QFile buffers what it is given, so an error of the port may first appear here.
    if (!port.flush())
        throw std::runtime_error(port.errorString().toStdString());
}

// The overprint of an invoice preview goes back through the print entry's order.
TFormRpPreview::PrintAgain printFromPreview(InvoicePrinter* printer, QWidget* parent)
{
    // The callback keeps plain pointers to the printer and the parent, so both have to outlive the
    // preview. The callers meet this by running the preview modally while the printer still
    // exists.
    return [printer, parent](const QString& s, const QString& k, qint64 n) {
        ui::DialogAsk ask(parent);
        InvoiceDispatch(hisDb(), ask, *printer).PrintFromPreview(s, k, n);
    };
}

// A registered window by class name, made for one modal run; nothing when it is not registered.
std::unique_ptr<QDialog> registeredDialog(const char* className, QWidget* parent)
{
    // Looking the window up by class name lets this code open it without knowing its type.
    const Registry::WindowFactory* make = registry().findWindow(S(className));
    if (!make)
        return nullptr;
    QWidget* w = (*make)(parent);
    // A registered widget that is not a dialog is deleted here and reported as missing, since it
    // could not be run modally. A dialog passes to the caller's unique_ptr, which destroys it
    // after the run even though it has a parent.
    auto* dialog = qobject_cast<QDialog*>(w);
    if (!dialog)
        delete w;
    return std::unique_ptr<QDialog>(dialog);
}

// gReissuedInvoicePreview is "Y" while the reissued invoice's preview is open, "N" on every way out.
struct ReissuedPreviewMark {
    // Tied to the lifetime of an object so that an early return or an exception also sets the
    // value back.
    ReissuedPreviewMark() { gReissuedInvoicePreview = QStringLiteral("Y"); }
    ~ReissuedPreviewMark() { gReissuedInvoicePreview = QStringLiteral("N"); }
    // Copying is ruled out because the end of a copy would set "N" while the preview is still
    // open.
    ReissuedPreviewMark(const ReissuedPreviewMark&) = delete;
    ReissuedPreviewMark& operator=(const ReissuedPreviewMark&) = delete;
};

} // namespace

// Puts the shipped templates into the folder. A file already there is left alone, so a template
// adapted at the workstation survives. A copy that fails is passed over and the loop goes on with
// the next.
void InstallDefaultTemplates(const QString& folder)
{
    // Has to come before the first copy, which reads from the embedded resource.
    initInvoiceTemplates();
    for (const Shipped& s : ShippedTemplates) {
        const QString target = QDir(folder).filePath(S(s.name));
        if (!QFileInfo::exists(target) && QFile::copy(QString::fromLatin1(s.resource), target))
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

// Gives the serial of the settlement's invoice with the lowest PJH000. No row, a null or blanks
// alone all come back as "0", so callers never receive an empty serial.
QString SettlementInvoiceSerial(qint64 settlementNo)
{
    const QString serial = hisDb()
                               .queryValue(S("SELECT FPBH00 FROM VW_SF_FP0000 WHERE JZDH00 = :jz ORDER BY PJH000 LIMIT 1"),
                                           {{S("jz"), settlementNo}})
                               .toString()
                               .trimmed();
    return serial.isEmpty() ? S("0") : serial;
}

// Like the entry points after it, this creates dialogs and printer for one call and leaves the
// choice of output to InvoiceDispatch. The ending travels inside the printer, which passes it to
// the routines that fill the invoice.
void PrintOutpatientInvoice(const QString& serial, const QString& settleKind, qint64 settlementNo,
                            const SettlementEnding& ending)
{
    ui::DialogAsk ask;
    InvoicePrinter printer(nullptr, ending);
    InvoiceDispatch(hisDb(), ask, printer).PrintOutpatientInvoice(serial, settleKind, settlementNo);
}

void PrintSettlementInvoices(const QString& serial, const QString& settleKind, qint64 settlementNo,
                             const SettlementEnding& ending)
{
    ui::DialogAsk ask;
    InvoicePrinter printer(nullptr, ending);
    InvoiceDispatch(hisDb(), ask, printer).PrintSettlementInvoices(serial, settleKind, settlementNo);
}

void PrintSingleInvoice(const QString& serial, const QString& settleKind, qint64 invoiceNo)
{
    ui::DialogAsk ask;
    InvoicePrinter printer;
    InvoiceDispatch(hisDb(), ask, printer).PrintSingleInvoice(serial, settleKind, invoiceNo);
}

// Takes the invoice id as text and hands it on unconverted, together with the mode; neither is
// examined here.
void PreviewInvoicesByFormat(const QString& serial, const QString& settleKind, const QString& mode,
                             const QString& invoiceIdText, qint64 settlementNo)
{
    ui::DialogAsk ask;
    InvoicePrinter printer;
    InvoiceDispatch(hisDb(), ask, printer).PreviewInvoicesByFormat(serial, settleKind, mode, invoiceIdText, settlementNo);
}

void PrintInvoicesByFormat(const QString& serial, const QString& settleKind, qint64 settlementNo)
{
    ui::DialogAsk ask;
    InvoicePrinter printer;
    InvoiceDispatch(hisDb(), ask, printer).PrintInvoicesByFormat(serial, settleKind, settlementNo);
}

void InvoicePrinter::notBuilt(const QString& what) { widgets::ShowNotBuilt(what); }

// Common first step of previewInvoice() and printInvoice(). An empty result means there is nothing
// left for the caller to do: the FR3 route has already done the whole job, the form setting is
// unknown, or no content could be filled. The setting "1" selects the alternative layout and "0"
// the standard one.
std::optional<InvoiceSheet> InvoicePrinter::standardSheet(bool preview, bool newFormat, const QString& serial,
                                                          const QString& settleKind, qint64 invoiceNo)
{
    const QString form = session::chargeParameters.invoice.fpgs00.trimmed();
    if (form == u"FR3") {
        // The template route takes over both printing and preview here; the new-format switch and
        // the settle kind play no part in it.
        PrintInvoiceFr3(serial, preview, invoiceNo);
        return std::nullopt;
    }
    // Any other form prints nothing, without a word.
    if (form != u"0" && form != u"1")
        return std::nullopt;
    ui::DialogAsk ask(m_parent);
    return content(ask).fillInvoice({form == u"1", newFormat, preview}, serial, settleKind, invoiceNo, m_ending);
}

// Shows the filled invoice and equips the preview for two ways of printing: printAgain starts from
// the invoice's keys through InvoiceDispatch, printedAsShown marks the pharmacy queue for the
// pages on display.
void InvoicePrinter::previewInvoice(bool newFormat, const QString& serial, const QString& settleKind, qint64 invoiceNo)
{
    const std::optional<InvoiceSheet> sheet = standardSheet(true, newFormat, serial, settleKind, invoiceNo);
    if (!sheet)
        return;
    InvoiceLayoutForm layout(sheet->layout);
    layout.apply(*sheet);
    TFormRpPreview preview(layout.build(), m_parent);
    preview.DocKind = S("1");
    preview.DocNo = QString::number(invoiceNo);
    preview.DocSerial = serial;
    preview.SettleKind = sheet->settleKind;
    preview.printerName = session::gInvoicePrinter;
    // False only when the serial contains "NO:" and paramJhfpsftd is not "Y". A serial of "NO:123"
    // with the setting "N" starts unticked; "123" starts ticked under either setting.
    const bool ticked = !serial.contains(u"NO:") || session::chargeParameters.invoicePaper.paramJhfpsftd == u"Y";
    preview.setOverprint(ticked, true);
    // Printing from the preview prints the invoice again from its own keys, never from the labels.
    preview.printAgain = printFromPreview(this, m_parent);
    // The callback holds its own copy of the rows. Marking is left to it because opening a preview
    // does not mean that anything gets printed.
    const QStringList queueRows = sheet->queueRows;
    preview.printedAsShown = [queueRows] { MarkPharmacyQueue(hisDb(), queueRows); };
    ui::runModal(preview);
}

// Same path as previewInvoice() but with the print layout and no window. The queue is marked after
// printJob(), so an exception from printing leaves the rows unmarked.
void InvoicePrinter::printInvoice(bool newFormat, const QString& serial, const QString& settleKind, qint64 invoiceNo)
{
    const std::optional<InvoiceSheet> sheet = standardSheet(false, newFormat, serial, settleKind, invoiceNo);
    if (!sheet)
        return;
    InvoiceLayoutForm layout(sheet->layout);
    layout.apply(*sheet);
    printing::printJob(layout.build(), invoiceJob());
    // Only a real print marks the pharmacy queue.
    MarkPharmacyQueue(hisDb(), sheet->queueRows);
}

// Shows a complete copy in a preview that has neither printAgain nor a queue callback, so this
// code marks no pharmacy rows for a copy.
void InvoicePrinter::fullCopy(bool newFormat, const QString& serial, const QString& settleKind, qint64 invoiceNo)
{
    ui::DialogAsk ask(m_parent);
    // Every setting other than "1" gives the standard layout here, FR3 included, whereas
    // standardSheet() yields no sheet for unknown settings.
    const bool alternative = session::chargeParameters.invoice.fpgs00.trimmed() == u"1";
    std::optional<InvoiceSheet> sheet;
    // Only the filling is guarded; an exception from the layout or the preview still reaches the
    // caller.
    try {
        sheet = content(ask).fillFullCopy(alternative, newFormat, serial, settleKind, invoiceNo);
    } catch (const std::exception&) {
        return;   // a copy that cannot be filled is left out quietly
    }
    if (!sheet)
        return;
    InvoiceLayoutForm layout(sheet->layout);
    layout.apply(*sheet);
    TFormRpPreview preview(layout.build(), m_parent);
    preview.DocNo = QString::number(invoiceNo);
    preview.DocSerial = serial;
    preview.SettleKind = sheet->settleKind;
    preview.printerName = session::gInvoicePrinter;
    preview.setOverprint(false, false);
    ui::runModal(preview);
}

// Shows the certificate of a settlement on the new-format preview form, whatever layout the
// settings name. The document number is the settlement's, and the serial is read back from the
// filled sheet, not taken from the argument.
void InvoicePrinter::chargeCertificate(const QString& serial, qint64 settlementNo)
{
    ui::DialogAsk ask(m_parent);
    const std::optional<InvoiceSheet> sheet = content(ask).fillCertificate(serial, settlementNo);
    if (!sheet)
        return;
    TfrmMZSF_PreviewZhiFeiSheet_New layout;
    layout.apply(*sheet);
    TFormRpPreview preview(layout.build(), m_parent);
    preview.DocKind = S("1-1");
    preview.DocNo = QString::number(settlementNo);
    preview.DocSerial = sheet->text(S("qrlbFPXH00"));
    preview.printerName = session::gInvoicePrinter;
    preview.setOverprint(false, true);
    ui::runModal(preview);
}

// Prints or previews through a workstation template. The order is choice of template, loading,
// filling, checking and only then output, so a missing template stops the work before invoice data
// is read.
void InvoicePrinter::PrintInvoiceFr3(const QString& serial, bool preview, qint64 invoiceNo)
{
    ui::DialogAsk ask(m_parent);
    QString name = S(ProvincialTemplate);
    // Commas around both the list and the id make the match exact: id 12 is not found in the list
    // "112,5", because ",112,5," does not contain ",12,".
    const QString sites = S(",") + session::chargeParameters.invoice.mzfpxzyyidwh + u',';
    if (sites.contains(S(",") + session::gSiteHospitalId + u',')) {
        QString choice;
        if (!ChooseFromButtons(S("请选择门诊发票格式:"), choice)) {
            ask.message(S("提示"), S("未选择发票格式！"), Icon::Question);
            return;
        }
        // Cuts the shortcut part off the button text: "省财政厅(&1)" becomes "省财政厅门诊发票.fr3". A text
        // without "(&" is used whole, since left() with -1 returns the entire string.
        name = choice.left(choice.indexOf(S("(&"))) + S("门诊发票.fr3");
    }
    std::optional<report::Template> loaded = workstationTemplate(name);
    if (!loaded) {
        ask.message({}, name + S(" 打印模板不存在，请和管理员联系！"), Icon::None);
        return;
    }
    report::Template& t = *loaded;
    // Empties the template's texts before filling, so that wording left in the design does not
    // print where the invoice supplies nothing.
    t.clearTexts();
    const std::optional<InvoiceSheet> sheet = content(ask).fillTemplateInvoice(serial, invoiceNo, m_ending);
    if (!sheet)
        return;
    const QStringList& optional = InvoiceContent::TemplateOptionalMemos();
    for (auto it = sheet->labels.cbegin(); it != sheet->labels.cend(); ++it) {
        // Optional memos have to match in upper and lower case and may be missing. Any other label
        // is found regardless of case, and its absence stops the output when there is a text for
        // it.
        const bool exact = optional.contains(it.key());
        report::TemplateObject* o = t.find(it.key(), exact ? Qt::CaseSensitive : Qt::CaseInsensitive);
        if (o) {
            o->text = it.value();
        } else if (!exact && !it.value().isEmpty()) {
            // A template that cannot take what the invoice says is not printed half filled.
            ask.message(S("提示"), name + S(" 打印模板缺少 ") + it.key(), Icon::Warning);
            return;
        }
    }
    // The check of all labels is finished by now, so no page is built from a template that was
    // refused.
    const report::Document document = templatePages(t, sheet->items, {}, S("门诊发票"));
    if (preview) {
        TFormRpPreview window(document, m_parent);
        window.DocNo = QString::number(invoiceNo);
        window.DocSerial = serial;
        window.printerName = session::gInvoicePrinter;
        window.setOverprint(false, false);
        // As in previewInvoice(), the queue is left to the callback; the direct print below marks
        // it at once.
        const QStringList queueRows = sheet->queueRows;
        window.printedAsShown = [queueRows] { MarkPharmacyQueue(hisDb(), queueRows); };
        ui::runModal(window);
        return;
    }
    printing::printJob(document, invoiceJob());
    MarkPharmacyQueue(hisDb(), sheet->queueRows);
}

// Fills the Xiamen form once and then either prints it or shows it. The same preview flag goes to
// the content and to the form, so both follow the same variant.
void InvoicePrinter::xiamenInvoice(bool preview, const QString& mode, qint64 settlementNo)
{
    ui::DialogAsk ask(m_parent);
    const std::optional<XiamenSheet> sheet =
        XiamenInvoice(hisDb(), ask, m_ending.insAccountBalance).fill(preview, settlementNo, mode);
    if (!sheet)
        return;
    XiamenLayoutForm form(preview);
    form.apply(*sheet);
    const report::Document document = form.prepare();
    const QStringList queueRows = sheet->queueRows;
    // The direct print marks the queue itself and returns; the preview settings below are not
    // reached.
    if (!preview) {
        printing::printJob(document, invoiceJob());
        MarkPharmacyQueue(hisDb(), queueRows);
        return;
    }
    TFormRpPreview window(document, m_parent);
    // Mode "3" gets the document kind "1-1", the kind chargeCertificate() also uses; other modes
    // get "1". The number shown is the one in the sheet, which need not be the argument.
    window.DocKind = mode == u"3" ? S("1-1") : S("1");
    window.DocNo = QString::number(sheet->settlementNo);
    window.DocSerial = sheet->text(S("qrlbFPXH00"));
    window.printerName = session::gInvoicePrinter;
    window.setOverprint(true, true);
    window.printAgain = printFromPreview(this, m_parent);
    window.printedAsShown = [queueRows] { MarkPharmacyQueue(hisDb(), queueRows); };
    ui::runModal(window);
}

// Prints the certificate by rewriting its template in memory: objects named like a memo get a
// placeholder as their text, and the memo texts follow as report parameters. The template file
// itself stays unchanged.
void InvoicePrinter::xiamenCertificate(qint64 settlementNo)
{
    ui::DialogAsk ask(m_parent);
    const QString name = S(XiamenCertificateTemplate);
    // Read as plain JSON and not through workstationTemplate(), because the object texts are
    // altered before the report is built.
    QFile file(workstation::filePath(name));
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        ask.message({}, name + S(" 打印模板不存在，请和管理员联系！"), Icon::None);
        return;
    }
    const std::optional<XiamenCertificate> c = ReadXiamenCertificate(hisDb(), ask, settlementNo);
    if (!c)
        return;
    // The named objects print the routine's texts; the header's fields are there for the others.
    QJsonDocument json = QJsonDocument::fromJson(file.readAll());
    QJsonObject root = json.object();
    QJsonArray objects = root.value(S("objects")).toArray();
    for (int i = 0; i < objects.size(); ++i) {
        QJsonObject o = objects[i].toObject();
        // An object matching the memo key "qrlbName" in any case gets the text "[qrlbName]",
        // spelled like the key, which is also the column name among the parameters below.
        for (auto it = c->memos.cbegin(); it != c->memos.cend(); ++it)
            if (o.value(S("name")).toString().compare(it.key(), Qt::CaseInsensitive) == 0)
                o[S("text")] = u'[' + it.key() + u']';
        // toObject() returned a copy, so the changed object has to be put back; the array goes
        // back into the root for the same reason.
        objects[i] = o;
    }
    root[S("objects")] = objects;
    slips::ReportParamRow params;
    // Names and values are appended in pairs, because the two lists are matched by position. Memos
    // come first, then the header's columns.
    for (auto it = c->memos.cbegin(); it != c->memos.cend(); ++it) {
        params.columns << it.key();
        params.values << it.value();
    }
    // Relies on ReadXiamenCertificate() giving a header with at least one row whenever it returns
    // a value.
    const db::Row& header = c->header.first();
    for (const QString& column : c->header.columns()) {
        params.columns << column;
        params.values << header.str(column);
    }
    const report::Document document =
        slips::buildReportDocument(QString::fromUtf8(QJsonDocument(root).toJson()), S("门诊发票证明"), c->items, params);
    // Only "N" leads to a preview; any other setting, an empty one included, prints directly.
    if (session::chargeParameters.operatorPrinting.printInvoiceDirect != u"N") {
        printing::printJob(document, invoiceJob());
        return;
    }
    TFormRpPreview window(document, m_parent);
    window.printerName = session::gInvoicePrinter;
    window.setOverprint(false, false);
    ui::runModal(window);
}

// Sends the texts of the current gRatioInv() record to the receipt library. Nothing is read from
// the database here, so the record has to be loaded beforehand.
void InvoicePrinter::guangzhouReceipt(bool direct)
{
    slips::receiptPrintingLibrary().Print_MZFP(PrintMzfpTexts(gRatioInv(), direct));
}

// Prints the Guangzhou invoice from the shared records through a template. outputMode "N" opens a
// preview and any other value prints. The ids serve to load the data; the texts come from gInv()
// and gRatioInv().
void InvoicePrinter::guangzhouTemplateInvoice(const QString& settlementNo, const QString& invoiceId,
                                              const QString& patientId, const QString& outputMode, int copyCount,
                                              const QString& source, const QString& reprintFlag, const QString& serial)
{
    ui::DialogAsk ask(m_parent);
    const QString name = S(GuangzhouTemplate);
    std::optional<report::Template> loaded = workstationTemplate(name);
    if (!loaded) {
        ask.message({}, name + S(" 打印模板不存在，请和管理员联系！"), Icon::None);
        return;
    }
    // Only source "N" with at most one copy loads the record afresh. In the other cases the memos
    // are made from what the shared records already hold, so the caller has to have filled them.
    if (source == u"N" && copyCount <= 1)
        GuangzhouInvoiceData(hisDb()).LoadGuangzhouNewInvoiceView(settlementNo, invoiceId, patientId, reprintFlag, serial);
    report::Template& t = *loaded;
    t.clearTexts();
    const QMap<QString, QString> memos = GuangzhouTemplateMemos(gInv(), gRatioInv(), source, copyCount, settlementNo);
    for (auto it = memos.cbegin(); it != memos.cend(); ++it) {
        // A memo without an object is tolerated as long as its text is empty; with a text it stops
        // the output before a page is built.
        if (report::TemplateObject* o = t.find(it.key())) {
            o->text = it.value();
        } else if (!it.value().isEmpty()) {
            // A template that cannot take what the invoice says is not printed half filled.
            ask.message(S("提示"), name + S(" 打印模板缺少 ") + it.key(), Icon::Warning);
            return;
        }
    }
    report::Document document;
    document.title = S("门诊发票");
    // One page only: the item slots used by the other templates have no part here, and everything
    // printed comes from the memos.
    document.pages.push_back(t.build());
    if (outputMode == u"N") {
        TFormRpPreview window(document, m_parent);
        window.printerName = session::gInvoicePrinter;
        window.setOverprint(false, false);
        ui::runModal(window);
        return;
    }
    printing::printJob(document, invoiceJob());
}

// PortInvoice composes the pages and calls writePortPages() to send them, so errors of the port
// arise inside this call.
void InvoicePrinter::portInvoice(const QString& serial, qint64 invoiceId)
{
    ui::DialogAsk ask(m_parent);
    PortInvoice(hisDb(), ask, writePortPages, m_ending.insAccountBalance).PrintInvoiceToPort(serial, invoiceId);
}

// Opens the split window for a settlement, or tells the user it is not built when no such dialog
// is registered.
void InvoicePrinter::splitWindow(const QString& serial, qint64 settlementNo)
{
    std::unique_ptr<QDialog> w = registeredDialog("TfrmMZSF_FP0000_CF0000", m_parent);
    if (!w) {
        notBuilt(S("门诊票据信息"));
        return;
    }
    // Called by name because the window's type is unknown here; the name and the argument type
    // have to match the window's method, and a failed call is not reported. The serial is entered
    // after loading, so it replaces whatever loading put into that field.
    QMetaObject::invokeMethod(w.get(), "LoadOriginalInvoice", Q_ARG(qint64, settlementNo));
    if (auto* e = w->findChild<QLineEdit*>(S("edFPXH")))
        e->setText(serial);
    ui::runModal(*w);
}

// Opens the template-based split window. The fourth argument is ignored, and split mode is always
// set to "Y".
void InvoicePrinter::templateSplitWindow(const QString& settlementNo, const QString& invoiceId, const QString& patientId,
                                         const QString&, const QString& reprintFlag, const QString& serial)
{
    std::unique_ptr<QDialog> w = registeredDialog("TfrmMZSF_FP0000_CF0000_New", m_parent);
    if (!w) {
        notBuilt(S("广州门诊票据信息"));
        return;
    }
    // Each setter is called by name with one QString, in the order listed; a new entry needs a
    // method of that name and signature in the window.
    const std::pair<const char*, QString> settings[] = {{"SetSettlementNo", settlementNo}, {"SetInvoiceId", invoiceId},
                                                        {"SetPatientId", patientId},       {"SetSplitMode", S("Y")},
                                                        {"SetReprintFlag", reprintFlag},   {"SetInvoiceSerial", serial}};
    for (const auto& [setter, value] : settings)
        QMetaObject::invokeMethod(w.get(), setter, Q_ARG(QString, value));
    ui::runModal(*w);
}

void InvoicePrinter::reissuedInvoice(const QString& serial, const QString& settleKind, qint64 invoiceNo)
{
    PrintReissuedInvoice(serial, settleKind, invoiceNo, m_parent);
}

// Chooses between three previews. Type flag "2" leads to Guangzhou output, through the template
// when the new regional invoice is on and otherwise through the receipt form; any other flag uses
// the standard layout. The meaning of the number depends on the origin: the invoice's id after a
// merge, the settlement number after a split.
void PreviewReissuedInvoice(const QString& serial, const QString& settleKind, qint64 number, QWidget* parent, ReissuedFrom from)
{
    ui::DialogAsk ask(parent);
    InvoicePrinter printer(parent);
    if (session::chargeParameters.invoicePaper.invoiceTypeFlag == u"2") {
        const bool merged = from == ReissuedFrom::Merge;
        // The ids for the template are looked up first, since the caller supplies just one number.
        if (session::chargeParameters.invoicePaper.useNewRegionalInvoice == u"Y") {
            // A merged invoice is found by its own id, a split by its settlement.
            const db::ResultSet rows =
                merged ? hisDb().query(S("SELECT q.BRID00, q.PJH000, j.JZDH00 FROM SF_PJSYQK q LEFT JOIN SF_JZB000 j "
                                         "ON j.PJH000 = q.FZPJH0 WHERE q.PJH000 = :pj"),
                                       {{S("pj"), number}})
                       : hisDb().query(S("SELECT BRID00, PJH000, JZDH00 FROM SF_JZB000 WHERE JZDH00 = :jz"), {{S("jz"), number}});
            // Without a row the given number serves as the settlement number, and the invoice and
            // patient ids stay empty. The call passes source "N" and one copy, so
            // guangzhouTemplateInvoice() loads the record itself.
            GuangzhouNewInvoice& inv = gInv();
            inv.invoiceNo = rows.empty() ? QString() : rows.first().str(u"PJH000");
            inv.patientId = rows.empty() ? QString() : rows.first().str(u"BRID00");
            inv.settlementNo = rows.empty() ? QString::number(number) : rows.first().str(u"JZDH00");
            printer.guangzhouTemplateInvoice(inv.settlementNo, inv.invoiceNo, inv.patientId, session::chargeParameters.operatorPrinting.printInvoiceDirect, 1,
                                             S("N"), S("Y"), {});
            return;
        }
        // Only a merge loads the receipt record here. After a split the form shows what
        // gRatioInv() already holds, so it has to be filled before the call.
        if (merged)
            GuangzhouInvoiceData(hisDb()).LoadGuangzhouInvoiceDataById(number);
        TfrmMZSF_FP0000_GZ form;
        form.apply(gRatioInv(), QString::number(number));
        TFormRpPreview preview(form.prepare(), parent);
        preview.DocKind = S("1");
        preview.DocNo = QString::number(number);
        preview.DocSerial = gRatioInv().serialNo + gRatioInv().remark;
        preview.printerName = session::gInvoicePrinter;
        preview.setOverprint(true, true);
        // The printer is a local object, which is enough because the modal run ends before this
        // function does.
        preview.printAgain = printFromPreview(&printer, parent);
        ui::runModal(preview);
        return;
    }
    // Set before the filling starts, so the value is "Y" both while the sheet is read and while
    // the window is open. The Guangzhou branches above return without touching it.
    const ReissuedPreviewMark mark;
    const std::optional<InvoiceSheet> sheet =
        ReissuedInvoice(hisDb(), ask, [](qint64 patientId) { return cards::GetCardDepositLine(patientId).text; })
            .fill(true, serial, settleKind, number);
    if (!sheet)
        return;
    InvoiceLayoutForm layout(sheet->layout);
    layout.apply(*sheet);
    TFormRpPreview preview(layout.build(), parent);
    preview.DocKind = S("1");
    preview.DocNo = QString::number(number);
    preview.DocSerial = sheet->text(S("qrlbFPXH00"));
    preview.SettleKind = sheet->settleKind;
    preview.printerName = session::gInvoicePrinter;
    preview.setOverprint(true, true);
    preview.printAgain = printFromPreview(&printer, parent);
    ui::runModal(preview);
}

// Direct print of a reissued invoice on the print layout. Unlike printInvoice() it does not mark
// the pharmacy queue, and it leaves gReissuedInvoicePreview as it is.
void PrintReissuedInvoice(const QString& serial, const QString& settleKind, qint64 invoiceNo, QWidget* parent)
{
    ui::DialogAsk ask(parent);
    const std::optional<InvoiceSheet> sheet =
        ReissuedInvoice(hisDb(), ask, [](qint64 patientId) { return cards::GetCardDepositLine(patientId).text; })
            .fill(false, serial, settleKind, invoiceNo);
    if (!sheet)
        return;
    InvoiceLayoutForm layout(sheet->layout);
    layout.apply(*sheet);
    printing::printJob(layout.build(), invoiceJob());
}

// Hands a query to the template printing, which runs it for one invoice. The id arrives as text
// and is converted first, so it is bound as a value and does not become part of the SQL.
void PrintSplitInvoiceTemplate(const QString& invoiceIdText, QWidget* parent)
{
    templates::PrintTemplateRecords(S("SELECT A.*, B.* FROM VW_SF_FP0000 A JOIN BM_GHKSTJ B ON A.PJH000 = B.ID0000 "
                                      "WHERE B.ID0000 = :id"),
                                    {{S("id"), common::SafeStrToId(invoiceIdText)}}, S("0"),
                                    QString::number(session::chargeParameters.invoice.printtjdwpjzdy), parent);
}

void PrintSettlementInvoicesToPort(const QString& serial, const QString& settleKind, qint64 settlementNo)
{
    ui::DialogAsk ask;
    PortInvoice(hisDb(), ask, writePortPages).PrintSettlementInvoicesToPort(serial, settleKind, settlementNo);
}

void PrintGuangzhouInvoice(const QString& settlementNo, const QString& invoiceId, const QString& patientId,
                           const QString& outputMode, const QString& reprintFlag, const QString& serial)
{
    ui::DialogAsk ask;
    InvoicePrinter printer;
    InvoiceDispatch(hisDb(), ask, printer)
        .PrintGuangzhouInvoice(settlementNo, invoiceId, patientId, outputMode, reprintFlag, serial);
}

// Passes registerReprint on uncalled; InvoiceDispatch receives it along with the keys. The parent
// goes to both the dialogs and the printer, so their windows belong to the caller's.
void ReprintGuangzhouInvoice(const QString& settlementNo, const QString& invoiceId, const QString& patientId,
                             const QString& outputMode, const QString& serial,
                             const std::function<std::optional<InvoiceDispatch::Reprinted>()>& registerReprint, QWidget* parent)
{
    ui::DialogAsk ask(parent);
    InvoicePrinter printer(parent);
    InvoiceDispatch(hisDb(), ask, printer).ReprintGuangzhouInvoice(settlementNo, invoiceId, patientId, outputMode, serial, registerReprint);
}

void PrintXiamenInvoiceCertificate(qint64 settlementNo) { InvoicePrinter().xiamenCertificate(settlementNo); }

// Prints or previews the statement of a settlement. The template is loaded first, so a missing one
// is reported before any data is read, and an empty statement ends the call without output.
void PrintSettlementStatement(int kind, qint64 settlementNo)
{
    ui::DialogAsk ask;
    std::optional<report::Template> loaded = workstationTemplate(S(StatementTemplate));
    if (!loaded) {
        ask.message({}, S("[门诊医疗费用结算单]模板不存在，请和管理员联系！"), Icon::None);
        return;
    }
    const std::optional<StatementSheet> sheet = ReadSettlementStatement(hisDb(), ask, kind, settlementNo);
    if (!sheet)
        return;
    report::Template& t = *loaded;
    // Shown only on a reprint. Nothing here hides it otherwise, so a first print follows the
    // visibility set in the template.
    if (report::TemplateObject* o = t.find(S("MemoTS"), Qt::CaseSensitive); o && sheet->reprint)
        o->visible = true;
    if (report::TemplateObject* o = t.find(S("qrlbHJDXJE"), Qt::CaseSensitive))
        o->text = sheet->capitals;
    // Column names are turned to upper case before the lookup, so the keys of the fields have to
    // be upper case; an unknown column gives an empty text.
    const auto field = [&](const QString& column) { return sheet->fields.value(column.toUpper()); };
    const report::Document document = templatePages(t, sheet->items, field, S("门诊医疗费用结算单"));
    // As with the certificate, only "N" opens the preview; every other value prints at once.
    if (session::chargeParameters.operatorPrinting.printStatementDirect != u"N") {
        printing::printJob(document, invoiceJob());
        return;
    }
    TFormRpPreview window(document);
    window.printerName = session::gInvoicePrinter;
    window.setOverprint(false, false);
    ui::runModal(window);
}

// Makes the file's internal loader available to other code, with the same empty result for a
// missing or unreadable template.
std::optional<report::Template> WorkstationTemplate(const QString& name) { return workstationTemplate(name); }

// Gives other code the paging used here: twelve items to a page, and one page even when there are
// none.
report::Document TemplateItemPages(report::Template& t, const std::vector<InvoiceItem>& items,
                                   const std::function<QString(const QString&)>& field, const QString& title)
{
    return templatePages(t, items, field, title);
}

// Shows a finished document without printAgain or a queue callback, so a caller that has to record
// a print must see to it on its own.
void ShowTemplateDocument(const report::Document& document, QWidget* parent)
{
    TFormRpPreview window(document, parent);
    window.printerName = session::gInvoicePrinter;
    window.setOverprint(false, false);
    ui::runModal(window);
}

} // namespace his::invoice
