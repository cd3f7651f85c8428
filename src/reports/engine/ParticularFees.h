#pragma once

#include "CrossTable.h"

#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// The particular-fee reports: the named sets of charge items (XT_TSTJXM) and their cross tables of
// a period's fee lines by department and doctor, executing or ordering.
namespace his::reports {

// "0" for the outpatient system (code "4"), "1" for any other.
QString statisticObject(const QString& systemCode);

struct FeeSetRow {
    QString name;                  // BBMC00
    qint64 item = 0;               // SFXMID
    QString itemName;              // XMMC00
    // The key as read; none for a row added since.
    std::optional<std::pair<QString, qint64>> read;
    bool operator==(const FeeSetRow&) const = default;
};

class ParticularFeeSets {
public:
    ParticularFeeSets(db::Connection& db, QString object) : m_db(db), m_object(std::move(object)) {}

    std::vector<FeeSetRow> list();
    QStringList reportNames();

    // Saves the edited rows against what was read: inserts, updates and deletes in one save.
    // A row without a report name or an item stops the save with its message and the row's index.
    struct SaveResult {
        bool saved = false;
        QString message;
        int row = -1;
    };
    SaveResult save(const std::vector<FeeSetRow>& rows, const std::vector<FeeSetRow>& removed);
    // Deletes one stored row at once.
    bool deleteRow(const FeeSetRow& row);

    // The period's fee lines of a set summed per item, department and doctor; `ordering` by the
    // ordering department and doctor, else by the executing ones. A failed query is reported.
    struct Statistic {
        bool ok = true;
        QString error;
        db::ResultSet rows;        // HJJE00, XMMC00, BMMC00, ZWXM00
    };
    Statistic statistic(const QDate& from, const QDate& to, const QString& name, bool ordering);
    // The cross table's sheet of a statistic.
    static CrossSheet sheet(const db::ResultSet& rows, const QDate& from, const QDate& to, const QDate& today,
                            const QString& operatorName);

private:
    db::Connection& m_db;
    QString m_object;
};

} // namespace his::reports
