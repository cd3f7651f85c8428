/*
 * Searches outpatient deposits by the filter fields, lists them with their kind shown by colour,
 * and reprints a single slip or prints the whole list. RunQuery is the centre: it turns the
 * widgets into a DepositFilter, keeps the full rows in m_rows and gives the grid a copy cut down
 * to the shown columns. Reprinting and the list's totals work from m_rows, not from the grid's
 * cells, so both must be filled in the same order. The next receipt and refund numbers sit in two
 * edits that are refreshed after a search and after a reprint.
 */
#include "TfrmMZSF_MZYJJ0_Cir000.h"

#include "templates/engine/TemplateRules.h"

#include "accounts/engine/DepositDesk.h"
#include "platform/core/Text.h"
#include "accounts/engine/DepositQuery.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "charge/engine/ChargeGlobals.h"
#include "platform/core/Clock.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridReport.h"
#include "session/LoginValues.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"
#include "slips/ui/DepositSlipPrinting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::accounts {

namespace {


// Field name and heading of each grid column, in display order. RunQuery builds the shown rows and
// the titles from this table, so a new column needs only a new pair whose field the deposit query
// returns.
const char* const Columns[][2] = {{"DJH000", "单据号"},   {"JFBZMC", "交款方式"}, {"BRBLH0", "病历号"},  {"BRXM00", "姓名"},
                                  {"JFRQ00", "交款日期"}, {"JFSJ00", "交款时间"}, {"JFJE00", "交款金额"}, {"ZFFSMC", "支付方式"},
                                  {"CZYXM0", "收费员"},   {"PJXH00", "票据序号"}, {"ZPDWMC", "支票单位"}, {"ZPH000", "支票号"},
                                  {"ZPKHYH", "开户银行"}};

} // namespace

// Voided rows in red, refunds in blue.
class DepositListModel : public printing::ResultSetModel {
public:
    using ResultSetModel::ResultSetModel;
    // One trimmed JFBZ00 value per grid row, in row order. It is kept beside the rows because that
    // field is not a shown column.
    QStringList kinds;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // RunQuery refills kinds before it replaces the rows, so for a moment the old rows can
        // outnumber the entries. The bound covers a repaint in between; such a row gets its normal
        // colour.
        if (role == Qt::ForegroundRole && index.row() < kinds.size()) {
            if (kinds[index.row()] == u"2")
                return QColor(Qt::red);
            if (kinds[index.row()] == u"1")
                return QColor(Qt::blue);
        }
        return ResultSetModel::data(index, role);
    }
};

// Lays out filters, kind boxes, grid and number edits, then connects them. No query runs here: the
// dates are set at the first show, and the two print buttons stay disabled until a query finds
// rows.
TfrmMZSF_MZYJJ0_Cir000::TfrmMZSF_MZYJJ0_Cir000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_MZYJJ0_Cir000"));
    setWindowTitle(S("门诊病人预交金查询"));
    resize(900, 560);
    // The edits start as children of the window; adding one to the layout of the group box moves
    // it under that box.
    const auto line = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(S(name));
        return e;
    };
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(S(caption), this);
        b->setObjectName(S(name));
        // Keeps Enter from pressing a button when the window sits inside a dialog; Enter in the
        // card edit is meant for the event filter.
        b->setAutoDefault(false);
        return b;
    };
    auto* group = new QGroupBox(S("查询病人(&I)"), this);
    edFromDate = new QDateEdit(group);
    edFromDate->setObjectName(S("edFromDate"));
    edToDate = new QDateEdit(group);
    edToDate->setObjectName(S("edToDate"));
    for (QDateEdit* d : {edFromDate, edToDate}) {
        d->setDisplayFormat(S("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    edICKH00 = line("edICKH00");
    BitBtn1 = button("BitBtn1", "读卡(&R)");
    edXM0000 = line("edXM0000");
    edBRXB00 = new QComboBox(group);
    edBRXB00->setObjectName(S("edBRXB00"));
    edBRXB00->setEditable(true);
    edBRXB00->addItems({QString(), S("男"), S("女")});
    edBLH000 = line("edBLH000");
    edTOMRN = line("edTOMRN");
    edFromJE = line("edFromJE");
    edToJE = line("edToJE");
    edSFY000 = new widgets::TInputEditBDE(group);
    edSFY000->setObjectName(S("edSFY000"));
    edSFY000->setDataBaseName(S("His_DB"));
    edSFY000->QueryOption = widgets::StaffLookup(S("VW_SF_SFY000"));
    edBRFB00 = line("edBRFB00");
    btnQuery = button("btnQuery", "查询(&U)");
    btnExit = button("btnExit", "退出(&X)");
    btnPrint = button("btnPrint", "打印(&L)");
    auto* filters = new QGridLayout(group);
    // Each filter takes three grid columns: caption, widget and an optional second widget for
    // ranges. For example put(1, 1, ...) sets the caption in column 3 and the two amounts in
    // columns 4 and 5. The search buttons fill the free third place of row 2, columns 6 to 8.
    const auto put = [&](int row, int col, const char* caption, QWidget* w, QWidget* w2 = nullptr) {
        filters->addWidget(new QLabel(S(caption), group), row, col * 3);
        filters->addWidget(w, row, col * 3 + 1);
        if (w2)
            filters->addWidget(w2, row, col * 3 + 2);
    };
    put(0, 0, "交款日期", edFromDate, edToDate);
    put(0, 1, "就诊卡号", edICKH00, BitBtn1);
    put(0, 2, "姓  名", edXM0000);
    put(1, 0, "病历号", edBLH000, edTOMRN);
    put(1, 1, "交款金额", edFromJE, edToJE);
    put(1, 2, "性 别", edBRXB00);
    put(2, 0, "收费员", edSFY000);
    put(2, 1, "费 别", edBRFB00);
    auto* searchButtons = new QHBoxLayout;
    searchButtons->addWidget(btnQuery);
    searchButtons->addWidget(btnPrint);
    searchButtons->addWidget(btnExit);
    filters->addLayout(searchButtons, 2, 6, 1, 3);

    ckYJJSK = new QCheckBox(S("预交金收款单(&S)"), this);
    ckYJJSK->setObjectName(S("ckYJJSK"));
    ckYJJTK = new QCheckBox(S("退款的预交金单(&B)"), this);
    ckYJJTK->setObjectName(S("ckYJJTK"));
    ckYJJZF = new QCheckBox(S("作废的预交金单(&F)"), this);
    ckYJJZF->setObjectName(S("ckYJJZF"));
    btnReprint = button("btnReprint", "补打预交金单(&P)");
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(ckYJJSK);
    kinds->addWidget(ckYJJTK);
    kinds->addWidget(ckYJJZF);
    kinds->addStretch();
    kinds->addWidget(btnReprint);

    m_model = new DepositListModel(this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setModel(m_model);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    edYJJPJH = line("edYJJPJH");
    edYJJPJH_TK = line("edYJJPJH_TK");
    btnReceiptNo = button("btnReceiptNo", "交款单序号(&J)");
    btnRefundNo = button("btnRefundNo", "退款单序号(&T)");
    auto* legendVoid = new QLabel(S(":作废票据"), this);
    legendVoid->setStyleSheet(S("color: red"));
    auto* legendRefund = new QLabel(S(":退款票据"), this);
    legendRefund->setStyleSheet(S("color: blue"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnReceiptNo);
    bottom->addWidget(edYJJPJH);
    bottom->addWidget(btnRefundNo);
    bottom->addWidget(edYJJPJH_TK);
    bottom->addStretch();
    // Each legend text follows a swatch of the colour its rows are drawn in.
    const auto swatch = [this](const char* name, const QColor& colour) {
        auto* box = new QFrame(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setFixedSize(14, 14);
        box->setFrameShape(QFrame::Box);
        // Without this the frame would not paint its own background and the palette colour set
        // below would not show.
        box->setAutoFillBackground(true);
        QPalette p = box->palette();
        p.setColor(QPalette::Window, colour);
        box->setPalette(p);
        return box;
    };
    bottom->addWidget(swatch("shpVoid", Qt::red));
    bottom->addWidget(legendVoid);
    bottom->addWidget(swatch("shpRefund", Qt::blue));
    bottom->addWidget(legendRefund);
    // Column filters by double-click, the column chooser and the operator's saved layout.
    DBGridEh1Filter = new printing::TDbGridEhFilter(*DBGridEh1);
    DBGridEhAgent = new printing::TDBgridEhAgent(*DBGridEh1, this);
    btnSetColumns = button("btnSetColumns", "设  置");
    btnSaveLayout = button("btnSaveLayout", "保存格式");
    bottom->addWidget(btnSetColumns);
    bottom->addWidget(btnSaveLayout);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(kinds);
    layout->addWidget(DBGridEh1);
    layout->addLayout(bottom);

    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(btnQuery, &QPushButton::clicked, this, guarded([this] { search(); }));
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnPrint, &QPushButton::clicked, this, guarded([this] { PrintList(); }));
    // The number edits are read again after the reprint, since registering it can change which
    // number comes next. This also happens when the reprint was refused.
    connect(btnReprint, &QPushButton::clicked, this, guarded([this] {
                ReprintSelected();
                ShowCurrentReceiptNumbers();
            }));
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] {
                edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
                search();
            }));
    connect(btnSetColumns, &QPushButton::clicked, this, guarded([this] { DBGridEhAgent->ShowColumnChooser(); }));
    // The layout is stored under this window's object name, so renaming the window would leave
    // layouts saved earlier behind.
    connect(btnSaveLayout, &QPushButton::clicked, this, guarded([this] {
                printing::SaveGridLayout(hisDb(), *DBGridEh1, session::gSystemCode, objectName(), S("0"),
                                         {session::gOperatorId, session::gDepartmentId});
            }));
    connect(btnReceiptNo, &QPushButton::clicked, edYJJPJH, qOverload<>(&QWidget::setFocus));
    connect(btnRefundNo, &QPushButton::clicked, edYJJPJH_TK, qOverload<>(&QWidget::setFocus));
    // Ticking a box queries at once but, unlike search(), leaves the receipt number edits as they
    // are, so a number typed there survives.
    for (QCheckBox* box : {ckYJJSK, ckYJJTK, ckYJJZF})
        connect(box, &QCheckBox::toggled, this, guarded([this] {
                    RunQuery();
                    DBGridEh1->setFocus();
                }));
    connect(edICKH00, &QLineEdit::textChanged, this, [this] {
        // Marks the start of typing: a text of one character sets the time, while a number filled
        // in whole by the card reader does not.
        if (edICKH00->text().size() == 1)
            charge::gCardNoFirstKeyTime = his::clock().now();
    });
    edICKH00->installEventFilter(this);
    for (QPushButton* b : {btnPrint, btnReprint})
        b->setEnabled(false);
}

void TfrmMZSF_MZYJJ0_Cir000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show sets the dates, so hiding and showing the window again keeps the period
    // the operator chose.
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        cards::SetupCardNoEdit(BitBtn1, edICKH00);
        // Today is taken from the database server, so a wrong workstation clock does not shift the
        // default period.
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        ShowCurrentReceiptNumbers();
    });
}

// Only keys that CardEditKey accepts are swallowed. For other keys false is returned and the edit
// handles them as ordinary typing.
bool TfrmMZSF_MZYJJ0_Cir000::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edICKH00 && event->type() == QEvent::KeyPress) {
        bool handled = false;
        ui::guard(this, [&] {
            if (cards::CardEditKey(edICKH00, static_cast<QKeyEvent*>(event)->key())) {
                handled = true;
                if (!edICKH00->text().isEmpty())
                    search();
            }
        });
        return handled;
    }
    return QWidget::eventFilter(watched, event);
}

// 查询, the read button and Enter in the card edit.
void TfrmMZSF_MZYJJ0_Cir000::search()
{
    RunQuery();
    ShowCurrentReceiptNumbers();
}

// Replaces m_rows and the grid with the deposits matching the filter fields. Row i of the model is
// built from m_rows[i], and ReprintSelected depends on that match when it turns the current grid
// row into a document.
void TfrmMZSF_MZYJJ0_Cir000::RunQuery()
{
    DepositFilter f;
    f.from = edFromDate->date();
    f.to = edToDate->date();
    f.cardNo = edICKH00->text();
    f.name = edXM0000->text();
    f.sex = edBRXB00->currentText();
    f.recordFrom = edBLH000->text();
    f.recordTo = edTOMRN->text();
    f.amountFrom = edFromJE->text();
    f.amountTo = edToJE->text();
    f.collector = edSFY000->text();
    f.feeClass = edBRFB00->text();
    f.receipts = ckYJJSK->isChecked();
    f.refunds = ckYJJTK->isChecked();
    f.voided = ckYJJZF->isChecked();
    m_rows = RunDepositQuery(hisDb(), f);
    QStringList fields, titles;
    for (const auto& c : Columns) {
        fields << S(c[0]);
        titles << S(c[1]);
    }
    db::ResultSet shown(fields);
    m_model->kinds.clear();
    for (const db::Row& r : m_rows) {
        // The values have to follow the order of fields, because the shown result set was created
        // with exactly those names.
        std::vector<db::Value> values;
        for (const QString& field : fields)
            values.push_back(r.value(field));
        shown.append(std::move(values));
        m_model->kinds << r.str(u"JFBZ00").trimmed();
    }
    // A column filter was chosen for the old rows, so it is removed before the new ones arrive.
    DBGridEh1Filter->ClearFilter();
    m_model->setRows(std::move(shown), titles);
    // Comes after setRows, which supplies the columns and titles that a saved layout is applied
    // to.
    printing::LoadGridLayout(hisDb(), session::gSystemCode, *this, {session::gOperatorId, session::gDepartmentId});
    const bool any = !m_rows.empty();
    btnPrint->setEnabled(any);
    btnReprint->setEnabled(any);
    // With no rows there is nothing to select or print: the operator is told and sent back to the
    // start date.
    if (!any) {
        operatorAsk().message(S("信息框"), S("查找不到满足条件的病人预交金的信息!"), Icon::Information);
        edFromDate->setFocus();
        return;
    }
    // Gives the grid a current row, so a reprint straight after the search has a document to work
    // on.
    DBGridEh1->selectRow(0);
    DBGridEh1->setFocus();
}

// Reads the settings afresh and shows the operator's current numbers, replacing anything typed
// before. With a receipt book the edits are read-only; without one the operator may overwrite
// them, and a reprint takes the number from there.
void TfrmMZSF_MZYJJ0_Cir000::ShowCurrentReceiptNumbers()
{
    const DepositSettings s = DepositSettings::load();
    const DepositReceiptNumbers n = CurrentDepositReceiptNumbers(hisDb(), session::gOperatorId, s.receiptNoFromBook, s.refundOnBookTwo);
    edYJJPJH->setText(n.receipt);
    edYJJPJH_TK->setText(n.refund);
    edYJJPJH->setReadOnly(s.receiptNoFromBook);
    edYJJPJH_TK->setReadOnly(s.receiptNoFromBook);
}

// Reprints the slip of the current row on fresh data. The document number is noted first, the
// query is run again, and the row is then looked up by that number, because positions may have
// shifted: document 105 from row 2 is still found if a newer deposit pushes it to row 3. If it no
// longer matches the filter, the loop ends and nothing is printed.
void TfrmMZSF_MZYJJ0_Cir000::ReprintSelected()
{
    const QModelIndex current = DBGridEh1->currentIndex();
    // Has to be read before RunQuery, which replaces m_rows and moves the selection to the first
    // row; 0 stands for no current row.
    const qint64 document = current.isValid() ? m_rows[current.row()].integer(u"DJH000") : 0;
    RunQuery();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].integer(u"DJH000") != document)
            continue;
        DBGridEh1->selectRow(i);
        const QString refusal = DepositReprintRefusal(m_rows[i], session::gOperatorId);
        // An empty text means the reprint is allowed; otherwise it is the reason shown to the
        // operator, and nothing has been registered yet.
        if (!refusal.isEmpty()) {
            operatorAsk().message(S("非法操作"), refusal, Icon::Warning);
            DBGridEh1->setFocus();
            return;
        }
        // The new receipt is registered and committed before the slip prints: no save waits on a printer.
        const bool receipt = m_rows[i].money(u"JFJE00") > Money();
        // The sign of the amount chooses both the number and the form: 200.00 takes the number in
        // edYJJPJH and prints a deposit receipt, while -50.00 takes the one in edYJJPJH_TK and
        // prints a refund slip. Zero goes the refund way.
        const DepositReprint r = RegisterDepositReprint(hisDb(), m_rows[i], session::gOperatorId, session::gOperatorName,
                                                        receipt ? edYJJPJH->text() : edYJJPJH_TK->text(),
                                                        DepositSettings::load().receiptNoFromBook);
        // A message here means the registration failed, so printing is skipped.
        if (!r.message.isEmpty()) {
            widgets::ShowMessageForm(S("操作失败"), r.message, r.detail);
            return;
        }
        // A receipt template marks the slip as a reprint while this window prints it.
        templates::gDepositReprintActive = S("Y");
        // A printing failure is caught here so that the reprint mark below is still reset. The
        // registration is already committed by then and is not undone.
        try {
            receipt ? slips::PrintDepositReceipt(r.texts) : slips::PrintDepositRefundSlip(r.texts);
        } catch (const std::exception&) {
            operatorAsk().message(S("信息提示"), S("预交金票据补打失败,请重新补打!"), Icon::Information);
        }
        // The mark is global, so it has to be back to "N" before another slip is printed, or that
        // one would be marked as a reprint too.
        templates::gDepositReprintActive = S("N");
        return;
    }
}

// Prints the grid with a line of totals. Count and sum cover all of m_rows, whatever a column
// filter hides in the grid, and refunds enter with their own sign: rows of 200.00, 100.00 and
// -50.00 give a count of 3 and a sum of 250.00.
void TfrmMZSF_MZYJJ0_Cir000::PrintList()
{
    printing::TPrintParam p = printing::OperatorListParam(S("门诊病人预交金信息列表"));
    Money total;
    for (const db::Row& r : m_rows)
        total += r.money(u"JFJE00");
    p.TotalText = S("次数:  ") + QString::number(m_rows.size()) + S("                                 缴款金额:  ") + total.toString(2) +
                  S("元");
    p.Grid = printing::sourceOf(*DBGridEh1);
    printing::PrintGridReport(p, this);
}

} // namespace his::accounts
