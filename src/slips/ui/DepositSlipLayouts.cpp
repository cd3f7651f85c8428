/*
 * Builds the page layouts for deposit receipts, refund slips, balance prints and a bank refund
 * notice, with positions in millimetres on a single Title band. A constructor sizes that band
 * through page and places named labels that start without text, adding captions and ruled lines
 * when the form is a preview. Afterwards fill writes values into the labels by name, and
 * adjustPage can override paper and margins. QuickRepPreview copies the serial and the overprint
 * callback out of the form, so both have to be set before the preview is opened. Label names are
 * the contract between the layouts and the maps passed to fill.
 */
#include "slips/ui/DepositSlipLayouts.h"
#include "platform/core/Text.h"

#include <iterator>

namespace his::slips {

namespace {


using report::Band;

report::TextFont depositFont(double pt, bool bold = false)
{
    report::TextFont f;
    f.pointSize = pt;
    f.bold = bold;
    return f;
}

// Names are read as Latin-1, so they must stay plain ASCII. Left and top are measured inside the
// margins, not from the paper edge.
struct Spot {
    const char* name;
    double left, top;
};

// The data labels on the pre-printed paper, millimetres from the band's top-left corner.
const Spot ReceiptPrint[] = {{"qrlbPJH000", 113.8, 0.8},  {"qrlbCZRQ00", 23.3, 6.9},  {"qrlbXH0000", 99.5, 6.9},
                             {"qrlbBRXM00", 25.4, 15.6},  {"qrlbMZH000", 100.5, 15.6}, {"qrlbJKJE00", 25.4, 25.7},
                             {"qrlbJKXS00", 100.5, 25.7}, {"qrlbYQTS00", 25.1, 33.3},  {"qrlbJKDW00", 25.4, 36.0},
                             {"qrlbZHYE00", 103.7, 36.8}, {"qrlbKHYH00", 25.4, 46.3},  {"qrlbZH0000", 100.5, 46.3},
                             {"qrlbSFY000", 105.8, 59.3}};
// Kept apart from the receipt table because the paper differs: only this one has qrlbSFZH00 and
// QRlbICKYE0, and only the receipt has qrlbJKXS00, qrlbYQTS00 and qrlbZHYE00.
const Spot RefundPrint[] = {{"qrlbPJH000", 116.4, 0.5},  {"qrlbCZRQ00", 23.3, 7.4},  {"qrlbXH0000", 99.5, 7.4},
                            {"qrlbBRXM00", 25.4, 16.4},  {"qrlbMZH000", 100.3, 16.4}, {"qrlbJKJE00", 29.1, 26.2},
                            {"qrlbJKDW00", 25.4, 36.8},  {"qrlbSFZH00", 100.3, 36.8}, {"qrlbKHYH00", 25.4, 46.8},
                            {"qrlbZH0000", 100.3, 46.8}, {"QRlbICKYE0", 39.2, 67.5},  {"qrlbSFY000", 96.3, 69.3}};

// The blank-paper slip: a ruled table of six rows under the title, captions left and right.
constexpr double TableTop = 12, RowHeight = 9.5, TableLeft = 0, TableWidth = 145.4, MidColumn = 75;

// An empty string marks a missing right caption or label. The drawing loop tests the first
// character, so these fields must be "" and not a null pointer.
struct Row {
    const char* leftCaption;
    const char* leftLabel;
    const char* rightCaption;
    const char* rightLabel;
};
// Five entries for a table of six rows: the sixth row holds the notes. The drawing loop has the
// count of five fixed, so this table and RefundRows must keep the same length.
const Row ReceiptRows[] = {{"日    期", "qrlbCZRQ00", "", "qrlbXH0000"},       {"姓    名", "qrlbBRXM00", "门 诊 号", "qrlbMZH000"},
                           {"预交金额(大小写):", "qrlbJKJE00", "交款形式", "qrlbJKXS00"}, {"交款单位", "qrlbJKDW00", "", "qrlbZHYE00"},
                           {"开户银行", "qrlbKHYH00", "账    号", "qrlbZH0000"}};
// The third row has a right caption but no label, which leaves the space beside it blank for the
// patient's signature.
const Row RefundRows[] = {{"日    期", "qrlbCZRQ00", "", "qrlbXH0000"},     {"姓    名", "qrlbBRXM00", "门 诊 号", "qrlbMZH000"},
                          {"退款金额(大写)", "qrlbJKJE00", "患者签名", ""}, {"退款单位", "qrlbJKDW00", "身份证号", "qrlbSFZH00"},
                          {"开户银行", "qrlbKHYH00", "账    号", "qrlbZH0000"}};

} // namespace

DepositSlipForm::DepositSlipForm(bool refund, bool preview, DepositSlipVariant variant) : DepositLayoutForm(refund)
{
    // The width of 165.4 less the two 10 mm margins gives 145.4, which is TableWidth; change them
    // together or the ruled table no longer spans the band.
    Band& band = page({165.4, refund ? (preview ? 110.3 : 100.0) : (preview ? 106.1 : 98.7)});
    // Places a named label with no text. Its value arrives later through fill, so a name that is
    // missing from the map stays blank on the slip.
    const auto data = [&](const char* name, double left, double top, double width = 0) {
        band.addLabel(QString::fromLatin1(name), QRectF(left, top, width, 0), {}, depositFont(10));
    };
    const bool eleven = variant == DepositSlipVariant::Eleven;
    if (!preview) {
        // The pointer no longer carries the array's length, so the count is taken from the same
        // array by the same condition. Both choices must stay in step or the loop would run past
        // the shorter table.
        const Spot* spots = refund ? RefundPrint : ReceiptPrint;
        const size_t count = refund ? std::size(RefundPrint) : std::size(ReceiptPrint);
        for (size_t k = 0; k < count; ++k) {
            const Spot* s = &spots[k];
            double left = s->left, top = s->top;
            const QString name = QString::fromLatin1(s->name);
            // On a Notice receipt these two values share one line at 38.1 instead of 36.0 and
            // 36.8. A refund ignores the Notice variant.
            if (!refund && variant == DepositSlipVariant::Notice && (name == u"qrlbJKDW00" || name == u"qrlbZHYE00"))
                top = 38.1;
            // Skipping leaves no label of that name on the band, so fill passes over its value
            // without effect.
            if (!refund && variant == DepositSlipVariant::Notice && (name == u"qrlbPJH000" || name == u"qrlbXH0000"))
                continue;   // not printed over the notice paper
            // The Eleven variant shifts single labels from their table positions: here qrlbSFY000
            // goes down from 59.3 to 67.7, and the two right-hand values below go from 100.5 to
            // 108.4. On a refund only qrlbSFY000 moves, from 69.3 to 71.4.
            if (!refund && eleven && name == u"qrlbSFY000")
                top = 67.7;
            if (!refund && eleven && (name == u"qrlbJKXS00" || name == u"qrlbMZH000"))
                left += 7.9;
            if (refund && eleven && name == u"qrlbSFY000")
                top = 71.4;
            data(s->name, left, top);
        }
        // A print form ends here; everything below draws what the pre-printed paper already
        // carries.
        return;
    }
    // The blank-paper slip with its title, ruled table, notes and signatures.
    if (refund)
        band.addLabel(S("qrlb_PZMC00"), QRectF(0, 0, TableWidth, 7), S("门诊预交金退款凭条"), depositFont(14, true), Qt::AlignHCenter | Qt::AlignTop);
    else
        band.addLabel({}, QRectF(0, 0, TableWidth, 7), S("门诊预交金收款凭条"), depositFont(14, true), Qt::AlignHCenter | Qt::AlignTop);
    // Sits between the title and the table, whose first line is at 12 mm.
    data("qrlbPJH000", 113.8, 7.5);
    const Row* rows = refund ? RefundRows : ReceiptRows;
    // Six rows need seven lines, hence the inclusive bound: they run from 12 mm to 12 + 6 * 9.5 =
    // 69 mm. The two vertical lines that follow close the sides over the same height.
    for (int i = 0; i <= 6; ++i)
        band.addLine(QPointF(TableLeft, TableTop + i * RowHeight), QPointF(TableLeft + TableWidth, TableTop + i * RowHeight));
    band.addLine(QPointF(TableLeft, TableTop), QPointF(TableLeft, TableTop + 6 * RowHeight));
    band.addLine(QPointF(TableLeft + TableWidth, TableTop), QPointF(TableLeft + TableWidth, TableTop + 6 * RowHeight));
    for (int i = 0; i < 5; ++i) {
        // The text starts 2.5 mm below the row's upper line; row 3, for example, has its line at
        // 40.5 and its text at 43.
        const double top = TableTop + i * RowHeight + 2.5;
        band.addLabel({}, QRectF(2, top, 0, 0), S(rows[i].leftCaption), depositFont(10));
        if (*rows[i].rightCaption)
            band.addLabel({}, QRectF(MidColumn, top, 0, 0), S(rows[i].rightCaption), depositFont(10));
        // The amount row has the longest left caption, so its value starts at 32 mm instead of 22.
        data(rows[i].leftLabel, i == 2 ? 32 : 22, top);
        // With a caption in front the value starts at 95 mm; without one it moves up to 78, near
        // the middle of the table, as qrlbXH0000 does.
        if (*rows[i].rightLabel)
            data(rows[i].rightLabel, *rows[i].rightCaption ? MidColumn + 20 : MidColumn + 3, top);
    }
    // The notes fill the sixth row, which begins at 59.5 mm: the first line is at 60.5 and the
    // second at 64.7, both above the bottom line at 69.
    const double notes = TableTop + 5 * RowHeight + 1;
    band.addLabel({}, QRectF(2, notes + 1.5, 0, 0), S("备注"), depositFont(10));
    band.addLabel({}, QRectF(14, notes, 0, 0),
                  refund ? S("1)、退款凭条金额请当面核对,离柜概不负责") : S("1)、交款凭条金额请当面核对,离柜概不负责"), depositFont(9));
    band.addLabel({}, QRectF(14, notes + 4.2, 0, 0),
                  refund ? S("2)、退款人经出示门诊病历或其他有效证件签字后办理退款") : S("2)、本凭条只做为预收凭据,不作为医药费凭据"),
                  depositFont(9));
    // Signatures go 3 mm under the table, at 72 mm. A refund of the Eleven variant puts them at
    // 79.9.
    const double signatures = TableTop + 6 * RowHeight + 3 + (refund && eleven ? 7.9 : 0);
    if (refund) {
        // Unlike the receipt's sign-off captions, this one has a name, so a fill map can replace
        // its text.
        band.addLabel(S("QRLabel12"), QRectF(2, signatures, 0, 0), S("病人签名"), depositFont(10));
        if (variant == DepositSlipVariant::CardBalance)
            data("QRlbICKYE0", 39.2, signatures - 2);
    } else {
        band.addLabel({}, QRectF(2, signatures, 0, 0), S("审核"), depositFont(10));
        band.addLabel({}, QRectF(40, signatures, 0, 0), S("出纳"), depositFont(10));
        if (variant == DepositSlipVariant::Notice)
            band.addLabel(S("qrlbYQTS00"), QRectF(25.1, TableTop + 3 * RowHeight - 1, 0, 0),
                          S("请病友就诊后当天必须到收费窗口刷卡结算打印发票"), depositFont(9));
    }
    band.addLabel(refund ? S("QRLabel14") : QString(), QRectF(MidColumn + 20, signatures, 0, 0), S("收费员"), depositFont(10));
    data("qrlbSFY000", MidColumn + 35, !refund && eleven ? 67.7 : signatures);
    // Runs last because the labels must already exist to be found. The notice text stands at 39.5
    // mm in the same table row, so the two values drop from 43 to 47.6 to clear it; their captions
    // stay at 43.
    if (!refund && variant == DepositSlipVariant::Notice) {
        for (const char* moved : {"qrlbJKDW00", "qrlbZHYE00"})
            if (report::TextElement* e = band.find(QString::fromLatin1(moved)))
                e->rect.moveTop(47.6);
    }
}

// Margins are in the order left, top, right, bottom. The band takes the paper length less the top
// and bottom margins, so a 110 mm sheet gives a 90 mm band. A constructor that wants other margins
// has to set them, and the band height, after this call.
report::Band& DepositLayoutForm::page(const report::Paper& paper, double rightMarginMm)
{
    report::BandReport& r = report();
    r.documentName = m_refund ? S("退款打印") : S("打印");
    r.paper = paper;
    r.margins = {10, 10, rightMarginMm, 10};
    report::Band& band = r.band(report::BandKind::Title);
    band.heightMm = paper.lengthMm - 20;
    return band;
}

// Names with no label on this form are skipped, so one map can serve forms that show different
// fields. Labels the map doesn't mention keep their present text, captions included.
void DepositLayoutForm::fill(const std::map<QString, QString>& labels)
{
    Band& band = report().band(report::BandKind::Title);
    for (const auto& [name, value] : labels)
        if (report::TextElement* e = band.find(name))
            e->setText(value);
}

// Only the values present are applied, and a present zero counts as a value. The band height and
// the label positions stay as the constructor set them.
void DepositLayoutForm::adjustPage(const SlipPageAdjust& a)
{
    report::BandReport& r = report();
    if (a.top)
        r.margins.topMm = *a.top;
    if (a.left)
        r.margins.leftMm = *a.left;
    if (a.width)
        r.paper.widthMm = *a.width;
    if (a.length)
        r.paper.lengthMm = *a.length;
}

bool DepositLayoutForm::QuickRepPreview(printing::OverprintDocument& document)
{
    document.DocKind = m_refund ? S("5") : S("4");
    // The first name is the serial on the standard and two-copy slips, the second on the two-part
    // slip. A form with neither leaves DocSerial untouched. The text is read now, so fill has to
    // come first.
    for (const char* serial : {"qrlbXH0000", "qrlbPJXH_01"})
        if (const report::TextElement* e = report().band(report::BandKind::Title).find(QString::fromLatin1(serial)))
            document.DocSerial = e->text;
    document.overprint = overprint;
    return true;
}

namespace {

// The two-part slip's data labels on the pre-printed paper: left part, then right part.
const Spot TwoPartPrint[] = {{"qrlbCZRQ_01", 20.9, 11.4},  {"qrlbPJXH_01", 63.2, 16.7},  {"qrlbLSH_01", 20.9, 20.6},
                             {"qrlbBRXM_01", 20.9, 29.9},  {"qrlbJE_01", 20.9, 39.4},    {"qrlbDXJE_01", 24.3, 48.7},
                             {"qrlbYE_01", 20.9, 57.9},    {"qrlbJBR_01", 71.7, 57.9},   {"qrlbCZRQ_02", 123.6, 11.4},
                             {"qrlbPJXH_02", 161.9, 16.7}, {"qrlbLSH_02", 123.6, 20.6},  {"qrlbBRXM_02", 123.6, 29.9},
                             {"qrlbJE_02", 123.6, 39.4},   {"qrlbDXJE_02", 132.0, 48.7}, {"qrlbYE_02", 123.6, 57.9},
                             {"qrlbJBR_02", 163.0, 57.9}};
// The names lack their suffix; the part being drawn adds _01 or _02 to find the matching label.
const char* const TwoPartCaptions[][2] = {{"日  期", "qrlbCZRQ"}, {"流水号", "qrlbLSH"}, {"姓  名", "qrlbBRXM"},
                                          {"金  额", "qrlbJE"},   {"人民币(大写)", "qrlbDXJE"}, {"余  额", "qrlbYE"}};

} // namespace

DepositTwoPartForm::DepositTwoPartForm(bool refund, bool preview) : DepositLayoutForm(refund)
{
    Band& band = page(preview ? report::Paper{210.1, 99.7} : report::Paper{209.8, 89.2}, preview ? 10.0 : 8.0);
    // Both modes take the same positions, so the preview shows its values where the print form
    // puts them within the margins.
    for (const Spot& s : TwoPartPrint)
        band.addLabel(QString::fromLatin1(s.name), QRectF(s.left, s.top, 0, 0), {}, depositFont(10));
    if (!preview)
        return;
    // Each part under its title, with its captions before the values and its sign-off.
    const double partLeft[2] = {0, 102.7};
    for (int part = 0; part < 2; ++part) {
        const double x = partLeft[part];
        // The receipt title is written for either kind; being named, it can be replaced through
        // fill.
        band.addLabel(part == 0 ? S("QRLabel17") : S("QRLabel18"), QRectF(x, 2, 90, 0), S("门诊预交金收款凭条"), depositFont(12, true),
                      Qt::AlignHCenter | Qt::AlignTop);
        band.addLabel({}, QRectF(x + 45, 16.7, 0, 0), S("No:"), depositFont(10));
        for (const auto& c : TwoPartCaptions) {
            const QString name = QString::fromLatin1(c[1]) + (part == 0 ? S("_01") : S("_02"));
            // The caption takes its height from the value's label, so moving an entry in
            // TwoPartPrint moves both. The pointer is read before addLabel runs and isn't used
            // after the band has grown.
            if (const report::TextElement* e = band.find(name))
                band.addLabel({}, QRectF(x, e->rect.top(), 0, 0), S(c[0]), depositFont(10));
        }
        band.addLabel({}, QRectF(x + 55, 57.9, 0, 0), S("经办"), depositFont(10));
        band.addLabel({}, QRectF(x, 66, 0, 0), part == 0 ? S("此条作为审核凭据") : S("此条不作为报销凭据"), depositFont(9));
    }
}

namespace {

// The two-copy slip's data labels on the pre-printed paper: left copy, then right copy.
const Spot TwoCopyPrint[] = {{"qrlbCZRQ00", 25.7, 8.5},    {"qrlbXH0000", 65.1, 8.2},    {"qrlbSFY000", 76.5, 15.9},
                             {"qrlbMZH000", 17.7, 25.4},   {"qrlbBRXM00", 68.3, 25.4},   {"qrlbBQMC00", 17.7, 35.2},
                             {"qrlbCWH000", 69.8, 35.2},   {"qrlbJKDXJE", 17.7, 45.5},   {"qrlbJKJE", 70.6, 46.0},
                             {"qrlbCZRQ01", 143.9, 7.4},   {"qrlbXH0001", 181.5, 7.1},   {"qrlbSFY001", 190.2, 15.9},
                             {"qrlbMZH001", 134.1, 25.4},  {"qrlbBRXM01", 184.4, 25.4},  {"qrlbBQMC01", 134.1, 35.2},
                             {"qrlbCWH001", 184.9, 35.2},  {"qrlbJKDXJE01", 134.4, 45.5}, {"qrlbJKJE01", 184.7, 45.8}};

} // namespace

DepositTwoCopyForm::DepositTwoCopyForm(bool refund, bool preview) : DepositLayoutForm(refund)
{
    Band& band = page(preview ? report::Paper{240.4, 93.0} : report::Paper{240.5, 93.7});
    for (const Spot& s : TwoCopyPrint)
        band.addLabel(QString::fromLatin1(s.name), QRectF(s.left, s.top, 0, 0), {}, depositFont(10));
    if (!preview)
        return;   // the document number lies above the band of the print form and prints nothing
    band.addLabel(S("qrlbPJH000"), QRectF(0, 64, 0, 0), {}, depositFont(7));
    // The right copy's captions are the left ones shifted by 116.4 mm, while its values come from
    // their own entries in TwoCopyPrint. The 门诊号 caption, for example, lands at 118.4, before its
    // value at 134.1.
    const double copyLeft[2] = {0, 116.4};
    for (int copy = 0; copy < 2; ++copy) {
        const double x = copyLeft[copy];
        band.addLabel(copy == 0 ? S("qrlbYYPJMC") : S("qrlbYYPJMC01"), QRectF(x, 0, 100, 0), {}, depositFont(12, true),
                      Qt::AlignHCenter | Qt::AlignTop);
        const char* const captions[][3] = {{"NO:", "55", "8.2"},      {"收费员:", "62", "15.9"},   {"门诊号:", "2", "25.4"},
                                           {"姓名:", "57", "25.4"},    {"病    区:", "2", "35.2"}, {"床号:", "57", "35.2"},
                                           {"人民币(大写):", "2", "41.5"}};
        for (const auto& c : captions)
            band.addLabel({}, QRectF(x + QByteArray(c[1]).toDouble(), QByteArray(c[2]).toDouble(), 0, 0), S(c[0]), depositFont(9));
        // This note is too long for one line, so it gets a real box of 110 by 10 mm to wrap in.
        // The box ends at 64 mm, where qrlbPJH000 begins.
        band.addLabel({}, QRectF(x, 54, 110, 10),
                      S("备注:本单据不能作为报销凭证,办理出院结算时应交 还住院处作账,遗失应补具证明,原单据声明作废。"), depositFont(8))
            .wrap = true;
    }
}

TfrmMZSF_PrintYJJZHYE::TfrmMZSF_PrintYJJZHYE(bool newFormat, double widthMm, double lengthMm, double topMm, double leftMm)
    : DepositLayoutForm(false)
{
    Band& band = page({widthMm, lengthMm});
    // Replaces the margins page has just set, so the band height is worked out again with the 5 mm
    // bottom margin: a length of 100 and a top of 8 give 87.
    report().margins = {leftMm, topMm, 10, 5};
    band.heightMm = lengthMm - topMm - 5;
    // The two formats use different label names, so the map given to fill has to use the _NEW
    // names here; the old ones would find nothing.
    if (newFormat) {
        band.addLabel(S("qrlbFPXH00_NEW"), QRectF(130.4, 4.8, 0, 0), {}, depositFont(10));
        band.addLabel(S("qrlbZHYE00_NEW"), QRectF(110.1, 72.2, 0, 0), {}, depositFont(10));
        return;
    }
    band.addLabel(S("QRFYCK00"), QRectF(1.6, 0.5, 0, 0), {}, depositFont(14));
    band.addLabel(S("QRFYCK01"), QRectF(1.6, 6.1, 0, 0), {}, depositFont(14));
    band.addLabel(S("qrlbFPXH00"), QRectF(122.8, 4.8, 0, 0), {}, depositFont(10));
    band.addLabel(S("qrlbZHYE00"), QRectF(103.7, 71.4, 0, 0), {}, depositFont(10));
}

TfrmMZSF_PrintYJJTKSheet_ZZ::TfrmMZSF_PrintYJJTKSheet_ZZ() : DepositLayoutForm(true)
{
    Band& band = page({165, 110});
    // The base form is built as a refund, so page has set the refund document name; this has to
    // follow that call to take effect.
    report().documentName = S("打印");
    band.addLabel({}, QRectF(0, 0, 145, 7), S("门诊预交金银行退款通知单"), depositFont(14, true), Qt::AlignHCenter | Qt::AlignTop);
    band.addLabel({}, QRectF(0, 12, 0, 0), S("财务科:"), depositFont(10));
    // A null label marks a line that is only a heading, here 分别退给.
    const char* const rows[][2] = {{"请凭:", "qrlbTKPT"},      {"分别退给:", nullptr},   {"姓名:", "qrlbBRXM"},
                                   {"门诊号:", "qrlbMZH"},     {"金额(大写):", "qrlbJE"}, {"单位名称:", "qrlbDWMC"},
                                   {"银行账号:", "qrlbYHZH"}};
    double top = 20;
    for (const auto& row : rows) {
        band.addLabel({}, QRectF(8, top, 0, 0), S(row[0]), depositFont(10));
        if (row[1])
            band.addLabel(QString::fromLatin1(row[1]), QRectF(32, top, 0, 0), {}, depositFont(10));
        top += 7;
    }
    // After seven rows of 7 mm from 20, top is 69, which puts the cashier at 72 and the time at
    // 79. Adding a row moves both down, within a band of 90 mm.
    band.addLabel({}, QRectF(70, top + 3, 0, 0), S("门诊收费员:"), depositFont(10));
    band.addLabel(S("qrlbSFY"), QRectF(92, top + 3, 0, 0), {}, depositFont(10));
    band.addLabel({}, QRectF(70, top + 10, 0, 0), S("时间:"), depositFont(10));
    band.addLabel(S("qrlbSFSJ"), QRectF(92, top + 10, 0, 0), {}, depositFont(10));
}

} // namespace his::slips
