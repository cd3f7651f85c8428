/*
 * Works out amounts by department for a period, branch and kind, stores them in SF_ZYTSLF and
 * reads them back for display. compute replaces the stored rows of its key, stored tells whether
 * that key has rows, and show sets kinds "0" and "1" side by side. show calculates nothing, so
 * both kinds must have been computed for the same dates and branch. All three pass the branch
 * through tcmBranch, so a blank branch and "0" share one key.
 */
#include "TcmIncome.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <cmath>
#include <map>

namespace his::reports {

namespace {

// One branch id form: trimmed, "0" for every branch.
QString tcmBranch(const QString& branch)
{
    const QString b = branch.trimmed();
    return b.isEmpty() ? S("0") : b;
}

} // namespace

// Looks for rows, so a key whose computation found no department also answers false.
bool TcmIncome::stored(const Key& key) const
{
    return m_db.queryValue(S("SELECT COUNT(*) FROM SF_ZYTSLF WHERE YYID00 = :yy AND KDZXBZ = :kind AND KSRQ00 = :d1 AND JZRQ00 = :d2"),
                           {{S("yy"), tcmBranch(key.branch)}, {S("kind"), key.kind}, {S("d1"), key.from}, {S("d2"), key.to}})
               .toInt()
           > 0;
}

void TcmIncome::compute(const Key& key)
{
    const QString branch = tcmBranch(key.branch);
    const db::Params period{{S("d1"), key.from}, {S("d2"), key.to}, {S("yy"), branch}};
    struct Dept {
        QString name;
        Money amount;
    };
    // Collects one total for each department, ordered by number; the inserts below follow that
    // order.
    std::map<qint64, Dept> depts;
    if (key.kind == u"1") {
        // Each execution at line quantity x price x charge count x executions / ordered quantity.
        for (const db::Row& r : m_db.query(S("SELECT c.ZXKSBH AS KS, h.BMMC00 AS MC, a.SL0000 AS SL, a.JJJE00 AS JJ, a.SFCS00 AS CS, "
                                             "c.ZXCS00 AS ZX, b.SL0000 AS DS FROM YJ_YWJJ00 a "
                                             "JOIN YJ_YW0000 b ON b.YJDJH0 = a.YJDJH0 JOIN YJ_YWZXJL c ON c.YJDJH0 = b.YJDJH0 "
                                             "JOIN BM_YYSFXM e ON e.SFXMID = a.SFXMID JOIN BM_ZYTS j ON j.ID00 = e.GJBM00 "
                                             "JOIN BM_BMBM00 h ON h.BMBH00 = c.ZXKSBH "
                                             "WHERE b.SFDJH0 > 0 AND c.ZXRQ00 BETWEEN :d1 AND :d2 AND (TRIM(h.YYID00) = :yy OR '0' = :yy)"),
                                           period)) {
            const double ordered = r.number(u"DS");
            // An order of no quantity values its executions at nothing rather than dividing by zero.
            if (ordered == 0)
                continue;
            // units() counts hundredths of a fen, hence the division by 100. A price of 12.50 is
            // 1250 fen; with quantity 2, charge count 1, 3 executions and 6 ordered, 1250 x 2 x 1
            // x 3 / 6 gives 1250 fen. Each row is rounded to a whole fen before it is added, so
            // the total is a sum of rounded amounts.
            const long double fen = (long double)r.money(u"JJ").units() / 100.0L * r.number(u"SL") * r.number(u"CS") * r.number(u"ZX") / ordered;
            Dept& d = depts[r.integer(u"KS")];
            d.name = r.str(u"MC");
            d.amount += Money::fromFen(std::llround(fen));
        }
    } else {
        for (const db::Row& r : m_db.query(S("SELECT h.BMBH00 AS KS, h.BMMC00 AS MC, SUM(t.HJJE00) AS JE FROM SF_FYMX00 t "
                                             "JOIN BM_BMBM00 h ON h.BMBH00 = t.KDKS00 JOIN BM_ZYTS j ON j.ID00 = t.GJBM00 "
                                             "WHERE t.CZRQ00 BETWEEN :d1 AND :d2 AND (TRIM(h.YYID00) = :yy OR '0' = :yy) "
                                             "GROUP BY h.BMBH00, h.BMMC00"),
                                           period))
            depts[r.integer(u"KS")] = {r.str(u"MC"), r.money(u"JE")};
    }
    // Opened only after the reads, which keeps the save short. The delete and the inserts commit
    // together, so computing a key again replaces its rows instead of doubling them.
    db::SaveScope save(m_db);
    const db::Params k{{S("yy"), branch}, {S("kind"), key.kind}, {S("d1"), key.from}, {S("d2"), key.to}};
    save.exec(S("DELETE FROM SF_ZYTSLF WHERE YYID00 = :yy AND KDZXBZ = :kind AND KSRQ00 = :d1 AND JZRQ00 = :d2"), k);
    for (const auto& [no, d] : depts) {
        db::Params p = k;
        p.push_back({S("ks"), no});
        p.push_back({S("mc"), d.name});
        p.push_back({S("je"), d.amount});
        save.exec(S("INSERT INTO SF_ZYTSLF (YYID00, KSRQ00, JZRQ00, KSBH00, KSMC00, HJJE00, KDZXBZ) VALUES (:yy, :d1, :d2, :ks, :mc, :je, :kind)"), p);
    }
    save.commit();
}

db::ResultSet TcmIncome::show(const QString& branch, const QString& branchLabel, const QString& from, const QString& to) const
{
    // Each half fills the other kind's column with 0, so a department stored under one kind only
    // still gets its row. Stored amounts of 500 for kind "0" and 300 for kind "1" become one row
    // with 500 and 300. The name is part of the grouping, so a department stored under two names
    // shows twice. Branch "0" reads the rows computed for all branches together; it does not add
    // up those of single branches.
    return m_db.query(S("SELECT CAST(:yyjc AS TEXT) AS YYJC00, KSMC00, SUM(KDJE00) AS KDJE00, SUM(ZXJE00) AS ZXJE00 FROM ("
                        "SELECT KSBH00, KSMC00, HJJE00 AS KDJE00, 0 AS ZXJE00 FROM SF_ZYTSLF "
                        "WHERE JZRQ00 = :d2 AND KSRQ00 = :d1 AND KDZXBZ = '0' AND YYID00 = :yy "
                        "UNION ALL SELECT KSBH00, KSMC00, 0 AS KDJE00, HJJE00 AS ZXJE00 FROM SF_ZYTSLF "
                        "WHERE JZRQ00 = :d2 AND KSRQ00 = :d1 AND KDZXBZ = '1' AND YYID00 = :yy) t "
                        "GROUP BY KSBH00, KSMC00 ORDER BY KSMC00"),
                      {{S("yyjc"), branchLabel}, {S("d1"), from}, {S("d2"), to}, {S("yy"), tcmBranch(branch)}});
}

} // namespace his::reports
