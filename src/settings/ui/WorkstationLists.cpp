/*
 * Supplies the lists of input methods and printers, and pushes saved look-up settings into windows
 * already open. Each list comes from an injected function if one is set, otherwise from a text
 * file or from Qt. The injected functions are shared by the whole process and stay until replaced.
 */
#include "WorkstationLists.h"

#include "common/ui/Session.h"
#include "platform/core/Workstation.h"
#include "session/ChargeParameters.h"
#include "settings/engine/SystemParams.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QApplication>
#include <QFile>
#include <QPrinterInfo>
#include <QTextStream>
#include <QWidget>
#include <array>

namespace his::settings {

namespace {

// Returned by reference, so the setter assigns the same object that the getter tests and calls.
std::function<QStringList()>& inputMethodList()
{
    static std::function<QStringList()> list;
    return list;
}

std::function<QStringList()>& printerList()
{
    static std::function<QStringList()> list;
    return list;
}

} // namespace

QStringList InstalledInputMethods()
{
    if (inputMethodList())
        return inputMethodList()();
    QStringList names;
    QFile file(workstation::folder() + QStringLiteral("/InputMethods.txt"));
    // A file that cannot be opened gives an empty list, not an error.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        while (!in.atEnd())
            if (const QString line = in.readLine().trimmed(); !line.isEmpty())
                names << line;
    }
    return names;
}

QStringList InstalledPrinters()
{
    if (printerList())
        return printerList()();
    return QPrinterInfo::availablePrinterNames();
}

void setInstalledInputMethods(std::function<QStringList()> list)
{
    inputMethodList() = std::move(list);
}

void setInstalledPrinters(std::function<QStringList()> list)
{
    printerList() = std::move(list);
}

void ApplyLookupSettingsToOpenWindows()
{
    // A negative index leaves the earlier look-up field in force; the match mode is overwritten
    // either way.
    const int field = LookupFieldIndex(session::chargeParameters.operatorLookup.lookupMethodName);
    if (field >= 0)
        common::gLookupFieldIndex = field;
    common::gLookupMatchModeIndex = MatchModeIndex(session::chargeParameters.operatorLookup.lookupMatchMode);
    // The array has three entries and operator[] does not check, so MatchModeIndex must give 0, 1
    // or 2.
    const auto mode = std::array{widgets::TPPFXValue::pvXHPP, widgets::TPPFXValue::pvQHPP,
                                 widgets::TPPFXValue::pvWQPP}[common::gLookupMatchModeIndex];
    const QString ime = session::chargeParameters.operatorLookup.imeName.trimmed();
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* lookup = qobject_cast<widgets::TInputEditBDE*>(w)) {
            // Clamped to the range 0 to 3 before the cast: 5 would become 3.
            lookup->InputFieldIndex = widgets::TSRMValue(qBound(0, common::gLookupFieldIndex, 3));
            lookup->PPFX = mode;
            if (session::chargeParameters.operatorLookup.lookupRecordCount > 0)
                lookup->QueryOption.RecordNumber = session::chargeParameters.operatorLookup.lookupRecordCount;
        }
        // Setting an unknown property would create it, so only widgets that already have imeName
        // are changed.
        if (!ime.isEmpty() && w->property("imeName").isValid())
            w->setProperty("imeName", ime);
    }
}

} // namespace his::settings
