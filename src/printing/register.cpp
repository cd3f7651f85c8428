/*
 * Registers two callbacks under "printing": one restores the default print settings, the other
 * copies them from the charging parameters.
 */
#include "register.h"

#include "printing/engine/PrintSettings.h"
#include "platform/registry/Registry.h"

namespace his::printing {

void registerSubsystem(Registry& r)
{
    r.stateReset(QStringLiteral("printing"), [] { resetPrintSettings(); });
    r.parametersLoaded(QStringLiteral("printing"), [] { loadPrintSettingsFromParameters(); });
}

} // namespace his::printing
