#include "Page.h"

#include <QPageSize>

namespace his::report {

QSizeF Paper::sizeMm() const
{
    const QSizeF given(widthMm, lengthMm);
    return orientation == QPageLayout::Landscape ? given.transposed() : given;
}

QPageLayout Paper::pageLayout() const
{
    // Exact match: a custom slip size must not snap to a near standard sheet.
    const QPageSize size(QSizeF(widthMm, lengthMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, orientation, QMarginsF(), QPageLayout::Millimeter);
}

std::vector<const TextItem*> Page::texts() const
{
    std::vector<const TextItem*> out;
    for (const Item& item : items)
        if (const auto* t = std::get_if<TextItem>(&item))
            out.push_back(t);
    return out;
}

} // namespace his::report
