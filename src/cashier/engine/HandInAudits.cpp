/*
 * Reads the audit lists and journals of the takings for a report period. Each function joins a
 * period condition with an optional person, badge or department condition into one fragment, then
 * runs it against a view or the payment table. The cashiers listed by journalCashiers supply the
 * "name_badge" texts that the two journals take apart again. Parameters travel with their SQL in
 * the fragment, so the two must be passed on together.
 */
#include "HandInAudits.h"

#include "platform/core/Text.h"

namespace his::cashier {

using tables::HandIns;

namespace {

// An empty name adds no condition. The column goes into the SQL as text and must come from the
// code, while the name is bound as a parameter.
tables::Fragment withName(tables::Fragment f, const QString& column, const QString& name)
{
    if (name.isEmpty())
        return f;
    return f && tables::Fragment{column + S(" = :auditname"), {{S("auditname"), name}}};
}

// The badge of a tree node: every cashier with one for the root, else the text after the first "_".
tables::Fragment badgeOf(const QString& node)
{
    // Everything after the first underscore is the badge, so "name_12_3" gives "12_3", cut to 30
    // characters. The result refers to A.JFCZY0, so the query using it must call the payment table
    // A.
    const QString text = node.trimmed();
    if (text.isEmpty() || text == u"所有收费员")
        return {S("EXISTS (SELECT 1 FROM BM_YGBM00 g WHERE g.YGBH00 = A.JFCZY0 AND NULLIF(TRIM(g.XKH000), '') IS NOT NULL)"), {}};
    return {S("EXISTS (SELECT 1 FROM BM_YGBM00 g WHERE g.YGBH00 = A.JFCZY0 AND g.XKH000 = :badge)"),
            {{S("badge"), text.section(u'_', 1).left(30)}}};
}

// Adds up the rows just fetched instead of asking again, so the total matches the list; the SQL
// must therefore select JFJE00.
Journal journalOf(db::Connection& db, const QString& sql, const db::Params& params)
{
    Journal j;
    j.rows = db.query(sql, params);
    for (const db::Row& r : j.rows)
        j.total += r.money(u"JFJE00");
    return j;
}

} // namespace

AuditList handInAudit(db::Connection& db, const ReportPeriod& p, const QString& cashierName)
{
    // The same condition drives the list and the sums per mode, which keeps the totals line in
    // step with the rows. JKBID0 <> 0 keeps payments already on a sheet.
    const tables::Fragment where =
        withName(tables::Fragment{S("JKBID0 <> 0"), {}} && HandIns::within(p.period(), S("JFRQ00"), S("JFSJ00"), S("au")), S("CZYXM0"),
                 cashierName);
    AuditList a;
    a.rows = db.query(S("SELECT * FROM VW_SF_BRJFXX WHERE ") + where.sql + S(" ORDER BY JFRQ00, JFSJ00, DJH000"), where.params);
    a.totals = S("合计: ");
    for (const db::Row& r : db.query(S("SELECT ZFFSMC, SUM(JFJE00) AS HJJE00 FROM VW_SF_BRJFXX WHERE ") + where.sql + S(" GROUP BY ZFFSMC"),
                                     where.params))
        a.totals += r.str(u"ZFFSMC").trimmed() + u':' + r.money(u"HJJE00").plainText() + S("元  ");
    return a;
}

db::ResultSet handInSheetRows(db::Connection& db, qint64 sheet)
{
    return db.query(S("SELECT * FROM VW_SF_JKB000 WHERE JKDH00 = :jk ORDER BY PJBH00"), {{S("jk"), sheet}});
}

db::ResultSet cashIncomeAudit(db::Connection& db, const ReportPeriod& p, const QString& operatorName)
{
    // A name of blanks alone counts as no name, but any other name is compared untrimmed.
    const tables::Fragment where = withName(tables::Fragment{S("ZFFS00 IN (1, 2, 8)"), {}} &&
                                                HandIns::within(p.period(), S("JFRQ00"), S("JFSJ00"), S("xj")),
                                            S("CZYXM0"), operatorName.trimmed().isEmpty() ? QString() : operatorName);
    return db.query(S("SELECT * FROM VW_SF_XJSRJH WHERE ") + where.sql + S(" ORDER BY JFRQ00, JFSJ00, DJH000"), where.params);
}

db::ResultSet departmentIncomeAudit(db::Connection& db, const ReportPeriod& p, const QString& department)
{
    // Trimmed before both uses, so blanks around the "所有科室" entry or a department name do not
    // matter.
    const QString d = department.trimmed();
    const tables::Fragment where = withName(HandIns::within(p.period(), S("ZXRQ00"), S("ZXSJ00"), S("ks")), S("ZXKSMC"),
                                            d == u"所有科室" ? QString() : d);
    return db.query(S("SELECT * FROM VW_SF_KSSRJH WHERE ") + where.sql + S(" ORDER BY ZXRQ00, ZXSJ00, DJH000"), where.params);
}

QStringList incomeDepartments(db::Connection& db)
{
    QStringList names;
    for (const db::Row& r : db.query(S("SELECT BMMC00 FROM VW_SF_KSSRMC ORDER BY BMBH00")))
        names << r.str(u"BMMC00").trimmed();
    return names;
}

std::vector<JournalCashier> journalCashiers(db::Connection& db, const ReportPeriod& p, bool bankCards)
{
    const tables::Fragment taken = HandIns::within(p.period(), S("A.JFRQ00"), S("A.JFSJ00"), S("jc"));
    std::vector<JournalCashier> list;
    // COALESCE is needed because joining a null name or badge with || would make the whole text
    // null. Bank-card mode selects by payment mode alone; otherwise any payment with a non-zero
    // amount brings its cashier in.
    for (const db::Row& r : db.query(S("SELECT DISTINCT COALESCE(B.ZWXM00, '') || '_' || COALESCE(B.XKH000, '') AS XM0000, B.YGBH00 "
                                       "FROM SF_BRJFB0 A JOIN BM_YGBM00 B ON B.YGBH00 = A.JFCZY0 WHERE ") +
                                         taken.sql + (bankCards ? S(" AND A.ZFFS00 = 8") : S(" AND A.JFJE00 <> 0")) +
                                         S(" ORDER BY B.YGBH00"),
                                     taken.params))
        list.push_back({r.str(u"XM0000").trimmed(), r.integer(u"YGBH00")});
    return list;
}

Journal cashJournal(db::Connection& db, const ReportPeriod& p, const QString& node, bool cashOnly)
{
    // Both parts refer to alias A, which is SF_BRJFB0 in the query below.
    const tables::Fragment where = badgeOf(node) && HandIns::within(p.period(), S("A.JFRQ00"), S("A.JFSJ00"), S("cj"));
    // The left joins keep a payment that has no receipt, receipt type or currency row, so it still
    // counts in the total.
    return journalOf(db,
                     S("SELECT C.WBHLMC, B.PJXH00, T.PLMC00, (SELECT d.BRXM00 FROM BM_BRXXB0 d WHERE d.BRID00 = A.BRID00) AS XM0000, "
                       "A.DJH000, A.JFRQ00, A.JFSJ00, A.JFJE00, A.ZFFSMC, A.CZYXM0, A.WBHLJE, A.ZPKHYH, A.ZPH000, A.ZFFS00 "
                       "FROM SF_BRJFB0 A LEFT JOIN SF_PJSYQK B ON B.PJH000 = A.PJH000 LEFT JOIN BM_PJLXB0 T ON T.PLBH00 = B.PLBH00 "
                       "LEFT JOIN BM_WBHLB0 C ON C.WBHLID = A.WBHLID WHERE A.JFJE00 <> 0 AND ") +
                         where.sql + (cashOnly ? S(" AND A.ZFFS00 = 1") : QString()) + S(" ORDER BY A.DJH000"),
                     where.params);
}

Journal bankCardJournal(db::Connection& db, const ReportPeriod& p, const QString& node)
{
    // The receipt is matched here through FZPJH0 and by an inner join, unlike in cashJournal: a
    // payment without such a receipt is neither listed nor totalled.
    const tables::Fragment where = badgeOf(node) && HandIns::within(p.period(), S("A.JFRQ00"), S("A.JFSJ00"), S("bj"));
    return journalOf(db,
                     S("SELECT C.WBHLMC, B.PJXH00, T.PLMC00, B.XM0000, A.ZPKHYH, A.ZPZH00, A.JFJE00, A.JFRQ00, A.CZYXM0, A.DJH000 "
                       "FROM SF_BRJFB0 A JOIN SF_PJSYQK B ON B.FZPJH0 = A.PJH000 LEFT JOIN BM_PJLXB0 T ON T.PLBH00 = B.PLBH00 "
                       "LEFT JOIN BM_WBHLB0 C ON C.WBHLID = A.WBHLID WHERE A.JFJE00 <> 0 AND A.ZFFS00 = 8 AND ") +
                         where.sql + S(" ORDER BY A.JFRQ00, A.DJH000"),
                     where.params);
}

} // namespace his::cashier
