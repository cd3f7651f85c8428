/*
 * Builds the push buttons, result grids, staff look-ups and code lists of the receipt windows.
 * showColumns cuts a result set down to chosen fields and hands it to a RowsModel, which gridView
 * can display and which colours its rows through two optional functions. fillCodes loads a combo
 * box so that names and codes share one index.
 */
#include "ReceiptWidgets.h"

#include "platform/core/Text.h"
#include "platform/ui/ExpandComboBox.h"
#include "session/ChargeParameters.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace his::receipts::widgets {

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(S(caption), parent);
    b->setObjectName(S(name));
    b->setAutoDefault(false);
    return b;
}

QVariant RowsModel::data(const QModelIndex& index, int role) const
{
    // The row is checked before it is indexed, because the colour functions take the row itself.
    // An invalid colour falls through to the base class, so the row keeps its normal look.
    if (index.isValid() && index.row() < rows().size()) {
        if (role == Qt::ForegroundRole && foreground) {
            const QColor c = foreground(rows()[index.row()]);
            if (c.isValid())
                return c;
        }
        if (role == Qt::BackgroundRole && background) {
            const QColor c = background(rows()[index.row()]);
            if (c.isValid())
                return c;
        }
    }
    return printing::ResultSetModel::data(index, role);
}

void showColumns(RowsModel& model, const db::ResultSet& rows, std::initializer_list<Column> columns)
{
    QStringList fields, titles;
    for (const Column& c : columns) {
        fields << S(c.field);
        titles << S(c.title);
    }
    db::ResultSet shown(fields);
    for (const db::Row& r : rows) {
        std::vector<db::Value> values;
        // A field the row lacks becomes a default value, so the values stay lined up with the
        // titles.
        for (const QString& f : fields)
            values.push_back(r.has(f) ? r.value(f) : db::Value());
        shown.append(std::move(values));
    }
    model.setRows(std::move(shown), titles);
}

QTableView* gridView(QWidget* parent, const char* name, QAbstractItemModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(S(name));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(22);
    return grid;
}

// Call this after staffLookup, which replaces QueryOption as a whole and would drop a limit set
// earlier.
void applyLookupSettings(his::widgets::TInputEditBDE& edit)
{
    edit.QueryOption.RecordNumber = session::gLookupRecordCount;
}

his::widgets::TInputEditBDE* staffLookup(QWidget* parent, const char* name, const QString& view)
{
    auto* e = new his::widgets::TInputEditBDE(parent);
    e->setObjectName(S(name));
    e->setDataBaseName(S("His_DB"));
    e->QueryOption = his::widgets::StaffLookup(view);
    e->EnterBh = true;
    e->QueryOption.FieldList << S("YGBH00") << S("员工编号") << S("0") << S("否");
    // The list runs in groups of four strings per field, so the count is taken after the append: 8
    // strings give 2.
    e->QueryOption.FieldNumber = int(e->QueryOption.FieldList.size() / 4);
    return e;
}

void fillCodes(QComboBox& list, const db::ResultSet& rows, const char* nameField, const char* codeField, const QString& allText,
               const QString& allCode)
{
    // Codes are kept just for a TExpandComboBox; a plain combo box gets the names alone.
    auto* codes = qobject_cast<ui::TExpandComboBox*>(&list);
    list.clear();
    if (codes)
        codes->Values.clear();
    if (!allText.isEmpty()) {
        list.addItem(allText);
        if (codes)
            codes->Values << allCode;
    }
    for (const db::Row& r : rows) {
        list.addItem(r.str(QString::fromLatin1(nameField)).trimmed());
        if (codes)
            codes->Values << r.str(QString::fromLatin1(codeField)).trimmed();
    }
    if (list.count() > 0)
        list.setCurrentIndex(0);
}

} // namespace his::receipts::widgets
