#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <memory>
#include <vector>

namespace his::session {

struct TCS {
    QString name;
    QString value;
};

// The system parameters of this system, read once at login: later changes in the database are
// not seen until the next start.
class Tparameter {
public:
    Tparameter(his::db::Connection& db, const QString& systemCode);
    void LoadParameter(his::db::Connection& db, const QString& systemCode);
    // The first entry of that name (trimmed, without case); the default when it is missing or empty.
    QString GetCS(const QString& name, const QString& defaultValue = {}) const;
    const std::vector<TCS>& entries() const { return m_entries; }

private:
    std::vector<TCS> m_entries;
};

// The cache of the logged-in session; empty before the login.
extern std::unique_ptr<Tparameter> gParameter;

// The named parameter from the cache; the default when there is no cache yet or no value.
QString parameterValue(const QString& name, const QString& defaultValue = {});

} // namespace his::session
