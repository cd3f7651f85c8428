/*
 * Shows patients' accounts, payments and fees in three windows that read through the engine's
 * query functions and display the rows in grids backed by AccountViewModel. The details window is
 * filled by its opener through LoadPatient; the balance window and the fee window prepare
 * themselves on first showing and query on a button, a card read or a key. Where a grid lists
 * documents, a change of its current row reloads the grid of lines below it. Printing takes the
 * grids as they were last filled, so a load or query comes first. The two query windows also share
 * the global time stamp of the first card number character.
 */
#include "AccountViewWindows.h"

#include "accounts/engine/AccountViews.h"
#include "accounts/ui/SettlementDetailWindows.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "charge/engine/ChargeGlobals.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "session/LoginValues.h"
#include "widgets/ui/WindowHost.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QCloseEvent>
#include <QVBoxLayout>

namespace his::accounts {

namespace {

// Fields shown as money ("#,##0.00") on the details pages.
const QStringList DetailMoneyFields = {S("JFJE00"), S("BRYE00"), S("HJJE00"), S("ZFJE00"), S("JZJE00"), S("GFJE00")};

// "#,##0.00".
QString groupedMoney(Money m)
{
    // Works on the text, so the amount is not rounded again after toString. Example: "-1234567.80"
    // loses its sign, has its point at 7, gets a comma at 4 and then at 1, and comes back as
    // "-1,234,567.80".
    QString t = m.toString(2);
    // The sign is set aside because it would count as a digit position: "-123.45" has its point at
    // 4, so a comma would land at 1 and give "-,123.45".
    const bool negative = t.startsWith(u'-');
    if (negative)
        t.remove(0, 1);
    // Runs from right to left, so an insertion never shifts the positions still to come. The test
    // `i > 0` keeps a comma off the front: "123.45" starts at 0 and is left unchanged.
    for (int i = t.indexOf(u'.') - 3; i > 0; i -= 3)
        t.insert(i, u',');
    return negative ? u'-' + t : t;
}

// Rows shown with chosen titles; money fields of `money` formatted with `format` digits grouping.
class AccountViewModel : public printing::ResultSetModel {
public:
    using ResultSetModel::ResultSetModel;
    // Field names, not column numbers: data() compares them with the name each header holds under
    // Qt::UserRole, so moving a column needs no change here.
    QStringList money;
    // When false, money still gets two decimals but no commas, as the balance query sets it.
    bool grouped = true;
    // Both hold row numbers of the rows now in the model, so they must be rebuilt whenever the
    // rows are replaced.
    QList<int> aqua, red;   // balance query: insured rows, rows in arrears
    // Overrides only three cases: the text of money fields, the background of `aqua` rows and the
    // text colour of `red` rows. The rest falls through to the base model. A row may be in both
    // lists and then shows red text on cyan.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid()) {
            const QString field = headerData(index.column(), Qt::Horizontal, Qt::UserRole).toString();
            if (money.contains(field)) {
                const db::Value v = rows()[size_t(index.row())].value(field);
                // A null amount shows as blank, which keeps "no value" apart from a real 0.00.
                if (v.isNull())
                    return QString();
                return grouped ? groupedMoney(v.toMoney()) : v.toMoney().toString(2);
            }
        }
        if (role == Qt::BackgroundRole && aqua.contains(index.row()))
            return QColor(Qt::cyan);
        if (role == Qt::ForegroundRole && red.contains(index.row()))
            return QColor(Qt::red);
        return ResultSetModel::data(index, role);
    }
};

// The cast is unchecked, so this may be used only on grids whose model is an AccountViewModel
// itself. Putting a proxy model between the grid and its rows would break every caller.
AccountViewModel* viewModel(QTableView* view) { return static_cast<AccountViewModel*>(view->model()); }

QTableView* viewGrid(QWidget* parent, const char* name)
{
    // The model is created with the grid's own parent and stays in place for the grid's life;
    // later loads replace its rows, not the model.
    auto* model = new AccountViewModel(parent);
    return printing::rowList(parent, name, model);
}

// Rows into a grid with the titles of their columns, in the rows' order.
void showRows(QTableView* grid, db::ResultSet rows, const QStringList& titles, const QStringList& money)
{
    // The money list is set before the rows so that a view reading cells during setRows already
    // formats them by the new list. `rows` is moved into the model, so callers take their sums
    // before calling.
    AccountViewModel* m = viewModel(grid);
    m->money = money;
    m->setRows(std::move(rows), titles);
}

} // namespace

// Builds the empty window; LoadPatient brings the data. The order in which the tabs are added is
// relied on by PrintSpecial, which picks its grid and title by tab index.
TfrmMZSF_BRXX00_ZHXX00::TfrmMZSF_BRXX00_ZHXX00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_BRXX00_ZHXX00"));
    setWindowTitle(S("病人详细信息"));
    // Closing destroys the window, so an opener must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 600);
    using printing::namedButton;
    using printing::namedEdit;
    auto* header = new QGroupBox(S("详细信息"), this);
    auto* headerRow = new QHBoxLayout(header);
    // LoadPatient does not fill these four header fields. ShowSettlement copies them and
    // PrintSpecial puts the name in its title, both taking whatever text they hold at that moment.
    edBRXM00 = namedEdit(header, "edBRXM00", true);
    edBRXB00 = namedEdit(header, "edBRXB00", true);
    edBRCSRQ = namedEdit(header, "edBRCSRQ", true);
    edBRBLH0 = namedEdit(header, "edBRBLH0", true);
    btnExit = namedButton(header, "btnExit", "退出(&X)");
    for (auto [caption, edit] : {std::pair{"姓名", edBRXM00}, {"性别", edBRXB00}, {"出生日期", edBRCSRQ}, {"病历号", edBRBLH0}}) {
        headerRow->addWidget(new QLabel(S(caption), header));
        headerRow->addWidget(edit);
    }
    headerRow->addWidget(btnExit);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    DBGrid2 = viewGrid(this, "DBGrid2");
    PageControl1->addTab(DBGrid2, S("病人账户信息(&Z) "));
    auto* payments = new QWidget(this);
    DBGridEh1 = viewGrid(payments, "DBGridEh1");
    lbJFJE00 = new QLabel(payments);
    lbJFJE00->setObjectName(S("lbJFJE00"));
    auto* paymentLayout = new QVBoxLayout(payments);
    paymentLayout->addWidget(DBGridEh1);
    paymentLayout->addWidget(lbJFJE00);
    PageControl1->addTab(payments, S("病人交费信息(&G) "));
    // Builds one tab with documents above, their lines below and a total under both. The page and
    // its two grids come back as nested pairs, while the total's label is stored through the
    // `footer` reference, directly into the window's field.
    const auto documentPage = [this](const char* upper, const char* lower, QLabel*& footer, const char* footerName) {
        auto* page = new QWidget(this);
        auto* split = new QSplitter(Qt::Vertical, page);
        QTableView* documents = viewGrid(split, upper);
        footer = new QLabel(page);
        footer->setObjectName(S(footerName));
        QTableView* lines = viewGrid(split, lower);
        split->addWidget(documents);
        split->addWidget(lines);
        auto* l = new QVBoxLayout(page);
        l->addWidget(split);
        l->addWidget(footer);
        return std::pair{page, std::pair{documents, lines}};
    };
    auto unsettled = documentPage("DBGridEh2", "DBGrid5", lbWJSFY0, "lbWJSFY0");
    DBGridEh2 = unsettled.second.first;
    DBGrid5 = unsettled.second.second;
    PageControl1->addTab(unsettled.first, S("病人未结算费用信息(&F) "));
    auto settled = documentPage("DBGridEh3", "DBGrid6", lbYJSFY0, "lbYJSFY0");
    DBGridEh3 = settled.second.first;
    DBGrid6 = settled.second.second;
    PageControl1->addTab(settled.first, S("病人已结算的费用(&S) "));
    // Indexes start at 0, so 3 opens the window on the settled fees, the tab added last.
    PageControl1->setCurrentIndex(3);
    actSettlement = new QAction(S("显示病人结账的信息..."), DBGridEh3);
    actSettlement->setObjectName(S("actSettlement"));
    // Stays disabled until showLines finds at least one settled document; without a row there is
    // no settlement to open.
    actSettlement->setEnabled(false);
    DBGridEh3->addAction(actSettlement);
    // With this policy Qt builds the right-click menu from the grid's own actions, which is why
    // actSettlement is added to the grid and not to a menu.
    DBGridEh3->setContextMenuPolicy(Qt::ActionsContextMenu);
    btnSpecialPrint = namedButton(this, "btnSpecialPrint", "特殊打印(&T)");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(PageControl1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSpecialPrint);
    layout->addLayout(bottom);

    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnSpecialPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { PrintSpecial(); }); });
    connect(actSettlement, &QAction::triggered, this, [this] { ui::guard(this, [this] { ShowSettlement(); }); });
    // The pairs tie each document grid to its own lines grid. The connection hangs on the
    // selection model, which Qt replaces when a view gets a new model; it lasts because showRows
    // changes only the rows.
    for (const auto& pair : {std::pair{DBGridEh2, DBGrid5}, {DBGridEh3, DBGrid6}}) {
        QTableView* documents = pair.first;
        QTableView* lines = pair.second;
        connect(documents->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, documents, lines] { ui::guard(this, [&] { showLines(documents, lines); }); });
    }
}

// Reloads all four tabs for one patient: account, payments, then unsettled and settled documents
// with their first rows selected and their lines shown. Titles are matched to columns by position,
// so a change in a query's column order must be made in the title list too.
void TfrmMZSF_BRXX00_ZHXX00::LoadPatient(qint64 patientId)
{
    db::Connection& db = hisDb();
    showRows(DBGrid2, PatientAccountRows(db, patientId),
             {S("病人姓名"), S("账户名称"), S("总余额"), S("现金余额"), S("转账余额"), S("允许欠费金额"), S("报警金额"), S("停用金额"),
              S("开户日期"), S("开户时间"), S("操作员")},
             {});
    db::ResultSet payments = PatientPaymentRows(db, patientId);
    // The sum has to be taken here, because the next statement moves `payments` into the grid's
    // model and leaves nothing dependable to add up.
    lbJFJE00->setText(S("合计  交费金额:") + ColumnSum(payments, S("JFJE00")).toString(2));
    showRows(DBGridEh1, std::move(payments),
             {S("账户名称"), S("标志"), S("单据号"), S("支付方式"), S("交费金额"), S("病人余额"), S("交费日期"), S("交费时间"), S("操作员"),
              S("支票号"), S("支票开户银行"), S("支票单位名称"), S("支付货币"), S("支付金额"), S("结账单号"), S("操作员姓名")},
             DetailMoneyFields);
    const QStringList documentTitles = {S("账户名称"), S("挂号号"), S("单据号"), S("合计金额"), S("现金支付"), S("记账金额"), S("其它支付"),
                                        S("病人余额"), S("操作员"),  S("操作日期"), S("操作时间"), S("冲销单号"), S("冲销批准人"), S("冲销原因")};
    // Serves both document lists and gives four totals: HJJE00, ZFJE00, JZJE00 and GFJE00. Like
    // the payment total, it must run before its rows are moved away.
    const auto sums = [](const db::ResultSet& rows) {
        return S("合计  合计金额:") + ColumnSum(rows, S("HJJE00")).toString(2) + S("  现金支付:") + ColumnSum(rows, S("ZFJE00")).toString(2)
               + S("  记账金额:") + ColumnSum(rows, S("JZJE00")).toString(2) + S("  其它支付:") + ColumnSum(rows, S("GFJE00")).toString(2);
    };
    db::ResultSet open = PatientDocumentRows(db, patientId, false);
    lbWJSFY0->setText(sums(open));
    showRows(DBGridEh2, std::move(open), documentTitles, DetailMoneyFields);
    db::ResultSet closed = PatientDocumentRows(db, patientId, true);
    lbYJSFY0->setText(sums(closed));
    // Settled rows start with one more column than unsettled ones, so the settlement number's
    // title goes in front of the shared fourteen; without it each title would sit one column off.
    showRows(DBGridEh3, std::move(closed), QStringList{S("结账单号")} + documentTitles, DetailMoneyFields);
    // Set only once the four main lists are in their grids. If an earlier query throws during the
    // first load, the flag stays false and PrintSpecial prints nothing.
    m_loaded = true;
    for (QTableView* documents : {DBGridEh2, DBGridEh3}) {
        if (documents->model()->rowCount() > 0)
            documents->selectRow(0);
    }
    // Called directly because an empty list selects no row and so sends no row change. Without
    // these calls the lines of the previous patient would remain, and actSettlement would keep its
    // old state.
    showLines(DBGridEh2, DBGrid5);
    showLines(DBGridEh3, DBGrid6);
}

// Fills `lines` for the current row of `documents`. It runs from the row-change signal and
// directly from LoadPatient. When the signal arrives, Qt has already moved the current index, so
// reading it here gives the new row.
void TfrmMZSF_BRXX00_ZHXX00::showLines(QTableView* documents, QTableView* lines)
{
    const auto& rows = viewModel(documents)->rows();
    // With no current row the first one is used. The row number indexes `rows` directly, which
    // holds because the grid sits on this very model.
    const int current = documents->currentIndex().isValid() ? documents->currentIndex().row() : 0;
    // Only the settled list decides this; a call for the unsettled list must leave the action
    // alone.
    if (documents == DBGridEh3)
        actSettlement->setEnabled(!rows.empty());
    // An empty list asks for document 0 instead of reading a row that does not exist, and the
    // lines grid is refilled from that answer.
    const qint64 document = rows.empty() ? 0 : rows[size_t(current)].integer(u"DJH000");
    showRows(lines, DocumentLineRows(hisDb(), document),
             {S("单据号"), S("名称"), S("规格"), S("单位"), S("单价"), S("数量"), S("合计金额"), S("现金支付"), S("记账金额"),
              S("其它支付"), S("减免金额"), S("减免审核人"), S("减免原因")},
             DetailMoneyFields);
}

// Opens the settlement of the current settled document. It uses the row's JZDH00, the settlement
// number, where showLines uses DJH000, the document number.
void TfrmMZSF_BRXX00_ZHXX00::ShowSettlement()
{
    const auto& rows = viewModel(DBGridEh3)->rows();
    if (rows.empty())
        return;
    const int current = DBGridEh3->currentIndex().isValid() ? DBGridEh3->currentIndex().row() : 0;
    // The main window is the parent, not this one, so the settlement window stays open when the
    // patient's details are closed.
    auto* w = new TfrmZYSF_SHOW00_JZXX00(widgets::mainWindowWidget());
    w->edBRXM00->setText(edBRXM00->text());
    w->edBRXB00->setText(edBRXB00->text());
    w->edBRCSRQ->setText(edBRCSRQ->text());
    w->edMRN000->setText(edBRBLH0->text());
    // The data is loaded before the window is shown, so it first appears already filled.
    w->LoadSettlement(rows[size_t(current)].integer(u"JZDH00"));
    widgets::showChildWindow(w);
}

void TfrmMZSF_BRXX00_ZHXX00::PrintSpecial()
{
    if (!m_loaded)
        return;
    // Both arrays follow the tab order and must grow with it. Tab 2, for example, prints DBGridEh2
    // under the patient's name and "未结算费用信息". On the two document tabs only the upper grid is
    // printed, not the lines.
    QTableView* grids[] = {DBGrid2, DBGridEh1, DBGridEh2, DBGridEh3};
    const char* titles[] = {"帐户信息", "交费信息", "未结算费用信息", "已结算费用信息"};
    const int page = PageControl1->currentIndex();
    printing::PrintGridSheet(printing::sourceOf(*grids[page]), edBRXM00->text() + S(titles[page]), QString(),
                             S("制单:______   审核:______   制表时间:") + clock().now().date().toString(S("yyyy-MM-dd")), {}, {}, {},
                             this);
}

// Lays out the search fields, the list and its buttons without touching the database; showEvent
// supplies the dates and fee classes, and QueryAccounts the rows.
TfrmZYSF_ZYBR00_ZHXXTJ::TfrmZYSF_ZYBR00_ZHXXTJ(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_ZYBR00_ZHXXTJ"));
    setWindowTitle(S("门诊病人分户信息查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 600);
    using printing::namedButton;
    using printing::namedEdit;
    auto* group = new QGroupBox(S("查询(&S)"), this);
    edBRBLH0 = namedEdit(group, "edBRBLH0");
    edBRXM00 = namedEdit(group, "edBRXM00");
    edICKH00 = namedEdit(group, "edICKH00");
    BitBtn1 = namedButton(group, "BitBtn1", "读卡(&R)");
    DateTimePicker1 = new QDateEdit(group);
    DateTimePicker1->setObjectName(S("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(group);
    DateTimePicker2->setObjectName(S("DateTimePicker2"));
    ckDate1 = new QCheckBox(group);
    ckDate1->setObjectName(S("ckDate1"));
    ckDate2 = new QCheckBox(group);
    ckDate2->setObjectName(S("ckDate2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2})
        d->setDisplayFormat(S("yyyy-MM-dd"));
    ExpandComboBox1 = new QComboBox(group);
    ExpandComboBox1->setObjectName(S("ExpandComboBox1"));
    btnQuery = namedButton(group, "btnQuery", "查询(&U)");
    btnExit = namedButton(group, "btnExit", "退出(&X)");
    auto* g = new QGridLayout(group);
    g->addWidget(new QLabel(S("病 历 号"), group), 0, 0);
    g->addWidget(edBRBLH0, 0, 1);
    g->addWidget(new QLabel(S("姓名"), group), 0, 2);
    g->addWidget(edBRXM00, 0, 3);
    g->addWidget(new QLabel(S("就诊卡号"), group), 0, 4);
    g->addWidget(edICKH00, 0, 5);
    g->addWidget(BitBtn1, 0, 6);
    g->addWidget(new QLabel(S("开户日期"), group), 1, 0);
    auto* dates = new QHBoxLayout;
    dates->addWidget(ckDate1);
    dates->addWidget(DateTimePicker1);
    dates->addWidget(new QLabel(S("--"), group));
    dates->addWidget(ckDate2);
    dates->addWidget(DateTimePicker2);
    g->addLayout(dates, 1, 1, 1, 3);
    g->addWidget(new QLabel(S("病人费别"), group), 1, 4);
    g->addWidget(ExpandComboBox1, 1, 5);
    g->addWidget(btnQuery, 0, 7);
    g->addWidget(btnExit, 1, 7);

    m_model = new AccountViewModel(this);
    DBGridEh1 = printing::rowList(this, "DBGridEh1", m_model);
    DBGridEh1Filter = new printing::TDbGridEhFilter(*DBGridEh1);
    DBGridEhAgent = new printing::TDBgridEhAgent(*DBGridEh1, this);
    lbFooter = new QLabel(this);
    lbFooter->setObjectName(S("lbFooter"));
    btnColumns = namedButton(this, "btnColumns", "显示设置(&O)");
    btnSpecialPrint = namedButton(this, "btnSpecialPrint", "特殊打印(&T)");
    btnPrint = namedButton(this, "btnPrint", "打印列表(&P)");
    auto* legendInsured = new QLabel(S(":医保病人"), this);
    legendInsured->setStyleSheet(S("background: aqua"));
    auto* legendArrears = new QLabel(S(":欠费病人"), this);
    legendArrears->setStyleSheet(S("color: red"));
    auto* above = new QHBoxLayout;
    above->addWidget(new QLabel(S("门诊病人账户信息列表:"), this));
    above->addWidget(legendInsured);
    above->addWidget(legendArrears);
    above->addStretch();
    for (QPushButton* b : {btnColumns, btnSpecialPrint, btnPrint}) {
        above->addWidget(b);
        // Nothing can be printed or rearranged before a query has filled the list; QueryAccounts
        // enables the three buttons.
        b->setEnabled(false);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(above);
    layout->addWidget(DBGridEh1);
    layout->addWidget(lbFooter);

    // Wraps a callable into a slot that runs it under ui::guard. `f` is captured by copy because
    // the slot is called long after this constructor has returned.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    // The button searches by the other fields: the card number is cleared first, since one left
    // from an earlier card read would still go into the filter.
    connect(btnQuery, &QPushButton::clicked, this, guarded([this] {
                edICKH00->clear();
                QueryAccounts();
            }));
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    // Here the card number is kept for the query. When the reader returns a blank number, no query
    // runs and the list stays as it was.
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] {
                edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
                if (!edICKH00->text().trimmed().isEmpty())
                    QueryAccounts();
            }));
    connect(btnColumns, &QPushButton::clicked, this, [this] {
        try {
            DBGridEhAgent->AgentCreate();
            DBGridEhAgent->ShowColumnChooser();
        } catch (...) {
            // The chooser's errors are dropped without a message.
        }
    });
    connect(btnPrint, &QPushButton::clicked, this, guarded([this] { PrintList(); }));
    connect(btnSpecialPrint, &QPushButton::clicked, this, guarded([this] { PrintSpecial(); }));
    // Each box copies its state to the other, so the opening date limit is on or off as a whole
    // and QueryAccounts reads only ckDate1. The loop ends by itself, as `toggled` is sent only on
    // a real change.
    connect(ckDate1, &QCheckBox::toggled, ckDate2, &QCheckBox::setChecked);
    connect(ckDate2, &QCheckBox::toggled, ckDate1, &QCheckBox::setChecked);
    // Notes the time whenever the field comes to hold exactly one character. That is normally the
    // first key of a card number, but deleting back to one character restarts the time as well.
    connect(edICKH00, &QLineEdit::textChanged, this, [this] {
        if (edICKH00->text().size() == 1)
            charge::gCardNoFirstKeyTime = his::clock().now();
    });
    edICKH00->installEventFilter(this);
}

void TfrmZYSF_ZYBR00_ZHXXTJ::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window reappears. The flag limits the preparation to the
    // first one, so later ones neither reset the user's dates nor add the fee classes twice.
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        db::Connection& db = hisDb();
        // The range runs from the day FirstPaymentDay gives to the server's current date, but it
        // limits nothing until a box is ticked.
        DateTimePicker1->setDate(FirstPaymentDay(db));
        DateTimePicker2->setDate(db.serverNow().date());
        ckDate1->setChecked(false);
        cards::SetupCardNoEdit(BitBtn1, edICKH00);
        // The blank entry must stay first: QueryAccounts reads index 0 as "no fee class chosen".
        ExpandComboBox1->addItem(QString(), QString());
        for (const db::Row& r : db.query(S("SELECT YBLB00, YBMC00 FROM IC_YBBRLB ORDER BY YBLB00")))
            ExpandComboBox1->addItem(r.str(u"YBMC00"), r.str(u"YBLB00"));
        ExpandComboBox1->setCurrentIndex(0);
    });
}

// Sees the card field's keys before the field does. When cards::CardEditKey takes the key, the
// event stops here and a non-blank number starts the query; other keys go on to the field as
// usual.
bool TfrmZYSF_ZYBR00_ZHXXTJ::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edICKH00 && event->type() == QEvent::KeyPress) {
        bool handled = false;
        ui::guard(this, [&] {
            if (cards::CardEditKey(edICKH00, static_cast<QKeyEvent*>(event)->key())) {
                // Set before the query, so the key still counts as used when the query itself
                // fails.
                handled = true;
                if (!edICKH00->text().trimmed().isEmpty())
                    QueryAccounts();
            }
            if (edICKH00->text().trimmed().isEmpty())
                edICKH00->setFocus();
        });
        return handled;
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the form, runs the query and rebuilds the list with its colours and totals. m_rows keeps
// the full result for footerText and PrintList, while the grid gets a copy cut down to the columns
// named below.
void TfrmZYSF_ZYBR00_ZHXXTJ::QueryAccounts()
{
    // A column filter belongs to the previous result and is lifted before new rows arrive.
    DBGridEh1Filter->ClearFilter();
    BalanceFilter f;
    f.recordNo = edBRBLH0->text();
    f.cardNo = edICKH00->text();
    f.name = edBRXM00->text();
    f.byOpenDate = ckDate1->isChecked();
    f.openedFrom = DateTimePicker1->date();
    f.openedTo = DateTimePicker2->date();
    // The filter takes the shown name of the fee class, not the YBLB00 code stored as the item's
    // data.
    f.feeClass = ExpandComboBox1->currentIndex() > 0 ? ExpandComboBox1->currentText() : QString();
    m_rows = AccountBalanceRows(hisDb(), f);
    // Sets both the choice and the order of the columns. Field and title stand side by side, so
    // the two lists built from them cannot drift apart.
    const char* const columns[][2] = {{"BRBLH0", "病历号"},   {"BRXM00", "姓名"},     {"BRXB00", "性别"},     {"BRZJBH", "身份证号"},
                                      {"YBKH00", "医保卡号"}, {"YBMC00", "病人费别"}, {"BRJYJJ", "预交金额"}, {"YBZF00", "医保支付"},
                                      {"FYLJ00", "发生费用"}, {"ZYE000", "帐户余额"}, {"WJSJE0", "未结费用"}, {"BRZFLJ", "病人自付"},
                                      {"BJJE00", "报警金额"}, {"TYJE00", "停用金额"}, {"YXQFJE", "允许欠费"}};
    QStringList fields, titles;
    for (const auto& c : columns) {
        fields << S(c[0]);
        titles << S(c[1]);
    }
    db::ResultSet shown(fields);
    auto* model = static_cast<AccountViewModel*>(m_model);
    // The old row numbers would colour unrelated rows of the new result.
    model->aqua.clear();
    model->red.clear();
    for (const db::Row& r : m_rows) {
        std::vector<db::Value> values;
        for (const QString& field : fields)
            values.push_back(r.value(field));
        // `shown.size()` is read before the row is appended and so equals the number this row will
        // get: for the third row it is 2. Moving the append above these tests would colour the row
        // below instead.
        if (r.str(u"YBKH00").trimmed() != u"0")
            model->aqua << int(shown.size());
        // Strictly below zero: a balance of exactly 0 is not marked as arrears.
        if (r.money(u"ZYE000") < Money())
            model->red << int(shown.size());
        shown.append(std::move(values));
    }
    // Amounts here read "1234567.80" and not "1,234,567.80", unlike the details window.
    model->grouped = false;
    model->money = {S("BRJYJJ"), S("YBZF00"), S("FYLJ00"), S("ZYE000"), S("WJSJE0"), S("BRZFLJ"), S("BJJE00"), S("TYJE00"), S("YXQFJE")};
    model->setRows(std::move(shown), titles);
    // Ten times the width of a "0" in the grid's font: at 7 pixels a digit the first column
    // becomes 70 pixels wide.
    DBGridEh1->setColumnWidth(0, 10 * DBGridEh1->fontMetrics().horizontalAdvance(u'0'));
    lbFooter->setText(footerText());
    // Enabled even when the query found nobody.
    for (QPushButton* b : {btnColumns, btnSpecialPrint, btnPrint})
        b->setEnabled(true);
}

// Counts and adds up m_rows, the whole result of the last query, not the rows as the grid displays
// them. The text is made once per query.
QString TfrmZYSF_ZYBR00_ZHXXTJ::footerText() const
{
    QString text = S("合计:  姓名:") + QString::number(m_rows.size());
    for (const auto& [field, title] : {std::pair{"BRJYJJ", "预交金额"}, {"YBZF00", "医保支付"}, {"FYLJ00", "发生费用"},
                                       {"ZYE000", "帐户余额"}, {"WJSJE0", "未结费用"}, {"BRZFLJ", "病人自付"}})
        text += S("  ") + S(title) + u':' + ColumnSum(m_rows, S(field)).toString(2);
    return text;
}

void TfrmZYSF_ZYBR00_ZHXXTJ::PrintList()
{
    // Starts from the shared operator list settings and then replaces the total, subtitle, title
    // and grid. The window title passed in therefore does not remain as the report's title.
    printing::TPrintParam p = printing::OperatorListParam(windowTitle());
    // The label names the balance, so the figure beside it is the balances' sum.
    p.TotalCaption = S("总余额合计:");
    p.TotalText = ColumnSum(m_rows, S("ZYE000")).toString(2);
    p.SubTitle.clear();
    p.Title = session::gHospitalShortName + S("病人账户信息报表");
    p.Grid = printing::sourceOf(*DBGridEh1, printing::GridKind::Extended);
    printing::PrintGridReport(p, this);
}

void TfrmZYSF_ZYBR00_ZHXXTJ::PrintSpecial()
{
    // Prints the same grid as PrintList, but as a sheet with the day of printing and without the
    // balance total.
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended),
                             session::gHospitalShortName + S("病人账户信息统计表"),
                             S("统计时间:") + clock().now().date().toString(S("yyyy-MM-dd")), QString(), {}, {}, {}, this);
}

// Builds the search fields and three tabs in a fixed order: registrations 0, fees 1, payments 2.
// The date label, the first showing and Print all rely on these numbers.
TfrmMZSF_FYCir0::TfrmMZSF_FYCir0(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_FYCir0"));
    setWindowTitle(S("门诊病人费用查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 620);
    using printing::namedButton;
    using printing::namedEdit;
    auto* group = new QGroupBox(S("查询病人费用"), this);
    edICKH00 = namedEdit(group, "edICKH00");
    BitBtn1 = namedButton(group, "BitBtn1", "读卡(&R)");
    lbJZRQ00 = new QLabel(S("操作日期"), group);
    lbJZRQ00->setObjectName(S("lbJZRQ00"));
    edFromDate = new QDateEdit(group);
    edFromDate->setObjectName(S("edFromDate"));
    edToDate = new QDateEdit(group);
    edToDate->setObjectName(S("edToDate"));
    for (QDateEdit* d : {edFromDate, edToDate})
        d->setDisplayFormat(S("yyyy-MM-dd"));
    // The times get their defaults here because they are constants; the dates wait for showEvent,
    // which asks the server.
    edFromTime = new QTimeEdit(QTime(0, 0, 1), group);
    edFromTime->setObjectName(S("edFromTime"));
    edToTime = new QTimeEdit(QTime(23, 59, 59), group);
    edToTime->setObjectName(S("edToTime"));
    for (QTimeEdit* t : {edFromTime, edToTime})
        t->setDisplayFormat(S("HH:mm:ss"));
    edBRBLH0 = namedEdit(group, "edBRBLH0");
    edGHH000 = namedEdit(group, "edGHH000");
    edBRXM00 = namedEdit(group, "edBRXM00");
    BtnQuery = namedButton(group, "BtnQuery", "查询(&U)");
    BtnExit = namedButton(group, "BtnExit", "退出(&X)");
    auto* g = new QGridLayout(group);
    g->addWidget(new QLabel(S("就诊卡号"), group), 0, 0);
    g->addWidget(edICKH00, 0, 1);
    g->addWidget(BitBtn1, 0, 2);
    g->addWidget(lbJZRQ00, 0, 3);
    g->addWidget(edFromDate, 0, 4);
    g->addWidget(edFromTime, 0, 5);
    g->addWidget(new QLabel(S("至"), group), 0, 6);
    g->addWidget(edToDate, 0, 7);
    g->addWidget(edToTime, 0, 8);
    g->addWidget(new QLabel(S("病历号"), group), 1, 0);
    g->addWidget(edBRBLH0, 1, 1);
    g->addWidget(new QLabel(S("挂号号"), group), 1, 3);
    g->addWidget(edGHH000, 1, 4);
    g->addWidget(new QLabel(S("姓名"), group), 1, 5);
    g->addWidget(edBRXM00, 1, 6);
    g->addWidget(BtnQuery, 1, 7);
    g->addWidget(BtnExit, 1, 8);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    DBGridEh1 = viewGrid(this, "DBGridEh1");
    PageControl1->addTab(DBGridEh1, S("病人挂号信息(&G) "));
    auto* fees = new QSplitter(Qt::Vertical, this);
    // Bills lie above their lines. The lines grid gets no column filter of its own, as
    // showBillLines refills it with each change of bill.
    DBGridEh2 = viewGrid(fees, "DBGridEh2");
    DBGrid2 = viewGrid(fees, "DBGrid2");
    fees->addWidget(DBGridEh2);
    fees->addWidget(DBGrid2);
    PageControl1->addTab(fees, S("病人费用明细(&M) "));
    DBGridEh3 = viewGrid(this, "DBGridEh3");
    PageControl1->addTab(DBGridEh3, S("病人交费信息(&J) "));
    DbGridEhFilter1 = new printing::TDbGridEhFilter(*DBGridEh1);
    DbGridEhFilter2 = new printing::TDbGridEhFilter(*DBGridEh2);
    DbGridEhFilter3 = new printing::TDbGridEhFilter(*DBGridEh3);
    for (QTableView* grid : {DBGridEh1, DBGridEh2, DBGridEh3})
        grid->setToolTip(S("双击可选择过滤"));
    btnPrintZYRQD = namedButton(this, "btnPrintZYRQD", "打印(&P)");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(PageControl1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnPrintZYRQD);
    layout->addLayout(bottom);

    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { RunQuery(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnPrintZYRQD, &QPushButton::clicked, this, guarded([this] { Print(); }));
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] {
                edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
                if (!edICKH00->text().trimmed().isEmpty())
                    RunQuery();
            }));
    // One pair of dates serves all three tabs, and the label says which date is meant on the open
    // one. The first text lasts only until showEvent moves from tab 0 to tab 1, which triggers
    // this slot.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        lbJZRQ00->setText(page == 0 ? S("挂号日期") : page == 1 ? S("收费日期") : S("交费日期"));
    });
    connect(DBGridEh2->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guarded([this] { showBillLines(); }));
    connect(edICKH00, &QLineEdit::textChanged, this, [this] {
        if (edICKH00->text().size() == 1)
            charge::gCardNoFirstKeyTime = his::clock().now();
    });
    // All four search fields share one eventFilter, which treats the card field differently from
    // the others.
    for (QLineEdit* e : {edICKH00, edBRXM00, edBRBLH0, edGHH000})
        e->installEventFilter(this);
}

void TfrmMZSF_FYCir0::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        cards::SetupCardNoEdit(BitBtn1, edICKH00);
        PageControl1->setCurrentIndex(1);
        // The server's date is read once and used for both ends, so the range starts as a single
        // day even if midnight passes meanwhile.
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
    });
}

void TfrmMZSF_FYCir0::closeEvent(QCloseEvent* event)
{
    // The column filters are lifted while the grids still exist, since closing also deletes the
    // window.
    for (printing::TDbGridEhFilter* f : {DbGridEhFilter1, DbGridEhFilter2, DbGridEhFilter3})
        f->ClearFilter();
    QWidget::closeEvent(event);
}

// Starts the search from the keyboard. In the card field cards::CardEditKey decides whether the
// key completes a number; in the other three Enter does, on the main block or the keypad.
bool TfrmMZSF_FYCir0::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    bool handled = false;
    ui::guard(this, [&] {
        if (watched == edICKH00) {
            if (cards::CardEditKey(edICKH00, key)) {
                handled = true;
                if (!edICKH00->text().trimmed().isEmpty())
                    RunQuery();
            }
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is used up even in a blank field, where it starts no search.
            handled = true;
            // The cast holds because the filter is installed on QLineEdit fields alone; watching
            // another kind of widget would need a check first.
            if (!static_cast<QLineEdit*>(watched)->text().trimmed().isEmpty())
                RunQuery();
        }
    });
    return handled || QWidget::eventFilter(watched, event);
}

// One search fills all three tabs, whichever is open. Each field goes into the search together, so
// text left in one of them still counts when the query is started from another.
void TfrmMZSF_FYCir0::RunQuery()
{
    for (printing::TDbGridEhFilter* f : {DbGridEhFilter1, DbGridEhFilter2, DbGridEhFilter3})
        f->ClearFilter();
    FeeSearch s;
    s.cardNo = edICKH00->text();
    s.recordNo = edBRBLH0->text();
    s.registrationNo = edGHH000->text();
    s.name = edBRXM00->text();
    // Dates go out as eight digits without separators, while the times keep their colons;
    // RunFeeQuery receives all four as text.
    s.fromDate = edFromDate->date().toString(S("yyyyMMdd"));
    s.toDate = edToDate->date().toString(S("yyyyMMdd"));
    s.fromTime = edFromTime->time().toString(S("HH:mm:ss"));
    s.toTime = edToTime->time().toString(S("HH:mm:ss"));
    FeeLists lists = RunFeeQuery(hisDb(), s);
    showRows(DBGridEh1, std::move(lists.registrations),
             {S("病人病历号"), S("姓名"), S("性别"), S("出生日期"), S("挂号号"), S("医保挂号号"), S("挂号日期"), S("挂号时间"), S("挂号员"),
              S("挂号科室"), S("退号日期")},
             {});
    // The empty money list means data() formats no field here, so amounts appear as the base model
    // gives them.
    showRows(DBGridEh2, std::move(lists.bills),
             {S("单据号"), S("挂号号"), S("姓名"), S("合计金额"), S("现金支付"), S("记帐金额"), S("其它支付"), S("操作日期"), S("操作时间"),
              S("操作员")},
             {});
    if (DBGridEh2->model()->rowCount() > 0)
        DBGridEh2->selectRow(0);
    // Needed for an empty result: no row is selected then, no signal comes, and the lines of the
    // previous search would stay.
    showBillLines();
    showRows(DBGridEh3, std::move(lists.payments),
             {S("单据号"), S("交费日期"), S("交费时间"), S("病人姓名"), S("交费金额"), S("支付方式"), S("操作员"), S("开票单位"), S("支票号"),
              S("开户银行")},
             {});
}

// Shows the lines of the current bill, or of the first when none is current; without bills it asks
// for document 0.
void TfrmMZSF_FYCir0::showBillLines()
{
    const auto& rows = viewModel(DBGridEh2)->rows();
    const int current = DBGridEh2->currentIndex().isValid() ? DBGridEh2->currentIndex().row() : 0;
    const qint64 document = rows.empty() ? 0 : rows[size_t(current)].integer(u"DJH000");
    showRows(DBGrid2, FeeBillLines(hisDb(), document),
             {S("项目名称"), S("单位"), S("单价"), S("数量"), S("合计金额"), S("现金支付"), S("记账金额"), S("其它支付"), S("标志"),
              S("开单医生")},
             {});
}

void TfrmMZSF_FYCir0::Print()
{
    const int page = PageControl1->currentIndex();
    // Follows the tab order, with tab 0 as the fallback. On the fee tab the bills are printed and
    // not their lines.
    QTableView* grid = page == 1 ? DBGridEh2 : page == 2 ? DBGridEh3 : DBGridEh1;
    const QString title = page == 1 ? S("病人费用明细表") : page == 2 ? S("病人交费信息表") : S("病人挂号信息表");
    printing::PrintGridSheet(printing::sourceOf(*grid, printing::GridKind::Extended), title,
                             S("起止时间：") + edFromDate->date().toString(S("yyyy-MM-dd")) + S(" 至 ")
                                 + edToDate->date().toString(S("yyyy-MM-dd")),
                             QString(), QString(), QString(), S("打印操作:") + session::gOperatorName, this);
}

} // namespace his::accounts
