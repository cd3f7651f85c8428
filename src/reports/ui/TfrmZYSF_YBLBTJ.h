#pragma once

#include "InsuranceReportWindows.h"

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;

namespace his::reports {

class TFrmMZSF_Chart;

// "医保支付情况查询": the list of insurance payments, their sums by payment mode in the status bar
// and, from "图形显示(&G)", those sums drawn as bars, a pie or a line. A typed insurance type or
// payment mode runs the statistic again once the typing pauses.
class TfrmZYSF_YBLBTJ : public RerunningReportWindow {
    Q_OBJECT
public:
    TfrmZYSF_YBLBTJ(const ReportDescription& d, QWidget* parent = nullptr);

    // The chart of the last statistic's sums with one series of this kind, as "图形显示(&G)" shows it.
    std::unique_ptr<TFrmMZSF_Chart> makeChart(int kind);
    void btnGraphClick(QAction* entry);

    QToolButton* btnGraph = nullptr;
    QMenu* graphMenu = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr, *N3 = nullptr;   // "圆柱状显示", "圆饼状显示", "曲线显示"
    QStatusBar* StatusBar1 = nullptr;
    QLabel* statusPanel = nullptr;

protected:
    void afterStatistic() override;

private:
    void enableTools(bool any);
    db::ResultSet m_sums;
};

} // namespace his::reports
