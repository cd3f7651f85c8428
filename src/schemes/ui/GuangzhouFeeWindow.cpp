/*
 * Runs a Guangzhou insurance charge in two halves around the insurer's own client. The submit
 * button writes the bill's items to the front database; after the insurer has settled them there,
 * the OK button fetches the latest settlement, claims it for a new bill number and saves the
 * charge with it. Two flags steer the buttons: m_standing while submitted items wait, m_charged
 * once the bill is saved. A claim whose save fails is given back, and closing the window withdraws
 * items left over.
 */
#include "GuangzhouFeeWindow.h"

#include "charge/engine/ChargeSave.h"
#include "common/ui/DbErrorDisplay.h"
#include "interfaces/ui/InsuranceFrontDb.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "schemes/engine/SchemeWindowPolicies.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Operator.h"
#include "session/Parameter.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace his::schemes {

namespace {

const QString Failed = QStringLiteral("错误");
const QString SaveFailed = QStringLiteral("系统错误,操作失败!请查看详细信息了解错误原因!");

} // namespace

// The scheme is fixed for the window's life and selects the policy: Outpatient takes gdyb, Special
// takes gdmt.
GuangzhouFeeWindow::GuangzhouFeeWindow(GuangzhouScheme scheme, QWidget* parent)
    : SchemeFeeWindow(parent), m_scheme(scheme),
      m_policy(schemeWindowPolicy(scheme == GuangzhouScheme::Outpatient ? SchemeWindow::gdyb : SchemeWindow::gdmt)),
      m_ask(std::make_unique<ui::DialogAsk>(this))
{
    setObjectName(scheme == GuangzhouScheme::Outpatient ? QStringLiteral("frmMZSF_FYXX00_REG000_gdyb")
                                                        : QStringLiteral("frmMZSF_FYXX00_REG000_gdmt"));
    setWindowTitle(m_policy.windowCaption);
    addSubmitButtons(
        m_policy.submitCaption, [this] { totalsChanged(); }, [this] { btnTJYBClick(); }, [this] { btnCXTJClick(); });
    // The base class's submit button is used under this window's own name, so both pointers mean
    // the same button.
    btnTJYB = btnPYYB;
    btnTJYB->setObjectName(QStringLiteral("btnTJYB"));
    // The insurer settles in its own client between the two: both buttons are the cashier's.
    btnCXTJ->show();
    btnOK->show();
}

GuangzhouFeeWindow::~GuangzhouFeeWindow() = default;

// The policy must be in place before setUp, which loads the visit under it.
void GuangzhouFeeWindow::setUpScheme(const charge::FeeWindowSetup& setup)
{
    entry().setSchemePolicy(m_policy, setup.insClassName);
    setUp(setup);
    // The special outpatient re-prices its documents for a discount disease in its heading strip.
    if (m_scheme == GuangzhouScheme::Special) {
        btnYHDJCL->show();
        Label1->hide();
    }
    // Kept for the resident upload limits, which are checked by identity-card number when the
    // items are submitted.
    PatientIdNumber = hisDb()
                          .queryValue(QStringLiteral("SELECT BRZJBH FROM BM_BRXXB0 WHERE BRID00 = :id"), {{QStringLiteral("id"), setup.patientId}})
                          .toString()
                          .trimmed();
}

// The buttons' whole state is derived here, so each change of m_standing or m_charged has to be
// followed by a call. Submitting needs a total and an invoice number and no standing items;
// withdrawing and saving need standing items. After the charge all three are off.
void GuangzhouFeeWindow::totalsChanged()
{
    const bool open = !m_charged;
    btnTJYB->setEnabled(open && !m_standing && !edHJJE00->text().isEmpty() && !edFPXH00->text().isEmpty());
    btnCXTJ->setEnabled(open && m_standing);
    btnOK->setEnabled(open && m_standing);
}

// Null means the front database could not be reached; the pointer is borrowed, and callers must
// not delete it.
db::Connection* GuangzhouFeeWindow::exchange()
{
    if (!interfaces::ConnectInsuranceFrontDb())
        return nullptr;
    return &db::connection(QString::fromLatin1(interfaces::InsuranceFrontDbName));
}

// The checks run from the cheap local ones to the front database, and nothing is written until all
// have passed.
void GuangzhouFeeWindow::btnTJYBClick()
{
    Ask& ask = *m_ask;
    const bool outpatient = m_scheme == GuangzhouScheme::Outpatient;
    if (outpatient)
        VisitCategory.clear();
    // The insurance class is tested only while its field is visible; it must then be "3".
    if (edYBMC00->isVisible() && edFBBH00->text() != QLatin1String("3")) {
        ask.tell(QStringLiteral("提示"), QStringLiteral("该病人不是医保病人,不能进行收费,请修改投保类别!"), Icon::Question);
        edYBMC00->setFocus();
        return;
    }
    // A true result means an entry was found wanting, so it stops the submission.
    if (CheckChargeEntries(ask))
        return;
    const QStringList unmapped = itemsWithoutExchangeCode(hisDb(), bill());
    if (!unmapped.isEmpty()) {
        ask.tell(Failed, QStringLiteral("以下这些没有对应项目编号，请先维护好才能提交！\n\r") + unmapped.join(QStringLiteral("\n\r")) + QStringLiteral("\n\r"),
                 Icon::Critical);
        return;
    }
    // The upload limits apply only to the outpatient scheme, with the parameter set to "Y", visit
    // category "2" and insurance class "3"; any other combination skips them.
    if (outpatient && session::parameterValue(QStringLiteral("SF_JMYBCXESFSF")).trimmed() == QLatin1String("Y") &&
        visit().current.category.trimmed() == QLatin1String("2") && edFBBH00->text() == QLatin1String("3")) {
        const auto refusal = residentUploadRefusal(hisDb(), PatientIdNumber, hisDb().serverNow().date(), bill().totals().amount,
                                                   ResidentUploadLimits::fromParameters());
        if (refusal) {
            ask.tell(Failed, *refusal, Icon::Critical);
            return;
        }
    }
    db::Connection* ex = exchange();
    if (!ex)
        return;
    // Set before the first write, so that closing the window withdraws the items even if the
    // writing fails halfway.
    m_touched = true;
    const QString visitNo = visit().InsuranceRegNo;
    // The registration is looked up in the front database, and without one the items are not sent.
    const std::optional<QString> category = matchedVisitCategory(*ex, m_scheme, visitNo);
    if (!category) {
        ask.tell(Failed, QStringLiteral("找不到对应的医保登记信息！"), Icon::Critical);
        return;
    }
    if (outpatient)
        VisitCategory = *category;
    try {
        // Numbering goes on from the next free item number of this visit, so a further submission
        // does not reuse numbers already there.
        const std::vector<ExchangeItem> items =
            exchangeItemsOf(hisDb(), bill(), nextExchangeItemNo(*ex, m_scheme, visitNo), session::chargeParameters.rounding.rxAmountRounding);
        // Nothing to settle: the insurer would be sent an empty visit.
        if (items.empty()) {
            ask.tell(QStringLiteral("提示"), QStringLiteral("没有需要提交医保的收费项目！"));
            return;
        }
        writeExchangeItems(*ex, m_scheme, visitNo, items);
    } catch (const db::DbError& e) {
        // A failed write leaves the window in the unsubmitted state: the grid takes keys again and
        // the items can be sent anew.
        m_standing = false;
        ItemsSubmitted = false;
        totalsChanged();
        common::ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统错误,提交医保操作失败!请查看详细信息了解错误原因!"), e.text());
        return;
    }
    m_standing = true;
    ItemsSubmitted = true;
    totalsChanged();
    ask.message(session::appTitle(), QStringLiteral("医保费用提交成功！\n\r\n请切换到医保客户端进行费用结算。"), Icon::None);
}

void GuangzhouFeeWindow::btnCXTJClick()
{
    db::Connection* ex = exchange();
    try {
        // A missing connection is raised as a database error, so it is reported through the same
        // handler as a failed withdrawal. Either way the flags stay set and the items still count
        // as submitted.
        if (!ex)
            throw db::DbError::refusal(QStringLiteral("连接医保前置服务器失败！"));
        withdrawExchangeItems(*ex, m_scheme, visit().InsuranceRegNo);
    } catch (const db::DbError& e) {
        common::ShowDbError(QStringLiteral("操作失败"), QStringLiteral("费用撤消失败，请查看原因"), e.text());
        return;
    }
    m_standing = false;
    // Withdrawn items may be keyed again.
    ItemsSubmitted = false;
    totalsChanged();
    m_ask->message(session::appTitle(), QStringLiteral("费用已撤消提交"), Icon::None);
}

// Undoes claimSettlement for this bill number. Its own failure is only shown and not passed on, so
// the caller's error handling goes on.
void GuangzhouFeeWindow::giveBack(db::Connection& ex, const GuangzhouSettlement& s, qint64 billNo)
{
    try {
        giveBackSettlement(hisDb(), ex, m_scheme, visit().InsuranceRegNo, s.batch, billNo);
    } catch (const db::DbError& e) {
        // The mark stays: the next login gives the row back.
        common::ShowDbError(QStringLiteral("操作失败"), QStringLiteral("医保结算占用未能退回，将在下次登录时处理！"), e.text());
    }
}

// The order is settlement check, claim, save, then a look at the saved bill. The claim comes
// before the save so that two desks cannot charge the same settlement; from then on each way out
// must either keep it or give it back.
void GuangzhouFeeWindow::btnOKClick()
{
    if (m_charged || !m_standing)
        return;
    Ask& ask = *m_ask;
    if (!readyToSubmit(ask))
        return;
    db::Connection* ex = exchange();
    if (!ex)
        return;
    const QString visitNo = visit().InsuranceRegNo;
    const std::optional<GuangzhouSettlement> latest = latestSettlement(*ex, m_scheme, visitNo);
    // The refusal has to cover an empty result too, because the settlement is dereferenced further
    // down without another test.
    if (const auto refusal = settlementRefusal(latest, bill().totals().amount, edHJJE00->text())) {
        ask.tell(Failed, *refusal, Icon::Critical);
        return;
    }
    db::Connection& his = hisDb();
    // The bill number is drawn before the claim, which is marked with it; when the claim is
    // refused, the number goes unused.
    const qint64 billNo = his.nextValue(QStringLiteral("SQ_SF_BRJFB0_DJH000"));
    if (!claimSettlement(his, *ex, m_scheme, visitNo, latest->batch, billNo, session::loggedInOperator().id)) {
        ask.tell(Failed, QStringLiteral("该医保结算已被其他收费处取用，不能重复费用登记！"), Icon::Critical);
        return;
    }
    // Keeps a second click from starting another save while this one runs; totalsChanged sets the
    // button again afterwards.
    btnOK->setEnabled(false);

    const GuangzhouSettlement s = *latest;
    // Filled only for an outpatient visit of category "1" or "2" with insurance class "3";
    // otherwise the save step receives none.
    std::optional<ResidentChargeRecord> residents;
    const QString category = visit().current.category.trimmed();
    if (m_scheme == GuangzhouScheme::Outpatient && (category == QLatin1String("1") || category == QLatin1String("2")) &&
        edFBBH00->text() == QLatin1String("3")) {
        const session::Operator& op = session::loggedInOperator();
        residents = ResidentChargeRecord{visit().PatientId, op.id, edBRXM00->text(), visitNo, visit().PatientInsCardNo, op.name,
                                         VisitCategory, bill().totals().amount};
    }
    const charge::SchemeSaveStep step = guangzhouSaveStep(m_scheme, s, billNo, residents);
    try {
        // The step is captured by reference, which holds because the save runs before this method
        // goes on.
        runChargeSave([&step](charge::ChargeSave& save) { save.setSchemeStep(step); });
    } catch (const SettledBillMismatch& mismatch) {
        // The save rolled back; the items go back to the cashier for a new submission.
        giveBack(*ex, s, billNo);
        try {
            withdrawExchangeItems(*ex, m_scheme, visitNo);
        } catch (const db::DbError& e) {
            // If the withdrawal fails, the window stays open with the items still standing, so the
            // cashier can withdraw them with the button.
            common::ShowDbError(QStringLiteral("操作失败"), QStringLiteral("病人费用已变动，医保费用撤消提交失败，请查看原因！"), e.text());
            return;
        }
        m_standing = false;
        ask.tell(Failed, mismatch.message, Icon::Critical);
        close();
        return;
    } catch (const std::exception& e) {
        // Here the submitted items stay with the insurer: only the claim is returned, m_standing
        // is untouched and the OK button comes back for another try.
        giveBack(*ex, s, billNo);
        totalsChanged();
        common::ShowDbError(QStringLiteral("操作失败"), SaveFailed, QString::fromUtf8(e.what()));
        return;
    }
    // Whatever the save's end, the bill tells whether the charge stands.
    if (his.queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_BRFY00 WHERE DJH000 = :djh"), {{QStringLiteral("djh"), billNo}}).toInt() > 0) {
        // From here on totalsChanged keeps submitting, withdrawing and saving switched off for
        // this window.
        m_charged = true;
        keepSettlement(his, billNo);
    } else {
        // The save ended without an exception but left no bill, so the settlement must be freed
        // for another try.
        giveBack(*ex, s, billNo);
    }
    totalsChanged();
}

// Returning true swallows the key before the grid sees it; mouse and other events still go on to
// the base class.
bool GuangzhouFeeWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Submitted items are what the insurer settles: the grid takes no keys meanwhile.
    if (ItemsSubmitted && watched == SGridSFXM00 && event->type() == QEvent::KeyPress)
        return true;
    return SchemeFeeWindow::eventFilter(watched, event);
}

// A window that never reached the front database closes without connecting to it.
void GuangzhouFeeWindow::closeEvent(QCloseEvent* event)
{
    // The visit's untaken items leave with the window.
    if (db::Connection* ex = m_touched ? exchange() : nullptr) {
        try {
            withdrawExchangeItems(*ex, m_scheme, visit().InsuranceRegNo);
        } catch (const db::DbError& e) {
            // A failed withdrawal is reported but does not hold the window open.
            common::ShowDbError(QStringLiteral("操作失败"), QStringLiteral("费用撤消失败，请查看原因"), e.text());
        }
    }
    SchemeFeeWindow::closeEvent(event);
}

} // namespace his::schemes
