/*
 * Keeps the receipt types as rows of text that can be edited in memory and writes the changes back
 * in one save. Loading fills the working rows and a second copy; edits mark rows as changed,
 * removals collect keys, and cancelling returns to the copy. CheckRows is a separate step that
 * apply does not call, so a caller has to run it first. Deleting a single type by number bypasses
 * the cache and first looks for records that use it.
 */
#include "ReceiptTypes.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"

namespace his::receipts {

namespace {

// Runs in step with RequiredMessages, index by index, so an entry added to one needs its partner
// in the other. PJLS00 and PJGDZS are absent because they may stay blank.
const QStringList RequiredColumns = {S("PLBH00"), S("PLMC00"), S("MZZY00"), S("SFYX00"), S("PJSFTD"),
                                     S("JLDW00"), S("JLDWZH"), S("ZXDW00"), S("KCDW00"), S("KCDWZH")};
const char* const RequiredMessages[] = {"票据类型号不能为空！", "票据类型名称不能为空！", "门诊住院备注不能为空！",
                                        "是否有效不能为空！",   "票据是否套打不能为空！", "计量单位不能为空！",
                                        "计量单位转换率不能为空！", "最小单位不能为空！", "库存单位不能为空！",
                                        "库存单位转换不能为空！"};

std::pair<QString, QString> typeSearchCodes(db::Connection& db, const QString& name)
{
    db::StoredProc proc(db, S("SP_YK_GETPYWB"));
    proc.set(S("P_HZ"), name);
    proc.execProc();
    return {proc.str(S("P_PY")), proc.str(S("P_WB"))};
}

// Blank text, or text that is not a whole number such as "12.5", is stored as null and raises no
// error.
db::Value integerOrNull(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? db::Value(n) : db::Value();
}

db::Params typeParams(db::Connection& db, const ReceiptTypeCache::Row& r)
{
    // The search codes are fetched anew for every row written, so they follow a changed name.
    const auto [py, wb] = typeSearchCodes(db, r.value(S("PLMC00")).trimmed());
    return {{S("PLBH00"), r.value(S("PLBH00")).trimmed()},
            {S("PLMC00"), r.value(S("PLMC00")).trimmed()},
            {S("MZZYBZ"), ReceiptTypeCache::codeOf(r.value(S("MZZY00")))},
            {S("SFYX00"), r.value(S("SFYX00")).trimmed()},
            {S("PY0000"), py},
            {S("WB0000"), wb},
            {S("PJSFTD"), r.value(S("PJSFTD")).trimmed()},
            {S("PJLS00"), r.value(S("PJLS00")).trimmed()},
            {S("JLDW00"), r.value(S("JLDW00")).trimmed()},
            {S("JLDWZH"), integerOrNull(r.value(S("JLDWZH")))},
            {S("ZXDW00"), r.value(S("ZXDW00")).trimmed()},
            {S("KCDW00"), r.value(S("KCDW00")).trimmed()},
            {S("KCDWZH"), integerOrNull(r.value(S("KCDWZH")))},
            {S("PJGDZS"), integerOrNull(r.value(S("PJGDZS")))}};
}

} // namespace

// This order is the column index of setValue and the layout of the defaults in append, so the
// three must change together.
const QStringList ReceiptTypeCache::Columns = {S("PLBH00"), S("PLMC00"), S("MZZY00"), S("SFYX00"), S("PJSFTD"), S("PJLS00"),
                                               S("JLDW00"), S("JLDWZH"), S("ZXDW00"), S("KCDW00"), S("KCDWZH"), S("PJGDZS")};

QString ReceiptTypeCache::wordOf(const QString& code)
{
    const QString c = code.trimmed();
    // Unknown codes read as "无", which codeOf turns into "0". A row with such a code therefore
    // gets "0" once it is edited and saved.
    return c == u"1" ? S("门诊") : c == u"2" ? S("住院") : c == u"3" ? S("共用") : S("无");
}

QString ReceiptTypeCache::codeOf(const QString& word)
{
    const QString w = word.trimmed();
    return w == u"门诊" ? S("1") : w == u"住院" ? S("2") : w == u"共用" ? S("3") : S("0");
}

void ReceiptTypeCache::load(db::Connection& db)
{
    // Queried before anything is cleared, so an exception here leaves the present rows and pending
    // edits in place.
    const db::ResultSet rows = db.query(S("SELECT * FROM VW_BM_PJLXB1 ORDER BY PLBH00"));
    m_rows.clear();
    m_removed.clear();
    for (const db::Row& r : rows) {
        Row row;
        for (const QString& c : Columns)
            row.values << (c == u"MZZY00" ? wordOf(r.str(u"MZZYBZ")) : r.str(c).trimmed());
        // Remembers the number under which the row is stored, even if PLBH00 is edited later. An
        // empty readKey marks a row that has not been saved.
        row.readKey = r.str(u"PLBH00").trimmed();
        m_rows.push_back(std::move(row));
    }
    m_read = m_rows;
}

void ReceiptTypeCache::setValue(int row, int column, const QString& value)
{
    Row& r = m_rows[size_t(row)];
    // Entering the same text again does not mark the row, so it causes no update.
    if (r.values.value(column) == value)
        return;
    r.values[column] = value;
    r.changed = true;
}

int ReceiptTypeCache::append()
{
    Row r;
    // Values follow Columns, so "Y" belongs to SFYX00 and "100" to JLDWZH. The row counts as
    // changed at once and is inserted even if nobody edits it.
    r.values = {QString(), QString(), QString(), S("Y"), S("N"), QString(), S("本"), S("100"), S("份"), S("箱"), S("10000"), QString()};
    r.changed = true;
    m_rows.push_back(std::move(r));
    return size() - 1;
}

void ReceiptTypeCache::remove(int row)
{
    // Only a stored row needs a DELETE later; an unsaved one just disappears. Rows behind it move
    // up by one index.
    if (!m_rows[size_t(row)].readKey.isEmpty())
        m_removed << m_rows[size_t(row)].readKey;
    m_rows.erase(m_rows.begin() + row);
}

bool ReceiptTypeCache::pending() const
{
    if (!m_removed.isEmpty())
        return true;
    for (const Row& r : m_rows)
        if (r.changed)
            return true;
    return false;
}

void ReceiptTypeCache::cancel()
{
    m_rows = m_read;
    m_removed.clear();
}

std::optional<ReceiptTypeCache::Blank> ReceiptTypeCache::CheckRows() const
{
    for (int i = 0; i < size(); ++i)
        for (int k = 0; k < RequiredColumns.size(); ++k)
            if (m_rows[size_t(i)].value(RequiredColumns[k]).trimmed().isEmpty())
                return Blank{i, int(Columns.indexOf(RequiredColumns[k])), S(RequiredMessages[k])};
    return std::nullopt;
}

ReceiptTypeCache::Saved ReceiptTypeCache::apply(db::Connection& db)
{
    Saved out;
    try {
        db::SaveScope save(db);
        // Deletes run first, so a number freed by a removed row can be given to another row in the
        // same save.
        for (const QString& key : m_removed)
            save.exec(S("DELETE FROM BM_PJLXB0 WHERE PLBH00 = :OLD_PLBH00"), {{S("OLD_PLBH00"), key}});
        for (const Row& r : m_rows) {
            if (!r.changed)
                continue;
            db::Params p = typeParams(db, r);
            if (r.readKey.isEmpty()) {
                save.exec(S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00, SFYX00, PY0000, WB0000, PJSFTD, PJLS00, JLDW00, JLDWZH, ZXDW00, "
                            "KCDW00, KCDWZH, MZZYBZ, PJGDZS) VALUES (:PLBH00, :PLMC00, :SFYX00, :PY0000, :WB0000, :PJSFTD, :PJLS00, "
                            ":JLDW00, :JLDWZH, :ZXDW00, :KCDW00, :KCDWZH, :MZZYBZ, :PJGDZS)"),
                          p);
            } else {
                // The row is found by its old number, which allows PLBH00 itself to change, for
                // example from 05 to 06.
                p.push_back({S("OLD_PLBH00"), r.readKey});
                save.exec(S("UPDATE BM_PJLXB0 SET PLBH00 = :PLBH00, PLMC00 = :PLMC00, MZZYBZ = :MZZYBZ, SFYX00 = :SFYX00, "
                            "PY0000 = :PY0000, WB0000 = :WB0000, PJSFTD = :PJSFTD, PJLS00 = :PJLS00, JLDW00 = :JLDW00, "
                            "JLDWZH = :JLDWZH, ZXDW00 = :ZXDW00, KCDW00 = :KCDW00, KCDWZH = :KCDWZH, PJGDZS = :PJGDZS "
                            "WHERE PLBH00 = :OLD_PLBH00"),
                          p);
            }
        }
        save.commit();
    } catch (const db::DbError& e) {
        // Returns before the marks are reset, so edits and removals remain pending and can be
        // corrected and saved again.
        out.ok = false;
        out.message = e.oraCode() == db::ora::UniqueViolated ? S("重复出错！") : S("保存出错！");
        out.detail = e.text();
        return out;
    }
    // Done only after the commit. The new numbers become the keys for the next save, and the copy
    // used by cancel moves up to the saved state.
    for (Row& r : m_rows) {
        r.readKey = r.value(S("PLBH00")).trimmed();
        r.changed = false;
    }
    m_removed.clear();
    m_read = m_rows;
    return out;
}

TypeDelete deleteReceiptType(db::Connection& db, const QString& number)
{
    TypeDelete out;
    const QString key = number.trimmed();
    const db::Params p{{S("no"), key}};
    // Adds up the uses in four tables, so a single record in one of them is enough to refuse. The
    // numbers are trimmed on both sides, so padding does not hide a match.
    const qint64 uses =
        db.queryValue(S("SELECT (SELECT COUNT(*) FROM BM_PJLYQK WHERE TRIM(PJLXBM) = :no) + (SELECT COUNT(*) FROM BM_PJHXMX "
                        "WHERE TRIM(PJLXBM) = :no) + (SELECT COUNT(*) FROM SF_PJSYQK WHERE TRIM(PLBH00) = :no) + "
                        "(SELECT COUNT(*) FROM PJ_SLMXB0 WHERE TRIM(PLBH00) = :no)"),
                      p)
            .toInt();
    if (uses > 0) {
        out.ok = false;
        out.message = S("该票据类型已有领用、核销或使用记录,不能删除!");
        return out;
    }
    try {
        // Only the table changes here; a loaded ReceiptTypeCache keeps its row until it is loaded
        // again.
        db::SaveScope save(db);
        save.exec(S("DELETE FROM BM_PJLXB0 WHERE PLBH00 = :no"), p);
        save.commit();
    } catch (const db::DbError& e) {
        out.ok = false;
        out.message = S("删除出错!");
        out.detail = e.text();
    }
    return out;
}

} // namespace his::receipts
