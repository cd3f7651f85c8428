/*
 * Declares the call that adds the insurance schemes' windows to the registry.
 */
#pragma once

namespace his {
class Registry;
}

namespace his::schemes {

void registerSubsystem(Registry& r);

} // namespace his::schemes
