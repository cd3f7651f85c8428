#pragma once

#include "platform/db/Value.h"

#include <QDateTime>
#include <QString>
#include <initializer_list>

class QDateTimeEdit;
class QWidget;

namespace his::ui {
class TExpandComboBox;
}

// The shared routines that work on windows: the main window's status text and child windows,
// list filling and the hand-in time of a date picker.
namespace his::common {

// What the routines give for "no date-time": day zero of the original's calendar, at midnight.
QDateTime ZeroDateTime();

// The automatic hand-in time of the weekday of a date-time picker's date, on that date; any other
// control, or a weekday without a time, gives ZeroDateTime(). Callers take its time of day.
QDateTime GetAutoHandInTime(const QWidget* control);

// A period that opens on the hand-in cut-offs: the end date today; when XT_MRJKSJ holds times of
// the kind `handInKind` ('0' outpatient, '1' inpatient), from yesterday a second after its cut-off
// to today's cut-off, else from today with the times as they stand.
void PresetHandInPeriod(QDateTimeEdit* fromDate, QDateTimeEdit* fromTime, QDateTimeEdit* toDate, QDateTimeEdit* toTime,
                        const QString& handInKind);

// The operator's input method for free-text edits: the edits (and the edit of a list) take input
// methods and carry the method's name as their "imeName", which the platform's input method
// integration reads when the edit takes the focus. An empty name leaves them as they are.
void GiveInputMethod(std::initializer_list<QWidget*> edits, const QString& imeName);

// The fifth panel of the status bar of the main window that `from` sits in; nothing outside one.
void SetMainStatusText(const QWidget* from, const QString& text);

// True when a child window of the main window that `from` sits in has that component name
// (without case).
bool IsMdiChildOpen(const QWidget* from, const QString& formName);

// Empties the list and fills it from "SELECT itemField, valueField FROM table [WHERE condition]":
// shown texts from the first field, values from the second, an empty entry first when addBlank,
// then the entry at itemIndex selected when it is 0 or more. Nothing happens when the table or a
// field is blank. The condition's values are bound from params; the table and fields must be
// plain names (std::invalid_argument otherwise).
void FillExpandComboBox(ui::TExpandComboBox* box, const QString& table, const QString& condition,
                        const QString& itemField, const QString& valueField, int itemIndex, bool addBlank,
                        const db::Params& params = {});

} // namespace his::common
