/*
 * Measures text in millimetres and breaks it into placed lines. A font description becomes a QFont
 * with CJK substitutes, which is measured on a shared high-resolution image, and the pixel results
 * are scaled back to millimetres. layoutText first splits and wraps the text, then sizes the box,
 * and only then aligns the lines, because the alignment depends on the final box and text height.
 * Wrapping and placing use the same metrics, so a line that was found to fit is also placed with
 * the width it was tested at.
 */
#include "TextLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextBoundaryFinder>

namespace his::report {

namespace {

constexpr double MeasureDpi = 1200;
constexpr double MillimetresPerInch = 25.4;

// The order of each list is the order of preference. Each list ends with fonts of the other style,
// so Chinese text still finds a CJK font when none of its own style is installed.
void insertSubstitutions()
{
    // AR PL UMing and WenQuanYi Micro Hei first: Noto CJK shares its glyphs of characters such as
    // 金 and 户 with the Kangxi radicals, and a PDF's text then reads as those radicals.
    const QString ming = QStringLiteral("AR PL UMing CN");
    const QString hei = QStringLiteral("WenQuanYi Micro Hei");
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    const char* const serifNames[] = {"宋体", "SimSun", "新宋体", "NSimSun", "仿宋", "仿宋_GB2312", "FangSong",
                                      "楷体", "楷体_GB2312", "KaiTi", "TrueType"};
    const char* const sansNames[] = {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei"};
    for (const char* name : serifNames)
        QFont::insertSubstitutions(QString::fromUtf8(name), {ming, serif, hei, sans});
    for (const char* name : sansNames)
        QFont::insertSubstitutions(QString::fromUtf8(name), {hei, sans, ming, serif});
}

const QPaintDevice& measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // QImage takes its resolution in whole dots per metre: 1200 / 25.4 * 1000 = 47244.09,
        // rounded to 47244.
        const int dotsPerMeter = int(MeasureDpi / MillimetresPerInch * 1000 + 0.5);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

QFontMetricsF metrics(const TextFont& font)
{
    return QFontMetricsF(qtFont(font), &measureDevice());
}

// At 1200 dots per inch, 1200 device pixels are 25.4 mm; wrapParagraph applies the inverse to get
// its limit.
double toMm(qreal devicePixels) { return devicePixels * MillimetresPerInch / MeasureDpi; }

QString trimmedEnd(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// Greedy breaking of one paragraph into lines no wider than the width.
QStringList wrapParagraph(const QString& paragraph, double widthMm, const QFontMetricsF& fm)
{
    // Collects segments in `line` until the next one no longer fits. Trailing spaces are ignored
    // in the test, so a word whose following space runs over the edge stays on its line.
    QStringList lines;
    const double limit = widthMm * MeasureDpi / MillimetresPerInch;
    auto fits = [&](const QString& s) { return fm.horizontalAdvance(trimmedEnd(s)) <= limit; };

    QString line;
    // Called with `line` empty. The last piece stays in `line`, so the next segment can continue
    // on the same line.
    auto pushLong = [&](const QString& word) {
        // A word wider than the box is cut between its characters.
        QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, word);
        qsizetype start = 0;
        for (qsizetype end = chars.toNextBoundary(); end != -1; start = end, end = chars.toNextBoundary()) {
            const QString piece = word.mid(start, end - start);
            // Without the isEmpty test, a box narrower than one character would give an empty line
            // before it; as it is, such a character gets a line of its own. Grapheme boundaries
            // keep surrogate pairs and combining marks together.
            if (!line.isEmpty() && !fits(line + piece)) {
                lines << trimmedEnd(line);
                line.clear();
            }
            line += piece;
        }
    };

    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; start = end, end = finder.toNextBoundary()) {
        if (end == start)
            continue;
        const QString segment = paragraph.mid(start, end - start);
        if (fits(line + segment)) {
            line += segment;
            continue;
        }
        if (!line.isEmpty()) {
            lines << trimmedEnd(line);
            line.clear();
        }
        if (fits(segment))
            line = segment;
        else
            pushLong(segment);
    }
    // Runs for an empty paragraph too, so a blank line in the text keeps its height.
    lines << trimmedEnd(line);
    return lines;
}

} // namespace

void installFontSubstitutions()
{
    // The entry for 宋体 stands for the whole table, as insertSubstitutions fills all names
    // together. The test keeps this cheap enough for qtFont to call each time.
    if (QFont::substitutes(QStringLiteral("宋体")).isEmpty())
        insertSubstitutions();
}

QFont qtFont(const TextFont& font)
{
    installFontSubstitutions();
    QFont qt(font.family);
    // Qt rejects a point size of zero or less, so such a font is taken as 9 points.
    qt.setPointSizeF(font.pointSize > 0 ? font.pointSize : 9);
    qt.setBold(font.bold);
    qt.setItalic(font.italic);
    qt.setUnderline(font.underline);
    // Unhinted outlines keep widths proportional to the point size at every resolution.
    qt.setHintingPreference(QFont::PreferNoHinting);
    return qt;
}

double textWidthMm(const TextFont& font, const QString& text)
{
    return toMm(metrics(font).horizontalAdvance(text));
}

double lineSpacingMm(const TextFont& font)
{
    return toMm(metrics(font).lineSpacing());
}

TextBlock layoutText(const TextItem& item)
{
    const QFontMetricsF fm = metrics(item.font);
    const double ascent = toMm(fm.ascent());
    const double spacing = toMm(fm.lineSpacing());
    // With no width given there is nothing to wrap against, so lines break only at "\n" and the
    // widest one sets the box width.
    const bool autoWidth = item.rect.width() <= 0;

    QStringList texts;
    const QStringList paragraphs = item.text.split(QLatin1Char('\n'));
    for (const QString& raw : paragraphs) {
        // Text with "\r\n" line ends leaves a "\r" on each paragraph, which would otherwise be
        // measured and drawn.
        const QString paragraph = raw.endsWith(QLatin1Char('\r')) ? raw.chopped(1) : raw;
        if (item.wrap && !autoWidth)
            texts << wrapParagraph(paragraph, item.rect.width(), fm);
        else
            texts << paragraph;
    }

    TextBlock block;
    block.heightMm = spacing * double(texts.size());
    double widest = 0;
    for (const QString& t : texts) {
        const double w = toMm(fm.horizontalAdvance(t));
        widest = std::max(widest, w);
        block.lines.push_back({t, {}, w});
    }
    block.boxMm = item.rect;
    if (autoWidth)
        block.boxMm.setWidth(widest);
    if (item.rect.height() <= 0)
        block.boxMm.setHeight(block.heightMm);

    // From here the box is final. When the height came from the text, the vertical shifts below
    // are zero; a text taller than a given box gets a negative shift and starts above it when
    // centred or bottom-aligned.
    const QRectF& box = block.boxMm;
    double top = box.top();
    if (item.align & Qt::AlignVCenter)
        top += (box.height() - block.heightMm) / 2;
    else if (item.align & Qt::AlignBottom)
        top += box.height() - block.heightMm;

    for (size_t i = 0; i < block.lines.size(); ++i) {
        TextLine& line = block.lines[i];
        double x = box.left();
        if (item.align & Qt::AlignRight)
            x = box.right() - line.widthMm;
        else if (item.align & Qt::AlignHCenter)
            x = box.left() + (box.width() - line.widthMm) / 2;
        line.baselineMm = QPointF(x, top + ascent + spacing * double(i));
    }
    return block;
}

} // namespace his::report
