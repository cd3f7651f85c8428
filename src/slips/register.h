#pragma once

namespace his {
class Registry;
}

namespace his::slips {

// The rules' part: the slip values' resets (for engine-only programs).
void registerRules(Registry& r);
// All of the subsystem: the rules, the windows and the hand-in template put into the workstation folder.
void registerSubsystem(Registry& r);

} // namespace his::slips
