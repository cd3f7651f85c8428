#pragma once

#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "session/Operator.h"

#include <QString>
#include <functional>
#include <mutex>

// The railway scheme's patients in the day's run: their charges settled at the centre's stand-in
// (the centre's share and the cash the patient pays), refunded whole by the centre's rule, and at
// the end the centre's book against the hospital's records, settlement by settlement, to the fen.
namespace his::test {

// Patients and visits of their own, numbered past the month's (visit 90001 is patient 90001's).
inline constexpr qint64 RailwayVisitFirst = 90001;
inline constexpr int RailwayVisits = 12;
inline qint64 railwayPatientOf(qint64 visit) { return visit; }

// Inside seedDay's save: the fee class, the patients and their visits.
void seedRailwayVisits(db::Connection& c);

struct RailwayCharged {
    bool saved = false;
    qint64 settlement = 0;
    int lines = 0;
    Money total, fund, account, cash;   // the centre's split: pooled funds, personal account, cash
    QString serial, why;
};

// The centre: one stand-in library for the whole process, so the stations take turns at it.
class RailwayCentre {
public:
    // The stand-in installed in the workstation folder, the bridge logged in and refunds through
    // it switched on; false when it could not be.
    bool open(db::Connection& c, QString& why);
    void close();
    std::unique_lock<std::mutex> turn() { return std::unique_lock<std::mutex>(m_turn); }

    // The ordinary kind ("11") settled at the centre for `lines` items of the visit, then the
    // fee window's save with the settlement joined and the cash part paid at the payment dialog.
    // Take turn() first.
    RailwayCharged charge(db::Connection& c, const session::Operator& cashier, qint64 visit, int lines, int salt);

    // The centre's book against SF_GTYBDJ, the settlements and their payment rows: each named
    // check gets its verdict and what differs.
    void reconcile(db::Connection& c, const std::function<void(const QString&, bool, const QString&)>& check);

private:
    std::mutex m_turn;
};

} // namespace his::test
