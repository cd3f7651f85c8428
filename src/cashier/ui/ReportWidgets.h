#pragma once

#include "platform/db/ResultSet.h"

#include <QString>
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
}
namespace his::ui {
class TExpandComboBox;
}

// What the hand-in report windows build alike.
namespace his::cashier::reportui {

QPushButton* reportButton(QWidget* parent, const char* name, const char* caption);
QTableView* reportGrid(QWidget* parent, const char* name, printing::ResultSetModel* model);
// The shown columns of `rows` in the given order, under the given titles.
void showColumns(printing::ResultSetModel& model, const db::ResultSet& rows,
                 const std::vector<std::pair<const char*, const char*>>& columns);
// The operator's look-up settings into a look-up edit.
void copyLookupSettings(widgets::TInputEditBDE& edit);
// The branch drop-down: `all` with value "0", then every hospital by short name.
void fillBranches(ui::TExpandComboBox& box, const char* all);
// The server's date as "YYYY-MM-DD".
QString today();

} // namespace his::cashier::reportui
