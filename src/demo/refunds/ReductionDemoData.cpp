/*
 * Sets up two patients whose fees can be reduced, together with the charge items and settings that
 * a reduction uses. The helper writes an unsettled bill line by line and then its header with the
 * sum. The seed function has to create the charge items first, because the bill lines copy their
 * names from them. Visit and patient share one number, 930201 or 930202, and the helper relies on
 * that.
 */
#include "ReductionDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QDateTime>

namespace his::demo::refunds {

namespace {

// An unsettled bill of the visit with one line per item and amount.
void reductionBill(db::Connection& c, qint64 patient, const QString& visitNo, const char* name,
                   std::initializer_list<std::pair<qint64, const char*>> lines, const QString& date)
{
    // One number ties the lines to the header inserted after them.
    const qint64 bill = c.nextValue(S("SQ_SF_BRJFB0_DJH000"));
    Money total;
    for (const auto& [item, amount] : lines) {
        // The amounts must be text that Money::parse accepts, since the result is dereferenced
        // without a check.
        const Money je = *Money::parse(S(amount));
        total += je;
        // Selects the item's id and name from BM_YYSFXM, so an unknown item would add no line
        // although its amount is already in the total. The price is the amount passed in, at
        // quantity 1, not the item's list price: 930201 is listed at 50 but charged at 12.35 on
        // the first bill.
        c.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, JMJE00, "
                 "JMBZ00, CXBZ00, SFYDJ0, CZRQ00, CZSJ00) SELECT :djh, :id, SFXMID, XMMC00, :je, 1, :je, :je, 0, 0, 1, 0, '0', 'Z', '1', "
                 ":date, '08:50:00' FROM BM_YYSFXM WHERE SFXMID = :item"),
               {{S("djh"), bill}, {S("id"), c.nextValue(S("SQ_SF_FYMX00_MXID00"))}, {S("je"), je}, {S("date"), date}, {S("item"), item}});
    }
    // Comes last because the total is known only after the loop: 12.35 + 3.00 + 8.00 + 9.00 =
    // 32.35 for the first bill. The patient number is bound as the visit id as well.
    c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, GFJE00, "
             "YBDJH0, CZY000, CZYXM0, CZRQ00, CZSJ00) VALUES (:djh, 0, 1, :no, :gh, :brid, :name, 1, :je, :je, 0, 0, '0', 1001, '张敏', "
             ":date, '08:50:00')"),
           {{S("djh"), bill}, {S("no"), visitNo}, {S("gh"), patient}, {S("brid"), patient}, {S("name"), S(name)}, {S("je"), total},
            {S("date"), date}});
}

} // namespace

void seedReductionDemoData(db::Connection& c)
{
    const QString today = c.serverNow().date().toString(S("yyyyMMdd"));
    // Charge items: two to reduce, one reduction item per invoice item, and the total-reduction item.
    c.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000, BH0000, FLAG00, JMJE00) VALUES "
             "(930201, 'B超检查', 50, 3, '次', '039302', '1', 10), (930202, '换药', 15, 5, '次', '059302', '1', 0), "
             "(930203, '检查费减免', 0, 3, '次', '039303', '1', 0), (930204, '治疗费减免', 0, 5, '次', '059304', '1', 0), "
             "(930205, '总额减免', 0, 8, '次', '089305', '1', 0), (930206, '项目总额减免费', 0, 8, '次', '089306', '1', 0)"));
    // Links reduction items to invoice items: 930203 to 3 and 930204 to 5, the invoice items of
    // the two chargeable items above. The total reduction 930205 is tied to none and has 0 there.
    c.exec(S("INSERT INTO BM_JMXMSX (SFXMID, FPXMID, JMYXSX) VALUES (930203, 3, 1), (930204, 5, 2), (930205, 0, 3)"));
    const std::pair<qint64, const char*> patients[] = {{930201, "陈减免"}, {930202, "林审批"}};
    for (const auto& [id, name] : patients) {
        c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBBRLB, YBID00) "
                 "VALUES (:id, :record, :name, '女', '19760301', 1, '0', '0', '0')"),
               {{S("id"), id}, {S("record"), S("BL%1").arg(id)}, {S("name"), S(name)}});
        // The card number is the patient number followed by a two-digit 01, such as 93020101, and
        // is stored in both card columns.
        c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) VALUES (:card, :card, :id, '1')"), {{S("card"), S("%1%2").arg(id).arg(1, 2, 10, QChar(u'0'))}, {S("id"), id}});
        // The visit number is today's date plus id % 10000 + 9000: 930201 gives 201 + 9000 = 9201.
        // The bills and the order below write the endings 9201 and 9202 as literals, so they must
        // follow this formula.
        c.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, SFYY00, YBGHH0, GHYXTS) "
                 "VALUES (:id, :no, :id, 1, :date, '08:30:00', 1, 'N', '0', 1)"),
               {{S("id"), id}, {S("no"), today + QString::number(id % 10000 + 9000)}, {S("date"), today}});
    }
    // 陈减免: four lines to reduce per line, in a batch or on the total.
    reductionBill(c, 930201, today + S("9201"), "陈减免", {{930201, "12.35"}, {930202, "3.00"}, {930202, "8.00"}, {930202, "9.00"}}, today);
    // 林审批: charged fees by invoice item, and an uncharged order already reduced by 6.00.
    reductionBill(c, 930202, today + S("9202"), "林审批", {{930201, "50.00"}, {930202, "15.00"}}, today);
    // Belongs to the second patient's visit, with 0 as its charge bill number because it is
    // uncharged.
    c.exec(S("INSERT INTO YJ_YW0000 (YJDJH0, YJFZH0, BRID00, ZYGHID, ZYHGHH, ZLXMJC, SFDJH0, XMZT00, KDKSBH, YJKSBH, KDYSXM, KDRQ00, KDSJ00) "
             "VALUES (930221, 930221, 930202, 930202, :no, 'B超检查', 0, '1', 101, 101, '钱医生', :date, '08:40:00')"),
           {{S("no"), today + S("9202")}, {S("date"), today}});
    // The 6 already reduced has its own column beside the amount of 34, which the patient pays in
    // full. The line uses item 930201, the same one as on this patient's bill.
    c.exec(S("INSERT INTO YJ_YWJJ00 (ID0000, YJDJH0, YJFZH0, SFXMID, SFCS00, JJJE00, ZFBL00, ZFJE00, JZJE00, GFJE00, JMJE00, QZFJE0, CXBZ00) "
             "VALUES (930221, 930221, 930221, 930201, 1, 34, 1, 34, 0, 0, 6, 0, '0')"));
}

} // namespace his::demo::refunds
