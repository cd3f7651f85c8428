#pragma once

#include "platform/core/Clock.h"
#include "platform/db/ResultSet.h"
#include "printing/ui/GridData.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTableWidget>

// Small control makers the scheme windows share.
namespace his::schemes {

// A named button that Enter does not press unless it has the focus.
inline QPushButton* schemeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A named drop-down date picker in the long date form.
inline QDateEdit* schemeDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    d->setCalendarPopup(true);
    return d;
}

// A grid of fixed columns that lists rows: one row selected at a time, nothing edited.
inline QTableWidget* schemeListGrid(QWidget* parent, const char* name, const QStringList& titles)
{
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// The rows' values under the grid's fields, the first row made current.
inline void fillListGrid(QTableWidget* grid, const db::ResultSet& rows, const QStringList& fields)
{
    grid->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < fields.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(printing::displayText(rows[r].value(fields[c]))));
    if (!rows.empty())
        grid->setCurrentCell(0, 0);
}

// The condition bar of the settlement lists: the period from today to today and the visit number,
// then the bar's buttons.
struct SettlementConditions {
    QDateEdit *from, *to;
    QLineEdit* visit;
};
inline SettlementConditions settlementConditionBar(QGroupBox* top, std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout(top);
    SettlementConditions c{schemeDate(top, "dtpFrom"), schemeDate(top, "dtpTO"), new QLineEdit(top)};
    c.visit->setObjectName(QStringLiteral("edtJZJLH"));
    row->addWidget(new QLabel(QStringLiteral("登记起止日期:"), top));
    row->addWidget(c.from);
    row->addWidget(new QLabel(QStringLiteral("至"), top));
    row->addWidget(c.to);
    row->addWidget(new QLabel(QStringLiteral("就医登记号:"), top));
    row->addWidget(c.visit);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    const QDate today = his::clock().now().date();
    c.from->setDate(today);
    c.to->setDate(today);
    return c;
}

} // namespace his::schemes
