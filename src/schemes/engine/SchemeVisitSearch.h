#pragma once

#include "platform/db/ResultSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace his::db {
class Connection;
}

// The insurance schemes' visit search: the uncancelled registrations of a card holder or of a
// registration or record number prefix, with the patient's latest check-up registration whatever
// its date, newest number first.
namespace his::schemes {

struct SchemeSearchKey {
    bool byCard = false;
    QString cardNo;                 // the card page
    QString registrationNo, recordNo; // the registration page: prefixes, taken literally
    QDate from, to;
    QString checkupRegType = QStringLiteral("-1"); // XT_TJGHLB
    bool showExpired = false;       // SF_FYDJSFXSGQGH "Y"
};

db::ResultSet searchSchemeVisits(db::Connection& db, const SchemeSearchKey& key, const QDateTime& now);

// GHQXBZ of the registration's class: 0 everything, 1 no prescriptions, 2 no orders, 3 nothing;
// 0 when the class has no row.
int schemeRegKindLimit(db::Connection& db, const QString& registrationNo);

// The latest registration date of a card holder still usable (from 14 days before validity).
QString latestUsableRegistrationDate(db::Connection& db, const QString& cardNo, const QDateTime& now);

} // namespace his::schemes
