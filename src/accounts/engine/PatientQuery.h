#pragma once

#include "platform/db/ResultSet.h"

#include <QString>
#include <vector>

namespace his::db {
class Connection;
}

// The outpatient information query: the fields a clerk filled, handed on as criteria (never as SQL
// text), and the patients with every column of their record that match them.
namespace his::accounts {

// One filled field of the query form: its control and the text as typed.
struct PatientCriterion {
    QString control;
    QString value;
};
using PatientCriteria = std::vector<PatientCriterion>;

// The query form's fields in their order: control, label.
struct PatientQueryField {
    const char* control;
    const char* label;
};
const std::vector<PatientQueryField>& patientQueryFields();

// BuildCondition: the filled fields in the form's order (empty when none is filled).
PatientCriteria BuildCondition(const std::vector<std::pair<QString, QString>>& controlsAndTexts);

// The matching patients: exact matches, the name contained, the card a valid card of the patient,
// the creating operator by name. Every value is bound.
db::ResultSet FindPatients(db::Connection& db, const PatientCriteria& criteria);

// The download period typed as "start,end": the text before the first comma and after it; without a
// comma the start is empty and the end is the whole answer.
std::pair<QString, QString> DownloadPeriod(const QString& answer);
// The request lines of the charge-detail download.
QStringList DownloadRequestLines(const QString& start, const QString& end);

} // namespace his::accounts

namespace his::accounts {

// What "打印病案首页" prints: the print template (SF_PRINTBLSYZDY 1 or more), else by SF_MZBLSYGS
// "2" the first-page file, "1" nothing, anything else the record-book cover.
enum class FirstPagePrint { Template, FirstPageFile, None, Cover };
FirstPagePrint ChooseFirstPagePrint(int templateId, const QString& format);

} // namespace his::accounts
