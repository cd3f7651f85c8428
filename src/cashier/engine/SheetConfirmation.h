#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

// The confirmation window's list of hand-in sheets and who may confirm them.
namespace his::cashier {

struct SheetFilter {
    QDate from, to;
    QString fromTime = QStringLiteral("00:00:00"), toTime = QStringLiteral("23:59:59");
    QString cashierName;   // SFYXM0, trimmed; empty: everybody
    bool confirmed = true;
    QString hospital;      // YYID00 of the sheets (sites that keep several hospitals); empty: all
};
// The hospital a site that keeps several (its identifier not below "A" as text) limits the
// hand-in lists to: the login department's; empty elsewhere.
QString sheetHospital(const QString& siteHospitalId, const QString& departmentHospitalId);
// VW_SF_JKB000 rows of the period (hand-in date and time), confirmed or not, by sheet.
db::ResultSet listSheets(db::Connection& db, const SheetFilter& f);

// Why the operator may not confirm or cancel the sheet; empty when he may. A sheet is confirmed
// by a holder of the confirmation right, never by its own cashier.
QString confirmRefusal(db::Connection& db, qint64 operatorId, qint64 sheet);

} // namespace his::cashier
