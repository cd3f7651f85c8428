#pragma once

namespace his {
class Registry;
}

namespace his::reports {

void registerSubsystem(Registry& r);

} // namespace his::reports
