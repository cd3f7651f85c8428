#pragma once

#include "platform/db/Connection.h"

#include <QStringList>
#include <vector>

namespace his::shell {

// The demonstration installation: one hospital, this system in password mode, the schema
// password stored as installations store it, and the demo operators of the README.
void seedDemoData(db::Connection& c);

struct DemoOperator {
    int number;
    const char* badge;
    const char* name;
    const char* password;
    bool legacyForm;   // stored in the old form, moved to the hash at its first login
    int department;
    const char* group; // user group of its rights
};
const std::vector<DemoOperator>& demoOperators();

// What the main window's first showing requires of every database: the write routines' check
// list, the payment mode "现金" and the three usable account classes.
void seedRequiredDictionaries(db::Connection& c);
// One module of this system per command of the main window, named by its action.
void seedCommandModules(db::Connection& c);
// A user group holding the modules of the given top-level menus (all of them when empty).
void seedRightsGroup(db::Connection& c, const QString& group, const QStringList& menus);

inline constexpr auto DemoHospitalId = "100001";

} // namespace his::shell
