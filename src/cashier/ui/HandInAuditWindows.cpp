/*
 * Builds the audit windows for hand-ins, income and cashier journals. One class has a fixed
 * report; the other two take a constructor flag that picks one of two reports, and their later
 * methods branch on the stored flag. The constructor makes and connects the widgets, the first
 * show presets the period, and a query then fills the grid's model, shows the sum and enables
 * printing when there are rows. The print methods take the grid as it stands, so they rely on a
 * query having gone before.
 */
#include "HandInAuditWindows.h"

#include "ReportWidgets.h"

#include "cashier/engine/HandInAudits.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/LoginValues.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"
#include "slips/ui/HandInReports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace his::cashier {

using namespace reportui;

// ---- The hand-in audit.

TfrmMZSF_MZSFY0_TJ0000::TfrmMZSF_MZSFY0_TJ0000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_MZSFY0_TJ0000"));
    setWindowTitle(S("门诊收费员缴款稽核"));
    resize(980, 600);
    period.create(this);
    edSFY000 = new widgets::TInputEditBDE(this);
    edSFY000->setObjectName(S("edSFY000"));
    edSFY000->setDataBaseName(S("His_DB"));
    edSFY000->QueryOption = widgets::StaffLookup(S("VW_SF_SFY000"));
    BtnQuery = reportButton(this, "BtnQuery", "统计(&U)");
    chkDetail = new QCheckBox(S("显示缴款明细信息(&I)"), this);
    chkDetail->setObjectName(S("chkDetail"));
    BtnSheet = reportButton(this, "BtnSheet", "显示缴款单详细信息(&R)");
    BtnPrint = reportButton(this, "BtnPrint", "打印列表(&P)");
    BtnExit = reportButton(this, "BtnExit", "退出(&X)");
    // m_rows holds the result of the query, m_sheet the hand-in sheet belonging to the current row
    // of the first grid.
    m_rows = new printing::ResultSetModel(this);
    m_sheet = new printing::ResultSetModel(this);
    DBGridEh1 = reportGrid(this, "DBGridEh1", m_rows);
    pnlDetail = new QWidget(this);
    pnlDetail->setObjectName(S("pnlDetail"));
    DBGridEh2 = reportGrid(pnlDetail, "DBGridEh2", m_sheet);
    (new QVBoxLayout(pnlDetail))->addWidget(DBGridEh2);
    // Hidden at first to match chkDetail, which starts unticked. DBGridEh2 is a child of the panel
    // and disappears with it; loadSheet goes on filling it while hidden, so ticking the box needs
    // no new query.
    pnlDetail->setVisible(false);
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(S("lblTotal"));
    m_filter = new printing::TDbGridEhFilter(*DBGridEh1);

    auto* top = new QHBoxLayout;
    period.addTo(*top, this, "操作时间");
    top->addWidget(new QLabel(S("收费员"), this));
    top->addWidget(edSFY000);
    top->addWidget(BtnQuery);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(S("统计结果列表:"), this));
    bar->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{chkDetail, BtnSheet, BtnPrint, BtnExit})
        bar->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 2);
    layout->addWidget(pnlDetail, 1);
    layout->addWidget(lblTotal);

    // The slot keeps its own copy of f because the connection outlives the constructor. It takes
    // no arguments, so Qt drops those of clicked and currentRowChanged and the same wrapper fits
    // both signals.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnSheet, &QPushButton::clicked, this, guarded([this] {
                // Without a current row the click does nothing. The grid's row number indexes the
                // result set directly, so grid row n has to stay row n of m_rows.
                const QModelIndex i = DBGridEh1->currentIndex();
                if (i.isValid() && i.row() < m_rows->rows().size())
                    slips::PreviewCashierDailyReport(m_rows->rows()[i.row()].str(u"JKBID0").trimmed(), S("查询浏览"));
            }));
    connect(chkDetail, &QCheckBox::toggled, pnlDetail, &QWidget::setVisible);
    // Connect after the grid has its model: setModel gives a Qt view a new selection model, and a
    // connection to the earlier one would no longer report row changes.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guarded([this] { loadSheet(); }));
    connect(BtnExit, &QPushButton::clicked, this, [this] {
        m_filter->ClearFilter();
        close();
    });
    // There are no rows yet; BtnQueryClick sets both buttons by its result.
    BtnSheet->setEnabled(false);
    BtnPrint->setEnabled(false);
}

void TfrmMZSF_MZSFY0_TJ0000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window gets a show event again when it is hidden and reopened. The flag keeps the period
    // and cashier the operator has entered since. It is set before the presets run, so a failure
    // among them is not retried at the next show.
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        period.preset();
        copyLookupSettings(*edSFY000);
        edSFY000->setText(session::gOperatorName);
    });
}

void TfrmMZSF_MZSFY0_TJ0000::BtnQueryClick()
{
    // The old sum goes before the query runs, so a failing or empty query leaves the bare caption.
    // The filter is cleared so that conditions set on the previous rows do not carry over to the
    // new ones.
    lblTotal->setText(S("合计: "));
    m_filter->ClearFilter();
    const AuditList a = handInAudit(hisDb(), reportPeriod(period), edSFY000->text());
    showColumns(*m_rows, a.rows,
                {{"JKBID0", "缴款单号"}, {"BRBLH0", "病历号"}, {"BRXM00", "病人姓名"}, {"BRXB00", "性别"}, {"JFRQ00", "操作日期"},
                 {"JFSJ00", "操作时间"}, {"JFJE00", "收费金额"}, {"ZFFSMC", "支付方式"}, {"CZYXM0", "收费员"}, {"PJXH00", "票据序号"},
                 {"PLMC00", "票据名称"}});
    const bool any = !a.rows.empty();
    BtnSheet->setEnabled(any);
    BtnPrint->setEnabled(any);
    if (!any) {
        // loadSheet leaves the lower grid alone when there is no current row, so the previous
        // query's sheet has to be emptied here.
        m_sheet->setRows({});
        operatorAsk().message(S("提示"), S("系统查找不到收费员的收费记录！"), Icon::Question);
        period.fromDate->setFocus();
        return;
    }
    lblTotal->setText(a.totals);
    DBGridEh1->resizeColumnsToContents();
    DBGridEh1->setFocus();
    DBGridEh1->selectRow(0);
    // Called directly because selectRow raises no currentRowChanged if row 0 is already current;
    // the lower grid would then keep the sheet of the earlier result.
    loadSheet();
}

void TfrmMZSF_MZSFY0_TJ0000::loadSheet()
{
    const QModelIndex i = DBGridEh1->currentIndex();
    // The index is invalid while the grid is empty or has no current row. The second test guards
    // the access below against an index past the rows now held.
    if (!i.isValid() || i.row() >= m_rows->rows().size())
        return;
    showColumns(*m_sheet, handInSheetRows(hisDb(), m_rows->rows()[i.row()].integer(u"JKBID0")),
                {{"JKDH00", "缴款单号"}, {"SFYXM0", "收费员"}, {"CZYXM0", "操作员"}, {"JKRQ00", "缴款日期"}, {"JKSJ00", "缴款时间"},
                 {"PJMC00", "票据名称"}, {"PJQSH0", "票据起始号"}, {"PJZZH0", "票据终止号"}, {"XJJE00", "现金金额"},
                 {"ZZJE00", "转账金额"}, {"PJZFH0", "票据作废数"}});
}

void TfrmMZSF_MZSFY0_TJ0000::BtnPrintClick()
{
    // Started with an empty title, since the next line sets one that carries the hospital's short
    // name.
    printing::TPrintParam param = printing::OperatorListParam(QString());
    param.Title = session::gHospitalShortName + S("门诊收费员缴款稽核统计表");
    param.SubTitle = S("统计时间:") + period.text();
    param.CheckerCaption = S("操作员:");
    param.CheckerName = edSFY000->text().trimmed();
    param.Grid = printing::sourceOf(*DBGridEh1, printing::GridKind::Extended);
    printing::PrintGridReport(param, this);
}

// ---- Cash-income and department-income audits.

IncomeAuditWindow::IncomeAuditWindow(bool departments, QWidget* parent) : QWidget(parent), m_departments(departments)
{
    // The flag chooses the object name, captions, search edit, default times, query and columns. A
    // change to one report therefore has to be checked in both branches.
    setObjectName(departments ? S("frmMZSF_MZKSSR_TJ0000") : S("frmMZSF_MZYJJ0_JH0000"));
    setWindowTitle(departments ? S("门诊科室收入稽核") : S("门诊现金收入稽核"));
    resize(980, 600);
    period.create(this);
    auto* top = new QHBoxLayout;
    period.addTo(*top, this, departments ? "统计时间" : "交款时间");
    // Just one of the two search edits is created: edZXKSMC for departments, edCZY000 for cash.
    // Code that touches either must test the same flag first, as showEvent and RunQuery do.
    if (departments) {
        edZXKSMC = new QComboBox(this);
        edZXKSMC->setObjectName(S("edZXKSMC"));
        // Editable, so a department can be typed as well as picked; RunQuery passes the text and
        // not the index.
        edZXKSMC->setEditable(true);
        top->addWidget(new QLabel(S("执行科室"), this));
        top->addWidget(edZXKSMC);
    } else {
        edCZY000 = new widgets::TInputEditBDE(this);
        edCZY000->setObjectName(S("edCZY000"));
        edCZY000->setDataBaseName(S("His_DB"));
        edCZY000->QueryOption = widgets::StaffLookup(S("VW_ZY_SFY000"));
        top->addWidget(new QLabel(S("操作员"), this));
        top->addWidget(edCZY000);
    }
    BtnQuery = reportButton(this, "BtnQuery", "统计(&U)");
    BtnPrint = reportButton(this, "BtnPrint", departments ? "打印统计列表(&P)" : "打印(&P)");
    BtnExit = reportButton(this, "BtnExit", "退出(&X)");
    top->addWidget(BtnQuery);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(S("统计结果列表:"), this));
    bar->addStretch();
    bar->addWidget(BtnPrint);
    bar->addWidget(BtnExit);
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = reportGrid(this, "DBGridEh1", m_model);
    lblFooter = new QLabel(this);
    lblFooter->setObjectName(S("lblFooter"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(lblFooter);
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { RunQuery(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    BtnPrint->setEnabled(false);
}

void IncomeAuditWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        period.preset();
        // The blockers last to the end of the lambda and keep the two setTime calls from emitting
        // change signals. The times are set after preset so that these values stand: 08:00 to
        // 17:30 for departments, 07:00 to 18:30 for cash.
        const QSignalBlocker b1(period.fromTime), b2(period.toTime);
        period.fromTime->setTime(m_departments ? QTime(8, 0) : QTime(7, 0));
        period.toTime->setTime(m_departments ? QTime(17, 30) : QTime(18, 30));
        if (m_departments) {
            edZXKSMC->clear();
            edZXKSMC->addItems(incomeDepartments(hisDb()));
            // Adding items to an empty combo box makes the first one current. Index -1 takes that
            // back and empties the text, so a query run straight away names no department.
            edZXKSMC->setCurrentIndex(-1);
        } else {
            copyLookupSettings(*edCZY000);
        }
    });
}

void IncomeAuditWindow::RunQuery()
{
    const db::ResultSet rows = m_departments ? departmentIncomeAudit(hisDb(), reportPeriod(period), edZXKSMC->currentText())
                                             : cashIncomeAudit(hisDb(), reportPeriod(period), edCZY000->text());
    // Must name the amount column of the query chosen above, as the footer's sum is built from it.
    const char* amount = m_departments ? "HJJE00" : "JFJE00";
    if (m_departments)
        showColumns(*m_model, rows,
                    {{"DJH000", "单据号"}, {"XMMC00", "收费项目名称"}, {"XMDJ00", "单价"}, {"XMSL00", "数量"}, {"HJJE00", "合计金额"},
                     {"KDKSMC", "开单科室"}, {"KDYSXM", "开单医生"}, {"CZRQ00", "开单日期"}, {"CZSJ00", "开单时间"},
                     {"ZXKSMC", "执行科室"}, {"ZXRQ00", "执行日期"}, {"ZXSJ00", "执行时间"}, {"JMBZ00", "标志"}});
    else
        showColumns(*m_model, rows,
                    {{"PJXH00", "票据序号"}, {"JFRQ00", "交款日期"}, {"JFSJ00", "交款时间"}, {"JFJE00", "交款金额"}, {"CZYXM0", "操作员"},
                     {"ZFFSMC", "支付方式"}, {"ZPH000", "支票号"}, {"ZPDWMC", "支票单位"}, {"ZPZH00", "单位账号"},
                     {"PLMC00", "票据名称"}, {"JZDH00", "结算单号"}});
    // Summed here from the rows and not by the database: amounts of 12.50 and -2.50 give 10.00.
    // The footer is written before the test for an empty result, so a query without rows replaces
    // the old sum too.
    Money total;
    for (const db::Row& r : rows)
        total += r.money(QString::fromLatin1(amount));
    lblFooter->setText(S("合计:") + u' ' + total.toString(2));
    BtnPrint->setEnabled(!rows.empty());
    if (rows.empty()) {
        operatorAsk().message(S("提示"), m_departments ? S("系统查找不到符合条件的信息！") : S("系统查找不到满足条件的记录!"),
                              m_departments ? Icon::Question : Icon::None);
        // The cash audit puts the cursor back on the start date for another try; the department
        // audit leaves the focus where it is.
        if (!m_departments)
            period.fromDate->setFocus();
        return;
    }
    DBGridEh1->resizeColumnsToContents();
    DBGridEh1->setFocus();
}

void IncomeAuditWindow::BtnPrintClick()
{
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended), windowTitle(), QString(),
                             S("制表人:") + session::gOperatorName.trimmed() + S("  制表时间:") + today(), {}, {}, {}, this);
}

// ---- Cash journal and bank-card reconciliation.

CashierJournalWindow::CashierJournalWindow(bool bankCards, QWidget* parent) : QWidget(parent), m_bankCards(bankCards)
{
    // The flag picks the bank-card reconciliation or the cash journal. Both share the tree, the
    // grid and the buttons; the queries, columns and print headings differ.
    setObjectName(bankCards ? S("frmMZSF_SFYYLDZBB") : S("frmMZSF_SFYXJRJZ"));
    setWindowTitle(bankCards ? S("收费员银联对账报表") : S("收费员现金日记账"));
    resize(1000, 600);
    period.create(this);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(S("TreeView1"));
    TreeView1->setHeaderHidden(true);
    BtnRefresh = reportButton(this, "BtnRefresh", "刷新(&R)");
    BtnExit = reportButton(this, "BtnExit", "退出(&X)");
    BtnPrint = reportButton(this, "BtnPrint", "打印列表(&P)");
    BtnSpecial = reportButton(this, "BtnSpecial", "特殊打印(&T)");
    BtnColumns = reportButton(this, "BtnColumns", "显示设置(&O)");
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = reportGrid(this, "DBGridEh1", m_model);
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(S("lblTotal"));
    auto* left = new QWidget(this);
    auto* l = new QVBoxLayout(left);
    l->addWidget(new QLabel(S("收费员列表:"), left));
    l->addWidget(TreeView1);
    auto* right = new QWidget(this);
    auto* r = new QVBoxLayout(right);
    auto* top = new QHBoxLayout;
    period.addTo(*top, right, "操作日期:");
    top->addWidget(BtnRefresh);
    top->addWidget(BtnExit);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {BtnPrint, BtnSpecial, BtnColumns})
        bar->addWidget(b);
    // The tick box and the filter belong to the cash journal. The shared code tests the pointers
    // or m_bankCards before using them, and new code has to do the same.
    if (!bankCards) {
        chkCash = new QCheckBox(S("只显示现金信息"), right);
        chkCash->setObjectName(S("chkCash"));
        // Ticked before toggled is connected further down, so building the window starts no query.
        chkCash->setChecked(true);
        bar->addWidget(chkCash);
        m_filter = new printing::TDbGridEhFilter(*DBGridEh1);
    }
    bar->addStretch();
    r->addLayout(top);
    r->addLayout(bar);
    r->addWidget(DBGridEh1, 1);
    r->addWidget(lblTotal);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 3);
    (new QVBoxLayout(this))->addWidget(splitter);

    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnRefresh, &QPushButton::clicked, this, guarded([this] { BtnRefreshClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnSpecial, &QPushButton::clicked, this, guarded([this] { BtnSpecialClick(); }));
    connect(BtnColumns, &QPushButton::clicked, this, [this] {
        // A failure of the column chooser changes nothing.
        try {
            printing::TDBgridEhAgent agent(*DBGridEh1);
            agent.AgentCreate();
            agent.ShowColumnChooser();
        } catch (const std::exception&) {
        }
    });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, guarded([this] { LoadPayments(); }));
    connect(BtnExit, &QPushButton::clicked, this, [this] {
        if (m_filter)
            m_filter->ClearFilter();
        close();
    });
    if (chkCash)
        connect(chkCash, &QCheckBox::toggled, this, guarded([this] { LoadPayments(); }));
    if (bankCards) {
        // Changing the period of the bank-card list empties it and disables its buttons until
        // payments are loaded again. The print headings read the period from the widgets, so this
        // keeps them in step with the rows shown. The cashier tree stays as it was.
        const auto closeList = [this] {
            m_model->setRows({});
            for (QPushButton* b : {BtnPrint, BtnSpecial, BtnColumns})
                b->setEnabled(false);
        };
        period.onChange(this, closeList);
    }
    for (QPushButton* b : {BtnPrint, BtnSpecial, BtnColumns})
        b->setEnabled(false);
}

void CashierJournalWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] { period.preset(); });
}

void CashierJournalWindow::BtnRefreshClick()
{
    // Clearing the tree and setting its current item would emit currentItemChanged and start
    // LoadPayments while the tree is being rebuilt. With signals blocked, the call at the end
    // loads the payments once.
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
    m_model->setRows({});
    for (QPushButton* b : {BtnPrint, BtnSpecial, BtnColumns})
        b->setEnabled(false);
    // LoadPayments passes the text of the selected node to the journal query, this root's
    // included. Changing the caption therefore changes the cashier argument and not just the
    // display.
    auto* root = new QTreeWidgetItem(TreeView1, QStringList{S("所有收费员")});
    for (const JournalCashier& c : journalCashiers(hisDb(), reportPeriod(period), m_bankCards))
        new QTreeWidgetItem(root, QStringList{c.text});
    root->setExpanded(true);
    TreeView1->setCurrentItem(root);
    TreeView1->setFocus();
    LoadPayments();
}

void CashierJournalWindow::LoadPayments()
{
    if (m_filter)
        m_filter->ClearFilter();
    // Reset before the query, so that a failure cannot leave the previous node's sum for the
    // prints.
    m_total = Money();
    QTreeWidgetItem* node = TreeView1->currentItem();
    // The tree is empty until the first refresh. Toggling chkCash before that ends here, without a
    // query.
    if (!node)
        return;
    // Keeps the keyboard in the tree, so the operator can step from cashier to cashier.
    if (m_bankCards)
        TreeView1->setFocus();
    // chkCash is read in the cash branch alone, because the bank-card window does not create it.
    const Journal j = m_bankCards ? bankCardJournal(hisDb(), reportPeriod(period), node->text(0))
                                  : cashJournal(hisDb(), reportPeriod(period), node->text(0), chkCash->isChecked());
    if (m_bankCards)
        showColumns(*m_model, j.rows,
                    {{"ZPKHYH", "银行卡类别"}, {"ZPZH00", "银行卡号"}, {"XM0000", "病人姓名"}, {"PJXH00", "发票顺序号"},
                     {"JFJE00", "刷卡金额"}, {"JFRQ00", "收费日期"}, {"CZYXM0", "收费员姓名"}});
    else
        showColumns(*m_model, j.rows,
                    {{"DJH000", "流水号"}, {"XM0000", "病人姓名"}, {"PJXH00", "票据序号"}, {"PLMC00", "票据类型"}, {"JFRQ00", "操作日期"},
                     {"JFSJ00", "操作时间"}, {"JFJE00", "收款金额"}, {"ZFFSMC", "支付方式"}, {"CZYXM0", "收费员"},
                     {"WBHLMC", "货币名称"}, {"WBHLJE", "货币金额"}, {"ZPKHYH", "银行名称"}, {"ZPH000", "银行卡号"}});
    m_total = j.total;
    // The count is that of the rows loaded, as a filter was cleared above: three payments read
    // "合计: 3笔  " followed by the sum.
    lblTotal->setText(S("合计: ") + QString::number(j.rows.size()) + S("笔  ") + m_total.plainText());
    DBGridEh1->resizeColumnsToContents();
    for (QPushButton* b : {BtnPrint, BtnSpecial, BtnColumns})
        b->setEnabled(!j.rows.empty());
}

QString CashierJournalWindow::periodLine() const
{
    // The bank-card line names days without times, such as "时间:2024-03-01 至 2024-03-02"; the cash
    // line takes the period's own text.
    const ReportPeriod p = reportPeriod(period);
    if (m_bankCards)
        return S("时间:") + p.fromDate.toString(S("yyyy-MM-dd")) + S(" 至 ") + p.toDate.toString(S("yyyy-MM-dd"));
    return S("日期:") + p.text();
}

QString CashierJournalWindow::subtitle() const
{
    // Serves the special print, whose sheet call gets no separate total, so the sum is joined to
    // the period here. It is the sum of the last LoadPayments.
    const ReportPeriod p = reportPeriod(period);
    if (m_bankCards)
        return S("时间:") + p.fromDate.toString(S("yyyy-MM-dd")) + S(" 至 ") + p.toDate.toString(S("yyyy-MM-dd")) + S(" 合计金额：") +
               m_total.plainText();
    return S("统计时间:") + p.text() + S(" 合计金额：") + m_total.plainText();
}

void CashierJournalWindow::BtnPrintClick()
{
    printing::TPrintParam param = printing::OperatorListParam(windowTitle());
    // The total travels in fields of its own here, which is why the subtitle is periodLine,
    // without the sum.
    param.TotalCaption = S("合计金额:");
    param.TotalText = m_total.plainText();
    param.SubTitle = periodLine();
    param.Grid = printing::sourceOf(*DBGridEh1, printing::GridKind::Extended);
    printing::PrintGridReport(param, this);
}

void CashierJournalWindow::BtnSpecialClick()
{
    // The time printed comes from the database connection, not from the workstation's clock.
    // Bank-card sheets show it to the second, cash sheets show the date alone.
    const QDateTime now = hisDb().serverNow();
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended), session::gHospitalShortName + windowTitle(),
                             subtitle(),
                             S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") +
                                 (m_bankCards ? now.toString(S("yyyy-MM-dd hh:mm:ss")) : now.toString(S("yyyy-MM-dd"))),
                             {}, {}, {}, this);
}

} // namespace his::cashier
