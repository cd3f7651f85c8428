#pragma once

#include "platform/db/ResultSet.h"
#include "printing/ui/LayoutForm.h"

#include <QString>

namespace his::slips {

// The day-list layouts: the one-patient lists (item lines as rows, header labels filled by the
// printer) and the print-all lists (one group per list, its header repeated on each page). Built
// by layout name and report; an unknown name throws ReportError.
class DayListForm : public printing::LayoutForm {
public:
    DayListForm(const QString& form, const QString& reportName = QStringLiteral("QuickRep"));

    const QString& formName() const { return m_form; }
    const QString& reportName() const { return m_reportName; }
    bool printAll() const { return m_printAll; }
    bool hasLabel(const QString& name);
    // Sets a label the layout has; the layouts without it skip it.
    void setLabel(const QString& name, const QString& text);
    // The caller's page: width and length in mm (0 keeps the layout's), orientation, margins
    // (each only when above 0).
    void setPage(double widthMm, double lengthMm, bool portrait, double top = 0, double left = 0, double bottom = 0,
                 double right = 0);

    // The "YN" summary's switch: on (the default) the code, name and strength columns wrap and
    // the layout breaks their long texts; off they print on one line, unbroken.
    void setWrapping(bool on);

    // One-patient lists: the item lines (their order kept). A line with an insurance class
    // (YBLB00) prints it before its ratio ("乙20%").
    void setItems(const db::ResultSet& items);
    // Print-all lists: the lists and each list's items (same order).
    void setLists(const db::ResultSet& lists, const std::vector<db::ResultSet>& items);

private:
    QString m_form;
    QString m_reportName;
    bool m_printAll = false;
    bool m_twoUp = false;        // two items per line (the last ones on the summary line)
    bool m_twoColumn = false;    // the same per list, the last ones on the list's footer
    bool m_breaks = false;       // long code, name and strength texts broken for wrapping
};

} // namespace his::slips
