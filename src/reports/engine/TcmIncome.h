#pragma once

#include "platform/db/ResultSet.h"

#include <QString>

namespace his::db {
class Connection;
}

namespace his::reports {

// The TCM special income of a period per department, kept in SF_ZYTSLF under its key: the branch
// ("0" every branch), the kind ("0" by ordering department from the fee lines, "1" by executing
// department from the executions of the medical-technology orders) and the start and end days.
class TcmIncome {
public:
    struct Key {
        QString branch, kind, from, to;   // days as "YYYYMMDD"
    };
    explicit TcmIncome(db::Connection& db) : m_db(db) {}

    // Whether results are kept under exactly this key.
    bool stored(const Key& key) const;
    // Computes the key's rows and replaces exactly those, in one save.
    void compute(const Key& key);
    // The kept rows of the branch and period: branch label YYJC00, KSMC00, KDJE00, KSJE00 by
    // department name.
    db::ResultSet show(const QString& branch, const QString& branchLabel, const QString& from, const QString& to) const;

private:
    db::Connection& m_db;
};

} // namespace his::reports
