#pragma once

namespace his {
class Registry;
}

namespace his::demo {

// The demo database's rows of each subsystem, in the order they build on one another.
void registerSubsystem(Registry& r);

} // namespace his::demo
