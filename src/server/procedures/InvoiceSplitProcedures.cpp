#include "InvoiceBook.h"
#include "InvoiceSplitRules.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/InvoiceUsage.h"
#include "server/tables/ReceiptBooks.h"

#include <array>

using namespace Qt::StringLiterals;

// The registrations of a split invoice: each call writes new invoice i of n in place of the
// source invoice, inside the caller's save. The source stays, marked split ('3') at the first
// call; the last call checks that the new invoices add up to the source to the fen.
namespace his::server {

namespace {

using db::ProcCall;

struct SplitLine {
    qint64 item = 0;
    QString name;
    Money amount;
    qint64 ratio = 10000;
};

struct SplitSource {
    qint64 id = 0, mainId = 0, patientId = 0, count = 0;
    QString serial, state, kind, name;
};

struct SplitCall {
    qint64 sourceId = 0;
    int position = 1, count = 1, most = 10;
    bool keepSerial = false;
    QString reprint;
};

// The source row locked for the rest of the save; refused when it cannot take new invoice i of n.
std::optional<SplitSource> lockSplitSource(ProcCall& call, const SplitCall& s)
{
    db::Connection& db = call.db();
    if (s.count < 1 || s.count > s.most || s.position < 1 || s.position > s.count) {
        call.refuse(u"拆分的发票张数不正确!"_s, u"ad_FPZS00=%1 ad_FPSL00=%2"_s.arg(s.position).arg(s.count));
        return std::nullopt;
    }
    const db::ResultSet rows = db.query(u"SELECT PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, XM0000, BRID00, CFZS00 FROM SF_PJSYQK "
                                        "WHERE PJH000 = :id"_s + db.dialect().forUpdate(),
                                        Binds({{"id", s.sourceId}}));
    if (rows.empty()) {
        call.refuse(u"系统查找不到需要拆分的发票!"_s, u"PJH000=%1"_s.arg(s.sourceId));
        return std::nullopt;
    }
    const db::Row& r = rows.first();
    SplitSource src{r.integer(u"PJH000"), r.integer(u"FZPJH0"), r.integer(u"BRID00"), r.integer(u"CFZS00"),
                    r.str(u"PJXH00").trimmed(), r.str(u"PJZT00").trimmed(), r.str(u"PLBH00").trimmed(), r.str(u"XM0000")};
    const qint64 made = db.queryValue(u"SELECT COUNT(*) FROM SF_PJSYQK WHERE YPJH00 = :id"_s, Binds({{"id", src.id}})).toInt();
    // The first new invoice needs a valid invoice; the next ones the split this save began.
    const bool fits = s.position == 1 ? src.state == u"0"
                                      : src.state == u"3" && src.count == s.count && made == s.position - 1;
    if (!fits) {
        call.refuse(s.position == 1 ? u"该发票已经拆分或作废,不能再拆分!"_s : u"发票拆分的顺序不正确,请重新拆分!"_s,
                    u"PJH000=%1 PJZT00=%2 CFZS00=%3 made=%4"_s.arg(src.id).arg(src.state).arg(src.count).arg(made));
        return std::nullopt;
    }
    return src;
}

std::vector<SplitLine> splitSourceLines(db::Connection& db, qint64 invoiceId)
{
    std::vector<SplitLine> lines;
    for (const db::Row& r : db.query(u"SELECT XMBH00, XMMC00, ZFBL00, SUM(XMJE00) AS XMJE00 FROM SF_PJSYMX WHERE PJH000 = :id "
                                      "GROUP BY XMBH00, XMMC00, ZFBL00 ORDER BY XMBH00, XMMC00"_s,
                                      Binds({{"id", invoiceId}})))
        lines.push_back({r.integer(u"XMBH00"), r.str(u"XMMC00"), r.money(u"XMJE00"), qRound64(r.number(u"ZFBL00") * 10000.0)});
    return lines;
}

Money splitLinesTotal(db::Connection& db, const QString& where, qint64 id)
{
    return db.queryValue(u"SELECT COALESCE(SUM(XMJE00), 0) FROM SF_PJSYMX WHERE PJH000 IN (SELECT PJH000 FROM SF_PJSYQK WHERE "_s
                             + where + u")"_s,
                         Binds({{"id", id}}))
        .toMoney()
        .rounded(2);
}

// The source's cash, transfer, card and wallet amounts follow its new invoices, each its share by
// its lines' total, the last taking what rounding left: the new invoices add up to the source.
void shareSourceMoney(db::Connection& db, qint64 sourceId, const Money& sourceTotal)
{
    static const QLatin1String Columns[] = {QLatin1String("XJJE00"), QLatin1String("ZZJE00"), QLatin1String("YHKJE0"),
                                            QLatin1String("DZQBJE")};
    const db::ResultSet src =
        db.query(u"SELECT COALESCE(XJJE00, 0) AS XJJE00, COALESCE(ZZJE00, 0) AS ZZJE00, COALESCE(YHKJE0, 0) AS YHKJE0, "
                 "COALESCE(DZQBJE, 0) AS DZQBJE FROM SF_PJSYQK WHERE PJH000 = :id"_s,
                 Binds({{"id", sourceId}}));
    const db::ResultSet made = db.query(u"SELECT q.PJH000, (SELECT COALESCE(SUM(m.XMJE00), 0) FROM SF_PJSYMX m WHERE m.PJH000 = q.PJH000) "
                                        "AS TOTAL FROM SF_PJSYQK q WHERE q.YPJH00 = :id ORDER BY q.PJH000"_s,
                                        Binds({{"id", sourceId}}));
    if (src.empty() || made.empty())
        return;
    std::array<Money, 4> left;
    for (size_t c = 0; c < left.size(); ++c)
        left[c] = src.first().money(QString(Columns[c])).rounded(2);
    for (qsizetype i = 0; i < made.size(); ++i) {
        const bool last = i == made.size() - 1;
        const Money total = made[i].money(u"TOTAL"_s).rounded(2);
        std::array<Money, 4> share;
        for (size_t c = 0; c < share.size(); ++c) {
            const Money whole = src.first().money(QString(Columns[c])).rounded(2);
            share[c] = last ? left[c]
                : sourceTotal <= Money()
                    ? Money()
                    : Money::fromUnits(roundedDiv(__int128(whole.units()) * total.units(), sourceTotal.units())).rounded(2);
            left[c] -= share[c];
        }
        tables::InvoiceUsage::setMoney(db, made[i].integer(u"PJH000"), share[0], share[1], share[2], share[3]);
    }
}

// New invoice i written with its lines; at the last the sums are checked. The new id, or nothing
// after a refusal.
std::optional<qint64> writeSplitInvoice(ProcCall& call, const SplitCall& s, const SplitSource& src,
                                        const std::vector<SplitLine>& lines)
{
    db::Connection& db = call.db();
    const qint64 operatorId = call.integer(u"AD_CZY000"_s);
    QString serial = src.serial;
    qint64 book = 0;
    if (!(s.position == 1 && s.keepSerial)) {
        const auto taken = takeFromBook(call, tables::ReceiptBooks::Invoices, operatorId,
                                        u"当前操作员没有可用的发票,请先领用发票!"_s, u"当前发票已用完,请领用新的发票!"_s);
        if (!taken)
            return std::nullopt;
        serial = taken->number;
        book = taken->bookId;
    }
    const Stamp at = stampNow(db);
    const qint64 id = db.nextValue(u"SQ_SF_PJSYQK_PJH000"_s);
    // A new invoice of a source already handed in goes on the source's sheet, where its money is.
    const db::ResultSet source = db.query(u"SELECT * FROM SF_PJSYQK WHERE PJH000 = :src"_s, Binds({{"src", src.id}}));
    if (!source.empty()) {
        const db::Row& o = source.first();
        const auto number = [&o](const char16_t* column) {
            return o.isNull(column) ? std::optional<qint64>() : std::optional<qint64>(o.integer(column));
        };
        tables::InvoiceUsage::Paper paper;
        paper.id = id;
        paper.mainId = number(u"FZPJH0");
        paper.number = serial;
        paper.type = o.str(u"PLBH00");
        paper.printed = u"Y"_s;
        paper.date = at.date;
        paper.time = at.time;
        paper.name = o.str(u"XM0000");
        paper.patientId = number(u"BRID00");
        paper.bookId = book == 0 ? number(u"PJLYID") : std::optional<qint64>(book);
        paper.operatorId = operatorId;
        paper.operatorName = call.str(u"AS_CZYXM0"_s);
        paper.reprint = s.reprint;
        paper.source = src.id;
        paper.feeClass = o.str(u"FBBH00");
        paper.sheet = o.integer(u"JKDID0");
        tables::InvoiceUsage::insert(db, paper);
    }
    for (const SplitLine& l : lines)
        if (!l.amount.isZero())
            tables::InvoiceUsage::addItem(db, id, {l.item, l.name, l.amount, double(l.ratio) / 10000.0});
    if (s.position == 1)
        tables::InvoiceUsage::markSplit(db, src.id, s.count, id);
    if (s.position == s.count) {
        const Money source = splitLinesTotal(db, u"PJH000 = :id"_s, src.id);
        const Money made = splitLinesTotal(db, u"YPJH00 = :id"_s, src.id);
        if (source != made) {
            call.refuse(u"拆分后的发票总金额与原发票金额不符,不能拆分!"_s,
                        u"原发票%1 新发票%2"_s.arg(source.toString(2), made.toString(2)));
            return std::nullopt;
        }
        shareSourceMoney(db, src.id, source);
    }
    return id;
}

// The counted columns of the receipt (the CT, MRI, blood and oxygen columns are parts of others).
bool splitCountedColumn(int c) { return c != 7 && c != 8 && c != 17 && c != 18; }

// SP_SF_FPCF00_REG000: new invoice ad_FPZS00 of ad_FPSL00 with the receipt's column amounts; the
// first of a first print (AD_CZBZ00 "0") keeps the source's serial, never printed.
void registerColumnSplit(ProcCall& call)
{
    db::Connection& db = call.db();
    SplitCall s{call.integer(u"AD_PJH000"_s), int(call.integer(u"ad_FPZS00"_s)), int(call.integer(u"ad_FPSL00"_s)), 10,
                call.str(u"AD_CZBZ00"_s).trimmed() == u"0", call.str(u"AS_SFBDFP"_s).trimmed()};
    if (qRound64(call.in(u"AD_ZFBL00"_s).toDouble() * 10000.0) != 10000)
        return call.refuse(u"自付比例不为1的发票不能拆分!"_s, call.str(u"AD_ZFBL00"_s));
    const auto src = lockSplitSource(call, s);
    if (!src)
        return;
    // Each counted column becomes the line of the invoice item printed in it.
    std::array<qint64, 21> items{};
    std::array<QString, 21> names{};
    for (const db::Row& r : db.query(u"SELECT FPXMID, XMMC00, MZDYXH FROM BM_FPXM00 WHERE MZDYXH BETWEEN 1 AND 20 "
                                     "ORDER BY MZDYXH, FPXMID"_s)) {
        const size_t c = size_t(r.integer(u"MZDYXH"));
        if (items[c] == 0) {
            items[c] = r.integer(u"FPXMID");
            names[c] = r.str(u"XMMC00");
        }
    }
    std::vector<SplitLine> lines;
    for (int c = 1; c <= 20; ++c) {
        const Money amount = call.money(u"AD_XMJE%1"_s.arg(c, 2, 10, QLatin1Char('0'))).rounded(2);
        if (!splitCountedColumn(c) || amount.isZero())
            continue;
        if (amount < Money())
            return call.refuse(u"拆分发票的金额不能为负数!"_s, u"AD_XMJE%1"_s.arg(c, 2, 10, QLatin1Char('0')));
        lines.push_back({items[size_t(c)], names[size_t(c)].isEmpty() ? u"其它"_s : names[size_t(c)], amount, 10000});
    }
    if (const auto id = writeSplitInvoice(call, s, *src, lines))
        call.out(u"AD_NEWPJH"_s, *id);
}

// SP_SF_FPCF00_REG000_NEW: new invoice ad_FPZS00 of ad_FPSL00, its lines the source's spread by
// the split rule; the first of a first print (as_SFBDFP "N") keeps the source's serial.
void registerEvenSplit(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString reprint = call.str(u"as_SFBDFP"_s).trimmed();
    SplitCall s{call.integer(u"AD_PJH000"_s), int(call.integer(u"ad_FPZS00"_s)), int(call.integer(u"ad_FPSL00"_s)), 5,
                reprint == u"N", reprint};
    if (reprint == u"M")
        return call.refuse(u"查看状态不能拆分发票!"_s, u"as_SFBDFP=M"_s);
    const auto src = lockSplitSource(call, s);
    if (!src)
        return;
    std::vector<SplitLine> lines = splitSourceLines(db, src->id);
    std::vector<Money> amounts;
    for (const SplitLine& l : lines)
        amounts.push_back(l.amount);
    const std::vector<std::vector<Money>> shares = SplitLines(amounts, s.count);
    for (size_t j = 0; j < lines.size(); ++j)
        lines[j].amount = shares[size_t(s.position - 1)][j];
    if (const auto id = writeSplitInvoice(call, s, *src, lines))
        call.out(u"AD_NEWPJH"_s, *id);
}

} // namespace

void registerInvoiceSplitProcedures(Registry& r)
{
    std::vector<db::ProcParam> columns{inParam("AD_PJH000", 0), inParam("AD_CZBZ00", Utf8("1")), inParam("AS_SFBDFP", Utf8("N")),
                                       inParam("AS_SFTJFP", Utf8("N")), inParam("AD_CZY000", 0), inParam("AS_CZYXM0"),
                                       inParam("AD_ZFBL00", 1)};
    for (int c = 1; c <= 20; ++c)
        columns.push_back({u"AD_XMJE%1"_s.arg(c, 2, 10, QLatin1Char('0')), db::ParamDir::In, 0});
    columns.push_back(outParam("AD_NEWPJH"));
    columns.push_back(inParam("ad_FPSL00", 1));
    columns.push_back(inParam("ad_FPZS00", 1));
    r.procedure({Utf8("SP_SF_FPCF00_REG000"), withMessages(columns), registerColumnSplit, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_FPCF00_REG000_NEW"),
                 withMessages({inParam("AD_PJH000", 0), inParam("as_SFBDFP", Utf8("N")), inParam("ad_CZY000", 0),
                               inParam("as_CZYXM0"), inParam("as_SFZC00", Utf8("N")), inParam("ad_FPSL00", 1),
                               inParam("ad_FPZS00", 1), outParam("AD_NEWPJH")}),
                 registerEvenSplit,
                 db::ProcAccess::Writes});
}

} // namespace his::server
