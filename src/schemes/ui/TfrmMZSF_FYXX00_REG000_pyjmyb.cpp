/*
 * Fee window that settles a bill through ResidentSubmission. The constructor fixes the insured
 * person's data and hands the submission to the base; submitToCentre later gathers the visit,
 * doctor, total and lines from the window and passes them to it.
 */
#include "TfrmMZSF_FYXX00_REG000_pyjmyb.h"

#include "platform/db/Connection.h"
#include "schemes/engine/SchemeWindowPolicies.h"
#include "session/ChargeParameters.h"
#include "session/Operator.h"

#include <QLineEdit>

namespace his::schemes {

TfrmMZSF_FYXX00_REG000_pyjmyb::TfrmMZSF_FYXX00_REG000_pyjmyb(QWidget* parent)
    : PanyuFeeWindow(schemeWindowPolicy(SchemeWindow::pyjmyb), "frmMZSF_FYXX00_REG000_pyjmyb", parent),
      m_insured(ResidentVisitCopy::fromSession())
{
    // The identity and disease the submission sends are this window's, as the dispatcher left them.
    auto submission = std::make_unique<ResidentSubmission>(hisDb(), ask(), m_insured, session::loggedInOperator());
    // The pointer is taken before the move, since the moved-from unique_ptr is null afterwards.
    m_submission = submission.get();
    setSubmission(std::move(submission));
}

bool TfrmMZSF_FYXX00_REG000_pyjmyb::checksItemMapping() const
{
    // Only an exact "Y" turns the check on; "y" or "Y " leaves it off.
    return session::chargeParameters.schemes.pyjmybsfsfjyybdy == QLatin1String("Y");
}

bool TfrmMZSF_FYXX00_REG000_pyjmyb::submitToCentre()
{
    ResidentSubmissionInput in;
    in.patientId = visit().PatientId;
    in.patientName = edBRXM00->text().trimmed();
    in.registrationNo = edMZH000->text().trimmed();
    in.doctorLicenceNo = DoctorLicenceNo;
    in.windowTotal = bill().totals().amount;
    in.windowTotalText = edHJJE00->text();
    in.today = hisDb().serverNow().toString(QStringLiteral("yyyyMMdd"));
    in.lines = residentLinesOf(hisDb(), bill());
    // Any outcome other than Settled is reported to the base as false.
    return m_submission->submit(in) == ResidentOutcome::Settled;
}

} // namespace his::schemes
