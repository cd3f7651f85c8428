/*
 * Journals card transactions in SF_POSLSZ and looks up the amount limit of a transaction code. The
 * two name arrays tie the journal together: registration turns each name into an "AD_" parameter,
 * and journalPosTransaction walks the same arrays to add the matching column, placeholder and
 * bind. A journal call tests the save scope, the code and the MIS number, then marks a cancelled
 * sale, and inserts its own row last. It commits nothing itself, so the update and the insert
 * stand or fall with the caller's save. The limit lookup only reads.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

#include <stdexcept>

// The bank POS journal: one row per approved card transaction, written in the caller's save.
namespace his::server {

namespace {

using db::ProcCall;

// The reply's text columns, bound from the parameters of the same names.
constexpr const char* ReplyTexts[] = {"MISLSH", "JYSJ00", "JYRQ00", "KLX000", "FKHMC0", "JYMC00", "XTCKH0", "SQM000", "ZDH000",
                                      "KHH000", "ZDLSH0", "ZDPCH0", "ICKXLH", "PBHKH0", "YZDLSH", "YJYRQ0", "YXTCKH", "LJJG00"};
// A name added here becomes a parameter, a column and a bind at once, so SF_POSLSZ needs a column
// of exactly that name, and the name must not already be in the fixed column list or in
// ReplyTexts.
constexpr const char* RequestTexts[] = {"SKLSH0", "SKZDH0", "SKRQ00", "SKCKH0", "SKQS00", "KTH000"};

// SP_SF_POSLSZ: a sale is kept as not paid in ('0'); a cancellation is kept cancelled and
// cancels its sale (found by the MIS and terminal serial numbers it names); a refund carries its
// sale's reference number in SKCKH0; a terminal settlement is kept as done.
void journalPosTransaction(ProcCall& call)
{
    db::Connection& db = call.db();
    // A cancellation changes two rows. Without a surrounding save, a failed INSERT could leave the
    // sale marked '2' with no cancellation row beside it.
    if (!db.inSave())
        throw std::logic_error("procedure SP_SF_POSLSZ writes and ran outside a save scope");
    // Set before the checks, so a refused call hands back 0 and no row number.
    call.out(Utf8("AD_XTGZH0"), 0);
    const QString code = call.str(Utf8("AD_JYLX00")).trimmed();
    // The codes are compared as text, so "0" or "1" without the leading zero is refused.
    if (code != u"00" && code != u"01" && code != u"02" && code != u"06")
        return call.refuse(Utf8("交易类型错误!"), Utf8("JYLX00=%1").arg(code));
    const QString mis = call.str(Utf8("AD_MISLSH")).trimmed();
    // Only a settlement may come without a MIS number. A sale needs one because a later
    // cancellation finds it by MISLSH.
    if (code != u"06" && mis.isEmpty())
        return call.refuse(Utf8("MIS流水号不能为空!"));
    // In a cancellation the SK fields name the sale: AD_SKLSH0 "000123" with AD_SKZDH0 "000045"
    // looks for MISLSH 000123 and ZDLSH0 000045 of the same patient. The second value is matched
    // with ZDLSH0, not with ZDH000.
    if (code == u"01") {
        const db::Params sale{{Utf8("brid"), call.integer(Utf8("AD_BRID00"))},
                              {Utf8("mis"), call.str(Utf8("AD_SKLSH0")).trimmed()},
                              {Utf8("zd"), call.str(Utf8("AD_SKZDH0")).trimmed()}};
        // The tests on JYLX00 and ZT0000 limit the change to a sale still at '0'; refunds and
        // sales already cancelled keep their status.
        db.exec(Utf8("UPDATE SF_POSLSZ SET ZT0000 = '2' WHERE BRID00 = :brid AND JYLX00 = '00' AND ZT0000 = '0' "
                     "AND MISLSH = :mis AND ZDLSH0 = :zd"),
                sale);
    }
    // Drawn after the checks, so a refused call uses up no sequence number.
    const qint64 id = db.nextValue(Utf8("SQ_SF_POSLSZ_XTGZH0"));
    const Stamp t = stampNow(db);
    // Columns and values are parallel lists: an entry added to one needs its partner at the same
    // position in the other, and a bind of that name.
    QString columns = Utf8("XTGZH0, BRID00, BRXM00, CZY000, CZYXM0, CZLX00, JYLX00, SKJE00, JYJE00, XFJFJE, XJYE00, FQQS00, "
                           "CWSM00, CZBZ00, ZT0000, CZRQ00, CZSJ00");
    QString values = Utf8(":id, :brid, :brxm, :czy, :czyxm, :czlx, :jylx, :skje, :jyje, :xfjf, :xjye, :fqqs, :cwsm, :czbz, "
                          ":zt, :czrq, :czsj");
    // The zt bind holds the starting status: "0" for codes 00 and 02, "2" for 01, "1" for 06.
    db::Params binds{{Utf8("id"), id},
                     {Utf8("brid"), call.integer(Utf8("AD_BRID00"))},
                     {Utf8("brxm"), call.str(Utf8("AD_BRXM00")).trimmed()},
                     {Utf8("czy"), call.integer(Utf8("AD_CZY000"))},
                     {Utf8("czyxm"), call.str(Utf8("AD_CZYXM0")).trimmed()},
                     {Utf8("czlx"), call.str(Utf8("ad_CZLX00")).trimmed()},
                     {Utf8("jylx"), code},
                     {Utf8("skje"), call.money(Utf8("AD_SKJE00"))},
                     {Utf8("jyje"), call.money(Utf8("AD_JYJE00"))},
                     {Utf8("xfjf"), call.money(Utf8("AD_XFJFJE"))},
                     {Utf8("xjye"), call.money(Utf8("AD_XJYE00"))},
                     {Utf8("fqqs"), call.str(Utf8("AD_FQQS00")).trimmed()},
                     {Utf8("cwsm"), call.str(Utf8("AD_CWSM00")).trimmed()},
                     {Utf8("czbz"), call.integer(Utf8("AD_CZBZ00"))},
                     {Utf8("zt"), code == u"00" || code == u"02" ? Utf8("0") : code == u"01" ? Utf8("2") : Utf8("1")},
                     {Utf8("czrq"), t.date},
                     {Utf8("czsj"), t.time}};
    // For SKLSH0 this adds the column SKLSH0, the placeholder :SKLSH0 and a bind read from
    // AD_SKLSH0. Only the constant names are joined into the SQL; the caller's texts travel as
    // binds.
    for (const char* name : RequestTexts) {
        columns += Utf8(", ") + Utf8(name);
        values += Utf8(", :") + Utf8(name);
        binds.push_back({Utf8(name), call.str(Utf8("AD_") + Utf8(name)).trimmed()});
    }
    // MISLSH is stored through this loop, trimmed just as it was for the check above. A
    // cancellation's trimmed AD_SKLSH0 can therefore match it by plain equality.
    for (const char* name : ReplyTexts) {
        columns += Utf8(", ") + Utf8(name);
        values += Utf8(", :") + Utf8(name);
        binds.push_back({Utf8(name), call.str(Utf8("AD_") + Utf8(name)).trimmed()});
    }
    db.exec(Utf8("INSERT INTO SF_POSLSZ (") + columns + Utf8(") VALUES (") + values + u')', binds);
    call.out(Utf8("AD_XTGZH0"), id);
}

// SF_SF_GetPosSKJECS: the upper amount limit of a transaction code: the system parameter named
// by the parameter name and the code ("SF_POSSKTKJE_00"), 0 (no limit) when it is not set.
void posAmountLimit(ProcCall& call)
{
    const QString name = call.str(Utf8("AS_CSMC00")).trimmed() + u'_' + call.str(Utf8("AS_JYLX00")).trimmed();
    const db::Value v =
        call.db().queryValue(Utf8("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = :n"), {{Utf8("n"), name}});
    // A stored text that does not parse as an amount gives the same 0 as a missing parameter, and
    // so also means no limit.
    const auto limit = Money::parse(v.toString().trimmed());
    call.out(Utf8("SKJE00"), limit.value_or(Money()));
}

} // namespace

void registerPosProcedures(Registry& r)
{
    // Parameters that the handler reads as integers or money default to 0; the texts have no
    // default except ad_CZLX00, which starts as "0".
    std::vector<db::ProcParam> params = {inParam("AD_BRID00", 0), inParam("AD_BRXM00"), inParam("AD_CZY000", 0),
                                         inParam("AD_CZYXM0"), inParam("ad_CZLX00", Utf8("0")), inParam("AD_JYLX00"),
                                         inParam("AD_SKJE00", 0)};
    // The joined name is a temporary that ends with this statement, so inParam must not keep the
    // pointer.
    for (const char* name : RequestTexts)
        params.push_back(inParam((std::string("AD_") + name).c_str()));
    params.push_back(inParam("AD_JYJE00", 0));
    for (const char* name : ReplyTexts)
        params.push_back(inParam((std::string("AD_") + name).c_str()));
    for (const char* name : {"AD_XFJFJE", "AD_XJYE00", "AD_CZBZ00"})
        params.push_back(inParam(name, 0));
    params.push_back(inParam("AD_FQQS00"));
    params.push_back(inParam("AD_CWSM00"));
    params.push_back(outParam("AD_XTGZH0"));
    // The list is moved away here, so params must be complete by now and not be used afterwards.
    r.procedure({Utf8("SP_SF_POSLSZ"), withMessages(std::move(params)), journalPosTransaction, db::ProcAccess::Writes});
    r.procedure({Utf8("SF_SF_GetPosSKJECS"), {inParam("AS_JYLX00"), inParam("AS_CSMC00"), outParam("SKJE00")}, posAmountLimit,
                 db::ProcAccess::Reads});
}

} // namespace his::server
