/*
 * Implements three read-only windows over fee and settlement data, all filling their grids through
 * showDetailColumns. The first lists fee lines handed to it and can filter and print them. The
 * second loads a settlement, and its current row drives the item and receipt grids below. From an
 * item there, the third window opens with a day list whose current row selects the fee lines,
 * counted and summed underneath. Filter conditions and ids must be set on that third window before
 * its show methods run, because they query at once. The windows delete themselves when closed.
 */
#include "SettlementDetailWindows.h"
#include "printing/ui/Widgets.h"

#include "common/engine/DateConversions.h"
#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/LoginValues.h"
#include "widgets/ui/WindowHost.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace his::accounts {

namespace {

// Builds a read-only grid that selects one whole row at a time. The model is set here because
// setModel installs a new selection model: the constructors connect to selectionModel() right
// afterwards, and a later setModel would leave those connections on the old one.
QTableView* detailGrid(QWidget* parent, const char* name, QAbstractItemModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(S(name));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

QLineEdit* detailEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    e->setReadOnly(true);
    return e;
}

// Pairs a result field with its column heading. The order of a list of these is the order of the
// columns on screen.
struct DetailColumn {
    const char* field;
    const char* title;
};

// The rows with only the given columns, titled.
void showDetailColumns(printing::ResultSetModel& model, const db::ResultSet& rows, std::initializer_list<DetailColumn> columns)
{
    // Both lists grow in step, so the same index names a field and its title.
    QStringList fields, titles;
    for (const DetailColumn& c : columns) {
        fields << S(c.field);
        titles << S(c.title);
    }
    db::ResultSet shown(fields);
    for (const db::Row& r : rows) {
        std::vector<db::Value> values;
        // A field the query did not return becomes an empty value instead of being looked up, so
        // the row keeps one cell per column and later cells stay under their own titles.
        for (const QString& f : fields)
            values.push_back(r.has(f) ? r.value(f) : db::Value());
        shown.append(std::move(values));
    }
    model.setRows(std::move(shown), titles);
}

} // namespace

// ---- fee lines ----

TfrmMZSF_FYMX00_SHOW00::TfrmMZSF_FYMX00_SHOW00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_FYMX00_SHOW00"));
    setWindowTitle(S("费用明细信息显示"));
    // The window is destroyed once it closes, so it must be created with new, and a pointer kept
    // to it dangles after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 500);
    m_model = new printing::ResultSetModel(this);
    DBGridEh2 = detailGrid(this, "DBGridEh2", m_model);
    m_filter = new printing::TDbGridEhFilter(*DBGridEh2);
    btnPrint = printing::namedButton(this, "btnPrint", "打印(&P)");
    // Stays off until showLines receives rows, so nothing can be printed before there are lines
    // and a period text.
    btnPrint->setEnabled(false);
    btnRefresh = printing::namedButton(this, "btnRefresh", "刷新");
    btnExit = printing::namedButton(this, "btnExit", "退出(&X)");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnPrint, btnRefresh, btnExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh2);
    layout->addLayout(buttons);
    connect(btnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnPrintClick(); }); });
    // Refreshing only lifts the filter and shows the lines already loaded; it does not query
    // again.
    connect(btnRefresh, &QPushButton::clicked, this, [this] { m_filter->ClearFilter(); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGridEh2, &QTableView::doubleClicked, this, [this] { m_filter->ShowFilterDialog(); });
}

void TfrmMZSF_FYMX00_SHOW00::showLines(const db::ResultSet& lines, const QString& periodText)
{
    showDetailColumns(*m_model, lines,
                      {{"DJH000", "单据号"}, {"XMMC00", "项目名称"}, {"XMDW00", "单位"}, {"XMSL00", "数量"}, {"XMDJ00", "单价"},
                       {"HJJE00", "金额"}, {"CZRQ00", "操作日期"}, {"CZSJ00", "操作时间"}, {"KDKSMC", "开单科室"},
                       {"KSYSXM", "开单医生"}, {"ZXKSMC", "执行科室"}, {"ZXYSXM", "执行医生"}});
    // Depends on the lines passed in, not on what a filter leaves visible.
    btnPrint->setEnabled(!lines.empty());
    DBGridEh2->resizeColumnsToContents();
    // Kept because printing happens later and needs the period for its heading.
    PeriodText = periodText;
}

void TfrmMZSF_FYMX00_SHOW00::btnPrintClick()
{
    // Prints from the grid itself rather than from a new query. The date of issue comes from the
    // database server, so a wrong clock on the workstation does not reach the report.
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh2), S("费 用 明 细 报 表"), S("统计时间:") + PeriodText,
                             S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") +
                                 hisDb().serverNow().date().toString(S("yyyy-MM-dd")));
}

void TfrmMZSF_FYMX00_SHOW00::closeEvent(QCloseEvent* event)
{
    // A filter never outlives its window.
    m_filter->ClearFilter();
    QWidget::closeEvent(event);
}

// ---- settlement ----

TfrmZYSF_SHOW00_JZXX00::TfrmZYSF_SHOW00_JZXX00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_SHOW00_JZXX00"));
    setWindowTitle(S("病人结账信息显示"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 600);
    edBRXM00 = detailEdit(this, "edBRXM00");
    edBRXB00 = detailEdit(this, "edBRXB00");
    edBRCSRQ = detailEdit(this, "edBRCSRQ");
    edMRN000 = detailEdit(this, "edMRN000");
    btnExit = printing::namedButton(this, "btnExit", "退出(&X)");
    m_settlement = new printing::ResultSetModel(this);
    m_items = new printing::ResultSetModel(this);
    m_receipt = new printing::ResultSetModel(this);
    DBGrid6 = detailGrid(this, "DBGrid6", m_settlement);
    DBGrid7 = detailGrid(this, "DBGrid7", m_items);
    DBGrid8 = detailGrid(this, "DBGrid8", m_receipt);
    // With this policy Qt builds the context menu from the grid's own actions, so adding the
    // action below is enough to make it appear.
    DBGrid7->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* itemDetail = new QAction(S("显示该发票项目明细..."), DBGrid7);
    itemDetail->setObjectName(S("N_FPXMMX"));
    DBGrid7->addAction(itemDetail);
    auto* header = new QGridLayout;
    const std::pair<const char*, QLineEdit*> edits[] = {{"姓名", edBRXM00}, {"性别", edBRXB00}, {"出生日期", edBRCSRQ}, {"病历号", edMRN000}};
    int col = 0;
    // Each pass uses two grid columns, one for the caption and one for the edit. The four pairs
    // fill columns 0 to 7, which leaves `col` at 8 for the exit button.
    for (const auto& [caption, e] : edits) {
        header->addWidget(new QLabel(S(caption), this), 0, col++);
        header->addWidget(e, 0, col++);
    }
    header->addWidget(btnExit, 0, col);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(DBGrid6);
    layout->addWidget(DBGrid7);
    layout->addWidget(new QLabel(S("票据使用情况:"), this));
    layout->addWidget(DBGrid8);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(itemDetail, &QAction::triggered, this, [this] { ui::guard(this, [this] { ShowItemDetail(); }); });
    connect(DBGrid7, &QTableView::doubleClicked, this, [this] { ui::guard(this, [this] { ShowItemDetail(); }); });
    // Moving to another settlement row reloads both lower grids. This works only because
    // detailGrid has already set the model.
    connect(DBGrid6->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ui::guard(this, [this] { settlementRowChanged(); }); });
}

void TfrmZYSF_SHOW00_JZXX00::LoadSettlement(qint64 settlementNo)
{
    // Remembered, like the patient and visit ids below, because ShowItemDetail needs them later
    // when the user opens an item.
    SettlementNo = settlementNo;
    SettlementViews views(hisDb());
    const SettlementViews::Settlement s = views.LoadSettlement(settlementNo);
    showDetailColumns(*m_settlement, s.settlement,
                      {{"BRZJE0", "总金额"}, {"HJJE00", "合计应收"}, {"JMJE00", "减免金额"}, {"ZFJE00", "自付金额"},
                       {"GRZHZF", "个人账户支付"}, {"TCJJZF", "统筹基金支付"}, {"ZWXM00", "操作员"}, {"PJXH00", "票据序号"},
                       {"JZRQ00", "结账日期"}, {"JZSJ00", "结账时间"}, {"PJH000", "票据ID"}, {"JZDH00", "结算单号"}});
    // Columns 10 and 11, counted from 0, are PJH000 and JZDH00. They are hidden but must stay in
    // the list, since settlementRowChanged reads both from the model. Adding or moving a column
    // above means adjusting these numbers.
    DBGrid6->setColumnHidden(10, true);
    DBGrid6->setColumnHidden(11, true);
    PatientId = s.patientId;
    m_visitId = s.visitId;
    edBRXM00->setText(s.name);
    edBRXB00->setText(s.sex);
    // An empty birth date is shown as empty and never reaches the conversion.
    edBRCSRQ->setText(s.birthYmd.isEmpty() ? QString() : common::YmdToChineseDate(s.birthYmd));
    edMRN000->setText(s.recordNo);
    if (!s.settlement.empty())
        DBGrid6->selectRow(0);
    // Selecting row 0 can already trigger this through the signal. The direct call also covers a
    // settlement without rows, where nothing is selected and the lower grids still have to be
    // emptied of the previous data.
    settlementRowChanged();
}

void TfrmZYSF_SHOW00_JZXX00::settlementRowChanged()
{
    SettlementViews views(hisDb());
    // Without a current row the first one is used. If the settlement grid is empty, row 0 is not
    // below size 0, so `any` is false, no query runs and both lower grids receive an empty result.
    const int row = DBGrid6->currentIndex().isValid() ? DBGrid6->currentIndex().row() : 0;
    const bool any = row < m_settlement->rows().size();
    const qint64 settlement = any ? m_settlement->rows()[row].integer(u"JZDH00") : 0;
    const qint64 usage = any ? m_settlement->rows()[row].integer(u"PJH000") : 0;
    showDetailColumns(*m_items, any ? views.invoiceItems(settlement) : db::ResultSet(),
                      {{"XMBH00", "项目编码"}, {"XMMC00", "项目名称"}, {"XMJE00", "收费标准"}, {"JMJE00", "减免金额"},
                       {"JMYY00", "减免原因"}, {"JMSHR0", "减免审核人"}});
    showDetailColumns(*m_receipt, any ? views.receipt(usage) : db::ResultSet(),
                      {{"PJH000", "票据ID"}, {"PJXH00", "票据序号"}, {"XM0000", "姓名"}, {"XB0000", "性别"}, {"PLMC00", "票据名称"},
                       {"XJJE00", "现金金额"}, {"ZZJE00", "转账金额"}, {"CZYXM0", "操作员"}, {"SFDY00", "是否打印"}, {"PJZT00", "状态"}});
    // Preselects the first item so that the context menu action has a row to work on before the
    // user clicks one.
    if (m_items->rowCount() > 0)
        DBGrid7->selectRow(0);
}

void TfrmZYSF_SHOW00_JZXX00::ShowItemDetail()
{
    // Unlike settlementRowChanged, a missing current row does not fall back to the first: -1 ends
    // the method, as does a row beyond the loaded items.
    const int row = DBGrid7->currentIndex().isValid() ? DBGrid7->currentIndex().row() : -1;
    if (row < 0 || row >= m_items->rows().size())
        return;
    // The parent is the main window, not this one, so closing the settlement window does not
    // destroy an open detail window with it.
    auto* detail = new TfrmZYSF_ZYBRFY_TJMX00(widgets::mainWindowWidget());
    const SettlementViews::Visit v = SettlementViews(hisDb()).visit(m_visitId, PatientId);
    detail->edZYH000->setText(v.regNo);
    detail->edXM0000->setText(v.name);
    // In the detail window this edit stands beside the 性别 caption, so it takes the sex.
    detail->edCWH000->setText(v.sex);
    const QString item = m_items->rows()[row].str(u"XMMC00").trimmed();
    detail->edHZFY00->setText(item);
    // Has to be set before ShowSettlementLines, which reads the condition for its first query.
    detail->ExtraCondition.invoiceItem = item;
    // On false the detail window has already closed itself and is due for deletion, so it must not
    // be touched or shown from here on.
    if (!detail->ShowSettlementLines(SettlementNo))
        return;
    widgets::showChildWindow(detail);
}

// ---- fee detail ----

TfrmZYSF_ZYBRFY_TJMX00::TfrmZYSF_ZYBRFY_TJMX00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_ZYBRFY_TJMX00"));
    setWindowTitle(S("病人汇总费用详细信息"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 520);
    Label1 = new QLabel(S("挂号号"), this);
    Label1->setObjectName(S("Label1"));
    edZYH000 = detailEdit(this, "edZYH000");
    edXM0000 = detailEdit(this, "edXM0000");
    edCWH000 = detailEdit(this, "edCWH000");
    edHZFY00 = detailEdit(this, "edHZFY00");
    btnExit = printing::namedButton(this, "btnExit", "退出(&X)");
    m_days = new printing::ResultSetModel(this);
    m_lines = new printing::ResultSetModel(this);
    DBGrid1 = detailGrid(this, "DBGrid1", m_days);
    DBGridEh1 = detailGrid(this, "DBGridEh1", m_lines);
    lblCount = new QLabel(this);
    lblCount->setObjectName(S("lblCount"));
    lblSum = new QLabel(this);
    lblSum->setObjectName(S("lblSum"));
    auto* header = new QHBoxLayout;
    header->addWidget(Label1);
    header->addWidget(edZYH000);
    header->addWidget(new QLabel(S("姓名"), this));
    header->addWidget(edXM0000);
    header->addWidget(new QLabel(S("性别"), this));
    header->addWidget(edCWH000);
    header->addWidget(new QLabel(S("汇总费用"), this));
    header->addWidget(edHZFY00);
    header->addWidget(btnExit);
    auto* split = new QSplitter(this);
    split->addWidget(DBGrid1);
    split->addWidget(DBGridEh1);
    auto* footer = new QHBoxLayout;
    footer->addWidget(lblCount);
    footer->addWidget(lblSum);
    footer->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(split);
    layout->addLayout(footer);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    // Each change of the current day fetches that day's lines from the database; they are not
    // loaded in advance.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ui::guard(this, [this] { dayChanged(); }); });
}

// Loads the day totals of a settlement under ExtraCondition and shows the first day's lines.
// Returns true if there is at least one day; otherwise it tells the user, closes the window and
// returns false.
bool TfrmZYSF_ZYBRFY_TJMX00::ShowSettlementLines(qint64 settlementNo)
{
    // Must be stored before a day is selected, because dayChanged, which the selection can
    // trigger, queries by this number.
    SettlementNo = settlementNo;
    const db::ResultSet days = SettlementViews(hisDb()).dayTotals(settlementNo, ExtraCondition);
    showDetailColumns(*m_days, days, {{"CZRQ00", "操作日期"}, {"AMOUNT", "合计金额"}});
    if (days.empty()) {
        ui::message(this, S("系统"), S("系统查找不到该费用所属的明细费用信息!"), Icon::Question);
        // With WA_DeleteOnClose this schedules deletion for a later turn of the event loop, so
        // returning normally from the method is still valid.
        close();
        return false;
    }
    DBGrid1->selectRow(0);
    dayChanged();
    return true;
}

void TfrmZYSF_ZYBRFY_TJMX00::dayChanged()
{
    // Falls back to the first day when none is current. With no days loaded, the check below
    // returns and leaves the line grid as it was.
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    if (row >= m_days->rows().size())
        return;
    // The day is taken from the loaded model row and trimmed, then passed as the key that limits
    // the settlement's lines to that date.
    showLines(SettlementViews(hisDb()).settlementLines(SettlementNo, ExtraCondition, m_days->rows()[row].str(u"CZRQ00").trimmed()));
}

// The other way to fill this window: by patient instead of by settlement. PatientId and
// ExtraCondition have to be set by the caller first.
void TfrmZYSF_ZYBRFY_TJMX00::ShowDetail(const QString& itemColumnCode)
{
    ItemColumnCode = itemColumnCode;
    // The lines arrive here in one query with no day totals, so the day grid would only stand
    // empty.
    DBGrid1->hide();
    const db::ResultSet lines = SettlementViews(hisDb()).patientLines(PatientId, ExtraCondition);
    showLines(lines);
    // The heading comes from the first line alone and stands for all of them. Without lines it is
    // cleared.
    edHZFY00->setText(lines.empty() ? QString() : lines.first().str(u"FPXM00").trimmed());
}

void TfrmZYSF_ZYBRFY_TJMX00::showLines(const db::ResultSet& lines)
{
    showDetailColumns(*m_lines, lines,
                      {{"DJH000", "单据号"}, {"XMMC00", "项目名称"}, {"XMGG00", "规格"}, {"XMSL00", "数量"}, {"XMDJ00", "单价"},
                       {"HJJE00", "金额"}, {"ZFJE00", "现金支付"}, {"JZJE00", "记账金额"}, {"GFJE00", "其它支付"},
                       {"CZRQ00", "操作日期"}, {"CZSJ00", "操作时间"}});
    Money sum;
    // Adds up HJJE00 only; the payment columns are shown but not summed. Lines of 30.00 and 12.50
    // give a count of 2 and a sum of 42.50. The count is of lines, so one line with a quantity of
    // 3 counts once.
    for (const db::Row& r : lines)
        sum += r.money(u"HJJE00");
    lblCount->setText(S("次数:") + QString::number(lines.size()));
    lblSum->setText(S("合计:") + sum.toString(2));
}

} // namespace his::accounts
