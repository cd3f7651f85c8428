/*
 * Keeps the list of departments paired with staff and continuing-visit classes in BM_ZGLBKS. A
 * form is checked by staffPairingRefusal and written by saveStaffPairing, which does not repeat
 * the check, so callers ask for the refusal first.
 */
#include "StaffClassDepartments.h"
#include "SaveRun.h"

#include "platform/core/Text.h"

namespace his::registration {

QString staffPairingListSql()
{
    return S("select a.*, CASE WHEN a.YQBZ00 = 1 THEN '有效' ELSE '无效' END AS YQBZZW from BM_ZGLBKS a ORDER BY a.KSGHID");
}

std::vector<std::pair<QString, qint64>> staffClasses(db::Connection& db)
{
    std::vector<std::pair<QString, qint64>> classes;
    for (const db::Row& r : db.query(S("select LBMC00, LBBH00 from vw_bm_ghlbb0 where LBMC00 like '%职工%' or LBMC00 like '%续诊%' "
                                       "ORDER BY XSXH00")))
        classes.emplace_back(r.str(u"LBMC00"), r.integer(u"LBBH00"));
    return classes;
}

std::optional<Question> staffPairingRefusal(const StaffPairing& p)
{
    // Numbers and names are both required because both are stored in the row.
    if (p.deptNo <= 0 || p.deptName.trimmed().isEmpty() || p.classNo <= 0 || p.className.trimmed().isEmpty())
        return Question{S("提示"), S("你所输入的数据不完整,请重新输入!")};
    return std::nullopt;
}

qint64 saveStaffPairing(db::Connection& db, const QString& editMode, qint64 rowId, const StaffPairing& p)
{
    db::SaveScope save(db);
    // Both statements share these four values; each branch copies them and adds the row id.
    const db::Params values{{S("ks"), p.deptNo}, {S("ksmc"), p.deptName.trimmed()}, {S("lb"), p.classNo},
                            {S("lbmc"), p.className.trimmed()}};
    // Any mode other than "1" updates the row given by rowId and leaves its in-use flag as it was.
    if (editMode == u"1") {
        // The id is drawn beforehand so that it can be returned to the caller; a new pairing
        // starts in use.
        rowId = db.nextValue(S("SQ_BM_KSGHDY_KSGHID"));
        db::Params insert = values;
        insert.push_back({S("id"), rowId});
        db.exec(S("Insert into BM_ZGLBKS (KSGHID, BMBH00, BMMC00, LBBH00, LBMC00, YQBZ00) values (:id, :ks, :ksmc, :lb, :lbmc, 1)"), insert);
    } else {
        // An edited row keeps its edit instead of losing it silently.
        db::Params update = values;
        update.push_back({S("id"), rowId});
        db.exec(S("Update BM_ZGLBKS set BMBH00 = :ks, BMMC00 = :ksmc, LBBH00 = :lb, LBMC00 = :lbmc where KSGHID = :id"), update);
    }
    save.commit();
    return rowId;
}

void toggleStaffPairing(db::Connection& db, qint64 rowId, const QString& buttonCaption)
{
    // Any caption other than "停用" sets the flag to 1.
    runUpdate(db, S("Update BM_ZGLBKS set YQBZ00 = :flag where KSGHID = :id"),
              {{S("flag"), buttonCaption == u"停用" ? 0 : 1}, {S("id"), rowId}});
}

} // namespace his::registration
