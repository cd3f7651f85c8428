#pragma once

#include "SettlementAccount.h"

#include <QDate>
#include <QString>

namespace his::db {
class Connection;
}

// Work still open around a patient's visits that a settlement, a clearing or a card return would
// leave behind: prescriptions and medical-technology slips not charged, not dispensed, not
// corrected or not refunded, and orders not carried out. Only reads.
namespace his::settle {

// The seven lists the confirm reads before settling, each entry with its day and registration.
struct PendingLists {
    QString warning;   // lists that warn (or are asked about)
    QString blocking;  // uncorrected prescriptions and slips when they block (SF_SFKYQZTKCZ "M")
};

struct PendingListsQuery {
    qint64 patientId = 0;
    QDate today;
    int prescriptionDays = 0;        // YF_MZCFBLTS
    int slipDays = 0;                // YJ_XMYXTS
    bool uncorrectedBlock = false;   // SF_SFKYQZTKCZ "M"
    bool undispensed = true;         // the unbilled prescriptions count too
};

PendingLists FindPendingLists(db::Connection& db, const PendingListsQuery& q);

// What the settlement's own pending-items check finds: the phrases of the pending text, and the
// registration-date text that replaces it for uncorrected work of a clearing or card return
// under SF_SFKYQZTKCZ "M".
struct PendingItems {
    QString pending;
    QString registrationDates;
};

struct PendingItemsQuery {
    qint64 patientId = 0;
    QString registrationNo;          // trimmed edGHH000; empty: every registration
    SettleKind kind = SettleKind::Keep;
    bool undispensed = true;         // the unbilled prescriptions count too
    bool correctionsOnSettle = false; // SF_SFFYGZTS "Y": a plain settlement looks for corrections too
    bool datesByRegistration = false; // SF_SFKYQZTKCZ "M"
    // The account checks look back only to this day ("YYYYMMDD") for undispensed prescriptions,
    // leave out those dispensed outside the pharmacy (SFKSLY 'Y') and name one per registration;
    // empty: every one, as the settlement counts them.
    QString undispensedSince;
};

PendingItems FindPendingItems(db::Connection& db, const PendingItemsQuery& q);

} // namespace his::settle
