#pragma once

#include <QString>

namespace his::reports {

// The fixed-column split setting ("F,S" or "F,S,X"): fixed columns, font size, page-setup
// switch. Invalid for "N", a value without a comma, or a part that is not a whole number.
struct FixedSplit {
    bool valid = false;
    int fixedColumns = 100;
    int fontSize = 100;
    int pageSwitch = 0;
};
FixedSplit readFixedSplit(const QString& value);

// Whether the split print may lay out at all: rows and columns per page at least 1, and fixed
// columns (when given) from 0 to below the columns per page. Otherwise it is refused before any
// layout, so no division by zero and no endless page.
bool splitSettingsUsable(int rowsPerPage, int columnsPerPage, const FixedSplit* fixed = nullptr);

} // namespace his::reports
