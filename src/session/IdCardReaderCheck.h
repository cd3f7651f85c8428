#pragma once

namespace his::session {

// The identity-card reader's check, run by ReadChargeIniKeys when SFSYEDZ is "Y"; the interfaces
// install it (without one the reader stays off).
void setIdCardReaderCheck(bool (*check)());

} // namespace his::session
