#pragma once

#include "platform/db/ResultSet.h"

#include <QDialog>
#include <QModelIndex>
#include <QObject>
#include <QStringList>
#include <QString>
#include <optional>
#include <vector>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace his::printing {

// The type name of a column's field as the condition dialog tells them apart.
enum class FilterType { String, Date, Float, Int, SmallInt, Word, Currency, WideString, LargeInt, None };
QString filterTypeName(FilterType type);
// A fetched value's type: text "string", whole numbers "int" (beyond 32 bits "Largeint"), money
// "currency", other numbers "float".
FilterType filterTypeOf(const db::Value& value);

// One column's condition: a text to find or a range.
struct FilterCondition {
    QString field;
    QString title;
    FilterType type = FilterType::String;
    QString from;
    QString to;
};

// Whether a row's value meets the condition: text (and wide text) contains the entered text in
// any letter case, blanks around the value ignored; numbers of every kind lie in the range,
// compared as numbers; a date-time with a time part counts up to the end of the last day.
bool conditionHolds(const FilterCondition& condition, const db::Value& value);
// Every condition holds for the row (columns by field name); a condition on a missing field fails.
bool rowAccepted(const std::vector<FilterCondition>& conditions, const db::Row& row);

// "查询条件": asks the text or the range of one column. Nothing when the operator cancelled or
// left the condition empty (a typed text is always a search text).
class TFrmLookFor_GridEh : public QDialog {
    Q_OBJECT
public:
    TFrmLookFor_GridEh(const QString& field, const QString& title, FilterType type, const QString& start,
                       QWidget* parent = nullptr);
    std::optional<std::pair<QString, QString>> result() const { return m_result; }

    QLabel *Lblstring, *LblNotString;
    QLineEdit *EdtString, *EdtNotString1, *EdtNotString2;
    QDateEdit *DtPck1, *DtPck2;
    QPushButton *BtnOK, *BtnCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BtnOKClick();
    QWidget* m_first = nullptr;   // the control that takes the focus on showing
    QString m_field;
    FilterType m_type;
    QStackedWidget* m_panels;
    std::optional<std::pair<QString, QString>> m_result;
};

// Column filters of one grid: a double-click asks a condition for the column under the cursor;
// the rows that do not meet every condition of this grid are hidden. The conditions belong to
// this grid alone: clearing them, or closing the window, touches no other grid.
class TDbGridEhFilter : public QObject {
    Q_OBJECT
public:
    // A grid showing a ResultSetModel.
    explicit TDbGridEhFilter(QTableView& grid);
    // A grid the window fills itself from `rows` (one per grid row, kept by the window); each
    // column's field is its header's Qt::UserRole. The window calls applyFilter after a refill.
    TDbGridEhFilter(QTableView& grid, const std::vector<db::Row>& rows);

    void ShowFilterDialog();
    // Only the columns of these fields open the dialog on a double-click; empty (the default): every column.
    void setFilterFields(const QStringList& fields) { m_fields = fields; }
    // Adds a condition and filters (what the dialog's OK does).
    void addCondition(FilterCondition condition);
    void ClearFilter();
    // Hides the rows that fail; called again when the grid's rows change.
    void applyFilter();
    const std::vector<FilterCondition>& conditions() const { return m_conditions; }
    int visibleRows() const;

private:
    void doubleClicked(const QModelIndex& at);
    int rowCount() const;
    const db::Row& rowAt(int row) const;

    QTableView& m_grid;
    const std::vector<db::Row>* m_rows = nullptr;
    std::vector<FilterCondition> m_conditions;
    QStringList m_fields;
};

} // namespace his::printing
