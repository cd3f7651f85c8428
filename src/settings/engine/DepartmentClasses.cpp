/*
 * Keeps a list of department and class pairs together with a current row, its key and an edit
 * mode: "1" adds, "2" changes, "3" deletes. reload reads the list and hands over to select, which
 * sets row, key and mode together. save and remove pass the typed entry and the remembered key to
 * the edit procedure through call and then reload. A refusal by the procedure is kept until
 * takeRefusal collects it.
 */
#include "DepartmentClasses.h"

#include "platform/db/StoredProc.h"

namespace his::settings {

DepartmentClasses::DepartmentClasses(db::Connection& db) : m_db(db) {}

void DepartmentClasses::reload(int row)
{
    // Anything but "Y" in BKSZY0, null included, is read as "N".
    m_rows = m_db.query(QStringLiteral("SELECT CASE WHEN a.BKSZY0 = 'Y' THEN 'Y' ELSE 'N' END AS BKSZY0, a.KSGHID, a.BMBH00, a.BMMC00, "
                                       "a.LBBH00, a.LBMC00 FROM BM_KSGHDY a ORDER BY a.KSGHID"));
    if (m_rows.empty()) {
        m_current = -1;
        m_mode = QStringLiteral("2");
        return;
    }
    // The row is clamped to the list: with 3 rows, 5 goes to row 2 and -1 also to row 2.
    select(row < 0 ? m_rows.size() - 1 : qBound(0, row, m_rows.size() - 1));
}

void DepartmentClasses::select(int row)
{
    // A row outside the list leaves row, key and mode as they were.
    if (row < 0 || row >= m_rows.size())
        return;
    m_current = row;
    m_key = m_rows[row].integer(u"KSGHID");
    m_mode = QStringLiteral("2");
}

DepartmentClassEntry DepartmentClasses::entryOf(int row) const
{
    DepartmentClassEntry e;
    if (row < 0 || row >= m_rows.size())
        return e;
    const db::Row& r = m_rows[row];
    e.department = r.integer(u"BMBH00");
    e.departmentName = r.str(u"BMMC00");
    e.registrationClass = r.integer(u"LBBH00");
    e.className = r.str(u"LBMC00");
    e.exclusive = r.str(u"BKSZY0") == u"Y";
    return e;
}

db::ResultSet DepartmentClasses::classes()
{
    return m_db.query(QStringLiteral("SELECT LBMC00, LBBH00 FROM VW_BM_GHLBB0 ORDER BY XSXH00"));
}

void DepartmentClasses::add(Ask& ask, const DepartmentClassEntry& typed)
{
    if (m_mode == u"1" && !typed.className.isEmpty() &&
        ask.yes(QStringLiteral("添加确认"), QStringLiteral("您刚才添加的内容未保存，是否要保存？"), Answer::No))
        save(ask, typed);
    // Set after the save, whose reload puts the mode back to "2".
    m_mode = QStringLiteral("1");
}

bool DepartmentClasses::save(Ask& ask, const DepartmentClassEntry& typed)
{
    if (typed.className.isEmpty() || typed.departmentName.isEmpty()) {
        ask.message(QStringLiteral("提示"), QStringLiteral("你所输入的数据不完整,请重新输入!"), Icon::Question);
        return false;
    }
    if (typed.departmentName.trimmed().isEmpty())
        return false;
    // A name that was typed but not picked would be stored under another row's department.
    if (typed.department <= 0) {
        ask.message(QStringLiteral("提示"), QStringLiteral("请从科室列表中选择科室!"), Icon::Question);
        return false;
    }
    const QString mode = m_mode;
    const int remembered = m_current;
    call(typed, mode);
    // An addition moves to the last row, a change stays at its position. The list is read again
    // after a refusal too, so true means that the procedure was called, not that it accepted the
    // entry.
    reload(mode == u"1" ? -1 : remembered);
    return true;
}

void DepartmentClasses::remove(const DepartmentClassEntry& typed)
{
    if (m_current < 0 || typed.departmentName.trimmed().isEmpty())
        return;
    // Mode "3" lasts only for the call; the reload returns it to "2".
    call(typed, QStringLiteral("3"));
    reload(0);
}

void DepartmentClasses::call(const DepartmentClassEntry& e, const QString& mode)
{
    m_mode = mode;
    QString userMessage, systemMessage;
    {
        db::SaveScope save(m_db);
        db::StoredProc proc(m_db, QStringLiteral("SP_SF_KSGHDY_EDIT00"));
        proc.set(QStringLiteral("AD_KSGHID"), m_key);
        proc.set(QStringLiteral("AD_BMBH00"), e.department);
        proc.set(QStringLiteral("AS_BMMC00"), e.departmentName);
        proc.set(QStringLiteral("AD_LBBH00"), e.registrationClass);
        proc.set(QStringLiteral("AS_LBMC00"), e.className);
        proc.set(QStringLiteral("AS_CZBZ00"), mode);
        proc.set(QStringLiteral("as_BKSZY0"), e.exclusive ? QStringLiteral("Y") : QStringLiteral("N"));
        proc.execProc();
        userMessage = proc.str(QStringLiteral("AS_YHMSG0")).trimmed();
        systemMessage = proc.str(QStringLiteral("AS_SYSMSG"));
        // A blank AS_YHMSG0 means success; with a message the scope ends without a commit.
        if (userMessage.isEmpty())
            save.commit();
    }
    if (!userMessage.isEmpty())
        m_refusal = {userMessage, systemMessage};
}

std::optional<std::pair<QString, QString>> DepartmentClasses::takeRefusal()
{
    auto r = std::move(m_refusal);
    // A moved-from optional still counts as filled, so without the reset the same refusal would be
    // reported again.
    m_refusal.reset();
    return r;
}

} // namespace his::settings
