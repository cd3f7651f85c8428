/*
 * Builds the page layouts of outpatient day fee lists in code and fills them with rows. The
 * constructor picks a branch by form name and places titles, captions, columns and footers; the
 * report name chooses between variants of a form. One-patient layouts get their heads through
 * setLabel and their lines through setItems, while print-all layouts read heads, lines and totals
 * from the rows that setLists builds. Layout and rows meet through column names, so a name changed
 * on one side must change on the other. setWrapping has to come before setItems, which reads the
 * break setting while building rows.
 */
#include "DayListLayouts.h"

#include "platform/core/Text.h"
#include "platform/report/ReportError.h"
#include "session/ChargeParameters.h"
#include "slips/engine/DayLists.h"

namespace his::slips {

namespace {

using report::Band;
using report::BandKind;
using report::Piece;

// Widths are relative: addColumns scales them by their total. In a set totalling 110, a column of
// 40 gets 40/110 of the span, so adding a column narrows the others.
struct Col {
    const char* caption;
    const char* captionName;   // a caption the printer may change, else empty
    const char* field;
    const char* format;
    double width;              // share of the band width
    bool right;
};

struct Head {
    const char* caption;
    const char* captionName;
    const char* label;   // the label the printer fills (one-patient) or the field (print-all)
};

report::TextFont dayListFont(double size = 9, bool bold = false)
{
    report::TextFont f;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

// The title takes the top 7 mm. The layouts count on that: heads start at 9 mm, columns at 15 mm,
// and the 5 mm caption row ends at the header height of 20 mm.
void addTitle(Band& band, const char* name, const QString& text, double width, double size = 12)
{
    band.addLabel(QString::fromLatin1(name), QRectF(0, 0, width, 7), text, dayListFont(size, true), Qt::AlignHCenter | Qt::AlignTop);
}

// Caption and value pairs spread over one line; with `fields` the values are columns of the rows.
void addHeads(Band& band, double y, const std::vector<Head>& heads, double width, bool fields)
{
    const double step = width / double(std::max<size_t>(heads.size(), 1));
    double x = 0;
    for (const Head& h : heads) {
        const QString caption = S(h.caption);
        // 3.4 mm a character with a floor of 10 mm: "姓名:" has three characters and gets 10.2,
        // "时间段:" has four and gets 13.6. The value takes what is left of the step.
        const double cw = std::max(10.0, caption.size() * 3.4);
        band.addLabel(QString::fromLatin1(h.captionName), QRectF(x, y, cw, 5), caption, dayListFont());
        // As a field, the label text is both the element's name and the row column it reads. As a
        // label it starts empty and waits for setLabel under that name.
        if (fields)
            band.addField(QString::fromLatin1(h.label), QRectF(x + cw, y, step - cw, 5), QString::fromLatin1(h.label), {}, dayListFont());
        else
            band.addLabel(QString::fromLatin1(h.label), QRectF(x + cw, y, step - cw, 5), {}, dayListFont());
        x += step;
    }
}

// Column captions on `header` at y and the row fields on `detail`, boxed; `prefix` names the
// fields of a slot ("L_", "R_") and `from`/`span` place the columns in part of the width.
void addColumns(Band& header, double y, Band& detail, const std::vector<Col>& cols, double from, double span,
                const QString& prefix = {}, const QString& captionSuffix = {})
{
    double total = 0;
    for (const Col& c : cols)
        total += c.width;
    double x = from;
    for (const Col& c : cols) {
        const double w = span * c.width / total;
        // The suffix goes to named captions only. It keeps the right half apart from the left in
        // the two-up list, QRLabel8 against QRLabel8_2, so that either can be set.
        const QString captionName = c.captionName[0] ? QString::fromLatin1(c.captionName) + captionSuffix : QString();
        header.addLabel(captionName, QRectF(x, y, w, 5), S(c.caption), dayListFont(9, true), Qt::AlignHCenter | Qt::AlignTop);
        header.addBox(QRectF(x, y, w, 5));
        const Qt::Alignment align = (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
        report::TextElement& e = detail.addField(prefix + QString::fromLatin1(c.field), QRectF(x, 0, w, 5),
                                                 prefix + QString::fromLatin1(c.field), S(c.format), dayListFont(), align);
        e.wrap = true;
        detail.addBox(QRectF(x, 0, w, 5));
        x += w;
    }
    // Item texts wrap and the band may grow with them from 5 mm. A second call for the right half
    // sets the same values again.
    detail.heightMm = 5;
    detail.grows = true;
}

// Slot labels (one-patient two-up summary) named qrlbMC_n, qrlbGG_n, ...
void addSlotLabels(Band& band, double y, int slot, double from, double span)
{
    const char* names[] = {"qrlbMC_", "qrlbGG_", "qrlbDW_", "qrlbDJ_", "qrlbSL_", "qrlbJE_"};
    // The same widths as in slotColumns(), totalling 88, so that the footer texts stand under
    // their columns. Changing one list means changing the other, and the right alignment from
    // index 2 on as well.
    const double widths[] = {30, 14, 8, 14, 8, 14};
    double x = from;
    for (int i = 0; i < 6; ++i) {
        const double w = span * widths[i] / 88.0;
        band.addLabel(QString::fromLatin1(names[i]) + QString::number(slot), QRectF(x, y, w, 5), {}, dayListFont(8),
                      (i >= 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        x += w;
    }
}

const std::vector<Col>& slotColumns()
{
    // One shared list for the two-up and two-column layouts. Code that needs another caption works
    // on a copy, as the print-all branch does with index 3.
    static const std::vector<Col> cols = {{"项目名称", "", "MC", "", 30, false}, {"规格", "", "GG", "", 14, false},
                                          {"单位", "", "DW", "", 8, true},      {"单价/自付", "QRLabel8", "DJ", "", 14, true},
                                          {"数量", "", "SL", "", 8, true},       {"金额(元)", "", "JE", "", 14, true}};
    return cols;
}

// The six texts of an item slot.
QStringList slotTexts(const db::Row& r)
{
    // The order must match SlotKeys and the qrlb name lists, which are paired with these texts by
    // index. Price and quantity are written in plain form, the amount with two decimals.
    return {r.str(u"XMMC00").trimmed(), r.str(u"XMGG00").trimmed(), r.str(u"XMDW00").trimmed(),
            r.money(u"XMDJ00").plainText(), r.money(u"XMSL00").plainText(), r.money(u"HJJE00").toString(2)};
}

// Prefixed with L_, R_, F3_ or F4_ these become the row columns of the slots, such as L_MC or
// F4_JE.
const char* const SlotKeys[] = {"MC", "GG", "DW", "DJ", "SL", "JE"};

QString fromUtf(const char* text) { return QString::fromUtf8(text); }

// The "%" column: the ratio fraction times 100, after the item's insurance class when the line has one.
QString ratioCell(const db::Row& r)
{
    // An item set without the column gives an empty cell, and a text that is no number is shown as
    // it is. The percent sign is added only in the form with the insurance class.
    const QString ratio = r.has(u"ZFBL00") ? r.str(u"ZFBL00") : QString();
    const std::optional<Money> fraction = Money::parse(ratio.trimmed());
    if (!fraction)
        return ratio;
    if (r.has(u"YBLB00"))
        return r.str(u"YBLB00").trimmed() + RatioPercentText(*fraction) + S("%");
    return RatioPercentText(*fraction);
}

} // namespace

// Each form branch sets paper, bands and flags and returns; a name that matches none of them ends
// in the ReportError at the bottom.
DayListForm::DayListForm(const QString& form, const QString& reportName) : m_form(form), m_reportName(reportName)
{
    m_breaks = form == u"TfrmMZSF_PreviewRQD_new" && reportName == u"QuickRep";
    report::BandReport& r = report();
    r.documentName = S("病人费用日清单预览");
    // Takes top, bottom, left, right, but the margins are stored as left, top, right, bottom.
    // paper(215.11, 270.23, 10, 10, 3, 3) gives 10 mm above and below and 3 mm at the sides.
    const auto paper = [&r](double w, double l, double top, double bottom, double left, double right) {
        r.paper = {w, l};
        r.margins = {left, top, right, bottom};
    };
    Band& ph = r.band(BandKind::PageHeader);
    Band& detail = r.band(BandKind::Detail);
    Band& summary = r.band(BandKind::Summary);
    // A function, not a value: the branches set the paper after this point, and the band width has
    // to be asked for once that is done.
    const auto width = [&r] { return r.bandWidthMm(); };
    const auto foot = [&](double y, const std::vector<std::pair<const char*, const char*>>& items, bool printTime) {
        const double step = width() / double(items.size() + (printTime ? 1 : 0));
        double x = 0;
        for (const auto& [caption, name] : items) {
            const QString c = fromUtf(caption);
            // Without a caption the value label starts at the left edge of its part and gets the
            // whole of it.
            const double cw = c.isEmpty() ? 0 : std::max(10.0, c.size() * 3.4);
            if (!c.isEmpty())
                summary.addLabel({}, QRectF(x, y, cw, 5), c, dayListFont());
            summary.addLabel(QString::fromLatin1(name), QRectF(x + cw, y, step - cw, 5), {}, dayListFont());
            x += step;
        }
        if (printTime)
            summary.addText(S("qrlbPrintTime"), QRectF(x, y, step, 5), {Piece::literal(S("打印时间:")), Piece::printTime()}, dayListFont());
        summary.heightMm = std::max(summary.heightMm, y + 6);
    };

    if (form == u"TfrmMZSF_PreviewRQD" || form == u"TfrmMZSF_PreviewRQD_KOVA") {
        const bool kova = form == u"TfrmMZSF_PreviewRQD_KOVA";
        if (kova)
            paper(135.2, 195.0, 10, 10, 5, 5);
        else
            paper(208.23, 91.81, 10, 10, 10, 10);
        addTitle(ph, "QRLabel1", S("福建省医疗机构门诊费用日清单"), width());
        if (!kova)   // the audit's fee list names the invoice's serial here
            ph.addLabel(S("qrlbPJXH"), QRectF(width() * 0.75, 3, width() * 0.25, 5), {}, dayListFont(), Qt::AlignRight | Qt::AlignTop);
        if (kova)
            addHeads(ph, 9, {{"病历号:", "", "qrlbMZH"}, {"姓名:", "", "qrlbName"}, {"性别:", "", "qrlbBRXB"}, {"年龄:", "", "qrlbNL"}}, width(), false);
        else
            addHeads(ph, 9, {{"病历号:", "", "qrlbMZH"}, {"姓名:", "", "qrlbName"}, {"性别:", "", "qrlbBRXB"},
                             {"日期:", "QRLabel4", "qrlbDate"}, {"时间段:", "qrlb1", "qrlbSJD"}}, width(), false);
        // Both forms share these fields and differ in captions; the price has four decimals and
        // the amount two. KOVA adds the ratio column below, which raises the width total from 110
        // to 122 and gives the others smaller shares.
        std::vector<Col> cols = {{kova ? "项目名称" : "药品或医疗项目名称", "", "XMMC00", "", 40, false},
                                 {"规格", "", "XMGG00", "", 18, false},
                                 {kova ? "单位" : "计量单位", "", "XMDW00", "", 12, false},
                                 {kova ? "单价" : "单价/自付", "QRLabel8", "XMDJ00", "0.0000", 16, true},
                                 {"数量", "", "XMSL00", "", 10, true},
                                 {"金额(元)", "", "HJJE00", "0.00", 14, true}};
        if (kova)
            cols.push_back({"自付比例", "", "ZFBL_PCT", "", 12, true});
        addColumns(ph, 15, detail, cols, 0, width());
        ph.heightMm = 20;
        if (kova) {
            foot(1, {{"合计金额:", "qrlbSumAmount"}, {"操作员:", "qrlbCZYXM"}, {"", "qrlbYYMC"}}, false);
            // Stands on a second line below foot(), from 7 to 12 mm, so the band is set to 13 mm;
            // the 7 mm left by foot() would be too short for it.
            summary.addText(S("qrlbDYRQ"), QRectF(0, 7, width(), 5), {Piece::literal(S("打印日期:")), Piece::printTime(S("YYYY-MM-DD"))}, dayListFont());
            summary.heightMm = 13;
        } else {
            foot(1, {{"合计金额:", "qrlbSumAmount"}, {"", "qrlbzfje00"}, {"操作员:", "qrlbCZYXM"}, {"", "qrlbYYMC"}, {"", "qrlbFYRQ00"}}, false);
        }
        return;
    }
    if (form == u"TfrmMZSF_PreviewRQD_new") {
        paper(210.0, 145.0, 10, 10, 10, 10);
        // The second variant has label names of its own, ending in 1 (qrlbName1 for qrlbName).
        // Texts must be sent to the names of the variant that was opened, since setLabel ignores
        // names a layout lacks.
        const bool second = reportName == u"QuickRep1";
        addTitle(ph, second ? "QRLabel17" : "QRLabel1", S("门诊费用日清单"), width());
        if (second)
            addHeads(ph, 9, {{"姓名:", "", "qrlbName1"}, {"门诊号:", "", "qrlbMZH1"}}, width(), false);
        else
            addHeads(ph, 9, {{"姓名:", "", "qrlbName"}, {"门诊号:", "", "qrlbMZH"}, {"日期:", "QRLabel4", "qrlbDate"}}, width(), false);
        // Both variants show the same nine fields with a width total of 128. In the second the
        // quantity stands before the price, in the other after it.
        const std::vector<Col> cols =
            second ? std::vector<Col>{{"日期", "", "QDH000", "", 14, false},
                                      {"药品或医疗  项目编码", "", "GJBM00", "", 18, false},
                                      {"费用项目   名 称", "", "XMMC00", "", 30, false},
                                      {"规格或 说  明", "", "XMGG00", "", 16, false},
                                      {"计量 单位", "", "XMDW00", "", 8, false},
                                      {"数量", "", "XMSL00", "", 8, true},
                                      {"单  价 (元)", "", "XMDJ00", "0.0000", 12, true},
                                      {"总   额  (元)", "", "HJJE00", "0.00", 12, true},
                                      {"医保自付 比例(%)", "", "ZFBL_PCT", "", 10, true}}
                   : std::vector<Col>{{"日期", "", "QDH000", "", 14, false},
                                      {"项目编码", "", "GJBM00", "", 18, false},
                                      {"药品和医疗项目名称", "", "XMMC00", "", 30, false},
                                      {"规格/说明", "", "XMGG00", "", 16, false},
                                      {"计量单位", "", "XMDW00", "", 8, false},
                                      {"单价", "", "XMDJ00", "0.0000", 12, true},
                                      {"数量", "", "XMSL00", "", 8, true},
                                      {"金额(元)", "", "HJJE00", "0.00", 12, true},
                                      {"自付(%)", "", "ZFBL_PCT", "", 10, true}};
        addColumns(ph, 15, detail, cols, 0, width());
        ph.heightMm = 20;
        if (second)
            foot(1, {{"", "QrlbZHYE1"}, {"合计金额:", "qrlbSumAmount1"}, {"操作员:", "qrlbCZYXM1"}, {"打印时间:", "qrlbDate1"}}, false);
        else
            foot(1, {{"", "qrlbJFJE"}, {"", "QrlbZHYE"}, {"合计金额:", "qrlbSumAmount"}, {"", "qrlbJMJE"}, {"操作员:", "qrlbCZYXM"}}, true);
        return;
    }
    if (form == u"TfrmZYSF_PreviewZYRQD_DL") {
        // Makes setItems build L_ and R_ columns in place of the plain item columns; the detail
        // fields added below read just those.
        m_twoUp = true;
        paper(215.11, 270.23, 10, 10, 3, 3);
        addTitle(ph, "QRLabel1", S("福建省医疗机构门诊费用清单"), width());
        addHeads(ph, 9, {{"病历号:", "", "qrlbMZH"}, {"姓名:", "", "qrlbName"}, {"性别:", "", "qrlbBRXB"}, {"日期:", "", "qrlbDate"}}, width(), false);
        const double half = width() / 2;
        addColumns(ph, 15, detail, slotColumns(), 0, half, S("L_"));
        addColumns(ph, 15, detail, slotColumns(), half, half, S("R_"), S("_2"));
        ph.heightMm = 20;
        // Slots 3 and 4 take the footer items chosen by TwoUpSlots. They fill the first 5 mm,
        // which is why the foot line starts at 6.
        addSlotLabels(summary, 0, 3, 0, half);
        addSlotLabels(summary, 0, 4, half, half);
        foot(6, {{"合计金额:", "qrlbSumAmount"}, {"", "qrlbzfje00"}, {"操作员:", "qrlbCZYXM"}, {"", "qrlbYYMC"}}, true);
        return;
    }
    if (form == u"TfrmMZSF_HZFYMX_Preview" || form == u"TfrmMZSF_HZFYMX_Preview_small" || form == u"TfrmZYSF_PreviewZYRQD_DL_small") {
        paper(210.0, 148.0, 10, 10, 10, 10);
        const bool xp = reportName == u"QuickRep_xp";
        const bool dlSmall = form == u"TfrmZYSF_PreviewZYRQD_DL_small";
        const QString sfx = xp ? S("_xp") : QString();
        // With QuickRep_xp the head and foot labels carry the suffix: qrlbName becomes
        // qrlbName_xp. The title and the price caption do not go through this.
        const auto nm = [&sfx](const char* base) { return QString::fromLatin1(base) + sfx; };
        const QByteArray name = nm("qrlbName").toLatin1(), mzh = nm("qrlbMZH").toLatin1(), date = nm("qrlbDate").toLatin1(),
                         sex = nm("qrlbBRXB").toLatin1(), sum = nm("qrlbSumAmount").toLatin1(), zf = nm("qrlbzfje00").toLatin1(),
                         czy = nm("qrlbCZYXM").toLatin1(), yymc = nm("qrlbYYMC").toLatin1();
        addTitle(ph, "QRLabel1", dlSmall ? S("芸台省医疗机构门诊费用清单") : S("芸台省医疗机构门诊费用明细信息"), width());
        if (dlSmall)
            addHeads(ph, 9, {{"姓名:", "", name.constData()}, {"日期:", "", date.constData()}, {"病历号:", "", mzh.constData()}, {"性别:", "", sex.constData()}}, width(), false);
        else
            addHeads(ph, 9, {{"姓名:", "", name.constData()}, {"病历号:", "", mzh.constData()}, {"日期:", "", date.constData()}, {"性别:", "", sex.constData()}}, width(), false);
        // The order of the tests matters: the DL_small form gets its own columns even when the
        // report name is QuickRep_xp. Its columns have no number format, and FPXMMC is shown in
        // the last set alone.
        std::vector<Col> cols;
        if (dlSmall)
            cols = {{"项目名称", "", "XMMC00", "", 40, false}, {"规格", "", "XMGG00", "", 18, false}, {"单位", "", "XMDW00", "", 10, false},
                    {"单价/自付", "QRLabel8", "XMDJ00", "", 16, true}, {"数量", "", "XMSL00", "", 10, true}, {"金额(元)", "", "HJJE00", "", 14, true}};
        else if (xp)
            cols = {{"费用日期", "", "QDH000", "", 14, false}, {"国家编码", "", "GJBM00", "", 16, false},
                    {"药品或医疗项目名称", "", "XMMC00", "", 36, false}, {"规格", "", "XMGG00", "", 16, false},
                    {"计量单位", "", "XMDW00", "", 10, false}, {"单价(元)/自付", "QRLabelZFJE_XP", "XMDJ00", "0.0000", 16, true},
                    {"数量", "", "XMSL00", "", 10, true}, {"金额(元)", "", "HJJE00", "0.00", 14, true}};
        else
            cols = {{"票据项目", "QRLabel14", "FPXMMC", "", 16, false}, {"药品或医疗项目名称", "", "XMMC00", "", 36, false},
                    {"规格", "", "XMGG00", "", 16, false},
                    {form == u"TfrmMZSF_HZFYMX_Preview_small" ? "单位" : "计量单位", "", "XMDW00", "", 10, false},
                    {"单价(元)/自付", "QRLabel8", "XMDJ00", "0.0000", 16, true}, {"数量", "", "XMSL00", "", 10, true},
                    {"金额(元)", "", "HJJE00", "0.00", 14, true}};
        addColumns(ph, 15, detail, cols, 0, width());
        ph.heightMm = 20;
        if (dlSmall)
            foot(1, {{"操作员:", czy.constData()}, {"", yymc.constData()}, {"合计金额:", sum.constData()}, {"", zf.constData()}}, true);
        else
            foot(1, {{"操作员:", czy.constData()}, {"合计金额:", sum.constData()}, {"", yymc.constData()}, {"", zf.constData()}}, false);
        return;
    }

    // The print-all lists: one group per list.
    m_printAll = true;
    paper(210.0, 148.0, 10, 10, 10, 10);
    // setLists writes the list's QDHZYH into each of its rows, and the group is formed on that
    // column. The header is repeated where a list runs on to another page.
    report::Group& g = r.addGroup(S("QDHZYH"));
    g.repeatHeader = true;
    Band& gh = g.header;
    Band& gf = g.footer;
    const auto groupFoot = [&](double y, const std::vector<std::tuple<const char*, const char*, const char*>>& items, bool printTime) {
        // caption, caption name, field (or a label name starting "qrlb")
        const double step = width() / double(items.size() + (printTime ? 1 : 0));
        double x = 0;
        for (const auto& [caption, captionName, value] : items) {
            const QString c = fromUtf(caption);
            const double cw = c.isEmpty() && !captionName[0] ? 0 : std::max(10.0, c.size() * 3.4);
            // A caption name starting with F is a row column, such as FSELFPAYCAP, so the caption
            // can be blank for one list and shown for the next. Other captions are fixed text.
            if (cw > 0)
                gf.addText(QString::fromLatin1(captionName), QRectF(x, y, cw, 5),
                           captionName[0] && QLatin1String(captionName).startsWith(u'F') ? std::vector<Piece>{Piece::field(QString::fromLatin1(captionName))}
                                                                                        : std::vector<Piece>{Piece::literal(c)},
                           dayListFont());
            const QString v = QString::fromLatin1(value);
            // Names starting with qrlb become labels that setLabel fills with one text for the
            // whole print; others are read from the rows and change with the list.
            if (v.startsWith(u"qrlb") || v.startsWith(u"Qrlb"))
                gf.addLabel(v, QRectF(x + cw, y, step - cw, 5), {}, dayListFont());
            else
                gf.addField(v, QRectF(x + cw, y, step - cw, 5), v, {}, dayListFont());
            x += step;
        }
        if (printTime)
            gf.addText(S("qrlbPrintTime"), QRectF(x, y, step, 5), {Piece::literal(S("打印日期:")), Piece::printTime()}, dayListFont());
        gf.heightMm = std::max(gf.heightMm, y + 7);
    };
    if (form == u"TfrmBQ_PreviewRQD" || form == u"TfrmBQ_PreviewRQD1" || form == u"TfrmBQ_PreviewRQD_QL") {
        const bool ql = form == u"TfrmBQ_PreviewRQD_QL";
        // Makes setLists fill the L_, R_, F3_ and F4_ columns for this form; for the others it
        // leaves them blank.
        m_twoColumn = ql;
        if (!ql)
            r.documentName = S("病人费用日清单预览");
        else
            r.documentName = S("打印");
        addTitle(gh, "QRLabel1", S("芸台省医疗机构门诊费用日清单"), width());
        addHeads(gh, 9, {{"病历号:", "", "BRBLH0"}, {"姓名:", "", "XM0000"}, {"性别:", "", "XB0000"}, {"日期：", "", "QDH_TEXT"}}, width(), true);
        if (ql) {
            const double half = width() / 2;
            // The price captions follow the list's fee class: fields of the rows.
            std::vector<Col> cols = slotColumns();
            // Index 3 is the price column. Its fixed caption is blanked because the wording
            // depends on the list's fee class; the PRICECAP fields are laid over the gap.
            cols[3] = {"", "", "DJ", "", 14, true};
            addColumns(gh, 15, detail, cols, 0, half, S("L_"));
            addColumns(gh, 15, detail, cols, half, half, S("R_"));
            // The price column starts at 52 of 88, which is 30 + 14 + 8, and is 14 wide. A change
            // to the widths in slotColumns() has to be carried over here. Both halves read the
            // same PRICECAP column.
            gh.addField(S("PRICECAP_L"), QRectF(half * 52 / 88, 15, half * 14 / 88, 5), S("PRICECAP"), {}, dayListFont(9, true), Qt::AlignHCenter | Qt::AlignTop);
            gh.addField(S("PRICECAP_R"), QRectF(half + half * 52 / 88, 15, half * 14 / 88, 5), S("PRICECAP"), {}, dayListFont(9, true), Qt::AlignHCenter | Qt::AlignTop);
            // The footer's slots: the last one or two items of the list.
            double x = 0;
            // x is not reset between the sides: after the six F3_ cells it stands at half the
            // width, where F4_ begins.
            for (const char* side : {"F3_", "F4_"}) {
                const double widths[] = {30, 14, 8, 14, 8, 14};
                for (int i = 0; i < 6; ++i) {
                    const double w = half * widths[i] / 88.0;
                    const QString f = QString::fromLatin1(side) + QString::fromLatin1(SlotKeys[i]);
                    gf.addField(f, QRectF(x, 0, w, 5), f, {}, dayListFont(8), (i >= 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
                    x += w;
                }
            }
            groupFoot(6, {{"合计金额:", "", "SUMTEXT"}, {"", "", "SELFPAYTEXT"}, {"操作员:", "", "qrlbCZYXM"}, {"", "", "qrlbYYMC"}}, true);
        } else {
            addColumns(gh, 15, detail,
                       {{"项目名称", "", "XMMC00", "", 40, false}, {"规格", "", "XMGG00", "", 18, false}, {"单位", "", "XMDW00", "", 10, false},
                        {"", "", "XMDJ00", "0.0000", 16, true}, {"数量", "", "XMSL00", "", 10, true}, {"金额(元)", "", "HJJE00", "0.00", 14, true}},
                       0, width());
            // The same overlay for a single set of columns: 40 + 18 + 10 = 68 of the total 108,
            // then 16 for the price.
            gh.addField(S("PRICECAP"), QRectF(width() * 68 / 108, 15, width() * 16 / 108, 5), S("PRICECAP"), {}, dayListFont(9, true), Qt::AlignHCenter | Qt::AlignTop);
            groupFoot(1, {{"合计金额:", "", "SUMTEXT"}, {"", "FSELFPAYCAP", "SELFPAYTEXT"}, {"操作员:", "", "qrlbCZYXM"}, {"", "", "qrlbYYMC"}}, true);
        }
        gh.heightMm = 20;
        return;
    }
    if (form == u"TfrmBQ_PreviewRQD_NEW") {
        const bool second = reportName == u"QuickRep1";
        addTitle(gh, second ? "QRLabel17" : "QRLabel1", S("门诊费用日清单"), width());
        if (second)
            addHeads(gh, 9, {{"门诊号:", "", "BRBLH0"}, {"姓名:", "", "XM0000"}}, width(), true);
        else
            addHeads(gh, 9, {{"门诊号:", "", "BRBLH0"}, {"姓名:", "", "XM0000"}, {"日期：", "", "QDH_TEXT"}}, width(), true);
        const std::vector<Col> cols =
            second ? std::vector<Col>{{"日期", "", "QDH000", "", 14, false}, {"药品或医疗  项目编码", "", "GJBM00", "", 18, false},
                                      {"费用项目   名 称", "", "XMMC00", "", 30, false}, {"规格或 说  明", "", "XMGG00", "", 16, false},
                                      {"计量 单位", "", "XMDW00", "", 8, false}, {"单  价 (元)", "", "XMDJ00", "0.0000", 12, true},
                                      {"数量", "", "XMSL00", "", 8, true}, {"总  额   (元)", "", "HJJE00", "0.00", 12, true},
                                      {"医保自付 比例(%)", "", "ZFBL_PCT", "", 10, true}}
                   : std::vector<Col>{{"日期", "", "QDH000", "", 14, false}, {"项目编码", "", "GJBM00", "", 18, false},
                                      {"药品和医疗项目名称", "", "XMMC00", "", 30, false}, {"规格/说明", "", "XMGG00", "", 16, false},
                                      {"计量单位", "", "XMDW00", "", 8, false}, {"单价", "", "XMDJ00", "0.0000", 12, true},
                                      {"数量", "", "XMSL00", "", 8, true}, {"金额(元)", "", "HJJE00", "0.00", 12, true},
                                      {"自付(%)", "", "ZFBL_PCT", "", 10, true}};
        addColumns(gh, 15, detail, cols, 0, width());
        gh.heightMm = 20;
        if (second) {
            groupFoot(1, {{"合计金额:", "", "SUMTEXT"}, {"操作员:", "", "qrlbCZYXM1"}, {"打印时间:", "", "qrlbDate1"}}, false);
        } else {
            groupFoot(1, {{"合计金额:", "", "SUMTEXT"}, {"", "FSELFPAYCAP", "SELFPAYTEXT"}, {"", "FJMCAP", "JMTEXT"}, {"操作员:", "", "qrlbCZYXM"}}, false);
            // A second foot line from 7 to 12 mm, hence 13 mm in place of the 8 that groupFoot()
            // set.
            gf.addText(S("qrlbPrintTime"), QRectF(0, 7, width(), 5), {Piece::literal(S("打印时间:")), Piece::printTime()}, dayListFont());
            gf.heightMm = 13;
        }
        return;
    }
    throw report::ReportError(S("没有这个日清单格式: ") + form);
}

bool DayListForm::hasLabel(const QString& name)
{
    try {
        label(name);
        return true;
    } catch (const report::ReportError&) {
        return false;
    }
}

// A name the layout lacks is ignored, so the same set of texts can be sent to different layouts;
// the KOVA form, for example, has no qrlbPJXH.
void DayListForm::setLabel(const QString& name, const QString& text)
{
    if (hasLabel(name))
        label(name).setText(text);
}

// A size or margin of zero or less keeps the layout's own value, so a zero margin cannot be set
// through here. The orientation is replaced on each call. Margins come as top, left, bottom,
// right, unlike in the constructor's paper helper.
void DayListForm::setPage(double widthMm, double lengthMm, bool portrait, double top, double left, double bottom, double right)
{
    report::BandReport& r = report();
    if (widthMm > 0)
        r.paper.widthMm = widthMm;
    if (lengthMm > 0)
        r.paper.lengthMm = lengthMm;
    r.paper.orientation = portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    if (top > 0)
        r.margins.topMm = top;
    if (left > 0)
        r.margins.leftMm = left;
    if (bottom > 0)
        r.margins.bottomMm = bottom;
    if (right > 0)
        r.margins.rightMm = right;
}

// Call it before setItems: m_breaks is read while the rows are built, and a later change does not
// reach them. The wrap flag applies to layouts whose fields carry these plain names; the prefixed
// two-up fields are not touched.
void DayListForm::setWrapping(bool on)
{
    m_breaks = on && m_form == u"TfrmMZSF_PreviewRQD_new" && m_reportName == u"QuickRep";
    for (const char* f : {"GJBM00", "XMMC00", "XMGG00"})
        if (hasLabel(QString::fromLatin1(f)))
            label(QString::fromLatin1(f)).wrap = on;
}

void DayListForm::setItems(const db::ResultSet& items)
{
    if (m_twoUp) {
        // TwoUpSlots pairs item indexes into lines and names two for the footer. A negative index
        // stands for an empty place and yields six blank texts.
        const SlotLines s = TwoUpSlots(int(items.size()));
        QStringList columns;
        for (const char* side : {"L_", "R_"})
            for (const char* k : SlotKeys)
                columns << QString::fromLatin1(side) + QString::fromLatin1(k);
        auto rows = std::make_shared<report::TableRows>(columns);
        for (const auto& [left, right] : s.lines) {
            std::vector<db::Value> v;
            for (int index : {left, right}) {
                const QStringList t = index >= 0 ? slotTexts(items[index]) : QStringList(6, QString());
                for (const QString& x : t)
                    v.emplace_back(x);
            }
            rows->add(std::move(v));
        }
        // The footer items go into the summary's labels, not into rows. Empty places are written
        // too, which clears texts from an earlier call.
        for (int slot : {3, 4}) {
            const int index = slot == 3 ? s.footLeft : s.footRight;
            const QStringList t = index >= 0 ? slotTexts(items[index]) : QStringList(6, QString());
            const char* names[] = {"qrlbMC_", "qrlbGG_", "qrlbDW_", "qrlbDJ_", "qrlbSL_", "qrlbJE_"};
            for (int i = 0; i < 6; ++i)
                setLabel(QString::fromLatin1(names[i]) + QString::number(slot), t[i]);
        }
        setRows(rows);
        return;
    }
    const bool breaks = m_breaks;
    // rows->add() fills these by position, so a column added here needs its value at the same
    // place below.
    QStringList columns = {S("QDH000"), S("GJBM00"), S("FPXMMC"), S("XMMC00"), S("XMGG00"), S("XMDW00"),
                           S("XMDJ00"), S("XMSL00"), S("HJJE00"), S("ZFBL_PCT")};
    auto rows = std::make_shared<report::TableRows>(columns);
    for (const db::Row& r : items) {
        // QDH000, GJBM00 and FPXMMC may be absent from an item set and are blank then. The price
        // is passed on as read and the amount as Money, while the quantity is turned into text
        // here. With breaks on, codes are split at 12 and names and specifications at 11.
        rows->add({db::Value(r.has(u"QDH000") ? r.str(u"QDH000") : QString()),
                   db::Value(breaks ? BreakEvery(r.has(u"GJBM00") ? r.str(u"GJBM00") : QString(), 12) : (r.has(u"GJBM00") ? r.str(u"GJBM00") : QString())),
                   db::Value(r.has(u"FPXMMC") ? r.str(u"FPXMMC") : QString()),
                   db::Value(breaks ? BreakEvery(r.str(u"XMMC00"), 11) : r.str(u"XMMC00")),
                   db::Value(breaks ? BreakEvery(r.str(u"XMGG00"), 11) : r.str(u"XMGG00")), db::Value(r.str(u"XMDW00")),
                   r.value(u"XMDJ00"), db::Value(r.money(u"XMSL00").plainText()), db::Value(r.money(u"HJJE00")),
                   db::Value(ratioCell(r))});
    }
    setRows(rows);
}

// items[i] holds the lines of lists[i], so `items` must be in the same order and no shorter. A row
// has 44 values: 11 of the list, 9 of an item and 24 of the slots. The list's values are repeated
// in each of its rows, where the group header and footer read them.
void DayListForm::setLists(const db::ResultSet& lists, const std::vector<db::ResultSet>& items)
{
    const bool rqd = m_form == u"TfrmBQ_PreviewRQD";
    const bool rqd1 = m_form == u"TfrmBQ_PreviewRQD1";
    QStringList columns = {S("QDHZYH"), S("BRBLH0"), S("XM0000"), S("XB0000"), S("QDH_TEXT"), S("PRICECAP"), S("SUMTEXT"),
                           S("FSELFPAYCAP"), S("SELFPAYTEXT"), S("FJMCAP"), S("JMTEXT"), S("QDH000"), S("GJBM00"), S("XMMC00"),
                           S("XMGG00"), S("XMDW00"), S("XMDJ00"), S("XMSL00"), S("HJJE00"), S("ZFBL_PCT")};
    for (const char* side : {"L_", "R_", "F3_", "F4_"})
        for (const char* k : SlotKeys)
            columns << QString::fromLatin1(side) + QString::fromLatin1(k);
    auto rows = std::make_shared<report::TableRows>(columns);
    for (int i = 0; i < int(lists.size()); ++i) {
        const db::Row& list = lists[i];
        const db::ResultSet& lines = items[size_t(i)];
        const DayListTotals t = DayListTotalsOf(lines);
        Money zf, jm;
        for (const db::Row& l : lines) {
            zf += l.money(u"ZFJE00");
            jm += l.money(u"GFJE00");
        }
        const qint64 feeClass = list.integer(u"FBBH00");
        bool showSelfPay = true;
        Money selfPay = zf;
        // TfrmBQ_PreviewRQD shows self-pay by fee class or when the parameter is Y, PreviewRQD1
        // and the two-column form by fee class alone, the NEW form unless its own parameter is N.
        // The amount is the ZFJE00 sum, except that PreviewRQD1 and the two-column form take the
        // figure from DayListTotalsOf.
        if (rqd)
            showSelfPay = DayListShowsSelfPay(feeClass) || session::chargeParameters.slips.mzqdsfxsjmje.trimmed() == u"Y";
        else if (rqd1) {
            showSelfPay = DayListShowsSelfPay(feeClass);
            selfPay = t.selfPay;
        } else if (m_twoColumn) {
            showSelfPay = DayListShowsSelfPay(feeClass);
            selfPay = t.selfPay;
        } else {
            showSelfPay = session::chargeParameters.slips.mzqdsfxszfje.trimmed() != u"N";
        }
        // Relief is for the NEW form alone. A blank mzqdsfxsjmje shows it here, while the same
        // blank does not switch on self-pay for TfrmBQ_PreviewRQD above, which asks for a Y.
        const bool showRelief = !m_twoColumn && !rqd && !rqd1 && session::chargeParameters.slips.mzqdsfxsjmje.trimmed() != u"N";
        const QString secondTotal = m_reportName == u"QuickRep1" ? t.total.toString(2) + S("元") : t.total.toString(2);
        // Eleven values in the order of the first eleven columns. Amounts that are not shown
        // become blanks, caption and value together, so their places in the footer stay empty.
        std::vector<db::Value> head = {db::Value(list.str(u"QDHZYH")), db::Value(list.str(u"BRBLH0").trimmed()),
                                       db::Value(list.str(u"XM0000").trimmed()), db::Value(list.str(u"XB0000").trimmed()),
                                       db::Value(DayListDateText(list.str(u"QDH000"))),
                                       db::Value(DayListShowsSelfPay(feeClass) || (rqd && session::chargeParameters.slips.mzqdsfxsjmje.trimmed() == u"Y") ? S("单价/自付") : S("单价")),
                                       db::Value(secondTotal),
                                       db::Value(showSelfPay ? S("自付金额:") : QString()),
                                       db::Value(showSelfPay ? selfPay.toString(2) : QString()),
                                       db::Value(showRelief ? S("减免金额:") : QString()),
                                       db::Value(showRelief ? jm.toString(2) : QString())};
        const auto itemValues = [](const db::Row* r) {
            std::vector<db::Value> v;
            if (!r) {
                for (int k = 0; k < 9; ++k)
                    v.emplace_back(QString());
                return v;
            }
            v = {db::Value(r->str(u"QDH000")), db::Value(r->str(u"GJBM00")), db::Value(r->str(u"XMMC00")), db::Value(r->str(u"XMGG00")),
                 db::Value(r->str(u"XMDW00")), r->value(u"XMDJ00"), db::Value(r->money(u"XMSL00").plainText()), db::Value(r->money(u"HJJE00")),
                 db::Value(ratioCell(*r))};
            return v;
        };
        const auto slot = [&lines](int index) {
            return index >= 0 ? slotTexts(lines[index]) : QStringList(6, QString());
        };
        if (m_twoColumn) {
            // The footer slots are the same in each row of the list, since the group footer reads
            // F3_ and F4_ from the rows.
            const SlotLines s = TwoColumnSlots(int(lines.size()));
            for (const auto& [left, right] : s.lines) {
                std::vector<db::Value> v = head;
                for (db::Value& x : itemValues(nullptr))
                    v.push_back(std::move(x));
                for (const QStringList& t : {slot(left), slot(right), slot(s.footLeft), slot(s.footRight)})
                    for (const QString& x : t)
                        v.emplace_back(x);
                rows->add(std::move(v));
            }
        } else {
            // A list without lines still gets one row with blank items, so that its header and
            // totals print.
            const int n = std::max<int>(int(lines.size()), 1);
            for (int k = 0; k < n; ++k) {
                std::vector<db::Value> v = head;
                for (db::Value& x : itemValues(k < int(lines.size()) ? &lines[k] : nullptr))
                    v.push_back(std::move(x));
                // Blanks for the slot columns, 4 prefixes by 6 keys, which keep the row as long as
                // the column list.
                for (int e = 0; e < 24; ++e)
                    v.emplace_back(QString());
                rows->add(std::move(v));
            }
        }
    }
    setRows(rows);
}

} // namespace his::slips
