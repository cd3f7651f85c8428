/*
 * Declares the function that adds the receipt windows to a registry.
 */
#pragma once

namespace his {
class Registry;
}

namespace his::receipts {

void registerSubsystem(Registry& r);

} // namespace his::receipts
