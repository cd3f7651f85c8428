/*
 * Turns database rows into the key=value lines and value lists of an insurance request, and adds
 * up what a settlement was reduced by. Section values and item values both pass through
 * RequestNumberText, so they write numbers alike. Lines are appended to the caller's list, so the
 * order of the calls is the order of the request text. Disease keys are placed by the class that
 * GetSpecialDiseaseClass looks up.
 */
#include "InsuranceRequestRows.h"
#include "platform/core/GbkCut.h"

#include "InsuranceExchange.h"
#include "platform/core/Text.h"
#include "InsuranceRules.h"
#include "platform/db/Connection.h"

namespace his::interfaces {

namespace {
} // namespace

QString RequestNumberText(Money amount)
{
    QString t = amount.toString(4);
    // The test for the point protects whole numbers: "100.0000" shrinks to "100." and then "100",
    // where the loop stops before it can eat the zeros of 100.
    while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.')))
        t.chop(1);
    return t;
}

void AppendSummarySections(db::Connection& db, QStringList& lines, const QString& table, qint64 runId, bool ownCard)
{
    // The table name is one of the program's two work tables, never outside input.
    Q_ASSERT(table == u"BM_SFCF00_TEMP00" || table == u"BM_SFCF00_TEMP01");
    for (const char* flag : {"Y", "N"}) {
        const db::ResultSet rows = db.query(S("SELECT NAME00, VALUE0 FROM ") + table
                                                + S(" WHERE ID0000 = :lvID0000 AND BZ0000 = :bz ORDER BY NAME00"),
                                            {{S("lvID0000"), runId}, {S("bz"), S(flag)}});
        if (rows.empty())
            continue;
        const bool insured = QString::fromLatin1(flag) == u"Y";
        lines << (insured ? (ownCard ? S("[yb0000]") : S("[nh0000]")) : (ownCard ? S("[fyb000]") : S("[fnh000]")));
        for (const db::Row& r : rows)
            lines << r.str(u"NAME00").trimmed() + u'=' + RequestNumberText(r.money(u"VALUE0"));
    }
}

QStringList RequestItemValues(db::Connection& db, const db::Row& r, bool invoiceCode)
{
    QString invoice = r.str(u"FPXMMC").trimmed();
    if (invoiceCode) {
        const db::ResultSet code =
            db.query(S("SELECT BH0000 FROM BM_YBFPXM WHERE XMMC00 = :lvXMMC00"), {{S("lvXMMC00"), invoice}});
        // An item without a row in BM_YBFPXM keeps its own invoice name.
        if (!code.empty())
            invoice = code.first().str(u"BH0000").trimmed();
    }
    const QString size = r.str(u"XMGG00").trimmed(), unit = r.str(u"XMDW00").trimmed();
    return {r.str(u"XMBH00").trimmed(),
            r.str(u"SFYB00").trimmed(),
            invoice,
            text::leftGbkBytes(r.str(u"XMMC00").trimmed(), 50),
            size.isEmpty() ? S("次") : size,
            unit.isEmpty() ? S("次") : unit,
            RequestNumberText(r.money(u"XMDJ00")),
            RequestNumberText(r.money(u"XMSL00")),
            RequestNumberText(r.money(u"XMJE00"))};
}

void AppendDiseaseKeys(QStringList& lines, const QString& code, bool splitKeys, const QString& centreClass)
{
    if (!splitKeys) {
        lines << S("bqbm00=") + code;
        return;
    }
    const QString cls = GetSpecialDiseaseClass(code, centreClass);
    // Split keys are both written every time, the unused one blank. Class "2" moves the code to
    // dbzbm0; a code not listed (class "0") stays in bqbm00.
    if (cls == u"-1")
        lines << S("bqbm00=") << S("dbzbm0=");
    else if (cls == u"2")
        lines << S("bqbm00=") << S("dbzbm0=") + code;
    else
        lines << S("bqbm00=") + code << S("dbzbm0=");
}

Money SettlementReductions(db::Connection& db, qint64 settlementNo)
{
    // Reduction lines carry negative amounts, so a line of -5.00 counts as 5.00. UNION ALL
    // matters: with plain UNION two equal sums, 5 and 5, would merge and give 5 instead of 10.
    return db
        .queryValue(S("SELECT COALESCE(SUM(JMJE00), 0) FROM (SELECT COALESCE(SUM(-a.HJJE00), 0) AS JMJE00 FROM SF_FYMX00 a, "
                      "SF_BRFY00 b WHERE a.DJH000 = b.DJH000 AND b.JZDH00 = :lvJZDH00 AND a.XMBH00 > 9999999900 "
                      "AND a.XMBH00 < 9999999990 UNION ALL SELECT COALESCE(SUM(a.JMJE00), 0) AS JMJE00 FROM SF_FYMX00 a, "
                      "SF_BRFY00 b WHERE a.DJH000 = b.DJH000 AND b.JZDH00 = :lvJZDH00 AND a.JMBZ00 = '4') t"),
                    {{S("lvJZDH00"), settlementNo}})
        .toMoney();
}

} // namespace his::interfaces
