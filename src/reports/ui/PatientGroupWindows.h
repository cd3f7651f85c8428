#pragma once

#include "ReportWindow.h"
#include "reports/engine/PatientGroupReports.h"

class QLabel;
class QTableWidget;

namespace his::reports {

// "本院离休病人统计（按病人）" and "本院外事诊疗病人统计（按病人）": the period opens on the hand-in
// cut-offs when automatic hand-in times are set, and a changed date takes its day's cut-off.
class GroupTwinWindow : public ReportWindow {
    Q_OBJECT
public:
    GroupTwinWindow(const ReportDescription& description, QWidget* parent = nullptr);

protected:
    void afterShow() override;
};

// "职工家属医疗费统计": the accounting item list shows while the spread is by accounting item.
class TfrmMZSF_ZGJSYL_TJ0000 : public ReportWindow {
    Q_OBJECT
public:
    using ReportWindow::ReportWindow;

protected:
    void filterChanged(const QString& name) override;
};

// "病人结算费用报表": the level list shows while the spread is by accounting item; the status bar
// counts the patients.
class TfrmZYSF_BB_JSBRFY : public ReportWindow {
    Q_OBJECT
public:
    TfrmZYSF_BB_JSBRFY(const ReportDescription& description, QWidget* parent = nullptr);
    QLabel* StatusBar1 = nullptr;

protected:
    void filterChanged(const QString& name) override;
    void afterStatistic() override;
    void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) override;
};

// "门诊病人结算查询": the centre and patient class lists follow the fee class; "显示发票明细" shows
// the current settlement's invoice items under the list.
class TfrmMZSF_BRJSCX : public ReportWindow {
    Q_OBJECT
public:
    TfrmMZSF_BRJSCX(const ReportDescription& description, QWidget* parent = nullptr);
    QTableWidget* StringGrid1 = nullptr;
    void showInvoiceItems();

protected:
    void filterChanged(const QString& name) override;
    void afterShow() override;
    void afterStatistic() override;

private:
    void fillCentres();
    void fillPatientClasses();
};

// "门诊住院医疗费用控制情况": the lines in an editable grid; the entry lines take typed values and
// Enter recomputes the total and ratio lines. Typed values stay in the window.
class TFrmMZSF_YLFYKZQK : public ReportWindow {
    Q_OBJECT
public:
    TFrmMZSF_YLFYKZQK(const ReportDescription& description, QWidget* parent = nullptr);
    void btnTSPrintClick() override;
    QTableWidget* LinesGrid = nullptr;
    const FeeControlLines& lines() const { return m_lines; }
    QString titleLine() const { return m_titleLine; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void filterChanged(const QString& name) override;
    void afterShow() override;
    void afterStatistic() override;

private:
    void presetPeriod();
    void showLines();
    void cellEdited(int row, int column);
    FeeControlLines m_lines;
    std::vector<int> m_lineNumbers;   // by grid row
    QString m_titleLine;
    bool m_filling = false;
};

} // namespace his::reports
