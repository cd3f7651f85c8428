/*
 * Loads report definitions kept in the BB_ tables and runs them with the operator's values.
 * loadReport gives a ReportDef, values come in by parameter number, and firstMissingValue checks
 * them before runReport. A report then takes one of two paths: a stored procedure with its
 * parameters set by name, or an SQL text whose markers ReportSqlBinder replaces one parameter at a
 * time. On the SQL path a pre-processing procedure may run first and supply one more bound value.
 * Its failure and the query's come back as texts in ReportRun.
 */
#include "ReportCentre.h"

#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "server/tables/Reports.h"

#include <QLocale>
#include <algorithm>
#include <QRegularExpression>

namespace his::slips {

namespace {

// Letters of any script count, so a marker with Chinese characters is read whole. bind() finds the
// end of a marker with this, which keeps ":AB" apart from the name "A".
bool isMarkerChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// A report procedure by name: a procedure named in the report tables runs only when it is
// registered for reports, whatever else is registered under that name.
std::shared_ptr<const db::ProcedureDef> reportProcedure(const QString& name)
{
    auto def = db::findProcedure(name.trimmed());
    if (!def || !def->forReports || name.trimmed().isEmpty())
        throw db::DbError(db::ora::UndeclaredIdentifier,
                          QStringLiteral("PLS-00201: 必须声明标识符 '%1'").arg(name.trimmed().toUpper()));
    return def;
}

// A number entered or passed as text: NULL when blank; a text that is no number fails as the
// database fails on one.
db::Value reportNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    // Whole numbers are tried first and kept as 64-bit integers, because a double loses digits in
    // ids above 2^53. "12" stays whole, while "12.5" fails here and is read as a double.
    const qlonglong whole = t.toLongLong(&ok);
    if (ok)
        return db::Value(whole);
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok)
        throw db::DbError(db::ora::InvalidNumber, QStringLiteral("无效数字 (%1)").arg(t));
    return db::Value(d);
}

// A procedure's run: in its own save when it writes (committed only when it did not refuse),
// its refusal (as_YHMSG0) raised as the database raises one.
void runReportProcedure(db::Connection& db, db::StoredProc& sp, const db::ProcedureDef& def)
{
    // Reads an output parameter, so it has to be called after execProc(). A procedure that
    // declares no such parameter counts as not having refused.
    const auto refusal = [&]() -> QString {
        for (const db::ProcParam& p : def.params)
            if (p.name.compare(QStringLiteral("AS_YHMSG0"), Qt::CaseInsensitive) == 0)
                return sp.str(p.name).trimmed();
        return {};
    };
    if (def.access == db::ProcAccess::Reads) {
        sp.execProc();
        if (const QString m = refusal(); !m.isEmpty())
            throw db::DbError::refusal(m, sp.name());
        return;
    }
    db::SaveScope save(db);
    sp.execProc();
    if (const QString m = refusal(); !m.isEmpty())
        throw db::DbError::refusal(m, sp.name());
    save.commit();
}

// The pre-processing procedure with the parameters of BB_YCLPCS; its output parameter's value.
QString runPreprocessing(db::Connection& db, const ReportDef& report, const std::map<QString, QString>& preValues)
{
    const auto def = reportProcedure(report.preProcedure);
    db::StoredProc sp(db, report.preProcedure.trimmed());
    QString outName;
    // The type carries over between rows: a row whose CSLX00 is neither CHAR nor NUMBER is
    // converted like the row before it, or as text when it is the first.
    bool text = true;
    const db::ResultSet rows = db.query(QStringLiteral("SELECT CSMC00, OUTBZ0, CSLX00, CSZ000 FROM BB_YCLPCS "
                                                       "WHERE BBID00 = :id ORDER BY XH0000"),
                                        {{QStringLiteral("id"), report.id}});
    for (const db::Row& r : rows) {
        const QString name = r.str(u"CSMC00").trimmed();
        const bool in = r.str(u"OUTBZ0").trimmed().toUpper() == u"IN";
        const QString type = r.str(u"CSLX00").trimmed().toUpper();
        if (type == u"CHAR")
            text = true;
        else if (type == u"NUMBER")
            text = false;
        if (!in)
            outName = name;
        const QString given = r.str(u"CSZ000");
        const auto typed = [&](const QString& v) { return text ? db::Value(v) : reportNumber(v); };
        // An input without a colon is a constant. A value that starts with one names a report
        // parameter: ":ksrq" is looked up as "KSRQ", since preValues has upper-case keys. An
        // unknown name leaves the procedure's parameter unset.
        if (in && !given.contains(u':')) {
            sp.set(name, typed(given));
        } else if (given.startsWith(u':')) {
            if (auto it = preValues.find(given.mid(1).trimmed().toUpper()); it != preValues.end())
                sp.set(name, typed(it->second));
        }
    }
    runReportProcedure(db, sp, *def);
    return outName.isEmpty() ? QString() : sp.str(outName);
}

} // namespace

std::vector<ReportGroup> reportTree(db::Connection& db, qint64 operatorId)
{
    std::vector<ReportGroup> groups;
    QString type;
    for (const db::Row& r : tables::Reports::held(db, operatorId)) {
        const QString rowType = r.str(u"MBLX00").trimmed();
        // The first report opens a group whatever its type is.
        if (groups.empty() || rowType != type)
            groups.push_back({r.str(u"MBMC00").trimmed(), {}});
        type = rowType;
        groups.back().reports.push_back({r.str(u"BBID00").trimmed(), r.str(u"BBNAME").trimmed()});
    }
    return groups;
}

ParamControl ReportParam::control() const
{
    if (!entered())
        return ParamControl::None;
    switch (controlKind) {
    // Kinds 1 and 2 share the text control. A kind outside 1 to 5 has none, and firstMissingValue
    // then passes over the parameter even when it is required.
    case 1:
    case 2:
        return ParamControl::Text;
    case 3:
        return ParamControl::Date;
    case 4:
        return ParamControl::List;
    case 5:
        return ParamControl::Lookup;
    default:
        return ParamControl::None;
    }
}

// Counts GBK bytes, where a Chinese character takes two. "日期" is 4 bytes and gets 6 blanks in
// front. Nine ASCII letters and a Chinese character would make 11, so the character is dropped and
// one blank is added.
QString padReportLabel(const QString& text)
{
    QString cut;
    for (const QChar c : text) {
        if (text::gbkLength(cut + c) > 10)
            break;
        cut += c;
    }
    return QString(10 - text::gbkLength(cut), u' ') + cut;
}

std::optional<ReportDef> loadReport(db::Connection& db, qint64 operatorId, const QString& id)
{
    if (!tables::Reports::holds(db, operatorId, id))
        return std::nullopt;
    const db::ResultSet head = db.query(QStringLiteral("SELECT BBID00, BBNAME, SQLLX0, YCLPRO, BBDATA FROM BB_FR3BB0 "
                                                       "WHERE TRIM(BBID00) = :id"),
                                        {{QStringLiteral("id"), id.trimmed()}});
    if (head.empty())
        return std::nullopt;
    ReportDef r;
    r.id = head.first().str(u"BBID00").trimmed();
    r.name = head.first().str(u"BBNAME").trimmed();
    r.dataKind = int(head.first().integer(u"SQLLX0"));
    r.preProcedure = head.first().str(u"YCLPRO").trimmed();
    r.layout = head.first().str(u"BBDATA");
    // This order decides which missing value is reported first and how the parameter row is laid
    // out; parameters without a WBXH00 come last.
    for (const db::Row& row :
         db.query(QStringLiteral("SELECT XH0000, CSMC00, CSWBMC, CSBJLX, CSZLX0, CSZSQL, SFXTCS, SFBT00, NAME00 FROM BB_CSMX00 "
                                 "WHERE BBID00 = :id ORDER BY WBXH00 NULLS LAST, XH0000"),
                  {{QStringLiteral("id"), r.id}})) {
        ReportParam p;
        p.number = int(row.integer(u"XH0000"));
        p.name = row.str(u"CSMC00").trimmed();
        p.label = padReportLabel(row.str(u"CSWBMC"));
        p.controlKind = int(row.integer(u"CSBJLX"));
        p.valueKind = int(row.integer(u"CSZLX0"));
        p.listSql = row.str(u"CSZSQL");
        p.source = row.str(u"SFXTCS").trimmed();
        p.required = row.str(u"SFBT00").trimmed() == u"Y";
        if (p.entered() && r.dataKind == 1)
            r.procedureName = row.str(u"NAME00").trimmed();
        if (!p.entered())
            p.listSql = p.listSql.trimmed();
        r.params.push_back(std::move(p));
    }
    return r;
}

std::vector<ReportChoice> reportChoices(db::Connection& db, const QString& sql)
{
    std::vector<ReportChoice> choices;
    for (const db::Row& r : db.queryReadOnly(sql))
        choices.push_back({r.at(0).toString(), r.columnCount() > 1 ? r.at(1).toString() : QString()});
    return choices;
}

std::optional<ReportLookup> reportLookup(db::Connection& db, const QString& sql)
{
    // The upper-cased copy serves to find the keywords in any case. The cuts are made in the
    // original text at the same positions, which keeps names as written.
    const QString upper = sql.toUpper();
    const qsizetype from = upper.indexOf(QStringLiteral("FROM"));
    if (from < 0)
        return std::nullopt;
    const qsizetype where = upper.indexOf(QStringLiteral("WHERE"), from);
    ReportLookup lookup;
    QString probe;
    // Without WHERE the first word after FROM is the table and the rest the filter. "select a from
    // T order by a" gives "T" and " order by a"; the probe puts "where 1=3" between them and so
    // returns columns without rows.
    if (where < 0) {
        const QString rest = sql.mid(from + 4);
        const QString trimmed = rest.trimmed();
        const qsizetype end = trimmed.indexOf(QRegularExpression(QStringLiteral("\\s")));
        lookup.table = end < 0 ? trimmed : trimmed.left(end);
        lookup.filter = end < 0 ? QString() : trimmed.mid(end);
        probe = sql.left(from + 4) + u' ' + lookup.table + QStringLiteral(" where 1=3 ") + lookup.filter;
    } else {
        // 4 and 5 are the lengths of FROM and WHERE. "select a from T where x = 1" gives "T" and
        // "x = 1".
        lookup.table = sql.mid(from + 4, where - from - 4).trimmed();
        lookup.filter = sql.mid(where + 5).trimmed();
        probe = sql;
    }
    try {
        lookup.columns = db.queryReadOnly(probe).columns();
    } catch (const db::DbError&) {
        return std::nullopt;
    }
    return lookup;
}

QString reportSystemValue(const QString& name, const ReportUser& user)
{
    const QString n = name.trimmed().toLower();
    if (n == u"username")
        return user.name;
    if (n == u"usercode")
        return user.badge;
    if (n == u"userid")
        return QString::number(user.id);
    if (n == u"yymc0000")
        return user.hospitalName;
    if (n == u"userdep")
        return user.departmentName;
    if (n == u"userdepid")
        return QString::number(user.departmentId);
    return {};
}

// The result points into report.params and is valid as long as that vector is neither changed nor
// destroyed.
const ReportParam* firstMissingValue(const ReportDef& report, const ParamValues& values)
{
    for (const ReportParam& p : report.params) {
        if (!p.required)
            continue;
        const auto it = values.find(p.number);
        // A parameter absent from the map counts as blank and not chosen. The false must be given,
        // because ParamValue defaults to chosen = true and a look-up without an entry would pass.
        const ParamValue v = it == values.end() ? ParamValue{{}, {}, false} : it->second;
        switch (p.control()) {
        case ParamControl::Text:
        case ParamControl::List:
            if (v.shown.trimmed().isEmpty())
                return &p;
            break;
        case ParamControl::Lookup:
            if (!v.chosen)
                return &p;
            break;
        default:
            break;
        }
    }
    return nullptr;
}

// Copies the SQL from left to right, replacing matching markers. Binding "A" in "x = :A and y =
// :AB" gives "x = :his_bb_1 and y = :AB". A repeated marker shares one key and one parameter, and
// the next call works on the rewritten text.
void ReportSqlBinder::bind(const QString& name, const db::Value& value)
{
    if (name.isEmpty())
        return;
    // The number follows the parameters already held, so keys do not repeat; a name that is not
    // found uses up no number.
    const QString key = QStringLiteral("his_bb_%1").arg(m_params.size() + 1);
    QString out;
    bool used = false;
    const qsizetype n = m_sql.size();
    qsizetype i = 0;
    // Copies up to `end` and moves there. Every branch below moves past the current character,
    // which is what ends the loop.
    const auto copyTo = [&](qsizetype end) {
        out += QStringView(m_sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = m_sql[i];
        // Quoted text is copied through its closing quote. A doubled quote, as in 'it''s', reads
        // as two strings side by side, with the same result.
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n && m_sql[j] != c)
                ++j;
            copyTo(std::min(n, j + 1));
        } else if (c == u'-' && i + 1 < n && m_sql[i + 1] == u'-') {
            qsizetype j = i;
            while (j < n && m_sql[j] != u'\n')
                ++j;
            copyTo(j);
        } else if (c == u'/' && i + 1 < n && m_sql[i + 1] == u'*') {
            const qsizetype end = m_sql.indexOf(QStringLiteral("*/"), i + 2);
            copyTo(end < 0 ? n : end + 2);
        } else if (c == u':' && i + 1 < n && m_sql[i + 1] == u':') {
            // Copied as a pair; otherwise the second colon would be taken for the start of a
            // marker.
            copyTo(i + 2);
        } else if (c == u':') {
            qsizetype j = i + 1;
            while (j < n && isMarkerChar(m_sql[j]))
                ++j;
            if (QStringView(m_sql).mid(i + 1, j - i - 1) == name) {
                out += u':' + key;
                i = j;
                used = true;
            } else {
                copyTo(j);
            }
        } else {
            copyTo(i + 1);
        }
    }
    if (!used)
        return;
    m_sql = out;
    m_params.push_back({key, value});
}

QString ReportParamRow::value(const QString& column) const
{
    const qsizetype i = columns.indexOf(column);
    return i < 0 ? QString() : values[i];
}

ReportRun runReport(db::Connection& db, const ReportDef& report, const ParamValues& values, const ReportUser& user)
{
    ReportRun run;
    const bool sqlReport = report.dataKind == 0;
    const auto valueOf = [&](const ReportParam& p) {
        const auto it = values.find(p.number);
        return it == values.end() ? ParamValue{} : it->second;
    };
    // The parameter data: each parameter's shown text (a system parameter repeats the text read
    // before it), then the login values.
    QString shown;
    for (const ReportParam& p : report.params) {
        if (p.entered())
            shown = valueOf(p).shown;
        run.paramRow.columns << p.name;
        run.paramRow.values << shown;
    }
    if (!run.paramRow.empty()) {
        run.paramRow.columns << QStringLiteral("员工姓名") << QStringLiteral("操作员胸卡号") << QStringLiteral("医院名称");
        run.paramRow.values << user.name << user.badge << user.hospitalName;
        if (sqlReport) {
            run.paramRow.columns << QStringLiteral("员工部门") << QStringLiteral("操作员部门ID");
            run.paramRow.values << user.departmentName << QString::number(user.departmentId);
        }
    }

    // Procedure reports end inside this block. Nothing is caught here, so a refusal or a bad
    // number reaches the caller as DbError.
    if (!sqlReport) {
        const auto def = reportProcedure(report.procedureName);
        db::StoredProc sp(db, report.procedureName.trimmed());
        for (const ReportParam& p : report.params) {
            const QString given = p.entered() ? valueOf(p).value : reportSystemValue(p.listSql, user);
            if (p.valueKind == 2)
                sp.set(p.name, reportNumber(given));
            else if (p.valueKind == 3)
                sp.set(p.name, valueOf(p).value);
            else
                sp.set(p.name, given);
        }
        runReportProcedure(db, sp, *def);
        run.rows = sp.rows();
        return run;
    }

    QString sql;
    // The text is stored in pieces; the blanks keep the last word of one apart from the first word
    // of the next.
    for (const db::Row& r : db.query(QStringLiteral("SELECT SQL000 FROM BB_SQL000 WHERE BBID00 = :id ORDER BY XH0000"),
                                     {{QStringLiteral("id"), report.id}}))
        sql += r.str(u"SQL000") + QStringLiteral("  ");
    ReportSqlBinder binder(sql);
    const ReportParam* takesResult = nullptr;
    std::map<QString, QString> preValues;
    for (const ReportParam& p : report.params) {
        const ParamValue v = valueOf(p);
        const QString system = p.entered() ? QString() : reportSystemValue(p.listSql, user);
        preValues.emplace(p.name.toUpper(), p.entered() ? v.value : system);
        // A pre-processing result does not exist yet, so its parameter is remembered and bound
        // after that run. If several qualify, the last one is kept.
        const bool fromResult = !p.entered() && p.source != u"1";
        if (fromResult && (p.valueKind == 1 || p.valueKind == 2 || p.valueKind == 3)) {
            takesResult = &p;
            continue;
        }
        if (p.valueKind == 1 || p.valueKind == 3)
            binder.bind(p.name, p.entered() ? v.value : system);
        else if (p.valueKind == 2)
            binder.bind(p.name, reportNumber(p.entered() ? v.value : system));
    }
    if (!report.preProcedure.isEmpty()) {
        // A failure in here, a bad number in the result included, is kept as a text and the report
        // still runs, with the waiting marker left unbound. A bad number bound in the loop above
        // is thrown outside this block and stops the report.
        try {
            const QString result = runPreprocessing(db, report, preValues);
            if (takesResult)
                binder.bind(takesResult->name, takesResult->valueKind == 2 ? reportNumber(result) : db::Value(result));
        } catch (const db::DbError& e) {
            run.preprocessError = e.text();
        }
    }
    const BoundSql bound = binder.result();
    // The binder worked on its own copy, so this is the joined text with its markers as written,
    // without generated keys.
    run.sqlText = sql;
    try {
        run.rows = db.queryReadOnly(bound.sql, bound.params);
    } catch (const db::DbError& e) {
        run.sqlError = e.text();
    }
    return run;
}

} // namespace his::slips
