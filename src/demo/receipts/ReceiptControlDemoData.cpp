/*
 * Fills the receipt tables for one cashier's day: two employees, six books, ten receipt rows, and
 * the settlement, registration and void records that hang on some of those receipts. Rows find
 * each other through fixed numbers repeated in several statements: a receipt points to its book,
 * and the later rows point to receipts 6100001, 6100003 and 6100008. Dates come from the database
 * server's clock, while the clock times are fixed. A number, amount or time changed in one list
 * therefore has to be changed in the later statements that repeat it.
 */
#include "ReceiptControlDemoData.h"

#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "session/PasswordForms.h"

#include <tuple>

namespace his::receipts {

namespace {

// Decodes as UTF-8 because the names are Chinese; a Latin-1 conversion would turn every byte of a
// character into a character of its own.
QString controlText(const char* s) { return QString::fromUtf8(s); }

} // namespace

// Books go in before the receipts that point to them, and receipts before the settlement,
// registration and void rows. The keys are literals, not sequence values, so a second run on the
// same data would insert the same keys again.
void seedReceiptControlDemoData(db::Connection& c)
{
    const QString today = c.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    // Calendar arithmetic keeps this right at month ends: 20260301 gives 20260228. The receipt
    // voided before printing and its void record both use this day.
    const QString yesterday = c.serverNow().date().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    // The number serves as employee number, badge and password alike, so the hash for 6002 is made
    // from 6002 and the text "6002".
    for (const auto& [no, name] : {std::pair{6001, "冯管票"}, std::pair{6002, "陈收款"}}) {
        c.exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, YHKL00, BMBH00, YGXZ00) "
                              "VALUES (:no, :badge, :name, '1', :hash, 101, '3')"),
               {{QStringLiteral("no"), no}, {QStringLiteral("badge"), QString::number(no)}, {QStringLiteral("name"), controlText(name)},
                {QStringLiteral("hash"), session::HashPassword(no, QString::number(no))}});
        c.exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (:no, '01')"), {{QStringLiteral("no"), no}});
    }
    // 陈收款's books, all issued today by 冯管票: invoices in use (not yet pushed), unused and used
    // up; slips, deposit receipts and hand-in receipts in use.
    const std::tuple<int, const char*, const char*, const char*, const char*, const char*, bool> books[] = {
        {6001, "1", "6001001", "6001100", "6001011", "Y", false}, {6002, "1", "6002001", "6002100", "6002001", "N", false},
        {6003, "1", "6003001", "6003050", "6003051", "N", true},  {6004, "0", "6004001", "6004100", "6004006", "Y", false},
        {6005, "7", "6005001", "6005100", "6005003", "Y", false}, {6006, "5", "6006001", "6006020", "6006002", "Y", false}};
    // The current number is the next one to hand out. It equals the first number in the unused
    // book (6002001) and is one past the last in the used-up book (6003051 after 6003050). Only
    // the used-up book gets a stop date; the others store null there.
    for (const auto& [id, type, first, last, current, inUse, usedUp] : books)
        c.exec(QStringLiteral("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJQZMC, PJQSH0, PJZZH0, PJDQH0, PJFFRQ, PJTZRQ, "
                              "YYID00, FFRY00, FSJKBZ) VALUES (:id, '6002', :sy, :lx, ' ', :qs, :zz, :dq, :rq, :tz, '100001', 6001, '0')"),
               {{QStringLiteral("id"), id}, {QStringLiteral("sy"), controlText(inUse)}, {QStringLiteral("lx"), controlText(type)},
                {QStringLiteral("qs"), controlText(first)}, {QStringLiteral("zz"), controlText(last)},
                {QStringLiteral("dq"), controlText(current)}, {QStringLiteral("rq"), today},
                {QStringLiteral("tz"), usedUp ? db::Value(today) : db::Value()}});
    // A day of her receipts: valid, voided, merged and split with their reversal rows, a slip, a
    // deposit receipt and a hand-in receipt; and a number voided before printing yesterday.
    const std::tuple<qint64, const char*, const char*, const char*, const char*, const char*, int, const char*> uses[] = {
        {6100001, "1", "6001001", "0", "Y", "何一", 960001, "35.50"},  {6100002, "1", "6001002", "1", "Y", "何二", 960002, "12.00"},
        {6100003, "1", "6001003", "1", "N", "票据作废", 0, "0"},       {6100004, "1", "6001004", "2", "Y", "何四", 960004, "20.00"},
        {6100005, "1", "-6001004", "2", "Y", "何四", 960004, "-20.00"}, {6100006, "1", "6001005", "3", "Y", "何五", 960005, "18.00"},
        {6100007, "1", "-6001005", "3", "Y", "何五", 960005, "-18.00"}, {6100008, "0", "6004001", "0", "Y", "何六", 960006, "5.00"},
        {6100009, "7", "6005001", "0", "Y", "何七", 960007, "500.00"}, {6100010, "5", "6006001", "0", "Y", "陈收款", 0, "612.50"}};
    // Gives each receipt its own minute in list order, from 09:10 to 09:19. The records below
    // repeat some of these times as literals: 09:10 for the settlement of 6100001, 09:12 for the
    // void of 6100003 and 09:17 for the registration on 6100008. A row inserted higher up in the
    // list would shift them apart.
    int minute = 0;
    // A merged or split invoice has two rows: the original, and a reversal with the same state, a
    // minus before the serial and the negated amount. The pair for 6001004 adds up to 20.00 -
    // 20.00 = 0.
    for (const auto& [id, type, serial, state, printed, name, patient, cash] : uses) {
        // Picks the book from the receipt type: 1 gives 6001, 0 gives 6004, 7 gives 6005, and
        // whatever else falls through to the hand-in book 6006. The comparison goes through
        // QLatin1String because == on two char pointers would compare addresses, not text.
        const qint64 book = QLatin1String(type) == QLatin1String("1") ? 6001 : QLatin1String(type) == QLatin1String("0") ? 6004
                            : QLatin1String(type) == QLatin1String("7")                                                  ? 6005
                                                                                                                          : 6006;
        // The id is stored twice, as the receipt's key and in FZPJH0. The whole amount goes into
        // XJJE00 and the two other amount columns stay 0. The parsed amount is dereferenced at
        // once, so each amount in the list must be text that Money::parse accepts.
        c.exec(QStringLiteral("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, DYRQ00, DYSJ00, XM0000, BRID00, "
                              "PJLYID, XJJE00, ZZJE00, YHKJE0, CZY000, CZYXM0, CZYKS0) VALUES (:id, :id, :xh, :zt, :lx, :dy, :rq, :sj, "
                              ":xm, :br, :ly, :xj, 0, 0, 6002, :czy, 101)"),
               {{QStringLiteral("id"), id}, {QStringLiteral("xh"), controlText(serial)}, {QStringLiteral("zt"), controlText(state)},
                {QStringLiteral("lx"), controlText(type)}, {QStringLiteral("dy"), controlText(printed)},
                {QStringLiteral("rq"), QLatin1String(printed) == QLatin1String("N") ? yesterday : today},
                {QStringLiteral("sj"), QStringLiteral("09:%1:00").arg(10 + minute++, 2, 10, QLatin1Char('0'))},
                {QStringLiteral("xm"), controlText(name)}, {QStringLiteral("br"), patient}, {QStringLiteral("ly"), book},
                {QStringLiteral("xj"), *Money::parse(controlText(cash))}, {QStringLiteral("czy"), controlText("陈收款")}});
    }
    // The first invoice's settlement with its patient and items.
    c.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00) VALUES (960001, 'B960001', :xm, :xb, "
                          "'19700304', 1)"),
           {{QStringLiteral("xm"), controlText("何一")}, {QStringLiteral("xb"), controlText("女")}});
    // The total of 35.50 has to agree with receipt 6100001 above and with the two items below,
    // 30.00 + 5.50.
    c.exec(QStringLiteral("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, JZY000, JZRQ00, JZSJ00, HJJE00, BRZJE0, ZFJE00, JFLBID) "
                          "VALUES (6109001, 6100001, 960001, 6002, :rq, '09:10:00', 35.50, 35.50, 35.50, 0)"),
           {{QStringLiteral("rq"), today}});
    c.exec(QStringLiteral("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) VALUES (6109001, 1, :a, 30.00), (6109001, 2, :b, 5.50)"),
           {{QStringLiteral("a"), controlText("西药费")}, {QStringLiteral("b"), controlText("挂号费")}});
    // The same two items again, this time keyed by the receipt 6100001 instead of the settlement
    // 6109001; the two sets must stay equal.
    c.exec(QStringLiteral("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (6100001, 1, :a, 30.00, 1), "
                          "(6100001, 2, :b, 5.50, 1)"),
           {{QStringLiteral("a"), controlText("西药费")}, {QStringLiteral("b"), controlText("挂号费")}});
    // 何六's registration of this morning, on the slip 6004001.
    c.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00) VALUES (960006, 'B960006', :xm, :xb, "
                          "'19820615', 1)"),
           {{QStringLiteral("xm"), controlText("何六")}, {QStringLiteral("xb"), controlText("男")}});
    // Tied to the slip by its key 6100008, not by the printed serial; the fee of 5.00 and the time
    // 09:17 repeat that receipt's row.
    c.exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, GHKS00, JZYSXM, GHYXM0, PJH000, GHJE00) "
                          "VALUES (6110001, '6110001', 960006, 1, :rq, '09:17:00', 101, :ys, :czy, 6100008, 5.00)"),
           {{QStringLiteral("rq"), today}, {QStringLiteral("ys"), controlText("林医生")}, {QStringLiteral("czy"), controlText("陈收款")}});
    // Carries both the serial 6001003 and the key 6100003, so it matches the unprinted receipt
    // row, which is dated yesterday as well.
    c.exec(QStringLiteral("INSERT INTO SF_ZFFPXH (PLBH00, PJSYR0, PJXH00, PJH000, ZFRQ00, ZFSJ00) VALUES ('1', '6002', '6001003', "
                          "6100003, :rq, '09:12:00')"),
           {{QStringLiteral("rq"), yesterday}});
}

} // namespace his::receipts
