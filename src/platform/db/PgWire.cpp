/*
 * Runs statements through libpq on the connection Qt's PostgreSQL driver opened, and turns the
 * results into Values. numbered() rewrites the :name placeholders found by placeholderSpans() to
 * $1, $2 and so on, prepare() stores the statement on the server under a name, and execute() sends
 * one value for each number. Values and cells travel as text both ways. Errors are handed back as
 * a Failure, whose lost flag says whether the session is gone.
 */
#include "PgWire.h"

#include <QLocale>
#include <QSqlDriver>
#include <QVarLengthArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>

namespace his::db {

// The spans come in text order and include the colon: "WHERE id = :id" gives the one span (11, 3).
std::vector<std::pair<qsizetype, qsizetype>> placeholderSpans(const QString& sql)
{
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // Stops on the closing quote. A doubled quote, as in 'it''s', reads as two literals
            // side by side, and an unclosed one runs to the end.
            for (++i; i < n && sql[i] != c; ++i) {}
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u':') {
            // A cast such as x::int is no placeholder; both colons are stepped over, so the second
            // cannot start a name.
            if (i + 1 < n && sql[i + 1] == u':') {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            // A name may not begin with a digit, so an array slice like a[1:2] is left alone.
            if (j > i + 1 && !sql[i + 1].isDigit())
                spans.emplace_back(i, j - i);
            i = j - 1;
        }
    }
    return spans;
}

namespace pg {

namespace {

constexpr Oid BoolOid = 16, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, OidOid = 26, Float4Oid = 700, Float8Oid = 701,
              DateOid = 1082, TimeOid = 1083, TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700;

PGconn* conn(void* c) { return static_cast<PGconn*>(c); }

Failure failureOf(PGconn* c, const PGresult* r)
{
    Failure f;
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    f.state = state ? QString::fromLatin1(state) : QString();
    const char* text = r ? PQresultErrorMessage(r) : nullptr;
    f.text = QString::fromUtf8(text && *text ? text : PQerrorMessage(c)).trimmed();
    // Either sign is enough: a broken connection may leave no SQLSTATE, and a shutdown state
    // counts even while libpq still reports the connection as good.
    f.lost = PQstatus(c) == CONNECTION_BAD || lostState(f.state);
    return f;
}

// Reads the digits at `p` into `value`, moving `p` past them; their count, or -1 past `most`.
int readDigits(const char*& p, int most, std::int64_t& value)
{
    int count = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++count) {
        if (count == most)
            return -1;
        value = value * 10 + (*p - '0');
    }
    return count;
}

// A NUMERIC as SQLite hands the same column back: whole numbers as integers, amounts of up to
// four decimals as money; a longer fraction keeps its exact text.
Value numericValue(const char* text, int length)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const auto exact = [&] { return Value(QString::fromLatin1(text, length)); };
    std::int64_t whole = 0;
    // Any 18 digits fit a signed 64-bit integer; a longer number returns -1 and stays text.
    const int digits = readDigits(p, 18, whole);
    if (digits <= 0)
        return exact();   // NaN, or more than an integer holds
    if (*p == '\0')
        return Value(qint64(negative ? -whole : whole));
    // Fourteen whole digits and four decimals again make 18 digits, so the units below cannot
    // overflow.
    if (*p != '.' || digits > 14)
        return exact();
    ++p;
    std::int64_t frac = 0;
    const int fracDigits = readDigits(p, 4, frac);
    if (fracDigits < 0 || *p != '\0')
        return exact();
    // Pads to four decimals: "12.5" reads 5 with one digit, which becomes 5000.
    for (int d = fracDigits; d < 4; ++d)
        frac *= 10;
    const std::int64_t units = whole * Money::Scale + frac;
    // The sign is applied last, because the whole part of "-0.5" is 0 and could not carry it.
    return Value(Money::fromUnits(negative ? -units : units));
}

// A cell as the Qt driver read it before: integers, doubles and booleans as numbers, dates as
// "yyyyMMdd", times of day and timestamps to the second, everything else as text.
Value cellValue(const PGresult* r, int row, int column, Oid type)
{
    if (PQgetisnull(r, row, column))
        return {};
    const char* text = PQgetvalue(r, row, column);
    const int length = PQgetlength(r, row, column);
    switch (type) {
    case Int8Oid:
    case Int2Oid:
    case Int4Oid:
    case OidOid:
        return Value(qint64(std::strtoll(text, nullptr, 10)));
    case NumericOid:
        return numericValue(text, length);
    case Float4Oid:
    case Float8Oid:
        return Value(std::strtod(text, nullptr));
    case BoolOid:
        return Value(text[0] == 't' ? 1 : 0);
    case DateOid:
        // Relies on ISO date output: "2024-03-05" becomes "20240305".
        return Value(QString::fromLatin1(text, length).remove(u'-'));
    case TimeOid:
        return Value(QString::fromLatin1(text, std::min(length, 8)));
    case TimestampOid:
    case TimestampTzOid:
        // Nineteen characters reach the seconds, "2024-03-05 08:30:15"; a fraction or zone offset
        // after them is dropped.
        return Value(QString::fromLatin1(text, std::min(length, 19)));
    default:
        return Value(QString::fromUtf8(text, length));
    }
}

// Sets `null` for an empty variant and for a null QString; a QString that is empty but not null is
// bound as an empty text.
QByteArray boundText(const Value& v, bool& null)
{
    struct V {
        bool& null;
        QByteArray operator()(std::monostate) const
        {
            null = true;
            return {};
        }
        QByteArray operator()(const QString& s) const
        {
            null = s.isNull();
            return s.toUtf8();
        }
        QByteArray operator()(std::int64_t i) const { return QByteArray::number(qlonglong(i)); }
        // The shortest digits that read back as the same double, so no precision is lost on the
        // way.
        QByteArray operator()(double d) const { return QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1(); }
        QByteArray operator()(Money m) const { return m.toString(4).toLatin1(); }
    };
    null = false;
    return std::visit(V{null}, v.variant());
}

} // namespace

// Class 08 is matched by its prefix, but class 57 only by single states, since others in it, such
// as a cancelled statement, leave the session usable. An empty state is not a loss.
bool lostState(const QString& state)
{
    return state.startsWith(u"08") || state == u"57P01" || state == u"57P02" || state == u"57P03";
}

// uses[n - 1] is the index in `names` of the value for $n. A name used twice gets two numbers: ":a
// = :b OR :a" becomes "$1 = $2 OR $3" with uses {0, 1, 0}. An unknown name gets the index
// names.size(), which the caller must check before looking up a value.
QByteArray numbered(const QString& sql, const QStringList& names, std::vector<int>& uses)
{
    uses.clear();
    QString out;
    out.reserve(sql.size());
    qsizetype from = 0;
    for (const auto& [at, length] : placeholderSpans(sql)) {
        const QStringView name = QStringView(sql).mid(at + 1, length - 1);
        qsizetype k = 0;
        while (k < names.size() && names[k].compare(name, Qt::CaseInsensitive) != 0)
            ++k;
        out += QStringView(sql).mid(from, at - from);
        uses.push_back(int(k));
        out += u'$' + QString::number(qsizetype(uses.size()));
        from = at + length;
    }
    out += QStringView(sql).mid(from);
    return out.toUtf8();
}

// Borrows the driver's connection, which the driver still owns, so the Wire is usable only while
// that database stays open. m_conn is set here only for an open database whose handle is libpq's.
Wire::Wire(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return;
    const QVariant handle = db.driver()->handle();
    // The driver names the type by the struct behind libpq's typedef.
    if (handle.isValid() && (std::strcmp(handle.typeName(), "PGconn*") == 0 || std::strcmp(handle.typeName(), "pg_conn*") == 0))
        m_conn = *static_cast<PGconn* const*>(handle.data());
}

std::optional<Failure> Wire::prepare(const QByteArray& name, const QByteArray& sql)
{
    // No parameter types are given, so the server infers the type of each $n from where it stands.
    PGresult* r = PQprepare(conn(m_conn), name.constData(), sql.constData(), 0, nullptr);
    std::optional<Failure> failed;
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK)
        failed = failureOf(conn(m_conn), r);
    // Cleared only after failureOf() has read it; PQclear accepts null.
    PQclear(r);
    return failed;
}

// `values` must hold `count` entries in $n order. A failure also returns 0, so the caller has to
// look at `failed`, which is written only on an error.
int Wire::execute(const QByteArray& name, const Value* const* values, int count, ResultSet* rows, std::optional<Failure>& failed)
{
    // Owns the bytes that `pointers` refers to, so it must live until PQexecPrepared returns.
    QVarLengthArray<QByteArray, 32> texts(count);
    QVarLengthArray<const char*, 32> pointers(count);
    for (int i = 0; i < count; ++i) {
        bool null = false;
        texts[i] = boundText(*values[i], null);
        // libpq takes a null pointer as SQL NULL; an empty text still has a valid pointer.
        pointers[i] = null ? nullptr : texts[i].constData();
    }
    PGresult* r = PQexecPrepared(conn(m_conn), name.constData(), count, pointers.constData(), nullptr, nullptr, 0);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        failed = failureOf(conn(m_conn), r);
        PQclear(r);
        return 0;
    }
    if (rows) {
        const int n = PQnfields(r), rowCount = PQntuples(r);
        QStringList columns;
        std::vector<Oid> types;
        std::vector<bool> decimal;
        for (int i = 0; i < n; ++i) {
            // PostgreSQL folds unquoted names to lower case; the result set gets them in upper
            // case.
            columns.append(QString::fromUtf8(PQfname(r, i)).toUpper());
            types.push_back(PQftype(r, i));
            // Decided by the column's type, not its cells: a NUMERIC cell "5" arrives as an
            // integer, yet its column is still marked decimal.
            decimal.push_back(types.back() == NumericOid || types.back() == Float4Oid || types.back() == Float8Oid);
        }
        ResultSet rs(columns);
        rs.setDecimalColumns(std::move(decimal));
        rs.reserve(rowCount);
        for (int row = 0; row < rowCount; ++row) {
            std::vector<Value> cells;
            cells.reserve(size_t(n));
            for (int i = 0; i < n; ++i)
                cells.push_back(cellValue(r, row, i, types[size_t(i)]));
            rs.append(std::move(cells));
        }
        *rows = std::move(rs);
    }
    const char* affected = PQcmdTuples(r);
    // The count is an empty string for commands such as CREATE, which gives 0; for a SELECT it is
    // the number of rows read. The string belongs to `r`, so it is parsed before the clear.
    const int changed = affected && *affected ? std::atoi(affected) : 0;
    PQclear(r);
    return changed;
}

} // namespace pg
} // namespace his::db
