/*
 * Two query windows over change logs: one lists changes of patients' fee class in a date range,
 * the other searches the operation log by time, table, type and content. Both take their starting
 * dates from the database server, run the query on demand, put the rows into a grid model and
 * print from that grid, so the printouts draw on what the last query loaded. The first keeps its
 * print and setup buttons disabled until a query finds rows, while the second checks for rows when
 * printing is asked for.
 */
#include "ChangeLogWindows.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/LoginValues.h"
#include "settings/engine/ChangeLogs.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace his::settings {

namespace {

QPushButton* logButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QDateEdit* logDate(QWidget* parent, const char* name, const QDate& date)
{
    auto* d = new QDateEdit(date, parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// The date printed as the time of making the sheet comes from the workstation's clock, unlike the
// starting dates of the queries.
QString logToday()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

TfrmMZSF_BRFBXG_CX::TfrmMZSF_BRFBXG_CX(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMZSF_BRFBXG_CX"));
    setWindowTitle(QStringLiteral("门诊病人费别修改查询"));
    auto* layout = new QVBoxLayout(this);
    auto* criteria = new QGroupBox(QStringLiteral("查询条件(&S)"), this);
    auto* row = new QHBoxLayout(criteria);
    // Both ends of the range start at the server's current day, so an untouched window asks for
    // today's changes.
    const QDate today = hisDb().serverNow().date();
    edFromDate = logDate(criteria, "edFromDate", today);
    edToDate = logDate(criteria, "edToDate", today);
    row->addWidget(new QLabel(QStringLiteral("操作日期"), criteria));
    row->addWidget(edFromDate);
    row->addWidget(new QLabel(QStringLiteral("至"), criteria));
    row->addWidget(edToDate);
    auto* query = logButton(criteria, "BtnQuery", "查询(&U)");
    auto* exit = logButton(criteria, "BtnExit", "退出(&X)");
    row->addWidget(query);
    row->addWidget(exit);
    row->addStretch();
    layout->addWidget(criteria);
    auto* result = new QHBoxLayout;
    result->addWidget(new QLabel(QStringLiteral("统计信息列表:"), this));
    BtnPrint = logButton(this, "BtnPrint", "打印列表(&P)");
    BtnSetup = logButton(this, "BtnSetup", "显示设置(&O)");
    BtnSpecial = logButton(this, "BtnSpecial", "特殊打印(&T)");
    for (QPushButton* b : {BtnPrint, BtnSetup, BtnSpecial}) {
        // There is nothing to print or arrange yet; BtnQueryClick() enables these according to
        // each result.
        b->setEnabled(false);
        result->addWidget(b);
    }
    result->addStretch();
    layout->addLayout(result);
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_model);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(DBGridEh1, 1);
    // Created after the model is set, since the filter works on the finished grid.
    m_filter = std::make_unique<printing::TDbGridEhFilter>(*DBGridEh1);
    connect(query, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this] { m_filter->ShowFilterDialog(); });
    connect(BtnSetup, &QPushButton::clicked, this, [this] {
        // Each click builds a new agent and drops the previous one. It is a member and not a local
        // variable, so it lives on after the click handler returns.
        m_agent = std::make_unique<printing::TDBgridEhAgent>(*DBGridEh1);
        m_agent->AgentCreate();
        m_agent->ShowColumnChooser();
    });
    connect(BtnPrint, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            // The common list parameters are the starting point. The title is then set to this
            // report's own, the total line is emptied and the queried period becomes the subtitle.
            printing::TPrintParam p = printing::OperatorListParam(QString());
            p.Title = QStringLiteral("门诊病人费别修改查询报表");
            p.TotalCaption.clear();
            p.TotalText.clear();
            p.SubTitle = QStringLiteral("统计时间:") + period();
            p.Grid = printing::sourceOf(*DBGridEh1, printing::GridKind::Extended);
            printing::PrintGridReport(p, this);
        });
    });
    connect(BtnSpecial, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            // The texts after the grid are the heading with the hospital's short name, the period
            // and a footer with a line for the checker's signature, the operator's name and the
            // date.
            printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended),
                                     session::gHospitalShortName + QStringLiteral("门诊病人费别修改查询报表"),
                                     QStringLiteral("统计时间:") + period(),
                                     QStringLiteral("审核人:_________    制表人: ") + session::gOperatorName +
                                         QStringLiteral("   制表时间:") + logToday(),
                                     {}, {}, {}, this);
        });
    });
}

// The filter is cleared here because the member goes before QWidget deletes the grid as its child.
TfrmMZSF_BRFBXG_CX::~TfrmMZSF_BRFBXG_CX()
{
    if (m_filter)
        m_filter->ClearFilter();
}

// The period as both printouts show it, first day and last day in the same form as the date edits.
QString TfrmMZSF_BRFBXG_CX::period() const
{
    return edFromDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
           edToDate->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void TfrmMZSF_BRFBXG_CX::BtnQueryClick()
{
    // Cleared before the new rows are loaded, so a filter chosen for the earlier result does not
    // hide any of them.
    m_filter->ClearFilter();
    const db::ResultSet rows = FeeClassChanges(hisDb(), edFromDate->date(), edToDate->date());
    // The grid shows these columns in this order, and the seven captions below are matched to them
    // by position.
    const QStringList columns{QStringLiteral("BRBLH0"), QStringLiteral("BRXM00"), QStringLiteral("BRXB00"), QStringLiteral("CZYXM0"),
                              QStringLiteral("CZRQ00"), QStringLiteral("NEWXX0"), QStringLiteral("OLDXX0")};
    db::ResultSet shown(columns);
    for (const db::Row& r : rows) {
        std::vector<db::Value> values;
        for (const QString& c : columns)
            values.push_back(r.value(c));
        shown.append(std::move(values));
    }
    // This has to be read before the rows are moved into the model, because afterwards shown no
    // longer holds them reliably.
    const bool any = !shown.empty();
    m_model->setRows(std::move(shown), {QStringLiteral("病历号"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("操作员"),
                                        QStringLiteral("操作日期"), QStringLiteral("新费别"), QStringLiteral("旧费别")});
    // The buttons are set in both cases, so an empty result also disables what an earlier query
    // had enabled.
    for (QPushButton* b : {BtnPrint, BtnSetup, BtnSpecial})
        b->setEnabled(any);
    if (!any) {
        ui::message(this, QStringLiteral("信息提示"), QStringLiteral("查找不到满足条件的信息,请重新输入查询条件!"), Icon::Question);
        // The operator is sent back to the first date to change the criteria. The return matters
        // because the lines below select row 0, which an empty grid does not have.
        edFromDate->setFocus();
        return;
    }
    DBGridEh1->setFocus();
    DBGridEh1->setCurrentIndex(m_model->index(0, 0));
}

TFrmMzSf_BrXxCzRz::TFrmMzSf_BrXxCzRz(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmMzSf_BrXxCzRz"));
    setWindowTitle(QStringLiteral("操作日志查询"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    auto* print = bar->addAction(QStringLiteral("打印"));
    print->setObjectName(QStringLiteral("actPrint"));
    print->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    print->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    auto* query = bar->addAction(QStringLiteral("查询"));
    query->setObjectName(QStringLiteral("actQuery"));
    query->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    query->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    auto* close = bar->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("actClose"));
    close->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    layout->addWidget(bar);
    auto* panel = new QHBoxLayout;
    const QDate today = hisDb().serverNow().date();
    // The search starts with yesterday from midnight and ends today at 23:59:59, so an untouched
    // window covers two whole days by the server's calendar.
    dtpXmTjRq1 = logDate(this, "dtpXmTjRq1", today.addDays(-1));
    dtpXmTjRq1->setToolTip(QStringLiteral("决定统计的起始时间"));
    // This edit shows only hours, minutes and seconds but holds a full date and time. It must
    // start with the same date as the date edit beside it, because the dates are brought together
    // only when that edit changes.
    dtpRq1 = new QDateTimeEdit(QDateTime(today.addDays(-1), QTime(0, 0, 0)), this);
    dtpRq1->setObjectName(QStringLiteral("dtpRq1"));
    dtpRq1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dtpXmTjRq2 = logDate(this, "dtpXmTjRq2", today);
    dtpXmTjRq2->setToolTip(QStringLiteral("决定统计的结束时间"));
    dtpRq2 = new QDateTimeEdit(QDateTime(today, QTime(23, 59, 59)), this);
    dtpRq2->setObjectName(QStringLiteral("dtpRq2"));
    dtpRq2->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // Each date goes into the date part of its time picker.
    connect(dtpXmTjRq1, &QDateEdit::dateChanged, this, [this](const QDate& d) { dtpRq1->setDate(d); });
    connect(dtpXmTjRq2, &QDateEdit::dateChanged, this, [this](const QDate& d) { dtpRq2->setDate(d); });
    cbbTable = new QComboBox(this);
    cbbTable->setObjectName(QStringLiteral("cbbTable"));
    // The item shows the table's text and carries its code, which is the part QueryClick() sends.
    for (const auto& [text, code] : OperationLogTables())
        cbbTable->addItem(text, code);
    cbbCzLx = new QComboBox(this);
    cbbCzLx->setObjectName(QStringLiteral("cbbCzLx"));
    // The order of this list counts, as QueryClick() works out the type from the position.
    cbbCzLx->addItems(OperationTypes());
    edtCzNr = new QLineEdit(this);
    edtCzNr->setObjectName(QStringLiteral("edtCzNr"));
    panel->addWidget(new QLabel(QStringLiteral("操作时间:"), this));
    panel->addWidget(dtpXmTjRq1);
    panel->addWidget(dtpRq1);
    panel->addWidget(new QLabel(QStringLiteral("到"), this));
    panel->addWidget(dtpXmTjRq2);
    panel->addWidget(dtpRq2);
    panel->addWidget(new QLabel(QStringLiteral("表："), this));
    panel->addWidget(cbbTable);
    panel->addWidget(new QLabel(QStringLiteral("操作类型："), this));
    panel->addWidget(cbbCzLx);
    panel->addWidget(new QLabel(QStringLiteral("操作内容:"), this));
    panel->addWidget(edtCzNr);
    layout->addLayout(panel);
    m_model = new printing::ResultSetModel(this);
    DBGridEhBrCzRz = new QTableView(this);
    DBGridEhBrCzRz->setObjectName(QStringLiteral("DBGridEhBrCzRz"));
    DBGridEhBrCzRz->setModel(m_model);
    DBGridEhBrCzRz->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(DBGridEhBrCzRz, 1);
    connect(query, &QAction::triggered, this, [this] { ui::guard(this, [this] { QueryClick(); }); });
    connect(print, &QAction::triggered, this, [this] { ui::guard(this, [this] { PrintClick(); }); });
    connect(close, &QAction::triggered, this, &QWidget::close);
}

// Collects the criteria and replaces the grid's rows with the result. An empty result simply
// leaves the grid empty, without a message.
void TFrmMzSf_BrXxCzRz::QueryClick()
{
    // A click on a tool button does not take the focus from an edit. Moving it to the grid first
    // makes the date and time edits finish interpreting typed text before their values are read
    // below.
    DBGridEhBrCzRz->setFocus();
    OperationLogQuery q;
    q.tableCode = cbbTable->currentData().toString();
    // The type is the list position less one: the first entry gives -1, the second 0 and the third
    // 1.
    q.type = cbbCzLx->currentIndex() - 1;
    q.content = edtCzNr->text().trimmed();
    // The time pickers alone are read, since they already carry the chosen dates. Changing the
    // date edit to another day while the picker shows 08:30:00 yields that day at 08:30:00.
    q.first = dtpRq1->dateTime();
    q.second = dtpRq2->dateTime();
    m_model->setRows(OperationLog(hisDb(), q));
}

void TFrmMzSf_BrXxCzRz::PrintClick()
{
    // Without rows the print action does nothing, and no message is shown.
    if (m_model->rowCount() == 0)
        return;
    // The empty text is the place where the fee class window passes its period, so this sheet has
    // a heading and a footer but no line for the queried time.
    printing::PrintGridSheet(printing::sourceOf(*DBGridEhBrCzRz, printing::GridKind::Extended),
                             session::gHospitalShortName + QStringLiteral("操作日志查询"), QString(),
                             QStringLiteral("制表人: ") + session::gOperatorName + QStringLiteral("   制表时间:") + logToday(),
                             {}, {}, {}, this);
}

} // namespace his::settings
