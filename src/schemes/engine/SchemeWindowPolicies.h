#pragma once

#include "charge/engine/FeeSchemePolicy.h"

// The scheme fee windows share the fee entry's body; each differs from it only by its policy.
namespace his::schemes {

enum class SchemeWindow { pyjmyb, pyjmmt, pymtnew, gdyb, gdmt, gtyb };

charge::FeeSchemePolicy schemeWindowPolicy(SchemeWindow window);

} // namespace his::schemes
