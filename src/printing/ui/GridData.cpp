/*
 * Turns table views and fetched rows into GridData, the snapshot of columns and display texts that
 * printing works on, and offers a table model over fetched rows. The model and the view reader fit
 * together: the model gives field names under Qt::UserRole, typed values under Qt::EditRole and
 * texts under Qt::DisplayRole, and gridOf reads those same roles back. Both ways of building a
 * grid use the first value found in a column to decide its type.
 */
#include "printing/ui/GridData.h"
#include "printing/ui/ChosenColumns.h"
#include "platform/report/Format.h"

#include <QHeaderView>
#include <QTableView>

namespace his::printing {

int GridData::columnIndex(const QString& field) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

db::ResultSet chosenColumns(const db::ResultSet& rows, const QStringList& fields)
{
    // The result has every requested field as a column, so a field the rows lack still takes its
    // place with an empty value and the later ones do not shift.
    db::ResultSet shown(fields);
    for (const db::Row& r : rows) {
        std::vector<db::Value> values;
        for (const QString& f : fields)
            values.push_back(r.has(f) ? r.value(f) : db::Value());
        shown.append(std::move(values));
    }
    return shown;
}

QString displayText(const db::Value& value)
{
    // Money shows two decimals, so 12.5 reads "12.50"; other values use their own text.
    if (const auto* m = std::get_if<Money>(&value.variant()))
        return m->toString(2);
    return value.toString();
}

FieldType fieldTypeOf(const db::Value& value)
{
    // Money stands for the database's NUMBER columns, which the grids read as floating-point fields.
    switch (value.variant().index()) {
    // The numbers are positions in the value's variant, so reordering its alternatives would
    // change the types given here.
    case 2: return FieldType::Integer;
    case 3:
    case 4: return FieldType::Float;
    default: return FieldType::Text;
    }
}

namespace {

FieldType fieldTypeOf(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: return FieldType::Float;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return FieldType::Integer;
    default: return FieldType::Text;
    }
}

// Qt gives -1 as the point size of a font set in pixels; 9 is then used, as in GridData's
// defaults.
double pointSize(const QFont& font) { return font.pointSizeF() > 0 ? font.pointSizeF() : 9; }

} // namespace

GridData gridOf(const QTableView& view, GridKind kind)
{
    GridData grid;
    grid.kind = kind;
    grid.fontSize = pointSize(view.font());
    grid.titleFontSize = pointSize(view.horizontalHeader()->font());
    const QAbstractItemModel* model = view.model();
    // An inactive grid still carries its kind and font sizes, but no columns or rows.
    if (!model) {
        grid.active = false;
        return grid;
    }
    const int columns = model->columnCount();
    const int rows = model->rowCount();
    for (int c = 0; c < columns; ++c) {
        GridColumn col;
        col.title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const QVariant field = model->headerData(c, Qt::Horizontal, Qt::UserRole);
        col.field = field.isValid() ? field.toString() : col.title;
        col.widthPx = view.columnWidth(c);
        // Hidden columns stay in the list, only marked, so that a column's index also finds its
        // text in each row.
        col.visible = !view.isColumnHidden(c);
        col.fontSize = grid.fontSize;
        // Empty cells are passed over: a column reading "", "", 5 as an integer becomes Integer.
        // Hidden rows count here too, and a column with no value at all stays Text.
        for (int r = 0; r < rows; ++r) {
            const QVariant v = model->data(model->index(r, c), Qt::EditRole);
            if (v.isValid() && !v.isNull() && !v.toString().isEmpty()) {
                col.type = fieldTypeOf(v);
                break;
            }
        }
        grid.columns.push_back(col);
    }
    grid.rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        if (view.isRowHidden(r))
            continue;   // filtered out
        QStringList texts;
        for (int c = 0; c < columns; ++c)
            texts << model->data(model->index(r, c), Qt::DisplayRole).toString();
        grid.rows.push_back(texts);
    }
    return grid;
}

GridSource sourceOf(const QTableView& view, GridKind kind)
{
    // The guard turns null when the view is destroyed, so a source called later returns an
    // inactive grid instead of reading a dead view.
    QPointer<const QTableView> guarded(&view);
    return [guarded, kind] {
        if (!guarded) {
            GridData gone;
            gone.kind = kind;
            gone.active = false;
            return gone;
        }
        return gridOf(*guarded, kind);
    };
}

GridData gridOf(const db::ResultSet& rows, const QStringList& titles, GridKind kind)
{
    GridData grid;
    grid.kind = kind;
    const QStringList& names = rows.columns();
    for (int c = 0; c < names.size(); ++c) {
        GridColumn col;
        col.field = names[c];
        col.title = c < titles.size() && !titles[c].isEmpty() ? titles[c] : names[c];
        // Nulls say nothing about the type; a column of nulls stays Text.
        for (const db::Row& row : rows)
            if (!row.at(c).isNull()) {
                col.type = fieldTypeOf(row.at(c));
                break;
            }
        grid.columns.push_back(col);
    }
    for (const db::Row& row : rows) {
        QStringList texts;
        for (int c = 0; c < names.size(); ++c)
            texts << displayText(row.at(c));
        grid.rows.push_back(texts);
    }
    return grid;
}

void ResultSetModel::setRows(db::ResultSet rows, const QStringList& titles)
{
    // Views drop their indexes between these two calls, so rows and titles must change together
    // inside them. Title backgrounds are kept by position, not by field.
    beginResetModel();
    m_rows = std::move(rows);
    m_titles = titles;
    endResetModel();
}

// A table's cells have no children, hence 0 below any valid parent.
int ResultSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int ResultSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.columns().size());
}

QVariant ResultSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const db::Value v = m_rows[index.row()].at(index.column());
    if (role == Qt::DisplayRole) {
        // Formats are stored under upper-case names, so the lookup must fold the case as
        // setDisplayFormat does.
        const auto format = m_formats.constFind(m_rows.columns()[index.column()].toUpper());
        return format == m_formats.cend() ? displayText(v) : report::formatValue(v, *format);
    }
    // A null gives an invalid variant, which gridOf skips when it looks for a column's type.
    if (role == Qt::EditRole) {
        if (v.isNull())
            return {};
        switch (fieldTypeOf(v)) {
        // The C++ type matters: gridOf reads qlonglong back as Integer and double as Float. Money
        // of 12.50 is thus 12.5 here but "12.50" for display.
        case FieldType::Integer: return QVariant::fromValue(qlonglong(v.toInt()));
        case FieldType::Float: return v.toDouble();
        case FieldType::Text: return v.toString();
        }
    }
    if (role == Qt::TextAlignmentRole && fieldTypeOf(v) != FieldType::Text)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The row headers, and sections outside the columns, are left to Qt's default.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_rows.columns().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::UserRole)
        return m_rows.columns()[section];
    if (role == Qt::DisplayRole)
        return section < m_titles.size() && !m_titles[section].isEmpty() ? m_titles[section] : m_rows.columns()[section];
    if (role == Qt::BackgroundRole)
        return m_titleBackgrounds.value(section);
    return {};
}

void ResultSetModel::setDisplayFormat(const QString& field, const QString& pattern)
{
    if (pattern.isEmpty())
        m_formats.remove(field.toUpper());
    else
        m_formats.insert(field.toUpper(), pattern);
    // Without rows there are no valid corner indexes to announce. Only the shown text changes, so
    // the typed values need no refresh.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

bool ResultSetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Only backgrounds of existing columns can be set; titles come through setRows, and false
    // tells the caller nothing was stored.
    if (orientation != Qt::Horizontal || role != Qt::BackgroundRole || section < 0 || section >= m_rows.columns().size())
        return false;
    m_titleBackgrounds.insert(section, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

} // namespace his::printing
