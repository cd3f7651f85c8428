#include "RegistrationDemoData.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"

namespace his::registration {

namespace {
QString S(const char* text) { return QString::fromUtf8(text); }
} // namespace

void seedRegistrationDemoData(db::Connection& c)
{
    const std::tuple<const char*, const char*, const char*> codes[] = {
        {"普通门诊", "PTMZ", "UAUY"}, {"急诊", "JZ", "QY"}, {"专家门诊", "ZJMZ", "FPUY"}};
    for (const auto& [name, py, wb] : codes)
        c.exec(S("UPDATE BM_GHLBB0 SET PY0000 = :py, WB0000 = :wb WHERE LBMC00 = :name"),
               {{S("py"), S(py)}, {S("wb"), S(wb)}, {S("name"), S(name)}});

    const std::tuple<int, const char*, const char*, const char*> periods[] = {
        {1, "上午", "08:00:00", "12:00:00"}, {2, "下午", "14:00:00", "17:30:00"}, {3, "夜间", "22:00:00", "08:00:00"}};
    for (const auto& [id, name, start, end] : periods)
        c.exec(S("INSERT INTO BM_MZSJB0 (MZSJID, MZSJ00, KSSJ00, JSSJ00, SFYX00) VALUES (:id, :name, :start, :end, 'Y')"),
               {{S("id"), id}, {S("name"), S(name)}, {S("start"), S(start)}, {S("end"), S(end)}});

    const std::tuple<int, const char*> rooms[] = {{201, "内科一诊室"}, {202, "外科一诊室"}, {203, "儿科一诊室"},
                                                  {204, "妇产科诊室"}, {205, "中医诊室"}};
    for (const auto& [dept, room] : rooms)
        c.exec(S("INSERT INTO BM_CKBM00 (CKBH00, CKMC00, ZT0000, BMBH00, FLAG00) VALUES (:no, :name, '0', :dept, '4')"),
               {{S("no"), S("ZS%1").arg(dept)}, {S("name"), S(room)}, {S("dept"), dept}});

    // Doctor, department, room, class, weekday (1 Sunday), period, quota, appointment quota, per-slot detail.
    struct Row {
        int doctor;
        int dept;
        const char* room;
        const char* cls;
        int weekday;
        const char* period;
        int quota;
        int booked;
        const char* detail;
    };
    const Row rows[] = {
        {3001, 201, "内科一诊室", "普通门诊", 2, "上午", 30, 10, "5,5"},
        {3001, 201, "内科一诊室", "普通门诊", 4, "上午", 30, 10, "5,5"},
        {3002, 201, "内科一诊室", "专家门诊", 2, "下午", 15, 5, "3,2"},
        {3002, 201, "内科一诊室", "急诊", 2, "夜间", 20, 0, ""},
        {3003, 202, "外科一诊室", "普通门诊", 3, "上午", 25, 5, ""},
        {3004, 203, "儿科一诊室", "普通门诊", 2, "上午", 30, 10, "4,3,3"},
        {3005, 204, "妇产科诊室", "专家门诊", 6, "下午", 12, 4, "2,2"},
        {3006, 205, "中医诊室", "普通门诊", 7, "上午", 20, 0, ""},
        {3007, 202, "外科一诊室", "急诊", 1, "夜间", 20, 0, ""},
    };
    for (const Row& r : rows)
        c.exec(S("INSERT INTO SF_YSPBB0 (YSPBID, YSYGBH, YSXM00, YSKSBH, YSKSMC, YSZC00, YSMZLB, YSPBXQ, YSPBSJ, YSPBXH, "
                 "YSYYH0, YYXHMX, TZBZ00, ZZGHBZ) SELECT :id, y.YGBH00, y.ZWXM00, d.BMBH00, d.BMMC00, :room, :class, "
                 ":weekday, :period, :quota, :booked, :detail, '0', '1' FROM BM_YGBM00 y, BM_BMBM00 d "
                 "WHERE y.YGBH00 = :doctor AND d.BMBH00 = :dept"),
               {{S("id"), c.nextValue(S("SQ_SF_YSPBB0_YSPBID"))}, {S("room"), S(r.room)}, {S("class"), S(r.cls)},
                {S("weekday"), r.weekday}, {S("period"), S(r.period)}, {S("quota"), r.quota}, {S("booked"), r.booked},
                {S("detail"), S(r.detail)}, {S("doctor"), r.doctor}, {S("dept"), r.dept}});

    // Fees of the classes and a surcharge of a specialist's first visit, by item name.
    const std::tuple<const char*, const char*, const char*> fees[] = {
        {"普通门诊", "挂号费", "N"}, {"普通门诊", "诊查费", "N"}, {"急诊", "挂号费", "N"}, {"专家门诊", "挂号费", "N"},
        {"专家门诊", "专家诊查费", "N"}, {"专家门诊", "挂号费", "Y"}};
    for (const auto& [cls, item, appointment] : fees)
        c.exec(S("INSERT INTO BM_GHFXM0 (GHFID0, LBBH00, ZLXMID, SFYY00, YDJM00) SELECT :id, g.LBBH00, i.SFXMID, :appointment, 'N' "
                 "FROM BM_GHLBB0 g, BM_YYSFXM i WHERE g.LBMC00 = :class AND i.XMMC00 = :item"),
               {{S("id"), c.nextValue(S("SQ_BM_GHFXM0_GHFID0"))}, {S("appointment"), S(appointment)}, {S("class"), S(cls)},
                {S("item"), S(item)}});
    c.exec(S("INSERT INTO BM_FJGHF0 (FJID00, FJBRLB, FJGHLB, FJGHKS, FJFFBH) SELECT :id, '0', g.LBBH00, NULL, i.SFXMID "
             "FROM BM_GHLBB0 g, BM_YYSFXM i WHERE g.LBMC00 = :class AND i.XMMC00 = :item"),
           {{S("id"), c.nextValue(S("SQ_BM_FJGHF0_FJID00"))}, {S("class"), S("专家门诊")}, {S("item"), S("诊查费")}});

    // Two weeks of number tables from today, made as the schedule window makes them.
    const QDate today = c.serverNow().date();
    db::StoredProc generate(c, S("SP_SF_YSGHHB"));
    generate.set(S("AS_KSRQ00"), today.toString(S("yyyyMMdd")));
    generate.set(S("AS_JSRQ00"), today.addDays(13).toString(S("yyyyMMdd")));
    generate.set(S("AS_YYID00"), S("%"));
    generate.execProc();
    if (!generate.str(S("AS_YHMSG0")).trimmed().isEmpty())
        throw db::DbError::refusal(generate.str(S("AS_YHMSG0")));
    // The second table of the range stopped, the third open for extra numbers once full.
    const db::ResultSet tables = c.query(S("SELECT GHHBID FROM SF_YSGHHB ORDER BY GHMZSJ, GHQSSJ, GHHBID"));
    if (tables.size() >= 3) {
        c.exec(S("UPDATE SF_YSGHHB SET TZBZ00 = '1' WHERE GHHBID = :id"), {{S("id"), tables[1].value(u"GHHBID")}});
        c.exec(S("UPDATE SF_YSGHHB SET SFZJGH = '1', GHYGHS = GHXHS0 - YYXHS0 WHERE GHHBID = :id"),
               {{S("id"), tables[2].value(u"GHHBID")}});
    }
}

} // namespace his::registration
