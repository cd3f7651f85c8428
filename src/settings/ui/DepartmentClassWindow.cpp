/*
 * Builds the window that ties departments to registration classes, with an entry panel above a
 * grid of the existing pairs. The data lives in m_map: buttons pass it the panel's values through
 * typed(), afterCall() reports a refusal, refresh() copies the rows into the grid, and show()
 * writes the current row back into the panel. Moving through the grid selects the row in m_map and
 * then shows it. m_showing mutes that handler while refresh() fills the grid, and m_department
 * carries the department number that belongs to the name in the edit.
 */
#include "DepartmentClassWindow.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridReport.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace his::settings {

namespace {

// NoFocus keeps the keyboard in the entry field when a button is clicked. The & in a caption makes
// the letter after it the Alt shortcut.
QPushButton* mappingButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Describes one look-up column as four strings, so that lists can be joined with +. The call for
// BMMC00 gives "BMMC00", "名称", "120", "是".
QStringList mappingField(const char* name, const char* title, int width)
{
    return {QString::fromLatin1(name), QString::fromUtf8(title), QString::number(width), QStringLiteral("是")};
}

} // namespace

TfrmMZSF_KSGHLBDY::TfrmMZSF_KSGHLBDY(QWidget* parent) : QWidget(parent), m_map(hisDb())
{
    setObjectName(QStringLiteral("frmMZSF_KSGHLBDY"));
    setWindowTitle(QStringLiteral("科室挂号类别对应"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* add = mappingButton(this, "TBtnAdd", "增加(&A)");
    TBtnDelete = mappingButton(this, "TBtnDelete", "删除(&D)");
    TBtnSave = mappingButton(this, "TBtnSave", "保存(&S)");
    auto* refresh = mappingButton(this, "TBtnRefresh", "刷新(&R)");
    auto* exit = mappingButton(this, "TBtnExit", "退出(&X)");
    TBtnPrint = mappingButton(this, "TBtnPrint", "打印(&P)");
    for (QPushButton* b : {add, TBtnDelete, TBtnSave, refresh, exit, TBtnPrint})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);
    auto* panel = new QGridLayout;
    panel->addWidget(new QLabel(QStringLiteral("科室名称"), this), 0, 0);
    edKSMC00 = new widgets::TInputEditBDE(this);
    edKSMC00->setObjectName(QStringLiteral("edKSMC00"));
    edKSMC00->setDataBaseName(QStringLiteral("His_DB"));
    // Four columns of four strings make 16 entries, and FieldNumber below is 4 to match, so a
    // column added here needs that number raised too. Name comes first and code second, the order
    // in which the Return handler reads ResultValues 0 and 1.
    QStringList fields = mappingField("BMMC00", "名称", 120) + mappingField("BMBH00", "编码", 60) +
                         mappingField("PYSM00", "拼音编码", 80) + mappingField("WBSM00", "五笔编码", 80);
    edKSMC00->QueryOption.TableName = QStringLiteral("vw_sf_mzghks");
    edKSMC00->QueryOption.FieldList = fields;
    edKSMC00->QueryOption.FieldNumber = 4;
    edKSMC00->QueryOption.RecordNumber = 30;
    edKSMC00->QueryOption.FilterStr = QStringLiteral(" BMXZ00 in ('0','1')");
    edKSMC00->QueryOption.InputFieldBM = QStringLiteral("BMBH00");
    edKSMC00->QueryOption.InputFieldMC = QStringLiteral("BMMC00");
    edKSMC00->QueryOption.InputFieldPYM = QStringLiteral("PYSM00");
    edKSMC00->QueryOption.InputFieldWBM = QStringLiteral("WBSM00");
    edKSMC00->PPFX = widgets::TPPFXValue::pvXHPP;
    panel->addWidget(edKSMC00, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("挂号类别"), this), 0, 2);
    edLBMC00 = new ui::TExpandComboBox(this);
    edLBMC00->setObjectName(QStringLiteral("edLBMC00"));
    panel->addWidget(edLBMC00, 0, 3);
    panel->addWidget(new QLabel(QStringLiteral("是否本科室专用"), this), 0, 4);
    edBKSZY0 = new QComboBox(this);
    edBKSZY0->setObjectName(QStringLiteral("edBKSZY0"));
    // The order matters: show() picks index 1 for an exclusive entry and 0 otherwise, while
    // typed() compares the text with "Y".
    edBKSZY0->addItems({QStringLiteral("N"), QStringLiteral("Y")});
    panel->addWidget(edBKSZY0, 0, 5);
    layout->addLayout(panel);
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(DBGrid1, 1);
    auto* status = new QStatusBar(this);
    status->showMessage(QStringLiteral("本模块的功能是对于每个科室设定其对应的挂号类别"));
    layout->addWidget(status);
    m_filter = std::make_unique<printing::TDbGridEhFilter>(*DBGrid1);
    // Values runs parallel to the items, so each name and its number must be added together.
    // typed() reads the number of the chosen class through currentValue().
    for (const db::Row& r : m_map.classes()) {
        edLBMC00->addItem(r.str(u"LBMC00"));
        edLBMC00->Values << r.str(u"LBBH00");
    }
    if (edLBMC00->count() > 0)
        edLBMC00->setCurrentIndex(0);
    // A typed name names no department until one is picked from the look-up.
    connect(edKSMC00, &QLineEdit::textEdited, this, [this] { m_department = 0; });
    // The picked number is taken only while the text still equals the picked name. Otherwise
    // m_department stays as it was: 0 after typing, or the current row's number if the name was
    // not touched. Focus moves on to the class box in both cases.
    connect(edKSMC00, &QLineEdit::returnPressed, this, [this] {
        if (edKSMC00->ResultValues.size() > 1 && edKSMC00->text() == edKSMC00->ResultValues.value(0))
            m_department = edKSMC00->ResultValues.value(1).toLongLong();
        edLBMC00->setFocus();
    });
    // The department edit is left out because its Return key is handled by the returnPressed
    // connection above.
    for (QWidget* w : std::initializer_list<QWidget*>{DBGrid1, edLBMC00, edBKSZY0})
        w->installEventFilter(this);
    // The panel is cleared after afterCall(), since the refresh in there writes the current row
    // back into it. m_department is reset by hand because clear() does not emit textEdited. Save
    // is enabled last, as show() turns it off when there are no rows.
    connect(add, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            ui::DialogAsk ask(this);
            m_map.add(ask, typed());
            afterCall();
            edBKSZY0->setCurrentIndex(0);
            if (edLBMC00->count() > 0)
                edLBMC00->setCurrentIndex(0);
            edKSMC00->clear();
            m_department = 0;
            TBtnSave->setEnabled(true);
            edKSMC00->setFocus();
        });
    });
    connect(TBtnSave, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            ui::DialogAsk ask(this);
            // When save() returns false the panel is not refreshed, so what the user typed stays
            // there and the class box gets the focus.
            if (!m_map.save(ask, typed())) {
                edLBMC00->setFocus();
                return;
            }
            afterCall();
        });
    });
    connect(TBtnDelete, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            m_map.remove(typed());
            afterCall();
        });
    });
    connect(refresh, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            m_filter->ClearFilter();
            m_map.reload(0);
            // The local button pointer named refresh hides the method, hence this->.
            this->refresh();
        });
    });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(TBtnPrint, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            printing::TPrintParam p = printing::OperatorListParam(windowTitle());
            p.UnitText.clear();
            p.Grid = printing::sourceOf(*DBGrid1);
            printing::PrintGridReport(p, this);
        });
    });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { m_filter->ShowFilterDialog(); });
    // Connected after setModel(), which gives the view a new selection model. The row is selected
    // in m_map before show() so that both follow the same row. An invalid index, as when the grid
    // loses its current row, is ignored.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        if (m_showing || !i.isValid())
            return;
        m_map.select(i.row());
        show(i.row());
    });
    // The first load comes after every widget and connection exists, because refresh() ends in
    // show(), which writes to the panel and the buttons.
    m_map.reload(0);
    this->refresh();
}

// Clears the filter while the grid is still alive: the child widgets are deleted later, by the
// QWidget base destructor.
TfrmMZSF_KSGHLBDY::~TfrmMZSF_KSGHLBDY()
{
    if (m_filter)
        m_filter->ClearFilter();
}

// Collects the panel in the member order of DepartmentClassEntry. The department comes from
// m_department and not from the text, so it is 0 for a name that was typed but not picked.
DepartmentClassEntry TfrmMZSF_KSGHLBDY::typed() const
{
    return {m_department, edKSMC00->text(), edLBMC00->currentValue().toLongLong(), edLBMC00->currentText(),
            edBKSZY0->currentText() == u"Y"};
}

// The buttons depend on whether there are rows at all, the panel on the given row. With no rows,
// delete, save and print are disabled. A negative row leaves the entry fields as they are.
void TfrmMZSF_KSGHLBDY::show(int row)
{
    const bool rows = !m_map.rows().empty();
    TBtnDelete->setEnabled(rows);
    TBtnSave->setEnabled(rows);
    TBtnPrint->setEnabled(rows);
    if (row < 0)
        return;
    const DepartmentClassEntry e = m_map.entryOf(row);
    m_department = e.department;
    // setText() does not emit textEdited, so the department set just above is not reset to 0.
    edKSMC00->setText(e.departmentName);
    const int cls = edLBMC00->findText(e.className);
    if (cls >= 0)
        edLBMC00->setCurrentIndex(cls);
    edBKSZY0->setCurrentIndex(e.exclusive ? 1 : 0);
}

// Copies five columns of each m_map row into a new result set for the grid. Row n of the grid is
// therefore row n of m_map, which the row handler relies on. The titles match the columns by
// position, so the two lists must change together.
void TfrmMZSF_KSGHLBDY::refresh()
{
    const QStringList columns{QStringLiteral("BMBH00"), QStringLiteral("BMMC00"), QStringLiteral("LBBH00"), QStringLiteral("LBMC00"),
                              QStringLiteral("BKSZY0")};
    db::ResultSet shown(columns);
    for (const db::Row& r : m_map.rows()) {
        std::vector<db::Value> values;
        for (const QString& c : columns)
            values.push_back(r.value(c));
        shown.append(std::move(values));
    }
    // Filling the model and setting the current index can both fire currentRowChanged. Without the
    // flag the handler would select rows in m_map halfway through. The panel is filled once, after
    // the flag is down.
    m_showing = true;
    m_model->setRows(std::move(shown), {QStringLiteral("科室编号"), QStringLiteral("科室名称"), QStringLiteral("挂号类别编号"),
                                        QStringLiteral("挂号类别名称"), QStringLiteral("本科室专用")});
    if (m_map.current() >= 0)
        DBGrid1->setCurrentIndex(m_model->index(m_map.current(), 0));
    m_showing = false;
    show(m_map.current());
}

// Runs after add, save and remove. A refusal is shown first, and the grid is then rebuilt whether
// or not there was one, so it matches the rows m_map holds now.
void TfrmMZSF_KSGHLBDY::afterCall()
{
    if (const auto refusal = m_map.takeRefusal())
        ui::ShowMessageForm(QStringLiteral("操作失败"), refusal->first, refusal->second);
    refresh();
}

// Return and Enter move the focus in a ring: from the name to the class box by the returnPressed
// handler, from either box to the grid, and from the grid back to the name. Returning true stops
// the key from reaching the widget itself.
bool TfrmMZSF_KSGHLBDY::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            (watched == DBGrid1 ? static_cast<QWidget*>(edKSMC00) : static_cast<QWidget*>(DBGrid1))->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace his::settings
