/*
 * Runs the particular-fee statistics as a cross table and edits the sets of charge items behind
 * them. Both windows reach the database through ParticularFeeSets with the same object from
 * feeSetObject. In the statistic window a query fills m_sheet, and both the grid and the print are
 * drawn from that sheet. The editor keeps its rows in m_rows and the pending removals in
 * m_removed, redraws the grid from them after each change and writes them together on save. Its
 * mode, set by SetMode, decides whether cells can be edited and whether a deletion waits for the
 * save or happens at once.
 */
#include "ParticularFeeWindows.h"

#include "common/ui/Session.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridSheet.h"
#include "printing/ui/Widgets.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::reports {

namespace {

// An empty system code counts as 4. Both windows ask here, so the sets offered for a statistic are
// those the editor maintains.
QString feeSetObject()
{
    return statisticObject(session::gSystemCode.isEmpty() ? S("4") : session::gSystemCode);
}

// The cross table on the print sheet: merges and borders from row 3 down.
printing::GridSheet feeGridSheet(const CrossSheet& s)
{
    printing::GridSheet g;
    // Rows and columns count from 1 in both sheets, and empty cells are not written.
    for (int r = 1; r <= s.rows; ++r)
        for (int c = 1; c <= s.columns; ++c)
            if (!s.text(r, c).isEmpty())
                g.setText(r, c, s.text(r, c));
    for (const CrossSheet::Merge& m : s.merges)
        g.merge({m.top, m.left, m.bottom, m.right});
    // Rows 1 and 2 get no lines. With fewer than three rows the range would end above its start,
    // so no borders are set at all; a sheet of 10 rows and 6 columns is framed from row 3, column
    // 1 to row 10, column 6.
    if (s.rows >= 3) {
        g.setOutline({3, 1, s.rows, s.columns}, printing::BorderLine::Thin);
        g.setInside({3, 1, s.rows, s.columns}, printing::BorderLine::Thin);
    }
    g.MaxRow = s.rows;
    g.MaxCol = s.columns;
    return g;
}

} // namespace

// One class serves two windows: the ordering flag picks the object name and title here and is
// passed to the statistic later.
TfrmMZSF_TDFYTJ::TfrmMZSF_TDFYTJ(bool ordering, QWidget* parent) : QWidget(parent), m_ordering(ordering)
{
    setObjectName(ordering ? S("FrmMZSF_TDFYKDTJ") : S("frmMZSF_TDFYTJ"));
    setWindowTitle(ordering ? S("特定费用统计(开单科室)") : S("特定费用统计"));
    // The window deletes itself when closed, so it must be created with new and not be used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    const auto day = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(S(name));
        d->setCalendarPopup(true);
        return d;
    };
    edFromDate = day("edFromDate");
    edToDate = day("edToDate");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(S("ComboBox1"));
    BtnQuery = printing::namedButton(this, "BtnQuery", "统计(&U)");
    BtnPrint = printing::namedButton(this, "BtnPrint", "打印(&P)");
    // Stays off until a query has brought rows.
    BtnPrint->setEnabled(false);
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    F1Book1 = new QTableWidget(this);
    F1Book1->setObjectName(S("F1Book1"));
    F1Book1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("收费日期"), this));
    top->addWidget(edFromDate);
    top->addWidget(new QLabel(S("至"), this));
    top->addWidget(edToDate);
    top->addWidget(new QLabel(S("报表名称"), this));
    top->addWidget(ComboBox1);
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnExit})
        top->addWidget(b);
    top->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(F1Book1, 1);
    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPrintClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmMZSF_TDFYTJ::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The dates and report names are loaded on the first showing only, so hiding and showing the
    // window keeps the operator's choices. The flag is set before the loading, so a failed load is
    // not repeated on a later showing.
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        // Takes index 0, which BtnQueryClick refuses; the reports that can be run start at index
        // 1.
        ComboBox1->addItem(S("医生项目统计报表"));
        ComboBox1->addItems(ParticularFeeSets(hisDb(), feeSetObject()).reportNames());
        ComboBox1->setCurrentIndex(0);
    });
}

void TfrmMZSF_TDFYTJ::BtnQueryClick()
{
    if (ComboBox1->currentIndex() <= 0)
        return;
    // Cuts the previous sheet to at most its first two rows before the new query: 12 rows become
    // 2, and an empty sheet stays empty. The cells are resized to match, and the merges are
    // dropped because they could point at rows that are gone. A failed or empty statistic then
    // shows just this remainder, with printing off.
    m_sheet.rows = std::min(m_sheet.rows, 2);
    m_sheet.cells.resize(size_t(m_sheet.rows));
    m_sheet.merges.clear();
    BtnPrint->setEnabled(false);
    const ParticularFeeSets::Statistic s =
        ParticularFeeSets(hisDb(), feeSetObject()).statistic(edFromDate->date(), edToDate->date(), ComboBox1->currentText(), m_ordering);
    if (!s.ok) {
        // A failed statistic is shown, not passed over.
        widgets::ShowMessageForm(windowTitle(), s.error);
        showSheet();
        return;
    }
    if (s.rows.empty()) {
        showSheet();
        return;
    }
    // Only here is the sheet complete, so printing is switched on only after it has been built and
    // shown.
    m_sheet = ParticularFeeSets::sheet(s.rows, edFromDate->date(), edToDate->date(), hisDb().serverNow().date(), session::gOperatorName);
    showSheet();
    BtnPrint->setEnabled(true);
    F1Book1->setCurrentCell(0, 0);
}

// Draws the grid anew from m_sheet. The spans have to be removed separately, because
// QTableWidget::clear leaves them in place and the old merges would cover new cells.
void TfrmMZSF_TDFYTJ::showSheet()
{
    F1Book1->clear();
    F1Book1->clearSpans();
    F1Book1->setRowCount(m_sheet.rows);
    F1Book1->setColumnCount(m_sheet.columns);
    // The sheet counts from 1 and the grid from 0, hence the shift by one. The grid owns the items
    // it is given.
    for (int r = 1; r <= m_sheet.rows; ++r)
        for (int c = 1; c <= m_sheet.columns; ++c)
            F1Book1->setItem(r - 1, c - 1, new QTableWidgetItem(m_sheet.text(r, c)));
    // A merge of a single cell is passed over, as it needs no span. A merge from row 3 to row 4 in
    // column 1 becomes setSpan(2, 0, 2, 1): start row and column, then the number of rows and
    // columns.
    for (const CrossSheet::Merge& m : m_sheet.merges)
        if (m.right > m.left || m.bottom > m.top)
            F1Book1->setSpan(m.top - 1, m.left - 1, m.bottom - m.top + 1, m.right - m.left + 1);
}

void TfrmMZSF_TDFYTJ::BtnPrintClick()
{
    // Prints from m_sheet, not from the grid's cells.
    report::showPreview(feeGridSheet(m_sheet).toDocument(windowTitle()), {}, this);
    F1Book1->setCurrentCell(0, 0);
}

// ---- the sets' editor

TfrmMZSF_TDFYBBXMWH::TfrmMZSF_TDFYBBXMWH(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_TDFYBBXMWH"));
    setWindowTitle(S("特定费用报表费用统计项目维护"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_sets = std::make_unique<ParticularFeeSets>(hisDb(), feeSetObject());
    TBtnAdd = printing::namedButton(this, "TBtnAdd", "增加(&A)");
    TBtnDel = printing::namedButton(this, "TBtnDel", "删除(&D)");
    TBtnEdit = printing::namedButton(this, "TBtnEdit", "修改(&E)");
    TBtnRefresh = printing::namedButton(this, "TBtnRefresh", "刷新(&R)");
    TBtnSave = printing::namedButton(this, "TBtnSave", "保存(&S)");
    TBtnCancel = printing::namedButton(this, "TBtnCancel", "取消(&C)");
    TBtnExit = printing::namedButton(this, "TBtnExit", "退出(&X)");
    TBtnHelp = printing::namedButton(this, "TBtnHelp", "帮助(&H)");
    DBGridEhTstjxm = new QTableWidget(this);
    DBGridEhTstjxm->setObjectName(S("DBGridEhTstjxm"));
    DBGridEhTstjxm->setColumnCount(2);
    DBGridEhTstjxm->setHorizontalHeaderLabels({S("报表名称"), S("收费项目名称")});
    DBGridEhTstjxm->setColumnWidth(0, 271);
    DBGridEhTstjxm->setColumnWidth(1, 271);
    // Lets eventFilter see the grid's keys before the grid does, which opens the look-up and
    // steers Enter.
    DBGridEhTstjxm->installEventFilter(this);
    // A child of the grid, so it can be laid over the item cell being filled; hidden until a key
    // opens it.
    InpEdtSfxm = new widgets::TInputEditBDE(DBGridEhTstjxm);
    InpEdtSfxm->setObjectName(S("InpEdtSfxm"));
    InpEdtSfxm->setDataBaseName(S("His_DB"));
    InpEdtSfxm->QueryOption.TableName = S("vw_bm_yysfxm");
    // Six fields of four entries each. Their order matters: takeItem reads the item's number,
    // sfxmid, as the sixth result value, at index 5.
    InpEdtSfxm->QueryOption.FieldList = {S("xmmc00"), S("项目名称"), S("100"), S("是"), S("bh0000"), S("项目编号"), S("80"), S("是"),
                                         S("pysm00"), S("拼音码"), S("80"), S("是"), S("wbsm00"), S("五笔码"), S("80"), S("是"),
                                         S("sfje00"), S("收费金额"), S("60"), S("是"), S("sfxmid"), S("sfxmid"), S("40"), S("否")};
    InpEdtSfxm->QueryOption.FieldNumber = 6;
    InpEdtSfxm->QueryOption.RecordNumber = 30;
    InpEdtSfxm->QueryOption.InputFieldBM = S("bh0000");
    InpEdtSfxm->QueryOption.InputFieldMC = S("xmmc00");
    InpEdtSfxm->QueryOption.InputFieldPYM = S("pysm00");
    InpEdtSfxm->QueryOption.InputFieldWBM = S("wbsm00");
    InpEdtSfxm->PPFX = widgets::TPPFXValue::pvXHPP;
    // Clamped to 0 to 3 before the cast, so a setting outside that range cannot become an
    // undefined choice.
    InpEdtSfxm->InputFieldIndex = widgets::TSRMValue(qBound(0, common::gLookupFieldIndex, 3));
    InpEdtSfxm->hide();
    connect(InpEdtSfxm, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { takeItem(); }); });
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {TBtnAdd, TBtnDel, TBtnEdit, TBtnRefresh, TBtnSave, TBtnCancel, TBtnExit, TBtnHelp})
        bar->addWidget(b);
    bar->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(DBGridEhTstjxm, 1);
    const auto on = [this](QPushButton* b, void (TfrmMZSF_TDFYBBXMWH::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { ui::guard(this, [&] { (this->*handler)(); }); });
    };
    on(TBtnAdd, &TfrmMZSF_TDFYBBXMWH::TBtnAddClick);
    on(TBtnDel, &TfrmMZSF_TDFYBBXMWH::TBtnDelClick);
    on(TBtnEdit, &TfrmMZSF_TDFYBBXMWH::TBtnEditClick);
    on(TBtnRefresh, &TfrmMZSF_TDFYBBXMWH::TBtnRefreshClick);
    on(TBtnSave, &TfrmMZSF_TDFYBBXMWH::TBtnSaveClick);
    on(TBtnCancel, &TfrmMZSF_TDFYBBXMWH::TBtnCancelClick);
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    // Copies a typed report name into m_rows. Changes made while showRows fills the grid are
    // ignored, and so is the item column, whose value comes from the look-up.
    connect(DBGridEhTstjxm, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != 0 || item->row() >= int(m_rows.size()))
            return;
        m_rows[size_t(item->row())].name = item->text();
    });
    ui::guard(this, [this] {
        // The mode is set before loading, so the buttons are in a defined state even if the list
        // cannot be read.
        SetMode(S("CANCEL"));
        reload();
    });
}

// CANCEL, SAVE and REFRESH all mean browsing, while ADD and EDIT mean editing, in upper or lower
// case. An unknown mode gives a message and leaves the state as it was. TBtnDel is not touched,
// because deleting works in both states, each in its own way.
void TfrmMZSF_TDFYBBXMWH::SetMode(const QString& mode)
{
    const QString m = mode.toUpper();
    const bool browse = m == u"CANCEL" || m == u"SAVE" || m == u"REFRESH";
    if (!browse && m != u"ADD" && m != u"EDIT") {
        widgets::ShowMessageForm(windowTitle(), S("无此状态！"));
        return;
    }
    m_mode = m;
    TBtnAdd->setEnabled(browse);
    TBtnEdit->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    DBGridEhTstjxm->setEditTriggers(browse ? QAbstractItemView::NoEditTriggers
                                           : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

// Reads the rows from the database again and drops unsaved changes together with the pending
// removals.
void TfrmMZSF_TDFYBBXMWH::reload()
{
    m_rows = m_sets->list();
    m_removed.clear();
    showRows();
}

// Rebuilds the grid from m_rows, so that grid row r is m_rows[r]. m_filling keeps itemChanged from
// treating this as the operator's typing. The item column cannot be edited in place, since a name
// typed there would have no item number.
void TfrmMZSF_TDFYBBXMWH::showRows()
{
    m_filling = true;
    DBGridEhTstjxm->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        DBGridEhTstjxm->setItem(r, 0, new QTableWidgetItem(m_rows[size_t(r)].name));
        auto* item = new QTableWidgetItem(m_rows[size_t(r)].itemName);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        DBGridEhTstjxm->setItem(r, 1, item);
    }
    m_filling = false;
}

void TfrmMZSF_TDFYBBXMWH::TBtnAddClick()
{
    DBGridEhTstjxm->setFocus();
    // The empty row exists in memory only until the save; cancelling or refreshing drops it.
    m_rows.push_back({});
    showRows();
    DBGridEhTstjxm->setCurrentCell(int(m_rows.size()) - 1, 0);
    SetMode(S("ADD"));
}

void TfrmMZSF_TDFYBBXMWH::TBtnEditClick()
{
    DBGridEhTstjxm->setFocus();
    SetMode(S("EDIT"));
}

void TfrmMZSF_TDFYBBXMWH::TBtnDelClick()
{
    const int row = DBGridEhTstjxm->currentRow();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    // While editing, the row only moves to m_removed and is handed over with the next save, so no
    // question is asked and cancelling brings it back.
    if (m_mode == u"ADD" || m_mode == u"EDIT") {
        m_removed.push_back(m_rows[size_t(row)]);
        m_rows.erase(m_rows.begin() + row);
        showRows();
        return;
    }
    // While browsing, the deletion goes to the database at once, hence the question. A refusal and
    // an exception give the same warning, and the list is read again either way.
    if (!widgets::AskYesNo(S("您确定要删除吗？"), windowTitle()))
        return;
    try {
        if (m_sets->deleteRow(m_rows[size_t(row)]))
            widgets::ShowInfoBox(S("删除成功!"));
        else
            widgets::ShowWarningBox(S("删除出错!"));
    } catch (const std::exception&) {
        widgets::ShowWarningBox(S("删除出错!"));
    }
    reload();
}

void TfrmMZSF_TDFYBBXMWH::TBtnRefreshClick()
{
    DBGridEhTstjxm->setFocus();
    // Leaves the mode alone: a refresh while editing drops the changes but stays in editing.
    reload();
}

void TfrmMZSF_TDFYBBXMWH::TBtnCancelClick()
{
    DBGridEhTstjxm->setFocus();
    reload();
    SetMode(S("CANCEL"));
}

void TfrmMZSF_TDFYBBXMWH::TBtnSaveClick()
{
    // Takes the focus from a cell still being edited, so that its text is committed and reaches
    // m_rows through itemChanged before the save reads the rows.
    DBGridEhTstjxm->setFocus();
    try {
        const ParticularFeeSets::SaveResult r = m_sets->save(m_rows, m_removed);
        if (!r.saved) {
            widgets::ShowWarningBox(r.message);
            // Puts the cursor on the refused row: in the item column when the message says the
            // item is required, otherwise in the name column. The comparison needs exactly the
            // text that save returns. The mode and rows stay as they are, so the operator can
            // correct and save again.
            DBGridEhTstjxm->setCurrentCell(r.row, r.message == S("收费项目必须！") ? 1 : 0);
            return;
        }
    } catch (const std::exception& e) {
        widgets::ShowMessageForm(windowTitle(), QString::fromUtf8(e.what()));
        return;
    }
    // Shows what was stored and empties m_removed, so the same removals are not sent with the next
    // save.
    reload();
    SetMode(S("SAVE"));
}

// Enter in the look-up ends here. The choice is taken only with six or more result values and a
// text that is not blank; name and number are set together so that they match. Either way the
// look-up closes and the cursor goes to the name of the next row.
void TfrmMZSF_TDFYBBXMWH::takeItem()
{
    const int row = DBGridEhTstjxm->currentRow();
    if (row >= 0 && row < int(m_rows.size()) && InpEdtSfxm->ResultValues.size() >= 6 && !InpEdtSfxm->text().trimmed().isEmpty()) {
        m_rows[size_t(row)].itemName = InpEdtSfxm->text().trimmed();
        m_rows[size_t(row)].item = InpEdtSfxm->ResultValues.value(5).trimmed().toLongLong();
        showRows();
    }
    InpEdtSfxm->clear();
    InpEdtSfxm->ResultValues.clear();
    InpEdtSfxm->hide();
    DBGridEhTstjxm->setFocus();
    // On the last row an empty one is added first: with 5 rows and the cursor on row 4, the new
    // row is 5.
    if (row + 1 >= int(m_rows.size())) {
        m_rows.push_back({});
        showRows();
    }
    DBGridEhTstjxm->setCurrentCell(row + 1, 0);
}

bool TfrmMZSF_TDFYBBXMWH::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEhTstjxm && event->type() == QEvent::KeyPress && (m_mode == u"ADD" || m_mode == u"EDIT")) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int row = DBGridEhTstjxm->currentRow(), column = DBGridEhTstjxm->currentColumn();
        const QString t = k->text();
        // Only a letter, digit or space without Shift, Ctrl or Alt opens the look-up.
        const bool opener = !t.isEmpty() && (t.at(0).isLetterOrNumber() || t == u" ")
                            && !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (opener && column == 1 && row >= 0) {
            QRect cell = DBGridEhTstjxm->visualRect(DBGridEhTstjxm->model()->index(row, 1));
            // The cell's rectangle is relative to the viewport, but the look-up is a child of the
            // grid itself, so it is shifted by the viewport's position.
            cell.setWidth(cell.width() + 3);
            InpEdtSfxm->setGeometry(cell.translated(DBGridEhTstjxm->viewport()->pos()));
            // Old results are cleared before the new search, otherwise takeItem could pair a typed
            // text with the item chosen last time.
            InpEdtSfxm->ResultValues.clear();
            // The key that opened the box becomes the first search character in lower case; a
            // space opens it empty.
            InpEdtSfxm->setText(t.trimmed().toLower());
            InpEdtSfxm->show();
            InpEdtSfxm->setFocus();
            return true;
        }
        // Enter goes from the name to the item, and from the item to the next row's name, adding
        // an empty row at the end. Returning true keeps the grid from handling the key as well.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (column == 0) {
                DBGridEhTstjxm->setCurrentCell(row, 1);
            } else {
                if (row + 1 >= int(m_rows.size())) {
                    m_rows.push_back({});
                    showRows();
                }
                DBGridEhTstjxm->setCurrentCell(row + 1, 0);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace his::reports
