/*
 * Shows the hospital's diseases beside their railway insurance counterparts and lets the user
 * assign or change the counterpart. Refresh loads m_rows for the chosen radio button, and fillGrid
 * copies them to the grid, so grid row r belongs to m_rows[r]. After Edit, a letter or space in
 * the railway name column opens a look-up over the cell; a choice goes into the grid and into
 * m_changes, keyed by the hospital's code. Save writes m_changes and reloads, Cancel drops them
 * and refills the grid from the untouched m_rows.
 */
#include "TFrmMZSF_GTJBDY.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridFilter.h"
#include "schemes/ui/RailwayDialogs.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::schemes {

namespace {

// Each pair is a field of the loaded row and the header over it. The two column constants below
// count from zero into this table, and the code relies on ICD900 being column 0, so a new order
// means changing those places too.
const char* const MappingColumns[][2] = {{"ICD900", "本院ICD9码"}, {"JBMC00", "本院疾病名称"}, {"PYSM00", "拼音首码"},
                                         {"WBSM00", "五笔首码"},   {"GTJBMC", "广铁疾病名称"}, {"GTICD9", "广铁ICD码"}};
constexpr int RailNameColumn = 4;
constexpr int RailCodeColumn = 5;

QPushButton* mappingButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFrmMZSF_GTJBDY::TFrmMZSF_GTJBDY(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmMZSF_GTJBDY"));
    setWindowTitle(QStringLiteral("广铁医保疾病目录对应"));
    auto* tools = new QHBoxLayout;
    btnEdit = mappingButton(this, "btnEdit", QStringLiteral("修改(&E)"));
    btnRefresh = mappingButton(this, "btnRefresh", QStringLiteral("刷新(&R)"));
    btnFind = mappingButton(this, "btnFind", QStringLiteral("查找(&F)"));
    btnSave = mappingButton(this, "btnSave", QStringLiteral("保存(&S)"));
    btnCancel = mappingButton(this, "btnCancel", QStringLiteral("取消(&C)"));
    btnExit = mappingButton(this, "btnExit", QStringLiteral("退出(&X)"));
    btnFirst = mappingButton(this, "btnFirst", QStringLiteral("|<"));
    btnPrior = mappingButton(this, "btnPrior", QStringLiteral("<"));
    btnNext = mappingButton(this, "btnNext", QStringLiteral(">"));
    btnLast = mappingButton(this, "btnLast", QStringLiteral(">|"));
    rbAll = new QRadioButton(QStringLiteral("全部"), this);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbMapped = new QRadioButton(QStringLiteral("已对应"), this);
    rbMapped->setObjectName(QStringLiteral("rbMapped"));
    rbUnmapped = new QRadioButton(QStringLiteral("未对应"), this);
    rbUnmapped->setObjectName(QStringLiteral("rbUnmapped"));
    rbAll->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btnEdit, btnRefresh, btnFind, btnSave, btnCancel, btnExit, btnFirst,
                                                      btnPrior, btnNext, btnLast, rbAll, rbMapped, rbUnmapped})
        tools->addWidget(w);
    tools->addStretch();

    DBGridEh1 = new QTableWidget(0, int(std::size(MappingColumns)), this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    for (int c = 0; c < int(std::size(MappingColumns)); ++c) {
        auto* h = new QTableWidgetItem(QString::fromUtf8(MappingColumns[c][1]));
        h->setData(Qt::UserRole, QString::fromLatin1(MappingColumns[c][0]));
        DBGridEh1->setHorizontalHeaderItem(c, h);
    }
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->installEventFilter(this);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));

    // The look-up is a child of the viewport because openLookup places it with visualItemRect,
    // whose coordinates are relative to the viewport.
    InpEdtJbzd = new widgets::TInputEditBDE(DBGridEh1->viewport());
    InpEdtJbzd->setObjectName(QStringLiteral("InpEdtJbzd"));
    setupRailwayDiseaseLookup(InpEdtJbzd);
    InpEdtJbzd->installEventFilter(this);
    InpEdtJbzd->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(lblCount);
    // The filter must exist before Refresh runs at the end of this constructor, since Refresh
    // clears it and fillGrid applies it.
    m_filter = std::make_unique<printing::TDbGridEhFilter>(*DBGridEh1, m_rows);

    const auto click = [this](QPushButton* b, auto fn) {
        connect(b, &QPushButton::clicked, this, [this, fn] { ui::guard(this, [this, fn] { (this->*fn)(); }); });
    };
    click(btnEdit, &TFrmMZSF_GTJBDY::btnEditClick);
    click(btnRefresh, &TFrmMZSF_GTJBDY::Refresh);
    click(btnSave, &TFrmMZSF_GTJBDY::btnSaveClick);
    click(btnCancel, &TFrmMZSF_GTJBDY::btnCancelClick);
    connect(btnFind, &QPushButton::clicked, this, [this] { m_filter->ShowFilterDialog(); });
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this] { m_filter->ShowFilterDialog(); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    // The target is kept within the list: in ten rows, Next on row 9 asks for 10 and stays on 9,
    // and Prior with no current row asks for -2 and goes to 0. The test for rows is needed because
    // clamp requires an upper bound not below the lower one.
    const auto move = [this](int to) {
        if (DBGridEh1->rowCount() > 0)
            DBGridEh1->setCurrentCell(std::clamp(to, 0, DBGridEh1->rowCount() - 1), std::max(0, DBGridEh1->currentColumn()));
    };
    connect(btnFirst, &QPushButton::clicked, this, [move] { move(0); });
    connect(btnPrior, &QPushButton::clicked, this, [this, move] { move(DBGridEh1->currentRow() - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this, move] { move(DBGridEh1->currentRow() + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this, move] { move(DBGridEh1->rowCount() - 1); });
    for (QRadioButton* rb : {rbAll, rbMapped, rbUnmapped})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            // A change of choice toggles two radio buttons, one off and one on; reacting to the
            // one switched on gives a single reload.
            if (on)
                ui::guard(this, [this] { Refresh(); });
        });
    connect(InpEdtJbzd, &QLineEdit::returnPressed, this, [this] {
        // The look-up gives the name at position 0 and the code at position 1, while lookupChosen
        // takes the code first. Fewer than two values means that nothing was picked.
        const QStringList& v = InpEdtJbzd->ResultValues;
        if (v.size() >= 2)
            lookupChosen(v.value(1), v.value(0));
        else
            lookupDropped();
    });
    setIdle();
    resize(900, 560);
    Refresh();
}

TFrmMZSF_GTJBDY::~TFrmMZSF_GTJBDY() = default;

RailwayMappingFilter TFrmMZSF_GTJBDY::filter() const
{
    if (rbMapped->isChecked())
        return RailwayMappingFilter::Mapped;
    if (rbUnmapped->isChecked())
        return RailwayMappingFilter::Unmapped;
    return RailwayMappingFilter::All;
}

// The filter is cleared while the grid still shows the old rows, then the rows are replaced.
// Choices not saved yet are lost here.
void TFrmMZSF_GTJBDY::Refresh()
{
    m_filter->ClearFilter();
    const db::ResultSet rs = loadRailwayDiseaseMapping(hisDb(), filter());
    m_rows.assign(rs.begin(), rs.end());
    m_changes.clear();
    fillGrid();
}

// Writes every cell again from m_rows, which never take up a pending choice; this is how Cancel
// brings back the loaded values.
void TFrmMZSF_GTJBDY::fillGrid()
{
    DBGridEh1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r)
        for (int c = 0; c < int(std::size(MappingColumns)); ++c)
            DBGridEh1->setItem(r, c, new QTableWidgetItem(m_rows[size_t(r)].str(QString::fromLatin1(MappingColumns[c][0]))));
    lblCount->setText(QString::number(m_rows.size()) + QStringLiteral("条记录"));
    if (!m_rows.empty())
        DBGridEh1->setCurrentCell(0, 0);
    // Applied last, to the finished cells. After Refresh the filter is empty, but Cancel comes
    // here with the user's filter still set.
    m_filter->applyFilter();
}

void TFrmMZSF_GTJBDY::setIdle()
{
    m_editing = false;
    btnSave->setEnabled(false);
    btnCancel->setEnabled(false);
    btnRefresh->setEnabled(true);
}

void TFrmMZSF_GTJBDY::btnEditClick()
{
    const int r = DBGridEh1->currentRow();
    // A row without a hospital code cannot be edited, because that code is the key under which a
    // choice is kept and saved.
    if (r < 0 || r >= DBGridEh1->rowCount() || DBGridEh1->item(r, 0)->text().trimmed().isEmpty())
        return;
    m_editing = true;
    // Remembered so that btnSaveClick can return to this row after the reload.
    m_rememberedIcd = DBGridEh1->item(r, 0)->text();
    btnSave->setEnabled(true);
    btnCancel->setEnabled(true);
    // A reload would drop the choices in m_changes, so the button stays off until they are saved
    // or cancelled.
    btnRefresh->setEnabled(false);
    // Editing starts in the railway name column, the only one where eventFilter opens the look-up.
    DBGridEh1->setCurrentCell(r, RailNameColumn);
    DBGridEh1->setFocus();
}

// Opens the look-up over the current row's railway name. The text is one lower-case letter, or
// empty when the space bar was pressed.
void TFrmMZSF_GTJBDY::openLookup(const QString& text)
{
    const int r = DBGridEh1->currentRow();
    if (r < 0)
        return;
    DBGridEh1->item(r, RailNameColumn)->setText(QString());
    // Values left from an earlier choice must go, or Enter without a new pick would assign that
    // disease to this row.
    InpEdtJbzd->ResultValues.clear();
    InpEdtJbzd->clear();
    InpEdtJbzd->setGeometry(DBGridEh1->visualItemRect(DBGridEh1->item(r, RailNameColumn)));
    InpEdtJbzd->show();
    InpEdtJbzd->setFocus();
    // The letter (or the space bar for an empty search) goes to the look-up as typed: its
    // release opens the look-up's list.
    const int key = text.isEmpty() ? int(Qt::Key_Space) : Qt::Key_A + (text.at(0).toUpper().unicode() - u'A');
    const QString typedText = text.isEmpty() ? QStringLiteral(" ") : text;
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, typedText);
    // sendEvent delivers at once, so the event may live on the stack. It passes this window's
    // eventFilter too, which lets letters and the space through.
    QCoreApplication::sendEvent(InpEdtJbzd, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, typedText);
    QCoreApplication::sendEvent(InpEdtJbzd, &up);
}

void TFrmMZSF_GTJBDY::lookupChosen(const QString& code, const QString& name)
{
    const int r = DBGridEh1->currentRow();
    if (r >= 0 && r < int(m_rows.size())) {
        DBGridEh1->item(r, RailNameColumn)->setText(name);
        DBGridEh1->item(r, RailCodeColumn)->setText(code);
        // A second choice for the same disease replaces the first, so only the last one is saved.
        // The name is kept beside the code for lookupDropped to show again.
        m_changes[DBGridEh1->item(r, 0)->text()] = {code, name};
    }
    InpEdtJbzd->clear();
    InpEdtJbzd->hide();
    DBGridEh1->setFocus();
    // Staying in the name column lets the next Enter move on to the following row.
    DBGridEh1->setCurrentCell(r, RailNameColumn);
}

void TFrmMZSF_GTJBDY::lookupDropped()
{
    // The cell shows the row's own value again: nothing was chosen.
    const int r = DBGridEh1->currentRow();
    if (r >= 0 && r < int(m_rows.size())) {
        // A pending choice goes before the loaded value: if a row loaded as A was changed to B and
        // the look-up is then left with Escape, the cell shows B. The code cell was not emptied by
        // openLookup and needs no restoring.
        const auto changed = m_changes.find(DBGridEh1->item(r, 0)->text());
        DBGridEh1->item(r, RailNameColumn)
            ->setText(changed != m_changes.end() ? changed->second.second : m_rows[size_t(r)].str(u"GTJBMC"));
    }
    InpEdtJbzd->clear();
    InpEdtJbzd->hide();
    DBGridEh1->setFocus();
}

void TFrmMZSF_GTJBDY::btnSaveClick()
{
    // The window goes idle before the save, so the failure branch has to switch editing back on
    // itself.
    setIdle();
    std::vector<std::pair<QString, QString>> changes;
    // Only the railway code is saved against the hospital's code; the name served the display.
    for (const auto& [icd, choice] : m_changes)
        changes.emplace_back(icd, choice.first);
    // A failed save is rolled back and told; the edits stay in the list, ready to be saved again.
    if (const std::optional<QString> failure = saveRailwayDiseaseMapping(hisDb(), changes)) {
        ui::DialogAsk(this).tell(QStringLiteral("错误"), QStringLiteral("保存失败!") + *failure, Icon::Critical);
        m_editing = true;
        btnSave->setEnabled(true);
        btnCancel->setEnabled(true);
        btnRefresh->setEnabled(false);
        return;
    }
    const QString remembered = m_rememberedIcd;
    Refresh();
    // The row is found by its code, since its position may differ after the reload. If it is no
    // longer in the list, the first row stays current as fillGrid left it.
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->item(r, 0)->text() == remembered)
            DBGridEh1->setCurrentCell(r, 0);
}

void TFrmMZSF_GTJBDY::btnCancelClick()
{
    m_changes.clear();
    setIdle();
    fillGrid();
}

bool TFrmMZSF_GTJBDY::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == DBGridEh1) {
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (m_editing && DBGridEh1->currentColumn() == RailNameColumn) {
            const QString t = key->text();
            // The space bar opens an empty search, so it is tested before the letters.
            if (key->key() == Qt::Key_Space) {
                openLookup(QString());
                return true;
            }
            // Keys such as the arrows carry no letter as text and go on to the grid.
            if (t.size() == 1 && t.at(0).isLetter()) {
                openLookup(t.toLower());
                return true;
            }
        }
        if (enter && m_editing) {
            // The next editable column is the railway name of the next row.
            const int r = DBGridEh1->currentRow();
            if (r + 1 < DBGridEh1->rowCount())
                DBGridEh1->setCurrentCell(r + 1, RailNameColumn);
            // Enter is taken on the last row as well, where the current cell stays.
            return true;
        }
    } else if (watched == InpEdtJbzd) {
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Escape and Tab leave the look-up without a choice; taking them keeps Tab from moving the
        // focus elsewhere. Enter goes on to the edit, whose returnPressed decides between chosen
        // and dropped.
        if (!enter && (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab)) {
            lookupDropped();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmMZSF_GTJBDY::closeEvent(QCloseEvent* event)
{
    m_filter->ClearFilter();
    QWidget::closeEvent(event);
}

} // namespace his::schemes
