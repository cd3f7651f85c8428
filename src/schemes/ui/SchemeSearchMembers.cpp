/*
 * Opens the scheme's fee window for a visit chosen in a search list, with one branch for Panyu and
 * one for Guangzhou. Both override dispatch and end in openFeeWindow, which builds the window's
 * setup from the row and the dialog's search state. Panyu first identifies the insured person and
 * has a disease picked; the disease travels through the session, not as an argument. Guangzhou
 * goes straight to the window, and separately lets a registration be matched against the insurer's
 * front database. The small classes at the ends of the branches fix the scheme, names and titles.
 */
#include "SchemeSearchMembers.h"

#include "charge/ui/FeeDispatch.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "interfaces/engine/VoiceShow.h"
#include "interfaces/ui/InsuranceFrontDb.h"
#include "schemes/ui/GuangzhouVisitPicker.h"
#include "session/Operator.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "schemes/engine/EmployeeDiseasePicker.h"
#include "schemes/engine/ResidentDiseasePicker.h"
#include "schemes/ui/EmployeeDialogs.h"
#include "schemes/ui/ResidentDialogs.h"
#include "session/EmployeeInsurance.h"
#include "session/ResidentInsurance.h"

#include <QDateEdit>

namespace his::schemes {

namespace {

// The fee window of a chosen visit, by its class: the scheme's opener takes the disease from the
// scheme's process values, as the fee search's way into the residents' window does.
void openFeeWindow(SchemeVisitSearchDialog& dialog, const QString& className, const db::Row& row)
{
    charge::DispatchInput in;
    in.mode = dialog.Mode;
    in.searchCardNo = dialog.SearchCardNo;
    in.validCardNo = dialog.ValidCardNo;
    const charge::FeeWindowSetup setup = charge::feeWindowSetupForRow(row, in, dialog.RegKindLimit);
    // When no window was opened, nothing is sent to the voice display, so it doesn't announce a
    // patient who isn't being charged.
    if (!charge::openSchemeFeeWindow(className, row, setup, &dialog))
        return;
    interfaces::SendVoiceShow(QStringLiteral("1"), setup.patientName + QLatin1Char(' ') + setup.sex + QLatin1Char(' ') +
                                                       setup.feeClassName);
}

} // namespace

PanyuVisitSearchDialog::PanyuVisitSearchDialog(PanyuScheme scheme, QWidget* parent)
    : SchemeVisitSearchDialog(SchemeSearchFamily::Panyu, SchemeListColours::Panyu, parent), m_scheme(scheme)
{
}

// The order matters: identity check, disease picker, then window. The picker needs the person and
// diseases filled in by the check, and the window needs what the picker left in the session.
void PanyuVisitSearchDialog::dispatch(const db::Row& row)
{
    ui::DialogAsk ask(this);
    // The same member serves the identity check and the choice of window class, so both work from
    // one scheme and variant.
    const PanyuSearchMember member{m_scheme, InsuranceMode};
    PanyuIdentity person;
    // The day comes from the database server, not the workstation clock, as eight digits with
    // month and day padded by zeros.
    const QString today = hisDb().serverNow().toString(QStringLiteral("yyyyMMdd"));
    // Any result other than Identified ends the dispatch here, before a picker or fee window
    // appears.
    if (CheckPanyuIdentity(ask, hisDb(), member, row, today, person) != PanyuIdentityStep::Identified)
        return;
    // A cancelled picker still opens the window, with no disease.
    if (m_scheme == PanyuScheme::Residents)
        PickResidentDisease(ResidentDiseasePicker(person.person, person.diseases, person.diseaseColumns), person.summary, this);
    else
        // The employees' picker shows the search's variant ("番禺门特") where the residents' shows the summary.
        PickEmployeeDisease(EmployeeDiseasePicker(person.person, person.diseases, session::employeeInsurance().gEmpInsMedicalCategory),
                            InsuranceMode, this);
    openFeeWindow(*this, panyuFeeWindowClass(member), row);
}

TfrmMZSF_FYXX00_Search_pyjmmt::TfrmMZSF_FYXX00_Search_pyjmmt(QWidget* parent)
    : PanyuVisitSearchDialog(PanyuScheme::Residents, parent)
{
    setObjectName(QStringLiteral("frmMZSF_FYXX00_Search_pyjmmt"));
    setWindowTitle(QStringLiteral("查询--番禺居民门特"));
}

// The kind is ignored: this search shows the same caption whichever kind is passed.
QString TfrmMZSF_FYXX00_Search_pyjmmt::kindCaption(const QString&) const
{
    return QStringLiteral("查找(番禺居民门特)病人 -> 收费处理");
}

TfrmMZSF_FYXX00_Search_pymt::TfrmMZSF_FYXX00_Search_pymt(QWidget* parent)
    : PanyuVisitSearchDialog(PanyuScheme::Employees, parent)
{
    setObjectName(QStringLiteral("frmMZSF_FYXX00_Search_pymt"));
    setWindowTitle(QStringLiteral("查询--番禺门特"));
}

// The derived class passes both the scheme, used for matching registrations, and the fee window's
// class name, used by dispatch; the two must belong together.
GuangzhouVisitSearchDialog::GuangzhouVisitSearchDialog(GuangzhouScheme scheme, const QString& feeWindowClass, QWidget* parent)
    : SchemeVisitSearchDialog(SchemeSearchFamily::Guangzhou, SchemeListColours::Guangzhou, parent), m_scheme(scheme),
      m_feeWindowClass(feeWindowClass)
{
    setWindowTitle(QStringLiteral("查询"));
    interfaces::SendVoiceShow(QStringLiteral("2"), QStringLiteral(" "));
}

void GuangzhouVisitSearchDialog::dispatch(const db::Row& row) { openFeeWindow(*this, m_feeWindowClass, row); }

void GuangzhouVisitSearchDialog::btnYBDYClick()
{
    const db::Row row = currentListRow();
    // A row without columns means there is no current row. It is tested first, so the front
    // database isn't contacted when there is nothing to match.
    if (row.columnCount() == 0 || !interfaces::ConnectInsuranceFrontDb())
        return;
    // Fetched only after ConnectInsuranceFrontDb has succeeded. Two databases are in play from
    // here: hisDb() for the hospital's own data and ex for the insurer's visits.
    db::Connection& ex = db::connection(QString::fromLatin1(interfaces::InsuranceFrontDbName));
    ui::DialogAsk ask(this);
    const MatchTarget target{row.str(u"GHH000"), row.str(u"XM0000"), row.str(u"YBGHH0")};
    // The callback lets MatchRegistration ask for a visit to be picked without knowing about
    // windows. It captures local variables by reference, so it may be used only during this call.
    // The list is searched again only on success, which leaves it and its current row alone
    // otherwise.
    if (MatchRegistration(ask, hisDb(), ex, m_scheme, target, edFromDate->date(), edToDate->date(), session::loggedInOperator().name,
                          [&](const QString& name, const QDate& from, const QDate& to) {
                              return GuangzhouVisitPicker::pick(ex, m_scheme, name, from, to, this);
                          }))
        SearchRegistrations();
}

TfrmMZSF_FYXX00_Search_gdyb::TfrmMZSF_FYXX00_Search_gdyb(QWidget* parent)
    : GuangzhouVisitSearchDialog(GuangzhouScheme::Outpatient, QStringLiteral("TfrmMZSF_FYXX00_REG000_gdyb"), parent)
{
    setObjectName(QStringLiteral("frmMZSF_FYXX00_Search_gdyb"));
}

bool TfrmMZSF_FYXX00_Search_gdyb::acceptFirstRow(const db::Row& row)
{
    // Trimmed so that padding around the stored code doesn't make a matching patient look like one
    // of another fee class. Class 3 passes without a question; for the rest the cashier's answer
    // decides.
    if (row.str(u"FBBH00").trimmed() == QLatin1String("3"))
        return true;
    return ui::DialogAsk(this).yes(QStringLiteral("确认"), QStringLiteral("该病人不是医保病人，是否继续进行费用处理？"),
                                   Answer::No);
}

// Unlike the search above, this one does not override acceptFirstRow, so it adds no fee class
// question of its own.
TfrmMZSF_FYXX00_Search_gdmt::TfrmMZSF_FYXX00_Search_gdmt(QWidget* parent)
    : GuangzhouVisitSearchDialog(GuangzhouScheme::Special, QStringLiteral("TfrmMZSF_FYXX00_REG000_gdmt"), parent)
{
    setObjectName(QStringLiteral("frmMZSF_FYXX00_Search_gdmt"));
}

} // namespace his::schemes
