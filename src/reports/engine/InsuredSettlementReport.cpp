/*
 * Builds the settlement report of insured patients: its description and filters, the sums shown on
 * its pages, the column titles, and the separate settlement list. SettlementReportOptions, read
 * from the parameters, is copied into the description's callbacks, so the same choices steer
 * grouping, SQL and columns. The description's variant reads the settlements directly where it can
 * and otherwise runs the procedure and reads its batch; both ways end in pagesOf, which groups
 * rows in memory, sorts the groups and writes the result lines. Many column lists here are matched
 * by position alone, so a change to one has to be made in its partners too.
 */
#include "InsuredSettlementReport.h"

#include "OrderKey.h"
#include "StatisticRun.h"
#include "platform/core/Text.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "platform/db/Connection.h"
#include "server/procedures/InsuranceReports.h"

#include <QHash>
#include <array>
#include <algorithm>
#include <deque>
#include <optional>
#include <set>

namespace his::reports {

namespace {

// Repeats `form` for each number of the range, bounds included, with the number padded to two
// digits. Both places of "%1" are replaced: GHKS from 3 to 4 with ", SUM(A.%1) AS %1" gives ",
// SUM(A.GHKS03) AS GHKS03, SUM(A.GHKS04) AS GHKS04". The forms used here start with a comma, so
// the result can only follow a column already written.
QString numbered(const char* prefix, int from, int to, const char* form)
{
    QString sql;
    for (int i = from; i <= to; ++i) {
        const QString name = QLatin1String(prefix) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        sql += QString::fromLatin1(form).replace(QLatin1String("%1"), name);
    }
    return sql;
}

// The total as the parameter wants it, summed or of one row: a fixed fragment either way.
QString totalOf(const SettlementReportOptions& o, bool summed)
{
    // Without grossTotal the commercial account (GHKS06) and fund (GHKS07) are taken off. Each is
    // coalesced first, since one NULL would make the whole difference NULL. pagesOf does the same
    // sum in memory as Group::net, so the two must change together.
    const QString row = o.grossTotal ? S("A.XMHJ00") : S("COALESCE(A.XMHJ00, 0) - COALESCE(A.GHKS06, 0) - COALESCE(A.GHKS07, 0)");
    return summed ? S("SUM(") + row + u')' : row;
}

// The payment parts summed, the total, the drug and medical fees and the account payments.
QString sums(const SettlementReportOptions& o)
{
    // The medical fee GHKS11 is derived as the stored total less the drug fee, also where the
    // XMHJ00 shown is net of the commercial parts. The seventeen columns made here stand in the
    // same order as `parts` in settlementListSql, which its union relies on.
    return numbered("GHKS", 3, 9, ", SUM(A.%1) AS %1") + S(", ") + totalOf(o, true)
           + S(" AS XMHJ00, COALESCE(SUM(A.GHKS10), 0) AS GHKS10, COALESCE(SUM(A.XMHJ00), 0) - COALESCE(SUM(A.GHKS10), 0) AS GHKS11")
           + numbered("GHKS", 12, 16, ", SUM(A.%1) AS %1") + S(", SUM(A.GHKS51) AS GHKS51, SUM(A.GHKS52) AS GHKS52");
}

ReportDescription baseDescription()
{
    ReportDescription d;
    d.className = S("TfrmZYSF_YBBRJS_RBB000");
    d.objectName = S("frmZYSF_YBBRJS_RBB000");
    d.caption = S("医保病人结算报表");
    d.failureText = S("门诊医保病人结算报表统计失败!");
    d.numberedPrefix.clear();
    // The closed days' settlements carry their departments and items in the day sums.
    d.daySumProcedure = S("SP_SF_SRRHZ0_ADD000");
    return d;
}

} // namespace

// Sets no parameter name: the name typed or picked is read through its object name edCZY000 by the
// reports that need it, as insuredSettlementReport and maternityWorkInjury do.
FilterDef operatorFilter()
{
    FilterDef f;
    f.kind = FilterKind::TypedList;
    f.objectName = S("edCZY000");
    f.label = S("操作员");
    f.listSql = S("SELECT ZWXM00 FROM VW_SF_YGBM00 ORDER BY YGBH00");
    f.initial = -1;
    return f;
}

// byDoctor and perSettlement come from one parameter, "Y" for the first and "M" for the second, so
// at most one of them is on. The three switches read by name fall back to "N", which leaves their
// columns out.
SettlementReportOptions SettlementReportOptions::fromParameters()
{
    SettlementReportOptions o;
    o.grossTotal = session::chargeParameters.insurance.paramGrzfsfbhsb.trimmed() == u"Y";
    o.byDoctor = session::chargeParameters.reports.ybjsrbbzjys == u"Y";
    o.withDepartment = session::parameterValue(S("SF_YBJSRBBGHKS"), S("N")).trimmed() == u"Y";
    o.itemColumns = session::parameterValue(S("SF_YBJSBBXSFPMX"), S("N")).trimmed() == u"Y";
    o.patientItemColumns = session::parameterValue(S("SF_YBJSBBBRXXXSFPMX"), S("N")).trimmed() == u"Y";
    o.perSettlement = session::chargeParameters.reports.ybjsrbbzjys == u"M";
    return o;
}

namespace {

// A SUM as the database gives it: NULL over no value.
struct Sum {
    // Stays zero while nothing was added, so code that reads it directly counts a missing sum as
    // 0, while value() gives NULL. Over NULL and 5 both give 5; over NULL alone they differ.
    Money amount;
    bool any = false;
    void add(const std::optional<Money>& v)
    {
        if (!v)
            return;
        amount += *v;
        any = true;
    }
    db::Value value() const { return any ? db::Value(amount) : db::Value(); }
};

// The positions of the fields in the select list of pagesOf, where the date expression comes last.
// A field added or moved there must be added or moved here, with Date kept last, because
// FieldCount is taken from it and the amounts are read from that column onwards.
enum : int { Centre, SubCentre, Operator, Record, Card, Name, Sex, WorkState, Unit, Department, Date };
constexpr int FieldCount = Date + 1;

// The batch's amount columns read, in this order, as the pages list them with the medical fee
// (GHKS11) after the drug fee; the invoice items follow where shown.
const char* const BatchAmounts[] = {"GHKS03", "GHKS04", "GHKS05", "GHKS06", "GHKS07", "GHKS08", "GHKS09", "XMHJ00",
                                    "GHKS10", "GHKS12", "GHKS13", "GHKS14", "GHKS15", "GHKS16", "GHKS51", "GHKS52"};
// Positions in BatchAmounts, except OwnAmounts, which is its length and so the index of the first
// invoice item. XMHJ00 is entry 7 and GHKS10 entry 8; inserting a name before them shifts these
// numbers.
enum : int { Self = 0, CommercialAccount = 3, CommercialFund = 4, Total = 7, Drugs = 8, OwnAmounts = 16 };

// One line of one page while it is being summed. `shown` holds twelve values, in the order of the
// first twelve result columns, and `sums` runs parallel to amountNames. `net` is kept apart
// because it is never NULL, whereas a Sum can be.
struct Group {
    int page = 0;
    bool totalRow = false;
    std::vector<db::Value> shown;   // PAGE to GHKS99, as listed
    std::vector<Sum> sums;          // by the batch's amount columns read
    Money net;                      // the total less the commercial parts, each row's NULL as 0
};

// Texts and numbers as the pages order them, a missing value where the database puts it.
int compareShown(const db::Value& a, const db::Value& b, bool nullsLast)
{
    // Two missing values are equal. Otherwise the answer is 1 when `a` is the missing one and
    // nulls go last, or when `b` is the missing one and nulls go first; the remaining two cases
    // give -1.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() == nullsLast ? 1 : -1);
    const auto* x = std::get_if<QString>(&a.variant());
    const auto* y = std::get_if<QString>(&b.variant());
    if (x && y)
        return x->compare(*y);
    if (x || y)
        return a.toString().compare(b.toString());
    const Money m = a.toMoney(), n = b.toMoney();
    return m < n ? -1 : (n < m ? 1 : 0);
}

// The shown values the pages order their groups by: centre, sub-centre, operator, record, date.
constexpr size_t OrderedShown[] = {1, 2, 3, 4, 11};

// The groups as the pages list them: by page, the total row last, then the ordered shown values,
// a missing value where the database puts it. Each group's place is made into one key first, as
// long as each of those values is a text throughout or a number throughout (compareShown compares
// a text with a number by its text); a month's patients are many groups.
void sortGroups(std::vector<const Group*>& order, bool nullsLast)
{
    // Each ordered column is looked at over all groups, missing values left aside. One column
    // holding both a text and a number is enough to give up the keys, because a key puts texts and
    // numbers in separately and could not follow compareShown's text comparison of such a pair.
    bool oneKind = true;
    for (const size_t k : OrderedShown) {
        bool text = false, number = false;
        for (const Group* g : order) {
            const db::Value& v = g->shown[k];
            if (!v.isNull())
                (std::holds_alternative<QString>(v.variant()) ? text : number) = true;
        }
        oneKind = oneKind && !(text && number);
    }
    if (!oneKind) {
        std::stable_sort(order.begin(), order.end(), [nullsLast](const Group* a, const Group* b) {
            if (a->page != b->page)
                return a->page < b->page;
            // Reached only when exactly one of the two is a total row, so `a` comes first just
            // when `b` is that row.
            if (a->totalRow != b->totalRow)
                return b->totalRow;
            for (const size_t k : OrderedShown)
                if (const int c = compareShown(a->shown[k], b->shown[k], nullsLast); c != 0)
                    return c < 0;
            return false;
        });
        return;
    }
    std::vector<std::pair<OrderKey, const Group*>> keyed;
    keyed.reserve(order.size());
    for (const Group* g : order) {
        // The parts are added in the order of the comparison above: page, total flag, then the
        // ordered values. Both ways have to give the same sequence, so a change to one belongs in
        // the other.
        OrderKey key(96);
        key.add(g->page);
        key.add(g->totalRow ? 1 : 0);
        for (const size_t k : OrderedShown) {
            const db::Value& v = g->shown[k];
            // A missing value takes the amount branch even in a column of texts, so OrderKey must
            // place an empty amount among texts just as it would an empty text.
            if (const auto* text = std::get_if<QString>(&v.variant()))
                key.add(std::optional<QString>(*text), nullsLast);
            else
                key.add(v.isNull() ? std::optional<Money>() : std::optional<Money>(v.toMoney()), nullsLast);
        }
        keyed.emplace_back(std::move(key), g);
    }
    // Stable, so groups equal in the ordered values keep the order in which they were first met.
    // Two patients lines that differ only in card or name, which are not sorted by, therefore
    // stand as their rows came from the query.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].second;
}

// The pages summed from the settlements' rows of `batch` (a table or a derived table named A with
// the batch's columns), `date` their GHKS99 as the pages show it, `tail` what follows the joins,
// with `binds`. With `addTotal` the total row "合计" the procedure writes after them is summed here.
db::ResultSet pagesOf(db::Connection& db, const QString& batch, const QString& date, const QString& tail, const db::Params& binds,
                      bool addTotal, const SettlementReportOptions& o)
{
    // The invoice items only where a page shows them: a month's patients are many rows.
    const bool withItems = o.itemColumns || o.patientItemColumns;
    QStringList amountNames;
    for (const char* name : BatchAmounts)
        amountNames << S(name);
    // GHKS17 to GHKS37 are 21 more columns, so `amounts` is 16 without the items and 37 with them.
    // One switch is enough to read them for both patient pages; settlementItemColumns decides
    // which page gets titles for them.
    if (withItems)
        for (int nn = 17; nn <= 37; ++nn)
            amountNames << S("GHKS%1").arg(nn);
    const int amounts = int(amountNames.size());
    // The batch keeps its keys in amount columns: compared as integers, they join on plain hashes.
    const db::ResultSet rows = db.query(
        S("SELECT A.GHRQ00, A.BEIZHU, C.ZWXM00, B.BRBLH0, B.YBKH00, B.BRXM00, B.BRXB00, B.BRZTQK, B.TYDWMC, D.BMMC00, ") + date
            + S(", A.") + amountNames.join(S(", A.")) + S(" FROM ") + batch +
            S(" LEFT JOIN BM_YGBM00 C ON C.YGBH00 = CAST(A.GHKS02 AS BIGINT) LEFT JOIN BM_BRXXB0 B ON B.BRID00 = "
              "CAST(A.GHKS01 AS BIGINT) LEFT JOIN BM_BMBM00 D ON D.BMBH00 = CAST(A.GHKS98 AS BIGINT)") + tail,
        binds);

    // Each page's groups, keyed as the page groups; the shown texts blank the total row's.
    std::deque<Group> made;
    // One map for each page 0 to 3, pointing into `made`. That has to stay a container which does
    // not move its elements when it grows at the end, as a deque does; in a vector these pointers
    // would dangle after a reallocation.
    QHash<QString, Group*> groups[4];
    // Each page's key fields, by the options.
    std::vector<int> byPatient = {Centre, Record, Card, Name, Sex, SubCentre};
    // The department joins the key only when it is shown. Without the option, a patient's
    // settlements in two departments fall into one line instead of two lines that look alike.
    if (o.withDepartment)
        byPatient.push_back(Department);
    std::vector<int> details = byPatient;
    details.insert(details.end(), {Operator, WorkState, Unit});
    // With the date in the key a patient's settlements on two dates stay two lines of the detail
    // page; without it they are added into one, and the date column is left NULL.
    if (o.byDoctor)
        details.push_back(Date);
    const std::vector<int> byOperator = {Centre, Operator, SubCentre}, byCentre = {Centre, SubCentre};
    // A row's fields as text, kept over the rows so that their room is reused.
    std::array<QString, FieldCount> text;
    QString joined;
    // `shown` makes the listed values of a group met for the first time. A key's texts are joined
    // by a separator no name holds, a missing one marked apart from an empty one.
    const auto groupOf = [&](int page, const std::vector<int>& key, bool totalRow, const auto& shown) -> Group& {
        joined.resize(0);
        for (const int field : key) {
            const QString& part = text[size_t(field)];
            joined += part.isNull() ? QStringView(u"\x1e") : QStringView(part);
            joined += u'\x1f';
        }
        // The reference is to the map's own slot, so setting it below registers the new group. For
        // a centre "A" with a missing sub-centre the key reads A, 1F, 1E, 1F; with an empty
        // sub-centre it is A, 1F, 1F, a different group.
        Group*& g = groups[page][joined];
        if (!g) {
            g = &made.emplace_back();
            g->page = page;
            g->totalRow = totalRow;
            g->shown = shown();
            g->sums.resize(size_t(amounts));
        }
        return *g;
    };
    const db::Value none;
    // A row: its shown fields (FieldCount of them) and its amounts, each added to four groups.
    const auto take = [&](const std::vector<db::Value>& f, const std::vector<std::optional<Money>>& rowAmounts) {
        for (int i = 0; i < FieldCount; ++i)
            text[size_t(i)] = f[size_t(i)].toString();
        // The total row is known only by the centre's text. It passes through the same grouping as
        // a settlement, but its operator, record number, name and sex are blanked on the pages
        // that show them.
        const bool total = text[Centre].trimmed() == u"合计";
        const auto blank = [&](int field) { return total ? none : f[size_t(field)]; };
        const db::Value department = o.withDepartment ? f[Department] : none;
        const std::optional<Money>& stored = rowAmounts[Total];
        Group* hit[4] = {nullptr, nullptr, nullptr, nullptr};
        // Page 0 leaves out rows whose stored total is zero or NULL, while pages 1 to 3 take them.
        // The test is on the gross total: a row fully paid by the commercial parts still counts
        // here, though its net is 0.
        if (stored && !stored->isZero())
            hit[0] = &groupOf(0, byOperator, total, [&] {
                return std::vector<db::Value>{qint64(0), f[Centre], f[SubCentre], f[Operator], none, none, none, none, none, none, none, none};
            });
        // The twelve values must follow the first twelve names in `columns` below, with NULL where
        // this page has nothing to show. They are made only from the first row of a group; a shown
        // field missing from the key would silently keep that row's value.
        hit[1] = &groupOf(1, details, total, [&] {
            return std::vector<db::Value>{qint64(1),    f[Centre], f[SubCentre], blank(Operator), blank(Record), f[Card],
                                          blank(Name),  blank(Sex), f[WorkState], f[Unit],       department,    o.byDoctor ? f[Date] : none};
        });
        hit[2] = &groupOf(2, byCentre, total, [&] {
            return std::vector<db::Value>{qint64(2), f[Centre], f[SubCentre], none, none, none, none, none, none, none, none, none};
        });
        hit[3] = &groupOf(3, byPatient, total, [&] {
            return std::vector<db::Value>{qint64(3), f[Centre], f[SubCentre], none, blank(Record), f[Card], blank(Name), blank(Sex), none, none, department, none};
        });
        // A stored total of 100 with 20 from the commercial account and 5 from the commercial fund
        // gives 75. A missing part counts as 0, as in the SQL of totalOf.
        const Money net = stored.value_or(Money()) - rowAmounts[CommercialAccount].value_or(Money()) - rowAmounts[CommercialFund].value_or(Money());
        for (Group* g : hit) {
            if (!g)
                continue;
            for (int i = 0; i < amounts; ++i)
                g->sums[size_t(i)].add(rowAmounts[size_t(i)]);
            g->net += net;
        }
    };
    // A row's amounts read once: PostgreSQL's come as text.
    std::vector<std::optional<Money>> rowAmounts(static_cast<size_t>(amounts));
    std::vector<db::Value> f(FieldCount);
    std::vector<Sum> totals(static_cast<size_t>(amounts));
    for (const db::Row& r : rows) {
        // The amounts stand after the shown fields in the select list, hence the offset. A NULL is
        // kept as an empty optional and not made zero, so that a column with no value at all stays
        // NULL in its sum.
        for (int i = 0; i < amounts; ++i) {
            const db::Value v = r.at(FieldCount + i);
            rowAmounts[size_t(i)] = v.isNull() ? std::nullopt : std::optional<Money>(v.toMoney());
            totals[size_t(i)].add(rowAmounts[size_t(i)]);
        }
        for (int i = 0; i < FieldCount; ++i)
            f[size_t(i)] = r.at(i);
        take(f, rowAmounts);
    }
    // Nothing read means no total row either, so an empty period gives an empty result. This must
    // run after the loop, since the row made here is not added to `totals`, and only for rows that
    // bring no total of their own, or two would be summed into one line.
    if (addTotal && !rows.empty()) {
        std::vector<db::Value> total(FieldCount);
        total[Centre] = S("合计");
        // The row carries the column totals, and its net is worked out from them. Stored totals of
        // 100 and 50 with a commercial part of 20 on the first give 150 less 20, or 130, the same
        // as the rows' nets 80 and 50 added up.
        for (int i = 0; i < amounts; ++i)
            rowAmounts[size_t(i)] = totals[size_t(i)].any ? std::optional<Money>(totals[size_t(i)].amount) : std::nullopt;
        take(total, rowAmounts);
    }

    // As the pages list them: by page, the total row last, then centre, sub-centre, operator,
    // record and date, a missing value where the database puts it.
    std::vector<const Group*> order;
    order.reserve(made.size());
    for (const Group& g : made)
        order.push_back(&g);
    // PostgreSQL sorts NULL after the other values in an ascending order; for the other dialect
    // the missing values are put first.
    const bool nullsLast = db.dialect().isPostgres();
    sortGroups(order, nullsLast);

    QStringList columns = {S("PAGE"), S("GHRQ00"), S("FZXMC0"), S("ZWXM00"), S("BRBLH0"), S("YBKH00"), S("BRXM00"), S("BRXB00"),
                           S("BRZTQK"), S("TYDWMC"), S("BMMC00"), S("GHKS99")};
    // The line loop below must push exactly what is named here: twelve shown values, sixteen
    // amounts with GHKS11 put in after the drug fee, and YBFY00, which is 30 columns, or 51 with
    // the invoice items.
    for (int i = 0; i < OwnAmounts; ++i) {
        columns << amountNames[i];
        if (i == Drugs)
            columns << S("GHKS11");
    }
    columns << S("YBFY00") << amountNames.mid(OwnAmounts);
    db::ResultSet out(columns);
    out.reserve(int(order.size()));
    for (const Group* g : order) {
        std::vector<db::Value> line = g->shown;
        line.reserve(size_t(columns.size()));
        const Sum& stored = g->sums[Total];
        const Sum& drugs = g->sums[Drugs];
        // The gross total can be NULL when the group had no value; the net cannot, as it starts
        // from zero.
        const db::Value total = o.grossTotal ? stored.value() : db::Value(g->net);
        for (int i = 0; i < OwnAmounts; ++i) {
            if (i == Total) {
                line.push_back(total);
            } else if (i == Drugs) {
                // Drug and medical fee read the amounts directly, so a missing sum shows as 0 here
                // and not as NULL. With a stored total of 100, a net of 75 and drugs of 40 the
                // line shows 75, 40 and 60: the medical fee is counted from the gross total.
                line.push_back(drugs.amount);
                line.push_back(stored.amount - drugs.amount);   // the medical fee
            } else {
                line.push_back(g->sums[size_t(i)].value());
            }
        }
        // The centre page's part not paid by the patient: the shown total less GHKS03, so 75 with
        // 30 self-paid gives 45. It follows grossTotal through `total`, and a NULL total leaves it
        // NULL.
        line.push_back(g->page == 2 && !total.isNull() ? db::Value(total.toMoney() - g->sums[Self].amount) : none);
        // Pages 0 and 2 get NULL in the item columns, which keeps their lines as wide as the
        // others.
        if (withItems)
            for (int i = OwnAmounts; i < amounts; ++i)
                line.push_back(g->page == 1 || g->page == 3 ? g->sums[size_t(i)].value() : none);
        out.append(std::move(line));
    }
    return out;
}

} // namespace

// Reads the rows a procedure run stored under this batch number. These include the total row the
// procedure wrote, hence addTotal is false.
db::ResultSet settlementPages(db::Connection& db, qint64 batch, const SettlementReportOptions& o)
{
    return pagesOf(db, S("BM_GHKSTJ A"), S("A.GHKS99"), S(" WHERE A.ID0000 = :lvID0000"), {{S("lvID0000"), batch}}, false, o);
}

db::ResultSet settlementPages(db::Connection& db, const tables::Fragment& settlements, const SettlementReportOptions& o)
{
    // The settlement date typed as the batch's amount column keeps it, for the pages that show it.
    return pagesOf(db, S("(") + settlements.sql + S(") A"), S("CAST(A.GHKS99 AS ") + db.dialect().columnType(S("MONEY")) + u')',
                   S(" ORDER BY A.XH0000"), settlements.params, true, o);
}

// Joins up to three selects over one batch: page 5 with a line per settlement (DYID00 = 1), page 7
// with the lines stored under DYID00 = 2, and with perSettlement a page 1 as well. The names come
// from the first select and the others match by position, so each must give the same 66 columns,
// filled with NULL where it has none.
QString settlementListSql(const SettlementReportOptions& o)
{
    const QString parts = numbered("GHKS", 3, 9, ", A.%1") + S(", ") + totalOf(o, false)
                          + S(" AS XMHJ00, COALESCE(A.GHKS10, 0) AS GHKS10, COALESCE(A.XMHJ00, 0) - COALESCE(A.GHKS10, 0) AS GHKS11")
                          + numbered("GHKS", 12, 16, ", A.%1") + S(", A.GHKS51, A.GHKS52");
    // MIN keeps the disease subquery to a single value, as a scalar subquery must be, and gives
    // NULL when nothing matches. The entry in XT_YBTSBZ wins over the settlement's own TSBZBH, and
    // a blank code there counts as missing. The inner join on IC_YBBRLB drops batch rows that have
    // no patient, so page 5 carries no such line.
    QString sql = S("select 5 AS PAGE, A.GHRQ00, A.BEIZHU AS FZXMC0, B.BRBLH0, B.YBKH00, CAST(A.GHKS99 AS BIGINT) AS JZDH00, B.BRID00, B.BRXM00, "
                    "(select MIN(BB.MC0000) from SF_JZB000 J, BM_TSBZB0 BB where J.JZDH00 = A.GHKS99 and BB.BH0000 = COALESCE((select "
                    "MIN(AA.TSBZBH) from XT_YBTSBZ AA where AA.BRID00 = B.BRID00 and AA.JZDH00 = A.GHKS99), NULLIF(TRIM(J.TSBZBH), ''))) "
                    "AS TSBZMC")
                  + parts + S(", NULL AS GHKS53, NULL AS GHKS54, NULL AS GHKS55, NULL AS GHKS56, A.GHKS98")
                  + numbered("GHKS", 21, 49, ", A.%1")
                  + S(", NULL AS ZWXM00, NULL AS BRXB00, NULL AS BRZTQK, NULL AS TYDWMC, NULL AS BMMC00, CAST(NULL AS NUMERIC) AS GHKS99")
                  + S(" from  BM_GHKSTJ A LEFT JOIN BM_BRXXB0 B ON A.GHKS01 = B.BRID00 JOIN IC_YBBRLB D ON B.YBLB00 = D.YBLB00 AND "
                      "B.FBBH00 = D.FBBH00 where A.ID0000 = :lvID0000 and A.XMHJ00 <> 0 and A.DYID00 = 1");
    sql += S(" union all select 7, A.GHRQ00, A.BEIZHU, NULL, NULL, NULL, NULL, NULL, NULL") + numbered("GHKS", 3, 9, ", A.%1")
           + S(", A.XMHJ00, A.GHKS10, NULL") + numbered("GHKS", 12, 16, ", A.%1") + S(", A.GHKS51, A.GHKS52, A.GHKS53, A.GHKS54, A.GHKS55, "
                                                                                     "A.GHKS56, A.GHKS98")
           + numbered("GHKS", 21, 49, ", NULL") + S(", NULL, NULL, NULL, NULL, NULL, NULL")
           + S(" from  BM_GHKSTJ A where A.ID0000 = :lvID0000 and A.DYID00 = 2");
    if (o.perSettlement) {
        // The details by settlement: its number first, then the detail page's columns, the
        // registration department always.
        const auto blank = [](const char* field) { return S("CASE WHEN TRIM(A.GHRQ00) = '合计' THEN '' ELSE ") + S(field) + S(" END"); };
        // Grouped by GHKS99 first, so a patient with two settlements has two lines here. The left
        // joins keep rows without operator, patient or department, which the inner join of page 5
        // would lose.
        sql += S(" union all select 1, A.GHRQ00, A.BEIZHU, ") + blank("B.BRBLH0") + S(", B.YBKH00, NULL, NULL, ") + blank("B.BRXM00")
               + S(", NULL") + sums(o) + S(", NULL, NULL, NULL, NULL, NULL") + numbered("GHKS", 21, 49, ", NULL") + S(", ")
               + blank("C.ZWXM00") + S(", ") + blank("B.BRXB00") + S(", B.BRZTQK, B.TYDWMC, D.BMMC00, A.GHKS99")
               + S(" from  BM_GHKSTJ A LEFT JOIN BM_YGBM00 C ON A.GHKS02 = C.YGBH00 LEFT JOIN BM_BRXXB0 B ON A.GHKS01 = B.BRID00 "
                   "LEFT JOIN BM_BMBM00 D ON A.GHKS98 = D.BMBH00 where A.ID0000 = :lvID0000 and A.XMHJ00 <> 0 and A.DYID00 = 1"
                   " group by A.GHKS99, A.GHRQ00, B.BRBLH0, B.YBKH00, B.BRXM00, B.BRXB00, C.ZWXM00, B.BRZTQK, B.TYDWMC, A.BEIZHU, D.BMMC00");
    }
    // GHKS99 is NULL on pages 5 and 7, so page 5 is ordered by patient, centre, department and
    // settlement number, and page 7 by GHRQ00 and GHKS98. Only page 1 is ordered by the settlement
    // number in GHKS99.
    return S("select * from (") + sql + S(") u order by u.PAGE, u.GHKS99, u.BRID00, u.GHRQ00, u.GHKS98, u.JZDH00");
}

// Pages 0 to 3 name the columns made by pagesOf, page 4 those of maternityWorkInjury, pages 5 and
// 7 those of settlementListSql. The list is first built whole and then thinned by the options; an
// unknown page gives an empty list. A field renamed in a query has to be renamed here too.
std::vector<ColumnRule> settlementPageColumns(int page, const SettlementReportOptions& o)
{
    using P = std::pair<const char*, const char*>;
    static const std::vector<P> parts = {{"GHKS03", "个人自付"},   {"GHKS04", "医保个人账户"}, {"GHKS51", "健康账户支付"}, {"GHKS52", "共济账户支付"},
                                         {"GHKS05", "医保统筹基金"}, {"GHKS06", "商保个人账户"}, {"GHKS07", "商保统筹基金"}, {"GHKS12", "商业保险支付"},
                                         {"GHKS13", "商保基金支付"}, {"GHKS14", "保健基金支付"}, {"GHKS15", "公务员补助"},   {"GHKS16", "民政补助金额"},
                                         {"GHKS08", "记账"},           {"GHKS09", "减免"}};
    // Only the title changes with byDoctor; the column is ZWXM00 either way.
    const char* const operatorCaption = o.byDoctor ? "就诊医生" : "操作员";
    std::vector<P> fields;
    const auto add = [&](std::initializer_list<P> more) { fields.insert(fields.end(), more); };
    const auto addParts = [&] { fields.insert(fields.end(), parts.begin(), parts.end()); };
    switch (page) {
    case 0:
    case 2:
        add({{"GHRQ00", "医保中心"}, {"FZXMC0", "医保分中心"}, {"XMHJ00", "合计金额"}});
        addParts();
        if (page == 0)
            add({{"ZWXM00", operatorCaption}});
        add({{"GHKS10", "药品费"}, {"GHKS11", "医疗费"}});
        if (page == 2)
            add({{"YBFY00", "医保小计"}});
        break;
    case 1:
    case 3:
        add({{"GHRQ00", "医保中心"}, {"FZXMC0", "医保分中心"}, {"BRBLH0", "病历号"}, {"YBKH00", "医保卡号"}, {"BRXM00", "姓名"}, {"BRXB00", "性别"}});
        if (page == 1)
            add({{"BRZTQK", "工作状态"}, {"TYDWMC", "单位名称"}});
        if (o.withDepartment)
            add({{"BMMC00", "挂号科室"}});
        add({{"XMHJ00", "合计金额"}});
        addParts();
        if (page == 1)
            add({{"ZWXM00", operatorCaption}});
        if (page == 1 && o.byDoctor)
            add({{"GHKS99", "结算日期"}});
        add({{"GHKS10", "药品费"}, {"GHKS11", "医疗费"}});
        break;
    case 4:
        add({{"YBMC00", "医保中心"},     {"BRZJE0", "合计金额"},     {"ZFJE00", "个人自付"},     {"GRZHZF", "医保个人账户"},
             {"GHKS51", "健康账户支付"}, {"GHKS52", "共济账户支付"}, {"TCJJZF", "医保统筹基金"}, {"SBGRZH", "商保个人账户"},
             {"SBTCJJ", "商保统筹基金"}, {"SYBXZF", "商业保险支付"}, {"SBZFE0", "商保基金支付"}, {"BJZFE0", "保健基金支付"},
             {"GWYBZ0", "公务员补助"}});
        break;
    case 5:
    case 6:
        add({{"GHRQ00", "医保中心"}, {"FZXMC0", "医保分中心"}, {"BRBLH0", "病历号"}, {"YBKH00", "医保卡号"}, {"JZDH00", "结账单号"},
             {"BRXM00", page == 5 ? "姓名" : "病人姓名"}, {"TSBZMC", "特殊病种"}, {"XMHJ00", "合计金额"}});
        addParts();
        if (page == 5)
            add({{"GHKS10", "药品费"}, {"GHKS11", "医疗费"}});
        break;
    case 7:
        add({{"FZXMC0", "科室"},       {"GHKS54", "挂号人次"},     {"XMHJ00", "合计金额"},     {"GHKS05", "医保统筹基金"}, {"GHKS04", "医保个人账户"},
             {"GHKS03", "个人自付"},   {"GHKS15", "公务员补助"},   {"GHKS07", "商保统筹基金"}, {"GHKS06", "商保个人账户"}, {"GHKS12", "商业保险支付"},
             {"GHKS13", "商保基金支付"}, {"GHKS14", "保健基金支付"}, {"GHKS16", "民政补助金额"}, {"GHKS08", "记账"},         {"GHKS09", "减免"},
             {"GHKS51", "健康账户支付"}, {"GHKS52", "共济账户支付"}, {"GHKS53", "药品费"},       {"GHKS55", "药品比率"},     {"GHKS56", "人均费用"}});
        break;
    default:
        break;
    }
    // Taken out by field name after the list is complete, so the shared `parts` stay as they are
    // for the other pages. The two removals are independent: page 1 can lose 記账 and 减免 by the
    // first and GHKS15 and GHKS16 by the second.
    if (page == 1 && o.perSettlement)
        fields.erase(std::remove_if(fields.begin(), fields.end(),
                                    [](const P& f) { return QLatin1String(f.first) == QLatin1String("GHKS08") || QLatin1String(f.first) == QLatin1String("GHKS09"); }),
                     fields.end());
    if ((page == 1 || page == 3) && o.itemColumns)
        fields.erase(std::remove_if(fields.begin(), fields.end(),
                                    [](const P& f) { return QLatin1String(f.first) == QLatin1String("GHKS15") || QLatin1String(f.first) == QLatin1String("GHKS16"); }),
                     fields.end());
    std::vector<ColumnRule> out;
    for (const auto& [field, caption] : fields)
        out.push_back({S(field), S(caption), QLatin1String(field) == QLatin1String("BRBLH0") ? 10 : 0, false,
                       QLatin1String(field) == QLatin1String("GHKS54")});
    return out;
}

// Gives a title to each invoice item that has a name and a nonzero amount somewhere on the page.
// The early return also protects the reading below: pagesOf supplies GHKS17 to GHKS37 only when
// one of the two item options is on, and this must be asked with the same options.
std::vector<ColumnRule> settlementItemColumns(const StatisticResult& pages, int page, const SettlementReportOptions& o,
                                              const std::map<int, QString>& names)
{
    std::vector<ColumnRule> out;
    if (!((page == 1 && o.itemColumns) || (page == 3 && (o.itemColumns || o.patientItemColumns))))
        return out;
    // From the whole page, not its first row: an item of a later row has its column too.
    for (int nn = 17; nn <= 37; ++nn) {
        const QString field = QStringLiteral("GHKS%1").arg(nn);
        // Column numbers run 15 ahead of the item ids: GHKS17 is item 2 and GHKS37 item 22.
        const auto name = names.find(nn - 15);
        if (name == names.end() || name->second.isEmpty())
            continue;
        for (const db::Row& r : pages.rows)
            if (r.integer(u"PAGE") == page && !r.money(field).isZero()) {
                out.push_back({field, name->second});
                break;
            }
    }
    return out;
}

// Sums the maternity and work injury settlements by insurance centre, with a total line after
// them. The period is tested twice, by day and by day with time; the second compares texts, eight
// date digits followed by HH:mm:ss, whose fixed width makes text order the same as time order.
db::ResultSet maternityWorkInjury(db::Connection& db, const ReportInputs& in)
{
    db::Params binds{{S("lvKSRQ00"), in.fromDate.toString(S("yyyyMMdd"))},
                     {S("lvJZRQ00"), in.toDate.toString(S("yyyyMMdd"))},
                     {S("lvJZKSRQSJ"), in.fromDate.toString(S("yyyyMMdd")) + in.fromTime.toString(S("HH:mm:ss"))},
                     {S("lvJZJSRQSJ"), in.toDate.toString(S("yyyyMMdd")) + in.toTime.toString(S("HH:mm:ss"))}};
    QString where = S(" from SF_JZB000 A JOIN IC_YBBRLB C ON A.YBLB00 = C.YBLB00 AND A.FBBH00 = C.FBBH00 "
                      "JOIN BM_YGBM00 E ON A.JZY000 = E.YGBH00 JOIN SF_BRXXB0 B ON A.MZID00 = B.GHID00 "
                      "JOIN BM_YBBRLB F ON A.FBBH00 = F.FBBH00 AND A.YBBRLB = F.YBBRLB AND C.YBZXLB = F.YBZXLB "
                      "where C.YBLB00 <> '0' and A.JZRQ00 between :lvKSRQ00 and :lvJZRQ00 "
                      "and A.JZRQ00 || A.JZSJ00 between :lvJZKSRQSJ and :lvJZJSRQSJ and B.BXLB00 IN ('生育', '工伤')");
    // Each choice bound, never pasted: the category, the typed operator, the centre, the branch
    // (the settling cashier's department's hospital).
    const QString category = in.value(S("edbrlbmc")).trimmed();
    // An empty value and "-1", the entry for all categories, both leave the condition out.
    if (!category.isEmpty() && category != u"-1") {
        where += S(" and A.YBBRLB = :lvybzxlb");
        binds.push_back({S("lvybzxlb"), category});
    }
    const QString who = in.text(S("edCZY000")).trimmed();
    if (!who.isEmpty()) {
        where += S(" and TRIM(E.ZWXM00) = :lvZWXM00");
        binds.push_back({S("lvZWXM00"), who});
    }
    // Index 0 is the entry for all centres, so only a later one restricts. The centre is matched
    // by its name, the shown text, and not by the entry's value.
    if (in.indexes.value(S("edYBZXMC"), 0) > 0) {
        where += S(" and TRIM(C.YBMC00) = :lvYBMC00");
        binds.push_back({S("lvYBMC00"), in.text(S("edYBZXMC")).trimmed()});
    }
    const QString branch = in.value(S("edYYJC00")).trimmed();
    if (!branch.isEmpty() && branch != u"0") {
        where += S(" and E.BMBH00 IN (select d.BMBH00 from BM_BMBM00 d where TRIM(d.YYID00) = :lvYYID00)");
        binds.push_back({S("lvYYID00"), branch});
    }
    const QString parts = S(", SUM(A.ZFJE00) AS ZFJE00, SUM(A.JZJE00) AS JZJE00, SUM(A.GRZHZF) AS GRZHZF, SUM(A.TCJJZF) AS TCJJZF, "
                            "SUM(A.SBGRZH) AS SBGRZH, SUM(A.SBTCJJ) AS SBTCJJ, SUM(A.GFJE00) AS GFJE00, SUM(A.SYBXZF) AS SYBXZF, "
                            "SUM(A.BRZJE0) AS BRZJE0, SUM(A.SBZFE0) AS SBZFE0, SUM(A.BJZFE0) AS BJZFE0, SUM(A.GWYBZ0) AS GWYBZ0, "
                            "SUM(A.YBYL11) AS GHKS51, SUM(A.YBYL13) AS GHKS52");
    // The total is summed anew over the same condition, so each named value serves in both halves.
    // ORD puts it last whatever the centres are called. Having no GROUP BY, the second half gives
    // a row even when nothing matches, so the result then holds one total line with NULL sums.
    const QString sql = S("select * from (select C.YBMC00, 0 AS ORD") + parts + where + S(" group by C.YBMC00 union all select '合计', 1")
                        + parts + where + S(") u order by u.ORD, u.YBMC00");
    return db.query(sql, binds);
}

// Keyed by the item id that settlementItemColumns looks up. A name that is blank after trimming
// stays in the map as empty, and that item then gets no column.
std::map<int, QString> invoiceItemCaptions(db::Connection& db)
{
    std::map<int, QString> out;
    for (const db::Row& r : db.query(S(" select  FPXMID, XMMC00  from  BM_FPXM00 ")))
        out[int(r.integer(u"FPXMID"))] = r.str(u"XMMC00").trimmed();
    return out;
}

// Without a chosen centre only the entry for all is offered. A centre with exactly one category
// loses that entry, so its category is the only choice; with two categories the list has three
// entries, and with none just the entry for all.
std::vector<FilterEntry> patientCategoryChoices(db::Connection& db, const QString& centre)
{
    std::vector<FilterEntry> out = {{S("全部"), S("-1")}};
    if (centre.trimmed() == u"-1" || centre.trimmed().isEmpty())
        return out;
    const db::ResultSet rows = db.query(S("select BRLBMC, YBBRLB from BM_YBBRLB where TRIM(YBZXLB) = :zx"), {{S("zx"), centre.trimmed()}});
    if (rows.size() == 1)
        out.clear();
    for (const db::Row& r : rows)
        out.push_back({r.str(u"BRLBMC").trimmed(), r.str(u"YBBRLB").trimmed()});
    return out;
}

// Counts patients, not lines: a patient with three settlements on page 5 counts once. Other pages
// are passed over because their lines carry no patient number.
QString settlementListFooter(const StatisticResult& list)
{
    std::set<qint64> patients;
    for (const db::Row& r : list.rows)
        if (r.integer(u"PAGE") == 5)
            patients.insert(r.integer(u"BRID00"));
    return S("合 计(共%1人)").arg(patients.size());
}

ReportDescription insuredSettlementReport(const SettlementReportOptions& o)
{
    ReportDescription d = baseDescription();
    d.procedure = S("SP_SF_MZSRYB_RBB000");
    FilterDef cashier = operatorFilter();
    FilterDef branch = branchFilter(S("edYYJC00"), S("as_YYID00"));
    FilterDef centre;
    centre.objectName = S("edYBZXMC");
    centre.label = S("医保中心");
    centre.entries = {{S("全部"), S("-1")}};
    centre.listSql = S("select YBMC00, YBZXLB from ic_ybbrlb where yblb00 <> '0'");
    centre.watched = false;
    FilterDef category;
    category.objectName = S("edbrlbmc");
    category.label = S("病人类别");
    category.parameter = S("as_BRYBZX");
    category.entries = {{S("全部"), S("-1")}};
    category.watched = false;
    FilterDef publicPatients;
    publicPatients.kind = FilterKind::Check;
    publicPatients.objectName = S("CBGFBR");
    publicPatients.label = S("不包括公费病人信息");
    publicPatients.parameter = S("as_TJFS00");
    publicPatients.entries = {{S("0"), S("0")}, {S("1"), S("1")}};
    publicPatients.watched = false;
    d.filters = {cashier, branch, centre, category, publicPatients};
    // Operator and centre have no parameter name in their filters, so they are handed over here,
    // each as its name or as "0" for no restriction. The category comes under its filter's own
    // parameter, and QHash tells upper from lower case, so the key must be spelled as it is there.
    d.extraParams = [o](const ReportInputs& in, QHash<QString, QString>& p) {
        const QString who = in.text(S("edCZY000")).trimmed();
        p.insert(S("AS_CZYXM0"), who.isEmpty() ? S("0") : who);
        p.insert(S("AS_YBZXMC"), in.indexes.value(S("edYBZXMC"), 0) <= 0 ? S("0") : in.text(S("edYBZXMC")));
        p.insert(S("AS_TJBZ00"), S("0"));
        p.insert(S("AS_SFRQYS"), o.byDoctor ? S("Y") : S("N"));
        if (!p.contains(S("as_BRYBZX")) || p.value(S("as_BRYBZX")).isEmpty())
            p.insert(S("as_BRYBZX"), S("-1"));
    };
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.exportButton = false;
    d.gridFilter = true;
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Sheet;
    d.title = [](const ReportInputs& in) { return branchTitlePart(in) + S("门诊医保病人结算统计表"); };
    // Has to come last: the variant set there keeps a copy of the description, and what is set on
    // `d` afterwards would not reach that copy.
    readSettlementPages(d, o);
    return d;
}

void readSettlementPages(ReportDescription& d, const SettlementReportOptions& o)
{
    // Set before the variant, whose copy of `d` must already hold this reader for the case where
    // the procedure is run.
    d.readBatch = [o](db::Connection& db, qint64 batch) { return settlementPages(db, batch, o); };
    // The settlements are read once and summed here: writing a month's rows into the batch and
    // reading them back cost more than the rest of the statistic. A malformed period goes to the
    // procedure, which refuses it.
    d.variant = [base = d, o](db::Connection& db, const ReportInputs& in) {
        const QHash<QString, QString> inputs = StatisticRun::procedureInputs(base, in);
        ReportVariant v;
        v.failureText = base.failureText;
        v.numbered = false;
        const std::optional<tables::Fragment> rows =
            server::insuredSettlementRows(db, [&inputs](const QString& name) {
                // The names are compared without regard to case because the inputs mix spellings
                // such as AS_CZYXM0 and as_BRYBZX, which a plain hash lookup would miss. A name
                // not found gives a null text.
                for (auto it = inputs.begin(); it != inputs.end(); ++it)
                    if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                        return it.value();
                return QString();
            });
        if (!rows) {
            v.procedure = base.procedure;
            v.readBatch = base.readBatch;
        } else {
            v.readRows = [settlements = *rows, o](db::Connection& c) { return settlementPages(c, settlements, o); };
        }
        return v;
    };
}

ReportDescription insuredSettlementList(const SettlementReportOptions& o)
{
    ReportDescription d = insuredSettlementReport(o);
    d.procedure = S("SP_SF_MZSRYB_JZBRMX");
    // Filters and parameters are shared with the page report, but its two readers must be cleared:
    // they would build pages 0 to 3, while this list is read by resultSql from the batch its own
    // procedure fills.
    d.variant = nullptr;
    d.readBatch = nullptr;
    d.resultSql = settlementListSql(o);
    return d;
}

} // namespace his::reports
