#pragma once

#include "platform/db/StoredProc.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace his {

class Ask;

// What the subsystems plug into the program, each through its registerSubsystem(Registry&):
// the windows by class name, the database side's procedures, the demo database's rows and the
// reset of the process-wide values it owns. main and the test fixtures fill the same registry,
// so a window or procedure a test finds is the one the program finds. Knows no widget: a window
// is a factory.
class Registry {
public:
    using WindowFactory = std::function<QWidget*(QWidget* parent)>;
    using DemoSeeder = std::function<void(db::Connection&)>;

    // A later registration of the same class replaces the earlier one (tests put stand-ins in).
    void window(const QString& className, WindowFactory make);
    void removeWindow(const QString& className);
    bool hasWindow(const QString& className) const;
    // nullptr when the class is not registered.
    const WindowFactory* findWindow(const QString& className) const;
    QStringList windowClasses() const;

    // Registers the procedure under its database name for StoredProc and keeps its name.
    void procedure(db::ProcedureDef def);
    const QStringList& procedures() const { return m_procedures; }

    // The demo rows of one subsystem; seedDemo runs them in registration order, inside the
    // caller's save. Registering a subsystem's seeder again replaces it in its place.
    void demoSeeder(const QString& subsystem, DemoSeeder seed);
    QStringList demoSubsystems() const;
    void seedDemo(db::Connection& c) const;

    // The reset of a subsystem's process-wide values to their defaults; resetState runs them all
    // (the base test fixture does, before every test).
    void stateReset(const QString& subsystem, std::function<void()> reset);
    void resetState() const;

    // What a subsystem does when an operator's session starts in the main window (after the
    // login), in registration order: the recoveries that show the cashier what an earlier run
    // left behind.
    using SessionStart = std::function<void(QWidget* mainWindow)>;
    void sessionStart(const QString& subsystem, SessionStart run);
    void startSession(QWidget* mainWindow) const;

    // What a subsystem reads of the charging parameters once they are loaded after the login,
    // in registration order.
    void parametersLoaded(const QString& subsystem, std::function<void()> read);
    void loadParameters() const;

    // What a subsystem puts into the workstation folder once its settings are read at start-up
    // (the demo database, the default templates), in registration order.
    using WorkstationPreparation = std::function<void(const QString& folder)>;
    void workstationPreparation(const QString& subsystem, WorkstationPreparation prepare);
    void prepareWorkstation(const QString& folder) const;

    // The texts the subsystems add to the main window's title once the session's parameters are
    // loaded, joined in registration order; their questions go through `ask`.
    using SessionCaption = std::function<QString(Ask& ask)>;
    void sessionCaption(const QString& subsystem, SessionCaption caption);
    QString sessionCaptions(Ask& ask) const;

    // What a subsystem does when the main window's session ends, in registration order.
    void sessionEnd(const QString& subsystem, std::function<void()> run);
    void endSession() const;

private:
    struct Window {
        QString className;
        WindowFactory make;
    };
    std::vector<Window> m_windows;
    QStringList m_procedures;
    std::vector<std::pair<QString, DemoSeeder>> m_seeders;
    std::vector<std::pair<QString, std::function<void()>>> m_resets;
    std::vector<std::pair<QString, SessionStart>> m_sessionStarts;
    std::vector<std::pair<QString, SessionCaption>> m_sessionCaptions;
    std::vector<std::pair<QString, std::function<void()>>> m_parameterReads;
    std::vector<std::pair<QString, WorkstationPreparation>> m_preparations;
    std::vector<std::pair<QString, std::function<void()>>> m_sessionEnds;
};

// The program's one registry.
Registry& registry();

} // namespace his
