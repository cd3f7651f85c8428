/*
 * Lists hand-in sheets by confirmation state and decides whether an operator may confirm one.
 * listSheets grows its SQL text and the bound parameters side by side, so an optional condition
 * adds both or neither. sheetHospital yields a hospital in the form the filter takes, where empty
 * means no restriction.
 */
#include "SheetConfirmation.h"

#include "platform/core/Text.h"
#include "server/tables/HandIns.h"

namespace his::cashier {

db::ResultSet listSheets(db::Connection& db, const SheetFilter& f)
{
    QString sql = S("SELECT a.JKDH00, a.JKRQ00, a.JKSJ00, a.SFYXM0, a.CZYXM0, a.JKJE00, a.XJJE00, a.ZZJE00, a.YHKJE0, a.ZJJE00, "
                    "a.PJMC00, a.PJQSH0, a.PJZZH0, a.PJZFH0, a.QRRYXM, a.QRRQ00, a.QRSJ00, a.SFY000 FROM VW_SF_JKB000 a WHERE ");
    sql += f.confirmed ? S("EXISTS (SELECT 1 FROM BM_JKQR00 b WHERE b.JKDH00 = a.JKDH00)")
                       : S("NOT EXISTS (SELECT 1 FROM BM_JKQR00 b WHERE b.JKDH00 = a.JKDH00)");
    // The first pair bounds the days, the joined pair cuts the outer days by time: from 20240105
    // 08:00:00, a sheet of 20240105 07:59:59 passes the first and fails the second.
    sql += S(" AND a.JKRQ00 >= :ksrq AND a.JKRQ00 <= :jsrq AND a.JKRQ00 || a.JKSJ00 >= :kssj AND a.JKRQ00 || a.JKSJ00 <= :jssj");
    const QString from = f.from.toString(S("yyyyMMdd")), to = f.to.toString(S("yyyyMMdd"));
    db::Params p{{S("ksrq"), from}, {S("jsrq"), to}, {S("kssj"), from + f.fromTime}, {S("jssj"), to + f.toTime}};
    if (!f.cashierName.trimmed().isEmpty()) {
        sql += S(" AND TRIM(a.SFYXM0) = :sfyxm");
        p.push_back({S("sfyxm"), f.cashierName.trimmed()});
    }
    if (!f.hospital.trimmed().isEmpty()) {
        sql += S(" AND TRIM(a.YYID00) = :yyid");
        p.push_back({S("yyid"), f.hospital.trimmed()});
    }
    return db.query(sql + S(" ORDER BY a.JKDH00, a.PJBH00"), p);
}

QString sheetHospital(const QString& siteHospitalId, const QString& departmentHospitalId)
{
    // Digits sort below "A" as text, so a site "3501" gets no limit.
    return siteHospitalId >= u"A" ? departmentHospitalId.trimmed() : QString();
}

QString confirmRefusal(db::Connection& db, qint64 operatorId, qint64 sheet)
{
    if (!tables::HandIns::mayConfirm(db, operatorId))
        return S("本操作员不能确认");
    // MAX folds the sheet's rows into one value to compare.
    const db::Value cashier = db.queryValue(S("SELECT MAX(SFY000) FROM BM_JKB000 WHERE JKDH00 = :jkdh"), {{S("jkdh"), sheet}});
    if (cashier.toString().trimmed() == QString::number(operatorId))
        return S("本操作员不能确认");
    return {};
}

} // namespace his::cashier
