/*
 * Fills the test database with the small, fixed set of rows that the registration tests build on.
 * The dictionaries come first, since a schedule row copies its doctor and department names from
 * them; number tables are then added one by one with the quotas a test needs. Each writing helper
 * commits its own save scope before it returns, so a caller needs no scope around it. The ids and
 * names are repeated literally in the tests' expectations and cannot be changed here alone.
 */
#include "Seed.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::registration::test {

namespace {
} // namespace

void seedDictionaries(db::Connection& db)
{
    db::SaveScope save(db);
    const struct { int id; const char* name; const char* hospital; const char* py; } depts[] = {
        {11, "内科", "01", "NK"}, {12, "外科", "01", "WK"}, {21, "分院内科", "02", "FYNK"}};
    // One value, :py, fills both search-code columns, so a search by either code finds the same
    // row.
    for (const auto& d : depts)
        db.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, YYID00, PYSM00, WBSM00) VALUES (:id, :n, :h, :py, :py)"),
                {{S("id"), d.id}, {S("n"), S(d.name)}, {S("h"), S(d.hospital)}, {S("py"), S(d.py)}});
    const struct { int id; const char* name; const char* badge; const char* py; } doctors[] = {
        {101, "张三", "0101", "ZS"}, {102, "李四", "0102", "LS"}, {103, "王五", "0103", "WW"}};
    // The three doctors all belong to department 11; a test that needs another department has to
    // update the row or name it in the schedule.
    for (const auto& d : doctors)
        db.exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, PYSM00, WBSM00, CZBZ00, BMBH00) "
                  "VALUES (:id, :n, :b, :py, :py, '1', 11)"),
                {{S("id"), d.id}, {S("n"), S(d.name)}, {S("b"), S(d.badge)}, {S("py"), S(d.py)}});
    db.exec(S("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, GHQXBZ, SFYX00) VALUES (1, '普通门诊', 0, 'Y'), (2, '专家门诊', 0, 'Y')"));
    // The third period ends at an earlier clock time than it starts, so code that expects start <
    // end fails on it.
    db.exec(S("INSERT INTO BM_MZSJB0 (MZSJID, MZSJ00, KSSJ00, JSSJ00, SFYX00) VALUES "
              "(1, '上午', '08:00:00', '12:00:00', 'Y'), (2, '下午', '14:00:00', '17:30:00', 'Y'), "
              "(3, '夜间', '22:00:00', '08:00:00', 'Y')"));
    db.exec(S("INSERT INTO BM_CKBM00 (CKBH00, CKMC00, BMBH00, FLAG00) VALUES ('K1', '内科一诊室', 11, '4')"));
    save.commit();
}

qint64 addScheduleRow(db::Connection& db, qint64 doctor, qint64 dept, int weekday, const QString& period,
                      const QString& className, int quota, int booked, const QString& detail)
{
    db::SaveScope save(db);
    // The id is drawn before the insert so that it can be both stored and returned.
    const qint64 id = db.nextValue(S("SQ_SF_YSPBB0_YSPBID"));
    // The names are selected by id, not passed in. Doctor and department are not tied to each
    // other, so a doctor can be scheduled outside his own department. If either id has no row, the
    // select is empty and nothing is inserted, yet the id is still returned.
    db.exec(S("INSERT INTO SF_YSPBB0 (YSPBID, YSYGBH, YSXM00, YSKSBH, YSKSMC, YSZC00, YSMZLB, YSPBXQ, YSPBSJ, YSPBXH, "
              "YSYYH0, YYXHMX, TZBZ00, ZZGHBZ) SELECT :id, y.YGBH00, y.ZWXM00, d.BMBH00, d.BMMC00, '内科一诊室', :class, "
              ":weekday, :period, :quota, :booked, :detail, '0', '1' FROM BM_YGBM00 y, BM_BMBM00 d "
              "WHERE y.YGBH00 = :doctor AND d.BMBH00 = :dept"),
            {{S("id"), id}, {S("class"), className}, {S("weekday"), weekday}, {S("period"), period}, {S("quota"), quota},
             {S("booked"), booked}, {S("detail"), detail}, {S("doctor"), doctor}, {S("dept"), dept}});
    save.commit();
    return id;
}

// Department 11, class 1 and the room are fixed; only the date, times, counts, flags and doctor
// vary. The caller chooses the id, so it must be unique within a test.
void addTable(db::Connection& db, const TableRow& row)
{
    db::SaveScope save(db);
    db.exec(S("INSERT INTO SF_YSGHHB (GHHBID, GHMZSJ, GHQSSJ, GHJSSJ, GHKSBH, GHYSBH, GHLBMC, GHLBBH, CKMC00, GHXHS0, "
              "GHYGHS, YYXHS0, GHYYHS, TQYYS0, TZBZ00, SFZJGH, ZZGHBZ, TZQRBZ) VALUES (:id, :date, :start, :end, 11, :doctor, "
              "'普通门诊', 1, '内科一诊室', :quota, :used, :booked, :bookedUsed, :advance, :stop, :extra, '0', 'N')"),
            {{S("id"), row.id}, {S("date"), S(row.date)}, {S("start"), S(row.start)}, {S("end"), S(row.end)},
             {S("doctor"), row.doctor}, {S("quota"), row.quota}, {S("used"), row.used}, {S("booked"), row.booked},
             {S("bookedUsed"), row.bookedUsed}, {S("advance"), row.advance}, {S("stop"), S(row.stop)},
             {S("extra"), S(row.extra)}});
    save.commit();
}

// Meant for a query that yields a single number, such as SELECT COUNT(*).
int count(db::Connection& db, const QString& sql)
{
    return int(db.queryValue(sql).toInt());
}

} // namespace his::registration::test
