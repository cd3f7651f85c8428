/*
 * Registers an outpatient on a health card, adding to HealthCardIssueWindow an account box, the
 * link between birth date and age, the Enter order and the confirm sequence. FormShow loads the
 * settings, fills the body and then enters the first card kind; from there edits run through
 * fieldChanged, which decides whether the confirm button is on. BtnConfirmClick gathers the fields
 * into one form, has it checked, issues the card, then prints and closes. The flag m_filling is
 * shared by these steps: while it is set, fieldChanged and birthDateChanged return at once, so
 * code that fills fields in bulk must set it first and clear it afterwards.
 */
#include "TfrmMZSF_BuyCardInfo_XMJKK.h"

#include "cards/engine/CardIssueEntries.h"
#include "cards/ui/CardIssueParts.h"
#include "common/ui/DbErrorDisplay.h"
#include "common/ui/Session.h"
#include "interfaces/engine/CitizenCards.h"
#include "interfaces/engine/VoiceShow.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/LoginIni.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace his::cards {

namespace {

HealthCardWindowPolicy healthCardPolicy()
{
    // The three radio names stand in the same order as the constructor's m_kinds[0] to m_kinds[2];
    // keep both in step when a kind is added or moved.
    HealthCardWindowPolicy p{"frmMZSF_BuyCardInfo_XMJKK", {"rbZSKJK", "rbLSKJK", "rbWYKJK"}, "外院卡建卡(&W)", "edBRCSRQ",
                             "姓    名", "性    别", "年    龄", "邮      编", "关    系"};
    p.monthsStartAtZero = true;
    p.ageOnlyWidth = 60;
    p.recordBooks = RecordBookFormats::NoFirstPageFile;
    return p;
}

} // namespace

TfrmMZSF_BuyCardInfo_XMJKK::TfrmMZSF_BuyCardInfo_XMJKK(QWidget* parent) : HealthCardIssueWindow(healthCardPolicy(), parent)
{
    // These members are second names for widgets the base already holds, so nothing is created
    // here.
    rbZSKJK = m_kinds[0];
    rbLSKJK = m_kinds[1];
    rbWYKJK = m_kinds[2];
    edBRCSRQ = m_birth;

    QGroupBox* account = addAccountBox("现金(&X)", "转账(&Y)");
    edZPH000 = cardLine(account, "edZPH000");
    edZPYH00 = cardLine(account, "edZPYH00");
    edZZDW00 = cardLine(account, "edZZDW00");
    // The transfer fields start locked and stay so until payKindClick finds cash unchecked.
    for (QLineEdit* e : {edZPH000, edZPYH00, edZZDW00})
        e->setReadOnly(true);
    FieldGrid grid(account, 4);
    grid.put({
             {"账户类别", edJFLBMC}, {"报警金额", edBJJE00}, {"停用金额", edTYJE00}, {"允许欠费", edYXQFJE}, {"预交金额", edYJJE00},
             {"", rbCash00}, {"", rbYHZZ00}, {"支票号", edZPH000}, {"开户银行", edZPYH00}, {"转账单位", edZZDW00}});
    finishBody();

    connect(edZZDW00, &QLineEdit::textChanged, this, guarded([this] { fieldChanged(); }));
}

TfrmMZSF_BuyCardInfo_XMJKK::~TfrmMZSF_BuyCardInfo_XMJKK() = default;

void TfrmMZSF_BuyCardInfo_XMJKK::FormShow()
{
    // The settings come first because cardSettings() hands out m_settings. The date and body are
    // filled under m_filling, and the flag is dropped before kindClick so that changes made while
    // entering the first kind are handled normally.
    db::Connection& db = hisDb();
    m_settings = HealthCardSettings::load();
    m_filling = true;
    edBRCSRQ->setDate(serverToday());
    loadBody(db);
    ckGetBLF000->setChecked(RecordBookFeeTicked(session::parameterValue(S("SF_SYDJSBBGBF"), S("N")), false));
    m_filling = false;
    kindClick(rbZSKJK);
}

void TfrmMZSF_BuyCardInfo_XMJKK::clearOwnFields()
{
    edTYDWID->clear();
}

// A formal card needs no work here, since its number comes only with the save; the other two kinds
// act as soon as they are chosen.
void TfrmMZSF_BuyCardInfo_XMJKK::PrepareCardMode(HealthCardKind kind)
{
    if (kind == HealthCardKind::Temporary)
        return MakeTemporaryCard();
    if (kind == HealthCardKind::Outside)
        readOutsideCard();
}

void TfrmMZSF_BuyCardInfo_XMJKK::showBirthDate(const QDate& date)
{
    // With the picker's signals blocked, a date set by code does not come back as an edit by the
    // operator. The confirm button is therefore not recomputed here; outsideCardFilled does that
    // for a card that was read.
    const QSignalBlocker b(edBRCSRQ);
    edBRCSRQ->setDate(date);
}

void TfrmMZSF_BuyCardInfo_XMJKK::outsideCardFilled()
{
    fieldChanged();
}

void TfrmMZSF_BuyCardInfo_XMJKK::fieldChanged()
{
    if (m_filling)
        return;
    // The age is left alone while the cursor is in the years or months box, otherwise the
    // operator's typing would be overwritten at each key. The blocker keeps setText from
    // triggering another round of change handling.
    if (!edBRLL00_2->hasFocus() && !edBRYY00_2->hasFocus()) {
        const QSignalBlocker b(edBRLL00_2);
        edBRLL00_2->setText(QString::number(serverToday().year() - edBRCSRQ->date().year()));
    }
    BtnConfirm->setEnabled(readyToConfirm());
}

void TfrmMZSF_BuyCardInfo_XMJKK::birthDateChanged()
{
    // When the operator is typing an age, a date change is not turned back into years and months,
    // so the two directions cannot chase each other.
    if (m_filling || edBRLL00_2->hasFocus() || edBRYY00_2->hasFocus())
        return;
    const YearsMonths age = MonthsOfAge(edBRCSRQ->date(), serverToday());
    const QSignalBlocker a(edBRLL00_2), b(edBRYY00_2);
    edBRLL00_2->setText(QString::number(age.years));
    edBRYY00_2->setText(QString::number(age.months));
    fieldChanged();
}

void TfrmMZSF_BuyCardInfo_XMJKK::addressChosen(int level)
{
    m_address->field(level)->setFocus();
}

void TfrmMZSF_BuyCardInfo_XMJKK::payKindClick()
{
    // Cash locks the three transfer fields and moves on to the alarm amount; transfer unlocks them
    // and starts at the cheque number. Text already typed there is kept when the kind changes.
    const bool cash = rbCash00->isChecked();
    for (QLineEdit* e : {edZPH000, edZPYH00, edZZDW00})
        e->setReadOnly(cash);
    (cash ? static_cast<QWidget*>(edBJJE00) : edZPH000)->setFocus();
}

// Enter follows a fixed path from sex to birth date to years; after the address the charge
// parameter picks the next field. Other fields fall through to the normal tab order.
void TfrmMZSF_BuyCardInfo_XMJKK::enterPressed(QWidget* watched)
{
    if (watched == edBRXB00)
        return edBRCSRQ->setFocus();
    if (watched == edBRCSRQ)
        return edBRLL00_2->setFocus();
    if (watched == edBRDZSF) {
        const QString rule = session::chargeParameters.cards.brjksfyxxdz.trimmed();
        if (rule == u"Y")
            return edBRDZS0->setFocus();
        if (rule == u"YNN") {
            // Length is counted in GBK bytes halved, so a Chinese character counts as one and two
            // ASCII characters together as one. Nine Chinese characters give 18 / 2 = 9 and are
            // sent back; ten give 20 / 2 = 10 and pass. An odd byte is dropped, so 19 bytes also
            // count as 9.
            if (text::toGbk(edBRDZSF->text()).size() / 2 <= 9) {
                ui::message(this, S("提示"), S("病人的地址字数不能小于10个字,请重新输入!"), ui::Icon::Information);
                return edBRDZSF->setFocus();
            }
            return edJFLBMC->setFocus();
        }
        return edYJJE00->setFocus();
    }
    focusNextChild();
}

HealthCardForm TfrmMZSF_BuyCardInfo_XMJKK::form() const
{
    HealthCardForm r;
    fillForm(r);
    r.base.birthDate = edBRCSRQ->date();
    r.base.payKind = rbCash00->isChecked() ? PayKind::Cash : PayKind::Transfer;
    r.base.transferUnit = edZZDW00->text();
    return r;
}

void TfrmMZSF_BuyCardInfo_XMJKK::BtnConfirmClick()
{
    db::Connection& db = hisDb();
    ui::DialogAsk ask(this);
    interfaces::SendVoiceShow(S("1"), edBRXM00->text() + u' ' + edBRXB00->currentText() + u' ' + edBRFBMC->text());
    HealthCardForm f = form();
    const CheckOutcome check = CheckHealthCardIssue(db, m_settings, f);
    // The fields are refilled from f before the outcome is looked at, so the operator sees the
    // values the check left in the form even when it fails.
    m_filling = true;
    edBRZJLX->setCurrentText(f.base.certKind);
    edYJJPJH->setText(f.base.receiptSerial);
    edYJJE00->setText(f.base.deposit);
    edBRBLH0->setText(f.base.recordNo);
    m_filling = false;
    if (showFailedCheck(check))
        return;
    KindReaderDesk desk(S("YB-XMJK"));
    HealthCardOutcome out;
    try {
        out = IssueHealthCard(db, ask, desk, m_settings, f, session::loggedInOperator());
    } catch (const std::exception& e) {
        // An exception leaves the window open with its fields intact and the button on, so the
        // operator can try again.
        common::ShowDbError(S("非法操作"), S("病人首页登记出现未知的错误,请稍侯再试!"), S("执行存储过程SP_SF_BRXX00_REG000失败,") + QString::fromUtf8(e.what()));
        BtnConfirm->setEnabled(true);
        return;
    }
    // Card and record numbers are shown before the result of the save is examined, so they stay
    // visible even if the save was refused. An empty card number does not wipe the one on screen.
    m_filling = true;
    edJKKH00->setText(f.healthCardNo);
    edBRBLH0->setText(f.base.recordNo);
    if (!out.cardNo.isEmpty())
        edICKH00->setText(out.cardNo);
    m_filling = false;
    if (!out.warning.isEmpty())
        ui::message(this, session::appTitle(), out.warning, ui::Icon::Warning);
    if (out.ended)
        return;
    // From here the same form cannot be confirmed twice. After a refused save the button stays off
    // until a later fieldChanged finds the form ready again.
    BtnConfirm->setEnabled(false);
    if (!out.save.saved) {
        // The shown flag prevents a second message for a failure the operator has already seen.
        if (!out.save.shown)
            ui::ShowMessageForm(S("操作失败"), out.save.message, out.save.detail);
        return;
    }
    DepositDocNo = out.save.depositDocNo;
    // An empty or unreadable deposit counts as zero, so a slip is printed for amounts above zero
    // only: "50" prints, "0" and "" do not.
    if (Money::parse(f.base.deposit.trimmed()).value_or(Money()) > Money())
        printDepositSlip(f.base, out.save, out.cardNo);
    printRecordBook(f.base);
    if (m_kind != HealthCardKind::Outside)
        interfaces::SubmitCitizenInfo(ask, db, out.cardNo, 0);
    close();
}

} // namespace his::cards
