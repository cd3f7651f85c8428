/*
 * Creates six patients with accounts, five of them holding cards, then blank cards, an employee
 * and two hand-out batches. The loop writes patient, account and card for each holder. The
 * password UPDATE has to follow it, because it changes a card the loop inserted. The employee row
 * points to holder 953006 and the batches name that employee, 953090, as the one who handed them
 * out.
 */
#include "CardLifeDemoData.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::cards {

void seedCardLifeDemoData(db::Connection& c)
{
    struct Holder {
        qint64 id;
        // Card and state are null together for a holder without a card.
        const char *recordNo, *name, *sex, *card, *state;
        int balance;
    };
    // 罗小梅 30.00 (a change with a 10.00 fee leaves 20.00); 温晓燕 5.00, below the card price.
    const Holder holders[] = {{953001, "953001", "罗小梅", "女", "95300101", "1", 30},
                              {953002, "953002", "钟国强", "男", "95300201", "2", 100},
                              {953003, "953003", "温晓燕", "女", "95300301", "3", 5},
                              {953004, "953004", "邓志明", "男", "95300401", "4", 0},
                              {953005, "953005", "蔡丽华", "女", "95300501", "1", 0},
                              {953006, "953006", "柯文杰", "男", nullptr, nullptr, 0}};
    for (const Holder& h : holders) {
        // The identity number is a fixed prefix plus the last four digits of the record number:
        // 953001 gives 440101198001013001. The prefix contains 19800101, which matches the birth
        // date in BRCSRQ.
        c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, BRZJLX, BRZJBH, BRLX00) "
                 "VALUES (:id, :blh, :xm, :xb, '19800101', 1, '身份证', :zj, '复诊')"),
               {{S("id"), h.id}, {S("blh"), S(h.recordNo)}, {S("xm"), S(h.name)}, {S("xb"), S(h.sex)},
                {S("zj"), S("44010119800101") + S(h.recordNo).right(4)}});
        // The balance in yuan goes into both the total and the cash part with the transfer part at
        // 0, so the parts add up to the total.
        c.exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00) VALUES (:id, 1, :y, :y, 0, 0, '0')"),
               {{S("id"), h.id}, {S("y"), h.balance}});
        // Holder 953006 gets a patient and an account but no card row.
        if (h.card)
            c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000, ICKLB0, KLDH00, ICKJE0, ICKWMM) "
                     "VALUES (:kh, :kh, :kh, :id, :zt, '0', 'CK', 10, 'Y')"),
                   {{S("kh"), S(h.card)}, {S("id"), h.id}, {S("zt"), S(h.state)}});
    }
    // 蔡丽华's card opens with 2468, kept as its one-way form only.
    c.exec(S("UPDATE IC_YHXX00 SET ICKWMM = 'N', ICKMMH = :h WHERE ICKH00 = '95300501'"),
           {{S("h"), S("pbkdf2$20000$ZGVtby1jYXJkLTk1MzAwNQ==$G+NQsi7LhEhyEbOA5P1hb2Ur8IKCB01RE/DjOZiEioA=")}});
    // Blank stock cards at the card price of 10.00.
    for (int n = 1; n <= 5; ++n)
        c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, ZT0000, ICKLB0, KLDH00, ICKJE0) VALUES (:kh, :kh, :kh, '0', '0', 'CK', 10)"),
               {{S("kh"), S("9530900%1").arg(n)}});
    // 柯文杰 works here and holds no card yet.
    c.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, PYSM00, WBSM00, BRID00, XB0000) "
             "VALUES (953090, '9530', :xm, '0', 101, 'KWJ', 'SYS', 953006, '男')"),
           {{S("xm"), S("柯文杰")}});
    // Two batches handed to 张敏 (1001) by the keeper 柯文杰.
    c.exec(S("INSERT INTO BM_ICLYQK (ICLYID, ICQSH0, ICZZH0, ICKLYS, ICFFRQ, ICSYR0, CZY000) VALUES "
             "(953001, '95310001', '95310050', 50, '20261201', 1001, 953090), "
             "(953002, '95310051', '95310080', 30, '20261210', 1001, 953090)"));
}

} // namespace his::cards
