/*
 * Writes the database rows that the invoice tests fill their sheets from. seedPatients() runs
 * first and supplies the patients and registrations that seedInvoice() refers to by number.
 * seedInvoice() adds one invoice per call, and a settlement spread over several invoices is built
 * by further calls with firstOfSettlement false. twoItems() and items() give item lists with known
 * sums. Each seeding function commits its own scope.
 */
#pragma once

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QString>
#include <vector>

// Small settled charges for the invoice tests: patients of fee classes 1, 3 and 14, settlements
// with their invoice rows and items.
namespace his::test::invoice_seed {


constexpr qint64 SelfPay = 501;     // fee class 1
constexpr qint64 Contract = 502;    // fee class 14
constexpr qint64 Insured = 503;     // fee class 3

inline void seedPatients(db::Connection& c)
{
    db::SaveScope s(c);
    c.exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费'), (3, '医保'), (14, '合同单位')"));
    // All three categories have the code '1', so a category is identified by its code together
    // with the fee class.
    c.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('1', 1, '自费病人'), ('1', 14, '合同病人'), "
             "('1', 3, '职工医保')"));
    c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00, YBLB00, YBID00) VALUES "
             "(501, 'BL501', '张三', 1, '1', NULL), (502, 'BL502', '李四', 14, '1', NULL), "
             "(503, 'BL503', '王五', 3, '1', NULL)"));
    c.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00) VALUES "
             "(601, 'MZ0001', 501, 1, '20261214', '08:10:00'), (602, 'MZ0002', 502, 1, '20261214', '08:20:00'), "
             "(603, 'MZ0003', 503, 1, '20261214', '08:30:00')"));
    s.commit();
}

struct Item {
    const char* name;
    Money amount;
    // In whole percent: 100 means the patient pays the item in full, 0 that it is fully covered.
    int selfPayPercent = 100;
};

// One invoice of a settlement with its items; the settlement row is written with the first.
inline void seedInvoice(db::Connection& c, qint64 settlement, qint64 invoice, qint64 patient, const QString& serial,
                        const std::vector<Item>& items, bool firstOfSettlement = true, qint64 mainInvoice = 0)
{
    db::SaveScope s(c);
    Money total;
    Money selfPay;
    int no = 0;
    for (const Item& i : items) {
        ++no;
        total = total + i.amount;
        // The ratio is in ten-thousandths, hence the factor 100: 100 percent becomes 10000 and
        // leaves 20.00 as 20.00.
        selfPay = selfPay + i.amount.timesRatio(i.selfPayPercent * 100);
        const db::Params p{{S("jz"), settlement}, {S("pj"), invoice}, {S("bh"), no}, {S("mc"), S(i.name)},
                           {S("je"), i.amount}, {S("bl"), i.selfPayPercent / 100.0}};
        // Each item is stored twice, by settlement here and by invoice below. Numbering restarts
        // at 1 on each call.
        c.exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:jz, :bh, :mc, :je, :bl)"), p);
        c.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:pj, :bh, :mc, :je, :bl)"), p);
    }
    // The settlement's totals cover this first invoice alone. A test that needs the sum of a split
    // settlement updates SF_JZB000 itself.
    if (firstOfSettlement) {
        // MZID00 follows from the patient: 501 gives 600 + 1 = 601, the registration
        // seedPatients() wrote for that patient.
        c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, "
                 "ZFJE00, JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00) VALUES (:jz, :pj, 0, :br, '20261214', "
                 "'09:30:00', :mz, 0, :je, :je, :zf, :jzje, 0, :zf, 1001, '收费员甲', 1)"),
               {{S("jz"), settlement}, {S("pj"), invoice}, {S("br"), patient}, {S("mz"), 600 + (patient - 500)},
                {S("je"), total}, {S("zf"), selfPay}, {S("jzje"), total - selfPay}});
        c.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JZDH00) VALUES (:djh, :br, 0, :je, :jz)"),
               {{S("djh"), settlement}, {S("br"), patient}, {S("je"), total}, {S("jz"), settlement}});
    }
    // FZPJH0 ties the invoices of a settlement together: 8011 with main invoice 8010 stores 8010,
    // and with 0 an invoice stores its own number.
    c.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00) "
             "VALUES (:pj, :fz, :xh, '0', '1', 'N', :br)"),
           {{S("pj"), invoice}, {S("fz"), mainInvoice ? mainInvoice : invoice}, {S("xh"), serial}, {S("br"), patient}});
    s.commit();
}

// 60.00 + 40.50 = 100.50.
inline std::vector<Item> twoItems() { return {{"西药费", Money::fromYuan(60)}, {"检查费", Money::fromFen(4050)}}; }

// The count may be at most 14, the length of the name list. Item n costs n yuan, so 13 items come
// to 91.00.
inline std::vector<Item> items(int count)
{
    std::vector<Item> list;
    static const char* names[] = {"项目01", "项目02", "项目03", "项目04", "项目05", "项目06", "项目07",
                                  "项目08", "项目09", "项目10", "项目11", "项目12", "项目13", "项目14"};
    for (int i = 0; i < count; ++i)
        list.push_back({names[i], Money::fromYuan(i + 1)});
    return list;
}

} // namespace his::test::invoice_seed
