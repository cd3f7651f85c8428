/*
 * Runs the charge statistics for contracted units over a time range and prints the result in two
 * forms. The first show fills the range from the server date and the configured times;
 * BtnQueryClick then passes the fields to the engine and puts the rows into the model behind the
 * grid. Both print methods take their data from the grid as it stands, so they run no query for
 * the rows, and they share caption() and period() for the headings. The print buttons are enabled
 * only while the last successful query returned rows.
 */
#include "TFrmZYSF_TYDWFY_TJ0000.h"

#include "accounts/engine/UnitStatistics.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "widgets/ui/TInputEditBDE.h"
#include "UnitLookup.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::accounts {

TFrmZYSF_TYDWFY_TJ0000::TFrmZYSF_TYDWFY_TJ0000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FrmZYSF_TYDWFY_TJ0000"));
    setWindowTitle(S("特约单位病人统计"));
    // The window deletes itself on closing; its child widgets, the model and the grid agent go
    // with it through their parent.
    setAttribute(Qt::WA_DeleteOnClose);
    const auto date = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(S(name));
        d->setDisplayFormat(S("yyyy-MM-dd"));
        return d;
    };
    const auto time = [this](const char* name) {
        auto* t = new QTimeEdit(this);
        t->setObjectName(S(name));
        t->setDisplayFormat(S("HH:mm:ss"));
        return t;
    };
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(S(caption), this);
        b->setObjectName(S(name));
        b->setAutoDefault(false);
        return b;
    };
    edFromDate = date("edFromDate");
    edFromTime = time("edFromTime");
    edToDate = date("edToDate");
    edToTime = time("edToTime");
    edTYDWMC = unitLookup(this, "edTYDWMC");
    BtnQuery = button("BtnQuery", "统计(&U)");
    BtnPrint = button("BtnPrint", "打印(&P)");
    BtnTSDY = button("BtnTSDY", "特殊打印(&T)");
    btnshow = button("btnshow", "显示设置");
    BtnExit = button("BtnExit", "退出(&X)");
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new printing::ResultSetModel(this);
    DBGridEh1->setModel(m_model);
    DBgridEhAgent1 = new printing::TDBgridEhAgent(*DBGridEh1, this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("操作日期"), this));
    for (QWidget* w : std::initializer_list<QWidget*>{edFromDate, edFromTime})
        top->addWidget(w);
    top->addWidget(new QLabel(S("至"), this));
    for (QWidget* w : std::initializer_list<QWidget*>{edToDate, edToTime})
        top->addWidget(w);
    top->addWidget(new QLabel(S("特约单位"), this));
    top->addWidget(edTYDWMC);
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnTSDY, btnshow, BtnExit})
        top->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1);
    // Nothing can be printed until a query has put rows in the grid; BtnQueryClick switches both
    // buttons afterwards.
    BtnPrint->setEnabled(false);
    BtnTSDY->setEnabled(false);

    // Passes exceptions from a handler, such as a failed query, to ui::guard with this window as
    // its parent widget. The handler is copied because the connection outlives this constructor.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnTSDY, &QPushButton::clicked, this, guarded([this] { BtnTSDYClick(); }));
    connect(btnshow, &QPushButton::clicked, this, [this] {
        // Errors of the column chooser are ignored.
        try {
            DBgridEhAgent1->ShowColumnChooser();
        } catch (const std::exception&) {
        }
    });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
}

void TFrmZYSF_TYDWFY_TJ0000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Marked before the defaults are read, so showing the window again keeps the range the
    // operator has entered.
    m_shown = true;
    ui::guard(this, [this] {
        // The day comes from the database server, so a wrong workstation clock does not shift the
        // default range.
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        // The configured text must have the form HH:mm:ss; any other gives an invalid time, which
        // the edit ignores, keeping the time it had.
        edFromTime->setTime(QTime::fromString(session::chargeParameters.lists.statStartTime, S("HH:mm:ss")));
        edToTime->setTime(QTime::fromString(session::chargeParameters.lists.statEndTime, S("HH:mm:ss")));
        applyOperatorLookupSettings(*edTYDWMC);
    });
}

void TFrmZYSF_TYDWFY_TJ0000::BtnQueryClick()
{
    // Dates go to the engine as yyyyMMdd without separators and times with colons, unlike the
    // dashed dates that period() prints.
    const UnitStatRun run = RunUnitStatistics(hisDb(), {edFromDate->date().toString(S("yyyyMMdd")), edFromTime->time().toString(S("HH:mm:ss")),
                                                        edToDate->date().toString(S("yyyyMMdd")), edToTime->time().toString(S("HH:mm:ss")),
                                                        edTYDWMC->text()});
    // A failed run leaves the previous result on screen.
    if (!run.done) {
        ui::ShowMessageForm(S("特约病人费用统计失败"), run.message, run.detail);
        return;
    }
    // Asked for after the run, because the labels and hidden flags are worked out from the columns
    // that this result has. Entry i describes result column i, which both loops below rely on.
    const std::vector<UnitStatColumn> columns = UnitStatColumns(hisDb(), run.rows.columns());
    QStringList titles;
    for (const UnitStatColumn& c : columns)
        titles << c.label;
    m_model->setRows(run.rows, titles);
    // Each flag is set either way, not just when hiding, so a column hidden by an earlier result
    // shows again. It follows setRows, when the model has its new columns.
    for (size_t i = 0; i < columns.size(); ++i)
        DBGridEh1->setColumnHidden(int(i), columns[i].hidden);
    BtnPrint->setEnabled(!run.rows.empty());
    BtnTSDY->setEnabled(!run.rows.empty());
}

// A blank unit field stands for all units: the caption then ends in "(全部)", otherwise in the
// trimmed unit name in brackets.
QString TFrmZYSF_TYDWFY_TJ0000::caption() const
{
    const QString unit = edTYDWMC->text().trimmed().isEmpty() ? S("全部") : edTYDWMC->text().trimmed();
    return S("特约单位病人统计") + S("(") + unit + S(")");
}

// The hospital's short name goes in front only for the special print; BtnPrintClick hands over the
// bare caption.
QString TFrmZYSF_TYDWFY_TJ0000::title() const { return session::gHospitalShortName + caption(); }

// Formats the four input fields as one line, used as the subtitle by both prints.
QString TFrmZYSF_TYDWFY_TJ0000::period() const
{
    return S("统计时间:") + edFromDate->date().toString(S("yyyy-MM-dd")) + S(" ") + edFromTime->time().toString(S("HH:mm:ss"))
           + S(" 至 ") + edToDate->date().toString(S("yyyy-MM-dd")) + S(" ") + edToTime->time().toString(S("HH:mm:ss"));
}

// The visible columns on the shared band report, the operator's paper, no total line.
void TFrmZYSF_TYDWFY_TJ0000::BtnPrintClick()
{
    printing::TPrintParam p = printing::OperatorListParam(caption());
    p.SubTitle = period();
    p.Grid = printing::sourceOf(*DBGridEh1);
    printing::PrintGridReport(p, this);
}

// Prints the grid as a sheet with its own title, period and a signature line. That line names the
// logged-in operator as preparer and takes its date from the server at the moment of printing.
void TFrmZYSF_TYDWFY_TJ0000::BtnTSDYClick()
{
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1), title(), period(),
                             S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:")
                                 + hisDb().serverNow().toString(S("yyyy-MM-dd")),
                             {}, {}, {}, this);
}

} // namespace his::accounts
