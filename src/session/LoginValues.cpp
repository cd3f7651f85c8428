/*
 * Holds the one set of login values and copies the operator's part out by value.
 */
#include "LoginValues.h"
#include "Operator.h"

namespace his::session {

LoginValues loginValues;

Operator loggedInOperator()
{
    return {gOperatorId, gOperatorName, gDepartmentId, gOperatorBadgeNo};
}

QString appTitle()
{
    return QString::fromUtf8(AppTitle);
}

} // namespace his::session
