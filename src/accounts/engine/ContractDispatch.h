#pragma once

#include "platform/db/ResultSet.h"

#include <QDateTime>
#include <QString>

namespace his::db {
class Connection;
}

// Finding a current registration of a patient of a contracted unit whose account period covers
// today, for the fee window or the settlement window.
namespace his::accounts {

inline const QString ContractChargeMode = QStringLiteral("特约病人费用登记");
inline const QString ContractSettleMode = QStringLiteral("特约病人费用结算");

// The caption SetMode gives; empty: the dialog keeps its own.
QString ContractSearchCaption(const QString& mode);

struct ContractSearch {
    enum class Page { Card, Visit, Unit };
    Page page = Page::Visit;
    QString cardNo, registrationNo, recordNo, unitName, accountNo, mode;
};
// The registrations found, every typed value bound. Outside the refund modes, registrations older
// than their validity (the clock moved back six hours) are left out.
db::ResultSet SearchContractPatients(db::Connection& db, const ContractSearch& search);

// The refusal of a chosen row: a refunded registration is never taken, whatever the path.
QString ContractRowRefusal(const db::Row& row);

} // namespace his::accounts
