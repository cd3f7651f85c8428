#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;
class QTableView;
class QWidget;

namespace his::db {
class Connection;
}

namespace his::printing {

// Whose layout: the operator in the login department (scope "0"), or everybody (0 and 0).
struct LayoutOwner {
    qint64 operatorId = 0;
    qint64 departmentId = 0;
};

// The first column whose field name (the header's Qt::UserRole, else its title) equals the name
// without case; -1 when none.
int FindGridEhColumn(const QTableView& grid, const QString& fieldName);

// Stores the grid's columns (order, visibility, caption, width, colours) in XT_ZDYLXS: scope "0"
// for the owner, any other scope for everybody. One short save of its own (after an open save);
// a failure leaves the old layout and reaches the caller.
void SaveGridLayout(db::Connection& db, const QTableView& grid, const QString& systemName, const QString& windowName,
                    const QString& scope, const LayoutOwner& owner);
// Applies the shared layouts of the window's grids, then the owner's own (which win).
void LoadGridLayout(db::Connection& db, const QString& systemName, QWidget& window, const LayoutOwner& owner);

// A column's title and cell colours kept with the grid (decimal colour values; empty when unset).
QString columnTitleColor(const QTableView& grid, int column);
QString columnCellColor(const QTableView& grid, int column);
void setColumnColors(QTableView& grid, int column, const QString& title, const QString& cell);
// Paints the cells of `view` (a grid's footer row) in the saved cell colours of `source`'s columns.
void paintCellColors(QTableView& view, const QTableView& source);

// "设置选项": chooses the grid's visible columns from two lists.
class TDBgridEhAgent : public QObject {
    Q_OBJECT
public:
    explicit TDBgridEhAgent(QTableView& source, QObject* parent = nullptr);
    void AgentCreate();
    void ShowColumnChooser();

    // The dialog while it is shown.
    QDialog* dialog() const { return m_dialog; }
    QListWidget* leftList() const { return m_left; }
    QListWidget* rightList() const { return m_right; }
    void moveSelected(bool toRight);
    void moveAll(bool toRight);
    void apply();

private:
    QTableView& m_source;
    QDialog* m_dialog = nullptr;
    QListWidget* m_left = nullptr;
    QListWidget* m_right = nullptr;
    QStringList m_titles;
    bool m_created = false;
};

} // namespace his::printing
