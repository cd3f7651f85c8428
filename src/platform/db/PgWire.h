#pragma once

#include "ResultSet.h"
#include "Value.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// Statements on PostgreSQL run on the session's own libpq connection, under the Qt driver that
// opened it: the driver makes a QVariant and a text of every value of every row, which a month's
// report of thirty thousand rows pays for in allocations alone. Values are sent apart from the
// statement, as text, and rows arrive in one result.
namespace his::db {

// Where each placeholder (":name") of a statement starts and how long it is, outside quotes and
// comments; "::" is not one.
std::vector<std::pair<qsizetype, qsizetype>> placeholderSpans(const QString& sql);

namespace pg {

struct Failure {
    QString state;   // SQLSTATE; empty when libpq failed on its own
    QString text;
    bool lost = false;   // the session is gone
};

// Whether a SQLSTATE says the session is gone: a connection exception or the server's shutdown.
bool lostState(const QString& state);

// The statement with its placeholders written "$1", "$2"... in turn, and in `uses` the place in
// `names` of each: a name used twice is two parameters, as each use may want its own type.
QByteArray numbered(const QString& sql, const QStringList& names, std::vector<int>& uses);

class Wire {
public:
    // The libpq connection of an open QPSQL session; null when there is none.
    explicit Wire(const QSqlDatabase& db);
    bool valid() const { return m_conn != nullptr; }

    std::optional<Failure> prepare(const QByteArray& name, const QByteArray& sql);
    // Runs a prepared statement with `count` values; its rows go to `rows` when given. Returns
    // the rows it changed (or read), or what failed.
    int execute(const QByteArray& name, const Value* const* values, int count, ResultSet* rows, std::optional<Failure>& failed);

private:
    void* m_conn = nullptr;
};

} // namespace pg
} // namespace his::db
