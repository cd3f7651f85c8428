#pragma once

namespace his {
class Registry;
}

namespace his::session {

// The workstation's process-wide values and their one reset.
void registerSubsystem(Registry& r);

} // namespace his::session
