/*
 * Lets a cashier enter and save an outpatient's charges, tying the controls to a fee entry that
 * holds the bill, the visit and the rules. An opener fills the edits through setUp or applySetup,
 * then LoadPatientAccounts copies them into the visit, imports waiting documents and shows
 * balances. Key events on the grid pass through eventFilter to handlers that change the bill,
 * recalculate it and redraw it with showTotals. The cursor is held in m_currentRow and
 * m_currentCol, which the handlers move before they redraw. Handlers that apply entry rules
 * refresh the entry's options from the session first, and saving hands a snapshot of the controls
 * to ChargeSave.
 */
#include "TfrmMZSF_FYXX00_REG000.h"

#include "ChargeDialogs.h"
#include "charge/engine/ChargeGlobals.h"
#include "TfrmRootModel.h"
#include "charge/engine/FeeDocumentRules.h"
#include "charge/engine/FeeGridKeys.h"
#include "charge/engine/FeeWindowOptions.h"
#include "FeePickers.h"
#include "FeeWindowDesk.h"
#include "ImportDialogs.h"
#include "TfrmYJ_xmsq.h"
#include "TfrmYJ_xmwh.h"
#include "charge/engine/VisitDocuments.h"
#include "charge/engine/VisitLoading.h"
#include "WalletReading.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/ui/DiseaseChoosers.h"
#include "settle/ui/TFrmMZSF_LXYPCX.h"
#include "invoice/engine/InvoicingSystem.h"
#include "common/ui/TfrmSelectDialog.h"
#include "session/ChargeParameters.h"
#include "common/ui/HostAndPrinter.h"
#include "common/engine/Lookups.h"
#include "common/engine/MoneyConversions.h"
#include "common/engine/DateConversions.h"
#include "cards/ui/CardNoEntry.h"
#include "cards/engine/HospitalCardChecks.h"
#include "widgets/ui/Authentication.h"
#include "platform/core/Clock.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/Messages.h"
#include "session/Parameter.h"
#include "widgets/ui/TfrmdisplayinputBDE.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/TypeAhead.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace his::charge {

namespace {

// Holds the overrides in a function-local static, so they exist from the first use and last for
// the whole program. The window's constructor copies them, so a later change does not reach
// windows already built.
FeeWindowPickers& installedPickers()
{
    static FeeWindowPickers pickers;
    return pickers;
}

// Builds the pickers that open real dialogs. The item, department and doctor ones give nullopt
// both when the dialog is cancelled and when it is accepted with no current row, so callers have
// one "nothing chosen" case to handle.
FeeWindowPickers defaultPickers()
{
    FeeWindowPickers p;
    p.item = [](QWidget* parent, const QString& text, const PriceClasses& classes,
                const FeeWindowPickers::Visit& visit) -> std::optional<PricedItem> {
        TfrmMZSF_ShowAllSFXMMC picker(parent);
        picker.FeeClassNo = classes.feeClassNo;
        picker.RegistrationId = visit.registrationId;
        picker.GridRows = visit.rows;
        picker.SetInsuredCategory(classes.patientClass);
        picker.LoadItems(classes.centreClass);
        // Letters typed on while the list loaded belong to the search, not to the blocked grid.
        ui::TypeAhead typed = ui::TypeAhead::take();
        // The key that opened the picker arrives in text and the keys typed since then are
        // appended, so "a" followed by "bc" searches for "abc". The text must be set before
        // RefreshItems, which then lists the matches.
        picker.SetSearchText(text + typed.text());
        picker.RefreshItems();
        typed.replay(picker.edSRM);
        if (ui::runModal(picker) != QDialog::Accepted || !picker.currentRow())
            return std::nullopt;
        const QString itemId = picker.currentRow()->str(u"SFXMID");
        if (itemId.isEmpty())
            return std::nullopt;
        // Only the id is taken from the chosen row. The priced item is read again from the
        // catalogue for the same price classes that the list was loaded with.
        return ChargeCatalog(hisDb()).itemById(itemId, classes);
    };
    p.department = [](QWidget* parent, const QString& text) -> std::optional<IdName> {
        TfrmMZSF_ShowBMMC picker(parent);
        picker.LoadDepartments(QStringLiteral("执行科室"));
        ui::TypeAhead typed = ui::TypeAhead::take();
        picker.SetSearchText(text + typed.text());
        picker.RefreshDepartments();
        typed.replay(picker.edSRM);
        if (ui::runModal(picker) != QDialog::Accepted || !picker.currentRow())
            return std::nullopt;
        return IdName{picker.currentRow()->str(u"BMBH00"), picker.currentRow()->str(u"BMMC00")};
    };
    // The chosen row supplies the doctor and the doctor's department together, because takeDoctor
    // later needs both for the fee line.
    p.doctor = [](QWidget* parent, const QString& text, const QString& deptFilter) -> std::optional<FeeWindowPickers::Doctor> {
        TfrmMZSF_ShowInput picker(parent);
        picker.DeptFilter = deptFilter;
        ui::TypeAhead typed = ui::TypeAhead::take();
        picker.SetSearchText(text + typed.text());
        picker.RefreshDoctors();
        typed.replay(picker.edSRM);
        if (ui::runModal(picker) != QDialog::Accepted || !picker.currentRow())
            return std::nullopt;
        const db::Row& r = *picker.currentRow();
        return FeeWindowPickers::Doctor{{r.str(u"YGBH00"), r.str(u"ZWXM00")}, {r.str(u"BMBH00"), r.str(u"BMMC00")}};
    };
    // Unlike the other pickers, this one gets a dialog that the caller owns and has loaded.
    // enterPackage reads the lines, department and doctor from it after the call, so only the
    // dialog's result code is returned.
    p.package = [](TfrmMZSF_ZHXMMCInput& dialog) { return ui::runModal(dialog); };
    return p;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, bool readOnly = true)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, bool visible = true)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setVisible(visible);
    return b;
}

// Quantity and ratio cells take digits, "." and spaces only. Enter in a cell being typed stores
// the text and then walks on, as Enter on the grid does.
class FeeCellDelegate : public QStyledItemDelegate {
public:
    FeeCellDelegate(QObject* parent, std::function<void()> onEnter) : QStyledItemDelegate(parent), m_onEnter(std::move(onEnter)) {}
    // Enter is handled here and not by the base class: commitData first writes the text to the
    // model, closeEditor then ends the edit, and only then does m_onEnter walk on, so the walk
    // recalculates with the new value. NoHint stops the view from opening another editor by
    // itself, and returning true keeps the base class from committing a second time.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                if (m_onEnter)
                    m_onEnter();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
    // The permitted characters depend on the column, so the validator is made anew with each
    // editor. The edit is its parent and deletes it along with itself.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setValidator(new QRegularExpressionValidator(cellInputPattern(index.column()), edit));
        return editor;
    }

private:
    std::function<void()> m_onEnter;
};

// The program's own input box (widgets::InputText, InputPassword) for the questions of an engine.
class ProgramInputAsk : public ui::DialogAsk {
public:
    using ui::DialogAsk::DialogAsk;
    // Title and default text are ignored, since the program's box takes only a prompt. A cancelled
    // box gives nullopt, which the engine can tell apart from an empty string that was confirmed.
    std::optional<QString> input(const QString&, const QString& prompt, const QString&, bool password) override
    {
        QString text;
        if (!(password ? widgets::InputPassword(prompt, text) : widgets::InputText(prompt, text)))
            return std::nullopt;
        return text;
    }
};

} // namespace

// Must be called before a window is constructed to have an effect on it. Members left empty in
// pickers keep their default dialogs, because the constructor takes over only the filled ones;
// installing just item leaves department, doctor and package as they are.
void setFeeWindowPickers(FeeWindowPickers pickers)
{
    installedPickers() = std::move(pickers);
}

// m_bill and m_visit are obtained from m_entry, so m_entry has to be initialised before them. The
// pickers and the bill's rounding and site settings are in place before any control exists, since
// building the grid model and running FormShow already work with the bill.
TfrmMZSF_FYXX00_REG000::TfrmMZSF_FYXX00_REG000(QWidget* parent)
    : QWidget(parent), m_entry(hisDb()), m_bill(m_entry.bill()), m_visit(m_entry.visit())
{
    setObjectName(QStringLiteral("frmMZSF_FYXX00_REG000"));
    setWindowTitle(QStringLiteral("门诊病人费用登记"));
    setFont(QFont(QStringLiteral("宋体")));
    m_pickers = defaultPickers();
    const FeeWindowPickers& installed = installedPickers();
    if (installed.item)
        m_pickers.item = installed.item;
    if (installed.department)
        m_pickers.department = installed.department;
    if (installed.doctor)
        m_pickers.doctor = installed.doctor;
    if (installed.package)
        m_pickers.package = installed.package;
    m_bill.context.roundingMode = session::chargeParameters.rounding.rxAmountRounding;
    m_bill.context.letteredSite = SiteIsLettered(session::gSiteHospitalId.trimmed());
    // The order matters: FormShow and FormActivate set texts, visibility and locks on controls
    // that buildControls creates. Both run before the opener has passed a registration id, so the
    // name lock they apply is provisional and is applied again on activation.
    FormCreate();
    buildControls();
    // Visible from creation: its show and activate handlers run before the opener fills it in.
    FormShow();
    FormActivate();
}

TfrmMZSF_FYXX00_REG000::~TfrmMZSF_FYXX00_REG000() = default;

// Creates the controls first and connects most signals at the end, so the starting texts set on
// the way, such as the "0" in edFPXH00, do not run handlers that expect the whole window to exist.
void TfrmMZSF_FYXX00_REG000::buildControls()
{
    GroupBox1 = new QGroupBox(QStringLiteral("病人基本信息(PgUp)"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* patient = new QGridLayout(GroupBox1);
    Label7 = new QLabel(QStringLiteral("门诊号"), GroupBox1);
    Label7->setObjectName(QStringLiteral("Label7"));
    edMZH000 = lineEdit(GroupBox1, "edMZH000");
    BitBtn1 = button(GroupBox1, "BitBtn1", QStringLiteral("读卡(&R)"), false);
    edBRXM00 = lineEdit(GroupBox1, "edBRXM00");
    edBRXM001 = lineEdit(GroupBox1, "edBRXM001");
    edXB0000 = new QComboBox(GroupBox1);
    edXB0000->setObjectName(QStringLiteral("edXB0000"));
    edXB0000->addItems({QStringLiteral("男"), QStringLiteral("女")});
    edXB0000->setCurrentIndex(-1);
    edCSRQ00 = lineEdit(GroupBox1, "edCSRQ00");
    edYBMC00 = new widgets::TInputEditBDE(GroupBox1);
    edYBMC00->setObjectName(QStringLiteral("edYBMC00"));
    setupInsClassLookup();
    edYBMC00_1 = lineEdit(GroupBox1, "edYBMC00_1");
    edBRBLH0 = lineEdit(GroupBox1, "edBRBLH0");
    edBRLB00 = lineEdit(GroupBox1, "edBRLB00");
    edGHKS00 = lineEdit(GroupBox1, "edGHKS00");
    edGHKS01 = lineEdit(GroupBox1, "edGHKS01");
    edGHLB00 = lineEdit(GroupBox1, "edGHLB00");
    edFBMC00 = lineEdit(GroupBox1, "edFBMC00");
    edFBBH00 = lineEdit(GroupBox1, "edFBBH00");
    edFBBH00->hide();
    edJZKS00 = lineEdit(GroupBox1, "edJZKS00");
    edJZYS00 = lineEdit(GroupBox1, "edJZYS00");
    edJZYSxm = lineEdit(GroupBox1, "edJZYSxm");
    for (QLineEdit* e : {edJZKS00, edJZYS00, edJZYSxm})
        e->setEnabled(false);
    // The ids stay out of sight; the cashier reads the visiting department by its name.
    edJZKSMC = lineEdit(GroupBox1, "edJZKSMC");
    edJZKSMC->setEnabled(false);
    for (QLineEdit* e : {edGHKS01, edJZKS00, edJZYS00})
        e->hide();
    edTHBZ00 = lineEdit(GroupBox1, "edTHBZ00");
    edcardno = lineEdit(GroupBox1, "edcardno");
    edXMING0 = lineEdit(GroupBox1, "edXMING0");
    edMZLSH0 = lineEdit(GroupBox1, "edMZLSH0");
    edGHKSMC = lineEdit(GroupBox1, "edGHKSMC");
    edGRZHYE = lineEdit(GroupBox1, "edGRZHYE");
    edBRICKH = lineEdit(GroupBox1, "edBRICKH");
    for (QLineEdit* e : {edTHBZ00, edcardno, edXMING0, edMZLSH0, edGHKSMC, edGRZHYE, edBRICKH})
        e->hide();
    int col = 0;
    // col counts grid cells, eight to a row, which makes four label and control pairs. The name
    // starts at col 2 and lands in row 0, columns 2 and 3; the insurance class starts at col 8 and
    // lands in row 1, columns 0 and 1. The last pair ends at col 24, leaving row 3 free for
    // BitBtn1.
    auto add = [&](const QString& label, QWidget* w) {
        patient->addWidget(new QLabel(label, GroupBox1), col / 8, col % 8);
        patient->addWidget(w, col / 8, col % 8 + 1);
        col += 2;
    };
    patient->addWidget(Label7, 0, 0);
    patient->addWidget(edMZH000, 0, 1);
    col = 2;
    add(QStringLiteral("姓    名"), edBRXM00);
    // Shares its cell with edBRXM00, as edYBMC00_1 does with edYBMC00 below. One of each pair is
    // shown at a time: FormShow picks the name edit and LoadPatientAccounts the insurance class
    // one. Adding a control in front of them shifts the computed cells but not these fixed ones.
    patient->addWidget(edBRXM001, 0, 3);
    add(QStringLiteral("性别"), edXB0000);
    add(QStringLiteral("出生日期"), edCSRQ00);
    add(QStringLiteral("投保类别"), edYBMC00);
    patient->addWidget(edYBMC00_1, 1, 1);
    add(QStringLiteral("病历号"), edBRBLH0);
    add(QStringLiteral("病人类别"), edBRLB00);
    add(QStringLiteral("挂号科室"), edGHKS00);
    add(QStringLiteral("挂号类别"), edGHLB00);
    add(QStringLiteral("费别"), edFBMC00);
    add(QStringLiteral("就诊科室"), edJZKSMC);
    add(QStringLiteral("医生"), edJZYSxm);
    patient->addWidget(BitBtn1, 3, 0);
    edYBMC00_1->hide();

    auto* panel4 = new QWidget(this);
    panel4->setObjectName(QStringLiteral("Panel4"));
    auto* items = new QHBoxLayout(panel4);
    Label1 = new QLabel(panel4);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label14 = new QLabel(QStringLiteral("项目信息列表:"), panel4);
    Label14->setObjectName(QStringLiteral("Label14"));
    Label20 = new QLabel(QStringLiteral("0张处方单"), panel4);
    Label20->setObjectName(QStringLiteral("Label20"));
    SpeedButton1 = button(panel4, "SpeedButton1", QStringLiteral("添加处方单"));
    SpeedButton2 = button(panel4, "SpeedButton2", QStringLiteral("添加医技单"));
    btnYJDL = button(panel4, "btnYJDL", QStringLiteral("医技代录"), false);
    btnYJDL->setToolTip(QStringLiteral("快捷键: Insert"));
    btnYJXG = button(panel4, "btnYJXG", QStringLiteral("医技修改"), false);
    btnYJCX = button(panel4, "btnYJCX", QStringLiteral("医技冲销"), false);
    btnXGGYZFBL = button(panel4, "btnXGGYZFBL", QStringLiteral("修改公医自付比例"), false);
    btnYHDJCL = button(panel4, "btnYHDJCL", QStringLiteral("优惠单价处理"), false);
    btnTKTSCL = button(panel4, "btnTKTSCL", QStringLiteral("特困特殊处理"), false);
    chkBFSYB = new QCheckBox(QStringLiteral("不发送医保"), panel4);
    chkBFSYB->setObjectName(QStringLiteral("chkBFSYB"));
    chkBFSYB->hide();
    CBSFSYJS = new QCheckBox(QStringLiteral("按生育结算"), panel4);
    CBSFSYJS->setObjectName(QStringLiteral("CBSFSYJS"));
    CBSFSYJS->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label14, Label20, SpeedButton1, SpeedButton2, btnYJDL, btnYJXG,
                                                      btnYJCX, btnXGGYZFBL, btnYHDJCL, btnTKTSCL, chkBFSYB, CBSFSYJS})
        items->addWidget(w);

    SGridSFXM00 = new QTableView(this);
    SGridSFXM00->setObjectName(QStringLiteral("SGridSFXM00"));
    SGridSFXM00->setToolTip(QStringLiteral("红色: 医保收费项目"));
    m_model = new FeeGridModel(m_bill, this);
    // Called by the model after a cell's value was edited. The cursor is moved to the edited cell
    // first, because SGridSFXM00KeyUp prices and checks the current line and looks at the current
    // column.
    m_model->afterEdit = [this](int row, int column) {
        m_currentRow = row;
        m_currentCol = column;
        ui::guard(this, [this] { SGridSFXM00KeyUp(); });
    };
    SGridSFXM00->setModel(m_model);
    // Runs after the delegate has stored the text. Focus goes back to the grid from the closed
    // editor, and the Enter is then handled as if it had been pressed on the grid itself.
    SGridSFXM00->setItemDelegate(new FeeCellDelegate(SGridSFXM00, [this] {
        SGridSFXM00->setFocus();
        ui::guard(this, [this] { SGridSFXM00KeyDown(Qt::Key_Return, Qt::NoModifier); });
    }));
    // Any key can start an editor, but eventFilter sees the grid's keys before the view does. Only
    // keys it lets through get as far as opening one.
    SGridSFXM00->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed);
    SGridSFXM00->verticalHeader()->setDefaultSectionSize(18);
    // One width for each model column. A column added to FeeGridModel needs its width here as
    // well, since the loop below indexes this array up to ColumnCount.
    const int widths[] = {48, 96, 31, 33, 60, 29, 64, 64, 57, 58, 55, 57, 50, 51};
    for (int c = 0; c < FeeGridModel::ColumnCount; ++c)
        SGridSFXM00->setColumnWidth(c, widths[c]);
    SGridSFXM00->installEventFilter(this);
    // Follows cursor moves made by the user or the view. setCurrentCell blocks the selection
    // model's signals, so moves made by the program do not come back through SelectCell.
    connect(SGridSFXM00->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    SelectCell(current.row(), current.column());
            });

    auto* panel5 = new QWidget(this);
    panel5->setObjectName(QStringLiteral("Panel5"));
    auto* totals = new QHBoxLayout(panel5);
    auto total = [&](const char* name, const QString& label) {
        QLineEdit* e = lineEdit(panel5, name);
        QFont f = e->font();
        f.setBold(true);
        e->setFont(f);
        totals->addWidget(new QLabel(label, panel5));
        totals->addWidget(e);
        return e;
    };
    edHJJE00 = total("edHJJE00", QStringLiteral("合计金额"));
    edZFJE00 = total("edZFJE00", QStringLiteral("现金支付"));
    edJZJE00 = total("edJZJE00", QStringLiteral("记账支付"));
    edGFJE00 = total("edGFJE00", QStringLiteral("其它支付"));
    EdYBZF00 = total("EdYBZF00", QStringLiteral("自付金额"));
    sptZHLBMC = button(panel5, "sptZHLBMC", QStringLiteral("账户类别"));
    edYJJZH0 = new QComboBox(panel5);
    edYJJZH0->setObjectName(QStringLiteral("edYJJZH0"));
    edYJJZH0->setEnabled(false);
    sptZHLBMC->setEnabled(false);
    totals->addWidget(sptZHLBMC);
    totals->addWidget(edYJJZH0);
    // Runs on each change of index, made by the user or by code. With index -1 the name becomes
    // empty while the id stays as it was. m_accountClassIds runs parallel to the combo's items,
    // which is why InitChargeMode refills both with signals blocked.
    connect(edYJJZH0, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_visit.AccountClassName = edYJJZH0->itemText(index);
        if (index >= 0 && index < int(m_accountClassIds.size()))
            m_visit.AccountClassId = m_accountClassIds[size_t(index)];
    });

    Panel10 = new QWidget(this);
    Panel10->setObjectName(QStringLiteral("Panel10"));
    auto* seq = new QHBoxLayout(Panel10);
    Edit1 = lineEdit(Panel10, "Edit1");
    seq->addWidget(Edit1);
    Panel10->hide();

    auto* panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto* bottom = new QHBoxLayout(panel2);
    edZHYE00 = lineEdit(panel2, "edZHYE00");
    edYXQF00 = lineEdit(panel2, "edYXQF00");
    sptFPXH00 = new QLabel(QStringLiteral("票据序号"), panel2);
    sptFPXH00->setObjectName(QStringLiteral("sptFPXH00"));
    edFPXH00 = lineEdit(panel2, "edFPXH00", false);
    // The invoice number is a number: the typed serial must match the paper.
    edFPXH00->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edFPXH00));
    edFPXH00->setText(QStringLiteral("0"));
    LbJZSX = new QLabel(QStringLiteral("记账上限"), panel2);
    LbJZSX->setObjectName(QStringLiteral("LbJZSX"));
    edJZSX = lineEdit(panel2, "edJZSX");
    edJZSX->setStyleSheet(QStringLiteral("color: red"));
    edJZSX->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edJZSX));
    edDZQB = lineEdit(panel2, "edDZQB");
    edDZQB->hide();
    cxzbox1 = new QCheckBox(QStringLiteral("超限制"), panel2);
    cxzbox1->setObjectName(QStringLiteral("cxzbox1"));
    btnYJS000 = button(panel2, "btnYJS000", QStringLiteral("预结算(F1)"), false);
    btnYJS000->setEnabled(false);
    btnOK = button(panel2, "btnOK", QStringLiteral("确定(F12)"));
    btnOK->setEnabled(false);
    BitBtn2 = button(panel2, "BitBtn2", QStringLiteral("退出(Esc)"));
    BtLXJKCX = button(panel2, "BtLXJKCX", QStringLiteral("项目查询"), false);
    bottom->addWidget(new QLabel(QStringLiteral("账户余额"), panel2));
    bottom->addWidget(edZHYE00);
    bottom->addWidget(new QLabel(QStringLiteral("许可欠费"), panel2));
    bottom->addWidget(edYXQF00);
    bottom->addWidget(sptFPXH00);
    bottom->addWidget(edFPXH00);
    bottom->addWidget(LbJZSX);
    bottom->addWidget(edJZSX);
    bottom->addWidget(edDZQB);
    bottom->addWidget(cxzbox1);
    bottom->addWidget(BtLXJKCX);
    bottom->addWidget(btnYJS000);
    bottom->addWidget(btnOK);
    bottom->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(panel4);
    layout->addWidget(SGridSFXM00, 1);
    layout->addWidget(panel5);
    layout->addWidget(Panel10);
    layout->addWidget(panel2);

    // A change in any of these edits decides again whether the save and pre-settle buttons are
    // enabled. Code that wants a different button state must therefore set it after writing the
    // totals.
    for (QLineEdit* e : {edHJJE00, edZFJE00, edJZJE00, edGFJE00, edFPXH00, edZHYE00, edYXQF00})
        connect(e, &QLineEdit::textChanged, this, [this] { edHJJE00Change(); });
    // The two name edits mirror each other, and the comparison ends the exchange once both hold
    // the same text. The visit's name is stored only here: typing in edBRXM001 sets edBRXM00,
    // whose change then arrives at this handler.
    connect(edBRXM00, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_visit.PatientName = t;
        if (edBRXM001->text() != t)
            edBRXM001->setText(t);
    });
    connect(edBRXM001, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (edBRXM00->text() != t)
            edBRXM00->setText(t);
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn2Click(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnOKClick(); }); });
    connect(sptZHLBMC, &QPushButton::clicked, this, [this] { sptZHLBMCClick(); });
    connect(btnYJS000, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnYJS000Click(); }); });
    connect(BtLXJKCX, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtLXJKCXClick(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { SpeedButton2Click(); }); });
    connect(btnYJDL, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnYJDLClick(); }); });
    connect(btnYJXG, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnYJXGClick(); }); });
    connect(chkBFSYB, &QCheckBox::clicked, this, [this] { ui::guard(this, [this] { chkBFSYBClick(); }); });
    connect(btnXGGYZFBL, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnXGGYZFBLClick(); }); });
    connect(btnYHDJCL, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnYHDJCLClick(); }); });
    connect(btnTKTSCL, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnTKTSCLClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    // Every text put into this edit becomes the visit's registration number, including one set by
    // code and one cleared by applySetup. edMZH000Change then notes the time of the first
    // character.
    connect(edMZH000, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_visit.RegistrationNo = t;
        edMZH000Change();
    });
    edMZH000->installEventFilter(this);
    edBRBLH0->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{edBRXM00, edBRXM001, edXB0000, edYBMC00})
        w->installEventFilter(this);
    // Keeps the chosen row only while the text still equals the row's first value, so text typed
    // over a former choice does not count as one. The choice waits in m_insChoice until the edit
    // loses focus, when eventFilter hands it to edYBMC00Exit.
    connect(edYBMC00, &QLineEdit::returnPressed, this, [this] {
        const QStringList& v = edYBMC00->ResultValues;
        if (v.size() >= 7 && edYBMC00->text().trimmed() == v[0].trimmed()) {
            m_insChoice = InsClassChoice{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
        }
    });
    // The activated signal comes from the user's choice alone, whereas setCurrentIndex triggers
    // only currentIndexChanged. Code that selects a class and wants the registration lines, cash
    // flags and balances to follow has to call edYJJZH0Change itself.
    connect(edYJJZH0, &QComboBox::activated, this, [this] { ui::guard(this, [this] { edYJJZH0Change(); }); });
    edJZSX->installEventFilter(this);
    // Each keystroke only stores the ceiling. The bill is recalculated with it when the edit loses
    // focus, through ApplyAccountCeiling.
    connect(edJZSX, &QLineEdit::textChanged, this, [this](const QString& typed) { m_entry.setAccountCeiling(typed); });
    edFPXH00->installEventFilter(this);

    // The context limits each key to the time when focus is in this window or one of its children,
    // so several open windows can use the same keys. Each action runs under ui::guard like the
    // button clicks.
    auto shortcut = [this](const QKeySequence& key, std::function<void()> run) {
        auto* s = new QShortcut(key, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this, run] { ui::guard(this, run); });
    };
    shortcut(QKeySequence(Qt::Key_F12), [this] {
        if (btnOK->isEnabled())
            btnOK->click();
    });
    // click() does nothing on a disabled button but does work on a hidden one, so visibility has
    // to be tested here. Insert below makes the same test for btnYJDL.
    shortcut(QKeySequence(Qt::Key_F1), [this] {
        if (btnYJS000->isVisible())
            btnYJS000->click();
    });
    shortcut(QKeySequence(Qt::Key_Escape), [this] { BitBtn2->click(); });
    // Goes to whichever name edit FormShow left visible, and only while the patient's name may be
    // edited; for a locked patient the key has no effect.
    shortcut(QKeySequence(Qt::Key_PageUp), [this] {
        QLineEdit* name = edBRXM00->isVisible() ? edBRXM00 : edBRXM001;
        if (name->isEnabled() && !name->isReadOnly())
            name->setFocus();
    });
    shortcut(QKeySequence(Qt::Key_Home), [this] { SpeedButton2->click(); });
    shortcut(QKeySequence(Qt::Key_End), [this] { SpeedButton1->click(); });
    shortcut(QKeySequence(Qt::Key_Insert), [this] {
        if (btnYJDL->isVisible())
            btnYJDL->click();
    });
}

void TfrmMZSF_FYXX00_REG000::FormCreate()
{
    m_state.RequestLines.clear();
}

void TfrmMZSF_FYXX00_REG000::sptZHLBMCClick()
{
    if (edYJJZH0->isEnabled())
        edYJJZH0->setFocus();
}

// Takes a snapshot of the controls, the entry and the session for one save or pre-settlement.
// Balances are taken from m_entry and not parsed back from the edits. An empty ChargeMode leaves
// the default mode of ChargeForm in place.
ChargeForm TfrmMZSF_FYXX00_REG000::chargeForm() const
{
    ChargeForm f;
    f.mode = m_state.ChargeMode.isEmpty() ? f.mode : m_state.ChargeMode;
    f.patientName = edBRXM00->text();
    f.sex = edXB0000->currentText();
    f.recordNo = edBRBLH0->text();
    f.registrationNo = edMZH000->text();
    f.refundMark = edTHBZ00->text();
    f.registrationDeptName = edGHKS00->text();
    f.accountClassName = edYJJZH0->currentText();
    f.visitDeptId = m_entry.VisitDeptId;
    f.visitDoctorId = m_entry.VisitDoctorId;
    f.invoiceNo = edFPXH00->text();
    f.walletBalance = m_entry.balances.wallet;
    f.accountBalance = m_entry.balances.account;
    f.arrearsAllowed = m_entry.balances.arrearsAllowed;
    f.notSendToInsurer = chkBFSYB->isChecked();
    f.maternity = CBSFSYJS->isChecked();
    f.looseRxFlag = m_state.LooseRxFlag;
    f.specialDiseaseCode = m_insured.SpecialDisease.code;
    f.checkupDiseaseCode = m_insured.CheckupDiseaseCode;
    f.invoiceBookIssued = m_state.CurrentBookIssued;
    f.deptHospitalId = session::gDeptHospitalId;
    f.publicMedicalSerial = m_state.PublicMedical.serial;
    f.publicMedicalSerialIsNew = m_state.PublicMedical.isNew;
    f.visitSequence = visitSequenceOn();
    f.operatorId = session::gOperatorId;
    f.operatorName = session::gOperatorName;
    f.operatorDeptId = session::gDepartmentId;
    f.operatorBadgeNo = session::gOperatorBadgeNo;
    f.cashierWindowNo = session::gCashierWindowNo;
    f.feeClassName = edFBMC00->text();
    f.regClassText = edGHLB00->text();
    f.overLimit = cxzbox1->isChecked();
    f.preSettleShown = btnYJS000->isVisible();
    f.walletCardFlag = m_state.WalletCardFlag;
    f.insuranceCardName = edXMING0->text();
    return f;
}

void TfrmMZSF_FYXX00_REG000::btnOKClick()
{
    runChargeSave({});
}

// Shared path for each save. The options are refreshed before the form is taken, and prepare runs
// after the insured state is set, so it can adjust the save just before confirm. btnOKClick passes
// an empty function, hence the test before the call. The form stays alive until the end because
// showChargeOutcome reads it after confirm.
ChargeOutcome TfrmMZSF_FYXX00_REG000::runChargeSave(const std::function<void(ChargeSave&)>& prepare)
{
    fillEntryOptions();
    ChargeForm form = chargeForm();
    ProgramInputAsk ask(this);
    FeeWindowDesk desk(*this);
    desk.announcedPatient = edBRXM00->text().trimmed() + u' ' + edXB0000->currentText().trimmed();
    ChargeSave save(m_entry, form, ask, desk, session::chargeParameters);
    save.setInsuredState(m_insured);
    if (prepare)
        prepare(save);
    const ChargeOutcome outcome = save.confirm();
    showChargeOutcome(outcome, form);
    return outcome;
}

void TfrmMZSF_FYXX00_REG000::btnYJS000Click()
{
    fillEntryOptions();
    ChargeForm form = chargeForm();
    ProgramInputAsk ask(this);
    FeeWindowDesk desk(*this);
    InsuredCharge(m_entry, form, m_insured, ask, desk, session::chargeParameters).btnYJS000Click();
}

void TfrmMZSF_FYXX00_REG000::BtLXJKCXClick()
{
    fillEntryOptions();
    ChargeForm form = chargeForm();
    ProgramInputAsk ask(this);
    FeeWindowDesk desk(*this);
    // The result window needs the chargeStatId of the last reply, so it opens only when the query
    // reports success. On failure nothing further is shown here.
    if (!InsuredCharge(m_entry, form, m_insured, ask, desk, session::chargeParameters).itemQuery())
        return;
    settle::TFrmMZSF_LXYPCX result(this);
    result.ShowResult(m_visit.PatientId, m_insured.LastReply.chargeStatId);
    ui::runModal(result);
}

// Applies a save's result in a fixed order: record number, closing, totals, button, focus. A
// closing window returns early, since redrawing and moving the focus would serve no purpose.
void TfrmMZSF_FYXX00_REG000::showChargeOutcome(const ChargeOutcome& outcome, const ChargeForm& form)
{
    // The record number in the form can differ from the one shown once the save has run, so it is
    // copied back before anything else, even when the window is about to close.
    if (edBRBLH0->text() != form.recordNo)
        edBRBLH0->setText(form.recordNo);
    if (outcome.closeWindow) {
        close();
        return;
    }
    m_model->refresh();
    if (outcome.booked) {
        edHJJE00->setText(outcome.booked->amount.toString(2));
        edZFJE00->setText(outcome.booked->cash.toString(2));
        edJZJE00->setText(outcome.booked->account.toString(2));
    }
    // Set last: the totals' change handler enables the button.
    btnOK->setEnabled(outcome.okEnabled);
    switch (outcome.focus) {
    case ChargeFocus::Name:
        (edBRXM00->isVisible() ? edBRXM00 : edBRXM001)->setFocus();
        break;
    case ChargeFocus::Sex:
        edXB0000->setFocus();
        break;
    case ChargeFocus::AccountClass:
        edYJJZH0->setFocus();
        break;
    case ChargeFocus::Grid:
        // The row and column come from the engine and are clamped by setCurrentCell. The cell is
        // set before the grid takes the focus, so the cashier lands on the line concerned.
        setCurrentCell(outcome.row, outcome.column);
        SGridSFXM00->setFocus();
        break;
    case ChargeFocus::None:
        break;
    }
}

void TfrmMZSF_FYXX00_REG000::notBuiltYet(const QString& what)
{
    widgets::ShowNotBuilt(what);
}

void TfrmMZSF_FYXX00_REG000::setEditable(QLineEdit* edit, bool editable)
{
    edit->setEnabled(editable);
    edit->setReadOnly(!editable);
}

// Runs one named set-up step and answers false for a name it does not know, so the caller can tell
// that nothing was done. Ids are trimmed and converted with toLongLong, which gives 0 for an empty
// or non-numeric argument, the same value as for a patient or registration without an id.
bool TfrmMZSF_FYXX00_REG000::applySetup(const widgets::SetupCall& call)
{
    const QString& a = call.argument;
    if (call.name == QLatin1String("InitChargeMode"))
        InitChargeMode(a);
    else if (call.name == QLatin1String("SetEntryKind"))
        SetEntryKind(a);
    else if (call.name == QLatin1String("SetRegistrationId"))
        m_visit.RegistrationId = a.trimmed().toLongLong();
    else if (call.name == QLatin1String("SetPatientId"))
        m_visit.PatientId = a.trimmed().toLongLong();
    else if (call.name == QLatin1String("SetInsuranceRegNo"))
        m_visit.InsuranceRegNo = a;
    else if (call.name == QLatin1String("LoadPatientAccounts"))
        LoadPatientAccounts(a.trimmed().toLongLong());
    else if (call.name == QLatin1String("SetProxyFeeEntry"))
        gProxyFeeEntry = a;
    else if (call.name == QLatin1String("PrepareSpecialEntryCard")) {
        edMZH000->setFixedWidth(57);
        edMZH000->setReadOnly(true);
        BitBtn1->setVisible(true);
        Label7->setText(QStringLiteral("就诊卡"));
        // Where the card number is typed, the reader button is hidden and the edit becomes
        // writable and wider, 57 + 52 = 109 pixels. Otherwise the number comes from the reader and
        // the edit stays read-only.
        if (FeeWindowOptions::fromSession().cardNoTyped()) {
            BitBtn1->setVisible(false);
            edMZH000->setFixedWidth(57 + 52);
            edMZH000->setReadOnly(false);
        }
    } else if (call.name == QLatin1String("PrepareSpecialEntryPatient")) {
        // Turns the window into an entry for a self-paying patient without registration: name and
        // sex become editable and the other edits get fixed texts. Clearing edMZH000 and edBRXM00
        // also empties the visit's registration number and patient name through their change
        // handlers.
        edMZH000->clear();
        edBRXM00->clear();
        edXB0000->setCurrentIndex(-1);
        for (QWidget* w : std::initializer_list<QWidget*>{edBRXM00, edXB0000}) {
            w->setEnabled(true);
            w->setFocusPolicy(Qt::StrongFocus);
        }
        edBRXM00->setReadOnly(false);
        edFBBH00->setText(QStringLiteral("1"));
        edFBMC00->setText(QStringLiteral("自费"));
        edBRBLH0->clear();
        edGHKS00->clear();
        edYBMC00->setText(QStringLiteral("自费"));
        edGHLB00->setText(QStringLiteral("未挂号"));
        edBRLB00->setText(QStringLiteral("现金结算"));
        edCSRQ00->setText(QStringLiteral("2000年01月01日"));
        edJZKS00->clear();
        edJZKSMC->clear();
        edJZYS00->clear();
        // The hidden edits and these ids describe the same department and doctor. chargeForm sends
        // the ids, so both have to be cleared together.
        m_entry.VisitDeptId = m_entry.VisitDoctorId = 0;
    } else
        return false;
    return true;
}

// Puts the opener's values into the controls and the ids into the visit, but loads nothing from
// the visit itself. LoadPatientAccounts must follow, because it copies several of these edits into
// the visit before loading.
void TfrmMZSF_FYXX00_REG000::setUp(const FeeWindowSetup& s)
{
    m_model->setColoursByRatio(entry().schemePolicy().coloursByRatio);
    if (!entry().schemePolicy().countLabel)
        Label20->hide();
    m_state.RegKindLimit = s.regKindLimit;
    edcardno->setText(s.insCardNo);
    edXMING0->setText(s.insCardName);
    edMZLSH0->setText(s.insVisitSerialNo);
    edGHKSMC->setText(s.insRegDeptName);
    edGRZHYE->setText(s.insAccountBalance);
    edBRICKH->setText(s.searchCardNo);
    edFBBH00->setText(s.feeClassNo);
    m_visit.RegistrationId = s.registrationId;
    m_visit.PatientId = s.patientId;
    m_visit.InsuranceRegNo = s.insuranceRegNo;
    // The account classes offered depend on the card and the fee class set above.
    InitChargeMode(s.mode);
    edYBMC00->setText(s.insClassName);
    edMZH000->setText(s.registrationNo);
    edTHBZ00->setText(s.returnFlag);
    edBRXM00->setText(s.patientName);
    // findText gives -1 for a sex that is neither 男 nor 女, and the combo then shows nothing
    // instead of a wrong value.
    edXB0000->setCurrentIndex(edXB0000->findText(s.sex));
    edCSRQ00->setText(s.birthDate);
    edFBMC00->setText(s.feeClassName);
    edBRBLH0->setText(s.recordNo);
    edGHKS00->setText(s.regDeptName);
    edGHKS01->setText(s.regDeptId);
    edGHLB00->setText(s.regKindName);
    edBRLB00->setText(s.accountClassName);
    edJZKS00->setText(s.visitDeptId);
    edJZKSMC->setText(s.visitDeptName);
    edJZYS00->setText(s.visitDoctorId);
    m_entry.VisitDeptId = common::SafeStrToId(s.visitDeptId);
    m_entry.VisitDoctorId = common::SafeStrToId(s.visitDoctorId);
    edJZYSxm->setText(s.visitDoctorName);
    m_visit.RegistrationBillNo = s.registrationBillNo;
}

// Offers the account classes and caption of a mode. The mode is stored even when it is unknown,
// but caption, buttons and classes then stay as they are. The result depends on edBRICKH and
// edFBBH00, so those must be filled first.
void TfrmMZSF_FYXX00_REG000::InitChargeMode(const QString& mode)
{
    m_state.ChargeMode = mode;
    const ChargeModeSetup setup = m_entry.initChargeMode(mode, !edBRICKH->text().trimmed().isEmpty(), edFBBH00->text(),
                                                         session::chargeParameters.patients.paramXtBrbykfb, session::chargeParameters.regSlip.regSlipType);
    if (!setup.known)
        return;
    if (setup.agency) {
        SpeedButton2->hide();
        SpeedButton1->hide();
    }
    setWindowTitle(setup.caption);
    sptZHLBMC->setEnabled(true);
    edYJJZH0->setEnabled(true);
    // While the list is cleared and refilled, the combo's items and m_accountClassIds do not
    // match, so the index handler must not run. Because it is silent, the class name is copied
    // into the visit by hand at the end; this method does not assign AccountClassId.
    const QSignalBlocker block(edYJJZH0);
    edYJJZH0->clear();
    m_accountClassIds.clear();
    for (const AccountClass& c : setup.classes) {
        edYJJZH0->addItem(c.name);
        m_accountClassIds.push_back(c.id);
    }
    edYJJZH0->setCurrentIndex(setup.classes.empty() ? -1 : 0);
    m_visit.AccountClassName = edYJJZH0->currentText();
}

// Loads the visit and shows it, in stages: edits into the visit, entry load, visibility, special
// disease, import of documents, and last the account. A non-zero accountClass opens that account;
// 0 shows zero balances and adds the open registration lines instead. The import comes before the
// account stage because both add lines to the same bill.
void TfrmMZSF_FYXX00_REG000::LoadPatientAccounts(qint64 accountClass)
{
    fillEntryOptions();
    edDZQB->setText(QStringLiteral("0"));
    m_state.WalletPayAmount = his::Money();
    // The opener filled the visit's edits; from here on the entry holds the visit.
    m_visit.current.insName = edYBMC00->text();
    m_visit.current.feeClassNo = edFBBH00->text();
    m_visit.current.feeClassName = edFBMC00->text();
    m_visit.RegistrationNo = edMZH000->text();
    m_visit.RegKindName = edGHLB00->text();
    m_visit.PatientName = edBRXM00->text();
    // A patient without record or registration still gets the caption, the balances and cleared
    // special-disease and maternity values of an earlier patient; he has no documents to import.
    const bool walkIn = m_visit.PatientId == 0 && m_visit.RegistrationId == 0;
    // The visit's fields set above must be complete before this call. The returned patient decides
    // the later steps, above all whether the fee class is 3, which opens the special-disease
    // questions.
    const VisitPatient& p = m_entry.load(accountClass);
    CBSFSYJS->setChecked(p.maternityFlag);
    const bool feeClass3 = p.feeClassNo == 3;

    const LoadView view = m_entry.loadView();
    BtLXJKCX->setVisible(view.itemQueryButton);
    edYBMC00_1->setText(m_visit.current.insName);
    if (view.hardshipButton)
        btnTKTSCL->show();
    // The look-up and the plain edit lie in the same grid cell, so exactly one of them is shown.
    // The plain one only displays the class.
    edYBMC00->setVisible(view.insClassLookup);
    edYBMC00_1->setVisible(!view.insClassLookup);
    Panel10->setVisible(view.ceilingPanel);
    edJZSX->setReadOnly(!view.ceilingPanel);
    if (view.ceilingPanel)
        m_state.DefaultSelfPayRatio = view.defaultSelfPayRatio;
    if (p.insured())
        btnYJS000->show();
    // An unset value means that the box keeps its present state, which differs from an explicit
    // false that hides or unticks it.
    if (view.partialBoxVisible)
        chkBFSYB->setVisible(*view.partialBoxVisible);
    if (view.partialBoxChecked)
        chkBFSYB->setChecked(*view.partialBoxChecked);
    btnYJS000->setVisible(interfaces::CanPreSettleInsurance(p.feeClassNo, m_visit.PatientId));

    const bool cardHolder = !edBRICKH->text().trimmed().isEmpty();
    if (m_state.ChargeMode == QStringLiteral("收费登记")) {
        QString caption = m_entry.chargeCaption(edGRZHYE->text());
        if (invoice::InvoicingSystemOn()) {
            ui::DialogAsk ask(this);
            caption += invoice::InvoicingSystem(hisDb(), ask, session::loggedInOperator()).ShowInvoicingSystemState(1);
        }
        setWindowTitle(caption);
        // Either the opener's class is selected in the combo, or the class shown is taken from the
        // combo's current entry and the id is reset to 0. Both ways the combo and edBRLB00 are
        // meant to name one class, unless the opener's name is not on the list.
        if (m_entry.keepsOpenersClass(cardHolder)) {
            selectAccountClassName(edBRLB00->text().trimmed());
        } else {
            m_visit.AccountClassId = 0;
            edBRLB00->setText(edYJJZH0->currentText());
        }
        sptZHLBMC->setText(QStringLiteral("账户类别"));
    } else {
        sptZHLBMC->setText(QStringLiteral("账 户(&Z)"));
    }

    const QString regNo = edMZH000->text().trimmed();
    // Cleared for each load, so a patient of another fee class does not inherit the disease of the
    // one before. Only fee class 3 fills these again, and it must do so before the imports, which
    // use the chosen flag and the pending code.
    m_insured.CheckupDiseaseCode.clear();
    m_insured.SpecialDisease = {};
    m_state.SpecialDiseaseChosen = false;
    m_state.SpecialDiseaseCount = 0;
    if (feeClass3) {
        m_insured.SpecialDisease = interfaces::ChooseVisitSpecialDisease(regNo, m_visit.current.centreClass, m_visit.PatientId);
        m_state.SpecialDiseaseChosen = m_insured.SpecialDisease.chosen;
        m_insured.CheckupDiseaseCode = m_insured.SpecialDisease.pending;
        m_state.SpecialDiseaseCount = interfaces::CountVisitSpecialDiseases(regNo, m_visit.PatientId);
    }
    const VisitDisease disease{m_state.SpecialDiseaseChosen, m_state.SpecialDiseaseCount, m_insured.SpecialDisease.code};
    const QString settleType = session::parameterValue(QStringLiteral("SF_TSBZJSLX"), QStringLiteral("2")).trimmed();
    // The two maternity checks are passed as functions, so they run only where the rule calls them
    // and not for each patient.
    const DiseaseOutcome d = FeeEntry::diseaseOutcome(
        feeClass3, walkIn, disease, session::loginIni.insuranceClient.interfaceKindUpper, settleType,
        [this] { return interfaces::MaternityInsuranceApplies(m_visit.PatientId); },
        [](const QString& code) { return interfaces::IsMaternityDisease(code); });
    if (d.partialBoxCleared)
        chkBFSYB->setChecked(false);
    // A value of the whole session, not of this window. It is written on each load, either as "sy"
    // or empty, so an earlier patient's maternity setting does not remain.
    session::loginIni.insuranceClient.interfaceKind = d.maternityInterface ? QStringLiteral("sy") : QString();
    m_state.MaternityInsApplies = d.maternityApplies;
    CBSFSYJS->setChecked(d.maternityChecked);
    CBSFSYJS->setVisible(d.maternityShown);

    // Imports run in the order given and the last type stays as the settle type: types 1 and 2
    // leave 2, and an empty list leaves 0.
    m_state.SpecialDiseaseSettleType = 0;
    for (const int type : d.importTypes) {
        AutoImportVisitOrders(type);
        m_state.SpecialDiseaseSettleType = type;
    }
    m_state.PublicMedical = view.publicMedicalSerial ? common::PreparePublicMedicalSerial(m_visit.PatientId)
                                                     : common::PublicMedicalSerial{};
    gridHousekeeping();

    if (accountClass != 0) {
        sptFPXH00->setEnabled(false);
        edFPXH00->setEnabled(false);
        const OpeningAccount opening = m_entry.openAccount(accountClass, m_entry.opensOnOpenersClass(m_state.ChargeMode, cardHolder));
        // Up to three selections follow one another and a later one wins: the cash class, the
        // class to show, then cash for a card holder. They store the name and id through the
        // combo's index handler but do not run edYJJZH0Change.
        if (opening.cashClass)
            selectAccountClassName(*opening.cashClass);
        if (opening.shownClass)
            selectAccountClassName(*opening.shownClass);
        edZHYE00->setText(opening.account.balance.toString(2));
        edYXQF00->setText(opening.account.allowedArrears.toString(2));
        if (opening.cardHolderCash)
            selectAccountClassName(QStringLiteral("现金结算"));
        // A check-up that is to be paid in cash switches the class here. edYJJZH0Change is called
        // by hand, so the cash flags, registration lines and balances follow the selection made by
        // code.
        if (m_entry.checkupTurnsToCash(m_insured.CheckupDiseaseCode, chkBFSYB->isChecked())) {
            m_visit.AccountClassId = 0;
            selectAccountClassName(QStringLiteral("现金结算"));
            edYJJZH0Change();
        }
        // If the registration lines cannot be added, loading ends here, so the wallet is not read
        // and the ceiling reminder does not appear.
        if (m_entry.registrationLinesDue())
            if (!addRegistrationAccountLines())
                return;
        m_state.WalletCardFlag = m_entry.walletCardFlag();
        if (m_state.WalletCardFlag == QLatin1String("1")) {
            // The order of the two tests is deliberate for the effect: for a wallet card the
            // balance is read and shown first, even where paying by wallet is switched off. Only
            // when both hold does the visit turn to cash.
            if (ShowWalletBalance() && m_entry.options.allowEWallet) {
                selectAccountClassName(QStringLiteral("现金结算"));
                m_visit.AccountClassId = 0;
                edBRLB00->setText(edYJJZH0->currentText());
                edYJJZH0Change();
            }
        }
        if (const auto reminder = m_entry.ceilingReminder())
            widgets::ShowInfoBox(*reminder);
    } else {
        edZHYE00->setText(QStringLiteral("0.00"));
        edYXQF00->setText(QStringLiteral("0.00"));
        m_visit.InsAccountBalance = his::Money();
        // Registration lines come before the deposit is asked for. A deposit, if there is one,
        // then replaces the "0.00" set above; otherwise that zero stays.
        addOpenRegistrationLines();
        if (const std::optional<his::Money> deposit = m_entry.cashVisitDeposit())
            edZHYE00->setText(deposit->toString(2));
    }
}

void TfrmMZSF_FYXX00_REG000::addOpenRegistrationLines()
{
    m_entry.addOpenRegistrationLines(m_currentRow);
    showTotals();
}

// A name that the current mode does not offer changes nothing, neither the combo nor the visit's
// class. InitChargeMode must therefore have filled the list before.
void TfrmMZSF_FYXX00_REG000::selectAccountClassName(const QString& name)
{
    const int index = edYJJZH0->findText(name);
    if (index >= 0)
        edYJJZH0->setCurrentIndex(index);
}

// Returns false when no balance could be read and then leaves the earlier balance and its edit
// alone. On success the entry's copy, which chargeForm sends, and the shown text are set together.
bool TfrmMZSF_FYXX00_REG000::ShowWalletBalance()
{
    const std::optional<his::Money> balance = readWalletBalance(session::gHospitalId);
    if (!balance)
        return false;
    m_entry.balances.wallet = *balance;
    edDZQB->setText(balance->toString(2));
    return true;
}

// Guards the buttons that add documents: false asks about prescriptions, true about orders. It
// shows the refusal itself, so callers only have to return.
bool TfrmMZSF_FYXX00_REG000::refusedByRegKind(bool orders)
{
    const std::optional<QString> refusal = FeeEntry::regKindRefusal(m_state.RegKindLimit, orders);
    if (!refusal)
        return false;
    ui::message(this, QStringLiteral("提示"), *refusal, ui::Icon::Question);
    return true;
}

void TfrmMZSF_FYXX00_REG000::SpeedButton1Click()
{
    if (refusedByRegKind(false))
        return;
    pickPrescriptions(*this);
}

void TfrmMZSF_FYXX00_REG000::SpeedButton2Click()
{
    if (refusedByRegKind(true))
        return;
    pickOrders(*this);
}

namespace {

// The patient of an order window: read from the card for an account visit or a visit without a
// number, otherwise looked up by the visit's number.
template <class OrderWindow>
void findOrderPatient(OrderWindow& dialog, qint64 openerAccountClass, const QString& registrationNo)
{
    // Both ways drive the order window through its own handlers, as if the user had pressed the
    // card button or typed the number and Enter. The window thus loads the patient just as it does
    // by hand.
    if (orderPatientFromCard(openerAccountClass, registrationNo)) {
        dialog.TBtnReadICKClick();
    } else {
        dialog.UMEdtZYHGHH->setText(registrationNo);
        dialog.UMEdtZYHGHHKeyDown(Qt::Key_Return);
    }
}

} // namespace

// The order windows return a fixed-size array whose unused places are blank, so blanks are
// skipped. Each number goes through the normal import, which also refuses a slip that is already
// on the bill.
void TfrmMZSF_FYXX00_REG000::addReturnedSlips(std::span<const QString> slips)
{
    for (const QString& no : slips)
        if (!no.trimmed().isEmpty())
            AddPrescriptionsAndOrders(no.trimmed(), ImportKindOrder);
}

void TfrmMZSF_FYXX00_REG000::btnYJDLClick()
{
    if (refusedByRegKind(true))
        return;
    TfrmYJ_xmsq dialog(hisDb(), this);
    // Tells the dialog which slips the bill already holds. This and the department are set before
    // findOrderPatient, because that call runs the dialog's own look-up.
    dialog.ExcludedSlipList = orderExclusionList(m_bill);
    dialog.OpenerDeptId = common::SafeStrToInt(edGHKS01->text());
    if (!edMZH000->text().trimmed().isEmpty())
        dialog.SetOpenerRegistrationNo(edMZH000->text().trimmed());
    findOrderPatient(dialog, m_visit.OpenerAccountClass, edMZH000->text());
    if (ui::runModal(dialog) == QDialog::Accepted)
        addReturnedSlips(dialog.ReturnedSlipNumbers);
}

void TfrmMZSF_FYXX00_REG000::btnYJXGClick()
{
    if (refusedByRegKind(true))
        return;
    TfrmYJ_xmwh dialog(hisDb(), this);
    dialog.ExcludedSlipList = orderExclusionList(m_bill);
    dialog.OpenerDeptId = common::SafeStrToInt(edGHKS01->text());
    const QDate today = hisDb().serverNow().date();
    // The range ends today by the server's clock, not the workstation's, and starts yjxmyxts days
    // earlier: with 3 on the 10th it runs from the 7th to the 10th.
    dialog.SetDateRange(today.addDays(-session::chargeParameters.charge.yjxmyxts), today);
    findOrderPatient(dialog, m_visit.OpenerAccountClass, edMZH000->text());
    if (ui::runModal(dialog) == QDialog::Accepted)
        addReturnedSlips(dialog.ReturnedSlipNumbers);
}

void TfrmMZSF_FYXX00_REG000::restoreInsClass()
{
    m_entry.restoreInsClass();
    showInsClass();
}

// Copies the class from the visit to the three edits, so the visit must be changed first. It also
// discards text the cashier typed that did not become the visit's class.
void TfrmMZSF_FYXX00_REG000::showInsClass()
{
    edYBMC00->setText(m_visit.current.insName);
    edFBBH00->setText(m_visit.current.feeClassNo);
    edFBMC00->setText(m_visit.current.feeClassName);
}

// The entry's rules read their switches from m_entry.options, so handlers call this first. That
// way a changed parameter takes effect at the next action without reopening the window.
void TfrmMZSF_FYXX00_REG000::fillEntryOptions()
{
    LoadFeeEntryOptions(m_entry.options, visitSequenceOn(), session::chargeParameters);
}

// Makes the general selection dialog one that asks for a reason: no cancel button, OK moved 70
// pixels into the gap, and a title bar without a close button. The answer is read from showHint,
// reset beforehand, and not from the dialog's result code. When it is false, reason holds whatever
// hint contains and should be ignored.
bool TfrmMZSF_FYXX00_REG000::ChooseReason(const QString& prompt, const QStringList& reasons, QString& reason)
{
    common::TfrmSelectDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("输入框"));
    dialog.edtInput->clear();
    dialog.edtInput->addItems(reasons);
    dialog.LblPrompt->setText(prompt);
    dialog.edtInput->setCurrentIndex(0);
    dialog.hint.clear();
    dialog.showHint = false;
    dialog.BtnCancel->hide();
    dialog.BtnOK->move(dialog.BtnOK->pos() + QPoint(70, 0));
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui::runModal(dialog);
    reason = dialog.hint;
    return dialog.showHint;
}

bool TfrmMZSF_FYXX00_REG000::CheckPublicMedicalCert(const QString& certNo)
{
    fillEntryOptions();
    return m_entry.checkPublicMedicalCert(certNo);
}

// Reprices the bill for a chosen discount disease. An empty bill ends it silently, while a
// cancelled list or a blank name ends it with a message; in both cases no price is touched. The
// department and doctor come from the line under the cursor.
void TfrmMZSF_FYXX00_REG000::btnYHDJCLClick()
{
    fillEntryOptions();
    if (!m_bill.hasItems())
        return;
    QString disease;
    if (!common::SelectFromList(QStringLiteral("请选择病种名称!"), ChargeCatalog(hisDb()).discountDiseases(), disease) ||
        disease.trimmed().isEmpty()) {
        ui::message(this, QStringLiteral("提示"), QStringLiteral("未选择病种名称，不进行优惠单价处理！"), ui::Icon::Question);
        return;
    }
    const auto [dept, doctor] = m_entry.repricingDoctor(m_currentRow);
    showRepricing(m_entry.repriceDiscount(disease, dept, doctor), QStringLiteral("优惠单价处理成功,请重新添加"));
}

void TfrmMZSF_FYXX00_REG000::btnTKTSCLClick()
{
    fillEntryOptions();
    if (!widgets::AskYesNo(QStringLiteral("确认要进行特困特殊处理吗?"), QStringLiteral("确认提示")))
        return;
    showRepricing(m_entry.repriceHardship(), QStringLiteral("特困特殊处理成功,请重新添加"));
}

// A failure is only reported and the grid is not redrawn. After success the lines and totals are
// shown before the message, so the cashier sees the result behind it.
void TfrmMZSF_FYXX00_REG000::showRepricing(const RepricingOutcome& outcome, const QString& doneText)
{
    if (outcome.failure) {
        widgets::ShowMessageForm(outcome.failure->caption, outcome.failure->message, outcome.failure->detail);
        return;
    }
    m_model->refresh();
    RecalcGridTotals();
    ui::message(this, QStringLiteral("系统提示"), outcome.doneText(doneText), ui::Icon::Information);
    // The message asks for the documents to be added again, so the matching picker opens at once:
    // prescriptions if any were removed, otherwise orders.
    if (!outcome.rxRemoved)
        SpeedButton2Click();
    else
        SpeedButton1Click();
}



// Runs when the insurance class edit is left. The edits are rewritten from the visit whatever the
// result, so a refused or missing choice puts the current class back on screen. Only an applied
// change goes on to the public medical serial and the hardship button.
void TfrmMZSF_FYXX00_REG000::edYBMC00Exit(const std::optional<InsClassChoice>& chosen)
{
    fillEntryOptions();
    ui::DialogAsk ask(this);
    // Adapts ChooseReason to the entry's callback, turning a false answer into nullopt so the
    // entry sees a refusal and not an empty reason.
    const ReasonChooser choose = [this](const QString& prompt, const QStringList& reasons) -> std::optional<QString> {
        QString reason;
        if (!ChooseReason(prompt, reasons, reason))
            return std::nullopt;
        return reason;
    };
    const ClassChangeResult result = m_entry.changeInsClass(chosen, ask, choose);
    showInsClass();
    if (result != ClassChangeResult::Applied)
        return;
    if (FeeEntry::publicMedicalSerialDue(m_visit.current.feeClassName, m_visit.saved.feeClassName))
        m_state.PublicMedical = common::PreparePublicMedicalSerial(m_visit.PatientId);
    btnTKTSCL->setVisible(FeeEntry::hardshipRepricingOffered(session::gDeptHospitalId, m_visit.current.feeClassName));
}

void TfrmMZSF_FYXX00_REG000::chkBFSYBClick()
{
    fillEntryOptions();
    const std::optional<QString> accountClass = m_entry.notSendToInsurerClass(chkBFSYB->isChecked());
    if (!accountClass)
        return;
    // Selecting the class by name runs the combo's index handler, which overwrites AccountClassId
    // with the id from the list. The former id is therefore kept and put back before
    // edYJJZH0Change works on the class.
    const qint64 id = m_visit.AccountClassId;
    selectAccountClassName(*accountClass);
    m_visit.AccountClassId = id;
    // The registration lines, cash flags and balances follow the class.
    edYJJZH0Change();
}

// Single route for bringing a document onto the bill, used by automatic imports and returned order
// slips. The row is handed over in a local and stored back before the result is shown, since
// showing it works from the current row.
void TfrmMZSF_FYXX00_REG000::AddPrescriptionsAndOrders(const QString& docNo, const QString& kind)
{
    fillEntryOptions();
    int row = m_currentRow;
    const ImportResult r = m_entry.importDocument(row, docNo, kind);
    m_currentRow = row;
    showImportResult(r);
}

// Returns true only when lines were added. Refusals other than a duplicate redraw the grid before
// their message, and a duplicate just returns the focus to the grid without a text.
bool TfrmMZSF_FYXX00_REG000::showImportResult(const ImportResult& r)
{
    switch (r.status) {
    case ImportStatus::AlreadyOnBill:
        SGridSFXM00->setFocus();
        return false;
    case ImportStatus::SkinTestAllergic:
    case ImportStatus::SkinTestMissing:
    case ImportStatus::LineLimit:
        m_model->refresh();
        ui::message(this, r.caption, r.text, ui::Icon::Information, ui::Buttons::Ok);
        return false;
    case ImportStatus::DecoctionItemError:
        m_model->refresh();
        ui::message(this, r.caption, r.text, ui::Icon::Question, ui::Buttons::Ok);
        // Nothing in this class shows the button again, so it stays hidden for the life of the
        // window. The Enter handlers in eventFilter test its visibility before giving it the
        // focus.
        btnOK->hide();
        return false;
    case ImportStatus::Added:
        break;
    }
    RecalcGridTotals();
    m_model->refresh();
    // Set after the recalculation, which may itself move the cursor. With five lines the cursor
    // ends on row 4 in the last column.
    setCurrentCell(m_bill.lineCount() - 1, FeeGridModel::ColumnCount - 1);
    return true;
}

// Applies the session's options to the controls. It is called once, from the constructor, so it
// sees no data of the opener and must not depend on any.
void TfrmMZSF_FYXX00_REG000::FormShow()
{
    const FeeWindowOptions options = FeeWindowOptions::fromSession();
    if (options.walletShown()) {
        LbJZSX->setText(QStringLiteral("电子钱包"));
        edDZQB->show();
    }
    m_state.WalletPayAmount = his::Money();
    m_currentRow = 0;
    m_currentCol = 1;
    if (options.preferentialPriceShown()) {
        btnYHDJCL->show();
        Label1->hide();
    }
    if (options.selfPayRatioChangeable())
        btnXGGYZFBL->show();
    // Without an invoice book the cashier types the number, starting from "0". With one the edit
    // is read-only and shows the operator's current book, or "0" when there is none. The text
    // matters beyond display, as chargeReady uses it to enable the save button.
    if (!options.receiptFromBook()) {
        edFPXH00->setText(QStringLiteral("0"));
        edFPXH00->setReadOnly(false);
    } else {
        edFPXH00->setReadOnly(true);
        const auto book = ChargeCatalog(hisDb()).currentInvoiceBook(session::gOperatorId);
        edFPXH00->setText(book ? book->first : QStringLiteral("0"));
        if (book)
            m_state.CurrentBookIssued = book->second;
    }
    edJZSX->setText(QStringLiteral("0"));
    if (visitSequenceOn())
        Panel10->show();
    const bool lockNames = FeeEntry::patientNamesLocked(m_visit.RegistrationId, session::chargeParameters.charge.tempRxNameEntry);
    // Name and sex are locked together for a patient whose data may not be changed. edBRXM001
    // needs no call in the locked case, because it was created read-only.
    setEditable(edBRXM00, !lockNames);
    edXB0000->setEnabled(!lockNames);
    if (!lockNames)
        setEditable(edBRXM001, true);
    if (options.nationalCodesRestricted())
        for (int i = 0; i < m_bill.lineCount(); ++i)
            m_bill.line(i).nationalCodes.fill(QStringLiteral("-1"));
    cxzbox1->setChecked(false);
    cxzbox1->setEnabled(options.itemInsuranceChecks);
    const QString help = QStringLiteral("(Ins键定位网格、Del键删除、空格键项目输入、Ctrl键组合输入):");
    if (!options.proxyOrdersShown()) {
        Label1->setText(help);
        btnYJDL->hide();
        btnYJXG->hide();
    } else {
        Label1->setText(QStringLiteral("(Ins键定位网格、Del键删除、\n空格键项目输入、Ctrl键组合输入)"));
        btnYJDL->show();
        btnYJXG->show();
    }
    m_entry.PublicMedicalCertNo = QStringLiteral("0");
    const bool lookupName = options.patientByNameLookup();
    edBRXM00->setVisible(lookupName);
    edBRXM001->setVisible(!lookupName);
    m_insured.PreSettleAmount = his::Money();
}

// Repeats the name lock at each activation, because the registration id on which it depends is set
// by the opener after FormShow has run.
void TfrmMZSF_FYXX00_REG000::FormActivate()
{
    if (FeeEntry::patientNamesLocked(m_visit.RegistrationId, session::chargeParameters.charge.tempRxNameEntry)) {
        setEditable(edBRXM00, false);
        setEditable(edBRXM001, false);
        edXB0000->setEnabled(false);
    } else {
        setEditable(edBRXM00, true);
        edXB0000->setEnabled(true);
        setEditable(edBRBLH0, true);
    }
}

bool TfrmMZSF_FYXX00_REG000::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    // The item grid is the active control when the window first shows (after the frame chose its own).
    if (e->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        // Queued, so it runs after the show event and the frame's own choice of focus have been
        // dealt with. m_shown limits it to the first showing; a window shown again keeps the
        // control the user was on.
        QMetaObject::invokeMethod(this, [this] {
            SGridSFXM00->setFocus();
            setCurrentCell(m_currentRow, m_currentCol);
        }, Qt::QueuedConnection);
    }
    return QWidget::event(e);
}

void TfrmMZSF_FYXX00_REG000::edHJJE00Change()
{
    const bool on = chargeReady(edHJJE00->text(), edFPXH00->text());
    btnOK->setEnabled(on);
    btnYJS000->setEnabled(on);
}

void TfrmMZSF_FYXX00_REG000::BitBtn2Click()
{
    if (widgets::AskYesNo(QStringLiteral("确定放弃对病人进行费用登记吗?"), QStringLiteral("退出确认")))
        close();
    else
        SGridSFXM00->setFocus();
}

// True means that the window may close. The question is asked only when the bill holds items, so
// an empty entry closes without one.
bool TfrmMZSF_FYXX00_REG000::FormCloseQuery()
{
    return !m_bill.hasItems() || widgets::AskYesNo(QStringLiteral("确定放弃对病人进行费用登记吗?"), QStringLiteral("退出确认"));
}

// gProxyFeeEntry is a global that outlives the window, so it is put back to "N" here, and the
// prescription cash flags are reset, before the close goes on. Closing by any route, including
// after a save, passes through here.
void TfrmMZSF_FYXX00_REG000::closeEvent(QCloseEvent* event)
{
    ResetRxCashFlags();
    gProxyFeeEntry = QStringLiteral("N");
    QWidget::closeEvent(event);
}

bool TfrmMZSF_FYXX00_REG000::visitSequenceOn() const
{
    return session::chargeParameters.charge.useVisitSequence;
}

PriceClasses TfrmMZSF_FYXX00_REG000::priceClasses() const
{
    return m_entry.priceClasses(session::gDeptHospitalId);
}

// Read from the edits at each use, so it follows whatever the opener or a later load put there.
// Fee lines get these values when an item or package is entered without its own.
LineDefaults TfrmMZSF_FYXX00_REG000::lineDefaults() const
{
    LineDefaults d;
    d.registrationDeptByDefault = FeeWindowOptions::fromSession().lineDeptIsRegistrations();
    d.registrationDept = {edGHKS01->text().trimmed(), edGHKS00->text().trimmed()};
    d.visitingDoctor = {edJZYS00->text().trimmed(), edJZYSxm->text().trimmed()};
    return d;
}

// Only displays: callers must have had the bill recalculated before. Writing the sums also runs
// edHJJE00Change, which may enable the save button.
void TfrmMZSF_FYXX00_REG000::showTotals()
{
    m_model->refresh();
    const Totals& t = m_bill.totals();
    edHJJE00->setText(t.amount.toString(2));
    edZFJE00->setText(t.cash.toString(2));
    edJZJE00->setText(t.account.toString(2));
    edGFJE00->setText(t.other.toString(2));
    EdYBZF00->setText(t.selfPay.toString(2));
    if (m_entry.schemePolicy().countLabel)
        Label20->setText(QString::number(m_bill.rxCount()) + QStringLiteral("张处方单"));
    // After lines were removed the cursor may lie past the end, so it falls back to the last line:
    // row 4 on a bill of three lines becomes row 2.
    if (m_currentRow >= m_bill.lineCount())
        m_currentRow = m_bill.lineCount() - 1;
    setCurrentCell(m_currentRow, m_currentCol);
}

// Clamps into the bill and keeps the cursor out of column 0; with three lines a request for row 7,
// column 0 gives row 2, column 1. The bill must hold at least one line, or the range is empty.
// Signals are blocked because SelectCell can call showTotals, which calls this again.
void TfrmMZSF_FYXX00_REG000::setCurrentCell(int row, int column)
{
    m_currentRow = std::clamp(row, 0, m_bill.lineCount() - 1);
    m_currentCol = std::clamp(column, 1, FeeGridModel::ColumnCount - 1);
    const QSignalBlocker block(SGridSFXM00->selectionModel());
    SGridSFXM00->setCurrentIndex(m_model->index(m_currentRow, m_currentCol));
}

void TfrmMZSF_FYXX00_REG000::moveToLastRow(int column)
{
    setCurrentCell(m_bill.lineCount() - 1, column);
}

// Handles cursor moves that come from the view, not from setCurrentCell. The stored row and column
// must be set first, since showTotals puts the cursor back from them.
void TfrmMZSF_FYXX00_REG000::SelectCell(int row, int column)
{
    m_currentRow = row;
    m_currentCol = column;
    // Some scheme windows price the line clicked into (not the one left) and total all lines again.
    if (m_entry.schemePolicy().pricesOnSelect && row >= 0 && row < m_bill.lineCount()) {
        m_bill.priceLine(row);
        m_bill.recalcTotals();
        showTotals();
    }
}

void TfrmMZSF_FYXX00_REG000::PriceCurrentRow()
{
    m_bill.priceLine(m_currentRow);
}

// Recalculates, updates the visit sequence text if its panel is shown, places the cursor and
// displays all. Callers that want the cursor elsewhere must set it after this call.
void TfrmMZSF_FYXX00_REG000::RecalcGridTotals()
{
    m_bill.recalcTotals();
    if (visitSequenceOn() && Panel10->isVisible()) {
        VisitSequenceInput in;
        in.defaultSelfPayRatio = Fixed4::fromDouble(m_state.DefaultSelfPayRatio);
        if (m_bill.context.letteredSite && m_visit.current.feeClassName.contains(QStringLiteral("市公医")))
            in.prefix = QStringLiteral(" 顺序号:") + m_state.PublicMedical.serial;
        in.drugTotalsInFen = m_entry.schemePolicy().isScheme();
        Edit1->setText(m_bill.visitSequenceSummary(in));
    }
    // When the last line is still blank, the cursor goes to it for the next item. With four lines,
    // the last one empty, row 1 column 5 becomes row 3 column 1; in column 13 the cursor stays
    // where it is.
    if (!m_bill.line(m_bill.lineCount() - 1).hasItem() && m_currentCol < 13)
        m_currentRow = m_bill.lineCount() - 1, m_currentCol = 1;
    showTotals();
}

// Handles a finished cell edit. The line is priced before the check, so the check sees amounts
// that belong to the new value. A refusal puts the cursor on the column at fault and returns
// before the totals are recalculated.
void TfrmMZSF_FYXX00_REG000::SGridSFXM00KeyUp()
{
    PriceCurrentRow();
    const LineCheck check = m_bill.checkLine(m_currentRow, session::chargeParameters.charge.tjZejmxmid);
    if (const std::optional<LineRefusal> refusal = lineRefusal(check)) {
        m_model->refresh();
        ui::message(this, QStringLiteral("非法操作"), refusal->text, ui::Icon::Question, ui::Buttons::Ok);
        setCurrentCell(m_currentRow, refusal->column);
        return;
    }
    PriceCurrentRow();
    if (m_currentCol == FeeGridModel::Quantity)
        RecalcGridTotals();
    else
        m_model->refresh();
}

// nullopt means that there was nothing to apply, while an empty list means it was applied without
// remarks. The totals are shown before the notices, so the figures behind the message boxes are
// already the new ones.
void TfrmMZSF_FYXX00_REG000::ApplyAccountCeiling()
{
    fillEntryOptions();
    const std::optional<QStringList> notices = m_entry.applyAccountCeiling();
    if (!notices)
        return;
    if (!m_bill.line(m_bill.lineCount() - 1).hasItem())
        m_currentRow = m_bill.lineCount() - 1, m_currentCol = 1;
    showTotals();
    for (const QString& notice : *notices)
        widgets::ShowInfoBox(notice);
}

void TfrmMZSF_FYXX00_REG000::DeleteGridRow(int row)
{
    m_bill.removeLine(row);
    m_model->refresh();
}

// False covers both an unknown id and a line that does not take the item. enterItemByCode behaves
// alike for codes.
bool TfrmMZSF_FYXX00_REG000::enterItem(const QString& itemId)
{
    const std::optional<PricedItem> item = m_entry.itemById(itemId, session::gDeptHospitalId);
    return item && enterPricedItem(*item);
}

bool TfrmMZSF_FYXX00_REG000::enterItemByCode(const QString& code)
{
    const std::optional<PricedItem> item = m_entry.itemByCode(code, session::gDeptHospitalId);
    return item && enterPricedItem(*item);
}

// Puts the item on the current line and moves on. If the entry refuses, the cursor and display
// stay as they were.
bool TfrmMZSF_FYXX00_REG000::enterPricedItem(const PricedItem& item)
{
    fillEntryOptions();
    if (!m_entry.enterItem(m_currentRow, item, lineDefaults()))
        return false;
    // Has to be read after the item filled the line but before m_currentRow moves. cellAfterItem
    // uses it to choose the next cell, as a line that already has its department need not stop
    // there.
    const bool hasDept = !m_bill.line(m_currentRow).execDeptName.trimmed().isEmpty();
    const GridCell next = cellAfterItem(session::gSiteHospitalId, hasDept, {m_currentRow, m_currentCol}, m_bill.lineCount() - 1);
    m_currentRow = next.row;
    m_currentCol = next.column;
    showTotals();
    return true;
}

void TfrmMZSF_FYXX00_REG000::enterPackage()
{
    // Tested before the dialog opens, so the cashier does not fill in a package that the line
    // could not take.
    if (!m_entry.lineTakesItem(m_currentRow))
        return;
    TfrmMZSF_ZHXMMCInput dialog(this);
    dialog.FeeClassNo = m_visit.current.feeClassNo;
    dialog.InsuredCategory = m_visit.current.patientClass;
    dialog.LoadGroups(m_visit.current.centreClass);
    if (m_pickers.package(dialog) != QDialog::Accepted)
        return;
    const std::optional<QString> overflow =
        m_entry.enterPackage(m_currentRow, dialog.lines(), dialog.department(), dialog.doctor(), lineDefaults());
    // Taken from the current line before the cursor jumps to the last one. The next cell is then
    // the doctor if the department is known, otherwise the department. An overflow text is shown
    // only after the lines that did fit are displayed.
    const bool hasDept = !m_bill.line(m_currentRow).execDeptName.trimmed().isEmpty();
    m_currentRow = m_bill.lineCount() - 1;
    m_currentCol = hasDept ? FeeGridModel::Doctor : FeeGridModel::Dept;
    showTotals();
    if (overflow)
        ui::message(this, QStringLiteral("提示"), *overflow, ui::Icon::Information);
}

// Moves on by one Enter as the entry decides. A refusal leaves the cursor in its cell. The new
// cell is not final, because RecalcGridTotals may send it on to a blank last line.
void TfrmMZSF_FYXX00_REG000::enterWalk()
{
    fillEntryOptions();
    const GridStep step = m_entry.enterStep(m_currentRow, m_currentCol);
    if (step.refusal) {
        ui::message(this, QStringLiteral("提示"), *step.refusal, ui::Icon::Information);
        return;
    }
    m_currentRow = step.row;
    m_currentCol = step.column;
    RecalcGridTotals();
}

// Carries out the keys that act on whole lines. No text is passed to gridKeyAction, since typed
// characters go to SGridSFXM00KeyPress instead. The delegate also calls this with Return after an
// edit.
void TfrmMZSF_FYXX00_REG000::SGridSFXM00KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    switch (gridKeyAction(key, modifiers, QString(), m_currentCol)) {
    case GridKeyAction::DeleteLine:
        if (!m_bill.deleteKey(m_currentRow)) {
            widgets::ShowAppMessage(QStringLiteral("挂号费用项目不能删除!"), -1);
            return;
        }
        // Deleting the last of three lines leaves row 2 pointing past the end, so it becomes row
        // 1. RecalcGridTotals may then move it to the blank last line.
        m_currentRow = std::min(m_currentRow, m_bill.lineCount() - 1);
        RecalcGridTotals();
        break;
    case GridKeyAction::EnterPackage:
        enterPackage();
        break;
    case GridKeyAction::WalkOn:
        enterWalk();
        break;
    case GridKeyAction::TypedInCell:
    case GridKeyAction::None:
        break;
    }
}

// Opens the picker that belongs to the column, with the typed character as the start of its
// search. An item goes through enterPricedItem and returns at once; a department or doctor is put
// on the current line, which is then priced and redrawn at the end.
void TfrmMZSF_FYXX00_REG000::SGridSFXM00KeyPress(QChar c)
{
    if (FeeWindowOptions::fromSession().nationalCodesRestricted())
        m_bill.line(m_currentRow).nationalCodes.fill(QStringLiteral("-1"));
    if (const std::optional<QString> refusal = FeeEntry::regKindRefusal(m_state.RegKindLimit, true)) {
        ui::message(this, QStringLiteral("提示"), *refusal, ui::Icon::Information);
        return;
    }
    const CellPicker picker = typedCellPicker(m_currentCol, c, m_bill.line(m_currentRow));
    if (picker == CellPicker::Item) {
        FeeWindowPickers::Visit visit;
        visit.registrationId = qint64(m_visit.RegistrationId);
        // Passes the codes of each line on the bill to the picker, so its list can take account of
        // what is already entered. Only three of a line's codes are handed over, in the order that
        // PickerGridRow expects.
        for (int i = 0; i < m_bill.lineCount(); ++i) {
            const auto& codes = m_bill.line(i).nationalCodes;
            visit.rows.append(PickerGridRow{codes[3], codes[0], codes[2]});
        }
        const std::optional<PricedItem> item = m_pickers.item(this, QString(c), priceClasses(), visit);
        if (item) {
            enterPricedItem(*item);
        } else {
            // A cancelled picker still gives the line its default department and doctor, and it is
            // priced and totalled like an entered one.
            m_bill.applyLineDefaults(m_currentRow, lineDefaults());
            PriceCurrentRow();
            RecalcGridTotals();
            // Cancelled: the cursor stays on the item name, so the next letters open the item picker again.
            setCurrentCell(m_currentRow, FeeGridModel::Name);
        }
        return;
    }
    if (picker == CellPicker::Department) {
        if (const auto dept = m_pickers.department(this, QString(c))) {
            FeeLine& line = m_bill.line(m_currentRow);
            line.execDeptId = dept->id;
            line.execDeptName = dept->name;
        }
    } else if (picker == CellPicker::Doctor) {
        // gExecDeptFilter is a global and is set only when lines default to the registration's
        // department and that name is known. Otherwise the doctor picker receives the value it
        // already holds.
        if (!edGHKS00->text().isEmpty() && lineDefaults().registrationDeptByDefault)
            gExecDeptFilter = edGHKS00->text();
        if (const auto chosen = m_pickers.doctor(this, QString(c), gExecDeptFilter))
            m_bill.takeDoctor(m_currentRow, chosen->doctor, chosen->department, FeeWindowOptions::fromSession().patientByNameLookup());
    }
    PriceCurrentRow();
    m_model->refresh();
    setCurrentCell(m_currentRow, m_currentCol);
}

// Sorts key and focus events for the watched controls. Returning true consumes an event, so the
// control itself does not see it; the focus and key release branches only add work and let the
// event go on.
bool TfrmMZSF_FYXX00_REG000::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == SGridSFXM00) {
            const int k = key->key();
            const QString text = key->text();
            // The same decision function as in SGridSFXM00KeyDown, but with the typed text, so it
            // can also report a character meant for a picker. Keys taken here do not reach the
            // view and start no editor; with None the view gets the key and may open one.
            switch (gridKeyAction(k, key->modifiers(), text, m_currentCol)) {
            case GridKeyAction::DeleteLine:
            case GridKeyAction::EnterPackage:
            case GridKeyAction::WalkOn:
                ui::guard(this, [&] { SGridSFXM00KeyDown(k, key->modifiers()); });
                return true;
            case GridKeyAction::TypedInCell:
                ui::guard(this, [&] { SGridSFXM00KeyPress(text[0]); });
                return true;
            case GridKeyAction::None:
                break;
            }
        } else if (watched == edBRBLH0 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            const int k = key->key();
            ui::guard(this, [&] { edBRBLH0KeyPress(k); });
            return true;
        } else if (watched == edMZH000 && m_state.EntryKind == QLatin1String("特殊费用登记")) {
            // Only the special-patient entry takes a card number here; otherwise it shows the
            // visit's registration number and Enter leaves the patient as loaded.
            const int k = key->key();
            // The two steps build on each other: the first loads the patient when Enter is
            // pressed, the second then moves the focus to the name. Other keys pass both and still
            // reach the edit.
            ui::guard(this, [&] {
                edMZH000KeyDown(k);
                edMZH000KeyPress(k);
            });
            if (k == Qt::Key_Return || k == Qt::Key_Enter)
                return true;
        } else if (watched == edBRXM00 || watched == edBRXM001 || watched == edXB0000 || watched == edYBMC00) {
            const int k = key->key();
            const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
            if (watched == edXB0000 && (enter || k == Qt::Key_Down)) {
                ui::guard(this, [&] { edXB0000KeyDown(k); });
                return true;
            }
            if (enter && watched != edXB0000) {
                // The look-up takes its own Enter first (it may choose a row).
                if (watched == edYBMC00)
                    return QWidget::eventFilter(watched, event);
                ui::guard(this, [&] { watched == edBRXM00 ? edBRXM00KeyDown(k) : edBRXM001KeyDown(k); });
                return true;
            }
        } else if (watched == edJZSX && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // A scheme window's save button is hidden: the exit button takes the focus then.
            (btnOK->isEnabled() && btnOK->isVisibleTo(this) ? btnOK : BitBtn2)->setFocus();
            return true;
        } else if (watched == edFPXH00 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter moves to the save button only when a number is present and the button can be
            // used. It is consumed either way, so nothing else reacts to it.
            if (!edFPXH00->text().trimmed().isEmpty() && btnOK->isEnabled() && btnOK->isVisibleTo(this))
                btnOK->setFocus();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == edJZSX) {
        // Moving on with Enter from this edit also ends up here, because it shifts the focus.
        ui::guard(this, [this] { ApplyAccountCeiling(); });
    } else if (event->type() == QEvent::FocusOut && watched == edYBMC00) {
        // Leaving for another control of the window; the look-up's own list and other windows do not count.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool listOpen = edYBMC00->popup() && edYBMC00->popup()->isVisible();
        if (!listOpen && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The pending choice is taken and emptied in one step, so leaving the edit a second
            // time without a new pick does not apply the old one again.
            const std::optional<InsClassChoice> chosen = std::exchange(m_insChoice, std::nullopt);
            ui::guard(this, [&] { edYBMC00Exit(chosen); });
        }
    } else if (event->type() == QEvent::KeyRelease && watched == edYBMC00) {
        // Completes the chain for a class picked by Enter: the press reaches the look-up and
        // stores the choice, the release moves the focus to the grid, and that loss of focus
        // applies the class. Acting on the press would leave before the look-up had chosen.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            ui::guard(this, [&] { edYBMC00KeyDown(key->key()); });
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMZSF_FYXX00_REG000::btnXGGYZFBLClick()
{
    fillEntryOptions();
    ProgramInputAsk ask(this);
    const ReasonChooser choose = [this](const QString& prompt, const QStringList& reasons) -> std::optional<QString> {
        QString reason;
        if (!ChooseReason(prompt, reasons, reason))
            return std::nullopt;
        return reason;
    };
    // Checks the password of the logged-in operator, identified by badge number. It is passed as a
    // function so the entry decides when to ask for it.
    const PasswordCheck check = [](const QString& password) {
        return widgets::VerifyUser(hisDb(), session::gSystemCode, session::gOperatorBadgeNo, password, widgets::NameSource::Typed);
    };
    if (!m_entry.changeSelfPayRatio(ask, choose, check))
        return;
    RecalcGridTotals();
    m_model->refresh();
}

void TfrmMZSF_FYXX00_REG000::ApplyRxCashFlags()
{
    m_entry.applyRxCashFlags();
    RecalcGridTotals();
    m_model->refresh();
}

// Changes the flags without recalculating or redrawing, as it is used when the window closes.
void TfrmMZSF_FYXX00_REG000::ResetRxCashFlags()
{
    m_entry.resetRxCashFlags();
}

// Starts the clock when the text is one character long, so edMZH000KeyDown can measure the time
// from there to Enter. isHidden looks only at the button's own state, so this works even while the
// window itself is not on screen.
void TfrmMZSF_FYXX00_REG000::edMZH000Change()
{
    if (edMZH000->text().size() == 1 && !BitBtn1->isHidden())
        gCardNoFirstKeyTime = his::clock().now();
}

void TfrmMZSF_FYXX00_REG000::edMZH000KeyDown(int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Without a recorded first character the time is given as -1, which keeps it apart from a real
    // span of 0 or more milliseconds. Any key other than Enter sets the swiped flag to "N".
    const qint64 elapsed = gCardNoFirstKeyTime.isValid() ? gCardNoFirstKeyTime.msecsTo(his::clock().now()) : -1;
    gCardNoSwiped = enter ? cardSwipedFlag(elapsed) : QStringLiteral("N");
    if (enter && !edMZH000->text().isEmpty())
        LoadPatientByCard();
}

// In ordinary entry the card number is shown in the edit. In the 特殊费用登记 entry it goes to
// CardNoForLoad and the edit is left alone. A blank number, as after a failed read, loads nobody.
void TfrmMZSF_FYXX00_REG000::BitBtn1Click()
{
    cards::PromptInsertCard(1);
    const QString cardNo = cards::ReadAndCheckIcCard(QStringLiteral("1")).cardNo;
    if (m_state.EntryKind != QLatin1String("特殊费用登记"))
        edMZH000->setText(cardNo);
    else
        m_state.CardNoForLoad = cardNo;
    if (!cardNo.trimmed().isEmpty())
        LoadPatientByCard();
}

void TfrmMZSF_FYXX00_REG000::LoadPatientByCard()
{
    // A number from the reader takes precedence over the text of the edit, which serves when none
    // was stored.
    const QString cardNo = m_state.CardNoForLoad.isEmpty() ? edMZH000->text() : m_state.CardNoForLoad;
    const CardPatient p = patientByCard(hisDb(), cardNo);
    edBRXM00->setText(p.name);
    edBRXM001->setText(p.name);
    edXB0000->setCurrentIndex(edXB0000->findText(p.sex));
    edCSRQ00->setText(common::YmdToChineseDate(p.birthDate));
    edBRBLH0->setText(p.recordNo);
}

// Enter gives a patient whose name may be edited a new temporary record number, replacing what the
// edit held. With the name edit disabled the key does nothing, so a registered patient keeps his
// number.
void TfrmMZSF_FYXX00_REG000::edBRBLH0KeyPress(int key)
{
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !edBRXM00->isEnabled())
        return;
    edBRXM00->setFocus();
    edBRBLH0->setText(NewTempRecordNo());
}

QString TfrmMZSF_FYXX00_REG000::NewTempRecordNo()
{
    return newTempRecordNo(hisDb());
}

// FieldList is read in groups of four: field, title, width and whether the column is shown (是 or
// 否). The nine groups must agree with FieldNumber. The returnPressed handler in buildControls
// takes the first seven values by position, so their order here is fixed and the search code
// columns come last.
void TfrmMZSF_FYXX00_REG000::setupInsClassLookup()
{
    edYBMC00->setDataBaseName(QStringLiteral("His_DB"));
    widgets::TQueryOption& q = edYBMC00->QueryOption;
    q.TableName = QStringLiteral("VW_SF_FYBBRLB");
    q.FieldList = QStringList{
        QStringLiteral("BRLBJC"), QStringLiteral("病人类别"), QStringLiteral("76"), QStringLiteral("是"),
        QStringLiteral("YBMC00"), QStringLiteral("医保类别"), QStringLiteral("76"), QStringLiteral("是"),
        QStringLiteral("FBMC00"), QStringLiteral("费别名称"), QStringLiteral("70"), QStringLiteral("是"),
        QStringLiteral("FBBH00"), QStringLiteral("费别码"), QStringLiteral("20"), QStringLiteral("是"),
        QStringLiteral("YBZXLB"), QStringLiteral("YBZXLB"), QStringLiteral("40"), QStringLiteral("否"),
        QStringLiteral("YBLB00"), QStringLiteral("YBLB00"), QStringLiteral("40"), QStringLiteral("否"),
        QStringLiteral("YBBRLB"), QStringLiteral("YBBRLB"), QStringLiteral("40"), QStringLiteral("否"),
        QStringLiteral("PY0000"), QStringLiteral("拼音码"), QStringLiteral("20"), QStringLiteral("是"),
        QStringLiteral("WB0000"), QStringLiteral("五笔码"), QStringLiteral("20"), QStringLiteral("是")};
    q.FieldNumber = 9;
    q.InputFieldBM = QStringLiteral("FBBH00");
    q.InputFieldMC = QStringLiteral("YBMC00");
    q.InputFieldPYM = QStringLiteral("PY0000");
    q.InputFieldWBM = QStringLiteral("WB0000");
    edYBMC00->InputFieldIndex = widgets::TSRMValue::svPYM;
    edYBMC00->OrderField = QStringLiteral("FBBH00");
}

// Called on the release of Enter. Giving the grid the focus makes the look-up lose it, which
// applies the chosen class before the cursor goes to the last line.
void TfrmMZSF_FYXX00_REG000::edYBMC00KeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    SGridSFXM00->setFocus();
    moveToLastRow(1);
}

void TfrmMZSF_FYXX00_REG000::edMZH000KeyPress(int key)
{
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || edMZH000->text().trimmed().isEmpty())
        return;
    if (edBRXM00->isEnabled() && edBRXM00->isVisible())
        edBRXM00->setFocus();
}

// The warning does not hold the cashier back: the focus goes on to the sex even for a refused
// name. edBRXM001KeyDown differs, as a blank name there stays put without a message.
void TfrmMZSF_FYXX00_REG000::edBRXM00KeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    if (const std::optional<QString> refusal = FeeEntry::patientNameRefusal(edBRXM00->text()))
        ui::message(this, QStringLiteral("警告"), *refusal, ui::Icon::Warning);
    edXB0000->setFocus();
}

void TfrmMZSF_FYXX00_REG000::edBRXM001KeyDown(int key)
{
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || edBRXM001->text().trimmed().isEmpty())
        return;
    if (edXB0000->isEnabled())
        edXB0000->setFocus();
}

// Down only opens the list, so it does not change the sex by accident as it would in a closed
// combo. Enter goes on to the grid once the sex is acceptable; until then the focus stays here.
void TfrmMZSF_FYXX00_REG000::edXB0000KeyDown(int key)
{
    if (key == Qt::Key_Down) {
        if (edXB0000->isEnabled() && !edXB0000->view()->isVisible())
            edXB0000->showPopup();
        return;
    }
    if (!FeeEntry::sexAccepted(edXB0000->currentText())) {
        edXB0000->setFocus();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        SGridSFXM00->setFocus();
}

// Red tells the cashier that documents wait behind the button. Otherwise the window's own text
// colour is set explicitly, which also takes back the red of an earlier call.
void TfrmMZSF_FYXX00_REG000::markAddButton(QPushButton* button, bool documentsWaiting)
{
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, documentsWaiting ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    button->setPalette(p);
}

// Imports what the plan lists for now and marks the buttons for the rest. A kind that is imported
// at once leaves its button's colour alone, as the cashier has nothing left to pick there.
void TfrmMZSF_FYXX00_REG000::AutoImportVisitOrders(int type)
{
    fillEntryOptions();
    const VisitImportPlan plan = m_entry.planVisitImport(type, m_state.SpecialDiseaseChosen, m_insured.SpecialDisease.pending);
    if (!plan.rxAtOnce)
        markAddButton(SpeedButton1, plan.rxWaiting);
    for (const VisitImportPlan::Document& d : plan.now)
        AddPrescriptionsAndOrders(d.docNo, d.kind);
    if (!plan.ordersAtOnce)
        markAddButton(SpeedButton2, plan.ordersWaiting);
}

// Redraws and moves the cursor to the row that the entry names after an import. With nullopt the
// grid stays as it is.
void TfrmMZSF_FYXX00_REG000::gridHousekeeping()
{
    const std::optional<int> row = m_entry.rowAfterImport(m_currentRow);
    if (!row)
        return;
    m_model->refresh();
    setCurrentCell(*row, 1);
}

// Failure and import are separate results and each is shown when present. gridHousekeeping comes
// after showImportResult because that one leaves the cursor in the last column. The return value
// tells LoadPatientAccounts whether to go on.
bool TfrmMZSF_FYXX00_REG000::addRegistrationAccountLines()
{
    std::optional<FailureForm> failure;
    std::optional<ImportResult> import;
    int row = m_currentRow;
    const bool done = m_entry.addRegistrationAccountLines(row, failure, import);
    m_currentRow = row;
    if (failure)
        widgets::ShowMessageForm(failure->caption, failure->message, failure->detail);
    if (import) {
        showImportResult(*import);
        gridHousekeeping();
    }
    return done;
}

// Makes the visit follow the chosen account class: first the entry accepts or refuses it, then the
// cash flags, the registration lines and last the balances. A refusal stops before anything is
// recalculated and returns the focus to the combo. An empty name, as with no classes listed, is
// ignored.
void TfrmMZSF_FYXX00_REG000::edYJJZH0Change()
{
    fillEntryOptions();
    const QString name = edYJJZH0->currentText();
    if (name.isEmpty())
        return;
    if (const std::optional<QString> refusal = m_entry.selectAccountClass(name)) {
        ui::message(this, QStringLiteral("系统提示"), *refusal, ui::Icon::Warning);
        edYJJZH0->setFocus();
        return;
    }
    ApplyRxCashFlags();
    std::optional<FailureForm> failure;
    std::optional<ImportResult> import;
    int row = m_currentRow;
    const bool followed = m_entry.followRegistrationLines(row, failure, import);
    m_currentRow = row;
    m_model->refresh();
    if (failure)
        widgets::ShowMessageForm(failure->caption, failure->message, failure->detail);
    if (import) {
        showImportResult(*import);
        gridHousekeeping();
    }
    // If the registration lines could not follow the class, the balances are not read and the
    // edits keep their former amounts. An account that is not found does get written, as 0.00 in
    // both edits.
    if (!followed)
        return;
    const VisitAccount account = m_entry.readAccount(m_visit.AccountClassId);
    if (!account.found) {
        edZHYE00->setText(QStringLiteral("0.00"));
        edYXQF00->setText(QStringLiteral("0.00"));
        return;
    }
    edZHYE00->setText(account.total.toString(2));
    edYXQF00->setText(account.allowedArrears.toString(2));
}

} // namespace his::charge
