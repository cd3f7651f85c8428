/*
 * Loads test rows from SQL files held in Qt resources, one seed function for each file, all
 * through runRows. No save is opened here, so the caller's must already be open on the same
 * connection, and a missing file throws.
 */
#include "ChargeRows.h"
#include "VisitRows.h"

#include "platform/db/Connection.h"

#include <QFile>

namespace his::test {

namespace {

// Runs the statements of a rows file: each ends with ";" at the end of a line.
void runRows(db::Connection& c, const QString& name)
{
    QFile file(QStringLiteral(":/chargerows/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no rows file " + name.toStdString());
    const QString text = QString::fromUtf8(file.readAll());
    // Only a ";" directly followed by a newline ends a statement, so two statements written on one
    // line reach exec together.
    for (const QString& statement : text.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
        QStringList lines;
        for (const QString& line : statement.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && !line.startsWith(QStringLiteral("--")))
                lines << line;
        if (!lines.isEmpty())
            c.exec(lines.join(QLatin1Char('\n')));
    }
}

} // namespace

void seedChargeRows(db::Connection& c)
{
    runRows(c, QStringLiteral("charge.sql"));
}

void seedFeeSearchRows(db::Connection& c)
{
    runRows(c, QStringLiteral("fee_search.sql"));
}

void seedOrderWindowRows(db::Connection& c)
{
    runRows(c, QStringLiteral("order_window.sql"));
}

void seedVisitRows(db::Connection& c)
{
    runRows(c, QStringLiteral("visits.sql"));
}

} // namespace his::test
