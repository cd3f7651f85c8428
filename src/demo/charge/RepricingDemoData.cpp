/*
 * Adds data for special prices: diseases with discounted items, certificates with and without a
 * holder, and an unsettled registration bill on a deposit account. The first two groups stand
 * alone, while the bill builds on rows that must already be there, namely visit 800002 of patient
 * 900002 and the charge items named by id. The bill is written in three steps, header, link from
 * the visit, then lines, all tied by the same bill id.
 */
#include "RepricingDemoData.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace his::charge {

namespace {

// The parse result is dereferenced directly, so the text has to be a well-formed decimal amount
// such as "10.08". It is meant for the literals in this file, not for input.
his::Money money(const char* text)
{
    return *his::Money::parse(QString::fromLatin1(text));
}

} // namespace

void seedRepricingDemoData(db::Connection& c)
{
    const std::pair<int, const char*> diseases[] = {{DemoDiscountBronchitis, "慢性支气管炎"},
                                                    {DemoDiscountDiabetes, "2型糖尿病"}};
    for (const auto& [id, name] : diseases)
        c.exec(QStringLiteral("INSERT INTO SF_YHBZ00 (YHBZID, YHBZMC) VALUES (:id, :name)"),
               {{QStringLiteral("id"), id}, {QStringLiteral("name"), QString::fromUtf8(name)}});
    // Items of the demo documents at about four fifths of their price.
    struct Discount {
        // One discounted price of one charge item under one disease; the same item could appear
        // again under another disease with its own id.
        int id;
        int disease;
        qint64 item;
        const char* price;
    };
    // Each price is the list price in the trailing comment times 0.8: 12.60 gives 10.08 and 220.00
    // gives 176.00. The prices are stored as amounts, not as a rate, so a changed list price does
    // not carry over.
    const Discount discounts[] = {{1, DemoDiscountBronchitis, 102400, "10.08"}, // 阿莫西林胶囊 12.60
                                  {2, DemoDiscountBronchitis, 102700, "3.60"},  // 复方甘草片 4.50
                                  {3, DemoDiscountBronchitis, 100300, "14.40"}, // 血常规 18.00
                                  {4, DemoDiscountDiabetes, 100400, "8.00"},    // 尿常规 10.00
                                  {5, DemoDiscountDiabetes, 101100, "176.00"},  // CT平扫 220.00
                                  {6, DemoDiscountDiabetes, 101500, "8.00"}};   // 静脉输液 10.00
    for (const Discount& d : discounts)
        c.exec(QStringLiteral("INSERT INTO SF_YHXM00 (YHXMID, YHBZID, SFXMID, XDJ000) VALUES (:id, :disease, :item, :price)"),
               {{QStringLiteral("id"), d.id}, {QStringLiteral("disease"), d.disease}, {QStringLiteral("item"), d.item},
                {QStringLiteral("price"), money(d.price)}});

    struct Cert {
        const char* no;
        const char* holder;
        const char* unit;
        const char* valid;
    };
    const Cert certs[] = {{DemoCertValid, "赵建国", "岚舟市教育局", "Y"},
                          {DemoCertInvalid, "孙丽", "岚舟市卫生局", "N"},
                          {DemoCertAnyHolder, nullptr, "岚舟市财政局", "Y"}};
    // A certificate without a holder is bound as a null string, not as some placeholder name, so a
    // comparison by name has to allow for it.
    for (const Cert& k : certs)
        c.exec(QStringLiteral("INSERT INTO BM_GYZHB0 (GFZH00, XM0000, DWMC00, SFYX00) VALUES (:no, :holder, :unit, :valid)"),
               {{QStringLiteral("no"), QString::fromLatin1(k.no)},
                {QStringLiteral("holder"), k.holder ? QString::fromUtf8(k.holder) : QString()},
                {QStringLiteral("unit"), QString::fromUtf8(k.unit)}, {QStringLiteral("valid"), QString::fromLatin1(k.valid)}});

    // The insured patient's registration and consultation fees, taken on the deposit account and
    // not settled yet: her registration's own bill.
    const QString today = c.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    const db::Params bill{{QStringLiteral("bill"), DemoRegistrationAccountBill}, {QStringLiteral("no"), today + QStringLiteral("0002")},
                          {QStringLiteral("date"), today}, {QStringLiteral("name"), QStringLiteral("李秀英")}};
    // The header total of 6 sits wholly in JZJE00, with ZFJE00 and GFJE00 at 0. It has to equal
    // the sum of the two lines below, 1.00 + 5.00. JZDH00 stays 0 because no settlement has taken
    // the bill yet.
    c.exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
                          "JZJE00, GFJE00, CZRQ00, CZSJ00) VALUES (:bill, 0, 1, :no, 800002, 900002, :name, 3, 6, 0, 6, 0, "
                          ":date, '08:20:00')"),
           bill);
    // Only changes a row that exists: without visit 800002 the update would match nothing and the
    // bill would stay unlinked.
    c.exec(QStringLiteral("UPDATE SF_BRXXB0 SET DJH000 = :bill WHERE GHID00 = 800002"),
           {{QStringLiteral("bill"), DemoRegistrationAccountBill}});
    // The quantity is fixed at 1, so one price serves as unit price, line total and account share.
    // Another quantity would need these to be computed separately.
    const std::tuple<int, qint64, const char*, const char*> lines[] = {{1, 100000, "挂号费", "1.00"}, {2, 100100, "诊查费", "5.00"}};
    for (const auto& [mx, item, name, price] : lines)
        c.exec(QStringLiteral("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, "
                              "JZJE00, GFJE00, QZFJE0, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, CZRQ00, CZSJ00) VALUES (:bill, :mx, "
                              ":item, :name, '次', '次', :price, 1, :price, 0, :price, 0, 0, 1, 201, 3002, 201, 3002, :date, "
                              "'08:20:00')"),
               {{QStringLiteral("bill"), DemoRegistrationAccountBill}, {QStringLiteral("mx"), mx},
                {QStringLiteral("item"), item}, {QStringLiteral("name"), QString::fromUtf8(name)},
                {QStringLiteral("price"), money(price)}, {QStringLiteral("date"), today}});
}

} // namespace his::charge
