/*
 * Builds the conditions that select payments and sheets for a hand-in, and reads and writes the
 * sheets with their items, report lines and confirmations. Dates and times are fixed-width text,
 * so joining them gives stamps that sort in time order; normalTime and isDate check input for that
 * form. The conditions come back as fragments for the caller to place in its own SELECT. Writers
 * run on the caller's connection without opening a transaction, so a sheet written in several
 * calls is held together by the caller.
 */
#include "HandIns.h"

#include "session/ModuleRights.h"

#include <QDate>
#include <QRegularExpression>

namespace his::tables {

Fragment HandIns::openPayments(QStringView alias, qint64 cashier, const QString& date, const QString& time)
{
    const auto c = [&](const char* column) { return qualified(alias, QLatin1String(column)); };
    // The date condition alone lets through the whole last day, and the stamp then cuts it. With a
    // cut-off of 20240510 12:00:00, a payment at 12:00:01 that day passes the first and fails the
    // second.
    return {c("JKBID0") + QStringLiteral(" = 0 AND ") + c("JFCZY0") + QStringLiteral(" = :hi_sfy AND ") + c("JFRQ00") +
                QStringLiteral(" <= :hi_jsrq AND ") + c("JFRQ00") + QStringLiteral(" || ") + c("JFSJ00") +
                QStringLiteral(" <= :hi_jssj"),
            {{QStringLiteral("hi_sfy"), cashier}, {QStringLiteral("hi_jsrq"), date}, {QStringLiteral("hi_jssj"), date + time}}};
}

Fragment HandIns::within(const Period& p, const QString& dateColumn, const QString& timeColumn, const QString& tag)
{
    // The four bind names are derived from the tag, so two periods in one statement need different
    // tags.
    const QString d = tag + QStringLiteral("_d"), e = tag + QStringLiteral("_e"), f = tag + QStringLiteral("_f"),
                  t = tag + QStringLiteral("_t");
    const QString stamp = dateColumn + QStringLiteral(" || ") + timeColumn;
    // The stamp is compared on the first and last day only: a planner cannot estimate a condition
    // on the stamp and took a month's lines for a few thousand, planning their joins and grouping
    // for that. A later (earlier) day is within whatever its time, as the stamp said.
    const QString timed = QStringLiteral(" AND ") + timeColumn + QStringLiteral(" IS NOT NULL OR ") + stamp;
    // AND binds tighter than OR inside each bracket. For 20240501 08:00:00 to 20240503 17:00:00, a
    // record of 20240502 06:00:00 passes both brackets by its day, while 20240501 07:59:59 falls
    // back to the stamp and fails. When both ends are the same day, both stamps decide. The IS NOT
    // NULL test keeps out a record without a time, as a NULL stamp would.
    return {dateColumn + QStringLiteral(" >= :") + d + QStringLiteral(" AND ") + dateColumn + QStringLiteral(" <= :") + e +
                QStringLiteral(" AND (") + dateColumn + QStringLiteral(" > :") + d + timed + QStringLiteral(" >= :") + f +
                QStringLiteral(") AND (") + dateColumn + QStringLiteral(" < :") + e + timed + QStringLiteral(" <= :") + t + u')',
            {{d, p.fromDate}, {e, p.toDate}, {f, p.fromDate + p.fromTime}, {t, p.toDate + p.toTime}}};
}

Fragment HandIns::sheetsIn(QStringView alias, const Period& p, bool byConfirmation)
{
    const auto c = [&](const char* column) { return qualified(alias, QLatin1String(column)); };
    const Fragment outpatient{c("MZBZ00") + QStringLiteral(" = '0'"), {}};
    if (!byConfirmation)
        return outpatient && within(p, c("JKRQ00"), c("JKSJ00"), QStringLiteral("hs"));
    // EXISTS keeps a sheet from being repeated by a join. The alias must name the outer sheet and
    // differ from hq, since a bare JKDH00 in the subquery would mean the confirmation's own
    // column. The condition is spliced in as text, so its parameters have to be passed on by hand.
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
    // Earlier sheets are those with a lower number, and the latest stamp among them is taken. The
    // cashier is bound as read from the sheet itself.
    QString start = db.queryValue(QStringLiteral("SELECT MAX(JKRQ00 || ' ' || JKSJ00) FROM BM_JKB000 WHERE MZBZ00 IN ('0', '9') "
                                                 "AND PJH000 <> 0 AND JKDH00 < :jk AND SFY000 = :sfy"),
                                  {{QStringLiteral("jk"), sheet}, {QStringLiteral("sfy"), own.first().str(u"SFY000")}})
                            .toString()
                            .trimmed();
    // Without an earlier sheet the start comes from the payments marked with this one; if there
    // are none either, start stays empty while end is still returned.
    if (start.isEmpty())
        start = db.queryValue(QStringLiteral("SELECT MIN(JFRQ00 || ' ' || JFSJ00) FROM SF_BRJFB0 WHERE JKBID0 = :jk"),
                              {{QStringLiteral("jk"), sheet}})
                    .toString()
                    .trimmed();
    return {start, end};
}

std::optional<QString> HandIns::normalTime(const QString& text)
{
    // The pattern checks only the digits, so 24:00 matches here and is refused by the range test
    // below. 8:5 becomes 08:05:00, padded so that it compares correctly as text.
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
    // Length and calendar are both checked: 20240230 has eight characters but is no day.
    return text.size() == 8 && QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid();
}

bool HandIns::mayConfirm(db::Connection& db, qint64 operatorId)
{
    // The module belongs to this system, whose code is "4".
    if (operatorId <= 0 || !session::OperatorHoldsModule(db, QStringLiteral("4"), operatorId, QString(ConfirmModule)))
        return false;
    const db::ResultSet kind =
        db.query(QStringLiteral("SELECT YGXZ00 FROM BM_YGBM00 WHERE YGBH00 = :ygbh"), {{QStringLiteral("ygbh"), operatorId}});
    // An operator without an employee row is refused, and a 5 anywhere in the kind is enough to
    // refuse.
    return !kind.empty() && !kind.first().str(u"YGXZ00").contains(u'5');
}

std::optional<Money> HandIns::lastHandedIn(db::Connection& db, qint64 cashier)
{
    // Without a sheet MAX gives NULL, which equals nothing, so no row is found. A latest sheet
    // lacking item 07 also gives nothing; no older sheet is tried. The cashier is bound as text to
    // suit SFY000.
    const db::ResultSet rows = db.query(
        QStringLiteral("SELECT XMJE00 FROM BM_JKKJMX WHERE XMBH00 = '07' AND JKDH00 = (SELECT MAX(JKDH00) FROM BM_JKB000 "
                       "WHERE MZBZ00 = '0' AND SFY000 = :sfy)"),
        {{QStringLiteral("sfy"), QString::number(cashier)}});
    if (rows.empty())
        return std::nullopt;
    return rows.first().money(u"XMJE00");
}

void HandIns::insertRow(db::Connection& db, const SheetRow& r)
{
    const auto S = [](const char* text) { return QString::fromUtf8(text); };
    // Values are bound by name, so the order of the parameter list is free, but the column list
    // and VALUES must stay in step. QRBZ00 starts at '0', the unaudited state that setAudited
    // changes.
    db.exec(S("INSERT INTO BM_JKB000 (JKDH00, CZY000, JKRQ00, JKSJ00, SFY000, SFYXM0, CZYXM0, MZBZ00, PJH000, PJBH00, YYID00, "
              "QRBZ00, JKJE00, XJJE00, ZZJE00, YHKJE0, DZQBJE, YBZF00, ZJJE00, PJHJJE, JZJE00, GFJE00, GRZHZF, TJJJZF, HSYHK0, "
              "TKXJ00, YJYKH0, TKJZJE, SKJZJE, PJMC00, PJQSH0, PJZZH0, PJXH00, PJZFH0, PJZFJE, HSZFH0, HSZFJE) VALUES (:jkdh, "
              ":czy, :rq, :sj, :sfy, :sfyxm, :czyxm, '0', :pjh, :pjbh, :yyid, '0', :jkje, :xj, :zz, :yhk, :dzqb, :yb, :zj, :pjhj, "
              ":jzje, :gfje, 0, 0, :hsyhk, :tkxj, 0, :tkjz, :skjz, :pjmc, :qsh, :zzh, :xh, :zfh, :zfje, :hsh, :hsje)"),
            {{S("jkdh"), r.sheet}, {S("czy"), r.registeredBy}, {S("rq"), r.date}, {S("sj"), r.time}, {S("sfy"), r.cashier},
             {S("sfyxm"), r.cashierName}, {S("czyxm"), r.operatorName}, {S("pjh"), r.receipt}, {S("pjbh"), r.kind},
             {S("yyid"), r.hospital}, {S("jkje"), r.handedIn}, {S("xj"), r.cash}, {S("zz"), r.transfer}, {S("yhk"), r.card},
             {S("dzqb"), r.wallet}, {S("yb"), r.insurance}, {S("zj"), r.total}, {S("pjhj"), r.received},
             {S("jzje"), r.settledAccount}, {S("gfje"), r.settledOther},
             {S("hsyhk"), r.cardRefunds}, {S("tkjz"), r.accountRefunded}, {S("skjz"), r.accountTaken}, {S("tkxj"), r.refundsPaidOut},
             {S("hsh"), r.refunds}, {S("hsje"), r.cashRefunds}, {S("pjmc"), r.kindName}, {S("qsh"), r.firstNo},
             {S("zzh"), r.lastNo}, {S("xh"), r.serial}, {S("zfh"), r.voided}, {S("zfje"), r.voidedAmount}});
}

void HandIns::setReceipt(db::Connection& db, qint64 sheet, qint64 receipt, const QString& serial)
{
    // No receipt kind in the condition: every row of the sheet gets the same receipt and serial.
    db.exec(QStringLiteral("UPDATE BM_JKB000 SET PJH000 = :id, PJXH00 = :xh WHERE JKDH00 = :jk"),
            {{QStringLiteral("id"), receipt}, {QStringLiteral("xh"), serial}, {QStringLiteral("jk"), sheet}});
}

void HandIns::setAudited(db::Connection& db, qint64 receipt, const QString& kind, bool audited, const QString& date,
                         const QString& time, qint64 auditor)
{
    // Rows are found by receipt and kind instead of sheet number. This mark is separate from the
    // confirmation that confirm records in BM_JKQR00.
    db.exec(QStringLiteral("UPDATE BM_JKB000 SET QRBZ00 = :flag, QRRQ00 = :rq, QRSJ00 = :sj, QRRY00 = :who "
                           "WHERE PJH000 = :pj AND PJBH00 = :bh"),
            {{QStringLiteral("flag"), audited ? QStringLiteral("1") : QStringLiteral("0")},
             {QStringLiteral("rq"), audited ? db::Value(date) : db::Value()},
             {QStringLiteral("sj"), audited ? db::Value(time) : db::Value()},
             {QStringLiteral("who"), audited ? db::Value(QString::number(auditor)) : db::Value()},
             {QStringLiteral("pj"), receipt},
             {QStringLiteral("bh"), kind}});
}

void HandIns::setHandedIn(db::Connection& db, qint64 sheet, Money amount)
{
    const db::Params p{{QStringLiteral("je"), amount}, {QStringLiteral("jk"), sheet}};
    // An update that touches no row means the item is not there yet, so it is inserted. Calling
    // again replaces the amount and does not add to it; lastHandedIn reads this item.
    if (db.exec(QStringLiteral("UPDATE BM_JKKJMX SET XMJE00 = :je WHERE JKDH00 = :jk AND XMBH00 = '07'"), p) == 0)
        db.exec(QStringLiteral("INSERT INTO BM_JKKJMX (JKDH00, XMBH00, XMJE00) VALUES (:jk, '07', :je)"), p);
}

void HandIns::addReportLine(db::Connection& db, qint64 sheet, const QString& item, Money amount)
{
    // Adds a line each time, even for an item already listed; clearReportLines removes lines with
    // this same BZ0000 mark.
    db.exec(QStringLiteral("INSERT INTO BM_JKMXB0 (JKDH00, BZ0000, XMMC00, XMJE00) VALUES (:jkdh, '0', :mc, :je)"),
            {{QStringLiteral("jkdh"), sheet}, {QStringLiteral("mc"), item}, {QStringLiteral("je"), amount}});
}

void HandIns::clearReportLines(db::Connection& db, qint64 sheet, const QString& kept)
{
    // Without COALESCE a line whose name is NULL would compare as unknown and survive the delete.
    // Lines with another BZ0000 are left alone.
    db.exec(QStringLiteral("DELETE FROM BM_JKMXB0 WHERE JKDH00 = :jkdh AND BZ0000 = '0' AND COALESCE(XMMC00, '') <> :kept"),
            {{QStringLiteral("jkdh"), sheet}, {QStringLiteral("kept"), kept}});
}

void HandIns::confirm(db::Connection& db, qint64 sheet, const QString& date, const QString& time, qint64 confirmer,
                      const QString& confirmerName)
{
    // Only the confirmation row is written, the sheet staying as it is; sheetsIn finds it by this
    // date and time when asked for confirmed sheets.
    db.exec(QStringLiteral("INSERT INTO BM_JKQR00 (JKDH00, QRRQ00, QRSJ00, QRRY00, QRRYXM) VALUES (:jk, :rq, :sj, :czy, :xm)"),
            {{QStringLiteral("jk"), sheet}, {QStringLiteral("rq"), date}, {QStringLiteral("sj"), time},
             {QStringLiteral("czy"), confirmer}, {QStringLiteral("xm"), confirmerName}});
}

void HandIns::unconfirm(db::Connection& db, qint64 sheet)
{
    // The row is deleted, so the sheet can be confirmed anew; for an unconfirmed sheet nothing
    // happens.
    db.exec(QStringLiteral("DELETE FROM BM_JKQR00 WHERE JKDH00 = :jk"), {{QStringLiteral("jk"), sheet}});
}

} // namespace his::tables
