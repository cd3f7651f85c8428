#pragma once

namespace his {
class Registry;
}

namespace his::printing {

// The print settings' reset.
void registerSubsystem(Registry& r);

} // namespace his::printing
