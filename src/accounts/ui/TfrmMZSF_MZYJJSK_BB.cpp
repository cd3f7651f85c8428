/*
 * Fills one list window for several deposit report kinds, with a query, a totals line and two
 * prints. The kind is set through applySetup or SetReportKind before the window shows, and the
 * first show loads the default period and the choice lists. Search takes a snapshot of the editors
 * into m_filter, and both the rows and the totals come from that snapshot. Changing a date or time
 * empties the list and locks the print buttons until the next Search. The prints therefore can
 * take the period straight from the editors and still match the rows in the grid.
 */
#include "TfrmMZSF_MZYJJSK_BB.h"

#include "common/ui/Session.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Format.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::accounts {

namespace {

// One grid column: its place in the array is its column number, because Search passes titles,
// widths and visibility by index.
struct ReportField {
    const char* field;
    const char* title;   // empty: the date column's title of the kind
    int width;           // characters
};
// The order must match the column order of the result of DepositReportList, since titles are
// paired with columns by position. JFBZ00 has no title and no width because its column stays
// hidden; the row still needs it for the red marking.
const ReportField ReportFields[] = {{"PJXH00", "凭条序号", 12}, {"BRXM00", "姓名", 10},    {"BRBLH0", "门诊号", 12},
                                    {"ZFFSMC", "形式", 8},      {"JFJE00", "金额", 12},    {"JFRQ00", "", 10},
                                    {"CZYXM0", "收费员", 8},    {"JFBZ00", "", 0},         {"PLMC00", "票据类型", 15},
                                    {"DYRQ00", "打印日期", 10}};

} // namespace

// Void records on a red background where the kind asks for it; amounts as "#,##0.00".
class DepositReportModel : public printing::ResultSetModel {
public:
    using ResultSetModel::ResultSetModel;
    // Search sets this anew for the kind just queried, before it hands over the rows.
    bool redVoids = false;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The colour depends on the row's JFBZ00 and not on the cell's column, so a record with
        // flag 2 or 3 is red across its whole width. Other rows fall through to the base model.
        if (role == Qt::BackgroundRole && redVoids) {
            const QString flag = rows()[index.row()].str(u"JFBZ00").trimmed();
            if (flag == u"2" || flag == u"3")
                return QColor(Qt::red);
        }
        // The amount column is found by name, in either letter case, so it need not sit at a fixed
        // position. An amount of 1234.5 shows as "1,234.50"; other roles of the same cell go to
        // the base model.
        if (role == Qt::DisplayRole && rows().columns().value(index.column()).compare(u"JFJE00", Qt::CaseInsensitive) == 0)
            return report::formatMoney(rows()[index.row()].money(u"JFJE00"), S("#,##0.00"));
        return ResultSetModel::data(index, role);
    }
};

TfrmMZSF_MZYJJSK_BB::TfrmMZSF_MZYJJSK_BB(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_MZYJJSK_BB"));
    setWindowTitle(S("票据作废明细报表"));
    resize(960, 580);
    edFromDate = new QDateEdit(this);
    edFromDate->setObjectName(S("edFromDate"));
    edToDate = new QDateEdit(this);
    edToDate->setObjectName(S("edToDate"));
    for (QDateEdit* d : {edFromDate, edToDate}) {
        d->setDisplayFormat(S("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    edFromTime = new QTimeEdit(this);
    edFromTime->setObjectName(S("edFromTime"));
    edToTime = new QTimeEdit(this);
    edToTime->setObjectName(S("edToTime"));
    for (QTimeEdit* t : {edFromTime, edToTime})
        t->setDisplayFormat(S("HH:mm:ss"));
    lbSFY = new QLabel(S("收费员"), this);
    lbSFY->setObjectName(S("lbSFY"));
    edCZY000 = new widgets::TInputEditBDE(this);
    edCZY000->setObjectName(S("edCZY000"));
    edCZY000->setDataBaseName(S("His_DB"));
    edCZY000->QueryOption = widgets::StaffLookup(S("VW_SF_YGBM00"));
    edPJLXMC = new QComboBox(this);
    edPJLXMC->setObjectName(S("edPJLXMC"));
    edYYJC00 = new ui::TExpandComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    // Auto-default is off so that Enter does not press one of these buttons if the window is
    // placed inside a dialog.
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(S(caption), this);
        b->setObjectName(S(name));
        b->setAutoDefault(false);
        return b;
    };
    btnQuery = button("btnQuery", "统计(&U)");
    btnPrint = button("btnPrint", "打印(&P)");
    btnSpecialPrint = button("btnSpecialPrint", "特殊打印(&T)");
    btnExit = button("btnExit", "退出(&X)");

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("操作日期"), this));
    top->addWidget(edFromDate);
    top->addWidget(edFromTime);
    top->addWidget(new QLabel(S("至"), this));
    top->addWidget(edToDate);
    top->addWidget(edToTime);
    top->addWidget(lbSFY);
    top->addWidget(edCZY000);
    top->addWidget(new QLabel(S("票据类型"), this));
    top->addWidget(edPJLXMC);
    top->addWidget(new QLabel(S("分院简称"), this));
    top->addWidget(edYYJC00);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnQuery, btnPrint, btnSpecialPrint, btnExit})
        buttons->addWidget(b);

    m_model = new DepositReportModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(S("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(S("StatusBar1"));
    StatusBar1->setAlignment(Qt::AlignCenter);
    StatusBar1->setFrameShape(QFrame::Panel);
    StatusBar1->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(StatusBar1);

    // Wraps a handler so that it runs inside ui::guard with this window as parent. The handler is
    // held by copy because the returned closure outlives the constructor.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(btnQuery, &QPushButton::clicked, this, guarded([this] { Search(); }));
    connect(btnPrint, &QPushButton::clicked, this, guarded([this] { PrintList(); }));
    connect(btnSpecialPrint, &QPushButton::clicked, this, guarded([this] { PrintSpecial(); }));
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    // The prints read the period from these editors, so rows queried for an earlier period must
    // not stay printable after a change.
    for (QDateEdit* d : {edFromDate, edToDate})
        connect(d, &QDateEdit::dateChanged, this, [this] { closeResult(); });
    for (QTimeEdit* t : {edFromTime, edToTime})
        connect(t, &QTimeEdit::timeChanged, this, [this] { closeResult(); });
    // Nothing has been queried yet; Search enables the prints once it has found rows.
    btnPrint->setEnabled(false);
    btnSpecialPrint->setEnabled(false);
}

// Accepts the one setup call SetReportKind and returns false for any other name, leaving the
// window unchanged.
bool TfrmMZSF_MZYJJSK_BB::applySetup(const widgets::SetupCall& call)
{
    if (call.name != QLatin1String("SetReportKind"))
        return false;
    SetReportKind(call.argument);
    return true;
}

// The kind is kept in m_filter, from where filter() copies it into each new snapshot, so it
// survives every Search. It also decides the window title, which the prints reuse as their
// heading, and whether a cashier can be chosen.
void TfrmMZSF_MZYJJSK_BB::SetReportKind(const QString& kind)
{
    m_filter.kind = kind.trimmed();
    setWindowTitle(DepositReportCaption(m_filter.kind));
    const bool cashier = DepositReportHasCashier(m_filter.kind);
    lbSFY->setVisible(cashier);
    edCZY000->setVisible(cashier);
}

void TfrmMZSF_MZYJJSK_BB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before the loading starts, so the defaults are loaded once and a later show keeps what
    // the operator entered. A load that fails is not repeated either.
    m_shown = true;
    ui::guard(this, [this] {
        const QDate today = hisDb().serverNow().date();
        // The defaults are set with signals blocked, so they do not run closeResult four times.
        const QSignalBlocker b1(edFromDate), b2(edToDate), b3(edFromTime), b4(edToTime);
        edFromDate->setDate(today);
        edToDate->setDate(today);
        // A parameter that is not in the form HH:mm:ss gives an invalid QTime, which QTimeEdit
        // ignores, keeping the time it had.
        edFromTime->setTime(QTime::fromString(session::chargeParameters.lists.statStartTime.trimmed(), S("HH:mm:ss")));
        edToTime->setTime(QTime::fromString(session::chargeParameters.lists.statEndTime.trimmed(), S("HH:mm:ss")));
        // The bound keeps the stored index within 0 to 3 before the cast to the enum: 7 becomes 3
        // and -1 becomes 0.
        edCZY000->InputFieldIndex = widgets::TSRMValue(qBound(0, common::gLookupFieldIndex, 3));
        edCZY000->QueryOption.RecordNumber = session::chargeParameters.operatorLookup.lookupRecordCount;
        edCZY000->PPFX = common::gLookupMatchModeIndex == 0 ? widgets::TPPFXValue::pvXHPP : widgets::TPPFXValue::pvQHPP;
        edYYJC00->clear();
        edYYJC00->Values.clear();
        // Values runs parallel to the items: entry 0 is "全 部" with the value "0", and each
        // hospital then adds its name and its id together. Adding to one list without the other
        // would shift the ids against the names.
        edYYJC00->addItem(S("全 部"));
        edYYJC00->Values << S("0");
        for (const db::Row& r : hisDb().query(S("SELECT YYJC00, YYID00 FROM XT_YYXX00"))) {
            edYYJC00->addItem(r.str(u"YYJC00"));
            edYYJC00->Values << r.str(u"YYID00");
        }
        edYYJC00->setCurrentIndex(0);
        edPJLXMC->clear();
        edPJLXMC->addItems(DepositReportReceiptTypes(hisDb()));
    });
}

// Builds the query's view of the editors: 5 March 2024 becomes "20240305", while times keep their
// colons. The cashier is left empty for kinds without one, so text in the hidden field cannot
// narrow the list. An empty hospital value counts as "0", the value of the "全 部" entry.
DepositReportFilter TfrmMZSF_MZYJJSK_BB::filter() const
{
    DepositReportFilter f;
    f.kind = m_filter.kind;
    f.fromDate = edFromDate->date().toString(S("yyyyMMdd"));
    f.toDate = edToDate->date().toString(S("yyyyMMdd"));
    f.fromTime = edFromTime->time().toString(S("HH:mm:ss"));
    f.toTime = edToTime->time().toString(S("HH:mm:ss"));
    f.cashier = DepositReportHasCashier(f.kind) ? edCZY000->text() : QString();
    f.receiptType = edPJLXMC->currentText();
    f.hospital = edYYJC00->currentValue().isEmpty() ? S("0") : edYYJC00->currentValue();
    return f;
}

void TfrmMZSF_MZYJJSK_BB::Search()
{
    // Stored before the queries so that the list, the red marking, the column choice and the
    // totals all follow the same filter.
    m_filter = filter();
    db::ResultSet rows = DepositReportList(hisDb(), m_filter);
    QStringList titles;
    // JFRQ00 is the one column whose title depends on the kind and the hospital; the others take
    // theirs from the table.
    for (const ReportField& f : ReportFields)
        titles << (QString::fromLatin1(f.field) == u"JFRQ00" ? DepositReportDateTitle(m_filter.kind, session::gDeptHospitalId)
                                                             : S(f.title));
    m_model->redVoids = DepositReportVoidsInRed(m_filter.kind);
    m_model->setRows(std::move(rows), titles);
    // Columns are sized and hidden after setRows, because the header ignores columns that do not
    // exist yet. With a digit 7 pixels wide, a width of 12 gives 12 * 7 + 8 = 92 pixels.
    const QFontMetrics metrics(DBGrid1->font());
    for (int c = 0; c < int(std::size(ReportFields)); ++c) {
        const QString field = QString::fromLatin1(ReportFields[c].field);
        const bool hidden = field == u"JFBZ00" || (field == u"CZYXM0" && !DepositReportHasCashier(m_filter.kind));
        // Set in both directions on each Search, so a cashier column hidden for one kind comes
        // back for another.
        DBGrid1->setColumnHidden(c, hidden);
        if (!hidden)
            DBGrid1->setColumnWidth(c, metrics.horizontalAdvance(u'0') * ReportFields[c].width + 8);
    }
    StatusBar1->setText(DepositReportStatusText(m_filter, DepositReportSums(hisDb(), m_filter)));
    const bool any = m_model->rowCount() > 0;
    btnPrint->setEnabled(any);
    btnSpecialPrint->setEnabled(any);
}

void TfrmMZSF_MZYJJSK_BB::closeResult()
{
    m_model->setRows(db::ResultSet());
    btnPrint->setEnabled(false);
    btnSpecialPrint->setEnabled(false);
}

// Index 0 is the "全 部" entry and -1 means no selection; both give the login hospital's short name
// followed by "(全部)".
QString TfrmMZSF_MZYJJSK_BB::HospitalTitle() const
{
    return edYYJC00->currentIndex() <= 0 ? session::gHospitalShortName + S("(全部)") : edYYJC00->currentText().trimmed();
}

QString TfrmMZSF_MZYJJSK_BB::periodText() const
{
    return edFromDate->date().toString(S("yyyy-MM-dd")) + u' ' + edFromTime->time().toString(S("HH:mm:ss")) + S(" 至 ")
           + edToDate->date().toString(S("yyyy-MM-dd")) + u' ' + edToTime->time().toString(S("HH:mm:ss"));
}

void TfrmMZSF_MZYJJSK_BB::PrintList()
{
    // The window title serves as the report name, so the print follows the chosen kind. The status
    // bar text already holds the complete totals, which is why it goes in as the caption and the
    // separate total text is cleared.
    printing::TPrintParam p = printing::OperatorListParam(windowTitle());
    p.TotalCaption = StatusBar1->text().trimmed();
    p.TotalText.clear();
    p.SubTitle = S("日期:") + periodText();
    p.Title = HospitalTitle() + windowTitle();
    p.Grid = printing::sourceOf(*DBGrid1, printing::GridKind::Extended);
    printing::PrintGridReport(p, this);
}

void TfrmMZSF_MZYJJSK_BB::PrintSpecial()
{
    // Takes the same grid and period as PrintList but leaves out the totals line, and adds a
    // footer with room for a signature, the operator's name and today's date.
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1, printing::GridKind::Extended), HospitalTitle() + windowTitle(),
                             S("统计时间:") + periodText(),
                             S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:")
                                 + QDate::currentDate().toString(S("yyyy-MM-dd")),
                             {}, {}, {}, this);
}

} // namespace his::accounts
