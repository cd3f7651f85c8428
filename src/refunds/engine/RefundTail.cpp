/*
 * Supplies the database and card steps that surround a refund's save. The wallet part runs as a
 * chain: the new settlement's negative wallet row is found, its amount, document number and joined
 * payment time are handed to the journalling step, and that step reads the card in the reader and
 * cuts its answer into fields. The functions keep no state of their own and work on the connection
 * they are given. Dropping the dispensing entries belongs inside the caller's save, while the
 * wallet journal opens its own.
 */
#include "RefundTail.h"

#include "interfaces/engine/Evaluation.h"
#include "interfaces/engine/Wallet.h"
#include "interfaces/engine/WalletPayment.h"
#include "platform/core/Host.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "session/LoginValues.h"

namespace his::refunds {

void DropWaitingDispensing(db::Connection& db, const QString& prescription)
{
    // An id without a row in YF_MZCF00 deletes nothing. No save is opened here, so the delete
    // stands or falls with the caller's.
    db.exec(S("DELETE FROM YF_CFDL00 WHERE ZT0000 = '0' AND CFLSH0 IN (SELECT BCCFH0 FROM YF_MZCF00 WHERE BCCFH0 = :id)"),
            {{S("id"), prescription}});
}

std::optional<WalletRefundRow> FindWalletRefund(db::Connection& db, qint64 settlementNo)
{
    // COALESCE keeps rows whose JFYY00 is null: compared directly, null would fail the test and
    // the row would be lost. If several rows qualify, the lowest document number is taken.
    const db::ResultSet rows = db.query(S("SELECT JFJE00, DJH000, JFRQ00, JFSJ00 FROM SF_BRJFB0 WHERE ZFFS00 = 18 AND JZDH00 = :lvJZDH00 "
                                          "AND JFJE00 < 0 AND COALESCE(JFYY00, '0') <> '不上传' ORDER BY DJH000"),
                                        {{S("lvJZDH00"), settlementNo}});
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.first();
    return WalletRefundRow{r.money(u"JFJE00"), r.integer(u"DJH000"), r.str(u"JFRQ00").trimmed() + r.str(u"JFSJ00").trimmed()};
}

CardHolderInfo ParseCardHolderInfo(const QString& info)
{
    // The positions count GBK bytes: a name of Chinese characters takes two bytes each.
    const QByteArray bytes = text::toGbk(info);
    // Positions are counted from 1, hence the minus one. A two-character Chinese name fills four
    // of its 32 bytes, so cutting the QString by characters would shift every later field. An
    // answer that is too short gives empty fields.
    const auto field = [&](int from, int length) { return text::fromGbk(bytes.mid(from - 1, length)).trimmed(); };
    // The values must follow the member order of CardHolderInfo, as they are assigned by position.
    // The ranges join without gaps: 33 plus 2 is 35, plus 8 is 43, and so on up to byte 105.
    return {field(1, 32), field(33, 2), field(35, 8), field(43, 2), field(45, 32), field(77, 20), field(97, 9)};
}

bool RecordEWalletRefund(Ask& ask, db::Connection& db, const session::Operator& op, qint64 patientId,
                         const QString& flag, const QString& paidAt, Money amount, qint64 documentNo, QString& error)
{
    error.clear();
    QString info;
    int balanceFen = 0;
    int code = -1;
    try {
        code = interfaces::CallSbkYktIcGetInfo(session::gHospitalId, interfaces::CardInfoHolder, QString(), info, balanceFen);
    } catch (const std::exception& e) {
        // This text is handed back without being shown, unlike the card refusal below, which is
        // shown here and leaves the error empty. RefundWalletPart relies on that difference to
        // avoid a second box.
        error = QString::fromUtf8(e.what());
        return false;
    }
    if (code != 0) {
        ask.message(S("提示"), interfaces::WalletCardError(code), Icon::Critical);
        return false;
    }
    // With another flag the call is just a check that the card can be read, and nothing is
    // journalled.
    if (flag != u"1")
        return true;
    const CardHolderInfo card = ParseCardHolderInfo(info);
    interfaces::WalletPayment p;
    p.holder.patientId = patientId;
    // The journal's card number comes from the patient's cards in state '1', the lowest number
    // first, and not from the card in the reader. The holder's name and papers do come from the
    // reader.
    const db::ResultSet valid =
        db.query(S("SELECT ICKH00 FROM IC_YHXX00 WHERE BRID00 = :lvBRID00 AND ZT0000 = '1' ORDER BY ICKH00"), {{S("lvBRID00"), patientId}});
    if (!valid.empty())
        p.holder.cardNo = valid.first().str(u"ICKH00").trimmed();
    p.holder.name = card.name;
    p.holder.sex = card.sex;
    p.holder.birthDate = card.birthDate;
    p.documentType = card.documentType;
    p.purchase.ZJHM00 = card.documentNo;
    p.bankCardNo = card.bankCardNo;
    p.purchase.SBKH00 = card.socialCardNo;
    p.refund = true;
    p.balanceBeforeFen = balanceFen;
    // Whole fen, rounded half away from zero: the row keeps the sign of the payment row.
    const qint64 units = amount.units();
    // One fen is 100 units, and integer division cuts toward zero, so the half must carry the
    // amount's sign. For -12.345 yuan, -123450 units less 50 is -123500, giving -1235 fen; adding
    // 50 instead would give -1234.
    p.amountFen = int((units + (units < 0 ? -50 : 50)) / 100);
    // The payment time arrives as date and time joined. Without the colons, YYYYMMDDhh:mm:ss
    // splits after eight characters into YYYYMMDD and hhmmss.
    const QString stamp = QString(paidAt).remove(u':');
    p.date = stamp.left(8);
    p.time = stamp.mid(8);
    p.journalClass = S("现金结算");
    p.documentNo = documentNo;
    p.operatorId = op.id;
    p.operatorName = op.name;
    try {
        db::SaveScope save(db);
        interfaces::insertWalletJournal(db, p, documentNo);
        save.commit();
    } catch (const db::DbError& e) {
        // Only the journal row is lost here, as the refund was committed earlier; the caller shows
        // the text.
        error = e.text();
        return false;
    }
    return true;
}

QString RefundClosingMessage(Money cashDifference, Money walletAmount)
{
    if (cashDifference > Money())
        return S("退款操作成功,请补收少收的病人现金:") + cashDifference.toString() + S("元! 同时请病人在票据上签字! ");
    if (cashDifference == Money())
        return S("退款操作成功,请病人在退款票据上签字! ");
    // Only negative differences get this far, so the sign is turned for the text: -20.00 reads as
    // 20.00 to give back.
    if (walletAmount == Money())
        return S("退款操作成功,请退还多收的病人现金:") + (-cashDifference).toString() + S("元! 同时请病人在票据上签字! ");
    return S("退款操作成功,请退还多收的病人现金:") + (-cashDifference).toString() + S("元!同时请病人在票据上签字!") + u'\r' +
           S("电子钱包:") + walletAmount.toString(2) + S("元,隔天退还到病人的磁条帐户!");
}

QMap<QString, QString> ReadRefundStatement(db::Connection& db, qint64 settlementNo)
{
    // Read from the settlement itself: a refund that prints its statement issues no invoice.
    const db::ResultSet rows = db.query(
        S("SELECT b.JZRQ00, a.BRXM00, a.YBKH00, a.YBID00, g.GHH000, b.BRZJE0, b.GRZHZF, b.TCJJZF, b.ZFJE00, b.YBZHYE, "
          "d.ZYE000, c.ZWXM00, (SELECT MIN(t.MC0000) FROM BM_TSBZB0 t WHERE t.BH0000 = b.TSBZBH) AS TSBZMC, a.FBBH00 "
          "FROM SF_JZB000 b JOIN BM_BRXXB0 a ON a.BRID00 = b.BRID00 LEFT JOIN BM_YGBM00 c ON c.YGBH00 = b.JZY000 "
          "LEFT JOIN SF_BRXXB0 g ON g.GHID00 = b.MZID00 LEFT JOIN SF_BRZHXX d ON d.BRID00 = a.BRID00 AND d.JFLBID = 1 "
          "WHERE b.JZDH00 = :JZDH00"),
        {{S("JZDH00"), settlementNo}});
    QMap<QString, QString> memo;
    // Returning before the serial is drawn means an unknown settlement uses up no number.
    if (rows.empty())
        return memo;
    const db::Row& r = rows.first();
    const auto yuan = [&](const char16_t* column) { return r.money(column).toString() + S("元"); };
    memo[S("MemoQYXX")] = QString();
    memo[S("MemoJSRQ")] = r.str(u"JZRQ00").trimmed();
    memo[S("MemoXM")] = r.str(u"BRXM00").trimmed();
    // Each call draws a new serial, so reading the same settlement twice gives two different
    // numbers.
    memo[S("MemoLSH")] = QString::number(db.nextValue(S("SQ_BM_JSD000_LSH000")));
    memo[S("MemoKH")] = r.str(u"YBKH00").trimmed();
    memo[S("MemoBXH")] = r.str(u"YBID00").trimmed();
    memo[S("MemoMZH")] = r.str(u"GHH000").trimmed();
    memo[S("MemoZFY")] = yuan(u"BRZJE0");
    memo[S("MemoZHZF")] = yuan(u"GRZHZF");
    memo[S("MemoTCJJZF")] = yuan(u"TCJJZF");
    memo[S("MemoZF")] = yuan(u"ZFJE00");
    memo[S("MemoICYE")] = yuan(u"YBZHYE");
    memo[S("MemoYJJYE")] = yuan(u"ZYE000");
    memo[S("MemoICYJ")] = r.str(u"FBBH00").trimmed() == u"1" ? S("5元") : S("0元");
    memo[S("MemoCZY")] = r.str(u"ZWXM00").trimmed();
    memo[S("MemoTSBZ")] = r.str(u"TSBZMC").trimmed();
    return memo;
}

std::optional<EvaluationRefusal> RecordRefundEvaluation(db::Connection& db, qint64 operatorId, qint64 patientId)
{
    // A switched-off evaluation returns the same empty result as a stored one, so callers see
    // nothing but refusals.
    if (!interfaces::EvaluationEnabled(db, S("06")))
        return std::nullopt;
    if (const auto failed =
            interfaces::SaveEvaluationRecord(db, host::GetLocalIpAddress(), S("门诊费用退款"), patientId, operatorId, 0))
        return EvaluationRefusal{failed->message, failed->detail};
    return std::nullopt;
}

} // namespace his::refunds
