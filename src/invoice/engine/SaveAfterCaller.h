#pragma once

#include "platform/core/Ask.h"

#include <QString>
#include <functional>

namespace his::db {
class Connection;
}

namespace his::invoice {

// A log or flag write that must not join the caller's save: at once in a save of its own when none
// is open (a failure shows `failure` when given), otherwise after the open save ends (a failure
// is logged).
void SaveAfterCaller(db::Connection& db, Ask& ask, const QString& name,
                     const std::function<void(db::Connection&)>& write, const QString& failure = {},
                     const QString& caption = {});

} // namespace his::invoice
