/*
 * Runs the pop-up list of a look-up edit: typed text becomes a query, the rows fill the grid, and
 * the chosen row is copied back into the edit. The settings live in the edit; the switches here
 * change them there, then refresh buttons and columns through SyncSwitches() and query again
 * through RunSearch(). m_rows matches the grid row for row, and values are taken from it and not
 * from the cells. tag steers TogglePopup(): at 0 it hides the list and posts an Enter to the edit,
 * otherwise it places, shows and fills the list.
 */
#include "widgets/ui/TfrmdisplayinputBDE.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcLookup)

namespace his::widgets {

// Shared by all pop-ups. The first prepare() in the process sets it from the parameter table; if
// that read fails it keeps its value.
bool gLookupBoldFirstColumn = false;

namespace {

bool s_boldLoaded = false;

// Indexed by the integer value of TSRMValue, so the captions must stay in the order of that enum.
// ModeCaptions follows TPPFXValue in the same way.
const char* const FieldCaptions[] = {"编码", "名称", "拼音", "五笔", "所有"};
const char* const ModeCaptions[] = {"向后", "前后", "完全"};

// Adds a checkable entry to the menu. An action group is exclusive by default, so checking one
// entry unchecks the others of its group.
QAction* radio(QMenu* menu, QActionGroup* group, const char* name, const char* text)
{
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    group->addAction(a);
    return a;
}

} // namespace

// Being a child of the edit, the pop-up is destroyed with it and m_edit stays valid; the Tool flag
// still makes it a window of its own.
TfrmdisplayinputBDE::TfrmdisplayinputBDE(TInputEditBDE* edit)
    : QWidget(edit, Qt::Tool | Qt::FramelessWindowHint), m_edit(edit)
{
    setObjectName(QStringLiteral("frmdisplayinputBDE"));
    setWindowTitle(QStringLiteral("辅助输入法提示"));
    resize(400, 289);

    EditInput = new QLineEdit(this);
    EditInput->setObjectName(QStringLiteral("EditInput"));
    EditInput->setStyleSheet(QStringLiteral("background: #ffffe1"));
    StTxtResult = new QLabel(this);
    StTxtResult->setObjectName(QStringLiteral("StTxtResult"));

    auto* fieldMenu = new QMenu(this);
    auto* fieldGroup = new QActionGroup(this);
    menubm = radio(fieldMenu, fieldGroup, "menubm", "编码");
    menumc = radio(fieldMenu, fieldGroup, "menumc", "名称");
    menupym = radio(fieldMenu, fieldGroup, "menupym", "拼音码");
    menuwbm = radio(fieldMenu, fieldGroup, "menuwbm", "五笔码");
    MenuAll = radio(fieldMenu, fieldGroup, "MenuAll", "所有");
    auto* modeMenu = new QMenu(this);
    auto* modeGroup = new QActionGroup(this);
    menuxhpp = radio(modeMenu, modeGroup, "menuxhpp", "向后模糊匹配");
    menuqhpp = radio(modeMenu, modeGroup, "menuqhpp", "前后模糊匹配");
    MenuWqpp = radio(modeMenu, modeGroup, "MenuWqpp", "完全模糊匹配");

    ActionInputField = new QAction(this);
    ActionInputField->setObjectName(QStringLiteral("ActionInputField"));
    ActionInputField->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // Limits the shortcut to times when the focus is inside the pop-up, so the same keys keep
    // their meaning in the window behind it.
    ActionInputField->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(ActionInputField);
    ActionPPFX = new QAction(this);
    ActionPPFX->setObjectName(QStringLiteral("ActionPPFX"));
    ActionPPFX->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionPPFX->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(ActionPPFX);

    TlBtnInputField = new QToolButton(this);
    TlBtnInputField->setObjectName(QStringLiteral("TlBtnInputField"));
    TlBtnInputField->setToolTip(QStringLiteral("切换输入码(CTRL+M)"));
    TlBtnInputField->setMenu(fieldMenu);
    // Splits the button: its face emits clicked and steps to the next field, its arrow opens the
    // menu for a direct choice.
    TlBtnInputField->setPopupMode(QToolButton::MenuButtonPopup);
    TlBtnInputField->setAutoRaise(true);
    TlBtnPPFX = new QToolButton(this);
    TlBtnPPFX->setObjectName(QStringLiteral("TlBtnPPFX"));
    TlBtnPPFX->setToolTip(QStringLiteral("切换匹配方向(CTRL+P)"));
    TlBtnPPFX->setMenu(modeMenu);
    TlBtnPPFX->setPopupMode(QToolButton::MenuButtonPopup);
    TlBtnPPFX->setAutoRaise(true);

    DbGridEhInputHint = new QTableWidget(this);
    DbGridEhInputHint->setObjectName(QStringLiteral("DbGridEhInputHint"));
    DbGridEhInputHint->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbGridEhInputHint->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbGridEhInputHint->setSelectionMode(QAbstractItemView::SingleSelection);
    DbGridEhInputHint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    DBMemo1->setFixedHeight(100);
    DBMemo1->hide();

    auto* top = new QHBoxLayout;
    top->setContentsMargins(2, 2, 2, 2);
    top->addWidget(EditInput, 1);
    top->addWidget(StTxtResult, 1);
    top->addWidget(TlBtnInputField);
    top->addWidget(TlBtnPPFX);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addLayout(top);
    all->addWidget(DbGridEhInputHint, 1);
    all->addWidget(DBMemo1);

    // The two arrays are paired by index. Each lambda copies its own value, because the arrays are
    // gone by the time an action is triggered.
    const TSRMValue fields[] = {TSRMValue::svBM, TSRMValue::svMC, TSRMValue::svPYM, TSRMValue::svWBM, TSRMValue::svALL};
    QAction* fieldActions[] = {menubm, menumc, menupym, menuwbm, MenuAll};
    for (int i = 0; i < 5; ++i)
        connect(fieldActions[i], &QAction::triggered, this, [this, f = fields[i]] {
            m_edit->InputFieldIndex = f;
            SyncSwitches();
            RunSearch();
        });
    const TPPFXValue modes[] = {TPPFXValue::pvXHPP, TPPFXValue::pvQHPP, TPPFXValue::pvWQPP};
    QAction* modeActions[] = {menuxhpp, menuqhpp, MenuWqpp};
    for (int i = 0; i < 3; ++i)
        connect(modeActions[i], &QAction::triggered, this, [this, m = modes[i]] {
            m_edit->PPFX = m;
            SyncSwitches();
            RunSearch();
        });
    connect(ActionInputField, &QAction::triggered, this, &TfrmdisplayinputBDE::nextField);
    connect(TlBtnInputField, &QToolButton::clicked, this, &TfrmdisplayinputBDE::nextField);
    connect(ActionPPFX, &QAction::triggered, this, &TfrmdisplayinputBDE::nextMode);
    connect(TlBtnPPFX, &QToolButton::clicked, this, &TfrmdisplayinputBDE::nextMode);
    // A text containing a space starts no search, and neither does text set through
    // setInputQuietly().
    connect(EditInput, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_quiet && !t.contains(u' '))
            RunSearch();
    });
    connect(DbGridEhInputHint, &QTableWidget::cellDoubleClicked, this, [this] { AcceptCurrentRow(); });
    connect(DbGridEhInputHint, &QTableWidget::currentCellChanged, this, [this] { rowChanged(); });
    // Both children are filtered, so the list's keys work the same whether the focus is in the
    // text or in the grid.
    EditInput->installEventFilter(this);
    DbGridEhInputHint->installEventFilter(this);
}

void TfrmdisplayinputBDE::setInputQuietly(const QString& text)
{
    // setText() emits textChanged before it returns, so raising the flag just around the call is
    // enough to hold back the search.
    m_quiet = true;
    EditInput->setText(text);
    m_quiet = false;
}

int TfrmdisplayinputBDE::currentRow() const
{
    const int r = DbGridEhInputHint->currentRow();
    // Gives -1 when no row is current or the grid still has more rows than m_rows, so callers can
    // index m_rows with any result that is not negative.
    return r >= 0 && r < m_rows.size() ? r : -1;
}

void TfrmdisplayinputBDE::nextField()
{
    // Steps through the enum and wraps: svALL is 4, and (4 + 1) % 5 = 0 leads back to svBM. The
    // divisor must match the number of enum values.
    const int i = (int(m_edit->InputFieldIndex) + 1) % 5;
    m_edit->InputFieldIndex = TSRMValue(i);
    SyncSwitches();
    RunSearch();
}

void TfrmdisplayinputBDE::nextMode()
{
    m_edit->PPFX = TPPFXValue((int(m_edit->PPFX) + 1) % 3);
    SyncSwitches();
    RunSearch();
}

void TfrmdisplayinputBDE::SyncSwitches()
{
    const int f = int(m_edit->InputFieldIndex);
    TlBtnInputField->setText(QString::fromUtf8(FieldCaptions[f]));
    QAction* fieldActions[] = {menubm, menumc, menupym, menuwbm, MenuAll};
    // setChecked() does not emit triggered, so the handlers that call this method are not started
    // again from here.
    fieldActions[f]->setChecked(true);
    const int m = int(m_edit->PPFX);
    TlBtnPPFX->setText(QString::fromUtf8(ModeCaptions[m]));
    QAction* modeActions[] = {menuxhpp, menuqhpp, MenuWqpp};
    modeActions[m]->setChecked(true);
    // Rebuilding the columns also restores their configured visibility, which a previous
    // RunSearch() may have changed. That is why the callers do this before they search.
    SetupColumns();
}

void TfrmdisplayinputBDE::SetupColumns()
{
    const TQueryOption& q = m_edit->QueryOption;
    const int n = q.fieldCount();
    DbGridEhInputHint->setColumnCount(n);
    // Each field takes four entries of FieldList: for i = 1 the name is entry 4, the title 5, the
    // width 6 and the shown flag 7. A missing entry reads as empty, which gives width 0 or a
    // hidden column.
    for (int i = 0; i < n; ++i) {
        auto* h = new QTableWidgetItem(q.FieldList.value(i * 4 + 1));
        h->setData(Qt::UserRole, StripTablePrefix(q.fieldName(i)));
        DbGridEhInputHint->setHorizontalHeaderItem(i, h);
        DbGridEhInputHint->setColumnWidth(i, q.FieldList.value(i * 4 + 2).trimmed().toInt());
        DbGridEhInputHint->setColumnHidden(i, q.FieldList.value(i * 4 + 3).trimmed() != u"是");
    }
    // In Stretch mode the header divides the available width itself and the widths set above have
    // no effect; they count only in Interactive mode.
    DbGridEhInputHint->horizontalHeader()->setSectionResizeMode(
        m_edit->DispWinAutoFitColWidth ? QHeaderView::Stretch : QHeaderView::Interactive);
    DBMemo1->setVisible(q.DisplayMemo && !q.MemoFieldName.trimmed().isEmpty());
}

void TfrmdisplayinputBDE::prepare()
{
    if (!s_boldLoaded) {
        // Set before the query, so a failed read is logged once and not repeated at every opening.
        s_boldLoaded = true;
        try {
            const QString v = m_edit->database()
                                  .queryValue(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = :n"),
                                              {{QStringLiteral("n"), QStringLiteral("XT_SRFSLXSCT")}})
                                  .toString();
            gLookupBoldFirstColumn = v.startsWith(u'Y');
        } catch (const db::DbError& e) {
            qCWarning(lcLookup) << "XT_SRFSLXSCT:" << e.text();
        }
    }
    SyncSwitches();
}

void TfrmdisplayinputBDE::RunSearch()
{
    const LookupSettings s = m_edit->settings();
    // Emptied before the query, so a failure cannot leave the rows of the previous text to be
    // chosen.
    m_rows = db::ResultSet();
    try {
        db::Connection& c = m_edit->database();
        const LookupSql q = BuildSearchSql(s, EditInput->text(), c.dialect());
        m_rows = c.query(q.sql, q.params);
    } catch (const db::DbError& e) {
        qCWarning(lcLookup) << "look-up failed:" << e.text();   // the list stays empty
    }
    const TQueryOption& o = s.option;
    const int n = o.fieldCount();
    const bool memo = o.DisplayMemo && !o.MemoFieldName.trimmed().isEmpty();
    // Result columns are read as the n fields, then the memo if it is shown, then the colour. With
    // three fields the colour is column 4 with a memo and column 3 without; -1 means there is
    // none.
    const int colorIndex = o.ColorFieldName.trimmed().isEmpty() ? -1 : n + (memo ? 1 : 0);
    // Filling the grid could otherwise trigger rowChanged() on half-built rows. The block lasts to
    // the end of the method, so rowChanged() is called by hand at the end.
    QSignalBlocker block(DbGridEhInputHint);
    DbGridEhInputHint->setRowCount(m_rows.size());
    QStringList numbers;
    for (int r = 0; r < m_rows.size(); ++r) {
        const db::Row& row = m_rows[r];
        // Labels count from 0 to match the digit keys: the row labelled 3 is the one Ctrl+3 takes.
        // From the fourteenth row on they are blank.
        numbers << (r < 13 ? QString::number(r) : QString());
        QColor color;
        if (colorIndex >= 0 && colorIndex < row.columnCount()) {
            const QString v = row.at(colorIndex).toString().trimmed();
            bool ok = false;
            // 255 gives pure red and 16711680 (0xFF0000) pure blue. A blank, a non-number or "0"
            // leaves the normal text colour.
            const qint64 bgr = v.toLongLong(&ok);
            if (ok && v != u"0")   // a Windows colour value: blue, green, red from the high byte down
                color = QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
        }
        for (int i = 0; i < n; ++i) {
            auto* item = new QTableWidgetItem(i < row.columnCount() ? row.at(i).toString() : QString());
            if (color.isValid())
                item->setForeground(color);
            if (i == 0 && gLookupBoldFirstColumn) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            DbGridEhInputHint->setItem(r, i, item);
        }
    }
    DbGridEhInputHint->setVerticalHeaderLabels(numbers);
    // Of the code, pinyin and wubi columns only the searched one stays visible, whatever its shown
    // flag says. A search by wubi hides code and pinyin; a search by name hides all three unless
    // the name shares a column with one of them.
    if (o.ShowAllFields) {
        const QString searched = StripTablePrefix(SearchedColumn(s));
        for (int i = 0; i < n; ++i) {
            const QString f = StripTablePrefix(o.fieldName(i));
            for (const QString& key : {o.InputFieldBM, o.InputFieldPYM, o.InputFieldWBM})
                if (!key.isEmpty() && f.compare(StripTablePrefix(key), Qt::CaseInsensitive) == 0)
                    DbGridEhInputHint->setColumnHidden(i, f.compare(searched, Qt::CaseInsensitive) != 0);
        }
    }
    // Makes the first match current, so Enter right after typing takes it.
    if (!m_rows.empty())
        DbGridEhInputHint->setCurrentCell(0, 0);
    rowChanged();
}

void TfrmdisplayinputBDE::rowChanged()
{
    const int r = currentRow();
    StTxtResult->setText(r < 0 ? QString() : m_rows[r].at(0).toString());
    const TQueryOption& o = m_edit->QueryOption;
    // The memo text is the result column right after the listed fields, hence the index
    // fieldCount().
    if (DBMemo1->isVisible() || (o.DisplayMemo && !o.MemoFieldName.trimmed().isEmpty()))
        DBMemo1->setPlainText(r < 0 ? QString() : m_rows[r].at(o.fieldCount()).toString());
}

void TfrmdisplayinputBDE::place()
{
    resize(m_edit->DispWinWidth > 0 ? m_edit->DispWinWidth : 400, 289);
    const QScreen* screen = m_edit->screen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QPoint corner = m_edit->mapToGlobal(QPoint(0, m_edit->height()));
    // Keeps the list inside the right edge: on a screen 1920 wide, a list of 400 under an edit at
    // x = 1600 would reach 2000, so it moves to 1920 - 400 = 1520.
    int left = corner.x() + width() < area.width() ? corner.x() - 1 : area.width() - width();
    left = qMax(1, left);
    // Without room below, the list goes above the edit. On a screen 1080 high with the edit's
    // bottom at 1000 and its height 24, top is 1000 - 24 - 289 - 2 = 685, and the list ends 2
    // pixels above the edit.
    const int top = corner.y() + height() < area.height() ? corner.y() - 2
                                                          : corner.y() - m_edit->height() - height() - 2;
    move(left, top);
}

void TfrmdisplayinputBDE::TogglePopup()
{
    // The caller sets tag first; this method only acts on it and never changes it.
    if (tag == 0) {
        hideAndEnter();
        return;
    }
    place();
    // show() runs prepare() through showEvent(), so the columns exist before RunSearch() fills
    // them.
    show();
    raise();
    activateWindow();
    RunSearch();
    EditInput->setFocus();
    // Puts the caret behind the text without selecting it, so further typing adds to it and does
    // not replace it.
    EditInput->end(false);
}

void TfrmdisplayinputBDE::hideAndEnter()
{
    hide();
    m_edit->window()->activateWindow();
    m_edit->setFocus();
    // Posted, not sent: the edit gets the Enter only after the key or click being handled here is
    // finished. The event queue takes ownership, so the event must come from the heap.
    QCoreApplication::postEvent(m_edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                                      QStringLiteral("\r")));
}

void TfrmdisplayinputBDE::AcceptCurrentRow()
{
    const int r = currentRow();
    // With no match the list just closes: the edit keeps its text and no Enter is posted.
    if (r < 0) {
        tag = 0;
        hide();
        return;
    }
    // The values are complete before setText() emits its change signal, so a slot reading
    // ResultValues sees the new row. All result columns are copied, including memo and colour when
    // they were queried.
    m_edit->ResultValues.clear();
    const db::Row& row = m_rows[r];
    for (int i = 0; i < row.columnCount(); ++i)
        m_edit->ResultValues << row.at(i).toString();
    m_edit->setText(m_edit->ResultValues.value(0));
    m_edit->end(false);
    // Selects the closing branch of TogglePopup(), which returns the focus and posts the Enter.
    tag = 0;
    TogglePopup();
}

void TfrmdisplayinputBDE::CancelSelection()
{
    // Puts back the first value of the last choice. If nothing was ever chosen the edit's text
    // stays; either way the list closes with an Enter.
    if (!m_edit->ResultValues.isEmpty())
        m_edit->setText(m_edit->ResultValues.first());
    tag = 0;
    TogglePopup();
}

void TfrmdisplayinputBDE::showEvent(QShowEvent* e)
{
    prepare();
    QWidget::showEvent(e);
}

void TfrmdisplayinputBDE::changeEvent(QEvent* e)
{
    // Losing activation hides the list: nothing is chosen.
    if (e->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && tag == 1) {
        // Cleared before hide(), so an activation change caused by hiding fails the tag test and
        // does not come in here again.
        tag = 0;
        hide();
    }
    QWidget::changeEvent(e);
}

bool TfrmdisplayinputBDE::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const int key = k->key();
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    if (ctrl && key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The digit names the row numbered beside the list.
        const int digit = key - Qt::Key_0;
        // A digit beyond the last row chooses nothing, but the key is swallowed all the same. With
        // three rows, Ctrl+2 takes the last and Ctrl+3 does nothing.
        if (digit < m_rows.size()) {
            DbGridEhInputHint->setCurrentCell(digit, 0);
            AcceptCurrentRow();
        }
        return true;
    }
    // Covers key presses that arrive without having triggered the shortcut action. One that did
    // trigger it is used up and does not come here, so the field moves on by one step.
    if (ctrl && key == Qt::Key_M) {
        nextField();
        return true;
    }
    if (ctrl && key == Qt::Key_P) {
        nextMode();
        return true;
    }
    if (key == Qt::Key_Escape) {
        CancelSelection();
        return true;
    }
    // Plain Space chooses a row just as Enter does and so is not typed while the list is open;
    // Ctrl+Space is passed on.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || (key == Qt::Key_Space && !ctrl)) && isVisible()) {
        AcceptCurrentRow();
        return true;
    }
    if (watched == EditInput && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp
                                 || key == Qt::Key_PageDown)) {
        // Moves the row while the focus stays in the text. The copy passes through this filter
        // again with the grid as its target, and the test for EditInput keeps it from being
        // forwarded a second time.
        QKeyEvent copy(QEvent::KeyPress, key, k->modifiers());
        QCoreApplication::sendEvent(DbGridEhInputHint, &copy);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace his::widgets
