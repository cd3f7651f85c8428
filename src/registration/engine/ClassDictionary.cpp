/*
 * Backs the edit windows of two dictionaries, registration classes and clinic periods. Both follow
 * the same path: a guard compares the edit fields with the stored row before the selection moves,
 * and a save passes the fields and an edit flag to a stored procedure through runProcedure. The
 * guards only return a question, and showing it and acting on the answer is left to the caller.
 */
#include "ClassDictionary.h"

namespace his::registration {

namespace {
} // namespace

// Position and value coincide here, and the value is what ClassFields::permission holds and
// saveClass sends. The static list lives until the program ends, so the reference stays valid.
const QList<std::pair<QString, int>>& classPermissions()
{
    static const QList<std::pair<QString, int>> list{
        {S("都可以"), 0}, {S("不能开处方"), 1}, {S("不能开项目"), 2}, {S("都不能"), 3}};
    return list;
}

// Compares the texts untrimmed, so a trailing space already counts as a change. Other flags never
// raise a question.
std::optional<Question> unsavedWorkQuestion(const QString& flag, const ClassFields& fields, const ClassFields& row)
{
    if (flag == u"1" && !fields.name.isEmpty())
        return Question{S("添加确认"), S("您刚才添加的内容未保存，是否要保存？")};
    if (flag == u"2" && (fields.name != row.name || fields.pinyin != row.pinyin || fields.wubi != row.wubi))
        return Question{S("修改确认"), S("您刚才所做的修改未保存，是否要保存？")};
    return std::nullopt;
}

std::optional<Question> classNameRefusal(const ClassFields& fields)
{
    // Trimmed because saveClass trims too: a name of spaces would reach the procedure empty.
    if (fields.name.trimmed().isEmpty())
        return Question{S("系统提示"), S("挂号类别名称不能为空,请输入挂号类别名称!")};
    return std::nullopt;
}

// Does not check the name itself, so classNameRefusal has to run first.
SaveOutcome saveClass(db::Connection& db, qint64 id, const ClassFields& fields, const QString& flag)
{
    db::StoredProc proc(db, S("SP_SF_GHLBB0_EDIT00"));
    proc.set(S("AD_LBBH00"), id);
    proc.set(S("AS_LBMC00"), fields.name.trimmed());
    proc.set(S("AS_PY0000"), fields.pinyin.trimmed());
    proc.set(S("AS_WB0000"), fields.wubi.trimmed());
    proc.set(S("AS_QXBZ00"), QString::number(fields.permission));
    proc.set(S("AS_CZBZ00"), flag);
    return runProcedure(db, proc);
}

// Returns pinyin first and wubi second, and both are plain strings, so swapped use would compile
// unnoticed.
std::pair<QString, QString> searchCodes(db::Connection& db, const QString& name)
{
    db::StoredProc proc(db, S("SP_YK_GETPYWB"));
    proc.set(S("P_HZ"), name);
    proc.execProc();
    return {proc.str(S("P_PY")), proc.str(S("P_WB"))};
}

} // namespace his::registration

namespace his::registration {

// Times are compared as text, so "8:00:00" differs from "08:00:00" and raises the question.
std::optional<Question> unsavedPeriodQuestion(const QString& flag, const PeriodFields& fields, const PeriodFields& row)
{
    if (flag == u"1" && !fields.name.isEmpty())
        return Question{QStringLiteral("添加确认"), QStringLiteral("您刚才添加的内容未保存，是否要保存？")};
    if (flag == u"2" && (fields.name != row.name || fields.start != row.start || fields.end != row.end))
        return Question{QStringLiteral("修改确认"), QStringLiteral("您刚才所做的修改未保存，是否要保存？")};
    return std::nullopt;
}

// Sends the fields exactly as typed, without the trimming that saveClass does.
SaveOutcome savePeriod(db::Connection& db, qint64 id, const PeriodFields& fields, const QString& flag)
{
    db::StoredProc proc(db, QStringLiteral("SP_SF_MZSJB0_EDIT00"));
    proc.set(QStringLiteral("AD_MZSJID"), id);
    proc.set(QStringLiteral("AS_MZSJ00"), fields.name);
    proc.set(QStringLiteral("AS_KSSJ00"), fields.start);
    proc.set(QStringLiteral("AS_JSSJ00"), fields.end);
    proc.set(QStringLiteral("AS_CZBZ00"), flag);
    return runProcedure(db, proc);
}

} // namespace his::registration
