#include "register.h"

#include "CardReading.h"
#include "InsuranceExchange.h"
#include "InsuranceReply.h"
#include "InsuranceRules.h"
#include "MagneticCardEntry.h"
#include "platform/registry/Registry.h"

namespace his::interfaces {

void registerSubsystem(Registry& r)
{
    r.stateReset(QStringLiteral("interfaces"), [] {
        resetCardValues();
        resetMagneticCardValues();
        resetInsuranceValues();
        resetInsuranceRuleValues();
        resetInsuranceExchange();
    });
}

} // namespace his::interfaces
