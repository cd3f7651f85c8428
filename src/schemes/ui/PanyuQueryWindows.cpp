/*
 * Two kinds of query window, each built once and switched between residents and employees by the
 * scheme given to its constructor. The first asks for an insured person by identity or card number
 * and shows his data and approvals through the picker classes. The second lists the hospital's own
 * settlements from the database and then asks the insurer about the selected one. The small Tfrm
 * classes only fix the scheme, the object name and the title.
 */
#include "PanyuQueryWindows.h"

#include "platform/core/Clock.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "schemes/engine/EmployeeDiseasePicker.h"
#include "schemes/engine/EmployeeTherapy.h"
#include "schemes/engine/PanyuQueries.h"
#include "schemes/engine/ResidentDiseasePicker.h"
#include "schemes/ui/SchemeControls.h"

#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace his::schemes {

namespace {

// One cell of the person grid: the object name of its edit and the label under each scheme. A null
// edit name marks an empty cell. The same edit can mean different things, as edtCSRQ does:
// insurance state for residents, birth date for employees.
struct PersonField {
    const char* edit;
    const char* residentLabel;
    const char* employeeLabel;
};

// Four rows of the person's fields, as the two windows label them.
const PersonField PersonFields[][3] = {
    {{"edtbrxm", "姓    名", "姓    名"}, {"edtXB", "性    别", "性    别"}, {"edtCSRQ", "参保状态", "出生日期"}},
    {{"edtGMSFZH", "身份证号", "身份证号"}, {"edtYBKH", "医疗保险卡号", "医疗保险卡号"}, {nullptr, nullptr, nullptr}},
    {{"edtGZDW", "人员类别", "工作单位"}, {"edtCBRQ", "参保日期", "参保日期"}, {nullptr, nullptr, nullptr}},
    {{"edtSBZFJE", "医疗记帐金额", "基本医疗记帐金额"}, {"edtDBZFJE", "结算方式", "重大疾病补助可记帐金额"},
     {nullptr, nullptr, nullptr}}};

} // namespace

PanyuInsuredQueryWindow::PanyuInsuredQueryWindow(PanyuScheme scheme, QWidget* parent) : QWidget(parent), m_scheme(scheme)
{
    const bool residents = scheme == PanyuScheme::Residents;
    // Closing deletes the window, so it must be created with new, and no pointer to it may be used
    // after close().
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 507);
    auto* conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* row = new QHBoxLayout(conditions);
    edtBRZJBH = new QLineEdit(conditions);
    edtBRZJBH->setObjectName(QStringLiteral("edtBRZJBH"));
    edtZKBH = new QLineEdit(conditions);
    edtZKBH->setObjectName(QStringLiteral("edtZKBH"));
    btnQuery = schemeButton(conditions, "btnQuery", QStringLiteral("查询(&C)"));
    BtnClock = schemeButton(conditions, "BtnClock", QStringLiteral("退出(&X)"));
    row->addWidget(new QLabel(QStringLiteral("身份证号"), conditions));
    row->addWidget(edtBRZJBH);
    row->addWidget(new QLabel(QStringLiteral("医疗保险卡号"), conditions));
    row->addWidget(edtZKBH);
    row->addWidget(btnQuery);
    row->addWidget(BtnClock);

    auto* personBox = new QGroupBox(QStringLiteral(" 参保病人基本资料"), this);
    auto* grid = new QGridLayout(personBox);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const PersonField& f = PersonFields[r][c];
            if (!f.edit)
                continue;
            auto* edit = new QLineEdit(personBox);
            edit->setObjectName(QString::fromLatin1(f.edit));
            // Employees' data is read-only; the residents' edits accept typing.
            edit->setReadOnly(!residents);
            // Each field takes two grid columns, label then edit: field 2 of a row lands in
            // columns 4 and 5.
            grid->addWidget(new QLabel(QString::fromUtf8(residents ? f.residentLabel : f.employeeLabel), personBox), r, 2 * c);
            grid->addWidget(edit, r, 2 * c + 1);
        }
    // Looks the edits up by the object names set in the loop above. A name missing from
    // PersonFields would give a null pointer here, which btnQueryClick later dereferences.
    const auto edit = [this](const char* name) { return findChild<QLineEdit*>(QString::fromLatin1(name)); };
    edtbrxm = edit("edtbrxm");
    edtXB = edit("edtXB");
    edtCSRQ = edit("edtCSRQ");
    edtGMSFZH = edit("edtGMSFZH");
    edtYBKH = edit("edtYBKH");
    edtGZDW = edit("edtGZDW");
    edtCBRQ = edit("edtCBRQ");
    edtSBZFJE = edit("edtSBZFJE");
    edtDBZFJE = edit("edtDBZFJE");

    ckTSBZ00 = new QListWidget(this);
    ckTSBZ00->setObjectName(QStringLiteral("ckTSBZ00"));
    ckTSBZ00->setFont(QFont(QStringLiteral("宋体")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(personBox);
    layout->addWidget(new QLabel(QStringLiteral("参保病人门诊特定项目信息"), this));
    layout->addWidget(ckTSBZ00, 1);

    edtBRZJBH->installEventFilter(this);
    edtZKBH->installEventFilter(this);
    // The button is filtered as well, so that Enter triggers it and Escape closes the window while
    // it has the focus.
    btnQuery->installEventFilter(this);
    connect(btnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnQueryClick(); }); });
    connect(BtnClock, &QPushButton::clicked, this, &QWidget::close);
}

void PanyuInsuredQueryWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The focus is set on each show, after the base handler, so typing starts in the identity
    // number.
    edtBRZJBH->setFocus();
}

// Enter walks from identity number to card number to the query button, and there starts the query;
// Escape closes from any of the three. Handled keys return true so the widget does not see them
// again.
bool PanyuInsuredQueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtBRZJBH) {
                edtZKBH->setFocus();
                return true;
            }
            if (watched == edtZKBH) {
                btnQuery->setFocus();
                return true;
            }
            // The query is the form's default button.
            if (watched == btnQuery) {
                // Goes through click() rather than calling the handler, so the guard in the
                // clicked connection applies here too.
                btnQuery->click();
                return true;
            }
        } else if (key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PanyuInsuredQueryWindow::btnQueryClick()
{
    ui::DialogAsk ask(this);
    // One of the two numbers is enough. Blanks alone count as empty, though the texts are passed
    // on untrimmed.
    if (edtBRZJBH->text().trimmed().isEmpty() && edtZKBH->text().trimmed().isEmpty()) {
        ask.tell(QStringLiteral("错误"), QStringLiteral("请输入身份证号或医保卡号查询条件!"), Icon::Critical);
        edtBRZJBH->setFocus();
        return;
    }
    // Cleared before asking, so that approvals of an earlier person do not remain when no answer
    // comes.
    ckTSBZ00->clear();
    // The day is the database server's, so a wrong workstation clock does not shift the query.
    const QString today = hisDb().serverNow().toString(QStringLiteral("yyyyMMdd"));
    const std::optional<InsuredQueryAnswer> answer =
        QueryInsuredPerson(ask, hisDb(), m_scheme, edtBRZJBH->text(), edtZKBH->text(), today);
    if (!answer)
        return;
    // The pickers show a person and his approvals the same way: their edits and lines are reused.
    QStringList lines;
    // Hides which of the two picker types is behind it. The lambda holds a shared_ptr to the
    // picker, which keeps it alive after the branch that created it has ended.
    std::function<QString(const QString&)> field;
    if (m_scheme == PanyuScheme::Residents) {
        auto view = std::make_shared<ResidentDiseasePicker>(answer->person, answer->approvals, answer->approvalColumns);
        // The picker is used without being shown: ShowInsuredInfo prepares the texts first, then
        // its lines and edits are read.
        view->ShowInsuredInfo(QString());
        lines = view->lines();
        field = [view](const QString& control) { return view->edit(control); };
    } else {
        auto view = std::make_shared<EmployeeDiseasePicker>(answer->person, answer->approvals, QString());
        view->ShowInsuredInfo(QString());
        lines = view->lines();
        field = [view](const QString& control) { return view->edit(control); };
    }
    // The object name doubles as the key into the picker, so renaming an edit here would break the
    // lookup.
    for (QLineEdit* e : {edtbrxm, edtXB, edtCSRQ, edtGMSFZH, edtYBKH, edtGZDW, edtCBRQ, edtSBZFJE, edtDBZFJE})
        e->setText(field(e->objectName()));
    for (const QString& line : lines) {
        // Giving the list as parent appends the item and passes its ownership to the list.
        auto* item = new QListWidgetItem(line, ckTSBZ00);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

TfrmMZSF_PYJMYB_BRXXCX::TfrmMZSF_PYJMYB_BRXXCX(QWidget* parent) : PanyuInsuredQueryWindow(PanyuScheme::Residents, parent)
{
    setObjectName(QStringLiteral("frmMZSF_PYJMYB_BRXXCX"));
    setWindowTitle(QStringLiteral("番禺(居民)医保病人信息查询"));
}

TfrmMZSF_PYYB_BRXXCX::TfrmMZSF_PYYB_BRXXCX(QWidget* parent) : PanyuInsuredQueryWindow(PanyuScheme::Employees, parent)
{
    setObjectName(QStringLiteral("frmMZSF_PYYB_BRXXCX"));
    setWindowTitle(QStringLiteral("番禺医保病人信息查询"));
}

namespace {

// The list's columns: the residents' identity and total columns, then the employees'.
const char* const SettlementColumns[][2] = {
    {"GMSFHM", "身份证号"}, {"BRXM00", "姓名"},       {"JZDH00", "结算单号"},     {"PJZJLH", "就医登记号"},
    {"PTZSPH", "特诊审批号"}, {"PBZDM0", "病种"},     {"JZLB00", "就诊类别"},     {"YLFYZE", "总金额"},
    {"SBZFJE", "统筹记账金额"}, {"ZFJE00", "个人支付金额"}, {"TJRQ00", "收费日期"}, {"CXZT00", "CXZT00"},
    {"TJSJ00", "收费时间"}};
// Must match the residents' table entry for entry, since headers, hidden column and count are
// shared by position. The field names differ only at index 0 (GMSFZH for GMSFHM) and index 7
// (PZJE00 for YLFYZE).
const char* const EmployeeSettlementColumns[][2] = {
    {"GMSFZH", "身份证号"}, {"BRXM00", "姓名"},       {"JZDH00", "结算单号"},     {"PJZJLH", "就医登记号"},
    {"PTZSPH", "特诊审批号"}, {"PBZDM0", "病种"},     {"JZLB00", "就诊类别"},     {"PZJE00", "总金额"},
    {"SBZFJE", "统筹记账金额"}, {"ZFJE00", "个人支付金额"}, {"TJRQ00", "收费日期"}, {"CXZT00", ""},
    {"TJSJ00", "收费时间"}};
// Taken from the residents' table but used for both, 13 columns each; a column added to one table
// has to be added to the other.
constexpr int SettlementColumnCount = int(std::size(SettlementColumns));

// Part 0 is the database field, part 1 the UTF-8 caption; c must be below SettlementColumnCount.
const char* settlementColumn(PanyuScheme scheme, int c, int part)
{
    return scheme == PanyuScheme::Residents ? SettlementColumns[c][part] : EmployeeSettlementColumns[c][part];
}

} // namespace

TfrmMZSF_JKXXCX_PYJMYB::TfrmMZSF_JKXXCX_PYJMYB(QWidget* parent) : PanyuSettlementQueryWindow(PanyuScheme::Residents, parent)
{
    setObjectName(QStringLiteral("frmMZSF_JKXXCX_PYJMYB"));
    setWindowTitle(QStringLiteral("番禺(居民)医保病人结算信息查询"));
}

TfrmMZSF_JKXXCX_PYYB::TfrmMZSF_JKXXCX_PYYB(QWidget* parent) : PanyuSettlementQueryWindow(PanyuScheme::Employees, parent)
{
    setObjectName(QStringLiteral("frmMZSF_JKXXCX_PYYB"));
    setWindowTitle(QStringLiteral("番禺医保病人结算信息查询"));
}

PanyuSettlementQueryWindow::PanyuSettlementQueryWindow(PanyuScheme scheme, QWidget* parent) : QWidget(parent), m_scheme(scheme)
{
    // As in the other query window, closing frees the object, so it has to live on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(855, 580);
    auto* top = new QGroupBox(this);
    btnCX = schemeButton(top, "btnCX", QStringLiteral("查 询(&Q)"));
    btnExit = schemeButton(top, "btnExit", QStringLiteral("退出(&X)"));
    // The shared bar takes the two buttons and returns the date range and visit number controls
    // that btnCXClick reads.
    const SettlementConditions conditions = settlementConditionBar(top, {btnCX, btnExit});
    dtpFrom = conditions.from;
    dtpTO = conditions.to;
    edtJZJLH = conditions.visit;

    auto* ours = new QGroupBox(QStringLiteral("本院结算信息"), this);
    ours->setFixedHeight(224);
    QStringList headers;
    for (int c = 0; c < SettlementColumnCount; ++c)
        headers << QString::fromUtf8(settlementColumn(scheme, c, 1));
    dbrgrdPY = schemeListGrid(ours, "dbrgrdPY", headers);
    dbrgrdPY->setToolTip(QStringLiteral("双击可以显示医保查询结果"));
    // Index 11 is CXZT00 in both tables. It is filled like the others but not shown; inserting a
    // column before it means changing this number.
    dbrgrdPY->setColumnHidden(11, true);
    (new QVBoxLayout(ours))->addWidget(dbrgrdPY);

    btnQry = schemeButton(this, "btnQry", QStringLiteral("查询医保结算信息(&W)"));
    // Nothing to ask the centre about before a search lists a settlement.
    btnQry->setEnabled(false);
    auto* theirs = new QGroupBox(QStringLiteral("医保查询结果"), this);
    redt1 = new QTextEdit(theirs);
    redt1->setObjectName(QStringLiteral("redt1"));
    (new QVBoxLayout(theirs))->addWidget(redt1);
    auto* status = new QStatusBar(this);
    status->showMessage(QStringLiteral("双击本院结算信息可查询医保结算信息"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(ours);
    layout->addWidget(btnQry, 0, Qt::AlignLeft);
    layout->addWidget(theirs, 1);
    layout->addWidget(status);

    connect(btnCX, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnCXClick(); }); });
    connect(btnQry, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnQryClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    // A double click obeys the same condition as the button: it does nothing while no settlement
    // is listed.
    connect(dbrgrdPY, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnQry->isEnabled())
            ui::guard(this, [this] { btnQryClick(); });
    });
}

// Replaces the listing by the settlements of the chosen dates and visit number. The rows stay in
// m_rows because btnQryClick needs the whole record, not just the grid's texts.
void PanyuSettlementQueryWindow::btnCXClick()
{
    m_rows = m_scheme == PanyuScheme::Residents ? listResidentSettlements(hisDb(), dtpFrom->date(), dtpTO->date(), edtJZJLH->text())
                                                : listEmployeeSettlements(hisDb(), dtpFrom->date(), dtpTO->date(), edtJZJLH->text());
    QStringList fields;
    // Built in the same column order as the headers in the constructor, so each value lands under
    // its caption.
    for (int c = 0; c < SettlementColumnCount; ++c)
        fields << QString::fromLatin1(settlementColumn(m_scheme, c, 0));
    fillListGrid(dbrgrdPY, m_rows, fields);
    // Selecting the first row lets the button work at once, without a click into the grid.
    if (!m_rows.empty())
        dbrgrdPY->setCurrentCell(0, 0);
    // An empty search disables the button again, even if an earlier one had found settlements.
    btnQry->setEnabled(!m_rows.empty());
}

void PanyuSettlementQueryWindow::btnQryClick()
{
    // The old answer goes first, so it can never stand beside another selected settlement when
    // this query fails.
    redt1->clear();
    const int r = dbrgrdPY->currentRow();
    // Before a listing there is no registration to ask about.
    if (r < 0 || r >= m_rows.size())
        return;
    ui::DialogAsk ask(this);
    // The grid's current row indexes m_rows directly, which holds only while the grid keeps the
    // order it was filled in. No value means no answer to show, and the result box stays empty.
    const std::optional<QStringList> lines = m_scheme == PanyuScheme::Residents ? askResidentSettlement(ask, hisDb(), m_rows[r])
                                                                                : askEmployeeSettlement(ask, hisDb(), m_rows[r]);
    if (lines)
        redt1->setPlainText(lines->join(QLatin1Char('\n')));
}

} // namespace his::schemes
