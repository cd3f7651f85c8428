/*
 * Runs a statistic described by a ReportDescription and shows it in a grid, with sorting,
 * filtering, footers and printing built on the same rows. The description decides which controls
 * and buttons the constructor creates; the first show then sets the period, loads the filter lists
 * and raises m_shown, before which changes to the controls are ignored. A query snapshots the
 * controls into ReportInputs, runs StatisticRun and keeps the whole outcome in m_all. Sorting
 * works on m_all, the row filter derives m_result from it, and showResult lends m_result to the
 * model and refreshes footers and buttons. Printing reads the grid or m_result but takes title and
 * period mostly from the controls as they stand at that moment.
 */
#include "ReportWindow.h"

#include "printing/ui/GridFooterRow.h"
#include "accounts/ui/UnitLookup.h"
#include "widgets/ui/TInputEditBDE.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/GridTools.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace his::reports {

namespace {

// A row of controls that scrolls sideways when the window is narrower than the row: the window
// fits a small screen and the row's left end (the period) stays in sight.
class SidewaysRow : public QScrollArea {
public:
    // The scroll area takes ownership of the row and becomes its parent. The row is stretched to a
    // wider window, and the fixed vertical policy leaves all spare height to the grid below.
    SidewaysRow(QWidget* row, QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidgetResizable(true);
        setWidget(row);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The preferred width is the row's full width, while the minimum is only 120 pixels, which
    // lets the window shrink and the scroll bar take over. Both heights include the scroll bar, so
    // its appearance does not cover the controls.
    QSize sizeHint() const override { return {widget()->sizeHint().width(), height(widget()->sizeHint().height())}; }
    QSize minimumSizeHint() const override { return {120, height(widget()->minimumSizeHint().height())}; }

private:
    // Room for the row and for the scroll bar it may need.
    int height(int row) const { return row + horizontalScrollBar()->sizeHint().height(); }
};

} // namespace

// ---- the result's model -------------------------------------------------------------------

void ReportResultModel::setResult(const StatisticResult* result, std::vector<ResultColumn> columns)
{
    // Only the pointer is kept, so the result must outlive its use here and a changed result needs
    // a new setResult call. The columns are the model's own copy.
    beginResetModel();
    m_result = result;
    m_columns = std::move(columns);
    endResetModel();
}

// The columns stay, so the grid keeps its headings while it has no rows.
void ReportResultModel::clear()
{
    beginResetModel();
    m_result = nullptr;
    endResetModel();
}

int ReportResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_result ? 0 : m_result->rows.size();
}

int ReportResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportResultModel::data(const QModelIndex& index, int role) const
{
    // The grid may still ask for an index from before a clear or a shorter result; such a cell is
    // answered as empty.
    if (!m_result || !index.isValid() || index.row() >= m_result->rows.size())
        return {};
    // Cells and columns are matched by position, so the column list must follow the order of the
    // row's fields and hidden columns must keep their place in it.
    const db::Value v = m_result->rows[index.row()].at(index.column());
    const ResultColumn& c = m_columns[size_t(index.column())];
    if (role == Qt::DisplayRole)
        return cellText(c, v);
    // The edit role gives the raw value instead of the formatted text: amounts as numbers, other
    // values as strings, and a null as an invalid QVariant, which keeps it apart from zero and
    // from an empty string.
    if (role == Qt::EditRole) {
        if (v.isNull())
            return {};
        if (c.amount)
            return v.toDouble();
        return v.toString();
    }
    if (role == Qt::TextAlignmentRole && c.amount)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Neither colour rule looks at the column, so the whole row is coloured. The description's row
    // colour wins; when it returns an empty name, the red field below still gets its say.
    if (role == Qt::ForegroundRole && m_rowColour) {
        if (const QString colour = m_rowColour(m_result->rows[index.row()]); !colour.isEmpty())
            return QColor(colour);
    }
    if (role == Qt::ForegroundRole && !m_redField.isEmpty()) {
        const db::Row& row = m_result->rows[index.row()];
        // A result without the red field keeps the normal colour, and so does a row where the
        // field holds only spaces.
        if (row.has(m_redField) && !row.str(m_redField).trimmed().isEmpty())
            return QColor(Qt::red);
    }
    return {};
}

QVariant ReportResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].caption;
    // The user role gives the field name behind a heading, because captions are display text and
    // need not be unique.
    if (role == Qt::UserRole)
        return m_columns[size_t(section)].field;
    return {};
}

// ---- the window ---------------------------------------------------------------------------

namespace {

// A local static is built on first use, so a report can be registered during static initialisation
// of any source file. References to map entries also stay valid when more reports are added.
std::map<QString, ReportDescription>& reportDescriptions()
{
    static std::map<QString, ReportDescription> all;
    return all;
}

} // namespace

// Builds the controls in layout order, which is also their order on screen, and connects the
// window's own signals last. No default period is set here; that waits for FormShow.
ReportWindow::ReportWindow(ReportDescription description, QWidget* parent) : QWidget(parent), m_d(std::move(description))
{
    setObjectName(m_d.objectName);
    setWindowTitle(m_d.caption);
    // Closing the window deletes it, so it must be created with new and not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);

    GroupBox1 = new QGroupBox(S("查询(&S)"), this);
    GroupBox1->setObjectName(S("GroupBox1"));
    queryRow = new QHBoxLayout(GroupBox1);
    auto* periodLabel = new QLabel(m_d.periodLabel, GroupBox1);
    periodLabel->setObjectName(S("Label1"));
    queryRow->addWidget(periodLabel);
    edFromDate = new QDateEdit(GroupBox1);
    edFromDate->setObjectName(S("edFromDate"));
    edFromTime = new QTimeEdit(GroupBox1);
    edFromTime->setObjectName(S("edFromTime"));
    edToDate = new QDateEdit(GroupBox1);
    edToDate->setObjectName(S("edToDate"));
    edToTime = new QTimeEdit(GroupBox1);
    edToTime->setObjectName(S("edToTime"));
    for (QDateEdit* d : {edFromDate, edToDate}) {
        d->setDisplayFormat(S("yyyy年M月d日"));
        d->setCalendarPopup(true);
    }
    for (QTimeEdit* t : {edFromTime, edToTime})
        t->setDisplayFormat(S("HH:mm:ss"));
    queryRow->addWidget(edFromDate);
    queryRow->addWidget(edFromTime);
    auto* until = new QLabel(S("至"), GroupBox1);
    queryRow->addWidget(until);
    queryRow->addWidget(edToDate);
    queryRow->addWidget(edToTime);
    for (QWidget* w : {static_cast<QWidget*>(until), static_cast<QWidget*>(edToDate), static_cast<QWidget*>(edToTime)})
        w->setHidden(m_d.singleMoment);

    // The result panel must exist before the filters are built, since a filter marked
    // inResultPanel is placed in its row.
    auto* resultPanel = new QWidget(this);
    resultPanel->setObjectName(S("Panel2"));
    resultRow = new QHBoxLayout(resultPanel);
    resultRow->addWidget(new QLabel(m_d.listLabel, resultPanel));

    for (const FilterDef& f : m_d.filters)
        buildFilter(f);
    BtnQuery = printing::namedButton(GroupBox1, "BtnQuery", m_d.queryCaption.toUtf8().constData());
    queryRow->addWidget(BtnQuery);
    if (m_d.autoFit) {
        Cb_Auto = new QCheckBox(S("查询结果列自动缩进"), GroupBox1);
        Cb_Auto->setObjectName(S("Cb_Auto"));
        queryRow->addWidget(Cb_Auto);
    }
    queryRow->addStretch();

    resultRow->addStretch();
    if (m_d.columnChooser) {
        btnShow = printing::namedButton(resultPanel, "btnShow", m_d.chooserCaption.toUtf8().constData());
        resultRow->addWidget(btnShow);
    }
    if (m_d.specialPrint != SpecialPrint::None) {
        btnTSPrint = printing::namedButton(resultPanel, "btnTSPrint", m_d.specialCaption.toUtf8().constData());
        resultRow->addWidget(btnTSPrint);
    }
    if (m_d.listPrint != ListPrint::None) {
        BtnPrint = printing::namedButton(resultPanel, "BtnPrint", m_d.printCaption.toUtf8().constData());
        resultRow->addWidget(BtnPrint);
    }
    if (m_d.exportButton) {
        btnExcel = printing::namedButton(resultPanel, "btnExcel", "导出Excel");
        resultRow->addWidget(btnExcel);
    }
    BtnExit = printing::namedButton(resultPanel, "BtnExit", "退出(&X)");
    resultRow->addWidget(BtnExit);
    // Nothing can be printed or exported before a query has returned rows. Buttons the description
    // did not ask for are null and are skipped.
    enableButtons(false);

    m_model = new ReportResultModel(this);
    m_model->setRedField(m_d.redRowField);
    m_model->setRowColour(m_d.rowColour);
    edFromTime->setVisible(m_d.periodTimes);
    // The end time depends on both flags: setVisible(true) would undo the hiding done above for a
    // single moment, so periodTimes alone is not enough.
    edToTime->setVisible(m_d.periodTimes && !m_d.singleMoment);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setModel(m_model);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    if (m_d.columnChooser)
        DBgridEhAgent1 = new printing::TDBgridEhAgent(*DBGridEh1, this);
    if (m_d.titleSort) {
        DBGridEh1->horizontalHeader()->setSectionsClickable(true);
        // A plain click sorts by that column alone; with Ctrl held the column is added to the
        // existing sort keys.
        connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int section) { ui::guard(this, [&] { sortByTitle(section, QGuiApplication::keyboardModifiers() & Qt::ControlModifier); }); });
    }
    if (m_d.gridFilter) {
        // The filter opens itself on a double-click.
        DbGridEhFilter1 = new printing::TDbGridEhFilter(*DBGridEh1, m_rows);
        DbGridEhFilter1->setFilterFields(m_d.gridFilterFields);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new SidewaysRow(GroupBox1, this));
    layout->addWidget(new SidewaysRow(resultPanel, this));
    layout->addWidget(DBGridEh1, 1);
    if (!m_d.footerSums.isEmpty()) {
        DBGridEh1Footer = new printing::GridFooterRow(*DBGridEh1, this);
        // Footer amounts go through the same cellText as the cells, so a total is written like the
        // column above it.
        DBGridEh1Footer->setAmountFormat([](Money m) {
            ResultColumn amount;
            amount.amount = true;
            return cellText(amount, db::Value(m));
        });
        layout->addWidget(DBGridEh1Footer);
    }

    // Turns a handler into a slot that runs inside ui::guard. A pointer to a virtual member calls
    // the override, so a subclass that overrides BtnPrintClick receives the click without
    // connecting it again.
    const auto guarded = [this](void (ReportWindow::*handler)()) {
        return [this, handler] { ui::guard(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(BtnQuery, &QPushButton::clicked, this, guarded(&ReportWindow::BtnQueryClick));
    if (BtnPrint)
        connect(BtnPrint, &QPushButton::clicked, this, guarded(&ReportWindow::BtnPrintClick));
    if (btnTSPrint)
        connect(btnTSPrint, &QPushButton::clicked, this, guarded(&ReportWindow::btnTSPrintClick));
    if (btnExcel)
        connect(btnExcel, &QPushButton::clicked, this, guarded(&ReportWindow::btnExcelClick));
    if (btnShow)
        connect(btnShow, &QPushButton::clicked, this, guarded(&ReportWindow::btnShowClick));
    connect(BtnExit, &QPushButton::clicked, this, &ReportWindow::BtnExitClick);
    // The clicked signal comes from the user or from click(), not from setChecked(), so code can
    // set the box without starting a query.
    if (Cb_Auto && m_d.autoFitClickRuns)
        connect(Cb_Auto, &QCheckBox::clicked, this, guarded(&ReportWindow::BtnQueryClick));
    // A result no longer matches a changed period, so its rows leave the grid. Until m_shown is
    // set, the dates written by FormShow do not count as changes. The buttons go off only if the
    // description asks for it; otherwise they keep their state.
    const auto closeOnChange = [this] {
        if (!m_shown)
            return;
        closeResult();
        if (m_d.periodDisablesPrint)
            enableButtons(false);
    };
    connect(edFromDate, &QDateEdit::dateChanged, this, closeOnChange);
    connect(edToDate, &QDateEdit::dateChanged, this, closeOnChange);
    connect(edFromTime, &QTimeEdit::timeChanged, this, closeOnChange);
    connect(edToTime, &QTimeEdit::timeChanged, this, closeOnChange);
}

ReportWindow::~ReportWindow() = default;

bool ReportWindow::applySetup(const widgets::SetupCall&)
{
    return false;
}

// Creates the control for one filter and registers it by name, which is how inputs() and the typed
// finders reach it later. Radio buttons are registered one by one under their entry names, other
// controls under the filter's own name. Initial states are set before the signals are connected.
void ReportWindow::buildFilter(const FilterDef& f)
{
    QWidget* parent = f.inResultPanel ? resultRow->parentWidget() : GroupBox1;
    QHBoxLayout* row = f.inResultPanel ? resultRow : queryRow;
    // The closure copies the name and flag because it outlives the FilterDef reference. A watched
    // filter closes the result first, so filterChanged runs with the grid already emptied and may
    // fill it again.
    const auto changed = [this, name = f.objectName, watched = f.watched] {
        if (!m_shown)
            return;
        if (watched)
            closeResult();
        ui::guard(this, [&] { filterChanged(name); });
    };
    if (f.kind == FilterKind::Radio) {
        // Each group is exclusive on its own: two groups on one panel do not clear each other.
        auto* group = new QButtonGroup(parent);
        group->setExclusive(true);
        for (size_t i = 0; i < f.entries.size(); ++i) {
            auto* b = new QRadioButton(f.entries[i].text, parent);
            group->addButton(b);
            // A button is found again only by its name, so entryNames must be as long as entries.
            // With three entries and two names, the third button would get an empty name and
            // inputs() would not read it.
            b->setObjectName(i < size_t(f.entryNames.size()) ? f.entryNames[int(i)] : QString());
            b->setProperty("hisGroup", f.objectName);
            b->setChecked(int(i) == f.initial);
            b->setVisible(f.visible);
            b->setEnabled(f.enabled);
            row->addWidget(b);
            m_controls.insert(b->objectName(), b);
            // Switching within a group toggles two buttons, the old one off and the new one on.
            // Reacting only to the one going on makes it a single change.
            connect(b, &QRadioButton::toggled, this, [changed](bool on) {
                if (on)
                    changed();
            });
        }
        return;
    }
    if (f.kind == FilterKind::Check) {
        auto* c = new QCheckBox(f.label, parent);
        c->setObjectName(f.objectName);
        c->setChecked(f.initial == 1);
        c->setVisible(f.visible);
        c->setEnabled(f.enabled);
        row->addWidget(c);
        m_controls.insert(f.objectName, c);
        connect(c, &QCheckBox::toggled, this, changed);
        return;
    }
    if (!f.label.isEmpty()) {
        auto* l = new QLabel(f.label, parent);
        l->setObjectName(f.labelName);
        l->setVisible(f.visible);
        row->addWidget(l);
        m_labels.insert(f.objectName, l);
    }
    // A staff lookup takes precedence over the list kinds, so a filter with this field set gets no
    // combo box and its entries are not used.
    if (!f.staffLookup.isEmpty()) {
        auto* e = new widgets::TInputEditBDE(parent);
        e->setObjectName(f.objectName);
        e->setDataBaseName(S("His_DB"));
        e->QueryOption = widgets::StaffLookup(f.staffLookup);
        e->setVisible(f.visible);
        e->setEnabled(f.enabled);
        row->addWidget(e);
        m_controls.insert(f.objectName, e);
        connect(e, &QLineEdit::textChanged, this, changed);
        return;
    }
    auto* c = new QComboBox(parent);
    c->setObjectName(f.objectName);
    c->setEditable(f.kind == FilterKind::TypedList);
    c->setVisible(f.visible);
    c->setEnabled(f.enabled);
    c->setMinimumContentsLength(8);
    for (const FilterEntry& e : f.entries)
        c->addItem(e.text, e.value);
    row->addWidget(c);
    m_controls.insert(f.objectName, c);
    // In an editable combo, picking an item changes both the index and the text, so one choice can
    // report more than one change. A filterChanged override must bear being called again for the
    // same value.
    connect(c, &QComboBox::currentIndexChanged, this, changed);
    if (c->isEditable())
        connect(c, &QComboBox::editTextChanged, this, changed);
}

// Completes a filter when the window is first shown: a staff field gets its lookup settings, and a
// combo with listSql gets the rows of that query after its fixed entries.
void ReportWindow::fillFilter(const FilterDef& f)
{
    if (auto* e = lookup(f.objectName)) {
        accounts::applyOperatorLookupSettings(*e);
        return;
    }
    QComboBox* c = combo(f.objectName);
    if (!c || f.listSql.isEmpty())
        return;
    // Adding the first item to an empty combo selects it and would signal a change; loading the
    // list is not a choice by the user.
    const QSignalBlocker quiet(c);
    for (const db::Row& r : hisDb().query(f.listSql)) {
        const QString text = r.at(0).toString().trimmed();
        // The second field is the value behind the shown text. A query with a single field uses
        // the trimmed text for both.
        c->addItem(text, r.columnCount() > 1 ? r.at(1).toString() : text);
    }
    // The index counts the fixed entries first: with two entries, an initial of 3 selects the
    // second row of the query. An index past the end leaves the current choice alone.
    if (f.initial < c->count())
        c->setCurrentIndex(f.initial);
    if (f.kind == FilterKind::TypedList && f.initial == 0 && !f.entries.empty())
        c->setEditText(f.entries.front().text);
}

// Null means that no control has this name or that it is of another kind. inputs() and fillFilter
// rely on this to tell a lookup from a combo, so callers must test the result.
QComboBox* ReportWindow::combo(const QString& name) const
{
    return qobject_cast<QComboBox*>(m_controls.value(name));
}

widgets::TInputEditBDE* ReportWindow::lookup(const QString& name) const
{
    return qobject_cast<widgets::TInputEditBDE*>(m_controls.value(name));
}

QRadioButton* ReportWindow::radio(const QString& name) const
{
    return qobject_cast<QRadioButton*>(m_controls.value(name));
}

QCheckBox* ReportWindow::check(const QString& name) const
{
    return qobject_cast<QCheckBox*>(m_controls.value(name));
}

// The key is the filter's name, not the label's object name. Radio and check filters have no
// separate label and give null here.
QLabel* ReportWindow::labelOf(const QString& filterName) const
{
    return m_labels.value(filterName);
}

// A window can receive several show events, for instance after being hidden. The setup runs until
// FormShow has reached m_shown; later shows leave the period and the user's choices alone.
void ReportWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    ui::guard(this, [this] { FormShow(); });
}

void ReportWindow::FormShow()
{
    // The default period follows the database server's date, so a wrong clock on the workstation
    // does not shift it.
    const QDate today = hisDb().serverNow().date();
    if (m_d.period == PeriodDefault::CurrentMonth) {
        edFromDate->setDate(QDate(today.year(), today.month(), 1));
        edToDate->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    } else if (m_d.period == PeriodDefault::PreviousMonth) {
        // Both ends are derived from the first of this month, which handles month lengths and the
        // turn of the year. On 15 March, first is 1 March, one month back gives 1 February, and
        // one day back gives the last day of February, be it 28 or 29.
        const QDate first(today.year(), today.month(), 1);
        edFromDate->setDate(first.addMonths(-1));
        edToDate->setDate(first.addDays(-1));
    } else if (m_d.period == PeriodDefault::WholeDay) {
        edFromDate->setDate(today);
        edToDate->setDate(today);
        edFromTime->setTime(QTime(0, 0));
        edToTime->setTime(QTime(23, 59, 59));
    } else {
        edFromDate->setDate(today);
        edToDate->setDate(today);
        // The times come from the charge parameters. Text that is not in the HH:mm:ss form gives
        // an invalid time, which the editor ignores and keeps what it had.
        edFromTime->setTime(QTime::fromString(session::chargeParameters.lists.statStartTime.trimmed(), S("HH:mm:ss")));
        edToTime->setTime(QTime::fromString(session::chargeParameters.lists.statEndTime.trimmed(), S("HH:mm:ss")));
    }
    for (const FilterDef& f : m_d.filters)
        fillFilter(f);
    if (m_d.specialPrint == SpecialPrint::SplitOrFixed)
        m_fixed = readFixedSplit(session::parameterValue(m_d.fixedSplitParameter, S("N")));
    // Set before afterShow, so changes a subclass makes there are handled like the user's. The
    // click below also needs it, as the window must be ready for a query by then.
    m_shown = true;
    afterShow();
    // click() both ticks the box and sends clicked, so at this site the window also runs its first
    // query when autoFitClickRuns is set.
    if (Cb_Auto && !m_d.autoFitSite.isEmpty() && session::gSiteHospitalId.trimmed() == m_d.autoFitSite)
        Cb_Auto->click();
}

// Takes a snapshot of the controls, keyed by filter name: the value for the statistic, the text
// for titles, and the index. The title suffix is not filled in; callers that need it add it
// themselves.
ReportInputs ReportWindow::inputs() const
{
    ReportInputs in;
    in.fromDate = edFromDate->date();
    in.toDate = edToDate->date();
    in.fromTime = edFromTime->time();
    in.toTime = edToTime->time();
    for (const FilterDef& f : m_d.filters) {
        if (f.kind == FilterKind::Radio) {
            // A group with no button checked adds no key at all, so readers of the inputs must
            // cope with a missing value.
            for (size_t i = 0; i < f.entries.size() && int(i) < f.entryNames.size(); ++i)
                if (const QRadioButton* b = radio(f.entryNames[int(i)]); b && b->isChecked()) {
                    in.values.insert(f.objectName, f.entries[i].value);
                    in.texts.insert(f.objectName, f.entries[i].text);
                    in.indexes.insert(f.objectName, int(i));
                }
        } else if (f.kind == FilterKind::Check) {
            const bool on = check(f.objectName) && check(f.objectName)->isChecked();
            // With two entries the first stands for unticked and the second for ticked. With
            // fewer, only the index tells the state, 0 or 1.
            if (f.entries.size() >= 2) {
                in.values.insert(f.objectName, f.entries[on ? 1 : 0].value);
                in.texts.insert(f.objectName, f.entries[on ? 1 : 0].text);
            }
            in.indexes.insert(f.objectName, on ? 1 : 0);
        } else if (const widgets::TInputEditBDE* e = lookup(f.objectName)) {
            in.texts.insert(f.objectName, e->text());
            in.values.insert(f.objectName, e->text());
        } else if (const QComboBox* c = combo(f.objectName)) {
            const QString text = c->currentText();
            in.texts.insert(f.objectName, text);
            in.indexes.insert(f.objectName, c->currentIndex());
            // What stands in the edit field counts for a typed list, even when an item with a
            // different stored value was picked. A plain list gives the stored value, or an empty
            // string when nothing is selected.
            if (f.kind == FilterKind::TypedList)
                in.values.insert(f.objectName, text);
            else
                in.values.insert(f.objectName, c->currentIndex() >= 0 ? c->currentData().toString() : QString());
        }
    }
    // Called last, so a subclass sees the collected filters and can replace their values as well
    // as add its own.
    addInputs(in);
    return in;
}

void ReportWindow::BtnQueryClick()
{
    // An emptied typed list gets its blank text back before the inputs are read, so the statistic
    // and the title see the same text. The signals are blocked because this is not a change by the
    // user.
    for (const FilterDef& f : m_d.filters)
        if (f.kind == FilterKind::TypedList && !f.blankText.isEmpty())
            if (QComboBox* c = combo(f.objectName); c && c->currentText().trimmed().isEmpty()) {
                const QSignalBlocker quiet(c);
                c->setEditText(f.blankText);
            }
    ReportInputs in = inputs();
    // The suffix is computed before beforeStatistic so that the check already sees it. A refusal
    // there ends the query and leaves the previous result on screen.
    if (m_d.titleSuffix)
        in.suffix = m_d.titleSuffix(in);
    if (m_d.beforeStatistic && !m_d.beforeStatistic(in))
        return;
    StatisticRun run(hisDb(), m_d);
    // More than a month of days never summed is summed first: its progress shows, and the cashier may stop it.
    std::unique_ptr<QProgressDialog> progress;
    // Called back while the statistic runs; returning false asks it to stop. The dialog is created
    // on the first call, so a query that reports no progress never builds one.
    run.daySumProgress = [&](int done, int total, const QString& day) {
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(QString(), S("取消"), 0, total, this);
            progress->setWindowTitle(windowTitle());
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(300);
        }
        progress->setLabelText(S("正在汇总 %1 的收入 (%2/%3)").arg(day).arg(done).arg(total));
        // For a modal dialog setValue processes pending events, which is how a click on cancel
        // arrives before wasCanceled is read below.
        progress->setValue(done);
        return !progress->wasCanceled();
    };
    StatisticResult r = run.run(in);
    // The dialog goes before any message appears, so it cannot stay in front of it. A stopped run
    // and a failed one both return without touching the result shown before.
    progress.reset();
    if (r.stopped)
        return;
    if (!r.ok) {
        ui::ShowMessageForm(r.failureText.isEmpty() ? m_d.failureText : r.failureText, r.message, r.detail);
        return;
    }
    showStatistic(std::move(r), in);
}

// Takes over a finished statistic. The sort keys outlive a query, so new rows appear in the order
// the user chose earlier. The inputs are kept because printTitle and specialTexts need the suffix
// this statistic was run with.
void ReportWindow::showStatistic(StatisticResult result, const ReportInputs& in)
{
    m_all = std::move(result);
    sortResultRows(m_all, m_sortKeys);
    m_statInputs = in;
    reapplyRowFilter();
}

void ReportWindow::sortByTitle(int section, bool add)
{
    const std::vector<ResultColumn>& columns = m_model->columns();
    if (section < 0 || section >= int(columns.size()))
        return;
    const QString field = columns[size_t(section)].field;
    // Sort keys are found by field name, ignoring case, so they still apply when a later result
    // has its columns elsewhere. The direction must be worked out before the list is changed,
    // because that invalidates mark. A new column starts ascending and each further click reverses
    // it.
    auto mark = std::find_if(m_sortKeys.begin(), m_sortKeys.end(), [&](const RowSortKey& k) { return k.field.compare(field, Qt::CaseInsensitive) == 0; });
    const bool descending = mark != m_sortKeys.end() && !mark->descending;
    if (!add)
        m_sortKeys.clear();
    else if (mark != m_sortKeys.end())
        m_sortKeys.erase(mark);
    // The clicked column goes to the end as the least significant key. With keys A ascending and B
    // ascending, Ctrl and a click on A leaves B ascending, then A descending.
    m_sortKeys.push_back({field, descending});
    DBGridEh1->horizontalHeader()->setSortIndicatorShown(true);
    DBGridEh1->horizontalHeader()->setSortIndicator(section, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // Without a result the keys are only remembered for the next query. With one, showResult puts
    // the arrow on the first sort key, which after a Ctrl click may be another column.
    if (!m_all.ok)
        return;
    sortResultRows(m_all, m_sortKeys);
    reapplyRowFilter();
}

// Derives the shown rows from m_all without asking the database. m_all stays complete, so a filter
// can be widened again, and the filter sees the controls as they are now, not as they were at the
// query.
void ReportWindow::reapplyRowFilter()
{
    if (!m_all.ok)
        return;
    if (m_d.rowFilter) {
        const ReportInputs now = inputs();
        m_result = filteredResult(m_all, [&](const db::Row& row) { return m_d.rowFilter(row, now); });
    } else {
        m_result = m_all;
    }
    showResult();
}

void ReportWindow::showResult()
{
    // The grid filter works on this separate list of rows, which must be refilled whenever
    // m_result changes.
    m_rows.assign(m_result.rows.begin(), m_result.rows.end());
    if (DbGridEhFilter1)
        DbGridEhFilter1->ClearFilter();
    std::vector<ResultColumn> columns = resultColumns(m_d, m_result);
    // The model borrows m_result, a member of the window, and gets a copy of the columns, which
    // are still needed below.
    m_model->setResult(&m_result, columns);
    // The mark of the first sorted column comes back over the new rows.
    if (!m_sortKeys.empty()) {
        const RowSortKey& first = m_sortKeys.front();
        const auto at = std::find_if(columns.begin(), columns.end(),
                                     [&](const ResultColumn& c) { return c.field.compare(first.field, Qt::CaseInsensitive) == 0; });
        if (at != columns.end()) {
            DBGridEh1->horizontalHeader()->setSortIndicatorShown(true);
            DBGridEh1->horizontalHeader()->setSortIndicator(int(at - columns.begin()),
                                                            first.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
    }
    const int charWidth = DBGridEh1->fontMetrics().averageCharWidth();
    for (int i = 0; i < int(columns.size()); ++i) {
        DBGridEh1->setColumnHidden(i, !columns[size_t(i)].visible);
        // The width is given in characters, plus 8 pixels of margin: 10 characters at an average
        // of 7 pixels make 78. Zero leaves the column's width as it is.
        if (columns[size_t(i)].widthChars > 0)
            DBGridEh1->setColumnWidth(i, columns[size_t(i)].widthChars * charWidth + 8);
    }
    if (DBGridEh1Footer) {
        QHash<QString, printing::GridFooter> footers;
        // The sums cover the rows left by the row filter, not all of m_all, so the footer agrees
        // with what showResult put in the grid.
        const QHash<QString, Money> sums = footerSums(m_d, m_result.rows);
        // The sum of a column shown as a count is a count too.
        const auto counted = [&columns](const QString& field) {
            return std::any_of(columns.begin(), columns.end(),
                               [&](const ResultColumn& c) { return c.count && c.field.compare(field, Qt::CaseInsensitive) == 0; });
        };
        for (auto it = sums.begin(); it != sums.end(); ++it)
            footers.insert(it.key(), counted(it.key()) ? printing::GridFooter{printing::GridFooter::Kind::Count, it.value(), QString()}
                                                       : printing::footerSum(it.value()));
        // Inserting replaces an earlier entry for the same field, so the fixed text wins over a
        // sum and the row count below wins over both.
        if (!m_d.footerTextField.isEmpty())
            footers.insert(m_d.footerTextField, {printing::GridFooter::Kind::Static, std::nullopt, m_d.footerText});
        // Footer values are of type Money, so the number of rows is passed as whole yuan, 12 rows
        // as 12, and the Count kind marks it as a count.
        if (!m_d.footerCountField.isEmpty())
            footers.insert(m_d.footerCountField,
                           {printing::GridFooter::Kind::Count, Money::fromYuan(qint64(m_result.rows.size())), QString()});
        DBGridEh1Footer->setFooters(footers);
    }
    m_open = true;
    // An empty result is still open but gives nothing to print, so the buttons go off.
    enableButtons(!m_result.empty());
    // Fitting comes after the widths above, because it is meant to override them while the box is
    // ticked.
    if (Cb_Auto && Cb_Auto->isChecked())
        printing::AutoFitGridColumns(*DBGridEh1);
    afterStatistic();
}

// Empties the grid and footer but leaves m_result, m_all and the buttons alone. Code that reads
// m_result must therefore check m_open first.
void ReportWindow::closeResult()
{
    m_model->clear();
    m_rows.clear();
    if (DBGridEh1Footer)
        DBGridEh1Footer->clearFooters();
    m_open = false;
}

void ReportWindow::enableButtons(bool any)
{
    for (QPushButton* b : {btnShow, btnTSPrint, BtnPrint, btnExcel})
        if (b)
            b->setEnabled(any);
}

// The title follows the controls as they are now, but the suffix comes from the last statistic,
// since inputs() does not supply it. A report without a title function prints its window caption.
QString ReportWindow::printTitle() const
{
    ReportInputs in = inputs();
    in.suffix = m_statInputs.suffix;
    return m_d.title ? m_d.title(in) : m_d.caption;
}

QString ReportWindow::printPeriod() const
{
    return m_d.periodText ? m_d.periodText(inputs()) : periodLine(inputs());
}

// Builds the form in a fixed order: page setup, period line, grid, then the subclass's additions.
// Pages are counted last because each earlier step can change how much there is to print. The
// caller owns the form.
std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> ReportWindow::listPrintForm()
{
    auto form = std::make_unique<printing::TfrmMZSF_PreviewSFRBB>();
    form->applyUserPageSetup();
    form->label(S("lblYY")).setText(m_d.listPeriodText ? m_d.listPeriodText(inputs()) : printPeriod());
    if (m_d.listPrint == ListPrint::PlainGrid)
        printing::PrintDBGrid(printing::gridOf(*DBGridEh1, printing::GridKind::Plain), *form, printTitle());
    else
        printing::PrintDBGridEh(gridSource()(), *form, printTitle());
    fillListPrint(*form);
    form->countPages();
    return form;
}

void ReportWindow::BtnPrintClick()
{
    // A failure while building the form or previewing it ends in the same general message, and the
    // window stays usable.
    try {
        listPrintForm()->preview(this);
    } catch (const std::exception&) {
        ui::message(this, S("警告"), S("系统出现故障!请稍后重试!"), ui::Icon::Critical);
    }
}

// Collects title, period and footer for the special print. Special texts of the description win
// over those of the list print. A valid fixed split moves the auditor's blank into the period line
// and leaves preparer and date in the footer; other layouts use signatureFooter.
SplitTexts ReportWindow::specialTexts() const
{
    const QDate today = hisDb().serverNow().date();
    SplitTexts t;
    t.title = printTitle();
    if (m_d.specialTitle) {
        ReportInputs in = inputs();
        in.suffix = m_statInputs.suffix;
        t.title = m_d.specialTitle(in);
    }
    t.period = m_d.specialPeriodText ? m_d.specialPeriodText(inputs()) : printPeriod();
    if (m_d.specialPrint == SpecialPrint::SplitOrFixed && m_fixed.valid) {
        t.period += S("   审核人:_________    ");
        t.footer = S("制表人: ") + session::gOperatorName + S("   制表时间:") + today.toString(S("yyyy-MM-dd"));
    } else {
        t.footer = signatureFooter(session::gOperatorName, today);
    }
    return t;
}

SplitSource ReportWindow::splitSource() const
{
    SplitSource s;
    std::vector<int> shown;
    const QHeaderView* header = DBGridEh1->horizontalHeader();
    // Walks the columns as the user has arranged them and skips hidden ones. The logical index is
    // kept because the row's cells are addressed by it, so moving a column changes the printout
    // but not the lookup.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!DBGridEh1->isColumnHidden(logical)) {
            shown.push_back(logical);
            s.titles << m_model->headerData(logical, Qt::Horizontal).toString();
        }
    }
    // A closed result still has its rows in m_result, so without this test a print would bring
    // them back. The titles are returned all the same, as btnTSPrintClick counts them.
    if (!m_open)
        return s;
    for (const db::Row& r : m_result.rows) {
        QStringList values;
        for (int c : shown)
            values << r.at(c).toString();
        s.values.push_back(values);
        // The label is the listed fields joined without a separator: fields holding "A" and "01"
        // give "A01". It is added for each row, so labels and values stay in step.
        QString label;
        for (const QString& f : m_d.splitLabelFields)
            label += r.str(f);
        s.labels << label;
    }
    return s;
}

// Fills the sheet and reports whether that worked. The fixed layout needs both the SplitOrFixed
// kind and a valid m_fixed; a parameter that gives no valid split falls back to the general one.
bool ReportWindow::layOutSplit(printing::GridSheet& sheet) const
{
    const int R = session::chargeParameters.lists.subReportSplitRows, C = session::chargeParameters.lists.subReportSplitColumns;
    if (m_d.specialPrint == SpecialPrint::SplitOrFixed && m_fixed.valid)
        return SplitPrintSheetFixed(sheet, splitSource(), specialTexts(), R, C, m_fixed);
    return SplitPrintSheet(sheet, splitSource(), specialTexts(), R, C);
}

// With a footer row the source comes from it, so the totals are printed along with the grid;
// otherwise the grid alone is the source.
printing::GridSource ReportWindow::gridSource() const
{
    return DBGridEh1Footer ? DBGridEh1Footer->source() : printing::sourceOf(*DBGridEh1, printing::GridKind::Extended);
}

void ReportWindow::btnTSPrintClick()
{
    const SplitTexts t = specialTexts();
    const int columns = int(splitSource().titles.size());
    // Splitting needs three things: a kind other than Sheet, a parameter that is not N, and at
    // least as many visible columns as the split setting. With a setting of 6, five visible
    // columns print as one plain sheet and six are split. Hiding columns can therefore change the
    // layout.
    const bool split = m_d.specialPrint != SpecialPrint::Sheet && session::chargeParameters.lists.subReportSplit.trimmed() != u"N"
                       && columns >= session::chargeParameters.lists.subReportSplitColumns;
    if (!split) {
        printing::PrintGridSheet(gridSource(), t.title, t.period, t.footer, {}, {},
                                 {}, this);
        return;
    }
    specialSheet();
}

void ReportWindow::specialSheet()
{
    printing::GridSheet sheet;
    // The print window opens only with a sheet that was laid out successfully; it then takes the
    // sheet over by move, so sheet must not be used afterwards.
    if (!layOutSplit(sheet)) {
        ui::message(this, S("提示"), S("拆分打印失败!"), ui::Icon::Question);
        return;
    }
    printing::TfrmPrintGrid window(this);
    window.setPreparedSheet(std::move(sheet), printTitle());
    ui::runModal(window);
}

void ReportWindow::btnExcelClick()
{
    const QDate today = hisDb().serverNow().date();
    // Uses the same grid sheet as the unsplit special print, but with the list title and its own
    // auditor and preparer lines, whatever special texts the report defines.
    printing::PrintGridSheet(gridSource(), printTitle(), printPeriod() + S("   审核人:_________    "),
                             S("制表人: ") + session::gOperatorName + S("   制表时间:") + today.toString(S("yyyy-MM-dd")), {}, {}, {},
                             this);
}

void ReportWindow::btnShowClick()
{
    try {
        // The agent exists whenever this button does, as both depend on columnChooser. AgentCreate
        // comes first so that the chooser has a prepared agent to work on.
        DBgridEhAgent1->AgentCreate();
        DBgridEhAgent1->ShowColumnChooser();
    } catch (const std::exception&) {
        // The chooser's errors are ignored.
    }
}

void ReportWindow::BtnExitClick()
{
    // The window deletes itself on closing, so nothing here may touch its members after this call.
    close();
}

void registerReport(Registry& r, ReportDescription description, ReportWindowMaker make)
{
    // The name is copied first because the description is moved away on the next line and the
    // window factory needs the name later.
    const QString className = description.className;
    reportDescriptions()[className] = std::move(description);
    // A report without a maker of its own gets the plain ReportWindow, so a description alone is
    // enough for a new report.
    if (!make)
        make = [](const ReportDescription& d, QWidget* parent) { return new ReportWindow(d, parent); };
    // The description is looked up when the window opens, not now, so registering the same class
    // name again also changes windows opened later. Each window works on its own copy.
    r.window(className, [className, make](QWidget* parent) -> QWidget* { return make(reportDescriptions().at(className), parent); });
}

// Null means the class name is not registered. The pointer leads into the registry itself, so it
// stays valid as other reports are added, but registering the same name again changes what it
// shows.
const ReportDescription* findReport(const QString& className)
{
    const auto it = reportDescriptions().find(className);
    return it == reportDescriptions().end() ? nullptr : &it->second;
}

} // namespace his::reports
