/*
 * Shows a Guangzhou invoice on a source tab and its split on up to MaxInvoices new tabs, then
 * previews or prints them through the invoice template. The first show loads the invoice into the
 * global record gInv() and opens the model from it, so the setters must have run before. From then
 * on the buttons and date pickers change m_model, and showModel copies it back to the widgets with
 * m_filling set. Printing checks the totals, registers the split once if needed, puts the chosen
 * tab into gInv() and calls the printer.
 */
#include "SplitGuangzhouWindow.h"

#include "ReceiptWidgets.h"
#include "common/engine/MoneyConversions.h"
#include "invoice/engine/GuangzhouInvoice.h"
#include "invoice/ui/InvoicePrinting.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "receipts/engine/SplitRegistration.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace his::receipts {

namespace {

// The field names of the source tab; new invoice k ends in "0" and the digit k.
struct GzSplitName {
    const char* name;
    const char* caption;
};
// The order is the index into Tab::amounts and the model's amounts, so an entry moved here would
// put a caption beside another field's figure.
const GzSplitName GzSplitAmountNames[GzSplitFields] = {
    {"edgyjz00", "医保/公医记账"}, {"edgrjf00", "个人缴费"}, {"edyyf00", "医药费"}, {"edzcf00", "诊查费"}, {"edzlf00", "治疗费"},
    {"edqtf00", "其 他"},        {"edJE13", "其中自费药"},  {"edJE14", "自付合计"}, {"edJE15", "其中自费项目"}, {"edxxje00", "￥:"}};

// "edyyf00" on the source tab, "edyyf03" on new invoice 3; the self-pay edits "edJE13_03".
QString gzSplitName(const char* name, int k)
{
    const QString n = S(name);
    if (k == 0)
        return n;
    // The last digit of these names tells them apart, so it can't be replaced: edJE13 and edJE14
    // would both become "edJE13" on tab 3. They get a suffix instead, as in "lbXM14_03".
    if (n.startsWith(S("edJE")) || n.startsWith(S("lbXM")))
        return n + S("_0") + QString::number(k);
    // The last character is dropped whatever it is, so a name passed here must end in a spare "0",
    // and k must stay a single digit for the length to hold.
    return n.left(n.size() - 1) + QString::number(k);
}

QLineEdit* gzSplitEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

} // namespace

TfrmMZSF_FP0000_CF0000_New::TfrmMZSF_FP0000_CF0000_New(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_FP0000_CF0000_New"));
    setWindowTitle(S("广州门诊票据信息"));
    // Customising the hints with just the title leaves out the system close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(720, 600);
    Label1 = new QLabel(S("票据张数:"), this);
    edFPZS00 = new QSpinBox(this);
    edFPZS00->setObjectName(S("edFPZS00"));
    // Zero is a valid count: it means that the source invoice is printed unsplit.
    edFPZS00->setRange(0, GuangzhouSplitModel::MaxInvoices);
    edFPZS00->setValue(1);
    edFPZS00->setReadOnly(true);
    // The box just displays the count. The add and remove buttons change it in the model, and
    // showModel writes it here.
    edFPZS00->setEnabled(false);
    edFPZS00->setStyleSheet(S("color: red"));
    btnAdd = widgets::button(this, "btnAdd", "增加(&A)");
    btnDec = widgets::button(this, "btnDec", "减少(&D)");
    BtnPrint = widgets::button(this, "BtnPrint", "打印(&P)");
    btnPreview = widgets::button(this, "btnPreview", "预览(&V)");
    BtnExit = widgets::button(this, "BtnExit", "退出(&X)");
    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, edFPZS00, btnAdd, btnDec, BtnPrint, btnPreview, BtnExit})
        top->addWidget(w);
    top->addStretch();
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(S("PageControl"));
    // Tabs are added in order of k, so a tab's index is its invoice number, which the tab handler,
    // the preview and showModel rely on. The handler is connected further down, so filling the
    // control doesn't call it.
    for (int k = 0; k <= GuangzhouSplitModel::MaxInvoices; ++k)
        PageControl->addTab(makeTab(k), k == 0 ? S("原发票 ") : S("新发票&") + QString::number(k) + u' ');
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PageControl, 1);

    connect(btnAdd, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            // A refusal is the text to show.
            if (std::optional<QString> refusal = m_model.add())
                ui::message(this, S("提示"), *refusal, ui::Icon::Information);
            showModel();
        });
    });
    connect(btnDec, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            m_model.remove();
            showModel();
        });
    });
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int k) {
        // showModel hides tabs and sets the index, which also raises this signal; m_filling keeps
        // those changes out of the model. The index is -1 when no tab is current.
        if (m_filling || k < 0)
            return;
        m_model.setActiveTab(k);
        // gInv() follows the tab on view, so code reading the global record sees the invoice the
        // user is looking at.
        invoice::gInv() = m_model.CopyTabToInvoiceRecord(k);
    });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPrintClick(); }); });
    connect(btnPreview, &QPushButton::clicked, this,
            [this] { ui::guard(this, [this] { PrintSplitInvoice(PageControl->currentIndex(), S("N")); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TfrmMZSF_FP0000_CF0000_New::makeTab(int k)
{
    Tab& t = tabs[size_t(k)];
    auto* sheet = new QWidget(this);
    sheet->setObjectName(S("TabSheet0") + QString::number(k));
    t.sheet = sheet;
    t.edFPH = gzSplitEdit(sheet, gzSplitName("edFPH00", k));
    t.edFPXH = gzSplitEdit(sheet, gzSplitName("edFPXH00", k));
    t.edFPRQ = gzSplitEdit(sheet, gzSplitName("edFPRQ00", k));
    t.edxm = gzSplitEdit(sheet, gzSplitName("edxm00", k));
    t.edjsfs = gzSplitEdit(sheet, gzSplitName("edjsfs00", k));
    t.edzfbl = gzSplitEdit(sheet, gzSplitName("edzfbl00", k));
    t.edsfy = gzSplitEdit(sheet, gzSplitName("edsfy00", k));
    t.eddxje = gzSplitEdit(sheet, gzSplitName("eddxje00", k));
    // Tabs 2 and up have no bank card edit. The pointer stays null there, so each use has to test
    // it.
    if (k <= 1)
        t.edyhkje = gzSplitEdit(sheet, gzSplitName("edyhkje00", k));
    t.lbXM14 = new QLabel(sheet);
    t.lbXM14->setObjectName(gzSplitName("lbXM14", k));
    auto* g = new QGridLayout(sheet);
    auto* title = new QLabel(S("广东省医疗机构门诊收费专用收据"), sheet);
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    g->addWidget(title, 0, 0, 1, 6);
    g->addWidget(new QLabel(S("发票号:"), sheet), 1, 0);
    g->addWidget(t.edFPH, 1, 1);
    g->addWidget(new QLabel(S("NO："), sheet), 1, 2);
    g->addWidget(t.edFPXH, 1, 3);
    g->addWidget(new QLabel(S("日期:"), sheet), 1, 4);
    if (k == 0) {
        g->addWidget(t.edFPRQ, 1, 5);
    } else {
        // New tabs show a picker in place of the text edit. The edit still exists, hidden, because
        // showModel fills it on every tab.
        t.edFPRQ->setVisible(false);
        t.DtFPRQ = new QDateEdit(sheet);
        t.DtFPRQ->setObjectName(S("DtFPRQ0") + QString::number(k));
        t.DtFPRQ->setDisplayFormat(S("yyyy-MM-dd"));
        g->addWidget(t.DtFPRQ, 1, 5);
        connect(t.DtFPRQ, &QDateEdit::dateChanged, this, [this, k](const QDate& d) {
            // Dates set by showModel raise this signal too; just the user's own changes may reach
            // the model.
            if (!m_filling)
                m_model.setDate(k, d);
        });
    }
    g->addWidget(new QLabel(S("姓 名"), sheet), 2, 0);
    g->addWidget(t.edxm, 2, 1);
    g->addWidget(new QLabel(S("结算方式"), sheet), 2, 2);
    g->addWidget(t.edjsfs, 2, 3);
    g->addWidget(new QLabel(S("自付比例"), sheet), 2, 4);
    g->addWidget(t.edzfbl, 2, 5);
    for (int f = 0; f < GzSplitFields; ++f) {
        t.amounts[size_t(f)] = gzSplitEdit(sheet, gzSplitName(GzSplitAmountNames[f].name, k));
        t.amounts[size_t(f)]->setAlignment(Qt::AlignRight);
        // Three fields a row, each taking a caption column and an edit column: f = 7 lands in row
        // 5, columns 2 and 3. Ten fields end in row 6, which leaves row 7 to the bank card.
        const int row = 3 + f / 3, col = (f % 3) * 2;
        // This caption comes from the model's ratioText, so the tab's own label takes the place of
        // the fixed text in the table.
        QWidget* caption = f == int(GzSplitField::SelfPayTotal) ? static_cast<QWidget*>(t.lbXM14)
                                                                 : new QLabel(S(GzSplitAmountNames[f].caption), sheet);
        g->addWidget(caption, row, col);
        g->addWidget(t.amounts[size_t(f)], row, col + 1);
    }
    if (t.edyhkje) {
        g->addWidget(new QLabel(S("其中银行卡"), sheet), 7, 0);
        g->addWidget(t.edyhkje, 7, 1);
    }
    g->addWidget(new QLabel(S("合计人民币(大写)"), sheet), 8, 0);
    g->addWidget(t.eddxje, 8, 1, 1, 3);
    g->addWidget(new QLabel(S("收费员:"), sheet), 9, 0);
    g->addWidget(t.edsfy, 9, 1);
    g->addWidget(new QLabel(S("收费单位章:"), sheet), 9, 2);
    g->addWidget(new QLabel(S("琮溪省中医院"), sheet), 9, 3);
    g->addWidget(new QLabel(S("广东省财政厅监制"), sheet), 10, 0, 1, 6);
    return sheet;
}

void TfrmMZSF_FP0000_CF0000_New::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again. Loading a second time would open the model afresh and lose the
    // split on screen.
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        // The load comes before open, which takes its record from gInv().
        invoice::GuangzhouInvoiceData(hisDb()).LoadGuangzhouNewInvoiceView(m_model.settlementNo, m_model.invoiceId, m_model.patientId,
                                                                           m_model.reprintFlag, m_model.invoiceSerial);
        m_model.open(invoice::gInv(), session::chargeParameters.invoicePaper.splitInvoices.trimmed() == u"Y");
        // Visibility depends on what the model learned in open, so it is set after it.
        for (QWidget* w : std::initializer_list<QWidget*>{Label1, edFPZS00, btnAdd, btnDec})
            w->setVisible(m_model.countControls());
        BtnPrint->setVisible(m_model.printVisible());
        showModel();
    });
}

void TfrmMZSF_FP0000_CF0000_New::showModel()
{
    // Set for the whole copy, since setting dates and hiding tabs raise the same signals as the
    // user's actions.
    m_filling = true;
    edFPZS00->setValue(m_model.count());
    for (int k = 0; k <= GuangzhouSplitModel::MaxInvoices; ++k) {
        Tab& w = tabs[size_t(k)];
        const GzSplitTab& t = m_model.tab(k);
        PageControl->setTabVisible(k, m_model.tabShown(k));
        w.edFPH->setText(t.invoiceId);
        w.edFPXH->setText(t.serial);
        w.edFPRQ->setText(t.date);
        w.edxm->setText(t.name);
        w.edjsfs->setText(t.payMethod);
        w.edzfbl->setText(t.feeClassName);
        w.edsfy->setText(t.cashier);
        w.eddxje->setText(t.words);
        if (w.edyhkje)
            w.edyhkje->setText(t.bankCard);
        w.lbXM14->setText(t.ratioText);
        for (int f = 0; f < GzSplitFields; ++f)
            w.amounts[size_t(f)]->setText(t.amounts[size_t(f)]);
        // A tab without a valid date leaves its picker as it stands.
        if (w.DtFPRQ && t.pickerDate.isValid())
            w.DtFPRQ->setDate(t.pickerDate);
    }
    // The index is set last, because hiding the current tab makes Qt move to another one.
    PageControl->setCurrentIndex(m_model.activeTab());
    m_filling = false;
}

// Saves the split under the current count and tells the model the new ids and serials. On failure
// it shows the error and returns false with the model not marked, so a later preview or print
// tries again.
bool TfrmMZSF_FP0000_CF0000_New::registerSplit()
{
    const int n = m_model.count();
    const SplitRegistration r = RegisterTemplateSplit(
        hisDb(),
        {common::SafeStrToId(m_model.invoiceId), m_model.reprintFlag, false, session::gOperatorId, session::gOperatorName, 10000}, n,
        m_model.even(n));
    if (!r.ok()) {
        ui::ShowMessageForm(S("操作失败"), r.message, r.detail);
        return false;
    }
    m_model.registered(r.ids, r.serials);
    // The count must not change once rows exist for it, so both buttons are locked.
    for (QWidget* w : std::initializer_list<QWidget*>{btnAdd, btnDec})
        w->setEnabled(false);
    showModel();
    return true;
}

bool TfrmMZSF_FP0000_CF0000_New::PrintSplitInvoice(int k, const QString& printFlag)
{
    // The totals are checked before anything is saved or sent to the printer.
    if (std::optional<QString> refusal = m_model.CheckSplitTotals()) {
        ui::message(this, S("提示"), *refusal, ui::Icon::Information);
        return false;
    }
    invoice::gInv() = m_model.CopyTabToInvoiceRecord(k);
    invoice::InvoicePrinter printer(this);
    const int n = m_model.count();
    // Without new invoices the source invoice goes to the printer under its own id, and nothing is
    // registered.
    if (n == 0) {
        printer.guangzhouTemplateInvoice(m_model.settlementNo, m_model.invoiceId, m_model.patientId, printFlag, 1, S("N"),
                                         m_model.reprintFlag, invoice::gInv().serialNo);
        return true;
    }
    // The source tab of a split has nothing to print. It counts as success, so the caller doesn't
    // take it for a refusal.
    if (k == 0)
        return true;
    if (printFlag == u"Y")
        ui::message(this, S("打印提示"), S("请确认在打印机中已放好发票? 正准备打印第【 ") + QString::number(k) + S(" 】张发票"),
                    ui::Icon::Information);
    // The whole split is registered at its first preview or print, once.
    if (!m_model.isRegistered() && !registerSplit())
        return false;
    // The tab is copied again because registering gave it a new id and serial, which the copy made
    // above may predate.
    invoice::gInv() = m_model.CopyTabToInvoiceRecord(k);
    // One new invoice prints from its own registered row.
    const QString invoiceId = n == 1 ? QString::number(m_model.registeredId(1)) : m_model.invoiceId;
    // The printer gets the source id for several invoices and tells them apart by serial: with n =
    // 3, three calls pass the same id, the count 3 and a different tab's serialNo.
    printer.guangzhouTemplateInvoice(m_model.settlementNo, invoiceId, m_model.patientId, printFlag, n, S("N"), m_model.reprintFlag,
                                     invoice::gInv().serialNo);
    // The last invoice closes the dialog. That also hides it, which ends the loop in
    // BtnPrintClick.
    if (k == n)
        accept();
    return true;
}

void TfrmMZSF_FP0000_CF0000_New::BtnPrintClick()
{
    // An unsplit invoice needs one call, and PrintSplitInvoice takes its path for a count of zero.
    if (m_model.count() == 0) {
        PrintSplitInvoice(1, S("Y"));
        return;
    }
    // The loop stops at the first refusal, or when the last invoice has closed the window. The
    // first pass registers the split and the later ones reuse it.
    for (int k = 1; k <= GuangzhouSplitModel::MaxInvoices && isVisible(); ++k)
        if (m_model.tabShown(k) && !PrintSplitInvoice(k, S("Y")))
            return;
}

} // namespace his::receipts
