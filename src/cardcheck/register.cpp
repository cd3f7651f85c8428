/*
 * Registers one state reset that clears the remembered values of card number entry and of the
 * hospital card checks.
 */
#include "register.h"

#include "CardNoEntry.h"
#include "HospitalCardChecks.h"
#include "platform/registry/Registry.h"

namespace his::cardcheck {

void registerSubsystem(Registry& r)
{
    r.stateReset(QStringLiteral("cardcheck"), [] {
        common::resetCardNoEntryValues();
        common::resetHospitalCardValues();
    });
}

} // namespace his::cardcheck
