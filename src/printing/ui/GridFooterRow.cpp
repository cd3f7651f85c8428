/*
 * Shows a one-row table under a grid and keeps its columns in step with the grid's. setFooters
 * stores the footers under upper-case field names; rebuild turns them into cells, and
 * followColumns copies order, visibility, widths and scroll position from the grid. Signals of the
 * grid's header lead to followColumns or a direct width change, and those of its model to rebuild.
 * source() gives the prints the same footers, and totalFooters prepares a usual set from a
 * result's rows.
 */
#include "printing/ui/GridFooterRow.h"
#include "printing/ui/GridLayouts.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>

namespace his::printing {

GridFooter footerSum(Money sum)
{
    return {GridFooter::Kind::Sum, sum, {}};
}

// Inserting a field again replaces its footer, so where names coincide a sum wins over the count,
// and the count over the label.
QHash<QString, GridFooter> totalFooters(const db::ResultSet& rows, const QString& labelField, const QString& label,
                                        const QString& countField, std::initializer_list<const char*> sumFields)
{
    QHash<QString, GridFooter> f;
    f.insert(labelField, {GridFooter::Kind::Static, std::nullopt, label});
    // A footer's value is a Money, so the count travels as one: 3 rows become 3 yuan, and
    // footerText prints it without decimals.
    if (!countField.isEmpty())
        f.insert(countField, {GridFooter::Kind::Count, Money::fromYuan(rows.size()), QString()});
    for (const char* field : sumFields) {
        Money sum;
        for (const db::Row& r : rows)
            sum += r.money(QString::fromLatin1(field));
        f.insert(QString::fromLatin1(field), footerSum(sum));
    }
    return f;
}

QString footerText(const GridFooter& footer)
{
    switch (footer.kind) {
    // A sum or count without a value shows as empty, not as zero.
    case GridFooter::Kind::Sum: return footer.value ? displayText(db::Value(*footer.value)) : QString();
    case GridFooter::Kind::Count: return footer.value ? footer.value->toString(0) : QString();   // a whole count, never money
    case GridFooter::Kind::Static: return footer.text;
    case GridFooter::Kind::None: break;
    }
    return {};
}

GridFooterRow::GridFooterRow(QTableView& grid, QWidget* parent)
    : QTableView(parent), m_grid(grid), m_cells(new QStandardItemModel(this))
{
    setObjectName(grid.objectName() + QStringLiteral("Footer"));
    setModel(m_cells);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // A saved layout's cell colour of a column is its footer's colour as well.
    paintCellColors(*this, grid);
    // One row plus the frame above and below: a 30 pixel row with a 1 pixel frame gives 32.
    setFixedHeight(verticalHeader()->defaultSectionSize() + 2 * frameWidth());
    // The footer sits under the grid's cells, past its row headers.
    if (grid.verticalHeader()->isVisible())
        setViewportMargins(grid.verticalHeader()->width(), 0, 0, 0);

    QHeaderView* header = grid.horizontalHeader();
    // A resize touches one column, so its width is set directly; a move can shift several and goes
    // through followColumns.
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) { setColumnWidth(logical, size); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { followColumns(); });
    connect(header, &QHeaderView::geometriesChanged, this, [this] { followColumns(); });
    // One direction only: the footer's own bar is switched off and merely follows the grid's.
    connect(grid.horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(), &QScrollBar::setValue);
    // The connections are made once, to the model the grid has now, so the model must be set
    // before the footer is created.
    if (QAbstractItemModel* m = grid.model()) {
        connect(m, &QAbstractItemModel::modelReset, this, [this] { rebuild(); });
        connect(m, &QAbstractItemModel::columnsInserted, this, [this] { rebuild(); });
        connect(m, &QAbstractItemModel::columnsRemoved, this, [this] { rebuild(); });
    }
    rebuild();
}

void GridFooterRow::setFooters(const QHash<QString, GridFooter>& footers)
{
    m_footers.clear();
    // Upper-cased keys make names that differ only in case one footer.
    for (auto it = footers.begin(); it != footers.end(); ++it)
        m_footers.insert(it.key().toUpper(), it.value());
    rebuild();
}

// A column without a field name goes by its title. The first match wins, and -1 means no such
// column or no model.
int GridFooterRow::fieldColumn(const QString& field) const
{
    const QAbstractItemModel* m = m_grid.model();
    if (!m)
        return -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        QString name = m->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
        if (name.isEmpty())
            name = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QString GridFooterRow::footerText(const QString& field) const
{
    const int c = fieldColumn(field);
    if (c < 0 || c >= m_cells->columnCount() || m_cells->rowCount() == 0)
        return {};
    const QStandardItem* item = m_cells->item(0, c);
    return item ? item->text() : QString();
}

void GridFooterRow::rebuild()
{
    const QAbstractItemModel* m = m_grid.model();
    const int columns = m ? m->columnCount() : 0;
    // Clearing drops the old cells and columns together; the new column count must be in place
    // before followColumns can arrange the sections.
    m_cells->clear();
    m_cells->setColumnCount(columns);
    m_cells->setRowCount(1);
    for (auto it = m_footers.begin(); it != m_footers.end(); ++it) {
        const int c = fieldColumn(it.key());
        if (c < 0)
            continue;
        const GridFooter& f = it.value();
        // The format is read only here, so one given through setAmountFormat shows from the next
        // rebuild on; call it before setFooters.
        const bool amount = f.kind == GridFooter::Kind::Sum && f.value && m_format;
        // The qualified name is needed because the member footerText hides the free function.
        auto* item = new QStandardItem(amount ? m_format(*f.value) : printing::footerText(f));
        if (it.value().kind != GridFooter::Kind::Static)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_cells->setItem(0, c, item);
    }
    followColumns();
}

void GridFooterRow::followColumns()
{
    QHeaderView* from = m_grid.horizontalHeader();
    QHeaderView* to = horizontalHeader();
    // Works from left to right, so positions before `visual` are already settled and later moves
    // leave them alone. With the grid at 2,0,1 and the footer at 0,1,2, moving section 2 to the
    // front settles all three.
    for (int visual = 0; visual < from->count() && visual < to->count(); ++visual) {
        const int logical = from->logicalIndex(visual);
        const int at = to->visualIndex(logical);
        if (at != visual)
            to->moveSection(at, visual);
    }
    for (int c = 0; c < from->count() && c < m_cells->columnCount(); ++c) {
        setColumnHidden(c, from->isSectionHidden(c));
        setColumnWidth(c, from->sectionSize(c));
    }
    horizontalScrollBar()->setValue(m_grid.horizontalScrollBar()->value());
}

// The returned function holds a copy of the footers but only a pointer to the grid: later
// setFooters calls do not reach it, the grid's data is read when it is called, and the grid must
// still exist then.
GridSource GridFooterRow::source() const
{
    const QTableView* grid = &m_grid;
    const QHash<QString, GridFooter> footers = m_footers;
    return [grid, footers] {
        GridData data = gridOf(*grid, GridKind::Extended);
        data.sumListActive = true;
        for (auto it = footers.begin(); it != footers.end(); ++it) {
            const int c = data.columnIndex(it.key());
            // Footers of fields that the printed data lacks are skipped.
            if (c >= 0)
                data.columns[size_t(c)].footer = it.value();
        }
        return data;
    };
}

} // namespace his::printing
