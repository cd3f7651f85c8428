/*
 * Declares the call that enters the accounts windows in a registry.
 */
#pragma once

namespace his {
// Declared only, which suffices for a reference parameter.
class Registry;
}

namespace his::accounts {

void registerSubsystem(Registry& r);

} // namespace his::accounts
