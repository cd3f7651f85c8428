#pragma once

#include <QString>

namespace his::host {

QString LocalHostName();
// The first address of the workstation's host name as dotted text; empty when it does not resolve.
QString GetLocalIpAddress();

} // namespace his::host
