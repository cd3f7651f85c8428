#pragma once

#include "charge/engine/FeeBill.h"

#include <QChar>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace his::charge {

// What a key pressed on the bill's grid (not in a cell being typed) does.
enum class GridKeyAction {
    None,         // the grid or the cell editor takes it as usual
    DeleteLine,   // Delete: the current line leaves the bill
    EnterPackage, // Ctrl: the package picker fills lines from the current one
    WalkOn,       // Enter: the next cell
    TypedInCell,  // a character for the current cell's picker (see typedCellPicker)
};

// The key with its modifiers and the text it types, the cursor standing in `column`. The price,
// quantity and self-paid cells are typed into, so their characters go to the cell editor.
GridKeyAction gridKeyAction(int key, Qt::KeyboardModifiers modifiers, const QString& text, int column);

// Which picker a character typed into a cell of `line` opens.
enum class CellPicker { None, Item, Department, Doctor };
CellPicker typedCellPicker(int column, QChar c, const FeeLine& line);

// What a cell being typed accepts: quantity and ratio are unsigned, the amounts may be negative.
QRegularExpression cellInputPattern(int column);

// The cells of an item line that take typing: its self-paid part; the quantity of a line keyed
// here (not a document's nor the registration account line); its price too when it has none or
// the item's price may be changed.
bool isCellEditable(const FeeLine& line, int column);
// A typed cell's text into the line: a blank quantity or ratio is 1, an amount that cannot be
// read is 0. False for a column that takes no typed value.
bool takeCellText(FeeLine& line, int column, const QString& text);

// The cell a line's check sends the cursor back to, with the words that refuse the line.
struct LineRefusal {
    QString text;
    int column = 0;
};
std::optional<LineRefusal> lineRefusal(LineCheck check);

struct GridCell {
    int row = 0, column = 0;
};

// Where the cursor goes after an item came into line `current.row`: the department of the last
// line, or its doctor when the line has a department. Two sites keep their own habits: 970745
// stays in the cell with a department, 970539 goes to the quantity of the last line.
GridCell cellAfterItem(const QString& siteId, bool lineHasDept, GridCell current, int lastRow);

} // namespace his::charge
