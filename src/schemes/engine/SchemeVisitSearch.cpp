/*
 * Builds the registration search as one SQL statement and interprets its rows for the list. The
 * key's numbers become conditions, the family and mode decide which filters or extra half are
 * added, and an outer query attaches the waiting-documents flag that the colouring reads later.
 * Conditions and parameters are gathered side by side, so a named placeholder and its value must
 * be added under the same test. Two smaller queries look up a registration's class limit and a
 * card's latest usable date.
 */
#include "SchemeVisitSearch.h"

#include "charge/engine/VisitSearchFilters.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"

namespace his::schemes {

namespace {

// Shared by the search and the latest-date query; both must call the view A and bind :card. Only
// cards with ZT0000 '1' count.
const QString CardCondition =
    QStringLiteral(" AND A.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");

} // namespace

db::ResultSet searchSchemeVisits(db::Connection& db, const SchemeSearchKey& key, const QDateTime& now)
{
    const bool panyu = key.family == SchemeSearchFamily::Panyu;
    const bool charge = key.mode == SchemeChargeMode;
    const bool agency = key.mode == SchemeAgencyMode;
    const bool correction = key.mode == SchemeCorrectionMode;
    const bool refund = key.mode == SchemeRefundMode;
    QString cond;
    db::Params params;
    // Card numbers are stored and compared without their blank padding.
    if (key.byCard) {
        if (!key.cardNo.trimmed().isEmpty()) {
            cond += CardCondition;
            params.emplace_back(QStringLiteral("card"), key.cardNo.trimmed());
        }
    } else {
        if (!key.registrationNo.trimmed().isEmpty()) {
            cond += QStringLiteral(" AND A.GHH000 LIKE :ghh ESCAPE '\\'");
            // The typed text is escaped before the wildcard is added, so \"12_\" finds numbers
            // starting with those three characters and the underscore matches nothing else.
            params.emplace_back(QStringLiteral("ghh"), db::escapeLike(key.registrationNo.trimmed()) + QLatin1Char('%'));
        }
        if (!key.recordNo.trimmed().isEmpty()) {
            cond += QStringLiteral(" AND A.BRBLH0 LIKE :blh ESCAPE '\\'");
            params.emplace_back(QStringLiteral("blh"), db::escapeLike(key.recordNo.trimmed()) + QLatin1Char('%'));
        }
    }
    if (!key.invoiceRegistrationNo.trimmed().isEmpty()) {
        cond += QStringLiteral(" AND A.GHH000 = :fpghh");
        params.emplace_back(QStringLiteral("fpghh"), key.invoiceRegistrationNo.trimmed());
    }
    bool numeric = false;
    const qint64 checkup = key.checkupRegType.trimmed().toLongLong(&numeric);
    const bool checkupHalf = panyu && charge;
    // Bound only in the modes whose SQL names :tjlb. Charge mode uses it in both halves of the
    // union but it is added once. Text that is not a number becomes -1.
    if (checkupHalf || (panyu && !correction && !refund))
        params.emplace_back(QStringLiteral("tjlb"), numeric ? checkup : qint64(-1));

    // Kept apart from the filtered list because the check-up half below starts from it again, with
    // the key's conditions but without the validity and date limits.
    const QString base = QStringLiteral(" SELECT * FROM VW_SF_BRGH00 A WHERE A.SFYY00 = 'N' AND A.THRQ00 IS NULL ") + cond;
    QString listed = base;
    if ((correction || refund) && key.correctedVisitsOnly)
        listed += charge::correctedVisitsFilter(refund);
    // For Panyu the validity limit covers every mode but correction and refund, unless expired
    // visits are shown. For Guangzhou it covers charge and agency only, and showExpired has no
    // say.
    const bool valid = panyu ? (!correction && !refund && !key.showExpired) : (charge || agency);
    if (panyu && !correction && !refund)
        listed += QStringLiteral(" AND A.GHLB00 <> :tjlb");
    if (valid) {
        listed += QStringLiteral(" AND A.GHRQ00 > ") + charge::visitValidSinceSql(db, QStringLiteral("chargeday"), 0);
        params.emplace_back(QStringLiteral("chargeday"), charge::visitChargingDay(now));
    }
    // Both days are included and sent as eight digits: 5 March 2024 becomes 20240305.
    listed += QStringLiteral(" AND A.GHRQ00 >= :dfrom AND A.GHRQ00 <= :dto");
    params.emplace_back(QStringLiteral("dfrom"), key.from.toString(QStringLiteral("yyyyMMdd")));
    params.emplace_back(QStringLiteral("dto"), key.to.toString(QStringLiteral("yyyyMMdd")));
    // UNION ALL cannot list a visit twice here: this half takes only the check-up class, which the
    // other half excludes.
    if (checkupHalf)
        listed = base +
                 QStringLiteral(" AND A.GHID00 IN (SELECT MAX(GHID00) FROM VW_SF_BRGH00 WHERE GHLB00 = :tjlb "
                                "AND BRID00 = A.BRID00) UNION ALL ") +
                 listed;
    // The waiting documents are read with the list, not per drawn row.
    const QString sql =
        QStringLiteral("SELECT Q.*, CASE WHEN Q.YBGHH0 <> '0' AND EXISTS (SELECT 1 FROM VW_SF_WJZCF W "
                       "WHERE W.BRID00 = Q.BRID00 AND W.GHH000 = Q.GHH000) THEN 1 ELSE 0 END AS WJZCF0 FROM (") +
        listed + QStringLiteral(") Q ORDER BY Q.GHH000 DESC");
    return db.query(sql, params);
}

std::vector<SchemeRowColour> schemeListColours(const db::ResultSet& rows, SchemeListColours rule, bool markDocuments)
{
    const bool many = rows.size() > 1;
    std::vector<SchemeRowColour> out(size_t(rows.size()), SchemeRowColour::Plain);
    for (int r = 0; r < rows.size(); ++r) {
        const db::Row& row = rows[r];
        const bool insured = row.str(u"YBGHH0").trimmed() != QLatin1String("0");
        // \"0\" in YBGHH0 means no insurer's visit number. A lone insured visit stays plain under
        // the Guangzhou and railway rules, but is red under Panyu's if no documents wait.
        const bool red = rule == SchemeListColours::Panyu ? insured && row.integer(u"WJZCF0") == 0 : many && insured;
        const bool fuchsia = rule != SchemeListColours::Guangzhou && markDocuments && many && row.integer(u"SFYJCF") != 0;
        // Fuchsia is tested first, so a row that meets both conditions is not red. Its test reads
        // SFYJCF, while red reads WJZCF0.
        out[size_t(r)] = fuchsia ? SchemeRowColour::Fuchsia : red ? SchemeRowColour::Red : SchemeRowColour::Plain;
    }
    return out;
}

bool schemeRowSelectable(const db::Row& row, SchemeSearchFamily family)
{
    // Only the Guangzhou family is held to the number; in the Panyu family every row can be
    // chosen.
    return family == SchemeSearchFamily::Panyu || row.str(u"YBGHH0").trimmed() != QLatin1String("0");
}

int schemeRegKindLimit(db::Connection& db, const QString& registrationNo)
{
    // The column is trimmed as well as the parameter, so blank padding on either side does not
    // hide the registration.
    const db::ResultSet limit = db.query(
        QStringLiteral("SELECT b.GHQXBZ FROM SF_BRXXB0 a, BM_GHLBB0 b WHERE a.GHLB00 = b.LBBH00 AND TRIM(a.GHH000) = :lvGHH000"),
        {{QStringLiteral("lvGHH000"), registrationNo.trimmed()}});
    return limit.empty() ? 0 : int(limit.first().integer(u"GHQXBZ"));
}

QString latestUsableRegistrationDate(db::Connection& db, const QString& cardNo, const QDateTime& now)
{
    // The same validity rule as the search, but with 14 passed where the search passes 0. The card
    // condition applies even when the number is blank.
    const db::ResultSet rs = db.query(
        QStringLiteral("SELECT MAX(A.GHRQ00) GHRQ00 FROM VW_SF_BRGH00 A WHERE A.SFYY00 = 'N' AND A.THRQ00 IS NULL"
                       " AND A.GHRQ00 > ") + charge::visitValidSinceSql(db, QStringLiteral("chargeday"), 14) + CardCondition,
        {{QStringLiteral("chargeday"), charge::visitChargingDay(now)}, {QStringLiteral("card"), cardNo.trimmed()}});
    return rs.empty() ? QString() : rs.first().str(u"GHRQ00").trimmed();
}

} // namespace his::schemes
