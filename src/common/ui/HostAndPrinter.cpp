/*
 * Keeps the printer name that print jobs fall back on, and offers the host's name and address and
 * a modal choice dialog. SwitchDefaultPrinter sets the shared name, PrinterForJob reads it for
 * jobs that name no printer, and resetJobPrinter empties it.
 */
#include "common/ui/HostAndPrinter.h"

#include "session/ChargeParameters.h"
#include "common/ui/TfrmSelectDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/core/Host.h"

namespace his::common {

QString gJobDefaultPrinter;

void SwitchDefaultPrinter(const QString& printerName)
{
    if (!session::chargeParameters.common.sfyddyj || printerName.trimmed().isEmpty())
        return;
    // "Laser cn01" becomes "Laser " with its blank kept; a name that starts with "cn" becomes
    // empty, which means the workstation's default.
    const qsizetype cut = printerName.indexOf(QStringLiteral("cn"));
    gJobDefaultPrinter = cut < 0 ? printerName : printerName.left(cut);
}

QString PrinterForJob(const QString& jobPrinter)
{
    return jobPrinter.trimmed().isEmpty() ? gJobDefaultPrinter : jobPrinter;
}

void resetJobPrinter()
{
    gJobDefaultPrinter.clear();
}

QString GetLocalComputerName()
{
    return host::LocalHostName();
}

QString GetLocalIp()
{
    return host::GetLocalIpAddress();
}

bool SelectFromList(const QString& prompt, const db::ResultSet& rows, QString& choice)
{
    QStringList items;
    for (const db::Row& r : rows)
        items << r.at(0).toString();
    return SelectFromList(prompt, items, choice);
}

bool SelectFromList(const QString& prompt, const QStringList& items, QString& choice)
{
    TfrmSelectDialog dialog;
    dialog.edtInput->clear();
    dialog.edtInput->Values.clear();
    for (const QString& item : items)
        dialog.edtInput->addItem(item);
    dialog.edtInput->setCurrentIndex(dialog.edtInput->count() > 0 ? 0 : -1);
    dialog.LblPrompt->setText(prompt);
    // The dialog hands its result back in hint and showHint; clearing them first makes a dialog
    // closed without a choice read as not confirmed.
    dialog.hint.clear();
    dialog.showHint = false;
    ui::runModal(dialog);
    // The caller's choice is overwritten even when the result is false.
    choice = dialog.hint;
    return dialog.showHint;
}

} // namespace his::common
