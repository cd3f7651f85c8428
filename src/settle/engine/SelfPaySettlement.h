#pragma once

#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>

namespace his::db {
class Connection;
}

// The registrations of ordinary self-pay card holders with open deposit-account fees, for the
// cashier who settles them without the card, and the open lines of one registration.
namespace his::settle {

struct SelfPayFilter {
    QDate fromDate, toDate;   // registration dates
    QString registrationNo;   // exact, optional
    QString name;             // exact, optional
};

class SelfPaySettlement {
public:
    explicit SelfPaySettlement(db::Connection& db) : m_db(db) {}

    // One row per registration: GHH000, XM0000, XB0000, LBMC00, BMMC00, GHRQ00, GHSJ00, HJJE01,
    // DTHJ01, ICKH00, GHID00, BRID00.
    db::ResultSet registrations(const SelfPayFilter& filter);
    // The open lines of a registration.
    db::ResultSet lines(qint64 registrationId);
    // The item left out of every amount: the card fee unless SF_ICKSFCYJS is "Y", else none (-1).
    static qint64 leftOutItem();

private:
    db::Connection& m_db;
};

} // namespace his::settle
