#pragma once

#include "platform/db/ResultSet.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QPushButton;
class QTableView;
class QWidget;

namespace his::printing {
class ResultSetModel;
}
namespace his::widgets {
class TInputEditBDE;
struct PeriodPickers;
}
namespace his::ui {
class TExpandComboBox;
}

namespace his::cashier {
struct ReportPeriod;
// The period the pickers show, as the reports take it.
ReportPeriod reportPeriod(const widgets::PeriodPickers& pickers);
// A report's period shown in the pickers, without running their change handlers.
void showPeriod(widgets::PeriodPickers& pickers, const ReportPeriod& period);
}

// What the hand-in report windows build alike.
namespace his::cashier::reportui {

QPushButton* reportButton(QWidget* parent, const char* name, const char* caption);
// The query button stays disabled while its query runs; a failure is shown over the window.
void connectQuery(QWidget* window, QPushButton* button, std::function<void()> run);
QTableView* reportGrid(QWidget* parent, const char* name, printing::ResultSetModel* model);
// The shown columns of `rows` in the given order, under the given titles.
void showColumns(printing::ResultSetModel& model, const db::ResultSet& rows,
                 const std::vector<std::pair<const char*, const char*>>& columns);
// The operator's look-up settings into a look-up edit.
void copyLookupSettings(widgets::TInputEditBDE& edit);
// A drop-down of names with their codes: `all` with `allValue` first, then each row's name and code.
void fillNames(ui::TExpandComboBox& box, const QString& all, const QString& allValue, const db::ResultSet& rows,
               const QString& nameField, const QString& codeField);
// The branch drop-down: `all` with `allValue`, then every hospital by short name.
void fillBranches(ui::TExpandComboBox& box, const char* all, const char* allValue = "0");
// The server's date as "YYYY-MM-DD".
QString today();

} // namespace his::cashier::reportui
