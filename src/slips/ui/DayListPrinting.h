#pragma once

#include "platform/db/ResultSet.h"
#include "slips/engine/DayLists.h"

#include <QDate>
#include <QString>

class QWidget;

namespace his::slips {

// The three prints of the day-list query window, by SF_RQDZZ0_SETUP0 and the site options. Each
// prints or previews by MZRQD0 ("N" previews first) and writes the evaluation record after a
// print; a missing template is told and prints nothing.
// `list` is a row of VW_SF_RQD000.
void PrintCurrentDayList(const db::Row& list, QWidget* parent = nullptr);
// Every list of the condition the window kept from its last query; `patientId` is the
// evaluation record's patient.
void PrintAllDayLists(const DayListCondition& condition, qint64 patientId, QWidget* parent = nullptr);
// The summary list of the row's patient over the dates, both included.
void PrintSummaryDayList(const db::Row& list, const QDate& from, const QDate& to, QWidget* parent = nullptr);

// The band-layout day list of an issued invoice's settlement (a row of VW_SF_FP0000) as the
// invoice windows choose it by SF_RQDZZ0_SETUP0, then the evaluation record. False, printing
// nothing, when the setting chooses the template list (the caller prints that).
bool PrintInvoiceDayList(const db::Row& invoice, QWidget* parent = nullptr);
// The receipt audit's fee list, previewed: the standard layout over the items of the settlement
// and of those it reverses, headed from the usage row (a row of VW_SF_PJSYQK).
void PreviewFeeList(const db::Row& usage, qint64 settlementNo, QWidget* parent = nullptr);

// The folder the two day-list templates are read from: the workstation folder.
QString DayListTemplatePath(const QString& fileName);

} // namespace his::slips
