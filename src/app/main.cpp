#include "Program.h"

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "shell/Startup.h"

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
    return his::shell::RunApplication(his::app::setUpProgram(folder));
}
