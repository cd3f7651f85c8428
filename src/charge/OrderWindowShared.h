#pragma once

#include "platform/db/ResultSet.h"
#include "shell/TInputEditBDE.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace his::db {
class StoredProc;
}

// Control and look-up helpers shared by the medical-technology order windows.
namespace his::charge::orderwin {

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLineEdit* lineEdit(QWidget* parent, const char* name);
// A read-only grid selecting whole rows.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& titles);
void fill(QTableWidget* g, const db::ResultSet& rows, const std::vector<const char16_t*>& columns,
          const std::function<QString(int, const db::Row&)>& shown = {});
// A code read from the database that goes into a look-up's filter text: letters and digits only.
QString filterCode(const QString& code);
// The slip numbers of the opener's list: "0 , 123 , 456".
QList<qint64> slipNumbers(const QString& list);
void setFields(shell::TInputEditBDE* e, const QString& table, const QStringList& fields, const char* bm, const char* mc,
               const char* py, const char* wb);
QStringList field(const char* name, const char* title, int width, bool shown = true);
shell::TSRMValue lookupColumn(int index);
inline bool chosen(const shell::TInputEditBDE* e) { return !e->ResultValues.isEmpty(); }
// The patient look-up's outputs as one row.
db::ResultSet outputs(const db::StoredProc& sp);

// The item look-up of the order windows (name 0, code 1, item id 4 of the chosen row).
void SetupOrderItemLookup(shell::TInputEditBDE* e);
// Items priced for the patient's classes (self-pay ones without insurance), of every hospital or
// the login department's.
void SetOrderItemSource(shell::TInputEditBDE* e, const QString& insKind, const QString& insPatientClass,
                        const QString& feeClassNo);

} // namespace his::charge::orderwin
