#pragma once

#include "interfaces/engine/RailwayBridge.h"
#include "platform/core/Ask.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace his::db {
class Connection;
}

// The railway scheme's check of a visit before its fee window opens: the bridge connected, the
// railway card read and the insured person (and, for the chronic kind, his approved special
// diseases) asked of the centre.
namespace his::schemes {

inline const QString RailwayOrdinary = QStringLiteral("广铁普通");
inline const QString RailwayChronic = QStringLiteral("广铁门慢");
inline const QString RailwaySpecial = QStringLiteral("广铁门特");

// What each kind sends and reads.
struct RailwayKindRule {
    QString kind, medicalType;
    int personFn = 0, readFn = 0;
    QString question; // the search dialog's question before the bridge is asked
};
// Nothing for a text that is none of the three kinds.
std::optional<RailwayKindRule> railwayKindRule(const QString& kind);

// The person as the centre answered: the five values the fee window takes, the last row's
// fields for the dialogs, and the approved diseases (chronic kind).
struct RailwayPerson {
    QString cardNo, indiId, lastBalance, idCard, insrCode, corpName;
    interfaces::BridgeRow fields, firstRow;
    std::vector<interfaces::BridgeRow> diseases;
};

// The fee search's connection: once per run (the ready flag of the session).
bool PrepareRailwayBridgeOnce(Ask& ask);
// The railway windows' connection: the table loaded afresh and a login at every use.
bool ConnectRailwayBridge(Ask& ask);

// Card, person query and reading for a kind; nothing when it stops (the bridge told why, or it
// stops silently on a result below "1" or an empty indi_id).
std::optional<RailwayPerson> QueryRailwayPerson(Ask& ask, const RailwayKindRule& kind);

// The person block of the dialogs, by control name: edtbrxm, edtGMSFZH, edtXB, edtGZDW, edtZHYE,
// edtYBKH, edtGWYJB, edtTSZGRQ, edtRYLB, edtMZ, edtZW, edtTSGZ, edtYDAZCS, edtTSBZ.
struct RailwayPersonField {
    const char* control;
    const char* caption;
    const char* field;
};
const std::vector<RailwayPersonField>& railwayPersonFields();
// The shown text of a field ("sex": "0" 女, anything else 男).
QString railwayPersonText(const interfaces::BridgeRow& row, const QString& field);

// The disease list: the header, then one line per row (every field but serial_apply, in the
// dataset's order, each cut to 10 bytes, the disease name to 30).
QString railwayDiseaseHeader();
QString railwayDiseaseLine(const interfaces::BridgeRow& row);

// The picker "选择病种": the choice of at most one approved disease.
class RailwayDiseasePicker {
public:
    explicit RailwayDiseasePicker(std::vector<interfaces::BridgeRow> diseases) : m_diseases(std::move(diseases)) {}
    QStringList lines() const;
    // 选定 with the ticked rows (0 = the first disease): true when the picker closes with OK.
    bool select(const std::vector<int>& ticked, Ask& ask);
    // 取消: true when the picker closes.
    static bool cancel(bool anyTicked, Ask& ask);
    QString DiseaseCode, DiseaseName;

private:
    std::vector<interfaces::BridgeRow> m_diseases;
};

// The visit's diagnosis in the railway catalogue: found is false when the visit has none (the
// window keeps its text); otherwise the mapped code and the hospital's name (both empty without a
// mapping row).
struct RailwayDiagnosis {
    bool found = false;
    QString code, name;
};
RailwayDiagnosis railwayDiagnosis(db::Connection& db, qint64 registrationId);

// The visit doctor's badge number and name; "12345" for each that is unknown.
std::pair<QString, QString> railwayDoctor(db::Connection& db, const QString& doctorId);

} // namespace his::schemes
