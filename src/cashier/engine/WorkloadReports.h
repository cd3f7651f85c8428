#pragma once

#include "HandInReports.h"

#include <QStringList>
#include <optional>

// The workload counts of the charging staff and the departments' labour fees. Each run's batch is
// read in a save that is rolled back: a report leaves no row behind.
namespace his::cashier {

// ---- Cashier workload (BM_SFYGZL_TEMP00).
// The cashier passed to the statistics: "0" for an empty edit; the staff number of the row chosen
// in the look-up (its values: name, staff number, ...) while the edit still shows that row's name;
// the operator's own number while it shows his name as the window filled it in. A name typed
// without choosing its row is refused: it would count somebody else's work under that name.
std::optional<QString> workloadCashier(const QString& editText, const QStringList& chosenRow, qint64 operatorId,
                                       const QString& operatorName);
inline const Refusal UnchosenCashier{QStringLiteral("提示"), QStringLiteral("请从列表中选择收费员!")};
BatchRun cashierWorkload(db::Connection& db, const ReportPeriod& p, const QString& cashier, const QString& branch);
// The prints' title prefix: the chosen branch's name, or the hospital's short name + "(全部)".
QString branchTitlePrefix(bool allBranches, const QString& branchText, const QString& hospitalShortName);

// ---- Charging-staff workload.
// The report format MZSF_SFYGZLBBGS, trimmed; empty without the parameter.
QString staffWorkloadFormat(db::Connection& db);
// Through SP_SF_BB_SFYGZLTJ: SFY000 (the name's first 8 characters), XMHJ00, GHKS02 ... GHKS07.
BatchRun staffWorkload(db::Connection& db, const ReportPeriod& p);
// The "PT" format: per member of the charging staff (kind list holding 3) with counted events in
// the period: SFY000, GHCS00, JSCS00, JSJE00, YJSKPS, YJSKJE, YJTKPS, YJTKJE, JKCS00.
db::ResultSet staffWorkloadPlain(db::Connection& db, const ReportPeriod& p);

// ---- Cash registrations (BM_YYSFTJ): ZWXM00 ("合  计" on the total row) and every column of
// the batch rows in the order they were written; `captions` names the class columns that have a
// registration class.
BatchRun cashRegistrations(db::Connection& db, const ReportPeriod& p);
// The registration class of a numbered column "SFXMnn": the digit after "SFXM0" when the fifth
// character is "0", else the two characters after "SFXM"; nothing for another column.
std::optional<int> registrationClassOf(const QString& column);

} // namespace his::cashier
