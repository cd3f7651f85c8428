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

inline constexpr auto DemoHospitalId = "100001";

} // namespace his::shell
