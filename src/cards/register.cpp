#include "register.h"

#include "cards/ui/CardNoEntry.h"
#include "cards/engine/HospitalCardChecks.h"
#include "platform/registry/Registry.h"

namespace his::cards {

void registerSubsystem(Registry& r)
{
    r.stateReset(QStringLiteral("cards"), [] {
        cards::resetCardNoEntryValues();
        cards::resetHospitalCardValues();
    });
}

} // namespace his::cards
