#pragma once

namespace his {
class Registry;
}

namespace his::shell {

// The login, main window and password windows, and the login-time values' reset.
void registerSubsystem(Registry& r);

} // namespace his::shell
