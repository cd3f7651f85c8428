/*
 * Builds invoice and receipt pages as named labels, boxes and lines on a single title band, and
 * fills them from sheets prepared elsewhere. Each constructor sets the paper, the margins and the
 * labels of its form; apply() then finds labels by name and writes the texts, so the names are the
 * contract between a sheet and a form. InvoiceLayoutForm also keeps the sheet, because build()
 * cuts the item lines into pages, so apply() has to come before build(). The Xiamen and Guangzhou
 * forms have no paging of their own: after apply() their callers take the document from prepare().
 */
#include "InvoiceForms.h"
#include "platform/core/Text.h"

#include <QDateTime>

#include <algorithm>
#include <iterator>

namespace his::invoice {

using report::Band;
using report::BandKind;
using report::TextFont;

namespace {


// Every label of InvoiceLayoutForm takes its font here, so the typeface of that form changes in
// one place; xmFont() does the same for the Xiamen and Guangzhou forms.
TextFont font(double size, bool bold = false) { return TextFont{S("宋体"), size, bold}; }

// Top is part of all three, so the y of a position names the upper edge of the text however it is
// set across the width.
constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignTop;
constexpr Qt::Alignment Centre = Qt::AlignHCenter | Qt::AlignTop;

// Where a label stands: on the full (preview) form and on the overprint (print) form, millimetres
// from the margins; a negative x leaves the label off that form.
struct Place {
    // The key under which apply() looks the label up; it has to equal the key in the sheet's
    // labels, since a key without a label is passed over in silence.
    const char* name;
    double vx, vy, px, py;
    Qt::Alignment align = Left;
    double size = 9;
};

// "Old" and "New" mean newFormat false and true. OldAndNew, OldOnly and PreviewOldNew also demand
// the non-alternative form, while OldForms covers the old format in both variants; present() holds
// the exact conditions.
enum Presence { All, OldAndNew, OldOnly, NewOnly, OldForms, PreviewOldNew };

struct Spot {
    Place place;
    Presence where;
};

// One entry serves the preview and the print form, so moving a label on one of them means changing
// only its pair: vx, vy for the preview, px, py for the print. QRLabel14 stands here and not among
// the captions because both forms carry it, though the constructor gives it a text on the preview
// alone.
const Spot Values[] = {
    {{"qrlbName", 14.6, 10.1, 14.6, 10.1, Left, 10}, All},
    {{"qrlbFPH", 14.6, 14.6, 14.6, 15.1}, All},
    {{"qrlbYBDJH", 40.0, 14.6, -1, 0}, PreviewOldNew},
    {{"qrlbGHH", 79.4, 10.1, 81.8, 10.1}, All},
    {{"qrlbBD", 79.4, 14.6, 68.8, 15.1}, All},
    {{"qrlbYear", 116.2, 14.6, 115.9, 15.1}, All},
    {{"qrlbY", 137.6, 14.6, 133.1, 15.1}, All},
    {{"qrlbR", 152.4, 14.6, 143.7, 15.1}, All},
    {{"qrlbHJDXJE", 36.5, 61.1, 44.2, 59.0, Left, 11}, All},
    {{"qrlbHJJE", 129.6, 61.4, 121.4, 59.8, Left, 11}, All},
    {{"qrlbSFY", 146.8, 67.5, 127.0, 66.9}, All},
    {{"qrlbGRZH", 149.8, 26.2, 140.0, 29.4}, All},
    {{"qrlbTCZF", 149.8, 32.8, 140.0, 34.9}, All},
    {{"qrlbGRZF", 149.8, 39.4, 140.0, 40.5}, All},
    {{"qrlbXJJE", 149.2, 46.8, 139.7, 47.4}, All},
    {{"qrlbZZJE", 149.2, 54.5, 139.7, 53.4}, All},
    {{"qrlbFPXH00", 125.7, 9.5, 122.8, 7.7}, All},
    {{"qrlbYBZHYE", 28.0, 67.5, 37.0, 66.9}, All},
    {{"qrlbZHYE00", 40.7, 72.8, 40.7, 71.4}, All},
    {{"qrlbickje", 92.6, 67.5, 97.9, 66.9}, All},
    {{"qrlbFYRQ00", 117.7, 76.2, 106.4, 75.1}, All},
    {{"qrlbSBTCJJ", 61.9, 77.0, 52.1, 75.4}, All},
    {{"qrlbSBZFE0", 155.8, 77.0, 143.9, 75.4}, OldAndNew},
    {{"qrlbBJZFE0", 159.8, 80.5, 144.2, 79.0}, OldAndNew},
    {{"qrlbGWYBZ", 128.1, 72.8, 123.6, 71.7}, OldAndNew},
    {{"qrlbTSBZ00", 125.4, 0.8, 113.0, 0.8}, OldAndNew},
    {{"QRLBRFB", 0.0, 5.6, 14.8, 6.3}, OldAndNew},
    {{"QRLDYRQ", 77.0, 72.8, 77.0, 71.4}, OldAndNew},
    {{"QRFYCK00", 1.3, 0.5, 25.4, 1.1, Left, 13}, OldOnly},
    {{"QRFYCK01", 9.5, 4.8, 25.4, 5.3, Left, 13}, OldOnly},
    {{"QRLjzsj00", 1.6, 76.2, 1.6, 74.3}, OldForms},
    {{"QRLabel14", 118.0, 26.5, 118.0, 26.5}, All},
};

// Item rows: the full form fills a column of six, then the next; the overprint form alternates.
constexpr double PreviewRows[6] = {25.9, 31.5, 37.0, 42.9, 48.4, 54.0};
// Indexed by i / 2, since two neighbouring items share a row, whereas PreviewRows is indexed by i
// % 6; six entries each cover the twelve slots.
constexpr double PrintRows[6] = {27.0, 32.0, 37.0, 42.3, 47.4, 52.4};

// The full form's printed captions.
struct Caption {
    const char* name;
    double x, y;
    const char* text;
    double size = 10;
};
// Laid only on the preview forms. The text of QRLabel16 is replaced afterwards on the alternative
// new form, so this table has to be laid first.
const Caption Captions[] = {
    {"QRLabel2", 0.8, 10.1, "姓  名:"},     {"QRLabel3", 0.8, 14.6, "流水号:"},
    {"QRLabel4", 66.7, 10.1, "门诊号:"},    {"QRLabel5", 66.7, 14.6, "保险号:"},
    {"QRLabel6", 132.6, 14.6, "年"},        {"QRLabel7", 148.2, 14.6, "月"},
    {"QRLabel8", 162.7, 14.6, "日"},        {"QRLabel30", 10.3, 20.4, "项     目", 11},
    {"QRLabel31", 42.9, 20.4, "金  额", 11}, {"QRLabel32", 68.8, 20.4, "项     目", 11},
    {"QRLabel33", 101.1, 20.4, "金  额", 11}, {"QRLabel34", 134.7, 20.4, "备     注", 11},
    {"QRLabel9", 118.0, 33.1, "统 筹 基 金 支付:"}, {"QRLabel10", 118.0, 39.7, "自           付:"},
    {"QRLabel35", 117.7, 46.8, "付款方式:"}, {"QRLabel11", 139.4, 46.8, "现金:"},
    {"QRLabel12", 139.4, 54.5, "转帐:"},    {"QRLabel13", 2.9, 61.1, "合计人民币(大写):", 11},
    {"QRLabel15", 122.5, 61.1, "￥", 11},   {"QRLabel36", 1.3, 67.5, "医疗单位收费章:"},
    {"QRLabel16", 131.5, 67.5, "收费员:", 11}, {"QRLabel37", 1.6, 72.5, "(未经收费单位盖章无效)"},
};

// Tells whether a label belongs to the form described by the layout. The old alternative print
// form (alternative true, newFormat false, preview false) gets the entries marked All and OldForms
// and no others. A label that passes here can still be left off by a negative x.
bool present(Presence where, const InvoiceLayout& l)
{
    switch (where) {
    case All: return true;
    case OldAndNew: return !l.alternative;
    case OldOnly: return !l.alternative && !l.newFormat;
    case NewOnly: return l.newFormat;
    case OldForms: return !l.newFormat;
    case PreviewOldNew: return !l.alternative && l.preview;
    }
    // Reached only by a value outside the enum; such a label is left off.
    return false;
}

} // namespace

// Lays out one of eight forms from three switches: alternative, newFormat and preview. What the
// preview and print forms share comes first, then the print forms return early, and the rest draws
// what pre-printed paper already carries. Later code finds some labels without a null check, so a
// label that is dropped here must also be dropped there.
InvoiceLayoutForm::InvoiceLayoutForm(const InvoiceLayout& layout) : m_layout(layout)
{
    report::BandReport& r = report();
    r.documentName = layout.preview ? S("门诊发票") : S("自费打印");
    const bool n = layout.newFormat;
    const bool v = layout.preview;
    // Defaults that apply() may replace: the paper gives way to a sheet with a width above 0, the
    // left and top margins to the sheet's values in every case.
    r.paper = {n ? 194.0 : 179.0, n ? 106.1 : 97.1, QPageLayout::Portrait};
    r.margins = {10, 10, 0, 0};
    Band& b = r.band(BandKind::Title);
    b.heightMm = 90;

    for (const Spot& s : Values) {
        const Place& p = s.place;
        const double x = v ? p.vx : p.px;
        // Both tests have to pass. qrlbYBDJH shows the first one: its px is -1, so the print forms
        // skip it before its presence is asked.
        if (x < 0 || !present(s.where, layout))
            continue;
        // Overprinted text is bold and at least 10 points: the usual 9 becomes 10, while the 11 of
        // qrlbHJDXJE stays 11. The preview uses the table's size as it stands and no bold.
        const double size = v ? p.size : std::max(p.size, 10.0);
        b.addLabel(QLatin1String(p.name), QRectF(x, v ? p.vy : p.py, 40, 0), {}, font(size, !v), p.align);
    }
    for (int i = 0; i < 12; ++i) {
        // Full form: items 1-6 down the left column, 7-12 down the right; overprint: 1 left, 2 right, ...
        const bool left = v ? i < 6 : i % 2 == 0;
        // Slot i = 7 shows the two orders. On the preview it is in the right column at row 7 % 6 =
        // 1, y 31.5; on the print form 7 is odd, so also right, but at row 7 / 2 = 3, y 42.3.
        const double y = v ? PreviewRows[i % 6] : PrintRows[i / 2];
        const double nameX = v ? (left ? 4.2 : 62.4) : (left ? 15.1 : 61.9);
        // Slots 10 and 12 (i = 9 and 11) of the preview have their amounts at 88.9 where the rest
        // of the right column uses 84.7.
        const double moneyX = v ? (left ? 26.2 : (i == 9 || i == 11 ? 88.9 : 84.7)) : (left ? 45.0 : 92.9);
        // Numbered from 1 to 12 on every form, whether or not a slot is used; build() relies on
        // finding all twelve pairs.
        b.addLabel(S("qrlbFeeItem_") + QString::number(i + 1), QRectF(nameX, y, 21, 0), {}, font(11, !v), Left);
        b.addLabel(S("qrlbFeeMoney_") + QString::number(i + 1), QRectF(moneyX, y, v ? 9.8 : 14, 0), {}, font(11, !v),
                   Right);
    }
    // These labels depend on the format alone, so the preview and the print form of the new format
    // have them at the same place.
    if (n) {
        b.addLabel(S("qrlbKPKH"), QRectF(21.7, 0.8, 40, 0), {}, font(9), Left);
        // The audit-copy mark runs down the right margin.
        b.addLabel(S("qrlbJI"), QRectF(177.3, 26.5, 5, 0), {}, font(10, true), Left);
        b.addLabel(S("qrlbHE"), QRectF(177.3, 32.8, 5, 0), {}, font(10, true), Left);
        b.addLabel(S("qrlbLIAN"), QRectF(177.3, 39.2, 5, 0), {}, font(10, true), Left);
    }
    // The four print forms differ here: the old alternative one gets QR_FPDYXS alone, the two
    // others without the alternative switch get QRLabel1 and QR_FPDYXS, and the new alternative
    // one gets neither.
    if (!v) {
        // The old alternative print form keeps the print mark; the voided-invoice note of the print forms.
        if (layout.alternative && !n)
            b.addLabel(S("QR_FPDYXS"), QRectF(136.3, 4.0, 40, 0), {}, font(9, true), Left);
        // QRLabel1 is the heading on a preview but an empty line near the foot here. apply()
        // writes sheet.title into whichever of the two the form has.
        if (!layout.alternative)
            b.addLabel(S("QRLabel1"), QRectF(5, 80, 80, 0), {}, font(9), Left);
        if (!layout.alternative)
            b.addLabel(S("QR_FPDYXS"), QRectF(136.3, 4.0, 40, 0), {}, font(9, true), Left);
        // Nothing below may reach a print form, or it would be printed over the same text on the
        // pre-printed paper.
        return;
    }
    // The full form: title, registration line, captions and frame.
    b.addLabel(S("QRLabel1"), QRectF(51.6, 0.3, 70, 0), S("福建省医疗机构门诊收费票据"), font(14, true), Left);
    // The registration line follows the format only; the alternative form of a format shows the
    // same one.
    b.addLabel(S("QRLabel29"), QRectF(66.9, 6.1, 60, 0),
               n ? S("注册号码:闽财(2005)票字第13号") : S("注册号码 闽财(99)票字第01号"), font(9), Left);
    if (!layout.alternative)
        b.addLabel(S("QR_FPDYXS"), QRectF(144.5, 0.3, 30, 0), {}, font(9, true), Left);
    if (!n)
        b.addLabel(S("qrlbFPLB00"), QRectF(110.9, 5.6, 20, 0), {}, font(9), Left);
    for (const Caption& c : Captions)
        b.addLabel(QLatin1String(c.name), QRectF(c.x, c.y, 30, 0), S(c.text), font(c.size), Left);
    // Found without a null check because QRLabel14 is marked All and has no negative x, so every
    // form has it.
    b.find(S("QRLabel14"))->setText(S("个人医疗帐户支付:"));
    // Overwrites the caption laid by the loop above, so it has to stay after it.
    if (layout.alternative && n)
        b.find(S("QRLabel16"))->setText(S("经办:"));
    if (layout.alternative && n)
        b.addLabel(S("QRLabel17"), QRectF(50, 0.8, 15, 0), S("复核:"), font(9), Left);
    if (n) {
        // Caption of qrlbKPKH: it starts at 2.6 and is 19 wide, ending at 21.6, just before the
        // value at 21.7.
        b.addLabel(S("QRLabel25"), QRectF(2.6, 0.8, 19, 0), S("开票卡号:"), font(9), Left);
        b.addLabel(S("QRLabel27"), QRectF(140, 5.6, 30, 0), {}, font(9), Left);
    } else {
        // On the old format the same name stands for an empty line near the foot, so a text for
        // QRLabel25 lands in a different place depending on the format.
        b.addLabel(S("QRLabel25"), QRectF(5, 80, 80, 0), {}, font(9), Left);
    }
    // Only the old format has this label, hence the check. apply() may blank the caption again.
    if (report::TextElement* e = b.find(S("QRLjzsj00")))
        e->setText(S("就诊时间:"));
    // The table frame.
    b.addBox(QRectF(0.8, 19.3, 165.4, 47.4));
    // The frame runs from x 0.8 to 0.8 + 165.4 = 166.2 and from y 19.3 to 66.7. The horizontal
    // rules share those ends, so a change of the box width has to be repeated in them.
    b.addLine(QPointF(0.8, 25.4), QPointF(166.2, 25.4));
    b.addLine(QPointF(0.8, 59.5), QPointF(166.2, 59.5));
    // These dividers cut only the heading row, y 19.3 to 25.4; the item rows below stay undivided
    // apart from the line at 116.9.
    for (const double x : {36.0, 60.3, 94.7})
        b.addLine(QPointF(x, 19.3), QPointF(x, 25.4));
    b.addLine(QPointF(116.9, 19.3), QPointF(116.9, 59.8));
    b.addLine(QPointF(116.9, 45.2), QPointF(166.2, 45.2));
}

// Fills the form and keeps a copy of the sheet for build(). The order counts: general labels
// first, then the title, then the special cases, so a later step wins over a text from
// sheet.labels. Item lines are not written here.
void InvoiceLayoutForm::apply(const InvoiceSheet& sheet)
{
    m_sheet = sheet;
    report::BandReport& r = report();
    // A width of 0 or less keeps the paper chosen in the constructor.
    if (sheet.widthMm > 0)
        r.paper = {sheet.widthMm, sheet.lengthMm, QPageLayout::Portrait};
    r.margins.leftMm = sheet.leftMm;
    r.margins.topMm = sheet.topMm;
    Band& b = r.band(BandKind::Title);
    // The same sheet can name labels this form lacks, such as qrlbKPKH on the old format; those
    // entries are skipped.
    for (auto it = sheet.labels.cbegin(); it != sheet.labels.cend(); ++it)
        if (report::TextElement* e = b.find(it.key()))
            e->setText(it.value());
    // An empty title leaves the standard heading of the preview in place. The check for the label
    // is needed because the alternative print forms have no QRLabel1.
    if (!sheet.title.isEmpty())
        if (report::TextElement* e = b.find(S("QRLabel1")))
            e->setText(sheet.title);
    // Lifts the number 100 mm above the band's origin, off the page, with its text kept. The new
    // position stays with this form object, so a form is meant for one sheet.
    if (sheet.invoiceNoAbovePage)
        b.find(S("qrlbFPH"))->rect.moveTop(-100);
    // The visit-time line prints only when the rules enabled it.
    if (report::TextElement* e = b.find(S("QRLjzsj00")); e && !sheet.visitTimeShown && m_layout.preview)
        e->setText({});
}

// Makes one page for each group of item lines by refilling the same twelve slots. With 15 items
// and 12 slots a page, the first pass prints items 1 to 12, the second prints 13 to 15 and blanks
// nine slots. All other labels repeat on each page.
report::Document InvoiceLayoutForm::build()
{
    Band& b = report().band(BandKind::Title);
    // Has to be between 1 and 12: with 0 the loop would not advance, and with more than 12 it
    // would step over lines that have no slot.
    const int perPage = m_sheet.slotsPerPage;
    const int count = int(m_sheet.items.size());
    report::Document document;
    // No item is dropped: the lines beyond the slots go on further pages.
    for (int first = 0; first == 0 || first < count; first += perPage) {
        for (int k = 0; k < 12; ++k) {
            const int i = first + k;
            // All twelve slots are written on each pass, so nothing from the page before remains,
            // and slots beyond perPage stay empty even if items are left for them.
            const bool filled = k < perPage && i < count;
            b.find(S("qrlbFeeItem_") + QString::number(k + 1))->setText(filled ? m_sheet.items[size_t(i)].name : QString());
            b.find(S("qrlbFeeMoney_") + QString::number(k + 1))
                ->setText(filled ? m_sheet.items[size_t(i)].amount : QString());
        }
        // Has to run inside the loop, after the slots are filled and before the next pass
        // overwrites them.
        report::Document part = prepare();
        if (document.title.isEmpty())
            document.title = part.title;
        for (report::Page& p : part.pages)
            document.pages.push_back(std::move(p));
    }
    return document;
}

} // namespace his::invoice

namespace his::invoice {

namespace {

TextFont xmFont(double size, bool bold = false) { return TextFont{S("宋体"), size, bold}; }

// Unlike Place, one position serves both forms; only the captions differ between them.
struct XmPlace {
    const char* name;
    double x, y, w;
    const char* caption;   // printed before it on the full form (nullptr: none)
};

// The Xiamen receipt's data labels, on both forms.
const XmPlace XiamenValues[] = {
    {"qrlbZYH", 22, 18, 50, "门诊号:"},      {"qrlbFPH", 92, 18, 40, "流水号:"},
    {"qrlbBD", 152, 18, 40, "保险号:"},       {"qrlbName", 22, 24, 50, "姓  名:"},
    {"xmghf0", 92, 24, 40, nullptr},         {"qrlbYear", 140, 24, 12, nullptr},
    {"qrlbY", 158, 24, 6, nullptr},          {"qrlbR", 170, 24, 6, nullptr},
    {"qrlbFPXH00", 150, 8, 50, nullptr},
    {"qrlbGGZHZF", 160, 34, 30, "帐户支付:"}, {"qrlbTCJJZF", 160, 40, 30, "基金支付:"},
    {"qrlbGRXJZF", 160, 46, 30, "个人支付:"}, {"qrlbxjhj", 160, 58, 30, "现金合计:"},
    {"qrlbylzfje", 160, 64, 30, "乙类自付:"}, {"qrlbcfdxje", 160, 70, 30, "超封顶线:"},
    {"qrlbgwybz0", 160, 76, 30, "公务补助:"}, {"qrlbfybf00", 160, 82, 30, nullptr},
    {"qrlbfybfy", 160, 52, 30, "保健支付:"},  {"qrlbSYBX", 130, 88, 28, nullptr},
    {"qrlbSYBXZF", 160, 88, 30, nullptr},
    {"qrlbHJDXJE", 40, 96, 100, "合计人民币(大写):"}, {"qrlbHJJE", 152, 96, 40, "￥"},
    {"qrlbSFY", 152, 102, 40, "收费员:"},
    {"qrlbYBZHYE", 5, 108, 60, nullptr},     {"qrlbZHYE00", 70, 108, 60, nullptr},
    {"qrlbSBTCJJ", 5, 114, 60, nullptr},     {"qrlbYJJZE", 70, 114, 60, nullptr},
    {"qrlbbckbcs", 135, 114, 50, nullptr},   {"QRFYCK00", 5, 2, 60, nullptr},
};

// Read row by row, three to a row, matching the slot numbers 1 to 12 that the sheet fills.
const char* const XiamenFeeNames[12] = {"西药费", "治疗费", "输氧费", "中成药", "放射费", "诊察费",
                                        "中药费", "手术费", "观察床", "检查费", "化验费", "其  他"};

} // namespace

// Lays out the preview or the overprint form. Values stand at the same coordinates on both; paper,
// margins, captions and frame differ. The early return near the end leaves the heading, the stamp
// lines and the frame to the preview.
XiamenLayoutForm::XiamenLayoutForm(bool preview) : m_preview(preview)
{
    report::BandReport& r = report();
    r.documentName = preview ? S("住院发票") : S("打印住院发票");
    r.paper = {preview ? 224.37 : 192.62, preview ? 154.78 : 151.08, QPageLayout::Portrait};
    r.margins = preview ? report::Margins{5, 10, 10, 10} : report::Margins{0, 2, 0, 0};
    Band& b = r.band(BandKind::Title);
    b.heightMm = preview ? 177.5 : 150.8;
    const TextFont f = xmFont(10);
    for (const XmPlace& p : XiamenValues) {
        // The serial number alone is larger and bold, and shows a masked text until apply() brings
        // a real one.
        const bool serial = QLatin1String(p.name) == QLatin1String("qrlbFPXH00");
        b.addLabel(QLatin1String(p.name), QRectF(p.x, p.y, p.w, 0), serial ? S("NO: *********") : QString(),
                   serial ? xmFont(13, true) : f, Left);
        // The full form prints every caption; the overprint form only those of the payment block.
        const bool payment = p.x >= 160 && p.y >= 34 && p.y <= 82;
        // A caption is 24 wide and starts 25 left of its value: for a value at x 160 it covers 135
        // to 159, leaving a gap of 1 mm. Payment captions are set to the right, against the value.
        if (p.caption && (preview || payment))
            b.addLabel(S("cap_") + QLatin1String(p.name), QRectF(p.x - 25, p.y, 24, 0),
                       payment && !preview && QLatin1String(p.name) == QLatin1String("qrlbGGZHZF") ? S("账户支付:")
                                                                                                 : S(p.caption),
                       f, payment ? Right : Left);
    }
    // Caption for qrlbfybf00, which has none in the table. The label's name differs between the
    // two forms while text and place are the same.
    b.addLabel(preview ? S("QRLabel31") : S("QRLabel10"), QRectF(135, 82, 24, 0), S("非医保费:"), f, Right);
    // The fee grid: four rows of three classes.
    for (int i = 0; i < 12; ++i) {
        // Slot i = 7 falls in column 7 % 3 = 1 and row 7 / 3 = 2, so its name is at x 55, y 46 and
        // its amount at x 77.
        const double x = 5 + (i % 3) * 50;
        const double y = 34 + (i / 3) * 6;
        b.addLabel(S("qrlbFeeItem_") + QString::number(i + 1), QRectF(x, y, 20, 0), S(XiamenFeeNames[i]), f, Left);
        b.addLabel(S("qrlbFeeMoney_") + QString::number(i + 1), QRectF(x + 22, y, 24, 0), {}, f, Right);
    }
    // One line of text with blanks as column spacing; its font has to match that of QRMemo1 for
    // the headings to stand over the memo's columns.
    b.addLabel(S("QRLabel19"), QRectF(0, 58, 191, 0),
               S("项目名称                 单价   数量    金额  比例%  项目名称               单价   数量    金额  比例% "),
               xmFont(8), Left);
    report::TextElement& memo =
        b.addLabel(S("QRMemo1"), QRectF(0, 62, preview ? 191 : 181, preview ? 40.7 : 58.5), {}, xmFont(8), Left);
    memo.wrap = true;
    // The time is taken when the form is constructed, so a preview left open keeps showing that
    // moment.
    b.addLabel(S("QRLabel20"), QRectF(5, 120, 60, 0), S("打印时间：") + QDateTime::currentDateTime().toString(S("yyyy-MM-dd hh:mm")), f, Left);
    if (!preview)
        return;
    b.addLabel(S("QRLabel1"), QRectF(40, 0, 140, 0), S("福建省医疗机构门诊收费票据"), xmFont(15, true), Centre);
    b.addLabel(S("QRLabel29"), QRectF(70, 9, 80, 0), S("注册号码 闽财(99)票字第03号"), xmFont(9), Left);
    b.addLabel(S("QRLabel40"), QRectF(5, 102, 60, 0), S("医疗单位收费章:"), f, Left);
    b.addLabel(S("QRLabel41"), QRectF(70, 102, 40, 0), S("(未盖章无效)"), f, Left);
    b.addBox(QRectF(2, 32, 210, 90));
    b.addLine(QPointF(2, 57), QPointF(212, 57));
}

// Writes the sheet over the constructor's defaults. Keys without a label on this form are skipped,
// while the memo is found without a check because both forms have it.
void XiamenLayoutForm::apply(const XiamenSheet& sheet)
{
    report::BandReport& r = report();
    // Both measures have to be above 0, otherwise the constructor's paper stays; the top and left
    // margins are taken from the sheet regardless.
    if (sheet.widthMm > 0 && sheet.lengthMm > 0)
        r.paper = {sheet.widthMm, sheet.lengthMm, QPageLayout::Portrait};
    r.margins.topMm = sheet.topMm;
    r.margins.leftMm = sheet.leftMm;
    Band& b = r.band(BandKind::Title);
    for (auto it = sheet.labels.cbegin(); it != sheet.labels.cend(); ++it)
        if (report::TextElement* e = b.find(it.key()))
            e->setText(it.value());
    b.find(S("QRMemo1"))->setText(sheet.memoLines.join(u'\n'));
}

// Lays out the complete receipt, captions included, with amounts preset to 0.00. Slots are
// numbered 0001 to 0018, and apply() depends on each qrlbJE label being present.
TfrmMZSF_FP0000_GZ::TfrmMZSF_FP0000_GZ()
{
    report::BandReport& r = report();
    r.documentName = S("广州发票打印");
    r.paper = {133.62, 130.70, QPageLayout::Portrait};
    r.margins = {10, 10, 10, 6};
    Band& b = r.band(BandKind::Title);
    b.heightMm = 110.9;
    const TextFont f = xmFont(9);
    b.addLabel(S("QRLabel1"), QRectF(0, 0, 113, 0), S("广东省医疗收费专用收据（门诊）"), xmFont(11, true), Centre);
    b.addLabel(S("QRLabel2"), QRectF(70, 7, 10, 0), S("NO:"), f, Left);
    b.addLabel(S("qrlbFPXH"), QRectF(80, 7, 33, 0), {}, f, Left);
    b.addLabel(S("QRLabel3"), QRectF(0, 13, 14, 0), S("流水号:"), f, Left);
    b.addLabel(S("qrlbJZDH"), QRectF(14, 13, 40, 0), {}, f, Left);
    b.addLabel(S("QRLabel4"), QRectF(0, 19, 16, 0), S("姓    名:"), f, Left);
    b.addLabel(S("qrlbBRXM"), QRectF(16, 19, 50, 0), {}, f, Left);
    b.addLabel(S("QRLabel5"), QRectF(66, 19, 16, 0), S("结算方式:"), f, Left);
    b.addLabel(S("qrlbZFBL"), QRectF(82, 19, 31, 0), {}, f, Left);
    // Empty entries are slots 14 and 15: they get no fixed name here, because qrlbFJ01 and
    // qrlbFJ02 name them.
    static const char* const names[18] = {"西    药", "中 成 药", "中 草 药", "诊 察 费", "治 疗 费", "检 查 费",
                                          "CT",       "MRI",      "手 术 费", "化 验 费", "其    他", "特需服务",
                                          "其中自费药", nullptr,  nullptr,    "床 位 费", "输血费",   "输氧费"};
    for (int i = 0; i < 18; ++i) {
        const QString no = QString::number(i + 1).rightJustified(4, u'0');
        // Six rows to a column: i = 16 gives column 16 / 6 = 2 and row 16 % 6 = 4, so x 76 and y
        // 55, with the amount at x 94.
        const double x = (i / 6) * 38;
        const double y = 31 + (i % 6) * 6;
        if (names[i])
            b.addLabel(S("qrlbMC") + no, QRectF(x, y, 18, 0), S(names[i]), f, Left);
        b.addLabel(S("qrlbJE") + no, QRectF(x + 18, y, 18, 0), S("0.00"), f, Right);
    }
    for (int c = 0; c < 3; ++c) {
        // The letter at the end keeps these names apart from the plain QRLabel names of the form.
        b.addLabel(S("QRLabel1") + QString::number(c) + u'a', QRectF(c * 38, 25, 18, 0), S("项  目"), f, Left);
        b.addLabel(S("QRLabel1") + QString::number(c) + u'b', QRectF(c * 38 + 18, 25, 18, 0), S("金  额"), f, Right);
    }
    // The two further lines hold columns 14 and 15.
    b.addLabel(S("qrlbFJ01"), QRectF(0, 68, 18, 0), {}, f, Left);
    b.addLabel(S("qrlbFJ02"), QRectF(38, 68, 18, 0), S("其中自费项目"), f, Left);
    // The loop placed these two amounts in the third column; they move to y 68, beside qrlbFJ01
    // and qrlbFJ02. This has to follow the loop, which creates them.
    b.find(S("qrlbJE0014"))->rect = QRectF(18, 68, 18, 0);
    b.find(S("qrlbJE0015"))->rect = QRectF(56, 68, 18, 0);
    b.addLabel(S("QRLabel20"), QRectF(0, 75, 18, 0), S("合计大写:"), f, Left);
    b.addLabel(S("qrlbDXJE"), QRectF(18, 75, 60, 0), {}, f, Left);
    b.addLabel(S("QRLabel21"), QRectF(80, 75, 5, 0), S("￥"), f, Left);
    b.addLabel(S("qrlbZHJJE"), QRectF(85, 75, 28, 0), {}, f, Left);
    b.addLabel(S("QRLabel22"), QRectF(0, 81, 34, 0), S("医保/公医记账金额:"), f, Left);
    b.addLabel(S("qrlbJZJE"), QRectF(34, 81, 20, 0), {}, f, Left);
    b.addLabel(S("QRLabel23"), QRectF(56, 81, 26, 0), S("个人缴费金额:"), f, Left);
    b.addLabel(S("qrlbHJJE"), QRectF(82, 81, 31, 0), {}, f, Left);
    b.addLabel(S("QRLabel24"), QRectF(0, 88, 24, 0), S("收费单位章:"), f, Left);
    b.addLabel(S("QRLabel25"), QRectF(38, 88, 14, 0), S("审核员:"), f, Left);
    b.addLabel(S("qrlbGFZH"), QRectF(52, 88, 22, 0), {}, f, Left);
    b.addLabel(S("QRLabel26"), QRectF(76, 88, 14, 0), S("收费员:"), f, Left);
    b.addLabel(S("qrlbSFY0"), QRectF(90, 88, 23, 0), {}, f, Left);
    b.addLabel(S("qrlbMC0013"), QRectF(0, 61, 18, 0), S("其中自费药"), f, Left);
    report::TextElement& remark = b.addLabel(S("qrlbBZ00"), QRectF(0, 94, 113, 12), {}, xmFont(8), Left);
    remark.wrap = true;
    b.addLabel(S("QRLabel27"), QRectF(0, 106, 113, 0), S("广东省财政厅监制"), f, Centre);
}

// Copies the receipt into the labels. The serial number is shown with the remark joined to it, the
// same text the reissue preview uses as its document serial. An empty text2 brings back the
// standard caption.
void TfrmMZSF_FP0000_GZ::apply(const GuangzhouReceipt& g, const QString& settlementNo)
{
    Band& b = report().band(BandKind::Title);
    // Finds the label without a check, so each name used with it has to be laid in the
    // constructor.
    const auto set = [&](const char* name, const QString& text) { b.find(QLatin1String(name))->setText(text); };
    set("qrlbJZDH", settlementNo);
    set("qrlbFJ01", g.text1);
    set("qrlbFJ02", g.text2.isEmpty() ? S("其中自费项目") : g.text2);
    set("qrlbFPXH", g.serialNo + g.remark);
    set("qrlbBRXM", g.patientLine);
    set("qrlbZFBL", g.insuranceName);
    // Entry 0 goes to qrlbJE0001 and entry 17 to qrlbJE0018; columns needs at least eighteen
    // entries.
    for (int i = 0; i < 18; ++i)
        b.find(S("qrlbJE") + QString::number(i + 1).rightJustified(4, u'0'))->setText(g.columns[size_t(i)]);
    set("qrlbDXJE", g.text3);
    set("qrlbHJJE", g.total + g.paidAmount);
    set("qrlbZHJJE", g.selfPayTotal);
    set("qrlbJZJE", g.difference);
    set("qrlbGFZH", g.publicFeeNo);
    set("qrlbSFY0", g.operatorName);
    set("qrlbBZ00", g.summary);
}

} // namespace his::invoice
