/*
 * Declares the call that registers the closing windows and reports.
 */
#pragma once

namespace his {
class Registry;
}

namespace his::closing {

void registerSubsystem(Registry& r);

} // namespace his::closing
