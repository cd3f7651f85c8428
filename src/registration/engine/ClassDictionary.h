#pragma once

#include "SaveRun.h"

#include "platform/db/Connection.h"

#include <QString>
#include <optional>

namespace his::registration {

// The registration class as the dictionary's edit fields hold it.
struct ClassFields {
    QString name;
    QString pinyin;
    QString wubi;
    int permission = 0; // 0 all, 1 no prescriptions, 2 no examination items, 3 neither
};

// The order permissions in the list's order: text and value.
const QList<std::pair<QString, int>>& classPermissions();

// A question of the dictionaries: caption and text.
struct Question {
    QString caption;
    QString text;
};

// The guard before the list moves off unsaved work: while adding ("1") with a name, the add
// question; while changing ("2") with name or codes other than the row's, the change question.
std::optional<Question> unsavedWorkQuestion(const QString& flag, const ClassFields& fields, const ClassFields& row);

// "保存(&S)" and "修改(&U)": an empty name is refused before the procedure runs, with these words
// ("系统提示"); the refusal's caption and text, or nothing.
std::optional<Question> classNameRefusal(const ClassFields& fields);

// SP_SF_GHLBB0_EDIT00 for the class `id` with the edit flag ("1" add, "2" change, "3" delete), in a
// save of its own.
SaveOutcome saveClass(db::Connection& db, qint64 id, const ClassFields& fields, const QString& flag);

// SP_YK_GETPYWB: pinyin initials and wubi code of a Chinese name.
std::pair<QString, QString> searchCodes(db::Connection& db, const QString& name);

} // namespace his::registration

namespace his::registration {

// A clinic period as the period dictionary's fields hold it: name and times "HH:mm:ss".
struct PeriodFields {
    QString name;
    QString start;
    QString end;
};

// The period dictionary's guard: while adding ("1") with a name the add question; while changing
// ("2") with name or times other than the row's, the change question.
std::optional<Question> unsavedPeriodQuestion(const QString& flag, const PeriodFields& fields, const PeriodFields& row);

// SP_SF_MZSJB0_EDIT00 for the period `id` with the edit flag, in a save of its own.
SaveOutcome savePeriod(db::Connection& db, qint64 id, const PeriodFields& fields, const QString& flag);

} // namespace his::registration
