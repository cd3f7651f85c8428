/*
 * Implements one window for three kinds of fee reduction work, with three small subclasses that
 * choose the kind. The engine holds the visits, invoice items, reduced items and totals, and the
 * window redraws itself from them. A search or a change of visit ends in showVisit, which refills
 * the lower grids, the totals and the button states. Granting, cancelling and adjusting pass the
 * selected grid row and a hooks object to the engine, then redraw if it reports success. Because
 * rows are passed by number, the grids must keep the order of the engine's lists.
 */
#include "TfrmMZSF_FYJMSP.h"

#include "ReversalWidgets.h"
#include "TfrmZYSF_FYXX00_JianMian.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "charge/engine/ChargeGlobals.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/Operator.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::refunds {

namespace {

const std::vector<ListColumn> ApprovalVisitColumns = {{u"GHH000", "挂号号"}, {u"GHRQ00", "挂号日期"}, {u"GHKSMC", "挂号科室"},
                                                      {u"GHLBMC", "挂号类别"}, {u"BRBLH0", "病历号"}, {u"XM0000", "姓名"},
                                                      {u"XB0000", "性别"},     {u"CSRQ00", "出生日期"}, {u"FBMC00", "费别"},
                                                      {u"GHYXM0", "挂号员"}};
const std::vector<ListColumn> ApprovalItemColumns = {{u"XMMC00", "项目"}, {u"JE0000", "金额"}};
const std::vector<ListColumn> ApprovalDetailColumns = {{u"XMMC00", "项目名称"}, {u"XMDW00", "单位"}, {u"XMSL00", "数量"}, {u"HJJE00", "合计金额"}};
const std::vector<ListColumn> AdjustColumns = {{u"XMMC00", "收费项目"}, {u"ZJE000", "收费金额"}, {u"JE0000", "已减免金额"},
                                               {u"BMMC00", "开单科室"}, {u"KDYSXM", "开单医生"}, {u"KDRQ00", "开单日期"},
                                               {u"KDSJ00", "开单时间"}, {u"YJKSMC", "执行科室"}};

// Forwards both callbacks to a ReductionWindowHooks built with the window's caption, so approval
// here uses the same approver and message steps as that class. Each action creates its own
// instance, and nothing is kept from one action to the next.
class ApprovalWindowHooks : public ApprovalHooks {
public:
    explicit ApprovalWindowHooks(QString caption) : m_reduction(std::move(caption)) {}
    std::optional<ReductionApprover> approver() override { return m_reduction.approver(); }
    void showForm(const QString& caption, const QString& message, const QString& detail) override
    {
        m_reduction.showForm(caption, message, detail);
    }

private:
    ReductionWindowHooks m_reduction;
};

// Read-only blocks typing but not setText, so showVisit can still update the field.
QLineEdit* totalEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

} // namespace

// The kind is fixed here and decides which widgets exist. With Adjust, DBGrid2, DBGrid3, the four
// invoice totals and the three item buttons are not created, so code that touches them must rule
// out that kind first.
ReductionApprovalWindow::ReductionApprovalWindow(QWidget* parent, ApprovalKind kind, const char* formName)
    : QWidget(parent), m_ask(std::make_unique<ui::DialogAsk>(this)),
      m_engine(std::make_unique<ReductionApproval>(hisDb(), *m_ask, session::loggedInOperator(), kind))
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(m_engine->caption());
    // Closing deletes the window along with its engine. It must therefore be created with new, and
    // a caller must not use its pointer after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    const bool approving = kind != ApprovalKind::Adjust;
    auto* search = new QGroupBox(S("查询待出院的病人(&S)"), this);
    edICKH00 = makeListEdit(search, "edICKH00");
    // Hides the number on screen only; text() still returns the real characters for the search.
    edICKH00->setEchoMode(QLineEdit::Password);
    SpeedButton1 = makeListButton(search, "SpeedButton1", "读卡(&R)");
    edFromDate = new QDateEdit(search);
    edFromDate->setObjectName(S("edFromDate"));
    edToDate = new QDateEdit(search);
    edToDate->setObjectName(S("edToDate"));
    BtnRefresh = makeListButton(search, "BtnRefresh", "查询(&C)");
    BtnExit = makeListButton(search, "BtnExit", "退出(&X)");
    auto* row = new QHBoxLayout(search);
    row->addWidget(new QLabel(S("就诊卡号"), search));
    row->addWidget(edICKH00);
    row->addWidget(SpeedButton1);
    row->addWidget(new QLabel(S("挂号日期"), search));
    row->addWidget(edFromDate);
    row->addWidget(new QLabel(S("至"), search));
    row->addWidget(edToDate);
    row->addWidget(BtnRefresh);
    row->addWidget(BtnExit);
    DBGrid1 = makeListGrid(this, "DBGrid1", false);
    DBGrid1->setToolTip(S("Home键获得焦点"));
    DBGrid4 = makeListGrid(this, "DBGrid4", false);
    edHJJMJE = totalEdit(this, "edHJJMJE");
    // One button has two roles: it grants a reduction on the total for the approving kinds and
    // opens the adjustment for Adjust. The matching click handler is connected in the branches
    // below.
    BtnJMallJE = makeListButton(this, "BtnJMallJE", approving ? "按总额减免(&Z)" : "调整减免金额(&Z)");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search);
    layout->addWidget(DBGrid1, 1);
    auto* reduced = new QGroupBox(approving ? S("已减免的发票项目") : S("已减免的收费明细项目"), this);
    auto* reducedLayout = new QVBoxLayout(reduced);
    reducedLayout->addWidget(DBGrid4);
    auto* reducedTotal = new QHBoxLayout;
    reducedTotal->addWidget(new QLabel(S("减免合计"), reduced));
    reducedTotal->addWidget(edHJJMJE);
    reducedLayout->addLayout(reducedTotal);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnJMallJE);
    if (approving) {
        auto* items = new QGroupBox(S("待减免的发票项目"), this);
        DBGrid2 = makeListGrid(items, "DBGrid2", false);
        (new QVBoxLayout(items))->addWidget(DBGrid2);
        auto* detail = new QGroupBox(S("发票项目对应费用明细"), this);
        DBGrid3 = makeListGrid(detail, "DBGrid3", false);
        auto* detailLayout = new QVBoxLayout(detail);
        detailLayout->addWidget(DBGrid3);
        auto* totals = new QHBoxLayout;
        // The table stores the addresses of the member pointers, so the loop can create each edit
        // and assign it to its member in one step. The names array must keep the same order: i = 1
        // creates the edit named edXJJE00, stores it in edXJJE00 and labels it 自付.
        const std::pair<const char*, QLineEdit**> fields[] = {
            {"合计", &edHJJE00}, {"自付", &edXJJE00}, {"记账", &edJZJE00}, {"其它", &edGFJE00}};
        static const char* const names[] = {"edHJJE00", "edXJJE00", "edJZJE00", "edGFJE00"};
        for (int i = 0; i < 4; ++i) {
            *fields[i].second = totalEdit(detail, names[i]);
            totals->addWidget(new QLabel(S(fields[i].first), detail));
            totals->addWidget(*fields[i].second);
        }
        detailLayout->addLayout(totals);
        auto* middle = new QHBoxLayout;
        middle->addWidget(items);
        middle->addWidget(detail, 1);
        middle->addWidget(reduced);
        layout->addLayout(middle, 1);
        BtnJMFPJE = makeListButton(this, "BtnJMFPJE", "按发票项目金额减免(&J)");
        BtnJMFPBL = makeListButton(this, "BtnJMFPBL", "按发票项目比例减免(&B)");
        btnCancelJM = makeListButton(this, "btnCancelJM", "撤消发票项目减免(&X)");
        buttons->addWidget(BtnJMFPJE);
        buttons->addWidget(BtnJMFPBL);
        buttons->addWidget(btnCancelJM);
        connect(DBGrid2, &QTableWidget::currentCellChanged, this, [this] { ui::guard(this, [this] { showDetail(); }); });
        connect(BtnJMFPJE, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { grant(GrantBasis::ItemAmount); }); });
        connect(BtnJMFPBL, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { grant(GrantBasis::ItemRatio); }); });
        connect(btnCancelJM, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { cancelReduction(); }); });
        connect(BtnJMallJE, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { grant(GrantBasis::Total); }); });
        connect(DBGrid4, &QTableWidget::cellDoubleClicked, this, [this] { ui::guard(this, [this] { cancelReduction(); }); });
    } else {
        layout->addWidget(reduced, 1);
        connect(BtnJMallJE, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { adjustReduction(); }); });
        connect(DBGrid4, &QTableWidget::cellDoubleClicked, this, [this] { ui::guard(this, [this] { adjustReduction(); }); });
    }
    layout->addLayout(buttons);
    cards::SetupCardNoEdit(SpeedButton1, edICKH00);
    edICKH00->installEventFilter(this);
    // Records the time whenever the text becomes exactly one character long, as on the first typed
    // key. A full number put in by the card reader never has that length on the way, so it leaves
    // the global untouched.
    connect(edICKH00, &QLineEdit::textChanged, this, [this] {
        if (edICKH00->text().size() == 1)
            charge::gCardNoFirstKeyTime = his::clock().now();
    });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            const cards::ReadCard read = cards::ReadAndCheckIcCard(S("1"));
            // A blank reading leaves the field and the visits on screen as they are.
            if (read.cardNo.trimmed().isEmpty())
                return;
            edICKH00->setText(read.cardNo);
            FindPatientVisits();
        });
    });
    connect(BtnRefresh, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { FindPatientVisits(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    // Moving to another visit loads its fees at once. FindPatientVisits has to silence this signal
    // while it rebuilds the grid.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { ui::guard(this, [this] { LoadVisitFees(); }); });
    // Sets the starting state from the engine's lists, so with nothing loaded the action buttons
    // are disabled.
    enableButtons();
}

ReductionApprovalWindow::~ReductionApprovalWindow() = default;

void ReductionApprovalWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The date range is preset once, from the engine's first day up to today, so showing the
    // window again does not discard a range the user picked.
    if (m_shown)
        return;
    m_shown = true;
    edFromDate->setDate(m_engine->firstDay());
    edToDate->setDate(his::clock().now().date());
    edICKH00->setFocus();
}

void ReductionApprovalWindow::FindPatientVisits()
{
    const bool found = m_engine->FindPatientVisits(edICKH00->text(), edFromDate->date(), edToDate->date());
    {
        // Without the blocker, a change of current cell during the refill would call LoadVisitFees
        // while the grid is only partly rebuilt. The inner scope ends the blocking, so later row
        // changes are noticed again.
        const QSignalBlocker block(DBGrid1);
        fillListGrid(DBGrid1, m_engine->visits(), ApprovalVisitColumns);
    }
    // With several visits, those whose YBGHH0 is anything but 0 are shown in red; a blank value
    // counts as different and is coloured too. A single visit is never coloured. The loop needs an
    // item in every cell, because item() returns null for an empty one.
    if (m_engine->visits().size() > 1)
        for (int r = 0; r < DBGrid1->rowCount(); ++r)
            if (m_engine->visits()[size_t(r)].str(u"YBGHH0").trimmed() != u"0")
                for (int c = 0; c < DBGrid1->columnCount(); ++c)
                    DBGrid1->item(r, c)->setForeground(Qt::red);
    // Runs even when nothing was found, so the lower grids and totals follow the engine's new
    // state rather than the previous patient.
    showVisit();
    if (found)
        DBGrid1->setFocus();
}

void ReductionApprovalWindow::LoadVisitFees()
{
    // The row is passed unchecked and is -1 when the grid has no current cell, so the engine has
    // to accept that value.
    m_engine->LoadVisitFees(DBGrid1->currentRow());
    showVisit();
}

// Redraws everything below the visit grid from the engine without loading anything itself, so the
// engine must be up to date before the call.
void ReductionApprovalWindow::showVisit()
{
    const bool approving = m_engine->kind() != ApprovalKind::Adjust;
    if (approving) {
        // Keeps the refill from triggering showDetail through the grid's signal. The direct call
        // near the end then loads the detail once, when the items are complete. The blocker lasts
        // until the end of this if block.
        const QSignalBlocker block(DBGrid2);
        fillListGrid(DBGrid2, m_engine->invoiceItems(), ApprovalItemColumns);
        showPlainAmounts(DBGrid2, m_engine->invoiceItems(), ApprovalItemColumns, {u"JE0000"});
        const db::Row& t = m_engine->visitTotals();
        // A total missing from the row leaves its field blank instead of showing a zero that was
        // never calculated.
        edHJJE00->setText(t.has(u"HJJE00") ? t.money(u"HJJE00").plainText() : QString());
        edXJJE00->setText(t.has(u"ZFJE00") ? t.money(u"ZFJE00").plainText() : QString());
        edJZJE00->setText(t.has(u"JZJE00") ? t.money(u"JZJE00").plainText() : QString());
        edGFJE00->setText(t.has(u"GFJE00") ? t.money(u"GFJE00").plainText() : QString());
    }
    // The same grid shows invoice items for the approving kinds and single charge lines for
    // Adjust. The column list must match in both calls; ZJE000 in the amount list below occurs
    // only in AdjustColumns.
    fillListGrid(DBGrid4, m_engine->reducedItems(), approving ? ApprovalItemColumns : AdjustColumns);
    showPlainAmounts(DBGrid4, m_engine->reducedItems(), approving ? ApprovalItemColumns : AdjustColumns, {u"JE0000", u"ZJE000"});
    edHJJMJE->setText(m_engine->reducedTotal().plainText());
    if (approving)
        showDetail();
    enableButtons();
}

void ReductionApprovalWindow::showDetail()
{
    if (!DBGrid3)
        return;
    // The current row of DBGrid2 selects the item, so that grid must be filled first, as showVisit
    // does. Without a current row the engine receives -1.
    const std::vector<db::Row> detail = m_engine->itemDetail(DBGrid2->currentRow());
    fillListGrid(DBGrid3, detail, ApprovalDetailColumns);
    showPlainAmounts(DBGrid3, detail, ApprovalDetailColumns, {u"XMSL00", u"HJJE00"});
}

void ReductionApprovalWindow::enableButtons()
{
    // Adjusting needs an existing reduction, while the approving kinds need just a visit. The
    // early return also keeps Adjust away from the loop below, whose other three buttons do not
    // exist for that kind.
    if (m_engine->kind() == ApprovalKind::Adjust) {
        BtnJMallJE->setEnabled(!m_engine->reducedItems().empty());
        return;
    }
    const bool visits = !m_engine->visits().empty();
    for (QPushButton* b : {BtnJMallJE, BtnJMFPJE, BtnJMFPBL, btnCancelJM})
        b->setEnabled(visits);
}

// Serves all three bases. The selected invoice item is passed even for Total, and the engine
// decides by basis. DBGrid2 must exist, so this is connected for the approving kinds only. A false
// result leaves the screen unchanged.
void ReductionApprovalWindow::grant(GrantBasis basis)
{
    ApprovalWindowHooks hooks(windowTitle());
    if (m_engine->grant(basis, DBGrid2->currentRow(), hooks))
        showVisit();
}

void ReductionApprovalWindow::cancelReduction()
{
    // Needed because the button is enabled as soon as there are visits, even with nothing reduced
    // yet, and a double click on the grid bypasses the button altogether.
    if (m_engine->reducedItems().empty())
        return;
    ApprovalWindowHooks hooks(windowTitle());
    if (m_engine->cancelReduction(DBGrid4->currentRow(), hooks))
        showVisit();
}

void ReductionApprovalWindow::adjustReduction()
{
    if (m_engine->reducedItems().empty())
        return;
    ApprovalWindowHooks hooks(windowTitle());
    // The row number refers to the engine's reducedItems, from which DBGrid4 was filled. After a
    // success that list may differ, so the grid is redrawn before another row can be picked.
    if (m_engine->adjustReduction(DBGrid4->currentRow(), hooks))
        showVisit();
}

bool ReductionApprovalWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Checking for KeyPress first is what makes the cast to QKeyEvent below valid. Everything else
    // goes to the base class.
    if (watched != edICKH00 || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    bool handled = false;
    ui::guard(this, [&] {
        if (cards::CardEditKey(edICKH00, key)) {
            // Set before the search, so the key counts as consumed whatever the search finds. An
            // accepted key on a blank field is also swallowed, but starts no search. Returning
            // true keeps the key from reaching the edit.
            handled = true;
            if (!edICKH00->text().trimmed().isEmpty())
                FindPatientVisits();
        }
    });
    return handled || QWidget::eventFilter(watched, event);
}

// The three subclasses differ only in the kind and the object name they hand to the base
// constructor; captions, widgets and permitted actions all follow from the kind.
TfrmMZSF_FYJMSP::TfrmMZSF_FYJMSP(QWidget* parent) : ReductionApprovalWindow(parent, ApprovalKind::Charged, "frmMZSF_FYJMSP") {}
TfrmMZSF_WJZFYJMSP::TfrmMZSF_WJZFYJMSP(QWidget* parent) : ReductionApprovalWindow(parent, ApprovalKind::Uncharged, "frmMZSF_WJZFYJMSP") {}
TfrmMZSF_WJZFYJMTZ::TfrmMZSF_WJZFYJMTZ(QWidget* parent) : ReductionApprovalWindow(parent, ApprovalKind::Adjust, "frmMZSF_WJZFYJMTZ") {}

} // namespace his::refunds
