/*
 * Gives each of three cashiers two number ranges, one for each slip type, and then runs the other
 * account seeders on the same connection, so one call fills the whole accounts area.
 */
#include "DepositDemoData.h"

#include "AccountUpkeepDemoData.h"
#include "ContractUnitDemoData.h"
#include "PublicMedicalDemoData.h"
#include "DepositBalanceDemoData.h"

#include "platform/db/Connection.h"

#include <utility>

namespace his::accounts {

void seedDepositDemoData(db::Connection& c)
{
    // Deposit receipts on book type 7, refund slips on type 2 (the demo's SF_YJJPJ0 is "N").
    const std::pair<int, const char*> books[] = {{1001, "71"}, {1002, "72"}, {2001, "73"}};
    // Raised before each insert, so the six books get ids 71 to 76.
    int id = 70;
    for (const auto& [op, prefix] : books)
        for (const char* type : {"7", "2"}) {
            // A number is the cashier's prefix, the type digit and four more digits: cashier 1001
            // gets 7170001 to 7179999 for type 7 and 7120001 to 7129999 for type 2.
            const QString first = QString::fromLatin1(prefix) + QString::fromLatin1(type) + QStringLiteral("0001");
            c.exec(QStringLiteral("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0, FSJKBZ) "
                                  "VALUES (:id, :op, 'Y', :type, :first, :first, :last, '1')"),
                   {{QStringLiteral("id"), ++id},
                    {QStringLiteral("op"), QString::number(op)},
                    {QStringLiteral("type"), QString::fromLatin1(type)},
                    {QStringLiteral("first"), first},
                    {QStringLiteral("last"), QString::fromLatin1(prefix) + QString::fromLatin1(type) + QStringLiteral("9999")}});
        }
    seedContractUnitDemoData(c);
    seedAccountUpkeepDemoData(c);
    seedPublicMedicalDemoData(c);
    seedDepositBalanceDemoData(c);
}

} // namespace his::accounts
