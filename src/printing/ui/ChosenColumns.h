#pragma once

#include "platform/db/ResultSet.h"

#include <QStringList>

namespace his::printing {

// Only the given fields of fetched rows, in that order (a field the rows lack is empty): what a
// list of chosen columns shows.
db::ResultSet chosenColumns(const db::ResultSet& rows, const QStringList& fields);

} // namespace his::printing
