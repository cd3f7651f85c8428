#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "server/DemoDatabase.h"
#include "server/procedures/Procedures.h"
#include "shell/DemoData.h"
#include "shell/Globals.h"
#include "shell/Startup.h"
#include "shell/TfrmMain.h"
#include "charge/OrderWindowDemoData.h"
#include "charge/ChargeDemoData.h"
#include "charge/FeeSearchDemoData.h"
#include "charge/TfrmMZSF_FYXX00_Search.h"
#include "charge/TfrmMZSF_FYXX00_REG000.h"
#include "common/Session.h"
#include "printing/PrintSettings.h"
#include "interfaces/StaffCards.h"

#include <QApplication>
#include <cstdio>

namespace {

bool hasDisplay()
{
    if (!qgetenv("QT_QPA_PLATFORM").isEmpty())
        return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

} // namespace

int main(int argc, char* argv[])
{
    if (!hasDisplay()) {
        std::fputs("There is no display to show the workstation on.\n"
                   "Run it under a virtual display, for example:\n"
                   "  xvfb-run -a scripts/run\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("his-outpatient"));
    const QString folder = his::workstation::enter();
    his::log::install(folder);
    if (!his::text::gbkAvailable())
        qCWarning(lcApp) << "this Qt cannot encode GBK: INI and exchange files will be wrong";

    his::server::registerServerProcedures();
    using namespace his::shell;
    InitSystemIdentity();
    StartupSteps steps;
    steps.afterSettings = [folder] {
        his::server::prepareDemoDatabase(folder, [](his::db::Connection& c) {
            seedDemoData(c);
            his::charge::seedChargeDemoData(c);
            his::charge::seedFeeSearchDemoData(c);
            his::charge::seedOrderWindowDemoData(c);
        });
    };
    his::charge::registerChargeWindows();
    his::charge::registerFeeSearchWindows();
    his::common::installSessionSupport();
    setSessionLoader([](his::db::Connection& c) {
        const SessionSettings settings = his::common::PrepareSessionParameters(c);
        his::printing::loadPrintSettingsFromParameters();
        return settings;
    });
    his::interfaces::installStaffCardReader();
    steps.login = RunLoginWindow;
    steps.mainWindow = [] { return std::make_unique<TfrmMain>(); };
    steps.runLoop = [] { return QApplication::exec(); };
    return RunApplication(steps);
}
