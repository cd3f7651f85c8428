/*
 * Prices outpatient prescriptions: a visit or prescription is loaded, drug rows are typed into a
 * grid, saved, and handed to the fee window. One class serves two desks chosen by m_loose: the
 * visit desk finds a patient by registration, record or card, the loose desk takes a typed name.
 * m_desk holds the prescription, its rows and EditMode (0 browse, 1 new, 2 change). The grid
 * mirrors those rows, so code changes m_desk first and then calls showRows. A quantity being typed
 * sits in m_typedQuantity until commitQuantity moves it into its row.
 */
#include "TfrmYF_MZCFGJ.h"

#include "FeeDispatch.h"
#include "OrderWindowShared.h"
#include "TfrmMZSF_FYXX00_REG000.h"
#include "TfrmMZSF_FYXX00_Search.h"
#include "common/engine/DateConversions.h"
#include "common/ui/DbErrorDisplay.h"
#include "common/engine/MoneyConversions.h"
#include "cards/ui/CardNoEntry.h"
#include "common/ui/Session.h"
#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridTools.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QDialog>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::charge {

namespace {

using orderwin::field;
using orderwin::named;

// The order has to match the titles in buildControls and the cell list in showRow. The loose
// desk's grid has six columns and so ends at ColAmount; the last three exist at the visit desk.
enum RxColumn { ColName, ColSpec, ColUnit, ColQty, ColPrice, ColAmount, ColClass, ColRatio, ColSelfPaid, RxColumnCount };

// A warning, an error, an information box, and the OK box "提示" with a question mark.
void rxOkBox(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("提示"))
{
    ui::message(parent, caption, text, ui::Icon::Question, ui::Buttons::Ok);
}

// Turns an insurance class code into the text of the grid's class column. An unknown or empty code
// comes back unchanged, so a row without a class shows an empty cell.
QString rxInsClassName(const QString& code)
{
    if (code == u"4")
        return QStringLiteral("甲类");
    if (code == u"5")
        return QStringLiteral("乙类");
    if (code == u"6")
        return QStringLiteral("民族");
    if (code == u"7")
        return QStringLiteral("非医保");
    return code;
}

QLineEdit* rxEdit(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* e = named(new QLineEdit(parent), name);
    e->setReadOnly(readOnly);
    return e;
}

// Qt reports the main Enter key and the one on the keypad as different keys.
bool rxIsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// Asks which registration is meant when a look-up finds several. The caller fills LBox with one
// line per registration and reads its current row after the dialog is accepted, so the lines must
// stay in the caller's order. The button, a double click and Enter in the list all accept.
TfrmYF_XZGHKS::TfrmYF_XZGHKS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYF_XZGHKS"));
    setWindowTitle(QStringLiteral("选择挂号科室"));
    auto* top = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    for (const char* t : {"姓名", "挂号号", "挂号科室"})
        header->addWidget(new QLabel(QString::fromUtf8(t), this));
    top->addLayout(header);
    LBox = named(new QListWidget(this), "LBox");
    top->addWidget(LBox);
    auto* buttons = new QHBoxLayout;
    BtnConfirm = named(new QPushButton(QStringLiteral("确定(&Q)"), this), "BtnConfirm");
    BtnCancel = named(new QPushButton(QStringLiteral("取消(&C)"), this), "BtnCancel");
    BtnConfirm->setDefault(true);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    top->addLayout(buttons);
    connect(BtnConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(LBox, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    LBox->installEventFilter(this);
}

// Enter in the list accepts the highlighted line. The key is swallowed, so neither the list nor
// the dialog's default button acts on it a second time.
bool TfrmYF_XZGHKS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LBox && event->type() == QEvent::KeyPress && rxIsEnter(static_cast<QKeyEvent*>(event)->key())) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmYF_XZGHKS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    LBox->setFocus();
    // With the first line highlighted, Enter takes it at once. An empty list keeps current row -1,
    // which loadVisitBy treats as no choice.
    if (LBox->count() > 0)
        LBox->setCurrentRow(0);
}

// The desk's policy is built here from the hospital and the charge parameters, so it reflects
// their values at the moment the window is created.
TfrmYF_MZCFGJ::TfrmYF_MZCFGJ(QWidget* parent, bool loose)
    : TfrmOperateModel(parent), m_loose(loose), m_desk(hisDb(), RxDeskPolicy::fromParameters(loose, session::gDeptHospitalId, session::chargeParameters.charge))
{
    setObjectName(loose ? QStringLiteral("frmYF_MZLSCFGJ") : QStringLiteral("frmYF_MZCFGJ"));
    setWindowTitle(loose ? QStringLiteral("门诊零散处方划价") : QStringLiteral("门诊处方划价"));
    // close() deletes the window, so loadVisitBy and handOver call it as their last step.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
}

TfrmYF_MZCFGJ::~TfrmYF_MZCFGJ() = default;

// Creates the same widgets for both desks and hides those the loose desk has no use for, instead
// of leaving them out. The other methods can therefore read and write any of them without asking
// which desk they run in.
void TfrmYF_MZCFGJ::buildControls()
{
    auto* top = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnAdd = named(new QPushButton(QStringLiteral("增加(&A)"), this), "TBtnAdd");
    TBtnDelete = named(new QPushButton(QStringLiteral("删除(&D)"), this), "TBtnDelete");
    TBtnEdit = named(new QPushButton(QStringLiteral("修改(&E)"), this), "TBtnEdit");
    TBtnSave = named(new QPushButton(QStringLiteral("保存(&S)"), this), "TBtnSave");
    TBtnCancel = named(new QPushButton(QStringLiteral("取消(&C)"), this), "TBtnCancel");
    TBtnExit = named(new QPushButton(QStringLiteral("退出(&X)"), this), "TBtnExit");
    for (QPushButton* b : {TBtnAdd, TBtnDelete, TBtnEdit, TBtnSave, TBtnCancel, TBtnExit}) {
        // A click on a tool button leaves the focus where it was. Saving or cancelling by mouse
        // thus causes no focus-out in the doses edits, whose check would otherwise put up a box.
        b->setFocusPolicy(Qt::NoFocus);
        tools->addWidget(b);
    }
    auto* kinds = named(new QGroupBox(QStringLiteral("类别"), this), "GroupBox1");
    auto* kindRow = new QHBoxLayout(kinds);
    RBtnXY = named(new QRadioButton(QStringLiteral("西药(&7)"), kinds), "RBtnXY");
    RBtnCY = named(new QRadioButton(QStringLiteral("成药(&8)"), kinds), "RBtnCY");
    RBtnZY = named(new QRadioButton(QStringLiteral("中药(&9)"), kinds), "RBtnZY");
    for (QRadioButton* r : {RBtnXY, RBtnCY, RBtnZY})
        kindRow->addWidget(r);
    (m_loose ? RBtnXY : RBtnCY)->setChecked(true);
    tools->addWidget(kinds);
    tools->addWidget(new QLabel(m_loose ? QStringLiteral("总金额") : QStringLiteral("处方总额:"), this));
    EdtCFJE = rxEdit(this, "EdtCFJE", true);
    tools->addWidget(EdtCFJE);
    top->addLayout(tools);

    auto* row1 = new QHBoxLayout;
    const auto labelled = [this](QHBoxLayout* row, const QString& caption, QWidget* w) {
        row->addWidget(new QLabel(caption, this));
        row->addWidget(w);
    };
    UEdtCFH = rxEdit(this, "UEdtCFH");
    // Digits only, but an empty edit passes as well, so the Enter handlers have to deal with blank
    // text themselves.
    UEdtCFH->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), UEdtCFH));
    if (m_loose)
        UEdtCFH->setMaxLength(8);
    labelled(row1, m_loose ? QStringLiteral("处方号(&1)") : QStringLiteral("处方号"), UEdtCFH);
    UEdtGHH = rxEdit(this, "UEdtGHH");
    UEdtGHH->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), UEdtGHH));
    edBRBLH0 = rxEdit(this, "edBRBLH0");
    edICKH00 = rxEdit(this, "edICKH00");
    BitBtn1 = named(new QPushButton(QStringLiteral("读卡(&R)"), this), "BitBtn1");
    if (!m_loose) {
        labelled(row1, QStringLiteral("挂号号"), UEdtGHH);
        labelled(row1, QStringLiteral("病历号(&2)"), edBRBLH0);
        labelled(row1, QStringLiteral("就诊卡"), edICKH00);
        row1->addWidget(BitBtn1);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{UEdtGHH, edBRBLH0, edICKH00, BitBtn1})
            w->hide();
    }
    edBMMC00 = named(new QComboBox(this), "edBMMC00");
    labelled(row1, m_loose ? QStringLiteral("药房(&2)") : QStringLiteral("药  房(&5)"), edBMMC00);
    top->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    // At the visit desk the name comes from the loaded visit and cannot be typed; at the loose
    // desk the user enters it.
    EdtXM = rxEdit(this, "EdtXM", !m_loose);
    EdtXB = rxEdit(this, "EdtXB", true);
    EdtNL = rxEdit(this, "EdtNL", true);
    EdtKS = rxEdit(this, "EdtKS", true);
    edFBMC00 = rxEdit(this, "edFBMC00", true);
    labelled(row2, QStringLiteral("姓名"), EdtXM);
    if (!m_loose) {
        labelled(row2, QStringLiteral("性别"), EdtXB);
        labelled(row2, QStringLiteral("年龄"), EdtNL);
        labelled(row2, QStringLiteral("科室"), EdtKS);
        labelled(row2, QStringLiteral("费别"), edFBMC00);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{EdtXB, EdtNL, EdtKS, edFBMC00})
            w->hide();
    }
    IEdtYS = named(new widgets::TInputEditBDE(this), "IEdtYS");
    // The order of the fields is a contract with form(), which reads the chosen doctor's YGBH00 as
    // value 4 and BMBH00 as value 5, counted from 0. Put new fields at the end.
    orderwin::setFields(IEdtYS, QStringLiteral("VW_YF_CFYS"),
                        field("ZWXM00", "姓名", 70) + field("XKH000", "胸卡号", 60) + field("PYSM00", "拼音", 50) +
                            field("WBSM00", "五笔", 50) + field("YGBH00", "YGBH00", 0, false) + field("BMBH00", "BMBH00", 0, false),
                        "XKH000", "ZWXM00", "PYSM00", "WBSM00");
    orderwin::ForgetChoiceWhenEmptied(IEdtYS);
    labelled(row2, m_loose ? QStringLiteral("医生") : QStringLiteral("医生(&3)"), IEdtYS);
    IEdtKS = named(new widgets::TInputEditBDE(this), "IEdtKS");
    orderwin::setFields(IEdtKS, QStringLiteral("VW_YF_CFKS"),
                        field("BMMC00", "供货部门名称", 90) + field("BH0000", "编号", 50) + field("PYSM00", "拼音首码", 50) +
                            field("WBSM00", "五笔首码", 50) + field("BMBH00", "BMBH00", 0, false),
                        "BMBH00", "BMMC00", "PYSM00", "WBSM00");
    orderwin::ForgetChoiceWhenEmptied(IEdtKS);
    if (m_loose)
        labelled(row2, QStringLiteral("科室名称"), IEdtKS);
    else
        IEdtKS->hide();
    LBTS = new QLabel(m_loose ? QStringLiteral("贴数") : QStringLiteral("贴数(&4)"), this);
    UEdtTS = rxEdit(this, "UEdtTS");
    UEdtTS->setText(QStringLiteral("1"));
    LBJS = new QLabel(m_loose ? QStringLiteral("代煎数") : QStringLiteral("代煎"), this);
    UEdtJS = rxEdit(this, "UEdtJS");
    UEdtJS->setText(QStringLiteral("0"));
    // The pattern allows a minus sign and an empty edit, so Enter still moves on from them. The
    // range is tested later, by checkDosesEdit when the edit loses the focus.
    for (QLineEdit* e : {UEdtTS, UEdtJS})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), e));
    row2->addWidget(LBTS);
    row2->addWidget(UEdtTS);
    row2->addWidget(LBJS);
    row2->addWidget(UEdtJS);
    ckBoxFJF = named(new QCheckBox(QStringLiteral("附加费"), this), "ckBoxFJF");
    row2->addWidget(ckBoxFJF);
    top->addLayout(row2);

    DBGridEh1 = named(new QTableWidget(0, m_loose ? 6 : RxColumnCount, this), "DBGridEh1");
    QStringList titles{QStringLiteral("药品名称"), QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("数量"),
                       QStringLiteral("单价"), QStringLiteral("金额")};
    if (!m_loose)
        titles << QStringLiteral("药品类别") << QStringLiteral("自付比率") << QStringLiteral("自付金额");
    DBGridEh1->setHorizontalHeaderLabels(titles);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells have no Qt editors. Every key of the grid passes through eventFilter, which leads
    // to gridKey, and the entry of drugs and quantities is done there.
    DBGridEh1->installEventFilter(this);
    UEdtTS->installEventFilter(this);
    UEdtJS->installEventFilter(this);
    top->addWidget(DBGridEh1, 1);
    // showTotalFooter finds this label by its object name; renaming it would make the totals
    // vanish without an error.
    auto* footer = named(new QLabel(this), "GridFooter");
    top->addWidget(footer);
    top->addWidget(new QLabel(m_loose ? QStringLiteral("Ctrl+Del:删除选中的一条药品、Alt+1:快速移动焦点到挂号号、F4: 切换单位")
                                      : QStringLiteral("Del:删除选中的一条药品、Alt+1:快速移动焦点到挂号号、F4: 切换单位、Ins:添加新药品"),
                              this));

    // The drug look-up belongs to no layout. It stays hidden until openDrugLookup lays it over the
    // name cell of the current row.
    IEdtYPMC = named(new widgets::TInputEditBDE(this), "IEdtYPMC");
    // The order of the fields matters, since a chosen drug comes back as a list of values by
    // position. IEdtYPMCTaken reads values 19 and 20, which are YFBMBH and YFBMMC, as the
    // pharmacy, and at the visit desk takes the grades from value 21 on, the three fields added
    // last.
    orderwin::setFields(IEdtYPMC, QStringLiteral("VW_SF_YF_YPSRTS"),
                        field("YPMC00", "药品名称", 120) + field("YPGG00", "规格", 70) + field("YPBM00", "编码", 50) +
                            field("PYSM00", "拼音", 50) + field("WBSM00", "五笔", 50) + field("YPNM00", "YPNM00", 0, false) +
                            field("MZFYDW", "MZFYDW", 0, false) + field("K2J000", "K2J000", 0, false) +
                            field("LSJ000", "LSJ000", 0, false) + field("Z2J000", "Z2J000", 0, false) +
                            field("M2J000", "M2J000", 0, false) + field("GJJ000", "GJJ000", 0, false) +
                            field("YKBMBH", "YKBMBH", 0, false) + field("LBBH00", "LBBH00", 0, false) + field("YKKC00", "库存", 40) +
                            field("YBLBMC", "医保", 40) + field("ZFBL00", "比率", 40) + field("YBLB00", "YBLB00", 0, false) +
                            field("SJKCSL", "SJKCSL", 0, false) + field("YFBMBH", "YFBMBH", 0, false) + field("YFBMMC", "药房名称", 70) +
                            (m_loose ? QStringList() : field("MZDJ00", "MZDJ00", 0, false) + field("DPDJ00", "DPDJ00", 0, false) +
                                                           field("SJDJ00", "SJDJ00", 0, false)),
                        "YPBM00", "YPMC00", "PYSM00", "WBSM00");
    IEdtYPMC->hide();

    connect(TBtnAdd, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { TBtnAddClick(); }); });
    connect(TBtnEdit, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { TBtnEditClick(); }); });
    connect(TBtnCancel, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { TBtnCancelClick(); }); });
    connect(TBtnDelete, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { TBtnDeleteClick(); }); });
    connect(TBtnSave, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { TBtnSaveClick(); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    // clicked comes from the user alone, not from setChecked, so ApplyKind can tick a button
    // without being called again.
    connect(RBtnXY, &QRadioButton::clicked, this, [this] { ApplyKind(QStringLiteral("0")); });
    connect(RBtnCY, &QRadioButton::clicked, this, [this] { ApplyKind(QStringLiteral("1")); });
    connect(RBtnZY, &QRadioButton::clicked, this, [this] { ApplyKind(QStringLiteral("2")); });
    // This signal also fires when code changes the index. FormShow relies on that: selecting the
    // preset pharmacy stores its id and sets the kind through edBMMC00Change.
    connect(edBMMC00, &QComboBox::currentIndexChanged, this, [this] { ui::guard(this, [this] { edBMMC00Change(); }); });
    connect(IEdtYPMC, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { IEdtYPMCTaken(); }); });
    // The desk follows each change of the doctor's text, including those made by setText and
    // clear.
    connect(IEdtYS, &QLineEdit::textChanged, this, [this](const QString& t) { m_desk.setDoctorName(t); });
    // Enter leads on to the next field that applies: the department at the loose desk, the doses
    // for a herbal prescription at the visit desk, and otherwise the name cell of the grid. A grid
    // without a current row reports -1, which becomes row 0.
    connect(IEdtYS, &QLineEdit::returnPressed, this, [this] {
        if (IEdtYS->text().trimmed().isEmpty())
            return;
        if (m_loose)
            IEdtKS->setFocus();
        else if (m_desk.RxKind == u"2")
            UEdtTS->setFocus();
        else {
            DBGridEh1->setFocus();
            DBGridEh1->setCurrentCell(qMax(0, DBGridEh1->currentRow()), ColName);
        }
    });
    connect(IEdtKS, &QLineEdit::returnPressed, this, [this] {
        if (IEdtKS->text().trimmed().isEmpty())
            return;
        // The doses edit takes part for herbal prescriptions only; ApplyKind hides it for the
        // other kinds.
        if (m_desk.RxKind == u"2" && UEdtTS->isVisible())
            UEdtTS->setFocus();
        else {
            DBGridEh1->setFocus();
            DBGridEh1->setCurrentCell(qMax(0, DBGridEh1->currentRow()), ColName);
        }
    });
    connect(UEdtTS, &QLineEdit::returnPressed, this, [this] { UEdtJS->setFocus(); });
    connect(UEdtJS, &QLineEdit::returnPressed, this, [this] {
        DBGridEh1->setFocus();
        DBGridEh1->setCurrentCell(qMax(0, DBGridEh1->currentRow()), ColName);
    });
    connect(UEdtGHH, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { UEdtGHHEnter(); }); });
    connect(UEdtCFH, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { UEdtCFHEnter(); }); });
    connect(edBRBLH0, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { edBRBLH0Enter(); }); });
    // The card edit needs each key and its focus changes, not just Enter, so it is watched by the
    // event filter instead of a returnPressed connection.
    edICKH00->installEventFilter(this);
    if (!m_loose) {
        connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
        auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
        // The shortcut acts only while the focus is inside this window, so F2 pressed in another
        // window does not read a card here.
        f2->setContext(Qt::WidgetWithChildrenShortcut);
        connect(f2, &QShortcut::activated, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    }
    // Alt+1 to Alt+5 put the focus on the fields of the window's labels.
    for (int n = 1; n <= 5; ++n) {
        auto* key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + n)), this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, [this, n] {
            QWidget* target = nullptr;
            switch (n) {
            case 1: target = m_loose ? static_cast<QWidget*>(UEdtCFH) : UEdtGHH; break;
            case 2: target = m_loose ? static_cast<QWidget*>(edBMMC00) : edBRBLH0; break;
            case 3: target = IEdtYS; break;
            case 4: target = UEdtTS; break;
            default: target = m_loose ? nullptr : edBMMC00; break;
            }
            // A hidden or disabled field ignores its key: Alt+4 does nothing unless the kind is
            // herbal, and Alt+5 has no target at the loose desk. The pharmacy box takes the focus
            // without a selection, as it is no line edit.
            if (target && target->isEnabled() && target->isVisible()) {
                target->setFocus();
                if (auto* e = qobject_cast<QLineEdit*>(target))
                    e->selectAll();
            }
        });
    }
    connect(EdtXM, &QLineEdit::returnPressed, this, [this] {
        if (!EdtXM->text().trimmed().isEmpty())
            (IEdtYS->isEnabled() ? static_cast<QWidget*>(IEdtYS) : DBGridEh1)->setFocus();
    });
}

void TfrmYF_MZCFGJ::showEvent(QShowEvent* event)
{
    TfrmOperateModel::showEvent(event);
    if (!m_shown) {
        // The flag is set before FormShow runs, so a FormShow that fails is not repeated at the
        // next show.
        m_shown = true;
        ui::guard(this, [this] { FormShow(); });
    }
}

// Brings the window to its starting state: pharmacy list, look-up settings, browse mode, kind and
// the preset pharmacy. The preset comes after ApplyKind because selecting it sets the kind again
// to suit that pharmacy.
void TfrmYF_MZCFGJ::FormShow()
{
    if (!m_loose)
        cards::SetupCardNoEdit(BitBtn1, edICKH00);
    m_desk.PharmacyId = 0;
    m_desk.PharmacyName.clear();
    {
        // Filling the box changes its index, which would run edBMMC00Change on a half-built list.
        const QSignalBlocker block(edBMMC00);
        edBMMC00->clear();
        // The blank first entry means that no pharmacy is chosen. Code elsewhere falls back to
        // index 0 when an id is not in the list.
        edBMMC00->addItem(QString(), QVariant());
        // Both desks list the flagged departments of the login hospital, and the loose desk also
        // accepts BMXZ00 '3'.
        const db::ResultSet rows = hisDb().query(
            m_loose ? QStringLiteral("SELECT BMBH00, BMMC00 FROM BM_BMBM00 WHERE BMXZ00 IN ('2','3') AND FLAG00 = '1' AND YYID00 = :yy "
                                     "ORDER BY BMXZ00, BH0000")
                    : QStringLiteral("SELECT BMBH00, BMMC00 FROM BM_BMBM00 WHERE BMXZ00 IN ('2') AND FLAG00 = '1' AND YYID00 = :yy "
                                     "ORDER BY BMXZ00, BH0000"),
            {{QStringLiteral("yy"), session::gDeptHospitalId}});
        for (const db::Row& r : rows)
            edBMMC00->addItem(r.str(u"BMMC00").trimmed(), r.integer(u"BMBH00"));
        edBMMC00->setCurrentIndex(0);
    }
    for (widgets::TInputEditBDE* e : {IEdtYS, IEdtKS, IEdtYPMC}) {
        e->InputFieldIndex = orderwin::lookupColumn(common::gLookupFieldIndex);
        e->QueryOption.RecordNumber = session::chargeParameters.operatorLookup.lookupRecordCount;
    }
    SetEditMode(0);
    ApplyKind(m_loose ? QStringLiteral("0") : rxKindForPharmacy(m_desk.PharmacyName));
    m_desk.grades = {};
    m_desk.RxNature = QStringLiteral("0");
    // The preset is a number at the loose desk, where 0 stands for none, and a text parameter at
    // the visit desk, where blank stands for none.
    const QString preset = m_loose ? (session::chargeParameters.charge.lscfhjbryf != 0 ? QString::number(session::chargeParameters.charge.lscfhjbryf) : QString())
                                   : (session::gParameter ? session::gParameter->GetCS(QStringLiteral("SF_MZCFHJMRYFBM"), QString())
                                                          : QString())
                                         .trimmed();
    if (!preset.isEmpty()) {
        const int i = edBMMC00->findData(preset.toLongLong());
        // Index 0 is the blank entry and -1 means not found, so a preset that is missing from the
        // list leaves the box without a pharmacy.
        if (i > 0)
            edBMMC00->setCurrentIndex(i);
    }
    // SetEditMode has already put the focus on the prescription number; the starting field of each
    // desk replaces it here.
    if (m_loose) {
        m_desk.readReceiptNumbers();
        edBMMC00->setFocus();
    } else {
        UEdtGHH->setFocus();
    }
}

// Switches between browsing (0) and entry (1 for a new prescription, 2 for a change). The two
// widget lists are opposites: the pharmacy and the kind are fixed once entry starts, while doctor,
// doses, save and cancel open up. It leaves the rows alone, so callers redraw them with showRows.
void TfrmYF_MZCFGJ::SetEditMode(int mode)
{
    const bool browse = mode == 0;
    m_desk.EditMode = mode;
    for (QWidget* w : std::initializer_list<QWidget*>{TBtnAdd, TBtnEdit, TBtnDelete, TBtnExit, edBMMC00, RBtnXY, RBtnCY, RBtnZY})
        w->setEnabled(browse);
    for (QWidget* w : std::initializer_list<QWidget*>{TBtnSave, TBtnCancel, UEdtTS, UEdtJS, IEdtYS, IEdtKS})
        w->setEnabled(!browse);
    // The two number edits become read-only, not disabled, so they can still hold the focus and
    // Enter in them can lead on to the next field.
    UEdtCFH->setReadOnly(!browse);
    UEdtGHH->setReadOnly(!browse);
    if (m_loose)
        EdtXM->setEnabled(!browse);
    if (browse) {
        UEdtCFH->selectAll();
        UEdtCFH->setFocus();
    } else if (m_loose && EdtXM->isEnabled()) {
        EdtXM->setFocus();
    }
}

// Makes a kind current in the desk and on screen: "2" is herbal, "1" ticks RBtnCY and anything
// else RBtnXY. Doses and decoctions are shown for herbal prescriptions alone.
void TfrmYF_MZCFGJ::ApplyKind(const QString& kind)
{
    m_desk.RxKind = kind;
    const bool herbal = kind == u"2";
    {
        const QSignalBlocker a(RBtnXY), b(RBtnCY), c(RBtnZY);
        (herbal ? RBtnZY : kind == u"1" ? RBtnCY : RBtnXY)->setChecked(true);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{LBTS, UEdtTS, LBJS, UEdtJS})
        w->setVisible(herbal);
    // The surcharge box needs a herbal prescription, the visit desk and a surcharge drug other
    // than "0" in the policy. Each change of kind also unticks it, so a tick never carries over
    // from the kind before.
    ckBoxFJF->setVisible(herbal && !m_loose && m_desk.policy().surchargeDrug != u"0");
    ckBoxFJF->setChecked(false);
}

// Copies the chosen pharmacy into the desk and picks the kind that suits its name. The blank entry
// clears the pharmacy but leaves the kind as it was.
void TfrmYF_MZCFGJ::edBMMC00Change()
{
    const QVariant id = edBMMC00->currentData();
    if (edBMMC00->currentIndex() <= 0 || !id.isValid()) {
        m_desk.PharmacyId = 0;
        m_desk.PharmacyName.clear();
        return;
    }
    m_desk.PharmacyId = id.toLongLong();
    m_desk.PharmacyName = edBMMC00->currentText();
    ApplyKind(rxKindForPharmacy(m_desk.PharmacyName));
}

// Loads a visit and shows it; key is a patient id when byPatient is set and a registration number
// otherwise. The callback lets the desk ask for a choice among several registrations and returns
// the index of the picked line, or nothing when the user backs out. A refusal gives a message, and
// a load that ends without a visit returns silently with the fields unchanged.
void TfrmYF_MZCFGJ::loadVisitBy(bool byPatient, const QString& key)
{
    const RxVisitLoad l = m_desk.loadVisit(byPatient, key, [this](const QStringList& lines) -> std::optional<int> {
        TfrmYF_XZGHKS picker(this);
        picker.LBox->addItems(lines);
        picker.LBox->setCurrentRow(0);
        if (ui::runModal(picker) != QDialog::Accepted || picker.LBox->currentRow() < 0)
            return std::nullopt;
        return picker.LBox->currentRow();
    });
    if (l.refusal) {
        rxOkBox(this, *l.refusal);
        UEdtGHH->setFocus();
        return;
    }
    if (!l.loaded)
        return;
    const RxVisit& v = m_desk.visit;
    UEdtGHH->setText(v.regNo);
    edBRBLH0->setText(v.recordNo);
    EdtXM->setText(v.name);
    EdtXB->setText(v.sex);
    EdtKS->setText(v.regDeptName);
    EdtNL->setText(common::GetAgeTextShort(v.birthDate));
    edFBMC00->setText(m_desk.feeClassName);
    edICKH00->setText(m_desk.RxCardNo);
    // A visit that gets a new prescription goes straight into entry through TBtnAddClick.
    // Otherwise an existing prescription was loaded, and its header and rows are shown in browse
    // mode.
    if (l.newRx) {
        TBtnAddClick();
    } else {
        UEdtCFH->setText(m_desk.RxNo);
        IEdtYS->setText(m_desk.headerDoctorName);
        EdtCFJE->setText(m_desk.headerTotal.toString(2));
        UEdtTS->setText(QString::number(m_desk.headerDoses));
        UEdtJS->setText(QString::number(m_desk.headerDecoctions));
        ApplyKind(m_desk.RxKind);
        edBMMC00->setCurrentIndex(qMax(0, edBMMC00->findData(m_desk.PharmacyId)));
        showRows();
    }
    if (l.doctorStationRx &&
        widgets::AskYesNo(QStringLiteral("该病人有医生站录入的未记帐处方,是否直接进行处方费用处理？"), QStringLiteral("提示"))) {
        QWidget* search = createChargeWindow(QStringLiteral("TfrmMZSF_FYXX00_Search"), parentWidget());
        // The mode can be set only on the search window's own class; any other window created
        // under that name is just shown.
        if (auto* s = qobject_cast<TfrmMZSF_FYXX00_Search*>(search)) {
            s->SetMode(QStringLiteral("收费登记"));
            showChargeWindow(s);
            // Where visit cards are in use, the search starts with reading the card, which saves
            // the user a click.
            if (session::chargeParameters.patients.useVisitCard == u"Y")
                s->BitBtn1Click();
        } else if (search) {
            showChargeWindow(search);
        }
        close();
    }
}

// While browsing, Enter loads the visit of the typed number. During entry the number is fixed, so
// Enter only moves on.
void TfrmYF_MZCFGJ::UEdtGHHEnter()
{
    if (UEdtGHH->text().trimmed().isEmpty())
        return;
    if (m_desk.EditMode == 0)
        loadVisitBy(false, UEdtGHH->text());
    else
        UEdtCFH->setFocus();
}

void TfrmYF_MZCFGJ::edBRBLH0Enter()
{
    if (edBRBLH0->text().trimmed().isEmpty())
        return;
    if (m_desk.EditMode != 0) {
        UEdtCFH->setFocus();
        return;
    }
    // The record number is first resolved to a patient id, because loadVisitBy searches by patient
    // or by registration number and not by record number.
    const std::optional<qint64> id = m_desk.patientByRecordNo(edBRBLH0->text());
    if (!id) {
        rxOkBox(this, QStringLiteral("病人信息查找不到,请重新输入病人病历号!"));
        edBRBLH0->setFocus();
        return;
    }
    loadVisitBy(true, QString::number(*id));
}

void TfrmYF_MZCFGJ::edICKH00Enter()
{
    if (edICKH00->text().trimmed().isEmpty())
        return;
    const std::optional<qint64> id = m_desk.patientByCard(edICKH00->text());
    if (!id) {
        rxOkBox(this, QStringLiteral("系统查找不到该卡的病人信息!"));
        edICKH00->setFocus();
        return;
    }
    loadVisitBy(true, QString::number(*id));
}

void TfrmYF_MZCFGJ::BitBtn1Click()
{
    BitBtn1->setFocus();
    const std::optional<qint64> id = orderwin::ReadCardPatient();
    if (!id)
        return;
    // An insured card holder's insurance card is swiped first and its balance stays in the caption.
    // The card's own patient decides, not the one loaded before.
    if (!session::chargeParameters.insurance.paramSfybzhye) {
        // The insurance card belongs to the patient just read. The reply serves the caption alone,
        // so the visit below is loaded by the patient id whatever balance comes back.
        if (const std::optional<RxInsuranceCard> ins = m_desk.insuranceCardOf(*id)) {
            widgets::ShellAsk ask;
            const interfaces::InsuranceReply reply =
                interfaces::RequestRegistrationCardSwipe(ask, QString(), *id, ins->cardNo, ins->personId);
            setWindowTitle(QStringLiteral("门诊处方划价 、医保账户余额:") + reply.accountBalance + QStringLiteral("、类别:") +
                           reply.workState.trimmed());
        }
    }
    loadVisitBy(true, QString::number(*id));
}

// A key in the card edit: a swipe or a typed number is checked on Enter, and a valid card's
// patient loaded; a refused one empties the edit. A blank edit keeps the focus.
bool TfrmYF_MZCFGJ::cardEditKey(int key)
{
    const bool enter = cards::CardEditKey(edICKH00, key);
    if (!enter)
        return false;
    if (edICKH00->text().trimmed().isEmpty())
        edICKH00->setFocus();
    else
        edICKH00Enter();
    return true;
}

// Loads the prescription whose number was typed. During entry no other one may replace the open
// rows, so Enter merely moves to the name or the doctor.
void TfrmYF_MZCFGJ::UEdtCFHEnter()
{
    if (m_desk.EditMode != 0) {
        (m_loose ? static_cast<QWidget*>(EdtXM) : IEdtYS)->setFocus();
        return;
    }
    const std::optional<RxRefusal> r = m_desk.loadRx(UEdtCFH->text());
    // The pharmacy box is matched to the desk before the refusal is looked at, so the two agree in
    // either case. An id missing from the list shows the blank entry.
    edBMMC00->setCurrentIndex(qMax(0, edBMMC00->findData(m_desk.PharmacyId)));
    if (r) {
        // This refusal is recognised by its exact wording, so a change of the desk's message has
        // to be made here too. In this case the grid is redrawn from the desk's rows as well.
        if (r->text == u"该处方单不存在！") {
            showRows();
            widgets::ShowInfoBox(r->text);
        } else {
            widgets::ShowWarningBox(r->text);
        }
        UEdtCFH->selectAll();
        UEdtCFH->setFocus();
        return;
    }
    IEdtYS->setText(m_desk.headerDoctorName);
    EdtCFJE->setText(m_desk.headerTotal.toString(2));
    UEdtTS->setText(QString::number(m_desk.headerDoses));
    UEdtJS->setText(QString::number(m_desk.headerDecoctions));
    ApplyKind(m_desk.RxKind);
    UEdtGHH->setText(m_desk.visit.regNo);
    EdtXM->setText(m_desk.visit.name);
    EdtXB->setText(m_desk.visit.sex);
    EdtKS->setText(m_desk.visit.regDeptName);
    if (m_loose)
        IEdtKS->setText(m_desk.visit.regDeptName);
    EdtNL->setText(common::GetAgeTextShort(m_desk.visit.birthDate));
    showRows();
}

void TfrmYF_MZCFGJ::TBtnAddClick()
{
    // The desk decides first whether a new prescription may start. After a refusal the window
    // stays in its present mode with its contents untouched, and the focus goes to the
    // registration number.
    const bool surcharge = ckBoxFJF->isChecked();
    if (const std::optional<QString> refusal = m_desk.newRx(surcharge)) {
        widgets::ShowInfoBox(*refusal);
        UEdtGHH->selectAll();
        UEdtGHH->setFocus();
        return;
    }
    SetEditMode(1);
    UEdtCFH->setText(m_desk.RxNo);
    EdtCFJE->clear();
    // Clearing the doctor also clears the name held by the desk, through the textChanged
    // connection.
    IEdtYS->clear();
    if (m_loose) {
        IEdtKS->clear();
        EdtXM->clear();
    }
    showRows();
    // The current cell can be set only after showRows has given the grid as many rows as the desk;
    // the last of them becomes current.
    DBGridEh1->setCurrentCell(int(m_desk.rows.size()) - 1, ColName);
    (m_loose ? static_cast<QWidget*>(EdtXM) : IEdtYS)->setFocus();
}

void TfrmYF_MZCFGJ::TBtnEditClick()
{
    if (m_desk.rows.empty())
        return;
    // The user may have typed another number without pressing Enter. Editing would then change a
    // prescription other than the one named on screen, so the rows are dropped instead.
    if (UEdtCFH->text().trimmed() != m_desk.RxNo) {
        m_desk.rows.clear();
        showRows();
        widgets::ShowInfoBox(QStringLiteral("该处方单不存在！"));
        return;
    }
    // The rows are read again before the change starts, so it does not build on what was loaded
    // some time ago.
    m_desk.reloadRows();
    SetEditMode(2);
    ApplyKind(m_desk.RxKind);
    showRows();
    DBGridEh1->setFocus();
    DBGridEh1->setCurrentCell(0, ColName);
}

void TfrmYF_MZCFGJ::TBtnCancelClick()
{
    // Cancelling a change reads the stored rows again and so discards the edits. A new
    // prescription is not re-read.
    if (!m_desk.RxNo.isEmpty() && m_desk.EditMode == 2)
        m_desk.reloadRows();
    SetEditMode(0);
    showRows();
    edBMMC00->setFocus();
}

void TfrmYF_MZCFGJ::TBtnDeleteClick()
{
    if (!widgets::AskYesNo(QStringLiteral("您真的要删除当前处方单吗？"), QStringLiteral("询问")))
        return;
    try {
        // Only the prescription loaded here, and only while it is still an open desk prescription.
        if (UEdtCFH->text().trimmed() == m_desk.RxNo)
            m_desk.deleteRx();
    } catch (const db::DbError& e) {
        // After a database error the form keeps its contents, so the user still sees which
        // prescription was meant.
        common::ShowDbError(QStringLiteral("错误"), e.text(), QString());
        return;
    }
    // Going back to the blank entry also clears the pharmacy in the desk through edBMMC00Change.
    edBMMC00->setCurrentIndex(0);
    for (QLineEdit* e : {UEdtCFH, EdtCFJE, static_cast<QLineEdit*>(IEdtYS), EdtKS})
        e->clear();
    m_desk.rows.clear();
    showRows();
}

// Collects the typed header into one value that the desk checks and saves. Text that is no number
// yields 0 for doses or decoctions. The doctor's ids are filled in only when the look-up holds a
// chosen line; a name typed without a choice leaves the form's initial ids.
RxForm TfrmYF_MZCFGJ::form() const
{
    RxForm f;
    f.pharmacyText = edBMMC00->currentText();
    f.regNoText = UEdtGHH->text();
    f.rxNoText = UEdtCFH->text();
    f.doctorText = IEdtYS->text();
    f.patientName = EdtXM->text();
    f.sex = EdtXB->text();
    f.departmentText = IEdtKS->text();
    f.doses = UEdtTS->text().trimmed().toInt();
    f.decoctions = UEdtJS->text().trimmed().toInt();
    f.herbal = m_desk.RxKind == u"2";
    if (IEdtYS->ResultValues.size() > 5) {
        f.doctorId = IEdtYS->ResultValues.value(4).trimmed().toLongLong();
        f.doctorDeptId = IEdtYS->ResultValues.value(5).trimmed().toLongLong();
    }
    if (IEdtKS->ResultValues.size() > 3)
        f.departmentId = IEdtKS->ResultValues.value(4).trimmed().toLongLong();
    return f;
}

// Shows a refusal and leads the user to its cause. The two number fields are set back to the
// desk's values instead of being focused, because they are not free to change during entry.
void TfrmYF_MZCFGJ::refuse(const RxRefusal& r)
{
    if (r.okBox)
        rxOkBox(this, r.text);
    else
        widgets::ShowWarningBox(r.text);
    switch (r.field) {
    case RxField::Pharmacy:
        if (edBMMC00->isEnabled())
            edBMMC00->setFocus();
        break;
    case RxField::RegNo:
        UEdtGHH->setText(m_desk.visit.regNo);
        break;
    case RxField::RxNo:
        UEdtCFH->setText(m_desk.RxNo);
        break;
    case RxField::Doctor: IEdtYS->setFocus(); break;
    case RxField::Doses: UEdtTS->setFocus(); break;
    case RxField::Decoctions: UEdtJS->setFocus(); break;
    case RxField::PatientName: EdtXM->setFocus(); break;
    case RxField::Department:
        if (IEdtKS->isEnabled())
            IEdtKS->setFocus();
        break;
    case RxField::RowName:
    case RxField::RowQuantity:
        DBGridEh1->setFocus();
        // The row number comes from the desk and fits the grid as long as both hold the same rows.
        // The refused field decides between the name and the quantity cell.
        DBGridEh1->setCurrentCell(r.row, r.field == RxField::RowName ? ColName : ColQty);
        break;
    case RxField::None: break;
    }
}

// Saves in a fixed order: commit the typed quantity, pre-checks, question about repeated drugs,
// entry checks, confirmation of the herbal doses, save. Each refusal or "no" returns before the
// save and leaves entry open, so the user can correct the rows and try again.
void TfrmYF_MZCFGJ::TBtnSaveClick()
{
    // A figure typed without Enter is not in its row yet; without this step the prescription would
    // be saved with the old quantity.
    if (m_quantityTyping)
        commitQuantity();
    RxForm f = form();
    QStringList repeated;
    if (const auto r = m_desk.preChecks(f, repeated)) {
        refuse(*r);
        return;
    }
    // The grid is redrawn before the question, so the user decides with the desk's present rows in
    // view.
    showRows();
    if (!repeated.isEmpty() &&
        !widgets::AskYesNo(QStringLiteral("输入的[") + repeated.join(QStringLiteral(" , ")) + QStringLiteral("]药品名称重复，是否保存(是/否)"),
                         QStringLiteral("确认")))
        return;
    if (const auto r = m_desk.CheckEntries(f)) {
        refuse(*r);
        return;
    }
    if (f.herbal && !widgets::AskYesNo(QStringLiteral("确认中药处方的贴数为: ") + UEdtTS->text() + QStringLiteral(" 贴"),
                                     QStringLiteral("中药贴数确认"))) {
        UEdtTS->setFocus();
        return;
    }
    // Mode and number are noted before saving, because SetEditMode(0) below wipes out the
    // difference between a new prescription and a change, which decides what the user is asked at
    // the end.
    const bool adding = m_desk.EditMode == 1;
    const QString rxNo = UEdtCFH->text().trimmed();
    // The outcomes are tested in turn: refusal, message of the procedure, database error, emptied
    // prescription, and success last. The first three return without leaving entry mode.
    const RxSaveResult s = m_desk.save(f);
    if (s.refusal) {
        refuse(*s.refusal);
        return;
    }
    if (s.procMessage) {
        widgets::ShowMessageForm(QStringLiteral("操作失败"), s.procMessage->value(0), s.procMessage->value(1));
        return;
    }
    if (s.dbError) {
        common::ShowDbError(QStringLiteral("错误"), *s.dbError, s.errorDetail);
        if (!adding)
            EdtCFJE->setText(s.total.toString(2));
        return;
    }
    // An emptied prescription has no total to report and nothing to charge, so the form just
    // returns to browsing with a blank number and pharmacy.
    if (s.emptied) {
        UEdtCFH->clear();
        edBMMC00->setCurrentIndex(0);
        SetEditMode(0);
        showRows();
        return;
    }
    EdtCFJE->setText(s.total.toString(2));
    SetEditMode(0);
    showRows();
    const QString totalText = s.total.toString(2);
    // A changed prescription is only reported as saved; the offer to go on to charging is made for
    // new ones.
    if (!adding) {
        rxOkBox(this, QStringLiteral("恭喜,处方划价保存成功,处方总金额: ") + totalText + QStringLiteral(" 元"), QStringLiteral("保存成功"));
        return;
    }
    if (widgets::AskYesNo(QStringLiteral("恭喜,处方划价保存成功,处方总金额: ") + totalText + QStringLiteral(" 元,是否进行收费登记吗?"),
                        QStringLiteral("收费确认")))
        handOver(rxNo, s.total);
    else
        edBMMC00->setFocus();
}

// Passes the saved prescription on to the fee window. When the insurance card has to be read
// first, a request file is written and the reply awaited. Failing or stopping at either point ends
// the hand-over, but the prescription is saved by then and can be charged later.
void TfrmYF_MZCFGJ::handOver(const QString& rxNo, his::Money)
{
    const RxHandOver h = m_desk.handOver(form(), rxNo);
    QStringList card; // card number, name, visit serial, department, balance of the insurance client's reply
    if (!m_loose && h.insCardRead) {
        ui::DialogAsk ask(this);
        interfaces::InsuranceRequest request;
        if (!interfaces::WriteInsuranceRequestFile(ask, QStringLiteral("门诊挂号_刷卡"), request, QString(), 0)) {
            rxOkBox(this, QStringLiteral("医保接口文件生成失败,医保操作失败!"));
            return;
        }
        interfaces::InsuranceReply reply;
        if (!interfaces::RunInsuranceWaitDialog(interfaces::SplashTimer::Timer_GouKa, reply))
            return;
        // OpenFeeWindowWith reads this list by position, so both places must keep the same order.
        card = {reply.cardNo, reply.name, reply.visitSerialNo, reply.regDeptName, reply.accountBalance};
    }
    // The visit desk closes once the fee window took over; the loose desk stays for the next walk-in.
    if (openFeeWindow(h, card) && !m_loose)
        close();
}

// The loose desk passes no card number and always asks for a fresh fee window; the visit desk
// passes its card and may add to one that is already open.
bool TfrmYF_MZCFGJ::openFeeWindow(const RxHandOver& h, const QStringList& card)
{
    if (edICKH00->text().trimmed().isEmpty())
        edICKH00->setText(m_desk.RxCardNo);
    return OpenFeeWindowWith(h, {h.rxNo}, QStringLiteral("0"), m_loose ? QString() : edICKH00->text(), card, !m_loose, parentWidget());
}

// Brings the given prescriptions into a fee window and tells whether that worked. With reuseOpen,
// an open fee window of the same visit takes them in addition to what it holds. Otherwise a new
// one is created, given the patient's data, loaded and shown. docs may hold several numbers, and
// each is added with the same kind.
bool OpenFeeWindowWith(const RxHandOver& h, const QStringList& docs, const QString& kind, const QString& cardNo,
                       const QStringList& card, bool reuseOpen, QWidget* parent)
{
    widgets::WindowHost* host = chargeWindowHost();
    QWidget* open = host && reuseOpen ? host->findChildWindow(QStringLiteral("frmMZSF_FYXX00_REG000")) : nullptr;
    if (open) {
        auto* fee = qobject_cast<TfrmMZSF_FYXX00_REG000*>(open);
        // An open fee window takes the prescription only when it charges the same visit.
        if (!fee || fee->visit().RegistrationId != h.registrationId) {
            widgets::ShowWarningBox(QStringLiteral("收费窗口已打开其他病人,请先完成或关闭该病人的收费!"));
            return false;
        }
        for (const QString& doc : docs)
            fee->AddPrescriptionsAndOrders(doc, kind);
        fee->SGridSFXM00->setFocus();
        host->showChild(fee);
        return true;
    }
    // Until it is shown, the new window is held by the unique_ptr, so the early return below also
    // destroys a window of the wrong class.
    std::unique_ptr<QWidget> w(createChargeWindow(QStringLiteral("TfrmMZSF_FYXX00_REG000"), parent));
    auto* fee = qobject_cast<TfrmMZSF_FYXX00_REG000*>(w.get());
    if (!fee)
        return false;
    FeeWindowSetup s;
    s.mode = QStringLiteral("收费登记");
    s.searchCardNo = cardNo;
    // With no card reply the number known from the visit is used. The other positions of an empty
    // list yield empty strings, so those fields simply stay blank.
    s.insCardNo = card.isEmpty() ? h.insCardNo : card.value(0);
    s.insCardName = card.value(1);
    s.insVisitSerialNo = card.value(2);
    s.insRegDeptName = card.value(3);
    s.insAccountBalance = card.value(4);
    // A loose prescription starts with registration id 0; if it has a registration number, the
    // real id is looked up after its lines have been added.
    s.registrationId = h.looseRxFlag == u"1" ? 0 : h.registrationId;
    s.patientId = h.patientId;
    s.insuranceRegNo = h.insuranceRegNo;
    s.registrationNo = h.regNo;
    s.patientName = h.name;
    s.sex = h.sex;
    s.feeClassNo = h.feeClassNo;
    s.feeClassName = h.feeClassName;
    s.recordNo = h.recordNo;
    s.regDeptName = h.regDeptName;
    s.regKindName = h.regKindName;
    s.accountClassName = h.accountClassName;
    s.visitDeptId = h.visitDeptId;
    s.visitDeptName = h.visitDeptName;
    s.visitDoctorId = h.visitDoctorId;
    s.visitDoctorName = h.visitDoctorName;
    s.birthDate = common::YmdToChineseDate(h.birthDate);
    s.accountClass = h.accountClass;
    fee->setUp(s);
    if (h.editableName) {
        fee->edBRXM00->setReadOnly(false);
        fee->edBRXM00->setEnabled(true);
        fee->edBRXM00->setFocusPolicy(Qt::StrongFocus);
    }
    // When the sex may be edited, the box starts at "男" and the user changes it if needed.
    if (h.editableSex) {
        fee->edXB0000->setEnabled(true);
        fee->edXB0000->setFocusPolicy(Qt::StrongFocus);
        fee->edXB0000->setCurrentIndex(fee->edXB0000->findText(QStringLiteral("男")));
    }
    // Accounts and the loose flag are set before the prescriptions are added, so they are already
    // in place when the lines arrive.
    fee->LoadPatientAccounts(h.accountClass);
    fee->state().LooseRxFlag = h.looseRxFlag;
    for (const QString& doc : docs)
        fee->AddPrescriptionsAndOrders(doc, kind);
    if (h.looseRxFlag == u"1" && !h.regNo.isEmpty())
        fee->visit().RegistrationId =
            hisDb().queryValue(QStringLiteral("SELECT GHID00 FROM SF_BRXXB0 WHERE GHH000 = :no"), {{QStringLiteral("no"), h.regNo}}).toInt();
    // The pointer is released here so that the window is not destroyed when this function returns.
    QWidget* shown = w.release();
    showChargeWindow(shown);
    fee->SGridSFXM00->setFocus();
    return true;
}

// Writes one row of the desk into the grid; r must be a valid index of m_desk.rows. The current
// row shows the raw text while a quantity is being typed, so "2." stays visible as typed. A blank
// row shows no price, amount, ratio or self-paid figure, where zeros would be misleading.
void TfrmYF_MZCFGJ::showRow(int r)
{
    const RxRow& row = m_desk.rows[std::size_t(r)];
    const RxRounding& rounding = m_desk.policy().rounding;
    const bool typing = m_quantityTyping && r == DBGridEh1->currentRow();
    const QStringList cells{row.name,
                            row.spec,
                            row.unit,
                            typing ? m_typedQuantity : (row.quantity ? row.quantity->text() : QString()),
                            row.blank() ? QString() : row.retailPrice.toString(4),
                            row.blank() ? QString() : rxRowAmount(row, rounding).toString(2),
                            rxInsClassName(row.insClass),
                            row.blank() ? QString() : row.selfPayRatio.text(),
                            row.blank() ? QString() : rxRowSelfPaid(row, rounding).toString(2)};
    // The loop runs over the grid's columns, so the loose desk uses just the first six of the nine
    // texts.
    for (int c = 0; c < DBGridEh1->columnCount(); ++c) {
        QTableWidgetItem* item = DBGridEh1->item(r, c);
        if (!item) {
            item = new QTableWidgetItem;
            DBGridEh1->setItem(r, c, item);
        }
        item->setText(cells.value(c));
        // At the visit desk, drugs of any class but "7" are red. The empty brush resets the
        // colour, which matters because items are reused when a row is removed or replaced.
        item->setForeground(!m_loose && !row.blank() && row.insClass != u"7" ? QBrush(Qt::red) : QBrush());
    }
}

// Makes the grid match m_desk.rows and refreshes the totals. The current cell is set again if its
// row still exists; with row 4 current and three rows left, Qt's own choice stands.
void TfrmYF_MZCFGJ::showRows()
{
    const int current = DBGridEh1->currentRow();
    DBGridEh1->setRowCount(int(m_desk.rows.size()));
    for (int r = 0; r < int(m_desk.rows.size()); ++r)
        showRow(r);
    if (current >= 0 && current < DBGridEh1->rowCount())
        DBGridEh1->setCurrentCell(current, qMax(0, DBGridEh1->currentColumn()));
    showTotalFooter();
}

void TfrmYF_MZCFGJ::showTotalFooter()
{
    his::Money sum, selfPaid;
    for (const RxRow& row : m_desk.rows) {
        // The totals add up the same rounded figures that showRow puts into the cells, not a sum
        // rounded at the end.
        sum += rxRowAmount(row, m_desk.policy().rounding);
        selfPaid += rxRowSelfPaid(row, m_desk.policy().rounding);
    }
    if (auto* footer = findChild<QLabel*>(QStringLiteral("GridFooter")))
        footer->setText(QStringLiteral("合  计  %1  %2  %3").arg(m_desk.rows.size()).arg(sum.toString(2), selfPaid.toString(2)));
}

// View and filter come from the scope the desk gives for the current row, so they are set anew
// each time the look-up opens.
void TfrmYF_MZCFGJ::setDrugLookupScope()
{
    const RxLookupScope s = m_desk.lookupScope(DBGridEh1->currentRow());
    IEdtYPMC->QueryOption.TableName = rxLookupView(s, m_loose);
    IEdtYPMC->QueryOption.FilterStr = rxLookupFilter(s, m_loose);
    IEdtYPMC->InputFieldIndex = orderwin::lookupColumn(common::gLookupFieldIndex);
    IEdtYPMC->QueryOption.RecordNumber = session::chargeParameters.operatorLookup.lookupRecordCount;
}

// Opens the drug look-up over the name cell of the current row and passes on the character that
// opened it. The row needs an entry in m_desk.rows and an item in its name cell, which showRows
// provides.
void TfrmYF_MZCFGJ::openDrugLookup(const QString& typed)
{
    const int r = DBGridEh1->currentRow();
    if (r < 0)
        return;
    setDrugLookupScope();
    m_desk.rows[std::size_t(r)].name = QStringLiteral(" ");
    // The cell's rectangle is relative to the grid's viewport, while the look-up is a child of the
    // window, so the corner is converted.
    const QRect cell = DBGridEh1->visualItemRect(DBGridEh1->item(r, ColName));
    const QPoint at = DBGridEh1->viewport()->mapTo(this, cell.topLeft());
    IEdtYPMC->setGeometry(at.x(), at.y(), cell.width() + 3, cell.height());
    IEdtYPMC->raise();
    // The last choice is discarded, since Enter without a new choice would otherwise enter the
    // previous drug again.
    IEdtYPMC->ResultValues.clear();
    IEdtYPMC->clear();
    IEdtYPMC->show();
    IEdtYPMC->setFocus();
    if (typed.trimmed().isEmpty())
        return;
    // The typed character goes on to the look-up, which opens its list from it.
    const int key = typed.at(0).toUpper().unicode();
    // For the ASCII letters and digits gridKey lets through, Qt's key code equals the upper-case
    // character: "a" is sent as key 0x41 with the text "a". sendEvent returns after delivery, so
    // events on the stack are enough.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
    QApplication::sendEvent(IEdtYPMC, &press);
    QApplication::sendEvent(IEdtYPMC, &release);
}

// Turns the chosen drug into the current row and moves on to its quantity. Too few values mean
// that nothing was chosen, and the focus just returns to the grid.
void TfrmYF_MZCFGJ::IEdtYPMCTaken()
{
    const int r = DBGridEh1->currentRow();
    const QStringList values = IEdtYPMC->ResultValues;
    IEdtYPMC->hide();
    if (r < 0 || values.size() <= 6) {
        DBGridEh1->setFocus();
        return;
    }
    if (m_desk.PharmacyId == 0) {
        if (values.size() >= 20) {
            m_desk.PharmacyId = values.value(19).trimmed().toLongLong();
            m_desk.PharmacyName = values.value(20).trimmed();
            // The signal stays blocked because a pharmacy missing from the list selects the blank
            // entry, and edBMMC00Change would then reset the id just taken from the drug.
            const QSignalBlocker block(edBMMC00);
            edBMMC00->setCurrentIndex(qMax(0, edBMMC00->findData(m_desk.PharmacyId)));
        }
        ApplyKind(rxKindForPharmacy(m_desk.PharmacyName));
    }
    // The two desks round prices differently. The results differ only at an exact tie: rounding
    // 2.5 to a whole number gives 2 with half-even and 3 with half-up.
    const RxFill fill = rxRowFromChoice({values}, m_loose ? RxPriceRounding::HalfEven : RxPriceRounding::HalfUp, !m_loose);
    // A drug can be refused with a caption (OK box), without one (error box), or with no text at
    // all, which passes silently. The row is not filled in any of these cases.
    if (!fill.row) {
        if (!fill.caption.isEmpty())
            rxOkBox(this, fill.refusal, fill.caption);
        else if (!fill.refusal.isEmpty())
            widgets::ShowErrorBox(fill.refusal);
        DBGridEh1->setFocus();
        DBGridEh1->setCurrentCell(r, ColName);
        return;
    }
    m_desk.rows[std::size_t(r)] = *fill.row;
    if (!m_loose && values.size() > 22) {
        m_desk.grades = {values.value(21).trimmed(), values.value(22).trimmed(), values.value(23).trimmed()};
        m_desk.RxNature = m_desk.grades.nature();
    }
    showRows();
    DBGridEh1->setFocus();
    DBGridEh1->setCurrentCell(r, ColQty);
}

// Moves the typed text into the current row; blank text removes the quantity. It writes to
// whichever row is current at the time, so gridKey and the Tab handling call it before they move
// the cell. The typing flag is cleared before the redraw, so the cell shows the stored value
// again.
void TfrmYF_MZCFGJ::commitQuantity()
{
    const int r = DBGridEh1->currentRow();
    m_quantityTyping = false;
    if (r < 0 || r >= int(m_desk.rows.size()))
        return;
    RxRow& row = m_desk.rows[std::size_t(r)];
    row.quantity = m_typedQuantity.trimmed().isEmpty() ? std::nullopt : Fixed4::parse(m_typedQuantity);
    m_typedQuantity.clear();
    showRows();
}

// Handles a key pressed in the grid and returns true when it was used up. In browse mode each key
// is left to the table, so the rows cannot be changed.
bool TfrmYF_MZCFGJ::gridKey(QKeyEvent* e)
{
    if (m_desk.EditMode == 0)
        return false;
    const int r = DBGridEh1->currentRow(), c = DBGridEh1->currentColumn();
    const int key = e->key();
    const QString text = e->text();
    // The loose desk asks for Ctrl+Del and the visit desk for Del alone, as the hint lines under
    // the grid say.
    const bool del = key == Qt::Key_Delete && (m_loose ? bool(e->modifiers() & Qt::ControlModifier) : true);
    if (del) {
        if (r >= 0 && r < int(m_desk.rows.size())) {
            // A quantity being typed belongs to the row that goes away, so the typing ends here
            // and is not carried to the row that moves up.
            m_quantityTyping = false;
            m_desk.rows.erase(m_desk.rows.begin() + r);
            showRows();
        }
        return true;
    }
    if (rxIsEnter(key)) {
        if (c == ColQty) {
            if (m_quantityTyping)
                commitQuantity();
            // Enter in the quantity goes to the next row's name. With rows 0 to 2 and Enter in row
            // 2, a new prescription gets a blank row 3, unless the last row is still blank. A
            // changed prescription gets none, and qMin keeps the cell in row 2.
            const int next = r + 1;
            if (next >= int(m_desk.rows.size())) {
                if (m_desk.EditMode == 1 && (m_desk.rows.empty() || !m_desk.rows.back().blank()))
                    m_desk.rows.push_back(RxRow{});
                showRows();
            }
            DBGridEh1->setCurrentCell(qMin(next, DBGridEh1->rowCount() - 1), ColName);
        } else {
            DBGridEh1->setCurrentCell(qMax(0, r), ColQty);
        }
        return true;
    }
    if (r < 0)
        return false;
    // A space or an ASCII letter or digit in the name column opens the look-up. Combinations with
    // Ctrl and other characters are left to the table.
    if (c == ColName && text.size() == 1 &&
        (text[0] == u' ' || (text[0].unicode() < 0x80 && text[0].isLetterOrNumber())) && !(e->modifiers() & Qt::ControlModifier)) {
        openDrugLookup(text);
        return true;
    }
    if (c == ColQty && text.size() == 1) {
        const QChar ch = text[0];
        // These characters are swallowed so that the table does not act on them: no exponents at
        // either desk, and no negative quantities at the visit desk.
        if (ch == u'E' || ch == u'e' || (!m_loose && ch == u'-'))
            return true;
        if (ch.isDigit() || ch == u'.' || ch == u'-') {
            // The first character starts a fresh text instead of extending the stored quantity:
            // typing 3 in a cell showing 12 gives 3, not 123.
            if (!m_quantityTyping) {
                m_quantityTyping = true;
                m_typedQuantity.clear();
            }
            m_typedQuantity += ch;
            showRow(r);
            return true;
        }
    }
    // Backspace works on text being typed, not on a stored quantity. Deleting the last character
    // keeps the typing state, so committing then removes the quantity.
    if (c == ColQty && key == Qt::Key_Backspace && m_quantityTyping) {
        m_typedQuantity.chop(1);
        showRow(r);
        return true;
    }
    return false;
}

bool TfrmYF_MZCFGJ::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4 &&
        m_desk.EditMode != 0) {
        ui::guard(this, [this] {
            // The typed figure is stored first, so the unit is switched on a row that holds the
            // quantity seen on screen.
            if (m_quantityTyping)
                commitQuantity();
            if (m_desk.switchUnit(DBGridEh1->currentRow()))
                showRows();
        });
        return true;
    }
    if (watched == edICKH00 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        bool handled = false;
        ui::guard(this, [&] { handled = cardEditKey(key); });
        if (handled)
            return true;
    }
    if (watched == edICKH00 && event->type() == QEvent::FocusOut && !edICKH00->text().trimmed().isEmpty() &&
        !edICKH00->isReadOnly()) {
        // Leaving a card edit with a number in it acts as Enter; a box taking the focus does not.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        // The call is queued so that the focus change is complete before a message box or a visit
        // load starts.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(this, [this] { ui::guard(this, [this] { cardEditKey(Qt::Key_Return); }); }, Qt::QueuedConnection);
    }
    if ((watched == UEdtTS || watched == UEdtJS) && event->type() == QEvent::FocusOut) {
        // Leaving a doses edit for another control of the window checks it; a box or another
        // window taking the focus does not.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        auto* edit = static_cast<QLineEdit*>(watched);
        // The check runs after the focus has settled. By then the edit may be hidden or entry
        // ended, which is why checkDosesEdit tests these conditions again.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason && edit->isEnabled() && edit->isVisible())
            QMetaObject::invokeMethod(this, [this, edit] { ui::guard(this, [this, edit] { checkDosesEdit(edit); }); }, Qt::QueuedConnection);
    }
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            // Tab walks the cells, on to the next row at a row's end, and never leaves the grid.
            ui::guard(this, [&] {
                if (m_quantityTyping)
                    commitQuantity();
                // Backtab is passed with Shift added, so the direction is clear even if the event
                // itself lacks the modifier. The filter then returns true, or Qt would move the
                // focus out of the grid.
                int key = k->key();
                printing::MoveGridEhCellByTab(*this, *DBGridEh1, key,
                                              k->key() == Qt::Key_Backtab ? k->modifiers() | Qt::ShiftModifier : k->modifiers());
            });
            return true;
        }
        // A key that gridKey does not use goes on to the table, which keeps the arrow keys
        // working.
        bool handled = false;
        ui::guard(this, [&] { handled = gridKey(static_cast<QKeyEvent*>(event)); });
        if (handled)
            return true;
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

// Warns about an unusable number and returns the focus to its edit. Both edits refuse blank text;
// doses must be at least 1 and decoctions at least 0, so "0" is refused in the first and accepted
// in the second.
void TfrmYF_MZCFGJ::checkDosesEdit(QLineEdit* edit)
{
    if (!edit->isEnabled() || !edit->isVisible() || m_desk.EditMode == 0)
        return;
    const bool doses = edit == UEdtTS;
    const QString text = edit->text().trimmed();
    QString warning;
    if (text.isEmpty())
        warning = doses ? QStringLiteral("中药贴数不能为空!") : QStringLiteral("中药代煎数不能为空!");
    else if (doses && text.toInt() <= 0)
        warning = QStringLiteral("中药贴数必须为大于1的整数!");
    else if (!doses && text.toInt() < 0)
        warning = QStringLiteral("中药代煎数必须为大于0的整数!");
    if (warning.isEmpty())
        return;
    widgets::ShowWarningBox(warning);
    edit->selectAll();
    edit->setFocus();
}

void TfrmYF_MZCFGJ::FormKeyDown(QKeyEvent* event)
{
    TfrmOperateModel::FormKeyDown(event);
}

} // namespace his::charge
