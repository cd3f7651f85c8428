/*
 * Seeds one patient of the "番禺医保" scheme who can be charged today: the fee class, the scheme's
 * category rows, the patient, a visit and a small disease dictionary. The rows hang together
 * through DemoFeeClassPanyuEmployee and the codes 'P' and '0', so a change to one of these has to
 * be made in all of them. The inserts don't look for existing rows, so the function expects a
 * database that hasn't been given them yet. The railway and Panyu summary seeds run at the end on
 * the same connection.
 */
#include "SchemesDemoData.h"
#include "RailwayDemoData.h"
#include "PanyuSummaryDemoData.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace his::schemes {

void seedSchemesDemoData(db::Connection& c)
{
    // The day comes from the database server's clock, so the visit counts as today's for the
    // server even if the workstation's clock differs.
    const QString today = c.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    c.exec(QStringLiteral("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFDYFP, XH0000, SFYX00) VALUES (:id, '番禺医保', 'Y', :id, 'Y')"),
           {{QStringLiteral("id"), DemoFeeClassPanyuEmployee}});
    c.exec(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, MRZFBL) "
                          "VALUES ('P', :fee, '番禺医保', 'P', '0', 1)"),
           {{QStringLiteral("fee"), DemoFeeClassPanyuEmployee}});
    c.exec(QStringLiteral("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC, BRLBJC, FBMGZ0, SFMLXZ, MZZFSX, MRZFBL) "
                          "VALUES ('P', '0', :fee, '番禺医保', '番禺医保', '990000000000', 1, 0, 1)"),
           {{QStringLiteral("fee"), DemoFeeClassPanyuEmployee}});
    // 'P' and '0' here must match the YBZXLB and YBBRLB values inserted above, and :fee the fee
    // class.
    c.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBBRLB, BRZJBH, BRZTQK) "
                          "VALUES (:id, :record, '郭番禺', '男', '19700101', :fee, 'P', '0', :idNo, '在职')"),
           {{QStringLiteral("id"), DemoPanyuEmployeePatient},
            {QStringLiteral("record"), QStringLiteral("BL%1").arg(DemoPanyuEmployeePatient)},
            {QStringLiteral("fee"), DemoFeeClassPanyuEmployee},
            {QStringLiteral("idNo"), QString::fromLatin1(DemoPanyuEmployeeIdNo)}});
    // The visit number is the eight-digit day followed by 0681, twelve characters in all. The
    // visit id equals the patient id, 800681, but the two go into different columns.
    c.exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, GHKS00, JZKS00, "
                          "GHYXM0, LBBH00) VALUES (:id, :no, :patient, 1, :date, '09:10:00', :fee, 201, 201, '收费员', 0)"),
           {{QStringLiteral("id"), DemoPanyuEmployeeVisit},
            {QStringLiteral("no"), today + QStringLiteral("0681")},
            {QStringLiteral("patient"), DemoPanyuEmployeePatient},
            {QStringLiteral("date"), today},
            {QStringLiteral("fee"), DemoFeeClassPanyuEmployee}});
    c.exec(QStringLiteral("INSERT INTO BM_PYBZBM (BZDM00, BZMC00, JCXMLB) VALUES ('B001', '恶性肿瘤放疗', '1'), "
                          "('B002', '肾移植抗排异', '0'), ('B003', '高血压', '0')"));
    seedRailwayDemoData(c);
    seedPanyuSummaryDemoData(c);
}

} // namespace his::schemes
