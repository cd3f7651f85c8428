/*
 * Lists receipt books and the receipts printed from them, and changes books inside save scopes
 * that keep nothing unless commit is reached. Each operation checks its input first, tells the
 * operator through m_ask when it stops, and hands back false or nothing, so a caller has only to
 * give up. Save puts the stored procedure and the branch write in one scope, while ToggleBookInUse
 * leaves the decision to ReceiptBooks and commits when no refusal comes back. PushOrRecall works
 * with the e-bill service instead and writes flags only after the service has answered 0.
 */
#include "BookIssue.h"

#include "invoice/engine/EBillService.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "server/tables/ReceiptBooks.h"
#include "session/ChargeParameters.h"

namespace his::receipts {

QStringList BookIssue::outpatientTypeNames()
{
    QStringList names;
    for (const db::Row& r : m_db.query(S("SELECT PLMC00 FROM VW_BM_PJLXB0 WHERE PLBH00 IN (SELECT PLBH00 FROM BM_PJLXB0 WHERE "
                                         "MZZYBZ = '1' OR MZZYBZ = '3') ORDER BY PLMC00")))
        names << r.str(u"PLMC00").trimmed();
    return names;
}

db::ResultSet BookIssue::QueryBooks(const Filter& f)
{
    // The dates are bound as yyyyMMdd text, whose text order is date order, so 2024-03-01 becomes
    // 20240301 and both end days are included.
    QString sql = S("SELECT * FROM VW_BM_PJLYQK WHERE PJLXBM IN (SELECT PLBH00 FROM BM_PJLXB0 WHERE MZZYBZ = '1' OR MZZYBZ = '3') "
                    "AND PJFFRQ >= :lvPJFFRQ AND PJFFRQ <= :lvPJFFRQ1");
    db::Params p{{S("lvPJFFRQ"), f.from.toString(S("yyyyMMdd"))}, {S("lvPJFFRQ1"), f.to.toString(S("yyyyMMdd"))}};
    const QString status = f.status.trimmed();
    // PJTZRQ and SYBZ00 together give the state. Any other text, such as 所有 or an empty one, adds
    // no condition, so a book with PJTZRQ set and SYBZ00 'Y' appears only in the unfiltered list.
    if (status == u"已用")
        sql += S(" AND (PJTZRQ IS NOT NULL AND SYBZ00 = 'N')");
    else if (status == u"在用")
        sql += S(" AND (PJTZRQ IS NULL AND SYBZ00 = 'Y')");
    else if (status == u"未用")
        sql += S(" AND (PJTZRQ IS NULL AND SYBZ00 = 'N')");
    // The column name serves as the bind name too: PJLXMC yields " AND PJLXMC = :lvPJLXMC". Only
    // these fixed names enter the SQL text; what the operator typed is always bound.
    const std::pair<const char*, QString> texts[] = {
        {"PJLXMC", f.typeName.trimmed()}, {"SYRXM0", f.holderName.trimmed()}, {"CZYXM0", f.keeperName.trimmed()}};
    for (const auto& [column, value] : texts) {
        if (value.isEmpty())
            continue;
        sql += S(" AND %1 = :lv%1").arg(S(column));
        p.push_back({S("lv") + S(column), value});
    }
    sql += S(" ORDER BY PJLXBM, PJQSH0, PJSYR0");
    return m_db.query(sql, p);
}

// Receipts are matched by type name, holder and serial range, not by the book's id. The issue day
// is a lower bound, so a receipt with a serial in the range but an earlier DYRQ00 stays out.
db::ResultSet BookIssue::QueryUsage(const db::Row& book)
{
    // Serials compared as texts (the same order as blank-padded ones).
    return m_db.query(S("SELECT t.PLMC00, q.* FROM SF_PJSYQK q JOIN BM_PJLXB0 t ON t.PLBH00 = q.PLBH00 WHERE t.PLMC00 = :lvPLMC00 "
                        "AND q.CZY000 = :lvCZY000 AND q.DYRQ00 >= :lvDYRQ00 AND q.PJXH00 <= :lvPJXH00 "
                        "AND q.PJXH00 >= :lvPJXH01 ORDER BY q.PJXH00 DESC"),
                      {{S("lvPLMC00"), book.str(u"PJLXMC").trimmed()},
                       {S("lvCZY000"), book.str(u"PJSYR0").trimmed().toLongLong()},
                       {S("lvDYRQ00"), book.str(u"PJFFRQ").trimmed()},
                       {S("lvPJXH00"), book.str(u"PJZZH0").trimmed()},
                       {S("lvPJXH01"), book.str(u"PJQSH0").trimmed()}});
}

std::optional<QString> BookIssue::CountText(const Form& f)
{
    const QString wrong = S("系统参数(SF_PJGDZS)设置有误,请重新设置!");
    bool ok = false;
    // The general receipts-per-book parameter must be a positive number even when the type has a
    // count of its own, because it is checked before the type is looked up.
    qint64 perBook = QString(session::chargeParameters.receipts.pjgdzs).trimmed().toLongLong(&ok);
    if (!ok) {
        m_ask.message(S("操作失败"), wrong, Icon::Critical);
        return std::nullopt;
    }
    if (perBook <= 0) {
        m_ask.message(S("操作失败"), wrong, Icon::Warning);
        return std::nullopt;
    }
    const db::ResultSet own = m_db.query(S("SELECT COALESCE(PJGDZS, 0) AS PJGDZS FROM BM_PJLXB0 WHERE PLMC00 = :name"),
                                         {{S("name"), f.typeName.trimmed()}});
    // A count above zero on the type wins over the parameter; an unknown type, a null or a zero
    // keeps the parameter.
    if (!own.empty() && own.first().integer(u"PJGDZS") > 0)
        perBook = own.first().integer(u"PJGDZS");
    bool okFirst = false, okLast = false;
    const qint64 first = f.first.trimmed().toLongLong(&okFirst), last = f.last.trimmed().toLongLong(&okLast);
    if (!okFirst || !okLast) {
        m_ask.message(S("操作失败"), S("系统操作失败!"), Icon::Critical);
        return std::nullopt;
    }
    // Both ends belong to the range, hence the + 1. With 50 per book, 101 to 200 gives 100 / 50
    // and shows 2, while 101 to 175 gives 75 / 50 and shows 1.5.
    const double books = double(last - first + 1) / double(perBook);
    return S("本次领用") + f.typeName.trimmed() + S("共") + QString::number(books, 'g', 15) + S("本");
}

bool BookIssue::needsHolderConfirmation()
{
    return QString(session::chargeParameters.receipts.zyPjlyxylyqr).trimmed() == u"Y";
}

bool BookIssue::Save(const Form& f, qint64 confirmedBy)
{
    // This applies to every flag, deletion included, since the holder's number is passed to the
    // procedure each time.
    if (f.holderId.trimmed().isEmpty()) {
        m_ask.message(S("信息提示"), S("请重新输入收费员!"), Icon::Information);
        return false;
    }
    // The holder's own password, checked by the window, names him: nobody else confirms for him.
    if (f.flag != u"3" && needsHolderConfirmation() && confirmedBy != f.holderId.trimmed().toLongLong())
        return false;
    try {
        db::SaveScope save(m_db);
        db::StoredProc proc(m_db, S("SP_SF_PJLYQK_EDIT00"));
        proc.set(S("AD_PJSYID"), f.bookId);
        proc.set(S("AS_PJLXMC"), f.typeName.trimmed());
        proc.set(S("AD_PJSYR0"), f.holderId.trimmed().toLongLong());
        proc.set(S("AS_PJQZMC"), f.prefix.trimmed().isEmpty() ? S(" ") : f.prefix.trimmed());
        proc.set(S("AD_PJQSH0"), f.first.trimmed());
        proc.set(S("AD_PJZZH0"), f.last.trimmed());
        proc.set(S("AD_PJDQH0"), f.current.trimmed());
        proc.set(S("AD_CZY000"), m_operator.id);
        proc.set(S("AS_CZBZ00"), f.flag);
        proc.set(S("as_PJLYRQ"), f.issueDate.toString(S("yyyyMMdd")));
        proc.execProc();
        // The procedure reports a refusal as text, not as an exception, so this must be read
        // before the branch is written.
        if (!proc.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            m_ask.message(S("操作失败"), proc.str(S("AS_YHMSG0")) + u'\n' + proc.str(S("AS_SYSMSG")), Icon::Critical);
            return false;   // the save rolls back: nothing stays pending
        }
        // A deleted book gets no branch. The id is read back from the procedure because
        // Form::bookId is 0 unless the caller fills it.
        if (f.flag != u"3") {
            // The inner handler only gives a failed branch write its own message; returning from
            // it skips the commit, so the procedure's changes go as well.
            try {
                tables::ReceiptBooks::setBranch(m_db, proc.integer(S("AD_PJSYID")), f.hospitalId);
            } catch (const db::DbError&) {
                m_ask.message({}, S("操作失败！"), Icon::Warning);
                return false;
            }
        }
        save.commit();
    } catch (const db::DbError& e) {
        m_ask.message(S("操作失败"), S("系统操作失败!") + u'\n' + e.text(), Icon::Critical);
        return false;
    }
    return true;
}

bool BookIssue::ToggleBookInUse(qint64 bookId, bool inUseNow)
{
    const bool use = !inUseNow;
    if (!m_ask.yes(S("操作确认"), use ? S("确定要启用该票据类别对应的票据号吗? ")
                                        : S("确定要停用该票据类别对应的票据号吗? 若停用,该收费员将无法使用该票据!")))
        return false;
    QString refusal;
    try {
        db::SaveScope save(m_db);
        // An empty text means the flag was written. The refusal is held until the scope has ended,
        // so its message box does not keep the save open.
        refusal = tables::ReceiptBooks::setInUse(m_db, bookId, use);
        if (refusal.isEmpty())
            save.commit();
    } catch (const tables::ReceiptBooks::FlagNotWritten& e) {
        m_ask.message(S("操作失败"), S("系统操作失败!") + u'\n' + e.text(), Icon::Critical);
        return false;
    } catch (const std::exception&) {
        // The checks before the update or the commit after it: nothing was changed.
        m_ask.message(S("提示"), S(ToggleFailedText), Icon::Information);
        return false;
    }
    if (!refusal.isEmpty()) {
        m_ask.message(S("非法操作"), refusal, Icon::Warning);
        return false;
    }
    return true;
}

bool BookIssue::PushOrRecall(qint64 bookId, int code)
{
    invoice::EBillService service(m_db, m_ask, m_operator);
    const int mode = service.GetBillServiceMode();
    if (mode == 1 || mode == 2) {
        m_ask.message(S("错误"), code == 8 ? S("新财政发票远程连接失败,无法正常下发票据！") : S("新财政发票远程连接失败,无法正常回退票据！"),
                      Icon::Critical);
        return false;
    }
    // A thrown call and a non-zero answer are handled alike, which is why the value starts at -1
    // and returns to it in the handler.
    int result = -1;
    try {
        result = service.CallBillService(QString(), code, 0, 0, 0, bookId);
    } catch (const std::exception&) {
        result = -1;
    }
    if (result != 0) {
        // The book keeps its push state; the keeper learns the service did not take it.
        m_ask.message(S("错误"), code == 8 ? S("票据下发失败,该票据仍未下发给开票系统！") : S("票据回退失败,该票据仍在开票系统中！"),
                      Icon::Critical);
        return false;
    }
    // Reached only after an answer of 0, with the same code and book id as the call, so the stored
    // flags follow what the service accepted.
    service.UpdateBillServiceFlags(QString(), code, 0, 0, 0, bookId);
    return true;
}

} // namespace his::receipts
