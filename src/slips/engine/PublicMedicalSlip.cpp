/*
 * Runs statistics procedures whose rows are scratch, and labels the columns that come back. A
 * caller hands over the procedure, its inputs and a reading callback; the callback gets the batch
 * number and has to fetch the rows before the save is rolled back. The group slip takes this path,
 * while captions are worked out separately from field names and the invoice-item table.
 */
#include "PublicMedicalSlip.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::slips {

BatchRun RunStatisticsBatch(db::Connection& db, const QString& procedure, const db::Params& inputs,
                            const std::function<db::ResultSet(qint64 batch)>& read)
{
    BatchRun out;
    db::SaveScope save(db);
    db::StoredProc p(db, procedure);
    for (const auto& [name, value] : inputs)
        p.set(name, value);
    p.execProc();
    // A non-blank AS_YHMSG0 is a refusal: `read` is not called and `done` stays false, which tells
    // it apart from a batch without rows.
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        out.message = p.str(S("AS_YHMSG0"));
        out.detail = p.str(S("AS_SYSMSG"));
        return out;
    }
    out.rows = read(p.integer(S("AD_ID0000")));
    out.done = true;
    // Comes after `read`, because the rollback takes away the rows the query depends on.
    save.rollback();
    return out;
}

QString InvoiceItemCaption(db::Connection& db, const QString& column)
{
    const db::ResultSet r = db.query(S("SELECT XMMC00 FROM BM_FPXM00 WHERE BH0000 = :bh"), {{S("bh"), column.mid(4, 2)}});
    return r.empty() ? QString() : r.first().str(u"XMMC00");
}

// Position decides before the name does. `itemPrefix` and `selfColumn` must be upper case, since
// fields are upper-cased before comparing; a field no branch matches keeps its own name as
// caption.
std::vector<StatColumn> SlipStatColumns(db::Connection& db, const QStringList& fields, const QString& first,
                                        const QString& itemPrefix, const QString& selfColumn)
{
    std::vector<StatColumn> out;
    for (int i = 0; i < fields.size(); ++i) {
        StatColumn c{fields[i], fields[i]};
        const QString f = fields[i].toUpper();
        if (i == 0)
            c.caption = first;
        else if (i == 1)
            c.caption = S("张  数");
        else if (f == u"XMHJ00")
            c.caption = S("合计金额");
        else if (f == selfColumn)
            c.caption = S("自付金额");
        else if (f == u"SJJZ00")
            c.caption = S("实际记帐");
        else if (f == u"BMBH00" || f == u"ID0000")
            c.hidden = true;
        else if (f.startsWith(itemPrefix)) {
            c.caption = InvoiceItemCaption(db, f);
            c.hidden = c.caption.isEmpty();
        }
        c.money = i >= 2 && !c.hidden;
        out.push_back(c);
    }
    return out;
}

BatchRun PublicMedicalGroupSlipRows(db::Connection& db, qint64 slipId)
{
    return RunStatisticsBatch(db, S("SP_SF_GYJZDZBBT"), {{S("AD_JZDH00"), slipId}}, [&](qint64 batch) {
        QString items;
        // Builds ", A.SFXM01" to ", A.SFXM20"; the leading comma lets the list follow the fixed
        // columns directly.
        for (int i = 1; i <= 20; ++i)
            items += S(", A.SFXM%1").arg(i, 2, 10, QLatin1Char('0'));
        // The left join keeps rows without a group in SF_GYJZDH, so the total row (BMBH00 = 9999)
        // does not depend on one.
        return db.query(S("SELECT CASE WHEN A.BMBH00 = 9999 THEN '合  计' ELSE COALESCE((SELECT MIN(C.HZDMC0) FROM BM_GYFPHZ C "
                          "WHERE C.HZDLB0 = B.JZDLB0), '') || '(第' || CAST(B.ZH0000 AS TEXT) || '组)' END AS FZHMC0, "
                          "A.SFXM50, A.XMHJ00, A.YPHJ00, (A.XMHJ00 - A.YPHJ00) AS SJJZ00")
                            + items
                            + S(" FROM BM_YYSFTJ A LEFT JOIN SF_GYJZDH B ON A.SFXM51 = B.GYJZD0 WHERE A.ID0000 = :id ORDER BY A.XH0000"),
                        {{S("id"), batch}});
    });
}

} // namespace his::slips
