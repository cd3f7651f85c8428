#include "InvoiceForms.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <iterator>

namespace his::invoice {

using report::Band;
using report::BandKind;
using report::TextFont;

namespace {


TextFont font(double size, bool bold = false) { return TextFont{S("宋体"), size, bold}; }

constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignTop;
constexpr Qt::Alignment Centre = Qt::AlignHCenter | Qt::AlignTop;

// Where the values stand: the boxes of the pre-printed paper, the same on the full forms.
struct Place {
    const char* name;
    double x, y, w;
    Qt::Alignment align = Left;
};

constexpr double ItemTop = 27;
constexpr double ItemStep = 5;

const Place Values[] = {
    {"QR_FPDYXS", 5, 8, 40},   {"qrlbFYRQ00", 50, 8, 60},  {"qrlbYBDJH", 140, 8, 35},
    {"qrlbName", 20, 14, 50},  {"qrlbGHH", 90, 14, 45},    {"qrlbFPH", 140, 14, 35},
    {"qrlbBD", 20, 20, 45},    {"qrlbYear", 88, 20, 10},   {"qrlbY", 103, 20, 6},
    {"qrlbR", 114, 20, 6},     {"qrlbFPXH00", 140, 20, 35},
    {"QRLabel14", 5, 58, 34},  {"qrlbGRZH", 40, 58, 30},   {"qrlbTCZF", 110, 58, 45},
    {"qrlbGRZF", 40, 63, 30},  {"qrlbXJJE", 90, 63, 28},   {"qrlbZZJE", 135, 63, 25},
    {"qrlbHJDXJE", 40, 68, 80}, {"qrlbHJJE", 127, 68, 45},
    {"qrlbSFY", 20, 73, 28},   {"qrlbZHYE00", 50, 73, 58}, {"qrlbYBZHYE", 110, 73, 55},
    {"qrlbickje", 5, 78, 44},  {"qrlbSBTCJJ", 50, 78, 44}, {"qrlbGWYBZ", 95, 78, 34},
    {"qrlbSBZFE0", 130, 78, 40}, {"qrlbBJZFE0", 130, 83, 40},
    {"qrlbTSBZ00", 5, 83, 44}, {"QRFYCK00", 50, 83, 44},   {"QRFYCK01", 95, 83, 34},
    {"QRLBRFB", 5, 88, 44},    {"QRLDYRQ", 50, 88, 44},    {"QRLjzsj00", 95, 88, 40},
};

// Captions printed on the paper itself: the full forms draw them.
const Place Captions[] = {
    {"QRLabel2", 5, 14, 15},  {"QRLabel4", 75, 14, 15}, {"QRLabel5", 5, 20, 15},  {"QRLabel6", 98, 20, 4},
    {"QRLabel7", 109, 20, 4}, {"QRLabel8", 120, 20, 4}, {"QRLabel9", 75, 58, 34}, {"QRLabel10", 5, 63, 34},
    {"QRLabel11", 75, 63, 14}, {"QRLabel12", 120, 63, 14}, {"QRLabel13", 5, 68, 34}, {"QRLabel15", 122, 68, 4},
    {"QRLabel16", 5, 73, 15},
};
const char* const CaptionTexts[] = {"姓  名:", "门诊号:", "保险号:", "年", "月", "日", "统 筹 基 金 支付:", "自           付:",
                                    "现金:", "转帐:", "合计人民币(大写):", "￥", "收费员:"};

} // namespace

InvoiceLayoutForm::InvoiceLayoutForm(const InvoiceLayout& layout) : m_layout(layout)
{
    report::BandReport& r = report();
    r.documentName = layout.preview ? S("门诊发票") : S("自费打印");
    const bool n = layout.newFormat;
    r.paper = {n ? 194.0 : 179.0, n ? 106.1 : 97.1, QPageLayout::Portrait};
    r.margins = {10, 10, 0, 0};
    Band& b = r.band(BandKind::Title);
    b.heightMm = 90;
    const TextFont f = font(9);

    for (const Place& p : Values)
        b.addLabel(QLatin1String(p.name), QRectF(p.x, p.y, p.w, 0), {}, f, p.align);
    for (int i = 0; i < 12; ++i) {
        const double x = i < 6 ? 5 : 72;
        const double y = ItemTop + (i % 6) * ItemStep;
        b.addLabel(S("qrlbFeeItem_") + QString::number(i + 1), QRectF(x, y, 40, 0), {}, f, Left);
        b.addLabel(S("qrlbFeeMoney_") + QString::number(i + 1), QRectF(x + 42, y, 20, 0), {}, f, Right);
    }
    if (n) {
        b.addLabel(S("qrlbKPKH"), QRectF(145, 88, 30, 0), {}, f, Left);
        // The audit-copy mark runs down the left edge, in the margin the page gives it.
        b.addLabel(S("qrlbJI"), QRectF(-4, 30, 4, 0), {}, font(10, true), Left);
        b.addLabel(S("qrlbHE"), QRectF(-4, 45, 4, 0), {}, font(10, true), Left);
        b.addLabel(S("qrlbLIAN"), QRectF(-4, 60, 4, 0), {}, font(10, true), Left);
    }
    if (!layout.preview) {
        // The voided-invoice note of the print forms.
        if (!layout.alternative)
            b.addLabel(S("QRLabel1"), QRectF(5, 93, 80, 0), {}, f, Left);
        return;
    }
    // The full form: title, registration line, captions and frame.
    b.addLabel(S("QRLabel1"), QRectF(30, 0, 110, 0), S("福建省医疗机构门诊收费票据"), font(14, true), Centre);
    b.addLabel(S("QRLabel29"), QRectF(120, 2, 60, 0),
               n ? S("注册号码:闽财(2005)票字第13号") : S("注册号码 闽财(99)票字第01号"), font(8), Left);
    for (size_t i = 0; i < std::size(Captions); ++i) {
        const Place& p = Captions[i];
        b.addLabel(QLatin1String(p.name), QRectF(p.x, p.y, p.w, 0), S(CaptionTexts[i]), f, p.align);
    }
    if (layout.alternative && n)
        b.find(S("QRLabel16"))->setText(S("经办:"));
    if (layout.alternative && n)
        b.addLabel(S("QRLabel17"), QRectF(50, 93, 15, 0), S("复核:"), f, Left);
    if (n) {
        b.addLabel(S("QRLabel25"), QRectF(130, 88, 15, 0), S("开票卡号:"), f, Left);
        b.addLabel(S("QRLabel27"), QRectF(5, 93, 80, 0), {}, f, Left);
    } else {
        b.addLabel(S("QRLabel25"), QRectF(5, 93, 80, 0), {}, f, Left);
    }
    b.find(S("QRLjzsj00"))->setText(S("就诊时间:"));
    b.addBox(QRectF(2, 12, 170, 80));
    b.addLine(QPointF(2, 25), QPointF(172, 25));
    b.addLine(QPointF(2, 56), QPointF(172, 56));
    b.addLine(QPointF(70, 25), QPointF(70, 56));
}

void InvoiceLayoutForm::apply(const InvoiceSheet& sheet)
{
    m_sheet = sheet;
    report::BandReport& r = report();
    if (sheet.widthMm > 0)
        r.paper = {sheet.widthMm, sheet.lengthMm, QPageLayout::Portrait};
    r.margins.leftMm = sheet.leftMm;
    r.margins.topMm = sheet.topMm;
    Band& b = r.band(BandKind::Title);
    for (auto it = sheet.labels.cbegin(); it != sheet.labels.cend(); ++it)
        if (report::TextElement* e = b.find(it.key()))
            e->setText(it.value());
    if (!sheet.title.isEmpty())
        if (report::TextElement* e = b.find(S("QRLabel1")))
            e->setText(sheet.title);
    if (sheet.invoiceNoAbovePage)
        b.find(S("qrlbFPH"))->rect.moveTop(-100);
    // The visit-time line prints only when the rules enabled it.
    if (report::TextElement* e = b.find(S("QRLjzsj00")); e && !sheet.visitTimeShown && m_layout.preview)
        e->setText({});
}

report::Document InvoiceLayoutForm::build()
{
    Band& b = report().band(BandKind::Title);
    const int perPage = m_sheet.slotsPerPage;
    const int count = int(m_sheet.items.size());
    report::Document document;
    // No item is dropped: the lines beyond the slots go on further pages.
    for (int first = 0; first == 0 || first < count; first += perPage) {
        for (int k = 0; k < 12; ++k) {
            const int i = first + k;
            const bool filled = k < perPage && i < count;
            b.find(S("qrlbFeeItem_") + QString::number(k + 1))->setText(filled ? m_sheet.items[size_t(i)].name : QString());
            b.find(S("qrlbFeeMoney_") + QString::number(k + 1))
                ->setText(filled ? m_sheet.items[size_t(i)].amount : QString());
        }
        report::Document part = prepare();
        if (document.title.isEmpty())
            document.title = part.title;
        for (report::Page& p : part.pages)
            document.pages.push_back(std::move(p));
    }
    return document;
}

} // namespace his::invoice
