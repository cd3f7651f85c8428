#pragma once

#include <QDate>
#include <QString>
#include <utility>

namespace his::server {

// The cost per visit's comparison period ("yyyyMMdd" first and last day): the same days a year
// earlier, or (`previous`) the same number of days just before.
std::pair<QString, QString> visitComparisonPeriod(const QDate& from, const QDate& to, bool previous);

} // namespace his::server
