#pragma once

#include "platform/db/Connection.h"
#include "printing/ui/GridData.h"

#include <QColor>
#include <QStringList>
#include <functional>
#include <optional>

class QBoxLayout;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace his::printing {
struct TPrintParam;
}

namespace his::registration {

// Grid columns: field and caption.
using Columns = QList<std::pair<QString, QString>>;

// The rows of a list grid with the window's own columns, and the font colour of each row.
class ListModel : public printing::ResultSetModel {
    Q_OBJECT
public:
    using Colour = std::function<std::optional<QColor>(const db::Row&)>;
    ListModel(Columns columns, QObject* parent = nullptr);
    void show(const db::ResultSet& rows);
    const db::ResultSet& source() const { return m_source; }
    void setColour(Colour colour) { m_colour = std::move(colour); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Columns m_columns;
    db::ResultSet m_source;
    Colour m_colour;
};

// A read-only grid that selects whole rows.
QTableView* makeGrid(QWidget* parent, const char* name, ListModel* model);
// The row under the grid's cursor; nullptr when the list is empty.
const db::Row* currentRow(const QTableView& grid, const ListModel& model);
// Puts the cursor on a row (clamped), or on the row whose `idField` equals `id`.
void selectRow(QTableView& grid, int row);
void selectId(QTableView& grid, const ListModel& model, const QString& idField, qint64 id);

// Controls of the maintenance windows, named as the windows' handlers know them.
QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, bool takesFocus = true);
QLineEdit* makeLine(QWidget* parent, const char* name);
QDateEdit* makeDateEdit(QWidget* parent, const char* name);

// The tool row of the dictionary windows, buttons that take no focus: 增加(&A), 删除(&D), 保存(&S),
// 刷新(&R), 退出(&X), 打印(&P), then `extra`. 退出 closes the window; 打印 prints the grid under the
// window's caption.
struct DictionaryTools {
    QPushButton* add;
    QPushButton* remove;
    QPushButton* save;
    QPushButton* refresh;
    QPushButton* exit;
    QPushButton* print;
};
DictionaryTools addDictionaryTools(QWidget* window, QBoxLayout* layout, QTableView* grid, const QList<QPushButton*>& extra = {});

// A row of labelled controls: each caption (none when empty) before its control.
void addLabelledRow(QWidget* window, QBoxLayout* layout, const QList<std::pair<const char*, QWidget*>>& controls);

// Space or a letter in the department or doctor filter opens its picker with the typed letter and
// takes the chosen name; true when the key was used so.
bool pickNameOnKey(QWidget* window, QObject* watched, const QKeyEvent& key, QLineEdit* department, QLineEdit* doctor);

// The list printed on the band-report window with the operator's paper: title = hospital short
// name + the window's caption, the operator's name, totals and unit emptied, pages counted first.
void printList(QWidget* window, const QTableView& grid, const QString& caption);

// The login department's hospital when `parameter` is "Y" (0 otherwise): the lists' hospital restriction.
qint64 hospitalRestriction(const QString& parameter);

// The department picker ("挂号科室") and the doctor picker on the typed key; the chosen BMBH00/BMMC00
// or YGBH00/ZWXM00.
std::optional<std::pair<qint64, QString>> pickDepartment(QWidget* parent, const QString& key);
std::optional<std::pair<qint64, QString>> pickDoctor(QWidget* parent, const QString& key, const QString& department = {});

// Enter moves to the next control of `window`, as in every maintenance window.
void enterMovesOn(QWidget* window);

} // namespace his::registration
