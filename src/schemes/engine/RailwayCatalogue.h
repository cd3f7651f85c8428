#pragma once

#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"
#include "platform/db/Value.h"
#include "session/Operator.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace his::db {
class Connection;
}

// The railway centre's catalogue kept in step with the hospital: its treatment items and drugs
// downloaded into BM_YBSFXM_GTYB, and the hospital's railway item mappings not yet approved sent
// to the centre, recorded in BM_PPXX00_GTYB with the centre's verdicts.
namespace his::schemes {

enum class RailwayCatalogueKind { Items, Drugs };

// "Y" for drugs, "N" for treatment items.
QString railwayCatalogueFlag(RailwayCatalogueKind kind);

// The hospital's railway mappings of a kind still waiting for the centre's approval on `today`
// ("YYYYMMDD"): the WHERE text over VW_BM_YBSFDY_GTYB a, with its parameters.
struct RailwayPendingMappings {
    QString where;
    db::Params params;
};
RailwayPendingMappings railwayPendingMappings(RailwayCatalogueKind kind, const QString& today);

// The row sent for one mapping (columns in the order of the upload's dataset).
QStringList railwayUploadRow(const QString& hospitalNo, const db::Row& mapping, const QDate& today,
                             const session::Operator& op);

class RailwayCatalogue {
public:
    RailwayCatalogue(db::Connection& db, Ask& ask, session::Operator op);

    // The bridge's table loaded afresh and logged in; false: "连接广铁医保失败" for the window.
    bool connect();
    // The centre's catalogue of a kind replaces the stored one in one save; false when it stopped
    // (the bridge told why, or its answer was below "1").
    bool download(RailwayCatalogueKind kind);

    enum class Upload { Stopped, NothingPending, Sent };
    Upload upload(RailwayCatalogueKind kind);

private:
    void storeVerdicts(RailwayCatalogueKind kind);

    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_op;
};

} // namespace his::schemes
