/*
 * Fills the tables that outpatient registration reads: class codes, clinic periods, rooms, the
 * doctors' weekly schedule, class fees, lookups for the window and six patients. The seeding
 * function writes the schedule first, calls the helper for the window's rows, and then has a
 * stored procedure turn the schedule into number tables. Many rows are made by INSERT ... SELECT
 * that looks up a class, fee item, doctor or department by name or number, so those master rows
 * must be in the database beforehand. A lookup that finds nothing inserts no row. Dates come from
 * the database server's clock, not the local one.
 */
#include "RegistrationDemoData.h"

#include "platform/db/Connection.h"
#include "platform/core/Text.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"

namespace his::registration {

namespace {

// What the registration window offers and finds: priorities, occupations, nations, contracted
// units, the record-book fee, and card patients of each kind (self-pay, deposit account, insured,
// public-medical), a patient of the cardless fee class (found by record number once XT_BRBYKFB
// names class 6) and a patient already registered today.
void seedRegistrationWindowDemoData(db::Connection& c)
{
    const std::pair<const char*, const char*> priorities[] = {{"1", "普通"}, {"2", "优先"}, {"3", "优特"}, {"4", "预约"}};
    for (const auto& [code, name] : priorities)
        c.exec(S("INSERT INTO BM_HZLB00 (HZLB00, HZLBMC) VALUES (:code, :name)"), {{S("code"), S(code)}, {S("name"), S(name)}});
    for (const char* name : {"工人", "干部", "学生", "退休"})
        c.exec(S("INSERT INTO XT_ZY0000 (MC0000) VALUES (:name)"), {{S("name"), S(name)}});
    for (const char* name : {"汉族", "壮族", "回族"})
        c.exec(S("INSERT INTO XT_MZ0000 (MC0000) VALUES (:name)"), {{S("name"), S(name)}});
    // The members are id, code, PY0000, WB0000 and name; the name fills both DWMC00 and DWQC00.
    const std::tuple<int, const char*, const char*, const char*, const char*> units[] = {
        {1, "001", "HNDLGS", "FDJWAG", "华南电力公司"}, {2, "002", "GZSDYJXC", "YYYGSJ", "广州市第一机械厂"}};
    for (const auto& [id, code, py, wb, name] : units)
        c.exec(S("INSERT INTO BM_TYDWB0 (DWID00, DWBH00, PY0000, WB0000, DWMC00, DWQC00, SFYX00) "
                 "VALUES (:id, :code, :py, :wb, :name, :name, 'Y')"),
               {{S("id"), id}, {S("code"), S(code)}, {S("py"), S(py)}, {S("wb"), S(wb)}, {S("name"), S(name)}});
    // The item's id 990001 is repeated as text in the parameter row that follows, so change both
    // together.
    c.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, PYSM00, WBSM00, DW0000, BH0000, FYID00, JSXM00, FLAG00) "
             "VALUES (990001, '病历工本费', 1, 6, 'BLGBF', 'UTAQX', '本', '069001', '0', '0', '0')"));
    c.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000) VALUES ('SF_BLGBFSFXMBH', '990001', :note)"),
           {{S("note"), S("病历本费的收费项目")}});

    // Only classes 5 and 6 are added here. The patients below also use classes 1 and 3, which have
    // to come from elsewhere. The id doubles as XH0000.
    const std::tuple<int, const char*> feeClasses[] = {{5, "公医"}, {6, "无卡自费"}};
    for (const auto& [id, name] : feeClasses) {
        c.exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFDYFP, XH0000, SFYX00) VALUES (:id, :name, 'Y', :id, 'Y')"),
               {{S("id"), id}, {S("name"), S(name)}});
        // YBLB00 is '0' to match the insClass "0" of the patients in classes 5 and 6.
        c.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, MRZFBL) VALUES ('0', :id, :name, '0', '0', 1)"),
               {{S("id"), id}, {S("name"), S(name)}});
    }
    struct Patient {
        qint64 id;
        const char* name;
        const char* sex;
        const char* birth;
        // FBBH00 of the patient; 5 and 6 are the classes inserted above.
        int feeClass;
        const char* insClass;
        // Goes into both YBID00 and YBKH00; "0" for everyone but the insured patient 910003.
        const char* insId;
        // Null means the patient gets no card row, which is how 910005 stays cardless.
        const char* card;
        const char* visitKind;
    };
    const Patient patients[] = {{910001, "张伟", "男", "19800229", 1, "0", "0", "66910001", "初诊"},
                                {910002, "黄丽", "女", "19751012", 1, "0", "0", "66910002", "复诊"},
                                {910003, "吴刚", "男", "19681105", 3, "1", "440100196811050033", "66910003", "复诊"},
                                {910004, "郭明", "男", "19520317", 5, "0", "0", "66910004", "复诊"},
                                {910005, "林小红", "女", "19990808", 6, "0", "0", nullptr, "初诊"},
                                {910006, "马强", "男", "19881201", 1, "0", "0", "66910006", "复诊"}};
    for (const Patient& p : patients) {
        // Record number, certificate, phone and address are built from the id, so they differ
        // between patients. For 910001 they are BL910001, 4401910001, 020-8910001 and house number
        // 910001 % 100 = 1.
        c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00, YBBRLB, "
                 "BRZJLX, BRZJBH, BRMZ00, BRZY00, BRJTDZ, BRDH00, BRHYZK, BRLX00, SFYD00, SFYXJB) VALUES (:id, :record, :name, :sex, "
                 ":birth, :fee, :cls, :ins, :ins, '0', :kindOfCert, :cert, :nation, :work, :address, :phone, :marital, :visit, '0', '0')"),
               {{S("id"), p.id}, {S("record"), S("BL%1").arg(p.id)}, {S("name"), S(p.name)}, {S("sex"), S(p.sex)},
                {S("birth"), S(p.birth)}, {S("fee"), p.feeClass}, {S("cls"), S(p.insClass)}, {S("ins"), S(p.insId)},
                {S("kindOfCert"), S("身份证")}, {S("cert"), S("4401%1").arg(p.id)}, {S("nation"), S("汉族")}, {S("work"), S("工人")},
                {S("address"), S("广州市天河路%1号").arg(p.id % 100)}, {S("phone"), S("020-8%1").arg(p.id)},
                {S("marital"), S("已婚")}, {S("visit"), S(p.visitKind)}});
        // The card number fills both ICKH00 and ICKNBH. The check keeps a null pointer away from
        // the string conversion.
        if (p.card)
            c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000, ICKLB0, KLDH00) VALUES (:card, :card, :id, '1', '0', 'CK')"),
                   {{S("card"), S(p.card)}, {S("id"), p.id}});
    }
    // Completes the public-medical patient, the one in fee class 5. The unit name is typed again
    // here and must stay equal to that of unit 1 above.
    c.exec(S("UPDATE BM_BRXXB0 SET BRGFZH = 'GY910004', TYDWMC = :unit WHERE BRID00 = 910004"), {{S("unit"), S("华南电力公司")}});
    // Gives 910002 a deposit account holding 200, with the same figure in ZYE000 and XJYE00.
    c.exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, YBZHYE, SFDJ00, YBSBK0) "
             "VALUES (910002, 1, 200, 200, 0, 0, 0, '0', '0')"));
    // Registration-slip books of the cashiers 1002 and 2001: each registration takes the next slip
    // number; 1001 registers without one.
    const std::pair<int, const char*> slipBooks[] = {{1001, "8001"}, {1002, "8002"}, {2001, "8003"}};
    // Incremented before use, so the three books get the ids 11, 12 and 13. Each book runs from
    // prefix + 001 to prefix + 999, and its current number starts at the first: 8001001 to 8001999
    // for operator 1001.
    int book = 10;
    for (const auto& [op, prefix] : slipBooks)
        c.exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0, FSJKBZ) "
                 "VALUES (:id, :op, 'Y', '0', :first, :first, :last, '1')"),
               {{S("id"), ++book}, {S("op"), QString::number(op)}, {S("first"), S(prefix) + S("001")}, {S("last"), S(prefix) + S("999")}});
    // 马强 saw 陈立 in internal medicine this morning.
    const QString today = c.serverNow().date().toString(S("yyyyMMdd"));
    // The class id is found by the name 普通门诊, so the visit appears only if that class exists. The
    // registration number is today's eight digits followed by 9001.
    c.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, GHKS00, JZYS00, JZYSXM, THBZ00) "
             "SELECT 810001, :no, 910006, LBBH00, :day, '08:30:00', 1, 201, 3001, :doctor, '1' FROM BM_GHLBB0 WHERE LBMC00 = :cls"),
           {{S("no"), today + S("9001")}, {S("day"), today}, {S("doctor"), S("陈立")}, {S("cls"), S("普通门诊")}});
}

} // namespace

// Must run after the registration classes, fee items, staff and departments are in place, because
// it updates or looks up their rows and doesn't create them.
void seedRegistrationDemoData(db::Connection& c)
{
    // These rows are updated, not inserted: a class name that isn't in BM_GHLBB0 is passed over
    // and gets no codes.
    const std::tuple<const char*, const char*, const char*> codes[] = {
        {"普通门诊", "PTMZ", "UAUY"}, {"急诊", "JZ", "QY"}, {"专家门诊", "ZJMZ", "FPUY"}};
    for (const auto& [name, py, wb] : codes)
        c.exec(S("UPDATE BM_GHLBB0 SET PY0000 = :py, WB0000 = :wb WHERE LBMC00 = :name"),
               {{S("py"), S(py)}, {S("wb"), S(wb)}, {S("name"), S(name)}});

    // The night period ends at 08:00, earlier than its 22:00 start, so code comparing the two
    // times has to allow for the change of day.
    const std::tuple<int, const char*, const char*, const char*> periods[] = {
        {1, "上午", "08:00:00", "12:00:00"}, {2, "下午", "14:00:00", "17:30:00"}, {3, "夜间", "22:00:00", "08:00:00"}};
    for (const auto& [id, name, start, end] : periods)
        c.exec(S("INSERT INTO BM_MZSJB0 (MZSJID, MZSJ00, KSSJ00, JSSJ00, SFYX00) VALUES (:id, :name, :start, :end, 'Y')"),
               {{S("id"), id}, {S("name"), S(name)}, {S("start"), S(start)}, {S("end"), S(end)}});

    // The room number is ZS plus the department, as in ZS201, so a second room for one department
    // would need another numbering.
    const std::tuple<int, const char*> rooms[] = {{201, "内科一诊室"}, {202, "外科一诊室"}, {203, "儿科一诊室"},
                                                  {204, "妇产科诊室"}, {205, "中医诊室"}};
    for (const auto& [dept, room] : rooms)
        c.exec(S("INSERT INTO BM_CKBM00 (CKBH00, CKMC00, ZT0000, BMBH00, FLAG00) VALUES (:no, :name, '0', :dept, '4')"),
               {{S("no"), S("ZS%1").arg(dept)}, {S("name"), S(room)}, {S("dept"), dept}});

    // Doctor, department, room, class, weekday (1 Sunday), period, quota, appointment quota, per-slot detail.
    struct Row {
        int doctor;
        int dept;
        // Stored as text in the schedule row; keep it equal to a name in the rooms list above.
        const char* room;
        const char* cls;
        int weekday;
        // The period's name, not its id; it has to match one of the names in the periods list.
        const char* period;
        int quota;
        int booked;
        // Where given, the parts add up to the appointment quota: "5,5" for 10 and "4,3,3" for 10.
        // An empty string gives no breakdown, even for the row of doctor 3003 with a quota of 5.
        const char* detail;
    };
    // Doctor 3002 has the emergency night of weekday 2 and doctor 3007 the other six, so together
    // they cover the whole week.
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
        // An emergency night table every other day too, so the desk has a number table at any hour.
        {3007, 202, "外科一诊室", "急诊", 3, "夜间", 20, 0, ""},
        {3007, 202, "外科一诊室", "急诊", 4, "夜间", 20, 0, ""},
        {3007, 202, "外科一诊室", "急诊", 5, "夜间", 20, 0, ""},
        {3007, 202, "外科一诊室", "急诊", 6, "夜间", 20, 0, ""},
        {3007, 202, "外科一诊室", "急诊", 7, "夜间", 20, 0, ""},
    };
    // The two tables aren't joined to each other; the WHERE clause picks one doctor and one
    // department, giving a single row with their current names. If either is missing, that
    // schedule row is left out.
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
    // The flag is written to SFYY00, so the specialist class gets 挂号费 twice, once with N and once
    // with Y. Each name should match a single row, because all rows selected by one statement
    // would take the same id.
    for (const auto& [cls, item, appointment] : fees)
        c.exec(S("INSERT INTO BM_GHFXM0 (GHFID0, LBBH00, ZLXMID, SFYY00, YDJM00) SELECT :id, g.LBBH00, i.SFXMID, :appointment, 'N' "
                 "FROM BM_GHLBB0 g, BM_YYSFXM i WHERE g.LBMC00 = :class AND i.XMMC00 = :item"),
               {{S("id"), c.nextValue(S("SQ_BM_GHFXM0_GHFID0"))}, {S("appointment"), S(appointment)}, {S("class"), S(cls)},
                {S("item"), S(item)}});
    // Ties the surcharge to the specialist class and the item 诊查费, both found by name as for the
    // fees above.
    c.exec(S("INSERT INTO BM_FJGHF0 (FJID00, FJBRLB, FJGHLB, FJGHKS, FJFFBH) SELECT :id, '0', g.LBBH00, NULL, i.SFXMID "
             "FROM BM_GHLBB0 g, BM_YYSFXM i WHERE g.LBMC00 = :class AND i.XMMC00 = :item"),
           {{S("id"), c.nextValue(S("SQ_BM_FJGHF0_FJID00"))}, {S("class"), S("专家门诊")}, {S("item"), S("诊查费")}});

    seedRegistrationWindowDemoData(c);

    // Two weeks of number tables from today, made as the schedule window makes them.
    const QDate today = c.serverNow().date();
    // Has to follow the schedule inserts, since the number tables are made from those rows.
    db::StoredProc generate(c, S("SP_SF_YSGHHB"));
    generate.set(S("AS_KSRQ00"), today.toString(S("yyyyMMdd")));
    // Today plus the 13 days after it makes fourteen days.
    generate.set(S("AS_JSRQ00"), today.addDays(13).toString(S("yyyyMMdd")));
    generate.set(S("AS_YYID00"), S("%"));
    generate.execProc();
    // The procedure reports a refusal as text in this output. Throwing here stops the seeding
    // before tables are picked and altered below.
    if (!generate.str(S("AS_YHMSG0")).trimmed().isEmpty())
        throw db::DbError::refusal(generate.str(S("AS_YHMSG0")));
    // The second table of the range stopped, the third open for extra numbers once full.
    const db::ResultSet tables = c.query(S("SELECT GHHBID FROM SF_YSGHHB ORDER BY GHMZSJ, GHQSSJ, GHHBID"));
    // The second and third entries are used, so with fewer than three tables neither change is
    // made and no index runs past the end.
    if (tables.size() >= 3) {
        c.exec(S("UPDATE SF_YSGHHB SET TZBZ00 = '1' WHERE GHHBID = :id"), {{S("id"), tables[1].value(u"GHHBID")}});
        // Sets the taken count to everything outside the appointment share: with GHXHS0 30 and
        // YYXHS0 10, GHYGHS becomes 20.
        c.exec(S("UPDATE SF_YSGHHB SET SFZJGH = '1', GHYGHS = GHXHS0 - YYXHS0 WHERE GHHBID = :id"),
               {{S("id"), tables[2].value(u"GHHBID")}});
    }
}

} // namespace his::registration
