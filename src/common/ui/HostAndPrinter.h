#pragma once

#include "platform/db/ResultSet.h"

#include <QString>
#include <QStringList>

namespace his::common {

// The printer that print jobs naming none go to, as SwitchDefaultPrinter left it; empty for the
// workstation's default. The system's default printer itself is never changed.
extern QString gJobDefaultPrinter;
// With chargeParameters.common.sfyddyj and a non-blank name: the name, cut before its first "cn", becomes the
// printer of the following jobs.
void SwitchDefaultPrinter(const QString& printerName);
// The printer a job goes to: the one it names, else the switched one.
QString PrinterForJob(const QString& jobPrinter);
void resetJobPrinter();

QString GetLocalComputerName();
// First IPv4 address of the host; empty when the host name cannot be looked up.
QString GetLocalIp();

// The choice dialog over the first column of the rows; true with the choice when confirmed.
bool SelectFromList(const QString& prompt, const db::ResultSet& rows, QString& choice);
// The same over names an engine read.
bool SelectFromList(const QString& prompt, const QStringList& items, QString& choice);

} // namespace his::common
