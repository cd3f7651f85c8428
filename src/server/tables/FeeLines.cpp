#include "FeeLines.h"

#include "IncomeDays.h"

#include <algorithm>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace his::tables {

namespace {

// The statements are literals, which the connection finds its prepared statements by; the two
// forms share their columns and values. A new line is open ("Z"): the refund and reduction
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

} // namespace

void FeeLines::insert(db::Connection& db, qint64 billNo, const New& l, const QString& date, const QString& time)
{
    write(db, FEE_LINE_COLUMNS u"VALUES (" FEE_LINE_VALUES ")"_s, billNo, l, date, time);
}

bool FeeLines::insertOfCatalogueItem(db::Connection& db, qint64 billNo, const New& l, const QString& date,
                                     const QString& time)
{
    // The item is looked up by the insert itself: one statement a line instead of two.
    return write(db, FEE_LINE_COLUMNS u"SELECT " FEE_LINE_VALUES " FROM BM_YYSFXM WHERE SFXMID = :item"_s, billNo, l,
                 date, time)
        == 1;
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
