#pragma once

#include <algorithm>

#include "Page.h"
#include "RowSource.h"

#include <QString>
#include <deque>
#include <variant>
#include <vector>

namespace his::report {

// One part of what a text shows; the parts of a text are joined.
struct Piece {
    enum class Kind { Text, Field, PageNumber, PageCount, PrintTime, Sum };
    Kind kind = Kind::Text;
    QString text;     // the literal text, or the column of a field or a sum
    QString format;   // display pattern (Format.h) of a field, a sum or the print time

    static Piece literal(const QString& text) { return {Kind::Text, text, {}}; }
    static Piece field(const QString& column, const QString& format = {}) { return {Kind::Field, column, format}; }
    static Piece pageNumber() { return {Kind::PageNumber, {}, {}}; }
    // The number of pages of the whole printout, known on every page.
    static Piece pageCount() { return {Kind::PageCount, {}, {}}; }
    static Piece printTime(const QString& format = QStringLiteral("YYYY-MM-DD HH:NN:SS"))
    {
        return {Kind::PrintTime, {}, format};
    }
    // Money sum of a column: over the group's rows on a group band, over the rows printed so far
    // elsewhere (all rows on the summary).
    static Piece sum(const QString& column, const QString& format = QStringLiteral("#,##0.00"))
    {
        return {Kind::Sum, column, format};
    }
};

// A text on a band at band-relative millimetres. With pieces, its text is computed each time
// the band prints; without, it shows `text` (a label the caller may set by name).
struct TextElement : TextItem {
    std::vector<Piece> pieces;
    void setText(const QString& value)
    {
        text = value;
        pieces.clear();
    }
};

using Element = std::variant<TextElement, LineItem, BoxItem, ImageItem>;

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

// A horizontal strip of the report. Elements may reach beyond its height; the height is what
// the band advances the page by (more when it grows to fit its texts).
struct Band {
    explicit Band(BandKind k) : kind(k) {}

    BandKind kind;
    double heightMm = 0;
    bool grows = false;
    bool newPageBefore = false;
    std::vector<Element> elements;

    TextElement& addText(const QString& name, const QRectF& rect, std::vector<Piece> pieces, const TextFont& font = {},
                         Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    TextElement& addLabel(const QString& name, const QRectF& rect, const QString& text, const TextFont& font = {},
                          Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    TextElement& addField(const QString& name, const QRectF& rect, const QString& column, const QString& format = {},
                          const TextFont& font = {}, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    void addLine(QPointF from, QPointF to, double widthMm = 0.2, PenStyle style = PenStyle::Solid);
    void addBox(const QRectF& rect, double widthMm = 0.2, PenStyle style = PenStyle::Solid);
    void addImage(const QRectF& rect, const QImage& image);
    TextElement* find(const QString& name);
    bool isEmpty() const { return heightMm <= 0 && elements.empty(); }
};

// Rows with the same key value form a group; the rows come sorted by the caller.
struct Group {
    explicit Group(QString keyColumn) : key(std::move(keyColumn)) {}
    QString key;
    Band header{BandKind::GroupHeader};
    Band footer{BandKind::GroupFooter};
    // The header prints again at the top of each page the group continues on.
    bool repeatHeader = false;
};

struct Margins {
    double leftMm = 10;
    double topMm = 10;
    double rightMm = 10;
    double bottomMm = 10;
};

// A band report: bands laid out over the rows into pages. On each page the page header, (on the
// first page) the title and the column header come first and the page footer sits at the bottom;
// then group headers, detail rows and group footers, and the summary at the end.
class BandReport {
public:
    QString documentName;
    Paper paper;
    Margins margins;
    // The body in this many columns side by side, each columnWidthMm() wide: the rows run down
    // the first column, then the next (each under its own column header), then a new page.
    int columns = 1;

    Band& band(BandKind kind);   // not the group kinds: see addGroup
    const Band& band(BandKind kind) const;
    // Groups nest in the order they are added, the first outermost.
    Group& addGroup(const QString& keyColumn);
    const std::deque<Group>& groups() const { return m_groups; }

    // The text element of that name on any band; throws ReportError when there is none.
    TextElement& label(const QString& name);
    double bandWidthMm() const;
    double columnWidthMm() const { return bandWidthMm() / std::max(columns, 1); }

    // Lays out every page before any is shown, so page counts are known. Throws ReportError when
    // a field, sum or group names a column the rows do not have.
    Document build(const RowSource& rows) const;

private:
    Band m_title{BandKind::Title};
    Band m_pageHeader{BandKind::PageHeader};
    Band m_columnHeader{BandKind::ColumnHeader};
    Band m_detail{BandKind::Detail};
    Band m_summary{BandKind::Summary};
    Band m_pageFooter{BandKind::PageFooter};
    std::deque<Group> m_groups;   // stable references for callers filling them
};

} // namespace his::report
