#pragma once

#include "Page.h"
#include "SheetExport.h"

namespace his::report {

// Prepared pages as one sheet, as a preview's spreadsheet export gives them: each line of text a
// row, each distinct left edge a column, the empty lines between texts kept as empty rows, and a
// page break after each page's last row.
Sheet documentSheet(const Document& document);

} // namespace his::report
