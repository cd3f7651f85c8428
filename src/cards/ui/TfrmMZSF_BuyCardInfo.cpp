/*
 * Registers an outpatient and issues a card, with the data typed in or taken from an insurance
 * reply, an identity card or a social card from another place. FormShow loads settings, lists and
 * defaults; a patient kind button leads to ckYBCZBRClick, and for insured patients on to
 * readInsuredPatient, which exchanges files with the insurance and lets SetMode spread the reply
 * over the fields. Confirming turns the window into a CardIssueForm and gives it to
 * ConfirmCardIssue, which calls back through BuyCardWindowDesk for dialogs, card reads and prints.
 * m_insReply, m_railway, m_insuranceCardNo, m_photo and SelfPayInsuredPending carry what was read
 * until the save.
 */
#include "TfrmMZSF_BuyCardInfo.h"
#include "cards/engine/CardIssueEntries.h"
#include "cards/ui/CardIssueParts.h"

#include "templates/ui/TemplatePrinting.h"

#include "slips/ui/DepositSlipPrinting.h"

#include "CardNoEntry.h"
#include "TfrmZYSF_CardBuy.h"
#include "common/engine/DateConversions.h"
#include "common/ui/DbErrorDisplay.h"
#include "common/ui/FieldRules.h"
#include "common/engine/Lookups.h"
#include "common/ui/PatientLists.h"
#include "common/ui/Session.h"
#include "common/engine/SharedRoutines.h"
#include "common/ui/SharedWindowRoutines.h"
#include "interfaces/engine/CardLibrary.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/CitizenCards.h"
#include "interfaces/engine/IdentityCards.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/VoiceShow.h"
#include "interfaces/engine/Wallet.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/ModuleRights.h"
#include "session/Parameter.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/ModuleRights.h"
#include "widgets/ui/TInputEditBDE.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/ui/TfrmdisplayinputBDE.h"

#include <QRegularExpressionValidator>
#include "slips/ui/FirstPagePrinting.h"
#include "slips/ui/PatientSlipPrinting.h"

#include <QLoggingCategory>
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
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>

Q_LOGGING_CATEGORY(lcCardIssueWindow, "his.cards.issuewindow")

namespace his::cards {

namespace {

// Such a box keeps a list of values beside its texts, which FormShow fills together; form() uses
// it to turn the fee class name into its id. Being editable, it can also hold a text that is in
// neither list.
ui::TExpandComboBox* valueList(QWidget* parent, const char* name)
{
    auto* c = new ui::TExpandComboBox(parent);
    c->setObjectName(S(name));
    c->setEditable(true);
    return c;
}

// The look-up's columns, four lines each (name, title, width, shown); a hidden one last.
QStringList lookupFields(std::initializer_list<std::pair<const char*, const char*>> shown, const char* hidden = nullptr)
{
    QStringList f;
    for (const auto& [name, title] : shown)
        f << S(name) << S(title) << S("12") << S("是");
    if (hidden)
        f << S(hidden) << S(hidden) << S("6") << S("否");
    return f;
}

// Replaces the whole QueryOption, so extra settings must be made after this call. The column count
// follows from four strings per column: the insurance look-up passes five shown columns, hence 20
// strings and 5; the address look-up has three shown and one hidden, hence 16 and 4.
void setLookup(widgets::TInputEditBDE* e, const char* table, const QStringList& fields, const char* code, const QString& filter)
{
    widgets::TQueryOption o;
    o.TableName = S(table);
    o.FieldList = fields;
    o.FieldNumber = int(fields.size() / 4);
    o.FilterStr = filter;
    o.InputFieldBM = S(code);
    e->QueryOption = o;
    e->setDataBaseName(S("His_DB"));
}

// A text that is not in the list is written into the edit line, so the wanted value shows even if
// the dictionary lacks it. inList tells the two cases apart later, when form() reports whether the
// class is a listed one.
void selectText(QComboBox* c, const QString& text)
{
    const int i = c->findText(text.trimmed());
    if (i >= 0)
        c->setCurrentIndex(i);
    else
        c->setEditText(text.trimmed());
}

bool inList(const QComboBox* c) { return c->findText(c->currentText().trimmed()) >= 0; }

const QStringList Nations = {S("汉族"),   S("蒙古族"), S("回族"),   S("藏族"),     S("维吾尔族"), S("苗族"),   S("彝族"),
                             S("壮族"),   S("布依族"), S("朝鲜族"), S("满族"),     S("侗族"),     S("瑶族"),   S("白族"),
                             S("土家族"), S("哈尼族"), S("哈萨克族"), S("傣族"),   S("黎族"),     S("傈僳族"), S("佤族"),
                             S("畲族"),   S("高山族"), S("拉祜族"), S("水族"),     S("东乡族"),   S("纳西族"), S("景颇族"),
                             S("柯尔克孜族"), S("土族"), S("达斡尔族"), S("仫佬族"), S("羌族"), S("布朗族"), S("撒拉族"),
                             S("毛南族"), S("仡佬族"), S("锡伯族"), S("阿昌族"),   S("普米族"),   S("塔吉克族"), S("怒族"),
                             S("乌孜别克族"), S("俄罗斯族"), S("鄂温克族"), S("德昂族"), S("保安族"), S("裕固族"), S("京族"),
                             S("塔塔尔族"), S("独龙族"), S("鄂伦春族"), S("赫哲族"), S("门巴族"), S("珞巴族"), S("基诺族")};

// The window's part of "确定(&Q)": the module right, the wallet's balance, the cards it reads,
// the dialogs it opens and the prints it makes.
class BuyCardWindowDesk : public CardIssueWindowDesk {
public:
    // Keeps a reference to the window, and the two callbacks work on it as well, so the window
    // must outlive this object. BtnConfirmClick meets that by making it a local variable for a
    // single confirmation.
    BuyCardWindowDesk(QWidget& window, std::function<std::optional<Money>()> wallet,
                      std::function<void(const CardIssueForm&, const CheckOutcome&)> checked)
        : m_window(window), m_wallet(std::move(wallet)), m_checked(std::move(checked)) {}
    void showChecked(const CardIssueForm& form, const CheckOutcome& check) override { m_checked(form, check); }
    bool vipModuleRight(qint64 feeClassId) override { return widgets::CheckVipModuleRight(QString::number(feeClassId), S("4VIPJK")) == 1; }
    std::optional<Money> walletBalance() override { return m_wallet(); }
    // The reader leaves its result in session-wide variables, which the next read overwrites; they
    // are copied out here at once. On failure both outputs stay untouched and false is returned.
    bool readInsuranceCard(QString& cardNo, QString& innerNo) override
    {
        QString kind;
        if (!interfaces::ReadIcCard(S("2"), kind))
            return false;
        cardNo = interfaces::gCardNo;
        innerNo = interfaces::gCardNoCopy;
        return true;
    }
    // Closing the dialog without accepting gives an empty result instead of a blank card. Both
    // texts are copied before the dialog goes out of scope.
    std::optional<BoughtCard> buyCard() override
    {
        TfrmZYSF_CardBuy dialog(&m_window);
        if (ui::runModal(dialog) != QDialog::Accepted)
            return std::nullopt;
        return BoughtCard{dialog.edICKH00_1->text(), dialog.edKL0000_1->text()};
    }
    void showForm(const QString& caption, const QString& message, const QString& detail) override
    {
        ui::ShowMessageForm(caption, message, detail);
    }
    void showDbError(const QString& caption, const QString& message, const QString& detail) override
    {
        common::ShowDbError(caption, message, detail);
    }
    void addToBlacklist(qint64 patientId, const QString& name, const QString& sex) override
    {
        common::SaveBlacklistEntry(QString::number(patientId), name, sex, S("1"));
    }
    void addToSelfPayInsured(qint64 patientId, const QString& name, const QString& sex) override
    {
        common::SaveSelfPayInsuredEntry(QString::number(patientId), name, sex, S("1"), S("ADD"));
    }
    // A printer failure is logged and shown but does not leave this method, so it cannot break off
    // the confirmation that asked for the receipt. The other print methods here let their
    // exceptions through.
    void printDepositReceipt(const QStringList& texts) override
    {
        try {
            slips::PrintDepositReceipt(texts);
        } catch (const std::exception& e) {
            qCWarning(lcCardIssueWindow) << "deposit receipt of the card issue not printed:" << e.what();
            ui::message(&m_window, S("系统提示"), S("打印病人预交金操作失败,请稍侯再试!"), ui::Icon::Critical);
        }
    }
    void printFirstPageTemplate(const QString& recordNo) override
    {
        templates::PrintMedicalRecordFirstPageTemplate(recordNo, &m_window);
    }
    // The texts are passed on by position, seven of them; value() supplies an empty text for a
    // missing one, so a short list prints blanks instead of reading past its end.
    void printFirstPageOverprint(const QStringList& f) override
    {
        slips::PrintFirstPageOverprint({f.value(0), f.value(1), f.value(2), f.value(3), f.value(4), f.value(5), f.value(6)});
    }
    void printRecordCover(const QStringList& f) override
    {
        slips::PrintMedicalRecordCover(f.value(0), f.value(1), f.value(2), f.value(3), f.value(4), f.value(5), &m_window);
    }
    void printFirstPageFr3(const QString& recordNo) override { slips::PrintMedicalRecordFirstPageFr3(recordNo, &m_window); }
    void submitCitizenInfo(const QString& cardNo) override
    {
        ui::DialogAsk ask(&m_window);
        interfaces::SubmitCitizenInfo(ask, hisDb(), cardNo, 0);
    }

private:
    QWidget& m_window;
    std::function<std::optional<Money>()> m_wallet;
    std::function<void(const CardIssueForm&, const CheckOutcome&)> m_checked;
};

} // namespace

// Controls are created first, box by box, and connected at the end, so the starting values set on
// the way do not run handlers that use controls not yet made. Lists that come from the database
// stay empty until FormShow. watchFields comes last, when the fields to be watched exist.
TfrmMZSF_BuyCardInfo::TfrmMZSF_BuyCardInfo(QWidget* parent)
    : CardIssueBody({"frmMZSF_BuyCardInfo", "edBRXM00", true, nullptr, true}, parent)
{
    std::vector<QRadioButton*> patientKinds;
    QHBoxLayout* top = addKindRow({{"非医保初诊病人(&A)", "ckFYBCZ"}, {"医保初诊病人(&F)", "ckYBCZBR"}, {"本院员工(&V)", "ckFZBR"}},
                                  patientKinds);
    // The buttons come back in the order of the captions above, and the members are assigned by
    // that position. ckYBCZBRClick compares these pointers to learn the patient kind, so captions
    // and indexes must be changed together.
    ckFYBCZ = patientKinds[0];
    ckYBCZBR = patientKinds[1];
    ckFZBR = patientKinds[2];
    BtnYDSBK = new QPushButton(S("异地社保卡(&D)"), this);
    BtnYDSBK->setObjectName(S("BtnYDSBK"));
    BtnYDSBK->hide();
    top->addWidget(BtnYDSBK);

    auto* patient = new QGroupBox(S("病人基本信息(&A)"), this);
    FieldGrid grid(patient, 3);
    const auto put = [&grid](const char* caption, QWidget* w) { return grid.put(caption, w); };
    edBRXM00 = cardLine(patient, "edBRXM00");
    lbBRXM00 = put("建卡病人姓名", edBRXM00);
    edBRXB00 = cardList(patient, "edBRXB00", {S("男"), S("女")}, false);
    lbBRXB00 = put("性别", edBRXB00);
    edBRCSRQ = new QDateEdit(patient);
    edBRCSRQ->setObjectName(S("edBRCSRQ"));
    edBRCSRQ->setDisplayFormat(S("yyyy-MM-dd"));
    put("出生日期", edBRCSRQ);
    // The base supplies years and months; the days edit and its label are added to the same row
    // here, so the three parts stay together and FormShow can show or hide them as one.
    const AgeEdits age = makeAgeEdits(patient);
    edBRTT00_2 = cardLine(age.field, "edBRTT00_2");
    edBRTT00_2->setMaxLength(3);
    lbYY = age.months;
    lbTT = new QLabel(S("天"), age.field);
    age.row->addWidget(edBRTT00_2);
    age.row->addWidget(lbTT);
    lbBRLL00 = put("年龄", age.field);
    edBRBLH0 = cardLine(patient, "edBRBLH0");
    edBRBLH0->setPlaceholderText(S("输入*回车自动生成"));
    put("病 历 号", edBRBLH0);
    edBRFBMC = valueList(patient, "edBRFBMC");
    put("费    别", edBRFBMC);
    edYBZXMC = new widgets::TInputEditBDE(patient);
    edYBZXMC->setObjectName(S("edYBZXMC"));
    // The condition 1='1' holds for every row, so at first the whole list is offered.
    // InsuranceNameOfFeeClass narrows it once a fee class is known.
    setLookup(edYBZXMC, "VW_SF_YBBRLB",
              lookupFields({{"YBMC00", "医保名称"}, {"PYSM00", "拼音编码"}, {"WBSM00", "五笔编码"}, {"FBBH00", "费别编号"},
                            {"YBLB00", "医保类别"}}),
              "PYSM00", S(" 1='1'"));
    put("投保类别", edYBZXMC);
    edBRZJLX = cardList(patient, "edBRZJLX", {S("身份证"), S("军官证"), S("学生证")});
    put("证件类型", edBRZJLX);
    edBRZJBH = cardLine(patient, "edBRZJBH");
    put("证件号码", edBRZJBH);
    edBRMZ00 = cardList(patient, "edBRMZ00", Nations);
    put("民    族", edBRMZ00);
    edBRZY00 = valueList(patient, "edBRZY00");
    lbBRZY00 = put("职    业", edBRZY00);
    edBRHYZK = cardList(patient, "edBRHYZK", {QString(), S("已婚"), S("未婚")});
    put("婚姻状况", edBRHYZK);
    edBRZTQK = valueList(patient, "edBRZTQK");
    put("职退情况", edBRZTQK);
    edBRDYFW = cardLine(patient, "edBRDYFW");
    edBRDYFW->setText(S("本市"));
    put("地域范围", edBRDYFW);
    edBRGJ00 = cardLine(patient, "edBRGJ00");
    edBRGJ00->setText(S("中国"));
    put("国    籍", edBRGJ00);
    edBRDZSF = cardLine(patient, "edBRDZSF");
    lbBRDZSF = put("地址(省)", edBRDZSF);
    edBRDZS0 = cardLine(patient, "edBRDZS0");
    put("市(县区)", edBRDZS0);
    edBRDZZ0 = cardLine(patient, "edBRDZZ0");
    put("镇(乡、办事处)", edBRDZZ0);
    edBRJTDZ = cardLine(patient, "edBRJTDZ");
    put("村(居委会)", edBRJTDZ);
    edBRDH00 = cardLine(patient, "edBRDH00");
    put("家庭电话", edBRDH00);
    edTYDWMC = cardLine(patient, "edTYDWMC");
    put("单位名称", edTYDWMC);
    edBRLXXM = cardLine(patient, "edBRLXXM");
    put("家长或联系人", edBRLXXM);
    edBRLXDH = cardLine(patient, "edBRLXDH");
    put("手机号码", edBRLXDH);
    edBRLXDZ = cardLine(patient, "edBRLXDZ");
    put("联系地址", edBRLXDZ);
    edYBICKH = cardLine(patient, "edYBICKH");
    put("医保卡号", edYBICKH);
    edYBH000 = cardLine(patient, "edYBH000");
    put("社 保 号", edYBH000);
    edYBZHYE = cardLine(patient, "edYBZHYE");
    put("医保账户", edYBZHYE);
    // These three are filled from the insurance reply or a card and are not meant for typing.
    for (QLineEdit* e : {edYBICKH, edYBH000, edYBZHYE})
        e->setReadOnly(true);
    edTSSXLB = valueList(patient, "edTSSXLB");
    put("其他属性", edTSSXLB);
    ChkboxYD = new QCheckBox(S("优待"), patient);
    ChkboxYD->setObjectName(S("ChkboxYD"));
    grid.putBare(ChkboxYD);
    edJG0000 = cardLine(patient, "edJG0000");
    put("籍    贯", edJG0000);
    btnEDZ = new QPushButton(S("二代证"), patient);
    btnEDZ->setObjectName(S("btnEDZ"));
    chk_ybtsbz = new QCheckBox(S("特殊病种"), patient);
    chk_ybtsbz->setObjectName(S("chk_ybtsbz"));
    chk_ybtsbz->hide();
    ckDZQBYE = new QCheckBox(S("电子钱包帐户"), patient);
    ckDZQBYE->setObjectName(S("ckDZQBYE"));
    edDZQBYE = cardLine(patient, "edDZQBYE");
    edDZQBYE->setReadOnly(true);
    ckDZQBYE->hide();
    edDZQBYE->hide();
    grid.newRow();
    // The counter c puts the four widgets into columns 0 to 3 of the fresh row, without captions.
    // Three of them may be hidden, depending on rights and on the wallet.
    for (int c = 0; QWidget* w : std::initializer_list<QWidget*>{btnEDZ, chk_ybtsbz, ckDZQBYE, edDZQBYE})
        grid.layout()->addWidget(w, grid.row(), c++);
    // Hidden fields the save still reads.
    edBRXX00 = cardList(patient, "edBRXX00", {QString(), S("A型"), S("B型"), S("O型"), S("AB型")});
    edBRJKQK = cardLine(patient, "edBRJKQK");
    edBRYB00 = cardLine(patient, "edBRYB00");
    edBRLXGX = cardLine(patient, "edBRLXGX");
    edBRLX00 = cardList(patient, "edBRLX00", {S("初诊"), S("复诊")});
    edMRN000 = cardLine(patient, "edMRN000");
    edTYDWID = cardLine(patient, "edTYDWID");
    // Holds the opening date: FormShow sets it to the server's today and form() passes it on as
    // openedDate, so the date is that of loading the window and not that of confirming.
    dtptemp = new QDateEdit(patient);
    dtptemp->setObjectName(S("dtptemp"));
    EditZCMC = new widgets::TInputEditBDE(patient);
    EditZCMC->setObjectName(S("EditZCMC"));
    setLookup(EditZCMC, "BM_BRXXZD",
              lookupFields({{"MC0000", "地点名称"}, {"PY0000", "拼音编码"}, {"WB0000", "五笔编码"}}, "XXZDID"),
              "PY0000", S("SFYX00='Y'"));
    // Has to follow setLookup, which replaces the whole QueryOption and would drop these three
    // names.
    EditZCMC->QueryOption.InputFieldMC = S("MC0000");
    EditZCMC->QueryOption.InputFieldPYM = S("PY0000");
    EditZCMC->QueryOption.InputFieldWBM = S("WB0000");
    EditZCMC->InputFieldIndex = widgets::TSRMValue::svPYM;
    // The edits are given from province to village, which makes them levels 1 to 4. addressChosen
    // relies on this order for its captions and for finding the next level.
    m_address = std::make_unique<AddressLevels>(EditZCMC, std::array<QLineEdit*, 4>{edBRDZSF, edBRDZS0, edBRDZZ0, edBRJTDZ},
                                                AddressLevels::Seed::VillageOnly);
    edEditDYFW = new widgets::TInputEditBDE(patient);
    edEditDYFW->setObjectName(S("edEditDYFW"));
    setLookup(edEditDYFW, "VW_BM_FWBJ00",
              lookupFields({{"qtlbmc", "地域名称"}, {"wbsm00", "五笔首码"}, {"pysm00", "拼音首码"}}),
              "pysm00", QString());
    for (QWidget* w : std::initializer_list<QWidget*>{edBRXX00, edBRJKQK, edBRYB00, edBRLXGX, edBRLX00, edMRN000, edTYDWID, dtptemp,
                                                     EditZCMC, edEditDYFW})
        w->hide();
    deskLayout()->addWidget(patient);

    auto* account = new QGroupBox(S("病人账户信息(&G)"), this);
    auto* a = new QGridLayout(account);
    edJFLBMC = valueList(account, "edJFLBMC");
    a->addWidget(new QLabel(S("账户类别"), account), 0, 0);
    a->addWidget(edJFLBMC, 0, 1);
    edYJJE00 = cardLine(account, "edYJJE00");
    // An amount in yuan: digits with at most two decimals, nothing else typed.
    edYJJE00->setValidator(new QRegularExpressionValidator(QRegularExpression(S("\\d{0,9}(\\.\\d{0,2})?")), edYJJE00));
    a->addWidget(new QLabel(S("预交金额"), account), 0, 2);
    a->addWidget(edYJJE00, 0, 3);
    auto* kinds = new QHBoxLayout;
    rbCash00 = new QRadioButton(S("现金(&X)"), account);
    rbCash00->setObjectName(S("rbCash00"));
    rbCash00->setChecked(true);
    rbYHZZ00 = new QRadioButton(S("转账(&Y)"), account);
    rbYHZZ00->setObjectName(S("rbYHZZ00"));
    rbZZFS = new QRadioButton(S("银行卡"), account);
    rbZZFS->setObjectName(S("rbZZFS"));
    rbDZQB = new QRadioButton(S("电子钱包"), account);
    rbDZQB->setObjectName(S("rbDZQB"));
    // Hidden until an insured patient is chosen and the wallet is in use; ckYBCZBRClick decides.
    rbDZQB->hide();
    for (QRadioButton* r : {rbCash00, rbYHZZ00, rbZZFS, rbDZQB})
        kinds->addWidget(r);
    a->addWidget(new QLabel(S("交款形式"), account), 1, 0);
    a->addLayout(kinds, 1, 1, 1, 3);
    lbZPH000 = new QLabel(S("银行账号"), account);
    edZPH000 = cardLine(account, "edZPH000");
    edZPYH00 = cardLine(account, "edZPYH00");
    edZZDW00 = valueList(account, "edZZDW00");
    a->addWidget(lbZPH000, 2, 0);
    a->addWidget(edZPH000, 2, 1);
    a->addWidget(new QLabel(S("开户银行"), account), 2, 2);
    a->addWidget(edZPYH00, 2, 3);
    a->addWidget(new QLabel(S("转账单位"), account), 3, 0);
    a->addWidget(edZZDW00, 3, 1);
    CBMSKF = new QCheckBox(S("免收卡费"), account);
    CBMSKF->setObjectName(S("CBMSKF"));
    a->addWidget(CBMSKF, 3, 2);
    edBJJE00 = cardLine(account, "edBJJE00");
    edTYJE00 = cardLine(account, "edTYJE00");
    edYXQFJE = cardLine(account, "edYXQFJE");
    edYXQFJE->setReadOnly(true);
    edYXQFJE->setText(S("0"));
    for (QWidget* w : {edBJJE00, edTYJE00, edYXQFJE})
        w->hide();
    deskLayout()->addWidget(account);

    QHBoxLayout* bottom = addBottomBar();
    ckBuyCard = new QCheckBox(S("分配新卡(&B)"), this);
    ckBuyCard->setObjectName(S("ckBuyCard"));
    rbSYYBK = new QCheckBox(S("使用医保卡(&Y)"), this);
    rbSYYBK->setObjectName(S("rbSYYBK"));
    ckGetBLF000 = new QCheckBox(S("病历本费(&S)"), this);
    ckGetBLF000->setObjectName(S("ckGetBLF000"));
    ckGetBLF000->setChecked(true);
    CBHMDBR = new QCheckBox(S("黑名单病人"), this);
    CBHMDBR->setObjectName(S("CBHMDBR"));
    ck_sfdyblb = new QCheckBox(S("是否打印病历本"), this);
    ck_sfdyblb->setObjectName(S("ck_sfdyblb"));
    makeConfirmButtons();
    // The card number and the value that belongs to it are kept in hidden edits without a layout.
    // Card reading and the finished confirmation write to them.
    edICKH00 = cardLine(this, "edICKH00");
    edKL0000 = cardLine(this, "edKL0000");
    edICKH00->hide();
    edKL0000->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{ckBuyCard, rbSYYBK, ckGetBLF000, CBHMDBR, ck_sfdyblb, BtnConfirm, BtnCancel})
        bottom->addWidget(w);

    // Handlers; each runs through the guard.
    for (QRadioButton* kind : {ckFYBCZ, ckYBCZBR, ckFZBR})
        connect(kind, &QRadioButton::clicked, this, [this, kind] { ui::guard(this, [&] { ckYBCZBRClick(kind); }); });
    // true stands for the button: errors are shown and the whole form is filled and locked.
    // readInsuredPatient calls the same method with false for a quiet partial fill.
    connect(BtnYDSBK, &QPushButton::clicked, this, guarded([this] { ReadOtherPlaceSocialCard(true); }));
    // A second handler for the same signal is connected further down. A QSignalBlocker on this box
    // silences both, so code that sets the class under a blocker has to set the insurance name
    // itself and see to updateConfirm.
    connect(edBRFBMC, &QComboBox::currentTextChanged, this, guarded([this] { edBRFBMCChange(); }));
    for (QRadioButton* r : {rbCash00, rbYHZZ00, rbZZFS, rbDZQB})
        connect(r, &QRadioButton::clicked, this, guarded([this] { rbCash00Click(); }));
    connect(btnEDZ, &QPushButton::clicked, this, guarded([this] { btnEDZClick(); }));
    connect(ckDZQBYE, &QCheckBox::clicked, this, guarded([this] {
                if (ckDZQBYE->isChecked())
                    ReadWalletBalance(1);
            }));
    connect(edBRCSRQ, &QDateEdit::dateChanged, this, guarded([this] { birthDateChanged(); }));
    // textEdited ignores setText, so the ages written by birthDateChanged do not come back here as
    // if they had been typed.
    for (QLineEdit* e : {edBRLL00_2, edBRYY00_2, edBRTT00_2})
        connect(e, &QLineEdit::textEdited, this, guarded([this] { ageChanged(); }));
    // The new card and the insurance card exclude or follow one another by the rule of
    // PairedCardBox. An empty answer leaves the other box alone. As setChecked emits no clicked,
    // changing the partner does not set off its own handler in return.
    for (auto [box, other] : {std::pair{ckBuyCard, rbSYYBK}, std::pair{rbSYYBK, ckBuyCard}})
        connect(box, &QCheckBox::clicked, this, [this, box, other] {
            if (const std::optional<bool> tick = PairedCardBox(box->isChecked(), FeeClassInsuranceId, session::chargeParameters.patients.paramXtBrbykfb))
                other->setChecked(*tick);
        });
    for (QLineEdit* e : {edBRXM00, edBRBLH0, edYJJPJH, edYJJE00})
        connect(e, &QLineEdit::textChanged, this, [this] { updateConfirm(); });
    connect(edBRXB00, &QComboBox::currentTextChanged, this, [this] { updateConfirm(); });
    connect(edBRFBMC, &QComboBox::currentTextChanged, this, [this] { updateConfirm(); });
    watchFields();
}

TfrmMZSF_BuyCardInfo::~TfrmMZSF_BuyCardInfo() = default;

// True means the call was taken. SetMode needs m_settings and the filled lists, so the loading is
// brought forward with loadOnce; loading after it would overwrite what the mode has set. A tag
// that is not a number becomes 0 through toInt.
bool TfrmMZSF_BuyCardInfo::applySetup(const widgets::SetupCall& call)
{
    if (call.name == QLatin1String("SetMode")) {
        loadOnce();
        SetMode(call.argument);
        return true;
    }
    if (call.name == QLatin1String("SetTag")) {
        Tag = call.argument.toInt();
        return true;
    }
    if (call.name == QLatin1String("SetPatientName")) {
        edBRXM00->setText(call.argument);
        return true;
    }
    return false;
}

QString TfrmMZSF_BuyCardInfo::feeClassText() const
{
    return edBRFBMC->currentText();
}

// The settings are loaded first, since most of the steps below ask them. Fields are then set to
// their defaults, lists filled and optional controls shown or hidden; the two calls at the end
// bring the pay fields and the confirm button into line with the result.
void TfrmMZSF_BuyCardInfo::FormShow()
{
    db::Connection& db = hisDb();
    m_settings = CardIssueSettings::load();
    using session::parameterValue;
    if (m_settings.noDefaultArea)
        edBRDYFW->clear();
    const QDate now = serverToday();
    {
        // Signals are held so that setting today's date does not run birthDateChanged, which would
        // write the age 0 into the edits before any patient is there.
        const QSignalBlocker b(edBRCSRQ);
        edBRCSRQ->setDate(now);
    }
    dtptemp->setDate(now);
    common::GiveInputMethod({edBRXM00, edBRMZ00, edBRGJ00, edBRZY00, edBRXX00, edBRDYFW, edBRJKQK, edBRZTQK, edBRDZSF, edBRDZS0,
                             edBRDZZ0, edBRJTDZ, edBRLX00, edBRLXXM, edBRLXDH, edBRLXGX, edBRLXDZ, edTYDWMC, edJG0000},
                            session::chargeParameters.operatorLookup.imeName);
    SelfPayInsuredPending = false;
    // The right must be known before PlaceSpecialDiseaseBox, which tests it. RecordFeeLocked is
    // likewise fixed here once and used by SetMode each time the record book fee is set.
    SpecialDiseaseRight = session::HasModuleRight(S("4TSBZ"));
    RecordFeeLocked = RecordBookFeeLocked(db, session::HasModuleRight(S("4BLBF")), session::gOperatorId);
    PlaceSpecialDiseaseBox();
    ck_sfdyblb->setVisible(m_settings.recordBookPrintOffered);
    // Without a receipt book the serial starts at "0" and may be typed. With one, the operator's
    // current number is shown and locked.
    if (!m_settings.receiptFromBook) {
        edYJJPJH->setText(S("0"));
        edYJJPJH->setReadOnly(false);
    } else {
        edYJJPJH->setReadOnly(true);
        edYJJPJH->setText(common::GetCurrentReceiptNo(db, S("7"), session::gOperatorId));
    }
    edBJJE00->setText(parameterValue(S("SF_ZHBJJE"), S("0")));
    edTYJE00->setText(parameterValue(S("SF_ZHTYJE"), S("0")));
    edBRLL00_2->clear();
    // Months and days are shown together or not at all. enterFrom looks at the visibility, so with
    // the parts hidden Enter goes from the years directly to the record number.
    const bool parts = m_settings.ageInParts;
    for (QWidget* w : std::initializer_list<QWidget*>{edBRYY00_2, edBRTT00_2, lbYY, lbTT})
        w->setVisible(parts);
    if (!parts)
        lbBRLL00->setText(S("年    龄"));
    // Default address: the dictionary's default entry of each level.
    m_address->loadDefaults(db, m_settings.site != u"970768" ? std::optional<QString>(S("芸台省")) : std::nullopt, false);
    // Takes the first area of the dictionary, replacing both the built-in default and the cleared
    // field from above. An empty dictionary leaves the field as it is.
    if (m_settings.areaFromDictionary) {
        const db::ResultSet r = db.query(S("SELECT QTLBMC, QTLBBH FROM VW_BM_FWBJ00"));
        if (!r.empty())
            edBRDYFW->setText(r.first().str(u"QTLBMC").trimmed());
    }
    if (m_settings.occupationAndProvinceMarked()) // required by the save's checks
        for (QLabel* l : {lbBRZY00, lbBRDZSF})
            l->setStyleSheet(S("color: blue"));
    m_insReply.birthDate.clear();
    RuralCoopCard = S("N");
    // -1 stands for a class not looked up yet. edBRFBMCChange replaces it with the id that belongs
    // to the fee class, or with 0 when no insurance is found for it.
    FeeClassInsuranceId = -1;
    common::FillExpandComboBox(edJFLBMC, S("VW_SF_BRJFLB"), S("JFLBID <> 0"), S("JFLBMC"), S("JFLBID"), 0, false);
    common::FillExpandComboBox(edBRZTQK, S("BM_BRZTB0"), QString(), S("ZTMC00"), S("ZTBH00"), -1, false);
    common::FillExpandComboBox(edTSSXLB, S("VW_BM_BRQTLB"), QString(), S("QTLBMC"), S("QTLBBH"), -1, false);
    if (edTSSXLB->currentText().isEmpty())
        selectText(edTSSXLB, S("普通"));
    {
        // Filling an unblocked list would run edBRFBMCChange, with its database look-ups, for
        // changes nobody made. The insurance name is therefore set by hand further down, when the
        // look-up's own options are ready.
        const QSignalBlocker b(edBRFBMC);
        common::FillExpandComboBox(edBRFBMC, S("VW_BM_BRFBB0"), QString(), S("FBMC00"), S("FBBH00"), 0, false);
    }
    // NULLIF turns a blank name into NULL, so a single condition drops entries with a missing name
    // as well as those made of spaces.
    common::FillExpandComboBox(edZZDW00, S("BM_TYZD00"), S("ZDMC00 = '预交金转账单位维护' AND NULLIF(TRIM(MC0000), '') IS NOT NULL AND YXBZ00 = '1'"),
                               S("MC0000"), S("BH0000"), -1, true);
    common::FillExpandComboBox(edBRZY00, S("BM_TYZD00"), S("ZDMC00 = '病人职业信息维护' AND YXBZ00 = '1'"), S("MC0000"), S("BH0000"), -1,
                               true);
    common::ApplyControlLocksFromIni(this, S("0"), S("1"));
    BtnYDSBK->setVisible(m_settings.otherPlaceCardOffered);
    CBHMDBR->setVisible(m_settings.blacklistOffered);
    // The configured index is forced into 0 to 3 before the cast: -1 becomes 0 and 7 becomes 3, so
    // the enum cannot take a value outside that range.
    edYBZXMC->InputFieldIndex = widgets::TSRMValue(qBound(0, common::gLookupFieldIndex, 3));
    edYBZXMC->QueryOption.RecordNumber = session::chargeParameters.operatorLookup.lookupRecordCount;
    edYBZXMC->PPFX = common::gLookupMatchModeIndex == 0 ? widgets::TPPFXValue::pvXHPP : widgets::TPPFXValue::pvQHPP;
    edYBZXMC->setText(InsuranceNameOfFeeClass(edBRFBMC->currentText().trimmed()));
    if (!m_settings.idCardReader) {
        btnEDZ->hide();
        lbBRXM00->setText(S("病人姓名"));
        lbBRXB00->setText(S("性    别"));
    } else {
        btnEDZ->show();
    }
    ShowWaiveCardFeeBox(1);
    ckFZBR->setVisible(m_settings.staffInsuredOffered);
    // Called directly because a preset radio button emits no click; it sets the caption and locks
    // of the bank fields to match the current pay kind.
    rbCash00Click();
    updateConfirm();
}

// Puts the window into one of two states: the text 医保购卡 means an insured patient whose reply is in
// m_insReply, anything else a self-paying one. The extras and the flag are reset first, so nothing
// of an earlier insured patient reaches the save in the self-paying state.
void TfrmMZSF_BuyCardInfo::SetMode(const QString& mode)
{
    InsuranceExtras = {};
    Mode = mode;
    InsuredFlag = S("N");
    if (mode != u"医保购卡") {
        edBRFBMC->setEnabled(true);
        edYBZXMC->setEnabled(true);
        rbSYYBK->hide();
        ckBuyCard->setChecked(true);
        ckBuyCard->show();
        if (const std::optional<QString> sex = SelfPaySexDefault(session::parameterValue(S("SF_ZFBRXB"))))
            edBRXB00->setCurrentText(*sex);
    } else {
        const QString refusal = session::parameterValue(S("SF_BNGHYY"), S("成功")).trimmed();
        ui::DialogAsk ask(this);
        if (refusal == m_insReply.refuseReason.trimmed() && !ask.yes(S("提示"), refusal + S(" 是否做建卡登记？")))
            return;
        edYBZXMC->setEnabled(false);
        edYBICKH->setText(m_insReply.cardNo);
        edYBH000->setText(m_insReply.personId);
        // Filled only when blank, because ReadOtherPlaceSocialCard may already have supplied the
        // certificate number from the card before this mode was set.
        if (edBRZJBH->text().trimmed().isEmpty())
            edBRZJBH->setText(common::GetPatientCertNo(m_insReply.personId.trimmed()));
        edYBZXMC->setText(m_insReply.centreName);
        edBRXM00->setText(m_insReply.name.trimmed());
        edBRXM00->setReadOnly(true);
        InsuranceExtras = {m_insReply.careLevel.trimmed(), m_insReply.areaCode.trimmed(), m_insReply.identityCode.trimmed(),
                           m_insReply.identityName.trimmed(), m_insReply.replyFlag.trimmed(), m_insReply.longCardNo.trimmed()};
        // Which code means male differs between the insurances, so rural co-operative patients use
        // a parameter of their own. InsuredPatientSex also gets m_railway and translates the
        // reply's code with it.
        const bool rural = common::GetRuralCoopFlag(m_insReply.centreName) == u"1";
        const QString male = rural ? session::parameterValue(S("ZY_NBBRXB"), S("0")) : session::chargeParameters.insurance.paramYbbrxb;
        edBRXB00->setCurrentText(InsuredPatientSex(m_insReply.sex, m_railway, male));
        edBRXB00->setEnabled(false);
        // A birth date in the reply is used as it stands; otherwise it is worked out from the
        // insured id and the age, a blank age counting as "0". The signal is not blocked here, so
        // birthDateChanged fills in the ages.
        if (!m_insReply.birthDate.trimmed().isEmpty())
            edBRCSRQ->setDate(common::YmdToDate(m_insReply.birthDate.trimmed()).date());
        else
            edBRCSRQ->setDate(common::GetInsuranceBirthDate(m_insReply.personId, m_insReply.age.trimmed().isEmpty()
                                                                                          ? S("0")
                                                                                          : m_insReply.age)
                                  .date());
        edTYDWMC->setText(m_insReply.employerName);
        edTYDWMC->setReadOnly(true);
        edBRZTQK->setEditText(m_insReply.workState);
        edBRZTQK->setEnabled(false);
        // When areas come from the dictionary the reply's name is not used: the field is emptied
        // and left open for a choice. Otherwise the reply's area is shown and locked.
        edBRDYFW->setText(m_settings.areaFromDictionary ? QString() : m_insReply.areaName);
        edBRDYFW->setEnabled(m_settings.areaFromDictionary);
        {
            // Blocked because edBRFBMCChange would replace the insurance name, set from the reply
            // above, with the one stored for the fee class.
            const QSignalBlocker b(edBRFBMC);
            selectText(edBRFBMC, S("医保"));
        }
        edBRFBMC->setEnabled(false);
        edYBZHYE->setText(m_insReply.accountBalance);
        InsuredFlag = S("Y");
        common::ApplyControlLocksFromIni(this, S("0"), S("3"));
        // The insurance card either serves as the visit card or a new one is given out, so the two
        // boxes get opposite ticks. The new card box is hidden in both cases, and the other shows
        // only when it is ticked.
        const bool useCard = InsuranceCardIsVisitCard(session::parameterValue(S("SF_SFSYYBYKT")));
        rbSYYBK->setChecked(useCard);
        rbSYYBK->setVisible(useCard);
        ckBuyCard->setChecked(!useCard);
        ckBuyCard->hide();
        // Releases four of the fields for rural co-operative patients so they can be corrected by
        // hand. It must stay behind the locks above, which would otherwise close them again.
        if (RuralCoopCard == u"Y")
            for (QWidget* w : std::initializer_list<QWidget*>{edBRXB00, edYBZXMC, edBRDYFW, edBRZTQK})
                w->setEnabled(true);
    }
    // Applies to both modes: the tick follows the parameter and the lock, and a locked fee can not
    // be changed by the operator.
    ckGetBLF000->setChecked(RecordBookFeeTicked(session::parameterValue(S("SF_SYDJSBBGBF")), RecordFeeLocked));
    ckGetBLF000->setEnabled(!RecordFeeLocked);
    updateConfirm();
}

// One handler serves the three buttons and tells them apart by pointer. Self-paying patients are
// prepared here, insured ones are read by readInsuredPatient, and staff are sent to a window of
// their own.
void TfrmMZSF_BuyCardInfo::ckYBCZBRClick(QRadioButton* kind)
{
    // The wallet needs both the parameter and an insured patient; the pay kind, the account box
    // and the balance appear and vanish together.
    const bool wallet = session::chargeParameters.payments.useEWallet == u"1" && kind == ckYBCZBR;
    rbDZQB->setVisible(wallet);
    ckDZQBYE->setVisible(wallet);
    edDZQBYE->setVisible(wallet);
    if (wallet)
        edDZQBYE->setText(S("0"));
    // The argument says for whom the fee waiver is asked: 3 for insured patients, 1 for the
    // others, as in FormShow.
    ShowWaiveCardFeeBox(kind == ckYBCZBR ? 3 : 1);
    BtnYDSBK->setEnabled(true);
    if (kind == ckFYBCZ) {
        ClearPatientFields();
        for (QLineEdit* e : {edBRXM00, edBRDYFW})
            e->setReadOnly(false);
        for (QWidget* w : std::initializer_list<QWidget*>{edBRXB00, edBRZTQK, edBRDYFW})
            w->setEnabled(true);
        ckBuyCard->setChecked(true);
        ckBuyCard->show();
        // SetMode compares with the insured mode alone, so this text takes its self-paying branch.
        SetMode(S("门诊病人购卡"));
        PlaceSpecialDiseaseBox();
        return;
    }
    if (kind == ckYBCZBR) {
        readInsuredPatient();
        // The argument 0 keeps a failed read quiet; the balance then shows "0".
        if (wallet && session::parameterValue(S("SF_DZQBJKXSYE")).trimmed() == u"Y")
            ReadWalletBalance(0);
        return;
    }
    // The staff registration is done elsewhere, so this window goes back to an empty self-paying
    // state before the other opens. setChecked does not run this handler again, which is why the
    // fields are cleared explicitly. Without a main window host nothing is opened.
    PromptInsertCard(2);
    ClearPatientFields();
    ckFYBCZ->setChecked(true);
    PlaceSpecialDiseaseBox();
    if (widgets::mainWindowHost())
        widgets::openWindow(S("TfrmMZSF_YGGICK"), widgets::OpenHow::Child, {}, *widgets::mainWindowHost(), S("本院员工购卡登记"));
}

// The steps build on one another: choose the exchange directory, optionally read the card into the
// stock, write the request file, wait for the reply, then let SetMode and FillFromExistingRecord
// fill the form. Declined questions and failures leave early, some of them back to the self-paying
// kind.
void TfrmMZSF_BuyCardInfo::readInsuredPatient()
{
    ui::DialogAsk ask(this);
    // Ticks the other kind without running its handler, because setChecked emits no clicked; the
    // fields are already clear by the time it is used.
    const auto backToSelfPaying = [this] {
        ckFYBCZ->setChecked(true);
        ckFYBCZ->setFocus();
    };
    ClearPatientFields();
    for (QLineEdit* e : {edBRXM00, edBRZJBH, edBRDH00, edBRLXDH, edBRLXDZ})
        e->clear();
    PromptInsertCard(2);
    // Quiet and partial: it may supply certificate number, contact address and phones before the
    // insurance answers. It has to follow the clearing, which would remove them again.
    ReadOtherPlaceSocialCard(false);
    // The directory is stored in the session's login settings, so the choice outlasts this
    // patient. m_railway goes with it and is used twice later, for the sex code in SetMode and for
    // the save. Keep leaves both as they were.
    switch (ChooseInsuranceExchange(!session::gRailwayInsuranceDir.trimmed().isEmpty(), !session::loginIni.insuranceClient.defaultDir.trimmed().isEmpty(),
                                    session::gHasInsCategoryZ)) {
    case ExchangeChoice::Ask: {
        const bool yes = ask.message(S("医保类别"), S("是否铁路医保病人,确认吗?"), ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::No)
                         == ui::Answer::Yes;
        session::loginIni.insuranceClient.exchangeDir = yes ? session::gRailwayInsuranceDir : session::loginIni.insuranceClient.defaultDir;
        m_railway = yes;
        break;
    }
    case ExchangeChoice::Railway:
        session::loginIni.insuranceClient.exchangeDir = session::gRailwayInsuranceDir;
        m_railway = true;
        break;
    case ExchangeChoice::None:
        ask.tell(session::appTitle(), S("没有配置医保接口或铁路医保路径，不能操作！"), ui::Icon::Warning);
        backToSelfPaying();
        return;
    case ExchangeChoice::Plain:
        session::loginIni.insuranceClient.exchangeDir = session::loginIni.insuranceClient.defaultDir;
        m_railway = false;
        break;
    case ExchangeChoice::Keep:
        break;
    }
    // Emptied for each reading, so the save is not handed a card that was put into the stock for
    // an earlier patient.
    m_insuranceCardNo.clear();
    if (session::parameterValue(S("SF_YBJKSFXDYNK")).trimmed() == u"Y") {
        // Read on the hospital's reader now and put into the stock at once; the save gives it to the patient.
        if (!ask.yes(S("读卡确认"), S("请将医保卡放入院内读卡器中,确定吗?"))) {
            backToSelfPaying();
            return;
        }
        QString kind = session::loginIni.insuranceClient.cardType;
        if (!interfaces::ReadIcCard(S("2"), kind)) {
            edICKH00->setText(S("0"));
            edKL0000->clear();
            ui::message(this, S("提示"), S("请核对医保卡类是否设置正确后再重新读卡！"), ui::Icon::Question);
            backToSelfPaying();
            return;
        }
        // The numbers are copied from the reader's shared variables before anything else can read
        // a card. The copy is what goes into the stock, into m_insuranceCardNo and into the card
        // field, so the three agree.
        const InsuranceCardIntoStock card{interfaces::gCardNo.trimmed(), interfaces::gCardNoCopy.trimmed(), session::loginIni.insuranceClient.cardType};
        const InsuranceCardStocking stocked = StockInsuranceCardNow(hisDb(), ask, card, session::loggedInOperator());
        if (!stocked.message.isEmpty())
            ui::ShowMessageForm(S("操作失败"), stocked.message, stocked.detail);
        // Message and permission are separate: a message can be shown and the reading still go on,
        // and go alone decides.
        if (!stocked.go) {
            backToSelfPaying();
            return;
        }
        m_insuranceCardNo = card.cardNo;
        edICKH00->setText(card.cardNo);
        edKL0000->clear();
    }
    if (!ask.yes(S("读卡确认"), S("确认已将医保病人的医保卡放入医保读卡器中,确认吗?"))) {
        backToSelfPaying();
        return;
    }
    m_insReply.accountBalance = S("0");
    const QString ruralSetting = session::parameterValue(S("SF_SFHANHTSBZBR")).trimmed();
    const QString ruralDir = session::gRuralCoopExchangeDir.trimmed();
    bool rural = false;
    interfaces::InsuranceRequest request;
    // The question is put only if it can matter: rural insurance not switched off, a directory of
    // its own configured, and that directory different from the one just chosen. The conditions
    // are tested in this order, so the dialog comes last.
    if (ruralSetting != u"N" && !ruralDir.isEmpty() && ruralDir != session::loginIni.insuranceClient.exchangeDir.trimmed()
        && ask.message(S("询问"), S("是农村合作医疗病人吗？"), ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::No) == ui::Answer::Yes) {
        const std::optional<QString> number = ask.input(S("询问"), S("请输入该合作医疗病人的医疗证号!"));
        if (!number)
            return;
        // The typed number serves as both insured id and card number, since no card is read for
        // these patients.
        request.personId = *number;
        request.cardNo = *number;
        request.regDeptName = S("收费处");
        request.regFee = S("0.00");
        RuralCoopCard = S("Y");
        rural = true;
    }
    bool written = false;
    // A runtime error while writing counts as a file not written, so both cases end in the same
    // message below. Exceptions of other kinds pass on to the caller's guard.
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
    const auto timer = rural ? interfaces::SplashTimer::Timer_GH00 : interfaces::SplashTimer::Timer_GouKa;
        // Anything but a confirmed reply leaves m_insReply unused: the form is cleared, the
        // self-paying kind ticked and the button for the other card opened again.
        if (interfaces::WaitForInsuranceReply(timer, m_insReply, this) != interfaces::mrOk) {
        ClearPatientFields();
        ckFYBCZ->setChecked(true);
        BtnYDSBK->setEnabled(true);
        return;
    }
    // The mode comes first, as it writes the reply into the form. Details of an earlier record
    // then go on top and may replace the certificate number and the employer.
    SetMode(S("医保购卡"));
    FillFromExistingRecord(m_insReply.personId, m_insReply.name);
    PlaceSpecialDiseaseBox();
    edBRBLH0->setFocus();
    BtnYDSBK->setEnabled(false);
}

// An insured patient recorded before (same insured id and name) brings his details along.
void TfrmMZSF_BuyCardInfo::FillFromExistingRecord(const QString& insuredId, const QString& name)
{
    if (!m_settings.fillFromExistingRecord)
        return;
    // No match leaves the form as the reply filled it. A match overwrites the fields below, also
    // where the stored value is empty; name, sex and birth date are not among them and stay as the
    // insurance gave them.
    const std::optional<ExistingRecord> r = FindExistingRecord(hisDb(), insuredId, name);
    if (!r)
        return;
    edBRZJLX->setCurrentText(r->certKind);
    edBRZJBH->setText(r->certNo);
    edBRMZ00->setCurrentText(r->nation);
    edBRGJ00->setText(r->nationality);
    edBRHYZK->setCurrentText(r->marital);
    edBRZY00->setEditText(r->occupation);
    edBRDH00->setText(r->homePhone);
    edBRDZSF->setText(r->province);
    edBRDZS0->setText(r->city);
    edBRDZZ0->setText(r->town);
    edBRJTDZ->setText(r->detail);
    edBRYB00->setText(r->postcode);
    edTYDWMC->setText(r->unitName);
    edBRLXGX->setText(r->contactRelation);
    edBRLXXM->setText(r->contactName);
    edBRLXDZ->setText(r->contactAddress);
    edBRLXDH->setText(r->contactPhone);
}

// Brings the patient data back to that of a new self-paying patient and lifts the locks on name
// and employer that an insured one had set. The record number and the four address lines are not
// touched here.
void TfrmMZSF_BuyCardInfo::ClearPatientFields()
{
    for (QLineEdit* e : {edBRXM00, edBRZJBH, edBRDH00, edBRLXDH, edBRYB00, edBRLXXM, edBRLXGX, edBRLXDZ, edTYDWMC, edTYDWID, edYBICKH,
                         edYBH000, edYBZHYE, edYJJE00, edZPH000, edZPYH00, edBRJKQK, edBRLL00_2, edBRYY00_2, edBRTT00_2})
        e->clear();
    for (QComboBox* c : {edBRHYZK, edBRXX00})
        c->setCurrentIndex(0);
    edBRZY00->setEditText(QString());
    edBRZTQK->setEditText(QString());
    edTSSXLB->setEditText(QString());
    edZZDW00->setEditText(QString());
    edBRXM00->setReadOnly(false);
    edTYDWMC->setReadOnly(false);
    {
        // The ages were emptied above; an unblocked change of date would run birthDateChanged and
        // write numbers into them again.
        const QSignalBlocker b(edBRCSRQ);
        edBRCSRQ->setDate(serverToday());
    }
    edBRMZ00->setCurrentText(S("汉族"));
    edBRZJLX->setCurrentText(S("身份证"));
    edBRGJ00->setText(S("中国"));
    {
        // With the signal held, edBRFBMCChange does not look anything up, so the insurance name is
        // set directly two steps further on.
        const QSignalBlocker b(edBRFBMC);
        selectText(edBRFBMC, S("自费"));
    }
    edBRFBMC->setEnabled(true);
    edYBZXMC->setText(S("自费"));
    edBRDYFW->setText(S("本市"));
    edBRLX00->setCurrentText(S("初诊"));
    // SetMode decides by these two fields of the reply; values left from the patient before would
    // be taken for the next one's.
    m_insReply.birthDate.clear();
    m_insReply.refuseReason.clear();
    ChkboxYD->setChecked(false);
    rbCash00->setChecked(true);
    rbCash00Click();
}

// Does two things at once: it returns the insurance name stored for the fee class and narrows the
// look-up to that class. For 自费 the condition becomes FBMC00='自费', with quotes inside a name
// removed. An empty name opens the whole list again and returns an empty text.
QString TfrmMZSF_BuyCardInfo::InsuranceNameOfFeeClass(const QString& name)
{
    if (name.isEmpty()) {
        edYBZXMC->QueryOption.FilterStr = S(" 1='1'");
        return {};
    }
    // The look-up's own condition; the fee class name is one of the list's, never typed free text.
    edYBZXMC->QueryOption.FilterStr = S(" FBMC00='") + QString(name).replace(u'\'', QString()) + u'\'';
    const std::optional<FeeClassInsurance> insurance = InsuranceOfFeeClass(hisDb(), name);
    return insurance ? insurance->name : QString();
}

// Runs on each change of the text, so also between the letters while someone types. An empty text
// is passed over and keeps the previous insurance and id.
void TfrmMZSF_BuyCardInfo::edBRFBMCChange()
{
    const QString name = edBRFBMC->currentText().trimmed();
    if (name.isEmpty())
        return;
    edYBZXMC->setText(InsuranceNameOfFeeClass(name));
    const std::optional<FeeClassInsurance> insurance = InsuranceOfFeeClass(hisDb(), name);
    FeeClassInsuranceId = insurance ? insurance->feeClassId : 0;
    // For insured patients SetMode has already settled which card is used, so the new card box is
    // decided by the fee class for the other kinds alone.
    if (!ckYBCZBR->isChecked()) {
        const bool card = NewCardOffered(FeeClassInsuranceId, session::chargeParameters.patients.paramXtBrbykfb);
        ckBuyCard->setChecked(card);
        ckBuyCard->setVisible(card);
    }
}

// Fills a gap and corrects nothing: an insurance chosen by hand is kept when the fee class is
// left.
void TfrmMZSF_BuyCardInfo::edBRFBMCExit()
{
    if (edYBZXMC->text().trimmed().isEmpty())
        edYBZXMC->setText(InsuranceNameOfFeeClass(edBRFBMC->currentText().trimmed()));
}

// Three outcomes for the deposit: untouched, waived, which sets "0" and locks the field, or due,
// which opens it again but leaves the amount. The last one matters when the unit is changed after
// a waiver.
void TfrmMZSF_BuyCardInfo::edTYDWMCExit()
{
    const UnitDeposit deposit = UnitPatientDeposit(m_settings.unitPatientsDeposit, edBRFBMC->currentText(), edTYDWMC->text());
    if (deposit == UnitDeposit::Untouched)
        return;
    if (deposit == UnitDeposit::Waived)
        edYJJE00->setText(S("0"));
    edYJJE00->setReadOnly(deposit == UnitDeposit::Waived);
}

// Cash needs no bank data, so those fields are locked. For the other kinds they open and the focus
// jumps to the number, whose caption asks for a cheque number on a transfer and for an account
// otherwise. Code that ticks a button itself must call this as well.
void TfrmMZSF_BuyCardInfo::rbCash00Click()
{
    const bool cash = rbCash00->isChecked();
    lbZPH000->setText(rbYHZZ00->isChecked() ? S("转账支票号") : S("银行账号"));
    edZPH000->setReadOnly(cash);
    edZPYH00->setReadOnly(cash);
    edZZDW00->setEnabled(!cash);
    if (!cash)
        edZPH000->setFocus();
}

// An empty result means no card was read and keeps an earlier photo. After a successful read the
// old photo goes in any case, even if the new card brings none, so that picture and data belong to
// the same person.
void TfrmMZSF_BuyCardInfo::btnEDZClick()
{
    const std::optional<QByteArray> photo = fillFromIdCard({edBRCSRQ, edBRMZ00, edBRZJBH, edBRJTDZ});
    if (!photo)
        return;
    // This read's photo in a file of this window; the save stores it with this patient.
    m_photo.reset();
    if (!photo->isEmpty()) {
        auto file = std::make_unique<QTemporaryFile>();
        // The photo is kept only if every byte was written; a short write drops it, and the
        // registration goes on without one. The temporary file is deleted together with its
        // object, thus by the next reset.
        if (file->open() && file->write(*photo) == photo->size()) {
            file->flush();
            m_photo = std::move(file);
        }
    }
    edBRFBMC->setFocus();
}

// With show set it serves the button: errors are reported, the whole form is filled from the card
// and locked. Without it, as used while reading an insured patient, errors pass silently and just
// certificate number, contact address and contact phone are taken.
void TfrmMZSF_BuyCardInfo::ReadOtherPlaceSocialCard(bool show)
{
    QString data = session::parameterValue(S("SF_YDSBKBRMNDK")).trimmed();
    int code = 0;
    // If the parameter already holds card data, that text is used in place of a read and code
    // stays 0. The reader is asked only when the parameter is empty.
    if (data.isEmpty()) {
        int balance = 0;
        code = interfaces::CallSbkYktIcGetInfo(session::gHospitalId, interfaces::CardInfoOtherPlaceCard, QString(), data, balance);
    }
    if (show && code != 0) {
        ui::message(this, S("提示"), QString::number(code) + u':' + interfaces::cardLibrary().errorString(code, S("11"), S("22")),
                    ui::Icon::Critical);
        return;
    }
    if (code != 0)
        return;
    // Every part of the card is optional; a missing one leaves its edit unchanged instead of
    // emptying it.
    const OtherPlaceCard card = ParseOtherPlaceCard(data);
    if (card.insuredId)
        edBRZJBH->setText(common::GetPatientCertNo(*card.insuredId));
    if (card.contactAddress)
        edBRLXDZ->setText(*card.contactAddress);
    if (card.phone) {
        edBRLXDH->setText(*card.phone);
        if (show)
            edBRDH00->setText(*card.phone);
    }
    if (!show)
        return;
    if (card.insuranceCardNo)
        edYBICKH->setText(*card.insuranceCardNo);
    if (card.name)
        edBRXM00->setText(*card.name);
    if (card.sex)
        edBRXB00->setCurrentText(*card.sex);
    if (card.birth)
        edBRCSRQ->setDate(*card.birth);
    if (card.unitName)
        edTYDWMC->setText(*card.unitName);
    for (QLineEdit* e : {edYBICKH, edBRZJBH, edBRLL00_2, edTYDWMC, edBRLXDZ, edBRLXDH})
        e->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{edBRXM00, edBRXB00, edBRCSRQ})
        w->setEnabled(false);
    // The patient keeps using the card he brought, so no new one is offered and the insurance card
    // box is shown and ticked in its place.
    ckBuyCard->setChecked(false);
    ckBuyCard->hide();
    rbSYYBK->show();
    rbSYYBK->setChecked(true);
    {
        const QSignalBlocker b(edBRFBMC);
        selectText(edBRFBMC, S("自费"));
    }
    edYBZXMC->setText(S("自费"));
    edBRBLH0->setFocus();
    // Passed to the save through form(). It stays set until BtnConfirmClick learns that the
    // patient has been listed, so a confirmation that fails can be repeated.
    SelfPayInsuredPending = true;
}

bool TfrmMZSF_BuyCardInfo::ReadWalletBalance(int show)
{
    // Set to "0" before the read, so a failure does not leave the balance of an earlier card on
    // show.
    edDZQBYE->setText(S("0"));
    QString holder;
    int fen = 0;
    const int code = interfaces::CallSbkYktIcGetInfo(session::gHospitalId, interfaces::CardInfoBalance, QString(), holder, fen);
    if (code == 0) {
        // The card gives the balance in fen and the field shows yuan with two decimals: 12345
        // becomes 123.45.
        edDZQBYE->setText(Money::fromFen(fen).toString(2));
        return true;
    }
    if (show == 1)
        ui::message(this, S("提示"), QString::number(code) + u':' + interfaces::cardLibrary().errorString(code, S("11"), S("22")),
                    ui::Icon::Critical);
    return false;
}

// Called by eventFilter for the Enter key, not when the field gains the focus. It draws a number
// only if the text asks for one; whether the numbering is yearly is a setting.
void TfrmMZSF_BuyCardInfo::edBRBLH0Enter()
{
    if (WantsNewRecordNo(edBRBLH0->text(), m_settings.autoRecordNo))
        edBRBLH0->setText(NewRecordNo(hisDb(), m_settings.yearlyRecordNo, serverToday()));
}

void TfrmMZSF_BuyCardInfo::edBRBLH0Exit()
{
    const QString text = edBRBLH0->text().trimmed();
    // Blank and a lone asterisk are not numbers yet: the asterisk still waits for Enter to replace
    // it. Checking them for duplicates would make no sense.
    if (text.isEmpty() || text == u"*")
        return;
    if (RecordNoTaken(hisDb(), text, StoredRecordNo::Trimmed)) {
        ui::message(this, S("提示"), S("病人病历号已经存在,请重新输入!"), ui::Icon::Question);
        edBRBLH0->setFocus();
    }
}

void TfrmMZSF_BuyCardInfo::birthDateChanged()
{
    // While an age is typed the date changes too and would come back here, rewriting the edit
    // under the user's cursor; the flag breaks that circle.
    if (m_ageEditing)
        return;
    const AgeParts age = BirthDateToAge(edBRCSRQ->date(), serverToday());
    edBRLL00_2->setText(QString::number(age.years));
    edBRYY00_2->setText(QString::number(age.months));
    edBRTT00_2->setText(QString::number(age.days));
}

void TfrmMZSF_BuyCardInfo::ageChanged()
{
    // Raised around setDate, whose signal runs birthDateChanged before the call returns. The typed
    // age stays as entered while the date follows it.
    m_ageEditing = true;
    edBRCSRQ->setDate(AgeToBirthDate(edBRLL00_2->text(), edBRYY00_2->text(), edBRTT00_2->text(), serverToday()));
    m_ageEditing = false;
}

void TfrmMZSF_BuyCardInfo::addressChosen()
{
    // Level 0 means nothing was chosen, and the focus is left alone.
    const int level = m_address->choose();
    if (level == 0)
        return;
    static const char* const captions[] = {"地址(省)", "市(县区)", "镇(乡、办事处)", "村(居委会)"};
    // A next field set in the INI file goes first. Otherwise the parameter decides between the
    // deposit and the next address line: after level 2, the city, that is level 3, the town. Level
    // 4 has no successor, so the deposit follows it in any case.
    if (FocusNextFromIni(S(captions[level - 1])))
        return;
    if (session::chargeParameters.cards.brjksfyxxdz.trimmed() != u"Y" || level == 4)
        edYJJE00->setFocus();
    else
        m_address->field(level + 1)->setFocus();
}

void TfrmMZSF_BuyCardInfo::pickArea()
{
    // The look-up is laid exactly over the area field. Positions count from the parent, so it must
    // share the field's parent before it takes over the geometry. Old results are removed, or
    // areaChosen could take the previous choice for a new one.
    edEditDYFW->setParent(edBRDYFW->parentWidget());
    edEditDYFW->setGeometry(edBRDYFW->geometry());
    edEditDYFW->clear();
    edEditDYFW->ResultValues.clear();
    edEditDYFW->show();
    edEditDYFW->raise();
    edEditDYFW->setFocus();
}

void TfrmMZSF_BuyCardInfo::areaChosen()
{
    if (!edEditDYFW->isVisible())
        return;
    // The chosen row's first value is used, or the typed text when no row was chosen. A look-up
    // left blank keeps the area as it was.
    if (!edEditDYFW->text().trimmed().isEmpty())
        edBRDYFW->setText(edEditDYFW->ResultValues.value(0, edEditDYFW->text()).trimmed());
    edEditDYFW->hide();
}

void TfrmMZSF_BuyCardInfo::updateConfirm()
{
    // The grey button names what it still waits for.
    const QStringList missing = missingBeforeConfirm();
    BtnConfirm->setEnabled(missing.isEmpty());
    BtnConfirm->setToolTip(missing.isEmpty() ? QString() : S("请先填写: ") + missing.join(S("、")));
}

// The tick is removed each time, so it does not pass from one patient to the next. The box shows
// only to users with the right and for insured patients; SpecialDiseaseRight must be loaded
// before.
void TfrmMZSF_BuyCardInfo::PlaceSpecialDiseaseBox()
{
    const bool show = SpecialDiseaseRight && ckYBCZBR->isChecked();
    chk_ybtsbz->setChecked(false);
    chk_ybtsbz->setVisible(show);
}

void TfrmMZSF_BuyCardInfo::ShowWaiveCardFeeBox(int kind)
{
    const bool show = CardFeeWaiverOffered(session::parameterValue(S("SF_JKSFMSKF"), S("N")), session::gSiteHospitalId, kind);
    CBMSKF->setVisible(show);
    // form() reads the tick without asking whether the box is visible, so a hidden box must not
    // stay ticked.
    if (!show)
        CBMSKF->setChecked(false);
}

QWidget* TfrmMZSF_BuyCardInfo::control(const QString& name) const { return name.isEmpty() ? nullptr : findChild<QWidget*>(name); }

void TfrmMZSF_BuyCardInfo::enterFrom(QWidget* field)
{
    // Each entry names a field, its caption and the field that follows; name, sex, birth date and
    // years are the first links. Several hidden fields are listed too. A field whose successor
    // depends on the situation is handled below, ahead of the table.
    const std::initializer_list<EnterStep> steps = {{edBRXM00, "建卡病人姓名", edBRXB00},   {edBRXB00, "性别", edBRCSRQ},       {edBRCSRQ, "出生日期", edBRLL00_2},
                          {edBRBLH0, "病 历 号", edBRFBMC},       {edBRFBMC, "费    别", edYBZXMC}, {edYBZXMC, "投保类别", edBRZJLX},
                          {edBRZJLX, "证件类型", edBRZJBH},       {edBRZJBH, "证件号码", edBRMZ00}, {edBRMZ00, "民    族", edBRZY00},
                          {edBRZY00, "职    业", edBRHYZK},       {edBRXX00, "血型", edBRHYZK},     {edBRHYZK, "婚姻状况", edBRZTQK},
                          {edBRJKQK, "健康状况", edBRZTQK},       {edBRZTQK, "职退情况", edBRDYFW}, {edBRDYFW, "地域范围", edBRGJ00},
                          {edBRGJ00, "国    籍", edBRDZSF},       {edBRYB00, "邮      编", edBRDZSF}, {edBRDZSF, "地址(省)", edBRDZS0},
                          {edBRDZS0, "市(县区)", edBRDZZ0},       {edBRDZZ0, "镇(乡、办事处)", edBRJTDZ}, {edBRJTDZ, "村(居委会)", edBRDH00},
                          {edBRDH00, "家庭电话", edTYDWMC},       {edTYDWMC, "单位名称", edBRLXXM}, {edBRLXXM, "联 系 人", edBRLXDH},
                          {edBRLXDH, "联系电话", edBRLXDZ},       {edBRLXGX, "关    系", edBRLXDZ}, {edBRLXDZ, "联系地址", ChkboxYD},
                          {ChkboxYD, "优待", edJG0000},           {edJG0000, "籍    贯", edYJJE00}, {edTSSXLB, "其他属性", edYJJE00},
                          {edMRN000, "病 案 号", edYJJE00},       {edBRLX00, "病人类型", edBRLXXM}};
    if (field == edBRLL00_2) {
        (edBRYY00_2->isVisible() ? static_cast<QWidget*>(edBRYY00_2) : edBRBLH0)->setFocus();
        return;
    }
    // The chain of the age parts ends at the record number: years lead to months, months to days,
    // and a hidden part is left out.
    if (field == edBRYY00_2) {
        (edBRTT00_2->isVisible() ? static_cast<QWidget*>(edBRTT00_2) : edBRBLH0)->setFocus();
        return;
    }
    if (field == edBRTT00_2) {
        edBRBLH0->setFocus();
        return;
    }
    if (field == edYJJE00) {
        // From the deposit Enter goes to the record book fee if the parameter wants that asked,
        // otherwise to the confirm button. While that button is still disabled the focus stays, so
        // the missing data can be completed.
        if (session::parameterValue(S("SF_SFXMYBJK")).trimmed() == u"Y" && ckGetBLF000->isVisible())
            ckGetBLF000->setFocus();
        else if (BtnConfirm->isEnabled())
            BtnConfirm->setFocus();
        return;
    }
    if (field == ckGetBLF000) {
        BtnConfirm->setFocus();
        return;
    }
    // Fields without an entry follow the tab order.
    if (!followEnterStep(steps, field))
        focusNextChild();
}

// Sees the events of the watched fields before the fields do. Leaving a field runs its exit check
// and is then passed on; keys are filtered, turned into a choice or used to move on. True ends the
// event here.
bool TfrmMZSF_BuyCardInfo::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* w = FieldOf(watched);
    if (event->type() == QEvent::FocusOut) {
        // Opening its result list takes the focus from a look-up as well. It counts as left only
        // when that list is not showing, so the choice is not taken before it has been made.
        const auto leaving = [](widgets::TInputEditBDE* lookup) { return !lookup->popup() || !lookup->popup()->isVisible(); };
        if (watched == EditZCMC && leaving(EditZCMC))
            ui::guard(this, [&] { addressChosen(); });
        else if (watched == edEditDYFW && leaving(edEditDYFW))
            ui::guard(this, [&] { areaChosen(); });
        else if (watched == edBRBLH0)
            ui::guard(this, [&] { edBRBLH0Exit(); });
        else if (watched == edBRFBMC)
            ui::guard(this, [&] { edBRFBMCExit(); });
        else if (watched == edTYDWMC)
            edTYDWMCExit();
        else
            speakOnFocus(watched, event->type());
        return false;
    }
    speakOnFocus(watched, event->type());
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == edBRXM00 && (key->text() == u"[" || key->text() == u"]"))
        return true;
    // The age edits take digits. Keys without text, such as the arrows, as well as Enter,
    // Backspace and Delete stay usable.
    if ((watched == edBRLL00_2 || watched == edBRYY00_2 || watched == edBRTT00_2) && !key->text().isEmpty() && !enter
        && !key->text().at(0).isDigit() && key->key() != Qt::Key_Backspace && key->key() != Qt::Key_Delete)
        return true;
    // A plain space opens a choice in the address lines, the area and the employer, and is not
    // typed there. In other fields, or with a modifier, it goes on as a normal key.
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
        if (const int level = m_address->levelOf(watched)) {
            ui::guard(this, [&] { m_address->pick(level); });
            return true;
        }
        if (watched == edBRDYFW) {
            ui::guard(this, [&] { pickArea(); });
            return true;
        }
        if (watched == edTYDWMC) {
            ui::guard(this, [&] { PickContractUnit(this, edTYDWID, edTYDWMC); });
            return true;
        }
    }
    if (!enter || !w)
        return false;
    // The look-ups use Enter themselves to take a row, so the key is left to them.
    if (watched == EditZCMC || watched == edEditDYFW)
        return false;
    ui::guard(this, [&] {
        // The number has to be there before the focus moves: leaving the field runs edBRBLH0Exit,
        // which can then check the new number, whereas it would skip an asterisk.
        if (watched == edBRBLH0)
            edBRBLH0Enter();
        enterFrom(w);
    });
    return true;
}

// Takes a snapshot of the window for the save. It must be made while the window is showing,
// because isVisible is false for every control of a hidden window and the form records several of
// these states.
CardIssueForm TfrmMZSF_BuyCardInfo::form() const
{
    CardIssueForm f;
    f.insuredKind = ckYBCZBR->isChecked();
    f.insuredFlag = InsuredFlag;
    f.insuranceExtras = InsuranceExtras;
    f.staffTag = Tag;
    f.selfPayInsuredPending = SelfPayInsuredPending;
    // Runs before the assignments below, so where both set the same member the explicit line wins.
    ReadNamedFields(this, f);
    f.birthDate = edBRCSRQ->date();
    f.openedDate = dtptemp->date();
    f.years = edBRLL00_2->text();
    f.months = edBRYY00_2->text();
    f.days = edBRTT00_2->text();
    f.monthsShown = edBRYY00_2->isVisible();
    f.feeClass = edBRFBMC->currentText().trimmed();
    f.feeClassListed = inList(edBRFBMC);
    // A class that is not in the list is found at -1, for which value() gives an empty entry, and
    // the id becomes 0. feeClassListed tells the checks about this case.
    f.feeClassId = edBRFBMC->Values.value(edBRFBMC->findText(f.feeClass)).toLongLong();
    f.province = edBRDZSF->text();
    f.city = edBRDZS0->text();
    f.town = edBRDZZ0->text();
    f.otherAttribute = edTSSXLB->currentText();
    f.nativePlace = edJG0000->text();
    f.preferential = ChkboxYD->isChecked();
    f.specialDisease = chk_ybtsbz->isChecked();
    f.specialDiseaseShown = chk_ybtsbz->isVisible();
    f.specialDiseaseRight = SpecialDiseaseRight;
    f.accountClass = edJFLBMC->currentText().trimmed();
    f.accountClassListed = inList(edJFLBMC);
    // The kinds are asked one after the other, and cash is what remains when none of the three is
    // chosen.
    f.payKind = rbYHZZ00->isChecked() ? PayKind::Transfer : rbZZFS->isChecked() ? PayKind::BankCard : rbDZQB->isChecked() ? PayKind::Wallet : PayKind::Cash;
    f.waiveCardFee = CBMSKF->isChecked();
    f.buyCard = ckBuyCard->isChecked();
    f.buyCardVisible = ckBuyCard->isVisible();
    f.buyCardEnabled = ckBuyCard->isEnabled();
    f.useInsuranceCard = rbSYYBK->isChecked();
    f.recordBookFee = ckGetBLF000->isChecked();
    f.blacklist = CBHMDBR->isChecked();
    // A balance is passed on only while the wallet field shows; an empty text means that no wallet
    // is in play.
    f.walletBalance = edDZQBYE->isVisible() ? edDZQBYE->text() : QString();
    return f;
}

// Collects the form, hands it to ConfirmCardIssue together with the desk, and then acts on the
// three possible ends: a failed check, a check passed without a save, and a save, after which the
// window closes.
void TfrmMZSF_BuyCardInfo::BtnConfirmClick()
{
    ui::DialogAsk ask(this);
    speakPatient();
    CardIssueForm f = form();
    // Adds the required controls still empty to the form, so that they are judged together with
    // the other checks.
    common::CheckRequiredControls(this, S("0"), f.requiredEmpty);
    // The desk gets two ways back into the window. The first reads the wallet when the save needs
    // the balance and gives nothing if the read fails. The second shows the checked values and,
    // once the checks have passed, the final record number.
    BuyCardWindowDesk desk(*this, [this]() -> std::optional<Money> {
        if (!ReadWalletBalance(1))
            return std::nullopt;
        return Money::parse(edDZQBYE->text().trimmed());
    }, [this](const CardIssueForm& checked, const CheckOutcome& check) {
        showCheckedForm(checked);
        if (check.passed) {
            edBRBLH0->setText(checked.recordNo);
            // Disabled while the save runs, so a second press cannot start another. Both ways out
            // after a passed check enable it again.
            BtnConfirm->setEnabled(false);
        }
    });
    CardIssueRun run;
    // The counterpart of the test in readInsuredPatient: with the parameter at Y the card is
    // already in the stock and its number goes along in the next line; otherwise it is read during
    // the save.
    run.readInsuranceCardAtSave = session::parameterValue(S("SF_YBJKSFXDYNK")).trimmed() != u"Y";
    run.stockedInsuranceCardNo = m_insuranceCardNo;
    run.railway = m_railway;
    if (m_photo) {
        // After writing, the file position is at the end; without going back to the start readAll
        // would return nothing.
        m_photo->seek(0);
        run.photo = m_photo->readAll();
    }
    // If the separate print box is offered it decides about the record book; otherwise the fee box
    // stands for both.
    run.recordBookTicked = ck_sfdyblb->isVisible() ? ck_sfdyblb->isChecked() : ckGetBLF000->isChecked();
    const CardIssueConfirmation done = ConfirmCardIssue(hisDb(), ask, desk, m_settings, f, run, session::loggedInOperator());
    // A message the checks have shown themselves is not repeated. The focus goes to the field
    // named in the result, and an empty or unknown name leaves it where it is.
    if (!done.check.passed) {
        if (!done.check.shown)
            ui::message(this, done.check.caption, done.check.text, done.check.icon);
        if (QWidget* w = control(done.check.focus))
            w->setFocus();
        return;
    }
    // Carried over before the question whether the save succeeded, so the hidden card fields match
    // the run even when it ends without a save.
    if (done.cardNoChanged)
        edICKH00->setText(done.cardNo);
    if (done.passwordCleared)
        edKL0000->clear();
    if (!done.saved) {
        BtnConfirm->setEnabled(true);
        return;
    }
    DepositDocNo = done.outcome.depositDocNo;
    // Cleared only if the patient was really listed, otherwise the mark stays for another attempt.
    if (done.selfPayInsuredListed)
        SelfPayInsuredPending = false;
    // Tag and photo belong to the patient just saved. They are dropped so that a later
    // registration in this window does not inherit them.
    Tag = -1;
    m_photo.reset();
    BtnConfirm->setEnabled(true);
    BtnYDSBK->setEnabled(true);
    close();
}

// The checks' defaults (certificate kind, receipt serial, ages, deposit and limits) in the edits
// left blank.
void TfrmMZSF_BuyCardInfo::showCheckedForm(const CardIssueForm& f)
{
    // The balance may have been read only during the checks; it is shown if the field is still
    // empty.
    if (f.payKind == PayKind::Wallet && !f.walletBalance.isEmpty() && edDZQBYE->text().isEmpty())
        edDZQBYE->setText(f.walletBalance);
    edBRZJLX->setCurrentText(f.certKind);
    edYJJPJH->setText(f.receiptSerial);
    const std::initializer_list<std::pair<QLineEdit*, QString>> filled = {
        {edBRLL00_2, f.years}, {edBRYY00_2, f.months}, {edBRTT00_2, f.days}, {edYJJE00, f.deposit},
        {edBJJE00, f.warningLimit}, {edTYJE00, f.stopLimit}, {edYXQFJE, f.arrears}};
    for (const auto& [edit, value] : filled)
        if (edit->text().trimmed().isEmpty()) {
            // Defaults go into blank edits alone, so typed values survive. Signals are held
            // because a default is no user input: filling the deposit would otherwise run
            // updateConfirm in the middle of the confirmation.
            const QSignalBlocker b(edit);
            edit->setText(value);
        }
}

} // namespace his::cards
