/*
 * Runs the correction of charged but unsettled fees as a window, and wraps that window in a dialog
 * for modal use. Setup calls or a search fill the patient panel and load the engine's lists;
 * refresh() then draws three master grids and their details. A click on btnOK copies the panel
 * into the engine, which approves the selected rows and calls back through CorrectionWindowHooks
 * whenever it needs the user. The panel must be filled before loading or approving, because
 * takePanel() reads the patient from it. The tab index doubles as the CorrectionPage value
 * throughout.
 */
#include "TfrmMZSF_FYXX00_TuiFei.h"

#include "RefundDialogs.h"
#include "ReversalWidgets.h"
#include "cards/ui/CardNoEntry.h"
#include "common/engine/DateConversions.h"
#include "common/ui/DbErrorDisplay.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/Evaluation.h"
#include "platform/core/Host.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/Operator.h"
#include "widgets/ui/ModuleRights.h"

#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::refunds {

namespace {

// Each pair is a result-set field and its header; the order of the pairs is the order of the
// columns in the grid.
const std::vector<ListColumn> RxCorrectionColumns = {{u"BCCFH0", "被冲处方号"}, {u"CFLSH0", "处方号"},   {u"GHH000", "挂号号"},
                                                     {u"BRXM00", "病人姓名"},   {u"SRRQ00", "输入日期"}, {u"SRSJ00", "输入时间"},
                                                     {u"CFZJE0", "处方总金额"}, {u"DJH000", "记账流水号"}};
const std::vector<ListColumn> RxLineColumns = {{u"CFLSH0", "处方号"}, {u"YPNM00", "药品编码"}, {u"YPMC00", "药品名称"}, {u"YPGG00", "药品规格"},
                                               {u"CFDW00", "单位"},   {u"YPZSL0", "数量"},     {u"LSDJ00", "单价"}};
const std::vector<ListColumn> OrderCorrectionColumns = {{u"CXDJH0", "被冲单据号"}, {u"YJDJH0", "单据号"},   {u"GHH000", "挂号号"},
                                                        {u"BRXM00", "病人姓名"},   {u"XB0000", "性别"},     {u"KDRQ00", "开单日期"},
                                                        {u"KDSJ00", "开单时间"},   {u"KDKSMC", "开单科室"}, {u"KDYSXM", "开单医生"}};
const std::vector<ListColumn> OrderLineColumns = {{u"YJDJH0", "单据号"},   {u"SFXMMC", "项目名称"}, {u"XMDJ00", "收费标准"},
                                                  {u"XMSL00", "数量"},     {u"AMOUNT", "合计金额"}, {u"ZFJE00", "现金支付"},
                                                  {u"JZJE00", "记账金额"}, {u"GFJE00", "其它支付"}, {u"CXBZ00", "冲销标志"}};
const std::vector<ListColumn> FeeCorrectionColumns = {{u"DJH000", "单据号"},   {u"XMMC00", "项目名称"}, {u"XMDJ00", "单价"},
                                                      {u"XMSL00", "数量"},     {u"HJJE00", "合计金额"}, {u"ZFJE00", "现金支付"},
                                                      {u"JZJE00", "记账金额"}, {u"GFJE00", "其它支付"}, {u"JMJE00", "减免金额"},
                                                      {u"JMSHR0", "审核人"},   {u"JMYY00", "原因"}};

// Gives the engine's approve() its dialogs and messages without tying the engine to this window.
// An instance lives on the stack of btnOKClick(), so the engine must not keep a reference to it
// after approve() returns.
class CorrectionWindowHooks : public CorrectionHooks {
public:
    explicit CorrectionWindowHooks(QWidget* w) : m_w(w) {}
    bool checkAuditor() override { return widgets::CheckAuditorIfRequired(S("费用更正审核"), S("审核人"), S("SF_SHRXKHWH"), S("-1")); }
    bool cardMatchesPatient(const QString& cardNo) override { return cards::CheckCardMatchesPatient(cardNo); }
    // Anything but an accepted prompt yields nullopt, which tells the engine that no approval was
    // given. The reason and the name are copied out while the prompt still exists, since it is
    // destroyed on return.
    std::optional<CorrectionApproval> approvalPrompt() override
    {
        TfrmZYSF_YJJTK0_TKSH00_REG000 prompt(m_w);
        prompt.SetAuditKind(S("更正"));
        if (ui::runModal(prompt) != QDialog::Accepted)
            return std::nullopt;
        return CorrectionApproval{prompt.edTKYY00->currentText(), prompt.edTKSHR0->text()};
    }
    void showForm(const QString& caption, const QString& message, const QString& detail) override
    {
        ui::ShowMessageForm(caption, message, detail);
    }
    void showDbError(const QString& caption, const QString& message, const QString& error) override
    {
        common::ShowDbError(caption, message, error);
    }
    // Does nothing unless the evaluation feature is switched on. A failed save is shown to the
    // user and goes no further: nothing is returned, so the engine cannot make the correction
    // depend on it.
    void saveEvaluation(qint64 patientId) override
    {
        if (!interfaces::EvaluationEnabled(hisDb(), S("07")))
            return;
        if (const auto failed = interfaces::SaveEvaluationRecord(hisDb(), host::GetLocalIpAddress(), S("门诊费用更正"), patientId,
                                                                 session::loggedInOperator().id, 0))
            ui::ShowMessageForm(S("插入评价数据失败"), failed->message, failed->detail);
    }

private:
    // Not owned; used as the parent of the approval prompt.
    QWidget* m_w;
};

// The correction window shown modally by the settlement window before it settles.
class TuiFeiDialog : public QDialog, public widgets::CommandWindow {
public:
    // The window's own btnOK slot was connected first, in the window's constructor, so the
    // correction has run to its end before the slot added here is called. That slot only queues
    // accept(), which lets the click finish before the modal loop ends.
    explicit TuiFeiDialog(QWidget* parent) : QDialog(parent), m_window(new TfrmMZSF_FYXX00_TuiFei(this))
    {
        setObjectName(S("frmMZSF_FYXX00_TuiFei"));
        setWindowTitle(m_window->windowTitle());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_window);
        // Each run of "确定" and the exit end the modal show with OK.
        connect(m_window->btnOK, &QPushButton::clicked, this, [this] { QMetaObject::invokeMethod(this, [this] { accept(); }, Qt::QueuedConnection); });
        // The window wired this button to its own close(), which would close only the embedded
        // widget and leave the dialog open around nothing. That connection is removed before the
        // button is tied to the dialog's accept().
        disconnect(m_window->BitBtn2, nullptr, m_window, nullptr);
        connect(m_window->BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
        // Clears the pointer once the window is gone; applySetup() tests it and then answers false
        // instead of calling into a dead object.
        connect(m_window, &QObject::destroyed, this, [this] { m_window = nullptr; });
    }
    bool applySetup(const widgets::SetupCall& call) override { return m_window && m_window->applySetup(call); }

private:
    TfrmMZSF_FYXX00_TuiFei* m_window;
};

} // namespace

// Qt's parent ownership applies: with a null parent the caller has to delete the dialog.
QWidget* createCorrectionDialog(QWidget* parent) { return new TuiFeiDialog(parent); }

TfrmMZSF_FYXX00_TuiFei::TfrmMZSF_FYXX00_TuiFei(QWidget* parent)
    : QWidget(parent), m_ask(std::make_unique<ui::DialogAsk>(this)),
      m_engine(std::make_unique<FeeCorrection>(hisDb(), *m_ask, session::loggedInOperator()))
{
    setObjectName(S("frmMZSF_FYXX00_TuiFei"));
    setWindowTitle(S("病人费用更正处理"));
    Panel_xx = new QGroupBox(S("病人基本信息"), this);
    Panel_xx->setObjectName(S("Panel_xx"));
    edBRXM00 = makeListEdit(Panel_xx, "edBRXM00", true);
    edXB0000 = makeListEdit(Panel_xx, "edXB0000", true);
    edCSRQ00 = makeListEdit(Panel_xx, "edCSRQ00", true);
    edFBMC00 = makeListEdit(Panel_xx, "edFBMC00", true);
    edFBBH00 = makeListEdit(Panel_xx, "edFBBH00", true);
    edBRBLH0 = makeListEdit(Panel_xx, "edBRBLH0", true);
    edMZH000 = makeListEdit(Panel_xx, "edMZH000", true);
    edBRLB00 = makeListEdit(Panel_xx, "edBRLB00", true);
    edGHKS00 = makeListEdit(Panel_xx, "edGHKS00", true);
    edGHLB00 = makeListEdit(Panel_xx, "edGHLB00", true);
    // Hidden carrier for the card number. btnOKClick() passes it on when the window was opened for
    // a known patient; in this file only a SetText setup call can fill it.
    edICKH01 = makeListEdit(Panel_xx, "edICKH01", true);
    edICKH01->hide();
    auto* patient = new QGridLayout(Panel_xx);
    const std::pair<const char*, QLineEdit*> shown[] = {{"姓名", edBRXM00},   {"性别", edXB0000},     {"出生日期", edCSRQ00},
                                                        {"费别", edFBMC00},   {"费别号", edFBBH00},   {"病历号", edBRBLH0},
                                                        {"挂号号", edMZH000}, {"病人类别", edBRLB00}, {"挂号科室", edGHKS00},
                                                        {"挂号类别", edGHLB00}};
    // Five label and edit pairs go in each row. For i = 7 the row is 7 / 5 = 1, the label column
    // (7 % 5) * 2 = 4 and the edit column 5.
    for (int i = 0; i < int(std::size(shown)); ++i) {
        patient->addWidget(new QLabel(S(shown[i].first), Panel_xx), i / 5, (i % 5) * 2);
        patient->addWidget(shown[i].second, i / 5, (i % 5) * 2 + 1);
    }
    Panel_look = new QGroupBox(S("病人信息查询"), this);
    Panel_look->setObjectName(S("Panel_look"));
    edICKH00 = makeListEdit(Panel_look, "edICKH00", true);
    BitBtn1 = makeListButton(Panel_look, "BitBtn1", "读卡(&R)");
    edFromDate = new QDateEdit(Panel_look);
    edFromDate->setObjectName(S("edFromDate"));
    edToDate = new QDateEdit(Panel_look);
    edToDate->setObjectName(S("edToDate"));
    edMZH001 = makeListEdit(Panel_look, "edMZH001");
    edBRBLH01 = makeListEdit(Panel_look, "edBRBLH01");
    edBRXM01 = makeListEdit(Panel_look, "edBRXM01", true);
    btnFidnByTwo = makeListButton(Panel_look, "btnFidnByTwo", "查找(&U)");
    auto* look = new QHBoxLayout(Panel_look);
    const std::pair<const char*, QWidget*> lookFields[] = {{"卡号", edICKH00},   {"", BitBtn1},        {"挂号日期", edFromDate},
                                                           {"至", edToDate},     {"挂号号", edMZH001}, {"病历号", edBRBLH01},
                                                           {"姓名", edBRXM01},   {"", btnFidnByTwo}};
    // An empty caption marks a button, which gets no label in front of it.
    for (const auto& [caption, w] : lookFields) {
        if (*caption)
            look->addWidget(new QLabel(S(caption), Panel_look));
        look->addWidget(w);
    }

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    DBGrid1 = makeListGrid(this, "DBGrid1");
    DBGrid6 = makeListGrid(this, "DBGrid6", false);
    DBGrid5 = makeListGrid(this, "DBGrid5");
    DBGrid3 = makeListGrid(this, "DBGrid3", false);
    DBGrid2 = makeListGrid(this, "DBGrid2");
    // Builds one tab with the master grid above its detail grid, sharing the height 2 to 1. A null
    // bottom leaves the whole page to the master.
    const auto page = [this](QTableWidget* top, QTableWidget* bottom) {
        auto* w = new QWidget(this);
        auto* l = new QVBoxLayout(w);
        l->addWidget(top, 2);
        if (bottom)
            l->addWidget(bottom, 1);
        return w;
    };
    // The order of the tabs must follow CorrectionPage, because the current index is cast straight
    // to it. master() relies on the same order: 0 is DBGrid1, 1 is DBGrid5 and the last is
    // DBGrid2.
    PageControl1->addTab(page(DBGrid1, DBGrid6), S("待审批的处方项目(&P) "));
    PageControl1->addTab(page(DBGrid5, DBGrid3), S("待审批的非处方项目(&F) "));
    PageControl1->addTab(page(DBGrid2, nullptr), S("未结算的费用列表(&N)"));
    btnOK = makeListButton(this, "btnOK", "确定(&Q)");
    // Stays disabled until refresh() or a tab change finds rows on the current page.
    btnOK->setEnabled(false);
    BitBtn2 = makeListButton(this, "BitBtn2", "退出(&X)");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel_xx);
    layout->addWidget(Panel_look);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(bottom);

    // Connected only after the tabs and btnOK exist. Adding the first tab to an empty QTabWidget
    // already emits currentChanged, and an earlier connection would have used btnOK before it was
    // assigned.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        btnOK->setEnabled(!m_engine->list(CorrectionPage(PageControl1->currentIndex())).empty());
    });
    // Moving to another cell in either master grid reloads the details, so they follow the current
    // row and not the whole selection.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { ui::guard(this, [this] { showDetail(); }); });
    connect(DBGrid5, &QTableWidget::currentCellChanged, this, [this] { ui::guard(this, [this] { showDetail(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnOKClick(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    connect(btnFidnByTwo, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnFidnByTwoClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    for (QLineEdit* e : {edMZH001, edBRBLH01})
        connect(e, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { btnFidnByTwoClick(); }); });
}

TfrmMZSF_FYXX00_TuiFei::~TfrmMZSF_FYXX00_TuiFei() = default;

// Order matters to callers: ids and panel texts have to arrive before LoadUnsettledFees, which
// reads the panel at once. True means the call was recognised, not that fees were loaded; a failed
// load shows itself by closing the window. An id that is not a number becomes 0.
bool TfrmMZSF_FYXX00_TuiFei::applySetup(const widgets::SetupCall& call)
{
    if (call.name == u"SetPatientId" || call.name == u"PatientId") {
        m_engine->PatientId = call.argument.trimmed().toLongLong();
    } else if (call.name == u"SetInsuranceRegNo" || call.name == u"InsuranceRegNo") {
        m_engine->InsuranceRegNo = call.argument;
    } else if (call.name == u"LoadUnsettledFees") {
        LoadUnsettledFees(call.argument.trimmed().toLongLong());
    } else if (call.name == u"SetText") {
        // The argument has the form name=value and is split at the first equals sign, so the value
        // may contain more of them. In "edMZH000=A=1" the sign is at 8: left(8) gives the object
        // name and mid(9) gives "A=1". Without a sign, or with an unknown name, nothing is set.
        const qsizetype eq = call.argument.indexOf(u'=');
        auto* edit = findChild<QLineEdit*>(call.argument.left(eq));
        if (eq < 0 || !edit)
            return false;
        edit->setText(call.argument.mid(eq + 1));
    } else {
        return false;
    }
    return true;
}

// The edits are the source for these three engine fields, so this runs before both loading and
// approving. Anything written straight to the fields on the engine would be overwritten here.
void TfrmMZSF_FYXX00_TuiFei::takePanel()
{
    m_engine->registrationNo = edMZH000->text();
    m_engine->patientName = edBRXM00->text();
    m_engine->sex = edXB0000->text();
}

void TfrmMZSF_FYXX00_TuiFei::LoadUnsettledFees(qint64 patientId)
{
    takePanel();
    if (!m_engine->LoadUnsettledFees(patientId)) {
        // Queued so that the caller, which may still be setting the window up, gets control back
        // before the window closes.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    refresh();
}

// Returns the grid whose selection btnOKClick() hands to the engine. Detail grids are never
// returned, since approval works on master rows.
QTableWidget* TfrmMZSF_FYXX00_TuiFei::master() const
{
    switch (PageControl1->currentIndex()) {
    case 0:
        return DBGrid1;
    case 1:
        return DBGrid5;
    default:
        return DBGrid2;
    }
}

// Redraws from the engine's lists. The masters are filled before showDetail(), which reads their
// current rows, and the button is set last from the list of the visible page.
void TfrmMZSF_FYXX00_TuiFei::refresh()
{
    fillListGrid(DBGrid1, m_engine->list(CorrectionPage::Prescriptions), RxCorrectionColumns);
    fillListGrid(DBGrid5, m_engine->list(CorrectionPage::Orders), OrderCorrectionColumns);
    fillListGrid(DBGrid2, m_engine->list(CorrectionPage::FeeLines), FeeCorrectionColumns);
    showDetail();
    btnOK->setEnabled(!m_engine->list(CorrectionPage(PageControl1->currentIndex())).empty());
}

// Fills both detail grids whichever tab is in front, so a tab change needs no reload. A master
// without a current cell passes row -1 to the engine's detail().
void TfrmMZSF_FYXX00_TuiFei::showDetail()
{
    const db::ResultSet rx = m_engine->detail(CorrectionPage::Prescriptions, DBGrid1->currentRow());
    fillListGrid(DBGrid6, {rx.begin(), rx.end()}, RxLineColumns);
    const db::ResultSet yj = m_engine->detail(CorrectionPage::Orders, DBGrid5->currentRow());
    fillListGrid(DBGrid3, {yj.begin(), yj.end()}, OrderLineColumns);
}

void TfrmMZSF_FYXX00_TuiFei::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event on each show, not just the first. The flag keeps a later one from
    // resetting the tab and the search dates; it also means the choice between the two panels is
    // made once, so the values it depends on must be set before the first show.
    if (m_shown)
        return;
    m_shown = true;
    PageControl1->setCurrentIndex(0);
    const bool search = m_engine->searchMode();
    Panel_xx->setVisible(!search);
    Panel_look->setVisible(search);
    if (search) {
        const QDate today = his::clock().now().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        edMZH001->setFocus();
    }
}

// Draws the outcome of either search. When nothing was found, the search fields are cleared and
// the lists redrawn from whatever the engine now holds.
void TfrmMZSF_FYXX00_TuiFei::showFound(const CorrectionSearch& found)
{
    if (!found.found) {
        for (QLineEdit* e : {edICKH00, edBRXM01, edBRBLH01, edMZH001})
            e->clear();
        refresh();
        return;
    }
    const db::Row& r = found.registration;
    edBRXM01->setText(r.str(u"XM0000"));
    edBRBLH01->setText(r.str(u"BRBLH0"));
    edICKH00->setText(found.cardNo);
    // These edits sit in Panel_xx, which is hidden in search mode, yet they must be filled:
    // takePanel() reads registration number, name and sex from them when the correction is
    // approved.
    edMZH000->setText(r.str(u"GHH000"));
    edBRXM00->setText(r.str(u"XM0000"));
    edXB0000->setText(r.str(u"XB0000"));
    edCSRQ00->setText(common::YmdToChineseDate(r.str(u"CSRQ00")));
    edFBBH00->setText(r.str(u"FBBH00"));
    edFBMC00->setText(r.str(u"FBMC00"));
    edBRBLH0->setText(r.str(u"BRBLH0"));
    edGHKS00->setText(r.str(u"GHKSMC"));
    edGHLB00->setText(r.str(u"GHLBMC"));
    edBRLB00->setText(r.str(u"JFLBMC"));
    refresh();
}

// Two kinds of failure are kept apart. No value at all means there is nothing to draw, so the
// lists stay and the focus returns to the registration number; a value with found unset goes to
// showFound(), which clears the search fields. Dates are passed as eight digits, so 5 March 2024
// becomes "20240305".
void TfrmMZSF_FYXX00_TuiFei::btnFidnByTwoClick()
{
    const std::optional<CorrectionSearch> found =
        m_engine->searchByFields(edFromDate->date().toString(S("yyyyMMdd")), edToDate->date().toString(S("yyyyMMdd")),
                                 edMZH001->text(), edBRBLH01->text(), edBRXM01->text());
    if (!found) {
        edMZH001->setFocus();
        return;
    }
    showFound(*found);
}

void TfrmMZSF_FYXX00_TuiFei::BitBtn1Click()
{
    cards::PromptInsertCard(1);
    QString cardNo, face, patient;
    int employee = 0;
    // Only a successful read replaces the number in the field. The search below takes its card
    // number from the field, not from the local variable.
    if (interfaces::ReadValidIcCard(S("1"), cardNo, employee, face, patient))
        edICKH00->setText(cardNo);
    const std::optional<CorrectionSearch> found = m_engine->searchByCard(
        edFromDate->date().toString(S("yyyyMMdd")), edToDate->date().toString(S("yyyyMMdd")), edICKH00->text());
    if (found)
        showFound(*found);
}

// The panel is copied first, so the engine approves under the patient shown. The lists are redrawn
// whatever approve() did, since it may have changed them before stopping.
void TfrmMZSF_FYXX00_TuiFei::btnOKClick()
{
    takePanel();
    CorrectionWindowHooks hooks(this);
    const CorrectionPage page = CorrectionPage(PageControl1->currentIndex());
    // In search mode the card number comes from the visible search field, otherwise from the
    // hidden edit that the opener filled.
    m_engine->approve(page, selectedListRows(master()), m_engine->searchMode() ? edICKH00->text() : edICKH01->text(), hooks);
    refresh();
}

} // namespace his::refunds
