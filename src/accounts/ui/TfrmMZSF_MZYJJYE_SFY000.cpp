/*
 * Shows and prints the outpatient deposit balances per cashier for a period and a hospital.
 * RunReport fetches the figures into m_report, setUpColumns turns its rows into the grid's model,
 * and the labels around the grid take the opening, settled, net and closing amounts. Two session
 * parameters decide whether receipts and refunds stand in separate columns and whether the wallet
 * columns appear. Changing a date or the hospital empties the rows and locks the prints, so a
 * print's heading, which is read from the editors, matches the figures.
 */
#include "TfrmMZSF_MZYJJYE_SFY000.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::accounts {

namespace {

// The grid's columns in the order shown.
const char* const BalanceFields[][2] = {{"CZYXM0", "收费员"},       {"BQSR00", "预交金收入"},    {"XJS000", "其中|现金"},
                                        {"YHKS00", "其中|银行卡"},  {"ZZS000", "其中|转帐"},     {"DZQBS0", "其中|电子钱包"},
                                        {"BQTC00", "预交金退出"},    {"XJSR00", "其中|现金收退"}, {"YHKSR0", "其中|银行卡收退"},
                                        {"ZZSR00", "其中|转帐收退"}, {"DZQBSR", "其中|钱包收退"}, {"BQJC00", "医保转入"}};

// Turns a field name into its grid column, such as 7 for "XJSR00". The comparison is exact and an
// unknown name gives -1, which the callers do not test for: a field renamed in the table must be
// renamed in setUpColumns too.
int balanceColumn(const char* field)
{
    for (int i = 0; i < int(std::size(BalanceFields)); ++i)
        if (qstrcmp(BalanceFields[i][0], field) == 0)
            return i;
    return -1;
}

// Shared by the grid cells and the labels so both show amounts alike: 1234.5 becomes "1,234.50".
QString balanceAmount(Money m) { return report::formatMoney(m, S("#,##0.00")); }

// Every amount as "#,##0.00".
class BalanceModel : public printing::ResultSetModel {
public:
    using ResultSetModel::ResultSetModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Column 0 holds the cashier's name and stays text; every later column is an amount. A
        // text column added to BalanceFields after the first would be formatted as money here.
        if (role == Qt::DisplayRole && index.column() > 0)
            return balanceAmount(rows()[index.row()].at(index.column()).toMoney());
        return ResultSetModel::data(index, role);
    }
};

} // namespace

TfrmMZSF_MZYJJYE_SFY000::TfrmMZSF_MZYJJYE_SFY000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_MZYJJYE_SFY000"));
    setWindowTitle(S("门诊预交金余额情况表"));
    resize(1000, 560);
    edFromDate = new QDateEdit(this);
    edFromDate->setObjectName(S("edFromDate"));
    edToDate = new QDateEdit(this);
    edToDate->setObjectName(S("edToDate"));
    for (QDateEdit* d : {edFromDate, edToDate}) {
        d->setDisplayFormat(S("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    edFromTime = new QTimeEdit(QTime(0, 0, 1), this);
    edFromTime->setObjectName(S("edFromTime"));
    edToTime = new QTimeEdit(QTime(23, 59, 59), this);
    edToTime->setObjectName(S("edToTime"));
    edFromTime->hide();
    edToTime->hide();
    edYYJC00 = new ui::TExpandComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    // With auto-default off, Enter does not trigger a button if the window is hosted in a dialog.
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(S(caption), this);
        b->setObjectName(S(name));
        b->setAutoDefault(false);
        return b;
    };
    btnQuery = button("btnQuery", "统计(&U)");
    btnPrint = button("btnPrint", "打印列表(&P)");
    btnSpecialPrint = button("btnSpecialPrint", "特殊打印(&T)");
    btnExit = button("btnExit", "退出(&X)");
    const auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(S(text), this);
        l->setObjectName(S(name));
        return l;
    };
    // These texts stand until the first successful RunReport replaces them with real amounts.
    lbSQJC00 = label("lbSQJC00", "预交金上期余额: .00 元");
    lbBQJS00 = label("lbBQJS00", "本期预交金结算: .00 元");
    lbBQYE00 = label("lbBQYE00", "本期预交金余额: .00 元");
    lbBQSTHJ = label("lbBQSTHJ", "本期预交金收退合计: .00 元");

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("统计开始时间:"), this));
    top->addWidget(edFromDate);
    top->addWidget(new QLabel(S("统计结束时间:"), this));
    top->addWidget(edToDate);
    top->addWidget(new QLabel(S("分院简称"), this));
    top->addWidget(edYYJC00);
    top->addStretch();
    for (QPushButton* b : {btnQuery, btnPrint, btnSpecialPrint, btnExit})
        top->addWidget(b);
    auto* above = new QHBoxLayout;
    above->addWidget(lbSQJC00);
    above->addStretch();
    above->addWidget(new QLabel(S("单位: 元"), this));
    auto* below = new QHBoxLayout;
    below->addWidget(lbBQSTHJ);
    below->addWidget(lbBQJS00);
    below->addStretch();
    below->addWidget(lbBQYE00);

    m_model = new BalanceModel(this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setModel(m_model);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(above);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(below);

    // The click handler is copied into the closure, which lives as long as the connection, and
    // runs inside ui::guard with this window as parent.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(btnQuery, &QPushButton::clicked, this, guarded([this] { RunReport(); }));
    connect(btnPrint, &QPushButton::clicked, this, guarded([this] { PrintList(); }));
    connect(btnSpecialPrint, &QPushButton::clicked, this, guarded([this] { PrintSpecial(); }));
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    for (QDateEdit* d : {edFromDate, edToDate})
        connect(d, &QDateEdit::dateChanged, this, [this] { closeResult(); });
    // The hospital counts as much as the dates: HospitalTitle reads the current choice when
    // printing, so rows of another hospital must be gone by then.
    connect(edYYJC00, &QComboBox::currentIndexChanged, this, [this] { closeResult(); });
    btnPrint->setEnabled(false);
    btnSpecialPrint->setEnabled(false);
}

void TfrmMZSF_MZYJJYE_SFY000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set ahead of the loading, so a second show neither resets the operator's choices nor retries
    // a failed load.
    m_shown = true;
    ui::guard(this, [this] {
        setWindowTitle(S("门诊预交金余额情况表"));
        const QDate today = hisDb().serverNow().date();
        // The hospital list is blocked as well, since clearing and refilling it would change its
        // current index and run closeResult in the middle of the setup.
        const QSignalBlocker b1(edFromDate), b2(edToDate), b3(edYYJC00);
        edFromDate->setDate(today);
        edToDate->setDate(today);
        edYYJC00->clear();
        edYYJC00->Values.clear();
        edYYJC00->addItem(S("全 部"));
        // Each item needs its value at the same index; "0" belongs to "全 部" and is also what
        // RunReport sends when no value is selected.
        edYYJC00->Values << S("0");
        for (const db::Row& r : hisDb().query(S("SELECT YYJC00, YYID00 FROM XT_YYXX00"))) {
            edYYJC00->addItem(r.str(u"YYJC00"));
            edYYJC00->Values << r.str(u"YYID00");
        }
        edYYJC00->setCurrentIndex(0);
        // No report has run yet, so this gives an empty grid that already has its headings and the
        // right columns hidden.
        setUpColumns();
    });
}

// Receipts and refunds apart, or one net figure per mode; the wallet's columns only with a wallet.
void TfrmMZSF_MZYJJYE_SFY000::setUpColumns()
{
    QStringList titles;
    for (const auto& f : BalanceFields)
        titles << S(f[1]);
    // Only "Y" separates receipts from refunds. The wallet works the other way round: every value
    // except "0" turns it on, an empty one included.
    const bool apart = session::chargeParameters.accounts.yjjyeqkbstfk.trimmed() == u"Y";
    const bool wallet = session::chargeParameters.payments.useEWallet.trimmed() != u"0";
    // The default titles of these four columns name a net of receipts and refunds. With the two
    // apart, the columns hold refunds and get the plain names of the payment modes.
    if (apart) {
        titles[balanceColumn("XJSR00")] = S("其中|现金");
        titles[balanceColumn("ZZSR00")] = S("其中|转帐");
        titles[balanceColumn("YHKSR0")] = S("其中|银行卡");
        titles[balanceColumn("DZQBSR")] = S("其中|电子钱包");
    }
    QStringList fields;
    for (const auto& f : BalanceFields)
        fields << S(f[0]);
    // The rows are rebuilt field by field in the order of BalanceFields, so the order in which the
    // report delivers its columns does not matter. Values are copied and m_report.rows stays
    // intact, so this method can run again on the same report.
    db::ResultSet shown(fields);
    for (const db::Row& r : m_report.rows) {
        std::vector<db::Value> values;
        for (const QString& field : fields)
            values.push_back(r.value(field));
        shown.append(std::move(values));
    }
    // The model must have its columns before they can be hidden, so this comes ahead of the
    // setColumnHidden calls.
    m_model->setRows(std::move(shown), titles);
    // These are the receipt columns per payment mode. Without separation all four are hidden; with
    // separation all show, except that DZQBS0 also needs the wallet. So with "Y" and the wallet
    // off, cash, transfer and bank card remain.
    for (const char* hidden : {"XJS000", "ZZS000", "YHKS00", "DZQBS0"})
        DBGridEh1->setColumnHidden(balanceColumn(hidden), !apart || (!wallet && qstrcmp(hidden, "DZQBS0") == 0));
    // This column holds the wallet's refunds or its net figure, so it depends on the wallet alone
    // and not on the separation.
    DBGridEh1->setColumnHidden(balanceColumn("DZQBSR"), !wallet);
}

void TfrmMZSF_MZYJJYE_SFY000::RunReport()
{
    setWindowTitle(S("门诊预交金余额情况表"));
    DepositBalanceRequest r;
    r.fromDate = edFromDate->date().toString(S("yyyyMMdd"));
    r.toDate = edToDate->date().toString(S("yyyyMMdd"));
    r.hospital = edYYJC00->currentValue().isEmpty() ? S("0") : edYYJC00->currentValue();
    // The same parameter that setUpColumns tests, so the figures requested fit the columns and
    // titles shown.
    r.receiptsApart = session::chargeParameters.accounts.yjjyeqkbstfk.trimmed() == u"Y";
    r.useStoredBalances = session::chargeParameters.accounts.sfyjxgsjqy.trimmed() == u"Y";
    DepositBalanceReport report = RunDepositBalanceReport(hisDb(), r);
    // A message means the report failed. Returning before m_report is replaced leaves the earlier
    // rows, labels and print buttons as they were.
    if (!report.message.isEmpty()) {
        ui::ShowMessageForm(S("统计失败"), report.message, report.detail);
        return;
    }
    // Must come before setUpColumns, which reads its rows from m_report and not from a parameter.
    m_report = std::move(report);
    setUpColumns();
    lbSQJC00->setText(S("预交金上期结存: ") + balanceAmount(m_report.opening) + S(" 元"));
    lbBQJS00->setText(S("本期预交金结算: ") + balanceAmount(m_report.settled) + S(" 元"));
    lbBQSTHJ->setText(S("本期预交金收退合计: ") + balanceAmount(m_report.inOut) + S(" 元"));
    lbBQYE00->setText(S("本期预交金余额: ") + balanceAmount(m_report.closing) + S(" 元"));
    // Counted after setUpColumns has filled the model; an empty result leaves both prints locked.
    const bool any = m_model->rowCount() > 0;
    btnPrint->setEnabled(any);
    btnSpecialPrint->setEnabled(any);
    // The figures stand without the takings: the operator is told so.
    if (!m_report.totalRowFound)
        ui::message(this, S("提示"), S("统计结果中没有合计行,本期预交金收退合计按0计算!"), ui::Icon::Warning);
}

// Empties the stored rows first and then rebuilds the grid from them, which keeps the headings and
// the hidden columns in place while no result is shown.
void TfrmMZSF_MZYJJYE_SFY000::closeResult()
{
    m_report.rows = db::ResultSet();
    setUpColumns();
    btnPrint->setEnabled(false);
    btnSpecialPrint->setEnabled(false);
}

// An index of 0 or less, meaning "全 部" or no selection, gives the login hospital's short name with
// "(全部)"; otherwise the chosen hospital's own name heads the print.
QString TfrmMZSF_MZYJJYE_SFY000::HospitalTitle() const
{
    return edYYJC00->currentIndex() <= 0 ? session::gHospitalShortName + S("(全部)") : edYYJC00->currentText().trimmed();
}

void TfrmMZSF_MZYJJYE_SFY000::PrintList()
{
    // The balances are taken from the label texts and so print exactly as shown on screen. The
    // closing balance becomes the total line, while the opening balance and the settled amount
    // follow the period in square brackets in the subtitle.
    printing::TPrintParam p = printing::OperatorListParam(windowTitle());
    p.TotalCaption.clear();
    p.TotalText = lbBQYE00->text();
    p.SubTitle = S("统计日期:") + edFromDate->date().toString(S("yyyy-MM-dd")) + S(" 至 ") + edToDate->date().toString(S("yyyy-MM-dd"))
                 + S(" [") + lbSQJC00->text() + S("、") + lbBQJS00->text() + S("]");
    p.Title = HospitalTitle() + S("门诊预交金余额情况表");
    p.Grid = printing::sourceOf(*DBGridEh1, printing::GridKind::Extended);
    printing::PrintGridReport(p, this);
}

void TfrmMZSF_MZYJJYE_SFY000::PrintSpecial()
{
    // Prints the same grid with the period alone in the subtitle, without the balances from the
    // labels, and a footer with blanks for signatures and today's date.
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended), HospitalTitle() + S("门诊预交金余额情况表"),
                             S("统计时间:") + edFromDate->date().toString(S("yyyy-MM-dd")) + S(" 至 ")
                                 + edToDate->date().toString(S("yyyy-MM-dd")),
                             S("制单:______   审核:______   制表时间:") + QDate::currentDate().toString(S("yyyy-MM-dd")), {}, {},
                             {}, this);
}

} // namespace his::accounts
