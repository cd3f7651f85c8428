/*
 * Runs the outpatient fee entry window: it builds the controls in code, edits the lines of m_bill
 * through a grid, and keeps totals, buttons and cursor in step. An event filter sends grid keys to
 * commands (delete, package, Enter walk) or to pickers whose choice is priced into the bill, while
 * values typed in a cell come back through the model's afterEdit hook. m_currentRow and
 * m_currentCol are the cursor the handlers share, and the grid selection is set from them. The
 * opener configures the window by name through applySetup() after construction.
 */
#include "TfrmMZSF_FYXX00_REG000.h"

#include "ChargeDialogs.h"
#include "ChargeGlobals.h"
#include "TfrmRootModel.h"
#include "common/ChargeParameters.h"
#include "common/Lookups.h"
#include "shell/Globals.h"
#include "shell/LoginLog.h"
#include "shell/Messages.h"
#include "shell/Parameter.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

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
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace his::charge {

namespace {

db::Connection& hisDb()
{
    return db::connection(QStringLiteral("His_DB"));
}

QString getCS(const QString& name, const QString& defaultValue)
{
    // Before the parameter object exists, the caller's default stands in for the stored setting.
    return shell::gParameter ? shell::gParameter->GetCS(name, defaultValue) : defaultValue;
}

FeeWindowPickers& installedPickers()
{
    // Created on first use and shared by later callers, so pickers can be installed before the
    // first window exists.
    static FeeWindowPickers pickers;
    return pickers;
}

QString notBuiltText(const QString& what)
{
    return what + QStringLiteral("\n\n对不起,该功能尚未实现!");
}

FeeWindowPickers defaultPickers()
{
    // Fallbacks that keep each picker callable. The first three return nullopt, which the key
    // handlers treat like a cancelled choice; the package picker simply runs the dialog modally.
    FeeWindowPickers p;
    p.item = [](QWidget*, const QString&, const PriceClasses&) -> std::optional<PricedItem> {
        shell::ShowInfoBox(notBuiltText(QStringLiteral("选择收费项目名称")));
        return std::nullopt;
    };
    p.department = [](QWidget*, const QString&) -> std::optional<IdName> {
        shell::ShowInfoBox(notBuiltText(QStringLiteral("选择部门名称")));
        return std::nullopt;
    };
    p.doctor = [](QWidget*, const QString&, const QString&) -> std::optional<FeeWindowPickers::Doctor> {
        shell::ShowInfoBox(notBuiltText(QStringLiteral("辅助输入医生信息")));
        return std::nullopt;
    };
    p.package = [](TfrmMZSF_ZHXMMCInput& dialog) { return ui::runModal(dialog); };
    return p;
}

// The lettered-site option: the identifier sorts at or after "A" in byte order.
bool letteredSite(const QString& id)
{
    // Digits sort below "A", so "970745" gives false and "B12" gives true; an empty identifier is
    // false.
    return !id.isEmpty() && id.toLocal8Bit() >= QByteArray("A");
}

bool isSite(const QString& id)
{
    // Only the stored identifier is trimmed, so the argument must be given without padding.
    return common::gSiteHospitalId.trimmed() == id;
}

// Fields are read-only unless the caller passes false, so a new input field needs the explicit
// argument.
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

// Quantity and ratio cells take digits, "." and spaces only.
class FeeCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // An editor that is not a line edit is returned without a validator.
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            static const QRegularExpression numeric(QStringLiteral("[0-9. ]*"));
            static const QRegularExpression amount(QStringLiteral("-?[0-9. ]*"));
            // Other columns may also start with a minus sign. The patterns limit the characters,
            // not the form of a number. The validator belongs to the editor and goes away with it.
            edit->setValidator(new QRegularExpressionValidator(
                index.column() == FeeGridModel::Quantity || index.column() == FeeGridModel::Ratio ? numeric : amount, edit));
        }
        return editor;
    }
};

} // namespace

void setFeeWindowPickers(FeeWindowPickers pickers)
{
    // Reaches windows constructed after this call; an open window keeps the copy it made in its
    // constructor.
    installedPickers() = std::move(pickers);
}

TfrmMZSF_FYXX00_REG000::TfrmMZSF_FYXX00_REG000(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMZSF_FYXX00_REG000"));
    setWindowTitle(QStringLiteral("门诊病人费用登记"));
    setFont(QFont(QStringLiteral("宋体")));
    // Starting from the fallbacks and replacing them one by one means a partly filled installed
    // set leaves no empty function behind, which the handlers would otherwise call without a
    // check.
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
    // Rounding mode and site option are copied into the bill once, here; a later change of the
    // globals does not reach a window that is already open.
    m_bill.context.roundingMode = common::gRxAmountRounding;
    m_bill.context.letteredSite = letteredSite(common::gSiteHospitalId.trimmed());
    // Must come before FormShow() and FormActivate(), which use the control pointers straight
    // away.
    buildControls();
    // Visible from creation: its show and activate handlers run before the opener fills it in.
    FormShow();
    FormActivate();
}

TfrmMZSF_FYXX00_REG000::~TfrmMZSF_FYXX00_REG000() = default;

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
    // Index -1 leaves the sex unset instead of preselecting the first entry.
    edXB0000->setCurrentIndex(-1);
    edCSRQ00 = lineEdit(GroupBox1, "edCSRQ00");
    edYBMC00 = lineEdit(GroupBox1, "edYBMC00");
    edYBMC00_1 = lineEdit(GroupBox1, "edYBMC00_1");
    edBRBLH0 = lineEdit(GroupBox1, "edBRBLH0");
    edBRLB00 = lineEdit(GroupBox1, "edBRLB00");
    edGHKS00 = lineEdit(GroupBox1, "edGHKS00");
    edGHKS01 = lineEdit(GroupBox1, "edGHKS01");
    edGHLB00 = lineEdit(GroupBox1, "edGHLB00");
    edFBMC00 = lineEdit(GroupBox1, "edFBMC00");
    edFBBH00 = lineEdit(GroupBox1, "edFBBH00");
    // Hidden, yet its text is the fee class number that priceClasses(), InitChargeMode(),
    // LoadPatientAccounts() and the package dialog read.
    edFBBH00->hide();
    edJZKS00 = lineEdit(GroupBox1, "edJZKS00");
    edJZYS00 = lineEdit(GroupBox1, "edJZYS00");
    edJZYSxm = lineEdit(GroupBox1, "edJZYSxm");
    for (QLineEdit* e : {edJZKS00, edJZYS00, edJZYSxm})
        e->setEnabled(false);
    edTHBZ00 = lineEdit(GroupBox1, "edTHBZ00");
    edcardno = lineEdit(GroupBox1, "edcardno");
    edXMING0 = lineEdit(GroupBox1, "edXMING0");
    edMZLSH0 = lineEdit(GroupBox1, "edMZLSH0");
    edGHKSMC = lineEdit(GroupBox1, "edGHKSMC");
    edGRZHYE = lineEdit(GroupBox1, "edGRZHYE");
    edBRICKH = lineEdit(GroupBox1, "edBRICKH");
    // Hidden fields still hold values: InitChargeMode(), for one, tests edBRICKH to see whether
    // the patient has a card.
    for (QLineEdit* e : {edTHBZ00, edcardno, edXMING0, edMZLSH0, edGHKSMC, edGRZHYE, edBRICKH})
        e->hide();
    int col = 0;
    // Here col counts grid cells, eight to a row, and a label with its field uses two: col 10
    // lands in row 1, columns 2 and 3.
    auto add = [&](const QString& label, QWidget* w) {
        patient->addWidget(new QLabel(label, GroupBox1), col / 8, col % 8);
        patient->addWidget(w, col / 8, col % 8 + 1);
        col += 2;
    };
    patient->addWidget(Label7, 0, 0);
    patient->addWidget(edMZH000, 0, 1);
    // Cells 0 and 1 are already taken by the number label and its field, which are placed by hand
    // because Label7 changes its text later.
    col = 2;
    add(QStringLiteral("姓    名"), edBRXM00);
    // Shares the cell of edBRXM00; FormShow() makes one of the two visible.
    patient->addWidget(edBRXM001, 0, 3);
    add(QStringLiteral("性别"), edXB0000);
    add(QStringLiteral("出生日期"), edCSRQ00);
    add(QStringLiteral("投保类别"), edYBMC00);
    // Lies over edYBMC00 in the same cell and is hidden further down.
    patient->addWidget(edYBMC00_1, 1, 1);
    add(QStringLiteral("病历号"), edBRBLH0);
    add(QStringLiteral("病人类别"), edBRLB00);
    add(QStringLiteral("挂号科室"), edGHKS00);
    add(QStringLiteral("挂号类别"), edGHLB00);
    add(QStringLiteral("费别"), edFBMC00);
    add(QStringLiteral("就诊科室"), edJZKS00);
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
    // The grid displays m_bill through this model, so a handler that changes the bill directly has
    // to call refresh() before the change shows.
    m_model = new FeeGridModel(m_bill, this);
    // The edited cell is made current first, because SGridSFXM00KeyUp() prices and checks
    // m_currentRow and decides by m_currentCol.
    m_model->afterEdit = [this](int row, int column) {
        m_currentRow = row;
        m_currentCol = column;
        ui::guard(this, [this] { SGridSFXM00KeyUp(); });
    };
    SGridSFXM00->setModel(m_model);
    SGridSFXM00->setItemDelegate(new FeeCellDelegate(SGridSFXM00));
    // AnyKeyPressed lets typing open an editor, but only in the columns whose characters
    // eventFilter() passes on; in the others the key is taken by a picker handler.
    SGridSFXM00->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed);
    SGridSFXM00->verticalHeader()->setDefaultSectionSize(18);
    // Needs at least FeeGridModel::ColumnCount entries; it has 14. A column added to the model
    // without a width here makes the loop read past the end.
    const int widths[] = {48, 96, 31, 33, 60, 29, 64, 64, 57, 58, 55, 57, 50, 51};
    for (int c = 0; c < FeeGridModel::ColumnCount; ++c)
        SGridSFXM00->setColumnWidth(c, widths[c]);
    SGridSFXM00->installEventFilter(this);
    // Mouse and arrow-key moves reach the shared cursor through this signal. An invalid index,
    // such as after a model reset, leaves the cursor as it was.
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
    // The list position indexes m_accountClassIds, which InitChargeMode() fills in the same order
    // as the combo box. The range test covers -1, the index of an empty list.
    connect(edYJJZH0, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < int(m_accountClassIds.size()))
            m_state.AccountClassId = m_accountClassIds[size_t(index)];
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
    edFPXH00->setText(QStringLiteral("0"));
    LbJZSX = new QLabel(QStringLiteral("记账上限"), panel2);
    LbJZSX->setObjectName(QStringLiteral("LbJZSX"));
    edJZSX = lineEdit(panel2, "edJZSX");
    edJZSX->setStyleSheet(QStringLiteral("color: red"));
    // Letters and a minus sign cannot be typed. Text that still does not parse as money counts as
    // zero in ApplyAccountCeiling().
    edJZSX->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edJZSX));
    edDZQB = lineEdit(panel2, "edDZQB");
    edDZQB->hide();
    cxzbox1 = new QCheckBox(QStringLiteral("超限制"), panel2);
    cxzbox1->setObjectName(QStringLiteral("cxzbox1"));
    btnYJS000 = button(panel2, "btnYJS000", QStringLiteral("预结算(F1)"), false);
    // Starts disabled like btnOK; edHJJE00Change() switches both together.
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

    // Connected only after all controls exist: the setText() on edFPXH00 above would otherwise
    // call edHJJE00Change() before btnOK was created.
    for (QLineEdit* e : {edHJJE00, edZFJE00, edJZJE00, edGFJE00, edFPXH00, edZHYE00, edYXQF00})
        connect(e, &QLineEdit::textChanged, this, [this] { edHJJE00Change(); });
    // The two name fields mirror each other, so code may read or fill either one. The comparison
    // ends the exchange after one step in each direction.
    connect(edBRXM00, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (edBRXM001->text() != t)
            edBRXM001->setText(t);
    });
    connect(edBRXM001, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (edBRXM00->text() != t)
            edBRXM00->setText(t);
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn2Click(); }); });
    connect(btnOK, &QPushButton::clicked, this,
            [this] { notBuiltYet(QStringLiteral("确定(F12)")); });
    connect(btnYJS000, &QPushButton::clicked, this,
            [this] { notBuiltYet(QStringLiteral("预结算(F1)")); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { notBuiltYet(QStringLiteral("添加处方单")); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { notBuiltYet(QStringLiteral("添加医技单")); });
    edJZSX->installEventFilter(this);
    edFPXH00->installEventFilter(this);

    auto shortcut = [this](const QKeySequence& key, std::function<void()> run) {
        auto* s = new QShortcut(key, this);
        // The key counts only while the focus is in this window or one of its children, so two
        // such windows under one top-level window do not compete for F12.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        // run is captured by value because the lambda is called long after this helper has
        // returned.
        connect(s, &QShortcut::activated, this, [this, run] { ui::guard(this, run); });
    };
    shortcut(QKeySequence(Qt::Key_F12), [this] {
        if (btnOK->isEnabled())
            btnOK->click();
    });
    // Visibility is tested here and click() ignores a disabled button, so F1 has an effect only
    // when the button is both shown and enabled.
    shortcut(QKeySequence(Qt::Key_F1), [this] {
        if (btnYJS000->isVisible())
            btnYJS000->click();
    });
    shortcut(QKeySequence(Qt::Key_Escape), [this] { BitBtn2->click(); });
    // Picks whichever of the two overlapping name fields is shown, and moves the focus only if the
    // name is open for entry.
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

void TfrmMZSF_FYXX00_REG000::notBuiltYet(const QString& what)
{
    shell::ShowInfoBox(notBuiltText(what));
}

void TfrmMZSF_FYXX00_REG000::setEditable(QLineEdit* edit, bool editable)
{
    // Both flags change together: lineEdit() creates fields read-only, so enabling alone would
    // give a field that takes the focus but no text.
    edit->setEnabled(editable);
    edit->setReadOnly(!editable);
}

// Applies one setup call by name and returns false for an unknown name, leaving the window
// unchanged. Numbers that do not parse become 0. Order matters: InitChargeMode and
// LoadPatientAccounts read the fee class field as it stands, and LoadPatientAccounts overwrites
// the account class that InitChargeMode chose.
bool TfrmMZSF_FYXX00_REG000::applySetup(const shell::SetupCall& call)
{
    const QString& a = call.argument;
    if (call.name == QLatin1String("InitChargeMode"))
        InitChargeMode(a);
    else if (call.name == QLatin1String("SetEntryKind"))
        SetEntryKind(a);
    else if (call.name == QLatin1String("SetRegistrationId"))
        m_state.RegistrationId = a.trimmed().toDouble();
    else if (call.name == QLatin1String("SetPatientId"))
        m_state.PatientId = a.trimmed().toDouble();
    else if (call.name == QLatin1String("SetInsuranceRegNo"))
        m_state.InsuranceRegNo = a;
    else if (call.name == QLatin1String("LoadPatientAccounts"))
        LoadPatientAccounts(a.trimmed().toDouble());
    else if (call.name == QLatin1String("SetProxyFeeEntry"))
        gProxyFeeEntry = a;
    else if (call.name == QLatin1String("PrepareSpecialEntryCard")) {
        edMZH000->setFixedWidth(57);
        edMZH000->setReadOnly(true);
        BitBtn1->setVisible(true);
        Label7->setText(QStringLiteral("就诊卡"));
        // Without the card reader its button goes and the number field takes over the space, 57 +
        // 52 = 109 pixels, and accepts typing.
        if (common::gUseIcCard == QLatin1String("N")) {
            BitBtn1->setVisible(false);
            edMZH000->setFixedWidth(57 + 52);
            edMZH000->setReadOnly(false);
        }
    } else if (call.name == QLatin1String("PrepareSpecialEntryPatient")) {
        edMZH000->clear();
        edBRXM00->clear();
        edXB0000->setCurrentIndex(-1);
        // FormShow() and FormActivate() may have locked these two while the window was being
        // created, so they are opened again here.
        for (QWidget* w : std::initializer_list<QWidget*>{edBRXM00, edXB0000}) {
            w->setEnabled(true);
            w->setFocusPolicy(Qt::StrongFocus);
        }
        edBRXM00->setReadOnly(false);
        // Fee class 1 with the name set on the next line is what later price look-ups and bill
        // settings pick up, since they read these fields.
        edFBBH00->setText(QStringLiteral("1"));
        edFBMC00->setText(QStringLiteral("自费"));
        edBRBLH0->clear();
        edGHKS00->clear();
        edYBMC00->setText(QStringLiteral("自费"));
        edGHLB00->setText(QStringLiteral("未挂号"));
        edBRLB00->setText(QStringLiteral("现金结算"));
        // A fixed placeholder birth date, not one taken from a record.
        edCSRQ00->setText(QStringLiteral("2000年01月01日"));
        edJZKS00->clear();
        edJZYS00->clear();
    } else
        return false;
    return true;
}

// Stores the mode and offers the account classes that fit it. A mode other than the three tested
// below just clears the chosen class and leaves title, buttons and list alone.
void TfrmMZSF_FYXX00_REG000::InitChargeMode(const QString& mode)
{
    m_state.ChargeMode = mode;
    m_state.AccountClassId = 0;
    auto fill = [this](const std::vector<AccountClass>& classes) {
        // Blocks the index handler, which would otherwise write AccountClassId while the list is
        // being rebuilt. Each branch therefore sets the chosen class itself.
        const QSignalBlocker block(edYJJZH0);
        edYJJZH0->clear();
        m_accountClassIds.clear();
        for (const AccountClass& c : classes) {
            edYJJZH0->addItem(c.name);
            m_accountClassIds.push_back(c.id);
        }
        edYJJZH0->setCurrentIndex(classes.empty() ? -1 : 0);
    };
    ChargeCatalog catalog(hisDb());
    if (mode == QStringLiteral("收费登记") || mode == QStringLiteral("特约病人费用登记")) {
        setWindowTitle(mode == QStringLiteral("收费登记") ? QStringLiteral("门诊病人费用登记") : QStringLiteral("特约病人费用登记"));
        sptZHLBMC->setEnabled(true);
        edYJJZH0->setEnabled(true);
        // Class 0 is the minimum; the special-patient mode offers 0, 1 and 4, and an ordinary
        // patient treated as a card holder gets 0 and 1.
        std::vector<int> ids{0};
        if (mode == QStringLiteral("特约病人费用登记")) {
            ids = {0, 1, 4};
        } else {
            const bool cardHolder = !edBRICKH->text().trimmed().isEmpty();
            const double noCardClass = common::gParamXtBrbykfb;
            // A patient without a card is treated as a card holder if the fee class equals the
            // parameter: with parameter 7, a fee class field of "7" qualifies. Parameter 0 turns
            // this off, and a slip type of "9" keeps the list at class 0 either way.
            const bool asCardHolder =
                cardHolder || (noCardClass != 0 && edFBBH00->text().trimmed().toDouble() == noCardClass);
            if (asCardHolder && common::gRegSlipType.trimmed() != QLatin1String("9"))
                ids = {0, 1};
        }
        const std::vector<AccountClass> classes = catalog.accountClasses(ids);
        if (!classes.empty())
            m_state.AccountClassId = classes.front().id;
        fill(classes);
    } else if (mode == QStringLiteral("代办费录入")) {
        SpeedButton2->hide();
        SpeedButton1->hide();
        setWindowTitle(QStringLiteral("门诊病人代办费登记"));
        sptZHLBMC->setEnabled(true);
        edYJJZH0->setEnabled(true);
        // In this mode the first class goes into ProxyAccountClassId while AccountClassId stays 0.
        // A later choice in the combo box writes AccountClassId.
        const std::vector<AccountClass> classes = catalog.accountClassesWithoutDeposit();
        if (!classes.empty())
            m_state.ProxyAccountClassId = classes.front().id;
        fill(classes);
        m_state.AccountClassId = 0;
    }
}

void TfrmMZSF_FYXX00_REG000::LoadPatientAccounts(double accountClass)
{
    edDZQB->setText(QStringLiteral("0"));
    m_state.WalletPayAmount = his::Money();
    m_state.OpenerAccountClass = accountClass;
    m_state.AccountClassId = accountClass;
    m_state.InsPatientClass = QStringLiteral("0");
    m_state.InsItemCodePrefix = QStringLiteral("990000000000");
    m_state.CatalogueLimited = 1;
    m_state.IsClassCPatient = QStringLiteral("N");
    // Copies the texts as they are now, so the fee class fields must be filled before this call; a
    // later change to them does not reach the bill context.
    m_bill.context.feeClassNo = edFBBH00->text();
    m_bill.context.feeClassName = edFBMC00->text();
    if (m_state.PatientId != 0 || m_state.RegistrationId != 0)
        notBuiltYet(QStringLiteral("读取病人及挂号信息"));
}

void TfrmMZSF_FYXX00_REG000::AddPrescriptionsAndOrders(const QString&, const QString&)
{
    notBuiltYet(QStringLiteral("导入处方及医技单"));
}

// Puts the window into its starting state from the parameters. The constructor calls it, so
// applySetup() has not yet supplied a registration or patient; what depends on those is looked at
// again in FormActivate().
void TfrmMZSF_FYXX00_REG000::FormShow()
{
    if (common::gUseEWallet.trimmed() == QLatin1String("1")) {
        LbJZSX->setText(QStringLiteral("电子钱包"));
        edDZQB->show();
    }
    m_state.WalletPayAmount = his::Money();
    m_currentRow = 0;
    m_currentCol = 1;
    if (letteredSite(common::gSiteHospitalId.trimmed())) {
        btnYHDJCL->show();
        Label1->hide();
    }
    if (common::gPublicCashChooseRatio == QLatin1String("Y"))
        btnXGGYZFBL->show();
    // Unless the parameter is "1" the number starts at "0" and is typed by hand. Otherwise it
    // comes from the operator's current invoice book and is read-only, with "0" standing for no
    // book.
    if (common::gAutoReceiptNo.trimmed() != QLatin1String("1")) {
        edFPXH00->setText(QStringLiteral("0"));
        edFPXH00->setReadOnly(false);
    } else {
        edFPXH00->setReadOnly(true);
        const auto book = ChargeCatalog(hisDb()).currentInvoiceBook(shell::gOperatorId);
        edFPXH00->setText(book ? book->first : QStringLiteral("0"));
        if (book)
            gCurrentBookIssued = book->second;
    }
    edJZSX->setText(QStringLiteral("0"));
    if (visitSequenceOn())
        Panel10->show();
    // The name may be typed only if there is no registration and the parameter allows it; either
    // condition alone keeps it locked.
    const bool lockNames = m_state.RegistrationId != 0 || common::gTempRxNameEntry != QLatin1String("Y");
    setEditable(edBRXM00, !lockNames);
    edXB0000->setEnabled(!lockNames);
    if (!lockNames)
        setEditable(edBRXM001, true);
    // Covers lines already in the bill; SGridSFXM00KeyPress() does the same for the current line
    // at each key it handles.
    if (common::gParamLsclsfxz == QLatin1String("Y"))
        for (int i = 0; i < m_bill.lineCount(); ++i)
            m_bill.line(i).nationalCodes.fill(QStringLiteral("-1"));
    cxzbox1->setChecked(false);
    cxzbox1->setEnabled(common::gParamSfxmybjk);
    const QString help = QStringLiteral("(Ins键定位网格、Del键删除、空格键项目输入、Ctrl键组合输入):");
    if (common::gParamSfyxsfcdlyjxm != QLatin1String("Y")) {
        Label1->setText(help);
        btnYJDL->hide();
        btnYJXG->hide();
    } else {
        Label1->setText(QStringLiteral("(Ins键定位网格、Del键删除、\n空格键项目输入、Ctrl键组合输入)"));
        btnYJDL->show();
        btnYJXG->show();
    }
    m_state.PublicMedicalCertNo = QStringLiteral("0");
    // The two name fields share one grid cell, so exactly one of them is made visible.
    const bool lookupName = common::gParamTsbrfydj == QLatin1String("Y");
    edBRXM00->setVisible(lookupName);
    edBRXM001->setVisible(!lookupName);
    // gProxyFeeEntry is not reset along with these: applySetup() sets it for this window and
    // closeEvent() puts it back.
    gPreSettleAmount = his::Money();
    gPrintInvoiceAfterBill = QStringLiteral("Y");
}

// Runs at construction and at each activation of the window, so a registration id set in between
// locks the name and sex fields the next time the window becomes active.
void TfrmMZSF_FYXX00_REG000::FormActivate()
{
    const bool lockNames = m_state.RegistrationId != 0 || common::gTempRxNameEntry != QLatin1String("Y");
    if (lockNames) {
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
    // The event still goes on to QWidget, so normal activation handling is kept.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(e);
}

void TfrmMZSF_FYXX00_REG000::edHJJE00Change()
{
    // Tests for empty text, not for zero: a receipt number of "0" counts as filled. Before the
    // first showTotals() the total is empty, which keeps both buttons off.
    const bool on = !edHJJE00->text().isEmpty() && !edFPXH00->text().isEmpty();
    btnOK->setEnabled(on);
    btnYJS000->setEnabled(on);
}

void TfrmMZSF_FYXX00_REG000::BitBtn2Click()
{
    if (shell::AskYesNo(QStringLiteral("确定放弃对病人进行费用登记吗?"), QStringLiteral("退出确认")))
        close();
    else
        SGridSFXM00->setFocus();
}

void TfrmMZSF_FYXX00_REG000::closeEvent(QCloseEvent* event)
{
    // The flag is global and would otherwise carry over into the next window opened.
    gProxyFeeEntry = QStringLiteral("N");
    QWidget::closeEvent(event);
}

bool TfrmMZSF_FYXX00_REG000::visitSequenceOn() const
{
    // Gates both the Panel10 summary in RecalcGridTotals() and the whole of ApplyAccountCeiling().
    return common::gUseVisitSequence;
}

PriceClasses TfrmMZSF_FYXX00_REG000::priceClasses() const
{
    // Built afresh for each look-up, so a changed fee class applies from the next item on. The
    // values must stay in the member order of PriceClasses.
    return {edFBBH00->text().trimmed(), m_state.InsCentreClass, m_state.InsPatientClass, shell::gDeptHospitalId};
}

LineDefaults TfrmMZSF_FYXX00_REG000::lineDefaults() const
{
    LineDefaults d;
    // The registration department is the default unless the setting says otherwise; a missing
    // parameter object also gives "Y".
    d.registrationDeptByDefault = getCS(QStringLiteral("SF_ZXKSSFMRGHKS"), QStringLiteral("Y")).trimmed() == QLatin1String("Y");
    // The id comes from edGHKS01 and the name from edGHKS00; both must be filled for a usable
    // default.
    d.registrationDept = {edGHKS01->text().trimmed(), edGHKS00->text().trimmed()};
    d.visitingDoctor = {edJZYS00->text().trimmed(), edJZYSxm->text().trimmed()};
    return d;
}

// Displays the totals the bill already holds and does not compute them, so callers recalculate
// first. Writing the total field also triggers edHJJE00Change(), which is how the confirm button
// becomes enabled.
void TfrmMZSF_FYXX00_REG000::showTotals()
{
    m_model->refresh();
    const Totals& t = m_bill.totals();
    edHJJE00->setText(plainMoneyText(t.amount));
    edZFJE00->setText(plainMoneyText(t.cash));
    edJZJE00->setText(plainMoneyText(t.account));
    edGFJE00->setText(plainMoneyText(t.other));
    EdYBZF00->setText(plainMoneyText(t.selfPay));
    Label20->setText(QString::number(m_bill.rxCount()) + QStringLiteral("张处方单"));
    // The bill may have lost lines since the cursor was set; with 3 lines left, row 5 becomes row
    // 2.
    if (m_currentRow >= m_bill.lineCount())
        m_currentRow = m_bill.lineCount() - 1;
    setCurrentCell(m_currentRow, m_currentCol);
}

void TfrmMZSF_FYXX00_REG000::setCurrentCell(int row, int column)
{
    // Needs a bill with at least one line, since std::clamp requires an upper bound no lower than
    // 0. Column 0 is never chosen here: a request for it ends in column 1.
    m_currentRow = std::clamp(row, 0, m_bill.lineCount() - 1);
    m_currentCol = std::clamp(column, 1, FeeGridModel::ColumnCount - 1);
    // Keeps currentChanged from calling back into SelectCell(); the cursor fields are already set.
    const QSignalBlocker block(SGridSFXM00->selectionModel());
    SGridSFXM00->setCurrentIndex(m_model->index(m_currentRow, m_currentCol));
}

void TfrmMZSF_FYXX00_REG000::moveToLastRow(int column)
{
    setCurrentCell(m_bill.lineCount() - 1, column);
}

void TfrmMZSF_FYXX00_REG000::SelectCell(int row, int column)
{
    m_currentRow = row;
    // Stores the position as the grid reports it, so unlike setCurrentCell() it can leave the
    // cursor in column 0.
    m_currentCol = column;
}

void TfrmMZSF_FYXX00_REG000::PriceCurrentRow()
{
    m_bill.priceLine(m_currentRow);
}

// Recalculates the bill, rewrites the visit summary if its panel is shown, and displays the
// result. The summary comes after recalcTotals() so that it is built on the new figures.
void TfrmMZSF_FYXX00_REG000::RecalcGridTotals()
{
    m_bill.recalcTotals();
    if (visitSequenceOn() && Panel10->isVisible()) {
        VisitSequenceInput in;
        in.defaultSelfPayRatio = Fixed4::fromDouble(m_state.DefaultSelfPayRatio);
        if (m_bill.context.letteredSite && edFBMC00->text().contains(QStringLiteral("市公医")))
            in.prefix = QStringLiteral(" 顺序号:") + common::gPublicMedicalSerial;
        Edit1->setText(m_bill.visitSequenceSummary(in));
    }
    // An empty last line is the place for the next item. With 4 lines, the last one empty, and the
    // cursor at row 1, column 5, it moves to row 3, column 1. This also overrides a cell the
    // caller has just picked, unless that is in column 13 or beyond.
    if (!m_bill.line(m_bill.lineCount() - 1).hasItem() && m_currentCol < 13)
        m_currentRow = m_bill.lineCount() - 1, m_currentCol = 1;
    showTotals();
}

// Handles a finished cell edit. The line is priced before the check so that the check sees amounts
// derived from the new value.
void TfrmMZSF_FYXX00_REG000::SGridSFXM00KeyUp()
{
    PriceCurrentRow();
    const LineCheck check = m_bill.checkLine(m_currentRow, common::gParamTjZejmxmid);
    // Repaints first, so the user sees the refused line behind the message, then puts the cursor
    // on the column to correct. The typed value is not rolled back here.
    auto refuse = [this](const QString& text, int column) {
        m_model->refresh();
        ui::message(this, QStringLiteral("非法操作"), text, ui::Icon::Question, ui::Buttons::Ok);
        setCurrentCell(m_currentRow, column);
    };
    switch (check) {
    case LineCheck::NegativeValue:
        refuse(QStringLiteral("金额出现负值，非法操作！请重新输入！"), FeeGridModel::SelfPaid);
        return;
    case LineCheck::SelfPaidWrong:
        refuse(QStringLiteral("自费额出现错误，非法操作！请重新输入！"), FeeGridModel::SelfPaid);
        return;
    case LineCheck::RatioWrong:
        refuse(QStringLiteral("自付比例出现错误，非法操作！请重新输入！"), FeeGridModel::Ratio);
        return;
    case LineCheck::Ok:
        break;
    }
    PriceCurrentRow();
    // A quantity edit recalculates the whole bill and may move the cursor to an empty last line;
    // an edit in another column just repaints the grid.
    if (m_currentCol == FeeGridModel::Quantity)
        RecalcGridTotals();
    else
        m_model->refresh();
}

void TfrmMZSF_FYXX00_REG000::ApplyAccountCeiling()
{
    // Empty or unreadable text becomes zero, which the test below treats as no ceiling.
    const his::Money ceiling = his::Money::parse(edJZSX->text().trimmed()).value_or(his::Money());
    const double fee = m_state.FeeClassNo;
    const QString insId = m_state.PatientInsId.trimmed();
    // Acts only if the charged-to-account total is above the ceiling: with a ceiling of 50.00, a
    // total of 50.00 is left alone and 50.01 is adjusted. Fee classes 1 and 3, and patients whose
    // insurance id is neither empty nor "0", are skipped.
    if (!visitSequenceOn() || ceiling <= his::Money() || fee == 1 || fee == 3 || !(ceiling < m_bill.totals().account) ||
        !(insId.isEmpty() || insId == QLatin1String("0")))
        return;
    const CeilingResult result = m_bill.applyCeiling(ceiling);
    // The adjustment may have changed the lines, so the cursor goes to the last one if it is
    // empty.
    if (!m_bill.line(m_bill.lineCount() - 1).hasItem())
        m_currentRow = m_bill.lineCount() - 1, m_currentCol = 1;
    showTotals();
    // The new totals are on screen before these boxes appear, one for each ratio group that could
    // not be brought under the ceiling.
    for (const auto& [ratio, amount] : result.stuckGroups)
        shell::ShowInfoBox(QStringLiteral("自付比例为%1的项目记账金额%2元无法调整到记账上限以内!")
                               .arg(ratio.text(), amount.toString(2)));
}

void TfrmMZSF_FYXX00_REG000::DeleteGridRow(int row)
{
    // Does not touch the total fields or the cursor; a caller that needs them current follows with
    // RecalcGridTotals().
    m_bill.removeLine(row);
    m_model->refresh();
}

bool TfrmMZSF_FYXX00_REG000::enterItem(const QString& itemId)
{
    const std::optional<PricedItem> item = ChargeCatalog(hisDb()).itemById(itemId, priceClasses());
    // False covers two cases: no item with this id for the patient's classes, or a current line
    // that may not be overwritten.
    return item && enterPricedItem(*item);
}

bool TfrmMZSF_FYXX00_REG000::enterItemByCode(const QString& code)
{
    const std::optional<PricedItem> item = ChargeCatalog(hisDb()).itemByCode(code, priceClasses());
    return item && enterPricedItem(*item);
}

bool TfrmMZSF_FYXX00_REG000::enterPricedItem(const PricedItem& item)
{
    const FeeLine& l = m_bill.line(m_currentRow);
    // Lines that came from a document and registration account lines are not replaced by a keyed
    // item.
    if (!l.docNo.trimmed().isEmpty() || l.isRegAccountLine())
        return false;
    // The order counts: the item first, then the department and doctor defaults, then the price of
    // the finished line, and last the bill totals.
    m_bill.enterItem(m_currentRow, item, common::gParamLsclsfxz == QLatin1String("Y"));
    m_bill.applyLineDefaults(m_currentRow, lineDefaults());
    PriceCurrentRow();
    m_bill.recalcTotals();
    // Read before m_currentRow moves on, because it concerns the line just entered.
    const bool hasDept = !m_bill.line(m_currentRow).execDeptName.trimmed().isEmpty();
    int row = m_bill.lineCount() - 1;
    // The cursor goes to the first thing still to fill in: the department if the defaults gave
    // none, else the doctor.
    int column = hasDept ? FeeGridModel::Doctor : FeeGridModel::Dept;
    // At this site the cursor stays where the item was entered, provided the department is known;
    // the next site goes to the quantity whether or not there is one.
    if (hasDept && isSite(QStringLiteral("970745")))
        row = m_currentRow, column = m_currentCol;
    if (isSite(QStringLiteral("970539")))
        row = m_bill.lineCount() - 1, column = FeeGridModel::Quantity;
    m_currentRow = row;
    m_currentCol = column;
    showTotals();
    return true;
}

void TfrmMZSF_FYXX00_REG000::enterPackage()
{
    const FeeLine& current = m_bill.line(m_currentRow);
    // The same rule as in enterPricedItem(), checked before the dialog opens so that no selection
    // is made in vain.
    if (!current.docNo.trimmed().isEmpty() || current.isRegAccountLine())
        return;
    TfrmMZSF_ZHXMMCInput dialog(this);
    dialog.FeeClassNo = edFBBH00->text();
    dialog.InsuredCategory = m_state.InsPatientClass;
    dialog.LoadGroups(m_state.InsCentreClass);
    if (m_pickers.package(dialog) != QDialog::Accepted)
        return;
    bool complete = true;
    // The returned row is used to see whether the package line has a department; after that the
    // cursor moves to the last line. A false complete brings up the row-limit message below, with
    // the bill already shown as it stands.
    m_currentRow = m_bill.enterPackage(m_currentRow, dialog.lines(), dialog.department(), dialog.doctor(), lineDefaults(), complete);
    m_bill.recalcTotals();
    const bool hasDept = !m_bill.line(m_currentRow).execDeptName.trimmed().isEmpty();
    m_currentRow = m_bill.lineCount() - 1;
    m_currentCol = hasDept ? FeeGridModel::Doctor : FeeGridModel::Dept;
    showTotals();
    if (!complete)
        ui::message(this, QStringLiteral("提示"), QStringLiteral("您所输入的网格的行数已超出!"), ui::Icon::Information);
}

// Moves the cursor when Enter is pressed. Columns below the limit step within the line, and the
// limit and beyond lead to the next line. With limit 12, column 11 stays in the line and column 12
// leaves it.
void TfrmMZSF_FYXX00_REG000::enterWalk()
{
    const int limit = common::gPublicCashChooseRatio == QLatin1String("Y") ? 14 : 12;
    const FeeLine& l = m_bill.line(m_currentRow);
    const int col = m_currentCol;
    if (col < limit) {
        if (col == FeeGridModel::Name) {
            // An item without a price goes to the price cell to have one typed; a priced item goes
            // straight to the quantity. Without an item the cursor does not move.
            if (l.hasItem())
                m_currentCol = l.price.isZero() ? FeeGridModel::Price : FeeGridModel::Quantity;
        } else if (col == FeeGridModel::Quantity) {
            // The two named sites skip the self-paid amount and continue with the department.
            m_currentCol = isSite(QStringLiteral("970745")) || isSite(QStringLiteral("970539")) ? FeeGridModel::Dept
                                                                                                 : FeeGridModel::SelfPaid;
        } else if (col >= FeeGridModel::SelfPaid) {
            // From this column on an empty cell holds the cursor until it is filled, and the step
            // never goes beyond the ratio column.
            if (!FeeGridModel::cellText(l, col).trimmed().isEmpty())
                m_currentCol = std::min(col + 1, int(FeeGridModel::Ratio));
        } else {
            m_currentCol = col + 1;
        }
    } else if (!FeeGridModel::cellText(l, col).trimmed().isEmpty() || !l.docNo.trimmed().isEmpty()) {
        // Checked before a line is added; a full bill leaves the cursor in place.
        if (m_bill.isFull()) {
            ui::message(this, QStringLiteral("提示"), QStringLiteral("您所输入的网格的行数已超出!"), ui::Icon::Information);
            return;
        }
        // A line is added only from the last row: in a bill of 5 lines, row 4 appends row 5, while
        // row 2 just moves to row 3.
        if (m_currentRow == m_bill.lineCount() - 1)
            m_bill.appendLine();
        m_currentRow += 1;
        m_currentCol = FeeGridModel::Name;
    }
    RecalcGridTotals();
}

void TfrmMZSF_FYXX00_REG000::SGridSFXM00KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Delete) {
        // A false result means the line belongs to the registration fee and stays.
        if (!m_bill.deleteKey(m_currentRow)) {
            shell::ShowAppMessage(QStringLiteral("挂号费用项目不能删除!"), -1);
            return;
        }
        // Deleting may shorten the bill, and the row has to be valid before RecalcGridTotals()
        // uses it.
        m_currentRow = std::min(m_currentRow, m_bill.lineCount() - 1);
        RecalcGridTotals();
    } else if (key == Qt::Key_Control || (modifiers == Qt::ControlModifier && key == 0)) {
        enterPackage();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        enterWalk();
    }
}

void TfrmMZSF_FYXX00_REG000::SGridSFXM00KeyPress(QChar c)
{
    if (common::gParamLsclsfxz == QLatin1String("Y"))
        m_bill.line(m_currentRow).nationalCodes.fill(QStringLiteral("-1"));
    // With these two limits no key reaches a picker, whatever the column.
    if (m_state.RegKindLimit == 2 || m_state.RegKindLimit == 3) {
        ui::message(this, QStringLiteral("提示"), QStringLiteral("该号别不能开医技单！"), ui::Icon::Information);
        return;
    }
    const bool wordChar = c == u' ' || c.isDigit() || c.isLetter();
    const FeeLine& l = m_bill.line(m_currentRow);
    const bool keyedLine = l.docNo.trimmed().isEmpty();
    if (m_currentCol == FeeGridModel::Name && wordChar && keyedLine && !l.isRegAccountLine()) {
        // The typed character is handed to the picker as the start of the search, so the first key
        // is not lost.
        const std::optional<PricedItem> item = m_pickers.item(this, QString(c), priceClasses());
        if (item) {
            enterPricedItem(*item);
        } else {
            // Also after a cancelled choice the line gets its defaults and is priced again, then
            // the cursor moves to the last row as it does after an entry.
            m_bill.applyLineDefaults(m_currentRow, lineDefaults());
            PriceCurrentRow();
            RecalcGridTotals();
            const bool hasDept = !m_bill.line(m_currentRow).execDeptName.trimmed().isEmpty();
            moveToLastRow(hasDept ? FeeGridModel::Doctor : FeeGridModel::Dept);
        }
        return;
    }
    // The department can be changed only on keyed lines. The doctor below can also be changed on
    // lines that came from a document.
    if (m_currentCol == FeeGridModel::Dept && wordChar && keyedLine) {
        if (const auto dept = m_pickers.department(this, QString(c))) {
            FeeLine& line = m_bill.line(m_currentRow);
            line.execDeptId = dept->id;
            line.execDeptName = dept->name;
        }
    } else if (m_currentCol == FeeGridModel::Doctor && (wordChar || c == u'%' || c == u'&')) {
        // Narrows the doctors to the registration department, but only while that department is
        // also the default for new lines; an empty filter means no narrowing by department.
        const QString filter = !edGHKS00->text().isEmpty() && lineDefaults().registrationDeptByDefault ? edGHKS00->text() : QString();
        if (const auto chosen = m_pickers.doctor(this, QString(c), filter)) {
            FeeLine& line = m_bill.line(m_currentRow);
            line.doctorId = chosen->doctor.id;
            line.doctorName = chosen->doctor.name;
            // The doctor's own department fills a gap and does not replace a department already
            // entered.
            if (common::gParamTsbrfydj == QLatin1String("Y") && line.execDeptName.trimmed().isEmpty()) {
                line.execDeptId = chosen->department.id;
                line.execDeptName = chosen->department.name;
            }
            const QString doc = line.docNo.trimmed();
            // Lines of one document share one doctor: if three lines carry the same number,
            // choosing a doctor on one changes all three. Lines without a number are changed
            // singly.
            if (!doc.isEmpty())
                for (int i = 0; i < m_bill.lineCount(); ++i)
                    if (m_bill.line(i).docNo.trimmed() == doc) {
                        m_bill.line(i).doctorId = chosen->doctor.id;
                        m_bill.line(i).doctorName = chosen->doctor.name;
                    }
        }
    }
    PriceCurrentRow();
    m_model->refresh();
    setCurrentCell(m_currentRow, m_currentCol);
}

bool TfrmMZSF_FYXX00_REG000::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == SGridSFXM00) {
            const int k = key->key();
            // Taken here and consumed, so the grid's own handling of these keys does not run as
            // well.
            if (k == Qt::Key_Delete || k == Qt::Key_Control || k == Qt::Key_Return || k == Qt::Key_Enter) {
                ui::guard(this, [&] { SGridSFXM00KeyDown(k, key->modifiers()); });
                return true;
            }
            const QString text = key->text();
            // Exactly one printable character without Ctrl or Alt counts as typing; shortcuts and
            // function keys pass through.
            if (text.size() == 1 && text[0].isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                const int col = m_currentCol;
                // In these three columns the key goes on to the grid, which opens a cell editor.
                // Elsewhere, the ratio column included, it goes to SGridSFXM00KeyPress() and is
                // consumed.
                if (col != FeeGridModel::Price && col != FeeGridModel::Quantity && col != FeeGridModel::SelfPaid) {
                    ui::guard(this, [&] { SGridSFXM00KeyPress(text[0]); });
                    return true;
                }
            }
        } else if (watched == edJZSX && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            (btnOK->isEnabled() ? btnOK : BitBtn2)->setFocus();
            return true;
        } else if (watched == edFPXH00 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Enter moves on only with a receipt number present and the confirm button enabled;
            // otherwise it is swallowed and the focus stays.
            if (!edFPXH00->text().trimmed().isEmpty() && btnOK->isEnabled())
                btnOK->setFocus();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == edJZSX) {
        // The ceiling takes effect when the field loses the focus, which includes leaving it with
        // Enter. The event still reaches the line edit afterwards.
        ui::guard(this, [this] { ApplyAccountCeiling(); });
    }
    return QWidget::eventFilter(watched, event);
}

// Ties class names to factories so that the shell can create these windows by name; it must run
// before the first such request. The key differs from the object name set in the constructor,
// which lacks the leading T.
void registerChargeWindows()
{
    shell::registerWindowClass(QStringLiteral("TfrmMZSF_FYXX00_REG000"),
                               [](QWidget* parent) { return new TfrmMZSF_FYXX00_REG000(parent); });
    shell::registerWindowClass(QStringLiteral("TfrmOperateModel"), [](QWidget* parent) { return new TfrmOperateModel(parent); });
}

} // namespace his::charge
