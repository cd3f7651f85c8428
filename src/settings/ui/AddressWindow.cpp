/*
 * Edits the address dictionary: a row of entry fields above a grid that lists the dictionary's
 * rows. AddressDictionary holds the rows, the current position and the mode, while the window
 * passes it what typed() reads from the fields and then redraws from its state. Add, delete, a
 * successful save and an arrow-key move all end in afterCall(), which shows a refusal, refills the
 * grid and loads the current row back into the fields. Anything a handler wants different on
 * screen, such as cleared fields for a new entry, must therefore be set after afterCall().
 */
#include "AddressWindow.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::settings {

namespace {

QPushButton* addressButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    // A click leaves the focus where it is, so pressing a button does not raise the FocusOut in
    // the name field that eventFilter() uses to fill in the codes.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TfrmMZSF_BRXXZD::TfrmMZSF_BRXXZD(QWidget* parent) : QWidget(parent), m_dict(hisDb())
{
    setObjectName(QStringLiteral("frmMZSF_BRXXZD"));
    setWindowTitle(QStringLiteral("病人家庭地址字典表"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* add = addressButton(this, "TBtnAdd", "增加(&A)");
    TBtnDelete = addressButton(this, "TBtnDelete", "删除(&D)");
    TBtnSave = addressButton(this, "TBtnSave", "保存(&S)");
    auto* refresh = addressButton(this, "TBtnRefresh", "刷新(&R)");
    auto* exit = addressButton(this, "TBtnExit", "退出(&X)");
    TBtnPrint = addressButton(this, "TBtnPrint", "打印(&P)");
    // The buttons whose enabled state changes later are kept as members; the others stay local
    // because only their click matters.
    for (QPushButton* b : {add, TBtnDelete, TBtnSave, refresh, exit, TBtnPrint})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);
    auto* panel = new QGridLayout;
    auto edit = [this, panel](const char* caption, const char* name, int col) {
        panel->addWidget(new QLabel(QString::fromUtf8(caption), this), 0, col);
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        panel->addWidget(e, 0, col + 1);
        return e;
    };
    edFBMC00 = edit("地址名称", "edFBMC00", 0);
    edPY0000 = edit("拼音编码", "edPY0000", 2);
    edWB0000 = edit("五笔编码", "edWB0000", 4);
    const char* names[] = {"RB_BRSF00", "RB_BRS000", "RB_BRZ000", "RB_BRJ000"};
    const char* captions[] = {"省 份", "市(县、区)", "镇（办事处）", "街（乡）"};
    for (int i = 0; i < 4; ++i) {
        m_levels[size_t(i)] = new QRadioButton(QString::fromUtf8(captions[i]), this);
        m_levels[size_t(i)]->setObjectName(QString::fromLatin1(names[i]));
        panel->addWidget(m_levels[size_t(i)], 1, i);
        // clicked comes from the user and not from setChecked(), so show() can set the level
        // without this handler refilling the parent list it has just filled. Outside mode "1" a
        // click leaves the list as it is.
        connect(m_levels[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            if (m_dict.mode() == u"1")
                ui::guard(this, [this, i] { fillParents(i + 1, 0); });
        });
    }
    // A level is always chosen, so an entry can always be placed.
    m_levels[0]->setChecked(true);
    panel->addWidget(new QLabel(QStringLiteral("所属地方："), this), 2, 0);
    ecb_ssmc = new QComboBox(this);
    ecb_ssmc->setObjectName(QStringLiteral("ecb_ssmc"));
    panel->addWidget(ecb_ssmc, 2, 1, 1, 2);
    CheckBox1 = new QCheckBox(QStringLiteral("默认地方"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    panel->addWidget(CheckBox1, 2, 3);
    layout->addLayout(panel);
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(DBGrid1, 1);
    // Enter and the arrow keys are handled in eventFilter() for these four widgets, so a field
    // added to the panel must be listed here to take part.
    for (QWidget* w : std::initializer_list<QWidget*>{edFBMC00, edPY0000, edWB0000, DBGrid1})
        w->installEventFilter(this);
    connect(add, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            ui::DialogAsk ask(this);
            // The fields are read before anything redraws, so the dictionary gets the entry that
            // was on screen when the button was pressed.
            m_dict.add(ask, typed());
            afterCall();
            // afterCall() has just loaded the current row, which leaves only that row's level
            // enabled and may disable saving. A new entry needs every level open, empty fields,
            // the parent list of the checked level and the save button, so these are set
            // afterwards.
            for (QRadioButton* b : m_levels)
                b->setEnabled(true);
            for (QLineEdit* e : {edFBMC00, edPY0000, edWB0000})
                e->clear();
            fillParents(checkedLevel(), 0);
            TBtnSave->setEnabled(true);
            edFBMC00->setFocus();
        });
    });
    connect(TBtnSave, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            ui::DialogAsk ask(this);
            // A save that returns false skips afterCall(), because its redraw would replace what
            // the operator typed with the stored row.
            if (!m_dict.save(ask, typed())) {
                edFBMC00->setFocus();
                return;
            }
            afterCall();
        });
    });
    connect(TBtnDelete, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            m_dict.remove(typed());
            afterCall();
        });
    });
    connect(refresh, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { m_dict.reload(0); this->refresh(); }); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(TBtnPrint, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            printing::TPrintParam p = printing::OperatorListParam(QStringLiteral("病人家庭地址字典表"));
            // The list is printed without the unit text that OperatorListParam() may have set.
            p.UnitText.clear();
            p.Grid = printing::sourceOf(*DBGrid1);
            printing::PrintGridReport(p, this);
        });
    });
    // The table gets its selection model from setModel(), so this connection has to follow that
    // call. Row changes made by refresh() itself are ignored through m_showing.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        if (m_showing || !i.isValid())
            return;
        ui::guard(this, [this, i] {
            m_dict.select(i.row());
            show(i.row());
        });
    });
    m_dict.reload(0);
    this->refresh();
}

// Levels count from 1 and the buttons from 0, so a checked m_levels[2] gives level 3; 0 stands for
// no checked button.
int TfrmMZSF_BRXXZD::checkedLevel() const
{
    for (int i = 0; i < 4; ++i)
        if (m_levels[size_t(i)]->isChecked())
            return i + 1;
    return 0;
}

// The values are positional and must stay in the field order of AddressEntry. The parent is the
// key stored with the chosen item, or 0 when the list is empty and nothing is selected.
AddressEntry TfrmMZSF_BRXXZD::typed() const
{
    return {edFBMC00->text(), edPY0000->text(), edWB0000->text(), checkedLevel(),
            ecb_ssmc->currentIndex() >= 0 ? ecb_ssmc->currentData().toLongLong() : 0, CheckBox1->isChecked()};
}

void TfrmMZSF_BRXXZD::fillParents(int level, qint64 selected)
{
    ecb_ssmc->clear();
    // The position is taken before the item is added, so it equals the item's own index: with keys
    // 11, 12 and 13 and 13 selected, two items are present and chosen becomes 2. A key that is not
    // found, such as the 0 passed for a new entry, normally leaves the first item chosen.
    int chosen = 0;
    for (const auto& [name, key] : m_dict.parentsFor(level)) {
        if (key == selected)
            chosen = ecb_ssmc->count();
        ecb_ssmc->addItem(name, key);
    }
    ecb_ssmc->setCurrentIndex(chosen);
}

// Loads one row into the fields. With a negative row only the buttons are updated and the fields
// keep their text.
void TfrmMZSF_BRXXZD::show(int row)
{
    const bool rows = m_dict.canEdit();
    TBtnDelete->setEnabled(rows);
    TBtnSave->setEnabled(rows);
    TBtnPrint->setEnabled(rows);
    if (row < 0)
        return;
    const AddressEntry e = m_dict.entryOf(row);
    edFBMC00->setText(e.name);
    edPY0000->setText(e.pinyin);
    edWB0000->setText(e.wubi);
    fillParents(e.level, e.parent);
    CheckBox1->setChecked(e.isDefault);
    for (int i = 0; i < 4; ++i) {
        // The buttons exclude one another, so Qt ignores unchecking the checked one; checking the
        // entry's level is what clears the old choice. The other levels are disabled, which keeps
        // a stored entry at its level while it is edited.
        m_levels[size_t(i)]->setChecked(i + 1 == e.level);
        m_levels[size_t(i)]->setEnabled(i + 1 == e.level);
    }
}

void TfrmMZSF_BRXXZD::refresh()
{
    // The order of these columns must match the captions passed to setRows() below.
    const QStringList columns{QStringLiteral("MC0000"), QStringLiteral("PY0000"), QStringLiteral("WB0000"), QStringLiteral("ZDLBMC")};
    db::ResultSet shown(columns);
    // Each dictionary row is copied in its place, so a grid row number is also the index that
    // select() and entryOf() expect.
    for (const db::Row& r : m_dict.rows()) {
        std::vector<db::Value> values;
        for (const QString& c : columns)
            values.push_back(r.value(c));
        shown.append(std::move(values));
    }
    // Placing the current row emits currentRowChanged. The flag keeps that handler from selecting
    // and showing again while the grid is being rebuilt; show() is called once at the end instead.
    m_showing = true;
    m_model->setRows(std::move(shown), {QStringLiteral("地址名称"), QStringLiteral("拼音编码"), QStringLiteral("五笔编码"), QStringLiteral("地址类型")});
    if (m_dict.current() >= 0)
        DBGrid1->setCurrentIndex(m_model->index(m_dict.current(), 0));
    m_showing = false;
    show(m_dict.current());
}

// Shows a pending refusal, if there is one, and redraws in either case, so the window follows the
// dictionary even when the step was refused.
void TfrmMZSF_BRXXZD::afterCall()
{
    if (const auto refusal = m_dict.takeRefusal())
        ui::ShowMessageForm(QStringLiteral("操作失败"), refusal->first, refusal->second);
    refresh();
}

void TfrmMZSF_BRXXZD::fillCodes()
{
    // Nothing is looked up for a blank name or when both codes are present. If just one code is
    // blank, both are replaced by the ones found for the name.
    if (edFBMC00->text().trimmed().isEmpty() || (!edPY0000->text().trimmed().isEmpty() && !edWB0000->text().trimmed().isEmpty()))
        return;
    const auto [py, wb] = m_dict.searchCodes(edFBMC00->text());
    edPY0000->setText(py);
    edWB0000->setText(wb);
}

bool TfrmMZSF_BRXXZD::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == edFBMC00 && !edFBMC00->text().trimmed().isEmpty()) {
        ui::guard(this, [this] { fillCodes(); });
        // Returning false lets the field handle the loss of focus itself as well.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter goes from name to pinyin to wubi and back to the name; from the grid it also leads to
    // the name. The event is consumed so that the widget does not act on it too.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (watched == edFBMC00) {
            ui::guard(this, [this] { fillCodes(); });
            edPY0000->setFocus();
        } else if (watched == edPY0000) {
            edWB0000->setFocus();
        } else {
            edFBMC00->setFocus();
        }
        return true;
    }
    // The grid is left out because its own arrow handling already changes the row and reaches
    // currentRowChanged.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && watched != DBGrid1) {
        ui::guard(this, [&] {
            ui::DialogAsk ask(this);
            m_dict.beforeRowMove(ask, typed());
            afterCall();
            // The target is worked out after afterCall(), since the step before may have changed
            // the current row or the number of rows. At row 4 of 5 rows, counted from 0, Down
            // gives 5, which fails the range test, and the window stays where it is.
            const int next = m_dict.current() + (key == Qt::Key_Down ? 1 : -1);
            if (next >= 0 && next < m_dict.rows().size()) {
                m_dict.select(next);
                DBGrid1->setCurrentIndex(m_model->index(next, 0));
                show(next);
            }
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace his::settings
