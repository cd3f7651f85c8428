/*
 * Builds the grid editor for self-pay ratios and moves rows between the database, two parallel
 * vectors and the table. The three combo boxes form the key of the rows, each box filled from the
 * choice in the boxes before it. LoadRows fetches the rows for that key and showRows turns codes
 * into names; rowAt does the reverse when SaveRows compares the grid with what was loaded. The
 * Browse, Add and Edit states decide which buttons work and whether cells can be edited. m_origin
 * must keep one entry per grid row, because SaveRows uses it to tell new rows from loaded ones.
 */
#include "TFRMMZSF_TYFPBLWH.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::accounts {

namespace {

// The position is the stored flag minus one: "1" is shown as the first name and "3" as the last.
// Reordering this list would change the meaning of stored rows.
const QStringList FlagNames{QStringLiteral("门诊"), QStringLiteral("住院"), QStringLiteral("通用")};

// Clearing and refilling moves the current index, so the box emits currentIndexChanged while it is
// being filled. Callers filling a box that has a handler set m_filling first. The code travels as
// item data; an empty list leaves index -1, and currentData() then reads as an empty string.
void fillCodes(QComboBox* box, const std::vector<CodeName>& items)
{
    box->clear();
    for (const CodeName& c : items)
        box->addItem(c.name, c.code);
    box->setCurrentIndex(items.empty() ? -1 : 0);
}

} // namespace

TFRMMZSF_TYFPBLWH::TFRMMZSF_TYFPBLWH(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FRMMZSF_TYFPBLWH"));
    setWindowTitle(S("特约病人发票比例维护"));
    // Closing destroys the window, so it has to be created with new and not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    const auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(S(name));
        return c;
    };
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(S(caption), this);
        b->setObjectName(S(name));
        b->setAutoDefault(false);
        return b;
    };
    ExCom_FBBH = combo("ExCom_FBBH");
    ExCom_YBZX = combo("ExCom_YBZX");
    ExCom_BRLB = combo("ExCom_BRLB");
    ToolButton1 = button("ToolButton1", "增加");
    ToolButton2 = button("ToolButton2", "修改");
    ToolButton3 = button("ToolButton3", "保存(&S)");
    ToolButton4 = button("ToolButton4", "取消");
    ToolButton6 = button("ToolButton6", "刷新");
    ToolButton5 = button("ToolButton5", "退出");
    DBGridEh1 = new QTableWidget(0, 3, this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({S("发票项目"), S("自付比例"), S("门诊住院标志")});
    StaticText1 = new QLabel(S("正在更新数据,请稍后......"), this);
    StaticText1->setObjectName(S("StaticText1"));
    StaticText1->setVisible(false);
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {ToolButton1, ToolButton2, ToolButton3, ToolButton4, ToolButton6, ToolButton5})
        tools->addWidget(b);
    auto* picks = new QHBoxLayout;
    for (auto [label, box] : {std::pair{"费别：", ExCom_FBBH}, {"医保中心类别:", ExCom_YBZX}, {"病人类别:", ExCom_BRLB}}) {
        picks->addWidget(new QLabel(S(label), this));
        picks->addWidget(box);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(picks);
    layout->addWidget(DBGridEh1);
    layout->addWidget(StaticText1);

    // Wraps a handler so that what it throws ends in ui::guard and does not escape into Qt's event
    // loop. The callable is captured by value because it is run long after the constructor has
    // returned.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(ToolButton1, &QPushButton::clicked, this, guarded([this] { AddRow(); }));
    connect(ToolButton2, &QPushButton::clicked, this, guarded([this] { EditRow(); }));
    connect(ToolButton3, &QPushButton::clicked, this, guarded([this] { SaveRows(); }));
    connect(ToolButton4, &QPushButton::clicked, this, guarded([this] { CancelEdits(); }));
    connect(ToolButton6, &QPushButton::clicked, this, guarded([this] { LoadRows(); }));
    connect(ToolButton5, &QPushButton::clicked, this, &QWidget::close);
    // A new fee class changes the choices of both later boxes, so they are refilled in that order
    // before the rows are read again. CancelEdits also leaves any edit in progress, since its rows
    // belonged to the previous key.
    connect(ExCom_FBBH, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (m_filling)
                    return;
                fillCentres();
                fillPatientClasses();
                CancelEdits();
            }));
    connect(ExCom_YBZX, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (m_filling)
                    return;
                fillPatientClasses();
                CancelEdits();
            }));
    DBGridEh1->installEventFilter(this);
    setState(State::Browse);
}

// Enter walks a row from the item to the ratio and the flag, then on to the next row's item.
bool TFRMMZSF_TYFPBLWH::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != DBGridEh1 || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    // An open editor commits and closes itself after this key (queued by its delegate): the move
    // waits for it, so the editor is never closed twice.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Position is read here, when the queued call runs, and not when the key was pressed.
            // From column 0 the cursor goes to 1, then 2, then to column 0 of the next row; on the
            // last row it returns to column 0 of the same row.
            const int row = DBGridEh1->currentRow();
            const int column = DBGridEh1->currentColumn();
            if (row < 0)
                return;
            if (column < 2)
                DBGridEh1->setCurrentCell(row, column + 1);
            else
                DBGridEh1->setCurrentCell(row + 1 < DBGridEh1->rowCount() ? row + 1 : row, 0);
        },
        Qt::QueuedConnection);
    return true;
}

void TFRMMZSF_TYFPBLWH::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before loading, so a later show does not load again even if this first attempt fails.
    m_shown = true;
    ui::guard(this, [this] {
        m_filling = true;
        fillCodes(ExCom_FBBH, RatioFeeClasses(hisDb()));
        fillCentres();
        fillPatientClasses();
        m_filling = false;
        // The item names must be there before LoadRows, because showRows looks up each row's item
        // number in them.
        m_items = RatioInvoiceItems(hisDb());
        LoadRows();
    });
}

void TFRMMZSF_TYFPBLWH::fillCentres()
{
    // The previous value is put back instead of false, since showEvent calls this with the flag
    // already set and still needs it afterwards. While it is set, the centre box's handler returns
    // at once and does not reload rows for a half-filled key.
    const bool was = m_filling;
    m_filling = true;
    fillCodes(ExCom_YBZX, RatioCentreClasses(hisDb(), ExCom_FBBH->currentData().toString()));
    m_filling = was;
}

void TFRMMZSF_TYFPBLWH::fillPatientClasses()
{
    fillCodes(ExCom_BRLB, RatioPatientClasses(hisDb(), ExCom_FBBH->currentData().toString(), ExCom_YBZX->currentData().toString()));
}

// Single place where buttons and editability follow the state: add, edit and exit work only in
// Browse, save and cancel only outside it. The refresh button is in neither group and stays as it
// is.
void TFRMMZSF_TYFPBLWH::setState(State s)
{
    m_state = s;
    const bool browse = s == State::Browse;
    for (QPushButton* b : {ToolButton1, ToolButton2, ToolButton5})
        b->setEnabled(browse);
    for (QPushButton* b : {ToolButton3, ToolButton4})
        b->setEnabled(!browse);
    DBGridEh1->setEditTriggers(browse ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
}

void TFRMMZSF_TYFPBLWH::LoadRows()
{
    m_rows = RatioRows(hisDb(), ExCom_FBBH->currentData().toString(), ExCom_YBZX->currentData().toString(),
                       ExCom_BRLB->currentData().toString());
    // After a load the mapping is the identity: grid row 0 came from m_rows[0], and so on. AddRow
    // appends -1 to it.
    m_origin.clear();
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_origin.push_back(int(i));
    showRows();
}

void TFRMMZSF_TYFPBLWH::showRows()
{
    DBGridEh1->setRowCount(0);
    for (size_t i = 0; i < m_origin.size(); ++i) {
        const RatioRow& r = m_rows[size_t(m_origin[i])];
        const int row = DBGridEh1->rowCount();
        DBGridEh1->insertRow(row);
        // An item number missing from m_items leaves the cell blank.
        QString item;
        for (const CodeName& c : m_items)
            if (c.code == QString::number(r.item))
                item = c.name;
        DBGridEh1->setItem(row, 0, new QTableWidgetItem(item));
        DBGridEh1->setItem(row, 1, new QTableWidgetItem(r.ratio.plainText()));
        // value() returns an empty string for an index out of range, so an empty flag, which gives
        // 0 - 1 = -1, shows as blank.
        DBGridEh1->setItem(row, 2, new QTableWidgetItem(FlagNames.value(r.flag.toInt() - 1)));
    }
}

// Rebuilds a row from the cell texts, with the key taken from the boxes. An unknown item name
// leaves r.item at its default, an unreadable ratio becomes a default Money, and an unknown flag
// name becomes an empty flag. Cells without an item object count as empty text.
RatioRow TFRMMZSF_TYFPBLWH::rowAt(int row) const
{
    RatioRow r;
    r.feeClass = ExCom_FBBH->currentData().toLongLong();
    r.centre = ExCom_YBZX->currentData().toString();
    r.patientClass = ExCom_BRLB->currentData().toString();
    const QString item = DBGridEh1->item(row, 0) ? DBGridEh1->item(row, 0)->text().trimmed() : QString();
    for (const CodeName& c : m_items)
        if (c.name == item)
            r.item = c.code.toLongLong();
    r.ratio = Money::parse(DBGridEh1->item(row, 1) ? DBGridEh1->item(row, 1)->text().trimmed() : QString()).value_or(Money());
    const int flag = int(FlagNames.indexOf(DBGridEh1->item(row, 2) ? DBGridEh1->item(row, 2)->text().trimmed() : QString()));
    r.flag = flag < 0 ? QString() : QString::number(flag + 1);
    return r;
}

void TFRMMZSF_TYFPBLWH::AddRow()
{
    setState(State::Add);
    const int row = DBGridEh1->rowCount();
    DBGridEh1->insertRow(row);
    for (int c = 0; c < 3; ++c)
        DBGridEh1->setItem(row, c, new QTableWidgetItem);
    // Keeps m_origin as long as the grid; -1 makes SaveRows treat the row as an addition.
    m_origin.push_back(-1);
    DBGridEh1->setCurrentCell(row, 0);
    DBGridEh1->setFocus();
}

void TFRMMZSF_TYFPBLWH::EditRow()
{
    setState(State::Edit);
    DBGridEh1->setFocus();
}

void TFRMMZSF_TYFPBLWH::SaveRows()
{
    // A last row left without an invoice item is dropped.
    const int last = DBGridEh1->rowCount() - 1;
    if (last >= 0 && rowAt(last).item == 0) {
        DBGridEh1->removeRow(last);
        // Removed together with the grid row, so that the indexes used in the loop below still
        // match.
        m_origin.pop_back();
    }
    std::vector<std::pair<RatioRow, RatioRow>> changed;
    std::vector<RatioRow> added;
    for (int i = 0; i < DBGridEh1->rowCount(); ++i) {
        const RatioRow now = rowAt(i);
        if (m_origin[size_t(i)] < 0)
            added.push_back(now);
        else if (!(now == m_rows[size_t(m_origin[size_t(i)])]))
            changed.push_back({m_rows[size_t(m_origin[size_t(i)])], now});
    }
    StaticText1->setVisible(true);
    try {
        SaveRatioChanges(hisDb(), {}, changed, added);
    } catch (const std::exception& e) {
        StaticText1->setVisible(false);
        // The cached changes stay: the operator corrects them or cancels.
        ui::ShowMessageForm(S("出错"), S("保存时失败！") + QString::fromUtf8(e.what()));
        return;
    }
    // Noted before LoadRows rebuilds the table and loses the current cell; the check below covers
    // a reload that returns fewer rows.
    const int current = DBGridEh1->currentRow();
    StaticText1->setVisible(false);
    setState(State::Browse);
    LoadRows();
    if (current >= 0 && current < DBGridEh1->rowCount())
        DBGridEh1->setCurrentCell(current, 0);
}

// Drops edits by reading the rows again from the database, so changes saved elsewhere in the
// meantime appear too.
void TFRMMZSF_TYFPBLWH::CancelEdits()
{
    setState(State::Browse);
    LoadRows();
    DBGridEh1->setFocus();
}

} // namespace his::accounts
