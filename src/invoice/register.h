#pragma once

namespace his {
class Registry;
}

namespace his::invoice {

void registerSubsystem(Registry& r);

} // namespace his::invoice
