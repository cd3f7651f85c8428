#pragma once

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// Tests that play more than one station on the test database: a child workstation started by
// a test, and the system parameters both read.
namespace his::test {

// The program's connection to a test database by where it is (a database of the tests' cluster,
// or an embedded file), as a child workstation started by a test opens its parent's database.
db::ConnectParams databaseAt(const QString& where);
// Where `p` points: its PostgreSQL database or its file.
QString whereOf(const db::ConnectParams& p);

// `stations` threads, each on its own connection to the test database, start `work` together;
// gives how many threw.
int runStations(int stations, const std::function<void(db::Connection&, int station)>& work);

// Rows a test puts in place: `sql` run and committed in a save of its own.
void commitRows(db::Connection& c, const QString& sql);

// A system parameter (XT_XTCS00) committed, and the parameter cache read again.
void setSystemParameter(db::Connection& db, const char* name, const char* value);
// System parameters as name, value, name, value...: each row in place of the one of its name, all
// committed in one save; the cache is left as it is (the program reads them when it starts).
void commitSystemParameters(db::Connection& db, const QStringList& nameValues);

// In a child station: procedure `name` runs as it is, then, with its save still open, writes
// `readyFile` (what `report` gives of the open save) and waits there to be killed.
void waitAfterProcedure(const QString& name, const QString& readyFile,
                        std::function<QByteArray(db::ProcCall&)> report = {});

// A station killed in the middle of its work: a child run of this test binary's disabled test
// `filter`, told where the parent's database is (databaseEnv) and the file to write once it
// waits at the point to be killed (readyEnv).
class ChildStation {
public:
    ChildStation(const char* filter, const char* readyEnv, const char* databaseEnv);
    ~ChildStation();
    // Starts it and waits for its ready file; false when the child ended or a minute went by first.
    bool startAndWaitReady();
    // Kills it; true when it ended by the kill.
    bool kill();
    QString readyText() const;
    QString output();

private:
    QTemporaryDir m_dir;
    QProcess m_child;
    QString m_filter;
};

} // namespace his::test
