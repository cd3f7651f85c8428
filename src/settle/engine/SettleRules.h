#pragma once

namespace his {
class Registry;
}

namespace his::settle {

// The rules' share of the subsystem's registration: the reset of the payment and settlement values.
void registerSettleRules(Registry& r);

} // namespace his::settle
