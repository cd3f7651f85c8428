#include "StoredProc.h"
#include "LiteralText.h"

#include <QHash>
#include <array>
#include <map>
#include <QMutex>
#include <atomic>
#include <stdexcept>

namespace his::db {

namespace {

// A registered procedure with its parameters' positions by upper-case name: a call looks its
// parameters up by name many times, and a scan without case showed in every save.
struct IndexedDef : ProcedureDef {
    explicit IndexedDef(ProcedureDef def) : ProcedureDef(std::move(def))
    {
        for (size_t i = 0; i < params.size(); ++i) {
            const QString key = params[i].name.toUpper();
            if (!byName.contains(key))
                byName.insert(key, int(i));
        }
    }
    QHash<QString, int> byName;
};

std::map<QString, std::shared_ptr<const ProcedureDef>>& registry()
{
    static std::map<QString, std::shared_ptr<const ProcedureDef>> r;
    return r;
}

QMutex g_registryMutex;

DbError undeclared(const QString& what)
{
    return DbError(ora::UndeclaredIdentifier, QStringLiteral("PLS-00201: 必须声明标识符 '%1'").arg(what.toUpper()));
}

} // namespace

// Bumped by every registration: a thread's remembered look-ups older than it are forgotten.
std::atomic<quint64> g_generation{0};

namespace {

int lookUp(const ProcedureDef& def, const QString& name)
{
    // Every definition a call sees comes from the registry.
    const auto& indexed = static_cast<const IndexedDef&>(def);
    // Callers mostly write the name in upper case, as the procedures declare them.
    auto it = indexed.byName.constFind(name);
    if (it == indexed.byName.cend())
        it = indexed.byName.constFind(name.toUpper());
    return it == indexed.byName.cend() ? -1 : *it;
}

int indexIn(const ProcedureDef& def, const QString& name)
{
    // A save sets and reads a few hundred parameters, nearly all named by literals: each thread
    // remembers where a literal name of a procedure was found, by the text's address.
    if (!isLiteral(name))
        return lookUp(def, name);
    struct Slot {
        const ProcedureDef* def = nullptr;
        const QChar* text = nullptr;
        qsizetype size = 0;
        quint64 generation = 0;
        int index = -1;
    };
    thread_local std::array<Slot, 512> seen;
    const auto key = quintptr(name.constData()) ^ (quintptr(&def) >> 4);
    Slot& slot = seen[size_t((key ^ (key >> 9)) % seen.size())];
    const quint64 generation = g_generation.load(std::memory_order_relaxed);
    if (slot.def == &def && slot.text == name.constData() && slot.size == name.size() && slot.generation == generation)
        return slot.index;
    const int index = lookUp(def, name);
    slot = {&def, name.constData(), name.size(), generation, index};
    return index;
}

} // namespace

void registerProcedure(ProcedureDef def)
{
    QMutexLocker lock(&g_registryMutex);
    const QString key = def.name.toUpper();
    registry()[key] = std::make_shared<const IndexedDef>(std::move(def));
    ++g_generation;
}

std::shared_ptr<const ProcedureDef> findProcedure(const QString& name)
{
    // A save calls a few procedures many times: each thread remembers them by the name as written.
    thread_local QHash<QString, std::shared_ptr<const ProcedureDef>> known;
    thread_local quint64 knownAt = ~quint64(0);
    const quint64 generation = g_generation.load();
    if (generation != knownAt) {
        known.clear();
        knownAt = generation;
    }
    if (const auto hit = known.constFind(name); hit != known.cend())
        return *hit;
    QMutexLocker lock(&g_registryMutex);
    auto it = registry().find(name.toUpper());
    if (it == registry().end())
        return nullptr;
    known.insert(name, it->second);
    return it->second;
}

int ProcCall::index(const QString& name) const
{
    const int i = indexIn(m_def, name);
    if (i < 0)
        throw std::logic_error(("procedure " + m_def.name + " has no parameter " + name).toStdString());
    return i;
}

const Value& ProcCall::in(const QString& name) const
{
    return m_values[size_t(index(name))];
}

void ProcCall::out(const QString& name, const Value& value)
{
    m_values[size_t(index(name))] = value;
}

void ProcCall::refuse(const QString& userMessage, const QString& systemMessage)
{
    out(QStringLiteral("as_YHMSG0"), userMessage);
    out(QStringLiteral("as_SYSMSG"), systemMessage);
}

void ProcCall::setRows(ResultSet rows)
{
    if (!m_rows)
        throw std::logic_error("procedure " + m_def.name.toStdString() + " handed back rows to a caller that takes none");
    *m_rows = std::move(rows);
}

StoredProc::StoredProc(Connection& db, QString name)
    : m_db(db), m_name(std::move(name)), m_def(findProcedure(m_name))
{
    clear();
}

void StoredProc::clear()
{
    m_values.clear();
    if (m_def)
        for (const ProcParam& p : m_def->params)
            m_values.push_back(p.dir == ParamDir::Out ? Value() : p.defaultValue);
}

int StoredProc::index(const QString& name) const
{
    if (!m_def)
        throw undeclared(m_name);
    const int i = indexIn(*m_def, name);
    if (i < 0)
        throw undeclared(name);
    return i;
}

void StoredProc::set(const QString& name, const Value& value)
{
    m_values[size_t(index(name))] = value;
}

Value StoredProc::get(const QString& name) const
{
    return m_values[size_t(index(name))];
}

void StoredProc::execProc()
{
    if (!m_def)
        throw undeclared(m_name);
    if (m_def->access == ProcAccess::Writes && !m_db.inSave())
        throw std::logic_error("procedure " + m_name.toStdString() + " writes and ran outside a save scope");
    // Outputs start empty on every call, as a fresh call's would.
    for (size_t i = 0; i < m_def->params.size(); ++i)
        if (m_def->params[i].dir == ParamDir::Out)
            m_values[i] = Value();
    m_rows = ResultSet();
    ProcCall call(m_db, *m_def, m_values, &m_rows);
    m_def->body(call);
}

} // namespace his::db
