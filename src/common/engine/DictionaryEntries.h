#pragma once

#include <QString>

namespace his::db {
class Connection;
}

// The rows of the general dictionary BM_TYZD00 that keep patient lists (the blacklist, the
// insured patients registered as self-paying), written on the caller's connection inside the
// caller's save: these never commit.
namespace his::common {

inline constexpr auto BlacklistDictionary = "黑名单病人信息维护";
inline constexpr auto SelfPayInsuredDictionary = "医保病人以自费建卡登记";

struct DictionaryEntry {
    QString code;
    QString dictionary;
    QString name;
    QString remark;
    QString systemFlag;
    QString validFlag;
};

void InsertDictionaryEntry(db::Connection& db, const DictionaryEntry& e);
void SetDictionaryEntryFlag(db::Connection& db, const DictionaryEntry& e);

// SF_GET_HMDBR0 of the patient on `db`: kind "0" is not 0 when the patient has a blacklist entry
// (valid or not), other kinds when a valid one.
double BlacklistFlagOn(db::Connection& db, const QString& patientId, const QString& kind);
// The patient's blacklist entry inside the caller's save: an existing entry gets the flag, a new
// one is added only with valid flag "1". False when there was nothing to write.
bool WriteBlacklistEntry(db::Connection& db, const QString& patientId, const QString& name, const QString& remark,
                         const QString& validFlag);

} // namespace his::common
