/*
 * Windows that swap two receipt numbers, void numbers, resend receipts whose transfer or voiding
 * failed, and show how number books were used, with their voided receipts. The handlers build a
 * short-lived engine object, pass it the field values and show its outcome; query, save and print
 * clicks are wrapped in ui::guard. The two query windows keep their last result in m_rows, and
 * grid row n must stay m_rows[n], because resending and the voided list pick their row by that
 * index.
 */
#include "ReceiptCorrectionWindows.h"

#include "ReceiptWidgets.h"
#include "printing/ui/Widgets.h"
#include "invoice/engine/InvoicingSystem.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridReport.h"
#include "receipts/engine/BookUsage.h"
#include "receipts/engine/InvoicingResend.h"
#include "receipts/engine/ReceiptCorrections.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::receipts {

namespace {

// The parent owns the field and deletes it. The object name lets findChild locate it.
QLineEdit* correctionField(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    return e;
}

// The whole text must match, so with the default pattern typing 12a leaves 12, while an empty
// field is still accepted. Only user input is limited: setText from code bypasses the validator.
// The line edit is the validator's parent and deletes it.
void digitsOnly(QLineEdit* e, const char* pattern = "[0-9]*")
{
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(S(pattern)), e));
}

// Enter moves to the next control, as the receipt windows' keys do.
class EnterMovesOn : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key, so Enter in a dialog's field does not go on to press the
    // default button. Only objects that had this filter installed are affected.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The focus chain is a ring, so the walk ends when it comes back to w. If no other
                // control qualifies, the key falls through to its normal handling.
                if (auto* w = qobject_cast<QWidget*>(watched)) {
                    // The next control that takes the Tab key, as Tab would reach it.
                    for (QWidget* next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain())
                        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible() &&
                            next->window() == w->window()) {
                            next->setFocus(Qt::TabFocusReason);
                            return true;
                        }
                }
            }
        }
        return false;
    }
};

} // namespace

// ---- swap ----

TfrmZYSF_PJXHZH_REG000::TfrmZYSF_PJXHZH_REG000(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmZYSF_PJXHZH_REG000"));
    setWindowTitle(S("票据序号互换"));
    Label1 = new QLabel(S("注意:互换的票据序号应属于同一个操作员( ") + session::gOperatorName + S(" )!"), this);
    Label1->setObjectName(S("Label1"));
    edHHPJLX = new QComboBox(this);
    edHHPJLX->setObjectName(S("edHHPJLX"));
    edHHPJLX->addItem(QString());
    // Only names are listed, because Swap takes the type by its displayed name, not by its code.
    for (const auto& [name, code] : correctionTypes(hisDb(), false))
        edHHPJLX->addItem(name);
    edPJXH00_1 = correctionField(this, "edPJXH00_1");
    edXM0000_1 = correctionField(this, "edXM0000_1");
    edPJXH00_2 = correctionField(this, "edPJXH00_2");
    edXM0000_2 = correctionField(this, "edXM0000_2");
    // These only display the names Swap returns. Without focus they are skipped, so Enter in
    // edPJXH00_1 goes straight to edPJXH00_2.
    for (QLineEdit* name : {edXM0000_1, edXM0000_2}) {
        name->setReadOnly(true);
        name->setFocusPolicy(Qt::NoFocus);
    }
    btnOK = widgets::button(this, "btnOK", "确定(&Q)");
    btnCancel = widgets::button(this, "btnCancel", "取消(&C)");
    auto* g = new QGridLayout(this);
    g->addWidget(Label1, 0, 0, 1, 3);
    g->addWidget(new QLabel(S("互换的票据类型:"), this), 1, 0);
    g->addWidget(edHHPJLX, 1, 1);
    g->addWidget(new QLabel(S("互换的票据序号a:"), this), 2, 0);
    g->addWidget(edPJXH00_1, 2, 1);
    g->addWidget(edXM0000_1, 2, 2);
    g->addWidget(new QLabel(S("互换的票据序号b:"), this), 3, 0);
    g->addWidget(edPJXH00_2, 3, 1);
    g->addWidget(edXM0000_2, 3, 2);
    g->addWidget(btnOK, 4, 1);
    g->addWidget(btnCancel, 4, 2);
    auto* enter = new EnterMovesOn(this);
    for (QWidget* w : {static_cast<QWidget*>(edHHPJLX), static_cast<QWidget*>(edPJXH00_1), static_cast<QWidget*>(edPJXH00_2)})
        w->installEventFilter(enter);
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Swap returns one Outcome holding the names it found, whether the swap was done and which field
// to go back to. The dialog closes only on success; otherwise it stays open with the typed numbers
// so they can be corrected.
void TfrmZYSF_PJXHZH_REG000::btnOKClick()
{
    SerialSwap swap(hisDb(), operatorAsk(), session::loggedInOperator());
    const SerialSwap::Outcome out = swap.Swap(edHHPJLX->currentText(), edPJXH00_1->text(), edPJXH00_2->text());
    // Names are shown before the result is checked, so they can appear even when nothing was
    // swapped.
    if (!out.nameA.isEmpty())
        edXM0000_1->setText(out.nameA);
    if (!out.nameB.isEmpty())
        edXM0000_2->setText(out.nameB);
    if (out.swapped) {
        accept();
        return;
    }
    // The engine chooses the field to correct: SerialB, for example, puts the cursor in
    // edPJXH00_2, while None leaves the focus alone.
    switch (out.focus) {
    case SerialSwap::Type: edHHPJLX->setFocus(); break;
    case SerialSwap::SerialA: edPJXH00_1->setFocus(); break;
    case SerialSwap::SerialB: edPJXH00_2->setFocus(); break;
    case SerialSwap::None: break;
    }
}

// ---- void ----

TfrmZYSF_PJZF00_REG000::TfrmZYSF_PJZF00_REG000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_PJZF00_REG000"));
    setWindowTitle(S("当前票据序号作废"));
    // Closing deletes the window, so it must be created with new and no pointer to it may be used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    edHHPJLX = new ui::TExpandComboBox(this);
    edHHPJLX->setObjectName(S("edHHPJLX"));
    edPJXH00_1 = correctionField(this, "edPJXH00_1");
    digitsOnly(edPJXH00_1);
    CBZFDQPJ = new QCheckBox(S("是否作废当前票据序号"), this);
    CBZFDQPJ->setObjectName(S("CBZFDQPJ"));
    // The tick and the read-only state below must start out matching: ticked means the number
    // comes from showCurrent and cannot be typed. Both are set before toggled is connected, so
    // building the window runs no lookup.
    CBZFDQPJ->setChecked(true);
    edPJXH00_1->setReadOnly(true);
    btnOK = widgets::button(this, "btnOK", "确定(&Q)");
    btnCancel = widgets::button(this, "btnCancel", "取消(&C)");
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(S("作废票据类型:"), this), 0, 0);
    g->addWidget(edHHPJLX, 0, 1);
    g->addWidget(new QLabel(S("作废票据序号:"), this), 1, 0);
    g->addWidget(edPJXH00_1, 1, 1);
    g->addWidget(CBZFDQPJ, 2, 1);
    g->addWidget(btnOK, 3, 0);
    g->addWidget(btnCancel, 3, 1);
    // activated fires only when the user picks an entry, so filling the list or calling
    // setCurrentIndex starts no lookup.
    connect(edHHPJLX, &QComboBox::activated, this, [this] { ui::guard(this, [this] { showCurrent(); }); });
    // Ticking puts the current number back over whatever was typed. Unticking keeps the number
    // shown and opens the field for editing.
    connect(CBZFDQPJ, &QCheckBox::toggled, this, [this](bool on) {
        edPJXH00_1->setReadOnly(on);
        if (on)
            ui::guard(this, [this] { showCurrent(); });
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmZYSF_PJZF00_REG000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before the loading starts, so a later show event neither repeats the load nor resets the
    // user's choice.
    m_shown = true;
    ui::guard(this, [this] {
        // Items and Values are paired by position: the code of entry n must be Values[n]. Clearing
        // and filling them together keeps the pairs intact.
        edHHPJLX->clear();
        edHHPJLX->Values.clear();
        for (const auto& [name, code] : correctionTypes(hisDb(), true)) {
            edHHPJLX->addItem(name);
            edHHPJLX->Values << code;
        }
        if (edHHPJLX->count() > 0)
            edHHPJLX->setCurrentIndex(0);
        showCurrent();
    });
}

// Looks up the number by the selected type's code and overwrites the field, so do not call it
// while a typed number must be kept.
void TfrmZYSF_PJZF00_REG000::showCurrent()
{
    NumberVoid voids(hisDb(), operatorAsk(), session::loggedInOperator());
    edPJXH00_1->setText(voids.CurrentSerial(edHHPJLX->currentValue()));
}

// The Outcome decides what happens to the window: nothing voided keeps it open, voided without
// another closes it, and voided with another starts over at the first type.
void TfrmZYSF_PJZF00_REG000::btnOKClick()
{
    NumberVoid voids(hisDb(), operatorAsk(), session::loggedInOperator());
    const NumberVoid::Outcome out =
        voids.Void(edHHPJLX->currentValue(), edHHPJLX->currentText(), edPJXH00_1->text(), CBZFDQPJ->isChecked());
    // Applied before voided is checked, so the engine can correct the field even when nothing was
    // voided.
    if (!out.fieldText.isEmpty())
        edPJXH00_1->setText(out.fieldText);
    if (!out.voided)
        return;
    if (!out.another) {
        close();
        return;
    }
    // Setting the index from code does not emit activated, so the number for the first type has to
    // be fetched explicitly.
    edHHPJLX->setCurrentIndex(0);
    showCurrent();
}

// ---- re-transfer ----

TfrmMZSF_MZPJCXZR::TfrmMZSF_MZPJCXZR(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_MZPJCXZR"));
    setWindowTitle(S("票据重新转入打印或作废"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 520);
    // create comes first because the lines below use the pickers it makes. Together with the dates
    // set on first show, the default period is the whole current day, 00:00:00 to 23:59:59.
    period.create(this, his::widgets::PeriodPickers::Dates::Typed);
    period.fromTime->setTime(QTime(0, 0, 0));
    period.toTime->setTime(QTime(23, 59, 59));
    edCZY000 = widgets::staffLookup(this, "edCZY000", S("VW_ZY_YGBM00"));
    exPjzt00 = new ui::TExpandComboBox(this);
    exPjzt00->setObjectName(S("exPjzt00"));
    exPjzt00->addItems({S("所有"), S("转入失败"), S("作废失败")});
    // Matched to the items by position: the third entry, 作废失败, sends "1" to the query.
    exPjzt00->Values = {S("-1"), S("0"), S("1")};
    btnQuery = widgets::button(this, "btnQuery", "统计(&U)");
    btnResend = widgets::button(this, "btnResend", "重新转入(&R)");
    btnExit = widgets::button(this, "btnExit", "退出(&X)");
    btnResend->setEnabled(false);
    m_model = new widgets::RowsModel(this);
    // Trimming lets a padded "1 " count as "1", the same code the filter uses for 作废失败.
    m_model->foreground = [](const db::Row& r) { return r.str(u"PJZT00").trimmed() == u"1" ? QColor(Qt::red) : QColor(); };
    DBGridEh1 = widgets::gridView(this, "DBGridEh1", m_model);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->addWidget(new QLabel(S("只有原来转入(或作废)失败的才可以重新进行转入(或作废)"), StatusBar1));
    StatusBar1->addWidget(new QLabel(S("红色表示作废失败的票据"), StatusBar1));
    auto* f = new QGridLayout;
    period.addTo(*f, 0, this, "使用时间");
    printing::placeRow(*f, 1, 0, this, {{"操 作 员", edCZY000}, {"票据状态", exPjzt00}});
    f->addWidget(btnQuery, 0, 6);
    f->addWidget(btnResend, 1, 6);
    f->addWidget(btnExit, 1, 7);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addWidget(DBGridEh1);
    layout->addWidget(StatusBar1);
    auto* enter = new EnterMovesOn(this);
    for (QWidget* w : {static_cast<QWidget*>(period.fromDate), static_cast<QWidget*>(period.fromTime), static_cast<QWidget*>(period.toDate),
                       static_cast<QWidget*>(period.toTime), static_cast<QWidget*>(exPjzt00)})
        w->installEventFilter(enter);
    connect(btnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { QueryTransfers(); }); });
    connect(btnResend, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnResendClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmMZSF_MZPJCXZR::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        // The server's date is used, so a wrong workstation clock does not shift the default
        // period.
        const QDate today = hisDb().serverNow().date();
        period.fromDate->setDate(today);
        period.toDate->setDate(today);
        widgets::applyLookupSettings(*edCZY000);
        edCZY000->setText(session::gOperatorName);
        // The state is appended to the existing title, so this must run only once; without the
        // m_shown check every show would add it again.
        if (invoice::InvoicingSystemOn())
            setWindowTitle(windowTitle() +
                           invoice::InvoicingSystem(hisDb(), operatorAsk(), session::loggedInOperator()).ShowInvoicingSystemState(1));
    });
}

// Reads the filter fields afresh each time, so the call after a resend uses whatever they hold at
// that moment. The rows are kept in m_rows because btnResendClick needs the whole database row,
// not just the grid's text.
void TfrmMZSF_MZPJCXZR::QueryTransfers()
{
    InvoicingResend resend(hisDb(), operatorAsk(), session::loggedInOperator());
    m_rows = resend.QueryTransfers(edCZY000->text().trimmed(), QDateTime(period.fromDate->date(), period.fromTime->time()),
                                   QDateTime(period.toDate->date(), period.toTime->time()), exPjzt00->currentValue());
    widgets::showColumns(*m_model, m_rows,
                         {{"PLBH00", "票据类型编号"}, {"JZDH00", "票据流水号"}, {"PJXH00", "票据序号"}, {"ZRRQ00", "转入日期"},
                          {"ZRSJ00", "转入时间"}, {"CZYXM0", "转入操作员"}, {"BZ0000", "备注"}, {"PJZT00", "状态"}});
    // Counting from 0, column 7 is PJZT00, whose value the row colour reflects. Adding or moving
    // columns in the list above means changing this number too.
    DBGridEh1->setColumnHidden(7, true);
    btnResend->setEnabled(!m_rows.empty());
    if (!m_rows.empty())
        DBGridEh1->selectRow(0);
}

void TfrmMZSF_MZPJCXZR::btnResendClick()
{
    // Without a current cell the first row is taken. With an empty result both row and
    // m_rows.size() are 0, so the check below returns before anything is sent.
    const int row = DBGridEh1->currentIndex().isValid() ? DBGridEh1->currentIndex().row() : 0;
    if (row < 0 || row >= m_rows.size())
        return;
    InvoicingResend resend(hisDb(), operatorAsk(), session::loggedInOperator());
    resend.SendAgain(m_rows[row]);
    // Queries again so the list shows the state after the resend. An exception from SendAgain
    // skips this and leaves the old rows in place.
    QueryTransfers();
}

// ---- usage query ----

TFrmMZSF_PJSYQKCX::TFrmMZSF_PJSYQKCX(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FrmMZSF_PJSYQKCX"));
    setWindowTitle(S("门诊票据使用情况查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(960, 540);
    edPJLXMC = new QComboBox(this);
    edPJLXMC->setObjectName(S("edPJLXMC"));
    // Editable, so the type name passed to the query may be text that is not in the list.
    edPJLXMC->setEditable(true);
    edPJQSH0 = correctionField(this, "edPJQSH0");
    edPJZZH0 = correctionField(this, "edPJZZH0");
    digitsOnly(edPJQSH0);
    digitsOnly(edPJZZH0);
    edPJSYR0 = widgets::staffLookup(this, "edPJSYR0", S("VW_SF_YGBM00"));
    btnQuery = widgets::button(this, "btnQuery", "查询(&U)");
    btnPrint = widgets::button(this, "btnPrint", "打印(&P)");
    btnExit = widgets::button(this, "btnExit", "退出(&X)");
    m_model = new widgets::RowsModel(this);
    DBGrid1 = widgets::gridView(this, "DBGrid1", m_model);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    StatusBar1 = new QStatusBar(this);
    auto* f = new QGridLayout;
    f->addWidget(new QLabel(S("发票类型"), this), 0, 0);
    f->addWidget(edPJLXMC, 0, 1);
    f->addWidget(new QLabel(S("票据起始号"), this), 0, 2);
    f->addWidget(edPJQSH0, 0, 3);
    f->addWidget(new QLabel(S("票据终止号"), this), 0, 4);
    f->addWidget(edPJZZH0, 0, 5);
    f->addWidget(new QLabel(S("领 用 人"), this), 1, 0);
    f->addWidget(edPJSYR0, 1, 1);
    f->addWidget(btnQuery, 1, 3);
    f->addWidget(btnPrint, 1, 4);
    f->addWidget(btnExit, 1, 5);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addWidget(DBGrid1);
    layout->addWidget(StatusBar1);
    connect(btnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnQueryClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnPrintClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    pmGrid = new QMenu(this);
    auto* voided = pmGrid->addAction(S("作废详细信息"));
    voided->setObjectName(S("N_ZFXX"));
    connect(voided, &QAction::triggered, this, [this] { ui::guard(this, [this] { showVoided(); }); });
    // A scroll area reports this position relative to its viewport; mapping it from the grid
    // itself would shift the menu by the size of the headers.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmGrid->popup(DBGrid1->viewport()->mapToGlobal(at)); });
}

void TFrmMZSF_PJSYQKCX::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        widgets::applyLookupSettings(*edPJSYR0);
        edPJLXMC->addItem(QString());
        for (const db::Row& r : hisDb().query(S("SELECT PLMC00 FROM VW_BM_PJLXB0 WHERE PLBH00 IN ('0', '1', '2', '7') ORDER BY PLMC00")))
            edPJLXMC->addItem(r.str(u"PLMC00").trimmed());
    });
}

void TFrmMZSF_PJSYQKCX::btnQueryClick()
{
    StatusBar1->clearMessage();
    BookUsage usage(hisDb(), operatorAsk());
    BookUsage::Filter f;
    f.typeName = edPJLXMC->currentText();
    f.first = edPJQSH0->text();
    f.last = edPJZZH0->text();
    // Kept apart from holderId so the engine can tell an empty field from typed text that has no
    // employee number: both give id 0, but only the second sets holderTyped.
    f.holderTyped = !edPJSYR0->text().trimmed().isEmpty();
    // Index 5 exists only when there are at least six result values. With fewer, or with text that
    // is not a number, the id becomes 0.
    f.holderId = edPJSYR0->ResultValues.size() > 5 ? edPJSYR0->ResultValues[5].trimmed().toLongLong() : 0;
    const auto rows = usage.Query(f);
    // No value leaves both the grid and m_rows as they were, so they still match. An empty result
    // is different: it has a value and empties the grid.
    if (!rows)
        return;
    m_rows = *rows;
    widgets::showColumns(*m_model, m_rows,
                         {{"PJLXMC", "票据类型名称"}, {"PJQSH0", "票据起始号"}, {"PJZZH0", "票据终止号"}, {"PJFFRQ", "启用日期"},
                          {"PJTZRQ", "停用日期"}, {"PJJE00", "票据段对应金额"}, {"ZFPJS0", "作废张数"}, {"ZFPJJE", "作废金额"},
                          {"ZFJE00", "自付现金"}, {"ZWXM00", "票据使用人"}});
    // Counting from 0, column 8 is ZFJE00; keep this number in step with the column list above.
    DBGrid1->setColumnHidden(8, true);
    if (!m_rows.empty())
        DBGrid1->selectRow(0);
}

void TFrmMZSF_PJSYQKCX::showVoided()
{
    // No current cell gives -1 and nothing opens, unlike btnResendClick, which falls back to the
    // first row.
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : -1;
    if (row < 0 || row >= m_rows.size())
        return;
    // The dialog lives on the stack, so it must not be given WA_DeleteOnClose. Loading before
    // runModal means an exception while loading keeps it from opening.
    TfrmPJSYQKZFMX voided(m_rows[row].str(u"PJLXMC"), m_rows[row].str(u"PJQSH0"), m_rows[row].str(u"PJZZH0"), this);
    voided.LoadVoidedReceipts();
    ui::runModal(voided);
}

// The report prints what the grid holds. The subtitle is built from the two number fields: 100 and
// 199 give 发票起始序号:100 至 199.
void TFrmMZSF_PJSYQKCX::btnPrintClick()
{
    printing::TPrintParam p = printing::OperatorListParam(windowTitle());
    p.Title = session::gHospitalShortName + S("门诊票据使用情况查询");
    p.SubTitle = S("发票起始序号:") + edPJQSH0->text() + S(" 至 ") + edPJZZH0->text();
    p.TotalCaption.clear();
    p.TotalText.clear();
    p.Grid = printing::sourceOf(*DBGrid1);
    printing::PrintGridReport(p, this);
}

// Only stores the type and the number range. Call LoadVoidedReceipts before showing the dialog, or
// the grid and the total stay empty.
TfrmPJSYQKZFMX::TfrmPJSYQKZFMX(const QString& typeName, const QString& first, const QString& last, QWidget* parent)
    : QDialog(parent), m_type(typeName), m_first(first), m_last(last)
{
    setObjectName(S("frmPJSYQKZFMX"));
    setWindowTitle(S("票据作废信息明细"));
    resize(640, 420);
    m_model = new widgets::RowsModel(this);
    DBGridEh1 = widgets::gridView(this, "DBGridEh1", m_model);
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(S("lblTotal"));
    btnPrint = widgets::button(this, "btnPrint", "打印(&P)");
    btnExit = widgets::button(this, "btnExit", "退出(&Q)");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblTotal);
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    layout->addLayout(buttons);
    connect(btnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnPrintClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the grid and adds up the ZFJE00 amounts for the label: rows of 12.50 and 7.25 show 19.75.
// The rows are not kept in a member, because nothing later picks one by index.
void TfrmPJSYQKZFMX::LoadVoidedReceipts()
{
    const db::ResultSet rows = BookUsage(hisDb(), operatorAsk()).VoidedReceipts(m_type, m_first, m_last);
    widgets::showColumns(*m_model, rows,
                         {{"PLMC00", "票类名称"}, {"PJXH00", "票据序号"}, {"ZFJE00", "作废金额"}, {"ZWXM00", "收费员"}, {"ZFMC00", "状态"}});
    Money sum;
    for (const db::Row& r : rows)
        sum += r.money(u"ZFJE00");
    lblTotal->setText(sum.toString(2));
}

// Takes its rows from the grid, so LoadVoidedReceipts must have run. The sum in lblTotal is not
// passed on, and the report's total fields are emptied.
void TfrmPJSYQKZFMX::btnPrintClick()
{
    printing::TPrintParam p = printing::OperatorListParam(windowTitle());
    p.Title = session::gHospitalShortName + S("门诊票据作废明细");
    p.SubTitle.clear();
    p.TotalCaption.clear();
    p.TotalText.clear();
    p.Grid = printing::sourceOf(*DBGridEh1, printing::GridKind::Extended);
    printing::PrintGridReport(p, this);
}

} // namespace his::receipts
