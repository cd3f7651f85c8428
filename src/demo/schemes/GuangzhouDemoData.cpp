/*
 * Writes one insured patient, two registrations of today and, on the exchange tables, the
 * insurer's own entry for each of them. The hospital rows and the exchange rows share the
 * patient's name and identity number but not a registration number, which leaves the matching
 * still to be done. The inserts run directly on the connection, without a save scope of their own.
 */
#include "GuangzhouDemoData.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace his::schemes {

void seedGuangzhouDemoData(db::Connection& c)
{
    const QString today = c.serverNow().date().toString(QStringLiteral("yyyyMMdd"));
    c.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBBRLB, YBID00, YBKH00, "
                          "BRZJBH, BRZTQK) VALUES (:id, :record, '陈广州', '男', '19680808', 3, '1', 'A', '440100196808080891', "
                          "'YBK80891', '440100196808080891', '在职')"),
           {{QStringLiteral("id"), DemoGuangzhouPatient}, {QStringLiteral("record"), QStringLiteral("BL%1").arg(DemoGuangzhouPatient)}});
    // The last four digits of the visit complete the registration number, so 800891 on 20260315
    // gives 202603150891. YBGHH0 is '0' on both visits, as no insurer number is attached yet.
    for (const qint64 visit : {DemoGuangzhouVisit, DemoGuangzhouSpecialVisit})
        c.exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, GHKS00, JZKS00, "
                              "YBGHH0, GHYXM0, LBBH00) VALUES (:id, :no, :patient, 1, :date, '09:20:00', 3, 201, 201, '0', '收费员', 0)"),
               {{QStringLiteral("id"), visit},
                {QStringLiteral("no"), today + QStringLiteral("%1").arg(visit % 10000, 4, 10, QChar(u'0'))},
                {QStringLiteral("patient"), DemoGuangzhouPatient},
                {QStringLiteral("date"), today}});
    // The first visit's entry: its number is GZ, the date and 0891.
    c.exec(QStringLiteral("INSERT INTO HIS_MZDJ (JYDJH, XM, XB, RYLB, BQDM, RYRQ, GMSFHM, DWMC, JZLB, DRBZ) "
                          "VALUES (:no, '陈广州', '男', '在职', '内科', :date, '440100196808080891', '广州市第一机械厂', '11', 0)"),
           {{QStringLiteral("no"), QStringLiteral("GZ") + today + QStringLiteral("0891")}, {QStringLiteral("date"), today}});
    // The second visit's entry goes to the other table, with the prefix MT and 0892. Name,
    // identity number and date must stay equal to the patient's rows above.
    c.exec(QStringLiteral("INSERT INTO HIS_ZYDJ (JYDJH, XM, XB, RYLB, BQDM, RYRQ, GMSFHM, DWMC, DRBZ) "
                          "VALUES (:no, '陈广州', '男', '在职', '内科', :date, '440100196808080891', '广州市第一机械厂', 0)"),
           {{QStringLiteral("no"), QStringLiteral("MT") + today + QStringLiteral("0892")}, {QStringLiteral("date"), today}});
}

} // namespace his::schemes
