/*
 * Drives three windows for insured patients: a card query that can print and synchronise, a
 * registration at zero fee, and the dialog that asks for its department. In the query window a
 * card that was read goes through show(), which fills the fields and m_view together; printing
 * then takes the fields, while the synchronisation passes on m_view. In the zero-fee window a key
 * in the record number field leads to found(), which sets m_patient and enables the registration
 * button. The click hands m_patient to RegisterAtZeroFee along with two callbacks, one asking for
 * the department and one waiting for the insurer's reply.
 */
#include "InsurancePatientWindows.h"

#include "accounts/ui/ContractUnitWindows.h"
#include "cards/engine/HospitalCardChecks.h"
#include "common/ui/Session.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/Widgets.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace his::registration {

namespace {

// Turns the splash window's result into the plain code the engine functions take: mrOk becomes 1,
// anything else 2. The returned function keeps the bare pointer w, so it must not be called once
// that widget is gone; the callers here use it only for the length of one call made from the
// living window.
interfaces::InsuranceWaitFn insuranceWaitOf(QWidget* w)
{
    return [w](interfaces::SplashTimer t, interfaces::InsuranceReply& r) {
        return interfaces::WaitForInsuranceReply(t, r, w) == interfaces::mrOk ? 1 : 2;
    };
}

// Takes the day from the database server's clock, so a wrong clock on the workstation does not
// shift it.
QDate serverToday() { return hisDb().serverNow().date(); }

} // namespace

// ---- the card query ----

TfrmMZSF_YBBRZH_CIR000::TfrmMZSF_YBBRZH_CIR000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_YBBRZH_CIR000"));
    setWindowTitle(S("医保病人信息查询和账户查询"));
    auto* form = new QGridLayout;
    int at = 0;
    // Places two caption and field pairs on each grid row, counted by `at`. The fourth field has
    // at = 3, so it goes to row 1 with its caption in column 2 and its edit in column 3. The order
    // of the calls below is therefore the order on screen, and a field put in between moves all
    // later ones.
    const auto field = [&](const char* name, const char* label) {
        QLineEdit* e = printing::namedEdit(this, name, true);
        form->addWidget(new QLabel(S(label), this), at / 2, (at % 2) * 2);
        form->addWidget(e, at / 2, (at % 2) * 2 + 1);
        ++at;
        return e;
    };
    edYBICKH = field("edYBICKH", "医保卡号");
    edYBH000 = field("edYBH000", "ID号");
    edYBZXMC = field("edYBZXMC", "医保中心名称");
    edBRXM00 = field("edBRXM00", "姓名");
    edBRXB00 = field("edBRXB00", "性别");
    edBRNL00 = field("edBRNL00", "年龄");
    edTYDWMC = field("edTYDWMC", "单位名称");
    edBRZTQK = field("edBRZTQK", "工作状态名称");
    edBRDYFW = field("edBRDYFW", "地区名称");
    edvalid0 = field("edvalid0", "允许就诊");
    edicztmc = field("edicztmc", "卡状态");
    edgrzhye = field("edgrzhye", "医保个人账户余额 (元)");
    edjkzhye = field("edjkzhye", "健康账户余额 (元)");
    BtnQuery = printing::namedButton(this, "BtnQuery", "医保刷卡查询(&R)");
    BtnPrint = printing::namedButton(this, "BtnPrint", "打印(&P)");
    btnTBKXX = printing::namedButton(this, "btnTBKXX", "医保信息同步");
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtnQuery, BtnPrint, btnTBKXX, BtnExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPrintClick(); }); });
    connect(btnTBKXX, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnTBKXXClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    BtnQuery->setFocus();
}

// Fills the window from one query result. The view is kept whole in m_view as well, because
// btnTBKXXClick needs it later and the edits hold only text. Having this name, it hides
// QWidget::show() for calls made through this class, so the window is opened through a QWidget
// pointer or reference.
void TfrmMZSF_YBBRZH_CIR000::show(const InsuredCardView& v)
{
    m_view = v;
    edYBICKH->setText(v.cardNo);
    edYBH000->setText(v.personId);
    edYBZXMC->setText(v.centreName);
    edBRXM00->setText(v.name);
    edBRXB00->setText(v.sex);
    edBRNL00->setText(v.age);
    edTYDWMC->setText(v.employerName);
    edBRZTQK->setText(v.workState);
    edBRDYFW->setText(v.areaName);
    edvalid0->setText(v.valid);
    edicztmc->setText(v.cardStateName);
    edgrzhye->setText(v.accountBalance);
    edjkzhye->setText(v.healthAccountBalance);
}

void TfrmMZSF_YBBRZH_CIR000::BtnQueryClick()
{
    // The query can put questions to the operator through `ask` and waits for the insurer through
    // the callback; both are tied to this window as parent.
    ui::DialogAsk ask(this);
    const InsuredCardQuery q = QueryInsuredCard(hisDb(), ask, insuranceWaitOf(this), serverToday());
    // A query that did not come back leaves the fields as they were.
    if (q.result == InsuredCardQuery::Result::Read)
        show(q.view);
}

// Lays out the twelve values as captioned pairs on one page, two pairs to a line. It works on the
// passed values alone and touches no window, so it can be called without one.
report::Document TFrmMZSF_YbbrcxPrint::QuickRep1(const Values& v)
{
    report::Document doc;
    doc.title = S("医保病人信息查询");
    report::Page page;
    // The page is 210 by 148.5, which is half an A4 sheet.
    page.paper = report::Paper{210, 148.5, QPageLayout::Portrait};
    // The rows point into v instead of copying it, which is enough because the texts are copied
    // into the page before the function returns.
    const std::pair<const char*, const QString*> rows[] = {
        {"医保卡号:", &v.YBKH00}, {"卡状态:", &v.KZT000},   {"姓名:", &v.XM0000},         {"ID号:", &v.IDKH00},
        {"性别:", &v.XB0000},     {"年龄:", &v.NL0000},     {"单位名称:", &v.DWMC00},     {"允许就诊:", &v.YXJZ00},
        {"工作状态名称:", &v.GZZTMC}, {"地区名称:", &v.DQMC00}, {"医保个人账户余额:", &v.YBZHYE}, {"医保中心名称:", &v.YBZXMC}};
    // Item names run parallel to rows[]: entry i here names the value of entry i there. A new line
    // on the print needs an entry in both tables and a higher loop bound below.
    const char* names[] = {"YBKH00", "KZT000", "XM0000", "IDKH00", "XB0000", "NL0000",
                           "DWMC00", "YXJZ00", "GZZTMC", "DQMC00", "YBZHYE", "YBZXMC"};
    report::TextFont font;
    font.pointSize = 11;
    for (int i = 0; i < 12; ++i) {
        // Even entries start at x = 15 and odd ones at x = 110, with 12 between lines. For i = 7
        // that gives x = 110 and y = 20 + 3 * 12 = 56; its value starts at 150 and, being 55 wide,
        // ends at 205, inside the page width of 210.
        const double x = 15 + (i % 2) * 95;
        const double y = 20 + (i / 2) * 12;
        page.items.push_back(report::TextItem{QString(), QRectF(x, y, 40, 0), S(rows[i].first), font});
        page.items.push_back(report::TextItem{S(names[i]), QRectF(x + 40, y, 55, 0), *rows[i].second, font});
    }
    doc.pages.push_back(std::move(page));
    return doc;
}

// Prints what the fields show, not m_view, so the paper agrees with the screen. The health account
// balance in edjkzhye has no place in the layout and is not passed on.
void TfrmMZSF_YBBRZH_CIR000::BtnPrintClick()
{
    TFrmMZSF_YbbrcxPrint::Values v;
    v.YBKH00 = edYBICKH->text().trimmed();
    v.KZT000 = edicztmc->text().trimmed();
    v.XM0000 = edBRXM00->text().trimmed();
    v.IDKH00 = edYBH000->text().trimmed();
    v.XB0000 = edBRXB00->text().trimmed();
    v.NL0000 = edBRNL00->text().trimmed();
    v.DWMC00 = edTYDWMC->text().trimmed();
    v.YXJZ00 = edvalid0->text().trimmed();
    v.GZZTMC = edBRZTQK->text().trimmed();
    v.DQMC00 = edBRDYFW->text().trimmed();
    // The unit is added here because on screen it stands in the field's caption. A balance of
    // 12.50 prints as 12.50元, and an empty field prints the unit alone.
    v.YBZHYE = edgrzhye->text().trimmed() + S("元");
    v.YBZXMC = edYBZXMC->text().trimmed();
    report::showPreview(TFrmMZSF_YbbrcxPrint::QuickRep1(v), {}, this);
}

// Needs two cards in turn: the insurance card read earlier by BtnQueryClick, then the hospital
// card read here, which tells whose record is to be matched with m_view.
void TfrmMZSF_YBBRZH_CIR000::btnTBKXXClick()
{
    ui::DialogAsk ask(this);
    // A filled card number shows that a query has succeeded, since show() sets the field and
    // m_view together.
    if (edYBICKH->text().trimmed().isEmpty()) {
        ask.message(S("错误"), S("请先点'医保刷卡查询'按纽读取医保信息!"), Icon::Critical);
        return;
    }
    // An empty card number means there is no hospital card to work with, and the method then ends
    // without a message of its own.
    const cards::ReadCard card = cards::ReadAndCheckIcCard(S("1"));
    if (card.cardNo.trimmed().isEmpty())
        return;
    // toLongLong() yields 0 for text that is not a number, so an unreadable patient id reaches the
    // call as 0.
    SyncPatientRecord(hisDb(), ask, card.patientId.trimmed().toLongLong(), m_view);
}

// ---- the zero-fee registration ----

TfrmZYSF_YBBRYJS::TfrmZYSF_YBBRYJS(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_YBBRYJS"));
    setWindowTitle(S("医保病人费用预结算"));
    edBRBLH0 = printing::namedEdit(this, "edBRBLH0");
    edBRXM00 = printing::namedEdit(this, "edBRXM00", true);
    edFromDate = new QDateEdit(serverToday(), this);
    edFromDate->setObjectName(S("edFromDate"));
    edToDate = new QDateEdit(serverToday(), this);
    edToDate->setObjectName(S("edToDate"));
    btnYBBGH = printing::namedButton(this, "btnYBBGH", "医保病人补挂号(挂号费=0)");
    // Registration stays locked until found() has accepted a patient.
    btnYBBGH->setEnabled(false);
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(S("Memo1"));
    Memo1->setReadOnly(true);
    // Replaces the standard text menu of the memo with the single entry that resets it.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(S("清空信息"), this, [this] { ClearMemo(); });
        menu.exec(Memo1->mapToGlobal(at));
    });
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("病历号"), this));
    top->addWidget(edBRBLH0);
    top->addWidget(new QLabel(S("姓名"), this));
    top->addWidget(edBRXM00);
    top->addWidget(edFromDate);
    top->addWidget(new QLabel(S("~"), this));
    top->addWidget(edToDate);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnYBBGH);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(S("医保病人费用预结算结果:"), this));
    layout->addWidget(Memo1);
    // The field's keys go to eventFilter() of this window, which gives Space and Enter their own
    // meaning.
    edBRBLH0->installEventFilter(this);
    connect(btnYBBGH, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnYBBGHClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    edBRBLH0->setFocus();
}

// Saves the memo text when the window is destroyed. Memo1 can still be read here, because child
// widgets are deleted later, by the QWidget base destructor.
TfrmZYSF_YBBRYJS::~TfrmZYSF_YBBRYJS() { SaveZeroFeeMemo(Memo1->toPlainText()); }

// Resets the memo to its header with the hospital's short name and the server's date, so the text
// is not left wholly blank by this code.
void TfrmZYSF_YBBRYJS::ClearMemo()
{
    Memo1->setPlainText(ZeroFeeMemoHeader(session::gHospitalShortName, serverToday()));
}

// Handles only key presses in the record number field: Space opens the patient picker, and either
// Enter key looks up the typed number. Returning true stops the key there, so Space never becomes
// part of the number; everything else goes on to QWidget.
bool TfrmZYSF_YBBRYJS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edBRBLH0 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space) {
            ui::guard(this, [this] { pickPatient(); });
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::guard(this, [this] { findByRecordNo(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Lets the operator choose from a list restricted to insured patients. The restriction is set
// before the picker runs, and a cancelled picker leaves the current patient unchanged.
void TfrmZYSF_YBBRYJS::pickPatient()
{
    accounts::TfrmZYSF_ShowBRXX00 picker(this);
    picker.InsuredOnly = S("1");
    if (ui::runModal(picker) != QDialog::Accepted)
        return;
    const db::Row row = picker.currentRow();
    // A row without columns stands for no row chosen.
    if (row.columnCount() == 0)
        return;
    found(ZeroFeePatientOfRow(hisDb(), row.integer(u"BRID00")));
}

// Looks up the trimmed number. When no patient comes back, the reason is shown and the focus
// returns to the number for another try, while m_patient keeps its earlier value.
void TfrmZYSF_YBBRYJS::findByRecordNo()
{
    const PatientLookup lookup = FindInsuredPatientByRecordNo(hisDb(), edBRBLH0->text().trimmed());
    if (!lookup.patient) {
        ui::DialogAsk(this).message(S("提示"), lookup.message, Icon::Information);
        edBRBLH0->setFocus();
        return;
    }
    found(*lookup.patient);
}

// Both ways of finding a patient end here, so m_patient, the two fields, the caption and the
// button change together. A patient id of 0 counts as no patient and leaves all of them as they
// were.
void TfrmZYSF_YBBRYJS::found(const ZeroFeePatient& p)
{
    if (p.patientId == 0)
        return;
    m_patient = p;
    edBRBLH0->setText(p.recordNo);
    edBRXM00->setText(p.name);
    btnYBBGH->setEnabled(true);
    setWindowTitle(ZeroFeeCaption(p));
    btnYBBGH->setFocus();
}

void TfrmZYSF_YBBRYJS::btnYBBGHClick()
{
    // The method is public and can be called without the button, so the missing patient is checked
    // here too.
    if (m_patient.patientId == 0)
        return;
    ui::DialogAsk ask(this);
    const ZeroFeeOutcome out = RegisterAtZeroFee(
        hisDb(), ask, m_patient,
        [this]() -> std::optional<QString> {
            // The department is asked for only if RegisterAtZeroFee calls back. Cancelling gives
            // nullopt, which is distinct from a name; the text is read before the dialog goes out
            // of scope.
            TfrmMZSF_GHKS00_INPUT0 dialog(this);
            if (ui::runModal(dialog) != QDialog::Accepted)
                return std::nullopt;
            return dialog.edGHKSMC->text().trimmed();
        },
        insuranceWaitOf(this));
    // Any other outcome keeps the serial number of the last registration that succeeded.
    if (out.result == ZeroFeeOutcome::Result::Registered)
        m_serialNo = out.serialNo;
}

// ---- the department dialog ----

TfrmMZSF_GHKS00_INPUT0::TfrmMZSF_GHKS00_INPUT0(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_GHKS00_INPUT0"));
    setWindowTitle(S("请输入挂号科室名称"));
    edGHKSMC = new widgets::TInputEditBDE(this);
    edGHKSMC->setObjectName(S("edGHKSMC"));
    edGHKSMC->setDataBaseName(S("His_DB"));
    widgets::TQueryOption& q = edGHKSMC->QueryOption;
    q.TableName = S("VW_SF_MZGHKS");
    // The department's code as text (BH0000): a look-up compares its fields as text on every database.
    q.FieldList = {S("BMMC00"), S("名称"), S("80"), S("是"), S("BH0000"), S("编码"), S("40"), S("是"),
                   S("PYSM00"), S("拼音编码"), S("40"), S("是"), S("WBSM00"), S("五笔编码"), S("40"), S("是")};
    // Must agree with FieldList, which has four strings per field: 16 strings make 4 fields.
    q.FieldNumber = 4;
    q.InputFieldBM = S("BH0000");
    q.InputFieldMC = S("BMMC00");
    q.InputFieldPYM = S("PYSM00");
    q.InputFieldWBM = S("WBSM00");
    // Limits the departments offered to rows of the view whose BMXZ00 is '1'.
    q.FilterStr = S(" BMXZ00 = '1'");
    q.RecordNumber = 30;
    // The setting is forced into 0 to 3 before the cast, so a stored 7 becomes 3 and a stored -1
    // becomes 0.
    edGHKSMC->InputFieldIndex = widgets::TSRMValue(qBound(0, common::gLookupFieldIndex, 3));
    // Only 0 selects pvXHPP; every other setting falls to pvQHPP.
    edGHKSMC->PPFX = common::gLookupMatchModeIndex == 0 ? widgets::TPPFXValue::pvXHPP : widgets::TPPFXValue::pvQHPP;
    BtnConfirm = new QPushButton(S("确定(&Q)"), this);
    BtnConfirm->setObjectName(S("BtnConfirm"));
    BtnConfirm->setDefault(true);
    BtnConfirm->setEnabled(false);
    BtnCancel = new QPushButton(S("取消(&C)"), this);
    BtnCancel->setObjectName(S("BtnCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(S("挂号科室名称"), this));
    layout->addWidget(edGHKSMC);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    // The confirm button follows the text, and blanks alone do not enable it. It starts disabled
    // because an empty new field sends no textChanged.
    connect(edGHKSMC, &QLineEdit::textChanged, this,
            [this](const QString& t) { BtnConfirm->setEnabled(!t.trimmed().isEmpty()); });
    connect(BtnConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace his::registration
