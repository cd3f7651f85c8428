/*
 * Builds and runs the half of the patient card registration that two health card windows have in
 * common. The constructor lays out the patient box; the derived window then builds its account box
 * with addAccountBox and its own controls, and calls finishBody, which connects the handlers.
 * loadBody fills lists and defaults from parameters and tables, and kindClick switches the card
 * kind by clearing the fields and handing over to PrepareCardMode. Keys and focus changes run
 * through eventFilter, while fillForm gathers the edits into the form for the save. m_filling is
 * raised around bulk fills for the derived handlers to look at; nothing here tests it.
 */
#include "HealthCardIssueWindow.h"

#include "cards/engine/CardIssueEntries.h"
#include "cards/engine/RegionalCardIssue.h"
#include "cards/ui/CardIssueParts.h"
#include "common/engine/Lookups.h"
#include "common/ui/Session.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/CitizenCards.h"
#include "interfaces/engine/VoiceShow.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "cards/engine/CardIssue.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"
#include "widgets/ui/TfrmdisplayinputBDE.h"
#include "slips/ui/DepositSlipPrinting.h"
#include "slips/ui/FirstPagePrinting.h"
#include "slips/ui/PatientSlipPrinting.h"
#include "templates/ui/TemplatePrinting.h"
#include "common/engine/DateConversions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcHealthCardWindow, "his.cards.healthcardwindow")

namespace his::cards {

// The base class gets its values from the parameter and not from m_policy, because a base is
// constructed before the members. The body is not usable when this returns: the account controls
// are still null and no handler is connected until the derived window has called addAccountBox and
// finishBody.
HealthCardIssueWindow::HealthCardIssueWindow(const HealthCardWindowPolicy& policy, QWidget* parent)
    : CardIssueBody({policy.objectName, "edBRXM00", false, nullptr, false, policy.iniSection, policy.iniOnlyFocusable}, parent),
      m_policy(policy)
{
    std::vector<QRadioButton*> kinds;
    // The order of the three entries is fixed: the buttons are copied by position into m_kinds,
    // and kindClick takes index 1 for the temporary card, index 2 for the outside card and
    // anything else for the formal one. m_kinds has room for three, so the row must not grow
    // without it.
    m_top = addKindRow({{"正式卡建卡(&Z)", policy.kindNames[0]}, {"临时卡建卡(&L)", policy.kindNames[1]}, {policy.outsideCaption, policy.kindNames[2]}},
                       kinds);
    std::copy(kinds.begin(), kinds.end(), m_kinds.begin());

    auto* box = new QGroupBox(S("病人基本信息"), this);
    FieldGrid grid(box, 3);
    const auto put = [&grid](const char* caption, QWidget* w) { return grid.put(caption, w); };
    edBRXM00 = cardLine(box, "edBRXM00");
    lbBRXM00 = put(policy.nameCaption, edBRXM00);
    edBRXB00 = cardList(box, "edBRXB00", {S("男"), S("女")}, false);
    lbBRXB00 = put(policy.sexCaption, edBRXB00);
    // The date edit sits in a row of its own, and the row is kept in m_birthRow so that a derived
    // window can put a further control beside the date without touching the grid.
    auto* birth = new QWidget(box);
    m_birthRow = new QHBoxLayout(birth);
    m_birthRow->setContentsMargins(0, 0, 0, 0);
    m_birth = new QDateEdit(birth);
    m_birth->setObjectName(S(policy.dateName));
    m_birth->setDisplayFormat(S("yyyy-MM-dd"));
    m_birthRow->addWidget(m_birth);
    put("出生日期", birth);
    // The age edits are members of the base class and come into being in this call, so the line
    // after it may use them. Only the two unit labels are kept here, because loadBody hides them
    // together with the months edit.
    const AgeEdits age = makeAgeEdits(box);
    if (policy.monthsStartAtZero)
        edBRYY00_2->setText(S("0"));
    lbSui = age.years;
    lbYue = age.months;
    put(policy.ageCaption, age.field);
    edBRBLH0 = cardLine(box, "edBRBLH0");
    put("病 历 号", edBRBLH0);
    edBRFBMC = cardLine(box, "edBRFBMC");
    // These windows register self-paying patients only: the class is shown read-only, feeClassText
    // returns this text, and fillForm writes the same constant into the form. A change of the
    // wording has to be made in ClearPatientFields and fillForm too.
    edBRFBMC->setText(S("自费"));
    edBRFBMC->setReadOnly(true);
    put("费    别", edBRFBMC);
    edYBZXMC = cardLine(box, "edYBZXMC");
    edYBZXMC->setText(S("非医保"));
    edYBZXMC->setReadOnly(true);
    put("投保类别", edYBZXMC);
    edBRDYFW = cardList(box, "edBRDYFW", {S("本市"), S("本郊县(乡镇)"), S("其它"), S("本省其它地区"), S("外地")});
    put("地域范围", edBRDYFW);
    edBRZJBH = cardLine(box, "edBRZJBH");
    put("证件号码", edBRZJBH);
    edBRZJLX = cardList(box, "edBRZJLX", {S("身份证"), S("军官证"), S("学生证")});
    put("证件类型", edBRZJLX);
    edBRZY00 = cardList(box, "edBRZY00", OccupationChoices());
    put("职    业", edBRZY00);
    // The empty first entry stands for "not stated". ClearPatientFields goes back to it with index
    // 0, so it has to stay first; the same holds for the marital state below.
    edBRXX00 = cardList(box, "edBRXX00", {QString(), S("A型"), S("B型"), S("O型"), S("AB型")});
    put("血型", edBRXX00);
    edBRMZ00 = cardList(box, "edBRMZ00", NationNames());
    put("民    族", edBRMZ00);
    edBRHYZK = cardList(box, "edBRHYZK", {QString(), S("已婚"), S("未婚")});
    put("婚姻状况", edBRHYZK);
    // Built empty on purpose: the work states come from a table and are added by loadBody.
    edBRZTQK = cardList(box, "edBRZTQK", {});
    put("职退情况", edBRZTQK);
    edBRJKQK = cardLine(box, "edBRJKQK");
    put("健康状况", edBRJKQK);
    edBRGJ00 = cardLine(box, "edBRGJ00");
    edBRGJ00->setText(S("中国"));
    put("国    籍", edBRGJ00);
    edBRDH00 = cardLine(box, "edBRDH00");
    put("家庭电话", edBRDH00);
    edBRYB00 = cardLine(box, "edBRYB00");
    put(policy.postcodeCaption, edBRYB00);
    edBRDZSF = cardLine(box, "edBRDZSF");
    put("地址(省)", edBRDZSF);
    edBRDZS0 = cardLine(box, "edBRDZS0");
    put("市(县区)", edBRDZS0);
    edBRDZZ0 = cardLine(box, "edBRDZZ0");
    put("镇(乡、办事处)", edBRDZZ0);
    edBRJTDZ = cardLine(box, "edBRJTDZ");
    put("村(居委会)", edBRJTDZ);
    edBRLX00 = cardList(box, "edBRLX00", {S("初诊"), S("复诊")});
    put("病人类型", edBRLX00);
    edBRLXXM = cardLine(box, "edBRLXXM");
    put("联 系 人", edBRLXXM);
    edBRLXGX = cardLine(box, "edBRLXGX");
    if (policy.relationHint) {
        edBRLXGX->setPlaceholderText(S("与联系人关系"));
        edBRLXGX->setToolTip(S("与联系人关系"));
    }
    put(policy.relationCaption, edBRLXGX);
    edBRLXDH = cardLine(box, "edBRLXDH");
    put("联系电话", edBRLXDH);
    edBRLXDZ = cardLine(box, "edBRLXDZ");
    put("联系地址", edBRLXDZ);
    edTYDWMC = cardLine(box, "edTYDWMC");
    put("单位名称", edTYDWMC);
    edMRN000 = cardLine(box, "edMRN000");
    edMRN000->setReadOnly(true);
    if (policy.caseNoTakesNoFocus)
        edMRN000->setFocusPolicy(Qt::NoFocus);
    put("病 案 号", edMRN000);
    edJKKH00 = cardLine(box, "edJKKH00");
    edJKKH00->setReadOnly(policy.cardNoReadOnly);
    put("卡    号", edJKKH00);
    ChkboxYD = new QCheckBox(S("优待"), box);
    ChkboxYD->setObjectName(S("ChkboxYD"));
    put("", ChkboxYD);
    edTYDWID = cardLine(box, "edTYDWID");
    edICKH00 = cardLine(box, "edICKH00");
    // The two hidden edits carry values the user does not type. edTYDWID takes the id that goes
    // with the unit picked by PickContractUnit, and edICKH00 the card number as read from an
    // outside card or made for a temporary one.
    edTYDWID->hide();
    edICKH00->hide();
    EditZCMC = AddressLookup(box);
    // The array order gives the address levels, from the province as the first to the village as
    // the fourth. levelOf answers 0 for a widget that is none of them, which is why eventFilter
    // can use its result as a condition.
    m_address = std::make_unique<AddressLevels>(EditZCMC, std::array<QLineEdit*, 4>{edBRDZSF, edBRDZS0, edBRDZZ0, edBRJTDZ},
                                                AddressLevels::Seed::Typed);
    deskLayout()->addWidget(box);

}

HealthCardIssueWindow::~HealthCardIssueWindow() = default;

// No setup call is taken at this level; false tells the caller that the call was not handled.
bool HealthCardIssueWindow::applySetup(const widgets::SetupCall&)
{
    return false;
}

// The box goes into the desk layout at once but gets no layout inside, so its controls have no
// place until the caller arranges them. It has to run before finishBody and loadBody, which use
// these pointers without testing them. edZPH000 and edZPYH00 are not made here and remain the
// derived window's task.
QGroupBox* HealthCardIssueWindow::addAccountBox(const char* cashCaption, const char* transferCaption)
{
    auto* account = new QGroupBox(S("病人账户信息(&G)"), this);
    edJFLBMC = cardList(account, "edJFLBMC", {});
    edBJJE00 = cardLine(account, "edBJJE00");
    edTYJE00 = cardLine(account, "edTYJE00");
    edYXQFJE = cardLine(account, "edYXQFJE");
    // The three limits are for display. loadBody replaces the first two with the hospital's
    // parameters, while edYXQFJE keeps its "0" as far as this class is concerned.
    for (QLineEdit* e : {edBJJE00, edTYJE00, edYXQFJE}) {
        e->setReadOnly(true);
        e->setText(S("0"));
    }
    edYJJE00 = cardLine(account, "edYJJE00");
    rbCash00 = new QRadioButton(S(cashCaption), account);
    rbCash00->setObjectName(S("rbCash00"));
    rbCash00->setChecked(true);
    rbYHZZ00 = new QRadioButton(S(transferCaption), account);
    rbYHZZ00->setObjectName(S("rbYHZZ00"));
    // clicked is emitted for a user's click and not for setChecked, so ticking cash above does not
    // call payKindClick while the window is still being built.
    for (QRadioButton* r : {rbCash00, rbYHZZ00})
        connect(r, &QRadioButton::clicked, this, guarded([this] { payKindClick(); }));
    deskLayout()->addWidget(account);
    return account;
}

// Call it once, as the last step of building. It connects controls from three places: the
// constructor, addAccountBox and the derived window (edZPH000, edZPYH00). Calling it twice would
// add a second bottom row and run each handler twice per change.
void HealthCardIssueWindow::finishBody()
{
    QHBoxLayout* bottom = addBottomBar();
    ckGetBLF000 = new QCheckBox(S("病历本费(&S)"), this);
    ckGetBLF000->setObjectName(S("ckGetBLF000"));
    ckGetBLF000->setChecked(true);
    makeConfirmButtons();
    for (QWidget* w : std::initializer_list<QWidget*>{ckGetBLF000, BtnConfirm, BtnCancel})
        bottom->addWidget(w);

    for (QRadioButton* kind : m_kinds)
        connect(kind, &QRadioButton::clicked, this, [this, kind] { ui::guard(this, [&] { kindClick(kind); }); });
    connect(m_birth, &QDateEdit::dateChanged, this, guarded([this] { birthDateChanged(); }));
    // textEdited reports typing and not setText, so the ages that showBirthDate may write back do
    // not start this handler again. An age that gives no valid date leaves the shown birth date as
    // it was, but fieldChanged still runs, so whatever depends on the fields is kept up to date.
    for (QLineEdit* e : {edBRLL00_2, edBRYY00_2})
        connect(e, &QLineEdit::textEdited, this, guarded([this] {
                    const QDate birth = BirthDateOfAge(m_birth->date(), edBRLL00_2->text(), edBRYY00_2->text(), serverToday());
                    if (birth.isValid())
                        showBirthDate(birth);
                    fieldChanged();
                }));
    // Unlike the age edits these use textChanged, which also fires for setText. A card read that
    // fills ten fields therefore calls fieldChanged again and again, and m_filling is the mark by
    // which a derived window can tell such a fill from typing.
    for (QLineEdit* e : {edBRXM00, edBRZJBH, edBRBLH0, edBRGJ00, edBRJKQK, edBRLXDH, edBRDH00, edBRJTDZ, edBRLXXM, edBRLXGX, edBRLXDZ,
                         edBRYB00, edICKH00, edJKKH00, edYJJE00, edZPH000, edZPYH00, edYJJPJH, edMRN000})
        connect(e, &QLineEdit::textChanged, this, guarded([this] { fieldChanged(); }));
    for (QComboBox* c : {edBRXB00, edBRZJLX, edBRHYZK, edBRZTQK, edBRMZ00, edBRZY00, edBRDYFW, edJFLBMC})
        connect(c, &QComboBox::currentTextChanged, this, guarded([this] { fieldChanged(); }));
    watchFields();
}

QString HealthCardIssueWindow::feeClassText() const
{
    return edBRFBMC->text();
}

// Needs the controls of addAccountBox. The two lists are cleared before they are filled, so a
// repeated load does not double their entries.
void HealthCardIssueWindow::loadBody(db::Connection& db)
{
    if (session::chargeParameters.numberBooks.autoReceiptNo.trimmed() == u"1") {
        edYJJPJH->setReadOnly(true);
        // With automatic numbering the serial is read-only and comes from the operator's current
        // receipt. When there is none, blankReceiptIsZero decides between "0" and an empty field;
        // without automatic numbering the field starts at "0" and its read-only state is not
        // touched.
        const QString current = cards::CurrentDepositReceiptNo(db, session::gOperatorId);
        edYJJPJH->setText(current.isEmpty() && m_policy.blankReceiptIsZero ? S("0") : current);
    } else {
        edYJJPJH->setText(S("0"));
    }
    edBJJE00->setText(session::parameterValue(S("SF_ZHBJJE"), S("0")).trimmed());
    edTYJE00->setText(session::parameterValue(S("SF_ZHTYJE"), S("0")).trimmed());
    edBRLL00_2->clear();
    edJFLBMC->clear();
    edBRZTQK->clear();
    // Unless the parameter says Y the age is given in years alone. Hiding the months edit also
    // changes the way of the Enter key: eventFilter asks whether it is visible and otherwise goes
    // from the years straight to the record number.
    if (session::parameterValue(S("SF_BRNLSFXSDY"), S("N")).trimmed() != u"Y") {
        edBRLL00_2->setFixedWidth(m_policy.ageOnlyWidth);
        for (QWidget* w : std::initializer_list<QWidget*>{lbSui, lbYue, edBRYY00_2})
            w->hide();
    }
    m_address->loadDefaults(db, S("芸台省"), true);
    edJFLBMC->addItems(textsOf(db.query(S(" select *   from   VW_SF_BRJFLB  where  JFLBID <> 0  ")), u"JFLBMC"));
    // The outpatient deposit is the default account class. If the view does not offer it, the name
    // is written into the edit line instead, so the box does not silently stay on whichever class
    // happens to come first.
    const int deposit = edJFLBMC->findText(S("门诊预交金"));
    if (deposit >= 0)
        edJFLBMC->setCurrentIndex(deposit);
    else
        edJFLBMC->setEditText(S("门诊预交金"));
    edBRZTQK->addItems(textsOf(db.query(S(" select * from   BM_BRZTB0  ")), u"ZTMC00"));
}

void HealthCardIssueWindow::kindClick(QRadioButton* kind)
{
    HealthCardKind chosen = HealthCardKind::Formal;
    if (kind == m_kinds[1])
        chosen = HealthCardKind::Temporary;
    if (kind == m_kinds[2]) {
        ui::DialogAsk ask(this);
        if (!ask.yes(S("提示"), S("确定要进行外院卡建卡登记吗？")))
            return;
        chosen = HealthCardKind::Outside;
    }
    // The order matters. m_kind is set first because ClearPatientFields ends in fieldChanged,
    // whose derived handler may already ask for the new kind. PrepareCardMode comes last, as the
    // clearing would otherwise wipe out a card number it puts into edICKH00 or edJKKH00.
    m_kind = chosen;
    ClearPatientFields();
    PrepareCardMode(chosen);
}

void HealthCardIssueWindow::ClearPatientFields()
{
    // m_filling stays up while some twenty fields change and clearOwnFields does its part; it is
    // lowered before the single fieldChanged at the end, so that one call sees the finished state
    // instead of a half-cleared one.
    m_filling = true;
    for (QLineEdit* e : {edBRXM00, edBRBLH0, edBRZJBH, edBRJKQK, edBRJTDZ, edBRDH00, edBRYB00, edBRLXXM, edBRLXDH, edBRLXGX, edBRLXDZ,
                         edTYDWMC, edICKH00, edJKKH00})
        e->clear();
    for (QComboBox* c : {edBRHYZK, edBRZY00, edBRXX00})
        c->setCurrentIndex(0);
    // The work states come from a table with no promised blank entry, so the text is emptied
    // directly instead of choosing index 0 as for the lists above.
    edBRZTQK->setEditText(QString());
    edBRXB00->setCurrentText(S("男"));
    // The nation list's own entry for "汉".
    edBRMZ00->setCurrentIndex(edBRMZ00->findText(S("汉族")));
    edBRZJLX->setCurrentText(S("身份证"));
    edBRGJ00->setText(S("中国"));
    edBRFBMC->setText(S("自费"));
    edBRDYFW->setCurrentText(S("本市"));
    edBRLX00->setCurrentText(S("初诊"));
    clearOwnFields();
    m_filling = false;
    fieldChanged();
}

// Works in stages, and each can end the reading: the card reader, the check of the card number
// against the database, and the citizen service, whose answer fills the form. A reader failure or
// a service that was not called ends it without a message from here; a warning or a refusal is
// shown, and an exception lands in the handler at the end.
void HealthCardIssueWindow::readOutsideCard()
{
    try {
        QString type = session::loginIni.insuranceClient.cardType;
        if (!interfaces::ReadIcCard(S("2"), type))
            return;
        edICKH00->setText(interfaces::gCardNo.trimmed());
        const OutsideCardCheck check = CheckOutsideCard(hisDb(), cardSettings(), interfaces::gCardNo);
        if (!check.warning.isEmpty()) {
            ui::message(this, session::appTitle(), check.warning, ui::Icon::Warning);
            return;
        }
        QStringList out;
        const interfaces::CitizenAnswer answer = interfaces::CallSmkPWebGetFullBrxx(check.citizenNo, out);
        if (!answer.called)
            return;
        if (answer.refused()) {
            ui::message(this, session::appTitle(), answer.text, ui::Icon::Warning);
            return;
        }
        // Values are taken by their position in the answer; value() gives an empty string for a
        // position that is absent, so a short answer leaves fields blank instead of failing.
        // Positions 2 and 5 are not used.
        m_filling = true;
        edBRXM00->setText(out.value(0));
        edBRXB00->setCurrentText(out.value(1));
        const QString birth = out.value(3);
        // The date is cut out by position, so the separators may be any character: "1985-03-07"
        // gives "1985", "03" and "07", hence 19850307. An empty or unreadable date shows the
        // server's today instead.
        const QDate date = QDate::fromString(birth.left(4) + birth.mid(5, 2) + birth.mid(8, 2), S("yyyyMMdd"));
        showBirthDate(birth.isEmpty() || !date.isValid() ? serverToday() : date);
        edBRMZ00->setCurrentText(out.value(4));
        edBRZJBH->setText(out.value(6));
        edBRGJ00->setText(out.value(7));
        edBRLXDZ->setText(out.value(8));
        edBRYB00->setText(out.value(9));
        edBRDH00->setText(out.value(10));
        edBRZY00->setCurrentText(out.value(11));
        // The health card field gets the citizen number, with the configured prefix in front when
        // the policy asks for it, while edICKH00 keeps the number read from the card itself. The
        // two fields can therefore differ for an outside card.
        edJKKH00->setText((m_policy.prefixOutsideCardNo ? cardSettings().healthCardPrefix : QString()) + check.citizenNo);
        m_filling = false;
        // Called with m_filling already lowered, so handlers started from here treat the form as
        // settled.
        outsideCardFilled();
    } catch (const std::exception& e) {
        // The exception may come from the middle of the fill. Without this line m_filling would
        // stay raised, and a derived handler that holds back on it would ignore later typing.
        m_filling = false;
        ui::ShowMessageForm(S("错误"), S("提取市民信息有误！"), QString::fromUtf8(e.what()));
    }
}

void HealthCardIssueWindow::MakeTemporaryCard()
{
    ui::DialogAsk ask(this);
    // The prefix cards:: is needed: inside the class the plain name finds this member function,
    // which hides the free function. A message means no card was made; an empty number without a
    // message ends the step quietly.
    const TemporaryCard card = cards::MakeTemporaryCard(hisDb(), ask, cardSettings());
    if (!card.message.isEmpty()) {
        ui::message(this, session::appTitle(), card.message, ui::Icon::Information);
        return;
    }
    if (card.cardNo.isEmpty())
        return;
    // Its stock row is written by the save that gives it out.
    edICKH00->setText(card.cardNo);
    edJKKH00->setText(card.cardNo);
}

// Looks the number up when the field is left and brings the focus back if another patient has it.
// A blank number is skipped unless the policy asks for the look-up even then.
void HealthCardIssueWindow::recordNoExit()
{
    const QString record = edBRBLH0->text().trimmed();
    if (record.isEmpty() && !m_policy.checkBlankRecordNo)
        return;
    if (RecordNoTaken(hisDb(), record)) {
        ui::message(this, S("提示"), S("病人病历号已经存在,请重新输入!"), ui::Icon::Information);
        edBRBLH0->setFocus();
    }
}

// The default covers years and months; a window with further number fields can override it, and
// eventFilter then holds their keys to digits too.
bool HealthCardIssueWindow::digitsOnly(QObject* watched) const
{
    return watched == edBRLL00_2 || watched == edBRYY00_2;
}

// Returning true swallows the event, false lets Qt handle it. Focus losses are therefore passed on
// after the window's own work, while keys that were refused or already acted upon end here.
bool HealthCardIssueWindow::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* w = FieldOf(watched);
    if (event->type() == QEvent::FocusOut) {
        // The look-up also loses the focus when its own result list opens. The address is taken
        // over only if that list is not showing; otherwise the choice would be closed before the
        // user has made it.
        if (watched == EditZCMC && (!EditZCMC->popup() || !EditZCMC->popup()->isVisible()))
            ui::guard(this, [&] {
                if (const int level = m_address->choose())
                    addressChosen(level);
            });
        else if (watched == edBRBLH0)
            ui::guard(this, [&] { recordNoExit(); });
        else if (ownFocusOut(watched))
            ;
        else if (watched == edYJJE00 && edYJJE00->text().trimmed().isEmpty())
            edYJJE00->setText(S("0"));
        else
            speakOnFocus(watched, event->type());
        return false;
    }
    speakOnFocus(watched, event->type());
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QString typed = key->text();
    if (watched == edBRXM00 && (typed == u"[" || typed == u"]"))
        return true;
    // Keys without text, such as the arrows, are let through, as are Enter and Backspace; other
    // keys must produce a digit.
    if (digitsOnly(watched) && !typed.isEmpty() && !enter && !typed.at(0).isDigit() && key->key() != Qt::Key_Backspace)
        return true;
    // The sex is chosen from the list and not typed, so a key that produces text is swallowed
    // here, the space included.
    if (watched == edBRXB00 && !enter && !typed.isEmpty())
        return true;
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
        if (const int level = m_address->levelOf(watched)) {
            ui::guard(this, [&] { m_address->pick(level); });
            return true;
        }
        if (watched == edTYDWMC) {
            ui::guard(this, [&] { PickContractUnit(this, edTYDWID, edTYDWMC); });
            return true;
        }
    }
    // Enter inside the address look-up belongs to the look-up, which uses it on its own; only the
    // other watched fields are moved on by this window.
    if (!enter || !w || watched == EditZCMC)
        return false;
    ui::guard(this, [&] {
        // A number is drawn before the focus moves on: with the sequence at 1234 the field becomes
        // "*1234", and the same key press then goes on to enterPressed. The returns below leave
        // just the lambda, so the key still counts as handled.
        if (watched == edBRBLH0 && WantsNewRecordNo(edBRBLH0->text(), cardSettings().autoRecordNo))
            edBRBLH0->setText(u'*' + QString::number(hisDb().nextValue(S("SQ_BM_BRXXB0_BRBLH0"))));
        if (watched == edBRLL00_2)
            return (edBRYY00_2->isVisible() ? static_cast<QWidget*>(edBRYY00_2) : edBRBLH0)->setFocus();
        if (watched == edBRYY00_2)
            return edBRBLH0->setFocus();
        if (watched == edYJJE00) {
            if (BtnConfirm->isEnabled())
                BtnConfirm->setFocus();
            return;
        }
        enterPressed(w);
    });
    return true;
}

void HealthCardIssueWindow::fillForm(HealthCardForm& r) const
{
    CardIssueForm& f = r.base;
    r.kind = m_kind;
    r.healthCardNo = edJKKH00->text();
    r.age = edBRLL00_2->text();
    // All listed classes go along with the chosen one, because loadBody may have left a text in
    // the box that is not among them.
    for (int i = 0; i < edJFLBMC->count(); ++i)
        r.accountClasses << edJFLBMC->itemText(i);
    f.name = edBRXM00->text();
    f.sex = edBRXB00->currentText();
    f.recordNo = edBRBLH0->text();
    f.caseRecordNo = edMRN000->text();
    f.feeClass = S("自费");
    f.bloodType = edBRXX00->currentText();
    f.marital = edBRHYZK->currentText();
    f.occupation = edBRZY00->currentText();
    f.nation = edBRMZ00->currentText();
    f.nationality = edBRGJ00->text();
    f.certKind = edBRZJLX->currentText();
    f.certNo = edBRZJBH->text();
    f.area = edBRDYFW->currentText();
    f.homePhone = edBRDH00->text();
    f.province = edBRDZSF->text();
    f.city = edBRDZS0->text();
    f.town = edBRDZZ0->text();
    f.detail = edBRJTDZ->text();
    f.postcode = edBRYB00->text();
    f.unitId = edTYDWID->text();
    f.unitName = edTYDWMC->text();
    f.contactRelation = edBRLXGX->text();
    f.contactName = edBRLXXM->text();
    f.contactAddress = edBRLXDZ->text();
    f.contactPhone = edBRLXDH->text();
    f.workState = edBRZTQK->currentText();
    f.health = edBRJKQK->text();
    f.patientType = edBRLX00->currentText();
    f.accountClass = edJFLBMC->currentText();
    f.deposit = edYJJE00->text();
    f.accountNo = edZPH000->text();
    f.bank = edZPYH00->text();
    f.warningLimit = edBJJE00->text();
    f.stopLimit = edTYJE00->text();
    f.arrears = edYXQFJE->text();
    f.receiptSerial = edYJJPJH->text();
    f.recordBookFee = ckGetBLF000->isChecked();
    f.preferential = ChkboxYD->isChecked();
}

// True means that the caller has to stop. check.shown marks a message the user has already seen,
// so it is not repeated, yet the focus still moves. The field is found by its object name; a name
// that matches no widget leaves the focus where it is.
bool HealthCardIssueWindow::showFailedCheck(const CheckOutcome& check)
{
    if (check.passed)
        return false;
    if (!check.shown)
        ui::message(this, check.caption, check.text, check.icon);
    if (QWidget* w = check.focus.isEmpty() ? nullptr : findChild<QWidget*>(check.focus))
        w->setFocus();
    return true;
}

void HealthCardIssueWindow::printDepositSlip(const CardIssueForm& form, const CardIssueOutcome& save, const QString& cardNo)
{
    // The receipt is printed for a save that has already been made, so a failure is logged and
    // told but not passed on to the caller. The pay kind is changed in a copy, which leaves the
    // form itself with its real kind.
    try {
        // The receipt names a bank card deposit a transfer.
        CardIssueForm receipt = form;
        if (receipt.payKind == PayKind::BankCard)
            receipt.payKind = PayKind::Transfer;
        slips::PrintDepositReceipt(CardIssueReceiptTexts(hisDb(), receipt, save, cardNo));
    } catch (const std::exception& e) {
        qCWarning(lcHealthCardWindow) << "deposit receipt not printed:" << e.what();
        ui::message(this, S("系统提示"), S("打印病人预交金操作失败,请稍侯再试!"), ui::Icon::Critical);
    }
}

void HealthCardIssueWindow::printRecordBook(const CardIssueForm& b)
{
    // Works from the form handed in, apart from the fee box and the age, which are read from the
    // window, so it must run before the fields are cleared. The cover needs b.birthDate, which
    // fillForm does not set: the derived window has to have filled it.
    switch (ChooseRecordBookPrint(ckGetBLF000->isChecked(), m_policy.recordBooks)) {
    case RecordBookPrint::None:
        break;
    case RecordBookPrint::Template:
        templates::PrintMedicalRecordFirstPageTemplate(b.recordNo.trimmed(), this);
        break;
    case RecordBookPrint::Overprint:
        slips::PrintFirstPageOverprint({b.recordNo.trimmed(), b.name.trimmed(), b.sex, edBRLL00_2->text(), b.marital, b.occupation, b.unitName});
        break;
    case RecordBookPrint::Cover:
        slips::PrintMedicalRecordCover(b.name.trimmed(), b.sex, common::YmdToChineseDate(b.birthDate.toString(S("yyyyMMdd"))),
                                       b.recordNo.trimmed(), b.marital, b.contactPhone, this);
        break;
    case RecordBookPrint::FirstPageFile:
        slips::PrintMedicalRecordFirstPageFr3(b.recordNo.trimmed(), this);
        break;
    }
}

} // namespace his::cards
