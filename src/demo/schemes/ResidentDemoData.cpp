#include "ResidentDemoData.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace his::schemes {

// Returns two sections per resident, one for the person and one for the approved diseases, both
// headed by the identity number.
QString residentBridgeDemoScript()
{
    QString script;
    // The third field becomes ZYYILCBZT: 1 for the first and last resident, 2 for the paused and 3
    // for the stopped one. The card numbers end in the same four digits as the registrations
    // seeded below.
    const std::tuple<const char*, const char*, const char*, const char*> people[] = {
        {DemoPanyuResidentIdNo, "JM0691", "1", "李居民"},
        {DemoPanyuResidentPausedIdNo, "JM0692", "2", "周暂停"},
        {DemoPanyuResidentStoppedIdNo, "JM0693", "3", "吴终止"},
        {DemoPanyuResidentPackageIdNo, "JM0694", "1", "陈门特"}};
    // All four values are put in by a single arg call, so text inside one value is not taken as a
    // placeholder for the next. In %2A the placeholder ends before the letter, so card JM0691
    // gives the approval numbers JSJM0691A and JSJM0691B, distinct for each resident and disease.
    // Count must match the number of rows.
    for (const auto& [id, card, state, name] : people)
        script += QStringLiteral("[PERSON:%1]\nGMSFHM=%1\nZKBH=%2\nXM=%4\nXB=1\nCSRQ=19500101\nRYLB=6\nZYYILCBRQ=20100101\n"
                                 "ZYYILCBZT=%3\nZYYLKBJE=800.00\nJISFS=1\n[DISEASES:%1]\nCount=2\n"
                                 "Row1=TZDXSPH=JS%2A|BZDM=M01|KSSJ=20260101|ZZSJ=20261231|DXLB=1|DJBZ=0\n"
                                 "Row2=TZDXSPH=JS%2B|BZDM=M02|KSSJ=20260301|ZZSJ=20261231|DXLB=1|DJBZ=0\n")
                      .arg(QString::fromLatin1(id), QString::fromLatin1(card), QString::fromLatin1(state), QString::fromUtf8(name));
    return script;
}

void seedResidentDemoData(db::Connection& c)
{
    const QString today = c.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    const int fee = DemoFeeClassPanyuResident;
    c.exec(QStringLiteral("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFDYFP, XH0000, SFYX00) VALUES (:id, '番禺居民医保', 'Y', :id, 'Y')"),
           {{QStringLiteral("id"), fee}});
    // The letter J ties the scheme together: patients carry it in YBLB00 and this row leads to the
    // class J with the number '0' below.
    c.exec(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, MRZFBL) "
                          "VALUES ('J', :fee, '番禺居民医保', 'J', '0', 1)"),
           {{QStringLiteral("fee"), fee}});
    c.exec(QStringLiteral("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC, BRLBJC, FBMGZ0, SFMLXZ, MZZFSX, MRZFBL) "
                          "VALUES ('J', '0', :fee, '番禺居民医保', '番禺居民医保', '990000000000', 1, 0, 1)"),
           {{QStringLiteral("fee"), fee}});
    // The last field is the ending of the registration number; the bill and the prescriptions
    // below spell the same endings out again as literals.
    const std::tuple<qint64, const char*, const char*, const char*> people[] = {
        {DemoPanyuResidentPatient, "李居民", DemoPanyuResidentIdNo, "0691"},
        {DemoPanyuResidentPausedPatient, "周暂停", DemoPanyuResidentPausedIdNo, "0692"},
        {DemoPanyuResidentStoppedPatient, "吴终止", DemoPanyuResidentStoppedIdNo, "0693"},
        {DemoPanyuResidentPackagePatient, "陈门特", DemoPanyuResidentPackageIdNo, "0694"}};
    for (const auto& [id, name, idNo, no] : people) {
        // BRZJBH takes the identity number under which the script holds the person's sections.
        c.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBBRLB, BRZJBH, BRZTQK) "
                              "VALUES (:id, :record, :name, '男', '19500101', :fee, 'J', '0', :idNo, '居民')"),
               {{QStringLiteral("id"), id},
                {QStringLiteral("record"), QStringLiteral("BL%1").arg(id)},
                {QStringLiteral("name"), QString::fromUtf8(name)},
                {QStringLiteral("fee"), fee},
                {QStringLiteral("idNo"), QString::fromLatin1(idNo)}});
        // One id serves as both patient and visit, which is why the bill and prescriptions below
        // bind a single value for the two columns.
        c.exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, GHKS00, JZKS00, "
                              "GHYXM0, LBBH00) VALUES (:id, :no, :patient, 1, :date, '09:20:00', :fee, 201, 201, '收费员', 0)"),
               {{QStringLiteral("id"), id},
                {QStringLiteral("no"), today + QString::fromLatin1(no)},
                {QStringLiteral("patient"), id},
                {QStringLiteral("date"), today},
                {QStringLiteral("fee"), fee}});
    }
    // The paying resident's registration fee is still to be paid at the cash desk.
    c.exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, "
                          "JZJE00, GFJE00, CZRQ00, CZSJ00) VALUES (700691, 0, 0, :no, :visit, :visit, '李居民', :fee, 1, 1, 0, 0, "
                          ":date, '09:20:00')"),
           {{QStringLiteral("no"), today + QStringLiteral("0691")},
            {QStringLiteral("visit"), DemoPanyuResidentPatient},
            {QStringLiteral("fee"), fee},
            {QStringLiteral("date"), today}});
    // The line belongs to bill 700691 above through DJH000 and carries its whole amount of 1, so
    // bill and line have to be changed together.
    c.exec(QStringLiteral("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, "
                          "JZJE00, GFJE00, QZFJE0, ZFBL00, ZXKS00, ZXYS00, CZRQ00, CZSJ00) VALUES (700691, 1, 100000, '挂号费', '次', "
                          "'次', 1, 1, 1, 1, 0, 0, 0, 1, 201, 3001, :date, '09:20:00')"),
           {{QStringLiteral("date"), today}});
    // M01 and M02 are the diseases the script approves for each resident; M03 is in the list
    // without any approval.
    c.exec(QStringLiteral("INSERT INTO BM_PYJMBZ (BZDM00, BZMC00, JCXMLB) VALUES ('M01', '高血压', '0'), ('M02', '糖尿病', '0'), "
                          "('M03', '慢性阻塞性肺疾病', '0')"));
    // The paused resident's doctor wrote a herbal prescription of two decoctions, which comes into
    // the residents' window with a decoction fee per decoction.
    const QString rx = today + QStringLiteral("692");
    // The prescription number ends in three digits and the registration number in four: on
    // 20260315 they are 20260315692 and 202603150692. ZYDJS0 holds the two decoctions, while
    // ZYDJFY starts at 0.
    c.exec(QStringLiteral("INSERT INTO YF_MZCF00 (CFLSH0, SFXJJZ, CFZT00, BRID00, GHID00, GHH000, BRXM00, XB0000, ZYDJS0, ZYMRCS, "
                          "YPDLBH, YFBMBH, YSGZH0, YSXM00, SRRQ00, SRSJ00, ZYDJFY, THBZ00) VALUES (:rx, '0', '0', :patient, "
                          ":patient, :reg, '周暂停', '男', 2, 2, '2', 210, 3006, '郑强', :today, '09:40:00', 0, '0')"),
           {{QStringLiteral("rx"), rx},
            {QStringLiteral("patient"), DemoPanyuResidentPausedPatient},
            {QStringLiteral("reg"), today + QStringLiteral("0692")},
            {QStringLiteral("today"), today}});
    // The line hangs on the prescription by the same :rx value; 2 units at 11.00 come to 22.00.
    c.exec(QStringLiteral("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, CFDW00, LSDJ00, YPZSL0, ZFBL00, GFJE00, "
                          "QZFJE0, THBZ00) VALUES (600692, :rx, 102800, '板蓝根颗粒', '10g*20袋', '袋', 11.00, 2, 1, 0, 0, '0')"),
           {{QStringLiteral("rx"), rx}});
    // A cabinet package of the western pharmacy that the residents' special outpatient uploads as
    // its three parts (the pharmacy's amoxicillin, cefixime and ibuprofen).
    c.exec(QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YPMC00, YPGG00, YPBM00, PYSM00, WBSM00, LBBH00, KCDW00, JLDW00, MZFYDW, "
                          "ZYFYDW, K2J000, M2J000, Z2J000, LSJ000, GJJ000, MZDJ00, DPDJ00, SJDJ00) VALUES (:id, :name, '1套', "
                          "'GMTC', 'GMTC', 'GMTC', '0', '套', '套', '套', '套', 1, 1, 1, 57.70, 43.60, '0', '0', '0')"),
           {{QStringLiteral("id"), DemoCabinetPackageDrug}, {QStringLiteral("name"), QStringLiteral("感冒套餐")}});
    // The shared GZBH00 in pharmacy 211 holds the package and its parts together. The package row
    // has '1' in FLAG00 and SFSCYB, the three parts have '0'. The parts are named by drug numbers
    // that are not inserted here, so they must already be in the catalogue.
    c.exec(QStringLiteral("INSERT INTO YF_YPCF00 (YFBMBH, GZBH00, YPNM00, FLAG00, SFSCYB, SL0000, LSJ000) VALUES "
                          "(211, 'GZ01', :pack, '1', '1', 1, NULL), (211, 'GZ01', 102400, '0', '0', 1, NULL), "
                          "(211, 'GZ01', 102500, '0', '0', 1, NULL), (211, 'GZ01', 102600, '0', '0', 1, NULL)"),
           {{QStringLiteral("pack"), DemoCabinetPackageDrug}});
    // The special-outpatient resident's prescription: one package.
    const QString packRx = today + QStringLiteral("694");
    // The pharmacy has to be 211, where the package is set up. Unlike the herbal prescription,
    // this one has YPDLBH '0' and no decoctions.
    c.exec(QStringLiteral("INSERT INTO YF_MZCF00 (CFLSH0, SFXJJZ, CFZT00, BRID00, GHID00, GHH000, BRXM00, XB0000, ZYDJS0, ZYMRCS, "
                          "YPDLBH, YFBMBH, YSGZH0, YSXM00, SRRQ00, SRSJ00, ZYDJFY, THBZ00) VALUES (:rx, '0', '0', :patient, "
                          ":patient, :reg, '陈门特', '男', 0, 0, '0', 211, 3001, '陈立', :today, '09:50:00', 0, '0')"),
           {{QStringLiteral("rx"), packRx},
            {QStringLiteral("patient"), DemoPanyuResidentPackagePatient},
            {QStringLiteral("reg"), today + QStringLiteral("0694")},
            {QStringLiteral("today"), today}});
    // The line names the package itself and not its parts. Its price of 57.70 repeats LSJ000 of
    // the package drug, so the two should be kept equal.
    c.exec(QStringLiteral("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, CFDW00, LSDJ00, YPZSL0, ZHL000, ZFBL00, "
                          "GFJE00, QZFJE0, THBZ00) VALUES (600694, :rx, :pack, '感冒套餐', '1套', '套', 57.70, 1, 1, 1, 0, 0, '0')"),
           {{QStringLiteral("rx"), packRx}, {QStringLiteral("pack"), DemoCabinetPackageDrug}});
}

} // namespace his::schemes
