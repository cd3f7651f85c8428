/*
 * Seeds five patients, each with a card and a deposit account, and then one visit with a
 * prescription for the third of them. A single table of literals drives the loop, and the patient
 * id ties the three rows of a pass together. The amounts are kept as text and parsed just before
 * the account row is written.
 */
#include "AccountUpkeepDemoData.h"

#include "platform/db/Connection.h"

namespace his::accounts {

void seedAccountUpkeepDemoData(db::Connection& c)
{
    const auto text = [](const char* s) { return QString::fromUtf8(s); };
    // Cards without a password: the account desk is opened with the card alone.
    const struct {
        // The id also feeds other keys: 963001 gives the record number ZH963001 and the
        // certificate number 44010963001, so a new patient needs an unused id.
        qint64 id;
        const char *name, *sex, *card, *cash, *transfer, *hold, *state;
    } patients[] = {{963001, "吴清账", "女", "66963001", "100", "0", "20", "0"},
                    {963002, "郑转账", "男", "66963002", "0", "50", "10", "0"},
                    {963003, "冯冻结", "女", "66963003", "30", "0", "0", "1"},
                    {963004, "陈停用", "男", "66963004", "15", "0", "0", "2"},
                    {963005, "褚市民", "女", "SMK963005", "40", "0", "0", "0"}};
    for (const auto& p : patients) {
        c.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, BRZJLX, BRZJBH, BRDH00, BRLXDH, "
                              "SFYX00) VALUES (:id, :record, :name, :sex, '19790315', 1, '身份证', :cert, '020-8888', '13900000000', 'Y')"),
               {{QStringLiteral("id"), p.id},
                {QStringLiteral("record"), QStringLiteral("ZH%1").arg(p.id)},
                {QStringLiteral("name"), text(p.name)},
                {QStringLiteral("sex"), text(p.sex)},
                {QStringLiteral("cert"), QStringLiteral("44010%1").arg(p.id)}});
        // The same card number fills both ICKH00 and ICKNBH. The fifth card carries the SMK prefix
        // instead of 66, yet its other columns are the same as the rest.
        c.exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000, ICKLB0, KLDH00, ICKWMM, SFDM00, ICKJE0) "
                              "VALUES (:card, :card, :id, '1', '0', 'CK', 'Y', '0', 0)"),
               {{QStringLiteral("card"), text(p.card)}, {QStringLiteral("id"), p.id}});
        // The parse result is dereferenced unchecked, so each amount in the table must be a valid
        // number. The total is derived, not listed: 963001 gets 100 + 0 = 100, and its hold of 20
        // goes to TYJE00 without being taken off.
        const Money cash = *Money::parse(text(p.cash)), transfer = *Money::parse(text(p.transfer));
        c.exec(QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, JCQFJE, SFDJ00, TYJE00, BJJE00) "
                              "VALUES (:id, 1, :total, :cash, :transfer, 0, 0, :state, :hold, 0)"),
               {{QStringLiteral("id"), p.id},
                {QStringLiteral("total"), cash + transfer},
                {QStringLiteral("cash"), cash},
                {QStringLiteral("transfer"), transfer},
                {QStringLiteral("state"), text(p.state)},
                {QStringLiteral("hold"), *Money::parse(text(p.hold))}});
    }
    // 冯冻结's visit left a prescription that was never charged.
    c.exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHSJ00, FBBH00) "
                          "VALUES (963301, 'ZH963301', 963003, '20261210', '09:00:00', 1)"));
    // Both GHID00 and GHH000 must repeat the values of the visit row just inserted, or the
    // prescription would not belong to it. DJH000 is 0 because no charge document exists.
    c.exec(QStringLiteral("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, GHID00, GHH000, YPDLBH, SRRQ00, DJH000) "
                          "VALUES ('ZH963301', '0', 963003, 963301, 'ZH963301', '1', '20261210', 0)"));
}

} // namespace his::accounts
