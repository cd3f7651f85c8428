/*
 * Fills a demo database with the prescriptions and technology orders that a cashier can import as
 * fees. One function walks a series of literal tables and writes a row for each entry, headers
 * before their lines: decoction items and parameters, prescriptions, orders, then special
 * diseases. Rows are tied together by computed keys rather than by ids read back from the
 * database, so the tables must agree among themselves. The date read at the start goes into the
 * prescription and registration numbers, which means that the visits must have been seeded on the
 * same server day.
 */
#include "FeeImportDemoData.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace his::charge {

namespace {

// Turns the short number of a demo charge item into its id, so 24 gives 100000 + 24 * 100 =
// 102400. The result must match the ids of the seeded charge items. Decoction items don't go
// through here, as their constants are already full ids.
qint64 itemOf(int base)
{
    return 100000 + base * 100;
}

} // namespace

void seedImportDemoData(db::Connection& c)
{
    // Read once, so that the numbers and dates below agree even if the seeding runs across
    // midnight.
    const QString today = c.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    // The date plus the visit number padded to four digits, so visit 2 ends in 0002. It has to
    // equal the registration number already stored for that visit.
    const auto regNo = [&](int n) { return today + QStringLiteral("%1").arg(n, 4, 10, QChar(u'0')); };

    // Decoction fee items (treatment invoice item) and the parameters that name them.
    const std::tuple<int, const char*, const char*> decoctionItems[] = {
        {DemoDecoctionItem, "中药代煎费", "15.00"},
        {DemoDecoctionFirstItem, "中药代煎费(首剂)", "20.00"},
        {DemoDecoctionSurchargeItem, "代煎包装费", "2.00"},
        {DemoDecoctionThriceItem, "中药代煎费(日三次)", "18.00"}};
    // The code is derived from the id, as in DJ190001, which keeps it distinct for each item.
    for (const auto& [id, name, price] : decoctionItems)
        c.exec(QStringLiteral("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000, BH0000, GG0000, FYID00, FLAG00) "
                              "VALUES (:id, :name, :price, 5, '剂', :code, '剂', '0', '0')"),
               {{QStringLiteral("id"), id}, {QStringLiteral("name"), QString::fromUtf8(name)},
                {QStringLiteral("price"), *his::Money::parse(QString::fromLatin1(price))},
                {QStringLiteral("code"), QStringLiteral("DJ%1").arg(id)}});
    // Each parameter holds the id of a fee item as text. Using the same constants as the item
    // table keeps the two in step when an id changes.
    const std::pair<const char*, int> params[] = {{"YF_ZYJYF_SFDM", DemoDecoctionItem},
                                                  {"YF_ZYJYF_SFDM_SC", DemoDecoctionThriceItem},
                                                  {"YF_ZYJYF_SFDM_FIRST", DemoDecoctionFirstItem},
                                                  {"SF_ZYDJFJFBM", DemoDecoctionSurchargeItem}};
    for (const auto& [name, value] : params)
        c.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000, SYXT00) VALUES (:name, :value, :note, '999')"),
               {{QStringLiteral("name"), QString::fromLatin1(name)}, {QStringLiteral("value"), QString::number(value)},
                {QStringLiteral("note"), QStringLiteral("中药代煎费项目")}});

    // One prescription header. Patient, visit and names are typed in rather than looked up, so a
    // changed demo patient must be changed here too.
    struct Rx {
        // Appended to the date to form the prescription number, by which the lines and a linked
        // order find this header.
        const char* suffix;
        qint64 patient;
        // Used twice: visit 1 becomes the visit id 800001 and the registration number ending in
        // 0001.
        int visit;
        const char* name;
        const char* sex;
        int doctor;
        const char* doctorName;
        const char* kind;
        // Zero except on the herbal prescription, which has three decoctions taken twice a day.
        int decoctions;
        int dailyTimes;
    };
    const Rx rxs[] = {{DemoRxDrugs, 900001, 1, "王小明", "男", 3001, "陈立", "0", 0, 0},
                      {DemoRxHerbal, 900001, 1, "王小明", "男", 3006, "郑强", "2", 3, 2},
                      {DemoRxInjection, 900001, 1, "王小明", "男", 3001, "陈立", "0", 0, 0},
                      {DemoRxNoTest, 900002, 2, "李秀英", "女", 3002, "刘洋", "0", 0, 0},
                      {DemoRxAllergic, 900003, 3, "赵建国", "男", 3003, "黄伟", "0", 0, 0}};
    for (const Rx& r : rxs)
        c.exec(QStringLiteral("INSERT INTO YF_MZCF00 (CFLSH0, SFXJJZ, CFZT00, BRID00, GHID00, GHH000, BRXM00, XB0000, ZYDJS0, "
                              "ZYMRCS, YPDLBH, YFBMBH, YSGZH0, YSXM00, SRRQ00, SRSJ00, ZYDJFY, THBZ00) VALUES (:no, '0', '0', "
                              ":patient, :visit, :reg, :name, :sex, :decoctions, :times, :kind, 210, :doctor, :doctorName, "
                              ":today, '08:30:00', 0, '0')"),
               {{QStringLiteral("no"), today + QString::fromLatin1(r.suffix)}, {QStringLiteral("patient"), r.patient},
                {QStringLiteral("visit"), 800000 + r.visit}, {QStringLiteral("reg"), regNo(r.visit)},
                {QStringLiteral("name"), QString::fromUtf8(r.name)}, {QStringLiteral("sex"), QString::fromUtf8(r.sex)},
                {QStringLiteral("decoctions"), r.decoctions}, {QStringLiteral("times"), r.dailyTimes},
                {QStringLiteral("kind"), QString::fromLatin1(r.kind)}, {QStringLiteral("doctor"), r.doctor},
                {QStringLiteral("doctorName"), QString::fromUtf8(r.doctorName)}, {QStringLiteral("today"), today}});

    struct RxLine {
        int id;
        // Must be the suffix of a header above, since the line carries the full number built from
        // it.
        const char* suffix;
        int base; // demo charge item
        const char* name;
        const char* spec;
        const char* unit;
        const char* price;
        const char* quantity;
        // "0" is negative, "1" allergic and "9" not done; nullptr marks a drug without a test. The
        // same drug, number 25, appears with each of the three results, and the prescription
        // without a test also holds a plain drug, so both cases meet in one document.
        const char* skinTest;
    };
    // Prices as the charge items; the skin test of cephalosporins decides whether they may be charged.
    const RxLine lines[] = {{1, DemoRxDrugs, 24, "阿莫西林胶囊", "0.25g*24粒", "盒", "12.60", "2", nullptr},
                            {2, DemoRxDrugs, 26, "布洛芬缓释胶囊", "0.3g*20粒", "盒", "16.80", "1", nullptr},
                            {3, DemoRxHerbal, 28, "板蓝根颗粒", "10g*20袋", "袋", "11.00", "3", nullptr},
                            {4, DemoRxInjection, 25, "头孢克肟片", "0.1g*6片", "盒", "28.30", "1", "0"},
                            {5, DemoRxNoTest, 25, "头孢克肟片", "0.1g*6片", "盒", "28.30", "2", "9"},
                            {6, DemoRxNoTest, 27, "复方甘草片", "100片", "瓶", "4.50", "1", nullptr},
                            {7, DemoRxAllergic, 25, "头孢克肟片", "0.1g*6片", "盒", "28.30", "1", "1"}};
    for (const RxLine& l : lines)
        c.exec(QStringLiteral("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, CFDW00, LSDJ00, YPZSL0, ZFBL00, "
                              "GFJE00, QZFJE0, THBZ00, PSJG00) VALUES (:id, :no, :drug, :name, :spec, :unit, :price, :qty, 1, 0, 0, "
                              "'0', :test)"),
               {{QStringLiteral("id"), 600000 + l.id}, {QStringLiteral("no"), today + QString::fromLatin1(l.suffix)},
                {QStringLiteral("drug"), itemOf(l.base)}, {QStringLiteral("name"), QString::fromUtf8(l.name)},
                {QStringLiteral("spec"), QString::fromUtf8(l.spec)}, {QStringLiteral("unit"), QString::fromUtf8(l.unit)},
                {QStringLiteral("price"), *his::Money::parse(QString::fromLatin1(l.price))},
                {QStringLiteral("qty"), QString::fromLatin1(l.quantity).toDouble()},
                {QStringLiteral("test"), l.skinTest ? QString::fromLatin1(l.skinTest) : QString()}});

    // One order header. Its id is stored as it stands, unlike those of the lines, because the
    // tests name it.
    struct Order {
        int id;
        // Orders with the same number belong together, as A and B do with 1. Zero means no group
        // and is stored as an empty value, so that ungrouped orders don't look like a group 0.
        qint64 group;
        qint64 patient;
        int visit;
        const char* shortName;
        int orderingDept;
        int execDept;
        int doctor;
        const char* doctorName;
        // Suffix of the prescription that goes with the order, expanded with the date exactly as
        // in the prescription header; nullptr leaves the link empty.
        const char* linkedRx;
    };
    const Order orders[] = {{DemoOrderGroupA, 1, 900001, 1, "血常规", 201, 206, 3001, "陈立", nullptr},
                            {DemoOrderGroupB, 1, 900001, 1, "尿常规", 201, 206, 3001, "陈立", nullptr},
                            {DemoOrderInfusion, 0, 900001, 1, "静脉输液", 201, 209, 3001, "陈立", DemoRxInjection},
                            {DemoOrderInsured, 0, 900002, 2, "CT平扫", 201, 207, 3002, "刘洋", nullptr}};
    for (const Order& o : orders)
        c.exec(QStringLiteral("INSERT INTO YJ_YW0000 (YJDJH0, YJFZH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMJC, SFDJH0, XMZT00, "
                              "ZLDCCF, KDKSBH, YJKSBH, KDYS00, KDYSXM, KDRQ00, KDSJ00) VALUES (:id, :grp, :patient, :visit, :reg, "
                              "'0', :short, 0, '1', :rx, :kd, :yj, :doctor, :doctorName, :today, '08:40:00')"),
               {{QStringLiteral("id"), o.id}, {QStringLiteral("grp"), o.group ? db::Value(o.group) : db::Value()},
                {QStringLiteral("patient"), o.patient}, {QStringLiteral("visit"), 800000 + o.visit},
                {QStringLiteral("reg"), regNo(o.visit)}, {QStringLiteral("short"), QString::fromUtf8(o.shortName)},
                {QStringLiteral("rx"), o.linkedRx ? today + QString::fromLatin1(o.linkedRx) : QString()},
                {QStringLiteral("kd"), o.orderingDept}, {QStringLiteral("yj"), o.execDept}, {QStringLiteral("doctor"), o.doctor},
                {QStringLiteral("doctorName"), QString::fromUtf8(o.doctorName)}, {QStringLiteral("today"), today}});

    // One fee line of an order. The order field is the full order id, whereas base still goes
    // through itemOf.
    struct OrderLine {
        int id;
        int order;
        int base;
        const char* price;
        const char* quantity;
        // An amount for the whole line, not per unit.
        const char* other; // the other (public) part of the line
    };
    const OrderLine orderLines[] = {{1, DemoOrderGroupA, 3, "18.00", "1", "0"},
                                    {2, DemoOrderGroupB, 4, "10.00", "1", "0"},
                                    {3, DemoOrderInfusion, 15, "10.00", "2", "4.00"},
                                    {4, DemoOrderInfusion, 23, "3.50", "2", "0"},
                                    {5, DemoOrderInsured, 11, "220.00", "1", "0"}};
    for (const OrderLine& l : orderLines) {
        const his::Money price = *his::Money::parse(QString::fromLatin1(l.price));
        const his::Money other = *his::Money::parse(QString::fromLatin1(l.other));
        const double qty = QString::fromLatin1(l.quantity).toDouble();
        // Multiplies in whole money units to stay exact. The quantity is cut to an integer here,
        // so quantities in the table must be whole numbers. The infusion line gives 10.00 * 2 =
        // 20.00, of which 4.00 is the other part and 16.00 is left as cash.
        const his::Money amount = his::Money::fromUnits(price.units() * qint64(qty));
        // The price column takes the unit price, while the cash and other columns take shares of
        // the line total.
        c.exec(QStringLiteral("INSERT INTO YJ_YWJJ00 (ID0000, YJDJH0, SFXMID, SFCS00, JJJE00, ZFBL00, ZFJE00, JZJE00, GFJE00, "
                              "JMJE00, QZFJE0, CXBZ00) VALUES (:id, :order, :item, :qty, :price, 1, :cash, 0, :other, 0, 0, '0')"),
               {{QStringLiteral("id"), 650000 + l.id}, {QStringLiteral("order"), l.order}, {QStringLiteral("item"), itemOf(l.base)},
                {QStringLiteral("qty"), qty}, {QStringLiteral("price"), price}, {QStringLiteral("cash"), amount - other},
                {QStringLiteral("other"), other}});
    }

    // The insurer's special diseases of centre class "1"; the insured patient's CT was ordered under one.
    const std::pair<const char*, const char*> diseases[] = {{DemoSpecialDisease, "高血压病"}, {"M00302", "糖尿病"}};
    for (const auto& [code, name] : diseases)
        c.exec(QStringLiteral("INSERT INTO BM_TSBZB0 (BH0000, MC0000, YBZXLB, TSBZFL, PYSM00) VALUES (:code, :name, '1', '1', '')"),
               {{QStringLiteral("code"), QString::fromLatin1(code)}, {QStringLiteral("name"), QString::fromUtf8(name)}});
    // Has to follow the order inserts, as it would otherwise match no row and leave the order
    // without its disease.
    c.exec(QStringLiteral("UPDATE YJ_YW0000 SET TSBZBH = :code WHERE YJDJH0 = :order"),
           {{QStringLiteral("code"), QString::fromLatin1(DemoSpecialDisease)}, {QStringLiteral("order"), DemoOrderInsured}});
}

} // namespace his::charge
