#pragma once

namespace his {
class Registry;
}

namespace his::server {

// The database side's procedures and functions.
void registerSubsystem(Registry& r);

} // namespace his::server
