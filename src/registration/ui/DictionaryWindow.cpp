/*
 * Builds the frame of a dictionary window and ties the list's current row to the edit fields. A
 * derived window adds its fields, then calls reopen to fill the list, which ends in its own
 * rowChanged.
 */
#include "DictionaryWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::registration {

DictionaryWindow::DictionaryWindow(QWidget* parent, const char* objectName, const char* caption, Columns columns)
    : QWidget(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(QString::fromUtf8(caption));
    model = new ListModel(std::move(columns), this);
    DBGrid1 = makeGrid(this, "DBGrid1", model);
    auto* layout = new QVBoxLayout(this);
    const DictionaryTools tools = addDictionaryTools(this, layout, DBGrid1);
    btnAdd = tools.add;
    btnDelete = tools.remove;
    btnSave = tools.save;
    btnRefresh = tools.refresh;
    btnExit = tools.exit;
    btnPrint = tools.print;
    // The tool row is the last layout item at this point; it must be picked up before the edit
    // grid is added behind it.
    toolRow = qobject_cast<QHBoxLayout*>(layout->itemAt(layout->count() - 1)->layout());
    edits = new QGridLayout;
    layout->addLayout(edits);
    layout->addWidget(DBGrid1);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_loading)
            rowChanged();
    });
}

void DictionaryWindow::addField(int row, int column, const char* caption, QWidget* field)
{
    edits->addWidget(new QLabel(QString::fromUtf8(caption), this), row, column);
    // A field takes two columns, so the next one in the row starts at column + 2.
    edits->addWidget(field, row, column + 1);
}

void DictionaryWindow::reopen(const QString& sql, int row)
{
    // Signals raised while the list is refilled are ignored; the call at the end runs even if the
    // list is empty.
    m_loading = true;
    model->show(db::connection(QStringLiteral("His_DB")).query(sql));
    selectRow(*DBGrid1, row);
    m_loading = false;
    rowChanged();
}

void DictionaryWindow::enableByRows(const QList<QPushButton*>& more)
{
    const bool any = model->rowCount() > 0;
    for (QPushButton* b : {btnDelete, btnSave, btnPrint})
        b->setEnabled(any);
    for (QPushButton* b : more)
        b->setEnabled(any);
}

} // namespace his::registration
