/*
 * Shows the doctors' workload rewards and lets the operator take over, edit, audit, delete and
 * print them. BtnTJClick passes the filter to the DoctorRewards engine and puts the result into
 * three grids with different columns, of which the shift radio buttons show one. Editing happens
 * in DBGridEh1, a table laid over those grids: it is filled from the engine's rows, and changes go
 * to the engine before the row is drawn again. Actions answer with a RewardOutcome, which
 * showOutcome displays; its rerun flag leads several of them back to BtnTJClick.
 */
#include "TFrmMZSF_CYJJHS.h"

#include "common/ui/Session.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridTools.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::reports {

namespace {

// A column is matched to the result by field name without regard to case. A hidden one is still
// put in its place in the order, so it stands there if it is made visible later.
struct RewardGridColumn {
    QString field, title;
    bool hidden = false;
};

// Figure counts from 0, and its range is not checked. An unknown base gives an empty name, not an
// error.
QString rewardName(int base, int figure)
{
    for (const RewardCategory& c : rewardCategories())
        if (c.base == base)
            return QString::fromLatin1(c.names[figure]);
    return {};
}

QString rewardCaption(int base)
{
    for (const RewardCategory& c : rewardCategories())
        if (c.base == base)
            return QString::fromUtf8(c.caption);
    return {};
}

// The list's order is the grid's order from left to right, and a field the result does not have is
// left out by rewardLayGrid.
std::vector<RewardGridColumn> rewardAllColumns()
{
    std::vector<RewardGridColumn> c{{S("ysxm00"), S("医生姓名")}, {S("XKH000"), S("工号")}, {S("BMMC00"), S("科室名称")}};
    // These two categories show four figures: amount and reward for normal shifts, then the same
    // for holidays. The categories further down keep their last two figures hidden.
    for (int base : {40, 10}) {
        const QString n = rewardCaption(base);
        c.push_back({rewardName(base, 0), n + S("|正常班|收费金额")});
        c.push_back({rewardName(base, 1), n + S("|正常班|奖励")});
        c.push_back({rewardName(base, 2), n + S("|节假日|收费金额")});
        c.push_back({rewardName(base, 3), n + S("|节假日|奖励")});
    }
    c.push_back({S("jcfyjj"), S("阳性率奖励")});
    c.push_back({S("jcfy00_1"), S("检查|加班费用"), true});
    c.push_back({S("jcfyjj_1"), S("检查|加班奖金"), true});
    for (int base : {20, 30, 50, 60, 70, 80}) {
        const QString n = rewardCaption(base);
        // A counted category has a quantity as its first figure, so the title must not call it an
        // amount.
        c.push_back({rewardName(base, 0), n + (DoctorRewards::countsCategory(base) ? S("|数量") : S("|收费金额"))});
        c.push_back({rewardName(base, 1), n + S("|奖励")});
        c.push_back({rewardName(base, 2), n + S("|加班费用"), true});
        c.push_back({rewardName(base, 3), n + S("|加班奖金"), true});
    }
    // The indexes 0 to 5 are used below, so rewardTotalNames must give at least six names.
    const QStringList totals = rewardTotalNames();
    c.push_back({totals[0], S("合计|正常班|收费金额"), true});
    c.push_back({totals[1], S("合计|正常班|奖励"), true});
    c.push_back({totals[2], S("合计|节假日|收费金额"), true});
    c.push_back({totals[3], S("合计|节假日|奖励"), true});
    c.push_back({totals[4], S("总计|费用"), true});
    c.push_back({S("XMHJ00"), S("总计|合计"), true});
    c.push_back({totals[5], S("奖励总计")});
    return c;
}

// Both shift grids take figures 0 and 1 of each category. They differ in the badge column, which
// the holiday grid lacks, in the titles of the examination fields, and in which columns are
// hidden.
std::vector<RewardGridColumn> rewardShiftColumns(bool holiday)
{
    std::vector<RewardGridColumn> c{{S("ysxm00"), S("医生姓名")}};
    if (!holiday)
        c.push_back({S("XKH000"), S("工号")});
    c.push_back({S("BMMC00"), S("科室名称")});
    c.push_back({rewardName(40, 0), S("诊疗|费用")});
    c.push_back({rewardName(40, 1), S("诊疗|奖金")});
    if (holiday) {
        c.push_back({S("jcfy00"), S("检查|费用"), true});
        c.push_back({S("jcfyjj"), S("检查|奖金"), true});
    } else {
        c.push_back({S("jcfyjj"), S("阳性率奖励")});
    }
    for (int base : {10, 20, 30, 50, 60, 70, 80}) {
        // Category 20 is hidden in the holiday grid but keeps its place in the order.
        const bool hide = holiday && base == 20;
        c.push_back({rewardName(base, 0), rewardCaption(base) + S("|费用"), hide});
        c.push_back({rewardName(base, 1), rewardCaption(base) + S("|奖金"), hide});
    }
    c.push_back({S("HJJE01"), S("合计|费用")});
    c.push_back({S("HJJE02"), S("合计|奖金")});
    return c;
}

// Read-only and hidden columns still exist in the table, so a column's index there equals its
// index in this list. moveNext skips both kinds.
struct RewardEditColumn {
    QString field, title;
    bool readOnly = false, hidden = false;
};

// The first three places are fixed: 0 is the doctor, 1 the badge number, 2 the department, and
// figures start at 3. fillEditRow, takeLookup, moveNext and eventFilter use these numbers
// directly, so a column put in before them would have to be followed there.
std::vector<RewardEditColumn> rewardEditColumns()
{
    std::vector<RewardEditColumn> c{{S("YSXM00"), S("医生姓名")}, {S("XKH000"), S("工号"), true}, {S("BMMC00"), S("科室名称")}};
    // monthColumn counts a category's figures from 1, while rewardName counts them from 0.
    const auto quartet = [&](int base) {
        const QString n = rewardCaption(base);
        c.push_back({DoctorRewards::monthColumn(base, 1), n + S("|正常班|收费金额")});
        c.push_back({DoctorRewards::monthColumn(base, 2), n + S("|正常班|奖励")});
        c.push_back({DoctorRewards::monthColumn(base, 3), n + S("|节假日|收费金额")});
        c.push_back({DoctorRewards::monthColumn(base, 4), n + S("|节假日|奖励")});
    };
    quartet(40);
    c.push_back({S("SFXM05"), S("检查|收费金额"), false, true});
    c.push_back({S("SFXM06"), S("阳性率奖励")});
    quartet(10);
    for (int base : {20, 30, 50, 60, 70, 80}) {
        const QString n = rewardCaption(base);
        c.push_back({DoctorRewards::monthColumn(base, 1), n + (DoctorRewards::countsCategory(base) ? S("|数量") : S("|收费金额"))});
        c.push_back({DoctorRewards::monthColumn(base, 2), n + S("|奖励")});
    }
    const char* totals[] = {"合计|正常班|收费金额", "合计|正常班|奖励", "合计|节假日|收费金额", "合计|节假日|奖励", "总计|费用"};
    // The totals are hidden and read-only, so they cannot be typed over; totalColumn counts from
    // 1.
    for (int t = 0; t < 5; ++t)
        c.push_back({DoctorRewards::totalColumn(t + 1), S(totals[t]), true, true});
    c.push_back({S("SFXM116"), S("奖励总计"), true});
    return c;
}

QTableView* rewardGrid(QWidget* parent, const char* name, printing::ResultSetModel* model)
{
    auto* g = new QTableView(parent);
    g->setObjectName(S(name));
    g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

// Each result column's title in one grid: its caption there, else its field.
QStringList rewardTitles(const std::vector<RewardGridColumn>& columns, const db::ResultSet& rows)
{
    // A field without a caption in this grid keeps its own name as title.
    QStringList titles = rows.columns();
    for (int i = 0; i < titles.size(); ++i)
        for (const RewardGridColumn& c : columns)
            if (titles[i].compare(c.field, Qt::CaseInsensitive) == 0)
                titles[i] = c.title;
    return titles;
}

// Shows a grid's own columns of the result, in order; the others hidden.
void rewardLayGrid(QTableView* grid, const std::vector<RewardGridColumn>& columns, const db::ResultSet& rows)
{
    const QStringList names = rows.columns();
    QHeaderView* h = grid->horizontalHeader();
    // Everything is hidden first, so a result field the grid does not list stays out of sight.
    for (int i = 0; i < names.size(); ++i)
        grid->setColumnHidden(i, true);
    // Counts only the fields found, so a missing one leaves no gap in the order.
    int visual = 0;
    for (const RewardGridColumn& c : columns) {
        int logical = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(c.field, Qt::CaseInsensitive) == 0)
                logical = i;
        if (logical < 0)
            continue;
        grid->setColumnHidden(logical, c.hidden);
        // The source must be the present visual index, since earlier moves have shifted the
        // sections. For result fields A, B, C and the list C, A: C moves from 2 to 0, which puts A
        // at 1, where it belongs. This also works when an earlier statistic has already reordered
        // the header.
        h->moveSection(h->visualIndex(logical), visual++);
    }
}

} // namespace

TFrmMZSF_CYJJHS::TFrmMZSF_CYJJHS(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FrmMZSF_CYJJHS"));
    setWindowTitle(S("门诊医生工作量奖励统计(所有工作日)"));
    // Closing deletes the window together with its engine and any open edit.
    setAttribute(Qt::WA_DeleteOnClose);
    // The engine is given *m_ask, so the asker has to be created first.
    m_ask = std::make_unique<ui::DialogAsk>(this);
    m_engine = std::make_unique<DoctorRewards>(hisDb(), *m_ask, session::gOperatorId);
    DateTime_begin = new QDateEdit(this);
    DateTime_begin->setObjectName(S("DateTime_begin"));
    DateTime_begin->setDisplayFormat(S("yyyy'年'M'月'd'日'"));
    DateTime_end = new QDateEdit(this);
    DateTime_end->setObjectName(S("DateTime_end"));
    DateTime_end->hide();
    lblTo = new QLabel(S("至"), this);
    lblTo->hide();
    RBZCGZR = new QRadioButton(S("正常班"), this);
    RBZCGZR->setObjectName(S("RBZCGZR"));
    RBJFR = new QRadioButton(S("节假日"), this);
    RBJFR->setObjectName(S("RBJFR"));
    RBAll = new QRadioButton(S("全部"), this);
    RBAll->setObjectName(S("RBAll"));
    // Checked before the toggled signals are connected, so no statistic runs during construction.
    RBAll->setChecked(true);
    const auto combo = [this](const char* name) {
        auto* c = new ui::TExpandComboBox(this);
        c->setObjectName(S(name));
        return c;
    };
    edyslb00 = combo("edyslb00");
    edksmc00 = combo("edksmc00");
    edYYJC00 = combo("edYYJC00");
    btnTJ = printing::namedButton(this, "btnTJ", "统计(&U)");
    btnTQSJ = printing::namedButton(this, "btnTQSJ", "提取数据(&Q)");
    btnXG = printing::namedButton(this, "btnXG", "修改(&E)");
    btnBC = printing::namedButton(this, "btnBC", "保存(&S)");
    btnBC->setEnabled(false);
    btnSH = printing::namedButton(this, "btnSH", "审核(&R)");
    btnDY = printing::namedButton(this, "btnDY", "打印(&T)");
    btnXSSZ = printing::namedButton(this, "btnXSSZ", "显示设置");
    btnTC = printing::namedButton(this, "btnTC", "退出(&X)");

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(S("PopupMenu1"));
    const auto entry = [this](const char* name, const char* caption) {
        QAction* a = PopupMenu1->addAction(S(caption));
        a->setObjectName(S(name));
        return a;
    };
    N_SX = entry("N_SX", "刷新(&R)");
    N_GDL = entry("N_GDL", "固定列(&F)");
    N_GDL->setCheckable(true);
    N_GDL->setChecked(true);
    N_SCBYSJ = entry("N_SCBYSJ", "删除本月数据(&G)");
    N_SC = entry("N_SC", "删除(&D)");
    N_XZ = entry("N_XZ", "新增");
    N_XZ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // The shortcut works while the focus is anywhere in this window, and not in others. It needs
    // addAction on the window itself, because the popup menu is normally closed.
    N_XZ->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    N_XZ->setEnabled(false);
    addAction(N_XZ);

    // This model belongs to the grid of all working days. Its row count also tells the audit,
    // takeover and delete handlers whether there is a result.
    m_model = new printing::ResultSetModel(this);
    DBGridEh_ALL = rewardGrid(this, "DBGridEh_ALL", m_model);
    DBGridEh_ZCGZR = rewardGrid(this, "DBGridEh_ZCGZR", new printing::ResultSetModel(this));
    DBGridEh_JJR = rewardGrid(this, "DBGridEh_JJR", new printing::ResultSetModel(this));
    DBGridEh1 = new QTableWidget(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    DBGridEh1->hide();
    DBGridEh1->installEventFilter(this);
    for (QTableView* g : {DBGridEh_ALL, DBGridEh_ZCGZR, DBGridEh_JJR})
        g->viewport()->installEventFilter(this);
    DBGridEh1->viewport()->installEventFilter(this);

    // Makes a search box as a child of the edit table, so that it can be laid over a cell. It
    // stays hidden until openLookup places it.
    const auto lookup = [this](const char* name, const char* table, QStringList fields, const char* code, const char* title) {
        auto* e = new widgets::TInputEditBDE(DBGridEh1);
        e->setObjectName(S(name));
        e->setDataBaseName(S("His_DB"));
        e->QueryOption.TableName = S(table);
        e->QueryOption.FieldList = fields;
        // FieldList holds four strings for a field, so the 28 strings of the doctor list make 7
        // fields and the 24 of the department list make 6.
        e->QueryOption.FieldNumber = int(fields.size() / 4);
        e->QueryOption.RecordNumber = 30;
        e->QueryOption.InputFieldBM = S(code);
        e->QueryOption.InputFieldMC = S(title);
        e->QueryOption.InputFieldPYM = S("PYSM00");
        e->QueryOption.InputFieldWBM = S("WBSM00");
        e->hide();
        connect(e, &QLineEdit::returnPressed, this, [this, e] { ui::guard(this, [&] { takeLookup(e); }); });
        e->installEventFilter(this);
        return e;
    };
    // The order of the fields matters: takeLookup reads the result at index 4, which is the fifth
    // field, YGBH00 here and BMBH00 in the department list.
    IedtYS = lookup("IedtYS", "BM_YGBM00",
                    {S("ZWXM00"), S("姓名"), S("60"), S("是"), S("XKH000"), S("胸卡号"), S("60"), S("是"), S("PYSM00"), S("拼音首码"), S("60"), S("是"),
                     S("WBSM00"), S("五笔首码"), S("60"), S("是"), S("YGBH00"), S("员工编号"), S("60"), S("是"), S("YSPQLB"), S("聘请类别"), S("60"),
                     S("是"), S("BMBH00"), S("所属部门"), S("60"), S("是")},
                    "XKH000", "ZWXM00");
    IedtYS->InputFieldIndex = widgets::TSRMValue::svPYM;
    IedtKS = lookup("IedtKS", "BM_BMBM00",
                    {S("BMMC00"), S("部门名称"), S("100"), S("是"), S("BH0000"), S("部门编号"), S("60"), S("是"), S("PYSM00"), S("拼音首码"), S("60"), S("是"),
                     S("WBSM00"), S("五笔首码"), S("60"), S("是"), S("BMBH00"), S("编号"), S("60"), S("是"), S("YYID00"), S("医院ID"), S("60"), S("是")},
                    "BH0000", "BMMC00");
    IedtKS->InputFieldIndex = widgets::TSRMValue::svMC;

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("统计日期"), this));
    top->addWidget(DateTime_begin);
    top->addWidget(lblTo);
    top->addWidget(DateTime_end);
    for (QWidget* w : std::initializer_list<QWidget*>{RBZCGZR, RBJFR, RBAll})
        top->addWidget(w);
    top->addWidget(new QLabel(S("医生类别"), this));
    top->addWidget(edyslb00);
    top->addWidget(new QLabel(S("科室名称"), this));
    top->addWidget(edksmc00);
    top->addWidget(new QLabel(S("医院简称"), this));
    top->addWidget(edYYJC00);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnTJ, btnTQSJ, btnXG, btnBC, btnSH, btnDY, btnXSSZ, btnTC})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* grids = new QStackedLayout;
    // StackAll puts the grids in the same place without choosing one; which is seen depends on
    // show, hide and raise.
    grids->setStackingMode(QStackedLayout::StackAll);
    for (QWidget* g : std::initializer_list<QWidget*>{DBGridEh_ALL, DBGridEh_ZCGZR, DBGridEh_JJR, DBGridEh1})
        grids->addWidget(g);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(buttons);
    v->addLayout(grids, 1);
    DBGridEh_ZCGZR->hide();
    DBGridEh_JJR->hide();

    // The sender is cast to the class that declares the signal, which can be a base: clicked
    // belongs to QAbstractButton even when written as QPushButton::clicked. The handler is
    // captured by value because the connection outlives this helper.
    const auto on = [this](QObject* sender, auto signal, void (TFrmMZSF_CYJJHS::*handler)()) {
        connect(static_cast<typename QtPrivate::FunctionPointer<decltype(signal)>::Object*>(sender), signal, this,
                [this, handler] { ui::guard(this, [&] { (this->*handler)(); }); });
    };
    on(btnTJ, &QPushButton::clicked, &TFrmMZSF_CYJJHS::BtnTJClick);
    on(btnTQSJ, &QPushButton::clicked, &TFrmMZSF_CYJJHS::BtnTQSJClick);
    on(btnXG, &QPushButton::clicked, &TFrmMZSF_CYJJHS::BtnXGClick);
    on(btnBC, &QPushButton::clicked, &TFrmMZSF_CYJJHS::BtnBCClick);
    on(btnSH, &QPushButton::clicked, &TFrmMZSF_CYJJHS::BtnSHClick);
    on(btnDY, &QPushButton::clicked, &TFrmMZSF_CYJJHS::BtnDYClick);
    on(btnXSSZ, &QPushButton::clicked, &TFrmMZSF_CYJJHS::BtnXSSZClick);
    connect(btnTC, &QPushButton::clicked, this, [this] { close(); });
    on(N_SX, &QAction::triggered, &TFrmMZSF_CYJJHS::N_SXClick);
    on(N_GDL, &QAction::triggered, &TFrmMZSF_CYJJHS::N_GDLClick);
    on(N_SCBYSJ, &QAction::triggered, &TFrmMZSF_CYJJHS::N_SCBYSJClick);
    on(N_SC, &QAction::triggered, &TFrmMZSF_CYJJHS::N_SCClick);
    on(N_XZ, &QAction::triggered, &TFrmMZSF_CYJJHS::N_XZClick);
    for (QRadioButton* r : {RBZCGZR, RBJFR, RBAll})
        connect(r, &QRadioButton::toggled, this, [this](bool checked) {
            // A change of shift toggles two buttons, one off and one on. Reacting to the checked
            // one alone runs the statistic once.
            if (checked)
                ui::guard(this, [&] { ShiftClick(); });
        });
    connect(DBGridEh1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Filling the table raises itemChanged as well, and without this check those texts would
        // go back to the engine as if typed.
        if (m_filling)
            return;
        const int row = item->row();
        const QString field = m_editFields.value(item->column());
        // A text that is not a number is refused: the cell shows the row's figures again.
        m_engine->setFigure(row, field, item->text());
        // Not while the table is still handing on the changed item.
        QMetaObject::invokeMethod(this, [this, row] {
            // The rows may have been removed before the queued call runs, so the index is checked
            // again.
            if (row < int(m_engine->rows().size()))
                fillEditRow(row);
        }, Qt::QueuedConnection);
    });
    for (QTableView* g : {DBGridEh_ALL, static_cast<QTableView*>(DBGridEh1)})
        connect(g, &QTableView::doubleClicked, this, [this, g] {
            if (g == DBGridEh_ALL)
                ui::guard(this, [&] {
                    // Kept as a member after the dialog closes, so that N_SXClick can clear the
                    // filter later.
                    m_filter = std::make_unique<printing::TDbGridEhFilter>(*DBGridEh_ALL);
                    m_filter->ShowFilterDialog();
                });
        });
    // The wheel moves a grid's row by one while this window lives.
    m_wheel = new printing::GridWheelRows(this);
}

TFrmMZSF_CYJJHS::~TFrmMZSF_CYJJHS() = default;

void TFrmMZSF_CYJJHS::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later show events must not add the list entries a second time or reset the chosen criteria.
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        // The date comes from the database server, not from the workstation's clock.
        const QDate today = hisDb().serverNow().date();
        DateTime_begin->setDate(today);
        DateTime_end->setDate(today);
        edyslb00->addItems({S("全部"), S("院内聘"), S("院外聘")});
        // Values runs parallel to the entries, and -1 stands for no restriction. The two lists
        // below follow the same rule, so every added entry needs its value at the same position.
        edyslb00->Values = {S("-1"), S("0"), S("1")};
        edksmc00->addItem(S("所有科室"));
        edksmc00->Values = {S("-1")};
        for (const db::Row& r : hisDb().query(S("SELECT BMBH00, BMMC00 FROM BM_BMBM00 ORDER BY BMBH00"))) {
            edksmc00->addItem(r.str(u"BMMC00").trimmed());
            edksmc00->Values << r.str(u"BMBH00").trimmed();
        }
        edYYJC00->addItem(S("全部"));
        edYYJC00->Values = {S("-1")};
        for (const db::Row& r : hisDb().query(S("SELECT YYID00, YYJC00 FROM XT_YYXX00 ORDER BY YYID00"))) {
            edYYJC00->addItem(r.str(u"YYJC00").trimmed());
            edYYJC00->Values << r.str(u"YYID00").trimmed();
        }
        for (ui::TExpandComboBox* c : {edyslb00, edksmc00, edYYJC00})
            c->setCurrentIndex(0);
        showGrid(DBGridEh_ALL, S("门诊医生工作量奖励统计(所有工作日)"));
    });
}

// Collects the criteria anew for each action, so a handler works with what is chosen at that
// moment, which can differ from what the shown rows were made with.
RewardFilter TFrmMZSF_CYJJHS::filter() const
{
    RewardFilter f;
    f.day = DateTime_begin->date();
    // -1 is all days, 0 normal shifts and 1 holidays.
    f.days = RBAll->isChecked() ? -1 : (RBZCGZR->isChecked() ? 0 : 1);
    // An empty value counts as no restriction, here and for the department and branch.
    f.doctorClass = edyslb00->currentValue().isEmpty() ? S("-1") : edyslb00->currentValue();
    f.doctorClassText = edyslb00->currentText();
    f.department = edksmc00->currentValue().isEmpty() ? S("-1") : edksmc00->currentValue();
    f.branch = edYYJC00->currentValue().isEmpty() ? S("-1") : edYYJC00->currentValue();
    return f;
}

// Goes by the radio buttons, not by what is visible. While the edit table is open this still gives
// the grid beneath it, and during ShiftClick it already names the new grid before showGrid shows
// it.
QTableView* TFrmMZSF_CYJJHS::shownGrid() const
{
    if (RBZCGZR->isChecked())
        return DBGridEh_ZCGZR;
    if (RBJFR->isChecked())
        return DBGridEh_JJR;
    return DBGridEh_ALL;
}

// Outcomes other than a warning or an error show nothing, so callers may pass on any outcome
// without checking it.
void TFrmMZSF_CYJJHS::showOutcome(const RewardOutcome& o)
{
    if (o.kind == RewardOutcome::Warning)
        widgets::ShowWarningBox(o.text);
    else if (o.kind == RewardOutcome::Error)
        widgets::ShowMessageForm(o.caption, o.text, o.detail);
}

void TFrmMZSF_CYJJHS::BtnTJClick()
{
    // Edit mode is left before anything is queried, so the edit table is closed even when the
    // statistic then fails.
    m_engine->endEdit();
    DBGridEh1->hide();
    // The filter was made for the old rows, so it is dropped before they are replaced.
    m_filter.reset();
    const RewardFilter f = filter();
    DoctorRewards::Statistic s;
    try {
        s = m_engine->statistic(f);
    } catch (const std::exception& e) {
        // After an exception the grids keep the rows of the previous statistic.
        widgets::ShowWarningBox(QString::fromUtf8(e.what()));
        return;
    }
    if (s.failure.kind == RewardOutcome::Error) {
        showOutcome(s.failure);
        return;
    }
    // The batch of a freshly calculated statistic is remembered, as BtnTQSJClick hands it to
    // takeOver. A result already taken over leaves the earlier value alone.
    if (!s.takenOver)
        m_batch = s.batch;
    m_model->setRows(s.rows);
    // All three grids receive the same rows and differ only in titles, order and hidden columns. A
    // row number therefore means the same record in each of them and in m_model.
    for (QTableView* g : {DBGridEh_ALL, DBGridEh_ZCGZR, DBGridEh_JJR}) {
        const std::vector<RewardGridColumn> columns = g == DBGridEh_ALL ? rewardAllColumns() : rewardShiftColumns(g == DBGridEh_JJR);
        auto* model = qobject_cast<printing::ResultSetModel*>(g->model());
        model->setRows(s.rows, rewardTitles(columns, s.rows));
        rewardLayGrid(g, columns, s.rows);
    }
    if (s.takenOver)
        setMonthButtons(true);
    // Selecting a row gives N_SCClick a current record to work on.
    if (m_model->rowCount() > 0)
        shownGrid()->selectRow(0);
}

// The button state outside editing: saving and adding wait until BtnXGClick has opened the edit
// table, while deleting, refreshing and auditing are open. The argument decides about the edit
// button alone.
void TFrmMZSF_CYJJHS::setMonthButtons(bool takenOver)
{
    btnXG->setEnabled(takenOver);
    btnBC->setEnabled(false);
    N_XZ->setEnabled(false);
    N_SCBYSJ->setEnabled(true);
    N_SC->setEnabled(true);
    N_SX->setEnabled(true);
    btnSH->setEnabled(true);
}

void TFrmMZSF_CYJJHS::showGrid(QTableView* grid, const QString& caption)
{
    // The caption changes together with the grid, so the window title names the shift that is
    // shown.
    setWindowTitle(caption);
    for (QTableView* g : {DBGridEh_ALL, DBGridEh_ZCGZR, DBGridEh_JJR})
        g->setVisible(g == grid);
}

void TFrmMZSF_CYJJHS::ShiftClick()
{
    // The statistic runs again with the new shift before the grid is switched. It also closes the
    // edit table, so changing the shift ends editing.
    BtnTJClick();
    if (RBAll->isChecked())
        showGrid(DBGridEh_ALL, S("门诊医生工作量奖励统计(所有工作日)"));
    else if (RBZCGZR->isChecked())
        showGrid(DBGridEh_ZCGZR, S("门诊医生工作量奖励统计(正常班)"));
    else
        showGrid(DBGridEh_JJR, S("门诊医生工作量奖励统计(节假日)"));
}

void TFrmMZSF_CYJJHS::BtnTQSJClick()
{
    // The last argument tells the engine whether a statistic with rows is on screen. The shown
    // rows are not reloaded afterwards.
    const RewardOutcome o = m_engine->takeOver(filter(), m_batch, m_model->rowCount() > 0);
    showOutcome(o);
}

void TFrmMZSF_CYJJHS::BtnXGClick()
{
    const RewardOutcome o = m_engine->beginEdit(filter());
    // Unless the engine really entered edit mode, the table and the buttons stay as they were.
    if (o.kind != RewardOutcome::Done) {
        showOutcome(o);
        return;
    }
    m_filter.reset();
    showEditRows();
    DBGridEh1->show();
    // The table shares its place with the statistic grids, so it has to be raised above them.
    DBGridEh1->raise();
    setEditButtons();
    DBGridEh1->setFocus();
    // Column 3 is the first figure, after doctor, badge number and department.
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentCell(0, 3);
}

// The counterpart of setMonthButtons: while editing, saving and adding are open, and editing
// again, deleting the month and clearing the filter are locked.
void TFrmMZSF_CYJJHS::setEditButtons()
{
    btnXG->setEnabled(false);
    N_XZ->setEnabled(true);
    N_SCBYSJ->setEnabled(false);
    N_SC->setEnabled(true);
    N_SX->setEnabled(false);
    btnBC->setEnabled(true);
    btnSH->setEnabled(true);
}

// Builds the whole edit table from the engine's rows: columns and titles first, then each row
// through fillEditRow. It has to run again whenever rows are added or removed, because table row r
// stands for engine row r.
void TFrmMZSF_CYJJHS::showEditRows()
{
    const std::vector<RewardEditColumn> cols = rewardEditColumns();
    m_filling = true;
    DBGridEh1->clear();
    DBGridEh1->setColumnCount(int(cols.size()));
    m_editFields.clear();
    for (int i = 0; i < int(cols.size()); ++i) {
        // Runs parallel to the columns, so that the itemChanged handler can turn a column number
        // into its field.
        m_editFields << cols[size_t(i)].field;
        auto* title = new QTableWidgetItem(cols[size_t(i)].title);
        title->setData(Qt::UserRole, cols[size_t(i)].field);
        DBGridEh1->setHorizontalHeaderItem(i, title);
        DBGridEh1->setColumnHidden(i, cols[size_t(i)].hidden);
    }
    DBGridEh1->setRowCount(int(m_engine->rows().size()));
    // fillEditRow sets and clears the flag itself, so it is released before the loop.
    m_filling = false;
    for (int r = 0; r < int(m_engine->rows().size()); ++r)
        fillEditRow(r);
}

// Writes one engine row into the table. It serves the first filling and also the refresh after a
// change, so other figures of the row that the engine may have altered appear too.
void TFrmMZSF_CYJJHS::fillEditRow(int row)
{
    const std::vector<RewardEditColumn> cols = rewardEditColumns();
    const RewardEditRow& e = m_engine->rows()[size_t(row)];
    m_filling = true;
    for (int c = 0; c < int(cols.size()); ++c) {
        const auto it = e.values.find(cols[size_t(c)].field);
        QString text;
        // The first three columns are texts. The rest are shown as money with two decimals, so
        // 12.5 reads 12.50; a field missing from the row leaves an empty cell.
        if (it != e.values.end())
            text = c < 3 ? it->second.toString().trimmed() : it->second.toMoney().toString(2);
        auto* item = new QTableWidgetItem(text);
        // The doctor and department of a row already in the table stay as they are.
        const bool readOnly = cols[size_t(c)].readOnly || (c < 3 && !DoctorRewards::keyEditable(e)) || c == 0 || c == 2;
        // Doctor and department cells are never typed into directly; eventFilter opens a search
        // box over them instead.
        if (readOnly)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // The table owns its items and deletes the one replaced here, so a pointer to an item must
        // not be kept across this call.
        DBGridEh1->setItem(row, c, item);
    }
    m_filling = false;
}

// Lays the search box over a cell of the current row and starts it with the typed character. The
// box is finished by takeLookup, on Enter or Escape.
void TFrmMZSF_CYJJHS::openLookup(widgets::TInputEditBDE* edit, int column, const QString& seed)
{
    const int row = DBGridEh1->currentRow();
    if (row < 0)
        return;
    QRect cell = DBGridEh1->visualRect(DBGridEh1->model()->index(row, column));
    cell.setWidth(cell.width() + 3);
    // visualRect counts from the viewport, but the box is a child of the table, so the viewport's
    // position is added.
    edit->setGeometry(cell.translated(DBGridEh1->viewport()->pos()));
    // The setting is held within 0 to 3 before the cast, so a stray number cannot become an
    // unknown enum value.
    edit->InputFieldIndex = widgets::TSRMValue(qBound(0, common::gLookupFieldIndex, 3));
    // A record count of 0 or less falls back to 30.
    edit->QueryOption.RecordNumber = session::chargeParameters.operatorLookup.lookupRecordCount > 0 ? session::chargeParameters.operatorLookup.lookupRecordCount : 30;
    edit->PPFX = common::gLookupMatchModeIndex == 0 ? widgets::TPPFXValue::pvXHPP : widgets::TPPFXValue::pvQHPP;
    // A choice left from an earlier search would otherwise be taken over by takeLookup.
    edit->ResultValues.clear();
    edit->setText(seed);
    edit->show();
    edit->raise();
    edit->setFocus();
}

// Takes over the chosen record if there is one, then closes the box in any case. Fewer than five
// result values or an empty text means nothing was chosen, and the row stays unchanged.
void TFrmMZSF_CYJJHS::takeLookup(widgets::TInputEditBDE* edit)
{
    const int row = DBGridEh1->currentRow();
    const bool doctor = edit == IedtYS;
    if (row >= 0 && edit->ResultValues.size() >= 5 && !edit->text().trimmed().isEmpty()) {
        // Index 4 is the record's id, the fifth field in both search lists; the other values serve
        // the search and its display.
        const qint64 id = edit->ResultValues.value(4).trimmed().toLongLong();
        if (doctor)
            m_engine->setDoctor(row, id);
        else
            m_engine->setDepartment(row, id);
        fillEditRow(row);
    }
    edit->hide();
    edit->ResultValues.clear();
    DBGridEh1->setFocus();
    // After the doctor the cursor goes on to the department, after the department to the first
    // figure.
    if (row >= 0)
        DBGridEh1->setCurrentCell(row, doctor ? 2 : 3);
}

// Moves to the next column that is neither read-only nor hidden: from the doctor it skips the
// badge number and lands on the department. At the end of a row it goes to the first figure of the
// next row, and on the last row it stays.
void TFrmMZSF_CYJJHS::moveNext()
{
    const int row = DBGridEh1->currentRow(), column = DBGridEh1->currentColumn();
    const std::vector<RewardEditColumn> cols = rewardEditColumns();
    for (int c = column + 1; c < int(cols.size()); ++c)
        if (!cols[size_t(c)].readOnly && !cols[size_t(c)].hidden) {
            DBGridEh1->setCurrentCell(row, c);
            return;
        }
    if (row + 1 < DBGridEh1->rowCount())
        DBGridEh1->setCurrentCell(row + 1, 3);
}

bool TFrmMZSF_CYJJHS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress && m_engine->editing()) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int row = DBGridEh1->currentRow(), column = DBGridEh1->currentColumn();
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            moveNext();
            return true;
        }
        const QString t = k->text();
        // A letter, a digit or a space opens the search box. Keys with Ctrl or Alt are left out,
        // so that shortcuts such as Ctrl+A still work.
        const bool opener = !t.isEmpty() && (t.at(0).isLetterOrNumber() || t == u" ") && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (opener && row >= 0 && (column == 0 || column == 2)) {
            // For a row whose key is fixed the box does not open, but the key is still swallowed
            // so the table does not act on it.
            if (DoctorRewards::keyEditable(m_engine->rows()[size_t(row)]))
                openLookup(column == 0 ? IedtYS : IedtKS, column, t.trimmed());
            return true;
        }
    }
    if ((watched == IedtYS || watched == IedtKS) && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto* e = static_cast<widgets::TInputEditBDE*>(watched);
        // The results are cleared first, which makes takeLookup close the box without changing the
        // row.
        e->ResultValues.clear();
        takeLookup(e);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmMZSF_CYJJHS::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->popup(event->globalPos());
}

void TFrmMZSF_CYJJHS::BtnBCClick()
{
    if (!m_engine->editing())
        return;
    const RewardOutcome o = m_engine->save(filter());
    showOutcome(o);
    // A finished save that asks for a rerun goes back to the statistic, which also closes the edit
    // table. In other cases, if the engine is still editing, the table is filled again from its
    // rows so both show the same state.
    if (o.kind == RewardOutcome::Done && o.rerun) {
        m_filter.reset();
        BtnTJClick();
    } else if (m_engine->editing()) {
        showEditRows();
    }
}

void TFrmMZSF_CYJJHS::BtnSHClick()
{
    if (m_model->rowCount() == 0)
        return;
    const RewardOutcome o = m_engine->audit(filter());
    showOutcome(o);
    // The statistic is repeated whenever the outcome asks for it, whatever its kind.
    if (o.rerun)
        BtnTJClick();
}

void TFrmMZSF_CYJJHS::BtnDYClick()
{
    const RewardFilter f = filter();
    QTableView* grid = shownGrid();
    // The grid follows the radio buttons, as does the title through f.days; the subtitle names the
    // month of the chosen day, and the footer takes the server's date.
    printing::PrintGridSheet(printing::sourceOf(*grid), DoctorRewards::printTitle(session::gHospitalShortName, f.days),
                             DoctorRewards::printSubtitle(f.month()), DoctorRewards::printFooter(session::gOperatorName, hisDb().serverNow().date()),
                             {}, {}, {}, this);
}

void TFrmMZSF_CYJJHS::BtnXSSZClick()
{
    try {
        printing::TDBgridEhAgent agent(*shownGrid(), this);
        agent.ShowColumnChooser();
    } catch (const std::exception&) {
        // The chooser's errors are not shown.
    }
}

void TFrmMZSF_CYJJHS::N_SXClick()
{
    // There is no filter until the dialog has been opened, and each new statistic drops it.
    if (m_filter)
        m_filter->ClearFilter();
}

void TFrmMZSF_CYJJHS::N_GDLClick()
{
    // The tick alone: the name, badge and department columns stay first whichever way it is set.
}

void TFrmMZSF_CYJJHS::N_SCBYSJClick()
{
    if (m_model->rowCount() == 0)
        return;
    const RewardOutcome o = m_engine->deleteMonth(filter());
    showOutcome(o);
    if (o.kind == RewardOutcome::Done) {
        if (o.rerun)
            BtnTJClick();
        else
            m_model->setRows({});
    }
}

void TFrmMZSF_CYJJHS::N_SCClick()
{
    if (m_model->rowCount() == 0)
        return;
    // The mode is noted before the deletion, since the way the rows are shown again depends on it.
    const bool editing = m_engine->editing();
    const int editRow = DBGridEh1->currentRow();
    const int shownRow = shownGrid()->currentIndex().row();
    // Points into the model's own rows, so it must not be used after BtnTJClick replaces them.
    // While editing, or with no row selected, it is null and the engine gets the edit row's
    // number.
    const db::Row* shown = !editing && shownRow >= 0 && shownRow < m_model->rows().size() ? &m_model->rows()[shownRow] : nullptr;
    const RewardOutcome o = m_engine->deleteDoctor(filter(), shown, editRow);
    showOutcome(o);
    if (o.kind != RewardOutcome::Done)
        return;
    if (editing) {
        showEditRows();
        const int last = DBGridEh1->rowCount() - 1;
        // Stays on the same row number, or on the last row when that one is gone: with 4 rows
        // left, row 2 stays 2 and row 4 becomes 3.
        if (last >= 0)
            DBGridEh1->setCurrentCell(editRow < last + 1 && editRow < DBGridEh1->rowCount() - 0 ? qMin(editRow, last) : last, 3);
    } else {
        BtnTJClick();
        // The record that moved up into the deleted one's place is selected. If the last one was
        // deleted, the first row chosen by BtnTJClick stays selected.
        if (shownRow >= 0 && shownRow < m_model->rowCount())
            shownGrid()->selectRow(shownRow);
    }
}

void TFrmMZSF_CYJJHS::N_XZClick()
{
    if (!m_engine->editing())
        return;
    const RewardOutcome o = m_engine->addRow(filter());
    showOutcome(o);
    if (o.kind != RewardOutcome::Done)
        return;
    showEditRows();
    DBGridEh1->setFocus();
    // The cursor goes to the last row's doctor cell, where typing opens the search box if the
    // row's key may be edited.
    DBGridEh1->setCurrentCell(DBGridEh1->rowCount() - 1, 0);
}

} // namespace his::reports
