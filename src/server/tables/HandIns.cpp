#include "HandIns.h"

#include "session/ModuleRights.h"

#include <QDate>
#include <QRegularExpression>

namespace his::tables {

Fragment HandIns::openPayments(QStringView alias, qint64 cashier, const QString& date, const QString& time)
{
    const auto c = [&](const char* column) { return qualified(alias, QLatin1String(column)); };
    return {c("JKBID0") + QStringLiteral(" = 0 AND ") + c("JFCZY0") + QStringLiteral(" = :hi_sfy AND ") + c("JFRQ00") +
                QStringLiteral(" <= :hi_jsrq AND ") + c("JFRQ00") + QStringLiteral(" || ") + c("JFSJ00") +
                QStringLiteral(" <= :hi_jssj"),
            {{QStringLiteral("hi_sfy"), cashier}, {QStringLiteral("hi_jsrq"), date}, {QStringLiteral("hi_jssj"), date + time}}};
}

Fragment HandIns::within(const Period& p, const QString& dateColumn, const QString& timeColumn, const QString& tag)
{
    const QString d = tag + QStringLiteral("_d"), e = tag + QStringLiteral("_e"), f = tag + QStringLiteral("_f"),
                  t = tag + QStringLiteral("_t");
    const QString stamp = dateColumn + QStringLiteral(" || ") + timeColumn;
    return {dateColumn + QStringLiteral(" >= :") + d + QStringLiteral(" AND ") + dateColumn + QStringLiteral(" <= :") + e +
                QStringLiteral(" AND ") + stamp + QStringLiteral(" >= :") + f + QStringLiteral(" AND ") + stamp +
                QStringLiteral(" <= :") + t,
            {{d, p.fromDate}, {e, p.toDate}, {f, p.fromDate + p.fromTime}, {t, p.toDate + p.toTime}}};
}

Fragment HandIns::sheetsIn(QStringView alias, const Period& p, bool byConfirmation)
{
    const auto c = [&](const char* column) { return qualified(alias, QLatin1String(column)); };
    const Fragment outpatient{c("MZBZ00") + QStringLiteral(" = '0'"), {}};
    if (!byConfirmation)
        return outpatient && within(p, c("JKRQ00"), c("JKSJ00"), QStringLiteral("hs"));
    const Fragment confirmed = within(p, QStringLiteral("hq.QRRQ00"), QStringLiteral("hq.QRSJ00"), QStringLiteral("hs"));
    return outpatient && Fragment{QStringLiteral("EXISTS (SELECT 1 FROM BM_JKQR00 hq WHERE hq.JKDH00 = ") + c("JKDH00") +
                                      QStringLiteral(" AND ") + confirmed.sql + u')',
                                  confirmed.params};
}

std::pair<QString, QString> HandIns::sheetPeriod(db::Connection& db, qint64 sheet)
{
    const db::ResultSet own = db.query(QStringLiteral("SELECT JKRQ00 || ' ' || JKSJ00 AS JSSJ, SFY000 FROM BM_JKB000 WHERE JKDH00 = :jk"),
                                       {{QStringLiteral("jk"), sheet}});
    if (own.empty())
        return {};
    const QString end = own.first().str(u"JSSJ").trimmed();
    QString start = db.queryValue(QStringLiteral("SELECT MAX(JKRQ00 || ' ' || JKSJ00) FROM BM_JKB000 WHERE MZBZ00 IN ('0', '9') "
                                                 "AND PJH000 <> 0 AND JKDH00 < :jk AND SFY000 = :sfy"),
                                  {{QStringLiteral("jk"), sheet}, {QStringLiteral("sfy"), own.first().str(u"SFY000")}})
                            .toString()
                            .trimmed();
    if (start.isEmpty())
        start = db.queryValue(QStringLiteral("SELECT MIN(JFRQ00 || ' ' || JFSJ00) FROM SF_BRJFB0 WHERE JKBID0 = :jk"),
                              {{QStringLiteral("jk"), sheet}})
                    .toString()
                    .trimmed();
    return {start, end};
}

std::optional<QString> HandIns::normalTime(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = shape.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt(), n = m.captured(2).toInt(), s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (h > 23 || n > 59 || s > 59)
        return std::nullopt;
    return QStringLiteral("%1:%2:%3").arg(h, 2, 10, QLatin1Char('0')).arg(n, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

bool HandIns::isDate(const QString& text)
{
    return text.size() == 8 && QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid();
}

bool HandIns::mayConfirm(db::Connection& db, qint64 operatorId)
{
    // The module belongs to this system, whose code is "4".
    if (operatorId <= 0 || !session::OperatorHoldsModule(db, QStringLiteral("4"), operatorId, QString(ConfirmModule)))
        return false;
    const db::ResultSet kind =
        db.query(QStringLiteral("SELECT YGXZ00 FROM BM_YGBM00 WHERE YGBH00 = :ygbh"), {{QStringLiteral("ygbh"), operatorId}});
    return !kind.empty() && !kind.first().str(u"YGXZ00").contains(u'5');
}

std::optional<Money> HandIns::lastHandedIn(db::Connection& db, qint64 cashier)
{
    const db::ResultSet rows = db.query(
        QStringLiteral("SELECT XMJE00 FROM BM_JKKJMX WHERE XMBH00 = '07' AND JKDH00 = (SELECT MAX(JKDH00) FROM BM_JKB000 "
                       "WHERE MZBZ00 = '0' AND SFY000 = :sfy)"),
        {{QStringLiteral("sfy"), QString::number(cashier)}});
    if (rows.empty())
        return std::nullopt;
    return rows.first().money(u"XMJE00");
}

} // namespace his::tables
