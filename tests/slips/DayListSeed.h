/*
 * Writes a fixed set of patients, visits, charges and settlements so that day-list queries have
 * known answers. The rows hang together by number: a patient (BRID00) has a visit (MZID00), a
 * charge (DJH000) names its visit and its settlement (JZDH00), and item lines hang on the charge.
 * Patient 801's settlement joins charges of two days, which lets a test tell the amount of one day
 * from the amount of the whole settlement.
 */
#pragma once

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

// Settled visits with lines over several days for the day-list tests.
namespace his::test::day_list_seed {

// Patient 801 (fee class 2) has a visit 61 with lines on 12-12 and 12-14; patient 802 (fee class
// 3) a visit 62 on 12-14 with one line; patient 803 a bill not settled.
inline void seedDayLists(db::Connection& c)
{
    db::SaveScope s(c);
    c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00) VALUES "
             "(801, 'BL801', '王五', '男', '19800101', 2), (802, 'BL8020', '赵六', '女', '19900202', 3), "
             "(803, 'BL803', '钱七', '男', '19700303', 1)"));
    c.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHKS00, JZYSXM) VALUES "
             "(61, '202612120061', 801, '20261212', NULL, '李医生'), (62, '202612140062', 802, '20261214', NULL, NULL)"));
    c.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (1, '西药费', '01'), (2, '治疗费', '02')"));
    c.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (301, '阿莫西林', 1), (302, '换药', 2), (303, '注射', 2)"));
    c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, MZID00, JZRQ00, BRZJE0, HJJE00, FBBH00) VALUES "
             "(5001, 6001, 801, 61, '20261214', 42.35, 42.35, 2), (5002, 6002, 802, 62, '20261214', 7, 7, 3)"));
    // Charges 4001 and 4002 share settlement 5001: 30 + 12.35 gives its 42.35, and the 2.47 is
    // 12.35 at the line's ratio of 0.2. Charge 4004 carries settlement number 0, so it joins none
    // of the settlements above.
    c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, MZID00, BRID00, MZH000, HJJE00, ZFJE00, CZYXM0, CZRQ00, CZSJ00) VALUES "
             "(4001, 5001, 61, 801, 'MZ61', 30, 0, '收费甲', '20261212', '08:00:00'), "
             "(4002, 5001, 61, 801, 'MZ61', 12.35, 2.47, '收费甲', '20261214', '09:10:00'), "
             "(4003, 5002, 62, 802, 'MZ62', 7, 0, '收费乙', '20261214', '10:00:00'), "
             "(4004, 0, 61, 803, 'MZ63', 9, 0, '收费乙', '20261214', '11:00:00')"));
    c.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, ZFBL00) VALUES "
             "(4001, 1, 302, '换药', '小', '次', 10, 3, 30, 0, 0), "
             "(4002, 2, 301, '阿莫西林', '0.25g', '盒', 12.35, 1, 12.35, 2.47, 0.2), "
             "(4003, 3, 303, '注射', NULL, '次', 7, 1, 7, 0, 0), "
             "(4004, 4, 303, '注射', NULL, '次', 9, 1, 9, 0, 0)"));
    c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C801', 801, '1'), ('C802', 802, '2')"));
    c.exec(S("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC) VALUES ('1', '11', 2, '市职工'), ('2', '21', 2, '省直')"));
    // Each of the two ratios is set for a different category of fee class 2, so a lookup of item
    // 302 under '2'/'21', or of item 301 under '1'/'11', finds no row.
    c.exec(S("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, SFYP00, ZFBL00) VALUES "
             "(301, 2, '2', '21', '0', 0.1), (302, 2, '1', '11', '0', 0.5)"));
    s.commit();
}

} // namespace his::test::day_list_seed
