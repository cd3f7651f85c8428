/*
 * Lists check-up invoices found by card number or by contracted unit, then prints or reprints the
 * selected one. Mode, set through SetMode, decides the window title, the query, two of the grid's
 * hidden columns and which engine call handles the row. Control runs from a find button, card read
 * or key press to Search, which fills the model, then to btnSelectClick, which has the engine do
 * the booking and passes the outcome to printInvoice. The invoice routines also read shared
 * globals, so those are set just around the print. SetMode should run before the first search,
 * since Search reads Mode.
 */
#include "TfrmMZSF_TJBRPJDY.h"
#include "printing/ui/Widgets.h"

#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "common/engine/MoneyConversions.h"
#include "invoice/engine/InvoiceValues.h"
#include "invoice/engine/InvoicingSystem.h"
#include "invoice/ui/InvoicePrinting.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Operator.h"
#include "settle/ui/TfrmMZSF_CASHZF.h"
#include "widgets/ui/TInputEditBDE.h"
#include "UnitLookup.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace his::accounts {

TfrmMZSF_TJBRPJDY::TfrmMZSF_TJBRPJDY(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_TJBRPJDY"));
    // Closing the window also deletes it, so it has to be created with new, and a pointer kept
    // elsewhere dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(S("PageControl"));
    // Created without a parent because addTab below hands the page to the tab widget, which then
    // owns it and the fields on it.
    TabSheetCard = new QWidget;
    edICKH00 = new QLineEdit(TabSheetCard);
    edICKH00->setObjectName(S("edICKH00"));
    // The field starts read-only and masked. Read-only blocks typing into the line edit but not
    // setText, which is how BitBtn1 fills it.
    edICKH00->setReadOnly(true);
    edICKH00->setEchoMode(QLineEdit::Password);
    BitBtn1 = printing::namedButton(TabSheetCard, "BitBtn1", "读卡(&R)");
    btnFindByICKH = printing::namedButton(TabSheetCard, "btnFindByICKH", "查找(&U)");
    auto* l1 = new QHBoxLayout(TabSheetCard);
    l1->addWidget(new QLabel(S("就诊卡号"), TabSheetCard));
    l1->addWidget(edICKH00);
    l1->addWidget(BitBtn1);
    l1->addWidget(btnFindByICKH);
    TabSheetUnit = new QWidget;
    edTYDWMC = unitLookup(TabSheetUnit, "edTYDWMC");
    btnFidnByThree = printing::namedButton(TabSheetUnit, "btnFidnByThree", "查找(&U)");
    auto* l2 = new QHBoxLayout(TabSheetUnit);
    l2->addWidget(new QLabel(S("特约单位"), TabSheetUnit));
    l2->addWidget(edTYDWMC);
    l2->addWidget(btnFidnByThree);
    PageControl->addTab(TabSheetCard, S(" 按就诊卡(&I) "));
    PageControl->addTab(TabSheetUnit, S("按特约单位(&T) "));
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(S("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new printing::ResultSetModel(this);
    DBGrid1->setModel(m_model);
    btnSelect = printing::namedButton(this, "btnSelect", "打印(&P)");
    BitBtn4 = printing::namedButton(this, "BitBtn4", "退出(&X)");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(S("查询列表(End):"), this));
    bottom->addStretch();
    bottom->addWidget(btnSelect);
    bottom->addWidget(BitBtn4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addWidget(DBGrid1);
    layout->addLayout(bottom);

    // Wraps a handler so that it runs inside ui::guard. The handler is copied into the returned
    // lambda because the connections outlive this constructor, and the lambda takes no arguments,
    // so what clicked or doubleClicked sends is dropped.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(btnFindByICKH, &QPushButton::clicked, this, guarded([this] { Search(); }));
    connect(btnFidnByThree, &QPushButton::clicked, this, guarded([this] { Search(); }));
    connect(btnSelect, &QPushButton::clicked, this, guarded([this] { btnSelectClick(); }));
    // A double click does not pass through btnSelect, so its enabled state is tested here to keep
    // both paths under the same condition.
    connect(DBGrid1, &QTableView::doubleClicked, this, guarded([this] {
                if (btnSelect->isEnabled())
                    btnSelectClick();
            }));
    connect(BitBtn4, &QPushButton::clicked, this, &QWidget::close);
    // Setting the text fires textChanged, which updates btnFindByICKH before the search starts. A
    // read that gives no card number clears the field and leaves the list as it was.
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] {
                edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
                if (!edICKH00->text().isEmpty())
                    Search();
            }));
    connect(edICKH00, &QLineEdit::textChanged, this, [this] { btnFindByICKH->setEnabled(!edICKH00->text().isEmpty()); });
    // The unit name is trimmed before the test, so a field holding just spaces keeps its button
    // disabled; the card number above is tested as it stands.
    connect(edTYDWMC, &QLineEdit::textChanged, this, [this] { btnFidnByThree->setEnabled(!edTYDWMC->text().trimmed().isEmpty()); });
    edICKH00->installEventFilter(this);
    edTYDWMC->installEventFilter(this);
    // textChanged does not fire for fields that start empty, so the starting states are set by
    // hand.
    btnFindByICKH->setEnabled(false);
    btnFidnByThree->setEnabled(false);
    btnSelect->setEnabled(false);
}

// Accepts the one setup call this window knows, SetMode, and returns false for other names so the
// caller can tell that nothing was applied.
bool TfrmMZSF_TJBRPJDY::applySetup(const widgets::SetupCall& call)
{
    if (call.name != u"SetMode")
        return false;
    SetMode(call.argument);
    return true;
}

// Any text other than 打印, an empty one included, selects Reprint. The title is set nowhere else,
// so a window that never gets this call keeps Mode at Print but has no title.
void TfrmMZSF_TJBRPJDY::SetMode(const QString& mode)
{
    Mode = mode == u"打印" ? CheckupMode::Print : CheckupMode::Reprint;
    setWindowTitle(Mode == CheckupMode::Print ? S("体检单位票据打印") : S("体检单位票据补打"));
}

void TfrmMZSF_TJBRPJDY::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before the work, so hiding and showing the window again does not repeat the setup or
    // move the user back to the card page.
    m_shown = true;
    ui::guard(this, [this] {
        cards::SetupCardNoEdit(BitBtn1, edICKH00);
        applyOperatorLookupSettings(*edTYDWMC);
        PageControl->setCurrentWidget(TabSheetCard);
        edICKH00->setFocus();
    });
}

// Searches by the current tab page alone: the other page's criterion goes to the query as an empty
// string, even if its field still holds text.
void TfrmMZSF_TJBRPJDY::Search(bool quiet)
{
    const bool card = PageControl->currentWidget() == TabSheetCard;
    const db::ResultSet rows = CheckupInvoiceRows(hisDb(), Mode, card ? edICKH00->text() : QString(), card ? QString() : edTYDWMC->text());
    // These titles go by position, so they must stay in the order of the query's first ten
    // columns.
    m_model->setRows(rows, {S("发票金额"), S("病历号"), S("挂号号"), S("票据序号"), S("姓名"), S("操作员"), S("结账日期"),
                            S("结账时间"), S("打印日期"), S("打印时间")});
    // Columns past the ten titled ones stay in the row but out of sight. With 12 columns, 10 and
    // 11 are hidden; btnSelectClick can still read a hidden value by name.
    for (int c = 10; c < rows.columns().size(); ++c)
        DBGrid1->setColumnHidden(c, true);
    // Print hides columns 8 and 9, the print date and time; Reprint hides 6 and 7, the settlement
    // date and time.
    DBGrid1->setColumnHidden(Mode == CheckupMode::Print ? 8 : 6, true);
    DBGrid1->setColumnHidden(Mode == CheckupMode::Print ? 9 : 7, true);
    // Done before the empty check, so a search that finds nothing also disables printing.
    btnSelect->setEnabled(!rows.empty());
    if (rows.empty()) {
        if (!quiet)
            ui::message(this, S("提示"), S("没有找到符合条件的记录！"), ui::Icon::Information);
        return;
    }
    DBGrid1->selectRow(0);
    DBGrid1->setFocus();
}

namespace {

// The check-up marks the invoice routines read while this window prints, put back however the
// print ends, so a later settlement never prints as a check-up invoice.
class CheckupPrintMarks {
public:
    CheckupPrintMarks()
    {
        invoice::gCheckupInvoiceMode = S("Y");
        invoice::gInvoiceFormMode = S("1");
    }
    // Writes fixed values instead of restoring what was there before, so these objects must not be
    // nested: the inner one would clear the marks while the outer still needs them.
    ~CheckupPrintMarks()
    {
        invoice::gCheckupInvoiceMode = S("N");
        invoice::gInvoiceFormMode = S("0");
    }
    // A copy would reset the marks when it was destroyed, possibly before the print had finished.
    CheckupPrintMarks(const CheckupPrintMarks&) = delete;
    CheckupPrintMarks& operator=(const CheckupPrintMarks&) = delete;
};

} // namespace

// Takes the first route that applies: the regional invoice, then the invoicing system, then the
// ordinary outpatient invoice. The marks are set before any of them runs and are put back on each
// return or exception.
void TfrmMZSF_TJBRPJDY::printInvoice(const CheckupOutcome& out, qint64 patientId)
{
    const CheckupPrintMarks marks;
    invoice::gCurrentInvoiceNo = out.invoiceId;
    if (session::chargeParameters.invoicePaper.invoiceTypeFlag == u"2" && session::chargeParameters.invoicePaper.useNewRegionalInvoice == u"Y") {
        invoice::PrintGuangzhouInvoice(QString::number(out.settlementNo), QString::number(out.invoiceId),
                                       Mode == CheckupMode::Print ? QString::number(patientId) : S("0"), QString(), S("N"), S("N"));
        return;
    }
    if (invoice::InvoicingSystemOn()) {
        ui::DialogAsk ask(this);
        invoice::InvoicingSystem kp(hisDb(), ask, session::loggedInOperator());
        // The current number is fetched first because the transfer below takes it as an argument.
        const QString current = kp.GetInvoicingCurrentNo(session::chargeParameters.numberBooks.kpInvoiceTypeCode.trimmed());
        kp.TransferInvoiceToInvoicingSystem(session::chargeParameters.numberBooks.kpInvoiceTypeCode, current, int(session::chargeParameters.numberBooks.kpTransferPrintMode), out.settlementNo);
        return;
    }
    invoice::PrintOutpatientInvoice(out.serial, QString(), out.settlementNo);
}

void TfrmMZSF_TJBRPJDY::btnSelectClick()
{
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid())
        return;
    // Copied out of the model, since the patient id is still needed after the engine call and the
    // payment dialog have run.
    const db::Row row = m_model->rows()[current.row()];
    ui::DialogAsk ask(this);
    CheckupOutcome out;
    try {
        if (Mode == CheckupMode::Print) {
            out = PrintCheckupInvoice(
                hisDb(), ask, row,
                [this](db::SaveScope& save, qint64 documentNo, Money amount) -> std::optional<QString> {
                    // The engine calls back here for the payment. The dialog works on the engine's
                    // own save scope, and an empty optional tells the engine that the payment was
                    // not confirmed.
                    settle::TfrmMZSF_CASHZF dialog(save, settle::PaymentTerms{0, Money(), 1}, this);
                    dialog.SetPatient(0);
                    dialog.SetAmounts(amount, common::RoundMoneyIfSet(amount), Money());
                    // Presets one cash row for the full rounded amount, so the operator can
                    // confirm without typing.
                    dialog.AddPaymentRow(S("现金"), S("人民币"), common::RoundMoneyIfSet(amount));
                    dialog.SetPaymentDocNo(documentNo);
                    dialog.ShowCancel();
                    // The dialog must have its final size before it is centred. With this window
                    // at x 100 and 800 wide, a 600 wide dialog goes to 100 + (800 - 600) / 2 =
                    // 200.
                    dialog.adjustSize();
                    dialog.move(x() + (width() - dialog.width()) / 2, 220);
                    if (ui::runModal(dialog) != settle::mrOk)
                        return std::nullopt;
                    // Read after the dialog has closed, so the mode is the one the sheet holds at
                    // confirmation, not necessarily the preset one.
                    return dialog.sheet().cell(1, settle::ColMode);
                },
                session::gOperatorId, session::gOperatorName, session::gSiteHospitalId);
        } else {
            out = ReprintCheckupInvoice(hisDb(), ask, row, session::gOperatorId, session::gOperatorName);
        }
    } catch (const std::exception& e) {
        ui::message(this, S("提示框"),
                    (Mode == CheckupMode::Print ? S("打印体检单位发票失败!") : S("补打体检单位发票失败!")) + S("\n") + QString::fromUtf8(e.what()),
                    ui::Icon::Information);
        return;
    }
    // The outcome is checked in order: a plain message, then a form message with detail, then
    // done. Each of these exits skips both the printing and the refresh.
    if (!out.message.isEmpty()) {
        ui::message(this, out.caption, out.message, ui::Icon::Warning);
        return;
    }
    if (!out.formMessage.isEmpty()) {
        ui::ShowMessageForm(S("操作失败"), out.formMessage, out.formDetail);
        return;
    }
    if (!out.done)
        return;
    // Printed after the commit: a printer that fails leaves the payment booked.
    printInvoice(out, row.integer(u"BRID00"));
    // Repeats the search with the same page and criterion to bring the list up to date; quiet,
    // because an empty list is no surprise after a print.
    Search(true);
}

// Handles keys for the two search fields before the fields see them. Returning true swallows the
// key; false lets the field process it.
bool TfrmMZSF_TJBRPJDY::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    bool handled = false;
    ui::guard(this, [&] {
        if (watched == edICKH00) {
            // CardEditKey sees each key pressed in the card field, not just Enter, and a true
            // result means the key is used up and a search may follow.
            if (cards::CardEditKey(edICKH00, key)) {
                handled = true;
                if (btnFindByICKH->isEnabled())
                    Search();
            }
        } else if (watched == edTYDWMC && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Enter is swallowed even when the button is disabled, so it does nothing on an empty
            // unit field.
            handled = true;
            if (btnFidnByThree->isEnabled())
                Search();
        }
    });
    return handled;
}

} // namespace his::accounts
