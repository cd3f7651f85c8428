#pragma once

#include "ResidentVisit.h"
#include "SchemeSubmission.h"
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

// The residents' scheme's submission of a charge: the visit registered (2040), its lines uploaded
// (3001) and settled (2004), and its reversal (2005, 2010, 2003). The centre settles at once and
// cannot be rolled back with the local save: a pending mark is committed in SF_PYJMYB ('9') before
// the visit is registered, takes the visit number as soon as the centre gives it, and becomes the
// submission row ('0') in its own short save once the settlement is answered, so a settlement the
// program took is never lost. Whatever ends without a charge is reversed: a refused dialog, a
// closed window, a total that differs or is 0, a row that could not be written, and at the next
// login a workstation that ended in between.
namespace his::schemes {

// Function positions of the residents' bridge table used by the submission.
inline constexpr int ResFnCancelVisit = 10;   // 2003
inline constexpr int ResFnUpload = 11;        // 3001
inline constexpr int ResFnSettle = 12;        // 2004
inline constexpr int ResFnReverseSettle = 13; // 2005
inline constexpr int ResFnReverseVisit = 15;  // 2010
inline constexpr int ResFnRegisterVisit = 31; // 2040

// One grid row of the upload; a row without an item name goes as an empty row.
struct ResidentLine {
    QString name, insItemCode, hospitalCode, invoiceItemCode, selfPayRatio;
    QString price, quantity, amount; // as the grid shows them
};

// The grid's rows as the upload sends them, with each row's hospital item code.
std::vector<ResidentLine> residentLinesOf(db::Connection& db, const charge::FeeBill& bill);

// GetItemHospitalCode / GetDrugHospitalCode: the hospital's own code of an item or a drug.
QString hospitalItemCode(db::Connection& db, const QString& itemId, bool drug);

// The centre's settlement as the reply gave it, every amount checked.
struct ResidentSettlement {
    QString visitRecordNo, settleBusinessNo; // JZJLH, JSYWH
    his::Money YLFYZE, SBZFJE, QFJE, GRZFJE1, GRZFJE2, CXZFJE;
    std::vector<std::pair<QString, QString>> texts; // the reply's other values by name
    his::Money selfPaid() const { return YLFYZE - SBZFJE; }
};

struct ResidentSubmissionInput {
    qint64 patientId = 0;
    QString patientName;
    QString registrationNo;  // edMZH000
    QString doctorLicenceNo;
    his::Money windowTotal;  // edHJJE00
    QString windowTotalText; // as the edit shows it
    QString today;           // "yyyymmdd"
    std::vector<ResidentLine> lines;
};

enum class ResidentOutcome {
    NotRegistered, // 2040 refused: nothing reached the centre
    Settled,       // the row stands: show the settlement dialog
    Reversed,      // the submission was reversed again (a leg refused, total, row or reply)
    Stranded,      // a reversal that failed: the row is kept
};

class ResidentSubmission : public PanyuSubmission {
public:
    ResidentSubmission(db::Connection& db, Ask& ask, ResidentVisitCopy visit, session::Operator cashier);

    // btnPYYBClick from the bill number on (the window's checks came first).
    ResidentOutcome submit(const ResidentSubmissionInput& in);
    // The reversal: true when the centre cancelled all three and the row is gone.
    bool reverse();
    // btnCXTJClick: the reversal, an error inside it shown as "取消结算时出错".
    bool cancel() override;
    // The reversal of a submission a workstation left behind; `reversedSteps` are those the centre
    // already accepted (CXYWC0).
    bool reverseLeft(qint64 billNo, qint64 patientId, const QString& visitRecordNo, const QString& settleBusinessNo,
                     const QString& reversedSteps = {});

    // SP_SF_PYJMYBSF_BCREG0 inside the charge's save: the submission joins its settlement.
    bool joinSettlement(db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 paymentDocNo, QString& message,
                        QString& detail) const override;
    // The charge was stored: nothing is left to reverse.
    void charged() override;
    // Whether a registered visit still waits for its charge or its reversal; a charge stored
    // meanwhile makes it charged.
    bool standing() override;

    bool submitted() const override { return m_settlement.has_value(); }
    std::optional<PanyuSettledSums> sums() const override;
    const std::optional<ResidentSettlement>& settlement() const { return m_settlement; }

private:
    bool record();
    void dropMark();
    ResidentOutcome reverseAfterFailure();
    bool reverseStep(const QString& step, int position, const QStringList& values);
    void stepAccepted(const QString& step);
    bool centreShowsWithdrawn();

    db::Connection& m_db;
    Ask& m_ask;
    ResidentVisitCopy m_visit;
    session::Operator m_cashier;
    std::optional<ResidentSettlement> m_settlement;
    bool m_registered = false; // 2040 answered and not yet reversed
    bool m_settleSent = false; // 2004 sent: the centre may hold a settlement of the visit
    QString m_visitRecordNo, m_settleBusinessNo;
    QStringList m_reversed; // the reversal steps the centre accepted
    qint64 m_patientId = 0;
};

// Whether the bill submitted under that number was stored (its submission must then stand).
bool residentBillStored(db::Connection& db, qint64 billNo);

// At login: the submissions this operator left behind are reversed ('0' rows and '9' marks with a
// visit number, not charged) or reported ('9' marks the centre never numbered); the cashier is
// told what was found and done.
void RecoverResidentSubmissions(Ask& ask, db::Connection& db, qint64 operatorId);

} // namespace his::schemes
