/*
 * Refunds settled fees in two stages: lines are first approved, then the approved ones are
 * refunded together. LoadSettledFees() brings a patient's fees into the RefundDesk, from an
 * opener's setup calls or from the search here, and refreshGrids() draws the three pending pages
 * and the approved page from it. The desk keeps the lists and does the refund, calling back
 * through RefundWindowHooks for prompts, payout, printing and insurance. The patient panel must be
 * filled before loading, because the desk takes its values from it. m_closing tells closeEvent()
 * when to skip its question.
 */
#include "TfrmMZSF_FYXX00_TuiKuan.h"

#include "RefundDialogs.h"
#include "RefundStatementPrinting.h"
#include "cards/ui/CardNoEntry.h"
#include "common/engine/DateConversions.h"
#include "interfaces/ui/DiseaseChoosers.h"
#include "interfaces/ui/InsuranceFrontDb.h"
#include "interfaces/ui/TFrmMZSF_SFXMXZ.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "invoice/ui/InvoicePrinting.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/Operator.h"
#include "session/Parameter.h"
#include "settle/ui/TfrmMZSF_CASHZF.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/ModuleRights.h"
#include "slips/ui/DepositSlipPrinting.h"
#include "slips/ui/PatientSlipPrinting.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::refunds {

namespace {

// One grid column: the row field to read and the header to show. Entries that leave out the last
// member are shown as plain text.
struct GridColumn {
    const char16_t* field;
    const char* caption;
    bool amount = false;  // shown in two decimals, as the cashier reads money
};

const GridColumn PrescriptionColumns[] = {{u"PJXH00", "票据号"}, {u"CFLSH0", "处方号"}, {u"BCCFH0", "被冲处方号"},
                                          {u"GHH000", "挂号号"}, {u"BRXM00", "病人姓名"}, {u"SRRQ00", "输入日期"},
                                          {u"SRSJ00", "输入时间"}, {u"CFZJE0", "处方总金额", true}, {u"JZDH00", "结账单号"}};
const GridColumn OrderColumns[] = {{u"PJXH00", "票据号"}, {u"YJDJH0", "单据号"}, {u"CXDJH0", "被冲单据号"},
                                   {u"GHH000", "挂号号"}, {u"BRXM00", "病人姓名"}, {u"XB0000", "性别"},
                                   {u"KDRQ00", "开单日期"}, {u"KDSJ00", "开单时间"}, {u"ZJE000", "总金额", true}};
const GridColumn FeeLineColumns[] = {{u"PJXH00", "票据号"}, {u"JZDH00", "结账单号"}, {u"DJH000", "单据号"},
                                     {u"XM0000", "姓名"},   {u"MZH000", "挂号号"},   {u"XMMC00", "项目名称"},
                                     {u"XMDJ00", "收费标准", true}, {u"XMSL00", "数量", true},    {u"HJJE00", "合计金额", true},
                                     {u"ZFJE00", "现金支付", true}, {u"JZJE00", "记账金额", true}, {u"GFJE00", "其它支付", true}};
// Ten headers for the ten cells that refreshGrids() writes per approved item, in the same order.
// The first is blank and stands over the item's id.
const char* const ApprovedHeaders[] = {"", "结账单号", "单据号", "挂号号", "姓名", "操作日期", "操作时间", "金额", "项目类别", "票据号"};

// Read-only stops typing but not setText(), so panel fields can still be filled by code.
QLineEdit* refundEdit(QWidget* parent, const char* name, bool readOnly = true)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

// Whole rows are selected and several may be picked at once, which lets the cashier approve a
// group of lines in one go.
QTableWidget* refundGrid(QWidget* parent, const char* name)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// The column count comes from the size of the array, so a new entry in the table widens the grid
// with no other change. With colour set, rows must carry CXBZ00 and SFYDJ0. Headers are written
// after clear(), which removes them along with the items.
template <size_t N>
void fillRefundGrid(QTableWidget* grid, const std::vector<db::Row>& rows, const GridColumn (&columns)[N], bool colour)
{
    grid->clear();
    grid->setColumnCount(int(N));
    grid->setRowCount(int(rows.size()));
    QStringList headers;
    for (const GridColumn& c : columns)
        headers << S(c.caption);
    grid->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < int(rows.size()); ++r) {
        const db::Row& row = rows[size_t(r)];
        // Only fee lines carry a reversal mark.
        const QString mark = colour ? row.str(u"CXBZ00").trimmed() : QString();
        // An empty mark and "Z" both count as not reversed; any other mark turns the row green.
        // Green is tested first, so a reversed row stays green even when SFYDJ0 is not "1", which
        // alone would make it red.
        const bool reversed = colour && !(mark.isEmpty() || mark == u"Z");
        const bool notDesk = colour && row.str(u"SFYDJ0").trimmed() != u"1";
        for (int c = 0; c < int(N); ++c) {
            const QString text = row.str(columns[c].field).trimmed();
            // Amounts get two decimals, so 12.5 reads 12.50. An empty field stays empty and is not
            // shown as 0.00.
            auto* item = new QTableWidgetItem(columns[c].amount && !text.isEmpty() ? row.money(columns[c].field).toString(2) : text);
            if (reversed)
                item->setForeground(Qt::darkGreen);
            else if (notDesk)
                item->setForeground(Qt::red);
            grid->setItem(r, c, item);
        }
    }
    // Gives the grid a current row, so the approve button has something to act on without a click
    // first.
    if (!rows.empty())
        grid->setCurrentCell(0, 0);
}

// What the refund borrows from the window and the shell.
class RefundWindowHooks : public RefundHooks {
public:
    // Holds the window by reference; the object is created in btnOKClick() and must not outlive
    // that call.
    explicit RefundWindowHooks(TfrmMZSF_FYXX00_TuiKuan& w) : m_w(w) {}
    // Uses the hidden edit that belongs to the loaded patient, not the card field of the search
    // panel.
    bool cardMatchesPatient() override { return cards::CheckCardMatchesPatient(m_w.edICKH01->text()); }
    bool checkAuditor(QString& auditor) override
    {
        return widgets::CheckAuditorIfRequired(S("费用退费审核"), S("审核人"), S("SF_SHRXKHWH"), S("-1"), &auditor);
    }
    // A prompt left without accepting gives nullopt, so no approval reaches the desk. Reason and
    // approver are read before the prompt goes out of scope.
    std::optional<RefundApproval> approvalPrompt() override
    {
        TfrmZYSF_YJJTK0_TKSH00_REG000 prompt(&m_w);
        prompt.SetAuditKind(S("退款"));
        if (ui::runModal(prompt) != QDialog::Accepted)
            return std::nullopt;
        return RefundApproval{prompt.edTKYY00->currentText(), prompt.edTKSHR0->text()};
    }
    void showForm(const QString& caption, const QString& message, const QString& detail) override
    {
        ui::ShowMessageForm(caption, message, detail);
    }
    // Works in three steps: the payout dialog, then slips for returned deposits, then a reminder
    // if the dialog was not completed. Nothing is reported back to the desk, so leaving the dialog
    // cannot stop the refund.
    void payOut(const PayoutSetup& setup) override
    {
        // The payout is already booked on the new settlement; the dialog records how it was handed
        // over under the refund's payment document, in a save of its own.
        bool paid = false;
        {
            // The inner block bounds the lifetime of both objects: the dialog is destroyed first,
            // then the save it works in, and only after that are slips printed or messages shown.
            db::SaveScope save(hisDb());
            settle::TfrmMZSF_CASHZF dialog(save, settle::PaymentTerms{1, setup.lockedAmount, setup.lockedRows}, &m_w);
            dialog.SetPatient(setup.patientId);
            dialog.SetAmounts(setup.difference, setup.difference, Money());
            for (const PayoutSetup::Row& r : setup.rows)
                dialog.AddPaymentRow(r.mode, r.category, r.amount, r.cardNo);
            dialog.SetPaymentDocNo(setup.paymentDocNo);
            dialog.AllowDeposit(setup.depositAllowed);
            // The refund stands whatever happens here: the cashier may leave the dialog.
            dialog.ShowCancel();
            paid = ui::runModal(dialog) == settle::mrOk;
        }
        // A deposit row below zero is money given back. A row of -30 prints a slip for 30, hence
        // the change of sign; other modes, and deposit rows of zero or more, print nothing. This
        // runs even if the dialog was cancelled, because the amounts are already booked.
        for (const PayoutSetup::Row& r : setup.rows)
            if (r.mode == S("预交金") && r.amount < Money())
                slips::PrintDepositRefundSlip({r.mode, m_w.edBRXM00->text(), m_w.edBRBLH0->text(), (-r.amount).toString(), {},
                                               {}, {}, {}, QString::number(setup.paymentDocNo), {}, {}, {}, {}});
        if (!paid) {
            // The cashier still has to hand the money over, so each row is listed with its mode
            // and its amount as booked, sign included.
            QString left;
            for (const PayoutSetup::Row& r : setup.rows)
                left += r.mode + u' ' + r.amount.toString() + S("元\r");
            ui::message(&m_w, S("退款提示"), S("退款已完成,退款金额已按以下方式记入新的结算单,请按此退还病人:\r") + left,
                        Icon::Warning);
        }
    }
    void printInvoice(const QString& serial, const QString& accountClass, qint64 settlementNo,
                      const std::optional<Money>& insAccountBalance) override
    {
        // The balance travels inside the ending structure; an empty optional is passed on as
        // empty, not turned into zero.
        invoice::SettlementEnding ending;
        ending.insAccountBalance = insAccountBalance;
        invoice::PrintOutpatientInvoice(serial, accountClass, settlementNo, ending);
    }
    void printStatement(qint64 settlementNo, bool direct) override { PrintRefundStatement(settlementNo, direct, &m_w); }
    void printDepositBalance(const QString& serial, qint64 settlementNo, qint64 patientId) override
    {
        slips::PrintDepositBalanceSlip(serial, settlementNo, patientId);
    }
    void printPrescriptionList(const QString& settlementNo, const QString& registrationNo) override
    {
        slips::PrintPrescriptionList(settlementNo, registrationNo, &m_w);
    }
    // Null means the connection could not be made, and the desk has to handle that. Otherwise the
    // pointer refers to a connection looked up by name, so the receiver must not delete it.
    db::Connection* insuranceExchange() override
    {
        if (!interfaces::ConnectInsuranceFrontDb())
            return nullptr;
        return &db::connection(QString::fromLatin1(interfaces::InsuranceFrontDbName));
    }
    void promptInsertCard() override { cards::PromptInsertCard(2); }
    QString specialDisease(const QString& registrationNo, const QString& insClass, const QString& preset) override
    {
        return interfaces::InputSpecialDiseaseName(registrationNo, insClass, preset);
    }
    int waitInsurance(interfaces::SplashTimer timer, interfaces::InsuranceReply& reply) override
    {
        return interfaces::WaitForInsuranceReply(timer, reply, &m_w);
    }
    // The result comes back in two parts: the return value says whether the selection went
    // through, and newRunId is the caller's variable, handed on to the selection dialog.
    bool selectItems(const interfaces::ItemSelectionSetup& setup, qint64& newRunId) override
    {
        return interfaces::RunItemSelection(setup, newRunId, &m_w);
    }

private:
    TfrmMZSF_FYXX00_TuiKuan& m_w;
};

} // namespace

// Builds the widgets first and connects the page and button signals last. The desk is created in
// the initializer list with a reference to m_ask, which therefore has to exist before it.
TfrmMZSF_FYXX00_TuiKuan::TfrmMZSF_FYXX00_TuiKuan(QWidget* parent)
    : QWidget(parent), m_ask(std::make_unique<ui::DialogAsk>(this)),
      m_desk(std::make_unique<RefundDesk>(hisDb(), *m_ask, session::loggedInOperator()))
{
    setObjectName(S("frmMZSF_FYXX00_TuiKuan"));
    setWindowTitle(S("病人费用退款处理"));
    setToolTip(S("先执行审批,再进行退款操作!"));
    Panel_xx = new QGroupBox(S("病人基本信息"), this);
    Panel_xx->setObjectName(S("Panel_xx"));
    edBRXM00 = refundEdit(Panel_xx, "edBRXM00");
    edXB0000 = refundEdit(Panel_xx, "edXB0000");
    edCSRQ00 = refundEdit(Panel_xx, "edCSRQ00");
    edFBMC00 = refundEdit(Panel_xx, "edFBMC00");
    edFBBH00 = refundEdit(Panel_xx, "edFBBH00");
    edBRBLH0 = refundEdit(Panel_xx, "edBRBLH0");
    edMZH000 = refundEdit(Panel_xx, "edMZH000");
    edBRLB00 = refundEdit(Panel_xx, "edBRLB00");
    edGHKS00 = refundEdit(Panel_xx, "edGHKS00");
    edGHLB00 = refundEdit(Panel_xx, "edGHLB00");
    edJFLBID = refundEdit(Panel_xx, "edJFLBID");
    edICKH01 = refundEdit(Panel_xx, "edICKH01");
    edGHKSBH = refundEdit(Panel_xx, "edGHKSBH");
    // These edits are never shown. The desk's account class and card number are read from the
    // first two of them in takeOpenerValues().
    for (QLineEdit* hidden : {edJFLBID, edICKH01, edGHKSBH})
        hidden->hide();
    auto* patient = new QGridLayout(Panel_xx);
    const std::pair<const char*, QLineEdit*> shown[] = {{"姓名", edBRXM00},   {"性别", edXB0000},   {"出生日期", edCSRQ00},
                                                        {"费别", edFBMC00},   {"费别号", edFBBH00}, {"病历号", edBRBLH0},
                                                        {"挂号号", edMZH000}, {"病人类别", edBRLB00}, {"挂号科室", edGHKS00},
                                                        {"挂号类别", edGHLB00}};
    // Two rows of five pairs: for i = 9 the row is 1, the label column 8 and the edit column 9.
    for (int i = 0; i < int(std::size(shown)); ++i) {
        patient->addWidget(new QLabel(S(shown[i].first), Panel_xx), i / 5, (i % 5) * 2);
        patient->addWidget(shown[i].second, i / 5, (i % 5) * 2 + 1);
    }
    Panel_look = new QGroupBox(S("病人信息查询"), this);
    Panel_look->setObjectName(S("Panel_look"));
    // Hidden by default; the first show event swaps it with the patient panel when the parameter
    // asks for a search.
    Panel_look->hide();
    edICKH00 = refundEdit(Panel_look, "edICKH00");
    edMZH001 = refundEdit(Panel_look, "edMZH001", false);
    edBRBLH01 = refundEdit(Panel_look, "edBRBLH01", false);
    edBRXM01 = refundEdit(Panel_look, "edBRXM01", false);
    edtPJXH = refundEdit(Panel_look, "edtPJXH", false);
    btnFidnByTwo = new QPushButton(S("查找(&U)"), Panel_look);
    btnFidnByTwo->setObjectName(S("btnFidnByTwo"));
    auto* look = new QHBoxLayout(Panel_look);
    const std::pair<const char*, QLineEdit*> lookEdits[] = {
        {"卡号", edICKH00}, {"挂号号", edMZH001}, {"病历号", edBRBLH01}, {"姓名", edBRXM01}, {"发票号", edtPJXH}};
    for (const auto& [caption, edit] : lookEdits) {
        look->addWidget(new QLabel(S(caption), Panel_look));
        look->addWidget(edit);
    }
    look->addWidget(btnFidnByTwo);
    connect(btnFidnByTwo, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnFidnByTwoClick(); }); });
    // Enter in any of the four search fields does the same as the button.
    for (QLineEdit* e : {edMZH001, edBRBLH01, edBRXM01, edtPJXH})
        connect(e, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { btnFidnByTwoClick(); }); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    DBGridEh1 = refundGrid(this, "DBGridEh1");
    DBGridEh2 = refundGrid(this, "DBGridEh2");
    DBGridEh3 = refundGrid(this, "DBGridEh3");
    SGridSFXM00 = refundGrid(this, "SGridSFXM00");
    // Approvals are undone one at a time, by a single row index, so this grid overrides the
    // multiple selection set in refundGrid().
    SGridSFXM00->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tabs must keep the order of RefundPage, since the current index is cast to it. The
    // approved page is also addressed as plain 3 in several places, so a new tab in front of it
    // would break those calls.
    PageControl1->addTab(DBGridEh1, S("待审批的处方项目(&C) "));
    PageControl1->addTab(DBGridEh2, S("待审批的非处方项目(&F) "));
    PageControl1->addTab(DBGridEh3, S("待审批的费用(&N) "));
    PageControl1->addTab(SGridSFXM00, S("已审批的项目(&H) "));

    edFPH000 = refundEdit(this, "edFPH000", false);
    edFPH000->setText(S("0"));
    edTKJEHJ = refundEdit(this, "edTKJEHJ");
    edTKJEHJ->setText(S("0"));
    btnShengPi = new QPushButton(S("审批(&P)"), this);
    btnShengPi->setObjectName(S("btnShengPi"));
    // Both action buttons start disabled; pageChanged() decides from then on which of them
    // applies.
    btnShengPi->setEnabled(false);
    btnOK = new QPushButton(S("退款(&Q)"), this);
    btnOK->setObjectName(S("btnOK"));
    btnOK->setEnabled(false);
    BitBtn2 = new QPushButton(S("退出(&X)"), this);
    BitBtn2->setObjectName(S("BitBtn2"));
    cbYBCX = new QCheckBox(S("不发送医保冲销请求"), this);
    cbYBCX->setObjectName(S("cbYBCX"));
    // The two insurance boxes stay hidden until LoadSettledFees() has found an insured visit.
    cbYBCX->hide();
    ChBBFSYB = new QCheckBox(S("不发送医保"), this);
    ChBBFSYB->setObjectName(S("ChBBFSYB"));
    ChBBFSYB->hide();
    chkcxzbox1 = new QCheckBox(S("超限制"), this);
    chkcxzbox1->setObjectName(S("chkcxzbox1"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(S("发票序号:"), this));
    bottom->addWidget(edFPH000);
    bottom->addWidget(new QLabel(S("已审批金额合计:"), this));
    bottom->addWidget(edTKJEHJ);
    bottom->addWidget(cbYBCX);
    bottom->addWidget(ChBBFSYB);
    bottom->addWidget(chkcxzbox1);
    bottom->addStretch();
    bottom->addWidget(btnShengPi);
    bottom->addWidget(btnOK);
    bottom->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel_xx);
    layout->addWidget(Panel_look);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(bottom);

    // Has to come after the tabs and buttons are created: the first addTab() emits currentChanged
    // by itself, and pageChanged() uses both buttons.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
    connect(btnShengPi, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnShengPiClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnOKClick(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn2Click(); }); });
    // A double click stands for the approve button, so it must respect that button's state; a cell
    // signal would otherwise get through while the button is disabled. The approved grid is left
    // out, so a double click there does not undo an approval.
    for (QTableWidget* g : {DBGridEh1, DBGridEh2, DBGridEh3})
        connect(g, &QTableWidget::cellDoubleClicked, this, [this] {
            if (btnShengPi->isEnabled())
                ui::guard(this, [this] { btnShengPiClick(); });
        });
}

TfrmMZSF_FYXX00_TuiKuan::~TfrmMZSF_FYXX00_TuiKuan() = default;

// Patient id, insurance number and refund flag have to be set before LoadSettledFees, which uses
// them at once. False is returned for an unknown name only; a failed load still answers true and
// closes the window instead.
bool TfrmMZSF_FYXX00_TuiKuan::applySetup(const widgets::SetupCall& call)
{
    if (call.name == u"SetTKSFBXZBR_Tuikuan")
        SetTKSFBXZBR_Tuikuan(call.argument);
    else if (call.name == u"SetPatientId")
        m_desk->PatientId = call.argument.trimmed().toLongLong();
    else if (call.name == u"SetInsuranceRegNo")
        m_desk->InsuranceRegNo = call.argument;
    else if (call.name == u"LoadSettledFees")
        LoadSettledFees(call.argument.trimmed().toLongLong());
    else
        return false;
    return true;
}

void TfrmMZSF_FYXX00_TuiKuan::SetTKSFBXZBR_Tuikuan(const QString& flag) { m_desk->SpecialRefund = flag; }

// Copies the panel into the desk, so the refund runs under the patient on screen. The patient id
// is filled from the loaded one only while it is 0, which keeps an id set by the opener or by the
// search.
void TfrmMZSF_FYXX00_TuiKuan::takeOpenerValues()
{
    RefundDesk& d = *m_desk;
    if (d.PatientId == 0)
        d.PatientId = d.LoadedPatientId;
    d.registrationNo = edMZH000->text();
    d.patientName = edBRXM00->text();
    d.sex = edXB0000->text();
    d.feeClassNo = edFBBH00->text();
    d.feeClassName = edFBMC00->text();
    d.accountClass = edJFLBID->text();
    d.regKindName = edGHLB00->text();
    d.cardNo = edICKH01->text();
}

// Loads a patient's settled fees and redraws the grids. An id that is already set wins over the
// argument here, so anyone switching patients must set PatientId first, as the search does.
void TfrmMZSF_FYXX00_TuiKuan::LoadSettledFees(qint64 patientId)
{
    if (m_desk->PatientId == 0)
        m_desk->PatientId = patientId;
    takeOpenerValues();
    if (!m_desk->LoadSettledFees(patientId)) {
        // Set before the queued close, so that closeEvent() does not ask about approvals. The
        // close is queued to let the caller finish first.
        m_closing = true;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // The insurer's switches are offered only for an insured visit.
    const QString reg = m_desk->InsuranceRegNo.trimmed();
    // Both an empty number and "0" mean not insured. The number is trimmed first, so " 0 " counts
    // as uninsured too.
    const bool insured = !reg.isEmpty() && reg != u"0";
    cbYBCX->setVisible(insured);
    ChBBFSYB->setVisible(insured);
    refreshGrids();
}

void TfrmMZSF_FYXX00_TuiKuan::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later show events stop here; otherwise they would read the invoice book again and move the
    // user back to the starting page.
    if (m_shown)
        return;
    m_shown = true;
    // With the value N the cashier searches for the patient in this window; with any other value,
    // or none, the patient comes from the opener and the search panel stays hidden.
    if (session::parameterValue(S("SF_MZFYGZTFCL"), S("Y")).trimmed() == u"N") {
        Panel_xx->hide();
        Panel_look->show();
    }
    // Must run before the next line, which shows the serial it is expected to have read.
    m_desk->ReadInvoiceBook();
    edFPH000->setText(m_desk->invoiceSerial);
    edFPH000->setReadOnly(session::parameterValue(S("SF_PJHSC0"), S("0")).trimmed() == u"1");
    // Starts on the approved page when the loaded patient already has approved items, otherwise on
    // the first pending page.
    PageControl1->setCurrentIndex(m_desk->approved().empty() ? 0 : 3);
    // Called directly because setCurrentIndex() emits nothing when the index does not change, for
    // example when the window stays on page 0.
    pageChanged();
    (Panel_look->isVisible() ? static_cast<QWidget*>(edMZH001) : DBGridEh1)->setFocus();
}

// Fills the edits that takeOpenerValues() reads later, so it has to run before LoadSettledFees().
// The trimmed registration number becomes the desk's key for the visit.
void TfrmMZSF_FYXX00_TuiKuan::fillPatientPanel(const db::Row& v)
{
    edMZH000->setText(v.str(u"GHH000").trimmed());
    edBRXM00->setText(v.str(u"XM0000"));
    edXB0000->setText(v.str(u"XB0000"));
    edCSRQ00->setText(common::YmdToChineseDate(v.str(u"CSRQ00")));
    edFBBH00->setText(v.str(u"FBBH00"));
    edFBMC00->setText(v.str(u"FBMC00"));
    edBRBLH0->setText(v.str(u"BRBLH0"));
    edGHKS00->setText(v.str(u"GHKSMC"));
    edGHLB00->setText(v.str(u"GHLBMC"));
    edJFLBID->setText(v.str(u"LBBH00"));
    edBRLB00->setText(v.str(u"JFLBMC"));
    edICKH01->setText(edICKH00->text());
}

// Finds one visit and loads its patient's fees. An invoice number overrides a typed registration
// number, and a registration number from either source makes the record number and name
// irrelevant. With an invoice and a name both entered, the query gets only the GHH000 condition.
// Values are bound as parameters and not joined into the SQL text.
void TfrmMZSF_FYXX00_TuiKuan::btnFidnByTwoClick()
{
    const QString reg = edMZH001->text().trimmed(), record = edBRBLH01->text().trimmed(), name = edBRXM01->text().trimmed(),
                  invoice = edtPJXH->text().trimmed();
    if (reg.isEmpty() && record.isEmpty() && name.isEmpty() && invoice.isEmpty()) {
        ui::message(this, S("提示"), S("病人姓名、病历号、挂号号、票据号 不能同时为空"), Icon::Information);
        edMZH001->setFocus();
        return;
    }
    db::Connection& db = hisDb();
    QString sql = S("SELECT * FROM VW_SF_BRGH00 A WHERE SFYY00 = 'N' AND THRQ00 IS NULL");
    db::Params params;
    QString visit = reg;
    if (!invoice.isEmpty()) {
        // Follows the invoice back to the visit: its serial gives PJH000, that gives the
        // settlement JZDH00, and the fee lines of that settlement carry MZH000. The first line
        // returned decides the visit.
        const db::ResultSet bills = db.query(S("SELECT A.* FROM SF_BRFY00 A JOIN SF_JZB000 B ON A.JZDH00 = B.JZDH00 "
                                               "JOIN SF_PJSYQK P ON P.PJH000 = B.PJH000 WHERE TRIM(P.PJXH00) = :lvPJH000"),
                                             {{S("lvPJH000"), invoice}});
        if (bills.empty()) {
            ui::message(this, S("记录未找到"), S("记录未找到,请重新输入进行查找!"), Icon::Information);
            return;
        }
        visit = bills.first().str(u"MZH000").trimmed();
    }
    if (!visit.isEmpty()) {
        // The column is trimmed because the number compared with it is trimmed; padding in the
        // table would otherwise prevent a match.
        sql += S(" AND TRIM(GHH000) = :ghh");
        params.push_back({S("ghh"), visit});
    } else {
        if (!record.isEmpty()) {
            sql += S(" AND BRBLH0 = :blh");
            params.push_back({S("blh"), record});
        }
        if (!name.isEmpty()) {
            sql += S(" AND XM0000 = :xm");
            params.push_back({S("xm"), name});
        }
    }
    // Latest registration first, with the registration number breaking ties, so first() below
    // picks the most recent of several matches.
    const db::ResultSet found = db.query(sql + S(" ORDER BY GHRQ00 DESC, GHH000 DESC"), params);
    if (found.empty()) {
        ui::message(this, S("提示"), S("系统未找到该持卡病人的信息,请稍候再试!"), Icon::Information);
        for (QLineEdit* e : {edICKH00, edBRXM01, edBRBLH01, edMZH001})
            e->clear();
        return;
    }
    const db::Row& v = found.first();
    edBRXM01->setText(v.str(u"XM0000"));
    edBRBLH01->setText(v.str(u"BRBLH0"));
    // Assigned before the load on purpose. LoadSettledFees() keeps an id that is not 0, so without
    // this line a second search would go on under the previous patient. The insurance number is
    // needed just as early, for the choice of the insurance boxes.
    m_desk->PatientId = v.integer(u"BRID00");
    m_desk->InsuranceRegNo = v.str(u"YBGHH0");
    fillPatientPanel(v);
    LoadSettledFees(v.integer(u"BRID00"));
}

// Grid that belongs to a page; anything beyond the three pending pages gives the approved grid.
QTableWidget* TfrmMZSF_FYXX00_TuiKuan::masterGrid(RefundPage page) const
{
    switch (page) {
    case RefundPage::Prescriptions:
        return DBGridEh1;
    case RefundPage::Orders:
        return DBGridEh2;
    case RefundPage::FeeLines:
        return DBGridEh3;
    default:
        return SGridSFXM00;
    }
}

// Redraws the four pages and the approved total from the desk, and has to follow any change to its
// lists. With 3 approved items the last grid gets 4 rows, of which the fourth stays blank.
void TfrmMZSF_FYXX00_TuiKuan::refreshGrids()
{
    fillRefundGrid(DBGridEh1, m_desk->pending(RefundPage::Prescriptions), PrescriptionColumns, false);
    fillRefundGrid(DBGridEh2, m_desk->pending(RefundPage::Orders), OrderColumns, false);
    fillRefundGrid(DBGridEh3, m_desk->pending(RefundPage::FeeLines), FeeLineColumns, true);
    const auto& approved = m_desk->approved();
    SGridSFXM00->clear();
    SGridSFXM00->setColumnCount(10);
    SGridSFXM00->setRowCount(int(approved.size()) + 1);   // always one empty row at the end
    QStringList headers;
    for (const char* h : ApprovedHeaders)
        headers << S(h);
    SGridSFXM00->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < int(approved.size()); ++r) {
        const ApprovedItem& a = approved[size_t(r)];
        // Must match ApprovedHeaders in order and in number; the loop below and setColumnCount()
        // both use a literal 10.
        const QString cells[] = {a.id, a.settlement, a.document, a.registrationNo, a.name, a.date, a.time, a.amount, a.kind, a.invoiceSerial};
        for (int c = 0; c < 10; ++c)
            SGridSFXM00->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    SGridSFXM00->setCurrentCell(0, 0);
    edTKJEHJ->setText(m_desk->approvedTotalText());
    // The lists may have become empty or gained rows while the tab stayed the same, so the buttons
    // are worked out again.
    pageChanged();
}

// One button has two roles: it approves on the pending pages and undoes on the approved page, and
// its caption follows. btnOK is enabled only on the approved page, so a refund starts from the
// list of what will be refunded.
void TfrmMZSF_FYXX00_TuiKuan::pageChanged()
{
    const auto page = RefundPage(PageControl1->currentIndex());
    if (page == RefundPage::Approved) {
        btnShengPi->setText(S("撤消审批(&P)"));
        btnShengPi->setEnabled(true);
        btnOK->setEnabled(true);
        return;
    }
    btnShengPi->setText(S("审批(&P)"));
    btnOK->setEnabled(false);
    btnShengPi->setEnabled(!m_desk->pending(page).empty());
}

// Decides by page, as the caption does: undo on the approved page, approve elsewhere.
void TfrmMZSF_FYXX00_TuiKuan::btnShengPiClick()
{
    const auto page = RefundPage(PageControl1->currentIndex());
    if (page == RefundPage::Approved) {
        // A grid with no current cell reports -1, which is turned into row 0.
        const int row = SGridSFXM00->currentRow() < 0 ? 0 : SGridSFXM00->currentRow();
        m_desk->UndoApproval(row);
        refreshGrids();
        PageControl1->setCurrentIndex(3);
        return;
    }
    QTableWidget* grid = masterGrid(page);
    std::vector<int> rows;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows())
        rows.push_back(i.row());
    // selectedRows() promises no order, and it can depend on how the rows were clicked. Picking
    // row 4 and then row 1 still reaches the desk as 1, 4.
    std::sort(rows.begin(), rows.end());
    // Remembered before the refill, which moves the current cell back to the first row.
    const int current = grid->currentRow();
    if (m_desk->ApproveRefundLines(page, rows)) {
        refreshGrids();
        PageControl1->setCurrentIndex(int(page));
        // Approved lines can leave the pending list, so the old position is limited to the last
        // row. With current 4 and 3 rows left, min(4, 2) selects row 2; an empty grid is left
        // alone. If the desk approved nothing, grid and selection stay untouched.
        if (grid->rowCount() > 0)
            grid->setCurrentCell(std::min(current, grid->rowCount() - 1), 0);
    }
}

// Copies the three check boxes at the moment of the click, runs the refund, and redraws whatever
// the outcome. Any result other than Refunded keeps the window open on the approved page, so the
// cashier can go on from there.
void TfrmMZSF_FYXX00_TuiKuan::btnOKClick()
{
    RefundWindowHooks hooks(*this);
    m_desk->noInsuranceReversal = cbYBCX->isChecked();
    m_desk->noInsuranceResettle = ChBBFSYB->isChecked();
    m_desk->overLimit = chkcxzbox1->isChecked();
    const RefundResult result = m_desk->btnOKClick(hooks);
    refreshGrids();
    PageControl1->setCurrentIndex(3);
    if (result == RefundResult::Refunded) {
        // Must precede close(): after a finished refund the question about losing approvals would
        // make no sense, and answering No would keep the window open.
        m_closing = true;
        close();
    }
}

void TfrmMZSF_FYXX00_TuiKuan::BitBtn2Click() { close(); }

// The cashier is asked only while approved items exist and the window is not closing by its own
// decision. No is the default, and anything but Yes ignores the event, so the window and its
// approvals stay. Both BitBtn2 and the window frame's close button end up here.
void TfrmMZSF_FYXX00_TuiKuan::closeEvent(QCloseEvent* event)
{
    if (!m_closing && !m_desk->approved().empty() &&
        ui::message(this, S("退出确认"), S("确定取消病人费用退款操作吗?若退出,您所审批的项目将自动失效!"), Icon::Question,
                    Buttons::YesNo, Answer::No) != Answer::Yes) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace his::refunds
