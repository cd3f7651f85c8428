/*
 * Fills an invoice list with seven invoices of the current day, taken by two clerks and a
 * self-service terminal, and one cancellation. Each entry of the table becomes a settlement, an
 * invoice header and a single invoice line, all under one id, plus a patient where needed. After
 * the loop a further settlement with negative amounts refers back to 958107 and so cancels it. Its
 * -50 is written out by hand and has to follow that entry's amount.
 */
#include "InvoiceListDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::receipts {

void seedInvoiceListDemoData(db::Connection& c)
{
    const QString today = c.serverNow().date().toString(S("yyyyMMdd"));
    // The self-service terminal books under an employee number of its own.
    c.exec(S("INSERT INTO SST_YGBHDY (YGBH00) VALUES (1090)"));
    // The serial is text, and the unprinted invoice 958103 carries "0" together with the mark "N".
    struct Invoice {
        qint64 patient;
        const char* name;
        qint64 id;   // settlement and invoice id
        const char* serial;
        const char* printed;
        qint64 operatorId;
        const char* operatorName;
        int yuan;
    };
    for (const Invoice& v : {Invoice{958101, "周雨桐", 958101, "8101", "Y", 1001, "张敏", 45},
                             Invoice{958102, "吴俊豪", 958102, "8102", "Y", 1002, "李华", 30},
                             Invoice{958103, "郑可欣", 958103, "0", "N", 1090, "自助机", 25},
                             Invoice{958104, "冯子涵", 958104, "8104", "Y", 1090, "自助机", 18},
                             Invoice{958105, "蒋浩然", 958105, "8105", "Y", 1001, "张敏", 20},
                             Invoice{958105, "蒋浩然", 958106, "8106", "Y", 1001, "张敏", 15},
                             Invoice{958107, "韩梦瑶", 958107, "8107", "Y", 1001, "张敏", 50}}) {
        const Money amount = Money::fromYuan(v.yuan);
        const db::Params p{{S("br"), v.patient}, {S("id"), v.id}, {S("xm"), S(v.name)}, {S("xh"), S(v.serial)},
                           {S("dy"), S(v.printed)}, {S("czy"), v.operatorId}, {S("czyxm"), S(v.operatorName)},
                           {S("je"), amount}, {S("rq"), today}};
        // A patient is created only by the entry whose invoice id equals the patient id. Invoice
        // 958106 belongs to patient 958105 and so adds no second patient row. Each patient
        // therefore needs one such entry, placed before any others of the same patient.
        if (v.id == v.patient)
            c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) VALUES (:br, 'BL' || CAST(:br AS TEXT), :xm, "
                     "'女', 1)"),
                   p);
        // The full amount is the patient's own and paid in cash; MZID00 is 0, so these settlements
        // point to no visit.
        c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, ZFJE00, "
                 "JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00) VALUES (:id, :id, 0, :br, :rq, '09:00:00', 0, 0, :je, :je, :je, "
                 "0, 0, :je, :czy, :czyxm, 1)"),
               p);
        c.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00, XM0000, DYRQ00, DYSJ00, CZY000, "
                 "CZYXM0, XJJE00) VALUES (:id, :id, :xh, '0', '1', :dy, :br, :xm, :rq, '09:00:00', :czy, :czyxm, :je)"),
               p);
        c.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:id, 1, '西药费', :je, 1)"), p);
    }
    // 韩梦瑶's settlement was cancelled: its negation names it.
    c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, ZFJE00, JZJE00, "
             "GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00) VALUES (958108, 0, 958107, 958107, :rq, '10:00:00', 0, 0, -50, -50, -50, 0, 0, "
             "-50, 1001, '张敏', 1)"),
           {{S("rq"), today}});
}

} // namespace his::receipts
