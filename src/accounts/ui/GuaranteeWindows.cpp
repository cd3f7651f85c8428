/*
 * Registers, lists and cancels two kinds of patient credit, guarantees and allowed arrears, and
 * prints a notice for a new guarantee. A list window shows the rows ListGrants returns and opens
 * the entry dialog modally; when the dialog is accepted, the list queries again. The dialog turns
 * a card into a patient and a looked-up row into an approver, then hands both with the typed texts
 * to RegisterGrant, which decides the outcome. SetKind has to run before the dialog is first
 * shown, because that first show loads the approvers for the kind set by then.
 */
#include "GuaranteeWindows.h"
#include "printing/ui/Widgets.h"

#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "charge/engine/ChargeGlobals.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "session/LoginValues.h"
#include "session/PasswordForms.h"
#include "widgets/ui/TInputEditBDE.h"
#include "UnitLookup.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::accounts {

namespace {

// Bundles two ways of turning a typed password into a stored form: one takes an id with the
// password, the legacy one takes the password alone. BitBtn1Click passes the pair to
// RegisterGrant, so the dialog itself compares no passwords.
const PasswordForms StoredForms{[](qint64 id, const QString& pw) { return session::HashPassword(id, pw); },
                                [](const QString& pw) { return session::LegacyEncodePassword(pw); }};

// The object name matters beyond styling: BitBtn1Click finds the field to focus by it, so renaming
// an edit here can break the link to the name RegisterGrant returns.
QLineEdit* grantLine(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    e->setReadOnly(readOnly);
    // Click focus takes the field out of the Tab chain. The Enter handling moves on with
    // focusNextChild, so it skips these display fields while the user can still click into them to
    // copy text.
    if (readOnly)
        e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

} // namespace

// Rows no longer valid are drawn in red.
class GrantRowsModel : public printing::ResultSetModel {
public:
    using ResultSetModel::ResultSetModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Validity is read from the SFYX00 column of the row, trimmed so that padding does not
        // turn a "Y" into a mismatch. Every other value, an empty one included, counts as no
        // longer valid.
        if (role == Qt::ForegroundRole && index.isValid() && rows()[index.row()].str(u"SFYX00").trimmed() != u"Y")
            return QColor(Qt::red);
        return ResultSetModel::data(index, role);
    }
};

// Lays out both copies with fixed texts and empty, named labels; fill later finds those labels by
// the same name pattern, so the two methods must change together. The second copy is the first one
// moved down by 90 mm.
TfrmZYSF_PrintDanBaoTZS::TfrmZYSF_PrintDanBaoTZS()
{
    report::BandReport& r = report();
    r.documentName = S("打印");
    r.paper = {210.0, 200.0};
    r.margins = {10, 10, 10, 10};
    report::Band& band = r.band(report::BandKind::Title);
    // The two 90 mm copies fill the printable height exactly: 200 mm of paper less 10 mm margin at
    // the top and bottom leaves 180.
    band.heightMm = 180;
    for (int copy = 0; copy < 2; ++copy) {
        const double top = copy * 90.0;
        report::TextFont title;
        title.pointSize = 16;
        band.addLabel(S("qrlTitle%1").arg(copy), QRectF(0, top, 190, 0), S("担保责任通知单"), title, Qt::AlignHCenter | Qt::AlignTop);
        report::TextFont font;
        font.pointSize = 11;
        band.addLabel(S("qrlCopy%1").arg(copy), QRectF(150, top + 2, 0, 0), copy == 0 ? S("(通知联)") : S("(存根联)"), font,
                      Qt::AlignLeft | Qt::AlignTop);
        for (int line = 0; line < 5; ++line)
            band.addLabel(S("qrlLine%1_%2").arg(copy).arg(line), QRectF(line == 0 ? 10 : 20, top + 14 + line * 9, 0, 0), QString(),
                          font, Qt::AlignLeft | Qt::AlignTop);
        band.addLabel(S("qrlDept%1").arg(copy), QRectF(130, top + 62, 0, 0), S("门诊收费处"), font, Qt::AlignLeft | Qt::AlignTop);
        band.addLabel(S("qrlDate%1").arg(copy), QRectF(130, top + 70, 0, 0), S("日期:"), font, Qt::AlignLeft | Qt::AlignTop);
        band.addLabel(S("qrlSign%1").arg(copy), QRectF(130, top + 78, 0, 0), S("签名:"), font, Qt::AlignLeft | Qt::AlignTop);
    }
}

// Writes the same texts into both copies. QStringList::value gives an empty string past the end,
// so fewer than five lines leave blanks instead of failing, and entries after the fifth are not
// printed.
void TfrmZYSF_PrintDanBaoTZS::fill(const QStringList& lines, const QDate& printed)
{
    for (int copy = 0; copy < 2; ++copy) {
        for (int line = 0; line < 5; ++line)
            label(S("qrlLine%1_%2").arg(copy).arg(line)).setText(lines.value(line));
        label(S("qrlDate%1").arg(copy)).setText(S("日期:") + printed.toString(S("yyyy-MM-dd")));
    }
}

// Builds the form with neutral or guarantee wording and connects it. What depends on the kind is
// left to SetKind, and what needs the database or the card settings is left to the first
// showEvent.
TfrmZYSF_DanBao_ADD000::TfrmZYSF_DanBao_ADD000(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmZYSF_DanBao_ADD000"));
    setWindowTitle(S("添加新的担保欠费信息"));
    edICKH00 = grantLine(this, "edICKH00");
    edICKH00->setReadOnly(true);
    edICKH00->setEchoMode(QLineEdit::Password);
    btnDK = printing::namedButton(this, "btnDK", "读卡(&R)");
    edZYH000 = grantLine(this, "edZYH000");
    // Carries the record number that AddGrant copies from the list window; the user neither sees
    // nor edits it here.
    edZYH000->setVisible(false);
    edZYH000->setEnabled(false);
    auto* patientGroup = new QGroupBox(S("病人基本信息"), this);
    edZYH000_1 = grantLine(patientGroup, "edZYH000_1", true);
    edMRN000 = grantLine(patientGroup, "edMRN000", true);
    edXM0000 = grantLine(patientGroup, "edXM0000", true);
    edXB0000 = grantLine(patientGroup, "edXB0000", true);
    edFBMC00 = grantLine(patientGroup, "edFBMC00", true);
    edTYDWMC = grantLine(patientGroup, "edTYDWMC", true);
    auto* pf = new QGridLayout(patientGroup);
    const auto put = [](QGridLayout* g, int row, int col, const char* label, QWidget* w) {
        g->addWidget(new QLabel(S(label)), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    put(pf, 0, 0, "病 历 号", edZYH000_1), put(pf, 0, 1, "病 案 号", edMRN000);
    put(pf, 1, 0, "姓    名", edXM0000), put(pf, 1, 1, "性  别", edXB0000);
    put(pf, 2, 0, "费  别", edFBMC00), put(pf, 2, 1, "特约单位", edTYDWMC);

    approverGroup = new QGroupBox(S("担保审核人信息"), this);
    // The approver is taken from the look-up only: a typed name names nobody.
    edZWXM00 = new widgets::TInputEditBDE(approverGroup);
    edZWXM00->setObjectName(S("edZWXM00"));
    edZWXM00->setDataBaseName(S("His_DB"));
    edZWXM00->QueryOption = widgets::StaffLookup(S("VW_ZY_DBQXB0"));
    // Each look-up column takes four strings in FieldList, and the column count is derived from
    // the list so that the two stay in step. chosenApprover reads ResultValues by position, so a
    // change to the columns needs a matching change there.
    edZWXM00->QueryOption.FieldList << S("YGBH00") << S("员工编号") << S("0") << S("否");
    edZWXM00->QueryOption.FieldNumber = int(edZWXM00->QueryOption.FieldList.size() / 4);
    edZWXM00->EnterBh = true;
    edDBKL00 = grantLine(approverGroup, "edDBKL00");
    edDBKL00->setEchoMode(QLineEdit::Password);
    edXKH000 = grantLine(approverGroup, "edXKH000", true);
    edBMMC00 = grantLine(approverGroup, "edBMMC00", true);
    auto* af = new QGridLayout(approverGroup);
    approverNameLabel = new QLabel(S("姓    名"), approverGroup);
    af->addWidget(approverNameLabel, 0, 0);
    af->addWidget(edZWXM00, 0, 1);
    af->addWidget(new QLabel(S("口令"), approverGroup), 0, 2);
    af->addWidget(edDBKL00, 0, 3);
    af->addWidget(new QLabel(S("胸卡号"), approverGroup), 1, 0);
    af->addWidget(edXKH000, 1, 1);
    af->addWidget(new QLabel(S("部门"), approverGroup), 1, 2);
    af->addWidget(edBMMC00, 1, 3);

    edDBJE00 = grantLine(this, "edDBJE00");
    edBEIZHU = grantLine(this, "edBEIZHU");
    edEndDate = new QDateEdit(this);
    edEndDate->setObjectName(S("edEndDate"));
    edEndDate->setDisplayFormat(S("yyyy-MM-dd"));
    edEndTime = new QTimeEdit(this);
    edEndTime->setObjectName(S("edEndTime"));
    edEndTime->setDisplayFormat(S("HH:mm:ss"));
    BitBtn1 = printing::namedButton(this, "BitBtn1", "确定(&Q)");
    BitBtn2 = printing::namedButton(this, "BitBtn2", "取消(&C)");

    auto* card = new QHBoxLayout;
    card->addWidget(new QLabel(S("就诊卡号"), this));
    card->addWidget(edICKH00);
    card->addWidget(btnDK);
    auto* amounts = new QGridLayout;
    amountLabel = new QLabel(S("担保金额"), this);
    amounts->addWidget(amountLabel, 0, 0);
    amounts->addWidget(edDBJE00, 0, 1);
    amounts->addWidget(new QLabel(S("备    注"), this), 0, 2);
    amounts->addWidget(edBEIZHU, 0, 3);
    amounts->addWidget(new QLabel(S("担保截止时间"), this), 1, 0);
    amounts->addWidget(edEndDate, 1, 1);
    amounts->addWidget(edEndTime, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(card);
    layout->addWidget(patientGroup);
    layout->addWidget(approverGroup);
    layout->addLayout(amounts);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDK, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
            // A read that gives no number skips the look-up, which would otherwise answer with its
            // request to enter a condition first.
            if (!edICKH00->text().trimmed().isEmpty())
                LookupPatient();
        });
    });
    // Enter reaches the window only once the look-up has spoken (a found badge or a blank edit).
    connect(edZWXM00, &QLineEdit::returnPressed, this, [this] {
        approverChosen();
        if (!edZWXM00->text().trimmed().isEmpty())
            focusNextChild();
    });
    connect(edICKH00, &QLineEdit::textChanged, this, [this] {
        // A length of one marks the first key of an entry. Typing "123" fires this for lengths 1,
        // 2 and 3 and stores the time only at the first; a longer number set in one go by the read
        // button leaves the stored time alone.
        if (edICKH00->text().size() == 1)
            charge::gCardNoFirstKeyTime = his::clock().now();
    });
    // The casts give the list one element type, since edZWXM00 is of a different class from the
    // line edits. The date and time edits are left out and keep their own key handling.
    for (QWidget* w : {static_cast<QWidget*>(edICKH00), static_cast<QWidget*>(edZWXM00), static_cast<QWidget*>(edDBKL00),
                       static_cast<QWidget*>(edDBJE00), static_cast<QWidget*>(edBEIZHU)})
        w->installEventFilter(this);
}

// Switches the wording, the approver filter and the default deadline to one kind. It must come
// before the dialog is shown, because showEvent loads m_approvers with m_kind; a later call would
// leave the approvers of the former kind in place.
void TfrmZYSF_DanBao_ADD000::SetKind(const QString& kind)
{
    // Only the exact word 欠费 selects arrears; any other text, an empty one included, gives a
    // guarantee.
    m_kind = kind == u"欠费" ? GrantKind::Arrears : GrantKind::Guarantee;
    const GrantKindTexts& t = grantTexts(m_kind);
    setWindowTitle(t.dialogCaption);
    // Only approvers of this kind are offered (a fixed condition of the window, no typed text).
    edZWXM00->QueryOption.FilterStr = S("BZ0000 = '") + t.code + S("'");
    approverGroup->setTitle(t.approverGroup);
    amountLabel->setText(t.amountLabel);
    // The server clock is read once for both fields, so date and time belong to the same instant
    // even around midnight. The default deadline is five days on at the same time of day: the 1st
    // at 10:00 gives the 6th at 10:00.
    const QDateTime now = hisDb().serverNow();
    edEndDate->setDate(now.date().addDays(5));
    edEndTime->setTime(now.time());
}

// Does the setup that needs the final kind, once only. Qt can deliver further show events to the
// same window, and repeating the setup would wipe an approver already chosen.
void TfrmZYSF_DanBao_ADD000::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set before the setup runs, so a setup that fails halfway is not started again by the next
    // show event.
    m_shown = true;
    ui::guard(this, [this] {
        cards::SetupCardNoEdit(btnDK, edICKH00);
        m_approvers = GrantApprovers(hisDb(), m_kind);
        applyOperatorLookupSettings(*edZWXM00);
        edZWXM00->clear();
        edICKH00->setFocus();
    });
}

// The approver of the row the look-up took, while the edit still shows his name.
std::optional<GrantApprover> TfrmZYSF_DanBao_ADD000::chosenApprover() const
{
    // Two checks keep a stale choice out. The name in value 0 must still equal the text of the
    // edit, so typing over it drops the approver; and the id in value 5, which is why six values
    // are required, must belong to an approver loaded for this kind.
    const QStringList& v = edZWXM00->ResultValues;
    if (v.size() < 6 || v.value(0).trimmed() != edZWXM00->text().trimmed() || edZWXM00->text().trimmed().isEmpty())
        return std::nullopt;
    // Text that is not a number converts to 0, which then matches only if a loaded approver has
    // that id.
    const qint64 id = v.value(5).trimmed().toLongLong();
    for (const GrantApprover& a : m_approvers)
        if (a.id == id)
            return a;
    return std::nullopt;
}

// Refreshes the badge and department from the current choice, or blanks them when there is none.
// It runs on Enter in the look-up and again on confirmation, so the details do not outlast a
// changed name.
void TfrmZYSF_DanBao_ADD000::approverChosen()
{
    const std::optional<GrantApprover> a = chosenApprover();
    edXKH000->setText(a ? a->badge : QString());
    edBMMC00->setText(a ? a->department : QString());
}

// Turns the card number into m_patient and mirrors it in the read-only fields. BitBtn1Click
// registers m_patient and not the displayed texts, so both must be changed together.
void TfrmZYSF_DanBao_ADD000::LookupPatient()
{
    const QString card = edICKH00->text().trimmed();
    if (card.isEmpty() && edZYH000->text().trimmed().isEmpty()) {
        ui::message(this, S("查询提示"), S("请先输入查询条件后再进行查询操作！"), ui::Icon::Information);
        return;
    }
    // The result replaces the earlier patient even when nothing is found. If card A was found and
    // card B is not, m_patient becomes empty and the fields are cleared, so the grant cannot go to
    // patient A by mistake.
    m_patient = FindGrantPatient(hisDb(), card);
    if (!m_patient) {
        for (QLineEdit* e : {edZYH000_1, edMRN000, edFBMC00, edTYDWMC, edXM0000, edXB0000})
            e->clear();
        ui::message(this, S("提示"), S("系统查找不到该病人的详细信息!"), ui::Icon::Information);
        return;
    }
    edZYH000_1->setText(m_patient->recordNo);
    edMRN000->setText(m_patient->caseNo);
    edFBMC00->setText(m_patient->feeClass);
    edTYDWMC->setText(m_patient->unit);
    edXM0000->setText(m_patient->name);
    edXB0000->setText(m_patient->sex);
    edZWXM00->setFocus();
}

// Collects the form as typed and leaves the checking to RegisterGrant. The result has three paths:
// a message keeps the dialog open with the named field focused, a failed registration shows its
// details and also keeps the entries, and success offers the notice and accepts the dialog, which
// makes the list reload.
void TfrmZYSF_DanBao_ADD000::BitBtn1Click()
{
    approverChosen();
    GrantEntry e;
    e.patient = m_patient;
    // Worked out afresh at this moment, so a name edited after the look-up cannot bring along the
    // approver chosen before.
    e.approver = chosenApprover();
    e.approverLabel = approverNameLabel->text();
    e.password = edDBKL00->text();
    e.amountText = edDBJE00->text();
    e.remark = edBEIZHU->text();
    e.endDate = edEndDate->date();
    e.endTime = edEndTime->time();
    const GrantOutcome out = RegisterGrant(hisDb(), m_kind, e, StoredForms, session::gOperatorId, session::gOperatorName);
    if (!out.message.isEmpty()) {
        ui::message(this, out.caption, out.message, ui::Icon::Information);
        // The outcome names a field by its object name; a name that no child widget has leaves the
        // focus where it is.
        if (QWidget* w = findChild<QWidget*>(out.focus))
            w->setFocus();
        return;
    }
    if (!out.registered) {
        ui::ShowMessageForm(S("操作失败"), out.formMessage, out.formDetail);
        return;
    }
    // Only guarantees have a notice. The grant is already registered at this point, so declining
    // the print does not undo it.
    if (m_kind == GrantKind::Guarantee
        && ui::message(this, S("打印确认"), S("恭喜！担保操作成功，是否要打印担保责任通知单吗?"), ui::Icon::Question,
                       ui::Buttons::YesNo, ui::Answer::Yes)
               == ui::Answer::Yes) {
        TfrmZYSF_PrintDanBaoTZS notice;
        const QDate today = hisDb().serverNow().date();
        // Dereferencing the approver and the patient relies on RegisterGrant reporting success
        // only when both were given. The server's date is used for the text and the date line
        // alike, so they agree.
        notice.fill(GuaranteeNoticeLines(e.approver->name, today, m_patient->name, m_patient->recordNo, edDBJE00->text()), today);
        notice.preview(this);
    }
    accept();
}

// Makes Enter work as "next field" and routes the keys of the card edit through the card entry
// logic. Returning true swallows the key; returning false lets the watched edit process it.
bool TfrmZYSF_DanBao_ADD000::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == edICKH00) {
        bool handled = false;
        ui::guard(this, [&] {
            // A true result means the key was dealt with here; if a number is then present, the
            // patient is looked up at once. Other keys fall through to the edit because handled
            // stays false.
            if (cards::CardEditKey(edICKH00, key)) {
                handled = true;
                if (!edICKH00->text().trimmed().isEmpty())
                    LookupPatient();
            }
        });
        return handled;
    }
    if (!enter)
        return QDialog::eventFilter(watched, event);
    // Enter in a blank approver or amount keeps the focus there; elsewhere it moves on.
    // The approver's look-up takes its own Enter first (returnPressed moves on).
    if (watched == edZWXM00)
        return false;
    if (watched == edDBJE00 && edDBJE00->text().trimmed().isEmpty())
        return true;
    focusNextChild();
    return true;
}

// Builds one window for both kinds; the kind changes object names, captions and button texts, not
// the structure. No query runs here or on showing, so the list starts empty.
GrantListWindow::GrantListWindow(GrantKind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    const bool guarantee = kind == GrantKind::Guarantee;
    setObjectName(guarantee ? S("frmZYSF_DanBaoCir") : S("frmZYSF_QianFeiGL"));
    setWindowTitle(guarantee ? S("门诊预交金担保管理") : S("门诊预交金欠费管理"));
    // The window deletes itself when closed, so it has to be created on the heap and no pointer to
    // it may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* group = new QGroupBox(S("查询病人信息"), this);
    edICKH00 = grantLine(group, "edICKH00");
    edICKH00->setReadOnly(true);
    edICKH00->setEchoMode(QLineEdit::Password);
    readButton = printing::namedButton(group, guarantee ? "SpeedButton1" : "BitBtn1", "读卡(&R)");
    edZYH000 = grantLine(group, "edZYH000");
    BtnQuery = printing::namedButton(group, "BtnQuery", "查询(&U)");
    refreshButton = printing::namedButton(group, guarantee ? "btnBtnRefresh" : "BtnRefresh", "刷新(&R)");
    BtnExit = printing::namedButton(group, "BtnExit", "退出(&X)");
    auto* top = new QHBoxLayout(group);
    top->addWidget(new QLabel(S("就诊卡号"), group));
    top->addWidget(edICKH00);
    top->addWidget(readButton);
    top->addWidget(new QLabel(S("病历号"), group));
    top->addWidget(edZYH000);
    top->addWidget(BtnQuery);
    top->addWidget(refreshButton);
    top->addWidget(BtnExit);
    BtnAdd = printing::namedButton(this, "BtnAdd", guarantee ? "新担保(&A)" : "设置欠费金额(&A)");
    BtnDelete = printing::namedButton(this, "BtnDelete", guarantee ? "取消担保(&D)" : "取消欠费金额(&D)");
    ckYX = new QCheckBox(S("在用的(&Y)"), this);
    ckYX->setObjectName(S("ckYX"));
    ckYX->setChecked(true);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(S("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new GrantRowsModel(this);
    DBGrid1->setModel(m_model);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(guarantee ? S("担保病人信息列表:") : S("允许欠费病人列表:"), this));
    bar->addStretch();
    bar->addWidget(ckYX);
    bar->addWidget(BtnAdd);
    bar->addWidget(BtnDelete);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(bar);
    layout->addWidget(DBGrid1);

    // Wraps an action into a slot that runs under ui::guard. The action is captured by value
    // because the slot outlives this constructor, and the slot takes no arguments, so it fits both
    // clicked and toggled.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { RunQuery(); }));
    connect(refreshButton, &QPushButton::clicked, this, guarded([this] { RunQuery(); }));
    // Connected after the box was ticked above, so the initial state does not start a query while
    // the window is being built.
    connect(ckYX, &QCheckBox::toggled, this, guarded([this] { RunQuery(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(BtnAdd, &QPushButton::clicked, this, guarded([this] { AddGrant(); }));
    connect(BtnDelete, &QPushButton::clicked, this, guarded([this] { CancelCurrent(); }));
    connect(readButton, &QPushButton::clicked, this, guarded([this] {
                edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
                if (!edICKH00->text().trimmed().isEmpty()) {
                    RunQuery();
                    // RunQuery moves the focus to the grid or the record number; guarantees take
                    // it back to the card edit, ready for the next card.
                    if (m_kind == GrantKind::Guarantee)
                        edICKH00->setFocus();
                }
            }));
    connect(edICKH00, &QLineEdit::textChanged, this, [this] {
        if (edICKH00->text().size() == 1)
            charge::gCardNoFirstKeyTime = his::clock().now();
    });
    edICKH00->installEventFilter(this);
    edZYH000->installEventFilter(this);
    // There is nothing to cancel until a query has returned rows; RunQuery sets this state from
    // each result.
    BtnDelete->setEnabled(false);
}

// Card entry is set up on the first show only. The arrears window also asks for the focus to go to
// the card edit, while the guarantee window keeps the default focus.
void GrantListWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        cards::SetupCardNoEdit(readButton, edICKH00);
        if (m_kind == GrantKind::Arrears)
            cards::FocusCardNoEdit(edICKH00);
    });
}

// Reloads the list from the tick box, card number and record number as they stand. The buttons,
// the Enter handling and the follow-up to adding or cancelling all come through here, so the grid
// shows database rows and is not patched locally.
void GrantListWindow::RunQuery()
{
    const bool guarantee = m_kind == GrantKind::Guarantee;
    const db::ResultSet rows = ListGrants(hisDb(), m_kind, {ckYX->isChecked(), edICKH00->text().trimmed(), edZYH000->text()});
    m_model->setRows(rows, {S("病历号"), S("病人姓名"), S("性别"), guarantee ? S("账户名称") : S("帐户名称"), S("设置金额"),
                            S("操作日期"), S("操作时间"), S("批准人"), guarantee ? S("截至日期") : S("截止日期"),
                            guarantee ? S("截至时间") : S("截止时间"), S("取消人"), S("备注")});
    // Hiding affects the view only: the model keeps the full rows, and CancelCurrent passes such a
    // full row on.
    for (int c = GrantListShown; c < m_model->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, true);
    // Placed before the early return so that an empty result disables the button as well.
    BtnDelete->setEnabled(!rows.empty());
    if (rows.empty()) {
        ui::message(this, S("提示"), grantTexts(m_kind).noRows, ui::Icon::Information);
        edZYH000->setFocus();
        return;
    }
    // Selecting the row also makes it the current one, which is what CancelCurrent reads.
    DBGrid1->selectRow(0);
    DBGrid1->setFocus();
}

// Opens the entry dialog for this window's kind and reloads only after a successful registration,
// since the dialog is accepted on that path alone.
void GrantListWindow::AddGrant()
{
    TfrmZYSF_DanBao_ADD000 dialog(this);
    // The kind travels as its word and SetKind maps it back, so the arrears word in the texts
    // table must stay exactly 欠费; otherwise the dialog would register a guarantee.
    dialog.SetKind(grantTexts(m_kind).word);
    if (m_kind == GrantKind::Guarantee)
        dialog.edZYH000->setText(edZYH000->text());
    if (ui::runModal(dialog) == QDialog::Accepted)
        RunQuery();
}

// Cancels the grant in the current line. The view sits directly on the model without a sorting
// layer, so the line number is also the index into rows(); adding a sort proxy would need a
// mapping here.
void GrantListWindow::CancelCurrent()
{
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid() || m_model->rows().empty())
        return;
    ui::DialogAsk ask(this);
    // CancelGrant puts its questions through the ask object and reports back. A form message is
    // shown and the list stays, a cancelled grant reloads it, and with neither nothing changes.
    const GrantCancel out = CancelGrant(hisDb(), ask, m_kind, m_model->rows()[current.row()], session::gOperatorId,
                                        session::gOperatorName);
    if (!out.formMessage.isEmpty())
        ui::ShowMessageForm(out.formCaption, out.formMessage, out.formDetail);
    else if (out.cancelled)
        RunQuery();
}

// Handles keys for the card and record number edits, the two widgets it is installed on. The card
// branch returns false for keys the entry logic does not take, so the edit processes them itself.
bool GrantListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == edICKH00) {
        bool handled = false;
        ui::guard(this, [&] {
            if (cards::CardEditKey(edICKH00, key)) {
                handled = true;
                // The arrears list searches by the card at once; the guarantee list waits for 查询.
                if (m_kind == GrantKind::Arrears && !edICKH00->text().trimmed().isEmpty())
                    RunQuery();
            }
        });
        return handled;
    }
    // Enter with a number searches. On a blank field it moves to the card edit for guarantees and
    // does nothing for arrears, and in each case the key is consumed.
    if (watched == edZYH000 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        ui::guard(this, [this] {
            if (!edZYH000->text().trimmed().isEmpty())
                RunQuery();
            else if (m_kind == GrantKind::Guarantee)
                edICKH00->setFocus();
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TfrmZYSF_DanBaoCir::TfrmZYSF_DanBaoCir(QWidget* parent) : GrantListWindow(GrantKind::Guarantee, parent) {}

TfrmZYSF_QianFeiGL::TfrmZYSF_QianFeiGL(QWidget* parent) : GrantListWindow(GrantKind::Arrears, parent) {}

} // namespace his::accounts
