#include "Program.h"

#include "charge/ChargeDemoData.h"
#include "charge/FeeSearchDemoData.h"
#include "charge/OrderWindowDemoData.h"
#include "charge/TfrmMZSF_FYXX00_REG000.h"
#include "charge/TfrmMZSF_FYXX00_Search.h"
#include "common/Session.h"
#include "interfaces/engine/StaffCards.h"
#include "printing/PrintSettings.h"
#include "server/DemoDatabase.h"
#include "server/procedures/Procedures.h"
#include "shell/DemoData.h"
#include "shell/Globals.h"
#include "shell/TfrmMain.h"

#include <QApplication>

namespace his::app {

void seedDemoRows(db::Connection& c)
{
    shell::seedDemoData(c);
    charge::seedChargeDemoData(c);
    charge::seedFeeSearchDemoData(c);
    charge::seedOrderWindowDemoData(c);
}

shell::StartupSteps setUpProgram(const QString& folder)
{
    server::registerServerProcedures();
    using namespace his::shell;
    InitSystemIdentity();
    StartupSteps steps;
    steps.afterSettings = [folder] { server::prepareDemoDatabase(folder, seedDemoRows); };
    charge::registerChargeWindows();
    charge::registerFeeSearchWindows();
    common::installSessionSupport();
    setSessionLoader([](db::Connection& c) {
        const SessionSettings settings = common::PrepareSessionParameters(c);
        printing::loadPrintSettingsFromParameters();
        return settings;
    });
    interfaces::installStaffCardReader();
    steps.login = RunLoginWindow;
    steps.mainWindow = [] { return std::make_unique<TfrmMain>(); };
    steps.runLoop = [] { return QApplication::exec(); };
    return steps;
}

} // namespace his::app
