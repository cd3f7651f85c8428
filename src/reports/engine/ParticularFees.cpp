/*
 * Keeps the named sets of charge items in XT_TSTJXM and sums a period's fee lines for one of them.
 * An instance works for one statistic object, and each statement it sends is bound to it, so the
 * sets of one object stay apart from those of another. list() hands out rows that carry their
 * stored key; after editing they come back to save(), which tells new, changed and untouched rows
 * apart by that key. statistic() reads the lines by set name, and sheet() turns its rows into the
 * cross sheet.
 */
#include "ParticularFees.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "server/tables/FeeLines.h"

namespace his::reports {

QString statisticObject(const QString& systemCode)
{
    return systemCode.trimmed() == u"4" ? S("0") : S("1");
}

std::vector<FeeSetRow> ParticularFeeSets::list()
{
    std::vector<FeeSetRow> out;
    // The inner join leaves out a row whose item is not in BM_YYSFXM.
    for (const db::Row& r : m_db.query(S("SELECT a.BBMC00, a.SFXMID, b.XMMC00, a.TJDX00 FROM XT_TSTJXM a JOIN BM_YYSFXM b ON a.SFXMID = b.SFXMID "
                                         "WHERE a.TJDX00 = :o ORDER BY a.BBMC00, a.SFXMID"),
                                       {{S("o"), m_object}})) {
        FeeSetRow row{r.str(u"BBMC00").trimmed(), r.integer(u"SFXMID"), r.str(u"XMMC00").trimmed(), {}};
        // Remembers the key before any editing. save() and deleteRow() find the stored row by it,
        // and save() inserts a row that has none.
        row.read = std::pair{row.name, row.item};
        out.push_back(row);
    }
    return out;
}

QStringList ParticularFeeSets::reportNames()
{
    QStringList names;
    // A set has one row per item, hence the DISTINCT.
    for (const db::Row& r : m_db.query(S("SELECT DISTINCT BBMC00 FROM XT_TSTJXM WHERE TJDX00 = :o ORDER BY BBMC00"), {{S("o"), m_object}}))
        names << r.str(u"BBMC00").trimmed();
    return names;
}

ParticularFeeSets::SaveResult ParticularFeeSets::save(const std::vector<FeeSetRow>& rows, const std::vector<FeeSetRow>& removed)
{
    // All rows are checked before the first statement, so a refusal leaves the table as it was,
    // the removed rows included. Item 0 is what a new FeeSetRow starts with and counts as no item
    // chosen.
    for (int i = 0; i < int(rows.size()); ++i) {
        // A blank name is refused, not taken as a deletion.
        if (rows[size_t(i)].name.trimmed().isEmpty())
            return {false, S("报表名称必须！"), i};
        if (rows[size_t(i)].itemName.trimmed().isEmpty() || rows[size_t(i)].item == 0)
            return {false, S("收费项目必须！"), i};
    }
    db::SaveScope save(m_db);
    // Deletes go first, so that a name and item taken off can be entered again in the same save. A
    // removed row that was never stored has nothing to delete.
    for (const FeeSetRow& r : removed)
        if (r.read)
            save.exec(S("DELETE FROM XT_TSTJXM WHERE BBMC00 = :n AND SFXMID = :i AND TJDX00 = :o"),
                      {{S("n"), r.read->first}, {S("i"), r.read->second}, {S("o"), m_object}});
    for (const FeeSetRow& r : rows) {
        const db::Params p{{S("n"), r.name.trimmed()}, {S("i"), r.item}, {S("o"), m_object}};
        if (!r.read) {
            save.exec(S("INSERT INTO XT_TSTJXM (BBMC00, SFXMID, TJDX00) VALUES (:n, :i, :o)"), p);
        } else if (r.read->first != r.name.trimmed() || r.read->second != r.item) {
            // The row is found by its old key and given the new one: an item changed from 12 to 15
            // binds :oi = 12 and :i = 15. A row whose name and item are unchanged sends nothing.
            db::Params u = p;
            u.push_back({S("on"), r.read->first});
            u.push_back({S("oi"), r.read->second});
            save.exec(S("UPDATE XT_TSTJXM SET BBMC00 = :n, SFXMID = :i, TJDX00 = :o WHERE BBMC00 = :on AND SFXMID = :oi AND TJDX00 = :o"), u);
        }
    }
    save.commit();
    return {true, {}, -1};
}

bool ParticularFeeSets::deleteRow(const FeeSetRow& row)
{
    // A row that was never stored is answered with false, without touching the database.
    if (!row.read)
        return false;
    db::SaveScope save(m_db);
    save.exec(S("DELETE FROM XT_TSTJXM WHERE BBMC00 = :n AND SFXMID = :i AND TJDX00 = :o"),
              {{S("n"), row.read->first}, {S("i"), row.read->second}, {S("o"), m_object}});
    save.commit();
    return true;
}

ParticularFeeSets::Statistic ParticularFeeSets::statistic(const QDate& from, const QDate& to, const QString& name, bool ordering)
{
    Statistic s;
    // Column names cannot be bound, so they are put into the SQL text. The text already has the
    // "A.", which mid(2) takes off: "A.KDKS00" goes in as "KDKS00".
    const QString dept = ordering ? S("A.KDKS00") : S("A.ZXKS00"), doctor = ordering ? S("A.KDYS00") : S("A.ZXYS00");
    try {
        // The items are matched with IN, so the set never multiplies a fee line. Lines whose
        // department or doctor is not in its table are left out by the joins.
        s.rows = m_db.query(tables::FeeLines::days(S("f"), S("t"))
                                + S("SELECT SUM(A.HJJE00) AS HJJE00, A.XMMC00, B.BMMC00, C.ZWXM00 FROM FYRQ D JOIN SF_FYMX00 A ON A.CZRQ00 = D.RQ "
                                    "JOIN BM_BMBM00 B ON A.%1 = B.BMBH00 JOIN BM_YGBM00 C ON A.%2 = C.YGBH00 WHERE A.CZRQ00 BETWEEN :f AND :t "
                                    "AND A.XMBH00 IN (SELECT SFXMID FROM XT_TSTJXM WHERE BBMC00 = :n AND TJDX00 = :o) "
                                    "GROUP BY A.XMMC00, B.BMMC00, C.ZWXM00 ORDER BY B.BMMC00, C.ZWXM00, A.XMMC00")
                                      .arg(dept.mid(2), doctor.mid(2)),
                            {{S("f"), from.toString(S("yyyyMMdd"))}, {S("t"), to.toString(S("yyyyMMdd"))}, {S("n"), name}, {S("o"), m_object}});
    } catch (const db::DbError& e) {
        // A database error comes back as text with the rows left empty, so callers must look at ok
        // first; other exceptions pass through.
        s.ok = false;
        s.error = e.text();
    }
    return s;
}

CrossSheet ParticularFeeSets::sheet(const db::ResultSet& rows, const QDate& from, const QDate& to, const QDate& today,
                                  const QString& operatorName)
{
    // Department and doctor together identify a row, the item names make the columns, and HJJE00
    // fills the cells.
    const Pivot p = buildPivot(rows, {{S("BMMC00"), S("ZWXM00")}, S("XMMC00"), S("HJJE00")});
    const QString dates = S("yyyy-MM-dd");
    return particularFeeSheet(p, S("特定费用统计报表"),
                            S("日期：") + from.toString(dates) + S("至") + to.toString(dates) + S("    打印日期：") + today.toString(dates)
                                + S("    打印人：") + operatorName);
}

} // namespace his::reports
