/*
 * Reads and changes the rows of SF_BRDB00, each call being a few statements at most on the
 * caller's connection, with no transaction opened here. A row starts valid in insert and leaves
 * that state through cancel or expire, which rewrite its flag and keep the row. Both report
 * whether their own update made the change, so the caller can adjust the account just once.
 * expiring supplies the ids that expire then takes one at a time.
 */
#include "Guarantees.h"

using namespace Qt::StringLiterals;

namespace his::tables {

std::optional<Guarantees::Row> Guarantees::find(db::Connection& db, qint64 id)
{
    const db::ResultSet rows =
        db.query(u"SELECT BRDBID, BRID00, JFLBID, DBJE00, SSLB00, SFYX00 FROM SF_BRDB00 WHERE BRDBID = :id"_s, {{u"id"_s, id}});
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.first();
    return Row{r.integer(u"BRDBID"), r.integer(u"BRID00"), r.integer(u"JFLBID"), r.money(u"DBJE00"),
               r.str(u"SSLB00").trimmed(), r.str(u"SFYX00").trimmed()};
}

// The bind names carry a db prefix because joining fragments only appends their parameters, so a
// name shared with another condition would clash.
Fragment Guarantees::validOn(qint64 patientId, qint64 classId)
{
    return {u"BRID00 = :dbBrid AND JFLBID = :dbLb AND SFYX00 = 'Y'"_s, {{u"dbBrid"_s, patientId}, {u"dbLb"_s, classId}}};
}

Money Guarantees::validSum(db::Connection& db, qint64 patientId, qint64 classId)
{
    const Fragment where = validOn(patientId, classId);
    // SUM over no rows is NULL; COALESCE turns it into 0 for an account without valid rows.
    return db.queryValue(u"SELECT COALESCE(SUM(DBJE00), 0) FROM SF_BRDB00 WHERE "_s + where.sql, where.params).toMoney();
}

qint64 Guarantees::insert(db::Connection& db, const Grant& g, const QString& date, const QString& time)
{
    // The id is drawn from the sequence first, so it can be returned without reading the row back.
    const qint64 id = db.nextValue(u"SQ_SF_BRDB00_BRDBID"_s);
    db.exec(u"INSERT INTO SF_BRDB00 (BRDBID, BRID00, JFLBID, SSLB00, DBJE00, DBRQ00, DBSJ00, DBJSRQ, DBJSSJ, DBYY00, SFYX00, "
            "YGBH00, CZY000, CZYXM0) VALUES (:id, :brid, :lb, :kind, :je, :rq, :sj, :jsrq, :jssj, :yy, 'Y', :yg, :czy, :czyxm)"_s,
            {{u"id"_s, id},
             {u"brid"_s, g.patientId},
             {u"lb"_s, g.classId},
             {u"kind"_s, g.kind},
             {u"je"_s, g.amount},
             {u"rq"_s, date},
             {u"sj"_s, time},
             {u"jsrq"_s, g.endDate},
             {u"jssj"_s, g.endTime},
             {u"yy"_s, g.remark},
             {u"yg"_s, g.approverId},
             {u"czy"_s, g.operatorId},
             {u"czyxm"_s, g.operatorName}});
    return id;
}

bool Guarantees::cancel(db::Connection& db, qint64 id, qint64 operatorId, const QString& operatorName, const QString& date,
                        const QString& time)
{
    // Testing the flag in the same UPDATE lets just one of two stations get a count of 1; the
    // other changes nothing and does not overwrite the first one's operator and time.
    return db.exec(u"UPDATE SF_BRDB00 SET SFYX00 = 'N', JSR000 = :czy, JSRXM0 = :czyxm, QXRQ00 = :rq, QXSJ00 = :sj "
                   "WHERE BRDBID = :id AND SFYX00 = 'Y'"_s,
                   {{u"czy"_s, operatorId}, {u"czyxm"_s, operatorName}, {u"rq"_s, date}, {u"sj"_s, time}, {u"id"_s, id}})
           == 1;
}

std::vector<Guarantees::Row> Guarantees::expiring(db::Connection& db, const QString& today)
{
    std::vector<Row> out;
    // The end date itself still counts: with today 20240510, a row ending 20240509 is listed and
    // one ending 20240510 is not.
    for (const db::Row& r : db.query(u"SELECT BRDBID, BRID00, JFLBID, DBJE00, SSLB00, SFYX00 FROM SF_BRDB00 "
                                      "WHERE DBJSRQ < :today AND SFYX00 = 'Y' ORDER BY BRID00, JFLBID, BRDBID"_s,
                                      {{u"today"_s, today}}))
        out.push_back({r.integer(u"BRDBID"), r.integer(u"BRID00"), r.integer(u"JFLBID"), r.money(u"DBJE00"),
                       r.str(u"SSLB00").trimmed(), r.str(u"SFYX00").trimmed()});
    return out;
}

bool Guarantees::expire(db::Connection& db, qint64 id)
{
    // Writes the flag alone; the operator, date and time that cancel fills stay untouched.
    return db.exec(u"UPDATE SF_BRDB00 SET SFYX00 = 'N' WHERE BRDBID = :id AND SFYX00 = 'Y'"_s, {{u"id"_s, id}}) == 1;
}

} // namespace his::tables
