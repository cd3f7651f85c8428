#pragma once

namespace his {
class Registry;
}

namespace his::settle {

// Settlement and payment: the settlement window and its pickers, the self-pay settlement window,
// the health-record upload options and the values' reset (the payment dialogs are opened by
// their callers, not by a command).
void registerSubsystem(Registry& r);

} // namespace his::settle
