#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <functional>

namespace his::shell {

// A short write that commits on its own (a log row, a state mark): at once in its own save when
// none is open, otherwise after the open save ends, so it neither joins nor ends someone else's
// work. A failure is rolled back and handed to onFailure (with the database's text); it never
// reaches the caller.
void RunOwnWrite(db::Connection& connection, const QString& name, std::function<void(db::Connection&)> write,
                 std::function<void(const QString& error)> onFailure = {});

} // namespace his::shell
