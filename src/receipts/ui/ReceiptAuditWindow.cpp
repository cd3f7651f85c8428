/*
 * Shows the receipts used in a period, lets the operator mark them audited and reopens each one in
 * the form that suits its type. QueryUsage gathers the filter fields, keeps the result in m_rows,
 * fills the grid model and the totals, and selects the first row. Every row action then goes
 * through current(), which uses the grid's row number as an index into m_rows, so the two must
 * stay in the same order. The decisions belong to ReceiptAudit; this window passes it a row and
 * acts on the answer. Lookups are filled on the first show, not in the constructor.
 */
#include "ReceiptAuditWindow.h"

#include "ReceiptWidgets.h"
#include "printing/ui/Widgets.h"
#include "accounts/ui/SettlementDetailWindows.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "common/engine/DateConversions.h"
#include "common/engine/Lookups.h"
#include "interfaces/ui/CardEntryControls.h"
#include "invoice/engine/InvoiceValues.h"
#include "invoice/ui/InvoicePrinting.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "receipts/engine/ReceiptAudit.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"
#include "widgets/ui/WindowHost.h"
#include "slips/ui/DayListPrinting.h"
#include "slips/ui/DepositSlipPrinting.h"
#include "slips/ui/HandInReports.h"
#include "slips/ui/RegistrationSlipPrinting.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::receipts {

namespace {

// A new rules object is built for each call, so nothing is carried from one action to the next and
// the operator logged in at that moment is used.
ReceiptAudit auditRules() { return ReceiptAudit(hisDb(), operatorAsk(), session::loggedInOperator()); }

QLabel* legendBox(QWidget* parent, const QString& colour)
{
    auto* l = new QLabel(parent);
    l->setFixedSize(12, 12);
    // Passing the colour through QColor turns a colour name into the "#rrggbb" form, so "red"
    // becomes "#ff0000" in the style sheet.
    l->setStyleSheet(S("background:%1").arg(QColor(colour).name()));
    return l;
}

// Grid column titles by field, in the order the grid shows them.
const std::initializer_list<widgets::Column> AuditColumns = {
    {"PLMC00", "票据类别"}, {"PJH000", "票据号"},     {"PJXH00", "票据序号"},   {"DYRQ00", "打印日期"},
    {"DYSJ00", "打印时间"}, {"CZYXM0", "操作员"},     {"XM0000", "病人姓名"},   {"XJJE00", "现金金额"},
    {"ZZJE00", "转账金额"}, {"YHKJE0", "银行卡金额"}, {"DZQBJE", "电子钱包"},   {"PJZTMC", "状态"},
    {"SFDY00", "是否打印"}, {"SFBD00", "是否补打"},   {"HSRQ00", "回收日期"},   {"HSCZXM", "回收操作员"},
    {"PJZT00", "PJZT00"},   {"XJJE01", "XJJE01"},     {"QRBZ00", "QRBZ00"},     {"JZDH00", "JZDH00"},
    {"PLBH00", "PLBH00"},   {"OLDPJH", "OLDPJH"},     {"FZPJH0", "FZPJH0"},     {"BRID00", "BRID00"},
    {"GHH000", "GHH000"},   {"PJBH00", "PJBH00"},     {"ZZJE01", "ZZJE01"},     {"YHKJE1", "YHKJE1"}};
// The first 16 of the 28 entries above are shown, from PLMC00 to HSCZXM; QueryUsage hides
// positions 16 to 27. A new visible column must go before PJZT00 and raise this number.
constexpr int AuditShownColumns = 16;
// Positions counted from 0 in AuditColumns: XJJE00 is 7, ZZJE00 is 8 and YHKJE0 is 9. rowChanged
// retitles columns by these numbers, so inserting an entry before them means changing them too.
constexpr int CashColumn = 7, TransferColumn = 8, CardColumn = 9;

} // namespace

// Builds the controls, the layout and the connections without touching the database; showEvent
// does the reading. The grid and its model have to exist before the filter and the selection
// connection, which both use them.
TfrmMZSF_PJ0000_JH0000::TfrmMZSF_PJ0000_JH0000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_PJ0000_JH0000"));
    setWindowTitle(S("门诊票据使用稽核"));
    // Closing destroys the window, so a pointer kept by a caller becomes invalid and the next
    // opening starts with fresh filter fields.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 640);
    period.create(this, his::widgets::PeriodPickers::Dates::Typed);
    period.fromTime->setTime(QTime(0, 0, 1));
    period.toTime->setTime(QTime(23, 59, 59));
    edPJLXMC = new QComboBox(this);
    edPJLXMC->setObjectName(S("edPJLXMC"));
    edCZY000 = widgets::staffLookup(this, "edCZY000", S("VW_SF_SFY000"));
    edGHH000 = new QLineEdit(this);
    edGHH000->setObjectName(S("edGHH000"));
    edBRBLH0 = new QLineEdit(this);
    edBRBLH0->setObjectName(S("edBRBLH0"));
    edICKH00 = new QLineEdit(this);
    edICKH00->setObjectName(S("edICKH00"));
    BtnReadK = widgets::button(this, "BtnReadK", "读卡");
    edYYJC00 = new ui::TExpandComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    CBPJZT = new ui::TExpandComboBox(this);
    CBPJZT->setObjectName(S("CBPJZT"));
    // QueryUsage passes the position in this list, not the entry in Values. The last item
    // therefore reaches the filter as 5, although its value is empty, and reordering the items
    // would change what is queried.
    CBPJZT->addItems({QString(), S("有效的票据"), S("作废的票据"), S("合并的票据"), S("拆分的票据"), S("冲销的票据")});
    CBPJZT->Values = {QString(), S("0"), S("1"), S("2"), S("3"), QString()};
    btnQuery = widgets::button(this, "btnQuery", "查询(&U)");
    btnExit = widgets::button(this, "btnExit", "退出(&X)");
    btnSpecialPrint = widgets::button(this, "btnSpecialPrint", "特殊打印(&T)");
    btnPrint = widgets::button(this, "btnPrint", "打印(&P)");
    btnDetail = widgets::button(this, "btnDetail", "详细信息(&R)");
    btnFeeList = widgets::button(this, "btnFeeList", "清单明细(&Q)");
    m_model = new widgets::RowsModel(this);
    m_model->foreground = [](const db::Row& r) { return QColor(auditColour(r)); };
    // The background is independent of the text colour above, so a row can carry its legend colour
    // and the cyan mark together.
    m_model->background = [](const db::Row& r) { return auditOnSettlement(r) ? QColor(Qt::cyan) : QColor(); };
    DBGridEh1 = widgets::gridView(this, "DBGridEh1", m_model);
    // Sorting by header click must stay off: current() takes the grid's row number as the index
    // into m_rows, and a sorted view would make the buttons act on a different receipt.
    DBGridEh1->setSortingEnabled(false);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_filter = new printing::TDbGridEhFilter(*DBGridEh1);
    lblCount = new QLabel(this);
    lblCount->setObjectName(S("lblCount"));
    lblCash = new QLabel(this);
    lblCash->setObjectName(S("lblCash"));
    lblTransfer = new QLabel(this);
    lblTransfer->setObjectName(S("lblTransfer"));
    lblCard = new QLabel(this);
    lblCard->setObjectName(S("lblCard"));
    lblWallet = new QLabel(this);
    lblWallet->setObjectName(S("lblWallet"));
    pmGrid = new QMenu(this);
    // The object name and the caption are set together, so an action can be found by name whatever
    // its visible text is.
    const auto entry = [this](const char* name, const char* caption) {
        QAction* a = pmGrid->addAction(S(caption));
        a->setObjectName(S(name));
        return a;
    };
    N_JZXX = entry("N_JZXX", "显示结账详细信息...");
    N_QDMX = entry("N_QDMX", "显示清单明细信息...");
    N_GL = entry("N_GL", "过滤...");
    N_SX = entry("N_SX", "刷新...");
    N_SH = entry("N_SH", "审核");
    N_QXSH = entry("N_QXSH", "取消审核");

    auto* f = new QGridLayout;
    period.addTo(*f, 0, this, "使用时间");
    printing::placeRow(*f, 0, 6, this, {{"票据类型", edPJLXMC}});
    printing::placeRow(*f, 1, 0, this,
                       {{"操 作 员", edCZY000}, {"挂号号", edGHH000}, {"病历号", edBRBLH0}, {"就诊卡号", edICKH00}, {nullptr, BtnReadK}});
    printing::placeRow(*f, 2, 0, this, {{"分院简称", edYYJC00}, {"票据状态", CBPJZT}});
    f->addWidget(btnQuery, 2, 7);
    f->addWidget(btnExit, 2, 8);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(S("统计结果列表:"), this));
    bar->addStretch();
    for (QPushButton* b : {btnSpecialPrint, btnPrint, btnDetail, btnFeeList})
        bar->addWidget(b);
    auto* footer = new QHBoxLayout;
    footer->addWidget(new QLabel(S("票据数:"), this));
    footer->addWidget(lblCount);
    footer->addWidget(new QLabel(S("票面合计:"), this));
    for (QLabel* l : {lblCash, lblTransfer, lblCard, lblWallet})
        footer->addWidget(l);
    footer->addStretch();
    auto* legend = new QHBoxLayout;
    // The legend is built from the list that auditLegend() returns, so a kind added there appears
    // here without a change to the layout.
    for (const AuditColour& c : auditLegend()) {
        legend->addWidget(legendBox(this, S(c.colour)));
        legend->addWidget(new QLabel(S(c.legend), this));
    }
    legend->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1);
    layout->addLayout(footer);
    layout->addLayout(legend);

    // Wraps a handler so that it runs inside ui::guard. The handler is captured by value because
    // the connection outlives this constructor; a reference to it would dangle by the time of the
    // first click.
    const auto guarded = [this](auto fn) { return [this, fn] { ui::guard(this, [&] { fn(); }); }; };
    connect(btnQuery, &QPushButton::clicked, this, guarded([this] { QueryUsage(); }));
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnDetail, &QPushButton::clicked, this, guarded([this] { ShowReceiptDetail(); }));
    connect(btnFeeList, &QPushButton::clicked, this, guarded([this] { ShowFeeList(); }));
    connect(btnPrint, &QPushButton::clicked, this, guarded([this] { btnPrintClick(); }));
    connect(btnSpecialPrint, &QPushButton::clicked, this, guarded([this] { btnSpecialPrintClick(); }));
    connect(N_JZXX, &QAction::triggered, this, guarded([this] { ShowSettlement(); }));
    connect(N_QDMX, &QAction::triggered, this, guarded([this] { ShowFeeList(); }));
    connect(N_GL, &QAction::triggered, this, [this] { m_filter->ShowFilterDialog(); });
    // This entry only removes the grid filter and does not read the database again; for new data
    // the operator uses the query button.
    connect(N_SX, &QAction::triggered, this, [this] { m_filter->ClearFilter(); });
    connect(N_SH, &QAction::triggered, this, guarded([this] { SetAudited(true); }));
    connect(N_QXSH, &QAction::triggered, this, guarded([this] { SetAudited(false); }));
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this] { m_filter->ShowFilterDialog(); });
    // The connection belongs to the selection model the grid has at this moment. Giving the grid
    // another model later would replace the selection model, and the buttons would stop following
    // the current row.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ui::guard(this, [this] { rowChanged(); }); });
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Refreshes the enabled state of the menu entries before the menu opens, so the audit
        // entries fit the current row. The position arrives in viewport coordinates, which is why
        // the viewport maps it to the screen.
        rowChanged();
        pmGrid->popup(DBGridEh1->viewport()->mapToGlobal(at));
    });
    // activated fires only when the user picks an item, so filling the combo box in showEvent does
    // not start a query.
    connect(edPJLXMC, &QComboBox::activated, this, guarded([this] { QueryUsage(); }));
    connect(CBPJZT, &QComboBox::activated, this, guarded([this] { QueryUsage(); }));
    // The number read replaces whatever was typed, and the query follows at once, with an empty
    // number too if that is what the read returned.
    connect(BtnReadK, &QPushButton::clicked, this, guarded([this] {
                const cards::ReadCard card = cards::ReadAndCheckIcCard(S("1"));
                edICKH00->setText(card.cardNo);
                QueryUsage();
            }));
    edICKH00->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(edPJLXMC), static_cast<QWidget*>(period.fromDate), static_cast<QWidget*>(period.fromTime),
                       static_cast<QWidget*>(period.toDate), static_cast<QWidget*>(period.toTime)})
        w->installEventFilter(this);
    // Nothing has been queried yet, so the row buttons start disabled; rowChanged enables them
    // once m_rows has content.
    for (QPushButton* b : {btnSpecialPrint, btnPrint, btnDetail, btnFeeList})
        b->setEnabled(false);
}

// Prepares the filter fields on the first show only, since Qt sends this event again each time a
// hidden window reappears and the lists would otherwise be filled twice.
void TfrmMZSF_PJ0000_JH0000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before the loading starts, so a failed load is not repeated on the next show.
    m_shown = true;
    ui::guard(this, [this] {
        // The period starts on the server's day rather than the workstation's, so a wrong local
        // clock does not shift the query.
        const QDate today = hisDb().serverNow().date();
        period.fromDate->setDate(today);
        period.toDate->setDate(today);
        edPJLXMC->addItem(S("所有票据"));
        for (const db::Row& r : hisDb().query(S("SELECT PLMC00 FROM VW_BM_PJLXB0 WHERE PLBH00 IN ('0', '1', '2', '5', '7', '11') ORDER BY PLBH00")))
            edPJLXMC->addItem(r.str(u"PLMC00").trimmed());
        // The entry for all branches carries the code "0", the same value QueryUsage falls back to
        // when the box has no value.
        widgets::fillCodes(*edYYJC00, hisDb().query(S("SELECT YYJC00, YYID00 FROM XT_YYXX00 WHERE 1 = 1 ORDER BY YYID00")), "YYJC00",
                           "YYID00", S("全 部"), S("0"));
        widgets::applyLookupSettings(*edCZY000);
        cards::SetupCardNoEdit(BtnReadK, edICKH00);
    });
}

void TfrmMZSF_PJ0000_JH0000::closeEvent(QCloseEvent* event)
{
    m_filter->ClearFilter();
    QWidget::closeEvent(event);
}

// Handles key presses for the card number field and for the fields from the receipt type to the
// end time. Returning true consumes the key; everything else goes on to the base class.
bool TfrmMZSF_PJ0000_JH0000::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == edICKH00) {
        bool accepted = false;
        // An exception must not leave a Qt event handler, so a failed card entry is caught here
        // and the field is emptied, which leads to the empty-field case below.
        try {
            accepted = interfaces::MagneticCardKeyPress(S("1"), S("1"), edICKH00, key);
        } catch (const std::exception&) {
            edICKH00->clear();
        }
        Q_UNUSED(accepted);
        if (edICKH00->text().trimmed().isEmpty() && (key == Qt::Key_Return || key == Qt::Key_Enter))
            return true;   // the focus stays
        return QWidget::eventFilter(watched, event);
    }
    if (key == Qt::Key_Down && watched == edPJLXMC) {
        edPJLXMC->showPopup();
        return true;
    }
    // Enter walks through the filter: receipt type, start date, start time, end date, end time,
    // then the operator. The last branch serves the end time, so any field newly given this filter
    // would also jump to the operator unless it gets its own case.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QWidget* next = watched == edPJLXMC          ? static_cast<QWidget*>(period.fromDate)
                        : watched == period.fromDate ? static_cast<QWidget*>(period.fromTime)
                        : watched == period.fromTime ? static_cast<QWidget*>(period.toDate)
                        : watched == period.toDate   ? static_cast<QWidget*>(period.toTime)
                                                     : static_cast<QWidget*>(edCZY000);
        next->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the receipts for the current filter and rebuilds everything that depends on them: grid,
// hidden columns, totals, selection and buttons. It is the one place that assigns m_rows, and
// SetAudited calls it to show the changed mark.
void TfrmMZSF_PJ0000_JH0000::QueryUsage()
{
    // The grid filter was chosen for the old rows, so it is dropped before new ones are loaded.
    m_filter->ClearFilter();
    ReceiptAudit::Filter f;
    f.typeName = edPJLXMC->currentText();
    f.from = QDateTime(period.fromDate->date(), period.fromTime->time());
    f.to = QDateTime(period.toDate->date(), period.toTime->time());
    f.cardNo = edICKH00->text();
    f.operatorName = edCZY000->text();
    f.recordNo = edBRBLH0->text();
    f.registrationNo = edGHH000->text();
    f.branchId = edYYJC00->currentValue().isEmpty() ? S("0") : edYYJC00->currentValue();
    // A combo box without a selection reports -1, which is turned into 0, the blank entry that
    // sets no state.
    f.state = CBPJZT->currentIndex() < 0 ? 0 : CBPJZT->currentIndex();
    f.newestFirst = QString(session::gRegSlipType).trimmed() == u"9";
    // m_rows and the model are filled from the same result in consecutive steps; changing one
    // without the other would break the row numbers current() depends on.
    m_rows = auditRules().QueryUsage(f);
    widgets::showColumns(*m_model, m_rows, AuditColumns);
    for (int c = AuditShownColumns; c < int(AuditColumns.size()); ++c)
        DBGridEh1->setColumnHidden(c, true);
    // Widens the receipt serial column, position 2, to ten digits in the grid's own font.
    DBGridEh1->setColumnWidth(2, 10 * DBGridEh1->fontMetrics().horizontalAdvance(u'0'));
    const ReceiptAudit::Totals t = ReceiptAudit::totals(m_rows);
    Money wallet;
    // The wallet amount is added up here from DZQBJE, apart from the other three sums. With no
    // rows it stays at its initial value.
    for (const db::Row& r : m_rows)
        wallet += r.money(u"DZQBJE");
    lblCount->setText(QString::number(t.count));
    lblCash->setText(t.cash.plainText());
    lblTransfer->setText(t.transfer.plainText());
    lblCard->setText(t.card.plainText());
    lblWallet->setText(wallet.plainText());
    // With results the focus goes to the grid so the arrow keys work at once; without any it goes
    // back to the start date for another try.
    if (!m_rows.empty()) {
        DBGridEh1->selectRow(0);
        DBGridEh1->setFocus();
    } else {
        period.fromDate->setFocus();
    }
    // Called directly because an empty result selects no row, and the buttons would otherwise stay
    // enabled from the previous query.
    rowChanged();
}

// Returns a copy of the row, so callers can run QueryUsage or a dialog without losing it. The
// range check covers an empty list and a grid position beyond the loaded rows.
std::optional<db::Row> TfrmMZSF_PJ0000_JH0000::current() const
{
    const int row = DBGridEh1->currentIndex().isValid() ? DBGridEh1->currentIndex().row() : -1;
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows[row];
}

void TfrmMZSF_PJ0000_JH0000::rowChanged()
{
    // The buttons depend on whether there are rows at all, not on a row being current; each
    // handler therefore checks current() itself.
    for (QPushButton* b : {btnSpecialPrint, btnPrint, btnDetail, btnFeeList})
        b->setEnabled(!m_rows.empty());
    const auto row = current();
    if (!row)
        return;
    const QString type = row->str(u"PLBH00").trimmed();
    // Types "1" and "3" count as invoices, for which the cash column is headed as the invoice
    // amount. A row of type "0", for example, brings back the cash heading, so the title follows
    // the row under the cursor.
    const bool invoice = type == u"1" || type == u"3";
    m_model->setHeaderData(CashColumn, Qt::Horizontal, invoice ? S("发票金额") : S("现金金额"));
    if (invoice && QString(session::chargeParameters.receipts.fpjhjzyhkptsfxs) == u"N") {
        DBGridEh1->setColumnHidden(TransferColumn, true);
        DBGridEh1->setColumnHidden(CardColumn, true);
        m_model->setHeaderData(TransferColumn, Qt::Horizontal, QString());
        m_model->setHeaderData(CardColumn, Qt::Horizontal, QString());
    } else if (!invoice) {
        m_model->setHeaderData(TransferColumn, Qt::Horizontal, S("转帐金额"));
        m_model->setHeaderData(CardColumn, Qt::Horizontal, S("银行卡金额"));
    }
    // The mark decides which audit action is offered: "0" allows auditing and "1" allows taking it
    // back.
    const QString mark = row->str(u"QRBZ00").trimmed();
    if (mark == u"0") {
        N_SH->setEnabled(true);
        N_QXSH->setEnabled(false);
    } else if (mark == u"1") {
        N_SH->setEnabled(false);
        N_QXSH->setEnabled(true);
    }
}

// Asks the rules what kind of document the receipt stands for and opens the matching preview or
// print. The values in the answer are already prepared, so each case only hands them on; a new
// kind needs its own case, as there is no default branch.
void TfrmMZSF_PJ0000_JH0000::ShowReceiptDetail()
{
    const auto row = current();
    if (!row)
        return;
    const ReceiptDetail d = auditRules().ShowReceiptDetail(*row);
    switch (d.kind) {
    case ReceiptDetail::Nothing:
        return;
    // A refusal puts the focus back on the grid, while Nothing leaves it where it is.
    case ReceiptDetail::Refused:
        DBGridEh1->setFocus();
        return;
    case ReceiptDetail::Invoice:
        // The shared invoice number is set before the preview starts, so during the preview it
        // holds this receipt and not one opened earlier.
        invoice::gCurrentInvoiceNo = row->integer(u"PJH000");
        invoice::PreviewInvoicesByFormat(d.serialText, d.accountClass, S("2"), d.usageId, d.settlementNo);
        return;
    case ReceiptDetail::GuangzhouInvoice:
        invoice::PrintGuangzhouInvoice(QString::number(d.settlementNo), d.usageId, QString::number(d.patientId), S("M"), S("N"),
                                       d.serialText);
        return;
    case ReceiptDetail::DepositSlips:
        // One receipt can yield several slips, and each is printed as a receipt or as a refund
        // slip according to its own flag.
        for (const ReceiptDetail::Slip& s : d.slips) {
            if (s.receipt)
                slips::PrintDepositReceipt(s.texts);
            else
                slips::PrintDepositRefundSlip(s.texts);
        }
        return;
    case ReceiptDetail::HandInReport:
        slips::PreviewCashierDailyReport(d.sheetNo, d.serialText);
        return;
    case ReceiptDetail::RegistrationSlip: {
        // The values are known only by position, 0 to 15, so this order must match the one
        // ShowReceiptDetail fills. value() gives an empty string for a missing position, so a
        // short list leaves fields blank instead of crashing.
        const QStringList& v = d.slipValues;
        slips::RegistrationSlipValues slip;
        slip.gRegSlipSerialNo = v.value(0);
        slip.gRegSlipRegNo = v.value(1);
        slip.gRegSlipRecordNo = v.value(2);
        slip.gRegSlipPatientName = v.value(3);
        slip.gRegSlipSex = v.value(4);
        slip.gRegSlipBirthDate = common::YmdToChineseDate(v.value(5));
        slip.gRegSlipRegTypeName = v.value(6);
        slip.gRegSlipDeptName = v.value(7);
        slip.gRegSlipDoctorName = v.value(8);
        slip.gRegSlipDate = common::YmdToChineseDate(v.value(9));
        // The time slot and queue text are not in the list; they are looked up with the
        // registration number at position 1.
        const common::RegistrationQueue queue = common::GetRegistrationQueue(v.value(1));
        slip.gRegSlipTime = queue.slot;
        slip.gRegSlipQueueText = queue.queue;
        slip.gRegSlipOperator = v.value(10);
        slip.gRegSlipInsuranceNo = v.value(11);
        slip.gRegSlipFeeText = v.value(12);
        // Position 12 fills both fee texts, so the positions after it continue with 13 and not 14.
        slip.gRegSlipFeeText2 = v.value(12);
        slip.gRegSlipRemark = v.value(13);
        slip.gRegSlipFeeAmount = v.value(14);
        slip.gRegSlipOtherAmount = v.value(15);
        slips::PreviewRegistrationSlip(slip);
        return;
    }
    }
}

void TfrmMZSF_PJ0000_JH0000::ShowFeeList()
{
    const auto row = current();
    if (!row)
        return;
    const qint64 settlement = auditRules().FeeListSettlement(*row);
    // Settlement 0 means there is no fee list to show for this receipt, and the focus returns to
    // the grid.
    if (settlement == 0) {
        DBGridEh1->setFocus();
        return;
    }
    slips::PreviewFeeList(*row, settlement, this);
}

void TfrmMZSF_PJ0000_JH0000::ShowSettlement()
{
    const auto row = current();
    if (!row)
        return;
    const qint64 settlement = auditRules().SettlementOf(*row);
    if (settlement == 0)
        return;
    // The detail window belongs to the main window rather than to this one, so it stays open when
    // the audit window is closed. It is loaded before it is shown.
    auto* w = new accounts::TfrmZYSF_SHOW00_JZXX00(his::widgets::mainWindowWidget());
    w->LoadSettlement(settlement);
    his::widgets::showChildWindow(w);
}

void TfrmMZSF_PJ0000_JH0000::SetAudited(bool audited)
{
    const auto row = current();
    if (!row)
        return;
    // When the change is refused the list stays as it is, with its selection. After a success the
    // query runs again, which also moves the selection back to the first row.
    if (!auditRules().SetAudited(*row, audited)) {
        DBGridEh1->setFocus();
        return;
    }
    QueryUsage();
}

void TfrmMZSF_PJ0000_JH0000::btnPrintClick()
{
    printing::TPrintParam p = printing::OperatorListParam(windowTitle());
    p.Title = session::gHospitalShortName + S("门诊收费员缴款稽核统计表");
    p.SubTitle = S("统计时间:") + period.text();
    // The total line is emptied on purpose of this report's layout: both the caption and the text
    // have to be cleared, as the parameters come prefilled from OperatorListParam.
    p.TotalCaption.clear();
    p.TotalText.clear();
    p.CheckerCaption = S("操作员:");
    // The name printed is the one in the operator filter, so it is blank when the list covers all
    // operators.
    p.CheckerName = edCZY000->text().trimmed();
    p.Grid = printing::sourceOf(*DBGridEh1, printing::GridKind::Extended);
    printing::PrintGridReport(p, this);
}

void TfrmMZSF_PJ0000_JH0000::btnSpecialPrintClick()
{
    // Prints the grid as a plain sheet, with the heading, the period and a signature line. The
    // date comes from the server, so the sheet does not depend on the workstation's clock.
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1), session::gHospitalShortName + windowTitle(),
                             S("统计时间:") + period.text(),
                             S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") +
                                 hisDb().serverNow().date().toString(S("yyyy-MM-dd")));
}

} // namespace his::receipts
