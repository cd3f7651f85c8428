/*
 * Selects a document's rows of SF_YHBRJL by kind and number, then stamps them in place or inserts
 * negated copies beside them. Both writers take their condition from ofDocument, so they agree on
 * which rows belong to a document.
 */
#include "DiscountRecords.h"

using namespace Qt::StringLiterals;

namespace his::tables {

namespace {
QString dateOf(const QDateTime& at) { return at.toString(u"yyyyMMdd"_s); }
QString timeOf(const QDateTime& at) { return at.toString(u"HH:mm:ss"_s); }
} // namespace

Fragment DiscountRecords::ofDocument(bool prescription, const QString& no)
{
    return {u"SFYP00 = :yhYp AND YJCFH0 = :yhNo"_s, {{u"yhYp"_s, prescription ? u"Y"_s : u"N"_s}, {u"yhNo"_s, no}}};
}

void DiscountRecords::stampCharged(db::Connection& db, bool prescription, const QString& no, const QDateTime& at)
{
    Fragment f = ofDocument(prescription, no);
    f.params.push_back({u"rq"_s, dateOf(at)});
    f.params.push_back({u"sj"_s, timeOf(at)});
    db.exec(u"UPDATE SF_YHBRJL SET JZRQ00 = :rq, JZSJ00 = :sj WHERE "_s + f.sql, f.params);
}

int DiscountRecords::copyNegated(db::Connection& db, const QString& prescriptionNo, const QDateTime& at)
{
    const Fragment f = ofDocument(true, prescriptionNo);
    // The ids are read before the first insert because a copy keeps SFYP00 and YJCFH0 and so meets
    // the same condition. A second call would copy the earlier copies too: two records give two
    // copies at the first call and four at the second.
    const db::ResultSet records = db.query(u"SELECT JLID00 FROM SF_YHBRJL WHERE "_s + f.sql + u" ORDER BY JLID00"_s, f.params);
    if (records.empty())
        return 0;
    db.reserveValues(u"SQ_SF_YHBRJL_JLID00"_s, int(records.size()));
    // Only the id, date, time, SL0000 and ZJE000 differ from the source row: a record with 2 and
    // 10.00 gets a copy with -2 and -10.00, so the pair sums to zero.
    for (const db::Row& r : records)
        db.exec(u"INSERT INTO SF_YHBRJL (JLID00, CLLB00, BRID00, MZID00, GHH000, ICKH00, BRXM00, JZRQ00, JZSJ00, FBBH00, YBBRLB, "
                "YBLB00, YHXMID, SFYP00, XMBM00, MC0000, GG0000, DW0000, YDJ000, XDJ000, BL0000, SL0000, ZJE000, SFYID0, KDKS00, "
                "KDYS00, YJCFH0, YJCFID, YHBZID) SELECT :id, CLLB00, BRID00, MZID00, GHH000, ICKH00, BRXM00, :rq, :sj, FBBH00, "
                "YBBRLB, YBLB00, YHXMID, SFYP00, XMBM00, MC0000, GG0000, DW0000, YDJ000, XDJ000, BL0000, -SL0000, -ZJE000, SFYID0, "
                "KDKS00, KDYS00, YJCFH0, YJCFID, YHBZID FROM SF_YHBRJL WHERE JLID00 = :from"_s,
                {{u"id"_s, db.nextValue(u"SQ_SF_YHBRJL_JLID00"_s)},
                 {u"rq"_s, dateOf(at)},
                 {u"sj"_s, timeOf(at)},
                 {u"from"_s, r.integer(u"JLID00")}});
    return int(records.size());
}

} // namespace his::tables
