/*
 * Builds two windows around voucher data: one edits the stored line definitions, each with its own
 * SQL text, and the other computes a voucher for a period and writes it to an xlsx file. Both
 * create their widgets in the constructor and leave database reads to the first show. In the
 * editor, openLines loads m_lines and the grid together, a change of row copies the matching line
 * into the edit panel, and save and delete read that panel before the list is loaded again. In the
 * export window, a statistic run fills m_entries, which both the grid and the later export are
 * built from.
 */
#include "VoucherWindows.h"

#include "common/ui/DbErrorDisplay.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/Widgets.h"
#include "platform/report/SheetExport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::closing {

namespace {

// The parent owns the edit, and the object name repeats the member name, so the field can be found
// by name in the widget tree.
QLineEdit* voucherEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    return e;
}

// Starts from the header's present font, so family and size stay and just the weight changes.
void boldCentredTitles(QTableView* grid)
{
    QFont f = grid->horizontalHeader()->font();
    f.setBold(true);
    grid->horizontalHeader()->setFont(f);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

} // namespace

// ---------------------------------------------------------------- voucher lines

TFrm_KJPZJSWH::TFrm_KJPZJSWH(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("Frm_KJPZJSWH"));
    setWindowTitle(S("会计凭证项目计算方法维护"));
    TBtnAdd = printing::namedButton(this, "TBtnAdd", "增 加");
    TBtnDel = printing::namedButton(this, "TBtnDel", "删 除");
    TBtnEdit = printing::namedButton(this, "TBtnEdit", "修 改");
    TBtnSave = printing::namedButton(this, "TBtnSave", "保 存&S");
    TBtnCancel = printing::namedButton(this, "TBtnCancel", "取 消");
    TBtnRef = printing::namedButton(this, "TBtnRef", "刷新");
    TBtnExit = printing::namedButton(this, "TBtnExit", "退 出");
    // Carries the id of the line in the panel without showing it. Save and delete take their id
    // from here and not from the grid row.
    Edt_PZXMID = voucherEdit(this, "Edt_PZXMID");
    Edt_PZXMID->setVisible(false);
    Edt_PZXMID->setEnabled(false);
    Edt_TJXM00 = voucherEdit(this, "Edt_TJXM00");
    Edt_KJKM00 = voucherEdit(this, "Edt_KJKM00");
    Edt_PZZY00 = voucherEdit(this, "Edt_PZZY00");
    Edt_XH0000 = voucherEdit(this, "Edt_XH0000");
    // The order of the entries matters: ShowCurrentLine picks them by index (0 for side 0, 1
    // otherwise), while TBtnSaveClick compares the caption. A changed caption must be changed
    // there too.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(S("ComboBox1"));
    ComboBox1->addItems({S("门诊"), S("住院")});
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(S("ComboBox2"));
    // Same double use as ComboBox1: index 0 stands for entry 0, and saving recognises the credit
    // side by its caption.
    ComboBox2->addItems({S("借"), S("贷")});
    edYYJC00 = new ui::TExpandComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(S("Memo1"));
    // Lets the Tab key move on to the next field instead of putting a tab character into the SQL
    // text.
    Memo1->setTabChangesFocus(true);
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setModel(m_model);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    boldCentredTitles(DBGridEh1);
    // The filter is built on the grid and so must come after it; the parent set next makes the
    // window delete it.
    DbGridEhFilter1 = new printing::TDbGridEhFilter(*DBGridEh1);
    DbGridEhFilter1->setParent(this);

    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {TBtnAdd, TBtnDel, TBtnEdit, TBtnSave, TBtnCancel, TBtnRef, TBtnExit})
        tools->addWidget(b);
    tools->addStretch();
    auto* form = new QFormLayout;
    form->addRow(S("his统计内容："), Edt_TJXM00);
    form->addRow(S("会计科目:"), Edt_KJKM00);
    form->addRow(S("摘要："), Edt_PZZY00);
    form->addRow(S("门诊/住院:"), ComboBox1);
    form->addRow(S("医院分院:"), edYYJC00);
    form->addRow(S("排序号："), Edt_XH0000);
    form->addRow(S("借/贷方:"), ComboBox2);
    form->addRow(S("SQL取值语句："), Memo1);
    // Tells the operator the contract for Memo1: the parameter names a statement may use and the
    // one or two columns it has to return.
    auto* help = new QLabel(S("SQL取值语句: 一条只读的SELECT语句, 可用参数 :KSRQ00 (开始日期yyyymmdd)、:JSRQ00 (结束日期yyyymmdd)、"
                              ":YYID00 (分院id)、:MZZYBZ (0门诊, 1住院); 返回一列金额, 或部门编号和金额两列。"),
                            this);
    help->setObjectName(S("lblSqlConvention"));
    help->setWordWrap(true);
    form->addRow(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(form);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(Edt_PZXMID);

    // Turns a handler into a slot that runs inside ui::guard. The handler is captured by value,
    // because the slot outlives this constructor and a reference to the temporary lambda would
    // dangle.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(TBtnAdd, &QPushButton::clicked, this, guarded([this] { TBtnAddClick(); }));
    connect(TBtnDel, &QPushButton::clicked, this, guarded([this] { TBtnDelClick(); }));
    connect(TBtnEdit, &QPushButton::clicked, this, guarded([this] { TBtnEditClick(); }));
    connect(TBtnSave, &QPushButton::clicked, this, guarded([this] { TBtnSaveClick(); }));
    connect(TBtnCancel, &QPushButton::clicked, this, guarded([this] { TBtnCancelClick(); }));
    connect(TBtnRef, &QPushButton::clicked, this, guarded([this] { TBtnRefClick(); }));
    connect(TBtnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGridEh1, &QTableView::doubleClicked, this, guarded([this] { DbGridEhFilter1->ShowFilterDialog(); }));
    // Gives the buttons their first enabled state. It has to follow their creation, since
    // SetEditState goes through these pointers.
    SetEditState(S("Cancel"));
}

TFrm_KJPZJSWH::~TFrm_KJPZJSWH() = default;

// Loads the data on the first show, so building the window needs no database. m_shown is set
// before the load, so later shows, even after a failed load, do not repeat it.
void TFrm_KJPZJSWH::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        edYYJC00->clear();
        edYYJC00->Values.clear();
        // Entry 0 is a placeholder that ShowCurrentLine overwrites with the branch of the current
        // line. Items and Values are filled in step, because an entry's value is found at the same
        // index.
        edYYJC00->addItem(S(" "));
        edYYJC00->Values << S("0");
        for (const VoucherBranch& b : VoucherBranches(hisDb())) {
            edYYJC00->addItem(b.shortName.trimmed());
            edYYJC00->Values << b.id;
        }
        edYYJC00->setCurrentIndex(0);
        ComboBox1->setCurrentIndex(0);
        ComboBox2->setCurrentIndex(0);
        // Comes last because selecting the first row runs ShowCurrentLine, which writes to entry 0
        // of the branch list and needs it to exist.
        openLines();
    });
}

// Switches the buttons between browsing and editing. A word that m_state does not accept brings a
// message and leaves the buttons as they were.
void TFrm_KJPZJSWH::SetEditState(const QString& word)
{
    if (!m_state.set(word)) {
        ui::message(this, windowTitle(), S("无此状态！"), ui::Icon::Information);
        return;
    }
    // The two groups are always opposite: while a line is being edited, no other can be added,
    // deleted or loaded over it. TBtnExit belongs to neither and stays usable.
    for (QPushButton* b : {TBtnAdd, TBtnDel, TBtnEdit, TBtnRef})
        b->setEnabled(m_state.browsing);
    for (QPushButton* b : {TBtnSave, TBtnCancel})
        b->setEnabled(!m_state.browsing);
}

// Reads the lines again and rebuilds the grid from them in the same order, so that a grid row
// number is also an index into m_lines; currentLine depends on this.
void TFrm_KJPZJSWH::openLines()
{
    db::Connection& db = hisDb();
    m_lines = VoucherLines(db);
    db::ResultSet rows({S("TJXM00"), S("KJKM00"), S("PZZY00"), S("MZZYBZ"), S("YYID00"), S("JDBZ00"), S("XH0000"), S("PZXMID")});
    for (const VoucherLine& l : m_lines)
        rows.append({l.item, l.subject, l.summary, l.side, l.branch, l.entry, l.order, l.id});
    // There are eight fields but seven titles: the id comes last and has none.
    m_model->setRows(std::move(rows), {S("his统计项目"), S("会计科目"), S("摘要"), S("门/住标识"), S("分院id"), S("借/贷方"), S("排序号")});
    // The new rows have not been filtered yet, so a filter the operator set is applied again after
    // a save or delete.
    DbGridEhFilter1->applyFilter();
    // This method runs after each save, delete and refresh. Without the disconnect, every run
    // would add one more connection, and a single change of row would call ShowCurrentLine several
    // times.
    disconnect(DBGridEh1->selectionModel(), nullptr, this, nullptr);
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { ui::guard(this, [this] { ShowCurrentLine(); }); });
    // Making the first row current fires the signal connected above and so fills the panel. With
    // no lines the panel keeps what it held.
    if (!m_lines.empty())
        DBGridEh1->setCurrentIndex(m_model->index(0, 0));
}

// Returns the index into m_lines, or -1 when no row is current or the row lies past the end. With
// three lines, row 2 gives 2 and row 3 gives -1.
int TFrm_KJPZJSWH::currentLine() const
{
    const int row = DBGridEh1->currentIndex().row();
    return row >= 0 && row < int(m_lines.size()) ? row : -1;
}

// Copies the line from m_lines into the panel; only the branch is looked up in the database, once
// per call. Without a current line the panel is left alone.
void TFrm_KJPZJSWH::ShowCurrentLine()
{
    const int row = currentLine();
    if (row < 0)
        return;
    const VoucherLine& l = m_lines[size_t(row)];
    Memo1->setPlainText(l.sql);
    Edt_PZXMID->setText(QString::number(l.id));
    Edt_TJXM00->setText(l.item);
    Edt_KJKM00->setText(l.subject);
    Edt_PZZY00->setText(l.summary);
    Edt_XH0000->setText(QString::number(l.order));
    // The first entry always holds the branch of the line shown last (blank when it has no row).
    const std::optional<VoucherBranch> branch = VoucherBranchOf(hisDb(), l.branch);
    edYYJC00->setItemText(0, branch ? branch->shortName : QString());
    // The value is replaced together with the text, so saving without touching the list sends back
    // the branch id of this line. The entries from index 1 on stay available for choosing another
    // branch.
    edYYJC00->Values[0] = branch ? branch->id : QString();
    edYYJC00->setCurrentIndex(0);
    // Any value other than 0 selects the second entry, so side 1 shows 住院 and entry 1 shows 贷.
    ComboBox1->setCurrentIndex(l.side == 0 ? 0 : 1);
    ComboBox2->setCurrentIndex(l.entry == 0 ? 0 : 1);
}

// Clears the panel for a new line, including the hidden id, so that the id of the line shown
// before is not carried into the save.
void TFrm_KJPZJSWH::TBtnAddClick()
{
    SetEditState(S("Add"));
    for (QLineEdit* e : {Edt_PZXMID, Edt_TJXM00, Edt_KJKM00, Edt_PZZY00, Edt_XH0000})
        e->clear();
    Memo1->clear();
    // Entry 0 still holds the branch of the line shown last, so a new line starts out with that
    // branch.
    edYYJC00->setCurrentIndex(0);
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    Edt_TJXM00->setFocus();
}

// Changes the state alone: the panel already holds the current line and its id.
void TFrm_KJPZJSWH::TBtnEditClick() { SetEditState(S("Edit")); }

// Puts the stored values back from m_lines over whatever was typed, then returns to browsing. The
// lines themselves are not read again.
void TFrm_KJPZJSWH::TBtnCancelClick()
{
    DBGridEh1->setFocus();
    ShowCurrentLine();
    SetEditState(S("Cancel"));
}

void TFrm_KJPZJSWH::TBtnRefClick()
{
    // Has to come before openLines, which would otherwise apply the old filter to the fresh rows.
    DbGridEhFilter1->ClearFilter();
    openLines();
}

void TFrm_KJPZJSWH::TBtnDelClick()
{
    // With an empty list the panel may still show a line that was deleted earlier, so there is
    // nothing to delete by its id.
    if (m_lines.empty())
        return;
    if (ui::message(this, windowTitle(), S("您确定要删除吗？"), ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::No) != ui::Answer::Yes)
        return;
    if (DeleteVoucherLine(hisDb(), Edt_PZXMID->text()))
        ui::message(this, windowTitle(), S("删除成功!"), ui::Icon::Information);
    else
        ui::message(this, windowTitle(), S("删除出错!"), ui::Icon::Warning);
    // Runs after success and after a reported failure alike, so the grid shows what the table now
    // holds.
    SetEditState(S("Cancel"));
    openLines();
}

// Hands the panel to SaveVoucherLine as typed and acts on the outcome. An incomplete or failed
// save returns early, which keeps the edit state; otherwise the list is reloaded and its first row
// becomes current, whichever line was saved.
void TFrm_KJPZJSWH::TBtnSaveClick()
{
    VoucherLineInput in;
    in.id = Edt_PZXMID->text();
    in.item = Edt_TJXM00->text();
    in.subject = Edt_KJKM00->text();
    in.summary = Edt_PZZY00->text();
    in.order = Edt_XH0000->text();
    in.sql = Memo1->toPlainText();
    in.branchText = edYYJC00->currentText();
    in.branchValue = edYYJC00->currentValue();
    in.inpatient = ComboBox1->currentText() == S("住院");
    in.credit = ComboBox2->currentText() == S("贷");
    // saveMode comes from the state word that TBtnAddClick or TBtnEditClick set.
    const VoucherSaveOutcome out = SaveVoucherLine(hisDb(), m_state.saveMode, in);
    if (out.kind == VoucherSaveOutcome::Incomplete) {
        ui::message(this, S("系统提示"), S("内容未填写完全，不能保存！"), ui::Icon::Information);
        return;
    }
    if (out.kind == VoucherSaveOutcome::Failed) {
        // The operator's input stays for a correction.
        common::ShowDbError(S("错误"), S("保存出错."), out.errorText);
        return;
    }
    SetEditState(S("Cancel"));
    openLines();
}

// ---------------------------------------------------------------- voucher export

TFrmMZSF_KJPZ00::TFrmMZSF_KJPZ00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FrmMZSF_KJPZ00"));
    setWindowTitle(S("会计凭证导出"));
    const auto date = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(S(name));
        d->setCalendarPopup(true);
        // The quoted characters are literal, and single M and d drop leading zeros: 5 March 2024
        // shows as 2024年3月5日.
        d->setDisplayFormat(S("yyyy'年'M'月'd'日'"));
        return d;
    };
    edFromDate = date("edFromDate");
    edToDate = date("edToDate");
    EcmbYY = new ui::TExpandComboBox(this);
    EcmbYY->setObjectName(S("EcmbYY"));
    RadioButton1 = new QRadioButton(S("门诊"), this);
    RadioButton1->setObjectName(S("RadioButton1"));
    // Both radio buttons share one parent, which makes them exclusive. The code therefore tests
    // this one alone and takes "not checked" as inpatient.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(S("住院"), this);
    RadioButton2->setObjectName(S("RadioButton2"));
    TBtnQuery = printing::namedButton(this, "TBtnQuery", "统计");
    BitBtn2 = printing::namedButton(this, "BitBtn2", "导出excel");
    BitBtn3 = printing::namedButton(this, "BitBtn3", "退出");
    // Nothing to export until a statistic has run.
    BitBtn2->setEnabled(false);
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setModel(m_model);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("日期"), this));
    top->addWidget(edFromDate);
    top->addWidget(new QLabel(S("至"), this));
    top->addWidget(edToDate);
    top->addWidget(new QLabel(S("分院"), this));
    top->addWidget(EcmbYY);
    top->addWidget(RadioButton1);
    top->addWidget(RadioButton2);
    top->addWidget(TBtnQuery);
    top->addWidget(BitBtn2);
    top->addWidget(BitBtn3);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);

    connect(TBtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { TBtnQueryClick(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
}

TFrmMZSF_KJPZ00::~TFrmMZSF_KJPZ00() = default;

// Fills the branch list and the dates once, on the first show.
void TFrmMZSF_KJPZ00::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        EcmbYY->clear();
        EcmbYY->Values.clear();
        // Index 0 is a prompt and not a branch; TBtnQueryClick refuses to run while it is
        // selected.
        EcmbYY->addItem(S("--请选择--"));
        EcmbYY->Values << S("0");
        for (const VoucherBranch& b : VoucherBranches(hisDb())) {
            EcmbYY->addItem(b.shortName);
            EcmbYY->Values << b.id;
        }
        EcmbYY->setCurrentIndex(0);
        // The date is taken from the database server, not the workstation clock. Both ends get it,
        // so the preset period is a single day.
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
    });
}

// Checks the input, computes the entries and shows them. Equal dates pass and mean one day.
void TFrmMZSF_KJPZ00::TBtnQueryClick()
{
    if (edToDate->date() < edFromDate->date()) {
        ui::message(this, windowTitle(), S("开始日期不能大于结束日期"), ui::Icon::Warning);
        edFromDate->setFocus();
        return;
    }
    // Covers the prompt at index 0 as well as -1, the index of a combo box without a selection.
    if (EcmbYY->currentIndex() <= 0) {
        ui::message(this, windowTitle(), S("请选择统计医院！"), ui::Icon::Warning);
        return;
    }
    // If the computation throws, the assignment does not happen, so m_entries and the grid keep
    // the previous result.
    m_entries = ComputeVoucher(hisDb(), EcmbYY->currentValue(), edFromDate->date(), edToDate->date(), !RadioButton1->isChecked());
    db::ResultSet rows({S("PZZY00"), S("KJKM00"), S("JFJE00"), S("DFJE00"), S("BMBH00")});
    for (const VoucherEntry& e : m_entries)
        rows.append({e.summary, e.subject, e.debit, e.credit, e.department});
    m_model->setRows(std::move(rows), {S("摘要"), S("会计科目"), S("借方金额"), S("贷方金额"), S("部门编号")});
    BitBtn2->setEnabled(true);
}

void TFrmMZSF_KJPZ00::BitBtn2Click()
{
    // The method is public and can be called without the button, so the check for a finished
    // statistic is repeated here.
    if (!BitBtn2->isEnabled())
        return;
    const QString title = VoucherExportTitle(EcmbYY->currentText(), !RadioButton1->isChecked(), edFromDate->date(), edToDate->date());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool written = false;
    QString failure;
    // The exception is kept as text so that the wait cursor is taken off before a message box
    // opens.
    try {
        written = ExportDBGrid(title);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    // The operator learns what happened: a failure or a cancel is never reported as done.
    if (!failure.isEmpty())
        ui::message(this, S("警告"), S("导出数据失败！") + failure, ui::Icon::Warning);
    else if (written)
        ui::message(this, S("提示"), S("导出数据完成"), ui::Icon::Information);
    else
        ui::message(this, S("提示"), S("导出已取消"), ui::Icon::Information);
}

// Returns true once the file is written and false when the operator cancels the dialog; failures
// leave as exceptions, which BitBtn2Click turns into a message.
bool TFrmMZSF_KJPZ00::ExportDBGrid(const QString& title)
{
    QFileDialog dialog(this, S("保存"), workstation::filePath(title + S(".xlsx")));
    dialog.setObjectName(S("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(S("xlsx"));
    dialog.setNameFilters({S("Excel (*.xlsx)")});
    if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString path = dialog.selectedFiles().first();
    // Forces the extension whatever was typed: "a.xls" becomes "a.xls.xlsx", while "a.XLSX" stays.
    if (QFileInfo(path).suffix().compare(S("xlsx"), Qt::CaseInsensitive) != 0)
        path += S(".xlsx");
    // An existing file of that name is replaced without a question.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw std::runtime_error(S("文件%1不能覆盖").arg(path).toStdString());
    report::Sheet sheet;
    // "@" is the spreadsheet format code for text. It goes to VoucherTextColumn from the second
    // row on, so that codes made of digits are treated as text and not as numbers.
    report::CellStyle text;
    text.numberFormat = S("@");
    const std::vector<QStringList> rows = VoucherSheetRows(m_entries);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            sheet.setText(r, c, rows[size_t(r)][c], r > 0 && c == VoucherTextColumn ? text : report::CellStyle{});
    report::writeXlsx(sheet, path);
    return true;
}

} // namespace his::closing
