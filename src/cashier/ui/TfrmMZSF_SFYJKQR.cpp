/*
 * Lists the cashiers' hand-in sheets of a chosen period and confirms one of them, or takes its
 * confirmation back. A query turns the filter fields into a SheetFilter, keeps the rows found in
 * m_rows and gives the grid a copy; detail, confirmation and cancellation then work on the sheet
 * of the grid's current row. A confirmation or cancellation that succeeds ends in a new query, so
 * the list is read back from the database and not patched by hand. The two radio buttons decide
 * both which sheets are listed and which of the two actions is open.
 */
#include "TfrmMZSF_SFYJKQR.h"

#include "cashier/engine/HandIn.h"
#include "cashier/engine/SheetConfirmation.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"
#include "slips/ui/HandInReports.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::cashier {

namespace {

// Field and heading of the grid's columns, in the order shown. BtnQueryClick looks each field up
// by name in the rows of listSheets, so a pair added here needs a field of that name there.
const char* const SheetColumns[][2] = {
    {"JKDH00", "缴款单号"}, {"JKRQ00", "缴款日期"}, {"JKSJ00", "缴款时间"}, {"SFYXM0", "收费员"},   {"CZYXM0", "收款员"},
    {"JKJE00", "应缴现金"}, {"XJJE00", "现金金额"}, {"ZZJE00", "转账金额"}, {"PJMC00", "票据名称"}, {"PJQSH0", "起始号"},
    {"PJZZH0", "终止号"},   {"PJZFH0", "作废数"},   {"QRRYXM", "确认人员"}, {"QRRQ00", "确认日期"}, {"QRSJ00", "确认时间"}};

} // namespace

TfrmMZSF_SFYJKQR::TfrmMZSF_SFYJKQR(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_SFYJKQR"));
    setWindowTitle(S("收费员缴款确认"));
    resize(900, 540);
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(S(caption), this);
        b->setObjectName(S(name));
        b->setAutoDefault(false);
        return b;
    };
    const auto line = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(S(name));
        return e;
    };
    auto* group = new QGroupBox(S("查询收费员缴款记录(&S)"), this);
    edFromDate = new QDateEdit(group);
    edFromDate->setObjectName(S("edFromDate"));
    edToDate = new QDateEdit(group);
    edToDate->setObjectName(S("edToDate"));
    for (QDateEdit* d : {edFromDate, edToDate})
        d->setDisplayFormat(S("yyyy-MM-dd"));
    edFromTime = line("edFromTime");
    edToTime = line("edToTime");
    edSFY000 = new widgets::TInputEditBDE(group);
    edSFY000->setObjectName(S("edSFY000"));
    edSFY000->setDataBaseName(S("His_DB"));
    edSFY000->QueryOption = widgets::StaffLookup(S("VW_SF_SFY000"));
    RadioButton1 = new QRadioButton(S("已确认"), group);
    RadioButton1->setObjectName(S("RadioButton1"));
    // Checked before any slot is connected, and the slots below listen to clicked, which
    // setChecked does not emit, so this starts no query.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(S("未确认"), group);
    RadioButton2->setObjectName(S("RadioButton2"));
    BtnQuery = button("BtnQuery", "刷新(&R)");
    auto* filters = new QGridLayout(group);
    filters->addWidget(new QLabel(S("缴款时间"), group), 0, 0);
    filters->addWidget(edFromDate, 0, 1);
    filters->addWidget(edFromTime, 0, 2);
    filters->addWidget(new QLabel(S("至"), group), 0, 3);
    filters->addWidget(edToDate, 0, 4);
    filters->addWidget(edToTime, 0, 5);
    filters->addWidget(new QLabel(S("收费员"), group), 1, 0);
    filters->addWidget(edSFY000, 1, 1, 1, 2);
    filters->addWidget(RadioButton1, 1, 3);
    filters->addWidget(RadioButton2, 1, 4);
    filters->addWidget(BtnQuery, 1, 5);

    Label4 = new QLabel(S("收费员缴款已确认记录列表:"), this);
    Label4->setObjectName(S("Label4"));
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(S("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BitBtn3 = button("BitBtn3", "缴款确认");
    btnOK = button("btnOK", "确认取消");
    btnDetail = button("btnDetail", "缴款单信息(&R)");
    BtnPrint = button("BtnPrint", "打印(&P)");
    BitBtn1 = button("BitBtn1", "退出(&X)");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    for (QPushButton* b : {BitBtn3, btnOK, btnDetail, BtnPrint, BitBtn1})
        bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(Label4);
    layout->addWidget(DBGrid1);
    layout->addLayout(bottom);

    // Runs a handler inside ui::guard with this window as its parent. f is captured by value
    // because the slot is called long after the constructor has returned.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(BitBtn3, &QPushButton::clicked, this, guarded([this] { Confirm(false); }));
    connect(btnOK, &QPushButton::clicked, this, guarded([this] { Confirm(true); }));
    connect(btnDetail, &QPushButton::clicked, this, guarded([this] { btnDetailClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    for (QRadioButton* r : {RadioButton1, RadioButton2})
        connect(r, &QRadioButton::clicked, this, guarded([this] {
                    Label4->setText(RadioButton1->isChecked() ? S("收费员缴款已确认记录列表:") : S("收费员缴款未确认记录列表:"));
                    BtnQueryClick();
                }));
    edSFY000->installEventFilter(this);
    updateButtons();
    // updateButtons leaves BtnPrint alone, so it is switched here and again in BtnQueryClick.
    BtnPrint->setEnabled(false);
}

// Presets the filter on the first show only: Qt sends further show events when a window is
// restored or reopened, and m_shown keeps those from overwriting the period the user has typed.
// The flag is raised before the work, so a failure inside the guard is not retried on the next
// show. The day is the database server's, which a wrong workstation clock cannot shift.
void TfrmMZSF_SFYJKQR::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        edFromTime->setText(S("00:00:00"));
        edToTime->setText(S("23:59:59"));
        // Anybody's sheets may be listed; a holder of the right confirms others', not his own.
        edSFY000->clear();
    });
}

// Return or Enter in the cashier field starts the query and is swallowed, so the field itself does
// not react to it. With a blank field the key goes on to the field as usual.
bool TfrmMZSF_SFYJKQR::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edSFY000 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !edSFY000->text().trimmed().isEmpty()) {
            ui::guard(this, [this] { BtnQueryClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMZSF_SFYJKQR::BtnQueryClick()
{
    SheetFilter f;
    f.from = edFromDate->date();
    f.to = edToDate->date();
    // Both times go through the same check, and f gets the normalised form while the field keeps
    // what was typed. The first one that is not a time stops the query with the focus on it; the
    // list shown before stays.
    for (auto [edit, field] : {std::pair{edFromTime, &f.fromTime}, {edToTime, &f.toTime}}) {
        const std::optional<QString> time = cashier::NormalHandInTime(edit->text());
        if (!time) {
            operatorAsk().message(S("提示"), S("填写的时间不正确，格式如:'05:00:00'"), Icon::Warning);
            edit->setFocus();
            return;
        }
        *field = *time;
    }
    f.cashierName = edSFY000->text();
    f.confirmed = RadioButton1->isChecked();
    f.hospital = sheetHospital(session::gSiteHospitalId, session::gDeptHospitalId);
    // m_rows keeps the rows as listSheets gave them; the grid gets a narrower copy in the same
    // order. currentSheet depends on that: grid row 3 must be m_rows[3], so sorting the view alone
    // would make the actions hit another sheet.
    m_rows = listSheets(hisDb(), f);
    QStringList fields, titles;
    for (const auto& c : SheetColumns) {
        fields << S(c[0]);
        titles << S(c[1]);
    }
    db::ResultSet shown(fields);
    for (const db::Row& r : m_rows) {
        std::vector<db::Value> values;
        for (const QString& field : fields)
            values.push_back(r.value(field));
        shown.append(std::move(values));
    }
    m_model->setRows(std::move(shown), titles);
    DBGrid1->resizeColumnsToContents();
    updateButtons();
    BtnPrint->setEnabled(!m_rows.empty());
    if (m_rows.empty()) {
        operatorAsk().message(S("提示"), S("系统查找不到满足条件的收费员缴款的记录！"), Icon::Information);
        return;
    }
    // Selecting the row also makes it the current one, which is what currentSheet reads. After a
    // confirmation the current sheet is therefore the first of the new list, not the one just
    // handled.
    DBGrid1->selectRow(0);
    DBGrid1->setFocus();
}

// Confirming is offered only on the unconfirmed list and cancelling only on the confirmed one;
// both need at least one row.
void TfrmMZSF_SFYJKQR::updateButtons()
{
    const bool any = !m_rows.empty();
    BitBtn3->setEnabled(any && RadioButton2->isChecked());
    btnOK->setEnabled(any && RadioButton1->isChecked());
    btnDetail->setEnabled(any);
}

// Sheet number of the grid's current row, or 0 when there is none; callers take 0 as "nothing to
// do" and return silently.
qint64 TfrmMZSF_SFYJKQR::currentSheet() const
{
    const QModelIndex current = DBGrid1->currentIndex();
    return current.isValid() && current.row() < m_rows.size() ? m_rows[current.row()].integer(u"JKDH00") : 0;
}

// One path for both directions: cancel only picks what confirmSheet does and which caption a
// failure gets. The check of the operator's right comes first and is the same for confirming and
// cancelling.
void TfrmMZSF_SFYJKQR::Confirm(bool cancel)
{
    const qint64 sheet = currentSheet();
    if (sheet == 0)
        return;
    const QString refusal = confirmRefusal(hisDb(), session::gOperatorId, sheet);
    if (!refusal.isEmpty()) {
        widgets::ShowMessageForm(S("缴款确认提示"), refusal);
        return;
    }
    const Confirmed c = confirmSheet(hisDb(), sheet, session::gOperatorId, session::gOperatorName, cancel);
    if (!c.ok()) {
        widgets::ShowMessageForm(cancel ? S("门诊收费员缴款确诊取消操作失败") : S("门诊收费员缴款确认操作失败"), c.message, c.detail);
        return;
    }
    // The list shows one state only, so a sheet that has changed state drops out of it here.
    BtnQueryClick();
}

// Previews the daily report of the current sheet and, if wanted, its voided invoices. Where the
// parameter is Y, an unconfirmed sheet has to be confirmed on the way; declining ends the action
// without a preview.
void TfrmMZSF_SFYJKQR::btnDetailClick()
{
    const qint64 sheet = currentSheet();
    if (sheet == 0)
        return;
    if (session::parameterValue(S("SF_SFYJKSFQRHCNDY"), S("N")) == u"Y" && RadioButton2->isChecked()) {
        if (operatorAsk().message(S("询问"), S("系统定义要求缴款确认后才能打印，请问现在是否进行缴款确认并打印？"), Icon::Question,
                                  Buttons::YesNo, Answer::No) != Answer::Yes)
            return;
        Confirm(false);
        // Confirm returns nothing, so its outcome is read from the list it has just refreshed. If
        // sheet 1024 was confirmed it is gone from the unconfirmed rows and the preview follows;
        // if it was refused or failed it is still there and the action ends. The number was taken
        // before the call because the current row may be another sheet by now.
        for (const db::Row& r : m_rows)
            if (r.integer(u"JKDH00") == sheet)
                return;
    }
    slips::PreviewCashierDailyReport(QString::number(sheet), S("查询浏览"));
    if (widgets::AskYesNo(S("是否要预览作废发票清单吗?"), S("作废发票预览"))) {
        const QString saved = session::chargeParameters.operatorPrinting.printDailyListDirect;
        session::chargeParameters.operatorPrinting.printDailyListDirect = S("N");
        slips::PrintVoidedInvoiceList(S("查询浏览"), QString::number(sheet));
        session::chargeParameters.operatorPrinting.printDailyListDirect = saved;
    }
}

void TfrmMZSF_SFYJKQR::BtnPrintClick()
{
    const QString subtitle = S("统计时间:") + edFromDate->date().toString(S("yyyy-MM-dd")) + u' ' + edFromTime->text() + S(" 至 ") +
                             edToDate->date().toString(S("yyyy-MM-dd")) + u' ' + edToTime->text();
    const QString footer = S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") +
                           hisDb().serverNow().date().toString(S("yyyy-MM-dd"));
    // The print takes its rows from the grid, so it carries the columns of SheetColumns and not
    // all the fields held in m_rows.
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), session::gHospitalShortName + S("收费员缴款记录单"), subtitle, footer);
}

} // namespace his::cashier
