/*
 * Fills a grid with deposits that match the filter and voids the one selected. QueryDeposits reads
 * the filter edits, keeps the full result in m_rows and gives the grid a narrower copy of the same
 * rows in the same order, so VoidSelected can use the grid's row number as an index into m_rows. A
 * successful void runs the query again, which keeps grid, totals and m_rows in step. A card number
 * is required before any query, whether it starts from the button, the card reader or a key press.
 */
#include "TfrmZYSF_YJJ000_TSCL00.h"

#include "accounts/engine/DepositVoid.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "charge/engine/ChargeGlobals.h"
#include "platform/core/Ask.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "session/LoginValues.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::accounts {

namespace {

// Pairs of field name and heading, in display order. QueryDeposits builds both of its lists from
// this table, so a column is added or moved here only, and the name has to be a field of the rows
// that DepositsToVoid returns.
const char* const VoidColumns[][2] = {{"PJH000", "票据号"},   {"PJXH00", "票据序号"}, {"BRBLH0", "病历号"},  {"BRXM00", "姓名"},
                                      {"JFRQ00", "交款日期"}, {"JFSJ00", "交款时间"}, {"CZYXM0", "收费员"},  {"JFJE00", "交款金额"},
                                      {"ZFFSMC", "支付方式"}, {"ZPDWMC", "支票单位"}, {"ZPH000", "支票号"},  {"ZPKHYH", "开户银行"},
                                      {"DJH000", "流水号"}};

} // namespace

TfrmZYSF_YJJ000_TSCL00::TfrmZYSF_YJJ000_TSCL00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_YJJ000_TSCL00"));
    setWindowTitle(S("门诊预交金作废处理"));
    resize(900, 520);
    auto* group = new QGroupBox(S("查询病人(&S)"), this);
    const auto line = [group](const char* name) {
        auto* e = new QLineEdit(group);
        e->setObjectName(S(name));
        return e;
    };
    const auto button = [this](QWidget* owner, const char* name, const char* caption) {
        auto* b = new QPushButton(S(caption), owner);
        b->setObjectName(S(name));
        b->setAutoDefault(false);
        return b;
    };
    edFromDate = new QDateEdit(group);
    edFromDate->setObjectName(S("edFromDate"));
    edToDate = new QDateEdit(group);
    edToDate->setObjectName(S("edToDate"));
    for (QDateEdit* d : {edFromDate, edToDate}) {
        d->setDisplayFormat(S("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    edICKH00 = line("edICKH00");
    BitBtn1 = button(group, "BitBtn1", "读卡(&R)");
    edXM0000 = line("edXM0000");
    edBRBLH0 = line("edBRBLH0");
    edTOBLH = line("edTOBLH");
    edSFY000 = new widgets::TInputEditBDE(group);
    edSFY000->setObjectName(S("edSFY000"));
    edSFY000->setDataBaseName(S("His_DB"));
    edSFY000->QueryOption = widgets::StaffLookup(S("VW_SF_SFY000"));
    btnQuery = button(group, "btnQuery", "查询(&U)");
    btnExit = button(group, "btnExit", "退出(&X)");
    auto* filters = new QGridLayout(group);
    // Each group takes four grid columns: caption, first widget, joining text, second widget.
    // Group 1 therefore starts at grid column 4 and its second widget lands in column 7.
    const auto put = [&](int row, int col, const char* caption, QWidget* w, QWidget* w2 = nullptr, const char* between = nullptr) {
        filters->addWidget(new QLabel(S(caption), group), row, col * 4);
        filters->addWidget(w, row, col * 4 + 1);
        if (between)
            filters->addWidget(new QLabel(S(between), group), row, col * 4 + 2);
        if (w2)
            filters->addWidget(w2, row, col * 4 + 3);
    };
    put(0, 0, "交款日期", edFromDate, edToDate, "至");
    put(0, 1, "就诊卡号", edICKH00, BitBtn1);
    put(1, 0, "病 历 号", edBRBLH0, edTOBLH, "至");
    put(1, 1, "病人姓名", edXM0000);
    put(2, 0, "收费员", edSFY000);
    auto* searchButtons = new QHBoxLayout;
    searchButtons->addWidget(btnQuery);
    searchButtons->addWidget(btnExit);
    filters->addLayout(searchButtons, 2, 4, 1, 4);

    btnVoid = button(this, "btnVoid", "作废该预交金信息(&F)");
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(S("门诊病人预交金交、退款信息:"), this));
    bar->addStretch();
    bar->addWidget(btnVoid);

    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setModel(m_model);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lblFooter = new QLabel(this);
    lblFooter->setObjectName(S("lblFooter"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1);
    layout->addWidget(lblFooter);

    // The handler is captured by value because the slot runs long after this constructor has
    // returned.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(btnQuery, &QPushButton::clicked, this, guarded([this] { QueryDeposits(); }));
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnVoid, &QPushButton::clicked, this, guarded([this] { VoidSelected(); }));
    // setText fires textChanged, which enables btnQuery, before the query starts. A read that
    // gives no card number ends without a query.
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] {
                cards::PromptInsertCard(1);
                edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
                if (!edICKH00->text().trimmed().isEmpty())
                    QueryDeposits();
            }));
    // The time is taken when the text is exactly one character long, so cutting a longer entry
    // back to one character takes it again. Blanks alone keep the query button off.
    connect(edICKH00, &QLineEdit::textChanged, this, [this] {
        if (edICKH00->text().size() == 1)
            charge::gCardNoFirstKeyTime = his::clock().now();
        btnQuery->setEnabled(!edICKH00->text().trimmed().isEmpty());
    });
    // eventFilter casts the watched object to QLineEdit, so only line edits may be added to this
    // list.
    for (QLineEdit* e : {edICKH00, edBRBLH0, edTOBLH})
        e->installEventFilter(this);
    // The edit starts out empty and has sent no textChanged yet, so the first button state has to
    // be set by hand.
    btnQuery->setEnabled(false);
    btnVoid->setEnabled(false);
    // Closing deletes the window, so it has to be created with new and not be used after it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
}

void TfrmZYSF_YJJ000_TSCL00::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event again when a hidden or minimised window comes back; without this flag
    // the dates the operator picked would be reset to today.
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        cards::SetupCardNoEdit(BitBtn1, edICKH00);
        cards::FocusCardNoEdit(edICKH00);
        // Today comes from the database server, so a wrong clock on this PC does not shift the
        // default range.
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
    });
}

bool TfrmZYSF_YJJ000_TSCL00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    bool handled = false;
    ui::guard(this, [&] {
        if (watched == edICKH00) {
            // A false result means the key does not finish a card entry, so it goes on to the edit
            // as normal input. Otherwise the key is consumed, and a query follows only if there is
            // a number to search for.
            if (!cards::CardEditKey(edICKH00, key))
                return;
            handled = true;
            if (edICKH00->text().trimmed().isEmpty())
                edICKH00->setFocus();
            else if (btnQuery->isEnabled())
                QueryDeposits();
        } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !static_cast<QLineEdit*>(watched)->text().trimmed().isEmpty()) {
            // Reached only for Enter in a record number edit that holds text; Enter in a blank one
            // is passed on unhandled.
            handled = true;
            QueryDeposits();
        }
    });
    return handled || QWidget::eventFilter(watched, event);
}

void TfrmZYSF_YJJ000_TSCL00::QueryDeposits()
{
    if (edICKH00->text().trimmed().isEmpty()) {
        operatorAsk().message(QString(), S("卡号不能为空，请读卡！"), Icon::None);
        return;
    }
    DepositVoidFilter f;
    f.from = edFromDate->date();
    f.to = edToDate->date();
    f.cardNo = edICKH00->text();
    f.name = edXM0000->text();
    f.recordFrom = edBRBLH0->text();
    f.recordTo = edTOBLH->text();
    f.cashierName = edSFY000->text();
    // The complete rows are kept because VoidDeposit is given a whole row, while the grid copy
    // holds just the VoidColumns fields.
    m_rows = DepositsToVoid(hisDb(), f);
    QStringList fields, titles;
    for (const auto& c : VoidColumns) {
        fields << S(c[0]);
        titles << S(c[1]);
    }
    db::ResultSet shown(fields);
    Money total;
    for (const db::Row& r : m_rows) {
        std::vector<db::Value> values;
        for (const QString& field : fields)
            values.push_back(r.value(field));
        shown.append(std::move(values));
        total += r.money(u"JFJE00");
    }
    m_model->setRows(std::move(shown), titles);
    // Two rows of 50.00 and 30.00 give a count of 2 and a sum of 80.00.
    lblFooter->setText(S("次数: ") + QString::number(m_rows.size()) + S("    合计: ") + total.toString(2));
    // Set before the test for an empty result, so a search that finds nothing also turns off
    // voiding.
    btnVoid->setEnabled(!m_rows.empty());
    if (m_rows.empty()) {
        operatorAsk().message(S("信息框"), S("查找不到满足条件的病人预交金的信息!"), Icon::Question);
        return;
    }
    // selectRow also makes the row current, and the current index is what VoidSelected reads. The
    // first match can thus be voided without a click in the grid.
    DBGridEh1->selectRow(0);
    DBGridEh1->setFocus();
}

void TfrmZYSF_YJJ000_TSCL00::VoidSelected()
{
    const QModelIndex current = DBGridEh1->currentIndex();
    // With no current row the method ends silently; the upper bound keeps the index inside m_rows.
    if (!current.isValid() || current.row() >= m_rows.size())
        return;
    const DepositVoidOutcome out =
        VoidDeposit(hisDb(), operatorAsk(), m_rows[current.row()], session::gOperatorId, session::gOperatorName);
    // Only a completed void reloads the list. The other outcomes leave rows and selection as they
    // are, so the operator can pick another row or try again, and only Failed shows a message from
    // here.
    switch (out.kind) {
    case DepositVoidOutcome::NotTheCashier:
        DBGridEh1->setFocus();
        return;
    case DepositVoidOutcome::NotConfirmed:
        return;
    case DepositVoidOutcome::Failed:
        widgets::ShowMessageForm(S("门诊预交金作废登记操作失败!"), out.message, out.detail);
        return;
    case DepositVoidOutcome::Voided:
        QueryDeposits();
        return;
    }
}

} // namespace his::accounts
