/*
 * Declares the call that enters the refund windows into a Registry.
 */
#pragma once

namespace his {
class Registry;
}

namespace his::refunds {

void registerSubsystem(Registry& r);

} // namespace his::refunds
