/*
 * Builds and drives the four editors that make up a from–to period. create must run first, since
 * the other methods use the four pointers without testing them; after that the pickers are placed
 * with one of the addTo overloads, filled by preset or show, and read back as one line by text.
 */
#include "PeriodPickers.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace his::widgets {

void PeriodPickers::create(QWidget* parent, Dates dates, const char* fromDateName, const char* fromTimeName,
                           const char* toDateName, const char* toTimeName)
{
    fromDate = new QDateEdit(parent);
    fromDate->setObjectName(S(fromDateName));
    toDate = new QDateEdit(parent);
    toDate->setObjectName(S(toDateName));
    for (QDateEdit* d : {fromDate, toDate}) {
        d->setDisplayFormat(S("yyyy-MM-dd"));
        // Without the calendar the date can still be typed or stepped.
        d->setCalendarPopup(dates == Dates::Calendar);
    }
    fromTime = new QTimeEdit(parent);
    fromTime->setObjectName(S(fromTimeName));
    toTime = new QTimeEdit(parent);
    toTime->setObjectName(S(toTimeName));
    for (QTimeEdit* t : {fromTime, toTime})
        t->setDisplayFormat(S("HH:mm:ss"));
}

void PeriodPickers::preset()
{
    // The day comes from the database server, so a wrong workstation clock does not shift the
    // period.
    const QDate day = hisDb().serverNow().date();
    // Both ends get the same day. A setting that does not parse as HH:mm:ss gives an invalid
    // QTime, which setTime ignores, so that picker keeps its time.
    show(day, QTime::fromString(session::gStatStartTime.trimmed(), S("HH:mm:ss")), day,
         QTime::fromString(session::gStatEndTime.trimmed(), S("HH:mm:ss")));
}

void PeriodPickers::show(const QDate& from, const QTime& fromTimeOfDay, const QDate& to, const QTime& toTimeOfDay)
{
    // Blocks the signals of all four pickers until the method returns; otherwise each of the
    // setters below could run the handlers on a half-set period.
    const QSignalBlocker b1(fromDate), b2(toDate), b3(fromTime), b4(toTime);
    fromDate->setDate(from);
    toDate->setDate(to);
    fromTime->setTime(fromTimeOfDay);
    toTime->setTime(toTimeOfDay);
}

void PeriodPickers::addTo(QBoxLayout& row, QWidget* labelParent) const
{
    row.addWidget(fromDate);
    row.addWidget(fromTime);
    row.addWidget(new QLabel(S("至"), labelParent));
    row.addWidget(toDate);
    row.addWidget(toTime);
}

void PeriodPickers::addTo(QBoxLayout& row, QWidget* labelParent, const char* caption) const
{
    row.addWidget(new QLabel(S(caption), labelParent));
    addTo(row, labelParent);
}

// Takes five cells of the row, from column to column + 4.
void PeriodPickers::addTo(QGridLayout& grid, int row, int column, QWidget* labelParent) const
{
    grid.addWidget(fromDate, row, column);
    grid.addWidget(fromTime, row, column + 1);
    grid.addWidget(new QLabel(S("至"), labelParent), row, column + 2);
    grid.addWidget(toDate, row, column + 3);
    grid.addWidget(toTime, row, column + 4);
}

// The caption sits in column 0 and the pickers in columns 1 to 5.
void PeriodPickers::addTo(QGridLayout& grid, int row, QWidget* labelParent, const char* caption) const
{
    grid.addWidget(new QLabel(S(caption), labelParent), row, 0);
    addTo(grid, row, 1, labelParent);
}

// Each connection holds its own copy of the function, so the caller's may go out of scope. The
// connections end when context is destroyed.
void PeriodPickers::onChange(QObject* context, const std::function<void()>& changed) const
{
    for (QDateEdit* d : {fromDate, toDate})
        QObject::connect(d, &QDateEdit::dateChanged, context, changed);
    for (QTimeEdit* t : {fromTime, toTime})
        QObject::connect(t, &QTimeEdit::timeChanged, context, changed);
}

// A whole day with the default separator reads "2024-03-01 00:00:00 至 2024-03-01 23:59:59".
QString PeriodPickers::text(const QString& between) const
{
    const auto stamp = [](const QDateEdit* d, const QTimeEdit* t) {
        return d->date().toString(S("yyyy-MM-dd")) + u' ' + t->time().toString(S("HH:mm:ss"));
    };
    return stamp(fromDate, fromTime) + between + stamp(toDate, toTime);
}

} // namespace his::widgets
