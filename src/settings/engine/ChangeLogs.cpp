/*
 * Builds SELECT statements over the log tables and binds the filter values as named parameters
 * instead of joining them into the SQL. Periods are compared as text in yyyyMMdd and HH:mm:ss
 * form, where string order is also time order. OperationLog adds a condition for each filter in
 * use, then turns table and type codes into display texts through the lists of OperationLogTables
 * and OperationTypes. The other two queries return the database rows as they come.
 */
#include "ChangeLogs.h"

#include "platform/core/GbkCut.h"
#include "platform/db/Dialect.h"

#include <algorithm>

namespace his::settings {

db::ResultSet FeeClassChanges(db::Connection& db, const QDate& from, const QDate& to)
{
    // Both ends of the period are included. The join on BRID00 drops a change whose patient has no
    // row in BM_BRXXB0.
    return db.query(QStringLiteral("SELECT b.*, a.BRXM00, a.BRXB00, a.BRBLH0 FROM BM_BRXXB0 a, BM_BRCZRZ b "
                                   "WHERE a.BRID00 = b.BRID00 AND b.BZ0000 = :kind AND b.CZRQ00 >= :from AND b.CZRQ00 <= :to "
                                   "ORDER BY a.BRBLH0, b.CZRQ00"),
                    {{QStringLiteral("kind"), QStringLiteral("门诊费别修改")},
                     {QStringLiteral("from"), from.toString(QStringLiteral("yyyyMMdd"))},
                     {QStringLiteral("to"), to.toString(QStringLiteral("yyyyMMdd"))}});
}

const std::vector<std::pair<QString, QString>>& OperationLogTables()
{
    // The order is the order of the choices. The "%" entry stands for no table, so code that looks
    // up a name by its code has to pass over it.
    static const std::vector<std::pair<QString, QString>> tables{
        {QStringLiteral("全部"), QStringLiteral("%")},
        {QStringLiteral("病人基本信息"), QStringLiteral("BM_BRXXB0")},
        {QStringLiteral("医生排班表"), QStringLiteral("SF_YSPBB0")},
        {QStringLiteral("医生挂号号表"), QStringLiteral("SF_YSGHHB")},
        {QStringLiteral("医保收费对应表"), QStringLiteral("BM_YBSFDY")},
        {QStringLiteral("病案首页传送表"), QStringLiteral("ZY_BASYXX")},
        {QStringLiteral("缴款截至时间设置"), QStringLiteral("XT_MRJKSJ")},
        {QStringLiteral("床位价目表"), QStringLiteral("BM_CWJM00")},
        {QStringLiteral("诊疗项目字典维护"), QStringLiteral("BM_ZLZD00")},
        {QStringLiteral("用户部门权限表"), QStringLiteral("XT_YHBMQX")},
        {QStringLiteral("用户组别表"), QStringLiteral("XT_YHZB00")},
        {QStringLiteral("系统组别表"), QStringLiteral("XT_XTZB00")},
        {QStringLiteral("帐户信息表(账户状态)"), QStringLiteral("SF_BRZHXX")},
        {QStringLiteral("IC卡用户信息表(换卡)"), QStringLiteral("IC_YHXX00")}};
    return tables;
}

const QStringList& OperationTypes()
{
    // The position is the stored code plus one, because "全部" takes index 0. OperationLog relies on
    // this, so a new type must go at the end and the upper limit there must grow with it.
    static const QStringList types{QStringLiteral("全部"), QStringLiteral("新增"), QStringLiteral("修改"),
                                   QStringLiteral("删除"), QStringLiteral("换卡")};
    return types;
}

db::ResultSet OperationLog(db::Connection& db, const OperationLogQuery& q)
{
    // The table is compared by equality: a code holds "_", which LIKE would take for any character.
    QString sql = QStringLiteral("SELECT a.CZTABLE, a.CZLX00, a.CZRQ00, a.CZSJ00, b.ZWXM00, a.CZNR00, "
                                 "(SELECT BRBLH0 FROM BM_BRXXB0 WHERE BRID00 = a.DATAID) AS BRBLH0 "
                                 "FROM XT_XTCZRZ a, BM_YGBM00 b WHERE a.CZRYBM = b.YGBH00 "
                                 "AND a.CZRQ00 || a.CZSJ00 BETWEEN :start AND :end");
    const QString format = QStringLiteral("yyyyMMddHH:mm:ss");
    // BETWEEN finds nothing when its lower bound is the greater one, so the two moments are put in
    // order first. 2024-03-05 08:09:10 is bound as "2024030508:09:10", the same shape as CZRQ00 ||
    // CZSJ00.
    const QDateTime start = std::min(q.first, q.second);
    const QDateTime end = std::max(q.first, q.second);
    db::Params params{{QStringLiteral("start"), start.toString(format)}, {QStringLiteral("end"), end.toString(format)}};
    if (q.tableCode != u"%") {
        sql += QStringLiteral(" AND a.CZTABLE = :table");
        params.push_back({QStringLiteral("table"), q.tableCode});
    }
    // Trimming serves only to detect a blank filter; the pattern keeps the spaces that were typed
    // around the text.
    if (!q.content.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND a.CZNR00 LIKE :content ESCAPE '\\'");
        params.push_back({QStringLiteral("content"), QLatin1Char('%') + db::escapeLike(q.content) + QLatin1Char('%')});
    }
    if (q.type >= 0) {
        sql += QStringLiteral(" AND a.CZLX00 = :type");
        params.push_back({QStringLiteral("type"), q.type});
    }
    // The order comes last because the optional conditions above extend the WHERE clause.
    sql += QStringLiteral(" ORDER BY a.CZID00");
    const db::ResultSet rows = db.query(sql, params);
    db::ResultSet shown(QStringList{QStringLiteral("表"), QStringLiteral("操作类型"), QStringLiteral("日期"), QStringLiteral("时间"),
                                    QStringLiteral("员工"), QStringLiteral("操作内容")});
    for (const db::Row& r : rows) {
        // Stays blank for a table code that is not among the choices, so such an entry is still
        // listed.
        QString table;
        for (const auto& [text, code] : OperationLogTables())
            if (code != u"%" && code == r.str(u"CZTABLE"))
                table = text;
        // A null type becomes -1, which the range check below turns into a blank text. Code 3
        // gives index 4, "换卡"; a code of 4 or more would run past the list and is shown blank too.
        const qint64 type = r.isNull(u"CZLX00") ? -1 : r.integer(u"CZLX00");
        const QString typeText = type >= 0 && type <= 3 ? OperationTypes()[int(type) + 1] : QString();
        const QString date = r.str(u"CZRQ00");
        // For card entries the record number is added before the cut to 255 GBK bytes, so with
        // long content it is the number at the end that gets lost.
        QString content = r.str(u"CZNR00");
        if (r.str(u"CZTABLE") == u"IC_YHXX00")
            content += QStringLiteral(";病人病历号：") + r.str(u"BRBLH0");
        shown.append({table, typeText,
                      date.mid(0, 4) + QStringLiteral("年") + date.mid(4, 2) + QStringLiteral("月") + date.mid(6, 2) + QStringLiteral("日"),
                      r.str(u"CZSJ00"), r.str(u"ZWXM00"), text::leftGbkBytes(content, 255)});
    }
    return shown;
}

} // namespace his::settings

namespace his::settings {

db::ResultSet InsuranceExchangeLog(db::Connection& db, const ExchangeLogQuery& q)
{
    // The moment conditions set the exact limits within the first and last day. Unlike in
    // OperationLog the two ends are not swapped: a `from` later than `to` finds nothing.
    QString sql = QStringLiteral("SELECT * FROM BM_YBJKRZ WHERE CZRQ00 >= :from AND CZRQ00 <= :to "
                                 "AND CZRQ00 || CZSJ00 >= :fromMoment AND CZRQ00 || CZSJ00 <= :toMoment");
    const QString moment = QStringLiteral("yyyyMMddHH:mm:ss");
    db::Params params{{QStringLiteral("from"), q.from.toString(QStringLiteral("yyyyMMdd"))},
                      {QStringLiteral("to"), q.to.toString(QStringLiteral("yyyyMMdd"))},
                      {QStringLiteral("fromMoment"), q.from.toString(moment)},
                      {QStringLiteral("toMoment"), q.to.toString(moment)}};
    if (!q.cardNo.trimmed().isEmpty()) {
        const db::Value patient = db.queryValue(QStringLiteral("SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1'"),
                                                {{QStringLiteral("card"), q.cardNo.trimmed()}});
        // The condition is added even when no active holder was found; leaving it out would list
        // the exchanges of all patients for an unknown card.
        sql += QStringLiteral(" AND BRID00 = :brid");
        params.push_back({QStringLiteral("brid"), patient.isNull() ? QStringLiteral("0") : patient.toString()});
    }
    if (!q.name.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND BRXM00 = :name");
        params.push_back({QStringLiteral("name"), q.name.trimmed()});
    }
    if (!q.regNo.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND GHH000 = :ghh");
        params.push_back({QStringLiteral("ghh"), q.regNo.trimmed()});
    }
    // ID0000 settles the order of exchanges of one patient that carry the same date and time.
    sql += QStringLiteral(" ORDER BY BRID00, CZRQ00, CZSJ00, ID0000");
    return db.query(sql, params);
}

} // namespace his::settings
