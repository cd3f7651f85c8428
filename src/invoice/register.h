#pragma once

namespace his {
class Registry;
}

namespace his::invoice {

// The rules' part: value resets and the invoicing system's caption (for engine-only programs).
void registerRules(Registry& r);
// All of the subsystem: the rules and the default print templates put into the workstation folder.
void registerSubsystem(Registry& r);

} // namespace his::invoice
