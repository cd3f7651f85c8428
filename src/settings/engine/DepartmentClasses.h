#pragma once

#include "platform/core/Ask.h"
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <optional>
#include <utility>

// The registration classes each department offers (BM_KSGHDY), edited through
// SP_SF_KSGHDY_EDIT00. A department must be picked from the look-up: a name typed but not picked
// names no department and is refused.
namespace his::settings {

struct DepartmentClassEntry {
    qint64 department = 0;      // the picked department; 0 when none was picked
    QString departmentName;     // as the edit shows it
    qint64 registrationClass = 0;
    QString className;
    bool exclusive = false;     // "本科室专用"
};

class DepartmentClasses {
public:
    explicit DepartmentClasses(db::Connection& db);
    const db::ResultSet& rows() const { return m_rows; }
    int current() const { return m_current; }
    QString mode() const { return m_mode; }
    void reload(int row = 0);
    void select(int row);
    DepartmentClassEntry entryOf(int row) const;
    // The classes offered: name and number, from VW_BM_GHLBB0.
    db::ResultSet classes();
    void add(Ask& ask, const DepartmentClassEntry& typed);
    // False when a check stopped it (incomplete, or a department typed but not picked).
    bool save(Ask& ask, const DepartmentClassEntry& typed);
    void remove(const DepartmentClassEntry& typed);
    std::optional<std::pair<QString, QString>> takeRefusal();

private:
    void call(const DepartmentClassEntry& e, const QString& mode);
    db::Connection& m_db;
    db::ResultSet m_rows;
    int m_current = -1;
    qint64 m_key = 0;
    QString m_mode = QStringLiteral("2");
    std::optional<std::pair<QString, QString>> m_refusal;
};

} // namespace his::settings
