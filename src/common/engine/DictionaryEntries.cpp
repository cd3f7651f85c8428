/*
 * Writes patient-list rows of the general dictionary BM_TYZD00 and asks the database function
 * SF_GET_HMDBR0 about a patient's blacklist state. WriteBlacklistEntry ties the parts together: it
 * reads the flag first, then either updates the existing row or inserts a new one. Each call runs
 * on the connection passed in, so the check and the write belong to the caller's transaction.
 */
#include "common/engine/DictionaryEntries.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::common {

void InsertDictionaryEntry(db::Connection& db, const DictionaryEntry& e)
{
    const qint64 nbbh = db.nextValue(QStringLiteral("SQ_BM_TYZD00_NBBH00"));
    db.exec(QStringLiteral("INSERT INTO BM_TYZD00 (NBBH00, BH0000, ZDMC00, MC0000, BZ0000, XTBZ00, YXBZ00) "
                           "VALUES (:nbbh, :bh, :zdmc, :mc, :bz, :xtbz, :yxbz)"),
            {{QStringLiteral("nbbh"), nbbh}, {QStringLiteral("bh"), e.code}, {QStringLiteral("zdmc"), e.dictionary},
             {QStringLiteral("mc"), e.name}, {QStringLiteral("bz"), e.remark}, {QStringLiteral("xtbz"), e.systemFlag},
             {QStringLiteral("yxbz"), e.validFlag}});
}

void SetDictionaryEntryFlag(db::Connection& db, const DictionaryEntry& e)
{
    // Code and dictionary name together pick the row; name, remark and system flag keep their
    // stored values.
    db.exec(QStringLiteral("UPDATE BM_TYZD00 SET YXBZ00 = :yxbz WHERE BH0000 = :bh AND ZDMC00 = :zdmc"),
            {{QStringLiteral("yxbz"), e.validFlag}, {QStringLiteral("bh"), e.code}, {QStringLiteral("zdmc"), e.dictionary}});
}

double BlacklistFlagOn(db::Connection& db, const QString& patientId, const QString& kind)
{
    db::StoredProc proc(db, QStringLiteral("SF_GET_HMDBR0"));
    proc.set(QStringLiteral("AS_BRID00"), patientId);
    proc.set(QStringLiteral("AS_LB0000"), kind);
    proc.set(QStringLiteral("AS_XTBZ00"), QStringLiteral("SF"));
    proc.execProc();
    return proc.get(QStringLiteral("SFHMD0")).toDouble();
}

bool WriteBlacklistEntry(db::Connection& db, const QString& patientId, const QString& name, const QString& remark,
                         const QString& validFlag)
{
    const DictionaryEntry entry{patientId, QString::fromUtf8(BlacklistDictionary), name, remark, QStringLiteral("0"), validFlag};
    // Kind "0" also reports entries whose valid flag is off, so a withdrawn entry is switched on
    // again rather than inserted a second time.
    if (BlacklistFlagOn(db, patientId, QStringLiteral("0")) != 0) {
        SetDictionaryEntryFlag(db, entry);
        return true;
    }
    // Withdrawing a patient who was never listed must not create a row.
    if (validFlag != u"1")
        return false;
    InsertDictionaryEntry(db, entry);
    return true;
}

} // namespace his::common
