#include "IncomeReportWindows.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "reports/engine/OutpatientIncome.h"
#include "session/Parameter.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

namespace his::reports {

namespace {

// "日期:" + "YYYY-MM-DD HH:NN:SS 至 YYYY-MM-DD HH:NN:SS".
QString datedPeriod(const ReportInputs& in)
{
    return S("日期:") + in.fromDate.toString(S("yyyy-MM-dd")) + u' ' + in.fromTime.toString(S("HH:mm:ss")) + S(" 至 ") +
           in.toDate.toString(S("yyyy-MM-dd")) + u' ' + in.toTime.toString(S("HH:mm:ss"));
}

void disablePrints(QPushButton* a, QPushButton* b)
{
    for (QPushButton* p : {a, b})
        if (p)
            p->setEnabled(false);
}

} // namespace

// ---- 门诊收入报表 ----------------------------------------------------------------------------

void TfrmMZSF_MZSR00_BB::afterShow()
{
    // The login department's hospital decides the site's period.
    const db::ResultSet site = hisDb().query(S("SELECT YYID00 FROM BM_BMBM00 WHERE BMBH00 = :id"), {{S("id"), session::gDepartmentId}});
    if (!site.empty() && site.first().str(u"YYID00").trimmed() == u"940317") {
        const QDate yesterday = hisDb().serverNow().date().addDays(-1);
        edFromDate->setDate(yesterday);
        edToDate->setDate(yesterday);
    }
}

void TfrmMZSF_MZSR00_BB::fillPatientClasses()
{
    QComboBox* list = combo(S("edFBMC00"));
    const bool centres = check(S("chk_dzx"))->isChecked();
    list->clear();
    list->addItem(QString(), QString());
    for (const db::Row& r : hisDb().query(centres ? S("select YBMC00 from IC_YBBRLB where YBLB00 = YBZXLB order by YBZXLB")
                                                  : S("select YBMC00 from IC_YBBRLB")))
        list->addItem(r.str(u"YBMC00").trimmed(), r.str(u"YBMC00").trimmed());
}

void TfrmMZSF_MZSR00_BB::filterChanged(const QString& name)
{
    if (name == u"chk_dzx") {
        fillPatientClasses();
    } else if (name == u"ckFPXM" || name == u"ckHSXM00") {
        QComboBox* items = combo(S("edHSXM00"));
        const bool shown = radio(S("ckHSXM00"))->isChecked();
        items->setVisible(shown);
        if (shown)
            items->setFocus();
    }
}

void TfrmMZSF_MZSR00_BB::fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form)
{
    const ReportInputs& in = statisticInputs();
    form.label(S("qrlbHJJE00_L")).setText(QString());
    form.label(S("qrlbHJJE00_V")).setText(QString());
    form.label(S("lblSFY")).setText(session::gOperatorName);
    form.label(S("lblYY")).setText(datedPeriod(inputs()) + outpatientIncomeClassPart(in));
    if (session::chargeParameters.reports.mzrsrbbsfxsjzkyj.trimmed() != u"Y")
        return;
    const CardDepositAccount a = readCardDepositAccount(hisDb(), inputs(), qint64(session::chargeParameters.patients.cardFeeItemId));
    report::Band& band = form.SummaryBand1();
    const double top = band.heightMm + 2;
    const double width = form.QuickRep1().bandWidthMm();
    band.addLabel(S("QRLabel7"), QRectF(2, top, 30, 0), S("就诊卡押金"));
    const std::pair<const char*, const char*> names[] = {
        {"QRLabel11", "QrQQJC00"}, {"QRLabel12", "QRBQZJ00"}, {"QRLabel13", "QRBQJS00"}, {"QRLabel14", "QRBQJC00"}};
    const char* const captions[] = {"前期结存", "本期增加", "本期减少", "本期结存"};
    const Money values[] = {a.before, a.added, a.reduced, a.balance()};
    for (int i = 0; i < 4; ++i) {
        const double x = 34 + i * (width - 34) / 4;
        band.addLabel(S(names[i].first), QRectF(x, top, 20, 0), S(captions[i]));
        band.addLabel(S(names[i].second), QRectF(x + 20, top, 20, 0), hashDotZeroZero(values[i]));
    }
    band.addLine(QPointF(0, top + 7), QPointF(width, top + 7));
    band.heightMm = top + 8;
}

SplitTexts TfrmMZSF_MZSR00_BB::specialTexts() const
{
    ReportInputs in = inputs();
    in.suffix = statisticInputs().suffix;
    SplitTexts t;
    t.title = outpatientIncomeSheetTitle(in);
    t.period = periodLine(in) + outpatientIncomeClassPart(statisticInputs());
    t.footer = signatureFooter(session::gOperatorName, hisDb().serverNow().date());
    return t;
}

void TfrmMZSF_MZSR00_BB::BtnPrintClick()
{
    if (resultOpen())
        ReportWindow::BtnPrintClick();
}

void TfrmMZSF_MZSR00_BB::btnTSPrintClick()
{
    if (resultOpen())
        ReportWindow::btnTSPrintClick();
}

// ---- 门诊科室收入日报表 ------------------------------------------------------------------------

void TfrmZYSF_KDBQ00_RBB000::afterShow()
{
    check(S("CBQBXM"))->setChecked(session::gHospitalId.trimmed() != u"970517");
}

void TfrmZYSF_KDBQ00_RBB000::filterChanged(const QString& name)
{
    if (name == u"edZXKSMC" || name == u"edZFLBMC")
        disablePrints(BtnPrint, btnTSPrint);
}

void TfrmZYSF_KDBQ00_RBB000::fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form)
{
    if (session::parameterValue(S("SF_MZKSSRRBBSFSLDY"), S("N")).trimmed() == u"Y")
        form.report().columns = 2;
}

void TfrmZYSF_KDBQ00_RBB000::BtnPrintClick()
{
    if (resultOpen())
        ReportWindow::BtnPrintClick();
}

void TfrmZYSF_KDBQ00_RBB000::btnTSPrintClick()
{
    if (resultOpen())
        ReportWindow::btnTSPrintClick();
}

// ---- 门诊科室项目统计 --------------------------------------------------------------------------

void TfrmZYSF_ZYKSXM_BB::afterShow()
{
    QComboBox* kinds = combo(S("edXMLB"));
    const QSignalBlocker quiet(kinds);
    for (const char* kind : {"一级核算项目", "二级核算项目", "所有项目"})
        kinds->addItem(S(kind), S(kind));
    kinds->setCurrentIndex(0);
}

void TfrmZYSF_ZYKSXM_BB::filterChanged(const QString& name)
{
    if (name == u"rbKDKS" || name == u"rbZXKS" || name == u"ckSLTJ" || name == u"ckSRTJ")
        check(S("CheckBox1"))->setEnabled(radio(S("rbKDKS"))->isChecked());
    else if (name == u"edZXKSMC" || name == u"edFBMC00" || name == u"edXMLB" || name == u"edYYJC00")
        disablePrints(BtnPrint, btnTSPrint);
}

printing::TPrintParam TfrmZYSF_ZYKSXM_BB::listParam() const
{
    printing::TPrintParam p = printing::OperatorListParam(QString());
    const ReportInputs in = inputs();
    p.SubTitle = datedPeriod(in);
    p.UnitText = statisticInputs().value(S("ckSLTJ")) == u"0" ? S("单位: 次") : S("单位: 元");
    p.Title = printTitle();
    p.Grid = printing::sourceOf(*DBGridEh1, printing::GridKind::Extended);
    return p;
}

void TfrmZYSF_ZYKSXM_BB::BtnPrintClick()
{
    if (resultOpen())
        printing::PrintGridReport(listParam(), this);
}

void TfrmZYSF_ZYKSXM_BB::btnTSPrintClick()
{
    if (resultOpen())
        ReportWindow::btnTSPrintClick();
}

} // namespace his::reports
