#include "FeeAuditWindows.h"

#include "accounts/ui/UnitLookup.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridFooterRow.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "printing/ui/Widgets.h"
#include "reports/engine/FeeAudits.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/InputControls.h"
#include "widgets/ui/TInputEditBDE.h"
#include "printing/ui/TfrmPrintGrid.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::reports {

widgets::TInputEditBDE* placeLookup(ReportWindow& w, QHBoxLayout* row, int at, const char* name, const char* label)
{
    auto* e = new widgets::TInputEditBDE(w.GroupBox1);
    e->setObjectName(S(name));
    e->setDataBaseName(S("His_DB"));
    row->insertWidget(at, e);
    row->insertWidget(at, new QLabel(S(label), w.GroupBox1));
    return e;
}

// ---- Fee changes

FeeChangeWindow::FeeChangeWindow(const ReportDescription& description, bool daily, QWidget* parent)
    : ReportWindow(description, parent), m_daily(daily)
{
    const int at = daily ? queryRow->indexOf(labelOf(S("edBDYY00"))) : queryRow->indexOf(labelOf(S("edBDYY00"))) + 2;
    edCZY000 = placeLookup(*this, queryRow, at, "edCZY000", daily ? "收费员" : "操作员");
    edCZY000->QueryOption = widgets::StaffLookup(S("VW_SF_YGBM00"), !daily);
    if (!daily)
        // Leaving the look-up with a chosen operator shows his name.
        connect(edCZY000, &QLineEdit::returnPressed, this, [this] {
            if (edCZY000->ResultValues.size() >= 2) {
                m_chosenName = edCZY000->ResultValues.at(1).trimmed();
                edCZY000->setText(m_chosenName);
            }
        });
}

void FeeChangeWindow::afterShow()
{
    accounts::applyOperatorLookupSettings(*edCZY000);
    // The audit starts without a reason, the daily report on "费用退款".
    QComboBox* reason = combo(S("edBDYY00"));
    const QSignalBlocker quiet(reason);
    reason->setCurrentIndex(m_daily ? 1 : -1);
    if (!m_daily)
        reason->setEditText(QString());
}

void FeeChangeWindow::addInputs(ReportInputs& in) const
{
    const QString text = edCZY000->text().trimmed();
    if (m_daily)
        in.values.insert(S(OperatorInput), text);
    else if (!text.isEmpty() && !m_chosenName.isEmpty())
        in.values.insert(S(OperatorInput), m_chosenName);
}

void FeeChangeWindow::BtnQueryClick()
{
    QComboBox* reason = combo(S("edBDYY00"));
    if (reason->currentText().trimmed().isEmpty()) {
        ui::message(this, S("提示"), S("请先输入变动原因再进行查询!"), ui::Icon::Information);
        reason->setFocus();
        return;
    }
    // A reason none of the four names no view: nothing is read.
    if (feeChangeView(reason->currentText()).isEmpty()) {
        ui::message(this, S("提示"), S("变动原因只能是费用更正、费用退款、费用减免或费用优惠!"), ui::Icon::Information);
        reason->setFocus();
        return;
    }
    ReportWindow::BtnQueryClick();
    if (resultOpen() && result().empty()) {
        ui::message(this, S("信息提示"), S("没有满足条件的信息,请重新输入查询条件进行统计!"), ui::Icon::Information);
        edFromDate->setFocus();
    }
}

void FeeChangeWindow::fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form)
{
    form.label(S("qrlbHJJE00_L")).setText(QString());
    form.label(S("qrlbHJJE00_V")).setText(QString());
    form.label(S("lblSFY")).setText(session::gOperatorName);
}

// ---- Contracted units

UnitFeeWindow::UnitFeeWindow(const ReportDescription& description, bool detail, QWidget* parent)
    : ReportWindow(description, parent), m_detail(detail)
{
    if (detail) {
        edTYDWMC = accounts::unitLookup(GroupBox1, "edTYDWMC");
        const int at = queryRow->indexOf(edToTime) + 1;
        queryRow->insertWidget(at, edTYDWMC);
        queryRow->insertWidget(at, new QLabel(S("特约单位"), GroupBox1));
    }
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(S("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setVisible(detail);
    static_cast<QVBoxLayout*>(layout())->addWidget(StatusBar1);
    // A click on the box shows or hides the settlement's columns and runs the statistic at once.
    connect(check(S("ckbsfjz")), &QCheckBox::clicked, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
}

void UnitFeeWindow::afterShow()
{
    if (edTYDWMC)
        accounts::applyOperatorLookupSettings(*edTYDWMC);
    // At this hospital the detail opens on yesterday's charges, listed at once.
    if (m_detail && session::gDeptHospitalId.trimmed() == u"940317") {
        const QDate yesterday = edFromDate->date().addDays(-1);
        edFromDate->setDate(yesterday);
        edToDate->setDate(yesterday);
        check(S("ckbsfjz"))->setChecked(false);
        BtnQueryClick();
    }
}

void UnitFeeWindow::addInputs(ReportInputs& in) const
{
    if (edTYDWMC)
        in.values.insert(S(UnitInput), edTYDWMC->text().trimmed());
}

void UnitFeeWindow::afterStatistic()
{
    StatusBar1->showMessage(unitTotalText(result().rows));
    if (DBGridEh1->model()->rowCount() > 0)
        DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(0, 0));
}

void UnitFeeWindow::fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form)
{
    form.label(S("qrlbHJJE00_L")).setText(unitTotalText(result().rows).trimmed());
    form.label(S("qrlbHJJE00_V")).setText(QString());
    form.label(S("lblSFY")).setText(session::gOperatorName);
}

SplitTexts UnitFeeWindow::specialTexts() const
{
    SplitTexts t = ReportWindow::specialTexts();
    if (m_detail)
        t.footer = unitTotalText(result().rows) + S("  ") + t.footer;
    return t;
}

// ---- Charge item audit

TfrmZYSF_YLXM00_JH0000::TfrmZYSF_YLXM00_JH0000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_YLXM00_JH0000"));
    setWindowTitle(S("门诊收费项目稽核"));
    auto* group = new QGroupBox(S("查询(&S)"), this);
    group->setObjectName(S("GroupBox1"));
    auto* row = new QHBoxLayout(group);
    const auto date = [&](const char* name) {
        auto* e = new QDateEdit(group);
        e->setObjectName(S(name));
        e->setDisplayFormat(S("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    const auto time = [&](const char* name) {
        auto* e = new QTimeEdit(group);
        e->setObjectName(S(name));
        e->setDisplayFormat(S("HH:mm:ss"));
        return e;
    };
    edFromDate = date("edFromDate");
    edFromTime = time("edFromTime");
    edToDate = date("edToDate");
    edToTime = time("edToTime");
    edFromTime->setTime(QTime(8, 0));
    edToTime->setTime(QTime(17, 0));
    edZXKSMC = new QComboBox(group);
    edZXKSMC->setObjectName(S("edZXKSMC"));
    edZXKSMC->setEditable(true);
    edZXKSMC->setMaxVisibleItems(15);
    edCZY000 = new widgets::TInputEditBDE(group);
    edCZY000->setObjectName(S("edCZY000"));
    edCZY000->setDataBaseName(S("His_DB"));
    edCZY000->QueryOption = widgets::StaffLookup(S("VW_ZY_SFY000"));
    row->addWidget(new QLabel(S("操作时间"), group));
    for (QWidget* w : std::initializer_list<QWidget*>{edFromDate, edFromTime, new QLabel(S("至"), group), edToDate, edToTime,
                                                      new QLabel(S("科室名称"), group), edZXKSMC, new QLabel(S("操作员"), group), edCZY000})
        row->addWidget(w);
    btnShow = printing::namedButton(group, "btnShow", "显示设置(&O)");
    BtnTSDY = printing::namedButton(group, "BtnTSDY", "特殊打印(&T)");
    BtnPrint = printing::namedButton(group, "BtnPrint", "打印列表(&P)");
    BtnQuery = printing::namedButton(group, "BtnQuery", "统计(&U)");
    BtnExit = printing::namedButton(group, "BtnExit", "退出(&X)");
    for (QPushButton* b : {btnShow, BtnTSDY, BtnPrint, BtnQuery, BtnExit})
        row->addWidget(b);
    row->addStretch();
    setButtons(false);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    const auto grid = [&](const char* name, printing::ResultSetModel*& model) {
        auto* page = new QWidget(PageControl1);
        auto* l = new QVBoxLayout(page);
        auto* g = new QTableView(page);
        g->setObjectName(S(name));
        model = new printing::ResultSetModel(g);
        g->setModel(model);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        auto* footer = new printing::GridFooterRow(*g, page);
        l->addWidget(g, 1);
        l->addWidget(footer);
        return std::pair{page, std::pair{g, footer}};
    };
    auto [summaryPage, summary] = grid("DBGridEh1", m_summary);
    auto [linePage, lines] = grid("DBGridEh2", m_lines);
    DBGridEh1 = summary.first;
    DBGridEh1Footer = summary.second;
    DBGridEh2 = lines.first;
    DBGridEh2Footer = lines.second;
    PageControl1->addTab(summaryPage, S("按汇总显示 "));
    PageControl1->addTab(linePage, S("按明细显示 "));
    m_agent1 = new printing::TDBgridEhAgent(*DBGridEh1, this);
    m_agent2 = new printing::TDBgridEhAgent(*DBGridEh2, this);
    DbGridEhFilter1 = new printing::TDbGridEhFilter(*DBGridEh2);

    auto* top = new QVBoxLayout(this);
    top->addWidget(group);
    top->addWidget(PageControl1, 1);
    const auto guarded = [this](void (TfrmZYSF_YLXM00_JH0000::*h)()) {
        return [this, h] { ui::guard(this, [this, h] { (this->*h)(); }); };
    };
    connect(BtnQuery, &QPushButton::clicked, this, guarded(&TfrmZYSF_YLXM00_JH0000::BtnQueryClick));
    connect(BtnPrint, &QPushButton::clicked, this, guarded(&TfrmZYSF_YLXM00_JH0000::BtnPrintClick));
    connect(BtnTSDY, &QPushButton::clicked, this, guarded(&TfrmZYSF_YLXM00_JH0000::BtnTSDYClick));
    connect(btnShow, &QPushButton::clicked, this, guarded(&TfrmZYSF_YLXM00_JH0000::btnShowClick));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    setAttribute(Qt::WA_DeleteOnClose);
    widgets::enterMovesOn(this);
}

void TfrmZYSF_YLXM00_JH0000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] { FormShow(); });
}

void TfrmZYSF_YLXM00_JH0000::FormShow()
{
    const QDate today = hisDb().serverNow().date();
    edFromDate->setDate(today);
    edToDate->setDate(today);
    if (const QTime t = QTime::fromString(session::chargeParameters.lists.statStartTime.trimmed(), S("HH:mm:ss")); t.isValid())
        edFromTime->setTime(t);
    if (const QTime t = QTime::fromString(session::chargeParameters.lists.statEndTime.trimmed(), S("HH:mm:ss")); t.isValid())
        edToTime->setTime(t);
    edZXKSMC->addItem(S("所有科室"));
    for (const db::Row& r : hisDb().query(S("select BMMC00 from VW_SF_KSSRMC ORDER BY BMBH00")))
        edZXKSMC->addItem(r.str(u"BMMC00").trimmed());
    edZXKSMC->setEditText(S("所有科室"));
    accounts::applyOperatorLookupSettings(*edCZY000);
}

void TfrmZYSF_YLXM00_JH0000::setButtons(bool on)
{
    for (QPushButton* b : {btnShow, BtnTSDY, BtnPrint})
        b->setEnabled(on);
}

void TfrmZYSF_YLXM00_JH0000::BtnQueryClick()
{
    if (edZXKSMC->currentText().trimmed().isEmpty())
        edZXKSMC->setEditText(S("所有科室"));
    DbGridEhFilter1->ClearFilter();
    ChargeItemCriteria c;
    c.fromDate = edFromDate->date().toString(S("yyyyMMdd"));
    c.toDate = edToDate->date().toString(S("yyyyMMdd"));
    c.fromTime = edFromTime->time().toString(S("HH:mm:ss"));
    c.toTime = edToTime->time().toString(S("HH:mm:ss"));
    c.operatorName = edCZY000->text().trimmed();
    c.department = edZXKSMC->currentText().trimmed();
    db::ResultSet summary = chargeItemSummary(hisDb(), c);
    m_run = {edFromDate->date(), edToDate->date(), edFromTime->time(), edToTime->time(), c.department};
    if (summary.empty()) {
        m_summary->setRows(db::ResultSet());
        m_lines->setRows(db::ResultSet());
        DBGridEh1Footer->clearFooters();
        DBGridEh2Footer->clearFooters();
        ui::message(this, S("系统提示"), S("系统查找不到满足条件的信息!"), ui::Icon::Information);
        edFromDate->setFocus();
        setButtons(false);
        return;
    }
    setButtons(true);
    DBGridEh1Footer->setFooters(printing::totalFooters(summary, S("XMBH00"), S("合计:"), S("XMMC00"), {"SL0000", "HJJE00"}));
    m_summary->setRows(std::move(summary), {S("项目编码"), S("项目名称"), S("次数"), S("合计金额"), S("标志")});
    db::ResultSet lines = chargeItemLines(hisDb(), c);
    DBGridEh2Footer->setFooters(printing::totalFooters(lines, S("BMMC00"), S("合计:"), S("BRBLH0"), {"HJJE00"}));
    m_lines->setRows(std::move(lines), {S("病区名称"), S("住院号"), S("姓名"), S("床号"), S("项目名称"), S("单价"), S("数量"), S("合计金额"),
                                        S("操作员"), S("操作日期"), S("操作时间"), S("减免金额"), S("减免审核人"), S("减免原因"), S("标志")});
    // The line's item, mark and bill stay out of sight.
    for (int col = 15; col < m_lines->columnCount(); ++col)
        DBGridEh2->setColumnHidden(col, true);
}

printing::GridSource TfrmZYSF_YLXM00_JH0000::printSource() const
{
    return PageControl1->currentIndex() == 0 ? DBGridEh1Footer->source() : DBGridEh2Footer->source();
}

QString TfrmZYSF_YLXM00_JH0000::printTitle(bool special) const
{
    const QString kind = PageControl1->currentIndex() == 0 ? S("门诊收费项目汇总表") : S("门诊收费项目明细表");
    return session::gHospitalShortName + (special ? QString() : m_run.department) + kind;
}

QString TfrmZYSF_YLXM00_JH0000::printPeriod() const
{
    // The criteria of the last run, not what the pickers show now.
    ReportInputs in;
    in.fromDate = m_run.fromDate;
    in.toDate = m_run.toDate;
    in.fromTime = m_run.fromTime;
    in.toTime = m_run.toTime;
    return periodLine(in);
}

void TfrmZYSF_YLXM00_JH0000::BtnPrintClick()
{
    try {
        printing::TfrmMZSF_PreviewSFRBB form;
        form.applyUserPageSetup();
        form.label(S("lblYY")).setText(printPeriod());
        printing::PrintDBGridEh(printSource()(), form, printTitle(false));
        const printing::GridFooterRow* footer = PageControl1->currentIndex() == 0 ? DBGridEh1Footer : DBGridEh2Footer;
        form.label(S("qrlbHJJE00_L")).setText(S("合计金额:"));
        form.label(S("qrlbHJJE00_V")).setText(footer->footerText(S("HJJE00")));
        form.countPages();
        form.preview(this);
    } catch (const std::exception&) {
        ui::message(this, S("警告"), S("系统出现故障!请稍后重试!"), ui::Icon::Critical);
    }
}

void TfrmZYSF_YLXM00_JH0000::BtnTSDYClick()
{
    printing::PrintGridSheet(printSource(), printTitle(true), printPeriod(),
                             signatureFooter(session::gOperatorName, hisDb().serverNow().date()), {}, {}, {}, this);
}

void TfrmZYSF_YLXM00_JH0000::btnShowClick()
{
    (PageControl1->currentIndex() == 0 ? m_agent1 : m_agent2)->ShowColumnChooser();
}

} // namespace his::reports
