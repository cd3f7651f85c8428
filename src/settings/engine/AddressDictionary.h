#pragma once

#include "platform/core/Ask.h"
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The patients' address tree: province, city, town and street, each entry under one entry of the
// level above, edited through SP_BM_BRXXZD_EDIT00.
namespace his::settings {

struct AddressEntry {
    QString name, pinyin, wubi;
    int level = 0;          // 1 to 4; 0 while none was chosen
    qint64 parent = 0;      // 0 for none
    bool isDefault = false;
};

class AddressDictionary {
public:
    explicit AddressDictionary(db::Connection& db);

    const db::ResultSet& rows() const { return m_rows; }
    int current() const { return m_current; }
    QString mode() const { return m_mode; }
    bool canEdit() const { return !m_rows.empty(); }

    void reload(int row = 0);   // -1: the last row
    void select(int row);
    AddressEntry entryOf(int row) const;
    // The possible parents of an entry of the level: the blank item (key 0) first, then the
    // entries of the level above; none but the blank for provinces.
    std::vector<std::pair<QString, qint64>> parentsFor(int level);

    void add(Ask& ask, const AddressEntry& typed);
    // False when a check stopped it: a blank name, or no level chosen.
    bool save(Ask& ask, const AddressEntry& typed);
    void remove(const AddressEntry& typed);
    void beforeRowMove(Ask& ask, const AddressEntry& typed);
    bool differs(const AddressEntry& typed) const;
    std::optional<std::pair<QString, QString>> takeRefusal();
    std::pair<QString, QString> searchCodes(const QString& name);

private:
    void call(const AddressEntry& e, const QString& mode);
    db::Connection& m_db;
    db::ResultSet m_rows;
    int m_current = -1;
    qint64 m_key = 0;
    QString m_mode = QStringLiteral("2");
    std::optional<std::pair<QString, QString>> m_refusal;
};

} // namespace his::settings
