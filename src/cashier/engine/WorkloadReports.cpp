/*
 * Gathers workload and cash-registration figures for a period. Three of the reports fill a
 * procedure's parameters and let runReportBatch run it; a callback then reads the result table by
 * the batch number in XH0000 order. staffWorkloadPlain instead sums a view in a single query.
 * registrationClassOf tells cashRegistrations which columns to caption.
 */
#include "WorkloadReports.h"

#include "platform/core/Text.h"

namespace his::cashier {

using tables::HandIns;

std::optional<QString> workloadCashier(const QString& editText, const QStringList& chosenRow, qint64 operatorId,
                                       const QString& operatorName)
{
    const QString typed = editText.trimmed();
    if (typed.isEmpty())
        return S("0");
    // The size test comes first because the row may be empty or hold a name alone. A row with a
    // blank staff number is passed over, and the edit can still match the operator's own name
    // below.
    if (chosenRow.size() > 1 && chosenRow.first().trimmed() == typed && !chosenRow[1].trimmed().isEmpty())
        return chosenRow[1].trimmed();
    if (typed == operatorName.trimmed())
        return QString::number(operatorId);
    return std::nullopt;
}

BatchRun cashierWorkload(db::Connection& db, const ReportPeriod& p, const QString& cashier, const QString& branch)
{
    db::StoredProc proc(db, S("SP_SF_SFYGZL_EDIT00"));
    setReportPeriod(proc, p);
    proc.set(S("AS_CZYXM0"), cashier);
    proc.set(S("AS_YYID00"), branch.trimmed().isEmpty() ? S("0") : branch.trimmed());
    // The rows have to be read inside the callback; once the batch is rolled back there is nothing
    // left to select.
    return runReportBatch(db, proc, S("AS_ID0000"), [&](BatchRun& run) {
        run.rows = db.query(S("SELECT * FROM BM_SFYGZL_TEMP00 WHERE ID0000 = :id ORDER BY XH0000"), {{S("id"), run.batch}});
    });
}

QString branchTitlePrefix(bool allBranches, const QString& branchText, const QString& hospitalShortName)
{
    return allBranches ? hospitalShortName + S("(全部)") : branchText.trimmed();
}

QString staffWorkloadFormat(db::Connection& db)
{
    return db.queryValue(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'MZSF_SFYGZLBBGS'")).toString().trimmed();
}

BatchRun staffWorkload(db::Connection& db, const ReportPeriod& p)
{
    db::StoredProc proc(db, S("SP_SF_BB_SFYGZLTJ"));
    setReportPeriod(proc, p);
    return runReportBatch(db, proc, S("AD_ID0000"), [&](BatchRun& run) {
        run.rows = db.query(S("SELECT SUBSTR(GHRQ00, 1, 8) AS SFY000, XMHJ00, GHKS02, GHKS03, GHKS04, GHKS05, GHKS06, GHKS07 "
                              "FROM BM_GHKSTJ WHERE ID0000 = :id ORDER BY XH0000"),
                            {{S("id"), run.batch}});
    });
}

db::ResultSet staffWorkloadPlain(db::Connection& db, const ReportPeriod& p)
{
    const tables::Fragment when = HandIns::within(p.period(), S("v.CZRQ00"), S("v.CZSJ00"), S("pt"));
    // arg works on these small pieces alone. Run over the joined statement, it could take the %3
    // in LIKE '%3%' for a place marker.
    const auto count = [](const char* kind) { return S("SUM(CASE WHEN g.PJLX00 = '%1' THEN g.CS ELSE 0 END)").arg(S(kind)); };
    const auto amount = [](const char* kind) { return S("SUM(CASE WHEN g.PJLX00 = '%1' THEN g.JE ELSE 0 END)").arg(S(kind)); };
    // The inner query leaves one row per staff member and kind, the outer one turns the kinds into
    // columns: a member with just a kind 1 row of CS 2 and JE 30 gets JSCS00 2, JSJE00 30 and 0
    // elsewhere.
    return db.query(S("SELECT b.ZWXM00 AS SFY000, ") + count("0") + S(" AS GHCS00, ") + count("1") + S(" AS JSCS00, ") + amount("1") +
                        S(" AS JSJE00, ") + count("2") + S(" AS YJSKPS, ") + amount("2") + S(" AS YJSKJE, ") + count("3") +
                        S(" AS YJTKPS, ") + amount("3") + S(" AS YJTKJE, ") + count("4") +
                        S(" AS JKCS00 FROM (SELECT v.CZY000, v.PJLX00, SUM(v.CS0000) AS CS, SUM(v.JE0000) AS JE FROM VW_SF_SFYGZL_TJ0000 v "
                          "WHERE ") +
                        when.sql +
                        S(" GROUP BY v.CZY000, v.PJLX00) g JOIN BM_YGBM00 b ON b.YGBH00 = g.CZY000 WHERE b.YGXZ00 LIKE '%3%' "
                          "GROUP BY b.YGBH00, b.ZWXM00 ORDER BY b.YGBH00"),
                    when.params);
}

std::optional<int> registrationClassOf(const QString& column)
{
    const QString c = column.trimmed().toUpper();
    if (!c.startsWith(u"SFXM") || c.size() < 5)
        return std::nullopt;
    bool ok = false;
    // "SFXM03" gives 3 and "SFXM12" gives 12; "SFXM0" has no sixth character, so toInt fails and
    // nothing is returned.
    const int n = c[4] == u'0' ? c.mid(5, 1).toInt(&ok) : c.mid(4, 2).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

BatchRun cashRegistrations(db::Connection& db, const ReportPeriod& p)
{
    db::StoredProc proc(db, S("SP_SF_BB_SFYXJGHTJ"));
    setReportPeriod(proc, p);
    return runReportBatch(db, proc, S("AD_ID0000"), [&](BatchRun& run) {
        // The left join keeps the 9999999999 row even without a matching staff record.
        run.rows = db.query(S("SELECT CASE WHEN a.BMBH00 = 9999999999 THEN '合  计' ELSE b.ZWXM00 END AS ZWXM00, a.* FROM BM_YYSFTJ a "
                              "LEFT JOIN BM_YGBM00 b ON a.BMBH00 = b.YGBH00 WHERE a.ID0000 = :id ORDER BY a.XH0000"),
                            {{S("id"), run.batch}});
        for (const QString& column : run.rows.columns()) {
            const std::optional<int> cls = registrationClassOf(column);
            if (!cls)
                continue;
            const db::ResultSet name = db.query(S("SELECT LBMC00 FROM BM_GHLBB0 WHERE LBBH00 = :lb"), {{S("lb"), *cls}});
            // Keys are in upper case, so look captions up that way.
            if (!name.empty())
                run.captions[column.toUpper()] = name.first().str(u"LBMC00").trimmed();
        }
    });
}

} // namespace his::cashier
