/*
 * Builds the data of one cashier, 3901: receipt types with units, requisitions and the books
 * issued on them, a write-off, card payments and an e-bill sending log with its details. Books,
 * employee and patients have fixed numbers, while requisitions, write-off, payments and log rows
 * draw their keys from sequences. Keys that later rows need are therefore kept in variables: the
 * issued requisitions feed the books, and the log row of the successful issue feeds its detail and
 * item rows. The types come first because the unit update covers the rows present at that moment.
 * Requisitions and books carry fixed dates of November 2026, whereas payments and the log are
 * dated today by the server.
 */
#include "ReceiptDemoData.h"

#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "session/PasswordForms.h"

#include <QList>
#include <tuple>

namespace his::receipts {

namespace {

// Used for the Chinese texts and, for uniformity of the lists, for plain digits too, which read
// the same in UTF-8.
QString u8r(const char* s) { return QString::fromUtf8(s); }

} // namespace

void seedReceiptDemoData(db::Connection& c)
{
    // Types 0, 2, 7 and an inpatient type join the invoice (1, 11) and hand-in sheet (5) types;
    // every type gets its units.
    const std::tuple<const char*, const char*, const char*, const char*, const char*> types[] = {
        {"0", "挂号单", "Y", "4", "1"}, {"2", "预交金退款单", "N", "4", "3"}, {"7", "预交金收据", "Y", "4", "1"},
        {"21", "住院发票", "Y", "5", "2"}};
    // The units are left out here and filled in by the update further down, which reaches these
    // four rows together with the ones that were there before.
    for (const auto& [no, name, overprint, systems, side] : types)
        c.exec(QStringLiteral("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00, PJSFTD, XTDM00, MZZYBZ, SFYX00) VALUES (:no, :name, :td, :xt, :mz, 'Y')"),
               {{QStringLiteral("no"), u8r(no)}, {QStringLiteral("name"), u8r(name)}, {QStringLiteral("td"), u8r(overprint)},
                {QStringLiteral("xt"), u8r(systems)}, {QStringLiteral("mz"), u8r(side)}});
    // Changes rows that this function does not insert, so types 1 and 11 must already exist; if
    // they do not, the update matches nothing and raises no error.
    c.exec(QStringLiteral("UPDATE BM_PJLXB0 SET MZZYBZ = '1' WHERE PLBH00 IN ('1', '11')"));
    // Has no WHERE on purpose of reaching each type, so it must run after the inserts. A 本 holds
    // 100 份 and a 箱 10000 份, which makes 100 本 to the 箱. The requisitions below count with the
    // same factor: 2 本 are 200 receipts.
    c.exec(QStringLiteral("UPDATE BM_PJLXB0 SET JLDW00 = :ben, JLDWZH = 100, ZXDW00 = :fen, KCDW00 = :xiang, KCDWZH = 10000, "
                          "PJLS00 = '3'"),
           {{QStringLiteral("ben"), u8r("本")}, {QStringLiteral("fen"), u8r("份")}, {QStringLiteral("xiang"), u8r("箱")}});

    // 3901 周青 (password 3901), a cashier of the charging office, with her books.
    c.exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, YHKL00, BMBH00, YGXZ00, PYSM00) "
                          "VALUES (3901, '3901', :name, '1', :hash, 101, '3', 'ZQ')"),
           {{QStringLiteral("name"), u8r("周青")}, {QStringLiteral("hash"), session::HashPassword(3901, QStringLiteral("3901"))}});
    c.exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (3901, '01')"));
    // Used for the requisitions; the books name their hospital in their own list because one of
    // them belongs to another.
    const QString hospital = QStringLiteral("100001");
    // Her requisitions: two issued from stock (her invoice books), one still requested.
    const std::tuple<const char*, int, const char*, int, const char*> requisitions[] = {
        {"1", 1, "本", 100, "1"}, {"1", 1, "本", 100, "1"}, {"7", 2, "本", 200, "0"}};
    // Requisition numbers come from a sequence and are unknown beforehand, so those issued from
    // stock are collected in list order: position 0 is for book 3901 and position 1 for book 3902.
    QList<qint64> issued;
    for (const auto& [type, quantity, unit, receipts, state] : requisitions) {
        const qint64 no = c.nextValue(QStringLiteral("SQ_PJ_SLB000_SLPJID"));
        // The third requisition has state 0 and is left out, so no book refers to it.
        if (QLatin1String(state) == QLatin1String("1"))
            issued << no;
        // Tells just two types apart: 1 is named an outpatient invoice and whatever else a deposit
        // receipt. A requisition of a further type would need its own branch here.
        const QString name = u8r(QLatin1String(type) == QLatin1String("1") ? "门诊发票" : "预交金收据");
        c.exec(QStringLiteral("INSERT INTO PJ_SLB000 (SLPJID, SLRQ00, SLSJ00, SLR000, SLZY00, SQZT00, QLYYID, SLRBZ0) "
                              "VALUES (:no, '20261101', '09:00:00', 3901, :zy, :zt, :yy, '0')"),
               {{QStringLiteral("no"), no}, {QStringLiteral("zy"), name + u8r("领用申请")}, {QStringLiteral("zt"), u8r(state)},
                {QStringLiteral("yy"), hospital}});
        // One detail line per requisition, joined by the number drawn above. The quantity is in
        // the requested unit and the receipts column holds the same amount in single receipts, so
        // both have to be changed together.
        c.exec(QStringLiteral("INSERT INTO PJ_SLMXB0 (SLMXID, SLPJID, SL0000, DW0000, FS0000, PLMC00, PLBH00) "
                              "VALUES (:id, :no, :sl, :dw, :fs, :mc, :bh)"),
               {{QStringLiteral("id"), c.nextValue(QStringLiteral("SQ_PJ_SLMXB0_SLMXID"))}, {QStringLiteral("no"), no},
                {QStringLiteral("sl"), quantity}, {QStringLiteral("dw"), u8r(unit)}, {QStringLiteral("fs"), receipts},
                {QStringLiteral("mc"), name}, {QStringLiteral("bh"), u8r(type)}});
    }
    // The current number is the next to be used, so used receipts are current minus first: 3902016
    // - 3902001 = 15 for the book in use, 0 for 3903, and 100 for 3901, whose current number has
    // passed its last one.
    const std::tuple<int, const char*, const char*, const char*, const char*, const char*, const char*, const char*> books[] = {
        // id, type, first, last, current, in use, stop day, hospital
        {3901, "1", "3901001", "3901100", "3901101", "N", "20261130", "100001"},   // used up
        {3902, "1", "3902001", "3902100", "3902016", "Y", "", "100001"},           // in use
        {3903, "1", "3903001", "3903100", "3903001", "N", "", "100001"},           // not yet used
        {3904, "0", "3904001", "3904100", "3904031", "Y", "", "100001"},           // slips in use
        {3905, "7", "3905001", "3905100", "3905005", "Y", "", "100009"}};          // at another hospital
    // Books 3901 and 3902 look up their requisition by position, id - 3901, and the others store
    // null. The order of the issued requisitions and the ids of these two books must stay in step;
    // QList::value would give 0 for a position that is not there.
    for (const auto& [id, type, first, last, current, inUse, stop, yy] : books)
        c.exec(QStringLiteral("INSERT INTO BM_PJLYQK (PJLYID, SLPJID, PJSYR0, SYBZ00, PJLXBM, PJQZMC, PJQSH0, PJZZH0, PJDQH0, PJFFRQ, "
                              "PJTZRQ, YYID00, FFRY00, FSJKBZ) VALUES (:id, :sl, '3901', :sy, :lx, 'ZQ', :qs, :zz, :dq, '20261101', :tz, "
                              ":yy, 5001, '1')"),
               {{QStringLiteral("id"), id}, {QStringLiteral("sl"), id <= 3902 ? db::Value(issued.value(id - 3901)) : db::Value()},
                {QStringLiteral("sy"), u8r(inUse)}, {QStringLiteral("lx"), u8r(type)}, {QStringLiteral("qs"), u8r(first)},
                {QStringLiteral("zz"), u8r(last)}, {QStringLiteral("dq"), u8r(current)}, {QStringLiteral("tz"), u8r(stop)},
                {QStringLiteral("yy"), u8r(yy)}});
    // The used-up book written off by the finance office.
    c.exec(QStringLiteral("INSERT INTO BM_PJHXMX (PJHXID, PJLYID, PJLXBM, PJLXMC, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJZS00, ZJE000, "
                          "YXPJZS, YXPJJE, ZFPJZS, ZFPJJE, XTSYBZ, CZY000, CZRQ00, SYKSRQ, SYJSRQ) VALUES (:id, 0, '1', :mc, 3901, "
                          "'ZQ', '3901001', '3901100', 100, 12850, 98, 12790, 2, 60, '0', 5001, '20261201', '20261101', '20261130')"),
           {{QStringLiteral("id"), c.nextValue(QStringLiteral("SQ_BM_PJHXMX_HXID"))}, {QStringLiteral("mc"), u8r("门诊发票")}});
    // Her deposit card payments: paid in, refunded, one still open and one revoked.
    const QString today = c.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    // The refund is a row of its own with kind 02 and a negative amount, so summing the column
    // nets it: 500.00 - 100.00 leaves 400.00 for those two rows.
    const std::tuple<int, const char*, const char*, const char*, const char*, const char*> pos[] = {
        {1, "00", "1", "500.00", "08:31:00", "孙丽"}, {2, "00", "0", "200.00", "09:12:00", "钱明"},
        {3, "02", "1", "-100.00", "10:05:00", "孙丽"}, {4, "00", "2", "300.00", "10:40:00", "赵刚"}};
    // The list number only builds the patient number and the MIS number, such as 939002 and
    // MIS39012 for the second row; the key itself comes from the sequence. One time fills both
    // time columns, and today fills both date columns.
    for (const auto& [id, kind, state, amount, time, patient] : pos)
        c.exec(QStringLiteral("INSERT INTO SF_POSLSZ (XTGZH0, BRID00, BRXM00, CZY000, CZYXM0, JYLX00, ZT0000, JYJE00, CZRQ00, CZSJ00, "
                              "JYRQ00, JYSJ00, FKHMC0, MISLSH, ZDH000, PBHKH0) VALUES (:id, :br, :xm, 3901, :czy, :lx, :zt, :je, :rq, "
                              ":sj, :rq, :sj, :bank, :mis, 'T3901', '6222****3901')"),
               {{QStringLiteral("id"), c.nextValue(QStringLiteral("SQ_SF_POSLSZ_XTGZH0"))}, {QStringLiteral("br"), 939000 + id},
                {QStringLiteral("xm"), u8r(patient)}, {QStringLiteral("czy"), u8r("周青")}, {QStringLiteral("lx"), u8r(kind)}, {QStringLiteral("zt"), u8r(state)},
                {QStringLiteral("je"), *Money::parse(QString::fromLatin1(amount))}, {QStringLiteral("rq"), today},
                {QStringLiteral("sj"), u8r(time)}, {QStringLiteral("bank"), u8r("岚舟银行")},
                {QStringLiteral("mis"), QStringLiteral("MIS3901%1").arg(id)}});
    // Her e-bill sending log of today: an issue, two bills issued while the platform was out of
    // reach, and a void made then.
    const std::tuple<int, int, const char*, const char*, const char*> log[] = {
        {1, 0, "1", "08:40:00", "孙丽"}, {2, 1, "1", "09:20:00", "钱明"}, {3, 1, "1", "09:50:00", "赵刚"},
        {4, 12, "1", "10:10:00", "孙丽"}};
    // Remembers the log row with code 0, which the detail and item rows below attach to. The log
    // needs exactly one such row: with none the id would stay 0, with several the last would win.
    qint64 issuedCall = 0;
    for (const auto& [n, code, state, time, patient] : log) {
        // Drawn before the insert because the id is needed three times: as the row's key, inside
        // the request text, and for the child rows.
        const qint64 id = c.nextValue(QStringLiteral("SQ_SF_PJFSXX_ID0000"));
        if (code == 0)
            issuedCall = id;
        // The code decides whether there was an answer: 0 stores a bill number and a reply, while
        // 1 and 12 leave both null. The serial is 390200 followed by the list number, 3902001 to
        // 3902004, which lies in the used part of book 3902; a two-digit list number would make it
        // a digit too long.
        c.exec(QStringLiteral("INSERT INTO SF_PJFSXX (ID0000, BRID00, BRXM00, CZY000, CZYXM0, JZDH00, PJH000, PJXH00, CZRQ00, CZSJ00, "
                              "JKLXBH, FSZT00, FHZT00, FHPJH0, PJNR00, PJFHNR) VALUES (:id, :br, :xm, 3901, :czy, :jz, :pj, :xh, :rq, "
                              ":sj, :code, :zt, '0', :fh, :nr, :fhnr)"),
               {{QStringLiteral("id"), id}, {QStringLiteral("br"), 939000 + n}, {QStringLiteral("xm"), u8r(patient)},
                {QStringLiteral("czy"), u8r("周青")}, {QStringLiteral("jz"), 3990000 + n},
                {QStringLiteral("pj"), 3980000 + n}, {QStringLiteral("xh"), QStringLiteral("390200%1").arg(n)},
                {QStringLiteral("rq"), today}, {QStringLiteral("sj"), u8r(time)}, {QStringLiteral("code"), code},
                {QStringLiteral("zt"), u8r(state)}, {QStringLiteral("fh"), code == 0 ? QStringLiteral("EB39001") : QString()},
                {QStringLiteral("nr"), QStringLiteral("{\"billNo\":\"%1\"}").arg(id)},
                {QStringLiteral("fhnr"), code == 0 ? QStringLiteral("{\"result\":\"S0000\"}") : QString()}});
    }
    // A text field fills ZFZ000 and a number field fills SZZ000, with XMLX00 0 or 1 telling which.
    // The amount of 58.50 must equal the sum of the two items below.
    c.exec(QStringLiteral("INSERT INTO SF_PJFSMX (ID0000, PXXH00, XMMC00, XMLX00, ZFZ000, SZZ000) VALUES "
                          "(:id, 1, :a, '0', :av, 0), (:id, 2, :b, '1', '', 58.50)"),
           {{QStringLiteral("id"), issuedCall}, {QStringLiteral("a"), u8r("病人姓名")}, {QStringLiteral("av"), u8r("孙丽")},
            {QStringLiteral("b"), u8r("金额")}});
    // 40.00 + 18.50 make up the 58.50 sent as the bill's amount. The item name is bound once and
    // stored in both name columns.
    c.exec(QStringLiteral("INSERT INTO SF_PJFSFP (ID0000, PXXH00, XMMC00, KPXMMC, SFJE00) VALUES (:id, 1, :a, :a, 40.00), "
                          "(:id, 2, :b, :b, 18.50)"),
           {{QStringLiteral("id"), issuedCall}, {QStringLiteral("a"), u8r("西药费")}, {QStringLiteral("b"), u8r("检查费")}});
    // The e-bill fields the hospital sends.
    const std::tuple<int, const char*, const char*, const char*, const char*, const char*> fields[] = {
        {1, "otherInfo", "辅助信息", "patientName", "病人姓名", "1"}, {2, "chrgDetail", "收费项目明细内容", "amount", "金额", "2"}};
    // The id in the list is not stored; it just marks the second field, the amount, as type 1 and
    // leaves the name at 0, the same types as in the detail rows above.
    for (const auto& [id, part, partName, code, name, order] : fields)
        c.exec(QStringLiteral("INSERT INTO SF_PJFPDY (ID0000, PJBH00, PJMC00, ZDBH00, ZDMC00, ZDLX00, SFFS00, SJLYMC, PXXH00) "
                              "VALUES (:id, :bh, :mc, :zd, :zdmc, :lx, '1', 'VW_SF_FP0000', :xh)"),
               {{QStringLiteral("id"), c.nextValue(QStringLiteral("SQ_SF_PJFPDY_ID0000"))}, {QStringLiteral("bh"), u8r(part)}, {QStringLiteral("mc"), u8r(partName)},
                {QStringLiteral("zd"), u8r(code)}, {QStringLiteral("zdmc"), u8r(name)},
                {QStringLiteral("lx"), id == 2 ? QStringLiteral("1") : QStringLiteral("0")}, {QStringLiteral("xh"), u8r(order)}});
}

} // namespace his::receipts
