/*
 * Keeps BM_PARAMS as an ordered copy of items from BM_YYHSXM. A rebuild takes the order from
 * BM_YYHSXM, a save takes it from the caller's codes, and both replace the whole table within one
 * save scope. Moves in AccountingItemOrder stay in memory until its codes are saved.
 */
#include "AccountingItems.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::reports {

// 7 gives "07" and 100 gives "100". As text "100" sorts before "11", so readers must order by the
// number.
QString accountingSerial(int n)
{
    return n < 10 ? S("0") + QString::number(n) : QString::number(n);
}

bool accountingItemsCurrent(db::Connection& db)
{
    db::StoredProc check(db, S("SF_SF_CHECKHSXM"));
    check.execProc();
    return check.integer(S("RESULT")) != 0;
}

namespace {

// BM_PARAMS written whole from the codes, in the open save.
void writeAccountingItems(db::Connection& db, const QStringList& codes)
{
    // Clearing first means an item absent from codes disappears from the table.
    db.exec(S("delete from bm_Params"));
    // Counts codes, not inserted rows: a code unknown to BM_YYHSXM inserts nothing but uses up a
    // serial, leaving a gap that doesn't disturb the order.
    int n = 0;
    for (const QString& code : codes)
        db.exec(S("insert into bm_params(ID0000,BH0000, XMMC00, XGBH00,XLH000) "
                  "  select HSXMID,:BH0000, HSXMMC,substr(:BH0000,1,2),:XLH000  from BM_YYHSXM  where BH0000 = :BH0000"),
                {{S("BH0000"), code}, {S("XLH000"), accountingSerial(++n)}});
}

} // namespace

RebuildOutcome RebuildAccountingItemParams(db::Connection& db)
{
    RebuildOutcome out;
    if (accountingItemsCurrent(db))
        return out;
    // Errors from here on are returned in the outcome; one from the check above still reaches the
    // caller.
    try {
        db::SaveScope save(db);
        QStringList codes;
        for (const db::Row& r : db.query(S("select  BH0000  from  BM_YYHSXM  order by  XSXLH0,BH0000 ")))
            codes << r.str(u"BH0000");
        writeAccountingItems(db, codes);
        save.commit();
        out.rebuilt = true;
    } catch (const std::exception& e) {
        out.failed = true;
        out.errorText = S("执行添加表BM_PARAMS操作失败,") + QString::fromUtf8(e.what());
    }
    return out;
}

std::vector<AccountingItemEntry> readAccountingItemOrder(db::Connection& db)
{
    // Only the label is trimmed; the code stays as stored because saving matches on it exactly.
    std::vector<AccountingItemEntry> out;
    // Written whole in list order, so the serials give that order on every database.
    for (const db::Row& r : db.query(S(" select BH0000,XMMC00  from BM_PARAMS  order by CAST(XLH000 AS INTEGER)")))
        out.push_back({r.str(u"XMMC00").trimmed() + u'(' + r.str(u"BH0000").trimmed() + u')', r.str(u"BH0000")});
    return out;
}

void SaveAccountingItemOrder(db::Connection& db, const QStringList& codes)
{
    db::SaveScope save(db);
    writeAccountingItems(db, codes);
    save.commit();
}

QStringList AccountingItemOrder::codes() const
{
    QStringList out;
    for (const AccountingItemEntry& e : m_entries)
        out << e.code;
    return out;
}

// The target is the final position: in A B C D, moveTo(0, 2) gives B C A D. A bad index returns
// -1; a target out of range is clamped.
int AccountingItemOrder::moveTo(int index, int target)
{
    const int n = int(m_entries.size());
    if (index < 0 || index >= n)
        return -1;
    target = std::clamp(target, 0, n - 1);
    AccountingItemEntry e = m_entries[size_t(index)];
    m_entries.erase(m_entries.begin() + index);
    m_entries.insert(m_entries.begin() + target, e);
    return target;
}

// The first entry stays put and returns 0.
int AccountingItemOrder::moveUp(int index)
{
    return index > 0 ? moveTo(index, index - 1) : (index == 0 && !m_entries.empty() ? 0 : -1);
}

// On the last entry the target is clamped back, so it keeps its index.
int AccountingItemOrder::moveDown(int index)
{
    return moveTo(index, index + 1);
}

int AccountingItemOrder::moveTop(int index)
{
    return moveTo(index, 0);
}

int AccountingItemOrder::moveBottom(int index)
{
    return moveTo(index, int(m_entries.size()) - 1);
}

} // namespace his::reports
