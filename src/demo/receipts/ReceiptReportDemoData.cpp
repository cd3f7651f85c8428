/*
 * Produces a fixed November 2026 for two cashiers so that report figures can be worked out by
 * hand. Two employees and three books come first, then one lambda writes the receipt rows, and an
 * update links two slips taken back to their replacements. Counters supply serials and ids for the
 * invoices, while the slips have fixed ids because the update names them. The last insert records
 * fifty handwritten invoices as a single summary row, 49 valid and 1 void for 880 + 20 = 900, with
 * no receipt rows behind it.
 */
#include "ReceiptReportDemoData.h"

#include "platform/core/Money.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <tuple>

namespace his::receipts {

void seedReceiptReportDemoData(db::Connection& c)
{
    // Must precede the receipts, whose insert reads the cashier's name from these rows.
    c.exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YGXZ00, PYSM00) VALUES "
                          "(6711, '6711', :a, '1', 101, '3', 'LP'), (6712, '6712', :b, '1', 101, '3', 'WP')"),
           {{QStringLiteral("a"), QStringLiteral("罗票")}, {QStringLiteral("b"), QStringLiteral("吴票")}});
    // Her invoice book from 98 (numbers of two widths), his from 5001, her registration slips.
    const std::tuple<int, const char*, const char*, const char*, const char*> books[] = {
        {6711, "6711", "1", "98", "997"}, {6712, "6712", "1", "5001", "5900"}, {6713, "6711", "0", "3001", "3900"}};
    // The first number is bound twice, as the start of the range and as the current number.
    for (const auto& [id, holder, type, first, last] : books)
        c.exec(QStringLiteral("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJQZMC, PJQSH0, PJZZH0, PJDQH0, PJFFRQ, YYID00) "
                              "VALUES (:id, :holder, 'N', :type, 'LR', :first, :last, :first, '20261101', '100001')"),
               {{QStringLiteral("id"), id}, {QStringLiteral("holder"), QString::fromLatin1(holder)},
                {QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("first"), QString::fromLatin1(first)},
                {QStringLiteral("last"), QString::fromLatin1(last)}});
    // Book and cashier are separate arguments because a slip from her book can be issued by him.
    // The name is looked up by the cashier's number, so an unknown number would store null instead
    // of a name.
    const auto receipt = [&c](qint64 id, int book, const QString& serial, const char* state, const char* type, const char* printed,
                              const QString& name, Money amount, int cashier, const QString& day, const QString& time) {
        c.exec(QStringLiteral("INSERT INTO SF_PJSYQK (PJH000, PJLYID, PJXH00, PJZT00, PLBH00, SFDY00, XM0000, XJJE00, ZZJE00, CZY000, "
                              "CZYXM0, DYRQ00, DYSJ00, CZYKS0) VALUES (:id, :book, :xh, :zt, :lx, :dy, :xm, :je, 0, :czy, "
                              "(SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :czy), :rq, :sj, 101)"),
               {{QStringLiteral("id"), id}, {QStringLiteral("book"), book}, {QStringLiteral("xh"), serial},
                {QStringLiteral("zt"), QString::fromLatin1(state)}, {QStringLiteral("lx"), QString::fromLatin1(type)},
                {QStringLiteral("dy"), QString::fromLatin1(printed)}, {QStringLiteral("xm"), name}, {QStringLiteral("je"), amount},
                {QStringLiteral("czy"), cashier}, {QStringLiteral("rq"), day}, {QStringLiteral("sj"), time}});
    };
    // November: three invoices a day each; every fifth day the second one is voided.
    int herSerial = 98, hisSerial = 5001;
    // The month takes 30 x 3 x 2 = 180 ids, 6710001 to 6710180, and the unprinted one 6710181,
    // which stays clear of the slips from 6710901 on.
    qint64 id = 6710001;
    for (int day = 1; day <= 30; ++day) {
        const QString date = QDate(2026, 11, day).toString(QStringLiteral("yyyyMMdd"));
        // Her first day already uses 98, 99 and 100, so a sort of the serials as text would put
        // 100 before 98.
        for (int n = 0; n < 3; ++n) {
            // Voids the second invoice on days 5, 10, 15, 20, 25 and 30, which makes six voided
            // invoices for each cashier.
            const char* state = day % 5 == 0 && n == 1 ? "1" : "0";
            // The three invoices are two hours apart: 09:15, 11:15 and 13:15.
            const QString time = QStringLiteral("%1:15:00").arg(9 + n * 2, 2, 10, QLatin1Char('0'));
            // The amount differs from one invoice to the next on the same day: day 1 gives 16.00,
            // 16.50 and 17.00, and day 30 ends with 46.00.
            receipt(id++, 6711, QString::number(herSerial++), state, "1", "Y", QStringLiteral("患者甲"), Money::fromFen(1500 + day * 100 + n * 50),
                    6711, date, time);
            // His three invoices of a day share one amount, 21.00 on day 1 rising to 50.00 on day
            // 30.
            receipt(id++, 6712, QString::number(hisSerial++), state, "1", "Y", QStringLiteral("患者乙"), Money::fromFen(2000 + day * 100),
                    6712, date, time);
        }
    }
    // A number voided before it was printed.
    receipt(id++, 6711, QString::number(herSerial++), "1", "1", "N", QStringLiteral("票据作废"), Money(), 6711, QStringLiteral("20261130"),
            QStringLiteral("16:00:00"));
    // Registration slips taken back on 28 November: one replaced by her, one by him.
    receipt(6710901, 6713, QStringLiteral("3001"), "1", "0", "Y", QStringLiteral("患者丙"), Money::fromYuan(12), 6711,
            QStringLiteral("20261128"), QStringLiteral("09:00:00"));
    // Replaces 6710901 at the same amount and by the same cashier.
    receipt(6710902, 6713, QStringLiteral("3002"), "0", "0", "Y", QStringLiteral("患者丙"), Money::fromYuan(12), 6711,
            QStringLiteral("20261128"), QStringLiteral("10:00:00"));
    // Taken back with a negative amount, -10, unlike the first pair.
    receipt(6710903, 6713, QStringLiteral("3003"), "1", "0", "Y", QStringLiteral("患者丁"), Money::fromYuan(-10), 6711,
            QStringLiteral("20261128"), QStringLiteral("09:30:00"));
    // Printed by 6712 from book 6713, which 6711 holds, so holder and cashier differ on this slip.
    receipt(6710904, 6713, QStringLiteral("3004"), "0", "0", "Y", QStringLiteral("患者丁"), Money::fromYuan(15), 6712,
            QStringLiteral("20261128"), QStringLiteral("11:00:00"));
    // Runs after the four slips exist, since an update without a matching row changes nothing. The
    // link is written on the old slip and points to the new one, and the time taken back equals
    // the time the replacement was printed.
    for (const auto& [old, fresh, time, who] : {std::tuple{6710901, 6710902, "10:00:00", "罗票"}, std::tuple{6710903, 6710904, "11:00:00", "吴票"}})
        c.exec(QStringLiteral("UPDATE SF_PJSYQK SET NEWPJH = :n, HSRQ00 = '20261128', HSSJ00 = :t, HSCZXM = :w WHERE PJH000 = :o"),
               {{QStringLiteral("n"), fresh}, {QStringLiteral("t"), QString::fromLatin1(time)}, {QStringLiteral("w"), QString::fromUtf8(who)},
                {QStringLiteral("o"), old}});
    // Fifty invoices of hers written by hand while the system was down, recorded on 20 November.
    c.exec(QStringLiteral("INSERT INTO BM_PJHXMX (PJHXID, PJLYID, PJLXBM, PJLXMC, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJZS00, ZJE000, YXPJZS, "
                          "YXPJJE, ZFPJZS, ZFPJJE, XTSYBZ, CZY000, CZRQ00, SYKSRQ, SYJSRQ) VALUES (:id, 0, '1', :mc, 6711, 'LS', "
                          "'8001', '8050', 50, 900, 49, 880, 1, 20, '0', 6711, '20261120', '20261119', '20261120')"),
           {{QStringLiteral("id"), c.nextValue(QStringLiteral("SQ_BM_PJHXMX_HXID"))}, {QStringLiteral("mc"), QStringLiteral("门诊发票")}});
}

} // namespace his::receipts
