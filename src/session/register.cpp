/*
 * Registers four named reset callbacks that return session state to its defaults. The insurance
 * schemes have entries of their own because resetSession() does not touch their values.
 */
#include "register.h"

#include "EmployeeInsurance.h"
#include "RailwayInsurance.h"
#include "ResidentInsurance.h"
#include "Session.h"
#include "platform/registry/Registry.h"

namespace his::session {

void registerSubsystem(Registry& r)
{
    r.stateReset(QStringLiteral("session"), [] { resetSession(); });
    r.stateReset(QStringLiteral("session.employeeInsurance"), [] { resetEmployeeInsurance(); });
    r.stateReset(QStringLiteral("session.railwayInsurance"), [] { resetRailwayInsurance(); });
    r.stateReset(QStringLiteral("session.residentInsurance"), [] { resetResidentInsurance(); });
}

} // namespace his::session
