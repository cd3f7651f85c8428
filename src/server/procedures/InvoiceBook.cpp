/*
 * Shared helpers for procedures that take money: they draw numbers from an operator's receipt
 * book, build payment and paper-usage rows, and book or reverse settlements. Refusals are reported
 * through the ProcCall, with an empty optional telling the caller to stop; helpers given only a
 * Connection return their result instead. issueInvoice chains several of them, drawing a number
 * through takeFromBook, stamping it with stampNow and writing the usage row and its items. Nothing
 * here commits, so the writes stand or fall with the caller's save.
 */
#include "InvoiceBook.h"

#include "server/tables/PaymentModes.h"

#include "platform/db/Connection.h"
#include "server/tables/InvoiceUsage.h"
#include "server/tables/ReceiptBooks.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace his::server {

// Draws the next number of a book type for the operator. It refuses the call itself, so a caller
// that gets an empty result only has to return.
std::optional<tables::ReceiptBooks::Taken> takeFromBook(db::ProcCall& call, QLatin1String type, qint64 operatorId,
                                                       const QString& noBook, const QString& usedUp)
{
    const auto take = tables::ReceiptBooks::take(call.db(), type, operatorId, usedUp);
    // A missing book gets the caller's own wording when there is one; with an empty noBook it
    // falls through to the refusal text that take supplied.
    if (take.noBook && !noBook.isEmpty())
        call.refuse(noBook, u"PJLXBM=%1 PJSYR0=%2"_s.arg(QString(type)).arg(operatorId));
    else if (take.refused())
        call.refuse(take.refusal, u"PJLXBM=%1 PJSYR0=%2"_s.arg(QString(type)).arg(operatorId));
    return take.taken;
}

// Settles which receipt number a save uses: drawn from the book when as_ZDQH00 is Y, otherwise the
// typed one, checked out through takeTyped. A typed number that is empty or "0" touches no book
// and comes back as it stands. Only a refusal yields nullopt, so an empty string is not a failure.
std::optional<QString> receiptAtSave(db::ProcCall& call, QLatin1String type, qint64 operatorId, const QString& usedUp)
{
    db::Connection& db = call.db();
    const QString receipt = call.str(u"AS_YJJXH0"_s).trimmed();
    tables::ReceiptBooks::Take take;
    if (call.str(u"as_ZDQH00"_s).trimmed() == u"Y")
        take = tables::ReceiptBooks::take(db, type, operatorId, usedUp);
    else if (!receipt.isEmpty() && receipt != u"0")
        take = tables::ReceiptBooks::takeTyped(db, type, operatorId, receipt, usedUp);
    if (take.refused()) {
        call.refuse(take.refusal, u"PJLXBM=%1 PJSYR0=%2 AS_YJJXH0=%3"_s.arg(QString(type)).arg(operatorId).arg(receipt));
        return std::nullopt;
    }
    return take.taken ? take.taken->number : receipt;
}

// Turns a payment kind's name into its mode code. A name that byName does not find, and the
// Deposit mode itself, both become Transfer, so a code always results.
int depositKindCode(const QString& kind)
{
    const std::optional<int> mode = tables::PayMode::byName(kind);
    return mode && *mode != tables::PayMode::Deposit ? *mode : tables::PayMode::Transfer;
}

qint64 recordDepositReceipt(db::Connection& db, const DepositReceiptUse& use)
{
    // Drawn before the patient lookup, so the caller gets an id even when no usage row is written
    // under it.
    const qint64 id = db.nextValue(u"SQ_SF_PJSYQK_PJH000"_s);
    // Written only for a patient on record, whose name it carries.
    const db::ResultSet patient = db.query(u"SELECT BRXM00, BRID00 FROM BM_BRXXB0 WHERE BRID00 = :brid"_s, Binds({{"brid", use.patientId}}));
    if (patient.empty())
        return id;
    const bool cash = use.kindCode == tables::PayMode::Cash;
    tables::InvoiceUsage::Paper paper;
    paper.id = id;
    paper.number = use.serial;
    paper.type = QString(use.type);
    paper.printed = u"Y"_s;
    paper.date = use.at.date;
    paper.time = use.at.time;
    paper.name = patient.first().str(u"BRXM00");
    paper.patientId = use.patientId;
    paper.operatorId = use.operatorId;
    paper.operatorName = use.operatorName;
    // Cash and transfer split the whole amount, while card and wallet repeat part of the transfer.
    // A bank card payment of 100 gives cash 0, transfer 100, card 100, wallet 0; adding all four
    // would count it twice.
    paper.cash = cash ? use.amount : Money();
    paper.transfer = cash ? Money() : use.amount;
    paper.card = use.kindCode == tables::PayMode::BankCard ? use.amount : Money();
    paper.wallet = use.kindCode == tables::PayMode::Wallet ? use.amount : Money();
    paper.department = use.department;
    return tables::InvoiceUsage::insert(db, paper);
}

tables::PaymentRow depositPayment(qint64 document, qint64 patientId, qint64 accountClass, Money amount, const QString& kind,
                                  qint64 operatorId, const QString& operatorName, const Stamp& at, const QString& receiptNo,
                                  qint64 receiptId, qint64 department)
{
    tables::PaymentRow row;
    row.document = document;
    row.patientId = patientId;
    row.accountClass = accountClass;
    row.amount = amount;
    // The code may have fallen back to Transfer; modeName beside it keeps the kind exactly as
    // given.
    row.mode = depositKindCode(kind);
    row.modeName = kind;
    row.operatorId = operatorId;
    row.operatorName = operatorName;
    row.date = at.date;
    row.time = at.time;
    row.receiptNo = receiptNo;
    row.receiptId = receiptId;
    row.department = department;
    return row;
}

tables::PaymentRow cashPayment(qint64 document, qint64 patientId, Money amount, qint64 settlement, qint64 operatorId,
                               const QString& operatorName, const Stamp& at, std::optional<qint64> department)
{
    tables::PaymentRow row;
    row.document = document;
    row.patientId = patientId;
    row.amount = amount;
    row.mode = tables::PayMode::Cash;
    row.settlement = settlement;
    row.operatorId = operatorId;
    row.operatorName = operatorName;
    row.date = at.date;
    row.time = at.time;
    // The sign alone decides: -20 is marked a refund, 0 and 20 are not.
    row.refund = amount < Money();
    row.department = department;
    return row;
}

// Only fills the record; the caller inserts it. No id, patient or amounts are set here.
tables::InvoiceUsage::Paper handInSheetPaper(const QString& serial, qint64 operatorId, const QString& operatorName, const Stamp& at,
                                             qint64 sheet)
{
    tables::InvoiceUsage::Paper paper;
    paper.number = serial;
    paper.type = QString(tables::ReceiptBooks::HandInSheets);
    paper.printed = u"Y"_s;
    paper.date = at.date;
    paper.time = at.time;
    paper.operatorId = operatorId;
    paper.operatorName = operatorName;
    paper.sheet = sheet;
    return paper;
}

// A positive named department wins; otherwise the operator's own is looked up, and 0 means none
// was found.
qint64 depositDepartment(db::Connection& db, qint64 named, qint64 operatorId)
{
    if (named > 0)
        return named;
    const db::Value own = db.queryValue(u"SELECT BMBH00 FROM BM_YGBM00 WHERE YGBH00 = :op"_s, Binds({{"op", operatorId}}));
    return own.isNull() ? 0 : qint64(own.toInt());
}

QString systemParameter(db::Connection& db, const char* name, const QString& fallback)
{
    const db::ResultSet rows =
        db.query(u"SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = :name LIMIT 1"_s, Binds({{"name", QString::fromUtf8(name)}}));
    const QString v = rows.empty() ? QString() : rows.first().str(u"VALUE0").trimmed();
    // A blank stored value counts as missing and gives the fallback, but a stored "0" is kept.
    return v.isEmpty() ? fallback : v;
}

std::vector<db::ProcParam> withMessages(std::vector<db::ProcParam> params)
{
    params.push_back(outParam("AS_YHMSG0"));
    params.push_back(outParam("AS_SYSMSG"));
    return params;
}

db::Params Binds(std::initializer_list<std::pair<const char*, db::Value>> values)
{
    db::Params p;
    for (const auto& [name, value] : values)
        p.push_back({Utf8(name), value});
    return p;
}

// The result is inverted: nullopt means the lines went in, a pair holds the message and detail for
// a refusal the caller must make itself. A missing item 12 gives the detail "SFXMID=12".
std::optional<std::pair<QString, QString>> addBillLines(db::Connection& db, qint64 bill,
                                                        const std::vector<tables::FeeLines::New>& lines)
{
    const Stamp t = stampNow(db);
    const std::optional<qint64> missing = tables::FeeLines::insertOfCatalogueItems(db, bill, lines, t.date, t.time);
    if (!missing)
        return std::nullopt;
    return std::pair{QStringLiteral("收费项目[%1]不存在!").arg(*missing), QStringLiteral("SFXMID=%1").arg(*missing)};
}

Stamp stampNow(db::Connection& db)
{
    // A save stamps many rows within one second: the texts are formatted once per second.
    thread_local QDateTime last;
    thread_local Stamp stamp;
    // The cached pair is per thread, so no lock is needed. The empty-date test forces formatting
    // on a thread's first call; 5 March 2024, 09:07:02 becomes "20240305" and "09:07:02".
    const QDateTime t = db.serverNow();
    // Compared by its fields: comparing local times looks the time zone up each time.
    if (t.time() != last.time() || t.date() != last.date() || stamp.date.isEmpty()) {
        last = t;
        stamp = {t.toString(QStringLiteral("yyyyMMdd")), t.toString(QStringLiteral("HH:mm:ss"))};
    }
    return stamp;
}

// Rebuilds a settlement's totals per invoice item from its bills' lines. The bills must already
// carry the settlement number, or their lines are not found.
void bookSettlementItems(db::Connection& db, qint64 settlementNo)
{
    // Clearing the old rows first lets the booking be repeated without doubling the totals.
    db.exec(u"DELETE FROM SF_JZMX00 WHERE JZDH00 = :jz"_s, db::Params({{u"jz"_s, settlementNo}}));
    // The left joins keep fee lines that have no invoice item, gathering them under item 0. Lines
    // of 30 and 20 on item 3 and an unmapped 5 give two rows: 3 with 50, 0 with 5.
    db.exec(u"INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) "
                 "SELECT :jz, COALESCE(f.FPXMID, 0), COALESCE(MAX(f.XMMC00), '其他'), SUM(m.HJJE00) "
                 "FROM SF_BRFY00 b JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 "
                 "LEFT JOIN BM_YYSFXM i ON i.SFXMID = m.XMBH00 LEFT JOIN BM_FPXM00 f ON f.FPXMID = i.MZFPID "
                 "WHERE b.JZDH00 = :jz GROUP BY COALESCE(f.FPXMID, 0)"_s,
            db::Params({{u"jz"_s, settlementNo}}));
}

void negateSettlement(db::Connection& db, qint64 negation, qint64 old, qint64 receiptRow, const Stamp& at, qint64 operatorId,
                      const QString& operatorName)
{
    // Columns and selected values match by position, so a column added to one list needs its value
    // at the same place in the other.
    db.exec(Utf8("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, "
                 "ZFJE00, JZJE00, GFJE00, TCJJZF, GRZHZF, XJFKJE, JZY000, CZYXM0, FBBH00, YBLB00, YBBRLB, SFYB00, SFJSD0, JMJE00, "
                 "ZHKKJE) SELECT :neg, :pj, JZDH00, BRID00, :rq, :sj, MZID00, YBDJH0, JFLBID, -COALESCE(HJJE00, 0), "
                 "-COALESCE(BRZJE0, 0), -COALESCE(ZFJE00, 0), -COALESCE(JZJE00, 0), -COALESCE(GFJE00, 0), -COALESCE(TCJJZF, 0), "
                 "-COALESCE(GRZHZF, 0), -COALESCE(XJFKJE, 0), :czy, :czyxm, FBBH00, YBLB00, YBBRLB, SFYB00, SFJSD0, "
                 "-COALESCE(JMJE00, 0), -COALESCE(ZHKKJE, 0) FROM SF_JZB000 WHERE JZDH00 = :old"),
            Binds({{"neg", negation}, {"pj", receiptRow}, {"rq", at.date}, {"sj", at.time}, {"czy", operatorId},
                   {"czyxm", operatorName}, {"old", old}}));
}

std::optional<qint64> issueInvoice(db::ProcCall& call, qint64 settlementNo, qint64 operatorId, const QString& name,
                                   qint64 patientId)
{
    db::Connection& db = call.db();
    // Drawn before the book is asked, so a refused invoice leaves this sequence value unused.
    const qint64 invoiceId = db.nextValue(u"SQ_SF_PJSYQK_PJH000"_s);
    const auto invoice = takeFromBook(call, tables::ReceiptBooks::Invoices, operatorId,
                                      u"当前操作员没有可用的发票,请先领用发票!"_s, u"当前发票已用完,请领用新的发票!"_s);
    if (!invoice)
        return std::nullopt;
    // Printed by the desk that saves it, by its operator: the reprint list finds it by both.
    const Stamp at = stampNow(db);
    tables::InvoiceUsage::Paper paper;
    paper.id = invoiceId;
    paper.mainIsItself = true;
    paper.number = invoice->number;
    paper.type = u"1"_s;
    paper.printed = u"Y"_s;
    paper.name = name;
    paper.patientId = patientId;
    paper.bookId = invoice->bookId;
    paper.operatorId = operatorId;
    paper.operatorName = db.queryValue(u"SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :czy"_s, Binds({{"czy", operatorId}})).toString();
    paper.date = at.date;
    paper.time = at.time;
    tables::InvoiceUsage::insert(db, paper);
    // Runs after the insert because the items hang on the invoice id just written.
    tables::InvoiceUsage::itemsOfSettlement(db, invoiceId, settlementNo);
    return invoiceId;
}

} // namespace his::server
