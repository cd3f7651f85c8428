/*
 * Keeps the look of a grid's columns (order, width, visibility and colours) in the table
 * XT_ZDYLXS, and offers a dialog to choose which columns show. SaveGridLayout writes one record
 * per column, and LoadGridLayout finds each column again by field name, so a layout does not
 * depend on the order of the model's columns. Colours live as text in dynamic properties of the
 * grid: setColumnColors stores them, a delegate reads them at each paint, for the grid and for its
 * footer row, and saving reads them back. TDBgridEhAgent works on the column visibility alone.
 */
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridFooterRow.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

namespace his::printing {

namespace {

// The title stands in only when the model has no field entry at all; a field entry that is present
// but empty stays empty.
QString fieldOf(const QTableView& grid, int column)
{
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return {};
    const QVariant field = model->headerData(column, Qt::Horizontal, Qt::UserRole);
    return field.isValid() ? field.toString() : model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString titleOf(const QTableView& grid, int column)
{
    return grid.model() ? grid.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

// Builds names such as "cellColor3". The number is the logical column, so dragging a column
// elsewhere keeps its colour.
QString colorKey(const char* kind, int column)
{
    return QStringLiteral("%1Color%2").arg(QString::fromLatin1(kind)).arg(column);
}

// A stored colour is the decimal of 0x00BBGGRR; system colours (negative or with a high byte) stay unpainted.
QColor layoutColor(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 0xFFFFFF)
        return {};
    // The lowest byte is red: 255 gives pure red, and 16711680 (0xFF0000) gives pure blue.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Fills each cell with its column's saved cell colour (of `grid`, the view itself or the grid a
// footer row sits under) unless the model gives one of its own.
class LayoutCellDelegate : public QStyledItemDelegate {
public:
    LayoutCellDelegate(QTableView& view, const QTableView& grid) : QStyledItemDelegate(&view), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class must run first: it fills the background from the model and would
        // overwrite a brush set before it.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(Qt::BackgroundRole).isValid())
            return;
        const QColor color = layoutColor(columnCellColor(m_grid, index.column()));
        if (color.isValid())
            option->backgroundBrush = color;
    }

private:
    // Holds the colour properties; for a footer row this is the grid above, not the view being
    // painted. It is a reference, so the grid must exist as long as the view paints.
    const QTableView& m_grid;
};

} // namespace

// Case is ignored and the first match wins; -1 also stands for a grid without a model.
int FindGridEhColumn(const QTableView& grid, const QString& fieldName)
{
    const int count = grid.model() ? grid.model()->columnCount() : 0;
    for (int c = 0; c < count; ++c)
        if (fieldOf(grid, c).compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString columnTitleColor(const QTableView& grid, int column)
{
    return grid.property(colorKey("title", column).toLatin1()).toString();
}

QString columnCellColor(const QTableView& grid, int column)
{
    return grid.property(colorKey("cell", column).toLatin1()).toString();
}

void setColumnColors(QTableView& grid, int column, const QString& title, const QString& cell)
{
    // The text is stored even when it cannot be painted, so a system colour read from a layout is
    // written back unchanged by the next save.
    grid.setProperty(colorKey("title", column).toLatin1(), title);
    grid.setProperty(colorKey("cell", column).toLatin1(), cell);
    const QColor titleColor = layoutColor(title);
    if (titleColor.isValid() && grid.model())
        grid.model()->setHeaderData(column, Qt::Horizontal, QBrush(titleColor), Qt::BackgroundRole);
    // The delegate is installed once, with the first paintable cell colour, and serves all the
    // columns from then on.
    if (layoutColor(cell).isValid() && !dynamic_cast<LayoutCellDelegate*>(grid.itemDelegate()))
        grid.setItemDelegate(new LayoutCellDelegate(grid, grid));
    // Changing a property repaints nothing by itself.
    grid.viewport()->update();
    // The footer row takes the cell colour too.
    for (GridFooterRow* footer : grid.window()->findChildren<GridFooterRow*>())
        if (&footer->grid() == &grid)
            footer->viewport()->update();
}

// Installed whether or not a colour is set yet: the delegate looks colours up while painting, so
// those set later on `source` show as well.
void paintCellColors(QTableView& view, const QTableView& source)
{
    view.setItemDelegate(new LayoutCellDelegate(view, source));
}

// Scope "0" saves the layout for the given operator and department; any other scope saves it under
// 0 and 0, which LoadGridLayout reads for everyone.
void SaveGridLayout(db::Connection& db, const QTableView& grid, const QString& systemName, const QString& windowName,
                    const QString& scope, const LayoutOwner& owner)
{
    const qint64 op = scope == u"0" ? owner.operatorId : 0;
    const qint64 dept = scope == u"0" ? owner.departmentId : 0;
    struct ColumnRow {
        int position;
        QString shown, field, caption;
        int width;
        QString titleColor, cellColor;
    };
    // The columns are read into plain values now, because the writing may be put off and must not
    // depend on the grid still being there or unchanged.
    std::vector<ColumnRow> columns;
    const QHeaderView* header = grid.horizontalHeader();
    const int count = grid.model() ? grid.model()->columnCount() : 0;
    for (int visual = 0; visual < count; ++visual) {
        // Walks the columns as displayed, so `visual` is the saved position while the other
        // details are read by logical column.
        const int c = header->logicalIndex(visual);
        columns.push_back({visual, grid.isColumnHidden(c) ? QStringLiteral("N") : QStringLiteral("Y"), fieldOf(grid, c),
                           titleOf(grid, c), grid.columnWidth(c), columnTitleColor(grid, c), columnCellColor(grid, c)});
    }
    const QString system = systemName.trimmed(), window = windowName.trimmed(), name = grid.objectName().trimmed();
    // Captures by value, since the function may outlive this call when it is handed to afterSave;
    // the connection comes as its argument.
    const auto write = [=](db::Connection& c) {
        const db::Params key{{QStringLiteral("yg"), op}, {QStringLiteral("bm"), dept}, {QStringLiteral("xt"), system},
                             {QStringLiteral("ct"), window}, {QStringLiteral("grid"), name}};
        // The old layout is removed whole, so columns the grid no longer has leave no records
        // behind.
        c.exec(QStringLiteral("DELETE FROM XT_ZDYLXS WHERE YGBH00 = :yg AND BMBH00 = :bm AND DLXTMC = :xt AND CTMC00 = :ct "
                              "AND DBGRIN = :grid"),
               key);
        for (const ColumnRow& r : columns) {
            db::Params p = key;
            p.emplace_back(QStringLiteral("ls"), r.position);
            p.emplace_back(QStringLiteral("xs"), r.shown);
            p.emplace_back(QStringLiteral("fld"), r.field);
            p.emplace_back(QStringLiteral("cap"), r.caption);
            p.emplace_back(QStringLiteral("w"), r.width);
            p.emplace_back(QStringLiteral("bt"), r.titleColor);
            p.emplace_back(QStringLiteral("wg"), r.cellColor);
            c.exec(QStringLiteral("INSERT INTO XT_ZDYLXS (YGBH00, BMBH00, DLXTMC, CTMC00, DBGRIN, LS0000, SFXS00, FLDNME, CPTNNE, "
                                  "WIDTH00, BTBJYS, WGBJYS) VALUES (:yg, :bm, :xt, :ct, :grid, :ls, :xs, :fld, :cap, :w, :bt, :wg)"),
                   p);
        }
    };
    // Inside a running save the write is handed to afterSave; otherwise it gets a save scope of
    // its own, committed only once all the records are written.
    if (db.inSave()) {
        db.afterSave(QStringLiteral("grid layout"), write);
        return;
    }
    db::SaveScope save(db);
    write(db);
    save.commit();
}

void LoadGridLayout(db::Connection& db, const QString& systemName, QWidget& window, const LayoutOwner& owner)
{
    const QString system = systemName.trimmed(), windowName = window.objectName().trimmed();
    // Ordered by operator, so the shared layout (0) is applied before the operator's own, which
    // then overrides it column by column.
    const db::ResultSet grids = db.query(
        QStringLiteral("SELECT DISTINCT DBGRIN, YGBH00 FROM XT_ZDYLXS WHERE (YGBH00 = 0 OR YGBH00 = :yg) AND "
                       "(BMBH00 = 0 OR BMBH00 = :bm) AND DLXTMC = :xt AND CTMC00 = :ct ORDER BY YGBH00"),
        {{QStringLiteral("yg"), owner.operatorId}, {QStringLiteral("bm"), owner.departmentId}, {QStringLiteral("xt"), system},
         {QStringLiteral("ct"), windowName}});
    for (const db::Row& g : grids) {
        const QString gridName = g.str(u"DBGRIN");
        QTableView* grid = nullptr;
        for (QTableView* v : window.findChildren<QTableView*>())
            if (v->objectName() == gridName)
                grid = v;
        // Layouts of grids that this window does not have, or that have no model yet, are skipped;
        // models must be set before loading.
        if (!grid || !grid->model())
            continue;
        // Reads the records of the operator number found above, not of the current operator, so
        // the shared and the own layout are applied in separate passes.
        const db::ResultSet rows = db.query(
            QStringLiteral("SELECT LS0000, SFXS00, FLDNME, CPTNNE, WIDTH00, BTBJYS, WGBJYS FROM XT_ZDYLXS WHERE YGBH00 = :yg "
                           "AND (BMBH00 = 0 OR BMBH00 = :bm) AND DLXTMC = :xt AND CTMC00 = :ct AND DBGRIN = :grid ORDER BY LS0000"),
            {{QStringLiteral("yg"), g.integer(u"YGBH00")}, {QStringLiteral("bm"), owner.departmentId},
             {QStringLiteral("xt"), system}, {QStringLiteral("ct"), windowName}, {QStringLiteral("grid"), gridName}});
        QHeaderView* header = grid->horizontalHeader();
        const int count = grid->model()->columnCount();
        for (const db::Row& r : rows) {
            const QString field = r.str(u"FLDNME");
            if (field.isEmpty())
                continue;
            const int c = FindGridEhColumn(*grid, field);
            if (c < 0)
                continue;
            // A saved position may exceed what the grid has now: 9 in a grid of five columns
            // becomes 4. The count is at least 1 here because a column was found.
            const int position = std::clamp(int(r.integer(u"LS0000")), 0, count - 1);
            // Records come in order of position, so each move leaves the columns already placed to
            // its left alone. With A,B,C on screen and B,C,A saved, B goes to 0 (B,A,C), then C to
            // 1 (B,C,A), and A is already at 2.
            header->moveSection(header->visualIndex(c), position);
            grid->setColumnWidth(c, int(r.integer(u"WIDTH00")));
            grid->setColumnHidden(c, r.str(u"SFXS00") == u"N");
            const QString title = r.str(u"BTBJYS"), cell = r.str(u"WGBJYS");
            // An empty saved colour keeps the present one, so an own layout without colours does
            // not wipe out those of the shared layout.
            setColumnColors(*grid, c, title.isEmpty() ? columnTitleColor(*grid, c) : title,
                            cell.isEmpty() ? columnCellColor(*grid, c) : cell);
        }
    }
}

TDBgridEhAgent::TDBgridEhAgent(QTableView& source, QObject* parent) : QObject(parent ? parent : &source), m_source(source) {}

void TDBgridEhAgent::AgentCreate()
{
    // The lists and buttons are children of the dialog and go with it; m_left and m_right are set
    // anew below.
    delete m_dialog;
    m_dialog = new QDialog(m_source.window());
    m_dialog->setObjectName(QStringLiteral("dlgColumnChooser"));
    m_dialog->setWindowTitle(QStringLiteral("设置选项"));
    m_dialog->setFixedSize(420, 320);
    auto* l1 = new QLabel(QStringLiteral("待选字段："), m_dialog);
    l1->move(24, 14);
    auto* l2 = new QLabel(QStringLiteral("选中字段："), m_dialog);
    l2->move(256, 14);
    m_left = new QListWidget(m_dialog);
    m_left->setObjectName(QStringLiteral("lstLeft"));
    m_left->setGeometry(24, 32, 130, 185);
    m_right = new QListWidget(m_dialog);
    m_right->setObjectName(QStringLiteral("lstRight"));
    m_right->setGeometry(256, 32, 130, 185);
    for (QListWidget* list : {m_left, m_right}) {
        list->setFont(QFont(QStringLiteral("宋体"), 12));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    const auto button = [this](const char* text, const char* name, int x, int y, int w, int h) {
        auto* b = new QPushButton(QString::fromUtf8(text), m_dialog);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, y, w, h);
        b->setAutoDefault(false);
        return b;
    };
    connect(button(">(&1)", "btnRight", 190, 40, 33, 25), &QPushButton::clicked, this, [this] { moveSelected(true); });
    connect(button(">>(&2)", "btnAllRight", 190, 88, 33, 25), &QPushButton::clicked, this, [this] { moveAll(true); });
    connect(button("<(&3)", "btnLeft", 190, 136, 33, 25), &QPushButton::clicked, this, [this] { moveSelected(false); });
    connect(button("<<(&4)", "btnAllLeft", 190, 184, 33, 25), &QPushButton::clicked, this, [this] { moveAll(false); });
    connect(button("确定(&Q)", "btnOK", 170, 240, 80, 27), &QPushButton::clicked, this, [this] {
        // The choice is read from the list before the dialog closes; Cancel skips this, so the
        // grid stays as it was.
        apply();
        m_dialog->accept();
    });
    connect(button("取消(&C)", "btnCancel", 300, 240, 80, 27), &QPushButton::clicked, m_dialog, &QDialog::reject);
    connect(m_left, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(true); });
    connect(m_right, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(false); });
    m_titles.clear();
    const int count = m_source.model() ? m_source.model()->columnCount() : 0;
    // A title's place in m_titles is its logical column number, which ShowColumnChooser and apply
    // both rely on.
    for (int c = 0; c < count; ++c)
        m_titles << titleOf(m_source, c);
    m_created = true;
}

void TDBgridEhAgent::ShowColumnChooser()
{
    AgentCreate();
    // With no columns to choose from, the dialog just built is thrown away unshown.
    if (m_titles.isEmpty()) {
        delete m_dialog;
        m_dialog = nullptr;
        m_created = false;
        return;
    }
    // Hidden columns go to the left list and shown ones to the right, in logical order, not in the
    // order on screen.
    for (int c = 0; c < m_titles.size(); ++c)
        (m_source.isColumnHidden(c) ? m_left : m_right)->addItem(m_titles[c]);
    if (m_left->count() > 0)
        m_left->setCurrentRow(0);
    ui::runModal(*m_dialog);
    delete m_dialog;
    m_dialog = nullptr;
    // Both lists were deleted with the dialog, so their pointers must not be kept.
    m_left = m_right = nullptr;
    m_created = false;
}

void TDBgridEhAgent::moveSelected(bool toRight)
{
    QListWidget* from = toRight ? m_left : m_right;
    QListWidget* to = toRight ? m_right : m_left;
    if (from->count() == 0)
        return;
    QList<int> selected;
    for (int i = 0; i < from->count(); ++i)
        if (from->item(i)->isSelected())
            selected << i;
    if (!selected.isEmpty()) {
        // Goes from the last to the first because taking an item shifts those below it. Rows 1 and
        // 3 therefore arrive as 3, 1; the order in the lists has no effect on the grid, as apply
        // changes visibility only.
        for (qsizetype k = selected.size() - 1; k >= 0; --k) {
            to->addItem(from->item(selected[k])->text());
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete from->takeItem(selected[k]);
        }
        // Selects the item just above the first one taken: if that was row 3, row 2 becomes
        // current, and row 0 is the lowest possible.
        if (from->count() > 0)
            from->setCurrentRow(std::max(0, selected.first() - 1));
    } else {
        // With nothing selected, the current item moves, or the first one when there is no current
        // row (-1).
        const int row = std::max(0, from->currentRow());
        to->addItem(from->item(row)->text());
        delete from->takeItem(row);
        if (from->count() > 0)
            from->setCurrentRow(0);
    }
    to->setCurrentRow(0);
}

void TDBgridEhAgent::moveAll(bool toRight)
{
    QListWidget* from = toRight ? m_left : m_right;
    QListWidget* to = toRight ? m_right : m_left;
    // Always takes row 0, so the items keep their order and the loop ends when the list is empty.
    while (from->count() > 0) {
        to->addItem(from->item(0)->text());
        delete from->takeItem(0);
    }
    if (to->count() > 0)
        to->setCurrentRow(0);
}

void TDBgridEhAgent::apply()
{
    // An empty choice changes nothing, so the dialog cannot leave the grid without columns.
    if (m_right->count() == 0)
        return;
    const int count = int(m_titles.size());
    // Hides all the columns first, so that only the titles found in the right list show
    // afterwards.
    for (int c = 0; c < count; ++c)
        m_source.setColumnHidden(c, true);
    for (int i = 0; i < m_right->count(); ++i) {
        const qsizetype c = m_titles.indexOf(m_right->item(i)->text());
        if (c >= 0)
            m_source.setColumnHidden(int(c), false);
    }
}

} // namespace his::printing
