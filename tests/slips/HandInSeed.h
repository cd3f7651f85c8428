/*
 * Builds the finished state of a cashier's hand-in directly in the tables, without running the
 * save itself. The sheet number ties the rows together: sheet lines, income items and the city
 * cost row carry it as JKDH00, payments as JKBID0 and receipts as JKDID0. Payments and settlements
 * reach their receipt through PJH000. A second cashier's sheet sits beside the first, so a query
 * that forgets the sheet or the cashier picks up foreign rows.
 */
#pragma once

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

// One handed-in sheet as the hand-in save leaves it, written row by row: sheet 501 of cashier 1001
// (张敏) with an invoice line and a deposit-receipt line, eleven payments of every class and mode,
// voided receipts, income items, public-medical, insurance and low-income settlements and a city
// cost row. Earlier sheets of the cashier set its period: 480 (kind "0") and 490 (kind "9" with a
// book); 495 (kind "9" without a book) counts nowhere. Sheet 502 is cashier 1002's first, with an
// invoice range; sheet 599 has no lines and no payments.
namespace his::test::handin_seed {

// Number of income items the seed writes with BZ0000 '0' for sheet 501; the loop below is bounded
// by it, so a test can count against the constant.
inline constexpr int IncomeItems = 22;

inline void seedSheet(db::Connection& c)
{
    db::SaveScope s(c);
    // The same cashier appears in three forms: as the number 1001 on payments, as the text '1001'
    // on sheets and by name on receipts. A change here has to be carried through all three.
    c.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00) VALUES (1001, 'A01', '张敏'), (1002, 'A02', '刘芳')"));
    c.exec(S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00) VALUES ('0', '挂号单'), ('1', '门诊发票'), ('7', '预交金收据')"));
    // On 12-14, sheet 490 is at 08:00 and sheet 495 at 09:00, both before 501. A period that
    // wrongly began at 495 would lose the payment made at 08:10.
    c.exec(S("INSERT INTO BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, MZBZ00, PJH000, PJBH00, SFYXM0, CZYXM0, PJQSH0, PJZZH0, "
             "PJZFH0, HSZFH0, PJHJJE, XJJE00, ZZJE00, YHKJE0, DZQBJE, YBZF00, GRZHZF, TJJJZF, JZJE00, SKJZJE, GFJE00, PJZFJE, "
             "HSZFJE, HSYHK0, TKJZJE, JKJE00) VALUES "
             "(501, '20261214', '17:30:00', '1001', '0', 9901, '1', '张敏', '李会计', '0001001', '0001050', 1, 1, 1200, 800, 100, "
             "200, 50, 30, 20, 10, 40, 40, 10, -15, -25, -5, 0, 775), "
             "(501, '20261214', '17:30:00', '1001', '0', 9902, '7', '张敏', '李会计', '7000001', '7000003', 0, 0, 300, 300, 0, "
             "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 300), "
             "(480, '20261213', '17:00:00', '1001', '0', 7001, '1', '张敏', '李会计', NULL, NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
             "0, 0, 0, 0, 0, 0), "
             "(490, '20261214', '08:00:00', '1001', '9', 7002, '1', '张敏', '李会计', NULL, NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
             "0, 0, 0, 0, 0, 0), "
             "(495, '20261214', '09:00:00', '1001', '9', 0, '1', '张敏', '李会计', NULL, NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
             "0, 0, 0, 0, 0, 0), "
             "(502, '20261214', '18:00:00', '1002', '0', 9903, '0', '刘芳', '刘芳', '000101', '000109', 0, 0, 10, 10, 0, 0, 0, 0, "
             "0, 0, 0, 0, 0, 0, 0, 0, 0, 10)"));
    // Names are padded to two digits (项目01 to 项目22) so that text order equals number order.
    // Amounts are in fen: item 1 is 1050, or 10.50, item 22 is 22050, or 220.50, and all of them
    // add up to 2541.00.
    for (int i = 1; i <= IncomeItems; ++i)
        c.exec(S("INSERT INTO BM_JKMXB0 (JKDH00, BZ0000, XMMC00, XMJE00) VALUES (501, '0', :mc, :je)"),
               {{S("mc"), S("项目%1").arg(i, 2, 10, QChar(u'0'))}, {S("je"), Money::fromFen(1000 * i + 50)}});
    // The one item of the sheet with BZ0000 '1'. A reader that ignores the flag gets a 23rd item
    // and 9 too much.
    c.exec(S("INSERT INTO BM_JKMXB0 (JKDH00, BZ0000, XMMC00, XMJE00) VALUES (501, '1', '不打印', 9)"));
    // Rows with JFBZ00 '1' carry negative amounts, so a plain sum nets them: the eleven payments
    // of sheet 501 come to 725. Payments 7 and 8 have no receipt, which an inner join on PJH000
    // would drop. Payment 9 is later in the day than 10 and 11, so order by number and order by
    // time differ.
    c.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, ZFFS00, JFBZ00, JFJE00, PJH000, JFRQ00, JFSJ00, JFCZY0, JKBID0) VALUES "
             "(1, 601, 0, 1, '0', 100, 9001, '20261214', '08:10:00', 1001, 501), "
             "(2, 601, 0, 2, '0', 50, 9002, '20261214', '09:00:00', 1001, 501), "
             "(3, 604, 0, 1, '1', -20, 9003, '20261214', '10:00:00', 1001, 501), "
             "(4, 601, 0, 1, '1', -5, 9001, '20261214', '10:30:00', 1001, 501), "
             "(5, 605, 1, 1, '0', 300, 9004, '20261214', '11:00:00', 1001, 501), "
             "(6, 605, 1, 3, '1', -30, 9004, '20261214', '12:00:00', 1001, 501), "
             "(7, 605, 0, 8, '0', 200, NULL, '20261214', '13:00:00', 1001, 501), "
             "(8, 605, 2, 1, '0', 70, NULL, '20261214', '14:00:00', 1001, 501), "
             "(9, 602, 0, 4, '0', 40, 9005, '20261214', '15:00:00', 1001, 501), "
             "(10, 603, 0, 7, '0', 30, 9006, '20261214', '14:30:00', 1001, 501), "
             "(11, 602, 0, 4, '1', -10, 9005, '20261214', '14:40:00', 1001, 501), "
             "(12, 606, 0, 1, '0', 10, 9101, '20261214', '16:00:00', 1002, 502)"));
    // The three receipts with PJZT00 '1' were all voided on 12-14 but printed on 12-13, 12-14 and
    // 12-12, so the print date and the void date select different sets. 9007 and 9008 have no
    // payment row.
    c.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PLBH00, PJXH00, PJZT00, XJJE00, ZZJE00, XM0000, DYRQ00, CZYXM0, HSRQ00, "
             "HSCZXM, JKDID0) VALUES "
             "(9001, 9001, '1', '0001001', '0', 100, 0, '孙一', '20261214', '张敏', NULL, NULL, 501), "
             "(9002, 9002, '1', '0001002', '0', 0, 50, '孙一', '20261214', '张敏', NULL, NULL, 501), "
             "(9003, 9003, '0', '-000301', '1', 20, 0, '王五', '20261213', '张敏', '20261214', '张敏', 501), "
             "(9004, 9004, '7', '7000001', '0', 300, 0, '周二', '20261214', '张敏', NULL, NULL, 501), "
             "(9005, 9005, '1', '0001003', '0', 0, 40, '钱三', '20261214', '张敏', NULL, NULL, 501), "
             "(9006, 9006, '1', '0001004', '0', 0, 30, '李四', '20261214', '张敏', NULL, NULL, 501), "
             "(9007, 9007, '1', '0001005', '1', 15, 0, '赵六', '20261214', '张敏', '20261214', '张敏', 501), "
             "(9008, 9008, '1', '0001006', '1', -8, 0, '吴七', '20261212', '张敏', '20261214', '张敏', 501), "
             "(9101, 9101, '1', '0002001', '0', 10, 0, '郑八', '20261214', '刘芳', NULL, NULL, 502), "
             "(9102, 9102, '1', '0002009', '0', 0, 0, '郑八', '20261214', '刘芳', NULL, NULL, 502)"));
    // PXH000 puts the categories in the order Y1, D1, G1, which is neither the order of insertion
    // nor that of the codes.
    c.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, PXH000, GYYB00) VALUES ('G1', 2, '市公医', 5, '0'), "
             "('Y1', 3, '市医保', 2, '1'), ('D1', 4, '低保', 3, '2')"));
    c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, YBLB00, FBBH00) VALUES (8001, 9005, 602, 'G1', 2), "
             "(8002, 9006, 603, 'Y1', 3), (8003, 9001, 601, 'D1', 4)"));
    // The serial is made up of the date 20261214, the cashier's XKH000 A01 and the number 001. The
    // two cost parts, 30 and 12.5, give the 42.5 of both totals.
    c.exec(S("INSERT INTO SF_GYBB00 (SXH000, BRID00, CZY000, JKDH00, YYBH00, RQ0000, XM0000, YLZH00, JZDM00, XYF000, SXF000, "
             "ZD0000, JZHJ00, HJJE00, ZFBL00) VALUES ('20261214A01001', 602, 1001, 501, 'H01', '20261214', '钱三', 'GY0001', "
             "'01', 30, 12.5, '感冒', 42.5, 42.5, 0.1)"));
    s.commit();
}

} // namespace his::test::handin_seed
