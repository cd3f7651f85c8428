/*
 * Edits a table of ratios per department and doctor, working on rows cached in RatioSettings.
 * SetEditState switches between viewing and editing, and that state decides which buttons, cells
 * and class boxes respond. Typed ratios reach the cache through cellEdited, department and doctor
 * through a look-up laid over the cell, and the class through a combo box. fill redraws the grid
 * from the cache, so a change has to be in the cache before fill runs or it is lost. Save writes
 * the cached changes, and the cache is what the row indexes of the grid refer to.
 */
#include "TFrmMZSF_KSGDBL.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::refunds {

namespace {

// The order is shared with RatioCaptions and with the texts array in fill, and fill also treats
// columns up to ColClass as read-only. A new column must be placed in all three, with
// RatioColumnCount kept last.
enum RatioColumn { ColDepartment, ColDoctor, ColClass, ColTraditional, ColCombined, ColBonus, RatioColumnCount };
const char* const RatioCaptions[] = {"科室名称", "医生姓名", "医生类别", "中医比率", "中西医比率", "奖金提成比率"};

// Without focus of its own, a button leaves the keyboard in an open cell editor when clicked. That
// is why the handlers move the focus to the grid themselves, which makes the editor hand over its
// text.
QPushButton* ratioButton(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(S(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The keys that start a look-up or an edit: digits, letters, the number pad and F-keys up to F10, space.
bool entryKey(const QKeyEvent* e)
{
    // Keys with Shift, Alt or Ctrl are left to others. The keypad modifier is not in this mask, so
    // digits from the number pad pass as Key_0 to Key_9.
    if (e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))
        return false;
    const int k = e->key();
    return (k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z) || k == Qt::Key_Space;
}

} // namespace

TFrmMZSF_KSGDBL::TFrmMZSF_KSGDBL(QWidget* parent) : charge::TfrmOperateModel(parent), m_engine(std::make_unique<RatioSettings>(hisDb()))
{
    setObjectName(S("FrmMZSF_KSGDBL"));
    setWindowTitle(S("科室规定比率维护"));
    // Closing destroys the window, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    TBtnAdd = ratioButton(this, "TBtnAdd", "增加(&A)");
    TBtnDelete = ratioButton(this, "TBtnDelete", "删除(&D)");
    TBtnEdit = ratioButton(this, "TBtnEdit", "修改(&E)");
    TBtnRefresh = ratioButton(this, "TBtnRefresh", "刷新(&R)");
    TBtnSave = ratioButton(this, "TBtnSave", "保存(&S)");
    TBtnCancel = ratioButton(this, "TBtnCancel", "取消(&C)");
    TBtnExit = ratioButton(this, "TBtnExit", "退出(&X)");
    TBtnHelp = ratioButton(this, "TBtnHelp", "帮助(&H)");
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {TBtnAdd, TBtnDelete, TBtnEdit, TBtnRefresh, TBtnSave, TBtnCancel, TBtnExit, TBtnHelp})
        bar->addWidget(b);
    bar->addStretch();
    DBGridEhDcxmgz = new QTableWidget(this);
    DBGridEhDcxmgz->setObjectName(S("DBGridEhDcxmgz"));
    DBGridEhDcxmgz->setColumnCount(RatioColumnCount);
    for (int c = 0; c < RatioColumnCount; ++c)
        DBGridEhDcxmgz->setHorizontalHeaderItem(c, new QTableWidgetItem(S(RatioCaptions[c])));
    DBGridEhDcxmgz->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab is handled in eventFilter while editing, so the table's own Tab movement is switched
    // off.
    DBGridEhDcxmgz->setTabKeyNavigation(false);
    // The look-up edits are children of the viewport, so the cell rectangle from visualItemRect
    // can be used for them unchanged.
    InpEdtKSMC = new QLineEdit(DBGridEhDcxmgz->viewport());
    InpEdtKSMC->setObjectName(S("InpEdtKSMC"));
    InpEdtYSMC = new QLineEdit(DBGridEhDcxmgz->viewport());
    InpEdtYSMC->setObjectName(S("InpEdtYSMC"));
    // A child of the window and not of the grid, so the list can reach beyond the grid's edge. It
    // takes no focus, which keeps typing in the look-up edit while eventFilter moves the
    // selection.
    LookupList = new QListWidget(this);
    LookupList->setObjectName(S("LookupList"));
    LookupList->setFocusPolicy(Qt::NoFocus);
    LookupList->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGridEhDcxmgz, 1);
    for (QLineEdit* l : {InpEdtKSMC, InpEdtYSMC}) {
        l->hide();
        l->installEventFilter(this);
        // textEdited fires for typing only and not for setText, so showLookup has to make the
        // first call to refreshLookup itself.
        connect(l, &QLineEdit::textEdited, this, [this, l] { refreshLookup(l); });
    }
    DBGridEhDcxmgz->installEventFilter(this);
    connect(DBGridEhDcxmgz, &QTableWidget::cellChanged, this, [this](int r, int c) { cellEdited(r, c); });
    connect(TBtnAdd, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { add(); }); });
    connect(TBtnEdit, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { edit(); }); });
    connect(TBtnSave, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { save(); }); });
    connect(TBtnDelete, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { remove(); }); });
    connect(TBtnCancel, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            if (!m_engine->isOpen())
                return;
            // Closes an open cell editor first, so its text goes into the cache before the cancel
            // and cannot arrive after it.
            DBGridEhDcxmgz->setFocus();
            m_engine->cancel();
            fill();
            SetEditState(S("Cancel"));
        });
    });
    connect(TBtnRefresh, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            if (!m_engine->isOpen())
                return;
            m_engine->open();
            fill();
            SetEditState(S("Refresh"));
        });
    });
    connect(TBtnExit, &QPushButton::clicked, this, &QWidget::close);
}

// Defaulted in this file, where RatioSettings is a complete type, as the owning pointer needs that
// to delete it.
TFrmMZSF_KSGDBL::~TFrmMZSF_KSGDBL() = default;

void TFrmMZSF_KSGDBL::showEvent(QShowEvent* event)
{
    charge::TfrmOperateModel::showEvent(event);
    // Loading happens on the first showing only; showing the window again keeps the rows and any
    // unsaved edits.
    if (m_shown)
        return;
    m_shown = true;
    InpEdtKSMC->hide();
    InpEdtYSMC->hide();
    ui::guard(this, [this] {
        // Comes before fill, which asks editing() whether the class boxes should be enabled.
        SetEditState(S("Cancel"));
        m_engine->open();
        fill();
    });
}

// Takes the state name in any case, so "Add" and "ADD" are the same. Save, Cancel and Refresh all
// lead back to viewing. An unknown name shows a message and returns before m_state or a button has
// changed.
void TFrmMZSF_KSGDBL::SetEditState(const QString& state)
{
    const QString s = state.toUpper();
    if (s == u"ADD" || s == u"EDIT") {
        TBtnAdd->setEnabled(false);
        TBtnEdit->setEnabled(false);
        TBtnSave->setEnabled(true);
        TBtnCancel->setEnabled(true);
    } else if (s == u"SAVE" || s == u"CANCEL" || s == u"REFRESH") {
        TBtnAdd->setEnabled(true);
        TBtnEdit->setEnabled(true);
        TBtnSave->setEnabled(false);
        TBtnCancel->setEnabled(false);
    } else {
        ui::message(this, windowTitle(), S("无此状态！"), Icon::Information);
        return;
    }
    // Must be stored before the lines below, since editing() reads it.
    m_state = s;
    DBGridEhDcxmgz->setEditTriggers(editing() ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                              : QAbstractItemView::NoEditTriggers);
    // Updates the boxes already in the grid; those built later by fill read the state themselves.
    for (int r = 0; r < DBGridEhDcxmgz->rowCount(); ++r)
        if (QWidget* w = DBGridEhDcxmgz->cellWidget(r, ColClass))
            w->setEnabled(editing());
}

bool TFrmMZSF_KSGDBL::editing() const { return m_state == u"ADD" || m_state == u"EDIT"; }

// Rebuilds every cell and class box from the cache. m_filling is set meanwhile because setItem
// also raises cellChanged, and cellEdited would otherwise mark each loaded row as changed.
void TFrmMZSF_KSGDBL::fill()
{
    m_filling = true;
    // Read before the row count is set, as shrinking the grid can move the current row.
    const int current = DBGridEhDcxmgz->currentRow();
    DBGridEhDcxmgz->setRowCount(int(m_engine->rows().size()));
    for (int r = 0; r < int(m_engine->rows().size()); ++r) {
        const RatioRow& row = m_engine->rows()[size_t(r)];
        const QString texts[] = {row.ksmc, row.ygxm, row.yslbmc, row.zybl, row.zxybl, row.jjtcbl};
        for (int c = 0; c < RatioColumnCount; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Department, doctor and class are changed by look-up or combo box, so the plain cell
            // editor must not open on them.
            if (c <= ColClass)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            DBGridEhDcxmgz->setItem(r, c, item);
        }
        auto* box = new QComboBox;
        box->addItems(RatioSettings::classNames());
        // A class name that is not in the list gives -1, which is raised to 0. The signal is
        // connected only after this line, so showing a class does not write to the row.
        box->setCurrentIndex(std::max(0, int(RatioSettings::classNames().indexOf(row.yslbmc))));
        box->setEnabled(editing());
        connect(box, &QComboBox::currentTextChanged, this, [this, box](const QString& name) {
            // The row is found by searching for the box when its value changes, so no index is
            // kept from the time of filling.
            for (int i = 0; i < DBGridEhDcxmgz->rowCount(); ++i)
                if (DBGridEhDcxmgz->cellWidget(i, ColClass) == box && !name.isEmpty())
                    RatioSettings::setClass(m_engine->row(i), name);
        });
        // The grid takes ownership of the box and deletes the one it replaces.
        DBGridEhDcxmgz->setCellWidget(r, ColClass, box);
    }
    m_filling = false;
    if (!m_engine->rows().empty())
        DBGridEhDcxmgz->setCurrentCell(std::clamp(current, 0, int(m_engine->rows().size()) - 1), 0);
}

// Stores the ratio texts as typed, with no check for a number here. Other columns return before
// the changed mark is set, because their values come in by other ways.
void TFrmMZSF_KSGDBL::cellEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= int(m_engine->rows().size()))
        return;
    RatioRow& r = m_engine->row(row);
    const QString text = DBGridEhDcxmgz->item(row, column)->text();
    if (column == ColTraditional)
        r.zybl = text;
    else if (column == ColCombined)
        r.zxybl = text;
    else if (column == ColBonus)
        r.jjtcbl = text;
    else
        return;
    r.changed = true;
}

void TFrmMZSF_KSGDBL::add()
{
    if (!m_engine->isOpen())
        return;
    DBGridEhDcxmgz->setFocus();
    // Set before fill, so that the class box of the new row is built enabled.
    SetEditState(S("Add"));
    const int r = m_engine->append();
    fill();
    DBGridEhDcxmgz->setCurrentCell(r, ColDepartment);
}

void TFrmMZSF_KSGDBL::edit()
{
    if (!m_engine->isOpen())
        return;
    DBGridEhDcxmgz->setFocus();
    SetEditState(S("Edit"));
}

void TFrmMZSF_KSGDBL::save()
{
    if (!m_engine->isOpen())
        return;
    // Moving the focus makes an open cell editor commit through cellEdited, so the last typed
    // value is in the cache when the save runs.
    DBGridEhDcxmgz->setFocus();
    // The one save of every cached change; a failure leaves the cache for another try.
    if (const std::optional<QString> failed = m_engine->save()) {
        ui::ShowMessageForm(S("保存出错!"), *failed, *failed);
        return;
    }
    fill();
    SetEditState(S("Save"));
}

// Works in two ways. While viewing, it asks first, with No as the default, and deletes through
// deleteNow at once. While editing, it only takes the row out of the cache and asks nothing.
void TFrmMZSF_KSGDBL::remove()
{
    if (!m_engine->isOpen() || m_engine->rows().empty())
        return;
    const int r = DBGridEhDcxmgz->currentRow();
    if (r < 0)
        return;
    // The Add button is enabled only outside editing, so it serves as the test for the viewing
    // state.
    if (TBtnAdd->isEnabled()) {
        if (ui::message(this, windowTitle(), S("您确定要删除吗？"), Icon::Question, Buttons::YesNo, Answer::No) != Answer::Yes)
            return;
        if (m_engine->deleteNow(r))
            ui::message(this, windowTitle(), S("删除成功!"), Icon::Information);
        else
            ui::message(this, windowTitle(), S("删除出错!"), Icon::Warning);
        // Reopened after a failed delete as well, so the grid is redrawn from freshly opened rows
        // in both cases.
        m_engine->open();
        fill();
        return;
    }
    m_engine->removeCached(r);
    fill();
}

void TFrmMZSF_KSGDBL::ShowDepartmentLookup(const QString& text) { showLookup(InpEdtKSMC, ColDepartment, text); }
void TFrmMZSF_KSGDBL::ShowDoctorLookup(const QString& text) { showLookup(InpEdtYSMC, ColDoctor, text); }

// Opens the look-up over the current row's cell, starting with the key that was typed. The old
// name is replaced by a single space and the row marked as changed right away, before anything is
// chosen.
void TFrmMZSF_KSGDBL::showLookup(QLineEdit* lookup, int column, const QString& text)
{
    const int r = DBGridEhDcxmgz->currentRow();
    if (r < 0)
        return;
    RatioRow& row = m_engine->row(r);
    (column == ColDepartment ? row.ksmc : row.ygxm) = S(" ");
    row.changed = true;
    // Keeps this setText from being taken for a user's edit in cellEdited.
    m_filling = true;
    DBGridEhDcxmgz->item(r, column)->setText(S(" "));
    m_filling = false;
    const QRect cell = DBGridEhDcxmgz->visualItemRect(DBGridEhDcxmgz->item(r, column));
    lookup->setGeometry(cell.adjusted(0, 0, 3, 0));
    lookup->setText(text);
    lookup->show();
    lookup->setFocus();
    refreshLookup(lookup);
}

// Runs on every edit of the look-up text and rebuilds the list from the engine's matches. Which of
// the two edits is passed decides between departments and doctors.
void TFrmMZSF_KSGDBL::refreshLookup(QLineEdit* lookup)
{
    LookupList->clear();
    const bool departments = lookup == InpEdtKSMC;
    const std::vector<db::Row> rows = departments ? m_engine->departments(lookup->text()) : m_engine->doctors(lookup->text());
    for (const db::Row& r : rows) {
        auto* item = new QListWidgetItem(departments ? r.str(u"BMMC00").trimmed() + u' ' + r.str(u"BMBH00").trimmed()
                                                     : r.str(u"ZWXM00").trimmed() + u' ' + r.str(u"YGBH00").trimmed());
        // UserRole holds BMBH00 or YGBH00 and UserRole + 1 the name alone; leaveLookup reads both,
        // so the visible text never has to be split.
        item->setData(Qt::UserRole, departments ? r.str(u"BMBH00").trimmed() : r.str(u"YGBH00").trimmed());
        item->setData(Qt::UserRole + 1, departments ? r.str(u"BMMC00").trimmed() : r.str(u"ZWXM00").trimmed());
        LookupList->addItem(item);
    }
    if (LookupList->count() > 0)
        LookupList->setCurrentRow(0);
    // Translated to window coordinates, because the list is a child of the window while the edit
    // sits in the grid's viewport.
    const QPoint below = lookup->mapTo(this, QPoint(0, lookup->height()));
    LookupList->setGeometry(below.x(), below.y(), std::max(lookup->width(), 200), 120);
    LookupList->setVisible(LookupList->count() > 0);
    LookupList->raise();
}

// Ends the look-up. A choice is taken only with `take` set, a selected item, a current row and
// text that is not blank; Enter on an empty field therefore stores nothing but still moves on.
void TFrmMZSF_KSGDBL::leaveLookup(QLineEdit* lookup, bool take)
{
    const int r = DBGridEhDcxmgz->currentRow();
    QListWidgetItem* chosen = take ? LookupList->currentItem() : nullptr;
    if (chosen && r >= 0 && !lookup->text().trimmed().isEmpty()) {
        RatioRow& row = m_engine->row(r);
        if (lookup == InpEdtKSMC) {
            row.ksmc = chosen->data(Qt::UserRole + 1).toString().trimmed();
            row.ksbh = chosen->data(Qt::UserRole).toString().trimmed();
        } else {
            row.ygxm = chosen->data(Qt::UserRole + 1).toString().trimmed();
            row.ygbh = chosen->data(Qt::UserRole).toString().trimmed();
        }
        row.changed = true;
    }
    lookup->clear();
    lookup->hide();
    LookupList->hide();
    // Has to follow the change to the row, as it draws the chosen name from the cache. It also
    // resets the column, so the target cell is set after it: doctor after a department, class
    // after a doctor.
    fill();
    if (r >= 0)
        DBGridEhDcxmgz->setCurrentCell(r, take ? (lookup == InpEdtKSMC ? ColDoctor : ColClass) : DBGridEhDcxmgz->currentColumn());
    DBGridEhDcxmgz->setFocus();
}

// Steps one cell right and wraps to the next row, adding a row at the end of the table. With 3
// rows, cell (2, 5) gives column 6, which becomes 0, and row 3, which does not exist yet, so one
// is appended and the cursor lands on (3, 0).
void TFrmMZSF_KSGDBL::moveNext()
{
    int r = DBGridEhDcxmgz->currentRow(), c = DBGridEhDcxmgz->currentColumn() + 1;
    if (c >= RatioColumnCount) {
        c = 0;
        ++r;
        if (r >= DBGridEhDcxmgz->rowCount()) {
            m_engine->append();
            fill();
        }
    }
    DBGridEhDcxmgz->setCurrentCell(r, c);
}

void TFrmMZSF_KSGDBL::FormKeyDown(QKeyEvent* event)
{
    charge::TfrmOperateModel::FormKeyDown(event);
}

// Sorts key presses by where they land: an open look-up, the grid while editing, or the base
// class. Returning true keeps the widget from acting on the key a second time.
bool TFrmMZSF_KSGDBL::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return charge::TfrmOperateModel::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == InpEdtKSMC || watched == InpEdtYSMC) {
        auto* lookup = static_cast<QLineEdit*>(watched);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ui::guard(this, [&] { leaveLookup(lookup, true); });
            return true;
        }
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            // The clamp holds the selection at the ends of the list, and the inner max keeps the
            // upper bound at 0 when the list is empty, since std::clamp needs its bounds in order.
            LookupList->setCurrentRow(std::clamp(LookupList->currentRow() + step, 0, std::max(0, LookupList->count() - 1)));
            return true;
        }
        // Keys that produce no text, such as Left or Home, close the look-up without taking the
        // selected item.
        if (!entryKey(key) && key->key() != Qt::Key_Backspace && key->text().isEmpty()) {
            ui::guard(this, [&] { leaveLookup(lookup, false); });
            return true;
        }
        return charge::TfrmOperateModel::eventFilter(watched, event);
    }
    if (watched != DBGridEhDcxmgz || !editing())
        return charge::TfrmOperateModel::eventFilter(watched, event);
    const int column = DBGridEhDcxmgz->currentColumn();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        ui::guard(this, [this] { moveNext(); });
        return true;
    }
    // Tab and Backtab wrap between rows but, unlike Enter, never add one. On the last cell of the
    // last row column 6 is clamped back to 5, and Backtab on the first cell stays at 0.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        int r = DBGridEhDcxmgz->currentRow(), c = column + (key->key() == Qt::Key_Tab ? 1 : -1);
        if (c >= RatioColumnCount && r + 1 < DBGridEhDcxmgz->rowCount()) {
            c = 0;
            ++r;
        } else if (c < 0 && r > 0) {
            c = RatioColumnCount - 1;
            --r;
        }
        DBGridEhDcxmgz->setCurrentCell(r, std::clamp(c, 0, RatioColumnCount - 1));
        return true;
    }
    // In these two columns the first key opens the look-up and becomes its starting text in lower
    // case; Space starts it empty. In the ratio columns the key goes on to the grid, whose edit
    // triggers open the cell editor.
    if (entryKey(key) && (column == ColDepartment || column == ColDoctor)) {
        const QString text = key->key() == Qt::Key_Space ? QString() : key->text().toLower();
        ui::guard(this, [&] { column == ColDepartment ? ShowDepartmentLookup(text) : ShowDoctorLookup(text); });
        return true;
    }
    return charge::TfrmOperateModel::eventFilter(watched, event);
}

} // namespace his::refunds
