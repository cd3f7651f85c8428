#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}
namespace his::charge {
class FeeBill;
struct FeeLine;
}

// Drugs a pharmacy dispenses from a shared cabinet: the railway centre is sent the cabinet's
// component drugs in place of the prescription line, worked out as the other schemes' packages.
namespace his::schemes {

// GetDrugCabinetNo: the cabinet of a prescription line's drug in its pharmacy; empty for other
// lines or when the drug has none.
QString railwayCabinetNo(db::Connection& db, const charge::FeeLine& line);

// CountCabinetConflicts: the submission rows needed beyond one per line (a cabinet of n
// components adds n - 1).
int CountCabinetConflicts(db::Connection& db, const charge::FeeBill& bill);

// The refusal of a negative total or of a bill whose cabinet cannot be expanded (a quantity or a
// package size of 0 would divide by zero); nothing when it may be submitted.
std::optional<QString> railwaySubmissionRefusal(db::Connection& db, const charge::FeeBill& bill);

// The rows a cabinet line becomes: one per component, sixteen columns as the line's own row.
std::vector<QStringList> railwayCabinetRows(db::Connection& db, const charge::FeeLine& line, const QString& cabinet,
                                            const QString& itemClass, qint64 billNo, const QDate& today,
                                            const QString& centre);

} // namespace his::schemes
