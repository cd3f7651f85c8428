#pragma once

#include "platform/db/ResultSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// The insurance schemes' visit search: the uncancelled registrations of a card holder or of a
// registration or record number prefix (or of the bill an invoice number names), in the dialog's
// mode, newest number first.
namespace his::schemes {

inline const QString SchemeChargeMode = QStringLiteral("收费登记");
inline const QString SchemeAgencyMode = QStringLiteral("代办费录入");
inline const QString SchemeCorrectionMode = QStringLiteral("退费");
inline const QString SchemeRefundMode = QStringLiteral("退款");

// Panyu (and railway) dialogs list each patient's latest check-up registration in charge mode and
// leave the check-up class out otherwise; the Guangzhou dialogs do neither and always keep to the
// still valid registrations in charge and agency mode.
enum class SchemeSearchFamily { Panyu, Guangzhou };

struct SchemeSearchKey {
    SchemeSearchFamily family = SchemeSearchFamily::Panyu;
    QString mode = SchemeChargeMode;
    bool byCard = false;
    QString cardNo;                 // the card page
    QString registrationNo, recordNo; // the registration page: prefixes, taken literally
    QString invoiceRegistrationNo;  // the registration of the bill an invoice number found
    QDate from, to;
    QString checkupRegType = QStringLiteral("-1"); // XT_TJGHLB
    bool showExpired = false;       // SF_FYDJSFXSGQGH "Y" (Panyu)
    bool correctedVisitsOnly = false; // SF_SFGLGZGHD "Y" (correction and refund modes)
};

// The rows carry, beside the view's columns, WJZCF0: 1 when the visit has unsettled documents
// waiting (read once with the search, for the list's colours).
db::ResultSet searchSchemeVisits(db::Connection& db, const SchemeSearchKey& key, const QDateTime& now);

// How a list is coloured: Panyu red for insured visits without waiting documents and fuchsia
// (with the switch, from two rows) for visits with documents; Guangzhou red for insured visits
// from two rows; railway the Guangzhou red and the Panyu fuchsia.
enum class SchemeListColours { Panyu, Guangzhou, Railway };
enum class SchemeRowColour { Plain, Red, Fuchsia };
std::vector<SchemeRowColour> schemeListColours(const db::ResultSet& rows, SchemeListColours rule, bool markDocuments);

// Whether a listed row can be chosen: the Guangzhou dialogs need the insurer's visit number.
bool schemeRowSelectable(const db::Row& row, SchemeSearchFamily family);

// GHQXBZ of the registration's class: 0 everything, 1 no prescriptions, 2 no orders, 3 nothing;
// 0 when the class has no row.
int schemeRegKindLimit(db::Connection& db, const QString& registrationNo);

// The latest registration date of a card holder still usable (from 14 days before validity).
QString latestUsableRegistrationDate(db::Connection& db, const QString& cardNo, const QDateTime& now);

} // namespace his::schemes
