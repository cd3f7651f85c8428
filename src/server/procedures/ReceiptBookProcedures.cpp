/*
 * Handles two requests about the number ranges cashiers hold: editing a range and voiding one
 * number of it. Each runs through a chain of checks, and a failed one ends the call with a
 * message. The edit turns the type name into its code, gathers the parameters in one Entry and
 * hands that to ReceiptBooks. The void compares the wanted number with the book's current one,
 * which decides whether the book is advanced or merely looked up, and then writes a usage row and
 * a void row tied by the same id.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/ReceiptBooks.h"

// The receipt keeper's book procedure and the void of an unused receipt number. Every write to a
// book goes through tables::ReceiptBooks.
namespace his::server {

namespace {

using db::ProcCall;
using tables::ReceiptBooks;

// The caller takes an empty result to mean an unknown type. Only the parameter is trimmed; PLMC00
// is compared as stored.
QString typeCodeByName(db::Connection& db, const QString& name)
{
    return db.queryValue(Utf8("SELECT PLBH00 FROM BM_PJLXB0 WHERE PLMC00 = :name"), Binds({{"name", name.trimmed()}}))
        .toString()
        .trimmed();
}

// SP_SF_PJLYQK_EDIT00: a book added ("1"), changed ("2") or deleted ("3").
void editReceiptBook(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString where = Utf8("SP_SF_PJLYQK_EDIT00");
    const QString flag = call.str(Utf8("AS_CZBZ00")).trimmed();
    const qint64 id = call.integer(Utf8("AD_PJSYID"));
    if (flag != u"1" && flag != u"2" && flag != u"3")
        return call.refuse(Utf8("操作标志[%1]不正确!").arg(flag), where);
    // A change or delete needs an existing book, and a filled PJTZRQ (the book is stopped) bars
    // both. The row is read for update so that the stop date tested here still holds when the
    // write follows.
    if (flag != u"1") {
        const db::ResultSet rows =
            db.query(Utf8("SELECT PJTZRQ FROM BM_PJLYQK WHERE PJLYID = :id") + db.dialect().forUpdate(), Binds({{"id", id}}));
        if (rows.empty())
            return call.refuse(Utf8("票据领用记录不存在!"), where);
        if (!rows.first().str(u"PJTZRQ").trimmed().isEmpty())
            return call.refuse(flag == u"2" ? Utf8("该票据已停止使用,不能进行修改操作!") : Utf8("该票据已停止使用,不能进行删除操作!"),
                               where);
    }
    // Usage rows point to their book by PJLYID, so a book with any of them has to stay. This
    // branch returns before the entry is read: a delete needs just the flag and the id.
    if (flag == u"3") {
        if (db.queryValue(Utf8("SELECT COUNT(*) FROM SF_PJSYQK WHERE PJLYID = :id"), Binds({{"id", id}})).toInt() > 0)
            return call.refuse(Utf8("该票据已有使用记录,不能删除!"), where);
        ReceiptBooks::remove(db, id);
        call.out(Utf8("AD_PJSYID"), id);
        return;
    }
    ReceiptBooks::Entry e;
    e.id = id;
    e.typeName = call.str(Utf8("AS_PJLXMC")).trimmed();
    e.type = typeCodeByName(db, e.typeName);
    if (e.type.isEmpty())
        return call.refuse(Utf8("票据类别[%1]不存在!").arg(e.typeName), where);
    const qint64 holder = call.integer(Utf8("AD_PJSYR0"));
    // The holder must be on the staff table. It is kept as text, the form in which
    // voidReceiptNumber compares PJSYR0.
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM BM_YGBM00 WHERE YGBH00 = :op"), Binds({{"op", holder}})).toInt() == 0)
        return call.refuse(Utf8("收费员不存在!"), where);
    e.holder = QString::number(holder);
    e.prefix = call.str(Utf8("AS_PJQZMC"));
    e.first = call.str(Utf8("AD_PJQSH0"));
    e.last = call.str(Utf8("AD_PJZZH0"));
    e.current = call.str(Utf8("AD_PJDQH0"));
    e.issueDate = call.str(Utf8("as_PJLYRQ")).trimmed();
    e.keeper = call.integer(Utf8("AD_CZY000"));
    // checkEntry and amend report by returning a message, and an empty one means accepted.
    if (const QString refusal = ReceiptBooks::checkEntry(db, e); !refusal.isEmpty())
        return call.refuse(refusal, where);
    if (flag == u"1") {
        // An add answers with the id that issue returns; a change or delete hands back the id it
        // was given.
        call.out(Utf8("AD_PJSYID"), ReceiptBooks::issue(db, e));
        return;
    }
    if (const QString refusal = ReceiptBooks::amend(db, e); !refusal.isEmpty())
        return call.refuse(refusal, where);
    call.out(Utf8("AD_PJSYID"), id);
}

// SP_SF_PJZF00_REG000: an unused number of the operator's book voided. The current number
// ("Y") is taken from the book, which moves on; a later one ("N") is recorded as it is.
void voidReceiptNumber(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString where = Utf8("SP_SF_PJZF00_REG000");
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    // The type arrives as a number but is matched as text, so 5 is looked up as "5", without
    // leading zeros.
    const QString type = QString::number(call.integer(Utf8("AD_PJBH00")));
    const QString typeName = call.str(Utf8("as_PJMC00")).trimmed();
    const bool current = call.str(Utf8("as_ZFDQXH")).trimmed() == u"Y";
    const auto book = ReceiptBooks::currentBook(db, type, op);
    if (!book)
        return call.refuse(Utf8("当前操作员没有可用的%1,请先领用!").arg(typeName), where);
    const QString bookNumber = book->number.trimmed();
    QString number = current ? bookNumber : call.str(Utf8("ad_FPXH00")).trimmed();
    // nextNumber serves as a test of the number here; the successor itself is not used.
    if (!ReceiptBooks::nextNumber(number))
        return call.refuse(Utf8("作废的票据序号[%1]不正确!").arg(number), where);
    // With the book at 105, 100 is refused, 108 is recorded without moving the book, and 105 takes
    // the current number even if the call said "N".
    const int order = ReceiptBooks::compareNumbers(number, bookNumber);
    if (order < 0)
        return call.refuse(Utf8("发票序号不能小于当前序号,请重新输入要作废的发票序号!"), where);
    const db::Params key = Binds({{"lx", type}, {"op", QString::number(op)}, {"xh", number}});
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM SF_ZFFPXH WHERE PLBH00 = :lx AND PJSYR0 = :op AND PJXH00 = :xh"), key).toInt() > 0)
        return call.refuse(Utf8("该发票序号已经作废,请重新输入要作废的发票序号!"), where);
    qint64 bookId = 0;
    // takeFromBook sets its own refusal, so a bare return is enough. The rows below use the number
    // it hands back, not the one read earlier.
    if (order == 0) {
        // The QLatin1String is only a view, so this array must live until takeFromBook returns.
        const QByteArray typeCode = type.toLatin1();
        const auto taken = takeFromBook(call, QLatin1String(typeCode), op, Utf8("当前操作员没有可用的%1,请先领用!").arg(typeName),
                                        Utf8("当前%1已用完,请领用新的票据!").arg(typeName));
        if (!taken)
            return;
        number = taken->number;
        bookId = taken->bookId;
    } else {
        // A later number must still lie inside the book in use: if that ends at 200, 200 passes
        // and 201 is refused.
        const db::ResultSet rows = db.query(
            Utf8("SELECT PJLYID, PJZZH0 FROM BM_PJLYQK WHERE PJLXBM = :lx AND TRIM(PJSYR0) = :op AND SYBZ00 = 'Y' ORDER BY PJLYID LIMIT 1"),
            Binds({{"lx", type}, {"op", QString::number(op)}}));
        const QString last = rows.empty() ? QString() : rows.first().str(u"PJZZH0").trimmed();
        if (!last.isEmpty() && ReceiptBooks::compareNumbers(number, last) > 0)
            return call.refuse(Utf8("作废的票据序号[%1]超出当前票据段!").arg(number), where);
        bookId = rows.empty() ? 0 : rows.first().integer(u"PJLYID");
    }
    const Stamp at = stampNow(db);
    const qint64 dept = db.queryValue(Utf8("SELECT BMBH00 FROM BM_YGBM00 WHERE YGBH00 = :op"), Binds({{"op", op}})).toInt();
    // The void is stored like a receipt with no patient and zero amounts, so it adds nothing to
    // sums. The usage listing shows state "1" as no longer valid.
    tables::InvoiceUsage::Paper paper;
    paper.mainIsItself = true;
    paper.number = number;
    paper.state = Utf8("1");
    paper.type = type;
    paper.printed = Utf8("N");
    paper.date = at.date;
    paper.time = at.time;
    paper.name = Utf8("票据作废");
    paper.patientId = 0;
    paper.bookId = bookId;
    paper.cash = Money();
    paper.transfer = Money();
    paper.card = Money();
    paper.operatorId = op;
    paper.operatorName = call.str(Utf8("AS_CZYXM0")).trimmed();
    paper.department = dept;
    const qint64 use = tables::InvoiceUsage::insert(db, paper);
    // The duplicate check above looks for this row by type, operator and number; PJH000 links it
    // to the usage row.
    db.exec(Utf8("INSERT INTO SF_ZFFPXH (PLBH00, PJSYR0, PJXH00, PJH000, ZFRQ00, ZFSJ00) VALUES (:lx, :op, :xh, :id, :rq, :sj)"),
            Binds({{"lx", type}, {"op", QString::number(op)}, {"xh", number}, {"id", use}, {"rq", at.date}, {"sj", at.time}}));
}

} // namespace

void registerReceiptBookProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_PJLYQK_EDIT00"),
                 withMessages({{Utf8("AD_PJSYID"), db::ParamDir::InOut, qint64(0)},
                               inParam("AS_PJLXMC"),
                               inParam("AD_PJSYR0", 0),
                               inParam("AS_PJQZMC"),
                               inParam("AD_PJQSH0"),
                               inParam("AD_PJZZH0"),
                               inParam("AD_PJDQH0"),
                               inParam("AD_CZY000", 0),
                               inParam("AS_CZBZ00"),
                               inParam("as_PJLYRQ")}),
                 editReceiptBook});
    // Without as_ZFDQXH the default "Y" applies and the current number is voided.
    r.procedure({Utf8("SP_SF_PJZF00_REG000"),
                 withMessages({inParam("AD_CZY000", 0), inParam("AS_CZYXM0"), inParam("AD_PJBH00", 0), inParam("as_PJMC00"),
                               inParam("as_ZFDQXH", Utf8("Y")), inParam("ad_FPXH00")}),
                 voidReceiptNumber});
}

} // namespace his::server
