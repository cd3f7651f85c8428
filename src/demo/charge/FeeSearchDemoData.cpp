/*
 * Completes the charge demo data so that fees can be searched by registration, card, invoice or
 * patient. It adds registration classes, updates the existing visits, gives the patients cards and
 * writes two settled bills. The visits and patients must already be there, because the updates and
 * lookups work on their rows.
 */
#include "FeeSearchDemoData.h"

#include "platform/db/Connection.h"

namespace his::charge {

void seedFeeSearchDemoData(db::Connection& c)
{
    const std::tuple<int, const char*, int> classes[] = {
        {1, "普通门诊", 0}, {2, "急诊", 0}, {3, "专家门诊", 1}, {8, "不收费号", 3}};
    // The third value is stored as it stands in GHQXBZ and differs between the classes.
    for (const auto& [id, name, limit] : classes)
        c.exec(QStringLiteral("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, GHQXBZ, SFYX00) VALUES (:id, :name, :limit, 'Y')"),
               {{QStringLiteral("id"), id}, {QStringLiteral("name"), QString::fromUtf8(name)}, {QStringLiteral("limit"), limit}});
    // The demo visits: each in its own clinic (201 to 205), one visit on the deposit account.
    c.exec(QStringLiteral("UPDATE SF_BRXXB0 SET GHKS00 = GHID00 - 799800, JZKS00 = GHID00 - 799800, GHYXM0 = :clerk "
                          "WHERE GHID00 BETWEEN 800001 AND 800005"),
           {{QStringLiteral("clerk"), QStringLiteral("收费员")}});
    c.exec(QStringLiteral("UPDATE SF_BRXXB0 SET LBBH00 = 1 WHERE GHID00 = 800004"));
    // The card number is made from the patient id, as in YK900001, and fills both card columns.
    for (qint64 patient = 900001; patient <= 900005; ++patient)
        c.exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000, ICKLB0, KLDH00) "
                              "VALUES (:card, :card, :patient, '1', 'ICK', 'CK')"),
               {{QStringLiteral("card"), QStringLiteral("YK%1").arg(patient)}, {QStringLiteral("patient"), patient}});
    // A settled bill of the first visit and a walk-in bill, each with its invoice.
    const QString firstVisit = c.queryValue(QStringLiteral("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = 800001")).toString();
    // The registration number is read back above, so the first bill matches its visit whatever the
    // day. The walk-in bill has "0" in its place.
    const std::tuple<qint64, qint64, QString, qint64, qint64> bills[] = {
        {880001, 890001, firstVisit, 900001, DemoInvoiceOfVisit}, {880002, 890002, QStringLiteral("0"), 900005, DemoInvoiceWalkIn}};
    for (const auto& [bill, settlement, visit, patient, invoice] : bills) {
        // The invoice number sits on the settlement, not on the bill: bill 880001 leads through
        // settlement 890001 to invoice 7000001.
        c.exec(QStringLiteral("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00) VALUES (:jz, :pj, :patient)"),
               {{QStringLiteral("jz"), settlement}, {QStringLiteral("pj"), invoice}, {QStringLiteral("patient"), patient}});
        // The name is copied from the patient's master row; without such a row it would be NULL.
        c.exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, BRID00, XM0000) "
                              "VALUES (:dj, :jz, 0, :visit, :patient, (SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = :holder))"),
               {{QStringLiteral("dj"), bill}, {QStringLiteral("jz"), settlement}, {QStringLiteral("visit"), visit},
                {QStringLiteral("patient"), patient}, {QStringLiteral("holder"), patient}});
    }
}

} // namespace his::charge
