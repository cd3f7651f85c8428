/*
 * Provides four card reports through one window class, with the kind fixed at construction and
 * deciding which controls exist. The first show fills the date, time and cashier filters; a query
 * then collects the period, runs the statement for its kind and passes the rows to showRows, which
 * loads the grid and switches the print buttons. Printing uses the loaded rows, but reads the
 * period text from the filter fields at that moment. The sales report prints its list through its
 * own banded layout, while the other kinds use the general grid report. Controls a kind lacks are
 * recognised by null pointers, so later code tests them before use.
 */
#include "CardReportWindows.h"

#include "cards/ui/CardLifeWindows.h"
#include "common/ui/Session.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::cards {

namespace {

using Columns = std::vector<std::pair<const char*, const char*>>;

// Pairs each caption with its result-set field, in display order, for ShowCardGrid; a field
// missing from the list is hidden in the grid. The tables are static, so the returned reference
// stays valid after the call.
const Columns& reportColumns(CardReportWindow::Kind kind)
{
    static const Columns issue = {{"收费员", "ZWXM00"}, {"免费卡(张数)", "MFZS00"}, {"收费卡(张数)", "SFZS00"}, {"合计(张数)", "HJZS00"},
                                  {"补购卡(张数)", "BGKS00"}};
    static const Columns business = {{"收费员", "SFYXM0"},        {"院内IC卡售出(张数)", "SCSL"}, {"医保卡售出(张数)", "SYBK"},
                                     {"IC卡回收(张数)", "HSSL"}, {"IC卡挂失(张数)", "GSSL"},     {"IC卡作废(张数)", "ZFSL"}};
    static const Columns lost = {{"姓名", "BRXM00"},   {"性别", "BRXB00"},   {"出生日期", "BRCSRQ"}, {"病历号", "BRBLH0"},
                                 {"病人费别", "FBMC00"}, {"投保类别", "YBMC00"}, {"医保卡号", "YBKH00"}, {"医保ID", "YBID00"},
                                 {"家庭住址", "BRJTDZ"}, {"联系电话", "BRDH00"}, {"挂失人", "zwxm00"},   {"挂失日期", "CZRQ01"},
                                 {"挂失时间", "CZSJ01"}, {"备注", "bz0000"}};
    static const Columns sales = {{"收费员", "YGBH00"},     {"总卖出(张)", "ZMCS00"},      {"总退卡(张)", "ZTKS00"},
                                  {"总报废(张)", "ZBFS00"}, {"当前病人持卡(张)", "ZYXS00"}};
    switch (kind) {
    case CardReportWindow::Kind::IssueSummary: return issue;
    case CardReportWindow::Kind::Business: return business;
    case CardReportWindow::Kind::LostCards: return lost;
    // Leaves the switch for the final return, so the function returns a table on every path.
    case CardReportWindow::Kind::Sales: break;
    }
    return sales;
}

QDateEdit* reportDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(S(name));
    d->setDisplayFormat(S("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QTimeEdit* reportTime(QWidget* parent, const char* name)
{
    auto* t = new QTimeEdit(parent);
    t->setObjectName(S(name));
    t->setDisplayFormat(S("HH:mm:ss"));
    return t;
}

} // namespace

CardReportWindow::CardReportWindow(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    // Both arrays are indexed by the numeric value of kind, so they must follow the order of the
    // enumerators, and a new kind needs an entry in each.
    static const char* const names[] = {"frmMZSF_ICKH00_HZTJ00", "frmMZSF_ICKH00_QKTJ00", "frmMZSF_BRJZKGS_CX", "frmMZSF_ICKXSQK"};
    static const char* const captions[] = {"门诊就诊卡汇总统计", "门诊就诊卡汇总统计", "门诊病人就诊卡挂失查询", "收费员IC卡销售情况报表"};
    setObjectName(S(names[int(kind)]));
    setWindowTitle(S(captions[int(kind)]));
    // The two time edits and the operator lookup are created together for these kinds only, so a
    // test of edFromTime also answers for edToTime.
    const bool summary = kind == Kind::IssueSummary || kind == Kind::Business;
    auto* filter = new QHBoxLayout;
    edFromDate = reportDate(this, "edFromDate");
    edToDate = reportDate(this, "edToDate");
    filter->addWidget(new QLabel(S("起始日期"), this));
    filter->addWidget(edFromDate);
    if (summary) {
        edFromTime = reportTime(this, "edFromTime");
        filter->addWidget(edFromTime);
    }
    filter->addWidget(new QLabel(S("终止日期"), this));
    filter->addWidget(edToDate);
    if (summary) {
        edToTime = reportTime(this, "edToTime");
        filter->addWidget(edToTime);
        edCZY000 = new widgets::TInputEditBDE(this);
        edCZY000->setObjectName(S("edCZY000"));
        edCZY000->setDataBaseName(S("His_DB"));
        edCZY000->QueryOption = widgets::StaffLookup(S("VW_SF_YGBM00"));
        filter->addWidget(new QLabel(S("操作员"), this));
        filter->addWidget(edCZY000);
    }
    if (kind == Kind::Sales) {
        edCZY000List = new QComboBox(this);
        // Shares its object name with the operator lookup above; the two never meet, because no
        // kind creates both.
        edCZY000List->setObjectName(S("edCZY000"));
        filter->addWidget(new QLabel(S("收费员"), this));
        filter->addWidget(edCZY000List);
    }
    BtnQuery = printing::namedButton(this, "BtnQuery", kind == Kind::LostCards ? "查询(&U)" : "统计(&U)");
    BtnPrint = printing::namedButton(this, "BtnPrint", kind == Kind::Sales ? "打印(&P)" : "打印列表(&P)");
    BtnSpecial = printing::namedButton(this, "BtnSpecial", kind == Kind::LostCards ? "特殊打印(&T)" : "特殊打印(&V)");
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    filter->addWidget(BtnQuery);
    filter->addStretch();
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = printing::rowList(this, "DBGrid1", m_model);
    auto* buttons = new QHBoxLayout;
    // Only the lost-card list gets a filter and a column chooser, hence the null tests on them
    // elsewhere.
    if (kind == Kind::LostCards) {
        DBGrid1Filter = new printing::TDbGridEhFilter(*DBGrid1);
        DBGridAgent = new printing::TDBgridEhAgent(*DBGrid1, this);
        BtnColumns = printing::namedButton(this, "BtnColumns", "显示设置(&O)");
        buttons->addWidget(BtnColumns);
    }
    buttons->addStretch();
    for (QPushButton* b : {BtnPrint, BtnSpecial, BtnExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
    // Nothing can be printed before a query; showRows enables these buttons once there are rows.
    for (QPushButton* b : {BtnPrint, BtnSpecial})
        b->setEnabled(false);
    if (BtnColumns)
        BtnColumns->setEnabled(false);

    // Wraps each handler in ui::guard, so it runs under the common error handling instead of
    // directly in the Qt slot. The handler is captured by value because the connection outlives
    // this constructor; the inner capture by reference is used only during the call.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { PrintList(); }));
    connect(BtnSpecial, &QPushButton::clicked, this, guarded([this] { SpecialPrint(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    if (BtnColumns)
        connect(BtnColumns, &QPushButton::clicked, this, guarded([this] {
                    DBGridAgent->AgentCreate();
                    DBGridAgent->ShowColumnChooser();
                }));
    if (edCZY000List)
        connect(edCZY000List, &QComboBox::currentTextChanged, this, [this](const QString& text) {
            // An emptied choice falls back to all cashiers. Setting the text raises the signal
            // again, but with non-empty text, so it stops after one round.
            if (text.isEmpty())
                edCZY000List->setCurrentText(S("全部"));
        });
}

CardReportWindow::~CardReportWindow() = default;

bool CardReportWindow::applySetup(const widgets::SetupCall&)
{
    // Every call gets the same answer, since the constructor alone fixes the kind of report.
    return false;
}

void CardReportWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before the work below, so a failure there is not retried on the next show, and filters
    // the operator has changed survive hiding and showing the window.
    m_shown = true;
    ui::guard(this, [this] {
        // The database server's date is used, so a wrong workstation clock does not shift the
        // default period.
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        // The bound keeps the cast within 0 to 3: a stored index of 7 becomes 3 and -1 becomes 0.
        if (edCZY000)
            edCZY000->InputFieldIndex = widgets::TSRMValue(qBound(0, common::gLookupFieldIndex, 3));
        if (edFromTime) {
            // The working hours come from parameters, with 08:00:00 and 17:00:00 as defaults. Text
            // that does not fit HH:mm:ss parses to an invalid time, which Qt ignores, so the edit
            // keeps the time it had.
            edFromTime->setTime(QTime::fromString(session::parameterValue(S("SF_TJKSSJ"), S("08:00:00")).trimmed(), S("HH:mm:ss")));
            edToTime->setTime(QTime::fromString(session::parameterValue(S("SF_TJJSSJ"), S("17:00:00")).trimmed(), S("HH:mm:ss")));
        }
        if (edCZY000List) {
            QStringList cashiers;
            // Each entry is the name and the number joined by an underscore, and BtnQueryClick
            // hands that whole text to RunCardSales, so its format matters beyond display.
            for (const db::Row& r : hisDb().query(S(" select ZWXM00||'_'||XKH000 CZYXM0 from VW_SF_SFY000 ")))
                cashiers << r.str(u"CZYXM0").trimmed();
            // Added last while index 0 is selected, so the first cashier is the initial choice,
            // and all cashiers only when the list is otherwise empty.
            cashiers << S("全部");
            edCZY000List->addItems(cashiers);
            edCZY000List->setCurrentIndex(0);
        }
        edFromDate->setFocus();
    });
}

void CardReportWindow::closeEvent(QCloseEvent* event)
{
    if (DBGrid1Filter)
        DBGrid1Filter->ClearFilter();
    QWidget::closeEvent(event);
}

QString CardReportWindow::periodText() const
{
    // Built from the filter fields as they stand now, not from the period of the last query. The
    // times are included only for the kinds that have time edits.
    const QString from = edFromDate->date().toString(S("yyyy-MM-dd")), to = edToDate->date().toString(S("yyyy-MM-dd"));
    if (edFromTime)
        return S("统计时间:") + from + u' ' + edFromTime->time().toString(S("HH:mm:ss")) + S(" 至 ") + to + u' '
               + edToTime->time().toString(S("HH:mm:ss"));
    return S("统计时间:") + from + S(" 至 ") + to;
}

void CardReportWindow::showRows(db::ResultSet rows)
{
    // Read before the rows are moved into the model, after which the local set can no longer be
    // asked.
    const bool any = !rows.empty();
    ShowCardGrid(DBGrid1, m_model, std::move(rows), reportColumns(m_kind));
    for (QPushButton* b : {BtnPrint, BtnSpecial})
        b->setEnabled(any);
    if (BtnColumns)
        BtnColumns->setEnabled(any);
}

void CardReportWindow::BtnQueryClick()
{
    db::Connection& db = hisDb();
    CardPeriod period;
    period.from = edFromDate->date();
    period.to = edToDate->date();
    // Kinds without time edits leave the times of the period at their defaults.
    if (edFromTime) {
        period.fromTime = edFromTime->time().toString(S("HH:mm:ss"));
        period.toTime = edToTime->time().toString(S("HH:mm:ss"));
    }
    switch (m_kind) {
    case Kind::IssueSummary:
        // A blank or all-space operator is passed as a null string. Other text goes on as typed,
        // since the trimming serves only the test.
        return showRows(CardIssueSummary(db, period, edCZY000->text().trimmed().isEmpty() ? QString() : edCZY000->text()));
    case Kind::Business:
        return showRows(CardBusinessSummary(db, period, edCZY000->text().trimmed().isEmpty() ? QString() : edCZY000->text()));
    case Kind::LostCards: {
        // Cleared before the new rows arrive, so a filter set on the previous result does not hide
        // some of them.
        DBGrid1Filter->ClearFilter();
        db::ResultSet rows = LostCardPatients(db, period.from, period.to);
        // Kept aside because the rows are moved away on the next line. The empty result is still
        // shown first, which clears the old list and disables printing before the message appears.
        const bool none = rows.empty();
        showRows(std::move(rows));
        if (none) {
            ui::message(this, S("信息提示"), S("查找不到满足条件的信息,请重新输入查询条件!"), ui::Icon::Information);
            edFromDate->setFocus();
        } else {
            DBGrid1->setFocus();
        }
        return;
    }
    case Kind::Sales: {
        // Taken once per query and reused by both print routes, so the sheet carries the time of
        // the query, not of the printing.
        PrintTime = db.serverNow().toString(S("yyyy-MM-dd HH:mm:ss"));
        CardSalesRun run = RunCardSales(db, edCZY000List->currentText(), period.from, period.to);
        // Returning here skips showRows, so the grid and its buttons stay as the previous query
        // left them.
        if (!run.ok) {
            ui::ShowMessageForm(S("门诊收费员IC卡销售统计失败"), run.message, run.detail);
            return;
        }
        return showRows(std::move(run.rows));
    }
    }
}

void CardReportWindow::PrintList()
{
    // Sales has a layout of its own and reports its standard exceptions itself, with a message
    // that includes the error text.
    if (m_kind == Kind::Sales) {
        try {
            TfrmMZSF_ICKXSQK_Print layout;
            layout.fill(m_model->rows(), S("统计时间：") + edFromDate->date().toString(S("yyyy-MM-dd")) + S(" 至 ")
                                               + edToDate->date().toString(S("yyyy-MM-dd")),
                        S("收费员：") + edCZY000List->currentText(), S("打印时间：") + PrintTime);
            // Replaces the 210 by 297 page of the layout with the operator's page size, and so has
            // to come before the preview. The title argument is empty because only the size is
            // used. The column positions do not scale with it.
            layout.report().paper = {printing::OperatorListParam({}).PageWidth, printing::OperatorListParam({}).PageLength};
            layout.preview(this);
        } catch (const std::exception& e) {
            ui::message(this, S("警告"), S("系统出现故障!请稍后重试!") + QString::fromUtf8(e.what()), ui::Icon::Critical);
        }
        return;
    }
    printing::PrintGridReport(listPrintParam(), this);
}

printing::TPrintParam CardReportWindow::listPrintParam() const
{
    // Starts from the operator's saved print settings and overrides only what the card reports fix
    // themselves, so anything not assigned below follows those settings.
    printing::TPrintParam p = printing::OperatorListParam(windowTitle());
    p.TotalCaption.clear();
    p.TotalText.clear();
    p.UnitText = S("单位：元");
    p.SubTitle = periodText();
    p.CheckerCaption = S("复核员签名：");
    p.PreparerCaption = S("制表人签名：");
    // The business report has no checker, so both the caption and the name are cleared, and the
    // preparer is captioned as the person printing.
    if (m_kind == Kind::Business) {
        p.CheckerCaption.clear();
        p.CheckerName.clear();
        p.PreparerCaption = S("打 印 人：");
    }
    if (m_kind == Kind::LostCards) {
        p.Title = S("门诊病人就诊卡挂失查询");
        p.PreparerName.clear();
    }
    // The grid kind is chosen per report: only the business summary is passed as Plain.
    p.Grid = printing::sourceOf(*DBGrid1, m_kind == Kind::Business ? printing::GridKind::Plain : printing::GridKind::Extended);
    return p;
}

void CardReportWindow::SpecialPrint()
{
    const QString today = hisDb().serverNow().toString(S("yyyy-MM-dd"));
    const QString dates = S("统计时间:") + edFromDate->date().toString(S("yyyy-MM-dd")) + S(" 至 ") + edToDate->date().toString(S("yyyy-MM-dd"));
    // These are the defaults, used unchanged by the issue summary; the blocks below replace only
    // the parts in which a kind differs.
    QString title = session::gHospitalShortName + windowTitle(), subtitle = periodText();
    QString footer = S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") + today;
    if (m_kind == Kind::Business)
        footer = S("打 印 人: ") + session::gOperatorName + S("   打印时间:") + today;
    if (m_kind == Kind::LostCards) {
        title = session::gHospitalShortName + S("门诊病人就诊卡挂失查询");
        subtitle = dates;
    }
    if (m_kind == Kind::Sales) {
        title = session::gHospitalShortName + S("门诊收费员IC卡销售统计报表");
        subtitle = dates;
        // Uses the time stored by the last query, where the other kinds print today's date.
        footer = S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") + PrintTime;
    }
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), title, subtitle, footer, {}, {}, {}, this);
}

// Lays out fixed geometry only; the texts and rows come later through fill, which finds the labels
// by the names given here, so a renamed label must be changed in both places.
TfrmMZSF_ICKXSQK_Print::TfrmMZSF_ICKXSQK_Print()
{
    using report::BandKind;
    report::BandReport& r = report();
    r.documentName = S("收费员IC卡销售情况统计表");
    r.paper = {210, 297};
    // Leaves 210 - 10 - 10 = 190 mm of width, which the five columns of 38 mm fill exactly.
    r.margins = {10, 10, 10, 10};
    report::TextFont title;
    title.pointSize = 14;
    title.bold = true;
    report::TextFont plain;
    plain.pointSize = 10;
    report::Band& t = r.band(BandKind::Title);
    t.heightMm = 30;
    t.addLabel(S("qrlTitle"), QRectF(0, 0, 190, 8), {}, title, Qt::AlignHCenter | Qt::AlignTop);
    t.addLabel(S("qrlPeriod"), QRectF(0, 10, 120, 0), {}, plain);
    t.addLabel(S("qrlCashier"), QRectF(120, 10, 70, 0), {}, plain);
    // Parallel arrays: entry i of each describes the same column. They repeat the sales columns of
    // reportColumns, so a change to one list needs the same change in the other.
    const char* heads[] = {"收费员", "总卖出(张)", "总退卡(张)", "总报废(张)", "当前病人持卡(张)"};
    const char* fields[] = {"YGBH00", "ZMCS00", "ZTKS00", "ZBFS00", "ZYXS00"};
    report::Band& d = r.band(BandKind::Detail);
    d.heightMm = 6;
    for (int i = 0; i < 5; ++i) {
        // Heading and cell share x and width so that their boxes line up; the fifth column runs
        // from 152 to 190 mm. The headings lie in the title band from 20 to 28 mm, inside its
        // height of 30.
        const QRectF head(i * 38, 20, 38, 8), cell(i * 38, 0, 38, 6);
        t.addBox(head);
        t.addLabel({}, head, S(heads[i]), plain, Qt::AlignCenter);
        d.addBox(cell);
        d.addField(S("qrdb") + QString::fromLatin1(fields[i]), cell, QString::fromLatin1(fields[i]), {}, plain, Qt::AlignCenter);
    }
    report::Band& s = r.band(BandKind::Summary);
    s.heightMm = 8;
    s.addLabel(S("qrlPrintTime"), QRectF(0, 2, 190, 0), {}, plain);
}

void TfrmMZSF_ICKXSQK_Print::fill(const db::ResultSet& rows, const QString& period, const QString& cashier, const QString& printTime)
{
    // The title, period, cashier and print time labels were created empty, so this must run before
    // the preview.
    label(S("qrlTitle")).setText(session::gHospitalShortName + S("门诊收费员IC卡销售情况统计表"));
    label(S("qrlPeriod")).setText(period);
    label(S("qrlCashier")).setText(cashier);
    label(S("qrlPrintTime")).setText(printTime);
    setRows(std::make_shared<report::ResultSetRows>(rows));
}

} // namespace his::cards
