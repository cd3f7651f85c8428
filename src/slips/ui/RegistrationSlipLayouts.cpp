/*
 * Builds each registration slip as labels and frames on one title band and later fills the value
 * labels from a SlipInputs. The constructor picks page, positions and fonts by SlipReport.
 * SlipLayoutBuilder adds value labels empty and records their names with a getter in m_values,
 * which fill() walks through. The page setters may replace the built-in paper size and the top and
 * left margins before output. QuickRepPreview reads the serial number back from a label, so fill()
 * has to come before it.
 */
#include "slips/ui/RegistrationSlipLayouts.h"
#include "platform/core/Text.h"

#include <vector>

namespace his::slips {

namespace {


using Get = QString (*)(const SlipInputs&);
using report::Band;
using report::TextFont;

// A value label: name, band position, font and the value it shows.
struct Field {
    const char* name;
    double left, top;
    double pt;
    bool bold;
    // A plain function pointer, so a lambda given here cannot capture anything; whatever a label
    // shows has to reach it through SlipInputs.
    Get value;
    double width = 0;   // 0: grows with its text
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
};

TextFont font(double pt, bool bold = false)
{
    TextFont f;
    f.pointSize = pt;
    f.bold = bold;
    return f;
}

// The values the slips name.
QString serial(const SlipInputs& i) { return i.slip.gRegSlipSerialNo; }
QString recordNo(const SlipInputs& i) { return i.slip.gRegSlipRecordNo; }
QString regNo(const SlipInputs& i) { return i.slip.gRegSlipRegNo; }
QString name(const SlipInputs& i) { return i.slip.gRegSlipPatientName; }
QString sex(const SlipInputs& i) { return i.slip.gRegSlipSex; }
QString age(const SlipInputs& i) { return i.slip.gRegSlipAge; }
QString regType(const SlipInputs& i) { return i.slip.gRegSlipRegTypeName; }
QString dept(const SlipInputs& i) { return i.slip.gRegSlipDeptName; }
QString doctor(const SlipInputs& i) { return i.slip.gRegSlipDoctorName; }
QString doctorBadge(const SlipInputs& i) { return i.slip.gRegSlipDoctorBadgeNo; }
QString date(const SlipInputs& i) { return i.slip.gRegSlipDate; }
QString slipTime(const SlipInputs& i) { return i.slip.gRegSlipTime; }
QString slipOperator(const SlipInputs& i) { return i.slip.gRegSlipOperator; }
QString feeText(const SlipInputs& i) { return i.slip.gRegSlipFeeText; }
QString feeText2(const SlipInputs& i) { return i.slip.gRegSlipFeeText2; }
// Keeps a label in the grid that shows nothing. The third Pelk row has no value beside the
// department, yet fill() calls the getter of each recorded label without a null check, so the cell
// needs a real function.
QString empty(const SlipInputs&) { return {}; }
// One label carries the whole box, so the lines are joined with newlines; an empty list leaves it
// blank.
QString remarkBox(const SlipInputs& i) { return i.remarkLines.join(u'\n'); }

// Five rows of two columns in each of two parts: [row][column] of part 1 and part 2.
struct Grid {
    double rows[5];
    double columns[4];
};

// The values of the three-part slips by row: part 1 column 1 and 2, part 2 column 1 and 2.
struct RowValues {
    Get values[4];
};

const RowValues StandardRows[5] = {
    {{name, recordNo, name, recordNo}},
    {{date, slipTime, date, slipTime}},
    {{dept, doctor, dept, doctor}},
    {{regType, regNo, regType, regNo}},
    {{slipOperator, feeText, slipOperator, feeText2}},
};

const RowValues PelkRows[5] = {
    {{name, recordNo, name, recordNo}},
    {{date, slipTime, date, slipTime}},
    {{dept, empty, dept, empty}},
    {{doctor, regNo, doctor, regNo}},
    {{doctorBadge, feeText, doctorBadge, feeText2}},
};

// Indexed like the value tables: [3][1] names qrlbGHH000_1, which on the direct standard form
// shows regNo at left 49.5 and top 50.5. The names stay the same for the Pelk rows although values
// move, so [3][0], qrlbGHLBMC_1, shows the doctor there. The Wide form also looks labels up by
// these names to change their fonts.
const char* const GridNames[5][4] = {
    {"qrlbXM0000_1", "qrlbBLH000_1", "qrlbXM0000_2", "qrlbBLH000_2"},
    {"qrlbGHRQ00_1", "qrlbGHSJ00_1", "qrlbGHRQ00_2", "qrlbGHSJ00_2"},
    {"qrlbGHKSMC_1", "qrlbYSXM00_1", "qrlbGHKSMC_2", "qrlbYSXM00_2"},
    {"qrlbGHLBMC_1", "qrlbGHH000_1", "qrlbGHLBMC_2", "qrlbGHH000_2"},
    {"qrlbCZY000_1", "qrlbGHF000_1", "qrlbCZY000_2", "qrlbGHF000_2"},
};

} // namespace

// Sits outside the unnamed namespaces because the form's header names it as a friend, which is
// what lets it append to m_values. It holds references to the form and its band, so it must not
// outlive them.
struct SlipLayoutBuilder {
    RegistrationSlipForm& form;
    Band& band;
    bool wrapFixedWidths = false;   // labels of a designed width wrap their text

    void field(const Field& f)
    {
        // The label starts without text, and its name is the only link between it and the getter
        // recorded below. Names therefore have to be unique within one report.
        report::TextElement& e =
            band.addLabel(QString::fromLatin1(f.name), QRectF(f.left, f.top, f.width, 0), {}, font(f.pt, f.bold), f.align);
        // Wrapping needs a width to break at, so a label of width 0 stays on one line even on the
        // form that asks for wrapping.
        e.wrap = wrapFixedWidths && f.width > 0;
        form.m_values.emplace_back(QString::fromLatin1(f.name), f.value);
    }
    // The serial number over each of the three parts.
    void serials(double top, double left1, double left2, double left3, bool bold, double width = 0)
    {
        // Three names but one getter: fill() writes the same serial into each part, and
        // QuickRepPreview reads it back from the first.
        const char* const names[3] = {"qrlbGHDXH0_1", "qrlbGHDXH0_2", "qrlbGHDXH0_3"};
        const double lefts[3] = {left1, left2, left3};
        for (int k = 0; k < 3; ++k)
            field({names[k], lefts[k], top, 9, bold, serial, width});
    }
    void text(const QString& t, double left, double top, double pt, bool bold = false, double width = 0,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
    {
        // Fixed wording gets an empty name and no entry in m_values, so fill() never touches it.
        band.addLabel({}, QRectF(left, top, width, 0), t, font(pt, bold), align);
    }
    void remark(double left, double top, double width, double height, double pt, bool bold)
    {
        // Does not go through field(), which creates labels of height 0. This box has a fixed
        // height, so its text is wrapped at the width and clipped at the edge instead of running
        // into its neighbours.
        report::TextElement& e = band.addLabel(S("qrrtBZ0000"), QRectF(left, top, width, height), {}, font(pt, bold));
        e.wrap = true;
        e.clip = true;
        form.m_values.emplace_back(S("qrrtBZ0000"), remarkBox);
    }
    // The grid of a three-part slip; `fonts(row, column)` gives each value's size and weight.
    void grid(const Grid& g, const RowValues (&rows)[5], const std::function<std::pair<double, bool>(int, int)>& fonts,
              const std::function<double(int, int)>& widths = {})
    {
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c) {
                const auto [pt, bold] = fonts(r, c);
                // Without a `widths` callback each value has width 0. The test has to come first,
                // because calling an empty std::function throws.
                field({GridNames[r][c], g.columns[c], g.rows[r], pt, bold, rows[r].values[c], widths ? widths(r, c) : 0});
            }
    }
    // Captions ahead of the grid's values.
    void captions(const Grid& g, const char* const (&texts)[5][2])
    {
        // `c % 2` reuses a row's two captions for both parts, and each starts 11.5 mm left of its
        // value. On StandardPreview the captions of column 0 start at 12.7 - 11.5 = 1.2 mm and
        // those of column 2 at 89.7 - 11.5 = 78.2 mm, just inside part 2, which begins at 78.0.
        // Moving a column moves its captions along.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c)
                text(S(texts[r][c % 2]), g.columns[c] - 11.5, g.rows[r], 9);
    }
};

namespace {

const char* const StandardCaptions[5][2] = {
    {"姓  名", "病历号"}, {"就诊日", "就诊时间"}, {"科  别", "医  生"}, {"类  别", "就诊号"}, {"编  号", "挂号费"}};
// Has to stay in step with PelkRows: the fourth row pairs the doctor with the registration number,
// where the standard form has the registration type.
const char* const PelkCaptions[5][2] = {
    {"姓  名", "病历号"}, {"就诊日", "就诊时间"}, {"科  别", "专  科"}, {"医  师", "就诊号"}, {"编  号", "挂号费"}};

// The three-part slips of the standard and the type "4" forms.
struct ThreePart {
    double page[7];   // width, length, top, left, bottom and right margins, band height
    Grid grid;
    double serialTop;
    double serialLefts[3];
    double serialWidth;   // above 0: a fixed sliver that shows nothing
    double remarkLeft, remarkTop;
    // Both are 0 in the direct tables, since the constructor reads them only when it draws the
    // captions and titles.
    double part1, part2;  // where parts 2 and 3 begin on the forms with captions
};
const ThreePart StandardDirect{{224.1, 85.73, 10, 10, 10, 10, 65.1}, {{28.3, 36.0, 42.9, 50.5, 58.5}, {11.6, 49.5, 100.3, 139.4}},
                               7.9, {28.8, 116.9, 176.2}, 0, 174.1, 18.5, 0, 0};
const ThreePart StandardPreview{{224.1, 85.73, 10, 5, 10, 5, 65.4}, {{22.0, 31.5, 38.4, 46.0, 52.7}, {12.7, 50.3, 89.7, 127.8}},
                                5.6, {28.8, 110.0, 170.0}, 0, 156.4, 9.3, 78.0, 154.0};
// The longer page makes room for the larger top margin: 23.0 + 65.1 + 10 = 98.1 mm fits into
// 99.75, just as the standard form's 10 + 65.1 + 10 = 85.1 fits into 85.73. Redo this sum after
// changing a margin or the band height.
const ThreePart PelkDirect{{224.1, 99.75, 23.0, 10, 10, 10, 65.1}, {{25.7, 33.3, 40.2, 47.9, 55.8}, {11.6, 49.5, 100.3, 139.4}},
                           7.9, {28.8, 116.9, 176.2}, 0.3, 174.1, 15.9, 0, 0};
const ThreePart PelkPreview{{224.1, 85.73, 10, 10, 10, 10, 65.4}, {{22.0, 31.5, 38.4, 46.0, 52.7}, {12.7, 51.1, 100.3, 139.4}},
                            5.6, {28.8, 116.9, 176.2}, 0, 174.1, 9.3, 88.0, 168.0};

// Part 1 column 1 11.25 pt bold, the record numbers 9 pt regular, the rest 12 pt bold.
std::pair<double, bool> standardFont(int row, int column)
{
    // Odd columns of the first row hold the record numbers. The patient's name beside them is
    // 11.25 pt in part 1 but 12 pt in part 2, because only column 0 has the smaller bold size.
    if (row == 0 && column % 2 == 1)
        return {9, false};
    if (column == 0)
        return {11.25, true};
    return {12, true};
}

// Both arguments are measured from the band's left edge, so the second is where part 3 begins and
// part 2 is as wide as their difference: 154.0 - 78.0 = 76.0 mm on StandardPreview.
void buildThreePartTitles(SlipLayoutBuilder& b, double partWidth1, double partWidth2)
{
    b.text(S("门 诊 就 诊 凭 证"), 0, 0, 11.25, true, partWidth1, Qt::AlignHCenter | Qt::AlignTop);
    b.text(S("此联由患者交医师"), 0, 5.6 + 6, 9, false, partWidth1, Qt::AlignHCenter | Qt::AlignTop);
    b.text(S("门 诊 挂 号 凭 证"), partWidth1, 0, 11.25, true, partWidth2 - partWidth1, Qt::AlignHCenter | Qt::AlignTop);
    b.text(S("就诊、交费、取药凭证"), partWidth1, 5.6 + 6, 9, false, partWidth2 - partWidth1, Qt::AlignHCenter | Qt::AlignTop);
    b.text(S("保存此联，切勿丢失"), partWidth1, 5.6 + 10, 9, false, partWidth2 - partWidth1, Qt::AlignHCenter | Qt::AlignTop);
    b.text(S("交费限三天有效"), partWidth1 + 4, 60.5, 9);
    b.text(S("诊疗费收据"), partWidth2 + 6, 0, 11.25, true);
    b.text(S("(报销凭证)"), partWidth2 + 4, 57.5, 9, true);
    b.text(S("遗失不补"), partWidth2 + 4, 61.5, 9);
    // The frames end short of the dividers. With partWidth1 at 78.0 the first frame runs from 0.5
    // to 76.0 mm across and from 20.0 to 59.5 mm down, and the divider stands at 77.0. The
    // dividers are 65.4 mm long, the height of the preview bands, so a change of that height has
    // to be repeated here.
    b.band.addBox(QRectF(0.5, 20.0, partWidth1 - 2.5, 39.5));
    b.band.addBox(QRectF(partWidth1 + 0.5, 20.0, partWidth2 - partWidth1 - 2.5, 39.5));
    b.band.addLine(QPointF(partWidth1 - 1, 0), QPointF(partWidth1 - 1, 65.4));
    b.band.addLine(QPointF(partWidth2 - 1, 0), QPointF(partWidth2 - 1, 65.4));
}

} // namespace

RegistrationSlipForm::RegistrationSlipForm(SlipReport which, bool withCaptions) : m_report(which), m_captions(withCaptions)
{
    report::BandReport& r = report();
    r.documentName = S("挂号单");
    Band& band = r.band(report::BandKind::Title);
    SlipLayoutBuilder b{*this, band};
    // Has to be set before the first field() call, which reads it. On the other forms a value
    // label with a width still keeps to one line.
    b.wrapFixedWidths = which == SlipReport::Farven;
    // Margins come in as top, left, bottom, right and are handed on as left, top, right, bottom.
    // StandardPreview's 10, 5, 10, 5 thus means 10 mm above and below and 5 mm at the sides.
    const auto page = [&](double w, double l, double top, double left, double bottom, double right, double bandHeight) {
        r.paper = {w, l};
        r.margins = {left, top, right, bottom};
        band.heightMm = bandHeight;
    };
    switch (which) {
    case SlipReport::Standard:
    case SlipReport::Pelk: {
        const bool pelk = which == SlipReport::Pelk;
        const ThreePart& t = pelk ? (withCaptions ? PelkPreview : PelkDirect) : (withCaptions ? StandardPreview : StandardDirect);
        page(t.page[0], t.page[1], t.page[2], t.page[3], t.page[4], t.page[5], t.page[6]);
        b.serials(t.serialTop, t.serialLefts[0], t.serialLefts[1], t.serialLefts[2], true, t.serialWidth);
        // The direct Pelk form keeps its serial labels, so fill() still finds them by name, but
        // cuts them to 0.3 by 4 mm. The height is set here because field() leaves it at 0, and
        // clipping keeps the text from showing beyond the sliver.
        if (t.serialWidth > 0)
            for (const char* n : {"qrlbGHDXH0_1", "qrlbGHDXH0_2", "qrlbGHDXH0_3"}) {
                report::TextElement& e = label(QString::fromLatin1(n));
                e.clip = true;
                e.rect.setHeight(4);
            }
        if (withCaptions)
            b.captions(t.grid, pelk ? PelkCaptions : StandardCaptions);
        b.grid(t.grid, pelk ? PelkRows : StandardRows, standardFont);
        b.remark(t.remarkLeft, t.remarkTop, 25.7, 46.3, 10.5, true);
        if (withCaptions)
            buildThreePartTitles(b, t.part1, t.part2);
        break;
    }
    // withCaptions is not read in this case: the form carries values only, either way.
    case SlipReport::Wide: {
        page(260.72, 100.0, 10, 10, 10, 10, 78.3);
        const Grid g{{30.2, 40.2, 49.7, 58.2, 68.5}, {27.5, 67.7, 120.4, 159.5}};
        b.serials(15.9, 46.6, 143.1, 207.4, false);
        b.grid(
            g, StandardRows,
            [](int row, int) -> std::pair<double, bool> {
                // Rows 3 and 4 first get one font each, and the loops after the grid then change
                // single cells. The registration numbers go from 11.25 regular to 14.25 bold and
                // the operator's name from 11.25 bold to 9 regular, which leaves the fee texts as
                // the bold ones in the last row.
                if (row == 3)
                    return {11.25, false};
                if (row == 4)
                    return {11.25, true};
                return {9, false};
            },
            [](int row, int column) { return row == 3 && column % 2 == 1 ? 32.3 : 0.0; });
        // The registration number stands out; the fee texts too.
        for (int c : {1, 3}) {
            report::TextElement& e = label(QString::fromLatin1(GridNames[3][c]));
            e.font = font(14.25, true);
        }
        for (int c : {0, 2}) {
            report::TextElement& e = label(QString::fromLatin1(GridNames[4][c]));
            e.font = font(9, false);
        }
        b.remark(202.7, 24.3, 26.7, 43.9, 10.5, true);
        break;
    }
    case SlipReport::Prescription: {
        page(130.0, 210.0, 0, 0, 10, 10, 190.0);
        // `values`, `names` and `captions` are read with the same [row][column], so moving a value
        // means moving its name and caption as well. Cell [2][2], for example, is regNo in the
        // label qrlbGHH000 behind the caption "就诊号:".
        const Get values[3][3] = {{name, sex, [](const SlipInputs& i) { return i.insuredRecordNo; }},
                                  {age, regType, [](const SlipInputs& i) { return i.today; }},
                                  {feeText2, [](const SlipInputs& i) { return i.consultation; }, regNo}};
        const char* const names[3][3] = {{"qrlbXM0000", "qrlbXB0000", "qrlbBLH000"},
                                         {"qrlbNL0000", "qrlbGHLBMC", "qrlbJZRQ00"},
                                         {"qrlbGHF000", "qrlbZLF000", "qrlbGHH000"}};
        const double rows[3] = {withCaptions ? 21.7 : 22.2, withCaptions ? 30.2 : 29.1, withCaptions ? 38.6 : 35.5};
        const double columns[3] = {withCaptions ? 14.6 : 17.7, withCaptions ? 42.6 : 53.4, withCaptions ? 84.4 : 82.3};
        const char* const captions[3][3] = {{"姓  名:", "性    别:", "病历号:"},
                                            {"年  龄:", "挂号类别:", "就诊日:"},
                                            {"挂号费:", "诊 疗 费:", "就诊号:"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // Only the direct form stresses anything: the record number and the registration
                // number at 11.25 pt bold, the rest at 9.75 regular. With captions all nine values
                // are 9 pt regular.
                const bool strong = !withCaptions && ((r == 0 && c == 2) || (r == 2 && c == 2));
                const double pt = withCaptions ? 9 : (strong ? 11.25 : 9.75);
                if (withCaptions)
                    b.text(S(captions[r][c]), columns[c] - 13.5, rows[r], 9);
                b.field({names[r][c], columns[c], rows[r], pt, strong, values[r][c]});
            }
        if (withCaptions) {
            // The heading is a value label, as the hospital name is known only when the form is
            // filled. Its 119.9 mm width centres it in the 120 mm that the 130 mm page leaves
            // beside the right margin of 10.
            b.field({"qrlbYYJC00", 0, 3.0, 14.25, false, [](const SlipInputs& i) { return i.hospitalShortName; }, 119.9,
                     Qt::AlignHCenter | Qt::AlignTop});
            b.text(S("门诊处方笺"), 0, 10.0, 15.75, true, 119.9, Qt::AlignHCenter | Qt::AlignTop);
            b.text(S("R"), 4.0, 46.0, 26.25, true);
            b.text(S("/   :"), 14.0, 52.0, 12);
            b.text(S("医师：________配方员：________复核员：________"), 4.0, 180.0, 9);
        }
        break;
    }
    case SlipReport::Visit: {
        // Both forms share the row positions; page and column positions differ. The form with
        // captions leaves 92.08 - 5 - 5 = 82.08 mm between its margins, which the 82.0 mm titles
        // fill.
        if (!withCaptions)
            page(103.98, 85.73, 10, 10, 10, 10, 65.1);
        else
            page(92.08, 85.73, 10, 5, 10, 5, 65.4);
        const double left1 = withCaptions ? 12.7 : 11.6, left2 = withCaptions ? 47.4 : 49.5;
        b.field({"qrlbGHDXH0", 35.2, 7.9, 9, true, serial});
        const double rows[5] = {28.3, 36.0, 42.9, 50.5, 58.5};
        const Get values[5][2] = {{name, recordNo}, {date, sex}, {dept, age}, {doctor, regNo}, {doctorBadge, feeText}};
        const char* const names[5][2] = {{"qrlbXM0000", "qrlbBLH000"}, {"qrlbGHRQ00", "qrlbXB0000"},
                                         {"qrlbGHKSMC", "qrlbNL0000"}, {"qrlbYSXM00", "qrlbGHH000"},
                                         {"qrlbYSBH00", "qrlbGHF000"}};
        const char* const captions[5][2] = {{"姓  名", "病历号"}, {"就诊日", "性  别"}, {"科  别", "年  龄"},
                                            {"医  师", "就诊号"}, {"编  号", "挂号费"}};
        for (int r = 0; r < 5; ++r) {
            b.field({names[r][0], left1, rows[r], 11.25, true, values[r][0]});
            b.field({names[r][1], left2, rows[r], 12, true, values[r][1]});
            if (withCaptions) {
                b.text(S(captions[r][0]), left1 - 11.5, rows[r], 9);
                b.text(S(captions[r][1]), left2 - 11.5, rows[r], 9);
            }
        }
        if (withCaptions) {
            b.text(S("门 诊 就 诊 凭 证"), 0, 0, 11.25, true, 82.0, Qt::AlignHCenter | Qt::AlignTop);
            b.text(S("此联由患者交医师"), 0, 12.0, 9, false, 82.0, Qt::AlignHCenter | Qt::AlignTop);
            band.addBox(QRectF(0.5, 26.0, 81.0, 39.0));
        }
        break;
    }
    case SlipReport::Farven: {
        // This layout also looks the same with and without captions. With no bottom margin, 10 +
        // 141.6 = 151.6 mm fits the 152 mm page.
        page(220.0, 152.0, 10, 10, 0, 10, 141.6);
        b.field({"qrlbYXTS00", 2.4, 3.2, 9, false, [](const SlipInputs& i) { return i.validityNote; }, 60});
        // Right-aligned so that the caption ends at 69.1 + 20 = 89.1 mm, just before the number at
        // 90.5. The copies in the other two columns put the caption into the value itself and need
        // no such pair.
        b.text(S("病历号:"), 69.1, 3.2, 12, false, 20, Qt::AlignRight | Qt::AlignTop);
        b.field({"qrlbBLH000_1", 90.5, 3.2, 12, false, recordNo, 28});
        b.field({"qrlbBLH000_2", 120.9, 3.2, 12, false, [](const SlipInputs& i) { return S("病历号：") + i.slip.gRegSlipRecordNo; }, 38});
        b.field({"qrlbBLH000_3", 161.4, 3.2, 12, false, [](const SlipInputs& i) { return S("病历号：") + i.slip.gRegSlipRecordNo; }, 38});
        b.field({"qrlbGHRQ00", 14.8, 8.5, 12, false, date, 36});
        b.field({"qrlbGHKSMC", 52.4, 8.5, 12, false, dept, 33});
        b.field({"qrlbGHH000", 86.0, 8.5, 12, false, regNo, 33});
        b.field({"qrlbXM0000", 14.8, 18.5, 12, false, name, 36});
        b.field({"qrlbXB0000", 52.7, 18.5, 12, false, sex, 33});
        b.field({"qrlbNL0000", 86.0, 18.5, 12, false, age, 33});
        b.text(S("地址："), 120.9, 18.5, 9);
        b.text(S("地址："), 161.9, 18.5, 9);
        b.field({"qrlbDZ0000_2", 120.9, 25.4, 9, false, [](const SlipInputs& i) { return i.slip.gRegSlipAddress; }, 38});
        b.field({"qrlbDZ0000_3", 161.4, 25.4, 9, false, [](const SlipInputs& i) { return i.slip.gRegSlipAddress; }, 38});
        b.field({"qrlbDH0000_2", 120.9, 34.4, 9, false, [](const SlipInputs& i) { return S("电话：") + i.slip.gRegSlipPhone; }, 38});
        b.field({"qrlbDH0000_3", 161.4, 34.4, 9, false, [](const SlipInputs& i) { return S("电话：") + i.slip.gRegSlipPhone; }, 38});
        b.field({"qrlbGHF000", 124.9, 63.0, 12, false, feeText, 34});
        b.field({"qrlbGHLBMC", 161.4, 63.0, 12, false, [](const SlipInputs& i) { return S("类别：") + i.slip.gRegSlipRegTypeName; }, 38});
        b.remark(124.9, 69.1, 34.1, 27.8, 12, false);
        b.field({"qrlbKSMC00", 161.4, 72.5, 12, false, [](const SlipInputs& i) { return S("科别：") + i.slip.gRegSlipDeptName; }, 38});
        b.field({"qrlbGHRC00", 161.4, 81.2, 12, false, [](const SlipInputs& i) { return i.visitCount; }, 38});
        b.field({"qrlbCZY000", 65.6, 115.1, 11.25, false, [](const SlipInputs& i) { return S("挂号员：") + i.slip.gRegSlipOperator; }, 28});
        b.field({"qrlbGHSJ00", 94.7, 115.1, 11.25, false, slipTime, 25});
        break;
    }
    case SlipReport::Guangzhou: {
        page(115.62, 88.37, 10, 10, 10, 10, 60.9);
        const double f = 9.75;
        b.text(S("广东省医疗机构（挂号、诊金）收费收据"), 0, 1.9, 12, true, 95.5, Qt::AlignHCenter | Qt::AlignTop);
        b.text(S("挂号单本诊次有效"), 26.5, 7.1, f);
        b.text(S("打印日期:"), 56.4, 7.1, f);
        b.field({"qrlbGHDXH0", 2.4, 7.1, f, false, serial});
        b.field({"qrlbDYRQ00", 73.3, 7.1, f, false, [](const SlipInputs& i) { return i.today; }});
        b.text(S("姓  名:"), 2.1, 13.0, f);
        b.field({"qrlbXM0000", 15.6, 13.0, 11.25, false, name});
        // The label spans the line from 0 and is right-aligned, so its text ends at 92.8 mm and a
        // longer type or queue text grows leftwards, towards the patient's name on the same line.
        b.field({"qrlbGHLBMC", 0, 13.0, 12, true,
                 [](const SlipInputs& i) { return i.slip.gRegSlipRegTypeName + i.slip.gRegSlipQueueText.trimmed(); }, 92.8,
                 Qt::AlignRight | Qt::AlignTop});
        b.text(S("科  别:"), 2.1, 22.2, f);
        b.text(S("医  师:"), 52.1, 22.2, f);
        b.field({"qrlbGHKSMC", 0, 22.2, f, false, [](const SlipInputs& i) { return i.slip.gRegSlipDeptName + i.visitNote; },
                 41.0, Qt::AlignRight | Qt::AlignTop});
        b.field({"qrlbYSXM00", 65.4, 22.2, f, false, doctor});
        b.text(S("挂号费:"), 2.4, 30.4, f);
        b.text(S("诊  金:"), 52.1, 30.4, f);
        b.field({"qrlbGHF000", 15.6, 30.4, f, false, [](const SlipInputs& i) { return i.slip.gRegSlipFeeAmount + S("元"); }});
        b.field({"qrlbZJ0000", 65.4, 30.4, f, false, [](const SlipInputs& i) { return i.consultation; }});
        b.text(S("就诊日:"), 2.4, 38.9, f);
        b.text(S("收款医院盖章:"), 52.4, 38.9, f);
        b.field({"qrlbGHRQ00", 15.6, 38.9, f, false, date});
        b.text(S("就诊号:"), 2.6, 46.6, f);
        b.field({"qrlbGHH000", 0, 46.6, f, false, regNo, 41.0, Qt::AlignRight | Qt::AlignTop});
        b.field({"qrlbGHSJ00", 45.8, 46.6, 12, true, slipTime});
        b.text(S("广东省财政厅监制"), 59.0, 54.2, f);
        break;
    }
    }
}

void RegistrationSlipForm::setPageSize(double widthMm, double lengthMm)
{
    // Only the paper changes. The band height and label positions stay as built, so a smaller page
    // does not scale the slip down.
    report().paper.widthMm = widthMm;
    report().paper.lengthMm = lengthMm;
}

void RegistrationSlipForm::setTopLeft(double topMm, double leftMm)
{
    // The right and bottom margins keep the layout's own values.
    report().margins.topMm = topMm;
    report().margins.leftMm = leftMm;
}

void RegistrationSlipForm::fill(const SlipInputs& inputs)
{
    // Overwrites the text of each recorded label, so a form can be filled again with other inputs
    // and keeps nothing of the earlier ones.
    for (const auto& [name, value] : m_values)
        label(name).setText(value(inputs));
}

bool RegistrationSlipForm::QuickRepPreview(printing::OverprintDocument& document)
{
    // The slip with address and visit count previews in the band-report layer's own window.
    if (m_report == SlipReport::Farven)
        return false;
    document.DocKind = S("0");
    Band& band = report().band(report::BandKind::Title);
    // The three-part forms have the first name, the visit slip and the Guangzhou receipt the
    // second, so at most one is found. The prescription has neither and leaves DocSerial as it
    // came in.
    for (const char* serialLabel : {"qrlbGHDXH0_1", "qrlbGHDXH0"})
        if (const report::TextElement* e = band.find(QString::fromLatin1(serialLabel)))
            document.DocSerial = e->text;
    // Handed over at this point, so the caller has to set the form's `overprint` before it opens
    // the preview.
    document.overprint = overprint;
    return true;
}

} // namespace his::slips
