/*
 * Adds one insured patient and his registration of the current day, as two linked rows keyed by
 * the ids in the header. The patient row goes in first, and the registration row then points to it
 * and repeats the same fee class, so the two have to stay in step. The fee class comes from the
 * general charge data, and the ids are fixed, so the database must not hold them yet.
 */
#include "InsuredChargeDemoData.h"

#include "ChargeDemoData.h"
#include "platform/db/Connection.h"

#include <QDateTime>

namespace his::charge {

void seedInsuredChargeDemoData(db::Connection& c)
{
    // The date comes from the database server's clock, and both the registration date and its
    // number use it: eight date digits plus "0601".
    const QString today = c.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    c.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBBRLB, YBID00, YBKH00, "
                          "BRZTQK) VALUES (:id, :record, :name, '男', '19700101', :fee, '1', 'A', '440100197001010601', "
                          "'YBK90601', :state)"),
           {{QStringLiteral("id"), DemoInsuredPatient},
            {QStringLiteral("record"), QStringLiteral("BL%1").arg(DemoInsuredPatient)},
            {QStringLiteral("name"), QStringLiteral("黄保全")},
            {QStringLiteral("fee"), DemoFeeClassInsured},
            {QStringLiteral("state"), QStringLiteral("在职")}});
    // Registered with the insurer this morning (its serial GH900601), in the first clinic.
    c.exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, GHKS00, JZKS00, "
                          "YBGHH0, GHYXM0, LBBH00) VALUES (:id, :no, :patient, 1, :date, '09:05:00', :fee, 201, 201, 'GH900601', :clerk, 1)"),
           {{QStringLiteral("id"), DemoInsuredVisit},
            {QStringLiteral("no"), today + QStringLiteral("0601")},
            {QStringLiteral("patient"), DemoInsuredPatient},
            {QStringLiteral("date"), today},
            {QStringLiteral("fee"), DemoFeeClassInsured},
            {QStringLiteral("clerk"), QStringLiteral("收费员")}});
}

} // namespace his::charge
