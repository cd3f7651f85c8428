#include "InvoiceBook.h"

#include "server/tables/PaymentModes.h"

#include "platform/db/Connection.h"
#include "server/tables/ReceiptBooks.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace his::server {

std::optional<tables::ReceiptBooks::Taken> takeFromBook(db::ProcCall& call, QLatin1String type, qint64 operatorId,
                                                       const QString& noBook, const QString& usedUp)
{
    const auto take = tables::ReceiptBooks::take(call.db(), type, operatorId, usedUp);
    if (take.noBook && !noBook.isEmpty())
        call.refuse(noBook, u"PJLXBM=%1 PJSYR0=%2"_s.arg(QString(type)).arg(operatorId));
    else if (take.refused())
        call.refuse(take.refusal, u"PJLXBM=%1 PJSYR0=%2"_s.arg(QString(type)).arg(operatorId));
    return take.taken;
}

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

int depositKindCode(const QString& kind)
{
    const std::optional<int> mode = tables::PayMode::byName(kind);
    return mode && *mode != tables::PayMode::Deposit ? *mode : tables::PayMode::Transfer;
}

qint64 recordDepositReceipt(db::Connection& db, const DepositReceiptUse& use)
{
    const qint64 id = db.nextValue(u"SQ_SF_PJSYQK_PJH000"_s);
    const bool cash = use.kindCode == tables::PayMode::Cash;
    db.exec(u"INSERT INTO SF_PJSYQK (PJH000, PJXH00, PJZT00, PLBH00, SFDY00, DYRQ00, DYSJ00, XM0000, BRID00, CZY000, CZYXM0, "
            "XJJE00, ZZJE00, YHKJE0, DZQBJE, CZYKS0) SELECT :id, :xh, '0', :lx, 'Y', :rq, :sj, BRXM00, BRID00, :czy, :czyxm, "
            ":xj, :zz, :yhk, :qb, :ks FROM BM_BRXXB0 WHERE BRID00 = :brid"_s,
            Binds({{"id", id},
                   {"xh", use.serial},
                   {"lx", QString(use.type)},
                   {"rq", use.at.date},
                   {"sj", use.at.time},
                   {"czy", use.operatorId},
                   {"czyxm", use.operatorName},
                   {"xj", cash ? use.amount : Money()},
                   {"zz", cash ? Money() : use.amount},
                   {"yhk", use.kindCode == tables::PayMode::BankCard ? use.amount : Money()},
                   {"qb", use.kindCode == tables::PayMode::Wallet ? use.amount : Money()},
                   {"ks", use.department},
                   {"brid", use.patientId}}));
    return id;
}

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
    const auto invoice = takeFromBook(call, tables::ReceiptBooks::Invoices, operatorId,
                                      u"当前操作员没有可用的发票,请先领用发票!"_s, u"当前发票已用完,请领用新的发票!"_s);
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
