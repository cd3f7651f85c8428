/*
 * Builds the window that lists issued outpatient invoices and reprints them, and the dialog that
 * merges several invoices of one patient. SearchInvoices fills m_rows and the grid model from the
 * same result, so a grid row number is also an index into m_rows, and the button handlers depend
 * on that through currentRow. A reprint registers the invoice through the receipts engine, prints
 * the paper, then reloads the receipt number and the list. The list kind given to the constructor
 * selects the columns, start-up steps and messages, which lets sibling windows share this code.
 */
#include "FPPrintWindow.h"

#include "ReceiptWidgets.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "interfaces/engine/Evaluation.h"
#include "invoice/engine/InvoiceContent.h"
#include "invoice/engine/InvoiceValues.h"
#include "invoice/ui/InvoicePrinting.h"
#include "platform/core/Host.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "receipts/engine/FPPrintReprint.h"
#include "receipts/engine/InvoiceListPrints.h"
#include "receipts/ui/InvoiceListWindows.h"
#include "receipts/ui/SplitInvoiceWindow.h"
#include "invoice/engine/InvoicingSystem.h"
#include "invoice/engine/SelfServiceOperators.h"
#include "session/ChargeParameters.h"
#include "slips/ui/DayListPrinting.h"
#include "slips/ui/PatientSlipPrinting.h"
#include "session/LoginValues.h"
#include "session/Operator.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace his::receipts {

namespace {

// The object name lets findChild and style sheets reach the field, and the parent owns the widget.
// The two helpers below work the same way.
QLineEdit* fpprintEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    return e;
}

QDateEdit* fpprintDay(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(S(name));
    d->setDisplayFormat(S("yyyy-MM-dd"));
    return d;
}

QCheckBox* fpprintCheck(QWidget* parent, const char* name, const char* caption)
{
    auto* c = new QCheckBox(S(caption), parent);
    c->setObjectName(S(name));
    return c;
}

// The active window: the active child of its main window, or the active top-level one.
bool fpprintIsActive(QWidget& w)
{
    // Inside an MDI area the nearest enclosing subwindow decides alone, and one that belongs to no
    // area counts as inactive. The window's own active state matters when no ancestor is a
    // subwindow.
    for (QWidget* p = w.parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
            return sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
    return w.isActiveWindow();
}

} // namespace

// Creates the widgets first, then the layout, then the connections, because the later steps use
// pointers set by the earlier ones. Data that needs the database waits for FormShow, so building
// the window runs no query here.
TfrmMZSF_FPPrint::TfrmMZSF_FPPrint(InvoiceList list, QWidget* parent) : QWidget(parent), m_list(list)
{
    setObjectName(S("frmMZSF_FPPrint"));
    setWindowTitle(S("门诊病人发票补打"));
    // Closing deletes the window, so it has to be created on the heap, and a pointer kept
    // elsewhere dangles unless it is a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 600);
    edJZDH00 = fpprintEdit(this, "edJZDH00");
    // Accepts an empty field or up to 18 digits, which fit a signed 64-bit integer, whose maximum
    // has 19 digits. Validators limit typing; setText is not held to them.
    edJZDH00->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9]{0,18}")), edJZDH00));
    edCZRQ00 = fpprintDay(this, "edCZRQ00");
    edCZRQ00_End = fpprintDay(this, "edCZRQ00_End");
    edGHH000 = fpprintEdit(this, "edGHH000");
    edCZY000 = widgets::staffLookup(this, "edCZY000", S("VW_SF_SFY000"));
    edICKH00 = fpprintEdit(this, "edICKH00");
    BitBtn1 = widgets::button(this, "BitBtn1", "读卡(&R)");
    edBRBLH0 = fpprintEdit(this, "edBRBLH0");
    edbrxm = fpprintEdit(this, "edbrxm");
    BtnQuery = widgets::button(this, "BtnQuery", "查询(&U)");
    BitBtn3 = widgets::button(this, "BitBtn3", "退出(&X)");
    Label9 = new QLabel(S("票据序号"), this);
    Label9->setObjectName(S("Label9"));
    edFPXH00 = fpprintEdit(this, "edFPXH00");
    // Twenty digits can exceed a signed 64-bit integer, so this number is handled as text
    // throughout the window.
    edFPXH00->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9]{0,20}")), edFPXH00));
    CheckBox1 = fpprintCheck(this, "CheckBox1", "详细信息");
    CheckBox1->setChecked(true);
    CB_WDYFP = fpprintCheck(this, "CB_WDYFP", "未打印");
    // The box's own caption names the platform's vendor; a neutral one instead.
    CBCXQQ = fpprintCheck(this, "CBCXQQ", "不发送电子票据");
    BtnPrint = widgets::button(this, "BtnPrint", "补打票据");
    btnHBDY00 = widgets::button(this, "btnHBDY00", "合并打印");
    btnQDInfo = widgets::button(this, "btnQDInfo", "日清单(&Q)");
    btnPrintCFQD = widgets::button(this, "btnPrintCFQD", "处方清单");
    // No rows are listed yet, so the row actions start disabled; listChanged enables them once a
    // search finds something.
    for (QPushButton* b : {BtnPrint, btnHBDY00, btnQDInfo, btnPrintCFQD})
        b->setEnabled(false);
    m_model = new widgets::RowsModel(this);
    m_detail = new widgets::RowsModel(this);
    DBGrid1 = widgets::gridView(this, "DBGrid1", m_model);
    PLShowDetail = new QWidget(this);
    PLShowDetail->setObjectName(S("PLShowDetail"));
    DBGrid2 = widgets::gridView(PLShowDetail, "DBGrid2", m_detail);
    (new QVBoxLayout(PLShowDetail))->addWidget(DBGrid2);
    PLShowDetail->hide();

    auto* box = new QGroupBox(S("查询病人信息(&S)"), this);
    auto* f = new QGridLayout(box);
    lbJZDH00 = new QLabel(S("票据号"), this);
    f->addWidget(lbJZDH00, 0, 0);
    f->addWidget(edJZDH00, 0, 1);
    f->addWidget(new QLabel(S("操作日期"), this), 0, 2);
    f->addWidget(edCZRQ00, 0, 3);
    f->addWidget(new QLabel(S("至"), this), 0, 4);
    f->addWidget(edCZRQ00_End, 0, 5);
    f->addWidget(new QLabel(S("挂号号"), this), 0, 6);
    f->addWidget(edGHH000, 0, 7);
    f->addWidget(new QLabel(S("操作员"), this), 1, 0);
    f->addWidget(edCZY000, 1, 1);
    f->addWidget(new QLabel(S("就诊卡号"), this), 1, 2);
    f->addWidget(edICKH00, 1, 3);
    f->addWidget(BitBtn1, 1, 4);
    f->addWidget(new QLabel(S("病历号"), this), 1, 5);
    f->addWidget(edBRBLH0, 1, 6);
    lbbrxm = new QLabel(S("病人姓名"), this);
    f->addWidget(lbbrxm, 1, 7);
    f->addWidget(edbrxm, 1, 8);
    f->addWidget(BtnQuery, 0, 9);
    f->addWidget(BitBtn3, 1, 9);
    auto* bar = new QHBoxLayout;
    bar->addWidget(Label9);
    bar->addWidget(edFPXH00);
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, CB_WDYFP, CBCXQQ, BtnPrint, btnHBDY00, btnQDInfo, btnPrintCFQD})
        bar->addWidget(w);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(DBGrid1);
    split->addWidget(PLShowDetail);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(bar);
    layout->addWidget(split);
    m_bar = bar;
    m_split = split;

    // Wraps a handler so that it runs inside ui::guard. The handler is copied into the returned
    // lambda, so it outlives this constructor, and the lambda takes no parameters, so Qt drops
    // signal arguments such as the checked state or the model indexes.
    const auto slot = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, slot([this] { BtnQueryClick(); }));
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
    connect(BitBtn1, &QPushButton::clicked, this, slot([this] { BitBtn1Click(); }));
    connect(BtnPrint, &QPushButton::clicked, this, slot([this] { BtnPrintClick(); }));
    connect(btnHBDY00, &QPushButton::clicked, this, slot([this] { btnHBDY00Click(); }));
    connect(btnQDInfo, &QPushButton::clicked, this, slot([this] { btnQDInfoClick(); }));
    connect(btnPrintCFQD, &QPushButton::clicked, this, slot([this] { btnPrintCFQDClick(); }));
    connect(CheckBox1, &QCheckBox::toggled, PLShowDetail, &QWidget::setVisible);
    // Uses clicked rather than toggled: clicked comes from the user, while setChecked does not
    // emit it. SetSelfServiceReprintMode can therefore tick the box and run its own search without
    // triggering a second one.
    connect(CB_WDYFP, &QCheckBox::clicked, this, slot([this] { SearchInvoices(); }));
    // The connection belongs to the grid's present selection model. Calling setModel on the grid
    // later would install a new selection model and the detail list would stop following the
    // cursor.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, slot([this] { listChanged(); }));
    for (QLineEdit* e : {edJZDH00, edGHH000, edbrxm, edICKH00})
        e->installEventFilter(this);

    // The layouts print the listed invoice as voided while this window is the active one.
    if (m_list != InvoiceList::Reprint)
        return;
    // The callback is handed to the invoice module and may be called after this window is gone.
    // The QPointer turns null on deletion, so the callback then answers nullopt instead of using a
    // dead object. It also answers nullopt when the window is not active or no row is current.
    QPointer<TfrmMZSF_FPPrint> self(this);
    invoice::SetReprintedSerialSource([self]() -> std::optional<QString> {
        if (!self || !fpprintIsActive(*self))
            return std::nullopt;
        const db::Row* row = self->currentRow();
        if (!row)
            return std::nullopt;
        return row->str(u"FPBH00").trimmed();
    });
}

// Repeats the constructor's condition, so closing a sibling window does not remove a source that a
// reprint window installed.
TfrmMZSF_FPPrint::~TfrmMZSF_FPPrint()
{
    if (m_list == InvoiceList::Reprint)
        invoice::SetReprintedSerialSource({});
}

void TfrmMZSF_FPPrint::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before FormShow runs, so a show event that arrives while it is still working cannot
    // start it a second time.
    m_shown = true;
    ui::guard(this, [this] { FormShow(); });
}

// Runs once, on the first show, and stops earlier for some list kinds. Cancelled ends after the
// filters, the other kinds go on to the receipt number and window title, and the reprint window
// alone continues to the e-bill box and the merge button.
void TfrmMZSF_FPPrint::FormShow()
{
    cards::SetupCardNoEdit(BitBtn1, edICKH00);
    cards::FocusCardNoEdit(edICKH00);
    // The date comes from the database server, so a wrong workstation clock does not shift the
    // default range.
    const QDate today = hisDb().serverNow().date();
    edCZRQ00->setDate(today);
    edCZRQ00_End->setDate(today);
    widgets::applyLookupSettings(*edCZY000);
    // The self-service and cancelled lists start with every operator's rows.
    if (m_list == InvoiceList::Reprint || m_list == InvoiceList::Certificate)
        edCZY000->setText(session::gOperatorName.trimmed());
    // The cancelled list never loads a receipt number; BtnQueryClick leaves it out in the same
    // way.
    if (m_list == InvoiceList::Cancelled)
        return;
    LoadCurrentReceiptNo();
    if (invoice::InvoicingSystemOn()) {
        ui::DialogAsk ask(this);
        setWindowTitle(windowTitle() + invoice::InvoicingSystem(hisDb(), ask, session::loggedInOperator()).ShowInvoicingSystemState(1));
    }
    if (m_list != InvoiceList::Reprint)
        return;
    // The invoicing system decides the box's visibility first. The setting tested next can still
    // override it, showing the box with another caption and ticked in advance.
    CBCXQQ->setVisible(invoice::InvoicingSystemOn());
    // Any value except exactly N turns this on, an empty setting included.
    if (session::chargeParameters.numberBooks.useNewBillInterface != u"N") {
        CBCXQQ->setVisible(true);
        CBCXQQ->setText(S("是否作废财政发票"));
        CBCXQQ->setChecked(true);
    }
    btnHBDY00->setVisible(session::chargeParameters.invoicePaper.splitInvoices == u"Y");
}

// The pointer refers into m_rows and becomes invalid when a search replaces them. A caller that
// opens dialogs or searches again before its last use of the row must copy it first.
const db::Row* TfrmMZSF_FPPrint::currentRow() const
{
    const QModelIndex i = DBGrid1->currentIndex();
    // The range check matters because SearchInvoices replaces m_rows before it refreshes the
    // model, so for a moment the grid can still point at a row the new result does not have.
    if (!i.isValid() || i.row() >= int(m_rows.size()))
        return nullptr;
    return &m_rows[i.row()];
}

// Overwrites whatever was typed in the number field. It has to run again after a registration so
// that the next reprint starts from the current number; m_bookSent is kept along with it for
// reprintSettings.
void TfrmMZSF_FPPrint::LoadCurrentReceiptNo()
{
    const CurrentReceiptNo no = receipts::LoadCurrentReceiptNo(hisDb(), session::gOperatorId, session::chargeParameters.numberBooks.autoReceiptNo == u"1");
    edFPXH00->setText(no.number);
    edFPXH00->setReadOnly(no.readOnly);
    m_bookSent = no.bookSent;
}

// Copies the input fields into one search request and shows the result. The fields are passed
// untrimmed, and the self-service kind is passed for each list kind, staying 0 until
// SetSelfServiceReprintMode sets it.
void TfrmMZSF_FPPrint::SearchInvoices()
{
    InvoiceSearch s;
    s.list = m_list;
    s.cardNo = edICKH00->text();
    s.unprintedOnly = CB_WDYFP->isChecked();
    s.selfServiceKind = SelfServiceReprintKind;
    s.invoiceId = edJZDH00->text();
    s.recordNo = edBRBLH0->text();
    s.registrationNo = edGHH000->text();
    s.operatorName = edCZY000->text();
    s.patientName = edbrxm->text();
    s.from = edCZRQ00->date();
    s.to = edCZRQ00_End->date();
    m_rows = receipts::SearchInvoices(hisDb(), s);
    // The column sets affect the display alone. The handlers read their values from m_rows, so
    // they can use fields such as BRID00 that none of these lists shows.
    if (m_list == InvoiceList::Cancelled)
        widgets::showColumns(*m_model, m_rows,
                             {{"PJH000", "票据流水号"}, {"FPBH00", "票据序号"}, {"BRBLH0", "病历号"}, {"GHH000", "挂号号"},
                              {"BRXM00", "姓名"}, {"BRXB00", "性别"}, {"PJXJJE", "现金金额"}, {"PJZZJE", "其它金额"},
                              {"FPDYRQ", "操作日期"}, {"FPDYSJ", "操作时间"}, {"CZYXM0", "操作员"}, {"JZDH00", "票据号"}});
    else if (m_list == InvoiceList::Certificate)
        widgets::showColumns(*m_model, m_rows,
                             {{"PJH000", "票据流水号"}, {"FPBH00", "票据序号"}, {"BRBLH0", "病历号"}, {"GHH000", "挂号号"},
                              {"BRXM00", "姓名"}, {"BRXB00", "性别"}, {"BRZJE0", "发票金额"}, {"FPDYRQ", "操作日期"},
                              {"CZYXM0", "操作员"}, {"DYBZ00", "打印标志"}, {"JZDH00", "票据号"}});
    else
        widgets::showColumns(*m_model, m_rows,
                             {{"PJH000", "票据流水号"}, {"FPBH00", "票据序号"}, {"BRBLH0", "病历号"}, {"GHH000", "挂号号"},
                              {"BRXM00", "姓名"}, {"BRXB00", "性别"}, {"BRZJE0", "发票金额"}, {"FPDYRQ", "操作日期"},
                              {"CZYXM0", "操作员"}, {"DYBZ00", "打印标志"}, {"PJZT00", "票据状态"}, {"JFLBID", "结算方式"},
                              {"JZDH00", "票据号"}});
    // The first row becomes current, so the buttons have an invoice to work on without a click.
    if (!m_rows.empty())
        DBGrid1->setCurrentIndex(m_model->index(0, 0));
    // Called directly because an empty result selects no row and may give no currentRowChanged
    // signal. Without it the old detail items and enabled buttons could remain.
    listChanged();
    // Just these two kinds report an empty result with a message; for the others the focus moving
    // to the registration number is the only sign.
    if (m_rows.empty() && (m_list == InvoiceList::SelfService || m_list == InvoiceList::Cancelled))
        ui::message(this, S("提示"), S("系统查找不到满足条件的发票记录！"), Icon::Information);
    if (m_rows.empty())
        edGHH000->setFocus();
    else
        DBGrid1->setFocus();
}

// Runs after a search and on each change of the current row. It is virtual, so a sibling window
// can react to the same events.
void TfrmMZSF_FPPrint::listChanged()
{
    // The buttons depend on the list having rows, not on one being current, so the handlers that
    // use a row still check currentRow themselves.
    const bool any = !m_rows.empty();
    for (QPushButton* b : {BtnPrint, btnHBDY00, btnQDInfo, btnPrintCFQD})
        b->setEnabled(any);
    const db::Row* row = currentRow();
    if (!row) {
        // Empties the detail grid, which would otherwise keep showing the items of an invoice no
        // longer selected.
        m_detail->setRows({});
        return;
    }
    // The computed self-paid amount takes QZFJE0 in full and applies the ratio ZFBL00 to the rest.
    // With XMJE00 100, QZFJE0 20 and ZFBL00 0.1 it is (100 - 20) * 0.1 + 20 = 28.
    const db::ResultSet items = hisDb().query(
        S("SELECT A.*, (A.XMJE00 - A.QZFJE0) * A.ZFBL00 + A.QZFJE0 AS ZFJE00 FROM SF_PJSYMX A WHERE PJH000 = :pjh"),
        {{S("pjh"), row->integer(u"PJH000")}});
    widgets::showColumns(*m_detail, items,
                         {{"PJH000", "票据流水号"}, {"XMBH00", "项目编码"}, {"XMMC00", "项目名称"}, {"XMJE00", "金额"},
                          {"ZFBL00", "自付比例"}, {"ZFJE00", "自付金额"}});
}

void TfrmMZSF_FPPrint::BtnQueryClick()
{
    // The search has to come before the clearing below, since it reads its filters from those same
    // fields.
    SearchInvoices();
    if (m_list == InvoiceList::Cancelled)
        return;
    LoadCurrentReceiptNo();
    // The self-service list keeps its filters, so pressing the button again repeats the search for
    // the same card.
    if (m_list == InvoiceList::SelfService)
        return;
    // Clears the text filters for the next patient; the dates and the operator stay as they were.
    for (QLineEdit* e : {edbrxm, edICKH00, edJZDH00, edGHH000, edBRBLH0})
        e->clear();
}

// Uses the card number stored by SetCardNo, so that call must come first. FormShow sets both dates
// to today on the first show, so a range chosen here stays in the fields only if the window has
// already been shown.
void TfrmMZSF_FPPrint::SetSelfServiceReprintMode(int kind)
{
    SelfServiceReprintKind = kind;
    edCZY000->clear();
    edICKH00->setText(PresetCardNo);
    const QDate today = hisDb().serverNow().date();
    const QDate first(today.year(), today.month(), 1);
    if (kind == 1) {
        edCZRQ00->setDate(first);
        edCZRQ00_End->setDate(today);
    } else if (kind == 3) {
        // Goes back a year from the first of this month: on 17 May the range starts on 1 May of
        // the previous year. Kinds other than 1 and 3 leave the dates alone.
        edCZRQ00->setDate(first.addYears(-1));
        edCZRQ00_End->setDate(today);
    }
    CB_WDYFP->setChecked(true);
    SearchInvoices();
}

// Returns false for a name it does not know, so the caller can tell that nothing was applied. An
// argument that is not a number becomes kind 0 through toInt, which keeps the dates but still
// searches.
bool TfrmMZSF_FPPrint::applySetup(const his::widgets::SetupCall& call)
{
    if (call.name == u"SetCardNo")
        SetCardNo(call.argument);
    else if (call.name == u"SetSelfServiceReprintMode")
        SetSelfServiceReprintMode(call.argument.toInt());
    else
        return false;
    return true;
}

void TfrmMZSF_FPPrint::BitBtn1Click()
{
    cards::PromptInsertCard(1);
    // The result replaces the field even when it is blank; in that case no search runs and the
    // list stays as it was.
    edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
    if (!edICKH00->text().trimmed().isEmpty())
        SearchInvoices();
}

// Returning true consumes the key, returning false lets the field handle it. Filtered fields other
// than the card field react to Enter alone, while the card field sees each key press through
// CardEditKey.
bool TfrmMZSF_FPPrint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // The cast is valid because other event types have already returned above.
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    bool search = false;
    if (watched == edICKH00) {
        // CardEditKey decides whether this key completes a card number. If not, the key goes on to
        // the field as normal typing.
        if (!cards::CardEditKey(edICKH00, key))
            return false;
        search = !edICKH00->text().trimmed().isEmpty();
    } else if (!enter) {
        return false;
    } else if (watched == edJZDH00) {
        search = !edJZDH00->text().trimmed().isEmpty();
    } else {
        search = !edGHH000->text().trimmed().isEmpty();
    }
    if (search)
        ui::guard(this, [this] { SearchInvoices(); });
    // Enter is consumed whether or not a search ran. Another key that completed a card number
    // still reaches the field after the search.
    return enter;
}

ReprintSettings TfrmMZSF_FPPrint::reprintSettings() const
{
    ReprintSettings settings;
    settings.ownerOnly = session::chargeParameters.receipts.mzfppdsfxybr == u"Y";
    // isVisible is false for a hidden box and also while the window itself is not shown, so a tick
    // the user cannot see has no effect.
    settings.voidFiscalBill = CBCXQQ->isVisible() && CBCXQQ->isChecked();
    settings.bookSent = m_bookSent;
    settings.invoicingSystem = invoice::InvoicingSystemOn();
    settings.invoicingTypeCode = session::chargeParameters.numberBooks.kpInvoiceTypeCode.trimmed();
    settings.invoicingPrintMode = session::chargeParameters.numberBooks.kpTransferPrintMode;
    return settings;
}

void TfrmMZSF_FPPrint::printRegistered(const db::Row& row, const ReprintDone& done)
{
    // Nothing is printed when the registration asked for no paper or when the invoice was
    // transferred.
    if (!done.printPaper || done.transferred)
        return;
    // The self-service list passes an empty settlement kind; the other kinds pass the row's JFLBID
    // as text.
    const QString settleKind = m_list == InvoiceList::SelfService ? QString() : QString::number(row.integer(u"JFLBID"));
    // Format 1 is printed from the selected row's JZDH00, other formats from the id returned by
    // the registration. BtnPrintClick sends format 2 to printGuangzhou before it gets here.
    if (session::chargeParameters.invoicePaper.invoiceTypeFlag.trimmed() == u"1")
        invoice::PrintOutpatientInvoice(done.serial, settleKind, row.integer(u"JZDH00"));
    else
        invoice::PrintSingleInvoice(done.serial, settleKind, done.invoiceId);
}

// Reprints the current invoice, then records an evaluation if that is enabled, and refreshes the
// window. A refused reprint returns early, so it leaves no evaluation and keeps the list
// unchanged.
void TfrmMZSF_FPPrint::BtnPrintClick()
{
    const db::Row* current = currentRow();
    if (!current)
        return;
    // A copy, because dialogs open below and the row is needed after them, while the pointer lasts
    // only until the next search.
    const db::Row row = *current;
    ui::DialogAsk ask(this);
    if (session::chargeParameters.invoicePaper.invoiceTypeFlag.trimmed() == u"2") {
        if (!printGuangzhou(row))
            return;
    } else {
        InvoiceReprint reprint(hisDb(), ask, session::loggedInOperator());
        const std::optional<ReprintDone> done = reprint.reprint(row, edFPXH00->text().trimmed(), reprintSettings());
        // No result means nothing was registered for printing, so the focus returns to the list
        // for another choice.
        if (!done) {
            DBGrid1->setFocus();
            return;
        }
        printRegistered(row, *done);
    }
    // The reprint is already complete here. A failure to save the evaluation is reported but does
    // not undo it or stop the refresh.
    if (interfaces::EvaluationEnabled(hisDb(), S("05"))) {
        const auto failure = interfaces::SaveEvaluationRecord(hisDb(), host::GetLocalIpAddress(), S("门诊发票补打"),
                                                              row.integer(u"BRID00"), session::gOperatorId, 0);
        if (failure)
            ask.tell(S("插入评价数据失败"), failure->message + S("\n") + failure->detail, Icon::Critical);
    }
    // Both are reloaded because the reprint may have used up the number and changed what the list
    // should show.
    LoadCurrentReceiptNo();
    SearchInvoices();
}

void TfrmMZSF_FPPrint::openSplitReprint(const db::Row& row)
{
    // The split window registers the reprinted invoice itself.
    LoadCurrentReceiptNo();
    // Read after the reload, so the split window gets the operator's current number and not an
    // older value from the field.
    const QString serial = edFPXH00->text().trimmed();
    // Both globals are set before the split window is constructed, so its constructor and
    // LoadOriginalInvoice can already rely on them.
    invoice::gInvoiceFormMode = S("1");
    invoice::gCurrentInvoiceNo = row.integer(u"PJH000");
    TfrmMZSF_FP0000_CF0000 split(this);
    split.SetReprintFlag(S("Y"));
    split.LoadOriginalInvoice(row.integer(u"JZDH00"));
    // The second page shows the number marked as a reprint and the first page the bare number: for
    // 123 they read [补打]123 and 123.
    split.pages[1].edFPXH->setText(S("[补打]") + serial);
    split.pages[0].edFPXH->setText(serial);
    ui::runModal(split);
    // The split window may have used the number, so the field is refreshed once it closes.
    LoadCurrentReceiptNo();
}

// Checks the reprint first, then takes one of two printing routes. False makes BtnPrintClick stop
// without an evaluation or a refresh; the split window route returns true once that window has
// closed.
bool TfrmMZSF_FPPrint::printGuangzhou(const db::Row& row)
{
    ui::DialogAsk refusals(this);
    InvoiceReprint checks(hisDb(), refusals, session::loggedInOperator());
    if (!checks.checked(row, invoice::IsSelfServiceOperator(hisDb(), row.integer(u"CZYBH0")), edFPXH00->text().trimmed(),
                        reprintSettings()))
        return false;
    // The checks above use the number as it stands in the field; the printing below uses the one
    // reloaded here.
    LoadCurrentReceiptNo();
    const QString serial = edFPXH00->text().trimmed();
    if (session::chargeParameters.invoicePaper.useNewRegionalInvoice != u"Y") {
        openSplitReprint(row);
        return true;
    }
    // Turns false only if the callback below runs and gets no id, and is then the return value of
    // this method.
    bool registered = true;
    // The callback captures local variables by reference, so it may be called only while this call
    // is still running and must not be stored for later.
    invoice::ReprintGuangzhouInvoice(
        QString::number(row.integer(u"JZDH00")), QString::number(row.integer(u"PJH000")), QString::number(row.integer(u"BRID00")),
        session::chargeParameters.operatorPrinting.printInvoiceDirect, serial,
        [&]() -> std::optional<invoice::InvoiceDispatch::Reprinted> {
            ui::DialogAsk ask(this);
            QString printedSerial = serial;
            const std::optional<qint64> id =
                InvoiceReprint(hisDb(), ask, session::loggedInOperator()).registerOnly(row, serial, printedSerial);
            // Registration happens inside the callback, at the moment the printing code asks for
            // it. Without an id it answers nullopt; otherwise it hands back the id with the
            // content of printedSerial, which starts as serial and is passed to registerOnly.
            registered = id.has_value();
            if (!id)
                return std::nullopt;
            return invoice::InvoiceDispatch::Reprinted{QString::number(*id), printedSerial};
        },
        this);
    return registered;
}

void TfrmMZSF_FPPrint::btnPrintCFQDClick()
{
    const db::Row* current = currentRow();
    if (!current)
        return;
    // The Guangzhou format marks the list as a reprint.
    const QString registrationNo = current->str(u"GHH000").trimmed();
    // Under format 2 a registration number 123 is passed as 补123, under other formats as 123. The
    // row pointer is not used after this call, so no copy is needed.
    slips::PrintPrescriptionList(QString::number(current->integer(u"JZDH00")),
                                 session::chargeParameters.invoicePaper.invoiceTypeFlag.trimmed() == u"2" ? S("补") + registrationNo : registrationNo, this);
}

void TfrmMZSF_FPPrint::btnQDInfoClick()
{
    const db::Row* current = currentRow();
    if (!current)
        return;
    // Copied because printing may open windows, and the row is read again afterwards for the
    // evaluation.
    const db::Row row = *current;
    // The band layouts print and record themselves; the template list is the invoice windows' own.
    if (slips::PrintInvoiceDayList(row, this))
        return;
    // Without a printed list there is nothing to evaluate, so the method ends here.
    if (!PrintTemplateDayList(this, row.integer(u"BRID00"), row.integer(u"JZDH00")))
        return;
    ui::DialogAsk ask(this);
    if (interfaces::EvaluationEnabled(hisDb(), S("08"))) {
        const auto failure = interfaces::SaveEvaluationRecord(hisDb(), host::GetLocalIpAddress(), S("门诊清单打印"),
                                                              row.integer(u"BRID00"), session::gOperatorId, 0);
        if (failure)
            ask.tell(S("插入评价数据失败"), failure->message + S("\n") + failure->detail, Icon::Critical);
    }
}

// Works on the whole list, not on the selected row: the listed invoices become the candidates in
// the merge dialog.
void TfrmMZSF_FPPrint::btnHBDY00Click()
{
    if (m_rows.empty())
        return;
    DBGrid1->setCurrentIndex(m_model->index(int(m_rows.size()) - 1, 0));
    // A list that mixes patients is refused before the dialog opens, so the user has to narrow the
    // search to one patient first.
    if (!OnePatientListed(m_rows)) {
        ui::message(this, S("提示"), S("被合并的发票应该是同一个人的发票,请重新选择发票进行合并!"), Icon::Information);
        return;
    }
    TfrmMZSF_FPHBPrint merge(this);
    merge.edPJXH00_NEW000->setText(edFPXH00->text());
    for (const db::Row& r : m_rows) {
        // The text is more than a label: the dialog gets the invoice id back from it through
        // MergeCandidateId, so both functions must agree on the format. The list widget owns the
        // item.
        auto* item = new QListWidgetItem(MergeCandidateText(r), merge.CL_ShowFP);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box only for an item that has a check state. Starting unchecked means
        // nothing is merged unless the user picks it.
        item->setCheckState(Qt::Unchecked);
    }
    // Cancelling leaves the number and the list as they were; a completed merge makes both out of
    // date.
    if (ui::runModal(merge) == QDialog::Accepted) {
        LoadCurrentReceiptNo();
        SearchInvoices();
    }
}

TfrmMZSF_FPHBPrint::TfrmMZSF_FPHBPrint(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_FPHBPrint"));
    setWindowTitle(S("门诊发票合并打印"));
    CL_ShowFP = new QListWidget(this);
    CL_ShowFP->setObjectName(S("CL_ShowFP"));
    BtnPrint = widgets::button(this, "BtnPrint", "打印(&P)");
    BtnExit = widgets::button(this, "BtnExit", "退出(&X)");
    edPJXH00_NEW000 = fpprintEdit(this, "edPJXH00_NEW000");
    // Never shown to the user; the hidden field carries the receipt number from the opening window
    // to BtnPrintClick.
    edPJXH00_NEW000->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CL_ShowFP);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnPrint);
    buttons->addWidget(BtnExit);
    layout->addLayout(buttons);
    connect(BtnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPrintClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Collects the ticked invoices in list order and merges them. The number of ticks is not checked
// here, so MergeInvoices also receives an empty selection.
void TfrmMZSF_FPHBPrint::BtnPrintClick()
{
    std::vector<qint64> ids;
    for (int i = 0; i < CL_ShowFP->count(); ++i)
        if (CL_ShowFP->item(i)->checkState() == Qt::Checked)
            ids.push_back(MergeCandidateId(CL_ShowFP->item(i)->text()));
    ui::DialogAsk ask(this);
    const std::optional<MergeDone> done =
        MergeInvoices(hisDb(), ask, session::loggedInOperator(), ids, edPJXH00_NEW000->text());
    // The dialog stays open with its ticks, so the user can change the selection and try again.
    if (!done) {
        CL_ShowFP->setFocus();
        return;
    }
    // The totals are published before the preview starts, so the printing code can find them in
    // the global, and they are reduced again once it has returned.
    invoice::gMergedInv = done->totals;
    // The merged invoice shows the number it was registered under.
    invoice::PreviewReissuedInvoice(done->serial, QString(), done->invoiceId, this, invoice::ReissuedFrom::Merge);
    // Comes after the preview, which uses this dialog as its parent. It closes the dialog with the
    // result the opening window waits for, and the lines below still run.
    accept();
    // Resets the global totals to their defaults but carries over these four members, so other
    // amounts of this merge do not reach a later print.
    const invoice::MergedInvoiceTotals kept = invoice::gMergedInv;
    invoice::gMergedInv = {};
    invoice::gMergedInv.billed = kept.billed;
    invoice::gMergedInv.sbzfe0 = kept.sbzfe0;
    invoice::gMergedInv.bjzfe0 = kept.bjzfe0;
    invoice::gMergedInv.publicMedical = kept.publicMedical;
}

} // namespace his::receipts
