#pragma once

#include "platform/db/ResultSet.h"
#include "printing/ui/GridData.h"

#include <QColor>
#include <QPushButton>
#include <functional>

class QTableView;
class QComboBox;

namespace his::widgets {
class TInputEditBDE;
}

// What the receipt windows share: buttons, grids of chosen columns coloured by row, look-ups.
namespace his::receipts::widgets {

QPushButton* button(QWidget* parent, const char* name, const char* caption);

// A result grid whose rows may carry a text and a background colour.
class RowsModel : public printing::ResultSetModel {
public:
    using printing::ResultSetModel::ResultSetModel;
    std::function<QColor(const db::Row&)> foreground, background;
    QVariant data(const QModelIndex& index, int role) const override;
};

struct Column {
    const char* field;
    const char* title;
};
// The rows with only the given columns, titled.
void showColumns(RowsModel& model, const db::ResultSet& rows, std::initializer_list<Column> columns);
QTableView* gridView(QWidget* parent, const char* name, QAbstractItemModel* model);

// A staff look-up on a view, with the operator's look-up settings.
his::widgets::TInputEditBDE* staffLookup(QWidget* parent, const char* name, const QString& view);
void applyLookupSettings(his::widgets::TInputEditBDE& edit);

// A list of names with codes (TExpandComboBox) filled from rows.
void fillCodes(QComboBox& list, const db::ResultSet& rows, const char* nameField, const char* codeField, const QString& allText,
               const QString& allCode);

} // namespace his::receipts::widgets
