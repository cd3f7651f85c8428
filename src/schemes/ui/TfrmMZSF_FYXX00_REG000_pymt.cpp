/*
 * Fee window that settles therapy bills through EmployeeTherapySubmission. The constructor copies
 * the visit data from the session and gives the submission to the base, keeping a plain pointer to
 * it; submitToCentre clears an earlier run, fills the input from the window and reports whether it
 * settled.
 */
#include "TfrmMZSF_FYXX00_REG000_pymt.h"

#include "platform/db/Connection.h"
#include "session/Operator.h"
#include "session/ChargeParameters.h"

#include <QLineEdit>

namespace his::schemes {

TfrmMZSF_FYXX00_REG000_pymt::TfrmMZSF_FYXX00_REG000_pymt(QWidget* parent)
    : PanyuFeeWindow(employeeTherapyFeePolicy(), "frmMZSF_FYXX00_REG000_pymt", parent)
{
    // The identity and disease the calls send are this window's, as the search left them.
    auto submission = std::make_unique<EmployeeTherapySubmission>(hisDb(), ask(), EmployeeVisitCopy::fromSession(),
                                                                  session::loggedInOperator());
    // Taken before the move, which leaves the local unique_ptr null.
    m_submission = submission.get();
    setSubmission(std::move(submission));
}

bool TfrmMZSF_FYXX00_REG000_pymt::checksItemMapping() const
{
    return session::chargeParameters.schemes.pyybsfsfjyybdy == QLatin1String("Y");
}

bool TfrmMZSF_FYXX00_REG000_pymt::submitToCentre()
{
    // A run the centre still holds is reversed before another one starts.
    if (m_submission->standing() && !m_submission->cancel())
        return false;
    TherapyInput in;
    in.patientId = visit().PatientId;
    in.patientName = edBRXM00->text();
    in.registrationNo = edMZH000->text();
    in.doctorPermitNo = DoctorLicenceNo;
    in.address = PatientAddress;
    in.phone = PatientPhone;
    in.windowTotal = bill().totals().amount;
    in.windowTotalText = edHJJE00->text();
    // Date and time come from one reading of the server clock, so they belong together even when
    // the call runs across midnight: 23:59:59 cannot be paired with the next day's date.
    const QDateTime now = hisDb().serverNow();
    in.today = now.toString(QStringLiteral("yyyyMMdd"));
    in.now = now.toString(QStringLiteral("HH:mm:ss"));
    in.lines = therapyLinesOf(bill());
    return m_submission->submit(in) == TherapyOutcome::Settled;
}

} // namespace his::schemes
