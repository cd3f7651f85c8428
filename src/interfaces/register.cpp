/*
 * Connects the card, insurance and display engine to the rest of the program. The identity-card
 * reader check and the staff-card reader are installed at once, while the other work is handed to
 * the registry as two callbacks, so registering reads no folder and clears no value by itself. The
 * first callback reads the LED display and wallet log folders. The second returns the engine's
 * modules to their starting state one after another, card values before the libraries are
 * released, exchange and bridges last.
 */
#include "register.h"

#include "interfaces/engine/CardLibrary.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/EmployeeBridge.h"
#include "interfaces/engine/RailwayBridge.h"
#include "interfaces/engine/ResidentBridge.h"
#include "interfaces/engine/IdentityCards.h"
#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/engine/InsuranceDiagnoses.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/engine/LedDisplay.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "interfaces/engine/StaffCards.h"
#include "platform/registry/Registry.h"
#include "session/IdCardReaderCheck.h"

namespace his::interfaces {

void registerSubsystem(Registry& r)
{
    session::setIdCardReaderCheck(&CheckIdCardReader);
    // The login and lock windows read staff cards through the configured readers.
    installStaffCardReader();
    r.parametersLoaded(QStringLiteral("interfaces"), [] {
        ReadLedDisplayDir();
        ReadWalletLogDir();
    });
    r.stateReset(QStringLiteral("interfaces"), [] {
        resetCardValues();
        resetMagneticCardValues();
        // The card library's stand-in reads the folder it was loaded from.
        releaseCardLibrary();
        releaseMagneticCardLibrary();
        resetInsuranceExchange();
        resetInsuranceClientCards();
        resetDisplayFolders();
        resetEmployeeBridge();
        resetRailwayBridge();
        resetResidentBridge();
    });
}

} // namespace his::interfaces
