#pragma once

namespace his {
class Registry;
}

namespace his::slips {

void registerSubsystem(Registry& r);
// The subsystem's windows, from its window library (the rules' library knows no window).
void registerWindows(Registry& r);

} // namespace his::slips
