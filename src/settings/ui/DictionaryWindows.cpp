/*
 * Runs the small dictionary windows from a DictionaryDef, which supplies the captions, the entry
 * controls and the grid columns. The panel is built from the definition, and typed() hands its
 * texts to m_editor, which does the adding, saving and removing. afterCall() then reports a
 * refusal and refresh() rebuilds the grid and refills the panel. The position in m_fields ties
 * each control to its field, so the order set in the constructor holds for every method.
 * eventFilter() adds the keyboard paths: Return steps through the controls, and Up and Down change
 * the row.
 */
#include "DictionaryWindows.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridReport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::settings {

namespace {

// The class name must have a definition, since the result is dereferenced. The check is an
// assertion, active in debug builds.
const DictionaryDef& dictDefOf(const QString& windowClass)
{
    const DictionaryDef* d = FindDictionaryDef(windowClass);
    Q_ASSERT(d);
    return *d;
}

// Gives typed() one way to read both kinds of entry control; another widget type yields an empty
// string.
QString dictControlText(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return {};
}

// The combo boxes here are editable, so setCurrentText() shows a value even if it is not in the
// list, and an empty text clears the box.
void dictSetControlText(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentText(text);
}

// Without focus of its own, a clicked button leaves the cursor in the entry field.
QPushButton* dictButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

SmallDictionaryWindow::SmallDictionaryWindow(const QString& windowClass, QWidget* parent)
    : QWidget(parent), m_editor(hisDb(), dictDefOf(windowClass))
{
    const DictionaryDef& def = m_editor.def();
    setObjectName(def.formName);
    setWindowTitle(def.caption);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    TBtnAdd = dictButton(this, "TBtnAdd", "增加(&A)");
    TBtnDelete = dictButton(this, "TBtnDelete", "删除(&D)");
    TBtnSave = dictButton(this, "TBtnSave", "保存(&S)");
    TBtnSave->setToolTip(QStringLiteral("修改"));
    auto* refresh = dictButton(this, "TBtnRefresh", "刷新(&R)");
    auto* exit = dictButton(this, "TBtnExit", "退出(&X)");
    TBtnPrint = dictButton(this, "TBtnPrint", "打印(&P)");
    for (QPushButton* b : {TBtnAdd, TBtnDelete, TBtnSave, refresh, exit, TBtnPrint})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);

    auto* panel = new QGridLayout;
    auto* nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(def.name.control);
    m_name = nameEdit;
    panel->addWidget(new QLabel(def.name.caption, this), 0, 0);
    panel->addWidget(nameEdit, 0, 1);
    // The name takes cells 0 and 1, and each field takes two more, with six cells to a row. The
    // first field has col 2 and lands in row 0, cells 2 and 3; the third has col 6 and starts row
    // 1 at cells 0 and 1.
    int col = 2;
    for (const DictionaryField& f : def.fields) {
        QWidget* w;
        if (f.column == u"SFMZ00" || f.column == u"SFDYFP") {
            auto* box = new QComboBox(this);
            box->setEditable(true);
            box->addItems({QStringLiteral("Y"), QStringLiteral("N")});
            w = box;
        } else {
            auto* e = new QLineEdit(this);
            if (f.column == u"SYBZ00")
                e->setMaxLength(1);
            w = e;
        }
        // The object name is also a look-up key: TBtnSaveClick() and nameEntered() find controls
        // by it.
        w->setObjectName(f.control);
        panel->addWidget(new QLabel(f.caption, this), col / 6, col % 6);
        panel->addWidget(w, (col + 1) / 6, (col + 1) % 6);
        col += 2;
        m_fields.push_back(w);
    }
    layout->addLayout(panel);
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(DBGrid1, 1);

    m_name->installEventFilter(this);
    for (QWidget* w : m_fields)
        w->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    connect(TBtnAdd, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { TBtnAddClick(); }); });
    connect(TBtnSave, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { TBtnSaveClick(); }); });
    connect(TBtnDelete, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { TBtnDeleteClick(); }); });
    connect(TBtnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { TBtnPrintClick(); }); });
    connect(refresh, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { m_editor.reload(0); this->refresh(); }); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    // Skipped while refresh() fills the grid. Otherwise the editor's current row is moved first
    // and the panel follows.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        if (m_showing || !i.isValid())
            return;
        m_editor.select(i.row());
        show(i.row());
    });
    m_editor.reload(0);
    this->refresh();
}

// The name comes first and the fields follow in definition order, so two fields give three pairs.
DictionaryValues SmallDictionaryWindow::typed() const
{
    DictionaryValues v{{m_editor.def().name.column, m_name->text()}};
    for (size_t i = 0; i < m_fields.size(); ++i)
        v.push_back({m_editor.def().fields[i].column, dictControlText(m_fields[i])});
    return v;
}

// Entry 0 is the name and entry i + 1 is field i. refresh() passes current() even when it is
// negative, so valuesOf() has to return a full list for that too.
void SmallDictionaryWindow::show(int row)
{
    const DictionaryValues v = m_editor.valuesOf(row);
    m_name->setText(v[0].second);
    for (size_t i = 0; i < m_fields.size(); ++i)
        dictSetControlText(m_fields[i], v[i + 1].second);
    const bool rows = m_editor.canEdit();
    TBtnDelete->setEnabled(rows);
    TBtnSave->setEnabled(rows);
    TBtnPrint->setEnabled(rows);
}

void SmallDictionaryWindow::refresh()
{
    const DictionaryDef& def = m_editor.def();
    QStringList columns, titles;
    for (const auto& [c, t] : def.gridColumns) {
        columns << c;
        titles << t;
    }
    db::ResultSet shown(columns);
    for (const db::Row& r : m_editor.rows()) {
        std::vector<db::Value> values;
        for (const QString& c : columns)
            values.push_back(r.has(c) ? r.value(c) : db::Value());
        shown.append(std::move(values));
    }
    // Keeps the row handler quiet while the model and the current index change; show() fills the
    // panel once afterwards.
    m_showing = true;
    m_model->setRows(std::move(shown), titles);
    if (m_editor.current() >= 0)
        DBGrid1->setCurrentIndex(m_model->index(m_editor.current(), 0));
    m_showing = false;
    show(m_editor.current());
}

// The refusal is reported before the rebuild, which happens in either case and puts the editor's
// current row back into the panel.
void SmallDictionaryWindow::afterCall()
{
    if (const auto refusal = m_editor.takeRefusal())
        ui::ShowMessageForm(QStringLiteral("操作失败"), refusal->first, refusal->second);
    refresh();
}

// Clearing has to follow afterCall(), whose refresh fills the panel from the current row. Save is
// enabled again because show() disables it when canEdit() is false, and the name gets the focus
// for the next entry.
void SmallDictionaryWindow::TBtnAddClick()
{
    ui::DialogAsk ask(this);
    m_editor.add(ask, typed());
    afterCall();
    m_name->clear();
    for (QWidget* w : m_fields)
        dictSetControlText(w, QString());
    TBtnSave->setEnabled(true);
    m_name->setFocus();
}

void SmallDictionaryWindow::TBtnSaveClick()
{
    ui::DialogAsk ask(this);
    const DictionaryEditor::Outcome out = m_editor.save(ask, typed());
    // If nothing was called, the outcome names the control to return to. The refresh is skipped,
    // so the typed values stay for correction.
    if (!out.called) {
        if (auto* w = findChild<QWidget*>(out.focus))
            w->setFocus();
        return;
    }
    afterCall();
}

void SmallDictionaryWindow::TBtnDeleteClick()
{
    m_editor.remove(typed());
    afterCall();
}

void SmallDictionaryWindow::TBtnPrintClick()
{
    // The button can be enabled by show() in any dictionary; the definition decides here whether a
    // click prints.
    if (!m_editor.def().prints)
        return;
    printing::TPrintParam p = printing::OperatorListParam(m_editor.def().caption);
    p.UnitText.clear();
    p.Grid = printing::sourceOf(*DBGrid1);
    printing::PrintGridReport(p, this);
}

// Fills the two search code boxes from the name, if the panel has both. Nothing happens when the
// name is empty or both codes are present. One blank code is enough to write both: with "ZF" in
// the first and nothing in the second, the two are replaced.
void SmallDictionaryWindow::nameEntered()
{
    const QString name = m_name->text();
    if (name.isEmpty())
        return;
    QWidget* py = findChild<QWidget*>(QStringLiteral("edPY0000"));
    QWidget* wb = findChild<QWidget*>(QStringLiteral("edWB0000"));
    if (!py || !wb || (!dictControlText(py).trimmed().isEmpty() && !dictControlText(wb).trimmed().isEmpty()))
        return;
    const auto [pinyin, wubi] = m_editor.searchCodes(name);
    dictSetControlText(py, pinyin);
    dictSetControlText(wb, wubi);
}

// The ring runs from the grid to the name, through the fields in panel order and back to the name.
// With three fields, index 2 is the last and leads to the name. Without fields the name keeps the
// focus.
void SmallDictionaryWindow::focusNext(QWidget* from)
{
    if (from == DBGrid1) {
        m_name->setFocus();
        return;
    }
    if (from == m_name) {
        if (!m_fields.empty())
            m_fields.front()->setFocus();
        return;
    }
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i] == from) {
            (i + 1 < m_fields.size() ? m_fields[i + 1] : static_cast<QWidget*>(m_name))->setFocus();
            return;
        }
}

bool SmallDictionaryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* w = qobject_cast<QWidget*>(watched);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // The codes are filled before the focus moves on, so the user meets them already written
        // in the next boxes.
        ui::guard(this, [&] {
            if (w == m_name)
                nameEntered();
            focusNext(w);
        });
        return true;
    }
    // In a dictionary with printFlag the combo boxes keep Up and Down for choosing their own
    // value. The grid keeps them as well, and its row change arrives through the selection
    // handler.
    const bool flagBox = qobject_cast<QComboBox*>(w) && m_editor.def().printFlag;
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && w != DBGrid1 && !flagBox) {
        // The typed values go to beforeRowMove() before the refresh overwrites them. The target is
        // worked out after afterCall(), from the editor's current row at that point. With three
        // rows, Down on row 2 gives 3 and Up on row 0 gives -1; both are out of range and the row
        // stays.
        ui::guard(this, [&] {
            ui::DialogAsk ask(this);
            m_editor.beforeRowMove(ask, typed());
            afterCall();
            const int next = m_editor.current() + (key->key() == Qt::Key_Down ? 1 : -1);
            if (next >= 0 && next < m_editor.rows().size()) {
                m_editor.select(next);
                DBGrid1->setCurrentIndex(m_model->index(next, 0));
                show(next);
            }
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace his::settings
