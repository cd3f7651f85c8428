/*
 * Seeds what a charging window works with: departments, doctors, fee and insurance classes,
 * invoice items, charge items, packages, and five patients with registrations of today and some
 * accounts. Charge items are generated from a table of base items and a list of variants, and
 * their ids are computed from the positions in both. Packages and the open registration bill use
 * the same formula or its results, so the order of the base table matters well beyond the table
 * itself. Master data is written before the patients, and the import and repricing rows come last,
 * on top of all this.
 */
#include "ChargeDemoData.h"
#include "RepricingDemoData.h"
#include "FeeImportDemoData.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace his::charge {

namespace {

// One charge item before its variants are made. Its position in BaseItems is its identity: the
// position goes into the item id and is what packages refer to. New entries therefore belong at
// the end, because one in the middle would shift the ids of all that follow.
struct BaseItem {
    const char* name;
    const char* pinyin;
    // Stored as the wubi search code, with the variant number appended just like the pinyin one.
    const char* wubi;
    const char* unit;
    // Yuan as text, parsed when the item is inserted. Exactly "0" marks an item without a price of
    // its own, which gets no variants; "0.00" would not be recognised as that.
    const char* price;
    // One of the ids 1 to 8 of invoiceItems below. It also decides whether variants are made,
    // which insurance rows are written and how the item's code begins.
    int invoiceItem;
    const char* packSize;   // empty for a service: the fee grid shows its default
};

// Pinyin and wubi initials written out until the shared initials routine is used here.
const BaseItem BaseItems[] = {
    {"挂号费", "GHF", "RKX", "次", "1.00", 7, ""},
    {"诊查费", "ZCF", "YSX", "次", "5.00", 8, ""},
    {"专家诊查费", "ZJZCF", "FAYSX", "次", "15.00", 8, ""},
    {"血常规", "XCG", "TIF", "次", "18.00", 4, ""},
    {"尿常规", "NCG", "NIF", "次", "10.00", 4, ""},
    {"肝功能", "GGN", "EAC", "项", "45.00", 4, ""},
    {"肾功能", "SGN", "EAC", "项", "36.00", 4, ""},
    {"血糖测定", "XTCD", "TOIP", "次", "8.00", 4, ""},
    {"心电图", "XDT", "NJL", "次", "20.00", 3, ""},
    {"胸部正位片", "XBZWP", "EUGWT", "张", "60.00", 3, ""},
    {"腹部B超", "FBBC", "EUBF", "次", "80.00", 3, ""},
    {"CT平扫", "CTPS", "CTGR", "部位", "220.00", 3, ""},
    {"磁共振平扫", "CGZPS", "DAGR", "部位", "580.00", 3, ""},
    {"肌肉注射", "JRZS", "EMIT", "次", "2.50", 5, ""},
    {"静脉注射", "JMZS", "GEIT", "次", "4.00", 5, ""},
    {"静脉输液", "JMSY", "GELI", "组", "10.00", 5, ""},
    {"换药", "HY", "RA", "次", "12.50", 5, ""},
    {"清创缝合", "QCFH", "IWXW", "次", "60.00", 5, ""},
    {"针灸", "ZJ", "TQ", "次", "15.00", 5, ""},
    {"推拿", "TN", "RR", "次", "30.00", 5, ""},
    {"雾化吸入", "WHXR", "FWKT", "次", "6.00", 5, ""},
    {"一次性注射器", "YCXZSQ", "GUNIT", "支", "0.80", 6, "5ml"},
    {"医用纱布", "YYSB", "AESD", "包", "1.50", 6, "8cm*10cm"},
    {"输液器", "SYQ", "LIK", "套", "3.50", 6, "带针"},
    {"阿莫西林胶囊", "AMXLJN", "BASSE", "盒", "12.60", 1, "0.25g*24粒"},
    {"头孢克肟片", "TBKWP", "UEDT", "盒", "28.30", 1, "0.1g*6片"},
    {"布洛芬缓释胶囊", "BLFHSJN", "DIAX", "盒", "16.80", 1, "0.3g*20粒"},
    {"复方甘草片", "FFGCP", "TYAT", "瓶", "4.50", 1, "100片"},
    {"板蓝根颗粒", "BLGKL", "SAST", "袋", "11.00", 2, "10g*20袋"},
    {"藿香正气水", "HXZQS", "ATGR", "盒", "9.80", 2, "10ml*10支"},
    {"自定价材料", "ZDJCL", "TPWS", "件", "0", 6, ""},
};

// The index is the v of the item id and the number of price steps. The first entry is empty, so
// variant 0 is the base item under its plain name. An id leaves room for 100 variants before it
// would run into the next base item.
const char* const Variants[] = {"", "(门诊)", "(急诊)", "(复查)", "(加急)", "(夜间)", "(床边)", "(特需)", "(儿童)", "(老年)"};

void exec(db::Connection& c, const QString& sql, const db::Params& params)
{
    c.exec(sql, params);
}

} // namespace

// Inserts in order of dependence: departments before doctors, charge items before packages,
// patients before their accounts and bills. The fixed ids are repeated in later statements, such
// as department 206 in the packages or patient 900002 in an update, so a changed id has to be
// followed through the whole function. Nothing checks for rows from an earlier run.
void seedChargeDemoData(db::Connection& c)
{
    const QString hospital = QStringLiteral("100001");
    struct Dept {
        int id;
        const char* name;
        const char* py;
        const char* wb;
        // Stored in BMXZ00: "1" for the clinics, "5" for the departments that perform items, "2"
        // for the pharmacy.
        const char* kind;
    };
    const Dept depts[] = {{201, "内科门诊", "NKMZ", "MTUY", "1"}, {202, "外科门诊", "WKMZ", "QTUY", "1"},
                          {203, "儿科门诊", "EKMZ", "QTUY", "1"}, {204, "妇产科门诊", "FCKMZ", "VUTUY", "1"},
                          {205, "中医科", "ZYK", "KAT", "1"},     {206, "检验科", "JYK", "SCT", "5"},
                          {207, "放射科", "FSK", "YTT", "5"},     {208, "超声科", "CSK", "FFT", "5"},
                          {209, "注射室", "ZSS", "IPP", "5"},     {210, "门诊药房", "MZYF", "UYAY", "2"}};
    for (const Dept& d : depts)
        exec(c, QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, BMXZ00, YYID00, PYSM00, WBSM00) "
                               "VALUES (:id, :name, :code, '1', :kind, :yyid, :py, :wb)"),
             {{QStringLiteral("id"), d.id}, {QStringLiteral("name"), QString::fromUtf8(d.name)},
              {QStringLiteral("code"), QString::number(d.id)}, {QStringLiteral("kind"), QString::fromLatin1(d.kind)},
              {QStringLiteral("yyid"), hospital}, {QStringLiteral("py"), QString::fromLatin1(d.py)},
              {QStringLiteral("wb"), QString::fromLatin1(d.wb)}});
    struct Doctor {
        int id;
        const char* badge;
        const char* name;
        const char* py;
        int dept;
    };
    // Doctors in every department that orders or performs items, so each has some to choose.
    const Doctor doctors[] = {{3001, "D3001", "陈立", "CL", 201}, {3002, "D3002", "刘洋", "LY", 201},
                              {3003, "D3003", "黄伟", "HW", 202}, {3004, "D3004", "周静", "ZJ", 203},
                              {3005, "D3005", "吴芳", "WF", 204}, {3006, "D3006", "郑强", "ZQ", 205},
                              {3007, "D3007", "何敏", "HM", 202}, {3008, "D3008", "高翔", "GX", 203},
                              {3009, "D3009", "林涛", "LT", 206}, {3010, "D3010", "徐慧", "XH", 207},
                              {3011, "D3011", "罗斌", "LB", 208}, {3012, "D3012", "谢婷", "XT", 209}};
    // The pinyin initials fill both search code columns, as no wubi code is kept for doctors.
    // Every department in the list above except the pharmacy, 210, has at least one doctor.
    for (const Doctor& d : doctors)
        exec(c, QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, PYSM00, WBSM00, YGXZ00) "
                               "VALUES (:id, :badge, :name, '1', :dept, :py, :py, '1')"),
             {{QStringLiteral("id"), d.id}, {QStringLiteral("badge"), QString::fromLatin1(d.badge)},
              {QStringLiteral("name"), QString::fromUtf8(d.name)}, {QStringLiteral("dept"), d.dept},
              {QStringLiteral("py"), QString::fromLatin1(d.py)}});

    // The catalogue rows below write the fee classes as the literals 3 for insured and 2 for
    // public, so these constants and those literals have to agree.
    const std::pair<int, const char*> feeClasses[] = {
        {DemoFeeClassSelfPay, "自费"}, {DemoFeeClassPublic, "公费"}, {DemoFeeClassInsured, "医保"}, {DemoFeeClassContract, "特约"}};
    for (const auto& [id, name] : feeClasses)
        exec(c, QStringLiteral("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFDYFP, XH0000, SFYX00) VALUES (:id, :name, 'Y', :id, 'Y')"),
             {{QStringLiteral("id"), id}, {QStringLiteral("name"), QString::fromUtf8(name)}});
    // Insurance classes by category and fee class; class rules by centre and patient class.
    struct InsClass {
        const char* category;
        int feeClass;
        const char* name;
        const char* centre;
        // "A" must match the YBBRLB of the catalogue rows and of insured patient 900002, both set
        // further down.
        const char* patientClass;
        // The share the patient pays by default: 1 means everything, as for self-pay, and 0.1
        // means 10 percent, as for the insured.
        const char* ratio;
        // Yuan as text; the contract class has 200, the others "0".
        const char* ceiling;
    };
    const InsClass insClasses[] = {{"0", DemoFeeClassSelfPay, "自费", "0", "0", "1", "0"},
                                   {"0", DemoFeeClassPublic, "公费医疗", "0", "0", "0.2", "0"},
                                   {"1", DemoFeeClassInsured, "市职工医保", "1", "A", "0.1", "0"},
                                   {"0", DemoFeeClassContract, "特约单位", "0", "0", "0.5", "200"}};
    // Each class is written twice, once under category and fee class and once under centre and
    // patient class. Name and ratio come from the same entry, so the two tables cannot disagree.
    for (const InsClass& k : insClasses) {
        exec(c, QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, MRZFBL) "
                               "VALUES (:cat, :fee, :name, :centre, '0', :ratio)"),
             {{QStringLiteral("cat"), QString::fromLatin1(k.category)}, {QStringLiteral("fee"), k.feeClass},
              {QStringLiteral("name"), QString::fromUtf8(k.name)}, {QStringLiteral("centre"), QString::fromLatin1(k.centre)},
              {QStringLiteral("ratio"), QString::fromLatin1(k.ratio).toDouble()}});
        exec(c, QStringLiteral("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC, BRLBJC, FBMGZ0, SFMLXZ, MZZFSX, MRZFBL) "
                               "VALUES (:centre, :pc, :fee, :name, :name, '990000000000', 1, :ceiling, :ratio)"),
             {{QStringLiteral("centre"), QString::fromLatin1(k.centre)}, {QStringLiteral("pc"), QString::fromLatin1(k.patientClass)},
              {QStringLiteral("fee"), k.feeClass}, {QStringLiteral("name"), QString::fromUtf8(k.name)},
              {QStringLiteral("ceiling"), *his::Money::parse(QString::fromLatin1(k.ceiling))},
              {QStringLiteral("ratio"), QString::fromLatin1(k.ratio).toDouble()}});
    }

    // The ids are the values used in BaseItem's invoiceItem; an id used there but not listed here
    // would leave charge items without an invoice item.
    const std::tuple<int, const char*, const char*> invoiceItems[] = {
        {1, "西药费", "01"}, {2, "中成药费", "02"}, {3, "检查费", "03"}, {4, "化验费", "04"},
        {5, "治疗费", "05"}, {6, "材料费", "06"}, {7, "挂号费", "07"}, {8, "诊查费", "08"}};
    for (const auto& [id, name, code] : invoiceItems)
        exec(c, QStringLiteral("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000, SYBZ00) VALUES (:id, :name, :code, '0')"),
             {{QStringLiteral("id"), id}, {QStringLiteral("name"), QString::fromUtf8(name)},
              {QStringLiteral("code"), QString::fromLatin1(code)}});

    // Item ids: base item b, variant v -> 100000 + b * 100 + v; codes "XX" + invoice code + serial.
    int serial = 0;
    const int baseCount = int(std::size(BaseItems));
    for (int b = 0; b < baseCount; ++b) {
        const BaseItem& base = BaseItems[b];
        // Drugs (1, 2), registration and consultation (7, 8) and the item priced "0" get one row,
        // the rest ten. With 31 base items that makes 220 rows. Wrapping the price in QByteArray
        // compares the text; comparing the plain pointers would compare addresses.
        const int variants = base.invoiceItem <= 2 || base.invoiceItem >= 7 || QByteArray(base.price) == "0" ? 1 : int(std::size(Variants));
        for (int v = 0; v < variants; ++v) {
            ++serial;
            // Base item 3, 血常规, in variant 2, (急诊), becomes 100302.
            const qint64 id = 100000 + b * 100 + v;
            // An unreadable price in the table would be dereferenced here without a check. For the
            // step, multiplying by v comes before dividing by ten, so little is lost in integer
            // division: 18.00 in variant 2 is 18.00 + 3.60 = 21.60.
            const his::Money basePrice = *his::Money::parse(QString::fromLatin1(base.price));
            // Variants cost a tenth more per step, kept to the fen.
            const his::Money price = his::Money::fromUnits(basePrice.units() + basePrice.units() * v / 10).rounded(2);
            // The variant number is added to the search codes, so 血常规(急诊) is found as XCG2 and not
            // mixed up with XCG. The item code is the invoice item in two digits and the serial in
            // four: three rows come before 血常规, which makes its plain form 040004 and this variant
            // 040006.
            exec(c, QStringLiteral("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, PYSM00, WBSM00, DW0000, BH0000, GG0000, "
                                   "XH0000, FYID00, JSXM00, FLAG00) VALUES (:id, :name, :price, :fp, :py, :wb, :unit, :code, :pack, "
                                   ":xh, '0', '0', '0')"),
                 {{QStringLiteral("id"), id},
                  {QStringLiteral("name"), QString::fromUtf8(base.name) + QString::fromUtf8(Variants[v])},
                  {QStringLiteral("price"), price},
                  {QStringLiteral("fp"), base.invoiceItem},
                  {QStringLiteral("py"), QString::fromLatin1(base.pinyin) + (v ? QString::number(v) : QString())},
                  {QStringLiteral("wb"), QString::fromLatin1(base.wubi) + (v ? QString::number(v) : QString())},
                  {QStringLiteral("unit"), QString::fromUtf8(base.unit)},
                  {QStringLiteral("code"), QStringLiteral("%1%2").arg(base.invoiceItem, 2, 10, QChar(u'0')).arg(serial, 4, 10, QChar(u'0'))},
                  {QStringLiteral("pack"), QString::fromUtf8(base.packSize)},
                  {QStringLiteral("xh"), serial}});
            // Insurance catalogue items for the insured class: drugs and exams 10%, treatments 20%,
            // materials wholly self-paid; the public class pays a tenth less on treatments.
            const bool covered = base.invoiceItem != 6 && base.invoiceItem != 7;
            // Materials (6) and registration (7) get no catalogue row for the insured class at
            // all, rather than a row with a ratio of 1.
            if (covered) {
                const char* ratio = base.invoiceItem == 5 ? "0.2" : "0.1";
                // The insurance code is made from the item id, for example YB100302, so each
                // variant has its own, while the insurance name is the base name without the
                // variant's suffix.
                exec(c, QStringLiteral("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, YBXMBH, YBXMMC, SFYBXM, SFSX00, SFYP00, "
                                       "ZFBL00, JMBL00, SCZFJE) VALUES (:id, 3, '1', 'A', :code, :name, 'Y', '甲', :drug, :ratio, 0, 0)"),
                     {{QStringLiteral("id"), id}, {QStringLiteral("code"), QStringLiteral("YB%1").arg(id)},
                      {QStringLiteral("name"), QString::fromUtf8(base.name)},
                      {QStringLiteral("drug"), base.invoiceItem <= 2 ? QStringLiteral("Y") : QStringLiteral("N")},
                      {QStringLiteral("ratio"), QString::fromLatin1(ratio).toDouble()}});
            }
            // Treatments get a second row under the same item id, told apart by fee class, centre
            // and patient class. Readers of BM_YBSFDY therefore have to select by class as well as
            // by item.
            if (base.invoiceItem == 5)
                exec(c, QStringLiteral("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, SFYBXM, ZFBL00, JMBL00, SCZFJE) "
                                       "VALUES (:id, 2, '0', '0', 'N', 0.2, 0.1, 0)"),
                     {{QStringLiteral("id"), id}});
        }
    }

    struct Package {
        int id;
        const char* code;
        const char* name;
        const char* py;
        const char* wb;
        // The department that carries out the package, or 0 for none.
        int dept;
        // The first number is a position in BaseItems, not an item id: 5 means 肝功能 and becomes
        // item 100500. The variant is always 0.
        std::vector<std::pair<int, const char*>> lines; // base item, quantity
    };
    const Package packages[] = {
        {1, "ZH01", "血常规+尿常规", "XCGNCG", "TIFNIF", 206, {{3, "1"}, {4, "1"}}},
        {2, "ZH02", "生化全套", "SHQT", "TWWD", 206, {{5, "1"}, {6, "1"}, {7, "2"}}},
        {3, "ZH03", "静脉输液套", "JMSYT", "GELD", 209, {{15, "1"}, {23, "1"}, {22, "2"}}},
        {4, "ZH04", "体检基础套餐", "TJJCTC", "WSDM", 0, {{3, "1"}, {8, "1"}, {9, "1"}, {10, "1"}}},
        {5, "ZH05", "清创换药套", "QCHYT", "IWRD", 202, {{17, "1"}, {16, "3"}, {22, "1"}}},
    };
    for (const Package& p : packages) {
        exec(c, QStringLiteral("INSERT INTO BM_ZHSFXM (ZHXMID, ZHXMBH, ZHXMMC, PYSM00, WBSM00, FYID00, BZ0000) "
                               "VALUES (:id, :code, :name, :py, :wb, '0', :remark)"),
             {{QStringLiteral("id"), p.id}, {QStringLiteral("code"), QString::fromLatin1(p.code)},
              {QStringLiteral("name"), QString::fromUtf8(p.name)}, {QStringLiteral("py"), QString::fromLatin1(p.py)},
              {QStringLiteral("wb"), QString::fromLatin1(p.wb)}, {QStringLiteral("remark"), QString::fromUtf8(p.name)}});
        // The same formula as for the charge items, with variant 0. A position beyond the end of
        // BaseItems would give the id of an item that does not exist.
        for (const auto& [base, qty] : p.lines)
            exec(c, QStringLiteral("INSERT INTO BM_ZHXMMX (ZHXMID, SFXMID, SFCS00) VALUES (:id, :item, :qty)"),
                 {{QStringLiteral("id"), p.id}, {QStringLiteral("item"), 100000 + base * 100},
                  {QStringLiteral("qty"), QString::fromLatin1(qty).toDouble()}});
        // The package for physical examinations has department 0 and so gets no row here.
        if (p.dept)
            exec(c, QStringLiteral("INSERT INTO XT_KSZXXM (ZLXMID, ZXKSBH) VALUES (:id, :dept)"),
                 {{QStringLiteral("id"), p.id}, {QStringLiteral("dept"), p.dept}});
    }

    // A registration may be charged on the day it was made and the two days after.
    exec(c, QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000) VALUES ('GHYXTS', '3', :note)"),
         {{QStringLiteral("note"), QStringLiteral("挂号有效天数")}});

    // Patients and their registrations of today.
    struct Patient {
        qint64 id;
        const char* name;
        const char* sex;
        const char* birth;
        int feeClass;
        const char* insCategory;
        // Empty for all but the insured patient.
        const char* insId;
    };
    const Patient patients[] = {{900001, "王小明", "男", "19800312", DemoFeeClassSelfPay, "0", ""},
                                {900002, "李秀英", "女", "19651107", DemoFeeClassInsured, "1", "440100196511070021"},
                                {900003, "赵建国", "男", "19550620", DemoFeeClassPublic, "0", ""},
                                {900004, "孙丽", "女", "19920101", DemoFeeClassContract, "0", ""},
                                {900005, "周子涵", "男", "20180815", DemoFeeClassSelfPay, "0", ""}};
    // Read once, so that registrations, registration numbers and the open bill share one date even
    // if the seeding runs past midnight.
    const QDateTime now = c.serverNow();
    const QString today = now.date().toString(QStringLiteral("yyyyMMdd"));
    int n = 0;
    for (const Patient& p : patients) {
        // Counts from 1 and drives three values: the first patient gets registration 800001, a
        // number ending in 0001 and the time 08:15. The minutes are 10 + 5n, so a tenth patient
        // would get 08:60.
        ++n;
        // :ins fills both the insurance id and the card number; the insured patient's card number
        // is replaced by an update further down.
        exec(c, QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00) "
                               "VALUES (:id, :record, :name, :sex, :birth, :fee, :cat, :ins, :ins)"),
             {{QStringLiteral("id"), p.id}, {QStringLiteral("record"), QStringLiteral("BL%1").arg(p.id)},
              {QStringLiteral("name"), QString::fromUtf8(p.name)}, {QStringLiteral("sex"), QString::fromUtf8(p.sex)},
              {QStringLiteral("birth"), QString::fromLatin1(p.birth)}, {QStringLiteral("fee"), p.feeClass},
              {QStringLiteral("cat"), QString::fromLatin1(p.insCategory)}, {QStringLiteral("ins"), QString::fromLatin1(p.insId)}});
        exec(c, QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00) "
                               "VALUES (:id, :no, :patient, 1, :date, :time, :fee)"),
             {{QStringLiteral("id"), 800000 + n}, {QStringLiteral("no"), today + QStringLiteral("%1").arg(n, 4, 10, QChar(u'0'))},
              {QStringLiteral("patient"), p.id}, {QStringLiteral("date"), today},
              {QStringLiteral("time"), QStringLiteral("08:%1:00").arg(10 + n * 5)}, {QStringLiteral("fee"), p.feeClass}});
    }

    // The insured patient holds his own insurance card, works, and has an insurance account.
    exec(c, QStringLiteral("UPDATE BM_BRXXB0 SET YBKH00 = :card, YBBRLB = 'A', BRZTQK = :state, TYDWMC = :unit WHERE BRID00 = 900002"),
         {{QStringLiteral("card"), QStringLiteral("YBK20021")}, {QStringLiteral("state"), QStringLiteral("在职")},
          {QStringLiteral("unit"), QStringLiteral("广州市第一机械厂")}});
    // Gives every patient in the table who has no class the default "0", not just the five above.
    // Patient 900002 already has "A" and is left alone.
    exec(c, QStringLiteral("UPDATE BM_BRXXB0 SET YBBRLB = '0' WHERE YBBRLB IS NULL"), {});
    exec(c, QStringLiteral("UPDATE BM_BRXXB0 SET TYDWMC = :unit WHERE BRID00 = 900004"),
         {{QStringLiteral("unit"), QStringLiteral("华南电力公司")}});
    // Accounts: deposits (class 1) and the contract unit's account (class 4).
    struct Account {
        qint64 patient;
        // The same number for a patient may appear once per class; the contract patient 900004 has
        // class 4 and no deposit account.
        int accountClass;
        const char* cash;
        const char* transfer;
        const char* arrears;
        const char* insurance;
    };
    // Patients 900003 and 900005 get no account row here, which gives cases without any balance.
    const Account accounts[] = {{900001, 1, "80.00", "0", "0", "0"},
                                {900002, 1, "500.00", "0", "0", "1234.56"},
                                {900004, 4, "200.00", "300.00", "100.00", "0"}};
    // The total is computed, not typed, so it equals cash plus transfer: 200.00 + 300.00 = 500.00
    // for 900004. Arrears of 100.00 are stored beside it and not subtracted.
    for (const Account& a : accounts) {
        const his::Money cash = *his::Money::parse(QString::fromLatin1(a.cash));
        const his::Money transfer = *his::Money::parse(QString::fromLatin1(a.transfer));
        exec(c, QStringLiteral("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, YBZHYE, SFDJ00, YBSBK0) "
                               "VALUES (:id, :class, :total, :cash, :transfer, :arrears, :ins, '0', '0')"),
             {{QStringLiteral("id"), a.patient}, {QStringLiteral("class"), a.accountClass},
              {QStringLiteral("total"), cash + transfer}, {QStringLiteral("cash"), cash}, {QStringLiteral("transfer"), transfer},
              {QStringLiteral("arrears"), *his::Money::parse(QString::fromLatin1(a.arrears))},
              {QStringLiteral("ins"), *his::Money::parse(QString::fromLatin1(a.insurance))}});
    }
    // The first visit's registration and consultation fees are still to be paid at the cash desk.
    const QString firstVisit = today + QStringLiteral("0001");
    // The total of 6 must equal the two lines below, 1.00 + 5.00. JZDH00 is 0 because no
    // settlement exists yet, and the time is that of the first registration, 08:15.
    exec(c, QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
                           "JZJE00, GFJE00, CZRQ00, CZSJ00) VALUES (700001, 0, 0, :no, 800001, 900001, :name, 1, 6, 6, 0, 0, :date, '08:15:00')"),
         {{QStringLiteral("no"), firstVisit}, {QStringLiteral("name"), QStringLiteral("王小明")}, {QStringLiteral("date"), today}});
    // Items 100000 and 100100 are base items 0 and 1 in variant 0. Names and prices are repeated
    // here, so a new price in BaseItems has to be entered here and in the bill's total too.
    const std::tuple<int, qint64, const char*, const char*> regLines[] = {{1, 100000, "挂号费", "1.00"}, {2, 100100, "诊查费", "5.00"}};
    for (const auto& [mx, item, name, price] : regLines) {
        const his::Money amount = *his::Money::parse(QString::fromLatin1(price));
        // With a quantity of 1 the bound :price can serve as unit price, line total and self-paid
        // amount alike; a larger quantity would need separate values.
        exec(c, QStringLiteral("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, "
                               "JZJE00, GFJE00, QZFJE0, ZFBL00, ZXKS00, ZXYS00, CZRQ00, CZSJ00) VALUES (700001, :mx, :item, :name, :unit, "
                               ":unit, :price, 1, :price, :price, 0, 0, 0, 1, 201, 3001, :date, '08:15:00')"),
             {{QStringLiteral("mx"), mx}, {QStringLiteral("item"), item}, {QStringLiteral("name"), QString::fromUtf8(name)},
              {QStringLiteral("unit"), QStringLiteral("次")}, {QStringLiteral("price"), amount}, {QStringLiteral("date"), today}});
    }
    // Both calls stand last, when the departments, items, patients and accounts above are already
    // in place.
    seedImportDemoData(c);
    seedRepricingDemoData(c);
}

} // namespace his::charge
