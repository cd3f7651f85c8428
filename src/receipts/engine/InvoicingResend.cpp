/*
 * Lists logged transfers and voids that failed and sends a chosen one again. SendAgain takes its
 * kind, settlement and serial from the log row, so it needs a row with the columns QueryTransfers
 * returns. It judges the attempt by counting log rows before and after the call, not by what the
 * call returns or throws.
 */
#include "InvoicingResend.h"

#include "invoice/engine/InvoicingSystem.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "session/ChargeParameters.h"

namespace his::receipts {

db::ResultSet InvoicingResend::QueryTransfers(const QString& operatorName, const QDateTime& from, const QDateTime& to,
                                              const QString& state)
{
    if (operatorName.trimmed().isEmpty())
        m_ask.message(S("提示"), S("请选择一个操作员!"), Icon::Information);
    // A start of 20240105 08:00:00 lets a 07:59:59 row of that day pass :d1 but not :t1. The
    // bounds are fixed-width text, so text order is time order as long as the stored columns have
    // the same shape.
    QString sql = S("SELECT * FROM SF_ZRKPQK WHERE CGBZ00 = '0' AND CZYXM0 = :op AND ZRRQ00 >= :d1 AND ZRRQ00 <= :d2 "
                    "AND ZRRQ00 || ZRSJ00 >= :t1 AND ZRRQ00 || ZRSJ00 <= :t2");
    db::Params p{{S("op"), operatorName},
                 {S("d1"), from.toString(S("yyyyMMdd"))},
                 {S("d2"), to.toString(S("yyyyMMdd"))},
                 {S("t1"), from.toString(S("yyyyMMddHH:mm:ss"))},
                 {S("t2"), to.toString(S("yyyyMMddHH:mm:ss"))}};
    if (state != u"-1") {
        sql += S(" AND PJZT00 = :state");
        p.push_back({S("state"), state});
    }
    return m_db.query(sql + S(" ORDER BY ZRKPID"), p);
}

bool InvoicingResend::SendAgain(const db::Row& row)
{
    if (m_ask.message(S("确认"), S("确定要重新转入吗?"), Icon::Question, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
        return false;
    invoice::InvoicingSystem kp(m_db, m_ask, m_operator);
    if (invoice::InvoicingSystemOn() && kp.ConnectInvoicingSystem() != 1) {
        m_ask.message(S("错误"), S("连接开票系统不成功,请检查系统！"), Icon::Critical);
        return false;
    }
    const qint64 id = row.integer(u"ZRKPID");
    const qint64 settlement = row.integer(u"JZDH00");
    const QString kind = row.str(u"PJZT00").trimmed();
    const QString typeCode = session::chargeParameters.numberBooks.kpInvoiceTypeCode.trimmed();
    // Counts the log rows of this settlement and kind whatever their CGBZ00, so marking a row
    // later does not change the count.
    const auto attempts = [&] {
        return m_db.queryValue(S("SELECT COUNT(*) FROM SF_ZRKPQK WHERE JZDH00 = :jz AND PJZT00 = :kind"),
                               {{S("jz"), settlement}, {S("kind"), kind}})
            .toInt();
    };
    const auto before = attempts();
    try {
        if (kind == u"0") {
            const QString number = kp.GetInvoicingCurrentNo(typeCode);
            // On success the settlement's receipts take the number (SetSettlementInvoiceSerial);
            // a failed transfer leaves them as they were.
            kp.TransferInvoiceToInvoicingSystem(typeCode, number, int(session::chargeParameters.numberBooks.kpTransferPrintMode), settlement);
        } else if (kind == u"1") {
            kp.VoidInvoiceInInvoicingSystem(typeCode, row.str(u"PJXH00").trimmed(), settlement);
        }
    } catch (const std::exception&) {
        // No return here: a call that logged its row before throwing still counts as an attempt.
        m_ask.message(S("错误"), S("转入异常错误,请检查设置！"), Icon::Critical);
    }
    // The old row leaves the list only when the new attempt left its own row to list.
    const bool attempted = attempts() > before;
    // A kind other than 0 or 1 sends nothing and ends here. Going past this point means a new log
    // row exists, which may itself record another failure.
    if (!attempted)
        return false;
    db::SaveScope save(m_db);
    save.exec(S("UPDATE SF_ZRKPQK SET CGBZ00 = '2' WHERE ZRKPID = :id"), {{S("id"), id}});
    save.commit();
    return true;
}

} // namespace his::receipts
