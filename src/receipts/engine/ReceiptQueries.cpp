/*
 * Fetches the rows behind the receipt windows and builds the texts for their printouts. Most
 * queries start from a fixed SELECT and append a condition for each filter in use; typed text goes
 * in as a bound parameter, not as SQL. The cashier statement differs: it runs a stored procedure
 * and reads the rows inside a save that it then rolls back. Input that cannot be honoured comes
 * back as a refusal or message in the result, or as an empty list.
 */
#include "ReceiptQueries.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "server/tables/ReceiptBooks.h"

namespace his::receipts {

namespace {

// Accepts only ASCII 0 to 9, where QChar::isDigit would also take the digits of other scripts. An
// empty text is no number.
bool digitsOnly(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A typed book number: digits, blank as 0.
QString typedNumber(const QString& text)
{
    const QString t = text.trimmed();
    return digitsOnly(t) ? t : S("0");
}

// Fixed width and no separators make these texts compare in date order, which the range conditions
// below rely on.
QString ymd(const QDate& d) { return d.toString(S("yyyyMMdd")); }
QString isoDay(const QDate& d) { return d.toString(S("yyyy-MM-dd")); }

QString periodText(const QDate& from, const QString& fromTime, const QDate& to, const QString& toTime)
{
    return isoDay(from) + u' ' + fromTime + S(" 至 ") + isoDay(to) + u' ' + toTime;
}

} // namespace

db::ResultSet bookHospitals(db::Connection& db)
{
    return db.query(S("SELECT YYJC00, YYID00 FROM XT_YYXX00 ORDER BY YYID00"));
}

db::ResultSet bookTypes(db::Connection& db)
{
    return db.query(S("SELECT PLMC00, PLBH00 FROM VW_BM_PJLXB0 WHERE PLBH00 IN ('0', '1', '2', '5', '7') ORDER BY ") +
                    db.dialect().gbkOrder(S("PLMC00")));
}

// State, type, hospital and holder are filtered in SQL, but the number range is applied afterwards
// in code: book numbers are digit texts, and as plain text 99 would sort after 100.
BookResult queryBooks(db::Connection& db, const BookFilter& f)
{
    BookResult out;
    const QString start = typedNumber(f.start), end = typedNumber(f.end);
    // A start with a blank end is refused too, since 100 and blank become 100 and 0. A blank start
    // with end 500 means 0 to 500.
    if (tables::ReceiptBooks::compareNumbers(end, start) < 0) {
        out.refusal = S("票据终止号不能小于起始号,请重新输入");
        return out;
    }
    // The inner join drops books whose PJSYR0 matches no employee. The hospital condition below
    // needs b for the holder's department.
    QString sql = S("SELECT a.* FROM VW_BM_PJLYQK a JOIN BM_YGBM00 b ON TRIM(a.PJSYR0) = CAST(b.YGBH00 AS TEXT) "
                    "WHERE a.PJLXBM IN ('0', '1', '2', '5', '7')");
    db::Params p;
    // A state other than these three words adds no condition, so books of every state are listed.
    const QString state = f.state.trimmed();
    if (state == u"已用")
        sql += S(" AND (a.PJTZRQ IS NOT NULL AND a.SYBZ00 = 'N')");
    else if (state == u"在用")
        sql += S(" AND (a.PJTZRQ IS NULL AND a.SYBZ00 = 'Y')");
    else if (state == u"未用")
        sql += S(" AND (a.PJTZRQ IS NULL AND a.SYBZ00 = 'N')");
    if (f.typeNo.trimmed() != u"-1" && !f.typeNo.trimmed().isEmpty()) {
        sql += S(" AND a.PJLXBM = :lvPJLXBM");
        p.push_back({S("lvPJLXBM"), f.typeNo.trimmed()});
    }
    if (f.hospitalId.trimmed() != u"-1" && !f.hospitalId.trimmed().isEmpty()) {
        sql += S(" AND b.BMBH00 IN (SELECT BMBH00 FROM BM_BMBM00 WHERE YYID00 = :lvYYID00)");
        p.push_back({S("lvYYID00"), f.hospitalId.trimmed()});
    }
    if (!f.holderName.trimmed().isEmpty()) {
        sql += S(" AND a.SYRXM0 = :lvSYRXM0");
        p.push_back({S("lvSYRXM0"), f.holderName.trimmed()});
    }
    const db::ResultSet rows = db.query(sql + S(" ORDER BY a.PJLXBM, a.PJFFRQ, a.PJLYID"), p);
    // Both ends at 0 mean that no range was given, so books whose current number is blank or not
    // numeric stay in the list.
    const bool ranged = tables::ReceiptBooks::compareNumbers(start, S("0")) != 0 || tables::ReceiptBooks::compareNumbers(end, S("0")) != 0;
    if (!ranged) {
        out.rows = rows;
        return out;
    }
    // Current numbers compared as numbers, and only those that are numbers.
    out.rows = db::ResultSet(rows.columns());
    for (const db::Row& r : rows) {
        const QString current = r.str(u"PJDQH0").trimmed();
        if (digitsOnly(current) && tables::ReceiptBooks::compareNumbers(current, start) >= 0 &&
            tables::ReceiptBooks::compareNumbers(current, end) <= 0) {
            // Values are copied in column order to match the columns the new set was created with;
            // the rows keep the order of the query.
            std::vector<db::Value> values;
            for (int i = 0; i < r.columnCount(); ++i)
                values.push_back(r.at(i));
            out.rows.append(std::move(values));
        }
    }
    return out;
}

PrintTexts bookPrintTexts(const QString& hospitalName, bool allHospitals, const QString& hospitalShortName, const QString& type,
                          const QString& holder, const QString& state, const QString& operatorName, const QDate& today)
{
    PrintTexts t;
    t.title = (allHospitals ? hospitalShortName + S("(全部)") : hospitalName.trimmed()) + S("门诊票据领用查询报表");
    t.subtitle = S("     票据类型:") + type.trimmed() + S("      领用人:") + holder.trimmed() + S("         状态:") + state.trimmed();
    t.footer = S("审核人:_________    制表人: ") + operatorName + S("   制表时间:") + isoDay(today);
    return t;
}

db::ResultSet queryHandIns(db::Connection& db, const HandInFilter& f)
{
    // Date and time are compared as one joined text, so the times cut only the first and last day.
    // With a start of 08:00:00, a hand-in at 07:59:59 is left out on the first day but kept on the
    // second. The times must come in the layout of JKSJ00.
    QString sql = S("SELECT a.* FROM VW_SF_JKBQR0 a WHERE 1 = 1 AND a.JKRQ00 >= :lvQRRQ00 AND a.JKRQ00 <= :lvQRRQ01 "
                    "AND a.JKRQ00 || a.JKSJ00 >= :lvQRRQSJ AND a.JKRQ00 || a.JKSJ00 <= :lvQRRQSJ1");
    db::Params p{{S("lvQRRQ00"), ymd(f.from)},
                 {S("lvQRRQ01"), ymd(f.to)},
                 {S("lvQRRQSJ"), ymd(f.from) + f.fromTime},
                 {S("lvQRRQSJ1"), ymd(f.to) + f.toTime}};
    if (!f.cashierName.trimmed().isEmpty()) {
        sql += S(" AND a.SFYXM0 = :lvSFYXM0");
        p.push_back({S("lvSFYXM0"), f.cashierName.trimmed()});
    }
    // Only 全部 lifts this condition; a blank state is compared like any other value.
    if (f.state.trimmed() != u"全部") {
        sql += S(" AND a.QRZT00 = :lvQRZT00");
        p.push_back({S("lvQRZT00"), f.state.trimmed()});
    }
    // This is a text comparison: digits and an empty text sort before A. A site id of 0 therefore
    // adds no condition, while A1 limits the list to deptHospitalId.
    if (f.siteHospitalId >= u"A") {
        sql += S(" AND TRIM(a.YYID00) = :lvYYID00");
        p.push_back({S("lvYYID00"), f.deptHospitalId.trimmed()});
    }
    return db.query(sql + S(" ORDER BY a.JKDH00, a.PJBH00"), p);
}

PrintTexts handInPrintTexts(const HandInFilter& f, const QString& hospitalShortName, const QString& operatorName, const QDate& today)
{
    // The braces fill title, subtitle and footer by position, so their order must follow
    // PrintTexts.
    return {hospitalShortName + S("收费员缴款记录单"), S("统计时间:") + periodText(f.from, f.fromTime, f.to, f.toTime),
            S("审核人:_________    制表人: ") + operatorName + S("   制表时间:") + isoDay(today)};
}

db::ResultSet voidTypes(db::Connection& db)
{
    return db.query(S("SELECT PLMC00, PLBH00 FROM VW_BM_PJLXB0 WHERE PLBH00 IN ('0', '1', '2', '7') ORDER BY ") +
                    db.dialect().gbkOrder(S("PLMC00")));
}

db::ResultSet queryVoids(db::Connection& db, const VoidFilter& f)
{
    // Voided numbers are the usage rows whose XM0000 holds this fixed text. The left join keeps a
    // row whose type is not in BM_PJLXB0, unless a type name is asked for.
    QString sql = S("SELECT q.PJH000, q.PLBH00, t.PLMC00, q.PJXH00, q.CZY000, q.CZYXM0, q.DYRQ00, q.DYSJ00 FROM SF_PJSYQK q "
                    "LEFT JOIN BM_PJLXB0 t ON t.PLBH00 = q.PLBH00 WHERE q.XM0000 = '票据作废'");
    db::Params p;
    if (f.byDate) {
        sql += S(" AND q.DYRQ00 >= :rq1 AND q.DYRQ00 <= :rq2");
        p.push_back({S("rq1"), ymd(f.first)});
        p.push_back({S("rq2"), ymd(f.second)});
    }
    if (!f.operatorName.isEmpty()) {
        sql += S(" AND q.CZYXM0 = :czyxm");
        p.push_back({S("czyxm"), f.operatorName});
    }
    if (!f.serial.isEmpty()) {
        sql += S(" AND q.PJXH00 = :xh");
        p.push_back({S("xh"), f.serial});
    }
    if (!f.typeName.isEmpty()) {
        sql += S(" AND t.PLMC00 = :mc");
        p.push_back({S("mc"), f.typeName});
    }
    return db.query(sql + S(" ORDER BY q.DYRQ00 DESC, q.DYSJ00 DESC, q.PJH000 DESC"), p);
}

StatementResult runStatement(db::Connection& db, const StatementFilter& f)
{
    StatementResult out;
    // Passed to the procedure as it is when no name was typed, and then stands for every cashier.
    QString cashier = S("-1");
    if (!f.cashierName.trimmed().isEmpty()) {
        // When several employees share the name, the order makes the lowest YGBH00 the one used.
        const db::ResultSet e = db.query(S("SELECT YGBH00 FROM BM_YGBM00 WHERE ZWXM00 = :lvZWXM00 ORDER BY YGBH00"),
                                         {{S("lvZWXM00"), f.cashierName.trimmed()}});
        // A name that is nobody's must not turn into the statement of every cashier.
        if (e.empty()) {
            out.ok = false;
            out.message = S("收费员[") + f.cashierName.trimmed() + S("]不存在!");
            return out;
        }
        cashier = QString::number(e.first().integer(u"YGBH00"));
    }
    db::SaveScope save(db);
    db::StoredProc proc(db, S("SP_SF_MZJSD0"));
    proc.set(S("AS_KSRQ00"), ymd(f.from));
    proc.set(S("AS_KSSJ00"), f.fromTime);
    proc.set(S("AS_JSRQ00"), ymd(f.to));
    proc.set(S("AS_JSSJ00"), f.toTime);
    proc.set(S("as_SFYBH0"), cashier);
    proc.set(S("as_YYID00"), f.hospitalId.trimmed());
    proc.execProc();
    // A non-blank AS_YHMSG0 is a refusal; returning without a commit lets the save roll back.
    if (!proc.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        out.ok = false;
        out.message = proc.str(S("AS_YHMSG0"));
        out.detail = proc.str(S("AS_SYSMSG"));
        return out;
    }
    out.rows = db.query(S("SELECT BZSM01, BZSM02, BZSM03, BZSM04, BZSM05, BZSM06, BZSM07, BZSM08 FROM BM_YYSFTJ "
                          "WHERE ID0000 = :lvID0000 ORDER BY BMBH00, XMHJ00"),
                        {{S("lvID0000"), proc.integer(S("AD_ID0000"))}});
    // The rows must be read before this point, because they are found under the id this run
    // returned. The rollback then undoes what the procedure wrote within the save.
    save.rollback();
    return out;
}

// Heading lines arrive as ordinary rows of the statement, so the text in their first column is
// what tells them apart.
bool isHeadingRow(const db::Row& row) { return row.str(u"BZSM01").trimmed() == u"项目"; }

PrintTexts statementPrintTexts(const StatementFilter& f, const QString& hospitalText, const QString& hospitalShortName,
                               const QString& operatorName, const QDate& today)
{
    return {hospitalShortName + S("门诊结算单查询"),
            S("统计时间:") + periodText(f.from, f.fromTime, f.to, f.toTime) + S("  分院简称:") + hospitalText,
            S("制表人:") + operatorName + S("              制表时间:") + isoDay(today) + S("       审核:")};
}

// Each word here needs its own case in queryPosJournal; a word unknown there lists nothing.
QStringList posChoices() { return {S("全部"), S("已交款"), S("未交款"), S("已退款"), S("未退款"), S("已撤销")}; }

db::ResultSet queryPosJournal(db::Connection& db, const PosFilter& f)
{
    QString sql = S("SELECT * FROM VW_SF_POSLSZ WHERE 1 = 1 AND CZRQ00 >= :lvJFRQ00 AND CZRQ00 <= :lvJFRQ01 "
                    "AND CZRQ00 || CZSJ00 >= :lvJFSJ00 AND CZRQ00 || CZSJ00 <= :lvJFSJ01");
    db::Params p{{S("lvJFRQ00"), ymd(f.from)},
                 {S("lvJFRQ01"), ymd(f.to)},
                 {S("lvJFSJ00"), ymd(f.from) + f.fromTime},
                 {S("lvJFSJ01"), ymd(f.to) + f.toTime}};
    if (!f.cashierName.trimmed().isEmpty()) {
        sql += S(" AND CZYXM0 = :lvCZYXM0");
        p.push_back({S("lvCZYXM0"), f.cashierName.trimmed()});
    }
    static const std::pair<const char*, std::pair<const char*, const char*>> kinds[] = {
        {"已交款", {"00", "1"}}, {"未交款", {"00", "0"}}, {"已退款", {"02", "1"}}, {"未退款", {"02", "0"}}};
    const QString choice = f.choice.trimmed();
    bool known = choice == u"全部";
    for (const auto& [word, kind] : kinds)
        if (choice == S(word)) {
            sql += S(" AND JYLX00 = :lvJYLX00 AND ZT0000 = :lvzt0000");
            p.push_back({S("lvJYLX00"), S(kind.first)});
            p.push_back({S("lvzt0000"), S(kind.second)});
            known = true;
        }
    // Picked by ZT0000 alone, whatever the JYLX00. The placeholder name is the one used in the
    // loop above, which works because a choice can equal only one of the words.
    if (choice == u"已撤销") {
        sql += S(" AND ZT0000 = :lvzt0000");
        p.push_back({S("lvzt0000"), S("2")});
        known = true;
    }
    // The impossible condition makes an unknown or blank choice give an empty result instead of
    // the whole journal.
    if (!known)
        sql += S(" AND 1 = 0");
    return db.query(sql + S(" ORDER BY CZRQ00 DESC, CZSJ00 DESC, XTGZH0 DESC"), p);
}

// Adds JYJE00 as stored for every row passed in, whatever its kind or state, so the total follows
// the filter that produced the rows.
Money posTotal(const db::ResultSet& rows)
{
    Money total;
    for (const db::Row& r : rows)
        total += r.money(u"JYJE00");
    return total;
}

PrintTexts posPrintTexts(const PosFilter& f, const QString& hospitalShortName, const QString& operatorName, const QDate& today)
{
    return {hospitalShortName + S("收费员预交金交款POS流水帐"),
            S("交费时间:") + periodText(f.from, f.fromTime, f.to, f.toTime) + S("收费员:") + f.cashierName,
            S("审核人:                制表人: ") + operatorName + S("                       制表时间:") + isoDay(today)};
}

} // namespace his::receipts
