#pragma once

namespace his {
class Registry;
}

namespace his::registration {

// Registration dictionaries, weekly schedules, number tables and their picker.
void registerSubsystem(Registry& r);

} // namespace his::registration
