#pragma once

#include "BandReport.h"

#include <QDateTime>

namespace his::report {

// Lays a band report out over its rows. One pass places every band; when a text shows the page
// count, passes repeat with the count of the pass before until it holds.
class BandLayout {
public:
    BandLayout(const BandReport& report, const RowSource& rows);
    Document run();

private:
    struct Context {
        int row = -1;     // the row whose values the band shows; -1 before the first
        int group = -1;   // the group level of a group band
        int through = -1; // running sums count the rows up to this one
    };
    struct Span {
        int first = 0;
        int end = 0;      // one past the last row
    };

    void validate() const;
    bool showsPageCount() const;
    Document pass(int pageCount);

    void startPage(int row);
    void finishPage();
    // The next body column of the page under its own column header; false when the page has no more.
    bool nextColumn(int row);
    void print(const Band& band, Context ctx);
    // The open groups' headers that repeat at the top of a new page.
    void repeatGroupHeaders(const Context& ctx);
    // The band's items at band-relative positions and the height it takes.
    std::vector<Item> materialize(const Band& band, const Context& ctx, double* height) const;
    QString evaluate(const TextElement& e, const Context& ctx) const;
    Money sum(const QString& column, const Context& ctx) const;
    void place(const std::vector<Item>& items, double top);

    QString keyOf(int row, int level) const;
    int firstChangedLevel(int row) const;
    Span spanOf(int row, int level) const;
    double bodyBottom() const;

    const BandReport& m_report;
    const RowSource& m_rows;
    QDateTime m_printTime;

    // State of one pass.
    Document m_doc;
    int m_pageCount = 0;
    double m_y = 0;
    double m_bodyTop = 0;   // below the page's heads: where each further column starts
    int m_column = 0;       // the body column being filled
    bool m_bodyUsed = false;
    int m_lastRow = -1;
    std::vector<Span> m_open;   // the current group of each level
};

} // namespace his::report
