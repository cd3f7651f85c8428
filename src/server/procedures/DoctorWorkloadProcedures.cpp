#include "InvoiceBook.h"
#include "NumberedRows.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"
#include "server/tables/Registrations.h"

#include <map>
#include <set>

// The outpatient doctors' workload.
//
// SP_SF_MZYS00_TJ0000: spreads the input rows the caller wrote into BM_YYSFTJ under AD_INID00
// (BMBH00 the doctor, SFXM199 the department, SFXM02 the charge item, SFXM03 the amount, BZSM01
// "0" or the reduction flag) into one result row per doctor and department under a new batch:
// SFXMnn the amount of item column nn (1 to 129: the invoice item's code with AS_TJLB00 "0", the
// accounting items of level AS_HSLB00 in code order with "1", mapped in BM_GHKSTJ_KSDY00 from the
// column GHKSBH to the item's code GHKSMC), XMHJ00 the total, YPHJ00 the drug lines; SFXM300 the
// reductions and SFXM3nn those of item column nn (1 to 40). AD_XSNR00 ("挂号科室," / "就诊医生,")
// keeps only the department (BMBH00 0) or only the doctor (SFXM199 0) when it names just one of
// them. The grand-total row has both keys 9999999999. An input row may instead be one of an item
// column already looked up (BZSM02 not null): BZSM02 the invoice item's code, BZSM03 the
// accounting item's (empty for none), SFXM02 9999999990 for drug lines and 0 for the others.
//
// SP_YS_GRCJFY: per ordering doctor (SFXM99) and fee class (SJYSXM its name) of the days
// AS_KSRQ00 to AS_JSRQ00: SFXM01 his valid visits of that class, SFXM02 the fee lines he
// ordered on bills of that class, SFXM03 their drug lines, SFXM04 and SFXM06 both per visit
// (0 without visits), SFXM05 the drug share in percent.
namespace his::server {

namespace {

using db::ProcCall;

constexpr qint64 TotalKey = 9999999999LL;
constexpr int ItemColumns = 129, ReductionColumns = 40, ReductionBase = 300;

struct WorkloadRow {
    Money total, drugs, reductions;
    std::map<int, Money> columns;
};

void doctorWorkload(ProcCall& call)
{
    const QString kind = call.str(Utf8("AS_TJLB00")).trimmed();
    const QString level = call.str(Utf8("AS_HSLB00")).trimmed();
    if (kind != u"0" && kind != u"1")
        return call.refuse(Utf8("统计类别不正确!"), Utf8("AS_TJLB00=") + kind);
    if (kind == u"1" && level != u"1" && level != u"2")
        return call.refuse(Utf8("核算级别不正确!"), Utf8("AS_HSLB00=") + level);
    const QString contents = call.str(Utf8("AD_XSNR00"));
    const bool byDept = contents.contains(Utf8("挂号科室")), byDoctor = contents.contains(Utf8("就诊医生"));
    const bool deptOnly = byDept && !byDoctor, doctorOnly = byDoctor && !byDept;

    const QString looked = kind == u"0" ? Utf8("t.BZSM02") : level == u"1" ? Utf8("SUBSTR(t.BZSM03, 1, 2)") : Utf8("t.BZSM03");
    const QString code = Utf8("CASE WHEN t.BZSM02 IS NOT NULL THEN ") + looked + Utf8(" ELSE ") +
                         (kind == u"0" ? Utf8("fp.BH0000") : level == u"1" ? Utf8("SUBSTR(hs.BH0000, 1, 2)") : Utf8("hs.BH0000")) + Utf8(" END");
    db::Connection& db = call.db();
    const db::ResultSet input = db.query(
        Utf8("SELECT t.BMBH00 AS YS, t.SFXM199 AS KS, CASE WHEN t.SFXM02 >= 9999999990 THEN 1 ELSE 0 END AS YP, "
             "COALESCE(t.BZSM01, '0') AS BZ, ") + code
            + Utf8(" AS CODE, SUM(t.SFXM03) AS JE FROM BM_YYSFTJ t "
                   "LEFT JOIN BM_YYSFXM it ON it.SFXMID = t.SFXM02 AND t.BZSM02 IS NULL "
                   "LEFT JOIN BM_FPXM00 fp ON fp.FPXMID = it.MZFPID "
                   "LEFT JOIN BM_YYHSXMMX hs ON hs.SFXMID = t.SFXM02 AND t.BZSM02 IS NULL "
                   "WHERE t.ID0000 = :inid GROUP BY t.BMBH00, t.SFXM199, CASE WHEN t.SFXM02 >= 9999999990 THEN 1 ELSE 0 END, "
                   "COALESCE(t.BZSM01, '0'), ")
            + code,
        {{Utf8("inid"), call.integer(Utf8("AD_INID00"))}});

    // The item column of a code: the invoice item's own number, or the accounting item's place.
    std::map<QString, int> columnOf;
    for (const db::Row& r : input)
        if (const QString c = r.str(u"CODE").trimmed(); !c.isEmpty())
            columnOf.emplace(c, 0);
    int next = 0;
    for (auto& [c, n] : columnOf) {
        bool number = false;
        n = kind == u"0" ? c.toInt(&number) : ++next;
        if (kind == u"0" && !number)
            n = 0;
        if (n < 1 || n > ItemColumns)
            n = 0;   // counted in the totals only
    }

    std::map<std::pair<qint64, qint64>, WorkloadRow> rows;
    for (const db::Row& r : input) {
        const qint64 doctor = deptOnly ? 0 : r.integer(u"YS");
        const qint64 dept = doctorOnly ? 0 : r.integer(u"KS");
        const Money amount = r.money(u"JE");
        const int column = columnOf[r.str(u"CODE").trimmed()];
        const bool reduction = r.str(u"BZ").trimmed() != u"0";
        for (const std::pair<qint64, qint64>& key : {std::pair{doctor, dept}, std::pair{TotalKey, TotalKey}}) {
            WorkloadRow& row = rows[key];
            if (reduction) {
                row.reductions += amount;
                if (column > 0 && column <= ReductionColumns)
                    row.columns[ReductionBase + column] += amount;
                continue;
            }
            row.total += amount;
            if (r.integer(u"YP") == 1)
                row.drugs += amount;
            if (column > 0)
                row.columns[column] += amount;
        }
    }

    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    if (kind == u"1")
        for (const auto& [c, n] : columnOf)
            if (n > 0)
                insertNumberedRow(db, Utf8("BM_GHKSTJ_KSDY00"), Utf8("GHKS"),
                                  {{Utf8("ID0000"), batch}, {Utf8("BH0000"), QString::number(n).rightJustified(2, u'0')},
                                   {Utf8("GHKSMC"), c}, {Utf8("GHKSBH"), qint64(n)}},
                                  {});
    for (const auto& [key, row] : rows) {
        std::map<int, Money> numbered = row.columns;
        if (!row.reductions.isZero())
            numbered[ReductionBase] = row.reductions;
        insertNumberedRow(db, Utf8("BM_YYSFTJ"), Utf8("SFXM"),
                          {{Utf8("ID0000"), batch}, {Utf8("BMBH00"), key.first}, {Utf8("SFXM199"), Money::fromYuan(key.second)},
                           {Utf8("XMHJ00"), row.total}, {Utf8("YPHJ00"), row.drugs}},
                          numbered);
    }
}

void doctorFeeClasses(ProcCall& call)
{
    const QString from = call.str(Utf8("AS_KSRQ00")).trimmed(), to = call.str(Utf8("AS_JSRQ00")).trimmed();
    call.out(Utf8("PZXCGBZ"), qint64(0));
    if (!tables::HandIns::isDate(from) || !tables::HandIns::isDate(to)) {
        call.out(Utf8("PTSXX00"), Utf8("统计时间不正确!"));
        call.out(Utf8("PXXXX00"), from + u' ' + to);
        return;
    }
    db::Connection& db = call.db();
    const db::Params days{{Utf8("f"), from}, {Utf8("t"), to}};
    struct Figures {
        qint64 visits = 0;
        Money total, drugs;
    };
    std::map<std::pair<qint64, qint64>, Figures> rows;
    for (const db::Row& r : db.query(Utf8("SELECT m.KDYS00 AS YS, COALESCE(b.BRFB00, 0) AS FB, SUM(m.HJJE00) AS JE, "
                                          "SUM(CASE WHEN m.XMBH00 >= 9999999990 THEN m.HJJE00 ELSE 0 END) AS YP "
                                          "FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 "
                                          "WHERE m.CZRQ00 >= :f AND m.CZRQ00 <= :t AND COALESCE(m.KDYS00, 0) <> 0 "
                                          "GROUP BY m.KDYS00, COALESCE(b.BRFB00, 0)"),
                                     days)) {
        Figures& f = rows[{r.integer(u"YS"), r.integer(u"FB")}];
        f.total += r.money(u"JE");
        f.drugs += r.money(u"YP");
    }
    for (const db::Row& r : db.query(Utf8("SELECT r.JZYS00 AS YS, COALESCE(r.FBBH00, 0) AS FB, COUNT(*) AS N FROM SF_BRXXB0 r "
                                          "WHERE r.GHRQ00 >= :f AND r.GHRQ00 <= :t AND COALESCE(r.JZYS00, 0) <> 0 AND ")
                                         + tables::Registrations::countedVisit(u"r") + Utf8(" GROUP BY r.JZYS00, COALESCE(r.FBBH00, 0)"),
                                     days))
        rows[{r.integer(u"YS"), r.integer(u"FB")}].visits += r.integer(u"N");

    std::map<qint64, QString> classNames;
    for (const db::Row& r : db.query(Utf8("SELECT FBBH00, FBMC00 FROM BM_BRFBB0")))
        classNames[r.integer(u"FBBH00")] = r.str(u"FBMC00").trimmed();
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    for (const auto& [key, f] : rows) {
        const Money visits = Money::fromYuan(f.visits);
        const auto perVisit = [&](const Money& m) { return f.visits == 0 ? Money() : Money::fromUnits(roundedDiv(m.units(), f.visits)).rounded(2); };
        // A period of refunds only sums to a negative total: the share keeps its sign.
        const __int128 drugsScaled = __int128(f.drugs.units()) * 100 * Money::fromYuan(1).units();
        const Money share = f.total.isZero() ? Money()
                            : f.total.units() > 0 ? Money::fromUnits(roundedDiv(drugsScaled, f.total.units())).rounded(2)
                                                  : Money::fromUnits(roundedDiv(-drugsScaled, -f.total.units())).rounded(2);
        const auto name = classNames.find(key.second);
        insertNumberedRow(db, Utf8("BM_YYSFTJ"), Utf8("SFXM"),
                          {{Utf8("ID0000"), batch}, {Utf8("SJYSXM"), name == classNames.end() ? QString() : name->second}},
                          {{1, visits}, {2, f.total}, {3, f.drugs}, {4, perVisit(f.total)}, {5, share}, {6, perVisit(f.drugs)},
                           {99, Money::fromYuan(key.first)}});
    }
}

} // namespace

void registerDoctorWorkloadProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_MZYS00_TJ0000"),
                 {inParam("AD_INID00", 0), inParam("AS_TJLB00", Utf8("0")), inParam("AS_HSLB00", Utf8("1")), outParam("AD_ID0000"),
                  inParam("AD_XSNR00"), outParam("AS_YHMSG0"), outParam("AS_SYSMSG")},
                 doctorWorkload, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_YS_GRCJFY"),
                 {inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AD_KDKSTJ", 0), inParam("AD_KDYS00", -1), inParam("AS_FZXTJ0", Utf8("1")),
                  outParam("AD_ID0000"), outParam("PZXCGBZ"), outParam("PTSXX00"), outParam("PXXXX00"), inParam("AD_KSBH00", 0),
                  inParam("AD_TJRK00", 0)},
                 doctorFeeClasses, db::ProcAccess::Writes});
}

} // namespace his::server
