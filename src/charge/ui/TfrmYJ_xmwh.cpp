/*
 * Lists the medical-technology orders of one patient, or of one visit kind when no patient is
 * chosen, and lets the user delete, group, ungroup or edit them in a second dialog. A number or a
 * card is resolved to a patient first, then the orders in the date range are read, then the
 * details of the current order. m_orders and m_details are kept row for row with the two grids, so
 * a grid row number is also an index into the data. Deleting, grouping and saving go through
 * OrderDesk, after which the list window reads its rows again instead of patching them. The edit
 * dialog needs SlipNo and OpenerDeptId set before it is shown, because it loads its order on
 * showing and refuses to save until that load has finished.
 */
#include "TfrmYJ_xmwh.h"

#include "OrderWindowShared.h"
#include "cards/ui/CardNoEntry.h"
#include "session/ChargeParameters.h"
#include "common/engine/DateConversions.h"
#include "interfaces/engine/CardReading.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "widgets/engine/DbRoutines.h"
#include "session/LoginValues.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace his::charge {

using namespace orderwin;

namespace {

const QString MaintenanceCaption = QStringLiteral("医技项目维护");
const QString EditCaption = QStringLiteral("修改医技项目");

// The letter after '&' in the caption becomes the button's Alt shortcut, so the captions on one
// bar need different letters.
QToolButton* toolButton(QToolBar* bar, const char* name, const QString& caption)
{
    auto* b = named(new QToolButton(bar), name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(b);
    return b;
}

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter; both have to count.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// ---------------------------------------------------------------------------------------------
// The maintenance window.

TfrmYJ_xmwh::TfrmYJ_xmwh(db::Connection& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYJ_xmwh"));
    setWindowTitle(MaintenanceCaption);
    auto* layout = new QVBoxLayout(this);

    auto* bar = named(new QToolBar(this), "ToolBar1");
    TBtnReadICK = toolButton(bar, "TBtnReadICK", QStringLiteral("读卡(&K)"));
    TBtnAdd = toolButton(bar, "TBtnAdd", QStringLiteral("增加(&A)"));
    TBtnDelete = toolButton(bar, "TBtnDelete", QStringLiteral("删除(&D)"));
    TBtnEdit = toolButton(bar, "TBtnEdit", QStringLiteral("修改(&E)"));
    TBtnImport = toolButton(bar, "TBtnImport", QStringLiteral("引用(&I)"));
    TBtnTZ = toolButton(bar, "TBtnTZ", QStringLiteral("同组(&T)"));
    TBtnQxtz = toolButton(bar, "TBtnQxtz", QStringLiteral("消组(&C)"));
    TlBtnZX = toolButton(bar, "TlBtnZX", QStringLiteral("执行(&Y)"));
    TBtnRefresh = toolButton(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"));
    TBtnPrint = toolButton(bar, "TBtnPrint", QStringLiteral("打印(&P)"));
    TBtnExit = toolButton(bar, "TBtnExit", QStringLiteral("退出(&X)"));
    TBtnHelp = toolButton(bar, "TBtnHelp", QStringLiteral("帮助(&H)"));
    // The buttons greyed or hidden here are the ones that get no handler in the wiring below.
    TBtnAdd->setEnabled(false);
    TBtnImport->setEnabled(false);
    TlBtnZX->setEnabled(false);
    TBtnPrint->setVisible(false);
    TBtnHelp->setVisible(false);
    layout->addWidget(bar);

    auto* patient = new QGridLayout;
    std::tie(UMEdtZYHGHH, RBtnMz, RBtnZY, EdtKH) =
        NumberControls(this, QStringLiteral("门诊号(&M)"), QStringLiteral("住院号(&Z)"), "RBtnZY");
    DTPFrom = named(new QDateEdit(this), "DTPFrom");
    DTPEnd = named(new QDateEdit(this), "DTPEnd");
    // This format is for display; the query formats the dates itself, so changing it here does not
    // alter what is listed.
    for (QDateEdit* d : {DTPFrom, DTPEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    std::tie(Edtxm, Edtxb, UMEdtCsrq) = PatientEdits(this);
    EdtCh = orderWindowEdit(this, "EdtCh");
    EdtKb = orderWindowEdit(this, "EdtKb");
    EdtFb = orderWindowEdit(this, "EdtFb");
    EdtZhye = orderWindowEdit(this, "EdtZhye");
    for (QLineEdit* e : {Edtxm, Edtxb, UMEdtCsrq, EdtCh, EdtKb, EdtFb, EdtZhye})
        e->setReadOnly(true);
    patient->addWidget(UMEdtZYHGHH, 0, 0, 1, 2);
    patient->addWidget(RBtnMz, 0, 2);
    patient->addWidget(RBtnZY, 0, 3);
    patient->addWidget(new QLabel(QStringLiteral("卡号"), this), 0, 4);
    patient->addWidget(EdtKH, 0, 5);
    patient->addWidget(new QLabel(QStringLiteral("开单日期"), this), 0, 6);
    patient->addWidget(DTPFrom, 0, 7);
    patient->addWidget(new QLabel(QStringLiteral("到"), this), 0, 8);
    patient->addWidget(DTPEnd, 0, 9);
    int col = 0;
    // Places a label and its field side by side and moves two columns on: the first pair of a row
    // takes columns 0 and 1, the next 2 and 3. The labels are narrow literals read as UTF-8, so
    // the source has to be compiled with a UTF-8 execution character set.
    auto add = [&](int row, const char* label, QWidget* w) {
        patient->addWidget(new QLabel(QString::fromUtf8(label), this), row, col);
        patient->addWidget(w, row, col + 1);
        col += 2;
    };
    add(1, "姓名", Edtxm);
    add(1, "性别", Edtxb);
    add(1, "年龄", UMEdtCsrq);
    add(1, "住院床号", EdtCh);
    // The column counter is shared with the lambda, so it has to go back to 0 before the next row
    // starts.
    col = 0;
    add(2, "科别", EdtKb);
    add(2, "费别", EdtFb);
    add(2, "账户", EdtZhye);
    layout->addLayout(patient);

    // These twenty headings stand in the same order as the column names in RefreshOrderList.
    // Adding or moving one means changing both lists, and also the fixed column numbers 1 (visit
    // kind) and 5 (emergency tick) used there.
    DBGridEhYw = grid(this, "DBGridEhYw",
                      {QStringLiteral("同组号"), QStringLiteral("门诊"), QStringLiteral("门诊/住院号"), QStringLiteral("姓名"),
                       QStringLiteral("婴儿"), QStringLiteral("急诊"), QStringLiteral("项目名称"), QStringLiteral("执行科室"),
                       QStringLiteral("数量"), QStringLiteral("总金额"), QStringLiteral("诊断"), QStringLiteral("部位"),
                       QStringLiteral("备注"), QStringLiteral("开单科室"), QStringLiteral("录入人"), QStringLiteral("开单日期"),
                       QStringLiteral("开单时间"), QStringLiteral("开单医生"), QStringLiteral("疑退"), QStringLiteral("单据号")});
    DBGridEhYwmx = grid(this, "DBGridEhYwmx",
                        {QStringLiteral("项目名称"), QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("参考值"),
                         QStringLiteral("备注")});
    // Grouping works on several orders at once, so the order grid must allow more than one
    // selected row.
    for (QTableWidget* g : {DBGridEhYw, DBGridEhYwmx})
        g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(DBGridEhYw, 3);
    layout->addWidget(DBGridEhYwmx, 1);

    // A number edited by hand no longer belongs to the patient shown, so the patient and the card
    // flag are dropped at once. showPatient raises m_settingNumber while it writes the number
    // itself, so that the window's own change is not taken for typing and does not cost the card
    // flag.
    connect(UMEdtZYHGHH, &QLineEdit::textChanged, this, [this] {
        if (m_settingNumber)
            return;
        clearPatient();
        m_cardRead = false;
    });
    // The clicked signal comes from the user's click and not from setChecked, so showPatient and
    // FormShow can switch these buttons without emptying the window through RBtnClick.
    connect(RBtnMz, &QRadioButton::clicked, this, [this] { RBtnClick(false); });
    connect(RBtnZY, &QRadioButton::clicked, this, [this] { RBtnClick(true); });
    // Each handler runs inside ui::guard, which is where a database error goes that the handler
    // does not catch itself, for example one from the query in RefreshOrderList.
    auto wire = [this](QToolButton* b, void (TfrmYJ_xmwh::*handler)()) {
        connect(b, &QToolButton::clicked, this, [this, handler] { ui::guard(this, [this, handler] { (this->*handler)(); }); });
    };
    wire(TBtnReadICK, &TfrmYJ_xmwh::TBtnReadICKClick);
    wire(TBtnDelete, &TfrmYJ_xmwh::TBtnDeleteClick);
    wire(TBtnEdit, &TfrmYJ_xmwh::TBtnEditClick);
    wire(TBtnTZ, &TfrmYJ_xmwh::TBtnTZClick);
    wire(TBtnQxtz, &TfrmYJ_xmwh::TBtnQxtzClick);
    wire(TBtnRefresh, &TfrmYJ_xmwh::TBtnRefreshClick);
    wire(TBtnExit, &TfrmYJ_xmwh::TBtnExitClick);
    // The grid last worked in decides what Delete removes.
    connect(DBGridEhYw, &QTableWidget::currentCellChanged, this, [this](int row) {
        m_activeGrid = DBGridEhYw;
        TlBtnZX->setEnabled(false);
        ui::guard(this, [this, row] { showDetails(row); });
    });
    // Moving in the detail grid changes what Delete works on but leaves the details as they are;
    // moving in the order grid reads them anew.
    connect(DBGridEhYwmx, &QTableWidget::currentCellChanged, this, [this] { m_activeGrid = DBGridEhYwmx; });
    // Enter, Delete and the focus changes of these four widgets are handled in eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{UMEdtZYHGHH, EdtKH, DBGridEhYw, DBGridEhYwmx})
        w->installEventFilter(this);
}

TfrmYJ_xmwh::~TfrmYJ_xmwh() = default;

void TfrmYJ_xmwh::SetDateRange(const QDate& from, const QDate& to)
{
    DTPFrom->setDate(from);
    DTPEnd->setDate(to);
}

// Runs the set-up at each showing, so the date range and the outpatient choice go back to their
// starting values when the window is shown again.
void TfrmYJ_xmwh::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::guard(this, [this] { FormShow(); });
}

void TfrmYJ_xmwh::FormShow()
{
    cards::SetupCardNoEdit(TBtnReadICK, EdtKH);
    // Today is taken from the database server, so a wrong clock on the workstation does not shift
    // the list. With yjxmyxts at 3 and a server date of 10 May the range is 7 to 10 May, which is
    // four days since both ends count.
    const QDate today = m_db.serverNow().date();
    SetDateRange(today.addDays(-session::chargeParameters.charge.yjxmyxts), today);
    RBtnMz->setChecked(true);
    if (EdtKH->isVisible() && EdtKH->isEnabled())
        EdtKH->setFocus();
}

// Forgets the patient but leaves the number box and m_cardRead alone. LookupPatientByNumber relies
// on both: it clears the patient first, then reads the number from the box and tests the card
// flag.
void TfrmYJ_xmwh::clearPatient()
{
    m_visitId = m_patientId = 0;
    m_number.clear();
    for (QLineEdit* e : {Edtxm, Edtxb, UMEdtCsrq, EdtCh, EdtKb, EdtFb, EdtZhye})
        e->clear();
}

// Puts the list in its closed state: with m_ordersOpen false, deleting, editing and grouping
// return at once, and the exit button passes that state on to ReturnSlips.
void TfrmYJ_xmwh::closeQueries()
{
    m_ordersOpen = false;
    m_orders = m_details = db::ResultSet();
    // Emptying the order grid can change its current cell, which would run showDetails and a query
    // for a list that is just being closed, so both grids stay silent until the end of the method.
    const QSignalBlocker a(DBGridEhYw), b(DBGridEhYwmx);
    DBGridEhYw->setRowCount(0);
    DBGridEhYwmx->setRowCount(0);
    DBGridEhYw->setToolTip(QString());
}

// Shared end of a failed look-up. The list is closed along with the patient, so the orders of an
// earlier patient do not stay on screen beneath empty patient fields; callers can tell the failure
// by m_patientId being 0.
void TfrmYJ_xmwh::lookupFailed(const QString& text)
{
    widgets::ShowMessageForm(MaintenanceCaption, text);
    closeQueries();
    clearPatient();
}

// Card patients are chosen by their card unless the registration is of class "0".
bool TfrmYJ_xmwh::cardRuleRefuses(const QString& patientId, const QString& number) const
{
    // The tests run from left to right and stop at the first that fails, so the two look-ups at
    // the end are made just for an outpatient number entered without a card.
    return !m_cardRead && RBtnMz->isChecked() && !number.trimmed().isEmpty() && interfaces::PatientHasValidCard(patientId) &&
           RegistrationNotClassZero(m_db, number.trimmed());
}

// Enter in the number box counts as choosing by number even when the number came from a card, so
// the card flag is dropped before the look-up and the card rule is applied afresh.
void TfrmYJ_xmwh::UMEdtZYHGHHKeyDown(int key)
{
    if (!isEnter(key))
        return;
    m_cardRead = false;
    LookupPatientByNumber();
    // A failed look-up leaves the list closed rather than listing for nobody.
    if (m_patientId != 0 || UMEdtZYHGHH->text().trimmed().isEmpty())
        RefreshOrderList();
}

// Resolves the typed number to a visit. An empty box is a valid state: the patient is cleared, no
// error is shown, and the callers then list by visit kind instead.
void TfrmYJ_xmwh::LookupPatientByNumber()
{
    clearPatient();
    const QString number = UMEdtZYHGHH->text().trimmed();
    if (number.isEmpty())
        return;
    // The radio button decides in which kind the number is searched, "1" for inpatient and "0" for
    // outpatient. If the visit found says otherwise, showPatient sets m_kind and the button to
    // match it.
    m_kind = RBtnZY->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    try {
        const db::StoredProc sp = FindVisitByNumber(m_db, number, m_kind);
        // The rule is tested on the visit found, before showPatient fills anything, so a refused
        // patient's name and balance do not appear.
        if (cardRuleRefuses(sp.str(QStringLiteral("PBRID00")), sp.str(QStringLiteral("PZYHGHH"))))
            return lookupFailed(QStringLiteral("持卡门诊病人必须读卡！"));
        showPatient(sp, sp.str(QStringLiteral("PMZZYBZ")).left(1) == u"1", QStringLiteral("PYBMC00"));
    } catch (const db::DbError& e) {
        lookupFailed(e.text());
    }
}

// The patient of a card; `cardFeeClass` shows the fee class itself rather than the insurance class.
void TfrmYJ_xmwh::lookUpByPatientId(qint64 patientId, bool cardFeeClass)
{
    try {
        const db::StoredProc sp = FindVisitByPatient(m_db, patientId);
        showPatient(sp, sp.str(QStringLiteral("PMZZYBZ")).trimmed() == u"1",
                    cardFeeClass ? QStringLiteral("PFBMC00") : QStringLiteral("PYBMC00"));
        // Set after showPatient, so a look-up that throws does not count as a card read. The flag
        // then lets later refreshes, edits and deletions pass the card rule until the number is
        // retyped, Enter is pressed in its box or the visit kind is clicked.
        m_cardRead = true;
    } catch (const db::DbError& e) {
        lookupFailed(e.text());
    }
}

// Fills the window from the output values of either look-up, by number or by card, which is why
// both must return the same P... names. The caller decides the visit kind and which column
// supplies the fee class.
void TfrmYJ_xmwh::showPatient(const db::StoredProc& sp, bool inpatient, const QString& feeClassColumn)
{
    m_settingNumber = true;
    UMEdtZYHGHH->setText(sp.str(QStringLiteral("PZYHGHH")).trimmed());
    m_settingNumber = false;
    m_number = UMEdtZYHGHH->text();
    m_visitId = sp.integer(QStringLiteral("PZYGHID"));
    m_patientId = sp.integer(QStringLiteral("PBRID00"));
    Edtxm->setText(sp.str(QStringLiteral("PXM0000")));
    Edtxb->setText(sp.str(QStringLiteral("PXB0000")));
    UMEdtCsrq->setText(sp.str(QStringLiteral("PBRNL00")));
    EdtCh->setText(sp.str(QStringLiteral("PCH0000")));
    EdtKb->setText(sp.str(QStringLiteral("PKSMC00")));
    EdtFb->setText(sp.str(feeClassColumn));
    m_kind = inpatient ? QStringLiteral("1") : QStringLiteral("0");
    // An inpatient and an outpatient have separate balances, so the caption in front of the amount
    // says which one is shown, with two decimals.
    if (inpatient) {
        EdtZhye->setText(QStringLiteral("住院:") + sp.money(QStringLiteral("PZYYE00")).toString(2));
        RBtnZY->setChecked(true);
    } else {
        EdtZhye->setText(QStringLiteral("门诊:") + sp.money(QStringLiteral("PMZYE00")).toString(2));
        RBtnMz->setChecked(true);
    }
}

// Three outcomes are kept apart: no value means there is nothing to act on and the window stays as
// it is, 0 means an invalid card and clears the patient, and another number is looked up as a
// patient id.
void TfrmYJ_xmwh::TBtnReadICKClick()
{
    const std::optional<qint64> patientId = ReadCardPatient();
    if (!patientId)
        return;
    clearPatient();
    if (*patientId == 0) {
        widgets::ShowAppMessage(QStringLiteral("无效卡"), 0);
        return;
    }
    listCardPatient(*patientId, false);
}

// The card box hands the key and its content to MagneticCardPatient; without a patient id in
// return nothing changes. Unlike the card reader button, this way shows the fee class instead of
// the insurance class.
void TfrmYJ_xmwh::EdtKHKeyPress(int key)
{
    const std::optional<qint64> patientId = MagneticCardPatient(EdtKH, key);
    if (!patientId)
        return;
    clearPatient();
    listCardPatient(*patientId, true);
}

// lookUpByPatientId reports database errors itself and does not pass them on, so success is read
// from m_patientId. After a failure the list stays closed.
void TfrmYJ_xmwh::listCardPatient(qint64 patientId, bool cardFeeClass)
{
    lookUpByPatientId(patientId, cardFeeClass);
    if (m_patientId != 0)
        RefreshOrderList();
}

// A number means something else in the other kind, so switching drops the list, the patient and
// the card flag. The text in the number box remains and is looked up in the new kind on the next
// Enter or refresh.
void TfrmYJ_xmwh::RBtnClick(bool inpatient)
{
    m_kind = inpatient ? QStringLiteral("1") : QStringLiteral("0");
    closeQueries();
    clearPatient();
    m_cardRead = false;
}

// Reads the orders again and rebuilds both grids. It replaces m_orders, so row numbers and
// references taken before the call are no longer valid; callers that want to keep their place
// remember the slip number and use selectSlip.
void TfrmYJ_xmwh::RefreshOrderList()
{
    // Dates given the wrong way round are swapped, since BETWEEN with a lower bound above the
    // upper one matches nothing: 10 May to 1 May becomes 0501 to 0510. Both days are included.
    QDate from = DTPFrom->date(), end = DTPEnd->date();
    if (from > end)
        std::swap(from, end);
    db::Params params{{QStringLiteral("dept"), OpenerDeptId},
                      {QStringLiteral("from"), from.toString(QStringLiteral("yyyyMMdd"))},
                      {QStringLiteral("end"), end.toString(QStringLiteral("yyyyMMdd"))}};
    QString who;
    // A number in the box without a patient found still filters by patient, then with id 0, so the
    // query does not widen to everyone of that visit kind. Listing by kind needs both an empty box
    // and no patient.
    if (!UMEdtZYHGHH->text().trimmed().isEmpty() || m_patientId != 0) {
        who = QStringLiteral("BRID00 = :brid");
        params.push_back({QStringLiteral("brid"), m_patientId});
    } else {
        who = QStringLiteral("MZZYBZ = :kind");
        params.push_back({QStringLiteral("kind"), m_kind});
    }
    // The condition is put together from pieces without separators, so OrderDeptFilter has to
    // begin with its own blank. Values are bound as parameters; just one of :brid and :kind is in
    // the text, matching the one pushed above.
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT BRID00, YJDJH0, BRXM00, YJFZH0, ZYHGHH, YEXM00, ZLXMJC, ZXKSMC, XB0000, CSRQ00, KDSJ00, LRXM00, "
                       "ZJE000, KDYSXM, KDKSMC, KDRQ00, JZBZ00, BWMC00, BZ0000, ZDMC00, MZZYBZ, SL0000, "
                       "CASE XMZT00 WHEN '5' THEN '是' ELSE '否' END AS YT FROM VW_YJ_YW0000_WZX b "
                       "WHERE XMZT00 IN ('0', '5', '1') AND ") +
            who +
            OrderDeptFilter +
            QStringLiteral("AND (") + OrderNotAReversal() +
            QStringLiteral(" OR SL0000 > 0) AND KDRQ00 BETWEEN :from AND :end ORDER BY YJDJH0"),
        params);
    // The excluded slips are taken out before the total is summed and the grid is filled, so
    // total, rows and the slips returned on exit agree.
    m_orders = WithoutSlips(rows, ExcludedSlipList);
    Money total;
    for (const db::Row& r : m_orders)
        total = total + r.money(u"ZJE000");
    m_ordersOpen = true;
    const std::vector<const char16_t*> cols{u"YJFZH0", u"MZZYBZ", u"ZYHGHH", u"BRXM00", u"YEXM00", u"JZBZ00", u"ZLXMJC",
                                            u"ZXKSMC", u"SL0000", u"ZJE000", u"ZDMC00", u"BWMC00", u"BZ0000", u"KDKSMC",
                                            u"LRXM00", u"KDRQ00", u"KDSJ00", u"KDYSXM", u"YT", u"YJDJH0"};
    {
        // Filling the grid and setting its current cell would each fire currentCellChanged and
        // query details for half-built rows. The signals are held back and showDetails is called
        // once at the end.
        const QSignalBlocker block(DBGridEhYw);
        // The visit kind is shown as a caption instead of its code, and the emergency column stays
        // without text because it gets a check box next.
        fill(DBGridEhYw, m_orders, cols, [&cols](int k, const db::Row& r) {
            const QString v = r.str(cols[size_t(k)]);
            return k == 1 ? KindCaption(v) : k == 5 ? QString() : v;
        });
        for (int i = 0; i < m_orders.size(); ++i) {
            auto* urgent = DBGridEhYw->item(i, 5);
            // The box shows the stored 'Y' and is not an input, so the user's right to tick it is
            // taken away while its state can still be set from code.
            urgent->setFlags(urgent->flags() & ~Qt::ItemIsUserCheckable);
            urgent->setCheckState(m_orders[i].str(u"JZBZ00").trimmed() == u"Y" ? Qt::Checked : Qt::Unchecked);
        }
        if (!m_orders.empty())
            DBGridEhYw->setCurrentCell(0, 0);
    }
    DBGridEhYw->setToolTip(QStringLiteral("费用合计:") + total.toString(2) + QStringLiteral("元"));
    // Row -1 makes showDetails empty the detail grid when no order is listed.
    showDetails(m_orders.empty() ? -1 : 0);
}

// Reads the details of the order in the given row. A row outside the list, such as the -1 Qt
// reports when there is no current cell, is turned into slip 0, meaning no order, so callers need
// not check the range.
void TfrmYJ_xmwh::showDetails(int row)
{
    const qint64 slip = row >= 0 && row < m_orders.size() ? m_orders[row].integer(u"YJDJH0") : 0;
    m_details = OrderDetails(m_db, slip);
    // Held back so that refilling the details does not make the detail grid the active one;
    // otherwise moving through the orders would turn the next Delete into a deletion of a detail
    // item.
    const QSignalBlocker block(DBGridEhYwmx);
    fill(DBGridEhYwmx, m_details, DetailColumns());
    if (!m_details.empty())
        DBGridEhYwmx->setCurrentCell(0, 0);
}

// Applies the card rule before an order is changed. Here the order's own visit kind decides, not
// the radio button, and with an empty number box, when orders are listed by kind, the rule does
// not apply. The row must be a valid index into m_orders.
bool TfrmYJ_xmwh::CheckCardReadForRow(int row)
{
    const db::Row& o = m_orders[row];
    if (o.str(u"MZZYBZ").trimmed() != u"1" && !m_cardRead && !UMEdtZYHGHH->text().trimmed().isEmpty() &&
        interfaces::PatientHasValidCard(o.str(u"BRID00")) && RegistrationNotClassZero(m_db, UMEdtZYHGHH->text().trimmed())) {
        widgets::ShowAppMessage(QStringLiteral("持卡门诊病人必需读卡！"), 0);
        return false;
    }
    return true;
}

// Returns the selected rows from top to bottom. Qt gives no such order for a selection, and
// TBtnTZClick takes the first element as the head of the group, so the sort decides which group
// the others join.
QList<int> TfrmYJ_xmwh::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : DBGridEhYw->selectionModel()->selectedRows())
        if (i.row() < m_orders.size())
            rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The list stands on `slip` when still listed, else on `fallback`, else on its last row.
void TfrmYJ_xmwh::selectSlip(qint64 slip, qint64 fallback)
{
    if (m_orders.empty())
        return;
    // The second number is tried just when the first is not found, and numbers of 0 or below are
    // skipped. After slip 102 of 101, 102, 103 is deleted with 103 as fallback, the search ends on
    // 103 at index 1; with fallback -1 it would end on the last row.
    int at = -1;
    for (qint64 wanted : {slip, fallback})
        for (int i = 0; at < 0 && wanted > 0 && i < m_orders.size(); ++i)
            if (m_orders[i].integer(u"YJDJH0") == wanted)
                at = i;
    // The signals are live here, so a move to another row loads that order's details and makes the
    // order grid the active one. If the row found is row 0 nothing fires, and nothing needs to, as
    // RefreshOrderList has already shown its details.
    DBGridEhYw->setCurrentCell(at >= 0 ? at : m_orders.size() - 1, 0);
}

// The order or the chosen detail item, with the estimates that follow, in one save.
void TfrmYJ_xmwh::TBtnDeleteClick()
{
    if (!m_ordersOpen || m_orders.empty())
        return;
    // The grid reports -1 when it has no current cell; the first order is taken then.
    const int row = std::max(0, DBGridEhYw->currentRow());
    // Slip and group are read now, before the list is replaced by the refresh at the end. A group
    // of -1 tells deleteOrder that the order belongs to none.
    const db::Row order = m_orders[row];
    const qint64 slip = order.integer(u"YJDJH0");
    const qint64 group = order.isNull(u"YJFZH0") ? -1 : order.integer(u"YJFZH0");
    if (!CheckCardReadForRow(row))
        return;
    const OrderDesk desk(m_db, CurrentOrderDeskUser(OpenerDeptId));
    try {
        // Asked before the confirmation, so the user is not made to confirm a deletion that would
        // be refused.
        if (const std::optional<QString> refusal = desk.deleteRefusal(slip)) {
            widgets::ShowAppMessage(*refusal, 2);
            return;
        }
    } catch (const db::DbError& e) {
        widgets::ShowMessageForm(MaintenanceCaption, e.text());
        return;
    }
    // A detail id of 0 stands for the whole order. With the order grid active it stays 0; with the
    // detail grid active it becomes the id of the chosen item.
    qint64 detail = 0;
    if (m_activeGrid == DBGridEhYw) {
        if (!widgets::AskYesNo(QStringLiteral("您确定要删除项目吗？"), MaintenanceCaption))
            return;
    } else if (m_activeGrid == DBGridEhYwmx) {
        const int at = DBGridEhYwmx->currentRow();
        if (at < 0 || at >= m_details.size())
            return;
        // With a single detail item left, the question warns that the whole order goes with it;
        // with two or more it speaks of the item alone.
        const QString question = m_details.size() == 1 ? QStringLiteral("删除明细项将删除整个项目，真的要删除吗？")
                                                       : QStringLiteral("您确定要删除明细项吗？");
        if (!widgets::AskYesNo(question, MaintenanceCaption))
            return;
        detail = m_details[at].integer(u"ID0000");
    }
    // The neighbour has to be noted while the old list still exists. If the order itself is gone
    // the list stands on this one; if just a detail item was removed, the order is still found and
    // stays selected.
    const qint64 next = row + 1 < m_orders.size() ? m_orders[row + 1].integer(u"YJDJH0") : -1;
    if (m_activeGrid == DBGridEhYw || detail != 0) {
        try {
            desk.deleteOrder(slip, detail, group);
        } catch (const db::DbError& e) {
            widgets::ShowMessageForm(MaintenanceCaption, e.text());
            return;
        }
        widgets::ShowAppMessage(QStringLiteral("删除成功!"), 2);
    }
    RefreshOrderList();
    selectSlip(slip, next);
}

// Opens the current order in the edit dialog. The slip and department are handed over before the
// dialog runs, since it loads on being shown, and the list is read again whether the user saved or
// cancelled.
void TfrmYJ_xmwh::TBtnEditClick()
{
    if (!m_ordersOpen || m_orders.empty())
        return;
    const int row = std::max(0, DBGridEhYw->currentRow());
    const qint64 slip = m_orders[row].integer(u"YJDJH0");
    if (!CheckCardReadForRow(row))
        return;
    TfrmYJ_XmEdit edit(m_db, this);
    edit.OpenerDeptId = OpenerDeptId;
    edit.SlipNo = slip;
    if (!m_orders[row].isNull(u"YJFZH0")) {
        // A grouped order keeps the quantity of its group.
        edit.UMEdtSL->setEnabled(false);
        // The text is given the palette's grey placeholder colour so that the locked quantity also
        // looks locked.
        QPalette p = edit.UMEdtSL->palette();
        p.setColor(QPalette::Text, QApplication::palette().color(QPalette::Inactive, QPalette::PlaceholderText));
        edit.UMEdtSL->setPalette(p);
    }
    ui::runModal(edit);
    RefreshOrderList();
    selectSlip(slip, -1);
}

// The selected orders join the first one's group; all of them or none.
void TfrmYJ_xmwh::TBtnTZClick()
{
    const QList<int> rows = selectedRows();
    if (!m_ordersOpen || rows.size() < 2)
        return;
    std::vector<db::Row> chosen;
    for (int row : rows)
        chosen.push_back(m_orders[row]);
    // The whole selection is judged before anything is written, the head included. With the
    // selected slips 31, 32 and 35, in that order from the top, 32 and 35 are then sent to join
    // 31.
    if (const std::optional<QString> refusal = OrderDesk::groupRefusal(chosen)) {
        widgets::ShowAppMessage(*refusal, 2);
        return;
    }
    regroup(m_orders[rows.first()].integer(u"YJDJH0"), rows.mid(1));
}

// The selected orders leave their groups; all of them or none.
void TfrmYJ_xmwh::TBtnQxtzClick()
{
    const QList<int> rows = selectedRows();
    if (!m_ordersOpen || rows.isEmpty())
        return;
    // One row is enough here, unlike for grouping, because each order simply leaves its group.
    regroup(0, rows);
}

// `rows` join `head`'s group (head 0: leave their groups), in one save.
void TfrmYJ_xmwh::regroup(qint64 head, const QList<int>& rows)
{
    // Row numbers are turned into slip numbers while m_orders still matches the grid.
    std::vector<qint64> slips;
    for (int row : rows)
        slips.push_back(m_orders[row].integer(u"YJDJH0"));
    try {
        OrderDesk(m_db, CurrentOrderDeskUser(OpenerDeptId)).regroup(head, slips);
    } catch (const db::DbError& e) {
        widgets::ShowMessageForm(MaintenanceCaption, e.text());
    }
    // Read again after a failure as well, so the grid shows the groups as they are stored.
    RefreshOrderList();
}

// Looks the patient up again before listing, so that balance and bed are current too. m_cardRead
// is kept, so a patient chosen by card is not refused on refresh; when the look-up fails with a
// number in the box, the list stays closed.
void TfrmYJ_xmwh::TBtnRefreshClick()
{
    LookupPatientByNumber();
    if (m_patientId != 0 || UMEdtZYHGHH->text().trimmed().isEmpty())
        RefreshOrderList();
}

// The listed slips go back to the fee window; a list longer than the array keeps its first 200.
void TfrmYJ_xmwh::TBtnExitClick()
{
    ReturnSlips(ReturnedSlipNumbers, m_orders, m_ordersOpen);
    done(QDialog::Accepted);
}

// Enter is consumed in the number and card boxes, so the dialog does not get to act on it as well.
// Delete acts on release and first makes the grid it was pressed in the active one, so the key
// deletes an order or a detail item according to where the focus is. Alt+Y moves to the number
// box.
bool TfrmYJ_xmwh::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == UMEdtZYHGHH && isEnter(key)) {
            ui::guard(this, [this, key] { UMEdtZYHGHHKeyDown(key); });
            return true;
        }
        if (watched == EdtKH && isEnter(key)) {
            ui::guard(this, [this, key] { EdtKHKeyPress(key); });
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Delete && (watched == DBGridEhYw || watched == DBGridEhYwmx)) {
            m_activeGrid = static_cast<QTableWidget*>(watched);
            ui::guard(this, [this] { TBtnDeleteClick(); });
            return true;
        }
        if (k->key() == Qt::Key_Y && (k->modifiers() & Qt::AltModifier)) {
            UMEdtZYHGHH->setFocus();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && (watched == DBGridEhYw || watched == DBGridEhYwmx)) {
        m_activeGrid = static_cast<QTableWidget*>(watched);
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The edit window.

TfrmYJ_XmEdit::TfrmYJ_XmEdit(db::Connection& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYJ_XmEdit"));
    setWindowTitle(EditCaption);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    EdtZyhghh = orderWindowEdit(this, "EdtZyhghh");
    Edtxm = orderWindowEdit(this, "Edtxm");
    Edtxb = orderWindowEdit(this, "Edtxb");
    UMEdtCsrq = orderWindowEdit(this, "UMEdtCsrq");
    CmbBoxYe = named(new QComboBox(this), "CmbBoxYe");
    EdtBrlb = orderWindowEdit(this, "EdtBrlb");
    // These fields describe the patient of the order and are shown for information; they are still
    // read back in saveOrder to fill the form.
    for (QWidget* w : std::initializer_list<QWidget*>{EdtZyhghh, Edtxm, Edtxb, UMEdtCsrq, CmbBoxYe, EdtBrlb})
        w->setEnabled(false);
    EdtKb = orderWindowEdit(this, "EdtKb");
    EdtKb->setReadOnly(true);
    InpEdtSqxm = named(new widgets::TInputEditBDE(this), "InpEdtSqxm");
    InpEdtLczd = named(new widgets::TInputEditBDE(this), "InpEdtLczd");
    InpEdtLczd->setMaxLength(30);
    InpEdtBwmc = named(new widgets::TInputEditBDE(this), "InpEdtBwmc");
    EdtBz = orderWindowEdit(this, "EdtBz");
    EdtBz->setMaxLength(10);
    InpEdtYS = named(new widgets::TInputEditBDE(this), "InpEdtYS");
    InpEdtKdks = named(new widgets::TInputEditBDE(this), "InpEdtKdks");
    UMEdtSL = orderWindowEdit(this, "UMEdtSL");
    ECmbBQ = named(new QComboBox(this), "ECmbBQ");
    ECmbJcks = named(new QComboBox(this), "ECmbJcks");
    ChkBoxJz = named(new QCheckBox(QStringLiteral("急诊"), this), "ChkBoxJz");
    int row = 0, col = 0;
    // Three label and field pairs fit in a row before the column returns to 0. The sixteen calls
    // below fill five rows and one pair of the sixth, which leaves the emergency box at row 5,
    // column 2.
    auto add = [&](const char* label, QWidget* w) {
        form->addWidget(new QLabel(QString::fromUtf8(label), this), row, col);
        form->addWidget(w, row, col + 1);
        col += 2;
        if (col == 6) {
            col = 0;
            ++row;
        }
    };
    add("挂 号 号：", EdtZyhghh);
    add("姓名：", Edtxm);
    add("性别：", Edtxb);
    add("出生日期：", UMEdtCsrq);
    add("婴儿：", CmbBoxYe);
    add("类别：", EdtBrlb);
    add("科别：", EdtKb);
    add("申请项目：", InpEdtSqxm);
    add("临床诊断：", InpEdtLczd);
    add("部    位：", InpEdtBwmc);
    add("备   注：", EdtBz);
    add("开单医生：", InpEdtYS);
    add("申请科室：", InpEdtKdks);
    add("数   量：", UMEdtSL);
    add("病区：", ECmbBQ);
    add("执行科室：", ECmbJcks);
    form->addWidget(ChkBoxJz, row, col);
    layout->addLayout(form);

    LstVwMxxm = named(new QTreeWidget(this), "LstVwMxxm");
    LstVwMxxm->setHeaderLabels({QStringLiteral("  明  细  项  目"), QStringLiteral("数量")});
    LstVwMxxm->setRootIsDecorated(false);
    LstVwMxxm->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(LstVwMxxm, 1);
    auto* bottom = new QHBoxLayout;
    Edit1 = orderWindowEdit(this, "Edit1");
    Edit1->setEnabled(false);
    bottom->addWidget(new QLabel(QStringLiteral("明细项目数量："), this));
    bottom->addWidget(Edit1);
    bottom->addStretch();
    BtnSave = named(new QPushButton(QStringLiteral("保存(&S)"), this), "BtnSave");
    BtnCancel = named(new QPushButton(QStringLiteral("退出(&E)"), this), "BtnCancel");
    // A dialog's push buttons are auto-default in Qt, which would let Enter press Save; here Enter
    // moves from field to field instead.
    BtnSave->setAutoDefault(false);
    BtnCancel->setAutoDefault(false);
    bottom->addWidget(BtnSave);
    bottom->addWidget(BtnCancel);
    layout->addLayout(bottom);

    setupLookups();
    // Both signals lead to the same handler. It returns without effect until an item has really
    // been chosen, so running at each typed letter does no harm to the detail list.
    connect(InpEdtSqxm, &QLineEdit::textChanged, this, [this] { ui::guard(this, [this] { InpEdtSqxmMChange(); }); });
    connect(InpEdtSqxm, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { InpEdtSqxmMChange(); }); });
    // Doctor, department and diagnosis keep the chosen row beside the visible text; emptying the
    // text has to drop that row too, or the old id would still be saved.
    for (widgets::TInputEditBDE* e : {InpEdtLczd, InpEdtYS, InpEdtKdks})
        ForgetChoiceWhenEmptied(e);
    connect(LstVwMxxm, &QTreeWidget::currentItemChanged, this, [this] { LstVwMxxmSelect(); });
    // The quantity box belongs to the current entry, so a tick set or removed there enables or
    // disables it at once; changes to other entries leave it alone.
    connect(LstVwMxxm, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (item == LstVwMxxm->currentItem())
            Edit1->setEnabled(item->checkState(0) == Qt::Checked);
    });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { Edit1Exit(); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnSaveClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Has to stay last: findChildren sees the widgets that exist at this moment, so one created
    // further down would miss the Enter and digit handling.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

TfrmYJ_XmEdit::~TfrmYJ_XmEdit() = default;

void TfrmYJ_XmEdit::setupLookups()
{
    SetupOrderItemLookup(InpEdtSqxm);
    // Starting values for the item look-up; FormShow replaces them with the patient's own classes
    // once the order is known.
    SetOrderItemSource(InpEdtSqxm, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"));
    SetupDiagnosisLookup(InpEdtLczd, widgets::TSRMValue::svPYM);
    SetupBodyPartLookup(InpEdtBwmc);
    SetupDoctorLookup(InpEdtYS, QStringLiteral("BM_YGBM00"));
    InpEdtYS->QueryOption.FilterStr = QStringLiteral("(YGXZ00 LIKE '%0%' OR YGXZ00 LIKE '%1%')");
    SetupDeptLookup(InpEdtKdks, QStringLiteral("BM_BMBM00"));
    InpEdtKdks->QueryOption.FilterStr = QStringLiteral("BMXZ00 IN ('0', '1', '5', '9') AND FLAG00 = '1'");
}

// Loads once. A second showing after a successful load keeps what the user has entered, while an
// unsuccessful load is tried again.
void TfrmYJ_XmEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_loaded)
        ui::guard(this, [this] { FormShow(); });
}

// Adds one line to the detail list with its item id and code; the id is what FormShow later
// compares with the saved details.
void TfrmYJ_XmEdit::addEntry(const QString& caption, const QString& quantity, const QString& itemId, const QString& code,
                             bool ticked)
{
    AddDetailEntry(LstVwMxxm, {caption, quantity}, itemId, code, ticked);
}

// Loads the order and then its choices. Where it returns early, for slip 0 or an order no longer
// found, m_loaded stays false and Save does nothing.
void TfrmYJ_XmEdit::FormShow()
{
    m_slip = SlipNo;
    if (m_slip == 0)
        return;
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT BRID00, ZYGHID, YJDJH0, YJFZH0, ZYHGHH, BRXM00, YEXM00, ZLXMJC, XB0000, CSRQ00, KDYSXM, KDKSMC, "
                       "ZLXMID, ZDID00, JZBZ00, BWMC00, BZ0000, ZDMC00, MZZYBZ, KDKSBH, KDYS00, SL0000, YJKSBH, ZXKSMC "
                       "FROM VW_YJ_YW0000_WZX WHERE XMZT00 IN ('0', '5', '1') AND YJDJH0 = :no"),
        {{QStringLiteral("no"), m_slip}});
    // The query accepts the same three XMZT00 states as the list, so an order that has left them
    // since the list was read is not found and the user is asked to refresh.
    if (rows.empty()) {
        widgets::ShowAppMessage(QStringLiteral("该项目已经改变,请刷新后再操作！"), 0);
        return;
    }
    const db::Row& o = rows.first();
    // While this is set, writing the item name does not run InpEdtSqxmMChange, which would rebuild
    // the detail list behind the load.
    m_loading = true;
    EdtZyhghh->setText(o.str(u"ZYHGHH"));
    m_patientId = o.integer(u"BRID00");
    m_visitId = o.integer(u"ZYGHID");
    m_flag = o.str(u"MZZYBZ").trimmed();
    Edtxm->setText(o.str(u"BRXM00"));
    Edtxb->setText(o.str(u"XB0000"));
    UMEdtCsrq->setText(common::FormatYmdHm(o.str(u"CSRQ00").trimmed(), QString()));
    // Admissions (and so their infants and wards) are not kept here: the order's own infant only.
    CmbBoxYe->clear();
    CmbBoxYe->addItem(QString());
    if (!o.str(u"YEXM00").trimmed().isEmpty())
        CmbBoxYe->addItem(o.str(u"YEXM00").trimmed());
    // Selects the infant when there is one at index 1, otherwise the blank entry at index 0.
    CmbBoxYe->setCurrentIndex(CmbBoxYe->count() - 1);
    ECmbBQ->clear();
    EdtKb->setText(o.str(u"KDKSMC"));
    UMEdtSL->setText(QString::number(o.number(u"SL0000")));
    // Noted for LoadExecutingDeptChoices, which offers this department even when the item's own
    // list lacks it.
    m_execDeptId = o.integer(u"YJKSBH");
    m_execDeptName = o.str(u"ZXKSMC");
    ChkBoxJz->setChecked(o.str(u"JZBZ00").trimmed() == u"Y");

    m_itemId = o.integer(u"ZLXMID");
    m_itemCode = m_db.queryValue(QStringLiteral("SELECT ZLXMBH FROM BM_ZLZD00 WHERE ZLXMID = :id"), {{QStringLiteral("id"), m_itemId}})
                     .toString();
    InpEdtSqxm->setText(o.str(u"ZLXMJC"));
    // The choice is filled in by hand as if the user had picked it from the look-up: name at
    // position 0, code at 1, id at 4. saveChecks and saveOrder read these positions, so an
    // untouched field is saved with its stored id. The diagnosis has its code at position 1, while
    // doctor and department have their ids at 4.
    InpEdtSqxm->ResultValues = {o.str(u"ZLXMJC"), m_itemCode, QString(), QString(), QString::number(m_itemId)};
    InpEdtLczd->setText(o.str(u"ZDMC00"));
    InpEdtLczd->ResultValues = {o.str(u"ZDMC00"), o.str(u"ZDID00").trimmed(), QString(), QString()};
    InpEdtBwmc->setText(o.str(u"BWMC00"));
    EdtBz->setText(o.str(u"BZ0000"));
    InpEdtKdks->setText(o.str(u"KDKSMC"));
    InpEdtKdks->ResultValues = {o.str(u"KDKSMC"), QString(), QString(), QString(), o.str(u"KDKSBH")};
    m_deptId = o.integer(u"KDKSBH");
    InpEdtYS->setText(o.str(u"KDYSXM"));
    InpEdtYS->ResultValues = {o.str(u"KDYSXM"), QString(), QString(), QString(), o.str(u"KDYS00")};
    m_doctorId = o.integer(u"KDYS00");
    EdtBrlb->setText(m_flag == u"1" ? QStringLiteral("住院") : QStringLiteral("门诊"));

    // The item's detail items, unticked (the item itself when it has none), then the saved ones
    // ticked with their quantities.
    LstVwMxxm->clear();
    const db::ResultSet subs = m_db.query(
        QStringLiteral("SELECT ZLXMJC, ZXMID0 AS ZLXMID, GDXMBZ, JGDW00, CKZ000, ZXMBH0 AS ZLXMBH FROM VW_YS_YWMXXM "
                       "WHERE SJXMID = :item ORDER BY ZXMBH0"),
        {{QStringLiteral("item"), m_itemId}});
    // Entries start unticked and without quantity; the saved details below decide which are
    // ticked. An item without detail items stands for itself and is ticked from the start, so the
    // rule of at least one ticked entry can be met.
    for (const db::Row& r : subs)
        addEntry(r.str(u"ZLXMJC"), QString(), r.str(u"ZLXMID"), r.str(u"ZLXMBH"), false);
    if (subs.empty())
        addEntry(InpEdtSqxm->text(), QString(), QString::number(m_itemId), m_itemCode, true);
    const db::ResultSet saved = m_db.query(
        QStringLiteral("SELECT b.ZLXMID, a.SL0000 FROM YJ_YWMX00 a JOIN BM_ZLZD00 b ON a.ZLXMID = b.ZLXMID "
                       "WHERE a.YJDJH0 = :no AND b.ZLXMBH IN (SELECT CASE WHEN LENGTH(d.ZLXMBH) = 13 THEN SUBSTR(d.ZLXMBH, 1, 10) "
                       "ELSE d.ZLXMBH END FROM YJ_YWMX00 c JOIN BM_ZLZD00 d ON c.ZLXMID = d.ZLXMID WHERE c.YJDJH0 = :no)"),
        {{QStringLiteral("no"), m_slip}});
    // Saved details are matched to entries by item id, not by name or position. Both ids are
    // compared as trimmed text because the entry holds its id as a string.
    for (int i = 0; i < LstVwMxxm->topLevelItemCount(); ++i) {
        QTreeWidgetItem* e = LstVwMxxm->topLevelItem(i);
        for (const db::Row& r : saved)
            if (e->data(0, Qt::UserRole).toString().trimmed() == r.str(u"ZLXMID").trimmed()) {
                e->setCheckState(0, Qt::Checked);
                e->setText(1, QString::number(r.number(u"SL0000")));
            }
    }
    // Needs m_itemId and m_execDeptId, both set further up.
    LoadExecutingDeptChoices(m_execDeptName);

    // The item look-up offers what the patient's classes may order.
    QString insKind = QStringLiteral("0"), insClass = QStringLiteral("0"), feeClass = QStringLiteral("1");
    if (m_patientId > 0) {
        // If the classes cannot be read the user is told and the load goes on with the defaults 0,
        // 0 and 1, so the order can still be opened; a blank class falls back to the same values.
        try {
            const db::StoredProc sp = FindVisitByPatient(m_db, m_patientId);
            insKind = sp.str(QStringLiteral("PYBLB00")).trimmed();
            insClass = sp.str(QStringLiteral("PYBBRLB")).trimmed();
            feeClass = sp.str(QStringLiteral("PFBBH00")).trimmed();
        } catch (const db::DbError& e) {
            widgets::ShowMessageForm(EditCaption, e.text());
        }
    }
    SetOrderItemSource(InpEdtSqxm, insKind.isEmpty() ? QStringLiteral("0") : insKind, insClass.isEmpty() ? QStringLiteral("0") : insClass,
                       feeClass.isEmpty() ? QStringLiteral("1") : feeClass);
    m_loading = false;
    // Set as the last step, so an error thrown earlier leaves the window unable to save a
    // half-loaded order.
    m_loaded = true;
}

// The departments that can execute the item, with the order's own; one is chosen when there is
// one, else the order's own.
void TfrmYJ_XmEdit::LoadExecutingDeptChoices(const QString& ownName)
{
    ECmbJcks->clear();
    const db::ResultSet rows = m_db.query(QStringLiteral("SELECT BMMC00, BMBH00 FROM VW_YS_YJZXKS WHERE ZLXMID = :item ORDER BY BMBH00"),
                                          {{QStringLiteral("item"), m_itemId}});
    for (const db::Row& r : rows)
        ECmbJcks->addItem(r.str(u"BMMC00"), int(r.integer(u"BMBH00")));
    // The department ids are held as int in the list and looked up as int. An order without an
    // executing department, id 0, adds nothing.
    if (m_execDeptId > 0 && ECmbJcks->findData(int(m_execDeptId)) < 0)
        ECmbJcks->addItem(ownName, int(m_execDeptId));
    // With departments 12 and 15 listed and 15 on the order, index 1 is chosen; with 20 on the
    // order, 20 is appended and chosen at index 2. If several are listed and none matches,
    // findData gives -1, nothing is selected, and saveChecks asks the user to choose.
    ECmbJcks->setCurrentIndex(ECmbJcks->count() == 1 ? 0 : ECmbJcks->findData(int(m_execDeptId)));
}

// Rebuilds the detail list when another item is chosen. Text that is merely being typed changes
// nothing, since the five look-up values are needed for the code at position 1 and the id at
// position 4; emptying the field clears both the choice and the details.
void TfrmYJ_XmEdit::InpEdtSqxmMChange()
{
    if (m_loading)
        return;
    if (InpEdtSqxm->text().trimmed().isEmpty()) {
        InpEdtSqxm->ResultValues.clear();
        LstVwMxxm->clear();
        return;
    }
    if (!chosen(InpEdtSqxm) || InpEdtSqxm->ResultValues.size() < 5)
        return;
    m_itemCode = InpEdtSqxm->ResultValues.value(1).trimmed();
    m_itemId = InpEdtSqxm->ResultValues.value(4).trimmed().toLongLong();
    LstVwMxxm->clear();
    // The items whose code extends the item's by three characters or more and that may be ordered.
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT ZLXMID, ZLXMJC, ZLXMBH, GDXMBZ FROM VW_BM_ZLZD00 WHERE UPPER(ZLXMBH) LIKE UPPER(:code) "
                       "AND LENGTH(ZLXMBH) <= 10 AND SFYXSQ = 'Y' ORDER BY ZLXMBH"),
        {{QStringLiteral("code"), m_itemCode + QStringLiteral("___%")}});
    // In the LIKE pattern each underscore takes one character: for item code "0501" the entry
    // "0501001" is listed and "050101" is not. Codes longer than ten characters are left out.
    // Items marked 'Y' in GDXMBZ come already ticked.
    for (const db::Row& r : rows)
        addEntry(r.str(u"ZLXMJC"), QString(), r.str(u"ZLXMID"), r.str(u"ZLXMBH"), r.str(u"GDXMBZ").trimmed() == u"Y");
    if (rows.empty())
        addEntry(InpEdtSqxm->ResultValues.value(0), QString(), QString::number(m_itemId), m_itemCode, true);
}

// Works out the executing department for the chosen item. It is called from eventFilter before the
// field handles the key, so it sees the choice as it was before that key.
void TfrmYJ_XmEdit::InpEdtSqxmKeyDown(int key)
{
    if (isEnter(key) || !chosen(InpEdtSqxm))
        return;
    // Passed an empty name, the requester fallback is recognisable: here it is the login department.
    ResolveExecutingDept(m_db, InpEdtSqxm->ResultValues.value(4).trimmed().toLongLong(), OpenerDeptId, ECmbJcks, QString());
    // One entry with no name and the opener's id can come from nowhere but the fallback, since the
    // name passed in was empty. It is replaced so that the box shows a readable department name.
    if (ECmbJcks->count() == 1 && ECmbJcks->itemText(0).isEmpty() && ECmbJcks->itemData(0).toInt() == OpenerDeptId) {
        ECmbJcks->clear();
        ECmbJcks->addItem(session::gDepartmentName, session::gDepartmentId);
        ECmbJcks->setCurrentIndex(0);
    }
}

// Shows the quantity of the current entry; it can be changed while the entry is ticked. With no
// current entry, as after the list is cleared, the box is emptied and disabled.
void TfrmYJ_XmEdit::LstVwMxxmSelect()
{
    QTreeWidgetItem* e = LstVwMxxm->currentItem();
    Edit1->setEnabled(e && e->checkState(0) == Qt::Checked);
    Edit1->setText(e ? e->text(1) : QString());
}

// Writes the quantity back into the list, which is where saveOrder reads it. It goes to the entry
// that is current when editing ends, and is dropped if there is none.
void TfrmYJ_XmEdit::Edit1Exit()
{
    if (QTreeWidgetItem* e = LstVwMxxm->currentItem())
        e->setText(1, Edit1->text());
}

// Checks run in a fixed order and the first failure ends them, naming the control to go to. For
// the item a real choice is required; doctor and department need text here, and saveOrder settles
// their ids.
bool TfrmYJ_XmEdit::saveChecks()
{
    if (InpEdtSqxm->text().trimmed().isEmpty() || !chosen(InpEdtSqxm))
        return Refuse(QStringLiteral("诊疗项目必须填写"), 0, InpEdtSqxm);
    if (InpEdtYS->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("开单医生必须填写"), 0, InpEdtYS);
    if (InpEdtKdks->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("开单科室必须填写"), 0, InpEdtKdks);
    if (UMEdtSL->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("数量必须填写"), 0, UMEdtSL);
    if (ECmbJcks->currentIndex() < 0)
        return Refuse(QStringLiteral("该项目有两个以上执行科室，请选择其中一个！"), 1, ECmbJcks);
    if (!AnyTicked(LstVwMxxm))
        return Refuse(QStringLiteral("明细项目至少要选择一个！"), 0, LstVwMxxm);
    const QString birth = UMEdtCsrq->text().trimmed();
    if (!birth.isEmpty() && !widgets::IsValidDateText(birth))
        return Refuse(QStringLiteral("日期格式应象2000.01.01"), 0, UMEdtCsrq);
    if (m_flag == u"1" && ECmbBQ->currentIndex() < 0)
        return Refuse(QStringLiteral("住院病人要选择病区!"), 0, ECmbBQ);
    return true;
}

// The order, its detail items and its estimate in one save; a failure undoes all of it and the
// window stays open.
bool TfrmYJ_XmEdit::saveOrder()
{
    const QString birthText = UMEdtCsrq->text().trimmed();
    const QString birth = birthText.isEmpty() ? QString() : BirthDateParam(birthText);
    // A diagnosis counts when it was chosen from the look-up; typed text alone is sent as no code.
    // Doctor and department instead fall back on the ids loaded with the order when there is no
    // choice.
    const QString diagnosis = InpEdtLczd->text().isEmpty() || !chosen(InpEdtLczd) ? QString() : InpEdtLczd->ResultValues.value(1).trimmed();
    const qint64 doctor = chosen(InpEdtYS) ? InpEdtYS->ResultValues.value(4).trimmed().toLongLong() : m_doctorId;
    const qint64 dept = chosen(InpEdtKdks) ? InpEdtKdks->ResultValues.value(4).trimmed().toLongLong() : m_deptId;
    OrderForm form;
    form.slip = m_slip;
    form.patientName = Edtxm->text();
    form.birthDate = birth;
    form.sex = Edtxb->text();
    form.infantName = CmbBoxYe->currentText();
    form.emergency = ChkBoxJz->isChecked();
    form.bodyPart = InpEdtBwmc->text();
    form.diagnosisCode = diagnosis;
    form.remark = EdtBz->text();
    form.requestingDeptId = dept;
    form.doctorId = doctor;
    form.itemId = m_itemId;
    form.quantity = UMEdtSL->text().trimmed().toDouble();
    form.execDeptId = ECmbJcks->currentData().toInt();
    form.kind = m_flag;
    form.wardId = ECmbBQ->currentData().toLongLong();
    // An entry without a quantity counts one.
    form.details = TickedDetails(LstVwMxxm, [](const QTreeWidgetItem* entry) {
        return entry->text(1).trimmed().isEmpty() ? 1.0 : entry->text(1).trimmed().toDouble();
    });
    try {
        // changeOrder reports failure by throwing, so reaching the next line means the save
        // succeeded.
        OrderDesk(m_db, CurrentOrderDeskUser(OpenerDeptId)).changeOrder(form);
        return true;
    } catch (const db::DbError& e) {
        widgets::ShowMessageForm(EditCaption, e.text());
        return false;
    }
}

// The order of the tests matters: an order that was not loaded is not checked, and one that fails
// a check is not sent. The window closes after a successful save and otherwise stays open with the
// entries intact.
void TfrmYJ_XmEdit::BtnSaveClick()
{
    if (!m_loaded || !saveChecks() || !saveOrder())
        return;
    widgets::ShowAppMessage(QStringLiteral("项目修改成功！"), 2);
    done(QDialog::Accepted);
}

// Enter moves to the next control before the control sees it; the detail quantity takes digits only.
bool TfrmYJ_XmEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (isEnter(k->key())) {
            // Applies to every widget the filter was installed on, the buttons included, so Enter
            // on Save moves on instead of saving.
            focusNextChild();
            return true;
        }
        // Tab, Backtab and Escape are let through so that the user can still leave the quantity
        // box and close the window.
        if (watched == Edit1 && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab && k->key() != Qt::Key_Escape) {
            const QString t = k->text();
            if (t.size() != 1 || t.at(0) < QChar(u'0') || t.at(0) > QChar(u'9'))
                return true;
        }
        // The event is not consumed here: after the department has been worked out, the key goes
        // on to the item field and edits it as usual.
        if (watched == InpEdtSqxm)
            ui::guard(this, [this, k] { InpEdtSqxmKeyDown(k->key()); });
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace his::charge
