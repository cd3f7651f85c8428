#include "register.h"

#include "platform/registry/Registry.h"
#include "slips/engine/HandInReportData.h"
#include "slips/engine/ReceiptPrintingLibrary.h"
#include "slips/engine/RegistrationSlipValues.h"

namespace his::slips {

void registerRules(Registry& r)
{
    r.stateReset(QStringLiteral("slips"), [] {
        resetRegistrationSlipValues();
        gHandInDateText.clear();
        // The library is found again in the workstation folder of the next run.
        setReceiptPrintingLibrary(nullptr);
    });
}

} // namespace his::slips
