/*
 * Produces the labour fee table of a period and the single lines behind one of its cells.
 * labourFees goes through runReportBatch, so its rows are read from a batch that is then rolled
 * back. labourFeeLines cannot return to that batch and queries the fee and execution tables for
 * the same period instead. There the column name steers everything: its prefix selects examination
 * or treatment items, its last digit the source tables and the department condition.
 */
#include "LabourFeeAccounting.h"

#include "platform/core/Text.h"
#include "server/tables/LabourFees.h"

namespace his::cashier {

using tables::HandIns;
using tables::LabourFees;

QString labourPeriodText(const ReportPeriod& p)
{
    const HandIns::Period d = p.period();
    return d.fromDate + d.fromTime + S("至") + d.toDate + d.toTime + u' ';
}

BatchRun labourFees(db::Connection& db, const LabourFeeFilter& f)
{
    db::StoredProc proc(db, S("SP_SF_MZKSHS_TJ0000"));
    setReportPeriod(proc, f.period);
    // A blank branch is sent as "%", the same value the filter has by default.
    proc.set(S("AS_YYID00"), f.branch.trimmed().isEmpty() ? S("%") : f.branch.trimmed());
    proc.set(S("AD_SFXMID"), f.item);
    proc.set(S("AD_BMBH00"), f.department);
    return runReportBatch(db, proc, S("AD_ID0000"), [&](BatchRun& run) {
        // The total row carries BMBH00 -1 and gets its caption from the CASE. The left join keeps
        // rows without a matching department, and NULLS LAST puts them behind the others that have
        // the same SFXM99.
        run.rows = db.query(S("SELECT A.BMBH00, (SELECT B.YYJC00 FROM XT_YYXX00 B WHERE B.YYID00 = C.YYID00) AS YYJC00, "
                              "CASE WHEN A.BMBH00 = -1 THEN ' 总 计' ELSE C.BMMC00 END AS BMMC00, A.SFXM01, A.SFXM02, A.SFXM03, A.SFXM04, "
                              "A.SFXM11, A.SFXM12, A.SFXM13, A.SFXM14, A.XMHJ00 FROM BM_YYSFTJ A LEFT JOIN BM_BMBM00 C ON A.BMBH00 = C.BMBH00 "
                              "WHERE A.ID0000 = :id ORDER BY A.SFXM99, C.YYID00 NULLS LAST, C.PXXH00 NULLS LAST, C.BMMC00 NULLS LAST"),
                            {{S("id"), run.batch}});
    });
}

db::ResultSet labourDepartments(db::Connection& db, const QString& branch)
{
    // Both sides are trimmed, so the padding of the branch number does not affect the match.
    return db.query(S("SELECT BMMC00, BMBH00 FROM VW_SF_KSSRMC WHERE TRIM(YYID00) = TRIM(:lvyyid00) ORDER BY BMMC00"),
                    {{S("lvyyid00"), branch.leftJustified(6, u' ')}});
}

bool isLabourFeeColumn(const QString& column)
{
    static const QStringList money = {S("SFXM01"), S("SFXM02"), S("SFXM03"), S("SFXM04"),
                                      S("SFXM11"), S("SFXM12"), S("SFXM13"), S("SFXM14")};
    // Case and surrounding blanks are ignored, so "sfxm01" is accepted. The row total XMHJ00 is
    // not in the list and cannot be drilled into.
    return money.contains(column.trimmed().toUpper());
}

db::ResultSet labourFeeLines(db::Connection& db, const QString& column, qint64 department, const ReportPeriod& p, qint64 item)
{
    // Normalised once here because the prefix and suffix tests below are case-sensitive.
    const QString c = column.trimmed().toUpper();
    // Any other column gives an empty result without a query. The code below relies on this: the
    // last character can only be 1 to 4.
    if (!isLabourFeeColumn(c))
        return {};
    // SFXM11 to SFXM14 are the examination columns and SFXM01 to SFXM04 the treatment ones;
    // SFXM12, for example, means examination items in slot 2.
    const bool examination = c.startsWith(u"SFXM1");
    const QString kinds = examination ? LabourFees::examinationItems() : LabourFees::treatmentItems();
    const HandIns::Period d = p.period();
    // Date and time are bound apart and joined in the SQL. With a start of 20240301 08:00:00, a
    // line of 20240302 07:00:00 is kept, though its time alone is earlier than 08:00:00.
    db::Params binds{{S("lvKSRQ00"), d.fromDate}, {S("lvJSRQ00"), d.toDate}, {S("lvKSSJ00"), d.fromTime}, {S("lvJSSJ00"), d.toTime}};
    // The item value is bound only when its condition is added to the SQL further down; the two
    // tests must stay alike.
    if (item != 0)
        binds.push_back({S("lvXMBH00"), item});
    // Slot 4 lists fee lines by charge date and ordering department. Whether a line counts as
    // carried out is looked up by receipt number: without a YJ_YW0000 row that has a ZXRQ00, the
    // department reads 未执行. All lines of one receipt therefore share the same answer.
    if (c.endsWith(u'4')) {
        binds.push_back({S("lvKDKS00"), department});
        return db.query(
            S("SELECT I.MZH000 AS DJH000, G.XMMC00 AS FPXM00, C.BMMC00 AS KDKSMC, b.ZWXM00 AS KSYSXM, "
              "CASE WHEN (SELECT COUNT(1) FROM YJ_YW0000 WHERE SFDJH0 = a.DJH000 AND NULLIF(TRIM(ZXRQ00), '') IS NOT NULL) > 0 "
              "THEN E.BMMC00 ELSE '未执行' END AS ZXKSMC, D.ZWXM00 AS ZXYSXM, TRIM(a.XMDW00) AS XMDW00, a.XMMC00, a.XMSL00, a.XMDJ00, "
              "a.HJJE00, a.CZRQ00, a.CZSJ00, a.XMBH00, a.KDKS00, a.ZXKS00 FROM ") +
                LabourFees::feeLineJoins() +
                S(" LEFT JOIN BM_FPXM00 G ON F.MZFPID = G.FPXMID LEFT JOIN BM_BMBM00 C ON a.KDKS00 = C.BMBH00 "
                  "LEFT JOIN BM_YGBM00 b ON a.KDYS00 = b.YGBH00 LEFT JOIN BM_BMBM00 E ON a.ZXKS00 = E.BMBH00 "
                  "LEFT JOIN BM_YGBM00 D ON a.ZXYS00 = D.YGBH00 "
                  "WHERE a.CZRQ00 >= :lvKSRQ00 AND a.CZRQ00 <= :lvJSRQ00 AND a.CZRQ00 || a.CZSJ00 >= :lvKSRQ00 || :lvKSSJ00 "
                  "AND a.CZRQ00 || a.CZSJ00 <= :lvJSRQ00 || :lvJSSJ00") +
                (item != 0 ? S(" AND a.XMBH00 = :lvXMBH00") : QString()) + S(" AND a.KDKS00 = :lvKDKS00 AND F.MZFPID IN ") + kinds +
                S(" ORDER BY a.CZRQ00, a.CZSJ00"),
            binds);
    }
    // Own (1): carried out by the department that ordered it; 2: ordered here, carried out
    // elsewhere; 3: carried out here for another department.
    const QChar slot = c.back();
    // The final branch stands for slot 1, since slot 4 has already returned and other endings were
    // refused.
    const QString who = slot == u'2' ? S("b.KDKSBH = :lvZXKS00 AND b.KDKSBH <> c.ZXKSBH")
                        : slot == u'3' ? S("c.ZXKSBH = :lvZXKS00 AND b.KDKSBH <> c.ZXKSBH")
                                       : S("c.ZXKSBH = :lvZXKS00 AND b.KDKSBH = c.ZXKSBH");
    // The department is bound under this name in all three cases, even in slot 2, where it is
    // compared with the ordering department.
    binds.push_back({S("lvZXKS00"), department});
    // The columns are renamed to those of the fee lines, so callers can show both kinds of result
    // alike. CZRQ00 and CZSJ00 hold the execution date and time here, and the sort uses them.
    return db.query(S("SELECT b.ZYHGHH AS DJH000, e.XMMC00, e.DW0000 AS XMDW00, ") + LabourFees::executedQuantity() +
                        S(" AS XMSL00, a.JJJE00 AS XMDJ00, ") + LabourFees::executedAmount() +
                        S(" AS HJJE00, c.ZXRQ00 AS CZRQ00, c.ZXSJ00 AS CZSJ00, f.BMMC00 AS KDKSMC, g.ZWXM00 AS KSYSXM, h.BMMC00 AS ZXKSMC, "
                          "i.ZWXM00 AS ZXYSXM FROM ") +
                        LabourFees::executionJoins() +
                        S(" LEFT JOIN BM_BMBM00 f ON b.KDKSBH = f.BMBH00 LEFT JOIN BM_YGBM00 g ON b.KDYS00 = g.YGBH00 "
                          "LEFT JOIN BM_BMBM00 h ON c.ZXKSBH = h.BMBH00 LEFT JOIN BM_YGBM00 i ON c.ZXR000 = i.YGBH00 WHERE ") +
                        LabourFees::chargedExecutions() +
                        S(" AND c.ZXRQ00 >= :lvKSRQ00 AND c.ZXRQ00 <= :lvJSRQ00 AND c.ZXRQ00 || c.ZXSJ00 >= :lvKSRQ00 || :lvKSSJ00 "
                          "AND c.ZXRQ00 || c.ZXSJ00 <= :lvJSRQ00 || :lvJSSJ00") +
                        (item != 0 ? S(" AND a.SFXMID = :lvXMBH00") : QString()) + S(" AND ") + who + S(" AND e.MZFPID IN ") + kinds +
                        S(" ORDER BY CZRQ00, CZSJ00"),
                    binds);
}

} // namespace his::cashier
