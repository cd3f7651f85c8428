/*
 * Runs the outpatient fee reduction screens: a list window that loads a patient's fee lines, a
 * dialog that reduces selected lines by amount or ratio, and a dialog that reduces by total. The
 * list window owns the FeeReduction engine and lends it to both dialogs; the engine holds the
 * patient and the lines, and the widgets show them. A reduction begins with a setup obtained from
 * the engine, goes through a dialog whose entries the engine checks, and ends with showLines
 * redrawing the grid. ReductionWindowHooks lets the engine ask for an approver or show a message
 * without knowing the windows.
 */
#include "TfrmZYSF_FYXX00_JianMian.h"

#include "ReversalWidgets.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "charge/engine/ChargeGlobals.h"
#include "common/ui/DbErrorDisplay.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/core/TypedAmount.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/Operator.h"
#include "widgets/ui/ModuleRights.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::refunds {

namespace {

// Pairs of row field and header text. showLines gives this one list to both fillListGrid and
// showPlainAmounts, so the two agree on the column order.
const std::vector<ListColumn> ReductionLineColumns = {{u"DJH000", "单据号"},   {u"MZH000", "挂号号"},   {u"CZRQ00", "录入日期"},
                                                      {u"CZSJ00", "录入时间"}, {u"CZYXM0", "录入员"},   {u"XMMC00", "项目名称"},
                                                      {u"HJJE00", "合计金额"}, {u"ZFJE00", "现金自付"}, {u"JMJE00", "累计免收"},
                                                      {u"JMSHR0", "审核人"},   {u"JMYY00", "免收原因"}};

// The object name matters beyond lookup: for the patient fields of the list window it is also the
// row field that LoadPatientFees reads.
QLineEdit* reductionEdit(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

bool ReductionWindowHooks::cardMatchesPatient(const QString& cardNo) { return cards::CheckCardMatchesPatient(cardNo); }

// Returns nothing when VerifyAuditor reports false, so a caller must test the result before using
// the id or name. The title shown is the one these hooks were built with, whereas showForm and
// showDbError take theirs from the caller.
std::optional<ReductionApprover> ReductionWindowHooks::approver()
{
    ReductionApprover a;
    if (!widgets::VerifyAuditor(m_caption, S("批准人"), &a.id, &a.name))
        return std::nullopt;
    return a;
}

void ReductionWindowHooks::showForm(const QString& caption, const QString& message, const QString& detail)
{
    ui::ShowMessageForm(caption, message, detail);
}

void ReductionWindowHooks::showDbError(const QString& caption, const QString& message, const QString& error)
{
    common::ShowDbError(caption, message, error);
}

// ---- per-line dialog ----

TfrmZYSF_JianMian_REG000::TfrmZYSF_JianMian_REG000(QWidget* parent, FeeReduction& engine, LineReductionSetup setup, const QString& cardNo)
    : QDialog(parent), m_engine(engine), m_setup(std::move(setup))
{
    setObjectName(S("frmZYSF_JianMian_REG000"));
    setWindowTitle(S("病人费用处理"));
    edXMMC00 = reductionEdit(this, "edXMMC00", true);
    edHJJE00 = reductionEdit(this, "edHJJE00", true);
    edLJJM00 = reductionEdit(this, "edLJJM00", true);
    edJMJE00 = reductionEdit(this, "edJMJE00");
    edJMR000 = reductionEdit(this, "edJMR000", true);
    edJMYY00 = reductionEdit(this, "edJMYY00");
    edPZR000 = reductionEdit(this, "edPZR000", true);
    // Hidden; it carries the card number from the list window to checkLineEntry.
    edICKH01 = reductionEdit(this, "edICKH01", true);
    edICKH01->hide();
    edPZSJ00 = new QDateEdit(this);
    edPZSJ00->setObjectName(S("edPZSJ00"));
    edPZSJ00->setDisplayFormat(S("yyyy-MM-dd"));
    RadioButton2 = new QRadioButton(S("按金额免收(&J)"), this);
    RadioButton2->setObjectName(S("RadioButton2"));
    RadioButton2->setChecked(true);
    rbBL = new QRadioButton(S("按比例免收(&B)"), this);
    rbBL->setObjectName(S("rbBL"));
    lbBL = new QLabel(S("比例(%)"), this);
    edBL = new QSpinBox(this);
    edBL->setObjectName(S("edBL"));
    // Range and value are set before valueChanged is connected, so the starting 100 does not
    // overwrite the amount, which begins at 0.
    edBL->setRange(1, 100);
    edBL->setValue(100);
    BtnConfirm = new QPushButton(S("确定(&Q)"), this);
    BtnConfirm->setObjectName(S("BtnConfirm"));
    BtnConfirm->setDefault(true);
    BtnCancel = new QPushButton(S("取消(&C)"), this);
    BtnCancel->setObjectName(S("BtnCancel"));
    auto* form = new QFormLayout;
    form->addRow(S("项目名称"), edXMMC00);
    form->addRow(S("合计金额"), edHJJE00);
    form->addRow(S("累计免收"), edLJJM00);
    auto* modes = new QHBoxLayout;
    modes->addWidget(RadioButton2);
    modes->addWidget(rbBL);
    modes->addWidget(lbBL);
    modes->addWidget(edBL);
    form->addRow(modes);
    form->addRow(S("本次免收"), edJMJE00);
    form->addRow(S("操作员"), edJMR000);
    form->addRow(S("批准原因"), edJMYY00);
    form->addRow(S("批 准 人"), edPZR000);
    form->addRow(S("批准时间"), edPZSJ00);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // A flag other than 2 opens the dialog as 减免, and SetKind then stores 1. An empty flag
    // therefore becomes 1 here.
    SetKind(m_setup.kindFlag == u"2" ? S("优惠") : S("减免"));
    edJMYY00->setText(m_setup.reason);
    edPZSJ00->setDate(his::clock().now().date());
    edICKH01->setText(cardNo);
    edXMMC00->setText(m_setup.itemName);
    edHJJE00->setText(m_setup.total.plainText());
    edJMR000->setText(session::loggedInOperator().name);
    edJMJE00->setText(S("0"));
    edLJJM00->setText(m_setup.prior.plainText());
    // The amount mode was checked before the signals were connected, so modeChanged has not run
    // and the ratio widgets must be hidden by hand.
    lbBL->hide();
    edBL->hide();
    const auto modeChanged = [this] {
        lbBL->setVisible(rbBL->isChecked());
        edBL->setVisible(rbBL->isChecked());
    };
    connect(RadioButton2, &QRadioButton::toggled, this, modeChanged);
    connect(rbBL, &QRadioButton::toggled, this, modeChanged);
    // The ratio is taken on the line's total, not on what is left after earlier reductions: 20
    // percent of a total of 50 gives 10, whatever the prior amount is.
    connect(edBL, &QSpinBox::valueChanged, this, [this](int percent) {
        edJMJE00->setText(FeeReduction::ratioOf(m_setup.total, percent).plainText());
    });
    // textEdited reports typing but not setText, so the 0 that amountChanged writes and the
    // amounts written by edBL do not call it again.
    connect(edJMJE00, &QLineEdit::textEdited, this, [this] { ui::guard(this, [this] { amountChanged(); }); });
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnConfirmClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps title and flag in step: 减免 gives 1, 优惠 gives 2, and other text clears the flag. The title
// also becomes the caption of the hooks made in BtnConfirmClick.
void TfrmZYSF_JianMian_REG000::SetKind(const QString& kind)
{
    setWindowTitle(S("门诊费用处理 - ") + kind);
    m_setup.kindFlag = kind == u"减免" ? S("1") : kind == u"优惠" ? S("2") : QString();
}

// Shows what the accumulated reduction would become: a prior 5 and a typed 10 give 15. An emptied
// field is first reset to 0, which shows the prior amount alone. Text that is not a number brings
// a message and leaves the last sum standing.
void TfrmZYSF_JianMian_REG000::amountChanged()
{
    if (edJMJE00->text().isEmpty())
        edJMJE00->setText(S("0"));
    const std::optional<Money> amount = typedAmount(edJMJE00->text().trimmed());
    if (!amount) {
        ui::message(this, S("提示"), S("您所输入的减免金额不是有效的数值,请重新输入!"), Icon::Information);
        return;
    }
    edLJJM00->setText((*amount + m_setup.prior).plainText());
}

// Checks the entry first and asks for an approver only once it has passed. The dialog just
// collects the values; after accept(), btnJianMianClick takes them through entry() and has the
// engine run the reduction.
void TfrmZYSF_JianMian_REG000::BtnConfirmClick()
{
    ReductionWindowHooks hooks(windowTitle());
    if (!m_engine.checkLineEntry(m_setup, edICKH01->text(), edJMJE00->text(), hooks)) {
        edJMJE00->setFocus();
        return;
    }
    // The approver confirms himself; his name is shown, his id recorded.
    const std::optional<ReductionApprover> approver = hooks.approver();
    // Without an approver the dialog stays open and keeps what was typed.
    if (!approver)
        return;
    // Must be stored before accept(), because entry() hands it on to the caller.
    m_approver = *approver;
    edPZR000->setText(approver->name);
    accept();
}

// Call it after the dialog was accepted, since m_approver is filled only then. Amount and percent
// are both returned, and byRatio tells which mode was chosen. An amount that cannot be parsed
// becomes a default Money, and the date is written as eight digits, year first, without
// separators.
LineReductionEntry TfrmZYSF_JianMian_REG000::entry() const
{
    LineReductionEntry e;
    e.byRatio = rbBL->isChecked();
    e.amount = typedAmount(edJMJE00->text().trimmed()).value_or(Money());
    e.percent = edBL->value();
    e.approver = m_approver;
    e.reason = edJMYY00->text();
    e.approvalDate = edPZSJ00->date().toString(S("yyyyMMdd"));
    return e;
}

// ---- by-total dialog ----

TfrmZYSF_FYXX00_ZJEJM0::TfrmZYSF_FYXX00_ZJEJM0(QWidget* parent, FeeReduction& engine, TotalReductionSetup setup, const QString& cardNo)
    : QDialog(parent), m_engine(engine), m_setup(std::move(setup))
{
    setObjectName(S("frmZYSF_FYXX00_ZJEJM0"));
    setWindowTitle(S("按总金额减免"));
    edKJMJE0 = reductionEdit(this, "edKJMJE0", true);
    edSJJM00 = reductionEdit(this, "edSJJM00");
    edJMYY00 = reductionEdit(this, "edJMYY00");
    edPZR000 = reductionEdit(this, "edPZR000", true);
    edICKH01 = reductionEdit(this, "edICKH01", true);
    edICKH01->hide();
    edPZSJ00 = new QDateTimeEdit(this);
    edPZSJ00->setObjectName(S("edPZSJ00"));
    edPZSJ00->setDisplayFormat(S("yyyy-MM-dd"));
    BtnConfirm = new QPushButton(S("确定(&Q)"), this);
    BtnConfirm->setObjectName(S("BtnConfirm"));
    BtnConfirm->setEnabled(false);
    // QDialog presses an auto-default button on Enter. Both buttons give that up because Enter
    // moves between the fields here.
    BtnConfirm->setAutoDefault(false);
    BtnCancel = new QPushButton(S("取消(&C)"), this);
    BtnCancel->setObjectName(S("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    auto* form = new QFormLayout;
    form->addRow(S("可减免总额"), edKJMJE0);
    form->addRow(S("实际减免"), edSJJM00);
    form->addRow(S("免收原因"), edJMYY00);
    form->addRow(S("批 准 人"), edPZR000);
    form->addRow(S("批准时间"), edPZSJ00);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    edKJMJE0->setText(m_setup.available.toString(2));
    edICKH01->setText(cardNo);
    for (QWidget* w : std::initializer_list<QWidget*>{edSJJM00, edJMYY00, edPZSJ00})
        w->installEventFilter(this);
    // Blanks alone do not count as an amount, so the confirm button stays disabled until something
    // else is typed.
    connect(edSJJM00, &QLineEdit::textChanged, this, [this] { BtnConfirm->setEnabled(!edSJJM00->text().trimmed().isEmpty()); });
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnConfirmClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The time is taken when the dialog is shown, not when it is built. The field displays only the
// date, but its dateTime(), which confirmTotalReduction receives, holds the time of day as well.
void TfrmZYSF_FYXX00_ZJEJM0::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edPZSJ00->setDateTime(his::clock().now());
    edSJJM00->setFocus();
}

bool TfrmZYSF_FYXX00_ZJEJM0::eventFilter(QObject* watched, QEvent* event)
{
    // Enter moves to the next control.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            // Returning true ends the key here, so neither the field nor the dialog acts on the
            // same Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Unlike the per-line dialog, this one has the engine check and confirm in a single call while it
// is still open. On false it stays open with its entries, so the user can correct them or cancel.
void TfrmZYSF_FYXX00_ZJEJM0::BtnConfirmClick()
{
    ReductionWindowHooks hooks(windowTitle());
    if (m_engine.confirmTotalReduction(m_setup, edICKH01->text(), edSJJM00->text(), edJMYY00->text(), edPZSJ00->dateTime(), hooks))
        accept();
}

// ---- list window ----

TfrmZYSF_FYXX00_JianMian::TfrmZYSF_FYXX00_JianMian(QWidget* parent)
    : QWidget(parent), m_ask(std::make_unique<ui::DialogAsk>(this)),
      m_engine(std::make_unique<FeeReduction>(hisDb(), *m_ask, session::loggedInOperator()))
{
    // The initializer list dereferences m_ask to build the engine, so the class has to declare
    // m_ask before m_engine.
    setObjectName(S("frmZYSF_FYXX00_JianMian"));
    // Closing deletes the window and the engine with it. It must therefore be created with new,
    // and a pointer to it must not be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* patient = new QGroupBox(S("病人基本信息"), this);
    const std::pair<const char*, QLineEdit**> fields[] = {{"出生日期", &BRCSRQ}, {"病历号", &BRBLH0}, {"姓名", &BRXM00},
                                                          {"性别", &BRXB00},     {"单位名称", &TYDWMC}, {"职退情况", &BRZTQK},
                                                          {"联系电话", &BRLXDH}, {"证件号", &BRZJBH}, {"医保中心", &YBMC00}};
    // Runs parallel to fields: entry i of both belongs to the same edit. A change of order in one
    // needs the same change in the other, or LoadPatientFees puts values under the wrong labels.
    static const char* const names[] = {"BRCSRQ", "BRBLH0", "BRXM00", "BRXB00", "TYDWMC", "BRZTQK", "BRLXDH", "BRZJBH", "YBMC00"};
    auto* grid = new QGridLayout(patient);
    for (int i = 0; i < int(std::size(fields)); ++i) {
        *fields[i].second = reductionEdit(patient, names[i], true);
        grid->addWidget(new QLabel(S(fields[i].first), patient), i / 3, (i % 3) * 2);
        grid->addWidget(*fields[i].second, i / 3, (i % 3) * 2 + 1);
    }
    edICKH00 = reductionEdit(this, "edICKH00");
    edICKH00->setEchoMode(QLineEdit::Password);
    edGHH000 = reductionEdit(this, "edGHH000");
    edGHH000->hide();
    BitBtn1 = new QPushButton(S("读卡(&R)"), this);
    BitBtn1->setObjectName(S("BitBtn1"));
    Label12 = new QLabel(this);
    Label12->setObjectName(S("Label12"));
    btnJianMian = new QPushButton(this);
    btnJianMian->setObjectName(S("btnJianMian"));
    btnZJEJM0 = new QPushButton(this);
    btnZJEJM0->setObjectName(S("btnZJEJM0"));
    BtnExit = new QPushButton(S("退出(&X)"), this);
    BtnExit->setObjectName(S("BtnExit"));
    DBGrid1 = makeListGrid(this, "DBGrid1");
    StatusBar = new QLabel(S("提示：红色是减免费用，蓝色是优惠费用。"), this);
    StatusBar->setObjectName(S("StatusBar"));
    auto* card = new QHBoxLayout;
    card->addWidget(new QLabel(S("就诊卡号"), this));
    card->addWidget(edICKH00);
    card->addWidget(BitBtn1);
    card->addWidget(edGHH000);
    card->addWidget(Label12, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnJianMian);
    buttons->addWidget(btnZJEJM0);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(patient);
    layout->addLayout(card);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);
    cards::SetupCardNoEdit(BitBtn1, edICKH00);
    edICKH00->installEventFilter(this);
    edGHH000->installEventFilter(this);
    // Notes the time whenever the text becomes exactly one character long. Deleting back to one
    // character restarts it too, since textChanged reports each change and not just typing.
    connect(edICKH00, &QLineEdit::textChanged, this, [this] {
        if (edICKH00->text().size() == 1)
            charge::gCardNoFirstKeyTime = his::clock().now();
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            const cards::ReadCard read = cards::ReadAndCheckIcCard(S("1"));
            // With no card number read, the patient and lines already on screen stay as they are.
            if (read.cardNo.trimmed().isEmpty())
                return;
            // The field must be filled first, because LoadPatientFees takes the number from it.
            edICKH00->setText(read.cardNo);
            LoadPatientFees();
        });
    });
    connect(btnJianMian, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnJianMianClick(); }); });
    connect(btnZJEJM0, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnZJEJM0Click(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    // Comes last because SetMode sets the button texts and Label12 and ends in showLines, which
    // needs the grid to exist.
    SetMode(S("减免"));
}

TfrmZYSF_FYXX00_JianMian::~TfrmZYSF_FYXX00_JianMian() = default;

// Accepts a setup call by name. SetMode is the one name it knows; false tells the caller that the
// call was not taken.
bool TfrmZYSF_FYXX00_JianMian::applySetup(const widgets::SetupCall& call)
{
    if (call.name != u"SetMode")
        return false;
    SetMode(call.argument);
    return true;
}

// The engine gets the mode first, since the caption, the button texts and whether the total button
// shows are then read back from it.
void TfrmZYSF_FYXX00_JianMian::SetMode(const QString& mode)
{
    m_engine->SetMode(mode);
    setWindowTitle(m_engine->caption());
    btnJianMian->setText(m_engine->lineButton());
    // This text is also tested in btnZJEJM0Click, so changing its wording in the engine changes
    // what that click asks for.
    btnZJEJM0->setText(m_engine->totalButton());
    btnZJEJM0->setVisible(m_engine->totalButtonShown());
    Label12->setText(S("提示:请先读卡后,再进行") + m_engine->caption());
    showLines();
}

// Passes both the card field and the hidden edGHH000 to the engine, then shows what the engine
// holds afterwards. The screen is refreshed after a failed load as well; only the focus differs,
// going to the grid on success and back to the card field on failure.
void TfrmZYSF_FYXX00_JianMian::LoadPatientFees()
{
    const bool loaded = m_engine->LoadPatientFees(edICKH00->text(), edGHH000->text());
    const db::Row& p = m_engine->patient();
    // A field that the patient row does not have is blanked, so no value of the previous patient
    // is left behind.
    for (QLineEdit* e : {BRCSRQ, BRBLH0, BRXM00, BRXB00, TYDWMC, BRZTQK, BRLXDH, BRZJBH, YBMC00})
        e->setText(p.has(e->objectName()) ? p.str(e->objectName()).trimmed() : QString());
    showLines();
    if (loaded)
        DBGrid1->setFocus();
    else
        edICKH00->setFocus();
}

void TfrmZYSF_FYXX00_JianMian::showLines()
{
    fillListGrid(DBGrid1, m_engine->lines(), ReductionLineColumns);
    showPlainAmounts(DBGrid1, m_engine->lines(), ReductionLineColumns, {u"HJJE00", u"ZFJE00", u"JMJE00"});
    for (int r = 0; r < DBGrid1->rowCount(); ++r) {
        // Row r of the grid is taken to be element r of lines(), so the grid must not be sorted or
        // filtered on its own. Flag 1 turns the row red and 2 blue, as the status bar explains;
        // other rows keep their colour.
        const QString flag = m_engine->lines()[size_t(r)].str(u"JMBZ00").trimmed();
        if (flag != u"1" && flag != u"2")
            continue;
        for (int c = 0; c < DBGrid1->columnCount(); ++c)
            DBGrid1->item(r, c)->setForeground(flag == u"1" ? Qt::red : Qt::blue);
    }
    // Tested on the engine's lines, so both reduction buttons are disabled while there is nothing
    // to reduce.
    const bool rows = !m_engine->lines().empty();
    btnJianMian->setEnabled(rows);
    btnZJEJM0->setEnabled(rows);
}

void TfrmZYSF_FYXX00_JianMian::btnJianMianClick()
{
    // Read once and used both for the setup and for the run after the dialog, so the reduction
    // applies to the lines it was started with.
    const std::vector<int> selected = selectedListRows(DBGrid1);
    const std::optional<LineReductionSetup> setup = m_engine->startLineReduction(DBGrid1->currentRow(), selected);
    // The engine gave no setup for this row and selection, so no dialog opens and the focus
    // returns to the grid for another choice.
    if (!setup) {
        DBGrid1->setFocus();
        return;
    }
    TfrmZYSF_JianMian_REG000 dialog(this, *m_engine, *setup, edICKH00->text());
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    // Made anew with this window's title, since the dialog's own hooks carried the dialog's title.
    ReductionWindowHooks hooks(windowTitle());
    m_engine->runLineReduction(selected, dialog.entry(), hooks);
    showLines();
}

void TfrmZYSF_FYXX00_JianMian::btnZJEJM0Click()
{
    ReductionWindowHooks hooks(windowTitle());
    // The button's present text tells the engine whether the by-total reduction was asked for. The
    // comparison includes the shortcut mark, so it must match the text from totalButton() exactly.
    const std::optional<TotalReductionSetup> setup =
        m_engine->startTotalReduction(DBGrid1->currentRow(), btnZJEJM0->text() == u"按总金额减免(&T)", hooks);
    if (!setup)
        return;
    TfrmZYSF_FYXX00_ZJEJM0 dialog(this, *m_engine, *setup, edICKH00->text());
    ui::runModal(dialog);
    // Runs after a cancel as well as after a confirmation, because the dialog's result is not
    // looked at. It must come before showLines, which draws the lines the engine holds.
    m_engine->reload();
    showLines();
}

bool TfrmZYSF_FYXX00_JianMian::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    bool handled = false;
    if (watched == edICKH00) {
        ui::guard(this, [&] {
            // CardEditKey decides which key completes the card number. Other keys return false and
            // go on to the edit as normal typing.
            if (cards::CardEditKey(edICKH00, key)) {
                // Set before loading, so the key counts as used even when the field is blank or
                // the load is cut short.
                handled = true;
                if (!edICKH00->text().trimmed().isEmpty())
                    LoadPatientFees();
            }
        });
    } else if (watched == edGHH000 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        handled = true;
        if (!edGHH000->text().trimmed().isEmpty())
            ui::guard(this, [this] { LoadPatientFees(); });
    }
    // Only a key that was not handled reaches the base class; a handled one stops here.
    return handled || QWidget::eventFilter(watched, event);
}

} // namespace his::refunds
