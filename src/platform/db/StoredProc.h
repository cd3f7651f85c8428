#pragma once

#include "Connection.h"
#include "Value.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace his::db {

enum class ParamDir { In, Out, InOut };

struct ProcParam {
    QString name;
    ParamDir dir = ParamDir::In;
    Value defaultValue;   // used when the caller leaves the parameter unset
};

class ProcCall;

// Whether a procedure writes. Every registration says it: a writing one runs only inside a save,
// a reading one anywhere (and any write it tried outside a save would be refused all the same).
enum class ProcAccess { Reads, Writes };

// A stored procedure or function of the database side, written in C++ and registered under
// its database name. It runs on the caller's connection inside the caller's save and never
// commits.
struct ProcedureDef {
    QString name;
    std::vector<ProcParam> params;
    std::function<void(ProcCall&)> body;
    ProcAccess access = ProcAccess::Writes;
    // The report centre runs a procedure named in its tables only when it is registered for reports.
    bool forReports = false;
};

void registerProcedure(ProcedureDef def);
std::shared_ptr<const ProcedureDef> findProcedure(const QString& name);

// What a procedure's body sees: its connection and its parameters by name (without case).
class ProcCall {
public:
    ProcCall(Connection& db, const ProcedureDef& def, std::vector<Value>& values, ResultSet* rows = nullptr)
        : m_db(db), m_def(def), m_values(values), m_rows(rows) {}
    Connection& db() { return m_db; }
    const Value& in(const QString& name) const;
    QString str(const QString& name) const { return in(name).toString(); }
    qint64 integer(const QString& name) const { return in(name).toInt(); }
    Money money(const QString& name) const { return in(name).toMoney(); }
    void out(const QString& name, const Value& value);
    // Sets as_YHMSG0 / as_SYSMSG, the way most write procedures refuse.
    void refuse(const QString& userMessage, const QString& systemMessage = {});
    // The rows a report procedure hands back (its cursor), read by the caller after the call.
    void setRows(ResultSet rows);

private:
    int index(const QString& name) const;
    Connection& m_db;
    const ProcedureDef& m_def;
    std::vector<Value>& m_values;
    ResultSet* m_rows;
};

// The caller's side, as windows call a stored procedure: set the inputs by name, execProc,
// read the outputs by name.
class StoredProc {
public:
    StoredProc(Connection& db, QString name);
    // Throws DbError (ORA-06550) when the procedure or the parameter is not declared.
    void set(const QString& name, const Value& value);
    void clear();
    void execProc();
    Value get(const QString& name) const;
    QString str(const QString& name) const { return get(name).toString(); }
    qint64 integer(const QString& name) const { return get(name).toInt(); }
    Money money(const QString& name) const { return get(name).toMoney(); }
    const QString& name() const { return m_name; }
    // The registered procedure; nullptr when none has that name.
    const ProcedureDef* definition() const { return m_def.get(); }
    // The rows the last call handed back (empty when it hands back none).
    const ResultSet& rows() const { return m_rows; }

private:
    int index(const QString& name) const;
    Connection& m_db;
    QString m_name;
    std::shared_ptr<const ProcedureDef> m_def;
    std::vector<Value> m_values;
    ResultSet m_rows;
};

} // namespace his::db
