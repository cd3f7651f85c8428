#include "InvoiceBook.h"
#include "HandInSheets.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"
#include "server/tables/InvoiceUsage.h"
#include "server/tables/Payments.h"
#include "server/tables/PaymentModes.h"
#include "server/tables/ReceiptBooks.h"

#include <map>
#include <set>

// The hand-in procedures, run inside the caller's save and never committing.
// SP_SF_JKB000_REG000_YJ (and the site's SP_SF_JKB000_REG000, the same): the cashier's open
// payments up to the cut-off are marked with a new sheet number in one statement, which on
// PostgreSQL waits for a second hand-in of the same cashier and then skips what it marked; the
// sheet's figures are the sums of exactly the rows marked, one BM_JKB000 row per receipt kind.
// A marked payment is never changed again (a refund is a new row, and a void refuses it).
// SP_SF_JKQR00: a sheet confirmed ("1") or its confirmation cancelled ("2") by a holder of the
// confirmation right, never on his own sheet.
namespace his::server {

namespace {

using db::ProcCall;
using tables::HandIns;

// Cash and card are what the receipts took; refunds paid back in cash or to the card stand
// apart, as the daily report shows them, and the cash to hand in is the two together.
// A cashier's cash advance (account class 5) was passed to the finance office already: it is
// marked with the sheet and lowers the cash still to hand in.
// The settlements the sheet's payments paid hold what no payment row does: the part put on
// account or paid by the insurer (记账) and the public-medical or other part; the receipts'
// subtotal holds them with the money taken, as the printed sheet adds it up.
struct KindFigures {
    Money cash, transfer, card, wallet, insurance, total, cashRefunds, cardRefunds, deposits, advances;
    Money accountTaken, accountRefunded;   // paid from and back to the deposit account
    Money settledAccount, settledOther;    // the settlements' account/insurer and other parts
    int refunds = 0;
    Money received() const { return total - cashRefunds - cardRefunds + settledAccount + settledOther; }
    Money cashToHandIn() const { return cash + cashRefunds - advances; }
};

constexpr qint64 AdvanceClass = 5;


// A refund row is flagged "1"; a void's counter row nets out in its own mode.
void addPayment(KindFigures& f, int mode, Money amount, bool deposit, bool refund, bool advance)
{
    if (advance) {
        f.advances += amount;
        return;
    }
    f.total += amount;
    if (deposit)
        f.deposits += amount;
    if (refund)
        ++f.refunds;
    using tables::PayMode::Category;
    switch (tables::PayMode::category(mode)) {
    case Category::Cash: (refund ? f.cashRefunds : f.cash) += amount; break;
    case Category::BankCard: (refund ? f.cardRefunds : f.card) += amount; break;
    case Category::Wallet: f.wallet += amount; break;
    case Category::Insurance: f.insurance += amount; break;
    case Category::Deposit: (refund ? f.accountRefunded : f.accountTaken) += amount; break;
    case Category::Transfer:
    case Category::Other: f.transfer += amount; break;
    }
}

} // namespace

const char* const PaymentKind =
    "COALESCE(NULLIF(TRIM(q.PLBH00), ''), NULLIF(TRIM(qz.PLBH00), ''), CASE WHEN j.JFLBID = 1 THEN '7' ELSE '1' END)";
const char* const PaymentKindJoins = "LEFT JOIN SF_PJSYQK q ON q.PJH000 = j.PJH000 "
                                     "LEFT JOIN SF_JZB000 z ON z.JZDH00 = j.JZDH00 AND j.JZDH00 <> 0 "
                                     "LEFT JOIN SF_PJSYQK qz ON qz.PJH000 = z.PJH000";

// The sheet of a cashier's open payments up to the cut-off. A provisional sheet (the daily
// report's, rolled back by its caller) skips the lead-time check and the paper book, and an empty
// one is no refusal: 0 comes back.
qint64 markHandInSheet(ProcCall& call, bool provisional)
{
    db::Connection& db = call.db();
    const QString date = call.str(Utf8("AS_JSRQ00")).trimmed();
    const std::optional<QString> time = HandIns::normalTime(call.str(Utf8("AS_JSSJ00")));
    const qint64 op = call.integer(Utf8("AD_CZY000"));
    const QString opName = call.str(Utf8("AS_CZYXM0")).trimmed();
    const qint64 cashier = call.integer(Utf8("AD_SFY000"));
    const QString where = Utf8("JSRQ00=%1 JSSJ00=%2 CZY000=%3 SFY000=%4").arg(date, call.str(Utf8("AS_JSSJ00"))).arg(op).arg(cashier);
    if (!HandIns::isDate(date) || !time)
        return call.refuse(Utf8("缴款截至时间不正确!"), where), 0;
    const int lead = systemParameter(db, "XT_JKTQSJ", Utf8("5")).toInt();
    const QString latest = db.serverNow().addSecs(-60 * qint64(lead)).toString(Utf8("yyyyMMddHH:mm:ss"));
    if (!provisional && date + *time > latest)
        return call.refuse(Utf8("操作无效,缴款的截至时间必须比服务器时间早%1分钟").arg(lead), where), 0;
    const db::ResultSet staff =
        db.query(Utf8("SELECT a.ZWXM00, b.YYID00 FROM BM_YGBM00 a LEFT JOIN BM_BMBM00 b ON b.BMBH00 = a.BMBH00 WHERE a.YGBH00 = :ygbh"),
                 Binds({{"ygbh", cashier}}));
    if (cashier <= 0 || staff.empty())
        return call.refuse(Utf8("收费员不存在!"), where), 0;

    const qint64 sheet = db.nextValue(Utf8("SQ_BM_JKB000_JKDH00"));
    // Marked in one statement: each open payment once, whichever station gets there first.
    const int marked = tables::Payments::markSheet(db, sheet, HandIns::openPayments(u"", cashier, date, *time));
    if (marked == 0) {
        if (!provisional)
            call.refuse(Utf8("系统查找不到收费员未缴款的记录！"), where);
        return 0;
    }

    // The receipts of the marked payments, directly or through their settlement (its invoice and
    // the invoices that replaced or joined it: split, merged, printed again), each covered once;
    // and the void of the invoice a refund or a cancellation took back, with the payments it
    // made (they belong to the settlement that reverses or replaces the invoice's).
    tables::InvoiceUsage::markSheet(db, sheet);

    std::map<QString, KindFigures> kinds;
    for (const db::Row& r : db.query(Utf8("SELECT j.ZFFS00, j.JFJE00, j.JFLBID, j.JFBZ00, ") + Utf8(PaymentKind) +
                                         Utf8(" AS KIND FROM SF_BRJFB0 j ") + Utf8(PaymentKindJoins) + Utf8(" WHERE j.JKBID0 = :sheet"),
                                     Binds({{"sheet", sheet}})))
        addPayment(kinds[r.str(u"KIND").trimmed()], int(r.integer(u"ZFFS00")), r.money(u"JFJE00"), r.integer(u"JFLBID") == 1,
                   r.str(u"JFBZ00").trimmed() == u"1", r.integer(u"JFLBID") == AdvanceClass);

    // Each settlement once, in the kind of the first payment that paid it; with a refund's or a
    // cancellation's payments come the negation and the settlement of what is left beside it
    // (both name the settlement they replace), so a refund on the sheet takes back its parts.
    std::map<qint64, QString> paidKind;
    for (const db::Row& r : db.query(Utf8("SELECT j.JZDH00, ") + Utf8(PaymentKind) + Utf8(" AS KIND FROM SF_BRJFB0 j ") +
                                         Utf8(PaymentKindJoins) + Utf8(" WHERE j.JKBID0 = :sheet AND j.JZDH00 <> 0 AND j.JFLBID <> :adv "
                                                                       "ORDER BY j.DJH000"),
                                     Binds({{"sheet", sheet}, {"adv", AdvanceClass}})))
        paidKind.emplace(r.integer(u"JZDH00"), r.str(u"KIND").trimmed());
    const QString paid = Utf8("(SELECT DISTINCT j.JZDH00 FROM SF_BRJFB0 j WHERE j.JKBID0 = :sheet AND j.JZDH00 <> 0 AND j.JFLBID <> :adv) p");
    std::set<qint64> counted;
    for (const db::Row& z : db.query(Utf8("SELECT z.JZDH00 AS JZ, p.JZDH00 AS PAID, COALESCE(z.JZJE00, 0) AS JZJE00, COALESCE(z.GFJE00, 0) AS GFJE00 "
                                          "FROM ") + paid + Utf8(" JOIN SF_JZB000 z ON z.JZDH00 = p.JZDH00 UNION ALL "
                                          "SELECT z.JZDH00 AS JZ, p.JZDH00 AS PAID, COALESCE(z.JZJE00, 0) AS JZJE00, COALESCE(z.GFJE00, 0) AS GFJE00 "
                                          "FROM ") + paid + Utf8(" JOIN SF_JZB000 s ON s.JZDH00 = p.JZDH00 AND s.CXJZDH <> 0 "
                                          "JOIN SF_JZB000 z ON z.CXJZDH = s.CXJZDH AND z.JZDH00 <> s.JZDH00 ORDER BY PAID, JZ"),
                                     Binds({{"sheet", sheet}, {"adv", AdvanceClass}}))) {
        if (!counted.insert(z.integer(u"JZ")).second)
            continue;
        KindFigures& f = kinds[paidKind[z.integer(u"PAID")]];
        f.settledAccount += z.money(u"JZJE00");
        f.settledOther += z.money(u"GFJE00");
    }

    struct Receipts {
        QString first, last;
        int voided = 0;
        Money voidedAmount;
    };
    std::map<QString, Receipts> receipts;
    // A refund's or cancellation's void record of an invoice names the settlement the invoice
    // stood for: what was voided is that settlement's self-paid money, in whatever modes it was
    // paid (the charge's invoice itself carries no amounts by mode).
    for (const db::Row& r : db.query(Utf8("SELECT q.PLBH00, q.PJXH00, q.PJZT00, q.XJJE00, q.ZZJE00, q.OLDPJH, z.ZFJE00 AS VOIDED "
                                          "FROM SF_PJSYQK q LEFT JOIN SF_JZB000 z ON z.JZDH00 = q.OLDPJH AND q.OLDPJH <> 0 "
                                          "WHERE q.JKDID0 = :sheet"),
                                     Binds({{"sheet", sheet}}))) {
        const QString kind = r.str(u"PLBH00").trimmed();
        kinds[kind];
        Receipts& k = receipts[kind];
        // The void of another paper is no paper of the sheet's own numbers.
        const QString no = r.integer(u"OLDPJH") != 0 ? QString() : r.str(u"PJXH00").trimmed();
        if (!no.isEmpty() && (k.first.isEmpty() || tables::ReceiptBooks::compareNumbers(no, k.first) < 0))
            k.first = no;
        if (!no.isEmpty() && (k.last.isEmpty() || tables::ReceiptBooks::compareNumbers(no, k.last) > 0))
            k.last = no;
        // A split invoice's paper is taken back, but its money went on to the new invoices.
        const QString state = r.str(u"PJZT00").trimmed();
        if (state != u"0") {
            ++k.voided;
            if (state != u"3")
                k.voidedAmount += r.integer(u"OLDPJH") != 0 ? r.money(u"VOIDED") : r.money(u"XJJE00") + r.money(u"ZZJE00");
        }
    }

    // The sheet's own hand-in receipt: the operator's book of them when numbers are generated,
    // else the serial typed.
    QString serial = call.str(Utf8("AS_YJJXH0")).trimmed();
    if (!provisional && systemParameter(db, "SF_PJHSC0", QString()) == u"1") {
        const auto taken = takeFromBook(call, tables::ReceiptBooks::HandInSheets, op, QString(), Utf8("当前缴款单已用完,请领用新的缴款单!"));
        if (!taken && !call.str(Utf8("AS_YHMSG0")).isEmpty())
            return 0;
        if (taken)
            serial = taken->number;
    }
    const Stamp t = stampNow(db);
    const qint64 receipt = tables::InvoiceUsage::insert(db, handInSheetPaper(serial, op, opName, t, sheet));

    const QString cashierName = staff.first().str(u"ZWXM00").trimmed();
    const QString hospital = staff.first().str(u"YYID00").trimmed();
    Money handedIn;
    QStringList lines;
    for (const auto& [kind, f] : kinds) {
        const Receipts r = receipts.count(kind) ? receipts.at(kind) : Receipts{};
        const db::Value name = db.queryValue(Utf8("SELECT PLMC00 FROM BM_PJLXB0 WHERE PLBH00 = :lx"), Binds({{"lx", kind}}));
        handedIn += f.cashToHandIn();
        HandIns::SheetRow row;
        row.sheet = sheet;
        row.registeredBy = QString::number(op);
        row.date = date;
        row.time = *time;
        row.cashier = QString::number(cashier);
        row.cashierName = cashierName;
        row.operatorName = opName;
        row.receipt = receipt;
        row.kind = kind;
        row.kindName = name.isNull() ? kind : name.toString();
        row.hospital = hospital;
        row.handedIn = f.cashToHandIn();
        row.cash = f.cash;
        row.transfer = f.transfer;
        row.card = f.card;
        row.wallet = f.wallet;
        row.insurance = f.insurance;
        row.total = f.total;
        row.received = f.received();
        row.settledAccount = f.settledAccount;
        row.settledOther = f.settledOther;
        row.cardRefunds = f.cardRefunds;
        row.refundsPaidOut = f.cashRefunds + f.cardRefunds;
        row.accountRefunded = f.accountRefunded;
        row.accountTaken = f.accountTaken;
        row.firstNo = r.first;
        row.lastNo = r.last;
        row.serial = serial;
        row.voided = r.voided;
        row.voidedAmount = r.voidedAmount;
        row.refunds = f.refunds;
        row.cashRefunds = f.cashRefunds;
        HandIns::insertRow(db, row);
    }
    HandIns::setHandedIn(db, sheet, handedIn);
    // The daily report's item lines: the items of the valid invoices covered, then the deposits.
    for (const db::Row& r : db.query(Utf8("SELECT m.XMMC00, SUM(m.XMJE00) AS XMJE00 FROM SF_PJSYMX m JOIN SF_PJSYQK q ON q.PJH000 = m.PJH000 "
                                          "WHERE q.JKDID0 = :sheet AND q.PJZT00 = '0' GROUP BY m.XMMC00 ORDER BY m.XMMC00"),
                                     Binds({{"sheet", sheet}})))
        HandIns::addReportLine(db, sheet, r.str(u"XMMC00"), r.money(u"XMJE00"));
    Money deposits;
    for (const auto& [kind, f] : kinds)
        deposits += f.deposits;
    if (!deposits.isZero())
        HandIns::addReportLine(db, sheet, Utf8("预交金"), deposits);
    return sheet;
}

namespace {

void registerHandIn(ProcCall& call)
{
    call.out(Utf8("AS_JKDH00"), QString());
    const qint64 sheet = markHandInSheet(call, false);
    if (sheet != 0)
        call.out(Utf8("AS_JKDH00"), QString::number(sheet));
}

void confirmHandIn(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 sheet = call.integer(Utf8("AS_JKDH00"));
    const qint64 op = call.integer(Utf8("AS_CZY000"));
    const QString kind = call.str(Utf8("AS_CZBZ00")).trimmed();
    const QString where = Utf8("JKDH00=%1 CZY000=%2 CZBZ00=%3").arg(sheet).arg(op).arg(kind);
    if (kind != u"1" && kind != u"2")
        return call.refuse(Utf8("操作标志[%1]不正确!").arg(kind), where);
    if (!HandIns::mayConfirm(db, op))
        return call.refuse(Utf8("没有缴款确认的权限,不能确认!"), where);
    // The sheet's rows are locked: a second confirmation of it waits and then finds it confirmed.
    const db::ResultSet rows =
        db.query(Utf8("SELECT SFY000 FROM BM_JKB000 WHERE JKDH00 = :jkdh") + db.dialect().forUpdate(), Binds({{"jkdh", sheet}}));
    if (rows.empty())
        return call.refuse(Utf8("缴款单[%1]不存在!").arg(sheet), where);
    if (rows.first().str(u"SFY000").trimmed() == QString::number(op))
        return call.refuse(Utf8("不能确认本人的缴款单!"), where);
    const bool confirmed = !db.query(Utf8("SELECT JKDH00 FROM BM_JKQR00 WHERE JKDH00 = :jkdh"), Binds({{"jkdh", sheet}})).empty();
    if (kind == u"1") {
        if (confirmed)
            return call.refuse(Utf8("缴款单[%1]已确认!").arg(sheet), where);
        const Stamp t = stampNow(db);
        HandIns::confirm(db, sheet, t.date, t.time, op, call.str(Utf8("AS_CZYXM0")).trimmed());
    } else {
        if (!confirmed)
            return call.refuse(Utf8("缴款单[%1]未确认!").arg(sheet), where);
        HandIns::unconfirm(db, sheet);
    }
}

} // namespace

void registerHandInProcedures(Registry& r)
{
    // AD_SFY000 is the cashier's employee number; AS_SFY000, his "name_badge" text, is only shown.
    const auto params = [] {
        return withMessages({inParam("AS_JSRQ00"), inParam("AS_JSSJ00"), inParam("AD_CZY000", 0), inParam("AS_CZYXM0"),
                             inParam("AS_SFY000"), inParam("AD_SFY000", 0), inParam("AS_YJJXH0"), outParam("AS_JKDH00")});
    };
    r.procedure({Utf8("SP_SF_JKB000_REG000_YJ"), params(), registerHandIn, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_JKB000_REG000"), params(), registerHandIn, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_JKQR00"),
                 withMessages({inParam("AS_JKDH00", 0), inParam("AS_CZY000", 0), inParam("AS_CZYXM0"), inParam("AS_CZBZ00")}),
                 confirmHandIn, db::ProcAccess::Writes});
}

} // namespace his::server
