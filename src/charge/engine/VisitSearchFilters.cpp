/*
 * Builds the SQL fragments and values with which visit searches decide which registrations still
 * count, and finds a bill by invoice number. The filters are text to paste into a larger statement
 * that reads the registration as alias A, so the caller supplies that alias and binds the day
 * parameter. Only findInvoiceBill runs a query itself.
 */
#include "VisitSearchFilters.h"

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "server/tables/FeeBills.h"
#include "server/tables/Orders.h"
#include "server/tables/Registrations.h"

#include <stdexcept>

namespace his::charge {

// Going back six hours before taking the date moves the turn of the day: 05:59 on 2 May gives 1
// May, 06:00 gives 2 May.
QString visitChargingDay(const QDateTime& now) { return now.addSecs(-6 * 3600).date().toString(Qt::ISODate); }

QString visitValidSinceSql(db::Connection& db, const QString& dayParam, int extraDays)
{
    // The parentheses matter in SQLite, where || binds tighter than +; without them the day count
    // would not be added before the text is joined.
    const QString days = extraDays ? QStringLiteral("(A.GHYXTS + %1)").arg(extraDays) : QStringLiteral("A.GHYXTS");
    if (db.dialect().isPostgres())
        return QStringLiteral("TO_CHAR(CAST(:%1 AS DATE) - CAST(%2 AS INT), 'YYYYMMDD')").arg(dayParam, days);
    // With day 2024-05-10, GHYXTS 3 and no extra days this yields 20240507.
    return QStringLiteral("STRFTIME('%Y%m%d', DATE(:%1, '-' || %2 || ' days'))").arg(dayParam, days);
}

QString correctedVisitsFilter(bool settled)
{
    const QString state = settled ? tables::FeeBills::settled(u"E") : tables::FeeBills::unsettled(u"E");
    // The reversed row Z only has to belong to the same visit as the billed row, not be that row.
    // The third branch does not depend on `settled`.
    return QStringLiteral(
               " AND %3 AND A.GHID00 IN ("
               " SELECT Y.ZYGHID FROM YJ_YW0000 Y, SF_BRFY00 E WHERE Y.BRID00 = A.BRID00 AND Y.SFDJH0 = E.DJH000 AND %1"
               " AND EXISTS (SELECT 1 FROM YJ_YW0000 Z WHERE Z.ZYGHID = Y.ZYGHID AND %2)"
               " UNION SELECT C.GHID00 FROM YF_MZCF00 C, SF_BRFY00 E WHERE C.BRID00 = A.BRID00 AND C.DJH000 = E.DJH000 AND %1"
               " AND EXISTS (SELECT 1 FROM YF_MZCF00 Z WHERE Z.GHID00 = C.GHID00 AND Z.BCCFH0 IS NOT NULL)"
               " UNION SELECT G.GHID00 FROM VW_SF_BRGH00 G WHERE G.BRID00 = A.BRID00"
               " AND NOT EXISTS (SELECT 1 FROM YF_MZCF00 P WHERE P.GHID00 = G.GHID00 AND P.BRID00 = A.BRID00)"
               " AND NOT EXISTS (SELECT 1 FROM YJ_YW0000 O WHERE O.ZYGHID = G.GHID00 AND O.BRID00 = A.BRID00))")
        .arg(state, tables::Orders::aReversal(u"Z"), tables::Registrations::notCancelled(u"A"));
}

std::optional<db::Row> findInvoiceBill(db::Connection& db, const QString& invoiceText)
{
    bool ok = false;
    const qint64 invoice = invoiceText.trimmed().toLongLong(&ok);
    // Blank text fails the conversion too, so it throws instead of returning nothing.
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1'不是有效的整数值").arg(invoiceText.trimmed()).toStdString());
    const db::ResultSet bills = db.query(
        QStringLiteral("SELECT a.* FROM SF_BRFY00 a, SF_JZB000 b WHERE a.JZDH00 = b.JZDH00 AND b.PJH000 = :lvPJH000"),
        {{QStringLiteral("lvPJH000"), invoice}});
    if (bills.empty())
        return std::nullopt;
    return bills.first();
}

} // namespace his::charge
