/*
 * Declares the entry point that registers the cashier windows.
 */
#pragma once

namespace his {
class Registry;
}

namespace his::cashier {

void registerSubsystem(Registry& r);

} // namespace his::cashier
