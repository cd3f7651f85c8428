/*
 * Hands the sign-on work to the table classes: the expiry runs inside a save that is committed,
 * while the report count is the size of the fetched list.
 */
#include "shell/engine/MainWindowData.h"

#include "platform/db/Connection.h"
#include "server/tables/Accounts.h"
#include "server/tables/Reports.h"

namespace his::shell {

void ExpireGuaranteesAndArrears(db::Connection& db, const QString& today)
{
    db::SaveScope save(db);
    tables::Accounts::expireArrears(db, today);
    save.commit();
}

qint64 HeldReportCount(db::Connection& db, qint64 operatorId)
{
    return qint64(tables::Reports::held(db, operatorId).size());
}

} // namespace his::shell
