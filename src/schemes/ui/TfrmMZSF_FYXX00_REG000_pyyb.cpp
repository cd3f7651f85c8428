/*
 * Fee window that settles a bill through EmployeeSubmission, built once from the session's visit
 * data and owned by the base. submitToCentre turns the window's present state into the
 * submission's input and returns true only when it settles.
 */
#include "TfrmMZSF_FYXX00_REG000_pyyb.h"

#include "platform/db/Connection.h"
#include "schemes/engine/EmployeeVisit.h"
#include "session/Operator.h"
#include "session/Parameter.h"

#include <QLineEdit>

namespace his::schemes {

TfrmMZSF_FYXX00_REG000_pyyb::TfrmMZSF_FYXX00_REG000_pyyb(QWidget* parent)
    : PanyuFeeWindow(employeeFeePolicy(), "frmMZSF_FYXX00_REG000_pyyb", parent)
{
    // The identity and disease the submission sends are this window's, as the search left them.
    auto submission =
        std::make_unique<EmployeeSubmission>(hisDb(), ask(), EmployeeVisitCopy::fromSession(), session::loggedInOperator());
    m_submission = submission.get();
    setSubmission(std::move(submission));
}

bool TfrmMZSF_FYXX00_REG000_pyyb::checksItemMapping() const
{
    // The value is trimmed before the comparison, so "Y " counts as yes, while "y" does not.
    return session::parameterValue(QStringLiteral("SF_PYYBSFSFJYYBDY"), QStringLiteral("N")).trimmed() == QLatin1String("Y");
}

bool TfrmMZSF_FYXX00_REG000_pyyb::submitToCentre()
{
    SubmissionInput in;
    in.patientId = visit().PatientId;
    in.patientName = edBRXM00->text().trimmed();
    in.doctorPermitNo = DoctorLicenceNo;
    in.windowTotal = bill().totals().amount;
    // One server reading supplies both fields, so the date and the time cannot fall on different
    // sides of midnight.
    const QDateTime now = hisDb().serverNow();
    in.today = now.toString(QStringLiteral("yyyyMMdd"));
    in.now = now.toString(QStringLiteral("HH:mm:ss"));
    in.lines = submissionLinesOf(hisDb(), bill());
    return m_submission->submit(in) == SubmitOutcome::Settled;
}

} // namespace his::schemes
