#pragma once

#include "platform/db/ResultSet.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace his::db {
class Connection;
}

// The mapping of the hospital's ICD catalogue to the railway scheme's disease codes: only
// XT_ICD900.GTICD9 is ever written.
namespace his::schemes {

enum class RailwayMappingFilter { All, Mapped, Unmapped };

// The hospital entries with the railway name joined in (GTJBMC), by ICD900.
db::ResultSet loadRailwayDiseaseMapping(db::Connection& db, RailwayMappingFilter filter);

// The changed mappings (ICD900, GTICD9; an empty code unmaps) in one transaction. Nothing on
// success; the database's words, with nothing written, when any of them fails.
std::optional<QString> saveRailwayDiseaseMapping(db::Connection& db,
                                                 const std::vector<std::pair<QString, QString>>& changes);

} // namespace his::schemes
