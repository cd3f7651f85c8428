#pragma once

#include "EmployeeSubmission.h"
#include "SchemeSubmission.h"
#include "charge/engine/FeeSchemePolicy.h"
#include "interfaces/engine/EmployeeBridge.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"
#include "session/Operator.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}
namespace his::charge {
class FeeBill;
}

// The employees' chemotherapy, radiotherapy and anti-rejection examinations (medical category
// "22"): the visit registered (2001), its items uploaded (5002), the examination step (2006) and
// the settlement (5001); the reversal 2010, 2005, 2003. The centre settles at once and cannot be
// rolled back with the local save: as for the special outpatient, every run keeps a journal row
// (SF_YBMTBJ, kind "YB") committed before the centre hears of the visit, holding the numbers and
// the legs that undo what the centre accepted, so a workstation that ended in between is reversed
// at the next login. The submission row of SF_PYYBDJ is written once the settlement is answered
// and agrees with the bill; whatever ends without a charge is reversed.
namespace his::schemes {

// Function positions of the employee bridge's table used by the examinations.
inline constexpr int EmpFnSettlementState = 3; // 4006
inline constexpr int EmpFnRegisterVisit = 8;   // 2001
inline constexpr int EmpFnCancelVisit = 10;    // 2003
inline constexpr int EmpFnExamination = 14;    // 2006
inline constexpr int EmpFnReverseVisit = 18;   // 2010
inline constexpr int EmpFnUploadItems = 39;    // 5002
inline constexpr int EmpFnSettleVisit = 40;    // 5001

// What the examination window changes of the quota-item window's policy: its captions, the line
// priced on a click, red lines by ratio, no prescription count, the address kept.
charge::FeeSchemePolicy employeeTherapyFeePolicy();

// One grid row of the upload; a row without an item name goes as an empty row.
struct TherapyLine {
    QString name, insItemCode, invoiceItemCode;
    QString price, quantity, amount; // as the grid shows them
};
std::vector<TherapyLine> therapyLinesOf(const charge::FeeBill& bill);

struct TherapyInput {
    qint64 patientId = 0;
    QString patientName;     // edBRXM00
    QString registrationNo;  // edMZH000
    QString doctorPermitNo;
    QString address, phone;  // the patient's, trimmed
    his::Money windowTotal;  // edHJJE00
    QString windowTotalText; // as the edit shows it
    QString today, now;      // "yyyymmdd", "hh:mm:ss"
    std::vector<TherapyLine> lines;
};

enum class TherapyOutcome {
    NotRegistered, // 2001 refused: nothing stands at the centre
    Declined,      // a second return or referral declined: the visit was cancelled (2003)
    Settled,       // the row stands: show the settlement dialog
    Reversed,      // a leg, the total or the row failed and the submission was reversed
    Stranded,      // a reversal the centre refused: the journal and any row are kept
};

class EmployeeTherapySubmission : public PanyuSubmission {
public:
    EmployeeTherapySubmission(db::Connection& db, Ask& ask, EmployeeVisitCopy visit, session::Operator cashier);

    // btnPYYBClick from the bill number on (the window's checks came first).
    TherapyOutcome submit(const TherapyInput& in);
    // btnCXTJClick's steps: the first reversal of a run sends 2010, 2005 and 2003 whatever each
    // answers, a later one only the legs still open; a leg the centre must accept and refused is
    // kept (and the row with it). True when nothing is left and the row is gone.
    bool reverse();
    // The reversal, an error raised inside it shown as "取消结算时出错".
    bool cancel() override;
    // CancelVisitRegistration: 2003 alone; a refusal keeps it open.
    bool CancelVisitRegistration();

    bool joinSettlement(db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 paymentDocNo, QString& message,
                        QString& detail) const override;
    void charged() override;
    bool standing() override;
    bool submitted() const override { return m_settlement.has_value(); }
    std::optional<PanyuSettledSums> sums() const override;
    const std::optional<EmployeeSettlement>& settlement() const { return m_settlement; }
    const QStringList& openLegs() const { return m_undo; }

    // The window's values of the last registration and settlement (kept until overwritten).
    QString VisitRecordNo, SecondReturnFlag, ReferralFlag, SettleBusinessNo;

private:
    void journal(const QStringList& legs);
    bool send(int position, const QStringList& values, const std::vector<interfaces::BridgeRow>& rows = {});
    TherapyOutcome reverseAfterFailure();
    bool record(const TherapyInput& in);

    db::Connection& m_db;
    Ask& m_ask;
    EmployeeVisitCopy m_visit;
    session::Operator m_cashier;
    std::optional<EmployeeSettlement> m_settlement;
    QStringList m_undo; // the legs the centre must accept to forget the run
    bool m_firstReversal = true;
    qint64 m_journalId = 0, m_patientId = 0;
};

// The settlement query: the recorded settlements ('1') of one visit number when given (the dates
// then do not count), else of the charge dates, both days included; by name and visit number.
db::ResultSet listEmployeeSettlements(db::Connection& db, const QDate& from, const QDate& to, const QString& visitNo);

// The centre's state of a listed settlement (4006), one text line per reply row; nothing when the
// call failed (told through `ask`).
std::optional<QStringList> askEmployeeSettlement(Ask& ask, db::Connection& db, const db::Row& settlement);

} // namespace his::schemes
