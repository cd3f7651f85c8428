/*
 * Builds the insurer's request from stock-taking lines and keeps each line's state in YBFSBZ while
 * the exchange runs. ExchangeStockTaking leads: it reads the request, marks the lines as under way
 * in a committed save, calls write and wait, and settles the mark by their answer. The marks are
 * "S" for a send and "C" for a reversal, and FSZTBF holds the former flag until the settlement.
 * ReconcileStockTakingMarks clears marks that an interrupted run left behind, so it must not run
 * while an exchange is open.
 */
#include "StockTakingExchange.h"

#include "platform/core/Money.h"

namespace his::settings {

namespace {

// Each value takes one line of the request, so a line break inside it would shift every value
// after it. Breaks are removed before trimming and cutting; a width of 0 or less means no cut.
QString stockValue(const db::Row& r, const char* column, int width = -1)
{
    QString v = r.str(QString::fromLatin1(column));
    v.remove(u'\r');
    v.remove(u'\n');
    v = v.trimmed();
    return width > 0 ? v.left(width) : v;
}

QString orNone(const QString& v)
{
    return v.isEmpty() ? QStringLiteral("无") : v;
}

// A null gives an empty text, not "0", and the caller still writes it as a line so that the
// positions hold.
QString stockNumber(const db::Row& r, const char* column)
{
    const db::Value v = r.value(QString::fromLatin1(column));
    if (v.isNull())
        return {};
    QString text = v.toMoney().toString(4);
    // Zeros are cut only behind a decimal point: "12.5000" becomes "12.5" and "3.0000" becomes
    // "3". Without this test a text such as "100" would shrink to "1".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

// The caller's condition is appended as it is, with the ordering at its end, so it must use the
// alias p and carry values only as parameters. The caller must also bind :centre, which the three
// subqueries share.
QString stockLinesSql(const QString& where)
{
    // MIN brings several mappings of one drug down to one value, so each stock-taking line stays a
    // single row. It also gives null when there is no mapping, which COALESCE turns into the
    // default.
    return QStringLiteral(
               "SELECT p.FSZT00, p.PDID00, p.YFBMBH, p.YFMC00, p.PDRQ00, p.YPNM00, p.YPBM00, p.YPMC00, p.YPGG00, p.PDDW00, p.PDDJ00, "
               "p.SCCJBM, p.SCCJMC, p.JXBH00, p.JXMC00, p.YPLSJ0, p.PDSL00, p.KCSL00, p.YBFSBZ, p.YBFSSJ, p.FSCXSJ, p.SPMC00, p.BZ0000, "
               "COALESCE((SELECT MIN(m.YBXMBH) FROM BM_YBSFDY m WHERE m.SFXMID = p.YPNM00 AND m.YBZXLB = :centre "
               "AND m.SFYP00 = 'Y'), '无') AS YBXMBH, "
               "COALESCE((SELECT MIN(m.YBFPMC) FROM BM_YBSFDY m WHERE m.SFXMID = p.YPNM00 AND m.YBZXLB = :centre "
               "AND m.SFYP00 = 'Y'), '无') AS FPXMMC, "
               "COALESCE((SELECT MIN(m.SFYBXM) FROM BM_YBSFDY m WHERE m.SFXMID = p.YPNM00 AND m.YBZXLB = :centre "
               "AND m.SFYP00 = 'Y'), 'N') AS SFYBXM "
               "FROM VW_SF_YPPDFS p WHERE ") +
           where;
}

QString underWayFlag(StockTakingKind kind)
{
    return kind == StockTakingKind::Send ? QStringLiteral("S") : QStringLiteral("C");
}

// Zero is a real pharmacy number here and only negative values mean all. The callers must bind :yf
// under the same test. The column has no alias because the text goes into statements on YF_YPPD00
// itself, not on the view p.
QString pharmacyCondition(qint64 pharmacy)
{
    return pharmacy >= 0 ? QStringLiteral(" AND YFBMBH = :yf") : QString();
}

} // namespace

db::ResultSet StockTakingLines(db::Connection& db, const StockTakingFilter& f)
{
    // The sent list goes by the sending date and the other by the stock-taking date. COALESCE
    // makes a line with a null flag count as not sent; lines that are under way or reversed ("2")
    // are in that second list too.
    QString where = f.sent ? QStringLiteral("p.YBFSSJ >= :from AND p.YBFSSJ <= :to AND p.YBFSBZ = '1'")
                           : QStringLiteral("p.PDRQ00 >= :from AND p.PDRQ00 <= :to AND COALESCE(p.YBFSBZ, '0') <> '1'");
    // Written as yyyyMMdd, the dates sort as text in calendar order, so the range comparison works
    // and both end days are included.
    db::Params params{{QStringLiteral("from"), f.from.toString(QStringLiteral("yyyyMMdd"))},
                      {QStringLiteral("to"), f.to.toString(QStringLiteral("yyyyMMdd"))},
                      {QStringLiteral("centre"), f.centre}};
    if (f.pharmacy >= 0) {
        where += QStringLiteral(" AND p.YFBMBH = :yf");
        params.push_back({QStringLiteral("yf"), f.pharmacy});
    }
    where += QStringLiteral(" ORDER BY p.PDRQ00, p.PDID00");
    return db.query(stockLinesSql(where), params);
}

QStringList StockTakingRequest(db::Connection& db, const QString& date, qint64 pharmacy, const QString& centre)
{
    db::Params params{{QStringLiteral("date"), date}, {QStringLiteral("centre"), centre}};
    QString where = QStringLiteral("p.PDRQ00 = :date");
    if (pharmacy >= 0) {
        where += QStringLiteral(" AND p.YFBMBH = :yf");
        params.push_back({QStringLiteral("yf"), pharmacy});
    }
    where += QStringLiteral(" ORDER BY p.PDID00");
    const db::ResultSet rows = db.query(stockLinesSql(where), params);
    // The first six characters of a yyyyMMdd date give the month for pdyf00, so the date must come
    // in that form. cfxms0 announces how many drug lines follow.
    QStringList lines{QStringLiteral("[ypkcpd]"), QStringLiteral("request=TRUE"), QStringLiteral("success="), QStringLiteral("error="),
                      QStringLiteral("pdyf00=") + date.left(6), QStringLiteral("pdrq00=") + date,
                      QStringLiteral("cfxms0=") + QString::number(rows.size())};
    // Without rows the detail heading is left out and the request ends after its 7 opening lines.
    // With two rows it has 7 + 1 + 2 * 14 = 36 lines.
    if (!rows.empty())
        lines << QStringLiteral("[ypkcpdmx]");
    for (const db::Row& r : rows) {
        const QString insured = stockValue(r, "SFYBXM");
        // The values go by position, with no names beside them, so this order is the format. An
        // empty value still has to produce its line.
        lines << orNone(stockValue(r, "YPBM00")) << orNone(stockValue(r, "YBXMBH")) << orNone(stockValue(r, "YPMC00", 255))
              << orNone(stockValue(r, "YPGG00", 255)) << orNone(stockValue(r, "FPXMMC")) << orNone(stockValue(r, "JXMC00", 255))
              << (insured.isEmpty() ? QStringLiteral("N") : insured) << orNone(stockValue(r, "SPMC00", 255))
              << orNone(stockValue(r, "SCCJMC", 255)) << orNone(stockValue(r, "PDDW00", 100)) << stockNumber(r, "YPLSJ0")
              << stockNumber(r, "PDSL00") << stockNumber(r, "KCSL00") << orNone(stockValue(r, "BZ0000", 200));
    }
    return lines;
}

QStringList StockTakingReversalRequest(const QString& date)
{
    return {QStringLiteral("[ypkcpdcx]"), QStringLiteral("request=TRUE"), QStringLiteral("success="), QStringLiteral("error="),
            QStringLiteral("pdyf00=") + date.left(6)};
}

// The check and the update share one save scope. False means nothing was marked, either because a
// line blocks the action or because no line qualifies, and the caller must then not start the
// exchange.
bool MarkStockTakingUnderWay(db::Connection& db, StockTakingKind kind, const QString& date, qint64 pharmacy)
{
    db::SaveScope save(db);
    db::Params params{{QStringLiteral("date"), date}};
    if (pharmacy >= 0)
        params.push_back({QStringLiteral("yf"), pharmacy});
    // A send needs lines not sent yet, a reversal lines that were sent; nothing may be under way.
    const QString blocked = kind == StockTakingKind::Send ? QStringLiteral("('1', 'S', 'C')") : QStringLiteral("('S', 'C')");
    // One blocking line stops the whole date: with flags null, "2" and "1" a send finds one busy
    // line and is refused. With null and "2" alone it goes ahead, so a reversed stock-taking can
    // be sent again.
    const int busy = db.queryValue(QStringLiteral("SELECT COUNT(*) FROM YF_YPPD00 WHERE PDRQ00 = :date AND COALESCE(YBFSBZ, '0') IN ") +
                                       blocked + pharmacyCondition(pharmacy),
                                   params)
                         .toInt();
    if (busy > 0)
        return false;
    const QString from = kind == StockTakingKind::Send ? QStringLiteral("COALESCE(YBFSBZ, '0') <> '1'") : QStringLiteral("YBFSBZ = '1'");
    // A copy, because the counting query has no :flag and the update needs one.
    db::Params marks = params;
    marks.push_back({QStringLiteral("flag"), underWayFlag(kind)});
    // SQL takes the right-hand sides from the row as it was, so FSZTBF receives the old flag and
    // not the new mark. A refused exchange depends on that copy.
    const int marked = db.exec(QStringLiteral("UPDATE YF_YPPD00 SET FSZTBF = YBFSBZ, YBFSBZ = :flag WHERE PDRQ00 = :date AND ") + from +
                                   pharmacyCondition(pharmacy),
                               marks);
    if (marked == 0)
        return false;
    save.commit();
    return true;
}

void SettleStockTaking(db::Connection& db, StockTakingKind kind, const QString& date, qint64 pharmacy, bool accepted,
                       const QString& today)
{
    db::SaveScope save(db);
    // Only lines that carry this action's mark are settled. Other lines of the date keep their
    // state, and a second call finds nothing left to change.
    db::Params params{{QStringLiteral("date"), date}, {QStringLiteral("flag"), underWayFlag(kind)}};
    if (pharmacy >= 0)
        params.push_back({QStringLiteral("yf"), pharmacy});
    if (accepted) {
        // Bound in this branch only, since the statement for a refusal does not use :today.
        params.push_back({QStringLiteral("today"), today});
        const QString sql = kind == StockTakingKind::Send
                                ? QStringLiteral("UPDATE YF_YPPD00 SET YBFSBZ = '1', YBFSSJ = :today, FSZTBF = NULL ")
                                : QStringLiteral("UPDATE YF_YPPD00 SET YBFSBZ = '2', FSCXSJ = :today, FSZTBF = NULL ");
        db.exec(sql + QStringLiteral("WHERE PDRQ00 = :date AND YBFSBZ = :flag") + pharmacyCondition(pharmacy), params);
    } else {
        // Puts back whatever the mark replaced, line by line: "2" becomes "2" again and null
        // becomes null. Clearing FSZTBF leaves no old flag behind for a later exchange.
        db.exec(QStringLiteral("UPDATE YF_YPPD00 SET YBFSBZ = FSZTBF, FSZTBF = NULL WHERE PDRQ00 = :date AND YBFSBZ = :flag") +
                    pharmacyCondition(pharmacy),
                params);
    }
    save.commit();
}

bool ExchangeStockTaking(db::Connection& db, Ask& ask, StockTakingKind kind, const QString& date, qint64 pharmacy,
                         const QString& centre, const QString& today, const std::function<bool(const QStringList&)>& write,
                         const std::function<bool()>& wait)
{
    // The request is read before the mark, so it holds the lines the list showed.
    const QStringList request = kind == StockTakingKind::Send ? StockTakingRequest(db, date, pharmacy, centre)
                                                              : StockTakingReversalRequest(date);
    // The mark is committed before write is called. If the program stops from here on, "S" or "C"
    // stays in the table, blocks another send and is found by ReconcileStockTakingMarks.
    if (!MarkStockTakingUnderWay(db, kind, date, pharmacy)) {
        ask.tell(QStringLiteral("提示"), kind == StockTakingKind::Send ? QStringLiteral("该盘点日期的记录已经发送或正在发送,不能重复发送!")
                                                                    : QStringLiteral("该盘点日期的记录没有发送或正在冲销,不能冲销!"),
                 Icon::Warning);
        return false;
    }
    bool accepted = false;
    try {
        // wait is not called when write returns false. Either false settles as refused and
        // restores the old flags.
        accepted = write(request) && wait();
    } catch (...) {
        // An exception from write or wait also counts as not accepted. The flags are put back
        // before it goes on to the caller, otherwise the date would stay blocked until the marks
        // are reconciled.
        SettleStockTaking(db, kind, date, pharmacy, false, today);
        throw;
    }
    SettleStockTaking(db, kind, date, pharmacy, accepted, today);
    return accepted;
}

QStringList ReconcileStockTakingMarks(db::Connection& db, Ask& ask, const QString& today)
{
    QStringList settled;
    // A date whose lines carry both marks comes back as two rows, and each row is settled by its
    // own flag.
    const db::ResultSet rows =
        db.query(QStringLiteral("SELECT DISTINCT PDRQ00, YBFSBZ FROM YF_YPPD00 WHERE YBFSBZ IN ('S', 'C') ORDER BY PDRQ00"));
    for (const db::Row& r : rows) {
        const QString date = r.str(u"PDRQ00");
        const StockTakingKind kind = r.str(u"YBFSBZ") == u"S" ? StockTakingKind::Send : StockTakingKind::Reverse;
        // The query does not separate pharmacies, so -1 settles the mark for all of them at once.
        // Each call commits by itself, so an error at a later date keeps the earlier ones settled.
        // The date recorded is today's, not the day of the interrupted exchange.
        SettleStockTaking(db, kind, date, -1, true, today);
        settled << (kind == StockTakingKind::Send ? QStringLiteral("发送") : QStringLiteral("冲销")) + QLatin1Char(' ') + date;
    }
    if (!settled.isEmpty())
        ask.tell(QStringLiteral("提示"),
                 QStringLiteral("上次药品盘点医保发送未完成,已按医保已接收处理,请与医保中心核对:\n") + settled.join(QLatin1Char('\n')),
                 Icon::Warning);
    return settled;
}

} // namespace his::settings
