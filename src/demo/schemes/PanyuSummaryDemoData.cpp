#include "PanyuSummaryDemoData.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QDateTime>

namespace his::schemes {

void seedPanyuSummaryDemoData(db::Connection& c)
{
    // The day before the first of this month is the last day of the previous one, for any month
    // length and across the new year: 15 January 2026 gives 31 December 2025 and the number
    // JM20251231.
    const QDate today = c.serverNow().date();
    // Last month's chronic-disease summary of the residents, as the centre answered it.
    const QDate cutOff = QDate(today.year(), today.month(), 1).addDays(-1);
    const QString number = S("JM") + cutOff.toString(S("yyyyMMdd"));
    c.exec(S("INSERT INTO SF_PYJMYJ (JJYWH, JZLB00, JJJZRQ, CZRQ00, CZSJ00, CZY000) VALUES (:n, '12', :cut, :cut, '17:00:00', 1001)"),
           {{S("n"), number}, {S("cut"), cutOff.toString(S("yyyyMMdd"))}});
    // The fields are disease, kind, visits, total, own part and fund part. Amounts are kept as
    // text and parsed below, where the result is dereferenced unchecked, so each must be a
    // well-formed number.
    const std::tuple<const char*, const char*, int, const char*, const char*, const char*> sums[] = {
        {"M01", "4", 3, "450.00", "15.00", "390.00"}, {"M01", "6", 2, "320.00", "8.00", "280.00"}, {"M02", "6", 1, "180.00", "0", "160.00"}};
    for (const auto& [disease, kind, visits, total, self, fund] : sums)
        c.exec(S("INSERT INTO SF_MMXMHZ (YYBH, JJYWH, JZLB, HZRQ, BZDM, RYLB, RC, YLFYZE, ZFEIZE, JRJSFYZJE, QFJE, JBYLFDZF, JBYLTCZF, "
                 "SQBFJE) VALUES ('440113001', :n, '12', :cut, :disease, :kind, :visits, :total, :self, :total, 0, 0, :fund, :fund)"),
               {{S("n"), number},
                {S("cut"), cutOff.toString(S("yyyyMMdd"))},
                {S("disease"), S(disease)},
                {S("kind"), S(kind)},
                {S("visits"), visits},
                {S("total"), *Money::parse(S(total))},
                {S("self"), *Money::parse(S(self))},
                {S("fund"), *Money::parse(S(fund))}});
    // The amounts fit together: 4.00 + 146.00 makes 150.00, and 16.00 + 130.00 makes the 146.00.
    c.exec(S("INSERT INTO SF_MMXMMX (JJYWH, JZLB, XH, ZGXM, GMSFHM, YBKH, RYLB, BZMC, JZJLH, JZRQ, ZD, YLFYZE, ZFEIJE, JRJSFYZJE, "
             "QFJE, JBYLFDZFJE, JBYLTCZFJE, SQBFJE) VALUES (:n, '12', 1, '李居民', :id, 'JM0691', '6', '高血压', 'JZ1001', :cut, "
             "'高血压', 150.00, 4.00, 146.00, 0, 16.00, 130.00, 130.00)"),
           {{S("n"), number}, {S("id"), S("440126195001012222")}, {S("cut"), cutOff.toString(S("yyyyMMdd"))}});

    // The slips print with the special-outpatient slip template; the summary details with 106.
    for (const auto& [name, value] : {std::pair{"SF_HFLJCYBJSDZDY", "105"}, std::pair{"SF_PYMTJSDZDY", "105"},
                                      std::pair{"SF_XEXMHZMXBZDY", "106"}})
        c.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (:name, :value, '999')"),
               {{S("name"), S(name)}, {S("value"), S(value)}});
}

// Builds the answer as one section of key=value lines, in which a row packs its own fields with
// bars between them.
QString panyuSummaryBridgeDemoScript()
{
    // Count and Details must agree with the numbered rows that follow. JJYWH and HZRQ are empty,
    // so the rows are not bound to one summary. In Row1, 300.00 less 10.00 gives 290.00, which is
    // 30.00 + 260.00; Detail1 repeats these amounts and Detail2 those of Row2, so a changed amount
    // has to be changed in both places.
    return S("[SUMMARY]\nCount=2\n"
             "Row1=YYBH=440113001|JJYWH=|HZRQ=|BZDM=M01|RYLB=4|RC=2|YLFYZE=300.00|ZFEIZE=10.00|JRJSFYZJE=290.00|QFJE=0|"
             "JBYLFDZF=30.00|JBYLTCZF=260.00|SQBFJE=260.00|BZ=\n"
             "Row2=YYBH=440113001|JJYWH=|HZRQ=|BZDM=M02|RYLB=6|RC=1|YLFYZE=100.50|ZFEIZE=0.50|JRJSFYZJE=100.00|QFJE=0|"
             "JBYLFDZF=10.00|JBYLTCZF=90.00|SQBFJE=90.00|BZ=\n"
             "Details=2\n"
             "Detail1=XH=1|ZGXM=李居民|GMSFHM=440126195001012222|YBKH=JM0691|RYLB=4|BZMC=高血压|JZJLH=JZ1001|JZRQ=20261101|"
             "ZD=高血压|YLFYZE=300.00|ZFEIJE=10.00|JRJSFYZJE=290.00|QFJE=0|JBYLFDZFJE=30.00|JBYLTCZFJE=260.00|SQBFJE=260.00|BZ=\n"
             "Detail2=XH=2|ZGXM=陈门特|GMSFHM=440126195401015555|YBKH=JM0694|RYLB=6|BZMC=糖尿病|JZJLH=JZ1002|JZRQ=20261102|"
             "ZD=糖尿病|YLFYZE=100.50|ZFEIJE=0.50|JRJSFYZJE=100.00|QFJE=0|JBYLFDZFJE=10.00|JBYLTCZFJE=90.00|SQBFJE=90.00|BZ=\n");
}

} // namespace his::schemes
