#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace his::log {

// Sends the program's log into "his.log" in the given folder, rotated at about 2 MB with
// three old files kept. Never log a password, a hash or a card secret.
void install(const QString& folder);
void uninstall();

} // namespace his::log
