/*
 * Keeps two patient lists as rows of one dictionary table, told apart by the dictionary's name.
 * Each save builds an entry and gives saveListEntry a plan, which looks up whether the entry is
 * listed and returns the write to do, or an empty function for none. saveListEntry runs plan and
 * write at once in a save of their own, or queues both when the connection already has a save
 * open.
 */
#include "common/ui/PatientLists.h"

#include "common/ui/DbErrorDisplay.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

#include <functional>

namespace his::common {

namespace {


using Write = std::function<void(db::Connection&)>;

using Entry = DictionaryEntry;

Write insertEntry(const Entry& e)
{
    // The entry is captured by copy, because a queued write can run after the caller's entry is
    // gone.
    return [e](db::Connection& db) { InsertDictionaryEntry(db, e); };
}

Write updateFlag(const Entry& e)
{
    return [e](db::Connection& db) { SetDictionaryEntryFlag(db, e); };
}

void showFailure(const db::DbError& e)
{
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
}

// plan decides from the rows of the moment what to write; nothing when there is nothing to write,
// and then nothing at all is sent. With another save open the list waits until it ends, so the
// list neither commits nor loses that save's work.
bool saveListEntry(const QString& name, const std::function<Write()>& plan)
{
    db::Connection& db = hisDb();
    if (db.inSave()) {
        // The plan runs inside the queued call, not before it, so it decides from the rows as the
        // other save left them.
        db.afterSave(name, [plan](db::Connection& c) {
            try {
                if (const Write write = plan())
                    write(c);
            } catch (const db::DbError& e) {
                showFailure(e);
                throw;   // the queued save rolls back
            }
        });
        // True means only that the work was queued; a later failure is shown to the operator but
        // no longer reaches this caller.
        return true;
    }
    try {
        // Planned before the SaveScope opens, so an empty plan returns without starting a save.
        const Write write = plan();
        if (!write)
            return true;
        db::SaveScope save(db);
        write(db);
        // When the write or the commit throws, the scope ends uncommitted. Only a DbError becomes
        // false; other exceptions pass on to the caller.
        save.commit();
    } catch (const db::DbError& e) {
        showFailure(e);
        return false;
    }
    return true;
}

} // namespace

double GetBlacklistFlag(const QString& patientId, const QString& kind)
{
    return BlacklistFlagOn(hisDb(), patientId, kind);
}

int CountSelfPayInsuredEntries(const QString& code, const QString& flag)
{
    QString sql = QStringLiteral("SELECT COUNT(0) AS NUM FROM BM_TYZD00 WHERE BH0000 = :bh AND ZDMC00 = :zdmc");
    db::Params params{{QStringLiteral("bh"), code}, {QStringLiteral("zdmc"), QString::fromUtf8(SelfPayInsuredDictionary)}};
    // Any flag other than "1" counts the invalid rows too, which is how the save finds a code that
    // was switched off earlier.
    if (flag == u"1") {
        sql += QStringLiteral(" AND YXBZ00 = :yxbz");
        params.emplace_back(QStringLiteral("yxbz"), QStringLiteral("1"));
    }
    return int(hisDb().queryValue(sql, params).toInt());
}

bool SaveBlacklistEntry(const QString& patientId, const QString& name, const QString& remark,
                        const QString& validFlag)
{
    const Entry entry{patientId, QString::fromUtf8(BlacklistDictionary), name, remark, QStringLiteral("0"), validFlag};
    return saveListEntry(QStringLiteral("blacklist"), [entry]() -> Write {
        // Kind "0" also finds invalid entries, so a patient who was taken off the list and comes
        // back gets his old row updated instead of a second one.
        const bool listed = GetBlacklistFlag(entry.code, QStringLiteral("0")) != 0;
        if (listed)
            return updateFlag(entry);
        // Taking an unlisted patient off the list needs no row, so the plan is empty and the save
        // still gives true.
        return entry.validFlag == u"1" ? insertEntry(entry) : Write();
    });
}

bool SaveSelfPayInsuredEntry(const QString& code, const QString& name, const QString& remark,
                             const QString& validFlag, const QString& mode)
{
    const Entry entry{code, QString::fromUtf8(SelfPayInsuredDictionary), name, remark, QStringLiteral("1"), validFlag};
    return saveListEntry(QStringLiteral("self-pay list"), [entry, mode]() -> Write {
        const int listed = CountSelfPayInsuredEntries(entry.code, QStringLiteral("0"));
        if (mode == u"ADD" && listed == 0)
            return insertEntry(entry);
        if (mode == u"EDIT" && listed > 0)
            return updateFlag(entry);
        // Adding a code already listed, or editing one that is not, writes nothing and counts as
        // success.
        return Write();
    });
}

} // namespace his::common
