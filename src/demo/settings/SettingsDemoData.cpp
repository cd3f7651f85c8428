/*
 * Seeds a pharmacy and up to three stock-taking rows for it, dated by the server's clock. The
 * drugs and prices are read from BM_YD0000, so that table must be filled first; while it is empty,
 * the pharmacy gets no stock-taking rows.
 */
#include "SettingsDemoData.h"

#include "platform/db/Connection.h"

namespace his::settings {

void seedSettingsDemoData(db::Connection& c)
{
    c.exec(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00, FLAG00) VALUES (:id, '盘点西药房', '2', '1')"),
           {{QStringLiteral("id"), DemoStockPharmacy}});
    const QString today = c.serverNow().toString(QStringLiteral("yyyyMMdd"));
    qint64 id = 760001;
    // Ordering by YPNM00 makes the choice of three drugs repeatable. With three found, the ids run
    // from 760001 to 760003.
    for (const db::Row& r : c.query(QStringLiteral("SELECT YPNM00, LSJ000 FROM BM_YD0000 ORDER BY YPNM00 LIMIT 3")))
        c.exec(QStringLiteral("INSERT INTO YF_YPPD00 (PDID00, PDRQ00, YFBMBH, YPNM00, PDDW00, YPLSJ0, PDSL00, KCSL00) "
                              "VALUES (:id, :day, :yf, :yp, '盒', :price, 10, 10)"),
               {{QStringLiteral("id"), id++},
                {QStringLiteral("day"), today},
                {QStringLiteral("yf"), DemoStockPharmacy},
                {QStringLiteral("yp"), r.value(u"YPNM00")},
                {QStringLiteral("price"), r.value(u"LSJ000")}});
}

} // namespace his::settings
