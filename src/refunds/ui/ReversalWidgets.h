#pragma once

#include "platform/db/ResultSet.h"

#include <QString>
#include <initializer_list>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

// Controls the reversal, correction, cancel and request windows build alike.
namespace his::refunds {

struct ListColumn {
    const char16_t* field;
    const char* caption;
    bool hidden = false;
};

QTableWidget* makeListGrid(QWidget* parent, const char* name, bool multiSelect = true);
QLineEdit* makeListEdit(QWidget* parent, const char* name, bool readOnly = false);
QPushButton* makeListButton(QWidget* parent, const char* name, const char* caption);
// Fills the grid with the rows; rows whose quantity or amount is below 0 in red when `redNegative`.
void fillListGrid(QTableWidget* grid, const std::vector<db::Row>& rows, const std::vector<ListColumn>& columns,
                  bool redNegative = false);
// The amounts of the named columns shown as plain numbers ("12.35", "20"), whatever the database's own text.
void showPlainAmounts(QTableWidget* grid, const std::vector<db::Row>& rows, const std::vector<ListColumn>& columns,
                      std::initializer_list<const char16_t*> fields);
// The selected rows in order (the current row when none is selected).
std::vector<int> selectedListRows(QTableWidget* grid);

} // namespace his::refunds
