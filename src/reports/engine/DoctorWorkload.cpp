/*
 * Computes the outpatient doctors' workload in three ways: charge amounts per doctor and
 * department, registration counts and fees, and figures per fee class. workloadStatistic() picks
 * the way from the options; each one fills scratch tables under a batch number, reads the result
 * back by it and returns a WorkloadResult that also holds the options. workloadColumns() then
 * captions the grid from that result, and workloadFeeLines() and workloadRegistrationCell() turn a
 * clicked cell back into its conditions. The column numbers, the contents text and the filters
 * must therefore mean the same in the statistic and in the drill-down.
 */
#include "DoctorWorkload.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "server/tables/Fragment.h"
#include "server/tables/HandIns.h"
#include "server/tables/Registrations.h"
#include "server/tables/WorkloadDays.h"

#include <QDateTime>
#include <map>

namespace his::reports {

namespace {

using tables::Fragment;

// Stands in the doctor or department column of a total row; the SQL texts below repeat the number
// literally, so both have to change together.
constexpr qint64 TotalKey = 9999999999LL;
// SFXM01 to SFXM129 are item columns, of which the summed layout reads the first 50. SFXM300 is
// the reduction total and SFXM301 to SFXM340 belong to items 1 to 40.
constexpr int ItemColumns = 129, SummedItemColumns = 50, ReductionColumns = 40, ReductionBase = 300;
const char* const Failure = "门诊医生工作量统计失败!";
const char* const Drugs = "9999999990";

// Pads to two digits without cutting longer numbers: 5 gives SFXM05, 129 gives SFXM129.
QString slotName(const char* prefix, int n)
{
    return S(prefix) + QString::number(n).rightJustified(2, u'0');
}

// Eight digits of date and eight characters of time without a gap, as in "2024030108:30:00". The
// date must exist: "2024023008:00:00" is refused. Other code cuts these texts at position 8 and
// relies on the form.
bool isMoment(const QString& text)
{
    return text.size() == 16 && QDateTime::fromString(text, S("yyyyMMddHH:mm:ss")).isValid();
}

// The rows as one condition on a record's day and time columns: any row, both ends included.
Fragment periodsOf(const std::vector<WorkloadPeriod>& rows, const QString& date, const QString& time, const QString& tag)
{
    // Without rows the condition is 1 = 0, so no period means no records rather than all of them.
    // The day bounds follow from the moment bounds and change nothing in the result; they compare
    // the bare date column. `tag` keeps the parameter names of combined fragments apart.
    QStringList any;
    db::Params params;
    int i = 0;
    for (const WorkloadPeriod& p : rows) {
        const QString n = tag + QString::number(++i);
        any << u'(' + date + S(" >= :") + n + S("d1 AND ") + date + S(" <= :") + n + S("d2 AND ") + date + S(" || ") + time + S(" >= :") + n
                   + S("s AND ") + date + S(" || ") + time + S(" <= :") + n + S("e)");
        params.push_back({n + S("d1"), p.start.left(8)});
        params.push_back({n + S("d2"), p.end.left(8)});
        params.push_back({n + S("s"), p.start});
        params.push_back({n + S("e"), p.end});
    }
    return {u'(' + (any.isEmpty() ? S("1 = 0") : any.join(S(" OR "))) + u')', params};
}

bool anyClass(const WorkloadOptions& o)
{
    const QString cls = o.insuranceClass.trimmed();
    return cls.isEmpty() || cls == S(AllPatients);
}

// The patients of the chosen insurance class, by the patient of `patient`; every patient for "所有病人".
Fragment insuranceClassOf(const WorkloadOptions& o, const QString& patient, const QString& tag)
{
    // The class name is matched over the pair of FBBH00 and YBLB00, because the class code alone
    // does not identify a row of IC_YBBRLB here. `patient` is pasted into the SQL and must be a
    // column expression.
    const QString cls = o.insuranceClass.trimmed();
    if (anyClass(o))
        return {S("1 = 1"), {}};
    return {S("EXISTS (SELECT 1 FROM BM_BRXXB0 p JOIN IC_YBBRLB i ON i.FBBH00 = p.FBBH00 AND i.YBLB00 = p.YBLB00 WHERE p.BRID00 = ") + patient
                + S(" AND i.YBMC00 = :") + tag + u')',
            {{tag, cls}}};
}

bool allBranches(const WorkloadOptions& o)
{
    return o.branch.trimmed().isEmpty() || o.branch.trimmed() == u"0";
}

// The branch is reached through the department, so with a chosen branch a record without a
// department drops out.
Fragment branchOf(const WorkloadOptions& o, const QString& department, const QString& tag)
{
    if (allBranches(o))
        return {S("1 = 1"), {}};
    return {department + S(" IN (SELECT BMBH00 FROM BM_BMBM00 WHERE YYID00 = :") + tag + u')', {{tag, o.branch.trimmed()}}};
}

// The fee lines an amount statistic counts (SF_FYMX00 m of SF_BRFY00 b): the periods and the
// insurance class, then the drugs and the branch (the prescribing department decides for both
// doctor kinds).
Fragment linesOfPeriods(const WorkloadOptions& o)
{
    // Drugs and branch are left out here because inputRows() adds them itself on the workload
    // rows; countedLines() adds them for the drill-down.
    return periodsOf(countedPeriods(o.periods), S("m.CZRQ00"), S("m.CZSJ00"), S("wp")) && insuranceClassOf(o, S("b.BRID00"), S("wcls"));
}
// Used by workloadFeeLines(). It has to select the same lines as the statistic, or the listed
// lines would not add up to the clicked figure.
Fragment countedLines(const WorkloadOptions& o)
{
    Fragment w = linesOfPeriods(o) && branchOf(o, S("m.KDKS00"), S("wyy"));
    // On fee lines, drugs are told by an item number from 9999999990 up; the workload rows carry
    // the flag YPBZ00 for it.
    if (!o.drugs)
        w = w && Fragment{S("m.XMBH00 < ") + S(Drugs), {}};
    return w;
}

// This pair must choose like `doctor` and `dept` in inputRows(), since the row keys they are
// compared with come from there.
QString doctorColumn(const WorkloadOptions& o)
{
    return o.executing ? S("m.ZXYS00") : S("m.KDYS00");
}
QString deptColumn(const WorkloadOptions& o)
{
    return o.executing ? S("m.ZXKS00") : S("m.KDKS00");
}

// The one period a statistic's closed days can be read from their day sums for: a single period
// row over every patient (a patient's insurance class is no key of the sums).
std::optional<tables::HandIns::Period> summedPeriod(const WorkloadOptions& o)
{
    const std::vector<WorkloadPeriod> rows = countedPeriods(o.periods);
    if (rows.size() != 1 || !anyClass(o))
        return std::nullopt;
    // Cuts "2024030108:00:00" into "20240301" and "08:00:00".
    return tables::HandIns::Period{rows[0].start.left(8), rows[0].start.mid(8), rows[0].end.left(8), rows[0].end.mid(8)};
}

// The input rows from the workload rows `rows` (tables::WorkloadDays) as `d`: one per doctor,
// department, item column code and drug mark, and with reductions per reduction flag.
std::vector<Fragment> inputRows(const WorkloadOptions& o, qint64 input, const Fragment& rows)
{
    // The doctor and department follow the chosen doctor kind, but the branch filter stays on the
    // prescribing department in both cases.
    const QString doctor = o.executing ? S("d.ZXYS00") : S("d.KDYS00"), dept = o.executing ? S("d.ZXKS00") : S("d.KDKS00");
    Fragment w = branchOf(o, S("d.KDKS00"), S("wyy"));
    if (!o.drugs)
        w = w && Fragment{S("d.YPBZ00 = '0'"), {}};
    std::vector<Fragment> out;
    // The first pass writes the amounts, marked '0' in BZSM01. The second runs only when
    // reductions are wanted and writes the same grouping once more over lines flagged '1' or '2',
    // with that flag in BZSM01, so the two sorts of rows can be told apart in one batch.
    for (const bool reductions : {false, true}) {
        if (reductions && !o.reductions)
            break;
        const Fragment kept = reductions ? w && Fragment{S("d.JMBZ00 IN ('1', '2')"), {}} : w;
        Fragment f{S("INSERT INTO BM_YYSFTJ (ID0000, BMBH00, SFXM02, SFXM199, SFXM03, BZSM01, BZSM02, BZSM03) SELECT :inid, ") + doctor
                       + S(", CASE WHEN d.YPBZ00 = '1' THEN ") + S(Drugs) + S(" ELSE 0 END, ") + dept
                       // A reduction row carries the reduction itself, not the amount of the reduced lines.
                       + (reductions ? S(", SUM(d.JMJE00), d.JMBZ00") : S(", SUM(d.HJJE00), '0'"))
                       + S(", COALESCE(fp.BH0000, ''), COALESCE(d.HSBH00, '') FROM ") + rows.sql
                       + S(" d LEFT JOIN BM_FPXM00 fp ON fp.FPXMID = d.MZFPID WHERE ") + kept.sql + S(" GROUP BY ") + doctor + S(", d.YPBZ00, ")
                       + dept + S(", fp.BH0000, d.HSBH00") + (reductions ? S(", d.JMBZ00") : QString()),
                   rows.params};
        f.params.insert(f.params.end(), kept.params.begin(), kept.params.end());
        // Both statements use the same input number, which ties their rows into one input for the
        // procedure.
        f.params.push_back({S("inid"), input});
        out.push_back(f);
    }
    return out;
}

// The input rows of the statistic: a single period's closed days summed beforehand are read from
// their sums, anything else from the lines.
void writeInputRows(db::Connection& db, const WorkloadOptions& o, qint64 input)
{
    // The first callback turns whatever rows it is handed into input rows; the second removes
    // everything written under this input number.
    if (const std::optional<tables::HandIns::Period> p = summedPeriod(o)) {
        tables::WorkloadDays::write(
            db, *p, [&](const Fragment& rows) { return inputRows(o, input, rows); },
            [&] { db.exec(S("DELETE FROM BM_YYSFTJ WHERE ID0000 = :inid"), {{S("inid"), input}}); });
        return;
    }
    // A class filter or several period rows lead here, where the conditions are applied to the fee
    // lines directly.
    for (const Fragment& f : inputRows(o, input, tables::WorkloadDays::fromLines(linesOfPeriods(o))))
        db.exec(f.sql, f.params);
}

// The visits the registration counts of the amount statistic take: valid visits of the class,
// of the branch by their seeing department, in the pickers' period or in every counted row.
void countRegistrations(db::Connection& db, const WorkloadOptions& o, const QString& contents, qint64 batch)
{
    // Without countAllPeriods the visits are counted in the period of the date pickers, even when
    // the amounts cover several period rows.
    const std::vector<WorkloadPeriod> periods =
        o.countAllPeriods ? countedPeriods(o.periods) : std::vector<WorkloadPeriod>{pickerPeriod(o.fromDate, o.fromTime, o.toDate, o.toTime)};
    const Fragment w = periodsOf(periods, S("r.GHRQ00"), S("r.GHSJ00"), S("rp")) && Fragment{tables::Registrations::countedVisit(u"r"), {}}
                       && insuranceClassOf(o, S("r.BRID00"), S("rcls")) && branchOf(o, S("r.JZKS00"), S("ryy"));
    // Grouped by seeing doctor and registration department, with 0 for a missing one, so that they
    // can be compared with the integer keys of the batch rows.
    const db::ResultSet visits = db.query(S("SELECT COALESCE(r.JZYS00, 0) AS YS, COALESCE(r.GHKS00, 0) AS KS, COUNT(*) AS N FROM SF_BRXXB0 r WHERE ")
                                              + w.sql + S(" GROUP BY COALESCE(r.JZYS00, 0), COALESCE(r.GHKS00, 0)"),
                                          w.params);
    // The contents decide which key a row stands for. With departments only, visits match by
    // department; with doctors only, by doctor; with both or neither, both keys must agree.
    const bool byDept = contents.contains(S(WorkloadDeptItem)), byDoctor = contents.contains(S(WorkloadDoctorItem));
    const db::ResultSet rows = db.query(S("SELECT BMBH00, SFXM199 FROM BM_YYSFTJ WHERE ID0000 = :b"), {{S("b"), batch}});
    for (const db::Row& row : rows) {
        const qint64 doctor = row.integer(u"BMBH00"), dept = row.integer(u"SFXM199");
        const bool total = doctor == TotalKey;
        qint64 n = 0;
        bool any = false;
        for (const db::Row& v : visits) {
            const bool deptMatch = v.integer(u"KS") == dept, doctorMatch = v.integer(u"YS") == doctor;
            // The total row takes all visits, also those whose doctor or department has no row of
            // its own because no charges were counted.
            const bool match = total ? true : byDept && !byDoctor ? deptMatch : byDoctor && !byDept ? doctorMatch : deptMatch && doctorMatch;
            if (match) {
                n += v.integer(u"N");
                any = true;
            }
        }
        // A row without any visit keeps an empty count.
        if (any)
            db.exec(S("UPDATE BM_YYSFTJ SET SFXM179 = :n WHERE ID0000 = :b AND BMBH00 = :ys AND SFXM199 = :ks"),
                    {{S("n"), Money::fromYuan(n)}, {S("b"), batch}, {S("ys"), doctor}, {S("ks"), Money::fromYuan(dept)}});
    }
}

// For 1 to 2 with alias "A." this gives "A.SFXM01, A.SFXM02", and summed "SUM(A.SFXM01) AS SFXM01,
// SUM(A.SFXM02) AS SFXM02". The alias keeps the field names equal in both layouts, on which
// workloadColumns() and workloadItemColumn() depend.
QString numberedList(const char* prefix, int from, int to, const QString& alias, bool summed)
{
    QStringList out;
    for (int n = from; n <= to; ++n) {
        const QString c = slotName(prefix, n);
        out << (summed ? S("SUM(") + alias + c + S(") AS ") + c : alias + c);
    }
    return out.join(S(", "));
}

// The shared tail of both layouts: totals, count, average, drug share, item and reduction columns.
QString amountFigures(bool summed)
{
    // A total of 200 with 50 of drugs and 8 visits gives an average of 25 and a drug share of
    // 0.25. A missing count leaves the average empty, a count of zero makes it 0, and a total of
    // zero is divided by 1, so no division by zero can occur.
    const QString a = summed ? S("SUM(A.XMHJ00)") : S("A.XMHJ00");
    const QString n = summed ? S("SUM(A.SFXM179)") : S("A.SFXM179");
    const QString yp = summed ? S("SUM(A.YPHJ00)") : S("A.YPHJ00");
    return a + S(" AS XMHJ00, CAST(") + n + S(" AS INTEGER) AS SFXM179, CASE WHEN ") + n + S(" IS NULL THEN NULL WHEN ") + n + S(" = 0 THEN 0 ELSE ROUND(") + a
           + S(" / ") + n + S(", 2) END AS SFXM181, ") + yp + S(" AS YPHJ00, ROUND(") + yp + S(" / (CASE WHEN ") + a + S(" = 0 THEN 1 ELSE ") + a
           + S(" END), 4) AS YPBL00, ") + numberedList("SFXM", 1, summed ? SummedItemColumns : ItemColumns, S("A."), summed) + S(", ")
           + numberedList("SFXM", ReductionBase, ReductionBase + ReductionColumns, S("A."), summed);
}

QString amountResultSql(const WorkloadOptions& o, const QString& contents)
{
    // The contents text is compared as a whole, so the order of the names counts: department
    // before doctor has its own column order, doctor before department falls to the last case.
    const QString total = S(" 总 计");
    const bool deptOnly = contents == S("挂号科室,"), doctorOnly = contents == S("就诊医生,");
    // The first two columns of this select are identifiers that workloadColumns() hides by
    // position, so their place must not change. YSKEY and KSKEY become null for total rows and for
    // key 0, which the drill-down reads as no restriction.
    if (!o.summedLayout) {
        QString names;
        if (deptOnly)
            names = S("CASE WHEN A.SFXM199 = 9999999999 THEN '") + total + S("' ELSE C.BMMC00 END AS BMMC00");
        else if (doctorOnly)
            names = S("CASE WHEN A.BMBH00 = 9999999999 THEN '") + total + S("' ELSE B.ZWXM00 END AS ZWXM00, B.XKH000");
        else if (contents == S("挂号科室,就诊医生,"))
            names = S("C.BMMC00, CASE WHEN A.BMBH00 = 9999999999 THEN '") + total + S("' ELSE B.ZWXM00 END AS ZWXM00, B.XKH000");
        else
            names = S("CASE WHEN A.BMBH00 = 9999999999 THEN '") + total + S("' ELSE B.ZWXM00 END AS ZWXM00, B.XKH000, C.BMMC00");
        return S("SELECT B.YGBH00, A.BMBH00, ") + names + S(", ") + amountFigures(false)
               + S(", CASE WHEN A.BMBH00 IN (0, 9999999999) THEN NULL ELSE A.BMBH00 END AS YSKEY, "
                   "CASE WHEN A.SFXM199 IN (0, 9999999999) THEN NULL ELSE A.SFXM199 END AS KSKEY "
                   "FROM BM_YYSFTJ A LEFT JOIN BM_YGBM00 B ON B.YGBH00 = A.BMBH00 LEFT JOIN BM_BMBM00 C ON C.BMBH00 = A.SFXM199 "
                   "WHERE A.ID0000 = :lvID0000 AND A.XMHJ00 <> 0 ORDER BY CASE WHEN A.BMBH00 = 9999999999 THEN 1 ELSE 0 END, ")
               + (o.byBadge ? S("B.XKH000, ") : QString()) + S("COALESCE(C.PXXH00, 0), A.SFXM199, B.ZWXM00, A.BMBH00");
    }
    // Summed: each doctor under his own department (a row without a doctor under its own).
    const QString from = S(" FROM (SELECT A.*, CASE WHEN A.BMBH00 = 9999999999 THEN 9999999999 ELSE COALESCE(Y.BMBH00, A.SFXM199) END AS DEPT "
                           "FROM BM_YYSFTJ A LEFT JOIN BM_YGBM00 Y ON Y.YGBH00 = A.BMBH00 WHERE A.ID0000 = :lvID0000) A "
                           "LEFT JOIN BM_YGBM00 B ON B.YGBH00 = A.BMBH00 LEFT JOIN BM_BMBM00 C ON C.BMBH00 = A.DEPT ");
    // DEPT in the subselect above is the doctor's own department, with the row's department as
    // fallback; the total key is passed through so that the total does not merge with a real
    // department.
    const QString figures = amountFigures(true);
    if (deptOnly)
        return S("SELECT MIN(C.PXXH00) AS PXXH00, A.DEPT AS BMBH00, CASE WHEN A.DEPT = 9999999999 THEN '总 计' ELSE MIN(C.BMMC00) END AS BMMC00, ")
               + figures + S(", NULL AS YSKEY, CASE WHEN A.DEPT IN (0, 9999999999) THEN NULL ELSE A.DEPT END AS KSKEY") + from
               + S("GROUP BY A.DEPT HAVING SUM(A.XMHJ00) <> 0 ORDER BY CASE WHEN A.DEPT = 9999999999 THEN 1 ELSE 0 END, "
                   "COALESCE(MIN(C.PXXH00), 0), A.DEPT");
    // Here just the first column is an identifier, and workloadColumns() has an exception for this
    // layout. The department key is null because one line combines the doctor's charges from all
    // departments.
    if (doctorOnly)
        return S("SELECT A.BMBH00 AS YGBH00, CASE WHEN A.BMBH00 = 9999999999 THEN '总 计' ELSE MIN(B.ZWXM00) END AS ZWXM00, MIN(B.XKH000) AS XKH000, ")
               + figures + S(", CASE WHEN A.BMBH00 IN (0, 9999999999) THEN NULL ELSE A.BMBH00 END AS YSKEY, NULL AS KSKEY") + from
               + S("GROUP BY A.BMBH00 HAVING SUM(A.XMHJ00) <> 0 ORDER BY CASE WHEN A.BMBH00 = 9999999999 THEN 1 ELSE 0 END, ")
               + (o.byBadge ? S("MIN(B.XKH000), ") : QString()) + S("A.BMBH00");
    // Department and doctor, and the two contents without a grouping of their own (the doctor
    // named before the department, or neither): each doctor under his department.
    return S("SELECT MIN(C.PXXH00) AS PXXH00, A.BMBH00 AS YGBH00, A.DEPT AS BMBH00, MIN(C.BMMC00) AS BMMC00, "
             "CASE WHEN A.BMBH00 = 9999999999 THEN '总 计' ELSE MIN(B.ZWXM00) END AS ZWXM00, MIN(B.XKH000) AS XKH000, ")
           + figures + S(", CASE WHEN A.BMBH00 IN (0, 9999999999) THEN NULL ELSE A.BMBH00 END AS YSKEY, NULL AS KSKEY") + from
           + S("GROUP BY A.DEPT, A.BMBH00 HAVING SUM(A.XMHJ00) <> 0 ORDER BY CASE WHEN A.BMBH00 = 9999999999 THEN 1 ELSE 0 END, ")
           + (o.byBadge ? S("MIN(B.XKH000), ") : QString()) + S("COALESCE(MIN(C.PXXH00), 0), A.DEPT, A.BMBH00");
}

// The name of item column n: the invoice item of that code, or the accounting item mapped to it.
QString itemCaption(db::Connection& db, const WorkloadOptions& o, const QHash<int, QString>& codes, int n)
{
    // Without accounting items, column 5 is the invoice item with code "05". With them, the
    // batch's own mapping says which accounting code a column holds, and the level chooses the
    // view for its name. A column without a mapping gets an empty caption.
    QString name;
    if (!o.accountingItems) {
        name = db.queryValue(S("SELECT XMMC00 FROM BM_FPXM00 WHERE BH0000 = :bh"), {{S("bh"), QString::number(n).rightJustified(2, u'0')}})
                   .toString()
                   .trimmed();
    } else if (codes.contains(n)) {
        name = db.queryValue(o.level == u"2" ? S("SELECT HSXMMC FROM VW_BM_EJHSXM WHERE EJHSBH = :c") : S("SELECT HSXMMC FROM VW_BM_YJHSXM WHERE YJHSBH = :c"),
                             {{S("c"), codes.value(n)}})
                   .toString()
                   .trimmed();
    }
    // Without drugs, a drug column has no caption and stays hidden.
    if (!o.drugs && name.contains(S("药")))
        return {};
    return name;
}

QHash<QString, QString> amountCaptions(db::Connection& db, const WorkloadOptions& o, const QHash<int, QString>& codes, qint64 batch)
{
    QHash<QString, QString> captions;
    // Columns with an empty name get no entry. The keys are the padded numbers, "01" to "129" for
    // items and "300" to "340" for reductions.
    for (int n = 1; n <= ItemColumns; ++n)
        if (const QString c = itemCaption(db, o, codes, n); !c.isEmpty())
            captions.insert(QString::number(n).rightJustified(2, u'0'), c);
    if (!o.reductions)
        return captions;
    // The sums are taken over the rows with doctor key 9999999999 or -1. An aggregate without
    // GROUP BY returns one row even when nothing matches, with nulls in it, so the null test below
    // is what catches a batch without such rows.
    const db::ResultSet sums = db.query(S("SELECT ") + numberedList("SFXM", ReductionBase, ReductionBase + ReductionColumns, QString(), true)
                                            + S(" FROM BM_YYSFTJ WHERE ID0000 = :b AND BMBH00 IN (9999999999, -1)"),
                                        {{S("b"), batch}});
    if (sums.empty())
        return captions;
    // A reduction column whose total is zero stays hidden.
    for (int n = ReductionBase; n <= ReductionBase + ReductionColumns; ++n) {
        if (sums.first().isNull(slotName("SFXM", n)) || sums.first().money(slotName("SFXM", n)).isZero())
            continue;
        // Reduction column 305 takes the name of item 5 with "减免" before it. Column 300 has no
        // item and gets the caption of the sum.
        const QString item = n == ReductionBase ? QString() : itemCaption(db, o, codes, n - ReductionBase);
        if (n == ReductionBase)
            captions.insert(QString::number(n), S("减免合计金额"));
        else if (!item.isEmpty())
            captions.insert(QString::number(n), S("减免") + item);
    }
    return captions;
}

// Leaves `ok` untouched at its initial value. amountStatistic() and registrationStatistic()
// recognise a refusal by started() from the message not being empty.
void refused(StatisticResult& r, const QString& message, const QString& detail)
{
    r.message = message;
    r.detail = detail;
    r.failureText = S(Failure);
}

// The registration view's columns the statistic groups and sums, over valid visits only: a
// cancelled registration and an appointment are counted by none.
QString registrationSource()
{
    // Gives one row per registration with its fee and two parts of its bill: lines whose name
    // matches :zcname, and other lines that are not registration fee items. The caller must bind
    // :zcname. The IS NOT NULL inside NOT IN is needed, because a single null in that list would
    // make the condition true for no line.
    return S("(SELECT r.GHID00, r.GHRQ00 AS CZRQ00, r.GHSJ00 AS CZSJ00, k.BMMC00 AS GHKSMC, r.JZYSXM, l.LBMC00 AS GHLBMC, r.GHLB00, r.JZKS00, "
             "i.YBMC00, COALESCE(r.GHJE00, 0) AS GHF000, "
             "COALESCE((SELECT SUM(f.HJJE00) FROM SF_FYMX00 f WHERE f.DJH000 = r.DJH000 AND f.XMMC00 LIKE :zcname), 0) AS ZCJE00, "
             "COALESCE((SELECT SUM(f.HJJE00) FROM SF_FYMX00 f WHERE f.DJH000 = r.DJH000 AND NOT f.XMMC00 LIKE :zcname "
             "AND f.XMBH00 NOT IN (SELECT g.SFXMID FROM VW_SF_GHF000 g WHERE g.SFXMID IS NOT NULL)), 0) AS QTJE00 "
             "FROM SF_BRXXB0 r LEFT JOIN BM_BRXXB0 p ON p.BRID00 = r.BRID00 "
             "LEFT JOIN IC_YBBRLB i ON i.YBLB00 = p.YBLB00 AND i.FBBH00 = r.FBBH00 "
             "LEFT JOIN BM_BMBM00 k ON k.BMBH00 = r.GHKS00 LEFT JOIN BM_GHLBB0 l ON l.LBBH00 = r.GHLB00 WHERE ")
           + tables::Registrations::countedVisit(u"r") + S(") A");
}

// The registration filter: the insurance class and the clinic time slot.
Fragment registrationFilter(const WorkloadOptions& o)
{
    // Conditions on alias A of registrationSource(). The slot compares the time of day only, both
    // ends included, so in a period of several days it selects the same hours of each day.
    Fragment w{S("1 = 1"), {}};
    const QString cls = o.insuranceClass.trimmed();
    if (!cls.isEmpty() && cls != S(AllPatients))
        w = w && Fragment{S("A.YBMC00 = :gcls"), {{S("gcls"), cls}}};
    if (o.slot)
        w = w && Fragment{S("A.CZSJ00 >= :gs1 AND A.CZSJ00 <= :gs2"), {{S("gs1"), o.slot->first}, {S("gs2"), o.slot->second}}};
    return w;
}

// Any name other than department and doctor yields the registration class column.
QString groupColumn(const QString& item)
{
    return item == S(WorkloadDeptItem) ? S("GHKSMC") : item == S(WorkloadDoctorItem) ? S("JZYSXM") : S("GHLBMC");
}

QString registrationFigures()
{
    // With 40 visits, 600 in fees and 3 empty registrations, GHKS99 is 15 and KGHL00 is 7.5. Both
    // are worked out from the sums, so detail and total lines can use the same expression, and
    // without visits they are 0.
    return S("CAST(SUM(GHKS01) AS INTEGER) AS GHKS01, SUM(GHKS02) AS GHKS02, SUM(GHKS03) AS GHKS03, SUM(GHKS04) AS GHKS04, SUM(GHKS05) AS GHKS05, "
             "SUM(GHKS06) AS GHKS06, CAST(SUM(GHKS11) AS INTEGER) AS GHKS11, SUM(GHKS12) AS GHKS12, "
             "CASE WHEN SUM(GHKS01) = 0 THEN 0 ELSE ROUND(SUM(GHKS02) / SUM(GHKS01), 2) END AS GHKS99, "
             "CASE WHEN SUM(GHKS01) = 0 THEN 0 ELSE ROUND(SUM(GHKS11) * 100 / SUM(GHKS01), 2) END AS KGHL00");
}

// An index past the list counts as not ticked, so a shorter contents list is allowed.
bool ticked(const WorkloadOptions& o, size_t i)
{
    return i < o.contents.size() && o.contents[i].ticked;
}

} // namespace

std::vector<WorkloadContentItem> defaultWorkloadContents()
{
    return {{S(WorkloadDeptItem)}, {S(WorkloadDoctorItem)}, {S(WorkloadClassItem)}};
}

// Produces the form isMoment() accepts and periodsOf() cuts apart.
WorkloadPeriod pickerPeriod(const QDate& fromDate, const QTime& fromTime, const QDate& toDate, const QTime& toTime)
{
    return {fromDate.toString(S("yyyyMMdd")) + fromTime.toString(S("HH:mm:ss")), toDate.toString(S("yyyyMMdd")) + toTime.toString(S("HH:mm:ss"))};
}

// A row with either end blank is ignored, not refused. Checking, display and statistic all go
// through this function, so they work on the same trimmed rows.
std::vector<WorkloadPeriod> countedPeriods(const std::vector<WorkloadPeriod>& rows)
{
    std::vector<WorkloadPeriod> out;
    for (const WorkloadPeriod& p : rows)
        if (!p.start.trimmed().isEmpty() && !p.end.trimmed().isEmpty())
            out.push_back({p.start.trimmed(), p.end.trimmed()});
    return out;
}

// Reports the first bad row in its message; nullopt means that the rows left after dropping blanks
// are well formed, which includes having none.
std::optional<QString> badPeriodRow(const std::vector<WorkloadPeriod>& rows)
{
    for (const WorkloadPeriod& p : countedPeriods(rows))
        if (!isMoment(p.start) || !isMoment(p.end))
            return S("统计时间不正确!") + p.start + S("至") + p.end;
    return std::nullopt;
}

QString workloadPeriodText(const std::vector<WorkloadPeriod>& rows)
{
    QString text;
    for (const WorkloadPeriod& p : countedPeriods(rows))
        text += p.start + S("至") + p.end + u' ';
    return text;
}

// Each name keeps a comma after it, so department and doctor give "挂号科室,就诊医生,". amountResultSql()
// and workloadColumns() compare this text literally and the procedure receives it as it is. The
// registration class is left out, as the amount statistic has no such grouping.
QString workloadContents(const std::vector<WorkloadContentItem>& items)
{
    QString out;
    for (const WorkloadContentItem& i : items)
        if (i.ticked && i.enabled && i.name != S(WorkloadClassItem))
            out += i.name + u',';
    return out;
}

namespace {

const QStringList& scratchTables()
{
    static const QStringList tables{S("BM_YYSFTJ"), S("BM_GHKSTJ"), S("BM_GHKSTJ_KSDY00")};
    return tables;
}

// What a statistic starts from: refused when a period row is no real moment.
WorkloadResult started(const WorkloadOptions& o)
{
    WorkloadResult out;
    out.options = o;
    out.periodText = workloadPeriodText(o.periods);
    out.contents = workloadContents(o.contents);
    if (const std::optional<QString> bad = badPeriodRow(o.periods))
        refused(out.statistic, *bad, QString());
    return out;
}

} // namespace

// An id without a row gives nullopt; put into the options' slot, that means no limit on the time
// of day.
std::optional<std::pair<QString, QString>> clinicSlotBounds(db::Connection& db, qint64 id)
{
    const db::ResultSet bounds = db.query(S("SELECT KSSJ00, JSSJ00 FROM BM_MZSJB0 WHERE MZSJID = :id"), {{S("id"), id}});
    if (bounds.empty())
        return std::nullopt;
    return std::pair{bounds.first().str(u"KSSJ00").trimmed(), bounds.first().str(u"JSSJ00").trimmed()};
}

// Writes the grouped charges as input rows, lets the procedure spread them over item columns in a
// second batch, then adds the visit counts and reads the result. A bad period row ends it before
// the database is touched.
WorkloadResult amountStatistic(db::Connection& db, const WorkloadOptions& o)
{
    WorkloadResult out = started(o);
    if (!out.statistic.message.isEmpty())
        return out;
    // Uses the same test as writeInputRows(), so the sums are brought up to date exactly when they
    // are going to be read, and before the scratch run starts.
    if (const std::optional<tables::HandIns::Period> p = summedPeriod(o))
        sumClosedDays(db, S("SP_SF_SRRHZ0_ADD000"),
                      {{S("AS_KSRQ00"), p->fromDate}, {S("AS_KSSJ00"), p->fromTime}, {S("AS_JSRQ00"), p->toDate}, {S("AS_JSSJ00"), p->toTime}});
    out.statistic = StatisticRun::inScratch(db, scratchTables(), [&] {
        StatisticResult r;
        // Two batch numbers are in play: this one marks the input rows, while AD_ID0000 from the
        // procedure marks the result. Everything after the procedure reads the second.
        const qint64 input = db.nextValue(S("SQ_BM_YYSFTJ_ID0000"));
        writeInputRows(db, o, input);
        db::StoredProc proc(db, S("SP_SF_MZYS00_TJ0000"));
        proc.set(S("AD_INID00"), input);
        proc.set(S("AS_TJLB00"), o.accountingItems ? S("1") : S("0"));
        proc.set(S("AS_HSLB00"), o.level);
        proc.set(S("AD_XSNR00"), out.contents);
        proc.execProc();
        if (!proc.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            refused(r, proc.str(S("AS_YHMSG0")), proc.str(S("AS_SYSMSG")));
            return r;
        }
        r.batch = proc.integer(S("AD_ID0000"));
        // Has to come after the procedure, whose rows it updates, and before the result select,
        // which reads the counts and derives the average from them.
        countRegistrations(db, o, out.contents, r.batch);
        r.rows = db.query(amountResultSql(o, out.contents), {{S("lvID0000"), r.batch}});
        // The column mapping must be loaded before the captions, which look names up through it.
        // It also stays in the result, since workloadFeeLines() needs it to translate a clicked
        // column.
        if (o.accountingItems)
            for (const db::Row& c : db.query(S("SELECT GHKSBH, GHKSMC FROM BM_GHKSTJ_KSDY00 WHERE ID0000 = :b"), {{S("b"), r.batch}}))
                out.accountingCodes.insert(int(c.integer(u"GHKSBH")), c.str(u"GHKSMC").trimmed());
        r.captions = amountCaptions(db, o, out.accountingCodes, r.batch);
        r.ok = true;
        return r;
    });
    return out;
}

// Inserts one row per visit into BM_GHKSTJ, labelled by up to three grouping columns, and lets a
// single select build the detail, subtotal and total lines from them.
WorkloadResult registrationStatistic(db::Connection& db, const WorkloadOptions& o)
{
    WorkloadResult out = started(o);
    if (!out.statistic.message.isEmpty())
        return out;
    // The three grouping columns follow the order of the contents list, ticked or not; unticked
    // levels are removed from the result further down. A missing entry becomes a NULL column.
    QStringList groups;
    for (size_t i = 0; i < 3; ++i)
        groups << (i < o.contents.size() ? groupColumn(o.contents[i].name) : S("NULL"));
    out.statistic = StatisticRun::inScratch(db, scratchTables(), [&] {
        StatisticResult r;
        const qint64 batch = db.nextValue(S("SQ_BM_GHKSTJ_ID0000"));
        const QString today = db.serverNow().date().toString(S("yyyyMMdd"));
        const QString head = S("INSERT INTO BM_GHKSTJ (ID0000, GHRQ00, BEIZH1, BEIZH2, BEIZH3, GHKS01, GHKS02, GHKS03, GHKS04, GHKS05, GHKS06, "
                               "GHKS99, GHKS11, GHKS12) SELECT :b, :today, ")
                             + groups.join(S(", ")) + S(", ");
        int i = 0;
        // Each counted period row adds its own rows to the common batch.
        for (const WorkloadPeriod& p : countedPeriods(o.periods)) {
            Fragment w = registrationFilter(o) && periodsOf({p}, S("A.CZRQ00"), S("A.CZSJ00"), S("gp") + QString::number(++i))
                         && branchOf(o, S("A.JZKS00"), S("gyy"));
            w.params.push_back({S("b"), batch});
            w.params.push_back({S("today"), today});
            // Both inserts embed registrationSource(), so each needs this name pattern besides the
            // batch and the day.
            w.params.push_back({S("zcname"), S("%诊察%")});
            // With a fee of 20, of which 12 match the pattern and 3 are other items, the row gets
            // 1 visit, 20, 5, 12, 3, a commission of 7.20 (0.6 of 12) and 20 again, then zeros.
            // The order must follow the column list in `head`, where GHKS99 stands before GHKS11.
            // The empty registrations are written as separate rows with a 1 in GHKS11 and zeros
            // elsewhere, so they do not raise visits or fees.
            db.exec(head + S("1, GHF000, GHF000 - ZCJE00 - QTJE00, ZCJE00, QTJE00, ROUND(ZCJE00 * 0.6, 2), GHF000, 0, 0 FROM ") + registrationSource()
                        + S(" WHERE ") + w.sql,
                    w.params);
            // An empty registration: no bill of the visit holds a positive sum of items other than
            // invoice items 4 and 6 (class 10 never counts as empty).
            if (o.emptyRegistrations)
                db.exec(head + S("0, 0, 0, 0, 0, 0, 0, 1, 0 FROM ") + registrationSource() + S(" WHERE ") + w.sql
                            + S(" AND COALESCE(A.GHLB00, 0) <> 10 AND NOT EXISTS (SELECT 1 FROM SF_BRFY00 b WHERE b.MZID00 = A.GHID00 AND "
                                "(SELECT COALESCE(SUM(m.HJJE00), 0) FROM SF_FYMX00 m WHERE m.DJH000 = b.DJH000 AND m.XMBH00 IN "
                                "(SELECT SFXMID FROM BM_YYSFXM WHERE MZFPID NOT IN (4, 6))) > 0)"),
                        w.params);
        }
        // Detail names are trimmed, while the total labels begin with a blank, which tells the two
        // apart. With the second level unticked, the lines left are those labelled ' 合计' and the
        // grand total; with the third unticked, its details go and ' 小计' stays.
        QString keep = S("1 = 1");
        if (!ticked(o, 1))
            keep += S(" AND BEIZH2 IN (' 合计', ' ')");
        if (!ticked(o, 2))
            keep += S(" AND BEIZH3 IN (' 小计', ' ')");
        const QString figures = registrationFigures();
        // Four selects over the same batch: all three levels, the first two, the first alone, and
        // everything. Each sums the visit rows again, so no total is built from rounded averages.
        r.rows = db.query(S("SELECT * FROM (SELECT TRIM(BEIZH1) AS BEIZH1, TRIM(BEIZH2) AS BEIZH2, TRIM(BEIZH3) AS BEIZH3, ") + figures
                              + S(" FROM BM_GHKSTJ WHERE ID0000 = :b GROUP BY TRIM(BEIZH1), TRIM(BEIZH2), TRIM(BEIZH3) "
                                  "UNION ALL SELECT BEIZH1, BEIZH2, ' 小计', ")
                              + figures
                              + S(" FROM BM_GHKSTJ WHERE ID0000 = :b GROUP BY BEIZH1, BEIZH2 "
                                  "UNION ALL SELECT BEIZH1, ' 合计', ' ', ")
                              + figures + S(" FROM BM_GHKSTJ WHERE ID0000 = :b GROUP BY BEIZH1 UNION ALL SELECT ' 总计', ' ', ' ', ") + figures
                              + S(" FROM BM_GHKSTJ WHERE ID0000 = :b) T WHERE ") + keep,
                          {{S("b"), batch}});
        r.batch = batch;
        sortResultRows(r, {{S("BEIZH1")}, {S("BEIZH2")}, {S("BEIZH3")}});
        r.ok = true;
        return r;
    });
    return out;
}

// Takes whole days from the date pickers; the period rows, times and the other filters play no
// part here. The procedure does the grouping, and this function reads its batch.
WorkloadResult feeClassStatistic(db::Connection& db, const WorkloadOptions& o)
{
    WorkloadResult out;
    out.options = o;
    const QString from = o.fromDate.toString(S("yyyyMMdd")), to = o.toDate.toString(S("yyyyMMdd"));
    out.periodText = from + S("至") + to;
    out.statistic = StatisticRun::inScratch(db, scratchTables(), [&] {
        StatisticResult r;
        db::StoredProc proc(db, S("SP_YS_GRCJFY"));
        proc.set(S("AS_KSRQ00"), from);
        proc.set(S("AS_JSRQ00"), to);
        proc.set(S("AD_KDKSTJ"), 0);
        proc.set(S("AD_KDYS00"), -1);
        proc.set(S("AS_FZXTJ0"), S("1"));
        proc.set(S("AD_KSBH00"), 0);
        proc.set(S("AD_TJRK00"), 0);
        proc.execProc();
        // This procedure reports its failure under other names than the one of the amount
        // statistic: PTSXX00 is the message and PXXXX00 the detail.
        if (!proc.str(S("PTSXX00")).trimmed().isEmpty()) {
            refused(r, proc.str(S("PTSXX00")), proc.str(S("PXXXX00")));
            return r;
        }
        r.batch = proc.integer(S("AD_ID0000"));
        // In this batch SFXM99 holds the doctor's employee number and SJYSXM the fee class name,
        // so the join for the doctor differs from that of the other statistics.
        r.rows = db.query(S("SELECT a.SJYSXM, CAST(a.SFXM01 AS INTEGER) AS SFXM01, a.SFXM02, a.SFXM04, a.SFXM03, a.SFXM06, a.SFXM05, b.ZWXM00 FROM BM_YYSFTJ a "
                            "LEFT JOIN BM_YGBM00 b ON b.YGBH00 = a.SFXM99 WHERE a.ID0000 = :lvid0000 ORDER BY ")
                              + (o.byBadge ? S("b.XKH000, ") : QString()) + S("a.SFXM99, a.SJYSXM"),
                          {{S("lvid0000"), r.batch}});
        r.ok = true;
        return r;
    });
    return out;
}

WorkloadResult workloadStatistic(db::Connection& db, const WorkloadOptions& o)
{
    switch (o.mode) {
    case WorkloadOptions::Mode::FeeClass:
        return feeClassStatistic(db, o);
    case WorkloadOptions::Mode::Registration:
        return registrationStatistic(db, o);
    case WorkloadOptions::Mode::Amount:
        break;
    }
    return amountStatistic(db, o);
}

// Changes the columns the grid already has, matched by upper-case field name; a field not named
// here keeps its settings. It reads the options stored in the result, so later changes to the
// filters do not disturb a shown statistic.
void workloadColumns(const WorkloadResult& r, std::vector<ResultColumn>& columns)
{
    const WorkloadOptions& o = r.options;
    // Resets `count` and derives `plain` from `amount`, so that the three flags cannot contradict
    // each other.
    const auto set = [&](ResultColumn& c, const char* caption, int width, bool visible, bool amount) {
        c.caption = S(caption);
        c.widthChars = width;
        c.visible = visible;
        c.amount = amount;
        c.count = false;
        c.plain = !amount;
    };
    if (o.mode == WorkloadOptions::Mode::FeeClass) {
        for (ResultColumn& c : columns) {
            const QString f = c.field.toUpper();
            const std::map<QString, std::pair<const char*, bool>> fields = {
                {S("SJYSXM"), {"费别名称", false}}, {S("SFXM01"), {"挂号数", false}}, {S("SFXM02"), {"总费用", true}}, {S("SFXM04"), {"次均费用", true}},
                {S("SFXM03"), {"药费", true}},      {S("SFXM06"), {"次均药费", true}}, {S("SFXM05"), {"药比", true}}, {S("ZWXM00"), {"医生姓名", false}}};
            if (const auto it = fields.find(f); it != fields.end())
                set(c, it->second.first, f == u"SJYSXM" ? 20 : 10, true, it->second.second);
        }
        return;
    }
    if (o.mode == WorkloadOptions::Mode::Registration) {
        for (ResultColumn& c : columns) {
            const QString f = c.field.toUpper();
            for (int level = 1; level <= 3; ++level)
                if (f == S("BEIZH") + QString::number(level)) {
                    // The caption is the name at that place in the contents list, so it moves with
                    // the operator's order. The first level stays visible even when it is not
                    // ticked, because the query groups by it in any case.
                    c.caption = size_t(level - 1) < o.contents.size() ? o.contents[size_t(level - 1)].name : QString();
                    c.widthChars = level == 2 ? 16 : 12;
                    c.visible = level == 1 || ticked(o, size_t(level - 1));
                    c.amount = false;
                }
            if (f == u"GHKS01")
                set(c, "挂号人数", 8, true, false);
            else if (f == u"GHKS02")
                set(c, "挂号费合计", 12, true, true);
            else if (f == u"GHKS03")
                set(c, "挂号费", 10, true, true);
            else if (f == u"GHKS04")
                set(c, "诊察费", 10, true, true);
            else if (f == u"GHKS05")
                set(c, "其它费", 10, true, true);
            else if (f == u"GHKS11")
                set(c, "空挂号人数", 8, o.emptyRegistrations, false);
            else if (f == u"KGHL00")
                set(c, "空挂号率%", 8, o.emptyRegistrations, false);
            else if (f == u"GHKS12")
                c.visible = false;
            else if (f == u"GHKS99")
                set(c, "次均费用", 10, o.averageColumns, true);
            else if (f == u"GHKS06")
                set(c, "挂号费提成", 10, o.commissionColumn, true);
        }
        return;
    }
    // The one layout whose second column is the doctor's name and not an identifier; hiding two
    // columns there would hide the name.
    const bool summedDoctors = o.summedLayout && r.contents == S("就诊医生,");
    // The position test at the end of the loop runs after the settings by name and overrides them,
    // so an identifier in front is hidden whatever its field is called.
    for (size_t i = 0; i < columns.size(); ++i) {
        ResultColumn& c = columns[i];
        const QString f = c.field.toUpper();
        if (f == u"XKH000")
            set(c, "胸卡号", 10, true, false);
        else if (f == u"ZWXM00")
            set(c, "医生姓名", 10, true, false);
        else if (f == u"YPBL00")
            set(c, "药品比率", 10, o.drugs, true);
        else if (f == u"SFXM179")
            set(c, "挂号人数", 10, true, false);
        else if (f == u"SFXM181")
            set(c, "次均费用", 10, o.averageColumns, true);
        else if (f == u"BMMC00")
            c.caption = S("开单科室");
        else if (f == u"XMHJ00")
            c.caption = S("合计");
        else if (f == u"YPHJ00") {
            c.caption = S("药品小计");
            c.visible = o.drugs;
        } else if (f == u"BMBH00" || f == u"YSKEY" || f == u"KSKEY" || f == u"PXXH00")
            c.visible = false;
        // The first two are identifiers (in the summed per-doctor layout only the first).
        if (i == 0 || (i == 1 && !summedDoctors))
            c.visible = false;
    }
}

// The class in brackets belongs to the prescribing title alone, as the + binds tighter than the
// ?:. The title for executing doctors has no class.
QString workloadTitle(const QString& hospitalShortName, const WorkloadOptions& o)
{
    const QString cls = u'(' + o.insuranceClass + u')';
    if (o.mode == WorkloadOptions::Mode::Amount)
        return hospitalShortName + (o.executing ? S("门诊执行医生工作量统计表") : S("门诊处方医生工作量统计表") + cls);
    return hospitalShortName + S("门诊医生工作量统计表") + cls;
}

// Tells real item columns from other fields starting with SFXM: SFXM05 gives 5 and SFXM300 gives
// 300, while SFXM179 and SFXM181, the visit count and the average, lie between the two ranges and
// give nullopt.
std::optional<int> workloadItemColumn(const QString& field)
{
    const QString f = field.toUpper();
    if (!f.startsWith(u"SFXM"))
        return std::nullopt;
    bool number = false;
    const int n = f.mid(4, 3).toInt(&number);
    if (!number || n < 1 || (n > ItemColumns && n < ReductionBase) || n > ReductionBase + ReductionColumns)
        return std::nullopt;
    return n;
}

// Rebuilds the clicked cell as conditions on the fee lines: the statistic's own filter, the item
// of the column, and the doctor and department of the row. A field that is no item column gives an
// empty set.
db::ResultSet workloadFeeLines(db::Connection& db, const WorkloadResult& r, const db::Row& row, const QString& field)
{
    const WorkloadOptions& o = r.options;
    const std::optional<int> column = workloadItemColumn(field);
    if (!column)
        return {};
    // Column 305 means the reduced lines of item 5. Column 300 becomes item 0, which adds no item
    // condition and lists the reduced lines of all items.
    const int item = *column >= ReductionBase ? *column - ReductionBase : *column;
    Fragment w = countedLines(o);
    if (*column >= ReductionBase)
        w = w && Fragment{S("m.JMBZ00 IN ('1', '2')"), {}};
    QString itemJoin;
    if (item > 0) {
        if (!o.accountingItems) {
            itemJoin = S("JOIN BM_YYSFXM it ON it.SFXMID = m.XMBH00 JOIN BM_FPXM00 fp ON fp.FPXMID = it.MZFPID ");
            w = w && Fragment{S("fp.BH0000 = :wbh"), {{S("wbh"), QString::number(item).rightJustified(2, u'0')}}};
        } else {
            // A column the batch did not map has no accounting code, and so no lines.
            if (!r.accountingCodes.contains(item))
                return {};
            itemJoin = S("JOIN BM_YYHSXMMX hs ON hs.SFXMID = m.XMBH00 ");
            // The second level compares the full code, any other level its first two characters,
            // so "0301" and "0302" both fall under "03".
            w = w && Fragment{(o.level == u"2" ? S("hs.BH0000") : S("SUBSTR(hs.BH0000, 1, 2)")) + S(" = :wbh"), {{S("wbh"), r.accountingCodes.value(item)}}};
        }
    }
    // A null key comes from a total row, a row without a doctor or a layout that combines doctors;
    // then the lines are not narrowed.
    if (!row.isNull(u"YSKEY"))
        w = w && Fragment{doctorColumn(o) + S(" = :wys"), {{S("wys"), row.integer(u"YSKEY")}}};
    if (!row.isNull(u"KSKEY"))
        w = w && Fragment{deptColumn(o) + S(" = :wks"), {{S("wks"), row.integer(u"KSKEY")}}};
    return db.query(S("SELECT m.DJH000, m.XMMC00, m.XMDW00, m.XMSL00, m.XMDJ00, m.HJJE00, m.JMJE00, m.JMBZ00, m.CZRQ00, m.CZSJ00, "
                      "c.BMMC00 AS KDKSMC, y.ZWXM00 AS KSYSXM, e.BMMC00 AS ZXKSMC, d.ZWXM00 AS ZXYSXM, m.XMBH00, m.KDYS00, m.ZXYS00 "
                      "FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 ")
                        + itemJoin
                        + S("LEFT JOIN BM_BMBM00 c ON c.BMBH00 = m.KDKS00 LEFT JOIN BM_YGBM00 y ON y.YGBH00 = m.KDYS00 "
                            "LEFT JOIN BM_BMBM00 e ON e.BMBH00 = m.ZXKS00 LEFT JOIN BM_YGBM00 d ON d.YGBH00 = m.ZXYS00 WHERE ")
                        + w.sql + S(" ORDER BY m.CZRQ00, m.CZSJ00, m.DJH000, m.MXID00"),
                    w.params);
}

// Translates a line of the registration statistic into filter values; a level that is a total or
// blank is left open. Without a counted period row there is no cell.
std::optional<WorkloadRegistrationCell> workloadRegistrationCell(const WorkloadResult& r, const db::Row& row)
{
    const std::vector<WorkloadPeriod> periods = countedPeriods(r.options.periods);
    if (periods.empty())
        return std::nullopt;
    WorkloadRegistrationCell cell;
    // With several period rows, the cell carries the last one.
    cell.period = periods.back();
    const QString cls = r.options.insuranceClass.trimmed();
    if (cls != S(AllPatients))
        cell.insuranceClass = cls;
    cell.slot = r.options.slot;
    // Written without the leading blank of the query's labels, since the value is trimmed before
    // the comparison. The index is the level at which that label appears.
    const char* const labels[] = {"总计", "合计", "小计"};
    for (int level = 0; level < 3 && size_t(level) < r.options.contents.size(); ++level) {
        const QString value = row.str(S("BEIZH") + QString::number(level + 1)).trimmed();
        if (value.isEmpty() || value == S(labels[level]))
            continue;
        // The contents order decides what a level means, so the value is filed by its column and
        // not by its position. The conditional below selects the member that is assigned to.
        const QString column = groupColumn(r.options.contents[size_t(level)].name);
        (column == u"GHKSMC" ? cell.department : column == u"JZYSXM" ? cell.doctor : cell.registrationClass) = value;
    }
    return cell;
}

} // namespace his::reports

namespace his::reports {

// Builds the description once, on the first call, and returns the same object from then on.
const ReportDescription& doctorWorkloadReport()
{
    static const ReportDescription d = [] {
        ReportDescription d;
        d.className = S("TfrmMZSF_YSGZL0_TJ0000");
        d.objectName = S("frmMZSF_YSGZL0_TJ0000");
        d.caption = S("门诊医生工作量统计");
        d.failureText = S(Failure);
        d.periodLabel = S("操作时间");
        d.printCaption = S("打印(&P)");
        d.specialCaption = S("特殊打印(&T)");
        d.chooserCaption = S("设  置");
        d.exportButton = false;
        d.gridFilter = true;
        d.autoFit = true;
        FilterDef mode;
        mode.kind = FilterKind::Radio;
        mode.objectName = S(WorkloadModeGroup);
        // Entries and entryNames are parallel lists: the first name belongs to the first entry.
        // The group offers two modes; counting by fee class has a check box of its own further
        // down.
        mode.entries = {{S("金额(&J)"), S("amount")}, {S("挂号人数金额"), S("registration")}};
        mode.entryNames = {S("ckJE"), S("ckKSJE")};
        FilterDef doctor;
        doctor.kind = FilterKind::Radio;
        doctor.objectName = S(WorkloadDoctorGroup);
        doctor.entries = {{S("处方医生(&C)"), S("0")}, {S("执行医生(&Z)"), S("1")}};
        doctor.entryNames = {S("ckCFYS"), S("ckZXYS")};
        FilterDef insurance;
        insurance.kind = FilterKind::TypedList;
        insurance.objectName = S(WorkloadInsurance);
        insurance.label = S("投保类别");
        // "所有病人" is given here and not by the list query. Its text must equal AllPatients, because
        // the filter functions recognise it by comparison.
        insurance.entries = {{S(AllPatients), S(AllPatients)}};
        insurance.listSql = S("SELECT YBMC00 FROM IC_YBBRLB ORDER BY PXH000, YBLB00");
        insurance.blankText = S(AllPatients);
        insurance.watched = false;
        // Starts out disabled, with "-1" as the value for no slot.
        FilterDef slot = listFilter(S(WorkloadSlot), S("就诊时间"), QString(), QString(), S("-1"),
                                    S("SELECT MZSJ00, MZSJID FROM BM_MZSJB0 WHERE SFYX00 = 'Y' ORDER BY MZSJID"));
        slot.enabled = false;
        slot.watched = false;
        // "0" stands for all branches, which is the value allBranches() tests for.
        FilterDef branch = listFilter(S(WorkloadBranch), S("分院简称"), QString(), S("全 部"), S("0"),
                                      S("SELECT YYJC00, YYID00 FROM XT_YYXX00 ORDER BY YYID00"));
        branch.watched = false;
        // A check box is described as two entries without text, "0" and "1", and the starting
        // state is the index of one of them.
        const auto check = [](const char* name, const char* caption, bool ticked, bool watched, bool resultPanel) {
            FilterDef c;
            c.kind = FilterKind::Check;
            c.objectName = S(name);
            c.label = S(caption);
            c.entries = {{QString(), S("0")}, {QString(), S("1")}};
            c.initial = ticked ? 1 : 0;
            c.watched = watched;
            c.inResultPanel = resultPanel;
            return c;
        };
        d.filters = {mode,
                     doctor,
                     insurance,
                     slot,
                     branch,
                     check(WorkloadFeeClasses, "按费别统计", false, true, false),
                     check(WorkloadDrugs, "显示药品金额", true, false, false),
                     check(WorkloadBadgeOrder, "按胸卡号排序", true, false, true),
                     check(WorkloadReductions, "显示减免金额", false, false, true)};
        return d;
    }();
    return d;
}

} // namespace his::reports
