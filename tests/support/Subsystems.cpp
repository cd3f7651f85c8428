#include "Subsystems.h"

namespace his::test {

// The default for folders that link no subsystem; a folder's own definition replaces it.
[[gnu::weak]] void registerSubsystems(Registry&) {}

} // namespace his::test
