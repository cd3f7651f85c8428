/*
 * Builds up bands from texts, lines, boxes and images, finds texts by name, and hands the finished
 * report to BandLayout. The add calls append to one element list, and the layout goes through that
 * list in the same order.
 */
#include "BandReport.h"

#include "BandLayout.h"
#include "ReportError.h"

namespace his::report {

// The reference points into the band's vector, so finish with it before adding another element to
// the same band, which may move the storage.
TextElement& Band::addText(const QString& name, const QRectF& rect, std::vector<Piece> pieces, const TextFont& font,
                           Qt::Alignment align)
{
    TextElement e;
    e.name = name;
    e.rect = rect;
    e.font = font;
    e.align = align;
    e.pieces = std::move(pieces);
    elements.emplace_back(std::move(e));
    return std::get<TextElement>(elements.back());
}

// Without pieces the layout computes nothing and prints the text as set here.
TextElement& Band::addLabel(const QString& name, const QRectF& rect, const QString& text, const TextFont& font,
                            Qt::Alignment align)
{
    TextElement& e = addText(name, rect, {}, font, align);
    e.text = text;
    return e;
}

TextElement& Band::addField(const QString& name, const QRectF& rect, const QString& column, const QString& format,
                            const TextFont& font, Qt::Alignment align)
{
    return addText(name, rect, {Piece::field(column, format)}, font, align);
}

void Band::addLine(QPointF from, QPointF to, double widthMm, PenStyle style)
{
    // No length column is given, so the layout keeps both end points.
    elements.emplace_back(LineItem{from, to, widthMm, style});
}

void Band::addBox(const QRectF& rect, double widthMm, PenStyle style)
{
    elements.emplace_back(BoxItem{rect, widthMm, style});
}

void Band::addImage(const QRectF& rect, const QImage& image)
{
    elements.emplace_back(ImageItem{rect, image});
}

TextElement* Band::find(const QString& name)
{
    for (Element& e : elements)
        if (auto* t = std::get_if<TextElement>(&e); t && t->name == name)
            return t;
    return nullptr;
}

Band& BandReport::band(BandKind kind)
{
    // The const overload holds the only switch; this object is not const, so the cast merely
    // restores access the caller already has.
    return const_cast<Band&>(std::as_const(*this).band(kind));
}

const Band& BandReport::band(BandKind kind) const
{
    switch (kind) {
    case BandKind::Title: return m_title;
    case BandKind::PageHeader: return m_pageHeader;
    case BandKind::ColumnHeader: return m_columnHeader;
    case BandKind::Detail: return m_detail;
    case BandKind::Summary: return m_summary;
    case BandKind::PageFooter: return m_pageFooter;
    case BandKind::GroupHeader:
    case BandKind::GroupFooter: break;
    }
    // Each group has its own header and footer, so a group kind alone does not pick out one band.
    throw ReportError(QStringLiteral("group bands belong to a group"));
}

Group& BandReport::addGroup(const QString& keyColumn)
{
    return m_groups.emplace_back(keyColumn);
}

// Searches the page bands first, then the groups from the outermost in; if a name occurs twice,
// the first match wins.
TextElement& BandReport::label(const QString& name)
{
    for (BandKind kind : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail,
                          BandKind::Summary, BandKind::PageFooter})
        if (TextElement* e = band(kind).find(name))
            return *e;
    for (Group& g : m_groups) {
        if (TextElement* e = g.header.find(name))
            return *e;
        if (TextElement* e = g.footer.find(name))
            return *e;
    }
    throw ReportError(QStringLiteral("report has no text named %1").arg(name));
}

double BandReport::bandWidthMm() const
{
    // Paper 210 mm wide with the default 10 mm margins leaves 190 mm.
    return paper.sizeMm().width() - margins.leftMm - margins.rightMm;
}

Document BandReport::build(const RowSource& rows) const
{
    return BandLayout(*this, rows).run();
}

} // namespace his::report
