/*
 * Lays out the cashiers' daily hand-in reports and two lists of charges on account. Each
 * constructor sets the paper first, since the band width is asked for afterwards, and then places
 * boxes, headings, data fields and named labels on the title, detail and summary bands. Callers
 * later put texts into the labels by name through fill() and setLines(), so a label's name is a
 * contract with them. The tabular sheets mostly share handInTable and the small line helpers,
 * which pass the next free top down the summary band. All measures are millimetres, except the
 * font sizes.
 */
#include "slips/ui/HandInReportLayouts.h"

#include "platform/core/Text.h"

namespace his::slips {

namespace {

using report::Band;
using report::BandKind;
using report::Piece;

report::TextFont handInFont(double pt, bool bold = false)
{
    report::TextFont f;
    f.pointSize = pt;
    f.bold = bold;
    return f;
}

// One column of a daily report: its group heading (spanning the columns that share it), its own
// heading, the field its detail cell prints, its width and the label of its total ("" none).
struct HandInColumn {
    // An empty string means no group. Columns of one group must stand next to each other, because
    // the heading is drawn over an unbroken run.
    const char* group;
    const char* head;
    const char* field;
    double width;
    const char* total;
    // The alignment also decides the number format: right-aligned columns are treated as amounts
    // and get "0.00", so a text column has to set another alignment.
    Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter;
};

// The first three stack up to the title band's height: 16 + 9 = 25 without group headings, 16 + 5
// + 9 = 30 with them.
constexpr double HeadTop = 16;       // below the title, the period and the sheet's numbers
constexpr double GroupHeight = 5;
constexpr double HeadHeight = 9;
constexpr double HandInRowMm = 5;

// Title, period, sheet number and serial on the title band; the column headings under them; the
// detail cells; the totals row at the top of the summary. Returns the summary's next free top.
double handInTable(report::BandReport& r, const QString& suffix, const QString& title, const std::vector<HandInColumn>& columns,
                   double pt, bool totalsRow = true)
{
    // The suffix goes onto the title band's label names only. Total labels are taken from the
    // column table as written, so a suffixed layout has to spell the suffix out there.
    const double width = r.bandWidthMm();
    Band& t = r.band(BandKind::Title);
    t.addLabel(S("qrlbRBB_NAME") + suffix, QRectF(0, 0, width, 7), title, handInFont(14, true), Qt::AlignHCenter | Qt::AlignTop);
    t.addLabel({}, QRectF(0, 9, 0, 0), S("收款时间:"), handInFont(9));
    t.addLabel(S("qrlbCZRQ00") + suffix, QRectF(17, 9, 100, 0), {}, handInFont(9));
    t.addLabel(S("qrlbPJH000") + suffix, QRectF(width - 50, 1, 50, 0), {}, handInFont(9), Qt::AlignRight | Qt::AlignTop);
    t.addLabel(S("qrlbJKDNO0") + suffix, QRectF(width - 50, 9, 50, 0), S("NO: ************"), handInFont(9),
               Qt::AlignRight | Qt::AlignTop);
    // A single grouped column is enough to move the headings of the grouped columns down by the
    // height of the group row, from 16 to 21.
    bool grouped = false;
    for (const HandInColumn& c : columns)
        grouped = grouped || *c.group;
    const double headTop = HeadTop + (grouped ? GroupHeight : 0);
    Band& d = r.band(BandKind::Detail);
    d.heightMm = HandInRowMm;
    Band& s = r.band(BandKind::Summary);
    // The texts below the totals are filled in later and vary in length, so the summary has no
    // fixed height.
    s.grows = true;
    double x = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const HandInColumn& c = columns[i];
        // A group heading is drawn at the first column of its run. The names are compared by
        // content through QByteArray, since comparing the bare pointers would depend on where the
        // literals are stored.
        if (*c.group && (i == 0 || QByteArray(columns[i - 1].group) != c.group)) {
            double span = 0;
            // Adds up the widths of the run. In the WAXO sheet the receipt amounts give 15 + 15 +
            // 4 × 14 = 86, starting at x = 52 after the first two columns.
            for (size_t k = i; k < columns.size() && QByteArray(columns[k].group) == c.group; ++k)
                span += columns[k].width;
            t.addBox(QRectF(x, HeadTop, span, GroupHeight));
            t.addLabel({}, QRectF(x, HeadTop, span, GroupHeight), S(c.group), handInFont(pt), Qt::AlignCenter);
        }
        // A column without a group fills both heading rows: in a grouped table it starts at 16 and
        // is 14 high, while a grouped one starts at 21 and is 9 high.
        const double top = *c.group ? headTop : HeadTop;
        const double height = headTop + HeadHeight - top;
        t.addBox(QRectF(x, top, c.width, height));
        t.addLabel({}, QRectF(x + 0.3, top, c.width - 0.6, height), S(c.head), handInFont(pt), Qt::AlignCenter).wrap = true;
        d.addBox(QRectF(x, 0, c.width, HandInRowMm));
        // Text columns get an empty format, which is also how formatFields later tells them from
        // amounts.
        d.addField({}, QRectF(x + 0.5, 0, c.width - 1, HandInRowMm), QString::fromLatin1(c.field),
                   c.align & Qt::AlignRight ? S("0.00") : QString(), handInFont(pt), c.align);
        if (totalsRow) {
            // The box is drawn even for a column without a total, so the totals row has no gaps;
            // the label starts at "0" until it is filled.
            s.addBox(QRectF(x, 0, c.width, HandInRowMm));
            if (*c.total)
                s.addLabel(QString::fromLatin1(c.total), QRectF(x + 0.5, 0, c.width - 1, HandInRowMm), S("0"), handInFont(pt), c.align);
        }
        x += c.width;
    }
    t.heightMm = headTop + HeadHeight;
    // The caption lies over the first column, so that column should have no total label of its
    // own. The column list must not be empty here.
    if (totalsRow)
        s.addLabel({}, QRectF(0, 0, columns[0].width, HandInRowMm), S("合    计"), handInFont(pt), Qt::AlignCenter);
    // Leaves 1.5 of air below the totals row: the next line starts at 6.5, or at 1.5 when there is
    // no such row.
    return totalsRow ? HandInRowMm + 1.5 : 1.5;
}

// A caption and the label after it, one line.
double captionLine(Band& s, double top, const char* caption, const QString& label, double captionWidth = 30)
{
    // The caption is fixed text without a name, so it cannot be addressed later; the label starts
    // where the caption's width ends.
    s.addLabel({}, QRectF(0, top, captionWidth, 0), S(caption), handInFont(9));
    s.addLabel(label, QRectF(captionWidth, top, 150, 0), {}, handInFont(9));
    return top + 5;
}

// Rich-text boxes: full width, growing with their lines.
double textBox(Band& s, double top, const QString& name, double width)
{
    // The step returned is one line's height, 5, whatever text the box gets later.
    report::TextElement& e = s.addLabel(name, QRectF(0, top, width, 0), {}, handInFont(9));
    e.wrap = true;
    return top + 5;
}

// Cashier, optional auditor, tabulator and time on one line. The auditor has a caption and blank
// space but no label, so no name can be filled in there.
double signatureLine(Band& s, double top, const QString& suffix, const char* tabulatorCaption, bool auditor)
{
    double x = 0;
    s.addLabel({}, QRectF(x, top, 0, 0), S("收费员:"), handInFont(9));
    s.addLabel(S("qrlbSFY000") + suffix, QRectF(x + 13, top, 30, 0), {}, handInFont(9));
    x += 48;
    if (auditor) {
        s.addLabel({}, QRectF(x, top, 0, 0), S("审核人:"), handInFont(9));
        // The auditor pushes the rest to the right: the tabulator's caption stands at 88 instead
        // of 48 and the time's at 136 instead of 96.
        x += 40;
    }
    s.addLabel({}, QRectF(x, top, 0, 0), S(tabulatorCaption), handInFont(9));
    s.addLabel(S("qrlbCZY000") + suffix, QRectF(x + 13, top, 30, 0), {}, handInFont(9));
    x += 48;
    s.addLabel({}, QRectF(x, top, 0, 0), S("制表时间:"), handInFont(9));
    s.addLabel(S("qrlbZBSJ00") + suffix, QRectF(x + 17, top, 50, 0), {}, handInFont(9));
    return top + 6;
}

// The voided receipts, the category note and, where given, the invoice range.
double receiptBoxes(Band& s, double top, const QString& suffix, double width, bool range)
{
    // The range has an empty caption of width 0, so its label starts at the left edge. It takes 5
    // more, making the whole block 20 high instead of 15.
    if (range)
        top = captionLine(s, top, "", S("qrlabfpqzh") + suffix, 0);
    top = textBox(s, top, S("qrlbZFGHD0") + suffix, width);
    top = textBox(s, top, S("qrlbZFFPD0") + suffix, width);
    return textBox(s, top, S("bz001") + suffix, width);
}

} // namespace

// The arguments come as left, right, top, bottom, while the report's margins are stored as left,
// top, right, bottom. Keep the reordering below when changing either.
void HandInLayoutForm::page(double widthMm, double lengthMm, double left, double right, double top, double bottom)
{
    report::BandReport& r = report();
    r.documentName = S("打印");
    r.paper = {widthMm, lengthMm};
    r.margins = {left, top, right, bottom};
}

// Names must match the constructor's exactly, including a "_1" or "_2" suffix. Labels not in the
// map keep the text they have.
void HandInLayoutForm::fill(const std::map<QString, QString>& labels)
{
    for (const auto& [name, text] : labels)
        label(name).setText(text);
}

// Blank lines are dropped so they take no room in the box; the kept lines are not trimmed. An
// empty list clears the box.
void HandInLayoutForm::setLines(const QString& box, const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            kept << line;
    label(box).setText(kept.join(u'\n'));
}

// Replaces the number format of amount fields in the detail rows. Fields without a format are text
// and stay as they are, and an empty `only` means all amounts. Totals are labels rather than
// fields, so the mask does not touch them.
void HandInLayoutForm::formatFields(const QString& mask, const QStringList& only)
{
    for (report::Element& e : report().band(BandKind::Detail).elements)
        if (auto* t = std::get_if<report::TextElement>(&e))
            for (report::Piece& p : t->pieces)
                if (p.kind == Piece::Kind::Field && !p.format.isEmpty()
                    && (only.isEmpty() || only.contains(p.text, Qt::CaseInsensitive)))
                    p.format = mask;
}

// Gives the preview what it needs to know about the document. The kind and the modeless flag are
// set for every layout; the sheet number, serial and overprint button belong to kind "3".
bool HandInLayoutForm::QuickRepPreview(printing::OverprintDocument& document)
{
    document.DocKind = m_kind;
    document.modeless = m_modeless;
    if (m_kind != u"3")
        return true;
    // Read from the labels at this moment, so fill() must have run before the preview is opened.
    // Layouts with suffixed names point these two members at their own labels.
    document.DocNo = label(m_sheetLabel).text;
    document.DocSerial = label(m_serialLabel).text;
    if (overprint) {
        // The callback keeps copies of the function and both texts instead of a pointer to the
        // form, so it does not rely on the form still being there.
        const auto run = overprint;
        const QString no = document.DocNo, serial = document.DocSerial;
        document.overprint = [run, no, serial] { run(no, serial); };
    }
    return true;
}

TfrmMZSF_PrintJKDSheet::TfrmMZSF_PrintJKDSheet()
{
    m_modeless = true;
    page(205.05, 158.75, 10, 10, 10, 10);
    // The widths add up to 185 on a band of 205.05 − 20 = 185.05, so there is no room to widen a
    // column without narrowing another.
    const std::vector<HandInColumn> columns = {
        {"", "票据类别名称", "PJMC00", 35, "", Qt::AlignLeft | Qt::AlignVCenter},
        {"", "起始号", "PJQSH0", 25, "", Qt::AlignLeft | Qt::AlignVCenter},
        {"", "终止号", "PJZZH0", 25, "", Qt::AlignLeft | Qt::AlignVCenter},
        {"", "作废数", "PJZFH0", 15, "", Qt::AlignCenter},
        {"", "现金金额", "XJJE00", 22, ""},
        {"", "转账金额", "ZZJE00", 22, ""},
        {"", "个人账户", "GRZHZF", 21, ""},
        {"", "统筹基金", "TJJJZF", 20, ""},
    };
    // Without a totals row the table hands back 1.5 as the next free top, and the frame below
    // starts there.
    double top = handInTable(report(), {}, S("收费员日报表(门诊)"), columns, 9, false);
    Band& s = report().band(BandKind::Summary);
    const double width = report().bandWidthMm();
    // The taken-back line and five rows of four item name-amount pairs in a frame.
    s.addBox(QRectF(0, top, width, 6 + 5 * 5));
    s.addLabel(S("qrlbYJJHSXX"), QRectF(2, top + 0.5, width - 4, 0), {}, handInFont(9, true));
    // Twenty pairs run across in fours. For i = 5 the column is 1 and the row is 1, so qrlb_FP6
    // stands at x = 2 + 181.05 / 4, about 47.3, and 11 below the frame's top, with qrlb_VU6 26
    // further right.
    for (int i = 0; i < 20; ++i) {
        const double x = 2 + (i % 4) * (width - 4) / 4, y = top + 6 + (i / 4) * 5;
        s.addLabel(S("qrlb_FP%1").arg(i + 1), QRectF(x, y, 26, 0), {}, handInFont(9));
        s.addLabel(S("qrlb_VU%1").arg(i + 1), QRectF(x + 26, y, 18, 0), {}, handInFont(9), Qt::AlignRight | Qt::AlignTop);
    }
    // Skips the frame of 31 and leaves a gap of 2 before the grid.
    top += 6 + 5 * 5 + 2;
    // The income grid.
    const double gx[] = {0, 30, 50, 70, 90, 110, 130, 155, 180};
    s.addBox(QRectF(0, top, 30, 10));
    s.addLabel({}, QRectF(0, top, 30, 10), S("收入类别"), handInFont(9), Qt::AlignCenter);
    // The two numbers are indexes into gx, held as text because the array is one of strings. "3"
    // and "6" give a heading from 70 to 130 over three columns.
    const char* const groups[][3] = {{"收款小计", "1", "3"}, {"退款小计", "3", "6"}, {"应收小计", "6", "8"}};
    for (const auto& g : groups) {
        const int a = QByteArray(g[1]).toInt(), b = QByteArray(g[2]).toInt();
        s.addBox(QRectF(gx[a], top, gx[b] - gx[a], 5));
        s.addLabel({}, QRectF(gx[a], top, gx[b] - gx[a], 5), S(g[0]), handInFont(9), Qt::AlignCenter);
    }
    // The null entry marks the fifth column, whose heading is a named label, so fill() can replace
    // its "挂号"; the other headings are fixed.
    const char* const subs[] = {"现金", "转账", "现金", "转账", nullptr, "现金", "转账"};
    for (int k = 0; k < 7; ++k) {
        s.addBox(QRectF(gx[k + 1], top + 5, gx[k + 2] - gx[k + 1], 5));
        if (subs[k])
            s.addLabel({}, QRectF(gx[k + 1], top + 5, gx[k + 2] - gx[k + 1], 5), S(subs[k]), handInFont(9), Qt::AlignCenter);
        else
            s.addLabel(S("LBXJ_XT01"), QRectF(gx[k + 1], top + 5, gx[k + 2] - gx[k + 1], 5), S("挂号"), handInFont(9), Qt::AlignCenter);
    }
    // The first entry is the row's caption, the other seven are the label names from left to
    // right. The "qb" and "qr" beginnings follow no pattern between the rows, as in qbXJ_YH and
    // qrXJ_XH, so copy them exactly when filling.
    const char* const rows[][8] = {{"预交金收入", "qbXJ_YS", "qbZZ_YS", "qrXJ_YT", "qrZZ_YT", "qrXJ_YT01", "qbXJ_YH", "qrZZ_YH"},
                                   {"现金收入", "qbXJ_XS", "qbZZ_XS", "qrXJ_XT", "qrZZ_XT", "qrXJ_XT01", "qrXJ_XH", "qrZZ_XH"}};
    for (int row = 0; row < 2; ++row) {
        const double y = top + 10 + row * 5;
        s.addBox(QRectF(0, y, 30, 5));
        s.addLabel({}, QRectF(0, y, 30, 5), S(rows[row][0]), handInFont(9), Qt::AlignCenter);
        for (int k = 0; k < 7; ++k) {
            s.addBox(QRectF(gx[k + 1], y, gx[k + 2] - gx[k + 1], 5));
            s.addLabel(QString::fromLatin1(rows[row][k + 1]), QRectF(gx[k + 1] + 0.5, y, gx[k + 2] - gx[k + 1] - 1, 5), {},
                       handInFont(9), Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    // Two heading rows and two value rows of 5 each, then a gap of 2.
    top += 22;
    // The bank card's line below: the hand-in window names the card's takings beside the cash.
    s.addBox(QRectF(0, top, width, 11));
    s.addLabel({}, QRectF(2, top + 1, 0, 0), S("现金总计:"), handInFont(9));
    s.addLabel(S("qrlbXJJE00"), QRectF(20, top + 1, 70, 0), {}, handInFont(9));
    s.addLabel({}, QRectF(95, top + 1, 0, 0), S("转账总计:"), handInFont(9));
    s.addLabel(S("qrlbZZJE00"), QRectF(113, top + 1, 70, 0), {}, handInFont(9));
    s.addLabel({}, QRectF(2, top + 6, 0, 0), S("银行卡总计:"), handInFont(9));
    s.addLabel(S("qrlbYHKJE00"), QRectF(20, top + 6, 70, 0), {}, handInFont(9));
    // The frame above is 11 high, so 13 leaves 2 between it and the signatures.
    signatureLine(s, top + 13, {}, "收款员:", false);
}

namespace {

// A fixed place for one value. Width 0 stands for left-aligned text from `left`; a positive width
// makes a right-aligned box of that size.
struct HandInSpot {
    const char* name;
    double left, top, width;
};

} // namespace

// Places bare values with no captions, boxes or detail rows. Everything sits on the title band, so
// the receipt lines are numbered labels for fill() instead of data fields, and moving a value
// means changing its coordinates here.
TfrmJKD_PrintSheet_BELOX::TfrmJKD_PrintSheet_BELOX()
{
    page(209.55, 139.96, 10, 10, 10, 10);
    Band& b = report().band(BandKind::Title);
    b.heightMm = 110.86;
    // Amounts pass a width so that their right ends line up; names, numbers and dates leave it at
    // 0.
    const auto value = [&](const QString& name, double left, double top, double width = 0, bool bold = false) {
        b.addLabel(name, QRectF(left, top, width, 0), {}, handInFont(9, bold),
                   width > 0 ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    };
    value(S("qrlbPJH000"), 150.5, 0.5);
    b.addLabel(S("qrlbCZRQ00"), QRectF(20.1, 4.2, 0, 0), S("2000年01月01日"), handInFont(9));
    value(S("qrlbJKDNO0"), 156.4, 5.0);
    // The tops of the receipt lines, which replace the zero tops in the column table below.
    const double lineTops[] = {16.9, 23.3, 29.1, 34.9};
    const HandInSpot lineColumns[] = {{"qrlb_PJ", 2.1, 0, 0},      {"qrlb_PJQSH", 40.2, 0, 0}, {"qrlb_PJZZH", 73.6, 0, 0},
                                {"qrlb_ZFS", 108.7, 0, 0},   {"qrlb_XJJE", 129.6, 0, 18.8}, {"qrlb_grzh", 151.6, 0, 18.8},
                                {"qrlb_TJ", 173.3, 0, 15.1}};
    // Labels are numbered from 1, so the first line has qrlb_PJ1, qrlb_PJQSH1 and so on.
    // ReceiptLines may not exceed the four entries of lineTops, or the loop would read past the
    // array.
    for (int n = 0; n < ReceiptLines; ++n)
        for (const HandInSpot& c : lineColumns)
            value(QString::fromLatin1(c.name) + QString::number(n + 1), c.left, lineTops[n], c.width);
    value(S("qrlbYJJHSXX"), 2.4, 40.2, 0, true);
    const double itemTops[] = {45.5, 51.1, 56.6, 61.9, 67.2};
    const double nameLefts[] = {2.1, 48.7, 95.5, 142.3};
    // The same names and the same order in fours as in TfrmMZSF_PrintJKDSheet. For i = 5 the name
    // stands at 48.7, 51.1 and its amount in a box of 18 starting at 74.1.
    for (int i = 0; i < 20; ++i) {
        value(S("qrlb_FP%1").arg(i + 1), nameLefts[i % 4], itemTops[i / 4]);
        value(S("qrlb_VU%1").arg(i + 1), nameLefts[i % 4] + 25.4, itemTops[i / 4], 18);
    }
    // The income grid has twelve values here. The registration column and the bank card total of
    // TfrmMZSF_PrintJKDSheet have no label on this sheet, so a label map made for that form does
    // not fit this one unchanged.
    const HandInSpot grid[] = {{"qbXJ_YS", 33.6, 85.5, 13.2}, {"qbZZ_YS", 55.6, 85.5, 13.2}, {"qrXJ_YT", 79.6, 85.5, 13.2},
                         {"qrZZ_YT", 101.1, 85.5, 13.2}, {"qbXJ_YH", 124.6, 85.5, 13.2}, {"qrZZ_YH", 159.3, 85.5, 13.2},
                         {"qbXJ_XS", 33.6, 90.8, 13.2}, {"qbZZ_XS", 55.6, 90.8, 13.2}, {"qrXJ_XT", 79.4, 90.8, 13.2},
                         {"qrZZ_XT", 101.1, 90.8, 13.2}, {"qrXJ_XH", 124.6, 90.8, 13.2}, {"qrZZ_XH", 159.3, 90.8, 13.2}};
    for (const HandInSpot& g : grid)
        value(QString::fromLatin1(g.name), g.left, g.top, g.width);
    value(S("qrlbXJJE00"), 43.9, 96.0);
    value(S("qrlbZZJE00"), 121.2, 96.0);
    value(S("qrlbSFY000"), 20.4, 102.7);
    value(S("qrlbCZY000"), 77.5, 102.7);
    // The tabulation time is called qrlb_ZBSJ here, not qrlbZBSJ00 as in signatureLine.
    value(S("qrlb_ZBSJ"), 124.4, 103.5);
}

// A table with three heading groups and a totals row. The right and top margins are 8, the other
// two 10, which leaves a band of 192.08 for columns adding up to 186.
TfrmMZSF_PrintJKDSheet_WAXO::TfrmMZSF_PrintJKDSheet_WAXO()
{
    m_modeless = true;
    page(210.08, 120.65, 10, 8, 8, 10);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const std::vector<HandInColumn> columns = {
        {"", "票据类别名称", "PJMC00", 22, "", left},       {"", "起屹号", "PJQYH0", 30, "", left},
        {"票  据  金  额", "小计(1)", "PJHJJE", 15, "qrlbHJJE"}, {"票  据  金  额", "现金(2)", "XJJE00", 15, "qrlbXJJE"},
        {"票  据  金  额", "转账(3)", "ZZJE00", 14, "qrlbZZJE"}, {"票  据  金  额", "银行卡(4)", "YHKJE0", 14, "qrlbYHK0"},
        {"票  据  金  额", "电子钱包", "DZQBJE", 14, "qrlbDZQB"}, {"票  据  金  额", "医保(5)", "YBZF00", 14, "qrlbYB00"},
        {"作废", "张数", "PJZFH0", 10, "qrlbZFZS", Qt::AlignCenter}, {"作废", "金额", "PJZFJE", 14, "qrlbZFJE"},
        {"退费", "张数", "HSZFH0", 10, "qrlbHSZS", Qt::AlignCenter}, {"退费", "金额(6)", "HSZFJE", 14, "qrlbHSJE"},
    };
    double top = handInTable(report(), {}, S("收费员交款日报表(门诊)"), columns, 8);
    Band& s = report().band(BandKind::Summary);
    top = captionLine(s, top, "应缴现金金额(7):", S("qrlbXJJE00"));
    s.addLabel({}, QRectF(0, top, 0, 0), S("备注:"), handInFont(9));
    // The numbers in these formulas refer to the ones in the column headings, so renumbering a
    // heading means changing the remark too. The remarks have names and can be replaced through
    // fill().
    const char* const remarks[][2] = {{"QRLabel28", "(1) = (2)+(3)+(4)+(5); (7)=(2)+(6)"},
                                      {"QRLabel29", "票据类别名称一栏所显示的票据不包含预交金结算的票据;"},
                                      {"QRLabel31", "票据金额一栏所显示的金额是有效的现金结算票据金额,不包含作废的票据金额;"}};
    for (const auto& r : remarks) {
        s.addLabel(QString::fromLatin1(r[0]), QRectF(10, top, 170, 0), S(r[1]), handInFont(9));
        top += 5;
    }
    signatureLine(s, top + 1, {}, "制表人:", true);
}

// One class holds four layouts, and `which` decides the one that is built; the first three
// branches return, and the code after them serves the remaining value. Label names differ between
// the layouts by "_1" or "_2", so the caller has to fill in the names of the one it chose.
TfrmMZSF_PrintJKDSheet_WAXO_NEW::TfrmMZSF_PrintJKDSheet_WAXO_NEW(Report which)
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const char* const received = "收   款   金   额";
    const char* const refunded = "退  费";
    if (which == Report::QuickRep1) {
        // Any kind other than "3" makes QuickRepPreview leave out the number, the serial and the
        // overprint, and this list has no labels for them.
        m_kind = S("9");
        page(211.67, 279.93, 10, 10, 10, 10);
        report::BandReport& r = report();
        const double width = r.bandWidthMm();
        Band& t = r.band(BandKind::Title);
        t.addLabel(S("fpqd00"), QRectF(0, 0, width, 7), S("门诊作废发票清单"), handInFont(14, true), Qt::AlignHCenter | Qt::AlignTop);
        t.addLabel(S("jkrq00"), QRectF(0, 9, width, 0), {}, handInFont(9));
        const std::vector<HandInColumn> columns = {
            {"", "类型", "PLMC00", 16, "", left},        {"", "票据号", "PJXH00", 18, "", left},
            {"", "姓名", "XM0000", 14, "", left},        {"", "现金", "XJJE00", 13, ""},
            {"", "记账", "ZZJE00", 13, ""},              {"", "银行卡", "YHKJE0", 13, ""},
            {"", "退现金", "TCZFJE", 13, ""},            {"", "退记账", "TCJZJE", 13, ""},
            {"", "退银行卡", "TCYHK0", 13, ""},          {"", "打印日期", "DYRQ00", 18, "", left},
            {"", "打印人", "CZYXM0", 13, "", left},      {"", "作废日期", "HSRQ00", 18, "", left},
            {"", "作废人", "HSCZXM", 13, "", left},
        };
        Band& d = r.band(BandKind::Detail);
        d.heightMm = HandInRowMm;
        double x = 0;
        // The list draws its own table because it needs neither groups nor totals, nor the period
        // and number labels that handInTable would add. Its heading row is 6 high and starts at
        // the same top.
        for (const HandInColumn& c : columns) {
            t.addBox(QRectF(x, HeadTop, c.width, 6));
            t.addLabel({}, QRectF(x, HeadTop, c.width, 6), S(c.head), handInFont(8), Qt::AlignCenter);
            d.addBox(QRectF(x, 0, c.width, HandInRowMm));
            d.addField({}, QRectF(x + 0.5, 0, c.width - 1, HandInRowMm), QString::fromLatin1(c.field),
                       c.align & Qt::AlignRight ? S("0.00") : QString(), handInFont(7), c.align);
            x += c.width;
        }
        t.heightMm = HeadTop + 6;
        Band& s = r.band(BandKind::Summary);
        // Two of the three signatures are blank lines within this single text; the tabulator's
        // name is the label placed at 118 after it.
        s.addLabel({}, QRectF(0, 2, 0, 0), S("收费员:_______________         审核人:__________      制表人:"), handInFont(9));
        s.addLabel(S("zbr000"), QRectF(118, 2, 30, 0), {}, handInFont(9));
        s.addLabel(S("dyrq01"), QRectF(0, 8, 80, 0), {}, handInFont(9));
        return;
    }
    // The labels have no suffix here, and the members naming the sheet number and serial labels
    // are left as they are.
    if (which == Report::QuickRep) {
        page(227.54, 137.85, 10, 5, 3, 10);
        // The widths add up to 209.8 on a band of 212.54. Seven received columns share one heading
        // 99.4 wide.
        const std::vector<HandInColumn> columns = {
            {"", "票据类别", "PJMC00", 22, "", left},      {"", "起  止  号", "PJQYH0", 34, "", left},
            {received, "小计(1)", "PJHJJE", 14.2, "qrlbHJJE"}, {received, "现金(2)", "XJJE00", 14.2, "qrlbXJJE"},
            {received, "转账(3)", "ZZJE00", 14.2, "qrlbZZJE"}, {received, "银行卡(4)", "YHKJE0", 14.2, "qrlbYHK0"},
            {received, "记账(5)", "JZJE00", 14.2, "qrlbJZJE"}, {received, "其他(6)", "GFJE00", 14.2, "qrlbGFJE"},
            {received, "电子包(0)", "DZQBJE", 14.2, "qrlbDZQB"}, {refunded, "张数", "HSZFH0", 10, "qrlbHSZS", Qt::AlignCenter},
            {refunded, "现金(7)", "HSZFJE", 14.2, "qrlbHSJE"}, {refunded, "银行卡(8)", "HSYHK0", 14.2, "qrlbHSYHKJE"},
            {"", "应缴现 金(9)", "JKJE00", 16, "qrlbJKJE00"},
        };
        double top = handInTable(report(), {}, S("收费员交款日报表(门诊)"), columns, 8);
        Band& s = report().band(BandKind::Summary);
        top = captionLine(s, top, "应缴现金(9):", S("qrlbXJJE00"));
        top = captionLine(s, top, "应缴银行卡(10):", S("qrlbYHKJE00"));
        top = captionLine(s, top, "应缴支票(11):", S("qrlbZZJE00"));
        s.addLabel({}, QRectF(0, top, 0, 0), S("备注:"), handInFont(9));
        // Ties the column numbers together: the subtotal (1) is the sum of the six received
        // columns beside it, the electronic wallet (0) included.
        s.addLabel({}, QRectF(10, top, 150, 0), S("(1) = (2)+(3)+(4)+(5)+(6)+(0); (9) = (2)+(7); (10)=(4)+(8)"), handInFont(9));
        top = receiptBoxes(s, top + 5, {}, report().bandWidthMm(), true);
        signatureLine(s, top + 1, {}, "制表人:", true);
        return;
    }
    if (which == Report::QuickRep2) {
        // QuickRepPreview reads the number and serial through these names, so they must equal the
        // names handInTable builds from the suffix "_1".
        m_sheetLabel = S("qrlbPJH000_1");
        m_serialLabel = S("qrlbJKDNO0_1");
        page(182.83, 122.77, 10, 5, 3, 10);
        // The total names already carry the suffix, except ybzf00, which is filled under just that
        // name.
        const std::vector<HandInColumn> columns = {
            {"", "票据类别", "PJMC00", 22, "", left},        {"", "起  止  号", "PJQYH0", 34, "", left},
            {received, "小计(1)", "PJHJ00", 15, "qrlbHJJE_1"}, {received, "现金(2)", "XJJE00", 15, "qrlbXJJE_1"},
            {received, "公费(3)", "JZJE00", 15, "qrlbJZJE_1"}, {received, "医保(4)", "YBZF00", 15, "ybzf00"},
            {refunded, "张数", "HSZFH0", 10, "qrlbHSZS_1", Qt::AlignCenter}, {refunded, "现金(7)", "HSZFJE", 15, "qrlbHSJE_1"},
            {"", "应缴现 金(9)", "JKJE00", 16, "qrlbJKJE00_1"},
        };
        double top = handInTable(report(), S("_1"), S("收费员交款日报表(门诊)"), columns, 8);
        Band& s = report().band(BandKind::Summary);
        top = captionLine(s, top, "应缴现金(9):", S("qrlbXJJE00_1"));
        s.addLabel({}, QRectF(0, top, 0, 0), S("备注:"), handInFont(9));
        s.addLabel({}, QRectF(10, top, 150, 0), S("(1)=(2)+(3)+(4);(9)=(2)+(7); "), handInFont(9));
        top = receiptBoxes(s, top + 5, S("_1"), report().bandWidthMm(), true);
        signatureLine(s, top + 1, S("_1"), "制表人:", true);
        return;
    }
    // From here on the fourth layout is built, the widest one, with its own group for the amounts
    // due beside those received and refunded.
    m_sheetLabel = S("qrlbPJH000_2");
    m_serialLabel = S("qrlbJKDNO0_2");
    page(298.45, 137.85, 10, 5, 3, 10);
    const char* const due = "应缴金额";
    // The widths add up to 280 on a band of 283.45. Some fields feed two columns, such as ZZJE00
    // under (3) and (14), which the remark states to be equal; a mask set by field name through
    // formatFields therefore reaches both.
    const std::vector<HandInColumn> columns = {
        {"", "类型", "PJMC00", 18, "", left},              {"", "起  止  号", "PJQYH0", 28, "", left},
        {received, "小  计(1)", "SKPJHJ", 14, "qrlbHJJE_2"}, {received, "现  金(2)", "XJJE00", 14, "qrlbXJJE_2"},
        {received, "转  账(3)", "ZZJE00", 14, "qrlbZZJE_2"}, {received, "银行卡(4)", "YHKJE0", 14, "qrlbYHK0_2"},
        {received, "记  账(5)", "SKJZJE", 14, "qrlbJZJE_2"}, {received, "其它(6)", "GFJE00", 14, "qrlbGFJE_2"},
        {refunded, "张数(7)", "HSZFH0", 10, "qrlbHSZS_2", Qt::AlignCenter}, {refunded, "小 计(8)", "TKXJ00", 14, "HSHJJE_2"},
        {refunded, "现  金(9)", "HSZFJE", 14, "qrlbHSJE_2"}, {refunded, "银行卡(10)", "HSYHK0", 14, "qrlbHSYHKJE_2"},
        {refunded, "记 账(11)", "TKJZJE", 14, "HSJZ00_2"},  {due, "小 计(12)", "YJZHJ0", 14, "YJZJ00_2"},
        {due, "现 金(13)", "JKJE00", 14, "qrlbJKJE00_2"},  {due, "转 帐(14)", "ZZJE00", 14, "ZZZJE0_2"},
        {due, "银行卡(15)", "YJYKH0", 14, "YJYKH0_2"},     {due, "记 账(16)", "SKJZJE", 14, "JZZJE0_2"},
        {due, "其它(17)", "GFJE00", 14, "QTJE00_2"},
    };
    // Font size 7 instead of 8, since most of the nineteen columns are just 14 wide.
    double top = handInTable(report(), S("_2"), S("收费员交款日报表(门诊)"), columns, 7);
    Band& s = report().band(BandKind::Summary);
    top = captionLine(s, top, "应缴现金(9):", S("qrlbXJJE00_2"));
    top = captionLine(s, top, "应缴银行卡(10):", S("qrlbYHKJE00_2"));
    top = captionLine(s, top, "应缴支票(11):", S("qrlbZZJE00_2"));
    s.addLabel({}, QRectF(0, top, 0, 0), S("备注:"), handInFont(9));
    // Read it by column number: with (1) = 500 and (8) = 80, the due subtotal (12) is 420.
    s.addLabel({}, QRectF(10, top, 270, 0),
               S("(1)=(2)+(3)+(4)+(5)+(6);(8)=(9)+(10)+(11);(12)=(13)+(14)+(15)+(16)+(17);(12)=(1)-(8);(13)=(2)-(9);(3)=(14);"
                 "(15)=(4)-(10);(16)=(5)-(11)"),
               handInFont(8));
    top = receiptBoxes(s, top + 5, S("_2"), report().bandWidthMm(), true);
    signatureLine(s, top + 1, S("_2"), "制表人:", true);
}

TfrmMZSF_PrintJKDSheet_KOVA::TfrmMZSF_PrintJKDSheet_KOVA()
{
    // The band is 195 − 5 − 5 = 185 wide and the columns add up to exactly 185, so widening one
    // pushes the table over the margin.
    page(195, 135, 5, 5, 3, 5);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const char* const received = "收   款   金   额";
    const char* const refunded = "退  费";
    const std::vector<HandInColumn> columns = {
        {"", "票据类别", "PJMC00", 20, "", left},          {"", "起  止  号", "PJQYH0", 32, "", left},
        {received, "小计(1)", "PJHJJE", 15, "qrlbHJJE"},    {received, "现金(2)", "XJJE00", 15, "qrlbXJJE"},
        {received, "银行卡 (3)", "YHKJE0", 15, "qrlbYHK0"}, {received, "电子钱 包(9)", "DZQBJE", 15, "qrlbDZQB"},
        {received, "记账 (4)", "JZJE00", 15, "qrlbJZJE"},   {refunded, "张数", "HSZFH0", 10, "qrlbHSZS", Qt::AlignCenter},
        {refunded, "现金(5)", "HSZFJE", 15, "qrlbHSJE"},    {refunded, "银行卡 (6)", "HSYHK0", 15, "qrlbHSYHKJE"},
        {"", "应缴现 金(7)", "JKJE00", 18, "qrlbJKJE00"},
    };
    double top = handInTable(report(), {}, S("收费员交款日报表(门诊)"), columns, 8);
    Band& s = report().band(BandKind::Summary);
    top = captionLine(s, top, "应缴现金金额(7):", S("qrlbXJJE00"));
    top = captionLine(s, top, "银行卡金额(8):", S("qrlbYHKJE00"));
    s.addLabel({}, QRectF(0, top, 0, 0), S("备注:"), handInFont(9));
    s.addLabel({}, QRectF(10, top, 150, 0), S("(1) = (2)+(3)+(4)+(9); (7) = (2)+(5); (8)=(3)+(6)"), handInFont(9));
    // This sheet leaves out the invoice range, so the label qrlabfpqzh does not exist here and
    // must not be filled.
    top = receiptBoxes(s, top + 5, {}, report().bandWidthMm(), false);
    signatureLine(s, top + 1, {}, "制表人:", true);
}

// A single page with two tall text boxes side by side. Everything is on the summary band, so no
// detail rows are needed; the lines of both boxes come in as plain text.
TfrmMZSF_JZGYYBMX_Preview::TfrmMZSF_JZGYYBMX_Preview()
{
    page(210, 297, 10, 10, 10, 10);
    report().documentName = S("记账明细报表");
    Band& s = report().band(BandKind::Summary);
    const double width = report().bandWidthMm();
    s.addLabel({}, QRectF(0, 0, width, 9), S("公医医保记账明细报表"), handInFont(19), Qt::AlignHCenter | Qt::AlignTop);
    s.addLine(QPointF(0, 10), QPointF(width, 10));
    s.addLabel(S("QRLabel1"), QRectF(0, 12, 90, 0), S("收费员:"), handInFont(10));
    s.addText({}, QRectF(width - 80, 12, 80, 0), {Piece::literal(S("打印日期:")), Piece::printTime()}, handInFont(10),
              Qt::AlignRight | Qt::AlignTop);
    s.addLine(QPointF(0, 18), QPointF(width, 18));
    // On a band of 190 the left box runs from 5 to 84 and the right one from 106 to 185, with the
    // dividing line at 95 between them.
    s.addBox(QRectF(5, 20, 79, 146));
    s.addLine(QPointF(width / 2, 20), QPointF(width / 2, 166));
    s.addBox(QRectF(width - 84, 20, 79, 146));
    report::TextFont arial = handInFont(10);
    arial.family = S("Arial");
    // The text lies 2 inside its frame on each side, 75 by 142 within 79 by 146. The frame does
    // not grow with it, so both sizes have to change together.
    s.addLabel(S("GYJZ00"), QRectF(7, 22, 75, 142), {}, arial).wrap = true;
    s.addLabel(S("YBJZ00"), QRectF(width - 82, 22, 75, 142), {}, arial).wrap = true;
    // Fixed height: the frames end at 166, and 4 are left below them.
    s.heightMm = 170;
}

namespace {

// The columns have no groups and no totals, so the first and last entries are empty. The table is
// 355 wide in all. The last column has no field either and stays an empty box for remarks.
const HandInColumn CityColumns[] = {
    {"", "医院编号", "YYBH00", 14, "", Qt::AlignLeft | Qt::AlignVCenter},
    {"", "顺 序 号", "SXH000", 22, "", Qt::AlignLeft | Qt::AlignVCenter},
    {"", "时 间", "RQ0000", 16, "", Qt::AlignLeft | Qt::AlignVCenter},
    {"", "姓 名", "XM0000", 14, "", Qt::AlignCenter},
    {"", "医疗证号码", "YLZH00", 18, "", Qt::AlignLeft | Qt::AlignVCenter},
    {"", "就诊类型编码   ", "JZDM00", 14, "", Qt::AlignLeft | Qt::AlignVCenter},
    {"", "中药费", "ZYF000", 13, ""},
    {"", "西药费", "XYF000", 13, ""},
    {"", "治疗费", "ZLF000", 13, ""},
    {"", "检查费", "JCF000", 13, ""},
    {"", "床位费", "CWF000", 13, ""},
    {"", "护理费", "HLF000", 13, ""},
    {"", "手术费", "SSF000", 13, ""},
    {"", "输血费", "SXF000", 13, ""},
    {"", "高检费", "GJF000", 13, ""},
    {"", "化验费", "HYF000", 13, ""},
    {"", "诊  金", "ZCF000", 13, ""},
    {"", "诊    断", "ZD0000", 18, ""},
    {"", "记账合计", "JZJE00", 14, ""},
    {"", "自付比例", "ZFBL00", 12, ""},
    {"", "公费自付金额", "GYZFJE", 14, ""},
    {"", "公费记账金额", "GYJZJE", 14, ""},
    {"", "个人自费金额", "GRZFJE", 14, ""},
    {"", "合   计", "HJJE00", 14, ""},
    {"", "说明", "", 14, ""},
};

} // namespace

TFrmMzsf_GZMZJKYLFY::TFrmMzsf_GZMZJKYLFY()
{
    page(385.76, 295.01, 10, 10, 10, 10);
    report().documentName = S("门诊公医医疗费用");
    const double width = report().bandWidthMm();
    Band& t = report().band(BandKind::Title);
    t.addLabel(S("QRLabel1"), QRectF(0, 0, width, 8), S("门诊公医医疗费用"), handInFont(15), Qt::AlignHCenter | Qt::AlignTop);
    Band& d = report().band(BandKind::Detail);
    d.heightMm = HandInRowMm;
    double x = 0;
    // Headings start at 10 under the title and are 8 high, which gives the title band its height
    // of 18.
    for (const HandInColumn& c : CityColumns) {
        t.addBox(QRectF(x, 10, c.width, 8));
        t.addLabel({}, QRectF(x + 0.3, 10, c.width - 0.6, 8), S(c.head), handInFont(8), Qt::AlignCenter).wrap = true;
        d.addBox(QRectF(x, 0, c.width, HandInRowMm));
        // A column without a field gets its box but no text element.
        if (*c.field) {
            const QString field = QString::fromLatin1(c.field);
            // The diagnosis and the own-share ratio are right-aligned by the table's default but
            // are not amounts. Without the exception they would get "0.00" and later be caught by
            // formatFields as well.
            const bool amount = c.align & Qt::AlignRight && field != u"ZD0000" && field != u"ZFBL00";
            d.addField({}, QRectF(x + 0.5, 0, c.width - 1, HandInRowMm), field, amount ? S("0.00") : QString(), handInFont(8), c.align);
        }
        x += c.width;
    }
    t.heightMm = 18;
    report().band(BandKind::Summary).addText({}, QRectF(0, 2, 100, 0), {Piece::literal(S("打印日期:")), Piece::printTime()},
                                             handInFont(9));
}

// Applies page settings over the constructor's. Zero or less means "not set" and keeps the present
// value, so a margin of exactly 0 cannot be asked for. The columns were placed by the constructor
// and are not moved or resized here.
void TFrmMzsf_GZMZJKYLFY::setPage(double widthMm, double lengthMm, double left, double right, double top, double bottom,
                                 bool portrait)
{
    report::BandReport& r = report();
    if (widthMm > 0)
        r.paper.widthMm = widthMm;
    if (lengthMm > 0)
        r.paper.lengthMm = lengthMm;
    // Unlike the sizes, the orientation has no "not set" value and is overwritten on every call.
    r.paper.orientation = portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    if (left > 0)
        r.margins.leftMm = left;
    if (right > 0)
        r.margins.rightMm = right;
    if (top > 0)
        r.margins.topMm = top;
    if (bottom > 0)
        r.margins.bottomMm = bottom;
}

} // namespace his::slips
