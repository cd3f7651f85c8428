/*
 * Answers small questions about patients, receipts, insurance classes and registrations with one
 * or two queries each, and shapes the result as text for display or printing. Most look-ups use
 * the shared hisDb() connection, while the current receipt number and one form of the registration
 * queue use the caller's. Patient ids arriving as text are checked for blank first and then parsed
 * by patientNumber, which throws on anything else that is not a number. Balances and totals pass
 * through decimalText, so they share one number format.
 */
#include "common/engine/Lookups.h"
#include "server/tables/ReceiptBooks.h"

#include "session/ChargeParameters.h"
#include "common/engine/CommonLog.h"
#include "common/engine/MoneyConversions.h"
#include "platform/core/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/LoginValues.h"

#include <stdexcept>

namespace his::common {


namespace {


// A number as the database writes it: no trailing zeros ("150", "12.5").
QString decimalText(his::Money m)
{
    // Four decimals are printed and then cut: 12.5 goes "12.5000" to "12.5". For 150 the loop
    // stops at the point in "150.0000", so the zero of the whole number survives and only the
    // point is removed afterwards.
    QString s = m.toString(4);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

qint64 patientNumber(const QString& patientId)
{
    bool ok = false;
    const qint64 id = patientId.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument(("patient id '" + patientId + "' is not a number").toStdString());
    return id;
}

// COALESCE turns a NULL balance into 0, so an empty result means that the patient has no deposit
// account, a case the callers answer differently.
const QString DepositBalanceSql =
    QStringLiteral("SELECT COALESCE(ZYE000, 0) AS ZYE000 FROM SF_BRZHXX WHERE JFLBID = 1 AND BRID00 = :brid LIMIT 1");

} // namespace

QString GetBalanceByRecordNo(const QString& recordNo, const his::Money& cardFeeAside)
{
    // MAX without a matching row is NULL and becomes 0, the mark for an unknown record number; if
    // several patients share the number, the highest id is taken.
    const qint64 id = hisDb().queryValue(QStringLiteral("SELECT COALESCE(MAX(BRID00), 0) FROM BM_BRXXB0 WHERE BRBLH0 = :blh"),
                                         {{QStringLiteral("blh"), recordNo}}).toInt();
    if (id == 0)
        return QStringLiteral("0");
    const db::ResultSet rows = hisDb().query(DepositBalanceSql, {{QStringLiteral("brid"), id}});
    if (rows.empty())
        return QStringLiteral(" ");
    return decimalText(rows.first().money(u"ZYE000") - cardFeeAside);
}

QString GetCurrentReceiptNo(db::Connection& db, const QString& bookType, qint64 operatorId)
{
    const auto book = tables::ReceiptBooks::currentBook(db, bookType, operatorId);
    return book ? book->number.trimmed() : QStringLiteral("0");
}

QString GetAccountBalance(const QString& patientId)
{
    // Must come before patientNumber, which would throw for a blank id.
    if (patientId.trimmed().isEmpty())
        return QStringLiteral("0");
    const db::ResultSet rows = hisDb().query(DepositBalanceSql, {{QStringLiteral("brid"), patientNumber(patientId)}});
    return rows.empty() ? QStringLiteral("0") : decimalText(rows.first().money(u"ZYE000"));
}

QString GetInvoiceAccountBalance(const QString& patientId)
{
    if (patientId.trimmed().isEmpty())
        return QStringLiteral("0");
    db::StoredProc balance(hisDb(), QStringLiteral("SF_SF_GETJZSBRYE"));
    balance.set(QStringLiteral("AD_BRID00"), patientNumber(patientId));
    balance.execProc();
    return decimalText(balance.money(QStringLiteral("RESULT")));
}

QString GetDepositTotalUntil(const QString& patientId, const QString& moment)
{
    if (patientId.trimmed().isEmpty())
        return QStringLiteral("0");
    // Only this fixed condition is spliced into the SQL text; the patient and the moment stay
    // bound parameters.
    const QString positiveOnly = session::chargeParameters.common.qsjdyjjzelb != 0 ? QStringLiteral(" AND JFJE00 > 0") : QString();
    // Date and time are joined and compared as text, which follows time order because the date has
    // a fixed width. A moment of "20240305" alone leaves out a payment stored as "20240305" with
    // "09:30:00", since the longer text sorts after it.
    const db::ResultSet rows = hisDb().query(
        QStringLiteral("SELECT COALESCE(SUM(JFJE00), 0) AS YJJZE0 FROM SF_BRJFB0 WHERE JFLBID = 1%1 AND BRID00 = :brid "
                       "AND COALESCE(JFRQ00, '') || COALESCE(JFSJ00, '') <= :moment").arg(positiveOnly),
        {{QStringLiteral("brid"), patientNumber(patientId)}, {QStringLiteral("moment"), moment}});
    // A SUM without GROUP BY gives one row even when no payment matches, so first() needs no check
    // for an empty result.
    return decimalText(rows.first().money(u"YJJZE0"));
}

QString GetInsuranceClassCode(const QString& name)
{
    const db::Params p{{QStringLiteral("mc"), name.trimmed()}};
    db::ResultSet rows = hisDb().query(QStringLiteral("SELECT YBLB00 FROM IC_YBBRLB WHERE YBMC00 = :mc LIMIT 1"), p);
    // The second table is tried only when the first has no row; a row found with a blank code ends
    // the search and gives an empty result.
    if (rows.empty())
        rows = hisDb().query(QStringLiteral("SELECT YBLB00 FROM BM_FZXDY0 WHERE FZXMC0 = :mc LIMIT 1"), p);
    return rows.empty() ? QString() : rows.first().str(u"YBLB00").trimmed();
}

QString GetRuralCoopFlag(const QString& name)
{
    const db::Params p{{QStringLiteral("mc"), name.trimmed()}};
    db::ResultSet rows = hisDb().query(QStringLiteral("SELECT a.SFXNH0 FROM IC_YBBRLB a WHERE a.YBMC00 = :mc LIMIT 1"), p);
    // The sub-centre row carries no flag of its own here, so it is joined back to its scheme,
    // which takes both FBBH00 and YBLB00 to match.
    if (rows.empty())
        rows = hisDb().query(QStringLiteral("SELECT a.SFXNH0 FROM IC_YBBRLB a JOIN BM_FZXDY0 b ON a.FBBH00 = b.FBBH00 "
                                            "AND a.YBLB00 = b.YBLB00 WHERE b.FZXMC0 = :mc LIMIT 1"), p);
    return rows.empty() ? QString() : rows.first().str(u"SFXNH0").trimmed();
}

QString GetReversedReceiptSerial(qint64 receiptNo)
{
    QString serial;
    // A database failure inside the block is logged and leaves the serial empty. The early return
    // leaves only the lambda, so a receipt without a settlement is an ordinary empty answer and
    // not a failure.
    const bool ok = hisDb().attempt([&] {
        const db::ResultSet settlement = hisDb().query(
            QStringLiteral("SELECT a.JZDH00 FROM SF_JZB000 a JOIN SF_PJSYQK b ON a.PJH000 = b.FZPJH0 WHERE b.PJH000 = :pjh LIMIT 1"),
            {{QStringLiteral("pjh"), receiptNo}});
        if (settlement.empty())
            return;
        // CXJZDH of the receipt's own settlement names the settlement it reverses, with 0 meaning
        // none; the outer query then goes from that settlement to its receipt's serial.
        const db::ResultSet rows = hisDb().query(
            QStringLiteral("SELECT a.PJXH00 FROM SF_PJSYQK a JOIN SF_JZB000 b ON a.FZPJH0 = b.PJH000 WHERE b.JZDH00 IN "
                           "(SELECT CXJZDH FROM SF_JZB000 WHERE CXJZDH <> 0 AND JZDH00 = :jzdh) LIMIT 1"),
            {{QStringLiteral("jzdh"), settlement.first().integer(u"JZDH00")}});
        if (!rows.empty())
            serial = rows.first().str(u"PJXH00").trimmed();
    });
    if (!ok)
        qCWarning(lcCommon) << "reversed receipt serial not found:" << hisDb().lastError();
    return serial;
}

QString GetTimePeriodName(const QString& hhmm)
{
    // Times are compared as text, so the hour needs two digits: "08:30" is in the morning, but
    // "8:30" sorts after "21:00" and gives an empty name. Each start belongs to its period and
    // each end to the next, so "12:00" is already "午间".
    if (hhmm >= QLatin1String("07:00") && hhmm < QLatin1String("12:00"))
        return QStringLiteral("上午");
    if (hhmm >= QLatin1String("12:00") && hhmm < QLatin1String("14:30"))
        return QStringLiteral("午间");
    if (hhmm >= QLatin1String("14:30") && hhmm < QLatin1String("17:30"))
        return QStringLiteral("下午");
    if (hhmm >= QLatin1String("17:30") && hhmm < QLatin1String("21:00"))
        return QStringLiteral("夜诊");
    return {};
}

RegistrationQueue GetRegistrationQueue(const QString& registrationNo) { return GetRegistrationQueue(hisDb(), registrationNo); }

RegistrationQueue GetRegistrationQueue(db::Connection& db, const QString& registrationNo)
{
    // The inner join means that a registration without a row in SF_HZBR00 gives an empty slot and
    // an empty queue text.
    const db::ResultSet rows = db.query(
        QStringLiteral("SELECT A.HZSJD0, B.HZXHMC, A.HZLB00, A.GHLB00, A.GHSJ00 FROM SF_BRXXB0 A "
                       "JOIN SF_HZBR00 B ON A.GHH000 = B.GHH000 WHERE A.GHH000 = :ghh LIMIT 1"),
        {{QStringLiteral("ghh"), registrationNo}});
    if (rows.empty())
        return {};
    const db::Row& r = rows.first();
    const QString slot = r.str(u"HZSJD0").trimmed();
    const QString mark = r.str(u"HZLB00").trimmed() == QLatin1String("2") ? QStringLiteral("优") : QString();
    const QString queue = r.str(u"HZXHMC").trimmed().mid(2, 5);
    // The fixed positions fit a slot such as "2024030508:30:00-2024030509:00:00": characters 8 to
    // 12 are "08:30" and 25 to 29 are "09:00", giving "08:30至09:00".
    const QString start = slot.mid(8, 5);
    const QString result = start + QStringLiteral("至") + slot.mid(25, 5);
    if (!slot.isEmpty())
        return {result, u'(' + GetTimePeriodName(start) + mark + queue + u')'};
    const QString regClass = r.str(u"GHLB00").trimmed();
    // Without a slot, only slip type "9" with one of these two registration classes still gets a
    // queue text, and its period comes from the registration time instead of the slot's start.
    if (session::chargeParameters.regSlip.regSlipType == QLatin1String("9") && (regClass == QLatin1String("11") || regClass == QLatin1String("60008"))) {
        // An empty slot leaves both halves empty and the result a bare "至", which must not be
        // printed as a slot.
        return {result == QStringLiteral("至") ? QString() : result,
                u'(' + GetTimePeriodName(r.str(u"GHSJ00").trimmed().left(5)) + mark + queue + u')'};
    }
    return {};
}

PublicMedicalSerial PreparePublicMedicalSerial(qint64 patientId)
{
    PublicMedicalSerial out;
    // This is a text comparison: a site id that starts with a digit sorts before "A" and gets the
    // default result, an empty serial with isNew "0".
    if (session::gSiteHospitalId < QLatin1String("A"))
        return out;
    const QString open = hisDb().queryValue(
        QStringLiteral("SELECT COALESCE(MAX(SXH000), '0') FROM SF_GYBB00 WHERE BRID00 = :brid AND CZY000 = :czy AND JKDH00 = 0"),
        {{QStringLiteral("brid"), patientId}, {QStringLiteral("czy"), session::gOperatorId}}).toString();
    // A list still open for this patient and operator is continued under its serial, and isNew
    // stays "0".
    if (open != QLatin1String("0")) {
        out.serial = open;
        return out;
    }
    const QString prefix = his::clock().now().toString(QStringLiteral("yyyyMMdd")) + session::gLoginUserName;
    // The save takes the serial under the serials' lock with the same routine; this is its preview.
    out.serial = tables::ReceiptBooks::peekSerial(hisDb(), QStringLiteral("SF_GYBB00"), QStringLiteral("SXH000"), prefix, 3);
    out.isNew = QStringLiteral("1");
    return out;
}

} // namespace his::common
