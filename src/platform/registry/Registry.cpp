/*
 * Keeps lists of callbacks that subsystems register under a name and runs each list in order when
 * the program reaches that point. Registering a name again swaps the callback but keeps its place,
 * so the order stays that of the first registration. Names are compared exactly, case included.
 * The run methods loop straight over their list, so a callback must not register a new entry of
 * the kind being run: growing the vector would invalidate the loop. An exception from a callback
 * stops the run and reaches the caller.
 */
#include "Registry.h"

#include <algorithm>

namespace his {

namespace {

// A template so that one search serves lists with different callback types; the returned iterator
// lets the caller replace the entry in place.
template <typename Entries>
auto findNamed(Entries& entries, const QString& name)
{
    return std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
}

} // namespace

void Registry::window(const QString& className, WindowFactory make)
{
    for (Window& w : m_windows)
        if (w.className == className) {
            w.make = std::move(make);
            return;
        }
    m_windows.push_back({className, std::move(make)});
}

// An unknown class is simply ignored.
void Registry::removeWindow(const QString& className)
{
    std::erase_if(m_windows, [&](const Window& w) { return w.className == className; });
}

bool Registry::hasWindow(const QString& className) const
{
    return findWindow(className) != nullptr;
}

// The pointer leads into m_windows, so it holds only until a window is added or removed; use it at
// once or copy the factory.
const Registry::WindowFactory* Registry::findWindow(const QString& className) const
{
    for (const Window& w : m_windows)
        if (w.className == className)
            return &w.make;
    return nullptr;
}

QStringList Registry::windowClasses() const
{
    QStringList names;
    for (const Window& w : m_windows)
        names << w.className;
    return names;
}

// The name is taken before def is moved away. It is kept in upper case and once only, while the
// definition is passed on at every call, repeats included.
void Registry::procedure(db::ProcedureDef def)
{
    const QString name = def.name.toUpper();
    db::registerProcedure(std::move(def));
    if (!m_procedures.contains(name))
        m_procedures << name;
}

void Registry::demoSeeder(const QString& subsystem, DemoSeeder seed)
{
    if (auto it = findNamed(m_seeders, subsystem); it != m_seeders.end())
        it->second = std::move(seed);
    else
        m_seeders.emplace_back(subsystem, std::move(seed));
}

QStringList Registry::demoSubsystems() const
{
    QStringList names;
    for (const auto& [name, seed] : m_seeders)
        names << name;
    return names;
}

// All seeders share the one connection, so a later one can build on rows an earlier one has put
// in.
void Registry::seedDemo(db::Connection& c) const
{
    for (const auto& [name, seed] : m_seeders)
        seed(c);
}

void Registry::stateReset(const QString& subsystem, std::function<void()> reset)
{
    if (auto it = findNamed(m_resets, subsystem); it != m_resets.end())
        it->second = std::move(reset);
    else
        m_resets.emplace_back(subsystem, std::move(reset));
}

void Registry::resetState() const
{
    for (const auto& [name, reset] : m_resets)
        reset();
}

void Registry::sessionStart(const QString& subsystem, SessionStart run)
{
    if (auto it = findNamed(m_sessionStarts, subsystem); it != m_sessionStarts.end())
        it->second = std::move(run);
    else
        m_sessionStarts.emplace_back(subsystem, std::move(run));
}

void Registry::startSession(QWidget* mainWindow) const
{
    for (const auto& [name, run] : m_sessionStarts)
        run(mainWindow);
}

void Registry::parametersLoaded(const QString& subsystem, std::function<void()> read)
{
    if (auto it = findNamed(m_parameterReads, subsystem); it != m_parameterReads.end())
        it->second = std::move(read);
    else
        m_parameterReads.emplace_back(subsystem, std::move(read));
}

void Registry::loadParameters() const
{
    for (const auto& [name, read] : m_parameterReads)
        read();
}

void Registry::workstationPreparation(const QString& subsystem, WorkstationPreparation prepare)
{
    if (auto it = findNamed(m_preparations, subsystem); it != m_preparations.end())
        it->second = std::move(prepare);
    else
        m_preparations.emplace_back(subsystem, std::move(prepare));
}

void Registry::prepareWorkstation(const QString& folder) const
{
    for (const auto& [name, prepare] : m_preparations)
        prepare(folder);
}

void Registry::sessionCaption(const QString& subsystem, SessionCaption caption)
{
    if (auto it = findNamed(m_sessionCaptions, subsystem); it != m_sessionCaptions.end())
        it->second = std::move(caption);
    else
        m_sessionCaptions.emplace_back(subsystem, std::move(caption));
}

// Captions are joined without a separator, so each must bring its own spacing; with none
// registered the text is empty.
QString Registry::sessionCaptions(Ask& ask) const
{
    QString text;
    for (const auto& [name, caption] : m_sessionCaptions)
        text += caption(ask);
    return text;
}

void Registry::sessionEnd(const QString& subsystem, std::function<void()> run)
{
    if (auto it = findNamed(m_sessionEnds, subsystem); it != m_sessionEnds.end())
        it->second = std::move(run);
    else
        m_sessionEnds.emplace_back(subsystem, std::move(run));
}

void Registry::endSession() const
{
    for (const auto& [name, run] : m_sessionEnds)
        run();
}

// Built on the first call, which makes it usable from other static initialisers. Only that
// construction is guarded against concurrent threads; the lists themselves have no lock.
Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace his
