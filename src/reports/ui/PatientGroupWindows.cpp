/*
 * Gives five reports their own behaviour on top of ReportWindow by overriding its hooks for
 * showing, filter changes, finished statistics and printing. Filter controls are looked up by
 * name, so the strings here must match the names in the report descriptions. Code that follows a
 * statistic reads result() and statisticInputs(), not the controls, which may have changed since.
 * The settlement query chains its value lists and reads invoice items for the current row. The fee
 * control table copies the result into an editable grid, where a typed value leads to a recompute
 * and a full redraw.
 */
#include "PatientGroupWindows.h"

#include "common/ui/SharedWindowRoutines.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/LoginValues.h"

#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::reports {

namespace {

// Shows or hides a filter's combo box and its label.
void showFilter(ReportWindow& w, const QString& name, bool on)
{
    // Either part may be absent: a null lookup is skipped, so a combo box without a label is
    // handled too.
    if (QComboBox* c = w.combo(name))
        c->setVisible(on);
    if (QLabel* l = w.labelOf(name))
        l->setVisible(on);
}

// Refills a value list: a blank entry, then (text, value) of the read.
void refill(QComboBox* c, const db::ResultSet& rows)
{
    // clear() and addItem() move the current index, and without the blocker each move would be
    // signalled as a user's choice. The price is that dependent lists hear nothing, so the caller
    // has to refill them itself.
    const QSignalBlocker quiet(c);
    c->clear();
    c->addItem(QString(), QString());
    for (const db::Row& r : rows)
        c->addItem(r.at(0).toString().trimmed(), r.at(1).toString().trimmed());
    // The earlier choice is dropped on purpose of the refill: index 0 is the blank entry.
    c->setCurrentIndex(0);
}

} // namespace

// ---- retired cadres and foreign-affairs patients ---------------------------------------------

GroupTwinWindow::GroupTwinWindow(const ReportDescription& description, QWidget* parent) : ReportWindow(description, parent)
{
    // A date's own cut-off, when its weekday has one (the start a second after it).
    const auto cutOff = [](QDateEdit* date, QTimeEdit* time, int seconds) {
        // A result not later than the zero date means the day has no cut-off, and the time already
        // in the field stays.
        const QDateTime at = common::GetAutoHandInTime(date);
        if (at > common::ZeroDateTime())
            time->setTime(at.time().addSecs(seconds));
    };
    // With a cut-off of 17:30:00 the start becomes 17:30:01 and the end 17:30:00, so adjoining
    // periods do not count the same second twice. The time is replaced only when the date changes,
    // so a time typed afterwards is kept.
    connect(edFromDate, &QDateEdit::dateChanged, this, [this, cutOff] { cutOff(edFromDate, edFromTime, 1); });
    connect(edToDate, &QDateEdit::dateChanged, this, [this, cutOff] { cutOff(edToDate, edToTime, 0); });
}

void GroupTwinWindow::afterShow()
{
    common::PresetHandInPeriod(edFromDate, edFromTime, edToDate, edToTime, S("0"));
    BtnQuery->setFocus();
}

// ---- staff dependants' fees ---------------------------------------------------------------

void TfrmMZSF_ZGJSYL_TJ0000::filterChanged(const QString& name)
{
    // Only the notice for ckFPXM is acted on, while the state is read from ckHSXM00. This relies
    // on the two radio buttons switching together.
    if (name != u"ckFPXM")
        return;
    // The chosen item stays in the hidden list (it still goes to the statistic).
    const bool byAccounting = radio(S("ckHSXM00"))->isChecked();
    showFilter(*this, S("edHSXM00"), byAccounting);
    if (byAccounting)
        combo(S("edHSXM00"))->setFocus();
}

// ---- settled fee report ---------------------------------------------------------------------

TfrmZYSF_BB_JSBRFY::TfrmZYSF_BB_JSBRFY(const ReportDescription& description, QWidget* parent) : ReportWindow(description, parent)
{
    // The base constructor has already built the layout by now. The cast below is unchecked, so
    // that layout must remain a QVBoxLayout.
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(S("StatusBar1"));
    static_cast<QVBoxLayout*>(layout())->addWidget(StatusBar1);
}

void TfrmZYSF_BB_JSBRFY::filterChanged(const QString& name)
{
    if (name != u"rbFPXM")
        return;
    const bool byAccounting = radio(S("ckHSXM"))->isChecked();
    showFilter(*this, S("ExpandComboBox1"), byAccounting);
    // Each switch to accounting items starts again from the first entry, so an earlier choice does
    // not carry over.
    if (byAccounting)
        combo(S("ExpandComboBox1"))->setCurrentIndex(0);
}

void TfrmZYSF_BB_JSBRFY::afterStatistic()
{
    StatusBar1->setText(settledPatientCount(result()));
}

void TfrmZYSF_BB_JSBRFY::fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form)
{
    // The print takes the text from the status bar, so paper and screen show the same patient
    // count. The whole text goes into the left label and the value label beside it is emptied.
    form.label(S("qrlbHJJE00_L")).setText(StatusBar1->text());
    form.label(S("qrlbHJJE00_V")).setText(QString());
    form.label(S("QRLabel8")).setText(S("单位: 元"));
    form.label(S("lblSFY")).setText(session::gOperatorName);
}

// ---- settlement query ------------------------------------------------------------------------

TfrmMZSF_BRJSCX::TfrmMZSF_BRJSCX(const ReportDescription& description, QWidget* parent) : ReportWindow(description, parent)
{
    // Row 0 holds the headings and rows 1 to 6 the items, in four pairs of name and amount
    // columns: room for 24 items.
    StringGrid1 = new QTableWidget(7, 8, this);
    StringGrid1->setObjectName(S("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < 8; ++c) {
        StringGrid1->setItem(0, c, new QTableWidgetItem(c % 2 == 0 ? S("发票项目名称") : S("金额")));
        StringGrid1->setColumnWidth(c, c % 2 == 0 ? 80 : 60);
    }
    // Capped at seven default rows plus 4 pixels, so that the panel leaves the remaining height to
    // the list.
    StringGrid1->setMaximumHeight(StringGrid1->verticalHeader()->defaultSectionSize() * 7 + 4);
    StringGrid1->hide();
    static_cast<QVBoxLayout*>(layout())->addWidget(StringGrid1);
    // selectionModel() is null until the view has a model, so the base must have set one by now.
    // Calling setModel() on the view later would create a new selection model without this
    // connection.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // While the panel is hidden, moving through the list causes no database read.
        if (StringGrid1->isVisible())
            ui::guard(this, [this] { showInvoiceItems(); });
    });
}

void TfrmMZSF_BRJSCX::afterShow()
{
    fillCentres();
}

void TfrmMZSF_BRJSCX::fillCentres()
{
    // The fee class is bound as text and cast in the statement. Text comes first and value second
    // in the select list, as refill() expects.
    refill(combo(S("edYBZXMC")), hisDb().query(S("SELECT YBMC00, YBLB00 FROM IC_YBBRLB WHERE FBBH00 = CAST(:fb AS INTEGER) ORDER BY PXH000, YBLB00"),
                                               {{S("fb"), combo(S("edBRFB"))->currentData().toString().trimmed()}}));
    // refill() blocks the signal that would otherwise bring this about, and the patient classes
    // depend on the centre just reset.
    fillPatientClasses();
}

void TfrmMZSF_BRJSCX::fillPatientClasses()
{
    // The centre's code is first turned into its YBZXLB within the fee class, and the patient
    // classes sharing that YBZXLB are listed. Both sides of the code comparison are trimmed, so
    // padded column values still match.
    refill(combo(S("edYBBRLB")),
           hisDb().query(S("SELECT BRLBMC, YBBRLB FROM BM_YBBRLB WHERE FBBH00 = CAST(:fb AS INTEGER) AND YBZXLB IN "
                           "(SELECT YBZXLB FROM IC_YBBRLB WHERE FBBH00 = CAST(:fb AS INTEGER) AND TRIM(YBLB00) = :lb) ORDER BY YBBRLB"),
                         {{S("fb"), combo(S("edBRFB"))->currentData().toString().trimmed()},
                          {S("lb"), combo(S("edYBZXMC"))->currentData().toString().trimmed()}}));
}

void TfrmMZSF_BRJSCX::filterChanged(const QString& name)
{
    // A new fee class refills both lists, since fillCentres() goes on to the patient classes. A
    // new centre refills only the second.
    if (name == u"edBRFB")
        fillCentres();
    else if (name == u"edYBZXMC")
        fillPatientClasses();
    else if (name == u"CheckBox1") {
        // Row changes were ignored while the panel was hidden, so its contents have to be read
        // afresh when it appears.
        const bool on = check(S("CheckBox1"))->isChecked();
        StringGrid1->setVisible(on);
        if (on)
            showInvoiceItems();
    }
}

void TfrmMZSF_BRJSCX::afterStatistic()
{
    // A new statistic replaces the rows, so the items on display may belong to a settlement that
    // is no longer listed.
    if (StringGrid1->isVisible())
        showInvoiceItems();
}

void TfrmMZSF_BRJSCX::showInvoiceItems()
{
    // The view's row number indexes the result directly, so the list must show its rows in result
    // order. With no current row, or one beyond the result, the panel keeps its contents.
    const QModelIndex current = DBGridEh1->currentIndex();
    if (!current.isValid() || current.row() >= int(result().rows.size()))
        return;
    const auto cells = settlementInvoiceItems(hisDb(), result().rows[current.row()].integer(u"JZDH00"));
    if (!cells)
        return;   // settlement 0: the panel stays as it was
    // New items are set rather than old ones blanked, because the constructor fills only the
    // heading row and item() would be null elsewhere on the first run. setItem() deletes the item
    // it replaces.
    for (int r = 1; r < 7; ++r)
        for (int c = 0; c < 8; ++c)
            StringGrid1->setItem(r, c, new QTableWidgetItem());
    // A cell with row 2 and column 1 goes to grid row 2, columns 2 and 3. Rows therefore count
    // from 1, below the headings, and must stay within 1 to 6, with columns within 0 to 3.
    for (const InvoiceItemCell& cell : *cells) {
        StringGrid1->item(cell.row, cell.column * 2)->setText(cell.name);
        StringGrid1->item(cell.row, cell.column * 2 + 1)->setText(cell.amount);
    }
}

// ---- fee control table -----------------------------------------------------------------------

namespace {

// The order is that of the grid and of the texts in showLines(). The two value columns must stay
// last, because tests such as c >= PeriodColumn depend on it.
enum FeeColumn { NumberColumn, NameColumn, UnitColumn, PeriodColumn, AccumulatedColumn };

// Typed values take digits and the decimal point only.
class FeeValueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The pattern accepts "12.5", ".5" and "12." but no sign and no second point. It also
        // covers pasted text, which the grid's key filter does not see. The validator belongs to
        // the editor and is deleted with it.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9]*\\.?[0-9]*")), line));
        return editor;
    }
};

QString valueText(const std::optional<Money>& v)
{
    // A missing value gives a blank cell, which keeps it apart from a zero.
    return v ? v->toString(2) : QString();
}

} // namespace

TFrmMZSF_YLFYKZQK::TFrmMZSF_YLFYKZQK(const ReportDescription& description, QWidget* parent) : ReportWindow(description, parent)
{
    // The lines are shown in a grid of their own that takes typed values.
    DBGridEh1->setObjectName(S("ResultGrid"));
    DBGridEh1->hide();
    LinesGrid = new QTableWidget(0, 5, this);
    LinesGrid->setObjectName(S("DBGridEh1"));
    LinesGrid->setToolTip(S("蓝色为可编辑行，绿色为计算行.编辑行输入完毕后按回车系统自动对计算行进行计算."));
    LinesGrid->setItemDelegate(new FeeValueDelegate(LinesGrid));
    LinesGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    // The filter sees keys only while the grid itself has the focus; an open cell editor receives
    // its own.
    LinesGrid->installEventFilter(this);
    static_cast<QVBoxLayout*>(layout())->addWidget(LinesGrid, 1);
    // Filling the grid emits cellChanged as well. Without the flag, showLines() would call
    // cellEdited(), which calls showLines() again without end.
    connect(LinesGrid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling)
            ui::guard(this, [&] { cellEdited(row, column); });
    });
    edFromTime->hide();
    edToTime->hide();
}

void TFrmMZSF_YLFYKZQK::afterShow()
{
    presetPeriod();
    edFromDate->setFocus();
}

void TFrmMZSF_YLFYKZQK::presetPeriod()
{
    // The period is worked out from the database server's date, so a wrong workstation clock does
    // not shift it.
    const auto [from, to] = feeControlPeriod(hisDb().serverNow().date(), radio(S("RBday"))->isChecked());
    edFromDate->setDate(from);
    edToDate->setDate(to);
}

void TFrmMZSF_YLFYKZQK::filterChanged(const QString& name)
{
    if (name != u"RBMonth")
        return;
    presetPeriod();
    // The lines belong to the previous period. The row numbers are emptied together with the grid,
    // as cellEdited() checks its row against them.
    m_lines = {};
    m_lineNumbers.clear();
    LinesGrid->setRowCount(0);
}

void TFrmMZSF_YLFYKZQK::afterStatistic()
{
    const ReportInputs& in = statisticInputs();
    // The heading uses the inputs of the statistic, so it still fits the rows after a filter is
    // changed. Index 0 of the hospital list stands for all of them and prints the own short name
    // with "(全部)".
    m_titleLine = S("查询时间段:") + in.fromDate.toString(S("yyyy-MM-dd")) + S("--") + in.toDate.toString(S("yyyy-MM-dd")) + S(" 制表单位:") +
                  (in.indexes.value(S("edYYJC00"), 0) == 0 ? session::gHospitalShortName + S("(全部)") : in.text(S("edYYJC00")).trimmed());
    // Hand-entered values of an earlier run are discarded with it.
    m_lines = FeeControlLines::fromResult(result().rows);
    // Built in result order, so one row index serves the grid, this list and the result alike.
    m_lineNumbers.clear();
    for (const db::Row& r : result().rows)
        m_lineNumbers.push_back(int(r.integer(u"XH0000")));
    const std::vector<ResultColumn> columns = resultColumns(description(), result());
    QStringList titles;
    for (const ResultColumn& c : columns)
        titles << c.caption;
    LinesGrid->setHorizontalHeaderLabels(titles);
    showLines();
}

// Redraws the whole grid from m_lines, while names and units come from the result. The result and
// m_lineNumbers must be from the same run.
void TFrmMZSF_YLFYKZQK::showLines()
{
    m_filling = true;
    LinesGrid->setRowCount(int(m_lineNumbers.size()));
    for (int row = 0; row < int(m_lineNumbers.size()); ++row) {
        // Values are looked up by line number, not by grid row.
        const int no = m_lineNumbers[size_t(row)];
        const db::Row& r = result().rows[row];
        const QString texts[] = {QString::number(no), r.str(u"MC0000"), r.str(u"DW0000"), valueText(m_lines.period[no]),
                                 valueText(m_lines.accumulated[no])};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // This flag is also what eventFilter() tests before it lets a digit through.
            if (feeControlEntryLine(no) && (c == PeriodColumn || c == AccumulatedColumn))
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            if (c >= PeriodColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (feeControlEntryLine(no))
                item->setForeground(QColor(Qt::blue));
            else if (feeControlComputedLine(no))
                item->setForeground(QColor(Qt::darkGreen));
            LinesGrid->setItem(row, c, item);
        }
    }
    m_filling = false;
}

void TFrmMZSF_YLFYKZQK::cellEdited(int row, int column)
{
    if (row < 0 || row >= int(m_lineNumbers.size()) || (column != PeriodColumn && column != AccumulatedColumn))
        return;
    const int no = m_lineNumbers[size_t(row)];
    auto& values = column == PeriodColumn ? m_lines.period : m_lines.accumulated;
    // Text that does not parse is stored as a default Money, so the line then has a value instead
    // of a missing one.
    values[no] = Money::parse(LinesGrid->item(row, column)->text().trimmed()).value_or(Money());
    // The recompute must come before the redraw, or the computed lines would show their old
    // values. The redraw replaces the items, so no item pointer may be kept across it.
    m_lines.recompute();
    showLines();
    // Enter moves on to the next value cell.
    const bool last = column == AccumulatedColumn;
    // From the period cell of row 3 the cursor goes to its accumulated cell, and from there to the
    // period cell of row 4. In the last row it returns to that row's period cell.
    LinesGrid->setCurrentCell(last ? std::min(row + 1, LinesGrid->rowCount() - 1) : row, last ? PeriodColumn : AccumulatedColumn);
    LinesGrid->setFocus();
}

bool TFrmMZSF_YLFYKZQK::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LinesGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Enter without an open editor moves the same way as after an edit. From a column before
        // the values it jumps to the period column: for column 0, max(3, 1) gives 3.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int row = LinesGrid->currentRow(), column = LinesGrid->currentColumn();
            LinesGrid->setCurrentCell(column >= AccumulatedColumn ? std::min(row + 1, LinesGrid->rowCount() - 1) : row,
                                      column >= AccumulatedColumn ? PeriodColumn : std::max(int(PeriodColumn), column + 1));
            return true;
        }
        // Only digits and the point, and only into a value cell of an entry line.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const bool digit = text.at(0).isDigit() || text == u".";
            const QTableWidgetItem* item = LinesGrid->currentItem();
            if (!digit || !item || !(item->flags() & Qt::ItemIsEditable))
                return true;
        }
    }
    return ReportWindow::eventFilter(watched, event);
}

void TFrmMZSF_YLFYKZQK::btnTSPrintClick()
{
    // The source is the grid, not the result, so typed and recomputed values reach the paper.
    printing::PrintGridSheet(printing::sourceOf(*LinesGrid), printTitle(), m_titleLine,
                             S("单位负责人:      财务负责人：      审核:      制表人:") + session::gOperatorName + S(" 制表时间:") +
                                 hisDb().serverNow().date().toString(S("yyyy-MM-dd")),
                             {}, {}, {}, this);
}

} // namespace his::reports
