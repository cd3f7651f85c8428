#include "shell/engine/Commands.h"

namespace his::shell {

// Kept in one place so a window that gets built leaves this list in the same change that
// registers it; a test fails on a command whose window is neither registered nor listed here.
const QStringList& notBuiltWindowClasses()
{
    static const QStringList classes;
    return classes;
}

} // namespace his::shell
