/*
 * Collects outpatient invoices into a group and merges that group into a slip that is saved and
 * printed. A query or a change of class loads the open slip into m_group, then the invoices that
 * can still be picked, then the group number; adding and removing work on m_group in memory until
 * SaveSlipGroup writes it. LoadOpenSlip has to come before LoadAvailableInvoices, whose filter
 * uses both the open slip and the group. m_available holds the serial of each row in the upper
 * table and must change in step with it. The Queried fields remember the class and month the group
 * belongs to, so that a later change of the inputs is noticed.
 */
#include "TfrmMZSF_JZDGL0.h"

#include "UnitLookup.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/Widgets.h"
#include "session/LoginValues.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"
#include "slips/ui/PublicMedicalGroupSlip.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::accounts {

namespace {

// Tab is left to move between widgets, not cells, so the keyboard can get out of the table. Its
// cells are not editable by the operator.
QTableWidget* slipTable(QWidget* parent, const char* name, const QStringList& titles)
{
    auto* t = new QTableWidget(0, int(titles.size()), parent);
    t->setObjectName(S(name));
    t->setHorizontalHeaderLabels(titles);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setTabKeyNavigation(false);
    return t;
}

// Without the editable and checkable flags the cell can only be selected.
QTableWidgetItem* cellOf(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

TfrmMZSF_JZDGL0::TfrmMZSF_JZDGL0(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_JZDGL0"));
    setWindowTitle(S("门诊记账单管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    const auto date = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(S(name));
        d->setDisplayFormat(S("yyyy-MM-dd"));
        return d;
    };
    edCZRQ00 = date("edCZRQ00");
    edCZRQ00_End = date("edCZRQ00_End");
    edCZY000 = new widgets::TInputEditBDE(this);
    edCZY000->setObjectName(S("edCZY000"));
    edCZY000->setDataBaseName(S("His_DB"));
    edCZY000->QueryOption = widgets::StaffLookup(S("VW_SF_SFY000"));
    // A 0 in a Qt mask permits a digit but does not require one, so the text can be incomplete.
    // BtnQueryClick therefore checks it with CheckMergeMonth before using it.
    UserMaskEdit1 = printing::namedEdit(this, "UserMaskEdit1");
    UserMaskEdit1->setInputMask(S("0000-00;_"));
    BtnQuery = printing::namedButton(this, "BtnQuery", "查询(&U)");
    BitBtn3 = printing::namedButton(this, "BitBtn3", "退出(&X)");
    COM_JZDLB = new QComboBox(this);
    COM_JZDLB->setObjectName(S("COM_JZDLB"));
    EdtGFZH = printing::namedEdit(this, "EdtGFZH");
    LblKXFPS = new QLabel(this);
    LblKXFPS->setObjectName(S("LblKXFPS"));
    DBGridEh1 = slipTable(this, "DBGridEh1",
                          {S("标志"), S("流水号"), S("票据序号"), S("病历号"), S("挂号号"), S("病人姓名"), S("性别"), S("公费证号"), S("金额"),
                           S("操作员"), S("操作日期"), S("操作时间")});
    DBGridEh1->setToolTip(S("双点鼠标,则直接添加到分组列表中"));
    btnAdd = printing::namedButton(this, "btnAdd", "添加(&A)");
    BtnBatAdd = printing::namedButton(this, "BtnBatAdd", "批量添加(&B)");
    btnDel = printing::namedButton(this, "btnDel", "撤消(&D)");
    // Like a speed button it takes no focus: it removes the row selected in the group list.
    btnDel->setFocusPolicy(Qt::NoFocus);
    BtnMerge = printing::namedButton(this, "BtnMerge", "发票合并");
    LBLXZFPS = new QLabel(this);
    LBLXZFPS->setObjectName(S("LBLXZFPS"));
    L_zb = new QLabel(S("(第 1 组)"), this);
    L_zb->setObjectName(S("L_zb"));
    SGrid = slipTable(this, "SGrid",
                      {S(""), S("流水号"), S("票据序号"), S("病历号"), S("挂号号"), S("病人姓名"), S("公医证号"), S("性别"), S("操作日期"),
                       S("操作时间"), S("操作员"), S("金额"), S("BRID00")});
    // The last column carries the patient number, which showGroup fills but the operator does not
    // see.
    SGrid->setColumnHidden(12, true);
    SGrid->verticalHeader()->hide();

    auto* query = new QHBoxLayout;
    query->addWidget(new QLabel(S("操作日期"), this));
    query->addWidget(edCZRQ00);
    query->addWidget(new QLabel(S("至"), this));
    query->addWidget(edCZRQ00_End);
    query->addWidget(new QLabel(S("操作员"), this));
    query->addWidget(edCZY000);
    query->addWidget(new QLabel(S("合并月份"), this));
    query->addWidget(UserMaskEdit1);
    query->addWidget(BtnQuery);
    query->addWidget(BitBtn3);
    auto* available = new QHBoxLayout;
    available->addWidget(new QLabel(S("可选发票列表:"), this));
    available->addWidget(new QLabel(S("记帐单类别："), this));
    available->addWidget(COM_JZDLB);
    available->addWidget(new QLabel(S("公医证号:"), this));
    available->addWidget(EdtGFZH);
    available->addWidget(new QLabel(S("(&F7)"), this));
    available->addWidget(LblKXFPS);
    auto* group = new QHBoxLayout;
    group->addWidget(new QLabel(S("选中发票列表:"), this));
    for (QWidget* w : std::initializer_list<QWidget*>{btnAdd, BtnBatAdd, btnDel, BtnMerge, LBLXZFPS, L_zb})
        group->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(S("查询门诊发票信息"), this);
    box->setLayout(query);
    layout->addWidget(box);
    layout->addLayout(available);
    layout->addWidget(DBGridEh1);
    layout->addLayout(group);
    layout->addWidget(SGrid);

    // Every handler wrapped here reports its exceptions through ui::guard; f is copied since the
    // connection outlives the constructor.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(btnAdd, &QPushButton::clicked, this, guarded([this] { btnAddClick(); }));
    connect(BtnBatAdd, &QPushButton::clicked, this, guarded([this] { BtnBatAddClick(); }));
    connect(btnDel, &QPushButton::clicked, this, guarded([this] { btnDelClick(); }));
    connect(BtnMerge, &QPushButton::clicked, this, guarded([this] { BtnMergeClick(); }));
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    // The first click of the pair already makes the row current, so the add handler finds it
    // without being given the row.
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, guarded([this] { btnAddClick(); }));
    connect(SGrid, &QTableWidget::cellDoubleClicked, this, guarded([this] { btnDelClick(); }));
    connect(COM_JZDLB, &QComboBox::currentIndexChanged, this, guarded([this] { COM_JZDLBChange(); }));
    // The certificate number filters one load only: the list is read while the text is still
    // there, and clearing it first would drop the filter. Later loads then run without it.
    connect(EdtGFZH, &QLineEdit::returnPressed, this, guarded([this] {
        LoadAvailableInvoices();
        EdtGFZH->clear();
        DBGridEh1->setFocus();
    }));
    // Key presses go to the widget with the focus, so F7 is watched on each of these as well as on
    // the window.
    for (QWidget* w : std::initializer_list<QWidget*>{this, DBGridEh1, SGrid, EdtGFZH, UserMaskEdit1, COM_JZDLB})
        w->installEventFilter(this);
}

void TfrmMZSF_JZDGL0::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        PendingAdditions = false;
        ServerDateAtOpening = hisDb().serverNow();
        UserMaskEdit1->setText(ServerDateAtOpening.toString(S("yyyy-MM")));
        // Equal to the field from the start, so that BtnMergeClick does not take the preset month
        // for a change.
        QueriedMonth = UserMaskEdit1->text();
        OpenSlipId = -1;
        const QDate today = his::clock().now().date();
        edCZRQ00->setDate(today);
        edCZRQ00_End->setDate(today);
        applyOperatorLookupSettings(*edCZY000);
        // Filling the box would otherwise run COM_JZDLBChange and query for each move of the
        // index. The blocker lasts to the end of this lambda, so choosing the first class below is
        // silent too, and the lists stay empty until the operator queries.
        const QSignalBlocker quiet(COM_JZDLB);
        COM_JZDLB->clear();
        for (const db::Row& r : hisDb().query(S("SELECT DISTINCT HZDLB0, HZDMC0 FROM BM_GYFPHZ WHERE SFYX00 = 'Y' ORDER BY HZDLB0")))
            COM_JZDLB->addItem(r.str(u"HZDMC0"), r.integer(u"HZDLB0"));
        InvoiceLimit = SlipInvoiceLimit(hisDb());
        COM_JZDLB->setCurrentIndex(COM_JZDLB->count() > 0 ? 0 : -1);
        // Matches the box's index, so classChanged() reports no change before the first query.
        QueriedClassIndex = COM_JZDLB->currentIndex();
        showGroup();
        btnAdd->setEnabled(false);
    });
}

// Index -1, as when no class is set up, has no item data and yields 0.
qint64 TfrmMZSF_JZDGL0::classIdAt(int index) const { return COM_JZDLB->itemData(index).toLongLong(); }

QString TfrmMZSF_JZDGL0::month6() const { return MergeMonthDigits(UserMaskEdit1->text()); }

// Tells the operator and returns true when the selected class is not the one the group was loaded
// for. COM_JZDLBChange updates the index only after its loads succeed, so after a failed load
// adding, removing and merging are refused until a new query.
bool TfrmMZSF_JZDGL0::classChanged()
{
    if (COM_JZDLB->currentIndex() == QueriedClassIndex)
        return false;
    widgets::ShowInfoBox(S("记帐单类别\"") + COM_JZDLB->itemText(QueriedClassIndex) + S("\"已经变更，请点击\"查询\"按钮后再重试！"));
    return true;
}

void TfrmMZSF_JZDGL0::LoadOpenSlip()
{
    m_group.clear();
    // The accounts:: prefix is needed because this method has the same name and hides the free
    // function.
    const OpenSlip open = accounts::LoadOpenSlip(hisDb(), classIdAt(COM_JZDLB->currentIndex()), month6(), InvoiceLimit);
    // A negative id means there is no open slip. OpenSlipId is not touched in that case, so
    // callers set it to -1 beforehand.
    if (open.id >= 0) {
        OpenSlipId = open.id;
        m_group = open.invoices;
    }
    showGroup();
}

void TfrmMZSF_JZDGL0::showGroup()
{
    SGrid->setRowCount(0);
    // An empty group still shows one blank row, so the table's row count is not the group size.
    // Code that needs the size reads m_group.
    SGrid->setRowCount(std::max<int>(1, int(m_group.size())));
    for (int r = 0; r < int(m_group.size()); ++r) {
        const GroupInvoice& g = m_group[size_t(r)];
        // The order has to follow the titles given to SGrid in the constructor; the first cell is
        // a running number from 1.
        const QStringList cells{QString::number(r + 1), QString::number(g.serial), g.number, g.record, g.registration, g.name,
                                g.certificate, g.sex, g.date, g.time, g.operatorName, g.amount.toString(2), QString::number(g.patient)};
        for (int c = 0; c < cells.size(); ++c)
            SGrid->setItem(r, c, cellOf(cells[c]));
    }
}

void TfrmMZSF_JZDGL0::LoadAvailableInvoices()
{
    AvailableFilter f;
    f.classId = classIdAt(COM_JZDLB->currentIndex());
    f.from = edCZRQ00->date().toString(S("yyyyMMdd"));
    f.to = edCZRQ00_End->date().toString(S("yyyyMMdd"));
    f.operatorName = edCZY000->text();
    f.certificate = EdtGFZH->text();
    f.openSlip = OpenSlipId;
    // Tells the query which invoices are in the group on screen, including those not saved yet.
    for (const GroupInvoice& g : m_group)
        f.listed.push_back(g.serial);
    const db::ResultSet rows = AvailableInvoices(hisDb(), f);
    DBGridEh1->setRowCount(0);
    DBGridEh1->setRowCount(rows.size());
    m_available.clear();
    static const char* const fields[] = {"PJH000", "FPBH00", "BRBLH0", "GHH000", "BRXM00", "BRXB00",
                                         "BRGFZH", "BRZJE0", "CZYXM0", "FPDYRQ", "FPDYSJ"};
    for (int r = 0; r < rows.size(); ++r) {
        auto* flag = new QTableWidgetItem(S("N"));
        // The check box can be toggled although the table allows no editing; BtnBatAddClick
        // collects the rows by it.
        flag->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        flag->setCheckState(Qt::Unchecked);
        DBGridEh1->setItem(r, 0, flag);
        // Field c goes to column c + 1, as column 0 holds the check box. Field 7, BRZJE0, lands in
        // column 8 and is the one formatted as money with two decimals.
        for (int c = 0; c < 11; ++c)
            DBGridEh1->setItem(r, c + 1,
                               cellOf(c == 7 ? rows[r].money(u"BRZJE0").toString(2) : rows[r].str(QString::fromLatin1(fields[c]))));
        m_available.push_back(rows[r].integer(u"PJH000"));
    }
    if (rows.size() > 0)
        DBGridEh1->setCurrentCell(0, 1);
    btnAdd->setEnabled(rows.size() > 0);
    ShowInvoiceCounts();
}

void TfrmMZSF_JZDGL0::ShowInvoiceCounts()
{
    LBLXZFPS->setText(S("共") + QString::number(m_group.size()) + S("张 "));
    LblKXFPS->setText(S("共") + QString::number(DBGridEh1->rowCount()) + S("张"));
}

// With n the last group number, a loaded group is labelled n and an empty one n + 1, the number to
// come. For n = 3 the label reads 3 or 4. It reads m_group, so it is called after LoadOpenSlip.
void TfrmMZSF_JZDGL0::showGroupLabel()
{
    const int n = LastGroupNumber(hisDb(), classIdAt(COM_JZDLB->currentIndex()), month6());
    L_zb->setText(S("第 ") + QString::number(m_group.empty() ? n + 1 : n) + S(" 组"));
}

void TfrmMZSF_JZDGL0::BtnQueryClick()
{
    const QString refused = CheckMergeMonth(UserMaskEdit1->text(), ServerDateAtOpening.date());
    if (!refused.isEmpty()) {
        widgets::ShowInfoBox(refused);
        return;
    }
    // Additions not yet written are saved without printing before the lists are replaced. This
    // must precede the assignments below, because SaveSlipGroup uses the queried class and month,
    // which are about to be overwritten. If saving fails, the query stops and the group stays on
    // screen.
    if (PendingAdditions && !m_group.empty() && UserMaskEdit1->text() == QueriedMonth && !SaveSlipGroup(false))
        return;
    OpenSlipId = -1;
    QueriedClassIndex = COM_JZDLB->currentIndex();
    QueriedMonth = UserMaskEdit1->text();
    LoadOpenSlip();
    LoadAvailableInvoices();
    showGroupLabel();
}

// Reads the invoice anew by its serial, since the upper table lacks fields that the group needs,
// such as the patient number. Nothing is appended when the read returns no invoice.
void TfrmMZSF_JZDGL0::appendInvoice(qint64 serial)
{
    if (const auto g = ReadGroupInvoice(hisDb(), serial))
        m_group.push_back(*g);
}

void TfrmMZSF_JZDGL0::btnAddClick()
{
    if (int(m_group.size()) >= InvoiceLimit) {
        widgets::ShowInfoBox(S("分组的发票数已经达到了") + QString::number(InvoiceLimit) + S("张，请进行发票合并操作！"));
        return;
    }
    PendingAdditions = true;
    if (classChanged())
        return;
    const int row = DBGridEh1->currentRow();
    if (row < 0 || row >= int(m_available.size())) {
        ui::message(this, S("提示"), S("请在\"门诊发票信息列表\"选择发票后,再进行本操作!"), ui::Icon::Question);
        return;
    }
    // The serial is taken from m_available before the entry is erased. Entry and table row then go
    // together, which keeps their indexes equal.
    appendInvoice(m_available[size_t(row)]);
    m_available.erase(m_available.begin() + row);
    DBGridEh1->removeRow(row);
    showGroup();
    ShowInvoiceCounts();
    btnAdd->setEnabled(DBGridEh1->rowCount() > 0);
    DBGridEh1->setFocus();
}

void TfrmMZSF_JZDGL0::BtnBatAddClick()
{
    std::vector<int> marked;
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->item(r, 0) && DBGridEh1->item(r, 0)->checkState() == Qt::Checked)
            marked.push_back(r);
    const int m = int(marked.size());
    // All marked invoices are added or none: with a limit of 10, 8 in the group and 3 marked, 11
    // exceeds 10 and the operator has to choose again.
    if (int(m_group.size()) + m > InvoiceLimit) {
        widgets::ShowInfoBox(S("选中的发票") + QString::number(m) + S("张,已添加的发票") + QString::number(m_group.size())
                           + S("张,分组的发票数不能超过") + QString::number(InvoiceLimit) + S("张，请重新选择发票！"));
        return;
    }
    PendingAdditions = true;
    if (classChanged())
        return;
    if (DBGridEh1->currentRow() < 0) {
        ui::message(this, S("提示"), S("请在\"门诊发票信息列表\"选择发票后,再进行本操作!"), ui::Icon::Question);
        return;
    }
    for (int r : marked)
        appendInvoice(m_available[size_t(r)]);
    // Removal runs from the bottom up so that the remaining indexes stay valid. With rows 1 and 4
    // marked, removing 1 first would move the other to 3.
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
        m_available.erase(m_available.begin() + *it);
        DBGridEh1->removeRow(*it);
    }
    showGroup();
    ShowInvoiceCounts();
    btnAdd->setEnabled(DBGridEh1->rowCount() > 0);
    DBGridEh1->setFocus();
}

void TfrmMZSF_JZDGL0::btnDelClick()
{
    if (classChanged())
        return;
    const int row = SGrid->currentRow();
    // The group table must have the focus, which it keeps when btnDel is clicked because that
    // button takes none. The running number column does not count as a selection, and the last
    // test rejects the blank row of an empty group.
    if (!SGrid->hasFocus() || row < 0 || SGrid->currentColumn() < 1 || row >= int(m_group.size())) {
        ui::message(this, S("提示"), S("请先选择分组记帐单列表的发票后,再进行本操作!"), ui::Icon::Question);
        return;
    }
    m_group.erase(m_group.begin() + row);
    showGroup();
    // The filter now lists one serial fewer, so the upper table is read again rather than patched.
    LoadAvailableInvoices();
    ShowInvoiceCounts();
    SGrid->setFocus();
    // Stays at the same position or moves up at the end: after removing row 2 of three, two rows
    // remain and min(2, 1) selects row 1. An emptied group still has its blank row 0.
    SGrid->setCurrentCell(std::min(row, SGrid->rowCount() - 1), 1);
}

bool TfrmMZSF_JZDGL0::SaveSlipGroup(bool print)
{
    try {
        // Saves under the class and month of the last load, not what the inputs show now.
        // OpenSlipId is -1 when no slip is open yet; the returned id is stored before printing, so
        // a repeat after a failed print goes to the same slip.
        const qint64 slip = accounts::SaveSlipGroup(hisDb(), OpenSlipId, classIdAt(QueriedClassIndex), MergeMonthDigits(QueriedMonth),
                                                    session::gOperatorId, m_group);
        PendingAdditions = false;
        OpenSlipId = slip;
        if (print) {
            // The slip is saved: a failing print is told, and merging again prints it again.
            slips::PrintPublicMedicalGroupSlip(slip, this);
            OpenSlipId = -1;
        }
    } catch (const std::exception& e) {
        ui::message(this, QString(), S("发票合并时发生错误!") + QString::fromUtf8(e.what()), ui::Icon::Warning);
        return false;
    }
    return true;
}

void TfrmMZSF_JZDGL0::BtnMergeClick()
{
    // The group belongs to the queried month, so a month edited since then needs a new query
    // before merging.
    if (UserMaskEdit1->text() != QueriedMonth) {
        widgets::ShowInfoBox(S("合并月份\"") + QueriedMonth + S("\"已经变更，请点击\"查询\"按钮后再重试！"));
        return;
    }
    if (classChanged())
        return;
    if (m_group.empty()) {
        ui::message(this, S("提示"), S("请先选择要分组的门诊发票后再进行本操作!"), ui::Icon::Question);
        return;
    }
    if (ui::message(this, S("打印确认"), S("确定要合并记账单吗?"), ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    if (!SaveSlipGroup(true))
        return;
    // The merged slip is finished with: the reload clears the group and looks for another open
    // slip of this class and month, and the invoice list and group number follow from that.
    OpenSlipId = -1;
    LoadOpenSlip();
    LoadAvailableInvoices();
    showGroupLabel();
}

// Starts afresh for the chosen class: the open slip and the pending mark are reset first, so
// nothing of the previous class is carried into the loads or saved by the next query.
void TfrmMZSF_JZDGL0::COM_JZDLBChange()
{
    OpenSlipId = -1;
    PendingAdditions = false;
    LoadOpenSlip();
    LoadAvailableInvoices();
    QueriedClassIndex = COM_JZDLB->currentIndex();
    showGroupLabel();
}

// Closes only after a Yes; the window is then deleted, as set in the constructor.
void TfrmMZSF_JZDGL0::BitBtn3Click()
{
    if (ui::message(this, S("退出确认"), S("确定退出门诊记账单管理吗?"), ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes)
        close();
}

bool TfrmMZSF_JZDGL0::eventFilter(QObject* watched, QEvent* event)
{
    // F7 jumps to the certificate field from any watched widget, and returning true keeps the key
    // from being handled there as well.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F7) {
        EdtGFZH->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace his::accounts
