/*
 * Builds the cashier hand-in windows: the query and reprint of sheets, confirmation, daily report,
 * cash advance, summary and accounting statistics. A window reads its pickers and filters, calls
 * an engine function on hisDb(), and passes the rows through showColumns into the model behind its
 * grid. Printing then takes either that grid or a report template filled from the same rows.
 * Titles and period lines are read from the controls at print time, so several windows disable
 * printing or clear the list when a filter changes. Filters are filled on the first show, not in
 * the constructors, so database work there starts once the window appears.
 */
#include "HandInReportWindows.h"
#include "printing/ui/ReportDesigner.h"

#include "ReportWidgets.h"

#include "cashier/engine/HandInReports.h"
#include "common/engine/SharedRoutines.h"
#include "platform/report/Format.h"
#include "common/ui/Session.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "platform/report/ReportError.h"
#include "platform/report/Template.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"
#include "slips/ui/HandInReports.h"
#include "slips/ui/ReportLayout.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QScopeGuard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::cashier {

namespace reportui {

// Disables the button for as long as the handler runs, so that a second click cannot start the
// same query again. The button comes back after ui::guard has returned, whatever the handler
// itself decided. The window is the connection's context object, so the connection ends when the
// window is destroyed.
void connectQuery(QWidget* window, QPushButton* button, std::function<void()> run)
{
    QObject::connect(button, &QPushButton::clicked, window, [window, button, run = std::move(run)] {
        button->setEnabled(false);
        ui::guard(window, run);
        button->setEnabled(true);
    });
}

QPushButton* reportButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(S(caption), parent);
    b->setObjectName(S(name));
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter in a line edit
    // would press one of them. With this off, Enter in the advance dialog's amount field does not
    // confirm or cancel it.
    b->setAutoDefault(false);
    return b;
}

QTableView* reportGrid(QWidget* parent, const char* name, printing::ResultSetModel* model)
{
    auto* g = new QTableView(parent);
    g->setObjectName(S(name));
    // setModel creates the grid's selection model. Windows that connect to selectionModel() must
    // therefore do so after this call, and a later setModel would leave those connections on the
    // old selection model. Queries for this reason replace the rows inside the model, never the
    // model itself.
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// The shown columns of `rows` in the given order and titles; amounts formatted by the model.
void showColumns(printing::ResultSetModel& model, const db::ResultSet& rows, const std::vector<std::pair<const char*, const char*>>& columns)
{
    QStringList fields, titles;
    for (const auto& [field, title] : columns) {
        fields << S(field);
        titles << S(title);
    }
    db::ResultSet shown(fields);
    // A field the query did not return becomes a null value instead of shifting the rest. With
    // columns A, B, C and a row that has just A and C, the shown row is A, null, C. Row order is
    // kept, so grid row n is still row n of the source.
    for (const db::Row& r : rows) {
        std::vector<db::Value> values;
        for (const QString& f : fields)
            values.push_back(r.has(f) ? r.value(f) : db::Value());
        shown.append(std::move(values));
    }
    model.setRows(std::move(shown), titles);
}

void copyLookupSettings(widgets::TInputEditBDE& edit)
{
    // The configured index is clamped to 0..3 before the cast: 7 becomes 3 and -1 becomes 0, so a
    // bad setting still gives a value inside that range.
    edit.InputFieldIndex = widgets::TSRMValue(qBound(0, common::gLookupFieldIndex, 3));
    edit.QueryOption.RecordNumber = session::gLookupRecordCount;
    edit.PPFX = common::gLookupMatchModeIndex == 0 ? widgets::TPPFXValue::pvXHPP : widgets::TPPFXValue::pvQHPP;
}

// Item n of the box and Values[n] belong together, so both lists are cleared and then filled in
// step. The entry for "all" takes position 0 with its own value, and two rows from the query
// therefore give three items and three values. Names are trimmed for display, while codes are
// stored as the query returned them.
void fillNames(ui::TExpandComboBox& box, const QString& all, const QString& allValue, const db::ResultSet& rows,
               const QString& nameField, const QString& codeField)
{
    box.clear();
    box.Values.clear();
    box.addItem(all);
    box.Values << allValue;
    for (const db::Row& r : rows) {
        box.addItem(r.str(nameField).trimmed());
        box.Values << r.str(codeField);
    }
    box.setCurrentIndex(0);
}

void fillBranches(ui::TExpandComboBox& box, const char* all, const char* allValue)
{
    fillNames(box, S(all), S(allValue), hisDb().query(S("SELECT YYJC00, YYID00 FROM XT_YYXX00")), S("YYJC00"), S("YYID00"));
}

// Takes the date from the database server, so a wrong workstation clock does not get onto printed
// sheets.
QString today() { return hisDb().serverNow().date().toString(S("yyyy-MM-dd")); }

} // namespace reportui

using namespace reportui;

namespace {

// Makes one text object for a template, with position and size in the template's millimetres
// relative to its band. The defaults suit a fixed, left-aligned 9 point caption. Callers pass
// false for `fixed` where the text is a value from the data instead of a caption or a [FIELD]
// placeholder.
report::TemplateObject textObject(const char* name, const char* band, double x, double y, double w, double h, const QString& text,
                                  bool fixed = true, double points = 9, bool bold = false,
                                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    report::TemplateObject o;
    o.name = S(name);
    o.band = S(band);
    o.rect = QRectF(x, y, w, h);
    o.text = text;
    o.fixed = fixed;
    o.font.pointSize = points;
    o.font.bold = bold;
    o.align = align;
    return o;
}

// The built-in layout of the hand-in sheet: A4 portrait, 10 mm margins.
report::Template builtInSheetLayout()
{
    report::Template t;
    t.paper.widthMm = 210;
    t.paper.lengthMm = 297;
    t.leftMm = 10;
    t.topMm = 10;
    auto& o = t.objects();
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop, right = Qt::AlignRight | Qt::AlignTop;
    o.push_back(textObject("qrlbRBB_NAME", "title", 0, 0, 190, 7, {}, false, 14, true, centre));
    o.push_back(textObject("Title2", "title", 0, 7, 190, 7, S("收费员缴款日报表"), true, 14, true, centre));
    o.push_back(textObject("Caption1", "title", 0, 16, 20, 5, S("缴款时间:")));
    o.push_back(textObject("qrlbCZRQ00", "title", 20, 16, 110, 5, {}, false));
    o.push_back(textObject("qrlbPJH000", "title", 140, 14, 50, 5, {}, false, 9, false, right));
    o.push_back(textObject("qrlbJKDNO0", "title", 140, 19, 50, 5, {}, false, 9, false, right));
    const char* const heads[] = {"票据类别", "起止号", "小计1", "现金2", "转账3", "银行卡4", "记账5", "其他6",
                                 "张数",     "现金7",  "银行卡8", "现金(9)"};
    // heads, fields, totals and widths are parallel arrays of 12 entries read with the same index.
    // A column added to or removed from one must change in all four, as well as in the loop bound.
    const char* const fields[] = {"PJMC00", "PJQYH0", "PJHJJE", "XJJE00", "ZZJE00", "YHKJE0",
                                  "JZJE00", "GFJE00", "HSZFH0", "HSZFJE", "HSYHK0", "JKJE00"};
    // The sums row's columns; its hsyhk0 shares the lines' HSYHK0 name, so that cell sums the lines.
    const char* const totals[] = {"", "", "HJ", "XJ", "ZZ", "YHK", "JZJE", "GFJE", "HSH", "HSJE", "SUM:HSYHK0", "JKE"};
    // The widths add up to 190, the paper's 210 less 10 on either side. The group headings depend
    // on them: 22 + 30 = 52 is where Group1 starts, six columns of 14 make its 84, then 10 + 14 +
    // 14 = 38 for Group2 from 136, and the last 16 for Group3 from 174. Change a width and the
    // Group rectangles must follow.
    const double widths[] = {22, 30, 14, 14, 14, 14, 14, 14, 10, 14, 14, 16};
    o.push_back(textObject("Group1", "header", 52, 0, 84, 5, S("收 款 金 额"), true, 9, false, centre));
    o.push_back(textObject("Group2", "header", 136, 0, 38, 5, S("退  费"), true, 9, false, centre));
    o.push_back(textObject("Group3", "header", 174, 0, 16, 5, S("应 缴"), true, 9, false, centre));
    double x = 0;
    // One pass places heading, detail cell and sum cell at the same x, which keeps the three bands
    // aligned. The first two columns hold text and align left; the amounts align right. The byte
    // array behind constData() is a temporary that lives until the textObject call has ended, so
    // the pointer must not be kept beyond it.
    for (int i = 0; i < 12; ++i) {
        o.push_back(textObject(QStringLiteral("Head%1").arg(i).toLatin1().constData(), "header", x, 5, widths[i], 5, S(heads[i])));
        o.push_back(textObject(QStringLiteral("Line%1").arg(i).toLatin1().constData(), "detail", x, 0, widths[i], 5,
                               u'[' + S(fields[i]) + u']', true, 9, false, i < 2 ? Qt::AlignLeft | Qt::AlignTop : right));
        o.push_back(textObject(QStringLiteral("Sum%1").arg(i).toLatin1().constData(), "summary", x, 0, widths[i], 5,
                               i == 0 ? S("合           计") : i == 1 ? QString() : u'[' + S(totals[i]) + u']', true, 9, false,
                               i < 2 ? Qt::AlignLeft | Qt::AlignTop : right));
        x += widths[i];
    }
    o.push_back(textObject("Caption2", "summary", 0, 7, 30, 5, S("应缴现金(9):")));
    o.push_back(textObject("qrlbXJJE00", "summary", 30, 7, 160, 10, {}, false));
    o.push_back(textObject("Caption3", "summary", 0, 18, 30, 5, S("应缴银行卡(10):")));
    o.push_back(textObject("qrlbYHKJE00", "summary", 30, 18, 160, 5, {}, false));
    o.push_back(textObject("Caption4", "summary", 0, 24, 30, 5, S("应缴支票(11):")));
    o.push_back(textObject("qrlbZZJE00", "summary", 30, 24, 160, 5, {}, false));
    o.push_back(textObject("Remarks", "summary", 0, 31, 190, 5, S("备注:(1)=(2)+(3)+(4)+(5)+(6);(9)=(2)+(7);(10)=(4)+(8)")));
    o.push_back(textObject("qrlbZFGHD0", "summary", 0, 36, 190, 5, {}, false));
    o.push_back(textObject("qrlbZFFPD0", "summary", 0, 41, 190, 5, {}, false));
    o.push_back(textObject("bz001", "summary", 0, 46, 190, 5, {}, false));
    o.push_back(textObject("qrlabfpqzh", "summary", 0, 51, 190, 5, {}, false));
    o.push_back(textObject("Caption5", "summary", 0, 58, 15, 5, S("收费员:")));
    o.push_back(textObject("qrlbSFY000", "summary", 15, 58, 30, 5, {}, false));
    o.push_back(textObject("Caption6", "summary", 50, 58, 30, 5, S("审核人:")));
    o.push_back(textObject("Caption7", "summary", 85, 58, 15, 5, S("制表人:")));
    o.push_back(textObject("qrlbCZY000", "summary", 100, 58, 25, 5, {}, false));
    o.push_back(textObject("Caption8", "summary", 125, 58, 18, 5, S("制表时间:")));
    o.push_back(textObject("qrlbZBSJ00", "summary", 143, 58, 47, 5, {}, false));
    o.push_back(textObject("PageNo", "footer", 150, 0, 40, 5, S("第[PAGE]页"), true, 9, false, right));
    return t;
}

// Turns the first row into named report parameters, one per column, and ignores further rows. No
// rows give an empty parameter set, and a null value becomes an empty string, so names and values
// stay the same length.
slips::ReportParamRow paramsOf(const db::ResultSet& rows)
{
    slips::ReportParamRow p;
    if (rows.empty())
        return p;
    for (int i = 0; i < rows.columns().size(); ++i) {
        p.columns << rows.columns()[i];
        const db::Value v = rows.first().at(i);
        p.values << (v.isNull() ? QString() : printing::displayText(v));
    }
    return p;
}

} // namespace

// The times travel as "HH:mm:ss" text, for example "23:59:59". showPeriod parses the same pattern,
// so a period can go from pickers to text and back unchanged.
ReportPeriod reportPeriod(const widgets::PeriodPickers& p)
{
    return {p.fromDate->date(), p.toDate->date(), p.fromTime->time().toString(S("HH:mm:ss")), p.toTime->time().toString(S("HH:mm:ss"))};
}

void showPeriod(widgets::PeriodPickers& pickers, const ReportPeriod& p)
{
    // The pattern must match the one in reportPeriod. QTime::fromString gives an invalid time for
    // text in another form, such as "8:00" without seconds.
    pickers.show(p.fromDate, QTime::fromString(p.fromTime, S("HH:mm:ss")), p.toDate, QTime::fromString(p.toTime, S("HH:mm:ss")));
}

// ---- The hand-in sheet query and reprint.

TfrmZYSF_SFY000_Cir000::TfrmZYSF_SFY000_Cir000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_SFY000_Cir000"));
    setWindowTitle(S("收费员缴款情况查询"));
    resize(980, 600);
    auto* group = new QGroupBox(S("查询收费员缴款情况"), this);
    period.create(group);
    edSFY000 = new widgets::TInputEditBDE(group);
    edSFY000->setObjectName(S("edSFY000"));
    edSFY000->setDataBaseName(S("His_DB"));
    // The lookup's record limit, match mode and input field are not set here; copyLookupSettings
    // adds them on the first show, when the session values are read.
    edSFY000->QueryOption = widgets::StaffLookup(S("VW_SF_SFY000"));
    BtnQuery = reportButton(group, "BtnQuery", "查询(&U)");
    BtnExit = reportButton(group, "BtnExit", "退出(&X)");
    auto* filters = new QHBoxLayout(group);
    filters->addWidget(new QLabel(S("收费员"), group));
    filters->addWidget(edSFY000);
    period.addTo(*filters, group, "缴款时间");
    filters->addWidget(BtnQuery);
    filters->addWidget(BtnExit);

    edYJJXH0 = new QLineEdit(this);
    edYJJXH0->setObjectName(S("edYJJXH0"));
    edYYJC00 = new ui::TExpandComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    BtnBDPJ = reportButton(this, "BtnBDPJ", "补打票据(&P)");
    BtnJKDXX = reportButton(this, "BtnJKDXX", "缴款单信息(&R)");
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(S("缴款情况列表:"), this));
    bar->addStretch();
    bar->addWidget(new QLabel(S("缴款单序号"), this));
    bar->addWidget(edYJJXH0);
    bar->addWidget(new QLabel(S("分院简称"), this));
    bar->addWidget(edYYJC00);
    bar->addWidget(BtnBDPJ);
    bar->addWidget(BtnJKDXX);

    m_sheets = new printing::ResultSetModel(this);
    m_payments = new printing::ResultSetModel(this);
    DBGridEh1 = reportGrid(this, "DBGridEh1", m_sheets);
    DBGridEh2 = reportGrid(this, "DBGridEh2", m_payments);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(DBGridEh1);
    splitter->addWidget(DBGridEh2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    // Wraps a handler so that it runs inside ui::guard with this window as parent. The outer
    // lambda takes no arguments, which lets the same wrapper serve clicked, doubleClicked and
    // currentRowChanged: Qt drops the arguments a functor does not accept.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(BtnBDPJ, &QPushButton::clicked, this, guarded([this] { BtnReprintClick(); }));
    connect(BtnJKDXX, &QPushButton::clicked, this, guarded([this] { ShowSheet(); }));
    connect(DBGridEh1, &QTableView::doubleClicked, this, guarded([this] { ShowSheet(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    // Moving to another sheet reloads the lower grid. Clearing the model can also change the
    // current row, which is why loadPayments has to cope with there being none.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guarded([this] { loadPayments(); }));
    // Reprint and sheet view need a chosen sheet, so both stay disabled until BtnQueryClick has
    // found rows.
    BtnBDPJ->setEnabled(false);
    BtnJKDXX->setEnabled(false);
}

// Show events also arrive when a hidden window is shown again. m_shown limits the presets to the
// first one, so the filters an operator has typed survive later shows. The flag is set before the
// work starts, so the presets are not run a second time if one of them fails.
void TfrmZYSF_SFY000_Cir000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        period.preset();
        copyLookupSettings(*edSFY000);
        edSFY000->setText(session::gOperatorName);
        fillBranches(*edYYJC00, "全 部");
        LoadHandInSheetNo();
    });
}

// Offers the paper serial for the next reprint and locks the field when the engine says so. It is
// read on the first show and again after a reprint, as that has used the number on display.
void TfrmZYSF_SFY000_Cir000::LoadHandInSheetNo()
{
    const SerialField f = handInSerial(hisDb(), session::gAutoReceiptNo == u"1", session::gOperatorId);
    edYJJXH0->setText(f.text);
    edYJJXH0->setReadOnly(f.readOnly);
}

void TfrmZYSF_SFY000_Cir000::BtnQueryClick()
{
    SheetQuery q;
    q.period = reportPeriod(period);
    q.cashierName = edSFY000->text();
    q.branch = edYYJC00->currentValue();
    // The full result is kept beside the model because the handlers need fields the grid does not
    // list: PJBH00 for the payments and PJH000 for the reprint.
    m_rows = findSheets(hisDb(), q);
    showColumns(*m_sheets, m_rows,
                {{"PJXH00", "票据序号"}, {"JKDH00", "缴款单号"}, {"JKRQ00", "缴款日期"}, {"JKSJ00", "缴款时间"}, {"SFYXM0", "收费员"},
                 {"CZYXM0", "收款员"}, {"JKJE00", "应缴现金"}, {"XJJE00", "现金金额"}, {"ZZJE00", "转账金额"}, {"PJMC00", "票据名称"},
                 {"PJQSH0", "起始号"}, {"PJZZH0", "终止号"}, {"PJZFH0", "作废数"}});
    BtnBDPJ->setEnabled(!m_rows.empty());
    BtnJKDXX->setEnabled(!m_rows.empty());
    // The payments of an earlier query are cleared here, or the lower grid would go on showing
    // rows of a sheet that is no longer listed.
    if (m_rows.empty()) {
        m_payments->setRows({});
        operatorAsk().message(S("提示"), S("系统查找不到满足条件的收费员缴款的记录！"), Icon::Question);
        return;
    }
    DBGridEh1->selectRow(0);
    DBGridEh1->setFocus();
    loadPayments();
}

// Maps the grid's current row to the same index in m_rows, which holds because showColumns keeps
// the row order; sorting the grid would break it. The pointer goes into m_rows, so it is good
// until the next query replaces that result. Null means that no row is current or the index lies
// past the result.
const db::Row* TfrmZYSF_SFY000_Cir000::currentRow() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() && i.row() < m_rows.size() ? &m_rows[i.row()] : nullptr;
}

void TfrmZYSF_SFY000_Cir000::loadPayments()
{
    // Without a current sheet the method returns and leaves the lower grid as it is; clearing it
    // is left to BtnQueryClick.
    const db::Row* r = currentRow();
    if (!r)
        return;
    showColumns(*m_payments, sheetPayments(hisDb(), r->integer(u"JKDH00"), r->str(u"PJBH00")),
                {{"JKBID0", "缴款单号"}, {"DJH000", "单据号"}, {"ZFFSMC", "支付方式"}, {"JFJE00", "支付金额"}, {"CZYXM0", "收费员"},
                 {"JFRQ00", "交费日期"}, {"JFSJ00", "交费时间"}, {"ZPDWMC", "开票单位"}, {"ZPH000", "支票号"}, {"PLMC00", "票据名称"}});
}

// Reprints the selected sheet on new paper. A refused registration ends the method before any
// printing. Afterwards the daily report is printed with the same serial text that was registered,
// then on request the voided invoice list, then the low-income report. The serial field is
// reloaded last, because the report still needs the old text.
void TfrmZYSF_SFY000_Cir000::BtnReprintClick()
{
    const db::Row* r = currentRow();
    if (!r)
        return;
    const QString sheet = r->str(u"JKDH00").trimmed();
    // Registered and committed first: the new paper serial is the sheet's before anything prints.
    const Confirmed done = reprintSheet(hisDb(), r->integer(u"PJH000"), edYJJXH0->text(), session::gOperatorId, session::gOperatorName);
    if (!done.ok()) {
        widgets::ShowMessageForm(S("操作失败"), done.message, done.detail);
        return;
    }
    slips::PrintCashierDailyReport(sheet, edYJJXH0->text());
    if (widgets::AskYesNo(S("是否要打印作废发票清单吗?"), S("作废发票打印")))
        slips::PrintVoidedInvoiceList(QString(), sheet);
    try {
        slips::PrintLowIncomeHandInReport(sheet.toLongLong());
    } catch (const std::exception&) {
        // The low-income report's failure changes nothing of the reprint.
    }
    LoadHandInSheetNo();
}

// Shows the selected sheet in one of two ways. By default, with SF_JKDSFSYFR3XS at "Y", the
// sheet's data is put into a template and previewed. With another value the slips module previews
// the daily report, offers the voided invoice list and then runs the low-income report.
void TfrmZYSF_SFY000_Cir000::ShowSheet()
{
    const db::Row* r = currentRow();
    if (!r)
        return;
    const QString sheet = r->str(u"JKDH00").trimmed();
    if (session::parameterValue(S("SF_JKDSFSYFR3XS"), S("Y")) != u"Y") {
        slips::PreviewCashierDailyReport(sheet, S("查询浏览"));
        if (widgets::AskYesNo(S("是否要预览作废发票清单吗?"), S("作废发票预览"))) {
            const QString saved = session::gPrintDailyListDirect;
            if (saved == u"Y")
                session::gPrintDailyListDirect = S("N");
            // The list carries the name typed in the cashier filter; with the filter empty it
            // carries the words for a query view instead.
            const QString maker = edSFY000->text().trimmed();
            slips::PrintVoidedInvoiceList(maker.isEmpty() ? S("查询浏览") : maker, sheet);
            session::gPrintDailyListDirect = saved;
        }
        try {
            slips::PrintLowIncomeHandInReport(sheet.toLongLong());
        } catch (const std::exception&) {
        }
        return;
    }
    // The default is "N", and the value is trimmed and upper-cased first, so " y" also turns the
    // notes on.
    const bool notes = session::parameterValue(S("SF_SFDYTSJKD"), S("N")).trimmed().toUpper() == u"Y";
    const SheetTemplateData data = sheetTemplateData(hisDb(), sheet.toLongLong(), session::gHospitalShortName, notes);
    report::showPreview(HandInSheetDocument(data, workstation::folder() + S("/门诊缴款单信息.fr3")), {}, this);
}

// Fills the workstation's template file, or the built-in layout when there is none, with the data
// of one sheet. Lines go to the detail band, the first sums row becomes the parameters, and named
// texts go into the objects of the same name. It touches no database, so the caller must have
// gathered all data beforehand.
report::Document HandInSheetDocument(const SheetTemplateData& data, const QString& templatePath)
{
    const bool file = QFileInfo::exists(templatePath);
    report::Template t = file ? report::Template::load(templatePath) : builtInSheetLayout();
    // A name the template lacks raises a ReportError that gives the name, so an incomplete
    // template produces no sheet instead of one with a value silently left out.
    const auto object = [&](const QString& name) {
        report::TemplateObject* o = t.find(name);
        if (!o)
            throw report::ReportError(S("门诊缴款单信息.fr3 打印模板缺少 ") + name);
        return o;
    };
    // Texts are assigned before lines are added. The other way round, the assignment would wipe
    // out the lines already appended.
    for (const auto& [name, text] : data.texts)
        object(name)->text = text;
    // Appends below what is there: an object with "A" and an added line "B" ends as "A", line
    // break, "B". An empty object takes the line alone, so no blank line comes first.
    for (const auto& [name, line] : data.addedLines) {
        report::TemplateObject* o = object(name);
        o->text = o->text.isEmpty() ? line : o->text + u'\n' + line;
    }
    return slips::buildReportDocument(t, S("收费员缴款日报表"), data.lines, paramsOf(data.sums));
}

// ---- Hand-in statistics and confirmation edit.

namespace {

// Unconfirmed sheets in red, the others in green; amounts "#,##0.00".
class ConfirmationModel : public printing::ResultSetModel {
public:
    using ResultSetModel::ResultSetModel;
    // Colours a row by its BEIZHU value and leaves the other roles to the base model. The value is
    // read from the model's own rows, so BEIZHU has to be among the columns given to showColumns
    // although the grid hides it. Rows outside the result fall through to the base class.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ForegroundRole && index.row() < rows().size())
            return QColor(rows()[index.row()].str(u"BEIZHU").trimmed() == u"0" ? Qt::red : Qt::darkGreen);
        return ResultSetModel::data(index, role);
    }
};

constexpr const char* kHandInSignatures = "制单:______  出纳:______  会计:______  审核:______";

// A hand-in list printed under the office's signature line: as a report, or on the special sheet
// with the day it was made.
void printHandInReport(QWidget* parent, const QString& title, const QString& subTitle, const QTableView& grid)
{
    printing::TPrintParam param = printing::OperatorListParam(title);
    param.CheckerCaption = S(kHandInSignatures);
    param.SubTitle = subTitle;
    param.Grid = printing::sourceOf(grid, printing::GridKind::Extended);
    printing::PrintGridReport(param, parent);
}

// Puts the hospital's short name in front of the title itself, so callers pass the bare title. The
// signature line gets the server's date appended as the day the sheet was made.
void printHandInSheet(QWidget* parent, const QString& title, const QString& subTitle, const QTableView& grid)
{
    printing::PrintGridSheet(printing::sourceOf(grid, printing::GridKind::Extended), session::gHospitalShortName + title,
                             subTitle, S(kHandInSignatures) + S("   制表时间:") + today(), {}, {}, {}, parent);
}

} // namespace

TfrmZYSF_BRJKQR_EDIT00::TfrmZYSF_BRJKQR_EDIT00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_BRJKQR_EDIT00"));
    setWindowTitle(S("门诊收费员缴款确认"));
    resize(1000, 600);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    // The pages start without a parent; addTab hands them to the tab widget, which then owns them
    // and the controls created on them.
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    PageControl1->addTab(page1, S("缴款统计"));
    PageControl1->addTab(page2, S("收费员缴款金额"));

    period.create(page1);
    chk_jkqrsj = new QCheckBox(S("按缴款确认时间"), page1);
    chk_jkqrsj->setObjectName(S("chk_jkqrsj"));
    BtnQuery = reportButton(page1, "BtnQuery", "统计(&U)");
    BtnPrint = reportButton(page1, "BtnPrint", "打印报表(&P)");
    btnTSPrint = reportButton(page1, "btnTSPrint", "特殊打印(&V)");
    BtBtnSelect = reportButton(page1, "BtBtnSelect", "选项(&O)");
    BtnExit = reportButton(page1, "BtnExit", "退出(&X)");
    Button1 = reportButton(page1, "Button1", "缴款(&D)");
    BitBtn5 = reportButton(page1, "BitBtn5", "保存(&S)");
    Edit1 = new QLineEdit(page1);
    Edit1->setObjectName(S("Edit1"));
    // Allows 0 to 1e12 with two decimals while typing. A validator still lets unfinished input
    // such as an empty field stand, so BitBtn5Click checks the text again through handedInAmount.
    Edit1->setValidator(new QDoubleValidator(0, 1e12, 2, Edit1));
    m_stats = new ConfirmationModel(this);
    DBGridEh1 = reportGrid(page1, "DBGridEh1", m_stats);
    auto* top1 = new QHBoxLayout;
    period.addTo(*top1, page1, "统计时间:");
    top1->addWidget(chk_jkqrsj);
    auto* buttons1 = new QHBoxLayout;
    for (QPushButton* b : {BtnQuery, BtnPrint, btnTSPrint, BtBtnSelect, BtnExit, Button1})
        buttons1->addWidget(b);
    buttons1->addWidget(new QLabel(S("实际上缴:"), page1));
    buttons1->addWidget(Edit1);
    buttons1->addWidget(BitBtn5);
    auto* l1 = new QVBoxLayout(page1);
    l1->addLayout(top1);
    l1->addLayout(buttons1);
    l1->addWidget(DBGridEh1, 1);

    // The second page's pickers get explicit object names, which sets them apart from the first
    // page's pickers created with the default names.
    period2.create(page2, widgets::PeriodPickers::Dates::Calendar, "DateTimePicker5", "DateTimePicker6", "DateTimePicker7", "DateTimePicker8");
    chk_jkqr = new QCheckBox(S("按缴款确认时间"), page2);
    chk_jkqr->setObjectName(S("chk_jkqr"));
    BitBtn1 = reportButton(page2, "BitBtn1", "统计(&U)");
    BitBtn2 = reportButton(page2, "BitBtn2", "打印报表(&P)");
    BitBtn3 = reportButton(page2, "BitBtn3", "特殊打印(&V)");
    BitBtn4 = reportButton(page2, "BitBtn4", "退出(&X)");
    m_amounts = new printing::ResultSetModel(this);
    DBGridEh2 = reportGrid(page2, "DBGridEh2", m_amounts);
    auto* top2 = new QHBoxLayout;
    top2->addWidget(new QLabel(S("统计时间:"), page2));
    top2->addWidget(period2.fromDate);
    top2->addWidget(period2.fromTime);
    top2->addWidget(new QLabel(S("至"), page2));
    top2->addWidget(period2.toDate);
    top2->addWidget(period2.toTime);
    top2->addWidget(chk_jkqr);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        top2->addWidget(b);
    auto* l2 = new QVBoxLayout(page2);
    l2->addLayout(top2);
    l2->addWidget(DBGridEh2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);

    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
    connect(BitBtn5, &QPushButton::clicked, this, guarded([this] { BitBtn5Click(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(btnTSPrint, &QPushButton::clicked, this, guarded([this] { btnTSPrintClick(); }));
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, guarded([this] { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, guarded([this] { BitBtn3Click(); }));
    connect(BtBtnSelect, &QPushButton::clicked, this, [this] {
        printing::TDBgridEhAgent agent(*DBGridEh1);
        agent.AgentCreate();
        agent.ShowColumnChooser();
    });
    for (QPushButton* b : {BtnExit, BitBtn4})
        connect(b, &QPushButton::clicked, this, &QWidget::close);
    // Enter moves the focus to the save button and saves nothing yet; a further key press or click
    // is needed. Qt emits returnPressed only for input the validator accepts.
    connect(Edit1, &QLineEdit::returnPressed, BitBtn5, [this] { BitBtn5->setFocus(); });
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChanged(); });
    // The printed period line is read from the pickers at print time. Once they have changed, it
    // would no longer describe the listed rows, so printing waits for a new query. The rows
    // themselves stay, and sheets can still be confirmed.
    const auto disablePrints = [this] {
        BtnPrint->setEnabled(false);
        btnTSPrint->setEnabled(false);
    };
    // A changed date takes its day's cut-off time when one is kept.
    for (auto [date, time, from] : {std::tuple{period.fromDate, period.fromTime, true}, {period.toDate, period.toTime, false}})
        connect(date, &QDateEdit::dateChanged, this, [this, disablePrints, time = time, from = from](const QDate& day) {
            // cutOffTimeOf returns nothing for a day without a kept time, and the time field then
            // keeps its value. Setting the time fires timeChanged, which disables printing too;
            // the call below covers days where the time stays the same. The init captures copy the
            // structured bindings, which C++17 does not let a lambda capture by name.
            ui::guard(this, [&] {
                if (const std::optional<QString> cut = cutOffTimeOf(day, from))
                    time->setTime(QTime::fromString(*cut, S("HH:mm:ss")));
            });
            disablePrints();
        });
    for (QTimeEdit* t : {period.fromTime, period.toTime})
        connect(t, &QTimeEdit::timeChanged, this, disablePrints);
    // Switching between hand-in and confirmation time changes which rows belong in the list, so
    // here the list is emptied as well. The explicit rowChanged then finds no row, clears the
    // amount and disables both edit buttons.
    connect(chk_jkqrsj, &QCheckBox::toggled, this, [this] {
        m_stats->setRows({});
        BtnPrint->setEnabled(false);
        btnTSPrint->setEnabled(false);
        BtBtnSelect->setEnabled(false);
        rowChanged();
    });
    connect(chk_jkqr, &QCheckBox::toggled, this, [this] {
        m_amounts->setRows({});
        BitBtn2->setEnabled(false);
        BitBtn3->setEnabled(false);
    });
    // Nothing can be printed, confirmed or saved before a query has delivered rows; BtnQueryClick,
    // rowChanged and BitBtn1Click turn these buttons on.
    for (QPushButton* b : {BtnPrint, btnTSPrint, BtBtnSelect, Button1, BitBtn5, BitBtn2, BitBtn3})
        b->setEnabled(false);
}

void TfrmZYSF_BRJKQR_EDIT00::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        period.preset();
        period2.preset();
        // With inpatient cut-off times the period runs from yesterday's cut-off to today's.
        const ReportPeriod p = cutOffPeriod(hisDb(), hisDb().serverNow().date(), S("1"), session::gStatStartTime.trimmed(),
                                            session::gStatEndTime.trimmed());
        showPeriod(period, p);
        PageControl1->setCurrentIndex(0);
    });
}

// Ctrl+F12 opens the designer on the same template file that BtnPrintClick looks for. The
// modifiers are compared as a whole, so Ctrl+Shift+F12 goes to the base class like any other key.
void TfrmZYSF_BRJKQR_EDIT00::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::ControlModifier) {
        if (!printing::OpenReportDesigner(workstation::folder() + S("/门诊收费员缴款报表.fr3"), this))
            operatorAsk().message({}, S("【门诊收费员缴款报表.fr3】  打印模板不存在，请和管理员联系！"), Icon::None);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmZYSF_BRJKQR_EDIT00::BtnQueryClick()
{
    BtnQuery->setEnabled(false);
    // Turns the button back on at every exit, including the early return on failure and an
    // exception, which a plain call at the end would miss.
    const auto enable = qScopeGuard([this] { BtnQuery->setEnabled(true); });
    const BatchRun run = confirmationStatistics(hisDb(), reportPeriod(period), chk_jkqrsj->isChecked());
    // A failed run shows its message and leaves the earlier list in place.
    if (!run.ok()) {
        widgets::ShowMessageForm(S("收费员现缴款清单统计失败!"), run.message, run.detail);
        return;
    }
    showColumns(*m_stats, run.rows,
                {{"XMHJ00", "缴款单号"}, {"GHRQ00", "收费员"}, {"GHKS01", "上期余额"}, {"GHKS02", "收预交现金"},
                 {"GHKS03", "退预交现金"}, {"GHKS04", "现金结算"}, {"GHKS05", "本期应缴现金"}, {"GHKS06", "实际应缴现金"},
                 {"GHKS07", "本期上缴现金"}, {"GHKS08", "本期余额"}, {"GHKS09", "银行卡收入"}, {"GHKS10", "支票收入"},
                 {"GHKS12", "电子钱包收入"}, {"BEIZHU", "BEIZHU"}, {"BEIZH1", "收费起止时间"}});
    // The numbers are positions in the list above: 0 is XMHJ00, the sheet number, and 13 is
    // BEIZHU, the state. Both are hidden but must stay listed, since the confirm and save handlers
    // read them from the model. Inserting a column before either one means changing these indexes.
    DBGridEh1->setColumnHidden(0, true);
    DBGridEh1->setColumnHidden(13, true);
    DBGridEh1->resizeColumnsToContents();
    const bool any = !run.rows.empty();
    BtnPrint->setEnabled(any);
    btnTSPrint->setEnabled(any);
    BtBtnSelect->setEnabled(any);
    if (any)
        DBGridEh1->selectRow(0);
    // Called directly as well as through the grid's signal, so that an empty result, where no row
    // gets selected, also clears the amount and disables the edit buttons.
    rowChanged();
}

// Points into the model's rows, so the pointer is lost as soon as setRows runs. Callers copy the
// name and number they need before they query again.
const db::Row* TfrmZYSF_BRJKQR_EDIT00::currentRow() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() && i.row() < m_stats->rows().size() ? &m_stats->rows()[i.row()] : nullptr;
}

// Brings the amount field and the two edit buttons in line with the current row. GHKS07 is shown
// with two decimals; with BEIZHU "0" both buttons are on, with another value or without a row they
// are off. It overwrites an amount that was typed but not saved.
void TfrmZYSF_BRJKQR_EDIT00::rowChanged()
{
    const db::Row* r = currentRow();
    const bool open = r && r->str(u"BEIZHU").trimmed() == u"0";
    Edit1->setText(r ? r->money(u"GHKS07").toString(2) : QString());
    Button1->setEnabled(open);
    BitBtn5->setEnabled(open);
}

// Confirms the selected sheet without changing its amount. The state is tested again here,
// although rowChanged already disables the button for other rows. After success the query runs
// again, so colours, balances and buttons come from the database and not from a local guess.
void TfrmZYSF_BRJKQR_EDIT00::Button1Click()
{
    const db::Row* r = currentRow();
    if (!r || r->str(u"BEIZHU").trimmed() != u"0")
        return;
    const QString name = r->str(u"GHRQ00").trimmed();
    // The sheet number arrives as a money value. Rounding to whole units first makes the division
    // by Scale exact: number 1205 is held as 1205 × Scale and comes back as 1205.
    const qint64 sheet = r->money(u"XMHJ00").rounded(0).units() / Money::Scale;
    if (!widgets::AskYesNo(S("是否确认(") + name + S(")缴款单"), S("栖梧软件提示")))
        return;
    // std::nullopt means that no new amount is given; BitBtn5Click calls the same function with
    // one.
    const Confirmed c = editConfirmation(hisDb(), sheet, std::nullopt, session::gOperatorId);
    if (!c.ok()) {
        widgets::ShowMessageForm(S("操作失败"), c.message, c.detail);
        return;
    }
    BtnQueryClick();
}

// Saves the typed amount for the selected unconfirmed sheet. An amount that handedInAmount refuses
// brings a message and puts the focus back in the field before any question is asked. As with
// confirming, success ends in a fresh query.
void TfrmZYSF_BRJKQR_EDIT00::BitBtn5Click()
{
    const db::Row* r = currentRow();
    if (!r || r->str(u"BEIZHU").trimmed() != u"0")
        return;
    const std::optional<Money> amount = handedInAmount(Edit1->text());
    if (!amount) {
        operatorAsk().message({}, S("今日上交金额不能为零！"), Icon::Information);
        Edit1->setFocus();
        return;
    }
    const QString name = r->str(u"GHRQ00").trimmed();
    const qint64 sheet = r->money(u"XMHJ00").rounded(0).units() / Money::Scale;
    if (!widgets::AskYesNo(S("是否修改(") + name + S(")今日上交金额"), S("栖梧软件提示")))
        return;
    const Confirmed c = editConfirmation(hisDb(), sheet, amount, session::gOperatorId);
    if (!c.ok()) {
        widgets::ShowMessageForm(S("操作失败"), c.message, c.detail);
        return;
    }
    BtnQueryClick();
}

// Joins the caption, the pickers' text and, if wanted, the note that the period means confirmation
// time. Both pages use it, each with its own pickers and check box, so the line always reflects
// the current controls.
QString TfrmZYSF_BRJKQR_EDIT00::periodText(const widgets::PeriodPickers& p, bool byConfirmation, const QString& between) const
{
    return S("缴款时间:") + p.text(between) + (byConfirmation ? S(" 按确认时间 ") : QString());
}

void TfrmZYSF_BRJKQR_EDIT00::BtnPrintClick()
{
    const QString title = session::gHospitalShortName + S("门诊收费员缴款报表");
    const QString file = workstation::folder() + S("/门诊收费员缴款报表.fr3");
    // A template file on the workstation takes precedence over the grid report. The file is loaded
    // again at each print, so changes made in the designer apply without a restart.
    if (QFileInfo::exists(file)) {
        report::Template t = report::Template::load(file);
        const ReportPeriod p = reportPeriod(period);
        // Both objects are optional: a template without M_title or M_tjsj still prints, just
        // without that text. This differs from the hand-in sheet, where a missing object is an
        // error. The first element spells out std::pair because it fixes the type for the braced
        // one after it.
        for (const auto& [name, text] :
             {std::pair{"M_title", title},
              {"M_tjsj", S("缴款时间:") + p.fromDate.toString(S("yyyy.MM.dd")) + u' ' + p.fromTime + S("至") +
                             p.toDate.toString(S("yyyy.MM.dd")) + u' ' + p.toTime + (chk_jkqrsj->isChecked() ? S(" 按确认时间 ") : QString())}})
            if (report::TemplateObject* o = t.find(S(name)))
                o->text = text;
        // Prints the model's rows, so a template can use the fields listed in BtnQueryClick,
        // hidden ones included, but no others of the query.
        report::showPreview(slips::buildReportDocument(t, title, m_stats->rows(), {}), {}, this);
        return;
    }
    printHandInReport(this, S("门诊收费员缴款报表"), periodText(period, chk_jkqrsj->isChecked(), S(" 至 ")), *DBGridEh1);
}

void TfrmZYSF_BRJKQR_EDIT00::btnTSPrintClick()
{
    printHandInSheet(this, S("门诊收费员缴款报表"), periodText(period, chk_jkqrsj->isChecked(), S(" 至 ")), *DBGridEh1);
}

// Lists the amounts per cashier for the second page, which has its own period and check box.
// Column 0, the cashier's code, is listed but hidden. The print buttons follow whether rows came
// back, so an empty period cannot be printed.
void TfrmZYSF_BRJKQR_EDIT00::BitBtn1Click()
{
    showColumns(*m_amounts, amountsPerCashier(hisDb(), reportPeriod(period2), chk_jkqr->isChecked()),
                {{"SFY000", "SFY000"}, {"ZWXM00", "收费员"}, {"XMJE00", "小写金额"}, {"XMJE01", "大写金额"},
                 {"FPXH00", "门诊发票"}, {"YJJXH0", "预交金票据"}, {"QM0000", "签名"}});
    DBGridEh2->setColumnHidden(0, true);
    DBGridEh2->resizeColumnsToContents();
    const bool any = m_amounts->rowCount() > 0;
    BitBtn2->setEnabled(any);
    BitBtn3->setEnabled(any);
}

void TfrmZYSF_BRJKQR_EDIT00::BitBtn2Click()
{
    printHandInReport(this, S("门诊收费员缴款金额报表"), periodText(period2, chk_jkqr->isChecked(), S(" 至 ")), *DBGridEh2);
}

void TfrmZYSF_BRJKQR_EDIT00::BitBtn3Click()
{
    printHandInSheet(this, S("门诊收费员缴款金额报表"), periodText(period2, chk_jkqr->isChecked(), S(" 至 ")), *DBGridEh2);
}

// ---- The cashier daily report.

TfrmMZSF_SFYJKB_RBB000::TfrmMZSF_SFYJKB_RBB000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_SFYJKB_RBB000"));
    setWindowTitle(S("收费员交款日报表"));
    resize(1000, 560);
    period.create(this);
    edCZY000 = new QComboBox(this);
    edCZY000->setObjectName(S("edCZY000"));
    // Editable, so the operator can clear the text. An empty field has its own meaning in
    // perCashier.
    edCZY000->setEditable(true);
    edCZY000->setMinimumWidth(140);
    BtnQuery = reportButton(this, "BtnQuery", "统计(&U)");
    BtnPrint = reportButton(this, "BtnPrint", "打印(&P)");
    BtnTSDY = reportButton(this, "BtnTSDY", "特殊打印(&T)");
    BtnExit = reportButton(this, "BtnExit", "退出(&X)");
    btnYJXJMX = reportButton(this, "btnYJXJMX", "显示票据明细项目");
    btnYJXJMX->setVisible(false);
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = reportGrid(this, "DBGridEh1", m_model);
    auto* top = new QHBoxLayout;
    period.addTo(*top, this, "操作日期");
    top->addWidget(new QLabel(S("收费员"), this));
    top->addWidget(edCZY000);
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnTSDY, BtnExit, btnYJXJMX})
        top->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnTSDY, &QPushButton::clicked, this, guarded([this] { BtnTSDYClick(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnYJXJMX, &QPushButton::clicked, this, guarded([this] {
                const QModelIndex i = DBGridEh1->currentIndex();
                if (!i.isValid() || i.row() >= m_model->rows().size())
                    return;
                TfrmMZSF_YJXJMX_FPXM00 dialog(reportPeriod(period), m_model->rows()[i.row()].str(u"PJMC00").trimmed(), this);
                ui::runModal(dialog);
            }));
    // Title, period line and the choice of print layout are read from the controls when printing.
    // Emptying the list on any change keeps a report from naming one cashier or period and listing
    // another.
    period.onChange(this, [this] { closeList(); });
    connect(edCZY000, &QComboBox::editTextChanged, this, [this] { closeList(); });
    closeList();
}

void TfrmMZSF_SFYJKB_RBB000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        period.preset();
        // Filling the box and setting its text would fire editTextChanged and run closeList
        // repeatedly. The blocker holds the signals back until the end of this lambda.
        const QSignalBlocker block(edCZY000);
        edCZY000->clear();
        // Entries have the form name_badge, the same form the preset below builds for the
        // operator, so the preset text matches that operator's entry when there is one.
        for (const db::Row& r : hisDb().query(S("SELECT DISTINCT ZWXM00 || '_' || XKH000 AS SFY FROM VW_SF_SFY000 ORDER BY 1")))
            edCZY000->addItem(r.str(u"SFY").trimmed());
        edCZY000->setEditText(session::gOperatorName.trimmed() + u'_' + session::gOperatorBadgeNo.trimmed());
    });
}

// Empties the list and disables the buttons that depend on it. The constructor calls it too, so
// the window starts in the same state a changed filter leaves it in.
void TfrmMZSF_SFYJKB_RBB000::closeList()
{
    m_model->setRows({});
    for (QPushButton* b : {BtnPrint, BtnTSDY, btnYJXJMX})
        b->setEnabled(false);
}

// True when SF_SFYJKRBBASFYHZ is "Y" and the cashier field is blank: the report then has lines per
// cashier. With a cashier typed in, or the parameter at its default "N", the lines are per receipt
// kind.
bool TfrmMZSF_SFYJKB_RBB000::perCashier() const
{
    return session::parameterValue(S("SF_SFYJKRBBASFYHZ"), S("N")) == u"Y" && edCZY000->currentText().trimmed().isEmpty();
}

// Keeps the part before the first underscore, so "ABC_0012" puts "ABC" into the title and the
// badge number stays out. An empty field leaves the title without a name.
QString TfrmMZSF_SFYJKB_RBB000::reportTitle() const
{
    return session::gHospitalShortName + S("门诊收费员") + edCZY000->currentText().section(u'_', 0, 0) + S("交款日报表");
}

void TfrmMZSF_SFYJKB_RBB000::BtnQueryClick()
{
    // Evaluated once, so the statistics and the column layout below rest on the same answer.
    const bool summary = perCashier();
    const BatchRun run = dailyReport(hisDb(), reportPeriod(period), edCZY000->currentText(), summary, session::gOperatorId,
                                     session::gOperatorName);
    if (!run.ok()) {
        widgets::ShowMessageForm(S("门诊收费员交款日报表统计失败!"), run.message, run.detail);
        return;
    }
    std::vector<std::pair<const char*, const char*>> columns = {
        {"PJMC00", "票据类别"},   {"PJQYH0", "起止号"},      {"CZYXM0", "收费员"},       {"PJHJJE", "收款|小计"},
        {"XJJE00", "收款|现金"},  {"ZZJE00", "收款|转账"},   {"YHKJE0", "收款|银行卡"},  {"JZJE00", "收款|记账"},
        {"GWYBZ0", "收款|公务员补助"}, {"DZQBJE", "收款|电子钱包"}, {"GFJE00", "收款|其它"}, {"HSZFH0", "退费|张数"},
        {"HSZFJE", "退费|金额"},  {"JKJE00", "应缴现金"}};
    showColumns(*m_model, run.rows, columns);
    const bool showCashier = session::parameterValue(S("SF_SFYJKRBBASFYHZ"), S("N")) == u"Y" && summary;
    // The indexes are positions in the list above. A list per cashier hides receipt kind and
    // number range (0 and 1) and shows the cashier (2); the other form does the reverse. Column 9
    // is the e-wallet amount, hidden unless the e-wallet is in use.
    DBGridEh1->setColumnHidden(0, showCashier);
    DBGridEh1->setColumnHidden(1, showCashier);
    DBGridEh1->setColumnHidden(2, !showCashier);
    DBGridEh1->setColumnHidden(9, session::gUseEWallet != u"1");
    DBGridEh1->resizeColumnsToContents();
    const bool any = !run.rows.empty();
    for (QPushButton* b : {BtnPrint, BtnTSDY, btnYJXJMX})
        b->setEnabled(any);
}

// Lays the current list out on A5 landscape, 210 by 148, with 8 on either side leaving 194 of
// width. It prints the model's rows as they stand and runs no statistics, so a query must have
// come first. Its columns have no place for cashier or e-wallet, which is why BtnPrintClick uses
// it for just some lists.
report::Document TfrmMZSF_SFYJKB_RBB000::FixedLayoutDocument() const
{
    report::Template t;
    t.paper.widthMm = 210;
    t.paper.lengthMm = 148;
    t.leftMm = 8;
    t.topMm = 8;
    auto& o = t.objects();
    const ReportPeriod p = reportPeriod(period);
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop, right = Qt::AlignRight | Qt::AlignTop;
    o.push_back(textObject("QRLabel1", "title", 0, 0, 194, 8, reportTitle(), false, 14, true, centre));
    o.push_back(textObject("qrlbCZY", "title", 0, 9, 80, 5, S("操作人员:") + session::gOperatorName, false));
    o.push_back(textObject("qrlbSJ", "title", 84, 9, 110, 5, S("时间:") + p.text(), false, 9, false, right));
    const char* const heads[] = {"票据类型", "起止号", "小计", "现金", "转账", "银行卡", "记账", "其它", "公务员\n补助", "张数", "金额", "应缴现金"};
    const char* const fields[] = {"PJMC00", "PJQYH0", "PJHJJE", "XJJE00", "ZZJE00", "YHKJE0",
                                  "JZJE00", "GFJE00", "SBTCJJ", "HSZFH0", "HSZFJE", "JKJE00"};
    const double widths[] = {20, 28, 15, 15, 14, 15, 14, 13, 14, 10, 15, 17};
    o.push_back(textObject("Group1", "header", 48, 0, 100, 5, S("收款金额"), true, 9, false, centre));
    o.push_back(textObject("Group2", "header", 162, 0, 25, 5, S("退费金额"), true, 9, false, centre));
    double x = 0;
    // As on the hand-in sheet, one running x aligns heading, detail and sum. Sums start at the
    // third column, at 20 + 28 = 48, which is exactly the width left for the total's caption S0.
    // Here the sums are worked out by the report through [SUM:field].
    for (int i = 0; i < 12; ++i) {
        o.push_back(textObject(QStringLiteral("H%1").arg(i).toLatin1().constData(), "header", x, 5, widths[i], 9, S(heads[i])));
        o.push_back(textObject(QStringLiteral("D%1").arg(i).toLatin1().constData(), "detail", x, 0, widths[i], 5,
                               u'[' + S(fields[i]) + u']', true, 9, false, i < 2 ? Qt::AlignLeft | Qt::AlignTop : right));
        if (i >= 2)
            o.push_back(textObject(QStringLiteral("S%1").arg(i).toLatin1().constData(), "summary", x, 0, widths[i], 5,
                                   S("[SUM:") + S(fields[i]) + u']', true, 9, false, right));
        x += widths[i];
    }
    o.push_back(textObject("S0", "summary", 0, 0, 48, 5, S("合   计")));
    o.push_back(textObject("Printed", "summary", 0, 8, 60, 5, S("打印时间:") + hisDb().serverNow().toString(S("yyyy-MM-dd HH:mm:ss"))));
    o.push_back(textObject("Checker", "summary", 70, 8, 40, 5, S("审核人：")));
    o.push_back(textObject("Rechecker", "summary", 120, 8, 40, 5, S("复核人：")));
    return slips::buildReportDocument(t, reportTitle(), m_model->rows(), {});
}

// The fixed layout serves lists by receipt kind without e-wallet. For a list per cashier, or with
// the e-wallet in use, the grid itself is printed, since it carries those columns and their
// current visibility.
void TfrmMZSF_SFYJKB_RBB000::BtnPrintClick()
{
    if (!perCashier() && session::gUseEWallet != u"1") {
        report::showPreview(FixedLayoutDocument(), {}, this);
        return;
    }
    printing::TPrintParam param = printing::OperatorListParam(QString());
    param.Title = reportTitle();
    param.SubTitle = S("时间:") + period.text();
    param.Grid = printing::sourceOf(*DBGridEh1, printing::GridKind::Extended);
    printing::PrintGridReport(param, this);
}

void TfrmMZSF_SFYJKB_RBB000::BtnTSDYClick()
{
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended), reportTitle(),
                             S("统计时间:") + period.text(),
                             S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") + today(), {}, {}, {}, this);
}

// Loads its data in the constructor, so the dialog is complete before it is shown and an exception
// from the query leaves no half-built dialog behind. The period and receipt kind are fixed for its
// lifetime.
TfrmMZSF_YJXJMX_FPXM00::TfrmMZSF_YJXJMX_FPXM00(const ReportPeriod& period, const QString& receiptKindName, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(S("frmMZSF_YJXJMX_FPXM00"));
    setWindowTitle(S("显示票据明显明细项目"));
    resize(420, 400);
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = reportGrid(this, "DBGridEh1", m_model);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(S("StatusBar1"));
    BtnExit = reportButton(this, "BtnExit", "退出(&X)");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(BtnExit);
    layout->addWidget(StatusBar1);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::accept);
    const ItemBreakdown b = receiptItemBreakdown(hisDb(), period, receiptKindName);
    // Works on a copy, so the total row is added without touching the rows being summed. That row
    // is given by position, name first and amount second, and so relies on the breakdown having
    // these two columns in that order. Items of 12.00 and 8.50 end in a total row of 20.50.
    db::ResultSet rows = b.rows;
    Money total;
    for (const db::Row& r : b.rows)
        total += r.money(u"XMJE00");
    rows.append({S("合计"), total});
    showColumns(*m_model, rows, {{"XMMC00", "票据项目"}, {"XMJE00", "金额"}});
    StatusBar1->setText(b.modes);
}

// ---- The cash advance.

TfrmZYSF_SFYYJ_REG000::TfrmZYSF_SFYYJ_REG000(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmZYSF_SFYYJ_REG000"));
    setWindowTitle(S("收费员现金预交设置"));
    // Creates a named line edit. Just the amount to advance can be typed in; the other two fields
    // are for display.
    const auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(S(name));
        e->setReadOnly(readOnly);
        return e;
    };
    edYJJE00 = edit("edYJJE00", false);
    edYJJE00->setText(S("0"));
    edYSXJZE = edit("edYSXJZE", true);
    edYJJJE0 = edit("edYJJJE0", true);
    BtnConfirm = reportButton(this, "BtnConfirm", "确定(&Q)");
    BtnCancel = reportButton(this, "BtnCancel", "取消(&C)");
    auto* grid = new QGridLayout(this);
    const std::pair<const char*, QLineEdit*> rows[] = {{"本次预交金额:", edYJJE00}, {"已收现金总额:", edYSXJZE}, {"本日已预交:", edYJJJE0}};
    int row = 0;
    for (const auto& [caption, e] : rows) {
        grid->addWidget(new QLabel(S(caption), this), row, 0);
        grid->addWidget(e, row, 1);
        grid->addWidget(new QLabel(S("元"), this), row, 2);
        ++row;
    }
    grid->addWidget(BtnConfirm, row, 0);
    grid->addWidget(BtnCancel, row, 1);
    BtnConfirm->setEnabled(false);
    // Connected after the "0" was set, so that first text does not enable the button. From then
    // on, any text other than blanks enables it; whether it is a valid amount is decided in
    // BtnConfirmClick.
    connect(edYJJE00, &QLineEdit::textChanged, this, [this](const QString& t) { BtnConfirm->setEnabled(!t.trimmed().isEmpty()); });
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnConfirmClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Has no first-show flag, so the day's advances are read anew whenever the dialog is shown. The
// day is the server's, not the workstation's. The button's state is also set from the text here,
// because the initial "0" did not do it.
void TfrmZYSF_SFYYJ_REG000::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::guard(this, [this] {
        edYJJJE0->setText(advancesOfDay(hisDb(), session::gOperatorId, hisDb().serverNow().date()).toString(2));
        BtnConfirm->setEnabled(!edYJJE00->text().trimmed().isEmpty());
    });
}

// Builds the receipt from texts that are already formatted and needs no window state or database.
// All objects sit in the title band because there are no detail rows: an empty result set is
// passed on.
report::Document TfrmZYSF_SFYYJ_REG000::ReceiptDocument(const QString& cashier, const QString& amountText, const QString& printedAt)
{
    report::Template t;
    t.paper.widthMm = 200;
    t.paper.lengthMm = 90;
    t.leftMm = 10;
    t.topMm = 8;
    auto& o = t.objects();
    o.push_back(textObject("QRLabel1", "title", 0, 0, 180, 8, S("门诊现金预交单"), true, 14, true, Qt::AlignHCenter | Qt::AlignTop));
    o.push_back(textObject("QRLabel2", "title", 0, 12, 30, 6, S("财务科:")));
    o.push_back(textObject("QRLabel3", "title", 10, 20, 55, 6, S("兹收到门诊收费处收费员")));
    o.push_back(textObject("qrlbSFY000", "title", 65, 20, 35, 6, cashier, false));
    o.push_back(textObject("QRLabel4", "title", 100, 20, 12, 6, S("现金")));
    o.push_back(textObject("qrlbXJJE00", "title", 112, 20, 60, 6, amountText, false));
    o.push_back(textObject("QRLabel5", "title", 100, 32, 80, 6, S("打印日期:") + printedAt));
    return slips::buildReportDocument(t, S("门诊现金预交单"), db::ResultSet(), {});
}

void TfrmZYSF_SFYYJ_REG000::BtnConfirmClick()
{
    // The text is checked before anything is stored. A refusal carries its own caption and
    // message, and the dialog stays open with the focus on the amount.
    const AdvanceAmount typed = advanceAmount(edYJJE00->text());
    if (typed.refusal) {
        operatorAsk().message(typed.refusal->caption, typed.refusal->text, Icon::Information);
        edYJJE00->setFocus();
        return;
    }
    // Disabled before the advance is recorded, so that a second click cannot record it twice. It
    // is enabled again when the engine reports a failure, so that the operator can try again.
    BtnConfirm->setEnabled(false);
    const Confirmed done = recordAdvance(hisDb(), session::gOperatorId, session::gOperatorName, typed.amount);
    if (!done.ok()) {
        widgets::ShowMessageForm(S("门诊收费员现金预交操作失败"), done.message, done.detail);
        BtnConfirm->setEnabled(true);
        return;
    }
    if (widgets::AskYesNo(S("恭喜! 现金预交操作成功,是否要打印现金预交单收据吗?"), S("确认"))) {
        // Built after the advance is stored, with the amount in words of the form "1,234.50 元!"
        // for 1234.5. Both the preview and the server time query are inside the try, so trouble
        // with either still lets the dialog close as accepted.
        try {
            report::showPreview(ReceiptDocument(session::gOperatorName, report::formatMoney(typed.amount, S("#,##0.00")) + S(" 元!"),
                                                hisDb().serverNow().toString(S("yyyy-MM-dd HH:mm:ss"))),
                                {}, this);
        } catch (const std::exception&) {
            // The advance is recorded; a failed receipt print changes nothing of it.
        }
    }
    // Reached with or without a receipt: the accepted result tells the caller that the advance was
    // recorded, not that it was printed.
    accept();
}

// ---- The hand-in summary.

TfrmMZSF_SFYJKHZB::TfrmMZSF_SFYJKHZB(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_SFYJKHZB"));
    setWindowTitle(S("门诊收费员交款汇总表"));
    resize(760, 520);
    period.create(this);
    edSFY000 = new widgets::TInputEditBDE(this);
    edSFY000->setObjectName(S("edSFY000"));
    edSFY000->setDataBaseName(S("His_DB"));
    edSFY000->QueryOption = widgets::StaffLookup(S("VW_ZY_SFY000"));
    edYYJC00 = new ui::TExpandComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    BtnQuery = reportButton(this, "BtnQuery", "查询");
    BtnPrint = reportButton(this, "BtnPrint", "打印");
    BtnExit = reportButton(this, "BtnExit", "退出");
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = reportGrid(this, "DBGrid1", m_model);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(S("统计日期："), this), 0, 0);
    top->addWidget(period.fromDate, 0, 1);
    top->addWidget(new QLabel(S("至"), this), 0, 2);
    top->addWidget(period.toDate, 0, 3);
    top->addWidget(period.fromTime, 1, 1);
    top->addWidget(period.toTime, 1, 3);
    top->addWidget(new QLabel(S("操 作 员"), this), 2, 0);
    top->addWidget(edSFY000, 2, 1);
    top->addWidget(new QLabel(S("分院简称"), this), 2, 2);
    top->addWidget(edYYJC00, 2, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    // A changed period empties the list, because the print handler takes its time range from the
    // pickers and would otherwise put the new range over the old rows.
    const auto closeResult = [this] {
        m_model->setRows({});
        BtnPrint->setEnabled(false);
    };
    period.onChange(this, closeResult);
    BtnPrint->setEnabled(false);
}

// Runs the presets on the first show alone. The branch box starts at its entry for all branches,
// position 0.
void TfrmMZSF_SFYJKHZB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        period.preset();
        copyLookupSettings(*edSFY000);
        fillBranches(*edYYJC00, "全 部");
    });
}

// Sends the typed cashier text and the chosen branch value to the engine as filters. A failed run
// shows its message and returns before the grid and the print button are touched.
void TfrmMZSF_SFYJKHZB::BtnQueryClick()
{
    const BatchRun run = handInSummary(hisDb(), reportPeriod(period), edSFY000->text(), edYYJC00->currentValue());
    if (!run.ok()) {
        widgets::ShowMessageForm(S("门诊收费员交款汇总表统计失败!"), run.message, run.detail);
        return;
    }
    showColumns(*m_model, run.rows, {{"GHRQ00", "收 款 员"}, {"SKJE00", "收  款"}, {"FKJE00", "付  款"}, {"YE0000", "余  额"}});
    DBGrid1->resizeColumnsToContents();
    BtnPrint->setEnabled(true);
}

void TfrmMZSF_SFYJKHZB::BtnPrintClick()
{
    // The parameter's general slots are given other uses here: the total's caption and text carry
    // the preparer as name/badge, and the unit text carries the date of preparation. The checker
    // and preparer captions become those of the cash desk and the auditor, so a change to one slot
    // alters what that place on the page says.
    printing::TPrintParam param = printing::OperatorListParam(windowTitle());
    param.TotalCaption = S("制表人：");
    param.TotalText = session::gOperatorName + u'/' + session::gOperatorBadgeNo;
    param.SubTitle = S("时间范围:") + period.text(S("    到    "));
    param.UnitText = S("制表日期：") + hisDb().serverNow().date().toString(S("yyyy.MM.dd"));
    param.CheckerCaption = S("出纳:");
    param.PreparerCaption = S("审核:");
    param.Grid = printing::sourceOf(*DBGrid1);
    printing::PrintGridReport(param, this);
}

// ---- The accounting-format statistics.

TfrmMZSF_SFYJKTJ::TfrmMZSF_SFYJKTJ(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_SFYJKTJ"));
    setWindowTitle(S("收费员缴款统计(会计格式)"));
    resize(900, 560);
    period.create(this);
    lblPeriod = new QLabel(S("缴款时间"), this);
    lblPeriod->setObjectName(S("lblPeriod"));
    edCZY000 = new ui::TExpandComboBox(this);
    edCZY000->setObjectName(S("edCZY000"));
    chkQRSJ = new QCheckBox(S("按缴款确认时间统计"), this);
    chkQRSJ->setObjectName(S("chkQRSJ"));
    BtnQuery = reportButton(this, "BtnQuery", "统计(&U)");
    BtnPrint = reportButton(this, "BtnPrint", "打印列表(&P)");
    BtnExit = reportButton(this, "BtnExit", "退出(&X)");
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = reportGrid(this, "DBGrid1", m_model);
    auto* top = new QHBoxLayout;
    top->addWidget(lblPeriod);
    period.addTo(*top, this);
    top->addWidget(new QLabel(S("收费员"), this));
    top->addWidget(edCZY000);
    top->addWidget(chkQRSJ);
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnExit})
        top->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    // Uses connectQuery instead of the plain wrapper, so this query button is disabled while the
    // statistics run.
    connectQuery(this, BtnQuery, [this] { BtnQueryClick(); });
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    // The rows stay visible when a filter changes; just printing is held back until the next
    // query, since the sub-title and names come from the controls at print time.
    const auto disablePrint = [this] { BtnPrint->setEnabled(false); };
    period.onChange(this, disablePrint);
    connect(edCZY000, &QComboBox::currentIndexChanged, this, disablePrint);
    // The label is more than a caption on screen: BtnPrintClick copies its text into the
    // sub-title, so the printed line says which of the two times the period refers to.
    connect(chkQRSJ, &QCheckBox::toggled, this, [this](bool on) {
        lblPeriod->setText(on ? S("确认时间") : S("缴款时间"));
        BtnPrint->setEnabled(false);
    });
    BtnPrint->setEnabled(false);
}

void TfrmMZSF_SFYJKTJ::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        period.preset();
        // An empty first entry with an empty value stands for no particular cashier, and
        // BtnQueryClick relies on it being at position 0.
        fillNames(*edCZY000, QString(), QString(), hisDb().query(S("SELECT ZWXM00, YGBH00 FROM BM_YGBM00 WHERE YGXZ00 = '3'")),
                  S("ZWXM00"), S("YGBH00"));
    });
}

// Runs the statistics and builds the grid's columns from the result, because the cashiers in it,
// and with them the GHKS columns, differ from run to run. A cashier of 0 is passed when the empty
// entry, or no entry at all, is chosen.
void TfrmMZSF_SFYJKTJ::BtnQueryClick()
{
    const qint64 cashier = edCZY000->currentIndex() > 0 ? edCZY000->currentValue().toLongLong() : 0;
    const BatchRun run = accountingStatistics(hisDb(), reportPeriod(period), cashier, chkQRSJ->isChecked());
    if (!run.ok()) {
        widgets::ShowMessageForm(S("收费员现金缴款清单统计失败!"), run.message, run.detail);
        return;
    }
    // Owns the bytes of names and titles. showColumns takes plain character pointers, so something
    // has to keep the text alive until that call is over.
    std::vector<std::pair<QByteArray, QByteArray>> columns;
    // A column is kept if it gets a title: the item name, the total, or a GHKS column that has a
    // caption in the run. Others are dropped. With captions for GHKS01 and GHKS02 but none for
    // GHKS03, the third one does not appear.
    for (const QString& c : run.rows.columns()) {
        const QString upper = c.toUpper();
        QString title;
        if (upper == u"GHRQ00")
            title = S("项目名称");
        else if (upper == u"XMHJ00")
            title = S("合计");
        else if (upper.startsWith(u"GHKS") && run.captions.count(upper))
            title = run.captions.at(upper);
        if (!title.isEmpty())
            columns.emplace_back(upper.toUtf8(), title.toUtf8());
    }
    // The item name first, the cashiers' columns, the total last.
    std::stable_sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) {
        const auto rank = [](const QByteArray& c) { return c == "GHRQ00" ? 0 : c == "XMHJ00" ? 2 : 1; };
        return rank(a.first) < rank(b.first);
    });
    // Holds pointers into `columns`, so it is filled after the sort, and `columns` must neither
    // change nor go out of scope before showColumns returns.
    std::vector<std::pair<const char*, const char*>> shown;
    for (const auto& [c, t] : columns)
        shown.emplace_back(c.constData(), t.constData());
    showColumns(*m_model, run.rows, shown);
    // With item name and total present, two cashiers make four columns and keep the default
    // widths; from three cashiers on, the columns are fitted to their contents.
    if (m_model->columnCount() > 4)
        DBGrid1->resizeColumnsToContents();
    BtnPrint->setEnabled(!run.rows.empty());
}

// Prints the grid as listed, with the window title as the report's title. The sub-title joins the
// period label, a colon and the pickers' text.
void TfrmMZSF_SFYJKTJ::BtnPrintClick()
{
    printing::TPrintParam param = printing::OperatorListParam(windowTitle());
    param.PreparerName = edCZY000->currentText();
    param.SubTitle = lblPeriod->text() + u':' + period.text();
    param.Grid = printing::sourceOf(*DBGrid1);
    printing::PrintGridReport(param, this);
}

} // namespace his::cashier
