#include "SchemeVisitSearch.h"

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"

namespace his::schemes {

namespace {

// The oldest registration date still valid: the day turns at 06:00 and a registration stays
// valid for its class's GHYXTS days (plus `extraDays`).
QString schemeValidSince(db::Connection& db, int extraDays)
{
    const QString days = extraDays ? QStringLiteral("(A.GHYXTS + %1)").arg(extraDays) : QStringLiteral("A.GHYXTS");
    if (db.dialect().isPostgres())
        return QStringLiteral("TO_CHAR(CAST(:chargeday AS DATE) - CAST(%1 AS INT), 'YYYYMMDD')").arg(days);
    return QStringLiteral("STRFTIME('%Y%m%d', DATE(:chargeday, '-' || %1 || ' days'))").arg(days);
}

QString schemeChargingDay(const QDateTime& now) { return now.addSecs(-6 * 3600).date().toString(Qt::ISODate); }

} // namespace

db::ResultSet searchSchemeVisits(db::Connection& db, const SchemeSearchKey& key, const QDateTime& now)
{
    QString cond;
    db::Params params;
    if (key.byCard) {
        if (!key.cardNo.trimmed().isEmpty()) {
            cond += QStringLiteral(" AND A.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");
            params.emplace_back(QStringLiteral("card"), key.cardNo.trimmed());
        }
    } else {
        if (!key.registrationNo.trimmed().isEmpty()) {
            cond += QStringLiteral(" AND A.GHH000 LIKE :ghh ESCAPE '\\'");
            params.emplace_back(QStringLiteral("ghh"), db::escapeLike(key.registrationNo.trimmed()) + QLatin1Char('%'));
        }
        if (!key.recordNo.trimmed().isEmpty()) {
            cond += QStringLiteral(" AND A.BRBLH0 LIKE :blh ESCAPE '\\'");
            params.emplace_back(QStringLiteral("blh"), db::escapeLike(key.recordNo.trimmed()) + QLatin1Char('%'));
        }
    }
    bool numeric = false;
    const qint64 checkup = key.checkupRegType.trimmed().toLongLong(&numeric);
    params.emplace_back(QStringLiteral("tjlb"), numeric ? checkup : qint64(-1));
    const QString base = QStringLiteral(" SELECT * FROM VW_SF_BRGH00 A WHERE A.SFYY00 = 'N' AND A.THRQ00 IS NULL ") + cond;
    QString second = base + QStringLiteral(" AND A.GHLB00 <> :tjlb");
    if (!key.showExpired) {
        second += QStringLiteral(" AND A.GHRQ00 > ") + schemeValidSince(db, 0);
        params.emplace_back(QStringLiteral("chargeday"), schemeChargingDay(now));
    }
    second += QStringLiteral(" AND A.GHRQ00 >= :dfrom AND A.GHRQ00 <= :dto");
    params.emplace_back(QStringLiteral("dfrom"), key.from.toString(QStringLiteral("yyyyMMdd")));
    params.emplace_back(QStringLiteral("dto"), key.to.toString(QStringLiteral("yyyyMMdd")));
    const QString sql = QStringLiteral(" SELECT * FROM (") + base +
                        QStringLiteral(" AND A.GHID00 IN (SELECT MAX(GHID00) FROM VW_SF_BRGH00 WHERE GHLB00 = :tjlb "
                                       "AND BRID00 = A.BRID00) UNION ALL ") +
                        second + QStringLiteral(") Q ORDER BY GHH000 DESC");
    return db.query(sql, params);
}

int schemeRegKindLimit(db::Connection& db, const QString& registrationNo)
{
    const db::ResultSet limit = db.query(
        QStringLiteral("SELECT b.GHQXBZ FROM SF_BRXXB0 a, BM_GHLBB0 b WHERE a.GHLB00 = b.LBBH00 AND TRIM(a.GHH000) = :lvGHH000"),
        {{QStringLiteral("lvGHH000"), registrationNo.trimmed()}});
    return limit.empty() ? 0 : int(limit.first().integer(u"GHQXBZ"));
}

QString latestUsableRegistrationDate(db::Connection& db, const QString& cardNo, const QDateTime& now)
{
    const db::ResultSet rs = db.query(
        QStringLiteral("SELECT MAX(A.GHRQ00) GHRQ00 FROM VW_SF_BRGH00 A WHERE A.SFYY00 = 'N' AND A.THRQ00 IS NULL"
                       " AND A.GHRQ00 > ") + schemeValidSince(db, 14) +
            QStringLiteral(" AND A.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :lvICKH00 AND ZT0000 = '1')"),
        {{QStringLiteral("chargeday"), schemeChargingDay(now)}, {QStringLiteral("lvICKH00"), cardNo.trimmed()}});
    return rs.empty() ? QString() : rs.first().str(u"GHRQ00").trimmed();
}

} // namespace his::schemes
