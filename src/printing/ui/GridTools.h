#pragma once

#include "printing/ui/GridData.h"

#include "platform/db/Connection.h"

#include <QObject>
#include <stdexcept>
#include <vector>

class QTableView;
class QWidget;

namespace his::printing {

// A sort marker on a grid's column title: the column (a field of the query's result) and its way.
struct SortKey {
    QString column;
    bool descending = false;
};

// A column named for sorting that the query's result does not have.
class SortColumnError : public std::invalid_argument {
public:
    explicit SortColumnError(const QString& column)
        : std::invalid_argument(QStringLiteral("排序列不存在：%1").arg(column).toStdString()) {}
};

// The statement sorted by the keys, without touching its text: it becomes a derived table,
// "SELECT * FROM (<sql>) sorted_rows ORDER BY ...". Each key must name one of the result's own
// columns (without case) and is written as that column's position. Nulls sort as the original database
// sorted them: last ascending, first descending. No keys: the statement as it is.
QString sortedQuery(const QString& sql, const QStringList& resultColumns, const std::vector<SortKey>& keys);

// A grid's query: its statement and bound values, the fetched rows and the current sort.
class GridQuery {
public:
    GridQuery(db::Connection& connection, QString sql, db::Params params = {});

    const db::ResultSet& open();   // runs the statement with the current sort
    bool isOpen() const { return m_open; }
    const db::ResultSet& rows() const { return m_rows; }
    const std::vector<SortKey>& sortKeys() const { return m_keys; }
    QString currentSql() const;

    // Runs the statement again sorted by the keys (none: in its own order). Throws
    // SortColumnError for a key outside the result, leaving rows and sort as they were.
    void sortBy(std::vector<SortKey> keys);

private:
    db::Connection& m_db;
    QString m_sql;
    db::Params m_params;
    db::ResultSet m_rows;
    std::vector<SortKey> m_keys;
    bool m_open = false;
};

// Re-sorts by the grid's sort markers; nothing unless the query is open and has rows.
void ResortQueryByGridEh(GridQuery& query, const std::vector<SortKey>& markers);
// Re-sorts by the markers, or back to the statement's own order when none is marked.
void ApplyGridEhSortToSql(GridQuery& query, const std::vector<SortKey>& markers);

// Clicking a column title sorts the grid's query by that column, ascending; clicking it again
// turns the order. The view shows the query's rows through a ResultSetModel.
class TitleSorter : public QObject {
    Q_OBJECT
public:
    TitleSorter(QTableView& view, ResultSetModel& model, GridQuery& query, QStringList titles = {});
    void sortByTitle(int section);

private:
    QTableView& m_view;
    ResultSetModel& m_model;
    GridQuery& m_query;
    QStringList m_titles;
};

// Widths from the longest trimmed text of each visible titled column (title and every row),
// counted in GBK bytes: font size × length × 75 / 100 pixels. Columns with an empty title keep
// their width; the current cell is kept.
void AutoFitGridColumns(QTableView& grid);

// Tab walks the grid's cells: on to the next column, from the last to the first column of the
// next row; Shift+Tab back, from the first column to the last of the previous row. Only when the
// grid is the window's focused control; the key is cleared always.
void MoveGridEhCellByTab(QWidget& window, QTableView& grid, int& key, Qt::KeyboardModifiers modifiers);

} // namespace his::printing
