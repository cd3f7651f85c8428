/*
 * Searches the text items of a report's page model and builds assertion results whose failure
 * messages show what the pages hold instead. pageTexts puts a page into reading order, and both
 * kinds of failure message print through it. The exact and the partial search share one template
 * that takes the comparison as a lambda. Their results carry item pointers rather than copies, so
 * the searched document has to outlive them.
 */
#include "PageAssert.h"

#include <algorithm>

namespace his::test {

namespace {

QString describe(QPointF p) { return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 2).arg(p.y(), 0, 'f', 2); }

QString listPages(const report::Document& document)
{
    QString out;
    for (int i = 0; i < document.pageCount(); ++i)
        out += QStringLiteral("\n  page %1: %2").arg(i + 1).arg(pageTexts(document.pages[size_t(i)]).join(u'|'));
    return out;
}

template <class Match>
std::vector<FoundText> find(const report::Document& document, Match match)
{
    std::vector<FoundText> found;
    // The index is kept from 0, as FoundText has it, while listPages prints the same page one
    // higher.
    for (int i = 0; i < document.pageCount(); ++i)
        for (const report::TextItem* t : document.pages[size_t(i)].texts())
            if (match(t->text))
                found.push_back({i, t});
    return found;
}

} // namespace

QStringList pageTexts(const report::Page& page, double lineToleranceMm)
{
    std::vector<const report::TextItem*> items = page.texts();
    // Grouping into lines below needs ascending tops. Being stable, the sort leaves items of equal
    // top in the page's own order.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto* a, const auto* b) { return a->rect.top() < b->rect.top(); });
    QStringList out;
    for (size_t start = 0; start < items.size();) {
        size_t end = start + 1;
        // The distance is measured from the line's first item, not from the previous one, so small
        // steps cannot chain into one long line: with a tolerance of 1.0, tops 10.0, 10.8 and 11.6
        // give the lines {10.0, 10.8} and {11.6}.
        while (end < items.size() && items[end]->rect.top() - items[start]->rect.top() <= lineToleranceMm)
            ++end;
        std::stable_sort(items.begin() + long(start), items.begin() + long(end),
                         [](const auto* a, const auto* b) { return a->rect.left() < b->rect.left(); });
        for (size_t i = start; i < end; ++i)
            out << items[i]->text;
        start = end;
    }
    return out;
}

std::vector<FoundText> findText(const report::Document& document, const QString& text)
{
    return find(document, [&](const QString& t) { return t == text; });
}

std::vector<FoundText> findTextContaining(const report::Document& document, const QString& part)
{
    return find(document, [&](const QString& t) { return t.contains(part); });
}

const report::TextItem* textNamed(const report::Page& page, const QString& name)
{
    for (const report::TextItem* t : page.texts())
        if (t->name == name)
            return t;
    return nullptr;
}

::testing::AssertionResult hasTextAt(const report::Page& page, const QString& text, QPointF topLeftMm,
                                     double toleranceMm)
{
    QStringList seenAt;
    for (const report::TextItem* t : page.texts()) {
        if (t->text != text)
            continue;
        const QPointF d = t->rect.topLeft() - topLeftMm;
        // Each axis is checked by itself and the limit counts as a hit. One matching occurrence is
        // enough, even when the same text also stands elsewhere.
        if (std::abs(d.x()) <= toleranceMm && std::abs(d.y()) <= toleranceMm)
            return ::testing::AssertionSuccess();
        // Missed positions are collected so that the failure can tell a text that has moved from
        // one that is absent.
        seenAt << describe(t->rect.topLeft());
    }
    auto failure = ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" expected at "
                                                 << describe(topLeftMm).toStdString();
    if (seenAt.isEmpty())
        return failure << " is not on the page; the page reads: " << pageTexts(page).join(u'|').toStdString();
    return failure << " but stands at " << seenAt.join(QStringLiteral(", ")).toStdString();
}

::testing::AssertionResult hasPageCount(const report::Document& document, int pages)
{
    if (document.pageCount() == pages)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << pages << " pages expected, got " << document.pageCount() << ":"
                                         << listPages(document).toStdString();
}

} // namespace his::test
