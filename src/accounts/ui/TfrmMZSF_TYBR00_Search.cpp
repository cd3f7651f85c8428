/*
 * Finds a registration by card, by visit numbers or by contracted unit, and opens the selected one
 * in the fee window or the settlement window. Search gathers the fields into one request, fills
 * the model and shows a fixed set of columns, while the hidden ones stay available to dispatch.
 * btnSelectClick checks the row for a refusal, lets dispatch create and fill the target window,
 * and then accepts the dialog. Mode drives the caption, the query and the choice of window, so
 * SetMode has to come before the search. updateButtons keeps the buttons in step with the fields
 * and the list.
 */
#include "TfrmMZSF_TYBR00_Search.h"
#include "printing/ui/Widgets.h"

#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "charge/ui/FeeDispatch.h"
#include "common/engine/DateConversions.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "settle/ui/TfrmMZSF_FYJS00.h"
#include "widgets/ui/TInputEditBDE.h"
#include "UnitLookup.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace his::accounts {

namespace {

// The object name is set to match the member's name, so the field can be looked up by it.
QLineEdit* searchLine(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    return e;
}

} // namespace

TfrmMZSF_TYBR00_Search::TfrmMZSF_TYBR00_Search(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_TYBR00_Search"));
    setWindowTitle(S("查询"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(S("PageControl"));
    // The pages have no parent until addTab below gives them to the tab widget, which then owns
    // them.
    TabSheetCard = new QWidget;
    edICKH00 = searchLine(TabSheetCard, "edICKH00");
    // Read-only stops typing into the line edit but not setText, so BitBtn1 can still fill the
    // field, and its content is shown masked.
    edICKH00->setReadOnly(true);
    edICKH00->setEchoMode(QLineEdit::Password);
    BitBtn1 = printing::namedButton(TabSheetCard, "BitBtn1", "读卡(&R)");
    btnFindByICKH = printing::namedButton(TabSheetCard, "btnFindByICKH", "查找(&U)");
    auto* l1 = new QHBoxLayout(TabSheetCard);
    l1->addWidget(new QLabel(S("就诊卡号"), TabSheetCard));
    l1->addWidget(edICKH00);
    l1->addWidget(BitBtn1);
    l1->addWidget(btnFindByICKH);
    TabSheetVisit = new QWidget;
    edGHH000 = searchLine(TabSheetVisit, "edGHH000");
    edBRBLH0 = searchLine(TabSheetVisit, "edBRBLH0");
    btnFidnByTwo = printing::namedButton(TabSheetVisit, "btnFidnByTwo", "查找(&U)");
    auto* l2 = new QHBoxLayout(TabSheetVisit);
    l2->addWidget(new QLabel(S("挂号号"), TabSheetVisit));
    l2->addWidget(edGHH000);
    l2->addWidget(new QLabel(S("病历号"), TabSheetVisit));
    l2->addWidget(edBRBLH0);
    l2->addWidget(btnFidnByTwo);
    TabSheetUnit = new QWidget;
    edTYDWMC = unitLookup(TabSheetUnit, "edTYDWMC");
    edGFZH00 = searchLine(TabSheetUnit, "edGFZH00");
    btnFidnByThree = printing::namedButton(TabSheetUnit, "btnFidnByThree", "查找(&U)");
    auto* l3 = new QHBoxLayout(TabSheetUnit);
    l3->addWidget(new QLabel(S("特约单位"), TabSheetUnit));
    l3->addWidget(edTYDWMC);
    l3->addWidget(new QLabel(S("记账号"), TabSheetUnit));
    l3->addWidget(edGFZH00);
    l3->addWidget(btnFidnByThree);
    PageControl->addTab(TabSheetCard, S(" 按就诊卡(&I) "));
    PageControl->addTab(TabSheetVisit, S(" 按门诊信息(&P) "));
    PageControl->addTab(TabSheetUnit, S("按特约单位(&T) "));
    // The visit page is the starting page, and showEvent puts the focus on its first field; change
    // the two together.
    PageControl->setCurrentWidget(TabSheetVisit);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(S("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new printing::ResultSetModel(this);
    DBGrid1->setModel(m_model);
    btnSelect = printing::namedButton(this, "btnSelect", "选定(&S)");
    BitBtn4 = printing::namedButton(this, "BitBtn4", "退出(&X)");
    btnCFYJD0 = printing::namedButton(this, "btnCFYJD0", "按单据号(&O)");
    btnNewDJ = printing::namedButton(this, "btnNewDJ", "新单据(&N)");
    // Both buttons stay hidden until SetMode receives 收费登记.
    btnCFYJD0->setVisible(false);
    btnNewDJ->setVisible(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(S("查询列表(End):"), this));
    bottom->addStretch();
    for (QPushButton* b : {btnCFYJD0, btnNewDJ, btnSelect, BitBtn4})
        bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addWidget(DBGrid1);
    layout->addLayout(bottom);

    // Runs a handler inside ui::guard. The handler is copied into the lambda because the
    // connections outlive the constructor, and the signal's own arguments are dropped.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    for (QPushButton* b : {btnFindByICKH, btnFidnByTwo, btnFidnByThree})
        connect(b, &QPushButton::clicked, this, guarded([this] { Search(); }));
    connect(btnSelect, &QPushButton::clicked, this, guarded([this] { btnSelectClick(); }));
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    // The setText call fires textChanged, so the buttons are up to date before the search. A blank
    // card number starts no search.
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] {
                edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
                if (!edICKH00->text().trimmed().isEmpty())
                    Search();
            }));
    connect(DBGrid1, &QTableView::doubleClicked, this, guarded([this] {
                if (btnSelect->isEnabled())
                    btnSelectClick();
            }));
    // The list type is spelled out because edTYDWMC has a different pointer type from the others,
    // and a plain braced list could not deduce a common one.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edICKH00, edGHH000, edBRBLH0, edTYDWMC, edGFZH00}) {
        connect(e, &QLineEdit::textChanged, this, [this] { updateButtons(); });
        e->installEventFilter(this);
    }
    // The grid is filtered too, so Enter on a row selects it instead of getting the view's own
    // handling.
    DBGrid1->installEventFilter(this);
    // No textChanged has fired yet, so this call sets the starting states; it reads m_model and
    // the buttons and must come after they are created.
    updateButtons();
}

// Knows one setup call, SetMode; false tells the caller that the name was not handled.
bool TfrmMZSF_TYBR00_Search::applySetup(const widgets::SetupCall& call)
{
    if (call.name != u"SetMode")
        return false;
    SetMode(call.argument);
    return true;
}

// Keeps the mode text as given, because Search and dispatch compare or pass on the exact string. A
// mode without a caption leaves the present title in place.
void TfrmMZSF_TYBR00_Search::SetMode(const QString& mode)
{
    Mode = mode;
    const QString caption = ContractSearchCaption(mode);
    if (!caption.isEmpty())
        setWindowTitle(caption);
    btnCFYJD0->setVisible(mode == u"收费登记");
    btnNewDJ->setVisible(mode == u"收费登记");
}

void TfrmMZSF_TYBR00_Search::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set first, so showing the dialog again does not repeat the setup or take the focus away.
    m_shown = true;
    ui::guard(this, [this] {
        cards::SetupCardNoEdit(BitBtn1, edICKH00);
        applyOperatorLookupSettings(*edTYDWMC);
        edGHH000->setFocus();
    });
}

// Recomputes all the button states from the fields and the model, so it can be called at any time
// once these exist. On the visit and unit pages one filled field is enough: a registration number
// of two spaces with record number 123 still enables btnFidnByTwo.
void TfrmMZSF_TYBR00_Search::updateButtons()
{
    btnFindByICKH->setEnabled(!edICKH00->text().isEmpty());
    btnFidnByTwo->setEnabled(!edGHH000->text().trimmed().isEmpty() || !edBRBLH0->text().trimmed().isEmpty());
    btnFidnByThree->setEnabled(!edTYDWMC->text().trimmed().isEmpty() || !edGFZH00->text().trimmed().isEmpty());
    btnSelect->setEnabled(m_model->rowCount() > 0);
}

// Sends all five fields along with the page, and the page tells the engine which criterion the
// user means. A page that is neither card nor unit counts as the visit page.
void TfrmMZSF_TYBR00_Search::Search()
{
    ContractSearch s;
    s.page = PageControl->currentWidget() == TabSheetCard    ? ContractSearch::Page::Card
             : PageControl->currentWidget() == TabSheetUnit ? ContractSearch::Page::Unit
                                                             : ContractSearch::Page::Visit;
    s.cardNo = edICKH00->text();
    s.registrationNo = edGHH000->text();
    s.recordNo = edBRBLH0->text();
    s.unitName = edTYDWMC->text();
    s.accountNo = edGFZH00->text();
    s.mode = Mode;
    const db::ResultSet rows = SearchContractPatients(hisDb(), s);
    // This list and the titles below are matched by index, so an added or moved column must be
    // changed in both.
    const QStringList shown{S("GHH000"), S("GHRQ00"), S("GHKSMC"), S("GHLBMC"), S("BRBLH0"), S("XM0000"),
                            S("XB0000"), S("CSRQ00"), S("FBMC00"), S("GHYXM0")};
    const QStringList titles{S("挂号号"), S("挂号日期"), S("挂号科室"), S("挂号类别"), S("病历号"),
                             S("姓名"), S("性别"), S("出生日期"), S("费别"), S("挂号员")};
    QStringList aligned;
    // Builds one title per result column in the query's own order, so reordering the query cannot
    // mislabel the grid. Columns GHID00, GHH000, XM0000 give an empty title, 挂号号 and 姓名.
    for (const QString& column : rows.columns()) {
        const int at = int(shown.indexOf(column));
        aligned << (at < 0 ? QString() : titles[at]);
    }
    m_model->setRows(rows, aligned);
    // Sets the hidden flag both ways on each search, so a column hidden for one result is shown
    // again if the next has a visible column there.
    for (int c = 0; c < rows.columns().size(); ++c)
        DBGrid1->setColumnHidden(c, !shown.contains(rows.columns()[c]));
    // Has to follow setRows, because btnSelect depends on the row count, and come before the empty
    // check, so an empty result disables it.
    updateButtons();
    if (rows.empty()) {
        ui::message(this, S("提示"), S("没有找到符合条件的记录！"), ui::Icon::Information);
        return;
    }
    // Selecting the first row gives btnSelectClick a current row, and with the focus on the grid
    // Enter opens it at once.
    DBGrid1->selectRow(0);
    DBGrid1->setFocus();
}

void TfrmMZSF_TYBR00_Search::btnSelectClick()
{
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid())
        return;
    // A reference, not a copy, so the model must not be refilled before dispatch has finished
    // reading the row.
    const db::Row& row = m_model->rows()[current.row()];
    // An empty text means the row may be used; otherwise the reason is shown and the dialog stays
    // open for another choice.
    const QString refusal = ContractRowRefusal(row);
    if (!refusal.isEmpty()) {
        ui::message(this, S("系统提示"), refusal, ui::Icon::Information);
        return;
    }
    // Accepting comes last, so if dispatch throws, the dialog stays open with its list.
    dispatch(row);
    accept();
}

// Opens the window that fits Mode: three modes share the fee window and one leads to settlement.
// Any other mode opens nothing, and the caller still accepts the dialog.
void TfrmMZSF_TYBR00_Search::dispatch(const db::Row& row)
{
    if (Mode == u"收费登记" || Mode == u"代办费录入" || Mode == ContractChargeMode) {
        // The pointer owns the window while it is being filled, so an exception in any setup call
        // destroys it. release() hands it over only at the final show.
        std::unique_ptr<QWidget> w(charge::createChargeWindow(S("TfrmMZSF_FYXX00_REG000"), this));
        charge::setupChargeWindow(w.get(), S("InitChargeMode"), Mode);
        // The ids come from columns the grid hides, so the query must keep returning them. They
        // are set before LoadPatientAccounts is called at the end.
        charge::setupChargeWindow(w.get(), S("SetRegistrationId"), QString::number(row.integer(u"GHID00")));
        charge::setupChargeWindow(w.get(), S("SetPatientId"), QString::number(row.integer(u"BRID00")));
        charge::setupChargeWindow(w.get(), S("SetInsuranceRegNo"), row.str(u"YBGHH0"));
        // Fills a control of the fee window by its object name, so these names must match the ones
        // that window uses.
        const auto text = [&w](const char* control, const QString& value) { charge::setChargeWindowText(w.get(), S(control), value); };
        text("edMZH000", row.str(u"GHH000"));
        text("edBRXM00", row.str(u"XM0000"));
        text("edXB0000", row.str(u"XB0000"));
        text("edCSRQ00", common::YmdToChineseDate(row.str(u"CSRQ00")));
        text("edFBBH00", row.str(u"FBBH00"));
        text("edFBMC00", row.str(u"FBMC00"));
        text("edBRBLH0", row.str(u"BRBLH0"));
        text("edGHKS00", row.str(u"GHKSMC"));
        text("edGHLB00", row.str(u"GHLBMC"));
        text("edBRLB00", row.str(u"JFLBMC"));
        text("edJZKS00", row.str(u"JZKS00"));
        text("edJZYS00", row.str(u"JZYS00"));
        // The outpatient deposit account.
        charge::setupChargeWindow(w.get(), S("LoadPatientAccounts"), S("1"));
        charge::showChargeWindow(w.release());
        return;
    }
    if (Mode == ContractSettleMode) {
        std::unique_ptr<QWidget> w(charge::createChargeWindow(S("TfrmMZSF_FYJS00"), this));
        // The controls are changed only if the window really is this class; otherwise the cast
        // gives null and the setup calls below still run.
        if (auto* settle = qobject_cast<settle::TfrmMZSF_FYJS00*>(w.get())) {
            settle->btnYJS000->setVisible(false);
            settle->ckJS_QZ->setEnabled(false);
            settle->ckJS_TuiKa->setEnabled(false);
        }
        // The account type is given before the patient is loaded, so it is already in place when
        // LoadPatient runs.
        charge::setupChargeWindow(w.get(), S("SetAccountType"), S("1"));
        charge::setupChargeWindow(w.get(), S("LoadPatient"), QString::number(row.integer(u"BRID00")));
        charge::showChargeWindow(w.release());
    }
}

// Gives the watched fields and the grid their key handling. Returning true swallows the key, which
// also keeps Enter from reaching QDialog, where it could press a default button.
bool TfrmMZSF_TYBR00_Search::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    bool handled = false;
    ui::guard(this, [&] {
        // The card field comes before the Enter test because CardEditKey has to see the other keys
        // as well.
        if (watched == edICKH00) {
            if (cards::CardEditKey(edICKH00, key)) {
                handled = true;
                if (btnFindByICKH->isEnabled())
                    Search();
            }
            return;
        }
        if (!enter)
            return;
        // Marked before the branches, so Enter is swallowed even where the matching button is
        // disabled and nothing happens.
        handled = true;
        if (watched == DBGrid1) {
            if (btnSelect->isEnabled())
                btnSelectClick();
        } else if (watched == edGHH000 && edGHH000->text().trimmed().isEmpty()) {
            // With no registration number, Enter moves on to the record number; with one filled
            // in, it searches straight away.
            edBRBLH0->setFocus();
        } else if (watched == edGHH000 || watched == edBRBLH0) {
            if (btnFidnByTwo->isEnabled())
                Search();
        } else if (watched == edTYDWMC) {
            // Enter on the unit name just moves to the account number. A second Enter there
            // searches if either field is filled, so the account number may stay empty.
            edGFZH00->setFocus();
        } else if (watched == edGFZH00 && btnFidnByThree->isEnabled()) {
            Search();
        }
    });
    return handled;
}

} // namespace his::accounts
