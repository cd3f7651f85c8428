#pragma once

#include "platform/core/Money.h"
#include "platform/db/Value.h"

#include <QDateTime>
#include <QString>

namespace his::report {

// Display patterns of printed values.
//   numbers:  "#,##0.00", "0.00", "#,##0", "0": digits after the point are the decimals, a comma
//             groups thousands; amounts are held as Money and rounded half away from zero;
//   dates:    YYYY, MM, DD, HH, NN (minutes), SS in any order with other characters, e.g.
//             "YYYY-MM-DD", "HH:NN:SS", "YYYY年MM月DD日"; stored dates are "YYYYMMDD" texts.
// An empty pattern shows the value's text; a NULL shows nothing; a value the pattern cannot read
// is shown as it is.
QString formatValue(const db::Value& value, const QString& pattern);
QString formatMoney(Money amount, const QString& pattern);
QString formatDateTime(const QDateTime& when, const QString& pattern);

} // namespace his::report
