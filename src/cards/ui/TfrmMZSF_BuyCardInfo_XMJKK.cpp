#include "TfrmMZSF_BuyCardInfo_XMJKK.h"

#include "cards/engine/CardIssue.h"
#include "cards/engine/RegionalCardIssue.h"
#include "common/ui/DbErrorDisplay.h"
#include "common/engine/Lookups.h"
#include "common/ui/Session.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/CitizenCards.h"
#include "interfaces/engine/VoiceShow.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "shell/engine/Commands.h"
#include "widgets/engine/CommandWindow.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"
#include "widgets/ui/TfrmdisplayinputBDE.h"
#include "slips/ui/DepositSlipPrinting.h"
#include "slips/ui/FirstPagePrinting.h"
#include "common/engine/DateConversions.h"
#include "slips/ui/PatientSlipPrinting.h"
#include "templates/ui/TemplatePrinting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcHealthCardWindow, "his.cards.healthcardwindow")

namespace his::cards {

namespace {

QDate healthToday() { return hisDb().serverNow().date(); }

QLineEdit* hcLine(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    return e;
}

QComboBox* hcList(QWidget* parent, const char* name, const QStringList& items, bool editable = true)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(S(name));
    c->setEditable(editable);
    c->addItems(items);
    return c;
}

QStringList hcColumn(const db::ResultSet& rows, QStringView column)
{
    QStringList out;
    for (const db::Row& r : rows)
        out << r.str(column).trimmed();
    return out;
}

// The window's part of the save: the card in the reader.
class ReaderDesk : public HealthCardDesk {
public:
    bool readCard(QString& cardNo, QString& innerNo) override
    {
        QString kind = S("YB-XMJK");
        interfaces::gCardNo.clear();
        interfaces::gCardNoCopy.clear();
        if (!interfaces::ReadIcCard(S("2"), kind))
            return false;
        cardNo = interfaces::gCardNo.trimmed();
        innerNo = interfaces::gCardNoCopy.trimmed();
        return true;
    }
};

} // namespace

TfrmMZSF_BuyCardInfo_XMJKK::TfrmMZSF_BuyCardInfo_XMJKK(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_BuyCardInfo_XMJKK"));
    setWindowTitle(S("门诊病人建卡登记"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    rbZSKJK = new QRadioButton(S("正式卡建卡(&Z)"), this);
    rbZSKJK->setObjectName(S("rbZSKJK"));
    rbZSKJK->setChecked(true);
    rbLSKJK = new QRadioButton(S("临时卡建卡(&L)"), this);
    rbLSKJK->setObjectName(S("rbLSKJK"));
    rbWYKJK = new QRadioButton(S("外院卡建卡(&W)"), this);
    rbWYKJK->setObjectName(S("rbWYKJK"));
    for (QRadioButton* r : {rbZSKJK, rbLSKJK, rbWYKJK})
        top->addWidget(r);
    layout->addLayout(top);

    auto* box = new QGroupBox(S("病人基本信息"), this);
    auto* g = new QGridLayout(box);
    int row = 0, col = 0;
    const auto put = [&](const char* caption, QWidget* w) {
        g->addWidget(new QLabel(S(caption), box), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
        if (++col == 3) {
            col = 0;
            ++row;
        }
    };
    edBRXM00 = hcLine(box, "edBRXM00");
    put("姓    名", edBRXM00);
    edBRXB00 = hcList(box, "edBRXB00", {S("男"), S("女")}, false);
    put("性    别", edBRXB00);
    edBRCSRQ = new QDateEdit(box);
    edBRCSRQ->setObjectName(S("edBRCSRQ"));
    edBRCSRQ->setDisplayFormat(S("yyyy-MM-dd"));
    put("出生日期", edBRCSRQ);
    auto* age = new QWidget(box);
    auto* ageRow = new QHBoxLayout(age);
    ageRow->setContentsMargins(0, 0, 0, 0);
    edBRLL00_2 = hcLine(age, "edBRLL00_2");
    edBRLL00_2->setMaxLength(3);
    edBRYY00_2 = hcLine(age, "edBRYY00_2");
    edBRYY00_2->setMaxLength(2);
    edBRYY00_2->setText(S("0"));
    lbSui = new QLabel(S("岁"), age);
    lbYue = new QLabel(S("月"), age);
    ageRow->addWidget(edBRLL00_2);
    ageRow->addWidget(lbSui);
    ageRow->addWidget(edBRYY00_2);
    ageRow->addWidget(lbYue);
    put("年    龄", age);
    edBRBLH0 = hcLine(box, "edBRBLH0");
    put("病 历 号", edBRBLH0);
    edBRFBMC = hcLine(box, "edBRFBMC");
    edBRFBMC->setText(S("自费"));
    edBRFBMC->setReadOnly(true);
    put("费    别", edBRFBMC);
    edYBZXMC = hcLine(box, "edYBZXMC");
    edYBZXMC->setText(S("非医保"));
    edYBZXMC->setReadOnly(true);
    put("投保类别", edYBZXMC);
    edBRDYFW = hcList(box, "edBRDYFW", {S("本市"), S("本郊县(乡镇)"), S("其它"), S("本省其它地区"), S("外地")});
    put("地域范围", edBRDYFW);
    edBRZJBH = hcLine(box, "edBRZJBH");
    put("证件号码", edBRZJBH);
    edBRZJLX = hcList(box, "edBRZJLX", {S("身份证"), S("军官证"), S("学生证")});
    put("证件类型", edBRZJLX);
    QStringList jobs;
    for (const char* j : {"干部", "工人", "农民", "学生", "离退休", "待业", "无", "个体", "医生", "婴儿", "儿童", "教师", "教授",
                          "工程师", "技术员", "营业员", "售货员", "服务员", "厨师", "司机", "军人", "职工", "临时工", "家务",
                          "新生儿", "其他"})
        jobs << S(j);
    edBRZY00 = hcList(box, "edBRZY00", QStringList{QString()} + jobs);
    put("职    业", edBRZY00);
    edBRXX00 = hcList(box, "edBRXX00", {QString(), S("A型"), S("B型"), S("O型"), S("AB型")});
    put("血型", edBRXX00);
    edBRMZ00 = hcList(box, "edBRMZ00", NationNames());
    put("民    族", edBRMZ00);
    edBRHYZK = hcList(box, "edBRHYZK", {QString(), S("已婚"), S("未婚")});
    put("婚姻状况", edBRHYZK);
    edBRZTQK = hcList(box, "edBRZTQK", {});
    put("职退情况", edBRZTQK);
    edBRJKQK = hcLine(box, "edBRJKQK");
    put("健康状况", edBRJKQK);
    edBRGJ00 = hcLine(box, "edBRGJ00");
    edBRGJ00->setText(S("中国"));
    put("国    籍", edBRGJ00);
    edBRDH00 = hcLine(box, "edBRDH00");
    put("家庭电话", edBRDH00);
    edBRYB00 = hcLine(box, "edBRYB00");
    put("邮      编", edBRYB00);
    edBRDZSF = hcLine(box, "edBRDZSF");
    put("地址(省)", edBRDZSF);
    edBRDZS0 = hcLine(box, "edBRDZS0");
    put("市(县区)", edBRDZS0);
    edBRDZZ0 = hcLine(box, "edBRDZZ0");
    put("镇(乡、办事处)", edBRDZZ0);
    edBRJTDZ = hcLine(box, "edBRJTDZ");
    put("村(居委会)", edBRJTDZ);
    edBRLX00 = hcList(box, "edBRLX00", {S("初诊"), S("复诊")});
    put("病人类型", edBRLX00);
    edBRLXXM = hcLine(box, "edBRLXXM");
    put("联 系 人", edBRLXXM);
    edBRLXGX = hcLine(box, "edBRLXGX");
    put("关    系", edBRLXGX);
    edBRLXDH = hcLine(box, "edBRLXDH");
    put("联系电话", edBRLXDH);
    edBRLXDZ = hcLine(box, "edBRLXDZ");
    put("联系地址", edBRLXDZ);
    edTYDWMC = hcLine(box, "edTYDWMC");
    put("单位名称", edTYDWMC);
    edMRN000 = hcLine(box, "edMRN000");
    edMRN000->setReadOnly(true);
    put("病 案 号", edMRN000);
    edJKKH00 = hcLine(box, "edJKKH00");
    put("卡    号", edJKKH00);
    ChkboxYD = new QCheckBox(S("优待"), box);
    ChkboxYD->setObjectName(S("ChkboxYD"));
    put("", ChkboxYD);
    edTYDWID = hcLine(box, "edTYDWID");
    edICKH00 = hcLine(box, "edICKH00");
    edTYDWID->hide();
    edICKH00->hide();
    EditZCMC = new widgets::TInputEditBDE(box);
    EditZCMC->setObjectName(S("EditZCMC"));
    widgets::TQueryOption o;
    o.TableName = S("BM_BRXXZD");
    o.FieldList = QStringList{S("MC0000"), S("地点名称"), S("12"), S("是"), S("PY0000"), S("拼音编码"), S("12"), S("是"),
                              S("WB0000"), S("五笔编码"), S("12"), S("是"), S("XXZDID"), S("XXZDID"), S("6"), S("否")};
    o.FieldNumber = 4;
    o.InputFieldBM = S("XXZDID");
    o.InputFieldMC = S("MC0000");
    o.InputFieldPYM = S("PY0000");
    o.InputFieldWBM = S("WB0000");
    EditZCMC->QueryOption = o;
    EditZCMC->setDataBaseName(S("His_DB"));
    EditZCMC->InputFieldIndex = widgets::TSRMValue::svPYM;
    EditZCMC->hide();
    layout->addWidget(box);

    auto* account = new QGroupBox(S("病人账户信息(&G)"), this);
    auto* a = new QGridLayout(account);
    edJFLBMC = hcList(account, "edJFLBMC", {});
    edBJJE00 = hcLine(account, "edBJJE00");
    edTYJE00 = hcLine(account, "edTYJE00");
    edYXQFJE = hcLine(account, "edYXQFJE");
    for (QLineEdit* e : {edBJJE00, edTYJE00, edYXQFJE}) {
        e->setReadOnly(true);
        e->setText(S("0"));
    }
    edYJJE00 = hcLine(account, "edYJJE00");
    rbCash00 = new QRadioButton(S("现金(&X)"), account);
    rbCash00->setObjectName(S("rbCash00"));
    rbCash00->setChecked(true);
    rbYHZZ00 = new QRadioButton(S("转账(&Y)"), account);
    rbYHZZ00->setObjectName(S("rbYHZZ00"));
    edZPH000 = hcLine(account, "edZPH000");
    edZPYH00 = hcLine(account, "edZPYH00");
    edZZDW00 = hcLine(account, "edZZDW00");
    for (QLineEdit* e : {edZPH000, edZPYH00, edZZDW00})
        e->setReadOnly(true);
    int ar = 0;
    for (auto [caption, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"账户类别", edJFLBMC}, {"报警金额", edBJJE00}, {"停用金额", edTYJE00}, {"允许欠费", edYXQFJE}, {"预交金额", edYJJE00},
             {"", rbCash00}, {"", rbYHZZ00}, {"支票号", edZPH000}, {"开户银行", edZPYH00}, {"转账单位", edZZDW00}}) {
        a->addWidget(new QLabel(S(caption), account), ar / 4, (ar % 4) * 2);
        a->addWidget(w, ar / 4, (ar % 4) * 2 + 1);
        ++ar;
    }
    layout->addWidget(account);

    auto* bottom = new QHBoxLayout;
    edYJJPJH = hcLine(this, "edYJJPJH");
    edYJJPJH->setToolTip(S("预交金票据的号码"));
    edYJJPJH->setText(S("0"));
    bottom->addWidget(new QLabel(S("票据序号"), this));
    bottom->addWidget(edYJJPJH);
    ckGetBLF000 = new QCheckBox(S("病历本费(&S)"), this);
    ckGetBLF000->setObjectName(S("ckGetBLF000"));
    ckGetBLF000->setChecked(true);
    BtnConfirm = new QPushButton(S("确定(&Q)"), this);
    BtnConfirm->setObjectName(S("BtnConfirm"));
    BtnConfirm->setEnabled(false);
    BtnCancel = new QPushButton(S("取消(&C)"), this);
    BtnCancel->setObjectName(S("BtnCancel"));
    for (QWidget* w : std::initializer_list<QWidget*>{ckGetBLF000, BtnConfirm, BtnCancel})
        bottom->addWidget(w);
    layout->addLayout(bottom);

    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    for (QRadioButton* kind : {rbZSKJK, rbLSKJK, rbWYKJK})
        connect(kind, &QRadioButton::clicked, this, [this, kind] { ui::guard(this, [&] { kindClick(kind); }); });
    connect(BtnConfirm, &QPushButton::clicked, this, guarded([this] { BtnConfirmClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
    for (QRadioButton* r : {rbCash00, rbYHZZ00})
        connect(r, &QRadioButton::clicked, this, guarded([this] { payKindClick(); }));
    connect(edBRCSRQ, &QDateEdit::dateChanged, this, guarded([this] { birthDateChanged(); }));
    for (QLineEdit* e : {edBRLL00_2, edBRYY00_2})
        connect(e, &QLineEdit::textEdited, this, guarded([this] { ageTyped(); }));
    for (QLineEdit* e : {edBRXM00, edBRZJBH, edBRBLH0, edBRGJ00, edBRJKQK, edBRLXDH, edBRDH00, edBRJTDZ, edBRLXXM, edBRLXGX, edBRLXDZ,
                         edBRYB00, edICKH00, edJKKH00, edYJJE00, edZPH000, edZPYH00, edZZDW00, edYJJPJH, edMRN000})
        connect(e, &QLineEdit::textChanged, this, guarded([this] { fieldChanged(); }));
    for (QComboBox* c : {edBRXB00, edBRZJLX, edBRHYZK, edBRZTQK, edBRMZ00, edBRZY00, edBRDYFW, edJFLBMC})
        connect(c, &QComboBox::currentTextChanged, this, guarded([this] { fieldChanged(); }));
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QDateEdit*>(w))
            w->installEventFilter(this);
}

TfrmMZSF_BuyCardInfo_XMJKK::~TfrmMZSF_BuyCardInfo_XMJKK() = default;

bool TfrmMZSF_BuyCardInfo_XMJKK::applySetup(const widgets::SetupCall&)
{
    return false;
}

void TfrmMZSF_BuyCardInfo_XMJKK::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        ui::guard(this, [this] { FormShow(); });
    }
    QTimer::singleShot(0, this, [this] { edBRXM00->setFocus(); });
}

void TfrmMZSF_BuyCardInfo_XMJKK::FormShow()
{
    db::Connection& db = hisDb();
    m_settings = HealthCardSettings::load();
    m_filling = true;
    edBRCSRQ->setDate(healthToday());
    if (session::gAutoReceiptNo.trimmed() == u"1") {
        edYJJPJH->setReadOnly(true);
        edYJJPJH->setText(cards::CurrentDepositReceiptNo(db, session::gOperatorId));
    } else {
        edYJJPJH->setText(S("0"));
    }
    edBJJE00->setText(session::parameterValue(S("SF_ZHBJJE"), S("0")).trimmed());
    edTYJE00->setText(session::parameterValue(S("SF_ZHTYJE"), S("0")).trimmed());
    edBRLL00_2->clear();
    edJFLBMC->clear();
    edBRZTQK->clear();
    if (session::parameterValue(S("SF_BRNLSFXSDY"), S("N")).trimmed() != u"Y") {
        edBRLL00_2->setFixedWidth(60);
        for (QWidget* w : std::initializer_list<QWidget*>{lbSui, lbYue, edBRYY00_2})
            w->hide();
    }
    QLineEdit* fields[] = {edBRDZSF, edBRDZS0, edBRDZZ0, edBRJTDZ};
    for (int level = 1; level <= 4; ++level) {
        const db::ResultSet rows = db.query(S("SELECT MC0000, XXZDID FROM BM_BRXXZD WHERE ZDLB00 = :lb AND SFMRZ0 = '0' ORDER BY XXZDID LIMIT 1"),
                                            {{S("lb"), QString::number(level)}});
        fields[level - 1]->setText(rows.empty() ? (level == 1 ? S("芸台省") : QString()) : rows.first().str(u"MC0000").trimmed());
        if (level <= 3)
            AddressIds[level - 1] = rows.empty() ? S("0") : QString::number(rows.first().integer(u"XXZDID"));
    }
    edJFLBMC->addItems(hcColumn(db.query(S(" select *   from   VW_SF_BRJFLB  where  JFLBID <> 0  ")), u"JFLBMC"));
    const int deposit = edJFLBMC->findText(S("门诊预交金"));
    if (deposit >= 0)
        edJFLBMC->setCurrentIndex(deposit);
    else
        edJFLBMC->setEditText(S("门诊预交金"));
    edBRZTQK->addItems(hcColumn(db.query(S(" select * from   BM_BRZTB0  ")), u"ZTMC00"));
    ckGetBLF000->setChecked(session::parameterValue(S("SF_SYDJSBBGBF"), S("N")).trimmed() == u"Y");
    m_filling = false;
    kindClick(rbZSKJK);
}

void TfrmMZSF_BuyCardInfo_XMJKK::kindClick(QRadioButton* kind)
{
    HealthCardKind chosen = HealthCardKind::Formal;
    if (kind == rbLSKJK)
        chosen = HealthCardKind::Temporary;
    if (kind == rbWYKJK) {
        ui::DialogAsk ask(this);
        if (!ask.yes(S("提示"), S("确定要进行外院卡建卡登记吗？")))
            return;
        chosen = HealthCardKind::Outside;
    }
    m_kind = chosen;
    ClearPatientFields();
    PrepareCardMode(chosen);
}

void TfrmMZSF_BuyCardInfo_XMJKK::ClearPatientFields()
{
    m_filling = true;
    for (QLineEdit* e : {edBRXM00, edBRBLH0, edBRZJBH, edBRJKQK, edBRJTDZ, edBRDH00, edBRYB00, edBRLXXM, edBRLXDH, edBRLXGX, edBRLXDZ,
                         edTYDWMC, edTYDWID, edICKH00, edJKKH00})
        e->clear();
    for (QComboBox* c : {edBRHYZK, edBRZY00, edBRXX00})
        c->setCurrentIndex(0);
    edBRZTQK->setEditText(QString());
    edBRXB00->setCurrentText(S("男"));
    // The nation list's own entry for "汉".
    edBRMZ00->setCurrentIndex(edBRMZ00->findText(S("汉族")));
    edBRZJLX->setCurrentText(S("身份证"));
    edBRGJ00->setText(S("中国"));
    edBRFBMC->setText(S("自费"));
    edBRDYFW->setCurrentText(S("本市"));
    edBRLX00->setCurrentText(S("初诊"));
    m_filling = false;
    fieldChanged();
}

void TfrmMZSF_BuyCardInfo_XMJKK::PrepareCardMode(HealthCardKind kind)
{
    if (kind == HealthCardKind::Temporary)
        return MakeTemporaryCard();
    if (kind != HealthCardKind::Outside)
        return;
    try {
        QString type = session::gInsuranceCardType;
        if (!interfaces::ReadIcCard(S("2"), type))
            return;
        edICKH00->setText(interfaces::gCardNo.trimmed());
        const OutsideCardCheck check = CheckOutsideCard(hisDb(), m_settings, interfaces::gCardNo);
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
        m_filling = true;
        edBRXM00->setText(out.value(0));
        edBRXB00->setCurrentText(out.value(1));
        const QString birth = out.value(3);
        const QDate date = QDate::fromString(birth.left(4) + birth.mid(5, 2) + birth.mid(8, 2), S("yyyyMMdd"));
        edBRCSRQ->setDate(birth.isEmpty() || !date.isValid() ? healthToday() : date);
        edBRMZ00->setCurrentText(out.value(4));
        edBRZJBH->setText(out.value(6));
        edBRGJ00->setText(out.value(7));
        edBRLXDZ->setText(out.value(8));
        edBRYB00->setText(out.value(9));
        edBRDH00->setText(out.value(10));
        edBRZY00->setCurrentText(out.value(11));
        edJKKH00->setText(check.citizenNo);
        m_filling = false;
        fieldChanged();
    } catch (const std::exception& e) {
        m_filling = false;
        ui::ShowMessageForm(S("错误"), S("提取市民信息有误！"), QString::fromUtf8(e.what()));
    }
}

void TfrmMZSF_BuyCardInfo_XMJKK::MakeTemporaryCard()
{
    ui::DialogAsk ask(this);
    const TemporaryCard card = cards::MakeTemporaryCard(hisDb(), ask, m_settings);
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

void TfrmMZSF_BuyCardInfo_XMJKK::fieldChanged()
{
    if (m_filling)
        return;
    if (!edBRLL00_2->hasFocus() && !edBRYY00_2->hasFocus()) {
        const QSignalBlocker b(edBRLL00_2);
        edBRLL00_2->setText(QString::number(healthToday().year() - edBRCSRQ->date().year()));
    }
    BtnConfirm->setEnabled(!edBRXM00->text().trimmed().isEmpty() && !edBRXB00->currentText().trimmed().isEmpty()
                           && !edBRBLH0->text().trimmed().isEmpty() && !edBRFBMC->text().trimmed().isEmpty()
                           && !edYJJPJH->text().trimmed().isEmpty());
}

void TfrmMZSF_BuyCardInfo_XMJKK::birthDateChanged()
{
    if (m_filling || edBRLL00_2->hasFocus() || edBRYY00_2->hasFocus())
        return;
    const qint64 months = qint64(std::trunc(double(edBRCSRQ->date().daysTo(healthToday())) / 30.4375));
    const QSignalBlocker a(edBRLL00_2), b(edBRYY00_2);
    edBRLL00_2->setText(QString::number(months / 12));
    edBRYY00_2->setText(QString::number(months % 12));
    fieldChanged();
}

void TfrmMZSF_BuyCardInfo_XMJKK::ageTyped()
{
    const QDate today = healthToday();
    const QDate start = today.addDays(edBRCSRQ->date().day() - today.day());
    const int back = edBRLL00_2->text().trimmed().toInt() * 12 + edBRYY00_2->text().trimmed().toInt();
    const QDate birth = start.addMonths(-back);
    if (birth.isValid()) {
        const QSignalBlocker b(edBRCSRQ);
        edBRCSRQ->setDate(birth);
    }
    fieldChanged();
}

void TfrmMZSF_BuyCardInfo_XMJKK::pickAddress(int level, QLineEdit* field)
{
    QString filter = S(" SFYX00='Y' and ZDLB00=") + QString::number(level);
    if (level >= 2)
        filter += S("  and (FJDID0=0 OR FJDID0=") + QString::number(AddressIds[level - 2].toLongLong()) + u')';
    EditZCMC->QueryOption.FilterStr = filter;
    AddressLevel = level;
    EditZCMC->setParent(field->parentWidget());
    EditZCMC->setGeometry(field->geometry());
    EditZCMC->setText(level == 1 ? QString() : field->text().trimmed());
    if (level == 4)
        field->setText(edBRDZZ0->text().trimmed());
    EditZCMC->ResultValues.clear();
    EditZCMC->show();
    EditZCMC->raise();
    EditZCMC->setFocus();
}

void TfrmMZSF_BuyCardInfo_XMJKK::addressChosen()
{
    if (!EditZCMC->isVisible() || AddressLevel == 0)
        return;
    QLineEdit* fields[] = {edBRDZSF, edBRDZS0, edBRDZZ0, edBRJTDZ};
    const int level = AddressLevel;
    const bool chosen = !EditZCMC->text().trimmed().isEmpty();
    if (chosen)
        fields[level - 1]->setText(EditZCMC->ResultValues.value(0, EditZCMC->text()).trimmed());
    if (level <= 3)
        AddressIds[level - 1] = chosen ? EditZCMC->ResultValues.value(3, S("0")) : S("0");
    EditZCMC->clear();
    EditZCMC->hide();
    AddressLevel = 0;
    fields[level - 1]->setFocus();
}

void TfrmMZSF_BuyCardInfo_XMJKK::pickUnit()
{
    std::unique_ptr<QWidget> window(shell::createWindow(S("TfrmMZSF_ShowTYDWMC"), this));
    auto* picker = qobject_cast<QDialog*>(window.get());
    if (!picker)
        return;
    if (ui::runModal(*picker) == QDialog::Accepted && picker->property("DWMC00").isValid()) {
        edTYDWID->setText(picker->property("DWID00").toString());
        edTYDWMC->setText(picker->property("DWMC00").toString());
    }
}

void TfrmMZSF_BuyCardInfo_XMJKK::payKindClick()
{
    const bool cash = rbCash00->isChecked();
    for (QLineEdit* e : {edZPH000, edZPYH00, edZZDW00})
        e->setReadOnly(cash);
    (cash ? static_cast<QWidget*>(edBJJE00) : edZPH000)->setFocus();
}

void TfrmMZSF_BuyCardInfo_XMJKK::recordNoExit()
{
    const QString record = edBRBLH0->text().trimmed();
    if (record.isEmpty())
        return;
    if (hisDb().queryValue(S("SELECT COUNT(*) AS ls_COUNT0 FROM BM_BRXXB0 WHERE BRBLH0 = :blh"), {{S("blh"), record}}).toInt() > 0) {
        ui::message(this, S("提示"), S("病人病历号已经存在,请重新输入!"), ui::Icon::Information);
        edBRBLH0->setFocus();
    }
}

bool TfrmMZSF_BuyCardInfo_XMJKK::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->parentWidget() && (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QDateEdit*>(w->parentWidget()))) {
        w = w->parentWidget();
        watched = w;
    }
    if (event->type() == QEvent::FocusOut) {
        if (watched == EditZCMC && (!EditZCMC->popup() || !EditZCMC->popup()->isVisible()))
            ui::guard(this, [&] { addressChosen(); });
        else if (watched == edBRBLH0)
            ui::guard(this, [&] { recordNoExit(); });
        else if (watched == edBRXM00)
            interfaces::SendVoiceShow(S("2"), S(" "));
        else if (watched == edYJJE00) {
            if (edYJJE00->text().trimmed().isEmpty())
                edYJJE00->setText(S("0"));
            else
                interfaces::SendVoiceShow(S("4"), edYJJE00->text().trimmed());
        }
        return false;
    }
    if (event->type() == QEvent::FocusIn && watched == edYJJE00)
        interfaces::SendVoiceShow(S("1"), edBRXM00->text().trimmed() + u' ' + edBRXB00->currentText() + u' ' + edBRFBMC->text());
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QString typed = key->text();
    if (watched == edBRXM00 && (typed == u"[" || typed == u"]"))
        return true;
    if ((watched == edBRLL00_2 || watched == edBRYY00_2) && !typed.isEmpty() && !enter && !typed.at(0).isDigit()
        && key->key() != Qt::Key_Backspace)
        return true;
    if (watched == edBRXB00 && !enter && !typed.isEmpty())
        return true;
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
        QLineEdit* levels[] = {edBRDZSF, edBRDZS0, edBRDZZ0, edBRJTDZ};
        for (int i = 0; i < 4; ++i)
            if (watched == levels[i]) {
                ui::guard(this, [&] { pickAddress(i + 1, levels[i]); });
                return true;
            }
        if (watched == edTYDWMC) {
            ui::guard(this, [&] { pickUnit(); });
            return true;
        }
    }
    if (!enter || !w || watched == EditZCMC)
        return false;
    ui::guard(this, [&] {
        if (watched == edBRBLH0) {
            const QString record = edBRBLH0->text().trimmed();
            if (record == u"*" || (record.isEmpty() && m_settings.autoRecordNo))
                edBRBLH0->setText(u'*' + QString::number(hisDb().nextValue(S("SQ_BM_BRXXB0_BRBLH0"))));
        }
        if (watched == edBRXB00)
            return edBRCSRQ->setFocus();
        if (watched == edBRCSRQ)
            return edBRLL00_2->setFocus();
        if (watched == edBRLL00_2)
            return (edBRYY00_2->isVisible() ? static_cast<QWidget*>(edBRYY00_2) : edBRBLH0)->setFocus();
        if (watched == edBRYY00_2)
            return edBRBLH0->setFocus();
        if (watched == edYJJE00) {
            if (BtnConfirm->isEnabled())
                BtnConfirm->setFocus();
            return;
        }
        if (watched == edBRDZSF) {
            const QString rule = session::gParamBrjksfyxxdz.trimmed();
            if (rule == u"Y")
                return edBRDZS0->setFocus();
            if (rule == u"YNN") {
                if (text::toGbk(edBRDZSF->text()).size() / 2 <= 9) {
                    ui::message(this, S("提示"), S("病人的地址字数不能小于10个字,请重新输入!"), ui::Icon::Information);
                    return edBRDZSF->setFocus();
                }
                return edJFLBMC->setFocus();
            }
            return edYJJE00->setFocus();
        }
        focusNextChild();
    });
    return true;
}

void TfrmMZSF_BuyCardInfo_XMJKK::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

HealthCardForm TfrmMZSF_BuyCardInfo_XMJKK::form() const
{
    HealthCardForm r;
    CardIssueForm& f = r.base;
    r.kind = m_kind;
    r.healthCardNo = edJKKH00->text();
    r.age = edBRLL00_2->text();
    for (int i = 0; i < edJFLBMC->count(); ++i)
        r.accountClasses << edJFLBMC->itemText(i);
    f.name = edBRXM00->text();
    f.sex = edBRXB00->currentText();
    f.birthDate = edBRCSRQ->date();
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
    f.payKind = rbCash00->isChecked() ? PayKind::Cash : PayKind::Transfer;
    f.accountNo = edZPH000->text();
    f.bank = edZPYH00->text();
    f.transferUnit = edZZDW00->text();
    f.warningLimit = edBJJE00->text();
    f.stopLimit = edTYJE00->text();
    f.arrears = edYXQFJE->text();
    f.receiptSerial = edYJJPJH->text();
    f.recordBookFee = ckGetBLF000->isChecked();
    f.preferential = ChkboxYD->isChecked();
    return r;
}

void TfrmMZSF_BuyCardInfo_XMJKK::BtnConfirmClick()
{
    db::Connection& db = hisDb();
    ui::DialogAsk ask(this);
    interfaces::SendVoiceShow(S("1"), edBRXM00->text() + u' ' + edBRXB00->currentText() + u' ' + edBRFBMC->text());
    HealthCardForm f = form();
    const CheckOutcome check = CheckHealthCardIssue(db, m_settings, f);
    m_filling = true;
    edBRZJLX->setCurrentText(f.base.certKind);
    edYJJPJH->setText(f.base.receiptSerial);
    edYJJE00->setText(f.base.deposit);
    edBRBLH0->setText(f.base.recordNo);
    m_filling = false;
    if (!check.passed) {
        if (!check.shown)
            ui::message(this, check.caption, check.text, check.icon);
        if (QWidget* w = check.focus.isEmpty() ? nullptr : findChild<QWidget*>(check.focus))
            w->setFocus();
        return;
    }
    ReaderDesk desk;
    HealthCardOutcome out;
    try {
        out = IssueHealthCard(db, ask, desk, m_settings, f, session::loggedInOperator());
    } catch (const std::exception& e) {
        common::ShowDbError(S("非法操作"), S("病人首页登记出现未知的错误,请稍侯再试!"), S("执行存储过程SP_SF_BRXX00_REG000失败,") + QString::fromUtf8(e.what()));
        BtnConfirm->setEnabled(true);
        return;
    }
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
    BtnConfirm->setEnabled(false);
    if (!out.save.saved) {
        if (!out.save.shown)
            ui::ShowMessageForm(S("操作失败"), out.save.message, out.save.detail);
        return;
    }
    DepositDocNo = out.save.depositDocNo;
    if (Money::parse(f.base.deposit.trimmed()).value_or(Money()) > Money())
        printDepositSlip(f, out);
    if (session::parameterValue(S("SF_MZBLH0")).trimmed() == u"1") {
        if (session::parameterValue(S("SF_PRINTBLSYZDY"), S("0")).trimmed().toInt() >= 1)
            templates::PrintMedicalRecordFirstPageTemplate(f.base.recordNo.trimmed(), this);
        else if (session::parameterValue(S("SF_MZBLSYGS")).trimmed() != u"1")
            slips::PrintMedicalRecordCover(f.base.name.trimmed(), f.base.sex,
                                           common::YmdToChineseDate(f.base.birthDate.toString(S("yyyyMMdd"))), f.base.recordNo.trimmed(),
                                           f.base.marital, f.base.contactPhone, this);
        else if (ckGetBLF000->isChecked())
            slips::PrintFirstPageOverprint({f.base.recordNo.trimmed(), f.base.name.trimmed(), f.base.sex, edBRLL00_2->text(), f.base.marital,
                                            f.base.occupation, f.base.unitName});
    }
    if (m_kind != HealthCardKind::Outside)
        interfaces::SubmitCitizenInfo(ask, db, out.cardNo, 0);
    close();
}

void TfrmMZSF_BuyCardInfo_XMJKK::printDepositSlip(const HealthCardForm& f, const HealthCardOutcome& out)
{
    try {
        slips::PrintDepositReceipt(CardIssueReceiptTexts(hisDb(), f.base, out.save, out.cardNo));
    } catch (const std::exception& e) {
        qCWarning(lcHealthCardWindow) << "deposit receipt not printed:" << e.what();
        ui::message(this, S("系统提示"), S("打印病人预交金操作失败,请稍侯再试!"), ui::Icon::Critical);
    }
}

} // namespace his::cards
