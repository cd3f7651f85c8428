/*
 * Runs the outpatient deposit window, where an operator finds a patient by card or record number,
 * takes or refunds a deposit and gets a slip. The window gathers the texts of its controls and
 * shows results, while m_desk makes the booking decisions and is handed the window itself for card
 * reading, dialogs, printing and the bank terminal. The mode has to be set before the first show,
 * because FormShow paints and locks controls by it. A card sale runs at the terminal first and is
 * booked afterwards; a card refund is booked first and reaches the terminal from inside the
 * booking.
 */
#include "TfrmMZSF_MZYJJ0_Reg000.h"

#include "accounts/engine/RefundApprover.h"
#include "platform/core/Text.h"
#include "accounts/ui/RefundApproverDialogs.h"

#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "charge/engine/ChargeGlobals.h"
#include "interfaces/engine/VoiceShow.h"
#include "interfaces/ui/CardBalance.h"
#include "interfaces/ui/CardEntryControls.h"
#include "platform/core/Clock.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/LoginValues.h"
#include "common/ui/HostAndPrinter.h"
#include "interfaces/engine/BankPos.h"
#include "interfaces/engine/Wallet.h"
#include "session/ModuleRights.h"
#include "settle/engine/PosPanel.h"
#include "settle/ui/PosDialogs.h"
#include "settle/ui/TfrmMZSF_CASH00.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/engine/CommandWindow.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/ModuleRights.h"
#include "slips/ui/DepositSlipPrinting.h"

#include <QCheckBox>
#include <QLoggingCategory>
#include <QComboBox>
#include <QSignalBlocker>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcDeposit, "his.deposit")

namespace his::accounts {

namespace {


// The object name is more than a label: focusNamed looks a control up by it when the desk asks for
// the focus to move. Renaming a control here without changing the name the desk returns makes that
// move do nothing.
QLineEdit* line(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    e->setReadOnly(readOnly);
    return e;
}
QComboBox* list(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(S(name));
    return c;
}
QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(S(caption), parent);
    b->setObjectName(S(name));
    // Buttons inside a QDialog are auto-default unless told otherwise, so Enter in an edit would
    // click one of them. Enter is handled edit by edit in eventFilter and amountKey instead.
    b->setAutoDefault(false);
    return b;
}
// Three palette roles are set so that one helper serves every kind of control: labels draw with
// WindowText, line edits and lists with Text, push buttons with ButtonText. Passing false puts
// back the application's default colours, not the ones the control had before.
void setRed(QWidget* w, bool red)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, red ? Qt::red : QPalette().color(QPalette::WindowText));
    p.setColor(QPalette::Text, red ? Qt::red : QPalette().color(QPalette::Text));
    p.setColor(QPalette::ButtonText, red ? Qt::red : QPalette().color(QPalette::ButtonText));
    w->setPalette(p);
}
// "$00BBGGRR" or a decimal number, as a colour; 16759260 when it is neither.
QColor refundColour(const QString& text)
{
    QString t = text.trimmed();
    bool ok = false;
    // A leading "$" selects base 16, otherwise the text is read as decimal. Empty or malformed
    // text leaves ok false, and the fallback number is used.
    const qint64 v = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    const qint64 bgr = ok ? v : 16759260;
    // The lowest byte is red and the third is blue, the reverse of the usual RGB order. The
    // fallback 16759260 is hex FFB9DC, which gives red 220, green 185 and blue 255.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

// Creates the desk before any control, since the handlers connected below use it. Controls that
// depend on the mode are finished later by SetMode, and the lists of account classes, payment
// kinds and transfer units by FormShow.
TfrmMZSF_MZYJJ0_Reg000::TfrmMZSF_MZYJJ0_Reg000(QWidget* parent)
    : QDialog(parent), m_desk(std::make_unique<DepositDesk>(hisDb(), operatorAsk(), DepositSettings::load(), session::loggedInOperator()))
{
    setObjectName(S("frmMZSF_MZYJJ0_Reg000"));
    setWindowTitle(S("门诊预交金处理"));
    resize(760, 560);

    gbSearch = new QGroupBox(S("查询就诊卡病人"), this);
    gbSearch->setObjectName(S("gbSearch"));
    edICKH00 = line(gbSearch, "edICKH00");
    BitBtn1 = button(gbSearch, "BitBtn1", "读卡(&R)");
    edICKMM0 = line(gbSearch, "edICKMM0");
    edICKMM0->setEchoMode(QLineEdit::Password);
    lblPassword = new QLabel(S("密码"), gbSearch);
    lblPassword->hide();
    edBRBLH0_1 = line(gbSearch, "edBRBLH0_1");
    BtnConfirm = button(gbSearch, "BtnConfirm", "查询(&U)");
    BtnConfirm->setEnabled(false);
    edZHZT00 = line(gbSearch, "edZHZT00", true);
    edZHZT00->setFrame(false);
    setRed(edZHZT00, true);
    BtnYECX = button(gbSearch, "BtnYECX", "余额(&F)");
    auto* search = new QHBoxLayout(gbSearch);
    search->addWidget(new QLabel(S("就诊卡号"), gbSearch));
    search->addWidget(edICKH00);
    search->addWidget(BitBtn1);
    search->addWidget(lblPassword);
    search->addWidget(edICKMM0);
    search->addWidget(new QLabel(S("病 历 号"), gbSearch));
    search->addWidget(edBRBLH0_1);
    search->addWidget(BtnConfirm);
    search->addWidget(edZHZT00);
    search->addWidget(BtnYECX);

    gbPatient = new QGroupBox(S("病人信息"), this);
    gbPatient->setObjectName(S("gbPatient"));
    auto* patient = new QGridLayout(gbPatient);
    int cell = 0;
    // Lays out three label and edit pairs per row, in the order of the calls. The fifth call has
    // cell 4, so it lands in row 1 with its label in column 2 and its edit in column 3. Inserting
    // a call shifts every field after it.
    const auto field = [&](const char* name, const char* caption) {
        QLineEdit* e = line(gbPatient, name, true);
        patient->addWidget(new QLabel(S(caption), gbPatient), cell / 3, (cell % 3) * 2);
        patient->addWidget(e, cell / 3, (cell % 3) * 2 + 1);
        ++cell;
        return e;
    };
    edBRXM00 = field("edBRXM00", "姓    名");
    edBRXB00 = field("edBRXB00", "性别");
    edBRCSRQ = field("edBRCSRQ", "出生日期");
    edBRFBMC = field("edBRFBMC", "费    别");
    edBRBLH0 = field("edBRBLH0", "病 历 号");
    edBRZJLX = field("edBRZJLX", "证件类型");
    edBRZJBH = field("edBRZJBH", "证件号码");
    edBRDH00 = field("edBRDH00", "家庭电话");
    edBRLXDH = field("edBRLXDH", "联系电话");
    edYBMC00 = field("edYBMC00", "投保类别");
    edBRLXDZ = field("edBRLXDZ", "联系地址");

    gbDeposit = new QGroupBox(S("预交金信息"), this);
    gbDeposit->setObjectName(S("gbDeposit"));
    auto* deposit = new QGridLayout(gbDeposit);
    edBRZFFS = list(gbDeposit, "edBRZFFS");
    edKHYH00 = list(gbDeposit, "edKHYH00");
    edZZDW00 = list(gbDeposit, "edZZDW00");
    edZPHM00 = line(gbDeposit, "edZPHM00");
    edYJJE00 = line(gbDeposit, "edYJJE00");
    edJFLBMC = list(gbDeposit, "edJFLBMC");
    edXJYE00 = line(gbDeposit, "edXJYE00", true);
    edZZYE00 = line(gbDeposit, "edZZYE00", true);
    edBJJE00 = line(gbDeposit, "edBJJE00");
    // The starting texts are set before the textChanged connections are made further down, so they
    // do not run enableOk on a half-built window.
    edBJJE00->setText(S("10"));
    edTYJE00 = line(gbDeposit, "edTYJE00");
    edTYJE00->setText(S("0"));
    edYXQFJE = line(gbDeposit, "edYXQFJE");
    edYXQFJE->setText(S("0"));
    edCZLX00 = line(gbDeposit, "edCZLX00", true);
    Label9 = new QLabel(S("支票号码"), gbDeposit);
    lblAmount = new QLabel(S("预交金额"), gbDeposit);
    // A logical column takes two grid columns, one for the label and one for the control: put(1,
    // 2, ...) fills grid columns 4 and 5. That makes the grid six columns wide, which is why the
    // wallet panel below spans 6 and the pending panel spans 5 after its check box.
    const auto put = [&](int row, int col, QWidget* label, QWidget* w) {
        deposit->addWidget(label, row, col * 2);
        deposit->addWidget(w, row, col * 2 + 1);
    };
    put(0, 0, new QLabel(S("付款方式"), gbDeposit), edBRZFFS);
    put(0, 1, new QLabel(S("开户银行"), gbDeposit), edKHYH00);
    put(0, 2, new QLabel(S("转账单位"), gbDeposit), edZZDW00);
    put(1, 0, Label9, edZPHM00);
    put(1, 1, lblAmount, edYJJE00);
    put(1, 2, new QLabel(S("账户类别"), gbDeposit), edJFLBMC);
    put(2, 0, new QLabel(S("现金余额"), gbDeposit), edXJYE00);
    put(2, 1, new QLabel(S("转账余额"), gbDeposit), edZZYE00);
    put(2, 2, new QLabel(S("报警限额"), gbDeposit), edBJJE00);
    put(3, 0, new QLabel(S("停用限额"), gbDeposit), edTYJE00);
    put(3, 1, new QLabel(S("允许欠费"), gbDeposit), edYXQFJE);
    put(3, 2, new QLabel(S("操作类型"), gbDeposit), edCZLX00);
    ckWJZ = new QCheckBox(S("待记账金额"), gbDeposit);
    ckWJZ->setObjectName(S("ckWJZ"));
    plWJZ = new QWidget(gbDeposit);
    plWJZ->setObjectName(S("plWJZ"));
    edCFJE00 = line(plWJZ, "edCFJE00", true);
    edYJDJE0 = line(plWJZ, "edYJDJE0", true);
    E_CY = line(plWJZ, "E_CY", true);
    auto* pending = new QHBoxLayout(plWJZ);
    pending->addWidget(new QLabel(S("待记账处方"), plWJZ));
    pending->addWidget(edCFJE00);
    pending->addWidget(new QLabel(S("待记账医技"), plWJZ));
    pending->addWidget(edYJDJE0);
    pending->addWidget(new QLabel(S("差额"), plWJZ));
    pending->addWidget(E_CY);
    plWJZ->hide();
    deposit->addWidget(ckWJZ, 4, 0);
    deposit->addWidget(plWJZ, 4, 1, 1, 5);
    plDZQBYE = new QWidget(gbDeposit);
    plDZQBYE->setObjectName(S("plDZQBYE"));
    edDZQBYE = line(plDZQBYE, "edDZQBYE", true);
    ckDZQBYE = new QCheckBox(S("电子钱包余额"), plDZQBYE);
    ckDZQBYE->setObjectName(S("ckDZQBYE"));
    auto* wallet = new QHBoxLayout(plDZQBYE);
    wallet->addWidget(ckDZQBYE);
    wallet->addWidget(edDZQBYE);
    plDZQBYE->hide();
    deposit->addWidget(plDZQBYE, 5, 0, 1, 6);

    edYJJPJH = line(this, "edYJJPJH", true);
    edYJJPJH->setText(S("0"));
    edYJJPJH->setToolTip(S("预交金票据的号码"));
    btnOK = button(this, "btnOK", "交款(&Q)");
    btnOK->setEnabled(false);
    BtnCancel = button(this, "BtnCancel", "取消(&X)");
    BtnStat = button(this, "BtnStat", "交款信息(&T)");
    BtnStat->setEnabled(false);
    Btdjmx = button(this, "Btdjmx", "待记账明细");
    Btdjmx->setEnabled(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(S("票据序号"), this));
    bottom->addWidget(edYJJPJH);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(BtnCancel);
    bottom->addWidget(BtnStat);
    bottom->addWidget(Btdjmx);

    plPOS = new QGroupBox(S("银行刷卡"), this);
    plPOS->setObjectName(S("plPOS"));
    bt_pos_qd = button(plPOS, "bt_pos_qd", "POS签到(F1)");
    bt_pos_xf = button(plPOS, "bt_pos_xf", "刷卡消费(F2)");
    bt_pos_cdy = button(plPOS, "bt_pos_cdy", "单据重打(F3)");
    bt_pos_cx = button(plPOS, "bt_pos_cx", "刷卡撤销(F4)");
    bt_pos_cye = button(plPOS, "bt_pos_cye", "银行余额(F5)");
    bt_pos_js = button(plPOS, "bt_pos_js", "POS结算(F6)");
    Bt_YHKBJ = button(plPOS, "Bt_YHKBJ", "POS补交(F7)");
    bt_jycx = button(plPOS, "bt_jycx", "交易查询(F8)");
    auto* posButtons = new QVBoxLayout(plPOS);
    for (QPushButton* b : {bt_pos_qd, bt_pos_xf, bt_pos_cdy, bt_pos_cx, bt_pos_cye, bt_pos_js, Bt_YHKBJ, bt_jycx})
        posButtons->addWidget(b);
    posButtons->addStretch();
    // Hidden until SetupPosPanel finds that the panel applies.
    plPOS->hide();

    auto* sides = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    sides->addLayout(layout, 1);
    sides->addWidget(plPOS);
    layout->addWidget(gbSearch);
    layout->addWidget(gbPatient);
    layout->addWidget(gbDeposit);
    layout->addLayout(bottom);

    // Wraps a handler so that it runs inside ui::guard with this window as parent. The handler is
    // captured by value because the lambda passed in is a temporary that is gone long before the
    // first click.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnConfirm, &QPushButton::clicked, this, guarded([this] {
                interfaces::SendVoiceShow(S("2"), S(" "));
                FindPatient();
            }));
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] { readCard(); }));
    for (QLineEdit* e : {edICKH00, edICKMM0, edBRBLH0_1})
        connect(e, &QLineEdit::textChanged, this, [this] {
            // The time is stamped while the card edit holds exactly one character, which is the
            // first key of a number typed by hand. A longer number put in with one setText call
            // skips the stamp.
            if (edICKH00->text().size() == 1)
                charge::gCardNoFirstKeyTime = his::clock().now();
            BtnConfirm->setEnabled(!edICKH00->text().trimmed().isEmpty() || !edBRBLH0_1->text().trimmed().isEmpty());
        });
    for (QComboBox* c : {edBRZFFS, edKHYH00, edZZDW00})
        connect(c, &QComboBox::currentTextChanged, this, [this] { enableOk(); });
    for (QLineEdit* e : {edZPHM00, edYJJE00, edXJYE00, edZZYE00, edBJJE00, edTYJE00, edYXQFJE, edCZLX00})
        connect(e, &QLineEdit::textChanged, this, [this] { enableOk(); });
    connect(edJFLBMC, &QComboBox::currentTextChanged, this, guarded([this] { accountClassChanged(); }));
    // clicked is emitted for the operator's own clicks and not for setChecked. Code that ticks
    // this box, as FindPatient does, therefore has to call pendingClicked itself.
    connect(ckWJZ, &QCheckBox::clicked, this, guarded([this] { pendingClicked(); }));
    connect(Btdjmx, &QPushButton::clicked, this, guarded([this] {
                TFrmMZSF_DJZMXB details(this);
                // The patient is asked of the desk at click time, so the dialog follows whichever
                // patient was found last.
                details.LoadPatient(m_desk->patientId());
                ui::runModal(details);
            }));
    connect(BtnStat, &QPushButton::clicked, this, guarded([this] {
                settle::TfrmMZSF_SFYYJS_SHOW00 dialog(this);
                dialog.SetQueryKind(m_desk->settings().posInterface ? S("交款信息") : QString());
                dialog.ShowForPatient(m_desk->patientId());
                ui::runModal(dialog);
            }));
    connect(BtnYECX, &QPushButton::clicked, this, guarded([this] {
                if (edICKH00->text().trimmed().isEmpty())
                    operatorAsk().message(S("提示"), S("就诊卡号为空不能查询余额！"), Icon::Warning);
                else
                    interfaces::CallPtkyecxGetBRKYE(m_desk->patientId(), this);
            }));
    connect(ckDZQBYE, &QCheckBox::clicked, this, guarded([this] {
                if (ckDZQBYE->isChecked())
                    ReadWalletCard(true);
            }));
    connect(btnOK, &QPushButton::clicked, this, guarded([this] { btnOKClick(); }));
    // An empty code marks the sale button, whose transaction depends on the mode. It is resolved
    // at click time to "02" in refund mode and "00" otherwise, because the mode is not yet known
    // while the constructor runs.
    const std::pair<QPushButton*, const char*> posCodes[] = {{bt_pos_qd, "05"}, {bt_pos_xf, ""},   {bt_pos_cdy, "04"},
                                                             {bt_pos_cx, "01"}, {bt_pos_cye, "03"}, {bt_pos_js, "06"}};
    for (const auto& [b, code] : posCodes)
        connect(b, &QPushButton::clicked, this, guarded([this, code = QString::fromLatin1(code)] {
                    RunPosTransaction(code.isEmpty() ? (m_desk->refund() ? S("02") : S("00")) : code);
                }));
    connect(Bt_YHKBJ, &QPushButton::clicked, this, guarded([this] { payInFromJournal(); }));
    connect(bt_jycx, &QPushButton::clicked, this, guarded([this] {
                settle::TFrmMZSF_POSJYCX query(this);
                ui::runModal(query);
            }));
    // eventFilter sees the events of these five edits and no others. A key or focus rule added
    // there for another control has no effect until that control is listed here as well.
    for (QWidget* w : std::initializer_list<QWidget*>{edICKH00, edICKMM0, edBRBLH0_1, edYJJE00, edZPHM00})
        w->installEventFilter(this);
}

// Defaulted here rather than in the class body, so that the types held by unique_ptr are complete
// at the point where they are destroyed.
TfrmMZSF_MZYJJ0_Reg000::~TfrmMZSF_MZYJJ0_Reg000() = default;

// Turns one named call with a text argument into a method call or a desk setting, and returns
// false for a name it does not know. The last three settings each answer to two names. For the
// check, "1" and "True" in any letter case give 1 and other text, such as "yes", gives 0. An
// amount that cannot be parsed becomes zero, and so does a patient id that is not a number.
bool TfrmMZSF_MZYJJ0_Reg000::applySetup(const widgets::SetupCall& call)
{
    const QString& a = call.argument;
    // The menu's opening state names the card-fee switch, the card-deposit check and its amount
    // after their openers.
    if (call.name == u"SetMode")
        SetMode(a);
    else if (call.name == u"LoadPatient")
        LoadPatient(a.toLongLong());
    else if (call.name == u"SetCallerContext")
        SetCallerContext(a);
    else if (call.name == u"ChargeCardFee" || call.name == u"SetOpener")
        m_desk->ChargeCardFee = a;
    else if (call.name == u"CardDepositCheck" || call.name == u"SetTopUp")
        m_desk->CardDepositCheck = a.compare(u"True", Qt::CaseInsensitive) == 0 || a == u"1" ? 1 : 0;
    else if (call.name == u"CardDeposit" || call.name == u"SetTopUpAmount")
        m_desk->CardDeposit = Money::parse(a.trimmed()).value_or(Money());
    else
        return false;
    return true;
}

void TfrmMZSF_MZYJJ0_Reg000::SetMode(const QString& mode)
{
    // The desk gets the mode first, because the refund flag that steers the rest of this method is
    // read back from it.
    m_desk->setMode(mode);
    edCZLX00->setText(mode);
    const bool refund = m_desk->refund();
    if (refund) {
        QPalette p = palette();
        p.setColor(QPalette::Window, refundColour(m_desk->settings().refundColour));
        setPalette(p);
        setAutoFillBackground(true);
        lblAmount->setText(S("退款金额"));
        setRed(lblAmount, true);
        setRed(edYJJE00, true);
        btnOK->setText(S("退款(&A)"));
    } else {
        btnOK->setText(S("交款(&Q)"));
        // A deposit needs no card password. readCard checks that this edit is visible before
        // giving it the focus, so hiding it here also changes where the focus goes after a card is
        // read.
        edICKMM0->hide();
        lblPassword->hide();
    }
    setWindowTitle(m_desk->caption());
    edKHYH00->clear();
    // The blank first entry lets the operator leave the bank open for a payment that is not cash.
    edKHYH00->addItem(QString());
    edKHYH00->addItems(m_desk->banks());
    edYJJPJH->setText(m_desk->receiptNumber());
    // Comes after the desk has the mode, since the panel's buttons and captions differ between
    // deposit and refund.
    SetupPosPanel();
}

// Opens the window on a patient the caller has already chosen. The search box is hidden so that
// the patient cannot be swapped, and FormShow tests its visibility before moving the focus there.
void TfrmMZSF_MZYJJ0_Reg000::LoadPatient(qint64 patientId)
{
    gbSearch->hide();
    const DepositFind found = m_desk->loadPatient(patientId);
    if (!found.found) {
        BtnStat->setEnabled(false);
        // Not yet shown: the caller's modal run ends as soon as it starts.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    BtnStat->setEnabled(true);
    showPatient(found);
    // showPatient has just filled the contact address, so this has to come after it. A patient
    // loaded by id is shown without the address, while one found through FindPatient keeps it.
    edBRLXDZ->clear();
    ShowAccountState();
    plDZQBYE->setVisible(found.walletPanel);
    edDZQBYE->clear();
    edYJJE00->setFocus();
}

void TfrmMZSF_MZYJJ0_Reg000::SetCallerContext(const QString& context) { m_desk->setCallerContext(context); }

void TfrmMZSF_MZYJJ0_Reg000::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set before FormShow runs, so the set-up is tried once per window. Hiding and showing the
    // window again, or an exception during the first set-up, does not refill the lists.
    m_shown = true;
    ui::guard(this, [this] { FormShow(); });
}

void TfrmMZSF_MZYJJ0_Reg000::FormShow()
{
    cards::SetupCardNoEdit(BitBtn1, edICKH00);
    m_desk->resetAccountState();
    // Signals stay off while the list is rebuilt. Otherwise clear() and addItems() would run
    // accountClassChanged, which sets balances and limits to "0" and could wipe what LoadPatient
    // filled in before the window was shown.
    edJFLBMC->blockSignals(true);
    edJFLBMC->clear();
    edBRZFFS->clear();
    const QStringList classes = m_desk->accountClasses();
    if (classes.isEmpty()) {
        // Without an account class nothing can be booked, so the window stays open but locked. The
        // flag makes enableOk return at once; without it, that method could switch on btnOK, which
        // the constructor left disabled, and the bank and unit lists disabled just below.
        m_unusable = true;
        setWindowTitle(windowTitle() + S(" [ **系统未设置可用的预交金账户名称,本功能无法使用!** ]"));
        for (QLineEdit* e : {edBRBLH0_1, edICKH00})
            e->setReadOnly(true);
        for (QWidget* w : std::initializer_list<QWidget*>{edICKMM0, ckWJZ, BtnConfirm, edJFLBMC, edBRZFFS, edYJJE00, edKHYH00,
                                                         edZZDW00, edZPHM00})
            w->setEnabled(false);
    } else {
        edJFLBMC->addItems(classes);
        edJFLBMC->setCurrentIndex(0);
    }
    edJFLBMC->blockSignals(false);
    edBRZFFS->addItems(m_desk->paymentKinds());
    if (m_desk->refund()) {
        for (QWidget* w : std::initializer_list<QWidget*>{edYJJE00, edJFLBMC, edBRZFFS, btnOK})
            setRed(w, true);
        // In refund mode the card number can be typed only if the settings allow it; otherwise it
        // has to come from the reader. The last line of this method then puts the focus on the
        // record number instead.
        edICKH00->setReadOnly(!m_desk->settings().refundCardEditable);
    }
    edZZDW00->clear();
    edZZDW00->addItems(m_desk->transferUnits());
    BtnYECX->setVisible(m_desk->settings().balanceQuery);
    enableOk();
    if (gbSearch->isVisible())
        (edICKH00->isReadOnly() ? edBRBLH0_1 : edICKH00)->setFocus();
}

// Shared by LoadPatient and FindPatient, so both ways in show the same fields. It displays what
// the desk found and does no lookup of its own for the patient.
void TfrmMZSF_MZYJJ0_Reg000::showPatient(const DepositFind& found)
{
    const DepositPatient& p = found.patient;
    edBRXM00->setText(p.name);
    edBRXB00->setText(p.sex);
    edBRCSRQ->setText(p.birthDate);
    edBRFBMC->setText(p.feeClass);
    edBRZJBH->setText(p.certNo);
    edBRZJLX->setText(p.certKind);
    edBRBLH0->setText(p.recordNo);
    edBRDH00->setText(p.homePhone);
    edBRLXDH->setText(p.contactPhone);
    edBRLXDZ->setText(p.contactAddress);
    edYBMC00->setText(p.insuranceKind);
    showAccount(found.account);
    // Has to follow the name being set, because SetupPosPanel reads edBRXM00 both to decide which
    // buttons are on and to tell the terminal panel whose transaction it is.
    SetupPosPanel();
    // A wallet card in the reader shows its balance when money is taken.
    if (found.walletPanel && !m_desk->refund())
        ReadWalletCard(false);
}

void TfrmMZSF_MZYJJ0_Reg000::showAccount(const DepositAccountView& a)
{
    edXJYE00->setText(a.cash);
    edZZYE00->setText(a.transfer);
    edBJJE00->setText(a.alarm);
    edTYJE00->setText(a.stop);
    edYXQFJE->setText(a.arrears);
    for (QLineEdit* e : {edBJJE00, edTYJE00, edYXQFJE})
        e->setReadOnly(!a.limitsEditable);
}

// Empties the patient on screen and in the desk together, so that no booking can run for a patient
// who is no longer shown. The typed record number goes too, but the card number stays, because
// readCard fills it just before calling this. Balances and limits become "0" rather than blank.
void TfrmMZSF_MZYJJ0_Reg000::ClearPatient()
{
    for (QLineEdit* e : {edBRXM00, edBRXB00, edBRCSRQ, edBRFBMC, edBRZJBH, edBRZJLX, edBRBLH0, edBRDH00, edBRLXDZ, edBRLXDH,
                         edBRBLH0_1, edYBMC00})
        e->clear();
    for (QLineEdit* e : {edXJYE00, edZZYE00, edBJJE00, edTYJE00, edYXQFJE})
        e->setText(S("0"));
    m_desk->clearPatient();
    BtnStat->setEnabled(false);
    // Runs last, when the name is empty and the desk has no patient, so the terminal buttons are
    // worked out again for that state.
    SetupPosPanel();
}

void TfrmMZSF_MZYJJ0_Reg000::ShowAccountState() { edZHZT00->setText(m_desk->accountStateText()); }

// Moves the focus to the control the desk named. An empty or unknown name leaves the focus where
// it is. The text of an edit is selected so that the next key replaces it.
void TfrmMZSF_MZYJJ0_Reg000::focusNamed(const QString& name)
{
    if (name.isEmpty())
        return;
    if (auto* w = findChild<QWidget*>(name)) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
    }
}

void TfrmMZSF_MZYJJ0_Reg000::FindPatient()
{
    // An amount typed for the previous patient must not carry over to the next one. Emptying it
    // also switches btnOK off through enableOk.
    edYJJE00->clear();
    // The desk has three answers. With clear set, the patient is wiped and the focus moves; with
    // neither clear nor found, the screen stays as it is apart from the amount; with found, the
    // patient is shown and the amount may be prefilled.
    const DepositFind found = m_desk->findPatient(edICKH00->text(), edBRBLH0_1->text(), *this);
    if (found.clear) {
        ClearPatient();
        focusNamed(found.focus);
        return;
    }
    if (!found.found)
        return;
    BtnStat->setEnabled(true);
    showPatient(found);
    if (!found.prefillAmount.isEmpty())
        edYJJE00->setText(found.prefillAmount);
    ShowAccountState();
    if (found.pending) {
        ckWJZ->setChecked(true);
        // Called by hand because setChecked does not emit clicked. It must come after showPatient,
        // since the pending sum is worked out from the balances on screen.
        pendingClicked();
    }
    plDZQBYE->setVisible(found.walletPanel);
    focusNamed(found.focus);
}

void TfrmMZSF_MZYJJ0_Reg000::readCard()
{
    cards::PromptInsertCard(1);
    edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
    // Done after the new number is in the edit and before the search, so the previous patient is
    // gone even when the card gives no number and no search follows.
    ClearPatient();
    if (edICKMM0->isEnabled() && edICKMM0->isVisible())
        edICKMM0->setFocus();
    if (!edICKH00->text().trimmed().isEmpty())
        FindPatient();
}

// Brings btnOK, the bank and unit lists and the cheque edit into line with the chosen payment kind
// and the texts. It runs on nearly every change in the deposit box. Only emptiness is tested for
// the amount, so "0" is enough to enable the button.
void TfrmMZSF_MZYJJ0_Reg000::enableOk()
{
    if (m_unusable)
        return;
    btnOK->setEnabled(!edBRZFFS->currentText().isEmpty() && !edYJJE00->text().isEmpty() && !edJFLBMC->currentText().isEmpty());
    const bool cash = edBRZFFS->currentText() == u"现金";
    edKHYH00->setEnabled(!cash);
    edZZDW00->setEnabled(!cash);
    // A greyed list holds no choice: a cash deposit has no bank or transfer unit to save or print.
    if (cash)
        for (QComboBox* c : {edKHYH00, edZZDW00})
            if (c->currentIndex() != -1) {
                // Dropping the choice changes the list's text, and that signal is connected to
                // enableOk. Without the blocker this method would call itself from the middle of
                // its own loop.
                const QSignalBlocker quiet(c);
                c->setCurrentIndex(-1);
            }
    edZPHM00->setReadOnly(cash);
    Label9->setText(edBRZFFS->currentText() == u"银行卡" && m_desk->settings().posInterface ? S("交易号") : S("支票号码"));
}

void TfrmMZSF_MZYJJ0_Reg000::accountClassChanged()
{
    // The old figures belong to the class just left, so they are zeroed before anything else. They
    // stay at zero when there is no patient to look up.
    for (QLineEdit* e : {edXJYE00, edZZYE00, edBJJE00, edTYJE00, edYXQFJE})
        e->setText(S("0"));
    enableOk();
    if (m_desk->patientId() == 0)
        return;
    showAccount(m_desk->accountOfClass(edJFLBMC->currentText()));
    ShowAccountState();
}

void TfrmMZSF_MZYJJ0_Reg000::pendingClicked()
{
    plWJZ->setVisible(ckWJZ->isChecked());
    Btdjmx->setEnabled(ckWJZ->isChecked());
    if (m_desk->patientId() < 1 || !ckWJZ->isChecked())
        return;
    // The balances are taken from the edits as they stand, so the difference belongs to the
    // account class on screen. Changing the class afterwards does not run this again.
    const PendingCharges p = m_desk->pendingCharges(edXJYE00->text(), edZZYE00->text());
    edCFJE00->setText(p.prescriptions);
    edYJDJE0->setText(p.orders);
    E_CY->setText(p.difference);
}

// The amount edit's keys: Enter goes to 交款, editing keys pass, characters by the deposit rule.
bool TfrmMZSF_MZYJJ0_Reg000::amountKey(int key, const QString& typed)
{
    // A return of true means the key is consumed and does not reach the edit. Enter is consumed
    // even while btnOK is disabled, so the dialog does not act on it, and it only moves the focus:
    // booking takes a further key or click.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (btnOK->isEnabled())
            btnOK->setFocus();
        return true;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Tab
        || key == Qt::Key_Backtab || key == Qt::Key_Home || key == Qt::Key_End)
        return false;
    if (typed.isEmpty())
        return false;   // shortcuts and modifiers
    // The rule is asked with the text as it is before the key, the cursor position and the first
    // typed character. The answer is negated because a character that is not allowed must be
    // reported as handled to keep it out of the edit.
    return !DepositAmountCharAllowed(edYJJE00->text(), edYJJE00->cursorPosition(), typed.at(0));
}

bool TfrmMZSF_MZYJJ0_Reg000::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == edYJJE00 && !edYJJE00->text().trimmed().isEmpty()) {
        const QString amount = edYJJE00->text().trimmed();
        // The amount is announced when its edit loses the focus. In refund mode "-50" is sent as
        // "6" with "50", the sign dropped; a deposit of "50" is sent as "4" with "50". The event
        // itself still goes on to the edit.
        interfaces::SendVoiceShow(m_desk->refund() ? S("6") : S("4"), m_desk->refund() && amount.startsWith(u'-') ? amount.mid(1) : amount);
    }
    if (event->type() == QEvent::FocusOut && watched == edICKH00 && !edICKH00->text().isEmpty()) {
        ui::guard(this, [this] {
            // The card number is checked when the focus leaves it, as if Enter had been pressed,
            // and a number that is turned down is removed.
            if (!interfaces::MagneticCardKeyPress(S("1"), S("1"), edICKH00, Qt::Key_Return))
                edICKH00->clear();
        });
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    bool handled = false;
    // handled is declared outside the guarded lambda and set before each search starts, so a
    // search that stops halfway still counts the key as used. Keys that match no branch go on to
    // the edit as normal.
    ui::guard(this, [&] {
        if (watched == edICKH00) {
            if (cards::CardEditKey(edICKH00, key->key())) {
                handled = true;
                if (!edICKH00->text().isEmpty() && BtnConfirm->isEnabled())
                    FindPatient();
            }
        } else if (watched == edICKMM0 && enter) {
            handled = true;
            if (BtnConfirm->isEnabled())
                FindPatient();
        } else if (watched == edBRBLH0_1 && enter) {
            handled = true;
            if (!edBRBLH0_1->text().trimmed().isEmpty())
                FindPatient();
        } else if (watched == edYJJE00) {
            handled = amountKey(key->key(), key->text());
        } else if (watched == edZPHM00 && enter) {
            handled = true;
            if (btnOK->isEnabled())
                btnOK->setFocus();
        }
    });
    return handled || QDialog::eventFilter(watched, event);
}

// Copies the screen into one entry, lets the desk confirm it and then applies the answer. It is
// reached from the button, after an approved card sale and from refundByCard, so the edits must
// hold the final values before it is called.
void TfrmMZSF_MZYJJ0_Reg000::btnOKClick()
{
    DepositEntry entry;
    entry.cardNo = edICKH00->text();
    entry.kind = edBRZFFS->currentText();
    entry.bank = edKHYH00->currentText();
    entry.unit = edZZDW00->currentText();
    entry.chequeNo = edZPHM00->text();
    entry.amount = edYJJE00->text();
    entry.accountClass = edJFLBMC->currentText();
    entry.cash = edXJYE00->text();
    entry.transfer = edZZYE00->text();
    entry.alarm = edBJJE00->text();
    entry.stop = edTYJE00->text();
    entry.arrears = edYXQFJE->text();
    entry.receiptNo = edYJJPJH->text();
    entry.pendingPrescriptions = edCFJE00->text().isEmpty() ? S("0.00") : edCFJE00->text();
    entry.name = edBRXM00->text();
    entry.recordNo = edBRBLH0->text();
    entry.certNo = edBRZJBH->text();
    entry.homePhone = edBRDH00->text();
    entry.contactPhone = edBRLXDH->text();
    // True only while refundByCard is running, since it sets m_pendingRefund just before calling
    // here and resets it afterwards.
    entry.terminalRefund = m_pendingRefund != nullptr;
    // The desk may open dialogs, and their event loops would let a second click start another
    // booking. The button comes back on below only if the desk asks for it.
    btnOK->setEnabled(false);
    const DepositClick click = m_desk->confirm(entry, *this);
    if (!click.amountShown.isEmpty()) {
        // Signals are blocked because the new text would otherwise run enableOk, which would
        // switch btnOK back on whatever the desk decided.
        edYJJE00->blockSignals(true);
        edYJJE00->setText(click.amountShown);
        edYJJE00->blockSignals(false);
    }
    // The card is read and the patient searched again, and the rest of the answer is skipped: no
    // focus move, no card fee and no closing.
    if (click.reread) {
        readCard();
        return;
    }
    if (click.enableOk)
        btnOK->setEnabled(true);
    focusNamed(click.focus);
    // Stored before accept(), so it is in place when the modal run returns to the opener.
    m_cardFee = click.cardFee;
    if (click.closeWindow)
        accept();
}

bool TfrmMZSF_MZYJJ0_Reg000::cardMatchesPatient(const QString& cardNo) { return cards::CheckCardMatchesPatient(cardNo); }

void TfrmMZSF_MZYJJ0_Reg000::rereadCard() { readCard(); }

bool TfrmMZSF_MZYJJ0_Reg000::vipRight(const QString& feeClassId, const QString& right)
{
    // Only the result 1 counts as holding the right; any other value is a refusal.
    return widgets::CheckVipModuleRight(feeClassId, right) == 1;
}

bool TfrmMZSF_MZYJJ0_Reg000::posRefund(const QString& business, qint64 patientId, const QString& amount)
{
    return settle::AskPosEntry(this, business, patientId, amount, S("02")).has_value();
}

void TfrmMZSF_MZYJJ0_Reg000::showForm(const QString& caption, const QString& message, const QString& detail)
{
    widgets::ShowMessageForm(caption, message, detail);
}

void TfrmMZSF_MZYJJ0_Reg000::cashChange(const QString& amount)
{
    settle::TfrmMZSF_CASH00 dialog(this);
    dialog.SetAmountDue(amount);
    // The cash given starts equal to the amount due, so the operator types only when the patient
    // hands over a different sum.
    dialog.SetCashGiven(amount, true);
    ui::runModal(dialog);
}

void TfrmMZSF_MZYJJ0_Reg000::printSlip(bool refund, const QStringList& texts, const his::Money& cardFeeAside)
{
    // The deposit is booked: a failed print leaves it as it is (the query reprints it), and the
    // cashier is told so he hands over a reprint.
    try {
        if (refund)
            slips::PrintDepositRefundSlip(texts);
        else
            slips::PrintDepositReceipt(texts, cardFeeAside);
    } catch (const std::exception& e) {
        // The exception ends here after being logged and shown, so the caller carries on just as
        // it does after a good print.
        qCWarning(lcDeposit) << "deposit slip not printed:" << e.what();
        widgets::ShowMessageForm(S("系统提示"), S("打印预交金票据失败，请补打预交金票据！"), QString::fromUtf8(e.what()));
    }
}

void TfrmMZSF_MZYJJ0_Reg000::openFeeSearch()
{
    // Without a main window there is nothing to host the other module, and the call does nothing.
    if (widgets::mainWindowHost())
        widgets::runModalWindow(S("TfrmMZSF_FYXX00_Search"), {S("SetMode:收费登记")}, *widgets::mainWindowHost(), S("收费登记"));
}

// Returns the id of the approver, or 0 when nobody approved. Cancelling the dialog gives 0
// silently, while a person without the refund right for this system gives 0 after an error box.
// Callers must treat 0 as a refusal.
qint64 TfrmMZSF_MZYJJ0_Reg000::refundApprover()
{
    TfrmMZSF_MMHD dialog(this);
    dialog.setWindowTitle(S("预交金退款管理员审核验证"));
    if (ui::runModal(dialog) != QDialog::Accepted)
        return 0;
    if (ApproverHoldsRefundRight(hisDb(), dialog.approverId(), session::gSystemCode))
        return dialog.approverId();
    widgets::ShowErrorBox(S("身份核对错误，请确认是否有权限审核"));
    return 0;
}

void TfrmMZSF_MZYJJ0_Reg000::notBuilt(const QString& what) { widgets::ShowNotBuilt(what); }

// Works out the whole terminal panel again from the settings, the mode, the operator's rights and
// whether a patient name is shown. It has to be called after each change of mode or patient.
// Captions are replaced only while the panel is shown.
void TfrmMZSF_MZYJJ0_Reg000::SetupPosPanel()
{
    const DepositPosButtons b = DepositPosPanel(m_desk->settings().posInterface, m_desk->refund(), !edBRXM00->text().trimmed().isEmpty(),
                                                [](const QString& right) { return session::HasModuleRight(right); });
    plPOS->setVisible(b.shown);
    plPOS->setEnabled(b.shown);
    bt_pos_qd->setEnabled(b.signIn);
    bt_pos_xf->setEnabled(b.sale);
    bt_pos_xf->setText(b.shown ? b.saleCaption : bt_pos_xf->text());
    bt_pos_cx->setEnabled(b.cancel);
    bt_pos_cye->setEnabled(b.balance);
    bt_pos_cdy->setEnabled(b.reprint);
    bt_pos_js->setEnabled(b.settle);
    Bt_YHKBJ->setEnabled(b.payIn);
    Bt_YHKBJ->setText(b.shown ? b.payInCaption : Bt_YHKBJ->text());
    bt_jycx->setEnabled(b.shown);
    // The terminal object is created the first time the panel is shown and then kept for the life
    // of the window. Until then m_pos is null, which is why the transaction methods test it before
    // use. The local address identifies the cash desk.
    if (b.shown && !m_pos) {
        m_pos = std::make_unique<settle::PosPanel>(hisDb(), session::loggedInOperator());
        m_pos->setCashDesk(common::GetLocalIp());
    }
    if (m_pos)
        m_pos->setPatient(m_desk->patientId(), edBRXM00->text().trimmed());
}

void TfrmMZSF_MZYJJ0_Reg000::keyPressEvent(QKeyEvent* event)
{
    // F1 to F8 press the panel's buttons while the POS interface is on.
    const int k = event->key();
    if (m_desk->settings().posInterface && k >= Qt::Key_F1 && k <= Qt::Key_F8) {
        // The order must match the key numbers in the button captions, since the key is the index:
        // F3 gives keys[2], the reprint button. With the interface on, F1 to F8 are swallowed even
        // if the panel is hidden or the button is disabled.
        QPushButton* const keys[] = {bt_pos_qd, bt_pos_xf, bt_pos_cdy, bt_pos_cx, bt_pos_cye, bt_pos_js, Bt_YHKBJ, bt_jycx};
        QPushButton* b = keys[k - Qt::Key_F1];
        if (plPOS->isVisible() && b->isEnabled())
            b->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmMZSF_MZYJJ0_Reg000::RunPosTransaction(const QString& code)
{
    if (!m_pos)
        return;
    // A refund leaves here because its order is reversed: it is booked first, and the bank is
    // called from inside that booking.
    if (code == u"02") {
        refundByCard();
        return;
    }
    m_pos->setPatient(m_desk->patientId(), edBRXM00->text().trimmed());
    settle::PosEntry entry;
    // Sale, cancel and reprint need details from the operator, and closing the dialog ends the
    // method before the terminal is called. The other buttons, "03", "05" and "06", go ahead with
    // an empty entry.
    if (code == u"00" || code == u"01" || code == u"02" || code == u"04") {
        const std::optional<settle::PosEntry> asked =
            settle::AskPosEntry(this, m_desk->modeText(), m_desk->patientId(), edYJJE00->text(), code);
        if (!asked)
            return;
        entry = *asked;
    }
    // The approval callback only fills the edits and raises this flag. The booking waits until the
    // block below has ended, so the journal row is already committed when btnOKClick starts its
    // own work.
    bool carryOn = false;
    ui::DialogAsk ask(this);
    settle::PosOutcome outcome;
    {
        // The journal row of an approved transaction is committed at once, before any booking.
        db::SaveScope save(hisDb());
        outcome = m_pos->RunPosTransaction(ask, save, code, entry, [&](Money amount, const interfaces::PosReply& reply) {
            takeCardPayment(amount, reply.FKHMC0, reply.XTCKH0);
            carryOn = true;
        });
        if (!outcome.saveRolledBack)
            save.commit();
    }
    if (outcome.saveRolledBack) {
        widgets::ShowMessageForm(outcome.formCaption, outcome.formText, outcome.formDetail);
        return;
    }
    // A transaction that was turned down empties the amount, which also switches btnOK off through
    // enableOk. An amount the bank did not approve is therefore not left ready to be booked.
    if (outcome.ran && !outcome.approved && (code == u"00" || code == u"01" || code == u"02"))
        edYJJE00->clear();
    if (carryOn)
        btnOKClick();
}

void TfrmMZSF_MZYJJ0_Reg000::refundByCard()
{
    m_pos->setPatient(m_desk->patientId(), edBRXM00->text().trimmed());
    const std::optional<settle::PosEntry> asked =
        settle::AskPosEntry(this, m_desk->modeText(), m_desk->patientId(), edYJJE00->text(), S("02"));
    if (!asked)
        return;
    // The refund of the sale typed in the dialog; the bank is called by the booking, last.
    takeCardPayment(interfaces::ParsePosAmount(asked->amount).value_or(Money()), edKHYH00->currentText(), asked->referenceNo);
    // Set before btnOKClick, because that method reads it for entry.terminalRefund and
    // refundAtTerminal takes the terminal's entry from it. It is reset as soon as the booking
    // returns, so a later ordinary refund is not sent to the bank.
    m_pendingRefund = std::make_unique<settle::PosEntry>(*asked);
    // Cleared for each attempt; refundAtTerminal sets it during btnOKClick, and the lines after
    // the call read it.
    m_terminalRefused = false;
    btnOKClick();
    m_pendingRefund.reset();
    // A refusal leaves the window as a refused swipe does: no amount, the payment kind free again,
    // not the negative amount of the booking it undid.
    if (m_terminalRefused)
        edYJJE00->clear();
    // takeCardPayment locked the payment kind. It is released when the window can still be used,
    // either because the desk left btnOK on or because the terminal refused.
    if (btnOK->isEnabled() || m_terminalRefused)
        edBRZFFS->setEnabled(true);
}

// Makes the bank refund inside the save scope of the booking that calls it, so the result is known
// while the booking is still open. It returns nothing if no card refund is waiting, if the save
// was rolled back or if the terminal did not approve.
std::optional<TerminalRefund> TfrmMZSF_MZYJJ0_Reg000::refundAtTerminal(db::SaveScope& save, his::Money amount)
{
    if (!m_pos || !m_pendingRefund)
        return std::nullopt;
    settle::PosEntry entry = *m_pendingRefund;
    // The amount the booking arrived at replaces the one typed in the dialog. The typed amount
    // stays only when the booked one cannot be put into the terminal's format.
    if (const auto digits = interfaces::FormatPosAmount(amount.toString(2)))
        entry.amount = *digits;
    ui::DialogAsk ask(this);
    std::optional<TerminalRefund> paid;
    const settle::PosOutcome outcome =
        m_pos->RunPosTransaction(ask, save, S("02"), entry, [&](Money approved, const interfaces::PosReply& reply) {
            // Filled only by the approval callback, so a refusal leaves it empty. It carries the
            // terminal's own reference and the approved amount rather than the requested one.
            paid = TerminalRefund{reply.XTCKH0.trimmed(), approved};
        });
    if (outcome.saveRolledBack) {
        widgets::ShowMessageForm(outcome.formCaption, outcome.formText, outcome.formDetail);
        return std::nullopt;
    }
    // Tells refundByCard, once the booking has returned, that the bank said no. A rollback leaves
    // through the return above and does not set it.
    m_terminalRefused = outcome.ran && !outcome.approved;
    return paid;
}

void TfrmMZSF_MZYJJ0_Reg000::takeCardPayment(Money amount, const QString& bank, const QString& reference)
{
    edYJJE00->setText(amount.plainText());
    // The kind comes before the bank and the reference. After a cash choice its signal runs
    // enableOk, which enables the bank list again and makes the reference edit writable.
    edBRZFFS->setCurrentText(S("银行卡"));
    edKHYH00->setCurrentText(bank.trimmed());
    edZPHM00->setText(reference.trimmed());
    // Set after the texts, because their signals run enableOk, which chooses this label itself.
    Label9->setText(S("交易号"));
    // Locked so that money moved by card cannot be booked under another payment kind.
    edBRZFFS->setEnabled(false);
}

// Takes over a card transaction from the journal that the operator picks. No terminal call is made
// here and nothing is booked; the edits are filled and the operator still has to press btnOK.
void TfrmMZSF_MZYJJ0_Reg000::payInFromJournal()
{
    settle::TfrmMZSF_SFYYJS_SHOW00 picker(this);
    picker.SetQueryKind(m_desk->refund() ? S("POS补退") : S("POS补交"));
    picker.ShowForPatient(m_desk->patientId());
    if (ui::runModal(picker) != QDialog::Accepted)
        return;
    // The sign is dropped, so a journal amount of -50.00 is entered as 50.00. Text that is not an
    // amount becomes zero.
    Money amount = Money::parse(picker.chosen("JYJE00").trimmed()).value_or(Money());
    if (amount < Money())
        amount = -amount;
    takeCardPayment(amount, QString(), picker.chosen("XTCKH0"));
}

void TfrmMZSF_MZYJJ0_Reg000::ReadWalletCard(bool showErrors)
{
    // The balance of the card in the reader (in refund mode with its holder).
    edDZQBYE->clear();
    QString refusal;
    // In refund mode the card's holder is requested along with the balance. A failure is reported
    // only when the operator ticked the box; the automatic read in showPatient stays quiet,
    // because there may simply be no card in the reader.
    const std::optional<Money> balance = interfaces::ReadWalletBalance(
        session::gHospitalId, m_desk->refund() ? interfaces::CardInfoHolderAndBalance : interfaces::CardInfoBalance, refusal);
    if (balance)
        edDZQBYE->setText(balance->plainText());
    else if (showErrors)
        operatorAsk().message(S("提示"), refusal, Icon::Critical);
}

void TfrmMZSF_MZYJJ0_Reg000::posCancelLastSale()
{
    if (!m_pos)
        return;
    ui::DialogAsk ask(this);
    // The cancellation gets a save scope of its own, separate from any booking. The commit below
    // is not reached if CancelLastSale throws.
    db::SaveScope save(hisDb());
    m_pos->CancelLastSale(ask, save);
    save.commit();
}

} // namespace his::accounts
