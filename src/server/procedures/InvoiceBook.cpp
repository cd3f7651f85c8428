#include "InvoiceBook.h"

#include "platform/db/Connection.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace his::server {

namespace {

struct InvoiceNumber {
    QString number;
    qint64 bookId = 0;
};

// The operator's book in use, locked, its current number taken and the next one written back.
std::optional<InvoiceNumber> takeInvoiceNumber(db::ProcCall& call, qint64 op)
{
    db::Connection& db = call.db();
    const db::ResultSet books = db.query(
        u"SELECT PJLYID, PJDQH0, PJZZH0 FROM BM_PJLYQK WHERE PJLXBM = '1' AND TRIM(PJSYR0) = :op AND SYBZ00 = 'Y' "
             "ORDER BY PJLYID"_s + db.dialect().forUpdate(),
        db::Params({{u"op"_s, QString::number(op)}}));
    if (books.empty()) {
        call.refuse(u"当前操作员没有可用的发票,请先领用发票!"_s, u"PJSYR0=%1"_s.arg(op));
        return std::nullopt;
    }
    const db::Row& b = books.first();
    const auto current = advanceBook(call, b, u"当前发票已用完,请领用新的发票!"_s);
    if (!current)
        return std::nullopt;
    return InvoiceNumber{*current, b.integer(u"PJLYID")};
}

} // namespace

std::optional<QString> advanceBook(db::ProcCall& call, const db::Row& b, const QString& usedUpMessage)
{
    db::Connection& db = call.db();
    const QString current = b.str(u"PJDQH0").trimmed();
    const QString last = b.str(u"PJZZH0").trimmed();
    bool ok = false;
    const qint64 n = current.toLongLong(&ok);
    if (!ok || n <= 0 || (!last.isEmpty() && n > last.toLongLong())) {
        call.refuse(usedUpMessage, u"PJDQH0=%1"_s.arg(current));
        return std::nullopt;
    }
    const QString next = QString::number(n + 1).rightJustified(current.size(), u'0');
    const bool usedUp = !last.isEmpty() && n + 1 > last.toLongLong();
    db.exec(u"UPDATE BM_PJLYQK SET PJDQH0 = :next, SYBZ00 = :sy, PJTZRQ = :tz WHERE PJLYID = :id"_s,
            db::Params({{u"next"_s, next},
                   {u"sy"_s, usedUp ? u"N"_s : u"Y"_s},
                   {u"tz"_s, usedUp ? db::Value(stampNow(db).date) : db::Value()},
                   {u"id"_s, b.integer(u"PJLYID")}}));
    return current;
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

Stamp stampNow(db::Connection& db)
{
    // A save stamps many rows within one second: the texts are formatted once per second.
    thread_local QDateTime last;
    thread_local Stamp stamp;
    const QDateTime t = db.serverNow();
    // Compared by its fields: comparing local times looks the time zone up each time.
    if (t.time() != last.time() || t.date() != last.date() || stamp.date.isEmpty()) {
        last = t;
        stamp = {t.toString(QStringLiteral("yyyyMMdd")), t.toString(QStringLiteral("HH:mm:ss"))};
    }
    return stamp;
}

void bookSettlementItems(db::Connection& db, qint64 settlementNo)
{
    db.exec(u"DELETE FROM SF_JZMX00 WHERE JZDH00 = :jz"_s, db::Params({{u"jz"_s, settlementNo}}));
    db.exec(u"INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) "
                 "SELECT :jz, COALESCE(f.FPXMID, 0), COALESCE(MAX(f.XMMC00), '其他'), SUM(m.HJJE00) "
                 "FROM SF_BRFY00 b JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 "
                 "LEFT JOIN BM_YYSFXM i ON i.SFXMID = m.XMBH00 LEFT JOIN BM_FPXM00 f ON f.FPXMID = i.MZFPID "
                 "WHERE b.JZDH00 = :jz GROUP BY COALESCE(f.FPXMID, 0)"_s,
            db::Params({{u"jz"_s, settlementNo}}));
}

std::optional<qint64> issueInvoice(db::ProcCall& call, qint64 settlementNo, qint64 operatorId, const QString& name,
                                   qint64 patientId)
{
    db::Connection& db = call.db();
    const qint64 invoiceId = db.nextValue(u"SQ_SF_PJSYQK_PJH000"_s);
    const auto invoice = takeInvoiceNumber(call, operatorId);
    if (!invoice)
        return std::nullopt;
    db.exec(u"INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, XM0000, BRID00, PJLYID) "
                 "VALUES (:id, :id, :no, '0', '1', 'N', :xm, :brid, :book)"_s,
            db::Params({{u"id"_s, invoiceId}, {u"no"_s, invoice->number}, {u"xm"_s, name}, {u"brid"_s, patientId}, {u"book"_s, invoice->bookId}}));
    db.exec(u"INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00, ZFBL00) "
                 "SELECT :pj, XMBH00, XMMC00, XMJE00, ZFBL00 FROM SF_JZMX00 WHERE JZDH00 = :jz"_s,
            db::Params({{u"pj"_s, invoiceId}, {u"jz"_s, settlementNo}}));
    return invoiceId;
}

} // namespace his::server
