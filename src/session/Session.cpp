/*
 * Passes the load of charging parameters to an installable function and puts the login-time
 * globals back to their defaults.
 */
#include "Session.h"

#include "ChargeParameters.h"
#include "LoginIni.h"
#include "LoginValues.h"
#include "Parameter.h"

namespace his::session {

namespace {

SessionLoader& installedLoader()
{
    static SessionLoader loader;
    return loader;
}

} // namespace

void setSessionLoader(SessionLoader loader)
{
    installedLoader() = std::move(loader);
}

SessionSettings loadSessionSettings(db::Connection& c)
{
    // Without a loader the connection is not touched.
    return installedLoader() ? installedLoader()(c) : SessionSettings{};
}

// The installed loader survives this reset.
void resetSession()
{
    loginValues = {};
    loginIni = {};
    gParameter.reset();
    chargeParameters = {};
}

} // namespace his::session
