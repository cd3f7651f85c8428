/*
 * Serves windows with hand-in periods, input methods, access to the main window and the filling of
 * combo boxes. PresetHandInPeriod relies on GetAutoHandInTime, which looks up the time for the
 * picker's weekday and answers ZeroDateTime when there is none. The status and child-window
 * routines reach the main window through the widget's own top-level window. FillExpandComboBox
 * checks the names it puts into the statement and keeps the shown texts and Values in step.
 */
#include "common/ui/SharedWindowRoutines.h"

#include "common/engine/SharedRoutines.h"
#include "platform/db/Connection.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/MainWindowAccess.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>
#include <stdexcept>

namespace his::common {

namespace {

// Table and column names go into the statement's text: only plain (qualified) names.
void requireName(const QString& name)
{
    // Allows one optional qualifier: "HIS.BM_TYZD00" passes, while "A B", "A.B.C" and "1A" do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
    if (!plain.match(name.trimmed()).hasMatch())
        throw std::invalid_argument(("'" + name + "' is not a table or column name").toStdString());
}

} // namespace

QDateTime ZeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QDateTime GetAutoHandInTime(const QWidget* control)
{
    // QDateEdit and QTimeEdit derive from QDateTimeEdit, so they are accepted too.
    const auto* picker = qobject_cast<const QDateTimeEdit*>(control);
    if (!picker)
        return ZeroDateTime();
    const QDate date = picker->date();
    const QTime time = HandInTimeOfDay(date);
    return time.isValid() ? QDateTime(date, time) : ZeroDateTime();
}

void PresetHandInPeriod(QDateTimeEdit* fromDate, QDateTimeEdit* fromTime, QDateTimeEdit* toDate, QDateTimeEdit* toTime,
                        const QString& handInKind)
{
    const QDate today = hisDb().serverNow().date();
    // The dates have to be set before the times, because GetAutoHandInTime takes the weekday from
    // the picker it is given.
    toDate->setDate(today);
    if (hisDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_MRJKSJ WHERE MZZYBZ = :k"), {{QStringLiteral("k"), handInKind}}).toInt() > 0) {
        fromDate->setDate(today.addDays(-1));
        // The extra second keeps the cut-off itself in the period before: a cut-off of 17:30:00
        // yesterday opens this one at 17:30:01.
        fromTime->setTime(GetAutoHandInTime(fromDate).time().addSecs(1));
        toTime->setTime(GetAutoHandInTime(toDate).time());
    } else {
        fromDate->setDate(today);
    }
}

void GiveInputMethod(std::initializer_list<QWidget*> edits, const QString& imeName)
{
    if (imeName.trimmed().isEmpty())
        return;
    for (QWidget* w : edits) {
        if (!w)
            continue;
        QWidget* typed = w;
        // An editable combo box takes its typing in an inner edit, so both get the settings. For
        // other widgets typed stays w, and the loop just sets the same values twice.
        if (auto* box = qobject_cast<QComboBox*>(w); box && box->lineEdit())
            typed = box->lineEdit();
        for (QWidget* e : {w, typed}) {
            e->setAttribute(Qt::WA_InputMethodEnabled, true);
            e->setProperty("imeName", imeName.trimmed());
        }
    }
}

namespace {

// The main window the widget sits in, when it sits in one.
ui::MainWindowAccess* mainWindowOf(const QWidget* from)
{
    // window() is the nearest top-level widget, so a control in a separate dialog finds the
    // dialog, not the main window, and the result is null.
    return from ? dynamic_cast<ui::MainWindowAccess*>(from->window()) : nullptr;
}

} // namespace

void SetMainStatusText(const QWidget* from, const QString& text)
{
    if (ui::MainWindowAccess* window = mainWindowOf(from))
        window->setStatusText(text);
}

bool IsMdiChildOpen(const QWidget* from, const QString& formName)
{
    const ui::MainWindowAccess* window = mainWindowOf(from);
    return window && window->isChildOpen(formName);
}

void FillExpandComboBox(ui::TExpandComboBox* box, const QString& table, const QString& condition,
                        const QString& itemField, const QString& valueField, int itemIndex, bool addBlank,
                        const db::Params& params)
{
    if (table.trimmed().isEmpty() || itemField.trimmed().isEmpty() || valueField.trimmed().isEmpty())
        return;
    // Checked before the box is cleared, so a rejected name leaves the old list standing; an error
    // in the query below leaves it empty.
    for (const QString& name : {table, itemField, valueField})
        requireName(name);
    box->clear();
    box->setEditText(QString());
    box->Values.clear();
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3").arg(itemField.trimmed(), valueField.trimmed(), table.trimmed());
    // The condition joins the statement as written; only the values behind its placeholders come
    // from params.
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    const db::ResultSet rows = db::connection(QStringLiteral("His_DB")).query(sql, params);
    // The blank entry takes index 0 and moves the rows down by one, so itemIndex 1 then selects
    // the first row.
    if (addBlank) {
        box->addItem(QString());
        box->Values << QString();
    }
    for (const db::Row& row : rows) {
        // Text and value are added in pairs, so an entry's index in the box is also its index in
        // Values.
        box->addItem(row.at(0).toString());
        box->Values << row.at(1).toString();
    }
    // Qt selects the first item added to an empty list; the original list stayed unselected.
    box->setCurrentIndex(itemIndex >= 0 ? itemIndex : -1);
}

} // namespace his::common
