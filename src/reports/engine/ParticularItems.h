#pragma once

#include "ReportDescription.h"

#include <optional>

namespace his::reports {

// "门诊收入特定项目统计报表": one item or all items of a level, by executing department.
const ReportDescription& particularItems();
// The item list of a level ("01" invoice items, "02" first-level, "03" second-level accounting
// items): text and value.
QString particularItemListSql(const QString& level);

// The split counts the operator typed: a refusal text ("拆分列数不能为空，请重新输入！", ...) and
// which edit it belongs to (0 columns, 1 rows), or nothing when both are positive whole numbers.
struct SplitCountRefusal {
    QString text;
    int edit = 0;
};
std::optional<SplitCountRefusal> splitCountRefusal(const QString& columns, const QString& rows);

// The texts of the prints, the export and the split pages.
QString particularItemsTitle(const ReportInputs& in);
QString particularItemsPeriod(const ReportInputs& in);
QString particularItemsFooter(const QString& operatorName, const QDate& today);

} // namespace his::reports
