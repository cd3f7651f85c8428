/*
 * Keeps the rows of SF_KSGDBL in memory for editing and writes the edits back together. open()
 * fills the cache; setClass(), append() and removeCached() change only the cache, marking rows as
 * changed or remembering deleted ids. save() applies those marks in one transaction and then
 * reloads, whereas deleteNow() goes straight to the table. departments() and doctors() are
 * separate searches that leave the cache alone.
 */
#include "RatioSettings.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace his::refunds {

namespace {

// A ratio cell as a bound value: blank as NULL, else the number typed.
std::optional<db::Value> ratioValue(const QString& text)
{
    // There are three outcomes: blank gives a NULL value, a number gives its value, and unreadable
    // text gives no value at all, which makes save() refuse.
    if (text.trimmed().isEmpty())
        return db::Value();
    const std::optional<Money> m = Money::parse(text.trimmed());
    if (!m)
        return std::nullopt;
    return db::Value(*m);
}

// NULL is shown as blank, and ratioValue() turns blank back into NULL, so an empty ratio does not
// become 0 on saving.
QString ratioText(const db::Row& r, QStringView column) { return r.isNull(column) ? QString() : r.money(column).plainText(); }

} // namespace

const QStringList& RatioSettings::classNames()
{
    // The order matters: setClass() derives the stored code from the position, so inserting a name
    // in the middle would shift the codes after it.
    static const QStringList names = {QString(), S("中医师"), S("中西医师"), S("西医师"), S("其他")};
    return names;
}

void RatioSettings::setClass(RatioRow& row, const QString& name)
{
    row.yslbmc = name;
    // The code is the position less one, as the blank entry takes position 0: 中医师 gives "0" and
    // 西医师, at position 3, gives "2".
    const int i = int(classNames().indexOf(name));
    if (i > 0)
        row.yslb = QString::number(i - 1);
    row.changed = true;
}

void RatioSettings::open()
{
    // Unsaved edits and pending deletions are dropped here, so callers should ask hasChanges()
    // first if they matter.
    m_rows.clear();
    m_deleted.clear();
    for (const db::Row& r : m_db.query(S("SELECT * FROM SF_KSGDBL ORDER BY ID0000"))) {
        RatioRow row;
        row.id = r.integer(u"ID0000");
        row.ksbh = r.str(u"KSBH00").trimmed();
        row.ksmc = r.str(u"KSMC00");
        row.ygbh = r.str(u"YGBH00").trimmed();
        row.ygxm = r.str(u"YGXM00");
        row.yslbmc = r.str(u"YSLBMC");
        row.yslb = r.str(u"YSLB00");
        row.zybl = ratioText(r, u"ZYBL00");
        row.zxybl = ratioText(r, u"ZXYBL0");
        row.jjtcbl = ratioText(r, u"JJTCBL");
        m_rows.push_back(row);
    }
    m_open = true;
}

int RatioSettings::append()
{
    RatioRow row;
    // Marked at once, so save() writes the new row even if nothing was typed into it.
    row.changed = true;
    m_rows.push_back(row);
    return int(m_rows.size()) - 1;
}

void RatioSettings::removeCached(int i)
{
    if (i < 0 || i >= int(m_rows.size()))
        return;
    // Only rows that exist in the table need a DELETE later; one with id 0 was never stored and
    // simply disappears. The rows behind it move down one index.
    if (m_rows[size_t(i)].id != 0)
        m_deleted.insert(m_rows[size_t(i)].id);
    m_rows.erase(m_rows.begin() + i);
}

bool RatioSettings::hasChanges() const
{
    if (!m_deleted.empty())
        return true;
    for (const RatioRow& r : m_rows)
        if (r.changed)
            return true;
    return false;
}

std::optional<QString> RatioSettings::save()
{
    try {
        db::SaveScope save(m_db);
        // Deletions go first, in the same transaction as the rows, so either both take effect or
        // neither does.
        for (qint64 id : m_deleted)
            m_db.exec(S("DELETE FROM SF_KSGDBL WHERE ID0000 = :OLD_ID0000"), {{S("OLD_ID0000"), id}});
        for (const RatioRow& r : m_rows) {
            if (!r.changed)
                continue;
            const std::optional<db::Value> zy = ratioValue(r.zybl), zxy = ratioValue(r.zxybl), jj = ratioValue(r.jjtcbl);
            if (!zy || !zxy || !jj) {
                // One bad ratio undoes the deletions and the rows already written in this call.
                // The cache and its marks stay, so the user can correct the cell and save again.
                save.rollback();
                return S("比率必须是有效的数值!");
            }
            db::Params p{{S("KSBH00"), r.ksbh.isEmpty() ? db::Value() : db::Value(r.ksbh.toLongLong())},
                         {S("KSMC00"), r.ksmc},
                         {S("YSLB00"), r.yslb},
                         {S("YSLBMC"), r.yslbmc},
                         {S("YGBH00"), r.ygbh.isEmpty() ? db::Value() : db::Value(r.ygbh.toLongLong())},
                         {S("YGXM00"), r.ygxm},
                         {S("ZYBL00"), *zy},
                         {S("ZXYBL0"), *zxy},
                         {S("JJTCBL"), *jj}};
            // An id of 0 marks a row not yet stored, which takes its key from the sequence; others
            // are updated under the id they were loaded with.
            if (r.id == 0) {
                p.push_back({S("ID0000"), m_db.nextValue(S("SQ_SF_KSGDBL_ID0000"))});
                m_db.exec(S("INSERT INTO SF_KSGDBL (ID0000, KSBH00, KSMC00, YSLB00, YSLBMC, YGBH00, YGXM00, ZYBL00, ZXYBL0, JJTCBL) "
                            "VALUES (:ID0000, :KSBH00, :KSMC00, :YSLB00, :YSLBMC, :YGBH00, :YGXM00, :ZYBL00, :ZXYBL0, :JJTCBL)"),
                          p);
            } else {
                p.push_back({S("OLD_ID0000"), r.id});
                m_db.exec(S("UPDATE SF_KSGDBL SET KSBH00 = :KSBH00, KSMC00 = :KSMC00, YSLB00 = :YSLB00, YSLBMC = :YSLBMC, "
                            "YGBH00 = :YGBH00, YGXM00 = :YGXM00, ZYBL00 = :ZYBL00, ZXYBL0 = :ZXYBL0, JJTCBL = :JJTCBL "
                            "WHERE ID0000 = :OLD_ID0000"),
                          p);
            }
        }
        save.commit();
    } catch (const db::DbError& e) {
        return e.text();
    }
    // Reloading gives inserted rows their real ids; with id 0 and the mark still set, a second
    // save would insert them again.
    open();
    return std::nullopt;
}

bool RatioSettings::deleteNow(int i)
{
    if (i < 0 || i >= int(m_rows.size()))
        return false;
    try {
        db::SaveScope save(m_db);
        // The cached row stays in m_rows until open() or removeCached() takes it out.
        m_db.exec(S("DELETE FROM SF_KSGDBL WHERE ID0000 = :id"), {{S("id"), m_rows[size_t(i)].id}});
        save.commit();
    } catch (const db::DbError&) {
        return false;
    }
    return true;
}

std::vector<db::Row> RatioSettings::departments(const QString& text) const
{
    // The text is matched as a prefix of the number, the PYSM00 code in either case, or the name.
    // Blank text becomes "%", which lists the first 30 departments by number.
    const db::ResultSet rows = m_db.query(S("SELECT BMMC00, BMBH00, PYSM00, WBSM00 FROM BM_BMBM00 WHERE CAST(BMBH00 AS TEXT) LIKE :t "
                                            "OR UPPER(PYSM00) LIKE UPPER(:t) OR BMMC00 LIKE :t ORDER BY BMBH00 LIMIT 30"),
                                          {{S("t"), text.trimmed() + u'%'}});
    return {rows.begin(), rows.end()};
}

std::vector<db::Row> RatioSettings::doctors(const QString& text) const
{
    // The same prefix search over employees, with ZWXM00 as the name; the query does not restrict
    // them to doctors.
    const db::ResultSet rows = m_db.query(S("SELECT ZWXM00, YGBH00, WBSM00, PYSM00 FROM BM_YGBM00 WHERE CAST(YGBH00 AS TEXT) LIKE :t "
                                            "OR UPPER(PYSM00) LIKE UPPER(:t) OR ZWXM00 LIKE :t ORDER BY YGBH00 LIMIT 30"),
                                          {{S("t"), text.trimmed() + u'%'}});
    return {rows.begin(), rows.end()};
}

} // namespace his::refunds
