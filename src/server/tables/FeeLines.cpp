#include "FeeLines.h"

#include "IncomeDays.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace his::tables {

namespace {

// The one line's statement is a literal, which the connection finds its prepared statement by;
// the statements of many lines share its columns. A new line is open ("Z"): the refund and reduction
// windows list and accept only such lines.
#define FEE_LINE_COLUMNS                                                                                               \
    u"INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, "         \
    "JZJE00, GFJE00, QZFJE0, ZFBL00, KDKS00, KDYS00, ZXKS00, ZXYS00, SFYDJ0, CZRQ00, CZSJ00, CXBZ00) "
#define FEE_LINE_VALUES                                                                                                \
    ":djh, :mxid, :item, :mc, :gg, :dw, :dj, :sl, :hj, :zf, :jz, :gf, :qzf, :bl, :kdks, :kdys, :zxks, :zxys, :ydj, :rq, :sj, 'Z'"

int write(db::Connection& db, const QString& sql, qint64 billNo, const FeeLines::New& l, const QString& date,
          const QString& time)
{
    const int written = db.exec(sql, {{u"djh"_s, billNo},
                         {u"mxid"_s, db.nextValue(u"SQ_SF_FYMX00_MXID00"_s)},
                         {u"item"_s, l.item},
                         {u"mc"_s, l.name},
                         {u"gg"_s, l.spec},
                         {u"dw"_s, l.unit},
                         {u"dj"_s, l.unitPrice},
                         {u"sl"_s, l.quantity},
                         {u"hj"_s, l.total},
                         {u"zf"_s, l.cash},
                         {u"jz"_s, l.account},
                         {u"gf"_s, l.other},
                         {u"qzf"_s, l.wholeSelf},
                         {u"bl"_s, l.ratio},
                         {u"kdks"_s, l.orderingDept},
                         {u"kdys"_s, l.orderingDoctor},
                         {u"zxks"_s, l.execDept},
                         {u"zxys"_s, l.execDoctor},
                         {u"ydj"_s, l.priced},
                         {u"rq"_s, date},
                         {u"sj"_s, time}});
    IncomeDays::forgetDay(db, date);
    return written;
}

// The values of one line in the statement's order, after the bill number and the line id.
std::array<const db::Value*, 17> valuesOf(const FeeLines::New& l)
{
    return {&l.item, &l.name, &l.spec, &l.unit, &l.unitPrice, &l.quantity, &l.total, &l.cash, &l.account, &l.other,
            &l.wholeSelf, &l.ratio, &l.orderingDept, &l.orderingDoctor, &l.execDept, &l.execDoctor, &l.priced};
}

// Lines written by one statement on PostgreSQL, where each statement is a round trip: 21 values
// each keeps it under the oldest SQLite's 999 values too.
constexpr int LinesPerInsert = 40;

// On SQLite one line a statement: a statement of several rows keeps a copy of every page it
// changes (its statement journal, spilled to a file past 64 KiB) and costs more than it saves.
int linesPerInsert(const db::Connection& db) { return db.backend() == db::Backend::Sqlite ? 1 : LinesPerInsert; }

// The placeholders' names of one row of a many-row statement, made once.
const QStringList& rowNames(int row)
{
    static const std::vector<QStringList> names = [] {
        std::vector<QStringList> all;
        for (int r = 0; r < LinesPerInsert; ++r) {
            QStringList one;
            for (const char* n : {"mxid", "item", "mc", "gg", "dw", "dj", "sl", "hj", "zf", "jz", "gf", "qzf", "bl", "kdks",
                                  "kdys", "zxks", "zxys", "ydj"})
                one << QString::fromLatin1(n) + QString::number(r);
            all.push_back(one);
        }
        return all;
    }();
    return names[size_t(row)];
}

// The statement writing `rows` lines, made once per count.
const QString& manyLinesSql(int rows)
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> all(LinesPerInsert + 1);
        for (int n = 1; n <= LinesPerInsert; ++n) {
            QString sql = FEE_LINE_COLUMNS u"VALUES "_s;
            for (int r = 0; r < n; ++r) {
                sql += r == 0 ? u"(:djh"_s : u", (:djh"_s;
                for (const QString& name : rowNames(r))
                    sql += u", :"_s + name;
                sql += u", :rq, :sj, 'Z')"_s;
            }
            all[size_t(n)] = sql;
        }
        return all;
    }();
    return texts[size_t(rows)];
}

// The placeholders' names of the items of a look-up, made once.
const QString& itemName(int i)
{
    static const std::vector<QString> names = [] {
        std::vector<QString> all;
        for (int k = 0; k < LinesPerInsert; ++k)
            all.push_back(u"item"_s + QString::number(k));
        return all;
    }();
    return names[size_t(i)];
}

// The look-up of `count` items of the catalogue, made once per count: how many it has of them
// (`listed` false) or which (`listed` true).
const QString& itemsSql(int count, bool listed)
{
    static const std::array<std::vector<QString>, 2> texts = [] {
        std::array<std::vector<QString>, 2> all{std::vector<QString>(LinesPerInsert + 1), std::vector<QString>(LinesPerInsert + 1)};
        for (int n = 1; n <= LinesPerInsert; ++n) {
            QStringList marks;
            for (int i = 0; i < n; ++i)
                marks << u":"_s + itemName(i);
            const QString where = u" FROM BM_YYSFXM WHERE SFXMID IN ("_s + marks.join(u", "_s) + u')';
            all[0][size_t(n)] = u"SELECT COUNT(*)"_s + where;
            all[1][size_t(n)] = u"SELECT SFXMID"_s + where;
        }
        return all;
    }();
    return texts[listed ? 1 : 0][size_t(count)];
}

} // namespace

std::optional<qint64> FeeLines::insertOfCatalogueItems(db::Connection& db, qint64 billNo, const std::vector<New>& lines,
                                                       const QString& date, const QString& time)
{
    // The catalogue's items among the lines', a few dozen distinct ones a look-up.
    std::vector<qint64> items;
    for (const New& l : lines)
        if (std::find(items.begin(), items.end(), l.item.toInt()) == items.end())
            items.push_back(l.item.toInt());
    // Counted first: which ones it lacks is asked only when it lacks some.
    std::vector<qint64> missing;
    for (size_t from = 0; from < items.size(); from += LinesPerInsert) {
        const int n = int(std::min<size_t>(LinesPerInsert, items.size() - from));
        db::Params params;
        params.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            params.emplace_back(itemName(i), items[from + size_t(i)]);
        if (db.queryValue(itemsSql(n, false), params).toInt() == n)
            continue;
        std::vector<qint64> known;
        for (const db::Row& r : db.query(itemsSql(n, true), params))
            known.push_back(r.integer(u"SFXMID"));
        for (int i = 0; i < n; ++i)
            if (std::find(known.begin(), known.end(), items[from + size_t(i)]) == known.end())
                missing.push_back(items[from + size_t(i)]);
    }
    for (const New& l : lines)
        if (std::find(missing.begin(), missing.end(), l.item.toInt()) != missing.end())
            return l.item.toInt();
    const size_t perInsert = size_t(linesPerInsert(db));
    for (size_t from = 0; from < lines.size(); from += perInsert) {
        const int n = int(std::min(perInsert, lines.size() - from));
        db::Params params;
        params.reserve(size_t(n) * 18 + 3);
        params.emplace_back(u"djh"_s, billNo);
        for (int r = 0; r < n; ++r) {
            const QStringList& names = rowNames(r);
            params.emplace_back(names[0], db.nextValue(u"SQ_SF_FYMX00_MXID00"_s));
            const auto values = valuesOf(lines[from + size_t(r)]);
            for (size_t k = 0; k < values.size(); ++k)
                params.emplace_back(names[qsizetype(k) + 1], *values[k]);
        }
        params.emplace_back(u"rq"_s, date);
        params.emplace_back(u"sj"_s, time);
        db.exec(manyLinesSql(n), params);
    }
    if (!lines.empty())
        IncomeDays::forgetDay(db, date);
    return std::nullopt;
}

void FeeLines::insert(db::Connection& db, qint64 billNo, const New& l, const QString& date, const QString& time)
{
    write(db, FEE_LINE_COLUMNS u"VALUES (" FEE_LINE_VALUES ")"_s, billNo, l, date, time);
}

void FeeLines::leaveSelfPaid(db::Connection& db, qint64 settlement, Money selfPaid)
{
    const db::ResultSet lines = db.query(u"SELECT m.DJH000, m.MXID00, m.ZFJE00, m.QZFJE0 FROM SF_FYMX00 m JOIN SF_BRFY00 b "
                                         "ON b.DJH000 = m.DJH000 WHERE b.JZDH00 = :jz AND COALESCE(m.CXBZ00, 'Z') = 'Z' "
                                         "AND m.ZFJE00 > 0 ORDER BY m.DJH000, m.MXID00"_s,
                                         {{u"jz"_s, settlement}});
    Money held;
    for (const db::Row& r : lines)
        held += r.money(u"ZFJE00");
    if (selfPaid < Money() || selfPaid >= held)
        return;
    // Each line keeps its share rounded down to the fen; the fen left over go one each to the
    // lines that lost most by the rounding, so the shares add up to `selfPaid` exactly.
    constexpr std::int64_t Fen = 100;
    struct Share {
        qint64 bill, line;
        Money was, kept, whole;
        __int128 lost;
    };
    std::vector<Share> shares;
    Money kept;
    for (const db::Row& r : lines) {
        const Money was = r.money(u"ZFJE00");
        const __int128 exact = __int128(was.units()) * selfPaid.units();
        const std::int64_t fen = std::int64_t(exact / held.units() / Fen);
        const Money share = Money::fromUnits(fen * Fen);
        shares.push_back({r.integer(u"DJH000"), r.integer(u"MXID00"), was, share, r.money(u"QZFJE0"),
                          exact - __int128(share.units()) * held.units()});
        kept += share;
    }
    std::vector<Share*> order;
    for (Share& s : shares)
        order.push_back(&s);
    std::stable_sort(order.begin(), order.end(), [](const Share* a, const Share* b) { return a->lost > b->lost; });
    for (size_t i = 0; kept < selfPaid && !order.empty(); i = (i + 1) % order.size()) {
        Share& s = *order[i];
        const Money more = std::min({Money::fromUnits(Fen), selfPaid - kept, s.was - s.kept});
        s.kept += more;
        kept += more;
    }
    std::set<qint64> bills;
    for (const Share& s : shares) {
        db.exec(u"UPDATE SF_FYMX00 SET ZFJE00 = :zf, JZJE00 = COALESCE(JZJE00, 0) + :moved, QZFJE0 = :whole "
                "WHERE DJH000 = :djh AND MXID00 = :id"_s,
                {{u"zf"_s, s.kept}, {u"moved"_s, s.was - s.kept}, {u"whole"_s, std::min(s.whole, s.kept)}, {u"djh"_s, s.bill},
                 {u"id"_s, s.line}});
        bills.insert(s.bill);
    }
    for (const qint64 bill : bills) {
        db.exec(u"UPDATE SF_BRFY00 SET ZFJE00 = (SELECT COALESCE(SUM(ZFJE00), 0) FROM SF_FYMX00 WHERE DJH000 = :djh), "
                "JZJE00 = (SELECT COALESCE(SUM(JZJE00), 0) FROM SF_FYMX00 WHERE DJH000 = :djh) WHERE DJH000 = :djh"_s,
                {{u"djh"_s, bill}});
        IncomeDays::forgetBill(db, bill);
    }
}

QString FeeLines::days(const QString& from, const QString& to)
{
    return u"WITH RECURSIVE FYRQ(RQ) AS (SELECT MIN(CZRQ00) FROM SF_FYMX00%1 UNION ALL "
           "SELECT (SELECT MIN(CZRQ00) FROM SF_FYMX00 WHERE CZRQ00 > FYRQ.RQ) FROM FYRQ WHERE FYRQ.RQ < :%2) "_s
        .arg(from.isEmpty() ? QString() : u" WHERE CZRQ00 >= :"_s + from, to);
}

} // namespace his::tables
