/*
 * Shows a daily work report per department for a period, with a totals row and a summary line, and
 * prints it either as a grid sheet or through an .fr3 template. DayWorkColumns fixes the fields,
 * their order and their titles for both the empty and the filled grid. A query fills the model,
 * then the footer, then the summary label; changing a date clears all three. Both prints work from
 * what was last loaded and share their period and operator lines, while the column layout is
 * loaded on first show and saved after the column chooser.
 */
#include "TFrm_GKSGZRBB.h"

#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/report/Template.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFooterRow.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/ReportDesigner.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "reports/engine/DayWorkSheet.h"
#include "session/LoginValues.h"
#include "slips/ui/ReportLayout.h"
#include "platform/report/Preview.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

// Q_INIT_RESOURCE declares an external function and so cannot be used inside a namespace; this
// wrapper has to stay at global scope.
static void initReportTemplates() { Q_INIT_RESOURCE(report_templates); }

namespace his::reports {

namespace {

// Part of the key under which the grid layout is both saved and loaded; changing it would leave
// the stored layouts unfound.
const char* const DayWorkSystem = "岚舟门诊收费管理台";

// The grid's columns in their design order: field and title ("|" parts a title's levels).
const std::pair<const char*, const char*> DayWorkColumns[] = {
    {"ZYBRS0", "病        房|病人数"}, {"BMMC00", "科  别"},           {"NICU00", "病        房|NICU"},
    {"ZYYJBL", "病        房|一级病人"}, {"ZYTJBL", "病        房|特级病人"}, {"ZYWZBR", "病        房|危重病人"},
    {"ZYSWRS", "病        房|死  亡"}, {"ZYZDCY", "病        房|自动出院"}, {"BMMC01", "科别"},
    {"MZGHS0", "门        诊|病人数"}, {"MZJCLB", "门        诊|辅助科"},  {"JCSL00", "门        诊|人次数"}};

// Built on each call from the current login, so loading and saving address the same operator and
// department.
printing::LayoutOwner dayWorkOwner()
{
    return {session::gOperatorId, session::gDepartmentId};
}

} // namespace

void InstallDayWorkTemplate(const QString& folder)
{
    initReportTemplates();
    const QString target = QDir(folder).filePath(TFrm_GKSGZRBB::TemplateFileName());
    // A template already in the folder is kept, including any changes made to it. A file copied
    // out of Qt resources is read-only, so the owner is given write permission to let it be edited
    // later.
    if (!QFileInfo::exists(target) && QFile::copy(S(":/reports/templates/day_work.fr3"), target))
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

QString TFrm_GKSGZRBB::templatePath()
{
    // Printing and the designer both open this path, so InstallDayWorkTemplate has to be given the
    // workstation folder for its copy to be found.
    return QDir(workstation::folder()).filePath(TemplateFileName());
}

TFrm_GKSGZRBB::TFrm_GKSGZRBB(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("Frm_GKSGZRBB"));
    setWindowTitle(S("各科室工作日报表"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = new QHBoxLayout;
    BtnQuery = printing::namedButton(this, "BtnQuery", "统计(&T)");
    BtnOption = printing::namedButton(this, "BtnOption", "选项(&E)");
    BtnPrint = printing::namedButton(this, "BtnPrint", "打印(&P)");
    BtnFr3 = printing::namedButton(this, "BtnFr3", "Fr3打印");
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    for (QPushButton* b : {BtnQuery, BtnOption, BtnPrint, BtnFr3, BtnExit})
        bar->addWidget(b);
    bar->addWidget(new QLabel(S("日期:"), this));
    dtmpckr_RQ = new QDateEdit(this);
    dtmpckr_RQ->setObjectName(S("dtmpckr_RQ"));
    dtmpckr_JSRQ = new QDateEdit(this);
    dtmpckr_JSRQ->setObjectName(S("dtmpckr_JSRQ"));
    for (QDateEdit* d : {dtmpckr_RQ, dtmpckr_JSRQ}) {
        d->setDisplayFormat(S("yyyy年M月d日"));
        d->setCalendarPopup(true);
    }
    bar->addWidget(dtmpckr_RQ);
    bar->addWidget(new QLabel(S("--"), this));
    bar->addWidget(dtmpckr_JSRQ);
    bar->addStretch();
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = printing::rowList(this, "DBGridEh1", m_model);
    DBgridEhAgent1 = new printing::TDBgridEhAgent(*DBGridEh1, this);
    LblRYRS = new QLabel(this);
    LblRYRS->setObjectName(S("LblRYRS"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    DBGridEh1Footer = new printing::GridFooterRow(*DBGridEh1, this);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(DBGridEh1Footer);
    layout->addWidget(LblRYRS);
    // Has to follow the creation of the model, the footer row and the label, since it writes to
    // all three. It also gives the grid its columns before FormShow loads a layout onto them.
    closeData();

    const auto guarded = [this](void (TFrm_GKSGZRBB::*handler)()) {
        return [this, handler] { ui::guard(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(BtnQuery, &QPushButton::clicked, this, guarded(&TFrm_GKSGZRBB::BtnQueryClick));
    connect(BtnOption, &QPushButton::clicked, this, guarded(&TFrm_GKSGZRBB::BtnOptionClick));
    connect(BtnPrint, &QPushButton::clicked, this, guarded(&TFrm_GKSGZRBB::BtnPrintClick));
    connect(BtnFr3, &QPushButton::clicked, this, guarded(&TFrm_GKSGZRBB::BtnFr3Click));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    auto* design = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12), this);
    // The shortcut works while the focus is in this window or one of its children, so other
    // windows can use the same keys.
    design->setContext(Qt::WidgetWithChildrenShortcut);
    connect(design, &QShortcut::activated, this, guarded(&TFrm_GKSGZRBB::DesignTemplate));
    const auto changed = [this] {
        // The dates set by FormShow are ignored because the grid is still empty then. Later
        // changes clear it, so that old rows do not stand under a new period.
        if (m_shown)
            closeData();
    };
    connect(dtmpckr_RQ, &QDateEdit::dateChanged, this, changed);
    connect(dtmpckr_JSRQ, &QDateEdit::dateChanged, this, changed);
}

void TFrm_GKSGZRBB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown)
        ui::guard(this, [this] { FormShow(); });
}

void TFrm_GKSGZRBB::FormShow()
{
    // The layout is applied once, before m_shown is set; if a step here throws, the next show runs
    // them all again.
    printing::LoadGridLayout(hisDb(), S(DayWorkSystem), *this, dayWorkOwner());
    // Both dates start on the day before the server's date: on the 10th the period is the 9th to
    // the 9th.
    const QDate yesterday = hisDb().serverNow().date().addDays(-1);
    dtmpckr_RQ->setDate(yesterday);
    dtmpckr_JSRQ->setDate(yesterday);
    m_shown = true;
}

void TFrm_GKSGZRBB::closeData()
{
    QStringList titles;
    QStringList fields;
    for (const auto& [field, title] : DayWorkColumns) {
        fields << S(field);
        titles << S(title);
    }
    // A result set with fields but no rows keeps the column headings visible while the grid is
    // empty.
    m_model->setRows(db::ResultSet(fields), titles);
    DBGridEh1Footer->clearFooters();
    LblRYRS->clear();
}

void TFrm_GKSGZRBB::BtnQueryClick()
{
    const QDate from = dtmpckr_RQ->date(), to = dtmpckr_JSRQ->date();
    // A reversed period is ignored without a message and leaves the window as it is; equal dates
    // pass and count a single day.
    if (to < from)
        return;
    const StatisticResult r = runDayWork(hisDb(), from, to);
    // On failure the function returns before touching the model, so the grid stays as it was.
    if (!r.ok) {
        ui::ShowMessageForm(S("各科室工作日报表!"), r.message, r.detail);
        return;
    }
    // The grid shows the design's columns in its order; XMHJ00 and GHKS88 are read, not shown.
    QStringList fields, titles;
    for (const auto& [field, title] : DayWorkColumns) {
        fields << S(field);
        titles << S(title);
    }
    db::ResultSet rows(fields);
    for (const db::Row& row : r.rows) {
        std::vector<db::Value> values;
        // Values are appended by position, so they have to be collected in the order of fields:
        // twelve columns give twelve values per row, whatever order the query returned them in.
        for (const QString& f : fields)
            values.push_back(row.value(f));
        rows.append(std::move(values));
    }
    m_model->setRows(rows, titles);
    QHash<QString, printing::GridFooter> footers;
    // The sums are taken from the reduced rows and keyed by field name, which is how the footer
    // row matches a total to its column.
    const QHash<QString, Money> sums = dayWorkColumnSums(rows);
    for (auto it = sums.begin(); it != sums.end(); ++it)
        footers.insert(it.key(), printing::footerSum(it.value()));
    DBGridEh1Footer->setFooters(footers);
    const DayWorkSummary s = dayWorkSummary(hisDb(), from, to);
    // The summary is fetched after the grid and footer are filled, so a failure here leaves the
    // rows and totals on screen.
    if (!s.ok) {
        ui::ShowMessageForm(QString(), S("统计综合信息数据出错") + s.error);
        return;
    }
    LblRYRS->setText(s.text);
}

void TFrm_GKSGZRBB::BtnOptionClick()
{
    try {
        DBgridEhAgent1->AgentCreate();
        DBgridEhAgent1->ShowColumnChooser();
    } catch (const std::exception&) {
        // The chooser's errors are ignored.
    }
    // Runs even when the chooser threw. The window's object name is part of the key, so renaming
    // the window would detach it from its saved layouts.
    printing::SaveGridLayout(hisDb(), *DBGridEh1, S(DayWorkSystem), objectName(), S("0"), dayWorkOwner());
}

QString TFrm_GKSGZRBB::periodText() const
{
    return dayWorkPeriodText(dtmpckr_RQ->date(), dtmpckr_JSRQ->date());
}

QString TFrm_GKSGZRBB::printLine() const
{
    return S("统计:") + session::gOperatorName + S(" 制表时间:") + hisDb().serverNow().date().toString(S("yyyy-MM-dd"));
}

void TFrm_GKSGZRBB::BtnPrintClick()
{
    printing::PrintGridSheet(DBGridEh1Footer->source(), session::gHospitalShortName + S("各科工作日报表"),
                             periodText(), printLine(), {}, {}, {}, this);
}

report::Document TFrm_GKSGZRBB::fr3Document() const
{
    // The template is loaded afresh for each print and changed only in memory, so the file keeps
    // its placeholders.
    report::Template t = report::Template::load(templatePath());
    report::TemplateObject* period = t.find(S("Memo_TJRQ"));
    report::TemplateObject* printed = t.find(S("Memo_PrintDate"));
    // Both memos are required: a template that lacks either one stops the print here instead of
    // failing on a null pointer below.
    if (!period || !printed)
        throw std::runtime_error("各科工作日报表.fr3 has no Memo_TJRQ or Memo_PrintDate");
    period->text = periodText();
    printed->text = printLine();
    // The file names its fields after the data set: [frxDBDataset1."BMMC00"].
    static const QRegularExpression dataSetField(S("\\[frxDBDataset1\\.\"([A-Za-z0-9_]+)\"\\]"));
    // Only the captured field name is kept: [frxDBDataset1."ZYBRS0"] becomes [ZYBRS0], which
    // matches a field of the model's rows.
    for (report::TemplateObject& o : t.objects())
        o.text.replace(dataSetField, S("[\\1]"));
    // Uses the rows held by the grid's model, without querying again, so the report covers what
    // the last query loaded.
    return slips::buildReportDocument(t, S("各科工作日报表"), m_model->rows(), {});
}

void TFrm_GKSGZRBB::BtnFr3Click()
{
    // Checked first so that a missing template gives a clear message; other loading errors leave
    // fr3Document as exceptions and go to the guard.
    if (!QFileInfo::exists(templatePath())) {
        ui::message(this, QString(), S("各科工作日报表 打印模板不存在，请和管理员联系！"), ui::Icon::Information);
        return;
    }
    report::showPreview(fr3Document(), {}, this);
}

void TFrm_GKSGZRBB::DesignTemplate()
{
    // Reached through Ctrl+F12, as no button leads here. The message appears whenever the designer
    // reports that it did not open.
    if (!printing::OpenReportDesigner(templatePath(), this))
        ui::message(this, S("提示"),
                    S("系统找不到程序目录 ") + workstation::folder() + S(" 下的 各科工作日报表.fr3 文件，请确认是否存在该文件！"),
                    ui::Icon::Information);
}

} // namespace his::reports
