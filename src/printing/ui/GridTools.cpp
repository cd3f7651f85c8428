/*
 * Turns clicks on a grid's column titles into re-sorted queries, and sizes and walks the columns
 * of a table view. A click reaches sortByTitle, which takes the direction from the query's first
 * sort key, has GridQuery run the statement wrapped by sortedQuery, and then loads the new rows
 * into the model. Keys are resolved against the result's own column list, so the statement must
 * have run once before it can be sorted. Column fitting and Tab movement work on the view alone.
 */
#include "printing/ui/GridTools.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QWheelEvent>

#include "platform/core/Text.h"
#include "platform/ui/Guard.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>

namespace his::printing {

namespace {

QString withoutTrailingSemicolons(const QString& sql)
{
    // A semicolon left inside the parentheses of the derived table would end the statement too
    // early; "SELECT a FROM t ; " is cut to "SELECT a FROM t".
    static const QRegularExpression tail(QStringLiteral("[\\s;]+$"));
    QString s = sql;
    s.remove(tail);
    return s;
}

} // namespace

QString sortedQuery(const QString& sql, const QStringList& resultColumns, const std::vector<SortKey>& keys)
{
    if (keys.empty())
        return sql;
    QStringList order;
    for (const SortKey& key : keys) {
        qsizetype at = -1;
        // Stops at the first match, so of two result columns with the same name the left one is
        // sorted by. With columns ID and NAME, a descending key "name" gives at = 1 and the term
        // "2 DESC NULLS FIRST".
        for (qsizetype i = 0; i < resultColumns.size() && at < 0; ++i)
            if (resultColumns[i].compare(key.column.trimmed(), Qt::CaseInsensitive) == 0)
                at = i;
        if (key.column.trimmed().isEmpty() || at < 0)
            throw SortColumnError(key.column);
        // By position: the layer reports names in its own case, the database may fold them.
        order << QString::number(at + 1) + (key.descending ? QStringLiteral(" DESC NULLS FIRST")
                                                             : QStringLiteral(" ASC NULLS LAST"));
    }
    // Both texts go into one arg call, which fills the markers in a single pass: a "%2" inside the
    // statement, as in a LIKE pattern, stays as it is.
    return QStringLiteral("SELECT * FROM (%1) sorted_rows ORDER BY %2")
        .arg(withoutTrailingSemicolons(sql), order.join(QStringLiteral(", ")));
}

GridQuery::GridQuery(db::Connection& connection, QString sql, db::Params params)
    : m_db(connection), m_sql(std::move(sql)), m_params(std::move(params))
{
}

QString GridQuery::currentSql() const { return sortedQuery(m_sql, m_rows.columns(), m_keys); }

const db::ResultSet& GridQuery::open()
{
    // The first run takes the bare statement, because the columns that sort keys refer to are
    // known only from its result.
    m_rows = m_db.query(m_open ? currentSql() : m_sql, m_params);
    m_open = true;
    return m_rows;
}

void GridQuery::sortBy(std::vector<SortKey> keys)
{
    if (!m_open)
        open();
    // Checked against the result before anything runs.
    const QString sql = sortedQuery(m_sql, m_rows.columns(), keys);
    // The keys are stored after the rows have arrived, so a query that throws leaves the old rows
    // together with the old keys.
    m_rows = m_db.query(sql, m_params);
    m_keys = std::move(keys);
}

void ResortQueryByGridEh(GridQuery& query, const std::vector<SortKey>& markers)
{
    if (!query.isOpen() || query.rows().empty())
        return;
    query.sortBy(markers);
}

void ApplyGridEhSortToSql(GridQuery& query, const std::vector<SortKey>& markers) { query.sortBy(markers); }

TitleSorter::TitleSorter(QTableView& view, ResultSetModel& model, GridQuery& query, QStringList titles)
    : QObject(&view), m_view(view), m_model(model), m_query(query), m_titles(std::move(titles))
{
    QHeaderView* header = view.horizontalHeader();
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        ui::guard(&m_view, [this, section] { sortByTitle(section); });
    });
}

void TitleSorter::sortByTitle(int section)
{
    const QString field = m_model.headerData(section, Qt::Horizontal, Qt::UserRole).toString();
    if (field.isEmpty())
        return;
    bool descending = false;
    // A reference to the query's own list, which the sort below replaces, so the direction is
    // worked out first. Only the first key counts: after NAME ascending, NAME again gives
    // descending, while another column starts ascending.
    const auto& keys = m_query.sortKeys();
    if (!keys.empty() && keys.front().column.compare(field, Qt::CaseInsensitive) == 0)
        descending = !keys.front().descending;
    ResortQueryByGridEh(m_query, {{field, descending}});
    m_model.setRows(m_query.rows(), m_titles);
    m_view.horizontalHeader()->setSortIndicatorShown(true);
    m_view.horizontalHeader()->setSortIndicator(section, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void AutoFitGridColumns(QTableView& grid)
{
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return;
    const QModelIndex current = grid.currentIndex();
    grid.setUpdatesEnabled(false);
    // Runs on every way out, exceptions included, so the view cannot stay with its updates off.
    struct Restore {
        QTableView& grid;
        QModelIndex current;
        ~Restore()
        {
            grid.setUpdatesEnabled(true);
            if (current.isValid())
                grid.setCurrentIndex(current);
        }
    } restore{grid, current};

    const int columns = model->columnCount();
    // -1 stays for hidden columns and 0 stands for an empty title; the "> 0" tests below leave
    // both out.
    std::vector<int> lengths(size_t(std::max(columns, 0)), -1);
    for (int c = 0; c < columns; ++c)
        if (!grid.isColumnHidden(c))
            lengths[size_t(c)] = text::gbkLength(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().trimmed());
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            if (lengths[size_t(c)] > 0)
                lengths[size_t(c)] = std::max(
                    lengths[size_t(c)], text::gbkLength(model->data(model->index(r, c), Qt::DisplayRole).toString().trimmed()));
    // pointSize() is -1 for a font sized in pixels, hence the fallback. At 9 points a longest text
    // of 10 bytes gives 9 * 10 * 75 / 100 = 67 pixels; dividing last keeps the integer rounding
    // small.
    const int fontSize = grid.font().pointSize() > 0 ? grid.font().pointSize() : 9;
    for (int c = 0; c < columns; ++c)
        if (lengths[size_t(c)] > 0)
            grid.setColumnWidth(c, fontSize * lengths[size_t(c)] * 75 / 100);
}

void MoveGridEhCellByTab(QWidget& window, QTableView& grid, int& key, Qt::KeyboardModifiers modifiers)
{
    key = 0;
    const QAbstractItemModel* model = grid.model();
    if (window.focusWidget() != &grid || !model || model->columnCount() == 0 || model->rowCount() == 0)
        return;
    const QModelIndex at = grid.currentIndex();
    int row = at.isValid() ? at.row() : 0;
    int column = at.isValid() ? at.column() : 0;
    const int lastColumn = model->columnCount() - 1;
    if (modifiers & Qt::ShiftModifier) {
        if (column == 0) {
            row = std::max(0, row - 1);
            column = lastColumn;
        } else {
            --column;
        }
    } else if (column == lastColumn) {
        // The row stops at the last one but the column still wraps: Tab in the last cell goes to
        // the first column of that same row.
        row = std::min(model->rowCount() - 1, row + 1);
        column = 0;
    } else {
        ++column;
    }
    grid.setCurrentIndex(model->index(row, column));
}

} // namespace his::printing
