#include "LoginValues.h"

namespace his::session {

LoginValues loginValues;

QString appTitle()
{
    return QString::fromUtf8(AppTitle);
}

} // namespace his::session
