/*
 * Six report windows over patients' deposits, from balance summaries to receipt-number usage, plus
 * the helpers they share. Each window builds its controls in the constructor, presets its period
 * on the first show, runs a query when asked and hands the result to depShow, which refills a
 * DepositFiguresModel behind the grid. Printing works from that grid or model and does not query
 * the figures again, while the period text is read from the editors at print time. That is why a
 * changed period disables the print button, and in some windows empties the grid too: rows and
 * printed period have to belong together. Button handlers that query or print run inside
 * ui::guard.
 */
#include "DepositBalanceWindows.h"

#include "common/ui/Session.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/report/Format.h"
#include "platform/report/Preview.h"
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
#include "widgets/ui/TInputEditBDE.h"
#include "slips/ui/ReportLayout.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <functional>

// Stays outside the namespace because Q_INIT_RESOURCE declares an external function and cannot be
// used inside one.
static void initDepositTemplates() { Q_INIT_RESOURCE(deposit_templates); }

namespace his::accounts {

// Puts the built-in report template into the given folder under the name
// TfrmZYSF_BB_YJJFPRTJB::Print looks for. An existing file is left alone, so a template adapted on
// site survives later calls.
void InstallDepositInvoiceUsageTemplate(const QString& folder)
{
    // Has to run before the ":/accounts/..." path is opened: resources linked in from a static
    // library are not registered by themselves.
    initDepositTemplates();
    const QString target = QDir(folder).filePath(TfrmZYSF_BB_YJJFPRTJB::TemplateFileName());
    // A file copied out of a Qt resource comes out read-only, so the owner gets write permission
    // back. This happens only after a successful copy; an already present file keeps its
    // permissions.
    if (!QFileInfo::exists(target) && QFile::copy(QStringLiteral(":/accounts/templates/deposit_invoice_usage.fr3"), target))
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// Money as "#,##0.00" (or the window's own format) in the named columns; everything else as fetched.
class DepositFiguresModel : public printing::ResultSetModel {
public:
    // The field names decide which columns count as money, so the formatting follows a column
    // wherever a window places it.
    DepositFiguresModel(QObject* parent, QStringList moneyFields, QString format = QStringLiteral("#,##0.00"))
        : ResultSetModel(parent), m_fields(std::move(moneyFields)), m_format(std::move(format))
    {
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the displayed text changes; other roles reach the base model untouched. A null
        // amount also falls through to the base, so it is not shown as a zero.
        if (role == Qt::DisplayRole) {
            const QString field = rows().columns().value(index.column());
            const db::Value v = rows()[index.row()].at(index.column());
            if (m_fields.contains(field, Qt::CaseInsensitive) && !v.isNull())
                return report::formatMoney(v.toMoney(), m_format);
        }
        return ResultSetModel::data(index, role);
    }
    // Adds the stored amounts, not the formatted text, over the rows the model holds at that
    // moment. Footers and totals are built from it, so it has to be called after depShow has set
    // the rows.
    Money sum(const QString& field) const
    {
        Money total;
        // The field must be one of those given to depShow, since the model's rows carry just these
        // columns.
        for (const db::Row& r : rows())
            total += r.money(field);
        return total;
    }

private:
    QStringList m_fields;
    QString m_format;
};

namespace {

QPushButton* depButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(S(caption), parent);
    b->setObjectName(S(name));
    // In a dialog, push buttons are auto-default and Enter would press one of them; switching this
    // off keeps Enter from starting a query or a print.
    b->setAutoDefault(false);
    return b;
}

// No date is set here: the editor holds Qt's default until the window's first showEvent fills it
// in.
QDateEdit* depDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(S(name));
    d->setDisplayFormat(S("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// The initial time matters beyond the first paint: it remains when a configured time turns out to
// be unreadable (see depPresetCutOff).
QTimeEdit* depTime(QWidget* parent, const char* name, QTime initial)
{
    auto* t = new QTimeEdit(initial, parent);
    t->setObjectName(S(name));
    t->setDisplayFormat(S("HH:mm:ss"));
    return t;
}

// The period row of a report: its two labelled dates (with times where the report has them),
// any further fields, then the buttons on the right.
QHBoxLayout* depPeriodRow(QWidget* window, const char* fromLabel, QDateEdit* fromDate, QTimeEdit* fromTime,
                          const char* toLabel, QDateEdit* toDate, QTimeEdit* toTime,
                          std::initializer_list<QWidget*> fields, std::initializer_list<QPushButton*> buttons)
{
    // The layout is created without a parent, so the caller must add it to the window's layout,
    // which then takes ownership.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(S(fromLabel), window));
    row->addWidget(fromDate);
    // A report by whole days passes nullptr for both times and gets a row of dates only.
    if (fromTime)
        row->addWidget(fromTime);
    row->addWidget(new QLabel(S(toLabel), window));
    row->addWidget(toDate);
    if (toTime)
        row->addWidget(toTime);
    for (QWidget* f : fields)
        row->addWidget(f);
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

// A changed period makes what is shown stale.
void depOnPeriodChange(QWidget* window, std::initializer_list<QDateEdit*> dates, std::initializer_list<QTimeEdit*> times,
                       const std::function<void()>& stale)
{
    // The window is the context object, so the connections end with it. The signals also fire when
    // code sets a date or time, so the first-show presets block them.
    for (QDateEdit* d : dates)
        QObject::connect(d, &QDateEdit::dateChanged, window, stale);
    for (QTimeEdit* t : times)
        QObject::connect(t, &QTimeEdit::timeChanged, window, stale);
}

// The view does not own its model; the callers give the model the window as parent.
QTableView* depGrid(QWidget* parent, const char* name, printing::ResultSetModel* model)
{
    auto* g = new QTableView(parent);
    g->setObjectName(S(name));
    g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A read-only list: Tab goes on to the next control.
    g->setTabKeyNavigation(false);
    return g;
}

// The rows under the given columns in the given order, titled.
void depShow(printing::ResultSetModel& model, const db::ResultSet& rows, const std::vector<std::pair<const char*, const char*>>& columns)
{
    QStringList fields, titles;
    for (const auto& [field, title] : columns) {
        fields << S(field);
        titles << S(title);
    }
    db::ResultSet shown(fields);
    // A field the query did not return becomes a null value rather than an error, so every row has
    // as many values as there are headings.
    for (const db::Row& r : rows) {
        std::vector<db::Value> values;
        for (const QString& f : fields)
            values.push_back(r.has(f) ? r.value(f) : db::Value());
        shown.append(std::move(values));
    }
    model.setRows(std::move(shown), titles);
}

// The day comes from the database server, not from the workstation's clock, so it needs a working
// connection and is called inside ui::guard when a window is first shown.
QDate depToday() { return hisDb().serverNow().date(); }
// The form the day queries take: 5 March 2024 becomes "20240305", while depShown gives
// "2024-03-05" for printed lines.
QString depDay(const QDateEdit* d) { return d->date().toString(S("yyyyMMdd")); }
QString depShown(const QDateEdit* d) { return d->date().toString(S("yyyy-MM-dd")); }

// Reads the editors at the moment of the call, so a query and a later print agree only while the
// editors stay unchanged.
ReportPeriod depPeriod(const QDateEdit* fromDate, const QTimeEdit* fromTime, const QDateEdit* toDate, const QTimeEdit* toTime)
{
    ReportPeriod p;
    p.fromDate = fromDate->date();
    p.toDate = toDate->date();
    p.fromTime = fromTime->time().toString(S("HH:mm:ss"));
    p.toTime = toTime->time().toString(S("HH:mm:ss"));
    return p;
}

// The period between cut-offs: `kind` decides whether cut-off times are kept at all.
void depPresetCutOff(QDateEdit* fromDate, QTimeEdit* fromTime, QDateEdit* toDate, QTimeEdit* toTime, const char* kind,
                     const QString& start, const QString& end)
{
    // Fetched before any editor is touched, so a failure here leaves the old period whole.
    const ReportPeriod p = cashier::cutOffPeriod(hisDb(), depToday(), S(kind), start, end);
    // Without the blockers, setting a date would run depFollowCutOff, which could overwrite the
    // times, and would also mark the result as stale.
    const QSignalBlocker b1(fromDate), b2(fromTime), b3(toDate), b4(toTime);
    fromDate->setDate(p.fromDate);
    toDate->setDate(p.toDate);
    // Text that is not exactly HH:mm:ss gives an invalid QTime, which setTime ignores. "08:30:00"
    // is taken, but "08:30" or an empty text leaves the time the editor already had.
    fromTime->setTime(QTime::fromString(p.fromTime, S("HH:mm:ss")));
    toTime->setTime(QTime::fromString(p.toTime, S("HH:mm:ss")));
}

// A changed date takes its weekday's cut-off time when one is kept.
void depFollowCutOff(QWidget* window, QDateEdit* date, QTimeEdit* time, bool fromTime)
{
    // With no cut-off for that day the time stays as it is. When one is set, the time editor's own
    // signal fires too and marks the result as stale. The inner lambda refers to the local `day`,
    // so ui::guard must run it before returning.
    QObject::connect(date, &QDateEdit::dateChanged, window, [window, time, fromTime](const QDate& day) {
        ui::guard(window, [&] {
            if (const std::optional<QString> cut = cashier::cutOffTimeOf(day, fromTime))
                time->setTime(QTime::fromString(*cut, S("HH:mm:ss")));
        });
    });
}

// Applies the operator's search settings to a staff lookup field. The windows call it on first
// show rather than in the constructor.
void depLookup(widgets::TInputEditBDE& edit)
{
    // The clamp keeps the cast within 0 to 3: a stored 7 becomes 3 and a -1 becomes 0.
    edit.InputFieldIndex = widgets::TSRMValue(qBound(0, common::gLookupFieldIndex, 3));
    edit.QueryOption.RecordNumber = session::chargeParameters.operatorLookup.lookupRecordCount;
    // Index 0 selects pvXHPP; any other value, even an unexpected one, selects pvQHPP.
    edit.PPFX = common::gLookupMatchModeIndex == 0 ? widgets::TPPFXValue::pvXHPP : widgets::TPPFXValue::pvQHPP;
}

QString depFooterLine() { return S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") + depToday().toString(S("yyyy-MM-dd")); }

// A grid with footers: a static text on the first column, sums or counts on the named ones.
printing::GridSource depFooterSource(QTableView* grid, const QString& firstText,
                                     std::function<std::vector<std::pair<QString, printing::GridFooter>>()> footers)
{
    // Nothing is computed here: the returned function reads the grid and calls `footers` when the
    // print code runs it, so sums reflect the model at that time. It holds a plain pointer to the
    // grid, which has to outlive it.
    return [grid, firstText, footers] {
        printing::GridData data = printing::gridOf(*grid, printing::GridKind::Extended);
        data.sumListActive = true;
        if (!data.columns.empty())
            data.columns[0].footer = {printing::GridFooter::Kind::Static, std::nullopt, firstText};
        // Runs after the static text is placed, so a footer named for the first column would
        // replace that text. A field that is not among the grid's columns is skipped.
        for (const auto& [field, footer] : footers()) {
            const int c = data.columnIndex(field);
            if (c >= 0)
                data.columns[size_t(c)].footer = footer;
        }
        return data;
    };
}

// The sum is worked out by the caller and carried along as a finished value.
printing::GridFooter depSum(Money m) { return {printing::GridFooter::Kind::Sum, m, {}}; }

} // namespace

// ---- the balance summary and check table ----

TfrmZYSF_YJJYEHDB_TJ0000::TfrmZYSF_YJJYEHDB_TJ0000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_YJJYEHDB_TJ0000"));
    m_title = S("预交金余额汇总报表");
    setWindowTitle(m_title);
    resize(900, 420);
    edFromDate = depDate(this, "edFromDate");
    edFromTime = depTime(this, "edFromTime", QTime(0, 0));
    edToDate = depDate(this, "edToDate");
    edToTime = depTime(this, "edToTime", QTime(23, 59, 59));
    btnQuery = depButton(this, "btnQuery", "统计(&U)");
    btnPrint = depButton(this, "btnPrint", "打印列表(&P)");
    btnExit = depButton(this, "btnExit", "退出(&X)");
    // BQYE00 is listed although only the check variant shows it; a name with no matching column
    // has no effect.
    m_model = new DepositFiguresModel(this, {S("QQJC00"), S("BQZJ00"), S("BQJS00"), S("BQJC00"), S("BQYE00")});
    DBGrid1 = depGrid(this, "DBGrid1", m_model);

    auto* top = depPeriodRow(this, "开始时间:", edFromDate, edFromTime, "截止时间:", edToDate, edToTime, {},
                             {btnQuery, btnPrint, btnExit});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);

    connect(btnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { RunReport(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { PrintList(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    depFollowCutOff(this, edFromDate, edFromTime, true);
    depFollowCutOff(this, edToDate, edToTime, false);
    // The rows stay on screen, but cannot be printed under a period they were not counted for
    // until the next run.
    depOnPeriodChange(this, {edFromDate, edToDate}, {edFromTime, edToTime}, [this] { btnPrint->setEnabled(false); });
    btnPrint->setEnabled(false);
}

// Lets the opener configure the window by name. False tells the caller that the call was not
// handled; SetTitle is the one name taken here.
bool TfrmZYSF_YJJYEHDB_TJ0000::applySetup(const widgets::SetupCall& call)
{
    if (call.name != QLatin1String("SetTitle"))
        return false;
    SetTitle(call.argument);
    return true;
}

// More than a caption: RunReport compares this text with DepositCheckTitle() to choose the
// variant, so the columns change at the next run, not at once.
void TfrmZYSF_YJJYEHDB_TJ0000::SetTitle(const QString& title)
{
    m_title = title;
    setWindowTitle(title);
}

void TfrmZYSF_YJJYEHDB_TJ0000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window appears again, and presetting again would discard
    // the period the user chose. The flag is set before the guarded work, so a failed preset is
    // not repeated either.
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        depPresetCutOff(edFromDate, edFromTime, edToDate, edToTime, "0", session::chargeParameters.lists.statStartTime.trimmed(),
                        session::chargeParameters.lists.statEndTime.trimmed());
    });
}

ReportPeriod TfrmZYSF_YJJYEHDB_TJ0000::period() const { return depPeriod(edFromDate, edFromTime, edToDate, edToTime); }

// Fetches the figures for the period, shapes them into rows for the plain or the check variant and
// shows them. The figures are also kept in m_figures.
void TfrmZYSF_YJJYEHDB_TJ0000::RunReport()
{
    m_figures = DepositCheckFiguresOf(hisDb(), period(), session::chargeParameters.accounts.sfyjxgsjqy.trimmed() == u"Y");
    const bool check = m_title == DepositCheckTitle();
    std::vector<std::pair<const char*, const char*>> columns{
        {"XMMC00", "项目"}, {"QQJC00", "前期结存"}, {"BQZJ00", "本期增加"}, {"BQJS00", "本期减少"}, {"BQJC00", "本期结存"}};
    // The check variant appends BQYE00 as a sixth column. For some hospitals the last two trade
    // places, so the order ends BQYE00, BQJC00 instead of BQJC00, BQYE00. The swap touches indexes
    // 4 and 5, so it must stay inside this branch, where the sixth column exists.
    if (check) {
        columns.push_back({"BQYE00", "本期差额"});
        if (DepositCheckSwapsLastColumns(session::gHospitalId))
            std::swap(columns[4], columns[5]);
    }
    depShow(*m_model, DepositCheckRows(m_figures, check), columns);
    btnPrint->setEnabled(m_model->rowCount() > 0);
}

// Starts from the general operator list settings and overrides them. The total caption and text
// are emptied because this list prints no total line.
void TfrmZYSF_YJJYEHDB_TJ0000::PrintList()
{
    printing::TPrintParam p = printing::OperatorListParam(windowTitle());
    p.TotalCaption.clear();
    p.TotalText.clear();
    p.SubTitle = S("统计时间:") + period().text(S(" 至 "));
    p.Title = session::gHospitalShortName + S("门诊") + windowTitle();
    p.Grid = printing::sourceOf(*DBGrid1, printing::GridKind::Plain);
    printing::PrintGridReport(p, this);
}

// ---- the balance details ----

namespace {
// Shared by the by-day and by-patient grids, each of which puts its own columns in front. The
// positions count: hideWalletColumns expects DZQBSR at index 5 and DZQBTC at index 6, so a column
// inserted before them means adjusting its numbers.
const std::vector<std::pair<const char*, const char*>> DepDetailColumns{
    {"SQJC00", "上期结存"},          {"BQZJ00", "本期增加|小计"},       {"YJJSR0", "本期增加|收预交金"},
    {"YJJTC0", "本期增加|退预交金"}, {"YBZR00", "本期增加|医保转入"},   {"DZQBSR", "本期增加|收电子钱包"},
    {"DZQBTC", "本期增加|退电子钱包"}, {"BQJS00", "本期减少"},          {"BQJC00", "本期结存"}};
// Names the same fields as DepDetailColumns; a money column added there needs an entry here to be
// formatted.
const QStringList DepDetailMoney{S("SQJC00"), S("BQZJ00"), S("YJJSR0"), S("YJJTC0"), S("YBZR00"),
                                    S("DZQBSR"), S("DZQBTC"), S("BQJS00"), S("BQJC00")};
} // namespace

// Two grids with their own models share the space and one is visible at a time. The by-day grid
// belongs to the first radio button, the by-patient grid to the other two.
TfrmMZSF_YJJYE0_MXBB00::TfrmMZSF_YJJYE0_MXBB00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_YJJYE0_MXBB00"));
    setWindowTitle(S("门诊预交金余额明细表"));
    resize(1000, 560);
    edFromDate = depDate(this, "edFromDate");
    edToDate = depDate(this, "edToDate");
    btnQuery = depButton(this, "btnQuery", "统计(&U)");
    btnPrint = depButton(this, "btnPrint", "打印(&P)");
    btnSpecialPrint = depButton(this, "btnSpecialPrint", "特殊打印(&T)");
    btnExit = depButton(this, "btnExit", "退出(&X)");
    rbByDay = new QRadioButton(S("按日期显示(&R)"), this);
    rbByDay->setObjectName(S("rbByDay"));
    rbByPatient = new QRadioButton(S("按病人显示(&B)"), this);
    rbByPatient->setObjectName(S("rbByPatient"));
    rbSettled = new QRadioButton(S("按本期预交金结算明细病人(&D)"), this);
    rbSettled->setObjectName(S("rbSettled"));
    rbByDay->setChecked(true);
    m_byDay = new DepositFiguresModel(this, DepDetailMoney);
    m_byPatient = new DepositFiguresModel(this, DepDetailMoney);
    DBGridEh1 = depGrid(this, "DBGridEh1", m_byDay);
    DBGridEh2 = depGrid(this, "DBGridEh2", m_byPatient);
    DBGridEh2->hide();
    lbFooter = new QLabel(this);
    lbFooter->setObjectName(S("lbFooter"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("开始时间:"), this));
    top->addWidget(edFromDate);
    top->addWidget(new QLabel(S("截止时间:"), this));
    top->addWidget(edToDate);
    for (QPushButton* b : {btnQuery, btnPrint, btnSpecialPrint, btnExit})
        top->addWidget(b);
    top->addStretch();
    auto* radios = new QHBoxLayout;
    for (QRadioButton* r : {rbByDay, rbByPatient, rbSettled})
        radios->addWidget(r);
    radios->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(radios);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(DBGridEh2, 1);
    layout->addWidget(lbFooter);

    connect(btnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { Search(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { PrintList(); }); });
    connect(btnSpecialPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { PrintSpecial(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    // `clicked` fires once, for the button the user pressed; `toggled` would run this twice per
    // change, for the button switched off as well. Results are emptied first, so rows of one mode
    // are not left showing under another.
    for (QRadioButton* r : {rbByDay, rbByPatient, rbSettled})
        connect(r, &QRadioButton::clicked, this, [this] {
            closeResults();
            DBGridEh1->setVisible(rbByDay->isChecked());
            DBGridEh2->setVisible(!rbByDay->isChecked());
            lbFooter->setVisible(rbByDay->isChecked());
            btnSpecialPrint->setEnabled(!rbByDay->isChecked());
        });
    depOnPeriodChange(this, {edFromDate, edToDate}, {}, [this] { closeResults(); });
    btnPrint->setEnabled(false);
    btnSpecialPrint->setEnabled(false);
}

// On the first show only, sets both dates to the server's day. The signals are blocked, so
// closeResults is called once, explicitly, and gives the still empty grids their headings.
void TfrmMZSF_YJJYE0_MXBB00::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        const QSignalBlocker b1(edFromDate), b2(edToDate);
        edFromDate->setDate(depToday());
        edToDate->setDate(depToday());
        closeResults();
    });
}

// The last case needs no test of its own: with neither of the first two checked, rbSettled is the
// choice.
BalanceDetail TfrmMZSF_YJJYE0_MXBB00::detail() const
{
    return rbByDay->isChecked() ? BalanceDetail::ByDay : rbByPatient->isChecked() ? BalanceDetail::ByPatient : BalanceDetail::SettledPatients;
}

QTableView* TfrmMZSF_YJJYE0_MXBB00::shownGrid() const { return rbByDay->isChecked() ? DBGridEh1 : DBGridEh2; }

// Empties both grids but keeps their headings, so a change of mode or period leaves no old rows in
// either one.
void TfrmMZSF_YJJYE0_MXBB00::closeResults()
{
    std::vector<std::pair<const char*, const char*>> day{{"JFRQ00", "日期"}}, patient{{"BRBLH0", "病历号"}, {"BRXM00", "姓名"}};
    day.insert(day.end(), DepDetailColumns.begin(), DepDetailColumns.end());
    patient.insert(patient.end(), DepDetailColumns.begin(), DepDetailColumns.end());
    depShow(*m_byDay, {}, day);
    depShow(*m_byPatient, {}, patient);
    hideWalletColumns();
    lbFooter->clear();
    // Both models are empty at this point, so passing either of them disables the two print
    // buttons.
    followResult(*m_byDay);
}

// Without the wallet its two columns stay hidden in both grids and prints.
void TfrmMZSF_YJJYE0_MXBB00::hideWalletColumns()
{
    // Any setting other than "0" shows the wallet columns, an empty one included.
    const bool wallet = session::chargeParameters.payments.useEWallet.trimmed() != u"0";
    for (QTableView* g : {DBGridEh1, DBGridEh2}) {
        // The offset is the number of columns in front of the shared ones: one for the day, two
        // for the patient. The wallet columns are therefore 6 and 7 in the first grid, 7 and 8 in
        // the second.
        const int offset = g == DBGridEh1 ? 1 : 2;
        g->setColumnHidden(offset + 5, !wallet);
        g->setColumnHidden(offset + 6, !wallet);
    }
}

void TfrmMZSF_YJJYE0_MXBB00::followResult(const DepositFiguresModel& model)
{
    const bool any = model.rowCount() > 0;
    btnPrint->setEnabled(any);
    btnSpecialPrint->setEnabled(any);
}

// Runs the query for the chosen mode and fills the matching model, then hides the wallet columns
// again and sets the print buttons by whether rows came back. The days go to the query as yyyyMMdd
// text.
void TfrmMZSF_YJJYE0_MXBB00::Search()
{
    const db::ResultSet rows = DepositBalanceDetails(hisDb(), depDay(edFromDate), depDay(edToDate), detail());
    if (detail() == BalanceDetail::ByDay) {
        std::vector<std::pair<const char*, const char*>> day{{"JFRQ00", "日期"}};
        day.insert(day.end(), DepDetailColumns.begin(), DepDetailColumns.end());
        depShow(*m_byDay, rows, day);
        hideWalletColumns();
        // The same four sums that PrintSpecial puts under the printed columns; a change to one
        // belongs in both.
        lbFooter->setText(S("合计  本期增加:") + report::formatMoney(m_byDay->sum(S("BQZJ00")), S("#,##0.00")) + S("  收电子钱包:")
                          + report::formatMoney(m_byDay->sum(S("DZQBSR")), S("#,##0.00")) + S("  退电子钱包:")
                          + report::formatMoney(m_byDay->sum(S("DZQBTC")), S("#,##0.00")) + S("  本期减少:")
                          + report::formatMoney(m_byDay->sum(S("BQJS00")), S("#,##0.00")));
        followResult(*m_byDay);
    } else {
        // Both patient modes use this grid. The footer label is not filled here, as the radio
        // buttons hide it in these modes.
        std::vector<std::pair<const char*, const char*>> patient{{"BRBLH0", "病历号"}, {"BRXM00", "姓名"}};
        patient.insert(patient.end(), DepDetailColumns.begin(), DepDetailColumns.end());
        depShow(*m_byPatient, rows, patient);
        hideWalletColumns();
        followResult(*m_byPatient);
    }
}

// Prints whichever grid is visible. Its period text comes from the editors, which match the rows
// because a changed date empties the result.
void TfrmMZSF_YJJYE0_MXBB00::PrintList()
{
    printing::TPrintParam p = printing::OperatorListParam(windowTitle());
    p.TotalCaption.clear();
    p.TotalText.clear();
    p.SubTitle = S("统计时间:") + depShown(edFromDate) + S(" 至 ") + depShown(edToDate);
    p.Title = session::gHospitalShortName + windowTitle();
    p.Grid = printing::sourceOf(*shownGrid(), printing::GridKind::Extended);
    printing::PrintGridReport(p, this);
}

// Prints the visible grid as a sheet whose title names the mode, since the two patient modes share
// a grid and their columns alone would not tell them apart.
void TfrmMZSF_YJJYE0_MXBB00::PrintSpecial()
{
    const QString how = rbByDay->isChecked()       ? S("(按日期显示)")
                        : rbByPatient->isChecked() ? S("(按病人显示)")
                                                   : S("(按本期预交金结算明细病人)");
    printing::GridSource source = printing::sourceOf(*shownGrid(), printing::GridKind::Extended);
    // Only the by-day sheet gets a totals row; the patient modes print the grid as it stands.
    if (rbByDay->isChecked())
        source = depFooterSource(DBGridEh1, S("合计"), [this] {
            return std::vector<std::pair<QString, printing::GridFooter>>{{S("BQZJ00"), depSum(m_byDay->sum(S("BQZJ00")))},
                                                                         {S("DZQBSR"), depSum(m_byDay->sum(S("DZQBSR")))},
                                                                         {S("DZQBTC"), depSum(m_byDay->sum(S("DZQBTC")))},
                                                                         {S("BQJS00"), depSum(m_byDay->sum(S("BQJS00")))}};
        });
    printing::PrintGridSheet(source, session::gHospitalShortName + S("门诊预交金余额明细统计") + how,
                             S("统计时间:") + depShown(edFromDate) + S(" 至 ") + depShown(edToDate), depFooterLine(), {}, {}, {},
                             this);
}

// ---- receipts and refunds by mode ----

namespace {
// The first column is the row's caption. Search and Print loop from index 1 and sum every column
// after it, amounts and counts alike, so a column added here must be numeric or those loops need a
// change.
const std::vector<std::pair<const char*, const char*>> DepInOutColumns{
    {"XM", "项目"},          {"HJ", "合计"},          {"XJJE", "现金|金额"},     {"XJZS", "现金|张数"},
    {"YHJE", "转账|金额"},   {"YHZS", "转账|张数"},   {"YBJE", "医保|金额"},     {"YBZS", "医保|张数"},
    {"KJE", "银行卡|金额"},  {"KZS", "银行卡|张数"},  {"DZQBJE", "电子钱包|金额"}, {"DZQBZS", "电子钱包|张数"}};
} // namespace

TfrmMZSF_YJJST0_HZ0000::TfrmMZSF_YJJST0_HZ0000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_YJJST0_HZ0000"));
    setWindowTitle(S("门诊预交金收退汇总表"));
    resize(1000, 360);
    edFromDate = depDate(this, "edFromDate");
    edFromTime = depTime(this, "edFromTime", QTime(0, 0));
    edToDate = depDate(this, "edToDate");
    edToTime = depTime(this, "edToTime", QTime(23, 59, 59));
    edCZY000 = new widgets::TInputEditBDE(this);
    edCZY000->setObjectName(S("edCZY000"));
    edCZY000->setDataBaseName(S("His_DB"));
    edCZY000->QueryOption = widgets::StaffLookup(S("VW_SF_YGBM00"));
    btnQuery = depButton(this, "btnQuery", "统计(&U)");
    btnPrint = depButton(this, "btnPrint", "打印(&P)");
    btnSpecialPrint = depButton(this, "btnSpecialPrint", "特殊打印(&T)");
    btnExit = depButton(this, "btnExit", "退出(&X)");
    // Lists the amounts but not the counts, which are displayed as fetched. With "0.00" there is
    // no thousands separator: 1234.5 reads 1234.50, not 1,234.50.
    m_model = new DepositFiguresModel(this, {S("HJ"), S("XJJE"), S("YHJE"), S("YBJE"), S("KJE"), S("DZQBJE")}, S("0.00"));
    DBGridEh1 = depGrid(this, "DBGridEh1", m_model);
    lbFooter = new QLabel(this);
    lbFooter->setObjectName(S("lbFooter"));

    auto* top = depPeriodRow(this, "操作日期", edFromDate, edFromTime, "至", edToDate, edToTime,
                             {new QLabel(S("收费员"), this), edCZY000}, {btnQuery, btnPrint, btnSpecialPrint, btnExit});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(lbFooter);

    connect(btnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { Search(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { Print(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    depOnPeriodChange(this, {edFromDate, edToDate}, {edFromTime, edToTime}, [this] { closeResult(); });
    btnPrint->setEnabled(false);
    btnSpecialPrint->setEnabled(false);
}

// First show only: server day, configured start and end times, and the cashier lookup settings. A
// configured time that cannot be read leaves the constructor's 00:00:00 or 23:59:59.
void TfrmMZSF_YJJST0_HZ0000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        const QSignalBlocker b1(edFromDate), b2(edToDate), b3(edFromTime), b4(edToTime);
        edFromDate->setDate(depToday());
        edToDate->setDate(depToday());
        edFromTime->setTime(QTime::fromString(session::chargeParameters.lists.statStartTime.trimmed(), S("HH:mm:ss")));
        edToTime->setTime(QTime::fromString(session::chargeParameters.lists.statEndTime.trimmed(), S("HH:mm:ss")));
        depLookup(*edCZY000);
        closeResult();
    });
}

ReportPeriod TfrmMZSF_YJJST0_HZ0000::period() const { return depPeriod(edFromDate, edFromTime, edToDate, edToTime); }

// Leaves only the headings, clears the totals and disables the buttons, so nothing from the
// earlier period can be taken for the new one.
void TfrmMZSF_YJJST0_HZ0000::closeResult()
{
    depShow(*m_model, {}, DepInOutColumns);
    lbFooter->clear();
    btnPrint->setEnabled(false);
    btnSpecialPrint->setEnabled(false);
}

// Queries by period and by the text in the cashier field, shows the rows and writes one total per
// column into the footer label.
void TfrmMZSF_YJJST0_HZ0000::Search()
{
    depShow(*m_model, DepositInOutSummary(hisDb(), period(), edCZY000->text()), DepInOutColumns);
    // The footer nets the two rows.
    QStringList parts{S("合计")};
    // Amounts are added with their sign: rows of 500.00 and -120.00 in a column would give 380.00.
    // Index 0 is the caption and is skipped.
    for (size_t c = 1; c < DepInOutColumns.size(); ++c)
        parts << S(DepInOutColumns[c].second) + u':' + m_model->sum(S(DepInOutColumns[c].first)).plainText();
    lbFooter->setText(parts.join(S("  ")));
    const bool any = m_model->rowCount() > 0;
    btnPrint->setEnabled(any);
    btnSpecialPrint->setEnabled(any);
}

// Prints the grid with a totals row under the same columns the footer label sums. The subtitle
// carries times as well as dates because the query was limited by both.
void TfrmMZSF_YJJST0_HZ0000::Print()
{
    printing::TPrintParam p = printing::OperatorListParam(windowTitle());
    p.Title = S("门诊预交金收退汇总表");
    p.TotalCaption.clear();
    p.TotalText.clear();
    p.SubTitle = S("统计日期:") + depShown(edFromDate) + u' ' + edFromTime->time().toString(S("HH:mm:ss")) + S("至")
                 + depShown(edToDate) + u' ' + edToTime->time().toString(S("HH:mm:ss"));
    p.Grid = depFooterSource(DBGridEh1, S("合计"), [this] {
        std::vector<std::pair<QString, printing::GridFooter>> f;
        for (size_t c = 1; c < DepInOutColumns.size(); ++c)
            f.push_back({S(DepInOutColumns[c].first), depSum(m_model->sum(S(DepInOutColumns[c].first)))});
        return f;
    });
    printing::PrintGridReport(p, this);
}

// ---- daily takings per cashier ----

namespace {
// The last two fields carry their own names as titles because they are not meant to be seen:
// closeResult and Search hide them by index, 5 and 6. New columns placed before them shift those
// numbers.
const std::vector<std::pair<const char*, const char*>> DepTakingsColumns{
    {"CZRQ00", "日  期"}, {"CZYXM0", "收款员"}, {"JFJE00", "收 款"}, {"TFJE00", "付 款"}, {"YE0000", "余 额"}, {"JFRQ00", "JFRQ00"}, {"SX", "SX"}};
} // namespace

TfrmMZSF_MZYJJSRBB::TfrmMZSF_MZYJJSRBB(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_MZYJJSRBB"));
    setWindowTitle(S("门诊预交金收款日报表(按收费员)"));
    resize(760, 520);
    edFromDate = depDate(this, "edFromDate");
    edToDate = depDate(this, "edToDate");
    btnQuery = depButton(this, "btnQuery", "统计(&U)");
    btnPrint = depButton(this, "btnPrint", "打印(&P)");
    btnExit = depButton(this, "btnExit", "退出(&X)");
    m_model = new DepositFiguresModel(this, {S("JFJE00"), S("TFJE00"), S("YE0000")}, S("0.00"));
    DBGrid1 = depGrid(this, "DBGrid1", m_model);
    // This report counts whole days, so both time editors are left out.
    auto* top = depPeriodRow(this, "操作日期", edFromDate, nullptr, "至", edToDate, nullptr, {}, {btnQuery, btnPrint, btnExit});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    connect(btnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { Search(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { Print(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    depOnPeriodChange(this, {edFromDate, edToDate}, {}, [this] { closeResult(); });
    btnPrint->setEnabled(false);
}

// Sets today's date once, with signals blocked, then calls closeResult so that the headings are
// there and the two helper columns are hidden before the first query.
void TfrmMZSF_MZYJJSRBB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        const QSignalBlocker b1(edFromDate), b2(edToDate);
        edFromDate->setDate(depToday());
        edToDate->setDate(depToday());
        closeResult();
    });
}

void TfrmMZSF_MZYJJSRBB::closeResult()
{
    depShow(*m_model, {}, DepTakingsColumns);
    DBGrid1->setColumnHidden(5, true);
    DBGrid1->setColumnHidden(6, true);
    btnPrint->setEnabled(false);
}

void TfrmMZSF_MZYJJSRBB::Search()
{
    depShow(*m_model, DailyDepositTakings(hisDb(), depDay(edFromDate), depDay(edToDate)), DepTakingsColumns);
    // depShow has just replaced the model's contents, so the helper columns are hidden again, as
    // in closeResult.
    DBGrid1->setColumnHidden(5, true);
    DBGrid1->setColumnHidden(6, true);
    btnPrint->setEnabled(m_model->rowCount() > 0);
}

void TfrmMZSF_MZYJJSRBB::Print()
{
    printing::TPrintParam p = printing::OperatorListParam(windowTitle());
    p.TotalCaption.clear();
    p.TotalText.clear();
    p.SubTitle = S("日期:") + depShown(edFromDate) + S(" 至 ") + depShown(edToDate);
    p.Title = session::gHospitalShortName + windowTitle();
    p.Grid = printing::sourceOf(*DBGrid1, printing::GridKind::Plain);
    printing::PrintGridReport(p, this);
}

// ---- statistics by payment mode ----

namespace {
const std::vector<std::pair<const char*, const char*>> DepModeColumns{
    {"DJH000", "流水号"},   {"PJXH00", "票据序号"}, {"BRBLH0", "病历号"}, {"BRXM00", "病人姓名"}, {"JFRQ00", "操作日期"}, {"JFSJ00", "操作时间"},
    {"CZYXM0", "操作员"},   {"JFJE00", "金额"},     {"ZFFSMC", "支付方式"}, {"JKBID0", "缴款单号"}, {"ZPDWMC", "转账单位"}};
} // namespace

// Combines a period, an operator, a hospital and two groups of tick boxes into one filter. The
// button and the boxes start the same search, whereas a changed period or hospital only empties
// the result.
TfrmZYSF_YJJSRMX_BaoBiao::TfrmZYSF_YJJSRMX_BaoBiao(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_YJJSRMX_BaoBiao"));
    setWindowTitle(S("门诊预交金情况统计"));
    resize(1100, 600);
    auto* group = new QGroupBox(S("查询(&S)"), this);
    edFromDate = depDate(group, "edFromDate");
    edFromTime = depTime(group, "edFromTime", QTime(0, 0));
    edToDate = depDate(group, "edToDate");
    edToTime = depTime(group, "edToTime", QTime(23, 59, 59));
    edSFY000 = new widgets::TInputEditBDE(group);
    edSFY000->setObjectName(S("edSFY000"));
    edSFY000->setDataBaseName(S("His_DB"));
    edSFY000->QueryOption = widgets::StaffLookup(S("VW_ZY_SFY000"));
    edYYJC00 = new ui::TExpandComboBox(group);
    edYYJC00->setObjectName(S("edYYJC00"));
    btnQuery = depButton(group, "btnQuery", "查询(&U)");
    btnColumns = depButton(group, "btnColumns", "显示设置(&O)");
    btnSpecialPrint = depButton(group, "btnSpecialPrint", "特殊打印(&T)");
    btnPrint = depButton(group, "btnPrint", "打印列表(&P)");
    btnExit = depButton(group, "btnExit", "退出(&X)");
    // The boxes belong to the window, not to the group, because they sit in their own row below
    // it.
    const auto box = [this](const char* name, const char* caption, bool ticked) {
        auto* c = new QCheckBox(S(caption), this);
        c->setObjectName(S(name));
        c->setChecked(ticked);
        return c;
    };
    // Receipts and cash are the only boxes ticked at the start, so an unchanged first search
    // covers cash receipts.
    chkSK = box("chkSK", "收款(&I)", true);
    // 显示设置(&O) and 退出(&X) keep their letters: the payment boxes take free ones.
    chkTK = box("chkTK", "退款(&R)", false);
    chkZF = box("chkZF", "作废(&F)", false);
    chkXJ = box("chkXJ", "现金(&J)", true);
    chkZZ = box("chkZZ", "转帐(&Z)", false);
    chkYHK = box("chkYHK", "银行卡(&Y)", false);
    chkDZQB = box("chkDZQB", "电子钱包(&D)", false);
    // Stays hidden until showEvent has read the wallet setting. While hidden it cannot be ticked
    // by the user, so filter() leaves the wallet out.
    chkDZQB->hide();
    m_model = new DepositFiguresModel(this, {S("JFJE00")});
    DBGridEh1 = depGrid(this, "DBGridEh1", m_model);
    m_filter = new printing::TDbGridEhFilter(*DBGridEh1);
    lbFooter = new QLabel(this);
    lbFooter->setObjectName(S("lbFooter"));

    auto* g = new QHBoxLayout(group);
    g->addWidget(new QLabel(S("操作时间"), group));
    g->addWidget(edFromDate);
    g->addWidget(edFromTime);
    g->addWidget(new QLabel(S("至"), group));
    g->addWidget(edToDate);
    g->addWidget(edToTime);
    g->addWidget(new QLabel(S("操作员"), group));
    g->addWidget(edSFY000);
    g->addWidget(new QLabel(S("医院简称"), group));
    g->addWidget(edYYJC00);
    for (QPushButton* b : {btnQuery, btnColumns, btnSpecialPrint, btnPrint, btnExit})
        g->addWidget(b);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(new QLabel(S("统计结果列表:"), this));
    boxes->addStretch();
    for (QCheckBox* c : {chkSK, chkTK, chkZF, chkXJ, chkZZ, chkYHK, chkDZQB})
        boxes->addWidget(c);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(boxes);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(lbFooter);

    // A refused search says why instead of leaving an empty grid.
    const auto search = [this] {
        // Grid filters go first, because they were chosen on the rows about to be replaced.
        m_filter->ClearFilter();
        if (!ui::guard(this, [this] { RunQuery(); }))
            closeResult();
    };
    connect(btnQuery, &QPushButton::clicked, this, search);
    // Ticking a box queries again at once. `clicked` answers the user only, so setting a box from
    // code does not start a search.
    for (QCheckBox* c : {chkSK, chkTK, chkZF, chkXJ, chkZZ, chkYHK, chkDZQB})
        connect(c, &QCheckBox::clicked, this, search);
    connect(btnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { PrintList(); }); });
    connect(btnSpecialPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { PrintSpecial(); }); });
    connect(btnColumns, &QPushButton::clicked, this, [this] {
        // The agent lives just for this click. AgentCreate comes before the column chooser is
        // opened.
        printing::TDBgridEhAgent agent(*DBGridEh1);
        agent.AgentCreate();
        agent.ShowColumnChooser();
    });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    depOnPeriodChange(this, {edFromDate, edToDate}, {edFromTime, edToTime}, [this] { closeResult(); });
    connect(edYYJC00, &QComboBox::currentIndexChanged, this, [this] { closeResult(); });
    closeResult();
}

// Fills the period, the lookup settings and the hospital list on the first show. Signals are
// blocked because adding the first entry to an empty combo box already changes its index, which
// would call closeResult midway.
void TfrmZYSF_YJJSRMX_BaoBiao::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        const QSignalBlocker b1(edFromDate), b2(edToDate), b3(edFromTime), b4(edToTime), b5(edYYJC00);
        edFromDate->setDate(depToday());
        edToDate->setDate(depToday());
        edFromTime->setTime(QTime::fromString(session::chargeParameters.lists.statStartTime.trimmed(), S("HH:mm:ss")));
        edToTime->setTime(QTime::fromString(session::chargeParameters.lists.statEndTime.trimmed(), S("HH:mm:ss")));
        depLookup(*edSFY000);
        // Entries and Values are matched by position, so both are cleared together and each
        // addItem is paired with one value. "全部" comes first with "0", the value filter() also
        // falls back to.
        edYYJC00->clear();
        edYYJC00->Values.clear();
        edYYJC00->addItem(S("全部"));
        edYYJC00->Values << S("0");
        for (const db::Row& r : hisDb().query(S("SELECT YYJC00, YYID00 FROM XT_YYXX00"))) {
            edYYJC00->addItem(r.str(u"YYJC00"));
            edYYJC00->Values << r.str(u"YYID00");
        }
        edYYJC00->setCurrentIndex(0);
        // The wallet box appears only for the setting "1".
        chkDZQB->setVisible(session::chargeParameters.payments.useEWallet.trimmed() == u"1");
    });
}

// Takes the filter off the grid before the window goes through its normal close.
void TfrmZYSF_YJJSRMX_BaoBiao::closeEvent(QCloseEvent* event)
{
    m_filter->ClearFilter();
    QWidget::closeEvent(event);
}

// Collects the state of the controls. It is called for the query and again for the printed period,
// so it must not change anything.
DepositModeFilter TfrmZYSF_YJJSRMX_BaoBiao::filter() const
{
    DepositModeFilter f;
    f.period = depPeriod(edFromDate, edFromTime, edToDate, edToTime);
    f.cashierName = edSFY000->text();
    // An empty value, as when nothing is selected, is sent as "0", the same as choosing all
    // hospitals.
    f.hospital = edYYJC00->currentValue().isEmpty() ? S("0") : edYYJC00->currentValue();
    f.received = chkSK->isChecked();
    f.refunded = chkTK->isChecked();
    f.voided = chkZF->isChecked();
    f.cash = chkXJ->isChecked();
    f.transfer = chkZZ->isChecked();
    f.bankCard = chkYHK->isChecked();
    f.wallet = chkDZQB->isChecked();
    return f;
}

// Shows the bare headings and disables the three buttons that need rows. RunQuery enables them
// again once it has found some.
void TfrmZYSF_YJJSRMX_BaoBiao::closeResult()
{
    depShow(*m_model, {}, DepModeColumns);
    lbFooter->clear();
    for (QPushButton* b : {btnPrint, btnColumns, btnSpecialPrint})
        b->setEnabled(false);
}

Money TfrmZYSF_YJJSRMX_BaoBiao::amountSum() const { return m_model->sum(S("JFJE00")); }

// Clears before querying, so a query that fails partway leaves no earlier rows behind.
void TfrmZYSF_YJJSRMX_BaoBiao::RunQuery()
{
    closeResult();
    depShow(*m_model, DepositModeStatistics(hisDb(), filter()), DepModeColumns);
    // Finding nothing is reported and the cursor returns to the start date. The early return keeps
    // the footer empty and the buttons disabled, as closeResult left them.
    if (m_model->rowCount() == 0) {
        ui::message(this, S("提示"), S("系统查找不到满足条件的记录!"), ui::Icon::Question);
        edFromDate->setFocus();
        return;
    }
    lbFooter->setText(S("合计:  ") + QString::number(m_model->rowCount()) + S("  金额:") + amountSum().plainText());
    for (QPushButton* b : {btnPrint, btnColumns, btnSpecialPrint})
        b->setEnabled(true);
    DBGridEh1->setFocus();
}

// Index 0 is the "全部" entry and -1 means no selection. Both give the logged-in hospital's short
// name with "(全部)"; otherwise the chosen hospital's name is used.
QString TfrmZYSF_YJJSRMX_BaoBiao::hospitalText() const
{
    return edYYJC00->currentIndex() <= 0 ? session::gHospitalShortName + S("(全部)") : edYYJC00->currentText().trimmed();
}

// Prints the list with the total twice: as a line of text and as a footer under the amount column.
// The name printed beside "操作员:" is the one in the lookup field.
void TfrmZYSF_YJJSRMX_BaoBiao::PrintList()
{
    printing::TPrintParam p = printing::OperatorListParam(windowTitle());
    p.TotalCaption = S("合计金额:");
    p.TotalText = amountSum().plainText();
    p.SubTitle = S("统计时间:") + filter().period.text(S(" 至 "));
    p.PreparerCaption = S("操作员:");
    p.PreparerName = edSFY000->text().trimmed();
    p.Title = session::gHospitalShortName + windowTitle();
    p.Grid = depFooterSource(DBGridEh1, S("合计:"), [this] {
        // A footer holds its number as Money, so the row count is wrapped too: 25 rows become
        // fromYuan(25), and the kind Count marks it as a number of receipts.
        return std::vector<std::pair<QString, printing::GridFooter>>{
            {S("PJXH00"), {printing::GridFooter::Kind::Count, Money::fromYuan(m_model->rowCount()), {}}},
            {S("JFJE00"), depSum(amountSum())}};
    });
    printing::PrintGridReport(p, this);
}

// Unlike PrintList, heads the sheet with the hospital chosen in the filter and adds no totals row.
void TfrmZYSF_YJJSRMX_BaoBiao::PrintSpecial()
{
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended), hospitalText() + S("门诊预交金情况统计表"),
                             S("统计时间:") + filter().period.text(S(" 至 ")), depFooterLine(), {}, {}, {}, this);
}

// ---- receipt numbers per cashier ----

namespace {
const std::vector<std::pair<const char*, const char*>> DepUsageColumns{{"BMMC00", "收款员"},
                                                                    {"TEMP01", "预交金收款票据号"},
                                                                    {"TEMP02", "预交金退款票据号"},
                                                                    {"TEMP03", "门诊发票号"},
                                                                    {"TEMP04", "作废预交金收款票据号"},
                                                                    {"TEMP05", "作废门诊发票号"}};
} // namespace

TfrmZYSF_BB_YJJFPRTJB::TfrmZYSF_BB_YJJFPRTJB(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_BB_YJJFPRTJB"));
    setWindowTitle(S("预交金发票使用报表"));
    resize(1000, 520);
    edFromDate = depDate(this, "edFromDate");
    edFromTime = depTime(this, "edFromTime", QTime(0, 0));
    edToDate = depDate(this, "edToDate");
    edToTime = depTime(this, "edToTime", QTime(23, 59, 59));
    btnQuery = depButton(this, "btnQuery", "统计(&U)");
    btnPrint = depButton(this, "btnPrint", "打印(&P)");
    btnExit = depButton(this, "btnExit", "退出(&X)");
    // No money fields: these columns hold receipt numbers, which are displayed as fetched.
    m_model = new DepositFiguresModel(this, {});
    DBGridEh1 = depGrid(this, "DBGridEh1", m_model);
    // Lets long cells break over several lines. It works together with resizeRowsToContents in
    // Run, which makes the rows tall enough to show them.
    DBGridEh1->setWordWrap(true);
    auto* top = depPeriodRow(this, "操作日期:", edFromDate, edFromTime, "至", edToDate, edToTime, {},
                             {btnQuery, btnPrint, btnExit});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    connect(btnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { Run(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { Print(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    depFollowCutOff(this, edFromDate, edFromTime, true);
    depFollowCutOff(this, edToDate, edToTime, false);
    depOnPeriodChange(this, {edFromDate, edToDate}, {edFromTime, edToTime}, [this] { btnPrint->setEnabled(false); });
    depShow(*m_model, {}, DepUsageColumns);
    btnPrint->setEnabled(false);
}

// Presets the period once, like the balance summary, but with kind "1" and a full day instead of
// the configured times.
void TfrmZYSF_BB_YJJFPRTJB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Inpatient cut-off rows decide whether the period runs between cut-offs; the day otherwise.
    ui::guard(this, [this] { depPresetCutOff(edFromDate, edFromTime, edToDate, edToTime, "1", S("00:00:00"), S("23:59:59")); });
}

ReportPeriod TfrmZYSF_BB_YJJFPRTJB::period() const { return depPeriod(edFromDate, edFromTime, edToDate, edToTime); }

// The single place for the name, used both when the template is installed and when it is loaded,
// so the two cannot drift apart.
QString TfrmZYSF_BB_YJJFPRTJB::TemplateFileName() { return S("预交金发票使用报表.fr3"); }

void TfrmZYSF_BB_YJJFPRTJB::Run()
{
    // Emptied and disabled before the query, so that if it fails neither old numbers nor an
    // enabled print button remain.
    depShow(*m_model, {}, DepUsageColumns);
    btnPrint->setEnabled(false);
    depShow(*m_model, DepositInvoiceUsage(hisDb(), period()), DepUsageColumns);
    // Row heights do not follow new contents by themselves, so they are fitted after each fill.
    DBGridEh1->resizeRowsToContents();
    btnPrint->setEnabled(m_model->rowCount() > 0);
}

// Fills the headings of the template file and previews it with the rows already in the grid. The
// file is read anew each time, so an edited template takes effect at the next print. A missing
// file ends in a message, not an error.
void TfrmZYSF_BB_YJJFPRTJB::Print()
{
    if (m_model->rowCount() == 0)
        return;
    const QString file = workstation::folder() + u'/' + TemplateFileName();
    if (!QFileInfo::exists(file)) {
        ui::message(this, S("提示"), S("模板不存在，请与管理员联系"), ui::Icon::Warning);
        return;
    }
    report::Template t = report::Template::load(file);
    const ReportPeriod p = period();
    const QString title = session::gHospitalFullName + S("预交金发票使用报表");
    // Each placeholder is optional: a template without one of these three objects still prints,
    // just without that text.
    if (report::TemplateObject* o = t.find(S("MemoTJRQ")))
        o->text = S("统计时间:") + p.text(S(" 至 "));
    if (report::TemplateObject* o = t.find(S("MemoBT")))
        o->text = title;
    if (report::TemplateObject* o = t.find(S("MemoDYSJ")))
        o->text = S("打印时间：") + hisDb().serverNow().toString(S("yyyy-MM-dd HH:mm:ss"));
    // The rows go out under the field names of DepUsageColumns, BMMC00 and TEMP01 to TEMP05, not
    // under the visible titles. Renaming a field there changes the data the template is given.
    report::showPreview(slips::buildReportDocument(t, title, m_model->rows(), {}), {}, this);
}

} // namespace his::accounts
