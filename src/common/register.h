#pragma once

namespace his {
class Registry;
}

namespace his::common {

// The charging parameters' and shared look-ups' reset.
void registerSubsystem(Registry& r);

} // namespace his::common
