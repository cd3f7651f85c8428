/*
 * Splits a receipt by hand over several new invoice pages, with the amounts typed into 18 columns,
 * and previews or prints the pages. LoadOriginalInvoice fills the model from the global ratio
 * record; the first show then applies the global form mode, which decides whether splitting is
 * offered. Typing goes to m_model, and showModel copies the results back. Each print path checks
 * the totals first, registers the whole split once, moves the page's record and id into the
 * invoice globals and then calls the printing functions. Registration locks the count and the
 * amounts.
 */
#include "SplitInvoiceWindow.h"

#include "ReceiptWidgets.h"
#include "common/engine/MoneyConversions.h"
#include "invoice/engine/InvoiceValues.h"
#include "invoice/ui/InvoicePrinting.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "receipts/engine/SplitRegistration.h"
#include "session/LoginValues.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace his::receipts {

namespace {

// The three empty entries are columns 13 to 15, whose captions come from the model through the
// page's own labels.
const char* const SplitColumnCaptions[18] = {"西    药", "中 成 药", "中 草 药", "诊 察 费", "治 疗 费", "检 查 费",
                                             "CT",       "MRI",      "手 术 费", "化 验 费", "其 它 费", "特需服务",
                                             nullptr,    nullptr,    nullptr,    "床 位 费", "输血费",   "输氧费"};

// The page's suffix: none on the source page, "_01" … "_10" on the new invoices.
QString splitSuffix(int k) { return k == 0 ? QString() : S("_") + QString::number(k).rightJustified(2, u'0'); }

QLineEdit* splitEdit(QWidget* parent, const QString& name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

QLabel* splitLabel(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

} // namespace

TfrmMZSF_FP0000_CF0000::TfrmMZSF_FP0000_CF0000(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_FP0000_CF0000"));
    setWindowTitle(S("门诊票据信息"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(760, 620);
    Label1 = new QLabel(S("票据张数:"), this);
    Label1->setObjectName(S("Label1"));
    edFPZS00 = new QSpinBox(this);
    edFPZS00->setObjectName(S("edFPZS00"));
    // The range is wider than the number of pages on purpose of the flow: a typed number reaches
    // countChanged, where the model can refuse it with a message, instead of being cut down by the
    // box.
    edFPZS00->setRange(1, 99);
    edFPZS00->setValue(1);
    btnAdd = widgets::button(this, "btnAdd", "增加(&A)");
    btnDec = widgets::button(this, "btnDec", "减少(&D)");
    BtnPrint = widgets::button(this, "BtnPrint", "打印(&P)");
    btnPreview = widgets::button(this, "btnPreview", "预览(&V)");
    BtnExit = widgets::button(this, "BtnExit", "退出(&X)");
    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, edFPZS00, btnAdd, btnDec, BtnPrint, btnPreview, BtnExit})
        top->addWidget(w);
    top->addStretch();
    // Tab moves from the count to printing first, unlike the order on screen.
    setTabOrder(edFPZS00, BtnPrint);
    setTabOrder(BtnPrint, btnAdd);
    setTabOrder(btnAdd, btnDec);
    setTabOrder(btnDec, BtnExit);
    setTabOrder(BtnExit, btnPreview);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(S("PageControl"));
    for (int k = 0; k <= SplitInvoiceModel::MaxInvoices; ++k) {
        QWidget* sheet = makePage(k);
        // A mnemonic is one character, so pages 1 to 9 use their digit and page 10 uses A.
        const QString caption = k == 0 ? S("原发票 ") : k < 10 ? S("新发票&") + QString::number(k) + u' ' : S("新发票&A ");
        PageControl->addTab(sheet, caption);
    }
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(S("StatusBar1"));
    StatusText = new QLabel(StatusBar1);
    StatusText->setAlignment(Qt::AlignCenter);
    StatusBar1->addWidget(StatusText, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PageControl, 1);
    layout->addWidget(StatusBar1);

    connect(edFPZS00, &QSpinBox::valueChanged, this, [this](int n) {
        // countChanged restores the old number after a refusal, and m_filling keeps that from
        // coming back here as a new request.
        if (!m_filling)
            ui::guard(this, [&] { countChanged(n); });
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            if (edFPZS00->value() >= SplitInvoiceModel::MaxInvoices)
                ui::message(this, S("提示"), S("系统设置一张收费票据最多的张数为10张！"), ui::Icon::Question);
            else
                edFPZS00->setValue(edFPZS00->value() + 1);
        });
    });
    connect(btnDec, &QPushButton::clicked, this, [this] {
        if (edFPZS00->value() > 1)
            edFPZS00->setValue(edFPZS00->value() - 1);
    });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPrintClick(); }); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnPreviewClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int k) {
        // The source page is left out because its date is read-only.
        if (k >= 1 && pages[size_t(k)].edFPRQ)
            pages[size_t(k)].edFPRQ->setFocus();
    });
    // The filter catches Return in the count box. The amount edits are given the same filter in
    // makePage.
    edFPZS00->installEventFilter(this);
}

// The mode is global, so it is put back here as well as in done(), which doesn't run when the
// dialog is destroyed without being closed through it.
TfrmMZSF_FP0000_CF0000::~TfrmMZSF_FP0000_CF0000() { invoice::gCheckupInvoiceMode = S("N"); }

QWidget* TfrmMZSF_FP0000_CF0000::makePage(int k)
{
    Page& p = pages[size_t(k)];
    const QString sfx = splitSuffix(k);
    auto* sheet = new QWidget(this);
    sheet->setObjectName(k == 0 ? S("TabSheet1") : S("TabSheet") + QString::number(k + 1));
    p.sheet = sheet;
    const bool source = k == 0;
    p.edFPH0 = splitEdit(sheet, S("edFPH0") + sfx, true);
    p.edFPRQ = splitEdit(sheet, S("edFPRQ") + sfx, source);
    // Serial names break the suffix rule on the first two pages: "edFPXH0" on the source, "edFPXH"
    // on page 1, then "edFPXH_02" and so on.
    const QString serialName = source ? S("edFPXH0") : k == 1 ? S("edFPXH") : S("edFPXH") + sfx;
    const QString remarkName = source ? S("edTFPXH0") : k == 1 ? S("edTFPXH") : S("edTFPXH") + sfx;
    p.edFPXH = splitEdit(sheet, serialName, true);
    p.edTFPXH = splitEdit(sheet, remarkName, true);
    if (source) {
        p.edFPXH->setEnabled(false);
        p.edTFPXH->setEnabled(false);
    }
    p.lbXM00 = splitLabel(sheet, S("lbXM00") + sfx);
    p.lbZFBL = splitLabel(sheet, S("lbZFBL") + sfx);
    p.lbDXJE = splitLabel(sheet, S("lbDXJE") + sfx);
    p.lbzhjje = splitLabel(sheet, S("lbzhjje") + sfx);
    p.lbjzje = splitLabel(sheet, S("lbjzje") + sfx);
    p.lbHJJE = splitLabel(sheet, S("lbHJJE") + sfx);
    // Pages 2 and up have no bank card label, so the null pointer has to be tested wherever it is
    // used.
    if (k <= 1)
        p.lbyhkje = splitLabel(sheet, S("lbyhkje") + sfx);
    p.lbGFZH = splitLabel(sheet, S("lbGFZH") + sfx);
    p.lbSFY0 = splitLabel(sheet, S("lbSFY0") + sfx);
    p.lbXM13 = splitLabel(sheet, S("lbXM13") + sfx);
    p.lbXM14 = splitLabel(sheet, S("lbXM14") + sfx);
    p.lbXM15 = splitLabel(sheet, S("lbXM15") + sfx);
    p.edMemo = new QPlainTextEdit(sheet);
    p.edMemo->setObjectName(S("edMemo") + sfx);
    p.edMemo->setEnabled(false);
    p.edMemo->setMaximumHeight(48);

    auto* g = new QGridLayout(sheet);
    auto* title = new QLabel(S("广东省医疗机构门诊收费专用收据"), sheet);
    title->setAlignment(Qt::AlignCenter);
    g->addWidget(title, 0, 0, 1, 6);
    g->addWidget(new QLabel(S("发票号:"), sheet), 1, 0);
    g->addWidget(p.edFPH0, 1, 1);
    g->addWidget(new QLabel(S("日期:"), sheet), 1, 2);
    g->addWidget(p.edFPRQ, 1, 3);
    g->addWidget(new QLabel(S("NO."), sheet), 1, 4);
    auto* serial = new QHBoxLayout;
    serial->addWidget(p.edFPXH);
    serial->addWidget(p.edTFPXH);
    g->addLayout(serial, 1, 5);
    g->addWidget(new QLabel(S("姓    名:"), sheet), 2, 0);
    g->addWidget(p.lbXM00, 2, 1, 1, 3);
    QLabel* ratioCaption = new QLabel(S("自付比例:"), sheet);
    if (source)
        ratioCaption->setObjectName(S("Label10"));
    g->addWidget(ratioCaption, 2, 4);
    g->addWidget(p.lbZFBL, 2, 5);
    for (int c = 0; c < 18; ++c) {
        QLineEdit* e = splitEdit(sheet, S("edJE") + QString::number(c + 1).rightJustified(2, u'0') + sfx, source);
        e->setAlignment(Qt::AlignRight);
        p.edJE[size_t(c)] = e;
        // Indexes 12 to 14 have no fixed caption in the table, so these must be taken from the
        // labels.
        QWidget* caption = c == 12 ? static_cast<QWidget*>(p.lbXM13)
                           : c == 13 ? static_cast<QWidget*>(p.lbXM14)
                           : c == 14 ? static_cast<QWidget*>(p.lbXM15)
                                     : new QLabel(S(SplitColumnCaptions[c]), sheet);
        // Six amounts run down each of three caption and edit pairs: c = 13, named edJE14, lands
        // in row 4, columns 4 and 5.
        const int row = 3 + c % 6, col = (c / 6) * 2;
        g->addWidget(caption, row, col);
        g->addWidget(e, row, col + 1);
        if (!source) {
            e->installEventFilter(this);
            // textEdited is raised by typing and not by setText, so refreshing the page can't loop
            // back here. Passing false to showModel updates the labels and leaves the edits alone,
            // which keeps the cursor and the half-typed number.
            connect(e, &QLineEdit::textEdited, this, [this, k, c](const QString& text) {
                m_model.setAmount(k, c + 1, text);
                showModel(false);
            });
            // Once the edit is left, the amounts are put in their final format and all edits are
            // rewritten.
            connect(e, &QLineEdit::editingFinished, this, [this] {
                m_model.formatAmounts();
                showModel(true);
            });
        }
    }
    if (!source)
        connect(p.edFPRQ, &QLineEdit::textEdited, this, [this, k](const QString& text) { m_model.setDate(k, text); });
    g->addWidget(new QLabel(S("合计大写:"), sheet), 9, 0);
    g->addWidget(p.lbDXJE, 9, 1, 1, 3);
    g->addWidget(new QLabel(S("￥"), sheet), 9, 4);
    g->addWidget(p.lbzhjje, 9, 5);
    g->addWidget(new QLabel(S("医保/公医记账金额:"), sheet), 10, 0);
    g->addWidget(p.lbjzje, 10, 1);
    g->addWidget(new QLabel(S("个人缴费金额:"), sheet), 10, 2);
    g->addWidget(p.lbHJJE, 10, 3);
    if (p.lbyhkje)
        g->addWidget(p.lbyhkje, 10, 4, 1, 2);
    g->addWidget(new QLabel(S("审核员:"), sheet), 11, 0);
    g->addWidget(p.lbGFZH, 11, 1);
    g->addWidget(new QLabel(S("收费员:"), sheet), 11, 2);
    g->addWidget(p.lbSFY0, 11, 3);
    g->addWidget(p.edMemo, 12, 0, 1, 6);
    auto* footer = new QLabel(S("广东省财政厅监制"), sheet);
    footer->setAlignment(Qt::AlignCenter);
    g->addWidget(footer, 13, 0, 1, 6);
    return sheet;
}

void TfrmMZSF_FP0000_CF0000::LoadOriginalInvoice(qint64 settlementNo)
{
    ui::guard(this, [&] {
        const qint64 jz = settlementNo;
        // The load has to come first, because the model is filled from gRatioInv() on the next
        // line.
        invoice::GuangzhouInvoiceData(hisDb()).LoadGuangzhouInvoiceData(invoice::gCurrentInvoiceNo, jz);
        m_model.load(invoice::gRatioInv(), jz, invoice::gCurrentInvoiceNo);
        showModel(true);
        // The caption of the ratio on the source page is the record's.
        if (auto* l = findChild<QLabel*>(S("Label10")))
            l->setText(invoice::gRatioInv().ratioLabel);
    });
}

void TfrmMZSF_FP0000_CF0000::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The setup below would hide pages of a split in progress, so it runs on the first show alone.
    if (m_shown)
        return;
    m_shown = true;
    // The serials are read from the edits themselves, so they must be there before the first show,
    // and be read before showModel overwrites them.
    m_model.setSerials(pages[1].edFPXH->text(), pages[0].edFPXH->text());
    // The form mode is set before splitMode() is asked, and the answer decides which controls and
    // pages appear.
    m_model.setFormMode(invoice::gInvoiceFormMode);
    const bool split = m_model.splitMode();
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, edFPZS00, btnAdd, btnDec})
        w->setVisible(split);
    edFPZS00->setReadOnly(!split);
    BtnPrint->setVisible(invoice::gInvoiceFormMode != u"3");
    PageControl->setTabVisible(1, split);
    // A split starts with page 1. Further pages appear as countChanged raises the count.
    for (int k = 2; k <= SplitInvoiceModel::MaxInvoices; ++k)
        PageControl->setTabVisible(k, false);
    StatusBar1->setVisible(m_model.statusVisible());
    showModel(true);
}

void TfrmMZSF_FP0000_CF0000::countChanged(int n)
{
    // On a refusal the model keeps its count, and the box is set back to match it.
    if (std::optional<QString> refusal = m_model.setCount(n)) {
        ui::message(this, S("提示"), *refusal, ui::Icon::Question);
        m_filling = true;
        edFPZS00->setValue(m_model.count());
        m_filling = false;
        return;
    }
    for (int k = 1; k <= SplitInvoiceModel::MaxInvoices; ++k)
        PageControl->setTabVisible(k, m_model.pageVisible(k));
    // Headers are filled after the count changes and before the refresh, so pages that have just
    // appeared show them at once.
    m_model.fillHeaders(session::gOperatorName);
    showModel(true);
    // Hiding pages may have changed the current one, so the page is looked up by its widget before
    // its date gets the focus. The source page matches none.
    if (QWidget* page = PageControl->currentWidget())
        for (int k = 1; k <= SplitInvoiceModel::MaxInvoices; ++k)
            if (pages[size_t(k)].sheet == page)
                pages[size_t(k)].edFPRQ->setFocus();
}

// With amounts true, the edits are rewritten along with the labels; with false, just the labels,
// captions and status are. Use false while the user is typing.
void TfrmMZSF_FP0000_CF0000::showModel(bool amounts)
{
    for (int k = 0; k <= SplitInvoiceModel::MaxInvoices; ++k) {
        Page& w = pages[size_t(k)];
        const SplitPage& p = m_model.page(k);
        if (amounts) {
            w.edFPH0->setText(p.invoiceNo);
            w.edFPRQ->setText(p.date);
            w.edFPXH->setText(p.serial);
            w.edTFPXH->setText(p.remark);
            w.edMemo->setPlainText(p.summary);
            // The model counts columns from 1 and the arrays from 0. A source amount may be unset,
            // which shows as blank and not as 0.00.
            for (int c = 1; c <= SplitInvoiceModel::Columns; ++c)
                w.edJE[size_t(c - 1)]->setText(k == 0 ? (p.amounts[size_t(c - 1)] ? p.amounts[size_t(c - 1)]->toString(2) : QString())
                                                      : m_model.amountText(k, c));
        }
        w.lbXM00->setText(p.patientLine);
        w.lbZFBL->setText(p.ratioText);
        w.lbDXJE->setText(p.capitals);
        w.lbzhjje->setText(p.total);
        w.lbjzje->setText(p.billed);
        w.lbHJJE->setText(p.personal);
        if (w.lbyhkje)
            w.lbyhkje->setText(p.bankCard);
        w.lbGFZH->setText(p.publicFeeNo);
        w.lbSFY0->setText(p.cashier);
        w.lbXM13->setText(p.caption13);
        w.lbXM14->setText(p.caption14);
        w.lbXM15->setText(p.caption15);
    }
    StatusText->setText(m_model.status());
}

bool TfrmMZSF_FP0000_CF0000::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return in the count box moves on to the print button without pressing it. The key is
        // swallowed even when that button can't take the focus.
        if (watched == edFPZS00 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (BtnPrint->isVisible() && BtnPrint->isEnabled())
                BtnPrint->setFocus();
            return true;
        }
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // Keys without a printable character, such as Backspace and the arrows, pass through. For
        // the others acceptsKey gets the text as it was before the key, and a refused key is
        // dropped.
        if (edit && watched != edFPZS00 && !key->text().isEmpty() && key->text()[0].isPrint() &&
            !SplitInvoiceModel::acceptsKey(edit->text(), key->text()[0]))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmMZSF_FP0000_CF0000::CheckNewInvoiceTotals()
{
    const std::optional<QString> refusal = m_model.check();
    // The labels are refreshed before the message, so the page shows the state that was checked.
    showModel(false);
    if (refusal)
        ui::message(this, S("提示"), *refusal, ui::Icon::Question);
    return !refusal;
}

bool TfrmMZSF_FP0000_CF0000::registerSplit()
{
    // Each entry holds one new invoice's 18 amounts, and the whole list goes into a single
    // registration.
    const std::vector<std::array<Money, 18>> columns = m_model.newInvoiceColumns();
    std::vector<SplitInvoiceInput> invoices;
    for (const auto& c : columns)
        invoices.push_back({c});
    const SplitRegistration r =
        RegisterColumnSplit(hisDb(),
                            {m_model.sourceInvoiceId(), FReprintFlag, invoice::gCheckupInvoiceMode == u"Y", session::gOperatorId,
                             session::gOperatorName, m_model.selfPayRatio()},
                            invoices);
    // On failure the model isn't marked as registered and the edits stay open, so the user can
    // correct and try again.
    if (!r.ok()) {
        ui::ShowMessageForm(S("操作失败"), r.message, r.detail);
        return false;
    }
    m_model.registered(r.ids, r.serials);
    // The split is fixed: what prints is what was registered.
    for (QWidget* w : std::initializer_list<QWidget*>{edFPZS00, btnAdd, btnDec})
        w->setEnabled(false);
    // Amounts are locked on hidden pages too.
    for (int k = 1; k <= SplitInvoiceModel::MaxInvoices; ++k)
        for (QLineEdit* e : pages[size_t(k)].edJE)
            e->setReadOnly(true);
    showModel(true);
    return true;
}

bool TfrmMZSF_FP0000_CF0000::PrintInvoicePage(int k, bool preview)
{
    if (!CheckNewInvoiceTotals())
        return false;
    // Page 0 prints the source and never registers. For a new page the first call saves the whole
    // split, and later calls find it registered.
    if (k >= 1 && !m_model.isRegistered() && !registerSplit())
        return false;
    // The page's record is built from the current global one and replaces it, so the globals
    // describe this page before printing starts.
    invoice::gRatioInv() = m_model.record(k, invoice::gRatioInv());
    // A new page has an id after registration and not before, so this must follow the save above.
    // For the source page the number stays as it was.
    if (k >= 1)
        invoice::gCurrentInvoiceNo = m_model.registeredId(k);
    const QString serial = m_model.page(k).serial;
    const qint64 settlementNo = common::SafeStrToId(m_model.page(k).invoiceNo);
    // This mode prints by template from the invoice number and ignores the preview flag.
    if (invoice::gCheckupInvoiceMode == u"Y") {
        invoice::PrintSplitInvoiceTemplate(QString::number(invoice::gCurrentInvoiceNo), this);
    } else if (preview) {
        invoice::PreviewReissuedInvoice(serial, {}, settlementNo, this);
    } else {
        ui::message(this, S("发票打印提示"), S("请确认在打印机中已放好发票！继续吗？"), ui::Icon::Question);
        invoice::PrintInvoicesByFormat(serial, {}, settlementNo);
    }
    return true;
}

void TfrmMZSF_FP0000_CF0000::BtnPrintClick()
{
    // Checked here as well as per page, so a refusal returns before accept() and leaves the window
    // open.
    if (!CheckNewInvoiceTotals())
        return;
    // Without a split, the source page is what gets printed.
    if (!m_model.pageVisible(1) || !m_model.splitMode()) {
        PrintInvoicePage(0, false);
    } else {
        for (int k = 1; k <= SplitInvoiceModel::MaxInvoices; ++k)
            if (m_model.pageVisible(k) && !PrintInvoicePage(k, false) && !m_model.isRegistered())
                return;   // refused before anything was registered: the window stays open
    }
    accept();
}

void TfrmMZSF_FP0000_CF0000::btnPreviewClick()
{
    if (!CheckNewInvoiceTotals())
        return;
    // The page index equals the invoice number, with 0 for the source.
    PrintInvoicePage(PageControl->currentIndex(), true);
}

// accept() and reject() both end here, so the global mode goes back to "N" however the dialog is
// closed.
void TfrmMZSF_FP0000_CF0000::done(int result)
{
    invoice::gCheckupInvoiceMode = S("N");
    QDialog::done(result);
}

} // namespace his::receipts
