/*
 * Maintains the table that maps invoice fields to their sources, reads the log of calls to the
 * invoice service and uploads emergency bills to it. An entry goes through checkMapping() first
 * and then saveMapping(), which does not check it again. The two log queries share sendingLog()
 * and differ in their extra condition and sort order. EmergencyKind links the log to the upload,
 * but each side has its own number for the same kind.
 */
#include "BillMapping.h"

#include "invoice/engine/EBillService.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::receipts {

db::ResultSet listMappings(db::Connection& db)
{
    return db.query(S("SELECT * FROM VW_SF_PJFPDY ORDER BY PXXH00, ID0000"));
}

// An unknown code gives an empty name, which saveMapping() stores without complaint.
QString billPartName(const QString& code)
{
    const QString c = code.trimmed();
    return c == u"otherInfo" ? S("辅助信息") : c == u"chrgDetail" ? S("收费项目明细内容") : c == u"itemOtherInfo" ? S("其他信息") : QString();
}

// Returns the message for the first missing field in the order listed, or nothing when the entry
// is complete. A field of blanks alone counts as missing.
std::optional<QString> checkMapping(const MappingEntry& e)
{
    const std::pair<const QString*, const char*> required[] = {
        {&e.part, "票据编号不能为空！"}, {&e.fieldCode, "字段编号不能为空！"}, {&e.fieldName, "字段名称不能为空！"},
        {&e.typeText, "字段类型不能为空！"}, {&e.source, "字段来源不能为空！"}, {&e.order, "排序序号不能为空！"}};
    for (const auto& [text, message] : required)
        if (text->trimmed().isEmpty())
            return S(message);
    return std::nullopt;
}

// An id of 0 means a new entry, which takes its number from the sequence; any other id updates
// that row. The number is returned in both cases, so the caller learns the id of a new row.
qint64 saveMapping(db::Connection& db, const MappingEntry& e, qint64 id)
{
    db::SaveScope save(db);
    const qint64 row = id == 0 ? db.nextValue(S("SQ_SF_PJFPDY_ID0000")) : id;
    // Both statements below use this one list, so a parameter name changed here has to change in
    // both. Any type text other than "数字型" is stored as 0.
    const db::Params p{{S("PJBH00"), e.part.trimmed()},
                       {S("PJMC00"), billPartName(e.part)},
                       {S("ZDBH00"), e.fieldCode.trimmed()},
                       {S("ZDMC00"), e.fieldName.trimmed()},
                       {S("ZDLX00"), e.typeText.trimmed() == u"数字型" ? S("1") : S("0")},
                       {S("SFFS00"), e.send ? S("1") : S("0")},
                       {S("SJLYMC"), e.source.trimmed()},
                       {S("PXXH00"), e.order.trimmed()},
                       {S("id0000"), row}};
    if (id == 0)
        save.exec(S("INSERT INTO SF_PJFPDY (ID0000, PJBH00, PJMC00, ZDBH00, ZDMC00, ZDLX00, SFFS00, SJLYMC, PXXH00) "
                    "VALUES (:id0000, :PJBH00, :PJMC00, :ZDBH00, :ZDMC00, :ZDLX00, :SFFS00, :SJLYMC, :PXXH00)"),
                  p);
    else
        save.exec(S("UPDATE SF_PJFPDY SET PJBH00 = :PJBH00, PJMC00 = :PJMC00, ZDBH00 = :ZDBH00, ZDMC00 = :ZDMC00, ZDLX00 = :ZDLX00, "
                    "SFFS00 = :SFFS00, SJLYMC = :SJLYMC, PXXH00 = :PXXH00 WHERE ID0000 = :id0000"),
                  p);
    save.commit();
    return row;
}

void deleteMapping(db::Connection& db, qint64 id)
{
    db::SaveScope save(db);
    save.exec(S("DELETE FROM SF_PJFPDY WHERE ID0000 = :id0000"), {{S("id0000"), id}});
    save.commit();
}

// Any text that is not one of the two named kinds counts as Blank, including an empty one.
EmergencyKind emergencyKindOf(const QString& text)
{
    return text == u"应急开票票据" ? EmergencyKind::Issued : text == u"应急作废票据" ? EmergencyKind::Voided : EmergencyKind::Blank;
}

// The log and the upload number the kinds differently: Issued is 1 in the log but 4 for the
// upload, Voided 12 and 6, Blank 13 and 7. The two functions must not be exchanged.
int loggedCode(EmergencyKind k) { return k == EmergencyKind::Issued ? 1 : k == EmergencyKind::Voided ? 12 : 13; }
int uploadCode(EmergencyKind k) { return k == EmergencyKind::Issued ? 4 : k == EmergencyKind::Voided ? 6 : 7; }

namespace {

// Puts the query together in a fixed order: date range, the caller's condition, the operator, then
// the sorting. The text in more therefore has to begin with " AND", and its parameters come in
// through p, a copy that is extended here. A blank operator name drops that condition and gives
// the entries of all operators.
db::ResultSet sendingLog(db::Connection& db, const QDate& from, const QDate& to, const QString& operatorName,
                         const QString& more, db::Params p, const QString& order)
{
    QString sql = S("SELECT * FROM VW_SF_PJFSXX WHERE CZRQ00 >= :LvKSRQ00 AND CZRQ00 <= :LvJSRQ00") + more;
    // Dates are compared as eight-digit text, so 5 March 2024 is passed as 20240305. Both end
    // dates belong to the range.
    p.push_back({S("LvKSRQ00"), from.toString(S("yyyyMMdd"))});
    p.push_back({S("LvJSRQ00"), to.toString(S("yyyyMMdd"))});
    if (!operatorName.trimmed().isEmpty()) {
        sql += S(" AND CZYXM0 = :lvCZYXM0");
        p.push_back({S("lvCZYXM0"), operatorName.trimmed()});
    }
    return db.query(sql + order, p);
}

} // namespace

db::ResultSet querySendingLog(db::Connection& db, const QDate& from, const QDate& to, const QString& operatorName)
{
    return sendingLog(db, from, to, operatorName, {}, {}, S(" ORDER BY ID0000 DESC"));
}

db::ResultSet queryEmergencyLog(db::Connection& db, const QDate& from, const QDate& to, const QString& operatorName,
                                EmergencyKind kind)
{
    return sendingLog(db, from, to, operatorName, S(" AND JKLXBH = :lvJKLXBH AND FSZT00 = '1'"),
                      {{S("lvJKLXBH"), loggedCode(kind)}}, S(" ORDER BY CZRQ00, ID0000"));
}

db::ResultSet sentItems(db::Connection& db, qint64 callId)
{
    return db.query(S("SELECT * FROM SF_PJFSMX WHERE ID0000 = :lvid0000 ORDER BY PXXH00"), {{S("lvid0000"), callId}});
}

db::ResultSet sentInvoiceLines(db::Connection& db, qint64 callId)
{
    return db.query(S("SELECT * FROM SF_PJFSFP WHERE ID0000 = :lvid0000 ORDER BY PXXH00"), {{S("lvid0000"), callId}});
}

bool showsDetails(int code) { return code == 0 || code == 10 || code == 1; }

// Sends the given bills in one call. In the result, sent tells whether the service was called at
// all and result holds its answer, where 0 means success; a caller needs both to tell a refusal up
// front from a failed upload. The flag all changes only the wording of the message, while ids
// alone decides what is sent.
Upload uploadEmergency(invoice::EBillService& service, Ask& ask, const QList<qint64>& ids, EmergencyKind kind, bool all)
{
    Upload out;
    const int mode = service.GetBillServiceMode();
    if (mode != 0) {
        // Off (-1) is refused as well: nothing would take the bills.
        ask.message(S("错误"),
                    all ? S("新财政发票远程连接失败,无法批量上传发票信息！") : S("新财政发票远程连接失败,无法上传发票信息！"),
                    Icon::Critical);
        return out;
    }
    // The service takes the ids as one text, so 12 and 15 are passed as "12,15".
    QStringList keys;
    for (qint64 id : ids)
        keys << QString::number(id);
    out.sent = true;
    out.result = service.CallBillServiceBatch(keys.join(u','), uploadCode(kind));
    if (out.result != 0)
        ask.message(S("错误"), S("应急票据上传失败(返回值:%1)，请稍后重新上传！").arg(out.result), Icon::Critical);
    return out;
}

} // namespace his::receipts
