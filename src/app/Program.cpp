/*
 * Puts the program together: the subsystems register themselves in the shared registry, and the
 * start-up steps name the login, the work after it, the main window and the event loop.
 * setUpProgram() registers at once but only stores the steps, so nothing of the interface is built
 * while it runs. seedDemoRows() uses the same registry with the demo subsystem alone.
 */
#include "Program.h"

#include "cards/register.h"
#include "demo/charge/ChargeDemoData.h"
#include "demo/charge/FeeSearchDemoData.h"
#include "demo/charge/OrderWindowDemoData.h"
#include "charge/register.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "charge/ui/TfrmMZSF_FYXX00_Search.h"
#include "common/register.h"
#include "demo/DemoDatabase.h"
#include "demo/register.h"
#include "interfaces/register.h"
#include "invoice/register.h"
#include "platform/registry/Registry.h"
#include "slips/register.h"
#include "templates/register.h"
#include "printing/register.h"
#include "server/procedures/Procedures.h"
#include "server/register.h"
#include "shell/ui/TfrmMain.h"
#include "session/register.h"
#include "settle/register.h"
#include "registration/register.h"
#include "accounts/register.h"
#include "cashier/register.h"
#include "refunds/register.h"
#include "receipts/register.h"
#include "schemes/register.h"
#include "settings/register.h"
#include "reports/register.h"
#include "reports/engine/DaySumWorker.h"
#include "shell/register.h"
#include "closing/register.h"

#include <QApplication>

namespace his::app {

// A new subsystem needs its register.h included above and a call here; without the call none of
// what it registers reaches the registry.
void registerSubsystems(Registry& r)
{
    server::registerSubsystem(r);
    session::registerSubsystem(r);
    shell::registerSubsystem(r);
    common::registerSubsystem(r);
    printing::registerSubsystem(r);
    interfaces::registerSubsystem(r);
    cards::registerSubsystem(r);
    settle::registerSubsystem(r);
    invoice::registerSubsystem(r);
    slips::registerSubsystem(r);
    templates::registerSubsystem(r);
    registration::registerSubsystem(r);
    accounts::registerSubsystem(r);
    cashier::registerSubsystem(r);
    refunds::registerSubsystem(r);
    receipts::registerSubsystem(r);
    charge::registerSubsystem(r);
    schemes::registerSubsystem(r);
    settings::registerSubsystem(r);
    reports::registerSubsystem(r);
    closing::registerSubsystem(r);
    demo::registerSubsystem(r);
}

// Registers the demo subsystem itself, so a caller that only wants the rows need not run
// setUpProgram() first.
void seedDemoRows(db::Connection& c)
{
    demo::registerSubsystem(registry());
    registry().seedDemo(c);
}

// The worker made after login is handed back as shared_ptr<void>: the start-up can keep it alive
// and destroy it properly without knowing its type.
shell::StartupSteps setUpProgram()
{
    registerSubsystems(registry());
    using namespace his::shell;
    StartupSteps steps;
    steps.login = RunLoginWindow;
    // The income reports' day sums are built on a connection of their own, never the cashier's.
    steps.afterLogin = []() -> std::shared_ptr<void> { return std::make_shared<reports::DaySumWorker>(hisDb().params()); };
    // The window is constructed when the step is called, not here.
    steps.mainWindow = [] { return std::make_unique<TfrmMain>(); };
    steps.runLoop = [] { return QApplication::exec(); };
    return steps;
}

} // namespace his::app
