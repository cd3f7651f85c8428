#pragma once

#include <utility>
#include <vector>

class QDateEdit;
class QTableWidget;

namespace his::settle {

// A grid's columns: the field each shows and its title.
using GridColumns = std::vector<std::pair<const char*, const char*>>;

// A read-only grid of whole rows with these columns.
QTableWidget* makeGrid(const char* objectName, const GridColumns& columns);
// A long-date picker with a drop-down calendar.
QDateEdit* makeDateEdit(const char* objectName);

} // namespace his::settle
