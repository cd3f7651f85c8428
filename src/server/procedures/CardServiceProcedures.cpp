#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

#include <stdexcept>

// The card register's service routines: a card entered again under a new number after the card
// library rewrote it, and the next free hospital card number.
namespace his::server {

namespace {

using db::ProcCall;

// SF_IC_ICKH00: the next hospital card number ("HS" + eight digits), never one in the register.
void nextHospitalCardNo(ProcCall& call)
{
    db::Connection& db = call.db();
    QString number;
    do {
        number = Utf8("HS") + QString::number(db.nextValue(Utf8("SQ_IC_YHXX00_ICKH00"))).rightJustified(8, u'0');
    } while (db.queryValue(Utf8("SELECT COUNT(*) FROM IC_YHXX00 WHERE ICKH00 = :k"), {{Utf8("k"), number}}).toInt() > 0);
    call.out(Utf8("ICKH00"), number);
}

// SP_IC_ICKRK0: a hospital card into stock as a blank card ("0" a new card, "7" a recycled one
// under its new number; the recycled card's old row keeps its history, its chip number released).
void enterHospitalCard(ProcCall& call)
{
    db::Connection& db = call.db();
    if (!db.inSave())
        throw std::logic_error("procedure SP_IC_ICKRK0 writes and ran outside a save scope");
    const QString card = call.str(Utf8("P_ICKH00")).trimmed();
    QString inner = call.str(Utf8("P_ICKNBH")).trimmed();
    if (inner.isEmpty())
        inner = card;
    if (card.isEmpty())
        return call.refuse(Utf8("卡号不能为空!"));
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM IC_YHXX00 WHERE ICKH00 = :k"), {{Utf8("k"), card}}).toInt() > 0)
        return call.refuse(Utf8("该卡号：") + card + Utf8("在数据库中已经存在，请确认"), Utf8("ICKH00=%1").arg(card));
    const QString operation = call.str(Utf8("P_YWCZ00")).trimmed();
    if (operation == u"7") {
        const int old = db.queryValue(Utf8("SELECT COUNT(*) FROM IC_YHXX00 WHERE ICKNBH = :n AND ZT0000 IN ('3','4') AND ICKLB0 = '0'"),
                                      {{Utf8("n"), inner}})
                            .toInt();
        if (old == 0)
            return call.refuse(Utf8("在数据库中不存在此IC卡,请插入需要回收的卡。"), Utf8("ICKNBH=%1").arg(inner));
        db.exec(Utf8("UPDATE IC_YHXX00 SET ICKNBH = ICKNBH || '#' || :k WHERE ICKNBH = :n AND ZT0000 IN ('3','4') AND ICKLB0 = '0'"),
                {{Utf8("k"), card}, {Utf8("n"), inner}});
    } else if (db.queryValue(Utf8("SELECT COUNT(*) FROM IC_YHXX00 WHERE ICKNBH = :n"), {{Utf8("n"), inner}}).toInt() > 0) {
        return call.refuse(Utf8("该卡号：") + card + Utf8("在数据库中已经存在，请确认"), Utf8("ICKNBH=%1").arg(inner));
    }
    const QString feeItem = call.str(Utf8("P_SFDM00")).trimmed();
    db.exec(Utf8("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, ZT0000, ICKMM0, SFDM00, KLDH00, ICKLB0) "
                 "VALUES (:k, :n, :m, '0', NULL, :sf, :kl, '0')"),
            {{Utf8("k"), card},
             {Utf8("n"), inner},
             {Utf8("m"), call.str(Utf8("P_KMH000")).trimmed()},
             {Utf8("sf"), feeItem.isEmpty() || feeItem == u"0" ? db::Value() : db::Value(feeItem)},
             {Utf8("kl"), call.str(Utf8("P_KLDH00")).trimmed()}});
}

} // namespace

void registerCardServiceProcedures(Registry& r)
{
    r.procedure({Utf8("SF_IC_ICKH00"), {outParam("ICKH00")}, nextHospitalCardNo, db::ProcAccess::Reads});
    r.procedure({Utf8("SP_IC_ICKRK0"),
                 withMessages({inParam("P_ICKNBH"), inParam("P_ICKH00"), inParam("P_YWCZ00", Utf8("0")), inParam("P_ICKMM0"),
                               inParam("P_KLDH00"), inParam("P_KMH000"), inParam("P_SFDM00"), inParam("P_YGBH00", 0)}),
                 enterHospitalCard, db::ProcAccess::Writes});
}

} // namespace his::server
