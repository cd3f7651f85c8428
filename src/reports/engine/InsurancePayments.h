#pragma once

#include "ReportDescription.h"
#include "platform/db/ResultSet.h"

#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

namespace his::reports {

// "医保支付情况查询": the payments of a period made through the insurance payment modes (3 to 6),
// with the insurance type, patient and receipt of each; no procedure, nothing written.
const ReportDescription& insurancePayments();

// The list's read: the insurance type (IC_YBBRLB.YBMC00) and the payment mode (ZFFSMC) each narrow
// it when their trimmed text is not blank; every value bound.
QString insurancePaymentQuery(const QDate& from, const QDate& to, const QString& type, const QString& mode,
                              QHash<QString, QString>& binds);

// The same payments summed by payment mode: ZFFSMC (BM_BRZFFS's name) and JFJE00, as the chart
// and the status bar show them, in the order of the modes' numbers.
db::ResultSet insurancePaymentSums(db::Connection& db, const ReportInputs& in);
// The status bar's text: each mode's name, ":", its sum and a blank.
QString modeSumText(const db::ResultSet& sums);

// One point of a chart series: its label, X and Y.
struct ChartPoint {
    QString label;
    double x = 0;
    double y = 0;
};

// The kinds of chart series by their number; any other number makes no series.
enum class SeriesKind { Pie = 0, Bar = 1, HorizontalBar = 2, Line = 3, FastLine = 4, Points = 6, Area = 7 };
bool isSeriesKind(int kind);

// One point per row, from the first to the last: X and Y the fields read as numbers, the label
// the label field's text. A field marked as dates and times is read as one (its milliseconds
// since 1970, of the local time); a row whose marked field holds no date is left out.
std::vector<ChartPoint> chartPoints(const db::ResultSet& rows, const QString& labelField, const QString& xField,
                                    const QString& yField, bool xDateTime = false, bool yDateTime = false);
// A date or date-and-time value as the chart reads it: "yyyymmdd", "yyyymmddHH:NN:SS",
// "yyyy-mm-dd", "yyyy-mm-dd HH:NN:SS", as milliseconds since 1970 (local time).
std::optional<double> chartDateTime(const QString& text);

} // namespace his::reports
