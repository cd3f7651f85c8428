#pragma once

#include <QString>
#include <functional>

class QBoxLayout;
class QDate;
class QDateEdit;
class QGridLayout;
class QObject;
class QTime;
class QTimeEdit;
class QWidget;

namespace his::widgets {

// The period a report or query window filters by: from date and time, "至", to date and time,
// named as the windows' focus rules know them.
struct PeriodPickers {
    // Whether a date drops down a calendar, or is typed and stepped by its arrows alone.
    enum class Dates { Calendar, Typed };

    QDateEdit *fromDate = nullptr, *toDate = nullptr;
    QTimeEdit *fromTime = nullptr, *toTime = nullptr;

    void create(QWidget* parent, Dates dates = Dates::Calendar, const char* fromDateName = "edFromDate",
                const char* fromTimeName = "edFromTime", const char* toDateName = "edToDate", const char* toTimeName = "edToTime");
    // Today, from the statistics start to its end time.
    void preset();
    // A period shown without running the change handlers.
    void show(const QDate& from, const QTime& fromTimeOfDay, const QDate& to, const QTime& toTimeOfDay);
    // The pickers in a row of the window: from date and time, "至", to date and time.
    void addTo(QBoxLayout& row, QWidget* labelParent) const;
    // The same after a caption.
    void addTo(QBoxLayout& row, QWidget* labelParent, const char* caption) const;
    // The same in a grid's row from `column` on.
    void addTo(QGridLayout& grid, int row, int column, QWidget* labelParent) const;
    // The same after a caption in the grid row's first column.
    void addTo(QGridLayout& grid, int row, QWidget* labelParent, const char* caption) const;
    // Any change of a date or a time runs `changed` (a shown result no longer fits the period).
    void onChange(QObject* context, const std::function<void()>& changed) const;
    // "YYYY-MM-DD HH:NN:SS" from, `between`, to: the period line of a printed report.
    QString text(const QString& between = QStringLiteral(" 至 ")) const;
};

} // namespace his::widgets
