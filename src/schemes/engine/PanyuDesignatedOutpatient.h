#pragma once

#include "ResidentSubmission.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "session/Operator.h"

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

// The Panyu special-outpatient submissions: the residents' (HNBridge: 2001, 3001, 2006, 2004) and
// the employees' (HNHISBridge: 2001, 2006, 2004 with one YBJS row). Either may run as a
// pre-estimate, settled and reversed at once. Every run keeps a journal row (SF_YBMTBJ) committed
// before the centre hears of the visit; it holds what the centre was sent so far as the legs that
// undo it, so a workstation that ended in between is reversed at the next login by exactly the
// steps it reached. The scheme's local row is written once 2004 answers (submit mode only).
namespace his::schemes {

enum class PanyuDesignatedScheme { Residents, Employees };

// The insured person and disease the window was opened with.
struct PanyuDesignatedInsured {
    QString idCardNo, diseaseCode, diseaseApprovalNo, personCategory, refNo;
    static PanyuDesignatedInsured residentsFromSession();
    static PanyuDesignatedInsured employeesFromSession();
};

// Function positions of the special-outpatient legs in the two bridges' tables.
struct PanyuDesignatedLegs {
    int registerVisit = 8, upload = 11, prepare = 14, settle = 12, reverseSettle = 13, cancelVisit = 10;
    int settlementState = 3; // 4006
    int reverseVisit = 15; // 2010: 15 in the residents' table, 18 in the employees'
};
PanyuDesignatedLegs specialLegs(PanyuDesignatedScheme scheme);

// A cabinet package's parts as the residents' upload sends them (price, quantity and amount
// worked out from the package's definition).
struct PackagePart {
    QString drugId, hospitalCode, name;
    his::Money price, quantity, amount;
};

// GetDrugCabinetNo: the cabinet of the package uploaded as its parts that the drug of that
// pharmacy is, or nothing.
QString drugCabinetNo(db::Connection& db, const QString& pharmacy, const QString& drugId);

// A package whose definition would divide by zero (its quantity or a part's factor 0): its name,
// refused before anything is sent.
QString unsplittablePackage(db::Connection& db, const charge::FeeBill& bill);

// The parts of the package on a prescription line: BL from the line, S the package quantity, the
// parts joined with the drug table (a part whose drug is missing is left out).
std::vector<PackagePart> packageParts(db::Connection& db, const QString& pharmacy, const QString& cabinet,
                                      const QString& packageDrugId, const QString& rxLineId, his::Money lineQuantity,
                                      int roundingMode);

// The residents' upload lines: one per line with an item, a cabinet package as one line per part
// with the part's own insurance code and ratio under the visit's insurance centre category.
std::vector<ResidentLine> specialResidentLines(db::Connection& db, const charge::FeeBill& bill, const QString& centreCategory,
                                               int roundingMode);

// FeeClassSummary: per invoice item code in the order of its first line, the code, the summed
// amount and the summed self-paid part (ratio x amount, to the fen), "$$" between the entries.
QString feeClassSummary(const charge::FeeBill& bill);
// EdYBZF00's sum: the self-paid parts of the lines, each to the fen.
his::Money selfPaidParts(const charge::FeeBill& bill);

struct PanyuDesignatedInput {
    qint64 patientId = 0;
    QString patientName;
    QString registrationNo; // edMZH000 as it stands
    QString doctorLicenceNo;
    QString address, phone;
    his::Money windowTotal, windowSelfPaid;
    QString windowTotalText;
    QString today, now, month; // "yyyymmdd", "hh:mm:ss", "yyyymm" of the submission
    std::vector<ResidentLine> lines; // the residents' upload
    QString summary;                 // the employees' FLFY
    bool preEstimate = false;
};

struct PanyuDesignatedSettlement {
    QString visitRecordNo, settleBusinessNo;
    his::Money total, paid; // YLFYZE / ZYZJE, SBZFJE
    std::vector<std::pair<QString, his::Money>> amounts; // the reply's further amounts by name
    std::vector<std::pair<QString, QString>> texts;      // the residents' reply texts by name
    his::Money selfPaid() const { return total - paid; }
};

enum class PanyuDesignatedOutcome {
    NotRegistered, // refused before or at 2001: nothing stands at the centre
    Declined,      // the cashier declined a second return or referral; the visit was cancelled
    Estimated,     // a pre-estimate settled and reversed: show its figures
    Settled,       // the local row stands: show the settlement dialog
    Reversed,      // a leg, the total or the row failed and the submission was reversed
    Stranded,      // a reversal failed: the journal (and any local row) are kept
};

class PanyuDesignatedSubmission {
public:
    PanyuDesignatedSubmission(db::Connection& db, Ask& ask, PanyuDesignatedScheme scheme, PanyuDesignatedInsured insured, session::Operator cashier);

    // SubmitToInsurance from the bill number on (the window's checks came first).
    PanyuDesignatedOutcome submit(const PanyuDesignatedInput& in);
    // btnCXTJClick: sends the legs the centre was reached with, checking each; true when all
    // were accepted (the local row and the journal are then gone).
    bool reverse();
    // CancelInsuranceVisit: 2003 alone.
    bool CancelInsuranceVisit();

    // The scheme's record inside the charge's save (SP_SF_PYJMYBSF_BCREG0 or SP_SF_PYYBSF_BCREG0).
    bool joinSettlement(db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 paymentDocNo, QString& message,
                        QString& detail) const;
    // The charge was stored: nothing is left to reverse.
    void charged();
    bool standing();
    bool submitted() const { return m_settlement.has_value() && !m_preEstimate; }
    bool settles(his::Money billTotal) const;
    const std::optional<PanyuDesignatedSettlement>& settlement() const { return m_settlement; }
    PanyuDesignatedScheme scheme() const { return m_scheme; }

    qint64 ChargeBillNo = 0;
    QString VisitRecordNo, SettleBusinessNo, SecondReturnFlag, ReferralFlag;

    // The reversal of a run a workstation left behind (its journal row).
    bool reverseLeft(qint64 journalId, qint64 patientId, const QString& bill, const QString& legs);

private:
    bool send(int position, const QStringList& values, const std::vector<interfaces::BridgeRow>& rows = {});
    bool m_lastLost = false; // the last call's answer never came
    void journal(const QStringList& legs);
    QStringList legsAfter(const QString& step) const;
    PanyuDesignatedOutcome reverseAfterFailure();
    bool readSettlement(const interfaces::BridgeReply& reply);
    bool record(const PanyuDesignatedInput& in);
    void dropJournal();

    db::Connection& m_db;
    Ask& m_ask;
    PanyuDesignatedScheme m_scheme;
    PanyuDesignatedInsured m_insured;
    session::Operator m_cashier;
    PanyuDesignatedLegs m_legs;
    std::optional<PanyuDesignatedSettlement> m_settlement;
    qint64 m_journalId = 0, m_patientId = 0;
    QStringList m_undo; // the legs that undo what the centre accepted, in sending order
    bool m_preEstimate = false;
};

// A charged line as the employees' save reports it to the scheme's item table (SP_SF_GDPYMT_CFMX).
struct ChargedLine {
    QString insItemCode, name, invoiceItemCode, strength;
    his::Money price, quantity, amount, account, selfPayRatio;
};
std::vector<ChargedLine> chargedLinesOf(const charge::FeeBill& bill);

struct ChargedLineReport {
    QString hospitalNo, idCardNo, registrationNo, today, visitRecordNo;
    qint64 settlementNo = 0;
};
// One SP_SF_GDPYMT_CFMX per line, numbered from 1; the first refusal stops (its texts given).
bool reportChargedLines(db::Connection& db, const ChargedLineReport& report, const std::vector<ChargedLine>& lines,
                        QString& message, QString& detail);

// SP_SF_PYYBJSD before the employees' settlement slip is printed from VW_SF_PYYBDJ.
bool prepareSettlementSlip(db::Connection& db, qint64 settlementNo, qint64 billNo, QString& message, QString& detail);

// The special-outpatient journal (SF_YBMTBJ, kind "JM" residents, "YB" employees): a run's row,
// committed before the centre hears of the visit, then the visit and settlement numbers and the
// legs that undo what the centre accepted so far, each in a save of its own.
qint64 openSpecialJournal(db::Connection& db, const QString& kind, qint64 patientId, const QString& patientName,
                          const QString& bill, bool estimate, qint64 operatorId, const QString& day);
void writeSpecialJournal(db::Connection& db, qint64 id, const QString& visit, const QString& business, const QStringList& legs);
void dropSpecialJournal(db::Connection& db, qint64 id);

// At login: the special-outpatient runs this operator left behind are reversed by the legs their
// journal holds (a charged one only loses its journal); the cashier is told what was found.
void RecoverSpecialSubmissions(Ask& ask, db::Connection& db, qint64 operatorId);

} // namespace his::schemes
