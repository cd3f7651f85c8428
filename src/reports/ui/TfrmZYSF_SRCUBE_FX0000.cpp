/*
 * Reads the income lines of a date range once, then lets the operator rearrange them as a cross
 * table and a bar chart without another query. The three lists and the summary box hold the
 * arrangement: layoutChosen() reads them, and rebuild() applies it to m_lines to make m_pivot,
 * which fills both views. Drops and the pivot keys in a list go through moveDimension(), which
 * changes the lists and ends in rebuild(). m_open tells whether m_lines holds a result; a query
 * clears both before it reads, and rebuild() shows an empty pivot while the flag is false.
 */
#include "TfrmZYSF_SRCUBE_FX0000.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "printing/ui/Widgets.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace his::reports {

namespace {

// A list of the pivot's dimensions: dragged in from the other lists, moved by keys.
class DimensionList : public QListWidget {
public:
    // The parent must be the panel shared by the three lists, because drops are accepted only
    // between lists with the same parent widget.
    DimensionList(TfrmZYSF_SRCUBE_FX0000& window, QWidget* parent) : QListWidget(parent), m_window(window)
    {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
        setMaximumHeight(fontMetrics().height() * 5);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override { acceptFromPivot(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { acceptFromPivot(e); }
    void dropEvent(QDropEvent* e) override
    {
        // A drag from another program has no source widget, and one from another window's list has
        // a different parent; both are ignored.
        auto* from = qobject_cast<QListWidget*>(e->source());
        if (!from || !from->currentItem() || from->parentWidget() != parentWidget()) {
            e->ignore();
            return;
        }
        // A drop on an item goes before that item; a drop on the empty space gives an invalid
        // index and goes to the end. In A, B, C, dropping A on C gives B, A, C.
        const QModelIndex target = indexAt(e->position().toPoint());
        // Copied now, because moveDimension() deletes the item that holds the name.
        const QString name = from->currentItem()->text();
        // Moved here; a copy as far as the drag knows, so the source removes nothing itself.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        m_window.moveDimension(name, this, target.isValid() ? target.row() : -1);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // moveDimension() deletes this item, so only a copy of its text is passed on and nothing
        // may use the pointer after the call.
        QListWidgetItem* item = currentItem();
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        // Positions count the item itself, which is still in the list. Ctrl+Down on row 1 asks for
        // row 3, and taking the item out makes that row 2, one further down. Ctrl+Up on row 0 is
        // held at 0, since -1 would mean the end.
        if (item && ctrl && e->key() == Qt::Key_Left)
            m_window.moveDimension(item->text(), m_window.PivotRows);
        else if (item && ctrl && e->key() == Qt::Key_Right)
            m_window.moveDimension(item->text(), m_window.PivotColumns);
        else if (item && e->key() == Qt::Key_Delete)
            m_window.moveDimension(item->text(), m_window.PivotUnused);
        else if (item && ctrl && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down))
            m_window.moveDimension(item->text(), this, std::max(0, currentRow() + (e->key() == Qt::Key_Up ? -1 : 2)));
        else {
            // Other keys, and every key while no item is current, keep the normal list behaviour.
            QListWidget::keyPressEvent(e);
            return;
        }
        e->accept();
    }

private:
    // Serves both drag enter and drag move with the same source test as dropEvent(), so the cursor
    // shows early whether a drop will be taken.
    void acceptFromPivot(QDropEvent* e)
    {
        auto* from = qobject_cast<QListWidget*>(e->source());
        if (from && from->parentWidget() == parentWidget())
            e->acceptProposedAction();
        else
            e->ignore();
    }
    TfrmZYSF_SRCUBE_FX0000& m_window;
};

} // namespace

TfrmZYSF_SRCUBE_FX0000::TfrmZYSF_SRCUBE_FX0000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_SRCUBE_FX0000"));
    setWindowTitle(S("门诊动态分析查询"));
    // The window deletes itself when closed, so it has to be created with new and no pointer to it
    // may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QWidget(this);
    auto* topRow = new QHBoxLayout(top);
    const auto date = [&](const char* name) {
        auto* e = new QDateEdit(top);
        e->setObjectName(S(name));
        e->setDisplayFormat(S("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    edFromDate = date("edFromDate");
    edToDate = date("edToDate");
    BitBtnStart = printing::namedButton(top, "BitBtnStart", "查询(&U)");
    BitBtn1 = printing::namedButton(top, "BitBtn1", "停止(&T)");
    BtnExit = printing::namedButton(top, "BtnExit", "退出(&X)");
    for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(S("统计日期"), top), edFromDate, new QLabel(S("至"), top), edToDate,
                                                      BitBtnStart, BitBtn1, BtnExit})
        topRow->addWidget(w);
    topRow->addStretch();

    // The pivot: the rows, the column and the summary, laid out from top to bottom.
    auto* pivotPanel = new QGroupBox(this);
    pivotPanel->setObjectName(S("Pivot"));
    auto* pl = new QVBoxLayout(pivotPanel);
    // A default AnalysisLayout supplies the starting rows, column and summary.
    const AnalysisLayout initial;
    const auto list = [&](const char* name, const QStringList& dimensions) {
        auto* l = new DimensionList(*this, pivotPanel);
        l->setObjectName(S(name));
        l->addItems(dimensions);
        l->setCurrentRow(0);
        return l;
    };
    // What the starting layout does not use goes to the third list, so each dimension begins in
    // one list only. moveDimension() keeps this by removing a name everywhere before inserting it.
    QStringList unused = analysisDimensions();
    for (const QString& d : initial.rows + QStringList{initial.column})
        unused.removeAll(d);
    PivotRows = list("PivotRows", initial.rows);
    PivotColumns = list("PivotColumns", {initial.column});
    PivotUnused = list("PivotUnused", unused);
    PivotSummary = new QComboBox(pivotPanel);
    PivotSummary->setObjectName(S("PivotSummary"));
    PivotSummary->addItems(analysisSummaries());
    PivotSummary->setCurrentText(initial.summary);
    pl->addWidget(new QLabel(S("行"), pivotPanel));
    pl->addWidget(PivotRows);
    pl->addWidget(new QLabel(S("列"), pivotPanel));
    pl->addWidget(PivotColumns);
    pl->addWidget(new QLabel(S("未用"), pivotPanel));
    pl->addWidget(PivotUnused);
    pl->addWidget(new QLabel(S("汇总"), pivotPanel));
    pl->addWidget(PivotSummary);
    pl->addStretch();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    DecisionGrid1 = new QTableWidget(PageControl1);
    DecisionGrid1->setObjectName(S("DecisionGrid1"));
    DecisionGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_chart = new QChart;
    m_chart->setTitle(S("显示图表"));
    DecisionGraph1 = new QChartView(m_chart, PageControl1);
    DecisionGraph1->setObjectName(S("DecisionGraph1"));
    PageControl1->addTab(DecisionGrid1, S("(&G)报表分析"));
    PageControl1->addTab(DecisionGraph1, S("(&C)图形分析"));

    auto* body = new QHBoxLayout;
    body->addWidget(pivotPanel);
    body->addWidget(PageControl1, 1);
    auto* l = new QVBoxLayout(this);
    l->addWidget(top);
    l->addLayout(body, 1);

    connect(BitBtnStart, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtnStartClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BtnExit, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        close();
    });
    // Connected after the starting summary is set, so filling the box does not call rebuild()
    // during construction.
    connect(PivotSummary, &QComboBox::currentIndexChanged, this, [this] { rebuild(); });
}

void TfrmZYSF_SRCUBE_FX0000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before FormShow() runs, so the dates are preset on the first show only. Showing the
    // window again keeps the operator's dates, and a failed FormShow() is not repeated.
    m_shown = true;
    ui::guard(this, [this] { FormShow(); });
}

void TfrmZYSF_SRCUBE_FX0000::FormShow()
{
    // The day comes from the database server, so a wrong clock on the workstation does not shift
    // the range.
    const QDate today = db::connection(S("His_DB")).serverNow().date();
    edFromDate->setDate(today);
    edToDate->setDate(today);
}

AnalysisLayout TfrmZYSF_SRCUBE_FX0000::layoutChosen() const
{
    AnalysisLayout a;
    // A new AnalysisLayout already carries the default rows, which would otherwise stay in front
    // of the chosen ones.
    a.rows.clear();
    for (int i = 0; i < PivotRows->count(); ++i)
        a.rows << PivotRows->item(i)->text();
    // An empty column name stands for a pivot without a column dimension.
    a.column = PivotColumns->count() > 0 ? PivotColumns->item(0)->text() : QString();
    a.summary = PivotSummary->currentText();
    return a;
}

void TfrmZYSF_SRCUBE_FX0000::moveDimension(const QString& name, QListWidget* to, int at)
{
    // Takes the name out of whichever list has it, going backwards so that a removal does not
    // shift the rows still to be checked. If it stood before the target row in the same list, the
    // target moves up by one.
    for (QListWidget* l : {PivotRows, PivotColumns, PivotUnused})
        for (int i = l->count() - 1; i >= 0; --i)
            if (l->item(i)->text() == name) {
                delete l->takeItem(i);
                if (l == to && at > i)
                    --at;
            }
    // A negative row, or one past the end after the removal, means append.
    at = at < 0 || at > to->count() ? to->count() : at;
    to->insertItem(at, name);
    // One column dimension: the one there goes to the rows.
    if (to == PivotColumns)
        while (PivotColumns->count() > 1) {
            // The new item is at row 0 or 1, so the other one is the old column. It is appended to
            // the rows before its item is deleted, and the new one is left at row 0.
            const int other = at == 0 ? 1 : 0;
            PivotRows->addItem(PivotColumns->item(other)->text());
            delete PivotColumns->takeItem(other);
            at = 0;
        }
    to->setCurrentRow(at);
    rebuild();
}

void TfrmZYSF_SRCUBE_FX0000::BitBtnStartClick()
{
    // Empties the cube before the read, so lines of the former range never stand under the new
    // dates.
    BitBtn1Click();
    // A failed read is shown (the guard's error display); the cube stays empty.
    m_lines = readIncomeAnalysis(db::connection(S("His_DB")), edFromDate->date(), edToDate->date());
    // Reached only when the read has returned; an exception leaves the flag false.
    m_open = true;
    rebuild();
}

void TfrmZYSF_SRCUBE_FX0000::BitBtn1Click()
{
    m_lines = db::ResultSet();
    m_open = false;
    rebuild();
}

void TfrmZYSF_SRCUBE_FX0000::rebuild()
{
    const AnalysisLayout a = layoutChosen();
    // Kept as a member because the table, the chart and pivot() all use the same result.
    m_pivot = m_open ? analysisPivot(m_lines, a) : Pivot();
    // The cross table: the row dimensions' keys, then a column per column value and the total.
    const int keys = int(a.rows.size());
    DecisionGrid1->clear();
    DecisionGrid1->setRowCount(int(m_pivot.lines.size()));
    // Two row dimensions and three column values give 2 + 3 + 1 = 6 table columns, the last for
    // the total.
    DecisionGrid1->setColumnCount(m_pivot.empty() ? 0 : keys + int(m_pivot.columns.size()) + 1);
    QStringList headers = a.rows;
    if (!m_pivot.empty())
        headers << m_pivot.columns << S("合计");
    DecisionGrid1->setHorizontalHeaderLabels(headers);
    const QColor cellColour = palette().color(QPalette::ToolTipBase), teal(0, 128, 128);
    for (int r = 0; r < int(m_pivot.lines.size()); ++r) {
        const PivotLine& line = m_pivot.lines[size_t(r)];
        for (int k = 0; k < keys; ++k) {
            // Subtotal and total lines can have fewer keys than there are row dimensions; value()
            // then gives an empty text instead of failing. A subtotal with one key under two row
            // dimensions gets its caption in column 1, just after that key.
            QString text = line.keys.value(k);
            if (line.kind == PivotLine::Total && k == 0)
                text = S("合计");
            else if (line.kind == PivotLine::Subtotal && k == line.keys.size())
                text = S("小计");
            auto* item = new QTableWidgetItem(text);
            if (line.kind != PivotLine::Detail)
                item->setForeground(teal);
            DecisionGrid1->setItem(r, k, item);
        }
        // Values start right of the keys: with two row dimensions, cell 0 goes to table column 2.
        for (size_t c = 0; c < m_pivot.cells[size_t(r)].size(); ++c) {
            auto* item = new QTableWidgetItem(analysisCell(m_pivot.cells[size_t(r)][c], a.summary));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setBackground(cellColour);
            DecisionGrid1->setItem(r, keys + int(c), item);
        }
    }
    // The chart: a bar set per column value over the detail lines.
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes())
        m_chart->removeAxis(axis);
    const AnalysisChart data = analysisChart(m_pivot);
    // With no series the chart stays as cleared above, without axes.
    if (data.series.empty())
        return;
    auto* series = new QBarSeries;
    for (const ChartSeries& s : data.series) {
        auto* set = new QBarSet(s.name);
        for (const Money& v : s.values)
            *set << v.toDouble();
        series->append(set);
    }
    // The series and each axis must be in the chart before attachAxis() can join them.
    m_chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(data.categories);
    m_chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    m_chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

} // namespace his::reports
