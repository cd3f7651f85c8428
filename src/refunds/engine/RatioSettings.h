#pragma once

#include "platform/db/ResultSet.h"

#include <QString>
#include <optional>
#include <set>
#include <vector>

namespace his::db {
class Connection;
}

// The department and doctor ratio settings (SF_KSGDBL): a list edited in a cache and written in
// one save, or a row deleted at once.
namespace his::refunds {

struct RatioRow {
    qint64 id = 0;  // 0 until saved
    QString ksbh, ksmc, ygbh, ygxm, yslbmc, yslb, zybl, zxybl, jjtcbl;
    bool changed = false;
};

class RatioSettings {
public:
    explicit RatioSettings(db::Connection& db) : m_db(db) {}

    // The doctor classes of the pick list (an empty entry first) and a class's code.
    static const QStringList& classNames();
    // The class name set on a row; its code follows ("" leaves the code as it was).
    static void setClass(RatioRow& row, const QString& name);

    void open();
    bool isOpen() const { return m_open; }
    const std::vector<RatioRow>& rows() const { return m_rows; }
    RatioRow& row(int i) { return m_rows[size_t(i)]; }
    int append();
    // Removes a row from the cache; a saved one is deleted at the next save.
    void removeCached(int i);
    void cancel() { open(); }
    bool hasChanges() const;
    // Writes every cached change in one save: deletions, changes, then new rows. The error text
    // when it failed (nothing written), else nothing; the list is read again after a success.
    std::optional<QString> save();
    // Deletes a saved row at once, in its own save; false when it failed.
    bool deleteNow(int i);

    // Look-ups by code, pinyin or name start, 30 rows at most.
    std::vector<db::Row> departments(const QString& text) const;
    std::vector<db::Row> doctors(const QString& text) const;

private:
    db::Connection& m_db;
    bool m_open = false;
    std::vector<RatioRow> m_rows;
    std::set<qint64> m_deleted;
};

} // namespace his::refunds
