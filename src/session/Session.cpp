#include "Session.h"

#include "ChargeParameters.h"
#include "LoginIni.h"
#include "LoginValues.h"
#include "Parameter.h"

namespace his::session {

void resetSession()
{
    loginValues = {};
    loginIni = {};
    gParameter.reset();
    chargeParameters = {};
}

} // namespace his::session
