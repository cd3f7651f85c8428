/*
 * Gathers routines that several windows share, most of them thin calls of database functions.
 * callFunction does the common work for those: it sets the named arguments, runs the function on
 * hisDb() and returns one named result, which each caller converts to its own type. The settlement
 * deposit text and the hand-in time query tables directly. They treat trouble differently: the
 * deposit text reports it as a "-1元" value, while the hand-in time throws for a malformed entry.
 */
#include "common/engine/SharedRoutines.h"

#include "common/engine/CommonLog.h"
#include "common/engine/DateConversions.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"

#include <stdexcept>

namespace his::common {

namespace {


// Runs one database function of a single result and returns it.
db::Value callFunction(const QString& name, const db::Params& args, const QString& result)
{
    db::StoredProc f(hisDb(), name);
    for (const auto& [param, value] : args)
        f.set(param, value);
    f.execProc();
    return f.get(result);
}

} // namespace

QString SpaceIfBlank(const QString& text)
{
    // Only the test trims; a text with content is returned with its own blanks.
    return text.trimmed().isEmpty() ? QStringLiteral(" ") : text;
}

int CheckPublicFeeAccount(const QString& feeClassName, const QString& accountNo)
{
    return int(callFunction(QStringLiteral("SF_SF_CHECKGFZH"),
                            {{QStringLiteral("AS_FBMC00"), feeClassName}, {QStringLiteral("AS_GFZH00"), accountNo}},
                            QStringLiteral("BZ0000"))
                   .toInt());
}

QDateTime GetInsuranceBirthDate(const QString& personId, const QString& age)
{
    // YmdToDate reads a blank text as the current date and time, so a blank result from the
    // function appears as today and not as an empty date; a text that is no date throws.
    return YmdToDate(callFunction(QStringLiteral("SF_SF_YBCSRQ"),
                                  {{QStringLiteral("AS_YBID00"), personId}, {QStringLiteral("AS_BRNL00"), age}},
                                  QStringLiteral("RESULT"))
                         .toString());
}

QString GetPatientCertNo(const QString& text)
{
    return callFunction(QStringLiteral("SF_SF_BRZJBH"), {{QStringLiteral("AS_TEXT00"), text.trimmed()}},
                        QStringLiteral("BRZJBH"))
        .toString();
}

QString ValidatePatientIdentity(const QString& certNo, const QString& birthYmd, const QString& sex)
{
    static const QStringList checking{QStringLiteral("R"), QStringLiteral("W"), QStringLiteral("E"), QStringLiteral("Q")};
    // Under any other setting the check is skipped without a database call, and the result is
    // empty.
    if (!checking.contains(session::chargeParameters.patients.phoneNumberCheck))
        return {};
    return callFunction(QStringLiteral("SF_SF_BRSFZJY"),
                        {{QStringLiteral("AS_BRZJBH"), certNo},
                         {QStringLiteral("AS_CSRQ00"), birthYmd},
                         {QStringLiteral("AS_BRXB00"), sex}},
                        QStringLiteral("BRZJBH"))
        .toString();
}

QString GetReceiptSerialNo(qint64 receiptTypeId, qint64 operatorId)
{
    return callFunction(QStringLiteral("SF_ZY_GETPJXH"),
                        {{QStringLiteral("AD_CZY000"), operatorId}, {QStringLiteral("AD_PJLX00"), receiptTypeId}},
                        QStringLiteral("PJXH00"))
        .toString();
}

QString GetSettlementDepositText(const QString& settlementNo, const QString& kind)
{
    // The settlement serves only to find its patient: both kinds then read the deposits of that
    // patient as a whole, not just those tied to the settlement.
    static const QString ofSettlement = QStringLiteral("(SELECT BRID00 FROM SF_JZB000 WHERE JZDH00 = :jzdh)");
    QString sql;
    // Kind "0" adds up payments made by three of the payment methods, and kind "1" reads the
    // current account balance. Any other kind leaves the SQL empty, which is caught below.
    if (kind == u"0")
        sql = QStringLiteral("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE BRID00 = %1 AND JFLBID = 1 "
                             "AND ZFFS00 IN (1, 2, 8)").arg(ofSettlement);
    else if (kind == u"1")
        sql = QStringLiteral("SELECT COALESCE(ZYE000, 0) FROM SF_BRZHXX WHERE BRID00 = %1 AND JFLBID = 1").arg(ofSettlement);
    // A blank number matches nothing, as the empty text did; one that is no number is refused as
    // the database refused it.
    bool isNumber = true;
    const QString trimmed = settlementNo.trimmed();
    // A blank number is bound as NULL, and in SQL a comparison with NULL is never true. The sum of
    // kind "0" is then 0, so the answer is "0元" and not the error text.
    const db::Value number = trimmed.isEmpty() ? db::Value() : db::Value(trimmed.toLongLong(&isNumber));
    if (sql.isEmpty() || !isNumber) {
        qCWarning(lcCommon) << "settlement deposit not read: kind" << kind << "settlement" << settlementNo;
        return QStringLiteral("-1元");
    }
    db::Value value;
    // The value is fetched inside attempt so that a database error becomes a warning and "-1元"
    // instead of reaching the window as an exception.
    if (!hisDb().attempt([&] { value = hisDb().queryValue(sql, {{QStringLiteral("jzdh"), number}}); })) {
        qCWarning(lcCommon) << "settlement deposit not read:" << hisDb().lastError();
        return QStringLiteral("-1元");
    }
    return value.isNull() ? QStringLiteral("0元") : value.toMoney().plainText() + QStringLiteral("元");
}

QString WeekdayName(const QDate& date)
{
    static const char* const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    // dayOfWeek() counts from 1 for Monday to 7 for Sunday, hence the minus one; the date must be
    // valid.
    return QString::fromUtf8(names[date.dayOfWeek() - 1]);
}

QTime HandInTimeOfDay(const QDate& date)
{
    const db::ResultSet rows = hisDb().query(
        QStringLiteral("SELECT MRJKSJ FROM XT_MRJKSJ WHERE XQXH00 = :xqxh AND MZZYBZ = '0' LIMIT 1"),
        {{QStringLiteral("xqxh"), date.dayOfWeek()}});
    // A weekday without an entry gives an invalid QTime, which callers must test with isValid();
    // an entry that cannot be read throws below, so the two cases stay apart.
    if (rows.empty())
        return {};
    const QString text = rows.first().str(u"MRJKSJ").trimmed();
    // Single-letter fields also accept numbers without a leading zero, so "9:05:00" and "09:05:00"
    // both work.
    const QTime time = QTime::fromString(text, QStringLiteral("H:m:s"));
    if (!time.isValid())
        throw std::invalid_argument(("hand-in time '" + text + "' is not HH:MM:SS").toStdString());
    return time;
}

} // namespace his::common
