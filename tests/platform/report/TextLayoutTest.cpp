/*
 * Checks the layout step that turns a text item into positioned lines: font choice, measured
 * widths, wrapping, alignment and boxes without a fixed size. Everything is measured in
 * millimetres. Expected positions are computed from the measuring functions with a default font,
 * the same one the test items carry, so they hold for whichever installed font is used.
 */
#include "platform/report/TextLayout.h"
#include "support/QtPrinters.h"

#include <QFontInfo>
#include <gtest/gtest.h>

using namespace his::report;

namespace {

// A point is 1/72 inch, about 0.353 mm.
constexpr double MmPerPoint = 25.4 / 72;

TextItem box(const QString& text, QRectF rect, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop, bool wrap = true)
{
    TextItem t;
    t.text = text;
    t.rect = rect;
    t.align = align;
    t.wrap = wrap;
    return t;
}

// Joins the lines with nothing between them, so a character lost or repeated at a break shows up
// when compared with the source text.
QString joined(const TextBlock& block)
{
    QString s;
    for (const TextLine& l : block.lines)
        s += l.text;
    return s;
}

TEST(TextLayout, WindowsChineseFontNamesUseAnInstalledCjkFont)
{
    for (const char* family : {"宋体", "SimSun", "黑体", "微软雅黑"}) {
        TextFont font;
        font.family = QString::fromUtf8(family);
        font.pointSize = 9;
        const QString used = QFontInfo(qtFont(font)).family();
        EXPECT_TRUE(used.contains(QStringLiteral("UMing")) || used.contains(QStringLiteral("WenQuanYi"))) << family << " " << used.toStdString();
        // A Chinese character is one em wide: measured in millimetres, not screen pixels.
        EXPECT_NEAR(textWidthMm(font, QStringLiteral("门诊收费")), 4 * 9 * MmPerPoint, 0.05) << family;
    }
    // Twice the width at 18 pt also pins the default font size to 9 pt.
    TextFont big;
    big.pointSize = 18;
    EXPECT_NEAR(textWidthMm(big, QStringLiteral("门诊")), 2 * textWidthMm({}, QStringLiteral("门诊")), 0.05);
}

TEST(TextLayout, LongTextWrapsInsideItsBoxWithoutLosingCharacters)
{
    const QString text = QStringLiteral("患者于门诊收费处缴纳挂号费、诊查费及药品费用，共计三项，"
                                        "请妥善保管本收据，遗失不补。Receipt No. 20261214-0001");
    const TextBlock block = layoutText(box(text, QRectF(12, 30, 40, 0)));
    ASSERT_GT(block.lines.size(), 3u);
    const double spacing = lineSpacingMm({});
    // Each line must stay within 40 mm and start at the box's left edge, one line spacing below
    // the line before. The 1e-9 only absorbs floating-point error.
    for (size_t i = 0; i < block.lines.size(); ++i) {
        EXPECT_LE(block.lines[i].widthMm, 40.0 + 1e-9) << i;
        EXPECT_NEAR(block.lines[i].baselineMm.x(), 12, 1e-9);
        if (i > 0) {
            EXPECT_NEAR(block.lines[i].baselineMm.y() - block.lines[i - 1].baselineMm.y(), spacing, 1e-9);
        }
    }
    // A space at a break may be dropped, so spaces are removed from both sides. Any other
    // difference is a lost or changed character.
    EXPECT_EQ(joined(block).remove(u' '), QString(text).remove(u' '));
    EXPECT_NEAR(block.heightMm, spacing * double(block.lines.size()), 1e-9);
    EXPECT_NEAR(block.boxMm.height(), block.heightMm, 1e-9) << "a box of height 0 takes the text's height";
}

TEST(TextLayout, BreaksLatinTextBetweenWordsAndCutsOnlyAWordTooWideForTheBox)
{
    // A word cut in two would leave a piece that is not in the list. A space left at a line's end
    // would fail as well, since split then yields an empty piece.
    const TextBlock words = layoutText(box(QStringLiteral("alpha beta gamma delta"), QRectF(0, 0, 20, 0)));
    for (const TextLine& l : words.lines)
        for (const QString& w : l.text.split(u' '))
            EXPECT_TRUE(QStringList({"alpha", "beta", "gamma", "delta"}).contains(w)) << l.text.toStdString();

    // Without a space to break at, the 26 letters have to be cut between characters to stay within
    // 10 mm, and none may go missing.
    const TextBlock cut = layoutText(box(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), QRectF(0, 0, 10, 0)));
    ASSERT_GT(cut.lines.size(), 1u);
    EXPECT_EQ(joined(cut), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    for (const TextLine& l : cut.lines)
        EXPECT_LE(l.widthMm, 10.0 + 1e-9);
}

TEST(TextLayout, PlacesALineByItsAlignmentInsideTheBox)
{
    const QRectF rect(20, 40, 50, 10);
    const double w = textWidthMm({}, QStringLiteral("合计"));
    // The distance from the top of a line to its baseline, taken from a top-aligned line in a box
    // starting at y = 40. The cases below add it to wherever the line's top should be.
    const double ascent = layoutText(box(QStringLiteral("合计"), rect)).lines[0].baselineMm.y() - 40;
    const double h = lineSpacingMm({});
    struct Case { Qt::Alignment align; double x; double baseline; };
    // The box runs from x 20 to 70 and from y 40 to 50. A right-aligned line therefore starts at
    // 70 - w, and a bottom-aligned one has its top at 50 - h.
    const Case cases[] = {
        {Qt::AlignLeft | Qt::AlignTop, 20, 40 + ascent},
        {Qt::AlignRight | Qt::AlignTop, 70 - w, 40 + ascent},
        {Qt::AlignHCenter | Qt::AlignVCenter, 20 + (50 - w) / 2, 40 + (10 - h) / 2 + ascent},
        {Qt::AlignLeft | Qt::AlignBottom, 20, 50 - h + ascent},
    };
    for (const Case& c : cases) {
        // Wrapping is off, so the single line's place depends on alignment alone.
        const TextBlock b = layoutText(box(QStringLiteral("合计"), rect, c.align, false));
        ASSERT_EQ(b.lines.size(), 1u);
        EXPECT_NEAR(b.lines[0].baselineMm.x(), c.x, 1e-9) << int(c.align);
        EXPECT_NEAR(b.lines[0].baselineMm.y(), c.baseline, 1e-9) << int(c.align);
    }
}

TEST(TextLayout, AZeroWidthBoxFitsOneLineAndLineBreaksStillSplit)
{
    // Width 0 means no limit: even with wrapping on, the text stays on one line and the box takes
    // that line's width.
    const TextBlock one = layoutText(box(QStringLiteral("单位：元 很长的一行也不折行"), QRectF(5, 5, 0, 0)));
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_NEAR(one.boxMm.width(), one.lines[0].widthMm, 1e-9);

    // A carriage return and line feed together count as one break, giving two lines rather than
    // three, and they split the text even with wrapping off.
    const TextBlock two = layoutText(box(QStringLiteral("制表人：\r\n复核员："), QRectF(5, 5, 80, 0), {}, false));
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_EQ(two.lines[1].text, QStringLiteral("复核员："));
}

} // namespace
