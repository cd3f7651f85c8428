/*
 * Lets an operator search for settlements, look at the lines of one and cancel it. A search copies
 * the input fields into the engine's filter, keeps the returned rows in m_rows and shows them in
 * the upper grid; moving through that grid loads the lower one. Cancelling passes the selected row
 * to the engine together with a desk object through which the engine reaches the screen, and a
 * completed cancel runs the search again. Grid row numbers serve as indexes into m_rows, so the
 * two must be refilled together.
 */
#include "TfrmMZSF_CANCEL_BRJS00.h"

#include "ReversalWidgets.h"
#include "cards/ui/CardNoEntry.h"
#include "invoice/engine/InvoicingSystem.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/Operator.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::refunds {

namespace {

// The first name of each pair is the key looked up in a result row, the second is the heading
// shown. rowChanged reads JZDH00 from the same rows as an integer, so the query must keep
// supplying it.
const std::vector<ListColumn> CancelSettlementColumns = {
    {u"JZDH00", "票据号"},   {u"BRBLH0", "病历号"},   {u"GHH000", "挂号号"},   {u"BRXM00", "姓名"},     {u"BRXB00", "性别"},
    {u"BRZJE0", "合计金额"}, {u"JZRQ00", "操作日期"}, {u"JZSJ00", "操作时间"}, {u"CZYXM0", "操作员"},   {u"ZFJE00", "现金支付"},
    {u"GRZHZF", "个人账户"}, {u"TCJJZF", "统筹基金"}, {u"DYBZ00", "打印标志"}, {u"PJZT00", "票据状态"}, {u"FPBH00", "打印序号"}};
const std::vector<ListColumn> CancelDetailColumns = {{u"JZDH00", "票据号"}, {u"XMBH00", "项目编码"}, {u"XMMC00", "项目名称"}, {u"XMJE00", "金额"}};

// Gives the engine its screen access during a cancel, so SettlementCancel needs no widget code of
// its own. BtnPrintClick creates one on the stack for each attempt; the widget pointer is borrowed
// and must outlive that call.
class CancelWindowDesk : public CancelDesk {
public:
    explicit CancelWindowDesk(QWidget* w) : m_w(w) {}
    void promptInsertCard() override { cards::PromptInsertCard(2); }
    int waitInsurance(interfaces::SplashTimer timer, interfaces::InsuranceReply& reply) override
    {
        return interfaces::WaitForInsuranceReply(timer, reply, m_w);
    }
    void showForm(const QString& caption, const QString& message, const QString& detail) override
    {
        ui::ShowMessageForm(caption, message, detail);
    }

private:
    QWidget* m_w;
};

} // namespace

TfrmMZSF_CANCEL_BRJS00::TfrmMZSF_CANCEL_BRJS00(QWidget* parent)
    : QWidget(parent), m_ask(std::make_unique<ui::DialogAsk>(this)),
      m_engine(std::make_unique<SettlementCancel>(hisDb(), *m_ask, session::loggedInOperator()))
{
    setObjectName(S("frmMZSF_CANCEL_BRJS00"));
    setWindowTitle(S("病人取消结算"));
    auto* box = new QGroupBox(S("查询病人信息(&S)"), this);
    edJZDH00 = makeListEdit(box, "edJZDH00");
    edCZRQ00 = new QDateEdit(box);
    edCZRQ00->setObjectName(S("edCZRQ00"));
    edCZRQ00_End = new QDateEdit(box);
    edCZRQ00_End->setObjectName(S("edCZRQ00_End"));
    edGHH000 = makeListEdit(box, "edGHH000");
    // The operator is picked from the cashiers by name, badge, pinyin or wubi.
    auto* cashier = new widgets::TInputEditBDE(box);
    cashier->setObjectName(S("edCZY000"));
    cashier->setDataBaseName(S("His_DB"));
    cashier->QueryOption = widgets::StaffLookup(S("VW_SF_SFY000"));
    // Set after the StaffLookup assignment, because that assignment replaces the whole QueryOption
    // and would overwrite the count.
    cashier->QueryOption.RecordNumber = session::chargeParameters.operatorLookup.lookupRecordCount;
    edCZY000 = cashier;
    edICKH00 = makeListEdit(box, "edICKH00", true);
    BitBtn1 = makeListButton(box, "BitBtn1", "读卡(&R)");
    BtnQuery = makeListButton(box, "BtnQuery", "查询(&U)");
    BitBtn3 = makeListButton(box, "BitBtn3", "退出(&X)");
    auto* g = new QGridLayout(box);
    const std::pair<const char*, QWidget*> fields[] = {{"票据号", edJZDH00}, {"操作日期", edCZRQ00}, {"至", edCZRQ00_End},
                                                       {"挂号号", edGHH000}, {"操作员", edCZY000},   {"卡号", edICKH00}};
    // Three label and field pairs go on each grid row. For i = 4 the label lands in row 1, column
    // 2 and the field in column 3. The pairs use columns 0 to 5, which is why the buttons start at
    // column 6.
    for (int i = 0; i < int(std::size(fields)); ++i) {
        g->addWidget(new QLabel(S(fields[i].first), box), i / 3, (i % 3) * 2);
        g->addWidget(fields[i].second, i / 3, (i % 3) * 2 + 1);
    }
    g->addWidget(BitBtn1, 1, 6);
    g->addWidget(BtnQuery, 0, 6);
    g->addWidget(BitBtn3, 0, 7);
    BtnPrint = makeListButton(this, "BtnPrint", "取消结算(&C)");
    BtnPrint->setEnabled(false);
    cbYBCX = new QCheckBox(S("不发送医保冲销请求"), this);
    cbYBCX->setObjectName(S("cbYBCX"));
    ChBSFZYFP = new QCheckBox(S("是否作废财政发票"), this);
    ChBSFZYFP->setObjectName(S("ChBSFZYFP"));
    DBGrid1 = makeListGrid(this, "DBGrid1", false);
    DBGrid2 = makeListGrid(this, "DBGrid2", false);
    auto* actions = new QHBoxLayout;
    actions->addWidget(cbYBCX);
    actions->addWidget(ChBSFZYFP);
    actions->addStretch();
    actions->addWidget(BtnPrint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(actions);
    layout->addWidget(DBGrid1, 2);
    layout->addWidget(DBGrid2, 1);
    // The button drops any card number first, so the search runs on the other fields. Return in
    // one of the three edits wired below calls FindSettlements directly and keeps the card number.
    connect(BtnQuery, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            edICKH00->clear();
            FindSettlements();
        });
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
    connect(BtnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPrintClick(); }); });
    // The signal also fires when just the column changes, so moving sideways within a row reloads
    // its details too.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { ui::guard(this, [this] { rowChanged(); }); });
    for (QLineEdit* e : {edJZDH00, edGHH000, edCZY000})
        connect(e, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { FindSettlements(); }); });
}

TfrmMZSF_CANCEL_BRJS00::~TfrmMZSF_CANCEL_BRJS00() = default;

void TfrmMZSF_CANCEL_BRJS00::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Defaults are applied on the first show only. Hiding and showing the window again keeps the
    // operator's input, and the invoicing state is not appended to the title a second time.
    if (m_shown)
        return;
    m_shown = true;
    cards::SetupCardNoEdit(BitBtn1, edICKH00);
    const QDate today = his::clock().now().date();
    edCZRQ00->setDate(today);
    edCZRQ00_End->setDate(today);
    edCZY000->setText(session::loggedInOperator().name);
    if (invoice::InvoicingSystemOn())
        setWindowTitle(windowTitle() + invoice::InvoicingSystem(hisDb(), *m_ask, session::loggedInOperator()).ShowInvoicingSystemState(0));
    // With Y the card number cannot be typed, but BitBtn1Click can still fill the field, since
    // setText works on a disabled edit.
    if (session::parameterValue(S("SF_MZBRQXJSSFYDK"), S("N")).trimmed() == u"Y")
        edICKH00->setEnabled(false);
    // Here any value except N switches the option on, unlike the test above, which needs exactly
    // Y. When it is off the box is hidden and also unchecked, so BtnPrintClick passes false for
    // it.
    const bool fiscal = session::parameterValue(S("SF_SFQYXPJJK"), S("N")).trimmed() != u"N";
    ChBSFZYFP->setVisible(fiscal);
    ChBSFZYFP->setChecked(fiscal);
    edGHH000->setFocus();
}

void TfrmMZSF_CANCEL_BRJS00::FindSettlements()
{
    // A reference, so the assignments below change the engine's own filter, which its
    // FindSettlements call then works from. The dates become eight digits with leading zeros.
    CancelFilter& f = m_engine->filter;
    f.cardNo = edICKH00->text();
    f.settlementNo = edJZDH00->text();
    f.fromDate = edCZRQ00->date().toString(S("yyyyMMdd"));
    f.toDate = edCZRQ00_End->date().toString(S("yyyyMMdd"));
    f.registrationNo = edGHH000->text();
    f.operatorText = edCZY000->text();
    const db::ResultSet rows = m_engine->FindSettlements();
    m_rows.assign(rows.begin(), rows.end());
    fillListGrid(DBGrid1, m_rows, CancelSettlementColumns);
    // Called directly because refilling the grid need not move the current cell, and without a
    // move Qt sends no signal. The details would then still belong to the previous list.
    rowChanged();
    if (m_rows.empty()) {
        BtnPrint->setEnabled(false);
        edGHH000->setFocus();
    } else {
        // Skipping the insurance request has to be ticked afresh after each search that finds
        // something, so the choice does not carry over to the next list.
        cbYBCX->setChecked(false);
        DBGrid1->setFocus();
    }
}

void TfrmMZSF_CANCEL_BRJS00::rowChanged()
{
    const int row = DBGrid1->currentRow();
    BtnPrint->setEnabled(!m_rows.empty());
    // currentRow is -1 when no cell is current. The range check must come before the size_t cast,
    // which would turn -1 into a huge index. The detail grid is emptied so that it shows no lines
    // of an earlier choice.
    if (row < 0 || row >= int(m_rows.size())) {
        DBGrid2->setRowCount(0);
        return;
    }
    m_engine->settlementChosen(m_rows[size_t(row)]);
    const db::ResultSet lines = m_engine->details(m_rows[size_t(row)].integer(u"JZDH00"));
    fillListGrid(DBGrid2, {lines.begin(), lines.end()}, CancelDetailColumns);
}

void TfrmMZSF_CANCEL_BRJS00::BitBtn1Click()
{
    QString cardNo, face, patient;
    int employee = 0;
    // On false the card field and the list stay as they were. On true a blank number still
    // replaces the old text, but starts no search.
    if (!interfaces::ReadValidIcCard(S("1"), cardNo, employee, face, patient))
        return;
    edICKH00->setText(cardNo);
    if (!cardNo.trimmed().isEmpty())
        FindSettlements();
}

void TfrmMZSF_CANCEL_BRJS00::BtnPrintClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    // Copied again because the card field may have changed since the last search. The two check
    // boxes reach the engine only here, so all three assignments must come before cancel.
    m_engine->filter.cardNo = edICKH00->text();
    m_engine->noInsuranceReversal = cbYBCX->isChecked();
    m_engine->voidFiscalInvoice = ChBSFZYFP->isChecked();
    CancelWindowDesk desk(this);
    const CancelResult result = m_engine->cancel(m_rows[size_t(row)], desk);
    if (result == CancelResult::Refused && m_engine->filter.cardNo.trimmed().isEmpty() &&
        session::parameterValue(S("SF_MZBRQXJSSFYDK"), S("N")).trimmed() == u"Y")
        edICKH00->setFocus();
    else if (result == CancelResult::Refused)
        DBGrid1->setFocus();
    // Repeats the search with the current fields, so the grid and m_rows reflect the cancel before
    // another row can be chosen.
    if (result == CancelResult::Cancelled)
        FindSettlements();
}

} // namespace his::refunds
