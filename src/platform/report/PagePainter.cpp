/*
 * Draws a page's millimetre items with QPainter. paintPage derives one scale from the device's
 * logical resolution, then visits the items in their stored order, so a later item covers an
 * earlier one. Positions and sizes are multiplied by that scale as they are drawn, while text is
 * first laid out in millimetres and then drawn line by line at its baselines.
 */
#include "PagePainter.h"

#include "TextLayout.h"

#include <QPaintDevice>
#include <QPainter>

namespace his::report {

namespace {

Qt::PenStyle qtPenStyle(PenStyle style)
{
    switch (style) {
    case PenStyle::Solid: return Qt::SolidLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::Dash: return Qt::DashLine;
    }
    return Qt::SolidLine;
}

class ItemPainter {
public:
    ItemPainter(QPainter& painter, double dotsPerMm) : p(painter), s(dotsPerMm) {}

    void operator()(const TextItem& item) const
    {
        const TextBlock block = layoutText(item);
        p.save();
        // The clip is set between save and restore, so it ends with this text and does not cut
        // later items.
        if (item.clip)
            p.setClipRect(rect(block.boxMm));
        p.setFont(qtFont(item.font));
        p.setPen(item.color.isValid() ? item.color : QColor(Qt::black));
        for (const TextLine& line : block.lines)
            p.drawText(point(line.baselineMm), line.text);
        p.restore();
    }
    void operator()(const LineItem& item) const
    {
        p.setPen(pen(item.widthMm, item.style, item.color));
        p.drawLine(point(item.from), point(item.to));
    }
    void operator()(const BoxItem& item) const
    {
        // Filled before the outline is drawn: the outline straddles the rectangle's edge, and a
        // later fill would cover its inner half.
        if (item.fill.isValid())
            p.fillRect(rect(item.rect), item.fill);
        if (!item.outline)
            return;
        p.setPen(pen(item.widthMm, item.style, item.color));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect(item.rect));
    }
    void operator()(const ImageItem& item) const { p.drawImage(rect(item.rect), item.image); }

private:
    QPointF point(QPointF mm) const { return mm * s; }
    QRectF rect(const QRectF& mm) const { return QRectF(mm.topLeft() * s, mm.size() * s); }
    QPen pen(double widthMm, PenStyle style, const QColor& color) const
    {
        QPen pen(color.isValid() ? color : QColor(Qt::black), widthMm * s, qtPenStyle(style));
        pen.setCosmetic(widthMm <= 0);
        return pen;
    }

    QPainter& p;
    double s;
};

} // namespace

void paintPage(QPainter& painter, const Page& page)
{
    // At 96 dpi this is about 3.78 dots per mm, so a 210 mm width spans about 794 dots.
    const double dotsPerMm = painter.device()->logicalDpiX() / 25.4;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ItemPainter draw(painter, dotsPerMm);
    for (const Item& item : page.items)
        std::visit(draw, item);
    painter.restore();
}

} // namespace his::report
