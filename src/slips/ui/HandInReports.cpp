/*
 * Turns a cashier's hand-in sheet into its daily report and the lists that go with it. The public
 * functions read the configured sheet format and hand over to one routine per format, which
 * creates a layout form, fills its labels and rows from the database, and then previews or prints
 * it. A preview also carries a callback that leads back into the direct path with the same sheet
 * number. The receipt-kind formats leave their period text in gHandInDateText, and the low-income
 * report prints that text instead of working out its own. Format "7" bypasses the layout forms and
 * fills a template file from the workstation folder.
 */
#include "slips/ui/HandInReports.h"

#include "common/engine/DateConversions.h"
#include "platform/core/Ask.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/report/Preview.h"
#include "platform/report/ReportError.h"
#include "platform/report/RowSource.h"
#include "platform/report/Template.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/ui/Messages.h"
#include "slips/engine/HandInReportData.h"
#include "slips/ui/HandInReportLayouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <stdexcept>

// Stands at global scope because Q_INIT_RESOURCE declares the resource's initialiser and cannot be
// used inside a namespace.
static void initHandInTemplates() { Q_INIT_RESOURCE(handin_templates); }

namespace his::slips {

namespace {

using Form = TfrmMZSF_PrintJKDSheet_WAXO_NEW;

// Parses the sheet number for the database calls; text that is no number throws
// std::invalid_argument, so no query runs with a made-up number.
qint64 sheetOf(const QString& text)
{
    const std::optional<qint64> n = HandInSheetNo(text);
    if (!n)
        throw std::invalid_argument(("hand-in sheet number is not a number: " + text.trimmed()).toStdString());
    return *n;
}

// Takes the rows by value and moves them into a shared holder, so the form does not depend on the
// caller's variable. Callers that pass a const result set hand over a copy and can go on reading
// their own.
std::shared_ptr<const report::RowSource> rowsOf(db::ResultSet rows)
{
    return std::make_shared<report::ResultSetRows>(std::move(rows));
}

// The header every daily report shares: sheet number, serial, tabulation time, cashier, tabulator.
void fillHeader(HandInLayoutForm& form, const db::ResultSet& lines, const QString& suffix, const QString& sheetNo,
                const QString& caption, const QString& timeLabel)
{
    // The suffix picks the label set of one report in a layout: "_1" turns qrlbPJH000 into
    // qrlbPJH000_1. The time label comes in complete, because the pre-printed overlay names it
    // differently, so no suffix is added to it here.
    form.label(S("qrlbPJH000") + suffix).setText(sheetNo);
    form.label(S("qrlbJKDNO0") + suffix).setText(caption);
    // A sheet without lines still gets its number and caption; the time and both names stay as the
    // layout has them.
    if (lines.empty())
        return;
    // The tabulation time and the names are columns of the receipt lines, so the first line stands
    // for the whole sheet.
    const db::Row& first = lines.first();
    form.label(timeLabel).setText(common::YmdToChineseDate(first.str(u"JKRQ00")) + S(" ") + first.str(u"JKSJ00"));
    form.label(S("qrlbSFY000") + suffix).setText(first.str(u"SFYXM0").trimmed());
    form.label(S("qrlbCZY000") + suffix).setText(first.str(u"CZYXM0").trimmed());
}

void setTitle(HandInLayoutForm& form, const QString& suffix, const char* title)
{
    // The title is built on the hospital's short name, so the text passed in holds just the
    // report's own part.
    form.label(S("qrlbRBB_NAME") + suffix).setText(session::gHospitalShortName + S(title));
}

// Bound to the preview's overprint command. It passes through the format choice again and reads
// the sheet anew, so nothing of the previewed form is reused.
void runDirect(const QString& sheetNo, const QString& caption) { PrintCashierDailyReportDirect(sheetNo, caption); }

// A figure of summed lines: blank for a sheet without lines (a sum over nothing).
QString figure(const HandInTotals& t, Money m, AmountMask mask) { return t.any ? AmountText(m, mask) : QString(); }

void blankZeros(HandInLayoutForm& form, const QStringList& names)
{
    // Works on the finished label text, so it has to run after fill. The match is on exactly
    // "0.00" once trimmed: a count of "0" or a text such as "0.01" stays.
    for (const QString& n : names)
        if (form.label(n).text.trimmed() == u"0.00")
            form.label(n).setText({});
}

void voidedBoxes(HandInLayoutForm& form, const VoidedReceiptTexts& v, const QString& suffix)
{
    // With no voided numbers an empty line is passed; setLines clears the box and skips blank
    // lines, so the heading does not appear on its own.
    form.setLines(S("qrlbZFGHD0") + suffix, {v.registration.isEmpty() ? QString() : S("作废的挂号单：") + v.registration});
    form.setLines(S("qrlbZFFPD0") + suffix, {v.invoice.isEmpty() ? QString() : S("作废的发票:   ") + v.invoice});
}

void categoryNote(HandInLayoutForm& form, db::Connection& db, qint64 sheet, const QString& suffix)
{
    // The box is cleared first so that the layout's own text is not printed when the parameter is
    // off; the note is queried only when it is on.
    form.setLines(S("bz001") + suffix, {});
    if (session::chargeParameters.slips.printSpecialHandInSlip)
        form.setLines(S("bz001") + suffix, {HandInCategoryNote(db, sheet)});
}

void printForm(HandInLayoutForm& form)
{
    // Builds the pages and sends them straight to the printer, without a preview.
    printing::printJob(form.prepare(), {});
}

// Format "0" on blank paper: twenty items a page, further pages for the items beyond them.
void format0Preview(db::Connection& db, qint64 sheet, const QString& sheetNo, const QString& caption)
{
    TfrmMZSF_PrintJKDSheet form;
    setTitle(form, {}, "收费员日报表(门诊)");
    const db::ResultSet lines = HandInSheetLines(db, sheet, false);
    form.label(S("qrlbYJJHSXX")).setText(HandInTakenBackLine(db, sheet));
    const std::vector<HandInItem> items = HandInIncomeItems(db, sheet);
    // With no parameter store loaded this counts as "N", and the payment span is shown instead of
    // the sheet's own period.
    const bool ownPeriod = session::gParameter && session::gParameter->GetCS(S("SF_JKRBBSJXS"), S("N")).trimmed() == u"Y";
    form.label(S("qrlbCZRQ00")).setText(ownPeriod ? GetHandInPeriodText(db, sheet) : HandInPaymentSpan(db, sheet));
    fillHeader(form, lines, {}, sheetNo, caption, S("qrlbZBSJ00"));
    form.setRows(rowsOf(lines));
    form.fill(HandInGridLabels(HandInIncomeGrid(db, sheet, true), session::chargeParameters.slips.jkrbbsfxsghf.trimmed() == u"Y", false));
    report::Document document;
    // The test for first == 0 gives a sheet without items one pass all the same. With 45 items the
    // passes start at 0, 20 and 40, and the last fills five places and blanks fifteen. The header,
    // the receipt lines and the income grid are set once before the loop; each pass changes the
    // item labels alone.
    for (size_t first = 0; first == 0 || first < items.size(); first += 20) {
        for (size_t k = 0; k < 20; ++k) {
            const bool filled = first + k < items.size();
            // Places past the last item are emptied on purpose: the same form serves each pass and
            // would otherwise repeat the names of the one before.
            form.label(S("qrlb_FP%1").arg(k + 1)).setText(filled ? items[first + k].name : QString());
            form.label(S("qrlb_VU%1").arg(k + 1)).setText(filled ? items[first + k].amount.plainText() : QString());
        }
        // Each pass is prepared at once, before the next overwrites the labels, and its pages are
        // moved into one document so that the operator sees a single preview.
        report::Document part = form.prepare();
        document.title = part.title;
        for (report::Page& p : part.pages)
            document.pages.push_back(std::move(p));
    }
    // Set before the preview opens, since the command is run from there.
    form.overprint = runDirect;
    form.previewDocument(document);
}

// Format "0" over the pre-printed sheet: four receipt lines and twenty items a sheet; the income
// grid and the totals on the first sheet, further sheets for the lines and items beyond.
void format0Direct(db::Connection& db, qint64 sheet, const QString& sheetNo, const QString& caption)
{
    TfrmJKD_PrintSheet_BELOX form;
    const db::ResultSet lines = HandInSheetLines(db, sheet, false);
    const std::vector<HandInItem> items = HandInIncomeItems(db, sheet);
    const bool ownPeriod = session::gParameter && session::gParameter->GetCS(S("SF_JKRBBSJXS"), S("N")).trimmed() == u"Y";
    form.label(S("qrlbCZRQ00")).setText(ownPeriod ? GetHandInPeriodText(db, sheet) : HandInPaymentSpan(db, sheet));
    fillHeader(form, lines, {}, sheetNo, caption, S("qrlb_ZBSJ"));
    // The grid is kept as a map rather than filled directly, because its labels are written on the
    // first sheet and blanked by the same names on the later ones.
    std::map<QString, QString> grid = HandInGridLabels(HandInIncomeGrid(db, sheet, false), false, true);
    // The pre-printed sheet has no place for the card's total.
    grid.erase(S("qrlbYHKJE00"));
    const QString takenBack = HandInTakenBackLine(db, sheet);
    const int lineCount = lines.size();
    // Both divisions round up, and the larger need decides. Ten receipt lines give (10 + 3) / 4 =
    // 3 and 85 items give (85 + 19) / 20 = 5, so five sheets are printed; with neither lines nor
    // items there is still one.
    const int sheets = std::max({1, (lineCount + 3) / 4, (int(items.size()) + 19) / 20});
    // Zero amounts of the receipt lines are left blank on the pre-printed sheet. The item amounts
    // below do not pass through here, so an item of zero prints as "0.00".
    const auto amount = [](Money m) {
        const QString t = m.toString(2);
        return t == u"0.00" ? QString() : t;
    };
    report::Document document;
    for (int k = 0; k < sheets; ++k) {
        for (int n = 0; n < TfrmJKD_PrintSheet_BELOX::ReceiptLines; ++n) {
            const int i = k * 4 + n;
            const bool filled = i < lineCount;
            const QString s = QString::number(n + 1);
            // A null row marks a place beyond the last line, and its seven labels are then blanked
            // instead of keeping the previous sheet's values.
            const db::Row* r = filled ? &lines[i] : nullptr;
            form.label(S("qrlb_PJ") + s).setText(r ? r->str(u"PJMC00").trimmed() : QString());
            form.label(S("qrlb_PJQSH") + s).setText(r ? r->str(u"PJQSH0").trimmed() : QString());
            form.label(S("qrlb_PJZZH") + s).setText(r ? r->str(u"PJZZH0").trimmed() : QString());
            form.label(S("qrlb_ZFS") + s).setText(r ? r->str(u"PJZFH0").trimmed() : QString());
            form.label(S("qrlb_XJJE") + s).setText(r ? amount(r->money(u"XJJE00")) : QString());
            form.label(S("qrlb_grzh") + s).setText(r ? amount(r->money(u"GRZHZF")) : QString());
            form.label(S("qrlb_TJ") + s).setText(r ? amount(r->money(u"TJJJZF")) : QString());
        }
        for (size_t j = 0; j < 20; ++j) {
            const size_t i = size_t(k) * 20 + j;
            const bool filled = i < items.size();
            form.label(S("qrlb_FP%1").arg(j + 1)).setText(filled ? items[i].name : QString());
            form.label(S("qrlb_VU%1").arg(j + 1)).setText(filled ? items[i].amount.toString(2) : QString());
        }
        // The form is reused from sheet to sheet, so the first sheet's taken-back line and grid
        // must be blanked on the later ones; merely not setting them would print the totals again.
        form.label(S("qrlbYJJHSXX")).setText(k == 0 ? takenBack : QString());
        for (const auto& [name, text] : grid)
            form.label(name).setText(k == 0 ? text : QString());
        // Prepared inside the loop because the next round overwrites the labels; the sheets then
        // go to the printer as one job.
        report::Document part = form.prepare();
        for (report::Page& p : part.pages)
            document.pages.push_back(std::move(p));
    }
    printing::printJob(document, {});
}

void format1(db::Connection& db, qint64 sheet, const QString& sheetNo, const QString& caption)
{
    TfrmMZSF_PrintJKDSheet_WAXO form;
    setTitle(form, {}, "收费员日报表(门诊)");
    // These three labels have no value in this report and are emptied so that the layout's text
    // for them does not show.
    form.fill({{S("QRLabel28"), {}}, {S("QRLabel29"), {}}, {S("QRLabel31"), {}}});
    form.label(S("qrlbCZRQ00")).setText(HandInPaymentSpan(db, sheet));
    const db::ResultSet lines = HandInSheetLines(db, sheet, true);
    fillHeader(form, lines, {}, sheetNo, caption, S("qrlbZBSJ00"));
    form.setRows(rowsOf(lines));
    form.formatFields(S("#,##0.00"));
    const HandInTotals t = HandInSheetTotals(db, sheet);
    const AmountMask m = AmountMask::Plain;
    // The figures and counts go blank for a sheet without lines, while the amount in words is
    // written in either case. It covers cash plus refunded cash, not the cash figure alone.
    form.fill({{S("qrlbDZQB"), figure(t, t.wallet, m)},
               {S("qrlbHJJE"), figure(t, t.received, m)},
               {S("qrlbXJJE"), figure(t, t.cash, m)},
               {S("qrlbZZJE"), figure(t, t.transfer, m)},
               {S("qrlbYHK0"), figure(t, t.card, m)},
               {S("qrlbYB00"), figure(t, t.insurance, m)},
               {S("qrlbZFJE"), figure(t, t.voidedAmount, m)},
               {S("qrlbHSJE"), figure(t, t.refundCash, m)},
               {S("qrlbZFZS"), t.any ? QString::number(t.voidedCount) : QString()},
               {S("qrlbHSZS"), t.any ? QString::number(t.refundCount) : QString()},
               {S("qrlbXJJE00"), AmountInWords(t.cash + t.refundCash, m)}});
    // The counts and the amount in words are left out of the list, so a count of zero stays
    // visible as "0".
    blankZeros(form, {S("qrlbHJJE"), S("qrlbXJJE"), S("qrlbZZJE"), S("qrlbYHK0"), S("qrlbYB00"), S("qrlbZFJE"), S("qrlbHSJE"),
                      S("qrlbDZQB")});
    form.overprint = runDirect;
    form.preview();
}

// Formats "2", "4", "5" and "6": one period rule on both paths; the rest as each format says.
void receiptKindFormat(db::Connection& db, qint64 sheet, const QString& sheetNo, const QString& caption, const QString& format,
                       bool direct)
{
    // Expects format to be "2", "4", "5" or "6", as dailyReport ensures. The last branch of the
    // figures below takes whatever is not "2", "4" or "5" to be "6", so another value would pair
    // the QuickRep layout with the "_2" labels. A new format needs its own branch there as well as
    // its layout and suffix here.
    const bool kova = format == u"4";
    const Form::Report which = format == u"5" ? Form::Report::QuickRep2 : format == u"6" ? Form::Report::QuickRep3 : Form::Report::QuickRep;
    // The two layouts are different classes, so the form is held through their common base; the
    // first arm is converted explicitly to give both arms a common type.
    std::unique_ptr<HandInLayoutForm> owned = kova ? std::unique_ptr<HandInLayoutForm>(std::make_unique<TfrmMZSF_PrintJKDSheet_KOVA>())
                                                   : std::make_unique<Form>(which);
    HandInLayoutForm& form = *owned;
    // Must match the report chosen above: QuickRep2 has its labels under "_1" and QuickRep3 under
    // "_2", while QuickRep and the format "4" layout use the bare names.
    const QString sx = format == u"5" ? S("_1") : format == u"6" ? S("_2") : QString();
    setTitle(form, sx, "门诊收费员交款日报表");
    const QString period = HandInPeriodSincePrevious(db, sheet);
    // Kept for lowIncomePart, which prints this text as its own period.
    gHandInDateText = period;
    form.label(S("qrlbCZRQ00") + sx).setText(period);
    const db::ResultSet lines = HandInSheetLines(db, sheet, true);
    fillHeader(form, lines, sx, sheetNo, caption, S("qrlbZBSJ00") + sx);
    form.setRows(rowsOf(lines));
    // Format "4" sets the pattern on the detail band's amount fields in general, format "2" on
    // DZQBJE alone; formats "5" and "6" keep the patterns of the layout.
    if (kova) {
        form.formatFields(S("#,##0.00"));
    } else if (format == u"2") {
        form.formatFields(S("#,##0.00"), {S("DZQBJE")});
    }
    // Formats "5" and "6" are previewed even on the direct path. The voided listing follows what
    // really happens, not what was asked for: a printed report lists all rows, a previewed one
    // those of the NonNegativeCash listing.
    const bool printed = direct && (format == u"2" || kova);
    voidedBoxes(form, HandInVoidedReceipts(db, sheet, printed ? VoidedListing::AllRows : VoidedListing::NonNegativeCash), sx);
    const HandInTotals t = HandInSheetTotals(db, sheet);
    const AmountMask plain = AmountMask::Plain, grouped = AmountMask::Grouped;
    if (format == u"2") {
        // The amounts in words do not go through figure, so they are written even when the sheet
        // has no lines and the figures are blank. The bank card text covers card plus refunded
        // card, while qrlbYHK0 shows the card amount alone.
        form.fill({{S("qrlbDZQB"), figure(t, t.wallet, plain)},      {S("qrlbHJJE"), figure(t, t.received, plain)},
                   {S("qrlbXJJE"), figure(t, t.cash, plain)},        {S("qrlbZZJE"), figure(t, t.transfer, plain)},
                   {S("qrlbYHK0"), figure(t, t.card, plain)},        {S("qrlbJZJE"), figure(t, t.account, plain)},
                   {S("qrlbGFJE"), figure(t, t.other, plain)},       {S("qrlbHSYHKJE"), figure(t, t.refundCard, plain)},
                   {S("qrlbHSJE"), figure(t, t.refundCash, plain)},  {S("qrlbJKJE00"), figure(t, t.dueCash, plain)},
                   {S("qrlbHSZS"), t.any ? QString::number(t.refundCount) : QString()},
                   {S("qrlbXJJE00"), AmountInWords(t.dueCash, grouped)},
                   {S("qrlbYHKJE00"), AmountInWords(t.card + t.refundCard, grouped)},
                   {S("qrlbZZJE00"), AmountInWords(t.transfer, grouped)}});
        blankZeros(form, {S("qrlbHJJE"), S("qrlbXJJE"), S("qrlbZZJE"), S("qrlbYHK0"), S("qrlbHSJE"), S("qrlbJKJE00"), S("qrlbDZQB")});
    } else if (kova) {
        // Sums over no lines count as zero here.
        form.fill({{S("qrlbDZQB"), AmountText(t.wallet, grouped)},      {S("qrlbHJJE"), AmountText(t.received, grouped)},
                   {S("qrlbXJJE"), AmountText(t.cash, grouped)},        {S("qrlbYHK0"), AmountText(t.card, grouped)},
                   {S("qrlbJZJE"), AmountText(t.account, grouped)},     {S("qrlbHSYHKJE"), AmountText(t.refundCard, grouped)},
                   {S("qrlbHSJE"), AmountText(t.refundCash, grouped)},  {S("qrlbJKJE00"), AmountText(t.dueCash, grouped)},
                   {S("qrlbHSZS"), QString::number(t.refundCount)},
                   {S("qrlbXJJE00"), AmountInWords(t.dueCash, grouped)},
                   {S("qrlbYHKJE00"), AmountInWords(t.card + t.refundCard, grouped)}});
    } else if (format == u"5") {
        // The received total here is receivedAlt, unlike the other formats, which show received;
        // the two fields are not interchangeable.
        form.fill({{S("qrlbHJJE_1"), figure(t, t.receivedAlt, plain)}, {S("qrlbXJJE_1"), figure(t, t.cash, plain)},
                   {S("qrlbJZJE_1"), figure(t, t.account, plain)},     {S("qrlbHSJE_1"), figure(t, t.refundCash, plain)},
                   {S("ybzf00"), figure(t, t.insurance, plain)},       {S("qrlbJKJE00_1"), figure(t, t.dueCash, plain)},
                   {S("qrlbHSZS_1"), t.any ? QString::number(t.refundCount) : QString()},
                   {S("qrlbXJJE00_1"), AmountInWords(t.dueCash, grouped)}});
        blankZeros(form, {S("qrlbHJJE_1"), S("qrlbXJJE_1"), S("qrlbHSJE_1"), S("qrlbJKJE00_1")});
    } else {
        // Both texts are shown twice in this report, among the receipts and again among the
        // closing figures, so they are made once.
        const QString transfer = figure(t, t.transfer, plain), other = figure(t, t.other, plain);
        // The two sums YJZJ00_2 and YJYKH0_2 are computed here and bypass figure, so they show a
        // value even for a sheet without lines, where their neighbours are blank.
        form.fill({{S("qrlbHJJE_2"), figure(t, t.received, plain)},
                   {S("qrlbXJJE_2"), figure(t, t.cash, plain)},
                   {S("qrlbZZJE_2"), transfer},
                   {S("qrlbYHK0_2"), figure(t, t.card, plain)},
                   {S("qrlbJZJE_2"), figure(t, t.receivedAccount, plain)},
                   {S("qrlbGFJE_2"), other},
                   {S("qrlbHSZS_2"), t.any ? QString::number(t.refundCount) : QString()},
                   {S("HSHJJE_2"), figure(t, t.refundSubtotal, plain)},
                   {S("qrlbHSJE_2"), figure(t, t.refundCash, plain)},
                   {S("qrlbHSYHKJE_2"), figure(t, t.refundCard, plain)},
                   {S("HSJZ00_2"), figure(t, t.refundAccount, plain)},
                   {S("YJZJ00_2"), (t.received + t.refundSubtotal).plainText()},
                   {S("qrlbJKJE00_2"), figure(t, t.dueCash, plain)},
                   {S("ZZZJE0_2"), transfer},
                   {S("YJYKH0_2"), (t.card + t.refundCard).plainText()},
                   {S("JZZJE0_2"), figure(t, t.receivedAccount, plain)},
                   {S("QTJE00_2"), other},
                   {S("qrlbXJJE00_2"), AmountInWords(t.dueCash, grouped)},
                   {S("qrlbYHKJE00_2"), AmountInWords(t.card + t.refundCard, grouped)},
                   {S("qrlbZZJE00_2"), AmountInWords(t.transfer, grouped)}});
        // Refunded card is blanked at zero here, which format "2" does not do.
        blankZeros(form, {S("qrlbHJJE_2"), S("qrlbXJJE_2"), S("qrlbZZJE_2"), S("qrlbYHK0_2"), S("qrlbHSJE_2"), S("qrlbJKJE00_2"),
                          S("qrlbHSYHKJE_2")});
    }
    // Comes after the figures but before the output below: whatever is set on the form later than
    // that would not be on the paper.
    categoryNote(form, db, sheet, sx);
    if (!kova)
        form.label(S("qrlabfpqzh") + sx).setText(HandInInvoiceRange(db, sheet));
    form.overprint = runDirect;
    if (printed)
        printForm(form);
    else
        form.preview();
    // Format "6" goes on to open the account detail, and the city cost list when its parameter is
    // "Y"; both follow on the direct path too.
    if (format != u"6")
        return;
    // The form was given a copy of the lines, so they can still be read here for the cashier's
    // name.
    const QString cashierName = lines.empty() ? QString() : lines.first().str(u"SFYXM0").trimmed();
    PrintPublicInsuranceChargeDetail(sheetNo, HandInCashierNo(db, sheet), cashierName);
    if (session::chargeParameters.slips.sfdygedzbb.trimmed() == u"Y")
        PrintCityPublicMedicalCostList(sheetNo);
}

// One path of the daily report by the sheet format. The direct path has no layout of formats
// "1" and "3": they are previewed instead of printing nothing.
void dailyReport(const QString& sheetNo, const QString& caption, bool direct)
{
    // Formats "7" and "3" leave before the sheet number is parsed, as they pass it on as text. For
    // the rest a bad number throws before any form is created.
    const QString format = session::chargeParameters.slips.handInSlipFormat.trimmed();
    if (format == u"7") {
        PrintCashierDailyReportFr3(sheetNo, caption);
        return;
    }
    if (format == u"3") {
        // The accounting format: the cash-income audit of the slip's period and cashier instead of a printout.
        if (widgets::mainWindowHost())
            widgets::openWindow(S("TfrmZYSF_XJSRRBB_KJPZ00"), widgets::OpenHow::Child, {S("ShowHandInSlip:") + sheetNo.trimmed()},
                              *widgets::mainWindowHost(), S("收费员现金收入审核表"));
        return;
    }
    db::Connection& db = hisDb();
    const qint64 sheet = sheetOf(sheetNo);
    if (format == u"0")
        direct ? format0Direct(db, sheet, sheetNo, caption) : format0Preview(db, sheet, sheetNo, caption);
    else if (format == u"1")
        format1(db, sheet, sheetNo, caption);
    else if (format == u"2" || format == u"4" || format == u"5" || format == u"6")
        receiptKindFormat(db, sheet, sheetNo, caption, format, direct);
}

// One part of the low-income report over a scratch batch: nothing when the batch has no lines.
report::Document lowIncomePart(Form& form, db::Connection& db, qint64 sheet, const QString& category, qint64 batch)
{
    // The form is a QuickRep layout, the one of format "2". The labels cleared next would
    // otherwise show the layout's own text, and the sheet number and serial stay empty because a
    // batch has neither to show.
    form.label(S("qrlbRBB_NAME")).setText(session::gHospitalShortName + S("门诊收费员交款日报表(") + category + S(")"));
    for (const char* cleared : {"qrlbPJH000", "qrlbJKDNO0", "qrlbHJJE", "qrlbXJJE", "qrlbZZJE", "qrlbYHK0", "qrlbJKJE00", "qrlbHSZS",
                                "qrlbHSJE", "qrlbZFGHD0", "qrlbZFFPD0"})
        form.label(S(cleared)).setText({});
    form.label(S("qrlbCZRQ00")).setText(gHandInDateText);
    db::ResultSet lines = LowIncomeBatchLines(db, batch);
    // The empty document tells the caller that there is nothing to preview for this category.
    if (lines.empty())
        return {};
    form.setRows(rowsOf(lines));
    form.formatFields(S("#,##0.00"));
    const QDateTime now = his::clock().now();
    // The time shown is that of printing, taken once so that date and time cannot fall on
    // different sides of midnight; the daily report shows the stored tabulation time instead.
    form.label(S("qrlbZBSJ00")).setText(common::YmdToChineseDate(now.date().toString(S("yyyyMMdd"))) + S(" ")
                                        + now.time().toString(S("hh:mm:ss")));
    form.label(S("qrlbSFY000")).setText(session::gOperatorName);
    form.label(S("qrlbCZY000")).setText(session::gOperatorName);
    // Read by the real sheet and not by the batch, so both categories list the same voided
    // receipts.
    voidedBoxes(form, HandInVoidedReceipts(db, sheet, VoidedListing::AsTaken), {});
    // The batch has at least one line by now, so the amounts are written without the blank case of
    // figure; zeros are removed afterwards.
    const HandInTotals t = LowIncomeBatchTotals(db, batch);
    const AmountMask g = AmountMask::Grouped;
    form.fill({{S("qrlbHJJE"), AmountText(t.received, g)},   {S("qrlbXJJE"), AmountText(t.cash, g)},
               {S("qrlbZZJE"), AmountText(t.transfer, g)},   {S("qrlbYHK0"), AmountText(t.card, g)},
               {S("qrlbJZJE"), AmountText(t.account, g)},    {S("qrlbGFJE"), AmountText(t.other, g)},
               {S("qrlbHSJE"), AmountText(t.refundCash, g)}, {S("qrlbJKJE00"), AmountText(t.dueCash, g)},
               {S("qrlbHSZS"), QString::number(t.refundCount)}, {S("qrlbXJJE00"), AmountInWords(t.dueCash, g)}});
    blankZeros(form, {S("qrlbHJJE"), S("qrlbXJJE"), S("qrlbZZJE"), S("qrlbYHK0"), S("qrlbJZJE"), S("qrlbGFJE"), S("qrlbHSJE"),
                      S("qrlbJKJE00")});
    // The pages are built here, while the batch rows exist. A preview at this point would hold the
    // caller's save open for as long as the operator looks at it.
    return form.prepare();
}

} // namespace

void PrintCashierDailyReport(const QString& sheetNo, const QString& caption)
{
    // The operator's setting decides between preview and direct printing; the voided-invoice list
    // follows the same setting.
    if (printing::previewsFirst(session::chargeParameters.operatorPrinting.printDailyListDirect))
        PreviewCashierDailyReport(sheetNo, caption);
    else
        PrintCashierDailyReportDirect(sheetNo, caption);
}

void PreviewCashierDailyReport(const QString& sheetNo, const QString& caption) { dailyReport(sheetNo, caption, false); }

void PrintCashierDailyReportDirect(const QString& sheetNo, const QString& caption)
{
    const QString format = session::chargeParameters.slips.handInSlipFormat.trimmed();
    // Formats "1" and "3" are passed on as not direct. Formats "5", "6" and "7" do come through as
    // direct, yet still end in a preview further down.
    dailyReport(sheetNo, caption, !(format == u"1" || format == u"3"));
}

// Overload for callers that have the sheet number as text; it throws on text that is no number.
QString GetHandInPeriodText(const QString& sheetNo) { return GetHandInPeriodText(hisDb(), sheetOf(sheetNo)); }

void PrintVoidedInvoiceList(const QString& preparer, const QString& sheetNo)
{
    db::Connection& db = hisDb();
    const qint64 sheet = sheetOf(sheetNo);
    // QuickRep1 of the shared form holds this list, and its labels carry no suffix.
    Form form(Form::Report::QuickRep1);
    form.label(S("fpqd00")).setText(session::gHospitalShortName + S("作废发票清单(门诊)"));
    form.label(S("jkrq00")).setText(VoidedListPeriod(db, sheet));
    form.setRows(rowsOf(VoidedInvoiceRows(db, sheet)));
    // A blank preparer is replaced by the operator who is logged in.
    form.label(S("zbr000")).setText(preparer.trimmed().isEmpty() ? session::gOperatorName : preparer);
    form.label(S("dyrq01")).setText(S("打印日期:") + his::clock().now().toString(S("yyyy-MM-dd hh:mm:ss")));
    if (printing::previewsFirst(session::chargeParameters.operatorPrinting.printDailyListDirect))
        form.preview();
    else
        printForm(form);
}

void PrintLowIncomeHandInReport(qint64 sheetNo)
{
    // The question is asked only when the parameter is on, and its default answer is No.
    if (!session::chargeParameters.slips.printSpecialHandInSlip
        || !operatorAsk().yes(S("缴款报表打印"), S("是否打印低保缴款报表?"), Answer::No))
        return;
    db::Connection& db = hisDb();
    const std::pair<const char*, const char*> parts[] = {{"0", "低保病人"}, {"1", "非低保病人"}};
    for (const auto& [code, category] : parts) {
        // Each category starts with a new form, so no label or row of the first part can remain in
        // the second.
        Form form(Form::Report::QuickRep);
        // Declared outside the save's block so that the finished pages outlive the rollback and
        // are shown once the save has ended.
        report::Document document;
        {
            // The batch is scratch: its rows are read inside the save and rolled back with it.
            db::SaveScope save(db);
            db::StoredProc p(db, S("SP_SF_SFYJK0_RBB001"));
            p.set(S("AD_JKDH00"), sheetNo);
            p.set(S("AS_SFDB00"), S(code));
            p.execProc();
            // The procedure reports failure through its message text. That ends the whole report:
            // the other category is not tried, though a first part already previewed has been
            // shown.
            if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
                save.rollback();
                widgets::ShowMessageForm(S("低保缴款报表打印失败"), p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG")));
                return;
            }
            // AD_JKDH00 works both ways: it goes in as the sheet number and comes back as the
            // number of the scratch batch, so it must be read after the call.
            const qint64 batch = p.integer(S("AD_JKDH00"));
            // Catching here lets the rollback below run and the next category still have its turn.
            try {
                document = lowIncomePart(form, db, sheetNo, S(category), batch);
            } catch (const std::exception&) {
                document = {};   // a part that cannot be built is left out
            }
            save.rollback();
        }
        if (!document.pages.empty())
            form.previewDocument(document);
    }
}

void PrintPublicInsuranceChargeDetail(const QString& sheetNo, const QString& cashierNo, const QString& cashierName)
{
    db::Connection& db = hisDb();
    const qint64 sheet = sheetOf(sheetNo);
    TfrmMZSF_JZGYYBMX_Preview form;
    // The code selects the account kind: "0" fills the first box and "1" the second. The layout
    // takes two ready texts, so no rows are set.
    form.label(S("GYJZ00")).setText(AccountDetailText(db, sheet, cashierNo, S("0")));
    form.label(S("YBJZ00")).setText(AccountDetailText(db, sheet, cashierNo, S("1")));
    form.label(S("QRLabel1")).setText(S("收费员:") + cashierName.trimmed());
    form.preview();
}

void PrintCityPublicMedicalCostList(const QString& sheetNo)
{
    const qint64 sheet = sheetOf(sheetNo);
    TFrmMzsf_GZMZJKYLFY form;
    form.setPage(session::chargeParameters.operatorPrinting.userPageWidth.trimmed().toDouble(), session::chargeParameters.operatorPrinting.userPageHeight.trimmed().toDouble(),
                 session::chargeParameters.slips.dailyListTopLeft1, session::chargeParameters.slips.dailyListTopLeft2, session::chargeParameters.slips.dailyListBottomRight2,
                 session::chargeParameters.slips.dailyListBottomRight1, session::chargeParameters.operatorPrinting.userPageOrientation.trimmed() == u"0");
    form.setRows(rowsOf(CityPublicMedicalRows(hisDb(), sheet)));
    form.label(S("QRLabel1")).setText(S("市公医病人医疗费用"));
    form.preview();
}

void InstallHandInTemplate(const QString& folder)
{
    // Has to come before the copy, whose source path lies in this resource.
    initHandInTemplates();
    const QString target = QDir(folder).filePath(S(HandInTemplateFile));
    // A template already in the folder is left alone, so changes made to it on the workstation
    // survive. Files copied out of a Qt resource are read-only, which is why the owner is given
    // write permission afterwards.
    if (!QFileInfo::exists(target) && QFile::copy(S(":/slips/templates/handin_daily.fr3"), target))
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

void PrintCashierDailyReportFr3(const QString& sheetNo, const QString& caption)
{
    const QString path = workstation::folder() + S("/") + S(HandInTemplateFile);
    // Checked before the sheet number is parsed and the database is asked, so a workstation
    // without the template gets a message and no exception.
    if (!QFileInfo::exists(path)) {
        operatorAsk().message(QString(), S("门诊收费员缴款日报表 打印模板不存在，请和管理员联系！"), Icon::Information);
        return;
    }
    db::Connection& db = hisDb();
    const qint64 sheet = sheetOf(sheetNo);
    report::Template t = report::Template::load(path);
    const auto [start, end] = HandInPaymentBounds(db, sheet);
    const db::ResultSet lines = HandInSheetLines(db, sheet, true);
    const Fr3DailyFigures f = Fr3DailyFiguresOf(lines);
    // Texts for single objects of the template. These four are required and a missing one throws,
    // whereas the line and sum objects further down may be absent.
    const std::pair<const char*, QString> memos[] = {
        {"M_title", session::gHospitalShortName + S("门诊收费员缴款日报表")},
        {"M_tjsj", S("收款时间: ") + start + S(" 至 ") + end + S("      ") + caption},
        {"Memo_dxje", S("实缴现金: ") + AmountInWords(f.paidCash, AmountMask::Plain)},
        {"Memo_pjqshm", S("备注: ") + f.notes[0] + S(" ") + f.notes[1] + S(" ") + f.notes[2]}};
    for (const auto& [memo, text] : memos) {
        report::TemplateObject* o = t.find(S(memo));
        if (!o)
            throw report::ReportError(S(HandInTemplateFile) + S(" 打印模板缺少 ") + S(memo));
        o->text = text;
    }
    // The data set "jkxx": slot objects jkxx_<COLUMN>_<n> take line n of a page, jkxx_SUM_<COLUMN>
    // the sum of every line; lines beyond the slotCount continue on further pages.
    const char* const columns[] = {"PJMC00", "PJZZS0", "XJJE00", "QTJE00", "YJZHJ0"};
    // Gives the printed text of a column for one line. QTJE00 is computed from four amounts:
    // 10.00, 5.00, 0 and 2.50 give "17.50". PJZZS0 is a whole number; any column not named here is
    // read as money under its own name.
    const auto value = [](const db::Row& r, const QString& column) {
        if (column == u"PJMC00")
            return r.str(u"PJMC00");
        if (column == u"PJZZS0")
            return QString::number(r.integer(u"PJZZS0"));
        if (column == u"QTJE00")
            return (r.money(u"ZZJE00") + r.money(u"YHKJE0") + r.money(u"SKJZJE") + r.money(u"GFJE00")).toString(2);
        return r.money(column).toString(2);
    };
    // The template decides how many lines fit on a page. Slots are counted from 1 until a number
    // is missing, so objects numbered 1, 2 and 4 make two slots.
    int slotCount = 0;
    while (t.find(S("jkxx_PJMC00_%1").arg(slotCount + 1)))
        ++slotCount;
    for (const char* column : columns) {
        // Sums run over all lines of the sheet, so they are set once before paging and repeat on
        // each page. The name column has no sum.
        report::TemplateObject* o = t.find(S("jkxx_SUM_") + S(column));
        if (!o || column == QLatin1String("PJMC00"))
            continue;
        Money sum;
        // Adds the texts as printed, so the total agrees with the lines the reader can see; a text
        // that does not parse counts as zero.
        for (const db::Row& r : lines)
            sum += Money::parse(value(r, S(column))).value_or(Money());
        o->text = column == QLatin1String("PJZZS0") ? sum.plainText() : sum.toString(2);
    }
    report::Document document;
    document.title = S("门诊收费员缴款日报表");
    // With 8 slots and 20 lines the pages start at 0, 8 and 16. A sheet without lines still gives
    // one page with empty slots, and a template without slots gives one page as well; the step of
    // at least 1 keeps the loop from standing still.
    for (int first = 0; first == 0 || (slotCount > 0 && first < lines.size()); first += std::max(slotCount, 1)) {
        for (int k = 0; k < slotCount; ++k)
            for (const char* column : columns)
                if (report::TemplateObject* o = t.find(S("jkxx_") + S(column) + S("_%1").arg(k + 1)))
                    o->text = first + k < lines.size() ? value(lines[first + k], S(column)) : QString();
        // Built before the next round overwrites the slot texts of the same template.
        document.pages.push_back(t.build());
        if (slotCount == 0)
            break;
    }
    // This format ends in a preview whichever path called it; the printer is chosen beforehand and
    // passed along with the job.
    report::PrintJob job;
    job.printerName = printing::jobPrinter({});
    report::showPreview(document, job);
}

} // namespace his::slips
