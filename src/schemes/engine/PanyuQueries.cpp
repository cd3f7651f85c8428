/*
 * Asks the centre about an insured person's state and approvals under either Panyu scheme, lists
 * the settlements stored locally, and turns the centre's answer on a residents' settlement into
 * text lines. The person query is two calls in order, since the approvals are asked with the
 * identity number that the person call may have supplied. The listing functions only extend a
 * caller's SELECT with a filter and an ordering. Bridge queries return nullopt when they were
 * stopped or failed, so an empty result still means that the centre answered.
 */
#include "PanyuQueries.h"

#include "interfaces/engine/ResidentBridge.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "schemes/engine/EmployeeVisit.h"
#include "schemes/engine/ResidentVisit.h"
#include "session/ResidentInsurance.h"

namespace his::schemes {

namespace {

const QString PayingStateRefused = QStringLiteral("该病人不是正常的“参保缴费”状态，不能进行医保收费!");

// The function's values: its number, the first value, then `rest` for every further parameter.
QStringList bridgeValues(PanyuScheme scheme, int position, const QString& funcNo, const QString& first, const QString& rest)
{
    // The bridge's own parameter table sets how many values are sent, the function number
    // included. With five names, "4002", an identity number and a card number become number,
    // identity, card, card, card. A table of fewer than two names still gets the first two values.
    const qsizetype names = scheme == PanyuScheme::Residents ? interfaces::LoadHnBridgeParamNames(position).names.size()
                                                             : interfaces::LoadHnHisBridgeParamNames(position).names.size();
    QStringList values{funcNo, first};
    while (values.size() < names)
        values << rest;
    return values;
}

interfaces::BridgeReply callBridge(Ask& ask, PanyuScheme scheme, int position, const QStringList& values)
{
    return scheme == PanyuScheme::Residents ? interfaces::CallHnBridge(ask, position, values)
                                            : interfaces::CallHnHisBridge(ask, position, values);
}

} // namespace

std::optional<InsuredQueryAnswer> QueryInsuredPerson(Ask& ask, db::Connection& db, PanyuScheme scheme,
                                                     const QString& idNo, const QString& cardNo, const QString& today)
{
    // Either number is enough; only when both are blank does the query stop, before the bridge is
    // prepared.
    if (idNo.trimmed().isEmpty() && cardNo.trimmed().isEmpty()) {
        ask.tell(QStringLiteral("错误"), QStringLiteral("请输入身份证号或医保卡号查询条件!"), Icon::Critical);
        return std::nullopt;
    }
    const bool residents = scheme == PanyuScheme::Residents;
    if (!(residents ? interfaces::PrepareHnBridge(ask, db) : interfaces::PrepareHnHisBridge(ask, db)))
        return std::nullopt;
    InsuredQueryAnswer out;
    out.idNo = idNo.trimmed();
    const interfaces::BridgeReply person =
        callBridge(ask, scheme, ResFnPerson, bridgeValues(scheme, ResFnPerson, QStringLiteral("4002"), out.idNo, cardNo.trimmed()));
    if (!person.ok())
        return std::nullopt;
    const QString stateColumn = residents ? QStringLiteral("ZYYILCBZT") : QStringLiteral("JBYILCBZT");
    for (const interfaces::BridgeRow& row : person.rows) {
        interfaces::BridgeRow fields;
        // The loop is bounded by the first dataset's column count as well as the row's size, so
        // fields of a later dataset are not copied and a short row is not read past its end.
        for (int c = 0; c < person.firstDatasetColumns && size_t(c) < row.size(); ++c) {
            const interfaces::BridgeField& f = row[size_t(c)];
            const QString name = f.name.trimmed().toUpper();
            if (name == stateColumn) {
                // The paying codes differ by scheme: residents pass with 1 or 2, employees with 3
                // alone. A refused state ends the whole query, so no approvals are asked for that
                // person.
                const bool paying = residents ? (f.value == u"1" || f.value == u"2") : f.value == u"3";
                if (!paying) {
                    ask.tell(QStringLiteral("错误"), PayingStateRefused, Icon::Critical);
                    return std::nullopt;
                }
            }
            fields.push_back(f);
            // A query by card alone starts with an empty identity number and takes it from the
            // reply here, because 1001 below is sent with it. A typed number is kept even if the
            // reply holds another.
            if (name == u"GMSFHM" && out.idNo.isEmpty())
                out.idNo = f.value.trimmed();
            // The residents' query also changes the session: this value and the category below
            // replace those of the person queried before.
            if (residents && name == u"ZKBH")
                session::residentInsurance().gResInsRefNo = f.value.trimmed();
            if (residents && name == u"RYLB")
                session::residentInsurance().gResInsPersonCategory = f.value.trimmed();
        }
        // With several rows the last one's fields remain; with none `person` stays empty and the
        // approvals are still asked.
        out.person = fields;
    }
    const interfaces::BridgeReply approvals =
        callBridge(ask, scheme, ResFnDiseases, bridgeValues(scheme, ResFnDiseases, QStringLiteral("1001"), out.idNo, today));
    if (!approvals.ok())
        return std::nullopt;
    out.approvals = approvals.rows;
    out.approvalColumns = approvals.firstDatasetColumns;
    return out;
}

// Appends conditions that begin with AND, so the statement must already have a WHERE clause and,
// for the dates, a table aliased A. A visit number replaces the date range altogether, so a
// settlement is found whatever its day. `visitColumn` goes into the SQL as text and must come from
// code, not from input.
void filterByVisitOrDates(QString& sql, db::Params& params, const QDate& from, const QDate& to, const QString& visitNo,
                          const QString& visitColumn)
{
    // A typed visit number is bound, never pasted into the statement.
    if (!visitNo.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND ") + visitColumn + QStringLiteral(" = :visit");
        params.emplace_back(QStringLiteral("visit"), visitNo.trimmed());
        return;
    }
    sql += QStringLiteral(" AND A.TJRQ00 >= :QSTJRQ AND A.TJRQ00 <= :JZTJRQ");
    // Both ends are included, and the fixed-width form sorts as dates do: 1 to 31 March 2024 binds
    // 20240301 and 20240331.
    params.emplace_back(QStringLiteral("QSTJRQ"), from.toString(QStringLiteral("yyyyMMdd")));
    params.emplace_back(QStringLiteral("JZTJRQ"), to.toString(QStringLiteral("yyyyMMdd")));
}

db::ResultSet listSchemeSettlements(db::Connection& db, const QString& selectFrom, const QString& visitColumn, const QDate& from,
                                    const QDate& to, const QString& visitNo)
{
    // `selectFrom` must end in its WHERE clause, without an ORDER BY, since the filter and then
    // the ordering are added behind it. It also needs BRXM00 and PJZJLH under alias A.
    QString sql = selectFrom;
    db::Params params;
    filterByVisitOrDates(sql, params, from, to, visitNo, visitColumn);
    sql += QStringLiteral(" ORDER BY ") + db.dialect().gbkOrder(QStringLiteral("A.BRXM00")) + QStringLiteral(", A.PJZJLH");
    return db.query(sql, params);
}

db::ResultSet listResidentSettlements(db::Connection& db, const QDate& from, const QDate& to, const QString& visitNo)
{
    // ZFJE00 is the total less the insurance part, a null counting as 0: 120.50 and 80.25 give
    // 40.25, 120.50 and null give 120.50. The visit column is trimmed because the bound number is,
    // so padding in the stored value does not prevent a match.
    return listSchemeSettlements(db,
                                 QStringLiteral("SELECT A.*, ROUND(COALESCE(A.YLFYZE, 0) - COALESCE(A.SBZFJE, 0), 2) AS ZFJE00 "
                                                "FROM SF_PYJMYB A WHERE A.CXZT00 IN ('1')"),
                                 QStringLiteral("TRIM(A.PJZJLH)"), from, to, visitNo);
}

// Joins the first dataset's fields in the order they came, each as "|label=value": JZJLH "A1" and
// JSBZ "2" give "|就医登记号=A1|结算标志=已结算". A column without a label keeps its value behind "|=".
QString residentSettlementLine(const interfaces::BridgeRow& row, int columns)
{
    static const std::pair<const char*, const char*> labels[] = {
        {"JZJLH", "就医登记号"}, {"JSYWH", "结算业务号"}, {"JSBZ", "结算标志"},
        {"QSRQ", "起始日期"},    {"ZZRQ", "终止日期"},    {"JSRQ", "结算日期"}};
    QString line;
    for (int c = 0; c < columns && size_t(c) < row.size(); ++c) {
        const interfaces::BridgeField& f = row[size_t(c)];
        const QString name = f.name.trimmed().toUpper();
        QString label;
        for (const auto& [column, text] : labels)
            if (name == QLatin1String(column))
                label = QString::fromUtf8(text);
        QString value = f.value;
        if (name == u"JSBZ") {
            const QString code = f.value.trimmed();
            // Another code shows as the centre sent it.
            if (code == u"1")
                value = QStringLiteral("未结算");
            else if (code == u"2")
                value = QStringLiteral("已结算");
            else if (code == u"3")
                value = QStringLiteral("取消结算");
        }
        line += QLatin1Char('|') + label + QLatin1Char('=') + value;
    }
    return line;
}

// Asks 4006 with the identity, visit and settlement numbers stored in the local row, so the row
// must hold all three columns. The order of the values is the order of the bridge's parameters.
std::optional<QStringList> askResidentSettlement(Ask& ask, db::Connection& db, const db::Row& settlement)
{
    if (!interfaces::PrepareHnBridge(ask, db))
        return std::nullopt;
    return settlementStateLines(
        ask, interfaces::CallHnBridge(ask, ResFnSettlement,
                                      {QStringLiteral("4006"), settlement.str(u"GMSFHM").trimmed(),
                                       settlement.str(u"PJZJLH").trimmed(), settlement.str(u"PJSYWH").trimmed()}));
}

std::optional<QStringList> settlementStateLines(Ask& ask, const interfaces::BridgeReply& reply)
{
    // A failed reply gives nullopt after the message, while a good reply without rows gives an
    // empty list, so a caller can tell the two apart.
    if (!reply.ok()) {
        ask.tell(QStringLiteral("错误"), QStringLiteral("在进行费用汇总统计时出错"), Icon::Critical);
        return std::nullopt;
    }
    QStringList lines;
    for (const interfaces::BridgeRow& row : reply.rows)
        lines << residentSettlementLine(row, reply.firstDatasetColumns);
    return lines;
}

} // namespace his::schemes
