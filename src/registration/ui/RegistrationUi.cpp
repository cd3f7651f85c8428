/*
 * Gives the registration windows their common parts: a list model with row colours, grid cursor
 * helpers, factories for named controls, list printing and the department and doctor pickers.
 * ListModel keeps the full result beside the projected columns it displays, with the same row
 * numbers in both. currentRow() and selectId() rely on that to get from the grid's cursor to a
 * source row and back. A picker runs modally and returns an id with a name, or nullopt, and
 * pickNameOnKey() puts the name into a filter field.
 */
#include "RegistrationUi.h"

#include "charge/ui/FeePickers.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "printing/ui/GridReport.h"
#include "printing/engine/PrintSettings.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/InputControls.h"

#include <algorithm>
#include <QBoxLayout>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTableView>

namespace his::registration {

ListModel::ListModel(Columns columns, QObject* parent) : printing::ResultSetModel(parent), m_columns(std::move(columns)) {}

// Keeps all rows in m_source and builds a second result with just the window's columns in their
// set order. Row i of one is row i of the other, which data() and currentRow() depend on. The
// source is replaced before setRows(), so a view that asks for colours during the change already
// finds the new rows.
void ListModel::show(const db::ResultSet& rows)
{
    m_source = rows;
    QStringList fields, titles;
    for (const auto& [field, title] : m_columns) {
        fields << field;
        titles << title;
    }
    db::ResultSet shown(fields);
    for (const db::Row& r : rows) {
        std::vector<db::Value> values;
        for (const QString& f : fields)
            values.push_back(r.has(f) ? r.value(f) : db::Value());
        // A column the query did not return was filled with an empty value above, so each row has
        // as many values as there are titles.
        shown.append(std::move(values));
    }
    setRows(std::move(shown), titles);
}

// Asks the colour function about the source row, so a colour may depend on a field that is not
// displayed. Without a function, or when it returns nullopt, the base class answers.
QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::ForegroundRole && m_colour && index.row() < m_source.size())
        if (const auto colour = m_colour(m_source[index.row()]))
            return *colour;
    return printing::ResultSetModel::data(index, role);
}

QTableView* makeGrid(QWidget* parent, const char* name, ListModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    // The view does not take ownership of the model, so the model needs an owner of its own that
    // keeps it as long as the grid.
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    return grid;
}

// Falls back to the first row when the grid has no cursor or the cursor lies beyond the rows. The
// pointer leads into the model's own rows, so it must not be kept across the next
// ListModel::show().
const db::Row* currentRow(const QTableView& grid, const ListModel& model)
{
    const int row = grid.currentIndex().row();
    if (row < 0 || row >= model.source().size())
        return model.source().empty() ? nullptr : &model.source().first();
    return &model.source()[row];
}

void selectRow(QTableView& grid, int row)
{
    const int rows = grid.model()->rowCount();
    // An empty grid must leave here: std::clamp with an upper bound of -1 below the lower bound 0
    // is undefined. With 5 rows, 9 becomes 4 and -1 becomes 0.
    if (rows == 0)
        return;
    grid.setCurrentIndex(grid.model()->index(std::clamp(row, 0, rows - 1), 0));
}

// Takes the first row whose id matches, and the top row when none does, for instance after the
// record was deleted.
void selectId(QTableView& grid, const ListModel& model, const QString& idField, qint64 id)
{
    for (int i = 0; i < model.source().size(); ++i)
        if (model.source()[i].integer(idField) == id)
            return selectRow(grid, i);
    selectRow(grid, 0);
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, bool takesFocus)
{
    auto* b = new QPushButton(S(caption), parent);
    b->setObjectName(S(name));
    // In a dialog an auto-default button could be pressed by Enter while the focus is elsewhere.
    b->setAutoDefault(false);
    // A button that takes no focus leaves the cursor in the field or cell the operator was working
    // in.
    if (!takesFocus)
        b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit* makeLine(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    return e;
}

// The date is left at Qt's default, so the caller has to set the one it wants.
QDateEdit* makeDateEdit(QWidget* parent, const char* name)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(S(name));
    e->setCalendarPopup(true);
    e->setDisplayFormat(S("yyyy-MM-dd"));
    return e;
}

// Accepts Space or a single letter; a digit or a control key returns false and stays with the
// field. Typing z in the doctor field opens its picker on z, while Space opens it with an empty
// key.
bool pickNameOnKey(QWidget* window, QObject* watched, const QKeyEvent& key, QLineEdit* department, QLineEdit* doctor)
{
    const QString text = key.text();
    const bool space = key.key() == Qt::Key_Space;
    if (!space && !(text.size() == 1 && text.at(0).isLetter()))
        return false;
    const QString typed = space ? QString() : text;
    if (watched == department) {
        if (const auto dept = pickDepartment(window, typed))
            department->setText(dept->second);
        // A cancelled picker still counts as a used key, so the letter does not end up in the
        // field.
        return true;
    }
    if (watched == doctor) {
        // No department is passed, so the name in the department field does not narrow the
        // doctors.
        if (const auto chosen = pickDoctor(window, typed))
            doctor->setText(chosen->second);
        return true;
    }
    return false;
}

DictionaryTools addDictionaryTools(QWidget* window, QBoxLayout* layout, QTableView* grid, const QList<QPushButton*>& extra)
{
    const auto button = [window](const char* name, const char* caption) { return makeButton(window, name, caption, false); };
    // The values fill the struct by position and must keep the order of its members.
    const DictionaryTools tools{button("btnAdd", "增加(&A)"),     button("btnDelete", "删除(&D)"), button("btnSave", "保存(&S)"),
                                button("btnRefresh", "刷新(&R)"), button("btnExit", "退出(&X)"),  button("btnPrint", "打印(&P)")};
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {tools.add, tools.remove, tools.save, tools.refresh, tools.exit, tools.print})
        row->addWidget(b);
    for (QPushButton* b : extra)
        row->addWidget(b);
    layout->addLayout(row);
    QObject::connect(tools.exit, &QPushButton::clicked, window, &QWidget::close);
    // Only exit and print are connected here; the caller connects the others. The title is read at
    // the click, so a caption changed later is the one printed.
    QObject::connect(tools.print, &QPushButton::clicked, window, [window, grid] { printList(window, *grid, window->windowTitle()); });
    return tools;
}

void addLabelledRow(QWidget* window, QBoxLayout* layout, const QList<std::pair<const char*, QWidget*>>& controls)
{
    auto* row = new QHBoxLayout;
    for (const auto& [caption, control] : controls) {
        // A null pointer and an empty string both mean no label.
        if (caption && *caption)
            row->addWidget(new QLabel(S(caption), window));
        row->addWidget(control);
    }
    layout->addLayout(row);
}

void printList(QWidget* window, const QTableView& grid, const QString& caption)
{
    printing::TPrintParam p = printing::OperatorListParam(caption);
    p.Grid = printing::sourceOf(grid);
    printing::PrintGridReport(p, window);
}

qint64 hospitalRestriction(const QString& parameter)
{
    // The match is exact after trimming: a lower-case y, or an empty value, gives 0.
    return session::parameterValue(parameter).trimmed() == u"Y" ? session::gDepartmentId : 0;
}

std::optional<std::pair<qint64, QString>> pickDepartment(QWidget* parent, const QString& key)
{
    charge::TfrmMZSF_ShowBMMC picker(parent);
    picker.LoadDepartments(S("挂号科室"));
    picker.SetSearchText(key.trimmed());
    if (ui::runModal(picker) != QDialog::Accepted)
        return std::nullopt;
    // The row belongs to the picker, so its values are copied into the pair before the picker is
    // destroyed.
    const db::Row* row = picker.currentRow();
    if (!row)
        return std::nullopt;
    return std::make_pair(row->integer(u"BMBH00"), row->str(u"BMMC00"));
}

std::optional<std::pair<qint64, QString>> pickDoctor(QWidget* parent, const QString& key, const QString& department)
{
    charge::TfrmMZSF_ShowInput picker(parent);
    // Set ahead of the search text and the refresh, so that the list is already loaded for this
    // department.
    picker.DeptFilter = department;
    picker.SetSearchText(key.trimmed());
    // Listed before it shows: an empty key changes no text and so would start no search.
    picker.RefreshDoctors();
    if (ui::runModal(picker) != QDialog::Accepted)
        return std::nullopt;
    const db::Row* row = picker.currentRow();
    if (!row)
        return std::nullopt;
    return std::make_pair(row->integer(u"YGBH00"), row->str(u"ZWXM00"));
}

// The namespace is needed: without it the function would call itself.
void enterMovesOn(QWidget* window) { widgets::enterMovesOn(window); }

} // namespace his::registration
