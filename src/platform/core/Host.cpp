/*
 * Asks Qt for the machine's host name and resolves that name to an address.
 */
#include "Host.h"

#include <QHostAddress>
#include <QHostInfo>

namespace his::host {

QString LocalHostName()
{
    return QHostInfo::localHostName();
}

QString GetLocalIpAddress()
{
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    // The first IPv4 address wins; another protocol's address is returned when there is none.
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    return info.addresses().isEmpty() ? QString() : info.addresses().first().toString();
}

} // namespace his::host
