#pragma once

namespace his::interfaces {

// Lets the login and lock windows read employee cards through the configured readers.
void installStaffCardReader();

} // namespace his::interfaces
