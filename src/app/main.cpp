#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "server/DemoDatabase.h"
#include "server/procedures/Procedures.h"
#include "shell/DemoData.h"
#include "shell/Globals.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>

namespace {

bool hasDisplay()
{
    if (!qgetenv("QT_QPA_PLATFORM").isEmpty())
        return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

// Stands in for the main window until it is built: says who is logged in where.
std::unique_ptr<QWidget> placeholderMainWindow()
{
    using namespace his::shell;
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(gHospitalShortName + QStringLiteral("--") + appTitle());
    auto* label = new QLabel(QStringLiteral("%1\n\n操作员：%2\n工作站目录：%3")
                                 .arg(appTitle())
                                 .arg(gOperatorId)
                                 .arg(his::workstation::folder()));
    label->setAlignment(Qt::AlignCenter);
    window->setCentralWidget(label);
    window->resize(800, 600);
    return window;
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
    steps.afterSettings = [folder] { his::server::prepareDemoDatabase(folder, seedDemoData); };
    steps.login = RunLoginStandIn;
    steps.mainWindow = placeholderMainWindow;
    steps.runLoop = [] { return QApplication::exec(); };
    return RunApplication(steps);
}
