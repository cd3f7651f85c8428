#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <initializer_list>

class QGridLayout;

namespace his::printing {

class ResultSetModel;

// The controls the list and desk windows build alike, named so that tests and keys find them.
// A button that Enter does not press by default: Enter belongs to the edits.
QPushButton* namedButton(QWidget* parent, const char* name, const char* caption);
QLineEdit* namedEdit(QWidget* parent, const char* name, bool readOnly = false);
// A read-only list chosen by rows; Tab leaves it for the buttons, the arrow keys move the rows.
QTableView* rowList(QWidget* parent, const char* name, ResultSetModel* model);

// Captioned controls along a grid's row from `column` on; a control without a caption takes one cell.
struct Captioned {
    const char* caption;
    QWidget* control;
};
void placeRow(QGridLayout& grid, int row, int column, QWidget* parent, std::initializer_list<Captioned> controls);

// While it lives, a turn of the mouse wheel over any grid of the program moves that grid's
// current row by one, as Up and Down would, instead of scrolling it.
class GridWheelRows : public QObject {
public:
    explicit GridWheelRows(QObject* parent = nullptr);
    ~GridWheelRows() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace his::printing
