/*
 * Lists a cashier's payments not yet handed in up to a cut-off date and time, then registers them
 * as a hand-in sheet or previews that sheet. SetMode comes before the first show: it loads the
 * settings and fills the cashier list that showEvent relies on. A query fills the grid, keeps the
 * cash total and enables the buttons; a change of cashier, date or time empties the grid and
 * disables them again. Each action validates the inputs anew, stops at the first refusal, and
 * leaves the database work to the engine functions.
 */
#include "TfrmMZSF_SFY000_Settle.h"

#include "HandInReportWindows.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "cashier/engine/HandIn.h"
#include "cashier/engine/SheetConfirmation.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/Messages.h"
#include "slips/ui/HandInReports.h"

#include <QComboBox>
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

namespace his::cashier {

namespace {

// Each pair is the field read from a payment row and the title above its column. BtnQueryClick
// builds fields and titles from this table, so the order here is the order in the grid.
const char* const SettleColumns[][2] = {{"DJH000", "单据号"},   {"ZFFSMC", "支付方式"}, {"BRBLH0", "病历号"},
                                        {"BRXM00", "病人姓名"}, {"BRXB00", "性别"},     {"JFRQ00", "交费日期"},
                                        {"JFSJ00", "交费时间"}, {"JFJE00", "交费金额"}, {"CZYXM0", "操作员"}};

// The switch of the list printing for the length of one call.
class DailyListSwitch {
public:
    // The old value is saved in the initializer list, before the body overwrites the shared
    // setting. The destructor puts it back on any way out of the scope, including an exception.
    explicit DailyListSwitch(const QString& value) : m_saved(session::chargeParameters.operatorPrinting.printDailyListDirect) { session::chargeParameters.operatorPrinting.printDailyListDirect = value; }
    ~DailyListSwitch() { session::chargeParameters.operatorPrinting.printDailyListDirect = m_saved; }

private:
    QString m_saved;
};

} // namespace

// Refunds and reversals in red.
class OpenPaymentModel : public printing::ResultSetModel {
public:
    using ResultSetModel::ResultSetModel;
    // One flag per shown row, by row number; BtnQueryClick fills it in the same loop as the rows,
    // and closeList clears it with them.
    std::vector<bool> negative;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The size check covers moments when rows and flags differ in number, as in closeList,
        // where the rows are replaced before the flags are cleared.
        if (role == Qt::ForegroundRole && size_t(index.row()) < negative.size() && negative[size_t(index.row())])
            return QColor(Qt::red);
        return ResultSetModel::data(index, role);
    }
};

TfrmMZSF_SFY000_Settle::TfrmMZSF_SFY000_Settle(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_SFY000_Settle"));
    setWindowTitle(S("收费员缴款登记"));
    resize(860, 540);
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(S(caption), this);
        b->setObjectName(S(name));
        b->setAutoDefault(false);
        return b;
    };
    auto* group = new QGroupBox(S("查询收费员收费记录(&S)"), this);
    edSFY000 = new QComboBox(group);
    edSFY000->setObjectName(S("edSFY000"));
    edToSFDate = new QDateEdit(group);
    edToSFDate->setObjectName(S("edToSFDate"));
    edToSFDate->setDisplayFormat(S("yyyy-MM-dd"));
    edToTime = new QLineEdit(group);
    edToTime->setObjectName(S("edToTime"));
    BtnQuery = button("BtnQuery", "刷新(&R)");
    auto* filters = new QGridLayout(group);
    filters->addWidget(new QLabel(S("操作员"), group), 0, 0);
    filters->addWidget(edSFY000, 0, 1);
    filters->addWidget(new QLabel(S("结算截止时间"), group), 0, 2);
    filters->addWidget(edToSFDate, 0, 3);
    filters->addWidget(edToTime, 0, 4);
    filters->addWidget(BtnQuery, 0, 5);

    Label3 = new QLabel(this);
    Label3->setObjectName(S("Label3"));
    Label3->setStyleSheet(S("color: blue; font-weight: bold"));
    auto* listHead = new QHBoxLayout;
    listHead->addWidget(new QLabel(S("收费员未缴款记录列表:"), this));
    listHead->addStretch();
    listHead->addWidget(Label3);

    m_model = new OpenPaymentModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(S("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    lblYJJXH0 = new QLabel(S("缴款单序号:"), this);
    edYJJXH0 = new QLineEdit(this);
    edYJJXH0->setObjectName(S("edYJJXH0"));
    btnOK = button("btnOK", "缴款结算(&Q)");
    BitBtn2 = button("BitBtn2", "现金预交(&J)");
    BitBtn3 = button("BitBtn3", "缴款预览(&P)");
    BitBtn1 = button("BitBtn1", "退出(&X)");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblYJJXH0);
    bottom->addWidget(edYJJXH0);
    bottom->addStretch();
    for (QPushButton* b : {btnOK, BitBtn2, BitBtn3, BitBtn1})
        bottom->addWidget(b);
    Label5 = new QLabel(this);
    Label5->setObjectName(S("Label5"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(listHead);
    layout->addWidget(DBGrid1);
    layout->addLayout(bottom);
    layout->addWidget(Label5);

    // Wraps a handler so that it runs inside ui::guard with this window as parent. The outer
    // lambda holds its own copy of f, since the connection outlives the constructor.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(btnOK, &QPushButton::clicked, this, guarded([this] { btnOKClick(); }));
    connect(BitBtn3, &QPushButton::clicked, this, guarded([this] { BitBtn3Click(); }));
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    // The cash advance dialog with the listed cash; the button stays disabled here.
    connect(BitBtn2, &QPushButton::clicked, this, guarded([this] {
                TfrmZYSF_SFYYJ_REG000 dialog(this);
                dialog.edYSXJZE->setText(m_cash.toString(2));
                ui::runModal(dialog);
            }));
    BitBtn2->setEnabled(false);
    connect(edSFY000, &QComboBox::currentIndexChanged, this, guarded([this] { cashierChanged(); }));
    // A list stands for one cut-off, so changing the date or time drops it and a new query is
    // needed before handing in. textEdited fires for typing only, so the setText calls in SetMode
    // and cutOffTime do not empty the list.
    connect(edToSFDate, &QDateEdit::dateChanged, this, [this] { closeList(); });
    connect(edToTime, &QLineEdit::textEdited, this, [this] { closeList(); });
    // Enter in these four inputs is handled by eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{edSFY000, edToSFDate, edToTime, edYJJXH0})
        w->installEventFilter(this);
    btnOK->setEnabled(false);
    BitBtn3->setEnabled(false);
}

bool TfrmMZSF_SFY000_Settle::applySetup(const widgets::SetupCall& call)
{
    // Only the "SetMode" call is handled; the false result tells the caller that any other name
    // was not taken.
    if (call.name != u"SetMode")
        return false;
    SetMode(call.argument);
    return true;
}

void TfrmMZSF_SFY000_Settle::SetMode(const QString& mode)
{
    db::Connection& db = hisDb();
    m_settings = HandInSettings::load();
    // Set after load(), whose result replaces the whole settings object and would wipe an earlier
    // value. The choice of cashier below depends on it.
    m_settings.financeRight = cashier::MayConfirmHandIns(db, session::gOperatorId);
    m_registerMode = mode == u"登记";
    m_opening = openHandIn(db, m_settings, session::gOperatorId);
    setWindowTitle(m_registerMode ? S("门诊收费员缴款登记") : S("门诊收费员缴款查询"));
    edToSFDate->setDate(m_opening.date);
    edToTime->setText(m_opening.time);
    edToTime->setEnabled(!m_settings.byShiftTime);
    edYJJXH0->setText(m_opening.serial);
    edYJJXH0->setReadOnly(m_opening.serialReadOnly);
    // The choice is locked only when all three hold: register mode, cashierFixed on, and no
    // finance right. In query mode, for example, other cashiers can be picked even with
    // cashierFixed on.
    const bool choose = !m_registerMode || !m_settings.cashierFixed || m_settings.financeRight;
    // Clearing and filling the box changes its index; without the blocker each change would run
    // cashierChanged and its database lookup.
    const QSignalBlocker quiet(edSFY000);
    edSFY000->clear();
    const Cashier own = cashierById(db, session::gOperatorId);
    // The operator's own entry goes in first, so index 0 is the operator, which showEvent selects.
    // The loop below skips the same id to avoid listing it twice.
    edSFY000->addItem(own.text, own.id);
    if (choose)
        for (const Cashier& c : cashiersWithOpenPayments(db))
            if (c.id != own.id)
                edSFY000->addItem(c.text, c.id);
    edSFY000->setEnabled(choose);
    for (QWidget* w : std::initializer_list<QWidget*>{lblYJJXH0, edYJJXH0, btnOK})
        w->setVisible(m_registerMode);
}

void TfrmMZSF_SFY000_Settle::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The setup below runs once; showing the window again keeps the chosen cashier and the list.
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        m_sheetNo = S("0");
        Label3->clear();
        edSFY000->setCurrentIndex(0);
        const db::ResultSet ownOnly =
            hisDb().query(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'SF_SFYJKDGSFYXJK' AND VALUE0 = 'N'"));
        // The query matches only when the parameter is stored as 'N', so a missing parameter
        // leaves the button as SetMode set it. SetMode also sets this button's visibility, so
        // running it after this point could bring the button back.
        if (!ownOnly.empty()) {
            btnOK->hide();
            Label3->setText(lastHandInText(hisDb(), session::gOperatorId));
        }
        BitBtn3->setVisible(m_settings.previewShown);
    });
}

bool TfrmMZSF_SFY000_Settle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on a non-blank cashier runs the query at once; in the other inputs, or with a
            // blank cashier, it moves the focus on like Tab. Returning true keeps the key from the
            // widget itself.
            if (watched == edSFY000 && !edSFY000->currentText().trimmed().isEmpty())
                ui::guard(this, [this] { BtnQueryClick(); });
            else
                focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

Cashier TfrmMZSF_SFY000_Settle::currentCashier() const
{
    return {edSFY000->currentData().toLongLong(), edSFY000->currentText().trimmed()};
}

// Returns the time as NormalHandInTime gives it and writes that form back to the edit, so the
// screen shows the value the checks and the engine receive. On an unusable time it warns, focuses
// the edit and returns nothing, and the callers stop.
std::optional<QString> TfrmMZSF_SFY000_Settle::cutOffTime()
{
    const std::optional<QString> time = cashier::NormalHandInTime(edToTime->text());
    if (!time) {
        operatorAsk().message(S("提示"), S("填写的时间不正确，格式如:'05:00:00'"), Icon::Warning);
        edToTime->setFocus();
        return std::nullopt;
    }
    edToTime->setText(*time);
    return time;
}

// Shows the refusal and puts the focus; true when there was none.
bool TfrmMZSF_SFY000_Settle::passes(const std::optional<Refusal>& refusal, QWidget* focus)
{
    if (!refusal)
        return true;
    operatorAsk().message(refusal->caption, refusal->text, Icon::Information);
    if (focus)
        focus->setFocus();
    return false;
}

void TfrmMZSF_SFY000_Settle::closeList()
{
    // Rows, flags and both buttons are reset together, so no hand-in or preview can start from a
    // list that no longer fits the filters.
    m_model->setRows(db::ResultSet());
    m_model->negative.clear();
    btnOK->setEnabled(false);
    BitBtn3->setEnabled(false);
}

void TfrmMZSF_SFY000_Settle::cashierChanged()
{
    const Cashier c = currentCashier();
    BtnQuery->setEnabled(!c.text.isEmpty());
    closeList();
    Label3->setText(lastHandInText(hisDb(), c.id));
}

void TfrmMZSF_SFY000_Settle::BtnQueryClick()
{
    const std::optional<QString> time = cutOffTime();
    // The order matters: `!time` comes first because the next check dereferences it, and the short
    // circuit means at most one refusal is shown.
    if (!time || !passes(checkShiftTime(m_settings, m_opening.handoverTime, *time), edToSFDate) ||
        !passes(checkCashierIsOperator(m_settings, currentCashier().id, session::gOperatorId), nullptr))
        return;
    // Zeroed before the query, so a query that fails or finds nothing does not leave the previous
    // cashier's cash for the advance dialog.
    m_cash = Money();
    OpenPayments list = listOpenPayments(hisDb(), currentCashier().id, edToSFDate->date().toString(S("yyyyMMdd")), *time);
    QStringList fields, titles;
    for (const auto& c : SettleColumns) {
        fields << S(c[0]);
        titles << S(c[1]);
    }
    db::ResultSet shown(fields);
    m_model->negative.clear();
    for (const db::Row& r : list.rows) {
        // Values are copied in the order of `fields`, because the new result set pairs them with
        // its columns by position.
        std::vector<db::Value> values;
        for (const QString& field : fields)
            values.push_back(r.value(field));
        shown.append(std::move(values));
        // Strictly below zero: -12.50 is painted red, while 0.00 keeps the normal colour.
        m_model->negative.push_back(r.money(u"JFJE00") < Money());
    }
    m_model->setRows(std::move(shown), titles);
    const bool any = !list.rows.empty();
    btnOK->setEnabled(any);
    // When sheets must be confirmed before printing, the preview stays disabled even with rows
    // listed.
    BitBtn3->setEnabled(any && !m_settings.confirmBeforePrint);
    if (!any) {
        operatorAsk().message(S("提示"), S("系统查找不到收费员未缴款的记录！"), Icon::Information);
        edToSFDate->setFocus();
        return;
    }
    m_cash = list.cash;
    Label5->setText(list.statusLine);
    DBGrid1->selectRow(0);
    DBGrid1->setFocus();
}

void TfrmMZSF_SFY000_Settle::btnOKClick()
{
    db::Connection& db = hisDb();
    const std::optional<QString> time = cutOffTime();
    const QDate date = edToSFDate->date();
    const Cashier cashier = currentCashier();
    // The inputs are checked again here, since the settings-based rules also depend on the
    // server's time, which has moved on since the query. The two checks not made by the query come
    // last.
    if (!time || !passes(checkShiftTime(m_settings, m_opening.handoverTime, *time), edToSFDate) ||
        !passes(checkCashierIsOperator(m_settings, cashier.id, session::gOperatorId), nullptr) ||
        !passes(checkAutoHandInTime(db, m_settings, cashier.id, date, *time), nullptr) ||
        !passes(checkBeforeServerTime(db, m_settings, date, *time), edToSFDate))
        return;
    if (edYJJXH0->text().trimmed().isEmpty()) {
        operatorAsk().message(S("提示"), S("请先输入缴款单序号！"), Icon::Information);
        edYJJXH0->setFocus();
        return;
    }
    if (!widgets::AskYesNo(S("确定要对门诊收费员进行缴款登记吗?"), S("确认提示")))
        return;
    // Asked only when the hand-in will also settle open charges. Declining either question returns
    // before commitHandIn, so nothing has been registered.
    if (m_settings.settleFirst &&
        !widgets::AskYesNo(S("由于本系统设置为将每日未结算的非医保病人的未结算费用做自动结算,系统将进行结算,继续吗?"), S("结算确认")))
        return;
    const Registered r = commitHandIn(db, m_settings, session::gOperatorId, session::gOperatorName, cashier, date, *time,
                                      edYJJXH0->text(), m_settings.settleFirst);
    // settleFailed only selects the title, telling a failed automatic settlement from a failed
    // registration. The button stays enabled, so the operator can try again.
    if (!r.ok()) {
        widgets::ShowMessageForm(r.settleFailed ? S("收费员每日自动结算操作失败") : S("门诊收费员缴款登记操作失败"), r.message, r.detail);
        return;
    }
    m_sheetNo = r.sheet;
    // Disabled as soon as the sheet exists, because the window can stay open after a failed
    // confirmation and a second click would register again. A new query that finds rows enables
    // it.
    btnOK->setEnabled(false);
    // The day's close: the last days' income sums are built now, not at the first report over them.
    sumRecentClosedDays(db);
    if (m_settings.confirmBeforePrint) {
        // The default answer is No, and anything but Yes closes the window without printing. The
        // sheet is already registered by then and stays so.
        if (operatorAsk().message(S("询问"), S("系统定义要求缴款确认后才能打印，请问现在是否进行缴款确认并打印？"), Icon::Question,
                                  Buttons::YesNo, Answer::No) != Answer::Yes) {
            close();
            return;
        }
        // Goes through the cashier's unconfirmed sheets for this hospital, which may include ones
        // older than the sheet just made. The first failure ends the loop and skips the printing,
        // leaving the window open.
        for (const qint64 sheet : unconfirmedSheets(db, cashier.id, sheetHospital(session::gSiteHospitalId, session::gDeptHospitalId))) {
            const Confirmed c = confirmSheet(db, sheet, session::gOperatorId, session::gOperatorName, false);
            if (!c.ok()) {
                widgets::ShowMessageForm(S("门诊收费员缴款确任操作失败,要打印请走收费员缴款确认界面！"), c.message, c.detail);
                return;
            }
        }
    }
    slips::PrintCashierDailyReport(m_sheetNo, edYJJXH0->text());
    if (widgets::AskYesNo(S("是否要打印作废发票清单吗?"), S("作废发票打印")))
        slips::PrintVoidedInvoiceList(QString(), m_sheetNo);
    slips::PrintLowIncomeHandInReport(m_sheetNo.toLongLong());
    close();
}

void TfrmMZSF_SFY000_Settle::BitBtn3Click()
{
    db::Connection& db = hisDb();
    const std::optional<QString> time = cutOffTime();
    const QDate date = edToSFDate->date();
    if (!time || !passes(checkShiftTime(m_settings, m_opening.handoverTime, *time), edToSFDate) ||
        !passes(checkBeforeServerTime(db, m_settings, date, *time), edToSFDate))
        return;
    if (edYJJXH0->text().trimmed().isEmpty()) {
        operatorAsk().message(S("提示"), S("请先输入缴款单序号！"), Icon::Information);
        edYJJXH0->setFocus();
        return;
    }
    // Asked before the save opens: no question waits while the sheet's rows are held.
    const bool voided = widgets::AskYesNo(S("是否要预览作废发票清单吗?"), S("作废发票预览"));
    // Must exist before previewHandIn runs its callback: previews made there are collected, and
    // held.show() opens them once the call has returned.
    report::HeldPreviews held;
    // The callback receives the sheet number while previewHandIn is still at work, so the reports
    // can read the sheet's rows. It may only build output and must not wait for the operator.
    const Registered r = previewHandIn(db, m_settings, session::gOperatorId, session::gOperatorName, currentCashier(), date, *time,
                                       edYJJXH0->text(), [&](const QString& sheet) {
                                           // Forces the switch to "N" for these reports only; a
                                           // setting of "Y", for instance, is back as soon as the
                                           // callback ends.
                                           const DailyListSwitch previewFirst(S("N"));
                                           slips::PrintCashierDailyReport(sheet, S("预览打印,不做缴款报表用"));
                                           if (voided)
                                               slips::PrintVoidedInvoiceList(QString(), sheet);
                                           slips::PrintLowIncomeHandInReport(sheet.toLongLong());
                                       });
    // On failure the function leaves before held.show(), so the operator gets the error message
    // instead of the previews.
    if (!r.ok()) {
        widgets::ShowMessageForm(S("门诊收费员缴款登记操作失败"), r.message, r.detail);
        return;
    }
    held.show();
}

} // namespace his::cashier
