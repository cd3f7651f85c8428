#pragma once

#include "platform/core/Money.h"
#include "reports/engine/ReportDescription.h"
#include "reports/engine/StatisticRun.h"

#include <QHash>
#include <QString>

namespace his::db {
class Connection;
}

// The department income by item (SP_SF_KSSRTJ): the full window "门诊科室收入报表" and the
// reduced "特定门诊科室收入报表", with the numbered columns named by their items.
namespace his::closing {

const reports::ReportDescription& deptItemIncomeReport();
const reports::ReportDescription& deptItemIncomeReportTD();

// The captions of a batch's numbered columns by their number text ("01"): the item of the
// column map by the level ("0" invoice items, "1" first-level, "2" second-level accounting
// items); in the reduced window an invoice-item column takes the invoice item of its own number.
QHash<QString, QString> deptItemCaptions(db::Connection& db, qint64 batch, const QString& level, bool reduced);

// The income line under the full window's grid: cash (account class 0, settled), insurance
// (settled with an insurer's registration) and the card income (the rest of the period's fee
// bills), for every patient or one patient class (BM_BRXXB0.YBLB00; "-1" every patient).
struct DeptIncomeLine {
    Money cash, card, insurance;
    QString text() const;
};
DeptIncomeLine deptIncomeLine(db::Connection& db, const reports::ReportInputs& in, const QString& patientClass);

// The reduced window hides every field after the first whose text is empty in all rows.
std::vector<bool> emptyResultFields(const db::ResultSet& rows);

// The split print's column groups: the full window's shown columns less the label column, the
// reduced window's all of them, over the columns a page, rounded up (at least one).
int deptSplitColumnGroups(int shownColumns, int columnsPerPage, bool reduced);

// Print texts.
QString deptItemPrintTitle(const reports::ReportInputs& in, bool reduced);
QString deptItemPrintFooter(const QDate& today);
QString deptItemSplitFooter(const QDate& today);

} // namespace his::closing
