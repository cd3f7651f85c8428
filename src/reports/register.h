#pragma once

namespace his {
class Registry;
}

namespace his::reports {

// The report windows under their menu entries.
void registerSubsystem(Registry& r);

} // namespace his::reports
