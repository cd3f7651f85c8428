/*
 * Starts the workstation: it refuses to run without a display, prepares memory, application,
 * workstation folder and log in that order, and hands the start-up steps to the shell. The
 * process's exit code is whatever the shell returns, or 2 when there is no display. A small event
 * filter can end the run at the first window for timing.
 */
#include "Program.h"

#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "shell/ui/Startup.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

bool hasDisplay()
{
    // A platform named explicitly, such as offscreen, needs no X or Wayland server.
    if (!qgetenv("QT_QPA_PLATFORM").isEmpty())
        return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

// The start-up benchmark (bench/) times the program to its first window: with
// HIS_EXIT_AT_FIRST_WINDOW set, the program names that window on stderr once the display has
// exposed it (on X, once the server has mapped it), and ends.
class FirstWindowProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Show arrives at the widget but Expose at its QWindow, so the first top-level widget is
        // remembered here and matched through windowHandle() below.
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()
            && !m_window)
            m_window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Expose && m_window && watched == m_window->windowHandle()
            && m_window->windowHandle()->isExposed()) {
            // Removed at once, so a second Expose cannot queue the exit twice.
            QCoreApplication::instance()->removeEventFilter(this);
            // After the exposed window has painted.
            QTimer::singleShot(0, this, [name = m_window->objectName()] {
                std::fprintf(stderr, "first window shown: %s\n", qPrintable(name));
                std::fflush(stderr);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

int main(int argc, char* argv[])
{
    // Tested before QApplication is constructed, because Qt aborts the process when it cannot open
    // a display.
    if (!hasDisplay()) {
        std::fputs("There is no display to show the workstation on.\n"
                   "Run it under a virtual display, for example:\n"
                   "  xvfb-run -a scripts/run\n",
                   stderr);
        return 2;
    }
    his::memory::keepFreedMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("his-outpatient"));
    if (qEnvironmentVariableIsSet("HIS_EXIT_AT_FIRST_WINDOW"))
        app.installEventFilter(new FirstWindowProbe(&app));
    // The folder returned here is where the log is installed, so this has to come first.
    const QString folder = his::workstation::enter();
    his::log::install(folder);
    if (!his::text::gbkAvailable())
        qCWarning(lcApp) << "this Qt cannot encode GBK: INI and exchange files will be wrong";
    return his::shell::RunApplication(his::app::setUpProgram());
}
