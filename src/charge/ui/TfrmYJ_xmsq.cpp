/*
 * Runs the entry window for ordering examination and test items for one patient, saving each order
 * and handing the listed slips back to the opener. A visit comes in by typed number, by card or by
 * patient number, and these routes meet in ShowLookedUpPatient, which sets the patient state that
 * the later steps read. Choosing an item fills its detail list, and leaving the item edit settles
 * the executing department. Saving runs saveChecks before saveOrder, because the checks also fill
 * members the order is built from. RefreshOrderList then reloads m_orders, whose indexes must stay
 * equal to the rows of the order grid.
 */
#include "TfrmYJ_xmsq.h"

#include "OrderWindowShared.h"

#include "session/ChargeParameters.h"
#include "common/engine/MoneyConversions.h"
#include "common/ui/Session.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "interfaces/ui/CardEntryControls.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Guard.h"
#include "widgets/engine/DbRoutines.h"
#include "session/LoginValues.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace his::charge {

using namespace orderwin;

namespace {

const QString Caption = QStringLiteral("增加医技项目");

// A flag that is neither Y nor N is shown as it stands, so a blank stays blank instead of turning
// into a no.
QString yesNo(const QString& flag)
{
    return flag.trimmed() == u"Y" ? QStringLiteral("是") : flag.trimmed() == u"N" ? QStringLiteral("否") : flag;
}

} // namespace

// Fills the box with the departments that may carry out the item and returns the first one found.
// The order of the cases matters: the item's own-department flag beats its fixed department, and
// the two views are read only when neither applies. The return value and the selection can differ:
// with departments 12 and 15 and nothing kept, 12 is returned while the box stands at no choice.
int ResolveExecutingDept(db::Connection& db, qint64 itemId, int requestingDeptId, QComboBox* box, const QString& patientDeptName)
{
    // Read before the box is cleared, since clearing it loses the text.
    const QString previous = box->currentText();
    box->clear();
    const db::ResultSet item = db.query(
        QStringLiteral("SELECT a.DLKSZX, b.BMBH00, b.BMMC00 FROM BM_ZLZD00 a LEFT JOIN BM_BMBM00 b ON b.BMBH00 = a.ZXKS00 "
                       "WHERE a.ZLXMID = :item"),
        {{QStringLiteral("item"), itemId}});
    int result = 0;
    if (!item.empty() && item.first().str(u"DLKSZX").trimmed() == u"Y") {
        box->addItem(session::gDepartmentName, session::gDepartmentId);
        result = session::gDepartmentId;
    } else if (!item.empty() && item.first().integer(u"BMBH00") > 0) {
        box->addItem(item.first().str(u"BMMC00"), int(item.first().integer(u"BMBH00")));
        result = int(item.first().integer(u"BMBH00"));
    } else {
        // The first view is narrowed to the requesting department; only when that gives nothing is
        // the second one asked, by item alone.
        db::ResultSet depts = db.query(
            QStringLiteral("SELECT BMBH00, BMMC00 FROM VW_YS_YJJSKS WHERE SQXMKS = :dept AND ZLXMID = :item ORDER BY BMBH00"),
            {{QStringLiteral("dept"), requestingDeptId}, {QStringLiteral("item"), itemId}});
        if (depts.empty())
            depts = db.query(QStringLiteral("SELECT BMBH00, BMMC00 FROM VW_YS_YJZXKS WHERE ZLXMID = :item ORDER BY BMBH00"),
                             {{QStringLiteral("item"), itemId}});
        for (const db::Row& d : depts)
            box->addItem(d.str(u"BMMC00"), int(d.integer(u"BMBH00")));
        if (!depts.empty()) {
            result = int(depts.first().integer(u"BMBH00"));
        } else {
            // With no department on record, the patient's department name is offered under the
            // requesting department's number, so the box is not left empty.
            box->addItem(patientDeptName, requestingDeptId);
            result = common::SafeStrToInt(QString::number(requestingDeptId));
        }
    }
    // An earlier choice is kept by its name if the new list has it too. Otherwise a single entry
    // is selected, and a longer list is left at -1, which saveChecks refuses until the user picks
    // one.
    const int kept = previous.isEmpty() ? -1 : box->findText(previous);
    box->setCurrentIndex(kept >= 0 ? kept : box->count() == 1 ? 0 : -1);
    return result;
}

TfrmYJ_xmsq::TfrmYJ_xmsq(db::Connection& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYJ_xmsq"));
    setWindowTitle(Caption);
    // Closing leaves the object alive, so whoever created the dialog remains responsible for
    // deleting it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);

    auto* patient = new QGridLayout;
    std::tie(UMEdtZYHGHH, RBtnMz, RBtnZy, EdtKH) = NumberControls(this, QStringLiteral("挂号号"), QStringLiteral("住院号："), "RBtnZy");
    TBtnReadICK = named(new QToolButton(this), "TBtnReadICK");
    TBtnReadICK->setText(QStringLiteral("读卡"));
    std::tie(Edtxm, Edtxb, UMEdtCsrq) = PatientEdits(this);
    EdtKb = orderWindowEdit(this, "EdtKb");
    EdtZhlb = orderWindowEdit(this, "EdtZhlb");
    EdtKyje = orderWindowEdit(this, "EdtKyje");
    EdtFb = orderWindowEdit(this, "EdtFb");
    for (QLineEdit* e : {EdtKb, EdtZhlb, EdtKyje, EdtFb})
        e->setReadOnly(true);
    CmbBoxYe = named(new QComboBox(this), "CmbBoxYe");
    ChkJJ = named(new QCheckBox(QStringLiteral("显示价格"), this), "ChkJJ");
    ChkMX = named(new QCheckBox(QStringLiteral("显示子项目"), this), "ChkMX");
    ChkJJ->setChecked(true);
    ChkMX->setChecked(true);
    patient->addWidget(RBtnMz, 0, 0);
    patient->addWidget(UMEdtZYHGHH, 0, 1);
    patient->addWidget(RBtnZy, 0, 2);
    patient->addWidget(new QLabel(QStringLiteral("卡号"), this), 0, 3);
    patient->addWidget(EdtKH, 0, 4);
    patient->addWidget(TBtnReadICK, 0, 5);
    // The add helper puts a label and its control side by side and moves col on by two: the first
    // pair takes columns 0 and 1, the next 2 and 3. Setting col back to 0 starts a new row, and
    // the row number passed has to change with it.
    int col = 0;
    auto add = [&](QGridLayout* g, int row, const char* label, QWidget* w) {
        g->addWidget(new QLabel(QString::fromUtf8(label), this), row, col);
        g->addWidget(w, row, col + 1);
        col += 2;
    };
    add(patient, 1, "姓名：", Edtxm);
    add(patient, 1, "性别：", Edtxb);
    add(patient, 1, "出生日期：", UMEdtCsrq);
    add(patient, 1, "科别：", EdtKb);
    col = 0;
    add(patient, 2, "账户：", EdtZhlb);
    add(patient, 2, "可用金额：", EdtKyje);
    add(patient, 2, "费别：", EdtFb);
    add(patient, 2, "婴  儿：", CmbBoxYe);
    patient->addWidget(ChkJJ, 3, 0);
    patient->addWidget(ChkMX, 3, 1);
    layout->addLayout(patient);

    auto* entry = new QGridLayout;
    InpEdtSqxm = named(new widgets::TInputEditBDE(this), "InpEdtSqxm");
    InpEdtSqxm->setMaxLength(40);
    InpEdtSqxm->DispWinWidth = 500;
    InpEdtLczd = named(new widgets::TInputEditBDE(this), "InpEdtLczd");
    InpEdtKdks = named(new widgets::TInputEditBDE(this), "InpEdtKdks");
    InpEdtKdks->setMaxLength(20);
    InpEdtYS = named(new widgets::TInputEditBDE(this), "InpEdtYS");
    EdtBz = orderWindowEdit(this, "EdtBz");
    EdtBz->setMaxLength(10);
    InpEdtBwmc = named(new widgets::TInputEditBDE(this), "InpEdtBwmc");
    InpEdtBwmc->setMaxLength(16);
    UMEdtSL = orderWindowEdit(this, "UMEdtSL");
    ECmbBQ = named(new QComboBox(this), "ECmbBQ");
    ECmbJcks = named(new QComboBox(this), "ECmbJcks");
    ChkBoxTz = named(new QCheckBox(QStringLiteral("与选中的项目同标本"), this), "ChkBoxTz");
    ChkBoxJz = named(new QCheckBox(QStringLiteral("急诊"), this), "ChkBoxJz");
    col = 0;
    add(entry, 0, "项目名称：", InpEdtSqxm);
    add(entry, 0, "临床诊断：", InpEdtLczd);
    add(entry, 0, "申请科室：", InpEdtKdks);
    col = 0;
    add(entry, 1, "医生：", InpEdtYS);
    add(entry, 1, "备注：", EdtBz);
    add(entry, 1, "部位说明：", InpEdtBwmc);
    col = 0;
    add(entry, 2, "数量：", UMEdtSL);
    add(entry, 2, "病区：", ECmbBQ);
    add(entry, 2, "执行科室：", ECmbJcks);
    entry->addWidget(ChkBoxTz, 3, 0, 1, 2);
    entry->addWidget(ChkBoxJz, 3, 2);
    LstVwMxxm = named(new QTreeWidget(this), "LstVwMxxm");
    LstVwMxxm->setColumnCount(1);
    LstVwMxxm->setHeaderLabels({QStringLiteral("       明    细    项    目")});
    LstVwMxxm->setRootIsDecorated(false);
    LstVwMxxm->setFixedWidth(280);
    auto* top = new QHBoxLayout;
    top->addLayout(entry, 1);
    top->addWidget(LstVwMxxm);
    auto* buttons = new QVBoxLayout;
    BtnSave = named(new QPushButton(QStringLiteral("保存(&S)"), this), "BtnSave");
    BtnExit = named(new QPushButton(QStringLiteral("退出(&X)"), this), "BtnExit");
    BtnCancel = named(new QPushButton(QStringLiteral("取消(&C)"), this), "BtnCancel");
    // Without autoDefault none of these buttons becomes the dialog's default by taking the focus;
    // Enter serves here to move through the controls.
    for (QPushButton* b : {BtnSave, BtnExit, BtnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
    layout->addLayout(top);

    SplitterMain = named(new QSplitter(Qt::Vertical, this), "SplitterMain");
    // These 19 headings stand in the same order as the field list in RefreshOrderList; a column
    // added or moved here must be changed there too.
    DBGridEh1 = grid(SplitterMain, "DBGridEh1",
                     {QStringLiteral("同组号"), QStringLiteral("门诊/住院"), QStringLiteral("门诊/住院号"), QStringLiteral("姓名"),
                      QStringLiteral("性别"), QStringLiteral("婴儿"), QStringLiteral("项目"), QStringLiteral("数量"),
                      QStringLiteral("总金额"), QStringLiteral("录入人"), QStringLiteral("开单医生"), QStringLiteral("开单科室"),
                      QStringLiteral("开单日期"), QStringLiteral("开单时间"), QStringLiteral("急诊"), QStringLiteral("部位"),
                      QStringLiteral("备注"), QStringLiteral("诊断"), QStringLiteral("医技单号")});
    SplitterMain->addWidget(DBGridEh1);
    Pnl = named(new QWidget(SplitterMain), "Pnl");
    auto* pnlLayout = new QVBoxLayout(Pnl);
    pnlLayout->setContentsMargins(0, 0, 0, 0);
    SplitterPnl = named(new QSplitter(Qt::Vertical, Pnl), "SplitterPnl");
    DBGridEhYwmx = grid(SplitterPnl, "DBGridEhYwmx",
                        {QStringLiteral("项目名称"), QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("参考值"),
                         QStringLiteral("备注")});
    // The 12 headings pair by position with the field list in showOrder, where the last three
    // columns are also treated as yes/no flags.
    DBGridEhYwjj = grid(SplitterPnl, "DBGridEhYwjj",
                        {QStringLiteral("同组号"), QStringLiteral("收费项目"), QStringLiteral("单价"), QStringLiteral("次数"),
                         QStringLiteral("收费序号"), QStringLiteral("收费属性"), QStringLiteral("其它支付"), QStringLiteral("现金支付"),
                         QStringLiteral("记帐金额"), QStringLiteral("医保"), QStringLiteral("固定"), QStringLiteral("附加费用")});
    SplitterPnl->addWidget(DBGridEhYwmx);
    SplitterPnl->addWidget(DBGridEhYwjj);
    pnlLayout->addWidget(SplitterPnl);
    SplitterMain->addWidget(Pnl);
    layout->addWidget(SplitterMain, 1);

    setupLookups();
    UMEdtSL->setText(QStringLiteral("1"));

    // A number changed by hand no longer belongs to the patient shown, so the patient is dropped
    // and the fields open for typing. Code that sets the number for a patient just found raises
    // m_settingNumber first, or this handler would wipe that patient.
    connect(UMEdtZYHGHH, &QLineEdit::textChanged, this, [this] {
        if (m_settingNumber)
            return;
        ClearPatient();
        setPatientEditable(true);
    });
    connect(TBtnReadICK, &QToolButton::clicked, this, [this] { ui::guard(this, [this] { TBtnReadICKClick(); }); });
    for (QRadioButton* b : {RBtnMz, RBtnZy})
        connect(b, &QRadioButton::clicked, this, [this] { ui::guard(this, [this] { RBtnZyClick(); }); });
    connect(ChkJJ, &QCheckBox::clicked, this, [this] { ArrangeDetailGrids(); });
    connect(ChkMX, &QCheckBox::clicked, this, [this] { ArrangeDetailGrids(); });
    // Both signals lead to the same handler: the text change catches an edit that was emptied,
    // while Enter loads the details of the item chosen.
    connect(InpEdtSqxm, &QLineEdit::textChanged, this, [this] { ui::guard(this, [this] { InpEdtSqxmMChange(); }); });
    connect(InpEdtSqxm, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { InpEdtSqxmMChange(); }); });
    for (widgets::TInputEditBDE* e : {InpEdtLczd, InpEdtBwmc, InpEdtYS})
        ForgetChoiceWhenEmptied(e);
    connect(BtnSave, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnSaveClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    // Moving through the orders reloads both lower grids. Code that refills the order grid blocks
    // this signal and calls showOrder itself.
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this,
            [this](int row) { ui::guard(this, [this, row] { showOrder(row); }); });
    UMEdtZYHGHH->installEventFilter(this);
    InpEdtSqxm->installEventFilter(this);
    UMEdtSL->installEventFilter(this);
    EdtKH->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{UMEdtCsrq, CmbBoxYe, ECmbBQ, InpEdtYS})
        w->installEventFilter(this);
}

TfrmYJ_xmsq::~TfrmYJ_xmsq() = default;

// The item source is set here already, so that items can be looked up before a patient is known;
// it is set again once a visit is loaded.
void TfrmYJ_xmsq::setupLookups()
{
    SetupOrderItemLookup(InpEdtSqxm);
    SetupDiagnosisLookup(InpEdtLczd, widgets::TSRMValue::svBM);
    SetupDeptLookup(InpEdtKdks, QStringLiteral("VW_YJ_KDKS00"));
    SetupDoctorLookup(InpEdtYS, QStringLiteral("VW_YJ_KDYS00"));
    SetupBodyPartLookup(InpEdtBwmc);
    setItemSource();
}

// The source depends on three patient values, so a caller that loads a visit must give them their
// final values before it calls this.
void TfrmYJ_xmsq::setItemSource()
{
    SetOrderItemSource(InpEdtSqxm, m_insKind, m_insPatientClass, m_feeClassNo);
}

void TfrmYJ_xmsq::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::guard(this, [this] { FormShow(); });
}

// Runs at each showing of the dialog, not just the first, so the look-up field, the card entry
// mode and the detail setting are read afresh each time.
void TfrmYJ_xmsq::FormShow()
{
    interfaces::ApplyCardEntryMode(TBtnReadICK, EdtKH, QApplication::palette().color(QPalette::ToolTipBase));
    ArrangeDetailGrids();
    InpEdtSqxm->setFocus();
    InpEdtSqxm->InputFieldIndex = lookupColumn(common::gLookupFieldIndex);
    InpEdtYS->InputFieldIndex = lookupColumn(common::gLookupFieldIndex);
    // With neither a patient nor a visit loaded, the name, sex and birth date can be typed for
    // someone who is not on file.
    if (m_patientId == 0 && m_visitId == 0)
        setPatientEditable(true);
    // Kept for InpEdtSqxmMChange, which decides by it which detail items start out ticked.
    m_detailParam = m_db.queryValue(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'YJ_MXXMSFQX' LIMIT 1")).toString();
}

// Read-only fields take the tooltip background, so the user can tell a patient on file from one
// being typed in.
void TfrmYJ_xmsq::setPatientEditable(bool editable)
{
    const QColor colour = QApplication::palette().color(editable ? QPalette::Base : QPalette::ToolTipBase);
    for (QLineEdit* e : {Edtxm, Edtxb, UMEdtCsrq}) {
        e->setReadOnly(!editable);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, colour);
        e->setPalette(p);
    }
}

// The surrounding panel goes too when both grids are off; left visible, it would hold an empty
// part of the splitter.
void TfrmYJ_xmsq::ArrangeDetailGrids()
{
    const bool prices = ChkJJ->isChecked(), details = ChkMX->isChecked();
    DBGridEhYwjj->setVisible(prices);
    DBGridEhYwmx->setVisible(details);
    Pnl->setVisible(prices || details);
}

// The open flag drops first: emptying the grid can report a change of the current cell, and
// showOrder then returns at once instead of querying for a row that is going away.
void TfrmYJ_xmsq::closeQueries()
{
    m_ordersOpen = false;
    m_orders = db::ResultSet();
    DBGridEh1->setRowCount(0);
    DBGridEhYwmx->setRowCount(0);
    DBGridEhYwjj->setRowCount(0);
}

// Resets what belongs to one order but leaves the requesting department and doctor, so several
// orders for the same visit can be entered in a row.
void TfrmYJ_xmsq::ClearItemEntry()
{
    ChkBoxTz->setChecked(false);
    ChkBoxJz->setChecked(false);
    InpEdtLczd->clear();
    EdtBz->clear();
    InpEdtBwmc->clear();
    // Emptying a filled item edit also triggers InpEdtSqxmMChange, which drops the choice and
    // clears the detail list.
    InpEdtSqxm->clear();
    UMEdtSL->setText(QStringLiteral("1"));
    // No selection also means an empty current text, so ResolveExecutingDept will not carry the
    // last item's department over to the next one.
    ECmbJcks->setCurrentIndex(-1);
    m_diagnosisCode.clear();
    m_infantName.clear();
    m_emergency.clear();
}

// Drops the patient and all that hangs on it, down to the order list. The number edit is left
// alone because this also runs from that edit's own change handler, while the user is typing.
void TfrmYJ_xmsq::ClearPatient()
{
    m_visitId = m_patientId = 0;
    m_doctorId = m_deptId = 0; // they came with the visit
    m_registrationNo.clear();
    // The same defaults that ShowLookedUpPatient uses for blank values: "0" for the two insurance
    // fields and "1" for the fee class.
    m_insKind = m_insPatientClass = QStringLiteral("0");
    m_feeClassNo = QStringLiteral("1");
    for (QLineEdit* e : {Edtxm, EdtKb, EdtFb, UMEdtCsrq, EdtKyje, EdtZhlb, Edtxb})
        e->clear();
    CmbBoxYe->clear();
    ECmbBQ->clear();
    ClearItemEntry();
    closeQueries();
}

// The common end of a failed look-up: after the message the number stays in its edit for
// correction, the patient fields can be typed in, and nothing of a former patient remains.
void TfrmYJ_xmsq::lookupFailed(const QString& text)
{
    widgets::ShowMessageForm(Caption, text);
    UMEdtZYHGHH->setFocus();
    setPatientEditable(true);
    closeQueries();
    ClearPatient();
}

void TfrmYJ_xmsq::UMEdtZYHGHHKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // Enter on an empty number means a patient without a visit: no look-up is made and the patient
    // fields are opened instead.
    if (UMEdtZYHGHH->text().trimmed().isEmpty()) {
        closeQueries();
        ClearItemEntry();
        setPatientEditable(true);
        return;
    }
    lookUpByNumber(true);
}

// Finds the visit for the number in the edit, as an outpatient or inpatient one by the radio
// buttons. cardRule is true for a typed number and turns on the check that sends card holders to
// the card reader; the card button and the radio buttons pass false.
void TfrmYJ_xmsq::lookUpByNumber(bool cardRule)
{
    try {
        const db::StoredProc sp =
            FindVisitByNumber(m_db, UMEdtZYHGHH->text().trimmed(), RBtnMz->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
        if (cardRule && RBtnMz->isChecked()) {
            // The rule refuses only when both hold: the patient has a valid card and the
            // registration passes RegistrationNotClassZero. It uses the number the procedure
            // returned, not the text typed.
            const bool classed = RegistrationNotClassZero(m_db, sp.str(QStringLiteral("PZYHGHH")).trimmed());
            if (interfaces::PatientHasValidCard(sp.str(QStringLiteral("PBRID00"))) && classed)
                return lookupFailed(QStringLiteral("持卡门诊病人必须读卡！"));
        }
        ShowLookedUpPatient(outputs(sp).first());
    } catch (const db::DbError& e) {
        lookupFailed(e.text());
    }
}

void TfrmYJ_xmsq::lookUpByPatientId(qint64 patientId)
{
    try {
        ShowLookedUpPatient(outputs(FindVisitByPatient(m_db, patientId)).first());
    } catch (const db::DbError& e) {
        lookupFailed(e.text());
    }
}

// Takes over a visit found by any route. The order of steps counts: the identifying members come
// first because the validity check reads them, the item source follows once the insurance values
// are final, and the order list comes last because it selects by patient.
void TfrmYJ_xmsq::ShowLookedUpPatient(const db::Row& out)
{
    setPatientEditable(false);
    // Without the flag this setText would run the change handler, which clears the patient and
    // makes the fields editable again.
    m_settingNumber = true;
    UMEdtZYHGHH->setText(out.str(u"PZYHGHH").trimmed());
    m_settingNumber = false;
    m_registrationNo = UMEdtZYHGHH->text();
    m_visitId = out.integer(u"PZYGHID");
    m_patientId = out.integer(u"PBRID00");
    // Only "1" counts as an inpatient; a blank or any other value is taken as "0", an outpatient.
    m_flag = out.str(u"PMZZYBZ").trimmed() == u"1" ? QStringLiteral("1") : QStringLiteral("0");
    m_insKind = out.str(u"PYBLB00").trimmed().isEmpty() ? QStringLiteral("0") : out.str(u"PYBLB00").trimmed();
    m_insPatientClass = out.str(u"PYBBRLB").trimmed().isEmpty() ? QStringLiteral("0") : out.str(u"PYBBRLB").trimmed();
    m_feeClassNo = out.str(u"PFBBH00").trimmed().isEmpty() ? QStringLiteral("1") : out.str(u"PFBBH00").trimmed();
    // A refused visit has already been cleared by the check, so stopping here keeps its name and
    // balance off the window.
    if (!CheckVisitStillValid())
        return;
    Edtxm->setText(out.str(u"PXM0000"));
    Edtxb->setText(out.str(u"PXB0000").trimmed());
    UMEdtCsrq->setText(out.str(u"PCSRQ00"));
    EdtKb->setText(out.str(u"PKSMC00").trimmed());
    // The department arrives only as text. The number from the registration, read further down
    // into m_deptId, therefore stands until the user picks another department from the look-up.
    InpEdtKdks->setText(EdtKb->text());
    EdtFb->setText(out.str(u"PYBMC00").trimmed());
    // Someone without a patient number gets class "0" whatever the procedure returned; this must
    // come before the item source is set.
    if (m_patientId == 0)
        m_insPatientClass = QStringLiteral("0");
    setItemSource();
    if (m_flag == u"0") {
        EdtZhlb->setText(QStringLiteral("门诊"));
        RBtnMz->setChecked(true);
        EdtKyje->setText(out.money(u"PMZYE00").toString(2));
    } else {
        EdtZhlb->setText(QStringLiteral("住院"));
        RBtnZy->setChecked(true);
        EdtKyje->setText(out.money(u"PZYYE00").toString(2));
    }
    // The visit's department and doctor stand as if chosen. Admissions are not kept here, so an
    // inpatient visit has none.
    if (m_flag == u"0") {
        const db::ResultSet visit = m_db.query(QStringLiteral("SELECT GHKS00, JZYS00, JZYSXM FROM SF_BRXXB0 WHERE GHID00 = :id"),
                                               {{QStringLiteral("id"), m_visitId}});
        if (!visit.empty()) {
            m_deptId = int(visit.first().integer(u"GHKS00"));
            m_doctorId = int(visit.first().integer(u"JZYS00"));
            InpEdtYS->setText(visit.first().str(u"JZYSXM"));
            // Laid out like a row of the doctor look-up: saveChecks wants the name at position 0
            // and reads the number at position 4, so three blanks fill the gap.
            InpEdtYS->ResultValues = {visit.first().str(u"JZYSXM"), QString(), QString(), QString(),
                                      QString::number(m_doctorId)};
        }
    }
    CmbBoxYe->clear();
    LoadWardChoices();
    ClearItemEntry();
    RefreshOrderList();
}

// Tests an outpatient visit twice: the registration number must be valid and, for a patient on
// file, the patient record must have state 0 or 1. Inpatients pass untested. On failure the
// patient is cleared and saving is locked, which BtnSaveClick honours.
bool TfrmYJ_xmsq::CheckVisitStillValid()
{
    if (m_flag == u"1")
        return true;
    QString failure;
    if (!RegistrationNumberValid(m_db, m_registrationNo))
        failure = QStringLiteral("没有有效挂号！");
    else if (m_patientId > 0 && m_db.query(QStringLiteral("SELECT BRID00 FROM BM_BRXXB0 WHERE ZYZT00 IN ('0', '1') AND BRID00 = :id"),
                                           {{QStringLiteral("id"), m_patientId}})
                                    .empty())
        failure = QStringLiteral("挂号已经失效！");
    if (failure.isEmpty())
        return true;
    widgets::ShowAppMessage(failure, 2);
    ClearPatient();
    m_saveLocked = true;
    BtnSave->setEnabled(false);
    return false;
}

void TfrmYJ_xmsq::UpdateInpatientChoice(qint64 patientId)
{
    RBtnZy->setEnabled(PatientInHospital(m_db, patientId));
}

// Wards are kept only with admissions, which this installation does not hold: outpatients have none.
void TfrmYJ_xmsq::LoadWardChoices()
{
    ECmbBQ->clear();
}

// Serves both radio buttons. A click that left neither with the focus only updates whether the
// inpatient button is enabled; otherwise the same number is looked up again under the other kind,
// without the card rule.
void TfrmYJ_xmsq::RBtnZyClick()
{
    UpdateInpatientChoice(m_patientId);
    if (!RBtnMz->hasFocus() && !RBtnZy->hasFocus())
        return;
    if (UMEdtZYHGHH->text().trimmed().isEmpty()) {
        closeQueries();
        ClearItemEntry();
    } else {
        lookUpByNumber(false);
    }
}

// The old patient is cleared before the card is read, so a read that gives nothing leaves an empty
// window and not the previous person. With a patient number, the opener's registration takes
// precedence; if that is blank, the visit is found by the patient.
void TfrmYJ_xmsq::TBtnReadICKClick()
{
    ClearPatient();
    if (const std::optional<qint64> patientId = ReadCardPatient()) {
        UMEdtZYHGHH->clear();
        ClearItemEntry();
        if (*patientId != 0) {
            // The opener's number goes through the edit's change handling, as typing would.
            UMEdtZYHGHH->setText(m_openerRegistrationNo);
            if (!m_openerRegistrationNo.trimmed().isEmpty())
                lookUpByNumber(false);
            else
                lookUpByPatientId(*patientId);
        }
    }
    UpdateInpatientChoice(m_patientId);
}

// Lists today's orders for the current patient. A patient with a number is matched by that number,
// and one who was only typed in by name among rows whose visit number is '0'. With a registration
// of "0", no patient number and a typed name, the second form applies.
void TfrmYJ_xmsq::RefreshOrderList()
{
    QString where;
    db::Params params{{QStringLiteral("dept"), OpenerDeptId},
                      {QStringLiteral("today"), m_db.serverNow().toString(QStringLiteral("yyyyMMdd"))}};
    if ((!m_registrationNo.isEmpty() && m_registrationNo != u"0") || m_patientId != 0) {
        where = QStringLiteral("XMZT00 IN ('0', '1') AND BRID00 = :brid");
        params.push_back({QStringLiteral("brid"), m_patientId});
    } else if (!Edtxm->text().trimmed().isEmpty()) {
        where = QStringLiteral("XMZT00 IN ('0', '1') AND ZYHGHH = '0' AND BRXM00 = :name");
        params.push_back({QStringLiteral("name"), Edtxm->text().trimmed()});
    } else {
        where = QStringLiteral("1 = 0");
    }
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT YJDJH0, YJFZH0, ZYHGHH, BRXM00, YEXM00, ZLXMJC, LRXM00, KDSJ00, ZJE000, XB0000, SL0000, CSRQ00, "
                       "KDYSXM, KDKSMC, KDRQ00, JZBZ00, BWMC00, BZ0000, ZDMC00, BRID00, MZZYBZ FROM VW_YJ_YW0000_WZX b WHERE ") +
            where +
            OrderDeptFilter + QStringLiteral("AND ") + OrderNotAReversal() +
            QStringLiteral(" AND KDRQ00 = :today ORDER BY YJDJH0"),
        params);
    // The grid is filled from this reduced set and not from the raw rows, because showOrder and
    // saveChecks use a grid row as an index into m_orders.
    m_orders = WithoutSlips(rows, ExcludedSlipList);
    m_ordersOpen = true;
    const std::vector<const char16_t*> cols{u"YJFZH0", u"MZZYBZ", u"ZYHGHH", u"BRXM00", u"XB0000", u"YEXM00", u"ZLXMJC",
                                            u"SL0000", u"ZJE000", u"LRXM00", u"KDYSXM", u"KDKSMC", u"KDRQ00", u"KDSJ00",
                                            u"JZBZ00", u"BWMC00", u"BZ0000", u"ZDMC00", u"YJDJH0"};
    {
        // Signals are held back while the rows are replaced, or a half-filled grid could start
        // detail queries; the first order is then shown by one direct call.
        const QSignalBlocker block(DBGridEh1);
        fill(DBGridEh1, m_orders, cols, [&cols](int k, const db::Row& r) {
            const QString v = r.str(cols[size_t(k)]);
            return k == 1 ? KindCaption(v) : v;
        });
    }
    if (!m_orders.empty()) {
        const QSignalBlocker block(DBGridEh1);
        DBGridEh1->setCurrentCell(0, 0);
        showOrder(0);
    }
}

// Loads the detail items and the estimated charges of one order. The row is checked first, since
// the grid's signal can pass -1 when no cell is current.
void TfrmYJ_xmsq::showOrder(int row)
{
    if (!m_ordersOpen || row < 0 || row >= m_orders.size())
        return;
    const db::Row& o = m_orders[row];
    const qint64 slip = o.integer(u"YJDJH0"), group = o.integer(u"YJFZH0");
    fill(DBGridEhYwmx, OrderDetails(m_db, slip), DetailColumns());
    // An order without group or slip number shows no estimate rather than every one there is.
    const QString select = QStringLiteral(
        "SELECT J.ID0000, J.YJDJH0, J.YJFZH0, J.SFXMID, J.SFXX00, J.SFCS00, J.GDBZ00, J.FJFYBZ, J.JJJE00, J.GFJE00, J.ZFJE00, "
        "J.SFSX00, J.YBBZ00, S.XMMC00, J.JZJE00 FROM YJ_YWJJ00 J JOIN BM_YYSFXM S ON J.SFXMID = S.SFXMID WHERE ");
    // An order in a group shows the charges of the whole group, and one without shows its own:
    // group 7 selects by group number 7, while group 0 with slip 345 selects by slip 345.
    const db::ResultSet estimate =
        group >= 1 ? m_db.query(select + QStringLiteral("J.YJFZH0 = :no ORDER BY J.ID0000"), {{QStringLiteral("no"), group}})
        : slip > 0 ? m_db.query(select + QStringLiteral("J.YJDJH0 = :no ORDER BY J.ID0000"), {{QStringLiteral("no"), slip}})
                   : db::ResultSet();
    const std::vector<const char16_t*> cols{u"YJFZH0", u"XMMC00", u"JJJE00", u"SFCS00", u"SFXX00", u"SFSX00",
                                            u"GFJE00", u"ZFJE00", u"JZJE00", u"YBBZ00", u"GDBZ00", u"FJFYBZ"};
    fill(DBGridEhYwjj, estimate, cols, [&cols](int k, const db::Row& r) {
        // Columns 9 to 11 hold the insurance, fixed and extra-fee flags; those before them are
        // shown unchanged.
        return k >= 9 ? yesNo(r.str(cols[size_t(k)])) : r.str(cols[size_t(k)]);
    });
}

// Rebuilds the detail list for the chosen item, with ticks as the setting gives them. An emptied
// edit drops the choice and the list, while text that is not yet a choice leaves the list
// untouched.
void TfrmYJ_xmsq::InpEdtSqxmMChange()
{
    if (InpEdtSqxm->text().trimmed().isEmpty()) {
        InpEdtSqxm->ResultValues.clear();
        LstVwMxxm->clear();
        return;
    }
    // The item's number sits at position 4, so a result with fewer than five values cannot be
    // used.
    if (!chosen(InpEdtSqxm) || InpEdtSqxm->ResultValues.size() < 5)
        return;
    LstVwMxxm->clear();
    const QString itemId = InpEdtSqxm->ResultValues.value(4).trimmed();
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT ZLXMJC, ZXMID0 AS ZLXMID, GDXMBZ, '' AS JGMS00, JGDW00, CKZ000, BBID00, ZYZBID, ZXMBH0 AS ZLXMBH "
                       "FROM VW_YS_YWMXXM WHERE SJXMID = :item ORDER BY ZXMBH0"),
        {{QStringLiteral("item"), itemId.toLongLong()}});
    auto add = [this](const QString& caption, const QString& id, const QString& code, bool ticked) {
        AddDetailEntry(LstVwMxxm, {caption}, id, code, ticked);
    };
    // "Y" ticks all details, "1" only those marked fixed, and any other setting none. Under "1", a
    // detail whose mark is N starts unticked, and a list with no tick at all is refused by
    // saveChecks.
    const QString rule = m_detailParam.trimmed();
    for (const db::Row& r : rows)
        add(r.str(u"ZLXMJC"), r.str(u"ZLXMID"), r.str(u"ZLXMBH"),
            rule == u"Y" || (rule == u"1" && r.str(u"GDXMBZ").trimmed() == u"Y"));
    // An item without details is listed as its own single detail, so there is still something to
    // tick; it starts ticked only under "Y".
    if (rows.empty())
        add(InpEdtSqxm->ResultValues.value(0), itemId, InpEdtSqxm->ResultValues.value(1), rule == u"Y");
}

// Runs when the focus leaves the item edit, since by then the choice is settled. The returned
// number is not needed: saveOrder takes the department from the box.
void TfrmYJ_xmsq::InpEdtSqxmExit()
{
    if (InpEdtSqxm->text().isEmpty() || !chosen(InpEdtSqxm) || !InpEdtSqxm->isEnabled())
        return;
    ResolveExecutingDept(m_db, InpEdtSqxm->ResultValues.value(4).trimmed().toLongLong(), OpenerDeptId, ECmbJcks, EdtKb->text());
}

// Stops at the first failing check, usually with the focus put where the mistake can be mended.
// When it passes, the diagnosis, doctor, department, infant and emergency members are filled and
// groupWith holds the slip to join, or 0 for none, so saveOrder must not run without it.
bool TfrmYJ_xmsq::saveChecks(qint64& groupWith)
{
    if (Edtxm->text().isEmpty())
        return Refuse(QStringLiteral("未指定病人，不能保存"), 1, Edtxm);
    const QString number = UMEdtZYHGHH->text().trimmed();
    // Applies to outpatients with a registration number: if the card kind is 1, the card has to
    // pass its check again at the time of saving.
    if (m_flag == u"0" && !number.isEmpty()) {
        const QString patient = QString::number(m_patientId);
        if (RegistrationNotClassZero(m_db, number) && interfaces::GetPatientCardKind(patient) == 1 &&
            !interfaces::CheckPatientCard(QStringLiteral("1"), patient))
            return Refuse(QStringLiteral("无卡不能保存！"), 0, nullptr);
    }
    if (OrderDesk(m_db, CurrentOrderDeskUser(OpenerDeptId)).registrationRefusesOrders(number))
        return Refuse(QStringLiteral("挂的该号别不能开医技单！"), 2, nullptr);
    if (ECmbJcks->currentIndex() < 0)
        return Refuse(QStringLiteral("该项目有两个以上执行科室，请选择其中一个！"), 1, ECmbJcks);
    if (InpEdtKdks->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("没有开单科室，不能保存"), 1, InpEdtKdks);
    // A typed name is not enough: the doctor must have been chosen, because the order stores a
    // number.
    if (InpEdtYS->text().trimmed().isEmpty() || !chosen(InpEdtYS) || InpEdtYS->ResultValues.value(0).trimmed().isEmpty())
        return Refuse(QStringLiteral("没有开单医生，不能保存"), 1, InpEdtYS);
    if (!chosen(InpEdtSqxm) || InpEdtSqxm->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("没有申请项目，不能保存"), 1, InpEdtSqxm);
    if (UMEdtSL->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("没有输入数量，不能保存"), 1, UMEdtSL);
    if (!AnyTicked(LstVwMxxm))
        return Refuse(QStringLiteral("明细项目至少要选择一个！"), 0, nullptr);

    // The diagnosis is optional, and text that was typed but not chosen is saved as no code
    // instead of being refused.
    m_diagnosisCode = InpEdtLczd->text().isEmpty() || !chosen(InpEdtLczd) ? QString() : InpEdtLczd->ResultValues.value(1).trimmed();
    m_doctorId = InpEdtYS->text().isEmpty() || !chosen(InpEdtYS) ? 0 : common::SafeStrToInt(InpEdtYS->ResultValues.value(4));
    // Without a choice from the look-up, m_deptId keeps the number that came with the visit.
    if (!InpEdtKdks->text().trimmed().isEmpty() && chosen(InpEdtKdks))
        m_deptId = common::SafeStrToInt(InpEdtKdks->ResultValues.value(4));
    m_infantName = CmbBoxYe->currentText();
    m_emergency = ChkBoxJz->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");

    groupWith = 0;
    // Joining another order's slip requires equal quantities, compared with a small tolerance
    // because they are floating point: 2 joins 2.00, while 2 against 3 is refused. With no current
    // row there is nothing to join, and that is refused as well.
    if (ChkBoxTz->isChecked()) {
        const int row = DBGridEh1->currentRow();
        const bool same = row >= 0 && row < m_orders.size() &&
                          qAbs(m_orders[row].number(u"SL0000") - UMEdtSL->text().trimmed().toDouble()) < 1e-9;
        if (!same)
            return Refuse(QStringLiteral("数量不相等的项目不能同组！"), 0, nullptr);
        groupWith = m_orders[row].integer(u"YJDJH0");
    }
    if (m_flag == u"1" && ECmbBQ->currentIndex() < 0)
        return Refuse(QStringLiteral("住院病人要选择病区!"), 0, ECmbBQ);
    // Only a patient who is not on file needs a valid birth date, as it goes into the order
    // itself.
    if (m_patientId == 0 && !widgets::IsValidDateText(UMEdtCsrq->text().trimmed()))
        return Refuse(QStringLiteral("日期格式应象2000.01.01"), 0, UMEdtCsrq);
    return true;
}

// The order, its ticked detail items and its estimate in one save; the estimate alone may fail
// (shown, and the order kept without it).
bool TfrmYJ_xmsq::saveOrder(qint64 groupWith)
{
    OrderForm form;
    form.slip = groupWith;
    form.execDeptId = ECmbJcks->currentData().toInt();
    form.visitId = m_visitId;
    form.infantName = m_infantName;
    form.itemId = InpEdtSqxm->ResultValues.value(4).trimmed().toLongLong();
    form.emergency = m_emergency == u"Y";
    form.kind = m_flag;
    form.remark = EdtBz->text();
    form.bodyPart = InpEdtBwmc->text();
    form.patientId = m_patientId;
    // A patient on file is identified by number alone; name, sex and birth date travel with the
    // order only when there is no number.
    if (m_patientId == 0) {
        form.patientName = Edtxm->text();
        form.sex = Edtxb->text();
        form.birthDate = BirthDateParam(UMEdtCsrq->text().trimmed());
    }
    form.doctorId = m_doctorId;
    form.requestingDeptId = m_deptId;
    form.diagnosisCode = m_diagnosisCode;
    form.quantity = UMEdtSL->text().trimmed().toDouble();
    form.wardId = ECmbBQ->currentData().toLongLong();
    // Each ticked detail counts once; the quantity typed applies to the order as a whole.
    form.details = TickedDetails(LstVwMxxm, [](const QTreeWidgetItem*) { return 1.0; });
    try {
        const OrderDesk::Added added = OrderDesk(m_db, CurrentOrderDeskUser(OpenerDeptId)).addOrder(form);
        // A failed estimate still returns true because the order is already stored. Returning
        // false would leave the entry filled in, and another press of Save would add the order a
        // second time.
        if (!added.priced)
            widgets::ShowMessageForm(QStringLiteral("项目估价错误"), QStringLiteral("项目估价错误"), added.pricingError);
        return true;
    } catch (const db::DbError& e) {
        // Here nothing was accepted, so the entry stays as typed and can be saved again after the
        // cause is removed.
        widgets::ShowMessageForm(Caption, e.text());
        return false;
    }
}

void TfrmYJ_xmsq::BtnSaveClick()
{
    // Enter in the detail list calls this directly, without going through the button, so the lock
    // and the button's state have to be tested here.
    if (m_saveLocked || !BtnSave->isEnabled())
        return;
    qint64 groupWith = 0;
    if (!saveChecks(groupWith) || !saveOrder(groupWith))
        return;
    ClearItemEntry();
    RefreshOrderList();
    if (!m_orders.empty()) {
        // The list is in slip order, so this selects the highest slip number. The direct call to
        // showOrder is needed for a single order, whose row is already current and gives no change
        // signal.
        DBGridEh1->setCurrentCell(m_orders.size() - 1, 0);
        showOrder(m_orders.size() - 1);
    }
    InpEdtSqxm->setFocus();
}

// The listed slips go back to the fee window; a list longer than the array keeps its first 200.
void TfrmYJ_xmsq::BtnExitClick()
{
    ReturnSlips(ReturnedSlipNumbers, m_orders, m_ordersOpen);
    done(QDialog::Accepted);
}

// Only the handing back is left out: orders saved while the window was open stay saved.
void TfrmYJ_xmsq::BtnCancelClick()
{
    done(QDialog::Rejected);
}

// Doctors of the typed department only. The name is looked up bound; only its number enters the
// look-up's filter.
void TfrmYJ_xmsq::restrictDoctorsToDepartment()
{
    const QString dept = InpEdtKdks->text().trimmed();
    // Without a department the filter is left as it was, and the user is told to enter one first.
    if (dept.isEmpty()) {
        widgets::ShowAppMessage(QStringLiteral("请先输入挂号科室名称!"), -1);
        return;
    }
    // MIN reduces a name that several departments share to its lowest number. A name that is not
    // found gives null, and the filter then looks for department -1.
    const db::Value id = m_db.queryValue(QStringLiteral("SELECT MIN(BMBH00) FROM VW_XT_YHBMQX WHERE BMMC00 = :name"),
                                         {{QStringLiteral("name"), dept}});
    InpEdtYS->QueryOption.FilterStr = QStringLiteral("YGBH00 IN (SELECT YGBH00 FROM VW_XT_YHBMQX WHERE BMBH00 = %1)")
                                          .arg(id.isNull() ? qint64(-1) : id.toInt());
}

// Handles keys and focus changes before the controls see them. Returning true swallows a key,
// which also keeps Enter from going on to keyPressEvent and moving the focus twice; events not
// swallowed go on to the base class.
bool TfrmYJ_xmsq::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == UMEdtZYHGHH && enter) {
            ui::guard(this, [this, key] { UMEdtZYHGHHKeyDown(key); });
            InpEdtSqxm->setFocus();
            return true;
        }
        if (watched == UMEdtSL && enter) {
            // Delayed until the key event is over, so the focus does not change while the edit is
            // still being served.
            QTimer::singleShot(0, this, [this] { focusNextChild(); });
            return true;
        }
        if (watched == EdtKH && enter) {
            ui::guard(this, [this, key] {
                const std::optional<qint64> card = MagneticCardPatient(EdtKH, key);
                if (!card)
                    return;
                const qint64 patient = *card;
                // The number is emptied without running its change handler; the look-up below then
                // writes the number of the visit it finds.
                m_settingNumber = true;
                UMEdtZYHGHH->clear();
                m_settingNumber = false;
                ClearItemEntry();
                if (patient != 0)
                    lookUpByPatientId(patient);
            });
            return true;
        }
        if (watched == UMEdtCsrq && enter) {
            InpEdtSqxm->setFocus();
            return true;
        }
        if (watched == CmbBoxYe && key == Qt::Key_Space) {
            CmbBoxYe->showPopup();
            return true;
        }
        if (watched == CmbBoxYe && enter) {
            Edtxb->setFocus();
            return true;
        }
        if (watched == ECmbBQ) {
            ChkBoxTz->setFocus();
            return false;
        }
        // Repeated at each key while the setting is on, so the filter follows the department now
        // in its edit. The key is not swallowed and still reaches the doctor edit.
        if (watched == InpEdtYS && session::chargeParameters.charge.yjXmzjyswssks == u"Y")
            ui::guard(this, [this] { restrictDoctorsToDepartment(); });
    } else if (event->type() == QEvent::FocusOut && watched == InpEdtSqxm) {
        // Both focus-out cases let the event through to the base class, so the edits still finish
        // their own handling.
        ui::guard(this, [this] { InpEdtSqxmExit(); });
    } else if (event->type() == QEvent::FocusOut && watched == UMEdtCsrq) {
        const QString text = UMEdtCsrq->text().trimmed();
        // A read-only date came with the patient and is not questioned, and a blank one is left to
        // saveChecks. The focus is set back through a timer because it is still moving to another
        // control at this point.
        if (!text.isEmpty() && !UMEdtCsrq->isReadOnly() && !widgets::IsValidDateText(text)) {
            widgets::ShowAppMessage(QStringLiteral("日期格式应象2000.01.01"), 0);
            QTimer::singleShot(0, UMEdtCsrq, [this] { UMEdtCsrq->setFocus(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Enter: Save from the detail list, the item edit from the number or birth date, else the next control.
void TfrmYJ_xmsq::keyPressEvent(QKeyEvent* event)
{
    // Other keys keep the usual dialog behaviour, such as Escape closing it as rejected. Enter is
    // kept from the base class, which would use it to press a default button.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    QWidget* focus = focusWidget();
    if (focus == LstVwMxxm)
        ui::guard(this, [this] { BtnSaveClick(); });
    else if (focus == UMEdtZYHGHH || focus == UMEdtCsrq)
        InpEdtSqxm->setFocus();
    else
        focusNextChild();
    event->accept();
}

} // namespace his::charge
