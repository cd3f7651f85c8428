#pragma once

namespace his {
class Registry;
}

namespace his::test {

// The subsystems a test folder links, registered as main registers them (windows, procedures,
// state resets); the database side's procedures are always registered. A folder that links
// subsystems defines this in its Subsystems.cpp; without one nothing more is registered.
void registerSubsystems(Registry& r);

} // namespace his::test
