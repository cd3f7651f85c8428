#pragma once

#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QTableView;

namespace his::printing {

// The kinds of grid the print routines tell apart: a plain data grid, an extended grid (typed
// alignment, footer sums), a pivot grid (a cross table over a data set) and anything else, which
// they cannot lay out.
enum class GridKind { Plain, Extended, Pivot, Unknown };

// What a column's field holds, as far as printing cares: floating-point and whole numbers print
// right-aligned on the band report.
enum class FieldType { Text, Float, Integer };

struct GridFooter {
    enum class Kind { None, Sum, Count, Static };
    Kind kind = Kind::None;
    std::optional<Money> value;   // a sum or count
    QString text;                 // a static footer
};

struct GridColumn {
    QString field;                // the data set's field
    QString title;
    int widthPx = 64;             // as on screen
    bool visible = true;
    FieldType type = FieldType::Text;
    double fontSize = 9;          // points of the column's cells
    GridFooter footer;
};

// A pivot grid as it shows itself. Its cells are indexed as the pivot indexes them: data cells
// from 0, heading cells negative (row -1 is the heading row just above the data); the counts
// include the heading rows and columns. A total reads "Sum".
struct PivotCells {
    int fixedRows = 0;
    int fixedColumns = 0;
    int rowCount = 0;
    int columnCount = 0;
    int defaultColumnWidth = 64;   // pixels
    double labelFontSize = 9;      // points
    int sourceRows = 0;            // rows of the data set the pivot sums up
    std::vector<QStringList> cells; // cells[row + fixedRows][column + fixedColumns]

    // The text of a cell by the pivot's indexing; empty outside the cells.
    QString cell(int row, int column) const
    {
        const int r = row + fixedRows, c = column + fixedColumns;
        return r >= 0 && r < int(cells.size()) && c >= 0 && c < cells[size_t(r)].size() ? cells[size_t(r)][c] : QString();
    }
};

// A grid as the print routines see it at one moment: its columns and the rows' display texts.
struct GridData {
    GridKind kind = GridKind::Plain;
    bool active = true;           // the grid has an open data set
    double titleFontSize = 9;
    double fontSize = 9;          // the grid's own font, points
    bool sumListActive = false;   // an extended grid showing footer sums
    std::vector<GridColumn> columns;
    std::vector<QStringList> rows; // one text per column, in column order
    PivotCells pivot;              // of a pivot grid

    int columnIndex(const QString& field) const;   // -1 when absent; without case
};

// Reads a grid's current state; called again when a window refreshes from the grid.
using GridSource = std::function<GridData()>;

// A table view as a grid: titles from the model's horizontal header (the field name from its
// Qt::UserRole when set, else the title), widths and hidden columns from the view, texts from
// Qt::DisplayRole, field types from the first non-empty Qt::EditRole value of each column.
// A view without a model reads as a grid without an open data set.
GridData gridOf(const QTableView& view, GridKind kind = GridKind::Plain);
GridSource sourceOf(const QTableView& view, GridKind kind = GridKind::Plain);

// Fetched rows as a grid: one column per result column, titled by `titles` where given.
GridData gridOf(const db::ResultSet& rows, const QStringList& titles = {}, GridKind kind = GridKind::Plain);

// Shows fetched rows in a table view: display texts, the typed value under Qt::EditRole, the
// field name under the header's Qt::UserRole.
class ResultSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultSetModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setRows(db::ResultSet rows, const QStringList& titles = {});
    const db::ResultSet& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Keeps a title's background (a saved layout's title colour).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    // How a field's values show (a display pattern such as "#,##0.00", report/Format.h); kept
    // across setRows, an empty pattern shows the plain text again.
    void setDisplayFormat(const QString& field, const QString& pattern);

private:
    db::ResultSet m_rows;
    QStringList m_titles;
    QHash<QString, QString> m_formats;   // by upper-case field
    QHash<int, QVariant> m_titleBackgrounds;
};

// Display text and print type of a fetched value.
QString displayText(const db::Value& value);
FieldType fieldTypeOf(const db::Value& value);

} // namespace his::printing
