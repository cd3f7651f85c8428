#pragma once

#include "reports/engine/ReportDescription.h"
#include "reports/engine/StatisticRun.h"

#include <QHash>
#include <QString>

namespace his::db {
class Connection;
}

// The fees unsettled at one moment: the query per patient and date (SP_SF_WJFYCX) and the summary
// per fee class (SP_SF_WJFYHZ), spread over invoice or accounting items.
namespace his::closing {

const reports::ReportDescription& unsettledFeeQuery();
const reports::ReportDescription& unsettledFeeSummary();

// The item captions by number text ("01") for a spread: "0" invoice items by code, "1" accounting
// items by code, "2" accounting items by their id.
QHash<QString, QString> unsettledCaptions(db::Connection& db, const QString& spread);

// "分管院长: ... 制表时间:" + today: the first line under the printed grid.
QString unsettledFooter(const QString& operatorName, const QDate& today);

} // namespace his::closing
