#pragma once

namespace his {
class Registry;
}

namespace his::charge {

// The fee window, the fee search and the model windows, and the charge entry values' reset.
void registerSubsystem(Registry& r);

} // namespace his::charge
