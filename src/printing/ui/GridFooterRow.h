#pragma once

#include "GridData.h"
#include "platform/db/ResultSet.h"

#include <QHash>
#include <QTableView>

class QStandardItemModel;

namespace his::printing {

// The fixed footer row under a grid (an extended grid's sum list): a text, sum or count per
// field, kept under its column as the grid's columns are resized, moved, hidden or scrolled.
// The prints read the same footers through source().
class GridFooterRow : public QTableView {
    Q_OBJECT
public:
    explicit GridFooterRow(QTableView& grid, QWidget* parent = nullptr);

    // The footers by field name (case ignored); fields not named show nothing.
    void setFooters(const QHash<QString, GridFooter>& footers);
    void clearFooters() { setFooters({}); }
    // How the sums show (as the grid shows its amounts); unset: as the model shows money. A count
    // shows as a whole number.
    void setAmountFormat(std::function<QString(Money)> format) { m_format = std::move(format); }
    // The shown text under a field; empty when none.
    QString footerText(const QString& field) const;
    // The grid as the prints see it, with these footers.
    GridSource source() const;
    const QTableView& grid() const { return m_grid; }

private:
    void rebuild();
    void followColumns();
    int fieldColumn(const QString& field) const;

    QTableView& m_grid;
    QStandardItemModel* m_cells;
    QHash<QString, GridFooter> m_footers;   // by upper-case field
    std::function<QString(Money)> m_format;
};

// A footer of a sum.
GridFooter footerSum(Money sum);
// The total row of a result: `label` under labelField, the row count under countField (none when
// empty) and the sum of each of sumFields under it.
QHash<QString, GridFooter> totalFooters(const db::ResultSet& rows, const QString& labelField, const QString& label,
                                        const QString& countField, std::initializer_list<const char*> sumFields);
// Its shown text: a sum as the grid shows amounts, a count as a whole number, a static footer's text.
QString footerText(const GridFooter& footer);

} // namespace his::printing
