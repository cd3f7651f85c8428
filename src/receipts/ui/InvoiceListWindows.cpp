/*
 * Turns the shared invoice list window into three special-purpose ones by hiding inherited
 * controls, renaming others and adding buttons, and holds two template prints as free functions. A
 * print handler starts from the base's current row and does nothing, or passes number 0, when
 * there is none. The self-service window registers its prints and then searches again, while the
 * cancelled and certificate windows only show documents. Both free functions load a workstation
 * template, stop with a message if it is missing, fill it from data read by the engine and show
 * the finished document.
 */
#include "InvoiceListWindows.h"

#include "ReceiptWidgets.h"
#include "invoice/engine/SelfServiceOperators.h"
#include "invoice/ui/InvoicePrinting.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "receipts/engine/InvoiceListPrints.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Operator.h"
#include "slips/ui/ReportLayout.h"

#include <QCheckBox>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace his::receipts {

namespace {

// Works on controls the base constructor has already created, so it can only be called from the
// constructor body. The controls stay alive and keep their values, which inherited code can go on
// reading.
void hideAll(std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets)
        w->hide();
}

} // namespace

TfrmMZSF_Zzjsfpdy::TfrmMZSF_Zzjsfpdy(QWidget* parent) : TfrmMZSF_FPPrint(InvoiceList::SelfService, parent)
{
    setObjectName(S("frmMZSF_Zzjsfpdy"));
    setWindowTitle(S("自助结算发票打印"));
    // The invoice number field edFPXH00 is not in this list because BtnPrintClick reads the number
    // from it.
    hideAll({lbbrxm, edbrxm, btnHBDY00, btnQDInfo, btnPrintCFQD, CBCXQQ, CB_WDYFP});
    CheckBox1->setText(S("详细信息(&I)"));
    CheckBox1->setChecked(false);
    BtnPrint->setText(S("打印发票(&P)"));
    BitBtn2 = widgets::button(this, "BitBtn2", "结算单补打");
    CheckBox2 = new QCheckBox(S("结 算 单(&U)"), this);
    CheckBox2->setObjectName(S("CheckBox2"));
    m_bar->addWidget(BitBtn2);
    m_bar->addWidget(CheckBox2);
    m_log = new widgets::RowsModel(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(S("Panel1"));
    DBGrid3 = widgets::gridView(Panel1, "DBGrid3", m_log);
    (new QVBoxLayout(Panel1))->addWidget(DBGrid3);
    // The log panel starts hidden to match the unchecked CheckBox2; the toggled connection below
    // keeps the two in step.
    Panel1->hide();
    m_split->addWidget(Panel1);
    // Rows already printed are drawn in red.
    m_model->foreground = [](const db::Row& r) {
        return r.str(u"DYBZ00").trimmed() == u"Y" ? QColor(Qt::red) : QColor();
    };
    connect(CheckBox2, &QCheckBox::toggled, Panel1, &QWidget::setVisible);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn2Click(); }); });
}

// Runs the base handling first, then reads the log for whatever row is current. With no row an
// empty result is shown, so the log of the previous invoice does not stay on screen. BitBtn2Click
// also calls this to bring in the entry it has just recorded.
void TfrmMZSF_Zzjsfpdy::listChanged()
{
    TfrmMZSF_FPPrint::listChanged();
    const db::Row* row = currentRow();
    const db::ResultSet log = row ? StatementPrintLog(hisDb(), row->integer(u"PJH000")) : db::ResultSet();
    widgets::showColumns(*m_log, log,
                         {{"DYRQ00", "操作日期"}, {"DYSJ00", "操作时间"}, {"CZYXM0", "操作员"}, {"SFDY00", "打印标志"},
                          {"PJZT00", "票据状态"}});
}

void TfrmMZSF_Zzjsfpdy::BtnPrintClick()
{
    const db::Row* current = currentRow();
    if (!current)
        return;
    // A copy is taken because dialogs and a new search follow, and the pointer from currentRow()
    // should not be relied on across them.
    const db::Row row = *current;
    ui::DialogAsk ask(this);
    ReprintSettings settings = reprintSettings();
    settings.firstPrint = true;
    InvoiceReprint print(hisDb(), ask, session::loggedInOperator());
    if (session::chargeParameters.invoicePaper.invoiceTypeFlag.trimmed() == u"2") {
        // The Guangzhou format goes through the split window, never printed directly here.
        if (print.refused(row, invoice::IsSelfServiceOperator(hisDb(), row.integer(u"CZYBH0")), settings))
            return;
        openSplitReprint(row);
        SearchInvoices();
        return;
    }
    // An empty result means nothing was registered, so the method leaves before printing and
    // before the receipt number is read again. On success the order is register, print, load the
    // next number, then search, so the list shows the new state.
    const std::optional<ReprintDone> done = print.reprint(row, edFPXH00->text().trimmed(), settings);
    if (!done) {
        DBGrid1->setFocus();
        return;
    }
    printRegistered(row, *done);
    LoadCurrentReceiptNo();
    SearchInvoices();
}

void TfrmMZSF_Zzjsfpdy::BitBtn2Click()
{
    const db::Row* current = currentRow();
    if (!current)
        return;
    const db::Row row = *current;
    ui::DialogAsk ask(this);
    // The statement can be reprinted only while the invoice itself is unprinted: a mark of "Y",
    // with or without padding, ends here with a warning.
    if (row.str(u"DYBZ00").trimmed() == u"Y") {
        ask.tell(S("提示"), S("已打印过发票，不能进行结算单补打！"), Icon::Warning);
        return;
    }
    // Printing comes before recording, so an exception from the print leaves no log entry for a
    // statement that was not produced.
    invoice::PrintSettlementStatement(1, row.integer(u"JZDH00"));
    RecordStatementReprint(hisDb(), ask, session::loggedInOperator(), row);
    listChanged();
}

TfrmMZSF_Qxjsfpdy::TfrmMZSF_Qxjsfpdy(QWidget* parent) : TfrmMZSF_FPPrint(InvoiceList::Cancelled, parent)
{
    setObjectName(S("frmMZSF_Qxjsfpdy"));
    setWindowTitle(S("取消结算发票打印"));
    // BtnPrint is hidden here and BitBtn2 takes its place, so printing in this window runs through
    // BitBtn2Click.
    hideAll({lbJZDH00, edJZDH00, lbbrxm, edbrxm, Label9, edFPXH00, CheckBox1, CB_WDYFP, CBCXQQ, BtnPrint, btnHBDY00, btnQDInfo,
             btnPrintCFQD});
    PLShowDetail->show();
    BitBtn2 = widgets::button(this, "BitBtn2", "打印(&P)");
    m_bar->addWidget(BitBtn2);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn2Click(); }); });
}

void TfrmMZSF_Qxjsfpdy::BitBtn2Click()
{
    const db::Row* row = currentRow();
    // With no current row the settlement number is 0, and the lookup in
    // PrintCancelledSettlementInvoice decides what happens.
    PrintCancelledSettlementInvoice(this, row ? row->integer(u"JZDH00") : 0);
    listChanged();
}

TfrmMZSF_FPZMPrint::TfrmMZSF_FPZMPrint(QWidget* parent) : TfrmMZSF_FPPrint(InvoiceList::Certificate, parent)
{
    setObjectName(S("frmMZSF_FPZMPrint"));
    setWindowTitle(S("门诊病人发票证明打印"));
    hideAll({Label9, edFPXH00, btnHBDY00, btnQDInfo, btnPrintCFQD, CBCXQQ, CB_WDYFP});
    CheckBox1->setText(S("详细信息(&I)"));
    CheckBox1->setChecked(false);
    BtnPrint->setText(S("打印发票证明"));
}

void TfrmMZSF_FPZMPrint::BtnPrintClick()
{
    const db::Row* current = currentRow();
    if (!current)
        return;
    const db::Row row = *current;
    // The paper type picks the route: "1" goes to the Xiamen certificate, and any other value, a
    // blank one included, goes to the preview by format. That preview still takes the text of
    // edFPXH00, although the field is hidden in this window.
    if (session::chargeParameters.invoicePaper.invoiceTypeFlag.trimmed() == u"1")
        invoice::PrintXiamenInvoiceCertificate(row.integer(u"JZDH00"));
    else
        invoice::PreviewInvoicesByFormat(edFPXH00->text(), QString::number(row.integer(u"JFLBID")), S("3"), QString(),
                                         row.integer(u"JZDH00"));
}

void PrintCancelledSettlementInvoice(QWidget* parent, qint64 settlementNo)
{
    ui::DialogAsk ask(parent);
    std::optional<report::Template> loaded = invoice::WorkstationTemplate(S(CancelledInvoiceTemplate));
    if (!loaded) {
        ask.message({}, S("取消结算发票打印模板不存在，请和管理员联系！"), Icon::None);
        return;
    }
    const std::optional<CancelledInvoiceSheet> sheet =
        ReadCancelledSettlementInvoice(hisDb(), ask, session::gHospitalFullName.trimmed(), settlementNo);
    if (!sheet)
        return;
    report::Template& t = *loaded;
    // Memo texts are matched to template objects by exact name, including case. A memo the
    // template does not contain is skipped, so a site can drop fields from its template without an
    // error here.
    for (auto it = sheet->memos.cbegin(); it != sheet->memos.cend(); ++it)
        if (report::TemplateObject* o = t.find(it.key(), Qt::CaseSensitive))
            o->text = it.value();
    // Column names coming from the template are raised to upper case before the lookup, so
    // "jzdh00" finds the entry stored under "JZDH00". A column without an entry gives the default
    // value instead of failing.
    const auto field = [&](const QString& column) { return sheet->fields.value(column.toUpper()); };
    invoice::ShowTemplateDocument(invoice::TemplateItemPages(t, sheet->items, field, S("取消结算发票")), parent);
}

bool PrintTemplateDayList(QWidget* parent, qint64 patientId, qint64 settlementNo)
{
    const DayList list = ReadTemplateDayList(hisDb(), patientId, settlementNo);
    std::optional<report::Template> loaded = invoice::WorkstationTemplate(S(DayListTemplate));
    if (!loaded) {
        ui::DialogAsk(parent).message({}, S("[门诊发票日清单.fr3]打印模板不存在，请和管理员联系！"), Icon::None);
        return false;
    }
    report::Template& t = *loaded;
    if (report::TemplateObject* o = t.find(S("Memo17"), Qt::CaseSensitive))
        o->text = session::gHospitalFullName + S("门诊费用日清单");
    if (report::TemplateObject* o = t.find(S("MemoCZYXM"), Qt::CaseSensitive))
        o->text = S("操作员:") + session::gOperatorName;
    // Column names and values are two parallel lists and must be appended in pairs. Only the first
    // master row is used, and an empty master leaves both lists empty.
    slips::ReportParamRow params;
    if (!list.master.empty())
        for (const QString& c : list.master.columns()) {
            params.columns << c;
            params.values << list.master.first().str(c).trimmed();
        }
    invoice::ShowTemplateDocument(slips::buildReportDocument(t, S("门诊费用日清单"), list.lines, params), parent);
    return true;
}

} // namespace his::receipts
