#include "TfrmMZSF_BuyCardInfo_SMK.h"

#include "cards/engine/CardIssue.h"
#include "cards/engine/RegionalCardIssue.h"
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
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/ModuleRights.h"
#include "session/Parameter.h"
#include "shell/engine/Commands.h"
#include "widgets/engine/CommandWindow.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"
#include "widgets/ui/TfrmdisplayinputBDE.h"
#include "shell/ui/TfrmMain.h"
#include "slips/ui/DepositSlipPrinting.h"
#include "slips/ui/FirstPagePrinting.h"
#include "slips/ui/PatientSlipPrinting.h"
#include "templates/ui/TemplatePrinting.h"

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
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcCitizenCardWindow, "his.cards.citizencardwindow")

namespace his::cards {

namespace {

QDate smkToday() { return hisDb().serverNow().date(); }

QLineEdit* smkLine(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    return e;
}

QComboBox* smkList(QWidget* parent, const char* name, const QStringList& items, bool editable = true)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(S(name));
    c->setEditable(editable);
    c->addItems(items);
    return c;
}

QStringList smkColumn(const db::ResultSet& rows, QStringView column)
{
    QStringList out;
    for (const db::Row& r : rows)
        out << r.str(column).trimmed();
    return out;
}

// The card to be bound, read with the workstation's insurance card type.
class CitizenReaderDesk : public HealthCardDesk {
public:
    bool readCard(QString& cardNo, QString& innerNo) override
    {
        QString kind = session::gInsuranceCardType;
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

TfrmMZSF_BuyCardInfo_SMK::TfrmMZSF_BuyCardInfo_SMK(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_BuyCardInfo_SMK"));
    setWindowTitle(S("门诊病人建卡登记"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ckFYBCZ = new QRadioButton(S("正式卡建卡(&Z)"), this);
    ckFYBCZ->setObjectName(S("ckFYBCZ"));
    ckFYBCZ->setChecked(true);
    ckYBCZBR = new QRadioButton(S("临时卡建卡(&L)"), this);
    ckYBCZBR->setObjectName(S("ckYBCZBR"));
    ckYBCZBR->hide();
    ckFZBR = new QRadioButton(S("院外卡建卡(&W)"), this);
    ckFZBR->setObjectName(S("ckFZBR"));
    for (QRadioButton* r : {ckFYBCZ, ckYBCZBR, ckFZBR})
        top->addWidget(r);
    btnEDZ = new QPushButton(S("二代证"), this);
    btnEDZ->setObjectName(S("btnEDZ"));
    top->addWidget(btnEDZ);
    layout->addLayout(top);

    auto* box = new QGroupBox(S("病人基本信息"), this);
    auto* g = new QGridLayout(box);
    int row = 0, col = 0;
    const auto put = [&](const char* caption, QWidget* w, QLabel** label = nullptr) {
        auto* l = new QLabel(S(caption), box);
        if (label)
            *label = l;
        g->addWidget(l, row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
        if (++col == 3) {
            col = 0;
            ++row;
        }
    };
    edBRXM00 = smkLine(box, "edBRXM00");
    put("        姓名", edBRXM00, &lbBRXM00);
    edBRXB00 = smkList(box, "edBRXB00", {S("男"), S("女")}, false);
    put("性别", edBRXB00, &lbBRXB00);
    auto* birth = new QWidget(box);
    auto* birthRow = new QHBoxLayout(birth);
    birthRow->setContentsMargins(0, 0, 0, 0);
    edBRCSRQ = smkLine(birth, "edBRCSRQ");
    edBRCSRQ->setMaxLength(8);
    edBRCSRQ_ord = new QDateEdit(birth);
    edBRCSRQ_ord->setObjectName(S("edBRCSRQ_ord"));
    edBRCSRQ_ord->setDisplayFormat(S("yyyy-MM-dd"));
    birthRow->addWidget(edBRCSRQ);
    birthRow->addWidget(edBRCSRQ_ord);
    put("出生日期", birth);
    auto* age = new QWidget(box);
    auto* ageRow = new QHBoxLayout(age);
    ageRow->setContentsMargins(0, 0, 0, 0);
    edBRLL00_2 = smkLine(age, "edBRLL00_2");
    edBRLL00_2->setMaxLength(3);
    edBRYY00_2 = smkLine(age, "edBRYY00_2");
    edBRYY00_2->setMaxLength(2);
    lbSui = new QLabel(S("岁"), age);
    lbYue = new QLabel(S("月"), age);
    ageRow->addWidget(edBRLL00_2);
    ageRow->addWidget(lbSui);
    ageRow->addWidget(edBRYY00_2);
    ageRow->addWidget(lbYue);
    put("年   龄", age);
    edBRBLH0 = smkLine(box, "edBRBLH0");
    put("病 历 号", edBRBLH0);
    edBRFBMC = smkLine(box, "edBRFBMC");
    edBRFBMC->setText(S("自费"));
    edBRFBMC->setReadOnly(true);
    put("费    别", edBRFBMC);
    edYBZXMC = smkLine(box, "edYBZXMC");
    edYBZXMC->setText(S("非医保"));
    edYBZXMC->setReadOnly(true);
    put("投保类别", edYBZXMC);
    edBRDYFW = smkList(box, "edBRDYFW", {S("本市"), S("本郊县(乡镇)"), S("其它"), S("本省其它地区"), S("外地")});
    put("地域范围", edBRDYFW);
    edBRZJBH = smkLine(box, "edBRZJBH");
    put("证件号码", edBRZJBH);
    edBRZJLX = smkList(box, "edBRZJLX", {S("身份证"), S("军官证"), S("学生证")});
    put("证件类型", edBRZJLX);
    QStringList jobs;
    for (const char* j : {"干部", "工人", "农民", "学生", "离退休", "待业", "无", "个体", "医生", "婴儿", "儿童", "教师", "教授",
                          "工程师", "技术员", "营业员", "售货员", "服务员", "厨师", "司机", "军人", "职工", "临时工", "家务",
                          "新生儿", "其他"})
        jobs << S(j);
    edBRZY00 = smkList(box, "edBRZY00", QStringList{QString()} + jobs);
    put("职    业", edBRZY00);
    edBRXX00 = smkList(box, "edBRXX00", {QString(), S("A型"), S("B型"), S("O型"), S("AB型")});
    put("血型", edBRXX00);
    edBRMZ00 = smkList(box, "edBRMZ00", NationNames());
    put("民    族", edBRMZ00);
    edBRHYZK = smkList(box, "edBRHYZK", {QString(), S("已婚"), S("未婚")});
    put("婚姻状况", edBRHYZK);
    edBRZTQK = smkList(box, "edBRZTQK", {});
    put("职退情况", edBRZTQK);
    edBRJKQK = smkLine(box, "edBRJKQK");
    put("健康状况", edBRJKQK);
    edBRGJ00 = smkLine(box, "edBRGJ00");
    edBRGJ00->setText(S("中国"));
    put("国    籍", edBRGJ00);
    edBRDH00 = smkLine(box, "edBRDH00");
    put("家庭电话", edBRDH00);
    edBRYB00 = smkLine(box, "edBRYB00");
    put("邮   编", edBRYB00);
    edBRDZSF = smkLine(box, "edBRDZSF");
    put("地址(省)", edBRDZSF);
    edBRDZS0 = smkLine(box, "edBRDZS0");
    put("市(县区)", edBRDZS0);
    edBRDZZ0 = smkLine(box, "edBRDZZ0");
    put("镇(乡、办事处)", edBRDZZ0);
    edBRJTDZ = smkLine(box, "edBRJTDZ");
    put("村(居委会)", edBRJTDZ);
    edBRLX00 = smkList(box, "edBRLX00", {S("初诊"), S("复诊")});
    put("病人类型", edBRLX00);
    edBRLXXM = smkLine(box, "edBRLXXM");
    put("联 系 人", edBRLXXM);
    edBRLXGX = smkLine(box, "edBRLXGX");
    edBRLXGX->setPlaceholderText(S("与联系人关系"));
    edBRLXGX->setToolTip(S("与联系人关系"));
    put("关  系", edBRLXGX);
    edBRLXDH = smkLine(box, "edBRLXDH");
    put("联系电话", edBRLXDH);
    edBRLXDZ = smkLine(box, "edBRLXDZ");
    put("联系地址", edBRLXDZ);
    edTYDWMC = smkLine(box, "edTYDWMC");
    put("单位名称", edTYDWMC);
    edMRN000 = smkLine(box, "edMRN000");
    edMRN000->setReadOnly(true);
    edMRN000->setFocusPolicy(Qt::NoFocus);
    put("病 案 号", edMRN000);
    edJKKH00 = smkLine(box, "edJKKH00");
    edJKKH00->setReadOnly(true);
    put("卡    号", edJKKH00);
    ChkboxYD = new QCheckBox(S("优待"), box);
    ChkboxYD->setObjectName(S("ChkboxYD"));
    put("", ChkboxYD);
    edTYDWID = smkLine(box, "edTYDWID");
    edICKH00 = smkLine(box, "edICKH00");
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
    edJFLBMC = smkList(account, "edJFLBMC", {});
    edBJJE00 = smkLine(account, "edBJJE00");
    edTYJE00 = smkLine(account, "edTYJE00");
    edYXQFJE = smkLine(account, "edYXQFJE");
    for (QLineEdit* e : {edBJJE00, edTYJE00, edYXQFJE}) {
        e->setReadOnly(true);
        e->setText(S("0"));
    }
    edYJJE00 = smkLine(account, "edYJJE00");
    rbCash00 = new QRadioButton(S("现金"), account);
    rbCash00->setObjectName(S("rbCash00"));
    rbCash00->setChecked(true);
    rbYHZZ00 = new QRadioButton(S("转账"), account);
    rbYHZZ00->setObjectName(S("rbYHZZ00"));
    rbYHKZF0 = new QRadioButton(S("银行卡"), account);
    rbYHKZF0->setObjectName(S("rbYHKZF0"));
    auto* payKinds = new QWidget(account);
    auto* payRow = new QHBoxLayout(payKinds);
    payRow->setContentsMargins(0, 0, 0, 0);
    for (QRadioButton* r : {rbCash00, rbYHZZ00, rbYHKZF0})
        payRow->addWidget(r);
    edZPH000 = smkLine(account, "edZPH000");
    edZPYH00 = smkLine(account, "edZPYH00");
    edZZDW00 = smkList(account, "edZZDW00", {});
    lbZPH000 = new QLabel(S("银行帐号"), account);
    int ar = 0;
    const auto acc = [&](QLabel* label, QWidget* w) {
        a->addWidget(label, ar / 4, (ar % 4) * 2);
        a->addWidget(w, ar / 4, (ar % 4) * 2 + 1);
        ++ar;
    };
    for (auto [caption, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"账户类别", edJFLBMC}, {"报警限额", edBJJE00}, {"停用限额", edTYJE00}, {"允许欠费", edYXQFJE}, {"预交金额", edYJJE00},
             {"交款形式", payKinds}})
        acc(new QLabel(S(caption), account), w);
    acc(lbZPH000, edZPH000);
    acc(new QLabel(S("开户银行"), account), edZPYH00);
    acc(new QLabel(S("转账单位"), account), edZZDW00);
    layout->addWidget(account);

    auto* bottom = new QHBoxLayout;
    edYJJPJH = smkLine(this, "edYJJPJH");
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
    for (QRadioButton* kind : {ckFYBCZ, ckYBCZBR, ckFZBR})
        connect(kind, &QRadioButton::clicked, this, [this, kind] { ui::guard(this, [&] { kindClick(kind); }); });
    connect(btnEDZ, &QPushButton::clicked, this, guarded([this] { btnEDZClick(); }));
    connect(BtnConfirm, &QPushButton::clicked, this, guarded([this] { BtnConfirmClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
    for (QRadioButton* r : {rbCash00, rbYHZZ00, rbYHKZF0})
        connect(r, &QRadioButton::clicked, this, guarded([this] { payKindClick(); }));
    connect(edBRCSRQ_ord, &QDateEdit::dateChanged, this, guarded([this] { birthDateChanged(); }));
    connect(edBRCSRQ, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && !m_filling) {
            edBRLL00_2->clear();
            edBRYY00_2->clear();
        }
    });
    for (QLineEdit* e : {edBRLL00_2, edBRYY00_2})
        connect(e, &QLineEdit::textEdited, this, guarded([this] { ageTyped(); }));
    for (QLineEdit* e : {edBRXM00, edBRZJBH, edBRBLH0, edBRGJ00, edBRJKQK, edBRLXDH, edBRDH00, edBRJTDZ, edBRLXXM, edBRLXGX, edBRLXDZ,
                         edBRYB00, edICKH00, edJKKH00, edYJJE00, edZPH000, edZPYH00, edYJJPJH, edMRN000, edBRFBMC})
        connect(e, &QLineEdit::textChanged, this, guarded([this] { fieldChanged(); }));
    for (QComboBox* c : {edBRXB00, edBRZJLX, edBRHYZK, edBRZTQK, edBRMZ00, edBRZY00, edBRDYFW, edJFLBMC, edZZDW00})
        connect(c, &QComboBox::currentTextChanged, this, guarded([this] { fieldChanged(); }));
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QDateEdit*>(w))
            w->installEventFilter(this);
}

TfrmMZSF_BuyCardInfo_SMK::~TfrmMZSF_BuyCardInfo_SMK() = default;

bool TfrmMZSF_BuyCardInfo_SMK::applySetup(const widgets::SetupCall&)
{
    return false;
}

void TfrmMZSF_BuyCardInfo_SMK::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        ui::guard(this, [this] { FormShow(); });
    }
    QTimer::singleShot(0, this, [this] { edBRXM00->setFocus(); });
}

void TfrmMZSF_BuyCardInfo_SMK::FormShow()
{
    db::Connection& db = hisDb();
    m_settings = CitizenCardSettings::load();
    m_filling = true;
    edBRCSRQ_ord->setDate(smkToday());
    common::GiveInputMethod({edBRXM00, edBRMZ00, edBRGJ00, edBRZY00, edBRXX00, edBRDYFW, edBRJKQK, edBRZTQK, edBRJTDZ, edBRDZZ0,
                             edBRDZS0, edBRLX00, edBRLXXM, edBRLXDH, edBRLXGX, edBRLXDZ, edTYDWMC},
                            session::gImeName);
    RecordBookFeeLocked = session::HasModuleRight(S("4BLBF"));
    if (RecordBookFeeLocked
        && !db.query(S("SELECT 1 FROM BM_YGBM00 WHERE YGBH00 = :ygbh AND YGXZ00 LIKE '%5%'"), {{S("ygbh"), session::gOperatorId}})
                .empty())
        RecordBookFeeLocked = false;
    if (session::gAutoReceiptNo.trimmed() == u"1") {
        edYJJPJH->setReadOnly(true);
        const QString current = cards::CurrentDepositReceiptNo(db, session::gOperatorId);
        edYJJPJH->setText(current.isEmpty() ? S("0") : current);
    } else {
        edYJJPJH->setText(S("0"));
    }
    edBJJE00->setText(session::parameterValue(S("SF_ZHBJJE"), S("0")).trimmed());
    edTYJE00->setText(session::parameterValue(S("SF_ZHTYJE"), S("0")).trimmed());
    edBRLL00_2->clear();
    edJFLBMC->clear();
    edBRZTQK->clear();
    edZZDW00->clear();
    if (session::parameterValue(S("SF_BRNLSFXSDY"), S("N")).trimmed() != u"Y") {
        edBRLL00_2->setFixedWidth(72);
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
    edJFLBMC->addItems(smkColumn(db.query(S(" select *   from   VW_SF_BRJFLB  where  JFLBID <> 0  ")), u"JFLBMC"));
    const int deposit = edJFLBMC->findText(S("门诊预交金"));
    if (deposit >= 0)
        edJFLBMC->setCurrentIndex(deposit);
    else
        edJFLBMC->setEditText(S("门诊预交金"));
    edBRZTQK->addItems(smkColumn(db.query(S(" select * from   BM_BRZTB0  ")), u"ZTMC00"));
    edZZDW00->addItems(smkColumn(db.query(S(" select *  from  BM_TYZD00  where ZDMC00='预交金转账单位维护' and trim(MC0000) is not null "
                                            "and YXBZ00='1' order by BH0000  ")),
                                 u"MC0000"));
    // The address look-up searches the way the operator chose.
    EditZCMC->InputFieldIndex = widgets::TSRMValue(qBound(0, common::gLookupFieldIndex, 3));
    edBRCSRQ->clear();
    ckGetBLF000->setChecked(session::parameterValue(S("SF_SYDJSBBGBF"), S("N")).trimmed() == u"Y");
    if (session::gUseIdCardReader.trimmed() != u"Y") {
        btnEDZ->hide();
        lbBRXB00->setText(S("性    别"));
        lbBRXM00->setText(S("姓    名"));
    } else {
        btnEDZ->show();
    }
    m_filling = false;
    payKindClick();
    kindClick(ckFYBCZ);
    common::ApplyControlLocksFromIni(this, S("1"), S("1"));
    ckYBCZBR->setVisible(m_settings.writeTemporary);
}

void TfrmMZSF_BuyCardInfo_SMK::kindClick(QRadioButton* kind)
{
    HealthCardKind chosen = HealthCardKind::Formal;
    if (kind == ckYBCZBR)
        chosen = HealthCardKind::Temporary;
    if (kind == ckFZBR) {
        ui::DialogAsk ask(this);
        if (!ask.yes(S("提示"), S("确定要进行外院卡建卡登记吗？")))
            return;
        chosen = HealthCardKind::Outside;
    }
    m_kind = chosen;
    ClearPatientFields();
    PrepareCardMode(chosen);
}

void TfrmMZSF_BuyCardInfo_SMK::ClearPatientFields()
{
    m_filling = true;
    for (QLineEdit* e : {edBRXM00, edBRBLH0, edBRZJBH, edBRJKQK, edBRJTDZ, edBRDH00, edBRYB00, edBRLXXM, edBRLXDH, edBRLXGX, edBRLXDZ,
                         edTYDWMC, edICKH00, edJKKH00, edBRCSRQ})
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
    m_photo.clear();
    m_filling = false;
    fieldChanged();
}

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

void TfrmMZSF_BuyCardInfo_SMK::readOutsideCard()
{
    try {
        QString type = session::gInsuranceCardType;
        if (!interfaces::ReadIcCard(S("2"), type))
            return;
        edICKH00->setText(interfaces::gCardNo.trimmed());
        const OutsideCardCheck check = CheckOutsideCard(hisDb(), m_settings.card, interfaces::gCardNo);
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
        edBRCSRQ_ord->setDate(birth.isEmpty() || !date.isValid() ? smkToday() : date);
        edBRCSRQ->setText(edBRCSRQ_ord->date().toString(S("yyyyMMdd")));
        edBRMZ00->setCurrentText(out.value(4));
        edBRZJBH->setText(out.value(6));
        edBRGJ00->setText(out.value(7));
        edBRLXDZ->setText(out.value(8));
        edBRYB00->setText(out.value(9));
        edBRDH00->setText(out.value(10));
        edBRZY00->setCurrentText(out.value(11));
        edJKKH00->setText(m_settings.card.healthCardPrefix + check.citizenNo);
        m_filling = false;
        birthDateChanged();
    } catch (const std::exception& e) {
        m_filling = false;
        ui::ShowMessageForm(S("错误"), S("提取市民信息有误！"), QString::fromUtf8(e.what()));
    }
}

void TfrmMZSF_BuyCardInfo_SMK::MakeTemporaryCard()
{
    ui::DialogAsk ask(this);
    const TemporaryCard card = cards::MakeTemporaryCard(hisDb(), ask, m_settings.card);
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

void TfrmMZSF_BuyCardInfo_SMK::btnEDZClick()
{
    const interfaces::IdCardRead read = interfaces::ReadIdCard(session::gIdCardReaderPort);
    if (!read.read()) {
        if (!read.error.isEmpty())
            ui::message(this, S("提示"), read.error, ui::Icon::Information);
        return;
    }
    const interfaces::TIcdInfo& card = read.holder;
    const QString typed = edBRXM00->text().trimmed();
    if (!typed.isEmpty() && typed != card.name.trimmed()) {
        ui::DialogAsk ask(this);
        if (!ask.yes(S("身份证读卡确认"), S("身份证姓名跟输入姓名不一致，身份证是否是该病人的?")))
            return;
    }
    edBRXM00->setText(card.name.trimmed());
    edBRXB00->setCurrentText(card.sex.trimmed() == u"女" || card.sex.trimmed() == u"2" ? S("女") : S("男"));
    const QDate birth = QDate::fromString(card.birthDate.trimmed().left(8), S("yyyyMMdd"));
    if (birth.isValid())
        edBRCSRQ_ord->setDate(birth);
    QString nation = card.nation.trimmed();
    if (!nation.isEmpty() && !nation.endsWith(u'族'))
        nation += u'族';
    if (!nation.isEmpty())
        edBRMZ00->setCurrentText(nation);
    edBRZJBH->setText(card.idNo.trimmed());
    edBRJTDZ->setText(card.address.trimmed());
    // This read's photo stays with this window as JPEG; the save stores it with this patient.
    m_photo.clear();
    QImage image;
    if (!card.photo.isEmpty() && image.loadFromData(card.photo)) {
        QBuffer buffer(&m_photo);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
    }
    edBRFBMC->setFocus();
}

void TfrmMZSF_BuyCardInfo_SMK::fieldChanged()
{
    if (m_filling)
        return;
    if (!edBRLL00_2->hasFocus() && !edBRYY00_2->hasFocus() && !edBRCSRQ->text().isEmpty()) {
        const QSignalBlocker b(edBRLL00_2);
        const qint64 months = qint64(std::trunc(double(edBRCSRQ_ord->date().daysTo(smkToday())) / 30.4375));
        edBRLL00_2->setText(QString::number(months / 12));
    }
    BtnConfirm->setEnabled(!edBRXM00->text().trimmed().isEmpty() && !edBRXB00->currentText().trimmed().isEmpty()
                           && !edBRBLH0->text().trimmed().isEmpty() && !edBRFBMC->text().trimmed().isEmpty()
                           && !edYJJPJH->text().trimmed().isEmpty());
}

bool TfrmMZSF_BuyCardInfo_SMK::CheckBirthDateText()
{
    const BirthTextCheck check = cards::CheckBirthDateText(edBRCSRQ->text(), smkToday());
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
    edBRCSRQ_ord->setDate(check.date);
    birthDateChanged();
    return true;
}

void TfrmMZSF_BuyCardInfo_SMK::birthDateChanged()
{
    if (m_filling || edBRLL00_2->hasFocus() || edBRYY00_2->hasFocus())
        return;
    const qint64 months = qint64(std::trunc(double(edBRCSRQ_ord->date().daysTo(smkToday())) / 30.4375));
    const QSignalBlocker a(edBRLL00_2), b(edBRYY00_2), c(edBRCSRQ);
    edBRLL00_2->setText(QString::number(months / 12));
    edBRYY00_2->setText(QString::number(months % 12));
    edBRCSRQ->setText(edBRCSRQ_ord->date().toString(S("yyyyMMdd")));
    fieldChanged();
}

void TfrmMZSF_BuyCardInfo_SMK::ageTyped()
{
    const QDate today = smkToday();
    const QDate start = today.addDays(edBRCSRQ_ord->date().day() - today.day());
    const int back = edBRLL00_2->text().trimmed().toInt() * 12 + edBRYY00_2->text().trimmed().toInt();
    const QDate birth = start.addMonths(-back);
    if (birth.isValid()) {
        const QSignalBlocker b(edBRCSRQ_ord), c(edBRCSRQ);
        edBRCSRQ_ord->setDate(birth);
        edBRCSRQ->setText(birth.toString(S("yyyyMMdd")));
    }
    fieldChanged();
}

void TfrmMZSF_BuyCardInfo_SMK::pickAddress(int level, QLineEdit* field)
{
    QString filter = S(" SFYX00='Y' and ZDLB00=") + QString::number(level);
    if (level >= 2)
        filter += S("  and (FJDID0=0 OR FJDID0=") + QString::number(AddressIds[size_t(level - 2)].toLongLong()) + u')';
    EditZCMC->QueryOption.FilterStr = filter;
    AddressLevel = level;
    EditZCMC->setParent(field->parentWidget());
    EditZCMC->setGeometry(field->geometry());
    if (level > 1)
        EditZCMC->setText(field->text().trimmed());
    if (level == 4)
        field->setText(edBRDZZ0->text().trimmed());
    EditZCMC->ResultValues.clear();
    EditZCMC->show();
    EditZCMC->raise();
    EditZCMC->setFocus();
}

void TfrmMZSF_BuyCardInfo_SMK::addressChosen()
{
    if (!EditZCMC->isVisible() || AddressLevel == 0)
        return;
    QLineEdit* fields[] = {edBRDZSF, edBRDZS0, edBRDZZ0, edBRJTDZ};
    const int level = AddressLevel;
    const bool chosen = !EditZCMC->text().trimmed().isEmpty();
    if (chosen)
        fields[level - 1]->setText(EditZCMC->ResultValues.value(0, EditZCMC->text()).trimmed());
    if (level <= 3)
        AddressIds[size_t(level - 1)] = chosen ? EditZCMC->ResultValues.value(3, S("0")) : S("0");
    EditZCMC->clear();
    EditZCMC->hide();
    AddressLevel = 0;
    enterFrom(fields[level - 1]);
}

void TfrmMZSF_BuyCardInfo_SMK::pickUnit()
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

void TfrmMZSF_BuyCardInfo_SMK::recordNoExit()
{
    const QString record = edBRBLH0->text().trimmed();
    if (hisDb().queryValue(S("SELECT COUNT(*) AS ls_COUNT0 FROM BM_BRXXB0 WHERE BRBLH0 = :blh"), {{S("blh"), record}}).toInt() > 0) {
        ui::message(this, S("提示"), S("病人病历号已经存在,请重新输入!"), ui::Icon::Information);
        edBRBLH0->setFocus();
    }
}

bool TfrmMZSF_BuyCardInfo_SMK::FocusNextFromIni(const QString& caption)
{
    const ini::IniFile ini(workstation::filePath(S("mzjksetfocus.INI")));
    const QString target = ini.readString(S("GOTO_SMK"), caption, S("N"));
    const QString name = ini.readString(S("CAPTION-OBJECT_SMK"), target, S("N")).trimmed().toUpper();
    if (name == u"N")
        return false;
    for (QWidget* w : findChildren<QWidget*>())
        if (w->objectName().toUpper() == name) {
            if (w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
                w->setFocus();
            break;
        }
    return true;
}

void TfrmMZSF_BuyCardInfo_SMK::enterFrom(QWidget* field)
{
    struct Step {
        QWidget* from;
        const char* caption;
        QWidget* to;
    };
    const Step steps[] = {{edBRFBMC, "费    别", edYBZXMC},    {edYBZXMC, "投保类别", edBRDYFW},     {edBRDYFW, "地域范围", edBRZJBH},
                          {edBRZJBH, "证件号码", edBRZJLX},    {edBRZJLX, "证件类型", edBRZY00},     {edBRZY00, "职    业", edBRXX00},
                          {edBRXX00, "血    型", edBRMZ00},    {edBRMZ00, "民    族", edBRHYZK},     {edBRHYZK, "婚姻状况", edBRZTQK},
                          {edBRZTQK, "职退情况", edBRJKQK},    {edBRJKQK, "健康状况", edBRGJ00},     {edBRGJ00, "国    籍", edBRDH00},
                          {edBRDH00, "家庭电话", edBRYB00},    {edBRYB00, "邮    编", edBRDZSF},     {edBRDZSF, "地址(省)", edBRDZS0},
                          {edBRDZS0, "市(县区)", edBRDZZ0},    {edBRDZZ0, "镇(乡、办事处)", edBRJTDZ}, {edBRJTDZ, "村(居委会)", edBRLX00},
                          {edBRLX00, "病人类型", edBRLXXM},    {edBRLXXM, "联 系 人", edBRLXDH},     {edBRLXDH, "联系电话", edBRLXGX},
                          {edBRLXGX, "关    系", edBRLXDZ},    {edBRLXDZ, "联系地址", edTYDWMC},     {edTYDWMC, "单位名称", edJKKH00},
                          {edJKKH00, "卡    号", ChkboxYD},    {ChkboxYD, "优    待", edMRN000},     {edMRN000, "病 案 号", edJFLBMC},
                          {edJFLBMC, "账户类别", edYJJE00},    {edZZDW00, "账户类别", edYJJE00}};
    for (const Step& s : steps)
        if (s.from == field) {
            if (!FocusNextFromIni(S(s.caption)))
                s.to->setFocus();
            return;
        }
    focusNextChild();
}

bool TfrmMZSF_BuyCardInfo_SMK::eventFilter(QObject* watched, QEvent* event)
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
        else if (watched == edBRCSRQ && !m_filling)
            ui::guard(this, [&] {
                if (!CheckBirthDateText() && !edBRCSRQ->text().isEmpty())
                    edBRCSRQ->setFocus();
            });
        else if (watched == edBRXM00)
            interfaces::SendVoiceShow(S("2"), S(" "));
        else if (watched == edYJJE00) {
            if (!edYJJE00->text().trimmed().isEmpty())
                interfaces::SendVoiceShow(S("4"), edYJJE00->text().trimmed());
            if (edYJJE00->text().trimmed().isEmpty())
                edYJJE00->setText(S("0"));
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
    if ((watched == edBRLL00_2 || watched == edBRYY00_2 || watched == edBRCSRQ) && !typed.isEmpty() && !enter
        && !typed.at(0).isDigit() && key->key() != Qt::Key_Backspace)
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
            if (record == u"*" || (record.isEmpty() && m_settings.card.autoRecordNo))
                edBRBLH0->setText(u'*' + QString::number(hisDb().nextValue(S("SQ_BM_BRXXB0_BRBLH0"))));
            if (!FocusNextFromIni(S("病 历 号")))
                edBRFBMC->isEnabled() ? edBRFBMC->setFocus() : void(focusNextChild());
            return;
        }
        if (watched == edBRXB00)
            return edBRCSRQ->setFocus();
        if (watched == edBRCSRQ) {
            if (!CheckBirthDateText())
                return;
            if (!FocusNextFromIni(S("出生日期")))
                edBRLL00_2->isEnabled() ? edBRLL00_2->setFocus() : void(focusNextChild());
            return;
        }
        if (watched == edBRLL00_2)
            return (edBRYY00_2->isVisible() ? static_cast<QWidget*>(edBRYY00_2) : edBRBLH0)->setFocus();
        if (watched == edBRYY00_2)
            return edBRBLH0->setFocus();
        if (watched == edYJJE00) {
            if (BtnConfirm->isEnabled())
                BtnConfirm->setFocus();
            return;
        }
        if (watched == edBRDZSF && m_settings.addressRule == u"YNN" && text::toGbk(edBRDZSF->text().trimmed()).size() / 2 < 10) {
            ui::message(this, S("提示"), S("病人的地址字数不能小于10个字,请重新输入!"), ui::Icon::Information);
            return edBRDZSF->setFocus();
        }
        enterFrom(w);
    });
    return true;
}

void TfrmMZSF_BuyCardInfo_SMK::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

CitizenCardForm TfrmMZSF_BuyCardInfo_SMK::form() const
{
    CitizenCardForm c;
    HealthCardForm& r = c.card;
    CardIssueForm& f = r.base;
    r.kind = m_kind;
    r.healthCardNo = edJKKH00->text();
    r.age = edBRLL00_2->text();
    for (int i = 0; i < edJFLBMC->count(); ++i)
        r.accountClasses << edJFLBMC->itemText(i);
    c.birthText = edBRCSRQ->text();
    c.issuerCode = CardIssuerCode;
    c.photo = m_photo;
    f.name = edBRXM00->text();
    f.sex = edBRXB00->currentText();
    f.birthDate = edBRCSRQ_ord->date();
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
    f.payKind = rbCash00->isChecked() ? PayKind::Cash : rbYHZZ00->isChecked() ? PayKind::Transfer : PayKind::BankCard;
    f.accountNo = edZPH000->text();
    f.bank = edZPYH00->text();
    f.transferUnit = edZZDW00->currentText();
    f.warningLimit = edBJJE00->text();
    f.stopLimit = edTYJE00->text();
    f.arrears = edYXQFJE->text();
    f.receiptSerial = edYJJPJH->text();
    f.recordBookFee = ckGetBLF000->isChecked();
    f.preferential = ChkboxYD->isChecked();
    return c;
}

bool TfrmMZSF_BuyCardInfo_SMK::knownPatientHandedOver()
{
    const QString name = edBRXM00->text().trimmed(), sex = edBRXB00->currentText().trimmed(), cert = edBRZJBH->text().trimmed();
    if (!HasKnownCitizenPatient(hisDb(), name, sex, cert))
        return false;
    ui::DialogAsk ask(this);
    if (!ask.yes(S("确认信息"), S("找到病人相关登记信息，是否查看具体内容？是：查看,否：直接办卡")))
        return false;
    interfaces::SendVoiceShow(S("2"), S(" "));
    if (!shell::frmMain)
        return true;
    auto* cardsWindow = qobject_cast<TfrmMZSF_LostCardInfo*>(
        shell::openWindow(S("TfrmMZSF_LostCardInfo"), shell::OpenHow::Child, {S("SetMode:市民卡换卡")}, *shell::frmMain));
    if (!cardsWindow)
        return true;
    cardsWindow->edBRXM00->setText(name);
    cardsWindow->edBRXB00->setCurrentText(sex);
    cardsWindow->edSFZH00->setText(cert);
    cardsWindow->BitBtn3Click();
    return true;
}

void TfrmMZSF_BuyCardInfo_SMK::BtnConfirmClick()
{
    db::Connection& db = hisDb();
    interfaces::SendVoiceShow(S("1"), edBRXM00->text() + u' ' + edBRXB00->currentText() + u' ' + edBRFBMC->text());
    if (edBRZJLX->currentText().trimmed().isEmpty())
        edBRZJLX->setCurrentText(S("身份证"));
    if (edYJJPJH->text().trimmed().isEmpty())
        edYJJPJH->setText(S("0"));
    if (knownPatientHandedOver())
        return;
    ui::DialogAsk ask(this);
    CitizenCardForm f = form();
    if (f.card.accountClasses.contains(f.card.base.accountClass.trimmed()))
        common::CheckRequiredControls(this, S("1"), f.requiredEmpty);
    const CheckOutcome check = CheckCitizenCardIssue(db, m_settings, f);
    m_filling = true;
    for (auto [edit, value] : {std::pair{edBJJE00, f.card.base.warningLimit}, std::pair{edTYJE00, f.card.base.stopLimit},
                               std::pair{edYXQFJE, f.card.base.arrears}, std::pair{edYJJE00, f.card.base.deposit},
                               std::pair{edBRBLH0, f.card.base.recordNo}})
        if (!value.isEmpty())
            edit->setText(value);
    m_filling = false;
    if (!check.passed) {
        if (!check.shown)
            ui::message(this, check.caption, check.text, check.icon);
        if (QWidget* w = check.focus.isEmpty() ? nullptr : findChild<QWidget*>(check.focus))
            w->setFocus();
        return;
    }
    CitizenReaderDesk desk;
    CitizenCardOutcome out;
    try {
        out = IssueCitizenCard(db, ask, desk, m_settings, f, session::loggedInOperator());
    } catch (const std::exception& e) {
        common::ShowDbError(S("非法操作"), S("病人首页登记出现未知的错误,请稍侯再试!"), S("执行存储过程SP_SF_BRXX00_REG000失败,") + QString::fromUtf8(e.what()));
        return;
    }
    m_filling = true;
    CardIssuerCode = f.issuerCode;
    edJKKH00->setText(f.card.healthCardNo);
    if (!out.cardNo.isEmpty())
        edICKH00->setText(out.cardNo);
    m_filling = false;
    if (!out.warning.isEmpty())
        ui::message(this, session::appTitle(), out.warning, ui::Icon::Warning);
    if (out.ended)
        return;
    if (!out.save.saved) {
        if (!out.save.shown)
            ui::ShowMessageForm(S("操作失败"), out.save.message, out.save.detail);
        return;
    }
    DepositDocNo = out.save.depositDocNo;
    BtnConfirm->setEnabled(false);
    if (Money::parse(f.card.base.deposit.trimmed()).value_or(Money()) > Money())
        printDepositSlip(f, out);
    const CardIssueForm& b = f.card.base;
    switch (ChooseRecordBookPrint(ckGetBLF000->isChecked())) {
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
    if (m_kind != HealthCardKind::Outside)
        interfaces::SubmitCitizenInfo(ask, db, out.cardNo, 0);
    close();
}

void TfrmMZSF_BuyCardInfo_SMK::printDepositSlip(const CitizenCardForm& f, const CitizenCardOutcome& out)
{
    try {
        // The receipt names a bank card deposit a transfer.
        CardIssueForm receipt = f.card.base;
        if (receipt.payKind == PayKind::BankCard)
            receipt.payKind = PayKind::Transfer;
        slips::PrintDepositReceipt(CardIssueReceiptTexts(hisDb(), receipt, out.save, out.cardNo));
    } catch (const std::exception& e) {
        qCWarning(lcCitizenCardWindow) << "deposit receipt not printed:" << e.what();
        ui::message(this, S("系统提示"), S("打印病人预交金操作失败,请稍侯再试!"), ui::Icon::Critical);
    }
}

} // namespace his::cards
