/*
 * Lists a visit's unbilled documents and decides which import passes to run and whether orders
 * join the bill at once. specialDiseaseImportTypes yields type numbers of the kind
 * unbilledVisitDocuments takes to choose its disease condition. Only that last function reads the
 * database; the other two work from their arguments alone.
 */
#include "VisitDocuments.h"

#include "platform/db/Connection.h"

#include <stdexcept>

namespace his::charge {

std::vector<UnbilledDocument> unbilledVisitDocuments(db::Connection& c, qint64 patientId, const QString& registrationNo,
                                                     const QString& kind, int type, const QString& chosenDisease)
{
    if (type < 0 || type > 4)
        return {};
    const QString visit = registrationNo.trimmed();
    const QString disease = chosenDisease.trimmed();
    // The conditions common to both halves of the type 2 query are kept apart, so that the second
    // half is held to the same patient, kind and visit.
    QString base = QStringLiteral("SELECT A.DJLSH0, A.ZLDCCF FROM VW_SF_WJZCF A WHERE A.BRID00 = :brid AND A.CFYJBZ = :kind");
    if (!visit.isEmpty())
        base += QStringLiteral(" AND TRIM(A.GHH000) = :ghh");
    QString sql = base;
    if ((type == 1 || type == 2 || type == 3) && !disease.isEmpty())
        sql += QStringLiteral(" AND TRIM(A.TSBZBH) = :tsbz");
    else if (type == 4)
        sql += QStringLiteral(" AND A.TSBZBH IS NULL");
    if (type == 2)
        sql += QStringLiteral(" UNION ALL ") + base + QStringLiteral(" AND A.TSBZBH IS NULL");
    db::Params params{{QStringLiteral("brid"), patientId}, {QStringLiteral("kind"), kind}};
    if (!visit.isEmpty())
        params.push_back({QStringLiteral("ghh"), visit});
    // The disease is bound only when its condition went into the text, keeping parameters and
    // placeholders matched.
    if (sql.contains(QLatin1String(":tsbz")))
        params.push_back({QStringLiteral("tsbz"), disease});
    std::vector<UnbilledDocument> documents;
    for (const db::Row& r : c.query(sql, params))
        documents.push_back({r.str(u"DJLSH0").trimmed(), r.str(u"ZLDCCF").trimmed()});
    return documents;
}

std::vector<int> specialDiseaseImportTypes(const QString& settleType)
{
    bool whole = false;
    const int type = settleType.toInt(&whole);
    if (!whole)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(settleType).toStdString());
    // This compares text, not numbers: "7" gives 2 then 7, "3" gives 3 alone, and "10" gives 10
    // alone because "1" sorts before "5".
    if (settleType >= QLatin1String("5"))
        return {2, type};
    return {type};
}

bool ordersImportAtOnce(bool autoSubmit, qint64 feeClassNo, const QString& insuredShowsOrders, bool diseaseChosen,
                        const QString& chosenDisease)
{
    // A chosen disease without a number holds back only the insured route; automatic submission
    // passes regardless.
    return autoSubmit || (feeClassNo == 3 && insuredShowsOrders == QLatin1String("Y") &&
                          !(diseaseChosen && chosenDisease.trimmed().isEmpty()));
}

} // namespace his::charge
