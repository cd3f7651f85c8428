/*
 * Keeps one process-wide set of railway scheme values; a reset assigns a default-constructed set.
 */
#include "RailwayInsurance.h"

namespace his::session {

namespace {
RailwayInsurance gRailwayInsurance;
}

RailwayInsurance& railwayInsurance() { return gRailwayInsurance; }

void resetRailwayInsurance() { gRailwayInsurance = RailwayInsurance{}; }

} // namespace his::session
