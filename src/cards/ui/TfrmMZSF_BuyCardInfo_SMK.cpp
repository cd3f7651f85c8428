/*
 * Registers a new patient together with a health card, filling in what the shared
 * HealthCardIssueWindow leaves to its variants. The constructor adds the extra controls, FormShow
 * loads settings and lists, and the focus and Enter handlers lead the operator from field to
 * field. BtnConfirmClick then turns the controls into a CitizenCardForm, has it checked and
 * issued, prints the slips and closes. The birth date lives in two editors, a typed text and a
 * picker, which must agree because the form carries both. While m_filling is set, the change
 * handlers ignore what the code itself writes.
 */
#include "TfrmMZSF_BuyCardInfo_SMK.h"

#include "cards/engine/CardIssueEntries.h"
#include "cards/engine/RegionalCardIssue.h"
#include "cards/ui/CardIssueParts.h"
#include "cards/ui/CardLifeWindows.h"
#include "common/engine/DateConversions.h"
#include "common/ui/DbErrorDisplay.h"
#include "common/ui/FieldRules.h"
#include "common/engine/Lookups.h"
#include "common/ui/Session.h"
#include "common/ui/SharedWindowRoutines.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/CitizenCards.h"
#include "interfaces/engine/IdentityCards.h"
#include "interfaces/engine/VoiceShow.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "cards/engine/CardIssue.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/ModuleRights.h"
#include "session/Parameter.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"
#include "widgets/ui/TfrmdisplayinputBDE.h"
#include "slips/ui/DepositSlipPrinting.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>


namespace his::cards {

namespace {

// A free function rather than a method, because the base constructor takes the policy before this
// window's own members exist.
HealthCardWindowPolicy citizenCardPolicy()
{
    // The three kind buttons are named in the order in which the constructor later takes
    // m_kinds[0] to m_kinds[2]. The picker is named edBRCSRQ_ord, which leaves the name edBRCSRQ
    // free for the typed date.
    HealthCardWindowPolicy p{"frmMZSF_BuyCardInfo_SMK", {"ckFYBCZ", "ckYBCZBR", "ckFZBR"}, "院外卡建卡(&W)", "edBRCSRQ_ord",
                             "        姓名", "性别", "年   龄", "邮   编", "关  系"};
    p.relationHint = true;
    p.cardNoReadOnly = true;
    p.caseNoTakesNoFocus = true;
    p.ageOnlyWidth = 72;
    p.blankReceiptIsZero = true;
    p.checkBlankRecordNo = true;
    p.prefixOutsideCardNo = true;
    p.iniSection = "_SMK";
    p.iniOnlyFocusable = true;
    return p;
}

} // namespace

TfrmMZSF_BuyCardInfo_SMK::TfrmMZSF_BuyCardInfo_SMK(QWidget* parent) : HealthCardIssueWindow(citizenCardPolicy(), parent)
{
    ckFYBCZ = m_kinds[0];
    ckYBCZBR = m_kinds[1];
    ckFZBR = m_kinds[2];
    // Stays hidden until FormShow has loaded the settings and can tell whether temporary cards may
    // be written.
    ckYBCZBR->hide();
    btnEDZ = new QPushButton(S("二代证"), this);
    btnEDZ->setObjectName(S("btnEDZ"));
    m_top->addWidget(btnEDZ);
    // An alias, not a second picker: whatever is set through edBRCSRQ_ord is also what the base
    // sees in m_birth.
    edBRCSRQ_ord = m_birth;
    // The birth date typed as eight digits, before the picker.
    edBRCSRQ = cardLine(m_birth->parentWidget(), "edBRCSRQ");
    // Room for exactly yyyyMMdd, such as 19900131, the same form showBirthDate and
    // birthDateChanged write back.
    edBRCSRQ->setMaxLength(8);
    m_birthRow->insertWidget(0, edBRCSRQ);
    // Built after the body, they take their places in the focus order.
    setTabOrder(ckFZBR, btnEDZ);
    // These two calls chain: sex, typed date, picker. The typed date must be placed after the sex
    // before the picker can be placed after it.
    setTabOrder(edBRXB00, edBRCSRQ);
    setTabOrder(edBRCSRQ, edBRCSRQ_ord);

    QGroupBox* account = addAccountBox("现金", "转账");
    rbYHKZF0 = new QRadioButton(S("银行卡"), account);
    rbYHKZF0->setObjectName(S("rbYHKZF0"));
    auto* payKinds = new QWidget(account);
    auto* payRow = new QHBoxLayout(payKinds);
    payRow->setContentsMargins(0, 0, 0, 0);
    // Adding the buttons to this layout gives all three the same parent. Qt makes radio buttons
    // exclusive per parent, so a button left outside could stay checked beside another.
    for (QRadioButton* r : {rbCash00, rbYHZZ00, rbYHKZF0})
        payRow->addWidget(r);
    edZPH000 = cardLine(account, "edZPH000");
    edZPYH00 = cardLine(account, "edZPYH00");
    edZZDW00 = cardList(account, "edZZDW00", {});
    // Kept as a member because payKindClick changes the caption with the way of paying.
    lbZPH000 = new QLabel(S("银行帐号"), account);
    FieldGrid grid(account, 4);
    grid.put({
             {"账户类别", edJFLBMC}, {"报警限额", edBJJE00}, {"停用限额", edTYJE00}, {"允许欠费", edYXQFJE}, {"预交金额", edYJJE00},
             {"交款形式", payKinds}});
    grid.put(lbZPH000, edZPH000);
    grid.put("开户银行", edZPYH00);
    grid.put("转账单位", edZZDW00);
    finishBody();

    connect(btnEDZ, &QPushButton::clicked, this, guarded([this] { btnEDZClick(); }));
    connect(rbYHKZF0, &QRadioButton::clicked, this, guarded([this] { payKindClick(); }));
    // Only emptying the text has an effect here: it takes the age with it. A half-typed date
    // changes nothing until Enter or loss of focus has it checked.
    connect(edBRCSRQ, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && !m_filling) {
            edBRLL00_2->clear();
            edBRYY00_2->clear();
        }
    });
    connect(edBRFBMC, &QLineEdit::textChanged, this, guarded([this] { fieldChanged(); }));
    connect(edZZDW00, &QComboBox::currentTextChanged, this, guarded([this] { fieldChanged(); }));
}

TfrmMZSF_BuyCardInfo_SMK::~TfrmMZSF_BuyCardInfo_SMK() = default;

// m_filling covers the whole loading phase, so setting dates, lists and ticks does not set off
// fieldChanged or the age calculation.
void TfrmMZSF_BuyCardInfo_SMK::FormShow()
{
    db::Connection& db = hisDb();
    m_settings = CitizenCardSettings::load();
    m_filling = true;
    edBRCSRQ_ord->setDate(serverToday());
    common::GiveInputMethod({edBRXM00, edBRMZ00, edBRGJ00, edBRZY00, edBRXX00, edBRDYFW, edBRJKQK, edBRZTQK, edBRJTDZ, edBRDZZ0,
                             edBRDZS0, edBRLX00, edBRLXXM, edBRLXDH, edBRLXGX, edBRLXDZ, edTYDWMC},
                            session::chargeParameters.operatorLookup.imeName);
    // The cards:: prefix is needed: inside the class the plain name means the member being
    // assigned, not the function.
    RecordBookFeeLocked = cards::RecordBookFeeLocked(db, session::HasModuleRight(S("4BLBF")), session::gOperatorId);
    // Emptied first, so that showing the window again does not list the transfer units twice.
    edZZDW00->clear();
    loadBody(db);
    edZZDW00->addItems(textsOf(db.query(S(" select *  from  BM_TYZD00  where ZDMC00='预交金转账单位维护' and trim(MC0000) is not null "
                                          "and YXBZ00='1' order by BH0000  ")),
                               u"MC0000"));
    // The address look-up searches the way the operator chose.
    EditZCMC->InputFieldIndex = widgets::TSRMValue(qBound(0, common::gLookupFieldIndex, 3));
    edBRCSRQ->clear();
    ckGetBLF000->setChecked(RecordBookFeeTicked(session::parameterValue(S("SF_SYDJSBBGBF"), S("N")), false));
    // Any value but Y, an empty one included, counts as having no identity card reader.
    if (session::gUseIdCardReader.trimmed() != u"Y") {
        btnEDZ->hide();
        lbBRXB00->setText(S("性    别"));
        lbBRXM00->setText(S("姓    名"));
    } else {
        btnEDZ->show();
    }
    // Lowered before the opening state is set, so that changes made from here on count as ordinary
    // input.
    m_filling = false;
    payKindClick();
    kindClick(ckFYBCZ);
    common::ApplyControlLocksFromIni(this, S("1"), S("1"));
    // Comes last, so the setting has the final say on whether this button is seen.
    ckYBCZBR->setVisible(m_settings.writeTemporary);
}

// The photo must go with the fields: form() copies m_photo into every save, so one left behind
// would be stored with the next patient.
void TfrmMZSF_BuyCardInfo_SMK::clearOwnFields()
{
    edBRCSRQ->clear();
    m_photo.clear();
}

// The fee lock is applied first, whatever the kind: ticked and disabled, so the operator cannot
// take the fee off. Kinds other than outside and temporary need nothing more.
void TfrmMZSF_BuyCardInfo_SMK::PrepareCardMode(HealthCardKind kind)
{
    if (RecordBookFeeLocked) {
        ckGetBLF000->setChecked(true);
        ckGetBLF000->setEnabled(false);
    }
    if (kind == HealthCardKind::Outside)
        return readOutsideCard();
    if (kind == HealthCardKind::Temporary)
        return MakeTemporaryCard();
}

// Writes both editors with their signals blocked, so the age fields stay as they were;
// birthDateChanged works those out. An invalid date leaves the picker unchanged but empties the
// text.
void TfrmMZSF_BuyCardInfo_SMK::showBirthDate(const QDate& date)
{
    const QSignalBlocker b(edBRCSRQ_ord), c(edBRCSRQ);
    edBRCSRQ_ord->setDate(date);
    edBRCSRQ->setText(date.toString(S("yyyyMMdd")));
}

// Works out the age from the picker. It has effect only once m_filling is down, since
// birthDateChanged returns at once otherwise.
void TfrmMZSF_BuyCardInfo_SMK::outsideCardFilled()
{
    birthDateChanged();
}

void TfrmMZSF_BuyCardInfo_SMK::btnEDZClick()
{
    // No value means there is nothing to take over: the earlier photo and the focus stay as they
    // are.
    const std::optional<QByteArray> photo = fillFromIdCard({edBRCSRQ_ord, edBRMZ00, edBRZJBH, edBRJTDZ});
    if (!photo)
        return;
    // This read's photo stays with this window; the save stores it with this patient.
    m_photo = *photo;
    edBRFBMC->setFocus();
}

// Brings the years up to date and decides whether the confirm button may be pressed. It leaves the
// months alone; birthDateChanged sets those.
void TfrmMZSF_BuyCardInfo_SMK::fieldChanged()
{
    if (m_filling)
        return;
    // An age being typed must not be overwritten under the cursor. An empty date text is skipped
    // because the picker always holds some date, today after FormShow, and would yield an age
    // nobody entered.
    if (!edBRLL00_2->hasFocus() && !edBRYY00_2->hasFocus() && !edBRCSRQ->text().isEmpty()) {
        const QSignalBlocker b(edBRLL00_2);
        edBRLL00_2->setText(QString::number(MonthsOfAge(edBRCSRQ_ord->date(), serverToday()).years));
    }
    BtnConfirm->setEnabled(readyToConfirm());
}

// Returns true only for a usable date, which it has then carried into the picker and the age. A
// false result may come without a message, when the check gives none or the box is already open,
// so callers must not assume the operator was told.
bool TfrmMZSF_BuyCardInfo_SMK::CheckBirthDateText()
{
    const BirthTextCheck check = cards::CheckBirthDateText(edBRCSRQ->text(), serverToday());
    if (!check.valid) {
        if (!check.message.isEmpty() && !m_birthMessage) {
            // The box takes the focus from the text: leaving it then does not ask again.
            m_birthMessage = true;
            ui::message(this, S("提示"), check.message, ui::Icon::Information);
            m_birthMessage = false;
            edBRCSRQ->setFocus();
        }
        return false;
    }
    // The picker has to be set first, because birthDateChanged reads the date from there and
    // rewrites the text from it.
    edBRCSRQ_ord->setDate(check.date);
    birthDateChanged();
    return true;
}

// Takes the picker as the source and derives years, months and text from it. It does nothing while
// the operator is in an age field, so a typed age is not replaced.
void TfrmMZSF_BuyCardInfo_SMK::birthDateChanged()
{
    if (m_filling || edBRLL00_2->hasFocus() || edBRYY00_2->hasFocus())
        return;
    const YearsMonths age = MonthsOfAge(edBRCSRQ_ord->date(), serverToday());
    // All three are blocked so that one change does not set off the others; fieldChanged is
    // therefore called by hand at the end.
    const QSignalBlocker a(edBRLL00_2), b(edBRYY00_2), c(edBRCSRQ);
    edBRLL00_2->setText(QString::number(age.years));
    edBRYY00_2->setText(QString::number(age.months));
    edBRCSRQ->setText(edBRCSRQ_ord->date().toString(S("yyyyMMdd")));
    fieldChanged();
}

// Choosing an address part moves the focus on just as Enter in that field would.
void TfrmMZSF_BuyCardInfo_SMK::addressChosen(int level)
{
    enterFrom(m_address->field(level));
}

// Cash needs no account, bank or transfer unit, so those are locked and the focus goes to the
// warning limit. For the other kinds it goes to the number field, whose caption falls back to the
// transaction number when neither cash nor transfer is checked.
void TfrmMZSF_BuyCardInfo_SMK::payKindClick()
{
    const bool cash = rbCash00->isChecked();
    lbZPH000->setText(cash ? S("银行账号") : rbYHZZ00->isChecked() ? S("支 票 号") : S("交易单号"));
    for (QLineEdit* e : {edZPH000, edZPYH00})
        e->setReadOnly(cash);
    edZZDW00->setEnabled(!cash);
    if (isVisible())
        (cash ? static_cast<QWidget*>(edBJJE00) : edZPH000)->setFocus();
}

void TfrmMZSF_BuyCardInfo_SMK::enterFrom(QWidget* field)
{
    // Each row gives a field, its caption and the field that follows: Enter in edBRZJBH leads to
    // edBRZJLX, and from there to edBRZY00. A new field must be entered both as a row and as the
    // target of the row before it.
    const std::initializer_list<EnterStep> steps = {{edBRFBMC, "费    别", edYBZXMC},    {edYBZXMC, "投保类别", edBRDYFW},     {edBRDYFW, "地域范围", edBRZJBH},
                          {edBRZJBH, "证件号码", edBRZJLX},    {edBRZJLX, "证件类型", edBRZY00},     {edBRZY00, "职    业", edBRXX00},
                          {edBRXX00, "血    型", edBRMZ00},    {edBRMZ00, "民    族", edBRHYZK},     {edBRHYZK, "婚姻状况", edBRZTQK},
                          {edBRZTQK, "职退情况", edBRJKQK},    {edBRJKQK, "健康状况", edBRGJ00},     {edBRGJ00, "国    籍", edBRDH00},
                          {edBRDH00, "家庭电话", edBRYB00},    {edBRYB00, "邮    编", edBRDZSF},     {edBRDZSF, "地址(省)", edBRDZS0},
                          {edBRDZS0, "市(县区)", edBRDZZ0},    {edBRDZZ0, "镇(乡、办事处)", edBRJTDZ}, {edBRJTDZ, "村(居委会)", edBRLX00},
                          {edBRLX00, "病人类型", edBRLXXM},    {edBRLXXM, "联 系 人", edBRLXDH},     {edBRLXDH, "联系电话", edBRLXGX},
                          {edBRLXGX, "关    系", edBRLXDZ},    {edBRLXDZ, "联系地址", edTYDWMC},     {edTYDWMC, "单位名称", edJKKH00},
                          {edJKKH00, "卡    号", ChkboxYD},    {ChkboxYD, "优    待", edMRN000},     {edMRN000, "病 案 号", edJFLBMC},
                          {edJFLBMC, "账户类别", edYJJE00},    {edZZDW00, "账户类别", edYJJE00}};
    // When the table yields no step, the focus simply follows the tab order.
    if (!followEnterStep(steps, field))
        focusNextChild();
}

bool TfrmMZSF_BuyCardInfo_SMK::ownFocusOut(QObject* watched)
{
    // Only the typed date is handled here. A wrong date pulls the focus back, while an empty one
    // may be left, so the field can be skipped with the mouse.
    if (watched != edBRCSRQ || m_filling)
        return false;
    ui::guard(this, [&] {
        if (!CheckBirthDateText() && !edBRCSRQ->text().isEmpty())
            edBRCSRQ->setFocus();
    });
    return true;
}

// Adds the typed birth date to the fields the base already limits to digits.
bool TfrmMZSF_BuyCardInfo_SMK::digitsOnly(QObject* watched) const
{
    return watched == edBRCSRQ || HealthCardIssueWindow::digitsOnly(watched);
}

void TfrmMZSF_BuyCardInfo_SMK::enterPressed(QWidget* watched)
{
    if (watched == edBRBLH0) {
        // The order set in the ini comes first, then the fee class if enabled, then the tab order.
        // The void cast gives both branches of the conditional the same type, as focusNextChild
        // returns a bool.
        if (!FocusNextFromIni(S("病 历 号")))
            edBRFBMC->isEnabled() ? edBRFBMC->setFocus() : void(focusNextChild());
        return;
    }
    if (watched == edBRXB00)
        return edBRCSRQ->setFocus();
    if (watched == edBRCSRQ) {
        // Stricter than leaving the field: Enter does not move on from an empty date either.
        if (!CheckBirthDateText())
            return;
        if (!FocusNextFromIni(S("出生日期")))
            edBRLL00_2->isEnabled() ? edBRLL00_2->setFocus() : void(focusNextChild());
        return;
    }
    // Length is counted in GBK bytes halved, so a Chinese character counts as one and a letter or
    // digit as half. Nine characters and one digit make 19 bytes, 19 / 2 = 9, and are refused;
    // with two digits it is 20 bytes, 10, and passes.
    if (watched == edBRDZSF && m_settings.addressRule == u"YNN" && text::toGbk(edBRDZSF->text().trimmed()).size() / 2 < 10) {
        ui::message(this, S("提示"), S("病人的地址字数不能小于10个字,请重新输入!"), ui::Icon::Information);
        return edBRDZSF->setFocus();
    }
    enterFrom(watched);
}

// fillForm supplies the shared part; the rest comes from this window's own controls. The typed
// text and the picker's date both go in.
CitizenCardForm TfrmMZSF_BuyCardInfo_SMK::form() const
{
    CitizenCardForm c;
    fillForm(c.card);
    c.birthText = edBRCSRQ->text();
    c.issuerCode = CardIssuerCode;
    c.photo = m_photo;
    // A reference into c, so the assignments below land in the returned form.
    CardIssueForm& f = c.card.base;
    f.birthDate = edBRCSRQ_ord->date();
    f.payKind = rbCash00->isChecked() ? PayKind::Cash : rbYHZZ00->isChecked() ? PayKind::Transfer : PayKind::BankCard;
    f.transferUnit = edZZDW00->currentText();
    return c;
}

// True means the confirm must stop here, because the operator chose to look at the existing
// record. False means no match, or that he wants to issue the card anyway.
bool TfrmMZSF_BuyCardInfo_SMK::knownPatientHandedOver()
{
    const QString name = edBRXM00->text().trimmed(), sex = edBRXB00->currentText().trimmed(), cert = edBRZJBH->text().trimmed();
    if (!HasKnownCitizenPatient(hisDb(), name, sex, cert))
        return false;
    ui::DialogAsk ask(this);
    if (!ask.yes(S("确认信息"), S("找到病人相关登记信息，是否查看具体内容？是：查看,否：直接办卡")))
        return false;
    interfaces::SendVoiceShow(S("2"), S(" "));
    // The answer was already "view", so issuing stops even if there is no main window to open the
    // other one in.
    if (!widgets::mainWindowHost())
        return true;
    auto* cardsWindow = qobject_cast<TfrmMZSF_LostCardInfo*>(
        widgets::openWindow(S("TfrmMZSF_LostCardInfo"), widgets::OpenHow::Child, {S("SetMode:市民卡换卡")}, *widgets::mainWindowHost()));
    if (!cardsWindow)
        return true;
    cardsWindow->edBRXM00->setText(name);
    cardsWindow->edBRXB00->setCurrentText(sex);
    cardsWindow->edSFZH00->setText(cert);
    // Pressed last, once name, sex and certificate number are all in place.
    cardsWindow->BitBtn3Click();
    return true;
}

// Every way out before the final close leaves the window open with its input, so the operator can
// correct it and confirm again.
void TfrmMZSF_BuyCardInfo_SMK::BtnConfirmClick()
{
    db::Connection& db = hisDb();
    interfaces::SendVoiceShow(S("1"), edBRXM00->text() + u' ' + edBRXB00->currentText() + u' ' + edBRFBMC->text());
    // The defaults are put into the controls before form() reads them, so they reach the save as
    // if typed.
    if (edBRZJLX->currentText().trimmed().isEmpty())
        edBRZJLX->setCurrentText(S("身份证"));
    if (edYJJPJH->text().trimmed().isEmpty())
        edYJJPJH->setText(S("0"));
    if (knownPatientHandedOver())
        return;
    ui::DialogAsk ask(this);
    CitizenCardForm f = form();
    // The account fields are required only if the chosen account class is one of the known ones.
    // This has to run before the check, which receives requiredEmpty as part of f.
    if (f.card.accountClasses.contains(f.card.base.accountClass.trimmed()))
        common::CheckRequiredControls(this, S("1"), f.requiredEmpty);
    const CheckOutcome check = CheckCitizenCardIssue(db, m_settings, f);
    m_filling = true;
    // Values now in the form go back to the screen even when the check failed, so the operator
    // sees what was judged. An empty value leaves the control as it is.
    for (auto [edit, value] : {std::pair{edBJJE00, f.card.base.warningLimit}, std::pair{edTYJE00, f.card.base.stopLimit},
                               std::pair{edYXQFJE, f.card.base.arrears}, std::pair{edYJJE00, f.card.base.deposit},
                               std::pair{edBRBLH0, f.card.base.recordNo}})
        if (!value.isEmpty())
            edit->setText(value);
    m_filling = false;
    if (showFailedCheck(check))
        return;
    KindReaderDesk desk(session::loginIni.insuranceClient.cardType);
    CitizenCardOutcome out;
    try {
        out = IssueCitizenCard(db, ask, desk, m_settings, f, session::loggedInOperator());
    } catch (const std::exception& e) {
        common::ShowDbError(S("非法操作"), S("病人首页登记出现未知的错误,请稍侯再试!"), S("执行存储过程SP_SF_BRXX00_REG000失败,") + QString::fromUtf8(e.what()));
        return;
    }
    m_filling = true;
    // Written back before the result is examined: after an attempt that ended or failed, the next
    // form() starts from this issuer code and card number.
    CardIssuerCode = f.issuerCode;
    edJKKH00->setText(f.card.healthCardNo);
    if (!out.cardNo.isEmpty())
        edICKH00->setText(out.cardNo);
    m_filling = false;
    // Shown before the tests below, so a warning also appears when issuing ended early or did not
    // save.
    if (!out.warning.isEmpty())
        ui::message(this, session::appTitle(), out.warning, ui::Icon::Warning);
    if (out.ended)
        return;
    if (!out.save.saved) {
        // The shown flag keeps a message the operator has already seen from appearing twice.
        if (!out.save.shown)
            ui::ShowMessageForm(S("操作失败"), out.save.message, out.save.detail);
        return;
    }
    DepositDocNo = out.save.depositDocNo;
    // Disabled as soon as the save has succeeded, ahead of the printing, so another press does not
    // repeat it.
    BtnConfirm->setEnabled(false);
    // An empty or unreadable deposit counts as zero: "50" prints a slip, "0" and "" do not.
    if (Money::parse(f.card.base.deposit.trimmed()).value_or(Money()) > Money())
        printDepositSlip(f.card.base, out.save, out.cardNo);
    printRecordBook(f.card.base);
    // A card from outside is not submitted; the other kinds are, under the card number just
    // issued.
    if (m_kind != HealthCardKind::Outside)
        interfaces::SubmitCitizenInfo(ask, db, out.cardNo, 0);
    close();
}

} // namespace his::cards
