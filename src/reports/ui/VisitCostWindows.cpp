/*
 * Filters the rows of a cost-per-visit report by a growth percentage and, for two of the kinds, by
 * branch, without querying again. The constructor installs the row filter, which reads the radio
 * button and the edit whenever it runs, so refilter just has it applied again. Both refilter and
 * the query close the result while the chosen floor cannot be read as a number.
 */
#include "VisitCostWindows.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/LoginValues.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>

namespace his::reports {

VisitCostWindow::VisitCostWindow(VisitCostKind kind, const ReportDescription& d, QWidget* parent) : ReportWindow(d, parent), m_kind(kind)
{
    // Whole days only.
    edFromTime->hide();
    edToTime->hide();
    edbfb = new QLineEdit(S("2.5"), GroupBox1);
    edbfb->setObjectName(S("edbfb"));
    edbfb->setEnabled(false);
    // The pattern admits digits and points in any arrangement, so "2.5" can be typed but also
    // "1..2"; growthFloor decides whether the text is a number.
    edbfb->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9.]*")), edbfb));
    const int at = queryRow->indexOf(radio(S("RBQT")));
    queryRow->insertWidget(at + 1, edbfb);
    queryRow->insertWidget(at + 2, new QLabel(S("%"), GroupBox1));
    connect(edbfb, &QLineEdit::textChanged, this, [this] { ui::guard(this, [this] { refilter(); }); });
    // An unreadable floor reaches visitCostKeeps as nullopt, just like no floor at all. The rows
    // would then show as if no floor were set, which is why the result is closed in that case.
    mutableDescription().rowFilter = [this](const db::Row& row, const ReportInputs& in) {
        const bool floor = radio(S("RBQT"))->isChecked();
        return visitCostKeeps(m_kind, row, in.value(S("edYYJC00")), floor ? growthFloor(edbfb->text()) : std::nullopt);
    };
}

void VisitCostWindow::afterShow()
{
    // Only an empty combo is filled, so entries already there and their choice stay.
    if (QComboBox* kinds = combo(S("EX_YBLB")); kinds && kinds->count() == 0) {
        kinds->addItem(S("全部"), S("全部"));
        kinds->setCurrentIndex(0);
    }
}

void VisitCostWindow::filterChanged(const QString& name)
{
    if (name == u"CBLFBJ" || name == u"chkSFBHZJ") {
        BtnQueryClick();
    } else if (name == u"rbqb") {
        edbfb->setEnabled(radio(S("RBQT"))->isChecked());
        refilter();
    } else if (name == u"edYYJC00" && (m_kind == VisitCostKind::DeptYear || m_kind == VisitCostKind::DeptPrevious)) {
        refilter();
    }
}

void VisitCostWindow::refilter()
{
    // A growth floor that is not a number shows nothing until it is one.
    if (radio(S("RBQT"))->isChecked() && !growthFloor(edbfb->text())) {
        closeResult();
        return;
    }
    reapplyRowFilter();
}

void VisitCostWindow::BtnQueryClick()
{
    ReportWindow::BtnQueryClick();
    if (radio(S("RBQT"))->isChecked() && !growthFloor(edbfb->text()))
        closeResult();
}

VisitCostTexts VisitCostWindow::printTexts() const
{
    // The date comes from the database server, not from the workstation's clock.
    return visitCostTexts(m_kind, inputs(), session::gOperatorName, hisDb().serverNow().date());
}

void VisitCostWindow::btnTSPrintClick()
{
    const VisitCostTexts t = printTexts();
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended), t.title, t.subtitle, t.footer, {}, {}, {}, this);
}

} // namespace his::reports
