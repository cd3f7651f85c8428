/*
 * Turns one grouped query into a cross table of departments by items. The result set is walked
 * twice: the first pass collects the item codes, which are then numbered and captioned, and the
 * second adds the amounts up per department and for the total row. The numbering has to be
 * complete before the second pass, which looks each code's column up. The caller finds the rows of
 * both tables by the batch number returned in AD_ID0000.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/IncomeLines.h"

#include <map>

// The particular item income: the period's booked income lines (tables::IncomeLines) by
// executing department, one numbered column of BM_GHKSTJ per item of the chosen level (invoice
// item "01", first-level "02" or second-level "03" accounting item), all of them or the one
// chosen; the captions in BM_GHKSTJ_KSDY00. Nothing else is written.
namespace his::server {

using tables::IncomeLines;

namespace {

using db::ProcCall;

// Column numbers are written with two digits, GHKS01 to GHKS99, so a hundredth item would have no
// column name of that form.
constexpr int ParticularColumns = 99;

// The refusals all come before the batch number is drawn, so a refused call writes nothing and
// uses up no number. A period without lines is no refusal: the caller gets a batch number with no
// rows under it.
void particularItemIncome(ProcCall& call)
{
    using tables::HandIns;
    const HandIns::Period p{call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(),
                            call.str(Utf8("AS_JSRQ00")).trimmed(), call.str(Utf8("AS_JSSJ00")).trimmed()};
    // A time passes only if normalTime leaves it unchanged. One in another form is refused, not
    // corrected.
    if (!HandIns::isDate(p.fromDate) || !HandIns::isDate(p.toDate) || HandIns::normalTime(p.fromTime) != p.fromTime
        || HandIns::normalTime(p.toTime) != p.toTime)
        return call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
    // The level picks a pair of SQL expressions, code to group by and name for the caption. They
    // must describe the same item level.
    const QString level = call.str(Utf8("AS_TJLB00")).trimmed();
    QString code, name;
    if (level == u"01") {
        code = IncomeLines::invoiceCode();
        name = Utf8("fp.XMMC00");
    } else if (level == u"02") {
        // Only the first two characters of the code count, so lines under 0201 and 0203 both fall
        // into item 02. MIN in the caption query keeps it to one value when several names share a
        // code.
        code = Utf8("SUBSTR(") + IncomeLines::accountingCode() + Utf8(", 1, 2)");
        name = Utf8("(SELECT MIN(y.HSXMMC) FROM VW_BM_YJHSXM y WHERE y.YJHSBH = SUBSTR(hs.BH0000, 1, 2))");
    } else if (level == u"03") {
        code = IncomeLines::accountingCode();
        name = Utf8("(SELECT MIN(y.HSXMMC) FROM VW_BM_EJHSXM y WHERE y.EJHSBH = hs.BH0000)");
    } else {
        return call.refuse(Utf8("项目级别不正确!"), Utf8("AS_TJLB00=") + level);
    }
    IncomeLines::Filter f;
    f.period = p;
    f.basis = IncomeLines::DeptBasis::Executing;
    // Lines without a code at this level are dropped here, so they are missing from the totals
    // too, and each row's XMHJ00 equals the sum of its numbered columns.
    tables::Fragment w = IncomeLines::where(f) && tables::Fragment{code + Utf8(" IS NOT NULL"), {}};
    const QString item = call.str(Utf8("AS_BH0000")).trimmed();
    // Blank and "00" both mean every item. Any other value is compared with the grouped
    // expression, so at level "02" it must be the two-character code.
    if (!item.isEmpty() && item != u"00")
        w = w && tables::Fragment{code + Utf8(" = :tdxm"), Binds({{"tdxm", item}})};
    const QString dept = IncomeLines::department(f.basis);
    db::Connection& db = call.db();
    // One row per department and item. The caption is not grouped by, hence the MAX around it.
    const db::ResultSet rows = db.query(Utf8("SELECT ") + dept + Utf8(" AS KS, ") + code + Utf8(" AS BH, MAX(") + name + Utf8(") AS MC, SUM(") +
                                            IncomeLines::amount(IncomeLines::FeeKind::All) + Utf8(") AS JE FROM ") + IncomeLines::from() +
                                            Utf8(" WHERE ") + w.sql + Utf8(" GROUP BY ") + dept + Utf8(", ") + code,
                                        w.params);
    std::map<QString, std::pair<int, QString>> columns;   // code -> (column, caption)
    for (const db::Row& r : rows)
        columns[r.str(u"BH").trimmed()].second = r.str(u"MC").trimmed();
    if (int(columns.size()) > ParticularColumns)
        return call.refuse(Utf8("统计项目过多，无法统计!"), Utf8("%1 items").arg(columns.size()));
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    int n = 0;
    // The map runs in code order and the numbers have no gaps: codes 01, 03 and 07 get columns 1,
    // 2 and 3. A column number is therefore not the item's code, and the caption row is needed to
    // read it. An item without a name is captioned with its code.
    for (auto& [c, column] : columns) {
        column.first = ++n;
        db.exec(Utf8("INSERT INTO BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSMC) VALUES (:id, :bh, :mc)"),
                Binds({{"id", batch}, {"bh", QString::number(n).rightJustified(2, u'0')}, {"mc", column.second.isEmpty() ? c : column.second}}));
    }
    struct Line {
        Money total;
        std::map<int, Money> amounts;
    };
    std::map<qint64, Line> depts;
    Line total;
    for (const db::Row& r : rows) {
        // The code is trimmed as in the first pass. Without that, at() could miss the key and
        // throw.
        const int column = columns.at(r.str(u"BH").trimmed()).first;
        const Money m = r.money(u"JE");
        Line& l = depts[r.integer(u"KS")];
        l.total += m;
        l.amounts[column] += m;
        total.total += m;
        total.amounts[column] += m;
    }
    // Department rows first (GHRQ00 "1"), the total row (DYID00 1) last.
    const auto write = [&](qint64 key, const char* group, const Line& l) {
        QString names = Utf8("ID0000, GHRQ00, DYID00, XMHJ00"), values = Utf8(":id, :grp, :ks, :hj");
        db::Params b = Binds({{"id", batch}, {"grp", Utf8(group)}, {"ks", key}, {"hj", l.total}});
        for (const auto& [column, amount] : l.amounts) {
            const QString name = Utf8("GHKS") + QString::number(column).rightJustified(2, u'0');
            names += Utf8(", ") + name;
            values += Utf8(", :") + name;
            b.push_back({name, amount});
        }
        db.exec(Utf8("INSERT INTO BM_GHKSTJ (") + names + Utf8(") VALUES (") + values + u')', b);
    };
    for (const auto& [key, l] : depts)
        write(key, "1", l);
    // Without departments no total row is written either, so an empty batch stays empty.
    if (!depts.empty())
        write(1, "2", total);
}

} // namespace

void registerParticularItemProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_TDXMTJ_JSBB00"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"), inParam("AS_JSSJ00"),
                               inParam("AS_JSJZ00", Utf8("1")), inParam("AS_BH0000", Utf8("00")), inParam("AS_TJLB00", Utf8("01")),
                               outParam("AD_ID0000")}),
                 particularItemIncome, db::ProcAccess::Writes});
}

} // namespace his::server
