/*
 * Creates settled charges with their invoices, so that receipts can be printed from them. The
 * first function writes two plain settlements and then hands its date to the second, which adds
 * receipt columns, account items and a settlement with its reversal. A settlement is spread over a
 * header, its lines, an invoice header and invoice lines, joined by settlement and invoice id. The
 * amounts in these tables are written separately, so they have to be kept equal by hand or by the
 * loop's total.
 */
#include "InvoiceDemoData.h"

#include "platform/db/Connection.h"
#include "platform/core/Money.h"
#include "platform/core/Text.h"

namespace his::invoice {

namespace {


} // namespace

void seedInvoiceDemoData(db::Connection& c)
{
    c.exec(S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00, PJSFTD, XTDM00, MZZYBZ, SFYX00) VALUES "
             "('1', '门诊发票', 'Y', '4', '0', 'Y'), ('11', '门诊结算单', 'N', '4', '0', 'Y')"));
    const QString today = c.serverNow().date().toString(S("yyyyMMdd"));
    // A self-pay patient's charge with one invoice of three items, and a longer one of thirteen.
    struct Settlement {
        qint64 settlement;
        qint64 invoice;
        qint64 patient;
        qint64 visit;
        const char* serial;
        int items;
    };
    // The last value is the number of lines and also the bound of the index into the names below,
    // so it must not exceed 13.
    const Settlement settlements[] = {{9100001, 9200001, 900005, 800005, "0009001", 3},
                                      {9100002, 9200002, 900003, 800003, "0009002", 13}};
    const char* names[] = {"西药费", "中成药", "中草药", "检查费", "治疗费", "化验费", "放射费", "手术费", "材料费",
                           "诊查费", "护理费", "输氧费", "其他费"};
    for (const Settlement& s : settlements) {
        // Starts at zero for each settlement and is complete only after the inner loop, which is
        // why the header rows are written after the lines.
        Money total;
        for (int i = 0; i < s.items; ++i) {
            // Line i costs 10.50 plus i yuan. Three lines give 10.50 + 11.50 + 12.50 = 34.50, and
            // thirteen give 214.50.
            const Money amount = Money::fromYuan(10 + i) + Money::fromFen(50);
            total = total + amount;
            // One set of values serves both inserts, so settlement and invoice lines can't differ;
            // each statement uses just one of the two ids.
            const db::Params p{{S("jz"), s.settlement}, {S("pj"), s.invoice}, {S("bh"), i + 1},
                               {S("mc"), S(names[i])}, {S("je"), amount}};
            c.exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:jz, :bh, :mc, :je, 1)"), p);
            c.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:pj, :bh, :mc, :je, 1)"), p);
        }
        // The whole total is paid by the patient in cash, so total, own share and cash amount are
        // all bound to the same value, and the other shares are 0.
        c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, "
                 "ZFJE00, JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00) VALUES (:jz, :pj, 0, :br, :rq, '09:30:00', :mz, 0, "
                 ":je, :je, :je, 0, 0, :je, 1001, :czy, 1)"),
               {{S("jz"), s.settlement}, {S("pj"), s.invoice}, {S("br"), s.patient}, {S("rq"), today},
                {S("mz"), s.visit}, {S("je"), total}, {S("czy"), S("收费员一")}});
        // The invoice names itself in FZPJH0, so it forms a group of one.
        c.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00) "
                 "VALUES (:pj, :pj, :xh, '0', '1', 'Y', :br)"),
               {{S("pj"), s.invoice}, {S("xh"), S(s.serial)}, {S("br"), s.patient}});
    }
    seedRegionalInvoiceDemoData(c, today);
}

// Takes the date from its caller so that both sets of settlements carry the same day, even if
// midnight passes in between.
void seedRegionalInvoiceDemoData(db::Connection& c, const QString& today)
{
    // The Guangzhou receipt's columns and the invoice's fee lines: the charge items 1-8 in columns
    // 1-8 and ten more classes, each with its account item (31 medicine ... 34 other).
    struct Column {
        // A null name marks an invoice item that already exists and only needs its column and
        // account; a name makes it a new item.
        int id;
        int column;
        const char* name;
        int account;
    };
    const Column columns[] = {{1, 1, nullptr, 31}, {2, 2, nullptr, 31}, {3, 3, nullptr, 31}, {4, 4, nullptr, 33},
                              {5, 5, nullptr, 33}, {6, 6, nullptr, 34}, {7, 7, nullptr, 34}, {8, 8, nullptr, 32},
                              {61, 9, "手术费", 33}, {62, 10, "化验费", 34}, {63, 11, "其他费", 34},
                              {64, 12, "特需服务", 34}, {65, 13, "自费药品", 31}, {66, 14, "比例自付", 34},
                              {67, 15, "自费项目", 34}, {68, 16, "床位费", 34}, {69, 17, "输血费", 33},
                              {70, 18, "输氧费", 33}};
    for (const Column& col : columns) {
        // The column goes into MZDYXH and the account into GZFPID. A new item also gets its id as
        // its code, so 61 becomes "61". The update branch relies on items 1 to 8 being there,
        // since it would otherwise change nothing.
        const db::Params p{{S("id"), col.id}, {S("col"), col.column}, {S("acc"), col.account},
                           {S("mc"), col.name ? S(col.name) : QString()}};
        if (col.name)
            c.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000, SYBZ00, MZDYXH, GZFPID) "
                     "VALUES (:id, :mc, CAST(:id AS TEXT), '0', :col, :acc)"), p);
        else
            c.exec(S("UPDATE BM_FPXM00 SET MZDYXH = :col, GZFPID = :acc WHERE FPXMID = :id"), p);
    }
    // These four ids are the ones used as account in the table above; an account added there needs
    // a row here.
    c.exec(S("INSERT INTO BM_CWKM00 (CWKMID, CWKMMC) VALUES (31, '药品费'), (32, '诊察费'), (33, '治疗费'), "
             "(34, '其他费')"));
    // A patient whose charge was settled by bank card and then reversed by a second settlement
    // also paid by bank card: the chain the Guangzhou receipt follows.
    c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, YBLB00) "
             "VALUES (900036, 'BL900036', '周八', '男', 1, '1')"));
    c.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00) "
             "VALUES (800036, 'MZ800036', 900036, 1, :rq, '08:00:00')"), {{S("rq"), today}});
    // One link of the chain. A reverses value of 0 marks the original settlement, otherwise it
    // holds the id of the settlement being reversed.
    struct Chain {
        qint64 settlement, invoice, reverses;
        const char* serial;
        int card;
    };
    // The original comes first, and the second names it by id 9100036. Besides ids and serials,
    // only the card amount differs between the two, 30 and then 20.
    for (const Chain& ch : {Chain{9100036, 9200036, 0, "0009036", 30}, Chain{9100037, 9200037, 9100036, "0009037", 20}}) {
        const db::Params p{{S("jz"), ch.settlement}, {S("pj"), ch.invoice}, {S("cx"), ch.reverses},
                           {S("rq"), today}, {S("xh"), S(ch.serial)}, {S("card"), Money::fromYuan(ch.card)}};
        // Xiamen classes: 1 western medicine twice, 5 examination, 10 and 12 in "other".
        c.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:pj, 1, '西药费', 10, 1), "
                 "(:pj, 1, '西药费', 12, 1), (:pj, 5, '检查费', 8, 1), (:pj, 66, '比例自付', 5, 0.2), "
                 "(:pj, 62, '化验费', 15, 1)"), p);
        // The settlement merges the two medicine lines of the invoice, 10 + 12, into one of 22.
        // Both sets add up to 50: 22 + 8 + 5 + 15.
        c.exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:jz, 1, '西药费', 22, 1), "
                 "(:jz, 5, '检查费', 8, 1), (:jz, 66, '比例自付', 5, 0.2), (:jz, 62, '化验费', 15, 1)"), p);
        // The split of 50 into 46 and 4 follows from the rates: the lines at rate 1 give 45, and 5
        // at rate 0.2 adds 1, leaving 4 for the account share.
        c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, "
                 "ZFJE00, JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00, YBLB00) VALUES (:jz, :pj, :cx, 900036, :rq, "
                 "'10:00:00', 800036, 0, 50, 50, 46, 4, 0, 50, 1001, '收费员一', 1, '1')"), p);
        c.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00, XM0000, CZYXM0, DYRQ00) "
                 "VALUES (:pj, :pj, :xh, '0', '1', 'Y', 900036, '周八', '收费员一', :rq)"), p);
        // The payment uses the settlement id as its bill number too, and carries the card amount,
        // not the total of 50.
        c.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JZDH00, ZFFS00, ZFFSMC, PJH000, JFRQ00) "
                 "VALUES (:jz, 900036, 0, :card, :jz, 8, '银行卡', :pj, :rq)"), p);
    }
}

} // namespace his::invoice
