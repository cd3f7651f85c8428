#pragma once

namespace his {
class Registry;
}

namespace his::slips {

void registerSubsystem(Registry& r);

} // namespace his::slips
