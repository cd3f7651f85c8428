/*
 * Runs the window for reversing ordered items and undoing such reversals, with the dialogs and
 * printouts this needs. Search fields are copied into the engine's filter by takeFilter; the two
 * load methods then fetch rows into m_pending and m_reversed, fill the grid of each tab, reapply
 * its filter and refresh what depends on the current row. Reversal and undo are decided in the
 * engine, which calls back through XmcxHooks for a second user's check, a quantity, messages and
 * the slip. Grid rows index the two vectors directly, so a list and its grid must always be
 * refilled together.
 */
#include "TfrmYJ_Xmcx.h"

#include "ReversalWidgets.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "interfaces/ui/CardEntryControls.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/report/Page.h"
#include "platform/report/Preview.h"
#include "platform/report/Template.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/ReportDesigner.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "common/ui/HostAndPrinter.h"
#include "session/DefaultPrinter.h"
#include "session/LoginValues.h"
#include "session/Operator.h"
#include "session/Parameter.h"
#include "widgets/ui/Authentication.h"
#include "widgets/ui/Messages.h"
#include "session/LoginIni.h"
#include "templates/ui/TemplatePrinting.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::refunds {

namespace {

const std::vector<ListColumn> PendingColumns = {
    {u"BRXM00", "姓名"},   {u"XB0000", "性别"},     {u"BRNL00", "年龄"},     {u"FBMC00", "费别"},     {u"GHH000", "挂号号"},
    {u"CFLSH0", "处方号"}, {u"CFLBMC", "类别"},     {u"CFMC00", "名称"},     {u"SL0000", "数量"},     {u"CFZJE0", "金额"},
    {u"KDKSMC", "开单科室"}, {u"KDYSXM", "开单医师"}, {u"ZXKSMC", "执行科室"}, {u"CFZT00", "状态"},     {u"CXCFH0", "冲销单号", true},
    {u"KDRQ00", "开单日期"}, {u"KDRQSJ", "开单时间"}, {u"DJH000", "收费单号"}, {u"BZ0000", "备注", true}};
const std::vector<ListColumn> ReversedColumns = {
    {u"BRXM00", "姓名"},     {u"XB0000", "性别"},       {u"BRNL00", "年龄"},       {u"FBMC00", "费别"},
    {u"GHH000", "挂号号"},   {u"CFLSH0", "处方号"},     {u"CFLBMC", "类别"},       {u"CFMC00", "名称"},
    {u"SL0000", "数量"},     {u"CXSL00", "冲销数量", true}, {u"CFZJE0", "金额"},   {u"KDYSXM", "冲销申请人"},
    {u"KDKSMC", "申请科室"}, {u"ZXKSMC", "执行科室"},   {u"CFZT00", "状态", true}, {u"KDRQ00", "冲销日期"},
    {u"KDRQSJ", "冲销时间"}, {u"DJH000", "收费单号"},   {u"BZ0000", "备注", true}, {u"CXCFH0", "原单据号"},
    {u"YKDKS0", "原开单科室"}, {u"YKDYS0", "原开单医生"}, {u"YDJZT0", "原单据状态"}};
const std::vector<ListColumn> ItemDetailColumns = {{u"YPMCGG", "项目名称"}, {u"YPZSL0", "数量"}, {u"BZ0000", "备注"}};
const std::vector<ListColumn> RxDetailColumns = {{u"ZB0000", "组"},       {u"YPMCGG", "药品名称[规格]"}, {u"XYYF00", "用法"},
                                                 {u"YPZSL0", "总量"},     {u"XMYFMC", "细目用法"},       {u"BZ0000", "备注"}};

// Printing and the designer both look for this name in the workstation folder, so an edited layout
// is the one used for the next printout.
const char* const DeclarationFile = "项目执行遗失声明单.fr3";

// Adds up the rows handed in rather than the cells on screen, so the total does not depend on how
// the grid displays amounts.
QString footerText(const std::vector<db::Row>& rows)
{
    Money sum;
    for (const db::Row& r : rows)
        sum += r.money(u"CFZJE0");
    return S("合计 ") + sum.toString(2);
}

// What the reversal borrows from the window.
class XmcxHooks : public ReversalHooks {
public:
    // Keeps a borrowed pointer and must not outlive the window. The widget has to be a
    // TfrmYJ_Xmcx, because printSlip casts to it without a check.
    explicit XmcxHooks(QWidget* w) : m_w(w) {}
    bool verifyReversalUser() override
    {
        TfrmYJ_YZHDYZ check(m_w);
        // Accepted is reached only through btnOKClick with an empty refusal; leaving the dialog
        // any other way counts as not verified. Just the yes or no goes back, not the employee's
        // id.
        return ui::runModal(check) == QDialog::Accepted;
    }
    std::optional<QString> quantity(const QString& caption, const QString& proposed) override
    {
        TfrmYJ_XMCX_cxsl dialog(m_w);
        dialog.setWindowTitle(caption);
        dialog.UserMaskEdit1->setText(proposed);
        dialog.UserMaskEdit1->selectAll();
        // nullopt means the operator cancelled. A confirmed but empty field comes back as an empty
        // string instead, and the text is passed on without being checked here.
        if (ui::runModal(dialog) != QDialog::Accepted)
            return std::nullopt;
        return dialog.UserMaskEdit1->text();
    }
    void showForm(const QString& caption, const QString& message) override
    {
        // An empty caption falls back to the title of the window.
        ui::ShowMessageForm(caption.isEmpty() ? m_w->windowTitle() : caption, message, QString());
    }
    void printSlip(const QString& registrationNo, const QString& number) override
    {
        auto* w = static_cast<TfrmYJ_Xmcx*>(m_w);
        const ItemReversal::Query q = w->engine().slipQuery(registrationNo, number);
        // The master query yields a single constant row, so the slip's content comes from the
        // detail query the engine builds. The template id is read from a session parameter at each
        // print.
        templates::PrintTemplateMasterDetailCopy(S("SELECT 1 AS N"), {}, q.sql, q.params, S("0"),
                                                 session::parameterValue(S("SF_YJCXDYMBID")).trimmed(), m_w);
    }

private:
    QWidget* m_w;
};

} // namespace

// Draws the declarations directly, without a template file. Slips are stacked from y = 10 in steps
// of 48, and each row of the result becomes one slip.
report::Document LostSlipDeclaration(const db::ResultSet& rows)
{
    report::Document doc;
    doc.title = S("项目执行单遗失声明单");
    report::Page page;
    // Captures page by reference, so after a page break the same helper writes to the fresh page.
    const auto text = [&](double x, double y, double w, const QString& t, double size = 10, bool bold = false) {
        report::TextItem item;
        item.rect = QRectF(x, y, w, 7);
        item.text = t;
        item.font.pointSize = size;
        item.font.bold = bold;
        page.items.push_back(item);
    };
    double y = 10;
    for (const db::Row& r : rows) {
        // Slips start at 10, 58, 106, 154 and 202; the next would start at 250, so a page takes
        // five and the sixth opens a new one.
        if (y > 230) {
            doc.pages.push_back(page);
            page = report::Page{};
            y = 10;
        }
        text(10, y, 190, S("项目执行单遗失声明单"), 14, true);
        const QString d = r.str(u"KDRQ00").trimmed();
        // The date is cut by position and so must be a yyyyMMdd string: four characters for the
        // year, two for the month, two for the day. A shorter value leaves gaps between the marks.
        text(140, y + 9, 60, d.left(4) + S("年") + d.mid(4, 2) + S("月") + d.mid(6, 2) + S("日"));
        const std::pair<const char*, QString> cells[] = {{"患者姓名", r.str(u"BRXM00").trimmed()},
                                                         {"开单科室", r.str(u"KDKSMC").trimmed()},
                                                         {"开单医生", r.str(u"KDYSXM").trimmed()},
                                                         {"退款项目", r.str(u"CFMC00").trimmed()},
                                                         {"退款原因", QString()}};
        double x = 10;
        for (const auto& [label, value] : cells) {
            // Four-character labels are set in two lines of two characters, 5 units apart, to fit
            // the narrow label column.
            text(x, y + 17, 12, S(label).left(2));
            text(x, y + 22, 12, S(label).mid(2));
            text(x + 13, y + 19, 24, value);
            // The five cells start at 10, 48, 86, 124 and 162; the last value ends at 162 + 13 +
            // 24 = 199, just inside the dashed line's end at 200.
            x += 38;
        }
        text(10, y + 32, 90, S("医技科室负责人："));
        text(110, y + 32, 90, S("收费员："));
        // The dashed line lies 6 units above the start of the next slip and separates the two.
        page.items.push_back(report::LineItem{QPointF(10, y + 42), QPointF(200, y + 42), 0.2, report::PenStyle::Dash});
        y += 48;
    }
    // The page in progress is not stored by the loop, so it is added here. With no rows this still
    // gives a document of one empty page.
    doc.pages.push_back(page);
    return doc;
}

TfrmYJ_YZHDYZ::TfrmYJ_YZHDYZ(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmYJ_YZHDYZ"));
    setWindowTitle(S("项目冲销核对用户验证"));
    edtUser = makeListEdit(this, "edtUser");
    edtPasswd = makeListEdit(this, "edtPasswd");
    edtPasswd->setEchoMode(QLineEdit::Password);
    btnOK = makeListButton(this, "btnOK", "确定(&Y)");
    btnExit = makeListButton(this, "btnExit", "退出(&X)");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(S("请输入有效的胸卡号与口令"), this), 0, 0, 1, 2);
    grid->addWidget(new QLabel(S("胸卡号"), this), 1, 0);
    grid->addWidget(edtUser, 1, 1);
    grid->addWidget(new QLabel(S("口  令"), this), 2, 0);
    grid->addWidget(edtPasswd, 2, 1);
    grid->addWidget(btnOK, 3, 0);
    grid->addWidget(btnExit, 3, 1);
    // The filter sees keys before the edits do, which lets Return move the focus instead of
    // reaching the dialog's default button.
    for (QLineEdit* e : {edtUser, edtPasswd})
        e->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnOKClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    edtUser->setFocus();
}

bool TfrmYJ_YZHDYZ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
            (watched == edtUser ? static_cast<QWidget*>(edtPasswd) : btnOK)->setFocus();
            // Returning true consumes the key, so neither the edit nor the dialog handles it a
            // second time.
            return true;
        }
        if (key == Qt::Key_Up && watched == edtPasswd) {
            edtUser->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmYJ_YZHDYZ::btnOKClick()
{
    QString name;
    // The login operator's id goes in beside the typed user, and the password test is passed as a
    // callback, leaving the order of the checks to CheckReversalUser. An empty result means
    // accepted; anything else is the message to show.
    const QString refusal = CheckReversalUser(
        hisDb(), session::gSystemCode, session::loggedInOperator().id, edtUser->text(), edtPasswd->text(),
        [](const QString& user, const QString& password) {
            return widgets::VerifyUser(hisDb(), session::gSystemCode, user, password, widgets::NameSource::Typed);
        },
        verifiedEmployeeId, name);
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    widgets::ShowErrorBox(refusal);
    // This compares the message text itself, so rewording it in CheckReversalUser requires the
    // same change here. A wrong password clears only the password; for other refusals the user
    // number is selected for retyping.
    if (refusal == S("密码错误!")) {
        edtPasswd->clear();
        edtPasswd->setFocus();
    } else {
        edtUser->setFocus();
        edtUser->selectAll();
    }
}

TfrmYJ_XMCX_cxsl::TfrmYJ_XMCX_cxsl(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmYJ_XMCX_cxsl"));
    UserMaskEdit1 = makeListEdit(this, "UserMaskEdit1");
    BitBtn2 = makeListButton(this, "BitBtn2", "确定(&S)");
    BtnExit = makeListButton(this, "BtnExit", "取消(&X)");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(S("请输入冲消数量:"), this), 0, 0, 1, 2);
    layout->addWidget(UserMaskEdit1, 1, 0, 1, 2);
    layout->addWidget(BitBtn2, 2, 0);
    layout->addWidget(BtnExit, 2, 1);
    UserMaskEdit1->installEventFilter(this);
    // Confirming closes the dialog without looking at the text; the caller reads UserMaskEdit1
    // afterwards, while the dialog object still exists.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    UserMaskEdit1->setFocus();
}

bool TfrmYJ_XMCX_cxsl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == UserMaskEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return only moves to the confirm button, so a typed quantity is not accepted by that
            // same key press.
            BitBtn2->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The engine is built on *m_ask, so m_ask must be declared before it in the class.
TfrmYJ_Xmcx::TfrmYJ_Xmcx(QWidget* parent)
    : TfrmOperateModel(parent), m_ask(std::make_unique<ui::DialogAsk>(this)),
      m_engine(std::make_unique<ItemReversal>(hisDb(), *m_ask, session::loggedInOperator(), session::gSystemCode))
{
    setObjectName(S("frmYJ_Xmcx"));
    setWindowTitle(S("医技项目冲销"));
    TBtnReadICK = makeListButton(this, "TBtnReadICK", "读卡(&K)");
    TBtnArrange = makeListButton(this, "TBtnArrange", "冲销(&A)");
    TlBtnRefresh = makeListButton(this, "TlBtnRefresh", "刷新(&R)");
    TlBtnCX = makeListButton(this, "TlBtnCX", "撤消(&C)");
    btnPrint = makeListButton(this, "btnPrint", "冲销单打印");
    btzxdbd = makeListButton(this, "btzxdbd", "执行单补打");
    TBtnExit = makeListButton(this, "TBtnExit", "退出(&X)");
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {TBtnReadICK, TBtnArrange, TlBtnRefresh, TlBtnCX, btnPrint, btzxdbd, TBtnExit})
        tools->addWidget(b);
    tools->addStretch();

    Edtxm = makeListEdit(this, "Edtxm", true);
    // Tab passes over this read-only field, while a click can still focus it.
    Edtxm->setFocusPolicy(Qt::ClickFocus);
    UMEdtZYHGHH = makeListEdit(this, "UMEdtZYHGHH");
    EdtKH = makeListEdit(this, "EdtKH");
    edcfh = makeListEdit(this, "edcfh");
    DTPFrom = new QDateEdit(this);
    DTPFrom->setObjectName(S("DTPFrom"));
    DTPEnd = new QDateEdit(this);
    DTPEnd->setObjectName(S("DTPEnd"));
    for (QDateEdit* d : {DTPFrom, DTPEnd})
        d->setDisplayFormat(S("yyyy-MM-dd"));
    edkdksmc = new QComboBox(this);
    edkdksmc->setObjectName(S("edkdksmc"));
    edYYJC00 = new QComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    Button1 = makeListButton(this, "Button1", "查询");
    CBCXYD = new QCheckBox(S("是否显示已冲销的原单据"), this);
    CBCXYD->setObjectName(S("CBCXYD"));
    auto* search = new QGridLayout;
    const std::pair<const char*, QWidget*> fields[] = {{"姓 名", Edtxm},    {"挂号号", UMEdtZYHGHH}, {"开单日期", DTPFrom},
                                                       {"至", DTPEnd},      {"卡号", EdtKH},         {"处方号", edcfh},
                                                       {"开单科室", edkdksmc}, {"分院简称", edYYJC00}};
    for (int i = 0; i < int(std::size(fields)); ++i) {
        search->addWidget(new QLabel(S(fields[i].first), this), i / 4, (i % 4) * 2);
        search->addWidget(fields[i].second, i / 4, (i % 4) * 2 + 1);
    }
    // The four label and field pairs of a row occupy columns 0 to 7, which leaves column 8 for the
    // button and the check box.
    search->addWidget(Button1, 0, 8);
    search->addWidget(CBCXYD, 1, 8);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    auto* tab1 = new QWidget(this);
    tab1->setObjectName(S("TabSheet1"));
    auto* tab2 = new QWidget(this);
    tab2->setObjectName(S("TabSheet2"));
    DBGridEhYw = makeListGrid(tab1, "DBGridEhYw");
    DBEhYcx = makeListGrid(tab2, "DBEhYcx");
    footerYw = new QLabel(tab1);
    footerYw->setObjectName(S("footerYw"));
    footerYcx = new QLabel(tab2);
    footerYcx->setObjectName(S("footerYcx"));
    auto* l1 = new QVBoxLayout(tab1);
    l1->addWidget(DBGridEhYw, 1);
    l1->addWidget(footerYw);
    auto* l2 = new QVBoxLayout(tab2);
    l2->addWidget(DBEhYcx, 1);
    l2->addWidget(footerYcx);
    PageControl1->addTab(tab1, S("未冲销项目"));
    PageControl1->addTab(tab2, S("已冲销项目"));
    // Each filter is tied to one grid and its row vector. The loads refill these same vectors with
    // assign, so the vector objects stay in place.
    DbGridEhFilterYw = new printing::TDbGridEhFilter(*DBGridEhYw, m_pending);
    DbGridEhFilterYCX = new printing::TDbGridEhFilter(*DBEhYcx, m_reversed);
    DBGridEhZlmx = makeListGrid(this, "DBGridEhZlmx", false);
    DBGridEhCfmx = makeListGrid(this, "DBGridEhCfmx", false);
    // The two detail grids share one area; pendingRowChanged shows whichever suits the current row
    // and hides the other.
    DBGridEhCfmx->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(search);
    layout->addWidget(PageControl1, 3);
    layout->addWidget(DBGridEhZlmx, 1);
    layout->addWidget(DBGridEhCfmx, 1);

    // Wires a button to a member function. The handler is captured by value because the connection
    // outlives this call.
    const auto on = [this](QPushButton* b, void (TfrmYJ_Xmcx::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { ui::guard(this, [this, handler] { (this->*handler)(); }); });
    };
    on(TBtnArrange, &TfrmYJ_Xmcx::TBtnArrangeClick);
    on(TlBtnCX, &TfrmYJ_Xmcx::TlBtnCXClick);
    on(btnPrint, &TfrmYJ_Xmcx::btnPrintClick);
    on(btzxdbd, &TfrmYJ_Xmcx::btzxdbdClick);
    on(TBtnReadICK, &TfrmYJ_Xmcx::TBtnReadICKClick);
    on(Button1, &TfrmYJ_Xmcx::Button1Click);
    connect(TBtnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(TlBtnRefresh, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            clearGridFilters();
            // Only the tab in front is reloaded, whereas Button1Click reloads both lists.
            PageControl1->currentIndex() == 0 ? LoadPendingItems() : LoadReversedItems();
        });
    });
    // The filter's dialog comes first (its own double-click), then the buttons follow.
    for (QTableWidget* grid : {DBGridEhYw, DBEhYcx})
        connect(grid, &QTableWidget::doubleClicked, this, [this] { ui::guard(this, [this] { UpdateToolButtons(); }); });
    connect(CBCXYD, &QCheckBox::toggled, this, [this] {
        ui::guard(this, [this] {
            // Without the blocker, switching the tab would run pageChanged and load the reversed
            // list before the explicit load below does it again.
            const QSignalBlocker block(PageControl1);
            PageControl1->setCurrentIndex(1);
            // The total is hidden while the original orders are listed along with the reversals.
            footerYcx->setVisible(!CBCXYD->isChecked());
            LoadReversedItems();
        });
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { ui::guard(this, [this] { pageChanged(); }); });
    connect(DBGridEhYw, &QTableWidget::currentCellChanged, this, [this] { ui::guard(this, [this] { pendingRowChanged(); }); });
    connect(DBEhYcx, &QTableWidget::currentCellChanged, this, [this] { ui::guard(this, [this] { reversedRowChanged(); }); });
    auto* design = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12), this);
    // Limits the shortcut to times when the focus is in this window or one of its children.
    design->setContext(Qt::WidgetWithChildrenShortcut);
    connect(design, &QShortcut::activated, this, [this] { ui::guard(this, [this] { DesignDeclaration(); }); });
    EdtKH->installEventFilter(this);
    // Return in these two fields starts the search; the card field goes through eventFilter
    // instead, since its number must first be resolved to a patient.
    for (QLineEdit* e : {UMEdtZYHGHH, edcfh})
        connect(e, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { Button1Click(); }); });
}

TfrmYJ_Xmcx::~TfrmYJ_Xmcx() = default;

void TfrmYJ_Xmcx::clearGridFilters()
{
    DbGridEhFilterYw->ClearFilter();
    DbGridEhFilterYCX->ClearFilter();
}

void TfrmYJ_Xmcx::closeEvent(QCloseEvent* event)
{
    clearGridFilters();
    TfrmOperateModel::closeEvent(event);
}

void TfrmYJ_Xmcx::showEvent(QShowEvent* event)
{
    TfrmOperateModel::showEvent(event);
    if (m_shown)
        return;
    // Set before the work starts, so later shows keep the operator's dates and choices, and the
    // combo boxes are not filled twice even if a query below fails.
    m_shown = true;
    ui::guard(this, [this] {
        interfaces::ApplyCardEntryMode(TBtnReadICK, EdtKH, QColor(Qt::lightGray));
        // Tested after ApplyCardEntryMode, which is given the field and may change its state; when
        // the field cannot take typing, the focus goes to the registration number.
        if (EdtKH->isVisible() && EdtKH->isEnabled() && !EdtKH->isReadOnly())
            EdtKH->setFocus();
        else
            UMEdtZYHGHH->setFocus();
        const QDate today = his::clock().now().date();
        DTPEnd->setDate(today);
        // The default range covers yesterday and today.
        DTPFrom->setDate(today.addDays(-1));
        // The code is stored as item data and the name is only shown; -1 is what the filter
        // receives for all departments, and likewise for all branches below.
        edkdksmc->addItem(S("所有科室"), S("-1"));
        for (const db::Row& r : hisDb().query(S("SELECT * FROM VW_SF_KSSRMC ORDER BY BMBH00")))
            edkdksmc->addItem(r.str(u"BMMC00").trimmed(), r.str(u"BMBH00").trimmed());
        edYYJC00->addItem(S("全 部"), S("-1"));
        for (const db::Row& r : hisDb().query(S("SELECT * FROM XT_YYXX00 WHERE 1 = 1 ORDER BY YYID00")))
            edYYJC00->addItem(r.str(u"YYJC00").trimmed(), r.str(u"YYID00").trimmed());
        edkdksmc->setCurrentIndex(0);
        edYYJC00->setCurrentIndex(0);
        m_engine->LoadExecutedItemLock();
        // Keeps the tab selection from triggering pageChanged, so showing the window does not
        // itself load a list.
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(0);
        UpdateToolButtons();
    });
}

bool TfrmYJ_Xmcx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtKH && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return in an empty card field is not taken here and passes on to the base class.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !EdtKH->text().trimmed().isEmpty()) {
            ui::guard(this, [this, key] {
                const std::optional<interfaces::MagneticCardOutcome> card = interfaces::MagneticCardKeyEntry(S("1"), S("0"), EdtKH, key);
                if (!card)
                    return;
                cardPatient(card->ownerId.trimmed().toLongLong(), true);
            });
            // The key is consumed even when no card came out of the entry, so the base class does
            // not act on it as well.
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

// The engine's load methods take no arguments and work from this filter, so it must be refreshed
// before each load. Dates are written as yyyyMMdd, and the combo boxes contribute their stored
// codes, not the visible names.
void TfrmYJ_Xmcx::takeFilter()
{
    ReversalFilter& f = m_engine->filter;
    f.fromDate = DTPFrom->date().toString(S("yyyyMMdd"));
    f.toDate = DTPEnd->date().toString(S("yyyyMMdd"));
    f.registrationNo = UMEdtZYHGHH->text();
    f.cardNo = EdtKH->text();
    f.prescriptionNo = edcfh->text();
    f.name = Edtxm->text();
    f.department = edkdksmc->currentData().toString();
    f.branch = edYYJC00->currentData().toString();
    f.reversedOrders = CBCXYD->isChecked();
}

void TfrmYJ_Xmcx::LoadPendingItems()
{
    takeFilter();
    const db::ResultSet rows = m_engine->LoadPendingItems();
    // The vector is replaced before the grid is filled and the filter reapplied, because
    // pendingRowChanged and TBtnArrangeClick look up the current grid row in it.
    m_pending.assign(rows.begin(), rows.end());
    fillListGrid(DBGridEhYw, m_pending, PendingColumns, true);
    DbGridEhFilterYw->applyFilter();
    footerYw->setText(footerText(m_pending));
    pendingRowChanged();
}

void TfrmYJ_Xmcx::LoadReversedItems()
{
    takeFilter();
    const db::ResultSet rows = m_engine->LoadReversedItems();
    m_reversed.assign(rows.begin(), rows.end());
    fillListGrid(DBEhYcx, m_reversed, ReversedColumns, true);
    DbGridEhFilterYCX->applyFilter();
    footerYcx->setText(footerText(m_reversed));
    // Called directly, since a refill that leaves the current cell unchanged sends no signal and
    // the undo button would keep its old state.
    reversedRowChanged();
}

// Goes by the tab alone. reversedRowChanged also sets TlBtnCX, by row, so whichever of the two
// runs last decides that button.
void TfrmYJ_Xmcx::UpdateToolButtons()
{
    const bool pending = PageControl1->currentIndex() == 0;
    TBtnArrange->setEnabled(pending);
    TlBtnCX->setEnabled(!pending);
    btnPrint->setEnabled(!pending);
}

void TfrmYJ_Xmcx::pageChanged()
{
    const bool pending = PageControl1->currentIndex() == 0;
    // Comes before the load, so that on the reversed tab the row test in reversedRowChanged has
    // the last word on TlBtnCX.
    UpdateToolButtons();
    btzxdbd->setEnabled(pending);
    pending ? LoadPendingItems() : LoadReversedItems();
}

void TfrmYJ_Xmcx::pendingRowChanged()
{
    const int row = DBGridEhYw->currentRow();
    if (row < 0 || row >= int(m_pending.size())) {
        // Both detail grids are emptied, whichever is showing, so no lines of an earlier row
        // remain.
        DBGridEhZlmx->setRowCount(0);
        DBGridEhCfmx->setRowCount(0);
        return;
    }
    const db::Row& r = m_pending[size_t(row)];
    // Exactly 1 after trimming selects the drug layout with group and usage; any other value,
    // including a blank one, selects the item layout.
    const bool rx = r.str(u"CFBZ00").trimmed() == u"1";
    if (rx)
        TlBtnCX->setEnabled(false);
    DBGridEhCfmx->setVisible(rx);
    DBGridEhZlmx->setVisible(!rx);
    const db::ResultSet lines = m_engine->detail(r);
    fillListGrid(rx ? DBGridEhCfmx : DBGridEhZlmx, {lines.begin(), lines.end()}, rx ? RxDetailColumns : ItemDetailColumns);
}

void TfrmYJ_Xmcx::reversedRowChanged()
{
    const int row = DBEhYcx->currentRow();
    // Undo is offered only for a row that IsReversalRow accepts; an empty list or no current row
    // switches it off.
    TlBtnCX->setEnabled(row >= 0 && row < int(m_reversed.size()) && IsReversalRow(m_reversed[size_t(row)]));
}

void TfrmYJ_Xmcx::positionOn(QTableWidget* grid, const std::vector<db::Row>& rows, const QString& number)
{
    if (rows.empty())
        return;
    // Starts from the last row, which stays chosen when the number is empty or not found. The loop
    // does not stop at a hit, so of repeated numbers the last wins: in 4 rows with hits at 1 and
    // 2, row 2 is selected.
    int at = int(rows.size()) - 1;
    for (int i = 0; i < int(rows.size()); ++i)
        if (!number.isEmpty() && rows[size_t(i)].str(u"CFLSH0").trimmed() == number)
            at = i;
    grid->setCurrentCell(at, 0);
}

void TfrmYJ_Xmcx::TBtnArrangeClick()
{
    const int row = DBGridEhYw->currentRow();
    if (row < 0 || row >= int(m_pending.size()))
        return;
    XmcxHooks hooks(this);
    // Any outcome other than Done leaves lists and position untouched.
    if (m_engine->reverse(m_pending[size_t(row)], hooks) != ReversalOutcome::Done)
        return;
    // The neighbour's number must be read before the reload, which replaces m_pending. Reversing
    // row 2 of 5 remembers the number in row 3; reversing the last row gives an empty string, and
    // positionOn then picks the new last row.
    const QString next = row + 1 < int(m_pending.size()) ? m_pending[size_t(row + 1)].str(u"CFLSH0").trimmed() : QString();
    LoadPendingItems();
    positionOn(DBGridEhYw, m_pending, next);
}

void TfrmYJ_Xmcx::TlBtnCXClick()
{
    const int row = DBEhYcx->currentRow();
    if (PageControl1->currentIndex() != 1 || row < 0 || row >= int(m_reversed.size()))
        return;
    XmcxHooks hooks(this);
    if (m_engine->undo(m_reversed[size_t(row)], hooks) != ReversalOutcome::Done)
        return;
    const QString next = row + 1 < int(m_reversed.size()) ? m_reversed[size_t(row + 1)].str(u"CFLSH0").trimmed() : QString();
    // The pending list goes first: its pendingRowChanged can switch TlBtnCX off, and the reversed
    // load then sets the button again from its own current row.
    LoadPendingItems();
    LoadReversedItems();
    positionOn(DBEhYcx, m_reversed, next);
}

void TfrmYJ_Xmcx::btnPrintClick()
{
    takeFilter();
    const bool pending = PageControl1->currentIndex() == 0;
    QTableWidget* grid = pending ? DBGridEhYw : DBEhYcx;
    const std::vector<db::Row>& rows = pending ? m_pending : m_reversed;
    std::vector<db::Row> chosen;
    // Row numbers come from the grid, so they are checked against the vector before use.
    for (int r : selectedListRows(grid))
        if (r < int(rows.size()))
            chosen.push_back(rows[size_t(r)]);
    // Without a query from the engine nothing is printed.
    const std::optional<ItemReversal::Query> q = m_engine->selectedSlipQuery(chosen);
    if (!q)
        return;
    templates::PrintTemplateMasterDetailCopy(S("SELECT 1 AS N"), {}, q->sql, q->params, S("0"),
                                             session::parameterValue(S("SF_YJCXDYMBID")).trimmed(), this);
}

void TfrmYJ_Xmcx::btzxdbdClick()
{
    takeFilter();
    const bool pending = PageControl1->currentIndex() == 0;
    QTableWidget* grid = pending ? DBGridEhYw : DBEhYcx;
    const std::vector<db::Row>& rows = pending ? m_pending : m_reversed;
    std::vector<db::Row> chosen;
    // selectedRows reports only rows selected across all columns, so single marked cells do not
    // count.
    for (const QModelIndex& i : grid->selectionModel()->selectedRows())
        if (i.row() < int(rows.size()))
            chosen.push_back(rows[size_t(i.row())]);
    const std::optional<ItemReversal::Query> q = m_engine->declarationQuery(chosen);
    if (!q)
        return;
    const db::ResultSet data = hisDb().query(q->sql, q->params);
    common::SwitchDefaultPrinter(session::gOtherPrinter);
    // The destructor restores the default printer on every way out, including the early return for
    // a missing template and an exception. It must therefore stay in scope until the preview call
    // is done.
    struct Restore {
        ~Restore() { common::SwitchDefaultPrinter(session::gDefaultPrinterName); }
    } restore;
    const QString path = workstation::folder() + S("/") + S(DeclarationFile);
    if (!QFileInfo::exists(path)) {
        widgets::ShowInfoBox(S(DeclarationFile) + S(" 打印模板不存在，请和管理员联系！"));
        return;
    }
    report::Template t = report::Template::load(path);
    report::Document doc;
    doc.title = S("项目执行单遗失声明单");
    // Each row becomes its own page. Column names from the template are trimmed and upper-cased,
    // so " kdrq00 " finds KDRQ00, and a name the row lacks prints as empty text instead of
    // failing.
    for (const db::Row& r : data)
        doc.pages.push_back(t.build([&r](const QString& column) { return r.has(column.trimmed().toUpper()) ? r.str(column.trimmed().toUpper()) : QString(); }));
    if (doc.pages.empty())
        doc = LostSlipDeclaration(data);
    report::showPreview(doc, {}, this);
}

void TfrmYJ_Xmcx::DesignDeclaration()
{
    printing::OpenReportDesigner(workstation::folder() + S("/") + S(DeclarationFile), this);
}

// Fills name and registration number for a card's patient and reloads. With byKey set only the
// pending list is loaded and the grid filters stay; a card from the reader clears the filters and
// refreshes both lists and the buttons.
void TfrmYJ_Xmcx::cardPatient(qint64 patientId, bool byKey)
{
    // Text that is not a number has already become 0 in the callers, so it ends here too.
    if (patientId == 0) {
        widgets::ShowWarningBox(S("无效卡"));
        return;
    }
    try {
        db::StoredProc p(hisDb(), S("SP_YJ_GETBRXX"));
        p.set(S("PZYHGHH"), QString());
        p.set(S("PMZZYBZ"), QString());
        p.set(S("PBRID00"), patientId);
        p.execProc();
        // Only a typed card brings its registration number into the search; after a card read the
        // field is blanked.
        UMEdtZYHGHH->setText(byKey ? p.str(S("PZyhghh")).trimmed() : QString());
        Edtxm->setText(p.str(S("PXM0000")).trimmed());
    } catch (const std::exception& e) {
        ui::ShowMessageForm(windowTitle(), QString::fromUtf8(e.what()), QString());
        // After a failure both fields are cleared, so the loads below do not search with the
        // previous patient's values.
        UMEdtZYHGHH->clear();
        Edtxm->clear();
    }
    if (!byKey)
        clearGridFilters();
    LoadPendingItems();
    if (!byKey) {
        LoadReversedItems();
        UpdateToolButtons();
    }
}

void TfrmYJ_Xmcx::TBtnReadICKClick()
{
    QString cardNo, face, patient;
    int employee = 0;
    if (!interfaces::ReadValidIcCard(S("1"), cardNo, employee, face, patient))
        return;
    Edtxm->clear();
    // Set before cardPatient, because the loads it starts read the card number from this field
    // through takeFilter.
    EdtKH->setText(cardNo);
    cardPatient(patient.trimmed().toLongLong(), false);
}

void TfrmYJ_Xmcx::Button1Click()
{
    // Cleared before loading, since the loads reapply the grid filters and old conditions would
    // otherwise carry over to the new result.
    clearGridFilters();
    LoadPendingItems();
    LoadReversedItems();
    UpdateToolButtons();
}

} // namespace his::refunds
