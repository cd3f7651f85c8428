#pragma once

#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <variant>
#include <vector>

namespace his::report {

// The paper as the caller gives it: width across and length down when held portrait.
// Landscape turns the sheet, so the page is laid out length wide (as a printer driver does).
struct Paper {
    double widthMm = 210;
    double lengthMm = 297;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    QSizeF sizeMm() const;
    QPageLayout pageLayout() const;
    bool operator==(const Paper&) const = default;
};

struct TextFont {
    QString family = QStringLiteral("宋体");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const TextFont&) const = default;
};

enum class PenStyle { Solid, Dot, Dash };

// A text at a millimetre box. A width of 0 sizes the box to one line of the text; a height of
// 0 to the text's lines. Alignment places the lines inside the box.
struct TextItem {
    QString name;
    QRectF rect;
    QString text;
    TextFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    bool clip = false;
    QColor color = Qt::black;
};

struct LineItem {
    QPointF from;
    QPointF to;
    double widthMm = 0.2;
    PenStyle style = PenStyle::Solid;
    // On a band: a bar from `from` to the right as long (mm) as the row's value of this column;
    // no bar where it is 0.
    QString lengthColumn = {};
    QColor color = Qt::black;
};

// An outlined rectangle; filled when `fill` is a colour, outlined unless `outline` is off.
struct BoxItem {
    QRectF rect;
    double widthMm = 0.2;
    PenStyle style = PenStyle::Solid;
    QColor fill = {};
    bool outline = true;
    QColor color = Qt::black;
};

struct ImageItem {
    QRectF rect;
    QImage image;
};

using Item = std::variant<TextItem, LineItem, BoxItem, ImageItem>;

// Positions are millimetres from the paper's top-left corner.
struct Page {
    Paper paper;
    std::vector<Item> items;

    std::vector<const TextItem*> texts() const;
};

// Prepared pages: what the preview shows and the printer or PDF receives.
struct Document {
    QString title;
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
};

} // namespace his::report
