/*
 * Builds one insured patient with an earlier visit, already settled, and two workbooks in the
 * workstation's folder. Ids and dates are fixed literals rather than sequence numbers and the
 * server's date, and the first workbook quotes the settlement's insurer number, the visit's
 * insurer number and the date. Those values have to stay equal in rows and workbook when one of
 * them is changed.
 */
#include "InsuredQueryDemoData.h"

#include "demo/charge/ChargeDemoData.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/sheet/XlsWorkbook.h"

namespace his::registration {

void seedInsuredQueryDemoData(db::Connection& c)
{
    c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00, YBBRLB, BRZTQK) "
             "VALUES (966001, 'YB966001', '郑保民', '男', '19700315', 3, '1', 'P966001', 'YBK966001', 'A', '退休')"));
    c.exec(S("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC, BRLBJC) VALUES ('1', 'A966', 3, '在职', '在职')"));
    // YBOLD966002 and 20261101 return in the check list below; 966002 is the visit id that the
    // settlement, bill and diagnosis refer to.
    c.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, YBGHH0, THBZ00, GHKS00, JZYS00) "
             "VALUES (966002, 'GH966002', 966001, 1, '20261101', '09:00:00', 3, 'YBOLD966002', '1', 201, 966001)"));

    // The settled bill of the earlier visit, with the doctor's credential and the diagnosis.
    c.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, PYSM00, WBSM00, YGXZ00, YSZJHM) "
             "VALUES (966001, 'D966001', '医保医师', '0', 201, 'YBYS', 'YBYS', '1', 'YSZ966001')"));
    // The bill's lines repeat these ids, names and prices.
    c.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000, GJBM00) VALUES "
             "(966001, '复方甘草片', 8, 1, '盒', 'YB-X966001'), (966002, '维生素C片', 4, 1, '瓶', 'YB-X966002')"));
    // The 12 splits into ZFJE00 2, TCJJZF 6 and GRZHZF 4, and equals the bill's total below.
    // DJ966001 is the number the check list quotes.
    c.exec(S("INSERT INTO SF_JZB000 (JZDH00, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, ZFJE00, TCJJZF, "
             "GRZHZF, JZY000, CZYXM0, FBBH00, YBLB00, CXJZDH) VALUES (966001, 966001, '20261101', '10:00:00', 966002, 'DJ966001', 1, "
             "12, 12, 2, 6, 4, 966001, '医保医师', 3, '1', 0)"));
    c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZID00, BRID00, XM0000, BRFB00, HJJE00) VALUES "
             "(966001, 966001, 1, 966002, 966001, '郑保民', 3, 12)"));
    // The lines add up to the bill, 8 + 4 = 12. KDYS00 966001 points to the doctor's row above,
    // whose YSZJHM holds the credential.
    c.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFBL00, KDYS00) VALUES "
             "(966001, 966001, 966001, '复方甘草片', 8, 1, 8, 0.1, 966001), (966001, 966002, 966002, '维生素C片', 4, 1, 4, 0.1, 966001)"));
    c.exec(S("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ICD900, ZDMSMC) VALUES "
             "(966001, 966002, 'GH966002', 'J06.9', '急性上呼吸道感染')"));

    // The person import's fee class.
    c.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_DRRYFBBH00', :fb, '999')"),
           {{S("fb"), QString::number(charge::DemoFeeClassPublic)}});

    // The lists a clerk opens: the insurer's check list and a student list.
    sheet::WriteXlsWorkbook(
        workstation::filePath(S("医保核对单.xls")),
        {{S("Sheet1"),
          {{S("服务网点"), S("医保单据号"), S("医保挂号号"), S("结算方式"), S("医师姓名"), S("医师证件"), S("校验情况"), S("结算日期"),
            S("科室编码"), S("科室名称")},
           {S("市一院"), S("DJ966001"), S("YBOLD966002"), S("01"), S("医保医师"), S(""), S("医师证件缺失"),
            S("20261101"), S("201"), S("内科门诊")}}}});
    // The CSNY column comes both with a day, 2007-05-01, and without one, 2007-06, so a reader of
    // this list meets both forms.
    sheet::WriteXlsWorkbook(workstation::filePath(S("学生信息.xls")),
                            {{S("学生信息"),
                              {{S("XM"), S("XBMC"), S("XH"), S("CSNY")},
                               {S("林学一"), S("男"), S("2026001"), S("2007-05-01")},
                               {S("林学二"), S("女"), S("2026002"), S("2007-06")},
                               {S("林学三"), S("女"), S(""), S("2007-07-01")}}}});
}

} // namespace his::registration
