#pragma once

#include "SchemeSubmission.h"
#include "interfaces/engine/EmployeeBridge.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "session/Operator.h"

#include <QString>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}
namespace his::charge {
class FeeBill;
}

// The employee scheme's submission of a charge (2018) and its withdrawal (2005). The centre
// settles at once and cannot be rolled back with the local save: a pending mark is committed in
// SF_PYYBDJ ('9') before the call and turned into the submission row ('0') in its own short save
// once the reply is taken, so a settlement the program took is never lost. Whatever ends without
// a charge is withdrawn: a refused dialog, a closed window, a total that differs or is 0, a row
// that could not be written, and at the next login a workstation that ended in between.
namespace his::schemes {

// The window's copy of the insured person and his disease, taken when it opened.
struct EmployeeVisitCopy {
    QString idCardNo, refNo, personCategory, diseaseCode, diseaseApprovalNo, diseaseFlag;
    QString medicalCategory = QStringLiteral("13");
    static EmployeeVisitCopy fromSession();
};

// One item row of the submission (a grid line with an item name).
struct SubmissionLine {
    QString name, insItemCode, invoiceItemCode;
    QString price, quantity, amount; // as the grid shows them
    QString rxClassSource; // the drug category of prescription lines, "4" for the others
    QString days;          // days or doses, "1" when none
};

// The centre's settlement as the reply gave it, every amount checked.
struct EmployeeSettlement {
    QString visitRecordNo, settleBusinessNo; // JZJLH, JSYWH
    his::Money ZYZJE, SBZFJE, ZDZFJE, ZHZFJE, QFJE, GRZFJE1, GRZFJE2, GRZFJE3, CXZFJE, BCZFJE, BCYLZF;
    his::Money selfPaid() const { return ZYZJE - SBZFJE; }
};

// JSYWH and the amounts of a settling reply; false when an amount is no plain decimal (it reads 0)
// or a part lies outside 0..ZYZJE.
bool takeEmployeeSettlement(const interfaces::BridgeReply& reply, EmployeeSettlement& s);
// A settlement as the fee window shows it.
std::optional<PanyuSettledSums> employeeSums(const std::optional<EmployeeSettlement>& s);

// The submission row's values of a settlement taken (SF_PYYBDJ by column).
db::Params employeeRowValues(const EmployeeSettlement& s, const EmployeeVisitCopy& visit, const QString& doctorPermitNo);

struct SubmissionInput {
    qint64 patientId = 0;
    QString patientName;
    QString doctorPermitNo;
    his::Money windowTotal; // edHJJE00
    QString today, now;     // "yyyymmdd", "hh:mm:ss"
    std::vector<SubmissionLine> lines;
};

enum class SubmitOutcome {
    TwoClasses,  // refused before any call
    BridgeFailed,
    Settled,     // the row stands: show the settlement dialog
    Withdrawn,   // the centre's settlement was withdrawn again (total, row or reply)
    Stranded,    // a withdrawal that failed: the row is kept
};

// The submission's item rows of a bill: its lines with an item name, prescription lines by the
// drug category of their prescription.
std::vector<SubmissionLine> submissionLinesOf(db::Connection& db, const charge::FeeBill& bill);

// CheckBeforeSave's line checks: the first line without a department, or without a doctor where
// one is needed (a keyed line while doctors are required), with the words and the cell to show.
struct LineRefusal {
    int row = 0, column = 0;
    QString text;
};
std::optional<LineRefusal> checkSubmissionLines(charge::FeeBill& bill, bool doctorOptional);

// AskPendingOrders / CheckUnpostedSlips: whether the visit has slips waiting that are not on the bill.
bool pendingOrdersWaiting(db::Connection& db, qint64 patientId, const QString& registrationNo, const charge::FeeBill& bill);

// CheckInsuranceCodes: the names of the bill's items whose mapping under the scheme's fee class has
// no insurance item code (prescription lines by their drug, the others by their item); an item
// without mapping counts as coded.
QStringList itemsWithoutInsuranceCode(db::Connection& db, const charge::FeeBill& bill, const QString& schemeFeeClassName);

// The doctor's permit number sent with a submission; a doctor without one sends "12345".
QString doctorPermitNo(db::Connection& db, qint64 doctorId);

// The charge's prescription class by the lines' class sources; nothing with two classes.
std::optional<QString> submissionRxClass(const std::vector<SubmissionLine>& lines, QString& days);

class EmployeeSubmission : public PanyuSubmission {
public:
    EmployeeSubmission(db::Connection& db, Ask& ask, EmployeeVisitCopy visit, session::Operator cashier);

    // btnPYYBClick's call and what follows the reply (the window's checks came first).
    SubmitOutcome submit(const SubmissionInput& in);
    // btnCXTJClick: true when the centre confirmed and the row is gone.
    bool withdraw();
    bool cancel() override { return withdraw(); }
    // The withdrawal of a submission a workstation left behind.
    bool withdrawLeft(const EmployeeSettlement& settled, qint64 patientId)
    {
        m_settlement = settled;
        m_patientId = patientId;
        return withdraw();
    }

    // SP_SF_PYYBSF_BCREG0 inside the charge's save: the submission joins its settlement.
    bool joinSettlement(db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 paymentDocNo, QString& message,
                        QString& detail) const override;
    // The charge was stored: nothing is left to withdraw.
    void charged() override { m_settlement.reset(); }
    // Whether the submission still waits for its charge (its row not yet joined to a settlement);
    // a charge stored meanwhile makes it charged.
    bool standing() override;

    bool submitted() const override { return m_settlement.has_value(); }
    std::optional<PanyuSettledSums> sums() const override;
    const std::optional<EmployeeSettlement>& settlement() const { return m_settlement; }
    qint64 patientId() const { return m_patientId; }

private:
    bool record(const SubmissionInput& in);
    void dropMark();

    db::Connection& m_db;
    Ask& m_ask;
    EmployeeVisitCopy m_visit;
    session::Operator m_cashier;
    std::optional<EmployeeSettlement> m_settlement;
    qint64 m_patientId = 0;
};

// Whether the bill submitted under that number was stored (its submission must then stand).
bool billStored(db::Connection& db, qint64 billNo);

// 2005's values: the visit record, then the settlement's business number in every further place.
QStringList employeeWithdrawalParams(const QString& visitRecordNo, const QString& settleBusinessNo);

// A 2018 whose answer was lost: the centre is asked (4006) what it settled under the bill's
// hospital serial, each settlement found is withdrawn with the numbers the centre gave (kept on
// the mark first), and the mark goes once nothing of it stands.
enum class LostState { NothingSettled, Reversed, ReversalFailed, Unknown };
struct LostSubmission {
    LostState state = LostState::Unknown;
    QStringList visitRecordNos; // of the settlements found
};
LostSubmission checkLostEmployeeSubmission(Ask& ask, db::Connection& db, const QString& idCardNo, qint64 billNo);
// What the cashier is told of it.
QString lostSubmissionText(const LostSubmission& found, const QString& bill);

// At login: the submissions this operator left behind are withdrawn ('0' rows not charged, and
// '9' marks whose reply was never taken by what the centre holds, else kept); the cashier is told
// what was found and done.
void RecoverEmployeeSubmissions(Ask& ask, db::Connection& db, qint64 operatorId);

} // namespace his::schemes
