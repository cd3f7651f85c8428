/*
 * Sends a registration slip to a layout form, a template, the slip library or, as text lines, to
 * the printer port. PrintRegistrationSlip is the full path: it switches printers, previews or
 * prints, then may pass the registration to the invoicing system. Direct print and preview share
 * dispatchRegistrationSlip, which chooses by regSlipType, and output(), which builds, pages and
 * fills a form before showing or printing it. The overprint action of a preview leads back to the
 * port or to the direct print.
 */
#include "slips/ui/RegistrationSlipPrinting.h"

#include "templates/ui/TemplatePrinting.h"

#include "common/ui/HostAndPrinter.h"
#include "platform/core/Text.h"
#include "interfaces/engine/VoiceShow.h"
#include "invoice/engine/InvoicingSystem.h"
#include "platform/core/Clock.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "session/DefaultPrinter.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/Messages.h"
#include "slips/engine/RegistrationSlipData.h"
#include "slips/engine/RegistrationSlipRules.h"
#include "slips/ui/RegistrationSlipLayouts.h"

#include <QFile>
#include <QIODevice>
#include <exception>
#include <stdexcept>

namespace his::slips {

namespace {



// Says which stored page parameters replace a layout's built-in values: the paper size, the top
// and left margins, both, or neither.
enum class Pages { None, Size, TopLeft, All };

// The derived values every layout may show.
SlipInputs inputsFor(RegistrationSlipValues& slip, const RegistrationSlipForm& form, const QString& visitNote = {})
{
    SlipInputs in;
    const SlipReport which = form.slipReport();
    // Layouts "4" and "7" print the current time for a registration without one, and keep it.
    if ((which == SlipReport::Pelk || which == SlipReport::Farven) && slip.gRegSlipTime.isEmpty())
        slip.gRegSlipTime = clock().now().toString(S("HH:mm:ss"));
    in.slip = slip;
    in.today = clock().now().date().toString(S("yyyy-MM-dd"));
    in.hospitalShortName = session::gHospitalShortName;
    in.visitNote = visitNote;
    switch (which) {
    case SlipReport::Standard:
    case SlipReport::Wide:
    case SlipReport::Pelk:
        in.remarkLines = RemarkLinePairs(slip.gRegSlipRemark);
        break;
    case SlipReport::Farven:
        in.remarkLines = FarvenRemarkLines(slip.gRegSlipFeeAmount, slip.gRegSlipRemark);
        in.validityNote = ValidityNote(session::chargeParameters.patients.registrationValidDays);
        in.visitCount = RegistrationSlipData(hisDb()).VisitCountText(slip);
        break;
    case SlipReport::Prescription:
        in.consultation = ConsultationAmount(slip.gRegSlipRemark);
        in.insuredRecordNo = InsuredRecordNo(slip.gRegSlipRecordNo, slip.gRegSlipInsuranceNo);
        break;
    case SlipReport::Guangzhou:
        in.consultation = GuangzhouConsultation(slip);
        break;
    case SlipReport::Visit:
        break;
    }
    return in;
}

void setPages(RegistrationSlipForm& form, Pages pages)
{
    if (pages == Pages::Size || pages == Pages::All)
        form.setPageSize(session::chargeParameters.slips.regSlipPageWidth, session::chargeParameters.slips.regSlipPageHeight);
    if (pages == Pages::TopLeft || pages == Pages::All)
        form.setTopLeft(session::chargeParameters.slips.nnghdtlA, session::chargeParameters.slips.nnghdtlB);
}

// "套打(&T)" of a previewed slip: to the port when receipts print as text, else the direct layout.
void overprintSlip(RegistrationSlipValues slip)
{
    // Any value but "N" selects the port, an empty one included. The slip is taken by value
    // because the direct print may write to its argument, while the preview's callback holds a
    // constant copy.
    if (session::chargeParameters.invoicePaper.printReceiptToPort != u"N")
        PrintRegistrationSlipToPort(slip);
    else
        PrintRegistrationSlipDirect(slip);
}

void output(RegistrationSlipValues& slip, SlipReport which, bool withCaptions, Pages pages, bool preview,
            const QString& visitNote = {})
{
    RegistrationSlipForm form(which, withCaptions);
    setPages(form, pages);
    form.fill(inputsFor(slip, form, visitNote));
    if (preview) {
        // Captured by value, and only after inputsFor has run. A time filled in there is thus part
        // of the copy, and the overprint shows the same time as the preview.
        form.overprint = [slip] { overprintSlip(slip); };
        form.preview();
        return;
    }
    form.printDirect({});
}

// Both dispatchers: the layout of SF_GHDLX0, printed directly or previewed.
void dispatchRegistrationSlip(RegistrationSlipValues& slip, bool preview)
{
    const QString type = session::chargeParameters.regSlip.regSlipType;
    if (type == u"9") {
        const QString note = RegistrationSlipData(hisDb()).FillLibrarySlip9(slip);
        if (!preview) {
            HandSlipToLibrary(slip, 9, note, gRegSlipPrintCount);
            return;
        }
        // Reached only in a preview, as the direct print has returned above. A serial of "0" is
        // shown as blank.
        if (slip.gRegSlipSerialNo.trimmed() == u"0")
            slip.gRegSlipSerialNo.clear();
        output(slip, SlipReport::Guangzhou, true, Pages::None, true, note);
    } else if (type == u"3") {
        RegistrationSlipData(hisDb()).FillLibrarySlip3(slip, clock().now().date());
        HandSlipToLibrary(slip, 3, {}, preview ? 0 : 1);
    } else if (type == u"2" && !preview) {
        // A preview of type "2" does not stop here. It falls to the last two branches: the
        // template if printghhfzdxzdy is at least 1, otherwise the Standard form.
        output(slip, SlipReport::Wide, false, Pages::Size, false);
    } else if (type == u"4") {
        output(slip, SlipReport::Pelk, preview, Pages::All, preview);
    } else if (type == u"5") {
        output(slip, SlipReport::Prescription, preview, Pages::TopLeft, preview);
    } else if (type == u"6") {
        output(slip, SlipReport::Visit, preview, Pages::TopLeft, preview);
    } else if (type == u"7") {
        output(slip, SlipReport::Farven, true, Pages::All, preview);
    } else if (session::chargeParameters.slips.printghhfzdxzdy >= 1) {
        // The template receives the registration number alone and is not told of `preview`, so
        // both dispatchers do the same here.
        templates::PrintRegistrationSlipTemplate(slip.gRegSlipRegNo);
    } else {
        output(slip, SlipReport::Standard, preview, Pages::Size, preview);
    }
}

} // namespace

void PrintRegistrationSlipDirect(RegistrationSlipValues& slip) { dispatchRegistrationSlip(slip, false); }

void PreviewRegistrationSlip(RegistrationSlipValues& slip) { dispatchRegistrationSlip(slip, true); }

QString PrinterPortPath()
{
    const QString name = session::gPrinterPortFileName.trimmed();
    // A name that is empty or all blanks becomes LPT1 before the path is built.
    return workstation::filePath(name.isEmpty() ? S("LPT1") : name);
}

void WriteRegistrationSlipLines(QIODevice& port, const RegistrationSlipValues& slip)
{
    const QByteArray bytes = PortBytes(RegistrationSlipLines(slip));
    // write() returns the number of bytes taken, or -1 on an error, so comparing with the full
    // size catches a partial write as well as a failed one.
    if (port.write(bytes) != bytes.size())
        throw std::runtime_error(port.errorString().toStdString());
}

namespace {

// The printer port rewritten: one empty line, then what `slips` writes. Throws when it cannot be written.
void WritePort(const std::function<void(QIODevice&)>& slips)
{
    // Opened once for all slips of a call. Truncate applies at each opening, so when the path is
    // an ordinary file, opening it per slip would keep only the last one.
    QFile port(PrinterPortPath());
    if (!port.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(port.errorString().toStdString());
    const QByteArray first = PortBytes({QString()});
    if (port.write(first) != first.size())
        throw std::runtime_error(port.errorString().toStdString());
    slips(port);
    // QFile buffers what is written, so an error may appear only now. Left to the destructor, it
    // would go unreported.
    if (!port.flush())
        throw std::runtime_error(port.errorString().toStdString());
}

} // namespace

void PrintRegistrationSlipToPort(const RegistrationSlipValues& slip)
{
    WritePort([&slip](QIODevice& port) { WriteRegistrationSlipLines(port, slip); });
}

void PrintRegistrationSlipsToPort(const QStringList& regNos,
                                  const std::function<RegistrationSlipValues(const QString&)>& fill)
{
    // An exception from `fill` or from a write ends the loop: the remaining numbers are skipped,
    // while bytes already sent are not taken back. The error is shown here and does not reach the
    // caller.
    try {
        WritePort([&](QIODevice& port) {
            for (const QString& no : regNos)
                WriteRegistrationSlipLines(port, fill(no));
        });
    } catch (const std::exception& e) {
        ui::DialogAsk ask;
        ask.message(S("挂号单打印"), S("挂号单打印失败:") + QString::fromUtf8(e.what()), Icon::Critical);
    }
}

void PrintRegistrationSlip(RegistrationSlipValues& slip, const QString& regNo)
{
    using namespace session;
    interfaces::SendVoiceShow(S("2"), S(" "));
    common::SwitchDefaultPrinter(gRegSlipPrinter);
    // The start-up's printer takes the jobs again however the print ends.
    struct Restore {
        // Runs when the function returns, which is after the invoicing step, so the slip printer
        // stays the default until then.
        ~Restore() { common::SwitchDefaultPrinter(session::gDefaultPrinterName); }
    } restore;
    ui::DialogAsk ask;
    try {
        // "N" previews whatever the print mode is. Otherwise mode "0" prints directly, or shows a
        // message when receipts go to the port, and another mode prints nothing here.
        if (chargeParameters.operatorPrinting.printRegSlipDirect == u"N") {
            PreviewRegistrationSlip(slip);
        } else if (chargeParameters.regSlip.regSlipPrintMode == u"0") {
            if (chargeParameters.invoicePaper.printReceiptToPort == u"N")
                PrintRegistrationSlipDirect(slip);
            else
                ask.message({}, S("本系统不支持瑞口打印！"), Icon::None);
        }
    } catch (const std::exception& e) {
        // A slip that did not print is said, never passed over.
        ask.message(S("挂号单打印"), S("挂号单打印失败:") + QString::fromUtf8(e.what()), Icon::Critical);
    }
    // A separate try, so a failed print, already reported above, does not keep the registration
    // from being transferred. Without gParameter the switch counts as "N" and nothing is
    // transferred.
    try {
        const QString report = gParameter ? gParameter->GetCS(S("SF_KP_SFZRDYGHFP"), S("N")).trimmed() : S("N");
        if (invoice::InvoicingSystemOn() && report == u"Y")
            TransferRegistrationToInvoicingSystem(hisDb(), ask, regNo, session::loggedInOperator());
    } catch (const std::exception& e) {
        ask.message(S("转入开票不成功"), QString::fromUtf8(e.what()), Icon::Critical);
    }
}

} // namespace his::slips
