#include "printing/ui/Widgets.h"

#include "printing/ui/GridData.h"
#include "platform/core/Text.h"

namespace his::printing {

QPushButton* namedButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(S(caption), parent);
    b->setObjectName(S(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* namedEdit(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    e->setReadOnly(readOnly);
    return e;
}

QTableView* rowList(QWidget* parent, const char* name, ResultSetModel* model)
{
    auto* g = new QTableView(parent);
    g->setObjectName(S(name));
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setTabKeyNavigation(false);
    return g;
}

} // namespace his::printing
