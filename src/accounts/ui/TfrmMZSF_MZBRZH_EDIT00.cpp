/*
 * Builds the account upkeep window and carries its entries to and from an AccountMaintenance
 * engine, which does the looking up and the saving. A search fills the class list, the chosen
 * class loads its balances and limits, and the save hands the window's values over as one
 * MaintenanceEntry. The engine keeps the found patient and account between these steps, so a
 * search has to succeed before the save button is enabled. The variant passed to the constructor
 * decides which fields exist, which are locked and which mode is preselected.
 */
#include "TfrmMZSF_MZBRZH_EDIT00.h"

#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "charge/engine/ChargeGlobals.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "printing/ui/Widgets.h"
#include "session/Operator.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/ModuleRights.h"
#include "slips/ui/DepositSlipPrinting.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace his::accounts {

namespace {

// The window's own answers to what the account desk asks of the outside.
class UpkeepWindowHooks : public MaintenanceHooks {
public:
    bool cardMatchesPatient(const QString& cardNo) override { return cards::CheckCardMatchesPatient(cardNo); }
    bool vipRight(const QString& feeClassId, const QString& module) override
    {
        // Only an answer of exactly 1 counts as having the right; any other number reaches the
        // engine as false.
        return widgets::CheckVipModuleRight(feeClassId, module) == 1;
    }
    void showForm(const QString& caption, const QString& message, const QString& detail) override
    {
        widgets::ShowMessageForm(caption, message, detail);
    }
    interfaces::CitizenAnswer changeCitizenCard(const QString& rest) override
    {
        return interfaces::CallSmkPWebChangeSSID(rest, QString());
    }
};

} // namespace

// Signals are connected near the end, after the widgets have their first values, so building the
// window triggers no lookup. The starting state those signals would have produced is therefore set
// by hand in the last lines.
TfrmMZSF_MZBRZH_EDIT00::TfrmMZSF_MZBRZH_EDIT00(QWidget* parent, MaintenanceVariant variant) : QWidget(parent)
{
    m_engine = std::make_unique<AccountMaintenance>(hisDb(), operatorAsk(), MaintenanceSettings::load(), variant,
                                                    session::loggedInOperator());
    const bool forced = variant.forced;
    setObjectName(forced ? S("frmMZSF_MZBRQZTK") : S("frmMZSF_MZBRZH_EDIT00"));
    setWindowTitle(S("门诊病人账户维护"));
    // Closing the window also deletes it, so it has to be created with new and must not be used
    // once close() has gone through.
    setAttribute(Qt::WA_DeleteOnClose);
    using printing::namedButton;
    using printing::namedEdit;

    auto* search = new QGroupBox(S("查询就诊卡病人"), this);
    edICKH00 = namedEdit(search, "edICKH00");
    edICKMM0 = namedEdit(search, "edICKMM0");
    edICKMM0->setEchoMode(QLineEdit::Password);
    edBRBLH0_1 = namedEdit(search, "edBRBLH0_1");
    BtnConfirm = namedButton(search, "BtnConfirm", "查询(&U)");
    BitBtn1 = namedButton(search, "BitBtn1", "读卡(&R)");
    auto* searchGrid = new QGridLayout(search);
    searchGrid->addWidget(new QLabel(S("就诊卡号"), search), 0, 0);
    searchGrid->addWidget(edICKH00, 0, 1);
    searchGrid->addWidget(BitBtn1, 0, 2);
    searchGrid->addWidget(new QLabel(S("密码"), search), 0, 3);
    searchGrid->addWidget(edICKMM0, 0, 4);
    searchGrid->addWidget(new QLabel(S("病 历 号"), search), 0, 5);
    searchGrid->addWidget(edBRBLH0_1, 0, 6);
    searchGrid->addWidget(BtnConfirm, 0, 7);

    auto* patient = new QGroupBox(S("病人信息"), this);
    auto* patientGrid = new QGridLayout(patient);
    // Running number of the next field. Label and edit form a pair and four pairs fill a row: cell
    // 6, the certificate number, lands in row 1 with its label in column 4 and its edit in column
    // 5.
    int cell = 0;
    const auto shown = [&](const char* name, const char* caption) {
        QLineEdit* e = namedEdit(patient, name, true);
        patientGrid->addWidget(new QLabel(S(caption), patient), cell / 4, (cell % 4) * 2);
        patientGrid->addWidget(e, cell / 4, (cell % 4) * 2 + 1);
        ++cell;
        return e;
    };
    edBRXM00 = shown("edBRXM00", "姓    名");
    edBRXB00 = shown("edBRXB00", "性别");
    edBRCSRQ = shown("edBRCSRQ", "出生日期");
    edBRFBMC = shown("edBRFBMC", "费    别");
    edBRBLH0 = shown("edBRBLH0", "病 历 号");
    edBRZJLX = shown("edBRZJLX", "证件类型");
    edBRZJBH = shown("edBRZJBH", "证件号码");
    // In the other variant both phone pointers stay null, which is why ClearPatient and
    // showPatient test for it.
    if (forced) {
        edBRDH00 = shown("edBRDH00", "家庭电话");
        edBRLXDH = shown("edBRLXDH", "联系电话");
    }

    auto* deposit = new QGroupBox(S("预交金信息"), this);
    auto* depositGrid = new QGridLayout(deposit);
    edJFLBMC = new QComboBox(deposit);
    edJFLBMC->setObjectName(S("edJFLBMC"));
    edJFLBMC->setEditable(true);
    // A class name may be typed, but typing adds no item, so the list still holds just what
    // FindPatient put there when btnOKClick copies it.
    edJFLBMC->setInsertPolicy(QComboBox::NoInsert);
    edSFDJ00 = new QComboBox(deposit);
    edSFDJ00->setObjectName(S("edSFDJ00"));
    edSFDJ00->setEditable(true);
    edSFDJ00->setInsertPolicy(QComboBox::NoInsert);
    edSFDJ00->addItems({S("正常"), S("冻结")});
    edXJYE00 = namedEdit(deposit, "edXJYE00", true);
    edZZYE00 = namedEdit(deposit, "edZZYE00", true);
    edBJJE00 = namedEdit(deposit, "edBJJE00");
    edTYJE00 = namedEdit(deposit, "edTYJE00");
    edYXQFJE = namedEdit(deposit, "edYXQFJE", true);
    int place = 0;
    const auto field = [&](const char* caption, QWidget* w) {
        depositGrid->addWidget(new QLabel(S(caption), deposit), place / 4, (place % 4) * 2);
        depositGrid->addWidget(w, place / 4, (place % 4) * 2 + 1);
        ++place;
    };
    field("账户类别", edJFLBMC);
    field("现金余额", edXJYE00);
    field("转账余额", edZZYE00);
    field("账户状态", edSFDJ00);
    field("报警限额", edBJJE00);
    field("停用限额", edTYJE00);
    field("许可欠费", edYXQFJE);
    // The forced window shows the account without letting it be changed. LoadAccount still fills
    // these fields, and FormShow does not touch their enabled state in this variant.
    if (forced)
        for (QWidget* w : std::initializer_list<QWidget*>{edJFLBMC, edBJJE00, edTYJE00, edYXQFJE, edXJYE00, edZZYE00, edSFDJ00})
            w->setEnabled(false);

    // The two windows name their buttons differently: the data of the variant.
    editButton = new QRadioButton(S("修改(&E)"), this);
    editButton->setObjectName(S("ckEdit00"));
    clearButton = new QRadioButton(S("清账(&K)"), this);
    // The name rbTK0000 belongs to the clearing button in the forced window and to the card-return
    // button in the other one, so a search by object name has to know the variant.
    clearButton->setObjectName(forced ? S("rbTK0000") : S("rbQZ0000"));
    returnButton = new QRadioButton(S("退卡(&T)"), this);
    returnButton->setObjectName(forced ? S("CheckBox1") : S("rbTK0000"));
    m_modes = new QButtonGroup(this);
    for (QRadioButton* b : {editButton, clearButton, returnButton})
        m_modes->addButton(b);
    (forced ? clearButton : editButton)->setChecked(true);
    // Hidden rather than left out, so the code that reads or unchecks the three modes needs no
    // null test.
    editButton->setVisible(!forced);
    lbPJXH00 = new QLabel(S("票据序号"), this);
    lbPJXH00->setObjectName(S("lbPJXH00"));
    edPJXH00 = namedEdit(this, "edPJXH00");
    btnOK = namedButton(this, "btnOK", "保存(&Q)");
    BtnCancel = namedButton(this, "BtnCancel", "取消(&X)");
    auto* bottom = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{editButton, clearButton, returnButton, lbPJXH00, edPJXH00})
        bottom->addWidget(w);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(BtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search);
    layout->addWidget(patient);
    layout->addWidget(deposit);
    layout->addLayout(bottom);

    // Wraps a handler so that its body runs inside ui::guard with this window as parent. The
    // handler is copied into the slot because the slot outlives the constructor; only the inner
    // lambda, which runs at once, may capture by reference.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnConfirm, &QPushButton::clicked, this, guarded([this] { FindPatient(); }));
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] { readCard(); }));
    connect(btnOK, &QPushButton::clicked, this, guarded([this] { btnOKClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(edJFLBMC, &QComboBox::currentTextChanged, this, guarded([this] { LoadAccount(); }));
    for (QLineEdit* e : {edICKH00, edBRBLH0_1})
        connect(e, &QLineEdit::textChanged, this, [this] {
            // The time is stamped when the card text is exactly one character long: typing "6"
            // sets it, going on to "62" leaves it alone, and a whole number put in at once does
            // not touch it.
            if (edICKH00->text().size() == 1)
                charge::gCardNoFirstKeyTime = his::clock().now();
            BtnConfirm->setEnabled(!edICKH00->text().trimmed().isEmpty() || !edBRBLH0_1->text().trimmed().isEmpty());
        });
    connect(m_modes, &QButtonGroup::buttonToggled, this, [this] { showReceiptSerial(); });
    for (QLineEdit* e : {edICKH00, edICKMM0, edBRBLH0_1})
        e->installEventFilter(this);
    BtnConfirm->setEnabled(false);
    ClearPatient();
    showReceiptSerial();
}

TfrmMZSF_MZBRZH_EDIT00::~TfrmMZSF_MZBRZH_EDIT00() = default;

void TfrmMZSF_MZBRZH_EDIT00::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window reappears, but the setup may run only once. The
    // flag is set before FormShow, so a setup that fails or opens a message box is not started
    // again.
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] { FormShow(); });
}

// First-show setup: prepares card entry, fills the receipt serial, applies the rights for the
// variant, and lastly reports unfinished card renumberings.
void TfrmMZSF_MZBRZH_EDIT00::FormShow()
{
    cards::SetupCardNoEdit(BitBtn1, edICKH00);
    cards::FocusCardNoEdit(edICKH00);
    const MaintenanceSettings& s = m_engine->settings();
    // Without a receipt book the serial starts at 0 and can be typed over. With one, the engine
    // supplies the number and the field is locked so that it stays in step with the book.
    if (!s.receiptNoFromBook) {
        edPJXH00->setText(S("0"));
    } else {
        edPJXH00->setReadOnly(true);
        edPJXH00->setText(m_engine->depositReceiptNo());
    }
    if (m_engine->variant().forced) {
        ApplyClearSwitch();
    } else {
        // With rights "0" the four fields keep the state they were built with; any other value
        // leaves the decision to the engine.
        if (s.rights != u"0")
            for (QWidget* w : std::initializer_list<QWidget*>{edSFDJ00, edBJJE00, edTYJE00, edYXQFJE})
                w->setEnabled(m_engine->limitsEditable());
        clearButton->setEnabled(m_engine->closingAtShow());
        returnButton->setEnabled(m_engine->closingAtShow());
    }
    // A card renumbering whose save never ended is shown until it is looked at.
    const std::vector<PendingRenumbering> left = PendingRenumberings(hisDb());
    if (!left.empty()) {
        QStringList lines;
        // One line per entry, such as "1001 -> 1002 (name date time)"; an empty new number is
        // shown as "?".
        for (const PendingRenumbering& r : left)
            lines << r.oldNo + S(" -> ") + (r.newNo.isEmpty() ? S("?") : r.newNo) + S(" (") + r.operatorName + u' ' + r.date + u' '
                         + r.time + u')';
        operatorAsk().tell(S("提示"), S("以下市民卡换号未完成,请核对卡的信息:\n") + lines.join(u'\n'), Icon::Warning);
    }
}

// Starts a search from the keyboard in the three search edits. Returning true swallows the key,
// and handled is set before FindPatient runs, so the key counts as used whatever the search
// brings.
bool TfrmMZSF_MZBRZH_EDIT00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    bool handled = false;
    ui::guard(this, [&] {
        if (watched == edICKH00) {
            if (cards::CardEditKey(edICKH00, key)) {
                handled = true;
                if (!edICKH00->text().trimmed().isEmpty())
                    FindPatient();
            }
        } else if (watched == edICKMM0 && enter) {
            handled = true;
            // A password alone cannot find anybody, so Enter here searches only when a card or
            // record number is present.
            if (!edICKH00->text().trimmed().isEmpty() || !edBRBLH0_1->text().trimmed().isEmpty())
                FindPatient();
        } else if (watched == edBRBLH0_1 && enter) {
            handled = true;
            if (!edBRBLH0_1->text().trimmed().isEmpty())
                FindPatient();
        }
    });
    return handled || QWidget::eventFilter(watched, event);
}

void TfrmMZSF_MZBRZH_EDIT00::readCard()
{
    const bool forced = m_engine->variant().forced;
    if (forced)
        cards::PromptInsertCard(1);
    edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
    // Comes before the search because an earlier FindPatient may have disabled the button, and the
    // one below may do so again for this card.
    if (forced)
        returnButton->setEnabled(true);
    if (!edICKH00->text().trimmed().isEmpty())
        FindPatient();
    if (forced)
        ApplyClearSwitch();
}

// An exclusive button group does not let its checked button be unchecked, so exclusivity is lifted
// for the loop. Afterwards no mode is chosen, which btnOKClick reports to the engine as
// noneChosen.
void TfrmMZSF_MZBRZH_EDIT00::uncheckAll()
{
    m_modes->setExclusive(false);
    for (QAbstractButton* b : m_modes->buttons())
        b->setChecked(false);
    m_modes->setExclusive(true);
}

// Picks the forced window's mode from the closingAllowed setting: clearing when it is on,
// otherwise card return with clearing disabled.
void TfrmMZSF_MZBRZH_EDIT00::ApplyClearSwitch()
{
    if (m_engine->settings().closingAllowed) {
        clearButton->setEnabled(true);
        clearButton->setChecked(true);
    } else {
        uncheckAll();
        clearButton->setEnabled(false);
        returnButton->setChecked(true);
    }
    // Called directly because setChecked on a button that is already checked emits no signal.
    showReceiptSerial();
}

void TfrmMZSF_MZBRZH_EDIT00::showReceiptSerial()
{
    lbPJXH00->setVisible(returnButton->isChecked());
    edPJXH00->setVisible(returnButton->isChecked());
}

// Empties the result fields and locks saving. The search edits keep their text, so a failed search
// can be corrected and repeated.
void TfrmMZSF_MZBRZH_EDIT00::ClearPatient()
{
    for (QLineEdit* e : {edBRXM00, edBRXB00, edBRCSRQ, edBRFBMC, edBRBLH0, edBRZJLX, edBRZJBH, edBRDH00, edBRLXDH})
        if (e)
            e->clear();
    for (QLineEdit* e : {edXJYE00, edZZYE00, edBJJE00, edTYJE00, edYXQFJE})
        e->setText(S("0"));
    btnOK->setEnabled(false);
}

// The engine searches by card number, password and record number and returns the account classes
// of the patient it found; an empty list means there is nothing to show.
void TfrmMZSF_MZBRZH_EDIT00::FindPatient()
{
    const QStringList classes = m_engine->findPatient(edICKH00->text(), edICKMM0->text(), edBRBLH0_1->text());
    if (classes.isEmpty()) {
        ClearPatient();
        edBRBLH0_1->setFocus();
        return;
    }
    {
        // Clearing and refilling the list would emit currentTextChanged and run LoadAccount on a
        // half-built list. The signals stay blocked until the block ends, and LoadAccount is then
        // called once below.
        const QSignalBlocker quiet(edJFLBMC);
        edJFLBMC->clear();
        edJFLBMC->addItems(classes);
        edJFLBMC->setCurrentIndex(0);
    }
    btnOK->setEnabled(true);
    if (!m_engine->closingOpen()) {
        // Disabling a radio button leaves it checked, and operation() looks only at the check, so
        // a chosen clearing is dropped here first.
        if (m_engine->variant().forced && clearButton->isChecked())
            uncheckAll();
        clearButton->setEnabled(false);
        returnButton->setEnabled(false);
    }
    showPatient();
    LoadAccount();
    if (m_engine->variant().forced)
        btnOK->setFocus();
    else
        edJFLBMC->setFocus();
}

void TfrmMZSF_MZBRZH_EDIT00::showPatient()
{
    const MaintenancePatient& p = m_engine->patient();
    edBRXM00->setText(p.name);
    edBRXB00->setText(p.sex);
    edBRCSRQ->setText(p.birthDate);
    edBRFBMC->setText(p.feeClass);
    edBRZJBH->setText(p.certNo);
    edBRZJLX->setText(p.certKind);
    edBRBLH0->setText(p.recordNo);
    if (edBRDH00) {
        edBRDH00->setText(p.homePhone);
        edBRLXDH->setText(p.contactPhone);
    }
}

void TfrmMZSF_MZBRZH_EDIT00::LoadAccount()
{
    // The class text can change before any patient has been found, and then there is no account to
    // load.
    if (!m_engine->found())
        return;
    if (!m_engine->loadAccount(edJFLBMC->currentText(), edICKMM0->text())) {
        // A refused password: nothing but an edit may follow, and the password is asked again.
        if (!m_engine->variant().forced)
            editButton->setChecked(true);
        edICKMM0->selectAll();
        edICKMM0->setFocus();
        return;
    }
    const MaintenanceAccount& a = m_engine->account();
    edXJYE00->setText(a.cash);
    edZZYE00->setText(a.transfer);
    edBJJE00->setText(a.alarm);
    edTYJE00->setText(a.stop);
    edYXQFJE->setText(a.arrears);
    ShowAccountState();
}

void TfrmMZSF_MZBRZH_EDIT00::ShowAccountState()
{
    // Sets the text rather than an index, so a state that is not among the two list items can be
    // shown too. btnOKClick reads the same text back.
    edSFDJ00->setEditText(AccountMaintenance::stateText(m_engine->account().state));
}

// Edit is also the answer when no button is checked; the caller tells the two cases apart by
// noneChosen.
AccountOperation TfrmMZSF_MZBRZH_EDIT00::operation() const
{
    if (clearButton->isChecked())
        return AccountOperation::Clear;
    if (returnButton->isChecked())
        return AccountOperation::ReturnCard;
    return AccountOperation::Edit;
}

void TfrmMZSF_MZBRZH_EDIT00::btnOKClick()
{
    MaintenanceEntry e;
    e.op = operation();
    e.noneChosen = !clearButton->isChecked() && !returnButton->isChecked() && !editButton->isChecked();
    e.cardNo = edICKH00->text();
    e.className = edJFLBMC->currentText();
    // The engine gets all the listed classes besides the current one.
    for (int i = 0; i < edJFLBMC->count(); ++i)
        e.classItems << edJFLBMC->itemText(i);
    e.stateText = edSFDJ00->currentText();
    e.alarm = edBJJE00->text();
    e.stop = edTYJE00->text();
    e.arrears = edYXQFJE->text();
    e.receiptSerial = edPJXH00->text();
    UpkeepWindowHooks hooks;
    // Locked while the save runs, so a second click during one of its dialogs cannot start
    // another. It is released only when nothing was saved.
    btnOK->setEnabled(false);
    const MaintenanceSaveOutcome out = m_engine->save(e, hooks);
    if (!out.saved) {
        btnOK->setEnabled(true);
        // The engine names the field to correct by its object name; a name that matches no widget
        // is ignored.
        if (!out.focus.isEmpty())
            if (auto* w = findChild<QWidget*>(out.focus))
                w->setFocus();
        return;
    }
    // Slips are printed only after the save has succeeded. If printing throws, close() is skipped
    // and the save button stays locked, so the same entry cannot simply be saved twice.
    for (const QStringList& slip : out.slips)
        slips::PrintDepositRefundSlip(slip);
    close();
}

} // namespace his::accounts
