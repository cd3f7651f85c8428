/*
 * Lists the rows of an address dictionary and writes changes to it through a stored procedure.
 * m_mode names the action: 1 adds, 2 edits, 3 removes; selecting a valid row returns it to 2. The
 * typed text stays with the caller, who runs beforeRowMove() before changing rows so that unsaved
 * text can still be saved. A save or removal writes first and then reloads the rows, and a refusal
 * by the procedure is kept until takeRefusal() fetches it.
 */
#include "AddressDictionary.h"

#include "platform/db/StoredProc.h"

namespace his::settings {

AddressDictionary::AddressDictionary(db::Connection& db) : m_db(db) {}

// A negative row selects the last one and others are clamped: with 5 rows, both -1 and 7 give row
// 4.
void AddressDictionary::reload(int row)
{
    m_rows = m_db.query(QStringLiteral("SELECT * FROM VM_BM_BRXXZD ORDER BY ZDLB00, XXZDID"));
    if (m_rows.empty()) {
        m_current = -1;
        m_mode = QStringLiteral("2");
        return;
    }
    select(row < 0 ? m_rows.size() - 1 : qBound(0, row, m_rows.size() - 1));
}

void AddressDictionary::select(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_current = row;
    m_key = m_rows[row].integer(u"XXZDID");
    m_mode = QStringLiteral("2");
}

AddressEntry AddressDictionary::entryOf(int row) const
{
    AddressEntry e;
    if (row < 0 || row >= m_rows.size())
        return e;
    const db::Row& r = m_rows[row];
    e.name = r.str(u"MC0000");
    e.pinyin = r.str(u"PY0000");
    e.wubi = r.str(u"WB0000");
    e.level = int(r.integer(u"ZDLB00"));
    e.parent = r.integer(u"FJDID0");
    // The column is inverted: 1 means not the default, any other value means default. call()
    // writes it back the same way, as 0 or 1.
    e.isDefault = r.integer(u"SFMRZ0") != 1;
    return e;
}

// Parents come from the level directly above: level 3 offers the rows of level 2. Level 1 gets
// only the blank entry with id 0.
std::vector<std::pair<QString, qint64>> AddressDictionary::parentsFor(int level)
{
    std::vector<std::pair<QString, qint64>> items{{QString(), 0}};
    if (level <= 1)
        return items;
    for (const db::Row& r : m_db.query(QStringLiteral("SELECT XXZDID, MC0000 FROM VM_BM_BRXXZD WHERE ZDLB00 = :l ORDER BY XXZDID"),
                                       {{QStringLiteral("l"), level - 1}}))
        items.emplace_back(r.str(u"MC0000"), r.integer(u"XXZDID"));
    return items;
}

bool AddressDictionary::differs(const AddressEntry& t) const
{
    const AddressEntry s = entryOf(m_current);
    return s.name != t.name || s.pinyin != t.pinyin || s.wubi != t.wubi || s.isDefault != t.isDefault || s.parent != t.parent;
}

void AddressDictionary::add(Ask& ask, const AddressEntry& typed)
{
    if (m_mode == u"1" && !typed.name.trimmed().isEmpty() &&
        ask.yes(QStringLiteral("添加确认"), QStringLiteral("您刚才添加的内容未保存，是否要保存？"), Answer::No))
        save(ask, typed);
    // Set after the save, because its reload selects a row and so puts the mode back to 2.
    m_mode = QStringLiteral("1");
}

void AddressDictionary::beforeRowMove(Ask& ask, const AddressEntry& typed)
{
    if (typed.name.trimmed().isEmpty() || (m_rows.empty() && m_mode != u"1"))
        return;
    if (m_mode == u"1") {
        if (ask.yes(QStringLiteral("添加确认"), QStringLiteral("您刚才添加的内容未保存，是否要保存？"), Answer::No))
            save(ask, typed);
    } else if (m_current >= 0 && differs(typed)) {
        if (ask.yes(QStringLiteral("修改确认"), QStringLiteral("您刚才所做的修改未保存，是否要保存？"), Answer::No))
            save(ask, typed);
    }
}

// False means the input was incomplete and nothing was sent. True means the procedure ran, even if
// it refused; the refusal waits in takeRefusal().
bool AddressDictionary::save(Ask& ask, const AddressEntry& typed)
{
    if (typed.name.trimmed().isEmpty()) {
        ask.message(QStringLiteral("系统提示"), QStringLiteral("请先输入地址名称！"), Icon::None);
        return false;
    }
    // Without a level the entry cannot be placed in the tree: nothing is written.
    if (typed.level < 1 || typed.level > 4) {
        ask.message(QStringLiteral("系统提示"), QStringLiteral("请先选择地址类型！"), Icon::None);
        return false;
    }
    const QString mode = m_mode;
    const int remembered = m_current;
    call(typed, mode);
    // An add moves to the last row, while an edit stays on the row it started from.
    reload(mode == u"1" ? -1 : remembered);
    return true;
}

void AddressDictionary::remove(const AddressEntry& typed)
{
    if (m_current < 0)
        return;
    call(typed, QStringLiteral("3"));
    reload(0);
}

void AddressDictionary::call(const AddressEntry& e, const QString& mode)
{
    m_mode = mode;
    QString userMessage, systemMessage;
    {
        db::SaveScope save(m_db);
        db::StoredProc proc(m_db, QStringLiteral("SP_BM_BRXXZD_EDIT00"));
        proc.set(QStringLiteral("AD_ZTBH00"), m_key);
        proc.set(QStringLiteral("AS_ZDLB00"), e.level);
        proc.set(QStringLiteral("AS_ZTMC00"), e.name.trimmed());
        proc.set(QStringLiteral("AS_PY0000"), e.pinyin.trimmed());
        proc.set(QStringLiteral("AS_WB0000"), e.wubi.trimmed());
        proc.set(QStringLiteral("AS_FJDID0"), e.parent);
        proc.set(QStringLiteral("AS_SFMRZ0"), e.isDefault ? QStringLiteral("0") : QStringLiteral("1"));
        proc.set(QStringLiteral("AS_CZBZ00"), mode);
        proc.execProc();
        userMessage = proc.str(QStringLiteral("AS_YHMSG0")).trimmed();
        systemMessage = proc.str(QStringLiteral("AS_SYSMSG"));
        // An empty user message is the sign of success. With a message, the scope ends without a
        // commit.
        if (userMessage.isEmpty())
            save.commit();
    }
    if (!userMessage.isEmpty())
        m_refusal = {userMessage, systemMessage};
}

std::optional<std::pair<QString, QString>> AddressDictionary::takeRefusal()
{
    auto r = std::move(m_refusal);
    // A moved-from optional still counts as filled, so without the reset the next call would
    // report a refusal again.
    m_refusal.reset();
    return r;
}

std::pair<QString, QString> AddressDictionary::searchCodes(const QString& name)
{
    db::StoredProc proc(m_db, QStringLiteral("SP_YK_GETPYWB"));
    proc.set(QStringLiteral("P_HZ"), name);
    proc.execProc();
    return {proc.str(QStringLiteral("P_PY")), proc.str(QStringLiteral("P_WB"))};
}

} // namespace his::settings
