#include "platform/core/Log.h"
#include "platform/core/Workstation.h"
#include "server/DemoDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

namespace {

bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

} // namespace

int main(int argc, char* argv[])
{
    if (!hasDisplay()) {
        std::fputs("There is no display to show the workstation on.\n"
                   "Run it under a virtual display, for example:\n"
                   "  xvfb-run -a scripts/run\n"
                   "or set QT_QPA_PLATFORM=offscreen to start it without showing anything.\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("his-outpatient"));
    const QString folder = his::workstation::enter();
    his::log::install(folder);

    his::server::prepareDemoDatabase(folder);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("岚舟门诊收费管理台"));
    auto* label = new QLabel(QStringLiteral("岚舟门诊收费管理台\n\n工作站目录：%1").arg(folder));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(800, 600);
    window.show();
    return app.exec();
}
