#pragma once

#include "platform/core/Host.h"
#include "platform/db/Connection.h"

#include <QObject>
#include <QString>

namespace his::shell {

// The data module: holds the program's database connections. The working connection "His_DB"
// is opened in two steps by ConnectDatabase: a bootstrap account reads the working schema's
// password, and each step is written to the connection log.
class TfrmDB : public QObject {
    Q_OBJECT
public:
    TfrmDB();
    ~TfrmDB() override;

    // Failures show an error box with the caption and ask the program to end, except an unknown
    // user, which fails silently. The log notes name the accounts and the workstation, never a
    // password or its hash.
    bool ConnectDatabase(const QString& password, const QString& userName, const QString& caption,
                         const QString& systemCode);

    // The working connection; throws DbError when it is not open.
    db::Connection& DBHis();
    bool isConnected() const;
};

extern TfrmDB* frmDB;  // the data module holding the named connections

// Set when a step of the start-up or the connection asked the program to end.
extern bool gTerminateRequested;
void RequestTerminate();

using host::GetLocalIpAddress;
using host::LocalHostName;

// Where aliases are looked up: the workstation folder's aliases.ini.
db::ConnectParams connectParamsFor(const QString& alias, const QString& user, const QString& password,
                                   const QString& schema);

} // namespace his::shell
