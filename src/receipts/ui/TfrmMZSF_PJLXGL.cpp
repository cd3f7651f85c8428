/*
 * Maintains the receipt types in a grid backed by a ReceiptTypeCache, which holds the edits until
 * Save applies them to the database. Typed cells reach the cache through itemChanged, and the
 * remark column also through a drop-down laid over its cell. SetMode switches between browsing
 * (0), adding (1) and editing (2), and the special keys and the drop-down are offered only outside
 * browsing. m_filling is set while code writes to grid items, so those writes are not taken for
 * user input. Deletion skips the cache and goes straight to the database.
 */
#include "TfrmMZSF_PJLXGL.h"

#include "ReceiptWidgets.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "widgets/ui/Messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::receipts {

namespace {

// Titles are matched to ReceiptTypeCache::Columns by position, so both lists need the same order
// and length.
const char* const TypeColumnTitles[] = {"票据类型号", "票据类型名称", "门诊住院备注", "是否有效", "是否套打", "票据联数",
                                        "计量单位", "计量单位转换率", "最小单位", "库存单位", "库存单位转化率", "票据张数"};
// Counted from 0, and used as the column in both the grid and the cache.
constexpr int RemarkColumn = 2;

// Any other word, 无 and blank included, gives an invalid colour, which paintRow takes as the
// normal text colour. The legend in the constructor repeats these colours and has to be changed
// with them.
QColor remarkColour(const QString& word)
{
    return word == u"门诊" ? QColor(Qt::magenta) : word == u"住院" ? QColor(Qt::blue) : word == u"共用" ? QColor(Qt::red) : QColor();
}

QLabel* legendSquare(QWidget* parent, const QColor& c)
{
    auto* l = new QLabel(parent);
    l->setFixedSize(12, 12);
    l->setStyleSheet(S("background:%1").arg(c.name()));
    return l;
}

} // namespace

TfrmMZSF_PJLXGL::TfrmMZSF_PJLXGL(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_PJLXGL"));
    setWindowTitle(S("门诊票据类型管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 560);
    TBtnAdd = widgets::button(this, "TBtnAdd", "增加(&A)");
    TBtnDel = widgets::button(this, "TBtnDel", "删除(&D)");
    TBtnEdit = widgets::button(this, "TBtnEdit", "修改(&E)");
    TBtnSave = widgets::button(this, "TBtnSave", "保存(&S)");
    TBtnCancel = widgets::button(this, "TBtnCancel", "取消(&C)");
    TBtnFirst = widgets::button(this, "TBtnFirst", "|<");
    TBtnPrior = widgets::button(this, "TBtnPrior", "<");
    TBtnNext = widgets::button(this, "TBtnNext", ">");
    TBtnLast = widgets::button(this, "TBtnLast", ">|");
    TBtnFirst->setToolTip(S("首记录"));
    TBtnPrior->setToolTip(S("上一记录"));
    TBtnNext->setToolTip(S("下一记录"));
    TBtnLast->setToolTip(S("末记录"));
    TBtnRefresh = widgets::button(this, "TBtnRefresh", "刷新(&R)");
    TBtnExit = widgets::button(this, "TBtnExit", "退出(&X)");
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {TBtnAdd, TBtnDel, TBtnEdit, TBtnSave, TBtnCancel, TBtnFirst, TBtnPrior, TBtnNext, TBtnLast, TBtnRefresh,
                           TBtnExit})
        tools->addWidget(b);
    tools->addStretch();

    DBGridEh1 = new QTableWidget(0, int(ReceiptTypeCache::Columns.size()), this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    QStringList titles;
    for (const char* t : TypeColumnTitles)
        titles << S(t);
    DBGridEh1->setHorizontalHeaderLabels(titles);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    // gridKey moves the cell on Tab itself, so the table's own Tab handling is switched off.
    DBGridEh1->setTabKeyNavigation(false);
    DBGridEh1->installEventFilter(this);
    // Key presses arrive at the table but mouse events at its viewport, so both need the filter.
    DBGridEh1->viewport()->installEventFilter(this);
    // A child of the viewport, so that the rectangle from visualRect can be used as its geometry
    // without conversion.
    cbbMZZYBZ = new QComboBox(DBGridEh1->viewport());
    cbbMZZYBZ->setObjectName(S("cbbMZZYBZ"));
    cbbMZZYBZ->addItems({S("无"), S("门诊"), S("住院"), S("共用")});
    cbbMZZYBZ->hide();
    cbbMZZYBZ->installEventFilter(this);

    auto* legend = new QHBoxLayout;
    for (const auto& [colour, word] : {std::pair{QColor(Qt::magenta), "门诊"}, {QColor(Qt::blue), "住院"}, {QColor(Qt::red), "共用"}}) {
        legend->addWidget(legendSquare(this, colour));
        legend->addWidget(new QLabel(S(word), this));
    }
    auto* note = new QLabel(S("门诊住院备注仅针对门诊票据领用管理、门诊票据核销管理、住院票据领用管理、住院票据核销管理"), this);
    note->setStyleSheet(S("color:red"));
    legend->addWidget(note);
    legend->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(DBGridEh1);
    layout->addLayout(legend);

    // Wraps a handler in ui::guard. The handler is captured by value because the slot runs long
    // after this constructor has returned.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(TBtnAdd, &QPushButton::clicked, this, guarded([this] { TBtnAddClick(); }));
    connect(TBtnDel, &QPushButton::clicked, this, guarded([this] { TBtnDelClick(); }));
    connect(TBtnEdit, &QPushButton::clicked, this, guarded([this] { TBtnEditClick(); }));
    connect(TBtnSave, &QPushButton::clicked, this, guarded([this] { TBtnSaveClick(); }));
    connect(TBtnCancel, &QPushButton::clicked, this, guarded([this] { TBtnCancelClick(); }));
    connect(TBtnRefresh, &QPushButton::clicked, this, guarded([this] { TBtnRefreshClick(); }));
    connect(TBtnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(TBtnFirst, &QPushButton::clicked, this, [this] { moveTo(0, DBGridEh1->currentColumn()); });
    // No range check is needed for these buttons: moveTo ignores row -1 and the row after the last
    // one.
    connect(TBtnPrior, &QPushButton::clicked, this, [this] { moveTo(DBGridEh1->currentRow() - 1, DBGridEh1->currentColumn()); });
    connect(TBtnNext, &QPushButton::clicked, this, [this] { moveTo(DBGridEh1->currentRow() + 1, DBGridEh1->currentColumn()); });
    connect(TBtnLast, &QPushButton::clicked, this, [this] { moveTo(m_cache.size() - 1, DBGridEh1->currentColumn()); });
    // The signal fires for changes made by code as well as by the user, colour changes included;
    // m_filling tells them apart.
    connect(DBGridEh1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || !item)
            return;
        m_cache.setValue(item->row(), item->column(), item->text());
        if (item->column() == RemarkColumn)
            paintRow(item->row());
    });
}

// Loads on the first show only. The refresh comes before SetMode(0), which moves to a row of the
// loaded cache.
void TfrmMZSF_PJLXGL::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        TBtnRefreshClick();
        SetMode(0);
    });
}

// Browsing enables the record buttons and locks the cells, while adding and editing leave only
// Save and Cancel enabled. Both outcomes of an edit therefore have to end in SetMode(0), or the
// other buttons stay disabled.
void TfrmMZSF_PJLXGL::SetMode(int mode)
{
    m_mode = mode;
    const bool browse = mode == 0;
    for (QPushButton* b : {TBtnAdd, TBtnEdit, TBtnDel, TBtnRefresh, TBtnExit, TBtnFirst, TBtnPrior, TBtnNext, TBtnLast})
        b->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    DBGridEh1->setEditTriggers(browse ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                                            QAbstractItemView::EditKeyPressed);
    DBGridEh1->setStyleSheet(browse ? S("QTableWidget { background-color: rgb(255, 243, 232); }") : QString());
    if (browse) {
        cbbMZZYBZ->hide();
        // currentRow is -1 when no cell is current, and qMax turns that into the first row.
        if (m_cache.size() > 0)
            moveTo(qMax(0, DBGridEh1->currentRow()), 0);
    } else if (mode == 1) {
        DBGridEh1->setFocus();
    }
}

// Rebuilds all grid items from the cache. The table owns its items, and setItem deletes the one it
// replaces.
void TfrmMZSF_PJLXGL::showCache()
{
    m_filling = true;
    DBGridEh1->setRowCount(m_cache.size());
    for (int r = 0; r < m_cache.size(); ++r) {
        for (int c = 0; c < DBGridEh1->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(m_cache.value(r, c));
            DBGridEh1->setItem(r, c, item);
        }
        paintRow(r);
    }
    m_filling = false;
}

// Colours a whole row by its remark word. The earlier m_filling is put back, not simply cleared,
// because showCache calls this in the middle of its loop and would lose its protection after the
// first row.
void TfrmMZSF_PJLXGL::paintRow(int row)
{
    const bool filling = m_filling;
    m_filling = true;
    const QColor c = remarkColour(m_cache.value(row, RemarkColumn).trimmed());
    for (int col = 0; col < DBGridEh1->columnCount(); ++col)
        if (QTableWidgetItem* item = DBGridEh1->item(row, col))
            item->setForeground(c.isValid() ? QBrush(c) : DBGridEh1->palette().text());
    m_filling = filling;
}

// Ignores a row outside the cache and leaves the cursor where it is. The key handling and the
// record buttons rely on this at both ends of the list.
void TfrmMZSF_PJLXGL::moveTo(int row, int column)
{
    if (row < 0 || row >= m_cache.size())
        return;
    DBGridEh1->setCurrentCell(row, column);
}

// The grid is rebuilt before the move, because the new cell must exist before it can become
// current.
void TfrmMZSF_PJLXGL::appendRow()
{
    const int row = m_cache.append();
    showCache();
    moveTo(row, 0);
}

void TfrmMZSF_PJLXGL::TBtnAddClick()
{
    SetMode(1);
    appendRow();
    DBGridEh1->setFocus();
}

void TfrmMZSF_PJLXGL::TBtnEditClick()
{
    if (m_cache.size() == 0)
        return;
    SetMode(2);
    DBGridEh1->setFocus();
}

// Brings pending input into the cache, checks it and applies it. Only a successful apply returns
// to browsing; after a blank field or a failure the edits and the mode stay, so the user can go
// on.
void TfrmMZSF_PJLXGL::TBtnSaveClick()
{
    // A choice in the drop-down is not in the cache until it is taken, so a Save that arrives
    // while the list is still showing must fetch it first.
    if (cbbMZZYBZ->isVisible())
        takeDropDown();
    if (QWidget* editor = DBGridEh1->focusWidget(); editor && editor != DBGridEh1)
        DBGridEh1->setFocus();   // commits an open cell editor
    if (const auto blank = m_cache.CheckRows()) {
        his::widgets::ShowWarningBox(blank->message);
        // Puts the cursor on the field the check complained about.
        moveTo(blank->row, blank->column);
        DBGridEh1->setFocus();
        return;
    }
    const ReceiptTypeCache::Saved saved = m_cache.apply(hisDb());
    if (!saved.ok) {
        his::widgets::ShowMessageForm(S("门诊票据类型管理"), saved.message, saved.detail);
        return;
    }
    SetMode(0);
    TBtnRefreshClick();
}

// Redraws from the cache once its changes are cancelled, without reading the database here.
void TfrmMZSF_PJLXGL::TBtnCancelClick()
{
    cbbMZZYBZ->hide();
    m_cache.cancel();
    showCache();
    SetMode(0);
}

// Asks first, then deletes by the row's readKey directly in the database, with no Save needed. The
// grid is reloaded even after a refusal, so it shows what is really stored.
void TfrmMZSF_PJLXGL::TBtnDelClick()
{
    if (m_cache.size() == 0 || DBGridEh1->currentRow() < 0)
        return;
    if (!his::widgets::AskYesNo(S("真的要删除吗?"), S("询问")))
        return;
    const TypeDelete done = deleteReceiptType(hisDb(), m_cache.row(DBGridEh1->currentRow()).readKey);
    if (!done.ok)
        his::widgets::ShowWarningBox(done.message);
    TBtnRefreshClick();
    SetMode(0);
}

// Keeps the cursor near its old row. With row 7 current and only 5 rows loaded, the bound is 4, so
// the last row is chosen; -1 becomes row 0.
void TfrmMZSF_PJLXGL::TBtnRefreshClick()
{
    const int row = DBGridEh1->currentRow();
    m_cache.load(hisDb());
    showCache();
    moveTo(qBound(0, row, m_cache.size() - 1), 0);
}

// Lays the drop-down over the remark cell of the current row and gives it the focus. A stored word
// that is not among its items gives index -1, so the box opens without a selection.
void TfrmMZSF_PJLXGL::placeDropDown()
{
    const int row = DBGridEh1->currentRow();
    if (row < 0)
        return;
    QRect cell = DBGridEh1->visualRect(DBGridEh1->model()->index(row, RemarkColumn));
    cell.setWidth(cell.width() + 3);
    cbbMZZYBZ->setGeometry(cell);
    cbbMZZYBZ->setCurrentIndex(cbbMZZYBZ->findText(m_cache.value(row, RemarkColumn)));
    cbbMZZYBZ->show();
    cbbMZZYBZ->setFocus();
}

// Ends the drop-down and stores its choice. The cache is written directly and the item under
// m_filling, so itemChanged does not store the value a second time; the row is then recoloured for
// the new word.
void TfrmMZSF_PJLXGL::takeDropDown()
{
    const int row = DBGridEh1->currentRow();
    if (row >= 0) {
        m_cache.setValue(row, RemarkColumn, cbbMZZYBZ->currentText());
        m_filling = true;
        if (QTableWidgetItem* item = DBGridEh1->item(row, RemarkColumn))
            item->setText(cbbMZZYBZ->currentText());
        m_filling = false;
        paintRow(row);
    }
    cbbMZZYBZ->setCurrentIndex(0);
    cbbMZZYBZ->hide();
    DBGridEh1->setFocus();
}

// Handles the keys that walk through the grid and returns true for those the table must not see.
// Enter goes right, then to the next row, and after the last cell adds a row: with 12 columns,
// column 11 of the last row leads to column 0 of a new one.
bool TfrmMZSF_PJLXGL::gridKey(int key, Qt::KeyboardModifiers modifiers)
{
    const int columns = DBGridEh1->columnCount();
    const int row = DBGridEh1->currentRow(), column = DBGridEh1->currentColumn();
    switch (key) {
    case Qt::Key_Insert:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (column + 1 < columns) {
            moveTo(row, column + 1);
        } else if (row + 1 < m_cache.size()) {
            moveTo(row + 1, 0);
        } else {
            appendRow();
            return true;
        }
        // Arriving in the remark column by Enter opens the drop-down at once; Tab only moves the
        // cell.
        if (DBGridEh1->currentColumn() == RemarkColumn)
            placeDropDown();
        return true;
    }
    case Qt::Key_Down:
        // Only on the last row does Down add a row; elsewhere false leaves the movement to the
        // table.
        if (row + 1 >= m_cache.size()) {
            appendRow();
            DBGridEh1->setFocus();
            return true;
        }
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier, so both are accepted.
        if (key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier)) {
            if (column > 0)
                moveTo(row, column - 1);
            else
                moveTo(row - 1, columns - 1);
        } else if (column + 1 < columns) {
            moveTo(row, column + 1);
        } else {
            moveTo(row + 1, 0);
        }
        // Returned even when moveTo refused the step, so Tab does not leave the grid at its first
        // or last cell.
        return true;
    default:
        return false;
    }
}

// Serves three objects: the drop-down, the table for keys and its viewport for the mouse. The last
// two are watched only outside browsing.
bool TfrmMZSF_PJLXGL::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbbMZZYBZ) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_mode != 0) {
                takeDropDown();
                // Column 3 is the one after the remark, so Enter in the drop-down moves on as it
                // does in the other cells.
                moveTo(DBGridEh1->currentRow(), 3);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && cbbMZZYBZ->isVisible() && !cbbMZZYBZ->view()->isVisible()) {
            // Opening the popup list takes the focus from the box too. The test for a visible view
            // tells that apart from leaving the box, which takes the choice.
            takeDropDown();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (m_mode != 0 && watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (gridKey(k->key(), k->modifiers()))
            return true;
    }
    // Waits for the release, because the press has by then made the clicked cell current.
    if (m_mode != 0 && watched == DBGridEh1->viewport() && event->type() == QEvent::MouseButtonRelease &&
        DBGridEh1->currentColumn() == RemarkColumn)
        placeDropDown();
    return QWidget::eventFilter(watched, event);
}

} // namespace his::receipts
