#pragma once

#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "slips/engine/RegistrationSlipValues.h"

#include <QDate>
#include <QString>
#include <optional>

namespace his::registration {

// The conditions of the registration query window, each applied only when not blank; every value
// is bound, never pasted into the statement.
struct RegistrationQueryCriteria {
    QDate from, to;
    QString regNo, className, visitKind, dept, registrar, doctor, cancelFrom, cancelTo, canceller, name, birthDate, sex,
        recordNo, feeClass, certNo, cardNo;
    QString priority = QStringLiteral("0"); // the priority class's code; "0" none
    // The result window's own refinements: the account class's name and the times of day.
    QString accountClass;
    QString fromTime, toTime;
};

struct RegistrationCondition {
    QString sql;
    db::Params params;
};
RegistrationCondition registrationQueryCondition(const RegistrationQueryCriteria& c);

// The matching registrations followed by the total row ("合计数", the count in GHRQ00).
db::ResultSet loadRegistrationResults(db::Connection& db, const RegistrationCondition& c);
// "挂号下所发生的总费用:" + the sum of FYHJJE over the rows + "元".
QString registrationFeeStatus(const db::ResultSet& rows);

// The slip of a listed registration printed again: on the operator's next slip number when the slip
// type is "9" (the old receipt voided, through SP_SF_FPBD00_REG000 kind "5"), else on its own
// serial. A refusal (caption, message, detail) leaves the database as it was.
struct SlipReprint {
    bool ok = false;
    QString caption, message, detail;
    slips::RegistrationSlipValues slip;
};
SlipReprint ReprintRegistrationSlip(db::Connection& db, const QString& regNo, const QString& slipType, qint64 operatorId,
                                    const QString& operatorName);

} // namespace his::registration
