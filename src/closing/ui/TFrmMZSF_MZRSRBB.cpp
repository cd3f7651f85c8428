/*
 * Shows the daily outpatient income and prints it through a report template, a band form or a grid
 * sheet. Opening the window presets the period from the cut-off times, and later date changes
 * fetch the matching time again. Each statistic fills m_summary, m_slots and the two lines under
 * the grid, and the prints read these, so a statistic has to run before them. A changed date or
 * time turns the prints off. BtnPrintClick() prefers the template file in the workstation folder
 * and falls back to the band form when the file is not there.
 */
#include "TFrmMZSF_MZRSRBB.h"

#include "cashier/engine/HandInReports.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/engine/PrintSettings.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/GridTools.h"
#include "printing/ui/ReportDesigner.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/DefaultPrinter.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "slips/ui/ReportLayout.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

// Q_INIT_RESOURCE declares an external function, so it has to be used outside any namespace;
// inside his::closing the name would not link.
static void initClosingTemplates() { Q_INIT_RESOURCE(closing_templates); }

namespace his::closing {

void InstallDailyIncomeTemplate(const QString& folder)
{
    // The resource must be registered before the ":/closing" path below can be opened.
    initClosingTemplates();
    const QString target = QDir(folder).filePath(S(DailyIncomeTemplate));
    // An existing file is kept, so a template changed at the workstation survives. A copy out of
    // Qt resources is read-only, hence the permissions, which let the owner edit it. If the copy
    // fails they are skipped and nothing is reported.
    if (!QFileInfo::exists(target) && QFile::copy(S(":/closing/templates/daily_income.fr3"), target))
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

TFrmMZSF_MZRSRBB::TFrmMZSF_MZRSRBB(const reports::ReportDescription& d, QWidget* parent) : ReportWindow(d, parent)
{
    // An alias for the base window's button, not a second one; the new object name replaces the
    // old for lookups by name.
    BtnTSDY = btnTSPrint;
    BtnTSDY->setObjectName(S("BtnTSDY"));
    ComboBox1 = combo(S("ComboBox1"));
    EX_YBLB = combo(S("EX_YBLB"));
    auto* printSetup = new QGroupBox(S("打印设置"), GroupBox1);
    auto* row = new QHBoxLayout(printSetup);
    rbHX = new QRadioButton(S("横向"), printSetup);
    rbHX->setObjectName(S("rbHX"));
    rbZX = new QRadioButton(S("纵向"), printSetup);
    rbZX->setObjectName(S("rbZX"));
    row->addWidget(rbHX);
    row->addWidget(rbZX);
    // count() - 1 puts the box in front of the row's last item: with five items it goes in at
    // index 4 and the fifth moves behind it.
    queryRow->insertWidget(queryRow->count() - 1, printSetup);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(S("Panel3"));
    auto* lines = new QVBoxLayout(bottom);
    lbtile00 = new QLabel(bottom);
    lbtile00->setObjectName(S("lbtile00"));
    lbtile01 = new QLabel(bottom);
    lbtile01->setObjectName(S("lbtile01"));
    lines->addWidget(lbtile00);
    lines->addWidget(lbtile01);
    static_cast<QVBoxLayout*>(layout())->addWidget(bottom);

    // A new date may bring its own cut-off time, so dates go through dateChanged(); a time set by
    // hand only turns the prints off.
    connect(edFromDate, &QDateEdit::dateChanged, this, [this] { dateChanged(true); });
    connect(edToDate, &QDateEdit::dateChanged, this, [this] { dateChanged(false); });
    connect(edFromTime, &QTimeEdit::timeChanged, this, [this] { disablePrints(); });
    connect(edToTime, &QTimeEdit::timeChanged, this, [this] { disablePrints(); });
}

// Presets the window each time the base calls this hook. For the page direction, "0" selects rbZX
// and any other setting rbHX.
void TFrmMZSF_MZRSRBB::afterShow()
{
    // Without the blockers, each preset would run dateChanged() or disablePrints(), and a cut-off
    // time looked up there could overwrite the period being set.
    const QSignalBlocker b1(edFromDate), b2(edToDate), b3(edFromTime), b4(edToTime);
    const QDate today = hisDb().serverNow().date();
    ComboBox1->setCurrentIndex(0);
    edToDate->setDate(today);
    // The outpatient cut-off times preset the period (the rows whose times it takes).
    const cashier::ReportPeriod p =
        cashier::cutOffPeriod(hisDb(), today, S("0"), edFromTime->time().toString(S("HH:mm:ss")), edToTime->time().toString(S("HH:mm:ss")));
    // Only the start date comes from the cut-off period; the end date stays today.
    edFromDate->setDate(p.fromDate);
    edFromTime->setTime(QTime::fromString(p.fromTime, S("HH:mm:ss")));
    edToTime->setTime(QTime::fromString(p.toTime, S("HH:mm:ss")));
    // Gives an empty picker one entry, so that index 0 exists and afterStatistic() has a text to
    // pass on.
    if (EX_YBLB->count() == 0)
        EX_YBLB->addItem(S("全部"), S("全部"));
    EX_YBLB->setCurrentIndex(0);
    (session::chargeParameters.operatorPrinting.userPageOrientation.trimmed() != u"0" ? rbHX : rbZX)->setChecked(true);
    lbtile00->clear();
    lbtile01->clear();
}

void TFrmMZSF_MZRSRBB::dateChanged(bool from)
{
    // No cut-off time for the date means the time box keeps its value.
    if (const auto t = cashier::cutOffTimeOf((from ? edFromDate : edToDate)->date(), from))
        (from ? edFromTime : edToTime)->setTime(QTime::fromString(*t, S("HH:mm:ss")));
    // Still needed after setTime(), which emits no signal when the time stays the same or none was
    // found.
    disablePrints();
}

// The rows stay on show while the buttons go off: the prints take their period from inputs(),
// which after a change may no longer belong to those rows.
void TFrmMZSF_MZRSRBB::disablePrints()
{
    BtnPrint->setEnabled(false);
    BtnTSDY->setEnabled(false);
}

void TFrmMZSF_MZRSRBB::afterStatistic()
{
    const int cardColumn = result().rows.columns().indexOf(S("YBYJJ0"));
    // indexOf() gives -1 when the result has no such column, and then there is nothing to hide.
    // The column is set either way, so a changed parameter can also bring it back.
    if (cardColumn >= 0)
        DBGridEh1->setColumnHidden(cardColumn, !dailyIncomeShowsCardInsurance(session::parameterValue(S("SF_MZRBBSFKCDWTJFY"), S("N")),
                                                                              session::parameterValue(S("SF_ICYBYJJDDXS"), S("N"))));
    printing::AutoFitGridColumns(*DBGridEh1);
    // The previous slots go in along with the new result, and the answer replaces them.
    m_slots = dailyIncomeCaptionSlots(result(), m_slots);
    const DailyIncomeSummary s = dailyIncomeSummary(hisDb(), statisticInputs(), EX_YBLB->currentText());
    lbtile00->setText(s.fundLine());
    lbtile01->setText(s.cardLine());
    m_summary = s.text();
}

bool TFrmMZSF_MZRSRBB::templatePrint(report::Document& out)
{
    // Without the file, the method returns false before touching out; BtnPrintClick() takes that
    // as the sign to use the band form.
    const QString file = workstation::folder() + u'/' + S(DailyIncomeTemplate);
    if (!QFileInfo::exists(file))
        return false;
    report::Template t = report::Template::load(file);
    const QString title = dailyIncomeTitle(session::gHospitalShortName);
    std::vector<std::pair<QString, QString>> memos{{S("M_title"), title},
                                                   {S("M_tjsj"), dailyIncomeTemplatePeriod(inputs())},
                                                   {S("M_hjbt"), m_summary},
                                                   {S("M_zhb00"), session::gOperatorName}};
    // Pads the number to two digits: i = 0 fills "M_Title01" and i = 9 fills "M_Title10". value()
    // yields an empty text past the end of m_slots, so spare captions are blanked instead of
    // keeping the template's text.
    for (int i = 0; i < 10; ++i)
        memos.emplace_back(S("M_Title%1").arg(i + 1, 2, 10, QLatin1Char('0')), m_slots.value(i));
    // Names the template does not hold are passed over, so a workstation's template may leave
    // objects out.
    for (const auto& [name, text] : memos)
        if (report::TemplateObject* o = t.find(name))
            o->text = text;
    out = slips::buildReportDocument(t, title, result().rows, {});
    return true;
}

std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> TFrmMZSF_MZRSRBB::bandPrintForm()
{
    auto form = std::make_unique<printing::TfrmMZSF_PreviewSFRBB>();
    const QString w = printing::printSettings().userPageWidth, h = printing::printSettings().userPageHeight;
    // The settings hold the upright page, so the other direction swaps them: 210 by 297 becomes
    // 297 by 210 with "1" as direction.
    if (rbZX->isChecked())
        form->setPage(w, h, S("0"));
    else
        form->setPage(h, w, S("1"));
    for (const char* blank : {"qrlbHJJE00_L", "qrlbHJJE00_V", "QRLabel10"})
        form->label(S(blank)).setText({});
    for (const char* gone : {"lblSFY", "lblFHY"}) {
        form->label(S(gone)).setText({});
        form->label(S(gone)).rect.setWidth(0);
    }
    form->label(S("qrlbHJ")).setText(m_summary);
    form->label(S("QRLabel9")).setText(S("制单：         出纳：          会计：      \t复核:"));
    form->label(S("lblYY")).setText(reports::periodLine(inputs()));
    printing::PrintDBGridEh(printing::gridOf(*DBGridEh1, printing::GridKind::Extended), *form,
                            dailyIncomeTitle(session::gHospitalShortName));
    // Counting comes last, once the labels and the grid are in the form.
    form->countPages();
    return form;
}

void TFrmMZSF_MZRSRBB::BtnPrintClick()
{
    // Errors derived from std::exception in either print end in the one general message below.
    try {
        // The job names the workstation's printer; the default printer is left as it is.
        report::Document doc;
        if (templatePrint(doc)) {
            report::PrintJob job;
            job.printerName = session::gDefaultPrinterName;
            report::showPreview(doc, job, this);
            return;
        }
        // The temporary pointer lives to the end of this statement, so the form exists for the
        // whole of preview().
        bandPrintForm()->preview(this, session::gDefaultPrinterName);
    } catch (const std::exception&) {
        ui::message(this, S("警告"), S("系统出现故障!请稍后重试!"), ui::Icon::Critical);
    }
}

void TFrmMZSF_MZRSRBB::btnTSPrintClick()
{
    const reports::ReportInputs in = inputs();
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended),
                             dailyIncomeTitle(session::gHospitalShortName) + u'(' + ComboBox1->currentText() + u')',
                             reports::periodLine(in), lbtile00->text().trimmed(), lbtile01->text().trimmed(), {},
                             S("   制单：      出纳：     会计：      复核:        ") + session::gOperatorName + S("   打印时间:") +
                                 hisDb().serverNow().date().toString(S("yyyy-MM-dd")),
                             this);
}

void TFrmMZSF_MZRSRBB::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must be exactly Ctrl; with Shift added, the key goes on to the base window.
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::ControlModifier) {
        ui::guard(this, [this] {
            if (!printing::OpenReportDesigner(workstation::folder() + u'/' + S(DailyIncomeTemplate), this))
                ui::message(this, {}, S("【门诊收费日收入报表.fr3】  打印模板不存在，请和管理员联系！"), ui::Icon::None);
        });
        return;
    }
    ReportWindow::keyPressEvent(event);
}

} // namespace his::closing
