/*
 * Sets up a prescription desk: two pharmacies, extra charge items, a drug dictionary with stock,
 * the surcharge parameter and three evaluation modules. A drug and its charge item share one id,
 * which is how a dictionary row finds its price entry. Items 102400 to 102600 are expected from
 * the general charge data, while the herbs, the narcotic and the surcharge are created here.
 * Existing prescriptions without an origin mark get '0', so they must have been written before
 * this runs, and those already marked keep their value.
 */
#include "RxDeskDemoData.h"

#include "platform/db/Connection.h"

namespace his::charge {

void seedRxDeskDemoData(db::Connection& c)
{
    const auto u8 = [](const char* s) { return QString::fromUtf8(s); };
    // Pharmacies named so that the kind follows from the name.
    const std::tuple<int, const char*, const char*> pharmacies[] = {{DemoWesternPharmacy, "西药房", "XYF"},
                                                                    {DemoHerbalPharmacy, "草药房", "CYF"}};
    // The department id also serves as its code, turned into text, so pharmacy 211 gets the code
    // "211".
    for (const auto& [id, name, py] : pharmacies)
        c.exec(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, BMXZ00, YYID00, PYSM00, WBSM00) "
                              "VALUES (:id, :name, :code, '1', '2', '100001', :py, :py)"),
               {{QStringLiteral("id"), id}, {QStringLiteral("name"), u8(name)}, {QStringLiteral("code"), QString::number(id)},
                {QStringLiteral("py"), QString::fromLatin1(py)}});

    // Herbs, a narcotic and the herbal surcharge as charge items of their own.
    const std::tuple<int, const char*, const char*, const char*, int> items[] = {
        {197001, "当归", "DG", "0.1234", 2}, {197002, "黄芪", "HQ", "0.0555", 2}, {197003, "吗啡片", "MFP", "5.00", 1},
        {DemoHerbSurchargeItem, "中药附加费", "ZYFJF", "2.00", 5}};
    // These prices are per dispensed unit. The narcotic costs 5.00 a tablet here and 50.00 a box
    // of 10 in the dictionary below, so the two agree only while the box holds 10. The herb prices
    // have four decimals, such as 0.1234 per gram, and must not be rounded to cents.
    for (const auto& [id, name, py, price, invoiceItem] : items)
        c.exec(QStringLiteral("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, PYSM00, WBSM00, BH0000, FYID00, FLAG00) "
                              "VALUES (:id, :name, :price, :fp, :py, :py, :code, '0', '0')"),
               {{QStringLiteral("id"), id}, {QStringLiteral("name"), u8(name)},
                {QStringLiteral("price"), *his::Money::parse(QString::fromLatin1(price))}, {QStringLiteral("fp"), invoiceItem},
                {QStringLiteral("py"), QString::fromLatin1(py)}, {QStringLiteral("code"), QStringLiteral("YP%1").arg(id)}});

    // All the numbers are kept as text and parsed when bound, so each must be a valid decimal.
    // perStock and perOut say how many dosage units make up one stock unit and one dispensing
    // unit.
    struct Drug {
        qint64 id;
        const char *name, *spec, *code, *py, *kind, *stockUnit, *outUnit, *perStock, *perOut, *retail, *buy, *narcotic;
        int pharmacy;
        const char* stock; // in dosage units; "0" none
    };
    // Stock counts dosage units: 2400 capsules at 24 a box are 100 boxes. The third drug is
    // stocked by the box of 20 but dispensed singly, so its factors are 20 and 1, and its 2000
    // capsules are again 100 boxes. For herbs both factors are 1, as they are kept and dispensed
    // by the gram.
    const Drug drugs[] = {
        {102400, "阿莫西林胶囊", "0.25g*24粒", "AMXL", "AMXLJN", "0", "盒", "盒", "24", "24", "12.60", "9.60", "0", DemoWesternPharmacy, "2400"},
        {102500, "头孢克肟片", "0.1g*6片", "TBKW", "TBKWP", "0", "盒", "盒", "6", "6", "28.30", "22.00", "0", DemoWesternPharmacy, "0"},
        {102600, "布洛芬缓释胶囊", "0.3g*20粒", "BLF", "BLFHSJN", "0", "盒", "粒", "20", "1", "16.80", "12.00", "0", DemoWesternPharmacy,
         "2000"},
        {197003, "吗啡片", "10mg*10片", "MFP", "MFP", "0", "盒", "片", "10", "1", "50.00", "40.00", "1", DemoWesternPharmacy, "100"},
        {197001, "当归", "10g", "DG", "DG", "2", "克", "克", "1", "1", "0.1234", "0.10", "0", DemoHerbalPharmacy, "5000"},
        {197002, "黄芪", "10g", "HQ", "HQ", "2", "克", "克", "1", "1", "0.0555", "0.04", "0", DemoHerbalPharmacy, "5000"},
        {DemoHerbSurchargeItem, "中药附加费", "剂", "ZYFJF", "ZYFJF", "2", "剂", "剂", "1", "1", "2.00", "0", "0", DemoHerbalPharmacy, "99999"},
    };
    for (const Drug& d : drugs) {
        // Several values fill more than one column: the stock unit is also written to JLDW00, and
        // the dispensing unit and its factor each go into two columns. Retail and purchase prices
        // are per stock unit.
        c.exec(QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YPMC00, YPGG00, YPBM00, PYSM00, WBSM00, LBBH00, KCDW00, JLDW00, MZFYDW, "
                              "ZYFYDW, K2J000, M2J000, Z2J000, LSJ000, GJJ000, MZDJ00, DPDJ00, SJDJ00) VALUES (:id, :name, :spec, "
                              ":code, :py, :py, :kind, :stock, :stock, :out, :out, :k2j, :m2j, :m2j, :retail, :buy, :narcotic, '0', '0')"),
               {{QStringLiteral("id"), d.id}, {QStringLiteral("name"), u8(d.name)}, {QStringLiteral("spec"), u8(d.spec)},
                {QStringLiteral("code"), QString::fromLatin1(d.code)}, {QStringLiteral("py"), QString::fromLatin1(d.py)},
                {QStringLiteral("kind"), QString::fromLatin1(d.kind)}, {QStringLiteral("stock"), u8(d.stockUnit)},
                {QStringLiteral("out"), u8(d.outUnit)}, {QStringLiteral("k2j"), *his::Money::parse(QString::fromLatin1(d.perStock))},
                {QStringLiteral("m2j"), *his::Money::parse(QString::fromLatin1(d.perOut))},
                {QStringLiteral("retail"), *his::Money::parse(QString::fromLatin1(d.retail))},
                {QStringLiteral("buy"), *his::Money::parse(QString::fromLatin1(d.buy))},
                {QStringLiteral("narcotic"), QString::fromLatin1(d.narcotic)}});
        // Each drug gets a stock row, even the one with none: 102500 has a row with quantity 0,
        // which is not the same as having no row. The retail price is repeated from the dictionary
        // and has to match it.
        c.exec(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, LSDJ00, YKKCSL) VALUES (:yf, :id, :retail, :stock)"),
               {{QStringLiteral("yf"), d.pharmacy}, {QStringLiteral("id"), d.id},
                {QStringLiteral("retail"), *his::Money::parse(QString::fromLatin1(d.retail))},
                {QStringLiteral("stock"), *his::Money::parse(QString::fromLatin1(d.stock))}});
    }
    // The surcharge item is found through this parameter, which holds its id as text. Charge item,
    // dictionary row and parameter all use the same constant, so they can't drift apart.
    c.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000, SYXT00) VALUES ('YF_ZYFJF_YPNM00', :value, :note, '999')"),
           {{QStringLiteral("value"), QString::number(DemoHerbSurchargeItem)}, {QStringLiteral("note"), u8("中药附加费药品")}});
    // The prescriptions written before at the doctor station.
    c.exec(QStringLiteral("UPDATE YF_MZCF00 SET CFSRBZ = '0' WHERE CFSRBZ IS NULL"));
    // The evaluation system's modules: deposits and settlements, switched on per module.
    const std::pair<const char*, const char*> modules[] = {{"02", "收预交金"}, {"03", "退预交金"}, {"04", "门诊费用结算"}};
    // Raised before use, so the three modules get the ids 970101, 970102 and 970103.
    qint64 n = 0;
    for (const auto& [code, name] : modules)
        c.exec(QStringLiteral("INSERT INTO BM_TYZD00 (NBBH00, BH0000, ZDMC00, MC0000, YXBZ00) VALUES (:id, :code, :dict, :name, '1')"),
               {{QStringLiteral("id"), 970100 + ++n}, {QStringLiteral("code"), QString::fromLatin1(code)},
                {QStringLiteral("dict"), u8("评价系统模块维护")}, {QStringLiteral("name"), u8(name)}});
}

} // namespace his::charge
