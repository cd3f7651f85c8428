/*
 * Builds ten card holders and the December journal of their card business, worked by two cashiers.
 * The first loop writes a patient, an account and a card for each holder; the last one writes the
 * journal, which refers to those cards by number. Card states and journal are typed separately, so
 * a change to one has to be carried over to the other by hand.
 */
#include "CitizenCardDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::cards {

void seedCitizenCardDemoData(db::Connection& c)
{
    // Citizen cards and the temporary cards written for them.
    c.exec(S("INSERT INTO IC_KLDM00 (KLDH00, KLWBMC, KLLB00, SYBZ00) VALUES ('YB-MMRK', :name, '1', '1')"), {{S("name"), S("市民卡")}});
    // The second cashier of the card desk.
    c.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, PYSM00, WBSM00, XB0000) "
             "VALUES (954090, '9540', :xm, '0', 101, 'SZH', 'AFW', '男')"),
           {{S("xm"), S("苏志华")}});
    struct Holder {
        qint64 id;
        // State goes to the card's ZT0000, upload to its SCBZ00, and created to the patient's
        // JKRQ00.
        const char *name, *sex, *card, *state, *upload, *created;
    };
    // The states are where the journal below leaves each card: 95400601 is 2 after its loss,
    // 95400701 is back at 1 after loss and restore, 95400801 is 4 after the void and 95400901 is 5
    // after the return.
    const Holder holders[] = {{954001, "许文静", "女", "95400101", "1", "0", "20261201"},
                              {954002, "彭建国", "男", "95400201", "1", "0", "20261202"},
                              {954003, "谢雨桐", "女", "95400301", "1", "3", "20261203"},
                              {954004, "曾凡宇", "男", "95400401", "1", "3", "20261203"},
                              {954005, "卢美玲", "女", "95400501", "1", "3", "20261204"},
                              {954006, "龚志远", "男", "95400601", "2", "1", "20261205"},
                              {954007, "邱秀英", "女", "95400701", "1", "1", "20261206"},
                              {954008, "阎国平", "男", "95400801", "4", "1", "20261207"},
                              {954009, "薛海涛", "男", "95400901", "5", "1", "20261208"},
                              {954010, "范晓丽", "女", "TJ954010", "1", "1", "20261209"}};
    for (const Holder& h : holders) {
        // The last digits of the record number make the personal data differ: 954001 gets identity
        // number 350203198506154001, house number 01 and telephone 05924001.
        const QString record = QString::number(h.id);
        c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, BRZJLX, BRZJBH, BRLX00, BRMZ00, BRGJ00, "
                 "BRJTDZ, BRDH00, JKRQ00) VALUES (:id, :blh, :xm, :xb, '19850615', 1, '身份证', :zj, '初诊', '汉族', '中国', "
                 ":dz, :dh, :rq)"),
               {{S("id"), h.id}, {S("blh"), record}, {S("xm"), S(h.name)}, {S("xb"), S(h.sex)},
                {S("zj"), S("35020319850615") + record.right(4)}, {S("dz"), S("鹭江道") + record.right(2) + S("号")},
                {S("dh"), S("0592") + record.right(4)}, {S("rq"), S(h.created)}});
        // Every holder starts with 20 yuan, all of it cash, so total and cash part agree.
        c.exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00) VALUES (:id, 1, 20, 20, 0, 0, '0')"),
               {{S("id"), h.id}});
        c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000, ICKLB0, KLDH00, ICKJE0, ICKWMM, SCBZ00) "
                 "VALUES (:kh, :kh, :kh, :id, :zt, '0', 'CK', 10, 'Y', :sc)"),
               {{S("kh"), S(h.card)}, {S("id"), h.id}, {S("zt"), S(h.state)}, {S("sc"), S(h.upload)}});
    }
    // Blank cards for the formal issue.
    for (int n = 1; n <= 5; ++n)
        c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, ZT0000, ICKLB0, KLDH00, ICKJE0) VALUES (:kh, :kh, :kh, '0', '0', 'CK', 10)"),
               {{S("kh"), S("9540900%1").arg(n)}});
    // December's card business of 张敏 (1001) and 苏志华 (954090).
    struct Business {
        const char *card, *code;
        // The amount is in whole yuan and becomes Money at the insert; it is 0 for free issues and
        // for the later changes of state.
        int amount, staff;
        const char *date, *time;
    };
    // Rows are not strictly in date order: the purchase of 20261210 stands before the issue of
    // 20261205. Numbers are drawn in array order, so a reader that needs the time order must sort
    // by CZRQ00 and CZSJ00, not by YWID00.
    const Business journal[] = {
        {"95400101", "1", 0, 1001, "20261201", "09:10:00"},   {"95400201", "1", 10, 1001, "20261202", "10:20:00"},
        {"95400301", "1", 10, 954090, "20261203", "09:05:00"}, {"95400401", "1", 0, 954090, "20261203", "14:30:00"},
        {"95400501", "1", 10, 1001, "20261210", "11:00:00"},   // bought a week after the record was made
        {"95400601", "1", 10, 954090, "20261205", "08:40:00"}, {"95400701", "1", 10, 1001, "20261206", "15:15:00"},
        {"95400801", "1", 0, 954090, "20261207", "10:00:00"},  {"95400901", "1", 10, 1001, "20261208", "16:00:00"},
        {"TJ954010", "1", 0, 1001, "20261209", "09:30:00"},
        {"95400601", "3", 0, 954090, "20261211", "10:10:00"},  // still lost
        {"95400701", "3", 0, 1001, "20261212", "09:00:00"},    {"95400701", "6", 0, 1001, "20261213", "09:20:00"}, // restored
        {"95400801", "4", 0, 954090, "20261214", "11:40:00"},  // voided
        {"95400901", "5", 0, 1001, "20261215", "14:00:00"},    // returned
    };
    // The sequence is asked once per row, so the journal's numbers are not fixed in advance as the
    // patient ids are.
    for (const Business& b : journal)
        c.exec(S("INSERT INTO IC_YWLS00 (YWID00, ICKH00, YWCZ00, FSJE00, YGBH00, CZRQ00, CZSJ00) VALUES (:id, :kh, :cz, :je, :yg, :rq, :sj)"),
               {{S("id"), c.nextValue(S("SQ_IC_YWLS00_YWID00"))}, {S("kh"), S(b.card)}, {S("cz"), S(b.code)},
                {S("je"), Money::fromYuan(b.amount)}, {S("yg"), b.staff}, {S("rq"), S(b.date)}, {S("sj"), S(b.time)}});
}

} // namespace his::cards
