#include "FeeLines.h"

#include "IncomeDays.h"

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

QString FeeLines::days(const QString& from, const QString& to)
{
    return u"WITH RECURSIVE FYRQ(RQ) AS (SELECT MIN(CZRQ00) FROM SF_FYMX00%1 UNION ALL "
           "SELECT (SELECT MIN(CZRQ00) FROM SF_FYMX00 WHERE CZRQ00 > FYRQ.RQ) FROM FYRQ WHERE FYRQ.RQ < :%2) "_s
        .arg(from.isEmpty() ? QString() : u" WHERE CZRQ00 >= :"_s + from, to);
}

} // namespace his::tables
