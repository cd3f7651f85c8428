/*
 * Turns a band report and its rows into pages of positioned items. A run checks the columns, then
 * makes one or more passes; a pass walks the rows, closes and opens groups where keys change, and
 * prints the bands in order. Printing a band first works out its texts and height, then decides on
 * a column or page break, then shifts the items onto the last page. The steps share the cursor,
 * the current column, the last printed row and the open group spans, so their order matters: a
 * group's span must be set before its bands print, and a page must be finished before the next
 * starts.
 */
#include "BandLayout.h"

#include "Format.h"
#include "ReportError.h"
#include "TextLayout.h"
#include "platform/core/Clock.h"

namespace his::report {

namespace {

// The first, counting pass is included, so at most three repeats follow it.
constexpr int MaxPasses = 4;

// Group bands are visited through their groups, because band() throws for the two group kinds.
template <class F>
void forEachBand(const BandReport& report, F f)
{
    for (BandKind kind : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail,
                          BandKind::Summary, BandKind::PageFooter})
        f(report.band(kind));
    for (const Group& g : report.groups()) {
        f(g.header);
        f(g.footer);
    }
}

template <class F>
void forEachPiece(const BandReport& report, F f)
{
    forEachBand(report, [&](const Band& band) {
        for (const Element& e : band.elements)
            if (const auto* t = std::get_if<TextElement>(&e))
                for (const Piece& p : t->pieces)
                    f(p);
    });
}

} // namespace

// The time is read once, so every page and every pass shows the same print time. The report and
// the rows are held by reference and must outlive the layout.
BandLayout::BandLayout(const BandReport& report, const RowSource& rows)
    : m_report(report), m_rows(rows), m_printTime(clock().now())
{
}

Document BandLayout::run()
{
    // Checked before any layout, so an unknown column throws one error naming all the missing ones
    // and no page is built.
    validate();
    Document doc = pass(0);
    if (!showsPageCount())
        return doc;
    // A total shown on the pages may in turn change a grown band; settle on a count that holds.
    for (int i = 1; i < MaxPasses; ++i) {
        const int counted = doc.pageCount();
        // If the first pass gives 9 pages, the second prints 9 as the total. Should that make 10
        // pages, a third pass prints 10 and the loop ends once 10 come out again.
        doc = pass(counted);
        if (doc.pageCount() == counted)
            break;
    }
    return doc;
}

void BandLayout::validate() const
{
    QStringList missing;
    auto check = [&](const QString& column) {
        if (!m_rows.hasColumn(column) && !missing.contains(column))
            missing << column;
    };
    forEachPiece(m_report, [&](const Piece& p) {
        if (p.kind == Piece::Kind::Field || p.kind == Piece::Kind::Sum)
            check(p.text);
    });
    for (const Group& g : m_report.groups())
        check(g.key);
    if (!missing.isEmpty())
        throw ReportError(QStringLiteral("the rows have no column %1").arg(missing.join(QStringLiteral(", "))));
}

bool BandLayout::showsPageCount() const
{
    bool shows = false;
    forEachPiece(m_report, [&](const Piece& p) { shows = shows || p.kind == Piece::Kind::PageCount; });
    return shows;
}

Document BandLayout::pass(int pageCount)
{
    m_doc = Document{m_report.documentName, {}};
    m_pageCount = pageCount;
    m_lastRow = -1;
    const int rows = m_rows.rowCount();
    const int levels = int(m_report.groups().size());
    m_open.assign(size_t(levels), Span{});

    // Without rows the heads, the summary and the page footer still print, with row -1 so that
    // their fields stay blank.
    startPage(rows > 0 ? 0 : -1);
    for (int r = 0; r < rows; ++r) {
        const int changed = firstChangedLevel(r);
        // Footers close from the innermost level outwards and with the previous row, before the
        // spans below are overwritten, so their sums still cover the group that ended. If the
        // outer of two keys changes at row 5, footers 1 and 0 print with row 4, then headers 0 and
        // 1 with row 5.
        if (r > 0)
            for (int level = levels - 1; level >= changed; --level)
                print(m_report.groups()[size_t(level)].footer, {r - 1, level, r - 1});
        for (int level = changed; level < levels; ++level) {
            // The span reaches to the group's end already here, so a sum in the header covers rows
            // that are not printed yet.
            m_open[size_t(level)] = spanOf(r, level);
            print(m_report.groups()[size_t(level)].header, {r, level, r - 1});
        }
        print(m_report.band(BandKind::Detail), {r, -1, r});
    }
    if (rows > 0)
        for (int level = levels - 1; level >= 0; --level)
            print(m_report.groups()[size_t(level)].footer, {rows - 1, level, rows - 1});
    print(m_report.band(BandKind::Summary), {rows - 1, -1, rows - 1});
    finishPage();
    // A member is not moved from implicitly on return; the next pass assigns m_doc afresh.
    return std::move(m_doc);
}

// Fields in the heads show the given row, while their sums run only to m_lastRow, which gives a
// total carried over from the pages before.
void BandLayout::startPage(int row)
{
    Page page;
    page.paper = m_report.paper;
    // Added before the heads are built, since place() writes to the last page and the page number
    // is the count of pages so far.
    m_doc.pages.push_back(std::move(page));
    m_y = m_report.margins.topMm;
    m_bodyUsed = false;
    m_column = 0;
    const bool first = m_doc.pages.size() == 1;
    auto head = [&](const Band& band) {
        if (band.isEmpty())
            return;
        double height = 0;
        const auto items = materialize(band, {row, -1, m_lastRow}, &height);
        place(items, m_y);
        m_y += height;
    };
    head(m_report.band(BandKind::PageHeader));
    if (first)
        head(m_report.band(BandKind::Title));
    // Taken above the column header, because nextColumn() prints that header again from this
    // height.
    m_bodyTop = m_y;
    head(m_report.band(BandKind::ColumnHeader));
}

bool BandLayout::nextColumn(int row)
{
    if (m_column + 1 >= m_report.columns)
        return false;
    ++m_column;
    m_y = m_bodyTop;
    const Band& header = m_report.band(BandKind::ColumnHeader);
    if (!header.isEmpty()) {
        double height = 0;
        const auto items = materialize(header, {row, -1, m_lastRow}, &height);
        place(items, m_y);
        m_y += height;
    }
    return true;
}

void BandLayout::finishPage()
{
    // place() shifts by the current column, so without this reset the footer of a page that ended
    // in its second column would move right.
    m_column = 0;
    const Band& footer = m_report.band(BandKind::PageFooter);
    if (footer.isEmpty())
        return;
    const auto items = materialize(footer, {m_lastRow, -1, m_lastRow}, nullptr);
    place(items, bodyBottom());
}

// A page 297 mm high with a 10 mm bottom margin and an 8 mm footer band has its body end at 279
// mm, which is also where the footer starts.
double BandLayout::bodyBottom() const
{
    const double pageHeight = m_report.paper.sizeMm().height();
    return pageHeight - m_report.margins.bottomMm - m_report.band(BandKind::PageFooter).heightMm;
}

void BandLayout::print(const Band& band, Context ctx)
{
    if (band.isEmpty())
        return;
    double height = 0;
    auto items = materialize(band, ctx, &height);
    // A band that does not fit moves to a new page, unless the page holds no body yet: a band
    // taller than a page is placed anyway rather than turning pages forever.
    const bool breakBefore = m_bodyUsed && (band.newPageBefore || m_y + height > bodyBottom() + 1e-9);
    // With columns, a band that does not fit goes to the page's next column first.
    if (breakBefore) {
        // A forced new page skips the remaining columns. The old page is finished first, as both
        // calls work on the last page of the document.
        if (band.newPageBefore || !nextColumn(ctx.row)) {
            finishPage();
            startPage(ctx.row);
        }
        // Runs after a column change as well as a page change. A group header that breaks is left
        // out: if it repeats it would print twice, and deeper levels still hold the spans of
        // closed groups.
        if (band.kind != BandKind::GroupHeader)
            repeatGroupHeaders(ctx);
        items = materialize(band, ctx, &height);   // the page number has changed
    }
    place(items, m_y);
    m_y += height;
    m_bodyUsed = true;
    // Set last, so the sums in a footer or head printed by the break above still end at the row of
    // the band before.
    m_lastRow = ctx.row;
}

// Places the headers directly instead of through print(), so they cannot cause another break.
// Their context names the group, so a sum shows the whole group and not just the part on this
// page.
void BandLayout::repeatGroupHeaders(const Context& ctx)
{
    const auto& groups = m_report.groups();
    for (size_t level = 0; level < groups.size(); ++level) {
        const Group& g = groups[level];
        if (!g.repeatHeader || g.header.isEmpty())
            continue;
        double height = 0;
        const auto items = materialize(g.header, {ctx.row, int(level), m_lastRow}, &height);
        place(items, m_y);
        m_y += height;
    }
}

// Leaves the page untouched, so print() can call it again after a break. The height starts at the
// band's own and only increases: a 6 mm band whose text starts at 1 mm and wraps to 12 mm needs 13
// mm. Elements below a grown text are not moved.
std::vector<Item> BandLayout::materialize(const Band& band, const Context& ctx, double* height) const
{
    std::vector<Item> items;
    double needed = band.heightMm;
    for (const Element& element : band.elements) {
        if (const auto* e = std::get_if<TextElement>(&element)) {
            TextItem item = *e;
            if (!e->pieces.empty())
                item.text = evaluate(*e, ctx);
            if (band.grows) {
                const TextBlock block = layoutText(item);
                if (block.heightMm > item.rect.height())
                    item.rect.setHeight(block.heightMm);
                needed = std::max(needed, item.rect.bottom());
            }
            items.emplace_back(std::move(item));
        } else if (const auto* bar = std::get_if<LineItem>(&element); bar && !bar->lengthColumn.isEmpty()) {
            // The row's value is the line's length in millimetres, drawn level from its start:
            // from x 20 with value 35 it ends at x 55. Without a row or a positive length nothing
            // is drawn.
            const double length = ctx.row >= 0 ? m_rows.value(ctx.row, bar->lengthColumn).toDouble() : 0.0;
            if (length > 0) {
                LineItem item = *bar;
                item.to = QPointF(item.from.x() + length, item.from.y());
                item.lengthColumn.clear();
                items.emplace_back(std::move(item));
            }
        } else {
            std::visit([&](const auto& other) {
                using T = std::decay_t<decltype(other)>;
                // Texts are handled above, but visit compiles this lambda for every alternative,
                // so they must be excluded here too.
                if constexpr (!std::is_same_v<T, TextElement>)
                    items.emplace_back(other);
            }, element);
        }
    }
    if (height)
        *height = needed;
    return items;
}

QString BandLayout::evaluate(const TextElement& e, const Context& ctx) const
{
    QString out;
    for (const Piece& p : e.pieces) {
        switch (p.kind) {
        case Piece::Kind::Text: out += p.text; break;
        case Piece::Kind::Field:
            if (ctx.row >= 0)
                out += formatValue(m_rows.value(ctx.row, p.text), p.format);
            break;
        case Piece::Kind::PageNumber: out += QString::number(m_doc.pageCount()); break;
        case Piece::Kind::PageCount: out += QString::number(m_pageCount); break;
        case Piece::Kind::PrintTime: out += formatDateTime(m_printTime, p.format); break;
        case Piece::Kind::Sum: out += formatMoney(sum(p.text, ctx), p.format); break;
        }
    }
    return out;
}

// A group band adds up its open span; elsewhere the sum runs from row 0 through the context's row,
// so through 4 adds five rows and through -1 adds none.
Money BandLayout::sum(const QString& column, const Context& ctx) const
{
    const Span span = ctx.group >= 0 ? m_open[size_t(ctx.group)] : Span{0, ctx.through + 1};
    Money total;
    for (int r = span.first; r < span.end; ++r)
        total += m_rows.value(r, column).toMoney();
    return total;
}

// With a 10 mm left margin and columns 95 mm wide, items of the second column start from x 105.
void BandLayout::place(const std::vector<Item>& items, double top)
{
    // Only the body moves into a further column; the page's own bands keep their place.
    const QPointF origin(m_report.margins.leftMm + m_column * m_report.columnWidthMm(), top);
    Page& page = m_doc.pages.back();
    for (Item item : items) {
        std::visit([&](auto& i) {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, LineItem>) {
                i.from += origin;
                i.to += origin;
            } else {
                i.rect.translate(origin);
            }
        }, item);
        page.items.push_back(std::move(item));
    }
}

QString BandLayout::keyOf(int row, int level) const
{
    return m_rows.value(row, m_report.groups()[size_t(level)].key).toString();
}

// Returns the number of levels when no key changed, which makes both group loops in pass() do
// nothing. Row 0 has no row before it and opens every level.
int BandLayout::firstChangedLevel(int row) const
{
    const int levels = int(m_report.groups().size());
    if (row == 0)
        return 0;
    for (int level = 0; level < levels; ++level)
        if (keyOf(row, level) != keyOf(row - 1, level))
            return level;
    return levels;
}

BandLayout::Span BandLayout::spanOf(int row, int level) const
{
    // A group ends where its key or an outer key changes.
    int end = row + 1;
    // With key pairs A/x, A/x, B/x the inner group from row 0 ends at 2, although x stays the
    // same, because the outer key changes there.
    while (end < m_rows.rowCount() && firstChangedLevel(end) > level)
        ++end;
    return {row, end};
}

} // namespace his::report
