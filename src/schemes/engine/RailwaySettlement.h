#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "session/Operator.h"

#include <QDateTime>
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

// The railway scheme's settlement exchange (functions 4, 5 and 6), its record in SF_GTYBDJ and
// its withdrawal (function 7). A real settlement (flag "1") is never lost: a mark ('9') is
// committed before function 4 and becomes the submission row ('0') in its own short save once 5
// and 6 answered. What ends without a charge is reversed: 6 failing after 4, a total that differs
// or is 0, a row that could not be written, a closed window, and at the next login a workstation
// that ended in between.
namespace his::schemes {

inline constexpr int RailFnSettle = 4;
inline constexpr int RailFnFunds = 5;
inline constexpr int RailFnAccount = 6;
inline constexpr int RailFnWithdraw = 7;

// The nine fund amounts of function 5's answer.
struct RailwayFunds {
    his::Money f001, f003, f201, f202, f301, f302, f304, f701, f999;
    his::Money total() const { return f001 + f003 + f201 + f202 + f301 + f302 + f304 + f701 + f999; }
    // All fund shares together: what the scheme paid besides the personal account and the cash.
    his::Money schemePaid() const { return total() - f003 - f999; }
    // The fund code's amount slot; nothing for a code outside the table.
    his::Money* slot(const QString& code);
};

struct RailwaySettled {
    QString serial; // BridgeSerialNo
    RailwayFunds funds;
    his::Money balance; // RailwayAccountBalance
};

// The window's values the exchange sends and records, copied when it opened.
struct RailwayExchangeInput {
    qint64 patientId = 0;
    QString patientName, cardNo, idCardNo, insuranceNo;
    QString kind, medicalType;        // "广铁普通" / "11" ...
    QString diagnosisCode, specialDisease;
    QString balanceText;              // edGRZHYE
    QString doctorBadgeNo, doctorName;
    qint64 treatingDoctor = 0;        // edJZYS00
    his::Money windowTotal;           // edHJJE00
    QDateTime now;
    std::vector<QStringList> rows;    // the dataset of function 4
};

enum class RailwayOutcome {
    BridgeFailed, // nothing settled (or nothing the centre confirmed)
    Settled,      // success: the trial answered, or the settlement stands recorded
    Withdrawn,    // the settlement was reversed again (total, zero, record, reply)
    Refused,      // mismatch or zero total of a trial: nothing to reverse
    Stranded,     // a reversal that failed: the row is kept
};

// The item class of a line by its drug class ("4" charge item "0", drug classes "0".."2" give
// "1".."3"); any other keeps the class before.
QString railwayItemClass(const QString& drugClass, const QString& before);

// The dataset of function 4: one row of sixteen columns per line with an item name, a drug of a
// shared cabinet one row per component (their codes those of the insurance centre `centre`).
std::vector<QStringList> railwaySettlementRows(db::Connection& db, const charge::FeeBill& bill, qint64 billNo,
                                               const QDate& today, const QString& centre = {});

// Whether the centre's total is the window's (under five fen apart).
bool railwaySameTotal(his::Money a, his::Money b);

class RailwaySettlement {
public:
    RailwaySettlement(db::Connection& db, Ask& ask, session::Operator cashier);

    // The exchange with settle flag "1" or "0"; a new bill number is drawn for a submission.
    RailwayOutcome exchange(const RailwayExchangeInput& in, bool settle);
    // btnCXTJClick: function 7 for the ordinary kind, then the open row deleted. True when done.
    bool withdraw();
    // The reversal of a settlement of kind 13/16 made by the save (functions 18-20).
    bool reverseChronic();
    // SP_SF_GTYBSF00_BCREG0 inside the charge's save.
    bool joinSettlement(db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 accountDocNo,
                        qint64 paymentDocNo, QString& message, QString& detail) const;
    // The charge was stored: nothing is left to reverse.
    void charged() { m_recorded = false; }
    // A recorded settlement still waiting for its charge (a charge stored meanwhile ends it).
    bool standing();

    bool recorded() const { return m_recorded; }
    const std::optional<RailwaySettled>& settled() const { return m_settled; }
    qint64 ChargeBillNo = 0;
    QString medicalType() const { return m_in.medicalType; }

    // The withdrawal of a settlement a workstation left behind.
    bool withdrawLeft(const RailwayExchangeInput& in, const RailwaySettled& settled, qint64 billNo);

private:
    bool record();
    void dropMark();
    bool deleteRow();

    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_cashier;
    RailwayExchangeInput m_in;
    std::optional<RailwaySettled> m_settled;
    bool m_recorded = false;
};

// At login: the settlements this operator left behind ('9' marks whose reply was never taken,
// '0' rows never charged) are reversed where the centre can be asked, else reported; the cashier
// is told what was found and done.
void RecoverRailwaySettlements(Ask& ask, db::Connection& db, const session::Operator& cashier);

} // namespace his::schemes
