/*
 * Registers the subsystem: its rules, a workstation preparation step, and its windows as factories
 * under the names they are looked up by.
 */
#include "slips/register.h"

#include "DayListWindows.h"
#include "HandInReports.h"
#include "TFrmBB_FORM.h"
#include "platform/registry/Registry.h"

namespace his::slips {

void registerSubsystem(Registry& r)
{
    registerRules(r);
    // The lambda defers the installation until a folder is handed to it; registering alone writes
    // nothing.
    r.workstationPreparation(QStringLiteral("slips"), [](const QString& folder) { InstallHandInTemplate(folder); });
    r.window(QStringLiteral("TFrmBB_FORM"), [](QWidget* parent) { return new TFrmBB_FORM(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZRiQingDanCir"), [](QWidget* parent) { return new TfrmMZSF_MZRiQingDanCir(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZRiQingDanTSDY"), [](QWidget* parent) { return new TfrmMZSF_MZRiQingDanTSDY(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZFPQingDanTSDY"), [](QWidget* parent) { return new TfrmMZSF_MZFPQingDanTSDY(parent); });
}

} // namespace his::slips
