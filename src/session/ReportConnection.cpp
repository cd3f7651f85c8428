/*
 * Opens a second database session with the working connection's parameters and holds it, with its
 * open flag, for the whole process. The pointer is null until a connect succeeds and again after a
 * close.
 */
#include "session/ReportConnection.h"

#include "platform/core/Log.h"
#include "platform/db/Connection.h"

#include <memory>

namespace his::session {

bool gReportAdoConnected = false;

namespace {

std::unique_ptr<db::Connection>& reportConnection()
{
    static std::unique_ptr<db::Connection> c;
    return c;
}

} // namespace

bool ConnectReportAdo()
{
    try {
        db::Connection& his = db::connection(QStringLiteral("His_DB"));
        reportConnection() = db::Connection::open(QStringLiteral("his_ADOConnect"), his.params());
        gReportAdoConnected = true;
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "report connection failed:" << e.what();
        // A failed reconnect also drops a connection opened earlier, so pointer and flag agree.
        reportConnection().reset();
        gReportAdoConnected = false;
    }
    return gReportAdoConnected;
}

db::Connection* reportAdoConnection()
{
    return reportConnection().get();
}

void closeReportAdo()
{
    reportConnection().reset();
    gReportAdoConnected = false;
}

} // namespace his::session
