/*
 * Writes three complete, not yet printed invoices of 100.00 that can be split, each with its
 * patient, visit, settlement, items and receipt row. One loop does this from a short list, and one
 * parameter set per charge feeds its statements. The keys are fixed and end in 57, 58 and 59, so
 * the rows of a charge are easy to find across the tables.
 */
#include "SplitDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::receipts {

void seedSplitDemoData(db::Connection& c)
{
    const QString today = c.serverNow().date().toString(S("yyyyMMdd"));
    struct Charge {
        qint64 patient, visit, settlement, invoice;
        const char* name;
        const char* serial;
        // In whole yuan; 0 means that no card payment row is written.
        int bankCard;
    };
    for (const Charge& ch : {Charge{900057, 800057, 9100057, 9200057, "郑五七", "0009057", 0},
                             Charge{900058, 800058, 9100058, 9200058, "韩五八", "0009058", 30},
                             Charge{900059, 800059, 9100059, 9200059, "体检单位五九", "0009059", 0}}) {
        // Shared by the inserts of this charge, which pick the names they need; the card amount,
        // for instance, is used by the last one alone.
        const db::Params p{{S("br"), ch.patient}, {S("mz"), ch.visit}, {S("jz"), ch.settlement}, {S("pj"), ch.invoice},
                           {S("xm"), S(ch.name)}, {S("xh"), S(ch.serial)}, {S("rq"), today}, {S("card"), Money::fromYuan(ch.bankCard)}};
        // The record number is built in SQL from the patient number, giving BL900057 for the
        // first.
        c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, YBLB00) "
                 "VALUES (:br, 'BL' || CAST(:br AS TEXT), :xm, '女', 1, '1')"), p);
        c.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00) "
                 "VALUES (:mz, 'MZ' || CAST(:mz AS TEXT), :br, 1, :rq, '08:30:00')"), p);
        // 60.00 of western medicine and 40.00 of examination, all paid by the patient.
        c.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:pj, 1, '西药费', 60, 1), "
                 "(:pj, 6, '检查费', 40, 1)"), p);
        // The same items as on the invoice, now under the settlement; 60 + 40 must stay equal to
        // the 100 in the settlement row.
        c.exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:jz, 1, '西药费', 60, 1), "
                 "(:jz, 6, '检查费', 40, 1)"), p);
        c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, "
                 "ZFJE00, JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00, YBLB00) VALUES (:jz, :pj, 0, :br, :rq, '11:00:00', "
                 ":mz, 0, 100, 100, 100, 0, 0, 100, 1001, '收费员一', 1, '1')"), p);
        // Not printed yet: the split's first new invoice keeps this serial.
        c.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00, XM0000, CZYXM0, DYRQ00, FBBH00) "
                 "VALUES (:pj, :pj, :xh, '0', '1', 'N', :br, :xm, '收费员一', :rq, '1')"), p);
        // Applies to 900058 alone, with 30.00 by card. The row takes the settlement number as its
        // own DJH000 too.
        if (ch.bankCard > 0)
            c.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JZDH00, ZFFS00, ZFFSMC, PJH000, JFRQ00) "
                     "VALUES (:jz, :br, 0, :card, :jz, 8, '银行卡', :pj, :rq)"), p);
    }
}

} // namespace his::receipts
