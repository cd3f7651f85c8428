/*
 * Builds the finance office's receipt reports from usage views, receipt tables and a stored
 * procedure's scratch batch, and hands them back as result sets. Invoice usage and the daily
 * report group and order their rows in memory, because serials of different widths have to compare
 * as numbers. The daily report keeps its raw receipts beside the grouped rows, and the detail
 * listing works from those receipts without another query. The use and cancellation sheet goes
 * another way: it bounds serials in SQL as text and takes its print geometry from parameter rows.
 */
#include "ReceiptReports.h"

#include "platform/core/GbkCut.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "server/tables/ReceiptBooks.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace his::receipts {

namespace {

using tables::ReceiptBooks;

// Both ends belong to the range. The comparison goes by number, so 99 lies before 100, where plain
// text order would put it after.
bool serialWithin(const QString& serial, const QString& first, const QString& last)
{
    return ReceiptBooks::compareNumbers(serial, first) >= 0 && ReceiptBooks::compareNumbers(serial, last) <= 0;
}

Money absolute(Money m) { return m < Money() ? -m : m; }

// A blank branch counts like "0". Queries then leave the branch condition out, and the daily
// procedure is passed "0".
bool allBranches(const QString& branch) { return branch.trimmed().isEmpty() || branch.trimmed() == u"0"; }

// A blank serial becomes "0", so a blank upper end closes the range at zero and does not leave it
// open: from 1 to blank, nothing passes.
QString serialOrZero(const QString& serial)
{
    const QString s = serial.trimmed();
    return s.isEmpty() ? S("0") : s;
}

// The valid and voided columns of the usage view, the one place they are read.
struct UsageSums {
    // The four texts are null until the first row arrives, and null is what makes add() take a
    // value without comparing it.
    QString firstSerial, lastSerial, firstTime, lastTime;
    qint64 valid = 0, voided = 0;
    Money validAmount, voidedAmount;
    // Serial and time bounds are tracked apart, so firstTime need not belong to firstSerial. If
    // serial 12 has the time 08:00 and serial 11 has 09:00 on the same day, the lower bounds are
    // 11 and 08:00.
    void add(const db::Row& r)
    {
        const QString serial = r.str(u"PJXH00").trimmed();
        // Joining date and time lets one text comparison order both, which holds as long as each
        // is stored at a fixed width with the largest unit first.
        const QString at = r.str(u"DYRQ00").trimmed() + u' ' + r.str(u"DYSJ00").trimmed();
        if (firstSerial.isNull() || ReceiptBooks::compareNumbers(serial, firstSerial) < 0)
            firstSerial = serial;
        if (lastSerial.isNull() || ReceiptBooks::compareNumbers(serial, lastSerial) > 0)
            lastSerial = serial;
        if (firstTime.isNull() || at < firstTime)
            firstTime = at;
        if (lastTime.isNull() || at > lastTime)
            lastTime = at;
        valid += r.integer(u"YXPJS0");
        voided += r.integer(u"ZFPJS0");
        validAmount += r.money(u"YXPJJE");
        voidedAmount += r.money(u"ZFPJJE");
    }
};

} // namespace

// ---- Invoice usage per cashier.

db::ResultSet invoiceUsage(db::Connection& db, const InvoiceUsageFilter& f)
{
    const QString first = serialOrZero(f.first), last = serialOrZero(f.last);
    // The inner join supplies the prefix for the filter below and also drops usage rows that have
    // no matching book for the same type, name and PJLYID.
    QString sql = S("SELECT A.PJXH00, A.YXPJS0, A.YXPJJE, A.ZFPJS0, A.ZFPJJE, A.DYRQ00, A.DYSJ00, A.CZYXM0 "
                    "FROM vw_sf_fpsyqk_tj0000 A JOIN VW_BM_PJLYQK B ON B.PJLXBM = A.PLBH00 AND A.CZYXM0 = B.SYRXM0 "
                    "AND A.PJLYID = B.PJLYID WHERE 1 = 1");
    db::Params p;
    if (!f.prefix.trimmed().isEmpty()) {
        sql += S(" AND B.PJQZMC = :prefix");
        p.push_back({S("prefix"), f.prefix.trimmed()});
    }
    if (!allBranches(f.branch)) {
        // The branch is reached through CZYKS0, whose entry in BM_BMBM00 carries the YYID00.
        sql += S(" AND A.CZYKS0 IN (SELECT BMBH00 FROM BM_BMBM00 WHERE TRIM(YYID00) = :yyid)");
        p.push_back({S("yyid"), f.branch.trimmed()});
    }
    // CZYXM0 is the grouping key, so the name alone separates one result row from another. The
    // serial range is applied to the fetched rows, where compareNumbers is at hand, and not in the
    // SQL.
    std::map<QString, UsageSums> cashiers;
    for (const db::Row& r : db.query(sql + S(" ORDER BY A.PJH000"), p))
        if (serialWithin(r.str(u"PJXH00").trimmed(), first, last))
            cashiers[r.str(u"CZYXM0")].add(r);

    // These pointers lead into the map, which must stay unchanged and alive until the output is
    // built. The map yields its names in order, so the stable sort leaves cashiers with equal
    // first serials ordered by name.
    std::vector<std::pair<QString, const UsageSums*>> ordered;
    for (const auto& [name, sums] : cashiers)
        ordered.emplace_back(name, &sums);
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return ReceiptBooks::compareNumbers(a.second->firstSerial, b.second->firstSerial) < 0;
    });
    db::ResultSet out(QStringList{S("CZYXM0"), S("QYPJXH"), S("QYSJ00"), S("ZZPJXH"), S("ZZSJ00"), S("YXPJS0"), S("YXPJJE"),
                                  S("ZFPJS0"), S("ZFPJJE"), S("ZFPJXH")});
    // Each cashier costs one further query for the voided serials, bounded by that cashier's own
    // first and last serial. Cutting the list to VoidedSerialsBytes does not touch ZFPJS0, which
    // comes from the sums.
    for (const auto& [name, s] : ordered)
        out.append({name, s->firstSerial, s->firstTime, s->lastSerial, s->lastTime, s->valid, s->validAmount, s->voided,
                    s->voidedAmount,
                    text::leftGbkBytes(voidedInvoiceSerials(db, name, s->firstSerial, s->lastSerial), VoidedSerialsBytes)});
    return out;
}

QString voidedInvoiceSerials(db::Connection& db, const QString& cashierName, const QString& first, const QString& last)
{
    // Range and order are settled here by number, so 9, 10 and 100 come out in that order. Without
    // a voided serial in the range the result is an empty string.
    QStringList serials;
    for (const db::Row& r : db.query(S("SELECT PJXH00 FROM vw_sf_fpsyqk_tj0000 WHERE CZYXM0 = :name AND ZFPJS0 = 1"),
                                     {{S("name"), cashierName}})) {
        const QString serial = r.str(u"PJXH00").trimmed();
        if (serialWithin(serial, first, last))
            serials << serial;
    }
    std::stable_sort(serials.begin(), serials.end(),
                     [](const QString& a, const QString& b) { return ReceiptBooks::compareNumbers(a, b) < 0; });
    return serials.join(u',');
}

// ---- The daily usage report.

UsageReport receiptUsageReport(db::Connection& db, Ask& ask, const UsageReportFilter& f)
{
    UsageReport report;
    // One end without the other is refused before the procedure runs, and counted stays false. Two
    // empty ends pass and go to the procedure as they are.
    if (!f.last.isEmpty() && f.first.isEmpty()) {
        ask.message(S("提示"), S("终止号不为空，起始号不能为空！"), Icon::Warning);
        return report;
    }
    if (!f.first.isEmpty() && f.last.isEmpty()) {
        ask.message(S("提示"), S("起始号不为空，终止号不能为空！"), Icon::Warning);
        return report;
    }
    // Set before the procedure runs, so that its refusal can be told from a range message: counted
    // is then true and message is filled.
    report.counted = true;
    db::StoredProc proc(db, S("SP_SF_PJSYQK_RBB000"));
    proc.set(S("AS_KSRQ00"), f.period.fromDate.toString(S("yyyyMMdd")));
    proc.set(S("AS_JSRQ00"), f.period.toDate.toString(S("yyyyMMdd")));
    proc.set(S("AS_KSSJ00"), f.period.fromTime);
    proc.set(S("AS_JSSJ00"), f.period.toTime);
    proc.set(S("AS_PJLXMC"), f.typeName.trimmed().isEmpty() ? S("0") : f.typeName.trimmed());
    proc.set(S("AD_SFY000"), f.cashier);
    proc.set(S("AS_YYID00"), allBranches(f.branch) ? S("0") : f.branch.trimmed());
    proc.set(S("AS_PJQS00"), f.first);
    proc.set(S("AS_PJZZ00"), f.last);
    // The batch is read inside the save and rolled back with it: a report leaves nothing behind.
    const cashier::BatchRun run = cashier::runReportBatch(db, proc, S("AD_ID0000"), [&](cashier::BatchRun& r) {
        // The left joins keep a receipt whose cashier or book has no entry; only the name or
        // prefix is missing then. The XH0000 order also decides the order in which the groups
        // below first appear.
        r.rows = db.query(S("SELECT g.GHRQ00, g.GHKS01, e.ZWXM00, g.GHKS10, g.GHKS99, g.BEIZH1, g.BEIZH2, g.BEIZH3, g.GHKS05, "
                            "COALESCE(b.PJQZMC, ' ') AS PJQZMC FROM BM_GHKSTJ g LEFT JOIN BM_YGBM00 e ON e.YGBH00 = g.GHKS01 "
                            "LEFT JOIN BM_PJLYQK b ON b.PJLYID = g.GHKS99 WHERE g.ID0000 = :id ORDER BY g.XH0000"),
                          {{S("id"), r.batch}});
    });
    report.batch = run.batch;
    // When outside receipts are wanted, a refusal saying that nothing was found does not end the
    // report, since the second query may still bring rows. The message is not copied in that case,
    // so ok() remains true.
    if (!run.ok() && (!f.outsideReceipts || !run.message.contains(S("未找到满足条件")))) {
        report.message = run.message;
        report.detail = run.detail;
        return report;
    }
    report.receipts = run.rows;

    struct Group {
        QString type, prefix, name;
        qint64 cashier = 0;
        QString first, last, firstTime, lastTime;
        qint64 count = 0, voided = 0;
        Money amount, voidedAmount;
    };
    // Groups stand in the order of their first receipt, and the index maps a key to a position.
    // Positions stay valid when the vector grows and moves its elements; pointers would not.
    std::vector<Group> groups;
    std::map<std::tuple<QString, qint64, qint64, qint64>, size_t> index;
    for (const db::Row& r : report.receipts) {
        const auto key = std::tuple{r.str(u"GHRQ00"), r.integer(u"GHKS01"), r.integer(u"GHKS10"), r.integer(u"GHKS99")};
        // The size is read before the push below, so it is exactly the position the new group will
        // take. A known key keeps its old position.
        auto [it, added] = index.try_emplace(key, groups.size());
        if (added)
            groups.push_back({r.str(u"GHRQ00"), r.str(u"PJQZMC"), r.str(u"ZWXM00"), r.integer(u"GHKS01"), {}, {}, {}, {}, 0, 0, {}, {}});
        // Taken after the push, because growing the vector could leave an earlier reference
        // dangling.
        Group& g = groups[it->second];
        const QString serial = r.str(u"BEIZH1").trimmed(), at = r.str(u"BEIZH3").trimmed();
        // Serials and times of different widths: the shorter number is the smaller.
        if (g.count == 0 || ReceiptBooks::compareNumbers(serial, g.first) < 0)
            g.first = serial;
        if (g.count == 0 || ReceiptBooks::compareNumbers(serial, g.last) > 0)
            g.last = serial;
        if (g.count == 0 || ReceiptBooks::compareNumbers(at, g.firstTime) < 0)
            g.firstTime = at;
        if (g.count == 0 || ReceiptBooks::compareNumbers(at, g.lastTime) > 0)
            g.lastTime = at;
        // Raised only after the four comparisons, which use count 0 to recognise a group's first
        // receipt. Raised earlier, they would compare against empty texts.
        ++g.count;
        // The amount takes in voided receipts too, and the valid figures are found later by
        // subtraction: 10 receipts of 200.00 with 2 voided of 30.00 leave 8 valid of 170.00.
        g.amount += r.money(u"GHKS05");
        if (r.str(u"BEIZH2").trimmed() == u"1") {
            ++g.voided;
            g.voidedAmount += r.money(u"GHKS05");
        }
    }
    db::ResultSet rows(QStringList{S("GHRQ00"), S("PJQZMC"), S("ZWXM00"), S("GHKS01"), S("GHKS02"), S("GHKS11"), S("GHKS03"),
                                   S("GHKS12"), S("GHKS04"), S("GHKS05"), S("GHKS08"), S("GHKS09"), S("GHKS06"), S("GHKS07")});
    std::vector<std::vector<db::Value>> lines;
    // The values go by position, so their order must match the column list above, where the valid
    // pair GHKS08 and GHKS09 stands before the voided pair GHKS06 and GHKS07.
    for (const Group& g : groups)
        lines.push_back({g.type, g.prefix, g.name, g.cashier, g.first, g.firstTime, g.last, g.lastTime, g.count, g.amount,
                         g.count - g.voided, g.amount - g.voidedAmount, g.voided, g.voidedAmount});
    if (f.outsideReceipts) {
        // These rows already carry their totals, so they become lines directly, without grouping.
        // They are picked by XTSYBZ and whole days; the period's times play no part here.
        const QString sql = S("SELECT e.PJLXMC, (SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = e.PJSYR0) AS ZWXM00, e.PJSYR0, e.PJQSH0, "
                              "e.PJZZH0, e.PJZS00, e.ZJE000, e.ZFPJZS, e.ZFPJJE, e.YXPJZS, e.YXPJJE, e.SYKSRQ, e.SYJSRQ, e.PJQZMC "
                              "FROM BM_PJHXMX e WHERE e.XTSYBZ = '0' AND e.CZRQ00 >= :ks AND e.CZRQ00 <= :js ORDER BY e.PJHXID");
        for (const db::Row& r : db.query(sql, {{S("ks"), f.period.fromDate.toString(S("yyyyMMdd"))},
                                               {S("js"), f.period.toDate.toString(S("yyyyMMdd"))}}))
            lines.push_back({r.str(u"PJLXMC"), r.str(u"PJQZMC"), r.str(u"ZWXM00"), r.integer(u"PJSYR0"), r.str(u"PJQSH0"),
                             r.str(u"SYKSRQ"), r.str(u"PJZZH0"), r.str(u"SYJSRQ"), r.integer(u"PJZS00"), r.money(u"ZJE000"),
                             r.integer(u"YXPJZS"), r.money(u"YXPJJE"), r.integer(u"ZFPJZS"), r.money(u"ZFPJJE")});
    }
    // The first column holds the type name. Being stable, the sort keeps the batch's groups ahead
    // of the outside receipts within one type, each in the order they were added.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return text::compareGbk(a[0].toString(), b[0].toString()) < 0; });
    for (auto& l : lines)
        rows.append(std::move(l));
    report.rows = rows;
    return report;
}

db::ResultSet receiptUsageDetail(const db::ResultSet& receipts, const QString& typeName, qint64 cashier, int state)
{
    // Holds pointers into the caller's receipts, so sorting moves no rows and leaves that result
    // set as it was. The type name must match GHRQ00 exactly, without trimming.
    std::vector<const db::Row*> chosen;
    for (const db::Row& r : receipts) {
        if (r.str(u"GHRQ00") != typeName || r.integer(u"GHKS01") != cashier)
            continue;
        const bool voided = r.str(u"BEIZH2").trimmed() == u"1";
        if ((state == 1 && voided) || (state == 2 && !voided))
            continue;
        chosen.push_back(&r);
    }
    // Equal serials are ordered by their BEIZH2 text, so a receipt marked "0" comes before its
    // voided counterpart marked "1".
    std::stable_sort(chosen.begin(), chosen.end(), [](const db::Row* a, const db::Row* b) {
        const int c = ReceiptBooks::compareNumbers(a->str(u"BEIZH1").trimmed(), b->str(u"BEIZH1").trimmed());
        return c != 0 ? c < 0 : a->str(u"BEIZH2") < b->str(u"BEIZH2");
    });
    db::ResultSet out(QStringList{S("GHRQ00"), S("ZWXM00"), S("BEIZH1"), S("GHKS05"), S("BEIZH2")});
    Money sum;
    for (const db::Row* r : chosen) {
        sum += r->money(u"GHKS05");
        out.append({r->str(u"GHRQ00"), r->str(u"ZWXM00"), r->str(u"BEIZH1").trimmed(), r->money(u"GHKS05"),
                    r->str(u"BEIZH2").trimmed() == u"1" ? S("作废") : S("正常")});
    }
    // The count goes into the serial column as text. The sum covers the rows listed: with state 0,
    // a valid 30.00 and a voided 12.50 give 42.50. With nothing chosen, this row stands alone.
    out.append({S("合  计"), QString(), QString::number(chosen.size()), sum, QString()});
    return out;
}

// ---- Recovered receipts.

db::ResultSet receiptRecoveries(db::Connection& db, const RecoveryFilter& f)
{
    const QString from = f.period.fromDate.toString(S("yyyyMMdd")), to = f.period.toDate.toString(S("yyyyMMdd"));
    // The usage table is joined to itself: A is the receipt taken back, B the one its NEWPJH
    // points to. The left join keeps A when no such B is found.
    QString sql = S("SELECT t.PLMC00, A.HSCZXM, A.DYRQ00, A.CZYXM0, A.PJXH00, A.XJJE00, A.ZZJE00, A.CZY000, "
                    "B.PJH000 AS XPJH00, B.PJXH00 AS XPJXH0, B.XJJE00 AS XXJJE0, B.ZZJE00 AS XZZJE0, B.CZY000 AS XCZY00 "
                    "FROM SF_PJSYQK A LEFT JOIN SF_PJSYQK B ON B.PJH000 = A.NEWPJH LEFT JOIN BM_PJLXB0 t ON t.PLBH00 = A.PLBH00 "
                    "WHERE A.NEWPJH <> 0 AND A.HSRQ00 >= :ks AND A.HSRQ00 <= :js "
                    "AND A.HSRQ00 || COALESCE(A.HSSJ00, '') >= :kssj AND A.HSRQ00 || COALESCE(A.HSSJ00, '') <= :jssj");
    // The plain day bounds come first, then date and time joined as one text narrow the first and
    // last day. A row without HSSJ00 compares as its bare date, which sorts before every time of
    // that day.
    db::Params p{{S("ks"), from}, {S("js"), to}, {S("kssj"), from + f.period.fromTime}, {S("jssj"), to + f.period.toTime}};
    if (!f.typeName.trimmed().isEmpty()) {
        sql += S(" AND t.PLMC00 = :type");
        p.push_back({S("type"), f.typeName.trimmed()});
    }
    if (!f.operatorName.trimmed().isEmpty()) {
        sql += S(" AND A.HSCZXM = :op");
        p.push_back({S("op"), f.operatorName.trimmed()});
    }
    if (!allBranches(f.branch)) {
        sql += S(" AND A.CZYKS0 IN (SELECT BMBH00 FROM BM_BMBM00 WHERE TRIM(YYID00) = :yyid)");
        p.push_back({S("yyid"), f.branch.trimmed()});
    }
    db::ResultSet out(QStringList{S("PLMC00"), S("HSCZXM"), S("JPJRQ0"), S("JCZY00"), S("JPJXH0"), S("JJE000"), S("XPJXH0"),
                                  S("XPJJE0"), S("CE0000"), S("BZ0000")});
    for (const db::Row& r : db.query(sql + S(" ORDER BY A.HSRQ00, A.HSSJ00, A.PJH000"), p)) {
        // Both amounts are added before the sign is dropped, so receipts compare by size: an old
        // one of -50.00 against a new one of 42.00 gives a difference of -8.00.
        const Money old = absolute(r.money(u"XJJE00") + r.money(u"ZZJE00"));
        // A null XPJH00 means the join found no replacement. The three columns about it then stay
        // null, which keeps "no new receipt" apart from a new receipt of zero.
        const bool replaced = !r.isNull(u"XPJH00");
        const Money renewed = absolute(r.money(u"XXJJE0") + r.money(u"XZZJE0"));
        // BZ0000 depends on who wrote the two receipts: the same CZY000 on both reads "作废", a
        // different one "回收".
        const bool sameCashier = r.value(u"CZY000").toString() == r.value(u"XCZY00").toString();
        out.append({r.str(u"PLMC00"), r.str(u"HSCZXM"), r.str(u"DYRQ00"), r.str(u"CZYXM0"), r.str(u"PJXH00"), old,
                    replaced ? db::Value(r.str(u"XPJXH0")) : db::Value(), replaced ? db::Value(renewed) : db::Value(),
                    replaced ? db::Value(renewed - old) : db::Value(), sameCashier ? S("作废") : S("回收")});
    }
    return out;
}

QString recoveryTotalCaption(const db::ResultSet& rows)
{
    // Signed differences offset each other, so -8 and 3 make -5, while the count takes in rows
    // without a replacement too.
    Money difference;
    for (const db::Row& r : rows)
        difference += r.money(u"CE0000");
    return S("共") + QString::number(rows.size()) + S("张、") + S("合计差额:") + difference.plainText() + S("元");
}

// ---- The use and cancellation sheet.

std::pair<double, double> geometryPair(const QString& value)
{
    const QString v = value.trimmed();
    // Only the first comma splits: "10,12.5" gives 10 and 12.5, "194" gives 194 and 0, and "1,2,3"
    // gives 1 and 0 because "2,3" is not a number.
    const qsizetype comma = v.indexOf(u',');
    const auto number = [](const QString& part) {
        bool ok = false;
        const double d = part.trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    };
    if (comma < 0)
        return {number(v), 0.0};
    return {number(v.left(comma)), number(v.mid(comma + 1))};
}

SheetGeometry sheetGeometry(db::Connection& db)
{
    // A default survives only if its parameter has no row. A row with a blank value sets both of
    // its numbers to 0.
    SheetGeometry g;
    for (const db::Row& r : db.query(S("SELECT NAME00, VALUE0 FROM XT_XTCS00 WHERE NAME00 IN ('SF_PJHXTOPLEFT', 'SF_PJHXWIDTHHEIGH')"))) {
        const auto [a, b] = geometryPair(r.str(u"VALUE0"));
        if (r.str(u"NAME00").trimmed() == u"SF_PJHXTOPLEFT") {
            g.topMm = a;
            g.leftMm = b;
        } else {
            // Reached for the width and height parameter only because the query asks for two
            // names; a third name added there would need a branch of its own.
            g.widthMm = a;
            g.lengthMm = b;
        }
    }
    return g;
}

SheetCounts sheetCounts(db::Connection& db, const SheetQuery& q)
{
    // Both queries below share this tail and its parameters, so the printed count and the voided
    // list cover the same receipts. BETWEEN works on text, where "100" lies between "10" and "20",
    // so the serials should have one width.
    QString where = S(" FROM SF_PJSYQK a JOIN BM_PJLYQK b ON a.PJLYID = b.PJLYID WHERE a.PLBH00 = :type "
                      "AND a.PJXH00 BETWEEN :first AND :last");
    db::Params p{{S("type"), q.typeCode.trimmed()}, {S("first"), q.first.trimmed()}, {S("last"), q.last.trimmed()}};
    if (!q.prefix.isEmpty()) {
        where += S(" AND b.PJQZMC = :prefix");
        p.push_back({S("prefix"), q.prefix});
    }
    SheetCounts c;
    // COALESCE keeps a receipt's other amount when one of the two is null; otherwise the whole
    // receipt would drop out of the sum.
    const db::ResultSet used = db.query(S("SELECT COUNT(*) AS PJSL00, SUM(COALESCE(a.XJJE00, 0) + COALESCE(a.ZZJE00, 0)) AS PJJE00") + where +
                                            S(" AND a.PJZT00 = '0' AND a.SFDY00 = 'Y'"),
                                        p);
    // An aggregate without matches still returns a row, with count 0 and a null sum. Testing the
    // count keeps the "0" defaults in that case.
    if (!used.empty() && used.first().integer(u"PJSL00") > 0) {
        c.usedCount = QString::number(used.first().integer(u"PJSL00"));
        c.usedAmount = used.first().money(u"PJJE00").plainText();
    }
    for (const db::Row& r : db.query(S("SELECT a.PJXH00") + where + S(" AND a.PJZT00 = '1' AND (a.SFDY00 = 'Y' OR a.XM0000 = '票据作废') "
                                                                     "ORDER BY a.PJH000"),
                                     p))
        c.voided << r.str(u"PJXH00").trimmed();
    return c;
}

} // namespace his::receipts
