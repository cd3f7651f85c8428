/*
 * Runs a fee handover between the local database and the insurance centre behind the bridge.
 * SF_PYJJYX holds requests still open, SF_PYJJXX the registered handovers, and SF_XEXMHZ and
 * SF_XEXMMX their summary and detail under the same JJYWH. build writes the request, calls the
 * centre, registers the number through closeRequest and has fetch fill both tables;
 * reviewOpenRequests takes up what build could not finish. build and fetch do not prepare the
 * bridge themselves, so prepareBridge has to come first, while refetch and cancel call it on their
 * own.
 */
#include "QuotaHandover.h"

#include "interfaces/engine/EmployeeBridge.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QDate>
#include <QRegularExpression>
#include <stdexcept>

namespace his::reports {

namespace {

const QString BuildFailed = QStringLiteral("在进行费用汇总统计时出错");
const QString SummaryCallFailed = QStringLiteral("限额项目费用汇总信息取汇总信息时出错");
const QString DetailCallFailed = QStringLiteral("限额项目费用汇总信息取明细时出错");
const QString RecordFailed = QStringLiteral("生成番禺医保交接信息时出错：");
const QString SummaryStoreFailed = QStringLiteral("生成医疗费用申报表时出错：");
const QString DetailStoreFailed = QStringLiteral("生成医疗费用明细表时出错：");

// What a reply cell may hold: its column and kind.
enum class CellKind { Text, Count, Amount };
struct CellColumn {
    const char* name;
    CellKind kind;
};

// The names serve three ways: as columns of the insert, as its bind names and as the cell names
// accepted from the centre. A column added here must therefore exist in SF_XEXMHZ under the same
// name.
const std::vector<CellColumn> SummaryColumns{
    {"BZDM", CellKind::Text},     {"ZZRC", CellKind::Count},    {"ZZYLFYZE", CellKind::Amount}, {"ZZZFJE", CellKind::Amount},
    {"ZZTCJZJE", CellKind::Amount}, {"TXRC", CellKind::Count},  {"TXYLFYZE", CellKind::Amount}, {"TXZFJE", CellKind::Amount},
    {"TXTCJZJE", CellKind::Amount}, {"ZRC", CellKind::Count},   {"SQJJBFJE", CellKind::Amount}, {"BZ", CellKind::Text}};
const std::vector<CellColumn> DetailColumns{
    {"XH", CellKind::Count},    {"ZGXM", CellKind::Text},    {"SFZHM", CellKind::Text},  {"ZGLB", CellKind::Text},
    {"SDYWH", CellKind::Text},  {"JZJLH", CellKind::Text},   {"JZRQ", CellKind::Text},   {"BZDM", CellKind::Text},
    {"YLFZE", CellKind::Amount}, {"ZFJE", CellKind::Amount}, {"TCJZJE", CellKind::Amount}, {"BZ", CellKind::Text}};

// A reply row as the statement's values: every cell into the column of its name, the handover
// number bound by us. An unknown cell, a cell of another handover or a number that is none
// refuses the whole reply.
struct StoredRows {
    QString sql;
    std::vector<db::Params> rows;
};

StoredRows storedRows(const char* table, const std::vector<CellColumn>& columns, const std::vector<interfaces::BridgeRow>& reply,
                      const QString& number)
{
    // Up to 12 digits before the point and 4 after it: "1234.5" and "-3" pass, "1,234.50" and
    // "0.12345" do not.
    static const QRegularExpression amount(QStringLiteral("^-?[0-9]{1,12}(\\.[0-9]{0,4})?$"));
    static const QRegularExpression count(QStringLiteral("^-?[0-9]{1,9}$"));
    StoredRows out;
    QString names = QStringLiteral("JJYWH"), values = QStringLiteral(":JJYWH");
    for (const CellColumn& c : columns) {
        names += u',' + QLatin1String(c.name);
        values += QStringLiteral(",:") + QLatin1String(c.name);
    }
    out.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QLatin1String(table), names, values);
    for (const interfaces::BridgeRow& cells : reply) {
        // Each row starts with the number and a default value for every column, so a cell the
        // centre leaves out still has its bind name and one statement fits every row.
        db::Params p{{QStringLiteral("JJYWH"), number}};
        for (const CellColumn& c : columns)
            p.emplace_back(QLatin1String(c.name), db::Value());
        for (const interfaces::BridgeField& cell : cells) {
            const QString name = cell.name.trimmed().toUpper();
            const QString value = cell.value.trimmed();
            if (name == u"JJYWH") {
                if (!value.isEmpty() && value != number)
                    throw std::runtime_error(QStringLiteral("医保中心返回的交接业务号%1与%2不符").arg(value, number).toStdString());
                continue;
            }
            auto it = std::find_if(columns.begin(), columns.end(), [&](const CellColumn& c) { return name == QLatin1String(c.name); });
            if (it == columns.end())
                throw std::runtime_error(QStringLiteral("医保中心返回了未知的数据项%1").arg(cell.name).toStdString());
            db::Value v(value);
            if (!value.isEmpty() && it->kind == CellKind::Amount) {
                if (!amount.match(value).hasMatch())
                    throw std::runtime_error(QStringLiteral("医保中心返回的%1不是金额：%2").arg(name, value).toStdString());
                v = *Money::parse(value);
            } else if (!value.isEmpty() && it->kind == CellKind::Count) {
                if (!count.match(value).hasMatch())
                    throw std::runtime_error(QStringLiteral("医保中心返回的%1不是整数：%2").arg(name, value).toStdString());
                v = value.toLongLong();
            }
            // Position 0 is JJYWH, so column i of the list stands at i + 1: BZDM, the first of
            // SummaryColumns, goes to p[1]. A name that comes twice in a row keeps its last value.
            p[size_t(1 + (it - columns.begin()))].second = v;
        }
        out.rows.push_back(std::move(p));
    }
    return out;
}

// A database error gives its own text. Others are read as UTF-8, the encoding toStdString used for
// the messages thrown in storedRows, so their Chinese text survives.
QString errorText(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->text();
    return QString::fromStdString(e.what());
}

} // namespace

QuotaHandover::QuotaHandover(db::Connection& db, Ask& ask, qint64 operatorId) : m_db(db), m_ask(ask), m_operator(operatorId) {}

void QuotaHandover::failed(const QString& text) { m_ask.tell(QStringLiteral("错误"), text, Icon::Critical); }

db::ResultSet QuotaHandover::handovers()
{
    return m_db.query(QStringLiteral("SELECT * FROM SF_PYJJXX WHERE JZLB00 = :kind ORDER BY JJYWH DESC"), {{QStringLiteral("kind"), Kind}});
}

db::ResultSet QuotaHandover::summary(const QString& number)
{
    // The ten sums are listed once and used bare, with "a." and as SUM(a.X) AS X. All three forms
    // keep this order, because UNION ALL matches columns by position.
    static const QString sums = QStringLiteral("ZZRC,ZZYLFYZE,ZZZFJE,ZZTCJZJE,TXRC,TXYLFYZE,TXZFJE,TXTCJZJE,ZRC,SQJJBFJE");
    QString summed;
    for (const QString& c : sums.split(u','))
        summed += QStringLiteral("SUM(a.%1) AS %1,").arg(c);
    // ORD is 0 for the lines and 1 for the total, which keeps 合计 last whatever the class codes
    // are. Both parts use the same join, so the total covers exactly the lines shown. Having no
    // GROUP BY, the total part returns its row even for a number without lines, with NULL sums.
    const QString sql =
        QStringLiteral("SELECT BZMC00,%1,BZ,JJYWH FROM ("
                       "SELECT b.BZMC00,a.%2,a.BZ,a.JJYWH,0 AS ORD,b.BZDM00 AS CODE FROM SF_XEXMHZ a JOIN BM_PYBZBM b ON a.BZDM = b.BZDM00 "
                       "WHERE a.JJYWH = :jjywh "
                       "UNION ALL "
                       "SELECT '合计',%3' ',MAX(a.JJYWH),1,NULL FROM SF_XEXMHZ a JOIN BM_PYBZBM b ON a.BZDM = b.BZDM00 WHERE a.JJYWH = :jjywh2"
                       ") t ORDER BY ORD, CODE")
            .arg(sums, QString(sums).replace(u',', QStringLiteral(",a.")), summed);
    return m_db.query(sql, {{QStringLiteral("jjywh"), number}, {QStringLiteral("jjywh2"), number}});
}

QString QuotaHandover::detailSql()
{
    // Only lines with LB '1' are numbered, in one run over all classes: with two such lines in the
    // first ZGLB, the second class starts at XH 3. Each part binds the number under its own name,
    // and detailParams must supply both.
    return QStringLiteral("SELECT * FROM ("
                          "SELECT ROW_NUMBER() OVER (ORDER BY a.ZGLB, a.SDYWH) AS XH, a.* FROM VW_SF_XEXMMX a WHERE a.JJYWH = :JJYWH AND a.LB = '1' "
                          "UNION ALL "
                          "SELECT NULL AS XH, a.* FROM VW_SF_XEXMMX a WHERE a.JJYWH = :JJYWH2 AND a.LB <> '1'"
                          ") t ORDER BY ZGLB, LB, XH");
}

db::Params QuotaHandover::detailParams(const QString& number)
{
    return {{QStringLiteral("JJYWH"), number}, {QStringLiteral("JJYWH2"), number}};
}

db::ResultSet QuotaHandover::detail(const QString& number) { return m_db.query(detailSql(), detailParams(number)); }

Money QuotaHandover::amountApplied(const QString& number)
{
    return m_db.queryValue(QStringLiteral("SELECT COALESCE(SUM(SQJJBFJE), 0) FROM SF_XEXMHZ WHERE JJYWH = :n"), {{QStringLiteral("n"), number}})
        .toMoney();
}

bool QuotaHandover::prepareBridge() { return interfaces::PrepareHnHisBridge(m_ask, m_db); }

void QuotaHandover::closeRequest(qint64 requestId, const QString& number)
{
    db::SaveScope save(m_db);
    const QDateTime now = m_db.serverNow();
    // The insert has to precede the delete because it selects kind, cut-off date and operator from
    // the row that the delete removes. One commit covers both; date and time are those of the
    // registration, not of the request.
    save.exec(QStringLiteral("INSERT INTO SF_PYJJXX (JJYWH,JZLB00,JJQSRQ,JJJZRQ,CZRQ00,CZSJ00,CZY000) "
                             "SELECT :jjywh, JZLB00, NULL, JJJZRQ, :czrq, :czsj, CZY000 FROM SF_PYJJYX WHERE YXID00 = :id"),
              {{QStringLiteral("jjywh"), number},
               {QStringLiteral("czrq"), now.toString(QStringLiteral("yyyyMMdd"))},
               {QStringLiteral("czsj"), now.toString(QStringLiteral("HH:mm:ss"))},
               {QStringLiteral("id"), requestId}});
    save.exec(QStringLiteral("DELETE FROM SF_PYJJYX WHERE YXID00 = :id"), {{QStringLiteral("id"), requestId}});
    save.commit();
}

bool QuotaHandover::reviewOpenRequests()
{
    const db::ResultSet open = m_db.query(
        QStringLiteral("SELECT * FROM SF_PYJJYX WHERE JZLB00 = :kind ORDER BY YXID00"), {{QStringLiteral("kind"), Kind}});
    bool changed = false;
    for (const db::Row& r : open) {
        const qint64 id = r.integer(u"YXID00");
        const QString number = r.str(u"JJYWH").trimmed();
        const QString when = QStringLiteral("截止日期%1（操作员%2，%3 %4）")
                                 .arg(r.str(u"JJJZRQ"), r.str(u"CZY000"), r.str(u"CZRQ00"), r.str(u"CZSJ00"));
        // A number on an open request means that the centre answered but build could not register
        // the handover; the last step of build put it there.
        if (!number.isEmpty()) {
            closeRequest(id, number);
            changed = true;
            m_ask.tell(QStringLiteral("提示"), QStringLiteral("上次生成的费用汇总统计%1未登记完成，医保中心已返回交接业务号%2，现已登记。\n"
                                                         "请重新取得限额项目费用汇总及明细信息。")
                                                  .arg(when, number),
                       Icon::Warning);
            continue;
        }
        // Without a number it is unknown whether the centre built the handover, so the record goes
        // only on an explicit yes. If kept, it is asked about again at the next call.
        if (m_ask.yes(QStringLiteral("提示"),
                      QStringLiteral("上次生成费用汇总统计%1时未得到医保中心的答复，医保中心可能已生成交接业务。\n"
                                     "请与医保中心核对后再生成。核对完毕，清除此记录吗？")
                          .arg(when),
                      Answer::No)) {
            db::SaveScope save(m_db);
            save.exec(QStringLiteral("DELETE FROM SF_PYJJYX WHERE YXID00 = :id"), {{QStringLiteral("id"), id}});
            save.commit();
        }
    }
    return changed;
}

QString QuotaHandover::build(const QString& cutOff)
{
    // Checked before anything is written, so an impossible date such as 20230230 leaves no request
    // behind.
    if (!QDate::fromString(cutOff, QStringLiteral("yyyyMMdd")).isValid()) {
        failed(QStringLiteral("统计截止日期%1不是有效日期(yyyymmdd)").arg(cutOff));
        return {};
    }
    // The request stands before the centre hears of it.
    qint64 requestId = 0;
    // Committed in a scope of its own: if the program ends during the bridge call, the row is
    // still there for reviewOpenRequests. When this save fails, the centre is not called at all.
    try {
        db::SaveScope save(m_db);
        const QDateTime now = m_db.serverNow();
        requestId = m_db.nextValue(QStringLiteral("SQ_SF_PYJJYX_YXID00"));
        save.exec(QStringLiteral("INSERT INTO SF_PYJJYX (YXID00,JZLB00,JJJZRQ,JJYWH,CZRQ00,CZSJ00,CZY000) "
                                 "VALUES (:id,:kind,:cutoff,NULL,:czrq,:czsj,:czy)"),
                  {{QStringLiteral("id"), requestId},
                   {QStringLiteral("kind"), Kind},
                   {QStringLiteral("cutoff"), cutOff},
                   {QStringLiteral("czrq"), now.toString(QStringLiteral("yyyyMMdd"))},
                   {QStringLiteral("czsj"), now.toString(QStringLiteral("HH:mm:ss"))},
                   {QStringLiteral("czy"), m_operator}});
        save.commit();
    } catch (const std::exception& e) {
        failed(RecordFailed + errorText(e));
        return {};
    }

    const interfaces::BridgeReply reply =
        interfaces::CallHnHisBridge(m_ask, FnBuild, {QStringLiteral("2201"), QStringLiteral("3"), cutOff});
    const QString number = reply.value(QStringLiteral("JJYWH")).trimmed().left(10);
    // Three cases lead here. A failed reply with a result other than "0" has its request deleted.
    // A failed reply with result "0" and a good reply without a number both leave the request
    // standing without JJYWH, for reviewOpenRequests to raise.
    if (!reply.ok() || number.isEmpty()) {
        // A refusal built nothing; a lost answer may have: that request stays to be checked.
        if (reply.result != u"0" && !reply.ok()) {
            db::SaveScope save(m_db);
            save.exec(QStringLiteral("DELETE FROM SF_PYJJYX WHERE YXID00 = :id"), {{QStringLiteral("id"), requestId}});
            save.commit();
        }
        failed(BuildFailed);
        return {};
    }
    try {
        closeRequest(requestId, number);
    } catch (const std::exception& e) {
        const QString text = errorText(e);
        // The number at least stays with its request, to be registered at the next opening.
        try {
            // With JJYWH filled in, reviewOpenRequests registers the handover without asking.
            // Should this update fail as well, the operator still gets the number in the message
            // below.
            db::SaveScope save(m_db);
            save.exec(QStringLiteral("UPDATE SF_PYJJYX SET JJYWH = :n WHERE YXID00 = :id"),
                      {{QStringLiteral("n"), number}, {QStringLiteral("id"), requestId}});
            save.commit();
        } catch (const std::exception&) {
        }
        failed(RecordFailed + text + QStringLiteral("\n交接业务号：") + number);
        return {};
    }
    // fetch tells its own failures, and they do not undo the registration: the number is returned
    // either way, and refetch can read the reports later.
    fetch(number);
    return number;
}

bool QuotaHandover::fetch(const QString& number)
{
    // The last argument "1" asks for the summary, "2" for the detail. Both replies are in hand
    // before the tables are touched, so a failed call leaves the stored reports as they were.
    const interfaces::BridgeReply sums =
        interfaces::CallHnHisBridge(m_ask, FnFetch, {QStringLiteral("2205"), number, QStringLiteral("1")});
    if (!sums.ok()) {
        failed(SummaryCallFailed);
        return false;
    }
    const interfaces::BridgeReply lines =
        interfaces::CallHnHisBridge(m_ask, FnFetch, {QStringLiteral("2205"), number, QStringLiteral("2")});
    if (!lines.ok()) {
        failed(DetailCallFailed);
        return false;
    }
    // stage picks the heading for the catch below and has to move along with the work. It returns
    // to the summary for the deletes, and a failing commit is reported under the detail.
    QString stage = SummaryStoreFailed;
    try {
        // Both replies are checked in full before the save opens, so one bad cell in the detail
        // also keeps the summary from being replaced.
        const StoredRows summaryRows = storedRows("SF_XEXMHZ", SummaryColumns, sums.rows, number);
        stage = DetailStoreFailed;
        const StoredRows detailRows = storedRows("SF_XEXMMX", DetailColumns, lines.rows, number);
        stage = SummaryStoreFailed;
        db::SaveScope save(m_db);
        const db::Params key{{QStringLiteral("n"), number}};
        // The old rows go first, so fetching the same number again replaces them instead of adding
        // a second set.
        save.exec(QStringLiteral("DELETE FROM SF_XEXMHZ WHERE JJYWH = :n"), key);
        save.exec(QStringLiteral("DELETE FROM SF_XEXMMX WHERE JJYWH = :n"), key);
        for (const db::Params& p : summaryRows.rows)
            save.exec(summaryRows.sql, p);
        stage = DetailStoreFailed;
        for (const db::Params& p : detailRows.rows)
            save.exec(detailRows.sql, p);
        save.commit();
    } catch (const std::exception& e) {
        failed(stage + errorText(e));
        return false;
    }
    return true;
}

bool QuotaHandover::refetch(const QString& number)
{
    if (!prepareBridge() || !fetch(number))
        return false;
    m_ask.tell(QStringLiteral("提示"), QStringLiteral("重新生成限额项目费用汇总信息成功!"));
    return true;
}

bool QuotaHandover::cancel(const QString& number)
{
    if (!prepareBridge())
        return false;
    if (!m_ask.yes(QStringLiteral("确认"), QStringLiteral("确定要取消交接业务号为%1的费用汇总统计吗？").arg(number), Answer::No))
        return false;
    // The centre is asked first: if it declines, the local rows stay. In the reverse order a
    // refusal would leave a handover at the centre that is no longer listed here.
    if (!interfaces::CallHnHisBridge(m_ask, FnCancel, {QStringLiteral("2204"), number}).ok())
        return false;
    try {
        db::SaveScope save(m_db);
        const db::Params key{{QStringLiteral("n"), number}, {QStringLiteral("kind"), Kind}};
        save.exec(QStringLiteral("DELETE FROM SF_PYJJXX WHERE JJYWH = :n AND JZLB00 = :kind"), key);
        save.exec(QStringLiteral("DELETE FROM SF_XEXMHZ WHERE JJYWH = :n"), {key[0]});
        save.exec(QStringLiteral("DELETE FROM SF_XEXMMX WHERE JJYWH = :n"), {key[0]});
        save.commit();
    } catch (const std::exception& e) {
        failed(QStringLiteral("医保中心已取消交接业务号%1，但删除本地交接信息时出错：").arg(number) + errorText(e));
        return false;
    }
    m_ask.tell(QStringLiteral("提示"), QStringLiteral("取消费用汇总统计成功！"));
    return true;
}

} // namespace his::reports
