/*
 * Lets the operator reorder the accounting items and save the order, and runs the rebuild of those
 * items with its error shown. m_order holds the current order; the buttons and drops change it,
 * and showOrder then redraws the visible texts in ListBox2 and the hidden codes in ListBox4 from
 * it. The OK button saves the codes in the order of ListBox4, so the two lists must stay parallel.
 * The first show rebuilds the items before it reads the order.
 */
#include "TFormZYSF_SetParams.h"

#include "common/ui/DbErrorDisplay.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace his::reports {

bool RunAccountingItemRebuild()
{
    const RebuildOutcome out = RebuildAccountingItemParams(hisDb());
    if (out.failed)
        common::ShowDbError(S("操作失败"), S("门诊核算统计项目设置失败,请稍候再试！"), out.errorText);
    return !out.failed;
}

namespace {

QToolButton* speedButton(QWidget* parent, const char* name, const char* hint, const char* glyph)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(S(name));
    b->setToolTip(S(hint));
    b->setText(S(glyph));
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

TFormZYSF_SetParams::TFormZYSF_SetParams(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("FormZYSF_SetParams"));
    setWindowTitle(S("核算项目次序设置"));
    setFixedSize(523, 436);
    // Closing keeps the object, so its lists can still be read afterwards and the caller decides
    // when it is deleted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(S("ListBox1"));
    ListBox1->hide();
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(S("ListBox2"));
    ListBox2->setSelectionMode(QAbstractItemView::SingleSelection);
    // InternalMove is needed for dragging rows at all; the drop itself is taken over in
    // eventFilter.
    ListBox2->setDragDropMode(QAbstractItemView::InternalMove);
    // Qt delivers drops to the viewport, not to the list widget, so the filter has to sit there.
    ListBox2->viewport()->installEventFilter(this);
    ListBox4 = new QListWidget(this);
    ListBox4->setObjectName(S("ListBox4"));
    ListBox4->hide();
    SpeedButton1 = speedButton(this, "SpeedButton1", "增加", ">");
    SpeedButton2 = speedButton(this, "SpeedButton2", "增加全部", ">>");
    SpeedButton3 = speedButton(this, "SpeedButton3", "删除", "<");
    SpeedButton4 = speedButton(this, "SpeedButton4", "全部删除", "<<");
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4}) {
        b->setEnabled(false);
        b->hide();
    }
    SpeedButton5 = speedButton(this, "SpeedButton5", "上移一位", "↑");
    SpeedButton6 = speedButton(this, "SpeedButton6", "下移一位", "↓");
    SpeedButton7 = speedButton(this, "SpeedButton7", "上移到顶", "⤒");
    SpeedButton8 = speedButton(this, "SpeedButton8", "下移到底", "⤓");
    BitBtn1 = new QPushButton(S("确定(&Q)"), this);
    BitBtn1->setObjectName(S("BitBtn1"));
    // Without this Enter could press the button, as push buttons in a dialog are auto-default in
    // Qt.
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(S("取消(&X)"), this);
    BitBtn2->setObjectName(S("BitBtn2"));
    BitBtn2->setAutoDefault(false);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QToolButton* b : {SpeedButton7, SpeedButton5, SpeedButton6, SpeedButton8})
        moves->addWidget(b);
    moves->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(ListBox2, 1);
    lists->addLayout(moves);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    // Wraps a handler so that it runs under ui::guard. The handler is captured by value, because
    // the returned slot outlives this constructor.
    const auto guarded = [this](void (TFormZYSF_SetParams::*handler)()) {
        return [this, handler] { ui::guard(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(SpeedButton5, &QToolButton::clicked, this, guarded(&TFormZYSF_SetParams::SpeedButton5Click));
    connect(SpeedButton6, &QToolButton::clicked, this, guarded(&TFormZYSF_SetParams::SpeedButton6Click));
    connect(SpeedButton7, &QToolButton::clicked, this, guarded(&TFormZYSF_SetParams::SpeedButton7Click));
    connect(SpeedButton8, &QToolButton::clicked, this, guarded(&TFormZYSF_SetParams::SpeedButton8Click));
    connect(BitBtn1, &QPushButton::clicked, this, guarded(&TFormZYSF_SetParams::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormZYSF_SetParams::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can get several show events; loading again would throw away moves not yet saved.
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] { FormShow(); });
}

void TFormZYSF_SetParams::FormShow()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor gives the cursor back even when the rebuild or the reading throws.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The result is not used: after a failed rebuild the message is shown and the stored order is
    // still read.
    RunAccountingItemRebuild();
    m_order = AccountingItemOrder(readAccountingItemOrder(hisDb()));
    showOrder(-1);
}

// Fills both lists in one loop, so row i of ListBox4 is the code of row i of ListBox2. Clearing
// loses the selection, so the caller passes the row to select, or -1 for none.
void TFormZYSF_SetParams::showOrder(int selected)
{
    ListBox2->clear();
    ListBox4->clear();
    for (const AccountingItemEntry& e : m_order.entries()) {
        ListBox2->addItem(e.text);
        ListBox4->addItem(e.code);
    }
    if (selected >= 0)
        ListBox2->setCurrentRow(selected);
}

// Shared by the four move buttons. The row returned by the order's method is selected again, so
// repeated clicks keep moving the same entry.
void TFormZYSF_SetParams::move(int (AccountingItemOrder::*how)(int))
{
    const int at = ListBox2->currentRow();
    if (at < 0)
        return;
    showOrder((m_order.*how)(at));
}

void TFormZYSF_SetParams::SpeedButton5Click() { move(&AccountingItemOrder::moveUp); }
void TFormZYSF_SetParams::SpeedButton6Click() { move(&AccountingItemOrder::moveDown); }
void TFormZYSF_SetParams::SpeedButton7Click() { move(&AccountingItemOrder::moveTop); }
void TFormZYSF_SetParams::SpeedButton8Click() { move(&AccountingItemOrder::moveBottom); }

void TFormZYSF_SetParams::ListBox2DragDrop(int target)
{
    const int at = ListBox2->currentRow();
    if (at < 0)
        return;
    // A drop below the last entry arrives as -1 and becomes the number of entries: with 5 entries
    // the target is 5, one past the last row.
    showOrder(m_order.moveTo(at, target < 0 ? int(m_order.entries().size()) : target));
}

bool TFormZYSF_SetParams::eventFilter(QObject* watched, QEvent* event)
{
    // The list keeps its own rows: a drop moves the entry through the order, so the codes follow.
    if (watched == ListBox2->viewport() && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drag from elsewhere is refused, and returning true keeps the list from handling it.
        if (drop->source() != ListBox2) {
            drop->ignore();
            return true;
        }
        const QModelIndex on = ListBox2->indexAt(drop->position().toPoint());
        ListBox2DragDrop(on.isValid() ? on.row() : -1);
        // With a move action Qt's view would remove the dragged row after the drop, although
        // showOrder has already rebuilt the list.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormZYSF_SetParams::BitBtn1Click()
{
    QStringList codes;
    for (int i = 0; i < ListBox4->count(); ++i)
        codes << ListBox4->item(i)->text();
    // If saving throws, accept is not reached and the dialog stays open with the chosen order.
    SaveAccountingItemOrder(hisDb(), codes);
    accept();
}

} // namespace his::reports
