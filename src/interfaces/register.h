#pragma once

namespace his {
class Registry;
}

namespace his::interfaces {

// The card, insurance and exchange values' reset.
void registerSubsystem(Registry& r);

} // namespace his::interfaces
