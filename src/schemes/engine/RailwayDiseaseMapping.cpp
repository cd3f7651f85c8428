/*
 * Reads the hospital's disease entries with their railway codes and writes changed codes back as
 * one save, turning a database error into text for the caller instead of letting it escape.
 */
#include "RailwayDiseaseMapping.h"

#include "platform/db/Connection.h"

namespace his::schemes {

db::ResultSet loadRailwayDiseaseMapping(db::Connection& db, RailwayMappingFilter filter)
{
    // The left join keeps entries whose railway code is missing or unknown; their GTJBMC is null.
    QString sql = QStringLiteral("SELECT a.ICD900, a.JBMC00, a.PYSM00, a.WBSM00, a.GTICD9, b.JBMC00 GTJBMC "
                                 "FROM XT_ICD900 a LEFT JOIN SF_GTICD9 b ON a.GTICD9 = b.GTICD9");
    // An empty code counts as not mapped, as a null one does.
    if (filter == RailwayMappingFilter::Mapped)
        sql += QStringLiteral(" WHERE a.GTICD9 IS NOT NULL AND a.GTICD9 <> ''");
    else if (filter == RailwayMappingFilter::Unmapped)
        sql += QStringLiteral(" WHERE a.GTICD9 IS NULL OR a.GTICD9 = ''");
    return db.query(sql + QStringLiteral(" ORDER BY a.ICD900"));
}

std::optional<QString> saveRailwayDiseaseMapping(db::Connection& db,
                                                 const std::vector<std::pair<QString, QString>>& changes)
{
    try {
        db::SaveScope save(db);
        // Changes run in the order given, so the later of two for one ICD900 wins.
        for (const auto& [icd, code] : changes)
            save.exec(QStringLiteral("UPDATE XT_ICD900 SET GTICD9 = :GTICD9 WHERE ICD900 = :OLD_ICD900"),
                      {{QStringLiteral("GTICD9"), code},
                       {QStringLiteral("OLD_ICD900"), icd}});
        save.commit();
        return std::nullopt;
    } catch (const std::exception& e) {
        // The save scope has already been left without its commit when this runs, so earlier
        // updates of the batch do not stay.
        return QString::fromUtf8(e.what());
    }
}

} // namespace his::schemes
