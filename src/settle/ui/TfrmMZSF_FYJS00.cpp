/*
 * Runs the outpatient settlement window: it finds a patient's account, lists the unsettled fees
 * and starts settling or pre-settling them. The state sits in the SettleForm held by m_account,
 * and the widgets are its view. A handler normally copies the widgets into the form with
 * takeEdits, lets SettlementAccount or FeeSettlement work on it, then calls paint to write the
 * form back and applyFocus to place the cursor. Searches end in showOutcome, which may first ask
 * the cashier to choose among several accounts. SettleWindowDesk gives the settlement engine its
 * dialogs and printouts, and Choosers gives the account loading its pickers, so neither needs to
 * know this window.
 */
#include "TfrmMZSF_FYJS00.h"

#include "slips/ui/DepositSlipPrinting.h"
#include "slips/ui/PatientSlipPrinting.h"

#include "SettleControls.h"
#include "TfrmMZSF_MZZFBRFYJS.h"
#include "common/ui/PatientLists.h"
#include "invoice/engine/InvoicingSystem.h"
#include "invoice/ui/InvoicePrinting.h"
#include "settle/engine/FeeSettlement.h"
#include "widgets/ui/ModuleRights.h"
#include "widgets/ui/WindowHost.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "interfaces/ui/CardEntryControls.h"
#include "interfaces/ui/DiseaseChoosers.h"
#include "interfaces/ui/TFrmMZSF_SFXMXZ.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/ChargeParameters.h"
#include "widgets/ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::settle {

namespace {


// The object name is functional: applySetup finds a field by it for "SetText". The edit has no
// parent here and gets one when its layout is installed on a window.
QLineEdit* edit(const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

QPushButton* button(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    // Enter on a focused button presses it, as Space does.
    b->setAutoDefault(true);
    return b;
}

// The first text is the column read from the fee line, the second the grid heading.
// srcGetBRFY00DataChange walks this same list, so headings and cells stay aligned when columns are
// moved. Price, amount and quantity are recognised there by column name.
const GridColumns LineColumns = {
    {"XMMC00", "项目名称"}, {"XMDW00", "单位"},     {"XMDJ00", "收费标准"}, {"XMSL00", "数量"},   {"HJJE00", "合计金额"},
    {"CZRQ00", "操作日期"}, {"CZSJ00", "操作时间"}, {"CZYXM0", "操作员"},   {"DJH000", "单据号"}, {"MZH000", "挂号号"}};

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both have to be
// tested.
bool isEnterPressed(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// The pickers of the loading, as the cashier sees them.
class TfrmMZSF_FYJS00::Choosers : public SettleChoosers {
public:
    // The window serves as parent for the registration picker and is not owned here.
    explicit Choosers(QWidget* window) : m_window(window) {}
    interfaces::SpecialDiseaseChoice chooseBillSpecialDisease(const QString& registrationNo, const QString& centreClass,
                                                              const QString& fromDate, const QString& toDate,
                                                              const QString& mode, const QString& presetCode,
                                                              qint64 patientId) override
    {
        return interfaces::ChooseBillSpecialDisease(registrationNo, centreClass, fromDate, toDate, mode, presetCode,
                                                    patientId);
    }
    // Cancelling the picker gives nullopt, which the caller can tell apart from a chosen number.
    // The choice is returned by value because the picker is destroyed when this method ends.
    std::optional<QString> pickRegistration(const db::ResultSet& registrations) override
    {
        TfrmMZSF_FYJS00_Search picker(registrations, m_window);
        if (ui::runModal(picker) != QDialog::Accepted)
            return std::nullopt;
        return picker.chosenRegistrationNo();
    }

private:
    QWidget* m_window;
};

// The controls must exist before FormShow, which sets their state and paints the form into them.
// FormShow runs here at construction, so showing the window again does not prepare the account a
// second time.
TfrmMZSF_FYJS00::TfrmMZSF_FYJS00(QWidget* parent)
    : QWidget(parent), m_account(std::make_unique<SettlementAccount>(hisDb(), session::loggedInOperator())), m_choosers(std::make_unique<Choosers>(this))
{
    setObjectName(QStringLiteral("frmMZSF_FYJS00"));
    m_baseCaption = QStringLiteral("门诊病人费用结算");
    setWindowTitle(m_baseCaption);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    buildControls();
    FormShow();
}

// Defined after Choosers is complete, because a unique_ptr to a type that is merely declared
// cannot delete it.
TfrmMZSF_FYJS00::~TfrmMZSF_FYJS00() = default;

// Creates the widgets first, then the layouts, and connects the signals last, so that setting up
// the controls does not start any handler.
void TfrmMZSF_FYJS00::buildControls()
{
    auto* top = new QGridLayout;
    edICKH00 = edit("edICKH00", true);
    btnReadCard = button("btnReadCard", QStringLiteral("读卡(&R)"));
    edBRBLH0 = edit("edBRBLH0");
    edBRXM00 = edit("edBRXM00");
    edBRXB00 = edit("edBRXB00");
    edNN0000 = edit("edNN0000", true);
    edFBMC00 = edit("edFBMC00", true);
    edGHH000 = edit("edGHH000");
    edFromDate = makeDateEdit("edFromDate");
    edToDate = makeDateEdit("edToDate");
    BtnRefresh = button("BtnRefresh", QStringLiteral("刷新(&S)"));
    edJFLBMC = edit("edJFLBMC", true);
    edXJYE00 = edit("edXJYE00", true);
    edZZYE00 = edit("edZZYE00", true);
    edYXQFJE = edit("edYXQFJE", true);
    edtsbz = edit("edtsbz", true);
    // Both hidden edits still take part in the data flow: paint fills them, takeEdits reads the
    // refund mark back from edTHBZ00, and "SetText" can reach either by name.
    edtsbz->hide();
    edTHBZ00 = edit("edTHBZ00");
    edTHBZ00->hide();
    CBTYBR = new QCheckBox(QStringLiteral(" "));
    CBTYBR->setObjectName(QStringLiteral("CBTYBR"));
    LTYDW = new QLabel(QStringLiteral("取消限制结算"));
    LTYDW->setObjectName(QStringLiteral("LTYDW"));

    int row = 0;
    // One logical column takes two grid columns, label then widget. Column 2 therefore uses grid
    // columns 4 and 5, which leaves 6 free for the refresh button.
    auto add = [&](const QString& label, QWidget* w, int col) {
        top->addWidget(new QLabel(label), row, col * 2);
        top->addWidget(w, row, col * 2 + 1);
    };
    auto* cardBox = new QHBoxLayout;
    cardBox->addWidget(edICKH00);
    cardBox->addWidget(btnReadCard);
    auto* cardHolder = new QWidget;
    cardHolder->setLayout(cardBox);
    cardBox->setContentsMargins(0, 0, 0, 0);
    add(QStringLiteral("就诊卡"), cardHolder, 0);
    add(QStringLiteral("病历号"), edBRBLH0, 1);
    add(QStringLiteral("挂号号"), edGHH000, 2);
    ++row;
    add(QStringLiteral("姓名"), edBRXM00, 0);
    add(QStringLiteral("性别"), edBRXB00, 1);
    add(QStringLiteral("年龄"), edNN0000, 2);
    ++row;
    add(QStringLiteral("费别"), edFBMC00, 0);
    add(QStringLiteral("记账日期"), edFromDate, 1);
    add(QStringLiteral("至"), edToDate, 2);
    top->addWidget(BtnRefresh, row, 6);
    ++row;
    add(QStringLiteral("账户类别"), edJFLBMC, 0);
    add(QStringLiteral("现金余额"), edXJYE00, 1);
    add(QStringLiteral("转账余额"), edZZYE00, 2);
    ++row;
    add(QStringLiteral("许可欠费"), edYXQFJE, 0);
    top->addWidget(CBTYBR, row, 2);
    top->addWidget(LTYDW, row, 3);
    top->addWidget(edtsbz, row, 4);
    top->addWidget(edTHBZ00, row, 5);

    // The account list stays hidden until a search returns several accounts; showOutcome then
    // shows it.
    DBGrid2 = makeGrid("DBGrid2", {{"JFLBMC", "账户类别名称"}});
    DBGrid2->hide();
    DBGrid1 = makeGrid("DBGrid1", {{"XMMC00", "项目"}, {"JE0000", "金额"}});
    DBGridEh1 = makeGrid("DBGridEh1", LineColumns);

    auto* totals = new QWidget;
    totals->setObjectName(QStringLiteral("pnlTotals"));
    auto* totalsLayout = new QHBoxLayout(totals);
    edHJJE00 = edit("edHJJE00", true);
    edXJJE00 = edit("edXJJE00", true);
    edJZJE00 = edit("edJZJE00", true);
    edGFJE00 = edit("edGFJE00", true);
    const std::pair<const char*, QLineEdit*> totalEdits[] = {
        {"合计金额", edHJJE00}, {"现金支付", edXJJE00}, {"记账金额", edJZJE00}, {"其它支付", edGFJE00}};
    for (const auto& [label, e] : totalEdits) {
        totalsLayout->addWidget(new QLabel(QString::fromUtf8(label)));
        totalsLayout->addWidget(e);
    }
    // The panel is hidden, yet paint keeps its four amounts up to date from the form.
    totals->hide();

    CBJSBFSYB = new QCheckBox(QStringLiteral("不发送医保"));
    CBJSBFSYB->setObjectName(QStringLiteral("CBJSBFSYB"));
    CBSFSYJS = new QCheckBox(QStringLiteral("按生育结算"));
    CBSFSYJS->setObjectName(QStringLiteral("CBSFSYJS"));
    for (QCheckBox* c : {CBJSBFSYB, CBSFSYJS})
        c->setStyleSheet(QStringLiteral("color: red"));
    CBbcsfcs = new QCheckBox(QStringLiteral("改收费次数"));
    CBbcsfcs->setObjectName(QStringLiteral("CBbcsfcs"));
    // The three radio buttons exclude one another because they become siblings once the layout is
    // installed. takeEdits turns the checked one into a SettleKind.
    ckJS = new QRadioButton(QStringLiteral("留账(&J)"));
    ckJS->setObjectName(QStringLiteral("ckJS"));
    ckJS->setToolTip(QStringLiteral("结算和打印发票"));
    ckJS_QZ = new QRadioButton(QStringLiteral("清账(&Z)"));
    ckJS_QZ->setObjectName(QStringLiteral("ckJS_QZ"));
    ckJS_QZ->setToolTip(QStringLiteral("结算和打印发票并退还余额"));
    ckJS_TuiKa = new QRadioButton(QStringLiteral("退卡(&T)"));
    ckJS_TuiKa->setObjectName(QStringLiteral("ckJS_TuiKa"));
    ckJS_TuiKa->setToolTip(QStringLiteral("结算和打印发票并退还余额及就诊卡压金"));
    edFPH000 = edit("edFPH000");
    chkcxzbox1 = new QCheckBox(QStringLiteral("超限制"));
    chkcxzbox1->setObjectName(QStringLiteral("chkcxzbox1"));
    btnYJS000 = button("btnYJS000", QStringLiteral("预结算"));
    BtLXJKCX = button("BtLXJKCX", QStringLiteral("项目查询"));
    BtnConfirm = button("BtnConfirm", QStringLiteral("确定(&Q)"));
    BtnExit = button("BtnExit", QStringLiteral("退出(&X)"));

    auto* bottom = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CBJSBFSYB, CBSFSYJS, CBbcsfcs, new QLabel(QStringLiteral("结算方式:")), ckJS,
                                                      ckJS_QZ, ckJS_TuiKa, new QLabel(QStringLiteral("票据号:")), edFPH000,
                                                      chkcxzbox1, btnYJS000, BtLXJKCX, BtnConfirm, BtnExit})
        bottom->addWidget(w);

    auto* lists = new QHBoxLayout;
    lists->addWidget(DBGrid2, 1);
    lists->addWidget(DBGrid1, 1);
    lists->addWidget(DBGridEh1, 3);

    // Installing the root layout makes the window the parent of the widgets in the nested layouts,
    // so they are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addWidget(totals);
    layout->addLayout(bottom);

    // This first group has key or focus handling of its own in eventFilter; the fields in the next
    // loop are watched so that entering them hides the account list. edBRBLH0 is in both loops,
    // which is harmless since Qt keeps a filter object once per widget.
    for (QWidget* w : std::initializer_list<QWidget*>{edICKH00, edGHH000, edBRBLH0, DBGrid2, DBGrid1, edFromDate, edToDate})
        w->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{edBRBLH0, edBRXM00, edBRXB00, edHJJE00, edXJJE00, edJZJE00, edGFJE00,
                                                      edXJYE00, edZZYE00, edYXQFJE, edJFLBMC, edFPH000})
        w->installEventFilter(this);

    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnReadCard, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { ReadCardAndFind(); }); });
    connect(BtnRefresh, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnRefreshClick(); }); });
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnConfirmClick(); }); });
    connect(btnYJS000, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnYJS000Click(); }); });
    connect(BtLXJKCX, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtLXJKCXClick(); }); });
    // textEdited fires for typing but not for setText, so paint can write the number without
    // marking the selection stale. dateChanged fires for program changes too, which is why paint
    // blocks the date signals and staleSelection tests m_painting.
    connect(edGHH000, &QLineEdit::textEdited, this, [this] { staleSelection(); });
    connect(edFromDate, &QDateEdit::dateChanged, this, [this] { staleSelection(); });
    connect(edToDate, &QDateEdit::dateChanged, this, [this] { staleSelection(); });
    // Typing a record number drops the loaded selection when the fee class equals the configured
    // one; otherwise the typing has no effect until a search. The cleared name, sex and class
    // survive takeEdits because it does not read those fields. takeEdits has to come before paint,
    // or the form's older record number would replace the text being typed.
    connect(edBRBLH0, &QLineEdit::textEdited, this, [this] {
        if (m_account->feeClass() != session::chargeParameters.patients.paramXtBrbykfb)
            return;
        m_account->selectionChanged();
        m_account->form().name.clear();
        m_account->form().sex.clear();
        m_account->form().accountClassName.clear();
        takeEdits();
        paint();
    });
    // Typing an invoice number may change whether the form can be confirmed, so the buttons are
    // judged again at each edit.
    connect(edFPH000, &QLineEdit::textEdited, this, [this] { updateButtons(); });
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { ui::guard(this, [this] { srcGetBRFY00DataChange(); }); });
    connect(DBGrid2, &QTableWidget::cellDoubleClicked, this, [this](int row) { ui::guard(this, [this, row] { chooseAccountRow(row); }); });
}

// prepare comes first because the settings read below are taken from the form afterwards. The
// invoicing state is stored as text that paint appends to the window title.
void TfrmMZSF_FYJS00::FormShow()
{
    cards::SetupCardNoEdit(btnReadCard, edICKH00);
    m_account->prepare();
    if (invoice::InvoicingSystemOn()) {
        ui::DialogAsk ask(this);
        m_account->form().invoicingState =
            invoice::InvoicingSystem(hisDb(), ask, session::loggedInOperator()).ShowInvoicingSystemState(1);
    }
    // When record search is unavailable the field takes the window colour. This is a visual cue:
    // the field is not made read-only here.
    const SettleForm& f = m_account->form();
    QPalette colours = edBRBLH0->palette();
    colours.setColor(QPalette::Base, f.recordSearchAvailable ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
    edBRBLH0->setPalette(colours);
    edFPH000->setReadOnly(f.invoiceNoReadOnly);
    CBTYBR->setVisible(f.unitLimitVisible);
    LTYDW->setVisible(f.unitLimitVisible);
    chkcxzbox1->setChecked(false);
    chkcxzbox1->setEnabled(f.overLimitEnabled);
    // These controls depend on the loaded account. They start hidden, and paint sets their
    // visibility from the form once an account is loaded.
    CBJSBFSYB->hide();
    CBSFSYJS->hide();
    CBbcsfcs->hide();
    btnYJS000->hide();
    BtLXJKCX->hide();
    paint();
}

// Carries out one named setup call from whoever opens the window. The result is false for an
// unknown name, a "SetText" without a matching field or an equals sign, and an amount that does
// not parse. Ids go through toLongLong, which gives 0 for text that is not a number.
bool TfrmMZSF_FYJS00::applySetup(const widgets::SetupCall& call)
{
    const QString& a = call.argument;
    if (call.name == u"SetAccountType")
        m_account->setAccountType(a.toLongLong());
    else if (call.name == u"SetMenuFlag")
        m_account->setMenuFlag(a);
    else if (call.name == u"SetSpecialDiseaseCode")
        m_account->setPresetDiseaseCode(a);
    else if (call.name == u"SetMaternitySettlement")
        m_account->setMaternityPreset(a);
    else if (call.name == u"ChargedPrescriptionNos" || call.name == u"ChargedSlipNos") {
        // The comparison serves as index: false puts prescription numbers in slot 0, true puts
        // slip numbers in slot 1. Both slots are passed on every time, so the two calls may come
        // in either order without one erasing the other.
        m_chargedDocs[call.name == u"ChargedSlipNos"] = a;
        m_account->setChargedDocuments(m_chargedDocs[0], m_chargedDocs[1]);
    } else if (call.name == u"SetText") {
        // Splits at the first equals sign, so the value may contain more: "edGHH000=A=1" sets
        // edGHH000 to "A=1". setText does not count as typing, so the selection is not marked
        // stale and the form gets the value with the next takeEdits.
        const qsizetype eq = a.indexOf(u'=');
        auto* target = findChild<QLineEdit*>(a.left(eq));
        if (!target || eq < 0)
            return false;
        target->setText(a.mid(eq + 1));
    } else if (call.name == u"LoadPatient")
        LoadPatient(a.toLongLong());
    else if (call.name == u"BalanceBeforeCharge" || call.name == u"TopUpFromEWallet") {
        // The amount is parsed before anything changes, so bad text leaves the form as it was.
        // "BalanceBeforeCharge" just stores the amount, while "TopUpFromEWallet" starts the top-up
        // at once.
        const auto amount = Money::parse(a.trimmed());
        if (!amount)
            return false;
        if (call.name == u"BalanceBeforeCharge")
            m_account->form().balanceBeforeCharge = *amount;
        else
            TopUpFromEWallet(*amount);
    } else
        return false;
    return true;
}

// The edits are taken first so that the load sees the dates and options on screen. Focus is
// applied after paint because the confirm button can take it only once paint has decided whether
// it is enabled.
void TfrmMZSF_FYJS00::LoadPatient(qint64 patientId)
{
    takeEdits();
    ui::DialogAsk ask(this);
    m_account->loadPatient(patientId, ask, *m_choosers);
    paint();
    applyFocus(m_account->focus());
}

// Copies the search keys, dates and options into the form. It has to run before the account is
// asked to act on them, and before a paint that should keep what was typed. Name, sex and balances
// are left out: they flow from the form to the screen, and text typed there is overwritten by the
// next paint.
void TfrmMZSF_FYJS00::takeEdits()
{
    SettleForm& f = m_account->form();
    f.cardNo = edICKH00->text();
    f.recordNo = edBRBLH0->text();
    f.registrationNo = edGHH000->text();
    f.refundMark = edTHBZ00->text();
    f.fromDate = edFromDate->date();
    f.toDate = edToDate->date();
    f.invoiceNo = edFPH000->text();
    // Keep is the fallback, used also when no radio button is checked.
    f.kind = ckJS_QZ->isChecked() ? SettleKind::Clear : ckJS_TuiKa->isChecked() ? SettleKind::ReturnCard : SettleKind::Keep;
    f.unitLimitChecked = CBTYBR->isChecked();
    f.maternityChecked = CBSFSYJS->isChecked();
    f.noInsuranceChecked = CBJSBFSYB->isChecked();
    f.overLimitChecked = chkcxzbox1->isChecked();
    // A hidden box counts as unchecked, because its tick is not reset by paint and may remain from
    // an earlier patient. isHidden is used since it reflects the box's own state, whereas
    // isVisible would also be false while the whole window is not yet shown.
    f.chargeCountChecked = !CBbcsfcs->isHidden() && CBbcsfcs->isChecked();
}

// Writes the whole form to the widgets. m_painting is set meanwhile so that changes made here are
// not taken for the cashier's own by staleSelection.
void TfrmMZSF_FYJS00::paint()
{
    m_painting = true;
    const SettleForm& f = m_account->form();
    const std::pair<QLineEdit*, const QString*> texts[] = {
        {edICKH00, &f.cardNo},       {edBRBLH0, &f.recordNo},         {edBRXM00, &f.name},
        {edBRXB00, &f.sex},          {edNN0000, &f.age},              {edFBMC00, &f.feeClassName},
        {edGHH000, &f.registrationNo}, {edTHBZ00, &f.refundMark},     {edtsbz, &f.diseaseName},
        {edJFLBMC, &f.accountClassName}, {edXJYE00, &f.cashBalance},  {edZZYE00, &f.transferBalance},
        {edYXQFJE, &f.allowedArrears}, {edHJJE00, &f.total},          {edXJJE00, &f.cash},
        {edJZJE00, &f.account},      {edGFJE00, &f.other},            {edFPH000, &f.invoiceNo}};
    // Equal texts are skipped because setText moves the cursor to the end and clears the undo
    // history, which would disturb someone typing in that field.
    for (const auto& [e, t] : texts)
        if (e->text() != *t)
            e->setText(*t);
    {
        // Without the blockers, setting the first date would signal a changed selection while the
        // second still shows its old value.
        const QSignalBlocker a(edFromDate), b(edToDate);
        edFromDate->setDate(f.fromDate);
        edToDate->setDate(f.toDate);
    }
    // The title is rebuilt from the base caption each time, so suffixes do not pile up over
    // repeated paints.
    setWindowTitle(m_baseCaption + f.captionSuffix + f.invoicingState);
    (f.kind == SettleKind::Clear ? ckJS_QZ : f.kind == SettleKind::ReturnCard ? ckJS_TuiKa : ckJS)->setChecked(true);
    ckJS_QZ->setEnabled(f.clearEnabled);
    ckJS_TuiKa->setEnabled(f.returnCardEnabled);
    // With nothing loaded, the form's visibility flags are not applied and these controls keep the
    // state they had.
    if (f.loaded) {
        btnYJS000->setVisible(f.preSettleVisible);
        BtLXJKCX->setVisible(f.itemQueryVisible);
        CBJSBFSYB->setVisible(f.noInsuranceVisible);
        CBJSBFSYB->setChecked(f.noInsuranceChecked);
        CBSFSYJS->setVisible(f.maternityVisible);
        CBSFSYJS->setChecked(f.maternityChecked);
        CBbcsfcs->setVisible(f.chargeCountVisible);
    }
    {
        // Filling the rows can move the current cell, and each such signal would query the fee
        // lines. The blocker ends with this scope, so the selection below signals normally again.
        const QSignalBlocker block(DBGrid1);
        DBGrid1->setRowCount(int(f.items.size()));
        int r = 0;
        for (const InvoiceItemTotal& item : f.items) {
            DBGrid1->setItem(r, 0, new QTableWidgetItem(item.name));
            DBGrid1->setItem(r, 1, new QTableWidgetItem(item.amount.toString(2)));
            // The item id travels with the first cell, where srcGetBRFY00DataChange picks it up;
            // two items with the same name therefore stay distinct.
            DBGrid1->item(r, 0)->setData(Qt::UserRole, item.itemId);
            ++r;
        }
    }
    // The detail grid has to follow the new items. With no items it is emptied; with no current
    // row, selecting row 0 fires the signal that loads it; with a row already current no signal
    // would come, so it is loaded directly.
    if (f.items.empty())
        DBGridEh1->setRowCount(0);
    else if (DBGrid1->currentRow() < 0)
        DBGrid1->setCurrentCell(0, 0);
    else
        srcGetBRFY00DataChange();
    updateButtons();
    m_painting = false;
}

// Copies the invoice number into the form before asking it, so that the answer reflects the text
// now on screen without a full takeEdits. Confirming and pre-settling share the same condition.
void TfrmMZSF_FYJS00::updateButtons()
{
    m_account->form().invoiceNo = edFPH000->text();
    const bool ready = m_account->form().confirmEnabled();
    BtnConfirm->setEnabled(ready);
    btnYJS000->setEnabled(ready);
}

// Called when the registration number or a date changes. The new keys are taken first, so that the
// account reacts to them and paint does not put the old ones back.
void TfrmMZSF_FYJS00::staleSelection()
{
    if (m_painting)
        return;
    takeEdits();
    m_account->selectionChanged();
    paint();
}

// Shows the fee lines behind the current invoice item, fetched anew from the account on every
// call. With no current row, or a row whose first cell is missing, the detail grid is emptied so
// that lines of an earlier item do not linger.
void TfrmMZSF_FYJS00::srcGetBRFY00DataChange()
{
    const int row = DBGrid1->currentRow();
    if (row < 0 || !DBGrid1->item(row, 0)) {
        DBGridEh1->setRowCount(0);
        return;
    }
    const db::ResultSet lines = m_account->feeLines(DBGrid1->item(row, 0)->data(Qt::UserRole).toLongLong());
    DBGridEh1->setRowCount(lines.size());
    int r = 0;
    for (const db::Row& line : lines) {
        int c = 0;
        for (const auto& [column, title] : LineColumns) {
            const QString name = QString::fromLatin1(column);
            QString text = line.str(name);
            // Money columns are formatted from the money value instead of the raw text. Unit
            // prices keep four decimals and amounts two, so 12.5 appears as 12.5000 and 12.50.
            if (name == u"XMDJ00")
                text = line.money(name).toString(4);
            else if (name == u"HJJE00")
                text = line.money(name).toString(2);
            else if (name == u"XMSL00")
                text = line.money(name).plainText();
            DBGridEh1->setItem(r, c++, new QTableWidgetItem(text));
        }
        ++r;
    }
}

// Turns a search result into what the cashier sees: a warning, a list of accounts to choose from,
// or the loaded account. The form is painted in all three cases, and before the focus is set,
// because the focus depends on which controls are enabled and visible.
void TfrmMZSF_FYJS00::showOutcome(const SearchOutcome& outcome)
{
    switch (outcome.kind) {
    case SearchOutcome::Kind::Message:
        ui::message(this, outcome.caption, outcome.text, ui::Icon::Warning);
        break;
    case SearchOutcome::Kind::Choose: {
        // The rows are kept so that chooseAccountRow can use the grid row as an index into them;
        // the grid must stay in the same order.
        m_accounts = outcome.accounts;
        DBGrid2->setRowCount(m_accounts.size());
        int r = 0;
        for (const db::Row& a : m_accounts)
            DBGrid2->setItem(r++, 0, new QTableWidgetItem(a.str(u"JFLBMC")));
        DBGrid2->show();
        DBGrid2->setCurrentCell(0, 0);
        break;
    }
    case SearchOutcome::Kind::Loaded:
        DBGrid2->hide();
        break;
    }
    paint();
    // A loaded result that points at the invoice items gives way to the focus held by the account,
    // which the loading may have set to something else. Any other focus is used as returned.
    applyFocus(outcome.kind == SearchOutcome::Kind::Loaded && outcome.focus == SettleFocus::InvoiceItems
                   ? m_account->focus()
                   : outcome.focus);
}

void TfrmMZSF_FYJS00::applyFocus(SettleFocus focus)
{
    switch (focus) {
    case SettleFocus::CardNo:
        edICKH00->setFocus();
        break;
    case SettleFocus::ReadCard:
        // If the button is hidden, the focus stays where it is.
        if (btnReadCard->isVisible())
            btnReadCard->setFocus();
        break;
    case SettleFocus::AccountList:
        DBGrid2->setFocus();
        break;
    case SettleFocus::InvoiceItems:
        DBGrid1->setFocus();
        break;
    // A disabled button cannot take the focus, so the item grid gets it instead while the form is
    // not ready to confirm.
    case SettleFocus::Confirm:
        (BtnConfirm->isEnabled() ? static_cast<QWidget*>(BtnConfirm) : DBGrid1)->setFocus();
        break;
    case SettleFocus::None:
        break;
    }
}

// Serves both the card field and the registration number field: takeEdits puts both numbers in the
// form before findByCard runs.
void TfrmMZSF_FYJS00::FindAccountByCard()
{
    takeEdits();
    ui::DialogAsk ask(this);
    showOutcome(m_account->findByCard(ask, *m_choosers));
}

// Searches by record number. Enter in the record number field comes here too, so the button and
// the key behave alike.
void TfrmMZSF_FYJS00::BtnRefreshClick()
{
    takeEdits();
    ui::DialogAsk ask(this);
    showOutcome(m_account->findByRecord(ask, *m_choosers));
}

// The registration number is cleared first so that one left from an earlier patient is not
// searched together with the new card. If no card number comes back, the search is skipped and the
// form is untouched.
void TfrmMZSF_FYJS00::ReadCardAndFind()
{
    edGHH000->clear();
    cards::PromptInsertCard(1);
    edICKH00->setText(cards::ReadAndCheckIcCard(QStringLiteral("1")).cardNo);
    if (!edICKH00->text().trimmed().isEmpty())
        FindAccountByCard();
}

// The row comes from a double-click or from the grid's current row, which is -1 when nothing is
// current, hence the range check. The list is hidden before loading, so the choice cannot be made
// twice from it.
void TfrmMZSF_FYJS00::chooseAccountRow(int row)
{
    if (row < 0 || row >= m_accounts.size())
        return;
    DBGrid2->hide();
    takeEdits();
    ui::DialogAsk ask(this);
    m_account->chooseAccount(m_accounts[row], ask, *m_choosers);
    paint();
    applyFocus(m_account->focus());
}

namespace {

// The windows and printouts a settlement opens, from the settlement window.
class SettleWindowDesk : public SettleDesk {
public:
    // Without a window, the dialogs that take a parent open with none; TopUpFromEWallet uses the
    // desk this way.
    explicit SettleWindowDesk(QWidget* window = nullptr) : m_window(window) {}

        int waitInsurance(interfaces::SplashTimer timer, interfaces::InsuranceReply& reply) override
    {
        return interfaces::WaitForInsuranceReply(timer, reply, m_window);
    }
    void promptInsertCard() override { cards::PromptInsertCard(2); }
    bool selectItems(const interfaces::ItemSelectionSetup& setup, qint64& newRunId) override
    {
        return interfaces::RunItemSelection(setup, newRunId, m_window);
    }

    bool cardMatchesPatient(const QString& cardNo) override { return cards::CheckCardMatchesPatient(cardNo); }
    // The right is returned as a number, and any value other than 0 counts as granted.
    bool vipModuleRight(qint64 feeClass, const QString& module) override
    {
        return widgets::CheckVipModuleRight(QString::number(feeClass), module) != 0;
    }
    int selfPayInsuredEntries(qint64 patientId) override
    {
        return common::CountSelfPayInsuredEntries(QString::number(patientId), QStringLiteral("1"));
    }
    void changeFeeClass() override
    {
        modal(QStringLiteral("TfrmZYSF_FBEDIT"), {QStringLiteral("SetMode:部分门诊病人费别修改")}, QStringLiteral("门诊病人费别修改"));
    }
    // Opens the correction window already filled for this registration: patient, insurance number
    // and registration number are listed ahead of the step that loads the unsettled fees.
    void correctFees(const db::Row& registration) override
    {
        modal(QStringLiteral("TfrmMZSF_FYXX00_TuiFei_Dialog"),
              {QStringLiteral("PatientId:") + registration.str(u"BRID00"),
               QStringLiteral("InsuranceRegNo:") + registration.str(u"YBGHH0"),
               QStringLiteral("SetText:edMZH000=") + registration.str(u"GHH000"),
               QStringLiteral("LoadUnsettledFees:") + registration.str(u"BRID00")},
              QStringLiteral("病人费用更正处理"));
    }
    // True means the deposit window ended with 1. Closing it otherwise, or having no host to open
    // it, counts as no deposit taken.
    bool takeDeposit(qint64 patientId) override
    {
        return modal(QStringLiteral("TfrmMZSF_MZYJJ0_Reg000"),
                     {QStringLiteral("SetMode:收预交金"), QStringLiteral("LoadPatient:") + QString::number(patientId),
                      QStringLiteral("SetCallerContext:预交金补交")},
                     QStringLiteral("门诊预交金收款处理"))
               == 1;
    }
    void printInvoice(const QString& invoiceNo, const QString& accountType, qint64 settlementNo,
                      const invoice::SettlementEnding& ending) override
    {
        invoice::PrintSettlementInvoices(invoiceNo, accountType, settlementNo, ending);
    }
    void printStatement(qint64 settlementNo) override { invoice::PrintSettlementStatement(0, settlementNo); }
    void healthRecordOptions(const QString&, qint64 patientId, qint64 settlementNo) override
    {
        modal(QStringLiteral("TFrmMZSF_JMJKDAOP"),
              {QStringLiteral("PatientId:") + QString::number(patientId), QStringLiteral("SettlementNo:") + QString::number(settlementNo)},
              QStringLiteral("居民健康档案选项"));
    }
    void showForm(const QString& caption, const QString& message, const QString& detail) override
    {
        widgets::ShowMessageForm(caption, message, detail);
    }
    void notBuiltYet(const QString& what) override { widgets::ShowNotBuilt(what); }
    // A print failure is reported and ends here, so it does not reach the settlement that asked
    // for the list.
    void printPrescriptionList(const QString& settlementNo, const QString& registrationNo) override
    {
        try {
            slips::PrintPrescriptionList(settlementNo, registrationNo, m_window);
        } catch (const std::exception& e) {
            widgets::ShowErrorBox(QStringLiteral("打印处方清单失败:") + QString::fromUtf8(e.what()));
        }
    }
    void printDepositBalanceSlip(const QString& invoiceSerial, qint64 settlementNo, qint64 patientId) override
    {
        slips::PrintDepositBalanceSlip(invoiceSerial, settlementNo, patientId);
    }
    void printDepositRefundSlip(const QStringList& texts) override
    {
        // The refund is committed: a failed print leaves it as it is.
        try {
            slips::PrintDepositRefundSlip(texts);
        } catch (const std::exception& e) {
            widgets::ShowErrorBox(QStringLiteral("打印预交金退款单失败:") + QString::fromUtf8(e.what()));
        }
    }

private:
    QWidget* m_window;
    // Opens a window by class name through the main window host. Without a host it shows the
    // not-built notice and returns 0, which callers read as not accepted.
    int modal(const QString& className, const QStringList& setup, const QString& caption)
    {
        if (!widgets::mainWindowHost()) {
            notBuiltYet(caption);
            return 0;
        }
        return widgets::runModalWindow(className, setup, *widgets::mainWindowHost(), caption);
    }
};

} // namespace

// A FeeSettlement is made for each click and works on the window's own account, so what it changes
// in the form is visible to the paint that follows. Painting comes before the focus because it
// sets whether the confirm button is enabled. Closing comes last, since closeEvent also refreshes
// other windows.
void TfrmMZSF_FYJS00::BtnConfirmClick()
{
    takeEdits();
    ui::DialogAsk ask(this);
    SettleWindowDesk desk(this);
    FeeSettlement settlement(hisDb(), *m_account, ask, desk);
    const SettleOutcome out = settlement.confirm();
    paint();
    if (out.focusConfirm)
        BtnConfirm->setFocus();
    if (out.closeWindow)
        close();
}

// Reached through applySetup, not from a button. It works on the form as it stands and does not
// take the edits first, so the paint at the end shows the form's values in the fields.
void TfrmMZSF_FYJS00::TopUpFromEWallet(Money amount)
{
    ui::DialogAsk ask(this);
    SettleWindowDesk desk;
    FeeSettlement settlement(hisDb(), *m_account, ask, desk);
    settlement.TopUpFromEWallet(amount);
    paint();
}

// Prepares the same way as confirming, but the outcome neither closes the window nor moves the
// focus.
void TfrmMZSF_FYJS00::btnYJS000Click()
{
    takeEdits();
    ui::DialogAsk ask(this);
    SettleWindowDesk desk(this);
    FeeSettlement settlement(hisDb(), *m_account, ask, desk);
    settlement.btnYJS000Click();
    paint();
}

// Handles focus and Enter for the watched fields. Returning true consumes the key; otherwise the
// widget still gets it. Enter moves the work along: a number field searches, the account list
// chooses, and the item grid passes on to the invoice number.
bool TfrmMZSF_FYJS00::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a field outside the search area hides the account list. The card, registration and
    // date fields and the two grids are exempt, so moving among them keeps the list open.
    if (event->type() == QEvent::FocusIn && watched != DBGrid2 && watched != edICKH00 && watched != edGHH000
        && watched != DBGrid1 && watched != edFromDate && watched != edToDate) {
        DBGrid2->hide();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut) {
        // Leaving a typed card number is treated like pressing Return in it, so the number is
        // processed even without the key. If that throws, the field is emptied so that an
        // unprocessed number cannot be searched.
        if (watched == edICKH00 && !edICKH00->text().trimmed().isEmpty() && !edICKH00->isReadOnly()) {
            try {
                interfaces::MagneticCardKeyPress(QStringLiteral("1"), QStringLiteral("1"), edICKH00, Qt::Key_Return);
            } catch (const std::exception&) {
                edICKH00->clear();
            }
        } else if ((watched == edFromDate || watched == edToDate) && !edICKH00->text().trimmed().isEmpty()) {
            // After a visit to a date field with a card present, the other two numbers are
            // dropped, which leaves the card as the key for the next search. clear does not count
            // as typing, so staleSelection is not started by it.
            edBRBLH0->clear();
            edGHH000->clear();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == edICKH00) {
        if (!edICKH00->isReadOnly()) {
            // Remembered beforehand because the card handling may empty the field. Text before and
            // none after Enter means the card was refused, whereas an Enter in an empty field is
            // not a refusal.
            const bool typed = !edICKH00->text().trimmed().isEmpty();
            try {
                interfaces::MagneticCardKeyPress(QStringLiteral("1"), QStringLiteral("1"), edICKH00, key->key());
            } catch (const std::exception&) {
                edICKH00->clear();
            }
            if (isEnterPressed(key) && typed && edICKH00->text().trimmed().isEmpty()) {
                // The form takes over the emptied field first, so that the paint does not bring
                // the refused number back.
                takeEdits();
                m_account->cardRefused();
                paint();
            }
        }
        // Other keys go on to the edit for normal typing. Enter is consumed below, and it searches
        // even when the field is read-only and was filled by the card reader.
        if (!isEnterPressed(key))
            return false;
        if (!edICKH00->text().trimmed().isEmpty())
            ui::guard(this, [this] { FindAccountByCard(); });
        else
            edICKH00->setFocus();
        return true;
    }
    if (!isEnterPressed(key))
        return QWidget::eventFilter(watched, event);
    // Enter is consumed even when the field is empty; it then starts no search.
    if (watched == edGHH000) {
        if (!edGHH000->text().trimmed().isEmpty())
            ui::guard(this, [this] { FindAccountByCard(); });
        return true;
    }
    if (watched == edBRBLH0) {
        // One Enter finds the account by the number typed (刷新 holds the focus until the load moves it).
        BtnRefresh->setFocus();
        if (!edBRBLH0->text().trimmed().isEmpty())
            ui::guard(this, [this] { BtnRefreshClick(); });
        return true;
    }
    if (watched == DBGrid2) {
        ui::guard(this, [this] { chooseAccountRow(DBGrid2->currentRow()); });
        return true;
    }
    if (watched == DBGrid1) {
        if (edFPH000->isEnabled())
            edFPH000->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMZSF_FYJS00::closeEvent(QCloseEvent* event)
{
    // The window reads only: nothing of its own is left to roll back.
    QWidget::closeEvent(event);
    // Open self-pay windows query again, so their lists reflect what was settled here. A failure
    // in one is swallowed so that it neither stops this window from closing nor keeps the others
    // from refreshing.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* selfPay = qobject_cast<TfrmMZSF_MZZFBRFYJS*>(w)) {
            try {
                selfPay->BtnQueryClick();
            } catch (const std::exception&) {
            }
        }
}

// Lets the cashier pick one of several registrations. Grid row n shows m_rows entry n, and
// btnSelectClick relies on that, so the grid must not be sorted on its own. The first row is
// preselected so that Enter alone can accept it.
TfrmMZSF_FYJS00_Search::TfrmMZSF_FYJS00_Search(const db::ResultSet& registrations, QWidget* parent)
    : QDialog(parent), m_rows(registrations)
{
    setObjectName(QStringLiteral("frmMZSF_FYJS00_Search"));
    setWindowTitle(QStringLiteral("医保挂号号"));
    static const GridColumns columns = {
        {"GHH000", "挂号号"}, {"GHRQ00", "挂号日期"}, {"GHKSMC", "挂号科室"}, {"GHLBMC", "挂号类别"}, {"BRBLH0", "病历号"},
        {"XM0000", "姓名"},   {"XB0000", "性别"},     {"CSRQ00", "出生日期"}, {"FBMC00", "费别"},     {"GHYXM0", "挂号员"}};
    DBGrid1 = makeGrid("DBGrid1", columns);
    DBGrid1->setRowCount(m_rows.size());
    int r = 0;
    for (const db::Row& row : m_rows) {
        int c = 0;
        for (const auto& [column, title] : columns)
            DBGrid1->setItem(r, c++, new QTableWidgetItem(row.str(QString::fromLatin1(column))));
        ++r;
    }
    if (!m_rows.empty())
        DBGrid1->setCurrentCell(0, 0);
    btnSelect = button("btnSelect", QStringLiteral("选定(&S)"));
    // With no rows there is nothing to select. The double-click and Enter handlers test this same
    // state, so disabling the button turns off all three ways of choosing.
    btnSelect->setEnabled(!m_rows.empty());
    BitBtn4 = button("BitBtn4", QStringLiteral("退出(&X)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(BitBtn4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmMZSF_FYJS00_Search::btnSelectClick);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnSelect->isEnabled())
            btnSelectClick();
    });
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    btnSelect->setDefault(true);
}

// The number is stored before accept ends the dialog, because the caller reads it right after.
// With no valid current row the dialog stays open.
void TfrmMZSF_FYJS00_Search::btnSelectClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    m_chosen = m_rows[row].str(u"GHH000");
    accept();
}

// Lets the arrow keys move the selection when a button has the focus and the key reaches the
// dialog. Moves past either end are ignored: in a grid of three rows, Down on row 2 gives 3 and
// changes nothing.
void TfrmMZSF_FYJS00_Search::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        const int r = DBGrid1->currentRow() + (event->key() == Qt::Key_Down ? 1 : -1);
        if (r >= 0 && r < DBGrid1->rowCount())
            DBGrid1->setCurrentCell(r, 0);
        return;
    }
    // Handled here before QDialog gets the key, so Enter follows the same path as the select
    // button.
    if (isEnterPressed(event) && btnSelect->isEnabled()) {
        btnSelectClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace his::settle
