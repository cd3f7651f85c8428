#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

#include <map>

// What the hand-in reports read of a hand-in sheet beyond its views.
namespace his::server {

namespace {

using db::ProcCall;

// SF_SF_GETJKDYPJXH: the number range "first-last" of the invoices (receipt kind "1") handed in
// on the sheet AD_JKDH00; blank without any. Kind 2 is the only one the program asks for.
void handInInvoiceRange(ProcCall& call)
{
    const db::ResultSet r = call.db().query(
        Utf8("SELECT MIN(PJXH00) AS QSH, MAX(PJXH00) AS ZZH FROM SF_PJSYQK WHERE JKDID0 = :jk AND TRIM(PLBH00) = '1'"),
        Binds({{"jk", call.integer(Utf8("AD_JKDH00"))}}));
    const QString first = r.empty() ? QString() : r.first().str(u"QSH").trimmed();
    const QString last = r.empty() ? QString() : r.first().str(u"ZZH").trimmed();
    call.out(Utf8("RESULT"), first.isEmpty() ? QString() : first + Utf8("-") + last);
}

struct KindLine {
    Money received, cash, transfer, card, account, insurance, other, refundCash;
    qint64 refunds = 0, voided = 0;
    Money voidedAmount;
};

// SP_SF_SFYJK0_RBB001: the lines of a hand-in sheet by receipt kind for its low-income patients
// (AS_SFDB00 "0") or the others ("1"), written under a new batch number returned in AD_JKDH00.
// A patient is low income when the settlement of the payment's receipt is of an insurance class
// marked "2". Never commits: the report reads the batch and rolls it back.
void lowIncomeBatch(ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 sheet = call.integer(Utf8("AD_JKDH00"));
    const QString part = call.str(Utf8("AS_SFDB00")).trimmed();
    if (part != u"0" && part != u"1")
        return call.refuse(Utf8("统计类别不正确!"), Utf8("AS_SFDB00=%1").arg(part));
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM BM_JKB000 WHERE JKDH00 = :jk"), Binds({{"jk", sheet}})).toInt() == 0)
        return call.refuse(Utf8("缴款单不存在!"), Utf8("AD_JKDH00=%1").arg(sheet));
    const QString lowIncome = Utf8("CASE WHEN EXISTS (SELECT 1 FROM SF_JZB000 z JOIN IC_YBBRLB k ON k.YBLB00 = z.YBLB00 "
                                   "AND k.FBBH00 = z.FBBH00 WHERE z.PJH000 = %1 AND k.GYYB00 = '2') THEN '0' ELSE '1' END");
    std::map<QString, KindLine> lines;
    const db::ResultSet payments = db.query(
        Utf8("SELECT COALESCE(t.PLMC00, '其他') AS PJMC00, j.ZFFS00, j.JFBZ00, SUM(j.JFJE00) AS JE, COUNT(*) AS N "
             "FROM SF_BRJFB0 j LEFT JOIN SF_PJSYQK q ON q.PJH000 = j.PJH000 LEFT JOIN BM_PJLXB0 t ON t.PLBH00 = q.PLBH00 "
             "WHERE j.JKBID0 = :jk AND ")
            + lowIncome.arg(Utf8("j.PJH000")) + Utf8(" = :part GROUP BY COALESCE(t.PLMC00, '其他'), j.ZFFS00, j.JFBZ00"),
        Binds({{"jk", sheet}, {"part", part}}));
    for (const db::Row& r : payments) {
        KindLine& l = lines[r.str(u"PJMC00")];
        const Money amount = r.money(u"JE");
        const qint64 mode = r.integer(u"ZFFS00");
        if (r.str(u"JFBZ00").trimmed() != u"0") {
            l.refunds += r.integer(u"N");
            if (mode == 1)
                l.refundCash += amount;
            continue;
        }
        l.received += amount;
        (mode == 1 ? l.cash : mode == 2 || mode == 3 ? l.transfer : mode == 8 ? l.card : mode == 4 ? l.account : mode == 7 ? l.insurance : l.other) +=
            amount;
    }
    const db::ResultSet voided = db.query(
        Utf8("SELECT COALESCE(t.PLMC00, '其他') AS PJMC00, COUNT(*) AS N, SUM(COALESCE(q.XJJE00, 0) + COALESCE(q.ZZJE00, 0)) AS JE "
             "FROM SF_PJSYQK q LEFT JOIN BM_PJLXB0 t ON t.PLBH00 = q.PLBH00 WHERE q.JKDID0 = :jk AND q.PJZT00 = '1' AND ")
            + lowIncome.arg(Utf8("q.PJH000")) + Utf8(" = :part GROUP BY COALESCE(t.PLMC00, '其他')"),
        Binds({{"jk", sheet}, {"part", part}}));
    for (const db::Row& r : voided) {
        KindLine& l = lines[r.str(u"PJMC00")];
        l.voided = r.integer(u"N");
        l.voidedAmount = r.money(u"JE");
    }
    const qint64 batch = db.nextValue(Utf8("SQ_SF_SFYJKB_JKDH00"));
    for (const auto& [name, l] : lines)
        db.exec(Utf8("INSERT INTO SF_SFYJKB (JKDH00, PJMC00, PJHJJE, XJJE00, ZZJE00, YHKJE0, JZJE00, GFJE00, YBZF00, PJZFH0, PJZFJE, "
                     "HSZFH0, HSZFJE, JKJE00) VALUES (:pc, :mc, :hj, :xj, :zz, :yhk, :jz, :gf, :yb, :zfh, :zfje, :hsh, :hsje, :jk)"),
                Binds({{"pc", batch},
                       {"mc", name},
                       {"hj", l.received},
                       {"xj", l.cash},
                       {"zz", l.transfer},
                       {"yhk", l.card},
                       {"jz", l.account},
                       {"gf", l.other},
                       {"yb", l.insurance},
                       {"zfh", l.voided},
                       {"zfje", l.voidedAmount},
                       {"hsh", l.refunds},
                       {"hsje", l.refundCash},
                       {"jk", l.cash + l.refundCash}}));
    call.out(Utf8("AD_JKDH00"), batch);
}

} // namespace

void registerHandInReportProcedures(Registry& r)
{
    r.procedure({Utf8("SF_SF_GETJKDYPJXH"), {inParam("AD_JKDH00", 0), inParam("AD_LX0000", 2), outParam("RESULT")}, handInInvoiceRange,
                 db::ProcAccess::Reads});
    r.procedure({Utf8("SP_SF_SFYJK0_RBB001"),
                 withMessages({{Utf8("AD_JKDH00"), db::ParamDir::InOut, 0}, inParam("AS_SFDB00", Utf8("0"))}), lowIncomeBatch,
                 db::ProcAccess::Writes});
}

} // namespace his::server
