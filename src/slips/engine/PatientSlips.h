#pragma once

#include "platform/db/ResultSet.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace his::db {
class Connection;
}

namespace his::slips {

// The accounting items of a charge document that get treatment slips, by their highest item.
QStringList TreatmentSlipCodes(db::Connection& db, qint64 patientId, qint64 chargeDocNo);

// The seven texts of one treatment slip.
struct TreatmentSlip {
    qint64 serial = 0;
    QStringList lines;
};
// Takes the item's next serial in its own short save (the row locked, raised and committed before
// anything prints: two stations never get one serial) and returns the slip under that serial.
// `today` as "yyyy-mm-dd". Empty when the item has no lines on the document.
std::optional<TreatmentSlip> TakeTreatmentSlip(db::Connection& db, qint64 patientId, qint64 chargeDocNo,
                                               const QString& code, const QString& today, const QString& badgeNo);

// The prescription list's reading of a registration number: "补" marks a reprint and is cut off
// with what precedes it; an empty number reads "0".
struct PrescriptionListKey {
    QString registrationNo;
    bool reprint = false;
};
PrescriptionListKey PrescriptionListKeyOf(const QString& registrationNo);

// What SP_SF_MZCFQD_TEMPTJ collected: its lines, or its refusal.
struct PrescriptionListLines {
    QString userMessage;
    QString systemMessage;
    db::ResultSet lines;   // BM_MZCFQD_TEMP00 columns and lenbz1, in print order
};
// Runs the procedure in a save of its own, reads the batch and rolls the save back, so no scratch
// rows stay behind.
PrescriptionListLines CollectPrescriptionList(db::Connection& db, const QString& settlementNo, const QString& registrationNo);

// The underline bar under a prescription list line's dispensing window, in screen units: 10 for
// each GBK byte of the window text up to and including its first space; 0 (no bar) for a blank
// text or one without a space.
int PrescriptionWindowBarUnits(const QString& windowText);

// The medical-record first page's row by record number (trimmed; codes are stored unpadded).
db::ResultSet MedicalRecordFirstPageRows(db::Connection& db, const QString& recordNo);

// "SF_DYBRXX_TOPLEFT" as top and left margins; empty gives 10 and 10; a part that is not a number
// gives nothing (the label print reports its failure).
std::optional<std::pair<double, double>> CoverMarginsOf(const QString& setting);

} // namespace his::slips
