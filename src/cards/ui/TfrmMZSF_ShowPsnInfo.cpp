/*
 * Lets an operator correct one outpatient's master record by hand, from an identity card or from
 * an insurance reply, and passes the result to SavePatientRecord. The controls themselves hold the
 * data: FillFrom copies a row into them, LoadInsuranceInfo adds what depends on the insurance
 * class, and form() collects them again on confirm. The first show loads the lists and sets
 * defaults, so FillFrom has to come after it, or its nation, region and special category would be
 * overwritten. InsuranceFeeClassNo decides whether BitBtn1 reads a hospital card or asks the
 * insurance client. LoadedName and m_reply carry the name as loaded and the last insurance reply
 * into the save.
 */
#include "TfrmMZSF_ShowPsnInfo.h"

#include "cards/ui/CardIssueParts.h"

#include "CardNoEntry.h"
#include "cards/engine/HospitalCardChecks.h"
#include "common/engine/DateConversions.h"
#include "common/ui/PatientLists.h"
#include "interfaces/engine/CitizenCards.h"
#include "interfaces/engine/IdentityCards.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "common/engine/Lookups.h"
#include "common/engine/SharedRoutines.h"
#include "widgets/ui/WindowHost.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/ModuleRights.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <memory>

namespace his::cards {

namespace {

// The object name is set along with the caption because controls are looked up by name when a
// refused save says where the focus should go.
QPushButton* psnButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(S(caption), parent);
    b->setObjectName(S(name));
    return b;
}

} // namespace

// Lists that come from the database stay empty here; showEvent fills them. The signal connections
// are made after the controls exist, so building them triggers none of the handlers.
TfrmMZSF_ShowPsnInfo::TfrmMZSF_ShowPsnInfo(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_ShowPsnInfo"));
    setWindowTitle(S("修改病人基本信息"));
    setToolTip(S("注: * 项是必须输入项目"));
    // The window deletes itself once closed, so an opener must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    edBRXM00 = cardLine(this, "edBRXM00");
    edBRXB00 = cardList(this, "edBRXB00", {S("男"), S("女")});
    edBRCSRQ = new QDateEdit(this);
    edBRCSRQ->setObjectName(S("edBRCSRQ"));
    edBRCSRQ->setDisplayFormat(S("yyyy-MM-dd"));
    edBRLL00_2 = cardLine(this, "edBRLL00_2");
    edBRLL00_2->setMaxLength(3);
    edBRYY00_2 = cardLine(this, "edBRYY00_2");
    edBRYY00_2->setMaxLength(2);
    edBRBLH0 = cardLine(this, "edBRBLH0");
    // This field has no place in the grid and stays hidden. It carries MRN000 from the loaded row
    // to form(), so that the value goes back with the save; edTYDWID below does the same for the
    // unit's id.
    edMRN000 = cardLine(this, "edMRN000");
    edMRN000->hide();
    edBRFBMC = cardList(this, "edBRFBMC", {});
    // The operator sees the fee class but cannot change it here. Its value comes from code, and a
    // change of it refills the centre list through the handler connected below.
    edBRFBMC->setEnabled(false);
    edYBZXMC = cardList(this, "edYBZXMC", {});
    edYBZXMC->setEnabled(false);
    edYBICKH = cardLine(this, "edYBICKH");
    edYBH000 = cardLine(this, "edYBH000");
    edYBH000->setReadOnly(true);
    edGFZH00 = cardLine(this, "edGFZH00");
    edBRZJLX = cardList(this, "edBRZJLX", {S("身份证"), S("军官证"), S("学生证")});
    edBRZJBH = cardLine(this, "edBRZJBH");
    edBRHYZK = cardList(this, "edBRHYZK", {S("已婚"), S("未婚")});
    edBRXX00 = cardList(this, "edBRXX00", {S("A型"), S("B型"), S("O型"), S("AB型")});
    edBRZY00 = cardList(this, "edBRZY00", {});
    edBRMZ00 = cardList(this, "edBRMZ00", {});
    edBRGJ00 = cardLine(this, "edBRGJ00");
    edJG0000 = cardLine(this, "edJG0000");
    edBRDYFW = cardList(this, "edBRDYFW", {S("本市"), S("外地")});
    edBRDH00 = cardLine(this, "edBRDH00");
    edBRJTDZ = cardLine(this, "edBRJTDZ");
    edBRDZSF = cardLine(this, "edBRDZSF");
    edBRDZS0 = cardLine(this, "edBRDZS0");
    edBRDZZ0 = cardLine(this, "edBRDZZ0");
    edBRSZC0 = cardLine(this, "edBRSZC0");
    edBRYB00 = cardLine(this, "edBRYB00");
    edTYDWID = cardLine(this, "edTYDWID");
    edTYDWID->hide();
    edTYDWMC = cardLine(this, "edTYDWMC");
    edBRLXXM = cardLine(this, "edBRLXXM");
    edBRLXGX = cardLine(this, "edBRLXGX");
    edBRLXGX->setToolTip(S("与联系人关系"));
    edBRLXDH = cardLine(this, "edBRLXDH");
    edBRLXDZ = cardLine(this, "edBRLXDZ");
    edBRZTQK = cardList(this, "edBRZTQK", {S("在职"), S("离休"), S("退休")});
    edBRJKQK = cardLine(this, "edBRJKQK");
    edBRLX00 = cardList(this, "edBRLX00", {S("初诊"), S("复诊")});
    edTSSXLB = cardList(this, "edTSSXLB", {});
    ChkboxYD = new QCheckBox(S("优待"), this);
    ChkboxYD->setObjectName(S("ChkboxYD"));
    CheckBox_YX = new QCheckBox(S("优先"), this);
    CheckBox_YX->setObjectName(S("CheckBox_YX"));
    CBSFSY = new QCheckBox(S("生育"), this);
    CBSFSY->setObjectName(S("CBSFSY"));
    CBSFSY->hide();
    CBHMDBR = new QCheckBox(S("黑名单"), this);
    CBHMDBR->setObjectName(S("CBHMDBR"));
    // The card number and its two buttons are children of this box, so hiding or showing the box
    // covers all three.
    cardPanel = new QGroupBox(this);
    cardPanel->setObjectName(S("cardPanel"));
    edICKH00_1 = cardLine(cardPanel, "edICKH00_1");
    edICKH00_1->setReadOnly(true);
    BitBtn1 = psnButton(cardPanel, "BitBtn1", "读卡(&R)");
    BtnZFZHDY = psnButton(cardPanel, "BtnZFZHDY", "账户对应(&X)");
    btnHK = psnButton(this, "btnHK", "医保卡更换(&R)");
    btnHK->setEnabled(false);
    btnEDZ = psnButton(this, "btnEDZ", "二代证");
    BtnConfirm = psnButton(this, "BtnConfirm", "确定(&Q)");
    BtnCancel = psnButton(this, "BtnCancel", "退出(&X)");

    auto* grid = new QGridLayout;
    const QList<std::pair<const char*, QWidget*>> fields{
        {"姓    名*", edBRXM00},   {"性    别*", edBRXB00},  {"出生日期", edBRCSRQ},    {"年龄", edBRLL00_2},
        {"月", edBRYY00_2},        {"病 历 号*", edBRBLH0},  {"费    别*", edBRFBMC},   {"投保类别*", edYBZXMC},
        {"医保卡号", edYBICKH},    {"社 保 号", edYBH000},   {"公费证号", edGFZH00},    {"证件类型", edBRZJLX},
        {"证件号码", edBRZJBH},    {"婚姻状况", edBRHYZK},   {"血    型", edBRXX00},    {"职    业", edBRZY00},
        {"民    族", edBRMZ00},    {"国籍", edBRGJ00},       {"籍    贯", edJG0000},    {"地域范围", edBRDYFW},
        {"家庭电话", edBRDH00},    {"家庭地址", edBRJTDZ},   {"地 址(省)", edBRDZSF},   {"市(县区)", edBRDZS0},
        {"镇(乡,办事处)", edBRDZZ0}, {"村(居委会)", edBRSZC0}, {"邮    编", edBRYB00},    {"单位名称", edTYDWMC},
        {"联 系 人", edBRLXXM},    {"联系人关系", edBRLXGX}, {"联系人电话", edBRLXDH},  {"联系人地址", edBRLXDZ},
        {"职退情况", edBRZTQK},    {"健康状况", edBRJKQK},   {"初 复 诊", edBRLX00},    {"特殊类别", edTSSXLB}};
    // Four caption and field pairs go on a row, each pair taking two columns. For i = 5, the
    // record number, the row is 5 / 4 = 1, the caption goes in column (5 % 4) * 2 = 2 and the
    // field in column 3. Inserting a pair moves all later ones along.
    int i = 0;
    for (const auto& [caption, control] : fields) {
        grid->addWidget(new QLabel(S(caption), this), i / 4, (i % 4) * 2);
        grid->addWidget(control, i / 4, (i % 4) * 2 + 1);
        ++i;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    auto* ticks = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ChkboxYD, CheckBox_YX, CBSFSY, CBHMDBR})
        ticks->addWidget(w);
    layout->addLayout(ticks);
    auto* panel = new QHBoxLayout(cardPanel);
    panel->addWidget(new QLabel(S("卡号"), cardPanel));
    panel->addWidget(edICKH00_1);
    panel->addWidget(BitBtn1);
    panel->addWidget(BtnZFZHDY);
    layout->addWidget(cardPanel);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnHK, btnEDZ, BtnConfirm, BtnCancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    for (QLineEdit* e : {edBRXM00, edBRBLH0})
        connect(e, &QLineEdit::textChanged, this, [this] { enableConfirm(); });
    connect(edBRXB00, &QComboBox::currentTextChanged, this, [this] { enableConfirm(); });
    // A new fee class brings its own centres, the first being preselected. This also runs when
    // FillFrom sets the fee class, so the patient's own centre must be set after that, as
    // LoadInsuranceInfo does. A blank fee class leaves the old centres in place.
    connect(edBRFBMC, &QComboBox::currentTextChanged, this, [this](const QString& fee) {
        enableConfirm();
        if (fee.trimmed().isEmpty())
            return;
        ui::guard(this, [&] {
            const QStringList centres = CentresOfFeeClass(hisDb(), fee);
            edYBZXMC->clear();
            edYBZXMC->addItems(centres);
            // value(0) yields an empty string for a fee class without centres, where indexing the
            // empty list would be out of range.
            edYBZXMC->setCurrentText(centres.value(0));
        });
    });
    // The age fields follow the date, with the unit cut off: "35岁" becomes "35". Setting their
    // text does not start ageLeft, which waits for the focus to leave, so date and age do not keep
    // changing each other.
    connect(edBRCSRQ, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        edBRLL00_2->setText(common::GetAgePart(1, d).remove(u'岁'));
        edBRYY00_2->setText(common::GetAgePart(2, d).remove(u'月'));
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { readCard(); }); });
    connect(BtnZFZHDY, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { linkAccount(); }); });
    connect(btnHK, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { replaceInsuranceCard(); }); });
    connect(btnEDZ, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { readIdCard(); }); });
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { BtnConfirmClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QWidget::close);
    // The age fields take digits only; the birth date follows them when they are left.
    for (QLineEdit* age : {edBRLL00_2, edBRYY00_2}) {
        // The validator limits what is typed, not what setText puts in, which is why ageLeft still
        // checks that the text is a number.
        age->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9]*")), age));
        age->installEventFilter(this);
    }
    // The loop below reaches these fields a second time. Qt keeps a filter once per object, so
    // each event still arrives a single time.
    edTYDWMC->installEventFilter(this);
    edBRBLH0->installEventFilter(this);
    // Enter anywhere moves to the next control.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w) || qobject_cast<QCheckBox*>(w))
            w->installEventFilter(this);
    // The signals fire on changes alone, so the button's starting state has to be set once by
    // hand.
    enableConfirm();
}

// Runs its loading part on the first show alone; later shows, such as after minimising, must not
// add the list entries again or reset the defaults over the patient's data.
void TfrmMZSF_ShowPsnInfo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before the queries, so a load that fails part way is not repeated on the next show,
    // which would double the entries already added.
    m_shown = true;
    ui::guard(this, [&] {
        btnHK->setVisible(session::parameterValue(S("XT_YBFSJK")) == u"Y");
        for (const db::Row& r : hisDb().query(S("  select  FBMC00   from    vw_bm_brfbb0 ORDER BY FBBH00")))
            edBRFBMC->addItem(r.str(u"FBMC00"));
        for (const db::Row& r : hisDb().query(S(" select  MC0000  from   XT_MZ0000 ")))
            edBRMZ00->addItem(r.str(u"MC0000"));
        edBRMZ00->setCurrentText(S("汉族"));
        edBRDYFW->setCurrentText(S("本市"));
        for (const db::Row& r : hisDb().query(S("select QTLBMC from VW_BM_BRQTLB order BY QTLBBH")))
            edTSSXLB->addItem(r.str(u"QTLBMC"));
        edTSSXLB->setCurrentText(S("普通"));
        // Occupations are sorted by XSXH00, and by NBBH00 where a row has no XSXH00.
        for (const db::Row& r : hisDb().query(S("select MC0000 from bm_tyzd00 where ZDMC00 = '病人职业信息维护' and YXBZ00 = '1' "
                                                "order by COALESCE(XSXH00, NBBH00)")))
            edBRZY00->addItem(r.str(u"MC0000"));
        // The month field is hidden but still filled from the birth date, and ageLeft still counts
        // it. The Enter handling checks its visibility in order to skip it.
        if (session::parameterValue(S("SF_BRNLSFXSDY")) != u"Y")
            edBRYY00_2->hide();
        // This is a text comparison: an id starting with a digit sorts before "A" and makes the
        // card number read-only, while one starting with a capital letter leaves it editable. An
        // empty id sorts before "A" too.
        edYBICKH->setReadOnly(session::gSiteHospitalId < QStringLiteral("A"));
        // Read-only is a default the operator can lift: eventFilter makes the field editable on
        // Ctrl+W, as the tooltip says.
        if (session::parameterValue(S("SF_SFYXXGBRBLH"), S("Y")) != u"Y") {
            edBRBLH0->setReadOnly(true);
            edBRBLH0->setToolTip(S("按ctrl+w可改为可编辑状态"));
        }
        if (session::parameterValue(S("SFSYEDZ")) != u"Y")
            btnEDZ->hide();
        // At other login sites the address cannot be typed, though FillFrom and readIdCard still
        // set it.
        edBRJTDZ->setEnabled(session::gLoginSiteHospitalId == u"970482");
    });
}

// The order matters. LoadInsuranceInfo reads the patient id, name, fee class, certificate number
// and insurance numbers from this window, so all of them are set before it is called.
void TfrmMZSF_ShowPsnInfo::FillFrom(const db::Row& r)
{
    PatientId = r.integer(u"BRID00");
    edBRXM00->setText(r.str(u"BRXM00"));
    edBRXB00->setCurrentText(r.str(u"BRXB00"));
    // A blank or malformed date leaves the date control as it was, since a date control cannot
    // show "no date". A valid one such as "19800115" also updates the age fields through
    // dateChanged.
    const QDate birth = QDate::fromString(r.str(u"BRCSRQ").trimmed(), S("yyyyMMdd"));
    if (birth.isValid())
        edBRCSRQ->setDate(birth);
    edBRBLH0->setText(r.str(u"BRBLH0"));
    edGFZH00->setText(r.str(u"BRGFZH"));
    edBRZJLX->setCurrentText(r.str(u"BRZJLX"));
    edBRZJBH->setText(r.str(u"BRZJBH"));
    edMRN000->setText(r.str(u"MRN000"));
    edBRMZ00->setCurrentText(r.str(u"BRMZ00"));
    edBRZY00->setCurrentText(r.str(u"BRZY00"));
    // This sets off the handler that reloads the centres and selects the first; the patient's own
    // centre replaces it in LoadInsuranceInfo.
    edBRFBMC->setCurrentText(r.str(u"FBMC00"));
    edBRHYZK->setCurrentText(r.str(u"BRHYZK"));
    edBRXX00->setCurrentText(r.str(u"BRXX00"));
    edBRGJ00->setText(r.str(u"BRGJ00"));
    edBRDYFW->setCurrentText(r.str(u"BRDYFW"));
    edBRJKQK->setText(r.str(u"BRJKQK"));
    edBRZTQK->setCurrentText(r.str(u"BRZTQK"));
    edBRLX00->setCurrentText(r.str(u"BRLX00"));
    edTYDWID->setText(r.str(u"TYDWID"));
    edTYDWMC->setText(r.str(u"TYDWMC"));
    edBRDH00->setText(r.str(u"BRDH00"));
    edBRJTDZ->setText(r.str(u"BRJTDZ"));
    edBRYB00->setText(r.str(u"BRYB00"));
    edBRLXXM->setText(r.str(u"BRLXXM"));
    edBRLXDH->setText(r.str(u"BRLXDH"));
    edBRLXGX->setText(r.str(u"BRLXGX"));
    edBRLXDZ->setText(r.str(u"BRLXDZ"));
    edYBICKH->setText(r.str(u"YBKH00"));
    edYBH000->setText(r.str(u"YBID00"));
    // Must come after the two insurance numbers above, because it clears them for a patient
    // without an insurance class; set later, they would reappear.
    LoadInsuranceInfo(r.str(u"YBLB00"));
    ChkboxYD->setChecked(r.str(u"SFYD00").trimmed() == u"1");
    CheckBox_YX->setChecked(r.str(u"SFYXJB").trimmed() == u"1");
    edTSSXLB->setCurrentText(r.str(u"TSSXMC"));
    edBRDZSF->setText(r.str(u"BRSZSF"));
    edBRDZS0->setText(r.str(u"BRSZS0"));
    edBRDZZ0->setText(r.str(u"BRSZZ0"));
    edBRSZC0->setText(r.str(u"BRSZC0"));
    edJG0000->setText(r.str(u"JG0000"));
}

// Sets everything that depends on the insurance class and resets what belongs to the previous
// patient. It takes the fee class from the screen, so edBRFBMC must already show this patient's.
void TfrmMZSF_ShowPsnInfo::LoadInsuranceInfo(const QString& classCode)
{
    const InsuranceInfo info = LoadPatientInsuranceInfo(hisDb(), classCode, edBRFBMC->currentText());
    InsuranceFeeClassNo = info.feeClassNo;
    // Class number 0 stands for no insurance: centre and numbers are emptied. Any other number
    // shows the centre and enables the card replacement button, which starts disabled.
    if (info.feeClassNo == 0) {
        edYBZXMC->setCurrentText(QString());
        edYBICKH->clear();
        edYBH000->clear();
    } else {
        edYBZXMC->setCurrentText(info.centreName);
        btnHK->setEnabled(true);
    }
    // The operator's module right decides about the panel first; LockInsuredFields further down
    // may show it again for class 3, so it has to run later.
    const bool panel = HoldsCardPanelModule(hisDb(), session::gOperatorId);
    cardPanel->setVisible(panel);
    if (panel)
        SetupCardNoEdit(BitBtn1, edICKH00_1);
    // Drops a card read earlier, so that linkAccount cannot join this patient to an account found
    // for another one.
    LinkedPatientId = 0;
    LinkedFeeClassNo = S("-1");
    // Remembers the name before any edit; the save receives it next to the name then on the
    // screen.
    LoadedName = edBRXM00->text().trimmed();
    if (session::parameterValue(S("SF_BRJKSFQYHMD"), S("N")) == u"Y") {
        CBHMDBR->show();
        CBHMDBR->setChecked(common::GetBlacklistFlag(QString::number(PatientId), S("1")) != 0);
    } else {
        CBHMDBR->hide();
    }
    LockInsuredFields(edYBZXMC->currentText());
    // An old reply must not survive a reload, since its name is passed to the save.
    m_reply = interfaces::InsuranceReply{};
    // The certificate number is looked up when the record has none and the insurance number is
    // real: an empty one or "0" is skipped. A number already on the screen is kept.
    const QString person = edYBH000->text().trimmed();
    if (!person.isEmpty() && person != u"0" && edBRZJBH->text().isEmpty())
        edBRZJBH->setText(common::GetPatientCertNo(person));
}

// Does nothing unless the insurance class is 3. For that class it may disable the identity fields
// and turns the card panel into the way to fetch insurance data.
void TfrmMZSF_ShowPsnInfo::LockInsuredFields(const QString& centreName)
{
    if (InsuranceFeeClassNo != 3)
        return;
    // The result is used to disable alone: when it is false the fields keep their present state,
    // so calling this again does not unlock them.
    const bool locked = InsuredFieldsLocked(InsuranceFeeClassNo, session::parameterValue(S("SF_SFYXXGXM"), S("N")),
                                            common::GetRuralCoopFlag(centreName.trimmed()));
    for (QWidget* w : std::initializer_list<QWidget*>{edBRXM00, edBRXB00, edBRCSRQ, edBRLL00_2, edBRYY00_2, edTYDWMC})
        if (locked)
            w->setEnabled(false);
    // LoadInsuranceInfo may just have hidden the panel for want of the module right. Class 3 needs
    // its button, whose click leads to FetchInsuranceInfo, so it is shown regardless.
    cardPanel->show();
    BitBtn1->show();
    BitBtn1->setText(S("获取医保信息"));
}

// Works in steps that can each end the run: choose the exchange directory, read the hospital's own
// card if set so, write the request, wait for the reply, then copy it to the fields. Fields taken
// from the reply change only if the wait ends with mrOk.
void TfrmMZSF_ShowPsnInfo::FetchInsuranceInfo()
{
    ui::DialogAsk ask(this);
    const auto stop = [this] { BtnConfirm->setFocus(); };
    // With both directories configured the operator is asked, but only if gHasInsCategoryZ is set;
    // otherwise directory and m_railway stay as they were. With one configured it is taken without
    // asking. The choice goes into the session's settings, so it outlasts this window.
    const bool railway = !session::gRailwayInsuranceDir.trimmed().isEmpty();
    const bool plain = !session::loginIni.insuranceClient.defaultDir.trimmed().isEmpty();
    if (railway && plain) {
        if (session::gHasInsCategoryZ) {
            m_railway = ask.message(S("医保类别"), S("是否铁路医保病人,确认吗?"), ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::No) ==
                        ui::Answer::Yes;
            session::loginIni.insuranceClient.exchangeDir = m_railway ? session::gRailwayInsuranceDir : session::loginIni.insuranceClient.defaultDir;
        }
    } else if (railway) {
        session::loginIni.insuranceClient.exchangeDir = session::gRailwayInsuranceDir;
        m_railway = true;
    } else if (plain) {
        session::loginIni.insuranceClient.exchangeDir = session::loginIni.insuranceClient.defaultDir;
        m_railway = false;
    } else {
        ask.tell(session::appTitle(), S("没有配置医保接口或铁路医保路径，不能操作！"), ui::Icon::Warning);
        stop();
        return;
    }
    if (session::parameterValue(S("SF_YBJKSFXDYNK")).trimmed() == u"Y") {
        if (!ask.yes(S("读卡确认"), S("请将医保卡放入院内读卡器中,确定吗?"))) {
            stop();
            return;
        }
        // The reader call gets a copy of the card type rather than the session's own setting. The
        // number read is picked up from the global gCardNo.
        QString kind = session::loginIni.insuranceClient.cardType;
        if (!interfaces::ReadIcCard(S("2"), kind)) {
            // A failed read ends the whole fetch and leaves "0" as the card number.
            edICKH00_1->setText(S("0"));
            ui::message(this, S("提示"), S("请核对医保卡类是否设置正确后再重新读卡！"), ui::Icon::Question);
            return;
        }
        edICKH00_1->setText(interfaces::gCardNo.trimmed());
    }
    if (!ask.yes(S("读卡确认"), S("确认已将医保病人的医保卡放入医保读卡器中,确认吗?"))) {
        stop();
        return;
    }
    const QString ruralSetting = session::parameterValue(S("SF_SFHANHTSBZBR")).trimmed();
    const QString ruralDir = session::gRuralCoopExchangeDir.trimmed();
    interfaces::InsuranceRequest request;
    bool rural = false;
    // The rural question appears only if the setting is not "N" and a rural directory exists that
    // differs from the one in use. The exchange directory must therefore be chosen before this
    // point.
    if (ruralSetting != u"N" && !ruralDir.isEmpty() && ruralDir != session::loginIni.insuranceClient.exchangeDir.trimmed() &&
        ask.message(S("询问"), S("是农村合作医疗病人吗？"), ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::No) == ui::Answer::Yes) {
        const std::optional<QString> number = ask.input(S("询问"), S("请输入该合作医疗病人的医疗证号!"));
        if (!number)
            return;
        // The one number typed in serves as both person id and card number. Cancelling the input
        // ends the fetch with nothing written.
        request.personId = *number;
        request.cardNo = *number;
        request.regDeptName = S("收费处");
        request.regFee = S("0.00");
        rural = true;
    }
    bool written = false;
    // A rural patient's request is a registration with a zero fee, any other a card swipe with an
    // empty request. A runtime_error counts as a failed write, so both kinds of failure end in the
    // same message.
    try {
        written = rural ? interfaces::WriteInsuranceRequestFile(ask, S("门诊挂号_挂号"), request, S("1"), 0)
                        : interfaces::WriteInsuranceRequestFile(ask, S("门诊挂号_刷卡"), request,
                                                                ruralSetting == u"N" ? QString() : S("-1"), 0);
    } catch (const std::runtime_error&) {
        written = false;
    }
    if (!written) {
        ui::message(this, S("提示"), S("医保接口文件生成失败,医保操作失败!"), ui::Icon::Question);
        return;
    }
    interfaces::InsuranceReply reply;
    // The timer has to match the request just written: registration for rural patients, card swipe
    // for the others.
    const auto timer = rural ? interfaces::SplashTimer::Timer_GH00 : interfaces::SplashTimer::Timer_GouKa;
    const bool taken = interfaces::WaitForInsuranceReply(timer, reply, this) == interfaces::mrOk;
    if (taken) {
        // Kept beyond this call because BtnConfirmClick passes the reply's name to the save.
        m_reply = reply;
        edYBICKH->setText(reply.cardNo.trimmed());
        edYBH000->setText(reply.personId.trimmed());
        edTYDWMC->setText(reply.employerName.trimmed());
        if (reply.personId.trimmed() != edBRZJBH->text().trimmed())
            edBRZJBH->setText(reply.personId.trimmed());
        const bool ruralCentre = common::GetRuralCoopFlag(edYBZXMC->currentText().trimmed()) == u"1";
        // Takes the sex from the reply, with the railway choice, a card number that differs from
        // the person id, the rural flag of the centre on the screen and two settings all bearing
        // on how it is read.
        edBRXB00->setCurrentText(InsuranceReplySex(reply.sex, m_railway, reply.cardNo.trimmed() != reply.personId.trimmed(), ruralCentre,
                                                   session::chargeParameters.insurance.paramYbbrxb, session::parameterValue(S("ZY_NBBRXB"), S("0"))));
        // Sex can be picked by hand only while the box is empty after the reply.
        edBRXB00->setEnabled(edBRXB00->currentText().isEmpty());
        // The reply's own birth date comes first. Without it the date is worked out from the
        // person id and age, a blank age counting as "0".
        const QDate birth = !reply.birthDate.trimmed().isEmpty()
                                ? common::YmdToDate(reply.birthDate.trimmed()).date()
                                : common::GetInsuranceBirthDate(reply.personId, reply.age.trimmed().isEmpty() ? S("0") : reply.age).date();
        if (birth.isValid()) {
            edBRCSRQ->setDate(birth);
            // Must follow setDate, whose handler fills the age itself and would overwrite this.
            // The value is the plain difference of years: in January 2024 a patient born in
            // December 2000 gets 2024 - 2000 = 24.
            edBRLL00_2->setText(QString::number(clock().now().date().year() - birth.year()));
        }
    }
    // This comes last so that locking has the final word over the sex box enabled above. It also
    // runs when the wait did not end with mrOk.
    LockInsuredFields(reply.centreName);
}

// Confirm needs name, sex, record number and fee class. The connections in the constructor call
// this whenever one of the four changes; a further required field needs a connection of its own
// there.
void TfrmMZSF_ShowPsnInfo::enableConfirm()
{
    BtnConfirm->setEnabled(!edBRXM00->text().isEmpty() && !edBRXB00->currentText().isEmpty() && !edBRBLH0->text().isEmpty() &&
                           !edBRFBMC->currentText().isEmpty());
}

// For class 3 the button fetches insurance data instead. Otherwise it finds the patient who holds
// the card and remembers him for linkAccount; nothing is linked until BtnZFZHDY is pressed, which
// is why the focus moves there.
void TfrmMZSF_ShowPsnInfo::readCard()
{
    if (InsuranceFeeClassNo == 3) {
        FetchInsuranceInfo();
        return;
    }
    PromptInsertCard(1);
    edICKH00_1->setText(ReadAndCheckIcCard(S("1")).cardNo);
    const db::ResultSet rows = hisDb().query(S(" select   BRID00, FBBH00  from  VW_BM_BRXXB0    where  ICKH00 = :card"),
                                             {{S("card"), edICKH00_1->text().trimmed()}});
    // An unknown card is cleared from the screen and the remembered patient reset, so a card read
    // before it cannot be linked by mistake.
    if (rows.empty()) {
        ui::message(this, S("系统提示"), S("系统查找不到该就诊卡对应的病人的账户信息，请重新输入卡号进行查找!"), ui::Icon::Information);
        edICKH00_1->clear();
        LinkedPatientId = 0;
        return;
    }
    LinkedPatientId = rows.first().integer(u"BRID00");
    LinkedFeeClassNo = rows.first().str(u"FBBH00");
    BtnZFZHDY->setFocus();
}

// An empty result means the accounts were linked, and nothing is shown. Otherwise the text is the
// reason for refusal.
void TfrmMZSF_ShowPsnInfo::linkAccount()
{
    const auto refusal = LinkSelfPayAccount(hisDb(), PatientId, LinkedPatientId, LinkedFeeClassNo);
    if (!refusal)
        return;
    // The case is told apart by its exact wording, so a change to this message in
    // LinkSelfPayAccount has to be repeated here, or it will appear as an untitled warning.
    if (*refusal == u"自费账户对应失败，请将情况反馈给管理员！")
        ui::message(this, S("提示"), *refusal, ui::Icon::Information);
    else
        ui::message(this, QString(), *refusal, ui::Icon::Warning);
}

// The auditor's check comes first; if it fails, the replacement is not started.
void TfrmMZSF_ShowPsnInfo::replaceInsuranceCard()
{
    ui::DialogAsk ask(this);
    if (!widgets::CheckAuditorIfRequired(windowTitle(), S("审核人"), S("SF_SHRXKHWH"), S("-1")) ||
        !interfaces::ReplaceInsuranceCard(ask, PatientId))
        return;
    // The stored row is read back so that a later confirm does not save the form's earlier values
    // over it. Just these five fields are refreshed; other edits on the screen stay.
    const db::ResultSet r = hisDb().query(S("select BRXM00, BRXB00, TYDWMC, YBKH00, YBID00 from BM_BRXXB0 where BRID00 = :brid"),
                                          {{S("brid"), PatientId}});
    if (r.empty())
        return;
    edBRXM00->setText(r.first().str(u"BRXM00"));
    edBRXB00->setCurrentText(r.first().str(u"BRXB00"));
    edTYDWMC->setText(r.first().str(u"TYDWMC"));
    edYBICKH->setText(r.first().str(u"YBKH00"));
    edYBH000->setText(r.first().str(u"YBID00"));
}

// Fills the form from an identity card without saving. A read that fails without an error text
// ends silently.
void TfrmMZSF_ShowPsnInfo::readIdCard()
{
    const interfaces::IdCardRead read = interfaces::ReadIdCard(session::gIdCardReaderPort);
    if (!read.read()) {
        if (!read.error.isEmpty())
            ui::message(this, QString(), read.error, ui::Icon::Information);
        return;
    }
    const interfaces::TIcdInfo& card = read.holder;
    // The question is asked only if a name is present and differs from the card's; answering no
    // leaves all fields untouched.
    const QString typed = edBRXM00->text().trimmed();
    if (!typed.isEmpty() && typed != card.name.trimmed() &&
        !ui::DialogAsk(this).yes(S("身份证读卡确认"), S("身份证姓名跟输入姓名不一致，身份证是否是该病人的?")))
        return;
    edBRXM00->setText(card.name.trimmed());
    // "女" and "2" give female; anything else, a blank included, gives male.
    edBRXB00->setCurrentText(card.sex.trimmed() == u"女" || card.sex.trimmed() == u"2" ? S("女") : S("男"));
    // The first eight characters are used, so "19800115" followed by more text still gives 15
    // January 1980. An invalid date keeps the one on the screen.
    const QDate birth = QDate::fromString(card.birthDate.trimmed().left(8), S("yyyyMMdd"));
    if (birth.isValid())
        edBRCSRQ->setDate(birth);
    edBRMZ00->setCurrentText(card.nation.trimmed());
    edBRZJBH->setText(card.idNo.trimmed());
    edBRJTDZ->setText(card.address.trimmed());
    // This read's photo is kept by this editor for this patient only.
    m_photo.clear();
    // A photo that can be decoded is stored as JPG whatever its format was. A missing or
    // unreadable one leaves m_photo empty.
    QImage image;
    if (!card.photo.isEmpty() && image.loadFromData(card.photo)) {
        QBuffer buffer(&m_photo);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
    }
}

// Takes the texts as they stand, untrimmed, hidden and disabled controls included. A new field has
// to be added both here and in FillFrom, or the save would not carry the loaded value.
PatientEditForm TfrmMZSF_ShowPsnInfo::form() const
{
    PatientEditForm f;
    f.patientId = PatientId;
    f.name = edBRXM00->text();
    f.sex = edBRXB00->currentText();
    f.recordNo = edBRBLH0->text();
    f.mrn = edMRN000->text();
    f.feeClass = edBRFBMC->currentText();
    f.centre = edYBZXMC->currentText();
    f.insCardNo = edYBICKH->text();
    f.insPersonId = edYBH000->text();
    f.publicNo = edGFZH00->text();
    f.certKind = edBRZJLX->currentText();
    f.certNo = edBRZJBH->text();
    f.marital = edBRHYZK->currentText();
    f.blood = edBRXX00->currentText();
    f.occupation = edBRZY00->currentText();
    f.nation = edBRMZ00->currentText();
    f.nationality = edBRGJ00->text();
    f.nativePlace = edJG0000->text();
    f.region = edBRDYFW->currentText();
    f.phone = edBRDH00->text();
    f.address = edBRJTDZ->text();
    f.province = edBRDZSF->text();
    f.city = edBRDZS0->text();
    f.town = edBRDZZ0->text();
    f.village = edBRSZC0->text();
    f.postCode = edBRYB00->text();
    f.unitId = edTYDWID->text();
    f.unitName = edTYDWMC->text();
    f.contactName = edBRLXXM->text();
    f.contactRelation = edBRLXGX->text();
    f.contactPhone = edBRLXDH->text();
    f.contactAddress = edBRLXDZ->text();
    f.workState = edBRZTQK->currentText();
    f.health = edBRJKQK->text();
    f.visitKind = edBRLX00->currentText();
    f.specialCategory = edTSSXLB->currentText();
    f.birthDate = edBRCSRQ->date();
    f.privileged = ChkboxYD->isChecked();
    f.priority = CheckBox_YX->isChecked();
    f.maternity = CBSFSY->isChecked();
    f.blacklisted = CBHMDBR->isChecked();
    f.photo = m_photo;
    return f;
}

// Checks and writing happen in SavePatientRecord; this supplies the form, the loaded state and two
// hooks for steps that need the user interface.
void TfrmMZSF_ShowPsnInfo::BtnConfirmClick()
{
    ui::DialogAsk ask(this);
    PatientSaveHooks hooks;
    hooks.checkAuditor = [this] { return widgets::CheckAuditorIfRequired(windowTitle(), S("审核人"), S("SF_SHRXKHWH"), S("-1")); };
    // The hook holds a reference to ask, so it must not be kept beyond this call.
    hooks.submitCitizenInfo = [&ask](const QString& card) { interfaces::SubmitCitizenInfo(ask, hisDb(), card, 1); };
    // The blacklist parameter that shows or hides the tick box is passed too, so the save knows
    // whether the box was in use.
    const PatientSaveOutcome out =
        SavePatientRecord(hisDb(), ask, form(), InsuranceFeeClassNo, LoadedName, m_reply.name, session::gOperatorId, session::gOperatorName,
                          session::parameterValue(S("SF_BRJKSFQYHMD"), S("N")) == u"Y", hooks);
    if (out.saved) {
        // Closing leads to the window's deletion, so nothing after it should touch the window.
        close();
        return;
    }
    // Only an outcome with this caption is shown here; for any other refusal just the focus moves.
    if (out.caption == u"操作失败")
        ui::ShowMessageForm(out.caption, out.message, out.detail);
    // The focus target is an object name, so renaming a control silently breaks the jump:
    // findChild returns null and the focus stays where it was.
    if (!out.focus.isEmpty())
        if (auto* w = findChild<QWidget*>(out.focus))
            w->setFocus();
}

void TfrmMZSF_ShowPsnInfo::pickUnit()
{
    PickContractUnit(this, edTYDWID, edTYDWMC);
}

// Turns the age into a birth date when the focus leaves one of the two fields. An empty field
// changes nothing and counts as fine.
bool TfrmMZSF_ShowPsnInfo::ageLeft(QLineEdit* field)
{
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return true;
    bool number = false;
    int value = text.toInt(&number);
    // More than 12 months is reset to 0: 13 becomes 0 while 12 is kept. The years are not raised
    // in return.
    if (field == edBRYY00_2 && number && value > 12) {
        field->setText(S("0"));
        value = 0;
    }
    if (!number) {
        field->selectAll();
        field->setFocus();
        return false;
    }
    // A blank partner field counts as 0 and is shown as such, so years alone are enough to get a
    // date.
    QLineEdit* other = field == edBRLL00_2 ? edBRYY00_2 : edBRLL00_2;
    if (other->text().trimmed().isEmpty())
        other->setText(S("0"));
    const int years = field == edBRLL00_2 ? value : edBRLL00_2->text().trimmed().toInt();
    const int months = field == edBRYY00_2 ? value : edBRYY00_2->text().trimmed().toInt();
    // The present date is passed in with the age. If the date changes, its handler rewrites both
    // age fields.
    edBRCSRQ->setDate(BirthDateFromAge(clock().now().date(), edBRCSRQ->date(), years, months));
    return true;
}

// Handles leaving an age field, Ctrl+W on the record number, Space on the unit name, and Enter.
// Returning true swallows a key; other events go on to the control.
bool TfrmMZSF_ShowPsnInfo::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == edBRLL00_2 || watched == edBRYY00_2) && event->type() == QEvent::FocusOut) {
        ui::guard(this, [&] { ageLeft(static_cast<QLineEdit*>(watched)); });
        // The event is passed on, because the field itself must still learn that it lost the
        // focus.
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == edBRBLH0 && key->key() == Qt::Key_W && key->modifiers().testFlag(Qt::ControlModifier)) {
        edBRBLH0->setReadOnly(false);
        return true;
    }
    // Space opens the unit picker and is swallowed, so a space cannot be typed into this field.
    if (watched == edTYDWMC && key->key() == Qt::Key_Space) {
        ui::guard(this, [&] { pickUnit(); });
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    // Enter goes from years to months if that field is visible, else straight to the record
    // number. Moving the focus also triggers the focus-out branch above, so the birth date is
    // brought up to date.
    if (watched == edBRLL00_2) {
        (edBRYY00_2->isVisible() ? static_cast<QWidget*>(edBRYY00_2) : edBRBLH0)->setFocus();
        return true;
    }
    if (watched == edBRYY00_2) {
        edBRBLH0->setFocus();
        return true;
    }
    // Buttons have no filter installed, so Enter on them is not turned into a move to the next
    // control.
    focusNextChild();
    return true;
}

} // namespace his::cards
