/*
 * Registers two reporting procedures that share one date check and refuse the call before any
 * query when a date fails it. The first runs three grouped queries into in-memory lists, closes
 * each filled list with a total, then zips the lists into inserted rows and hands back the batch
 * number by which the caller finds them. The second writes nothing: it sets its whole list of
 * outputs to zero and then overwrites four of them from a single aggregate row. Registration walks
 * that same output list, so declared and filled outputs stay in step.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"
#include "server/tables/Registrations.h"

#include <vector>

// The departments' day sheet: the wards' figures as the inpatient system reports them
// (ZY_GZRB00), the outpatient departments' registrations and the auxiliary departments'
// executions, three lists side by side on the lines of one batch of BM_GHKSTJ (GHRQ00 '100',
// XMHJ00 the line number); and the hospital's day summary (ZH_ZHRBXX) summed over the days.
namespace his::server {

namespace {

using db::ProcCall;

// Marks a total line by filling a column that the ordinary lines of its list leave out: GHKS01 for
// wards, GHKS11 for clinics, GHKS10 for auxiliaries.
constexpr int DayWorkTotalMark = 9999;

// One list's share of an output row. The first half of each pair is pasted into the INSERT as a
// column name, so it must come from literals in the code and never from input.
struct DayWorkLine {
    QString name;
    std::vector<std::pair<const char*, qint64>> figures;
};

// On false the refusal is already recorded on the call, so the caller just returns. The order of
// the two dates is not compared; a start after the end makes BETWEEN match no rows.
bool dayWorkDates(ProcCall& call, const char* from, const char* to)
{
    const QString a = call.str(Utf8(from)).trimmed(), b = call.str(Utf8(to)).trimmed();
    if (tables::HandIns::isDate(a) && tables::HandIns::isDate(b))
        return true;
    call.refuse(Utf8("统计日期不正确!"), a + u' ' + b);
    return false;
}

// SP_SF_MZZYKSGZRB
void departmentDayWork(ProcCall& call)
{
    if (!dayWorkDates(call, "AS_TJRQ00", "AS_JSRQ00"))
        return;
    db::Connection& db = call.db();
    const db::Params period = Binds({{"d1", call.str(Utf8("AS_TJRQ00")).trimmed()}, {"d2", call.str(Utf8("AS_JSRQ00")).trimmed()}});
    std::vector<DayWorkLine> wards, clinics, auxiliaries;
    // The order must follow the aliases A to G of the query below, because figures are paired by
    // position. GHKS13 stands fourth, so alias D, the sum of TJHL00, lands there and E goes on
    // with GHKS05.
    const char* const wardColumns[] = {"GHKS02", "GHKS03", "GHKS04", "GHKS13", "GHKS05", "GHKS06", "GHKS07"};
    DayWorkLine wardTotal{Utf8("合计"), {}};
    for (const char* c : wardColumns)
        wardTotal.figures.push_back({c, 0});
    // The left join keeps a ward that has no department row; its name then comes back null. MAX
    // lets the name be selected without grouping by it.
    for (const db::Row& r : db.query(Utf8("SELECT w.BQBH00, MAX(d.BMMC00) AS MC, SUM(w.BRS000) AS A, SUM(w.NICU00) AS B, SUM(w.YJHL00) AS C, "
                                          "SUM(w.TJHL00) AS D, SUM(w.WZBR00) AS E, SUM(w.SWRS00) AS F, SUM(w.ZDCY00) AS G FROM ZY_GZRB00 w "
                                          "LEFT JOIN BM_BMBM00 d ON d.BMBH00 = w.BQBH00 WHERE w.RQ0000 BETWEEN :d1 AND :d2 "
                                          "GROUP BY w.BQBH00 ORDER BY w.BQBH00"),
                                     period)) {
        DayWorkLine line{r.str(u"MC").trimmed(), {}};
        int i = 0;
        for (const char* f : {"A", "B", "C", "D", "E", "F", "G"}) {
            const qint64 v = r.integer(Utf8(f));
            line.figures.push_back({wardColumns[i], v});
            // The index moves on here, after the line above has used it, so the column name and
            // the total's slot belong to the same figure.
            wardTotal.figures[size_t(i++)].second += v;
        }
        wards.push_back(line);
    }
    qint64 registrations = 0;
    for (const db::Row& r : db.query(Utf8("SELECT v.GHKS00, MAX(d.BMMC00) AS MC, COUNT(*) AS N FROM SF_BRXXB0 v LEFT JOIN BM_BMBM00 d ON d.BMBH00 = v.GHKS00 "
                                          "WHERE ") + tables::Registrations::countedVisit(u"v") + Utf8(" AND v.GHRQ00 BETWEEN :d1 AND :d2 GROUP BY v.GHKS00 ORDER BY v.GHKS00"),
                                     period)) {
        clinics.push_back({r.str(u"MC").trimmed(), {{"GHKS08", r.integer(u"N")}}});
        registrations += r.integer(u"N");
    }
    qint64 visits = 0;
    for (const db::Row& r : db.query(Utf8("SELECT e.ZXKSBH, MAX(d.BMMC00) AS MC, COUNT(*) AS N FROM YJ_YWZXJL e LEFT JOIN BM_BMBM00 d ON d.BMBH00 = e.ZXKSBH "
                                          "WHERE e.ZXRQ00 BETWEEN :d1 AND :d2 GROUP BY e.ZXKSBH ORDER BY e.ZXKSBH"),
                                     period)) {
        auxiliaries.push_back({r.str(u"MC").trimmed(), {{"GHKS09", r.integer(u"N")}}});
        visits += r.integer(u"N");
    }
    // Each list ends with its total line; an empty list has none.
    if (!wards.empty())
        wards.push_back(wardTotal), wards.back().figures.push_back({"GHKS01", DayWorkTotalMark});
    if (!clinics.empty())
        clinics.push_back({Utf8("合计"), {{"GHKS08", registrations}, {"GHKS11", DayWorkTotalMark}}});
    if (!auxiliaries.empty())
        auxiliaries.push_back({Utf8("合计"), {{"GHKS09", visits}, {"GHKS10", DayWorkTotalMark}}});

    // The number is drawn even when all three lists are empty; the caller then gets a batch
    // without rows.
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    // The longest list sets the row count. With 4 ward lines, 6 clinic lines and no auxiliaries, 6
    // rows are written and the last two carry clinic figures only.
    const size_t lines = std::max({wards.size(), clinics.size(), auxiliaries.size()});
    for (size_t i = 0; i < lines; ++i) {
        QString names = Utf8("ID0000, GHRQ00, XMHJ00, GHKS88"), values = Utf8(":id, '100', :line, 0");
        db::Params binds = Binds({{"id", batch}, {"line", qint64(i + 1)}});
        // Appends one list's part to the row being built, or nothing once that list has run out.
        // Column names double as bind names, so two lists must not share a column.
        const auto put = [&](const std::vector<DayWorkLine>& list, const char* label) {
            if (i >= list.size())
                return;
            names += Utf8(", ") + Utf8(label);
            values += Utf8(", :") + Utf8(label);
            binds.push_back({Utf8(label), list[i].name});
            for (const auto& [column, v] : list[i].figures) {
                names += Utf8(", ") + Utf8(column);
                values += Utf8(", :") + Utf8(column);
                binds.push_back({Utf8(column), Money::fromYuan(v)});
            }
        };
        put(wards, "BEIZH1");
        put(clinics, "BEIZH2");
        put(auxiliaries, "BEIZH3");
        db.exec(Utf8("INSERT INTO BM_GHKSTJ (") + names + Utf8(") VALUES (") + values + u')', binds);
    }
}

// Adding a name here both declares the output and gives it a zero.
const char* const HospitalDayOutputs[] = {
    "V_MZRS00", "V_JZRS00", "V_ZRS000", "V_MZPJFY", "V_MZCFSL", "V_CFZJE0", "V_ZDCF00", "V_ZXCF00", "V_CFPJJE", "V_RYRS00", "V_CYRS00",
    "V_ZYRS00", "V_ZKRS00", "V_YCYRS0", "V_GCRS00", "V_RJFY00", "V_EDCS00", "V_SYCS00", "V_BCWS00", "V_CSYL00", "V_MZYLSR", "V_MZYLBL",
    "V_MZYPSR", "V_MZYPBL", "V_ZYYLSR", "V_ZYYLBL", "V_ZYYPSR", "V_ZYYPBL", "V_QYYLSR", "V_QYYLBL", "V_QYYPSR", "V_QYYPBL", "V_MZZE00",
    "V_ZYZE00", "V_ZSR000", "V_ZSJCW0", "V_BQRS00", "V_BQMSRS", "V_MZSYJZ", "V_MYJZYE", "V_MZZYSL", "V_MZZYJE", "V_MZZYBL", "V_MZCYSL",
    "V_MZCYJE", "V_MZYBZF", "V_MZYBBL", "V_KFCR00", "V_CYZYCR", "V_PZZYR0", "V_ZYHZRZ", "V_ZYYSK0", "V_ZYWJFY", "V_MZYBGH", "V_SSLS00",
    "V_ZYLGRS", "V_MZLGRS", "V_SJCWZS", "V_CSJSYL", "V_MZZYSR", "V_ZYZYSR", "V_MZCZYB", "V_ZYCZYB", "V_QYCZYB", "V_MZSSLS", "V_ZYSSLS",
    "V_MZGZHC", "V_MZDZHC", "V_MZGZBL", "V_MZDZBL", "V_MZHCBL", "V_ZYGZHC", "V_ZYDZHC", "V_ZYGZBL", "V_ZYDZBL", "V_ZYHCBL", "V_QYGZHC",
    "V_QYDZHC", "V_QYGZBL", "V_QYDZBL", "V_QYHCBL"};

// SP_ZH_ZHRBXX: the day summaries of the period; admissions and discharges summed, the average
// costs averaged over the days that give one. The other outputs are not kept here and stay 0.
void hospitalDaySummary(ProcCall& call)
{
    if (!dayWorkDates(call, "V_STARTDATE", "V_STOPDATE"))
        return;
    // Must run before the four real results are set below, or it would wipe them.
    for (const char* name : HospitalDayOutputs)
        call.out(Utf8(name), qint64(0));
    // An aggregate without GROUP BY yields one row even when no day matches, so there is a first
    // row to read. AVG skips nulls: days of 200, null and 400 give 300.
    const db::ResultSet r = call.db().query(
        Utf8("SELECT COALESCE(SUM(RYRS00), 0) AS RY, COALESCE(SUM(CYRS00), 0) AS CY, AVG(ZYHZRZ) AS ZY, AVG(MZPJFY) AS MZ FROM ZH_ZHRBXX "
             "WHERE RQ0000 BETWEEN :d1 AND :d2"),
        Binds({{"d1", call.str(Utf8("V_STARTDATE")).trimmed()}, {"d2", call.str(Utf8("V_STOPDATE")).trimmed()}}));
    const db::Row& row = r.first();
    call.out(Utf8("V_RYRS00"), row.integer(u"RY"));
    call.out(Utf8("V_CYRS00"), row.integer(u"CY"));
    // AVG over no values is null, unlike the sums, which COALESCE already turned to 0 in the
    // query.
    call.out(Utf8("V_ZYHZRZ"), row.isNull(u"ZY") ? db::Value(qint64(0)) : db::Value(row.number(u"ZY")));
    call.out(Utf8("V_MZPJFY"), row.isNull(u"MZ") ? db::Value(qint64(0)) : db::Value(row.number(u"MZ")));
}

} // namespace

void registerDayWorkProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_MZZYKSGZRB"), withMessages({inParam("AS_TJRQ00"), inParam("AS_JSRQ00"), outParam("AD_ID0000")}),
                 departmentDayWork, db::ProcAccess::Writes});
    // The parameter list is built at run time, the two dates first and then one output per name.
    std::vector<db::ProcParam> p{inParam("V_STARTDATE"), inParam("V_STOPDATE")};
    for (const char* name : HospitalDayOutputs)
        p.push_back(outParam(name));
    r.procedure({Utf8("SP_ZH_ZHRBXX"), withMessages(std::move(p)), hospitalDaySummary, db::ProcAccess::Reads});
}

} // namespace his::server
