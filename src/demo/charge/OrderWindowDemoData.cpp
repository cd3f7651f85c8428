/*
 * Fills the tables an order window reads: orderable items, their links to charge items, sub-items
 * and departments, then diagnoses, a site, a system parameter, registration classes and two
 * visits. Each group is a small local table walked by a loop that binds one row per insert. The
 * groups hang together only by ids, so an id changed in one place has to change in the link tables
 * too. The charge items themselves must already exist from the general charge data.
 */
#include "OrderWindowDemoData.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace his::charge {

namespace {

// The demo charge item of BaseItems index `base` (seedChargeDemoData).
qint64 chargeItem(int base)
{
    // Ids step by 100 from 100000, so index 3 gives 100300 and index 10 gives 101000. The formula
    // has to match the one used where the charge items are created.
    return 100000 + base * 100;
}

} // namespace

void seedOrderWindowDemoData(db::Connection& c)
{
    // One orderable item. A fixedDept of 0 means no department is set on the item itself; for some
    // items the link tables further down supply it instead.
    struct Item {
        int id;
        const char* code;
        const char* name;
        const char* py;
        const char* ownDept; // "Y" the ordering department executes it
        int fixedDept;
        const char* fixedSub;
        int chargeBase; // 0: charged through its sub-items
    };
    const Item items[] = {{DemoYjBloodItem, "YJ5101", "血常规检查", "XCGJC", "N", 206, "N", 3},
                          {DemoYjLiverKidneyItem, "YJ5102", "肝肾功能", "GSGN", "N", 0, "N", 0},
                          {DemoYjLiverSubItem, "YJ5111", "肝功能", "GGN", "N", 0, "Y", 5},
                          {DemoYjKidneySubItem, "YJ5112", "肾功能", "SGN", "N", 0, "N", 6},
                          {DemoYjUltrasoundItem, "YJ5103", "腹部B超检查", "FBBCJC", "N", 0, "N", 10},
                          {DemoYjEcgItem, "YJ5104", "心电图检查", "XDTJC", "Y", 0, "N", 8}};
    // The mnemonic is bound once but fills two code columns, PYSM00 and WBSM00, so both hold the
    // same text.
    for (const Item& i : items) {
        c.exec(QStringLiteral("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMBH, ZLXMJC, PYSM00, WBSM00, DLKSZX, ZXKS00, GDXMBZ, SFYXSQ, JGDW00, "
                              "FYID00) VALUES (:id, :code, :name, :py, :py, :own, :dept, :fixed, 'Y', :unit, '0')"),
               {{QStringLiteral("id"), i.id}, {QStringLiteral("code"), QString::fromLatin1(i.code)},
                {QStringLiteral("name"), QString::fromUtf8(i.name)}, {QStringLiteral("py"), QString::fromLatin1(i.py)},
                {QStringLiteral("own"), QString::fromLatin1(i.ownDept)}, {QStringLiteral("dept"), i.fixedDept},
                {QStringLiteral("fixed"), QString::fromLatin1(i.fixedSub)}, {QStringLiteral("unit"), QStringLiteral("U/L")}});
        // The panel item 5102 has base 0 and gets no charge link of its own; its price comes from
        // sub-items 5111 and 5112 through bases 5 and 6. As 0 means "none", charge item 100000
        // can't be linked from this table.
        if (i.chargeBase)
            c.exec(QStringLiteral("INSERT INTO BM_ZLXMSF (ZLXMID, SFXMID, SFCS00) VALUES (:id, :item, 1)"),
                   {{QStringLiteral("id"), i.id}, {QStringLiteral("item"), chargeItem(i.chargeBase)}});
    }
    // Writes the pairs 5102-5111 and 5102-5112. Both sub-items were inserted as full items above,
    // so they carry their own charge links.
    for (int sub : {DemoYjLiverSubItem, DemoYjKidneySubItem})
        c.exec(QStringLiteral("INSERT INTO BM_ZLXMMX (SJXMID, ZXMID0) VALUES (:item, :sub)"),
               {{QStringLiteral("item"), DemoYjLiverKidneyItem}, {QStringLiteral("sub"), sub}});
    // Routes the panel by requesting department: ordered in 201, it is executed in 206. The item
    // row holds no department, so this row is what supplies one.
    c.exec(QStringLiteral("INSERT INTO XT_XMFWFX (ZLXMID, JSXMKS, SQXMKS) VALUES (:item, 206, 201)"),
           {{QStringLiteral("item"), DemoYjLiverKidneyItem}});
    // Two rows for one item leave a choice between departments 207 and 208, unlike the blood
    // count, whose single department stands on the item row.
    for (int dept : {207, 208})
        c.exec(QStringLiteral("INSERT INTO XT_KSZXXM (ZLXMID, ZXKSBH) VALUES (:item, :dept)"),
               {{QStringLiteral("item"), DemoYjUltrasoundItem}, {QStringLiteral("dept"), dept}});

    const std::pair<const char*, const char*> diagnoses[] = {{"J06.9", "急性上呼吸道感染"}, {"K29.7", "胃炎"}};
    for (const auto& [code, name] : diagnoses)
        c.exec(QStringLiteral("INSERT INTO XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00) VALUES (:code, :name, :code, :code)"),
               {{QStringLiteral("code"), QString::fromLatin1(code)}, {QStringLiteral("name"), QString::fromUtf8(name)}});
    c.exec(QStringLiteral("INSERT INTO BM_ZDMS00 (ZDMSH0, ZDMSMC, PYSM00, WBSM00) VALUES ('01', :name, 'FB', 'EU')"),
           {{QStringLiteral("name"), QStringLiteral("腹部")}});
    c.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000, SYXT00) VALUES ('YJ_MXXMSFQX', 'Y', :note, '999')"),
           {{QStringLiteral("note"), QStringLiteral("医技明细项目是否全选")}});

    // The two classes differ in the last value, which goes to GHQXBZ: 0 for class 61 and 2 for
    // class 62. The visits below pick their class by these ids.
    const std::tuple<int, const char*, int> classes[] = {{61, "普通号(医技)", 0}, {62, "义诊号", 2}};
    for (const auto& [id, name, limit] : classes)
        c.exec(QStringLiteral("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, GHQXBZ, SFYX00) VALUES (:id, :name, :limit, 'Y')"),
               {{QStringLiteral("id"), id}, {QStringLiteral("name"), QString::fromUtf8(name)}, {QStringLiteral("limit"), limit}});

    const QString today = c.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    struct Visit {
        int patient;
        int visit;
        const char* suffix;
        const char* name;
        const char* sex;
        const char* birth;
        int regClass;
    };
    // The first visit is in class 61 and the second in class 62, and that decides which of them
    // may order. Apart from this both get the same department, doctor, time and fee class.
    const Visit visits[] = {{DemoYjPatient, DemoYjVisit, DemoYjVisitSuffix, "钱立新", "男", "19700505", 61},
                            {DemoYjRefusedPatient, DemoYjRefusedVisit, DemoYjRefusedVisitSuffix, "吴晓梅", "女", "19881212", 62}};
    for (const Visit& v : visits) {
        c.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBBRLB, ZYZT00) "
                              "VALUES (:id, :record, :name, :sex, :birth, 1, '0', '0', '0')"),
               {{QStringLiteral("id"), v.patient}, {QStringLiteral("record"), QStringLiteral("BL%1").arg(v.patient)},
                {QStringLiteral("name"), QString::fromUtf8(v.name)}, {QStringLiteral("sex"), QString::fromUtf8(v.sex)},
                {QStringLiteral("birth"), QString::fromLatin1(v.birth)}});
        // The registration number is the server's date followed by the visit's suffix, for example
        // eight date digits and "0061". It changes from day to day, so a lookup has to build it
        // from the date and the suffix constant.
        c.exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, GHKS00, JZKS00, JZYS00, "
                              "JZYSXM) VALUES (:id, :no, :patient, :class, :date, '09:00:00', 1, 201, 201, 3001, :doctor)"),
               {{QStringLiteral("id"), v.visit}, {QStringLiteral("no"), today + QString::fromLatin1(v.suffix)},
                {QStringLiteral("patient"), v.patient}, {QStringLiteral("class"), v.regClass},
                {QStringLiteral("date"), today}, {QStringLiteral("doctor"), QStringLiteral("陈立")}});
    }
}

} // namespace his::charge
