/*
 * Has a stored procedure compute the statistics, reads the resulting rows back by the run number
 * it returns, and supplies the column captions. UnitStatColumns labels the leading columns by
 * position, so it needs the fields in the order in which RunUnitStatistics selects them.
 */
#include "UnitStatistics.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::accounts {

UnitStatRun RunUnitStatistics(db::Connection& db, const UnitStatRange& range)
{
    UnitStatRun out;
    // Declared outside the block because the number outlives the save and selects the rows
    // afterwards.
    qint64 run = 0;
    {
        db::SaveScope save(db);
        db::StoredProc p(db, S("SP_SF_TYBRFY_TJ0000"));
        p.set(S("AS_KSRQ00"), range.fromDate);
        p.set(S("AS_KSSJ00"), range.fromTime);
        p.set(S("AS_JSRQ00"), range.toDate);
        p.set(S("AS_JSSJ00"), range.toTime);
        p.set(S("AS_TYDWMC"), range.unitName.trimmed().isEmpty() ? S("0") : range.unitName.trimmed());
        p.execProc();
        // A message that is not blank means refusal: returning here skips the commit and leaves
        // done false.
        if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            out.message = p.str(S("AS_YHMSG0"));
            out.detail = p.str(S("AS_SYSMSG"));
            return out;
        }
        run = p.integer(S("AD_ID0000"));
        save.commit();
    }
    // The number is padded to two digits, so 7 becomes ", A.GHKS07".
    QString items;
    for (int i = 1; i <= 30; ++i)
        items += S(", A.GHKS%1").arg(i, 2, 10, QLatin1Char('0'));
    // The total row carries DYID00 9999999999, and the left join keeps it without a patient. ORDER
    // BY 1 sorts by the CASE result, so its caption is ordered as text among the record numbers.
    out.rows = db.query(S("SELECT CASE WHEN A.DYID00 = 9999999999 THEN '合计' ELSE B.BRBLH0 END AS BRBLH0, B.BRXM00, B.BRXB00, "
                          "A.GHRQ00, A.XMHJ00, A.GHKS99")
                            + items
                            + S(" FROM BM_GHKSTJ A LEFT JOIN BM_BRXXB0 B ON A.DYID00 = B.BRID00 WHERE A.ID0000 = :lvID0000 "
                                "ORDER BY 1, A.GHRQ00"),
                        {{S("lvID0000"), run}});
    out.done = true;
    return out;
}

std::vector<UnitStatColumn> UnitStatColumns(db::Connection& db, const QStringList& fields)
{
    static const QStringList fixed{S("病历号"), S("姓名"), S("性别"), QString(), S("合计")};
    std::vector<UnitStatColumn> out;
    for (int i = 0; i < fields.size(); ++i) {
        const QString& f = fields[i];
        UnitStatColumn c{f, i < fixed.size() ? fixed[i] : QString(), f == u"BRXB00" || f == u"GHRQ00"};
        // The last two characters are the invoice item's code: GHKS07 looks up "07". A code
        // without an item hides the column.
        if (f.startsWith(u"GHKS")) {
            const db::ResultSet item = db.query(S("SELECT XMMC00 FROM BM_FPXM00 WHERE BH0000 = :bh"), {{S("bh"), f.right(2)}});
            c.label = item.empty() ? QString() : item[0].str(u"XMMC00");
            c.hidden = item.empty();
        }
        out.push_back(c);
    }
    return out;
}

} // namespace his::accounts
