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
