#include "InvoiceDemoData.h"

#include "platform/db/Connection.h"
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
    const Settlement settlements[] = {{9100001, 9200001, 900005, 800005, "0009001", 3},
                                      {9100002, 9200002, 900003, 800003, "0009002", 13}};
    const char* names[] = {"西药费", "中成药", "中草药", "检查费", "治疗费", "化验费", "放射费", "手术费", "材料费",
                           "诊查费", "护理费", "输氧费", "其他费"};
    for (const Settlement& s : settlements) {
        Money total;
        for (int i = 0; i < s.items; ++i) {
            const Money amount = Money::fromYuan(10 + i) + Money::fromFen(50);
            total = total + amount;
            const db::Params p{{S("jz"), s.settlement}, {S("pj"), s.invoice}, {S("bh"), i + 1},
                               {S("mc"), S(names[i])}, {S("je"), amount}};
            c.exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:jz, :bh, :mc, :je, 1)"), p);
            c.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (:pj, :bh, :mc, :je, 1)"), p);
        }
        c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, JFLBID, HJJE00, BRZJE0, "
                 "ZFJE00, JZJE00, GFJE00, XJFKJE, JZY000, CZYXM0, FBBH00) VALUES (:jz, :pj, 0, :br, :rq, '09:30:00', :mz, 0, "
                 ":je, :je, :je, 0, 0, :je, 1001, :czy, 1)"),
               {{S("jz"), s.settlement}, {S("pj"), s.invoice}, {S("br"), s.patient}, {S("rq"), today},
                {S("mz"), s.visit}, {S("je"), total}, {S("czy"), S("收费员一")}});
        c.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, BRID00) "
                 "VALUES (:pj, :pj, :xh, '0', '1', 'Y', :br)"),
               {{S("pj"), s.invoice}, {S("xh"), S(s.serial)}, {S("br"), s.patient}});
    }
}

} // namespace his::invoice
