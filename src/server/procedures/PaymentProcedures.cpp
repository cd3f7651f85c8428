/*
 * Writes one payment line of a document and then passes its amount on to the payments table code.
 * The arguments are checked first, then the document and ordinal pair is tested for an existing
 * row, the mode name is resolved to a number, and the row is inserted. Only after that does the
 * split step run, and it can still refuse the call. A refusal at that point leaves the inserted
 * row in the open save, so the caller has to roll back.
 */
#include "Procedures.h"

#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/PaymentModes.h"
#include "server/tables/Payments.h"

#include <stdexcept>

namespace his::server {

namespace {

namespace PayMode = tables::PayMode;

// SP_SF_BRZFMX: one payment row of the payment-modes dialog under the caller's payment document,
// written inside the caller's save (the dialog commits or rolls back the whole of it). The mode's
// number is the one coding's for the names it knows ("预交金" is offered by the dialog, not the
// list), else the site's dictionary's.
void bookPaymentRow(db::ProcCall& call)
{
    db::Connection& db = call.db();
    // A missing save scope is a programming error, not a user's mistake, so it throws instead of
    // refusing. It is tested before any argument is read, so nothing has been written by then.
    if (!db.inSave())
        throw std::logic_error("procedure SP_SF_BRZFMX writes and ran outside a save scope");
    const qint64 document = call.integer(QStringLiteral("AD_DJH000"));
    const qint64 ordinal = call.integer(QStringLiteral("AD_DYCS00"));
    const QString mode = call.str(QStringLiteral("AS_ZFFSMC")).trimmed();
    // refuse does not leave the function by itself; the return is what keeps the later steps from
    // running. Zero is refused along with negative numbers, which also catches an omitted
    // argument, as its registered default is 0.
    if (document <= 0)
        return call.refuse(QStringLiteral("支付单据号错误!"), QStringLiteral("AD_DJH000=%1").arg(document));
    if (ordinal <= 0)
        return call.refuse(QStringLiteral("支付序号错误!"), QStringLiteral("AD_DYCS00=%1").arg(ordinal));
    if (mode.isEmpty())
        return call.refuse(QStringLiteral("支付方式不能为空!"));
    // Document and ordinal together identify a payment row. Sending the same pair twice is refused
    // here, before the insert, while a new ordinal under the same document is accepted.
    const db::Params key{{QStringLiteral("djh"), document}, {QStringLiteral("dycs"), ordinal}};
    if (!db.query(QStringLiteral("SELECT DJH000 FROM SF_BRZFMX WHERE DJH000 = :djh AND DYCS00 = :dycs"), key).empty())
        return call.refuse(QStringLiteral("支付明细已存在!"),
                           QStringLiteral("DJH000=%1 DYCS00=%2").arg(document).arg(ordinal));

    // The dictionary is queried only when byName does not know the name. If the dictionary has no
    // such name either, modeNo is null: the row is still inserted under its name, and the split
    // step below is skipped.
    const std::optional<int> known = PayMode::byName(mode);
    const db::Value modeNo = known ? db::Value(*known)
                                   : db.queryValue(QStringLiteral("SELECT ZFFSBH FROM VW_BM_BRZFFS WHERE ZFFSMC = :mode"),
                                                   {{QStringLiteral("mode"), mode}});
    // The clock is read once so that CZRQ00 and CZSJ00 describe the same moment. Two readings
    // around midnight could pair the old date with a time from the new day.
    const QDateTime now = db.serverNow();
    db.exec(QStringLiteral("INSERT INTO SF_BRZFMX (DJH000, DYCS00, ZFFSBH, ZFFSMC, WBHLMC, WBJE00, ZFJE00, JFLBID, "
                           "ZHHBMC, ZHHBJE, SSWRJE, ZPDWMC, YHKH00, TKBZ00, CZY000, CZYXM0, CZRQ00, CZSJ00) VALUES "
                           "(:djh, :dycs, :zffsbh, :zffsmc, :wbhlmc, :wbje, :zfje, :jflb, :zhhbmc, :zhhbje, :sswrje, "
                           ":zpdwmc, :yhkh, :tkbz, :czy, :czyxm, :czrq, :czsj)"),
            {{QStringLiteral("djh"), document},
             {QStringLiteral("dycs"), ordinal},
             {QStringLiteral("zffsbh"), modeNo},
             {QStringLiteral("zffsmc"), mode},
             {QStringLiteral("wbhlmc"), call.str(QStringLiteral("AS_WBHLMC")).trimmed()},
             {QStringLiteral("wbje"), call.money(QStringLiteral("AD_WBJE00"))},
             {QStringLiteral("zfje"), call.money(QStringLiteral("AD_ZFJE00"))},
             {QStringLiteral("jflb"), call.integer(QStringLiteral("AD_JFLBID"))},
             {QStringLiteral("zhhbmc"), call.str(QStringLiteral("AS_ZHHBMC")).trimmed()},
             {QStringLiteral("zhhbje"), call.money(QStringLiteral("AS_ZHHBJE"))},
             {QStringLiteral("sswrje"), call.money(QStringLiteral("AD_SSWRJE"))},
             {QStringLiteral("zpdwmc"), call.str(QStringLiteral("AS_ZPDWMC"))},
             {QStringLiteral("yhkh"), call.str(QStringLiteral("AS_YHKH00")).trimmed()},
             {QStringLiteral("tkbz"), call.integer(QStringLiteral("AD_TKBZ00"))},
             {QStringLiteral("czy"), call.integer(QStringLiteral("AD_CZY000"))},
             {QStringLiteral("czyxm"), call.str(QStringLiteral("AS_CZYXM0"))},
             {QStringLiteral("czrq"), now.toString(QStringLiteral("yyyyMMdd"))},
             {QStringLiteral("czsj"), now.toString(QStringLiteral("HH:mm:ss"))}});
    // A nonzero AD_TKBZ00 or an unresolved mode number ends the call successfully here, with the
    // payment row as its only write. The null test also protects the integer conversion below,
    // which needs a real mode number.
    if (call.integer(QStringLiteral("AD_TKBZ00")) != 0 || modeNo.isNull())
        return;
    // splitOff reports failure through its returned text, and an empty string means success. It
    // gets the trimmed currency name and card number, the same values that were stored in the row.
    const QString refusal = tables::Payments::splitOff(db, document, int(modeNo.toInt()), mode, call.money(QStringLiteral("AD_ZFJE00")),
                                            call.str(QStringLiteral("AS_WBHLMC")).trimmed(), call.str(QStringLiteral("AS_YHKH00")).trimmed());
    if (!refusal.isEmpty())
        call.refuse(refusal, QStringLiteral("DJH000=%1 DYCS00=%2 ZFFSMC=%3").arg(document).arg(ordinal).arg(mode));
}

} // namespace

void registerPaymentProcedures(Registry& r)
{
    r.procedure({QStringLiteral("SP_SF_BRZFMX"),
                 {{QStringLiteral("AD_DJH000"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_CZY000"), db::ParamDir::In, 0},
                  {QStringLiteral("AS_CZYXM0"), db::ParamDir::In, {}},
                  {QStringLiteral("AD_JFLBID"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_ZFJE00"), db::ParamDir::In, 0},
                  {QStringLiteral("AS_WBHLMC"), db::ParamDir::In, {}},
                  {QStringLiteral("AD_WBJE00"), db::ParamDir::In, 0},
                  {QStringLiteral("AS_ZFFSMC"), db::ParamDir::In, {}},
                  {QStringLiteral("AS_ZHHBMC"), db::ParamDir::In, {}},
                  {QStringLiteral("AS_ZHHBJE"), db::ParamDir::In, 0},
                  {QStringLiteral("AS_ZPDWMC"), db::ParamDir::In, {}},
                  {QStringLiteral("AD_DYCS00"), db::ParamDir::In, 0},
                  {QStringLiteral("AS_YHMSG0"), db::ParamDir::Out, {}},
                  {QStringLiteral("AS_SYSMSG"), db::ParamDir::Out, {}},
                  {QStringLiteral("AS_YHKH00"), db::ParamDir::In, {}},
                  {QStringLiteral("AD_SSWRJE"), db::ParamDir::In, 0},
                  {QStringLiteral("AD_TKBZ00"), db::ParamDir::In, 0}},
                 bookPaymentRow,
                 db::ProcAccess::Writes});
}

} // namespace his::server
