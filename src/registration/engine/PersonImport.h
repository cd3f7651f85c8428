#pragma once

#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace his::db {
class Connection;
}
namespace his::sheet {
struct XlsSheet;
}

// A list of persons (students) from a workbook into the patient table, all of the installation's
// import fee class; and the imported patients listed and switched between that class and self-pay.
namespace his::registration {

// The import's fee class (SF_DRRYFBBH00), its name and its insurance class.
struct ImportFeeClass {
    QString feeClass, name, insClass;
    bool usable = false;   // a class that exists and has an insurance class
};
ImportFeeClass LoadImportFeeClass(db::Connection& db);

enum class PersonKind { Undergraduate, Graduate };   // "本科生" S, "研究生" N
QString RecordPrefix(PersonKind kind);
QString PersonKindName(PersonKind kind);
// The panel's caption: "导入人员：本科生  导入费别：" + name + "(" + class + ")".
QString ImportPanelCaption(PersonKind kind, const ImportFeeClass& cls);

// CSNY as the record keeps it: a date "YYYY-MM-DD" (or "YYYY/MM/DD") as "YYYYMMDD"; otherwise
// the text with its first "-" removed ("2004-11" gives "200411"). Nothing when that is neither
// eight digits of a date nor six of a year and month.
std::optional<QString> ConvertBirthDate(const QString& csny);

struct PersonImportResult {
    int inserted = 0, updated = 0;
    QStringList rowErrors;   // "第N行: ..." for rows left out (bad cells, clashes)
};
// Imports the sheet "学生信息" (columns XM, XBMC, XH, CSNY) in one save: a new record number
// inserts a patient; one that already belongs to a patient of the import class updates him (a
// re-import, also a second row of the same student); one that belongs to anybody else is listed
// as a clash and left alone. Throws when a needed column is missing (nothing is written).
PersonImportResult ImportPersons(db::Connection& db, const sheet::XlsSheet& sheet, PersonKind kind,
                                 const ImportFeeClass& cls, qint64 operatorId);
// The missing columns of the sheet, empty when it has them all.
QStringList MissingPersonColumns(const sheet::XlsSheet& sheet);

// The patient list of the second page.
struct PatientListFilter {
    bool byDate = true;
    QDate from, to;
    enum class Fee { All, Import, SelfPay } fee = Fee::All;
    QString recordFrom, recordTo;
};
db::ResultSet ListImportedPatients(db::Connection& db, const PatientListFilter& f, const ImportFeeClass& cls);

// The listed patients set to the import class (toImport) or to self-pay ("1", insurance "0") in
// one save, each change logged with the operator; returns the rows changed.
int ChangeFeeClass(db::Connection& db, const QList<qint64>& patientIds, bool toImport, const ImportFeeClass& cls,
                   qint64 operatorId, const QString& operatorName = {});

} // namespace his::registration
