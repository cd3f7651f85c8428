/*
 * Finds the numbered book an operator has in use, hands out its current number and stores the
 * next, and keeps the book records themselves. A take first locks the book's row, then moves past
 * voided or used numbers, then advances the row, so the steps must share one save. Numbers stay
 * text throughout: nextNumber and compareNumbers do the arithmetic without a size limit and keep
 * the leading zeros. Typed numbers go through the same lock but may leave the book where it is.
 * Day serials, which have no book row, are derived from the highest stored serial instead.
 */
#include "ReceiptBooks.h"

#include "platform/db/DbError.h"

#include <QDateTime>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace his::tables {

namespace {

// Accepts only '0' to '9'; digits of other scripts fail, because nextNumber and compareNumbers
// work on the character codes. An empty text is not a number either, which is how a blank last
// number comes to mean a book without an end.
bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The last character is kept, so "000" becomes "0" and not an empty text. The result is a view
// into `s` and must not outlive it.
QStringView withoutLeadingZeros(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() - 1 && s[i] == u'0')
        ++i;
    return QStringView(s).mid(i);
}

// A stable number for a serial's lock (FNV-1a over the text): the same on every station.
qint64 serialLockKey(const QString& name)
{
    quint64 h = 1469598103934665603ULL;
    for (QChar c : name) {
        h ^= c.unicode();
        h *= 1099511628211ULL;
    }
    // The shift clears the top bit, so the key fits a signed 64-bit parameter and is never
    // negative.
    return qint64(h >> 1);
}

// The book's row as read under its lock, texts trimmed. `current` may already lie beyond the
// stored PJDQH0, since lockBook moves it past taken numbers.
struct LockedBook {
    qint64 id = 0;
    QString current, last;
    QString type, holder;
};

// Whether a number of the book's type and holder was voided (SF_ZFFPXH) or used (a usage row
// of the book, or of the holder where the row names no book: deposit and card receipts).
struct NumberState {
    bool voided = false, used = false;
};

// Numbers are matched as text, so "99" does not find a row stored as "0099"; callers pass the
// number in the book's width. `holder` is the operator number as text and is turned back into a
// number for CZY000.
NumberState numberState(db::Connection& db, const QString& type, const QString& holder, qint64 bookId, const QString& number)
{
    const db::ResultSet rows = db.query(
        u"SELECT (SELECT COUNT(*) FROM SF_ZFFPXH WHERE PLBH00 = :type AND PJSYR0 = :holder AND PJXH00 = :number) AS VOIDED, "
        "(SELECT COUNT(*) FROM SF_PJSYQK WHERE PLBH00 = :type AND PJXH00 = :number AND (PJLYID = :book "
        "OR (COALESCE(PJLYID, 0) = 0 AND CZY000 = :operator))) AS USED"_s,
        {{u"type"_s, type}, {u"holder"_s, holder}, {u"number"_s, number}, {u"book"_s, bookId},
         {u"operator"_s, holder.toLongLong()}});
    // Two scalar counts without a FROM give exactly one row, so first() has a row even when
    // nothing matches.
    return {rows.first().integer(u"VOIDED") > 0, rows.first().integer(u"USED") > 0};
}

// Numbers voided or typed ahead of the book are passed over when the book reaches them: the
// first number from `number` on that is neither voided nor used.
QString pastTakenNumbers(db::Connection& db, const LockedBook& b, QString number)
{
    while (!number.isEmpty()) {
        const NumberState state = numberState(db, b.type, b.holder, b.id, number);
        // Empty both when the number is free and when it is taken but is not all digits and cannot
        // be counted on; either way the loop stops at it. With 0101 voided and 0102 used, a start
        // at 0101 ends at 0103. The book's last number is not looked at here, so the caller has to
        // compare the result with it.
        const auto next = state.voided || state.used ? ReceiptBooks::nextNumber(number) : std::nullopt;
        if (!next)
            return number;
        number = *next;
    }
    return number;
}

// Locks the book with the lowest PJLYID among those in use, the same choice currentBook makes, so
// the number shown and the number taken come from one book.
std::optional<LockedBook> lockBook(db::Connection& db, QLatin1String type, qint64 operatorId)
{
    // The row lock lasts only as long as the transaction. Outside a save it would be gone before
    // the number is written back, and two desks could take the same one.
    if (!db.inSave())
        throw std::logic_error("BM_PJLYQK advanced outside a save scope");
    const Fragment where = ReceiptBooks::inUse(type, operatorId);
    const db::ResultSet rows = db.query(u"SELECT PJLYID, PJDQH0, PJZZH0 FROM BM_PJLYQK WHERE "_s + where.sql
                                            + u" ORDER BY PJLYID LIMIT 1"_s + db.dialect().forUpdate(),
                                        where.params);
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.first();
    LockedBook book{r.integer(u"PJLYID"), r.str(u"PJDQH0").trimmed(), r.str(u"PJZZH0").trimmed(), QString(type).trimmed(),
                    QString::number(operatorId)};
    // Done after the lock is held, so no other station can advance this book in between. Nothing
    // is written yet: the stored number changes only in advanceLockedBook.
    book.current = pastTakenNumbers(db, book, book.current);
    return book;
}

// The book's current number handed out and the next one written back; the book closes when
// the next is past its last number.
ReceiptBooks::Take advanceLockedBook(db::Connection& db, const LockedBook& b, const QString& usedUp)
{
    ReceiptBooks::Take out;
    // The number to store is also moved past taken ones, so the book can close at once when only
    // voided or used numbers remain.
    auto next = ReceiptBooks::nextNumber(b.current);
    if (next)
        next = pastTakenNumbers(db, b, *next);
    const bool endless = !allDigits(b.last);
    // Three cases have nothing to hand out: a current number that is not all digits, one that is
    // zero in any width ("0", "0000"), and one past the last. The last arises when lockBook
    // skipped the remaining numbers: with last 0100 voided, current becomes 0101. The row is left
    // unwritten. Testing `next` first also guarantees digits for the comparison.
    if (!next || withoutLeadingZeros(b.current) == u"0"
        || (!endless && ReceiptBooks::compareNumbers(b.current, b.last) > 0)) {
        out.refusal = usedUp;
        return out;
    }
    // The last number itself is still handed out. With last 0100 and current 0100, next is 0101,
    // so 0100 is taken and the book closes; with current 0099 and 0100 voided, next is 0101 too
    // and it closes one number earlier.
    const bool closes = !endless && ReceiptBooks::compareNumbers(*next, b.last) > 0;
    // On closing, PJTZRQ gets the day, and setInUse later refuses to reopen a book that has it.
    // The next number is stored even then, so it lies past the last one.
    db.exec(u"UPDATE BM_PJLYQK SET PJDQH0 = :next, SYBZ00 = :inuse, PJTZRQ = :closed WHERE PJLYID = :id"_s,
            {{u"next"_s, *next},
             {u"inuse"_s, closes ? u"N"_s : u"Y"_s},
             {u"closed"_s, closes ? db::Value(db.serverNow().toString(u"yyyyMMdd"_s)) : db::Value()},
             {u"id"_s, b.id}});
    out.taken = ReceiptBooks::Taken{b.current, b.id};
    return out;
}

} // namespace

void ReceiptBooks::setElectronicBillState(db::Connection& db, qint64 bookId, const QString& state)
{
    db.exec(u"UPDATE BM_PJLYQK SET FSJKBZ = :flag WHERE PJLYID = :id"_s, {{u"flag"_s, state}, {u"id"_s, bookId}});
}

// Type 2 needs both conditions; a receipt stays on type 7 whatever the setting.
QLatin1String ReceiptBooks::depositBook(bool refund, bool refundsOnTypeTwo)
{
    return refund && refundsOnTypeTwo ? DepositRefunds : DepositReceipts;
}

Fragment ReceiptBooks::inUse(QLatin1String type, qint64 operatorId)
{
    return inUse(QString(type), operatorId);
}

// The parameters carry a book_ prefix so that callers can append conditions and parameters of
// their own, as amend does with "self". The SQL and its params must be passed on together.
Fragment ReceiptBooks::inUse(const QString& type, qint64 operatorId)
{
    return {u"PJLXBM = :book_type AND TRIM(PJSYR0) = :book_holder AND SYBZ00 = 'Y'"_s,
            {{u"book_type"_s, type.trimmed()}, {u"book_holder"_s, QString::number(operatorId)}}};
}

// Read without a lock and without passing over voided or used numbers, so the number a save takes
// can be a later one.
QString ReceiptBooks::current(db::Connection& db, QLatin1String type, qint64 operatorId)
{
    const auto book = currentBook(db, QString(type), operatorId);
    return book ? book->number.trimmed() : u"0"_s;
}

std::optional<ReceiptBooks::CurrentBook> ReceiptBooks::currentBook(db::Connection& db, const QString& type, qint64 operatorId)
{
    const Fragment where = inUse(type, operatorId);
    const db::ResultSet rows =
        db.query(u"SELECT PJDQH0, FSJKBZ FROM BM_PJLYQK WHERE "_s + where.sql + u" ORDER BY PJLYID LIMIT 1"_s, where.params);
    if (rows.empty())
        return std::nullopt;
    return CurrentBook{rows.first().str(u"PJDQH0"), rows.first().str(u"FSJKBZ")};
}

// With no book in use, only noBook is set and refused() stays false, so a caller has to check
// noBook as well before it reads `taken`.
ReceiptBooks::Take ReceiptBooks::take(db::Connection& db, QLatin1String type, qint64 operatorId, const QString& usedUp)
{
    const auto book = lockBook(db, type, operatorId);
    if (!book) {
        Take none;
        none.noBook = true;
        return none;
    }
    return advanceLockedBook(db, *book, usedUp);
}

ReceiptBooks::Take ReceiptBooks::takeTyped(db::Connection& db, QLatin1String type, qint64 operatorId, const QString& typed,
                                           const QString& usedUp)
{
    QString number = typed.trimmed();
    const QString holder = QString::number(operatorId);
    // With no book in use there is no row to lock: a transaction lock on the type and holder
    // keeps two stations from typing one number at once (SQLite's save holds the write lock).
    auto book = lockBook(db, type, operatorId);
    if (!book && db.dialect().isPostgres())
        db.query(u"SELECT pg_advisory_xact_lock(:key)"_s, {{u"key"_s, serialLockKey(u"BM_PJLYQK."_s + type + u'.' + holder)}});
    Take out;
    // Order against the book only means something when both are digits; any other text goes
    // straight to the check of voided and used numbers.
    if (book && allDigits(number) && allDigits(book->current)) {
        // Padding comes before the checks because they match by text: with the book at 000120, a
        // typed 125 becomes 000125. A number longer than the book's is left as typed.
        if (number.size() < book->current.size())
            number = number.rightJustified(book->current.size(), u'0');
        const int order = compareNumbers(number, book->current);
        // Anything below the current number is refused without looking for a usage row, since the
        // book has already passed it.
        if (order < 0) {
            out.refusal = u"票据号[%1]已被使用,当前票据号为[%2],请核对票据!"_s.arg(number, book->current);
            return out;
        }
        // The book's own number was typed, so the book must advance as in take; otherwise it would
        // offer this number again.
        if (order == 0)
            return advanceLockedBook(db, *book, usedUp);
    }
    // Ahead of the book, or no book: the number is checked against what was used and voided; its
    // usage row, written in this save, is what the book passes over when it gets there.
    const NumberState state = numberState(db, QString(type).trimmed(), holder, book ? book->id : 0, number);
    if (state.voided) {
        out.refusal = u"票据号[%1]已作废,请核对票据!"_s.arg(number);
        return out;
    }
    if (state.used) {
        out.refusal = u"票据号[%1]已被使用,当前票据号为[%2],请核对票据!"_s.arg(number, book ? book->current : u"0"_s);
        return out;
    }
    // Unlike in take, noBook here comes with a number taken. A bookId of 0 tells the caller that
    // the number did not come from the book, whose row stays as it was.
    out.noBook = !book;
    out.taken = Taken{number, 0};
    return out;
}

// Adds one from the right, carrying over nines: "1299" turns its two nines to zeros, then 2 into
// 3, giving "1300". Working on text keeps the width and avoids overflow.
std::optional<QString> ReceiptBooks::nextNumber(const QString& digits)
{
    if (!allDigits(digits))
        return std::nullopt;
    QString s = digits;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (s[i] != u'9') {
            s[i] = QChar(s[i].unicode() + 1);
            return s;
        }
        s[i] = u'0';
    }
    // Reached only when each digit was a nine and is now a zero, so the number grows by one place.
    return u'1' + s;
}

// Without leading zeros the longer text is the larger number, and texts of equal length sort as
// their numbers do: "0100" against "99" is three digits against two, so larger. This holds for
// digits only, which callers check beforehand.
int ReceiptBooks::compareNumbers(const QString& a, const QString& b)
{
    const QStringView x = withoutLeadingZeros(a), y = withoutLeadingZeros(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

QString ReceiptBooks::duplicateInUse()
{
    return u"数据重复,系统要求每一种票据类型对应一个收费员只能有且仅有一条有效的记录!"_s;
}

// Returns the first problem found. The digit check has to come first, as the comparisons after it
// rely on it.
QString ReceiptBooks::checkEntry(db::Connection& db, const Entry& e)
{
    const QString first = e.first.trimmed(), last = e.last.trimmed(), current = e.current.trimmed();
    if (!allDigits(first) || !allDigits(last) || !allDigits(current))
        return u"票据起始号、终止号和当前号只能是数字!"_s;
    if (compareNumbers(last, first) < 0)
        return u"票据终止号[%1]不能小于起始号[%2]!"_s.arg(last, first);
    if (compareNumbers(current, first) < 0 || compareNumbers(current, last) > 0)
        return u"当前号[%1]不在票据号段[%2-%3]内!"_s.arg(current, first, last);
    // Another book of the type with the same prefix (a blank prefix is stored as one blank).
    const QString prefix = e.prefix.trimmed();
    // Null, empty and blank prefixes all count as the same one, on the stored side and in the
    // parameter. The book's own id is left out so that amending a book does not clash with its old
    // range.
    const db::ResultSet others =
        db.query(u"SELECT PJLYID, PJQSH0, PJZZH0 FROM BM_PJLYQK WHERE PJLXBM = :type "
                 "AND COALESCE(NULLIF(TRIM(PJQZMC), ''), '') = COALESCE(CAST(:prefix AS TEXT), '') AND PJLYID <> :id"_s,
                 {{u"type"_s, e.type.trimmed()}, {u"prefix"_s, prefix}, {u"id"_s, e.id}});
    for (const db::Row& r : others) {
        const QString a = r.str(u"PJQSH0").trimmed(), b = r.str(u"PJZZH0").trimmed();
        if (!allDigits(a) || !allDigits(b))
            continue;
        // Both ends belong to a range, so sharing one number is an overlap: 100-199 meets 199-250,
        // but not 200-299.
        if (compareNumbers(last, a) >= 0 && compareNumbers(first, b) <= 0)
            return u"票据号段[%1-%2]与已领用的票据号段[%3-%4]重叠!"_s.arg(first, last, a, b);
    }
    return {};
}

// Writes the record as given; checking the range is a separate call to checkEntry.
qint64 ReceiptBooks::issue(db::Connection& db, const Entry& e)
{
    // Books seeded or moved in with ids of their own lie below: the sequence counts on from the
    // highest, so two stations adding at once still get two ids.
    const qint64 id = db.queryValue(u"SELECT COALESCE(MAX(PJLYID), 0) FROM BM_PJLYQK"_s).toInt() +
                      db.nextValue(u"SQ_BM_PJLYQK_PJLYID"_s);
    const Fragment held = inUse(e.type, e.holder.trimmed().toLongLong());
    // Only a holder's first book of the type starts in use. Later ones are stored as 'N' and wait
    // for setInUse, which keeps one book in use per type and holder.
    const bool first = db.queryValue(u"SELECT COUNT(*) FROM BM_PJLYQK WHERE "_s + held.sql, held.params).toInt() == 0;
    db.exec(u"INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJLXMC, PJQZMC, PJQSH0, PJZZH0, PJDQH0, PJFFRQ, FFRY00) "
            "VALUES (:id, :holder, :inuse, :type, :name, :prefix, :first, :last, :current, :date, :keeper)"_s,
            {{u"id"_s, id},
             {u"holder"_s, e.holder.trimmed()},
             {u"inuse"_s, first ? u"Y"_s : u"N"_s},
             {u"type"_s, e.type.trimmed()},
             {u"name"_s, e.typeName.trimmed()},
             {u"prefix"_s, e.prefix.trimmed().isEmpty() ? u" "_s : e.prefix.trimmed()},
             {u"first"_s, e.first.trimmed()},
             {u"last"_s, e.last.trimmed()},
             {u"current"_s, e.current.trimmed()},
             {u"date"_s, e.issueDate},
             {u"keeper"_s, e.keeper}});
    return id;
}

QString ReceiptBooks::amend(db::Connection& db, const Entry& e)
{
    // The row is locked so that a take cannot advance the book between these checks and the
    // update.
    const db::ResultSet rows = db.query(u"SELECT SYBZ00, PJLXBM, PJSYR0, PJDQH0 FROM BM_PJLYQK WHERE PJLYID = :id"_s
                                            + db.dialect().forUpdate(),
                                        {{u"id"_s, e.id}});
    if (rows.empty())
        return u"票据领用记录不存在!"_s;
    // The book never moves back past a number it handed out: that paper is with a patient.
    const QString was = rows.first().str(u"PJDQH0").trimmed(), now = e.current.trimmed();
    if (allDigits(was) && allDigits(now) && compareNumbers(now, was) < 0) {
        const QString holder = rows.first().str(u"PJSYR0").trimmed();
        const db::ResultSet used = db.query(
            u"SELECT PJXH00 FROM SF_PJSYQK WHERE PLBH00 = :type AND (PJLYID = :id OR (COALESCE(PJLYID, 0) = 0 AND CZY000 = :holder))"_s,
            {{u"type"_s, rows.first().str(u"PJLXBM").trimmed()}, {u"id"_s, e.id}, {u"holder"_s, holder.toLongLong()}});
        // Looks for the highest used number from the new current up to, but not including, the old
        // one, which has not been handed out yet. Going back from 0120 to 0100 with 0105 and 0117
        // used is refused naming 0117; with none used in between, going back is allowed.
        QString highest;
        for (const db::Row& r : used) {
            const QString n = r.str(u"PJXH00").trimmed();
            if (allDigits(n) && compareNumbers(n, now) >= 0 && compareNumbers(n, was) < 0
                && (highest.isEmpty() || compareNumbers(n, highest) > 0))
                highest = n;
        }
        if (!highest.isEmpty())
            return u"票据号[%1]已被使用,当前号[%2]不能回退!"_s.arg(highest, now);
    }
    // Only a book in use can clash. The check takes the new type and holder, since those may be
    // what is changing, and leaves out the book itself, which would otherwise match when they stay
    // the same.
    if (rows.first().str(u"SYBZ00").trimmed() == u"Y") {
        const Fragment held = inUse(e.type, e.holder.trimmed().toLongLong());
        db::Params p = held.params;
        p.push_back({u"self"_s, e.id});
        if (db.queryValue(u"SELECT COUNT(*) FROM BM_PJLYQK WHERE "_s + held.sql + u" AND PJLYID <> :self"_s, p).toInt() > 0)
            return duplicateInUse();
    }
    // The in-use flag and the closing day are not touched; they change through setInUse and the
    // takes.
    db.exec(u"UPDATE BM_PJLYQK SET PJSYR0 = :holder, PJLXBM = :type, PJLXMC = :name, PJQZMC = :prefix, PJQSH0 = :first, "
            "PJZZH0 = :last, PJDQH0 = :current, PJFFRQ = :date WHERE PJLYID = :id"_s,
            {{u"holder"_s, e.holder.trimmed()},
             {u"type"_s, e.type.trimmed()},
             {u"name"_s, e.typeName.trimmed()},
             {u"prefix"_s, e.prefix.trimmed().isEmpty() ? u" "_s : e.prefix.trimmed()},
             {u"first"_s, e.first.trimmed()},
             {u"last"_s, e.last.trimmed()},
             {u"current"_s, e.current.trimmed()},
             {u"date"_s, e.issueDate},
             {u"id"_s, e.id}});
    return {};
}

void ReceiptBooks::remove(db::Connection& db, qint64 id)
{
    db.exec(u"DELETE FROM BM_PJLYQK WHERE PJLYID = :id"_s, {{u"id"_s, id}});
}

void ReceiptBooks::setBranch(db::Connection& db, qint64 id, const QString& hospitalId)
{
    db.exec(u"UPDATE BM_PJLYQK SET YYID00 = :yy WHERE PJLYID = :id"_s, {{u"yy"_s, hospitalId.trimmed()}, {u"id"_s, id}});
}

QString ReceiptBooks::setInUse(db::Connection& db, qint64 id, bool use)
{
    if (!db.inSave())
        throw std::logic_error("a book put into use outside a save scope");
    const db::ResultSet rows = db.query(
        u"SELECT PJLXBM, PJSYR0, PJTZRQ FROM BM_PJLYQK WHERE PJLYID = :id"_s + db.dialect().forUpdate(), {{u"id"_s, id}});
    if (rows.empty())
        return u"票据领用记录不存在!"_s;
    // Only enabling has conditions; a book can be taken out of use at any time.
    if (use) {
        const db::Row& r = rows.first();
        const Fragment held = inUse(r.str(u"PJLXBM"), r.str(u"PJSYR0").trimmed().toLongLong());
        // The book itself is counted too, so enabling one that is already in use gives the same
        // refusal.
        if (db.queryValue(u"SELECT COUNT(*) FROM BM_PJLYQK WHERE "_s + held.sql, held.params).toInt() > 0)
            return duplicateInUse();
        // PJTZRQ is set when a take uses up the last number.
        if (!r.str(u"PJTZRQ").trimmed().isEmpty())
            return u"该记录已经使用完,不能再启用!"_s;
    }
    // The partial unique index settles two stations enabling two books at once: the second
    // waits for the first and then fails here.
    try {
        db.exec(u"UPDATE BM_PJLYQK SET SYBZ00 = :flag WHERE PJLYID = :id"_s, {{u"flag"_s, use ? u"Y"_s : u"N"_s}, {u"id"_s, id}});
    } catch (const db::DbError& e) {
        // A unique violation means another book won the place after the count above, so it gets
        // the same text as that check. Other failures are wrapped so the caller can tell them from
        // errors of the earlier queries.
        if (e.oraCode() == db::ora::UniqueViolated)
            return duplicateInUse();
        throw FlagNotWritten(e);
    }
    return {};
}

// The caller must store the serial in the same save: the next one is found from stored rows, and
// the lock ends with the transaction. The key holds table and column but not the prefix, so
// serials of different prefixes in one column wait for each other.
QString ReceiptBooks::takeSerial(db::Connection& db, const QString& table, const QString& column, const QString& prefix,
                                 int width)
{
    if (!db.inSave())
        throw std::logic_error("a serial taken outside a save scope");
    // A max + 1 has no row to lock: a transaction lock on the serial's name holds it on PostgreSQL;
    // SQLite's save holds the write lock already.
    if (db.dialect().isPostgres())
        db.query(u"SELECT pg_advisory_xact_lock(:key)"_s, {{u"key"_s, serialLockKey(table + u'.' + column)}});
    return peekSerial(db, table, column, prefix, width);
}

QString ReceiptBooks::peekSerial(db::Connection& db, const QString& table, const QString& column, const QString& prefix,
                                 int width)
{
    // A prefix compare instead of LIKE: the prefix may hold "_" or "%". Serials of one prefix have one width.
    const QString last = db.queryValue(u"SELECT MAX(%1) FROM %2 WHERE SUBSTR(%1, 1, :len) = :prefix AND LENGTH(%1) = :width"_s
                                           .arg(column, table),
                                       {{u"len"_s, int(prefix.size())}, {u"prefix"_s, prefix}, {u"width"_s, int(prefix.size() + width)}})
                             .toString()
                             .trimmed();
    // With prefix "AB" and width 3, no stored serial gives "AB001" and a highest of "AB007" gives
    // "AB008". MAX compares text, which agrees with the numbers because the query admits one
    // length only.
    const auto next = last.isEmpty() ? std::optional<QString>(QString(width - 1, u'0') + u'1') : nextNumber(last.mid(prefix.size()));
    // A tail that is not all digits cannot be counted on, so numbering starts at 1 again.
    return prefix + next.value_or(QString(width - 1, u'0') + u'1');
}

// Both sides are trimmed, so blank-padded codes match. The usage table is queried only when no
// book of the type is found.
bool ReceiptBooks::typeInUse(db::Connection& db, const QString& type)
{
    const db::Params p{{QStringLiteral("type"), type.trimmed()}};
    return !db.query(QStringLiteral("SELECT 1 FROM BM_PJLYQK WHERE TRIM(PJLXBM) = :type LIMIT 1"), p).empty() ||
           !db.query(QStringLiteral("SELECT 1 FROM SF_PJSYQK WHERE TRIM(PLBH00) = :type LIMIT 1"), p).empty();
}

} // namespace his::tables
