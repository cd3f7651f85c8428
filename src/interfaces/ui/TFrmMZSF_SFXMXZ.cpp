/*
 * Lets the cashier pick charge items by moving them between a left grid with all items and a right
 * grid with the chosen ones. The window holds no marks itself: each move goes to the ItemSelection
 * in m_run, and both grids are then refilled from it. The setters fill m_setup, which must be
 * complete before LoadItems builds m_run from it; the buttons use m_run without checking it, so
 * loading has to come first. RunItemSelection performs these steps in order and shows the window
 * only when loading succeeded.
 */
#include "TFrmMZSF_SFXMXZ.h"

#include "TfrmMZSF_Splash.h"
#include "platform/core/Text.h"
#include "common/engine/DateConversions.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QBrush>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::interfaces {

namespace {



QTableWidget* grid(QWidget* parent, const char* name)
{
    // The five columns match the cell indexes 0 to 4 that fill() writes, so a change here needs
    // one there too.
    auto* g = new QTableWidget(0, 5, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels({S("项目名称"), S("单价"), S("数量"), S("金额"), S("自付比例")});
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

QLineEdit* header(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEnabled(false);
    return e;
}

QPushButton* itemButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The rows of a grid; the item code and name ride on the first cell, and the footer row sums.
void fill(QTableWidget* g, const db::ResultSet& rows, const QString& flagColumn, bool markChosen)
{
    // Dropping the rows deletes their cell items, so no item pointer taken from the grid may be
    // kept across a refill.
    g->setRowCount(0);
    Money total;
    for (const db::Row& r : rows) {
        const int row = g->rowCount();
        g->insertRow(row);
        auto* name = new QTableWidgetItem(r.str(u"XMMC00"));
        name->setData(Qt::UserRole, r.str(u"XMBH00"));
        g->setItem(row, 0, name);
        g->setItem(row, 1, new QTableWidgetItem(r.money(u"XMDJ00").toString(2)));
        g->setItem(row, 2, new QTableWidgetItem(r.money(u"XMSL00").toString(2)));
        g->setItem(row, 3, new QTableWidgetItem(r.money(u"XMJE00").toString(2)));
        g->setItem(row, 4, new QTableWidgetItem(r.money(u"ZFBL00").toString(2)));
        // The sum is taken from the money values, not from the two-decimal texts in the cells.
        total += r.money(u"XMJE00");
        // The flag column is read only when markChosen is set, so the right grid's rows are never
        // asked for it. All five cells were created just above, which lets the colouring loop use
        // them without a null check.
        if (markChosen && r.integer(flagColumn) == 1)
            for (int c = 0; c < 5; ++c)
                g->item(row, c)->setForeground(QBrush(Qt::red));
    }
    // Taken before the insert, this number is both the footer's index and the item count: three
    // items fill rows 0 to 2, and the footer lands in row 3 showing "3". Its cells 2 and 4 get no
    // item, so code that walks the grid must stop before the last row.
    const int footer = g->rowCount();
    g->insertRow(footer);
    g->setItem(footer, 0, new QTableWidgetItem(S("合计")));
    g->setItem(footer, 1, new QTableWidgetItem(QString::number(footer)));
    g->setItem(footer, 3, new QTableWidgetItem(total.toString(2)));
}

} // namespace

TFrmMZSF_SFXMXZ::TFrmMZSF_SFXMXZ(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("FrmMZSF_SFXMXZ"));
    setWindowTitle(S("收费项目选择"));
    edBRXM00 = header(this, "edBRXM00");
    edBRXB00 = header(this, "edBRXB00");
    edNN0000 = header(this, "edNN0000");
    edFBMC00 = header(this, "edFBMC00");
    edGHH000 = header(this, "edGHH000");
    DBGridEh1 = grid(this, "DBGridEh1");
    DBGridEh2 = grid(this, "DBGridEh2");
    BTXZSY = itemButton(this, "BTXZSY", S(">>"));
    BTXZDG = itemButton(this, "BTXZDG", S(">"));
    BTFXZSY = itemButton(this, "BTFXZSY", S("<<"));
    BTFXZDG = itemButton(this, "BTFXZDG", S("<"));
    BtOk = itemButton(this, "BtOk", S("确定"));
    BtCancel = itemButton(this, "BtCancel", S("取消"));

    auto* head = new QHBoxLayout;
    const std::pair<const char*, QLineEdit*> edits[] = {
        {"姓名", edBRXM00}, {"性别", edBRXB00}, {"年龄", edNN0000}, {"医保中心", edFBMC00}, {"挂号号", edGHH000}};
    for (const auto& [label, edit] : edits) {
        head->addWidget(new QLabel(S(label), this));
        head->addWidget(edit);
    }
    auto* moves = new QVBoxLayout;
    for (QPushButton* b : {BTXZSY, BTXZDG, BTFXZSY, BTFXZDG})
        moves->addWidget(b);
    auto* grids = new QHBoxLayout;
    grids->addWidget(DBGridEh1);
    grids->addLayout(moves);
    grids->addWidget(DBGridEh2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BtOk);
    bottom->addWidget(BtCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(grids);
    layout->addLayout(bottom);

    // Wraps a handler so that it runs inside ui::guard. The returned lambda holds its own copies
    // of this and f, because it outlives the constructor. It takes no arguments, and Qt then drops
    // those of clicked and cellDoubleClicked.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, f); }; };
    connect(BTXZSY, &QPushButton::clicked, this, guarded([this] {
                m_run->MarkAllItems(1);
                showItems();
            }));
    connect(BTFXZSY, &QPushButton::clicked, this, guarded([this] {
                m_run->MarkAllItems(0);
                showItems();
            }));
    connect(BTXZDG, &QPushButton::clicked, this, guarded([this] { moveCurrent(DBGridEh1, 1); }));
    connect(BTFXZDG, &QPushButton::clicked, this, guarded([this] { moveCurrent(DBGridEh2, 0); }));
    // A double click makes its cell current first, so moveCurrent can rely on the current row and
    // does not need the signal's row and column.
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, guarded([this] { moveCurrent(DBGridEh1, 1); }));
    connect(DBGridEh2, &QTableWidget::cellDoubleClicked, this, guarded([this] { moveCurrent(DBGridEh2, 0); }));
    connect(BtOk, &QPushButton::clicked, this, guarded([this] { BtOkClick(); }));
    connect(BtCancel, &QPushButton::clicked, this, guarded([this] { BtCancelClick(); }));
}

TFrmMZSF_SFXMXZ::~TFrmMZSF_SFXMXZ() = default;

void TFrmMZSF_SFXMXZ::SetPatient(qint64 patientId) { m_setup.patientId = patientId; }
void TFrmMZSF_SFXMXZ::SetRegistrationId(qint64 registrationId) { m_setup.registrationId = registrationId; }
void TFrmMZSF_SFXMXZ::SetRegistrationNo(const QString& registrationNo) { m_setup.registrationNo = registrationNo; }
void TFrmMZSF_SFXMXZ::SetSendType(int sendType) { m_setup.sendType = sendType; }
void TFrmMZSF_SFXMXZ::SetSettlementNo(qint64 settlementNo) { m_setup.settlementNo = settlementNo; }
// Gives 0 until LoadItems has created the selection.
qint64 TFrmMZSF_SFXMXZ::NewRunId() const { return m_run ? m_run->NewRunId : 0; }

void TFrmMZSF_SFXMXZ::ShowPatient()
{
    // The joins are inner ones: a patient whose fee type or insurance class has no match yields no
    // row. The name, sex, age and centre fields then keep their contents, and only the
    // registration number is set.
    const db::ResultSet rows = hisDb().query(
        S("SELECT C.BRXM00, C.BRXB00, C.BRCSRQ, e.YBMC00 FROM BM_BRXXB0 C, BM_BRFBB0 D, IC_YBBRLB e WHERE C.FBBH00 = D.FBBH00 "
          "AND C.FBBH00 = e.FBBH00 AND C.YBLB00 = e.YBLB00 AND C.BRID00 = :lvBRID00"),
        {{S("lvBRID00"), m_setup.patientId}});
    if (!rows.empty()) {
        const db::Row& r = rows.first();
        edBRXM00->setText(r.str(u"BRXM00"));
        edBRXB00->setText(r.str(u"BRXB00"));
        edFBMC00->setText(r.str(u"YBMC00"));
        edNN0000->setText(common::GetAgeTextShort(r.str(u"BRCSRQ")));
    }
    edGHH000->setText(m_setup.registrationNo);
}

bool TFrmMZSF_SFXMXZ::LoadItems(qint64 runId)
{
    m_setup.runId = runId;
    ShowPatient();
    // A repeated load replaces the earlier selection object together with its marks.
    m_run = std::make_unique<ItemSelection>(hisDb(), m_setup);
    // On failure m_run is kept, so its messages can be shown here and NewRunId() still answers
    // afterwards.
    if (!m_run->LoadItems()) {
        ui::ShowMessageForm(S("操作失败"), m_run->LastUserMessage, m_run->LastSystemMessage);
        return false;
    }
    showItems();
    return true;
}

void TFrmMZSF_SFXMXZ::showItems()
{
    fill(DBGridEh1, m_run->allItems(), m_run->flagColumn(), true);
    fill(DBGridEh2, m_run->chosenItems(), m_run->flagColumn(), false);
}

void TFrmMZSF_SFXMXZ::moveCurrent(QTableWidget* g, int flag)
{
    const int row = g->currentRow();
    // Skips a grid without a current row (-1) and the footer. With three items rowCount() is 4, so
    // rows 0 to 2 pass and row 3 returns.
    if (row < 0 || row >= g->rowCount() - 1)
        return;
    // The name is copied now because showItems() deletes this cell, and the search below still
    // needs it.
    const QString name = g->item(row, 0)->text();
    m_run->MarkItem(g->item(row, 0)->data(Qt::UserRole).toString(), name, flag);
    showItems();
    // The left grid comes back to the moved line.
    for (int r = 0; r < DBGridEh1->rowCount() - 1; ++r)
        if (DBGridEh1->item(r, 0)->text() == name) {
            DBGridEh1->setCurrentCell(r, 0);
            break;
        }
}

void TFrmMZSF_SFXMXZ::BtOkClick()
{
    if (m_run->BtOkClick()) {
        done(mrOk);
        return;
    }
    // A refusal with a blank user message closes the window silently. With or without a message,
    // the window closes as cancelled and RunItemSelection returns false.
    if (!m_run->LastUserMessage.trimmed().isEmpty())
        ui::ShowMessageForm(S("操作失败"), m_run->LastUserMessage, m_run->LastSystemMessage);
    done(mrCancel);
}

void TFrmMZSF_SFXMXZ::BtCancelClick()
{
    // The selection is told of the cancel before the window closes. Closing uses done() because
    // reject() is overridden to call this method, and calling it here would recurse.
    m_run->BtCancelClick();
    done(mrCancel);
}

// Qt sends Esc and the title bar's close button through reject(), so they also cancel the
// selection as the button does.
void TFrmMZSF_SFXMXZ::reject() { ui::guard(this, [this] { BtCancelClick(); }); }

bool RunItemSelection(const ItemSelectionSetup& setup, qint64& newRunId, QWidget* parent)
{
    TFrmMZSF_SFXMXZ window(parent);
    window.SetPatient(setup.patientId);
    window.SetRegistrationId(setup.registrationId);
    window.SetRegistrationNo(setup.registrationNo);
    window.SetSendType(setup.sendType);
    window.SetSettlementNo(setup.settlementNo);
    const bool loaded = window.LoadItems(setup.runId);
    // Written before the load result is checked, so the caller receives the id after a failed load
    // or a cancel as well.
    newRunId = window.NewRunId();
    if (!loaded)
        return false;
    return ui::runModal(window) == mrOk;
}

} // namespace his::interfaces
