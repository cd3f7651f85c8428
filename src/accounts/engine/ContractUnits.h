#pragma once

#include "platform/db/ResultSet.h"

#include <QString>
#include <QStringList>
#include <map>

namespace his::db {
class Connection;
}

// The contracted units' management: the unit list, its account patients, the unit and
// account-patient saves, and the patient picker's list. Every typed value is bound.
namespace his::accounts {

struct UnitQuery {
    bool inUse = true, stopped = false;
    QString number, name, bankAccount;
};
db::ResultSet QueryUnits(db::Connection& db, const UnitQuery& q);
db::ResultSet UnitPatients(db::Connection& db, qint64 unitId, bool validOnly);
// A stopped unit active again, in its own save.
void ReactivateUnit(db::Connection& db, qint64 unitId);

// The pinyin and wubi initials of a name (SP_YK_GETPYWB).
std::pair<QString, QString> NameInitials(db::Connection& db, const QString& name);

// A save's refusal: blank when it passed.
struct EditOutcome {
    QString message, detail;
    bool ok() const { return message.trimmed().isEmpty(); }
};
// SP_SF_TYDWB0_EDIT00 with the flag ("1" add, "2" change, "3" stop) and the fields by parameter
// name without "AS_" (DWBH00 ... DWBZ00, DWQYRQ "YYYYMMDD"), in its own save.
EditOutcome SaveUnit(db::Connection& db, const QString& flag, qint64 unitId, const std::map<QString, QString>& fields);
// SP_SF_JZBRB0_EDIT00 with the values by parameter name (AD_/AS_ names), in its own save.
EditOutcome SaveAccountPatient(db::Connection& db, const std::map<QString, db::Value>& values);

// The patient of a valid card with fee-class and insurance names; nothing when none.
db::ResultSet AccountPatientByCard(db::Connection& db, const QString& cardNo);
db::ResultSet AccountPatientById(db::Connection& db, qint64 patientId);

// The account-patient dialog's chained lists: the insurance classes (YBMC00) of a fee class by
// name, and the patient classes (BRLBMC) of a fee class and insurance class. After a fee-class
// change the patient classes are tied to the fee class (`tiedToFeeClass`), after an
// insurance-class change the insurance class is.
QStringList InsuranceClassesOfFeeClass(db::Connection& db, const QString& feeClassName);
QStringList AccountPatientClasses(db::Connection& db, const QString& feeClassName, const QString& insuranceClassName,
                                  bool tiedToFeeClass);

// The patient picker's list: by record number (0), name (1) or case number (2) prefix, of
// patients of no unit when `noUnit`, insured ones only when `insuredOnly`.
db::ResultSet PickerPatients(db::Connection& db, bool noUnit, bool insuredOnly, int kind, const QString& typed);

} // namespace his::accounts
