#include "StoredProc.h"

#include <map>
#include <QMutex>
#include <stdexcept>

namespace his::db {

namespace {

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

int indexIn(const ProcedureDef& def, const QString& name)
{
    // Callers mostly write the name as the procedure declares it: that is looked for first.
    for (size_t i = 0; i < def.params.size(); ++i)
        if (def.params[i].name == name)
            return int(i);
    for (size_t i = 0; i < def.params.size(); ++i)
        if (def.params[i].name.size() == name.size() && def.params[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace

void registerProcedure(ProcedureDef def)
{
    QMutexLocker lock(&g_registryMutex);
    const QString key = def.name.toUpper();
    registry()[key] = std::make_shared<const ProcedureDef>(std::move(def));
}

std::shared_ptr<const ProcedureDef> findProcedure(const QString& name)
{
    QMutexLocker lock(&g_registryMutex);
    auto it = registry().find(name.toUpper());
    return it == registry().end() ? nullptr : it->second;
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
    ProcCall call(m_db, *m_def, m_values);
    m_def->body(call);
}

} // namespace his::db
