#pragma once

#include "platform/db/Connection.h"

#include <QStringList>

namespace his::shell {

// What the main window's first showing requires of every database: the write routines' check
// list, the payment mode "现金" and the three usable account classes.
void seedRequiredDictionaries(db::Connection& c);
// One module of this system per command of the main window, named by its action.
void seedCommandModules(db::Connection& c);
// A user group holding the modules of the given top-level menus (all of them when empty).
void seedRightsGroup(db::Connection& c, const QString& group, const QStringList& menus);

} // namespace his::shell
