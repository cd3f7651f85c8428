#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

namespace his::server {

// The order row, locked for the save; raises when the order is gone, charged, reversed or executed.
db::Row editableOrder(db::Connection& db, qint64 slip, const QString& procedure);
// Writes the price estimate of an open order; `recompute` replaces an existing one.
void estimateOrder(db::Connection& db, qint64 slip, bool recompute);

} // namespace his::server
