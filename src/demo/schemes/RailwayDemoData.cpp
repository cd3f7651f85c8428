/*
 * Sets up an insurance scheme from nothing and puts three patients into it, each with a
 * registration of today. The fee class and its two scheme rows come first, then patients and
 * visits in one loop, then the disease catalogue, the hospital diagnoses that point into it, and
 * one diagnosis for the ordinary visit. The inserts run directly on the connection, without a save
 * scope of their own.
 */
#include "RailwayDemoData.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace his::schemes {

void seedRailwayDemoData(db::Connection& c)
{
    const QString today = c.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    c.exec(QStringLiteral("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFDYFP, XH0000, SFYX00) VALUES (:id, '广铁医保', 'Y', :id, 'Y')"),
           {{QStringLiteral("id"), DemoFeeClassRailway}});
    // The letter T links the rows: patients carry it in YBLB00, and this row leads on to the
    // scheme's own class T.
    c.exec(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, MRZFBL) "
                          "VALUES ('T', :fee, '广铁医保', 'T', '0', 1)"),
           {{QStringLiteral("fee"), DemoFeeClassRailway}});
    // Completes the pair T and '0' that the patients below carry in YBLB00 and YBBRLB.
    c.exec(QStringLiteral("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC, BRLBJC, FBMGZ0, SFMLXZ, MZZFSX, MRZFBL) "
                          "VALUES ('T', '0', :fee, '广铁医保', '广铁医保', '990000000000', 1, 0, 1)"),
           {{QStringLiteral("fee"), DemoFeeClassRailway}});
    // The suffix repeats the last four digits of the id and ends the registration number, so a
    // changed id needs its suffix changed too.
    struct Patient {
        qint64 id;
        const char* name;
        const char* sex;
        const char* suffix;
    };
    const Patient patients[] = {{DemoRailwayOrdinaryPatient, "路普通", "男", "0761"},
                                {DemoRailwayChronicPatient, "路门慢", "女", "0762"},
                                {DemoRailwaySpecialPatient, "路门特", "男", "0763"}};
    for (const Patient& p : patients) {
        // Names and sex are Chinese literals and go through fromUtf8; the suffix below holds
        // digits only, for which fromLatin1 is enough.
        c.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBBRLB, BRZTQK) "
                              "VALUES (:id, :record, :name, :sex, '19650505', :fee, 'T', '0', '在职')"),
               {{QStringLiteral("id"), p.id},
                {QStringLiteral("record"), QStringLiteral("BL%1").arg(p.id)},
                {QStringLiteral("name"), QString::fromUtf8(p.name)},
                {QStringLiteral("sex"), QString::fromUtf8(p.sex)},
                {QStringLiteral("fee"), DemoFeeClassRailway}});
        // The patient's id is also the visit's id, which the diagnosis at the end relies on. The
        // number is the date and the suffix, such as 202603150761.
        c.exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, GHKS00, JZKS00, "
                              "GHYXM0, LBBH00) VALUES (:id, :no, :patient, 1, :date, '09:20:00', :fee, 201, 201, '收费员', 0)"),
               {{QStringLiteral("id"), p.id},
                {QStringLiteral("no"), today + QString::fromLatin1(p.suffix)},
                {QStringLiteral("patient"), p.id},
                {QStringLiteral("date"), today},
                {QStringLiteral("fee"), DemoFeeClassRailway}});
    }
    // The catalogue goes in before the hospital diagnoses that name its codes.
    c.exec(QStringLiteral("INSERT INTO SF_GTICD9 (GTICD9, JBMC00, PYSM00, WBSM00) VALUES "
                          "('GT001', '高血压病', 'GXYB', 'YGDU'), ('GT002', '糖尿病', 'TNB', 'OIU'), "
                          "('GT003', '急性上呼吸道感染', 'JXSHXDGR', 'QNHK')"));
    // Two diagnoses map to GT001 and GT002. R50.901 has a null GTICD9, which gives the demo a
    // diagnosis without a railway counterpart.
    c.exec(QStringLiteral("INSERT INTO XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00, GTICD9) VALUES "
                          "('I10.X01', '原发性高血压', 'YFXGXY', 'DNYY', 'GT001'), "
                          "('E11.901', '2型糖尿病', 'XTNB', 'GOIU', 'GT002'), ('R50.901', '发热', 'FR', 'NR', NULL)"));
    // I10.X01 leads to GT001 through the mapping above. The chronic and special visits get no
    // diagnosis here.
    c.exec(QStringLiteral("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, ICD900, ZDMSMC) VALUES (:id, :visit, 'I10.X01', '原发性高血压')"),
           {{QStringLiteral("id"), DemoRailwayOrdinaryPatient}, {QStringLiteral("visit"), DemoRailwayOrdinaryPatient}});
}

} // namespace his::schemes
