#include "SelfServiceOperators.h"

#include "platform/db/Connection.h"

namespace his::invoice {

bool IsSelfServiceOperator(db::Connection& db, qint64 employeeId)
{
    return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM SST_YGBHDY WHERE YGBH00 = :id"), {{QStringLiteral("id"), employeeId}})
               .toInt() > 0;
}

} // namespace his::invoice
