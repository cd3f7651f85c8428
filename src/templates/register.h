/*
 * Declares the single entry point through which the template subsystem registers itself.
 */
#pragma once

namespace his {
class Registry;
}

namespace his::templates {

void registerSubsystem(Registry& r);

} // namespace his::templates
