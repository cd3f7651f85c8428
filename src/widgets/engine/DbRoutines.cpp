/*
 * Gives windows short calls for statements, single values, sequence numbers and the server's time,
 * on "His_DB" unless the caller passes a connection or a save. A few helpers check or change text
 * without touching the database. Server date text goes from the server's time through the format
 * converter to Qt's formatter. The one lasting state is the clock offset, which a sync replaces
 * when the server gives a valid time.
 */
#include "widgets/engine/DbRoutines.h"

#include "platform/db/Connection.h"
#include "platform/core/Clock.h"

#include <QRegularExpression>

namespace his::widgets {

using db::Connection;
using db::Params;

namespace {


// Lives as long as the program, because setClock receives its address.
his::OffsetClock g_serverClock;

} // namespace

void ExecSql(const QString& sql, const Params& params)
{
    hisDb().exec(sql, params);
}

void ExecSql(his::db::SaveScope& save, const QString& sql, const Params& params)
{
    save.exec(sql, params);
}

void RunSqlOnQuery(Connection& connection, const QString& sql, const Params& params)
{
    connection.exec(sql, params);
}

his::db::Value QueryValue(const QString& sql, const Params& params)
{
    return hisDb().queryValue(sql, params);
}

QDateTime GetServerDateTime()
{
    return hisDb().serverNow();
}

QString oracleToQtDateFormat(const QString& oracleFormat)
{
    // Longest tokens first so "HH24" is not read as "HH" + "24".
    static const std::pair<const char*, const char*> tokens[] = {
        {"YYYY", "yyyy"}, {"HH24", "HH"}, {"HH12", "hh"}, {"YY", "yy"}, {"MM", "MM"},
        {"DD", "dd"}, {"HH", "hh"}, {"MI", "mm"}, {"SS", "ss"},
    };
    QString out;
    const QString f = oracleFormat.toUpper();
    // "yyyy.mm.dd hh24:mi" becomes "yyyy.MM.dd HH:mm": tokens are sought in the upper-case copy,
    // so the case of the input does not matter, while unmatched characters come from the original
    // text.
    for (qsizetype i = 0; i < f.size();) {
        bool matched = false;
        for (const auto& [ora, qt] : tokens) {
            const QLatin1StringView token(ora);
            if (QStringView(f).mid(i).startsWith(token)) {
                out += QLatin1StringView(qt);
                i += token.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            const QChar c = oracleFormat[i++];
            // A letter outside the tokens is quoted, or Qt could take it for a field of its own.
            out += c.isLetter() ? QStringLiteral("'") + c + u'\'' : QString(c);
        }
    }
    return out;
}

QString GetServerDateStr(const QString& oracleFormat)
{
    const QString format = oracleFormat.trimmed().isEmpty() ? QStringLiteral("YYYY.MM.DD") : oracleFormat;
    return GetServerDateTime().toString(oracleToQtDateFormat(format));
}

bool IsValidDateText(const QString& text)
{
    // What the server's TO_DATE(text, 'YYYY.MM.DD') accepts: one to four digit year, then month and day.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,4})\\.(\\d{1,2})\\.(\\d{1,2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const int year = m.captured(1).toInt();
    // "2024.2.30" fits the pattern but is no calendar day, so QDate decides; year 0 is refused.
    return year > 0 && QDate(year, m.captured(2).toInt(), m.captured(3).toInt()).isValid();
}

qint64 GetSequenceNextVal(const QString& sequence)
{
    return hisDb().nextValue(sequence.trimmed());
}

QString GetSequenceNextValPadded(int width, const QString& sequence)
{
    // 42 at width 6 gives "000042".
    return QString::number(GetSequenceNextVal(sequence)).rightJustified(width, u'0');
}

void SyncClockWithServer()
{
    const QDateTime server = hisDb().serverNow();
    if (!server.isValid())
        return;
    // Server minus machine time: a server 5 seconds ahead gives 5000.
    g_serverClock.setOffsetMs(QDateTime::currentDateTime().msecsTo(server));
    his::setClock(&g_serverClock);
}

bool IsAllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Counts ASCII digits only, so full-width digits fail.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString ReplaceAllText(const QString& text, const QString& search, const QString& replacement)
{
    // An empty search would match between characters and insert the replacement there.
    if (search.isEmpty())
        return text;
    QString out = text;
    return out.replace(search, replacement);
}

} // namespace his::widgets
