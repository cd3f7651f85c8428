#pragma once

#include "platform/report/Page.h"
#include "reports/engine/StatisticRun.h"
#include "widgets/engine/CommandWindow.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace his::printing {
class GridFooterRow;
class ResultSetModel;
class TDBgridEhAgent;
}

namespace his::reports {

// "各科室工作日报表": the wards, outpatient and auxiliary departments of a range of days side by
// side, the summary line under them, the sheet print and the report file "各科工作日报表.fr3"
// (Ctrl+F12 opens it in the report designer).
class TFrm_GKSGZRBB : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TFrm_GKSGZRBB(QWidget* parent = nullptr);
    bool applySetup(const widgets::SetupCall&) override { return false; }
    static QString TemplateFileName() { return QStringLiteral("各科工作日报表.fr3"); }
    static QString templatePath();

    void FormShow();
    void BtnQueryClick();
    void BtnOptionClick();
    void BtnPrintClick();
    void BtnFr3Click();
    void DesignTemplate();
    // The report file filled with the period and the print line (what "Fr3打印" previews).
    report::Document fr3Document() const;
    QString periodText() const;
    QString printLine() const;

    QDateEdit *dtmpckr_RQ = nullptr, *dtmpckr_JSRQ = nullptr;
    QPushButton *BtnQuery = nullptr, *BtnOption = nullptr, *BtnPrint = nullptr, *BtnFr3 = nullptr, *BtnExit = nullptr;
    QTableView* DBGridEh1 = nullptr;
    QLabel* LblRYRS = nullptr;
    // The column sums under the grid.
    printing::GridFooterRow* DBGridEh1Footer = nullptr;
    printing::TDBgridEhAgent* DBgridEhAgent1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void closeData();
    printing::ResultSetModel* m_model = nullptr;
    bool m_shown = false;
};

// Writes the default report file into the workstation folder when it is missing there.
void InstallDayWorkTemplate(const QString& folder);

} // namespace his::reports
