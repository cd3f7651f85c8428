/*
 * Finds registered visits by card or by number within a date range, lists them and hands the
 * chosen one to the derived class's dispatch. The opener sets mode and kind through applySetup; a
 * search then closes the old list, builds a key from the controls, runs the query, fills the grid
 * and has the first row checked, which may close the list again. The grid's rows, m_result and
 * m_colour share one row index, and m_open tells whether that index may be used. Select, double
 * click and Enter in the grid lead to DispatchRegistration and then finishChoice.
 */
#include "SchemeVisitSearchDialog.h"

#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "charge/ui/FeeDispatch.h"
#include "charge/ui/VisitSearchSteps.h"
#include "interfaces/engine/LedDisplay.h"
#include "interfaces/ui/CardEntryControls.h"
#include "platform/core/Clock.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "schemes/ui/SchemeControls.h"
#include "session/ChargeParameters.h"
#include "widgets/ui/Messages.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::schemes {

namespace {

struct GridColumn {
    const char* field;
    const char* title;
};

// The order here is the order of the grid's columns. The field name reads the cell from the result
// row, the title becomes the header.
const GridColumn SchemeGridColumns[] = {{"GHH000", "挂号号"}, {"YBGHH0", "医保就医号"}, {"GHRQ00", "挂号日期"},
                                        {"GHKSMC", "挂号科室"}, {"GHLBMC", "挂号类别"}, {"BRBLH0", "病历号"},
                                        {"XM0000", "姓名"},     {"XB0000", "性别"},     {"CSRQ00", "出生日期"},
                                        {"FBMC00", "费别"},     {"GHYXM0", "挂号员"}};

// The insurer's visit number is a column of the Guangzhou lists only.
std::vector<GridColumn> gridColumns(SchemeSearchFamily family)
{
    // Guangzhou gets all eleven columns, the other families ten. buildControls takes the headers
    // from this list and fillGrid the cells, so both must go on using it or values would land
    // under the wrong title.
    std::vector<GridColumn> out;
    for (const GridColumn& c : SchemeGridColumns)
        if (family == SchemeSearchFamily::Guangzhou || qstrcmp(c.field, "YBGHH0") != 0)
            out.push_back(c);
    return out;
}

// The edit is made without a parent; the page layout it is added to gives it one, and with it an
// owner.
QLineEdit* searchEdit(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

// A virtual call from this constructor would not reach a derived override, so kindCaption is left
// to showEvent and SetInsuranceMode.
SchemeVisitSearchDialog::SchemeVisitSearchDialog(SchemeSearchFamily family, SchemeListColours colours, QWidget* parent)
    : QDialog(parent), m_family(family), m_colours(colours)
{
    setWindowTitle(QStringLiteral("查询"));
    buildControls();
}

void SchemeVisitSearchDialog::buildControls()
{
    const bool guangzhou = m_family == SchemeSearchFamily::Guangzhou;
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setToolTip(QStringLiteral("Home键获得焦点"));
    layout->addWidget(PageControl);

    TabSheetICKH = new QWidget;
    TabSheetICKH->setObjectName(QStringLiteral("TabSheetICKH"));
    auto* cardRow = new QHBoxLayout(TabSheetICKH);
    cardRow->addWidget(new QLabel(QStringLiteral("就诊卡号")));
    edICKH00 = searchEdit("edICKH00");
    cardRow->addWidget(edICKH00);
    BitBtn1 = schemeButton(nullptr, guangzhou ? "SpeedButton1" : "BitBtn1", QStringLiteral("读卡(&R)"));
    // With click focus only, the Tab key passes over the read button.
    BitBtn1->setFocusPolicy(Qt::ClickFocus);
    cardRow->addWidget(BitBtn1);
    btnFindByICKH = schemeButton(nullptr, "btnFindByICKH", QStringLiteral("查找(&U)"));
    cardRow->addWidget(btnFindByICKH);
    PageControl->addTab(TabSheetICKH, QStringLiteral(" 按就诊卡(&I) "));

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* visitRow = new QHBoxLayout(TabSheet2);
    visitRow->addWidget(new QLabel(QStringLiteral("挂号号")));
    edGHH000 = searchEdit("edGHH000");
    visitRow->addWidget(edGHH000);
    visitRow->addWidget(new QLabel(QStringLiteral("病历号")));
    edBRBLH0 = searchEdit("edBRBLH0");
    visitRow->addWidget(edBRBLH0);
    lbFPH000 = new QLabel(QStringLiteral("发票号"));
    lbFPH000->setObjectName(QStringLiteral("lbFPH000"));
    visitRow->addWidget(lbFPH000);
    edFPH000 = searchEdit("edFPH000");
    visitRow->addWidget(edFPH000);
    // The invoice number stays out of use until SetMode shows it for refunds; searchInvoice tests
    // this hidden state and ignores the edit while it holds.
    lbFPH000->setVisible(false);
    edFPH000->setVisible(false);
    btnFidnByTwo = schemeButton(nullptr, "btnFidnByTwo", QStringLiteral("查找(&U)"));
    visitRow->addWidget(btnFidnByTwo);
    PageControl->addTab(TabSheet2, QStringLiteral(" 按门诊信息(&P) "));

    auto* panel = new QHBoxLayout;
    Label6 = new QLabel(guangzhou ? QStringLiteral("查询列表:") : QStringLiteral("查询列表(End):"));
    Label6->setObjectName(QStringLiteral("Label6"));
    if (guangzhou)
        Label6->setStyleSheet(QStringLiteral("color: blue"));
    panel->addWidget(Label6);
    panel->addStretch();
    if (guangzhou) {
        btnYBDY = schemeButton(nullptr, "btnYBDY", QStringLiteral("医保挂号对应"));
        btnXGDY = schemeButton(nullptr, "btnXGDY", QStringLiteral("修改挂号对应"));
        for (QPushButton* b : {btnYBDY, btnXGDY}) {
            b->setEnabled(false);
            panel->addWidget(b);
            // Both match the current row; the change leaves its old number free again.
            connect(b, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnYBDYClick(); }); });
        }
    }
    btnCFYJD0 = schemeButton(nullptr, "btnCFYJD0", QStringLiteral("按单据号(&O)"));
    btnCFYJD0->setVisible(false);
    panel->addWidget(btnCFYJD0);
    btnSelect = schemeButton(nullptr, "btnSelect", QStringLiteral("选定(&S)"));
    btnSelect->setEnabled(false);
    panel->addWidget(btnSelect);
    BitBtn4 = schemeButton(nullptr, "BitBtn4", QStringLiteral("退出(&X)"));
    panel->addWidget(BitBtn4);
    layout->addLayout(panel);

    const std::vector<GridColumn> columns = gridColumns(m_family);
    DBGrid1 = new QTableWidget(0, int(columns.size()), this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QStringList headers;
    for (const GridColumn& c : columns)
        headers << QString::fromUtf8(c.title);
    DBGrid1->setHorizontalHeaderLabels(headers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setToolTip(QStringLiteral("Home键获得焦点"));
    layout->addWidget(DBGrid1);

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("挂号日期:")));
    edFromDate = schemeDate(nullptr, "edFromDate");
    dates->addWidget(edFromDate);
    dates->addWidget(new QLabel(QStringLiteral("至")));
    edToDate = schemeDate(nullptr, "edToDate");
    dates->addWidget(edToDate);
    dates->addStretch();
    layout->addLayout(dates);

    // The event filter sees the keys of these edits before they do, and each change of text sets
    // the search buttons again, on which the Enter key depends.
    for (QLineEdit* e : {edICKH00, edGHH000, edBRBLH0, edFPH000}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] { updateSearchButtons(); });
    }
    DBGrid1->installEventFilter(this);
    // The Alt key of a page arrives at the tab bar as a shortcut event, so the bar itself has to
    // be watched for the focus to follow into the page's search field.
    PageControl->tabBar()->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    connect(btnFindByICKH, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { SearchRegistrations(); }); });
    connect(btnFidnByTwo, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { SearchRegistrations(); }); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnSelectClick(); }); });
    connect(btnCFYJD0, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnCFYJD0Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { reject(); });
    // A double click dispatches directly, without the THRQ00 test of btnSelectClick, so the
    // enabled state of the Select button is the only gate here. Enter in the grid takes the same
    // path.
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnSelect->isEnabled())
            ui::guard(this, [this] {
                DispatchRegistration();
                finishChoice();
            });
    });
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { followCurrentRow(); });
    // A changed date drops the list, which was found for the old range; the user has to search
    // again.
    connect(edFromDate, &QDateEdit::dateChanged, this, [this] { closeResult(); });
    connect(edToDate, &QDateEdit::dateChanged, this, [this] { closeResult(); });

    // The showing's set-up: card edit, page, dates, hint.
    cards::SetupCardNoEdit(BitBtn1, edICKH00);
    // The card page opens in front only when the parameter is exactly "Y"; the page in front later
    // decides whether a search goes by card.
    PageControl->setCurrentWidget(session::chargeParameters.patients.useVisitCard == QLatin1String("Y") ? TabSheetICKH : TabSheet2);
    const QDate today = his::clock().now().date();
    {
        // The dates are already connected to closeResult, so their signals are held back while the
        // first values are set.
        const QSignalBlocker a(edFromDate), b(edToDate);
        // Both ends count as valid days: with 3 days and today the 10th, the range starts at 10 -
        // 3 + 1 = the 8th and covers the 8th, 9th and 10th. With 1 day it is today alone.
        edFromDate->setDate(today.addDays(-session::chargeParameters.patients.registrationValidDays + 1));
        edToDate->setDate(today);
    }
    // The hint depends on the same parameter that fillGrid passes to schemeListColours, so the two
    // must change together.
    if (!guangzhou && session::chargeParameters.charge.fydjssfbsyfygh == QLatin1String("Y"))
        DBGrid1->setToolTip(QStringLiteral("紫色表示该挂号号有处方或医技项目"));
    updateSearchButtons();
}

// The steps after the base call run at the first showing only; hiding and showing the dialog again
// keeps its title and searched card. A caption from kindCaption replaces the title that SetMode
// gave.
void SchemeVisitSearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    SearchCardNo.clear();
    const QString caption = kindCaption(InsuranceMode);
    if (!caption.isEmpty())
        setWindowTitle(caption);
    ui::DialogAsk led(this);
    interfaces::ShowLedDisplayIfUsed(led, QStringLiteral("0.00"));
}

QString SchemeVisitSearchDialog::kindCaption(const QString&) const { return {}; }

bool SchemeVisitSearchDialog::acceptFirstRow(const db::Row&) { return true; }

// SetMode has to come before SetInsuranceMode: it replaces the whole title, while the kind is
// added behind the title as it stands. Mode caption X and kind K give "X[K]"; in the other order
// the mode's caption would wipe out "[K]". False tells the caller that the name is not known here.
bool SchemeVisitSearchDialog::applySetup(const widgets::SetupCall& call)
{
    if (call.name == QLatin1String("SetMode"))
        SetMode(call.argument);
    else if (call.name == QLatin1String("SetInsuranceMode"))
        SetInsuranceMode(call.argument);
    else
        return false;
    return true;
}

void SchemeVisitSearchDialog::SetMode(const QString& mode)
{
    Mode = mode;
    SearchCardNo.clear();
    if (const QString caption = charge::visitSearchCaption(mode); !caption.isEmpty())
        setWindowTitle(caption);
    if (mode == SchemeRefundMode) {
        lbFPH000->setVisible(true);
        edFPH000->setVisible(true);
    }
    btnCFYJD0->setVisible(mode == SchemeChargeMode);
}

// Where kindCaption gives a caption and the dialog was not shown yet, the title is left alone,
// since showEvent sets that caption at the first showing.
void SchemeVisitSearchDialog::SetInsuranceMode(const QString& kind)
{
    InsuranceMode = kind;
    const QString caption = kindCaption(kind);
    if (caption.isEmpty())
        setWindowTitle(windowTitle() + QLatin1Char('[') + kind + QLatin1Char(']'));
    else if (m_shownOnce)
        setWindowTitle(caption);
}

// One filled number out of the three is enough for the registration page. eventFilter reads these
// enabled states before it searches on Enter, so a changed rule here holds for button and key
// alike.
void SchemeVisitSearchDialog::updateSearchButtons()
{
    btnFindByICKH->setEnabled(!edICKH00->text().isEmpty());
    btnFidnByTwo->setEnabled(!edGHH000->text().trimmed().isEmpty() || !edBRBLH0->text().trimmed().isEmpty()
                             || !edFPH000->text().trimmed().isEmpty());
}

// The result, its flag and the colours go before the grid's rows, because removing rows can move
// the current cell and so call followCurrentRow, which must then already find the list closed. The
// explicit call at the end covers the case where no signal came.
void SchemeVisitSearchDialog::closeResult()
{
    m_result = db::ResultSet();
    m_open = false;
    m_colour.clear();
    DBGrid1->setRowCount(0);
    followCurrentRow();
}

// Sets the buttons that depend on the current row. It may run with no current row (-1) or while
// the grid and the result differ in size, hence the bounds tests before each access to m_result.
void SchemeVisitSearchDialog::followCurrentRow()
{
    const int r = DBGrid1->currentRow();
    const bool selectable = m_open && r >= 0 && r < m_result.size() && schemeRowSelectable(m_result[r], m_family);
    btnSelect->setEnabled(selectable);
    // A row not matched yet can be matched, a matched one changed.
    const bool listed = m_open && r >= 0 && r < m_result.size();
    // Only "0" in YBGHH0 stands for a visit not matched yet: "0" enables btnYBDY, a number such as
    // "123" enables btnXGDY. A list without the column counts as not matched, and with no current
    // row both stay off.
    const bool matched = listed && m_result[r].has(u"YBGHH0") && m_result[r].str(u"YBGHH0").trimmed() != QLatin1String("0");
    // These two pointers are null outside the Guangzhou family.
    if (btnYBDY)
        btnYBDY->setEnabled(listed && !matched);
    if (btnXGDY)
        btnXGDY->setEnabled(matched);
}

// True lets the search go on: either no invoice number applies, or the look-up gave a registration
// number, which is put into the key. An empty registration number stops the search; the dialog
// then finishes if a refund was opened, otherwise the invoice edit gets the focus back.
bool SchemeVisitSearchDialog::searchInvoice(SchemeSearchKey& key)
{
    // isHidden asks for the edit's own state, as set by SetMode, and not whether its page is the
    // one in front.
    if (edFPH000->isHidden() || edFPH000->text().trimmed().isEmpty())
        return true;
    const charge::InvoiceVisit invoice = charge::lookUpInvoiceVisit(this, edFPH000->text());
    if (invoice.refundOpened)
        finishChoice();
    else if (invoice.registrationNo.isEmpty())
        edFPH000->setFocus();
    key.invoiceRegistrationNo = invoice.registrationNo;
    return !invoice.registrationNo.isEmpty();
}

// Everything left from the last search is cleared first, so a search that stops halfway leaves no
// row to select. The key then takes the fields of both pages, and byCard tells the query which
// page was in front.
void SchemeVisitSearchDialog::SearchRegistrations()
{
    SearchCardNo.clear();
    ValidCardNo.clear();
    closeResult();
    SchemeSearchKey key;
    key.family = m_family;
    key.mode = Mode;
    key.byCard = PageControl->currentWidget() == TabSheetICKH;
    key.cardNo = edICKH00->text();
    key.registrationNo = edGHH000->text();
    key.recordNo = edBRBLH0->text();
    key.from = edFromDate->date();
    key.to = edToDate->date();
    key.checkupRegType = session::chargeParameters.patients.checkupRegType;
    // The two parameters default in opposite ways: expired registrations are shown unless the
    // value is "N", while the limit to corrected visits applies only for "Y". An unset value
    // therefore shows expired ones and sets no limit.
    key.showExpired = session::chargeParameters.charge.showExpiredRegistrations != QLatin1String("N");
    key.correctedVisitsOnly = session::chargeParameters.charge.sfglgzghd == QLatin1String("Y");
    // SearchCardNo stays empty for a search by number or a blank card edit; checkCardHolder passes
    // it on as the card that was searched.
    if (key.byCard && !key.cardNo.trimmed().isEmpty())
        SearchCardNo = edICKH00->text();
    if (!searchInvoice(key))
        return;
    m_result = searchSchemeVisits(hisDb(), key, hisDb().serverNow());
    if (m_result.empty()) {
        m_result = db::ResultSet();
        // In correction mode a card without visits leads to the offer to correct its holder, in
        // place of the "nothing found" message; the dialog finishes only if that offer returns
        // true.
        if (Mode == SchemeCorrectionMode && key.byCard && !key.cardNo.trimmed().isEmpty()) {
            if (charge::offerCardHolderCorrection(this, key.cardNo))
                finishChoice();
            return;
        }
        ui::DialogAsk(this).tell(QStringLiteral("提示"), QStringLiteral("没有找到符合条件的记录！"), Icon::Question);
        return;
    }
    // The flag must be set before fillGrid, which ends in followCurrentRow and would otherwise
    // leave Select disabled. The check of the holder comes last because it may close the list
    // again.
    m_open = true;
    fillGrid();
    checkCardHolder();
}

// Expects at least one row, which SearchRegistrations has made sure of, and needs a colour in
// m_colour for each row of the result.
void SchemeVisitSearchDialog::fillGrid()
{
    const std::vector<GridColumn> columns = gridColumns(m_family);
    m_colour = schemeListColours(m_result, m_colours, session::chargeParameters.charge.fydjssfbsyfygh == QLatin1String("Y"));
    // Filling cells and moving the current one would call followCurrentRow through the grid's
    // signals; they are blocked, and it is called once at the end instead.
    const QSignalBlocker quiet(DBGrid1);
    DBGrid1->setRowCount(m_result.size());
    for (int r = 0; r < m_result.size(); ++r) {
        const db::Row& row = m_result[r];
        for (int c = 0; c < int(columns.size()); ++c) {
            auto* item = new QTableWidgetItem(row.str(QString::fromLatin1(columns[size_t(c)].field)));
            if (m_colour[size_t(r)] == SchemeRowColour::Fuchsia)
                item->setForeground(QColor(Qt::magenta));
            else if (m_colour[size_t(r)] == SchemeRowColour::Red)
                item->setForeground(QColor(Qt::red));
            DBGrid1->setItem(r, c, item);
        }
    }
    DBGrid1->setCurrentCell(0, 0);
    followCurrentRow();
}

// A row outside the list is simply not red; after closeResult m_colour is empty, so this holds for
// any row.
bool SchemeVisitSearchDialog::rowRed(int row) const
{
    return row >= 0 && size_t(row) < m_colour.size() && m_colour[size_t(row)] == SchemeRowColour::Red;
}

bool SchemeVisitSearchDialog::rowFuchsia(int row) const
{
    return row >= 0 && size_t(row) < m_colour.size() && m_colour[size_t(row)] == SchemeRowColour::Fuchsia;
}

// The first row decides for the whole list. The valid card number of its patient goes into
// ValidCardNo and, with the searched card, to acceptAccountCardHolder; a refusal there or by
// acceptFirstRow closes the list, so nothing can be dispatched from it.
void SchemeVisitSearchDialog::checkCardHolder()
{
    const db::Row first = m_result.first();
    ValidCardNo = cards::GetValidCardNo(first.integer(u"BRID00"));
    if (!charge::acceptAccountCardHolder(this, Mode, first, SearchCardNo, ValidCardNo)) {
        closeResult();
        return;
    }
    // With the focus in the grid, the next Enter chooses the current row through eventFilter.
    if (m_family == SchemeSearchFamily::Panyu)
        DBGrid1->setFocus();
    if (!acceptFirstRow(first))
        closeResult();
}

void SchemeVisitSearchDialog::BitBtn1Click()
{
    // Taking the focus out of the card edit makes eventFilter check a number still standing there,
    // before the newly read one replaces it.
    if (m_family == SchemeSearchFamily::Panyu)
        BitBtn1->setFocus();
    cards::PromptInsertCard(1);
    edICKH00->setText(cards::ReadAndCheckIcCard(QStringLiteral("1")).cardNo);
    const QString card = edICKH00->text().trimmed();
    // An empty read ends here: the card edit is empty, but the list found before stays.
    if (card.isEmpty())
        return;
    // The start of the range moves to the date looked up for this card, so the search below covers
    // that registration. This has to precede the search, which reads the date edit. An answer that
    // is not a real yyyyMMdd date leaves the range as it was.
    if (session::chargeParameters.charge.cardReadAutoFocus) {
        SearchCardNo = edICKH00->text();
        const QDate from =
            QDate::fromString(latestUsableRegistrationDate(hisDb(), card, hisDb().serverNow()), QStringLiteral("yyyyMMdd"));
        if (from.isValid())
            edFromDate->setDate(from);
    }
    SearchRegistrations();
}

void SchemeVisitSearchDialog::finishChoice()
{
    if (isModal())
        accept();
}

// A row with THRQ00 filled is a registration already taken back: the cashier is told and nothing
// is dispatched. finishChoice follows in either case, so a modal dialog also closes after the
// message.
void SchemeVisitSearchDialog::btnSelectClick()
{
    const int r = DBGrid1->currentRow();
    if (m_open && r >= 0 && r < m_result.size() && !m_result[r].str(u"THRQ00").trimmed().isEmpty())
        ui::DialogAsk(this).tell(QStringLiteral("系统提示"), QStringLiteral("该挂号号已退号,不能再对该挂号号进行操作!"),
                                 Icon::Question);
    else if (m_open)
        DispatchRegistration();
    finishChoice();
}

void SchemeVisitSearchDialog::DispatchRegistration()
{
    const int r = DBGrid1->currentRow();
    if (!m_open || r < 0 || r >= m_result.size())
        return;
    // Only charging opens a window; correction and refund go through their own windows.
    if (Mode != SchemeChargeMode && Mode != SchemeAgencyMode)
        return;
    // The row is held by value and not by reference into m_result, which a new search or a changed
    // date replaces.
    const db::Row row = m_result[r];
    RegKindLimit = schemeRegKindLimit(hisDb(), row.str(u"GHH000"));
    // Limit 3 rules out charging and stops before dispatch; any other value goes on and stays in
    // RegKindLimit, where the derived class can read it.
    if (RegKindLimit == 3) {
        ui::DialogAsk(this).tell(QStringLiteral("提示"), QStringLiteral("挂的号别，不能进行收费！"), Icon::Question);
        return;
    }
    dispatch(row);
}

void SchemeVisitSearchDialog::btnCFYJD0Click()
{
    // The pointer deletes the picker on return, before the dialog as its parent would. If the
    // window was not created or is no dialog, the cast gives null and nothing happens.
    std::unique_ptr<QWidget> picker(widgets::createWindow(QStringLiteral("TfrmZYSF_SelectDJH000"), this));
    if (auto* dialog = qobject_cast<QDialog*>(picker.get()); dialog && ui::runModal(*dialog) == QDialog::Accepted)
        finishChoice();
}

// Gives the watched edits, the grid and the tab bar their keyboard handling. True keeps a key from
// the watched control, so the order of the tests matters: the arrows are taken before the branches
// of the single edits.
bool SchemeVisitSearchDialog::eventFilter(QObject* watched, QEvent* event)
{
    const bool panyu = m_family == SchemeSearchFamily::Panyu;
    // A failed check of a swiped card empties the edit.
    const auto checkCard = [this](int key) {
        try {
            interfaces::MagneticCardKeyPress(QStringLiteral("1"), QStringLiteral("1"), edICKH00, key);
        } catch (...) {
            edICKH00->clear();
            // Thrown on so that, after a failed check on Enter, the search that follows the check
            // is not reached.
            throw;
        }
    };
    if (event->type() == QEvent::Shortcut && watched == PageControl->tabBar()) {
        // A page chosen by its Alt key takes the typing in its search field, once the page shows.
        QMetaObject::invokeMethod(this, [this] { focusPageEdit(); }, Qt::QueuedConnection);
        // The tab bar still has to get the event, as it is the bar that changes the page.
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The arrows move through the open list while the focus stays in the edit; the grid
        // handles its own. There is no wrap: Up in row 0 gives -1, the row stays, and the key is
        // still taken.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && m_open && watched != DBGrid1) {
            const int r = DBGrid1->currentRow() + (key->key() == Qt::Key_Down ? 1 : -1);
            if (r >= 0 && r < DBGrid1->rowCount())
                DBGrid1->setCurrentCell(r, 0);
            return true;
        }
        // Each key typed into the card edit passes through the card check first, before the edit
        // itself receives it.
        if (watched == edICKH00) {
            bool handled = false;
            ui::guard(this, [&] {
                checkCard(key->key());
                if (enter && btnFindByICKH->isEnabled()) {
                    SearchRegistrations();
                    handled = true;
                }
            });
            // Enter is taken even when no search ran, otherwise it could go on to the dialog and
            // press its default button. Other keys pass to the edit.
            return handled || enter;
        }
        if ((watched == edGHH000 || watched == edBRBLH0 || watched == edFPH000) && enter) {
            auto* edit = static_cast<QLineEdit*>(watched);
            // Enter in an empty number edit moves on among the three edits; in a filled one it
            // searches.
            if (edit->text().trimmed().isEmpty())
                charge::moveFromEmptyNumberEdit(edit, edGHH000, edBRBLH0, edFPH000);
            else if (btnFidnByTwo->isEnabled())
                ui::guard(this, [this] { SearchRegistrations(); });
            return true;
        }
        if (watched == DBGrid1 && enter) {
            if (btnSelect->isEnabled())
                ui::guard(this, [this] {
                    DispatchRegistration();
                    finishChoice();
                });
            return true;
        }
    } else if (panyu && event->type() == QEvent::FocusOut && watched == edICKH00 && !edICKH00->text().trimmed().isEmpty()) {
        // For Panyu, leaving a filled card edit counts as Enter for the check, but starts no
        // search. The focus event itself still goes on.
        ui::guard(this, [&] { checkCard(Qt::Key_Return); });
    }
    return QDialog::eventFilter(watched, event);
}

// Selecting the old text lets the next number replace it.
void SchemeVisitSearchDialog::focusPageEdit()
{
    QLineEdit* edit = PageControl->currentWidget() == TabSheetICKH ? edICKH00 : edGHH000;
    edit->setFocus(Qt::ShortcutFocusReason);
    edit->selectAll();
}

// Both Guangzhou buttons arrive here, so an override has to tell a first match from a change by
// the row that currentListRow gives.
void SchemeVisitSearchDialog::btnYBDYClick() {}

db::Row SchemeVisitSearchDialog::currentListRow() const
{
    const int r = DBGrid1->currentRow();
    return m_open && r >= 0 && r < m_result.size() ? m_result[r] : db::Row();
}

} // namespace his::schemes
