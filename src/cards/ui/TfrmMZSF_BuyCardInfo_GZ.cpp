/*
 * Runs the window that registers a new patient together with his card, fee class and opening
 * deposit. Choosing a patient kind or a setup call leads to SetMode, which refills the lists and,
 * for an insured patient, copies the insurance reply, so that reply must be in m_insReply
 * beforehand. After that, edits pass through fieldChanged, which searches for similar patients and
 * decides whether confirming is possible. Confirming gathers form(), has it checked, writes the
 * corrected values back, saves, and then prints and either clears the window or hands the card to
 * registration. The flag m_filling is shared by the methods that write many fields at once and
 * keeps fieldChanged quiet until they finish.
 */
#include "TfrmMZSF_BuyCardInfo_GZ.h"

#include "cards/engine/CardIssueEntries.h"
#include "cards/ui/CardIssueParts.h"

#include "TfrmMZSF_DZZDB0.h"
#include "common/engine/DateConversions.h"
#include "common/ui/DbErrorDisplay.h"
#include "common/ui/Session.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/IdCardSdt.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "interfaces/engine/VoiceShow.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "invoice/engine/InvoiceValues.h"
#include "platform/registry/Registry.h"
#include "cards/engine/CardIssue.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/engine/CommandWindow.h"
#include "widgets/ui/Messages.h"
#include "slips/ui/DepositSlipPrinting.h"
#include "slips/ui/FirstPagePrinting.h"
#include "slips/ui/PatientSlipPrinting.h"

#include <QCheckBox>
#include <QDialog>
#include <memory>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcRegionalCardWindow, "his.cards.regionalwindow")

namespace his::cards {

namespace {

// Selects by exact text after trimming. A text that is not in the list is shown as typed text in
// an editable box. In a fixed list it leaves the present selection alone, unless the text is
// blank, which clears it.
void gzSelect(QComboBox* c, const QString& text)
{
    const int i = c->findText(text.trimmed());
    if (i >= 0)
        c->setCurrentIndex(i);
    else if (c->isEditable())
        c->setEditText(text.trimmed());
    else if (text.trimmed().isEmpty())
        c->setCurrentIndex(-1);
}

} // namespace

// Builds the fields first and connects the signals last, so the starting texts set here do not run
// the handlers. Object names matter as much as the members: BtnConfirmClick finds the field to
// focus by the name that the check returns.
TfrmMZSF_BuyCardInfo_GZ::TfrmMZSF_BuyCardInfo_GZ(QWidget* parent)
    : CardIssueBody({"frmMZSF_BuyCardInfo_GZ", "edICKH00", false, "注: * 项是必须输入项目", false, "_GZ"}, parent)
{
    // The buttons come back in the order of the captions, so the indexes 0, 1 and 2 below have to
    // change along with that list.
    std::vector<QRadioButton*> kinds;
    QHBoxLayout* top = addKindRow({{"新病人建卡(&C)", "ckFYBCZ"}, {"特殊病人建卡(&G)", "ckYBCZBR"}, {"员工", "ckFZBR"}}, kinds);
    ckFYBCZ = kinds[0];
    ckYBCZBR = kinds[1];
    ckFZBR = kinds[2];
    // The staff kind is created but disabled and hidden; kindClick ignores it, and the pointer
    // stays valid for the connection loop.
    ckFZBR->setEnabled(false);
    ckFZBR->hide();
    ckBuyCard = new QCheckBox(S("分配新卡(&B)"), this);
    ckBuyCard->setObjectName(S("ckBuyCard"));
    ckBuyCard->setEnabled(false);
    ckGetBLF000 = new QCheckBox(S("病历本费(&S)"), this);
    ckGetBLF000->setObjectName(S("ckGetBLF000"));
    for (QWidget* w : std::initializer_list<QWidget*>{ckBuyCard, ckGetBLF000})
        top->addWidget(w);

    auto* box = new QGroupBox(S("病人基本信息"), this);
    FieldGrid grid(box, 3);
    const auto put = [&grid](const char* caption, QWidget* w) { grid.put(caption, w); };
    auto* cardRow = new QWidget(box);
    auto* cr = new QHBoxLayout(cardRow);
    cr->setContentsMargins(0, 0, 0, 0);
    edICKH00 = cardLine(cardRow, "edICKH00");
    btnReadCard = new QPushButton(S("读卡(&R)"), cardRow);
    btnReadCard->setObjectName(S("btnReadCard"));
    cr->addWidget(edICKH00);
    cr->addWidget(btnReadCard);
    put("就诊卡*", cardRow);
    edBRXM00 = cardLine(box, "edBRXM00");
    put("姓名*", edBRXM00);
    edBRXB00 = cardList(box, "edBRXB00", {S("男"), S("女")}, false);
    put("性别*", edBRXB00);
    edBRLL00_2 = cardLine(box, "edBRLL00_2");
    // Two characters limit a typed age to 99; an older patient is entered through the birth date.
    edBRLL00_2->setMaxLength(2);
    put("年龄*", edBRLL00_2);
    edBRCSRQ = new QDateEdit(box);
    edBRCSRQ->setObjectName(S("edBRCSRQ"));
    edBRCSRQ->setDisplayFormat(S("yyyy-MM-dd"));
    put("出生日期", edBRCSRQ);
    edBRBLH0 = cardLine(box, "edBRBLH0");
    put("病历号*", edBRBLH0);
    edBRFBMC = cardList(box, "edBRFBMC", {}, false);
    put("费别*", edBRFBMC);
    edYBZXMC = cardList(box, "edYBZXMC", {}, false);
    put("类别*", edYBZXMC);
    edGFZH00 = cardLine(box, "edGFZH00");
    put("证号", edGFZH00);
    edBRJTDZ = cardLine(box, "edBRJTDZ");
    edBRJTDZ->setToolTip(S("按下空格键，显示辅组输入界面"));
    put("家庭地址", edBRJTDZ);
    edBRDH00 = cardLine(box, "edBRDH00");
    put("家庭电话", edBRDH00);
    edBRMZ00 = cardList(box, "edBRMZ00", NationNames(), false);
    put("民族", edBRMZ00);
    edBRGJ00 = cardLine(box, "edBRGJ00");
    edBRGJ00->setText(S("中国"));
    put("国籍", edBRGJ00);
    // Editable, so that gzSelect can show an area name from the insurance reply even when the list
    // does not hold it.
    edBRDYFW = cardList(box, "edBRDYFW", {S("本市"), S("外地")}, true);
    put("地域", edBRDYFW);
    edBRZJBH = cardLine(box, "edBRZJBH");
    put("证件号", edBRZJBH);
    edBRZJLX = cardList(box, "edBRZJLX", {S("身份证"), S("军官证"), S("学生证")}, true);
    put("类别", edBRZJLX);
    edBRHYZK = cardList(box, "edBRHYZK", {QString(), S("已婚"), S("未婚")}, false);
    put("婚姻", edBRHYZK);
    edBRXX00 = cardList(box, "edBRXX00", {QString(), S("A型"), S("B型"), S("O型"), S("AB型")}, false);
    put("血型", edBRXX00);
    edBRLXXM = cardLine(box, "edBRLXXM");
    put("联系人", edBRLXXM);
    edTYDWMC = cardLine(box, "edTYDWMC");
    edTYDWMC->setMaxLength(100);
    put("工作单位", edTYDWMC);
    edBRLXDH = cardLine(box, "edBRLXDH");
    put("联系电话", edBRLXDH);
    CheckBox_YD = new QCheckBox(S("优待"), box);
    CheckBox_YD->setObjectName(S("CheckBox_YD"));
    CheckBox_YX = new QCheckBox(S("优先"), box);
    CheckBox_YX->setObjectName(S("CheckBox_YX"));
    rbSYYBK = new QCheckBox(S("使用院外卡(&Y)"), box);
    rbSYYBK->setObjectName(S("rbSYYBK"));
    grid.newRow();
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox_YD, CheckBox_YX, rbSYYBK})
        grid.putBare(w);
    // Hidden fields the save passes all the same.
    edBRZY00 = cardList(box, "edBRZY00", {}, true);
    edBRZTQK = cardList(box, "edBRZTQK", {}, true);
    edBRLX00 = cardList(box, "edBRLX00", {S("初诊"), S("复诊")}, false);
    // A hidden copy of the fee class list. SetMode fills it with the same names as edBRFBMC, and
    // form() reads the full list of classes from here.
    edBRFBMC1 = cardList(box, "edBRFBMC1", {}, false);
    edBRLXDZ = cardList(box, "edBRLXDZ", {}, true);
    edBRJKQK = cardLine(box, "edBRJKQK");
    edBRYB00 = cardLine(box, "edBRYB00");
    edBRLXGX = cardLine(box, "edBRLXGX");
    edTYDWID = cardLine(box, "edTYDWID");
    edMRN000 = cardLine(box, "edMRN000");
    edYBICKH = cardLine(box, "edYBICKH");
    edYBH000 = cardLine(box, "edYBH000");
    edYBZHYE = cardLine(box, "edYBZHYE");
    edKL0000 = cardLine(box, "edKL0000");
    edKL0000->setEchoMode(QLineEdit::Password);
    for (QWidget* w : std::initializer_list<QWidget*>{edBRZY00, edBRZTQK, edBRLX00, edBRFBMC1, edBRLXDZ, edBRJKQK, edBRYB00, edBRLXGX,
                                                     edTYDWID, edMRN000, edYBICKH, edYBH000, edYBZHYE, edKL0000})
        w->hide();
    deskLayout()->addWidget(box);

    gbAccount = new QGroupBox(S("病人账户信息(&G)"), this);
    FieldGrid accountGrid(gbAccount, 4);
    edJFLBMC = cardList(gbAccount, "edJFLBMC", {}, true);
    edBJJE00 = cardLine(gbAccount, "edBJJE00");
    edTYJE00 = cardLine(gbAccount, "edTYJE00");
    edYXQFJE = cardLine(gbAccount, "edYXQFJE");
    edYJJE00 = cardLine(gbAccount, "edYJJE00");
    edZPH000 = cardLine(gbAccount, "edZPH000");
    edZPYH00 = cardLine(gbAccount, "edZPYH00");
    edZZDW00 = cardLine(gbAccount, "edZZDW00");
    edYJJPJH = cardLine(gbAccount, "edYJJPJH");
    edYJJPJH->setToolTip(S("预交金票据的号码"));
    rbCash00 = new QRadioButton(S("现金(&X)"), gbAccount);
    rbCash00->setObjectName(S("rbCash00"));
    rbCash00->setChecked(true);
    rbYHZZ00 = new QRadioButton(S("转账(&Y)"), gbAccount);
    rbYHZZ00->setObjectName(S("rbYHZZ00"));
    for (QLineEdit* e : {edBJJE00, edTYJE00, edYXQFJE, edYJJE00, edYJJPJH})
        e->setText(S("0"));
    // Both limits come from parameters in FormShow and are shown for information, so the operator
    // cannot type over them.
    for (QLineEdit* e : {edBJJE00, edTYJE00})
        e->setReadOnly(true);
    edYXQFJE->hide();
    accountGrid.put({
             {"账户类别", edJFLBMC}, {"报警金额", edBJJE00}, {"停用金额", edTYJE00}, {"预交金额", edYJJE00}, {"", rbCash00},
             {"", rbYHZZ00}, {"支票号", edZPH000}, {"开户银行", edZPYH00}, {"转账单位", edZZDW00}, {"票据序号", edYJJPJH}});
    // The account box starts hidden, yet form() still takes the account class and the pay kind
    // from it, so its lists and defaults have to be kept up as if it were visible.
    gbAccount->hide();
    deskLayout()->addWidget(gbAccount);

    DBGrid1 = new QTableWidget(0, 9, this);
    DBGrid1->setObjectName(S("DBGrid1"));
    // The nine headings stand in the same order as the column names in FindSimilarPatients; a
    // change to one needs the same change to the other.
    DBGrid1->setHorizontalHeaderLabels({S("卡  号"), S("病人姓名"), S("性 别"), S("出生日期"), S("家庭电话"), S("联系电话"), S("费别"),
                                        S("证件号码"), S("地    址")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without a focus policy the list is left out of the tab chain, so moving through the fields
    // never stops in it.
    DBGrid1->setFocusPolicy(Qt::NoFocus);
    deskLayout()->addWidget(DBGrid1);

    auto* bottom = new QHBoxLayout;
    makeConfirmButtons();
    btnReadIdCard = new QPushButton(S("读身份证(&S)"), this);
    btnReadIdCard->setObjectName(S("btnReadIdCard"));
    bottom->addStretch();
    for (QPushButton* b : {btnReadIdCard, BtnConfirm, BtnCancel})
        bottom->addWidget(b);
    deskLayout()->addLayout(bottom);

    // The clicked signal comes from the user alone. Code that calls setChecked on these buttons
    // therefore does not start kindClick and has to call it itself where the mode should change.
    for (QRadioButton* kind : {ckFYBCZ, ckYBCZBR, ckFZBR})
        connect(kind, &QRadioButton::clicked, this, [this, kind] { ui::guard(this, [&] { kindClick(kind); }); });
    connect(btnReadIdCard, &QPushButton::clicked, this, guarded([this] { readIdCardClick(); }));
    connect(btnReadCard, &QPushButton::clicked, this, guarded([this] { readCardClick(); }));
    // A card number and a password can be entered only while a new card is being given out. The
    // signal comes on a change of state, so checking a box that is already checked does nothing
    // here.
    connect(ckBuyCard, &QCheckBox::toggled, this, [this](bool on) {
        edICKH00->setEnabled(on);
        edKL0000->setEnabled(on);
    });
    for (QRadioButton* r : {rbCash00, rbYHZZ00})
        connect(r, &QRadioButton::clicked, this, guarded([this] { payKindClick(); }));
    // This connection is made before the one to fieldChanged further down. Qt calls slots in the
    // order of connection, so the categories are reloaded before the confirm button is judged.
    connect(edBRFBMC, &QComboBox::currentTextChanged, this, guarded([this] { feeClassChanged(); }));
    // textEdited is used because fieldChanged writes a computed age into this box; with
    // textChanged a program-set age would be turned back into a birth date.
    connect(edBRLL00_2, &QLineEdit::textEdited, this, guarded([this] { ageTyped(); }));
    // Stamps the time of the first typed character. cardNoEnter measures from here to the Enter
    // key to tell a card swipe from typing. Text set by code gives no textEdited and so leaves the
    // stamp alone.
    connect(edICKH00, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.size() <= 1)
            m_firstKeyMs = QDateTime::currentMSecsSinceEpoch();
    });
    // The age and the card number are left out on purpose of this list: each has its own
    // textEdited handler above, and the age reaches fieldChanged through the birth date it sets.
    for (QLineEdit* e : {edBRXM00, edBRBLH0, edBRZJBH, edGFZH00, edBRJTDZ, edBRDH00, edBRGJ00, edBRLXXM, edTYDWMC, edBRLXDH, edBRJKQK,
                         edBRYB00, edBRLXGX, edMRN000, edKL0000, edBJJE00, edTYJE00, edYXQFJE, edZPH000, edZPYH00, edZZDW00, edYJJPJH,
                         edYJJE00})
        connect(e, &QLineEdit::textChanged, this, guarded([this] { fieldChanged(); }));
    for (QComboBox* c : {edBRXB00, edBRZJLX, edBRHYZK, edBRMZ00, edBRZY00, edBRDYFW, edBRZTQK, edBRLXDZ, edJFLBMC, edBRFBMC})
        connect(c, &QComboBox::currentTextChanged, this, guarded([this] { fieldChanged(); }));
    connect(edBRCSRQ, &QDateEdit::dateChanged, this, guarded([this] { fieldChanged(); }));
    watchFields();
}

TfrmMZSF_BuyCardInfo_GZ::~TfrmMZSF_BuyCardInfo_GZ() = default;

// Takes the setup calls of the window that opens this one and returns false for names it does not
// know. The opener's argument is kept as a number: "1" makes afterSave pass the card on to
// registration, while a text that is not a number becomes 0 and keeps this window open.
bool TfrmMZSF_BuyCardInfo_GZ::applySetup(const widgets::SetupCall& call)
{
    if (call.name == QLatin1String("SetOpener")) {
        ReturnToRegistration = call.argument.toDouble();
        return true;
    }
    if (call.name == QLatin1String("SetMode")) {
        loadOnce();
        SetMode(call.argument);
        return true;
    }
    return false;
}

QString TfrmMZSF_BuyCardInfo_GZ::feeClassText() const
{
    return edBRFBMC->currentText();
}

// Loads the settings and fills what does not depend on the patient kind. m_settings is read by
// feeClassExit, by the record number step and by the check on confirming, so it has to be loaded
// before any of these run.
void TfrmMZSF_BuyCardInfo_GZ::FormShow()
{
    db::Connection& db = hisDb();
    m_settings = RegionalCardSettings::load();
    // The insured kind can be chosen only when this parameter is "Y"; the captions change with it,
    // so the first button then means a patient without insurance.
    if (session::chargeParameters.insurance.paramXtYbfsjk.trimmed() != u"Y") {
        ckFYBCZ->setText(S("新病人建卡(&C)"));
        ckYBCZBR->setText(S("特殊病人建卡(&G)"));
        ckYBCZBR->setEnabled(false);
    } else {
        ckFYBCZ->setText(S("非医保初诊病人(&C)"));
        ckYBCZBR->setText(S("医保初诊病人(&G)"));
        ckYBCZBR->setEnabled(true);
    }
    btnReadCard->setVisible(interfaces::HasIcCardKinds());
    edBRZY00->clear();
    edBRDYFW->clear();
    edBRDYFW->addItems({S("本市"), S("外地")});
    // This setting decides more than the receipt number. With "1" the serial is fetched for the
    // operator and locked, and occupations, nations and areas are read from their tables;
    // otherwise the serial is "0" and the built-in nations and areas remain.
    if (session::chargeParameters.numberBooks.autoReceiptNo.trimmed() != u"1") {
        edYJJPJH->setText(S("0"));
    } else {
        edYJJPJH->setReadOnly(true);
        edYJJPJH->setText(cards::CurrentDepositReceiptNo(db, session::gOperatorId));
        edBRZY00->addItems(textsOf(db.query(S(" select  *  from   XT_ZY0000  ")), u"MC0000"));
        // Nations from the table are added to the built-in ones, and the search for each name
        // first keeps duplicates out.
        for (const QString& n : textsOf(db.query(S(" select  *  from   XT_MZ0000  ")), u"MC0000"))
            if (edBRMZ00->findText(n) < 0)
                edBRMZ00->addItem(n);
        // Unlike the nations, the areas are replaced as a whole, so the two built-in entries go.
        // The later gzSelect still shows its default, because this box is editable.
        edBRDYFW->clear();
        edBRDYFW->addItems(textsOf(db.query(S(" select  *  from   XT_SF0000  ")), u"MC0000"));
    }
    edBJJE00->setText(session::parameterValue(S("SF_ZHBJJE"), S("0")).trimmed());
    edTYJE00->setText(session::parameterValue(S("SF_ZHTYJE"), S("0")).trimmed());
    gzSelect(edBRDYFW, S("本市"));
    edICKH00->setFocus();
}

// Refills the lists for one mode. Only the insured mode has a branch of its own; every other mode
// text is treated as an ordinary card issue. The whole method runs under m_filling and ends with a
// single fieldChanged, so one search is made instead of one for each field.
void TfrmMZSF_BuyCardInfo_GZ::SetMode(const QString& mode)
{
    db::Connection& db = hisDb();
    Mode = mode;
    InsuredFlag = S("N");
    m_filling = true;
    if (mode != u"医保购卡") {
        edYBZXMC->setEnabled(true);
        rbSYYBK->setEnabled(false);
        rbSYYBK->setText(S("使用院外卡(&Y)"));
        if (session::parameterValue(S("SF_SFSYJZK"), S("N")).trimmed() == u"Y") {
            ckBuyCard->setChecked(true);
            ckBuyCard->show();
        }
    } else {
        // Disabling the category does more than lock it: feeClassChanged tests isEnabled, so
        // picking a fee class later does not replace the centre name put in here.
        edYBZXMC->setEnabled(false);
        edYBICKH->setText(m_insReply.cardNo.trimmed());
        edYBH000->setText(m_insReply.personId.trimmed());
        edYBZXMC->clear();
        edYBZXMC->addItem(m_insReply.centreName.trimmed());
        edBRXM00->setText(m_insReply.name.trimmed());
        edBRXM00->setReadOnly(true);
        const QString sex = m_insReply.sex.trimmed();
        // The sex code is read in two ways. When the railway exchange directory is set and is the
        // one in use, every code but "2" is male. Otherwise only the code held in the parameter is
        // male: with a parameter of "1", a reply of "1" gives male and "2" gives female.
        const bool male = !session::gRailwayInsuranceDir.trimmed().isEmpty() && session::loginIni.insuranceClient.exchangeDir == session::gRailwayInsuranceDir
                              ? sex != u"2"
                              : sex == session::chargeParameters.insurance.paramYbbrxb.trimmed();
        edBRXB00->setCurrentText(male ? S("男") : S("女"));
        edBRXB00->setEnabled(edBRXB00->currentText().isEmpty());
        bool ok = false;
        // The reply carries an age, not a birth date, so the date is worked out backwards from the
        // server's day. An age that is not a number counts as 0 years.
        const int years = m_insReply.age.trimmed().toInt(&ok);
        edBRCSRQ->setDate(BirthDateYearsBack(ok ? years : 0, serverToday()));
        edTYDWMC->setText(m_insReply.employerName.trimmed());
        edTYDWMC->setReadOnly(true);
        edBRZTQK->setEditText(m_insReply.workState.trimmed());
        edBRZTQK->setEnabled(false);
        gzSelect(edBRDYFW, m_insReply.areaName.trimmed());
        edBRDYFW->setEnabled(false);
        edYBZHYE->setText(m_insReply.accountBalance.trimmed());
        // form() passes this flag to the check and the save; it was set to "N" at the top, so
        // leaving the insured mode resets it.
        InsuredFlag = S("Y");
        // When this is ticked, BtnConfirmClick reads the insurance card once more and uses its
        // number as the patient's card.
        rbSYYBK->setChecked(session::parameterValue(S("SF_SFSYJZK"), S("N")).trimmed() == u"Y");
        rbSYYBK->setEnabled(true);
        rbSYYBK->setText(S("使用医保卡(&Y)"));
        ckBuyCard->hide();
    }
    edJFLBMC->clear();
    edBRFBMC1->clear();
    edBRZTQK->clear();
    // Blocks the signals because feeClassChanged does not test m_filling; without this, clearing
    // and refilling would query the categories for a class nobody chose.
    edBRFBMC->blockSignals(true);
    edBRFBMC->clear();
    const QStringList feeClasses = textsOf(db.query(S("  select  *   from    vw_bm_brfbb0  order by  FBBH00 ")), u"FBMC00");
    edBRFBMC->addItems(feeClasses);
    // Adding items to an empty box selects the first one, so the selection is removed and the
    // operator has to choose a fee class himself.
    edBRFBMC->setCurrentIndex(-1);
    edBRFBMC->blockSignals(false);
    edBRFBMC1->addItems(feeClasses);
    edBRZTQK->addItems(textsOf(db.query(S(" select * from   BM_BRZTB0  ")), u"ZTMC00"));
    const QStringList accounts = textsOf(db.query(S(" select *   from   VW_SF_BRJFLB  where  JFLBID <> 0  ")), u"JFLBMC");
    edJFLBMC->addItems(accounts);
    // With no account class in the table there is nothing to open an account with, so the deposit
    // fields are disabled along with the list.
    for (QWidget* w : std::initializer_list<QWidget*>{gbAccount, edJFLBMC, edYJJE00, rbCash00, rbYHZZ00, edYJJPJH})
        w->setEnabled(!accounts.isEmpty());
    const bool recordFee = RecordBookFeeTicked(session::parameterValue(S("SF_SYDJSBBGBF"), S("N")), false);
    ckGetBLF000->setChecked(recordFee);
    ckGetBLF000->setVisible(recordFee);
    m_filling = false;
    fieldChanged();
}

// Switches between the patient kinds. The ordinary kind clears the fields before SetMode; the
// insured kind calls SetMode only after a card reply has arrived, and each way out before that
// leaves the fields as they were or returns to the ordinary kind.
void TfrmMZSF_BuyCardInfo_GZ::kindClick(QRadioButton* kind)
{
    if (kind == ckFYBCZ) {
        ClearPatientFields();
        ckBuyCard->setChecked(true);
        ckBuyCard->show();
        SetMode(S("门诊病人购卡"));
        return;
    }
    if (kind != ckYBCZBR)
        return;
    ui::DialogAsk ask(this);
    if (!ask.yes(S("读卡确认"), S("确认已将医保病人的医保卡放入医保读卡器中,确认吗?"))) {
        // Only the mark goes back to the first button. setChecked gives no clicked signal, so the
        // mode and the entered fields stay as they were.
        ckFYBCZ->setChecked(true);
        ckFYBCZ->setFocus();
        return;
    }
    // The old reply is dropped before the new read, so no value of the previous patient's card can
    // remain where the new reply leaves one blank. The balance starts at "0" rather than empty.
    m_insReply = {};
    m_insReply.accountBalance = S("0");
    interfaces::InsuranceRequest request;
    bool written = false;
    try {
        // An exception while writing the request is treated like a plain failure, so both end in
        // the same message and no wait for a reply begins.
        written = interfaces::WriteInsuranceRequestFile(ask, S("门诊挂号_刷卡"), request, QString(), 0);
    } catch (const std::runtime_error&) {
        written = false;
    }
    if (!written) {
        ui::message(this, S("提示"), S("医保接口文件生成失败,医保操作失败!"), ui::Icon::Information);
        return;
    }
    if (interfaces::WaitForInsuranceReply(interfaces::SplashTimer::Timer_GouKa, m_insReply, this) != interfaces::mrOk) {
        ClearPatientFields();
        ckFYBCZ->setFocus();
        ckFYBCZ->setChecked(true);
        // Called directly because setChecked does not give a clicked signal. The call nests only
        // once, since the branch for this kind returns without coming back here.
        kindClick(ckFYBCZ);
        return;
    }
    SetMode(S("医保购卡"));
}

// Puts the patient fields back to their defaults and undoes the locks that the insured mode sets
// on name, employer, sex, working state and area. Without the unlocking, the next ordinary patient
// would meet fields that cannot be edited.
void TfrmMZSF_BuyCardInfo_GZ::ClearPatientFields()
{
    m_filling = true;
    for (QLineEdit* e : {edBRXM00, edBRBLH0, edBRZJBH, edBRJKQK, edBRJTDZ, edBRDH00, edBRYB00, edBRLXXM, edBRLXDH, edBRLXGX, edTYDWMC,
                         edYBICKH, edYBH000})
        e->clear();
    // Entry 0 of both lists is the blank one, so this means "not stated".
    for (QComboBox* c : {edBRHYZK, edBRXX00})
        c->setCurrentIndex(0);
    edBRZY00->setEditText(QString());
    edBRZTQK->setEditText(QString());
    edBRLXDZ->setEditText(QString());
    edYBZXMC->clear();
    edBRXM00->setReadOnly(false);
    edTYDWMC->setReadOnly(false);
    edBRXB00->setEnabled(true);
    edBRZTQK->setEnabled(true);
    edBRDYFW->setEnabled(true);
    edBRXB00->setCurrentText(S("男"));
    edBRCSRQ->setDate(QDate(2000, 1, 1));
    gzSelect(edBRMZ00, S("汉族"));
    edBRZJLX->setCurrentText(S("身份证"));
    edBRGJ00->setText(S("中国"));
    // m_filling does not hold back feeClassChanged. If this changes the text, the category list
    // cleared above is loaded again for the self-paying class, provided the category box is
    // enabled.
    gzSelect(edBRFBMC, S("自费"));
    gzSelect(edBRDYFW, S("本市"));
    edBRLX00->setCurrentText(S("初诊"));
    m_filling = false;
    fieldChanged();
}

// The common end of every field change: it searches for similar patients, limits the birth date,
// brings the age up to date and judges the confirm button. Methods that fill several fields set
// m_filling first and call this once afterwards.
void TfrmMZSF_BuyCardInfo_GZ::fieldChanged()
{
    if (m_filling)
        return;
    FindSimilarPatients();
    const QDate tomorrow = serverToday().addDays(1);
    // Tomorrow is the last date accepted: on a server date of 10 May, 11 May stays and 12 May is
    // set back to 11 May. Setting the date runs this method once more, and that inner call finds
    // nothing left to correct.
    if (edBRCSRQ->date() > tomorrow)
        edBRCSRQ->setDate(tomorrow);
    // The box is left alone while the user types in it, or his digits would be rewritten. The age
    // is the difference of the calendar years, without regard to the birthday: born in December
    // 2000, a patient shows 24 from January 2024.
    if (!edBRLL00_2->hasFocus()) {
        const QSignalBlocker b(edBRLL00_2);
        edBRLL00_2->setText(QString::number(serverToday().year() - edBRCSRQ->date().year()));
    }
    BtnConfirm->setEnabled(readyToConfirm());
}

// Lists recorded patients who have exactly this name and agree with the other filled fields, so
// the operator can notice a patient who already has a record. It only shows rows; nothing here
// stops the card issue.
void TfrmMZSF_BuyCardInfo_GZ::FindSimilarPatients()
{
    // Every value is bound; a blank one adds no condition.
    QString sql = S("SELECT ICKH00, BRXM00, BRXB00, BRCSRQ, BRDH00, BRLXDH, FBMC00, BRGFZH, BRJTDZ FROM VW_BM_BRXXB0 WHERE BRXM00 = :xm");
    db::Params params{{S("xm"), edBRXM00->text()}};
    const std::pair<const char*, QString> optional[] = {{"BRXB00", edBRXB00->currentText()}, {"BRDH00", edBRDH00->text()},
                                                        {"BRLXDH", edBRLXDH->text()},    {"FBMC00", edBRFBMC->currentText()},
                                                        {"BRMZ00", edBRMZ00->currentText()}};
    int n = 0;
    // Parameters are numbered by the conditions actually used. With a sex, no home telephone and a
    // contact telephone, the sex becomes :p0 and the contact telephone :p1. Column names come from
    // the fixed table above, never from input.
    for (const auto& [column, value] : optional)
        if (!value.trimmed().isEmpty()) {
            const QString name = S("p") + QString::number(n++);
            sql += S(" AND ") + S(column) + S(" = :") + name;
            params.push_back({name, value.trimmed()});
        }
    // The area is compared even when blank, unlike the fields above. A missing area in the record
    // counts as an empty text, so a blank box finds only patients without an area.
    sql += S(" AND COALESCE(BRDYFW, '') = COALESCE(CAST(:dyfw AS TEXT), '')");
    params.push_back({S("dyfw"), edBRDYFW->currentText().trimmed()});
    // Emptied before the test of the name, so that deleting the name also removes the rows of the
    // last search.
    DBGrid1->setRowCount(0);
    if (edBRXM00->text().isEmpty())
        return;
    const db::ResultSet rows = hisDb().query(sql, params);
    DBGrid1->setRowCount(int(rows.size()));
    int r = 0;
    for (const db::Row& row : rows) {
        int c = 0;
        for (const char16_t* column : {u"ICKH00", u"BRXM00", u"BRXB00", u"BRCSRQ", u"BRDH00", u"BRLXDH", u"FBMC00", u"BRGFZH", u"BRJTDZ"})
            DBGrid1->setItem(r, c++, new QTableWidgetItem(row.str(column)));
        ++r;
    }
}

// Turns a typed age into a birth date. A text that is not a number is selected for retyping, and
// the date keeps its value. The new date runs fieldChanged, which leaves the age box alone as long
// as it has the focus.
void TfrmMZSF_BuyCardInfo_GZ::ageTyped()
{
    bool ok = false;
    const int years = edBRLL00_2->text().trimmed().toInt(&ok);
    if (!ok) {
        edBRLL00_2->selectAll();
        return;
    }
    edBRCSRQ->setDate(BirthDateYearsBack(years, serverToday()));
}

// Replaces the categories with those of the chosen fee class and preselects the first; with none
// found the selection is explicitly empty.
void TfrmMZSF_BuyCardInfo_GZ::loadCategories()
{
    const QStringList categories = CategoriesOfFeeClass(hisDb(), edBRFBMC->currentText());
    edYBZXMC->clear();
    edYBZXMC->addItems(categories);
    edYBZXMC->setCurrentIndex(categories.isEmpty() ? -1 : 0);
}

// Skips a cleared fee class, as well as the insured mode, where the disabled category box holds
// the centre from the insurance reply.
void TfrmMZSF_BuyCardInfo_GZ::feeClassChanged()
{
    if (edBRFBMC->currentText().trimmed().isEmpty() || !edYBZXMC->isEnabled())
        return;
    loadCategories();
}

// Runs when the fee class is left and also on Enter in it. If the card number does not suit the
// class, the choice is removed and the focus comes back.
void TfrmMZSF_BuyCardInfo_GZ::feeClassExit()
{
    const QString refusal = StaffCardNoRefusal(m_settings, edBRFBMC->currentText(), edICKH00->text());
    if (!refusal.isEmpty()) {
        ui::message(this, S("提示"), refusal, ui::Icon::Information);
        edBRFBMC->setCurrentIndex(-1);
        edBRFBMC->setFocus();
        return;
    }
    // Loads only when no category is selected, so that leaving the field a second time does not
    // throw away a category the operator has picked.
    if (!edBRFBMC->currentText().trimmed().isEmpty() && edYBZXMC->currentText().trimmed().isEmpty())
        loadCategories();
}

// Accepts a card number on Enter. The card must already be in stock with state '0'; an unknown
// card and one in another state get the same message, and the number is cleared.
void TfrmMZSF_BuyCardInfo_GZ::cardNoEnter()
{
    const QString card = edICKH00->text().trimmed();
    if (card.isEmpty()) {
        edICKH00->setFocus();
        return;
    }
    // A reader types much faster than a person. With the first character at 5000 ms and Enter at
    // 5040 ms, the 40 ms are compared with the swipe window, and only a time within it counts as a
    // swipe. The result goes to the check through form().
    m_swiped = m_firstKeyMs > 0 && QDateTime::currentMSecsSinceEpoch() - m_firstKeyMs <= interfaces::SwipeWindowMs;
    if (hisDb().query(S("SELECT COALESCE(ICKJE0, 0) AS JE0000 FROM IC_YHXX00 WHERE ICKH00 = :kh AND ZT0000 = '0'"), {{S("kh"), card}}).empty()) {
        ui::message(this, S("非法卡"), S("非法卡,该卡未在数据库中登记过。请重新输入卡号!"), ui::Icon::Warning);
        edICKH00->clear();
        edICKH00->setFocus();
        return;
    }
    edBRXM00->setFocus();
}

void TfrmMZSF_BuyCardInfo_GZ::readCardClick()
{
    QString card, patient, face;
    int employee = 0, state = 0;
    if (interfaces::ReadIcCardRecord(S("1"), card, employee, patient, face, state)) {
        edICKH00->setText(card.trimmed());
        // The number was set by code, so no keystroke time exists for it; a successful read is
        // marked as a swipe directly.
        m_swiped = true;
    }
}

void TfrmMZSF_BuyCardInfo_GZ::pickAddress()
{
    TfrmMZSF_DZZDB0 picker(this);
    picker.LoadList(QString());
    if (ui::runModal(picker) == QDialog::Accepted)
        edBRJTDZ->setText(picker.chosenName());
}

// Fills the patient from the identity card reader. The read can fail in three ways, as an
// exception, as a missing library or as an error text in the reply, and all three return before
// any field is touched.
void TfrmMZSF_BuyCardInfo_GZ::readIdCardClick()
{
    const ini::IniFile login(workstation::filePath(S("Login.INI")));
    bool ok = false;
    int port = login.readString(S("other"), S("EDSFZUSB"), S("1001")).trimmed().toInt(&ok);
    // An entry that is not a number falls back to the same port that is used when the entry is
    // absent.
    if (!ok)
        port = 1001;
    interfaces::SdtIdCard card;
    try {
        card = interfaces::ReadIdCardSdt(port);
    } catch (const interfaces::SdtLibraryError& e) {
        ui::message(this, S("错误"), QString::fromUtf8(e.what()), ui::Icon::Critical);
        return;
    }
    if (card.missing) {
        ui::message(this, S("错误"), S(interfaces::SdtMissingText), ui::Icon::Critical);
        return;
    }
    if (card.message.contains(u"error")) {
        ui::message(this, S("错误"), card.message, ui::Icon::Critical);
        return;
    }
    m_filling = true;
    edBRXM00->setText(card.name);
    // Only the code "1" gives male; any other code gives female.
    edBRXB00->setCurrentText(card.sexCode == u"1" ? S("男") : S("女"));
    gzSelect(edBRMZ00, NationNameFromCode(hisDb(), card.nationCode));
    // The first eight characters are read as year, month and day: "19900115" becomes 15 January
    // 1990. A text that is no real date leaves the birth date unchanged.
    const QDate birth = QDate::fromString(card.birthDate.left(8), S("yyyyMMdd"));
    if (birth.isValid())
        edBRCSRQ->setDate(birth);
    edBRJTDZ->setText(card.address);
    edBRZJBH->setText(card.idNo);
    m_filling = false;
    fieldChanged();
    // Written directly because fieldChanged skips the age box while it has the focus.
    edBRLL00_2->setText(QString::number(serverToday().year() - card.birthDate.left(4).toInt()));
    edBRFBMC->setFocus();
}

// Applies the choice between cash and transfer. A transfer that TransferPayable refuses for this
// deposit and account class is turned back into cash, and the method runs again to set the fields
// for cash; that second run cannot repeat, because cash is not tested.
void TfrmMZSF_BuyCardInfo_GZ::payKindClick()
{
    const bool cash = rbCash00->isChecked();
    if (!cash && !TransferPayable(edYJJE00->text(), edJFLBMC->currentText())) {
        rbCash00->setChecked(true);
        edJFLBMC->setFocus();
        return payKindClick();
    }
    // Cheque number, bank and paying unit belong to a transfer, so they can be edited only for
    // that.
    for (QLineEdit* e : {edZPH000, edZPYH00, edZZDW00})
        e->setReadOnly(cash);
    (cash ? static_cast<QWidget*>(edBJJE00) : edZPH000)->setFocus();
}

// Moves the focus on Enter. Each step names a field, its caption and the field that follows; the
// last step leads back to the name, so the chain is a ring. A field that the chain does not handle
// passes the focus to the next widget in tab order.
void TfrmMZSF_BuyCardInfo_GZ::enterFrom(QWidget* field)
{
    const std::initializer_list<EnterStep> steps = {{edBRXM00, "姓    名", edBRXB00},   {edBRXB00, "性    别", edBRLL00_2}, {edBRLL00_2, "年    龄", edBRCSRQ},
                          {edBRCSRQ, "出生日期", edBRBLH0},   {edBRBLH0, "病 历 号", edBRFBMC}, {edBRFBMC, "费    别", edYBZXMC},
                          {edYBZXMC, "类    别", edGFZH00}, {edGFZH00, "证    号", edBRJTDZ}, {edBRJTDZ, "家庭地址", edBRDH00},
                          {edBRDH00, "家庭电话", edBRMZ00},   {edBRMZ00, "民    族", edBRGJ00}, {edBRGJ00, "国    籍", edBRDYFW},
                          {edBRDYFW, "地    域", edBRZJBH}, {edBRZJBH, "证件号", edBRZJLX},   {edBRZJLX, "身份证类别", edBRHYZK},
                          {edBRHYZK, "婚    姻", edBRXX00}, {edBRXX00, "血    型", edBRLXXM}, {edBRLXXM, "联系人", edTYDWMC},
                          {edTYDWMC, "工作单位", edBRLXDH},   {edBRLXDH, "联系电话", edBRXM00}};
    if (field == CheckBox_YD) {
        CheckBox_YX->setFocus();
        return;
    }
    if (!followEnterStep(steps, field))
        focusNextChild();
}

// Handles focus changes and keys for the watched fields. Returning true swallows a key, and
// returning false lets the field handle it as usual; focus events always return false, because the
// field itself still needs them.
bool TfrmMZSF_BuyCardInfo_GZ::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* w = FieldOf(watched);
    if (event->type() == QEvent::FocusOut) {
        if (watched == edBRFBMC)
            ui::guard(this, [&] { feeClassExit(); });
        else if (watched == edBRZJBH)
            edBRZJBH->setText(common::UpgradeIdNumberTo18(edBRZJBH->text()));
        else
            speakOnFocus(watched, event->type());
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        speakOnFocus(watched, event->type());
        // With this parameter set, the card number also serves as the record number. The copy is
        // made each time the name field gets the focus, so it replaces a record number typed
        // earlier.
        if (watched == edBRXM00 && !edICKH00->text().trimmed().isEmpty()
            && session::parameterValue(S("SF_KHBLHXT"), S("N")).trimmed() == u"Y")
            edBRBLH0->setText(edICKH00->text().trimmed());
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QString typed = key->text();
    // These four characters cannot be typed into the name or the home telephone.
    if ((watched == edBRXM00 || watched == edBRDH00) && (typed == u"/" || typed == u"[" || typed == u"\\" || typed == u"]"))
        return true;
    // Keys without a text, such as the arrows, pass, so the cursor can still be moved in the age
    // box.
    if (watched == edBRLL00_2 && !typed.isEmpty() && !enter && !typed.at(0).isDigit() && key->key() != Qt::Key_Backspace)
        return true;
    // The nation is chosen with the up and down keys; letters are dropped, so typing does not jump
    // through the list.
    if (watched == edBRMZ00 && !enter && !typed.isEmpty() && key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
        return true;
    // The space opens the address window instead of being typed, which is why the event is
    // swallowed.
    if (watched == edBRJTDZ && key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
        ui::guard(this, [&] { pickAddress(); });
        return true;
    }
    if (!enter || !w)
        return false;
    ui::guard(this, [&] {
        // The card number returns early because cardNoEnter sets the next focus itself, according
        // to whether the card was accepted.
        if (watched == edICKH00) {
            cardNoEnter();
            return;
        }
        if (watched == edBRBLH0) {
            // A new record number is an asterisk and the next sequence value: 1234 gives "*1234".
            // Each one drawn uses up a value, even if the patient is never saved.
            if (WantsNewRecordNo(edBRBLH0->text(), m_settings.autoRecordNo))
                edBRBLH0->setText(u'*' + QString::number(hisDb().nextValue(S("SQ_BM_BRXXB0_BRBLH0"))));
        }
        if (watched == edBRXM00 || watched == edBRMZ00 || watched == edBRFBMC || watched == edBRDH00 || watched == edBRLXDH)
            FindSimilarPatients();
        if (watched == edBRFBMC)
            feeClassExit();
        enterFrom(w);
    });
    return true;
}

// Collects the window for the check and the save. ReadNamedFields runs first, and the assignments
// after it set the values that come from check boxes, dates and members, so they also win over
// anything it filled.
RegionalCardForm TfrmMZSF_BuyCardInfo_GZ::form() const
{
    RegionalCardForm r;
    CardIssueForm& f = r.base;
    f.insuredFlag = InsuredFlag;
    ReadNamedFields(this, f);
    f.birthDate = edBRCSRQ->date();
    f.feeClass = edBRFBMC->currentText();
    f.publicFeeNo = edGFZH00->text();
    f.preferential = CheckBox_YD->isChecked();
    f.priorityFlag = CheckBox_YX->isChecked() ? S("1") : S("0");
    f.accountClass = edJFLBMC->currentText();
    f.payKind = rbCash00->isChecked() ? PayKind::Cash : PayKind::Transfer;
    f.buyCard = ckBuyCard->isChecked();
    f.buyCardEnabled = ckBuyCard->isEnabled();
    // isHidden tells whether the box itself was hidden, as SetMode does for insured patients;
    // isVisible would also be false whenever the window around it is not shown.
    f.buyCardVisible = !ckBuyCard->isHidden();
    f.useInsuranceCard = rbSYYBK->isChecked();
    f.recordBookFee = ckGetBLF000->isChecked();
    f.insuranceExtras[0] = S("04");
    r.cardNo = edICKH00->text();
    r.cardSwiped = m_swiped;
    r.age = edBRLL00_2->text();
    // The check gets the complete lists as well as the chosen entries; the fee classes come from
    // the hidden copy.
    for (int i = 0; i < edBRFBMC1->count(); ++i)
        r.feeClasses << edBRFBMC1->itemText(i);
    for (int i = 0; i < edJFLBMC->count(); ++i)
        r.accountClasses << edJFLBMC->itemText(i);
    return r;
}

// Checks, optionally reads the insurance card, and saves. The check takes the form by reference
// and may correct it, so one and the same form object goes on to the write-back, the save and the
// printing.
void TfrmMZSF_BuyCardInfo_GZ::BtnConfirmClick()
{
    db::Connection& db = hisDb();
    ui::DialogAsk ask(this);
    RegionalCardForm f = form();
    interfaces::SendVoiceShow(S("1"), f.base.name.trimmed() + u' ' + f.base.sex + u' ' + f.base.feeClass);
    const CheckOutcome check = CheckRegionalCardIssue(db, ask, m_settings, f);
    // The values are shown even when the check refuses, so the operator sees what it worked out.
    // The flag keeps this from starting a search for each field.
    m_filling = true;
    edICKH00->setText(f.cardNo);
    edBRBLH0->setText(f.base.recordNo);
    if (edYBZXMC->currentText().trimmed().isEmpty() && !f.base.insuranceCategory.isEmpty()) {
        edYBZXMC->clear();
        edYBZXMC->addItem(f.base.insuranceCategory);
    }
    edBRZJLX->setCurrentText(f.base.certKind);
    edYJJPJH->setText(f.base.receiptSerial);
    edGFZH00->setText(f.base.publicFeeNo);
    edYJJE00->setText(f.base.deposit);
    m_filling = false;
    if (!check.passed) {
        // The check may already have shown its own message; this avoids a second one.
        if (!check.shown)
            ui::message(this, check.caption, check.text, check.icon);
        if (QWidget* w = check.focus.isEmpty() ? nullptr : findChild<QWidget*>(check.focus))
            w->setFocus();
        return;
    }
    CardIssueInput input;
    // "0" stands for no card number in what is handed to the save.
    input.cardNo = f.cardNo.trimmed().isEmpty() ? S("0") : f.cardNo.trimmed();
    input.password = edKL0000->text();
    if (rbSYYBK->isChecked()) {
        QString kind = session::loginIni.insuranceClient.cardType;
        // The reader leaves the number in a global, so the old one is cleared first and cannot be
        // mistaken for the card now in the reader.
        interfaces::gCardNo.clear();
        if (!interfaces::ReadIcCard(S("2"), kind)) {
            edICKH00->setText(S("0"));
            edKL0000->clear();
            ui::message(this, S("提示"), S("请核对医保卡类是否设置正确后再重新读卡！"), ui::Icon::Information);
            return;
        }
        const QString card = interfaces::gCardNo.trimmed();
        edICKH00->setText(card);
        edKL0000->clear();
        // From here on the insurance card's number counts, carried by the input and not by the
        // form, and it has no password.
        input.cardNo = card;
        input.password.clear();
        // A query with COUNT and MIN alone returns one row even when no card matches, so taking
        // the first row needs no test for an empty result.
        const db::Row stock =
            db.query(S("SELECT COUNT(*) AS num, MIN(ZT0000) AS ZT0000 FROM IC_YHXX00 WHERE ICKH00 = :kh"), {{S("kh"), card}}).first();
        // A card that is unknown, or not in state '0', is sent along to be put into stock. One
        // already there in state '0' needs no entry, only the operator's consent; a refusal ends
        // the confirmation before anything is saved.
        if (stock.integer(u"num") == 0 || stock.str(u"ZT0000").trimmed() != u"0")
            input.insuranceCard = InsuranceCardIntoStock{card, interfaces::gCardNoCopy.trimmed(), kind};
        else if (!ask.yes(S("系统提示"), S("医保卡号:") + card + S("已入库登记,是否继续?")))
            return;
    }
    CardIssueOutcome out;
    // An exception is reported as a database error and the form keeps its contents, so the
    // operator can try again.
    try {
        out = SaveRegionalCardIssue(db, ask, f, input, session::loggedInOperator());
    } catch (const std::exception& e) {
        common::ShowDbError(S("操作失败"), S("门诊病人建卡登记操作出现错误！"), S("执行存储过程SP_SF_BRXX00_REG000失败,") + QString::fromUtf8(e.what()));
        return;
    }
    // A save can also end without an exception and without success; its message appears here
    // unless the save has already shown one.
    if (!out.saved) {
        if (!out.shown)
            ui::ShowMessageForm(S("操作失败"), out.message, out.detail);
        edBRXM00->setFocus();
        return;
    }
    afterSave(f, out, input);
}

// Shows the invoice of a card fee, if the settlement has one and the invoice window is registered.
// Otherwise it returns silently, since the patient is already saved.
void TfrmMZSF_BuyCardInfo_GZ::showCardFeeInvoice(qint64 settlementNo)
{
    const db::ResultSet rows = hisDb().query(S("SELECT B.PJXH00, A.PJH000 FROM SF_JZB000 A JOIN SF_PJSYQK B ON A.PJH000 = B.FZPJH0 "
                                               "WHERE A.JZDH00 = :lvJZDH00 ORDER BY B.PJH000"),
                                             {{S("lvJZDH00"), settlementNo}});
    const Registry::WindowFactory* make = registry().findWindow(S("TfrmMZSF_FP0000_CF0000"));
    if (rows.empty() || !make)
        return;
    // Both globals are set before the window is made, so its construction can already read them.
    invoice::gInvoiceFormMode = S("1");
    invoice::gCurrentInvoiceNo = rows.first().integer(u"PJH000");
    // The pointer destroys the window on every way out of this method, rather than leaving it
    // until its parent is closed.
    std::unique_ptr<QWidget> window((*make)(this));
    auto* dialog = qobject_cast<QDialog*>(window.get());
    if (!dialog)
        return;
    // The window is known here only as a QDialog, so its method is called by name. The compiler
    // cannot check that name: renaming the method there breaks this call only at run time.
    QMetaObject::invokeMethod(dialog, "LoadOriginalInvoice", Q_ARG(qint64, settlementNo));
    for (const char* serial : {"edFPXH", "edFPXH0"})
        if (auto* e = dialog->findChild<QLineEdit*>(S(serial)))
            e->setText(rows.first().str(u"PJXH00"));
    ui::runModal(*dialog);
}

// Everything after a successful save: receipt, record cover, card fee, and then the next patient
// or registration. Nothing here may undo the save, which is why a failed receipt is logged and
// reported while the rest goes on.
void TfrmMZSF_BuyCardInfo_GZ::afterSave(const RegionalCardForm& f, const CardIssueOutcome& out, const CardIssueInput& input)
{
    SettlementNo = out.settlementNo;
    DepositDocNo = out.depositDocNo;
    // A deposit that is blank or not an amount counts as zero, and no receipt is printed for it.
    const Money deposit = Money::parse(f.base.deposit.trimmed()).value_or(Money());
    try {
        if (deposit > Money())
            slips::PrintDepositReceipt({f.base.payKind == PayKind::Cash ? S("现金") : S("转账"), f.base.name.trimmed(), f.base.recordNo.trimmed(),
                                        f.base.deposit.trimmed(), QString(), f.base.transferUnit, f.base.bank, f.base.accountNo,
                                        QString::number(out.depositDocNo), out.receiptNo.isEmpty() ? f.base.receiptSerial : out.receiptNo,
                                        QString(), QString(), S("0")});
    } catch (const std::exception& e) {
        qCWarning(lcRegionalCardWindow) << "deposit receipt not printed:" << e.what();
        ui::message(this, S("系统提示"), S("打印病人预交金操作失败,请稍侯再试!"), ui::Icon::Critical);
    }
    // The cover of the medical record is printed only when this parameter is "1".
    if (session::parameterValue(S("SF_MZBLH0")).trimmed() == u"1")
        slips::PrintMedicalRecordCover(f.base.name.trimmed(), f.base.sex, common::YmdToChineseDate(f.base.birthDate.toString(S("yyyyMMdd"))),
                                       f.base.recordNo.trimmed(), QString(), QString(), this);
    if (const std::optional<Money> fee = CardFeeToCollect(hisDb(), out.settlementNo)) {
        ui::message(this, session::appTitle(), CardFeeCollectText(*fee), ui::Icon::Information);
        showCardFeeInvoice(out.settlementNo);
    }
    DBGrid1->setRowCount(0);
    // Without a return to registration the window stays open and is emptied for the next patient.
    // m_filling holds the handler back until all fields are blank, and then one call judges the
    // confirm button again.
    if (ReturnToRegistration != 1.0) {
        m_filling = true;
        for (QLineEdit* e : {edICKH00, edBRXM00, edBRLL00_2, edBRBLH0, edGFZH00, edBRDH00, edBRJTDZ, edBRZJBH, edTYDWMC, edBRLXXM,
                             edBRLXDH, edBRGJ00})
            e->clear();
        for (QComboBox* c : {edBRFBMC, edYBZXMC, edBRMZ00, edBRDYFW, edBRZJLX, edBRHYZK, edBRXX00})
            c->setCurrentIndex(-1);
        edBRXB00->setCurrentIndex(-1);
        edBRCSRQ->setDate(serverToday());
        CheckBox_YD->setChecked(false);
        CheckBox_YX->setChecked(false);
        m_filling = false;
        fieldChanged();
        edICKH00->setFocus();
        return;
    }
    // The new card goes to the registration window's card field.
    const QString card = input.cardNo;
    if (widgets::mainWindowHost()) {
        // The registration window gets its setup as texts of name and argument, the same form that
        // applySetup receives here. The card field is filled afterwards, so the setup cannot clear
        // it.
        QWidget* reg = widgets::openWindow(S("TfrmMZSF_BRGH00"), widgets::OpenHow::One,
                                         {S("SetRegFromAppointment:N"), S("SetRegProvinceMode:N"), S("SetMode:0")}, *widgets::mainWindowHost());
        if (reg)
            if (auto* field = reg->findChild<QLineEdit*>(S("edICKH00")))
                field->setText(card);
    }
    // Closes in this case even when there is no main window to open registration in.
    close();
}

} // namespace his::cards
