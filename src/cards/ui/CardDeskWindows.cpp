/*
 * Builds the windows of the card desk: charging a patient's record-book fee, keeping the ledger of
 * card batches handed out to cashiers, picking an employee and selling a staff card. Constructors
 * lay out the widgets and connect them; the handlers collect the field texts, pass them to
 * functions of the cards engine and show the outcome. The fee search opens the fee dialog and the
 * ledger opens the batch dialog, and both run their query again once the dialog is accepted. Some
 * ids travel in hidden line edits, and the look-up fields deliver their pick by column position,
 * so the order of a look-up's columns matters to the code that reads it.
 */
#include "CardDeskWindows.h"
#include "printing/ui/Widgets.h"

#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardLifeWindows.h"
#include "cards/ui/CardNoEntry.h"
#include "common/ui/DbErrorDisplay.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "interfaces/ui/CardEntryControls.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"
#include "slips/ui/DepositSlipPrinting.h"
#include "slips/ui/PatientSlipPrinting.h"
#include "templates/ui/TemplatePrinting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::cards {

namespace {

// The list is editable so that setCurrentText can show a value from the database that is neither
// of the two entries. The blank first entry lets a search leave the sex open.
QComboBox* deskSexList(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(S(name));
    c->setEditable(true);
    c->addItems({QString(), S("男"), S("女")});
    return c;
}

// Qt reports the main Enter key and the one on the number pad as different keys; both count here.
bool deskEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Yes alone gives true, so any other answer the box returns counts as a refusal. The preset is Yes
// unless the caller passes something else.
bool deskAsk(QWidget* parent, const QString& caption, const QString& text, ui::Answer preset = ui::Answer::Yes)
{
    return ui::message(parent, caption, text, ui::Icon::Question, ui::Buttons::YesNo, preset) == ui::Answer::Yes;
}

// Creates a staff look-up on the given view and adds the employee number as a hidden last column.
// Handlers read that number from ResultValues at index 5, so StaffLookup has to supply five
// columns ahead of it.
widgets::TInputEditBDE* deskStaffLookup(QWidget* parent, const char* name, const QString& view)
{
    auto* e = new widgets::TInputEditBDE(parent);
    e->setObjectName(S(name));
    e->setDataBaseName(S("His_DB"));
    e->QueryOption = widgets::StaffLookup(view);
    e->QueryOption.FieldList << S("YGBH00") << S("员工编号") << S("0") << S("否");
    // The field list is flat, with four strings for each column: field, caption, width and whether
    // it shows. Twenty-four strings thus make 24 / 4 = 6 columns, and the count must be taken
    // after the append above.
    e->QueryOption.FieldNumber = int(e->QueryOption.FieldList.size() / 4);
    e->QueryOption.RecordNumber = session::chargeParameters.operatorLookup.lookupRecordCount;
    return e;
}

} // namespace

// --- the record-book fee dialog ---

TfrmMZSF_BRGBF0_ADD0000::TfrmMZSF_BRGBF0_ADD0000(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_BRGBF0_ADD0000"));
    setWindowTitle(S("门诊病人补病历本"));
    edBRBLH0 = printing::namedEdit(this, "edBRBLH0");
    edBRXM00 = printing::namedEdit(this, "edBRXM00", true);
    edBRXB00 = printing::namedEdit(this, "edBRXB00", true);
    edBRID00 = printing::namedEdit(this, "edBRID00", true);
    // The patient id is not shown but kept in this hidden field: the search window fills it and
    // BtnConfirmClick passes it to the charge.
    edBRID00->hide();
    BtnConfirm = printing::namedButton(this, "BtnConfirm", "确定(&Q)");
    BtnCancel = printing::namedButton(this, "BtnCancel", "取消(&C)");
    // Starts disabled because textChanged fires only on a change; the first non-blank record
    // number switches it on.
    BtnConfirm->setEnabled(false);
    auto* form = new QFormLayout;
    form->addRow(S("病历号"), edBRBLH0);
    form->addRow(S("姓名"), edBRXM00);
    form->addRow(S("性别"), edBRXB00);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(edBRID00);
    layout->addLayout(buttons);
    // A record number of blanks counts as empty and keeps the button off.
    connect(edBRBLH0, &QLineEdit::textChanged, this, [this](const QString& t) { BtnConfirm->setEnabled(!t.trimmed().isEmpty()); });
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { BtnConfirmClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Lets eventFilter catch Enter before QDialog would use it to press a button.
    edBRBLH0->installEventFilter(this);
}

void TfrmMZSF_BRGBF0_ADD0000::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edBRBLH0->setFocus();
}

// Charges the fee and then offers the first page of the record for printing. A text for a box or a
// failed charge leaves the dialog open so the operator can correct the number; a successful charge
// closes it with Accepted, which makes the search window refresh its list.
void TfrmMZSF_BRGBF0_ADD0000::BtnConfirmClick()
{
    // The button is off while the charge runs: one click, one charge.
    BtnConfirm->setEnabled(false);
    const RecordBookFeeOutcome out =
        ChargeRecordBookFee(hisDb(), edBRID00->text(), edBRBLH0->text(), session::loggedInOperator());
    // Follows the field instead of simply switching the button on, so the rule from the
    // constructor still holds after the charge.
    BtnConfirm->setEnabled(!edBRBLH0->text().trimmed().isEmpty());
    // Tested before the charged flag: a box text ends the click here with the dialog still open,
    // whatever the flag says.
    if (!out.boxText.isEmpty()) {
        ui::message(this, out.boxCaption, out.boxText, ui::Icon::Information);
        return;
    }
    if (!out.charged) {
        widgets::ShowMessageForm(S("操作失败"), out.message, out.detail);
        return;
    }
    // Hides the dialog and sets its result, but this function runs on. The printing below is
    // therefore given parentWidget() and not the dialog that has just been hidden.
    accept();
    // For this hospital id the work ends with the charge, without the printing question.
    if (session::gHospitalId.trimmed() == u"970517")
        return;
    // The preset answer is No, so the page is printed only if the operator chooses Yes.
    if (!deskAsk(this, S("提示"), S("病历本费补收成功![是][否]打印病历首页"), ui::Answer::No))
        return;
    // Chooses between the fixed slip and the template. A value such as "1" selects the template;
    // "0", a blank or text that is no number becomes 0 through toInt and selects the slip.
    if (session::parameterValue(S("SF_PRINTBLSYZDY"), S("0")).trimmed().toInt() <= 0)
        slips::PrintMedicalRecordFirstPageFr3(edBRBLH0->text().trimmed(), parentWidget());
    else
        templates::PrintMedicalRecordFirstPageTemplate(edBRBLH0->text().trimmed(), parentWidget());
}

// Enter in the record number moves the focus to the confirm button and does not charge yet; a
// further key press there does. Returning true keeps the key from QDialog, and with a blank number
// Enter has no effect.
bool TfrmMZSF_BRGBF0_ADD0000::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edBRBLH0 && event->type() == QEvent::KeyPress && deskEnter(static_cast<QKeyEvent*>(event)->key())) {
        if (BtnConfirm->isEnabled())
            BtnConfirm->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- the record-book fee search ---

TfrmMZSF_ADD_BLB000::TfrmMZSF_ADD_BLB000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_ADD_BLB000"));
    setWindowTitle(S("补收病历本费"));
    auto* box = new QGroupBox(S("查询病人信息(&S)"), this);
    edBRXM00 = printing::namedEdit(box, "edBRXM00");
    edBRXB00 = deskSexList(box, "edBRXB00");
    edBRBLH0 = printing::namedEdit(box, "edBRBLH0");
    edSFZH00 = printing::namedEdit(box, "edSFZH00");
    edICKH00 = printing::namedEdit(box, "edICKH00");
    edICKMM0 = printing::namedEdit(box, "edICKMM0");
    edICKMM0->setEchoMode(QLineEdit::Password);
    // While hidden, the password field is passed over by the card reading below, which then puts
    // the focus on the card number.
    edICKMM0->hide();
    BitBtn1 = printing::namedButton(box, "BitBtn1", "读卡(&R)");
    BitBtn3 = printing::namedButton(box, "BitBtn3", "查询(&U)");
    auto* row = new QHBoxLayout(box);
    for (auto [caption, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"姓名", edBRXM00}, {"性别", edBRXB00}, {"病历号", edBRBLH0}, {"证件编号", edSFZH00}, {"就诊卡号", edICKH00}}) {
        row->addWidget(new QLabel(S(caption), box));
        row->addWidget(w);
    }
    row->addWidget(BitBtn1);
    row->addWidget(edICKMM0);
    row->addWidget(BitBtn3);
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = printing::rowList(this, "DBGrid1", m_model);
    btnBBLBF = printing::namedButton(this, "btnBBLBF", "补病历本费(&B)");
    BitBtn2 = printing::namedButton(this, "BitBtn2", "退出(&X)");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBBLBF);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { RunSearch(); }); });
    connect(btnBBLBF, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { btnBBLBFClick(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    // Reads a card into the number field and searches at once if a number came back. An exception
    // from the prompt or the reading leaves through ui::guard, so no search follows it.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        ui::guard(this, [&] {
            PromptInsertCard(1);
            edICKH00->setText(ReadAndCheckIcCard(S("1")).cardNo);
            (edICKMM0->isEnabled() && edICKMM0->isVisible() ? edICKMM0 : edICKH00)->setFocus();
            if (!edICKH00->text().isEmpty())
                RunSearch();
        });
    });
    // Changing the record number drops the card number, so the two do not narrow the same search.
    // RunSearch triggers this as well when it writes the found record number into the field.
    connect(edBRBLH0, &QLineEdit::textChanged, this, [this] { edICKH00->clear(); });
    for (QWidget* w : std::initializer_list<QWidget*>{edBRXM00, edBRXB00, edBRBLH0, edSFZH00, edICKH00, DBGrid1})
        w->installEventFilter(this);
}

// Runs the set-up on the first show only; later shows keep the fields and the focus as they were.
void TfrmMZSF_ADD_BLB000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    SetupCardNoEdit(BitBtn1, edICKH00);
    // Without any account class in the view the title carries a warning, and the card number and
    // password turn read-only.
    if (hisDb().query(S(" select  *  from  vw_sf_brjflb  ")).empty()) {
        setWindowTitle(windowTitle() + S(" [ **系统未设置可用的预交金账户名称,本功能无法使用!** ]"));
        edICKH00->setReadOnly(true);
        edICKMM0->setReadOnly(true);
    }
    edICKH00->setFocus();
}

// Searches with the filled fields joined by "and", lists the hits, then overwrites the search
// fields with the first hit. With no field filled, just "1 = 1" remains and no row is excluded.
// Without a hit the name, sex, record and certificate fields are emptied.
void TfrmMZSF_ADD_BLB000::RunSearch()
{
    QString sql = S(" select  *  from  VW_IC_YHXXB0  where  1 = 1   ");
    db::Params p;
    // Appends a condition and its bound value together, so placeholders and parameters stay
    // matched. With a name and a sex filled in, the statement ends in "BRXM00 = :xm and BRXB00 =
    // :xb" and p holds two entries. The value never becomes part of the SQL text.
    const auto add = [&](const QString& text, const char* condition, const char* name) {
        if (text.isEmpty())
            return;
        sql += S(condition);
        p.push_back({S(name), text});
    };
    // Record and certificate numbers go through "like" as typed: no wildcard is added.
    add(edBRXM00->text(), "  and  BRXM00 = :xm", "xm");
    // Name, sex and card number must match exactly, in contrast to the two "like" conditions.
    add(edBRXB00->currentText(), "  and  BRXB00 = :xb", "xb");
    add(edBRBLH0->text(), "  and  BRBLH0 like :blh", "blh");
    add(edSFZH00->text(), "  and  BRZJBH like :zjbh", "zjbh");
    add(edICKH00->text(), "  and  ICKH00 = :kh", "kh");
    ShowCardGrid(DBGrid1, m_model, hisDb().query(sql, p),
                 {{"就诊卡号", "ICKH00"}, {"姓名", "BRXM00"}, {"性别", "BRXB00"}, {"出生日期", "BRCSRQ"}, {"病历号", "BRBLH0"},
                  {"费别", "FBMC00"}, {"证件类型", "BRZJLX"}, {"证件编号", "BRZJBH"}});
    const bool any = m_model->rowCount() > 0;
    const db::Row first = any ? m_model->rows().first() : db::Row();
    // If this changes the text, the textChanged handler clears the card number. A later search
    // then goes by the record number and the other fields written here, no longer by the card.
    edBRBLH0->setText(any ? first.str(u"BRBLH0") : QString());
    edBRXM00->setText(any ? first.str(u"BRXM00") : QString());
    edBRXB00->setCurrentText(any ? first.str(u"BRXB00") : QString());
    edSFZH00->setText(any ? first.str(u"BRZJBH") : QString());
    if (!any) {
        ui::message(this, S("系统提示"), S("系统查找不到满足条件的记录！"), ui::Icon::Information);
        edBRBLH0->setFocus();
        return;
    }
    // Makes the first hit the current row, which btnBBLBFClick needs in order to know the patient.
    DBGrid1->selectRow(0);
    DBGrid1->setFocus();
}

// Opens the fee dialog for the current row; without rows or without a current row nothing happens.
void TfrmMZSF_ADD_BLB000::btnBBLBFClick()
{
    const int r = DBGrid1->currentIndex().row();
    if (m_model->rowCount() == 0 || r < 0)
        return;
    // Taken as a copy, so the values do not depend on the model's rows while the dialog is open.
    const db::Row row = m_model->rows()[r];
    TfrmMZSF_BRGBF0_ADD0000 dialog(this);
    dialog.edBRXM00->setText(row.str(u"BRXM00"));
    dialog.edBRXB00->setText(row.str(u"BRXB00"));
    dialog.edBRID00->setText(row.str(u"BRID00"));
    // Setting the number fires textChanged in the dialog, which enables its confirm button. A
    // patient without a record number leaves it off until one is typed.
    dialog.edBRBLH0->setText(row.str(u"BRBLH0").trimmed());
    // The repeated search uses the field values that the previous search left behind, not the
    // operator's original input.
    if (ui::runModal(dialog) == QDialog::Accepted)
        RunSearch();
}

// Handles keys for the search fields and the list. Enter in a filled field starts the search,
// Enter in the list returns to the record number, and in either case the key is consumed.
bool TfrmMZSF_ADD_BLB000::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == edICKH00) {
        // Every key goes through the card handling first, so the text tested below is what that
        // handling left in the field.
        CardEditKey(edICKH00, key);
        if (edICKH00->text().trimmed().isEmpty())
            edICKH00->setFocus();
        else if (deskEnter(key))
            ui::guard(this, [&] { RunSearch(); });
        // Enter alone is swallowed; other keys still reach the line edit, or typing would not
        // work.
        return deskEnter(key);
    }
    if (!deskEnter(key))
        return QWidget::eventFilter(watched, event);
    if (watched == DBGrid1) {
        edBRBLH0->setFocus();
        return true;
    }
    // The card field and the list are dealt with above, so what remains is the sex list or one of
    // three line edits. Installing this filter on another kind of widget would make the cast
    // return null here.
    const QString text = watched == edBRXB00 ? edBRXB00->currentText() : qobject_cast<QLineEdit*>(watched)->text();
    if (!text.trimmed().isEmpty())
        ui::guard(this, [&] { RunSearch(); });
    return true;
}

// --- the hand-out dialog ---

TFrmMZSF_ICGL00_Edit00::TFrmMZSF_ICGL00_Edit00(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("FrmMZSF_ICGL00_Edit00"));
    setWindowTitle(S("IC领用情况维护"));
    edICQSH0 = printing::namedEdit(this, "edICQSH0");
    edICZZH0 = printing::namedEdit(this, "edICZZH0");
    edICLYSL = printing::namedEdit(this, "edICLYSL");
    edICSYR0 = deskStaffLookup(this, "edICSYR0", S("VW_SF_SFY000"));
    edICSYR0->setReadOnly(true);
    edZWXM00 = printing::namedEdit(this, "edZWXM00");
    // Despite the caption-like name this hidden field holds the cashier's id: btnOKClick converts
    // it to a number, and the ledger fills it from ICSYR0.
    edZWXM00->hide();
    btnOK = printing::namedButton(this, "btnOK", "确定(&Q)");
    btnExit = printing::namedButton(this, "btnExit", "退出(&X)");
    btnOK->setEnabled(false);
    auto* form = new QFormLayout;
    form->addRow(S("起 始 号"), edICQSH0);
    form->addRow(S("终 止 号"), edICZZH0);
    form->addRow(S("数    量"), edICLYSL);
    form->addRow(S("收 费 员"), edICSYR0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(edZWXM00);
    layout->addLayout(buttons);
    // The cast gives all five list entries the same pointer type, without which the list's type
    // could not be deduced. The hidden id field is included, so picking a cashier also
    // re-evaluates the OK button.
    for (QLineEdit* e : {edICQSH0, edICZZH0, edICLYSL, static_cast<QLineEdit*>(edICSYR0), edZWXM00}) {
        connect(e, &QLineEdit::textChanged, this, [this] { enableOk(); });
        e->installEventFilter(this);
    }
    connect(edICSYR0, &QLineEdit::returnPressed, this, [this] { takeChosenCashier(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { btnOKClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Sets the button caption and the mode that btnOKClick later tests. Any text other than 添加 counts
// as a change, for which the caller has to set IssueRecordId itself; adding resets it to 0.
void TFrmMZSF_ICGL00_Edit00::SetMode(const QString& mode)
{
    Mode = mode;
    if (mode == u"添加") {
        btnOK->setText(S("添加(&A)"));
        IssueRecordId = 0;
    } else {
        btnOK->setText(S("修改(&E)"));
    }
}

// The hidden id must be filled too: a cashier's name with no person picked behind it is not
// enough. Blanks pass this test, and btnOKClick checks the id again after trimming.
void TFrmMZSF_ICGL00_Edit00::enableOk()
{
    btnOK->setEnabled(!edICQSH0->text().isEmpty() && !edICZZH0->text().isEmpty() && !edICLYSL->text().isEmpty()
                      && !edICSYR0->text().isEmpty() && !edZWXM00->text().isEmpty());
}

// Copies the employee number, sixth column of the look-up, into the hidden id field. Without a
// pick the id stays as it is, which preserves the one the ledger filled in when an existing row is
// changed.
void TFrmMZSF_ICGL00_Edit00::takeChosenCashier()
{
    if (!edICSYR0->text().isEmpty() && edICSYR0->ResultValues.size() > 5)
        edZWXM00->setText(edICSYR0->ResultValues.value(5));
}

// Confirms, settles the cashier, saves the batch and closes on success. A refusal, a missing
// cashier or a failed save leaves the dialog open with its input.
void TFrmMZSF_ICGL00_Edit00::btnOKClick()
{
    // The mode text is part of the question; for 添加 it reads 确认要进行添加操作?
    if (!deskAsk(this, S("提示"), S("确认要进行") + Mode + S("操作?"))) {
        btnOK->setFocus();
        return;
    }
    // Takes the pick once more, so the id saved belongs to the look-up's latest result.
    takeChosenCashier();
    if (edZWXM00->text().trimmed().isEmpty()) {
        ui::message(this, S("信息提示"), S("请重新输入收费员!"), ui::Icon::Question);
        edICSYR0->setFocus();
        return;
    }
    CardProcOutcome out;
    try {
        bool ok = false;
        CardUserId = edZWXM00->text().trimmed().toLongLong(&ok);
        // An id that is no number takes the same way out as a database failure: the catch below
        // reports both in the error box.
        if (!ok)
            throw std::runtime_error("the cashier is no number");
        // The last member tells the save whether this is a change: false for 添加, true for any
        // other mode.
        out = SaveIssueBatch(hisDb(), {IssueRecordId, CardUserId, edICQSH0->text(), edICZZH0->text(), edICLYSL->text(),
                                       Mode != u"添加"},
                             session::gOperatorId);
    } catch (const std::exception& e) {
        common::ShowDbError(S("操作失败"), S("系统操作失败!"), QString::fromUtf8(e.what()));
        return;
    }
    if (!out.done) {
        widgets::ShowMessageForm(S("操作失败"), out.message, out.detail);
        return;
    }
    accept();
}

// Takes over the cashier when the look-up loses focus, turns Enter into a step to the next field,
// and drops characters that the number and quantity fields do not accept.
bool TFrmMZSF_ICGL00_Edit00::eventFilter(QObject* watched, QEvent* event)
{
    // No return here: the focus event goes on to the base class, as the widget still has to
    // process it.
    if (event->type() == QEvent::FocusOut && watched == edICSYR0)
        takeChosenCashier();
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (deskEnter(key->key())) {
        // The look-up must receive Enter itself, because its returnPressed signal is what takes
        // the chosen cashier.
        if (watched != edICSYR0) {
            focusNextChild();
            return true;
        }
        return false;
    }
    // Arrow and function keys carry no text. Backspace and Escape do carry a control character, so
    // they are named below; otherwise the character tests would swallow them.
    const QString t = key->text();
    // Shortcuts (Ctrl+A, Ctrl+C) are no typed characters.
    if (t.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Escape
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return QDialog::eventFilter(watched, event);
    const QChar c = t.at(0);
    // Returning true discards the key. Start and end numbers take a dot, digits and plain Latin
    // letters, so "A" and "7" pass while "-" is dropped.
    if (watched == edICQSH0 || watched == edICZZH0)
        return !(c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
    // The quantity takes the digits 0 to 9, so a minus sign or decimal point cannot be typed.
    if (watched == edICLYSL)
        return !(c >= u'0' && c <= u'9');
    return QDialog::eventFilter(watched, event);
}

// --- the hand-out ledger ---

TFrmMZSF_ICLYQK::TFrmMZSF_ICLYQK(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FrmMZSF_ICLYQK"));
    setWindowTitle(S("IC领用情况"));
    // The two look-ups read different views: the first one that the batch dialog also uses for its
    // cashier, the second the general staff view.
    edSYRXM0 = deskStaffLookup(this, "edSYRXM0", S("VW_SF_SFY000"));
    edCZYXM0 = deskStaffLookup(this, "edCZYXM0", S("VW_SF_YGBM00"));
    dtpFrom = new QDateEdit(QDate::currentDate(), this);
    dtpFrom->setObjectName(S("dtpFrom"));
    dtpTo = new QDateEdit(QDate::currentDate(), this);
    dtpTo->setObjectName(S("dtpTo"));
    btnQuery = printing::namedButton(this, "btnQuery", "查询");
    btnExit = printing::namedButton(this, "btnExit", "退出");
    btnAdd = printing::namedButton(this, "btnAdd", "添加");
    btnEdit = printing::namedButton(this, "btnEdit", "修改");
    btnPrint = printing::namedButton(this, "btnPrint", "特殊打印");
    // Changing and printing need a current row; rowChanged switches both buttons on and off.
    btnEdit->setEnabled(false);
    btnPrint->setEnabled(false);
    m_ledger = new printing::ResultSetModel(this);
    m_balance = new printing::ResultSetModel(this);
    DBGrid1 = printing::rowList(this, "DBGrid1", m_ledger);
    DBGrid2 = printing::rowList(this, "DBGrid2", m_balance);
    auto* filter = new QHBoxLayout;
    for (auto [caption, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"领用人", edSYRXM0}, {"保管员", edCZYXM0}, {"发放日期", dtpFrom}, {"至", dtpTo}}) {
        filter->addWidget(new QLabel(S(caption), this));
        filter->addWidget(w);
    }
    for (QPushButton* b : {btnQuery, btnExit, btnAdd, btnEdit, btnPrint})
        filter->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(new QLabel(S("领用情况列表:"), this));
    layout->addWidget(DBGrid1);
    layout->addWidget(DBGrid2);
    // The focus goes to the list only after the query, so the arrow keys can move through the new
    // rows at once.
    connect(btnQuery, &QPushButton::clicked, this, [this] {
        ui::guard(this, [&] {
            QueryIssues();
            DBGrid1->setFocus();
        });
    });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnAdd, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { edit(false); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { edit(true); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        ui::guard(this, [&] {
            // Prints the ledger list as it stands in the grid. The period in the heading is read
            // from the date fields at that moment, so dates altered since the last query would
            // appear over the older rows.
            printing::PrintGridSheet(printing::sourceOf(*DBGrid1), session::gHospitalShortName + windowTitle(),
                                     S("发放日期:") + dtpFrom->date().toString(S("yyyy-MM-dd")) + S(" 至 ")
                                         + dtpTo->date().toString(S("yyyy-MM-dd")),
                                     S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:")
                                         + QDate::currentDate().toString(S("yyyy-MM-dd")),
                                     {}, {}, {}, this);
        });
    });
    // The selection model exists only once the view has its model, so this must follow rowList.
    // Giving the view another model would replace the selection model, and the balance would no
    // longer follow the row.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ui::guard(this, [&] { rowChanged(); }); });
}

// Dates go to the engine as eight digits: 5 March 2024 becomes "20240305", a form in which text
// order equals date order.
QString TFrmMZSF_ICLYQK::from() const
{
    return dtpFrom->date().toString(S("yyyyMMdd"));
}

QString TFrmMZSF_ICLYQK::to() const
{
    return dtpTo->date().toString(S("yyyyMMdd"));
}

// Fills the ledger for the chosen period and names, selects the first row and brings the balance
// up to date. The call needs the cards:: prefix, since this method hides the free function of the
// same name.
void TFrmMZSF_ICLYQK::QueryIssues()
{
    ShowCardGrid(DBGrid1, m_ledger, cards::QueryIssues(hisDb(), from(), to(), edSYRXM0->text(), edCZYXM0->text()),
                 {{"起始号", "ICQSH0"}, {"终止号", "ICZZH0"}, {"发放日期", "ICFFRQ"}, {"使用人", "SYRXM0"}, {"保管员", "CZYXM0"},
                  {"领用数", "ICKLYS"}});
    if (m_ledger->rowCount() > 0)
        DBGrid1->selectRow(0);
    // Called directly because an empty result need not cause a row change, and the two buttons
    // must still go off then.
    rowChanged();
}

// Sets the buttons and shows the card balance of the cashier in the current row, over the same
// period as the date fields.
void TFrmMZSF_ICLYQK::rowChanged()
{
    const int r = DBGrid1->currentIndex().row();
    if (m_ledger->rowCount() == 0 || r < 0) {
        btnPrint->setEnabled(false);
        btnEdit->setEnabled(false);
        return;
    }
    btnPrint->setEnabled(true);
    btnAdd->setEnabled(true);
    btnEdit->setEnabled(true);
    const db::Row& row = m_ledger->rows()[r];
    db::ResultSet balance;
    const db::Row b = IssueBalance(hisDb(), row.integer(u"ICSYR0"), row.str(u"SYRXM0"), from(), to());
    // This select reads no table. It turns the single computed row into a ResultSet, which is what
    // ShowCardGrid takes, with the column names that the list below refers to.
    balance = hisDb().query(S("SELECT CAST(:a AS TEXT) AS ZWXM00, :b AS SQYE00, :c AS BQFS00, :d AS BQTC00, :e AS BQLICK, :f AS BQYE00"),
                            {{S("a"), b.str(u"ZWXM00")}, {S("b"), b.integer(u"SQYE00")}, {S("c"), b.integer(u"BQFS00")},
                             {S("d"), b.integer(u"BQTC00")}, {S("e"), b.integer(u"BQLICK")}, {S("f"), b.integer(u"BQYE00")}});
    ShowCardGrid(DBGrid2, m_balance, balance,
                 {{"领用人", "ZWXM00"}, {"上期余额", "SQYE00"}, {"本期建卡", "BQFS00"}, {"本期回收", "BQTC00"},
                  {"本期领卡数", "BQLICK"}, {"本期余额", "BQYE00"}});
}

// Opens the batch dialog for a new entry or for the current row, and reloads the ledger after it
// was accepted. A change without a current row returns before the dialog appears.
void TFrmMZSF_ICLYQK::edit(bool change)
{
    TFrmMZSF_ICGL00_Edit00 dialog(this);
    dialog.SetMode(change ? S("修改") : S("添加"));
    if (change) {
        const int r = DBGrid1->currentIndex().row();
        if (r < 0 || m_ledger->rowCount() == 0)
            return;
        const db::Row& row = m_ledger->rows()[r];
        // Without this id the save would not know which entry to change; SetMode leaves it
        // untouched for a change.
        dialog.IssueRecordId = row.integer(u"ICLYID");
        dialog.CardUserId = row.integer(u"ICSYR0");
        dialog.edICQSH0->setText(row.str(u"ICQSH0"));
        dialog.edICZZH0->setText(row.str(u"ICZZH0"));
        dialog.edICLYSL->setText(row.str(u"ICKLYS"));
        dialog.edICSYR0->setText(row.str(u"SYRXM0"));
        // ICSYR0 is the cashier's id and SYRXM0 the name shown. The id must be set here because no
        // pick has been made in the new dialog's look-up.
        dialog.edZWXM00->setText(row.str(u"ICSYR0"));
    }
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    // Leaves the first row selected, which is where the selection stays after a change.
    QueryIssues();
    // After an addition the selection moves to the last row of the reloaded list.
    if (!change && m_ledger->rowCount() > 0)
        DBGrid1->selectRow(m_ledger->rowCount() - 1);
}

// --- the staff picker ---

TfrmMZSF_YGJK::TfrmMZSF_YGJK(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_YGJK"));
    setWindowTitle(S("本院职工建卡登记"));
    edXKH000 = printing::namedEdit(this, "edXKH000", true);
    edBRXM00 = new widgets::TInputEditBDE(this);
    edBRXM00->setObjectName(S("edBRXM00"));
    edBRXM00->setDataBaseName(S("His_DB"));
    edBRXM00->QueryOption = widgets::StaffLookup(S("VW_SF_YGBM00"));
    // Name first, as this picker lists it; the employee number hidden last.
    QStringList& f = edBRXM00->QueryOption.FieldList;
    // Replaces the whole list, so the positions are fixed here: 0 name, 1 badge, 2 and 3 the two
    // input codes, 4 department, 5 employee number. takePicked reads 1 and 4 and the OK button
    // reads 5, so moving a column means changing those as well.
    f = QStringList{S("ZWXM00"), S("姓名"), S("80"), S("是"), S("XKH000"), S("胸卡号"), S("80"), S("是"), S("PYSM00"), S("拼音编码"),
                    S("80"), S("是"), S("WBSM00"), S("五笔编码"), S("80"), S("是"), S("BMMC00"), S("所在部门"), S("120"), S("是"),
                    S("YGBH00"), S("员工编号"), S("0"), S("否")};
    // Must equal the number of groups of four above: 24 strings make 6 columns.
    edBRXM00->QueryOption.FieldNumber = 6;
    edBRXM00->QueryOption.RecordNumber = 30;
    edBM0000 = printing::namedEdit(this, "edBM0000", true);
    btnOK = printing::namedButton(this, "btnOK", "确定(&Q)");
    btnCancel = printing::namedButton(this, "btnCancel", "取消(&C)");
    auto* form = new QFormLayout;
    form->addRow(S("姓名:"), edBRXM00);
    form->addRow(S("胸卡号:"), edXKH000);
    form->addRow(S("部门:"), edBM0000);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Enter takes the pick over only if the look-up has delivered values; the focus then moves to
    // OK, so a further Enter can confirm.
    connect(edBRXM00, &QLineEdit::returnPressed, this, [this] {
        if (!edBRXM00->text().trimmed().isEmpty() && edBRXM00->ResultValues.size() > 1) {
            takePicked();
            btnOK->setFocus();
        }
    });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // The result goes into the dynamic property "tag" as a number. The dialog is accepted even
        // without a pick, and "tag" then keeps its -1, so a caller has to test that too and not
        // just the dialog result.
        if (edBRXM00->ResultValues.size() > 1 && !edBRXM00->text().isEmpty())
            setProperty("tag", edBRXM00->ResultValues.value(5).toInt());
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMZSF_YGJK::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Reset on every show, so a dialog used again does not return the previous person.
    setProperty("tag", -1);
    edBRXM00->setFocus();
}

void TfrmMZSF_YGJK::takePicked()
{
    edXKH000->setText(edBRXM00->ResultValues.value(1));
    edBM0000->setText(edBRXM00->ResultValues.value(4));
}

// --- the staff card window ---

TfrmMZSF_YGGICK::TfrmMZSF_YGGICK(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_YGGICK"));
    setWindowTitle(S("本院员工购卡登记"));
    auto* search = new QGroupBox(S("查询员工信息(&S)"), this);
    edCZY000 = deskStaffLookup(search, "edCZY000", S("VW_SF_YGBM00"));
    // The badge look-up lists and shows the badge first; the name follows.
    QStringList& badgeFirst = edCZY000->QueryOption.FieldList;
    // Swaps the four strings of the first column with those of the second: 0 with 4, up to 3 with
    // 7. The badge comes first and the name lands at index 1, where the returnPressed handler
    // reads it; the employee number stays in its place.
    for (int i = 0; i < 4; ++i)
        badgeFirst.swapItemsAt(i, i + 4);
    edBRXM00_1 = printing::namedEdit(search, "edBRXM00_1");
    edBRXB00_1 = deskSexList(search, "edBRXB00_1");
    btnFind = printing::namedButton(search, "btnFind", "查询(&U)");
    btnCancel = printing::namedButton(search, "btnCancel", "取消(&C)");
    auto* s = new QHBoxLayout(search);
    for (auto [caption, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"胸 卡 号", edCZY000}, {"姓名", edBRXM00_1}, {"性别", edBRXB00_1}}) {
        s->addWidget(new QLabel(S(caption), search));
        s->addWidget(w);
    }
    s->addWidget(btnFind);
    s->addWidget(btnCancel);
    auto* details = new QGroupBox(S("员工详细信息(&I)"), this);
    auto* d = new QFormLayout(details);
    edBRXM00 = printing::namedEdit(details, "edBRXM00");
    edBRXB00 = deskSexList(details, "edBRXB00");
    edBRBLH0 = printing::namedEdit(details, "edBRBLH0");
    edBRFBMC = printing::namedEdit(details, "edBRFBMC");
    edBRZJBH = printing::namedEdit(details, "edBRZJBH");
    edBRJTDZ = printing::namedEdit(details, "edBRJTDZ");
    edBRDH00 = printing::namedEdit(details, "edBRDH00");
    d->addRow(S("姓    名*"), edBRXM00);
    d->addRow(S("性    别*"), edBRXB00);
    d->addRow(S("病 历 号*"), edBRBLH0);
    d->addRow(S("费    别*"), edBRFBMC);
    d->addRow(S("证件号码"), edBRZJBH);
    d->addRow(S("家庭地址"), edBRJTDZ);
    d->addRow(S("家庭电话"), edBRDH00);
    auto* account = new QGroupBox(S("员工账户信息(&Z)"), this);
    auto* a = new QFormLayout(account);
    edJFLBMC = new QComboBox(account);
    edJFLBMC->setObjectName(S("edJFLBMC"));
    edYJJE00 = printing::namedEdit(account, "edYJJE00");
    // Starts at "0" because enableConfirm asks for a deposit text; a card without a deposit needs
    // no entry here.
    edYJJE00->setText(S("0"));
    // The three transfer fields start read-only to match the cash button checked below;
    // cashOrTransfer opens them.
    edZPH000 = printing::namedEdit(account, "edZPH000", true);
    edZPYH00 = printing::namedEdit(account, "edZPYH00", true);
    edZZDW00 = printing::namedEdit(account, "edZZDW00", true);
    edBJJE00 = printing::namedEdit(account, "edBJJE00");
    edTYJE00 = printing::namedEdit(account, "edTYJE00");
    edYXQFJE = printing::namedEdit(account, "edYXQFJE", true);
    edYXQFJE->setText(S("0"));
    rbCash00 = new QRadioButton(S("现金(&X)"), account);
    rbCash00->setObjectName(S("rbCash00"));
    rbCash00->setChecked(true);
    rbYHZZ00 = new QRadioButton(S("转账(&Y)"), account);
    rbYHZZ00->setObjectName(S("rbYHZZ00"));
    a->addRow(S("账户类别"), edJFLBMC);
    a->addRow(S("预交金额"), edYJJE00);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(rbCash00);
    kinds->addWidget(rbYHZZ00);
    a->addRow(S("交款形式"), kinds);
    a->addRow(S("转 账 号"), edZPH000);
    a->addRow(S("开户银行"), edZPYH00);
    a->addRow(S("转账单位"), edZZDW00);
    a->addRow(S("报警限额"), edBJJE00);
    a->addRow(S("停用限额"), edTYJE00);
    a->addRow(S("允许欠费"), edYXQFJE);
    edICKH00 = printing::namedEdit(this, "edICKH00");
    BitBtn1 = printing::namedButton(this, "BitBtn1", "读卡(&R)");
    edKL0000 = printing::namedEdit(this, "edKL0000");
    edKL0000->setEchoMode(QLineEdit::Password);
    edYJJPJH = printing::namedEdit(this, "edYJJPJH");
    edYJJPJH->setToolTip(S("预交金票据的号码"));
    // Set before the signals are connected. The "0" satisfies enableConfirm and remains if
    // showEvent finds no current receipt number.
    edYJJPJH->setText(S("0"));
    BtnConfirm = printing::namedButton(this, "BtnConfirm", "购卡登记(&Q)");
    BtnConfirm->setEnabled(false);
    auto* bottom = new QHBoxLayout;
    for (auto [caption, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"就诊卡号", edICKH00}, {"", BitBtn1}, {"卡密码", edKL0000}, {"票据序号", edYJJPJH}, {"", BtnConfirm}}) {
        if (*caption)
            bottom->addWidget(new QLabel(S(caption), this));
        bottom->addWidget(w);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search);
    layout->addWidget(details);
    layout->addWidget(account);
    layout->addLayout(bottom);

    connect(btnFind, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { FindEmployee(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    // Catches on its own instead of using ui::guard, so a failed save appears in the database
    // error box with its own caption.
    connect(BtnConfirm, &QPushButton::clicked, this, [this] {
        try {
            SaveStaffCard();
        } catch (const std::exception& e) {
            common::ShowDbError(S("操作失败"), S("系统操作失败!"), QString::fromUtf8(e.what()));
        }
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { edICKH00->setText(ReadRegisteredCard(S("1")).cardNo); }); });
    // Enter copies the picked name into the name condition and then searches. The copy must come
    // first, since FindEmployee reads that field.
    connect(edCZY000, &QLineEdit::returnPressed, this, [this] {
        if (edCZY000->ResultValues.size() > 1)
            edBRXM00_1->setText(edCZY000->ResultValues.value(1));
        if (!edCZY000->text().trimmed().isEmpty())
            ui::guard(this, [&] { FindEmployee(); });
    });
    // Emptying the badge also empties name and sex, so conditions left from the previous employee
    // do not narrow the next search.
    connect(edCZY000, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) {
            edBRXM00_1->clear();
            edBRXB00_1->setCurrentText(QString());
        }
    });
    // Opens or locks the transfer fields and moves the focus to the next entry that applies: the
    // transfer number, or the warning limit for cash.
    const auto cashOrTransfer = [this] {
        const bool transfer = rbYHZZ00->isChecked();
        for (QLineEdit* e : {edZPH000, edZPYH00, edZZDW00})
            e->setReadOnly(!transfer);
        (transfer ? edZPH000 : edBJJE00)->setFocus();
    };
    // One button is enough: the two share a parent and exclude each other, so the cash button
    // toggles on a switch in either direction.
    connect(rbCash00, &QRadioButton::toggled, this, cashOrTransfer);
    for (QLineEdit* e : {edBRXM00, edKL0000, edYJJPJH, edYJJE00, edICKH00})
        connect(e, &QLineEdit::textChanged, this, [this] { enableConfirm(); });
    edICKH00->installEventFilter(this);
}

// Loads the account classes and the preset values on the first show only; a repeat would add every
// class to the list again.
void TfrmMZSF_YGGICK::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    SetupCardNoEdit(BitBtn1, edICKH00);
    // The account class with id 0 is left out of the choice.
    for (const db::Row& r : hisDb().query(S(" select *   from   VW_SF_BRJFLB  where  JFLBID <> 0  ")))
        edJFLBMC->addItem(r.str(u"JFLBMC").trimmed());
    // With this parameter at "1" the receipt number is not typed but read from the operator's
    // receipt range marked as in use. If there is none, the field shows "0" and stays read-only.
    if (session::parameterValue(S("SF_PJHSC0")).trimmed() == u"1") {
        edYJJPJH->setReadOnly(true);
        const QString current = hisDb()
                                    .queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLXBM = 7 AND PJSYR0 = :op AND SYBZ00 = 'Y'"),
                                                {{S("op"), session::gOperatorId}})
                                    .toString();
        edYJJPJH->setText(current.isEmpty() ? S("0") : current);
    }
    edBJJE00->setText(session::parameterValue(S("SF_ZHBJJE")));
    edTYJE00->setText(session::parameterValue(S("SF_ZHTYJE")));
    edCZY000->setFocus();
}

// Checks only that the four fields have text; whether the values make sense is decided by
// CheckStaffCard when saving.
void TfrmMZSF_YGGICK::enableConfirm()
{
    BtnConfirm->setEnabled(!edBRXM00->text().isEmpty() && !edYJJE00->text().isEmpty() && !edICKH00->text().isEmpty()
                           && !edYJJPJH->text().isEmpty());
}

// Looks an employee up by badge, name or sex, fills the form and checks whether the person already
// holds a card. At least one condition is required.
void TfrmMZSF_YGGICK::FindEmployee()
{
    if (edCZY000->text().trimmed().isEmpty() && edBRXM00_1->text().trimmed().isEmpty()
        && edBRXB00_1->currentText().trimmed().isEmpty()) {
        ui::message(this, S("信息提示"), S("请输入条件查询员工信息!"), ui::Icon::Question);
        edCZY000->setFocus();
        return;
    }
    const db::ResultSet rows = cards::FindEmployee(hisDb(), edCZY000->text(), edBRXM00_1->text(), edBRXB00_1->currentText());
    // Begins with an empty form so that nothing of the employee found before can end up on the
    // next one's card.
    m_form = StaffCardForm{};
    // Without a row every field is emptied.
    const auto col = [&rows](const char16_t* column) { return rows.empty() ? QString() : rows.first().str(column); };
    // Both ids fall back to 0 when nobody was found.
    m_form.patientId = rows.empty() ? 0 : rows.first().integer(u"BRID00");
    m_form.staffId = rows.empty() ? 0 : rows.first().integer(u"YGBH01");
    edBRXM00->setText(col(u"BRXM00"));
    edBRXB00->setCurrentText(col(u"BRXB00"));
    edBRBLH0->setText(col(u"BRBLH0").trimmed());
    edBRFBMC->setText(col(u"FBMC00"));
    edBRZJBH->setText(col(u"BRZJBH"));
    edBRJTDZ->setText(col(u"BRJTDZ"));
    edBRDH00->setText(col(u"BRDH00"));
    // From here on the values have no field in the window. They wait in m_form until SaveStaffCard
    // copies them along with the visible ones.
    m_form.birthDate = col(u"BRCSRQ");
    m_form.nation = col(u"BRMZ00");
    m_form.nationality = col(u"BRGJ00");
    m_form.certKind = col(u"BRZJLX");
    m_form.caseNo = col(u"MRN000");
    m_form.marital = col(u"BRHYZK");
    m_form.occupation = col(u"BRZY00");
    m_form.bloodType = col(u"BRXX00");
    m_form.area = col(u"BRDYFW");
    m_form.health = col(u"BRJKQK");
    m_form.workState = col(u"BRZTQK");
    m_form.postcode = col(u"BRYB00");
    if (rows.empty()) {
        ui::message(this, S("提示"), S("系统查找不到满足条件的信息！"), ui::Icon::Information);
        edCZY000->setFocus();
        // An earlier search may have switched card reading off for an employee who had a card;
        // without a hit that no longer applies.
        BitBtn1->setEnabled(true);
        return;
    }
    (edYJJE00->isEnabled() ? edYJJE00 : edICKH00)->setFocus();
    // Counts the person's cards in state '1'. Cards in another state do not stand in the way of a
    // new one.
    const bool holds = hisDb().queryValue(S("select count(*) from ic_yhxx00 where brid00 = :b and ZT0000 = '1'"),
                                          {{S("b"), m_form.patientId}})
                           .toInt()
                       > 0;
    BitBtn1->setEnabled(!holds);
    if (holds) {
        ui::message(this, S("非法操作"), S("该员工已拥有对应的就诊卡!"), ui::Icon::Information);
        // Emptying the card number also turns the confirm button off, because enableConfirm
        // requires one.
        edICKH00->clear();
        edCZY000->setFocus();
    }
}

// Completes the found employee's data with the visible fields, checks it, saves it, prints the
// deposit slip and closes the window. A failed check or save returns early and leaves the window
// open with its input.
void TfrmMZSF_YGGICK::SaveStaffCard()
{
    // Works on a copy, so a rejected attempt leaves m_form as the search filled it.
    StaffCardForm f = m_form;
    f.name = edBRXM00->text();
    f.sex = edBRXB00->currentText();
    f.recordNo = edBRBLH0->text();
    f.feeClass = edBRFBMC->text();
    f.certNo = edBRZJBH->text();
    f.address = edBRJTDZ->text();
    f.homePhone = edBRDH00->text();
    f.accountClass = edJFLBMC->currentText();
    f.deposit = edYJJE00->text();
    f.transfer = rbYHZZ00->isChecked();
    f.chequeNo = edZPH000->text();
    f.bank = edZPYH00->text();
    f.transferUnit = edZZDW00->text();
    f.warningLimit = edBJJE00->text();
    f.stopLimit = edTYJE00->text();
    f.arrears = edYXQFJE->text();
    f.cardNo = edICKH00->text().trimmed();
    f.password = edKL0000->text();
    f.receiptSerial = edYJJPJH->text();
    // The amount from the parameter is handed to the check as Money; text that cannot be parsed
    // becomes zero.
    const StaffCardCheck check =
        CheckStaffCard(f, Money::parse(session::parameterValue(S("SF_YJJFXJZFZDXE"), S("0")).trimmed()).value_or(Money()));
    if (!check.passed) {
        ui::message(this, check.caption, check.text, ui::Icon::Question);
        // The check names the offending field by its object name, so the names given in the
        // constructor must match those the check returns. For an unknown name the focus just stays
        // where it is.
        if (QWidget* w = findChild<QWidget*>(check.focus))
            w->setFocus();
        return;
    }
    const CardProcOutcome out = cards::SaveStaffCard(hisDb(), f, session::loggedInOperator());
    if (!out.done) {
        common::ShowDbError(S("员工购卡操作失败"), out.message, out.detail);
        return;
    }
    // Stored before printing, because PrintDepositSlip reads the number from this member and not
    // from an argument.
    DepositDocNo = out.number;
    // A slip is printed for a positive deposit: "100" prints one, while "0" or text that is no
    // amount does not.
    if (Money::parse(f.deposit.trimmed()).value_or(Money()) > Money())
        PrintDepositSlip(f);
    close();
}

// Catches a printing error itself. By now the card is saved, and an exception passed on would
// reach the confirm handler, which would report the whole operation as failed.
void TfrmMZSF_YGGICK::PrintDepositSlip(const StaffCardForm& f)
{
    try {
        slips::PrintDepositReceipt(StaffCardReceiptTexts(hisDb(), f, DepositDocNo));
    } catch (const std::exception&) {
        ui::message(this, S("系统提示"), S("打印预交金操作失败,请稍侯再试!"), ui::Icon::Critical);
    }
}

bool TfrmMZSF_YGGICK::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edICKH00 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The swiped card is the one to be bought: a blank card of the stock, as the save takes it.
        try {
            // The key goes through the magnetic card handling before the field is tested below; if
            // that throws, the field is emptied so that no partial number stays behind.
            interfaces::MagneticCardKeyPress(S("0"), S("1"), edICKH00, key);
        } catch (...) {
            edICKH00->clear();
        }
        if (edICKH00->text().trimmed().isEmpty())
            edICKH00->setFocus();
        else if (deskEnter(key) && BtnConfirm->isEnabled())
            BtnConfirm->setFocus();
        // Enter is consumed here, while other keys go on to the line edit as normal typing.
        return deskEnter(key);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace his::cards
