#pragma once

namespace his {
class Registry;
}

namespace his::cards {

// The values of the last card read and of the card-number entry: their reset.
void registerSubsystem(Registry& r);

} // namespace his::cards
