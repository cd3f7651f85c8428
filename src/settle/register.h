#pragma once

namespace his {
class Registry;
}

namespace his::settle {

// Settlement and payment: the payment values' reset (the payment dialogs are opened by their
// callers, not by a command).
void registerSubsystem(Registry& r);

} // namespace his::settle
