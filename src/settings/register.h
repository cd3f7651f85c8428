/*
 * Declares the one call that enters the settings windows and hooks.
 */
#pragma once

namespace his {
class Registry;
}

namespace his::settings {

void registerSubsystem(Registry& r);

} // namespace his::settings
