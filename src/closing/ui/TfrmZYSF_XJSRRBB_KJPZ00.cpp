/*
 * Shows the cash audit of a period and prints it as a list or a grid sheet. The controls are
 * gathered into a CashAuditQuery, RunCashAudit() answers it, and the accepted answer is kept in
 * m_result and mirrored into the grid's model. A change of date, time or cashier empties both and
 * turns the prints off until the next statistic. applySetup() opens the window in one of two ways:
 * as a report with its pickers filled, or fixed to one hand-in slip and run at once.
 */
#include "TfrmZYSF_XJSRRBB_KJPZ00.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::closing {

// The audit's rows with its amounts shown "#,##0.00" and its captions.
class CashAuditModel : public printing::ResultSetModel {
public:
    using ResultSetModel::ResultSetModel;
    // Entry i describes column i of the rows, so it has to be replaced or cleared together with
    // them. While it is empty, values show as the base model gives them.
    std::vector<CashAuditColumn> columns;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the displayed text is formatted: 1234.5 shows as "1,234.50" and a null as an empty
        // cell, not as zero. Other roles still get the base model's value. The size check covers
        // columns that have no description.
        if (role == Qt::DisplayRole && index.column() < int(columns.size()) && columns[size_t(index.column())].money) {
            const db::Value v = rows()[index.row()].at(index.column());
            return v.isNull() ? QString() : report::formatMoney(v.toMoney(), S("#,##0.00"));
        }
        return ResultSetModel::data(index, role);
    }
};

TfrmZYSF_XJSRRBB_KJPZ00::TfrmZYSF_XJSRRBB_KJPZ00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_XJSRRBB_KJPZ00"));
    setWindowTitle(S("收费员现金收入审核表"));
    const auto date = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(S(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(S("yyyy'年'M'月'd'日'"));
        return d;
    };
    const auto time = [this](const char* name) {
        auto* t = new QTimeEdit(this);
        t->setObjectName(S(name));
        t->setDisplayFormat(S("HH:mm:ss"));
        return t;
    };
    edFromDate = date("edFromDate");
    edFromTime = time("edFromTime");
    edToDate = date("edToDate");
    edToTime = time("edToTime");
    edCZY000 = new QComboBox(this);
    edCZY000->setObjectName(S("edCZY000"));
    // Editable because the preset text, name and badge number joined by "_", need not be in the
    // list.
    edCZY000->setEditable(true);
    edCZY000->addItem(S(AllCashiers));
    edYYJC00 = new ui::TExpandComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    edYYJC00->addItem(S("全 部"));
    // Values runs parallel to the entries, so each addItem() needs its value pushed in the same
    // order; "0" belongs to the first entry, "全 部".
    edYYJC00->Values << S("0");
    rbYJESFY = new QCheckBox(S("显示有金额收费员"), this);
    rbYJESFY->setObjectName(S("rbYJESFY"));
    rbYJESFY->setChecked(true);
    CB_TJXGS = new QCheckBox(S("实交现金=实交现金-(1)挂号单收入-(4.1)现金+(5.1)票据退款"), this);
    CB_TJXGS->setObjectName(S("CB_TJXGS"));
    BtnQuery = printing::namedButton(this, "BtnQuery", "统计(&U)");
    BtnPrint = printing::namedButton(this, "BtnPrint", "打印列表(&P)");
    BtnTSDY = printing::namedButton(this, "BtnTSDY", "特殊打印(&T)");
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    // Nothing to print until a statistic has brought rows.
    BtnPrint->setEnabled(false);
    BtnTSDY->setEnabled(false);
    m_model = new CashAuditModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(S("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(S("统计时间"), this));
    period->addWidget(edFromDate);
    period->addWidget(edFromTime);
    period->addWidget(new QLabel(S("至"), this));
    period->addWidget(edToDate);
    period->addWidget(edToTime);
    period->addWidget(new QLabel(S("收费员"), this));
    period->addWidget(edCZY000);
    period->addWidget(new QLabel(S("分院简称"), this));
    period->addWidget(edYYJC00);
    period->addStretch();
    auto* options = new QHBoxLayout;
    options->addWidget(rbYJESFY);
    options->addWidget(CB_TJXGS);
    options->addStretch();
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnTSDY, BtnExit})
        options->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addLayout(options);
    layout->addWidget(DBGrid1, 1);

    // Wraps a handler so that it runs inside ui::guard(). The handler is captured by copy because
    // the slot outlives this constructor; a reference would dangle at the first click.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnTSDY, &QPushButton::clicked, this, guarded([this] { BtnTSDYClick(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    // A changed period or cashier closes the result.
    for (QDateEdit* d : {edFromDate, edToDate})
        connect(d, &QDateEdit::dateChanged, this, [this] { closeResult(); });
    for (QTimeEdit* t : {edFromTime, edToTime})
        connect(t, &QTimeEdit::timeChanged, this, [this] { closeResult(); });
    // This signal also fires when code sets the text, so setEditText() with a new text closes the
    // result as well.
    connect(edCZY000, &QComboBox::editTextChanged, this, [this] { closeResult(); });
    // Has to come after the model and the buttons exist: setting the dates fires the connections
    // above, and closeResult() uses both.
    setDefaults();
}

TfrmZYSF_XJSRRBB_KJPZ00::~TfrmZYSF_XJSRRBB_KJPZ00() = default;

// Does its work once per window. As the constructor has already called it, the call from
// showEvent() does not overwrite a period that ShowHandInSlip() set before the window was shown.
void TfrmZYSF_XJSRRBB_KJPZ00::setDefaults()
{
    if (m_defaultsSet)
        return;
    // Set before the work, so a failed attempt is not repeated at the next show.
    m_defaultsSet = true;
    ui::guard(this, [this] {
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        edFromTime->setTime(QTime::fromString(session::chargeParameters.lists.statStartTime.trimmed(), S("HH:mm:ss")));
        edToTime->setTime(QTime::fromString(session::chargeParameters.lists.statEndTime.trimmed(), S("HH:mm:ss")));
        edCZY000->setEditText(session::gOperatorName.trimmed() + u'_' + session::gOperatorBadgeNo.trimmed());
        edYYJC00->setCurrentIndex(0);
        // Only "Y" shows the option, and then ticked. Otherwise it is hidden and unticked, so the
        // query's byFormula stays false.
        const bool formula = session::chargeParameters.lists.paramSfyxjshbgs.trimmed() == u"Y";
        CB_TJXGS->setVisible(formula);
        CB_TJXGS->setChecked(formula);
    });
}

void TfrmZYSF_XJSRRBB_KJPZ00::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setDefaults();
}

// The answer tells whether the command is known, not whether it succeeded: a slip without payments
// still gives true.
bool TfrmZYSF_XJSRRBB_KJPZ00::applySetup(const widgets::SetupCall& call)
{
    if (call.name == u"InitMode") {
        InitMode(call.argument);
        return true;
    }
    if (call.name == u"ShowHandInSlip") {
        // toLongLong() turns text that is not a number into 0, which is then looked up like any
        // slip number.
        ShowHandInSlip(call.argument.toLongLong());
        return true;
    }
    return false;
}

void TfrmZYSF_XJSRRBB_KJPZ00::InitMode(const QString& mode)
{
    // Modes other than "报表" are only remembered; the pickers keep their single entries.
    m_mode = mode;
    if (mode != u"报表")
        return;
    // The cashier's text is saved and put back, so filling the list leaves the preset as it was.
    const QString text = edCZY000->currentText();
    edCZY000->addItems(CashAuditCashiers(hisDb()));
    edCZY000->setEditText(text);
    for (const auto& [id, name] : CashAuditBranches(hisDb())) {
        // Name and id are added in pairs to keep Values in step with the entries.
        edYYJC00->addItem(name);
        edYYJC00->Values << id;
    }
}

bool TfrmZYSF_XJSRRBB_KJPZ00::ShowHandInSlip(qint64 slip)
{
    const std::optional<HandInSlipPeriod> p = CashAuditSlipPeriod(hisDb(), slip);
    // A slip without a period leaves the boxes as they are; the locking and the statistic below
    // follow in both cases, and only the return value differs.
    if (p) {
        edFromDate->setDate(p->fromDate);
        edFromTime->setTime(p->fromTime);
        edToDate->setDate(p->toDate);
        edToTime->setTime(p->toTime);
        edCZY000->setEditText(p->cashier);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{edCZY000, edFromDate, edFromTime, edToDate, edToTime})
        w->setEnabled(false);
    BtnQuery->setVisible(false);
    // Comes last because the setters above fire closeResult(), which would empty a result fetched
    // earlier.
    RunAuditQuery();
    return p.has_value();
}

void TfrmZYSF_XJSRRBB_KJPZ00::closeResult()
{
    // Result, column descriptions and rows go together, so result() and the grid agree that
    // nothing is there.
    m_result = {};
    m_model->columns.clear();
    m_model->setRows({});
    BtnPrint->setEnabled(false);
    BtnTSDY->setEnabled(false);
}

void TfrmZYSF_XJSRRBB_KJPZ00::BtnQueryClick()
{
    // An empty cashier means all of them, and the box is made to say so. ShowHandInSlip() calls
    // RunAuditQuery() directly and skips this step.
    if (edCZY000->currentText().trimmed().isEmpty())
        edCZY000->setEditText(S(AllCashiers));
    RunAuditQuery();
}

void TfrmZYSF_XJSRRBB_KJPZ00::RunAuditQuery()
{
    CashAuditQuery q;
    q.fromDate = edFromDate->date();
    q.toDate = edToDate->date();
    q.fromTime = edFromTime->time();
    q.toTime = edToTime->time();
    q.cashier = edCZY000->currentText();
    q.branch = edYYJC00->currentValue().trimmed();
    q.withAmountsOnly = rbYJESFY->isChecked();
    q.byFormula = CB_TJXGS->isChecked();
    // Kept in a local first: a refusal shows its message and returns with m_result, the grid and
    // the buttons untouched.
    CashAuditResult result = RunCashAudit(hisDb(), q);
    if (!result.refusal.trimmed().isEmpty()) {
        ui::ShowMessageForm(S("收费员现金收入审核表统计失败!"), result.refusal, result.detail);
        return;
    }
    m_result = std::move(result);
    QStringList titles;
    for (const CashAuditColumn& c : m_result.columns)
        titles << c.caption;
    // The descriptions are set before the rows, since setRows() may make the view ask for cells,
    // and data() needs the matching money flags by then.
    m_model->columns = m_result.columns;
    m_model->setRows(m_result.rows, titles);
    // Column widths are given in characters: 12 at an average of 7 pixels makes 84. A width of 0
    // or less leaves the column as it is.
    const int charWidth = DBGrid1->fontMetrics().averageCharWidth();
    for (int i = 0; i < int(m_result.columns.size()); ++i) {
        const CashAuditColumn& c = m_result.columns[size_t(i)];
        // Set for shown columns too, so one hidden by an earlier statistic comes back.
        DBGrid1->setColumnHidden(i, !c.visible);
        if (c.width > 0)
            DBGrid1->setColumnWidth(i, c.width * charWidth);
    }
    const bool any = !m_result.rows.empty();
    BtnPrint->setEnabled(any);
    BtnTSDY->setEnabled(any);
}

// Reads the boxes, not the stored query. The two agree while rows are on show, because a changed
// date or time closes the result.
QString TfrmZYSF_XJSRRBB_KJPZ00::periodText() const
{
    return S("统计时间:") + edFromDate->date().toString(S("yyyy-MM-dd")) + u' ' + edFromTime->time().toString(S("HH:mm:ss")) + S(" 至 ")
           + edToDate->date().toString(S("yyyy-MM-dd")) + u' ' + edToTime->time().toString(S("HH:mm:ss"));
}

printing::TPrintParam TfrmZYSF_XJSRRBB_KJPZ00::listPrintParam() const
{
    printing::TPrintParam p = printing::OperatorListParam(windowTitle());
    // The operator's list settings are the base; the total caption and text are emptied, then the
    // cashier box, the period and the grid are put in.
    p.TotalCaption.clear();
    p.TotalText.clear();
    p.PreparerName = edCZY000->currentText();
    // Thirty spaces push the period to the right within the subtitle line.
    p.SubTitle = QString(30, u' ') + periodText();
    p.Grid = printing::sourceOf(*DBGrid1);
    return p;
}

void TfrmZYSF_XJSRRBB_KJPZ00::BtnPrintClick() { printing::PrintGridReport(listPrintParam(), this); }

void TfrmZYSF_XJSRRBB_KJPZ00::BtnTSDYClick()
{
    // The date printed on the sheet is the database server's, not the workstation's.
    const QString today = hisDb().serverNow().toString(S("yyyy-MM-dd"));
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), session::gHospitalShortName + windowTitle(), periodText(),
                             S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") + today, {}, {}, {}, this);
}

} // namespace his::closing
