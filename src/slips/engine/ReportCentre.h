#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace his::slips {

// The integrated reports: reports whose layout, SQL, parameters and pre-processing are kept in
// the BB_ tables. Their SQL is the site's own and runs read-only, every value the operator enters
// bound as a parameter; procedures run only when registered for reports.

inline constexpr auto ReportMissingText = "自定义报表不存在!";
inline constexpr auto ReportValueRequiredText = "请输入正确的值!";
inline constexpr auto ReportPreprocessFailedCaption = "预处理过程执行失败";
inline constexpr auto ReportSqlFailedCaption = "sql语句出错";

// One group of the report tree (a report type) with its reports in order.
struct ReportGroup {
    QString name;
    struct Entry {
        QString id;
        QString name;
    };
    std::vector<Entry> reports;
};

// The tree of the reports the operator holds: a new group whenever the type changes.
std::vector<ReportGroup> reportTree(db::Connection& db, qint64 operatorId);

enum class ParamControl { None, Text, Date, List, Lookup };

// One row of BB_CSMX00.
struct ReportParam {
    int number = 0;        // XH0000: the control's tag, named "param" + number
    QString name;          // CSMC00: the SQL marker, the procedure's parameter and the data column
    QString label;         // CSWBMC padded with leading blanks to 10 GBK bytes
    int controlKind = 0;   // CSBJLX
    int valueKind = 0;     // CSZLX0: 1 text, 2 number, 3 date
    QString listSql;       // CSZSQL: the list's SQL, or the system value's name
    QString source;        // SFXTCS: "0" entered, "1" a system value, "2" the pre-processing result
    bool required = false; // SFBT00 "Y"

    bool entered() const { return source == u"0"; }
    // Only an entered parameter has a control.
    ParamControl control() const;
    QString controlName() const { return QStringLiteral("param") + QString::number(number); }
};

struct ReportDef {
    QString id;
    QString name;
    int dataKind = 0;         // SQLLX0: 0 an SQL text, otherwise a stored procedure
    QString preProcedure;     // YCLPRO
    QString layout;           // BBDATA: a print template of the program's format
    QString procedureName;    // NAME00 of the last entered parameter of a procedure report
    std::vector<ReportParam> params;
};

// The report of that id, when it is active and the operator holds it (else nothing, and the
// window says ReportMissingText).
std::optional<ReportDef> loadReport(db::Connection& db, qint64 operatorId, const QString& id);

// A CSBJLX 10 label: leading blanks up to 10 GBK bytes, a longer text cut to whole characters.
QString padReportLabel(const QString& text);

// The rows of a list or look-up SQL (from the tables, run read-only): first and second column.
struct ReportChoice {
    QString first;
    QString second;
};
std::vector<ReportChoice> reportChoices(db::Connection& db, const QString& sql);

// A look-up edit's set-up from its SQL: the table and filter it searches and the columns it shows
// (name, code, pinyin and wubi columns by position). The SQL is opened once, read-only, to learn
// its columns; std::nullopt when it does not open (the window says "无效的SQL语句：" and the SQL).
struct ReportLookup {
    QString table;
    QString filter;
    QStringList columns;
};
std::optional<ReportLookup> reportLookup(db::Connection& db, const QString& sql);

// What a control gives: the value used in SQL and the text shown in the parameter data.
struct ParamValue {
    QString value;
    QString shown;
    bool chosen = true;   // a look-up without a chosen row, a list left empty
};
using ParamValues = std::map<int, ParamValue>;   // by parameter number

// The login values the system parameters and the parameter data read.
struct ReportUser {
    qint64 id = 0;
    QString name;
    QString badge;
    QString hospitalName;
    QString departmentName;
    qint64 departmentId = 0;
};

// "username", "usercode", "userid", "yymc0000", "userDep", "userDepid" without case; else empty.
QString reportSystemValue(const QString& name, const ReportUser& user);

// The first required parameter without a value (texts and lists empty after trimming, look-ups
// without a chosen row; date boxes always have one), or nullptr.
const ReportParam* firstMissingValue(const ReportDef& report, const ParamValues& values);

// A report SQL with its markers ":NAME" (exact case, the whole name) made bound parameters.
struct BoundSql {
    QString sql;
    db::Params params;
};
class ReportSqlBinder {
public:
    explicit ReportSqlBinder(QString sql) : m_sql(std::move(sql)) {}
    // Every marker of that name, outside quotes and comments, becomes a parameter holding `value`.
    void bind(const QString& name, const db::Value& value);
    BoundSql result() const { return {m_sql, m_params}; }

private:
    QString m_sql;
    db::Params m_params;
};

// The parameter data: one row of the entered texts and the login values, built in code.
struct ReportParamRow {
    QStringList columns;
    QStringList values;
    bool empty() const { return columns.isEmpty(); }
    QString value(const QString& column) const;
};

struct ReportRun {
    db::ResultSet rows;               // the main data
    ReportParamRow paramRow;
    QString preprocessError;          // set: the pre-processing failed (the report still ran)
    QString sqlError;                 // set: the report SQL failed and nothing is shown
    QString sqlText;                  // the SQL as run, for that message
    bool ok() const { return sqlError.isEmpty(); }
};

// Runs the report with the controls' values. Throws DbError for a procedure that is not one of
// the report procedures and for a list or conversion failure (a number that is not one).
ReportRun runReport(db::Connection& db, const ReportDef& report, const ParamValues& values, const ReportUser& user);

} // namespace his::slips
