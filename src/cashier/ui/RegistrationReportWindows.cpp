/*
 * Shows outpatient registrations in a grid for a chosen period and filters, prints them in two
 * ways, and offers a dialog for the order of the groupings and the time ranges of a registration
 * statistic. The list window fills its grid through one private step, reached either from its own
 * filter panel or from a caller that passes a ready filter and hides the panel. That caller's
 * route has to be taken before the window first appears, or the lookups are loaded for nothing.
 * The dialog keeps its state in its list and table widgets; after it is accepted, its owner reads
 * the choices back from them.
 */
#include "RegistrationReportWindows.h"

#include "ReportWidgets.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/LoginValues.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::cashier {

using namespace reportui;

namespace {

// Cancellations (a negative fee) in red.
class RegistrationRowsModel : public printing::ResultSetModel {
public:
    using ResultSetModel::ResultSetModel;
    // The row is compared with the row count before the fee is read, so an index past the loaded
    // rows falls through to the base class. A fee of -5.00 turns the text of the whole row red,
    // while a fee of 0 keeps the normal colour.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ForegroundRole && index.row() < rows().size() && rows()[index.row()].money(u"GHF000") < Money())
            return QColor(Qt::red);
        return ResultSetModel::data(index, role);
    }
};

} // namespace

// Builds the widgets and wires the buttons but queries nothing; the drop-downs are filled on first
// show.
TfrmMZSF_GHQK00_BB::TfrmMZSF_GHQK00_BB(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_GHQK00_BB"));
    setWindowTitle(S("门诊挂号日报表"));
    resize(1000, 600);
    pnlFilter = new QWidget(this);
    pnlFilter->setObjectName(S("pnlFilter"));
    period.create(pnlFilter);
    edCZY000 = new widgets::TInputEditBDE(pnlFilter);
    edCZY000->setObjectName(S("edCZY000"));
    edCZY000->setDataBaseName(S("His_DB"));
    edCZY000->QueryOption = widgets::StaffLookup(S("VW_SF_YGBM00"));
    edYBMC00 = new QComboBox(pnlFilter);
    edYBMC00->setObjectName(S("edYBMC00"));
    edYBMC00->setEditable(true);
    chkDZX = new QCheckBox(S(" 大\r\n中心"), pnlFilter);
    chkDZX->setObjectName(S("chkDZX"));
    edZXKSMC = new QComboBox(pnlFilter);
    edZXKSMC->setObjectName(S("edZXKSMC"));
    BtnQuery = reportButton(pnlFilter, "BtnQuery", "统计(&U)");
    BtnPrint = reportButton(pnlFilter, "BtnPrint", "打印列表(&P)");
    BtnSpecial = reportButton(pnlFilter, "BtnSpecial", "特殊打印(&T)");
    BtnExit = reportButton(pnlFilter, "BtnExit", "退出(&X)");
    auto* grid = new QGridLayout(pnlFilter);
    grid->addWidget(new QLabel(S("挂号日期"), pnlFilter), 0, 0);
    grid->addWidget(period.fromDate, 0, 1);
    grid->addWidget(period.fromTime, 0, 2);
    grid->addWidget(new QLabel(S("至"), pnlFilter), 0, 3);
    grid->addWidget(period.toDate, 0, 4);
    grid->addWidget(period.toTime, 0, 5);
    grid->addWidget(new QLabel(S("挂 号 员"), pnlFilter), 1, 0);
    grid->addWidget(edCZY000, 1, 1);
    grid->addWidget(new QLabel(S("投保类别"), pnlFilter), 1, 2);
    grid->addWidget(edYBMC00, 1, 3);
    grid->addWidget(chkDZX, 1, 4);
    grid->addWidget(new QLabel(S("挂号科室"), pnlFilter), 2, 0);
    grid->addWidget(edZXKSMC, 2, 1);
    grid->addWidget(BtnQuery, 2, 2);
    grid->addWidget(BtnPrint, 2, 3);
    grid->addWidget(BtnSpecial, 2, 4);
    grid->addWidget(BtnExit, 2, 5);
    m_model = new RegistrationRowsModel(this);
    DBGrid1 = reportGrid(this, "DBGrid1", m_model);
    m_filter = new printing::TDbGridEhFilter(*DBGrid1);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(S("StatusBar1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlFilter);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(StatusBar1);
    // Wraps a handler so that it runs inside ui::guard. The handler is captured by value because
    // the connection outlives this constructor.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnSpecial, &QPushButton::clicked, this, guarded([this] { BtnSpecialClick(); }));
    connect(BtnExit, &QPushButton::clicked, this, [this] {
        m_filter->ClearFilter();
        close();
    });
    // There are no rows to print yet; show() switches both buttons according to the list it gets.
    BtnPrint->setEnabled(false);
    BtnSpecial->setEnabled(false);
}

// Loads the pickers and drop-downs once, on the first show. Later shows keep what the operator has
// chosen, and a window opened through ShowRegistrations skips the loading because its filter panel
// is hidden.
void TfrmMZSF_GHQK00_BB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown || m_drillDown)
        return;
    // Set before the loading, so a load that fails is not tried again on the next show.
    m_shown = true;
    ui::guard(this, [this] {
        period.preset();
        copyLookupSettings(*edCZY000);
        edYBMC00->clear();
        // The blank first entry is what the window starts with, so no insurance kind is
        // preselected; the department list below works the same way.
        edYBMC00->addItem(QString());
        edYBMC00->addItems(insuranceKinds(hisDb()));
        edYBMC00->setCurrentIndex(0);
        edZXKSMC->clear();
        edZXKSMC->addItem(QString());
        edZXKSMC->addItems(registrationDepartments(hisDb()));
        edZXKSMC->setCurrentIndex(0);
    });
}

// Common end of both query routes: puts the rows in the grid, the summary in the status line, and
// allows printing when there is at least one row.
void TfrmMZSF_GHQK00_BB::show(const RegistrationList& list)
{
    showColumns(*m_model, list.rows,
                {{"GHH000", "挂号号"}, {"YBGHH0", "医保号"}, {"YBMC00", "医保类别"}, {"XM0000", "姓名"}, {"XB0000", "性别"},
                 {"YBMC00", "投保类别"}, {"GHKSMC", "挂号科室"}, {"JZYSXM", "医生"}, {"GHLBMC", "挂号类别"}, {"GHF000", "挂号费"},
                 {"CZRQ00", "挂号日期"}, {"CZSJ00", "挂号时间"}, {"GHYXM0", "挂号员"}});
    DBGrid1->resizeColumnsToContents();
    // These fixed widths must follow resizeColumnsToContents, which would otherwise overwrite
    // them. Columns count from 0, so 1 and 2 are the two after the registration number.
    DBGrid1->setColumnWidth(1, 101);
    DBGrid1->setColumnWidth(2, 100);
    StatusBar1->setText(list.status);
    BtnPrint->setEnabled(!list.rows.empty());
    BtnSpecial->setEnabled(!list.rows.empty());
}

// Entry for a caller with its own filter. The flag has to be set before the window is shown, since
// showEvent tests it. No guard is applied here, so an exception from the query reaches the caller.
void TfrmMZSF_GHQK00_BB::ShowRegistrations(const RegistrationFilter& filter)
{
    m_drillDown = true;
    pnlFilter->setVisible(false);
    show(registrations(hisDb(), filter, true));
}

void TfrmMZSF_GHQK00_BB::BtnQueryClick()
{
    // Dropped first, so that a column filter set on the previous list does not carry over to the
    // new rows.
    m_filter->ClearFilter();
    RegistrationFilter f;
    f.period = reportPeriod(period);
    f.clerk = edCZY000->text();
    // This box is editable, so the text may be something typed that is not among its entries.
    f.insuranceKind = edYBMC00->currentText();
    f.sameCentre = chkDZX->isChecked();
    f.department = edZXKSMC->currentText();
    show(registrations(hisDb(), f));
}

void TfrmMZSF_GHQK00_BB::BtnPrintClick()
{
    printing::TPrintParam param = printing::OperatorListParam(S("门诊挂号日报表"));
    // The status line filled by the last query serves as the totals caption; nothing is queried
    // again for printing.
    param.TotalCaption = StatusBar1->text().trimmed();
    param.SubTitle = S("统计时间:") + period.text();
    param.Grid = printing::sourceOf(*DBGrid1);
    printing::PrintGridReport(param, this);
}

// Prints the same grid as a sheet, with the hospital's short name before the title and a footer
// that names the current operator and today's date.
void TfrmMZSF_GHQK00_BB::BtnSpecialClick()
{
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), session::gHospitalShortName + S("门诊挂号日报表"),
                             S("统计时间:") + period.text(),
                             S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") + today(), {}, {}, {}, this);
}

// ---- The grouping set-up.

TfrmMZSF_SetupGHTJ0::TfrmMZSF_SetupGHTJ0(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_SetupGHTJ0"));
    setWindowTitle(S("挂号统计设置..."));
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(S("CheckListBox1"));
    // Row 0 serves as the heading, since the real headers are hidden, and column 0 is a narrow
    // margin. Ranges start at row 1, with the start in column 1 and the end in column 2.
    StringGrid1 = new QTableWidget(2, 3, this);
    StringGrid1->setObjectName(S("StringGrid1"));
    StringGrid1->horizontalHeader()->setVisible(false);
    StringGrid1->verticalHeader()->setVisible(false);
    StringGrid1->setColumnWidth(0, 12);
    BtnUp = reportButton(this, "BtnUp", "上移一位");
    BtnDown = reportButton(this, "BtnDown", "下移一位");
    BtnOK = reportButton(this, "BtnOK", "确定(&Q)");
    BtnCancel = reportButton(this, "BtnCancel", "取消(&X)");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(S("统计次序:"), this), 0, 0);
    layout->addWidget(CheckListBox1, 1, 0, 2, 1);
    layout->addWidget(BtnUp, 1, 1);
    layout->addWidget(BtnDown, 2, 1);
    layout->addWidget(new QLabel(S("统计时间组合查询条件:"), this), 3, 0);
    layout->addWidget(StringGrid1, 4, 0, 1, 2);
    layout->addWidget(BtnOK, 5, 0);
    layout->addWidget(BtnCancel, 5, 1);
    setItems({{S("挂号科室"), true, true}, {S("就诊医生"), true, true}, {S("挂号类别"), true, true}});
    connect(BtnUp, &QPushButton::clicked, this, [this] { move(-1); });
    connect(BtnDown, &QPushButton::clicked, this, [this] { move(1); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the end column of the last row adds a row for one more range.
    connect(StringGrid1, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // Excludes the heading row and reacts only to the last row. With two rows, filling the end
        // cell of row 1 sets the count to 1 + 2 = 3, which leaves row 2 blank for the next range.
        if (column == 2 && row == StringGrid1->rowCount() - 1 && row >= 1 && StringGrid1->item(row, 2)
            && !StringGrid1->item(row, 2)->text().isEmpty())
            StringGrid1->setRowCount(row + 2);
    });
    setRanges({});
}

void TfrmMZSF_SetupGHTJ0::setItems(const std::vector<SetupItem>& items)
{
    CheckListBox1->clear();
    for (const SetupItem& i : items) {
        auto* item = new QListWidgetItem(i.name, CheckListBox1);
        // Without ItemIsEnabled the entry is greyed and its tick cannot be changed by the
        // operator. items() reads that same flag back, so both states survive a rebuild of the
        // list.
        item->setFlags(i.enabled ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsUserCheckable);
        item->setCheckState(i.ticked ? Qt::Checked : Qt::Unchecked);
    }
}

std::vector<SetupItem> TfrmMZSF_SetupGHTJ0::items() const
{
    std::vector<SetupItem> list;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem* item = CheckListBox1->item(i);
        list.push_back({item->text(), item->checkState() == Qt::Checked, (item->flags() & Qt::ItemIsEnabled) != 0});
    }
    return list;
}

void TfrmMZSF_SetupGHTJ0::setRanges(const std::vector<std::pair<QString, QString>>& ranges)
{
    // One row for the heading and one blank row at the end: two ranges give four rows, filled at 1
    // and 2. As the last row stays blank, filling the cells here does not trigger the row-adding
    // handler.
    StringGrid1->setRowCount(int(ranges.size()) + 2);
    StringGrid1->setItem(0, 1, new QTableWidgetItem(S("开始时间")));
    StringGrid1->setItem(0, 2, new QTableWidgetItem(S("结束时间")));
    for (int c = 0; c < 3; ++c) {
        // item() returns null for a cell that was never set, so the margin cell is created before
        // its flags are changed.
        if (!StringGrid1->item(0, c))
            StringGrid1->setItem(0, c, new QTableWidgetItem);
        StringGrid1->item(0, c)->setFlags(Qt::ItemIsEnabled);
    }
    for (size_t i = 0; i < ranges.size(); ++i) {
        StringGrid1->setItem(int(i) + 1, 1, new QTableWidgetItem(ranges[i].first));
        StringGrid1->setItem(int(i) + 1, 2, new QTableWidgetItem(ranges[i].second));
        if (i == 0)
            for (int c = 1; c < 3; ++c)
                StringGrid1->item(1, c)->setFlags(Qt::ItemIsEnabled);   // the caller's own period is shown, not edited
    }
}

// Returns the rows below the heading, blank ones included, so one range followed by the blank row
// gives two pairs, the second with empty texts. Cells never filled count as empty.
std::vector<std::pair<QString, QString>> TfrmMZSF_SetupGHTJ0::ranges() const
{
    std::vector<std::pair<QString, QString>> list;
    const auto text = [this](int r, int c) { return StringGrid1->item(r, c) ? StringGrid1->item(r, c)->text().trimmed() : QString(); };
    for (int r = 1; r < StringGrid1->rowCount(); ++r)
        list.emplace_back(text(r, 1), text(r, 2));
    return list;
}

// Works on a copy taken from the widget, so ticks made by the operator move with their entries. An
// unchanged row number means there was nothing to move.
void TfrmMZSF_SetupGHTJ0::move(int step)
{
    std::vector<SetupItem> list = items();
    const int row = CheckListBox1->currentRow();
    const int to = moveSetupItem(list, row, step);
    if (to == row)
        return;
    setItems(list);
    // setItems rebuilds the list and loses the current row; selecting it again lets repeated
    // clicks move the same entry further.
    CheckListBox1->setCurrentRow(to);
}

// A refusal is shown as a message and the dialog stays open with its entries intact; it is
// accepted only when the check returns no text.
void TfrmMZSF_SetupGHTJ0::BtnOKClick()
{
    if (const std::optional<QString> refusal = checkRegistrationSetup(items(), ranges())) {
        operatorAsk().message(S("提示"), *refusal, Icon::Information);
        return;
    }
    accept();
}

} // namespace his::cashier
